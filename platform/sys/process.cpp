/*
 * Runs external programs found by posix_spawnp in PATH. run_program waits for the exit status,
 * start_detached leaves the child in a new session and never waits, and run_program_output keeps
 * stdout, and optionally stderr, up to a limit. FedProgram feeds one child through a nonblocking
 * socket pair on its input and reads a pipe on its output. It needs start first, then any number
 * of feed calls, then finish to close input, drain output and reap the child, or end to kill it.
 * All descriptors are made close-on-exec so other children do not inherit them.
 */
#include "platform/sys/process.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

// The exit status of a child that ends, -1 when it did not exit by itself.
int wait_for_child(pid_t pid)
{
    int status = 0;
    // Retries while a signal interrupts the wait.
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR)
            return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// argv as posix_spawn takes it, ended by a null pointer; valid while argv is.
std::vector<char*> spawn_arguments(const std::vector<std::string>& argv)
{
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    return args;
}

void close_fd(int& fd)
{
    // Negative descriptors are skipped and fd becomes -1 either way, so a second close does
    // nothing.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

int run_program(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return -1;
    std::vector<char*> args = spawn_arguments(argv);
    pid_t pid = 0;
    int started = ::posix_spawnp(&pid, argv[0].c_str(), nullptr, nullptr, args.data(), environ);
    // posix_spawnp returns a missing program as ENOENT, which becomes program_not_found.
    if (started == ENOENT)
        return program_not_found;
    if (started != 0)
        return -1;
    return wait_for_child(pid);
}

bool start_detached(const std::vector<std::string>& argv)
{
    if (argv.empty() || argv[0].empty())
        return false;
    std::vector<char*> args = spawn_arguments(argv);
    posix_spawnattr_t attributes;
    if (::posix_spawnattr_init(&attributes) != 0)
        return false;
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    pid_t pid = 0;
    int started = ::posix_spawnp(&pid, argv[0].c_str(), nullptr, &attributes, args.data(), environ);
    ::posix_spawnattr_destroy(&attributes);
    return started == 0;
}

// Returns the exit status, program_not_found or -1. output keeps at most limit bytes: with limit
// 10, two 6-byte reads keep 6 then 4.
int run_program_output(const std::vector<std::string>& argv, std::string& output, bool with_errors, size_t limit)
{
    output.clear();
    if (argv.empty() || argv[0].empty())
        return -1;
    int pipe_fds[2] = { -1, -1 };
    if (::pipe2(pipe_fds, O_CLOEXEC) != 0)
        return -1;
    std::vector<char*> args = spawn_arguments(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Input comes from /dev/null so the program cannot wait on this process's input.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
    if (with_errors)
        posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDERR_FILENO);
    pid_t pid = 0;
    int started = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipe_fds[1]);
    // The parent closed its write end just before this check; otherwise read would never see end
    // of file after the child exits.
    if (started != 0) {
        ::close(pipe_fds[0]);
        return started == ENOENT ? program_not_found : -1;
    }
    char piece[4096];
    while (true) {
        ssize_t n = ::read(pipe_fds[0], piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        // Zero is end of file; any error other than EINTR also stops reading.
        if (n <= 0)
            break;
        // Read to the end whatever is kept, so the program never blocks on a full pipe.
        if (output.size() < limit)
            output.append(piece, std::min(static_cast<size_t>(n), limit - output.size()));
    }
    ::close(pipe_fds[0]);
    return wait_for_child(pid);
}

FedProgram::~FedProgram() { end(); }

int FedProgram::start(const std::vector<std::string>& argv, bool with_errors, size_t limit)
{
    // Starting again first kills and reaps any earlier child.
    end();
    collected_.clear();
    limit_ = limit;
    if (argv.empty() || argv[0].empty())
        return -1;
    // Its input is a socket: a send to one that is no longer read fails
    // with EPIPE (MSG_NOSIGNAL) instead of raising SIGPIPE in this process.
    int input_fds[2] = { -1, -1 };
    int output_fds[2] = { -1, -1 };
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, input_fds) != 0)
        return -1;
    if (::pipe2(output_fds, O_CLOEXEC) != 0) {
        ::close(input_fds[0]);
        ::close(input_fds[1]);
        return -1;
    }
    std::vector<char*> args = spawn_arguments(argv);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child's stdin is one socket end, and the parent keeps the other as input_.
    posix_spawn_file_actions_adddup2(&actions, input_fds[1], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output_fds[1], STDOUT_FILENO);
    if (with_errors)
        posix_spawn_file_actions_adddup2(&actions, output_fds[1], STDERR_FILENO);
    pid_t pid = 0;
    int started = ::posix_spawnp(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input_fds[1]);
    ::close(output_fds[1]);
    // The child's ends were closed in the parent just before, so the parent can see end of file on
    // output and EPIPE on input.
    if (started != 0) {
        ::close(input_fds[0]);
        ::close(output_fds[0]);
        return started == ENOENT ? program_not_found : -1;
    }
    pid_ = pid;
    input_ = input_fds[0];
    output_ = output_fds[0];
    // The feed waits in poll for either end, never in a write or a read.
    ::fcntl(input_, F_SETFL, ::fcntl(input_, F_GETFL) | O_NONBLOCK);
    ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) | O_NONBLOCK);
    return 0;
}

// Reads until the output would block or ends; on end of file or an error the output end is closed
// and becomes -1. Bytes beyond limit_ are read and dropped.
void FedProgram::collect_output()
{
    char piece[4096];
    while (output_ >= 0) {
        ssize_t n = ::read(output_, piece, sizeof piece);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (n <= 0) {
            close_fd(output_);
            return;
        }
        if (collected_.size() < limit_)
            collected_.append(piece, std::min(static_cast<size_t>(n), limit_ - collected_.size()));
    }
}

bool FedProgram::feed(const char* bytes, size_t length, const std::function<bool()>& keep_waiting)
{
    while (length > 0) {
        if (input_ < 0)
            return false;
        // MSG_DONTWAIT makes a full input return EAGAIN instead of blocking, and a partial send
        // advances and loops.
        ssize_t n = ::send(input_, bytes, length, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            bytes += n;
            length -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        // Other errors, such as EPIPE once the program stops reading, close the input, so later
        // feeds fail at once.
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            close_fd(input_);
            return false;
        }
        // Its input is full: wait for room, reading what it writes meanwhile
        // so that it never waits on a full output while this waits on it.
        pollfd ends[2] = { { input_, POLLOUT, 0 }, { output_, POLLIN, 0 } };
        // With keep_waiting set, poll wakes every 100 ms to ask whether to go on; without it, poll
        // has no time limit. Once the output is closed, only the input is watched.
        int r = ::poll(ends, output_ >= 0 ? 2 : 1, keep_waiting ? 100 : -1);
        if (r < 0 && errno != EINTR)
            return false;
        // A timeout ends the feed only when keep_waiting returns false; without keep_waiting there
        // is no timeout.
        if (r == 0 && !keep_waiting())
            return false;
        if (output_ >= 0 && (ends[1].revents & (POLLIN | POLLHUP | POLLERR)))
            collect_output();
    }
    return true;
}

// Closing input ends the child's input. Output is switched back to blocking so collect_output
// reads to end of file rather than stopping at EAGAIN. Then the child is reaped and the collected
// bytes are handed over. Returns -1 when nothing was started.
int FedProgram::finish(std::string& output)
{
    output.clear();
    if (pid_ < 0)
        return -1;
    close_fd(input_);
    if (output_ >= 0) {
        ::fcntl(output_, F_SETFL, ::fcntl(output_, F_GETFL) & ~O_NONBLOCK);
        collect_output();
    }
    close_fd(output_);
    int status = wait_for_child(pid_);
    pid_ = -1;
    output.swap(collected_);
    return status;
}

void FedProgram::end()
{
    close_fd(input_);
    close_fd(output_);
    // A running child is killed and reaped, so no zombie stays behind.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        wait_for_child(pid_);
    }
    pid_ = -1;
}

std::string find_program(const std::string& name)
{
    if (name.empty())
        return {};
    // A name with a slash is only checked as a path, never searched.
    if (name.find('/') != std::string::npos)
        return is_executable_file(name) ? name : std::string();
    const char* path = std::getenv("PATH");
    // With PATH unset, /usr/bin and /bin are searched.
    std::string folders = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    // Allowing start to equal the size lets a trailing colon yield a last empty entry: "a:" checks
    // a, then the current folder.
    while (start <= folders.size()) {
        size_t end = folders.find(':', start);
        if (end == std::string::npos)
            end = folders.size();
        // An empty entry is the current folder.
        std::string folder = end > start ? folders.substr(start, end - start) : std::string(".");
        if (std::string candidate = folder + "/" + name; is_executable_file(candidate))
            return candidate;
        start = end + 1;
    }
    return {};
}

bool program_in_path(const std::string& name) { return !find_program(name).empty(); }

bool is_executable_file(const std::string& path)
{
    struct stat info {};
    // Only regular files this process may execute count, so a directory with the execute bit does
    // not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

} // namespace platform
