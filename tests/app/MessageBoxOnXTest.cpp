// The real program in a window on a virtual X server of the test's own, with a message box up at
// start (the "Player files" box of a high-score table cut short). The server ends while the box is
// up: the program ends within seconds with a line naming the display and a non-zero code, the
// player files as they were, and the next start reaches the menu (no copy of the program is left
// holding the single-instance lock). SIGTERM or SIGINT while the box is up ends the program within
// seconds, the player files as they were, with the system's fonts, with a face only fontconfig
// knows of, and with no font at all (the box then written to stderr); no process of the program
// is left, also after a kill -9.
#include "platform/gdi/FreeTypeFontEngine.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kProgram = fs::path(QUORVALE_BINARY_DIR) / "app" / "quorvale";

std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts a program with the environment and arguments given (stdout and stderr to `log`, or to
// /dev/null); its process id, or -1. Everything is built before the fork.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& environment,
            const std::string& log, int extraFd = -1, bool ownGroup = false)
{
    std::vector<char*> argv, envp;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (const std::string& e : environment)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    const std::string out = log.empty() ? "/dev/null" : log;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // In a process group of its own, every process of the program can be found.
        if (ownGroup) ::setpgid(0, 0);
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(fd, 1);
        ::dup2(fd, 2);
        if (extraFd >= 0) ::dup2(extraFd, 3);
        ::chdir(QUORVALE_SOURCE_DIR);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    return pid;
}

// Waits up to `seconds` for the process; true with its wait status when it ended.
bool WaitEnded(pid_t pid, double seconds, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    while (std::chrono::steady_clock::now() < deadline) {
        if (::waitpid(pid, &status, WNOHANG) == pid) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

std::string FindProgram(const char* name)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path ? path : "/usr/bin");
    std::string folder;
    while (std::getline(folders, folder, ':'))
        if (::access((folder + "/" + name).c_str(), X_OK) == 0) return folder + "/" + name;
    return "";
}

// A virtual X server of 1024 x 768 on a display number it picks itself.
struct XServer
{
    pid_t pid = -1;
    std::string display;

    bool Start()
    {
        int fds[2];
        if (::pipe(fds) != 0) return false;
        const std::string xvfb = FindProgram("Xvfb");
        if (xvfb.empty()) return false;
        pid = Spawn({xvfb, "-displayfd", "3", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"},
                    {}, "", fds[1]);
        ::close(fds[1]);
        std::string number;
        char c = 0;
        while (::read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        ::close(fds[0]);
        display = ":" + number;
        return pid > 0 && !number.empty();
    }
    void Stop(int signal)
    {
        if (pid <= 0) return;
        ::kill(pid, signal);
        ::waitpid(pid, nullptr, 0);
        pid = -1;
    }
    ~XServer() { Stop(SIGKILL); }
};

class MessageBoxOnX : public ::testing::Test
{
protected:
    fs::path folder =
        fs::path(QUORVALE_BINARY_DIR) / "test_content" /
        ("MessageBoxOnX_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) +
         "_" + std::to_string(::getpid()));
    fs::path data = folder / "data";
    fs::path players = data / "Quorvale";
    fs::path runtime = folder / "runtime";
    fs::path log = folder / "stderr.txt";
    std::string cutScores;
    // Settings the program's environment gets besides the fixture's.
    std::vector<std::string> extraEnvironment;

    MessageBoxOnX()
    {
        fs::remove_all(folder);
        fs::create_directories(players);
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        std::ofstream(players / "config.ini") << "ScreenMode=0\r\n";
        const std::string good = ReadFile(fs::path(QUORVALE_TEST_DATA) / "player" / "scores_latin.dat");
        cutScores = good.substr(0, good.size() / 2);
        CutScoresShort();
    }

    // A high-score table cut short: the "Player files" box comes at start.
    void CutScoresShort()
    {
        fs::remove(players / "scores.dat.bad");
        std::ofstream(players / "scores.dat", std::ios::binary) << cutScores;
    }
    ~MessageBoxOnX() override { fs::remove_all(folder); }

    // Starts the program on the display, windowed.
    pid_t StartProgram(const std::string& display, const std::vector<std::string>& args)
    {
        std::vector<std::string> argv = {kProgram.string()};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = {"QUORVALE_HEADLESS=0",
                                        "DISPLAY=" + display,
                                        "XDG_DATA_HOME=" + data.string(),
                                        "XDG_RUNTIME_DIR=" + runtime.string(),
                                        "HOME=" + folder.string(),
                                        "PATH=/usr/bin:/bin"};
        env.insert(env.end(), extraEnvironment.begin(), extraEnvironment.end());
        for (const char* keep : {"UBSAN_OPTIONS", "LSAN_OPTIONS"})
            if (const char* value = std::getenv(keep)) env.push_back(std::string(keep) + "=" + value);
        // The desktop's X libraries keep blocks in modules unloaded before the leak check.
        env.push_back(
            "ASAN_OPTIONS=" + std::string(std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "") +
            ":detect_leaks=0");
        // The last run's lines are gone before this one starts.
        fs::remove(log);
        return Spawn(argv, env, log.string(), -1, true);
    }

    // Where the program finds fonts: the system's, none at all (an empty font configuration and
    // the fixed folders hidden), or only one face, of another family than the box asks for, in a
    // folder of the test's own that a font configuration names, under a file name no folder
    // search would look for.
    enum class Fonts
    {
        System,
        None,
        OnlyThroughFontconfig
    };
    void UseFonts(Fonts fonts)
    {
        extraEnvironment.clear();
        if (fonts == Fonts::System) return;
        const fs::path config = folder / "fonts.conf", faces = folder / "faces";
        std::ofstream out(config);
        out << "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM "
               "\"urn:fontconfig:fonts.dtd\">\n<fontconfig>\n";
        if (fonts == Fonts::OnlyThroughFontconfig) {
            fs::create_directories(faces);
            // A serif face: no face of the family the box asks for is there, the one there is
            // stands in.
            plat::FontRequest serif;
            serif.face = "Serif";
            const std::string system = plat::FreeTypeFontEngine::ResolveFaceFile(serif);
            EXPECT_FALSE(system.empty()) << "no system font to copy";
            fs::copy_file(system, faces / "face-for-boxes.ttf", fs::copy_options::overwrite_existing);
            out << "  <dir>" << faces.string() << "</dir>\n  <cachedir>" << (folder / "font-cache").string()
                << "</cachedir>\n";
        }
        out << "</fontconfig>\n";
        extraEnvironment = {"FONTCONFIG_FILE=" + config.string(),
                            "QUORVALE_FONT_FOLDERS=", "QUORVALE_FONT_DIR="};
    }

    // Waits until the program's stderr holds the text (or the program ended); true when it does.
    bool WaitForText(pid_t program, const std::string& text, int seconds)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadFile(log).find(text) != std::string::npos) return true;
            int status = 0;
            if (::waitpid(program, &status, WNOHANG) == program) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // Waits until the program says its box is up (or it ended); true when the box is up.
    bool WaitForBox(pid_t program)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            if (ReadFile(log).find("message box: Player files") != std::string::npos) return true;
            int status = 0;
            if (::waitpid(program, &status, WNOHANG) == program) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return false;
    }

    // The table's bytes are where they were, or kept aside as ".bad" by a save on the way out.
    void ExpectPlayerFilesWhole()
    {
        if (fs::exists(players / "scores.dat.bad"))
            EXPECT_EQ(ReadFile(players / "scores.dat.bad"), cutScores);
        else
            EXPECT_EQ(ReadFile(players / "scores.dat"), cutScores);
        for (const auto& entry : fs::directory_iterator(players))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
};

// Each run after the first starts past the single-instance guard to its box: no copy of an
// earlier run holds the guard's lock. The sanitizer builds keep two runs and leave out the start
// that goes on to the menu.
#if defined(QUORVALE_SHORT_TABLES)
constexpr int kServerEnds = 2;
constexpr bool kStartToTheMenu = false;
#else
constexpr int kServerEnds = 4;
constexpr bool kStartToTheMenu = true;
#endif

// Waits up to `seconds` until no process of the group is left; true when none is. Whatever is left
// afterwards is killed.
bool GroupGone(pid_t group, double seconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(long(seconds * 1000));
    bool gone = false;
    while (!gone && std::chrono::steady_clock::now() < deadline) {
        gone = ::kill(-group, 0) != 0 && errno == ESRCH;
        if (!gone) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(-group, SIGKILL);
    return gone;
}

// Every lock file in the runtime folder can be taken: nobody holds the single-instance lock.
void ExpectNoLockHeld(const fs::path& runtime)
{
    int files = 0;
    for (const auto& entry : fs::directory_iterator(runtime)) {
        if (entry.path().extension() != ".lock") continue;
        ++files;
        const int fd = ::open(entry.path().c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0) << entry.path();
        EXPECT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0) << entry.path() << " is still held";
        ::close(fd);
    }
    EXPECT_EQ(files, 1) << "the single-instance lock file";
}

TEST_F(MessageBoxOnX, TheServerEndingUnderABoxEndsTheProgram_xvfb)
{
    ASSERT_FALSE(FindProgram("Xvfb").empty()) << "Xvfb is not installed (scripts/deps.sh installs it)";
    // The server ends at once or a little later, asked or killed.
    const int delaysMs[] = {0, 300, 50, 1000};
    for (int run = 0; run < kServerEnds; ++run) {
        const int delay = delaysMs[run % 4];
        const int signal = run % 2 ? SIGKILL : SIGTERM;
        SCOPED_TRACE("run " + std::to_string(run) + ": the server ends " + std::to_string(delay) +
                     " ms after the box, by " + strsignal(signal));
        CutScoresShort();
        XServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb did not start";
        const pid_t program = StartProgram(server.display, {"--frames", "10000", "--run-until", "MainMenu"});
        ASSERT_GT(program, 0);
        const bool boxUp = WaitForBox(program);
        if (!boxUp) ::kill(program, SIGKILL);
        ASSERT_TRUE(boxUp) << ReadFile(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        server.Stop(signal);
        int status = 0;
        const bool ended = WaitEnded(program, 10, status);
        if (!ended) {
            ::kill(program, SIGKILL);
            ::waitpid(program, nullptr, 0);
        }
        ASSERT_TRUE(ended) << "the program did not end within 10 s\n" << ReadFile(log);
        ASSERT_TRUE(WIFEXITED(status)) << status << "\n" << ReadFile(log);
        EXPECT_NE(WEXITSTATUS(status), 0);
        EXPECT_NE(ReadFile(log).find("the display \"" + server.display + "\" went away: the program ends"),
                  std::string::npos)
            << ReadFile(log);
        ExpectPlayerFilesWhole();
        ExpectNoLockHeld(runtime);
    }
    if (!kStartToTheMenu) return;
    // The next start is the program's own: it reaches the menu.
    fs::remove(players / "scores.dat");
    XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    const pid_t program = StartProgram(server.display, {"--frames", "10000", "--run-until", "MainMenu"});
    int status = 0;
    const bool ended = WaitEnded(program, 90, status);
    if (!ended) ::kill(program, SIGKILL);
    ASSERT_TRUE(ended) << ReadFile(log);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("screen: MainMenu"), std::string::npos) << ReadFile(log);
}

// The box drawn with the system's fonts, or with a face only fontconfig knows of.
TEST_F(MessageBoxOnX, SigtermOrSigintUnderABoxEndsTheProgram_xvfb)
{
    ASSERT_FALSE(FindProgram("Xvfb").empty()) << "Xvfb is not installed (scripts/deps.sh installs it)";
    const struct
    {
        Fonts fonts;
        int signal;
    } runs[] = {{Fonts::System, SIGTERM}, {Fonts::System, SIGINT}, {Fonts::OnlyThroughFontconfig, SIGTERM}};
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(strsignal(run.signal)) + (run.fonts == Fonts::System
                                                               ? ", the system's fonts"
                                                               : ", a face only fontconfig names"));
        CutScoresShort();
        UseFonts(run.fonts);
        XServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb did not start";
        const pid_t program = StartProgram(server.display, {"--frames", "100000"});
        ASSERT_GT(program, 0);
        const bool boxUp = WaitForBox(program);
        if (!boxUp) ::kill(-program, SIGKILL);
        ASSERT_TRUE(boxUp) << ReadFile(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        ::kill(program, run.signal);
        int status = 0;
        const bool ended = WaitEnded(program, 10, status);
        if (!ended) {
            ::kill(-program, SIGKILL);
            ::waitpid(program, nullptr, 0);
        }
        ASSERT_TRUE(ended) << "the program did not end within 10 s\n" << ReadFile(log);
        EXPECT_TRUE(GroupGone(program, 5)) << "a process of the program is left";
        EXPECT_TRUE(WIFEXITED(status)) << status << "\n" << ReadFile(log);
        EXPECT_NE(ReadFile(log).find("a quit request came while the message box \"Player files\" was up"),
                  std::string::npos)
            << ReadFile(log);
        ExpectPlayerFilesWhole();
    }
}

// Without any font the box goes to stderr, said once; no copy of the program shows it instead.
// SIGTERM and SIGINT end the program within 5 s, a kill -9 leaves nothing of it behind, and the
// next start is the program's own.
TEST_F(MessageBoxOnX, WithoutAnyFontABoxIsWrittenAndTheProgramStillEnds_xvfb)
{
    ASSERT_FALSE(FindProgram("Xvfb").empty()) << "Xvfb is not installed (scripts/deps.sh installs it)";
    UseFonts(Fonts::None);
    for (const int signal : {SIGTERM, SIGINT, SIGKILL}) {
        SCOPED_TRACE(strsignal(signal));
        CutScoresShort();
        XServer server;
        ASSERT_TRUE(server.Start()) << "Xvfb did not start";
        const pid_t program = StartProgram(server.display, {"--frames", "100000"});
        ASSERT_GT(program, 0);
        // The box's text on stderr. Where a box were shown some other way instead, the signal
        // still comes, with that box up.
        const bool written = WaitForText(program, "[Player files] ", 30);
        EXPECT_TRUE(written) << ReadFile(log);
        ::kill(program, signal);
        int status = 0;
        const bool ended = WaitEnded(program, 5, status);
        if (!ended) {
            ::kill(program, SIGKILL);
            ::waitpid(program, nullptr, 0);
        }
        EXPECT_TRUE(ended) << "the program did not end within 5 s\n" << ReadFile(log);
        EXPECT_TRUE(GroupGone(program, 5)) << "a process of the program is left\n" << ReadFile(log);
        const std::string said = ReadFile(log);
        const std::string note = "no font could be found for message boxes";
        EXPECT_NE(said.find(note), std::string::npos) << said;
        EXPECT_EQ(said.find(note), said.rfind(note)) << "said more than once\n" << said;
        if (signal != SIGKILL) ExpectPlayerFilesWhole();
        ExpectNoLockHeld(runtime);
    }
    // The next start runs: it reaches the menu.
    fs::remove(players / "scores.dat");
    XServer server;
    ASSERT_TRUE(server.Start()) << "Xvfb did not start";
    const pid_t program = StartProgram(server.display, {"--frames", "10000", "--run-until", "MainMenu"});
    int status = 0;
    const bool ended = WaitEnded(program, 90, status);
    if (!ended) ::kill(-program, SIGKILL);
    ASSERT_TRUE(ended) << ReadFile(log);
    GroupGone(program, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << ReadFile(log);
    EXPECT_NE(ReadFile(log).find("screen: MainMenu"), std::string::npos) << ReadFile(log);
}

} // namespace
