// exit() called in a forked copy of the program (as a library's error path in a child does) runs
// the program's exit work there: that work is done only by the process that set it up, so the copy
// ends. The sound device is closed by the program alone (its audio thread, which holds the
// device's lock in the callback, is not in the copy), so the program's output goes on playing and
// writing; and the single-instance lock stays with the program when a copy lets go of it.
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/MixerVoice.h"
#include "platform/sys/Headless.h"
#include "platform/sys/InstanceChannel.h"
#include "platform/sys/InstanceLock.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

// Runs `body` in a forked copy, which then calls exit(0). True when the copy ended by itself
// within 10 s; a copy that did not is killed.
bool CopyEndsAfterExit(const std::function<void()>& body)
{
    const pid_t child = ::fork();
    if (child == 0) {
        body();
        std::exit(0);
    }
    if (child < 0) return false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (::waitpid(child, &status, WNOHANG) == child) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    return false;
}

// A voice that holds the audio thread in the callback (and so the device's lock) until let go.
class HoldingVoice : public plat::MixerVoice
{
public:
    void MixInto(double*, uint32_t) override
    {
        std::unique_lock<std::mutex> lock(mMutex);
        ++mCalls;
        mEntered = true;
        mChanged.notify_all();
        mChanged.wait(lock, [this] { return mLetGo; });
        mChanged.notify_all();
    }
    bool WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mMutex);
        return mChanged.wait_for(lock, std::chrono::seconds(10), [this] { return mEntered; });
    }
    // Waits until the audio thread has called back `more` times after now; false after 10 s.
    bool WaitMoreCalls(int more)
    {
        std::unique_lock<std::mutex> lock(mMutex);
        const long target = mCalls + more;
        return mChanged.wait_for(lock, std::chrono::seconds(10), [&] { return mCalls >= target; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mLetGo = true;
        mChanged.notify_all();
    }

private:
    std::mutex mMutex;
    std::condition_variable mChanged;
    bool mEntered = false;
    bool mLetGo = false;
    long mCalls = 0;
};

// The program keeps its output until exit, which closes it.
std::unique_ptr<plat::AudioBackend> gOutput;

TEST(ForkedExit, ACopyEndsWhileTheAudioThreadHoldsTheDeviceLockAndTheProgramKeepsPlaying)
{
    // SDL's file-writing driver: a real audio thread that calls the callback and writes what it
    // mixed to a file, with no sound card.
    const std::filesystem::path written =
        std::filesystem::path(QUORVALE_BINARY_DIR) / ("forked-exit-" + std::to_string(::getpid()) + ".raw");
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", written.c_str(), 1);
    plat::AudioMixer mixer;
    HoldingVoice voice;
    {
        auto lock = mixer.Enter();
        mixer.AddVoiceLocked(&voice);
    }
    gOutput = plat::CreateSdl2AudioBackend();
    ASSERT_TRUE(gOutput->Open(mixer)) << gOutput->OpenError();
    ASSERT_TRUE(voice.WaitEntered()) << "the audio thread never called back";
    // The copy's exit closes the output, as the program's exit work does.
    const bool ended = CopyEndsAfterExit([] { std::atexit([] { gOutput.reset(); }); });
    voice.LetGo();
    // The program's output goes on after the copy's exit: the audio thread calls back and the file
    // grows.
    const bool called = voice.WaitMoreCalls(2);
    std::error_code error;
    const auto sizeBefore = std::filesystem::file_size(written, error);
    const bool calledAgain = voice.WaitMoreCalls(4);
    const auto sizeAfter = std::filesystem::file_size(written, error);
    gOutput.reset();
    {
        auto lock = mixer.Enter();
        mixer.RemoveVoiceLocked(&voice);
    }
    ::unsetenv("SDL_AUDIODRIVER");
    ::unsetenv("SDL_DISKAUDIOFILE");
    std::filesystem::remove(written, error);
    EXPECT_TRUE(ended) << "the forked copy hung in its exit work";
    EXPECT_TRUE(called && calledAgain) << "the program's audio thread stopped after the copy's exit";
    EXPECT_GT(sizeAfter, sizeBefore) << "the program's output stopped writing after the copy's exit";
}

// The file lock of a windowed run and the socket a second start hands over on: a copy that lets
// go of them at exit leaves the program holding the lock and listening.
TEST(ForkedExit, ACopyLettingGoOfTheInstanceLockAndChannelLeavesThemWithTheProgram)
{
    const std::filesystem::path runtime =
        std::filesystem::path(QUORVALE_BINARY_DIR) / ("forked-exit-" + std::to_string(::getpid()));
    std::filesystem::create_directories(runtime);
    std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::replace);
    const char* kept = std::getenv("XDG_RUNTIME_DIR");
    const std::string keptRuntime = kept ? kept : "";
    ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    plat::SetHeadless(false);
    static plat::InstanceLock* lock = nullptr;
    plat::InstanceLock held;
    lock = &held;
    bool already = true;
    ASSERT_TRUE(held.Acquire("ForkedExitTest", already));
    ASSERT_FALSE(already);
    static plat::InstanceChannel* channel = nullptr;
    plat::InstanceChannel listening;
    channel = &listening;
    ASSERT_TRUE(listening.Listen("ForkedExitTest"));
    EXPECT_TRUE(CopyEndsAfterExit([] {
        std::atexit([] {
            lock->Release();
            channel->Close();
        });
    }));
    // A second start still reaches the program.
    EXPECT_TRUE(plat::InstanceChannel::Notify("ForkedExitTest"))
        << "the copy's exit took the program's socket away";
    listening.Close();
    // Another start still finds the lock taken.
    plat::InstanceLock second;
    ASSERT_TRUE(second.Acquire("ForkedExitTest", already));
    EXPECT_TRUE(already) << "the copy's exit gave the program's lock away";
    held.Release();
    ASSERT_TRUE(second.Acquire("ForkedExitTest", already));
    EXPECT_FALSE(already);
    second.Release();
    plat::SetHeadless(true);
    if (kept)
        ::setenv("XDG_RUNTIME_DIR", keptRuntime.c_str(), 1);
    else
        ::unsetenv("XDG_RUNTIME_DIR");
    std::filesystem::remove_all(runtime);
}

} // namespace
