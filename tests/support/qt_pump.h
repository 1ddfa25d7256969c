#pragma once
// A window test's event loop run for a while, or until what it waits for
// holds (polled between events, never a fixed time alone).

#include <QApplication>
#include <QElapsedTimer>

#include <functional>

inline void pump(int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
}

inline bool pump_until(const std::function<bool()>& done, int wait_ms = 10000)
{
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (done())
            return true;
        if (t.elapsed() >= wait_ms)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}
