/*
 * Builds the program's folder paths and creates, empties or deletes files inside them. Paths come
 * from a chain: the data home from the platform layer, then "kelo/", then "tamblo/". So
 * get_user_folder fails whenever get_app_data_path does, and each helper that needs the user
 * folder calls get_user_folder again. Shipped data and library folders are found from the
 * program's own folder.
 */
#include "core/folders.h"

#include "core/build_config.h"
#include "core/dbg_log.h"
#include "core/http_util.h"
#include "core/message_box.h"
#include "platform/sys/paths.h"

#include <atomic>
#include <dirent.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// exchange(true) returns the old value, so only the first failing call shows the box, even across
// threads.
std::atomic<bool> g_app_data_failure_shown { false };

int delete_files_in(const std::string& folder)
{
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return -1;
    // readdir also yields "." and "..". They are folders, so the S_ISDIR test skips them.
    while (dirent* e = ::readdir(dir)) {
        std::string path = folder + e->d_name;
        struct stat st {};
        // lstat judges a link by itself rather than its target: the link is unlinked and its
        // target is left alone.
        if (::lstat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode))
            ::unlink(path.c_str());
    }
    ::closedir(dir);
    return 0;
}

int delete_tile_files(const char* prefix, const char* picture_suffix, int count)
{
    std::string user;
    if (get_user_folder(user) != 0)
        return -1;
    // A count-by-count grid with three names per tile. For count 5 there are 25 tiles, for example
    // "<user>bmp/wnd_2_3.bmp", "<user>bmp/wnd_2_3" and "<user>bmp/wnd_2_3_mul". The unlink results
    // are not checked.
    for (int row = 0; row < count; ++row) {
        for (int col = 0; col < count; ++col) {
            std::string base = format_text("%sbmp/%s_%d_%d", user.c_str(), prefix, row, col);
            ::unlink((base + picture_suffix).c_str());
            ::unlink(base.c_str());
            ::unlink((base + "_mul").c_str());
        }
    }
    return 0;
}

// The installed folder relative to the program's when it exists, else the
// program's own folder.
int get_shipped_path(const char* installed_relative, std::string& out)
{
    if (get_app_path(out) != 0)
        return -1;
    std::error_code error;
    // lexically_normal collapses the "." and ".." parts of the joined path, so the stored folder
    // text carries none.
    std::filesystem::path installed = std::filesystem::path(out + installed_relative).lexically_normal();
    if (std::filesystem::is_directory(installed, error)) {
        std::string folder = installed.string();
        if (folder.back() != '/')
            folder += '/';
        // A normalized folder longer than folder_path_limit is not used. out keeps the program's
        // folder and 0 is still returned.
        if (folder.size() <= folder_path_limit)
            out = folder;
    }
    return 0;
}

} // namespace

bool create_folder_path(const std::string& path) { return platform::make_folders(path); }

int get_app_path(std::string& out)
{
    out = platform::program_folder();
    // An empty path or one over 254 characters leaves out empty and gives -1, so no caller builds
    // on a partial path.
    if (out.empty() || out.size() > folder_path_limit) {
        out.clear();
        return -1;
    }
    return 0;
}

int get_data_path(std::string& out) { return get_shipped_path(TAMBLO_INSTALLED_DATA_FOLDER, out); }

int get_library_path(std::string& out) { return get_shipped_path(TAMBLO_INSTALLED_LIBRARY_FOLDER, out); }

int get_app_data_path(std::string& out)
{
    out = platform::data_home();
    // make_folders creates the data home itself when it is missing. That step failing also counts
    // as failure.
    if (out.empty() || out.size() > folder_path_limit || !platform::make_folders(out)) {
        out.clear();
        if (!g_app_data_failure_shown.exchange(true))
            message_box_printf("get_app_data_path failed.");
        return -1;
    }
    return 0;
}

int get_maker_data_folder(std::string& out)
{
    if (get_app_data_path(out) != 0)
        return -1;
    out += "kelo/";
    return 0;
}

int get_user_folder(std::string& out)
{
    if (get_maker_data_folder(out) != 0)
        return -1;
    out += "tamblo/";
    return 0;
}

int create_work_folders()
{
    std::string user;
    if (get_user_folder(user) != 0)
        return -1;
    int result = 0;
    // The empty entry creates the user folder first. A failing entry marks the result -1, but the
    // remaining folders are still tried.
    for (const char* sub : { "", "bmp/", "share/", "play_back/", "install/" }) {
        if (!platform::make_folders(user + sub))
            result = -1;
    }
    return result;
}

int clear_bmp_folder()
{
    std::string user;
    return get_user_folder(user) == 0 ? delete_files_in(user + "bmp/") : -1;
}

int clear_share_folder()
{
    std::string user;
    return get_user_folder(user) == 0 ? delete_files_in(user + "share/") : -1;
}

int delete_app_tile_files() { return delete_tile_files("wnd", ".bmp", 5); }

int delete_desk_tile_files() { return delete_tile_files("desk", ".jpg", 6); }

std::FILE* create_board_bmp_folders(int board, int index, std::string& out_path)
{
    out_path.clear();
    std::string user;
    if (get_user_folder(user) != 0)
        return nullptr;
    // The folder for each board is created before the file is opened.
    std::string folder = format_text("%sbmp/%d/", user.c_str(), board);
    if (!platform::make_folders(folder))
        return nullptr;
    out_path = format_text("%s%d", folder.c_str(), index);
    // "w+b" empties a file that already has this name.
    return std::fopen(out_path.c_str(), "w+b");
}

bool is_plain_file_name(const std::string& name)
{
    // Anything with a separator, or "." and "..", could name a place outside the share folder, so
    // it is refused.
    if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string::npos)
        return false;
    // A name is shown in lists and written to disk: no control bytes that
    // could steer a terminal or split a line, and text every view can show.
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return is_valid_utf8(name);
}

std::FILE* create_share_file_path(const std::string& name, std::string& out_path)
{
    out_path.clear();
    if (!is_plain_file_name(name)) {
        dbg_log("file name not allowed in create_share_file_path.\n");
        return nullptr;
    }
    std::string user;
    if (get_user_folder(user) != 0 || !platform::make_folders(user + "share/"))
        return nullptr;
    out_path = user + "share/" + name + ".z";
    return std::fopen(out_path.c_str(), "w+b");
}
