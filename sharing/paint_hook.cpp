/*
 * Loads the paint-notification hook library on demand and installs its get-message and
 * window-procedure procedures as a pair, either for one window or for the whole screen, through
 * the set and unhook entry points looked up in it. Once a pair is installed, the share view's slot
 * and both hook handles are written to an exchange file that the procedures read, and the
 * library's notices come back through post_hook_notice. Each start first stops both sets, so at
 * most one set is live at a time. Each stop removes its hooks and its file, and unloads the
 * library once no handle is left.
 */
#include "sharing/paint_hook.h"

#include "core/dbg_log.h"
#include "core/folders.h"
#include "core/window_messages.h"
#include "hooks/hook_exchange.h"

#include <dlfcn.h>
#include <unistd.h>

namespace {

// Function-local static, so the override exists before first use and is shared by every caller;
// empty means no override.
std::string& library_path_override()
{
    static std::string path;
    return path;
}

// Keyboard hooks are not part of this library: their line says 0.
constexpr long no_keyboard_hook = 0;

} // namespace

// Returns the override when one is set. Otherwise it returns the library file name appended to the
// folder from get_library_path, or an empty string when that call does not return 0, which
// load_library treats as a failure.
std::string hook_library_path()
{
    const std::string& set = library_path_override();
    if (!set.empty())
        return set;
    std::string folder;
    return get_library_path(folder) == 0 ? folder + "libhoverlin.so" : std::string();
}

// An empty path brings back the default lookup on the next load.
void set_hook_library_path(const std::string& path) { library_path_override() = path; }

// Drops any window number outside the WindowSlot range, such as -1 or count itself, so only 0 to
// count minus one reach the cast.
void post_hook_notice(long window, uint32_t message, uintptr_t wparam, intptr_t lparam)
{
    if (window < 0 || window >= static_cast<long>(WindowSlot::count))
        return;
    post_window_message(static_cast<WindowSlot>(window), message, wparam, lparam);
}

PaintHookBinding::~PaintHookBinding()
{
    stop_paint_hook();
    stop_paint_hook_global();
}

// Returns true at once while a handle is held, without reopening. RTLD_NOW resolves every symbol
// at load time, so a library with missing symbols fails here rather than later inside a hook.
bool PaintHookBinding::load_library()
{
    if (m_hook_library)
        return true;
    std::string path = hook_library_path();
    // An empty name would open the program itself.
    m_hook_library = path.empty() ? nullptr : ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!m_hook_library) {
        // dlerror is read straight after the failing dlopen and may still be null, hence the
        // fallback to an empty string.
        const char* why = path.empty() ? "the program's folder is unknown" : ::dlerror();
        dbg_log("failed to load %s: %s\n", path.c_str(), why ? why : "");
        return false;
    }
    set_hook_ = reinterpret_cast<decltype(set_hook_)>(::dlsym(m_hook_library, hoverlin_set_hook_name));
    unhook_ = reinterpret_cast<decltype(unhook_)>(::dlsym(m_hook_library, hoverlin_unhook_name));
    // Both entry points are required. On a partial lookup the library is closed and all three
    // members are reset, so the next call starts from scratch.
    if (!set_hook_ || !unhook_) {
        dbg_log("%s lacks its hook calls.\n", path.c_str());
        ::dlclose(m_hook_library);
        m_hook_library = nullptr;
        set_hook_ = nullptr;
        unhook_ = nullptr;
        return false;
    }
    return true;
}

void PaintHookBinding::free_library_if_unused()
{
    // Keeps the library loaded while any of the four handles is nonzero, because unhooking needs
    // unhook_ from it; only the last stop unloads it.
    if (!m_hook_library || m_paint_hook || m_paint_callwnd_hook || m_paint_hook_global || m_paint_callwnd_hook_global)
        return;
    ::dlclose(m_hook_library);
    m_hook_library = nullptr;
    set_hook_ = nullptr;
    unhook_ = nullptr;
}

int PaintHookBinding::start_paint_hook(platform::XWindowId window)
{
    // Stopping both sets first leaves at most one set alive and starts from zeroed handles, which
    // the checks below rely on.
    stop_paint_hook();
    stop_paint_hook_global();
    if (!load_library())
        return -1;
    auto get_message = reinterpret_cast<HookProc>(::dlsym(m_hook_library, "GetMsgProc"));
    auto call_wnd = reinterpret_cast<HookProc>(::dlsym(m_hook_library, "CallWndProc"));
    // The window-procedure hook is tried only after the get-message hook took. If either is
    // missing, stop_paint_hook removes whichever one was installed and -1 is returned.
    if (get_message)
        m_paint_hook = set_hook_(WH_GETMESSAGE, get_message, window, post_hook_notice);
    if (!m_paint_hook)
        dbg_log("m_paint_hook is null in start_paint_hook.\n");
    if (m_paint_hook && call_wnd)
        m_paint_callwnd_hook = set_hook_(WH_CALLWNDPROC, call_wnd, window, post_hook_notice);
    if (m_paint_hook && !m_paint_callwnd_hook)
        dbg_log("m_paint_callwnd_hook is null in start_paint_hook.\n");
    if (!m_paint_hook || !m_paint_callwnd_hook) {
        stop_paint_hook();
        return -1;
    }
    // The file holds four numbers in order: the share view's slot, the two hook handles, and 0 for
    // the keyboard hook. If the folder or the write fails, the hooks are removed again.
    std::string file = hook_exchange_path(hook_paint_file_name);
    if (!make_hook_exchange_folder()
        || write_exchange_numbers(file, { static_cast<long>(WindowSlot::share_view), static_cast<long>(m_paint_hook),
                                          static_cast<long>(m_paint_callwnd_hook), no_keyboard_hook }) != 0) {
        stop_paint_hook();
        dbg_log("failed to create temp file in start_paint_hook.\n");
        return -1;
    }
    // Tells the procedures the file is new.
    hook_atom_add();
    return 0;
}

// Follows the same steps as start_paint_hook, but with the global procedures, window 0 and its own
// exchange file, and without adding the atom.
int PaintHookBinding::start_paint_hook_global()
{
    stop_paint_hook();
    stop_paint_hook_global();
    if (!load_library())
        return -1;
    auto get_message = reinterpret_cast<HookProc>(::dlsym(m_hook_library, "global_GetMsgProc"));
    auto call_wnd = reinterpret_cast<HookProc>(::dlsym(m_hook_library, "global_CallWndProc"));
    if (get_message)
        m_paint_hook_global = set_hook_(WH_GETMESSAGE, get_message, 0, post_hook_notice);
    if (!m_paint_hook_global)
        dbg_log("m_paint_hook_global is null in start_paint_hook_global.\n");
    if (m_paint_hook_global && call_wnd)
        m_paint_callwnd_hook_global = set_hook_(WH_CALLWNDPROC, call_wnd, 0, post_hook_notice);
    if (m_paint_hook_global && !m_paint_callwnd_hook_global)
        dbg_log("m_paint_callwnd_hook_global is null in start_paint_hook_global.\n");
    if (!m_paint_hook_global || !m_paint_callwnd_hook_global) {
        stop_paint_hook_global();
        return -1;
    }
    std::string file = hook_exchange_path(hook_paint_global_file_name);
    if (!make_hook_exchange_folder()
        || write_exchange_numbers(file, { static_cast<long>(WindowSlot::share_view), static_cast<long>(m_paint_hook_global),
                                          static_cast<long>(m_paint_callwnd_hook_global), no_keyboard_hook }) != 0) {
        stop_paint_hook_global();
        dbg_log("failed to create temp file in start_paint_hook_global.\n");
        return -1;
    }
    return 0;
}

void PaintHookBinding::stop_paint_hook()
{
    // Each handle is zeroed even when unhook_ is null, so free_library_if_unused sees this set as
    // gone.
    for (intptr_t* hook : { &m_paint_hook, &m_paint_callwnd_hook }) {
        if (*hook && unhook_)
            unhook_(*hook);
        *hook = 0;
    }
    ::unlink(hook_exchange_path(hook_paint_file_name).c_str());
    // The file and the atom are removed on every call, including when no hooks were installed.
    hook_atom_delete();
    free_library_if_unused();
}

void PaintHookBinding::stop_paint_hook_global()
{
    for (intptr_t* hook : { &m_paint_hook_global, &m_paint_callwnd_hook_global }) {
        if (*hook && unhook_)
            unhook_(*hook);
        *hook = 0;
    }
    ::unlink(hook_exchange_path(hook_paint_global_file_name).c_str());
    free_library_if_unused();
}
