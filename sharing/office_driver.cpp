/*
 * Supplies the default place readers of the three driver interfaces and a scripted driver for
 * tests. look(), slide_place(), text_place() and sheet_place() each read their fields through the
 * virtual calls in a fixed order, and stop as soon as a read shows there is nothing more to read.
 * FakeOfficeDriver answers from its public fields and logs every call through call(). It throws
 * for names listed in failing, and for any call other than start or gone while no handle is held,
 * so a test must call start() before anything else and gets throws again after quit().
 */
#include "sharing/office_driver.h"

#include <utility>

// The reads one after another, as the single calls make them.
OfficeLook OfficeDriver::look()
{
    OfficeLook look;
    // A throwing probe counts the same as a silent one: answers stays false and nothing else is
    // read.
    try {
        look.answers = is_good();
    } catch (const OfficeCallFailed&) {
    }
    if (!look.answers)
        return look;
    // visible() is not guarded, so its exception leaves look() and the caller gets no partial
    // result.
    look.visible = visible();
    try {
        look.minimized = window_state() == OfficeWindowState::minimized;
    } catch (const OfficeCallFailed&) {
        // An unreadable window state is reported as minimized, so callers that skip minimized
        // windows skip this one too.
        look.minimized = true;
    }
    return look;
}

SlidePlace PresentationDriver::slide_place()
{
    SlidePlace place;
    place.document = has_document();
    if (!place.document)
        return place;
    place.slides = slide_count();
    place.show = has_slide_show_window();
    // Position and slide come from the running show; without a show, a presentation with 0 slides
    // leaves slide at 0 and never asks the view.
    if (place.show) {
        place.position = show_position();
        place.slide = show_slide_index();
    } else if (place.slides != 0) {
        place.slide = view_slide_index();
    }
    return place;
}

TextPlace TextDriver::text_place()
{
    TextPlace place;
    place.document = has_document();
    if (place.document)
        place.scroll = scroll_position();
    return place;
}

SheetPlace SheetDriver::sheet_place()
{
    SheetPlace place;
    place.document = has_document();
    if (!place.document)
        return place;
    place.sheet = active_sheet_index();
    // A sheet index of 0 or below stops here, leaving chart, window, column and row at their
    // defaults.
    if (place.sheet <= 0)
        return place;
    place.chart = active_chart_index();
    place.window = has_active_window();
    // The cell is read only for a plain sheet view: with chart 2 active, column and row stay 0.
    if (place.window && place.chart <= 0) {
        place.column = scroll_column();
        place.row = scroll_row();
    }
    return place;
}

// Returns the log and leaves calls empty, so each take sees only the calls made since the previous
// one.
std::vector<std::string> FakeOfficeDriver::take_calls() { return std::exchange(calls, {}); }

void FakeOfficeDriver::call(const std::string& name, const std::string& args)
{
    // The call is logged before the failure checks, so a failing call still shows up in calls,
    // e.g. "view_goto_slide 3".
    calls.push_back(args.empty() ? name : name + " " + args);
    if (failing.count(name))
        throw OfficeCallFailed(name + " failed");
    // start and gone are the only calls allowed without a handle, for example after quit() has
    // cleared it.
    if (name != "start" && name != "gone" && !handle)
        throw OfficeCallFailed(name + " without an application");
}

int FakeOfficeDriver::start(const std::atomic<bool>* give_up)
{
    // start logs by itself rather than through call(), so a failing "start" returns -1 instead of
    // throwing.
    calls.push_back("start");
    // The hook runs before the failure checks, so a test can set give_up from inside it and see
    // the start fail.
    if (while_starting)
        while_starting();
    if (start_fails || failing.count("start") || (give_up && give_up->load()))
        return -1;
    // A successful start also clears is_gone and sets good, so a restarted application answers the
    // probe.
    handle = true;
    is_gone = false;
    good = true;
    return 0;
}

bool FakeOfficeDriver::is_good()
{
    call("is_good");
    return good && !is_gone;
}

bool FakeOfficeDriver::gone()
{
    call("gone");
    return is_gone;
}

bool FakeOfficeDriver::visible()
{
    call("visible");
    return is_visible;
}

void FakeOfficeDriver::set_visible()
{
    call("set_visible");
    is_visible = true;
}

OfficeWindowState FakeOfficeDriver::window_state()
{
    call("window_state");
    return state;
}

void FakeOfficeDriver::open(const std::string& path)
{
    call("open", path);
    // The open is logged before it fails, and a failed open leaves document, is_modified and
    // opened_path as they were.
    if (open_fails)
        throw OfficeCallFailed("cannot load " + path);
    document = true;
    is_modified = false;
    opened_path = path;
}

bool FakeOfficeDriver::has_document()
{
    call("has_document");
    return document;
}

bool FakeOfficeDriver::modified()
{
    call("modified");
    return is_modified;
}

void FakeOfficeDriver::close_document()
{
    call("close_document");
    document = false;
    // Closing the document also ends any running show.
    show_running = false;
}

void FakeOfficeDriver::quit()
{
    call("quit");
    // A modified open document keeps the application alive (is_gone stays false), while the handle
    // is dropped either way.
    if (!(document && is_modified))
        is_gone = true;
    handle = false;
}

int FakeOfficeDriver::slide_count()
{
    call("slide_count");
    return slides;
}

int FakeOfficeDriver::window_count()
{
    call("window_count");
    return windows;
}

bool FakeOfficeDriver::has_active_window()
{
    call("has_active_window");
    return active_window;
}

bool FakeOfficeDriver::has_view()
{
    call("has_view");
    return view;
}

int FakeOfficeDriver::view_slide_index()
{
    call("view_slide_index");
    return view_slide;
}

void FakeOfficeDriver::view_goto_slide(int index)
{
    call("view_goto_slide", std::to_string(index));
    view_slide = index;
}

bool FakeOfficeDriver::has_slide_show_window()
{
    call("has_slide_show_window");
    return show_running;
}

int FakeOfficeDriver::show_position()
{
    call("show_position");
    return show_pos;
}

int FakeOfficeDriver::show_slide_index()
{
    call("show_slide_index");
    // Reports the same show_pos as show_position().
    return show_pos;
}

void FakeOfficeDriver::show_goto_slide(int index)
{
    call("show_goto_slide", std::to_string(index));
    show_pos = index;
}

void FakeOfficeDriver::show_exit()
{
    call("show_exit");
    show_running = false;
}

void FakeOfficeDriver::show_run()
{
    call("show_run");
    show_running = true;
    // The show starts at the view's slide, as the interface promises.
    show_pos = view_slide;
}

int FakeOfficeDriver::scroll_position()
{
    call("scroll_position");
    return scroll;
}

void FakeOfficeDriver::set_scroll_position(int twips)
{
    call("set_scroll_position", std::to_string(twips));
    scroll = twips;
}

int FakeOfficeDriver::sheet_count()
{
    call("sheet_count");
    return sheets;
}

int FakeOfficeDriver::active_sheet_index()
{
    call("active_sheet_index");
    return active_sheet;
}

int FakeOfficeDriver::active_chart_index()
{
    call("active_chart_index");
    return active_chart;
}

void FakeOfficeDriver::activate_sheet(int index)
{
    call("activate_sheet", std::to_string(index));
    active_sheet = index;
    // Activating a sheet leaves no chart active, so a following sheet_place() reads the scroll
    // cell again.
    active_chart = 0;
}

void FakeOfficeDriver::activate_chart(int index)
{
    call("activate_chart", std::to_string(index));
    // Activating a chart sets both the sheet and the chart index to the same value.
    active_sheet = index;
    active_chart = index;
}

int FakeOfficeDriver::scroll_column()
{
    call("scroll_column");
    return column;
}

void FakeOfficeDriver::set_scroll_column(int value)
{
    call("set_scroll_column", std::to_string(value));
    column = value;
}

int FakeOfficeDriver::scroll_row()
{
    call("scroll_row");
    return row;
}

void FakeOfficeDriver::set_scroll_row(int value)
{
    call("set_scroll_row", std::to_string(value));
    row = value;
}
