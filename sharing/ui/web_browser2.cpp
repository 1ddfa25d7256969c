/*
 * Builds the engine side of the browser control: one profile made on first use and shared by every
 * page, the page class that filters navigations and passes events to the owner's callbacks, and
 * the widget that wraps a QWebEngineView. The profile carries a user script that, in each
 * sub-frame, logs the frame's window name and address behind a random token made once per run. The
 * page's console hook accepts only messages from that script that carry the token, and hands them
 * to on_frame_document. prepare_web_engine must run before the QApplication exists, and
 * release_ie_browser_profile only once no page still uses the profile.
 */
#include "sharing/ui/web_browser2.h"

#include "platform/ui/control_id.h"

#include "core/dbg_log.h"
#include "core/folders.h"
#include "core/settings.h"
#include "core/text_util.h"
#include "sharing/co_browse.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QVBoxLayout>
#include <QWebEngineDownloadRequest>
#include <QWebEngineHistory>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include <cstdlib>
#include <random>
#include <unistd.h>

namespace {

// reg_read is passed this plus one as its size.
constexpr size_t home_page_limit = 2047;
constexpr const char* frame_report_script_name = "tamblo-frame-report";

// A function-local static holds the shared profile, so ie_browser_profile and
// release_ie_browser_profile reach the same pointer; it is null before first use and after a
// release.
QWebEngineProfile*& profile_instance()
{
    static QWebEngineProfile* instance = nullptr;
    return instance;
}

// Unguessable by the pages: it lives only in the script of the application's world.
const QString& frame_report_token()
{
    // Made once per run: a fixed prefix, then four values from random_device, each as hex padded
    // to eight digits, and a closing colon that marks where the JSON report starts.
    static const QString token = [] {
        std::random_device random;
        QString text = "tamblo-frame-";
        for (int i = 0; i < 4; ++i)
            text += QString::number(random(), 16).rightJustified(8, '0');
        return text + ":";
    }();
    return token;
}

QWebEngineScript frame_report_script()
{
    QWebEngineScript script;
    script.setName(frame_report_script_name);
    // DocumentCreation runs the script before the page's own scripts, and ApplicationWorld keeps
    // the token out of the page's JavaScript world.
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::ApplicationWorld);
    // The script is injected into every frame; it returns at once in the top window, so only
    // sub-frames report.
    script.setRunsOnSubFrames(true);
    // A report is the token followed by a JSON array of two strings, for example
    // ["menu","about:blank"] for a frame named menu.
    script.setSourceCode("(function() {"
                         " if (window.top === window) return;"
                         " console.log('"
        + frame_report_token() + "' + JSON.stringify([String(window.name), String(location.href)]));"
                                 "})();");
    return script;
}

} // namespace

void prepare_web_engine()
{
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // When running as root, the engine's sandbox is switched off through its environment variable,
    // which must be set before the engine starts; the last argument 1 replaces any value already
    // set.
    if (::geteuid() == 0)
        ::setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 1);
}

QWebEngineProfile* ie_browser_profile()
{
    QWebEngineProfile*& profile = profile_instance();
    if (profile)
        return profile;
    // Runs on the first call only. The named profile keeps its storage on disk; when
    // get_user_folder returns non-zero, the engine's default paths stay.
    profile = new QWebEngineProfile("tamblo");
    std::string folder;
    if (get_user_folder(folder) == 0) {
        profile->setPersistentStoragePath(QString::fromStdString(folder + "browser"));
        profile->setCachePath(QString::fromStdString(folder + "browser/cache"));
    }
    // Every download a page starts is logged, with its address cut to 200 characters, and then
    // cancelled.
    QObject::connect(profile, &QWebEngineProfile::downloadRequested, [](QWebEngineDownloadRequest* download) {
        dbg_log("browser: download refused: %s\n", cut_copy(download->url().toEncoded().toStdString(), 200).c_str());
        download->cancel();
    });
    // Never hand an address of a scheme the engine does not know to the desktop.
    profile->settings()->setUnknownUrlSchemePolicy(QWebEngineSettings::DisallowUnknownUrlSchemes);
    // The frame-report script is added to the profile once, so every page made from that profile
    // gets it.
    profile->scripts()->insert(frame_report_script());
    return profile;
}

void release_ie_browser_profile()
{
    // Deleting null does nothing, and the pointer is cleared, so a later ie_browser_profile call
    // builds a new profile.
    delete profile_instance();
    profile_instance() = nullptr;
}

std::string ie_home_page()
{
    std::string home;
    // A failed read or an empty value falls back to about:blank.
    if (reg_read("browser", "home_page", home, home_page_limit + 1) != 0 || home.empty())
        return "about:blank";
    return home;
}

// ---- page -------------------------------------------------------------------

IeWebPage::IeWebPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}

bool IeWebPage::acceptNavigationRequest(const QUrl& url, NavigationType type, bool is_main_frame)
{
    // A page comes from whoever pushed it: its links and scripts reach web
    // pages and nothing else, neither local files nor the desktop's handlers
    // of other schemes (which would start programs).
    const std::string address = url.toEncoded().toStdString();
    // Every frame's navigation is checked. A refused address is logged, cut to 200 characters, and
    // on_before_navigate is not called for it.
    if (!browser_url_allowed(address, false)) {
        dbg_log("browser: navigation to %s refused\n", cut_copy(address, 200).c_str());
        return false;
    }
    // Only main-frame navigations reach the owner's callback, and only when one is set; returning
    // true lets the load go on.
    if (is_main_frame && on_before_navigate)
        on_before_navigate(url, type);
    return true;
}

QWebEnginePage* IeWebPage::createWindow(WebWindowType)
{
    // Without an on_new_window callback the engine gets null, which cancels the new window.
    return on_new_window ? on_new_window() : nullptr;
}

void IeWebPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString& message, int,
                                         const QString& source_id)
{
    const QString& token = frame_report_token();
    // The engine names a user script's messages after the script; the token is what a page cannot copy.
    if (source_id != QLatin1String("userscript:") + frame_report_script_name || !message.startsWith(token) || !on_frame_document)
        return;
    // Text after the token that is not a JSON array parses to an empty array, which the size check
    // then drops.
    QJsonArray report = QJsonDocument::fromJson(message.mid(token.size()).toUtf8()).array();
    if (report.size() != 2)
        return;
    // Element 0 is the frame's window name and element 1 is its address.
    on_frame_document(report[0].toString().toStdString(), report[1].toString().toStdString());
}

// ---- control ----------------------------------------------------------------

CWndWebBrowser2::CWndWebBrowser2(int id, QWidget* parent) : QWidget(parent)
{
    set_control_id(this, id);
    view_ = new QWebEngineView(this);
    // The page is a child of the view and uses the shared profile, so the first control created
    // also makes the profile.
    page_ = new IeWebPage(ie_browser_profile(), view_);
    view_->setPage(page_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(view_);
}

void CWndWebBrowser2::GoBack() { page_->triggerAction(QWebEnginePage::Back); }

void CWndWebBrowser2::GoForward() { page_->triggerAction(QWebEnginePage::Forward); }


void CWndWebBrowser2::Navigate(const std::string& url, const std::string& target_frame, std::function<void(bool)> done)
{
    // Without a frame name the page itself loads, and fromUserInput turns a bare host into a full
    // address; done is never called on this path.
    if (target_frame.empty()) {
        page_->load(QUrl::fromUserInput(QString::fromStdString(url)));
        return;
    }
    // A named frame is navigated by script run in the application's world; the script's result,
    // converted to bool, tells done whether the frame was found. done may be empty.
    page_->runJavaScript(QString::fromStdString(ie_frame_navigation_script(target_frame, url)),
                         QWebEngineScript::ApplicationWorld, [done = std::move(done)](const QVariant& found) {
                             if (done)
                                 done(found.toBool());
                         });
}

void CWndWebBrowser2::Stop() { page_->triggerAction(QWebEnginePage::Stop); }

void CWndWebBrowser2::Refresh() { page_->triggerAction(QWebEnginePage::Reload); }

std::string CWndWebBrowser2::LocationURL() const { return page_->url().toEncoded().toStdString(); }
