#pragma once
// The whiteboard view's page selector: previous, next, "New Page" (up to
// ten pages) and the current page's number of those in use. It sits at the
// view's top right; the view refreshes it whenever a page repaints.

#include <QWidget>

#include <functional>

class CMyButton;
class CMyStatic;

namespace board_page_ctl {
inline constexpr int previous = 2001;
inline constexpr int next = 2002;
inline constexpr int add = 2003;
inline constexpr int number = 2004;
} // namespace board_page_ctl

class CBoardPageBar : public QWidget {
    Q_OBJECT
public:
    explicit CBoardPageBar(QWidget* parent = nullptr);
    // Shows the current page and count and enables what can be pressed.
    void refresh();
    // Runs before a press changes the page (the view sends the text being typed).
    void set_before_change(std::function<void()> before) { before_change_ = std::move(before); }

    CMyButton* previous_button() const { return previous_; }
    CMyButton* next_button() const { return next_; }
    CMyButton* add_button() const { return add_; }
    CMyStatic* number_label() const { return number_; }

private:
    void pressed(int (*change)());

    CMyButton* previous_ = nullptr;
    CMyButton* next_ = nullptr;
    CMyButton* add_ = nullptr;
    CMyStatic* number_ = nullptr;
    std::function<void()> before_change_;
};
