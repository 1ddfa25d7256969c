// Office sharing with LibreOffice on both sides, through a local
// tamblo-server under an Xvfb of its own. This process is ann, the sharer,
// with the files page whose one-second timer reads her office and sends its
// position; bob is a real client (tamblo_office_peer) whose LibreOffice
// this process reads through a UNO connection of its own.
//   (0) first, ann views: cid, a headless client, shares a presentation and
//       ann's LibreOffice starts and loads it; the longest gap between
//       ticks of a 10 ms timer on ann's main thread meanwhile (target
//       under 100 ms: the window goes on while the office starts).
//   (1) ann changes the running show's slide 50 times at random moments:
//       the 99th percentile of the time until bob's show stands at it,
//       beside the timer's period (target at most 1.15).
//   (2) one timer tick with a presentation, a text and a workbook shared,
//       beside the period (target at most 0.02).

#include "core/connections.h"
#include "core/control_messages.h"
#include "core/folders.h"
#include "core/global_state.h"
#include "core/message_box.h"
#include "core/messages.h"
#include "platform/sys/child_program.h"
#include "platform/ui/window_bridge.h"
#include "sharing/file_share.h"
#include "sharing/office_share.h"
#include "sharing/office_uno.h"
#include "sharing/office_uno_link.h"
#include "sharing/sharing_messages.h"
#include "sharing/ui/files_page.h"
#include "shell/connect_flow.h"
#include "shell/login_rules.h"
#include "shell/room_rules.h"
#include "tests/support/headless_peer.h"
#include "tests/support/office_files.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/xvfb.h"

#include <com/sun/star/container/XEnumerationAccess.hpp>
#include <com/sun/star/presentation/XPresentation2.hpp>
#include <com/sun/star/presentation/XPresentationSupplier.hpp>
#include <com/sun/star/presentation/XSlideShowController.hpp>

#include <QApplication>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <vector>

using namespace com::sun::star;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int changes = 50;
constexpr int ticks = 30;
constexpr double timer_period_ms = 1000.0;
constexpr int wait_ms = 20000;
constexpr int office_wait_ms = 60000;
constexpr int slides = 12;

class LoggedBoxes : public MessageBoxPresenter {
public:
    int show(MessageBoxKind kind, int style, const std::string& text) override
    {
        std::fprintf(stderr, "box: %s\n", text.c_str());
        if (kind == MessageBoxKind::yes_no_cancel_box)
            return IDYES;
        return style == MB_STYLE_YES_NO ? IDYES : IDOK;
    }
};

// Runs the event loop until done, looking again every few milliseconds.
bool run_until(const std::function<bool()>& done, int limit_ms = wait_ms)
{
    QTimer look;
    look.start(2);
    auto until = Clock::now() + std::chrono::milliseconds(limit_ms);
    while (!done() && Clock::now() < until)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

double ms_since(Clock::time_point start) { return std::chrono::duration<double, std::milli>(Clock::now() - start).count(); }

double percentile(std::vector<double> ms, double q)
{
    std::sort(ms.begin(), ms.end());
    return ms[std::min(ms.size() - 1, static_cast<size_t>(q * static_cast<double>(ms.size())))];
}

// bob's running show, read in his own LibreOffice.
class BobsShow {
public:
    bool connect(int bob_pid)
    {
        const std::string pipe = "tamblo_" + std::to_string(bob_pid) + "_impress";
        return run_until(
            [&] {
                try {
                    return bridge_.connect(pipe);
                } catch (const OfficeCallFailed&) {
                    return false;
                }
            },
            office_wait_ms);
    }
    // 1 from the first slide; 0 while no show runs.
    int slide()
    {
        try {
            uno::Reference<container::XEnumeration> each = bridge_.desktop()->getComponents()->createEnumeration();
            while (each->hasMoreElements()) {
                uno::Reference<presentation::XPresentationSupplier> doc(each->nextElement(), uno::UNO_QUERY);
                if (!doc.is())
                    continue;
                uno::Reference<presentation::XPresentation2> show(doc->getPresentation(), uno::UNO_QUERY_THROW);
                uno::Reference<presentation::XSlideShowController> controller = show->getController();
                return controller.is() ? controller->getCurrentSlideIndex() + 1 : 0;
            }
        } catch (const uno::Exception&) {
        }
        return 0;
    }
    void end() { bridge_.dispose(); }

private:
    office_uno::Bridge bridge_;
};

template <class Share>
bool share(Share& share, const std::string& path)
{
    return share.do_share([path](const char*) { return path; }) == 0;
}

// The viewer's open is over and its office started; read without a call
// into the office, which would hold the main thread being measured.
bool viewer_open_ended()
{
    OfficeDriver* app = share_ppt().application();
    return !share_ppt().opening() && app && app->started();
}

bool viewer_has_presentation()
{
    try {
        return viewer_open_ended() && share_ppt().application()->has_document();
    } catch (const OfficeCallFailed&) {
        return false;
    }
}

// cid uploads the file to the room and announces it as a presentation.
bool cid_shares(HeadlessPeer& cid, const std::string& path, const std::string& name)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    constexpr size_t chunk = 4096;
    if (bytes.empty() || cid.send(PeerChannel::file, MSG_FILE_UPLOAD_BEGIN, 0, name) != 0)
        return false;
    for (size_t at = 0; at < bytes.size(); at += chunk)
        if (cid.send(PeerChannel::file, MSG_FILE_UPLOAD_DATA, 0, std::string_view(bytes).substr(at, chunk)) != 0)
            return false;
    return cid.send(PeerChannel::file, MSG_FILE_UPLOAD_END) == 0 && cid.send(PeerChannel::main, MSG_PPT_SHARE_FILE, 0, name) == 0;
}

// bob's peer writes each of his documents as his drivers read them.
bool bob_has(const std::string& state_path, const std::string& kind)
{
    std::ifstream in(state_path);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(kind + " ", 0) == 0)
            return line.find("document=1") != std::string::npos;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    TempHome home;
    ::setenv("HOME", home.root().c_str(), 1);
    ::setenv("XDG_CACHE_HOME", (home.root() + "/cache").c_str(), 1);
    ::setenv("TAMBLO_CAMERA", "none", 1);
    XvfbServer xvfb("1280x1024x24");
    if (!xvfb.running() || !std::filesystem::exists(office_uno::office_program_folder() + "/soffice")) {
        std::printf("office follow: no Xvfb or no LibreOffice, nothing measured\n");
        return 1;
    }
    // ann's own windows stay off the screen; the offices use the Xvfb.
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    QtWindowMessageBridge::install();
    LoggedBoxes boxes;
    set_message_box_presenter(&boxes);

    const std::string root = home.root();
    const std::string config = root + "/server.ini";
    std::ofstream(config) << "[room]\nname = Lobby\n";
    ServerProcess server({ "--config", config, "--data-dir", root + "/server-data" });

    set_office_driver_factory(make_uno_office_driver);
    install_control_handlers();
    install_sharing_handlers();
    install_file_share_handlers();
    install_office_sharing();
    init_global_state();
    create_work_folders();
    install_file_share_windows();
    CLeftFormFiles page;
    page.show();

    g_server_host.set("127.0.0.1");
    g_server_port = server.port();
    if (connect_to_current_server() != 0 || !run_until([] { return g_my_customer_id >= 0 && g_file_sock.m_sock != 0; }) ||
        send_login_from_dialog("ann", "code") != 0 || !run_until([] { return g_logged_in == 1; }) ||
        join_room("Lobby", "", false) != 0 || !run_until([] { return g_room_number >= 0; })) {
        std::printf("office follow: ann could not join the room\n");
        return 1;
    }

    const std::string work = root + "/work/";
    std::filesystem::create_directories(work);
    int failed = 0;

    // (0) ann's window while her first office starts and loads what cid shares.
    {
        write_office_file(OfficeKind::presentation, work + "view.ppt", slides);
        HeadlessPeer cid("cid");
        if (cid.connect("127.0.0.1", server.port()) != 0 || cid.join_room("Lobby") < 0) {
            std::printf("office open: cid could not join the room\n");
            failed = 1;
        }
        double longest_gap_ms = 0;
        auto last_tick = Clock::now();
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest_gap_ms = std::max(longest_gap_ms, ms_since(last_tick));
            last_tick = Clock::now();
        });
        auto shared_at = Clock::now();
        if (!failed) {
            last_tick = Clock::now();
            ticker.start(10);
            shared_at = Clock::now();
            bool ended = cid_shares(cid, work + "view.ppt", "view.ppt") && run_until(viewer_open_ended, office_wait_ms);
            // A main thread held until the end shows only in the last gap.
            longest_gap_ms = std::max(longest_gap_ms, ms_since(last_tick));
            ticker.stop();
            if (!ended || !viewer_has_presentation()) {
                std::printf("office open: ann's office never opened cid's presentation\n");
                failed = 1;
            }
        }
        if (!failed) {
            std::printf("office open: cid's presentation open in ann's office after %.0f ms; longest gap between ann's 10 ms "
                        "timer ticks meanwhile %.0f ms (target under 100)\n",
                        ms_since(shared_at), longest_gap_ms);
            cid.send(PeerChannel::main, MSG_PPT_CLOSE, 999);
            if (!run_until([] { return !share_ppt().opening() && !share_ppt().application()->started(); })) {
                std::printf("office open: ann's office stayed after cid's close\n");
                failed = 1;
            }
        }
    }

    const std::string control = root + "/control";
    const std::string bob_home = root + "/bob";
    std::filesystem::create_directories(control);
    std::filesystem::create_directories(bob_home);
    platform::ChildProgram bob;
    bob.start({ TAMBLO_OFFICE_PEER, std::to_string(server.port()), "bob", "Lobby", control },
              { "XDG_DATA_HOME=" + bob_home, "XDG_CONFIG_HOME=" + bob_home, "TAMBLO_TEST_OFFICE_DRIVER=uno" });
    const std::string state = control + "/state-bob.txt";
    if (!failed && !run_until([&] { return std::filesystem::exists(control + "/ready-bob"); })) {
        std::printf("office follow: bob never joined\n");
        failed = 1;
    }

    write_office_file(OfficeKind::presentation, work + "deck.ppt", slides);
    BobsShow bobs_show;
    if (!failed && (!share(share_ppt(), work + "deck.ppt") || !run_until([&] { return bob_has(state, "presentation"); }, office_wait_ms) ||
                    !bobs_show.connect(bob.pid()) || !run_until([&] { return bobs_show.slide() == 1; }, office_wait_ms))) {
        std::printf("office follow: bob's show never started\n");
        failed = 1;
    }

    // (1) A slide chosen at a random moment, and how long until bob's show stands at it.
    if (!failed) {
        auto* ppt = dynamic_cast<PresentationDriver*>(share_ppt().application());
        std::mt19937 random(20261211);
        std::uniform_int_distribution<int> pause_ms(0, 1500);
        std::uniform_int_distribution<int> slide(1, slides);
        std::vector<double> follow_ms;
        int now = 1;
        for (int i = 0; i < changes && !failed; ++i) {
            auto pause_until = Clock::now() + std::chrono::milliseconds(pause_ms(random));
            run_until([&] { return Clock::now() >= pause_until; });
            int next = now;
            while (next == now)
                next = slide(random);
            auto changed = Clock::now();
            try {
                ppt->show_goto_slide(next);
            } catch (const OfficeCallFailed& e) {
                std::printf("office follow: ann's show refused slide %d: %s\n", next, e.what());
                failed = 1;
                break;
            }
            if (!run_until([&] { return bobs_show.slide() == next; })) {
                std::printf("office follow: bob's show never reached slide %d\n", next);
                failed = 1;
                break;
            }
            follow_ms.push_back(ms_since(changed));
            now = next;
        }
        if (!failed) {
            double p99 = percentile(follow_ms, 0.99);
            std::printf("office follow: slide followed in %.0f ms median, %.0f ms p99 over %d changes; p99 beside the %.0f ms timer %.2f "
                        "(target at most 1.15)\n",
                        percentile(follow_ms, 0.5), p99, changes, timer_period_ms, p99 / timer_period_ms);
        }
    }
    bobs_show.end();

    // (2) The files page's tick with all three shared, timed by itself.
    if (!failed) {
        write_office_file(OfficeKind::text, work + "letter.doc", 800);
        write_office_file(OfficeKind::sheet, work + "figures.xls", 3);
        if (!share(share_word(), work + "letter.doc") || !share(share_excel(), work + "figures.xls") ||
            !run_until([&] { return bob_has(state, "text") && bob_has(state, "sheet"); }, office_wait_ms)) {
            std::printf("office tick: the text and the workbook were not shared\n");
            failed = 1;
        } else {
            // The page's own tick, and each kind's step of it alone.
            FilesPageSteps& steps = files_page_steps();
            const std::pair<const char*, std::function<void()>*> kinds[] = {
                { "presentation", &steps.powerpoint_position }, { "text", &steps.word_position }, { "sheet", &steps.excel_position } };
            std::vector<double> tick_ms;
            std::map<std::string, std::vector<double>> kind_ms;
            for (int i = 0; i < ticks; ++i) {
                auto start = Clock::now();
                page.OnTimer();
                tick_ms.push_back(ms_since(start));
                for (const auto& [kind, step] : kinds) {
                    start = Clock::now();
                    (*step)();
                    kind_ms[kind].push_back(ms_since(start));
                }
                auto next = Clock::now() + std::chrono::milliseconds(100);
                run_until([&] { return Clock::now() >= next; });
            }
            double median = percentile(tick_ms, 0.5);
            std::printf("office tick: one tick with three shares %.1f ms median, %.1f ms p99; beside the %.0f ms period %.3f "
                        "(target at most 0.02)\n",
                        median, percentile(tick_ms, 0.99), timer_period_ms, median / timer_period_ms);
            for (const auto& [kind, step] : kinds)
                std::printf("office tick: the %s's step %.1f ms median\n", kind, percentile(kind_ms[kind], 0.5));
        }
    }

    bob.stop(wait_ms);
    share_ppt().close_app();
    share_word().close_app();
    share_excel().close_app();
    disconnect_server();
    return failed;
}
