#include "sharing/ui/share_commands.h"

#include "core/global_state.h"
#include "core/message_box.h"
#include "platform/ui/file_dialog.h"
#include "platform/ui/translations.h"
#include "sharing/office_share.h"
#include "sharing/share_sharer.h"
#include "sharing/sharing_messages.h"
#include "sharing/ui/choose_app_dlg.h"

#include <QTimer>
#include <QWidget>

void OnShareApplication(QWidget* frame, std::function<void()> show_share_view)
{
    if (g_sharing_app) {
        share_sharer().stop_app_share();
        return;
    }
    CDlgChooseApp dlg(frame);
    dlg.set_on_share_started(std::move(show_share_view));
    dlg.exec();
}

void OnShareDesktop()
{
    if (g_sharing_desktop) {
        share_sharer().stop_desktop_share();
        return;
    }
    int answer = message_box_yes_no_cancel_id(33945);
    if (answer == IDYES)
        send_share_desk_allow_control();
    else if (answer == IDNO)
        send_share_desk_deny_control();
    else
        return;
    send_share_desk_start();
}

int OnShareOffice(QWidget* frame, OfficeKind kind)
{
    OfficeFileChooser choose = [frame](const char* filter) {
        return choose_open_file(frame, tr_ui(filter)).toStdString();
    };
    return office_share(kind).do_share(choose);
}

namespace {

constexpr int share_end_watch_ms = 200;

// The main window goes down while the desktop is shared, so that the others
// see the user's work rather than the meeting. Under a window manager
// without a task bar the user has no way to bring it back, so it comes back
// by itself however the share ends (the user's Stop, the server's end, the
// end of the session): a look at the share flag catches every way.
void minimise_while_desktop_shared(QWidget* frame)
{
    const Qt::WindowStates before = frame->windowState() & ~Qt::WindowMinimized;
    frame->showMinimized();
    auto* watch = new QTimer(frame);
    QObject::connect(watch, &QTimer::timeout, frame, [frame, watch, before] {
        if (g_sharing_desktop)
            return;
        watch->stop();
        watch->deleteLater();
        frame->setWindowState(before);
        frame->show();
        frame->raise();
        frame->activateWindow();
    });
    watch->start(share_end_watch_ms);
}

} // namespace

void start_approved_desktop_share(QWidget* frame)
{
    if (frame)
        minimise_while_desktop_shared(frame);
    share_sharer().desktop_share_approved();
}
