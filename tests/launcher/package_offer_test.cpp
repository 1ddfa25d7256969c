// Yes to the offer without tamblo: the launcher's download dialog fetches the
// package and its signature from tamblo-server's web host, checks them, and
// "Install" hands the package to the desktop's handler of Debian packages
// (here a test handler that logs what it was given). A package the keyring
// did not sign is never offered for installation.

#include "core/message_box.h"
#include "core/settings.h"
#include "dialogs/internet_update.h"
#include "dialogs/ui/dlg_internet_update.h"
#include "launcher/start_program.h"
#include "launcher/ui/package_offer.h"
#include "platform/sys/process.h"
#include "skin/ui/my_button.h"
#include "tests/dialogs/download_driver.h"
#include "tests/support/server_process.h"
#include "tests/support/temp_home.h"
#include "tests/support/update_package.h"
#include "tests/support/xvfb.h"

#include <QApplication>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for as long as the object lives, then puts back the value it had
// before, or removes the variable if it had none.
class ScopedEnv {
public:
    // The old value is read before setenv replaces it (overwrite flag 1), so the destructor can
    // restore it.
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* was = std::getenv(name))
            was_ = was;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (was_)
            ::setenv(name_, was_->c_str(), 1);
        else
            ::unsetenv(name_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; every caller here passes a
    // string literal.
    const char* name_;
    std::optional<std::string> was_;
};

} // namespace

// Runs two cases in order: a package signed by a stranger key, which must be refused, then one
// signed by the keyring's key, which must be installed.
TEST(PackageOffer, YesDownloadsAndChecksThePackageAndInstallOpensIt)
{
    TempHome home;
    XvfbServer xvfb; // xdg-open's generic mode asks for a display
    ASSERT_TRUE(xvfb.running());
    const std::string made = home.root() + "/made";
    fs::create_directories(made);
    std::string package = build_test_package(made, "tamblo.deb", "tamblo", machine_architecture(), 4000);
    ASSERT_FALSE(package.empty());
    TestSigningKey key(made + "/key");
    TestSigningKey stranger(made + "/stranger");
    ASSERT_TRUE(key.ready() && stranger.ready());
    const fs::path site = fs::path(home.root()) / "site";
    fs::create_directories(site / "home/release");
    // Port 0 lets the server choose a free port, and web_port() reports the one it took; a 0 there
    // means the server did not start.
    ServerProcess web({ "--web", "127.0.0.1:0", "--web-root", site.string() });
    ASSERT_NE(web.web_port(), 0);
    // Storing the port in the settings is what makes the offer's link name this server, which the
    // check on its text below relies on.
    reg_write_int("general", "web_port", web.web_port());
    ScopedEnv keyring("TAMBLO_UPDATE_KEYRING", key.keyring());
    const std::string opened_log = home.root() + "/opened.txt";
    ScopedEnv fake_log("FAKE_TAMBLO_LOG", opened_log);
    // Points the system data folders somewhere without desktop entries, so only the entry written
    // below under the home can become the handler.
    ScopedEnv data_dirs("XDG_DATA_DIRS", home.root() + "/no-system-share");
    // xdg-open then asks no X server (xprop) which desktop it is on: that can wait forever.
    ScopedEnv generic_desktop("XDG_CURRENT_DESKTOP", "X-Generic");

    // The desktop's installer, as far as xdg-open can tell.
    fs::create_directories(home.root() + "/data/applications");
    // TAMBLO_FAKE_PROGRAM is run with the package path (%f) and logs it to the file named by
    // FAKE_TAMBLO_LOG.
    std::ofstream(home.root() + "/data/applications/test-installer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Test installer\nExec=" << TAMBLO_FAKE_PROGRAM
        << " %f\nMimeType=application/vnd.debian.binary-package;\n";
    ASSERT_EQ(platform::run_program({ "xdg-mime", "default", "test-installer.desktop", "application/vnd.debian.binary-package" }), 0);
    // Names a tamblo that does not exist, so the launcher finds none and makes the offer.
    reg_write("tamblo", "exe_path", home.root() + "/gone/tamblo");

    struct Case {
        const TestSigningKey* signer;
        bool installed;
        std::vector<std::string> after_offer;
    } cases[] = {
        { &stranger, false, { "The update package is not signed with the update key." } },
        { &key, true, {} },
    };
    // Only the second case installs, so the handler's log must hold exactly one line once both
    // cases have run.
    for (const Case& k : cases) {
        // overwrite_existing is needed because the second pass copies over the file the first one
        // left.
        fs::copy_file(package, site / "home/release/tamblo_install.deb", fs::copy_options::overwrite_existing);
        ASSERT_TRUE(k.signer->sign(package, (site / "home/release/tamblo_install.deb.sig").string()));
        ScriptedMessageBoxes boxes;
        boxes.answer_with(MessageBoxButton::yes);
        DownloadDriver driver;
        CquilletCtrl ctrl;
        // The link names another host: the package still comes from the service's own.
        ctrl.server_addr("127.0.0.2");
        LauncherActions actions;
        // The name dialog belongs to starting tamblo; with none installed, reaching it fails the
        // test.
        actions.ask_name = [](CquilletCtrl&) { ADD_FAILURE() << "no tamblo, no name"; return false; };
        actions.start_detached = [](const std::string&, const std::string&) { return false; };
        actions.download_and_install = download_and_install_tamblo;
        // start_program returns 0 both when the install succeeds and when the signature is
        // refused.
        EXPECT_EQ(start_program(ctrl, home.root() + "/", actions), 0);

        std::vector<std::string> texts = boxes.texts();
        ASSERT_FALSE(texts.empty());
        // rfind(..., 0) == 0 holds only when the text begins with that phrase.
        EXPECT_EQ(texts[0].rfind("Your tamblo software is not installed", 0), 0u);
        EXPECT_NE(texts[0].find("http://127.0.0.1:" + std::to_string(web.web_port()) + "/home/release/tamblo_install.deb"),
                  std::string::npos)
            << texts[0];
        // Boxes after the offer: the stranger case adds one naming the wrong key; the signed case
        // adds none.
        EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), k.after_offer);
        EXPECT_TRUE(driver.started);
        EXPECT_EQ(driver.installed, k.installed);
        EXPECT_EQ(file_exists(update_final_path(update_target())), k.installed);
    }
    // The handler was given the checked package, once.
    EXPECT_EQ(read_file(opened_log), "1\t" + update_final_path(update_target()) + "\n");
}

TEST(PackageOffer, TheOfferNamesTheServicesWebHostNeverTheLinks)
{
    TempHome home;
    reg_write("tamblo", "exe_path", home.root() + "/gone/tamblo");
    struct Case {
        const char* stored_web_host; // nullptr: none
        const char* link_host;
        const char* named;
    } cases[] = {
        { nullptr, "127.0.0.2", "http://127.0.0.1/home/release/tamblo_install.deb" },
        { nullptr, "downloads.example", "http://127.0.0.1/home/release/tamblo_install.deb" },
        { "127.0.0.3", "127.0.0.2", "http://127.0.0.3/home/release/tamblo_install.deb" },
    };
    for (const Case& c : cases) {
        // No stored host is written as an empty string, which update_target treats like none,
        // falling back to 127.0.0.1.
        reg_write("general", "web_host", c.stored_web_host ? c.stored_web_host : "");
        ScriptedMessageBoxes boxes; // declines the offer
        CquilletCtrl ctrl;
        ctrl.server_addr(c.link_host);
        LauncherActions actions;
        // Declining must never reach the download.
        actions.download_and_install = [] { ADD_FAILURE() << "declined"; return -1; };
        EXPECT_EQ(start_program(ctrl, home.root() + "/", actions), 0);
        std::vector<std::string> texts = boxes.texts();
        // The offer must be the only box shown.
        ASSERT_EQ(texts.size(), 1u) << c.link_host;
        EXPECT_NE(texts[0].find(std::string("yourself from ") + c.named), std::string::npos) << texts[0];
        EXPECT_EQ(texts[0].find(c.link_host), std::string::npos) << texts[0];
        UpdateTarget target = update_target();
        EXPECT_EQ(target.host, c.stored_web_host ? c.stored_web_host : "127.0.0.1") << c.link_host;
    }
}
