// Copied into an installed tree's bin/ beside tamblo by the install test:
// says where a program there finds what the program ships, through the
// program's own look-ups, and whether the paint library found loads.

#include "core/folders.h"
#include "hooks/hoverlin.h"
#include "sharing/paint_hook.h"
#include "shell/help_page.h"

#include <cstdio>
#include <dlfcn.h>
#include <filesystem>

int main()
{
    std::string data;
    if (get_data_path(data) != 0)
        return 1;
    std::error_code error;
    std::string library = hook_library_path();
    void* loaded = library.empty() ? nullptr : ::dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    bool hooks = loaded && ::dlsym(loaded, hoverlin_set_hook_name) && ::dlsym(loaded, hoverlin_unhook_name);
    std::printf("data=%s\n", data.c_str());
    std::printf("help_en=%d\n", std::filesystem::is_regular_file(help_page_path(data, false), error) ? 1 : 0);
    std::printf("help_ch=%d\n", std::filesystem::is_regular_file(help_page_path(data, true), error) ? 1 : 0);
    std::printf("library=%s\n", library.c_str());
    std::printf("library_loads=%d\n", hooks ? 1 : 0);
    return 0;
}
