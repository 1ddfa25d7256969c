#include "platform/sys/child_program.h"
#include "platform/sys/clock.h"
#include "platform/sys/paths.h"
#include "platform/sys/process.h"
#include "platform/sys/single_instance.h"
#include "platform/sys/threads.h"
#include "platform/sys/timed_lock.h"
#include "tests/support/temp_home.h"
#include "tests/support/wait_until.h"

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

TEST(Clock, TickDifferencesSurviveTheWrap)
{
    platform::ManualClock clock(0xFFFFFF00u);
    platform::set_clock(&clock);
    uint32_t then = platform::tick_count();
    platform::sleep_ms(0x200);
    uint32_t now = platform::tick_count();
    platform::set_clock(nullptr);
    EXPECT_LT(now, then);
    EXPECT_EQ(now - then, 0x200u);
}

TEST(Clock, RealTickMovesWithSleep)
{
    uint32_t then = platform::tick_count();
    platform::sleep_ms(20);
    uint32_t elapsed = platform::tick_count() - then;
    EXPECT_GE(elapsed, 19u);
    EXPECT_LT(elapsed, 2000u);
}

// The program never joins its threads: one may read the clock while the
// process ends and its static objects are destroyed.
TEST(Clock, ReadableWhileTheProcessEnds)
{
    pid_t pid = ::fork();
    if (pid == 0) {
        std::atomic<bool> ticking { false };
        std::thread([&ticking] {
            for (;;) {
                platform::tick_count();
                ticking = true;
                platform::sleep_ms(0);
            }
        }).detach();
        while (!ticking)
            std::this_thread::yield();
        std::exit(0);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

TEST(TimedLockWait, TellsTimeOutFromSuccess)
{
    platform::TimedMutex mutex;
    {
        platform::TimedLockWait first(mutex, 10);
        ASSERT_TRUE(first);
        auto other = std::async(std::launch::async, [&] { return platform::TimedLockWait(mutex, 30).locked(); });
        EXPECT_FALSE(other.get());
    }
    auto later = std::async(std::launch::async, [&] { return platform::TimedLockWait(mutex, 30).locked(); });
    EXPECT_TRUE(later.get());
}

// Whoever takes the mutex next may destroy it at once (a global at exit):
// the one who let it go must be done with it by then. Sanitizer builds see
// a late touch as a use after free.
TEST(TimedLockWait, NextOwnerMayDestroyTheMutex)
{
    for (int round = 0; round < 2000; ++round) {
        auto* mutex = new platform::TimedMutex;
        mutex->lock();
        std::atomic<bool> trying { false };
        std::thread next([&] {
            trying = true;
            while (!mutex->try_lock()) { }
            mutex->unlock();
            delete mutex;
        });
        while (!trying)
            std::this_thread::yield();
        mutex->unlock();
        next.join();
    }
}

TEST(Paths, FollowXdgAndEndWithSlash)
{
    TempHome home;
    EXPECT_EQ(platform::config_home(), home.root() + "/config/");
    EXPECT_EQ(platform::data_home(), home.root() + "/data/");
    ::setenv("XDG_DATA_HOME", "relative/path", 1);
    std::string fallback = platform::data_home();
    EXPECT_TRUE(fallback.ends_with(".local/share/")) << fallback;
    std::string program = platform::program_folder();
    EXPECT_TRUE(!program.empty() && program.back() == '/');
}

TEST(Paths, MakeFoldersCreatesEveryLevel)
{
    TempHome home;
    EXPECT_TRUE(platform::make_folders(home.root() + "/a/b/c/"));
    EXPECT_TRUE(platform::make_folders(home.root() + "/a/b/c"));
    EXPECT_TRUE(file_exists(home.root() + "/a/b/c"));
}

TEST(SingleInstance, SecondProcessIsRefusedAndTheFirstIsUndisturbed)
{
    TempHome home;
    ASSERT_EQ(platform::acquire_single_instance("kelo_tamblo_test"), platform::InstanceLock::acquired);
    pid_t pid = ::fork();
    if (pid == 0) {
        auto r = platform::acquire_single_instance("kelo_tamblo_test");
        ::_exit(r == platform::InstanceLock::already_running ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(file_exists(platform::single_instance_lock_path("kelo_tamblo_test")));
}

TEST(Threads, StartedThreadRunsDetached)
{
    std::promise<std::string> ran;
    ASSERT_TRUE(platform::start_thread("tamblo_test", [&] { ran.set_value("yes"); }));
    EXPECT_EQ(ran.get_future().get(), "yes");
}

// Only a regular file this user may run counts as a program, wherever it stands.
TEST(Process, FindProgramTakesOnlyRunnableRegularFiles)
{
    TempHome home;
    namespace fs = std::filesystem;
    const std::string root = home.root();
    for (const char* folder : { "/a", "/b", "/c" })
        fs::create_directories(root + folder);
    fs::create_directories(root + "/a/tool");                          // a folder by the name
    std::ofstream(root + "/b/tool") << "#!/bin/sh\n";                   // not executable
    fs::create_symlink(root + "/gone", root + "/c/tool");              // dangling
    const char* was = std::getenv("PATH");
    const std::string saved = was ? was : "";
    ::setenv("PATH", (root + "/a:" + root + "/b:" + root + "/c").c_str(), 1);
    EXPECT_EQ(platform::find_program("tool"), "");
    EXPECT_FALSE(platform::program_in_path("tool"));
    std::ofstream(root + "/d_tool") << "#!/bin/sh\n";
    fs::permissions(root + "/d_tool", fs::perms::owner_all);
    fs::remove(root + "/c/tool");
    fs::create_symlink(root + "/d_tool", root + "/c/tool");              // a link to a program
    EXPECT_EQ(platform::find_program("tool"), root + "/c/tool");
    EXPECT_EQ(platform::find_program(root + "/b/tool"), "");
    EXPECT_EQ(platform::find_program(root + "/d_tool"), root + "/d_tool");
    EXPECT_FALSE(platform::is_executable_file(root + "/a/tool"));
    ::setenv("PATH", saved.c_str(), 1);
}

// Fed a piece at a time while it runs, whatever it does with its input and
// output: more than a pipe holds goes both ways without either side waiting
// on the other for good, and a program that stops reading is no signal here.
TEST(FedProgram, TakesItsInputAsItComesAndGivesItsStatusAndOutput)
{
    const std::string piece(48 * 1024, 'x');
    struct Case {
        std::vector<std::string> argv;
        size_t limit;
        bool all_taken;
        int status;
        std::string output; // empty: its size is checked instead
        size_t output_size;
    };
    const Case cases[] = {
        { { "wc", "-c" }, 4096, true, 0, "1966080\n", 0 },
        // Writes as much as it reads: what passes the limit is read and dropped.
        { { "cat" }, 100000, true, 0, "", 100000 },
        // Reads nothing and ends: the feed fails instead of raising SIGPIPE.
        { { "sh", "-c", "echo gone; exit 3" }, 4096, false, 3, "gone\n", 0 },
    };
    for (const Case& c : cases) {
        platform::FedProgram program;
        ASSERT_EQ(program.start(c.argv, false, c.limit), 0) << c.argv[0];
        bool taken = true;
        for (int i = 0; i < 40 && taken; ++i)
            taken = program.feed(piece.data(), piece.size());
        EXPECT_EQ(taken, c.all_taken) << c.argv[0];
        std::string output;
        EXPECT_EQ(program.finish(output), c.status) << c.argv[0];
        if (c.output.empty())
            EXPECT_EQ(output.size(), c.output_size) << c.argv[0];
        else
            EXPECT_EQ(output, c.output) << c.argv[0];
        EXPECT_EQ(program.pid(), -1);
        EXPECT_FALSE(program.feed("x", 1));
    }
    platform::FedProgram missing;
    EXPECT_EQ(missing.start({ "tamblo-no-such-program" }), platform::program_not_found);
    std::string output;
    EXPECT_EQ(missing.finish(output), -1);
}

// One that does not read holds a feed only as long as its owner waits.
TEST(FedProgram, AFeedWaitingForRoomGivesUpWhenTold)
{
    platform::FedProgram program;
    ASSERT_EQ(program.start({ "sleep", "300" }), 0);
    std::atomic<bool> stop { false };
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const std::string piece(1 << 20, 'x');
    bool taken = true;
    for (int i = 0; i < 64 && taken; ++i)
        taken = program.feed(piece.data(), piece.size(), [&] { return !stop.load(); });
    stopper.join();
    EXPECT_FALSE(taken);
    EXPECT_TRUE(stop.load());
}

// One that is left unfinished ends with its owner and is reaped.
TEST(FedProgram, AnUnfinishedOneEndsWithItsOwner)
{
    pid_t pid = -1;
    {
        platform::FedProgram program;
        ASSERT_EQ(program.start({ "sleep", "300" }), 0);
        pid = program.pid();
        ASSERT_GT(pid, 0);
        EXPECT_EQ(::kill(pid, 0), 0);
    }
    // Reaped by the owner: not even a zombie is left under its id.
    EXPECT_NE(::kill(pid, 0), 0);
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), -1);
}

// A kept program ends with everything it started, and nothing else does.
TEST(ChildProgram, StopEndsItsWholeGroupAndNoOtherProgram)
{
    TempHome home;
    const std::string pid_file = home.root() + "/grandchild";
    platform::ChildProgram launcher;
    ASSERT_TRUE(launcher.start({ "sh", "-c", "sleep 300 & echo $! > " + pid_file + "; wait" }));
    platform::ChildProgram other;
    ASSERT_TRUE(other.start({ "sleep", "300" }));
    ASSERT_TRUE(wait_until([&] { return !read_file(pid_file).empty(); }));
    const pid_t grandchild = std::stoi(read_file(pid_file));
    EXPECT_TRUE(launcher.running());
    launcher.stop(20000);
    EXPECT_FALSE(launcher.running());
    EXPECT_EQ(launcher.pid(), -1);
    // Reparented and reaped by whoever adopts it; gone once it is.
    EXPECT_TRUE(wait_until([&] { return ::kill(grandchild, 0) != 0; }));
    EXPECT_TRUE(other.running());
    other.stop(20000);
    EXPECT_FALSE(other.running());
}

TEST(ChildProgram, RunsWithTheEnvironmentGivenOnTopAndIsReapedWhenItEnds)
{
    TempHome home;
    const std::string out = home.root() + "/env";
    platform::ChildProgram program;
    ASSERT_TRUE(program.start({ "sh", "-c", "echo \"$TAMBLO_CHILD_TEST $HOME\" > " + out },
                              { "TAMBLO_CHILD_TEST=given", "HOME=/replaced" }));
    EXPECT_TRUE(program.wait_ended(20000));
    EXPECT_EQ(read_file(out), "given /replaced\n");
    EXPECT_FALSE(program.running());
    EXPECT_FALSE(program.start({ "tamblo-no-such-program" }));
    EXPECT_FALSE(program.start({}));
}
