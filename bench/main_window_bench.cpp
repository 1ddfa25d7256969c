// From program start to the main window's first paint, and the resident set
// once it is up, each beside a bare Qt window in the same run, offscreen and
// under an Xvfb of its own. Each run is a fresh process: the parent takes the
// time before it starts the child, the child tells the monotonic time of its
// window's first paint and its resident set, then leaves.

#include "bench/bench_figure.h"
#include "core/message_box.h"
#include "platform/ui/translations.h"
#include "platform/ui/window_bridge.h"
#include "shell/ui/brenmo_app.h"
#include "shell/ui/main_frame.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csignal>
#include <ctime>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

double monotonic_ms()
{
    timespec t {};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

long resident_kib()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::strtol(line.c_str() + 6, nullptr, 10);
    return -1;
}

// Reports the first paint of the watched window on standard output and quits.
class FirstPaint : public QObject {
public:
    explicit FirstPaint(QWidget* window) : window_(window) { window->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // After this paint has run, so that its cost counts.
            QTimer::singleShot(0, [] {
                std::printf("%.3f %ld\n", monotonic_ms(), resident_kib());
                std::fflush(stdout);
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    QWidget* window_;
    bool seen_ = false;
};

int child(bool program)
{
    int argc = 1;
    char name[] = "main_window_bench";
    char* argv[] = { name, nullptr };
    QApplication qapp(argc, argv);
    if (!program) {
        QWidget bare;
        bare.resize(1024, 700);
        FirstPaint watch(&bare);
        bare.show();
        return QApplication::exec();
    }
    QtWindowMessageBridge::install();
    install_translations();
    ScriptedMessageBoxes boxes;
    set_message_box_presenter(&boxes);
    CBrenmoApp app("");
    int code = 1;
    if (app.InitInstance()) {
        FirstPaint watch(app.main_frame());
        code = QApplication::exec();
    }
    app.ExitInstance(code);
    set_message_box_presenter(nullptr);
    return code;
}

struct Sample {
    double paint_ms = 0;
    long rss_kib = 0;
};

constexpr double child_limit_ms = 60000;

bool run_child(const char* self, const char* mode, Sample& out)
{
    int fds[2];
    if (pipe(fds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::string program = self;
    std::string flag = "--child";
    std::string which = mode;
    char* argv[] = { program.data(), flag.data(), which.data(), nullptr };
    double start = monotonic_ms();
    pid_t pid = -1;
    int rc = posix_spawn(&pid, self, &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return false;
    }
    // A child that never paints (its display lost, a start that hangs)
    // fails this run instead of stopping the benchmark for good.
    std::string text;
    char buffer[256];
    const double deadline = start + child_limit_ms;
    bool ended = false;
    while (!ended) {
        pollfd ready { fds[0], POLLIN, 0 };
        int wait_ms = static_cast<int>(std::max(0.0, deadline - monotonic_ms()));
        if (poll(&ready, 1, wait_ms) <= 0)
            break;
        ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n > 0)
            text.append(buffer, static_cast<size_t>(n));
        else
            ended = true;
    }
    close(fds[0]);
    if (!ended) {
        std::printf("main_window_bench: a %s child did not finish within %.0f s: ended\n", mode, child_limit_ms / 1000);
        kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (!ended)
        return false;
    double painted = 0;
    long rss = 0;
    if (std::sscanf(text.c_str(), "%lf %ld", &painted, &rss) != 2)
        return false;
    out.paint_ms = painted - start;
    out.rss_kib = rss;
    return true;
}

Sample median_of(const char* self, const char* mode, int runs)
{
    std::vector<double> times;
    std::vector<long> sizes;
    for (int i = 0; i < runs; ++i) {
        Sample s;
        if (run_child(self, mode, s)) {
            times.push_back(s.paint_ms);
            sizes.push_back(s.rss_kib);
        }
    }
    Sample m;
    if (times.empty())
        return m;
    std::sort(times.begin(), times.end());
    std::sort(sizes.begin(), sizes.end());
    m.paint_ms = times[times.size() / 2];
    m.rss_kib = sizes[sizes.size() / 2];
    return m;
}

void compare(const char* self, const char* where)
{
    const int runs = 7;
    Sample bare = median_of(self, "bare", runs);
    Sample program = median_of(self, "program", runs);
    if (bare.paint_ms <= 0 || program.paint_ms <= 0) {
        std::printf("main_window_bench %s: a run failed\n", where);
        return;
    }
    std::printf("main_window_bench %s: first paint %.1f ms (bare Qt window %.1f ms, ratio %.2f; target < 1000 ms and "
                "<= 3.00)\n",
                where, program.paint_ms, bare.paint_ms, program.paint_ms / bare.paint_ms);
    std::string name = std::string("main window first paint ") + where;
    bench_figure(name.c_str(), program.paint_ms, " ms", BenchTarget::at_most, 1000);
    bench_figure((name + ", times a bare Qt window's").c_str(), program.paint_ms / bare.paint_ms, "x", BenchTarget::at_most, 3);
    std::printf("main_window_bench %s: resident set %ld KiB (bare Qt window %ld KiB, ratio %.2f)\n", where,
                program.rss_kib, bare.rss_kib, static_cast<double>(program.rss_kib) / static_cast<double>(bare.rss_kib));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc == 3 && std::strcmp(argv[1], "--child") == 0)
        return child(std::strcmp(argv[2], "program") == 0);

    // The program starts its LAN election at start-up; in a private network
    // with only loopback its datagrams reach no other machine.
    if (!std::getenv("TAMBLO_NETNS")) {
        if (getuid() != 0) {
            std::printf("main_window_bench: needs root for a private network namespace, not run\n");
            return 0;
        }
        std::string script = "ip link set lo up && exec \"$0\"";
        setenv("TAMBLO_NETNS", "1", 1);
        execlp("unshare", "unshare", "-n", "sh", "-c", script.c_str(), argv[0], static_cast<char*>(nullptr));
        std::printf("main_window_bench: unshare failed, not run\n");
        return 0;
    }
    // One private home for every child: settings, user folder, single-instance lock.
    TempHome home;
    setenv("TAMBLO_CAMERA", "none", 1);
    setenv("TAMBLO_AUDIO", "null", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    compare(argv[0], "offscreen");
    XvfbServer xvfb("1280x1024x24");
    if (!xvfb.running()) {
        std::printf("main_window_bench xvfb: Xvfb did not start\n");
        return 0;
    }
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    compare(argv[0], "xvfb");
    return 0;
}
