/*
 * Shares an office document between one sharer and the room's viewers for three kinds:
 * presentations, text documents and spreadsheets. Each OfficeShare holds a driver made by a
 * replaceable factory, an atomic sharing flag, the local file name and failure counters. On the
 * sharer's side, do_share uploads and announces the file and then opens it, and each timer tick
 * probes the application and sends its place to every viewer while it is visible and not
 * minimized. A share ends after too many ticks without a visible application. On the viewer's
 * side, handlers registered by install_office_sharing turn server messages into window messages
 * for the files page, and the set_* methods move the viewer's copy, sending a failure message once
 * failures reach a limit.
 */
#include "sharing/office_share.h"

#include "core/dbg_log.h"
#include "core/session_end.h"
#include "core/folders.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "core/receive_dispatch.h"
#include "core/colon_fields.h"
#include "core/text_util.h"
#include "core/ui_text.h"
#include "core/window_messages.h"
#include "core/wire_builders.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "sharing/file_share.h"
#include "sharing/office_recording.h"

#include <ctime>
#include <mutex>

namespace {

std::mutex& factory_lock()
{
    // The mutex and the factory are function-local statics, so both exist on first use whatever
    // the order of static initialisation.
    static std::mutex m;
    return m;
}

OfficeDriverFactory& factory()
{
    static OfficeDriverFactory f;
    return f;
}

std::unique_ptr<OfficeDriver> make_driver(OfficeKind kind)
{
    // The lock is held across the factory call, so set_office_driver_factory cannot swap the
    // factory mid-call; with no factory set, the result is nullptr and callers check m_app.
    std::lock_guard hold(factory_lock());
    return factory() ? factory()(kind) : nullptr;
}

std::string user_share_folder()
{
    std::string user;
    // A nonzero result gives an empty folder, which set_share_file_name treats as having no share
    // folder.
    if (get_user_folder(user) != 0)
        return {};
    return user + "share/";
}

} // namespace

void set_office_driver_factory(OfficeDriverFactory f)
{
    std::lock_guard hold(factory_lock());
    factory() = std::move(f);
}

std::string office_local_file_name(int day, int hour, int minute, int second, std::string_view received)
{
    // The name is the UTC day, hour, minute and second written without padding or separators, then
    // an underscore and the cut received name: day 5 at 14:03:09 with "a.ppt" gives "51439_a.ppt".
    return format_text("%d%d%d%d_", day, hour, minute, second) + cut_copy(received, office_received_name_limit);
}

bool office_name_allowed(std::string_view name)
{
    for (char c : name) {
        // The unsigned cast lets bytes of 0x80 and above pass, while control bytes below 0x20 and
        // DEL are refused before the plain-name check.
        unsigned char byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f)
            return false;
    }
    return is_plain_file_name(std::string(name));
}

// ---- what the three share -----------------------------------------------------

OfficeShare::OfficeShare(OfficeKind kind, const char* class_name) : m_kind(kind), m_class(class_name) {}

template <class Fn>
int OfficeShare::guarded(const char* what, Fn fn)
{
    // Every exception, standard or not, becomes a log line and -1; whatever the lambda wrote
    // before throwing stays written.
    try {
        fn();
        return 0;
    } catch (const std::exception&) {
        dbg_log("exception in %s::%s().\n", m_class, what);
    } catch (...) {
        dbg_log("exception in %s::%s().\n", m_class, what);
    }
    return -1;
}

void OfficeShare::reset()
{
    // Creates a new driver and clears every per-share value; forget_positions is virtual, so each
    // kind also drops its memory of the last place it applied.
    m_app = make_driver(m_kind);
    m_sharing = 0;
    m_local_file_name.clear();
    m_fail_count = 0;
    m_viewer_fail_count = 0;
    m_own_document = false;
    forget_positions();
}

void OfficeShare::set_local_file_name(std::string_view name) { m_local_file_name.set(cut_copy(name, office_name_limit)); }

bool OfficeShare::probe()
{
    // Returns false without a driver or a handle, and also when is_good() throws, because guarded
    // leaves good false.
    if (!m_app || !m_app->started())
        return false;
    bool good = false;
    guarded("app_is_good", [&] { good = m_app->is_good(); });
    return good;
}

bool OfficeShare::application_gone()
{
    bool gone = false;
    // Callers check the driver first; a throwing gone() leaves false, so the application is
    // treated as busy rather than gone.
    guarded("app_is_good", [&] { gone = m_app->gone(); });
    return gone;
}

int OfficeShare::close_app()
{
    if (!m_app || !m_app->started())
        return 0;
    int result = guarded("close_app", [&] {
        // The document is closed unless it is this program's own share and modified; that one
        // stays open, and quit() then leaves the application running.
        if (m_app->has_document() && !(m_own_document && m_app->modified()))
            m_app->close_document();
    });
    // The handle goes whatever became of the document.
    if (guarded("close_app", [&] { m_app->quit(); }) != 0)
        result = -1;
    // The own-document mark is dropped even when quit failed.
    m_own_document = false;
    return result;
}

int OfficeShare::start_app()
{
    // The driver is made on demand when reset() did not make one; a factory that yields nothing
    // makes the start fail and shows the message.
    if (!m_app)
        m_app = make_driver(m_kind);
    int result = -1;
    if (m_app && m_app->start() == 0)
        result = guarded("start_app", [&] { m_app->set_visible(); });
    if (result != 0)
        message_box_printf("%s", tr_text(start_failure_text()).c_str());
    return result;
}

void OfficeShare::end_share()
{
    // Tells every viewer to close and records the close; the sharer's application is left as it
    // is.
    m_sharing = 0;
    m_fail_count = 0;
    send_cmd_to_all(close_number());
    record_close();
}

void OfficeShare::session_ended()
{
    // exchange makes a share that is not sharing, or a repeated call, do nothing; unlike
    // end_share, no close is sent to the viewers.
    if (m_sharing.exchange(0) == 0)
        return;
    m_fail_count = 0;
    record_close();
}

void OfficeShare::count_viewer_failure(int viewer_failed_number)
{
    // Once the count reaches office_viewer_fail_limit, one failure message is sent and the count
    // starts again, so a run of failures reports once per limit.
    if (++m_viewer_fail_count >= office_viewer_fail_limit) {
        m_viewer_fail_count = 0;
        send_cmd(viewer_failed_number);
    }
}

int OfficeShare::do_share(const OfficeFileChooser& choose)
{
    if (g_logged_in != 1) {
        message_box_id(33937);
        return -1;
    }
    if (g_room_number < 0) {
        message_box_id(33938);
        return -1;
    }
    // No chooser, or a cancelled choice, gives an empty path and returns 0 with nothing changed.
    std::string path = choose ? choose(filter()) : std::string();
    if (path.empty())
        return 0;
    std::string bare = share_bare_name(path);
    // The room's files keep names of at most 63 bytes: a longer one would
    // be announced but never found.
    if (bare.empty() || bare.size() > share_name_limit) {
        message_box_printf("The file name %s is longer than 63 characters. Please rename the file to upload it.", bare.c_str());
        return -1;
    }
    // The sharing flag is set before the upload; the timer ticks send places only while it is 1.
    m_sharing = 1;
    if (upload_file_with_progress(path) != 0)
        return -1;
    // Word and Excel close an answering application before the announcement, and PowerPoint closes
    // it after; the wait comes between the upload and the announcement.
    before_announce();
    platform::sleep_ms(office_announce_wait_ms);
    set_local_file_name(bare);
    send_cmd_data(share_number(), bare);
    record_document(path);
    after_announce();
    // The viewers were told: a share that cannot start is closed for them too.
    if (start_app() != 0) {
        end_share();
        return -1;
    }
    try {
        // open runs outside guarded so its failure can end the share; m_own_document is still
        // false here, so close_app closes any document it finds.
        m_app->open(path);
    } catch (...) {
        dbg_log("exception in %s::do_share() good_pos=%d.\n", m_class, 9);
        end_share();
        close_app();
        return -1;
    }
    // Marked as own only after a successful open, so close_app will keep this document if it has
    // been modified.
    m_own_document = true;
    m_fail_count = 0;
    forget_positions();
    // For presentations this starts the slide show.
    after_share_opened();
    return 0;
}

int OfficeShare::open_shared_file()
{
    // The viewer side: the flag drops to 0 so ticks send nothing, and the path joins the user
    // share folder with the local name set by the announcement.
    m_sharing = 0;
    std::string path = user_share_folder() + m_local_file_name.get();
    record_document(path);
    // Any previous application is closed before the new one starts, and the positions are
    // forgotten so the sharer's next place is applied in full.
    close_app();
    forget_positions();
    m_viewer_fail_count = 0;
    if (start_app() != 0)
        return -1;
    int result = guarded("open_shared_file", [&] { m_app->open(path); });
    // A viewer's copy is never its own, so close_app closes it even when modified.
    m_own_document = false;
    return result;
}

// ---- PowerPoint: slides and the show ----------------------------------------

Cshare_ppt::Cshare_ppt() : OfficeShare(OfficeKind::presentation, "Cshare_ppt") {}

const char* Cshare_ppt::filter() const { return "Power Point Files (*.ppt)|*.ppt|All Files (*.*)|*.*||"; }
int Cshare_ppt::share_number() const { return MSG_PPT_SHARE_FILE; }
int Cshare_ppt::close_number() const { return MSG_PPT_CLOSE; }
const char* Cshare_ppt::start_failure_text() const { return "Couldn't start LibreOffice Impress."; }
void Cshare_ppt::record_document(const std::string& path) { record_ppt_share_doc(path.c_str()); }
void Cshare_ppt::record_close() { record_ppt_event_2(); }

void Cshare_ppt::forget_positions()
{
    // -1 means not known: the next slide and show mode differ from it and are always applied.
    m_busy_count = 0;
    m_last_slide = -1;
    m_show_mode = -1;
}

// The presentation application is closed after the announcement, so do_share starts a fresh one.
void Cshare_ppt::after_announce() { close_app(); }

void Cshare_ppt::after_share_opened()
{
    // The mode is forgotten so start_slide_show runs even if an earlier share left it at 1.
    m_show_mode = -1;
    start_slide_show();
}


int Cshare_ppt::app_is_good()
{
    if (!probe())
        return 0;
    bool visible = false;
    guarded("app_is_good", [&] { visible = m_app->visible(); });
    // 1 only when the probe answers and visible() returns true; a throw from visible() gives 0.
    return visible ? 1 : 0;
}

void Cshare_ppt::do_timer_ppt()
{
    if (!m_app || !m_app->started())
        return;
    bool visible = false;
    // An application that does not answer but is not gone is busy: the tick ends without counting
    // a failure. A gone one keeps visible false and falls through to the failure count.
    if (!probe()) {
        // Closed or ended is not busy: it counts as not visible, so the share ends.
        if (!application_gone()) {
            dbg_log("ppt is busy, waiting, count:%d\n", ++m_busy_count);
            return;
        }
    } else if (guarded("do_timer_ppt", [&] { visible = m_app->visible(); }) != 0) {
        return;
    }
    if (visible) {
        OfficeWindowState state = OfficeWindowState::minimized;
        // When the state cannot be read, or the window is minimized, nothing is sent and no
        // failure is counted.
        if (guarded("do_timer_ppt", [&] { state = m_app->window_state(); }) == 0 && state != OfficeWindowState::minimized)
            do_notify_server();
        return;
    }
    // A visible tick does not reset the count, so the share ends on the tick where the total of
    // invisible ticks passes office_fail_ticks, whether or not they were consecutive.
    if (m_sharing == 1 && ++m_fail_count > office_fail_ticks)
        end_share();
}

int Cshare_ppt::do_notify_server()
{
    if (m_sharing != 1)
        return 0;
    PresentationDriver* ppt = app();
    // bad_pos records the step reached, so the log on an exception tells which driver call threw.
    int bad_pos = 0;
    try {
        if (!ppt->has_document())
            return 0;
        bad_pos = 1;
        m_slide_count = ppt->slide_count();
        bad_pos = 2;
        int index = 0;
        int mode = 0;
        if (!ppt->has_slide_show_window()) {
            bad_pos = 3;
            if (m_slide_count != 0)
                index = ppt->view_slide_index();
        } else {
            bad_pos = 4;
            // A show position beyond the slide count sends nothing and returns -1.
            if (ppt->show_position() > m_slide_count)
                return -1;
            bad_pos = 5;
            index = ppt->show_slide_index();
            mode = 1;
        }
        // The body is index and mode, each padded to 4 columns: slide 3 in a running show gives "
        // 3:   1", where mode 0 means the normal view.
        send_cmd_data_to_all(MSG_PPT_SLIDE, format_text("%4d:%4d", index, mode));
        record_ppt_event_1(index, mode);
        return 0;
    } catch (...) {
        dbg_log("exception1 in Cshare_ppt::do_notify_server(), bad_pos:%d.\n", bad_pos);
    }
    return -1;
}

void Cshare_ppt::show(int slide, int mode)
{
    // The slide is moved in the current view first; a mode other than 0 or 1 only moves the slide.
    set_current_slide_index(slide);
    int switched = 0;
    if (mode == 1)
        switched = start_slide_show();
    else if (mode == 0)
        switched = exit_slide_show();
    // A show starts, and a normal view comes back, at a slide of its own:
    // the sharer's slide goes to the new view too.
    if (switched == 1) {
        m_last_slide = -1;
        set_current_slide_index(slide);
    }
}

int Cshare_ppt::set_current_slide_index(int index)
{
    if (index < 0) {
        dbg_log("slide index:%d < 0 in Cshare_ppt::set_current_slide_index\n", index);
        return -1;
    }
    bool open = false;
    // Only a visible application with a document counts as open; anything else is a viewer
    // failure.
    if (app_is_good())
        guarded("set_current_slide_index", [&] { open = m_app->has_document(); });
    if (!open) {
        count_viewer_failure(MSG_PPT_VIEWER_FAILED);
        return -1;
    }
    // An index equal to the last one applied does nothing and leaves the failure count as it is.
    if (index == m_last_slide)
        return 0;
    // The index is recorded before the driver calls, so an index whose move fails is not tried
    // again until another index arrives or the positions are forgotten.
    m_last_slide = index;
    PresentationDriver* ppt = app();
    int result = -1;
    guarded("set_current_slide_index", [&] {
        m_slide_count = ppt->slide_count();
        // Indices run from 1, so with 10 slides index 11 is refused here.
        if (index > m_slide_count) {
            dbg_log("index:%d > m_slide_count-1: %d in set_current_slide_index.\n", index, m_slide_count);
            return;
        }
        if (ppt->has_slide_show_window()) {
            ppt->show_goto_slide(index);
            result = 0;
            return;
        }
        // -1 means the application gives no list, which fails; 0 windows succeeds without moving
        // anything.
        int windows = ppt->window_count();
        if (windows < 0) {
            dbg_log("Cshare_ppt::set_current_slide_index, m_document_windows is NULL.\n");
            return;
        }
        if (windows > 0) {
            if (!ppt->has_active_window()) {
                dbg_log("Cshare_ppt::set_current_slide_index, m_document_window is NULL.\n");
                return;
            }
            if (!ppt->has_view()) {
                dbg_log("Cshare_ppt::set_current_slide_index, m_view is NULL.\n");
                return;
            }
            // A view that shows no slide fails without moving.
            if (ppt->view_slide_index() == 0) {
                dbg_log("Cshare_ppt::set_current_slide_index, m_slide is NULL.\n");
                return;
            }
            ppt->view_goto_slide(index);
        }
        result = 0;
    });
    if (result == 0)
        m_viewer_fail_count = 0;
    return result;
}

// 1 when the show was started now.
int Cshare_ppt::start_slide_show()
{
    // Returns 0 when the show is already known to be running, or when there is no started
    // application.
    if (m_show_mode == 1 || !m_app || !m_app->started())
        return 0;
    PresentationDriver* ppt = app();
    int started = 0;
    guarded("start_slide_show", [&] {
        // A presentation without slides gets no show, and m_show_mode stays as it was.
        if (ppt->slide_count() > 0) {
            ppt->show_run();
            m_show_mode = 1;
            started = 1;
        }
    });
    return started;
}

// 1 when the show was ended now.
int Cshare_ppt::exit_slide_show()
{
    if (m_show_mode == 0 || !m_app || !m_app->started())
        return 0;
    PresentationDriver* ppt = app();
    int ended = 0;
    guarded("exit_slide_show", [&] {
        // Without a running show nothing changes, m_show_mode included, and 0 is returned.
        if (ppt->has_slide_show_window()) {
            ppt->show_exit();
            m_show_mode = 0;
            ended = 1;
        }
    });
    return ended;
}

// ---- Word: the scroll position ----------------------------------------------

Cshare_word::Cshare_word() : OfficeShare(OfficeKind::text, "Cshare_word") {}

const char* Cshare_word::filter() const { return "Word Files (*.doc)|*.doc|All Files (*.*)|*.*||"; }
int Cshare_word::share_number() const { return MSG_WORD_SHARE_FILE; }
int Cshare_word::close_number() const { return MSG_WORD_CLOSE; }
const char* Cshare_word::start_failure_text() const { return "Couldn't start LibreOffice Writer."; }
void Cshare_word::record_document(const std::string& path) { record_word_share_doc(path.c_str()); }
void Cshare_word::record_close() { record_word_event_2(); }

void Cshare_word::before_announce()
{
    // Only an answering application is closed before the announcement.
    if (probe())
        close_app();
}


void Cshare_word::do_timer_word()
{
    if (!m_app || !m_app->started())
        return;
    if (!probe()) {
        // Unlike the other two kinds, an application that does not answer counts as a failure
        // here; e.g. with office_fail_ticks 3, the fourth such tick ends the share.
        if (m_sharing == 1 && ++m_fail_count >= office_fail_ticks + 1)
            end_share();
        return;
    }
    bool visible = false;
    OfficeWindowState state = OfficeWindowState::minimized;
    if (guarded("do_timer_word", [&] { visible = m_app->visible(); }) != 0)
        return;
    // A hidden window is remembered in m_hidden and costs no failure tick.
    m_hidden = !visible;
    if (!visible)
        return;
    if (guarded("do_timer_word", [&] { state = m_app->window_state(); }) != 0 || state == OfficeWindowState::minimized)
        return;
    do_notify_server();
}

int Cshare_word::do_notify_server()
{
    if (m_sharing != 1)
        return 0;
    TextDriver* word = app();
    int result = -1;
    guarded("do_notify_server", [&] {
        if (!word->has_document()) {
            result = 0;
            return;
        }
        int position = word->scroll_position();
        // The body is the scroll position in twips, padded to 4 columns.
        send_cmd_data_to_all(MSG_WORD_POSITION, format_text("%4d", position));
        record_word_event_1(position);
        result = 0;
    });
    return result;
}

int Cshare_word::set_scroll_position(int position)
{
    bool done = false;
    // Counts as done only when the application answers and holds a document; anything else is a
    // viewer failure, reported as MSG_WORD_VIEWER_GONE at the limit.
    if (probe()) {
        TextDriver* word = app();
        guarded("set_scroll_position", [&] {
            if (word->has_document()) {
                word->set_scroll_position(position);
                done = true;
            }
        });
    }
    if (done) {
        m_viewer_fail_count = 0;
        return 0;
    }
    count_viewer_failure(MSG_WORD_VIEWER_GONE);
    return -1;
}

// ---- Excel: sheet, scroll cell and chart ------------------------------------

Cshare_excel::Cshare_excel() : OfficeShare(OfficeKind::sheet, "Cshare_excel") {}

const char* Cshare_excel::filter() const { return "Excel Files (*.xls)|*.xls|All Files (*.*)|*.*||"; }
int Cshare_excel::share_number() const { return MSG_EXCEL_SHARE_FILE; }
int Cshare_excel::close_number() const { return MSG_EXCEL_CLOSE; }
const char* Cshare_excel::start_failure_text() const { return "Couldn't start LibreOffice Calc."; }
void Cshare_excel::record_document(const std::string& path) { record_excel_share_doc(path.c_str()); }
void Cshare_excel::record_close() { record_excel_event_3(); }

void Cshare_excel::forget_positions()
{
    // -1 means nothing applied yet, so the next sheet, chart and cell differ from it and are
    // applied.
    m_last_row = -1;
    m_last_column = -1;
    m_last_sheet = -1;
    m_last_chart = -1;
    m_chart_fail_count = 0;
}

void Cshare_excel::before_announce()
{
    if (probe())
        close_app();
}


void Cshare_excel::set_received_cell(int column, int row)
{
    // A negative field keeps the previous value; set_scroll_position applies the stored cell
    // later.
    if (column >= 0)
        m_received_column = column;
    if (row >= 0)
        m_received_row = row;
}

void Cshare_excel::do_timer_excel()
{
    if (!m_app || !m_app->started())
        return;
    bool visible = false;
    if (!probe()) {
        // Closed or ended counts as not visible, so the share ends.
        if (!application_gone())
            return;
    } else if (guarded("do_timer_excel", [&] { visible = m_app->visible(); }) != 0) {
        return;
    }
    if (visible) {
        OfficeWindowState state = OfficeWindowState::minimized;
        if (guarded("do_timer_excel", [&] { state = m_app->window_state(); }) == 0 && state != OfficeWindowState::minimized)
            do_notify_server();
        return;
    }
    if (m_sharing == 1 && ++m_fail_count > office_fail_ticks)
        end_share();
}

int Cshare_excel::do_notify_server()
{
    if (m_sharing != 1)
        return 0;
    SheetDriver* excel = app();
    int result = -1;
    guarded("do_notify_server", [&] {
        if (!excel->has_document()) {
            result = 0;
            return;
        }
        int sheet = excel->active_sheet_index();
        // No active sheet, or no active window, leaves result at -1 and sends nothing.
        if (sheet <= 0)
            return;
        int chart = excel->active_chart_index();
        if (!excel->has_active_window())
            return;
        // A plain sheet sends "sheet:column:row" (e.g. "   2:   1:  40"); an active chart sends
        // only its index, under a different message.
        if (chart <= 0) {
            int column = excel->scroll_column();
            int row = excel->scroll_row();
            send_cmd_data_to_all(MSG_EXCEL_SHEET, format_text("%4d:%4d:%4d", sheet, column, row));
            record_excel_event_1(sheet, column, row);
        } else {
            send_cmd_data_to_all(MSG_EXCEL_CHART, format_text("%4d", chart));
            record_excel_event_2(chart);
        }
        result = 0;
    });
    return result;
}

int Cshare_excel::set_current_sheet(int index)
{
    if (index < 1) {
        dbg_log("sheet index:%d < 1 in Cshare_excel::set_current_sheet\n", index);
        return -1;
    }
    SheetDriver* excel = app();
    int result = -1;
    bool open = false;
    if (probe()) {
        guarded("set_current_sheet", [&] {
            // A visible application with a document counts as open, so an index above the sheet
            // count fails without counting a viewer failure.
            if (!excel->visible() || !excel->has_document())
                return;
            open = true;
            int count = excel->sheet_count();
            if (index > count) {
                dbg_log("sheet_index:%d > sheet_count:%d in set_current_sheet\n", index, count);
                return;
            }
            // The sheet shown already is not activated again, so the
            // viewer's own scrolling stands until the sharer's cell moves.
            if (index != m_last_sheet || m_last_chart != -1) {
                m_last_sheet = index;
                m_last_chart = -1;
                m_last_row = -1;
                m_last_column = -1;
                excel->activate_sheet(index);
            }
            // The failure count is reset even when the sheet was already shown.
            m_viewer_fail_count = 0;
            result = 0;
        });
    }
    if (!open)
        count_viewer_failure(MSG_EXCEL_541);
    return result;
}

int Cshare_excel::set_scroll_position()
{
    if (!m_app || !m_app->started())
        return -1;
    SheetDriver* excel = app();
    // Returns guarded's result, so a missing document or window still gives 0; each coordinate is
    // applied only when non-negative and different from the last one applied.
    return guarded("set_scroll_position", [&] {
        if (!excel->has_document() || !excel->has_active_window())
            return;
        int column = m_received_column;
        int row = m_received_row;
        if (column >= 0 && column != m_last_column) {
            excel->set_scroll_column(column);
            m_last_column = column;
        }
        if (row >= 0 && row != m_last_row) {
            excel->set_scroll_row(row);
            m_last_row = row;
        }
    });
}

int Cshare_excel::set_current_chart(int index)
{
    if (index < 1) {
        dbg_log("chart index:%d < 1 in Cshare_excel::set_current_chart\n", index);
        return -1;
    }
    SheetDriver* excel = app();
    int result = -1;
    bool open = false;
    if (probe()) {
        guarded("set_current_chart", [&] {
            if (!excel->visible() || !excel->has_document())
                return;
            open = true;
            // The chart index is checked against sheet_count().
            int count = excel->sheet_count();
            if (index > count) {
                dbg_log("chart_index:%d > chart_count:%d in set_current_chart\n", index, count);
                return;
            }
            // Showing a chart forgets the sheet and cell, so the next sheet message activates its
            // sheet again.
            if (index != m_last_chart) {
                m_last_chart = index;
                m_last_row = -1;
                m_last_column = -1;
                m_last_sheet = -1;
                excel->activate_chart(index);
            }
            m_chart_fail_count = 0;
            result = 0;
        });
    }
    // Chart failures keep their own count but report the same message as sheet failures.
    if (!open && ++m_chart_fail_count >= office_viewer_fail_limit) {
        m_chart_fail_count = 0;
        send_cmd(MSG_EXCEL_541);
    }
    return result;
}

// ---- the three instances ----------------------------------------------------

Cshare_ppt& share_ppt()
{
    // Each share is a function-local static, created on first use.
    static Cshare_ppt instance;
    return instance;
}

Cshare_word& share_word()
{
    static Cshare_word instance;
    return instance;
}

Cshare_excel& share_excel()
{
    static Cshare_excel instance;
    return instance;
}

OfficeShare& office_share(OfficeKind kind)
{
    switch (kind) {
    case OfficeKind::presentation: return share_ppt();
    case OfficeKind::text: return share_word();
    // Only the sheet kind reaches the fall-through, which returns the Excel share.
    case OfficeKind::sheet: break;
    }
    return share_excel();
}

int office_file_ready(OfficeShare& share, int& downloading, const char* busy_line)
{
    // A download already under way refuses a second one; the flag is cleared after the download
    // whatever its outcome.
    if (downloading == 1) {
        dbg_log("%s", busy_line);
        return -1;
    }
    // The application is closed before downloading, and a download that does not end in IDOK opens
    // nothing.
    share.close_app();
    downloading = 1;
    int result = file_share_download(g_file_transfer.download_remote_name.get(), g_file_transfer.download_local_path.get());
    downloading = 0;
    if (result != IDOK)
        return -1;
    return share.open_shared_file();
}

void share_ppt_reset() { share_ppt().reset(); }
void share_word_reset() { share_word().reset(); }
void share_excel_reset() { share_excel().reset(); }

// ---- receivers ----------------------------------------------------------------

namespace {

// The announcement: the local name, the download's names, the files page told.
void set_share_file_name(OfficeShare& share, const char* receiver, uint32_t ready_message, const char* body, int len)
{
    std::string name = body_text(body, len);
    // The announcement counts as taken only once every check below has passed.
    share.set_announcement_taken(false);
    DownloadState state = download_state();
    // An announcement that comes while a download is open, announced or running is dropped.
    if (download_file_open() || state == DownloadState::announced || state == DownloadState::running) {
        dbg_log("%s:%s, download already in process\n", receiver, name.c_str());
        return;
    }
    // Control bytes, a name that is not a plain file name, or one over office_name_limit is
    // refused.
    if (!office_name_allowed(name) || name.size() > office_name_limit) {
        dbg_log("%s:%s, not a plain file name: refused\n", receiver, cut_copy(name, office_name_limit).c_str());
        return;
    }
    std::time_t now = std::time(nullptr);
    std::tm utc {};
    gmtime_r(&now, &utc);
    // The UTC time at receipt forms the local name's prefix.
    std::string local = office_local_file_name(utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, name);
    share.set_local_file_name(local);
    std::string folder = user_share_folder();
    // The share folder is created if missing; failing that, the announcement stays not taken.
    if (folder.empty() || !platform::make_folders(folder)) {
        dbg_log("%s: no share folder\n", receiver);
        return;
    }
    // These globals are what office_file_ready passes to file_share_download; the local path is
    // the share folder plus the stamped name, and the progress and cancel values start at 0.
    g_file_transfer.download_remote_name.set(name);
    g_file_transfer.download_local_path.set(folder + share.local_file_name());
    g_file_transfer.download_total = 0;
    g_file_transfer.download_done = 0;
    g_file_transfer.download_cancel = 0;
    share.set_announcement_taken(true);
    post_window_message(WindowSlot::files_page, ready_message);
}

// Parses the fields; logs and returns false for a body that is not them.
bool read_fields(const char* receiver, const char* body, int len, int count, int* out)
{
    std::string text = body_text(body, len);
    // Fills out with count integers; a body that does not parse leaves them as set by the caller.
    if (parse_colon_fields(text, count, out))
        return true;
    dbg_log("format error in %s: %s\n", receiver, cut_copy(text, 64).c_str());
    return false;
}

// Goes through intptr_t so a negative value is sign-extended into the wide parameter.
uintptr_t as_wparam(int value) { return static_cast<uintptr_t>(static_cast<intptr_t>(value)); }

} // namespace

void do_ppt_set_share_file_name_from_server(const char* body, int len, int)
{
    set_share_file_name(share_ppt(), "do_ppt_set_share_file_name_from_server", WM_MY_MSG_PPT_FILE_READY, body, len);
}

void do_word_set_share_file_name_from_server(const char* body, int len, int)
{
    set_share_file_name(share_word(), "do_word_set_share_file_name_from_server", WM_MY_MSG_WORD_FILE_READY, body, len);
}

void do_excel_set_share_file_name_from_server(const char* body, int len, int)
{
    set_share_file_name(share_excel(), "do_excel_set_share_file_name_from_server", WM_MY_MSG_EXCEL_FILE_READY, body, len);
}

void do_ppt_slide_from_server(const char* body, int len, int)
{
    int v[2] = {};
    if (!read_fields("do_ppt_slide_from_server", body, len, 2, v))
        return;
    // The slide travels in the first parameter and the mode in the second.
    post_window_message(WindowSlot::files_page, WM_MY_MSG_PPT_SHOW, as_wparam(v[0]), v[1]);
    record_ppt_event_1(v[0], v[1]);
}

void do_ppt_close_from_server(const char*, int, int)
{
    post_window_message(WindowSlot::files_page, WM_MY_MSG_PPT_CLOSE);
    record_ppt_event_2();
}

void do_word_position_from_server(const char* body, int len, int)
{
    int v[1] = {};
    if (!read_fields("do_word_position_from_server", body, len, 1, v))
        return;
    post_window_message(WindowSlot::files_page, WM_MY_MSG_WORD_POSITION, as_wparam(v[0]));
    record_word_event_1(v[0]);
}

void do_word_close_from_server(const char*, int, int)
{
    post_window_message(WindowSlot::files_page, WM_MY_MSG_WORD_CLOSE);
    record_word_event_2();
}

void do_excel_sheet_from_server(const char* body, int len, int)
{
    int v[3] = {};
    if (!read_fields("do_excel_sheet_from_server", body, len, 3, v))
        return;
    // The cell is stored in the share before the message is posted, since only the sheet index
    // travels in the message.
    share_excel().set_received_cell(v[1], v[2]);
    post_window_message(WindowSlot::files_page, WM_MY_MSG_EXCEL_SHEET, as_wparam(v[0]));
    record_excel_event_1(v[0], v[1], v[2]);
}

void do_excel_chart_from_server(const char* body, int len, int)
{
    int v[1] = {};
    if (!read_fields("do_excel_chart_from_server", body, len, 1, v))
        return;
    post_window_message(WindowSlot::files_page, WM_MY_MSG_EXCEL_CHART, as_wparam(v[0]));
    record_excel_event_2(v[0]);
}

void do_excel_close_from_server(const char*, int, int)
{
    post_window_message(WindowSlot::files_page, WM_MY_MSG_EXCEL_CLOSE);
    record_excel_event_3();
}

void install_office_sharing()
{
    struct Entry {
        int number;
        void (*handler)(const char*, int, int);
    };
    static constexpr Entry entries[] = {
        { MSG_PPT_SHARE_FILE, do_ppt_set_share_file_name_from_server },
        { MSG_PPT_SLIDE, do_ppt_slide_from_server },
        { MSG_PPT_CLOSE, do_ppt_close_from_server },
        { MSG_WORD_SHARE_FILE, do_word_set_share_file_name_from_server },
        { MSG_WORD_POSITION, do_word_position_from_server },
        { MSG_WORD_CLOSE, do_word_close_from_server },
        { MSG_EXCEL_SHARE_FILE, do_excel_set_share_file_name_from_server },
        { MSG_EXCEL_SHEET, do_excel_sheet_from_server },
        { MSG_EXCEL_CHART, do_excel_chart_from_server },
        { MSG_EXCEL_CLOSE, do_excel_close_from_server },
    };
    // Each message number gets its handler.
    for (const Entry& entry : entries)
        set_main_handler(entry.number, entry.handler);
    GlobalStateSteps& steps = global_state_steps();
    // Initialisation resets all three shares; release closes their applications.
    steps.init_office_sharing = [] {
        share_ppt_reset();
        share_word_reset();
        share_excel_reset();
    };
    steps.release_office_sharing = [] {
        share_ppt().close_app();
        share_word().close_app();
        share_excel().close_app();
    };
    // The files page's timer drives the shares: they end on its thread.
    add_session_end_step("office shares", [](SessionEndScope) {
        // Every kind's share learns of the session end on the window thread, the same thread as
        // the timer that drives the shares.
        for (OfficeKind kind : { OfficeKind::presentation, OfficeKind::text, OfficeKind::sheet })
            office_share(kind).session_ended();
    }, SessionEndThread::window);
}
