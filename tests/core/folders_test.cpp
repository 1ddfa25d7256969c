/*
 * Checks the folder helpers inside a TempHome. It covers where the user, maker, program, data and
 * library folders lie, and that the work folders are created and may already exist. It also covers
 * what the clearing and tile-deleting helpers remove, and how board and share files are named and
 * opened. The last tests check which outside file names are accepted: path separators, control
 * bytes and malformed UTF-8 are refused.
 */
#include "core/folders.h"
#include "core/text_util.h"
#include "tests/support/temp_home.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {
// Creates an empty file, truncating one that already exists.
void touch(const std::string& path) { std::fclose(std::fopen(path.c_str(), "w")); }
} // namespace

TEST(Folders, UserFolderLiesUnderTheDataHome)
{
    TempHome home;
    std::string user;
    // The helpers return 0 on success; both folders are derived from TempHome's root.
    ASSERT_EQ(get_user_folder(user), 0);
    EXPECT_EQ(user, home.user_folder());
    std::string maker;
    ASSERT_EQ(get_maker_data_folder(maker), 0);
    EXPECT_EQ(maker, home.root() + "/data/kelo/");
}

// In the build tree what the program ships lies beside it; the installed
// tree is tested by the install test.
TEST(Folders, ShippedFilesLieBesideTheProgramInTheBuildTree)
{
    std::string program;
    ASSERT_EQ(get_app_path(program), 0);
    std::string data;
    ASSERT_EQ(get_data_path(data), 0);
    // In the build tree the data and library folders are the program's own folder.
    EXPECT_EQ(data, program);
    std::string library;
    ASSERT_EQ(get_library_path(library), 0);
    EXPECT_EQ(library, program);
}

TEST(Folders, WorkFoldersAreCreatedAndExistingOnesAreFine)
{
    TempHome home;
    ASSERT_EQ(create_work_folders(), 0);
    // The second call finds the folders already there and must still return 0.
    ASSERT_EQ(create_work_folders(), 0);
    for (const char* sub : { "bmp", "share", "play_back", "install" })
        EXPECT_TRUE(fs::is_directory(home.user_folder() + sub)) << sub;
}

TEST(Folders, ClearingDeletesFilesButNotSubFolders)
{
    TempHome home;
    create_work_folders();
    std::string bmp = home.user_folder() + "bmp/";
    touch(bmp + "a.bmp");
    fs::create_directories(bmp + "3");
    touch(bmp + "3/1");
    touch(home.user_folder() + "share/x.z");
    // Clearing removes plain files only. The subfolder 3 and its file 3/1 survive, so it does not
    // recurse.
    EXPECT_EQ(clear_bmp_folder(), 0);
    EXPECT_EQ(clear_share_folder(), 0);
    EXPECT_FALSE(file_exists(bmp + "a.bmp"));
    EXPECT_TRUE(file_exists(bmp + "3/1"));
    EXPECT_FALSE(file_exists(home.user_folder() + "share/x.z"));
}

TEST(Folders, TileFilesOfBothGridsAreDeleted)
{
    TempHome home;
    create_work_folders();
    std::string bmp = home.user_folder() + "bmp/";
    // Names with or without an extension or a _mul suffix are all removed. desk_0_5 and
    // desk_5_5.jpg go while wnd_5_5 stays, so the desk grid reaches index 5 and the application
    // grid does not.
    std::vector<std::string> files = { "wnd_0_0.bmp", "wnd_4_4", "wnd_2_3_mul", "desk_5_5.jpg", "desk_0_5", "desk_1_1_mul" };
    for (const auto& f : files)
        touch(bmp + f);
    touch(bmp + "wnd_5_5");  // outside the application grid
    delete_app_tile_files();
    delete_desk_tile_files();
    for (const auto& f : files)
        EXPECT_FALSE(file_exists(bmp + f)) << f;
    EXPECT_TRUE(file_exists(bmp + "wnd_5_5"));
}

TEST(Folders, BoardBitmapFileIsCreatedEmpty)
{
    TempHome home;
    std::string path;
    std::FILE* f = create_board_bmp_folders(3, 12, path);
    ASSERT_NE(f, nullptr);
    std::fputs("data", f);
    std::fclose(f);
    EXPECT_EQ(path, home.user_folder() + "bmp/3/12");
    // Opening the same board file again truncates it, so the data written first is gone.
    f = create_board_bmp_folders(3, 12, path);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(read_file(path), "");
}

TEST(Folders, ShareFileNamesFromTheNetworkStayInTheShareFolder)
{
    TempHome home;
    std::string path;
    std::FILE* f = create_share_file_path("report.doc", path);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The given name gets .z appended and lands in the share folder.
    EXPECT_EQ(path, home.user_folder() + "share/report.doc.z");
    // Each bad name returns nullptr and leaves path empty. ../escape must not create escape.z one
    // folder up.
    for (const char* bad : { "../escape", "..", ".", "", "a/b", "a\\b", "/etc/passwd" }) {
        EXPECT_EQ(create_share_file_path(bad, path), nullptr) << bad;
        EXPECT_EQ(path, "") << bad;
    }
    EXPECT_FALSE(file_exists(home.user_folder() + "escape.z"));
}

TEST(Folders, PlainFileNamesHoldNoSeparatorControlByteOrBrokenUtf8)
{
    // Only the exact names . and .. are refused as dots, so ..hidden and ~ pass. Also refused:
    // empty names, / or \, any byte below 0x20 or equal to 0x7f, and UTF-8 that is cut, overlong,
    // a surrogate, above U+10FFFF or starting on a continuation byte.
    struct Case {
        std::string name;
        bool plain;
    };
    const Case cases[] = {
        { "report.txt", true },
        { "..hidden", true },
        { "a b (2).doc", true },
        { "\xe4\xbc\x9a\xe8\xae\xae.txt", true },           // two Chinese characters
        { "\xf0\x9f\x93\x84.pdf", true },                   // a four-byte character
        { "~", true },
        { "", false },
        { ".", false },
        { "..", false },
        { "a/b", false },
        { "a\\b", false },
        { std::string("a\0b", 3), false },
        { "line1\nline2\x1b[31mRED\x07.txt", false },
        { "tab\there", false },
        { "cr\r.txt", false },
        { "\x1f", false },
        { "del\x7f.txt", false },
        { "latin1-\xe9.txt", false },                       // a lone Latin-1 byte
        { "cut-\xe4\xbc", false },                          // a character without its end
        { "\xc0\xae\xc0\xae", false },                      // ".." in overlong form
        { "\xed\xa0\x80.txt", false },                      // a surrogate
        { "\xf4\x90\x80\x80", false },                      // above U+10FFFF
        { "\x80start", false },                             // a continuation byte first
    };
    for (const Case& c : cases)
        EXPECT_EQ(is_plain_file_name(c.name), c.plain) << testing::PrintToString(c.name);
}
