// Help > help...: the user's guide in both languages, found in the data
// folder (here the build's copy beside the test) and opened through
// xdg-open; a page nothing opens is said in a box. xdg-open is a script of
// the test's own on a PATH of the test's own.

#include "core/folders.h"
#include "core/message_box.h"
#include "shell/help_page.h"
#include "tests/support/env_guard.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <set>
#include <sstream>
#include <sys/stat.h>

namespace {

std::string page_text(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string data_folder()
{
    std::string folder;
    EXPECT_EQ(get_data_path(folder), 0);
    return folder;
}

// The guide's topics: each page has a section of each id.
const std::vector<std::string> guide_sections = {
    "first-meeting", "main-window", "roles", "talk-video", "chat", "whiteboard", "full-screen", "sharing",
    "remote-control", "files", "office", "browser", "recording", "options", "invitations", "launcher",
    "tools", "keys", "troubleshooting",
};

} // namespace

TEST(HelpPage, BothGuidesCoverEveryTopicAndShowOnlyPicturesThatShip)
{
    const std::string data = data_folder();
    for (bool chinese : { false, true }) {
        SCOPED_TRACE(chinese ? "Chinese" : "English");
        std::string page = help_page_path(data, chinese);
        std::string html = page_text(page);
        ASSERT_FALSE(html.empty()) << page;
        EXPECT_GT(html.size(), 20000u) << "a guide, not a stub";
        EXPECT_NE(html.find("<meta charset=\"utf-8\">"), std::string::npos);
        EXPECT_NE(html.find(chinese ? "lang=\"zh-CN\"" : "lang=\"en\""), std::string::npos);
        for (const std::string& id : guide_sections)
            EXPECT_NE(html.find("id=\"" + id + "\""), std::string::npos) << id;
        // Every in-page link has its target, every picture lies in the data
        // folder, and nothing is fetched from elsewhere.
        std::set<std::string> ids;
        std::regex id_attr("id=\"([^\"]+)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), id_attr); it != std::sregex_iterator(); ++it)
            ids.insert((*it)[1]);
        std::regex anchor("href=\"#([^\"]+)\"");
        for (auto it = std::sregex_iterator(html.begin(), html.end(), anchor); it != std::sregex_iterator(); ++it)
            EXPECT_TRUE(ids.count((*it)[1])) << (*it)[1];
        std::regex picture("src=\"([^\"]+)\"");
        int pictures = 0;
        for (auto it = std::sregex_iterator(html.begin(), html.end(), picture); it != std::sregex_iterator(); ++it) {
            std::string src = (*it)[1];
            ASSERT_EQ(src.rfind("../images/", 0), 0u) << src;
            EXPECT_NE(src.find(chinese ? "_zh.png" : "_en.png"), std::string::npos) << src;
            std::filesystem::path file = std::filesystem::path(page).parent_path() / src;
            EXPECT_TRUE(std::filesystem::is_regular_file(file)) << file;
            ++pictures;
        }
        EXPECT_GE(pictures, 10);
        EXPECT_EQ(html.find("http://"), std::string::npos);
        EXPECT_EQ(html.find("https://"), std::string::npos);
    }
}

TEST(HelpPage, OpensThroughXdgOpenAndSaysWhenNothingCanOpenIt)
{
    TempHome home;
    const std::string data = data_folder();
    struct Case {
        const char* name;
        const char* opener;  // the body of the fake xdg-open, nullptr: none on PATH
        bool chinese;
        const char* opened;  // what it was given, relative to the data folder
        const char* box;     // the box's text begins with this; nullptr: none
    };
    const Case cases[] = {
        { "English guide", "exit 0", false, "doc/html_en/tamblo_en.html", nullptr },
        { "Chinese guide", "exit 0", true, "doc/html_ch/tamblo_ch.html", nullptr },
        { "no program for web pages", "exit 3", false, "doc/html_en/tamblo_en.html",
          "No program on this computer could open the help page. Open " },
        { "no xdg-open", nullptr, false, nullptr, "The help page cannot be shown: xdg-open (xdg-utils) is not installed." },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string bin = home.root() + "/bin-" + std::to_string(&c - cases);
        std::filesystem::create_directories(bin);
        std::string record = bin + "/opened";
        if (c.opener) {
            std::ofstream(bin + "/xdg-open") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << record << ".part'\n/bin/mv '"
                                             << record << ".part' '" << record << "'\n" << c.opener << "\n";
            ::chmod((bin + "/xdg-open").c_str(), 0755);
        }
        EnvGuard env;
        env.set("PATH", bin);
        ScriptedMessageBoxes boxes;
        set_message_box_presenter(&boxes);
        EXPECT_TRUE(open_help_page(c.chinese));
        if (c.opened) {
            ASSERT_TRUE(wait_until([&] { return std::filesystem::exists(record); }));
            EXPECT_EQ(page_text(record), data + c.opened + "\n");
        }
        if (c.box) {
            ASSERT_TRUE(wait_until([&] { return !boxes.texts().empty(); }));
            ASSERT_EQ(boxes.texts().size(), 1u);
            EXPECT_EQ(boxes.texts()[0].rfind(c.box, 0), 0u) << boxes.texts()[0];
            EXPECT_NE(boxes.texts()[0].find(help_page_path(data, c.chinese)), std::string::npos);
        } else {
            EXPECT_TRUE(boxes.texts().empty());
        }
        set_message_box_presenter(nullptr);
    }
}
