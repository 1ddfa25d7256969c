#include "tests/support/child_process.h"
#include "tests/support/temp_home.h"

#include <arpa/inet.h>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <set>
#include <sys/socket.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const std::string source_dir = TAMBLO_TEST_SOURCE_DIR;
const std::string build_dir = TAMBLO_TEST_BUILD_DIR;

void write_script(const fs::path& path, const std::string& body)
{
    std::ofstream(path) << "#!/bin/bash\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
}

// A folder of commands standing in for the system's: only these are on PATH.
struct FakeCommands {
    TempHome home;
    fs::path bin = fs::path(home.root()) / "bin";
    FakeCommands()
    {
        fs::create_directories(bin);
        for (const char* real : { "bash", "grep", "cat", "env" })
            fs::create_symlink(fs::path("/bin") / real, bin / real);
    }
    std::string path_env() const { return "PATH=" + bin.string(); }
};

} // namespace

// Without root, install-deps.sh needs someone to install the packages: sudo
// where it exists, else the user is told the one command to run as root.
TEST(InstallDeps, WithoutRootUsesSudoOrNamesTheRootCommand)
{
    struct Case {
        bool has_sudo;
        int want_status;
    };
    for (Case c : { Case { false, 1 }, Case { true, 0 } }) {
        SCOPED_TRACE(c.has_sudo ? "with sudo" : "without sudo");
        FakeCommands fake;
        std::string log = fake.home.root() + "/calls.txt";
        write_script(fake.bin / "id", "echo 1000");
        write_script(fake.bin / "dpkg-query", "exit 1"); // nothing is installed
        write_script(fake.bin / "apt-get", "echo \"apt-get $*\" >> " + log);
        if (c.has_sudo)
            write_script(fake.bin / "sudo", "echo sudo >> " + log + "; \"$@\"");

        ProgramRun run = run_program({ "/bin/bash", source_dir + "/tools/install-deps.sh" }, { fake.path_env() },
                                     { "PATH" }, 20000);
        ASSERT_FALSE(run.timed_out);
        EXPECT_EQ(run.exit_status, c.want_status) << run.output;
        std::string calls = file_exists(log) ? read_file(log) : "";
        if (c.has_sudo) {
            EXPECT_NE(calls.find("sudo\napt-get update"), std::string::npos) << calls;
            EXPECT_NE(calls.find("apt-get install -y -qq --no-install-recommends build-essential"), std::string::npos)
                << calls;
        } else {
            EXPECT_EQ(calls, "") << "nothing is installed without root";
            EXPECT_NE(run.output.find("these packages are missing: build-essential cmake"), std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("su -c 'apt-get update && apt-get install -y --no-install-recommends "
                                      "build-essential cmake"),
                      std::string::npos)
                << run.output;
            EXPECT_NE(run.output.find("qt6-translations-l10n"), std::string::npos) << run.output;
        }
    }
}

// Holds 127.0.0.1:port for as long as it lives (or finds it held already).
class HeldPort {
public:
    explicit HeldPort(int port)
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in at {};
        at.sin_family = AF_INET;
        at.sin_port = htons(static_cast<uint16_t>(port));
        at.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        // Someone else holding it leaves it taken all the same.
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&at), sizeof at) != 0 || ::listen(fd_, 4) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~HeldPort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }

private:
    int fd_ = -1;
};

// make run: the server starts with its web host, and the client started
// beside it finds that web host in its own settings (here a stand-in client
// that fetches a join page and posts a feedback form where its settings
// point); a server that cannot listen on either port stops the run with the
// server's own message, before the client starts.
TEST(RunLocal, StartsTheServerWithItsWebHostForTheClientOrStopsWithTheServersMessage)
{
    struct Case {
        const char* name;
        int taken_port;      // 0: none
        const char* message; // nullptr: the run goes through
    };
    const Case cases[] = {
        { "server port taken", 9081, "cannot listen on 127.0.0.1:9081" },
        { "web port taken", 9080, "web: cannot listen on 127.0.0.1:9080" },
        { "both free", 0, nullptr },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        // A build folder of the test's own: the real server, a stand-in client.
        fs::path build = fs::path(home.root()) / "build";
        fs::create_directories(build / "server");
        fs::create_directories(build / "shell" / "ui");
        fs::create_symlink(fs::path(build_dir) / "server" / "tamblo-server", build / "server" / "tamblo-server");
        fs::path out = fs::path(home.root()) / "client-saw";
        fs::create_directories(out);
        write_script(build / "shell" / "ui" / "tamblo",
                     "settings=\"$XDG_CONFIG_HOME/kelo/tamblo.ini\"\n"
                     "cp \"$settings\" " + out.string() + "/settings.ini\n"
                     "host=$(sed -n 's/^web_host=//p' \"$settings\")\n"
                     "port=$(sed -n 's/^web_port=//p' \"$settings\")\n"
                     "exec 3<>/dev/tcp/$host/$port\n"
                     "printf 'GET /cgi-bin/brenmo/customer/cu_start_from_email.pl?s=127.0.0.1&sn=Local&sp=9081&c=&mr=Lobby&ps= "
                     "HTTP/1.0\\r\\n\\r\\n' >&3\n"
                     "cat <&3 > " + out.string() + "/join.txt\n"
                     "body='name=ann&email=ann%40example.org&content=hello'\n"
                     "exec 4<>/dev/tcp/$host/$port\n"
                     "printf 'POST /cgi-bin/brenmo/customer/feed_back2.pl HTTP/1.0\\r\\nContent-Type: "
                     "application/x-www-form-urlencoded\\r\\nContent-Length: %d\\r\\n\\r\\n%s' ${#body} \"$body\" >&4\n"
                     "cat <&4 > " + out.string() + "/feedback.txt\n");
        HeldPort held(c.taken_port);
        ProgramRun run = run_program({ "/bin/bash", source_dir + "/tools/run-local.sh", build.string() },
                                     { "QT_QPA_PLATFORM=offscreen" }, {}, 30000);
        EXPECT_FALSE(run.timed_out) << run.output;
        if (c.message) {
            EXPECT_EQ(run.exit_status, 1) << run.output;
            EXPECT_NE(run.output.find("tamblo-server could not start"), std::string::npos) << run.output;
            EXPECT_NE(run.output.find(c.message), std::string::npos) << run.output;
            EXPECT_FALSE(file_exists((out / "settings.ini").string())) << "the client must not start";
            continue;
        }
        EXPECT_EQ(run.exit_status, 0) << run.output;
        std::string settings = read_file((out / "settings.ini").string());
        EXPECT_NE(settings.find("[general]"), std::string::npos) << settings;
        EXPECT_NE(settings.find("web_host=127.0.0.1\n"), std::string::npos) << settings;
        EXPECT_NE(settings.find("web_port=9080\n"), std::string::npos) << settings;
        std::string join = read_file((out / "join.txt").string());
        EXPECT_EQ(join.rfind("HTTP/1.1 200", 0), 0u) << join;
        EXPECT_NE(join.find("tamblo://launch?server_addr=127.0.0.1"), std::string::npos) << join;
        std::string feedback = read_file((out / "feedback.txt").string());
        EXPECT_EQ(feedback.rfind("HTTP/1.1 200", 0), 0u) << feedback;
        int kept = 0;
        for (const auto& entry : fs::directory_iterator(build / "local-web" / "spool"))
            kept += entry.path().extension() == ".form";
        EXPECT_EQ(kept, 1);
    }
}

// make bench: only the programs of the bench folder run, not CMake's files beside them.
TEST(RunBenchmarks, RunsOnlyTheBenchmarkPrograms)
{
    TempHome home;
    fs::path bench = fs::path(home.root()) / "build" / "bench";
    fs::create_directories(bench / "CMakeFiles");
    std::ofstream(bench / "cmake_install.cmake") << "# cmake\n";
    write_script(bench / "one_bench", "echo one_bench ran");
    write_script(bench / "two_bench", "echo two_bench ran");

    ProgramRun run = run_program({ "/bin/bash", source_dir + "/tools/run-benchmarks.sh", (fs::path(home.root()) / "build").string() },
                                 {}, {}, 20000);
    EXPECT_EQ(run.exit_status, 0) << run.output;
    EXPECT_NE(run.output.find("one_bench ran"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("two_bench ran"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Permission denied"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("failed"), std::string::npos) << run.output;
}

// make install (cmake --install, as the Makefile runs it after the build)
// into DESTDIR: programs in bin/, the paint library in lib/tamblo/, the help
// pages with their pictures and the sounds under share/tamblo/, the desktop
// entries (valid to desktop-file-validate) and the icon; nothing else beside
// the programs. A program in the installed bin/ finds the help pages and
// loads the library.
TEST(MakeInstall, LaysOutTheTreeAndTheInstalledProgramFindsItsFiles)
{
    TempHome home;
    const fs::path destdir = fs::path(home.root()) / "dest";
    ProgramRun install = run_program({ TAMBLO_CMAKE, "--install", build_dir, "--prefix", "/usr/local" },
                                     { "DESTDIR=" + destdir.string() }, {}, 120000);
    ASSERT_FALSE(install.timed_out);
    ASSERT_EQ(install.exit_status, 0) << install.output;
    const fs::path prefix = destdir / "usr" / "local";
    std::set<std::string> programs;
    for (const auto& entry : fs::directory_iterator(prefix / "bin"))
        programs.insert(entry.path().filename().string());
    EXPECT_EQ(programs, (std::set<std::string> { "quillet", "tamblo", "tamblo-server" }));
    for (const char* file : { "lib/tamblo/libhoverlin.so", "share/tamblo/doc/html_en/tamblo_en.html",
                              "share/tamblo/doc/html_ch/tamblo_ch.html", "share/tamblo/doc/images/main_frame_board_en.png",
                              "share/tamblo/doc/images/main_frame_board_zh.png", "share/applications/tamblo.desktop",
                              "share/applications/quillet.desktop", "share/icons/hicolor/scalable/apps/tamblo.svg" })
        EXPECT_TRUE(fs::is_regular_file(prefix / file)) << file;
    // Every picture a page shows is installed.
    for (const char* page : { "html_en/tamblo_en.html", "html_ch/tamblo_ch.html" }) {
        fs::path path = prefix / "share/tamblo/doc" / page;
        std::string html = read_file(path.string());
        for (size_t at = html.find("src=\""); at != std::string::npos; at = html.find("src=\"", at + 1)) {
            std::string src = html.substr(at + 5, html.find('"', at + 5) - at - 5);
            EXPECT_TRUE(fs::is_regular_file(path.parent_path() / src)) << page << ": " << src;
        }
    }
    EXPECT_TRUE(fs::is_regular_file(prefix / "share/tamblo/sound/knock_door.wav"));

    for (const char* entry : { "tamblo.desktop", "quillet.desktop" }) {
        ProgramRun valid = run_program({ TAMBLO_DESKTOP_FILE_VALIDATE, (prefix / "share/applications" / entry).string() }, {}, {},
                                       20000);
        EXPECT_EQ(valid.exit_status, 0) << entry << ": " << valid.output;
        EXPECT_EQ(valid.output, "") << entry;
    }
    std::string desktop = read_file((prefix / "share/applications/tamblo.desktop").string());
    EXPECT_NE(desktop.find("\nExec=tamblo\n"), std::string::npos) << desktop;
    EXPECT_NE(desktop.find("\nIcon=tamblo\n"), std::string::npos) << desktop;

    fs::copy_file(TAMBLO_INSTALL_PROBE, prefix / "bin" / "tamblo_install_probe");
    ProgramRun probe = run_program({ (prefix / "bin" / "tamblo_install_probe").string() }, {}, {}, 20000);
    ASSERT_EQ(probe.exit_status, 0) << probe.output;
    std::string canonical_prefix = fs::canonical(prefix).string();
    EXPECT_NE(probe.output.find("data=" + canonical_prefix + "/share/tamblo/\n"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("help_en=1\nhelp_ch=1\n"), std::string::npos) << probe.output;
    EXPECT_NE(probe.output.find("library=" + canonical_prefix + "/lib/tamblo/libhoverlin.so\n"), std::string::npos)
        << probe.output;
    EXPECT_NE(probe.output.find("library_loads=1\n"), std::string::npos) << probe.output;
}
