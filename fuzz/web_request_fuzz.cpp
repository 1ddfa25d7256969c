// The web host's request path, in-process: the input is what one client
// sends on one connection (any number of requests, ranges, chunked bodies,
// form posts), served by one WebHost kept for the whole run, over a socket
// pair whose buffers hold request and reply, so that the harness's one
// thread sends, has it served and counts the reply.
// Whatever was asked, the reply stays within a bound per request: no byte
// range, page or error multiplies what a request may cost.

#include "server/server_log.h"
#include "server/web_host.h"

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr size_t largest_file = 4096;

struct Site {
    std::string folder;
    std::string spool;
    WebHost* host = nullptr;
};

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

Site make_site()
{
    Site site;
    std::string base = ::access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = base + "/web_request_fuzz.XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    site.folder = pattern;
    std::string root = site.folder + "/root";
    site.spool = site.folder + "/spool";
    for (const std::string& dir : { root, site.spool, root + "/home", root + "/home/release", root + "/home/.d" })
        ::mkdir(dir.c_str(), 0700);
    std::string package(largest_file, '\0');
    for (size_t i = 0; i < package.size(); ++i)
        package[i] = static_cast<char>(i * 7 % 251);
    write_file(root + "/home/release/tamblo_install.deb", package);
    write_file(root + "/home/release/tamblo_install.deb.sig", "sig");
    write_file(root + "/home/empty.txt", "");
    write_file(root + "/home/.hidden", "hidden");
    write_file(root + "/home/.d/logo.gif", "GIF89a");
    WebHostConfig config;
    config.root = root;
    config.spool = site.spool;
    // The request and its end are there before it is served: a wait can only
    // be for room to write, which a reply beyond the buffer runs out of.
    config.idle_ms = 100;
    config.spool_file_limit = 8;
    config.spool_limit_bytes = 256 * 1024;
    site.host = new WebHost(config);
    return site;
}

// The forms of one input are not kept for the next.
void empty_spool(const std::string& spool)
{
    DIR* folder = ::opendir(spool.c_str());
    if (!folder)
        return;
    while (const dirent* entry = ::readdir(folder))
        if (entry->d_name[0] != '.' || (entry->d_name[1] != '\0' && entry->d_name[1] != '.'))
            ::unlinkat(::dirfd(folder), entry->d_name, 0);
    ::closedir(folder);
}

size_t count_of(const std::string& text, const std::string& what)
{
    size_t count = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++count;
    return count;
}

// Room in the socket pair for the whole request and the whole reply:
// then one thread can play both sides, the client's all at once.
void widen(int fd)
{
    int bytes = 64 * 1024 * 1024;
    if (::setsockopt(fd, SOL_SOCKET, SO_SNDBUFFORCE, &bytes, sizeof bytes) != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_SNDBUF, &bytes, sizeof bytes);
}

Site& site()
{
    static Site one = make_site();
    return one;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The server's log goes to standard output; libFuzzer reports on standard error.
    if (!std::freopen("/dev/null", "w", stdout))
        return 0;
    site();
    std::atexit([] { std::filesystem::remove_all(site().folder); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Site& s = site();
    const std::string request(reinterpret_cast<const char*>(data), size);
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0)
        return 0;
    widen(pair[0]);
    widen(pair[1]);
    // What does not fit is not sent: the request ends there.
    size_t sent = 0;
    while (sent < request.size()) {
        ssize_t n = ::send(pair[1], request.data() + sent, request.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    ::shutdown(pair[1], SHUT_WR);
    if (!s.host->serve_socket(pair[0]))
        std::abort();
    ::close(pair[0]);
    size_t replied = 0;
    char piece[64 * 1024];
    ssize_t n = 0;
    while ((n = ::recv(pair[1], piece, sizeof piece, 0)) > 0)
        replied += static_cast<size_t>(n);
    ::close(pair[1]);
    // Each request ends its head with an empty line, but for the last one,
    // which may be answered with an error; a page echoes at most a head's
    // worth of values, escaped.
    size_t requests = count_of(request, "\r\n\r\n") + 1;
    if (replied > requests * (largest_file + 128 * 1024))
        std::abort();
    empty_spool(s.spool);
    // The log's lines are freed by its own thread: once it has written them
    // the input's allocations balance, and no leak check runs for it.
    server_log_flush(1000);
    return 0;
}
