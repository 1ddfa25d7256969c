/*
 * Drives a separate office process over UNO for each kind of shared document: a driver starts the
 * office on its own profile folder with a private pipe, connects to it, then loads, reads, moves
 * and closes the document, and at the end either ends the office or leaves it running. Office
 * calls go to the driver's call thread with a time limit (call() or calls_.run), so an office that
 * hangs fails the call with OfficeCallFailed instead of blocking the caller. The references into
 * the office live in OfficeState. The document's view and each kind's objects (pages, show,
 * sheets, scroll bar) are fetched once and fetched again only when the model or the view's
 * controller changed. start must succeed before any call and open before any document read; quit
 * ends the office only when it holds no modified document.
 */
#include "sharing/office_uno.h"

#include "core/dbg_log.h"
#include "core/folders.h"
#include "platform/sys/child_program.h"
#include "platform/sys/paths.h"
#include "sharing/office_uno_link.h"

#include <com/sun/star/accessibility/AccessibleRole.hpp>
#include <com/sun/star/accessibility/AccessibleStateType.hpp>
#include <com/sun/star/accessibility/XAccessible.hpp>
#include <com/sun/star/accessibility/XAccessibleContext.hpp>
#include <com/sun/star/accessibility/XAccessibleStateSet.hpp>
#include <com/sun/star/accessibility/XAccessibleValue.hpp>
#include <com/sun/star/awt/XTopWindow2.hpp>
#include <com/sun/star/awt/XWindow2.hpp>
#include <com/sun/star/beans/PropertyValue.hpp>
#include <com/sun/star/beans/XPropertySet.hpp>
#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/container/XIndexAccess.hpp>
#include <com/sun/star/drawing/XDrawPage.hpp>
#include <com/sun/star/drawing/XDrawPageSupplier.hpp>
#include <com/sun/star/drawing/XDrawPagesSupplier.hpp>
#include <com/sun/star/drawing/XDrawView.hpp>
#include <com/sun/star/drawing/XShape.hpp>
#include <com/sun/star/drawing/XShapes.hpp>
#include <com/sun/star/frame/XComponentLoader.hpp>
#include <com/sun/star/frame/XController.hpp>
#include <com/sun/star/frame/XFrame.hpp>
#include <com/sun/star/frame/XModel.hpp>
#include <com/sun/star/lang/DisposedException.hpp>
#include <com/sun/star/lang/XComponent.hpp>
#include <com/sun/star/lang/XServiceInfo.hpp>
#include <com/sun/star/presentation/XPresentation2.hpp>
#include <com/sun/star/presentation/XPresentationSupplier.hpp>
#include <com/sun/star/presentation/XSlideShowController.hpp>
#include <com/sun/star/sheet/XCellRangeAddressable.hpp>
#include <com/sun/star/sheet/XSpreadsheet.hpp>
#include <com/sun/star/sheet/XSpreadsheetDocument.hpp>
#include <com/sun/star/sheet/XSpreadsheetView.hpp>
#include <com/sun/star/sheet/XSpreadsheets.hpp>
#include <com/sun/star/sheet/XViewPane.hpp>
#include <com/sun/star/util/CloseVetoException.hpp>
#include <com/sun/star/util/XCloseable.hpp>
#include <com/sun/star/util/XModifiable.hpp>
#include <com/sun/star/view/XSelectionSupplier.hpp>
#include <cppuhelper/implbase1.hxx>

#include <algorithm>
#include <chrono>
#include <deque>
#include <fstream>
#include <thread>
#include <unistd.h>

using namespace com::sun::star;
using com::sun::star::uno::Any;
using com::sun::star::uno::Reference;
using com::sun::star::uno::Sequence;
using com::sun::star::uno::UNO_QUERY;
using com::sun::star::uno::UNO_QUERY_THROW;
using office_uno::from_ou;
using office_uno::to_ou;

// Names each kind's application for the pipe name, the profile folder and log lines. A value
// outside the three enumerators falls back to "office".
const char* office_app_name(OfficeKind kind)
{
    switch (kind) {
    case OfficeKind::presentation:
        return "impress";
    case OfficeKind::text:
        return "writer";
    case OfficeKind::sheet:
        return "calc";
    }
    return "office";
}

// The process id keeps two running copies of the program apart, and the kind gives each of the
// three drivers its own office. For example, process 4321 sharing text gets "tamblo_4321_writer".
std::string office_pipe_name(OfficeKind kind)
{
    return "tamblo_" + std::to_string(::getpid()) + "_" + office_app_name(kind);
}

// Gives each kind its own profile under the user folder, ending in '/'; start() relies on that
// last character when it builds the profile URL. An empty result means there is no user folder,
// and start() fails with -1.
std::string office_profile_folder(OfficeKind kind)
{
    std::string user;
    if (get_user_folder(user) != 0)
        return {};
    return user + "office/" + office_app_name(kind) + "/";
}

namespace {

// The pause between two connection attempts in connect_started_office.
constexpr int connect_retry_ms = 100;
// An office that handed our start over to one already on the profile ends
// at once; the one that took over gets this long to accept on our pipe.
constexpr int handed_over_wait_ms = 5000;
// How long end_office waits for its own process to exit after terminate, and then again after
// stopping it.
constexpr int office_exit_wait_ms = 10000;
// show_run's wait for the running show's controller. The call's own limit (show_start_limit_ms) is
// longer, so the wait plus the slide move fit within it.
constexpr int show_start_wait_ms = 8000;
constexpr int show_start_limit_ms = 10000;

// The chart object's class in an OLE shape.
constexpr const char* chart_class_id = "12dcae26-281f-416f-a234-c3086127382e";

// Steady-clock milliseconds for deadlines, so a change of the wall clock cannot shorten or stretch
// a wait.
long long now_ms()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Builds one named load argument for loadComponentFromURL. The name goes through createFromAscii,
// so it must be plain ASCII.
beans::PropertyValue property(const char* name, const Any& value)
{
    beans::PropertyValue p;
    p.Name = rtl::OUString::createFromAscii(name);
    p.Value = value;
    return p;
}

// A fresh profile starts without the first-start tips and the new-version
// bar, which would stand over the shared document.
void prepare_profile(const std::string& folder)
{
    // The folder is expected to end in '/'. If the folders cannot be made, nothing is written and
    // the office starts with its own defaults.
    std::string user = folder + "user/";
    if (!platform::make_folders(user))
        return;
    std::string file = user + "registrymodifications.xcu";
    // An existing registry file is never overwritten, so what the office saved there in earlier
    // runs stays.
    if (::access(file.c_str(), F_OK) == 0)
        return;
    std::ofstream out(file);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<oor:items xmlns:oor=\"http://openoffice.org/2001/registry\" "
           "xmlns:xs=\"http://www.w3.org/2001/XMLSchema\" xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\">\n"
           "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"ShowTipOfTheDay\" oor:op=\"fuse\">"
           "<value>false</value></prop></item>\n"
           "<item oor:path=\"/org.openoffice.Office.Common/Misc\"><prop oor:name=\"FirstRun\" oor:op=\"fuse\">"
           "<value>false</value></prop></item>\n"
           "<item oor:path=\"/org.openoffice.Setup/Product\"><prop oor:name=\"ooSetupLastVersion\" oor:op=\"fuse\">"
           "<value>99.0</value></prop></item>\n"
           "</oor:items>\n";
}

// Marks its flag when the document it watches goes (closed from the office's own window).
class DocumentWatch : public cppu::WeakImplHelper1<lang::XEventListener> {
public:
    // The flag is shared by shared_ptr with the driver, so it outlives either side. When the
    // driver has already swapped in a fresh flag, a late disposing call sets only the old flag,
    // which nothing reads any more.
    explicit DocumentWatch(std::shared_ptr<std::atomic<bool>> closed) : closed_(std::move(closed)) {}
    // Fires for any disposal of the watched model, including the driver's own close_document. That
    // close swaps the flag first, so only a close from the office's window shows up in
    // closed_by_user_.
    void SAL_CALL disposing(const lang::EventObject&) override { *closed_ = true; }

private:
    std::shared_ptr<std::atomic<bool>> closed_;
};

// The part common to the three kinds: the child process, the connection, the loaded document and
// its view. Each kind adds its reads and moves through call().
class UnoOfficeDriver : public virtual OfficeDriver {
public:
    explicit UnoOfficeDriver(OfficeKind kind, const char* document_service)
        : kind_(kind), document_service_(document_service)
    {
    }
    ~UnoOfficeDriver() override;

    OfficeKind kind() const override { return kind_; }
    // give_up lets another thread cut short the wait for the connection.
    int start(const std::atomic<bool>* give_up = nullptr) override;
    // handle_ stays true after the office went (end_office leaves it), so gone() rather than
    // started() is the liveness test.
    bool started() const override { return handle_; }
    bool is_good() override;
    OfficeLook look() override;
    bool gone() override;
    bool visible() override;
    void set_visible() override;
    OfficeWindowState window_state() override;
    void open(const std::string& path) override;
    bool has_document() override;
    bool modified() override;
    void close_document() override;
    void quit() override;

protected:
    // A call on the call thread, within the call limit; the lambda owns
    // what it uses (it may outlive the caller's wait).
    template <class R>
    R call(const char* what, std::function<R()> fn, int limit_ms = office_call_limit_ms)
    {
        // Without a handle the call fails before it is queued, so every call after quit or before
        // start fails at once.
        if (!handle_)
            throw OfficeCallFailed(std::string(what) + ": no application");
        // On a timeout run returns, but the call thread may still run the lambda later. For that
        // reason lambdas capture by value what they need beyond this.
        return calls_.run<R>(limit_ms, what, std::move(fn));
    }

    // On the call thread.
    Reference<frame::XModel> document() const
    {
        // Throwing here makes any read without an open document fail its call instead of using a
        // null reference.
        if (!uno_->model.is())
            throw OfficeCallFailed("no document");
        return uno_->model;
    }
    struct View;
    // The document's view as it stands, with what the reads reach through it.
    const View& current_view() const;
    // The same, failing the call without a document or a view.
    const View& live_view() const
    {
        // Called only for its check: it throws when there is no document.
        document();
        const View& v = current_view();
        // A model whose controller is gone (its window closed) fails the call here.
        if (!v.controller.is())
            throw OfficeCallFailed("the document has no view");
        return v;
    }
    Reference<awt::XWindow> container_window() const;
    bool has_window() const;
    // The single reads of the probe, the window and the document, on the call thread.
    bool desktop_answers() const;
    bool window_visible() const;
    OfficeWindowState window_state_now() const;
    bool document_open() const;
    bool any_modified_document() const;
    void forget_document();

private:
    bool connect_started_office(const std::string& pipe, const std::atomic<bool>* give_up);
    void end_office();

    OfficeKind kind_;
    const char* document_service_;
    // The caller's side.
    platform::ChildProgram process_;
    // True only while process_ is the office this driver spawned. It is cleared when that process
    // exits during the connect (the start was handed over) and by end_office.
    bool own_process_ = false;
    // Set once the office answers; cleared by quit. end_office leaves it, so a dead office is
    // still held until quit or the next start.
    bool handle_ = false;
    // Set on the first successful connection; until then gone() reports false.
    bool ever_started_ = false;
    // Makes gone()'s keep-or-end step run once per close by the user; a fresh flag resets it.
    bool closed_instance_ended_ = false;
    // Swapped for a fresh one by each open: set when that document goes.
    std::shared_ptr<std::atomic<bool>> closed_by_user_ = std::make_shared<std::atomic<bool>>(false);

protected:
    // The call thread's side: every reference into the office. Held apart so
    // that a driver ending with the process can leave it as it stands.
    //
    // What a timer tick reads goes through references fetched once: each
    // tick asks the office for the values it sends and for the document's
    // view, and fetches the rest again only when that view changed.
    struct View {
        // The controller identifies the view: current_view compares it with the cached one to
        // decide whether everything else must be fetched again.
        Reference<frame::XController> controller;
        Reference<frame::XFrame> frame;
        Reference<awt::XWindow2> window;
        Reference<awt::XTopWindow2> top;
        // By kind: the presentation's, the spreadsheet's.
        Reference<drawing::XDrawView> draw;
        Reference<sheet::XSpreadsheetView> sheets;
        Reference<sheet::XViewPane> pane;
        Reference<view::XSelectionSupplier> selection;
    };
    struct OfficeState {
        office_uno::Bridge bridge;
        // The desktop's liveness probe, and the desktop it was taken from.
        Reference<lang::XServiceInfo> desktop_info;
        // Compared with the bridge's current desktop, so that a reconnected bridge gets a fresh
        // probe object.
        Reference<frame::XDesktop2> desktop_of_info;
        // Set by open, cleared by forget_document. Every document read starts from it.
        Reference<frame::XModel> model;
        View view;
        // The document's own, which last as long as it.
        Reference<presentation::XPresentation2> show;
        // Cached per document by pages(); forget_document clears it.
        Reference<drawing::XDrawPages> pages;
        // Cached per document by sheets(); forget_document clears it.
        Reference<container::XIndexAccess> sheets;
        // The text view's scroll bar, and the document it was found in.
        Reference<accessibility::XAccessibleValue> bar;
        Reference<frame::XModel> bar_model;
    };
    // Kept on the heap so the destructor can release it whole, without running the references'
    // destructors, when the process is ending.
    std::unique_ptr<OfficeState> uno_ = std::make_unique<OfficeState>();
    // Set only by set_visible. It decides the Hidden load argument and what window_visible reports
    // without a document window.
    bool visible_wanted_ = false;
    // Last: it ends first, while what its calls use is still there.
    office_uno::CallThread calls_;
};

// Order matters. quit first (an office with modified work is kept), then the bridge is disposed so
// any hanging call fails. After that the references are dropped on the call thread that used them.
UnoOfficeDriver::~UnoOfficeDriver()
{
    if (office_uno::process_ending()) {
        // UNO may have ended before this driver: nothing of it is touched.
        // An office still held keeps running on its own.
        (void)uno_.release();
        return;
    }
    // Exceptions from quit are swallowed, since a destructor must not throw.
    if (handle_) {
        try {
            quit();
        } catch (...) {
        }
    }
    // A call still hanging on the office fails once its bridge is gone, and
    // what the calls held is then let go without asking the office; an
    // office left running with the user's work keeps running.
    uno_->bridge.dispose();
    try {
        // The reset runs on the call thread within the start limit; a timeout is only swallowed.
        calls_.run(office_start_limit_ms, "release", [this] { uno_.reset(); });
    } catch (const OfficeCallFailed&) {
    }
}

// Retries the connection every connect_retry_ms until it succeeds, is given up, or
// office_start_limit_ms passes. If our process exits meanwhile, it has handed the start to an
// office already on the profile; that office gets handed_over_wait_ms more. Example: exit seen at
// 1.2 s means failure at about 6.2 s unless a connect succeeds first.
bool UnoOfficeDriver::connect_started_office(const std::string& pipe, const std::atomic<bool>* give_up)
{
    // A null give_up never gives up.
    auto given_up = [give_up] { return give_up && give_up->load(); };
    long long until = now_ms() + office_start_limit_ms;
    long long ended_at = -1;
    while (now_ms() < until && !given_up()) {
        try {
            // pipe is captured by value because the lambda may run after this frame returned.
            if (calls_.run<bool>(office_call_limit_ms, "connect", [this, pipe] { return uno_->bridge.connect(pipe); }))
                return !given_up();
        } catch (const OfficeCallFailed& e) {
            dbg_log("office %s: %s\n", office_app_name(kind_), e.what());
        }
        // Clearing own_process_ records the exit once, so ended_at keeps the first moment it was
        // seen.
        if (own_process_ && !process_.running()) {
            own_process_ = false;
            ended_at = now_ms();
        }
        if (ended_at >= 0 && now_ms() - ended_at > handed_over_wait_ms)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(connect_retry_ms));
    }
    return false;
}

// Returns 0 when the office is ready: still held, taken up again, or newly started and connected.
// Otherwise it returns -1 after a log line.
int UnoOfficeDriver::start(const std::atomic<bool>* give_up)
{
    // A held office that the user closed or that ended is started anew.
    if (handle_ && !gone())
        return 0;
    // From here on the handle counts as lost; gone() above may already have ended an office the
    // user closed.
    handle_ = false;
    // The office this driver left running (it held a modified document) is
    // taken up again, and so is one whose shared document the user closed
    // while it held other unsaved work: ending it would lose that work.
    if (ever_started_ && uno_->bridge.alive() && (!own_process_ || process_.running())) {
        // The old document's flag may already be set, so a fresh one goes with the office taken up
        // again.
        closed_by_user_ = std::make_shared<std::atomic<bool>>(false);
        closed_instance_ended_ = false;
        handle_ = true;
        return 0;
    }
    // Clears any earlier bridge and process before spawning; with the handle false, this is
    // cleanup only.
    end_office();
    std::string profile = office_profile_folder(kind_);
    std::string soffice = office_uno::office_program_folder() + "/soffice";
    if (profile.empty()) {
        dbg_log("office %s: no user folder for its profile\n", office_app_name(kind_));
        return -1;
    }
    prepare_profile(profile);
    std::string pipe = office_pipe_name(kind_);
    std::string profile_url;
    try {
        // The trailing '/' is cut before the profile path becomes the file URL for
        // UserInstallation.
        profile_url = from_ou(office_uno::file_url(profile.substr(0, profile.size() - 1)));
        // Both are prepared before the process is spawned, so a failure here returns -1 with no
        // process left behind.
        office_uno::local_context();
    } catch (const OfficeCallFailed& e) {
        dbg_log("office %s: %s\n", office_app_name(kind_), e.what());
        return -1;
    }
    // The office accepts a UNO connection on the pipe. The other switches skip document recovery,
    // the splash screen, the start window and the lock check.
    std::vector<std::string> argv { soffice,
                                    "-env:UserInstallation=" + profile_url,
                                    "--accept=pipe,name=" + pipe + ";urp;StarOffice.ComponentContext",
                                    "--norestore",
                                    "--nologo",
                                    "--nodefault",
                                    "--nolockcheck" };
    // The environment setting selects the office's generic X11 window backend for the child.
    if (!process_.start(argv, { "SAL_USE_VCLPLUGIN=gen" })) {
        dbg_log("office %s: %s could not be started\n", office_app_name(kind_), soffice.c_str());
        return -1;
    }
    own_process_ = true;
    // A new office starts with an unset close flag and the keep-or-end step still to run.
    closed_by_user_ = std::make_shared<std::atomic<bool>>(false);
    closed_instance_ended_ = false;
    // An office that never answered is terminated and its process collected before returning -1.
    if (!connect_started_office(pipe, give_up)) {
        dbg_log("office %s: no answer on %s\n", office_app_name(kind_), pipe.c_str());
        end_office();
        return -1;
    }
    handle_ = true;
    ever_started_ = true;
    return 0;
}

// The cheap checks run on this thread first. Only then does one probe cross to the call thread
// within the short probe limit, and a timeout counts as not good.
bool UnoOfficeDriver::is_good()
{
    if (!handle_ || !uno_->bridge.alive() || closed_by_user_->load())
        return false;
    try {
        return calls_.run<bool>(office_probe_limit_ms, "is_good", [this] { return desktop_answers(); });
    } catch (const OfficeCallFailed&) {
        return false;
    }
}

// The probe interface is taken again whenever the bridge's desktop differs from the one it came
// from. A non-empty implementation name shows the office answered a round trip.
bool UnoOfficeDriver::desktop_answers() const
{
    if (uno_->desktop_of_info.get() != uno_->bridge.desktop().get() || !uno_->desktop_info.is()) {
        uno_->desktop_info.set(uno_->bridge.desktop(), UNO_QUERY_THROW);
        uno_->desktop_of_info = uno_->bridge.desktop();
    }
    return !uno_->desktop_info->getImplementationName().isEmpty();
}

// Reads liveness, visibility and minimized state in one trip. An office that does not answer gives
// the default look. A failed visibility read becomes an OfficeCallFailed carrying the office's
// message. A failed minimized read counts as minimized.
OfficeLook UnoOfficeDriver::look()
{
    if (!handle_ || !uno_->bridge.alive() || closed_by_user_->load())
        return {};
    struct Read {
        OfficeLook look;
        std::string visible_failure;
    };
    Read read;
    try {
        read = calls_.run<Read>(office_probe_limit_ms, "look", [this] {
            Read r;
            try {
                r.look.answers = desktop_answers();
            } catch (const uno::Exception&) {
            }
            if (!r.look.answers)
                return r;
            try {
                r.look.visible = window_visible();
            } catch (const uno::Exception& e) {
                // The message is kept as text because the UNO exception ends inside the call; it
                // is thrown again on this side after the call returns.
                r.visible_failure = from_ou(e.Message) + " ";
                return r;
            }
            try {
                r.look.minimized = window_state_now() == OfficeWindowState::minimized;
            } catch (const uno::Exception&) {
                r.look.minimized = true;
            }
            return r;
        });
    } catch (const OfficeCallFailed&) {
        // No answer at once: as the probe.
        return {};
    }
    if (!read.visible_failure.empty())
        throw OfficeCallFailed("visible: " + read.visible_failure);
    return read.look;
}

// True once the bridge dropped, our process ended, or the user closed the shared document. After a
// user close, the first call checks the office for other modified documents. It ends the office
// only when there are none; a failed check keeps it. The answer then stays true until start swaps
// the flag.
bool UnoOfficeDriver::gone()
{
    if (!ever_started_)
        return false;
    if (!uno_->bridge.alive() || (own_process_ && !process_.running()))
        return true;
    if (!closed_by_user_->load())
        return false;
    // The shared document was closed in the office's own window: its
    // instance ends with it, unless it holds other work of the user's.
    if (!closed_instance_ended_) {
        closed_instance_ended_ = true;
        bool keep = true;
        try {
            keep = calls_.run<bool>(office_call_limit_ms, "gone", [this] { return any_modified_document(); });
        } catch (const OfficeCallFailed& e) {
            dbg_log("office %s: %s\n", office_app_name(kind_), e.what());
        }
        if (!keep)
            end_office();
    }
    return true;
}

const UnoOfficeDriver::View& UnoOfficeDriver::current_view() const
{
    // Only the controller is asked each time; when it is the same proxy as the cached one, the
    // cached view stands.
    Reference<frame::XController> c = uno_->model.is() ? uno_->model->getCurrentController() : Reference<frame::XController>();
    // The bridge hands out one proxy per object while it is held.
    if (c.get() == uno_->view.controller.get())
        return uno_->view;
    // Otherwise everything is fetched again. UNO_QUERY leaves an interface the view lacks null
    // rather than failing, and the kind's accessors decide what a null means.
    View v;
    v.controller = c;
    v.frame = c.is() ? c->getFrame() : Reference<frame::XFrame>();
    Reference<awt::XWindow> window = v.frame.is() ? v.frame->getContainerWindow() : Reference<awt::XWindow>();
    v.window.set(window, UNO_QUERY);
    v.top.set(window, UNO_QUERY);
    if (kind_ == OfficeKind::presentation) {
        v.draw.set(c, UNO_QUERY);
    } else if (kind_ == OfficeKind::sheet) {
        v.sheets.set(c, UNO_QUERY);
        v.pane.set(c, UNO_QUERY);
        v.selection.set(c, UNO_QUERY);
    }
    uno_->view = std::move(v);
    return uno_->view;
}

// Without a document there is no window, and window users such as find_scroll_bar then find
// nothing.
Reference<awt::XWindow> UnoOfficeDriver::container_window() const
{
    if (!uno_->model.is())
        return {};
    return Reference<awt::XWindow>(current_view().window.get());
}

// The view has a frame. With no document this reads the empty view forget_document left behind.
bool UnoOfficeDriver::has_window() const { return current_view().frame.is(); }

bool UnoOfficeDriver::visible()
{
    return call<bool>("visible", [this] { return window_visible(); });
}

bool UnoOfficeDriver::window_visible() const
{
    // The document's window is read only while a model is held.
    Reference<awt::XWindow2> window = uno_->model.is() ? current_view().window : Reference<awt::XWindow2>();
    // Without a document window the application is as visible as it was asked to be.
    return window.is() ? bool(window->isVisible()) : visible_wanted_;
}

void UnoOfficeDriver::set_visible()
{
    // The flag is set on the call thread, so the next open sees it. Without a document only the
    // flag changes.
    call<bool>("set_visible", [this] {
        visible_wanted_ = true;
        if (Reference<awt::XWindow> window = container_window(); window.is())
            window->setVisible(true);
        return true;
    });
}

OfficeWindowState UnoOfficeDriver::window_state()
{
    return call<OfficeWindowState>("window_state", [this] { return window_state_now(); });
}

// With no top window (no document or no view) the state reads as normal.
OfficeWindowState UnoOfficeDriver::window_state_now() const
{
    Reference<awt::XTopWindow2> top = uno_->model.is() ? current_view().top : Reference<awt::XTopWindow2>();
    if (!top.is())
        return OfficeWindowState::normal;
    if (top->getIsMinimized())
        return OfficeWindowState::minimized;
    return top->getIsMaximized() ? OfficeWindowState::maximized : OfficeWindowState::normal;
}

// The close flag for the new document is made before the call and installed only after a
// successful load. A failed open therefore leaves the earlier flag in place.
void UnoOfficeDriver::open(const std::string& path)
{
    auto closed = std::make_shared<std::atomic<bool>>(false);
    call<bool>(
        "open",
        [this, path, closed] {
            rtl::OUString url = office_uno::file_url(path);
            // A received document never runs its macros nor fetches its links.
            const beans::PropertyValue given[] = {
                property("Hidden", Any(!visible_wanted_)),
                property("MacroExecutionMode", Any(sal_Int16(0))),
                property("UpdateDocMode", Any(sal_Int16(0))),
            };
            Sequence<beans::PropertyValue> arguments(given, 3);
            Reference<frame::XComponentLoader> loader(uno_->bridge.desktop(), UNO_QUERY_THROW);
            Reference<lang::XComponent> component = loader->loadComponentFromURL(url, "_blank", 0, arguments);
            Reference<frame::XModel> model(component, UNO_QUERY);
            if (!model.is())
                throw OfficeCallFailed("cannot load " + path);
            // A document of another kind is closed at once; true passes ownership to whoever
            // vetoes the close.
            if (!Reference<lang::XServiceInfo>(model, UNO_QUERY_THROW)->supportsService(
                    rtl::OUString::createFromAscii(document_service_))) {
                // Another application's document (a text in the presentation's office).
                Reference<util::XCloseable>(model, UNO_QUERY_THROW)->close(true);
                throw OfficeCallFailed(path + " is not a " + document_service_);
            }
            // The watch is attached before the model is kept, so a close by the user at any later
            // time is seen.
            Reference<lang::XComponent>(model, UNO_QUERY_THROW)->addEventListener(new DocumentWatch(closed));
            // Only forgets the earlier document's references; that document is not closed here.
            forget_document();
            uno_->model = model;
            return true;
        },
        office_load_limit_ms);
    // Installed only now, on this thread, after the load succeeded.
    closed_by_user_ = closed;
}

bool UnoOfficeDriver::has_document()
{
    return call<bool>("has_document", [this] { return document_open(); });
}

// A held model that has a controller. A model already disposed (closed in the office) reads as not
// open instead of failing.
bool UnoOfficeDriver::document_open() const
{
    if (!uno_->model.is())
        return false;
    try {
        return current_view().controller.is();
    } catch (const lang::DisposedException&) {
        return false;
    }
}

bool UnoOfficeDriver::modified()
{
    return call<bool>("modified", [this] {
        // A missing model, or one without XModifiable, reads as unmodified.
        Reference<util::XModifiable> doc(uno_->model, UNO_QUERY);
        return doc.is() && doc->isModified();
    });
}

// Drops references only, closing nothing. The desktop probe and the scroll bar stay;
// with_scroll_bar checks bar_model against the current document.
void UnoOfficeDriver::forget_document()
{
    uno_->model.clear();
    uno_->view = View();
    uno_->show.clear();
    uno_->pages.clear();
    uno_->sheets.clear();
}

void UnoOfficeDriver::close_document()
{
    // Our own close is no user's.
    closed_by_user_ = std::make_shared<std::atomic<bool>>(false);
    call<bool>("close_document", [this] {
        Reference<frame::XModel> model = uno_->model;
        // The references are forgotten before the close is tried, so even a failed close leaves
        // none to a dying document.
        forget_document();
        if (!model.is())
            return true;
        try {
            // Cleared first so the close does not stop on unsaved changes. On a veto the model is
            // disposed outright; one already disposed is taken as closed.
            Reference<util::XModifiable>(model, UNO_QUERY_THROW)->setModified(false);
            Reference<util::XCloseable>(model, UNO_QUERY_THROW)->close(true);
        } catch (const util::CloseVetoException&) {
            Reference<lang::XComponent>(model, UNO_QUERY_THROW)->dispose();
        } catch (const lang::DisposedException&) {
        }
        return true;
    });
}

bool UnoOfficeDriver::any_modified_document() const
{
    // Any component on the desktop counts, including documents this driver never opened.
    Reference<container::XEnumerationAccess> components = uno_->bridge.desktop()->getComponents();
    if (!components.is())
        return false;
    Reference<container::XEnumeration> each = components->createEnumeration();
    while (each.is() && each->hasMoreElements()) {
        Reference<util::XModifiable> doc(each->nextElement(), UNO_QUERY);
        if (doc.is() && doc->isModified())
            return true;
    }
    return false;
}

void UnoOfficeDriver::quit()
{
    if (!handle_)
        return;
    // Cleared first, so every later call fails even when the office is kept running.
    handle_ = false;
    // Through a dead bridge nothing can be asked, and the office is ended straight away to collect
    // the process.
    if (uno_->bridge.alive()) {
        bool keep = true;
        try {
            keep = calls_.run<bool>(office_call_limit_ms, "quit", [this] { return any_modified_document(); });
        } catch (const OfficeCallFailed& e) {
            // An office that does not answer may hold the user's work: it stays.
            dbg_log("office %s: %s, left running\n", office_app_name(kind_), e.what());
        }
        // Modified work anywhere in the office, or no answer, leaves it running.
        if (keep)
            return;
    }
    end_office();
}

// Terminates the desktop, then ends our process by its id.
// The handle stays as it is: an office closed by its user is still held,
// and seen gone, until the share lets it go.
void UnoOfficeDriver::end_office()
{
    // Terminate is asked only through a live bridge; the document's references are forgotten first
    // on the call thread.
    if (uno_->bridge.alive()) {
        try {
            calls_.run<bool>(office_call_limit_ms, "terminate", [this] {
                forget_document();
                try {
                    uno_->bridge.desktop()->terminate();
                } catch (const lang::DisposedException&) {
                    // The bridge went with the office.
                }
                return true;
            });
        } catch (const OfficeCallFailed& e) {
            dbg_log("office %s: %s\n", office_app_name(kind_), e.what());
        }
    }
    // Disposed either way, so a later start() finds no live bridge.
    uno_->bridge.dispose();
    // Only a process this driver spawned is waited for and then stopped. An office that took over
    // a handed-over start is left to its terminate.
    if (own_process_ && !process_.wait_ended(office_exit_wait_ms))
        process_.stop(office_exit_wait_ms);
    own_process_ = false;
    process_.release();
}

// ---- presentations ----------------------------------------------------------

class UnoPresentationDriver : public UnoOfficeDriver, public PresentationDriver {
public:
    // The service name makes open() reject documents of another kind.
    UnoPresentationDriver() : UnoOfficeDriver(OfficeKind::presentation, "com.sun.star.presentation.PresentationDocument") {}

    int slide_count() override
    {
        // The number of slides in the document, cached with pages().
        return call<int>("slide_count", [this] { return int(pages()->getCount()); });
    }
    int window_count() override
    {
        // 1 when the view has a frame, 0 otherwise.
        return call<int>("window_count", [this] { return has_window() ? 1 : 0; });
    }
    bool has_active_window() override
    {
        return call<bool>("has_active_window", [this] { return has_window(); });
    }
    bool has_view() override
    {
        // False when the view is not a drawing view; without a document or a view the call fails.
        return call<bool>("has_view", [this] { return draw_view().is(); });
    }
    int view_slide_index() override
    {
        // The slide number from 1, or 0 when the view shows no page.
        return call<int>("view_slide_index", [this] { return current_view_slide(); });
    }
    void view_goto_slide(int index) override
    {
        call<bool>("view_goto_slide", [this, index] {
            // The index runs from 1 and is checked before the view is touched; a view that shows
            // no slides fails the call.
            Reference<drawing::XDrawPage> page(pages()->getByIndex(checked(index)), UNO_QUERY_THROW);
            Reference<drawing::XDrawView> view = draw_view();
            if (!view.is())
                throw OfficeCallFailed("the view shows no slides");
            view->setCurrentPage(page);
            return true;
        });
    }
    bool has_slide_show_window() override
    {
        // Reports whether the show is running, not whether a window for it exists.
        return call<bool>("has_slide_show_window", [this] { return bool(show()->isRunning()); });
    }
    int show_position() override
    {
        // The controller counts from 0, so index 2 gives 3. With no show running the call fails.
        return call<int>("show_position", [this] { return int(show_controller()->getCurrentSlideIndex()) + 1; });
    }
    // During a show the slide and the position are the same number.
    int show_slide_index() override { return show_position(); }
    SlidePlace slide_place() override
    {
        // One trip for all the values. A closed document gives the defaults; the slide stays 0
        // when there are no slides.
        return call<SlidePlace>("slide_place", [this] {
            SlidePlace place;
            place.document = document_open();
            if (!place.document)
                return place;
            place.slides = int(pages()->getCount());
            place.show = show()->isRunning();
            if (place.show) {
                // The running show has one place: its position is its slide.
                place.position = int(show_controller()->getCurrentSlideIndex()) + 1;
                place.slide = place.position;
            } else if (place.slides != 0) {
                place.slide = current_view_slide();
            }
            return place;
        });
    }
    void show_goto_slide(int index) override
    {
        call<bool>("show_goto_slide", [this, index] {
            // The slide number from 1 is checked against the page count before the running show
            // moves.
            show_controller()->gotoSlideIndex(checked(index));
            return true;
        });
    }
    void show_exit() override
    {
        call<bool>("show_exit", [this] {
            show()->end();
            return true;
        });
    }
    void show_run() override
    {
        call<bool>(
            "show_run",
            [this] {
                // Read before the start, since the slide the view shows decides where the show
                // goes.
                int first = current_view_slide();
                Reference<presentation::XPresentation2> running = show();
                running->start();
                // The show opens on its own first slide; the view's slide follows once it runs.
                if (first > 1) {
                    long long until = now_ms() + show_start_wait_ms;
                    while (!running->getController().is() && now_ms() < until)
                        std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    show_controller()->gotoSlideIndex(first - 1);
                }
                return true;
            },
            show_start_limit_ms);
    }

private:
    Reference<drawing::XDrawPages> pages() const
    {
        // Fetched once per document; forget_document clears it.
        if (!uno_->pages.is())
            uno_->pages = Reference<drawing::XDrawPagesSupplier>(document(), UNO_QUERY_THROW)->getDrawPages();
        return uno_->pages;
    }
    // Null when the view is not a drawing view.
    Reference<drawing::XDrawView> draw_view() const { return live_view().draw; }
    // The slide's position from 0, for a slide number from 1.
    sal_Int32 checked(int index) const
    {
        // For 5 slides, 5 gives 4, while 0 and 6 fail the call.
        if (index < 1 || index > pages()->getCount())
            throw OfficeCallFailed("no slide " + std::to_string(index));
        return index - 1;
    }
    int current_view_slide() const
    {
        Reference<drawing::XDrawView> view = draw_view();
        // The page's Number property counts from 1. With no view or page it stays 0.
        Reference<beans::XPropertySet> page(view.is() ? view->getCurrentPage() : Reference<drawing::XDrawPage>(), UNO_QUERY);
        sal_Int16 number = 0;
        if (page.is())
            page->getPropertyValue("Number") >>= number;
        return number;
    }
    Reference<presentation::XPresentation2> show() const
    {
        // Fetched once per document; forget_document clears it.
        if (!uno_->show.is())
            uno_->show.set(Reference<presentation::XPresentationSupplier>(document(), UNO_QUERY_THROW)->getPresentation(),
                           UNO_QUERY_THROW);
        return uno_->show;
    }
    Reference<presentation::XSlideShowController> show_controller() const
    {
        // There is a controller only while the show runs.
        Reference<presentation::XSlideShowController> c = show()->getController();
        if (!c.is())
            throw OfficeCallFailed("no slide show running");
        return c;
    }
};

// ---- text documents ---------------------------------------------------------

class UnoTextDriver : public UnoOfficeDriver, public TextDriver {
public:
    // The service name makes open() reject documents of another kind.
    UnoTextDriver() : UnoOfficeDriver(OfficeKind::text, "com.sun.star.text.TextDocument") {}

    int scroll_position() override
    {
        return call<int>("scroll_position", [this] {
            sal_Int32 value = 0;
            // The scroll bar's value is the view's top in twips; a value of another type leaves 0.
            with_scroll_bar([&](const Reference<accessibility::XAccessibleValue>& bar) { bar->getCurrentValue() >>= value; });
            return int(value);
        });
    }
    TextPlace text_place() override
    {
        return call<TextPlace>("text_place", [this] {
            TextPlace place;
            place.document = document_open();
            // Without a document the scroll stays 0 and no bar is searched for.
            if (place.document) {
                sal_Int32 value = 0;
                with_scroll_bar([&](const Reference<accessibility::XAccessibleValue>& bar) { bar->getCurrentValue() >>= value; });
                place.scroll = int(value);
            }
            return place;
        });
    }
    void set_scroll_position(int twips) override
    {
        call<bool>("set_scroll_position", [this, twips] {
            with_scroll_bar([twips](const Reference<accessibility::XAccessibleValue>& bar) {
                sal_Int32 low = 0;
                sal_Int32 high = 0;
                bar->getMinimumValue() >>= low;
                bar->getMaximumValue() >>= high;
                // The bar refuses a value outside its range: the nearest end stands in.
                bar->setCurrentValue(Any(sal_Int32(std::clamp<sal_Int32>(twips, low, std::max(low, high)))));
            });
            return true;
        });
    }

private:
    // Runs use on the document view's vertical scroll bar, found through the
    // window's accessibility tree (its value is the view's top in twips).
    // The bar found is kept for the document and looked for again only once
    // it went (a bar that went says so by DisposedException).
    template <class Use>
    void with_scroll_bar(const Use& use)
    {
        // Fails the call without a document before any bar is used.
        Reference<frame::XModel> doc = document();
        // The kept bar is used only for the document it was found in. A DisposedException from it
        // leads to a new search; other failures pass to the call.
        if (uno_->bar.is() && uno_->bar_model.get() == doc.get()) {
            try {
                use(uno_->bar);
                return;
            } catch (const lang::DisposedException&) {
            }
        }
        // The result is kept even when empty. A null bar is searched for again on the next call.
        uno_->bar = find_scroll_bar();
        uno_->bar_model = doc;
        if (!uno_->bar.is())
            throw OfficeCallFailed("the text window has no vertical scroll bar");
        use(uno_->bar);
    }

    Reference<accessibility::XAccessibleValue> find_scroll_bar() const
    {
        namespace a11y = accessibility;
        // The root is the document's container window taken as accessible; without a document or
        // window there is no bar.
        Reference<a11y::XAccessible> root(container_window(), UNO_QUERY);
        if (!root.is())
            return {};
        // Breadth first, a few levels down: the document's own bar sits
        // beside the text area; a side panel's bars have no text beside them.
        std::deque<std::pair<Reference<a11y::XAccessibleContext>, int>> queue;
        queue.emplace_back(root->getAccessibleContext(), 0);
        Reference<a11y::XAccessibleValue> fallback;
        constexpr int depth_limit = 6;
        constexpr sal_Int32 child_limit = 64;
        // Each node's children are scanned together: a text child marks the node, vertical bars
        // are collected, and other children are queued while the depth allows. Scroll bars and
        // text are not descended into.
        while (!queue.empty()) {
            auto [context, depth] = queue.front();
            queue.pop_front();
            if (!context.is())
                continue;
            // At most 64 children of a node are looked at, over at most 6 levels.
            sal_Int32 children = std::min(context->getAccessibleChildCount(), child_limit);
            bool beside_text = false;
            std::vector<Reference<a11y::XAccessibleContext>> bars;
            for (sal_Int32 i = 0; i < children; ++i) {
                Reference<a11y::XAccessible> child = context->getAccessibleChild(i);
                Reference<a11y::XAccessibleContext> c = child.is() ? child->getAccessibleContext() : nullptr;
                if (!c.is())
                    continue;
                sal_Int16 role = c->getAccessibleRole();
                if (role == a11y::AccessibleRole::DOCUMENT_TEXT)
                    beside_text = true;
                else if (role == a11y::AccessibleRole::SCROLL_BAR && is_vertical(c))
                    bars.push_back(c);
                else if (depth + 1 < depth_limit)
                    queue.emplace_back(c, depth + 1);
            }
            // A bar beside the document's text wins at once. Otherwise the first vertical bar met
            // is the fallback.
            for (const auto& bar : bars) {
                if (beside_text)
                    return Reference<a11y::XAccessibleValue>(bar, UNO_QUERY);
                if (!fallback.is())
                    fallback.set(bar, UNO_QUERY);
            }
        }
        return fallback;
    }

    static bool is_vertical(const Reference<accessibility::XAccessibleContext>& c)
    {
        Reference<accessibility::XAccessibleStateSet> states = c->getAccessibleStateSet();
        // Without a state set the bar counts as horizontal.
        return states.is() && states->contains(accessibility::AccessibleStateType::VERTICAL);
    }
};

// ---- spreadsheets -----------------------------------------------------------

class UnoSheetDriver : public UnoOfficeDriver, public SheetDriver {
public:
    // The service name makes open() reject documents of another kind.
    UnoSheetDriver() : UnoOfficeDriver(OfficeKind::sheet, "com.sun.star.sheet.SpreadsheetDocument") {}

    int sheet_count() override
    {
        return call<int>("sheet_count", [this] { return int(sheets()->getCount()); });
    }
    int active_sheet_index() override
    {
        // The sheet number from 1, or 0 when the active sheet has no range address.
        return call<int>("active_sheet_index", [this] { return active_sheet(); });
    }
    // The selected chart counts by the sheet it stands on.
    int active_chart_index() override
    {
        // The chart is numbered by its sheet: a selected chart on sheet 3 gives 3, anything else
        // gives 0.
        return call<int>("active_chart_index", [this] { return active_chart(active_sheet()); });
    }
    SheetPlace sheet_place() override
    {
        // One trip, stopping early. Without a document all values are defaults, and with no active
        // sheet only the document is set.
        return call<SheetPlace>("sheet_place", [this] {
            SheetPlace place;
            place.document = document_open();
            if (!place.document)
                return place;
            place.sheet = active_sheet();
            if (place.sheet <= 0)
                return place;
            place.chart = active_chart(place.sheet);
            place.window = has_window();
            // The scroll cell is read only with a window and no chart selected; pane indexes from
            // 0 become 1-based, so column 0 gives 1.
            if (place.window && place.chart <= 0) {
                Reference<sheet::XViewPane> active = pane();
                place.column = int(active->getFirstVisibleColumn()) + 1;
                place.row = int(active->getFirstVisibleRow()) + 1;
            }
            return place;
        });
    }
    void activate_sheet(int index) override
    {
        call<bool>("activate_sheet", [this, index] {
            // sheet() checks the index from 1 and fails the call when it is out of range.
            view()->setActiveSheet(sheet(index));
            return true;
        });
    }
    void activate_chart(int index) override
    {
        // index is the sheet number, matching active_chart's numbering. The first chart on that
        // sheet's draw page is selected after its sheet is activated, and a sheet without a chart
        // fails the call.
        call<bool>("activate_chart", [this, index] {
            Reference<sheet::XSpreadsheet> on = sheet(index);
            Reference<drawing::XDrawPage> page = draw_page(on);
            for (sal_Int32 i = 0; page.is() && i < page->getCount(); ++i) {
                Reference<drawing::XShape> shape(page->getByIndex(i), UNO_QUERY);
                if (!is_chart(shape))
                    continue;
                view()->setActiveSheet(on);
                selection_supplier()->select(Any(shape));
                return true;
            }
            throw OfficeCallFailed("no chart on sheet " + std::to_string(index));
        });
    }
    bool has_active_window() override
    {
        return call<bool>("has_active_window", [this] { return has_window(); });
    }
    int scroll_column() override
    {
        // The first visible column from 1.
        return call<int>("scroll_column", [this] { return int(pane()->getFirstVisibleColumn()) + 1; });
    }
    void set_scroll_column(int column) override
    {
        call<bool>("set_scroll_column", [this, column] {
            // from_one turns the 1-based column into the pane's index.
            pane()->setFirstVisibleColumn(from_one(column));
            return true;
        });
    }
    int scroll_row() override
    {
        // The first visible row from 1.
        return call<int>("scroll_row", [this] { return int(pane()->getFirstVisibleRow()) + 1; });
    }
    void set_scroll_row(int row) override
    {
        call<bool>("set_scroll_row", [this, row] {
            // from_one turns the 1-based row into the pane's index.
            pane()->setFirstVisibleRow(from_one(row));
            return true;
        });
    }

private:
    // Turns a value from 1 into an index from 0, with anything below 1 going to the first: 5 gives
    // 4, 0 and -3 give 0.
    static sal_Int32 from_one(int value) { return std::max(value, 1) - 1; }
    Reference<container::XIndexAccess> sheets() const
    {
        // Fetched once per document; forget_document clears it.
        if (!uno_->sheets.is())
            uno_->sheets.set(Reference<sheet::XSpreadsheetDocument>(document(), UNO_QUERY_THROW)->getSheets(), UNO_QUERY_THROW);
        return uno_->sheets;
    }
    Reference<sheet::XSpreadsheet> sheet(int index) const
    {
        Reference<container::XIndexAccess> all = sheets();
        // For 3 sheets, 1..3 are accepted and 0 or 4 fails the call.
        if (index < 1 || index > all->getCount())
            throw OfficeCallFailed("no sheet " + std::to_string(index));
        return Reference<sheet::XSpreadsheet>(all->getByIndex(index - 1), UNO_QUERY_THROW);
    }
    // Of the document's view as it stands; a view that is none of them fails the call.
    template <class T>
    static Reference<T> of_view(const Reference<T>& r)
    {
        // A null interface means the view lacks it, and the call fails with that message.
        if (!r.is())
            throw OfficeCallFailed("the view is no spreadsheet view");
        return r;
    }
    // Fails the call without a document, a view, or a spreadsheet view.
    Reference<sheet::XSpreadsheetView> view() const { return of_view(live_view().sheets); }
    // The view's active pane.
    Reference<sheet::XViewPane> pane() const { return of_view(live_view().pane); }
    Reference<view::XSelectionSupplier> selection_supplier() const { return of_view(live_view().selection); }
    // The selected chart counts by the sheet it stands on, given as sheet.
    int active_chart(int sheet) const
    {
        // A single shape counts, and so does a selection of exactly one shape. Several shapes or a
        // cell range give 0.
        Any selection = selection_supplier()->getSelection();
        Reference<drawing::XShape> shape(selection, UNO_QUERY);
        if (Reference<drawing::XShapes> shapes(selection, UNO_QUERY); !shape.is() && shapes.is() && shapes->getCount() == 1)
            shape.set(shapes->getByIndex(0), UNO_QUERY);
        return is_chart(shape) ? sheet : 0;
    }
    int active_sheet() const
    {
        // The sheet's address counts from 0, so the first sheet gives 1.
        Reference<sheet::XCellRangeAddressable> at(view()->getActiveSheet(), UNO_QUERY);
        return at.is() ? at->getRangeAddress().Sheet + 1 : 0;
    }
    // The sheet's drawing layer, where its charts stand (the only way to it is marked deprecated).
    static Reference<drawing::XDrawPage> draw_page(const Reference<sheet::XSpreadsheet>& on)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        return Reference<drawing::XDrawPageSupplier>(on, UNO_QUERY_THROW)->getDrawPage();
#pragma GCC diagnostic pop
    }
    static bool is_chart(const Reference<drawing::XShape>& shape)
    {
        // Only an OLE2 shape whose CLSID equals chart_class_id, ignoring case, counts as a chart.
        Reference<lang::XServiceInfo> info(shape, UNO_QUERY);
        if (!info.is() || !info->supportsService("com.sun.star.drawing.OLE2Shape"))
            return false;
        rtl::OUString id;
        Reference<beans::XPropertySet>(shape, UNO_QUERY_THROW)->getPropertyValue("CLSID") >>= id;
        return id.equalsIgnoreAsciiCaseAscii(chart_class_id);
    }
};

} // namespace

// One driver per call for the kind; a value outside the three kinds gives null.
std::unique_ptr<OfficeDriver> make_uno_office_driver(OfficeKind kind)
{
    switch (kind) {
    case OfficeKind::presentation:
        return std::make_unique<UnoPresentationDriver>();
    case OfficeKind::text:
        return std::make_unique<UnoTextDriver>();
    case OfficeKind::sheet:
        return std::make_unique<UnoSheetDriver>();
    }
    return nullptr;
}
