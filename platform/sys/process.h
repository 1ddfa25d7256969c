#pragma once
// Starting another program with an argument list (never through a shell),
// as ShellExecute once started the mail program and the calendar.

#include <functional>
#include <string>
#include <vector>

namespace platform {

inline constexpr int program_not_found = -2;

// Runs argv[0] (looked up in PATH) with the arguments and waits for it to
// end: its exit status, program_not_found when there is no such program,
// -1 when it could not be started or did not exit by itself.
int run_program(const std::vector<std::string>& argv);

// The same with the program's standard output (and, when with_errors, its
// standard error) collected into output, of which at most limit bytes are
// kept; its standard input is empty.
int run_program_output(const std::vector<std::string>& argv, std::string& output, bool with_errors = false,
                       size_t limit = 64 * 1024);

// Starts argv[0] (looked up in PATH) in a session of its own and returns at
// once: it keeps running when this program ends. Without the fork of this
// whole process a start costs what the new program's own start costs. It is
// this program's child until this program ends, so it is meant for one that
// ends soon after (a launcher). False when it could not be started.
bool start_detached(const std::vector<std::string>& argv);

// A program that reads what this process hands it while it runs: its
// standard input is fed piece by piece (a stream that never raises SIGPIPE),
// its standard output (and, when with_errors, its standard error) collected
// as run_program_output does. One that is not finished is ended when this
// goes: its input closed, then SIGKILL by its id, and reaped.
class FedProgram {
public:
    FedProgram() = default;
    ~FedProgram();
    FedProgram(const FedProgram&) = delete;
    FedProgram& operator=(const FedProgram&) = delete;

    // 0 when started; program_not_found, or -1 when it could not be started.
    int start(const std::vector<std::string>& argv, bool with_errors = false, size_t limit = 64 * 1024);
    // Writes all of length bytes to its input; false when it takes no more
    // (it ended, or closed its input) or none runs. While its input is full
    // keep_waiting, when given, is asked every 100 ms; false gives up.
    bool feed(const char* bytes, size_t length, const std::function<bool()>& keep_waiting = {});
    // Closes its input, reads its output to the end and waits for it: its
    // exit status, or -1 when none runs or it did not exit by itself.
    int finish(std::string& output);
    // The process id while it runs unfinished, else -1.
    int pid() const { return pid_; }

private:
    void collect_output();
    void end();

    int pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    size_t limit_ = 0;
    std::string collected_;
};

// True when name is an executable file in one of PATH's folders.
bool program_in_path(const std::string& name);
// The path of that file ("" when there is none); a name with a '/' is taken as it stands.
std::string find_program(const std::string& name);
// An existing regular file (a link followed) that this user may run.
bool is_executable_file(const std::string& path);

} // namespace platform
