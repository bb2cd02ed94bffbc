// The application object's command line, single-instance guard, settings in "config.ini", the
// registry-like store and whole per-user files.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/files/PakFile.h"

#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/app/TypedKeyBuffer.h"
#include "duzeze/appframework/core/CommandLine.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/DataFile.h"
#include "duzeze/appframework/core/Trace.h"

#include "platform/win/MessageBox.h"
#include "platform/win/WindowMessage.h"

#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"
#include "platform/sys/Headless.h"
#include "platform/sys/RegistryStore.h"
#include "platform/sys/SystemInfo.h"
#include "platform/sys/UserFolder.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <vector>

namespace Kit {
namespace detail {

// A pointer the compiler cannot see to be null.
char* volatile gNullPointer = nullptr;

// An unhandled access fault for the crash catcher: a one-byte write through a null pointer.
__attribute__((noinline, no_sanitize("address", "undefined"))) void WriteThroughNull()
{
    *gNullPointer = 0;
}

} // namespace detail
namespace {

std::string ConfigFilePath()
{
    return GetAppDataFolder() + "config.ini";
}

// The folder of "config.ini" is made when missing, so the first run's settings are kept.
void MakeConfigFolder()
{
    const std::string folder = GetAppDataFolder();
    if (!folder.empty()) MakeDirectoryTree(folder);
}

// "<what> <folder> could not be made (<reason>)"; when the folder that could not be made is one of
// its parents, that one is named before the reason.
std::string CouldNotBeMade(const std::string& what, const std::string& folder, const std::string& failed,
                           int error)
{
    std::string text = what + " " + plat::ExcerptPathCp1251(folder) + " could not be made (";
    if (!failed.empty() && failed != folder) text += plat::ExcerptPathCp1251(failed) + " could not be made: ";
    return text + plat::ErrorText(error) + ")";
}

// What tells one state of the file on disk from another: its identity, size and time.
// Empty when nothing stands under the name; a link that loops or leads nowhere has a stamp of
// its own, so that it is read (and refused) rather than taken for a missing file.
std::string FileStamp(const std::string& path)
{
    if (!plat::PathExists(path))
        return plat::IsNameTaken(path) ? std::string("?") : std::string();
    return std::to_string(plat::FileSize(path)) + ":" + std::to_string(plat::FileModifiedTimeNs(path)) + ":" +
           std::to_string(plat::FileIdentity(path));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Command line

void AppBase::ReadCommandLine()
{
    // The shell has split the arguments already: each one is one option.
    for (const std::string& argument : mCommandLine)
        if (auto option = SplitCommandLineArgument(argument))
            HandleCommandLineOption(option->name, option->value);
    mCommandLineRead = true;
}

void AppBase::ApplyCommandLine()
{
    if (!mCommandLineRead) ReadCommandLine();
    if (mScreensaverMode) mSingleInstance = false;
}

void AppBase::SplitCommandLine(const std::string& text)
{
    for (const CommandLineOption& option : SplitCommandLineText(text))
        HandleCommandLineOption(option.name, option.value);
}

bool AppBase::IsOwnCommandLineOption(const std::string& name)
{
    // The names HandleCommandLineOption takes.
    return name == "-crash" || name == "-screensaver" || name == "-changedir" || name == "-rus";
}

void AppBase::HandleCommandLineOption(const std::string& name, const std::string& value)
{
    if (!IsOwnCommandLineOption(name)) {
        ShowFatalError(GetString("INVALID_COMMANDLINE_PARAM", L"Invalid command line parameter: ") +
                       ToWide(name));
        ExitProgram(1);
        return;
    }
    if (name == "-crash") {
        detail::WriteThroughNull();
        // Work after the call keeps it from becoming a tail call in optimised builds, so this
        // function's frame stays on the stack that the crash report lists.
        asm volatile("" ::: "memory");
    } else if (name == "-screensaver") {
        mScreensaverMode = true;
    } else if (name == "-changedir") {
        mStartFolder = value;
    } else if (name == "-rus") {
        mStringsFile = "res\\xml\\string_rus.xml";
    }
}

// ---------------------------------------------------------------------------------------------
// Single instance

void AppBase::GuardSingleInstance()
{
    mNotifyMessage =
        plat::WM_FIRST_REGISTERED | (uint32_t(std::hash<std::string>()(mProductName + "Notify")) & 0x3FFFu);
    bool alreadyRunning = false;
    if (!mInstanceMutex.Acquire(mProductName + "Mutex", alreadyRunning)) return;
    if (alreadyRunning) {
        HandleAlreadyRunning();
        return;
    }
    // Headless runs keep their lock inside the process and talk to no other copy.
    if (!plat::IsHeadless()) mInstanceChannel.Listen(mProductName + "Notify");
}

void AppBase::HandleAlreadyRunning()
{
    if (!mSingleInstance) return;
    if (mNotifyMessage != 0 && !plat::IsHeadless()) plat::InstanceChannel::Notify(mProductName + "Notify");
    ExitProgram(0);
}

// ---------------------------------------------------------------------------------------------
// Settings

void AppBase::ResolveAppDataFolder()
{
    if (!IsWindowsVersion5OrLater()) {
        SetAppDataFolder(GetFileDirectory(plat::GetExecutablePath(), true));
        return;
    }
    std::string tried, failed;
    int error = 0;
    const std::string user = plat::UserDataFolder(&tried, &error, &failed);
    if (user.empty()) {
        // Without it the settings would be written into the current folder and no player kept.
        if (mDataFolderNeeded)
            EndWithLoadError(tried.empty()
                                 ? std::string("No per-user data folder: neither XDG_DATA_HOME nor a home "
                                               "folder is set; the settings and the player's files are kept "
                                               "there")
                                 : CouldNotBeMade("The per-user data folder", tried, failed, error) +
                                       "; the settings and the player's files are kept there");
        return;
    }
    std::string folder = user;
    if (!mDataFolderGroup.empty()) folder += "/" + mDataFolderGroup;
    folder += "/" + mProfileFolderName;
    if (mDataFolderNeeded && !plat::CreateFolderTree(folder, &error, &failed))
        EndWithLoadError(
            CouldNotBeMade("The folder of the settings and the player's files", folder, failed, error));
    // A folder that is there but cannot be entered, listed or written would hide the player and
    // the progress it holds, and take no save.
    if (mDataFolderNeeded && !plat::CanUseFolder(folder, &error))
        EndWithLoadError("The folder of the settings and the player's files " +
                         plat::ExcerptPathCp1251(folder) + " cannot be entered, read or written (" +
                         plat::ErrorText(error) + ")");
    SetAppDataFolder(folder + "/");
}

CDataFile& AppBase::Config()
{
    const std::string path = ConfigFilePath();
    const std::string stamp = FileStamp(path);
    if (mConfig && path == mConfigPath && stamp == mConfigStamp)
        return *mConfig;
    // First use, another folder, or the file changed on disk: read it (once) afresh.
    // An unreadable file that could not be kept aside takes no write, not even the table's own at
    // its end.
    if (mConfig && mConfigFlushFailed) mConfig->SetChanged(false);
    if (mConfig && mConfig->IsChanged() && !mConfigFlushFailed && !mConfig->Save())
        ReportSaveFailure(mConfigPath, mConfig->GetLastSaveError());
    mConfig = std::make_unique<CDataFile>();
    // A save that fails is told once, by ReportSaveFailure.
    mConfig->SetReportSaveFailures(false);
    mConfig->SetFileName(path);
    mConfigPath = path;
    mConfigStamp = stamp;
    if (stamp.empty())
        return *mConfig;
    std::string text;
    const plat::ReadResult result = plat::ReadRegularFile(path, kMaxSettingsFileBytes, text);
    const bool read = result.Read();
    if (read && text.find('\0') == std::string::npos) {
        mConfig->LoadFromText(text);
        // Reading marks the table changed; it is what is on disk.
        mConfig->SetChanged(false);
        return *mConfig;
    }
    // The player's settings are never replaced unseen: the file goes aside first, as
    // "config.ini.bad" or the next free name; nothing already there is replaced.
    int error = 0;
    const std::string bad = plat::MoveAsideToFreeName(path, path + ".bad", &error);
    const std::string notRead = "The settings file " + plat::ExcerptPathCp1251(path) + " could not be read (" +
                                (read ? std::string("it holds a NUL byte") : result.Reason()) + ")";
    if (!bad.empty()) {
        MsgBox(notRead + "; it was kept as " + plat::ExcerptPathCp1251(bad) + " and the default settings are used.",
               "Settings", plat::MB_ICONERROR);
    } else {
        // It cannot be moved either: nothing is written over it in this run. One message says
        // both, and stands for the failed save of this file for the rest of the run.
        mConfigFlushFailed = true;
        bool first = false;
        {
            std::lock_guard<std::mutex> lock(mSaveFailureLock);
            first = mSaveFailuresShown.insert(path).second;
        }
        if (first) {
            const std::string text = notRead + "; the built-in settings are used for this run. " +
                                     SaveFailureText(path, error, std::string());
            TraceToFile(text);
            MsgBox(text, "Save failed", plat::MB_ICONERROR);
        }
    }
    mConfigStamp = FileStamp(path);
    return *mConfig;
}

bool AppBase::FlushConfig()
{
    if (mConfigFlushFailed) {
        if (mConfig) mConfig->SetChanged(false);
        return false;
    }
    if (!mConfig || !mConfig->IsChanged())
        return true;
    MakeConfigFolder();
    if (!mConfig->Save()) {
        ReportSaveFailure(mConfigPath, mConfig->GetLastSaveError());
        return false;
    }
    mConfigStamp = FileStamp(mConfigPath);
    return true;
}

void AppBase::BeginConfigBatch() { ++mConfigBatch; }

void AppBase::EndConfigBatch()
{
    if (mConfigBatch > 0 && --mConfigBatch == 0)
        FlushConfig();
}

std::string AppBase::SaveFailureText(const std::string& path, int error, const std::string& keptAs)
{
    const std::string quoted = plat::ExcerptPathCp1251(path);
    return "Could not save " + quoted + ": " + plat::ErrorText(error) + "." +
           (keptAs.empty() ? " The file on disk was left as it was."
                           : " The file that was there could not be read; its bytes are kept in " +
                                 plat::ExcerptPathCp1251(keptAs) + ", and " + quoted + " is not there now.");
}

void AppBase::ReportSaveFailure(const std::string& path, int error, const std::string& keptAs)
{
    {
        std::lock_guard<std::mutex> lock(mSaveFailureLock);
        if (!mSaveFailuresShown.insert(path).second)
            return;
    }
    const std::string text = SaveFailureText(path, error, keptAs);
    TraceToFile(text);
    MsgBox(text, "Save failed", plat::MB_ICONERROR);
}

void AppBase::RemoveStaleTempFiles()
{
    const std::string folder = GetAppDataFolder();
    if (folder.empty())
        return;
    // The settings and the player files: "config.ini", "registry.txt", "users.dat",
    // "scores.dat" and the "profile_<NAME>.dat" files.
    const int removed = plat::RemoveStaleTempFiles(folder, [](const std::string& name) {
        return name == "config.ini" || name == "registry.txt" || name == "users.dat" || name == "scores.dat" ||
               (name.rfind("profile_", 0) == 0 && name.size() > 12 && name.compare(name.size() - 4, 4, ".dat") == 0);
    });
    if (removed > 0)
        TraceToFile("Removed " + std::to_string(removed) +
                    " temporary file(s) left by an unfinished save in " + plat::ExcerptPathCp1251(folder));
}

namespace {
struct ConfigBatchScope
{
    explicit ConfigBatchScope(AppBase& app) : app(app) { app.BeginConfigBatch(); }
    ~ConfigBatchScope() { app.EndConfigBatch(); }
    AppBase& app;
};
} // namespace

bool AppBase::ConfigReadString(const std::string& key, std::string& value)
{
    CDataFile& file = Config();
    if (!file.GetKey(key)) return false;
    value = file.GetString(key);
    return true;
}

bool AppBase::ConfigReadInt(const std::string& key, int32_t& value)
{
    CDataFile& file = Config();
    if (!file.GetKey(key)) return false;
    value = file.GetInt(key);
    return true;
}

bool AppBase::ConfigReadBool(const std::string& key, bool& value)
{
    CDataFile& file = Config();
    if (!file.GetKey(key)) return false;
    value = file.GetString(key) == "True" || file.GetInt(key) != 0;
    return true;
}

void AppBase::ConfigWriteString(const std::string& key, const std::string& value)
{
    Config().SetValue(key, value, "");
    if (mConfigBatch == 0) FlushConfig();
}

void AppBase::ConfigWriteInt(const std::string& key, int32_t value)
{
    Config().SetInt(key, value, "");
    if (mConfigBatch == 0) FlushConfig();
}

void AppBase::ConfigWriteBool(const std::string& key, bool value)
{
    Config().SetBool(key, value, "");
    if (mConfigBatch == 0) FlushConfig();
}

void AppBase::ConfigEraseValue(const std::string& key)
{
    // Removing a key does not mark the table changed; the file is saved all the same.
    CDataFile& file = Config();
    if (file.DeleteKey(key)) file.SetChanged(true);
    if (mConfigBatch == 0) FlushConfig();
}

void AppBase::ConfigEraseKey(const std::string& key)
{
    ConfigEraseValue(key);
}

void AppBase::LoadSettings()
{
    ConfigBatchScope batch(*this);
    mSettingsLoaded = true;
    const std::string key = ToNarrow(GetString("RegistryKey", ToWide(mRegistryKey)));
    if (key.empty()) return;

    int32_t value = 0;
    if (ConfigReadInt("MusicVolume", value)) mMusicVolume = value / 100.0;
    if (ConfigReadInt("SfxVolume", value)) mEffectsVolume = value / 100.0;
    if (ConfigReadInt("Muted", value)) mMuteCount = value;
    if (ConfigReadInt("ScreenMode", value))
        mWindowedRequested = value == 0;
    else
        mWindowedRequested = false;
    if (ConfigReadInt("MouseSensitivity", value)) mMouseSensitivity = float(value / 100.0);
    if (ConfigReadInt("AspectCorrection", value)) mAspectCorrectionOff = value == 0;
    if (ConfigReadInt("PreferredX", value)) mStoredWindowX = value;
    if (ConfigReadInt("PreferredY", value)) mStoredWindowY = value;
    if (ConfigReadInt("CustomCursors", value)) SetCustomCursors(value != 0);
    bool flag = false;
    if (ConfigReadBool("WaitForVSync", flag)) mWaitForVSync = flag;
    // The crash report server ("host" or "host:port"); empty unless someone writes it.
    ConfigReadString("CrashReportHost", gCrashUploadHost);
    // The code typed on the pause menu and the world map; nothing writes it.
    std::string cheatCode;
    ConfigReadString("CheatCode", cheatCode);
    ApplyCheatCodeSetting(cheatCode);

    if (!mScreensaverMode) ConfigWriteInt("InProgress", 1);
}

void AppBase::SaveSettings()
{
    ConfigBatchScope batch(*this);
    ConfigWriteInt("MusicVolume", int32_t(mMusicVolume * 100.0));
    ConfigWriteInt("SfxVolume", int32_t(mEffectsVolume * 100.0));
    ConfigWriteInt("Muted", mMuteCount > mAutomaticMuteCount ? 1 : 0);
    ConfigWriteInt("ScreenMode", mWindowedRequested ? 0 : 1);
    ConfigWriteInt("AspectCorrection", mAspectCorrectionOff ? 0 : 1);
    ConfigWriteInt("AspectNoStretch", mAspectStretch ? 0 : 1);
    ConfigWriteInt("PreferredX", mStoredWindowX);
    ConfigWriteInt("PreferredY", mStoredWindowY);
    ConfigWriteInt("CustomCursors", mCustomCursors ? 1 : 0);
    ConfigWriteInt("InProgress", 0);
    ConfigWriteBool("WaitForVSync", mWaitForVSync);
    ConfigWriteInt("MouseSensitivity", int32_t(double(mMouseSensitivity) * 100.0));
}

// ---------------------------------------------------------------------------------------------
// Registry-like store

bool AppBase::WriteRegistryValue(const std::string& valueName, uint32_t type, const void* data,
                                 uint32_t length)
{
    if (mRegistryKey.empty()) return false;
    std::string keyPath = RemoveTrailingSlash("SOFTWARE\\" + mRegistryKey);
    std::string name = valueName;
    const size_t slash = name.rfind('\\');
    if (slash != std::string::npos) {
        keyPath += '\\';
        keyPath += name.substr(0, slash);
        name = name.substr(slash + 1);
    }
    if (GetAppDataFolder().empty()) return false;
    plat::RegistryStore store(GetAppDataFolder() + "registry.txt");
    return store.SetValue(keyPath, name, type, data, length);
}

bool AppBase::WriteRegistryString(const std::string& valueName, const std::string& text)
{
    return WriteRegistryValue(valueName, plat::REG_SZ, text.data(), uint32_t(text.size()));
}

// ---------------------------------------------------------------------------------------------
// Whole per-user files

bool AppBase::WriteBytesToFile(const std::string& path, const void* data, int32_t length)
{
    if (length < 0 || (length > 0 && !data)) return false;
    MakeDirectoryTree(GetFileDirectory(path));
    return plat::WriteFileAtomic(path, std::string_view(static_cast<const char*>(data), size_t(length)));
}

bool AppBase::WriteBufferToFile(const std::string& path, const Buffer* buffer)
{
    if (!buffer) return false;
    return WriteBytesToFile(path, buffer->GetDataPtr(), int32_t(buffer->GetDataLen()));
}

bool AppBase::FileExists(const std::string& path)
{
    PakFileHandle* file = PakOpen(path, "rb");
    if (!file) return false;
    PakClose(file);
    return true;
}

bool AppBase::EraseFile(const std::string& path)
{
    return plat::RemoveFile(path);
}

} // namespace Kit
