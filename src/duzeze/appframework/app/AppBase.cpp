// The application object: construction, start-up, shutdown, destruction and the string table.
#include "duzeze/appframework/app/AppBase.h"
#include "duzeze/appframework/core/MemoryTracker.h"
#include "duzeze/appframework/display/D3DInterface.h"

#include "duzeze/appframework/app/CrashCatcher.h"
#include "duzeze/appframework/app/ProgramGlobals.h"
#include "duzeze/appframework/core/ProgramOptions.h"
#include "duzeze/appframework/display/DDImage.h"
#include "duzeze/appframework/display/DDInterface.h"
#include "duzeze/appframework/graphics/MemoryImage.h"
#include "duzeze/appframework/resources/ResourceManager.h"
#include "duzeze/appframework/sound/BassMusicInterface.h"
#include "duzeze/appframework/sound/DSoundManager.h"
#include "duzeze/appframework/sound/FModMusicInterface.h"
#include "duzeze/appframework/sound/MusicInterface.h"
#include "duzeze/appframework/sound/SoundInstance.h"
#include "duzeze/appframework/widgets/ButtonWidget.h"
#include "duzeze/appframework/widgets/Dialog.h"
#include "duzeze/appframework/widgets/Widget.h"

#include "duzeze/appframework/core/Buffer.h"
#include "duzeze/appframework/core/Common.h"
#include "duzeze/appframework/core/DataFile.h"
#include "duzeze/appframework/core/Random.h"
#include "duzeze/appframework/core/Trace.h"
#include "duzeze/appframework/files/PakFile.h"
#include "duzeze/appframework/files/PakInterface.h"
#include "duzeze/appframework/files/PropertiesParser.h"

#include "platform/audio/AudioOutput.h"
#include "platform/sys/Clock.h"
#include "platform/sys/CrashHooks.h"
#include "platform/sys/Excerpt.h"
#include "platform/sys/Files.h"
#include "platform/sys/SystemInfo.h"
#include "platform/sys/TextCodec.h"
#include "platform/sys/UserFolder.h"
#include "platform/win/MessageBox.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

Kit::AppBase* gApp = nullptr;
const void* gHInstance = nullptr;

namespace Kit {
namespace detail {
namespace {

// The longest name one folder or file may have on disk, in bytes.
constexpr size_t kMaxFileNameBytes = 255;

// A folder name of one path part that stays where it is put: not empty, not "." or "..", no
// separator and no character a file name cannot hold.
bool IsOwnFolderName(const std::string& name)
{
    if (name.find_first_not_of(" \t") == std::string::npos || name == "." || name == "..")
        return false;
    for (char c : name)
        if (c == '/' || c == '\\' || c == ':' || uint8_t(c) < 0x20)
            return false;
    return true;
}

// Yes or No, with the question icon and no owner window.
bool AskAboutAcceleration(AppBase& app, const char* textId, const wchar_t* defaultText)
{
    const std::wstring caption =
        L" " + app.GetString("HARDWARE_ACCEL_CONFIRMATION", L"Hardware Acceleration Confirmation");
    const std::wstring text = app.GetString(textId, defaultText);
    return plat::ShowMessageBox(plat::WideToUtf8(caption), plat::WideToUtf8(text),
                                plat::MB_YESNO | plat::MB_ICONQUESTION, nullptr) == plat::IDYES;
}

// At exit: after a 3-D switch during the run "Is3D" keeps the choice (asking first when the test
// did not recommend 3-D and it is on); when 3-D drawing went wrong, the player may turn it off.
void ConfirmAccelerationAtExit(AppBase& app)
{
    bool asked = false;
    if (app.m3DSwitchedThisRun) {
        bool stored = false;
        if (app.ConfigReadBool("Is3D", stored) || app.Is3DRecommended()) {
            app.ConfigWriteBool("Is3D", app.Is3DAccelerated());
        } else if (app.Is3DAccelerated()) {
            asked = true;
            const bool keep = AskAboutAcceleration(
                app, "HARDWARE_ACCEL_SWITCHED_ON",
                L"Hardware Acceleration was switched on during this session.\r\nIf this resulted in slower "
                L"performance, it should be switched off.\r\nWould you like to keep Hardware Acceleration "
                L"switched on?");
            app.mDisplay->mIs3D = keep;
            if (keep) app.ConfigWriteBool("Is3D", true);
        }
    }
    if (!asked && gD3DBeginSceneFailed && !app.IsScreensaverMode()) {
        const bool keep = AskAboutAcceleration(
            app, "HARDWARE_ACCEL_NOT_WORKING",
            L"Hardware Acceleration may not have been working correctly during this session.\r\nIf you noticed "
            L"graphics problems, you may want to turn off Hardware Acceleration.\r\nWould you like to keep "
            L"Hardware Acceleration switched on?");
        if (!keep) app.ConfigWriteBool("Is3D", false);
    }
}

} // namespace
} // namespace detail

AppBase::AppBase()
{
    // Narrow text goes through the program's own code-page tables; no C locale is changed.
    gApp = this;
    // The lower layers find the running application through these.
    SetApplicationServicesLookup([]() -> AppServices* { return gApp; });
    SetDefaultWidgetHostLookup([]() -> WidgetHost* { return gApp; });
    SetDefaultDisplayHostLookup([]() -> DisplayHost* { return gApp; });
    mScriptedKeys = GetProgramOptions().keys;
    mDumpFramesFolder = GetProgramOptions().dumpFramesFolder;

    mVersionLibrary = plat::LoadSystemLibrary("version.dll");
    mDirectDrawLibrary = plat::LoadSystemLibrary("ddraw.dll");
    mDirectSoundLibrary = plat::LoadSystemLibrary("dsound.dll");

    const std::string exePath = plat::GetExecutablePath().substr(0, 256);
    mProductVersion = plat::GetProductVersion(exePath);
    mStartFolder = GetFileDirectory(exePath);

    mStartTick = plat::TickCount();
    mLastPresentStart = plat::TickCount();
    mNextPresentTime.store(mLastPresentStart);

    for (int i = 0; i < 512; ++i)
        mSaturatingAddTable[i] = uint8_t(i < 256 ? i : 255);
    for (Image*& image : mCursorImages)
        image = nullptr;
    mStringsFile = "res\\xml\\string.xml";

    SetString("DIALOG_BUTTON_OK", L"OK");
    SetString("DIALOG_BUTTON_CANCEL", L"CANCEL");
    SetString("UPDATE_CHECK_TITLE", L"Update Check");
    SetString("UPDATE_CHECK_BODY", L"Checking if there are any updates available for this product ...");
    SetString("UP_TO_DATE_TITLE", L"Up to Date");
    SetString("UP_TO_DATE_BODY", L"There are no updates available for this product at this time.");
    SetString("NEW_VERSION_TITLE", L"New Version");
    SetString("NEW_VERSION_BODY",
              L"There is an update available for this product.  Would you like to visit the web site to download it?");

    SetAppServices(this);
    mWidgetManager = KIT_NEW WidgetManager(this);
    mResourceManager = KIT_NEW ResourceManager(this);

    if (plat::IsTabletPC()) {
        mTabletPC = true;
        mDisplayCursorAllowed = false;
    }
    mMainThreadSystemId = plat::CurrentThreadId();
    GetCrashCatcher().SetApplication(this);
}

AppBase::~AppBase()
{
    // A fault after this must not read the application any more.
    if (GetCrashCatcher().GetApplication() == this) GetCrashCatcher().SetApplication(nullptr);
    AppBase::Shutdown();
    WaitForLoadingThread();

    detail::ConfirmAccelerationAtExit(*this);

    for (auto& entry : mDialogMap) {
        Dialog* dialog = entry.second;
        if (mWidgetManager)
            mWidgetManager->RemoveChild(dialog);
        delete dialog;
    }
    mDialogMap.clear();
    mDialogList.clear();

    if (mInvisibleWindow) {
        mInvisibleWindow->Destroy();
        mInvisibleWindow.reset();
    }

    // Widgets still queued for deletion belong to the tree that goes now.
    for (auto& entry : mDeferredDeletions)
        delete entry.second;
    mDeferredDeletions.clear();

    delete mWidgetManager;
    mWidgetManager = nullptr;
    delete mResourceManager;
    mResourceManager = nullptr;
    // Handles must not outlive the application: the shared images go with it.
    {
        std::lock_guard<CriticalSection> lock(mImageSetLock);
        for (auto& entry : mSharedImages)
            delete entry.second.mImage.exchange(nullptr);
        mSharedImages.clear();
        mCleanUpSharedImages.store(false);
    }

    ReleaseDebugOverlay();
    delete mDisplay;
    mDisplay = nullptr;
    delete mMusicInterface;
    mMusicInterface = nullptr;
    delete mSoundManager;
    mSoundManager = nullptr;

    if (mMainWindow) {
        mMainWindow->Destroy();
        mMainWindow.reset();
    }

    WaitForLoadingThread();
    mHandCursor = nullptr;
    mDraggingCursor = nullptr;

    if (gApp == this)
        gApp = nullptr;
    if (GetAppServices() == this)
        SetAppServices(nullptr);
    mInstanceMutex.Release();
    plat::FreeSystemLibrary(mDirectDrawLibrary);
    plat::FreeSystemLibrary(mDirectSoundLibrary);
    plat::FreeSystemLibrary(mVersionLibrary);
}

// ---------------------------------------------------------------------------------------------
// Start-up

void AppBase::InitApplication()
{
    mMainThreadId = std::this_thread::get_id();
    mMainThreadSystemId = plat::CurrentThreadId();
    GetCrashCatcher().RefreshApplicationInfo();
    if (mShuttingDown.load())
        return;

    if (!mDirectDrawLibrary || !mDirectSoundLibrary) {
        MsgBox(GetString("APP_REQUIRES_DIRECTX", L"This application requires DirectX to run.  You can get DirectX at "
                                                 L"https://www.microsoft.com/directx"),
               GetString("YOU_NEED_DIRECTX", L"You need DirectX"), plat::MB_ICONERROR);
        ExitProgram(kLoadErrorExitCode);
    }

    OnInitStart();
    ApplyCommandLine();
    if (!gHInstance)
        gHInstance = this;

    if (!OnChangeDirectory(mStartFolder) && !mStartFolder.empty())
        (void)chdir(plat::NativePath(mStartFolder).c_str());

    // A missing archive is no fault: the files then come from the folder tree. One that is there
    // but cannot be used (damaged, no regular file, too long) is left out, said once with why, and
    // a file the program needs that it then cannot find says so too. One whose directory lists
    // more files than an archive may (PakInterface::kMaxArchiveEntries) ends the start with the
    // archive, the count and the limit named.
    NoteArchiveLeftOut(std::string());
    if (gPakInterface && !gPakInterface->AddPakFile("main.pak")) {
        if (!gPakInterface->DirectoryRefusal().empty())
            EndWithLoadError(gPakInterface->DirectoryRefusal());
        if (const std::string& why = gPakInterface->RefusalReason(); !why.empty()) {
            TellAndTrace("main.pak: " + why + "; the archive is left out");
            NoteArchiveLeftOut("main.pak was left out: " + why);
        }
    }

    const bool stringsRead = LoadStringTable();
    if (!stringsRead && mStringsNeeded)
        ExitProgram(kLoadErrorExitCode); // the box named the file
    mProfileFolderName = ToNarrow(LookupString("PROFILE_PATH_NAME"));
    if (mStringsNeeded && !detail::IsOwnFolderName(mProfileFolderName)) {
        std::string file = mStringsFile;
        std::replace(file.begin(), file.end(), '\\', '/');
        // Else the player's files would go straight into the per-user data folder, or out of it.
        EndWithLoadError(
            file + ": the key PROFILE_PATH_NAME " +
            (mProfileFolderName.find_first_not_of(" \t") == std::string::npos
                 ? std::string("is missing or empty")
                 : "('" + plat::ExcerptCp1251(mProfileFolderName) + "') is not the name of a single folder") +
            "; it names the folder of the player's files");
    }
    if (const size_t bytes = plat::Cp1251ToUtf8(mProfileFolderName).size();
        mStringsNeeded && bytes > detail::kMaxFileNameBytes) {
        std::string file = mStringsFile;
        std::replace(file.begin(), file.end(), '\\', '/');
        // Else every save would fail.
        EndWithLoadError(file + ": the key PROFILE_PATH_NAME is " + std::to_string(bytes) +
                         " bytes long, longer than a folder name may be (" + std::to_string(detail::kMaxFileNameBytes) +
                         " bytes); it names the folder of the player's files");
    }
    ResolveAppDataFolder();
    RemoveStaleTempFiles();
    LoadSettings();
    GetCrashCatcher().RefreshApplicationInfo();

    GuardSingleInstance();

    mRandomSeed = plat::TickCount();
    SeedRandom(mRandomSeed);
    std::srand(mRandomSeed);

    mInvisibleWindow = plat::CreateInvisibleWindow();
    mInvisibleWindow->Create(plat::WideToUtf8(mWindowTitle), 0, 0, true);
    mUnicodeWindows = !IsWindows9x();

    OnBeforeCreateWindow();
    mWidgetManager->SetDrawAndWindowRects(Rect(0, 0, mWidth, mHeight), Rect(0, 0, mWidth, mHeight));

    if (!mMainWindow)
        mMainWindow = plat::CreateWindow();
    int desktopWidth = 0, desktopHeight = 0;
    mMainWindow->GetFullScreenClientSize(desktopWidth, desktopHeight);
    if (mWindowedRequested && (mWidth >= desktopWidth || mHeight >= desktopHeight)) {
        mWindowedRequested = false;
        mDepthFallbackTaken = true;
    }

    MakeWindow();

    if (!mSoundManager)
        mSoundManager = KIT_NEW DSoundManager(mNoSound ? nullptr : mMainWindow.get(), mUseFMOD);
    SetSfxVolume(mEffectsVolume);
    mMusicInterface = CreateMusicInterface(mInvisibleWindow.get());
    SetMusicVolume(mMusicVolume);
    NoteMissingAudioDevice();

    if (mScreensaverMode)
        SetCursor(CURSOR_NONE);

    OnInitDone();
    mInitialised = true;
}

void AppBase::NoteMissingAudioDevice()
{
    // The sound manager and the music interface both open the process's audio output; when
    // neither could, every sound and song is silent, and that is said once here (not once per song).
    if (mNoSound || plat::CurrentAudioBackend())
        return;
    mNoAudioDevice = true;
    const std::string reason = plat::LastAudioOutputError();
    TellAndTrace("No audio device (" + (reason.empty() ? std::string("the output could not be opened") : reason) +
                 "); sound and music are off");
}

bool AppBase::OnChangeDirectory(const std::string&) { return false; }

MusicInterface* AppBase::CreateMusicInterface(plat::Window* window)
{
    if (mNoSound)
        return KIT_NEW MusicInterface();
    if (mUseFMOD)
        return KIT_NEW FModMusicInterface(window);
    return KIT_NEW BassMusicInterface(window);
}

int AppBase::InitDisplay()
{
    OnBeforeDisplayInit();
    FreeNativeImageCaches();
    const int result = mDisplay->InitDisplay(mMainWindow.get(), mWindowedNow);
    if (mDisplay->mRefreshRate > 0)
        mRefreshRate = mDisplay->mRefreshRate;
    if (result == DDInterface::RESULT_OK) {
        mDrawingArea = Rect((mWidth - mDisplay->mWidth) / 2, (mHeight - mDisplay->mHeight) / 2, mDisplay->mWidth,
                            mDisplay->mHeight);
        mWidgetManager->SetDrawAndWindowRects(mDrawingArea, mDisplay->mPresentationRect);
        OnAfterDisplayInit();
    }
    return result;
}

// ---------------------------------------------------------------------------------------------
// Shutdown and exit

void AppBase::Shutdown()
{
    if (mMainThreadId != std::thread::id() && !IsMainThread()) {
        mShutdownRequested.store(true);
        return;
    }
    if (mShuttingDown.load())
        return;

    mLeaveNestedLoops = true;
    mShuttingDown.store(true);
    OnShutdown();

    // Joined rather than polled: a poll sleeping on the program's clock would, on a clock that
    // only the main thread's waits move, run that clock ahead until the thread noticed.
    CursorThreadStopAndJoin();

    if (mMusicInterface)
        mMusicInterface->StopAllMusic();
    if (!mWindowedNow && mDisplay)
        mDisplay->RestoreDisplayMode();
    if (mMainWindow)
        mMainWindow->Hide();
    if (mSettingsLoaded)
        SaveSettings();
}

void AppBase::CursorThreadStopAndJoin()
{
    if (mCursorThread.joinable() && mCursorThread.get_id() != std::this_thread::get_id())
        mCursorThread.join();
}

void AppBase::ExitProgram(int code)
{
    mExiting.store(true);
    mShuttingDown.store(true);
    CursorThreadStopAndJoin();
    if (mLoadingThread.joinable() && mLoadingThread.get_id() != std::this_thread::get_id())
        mLoadingThread.join();
    std::exit(code);
}

// ---------------------------------------------------------------------------------------------
// String table

std::wstring AppBase::GetString(const std::string& id)
{
    auto it = mStringProperties.find(id);
    return it == mStringProperties.end() ? std::wstring() : it->second;
}

std::wstring AppBase::GetString(const std::string& id, const std::wstring& defaultText)
{
    auto it = mStringProperties.find(id);
    return it == mStringProperties.end() ? defaultText : it->second;
}

void AppBase::SetString(const std::string& id, const std::wstring& value) { mStringProperties[id] = value; }

void AppBase::SetBoolean(const std::string& id, bool value) { mBooleanProperties[id] = value; }

void AppBase::SetInteger(const std::string& id, int32_t value) { mIntegerProperties[id] = value; }

void AppBase::SetDouble(const std::string& id, double value) { mDoubleProperties[id] = value; }

bool AppBase::ReadBufferFromFile(const std::string& fileName, Buffer* buffer)
{
    PakFileHandle* file = PakOpen(fileName, "rb");
    if (!file)
        return false;
    std::vector<uint8_t> bytes;
    uint8_t block[16384];
    size_t n;
    while ((n = PakRead(block, 1, sizeof block, file)) > 0)
        bytes.insert(bytes.end(), block, block + n);
    PakClose(file);
    buffer->Clear();
    buffer->SetData(bytes.data(), bytes.size());
    return true;
}

bool AppBase::LoadPropertiesFile(const std::string& fileName, bool required)
{
    Buffer buffer;
    if (!ReadBufferFromFile(fileName, &buffer)) {
        if (!required)
            return true;
        // A file that is there but was refused (a FIFO, a device, too long) says why; one that is
        // not there, that the archive was left out and why, when it was.
        const std::string refused = PakOpenRefusal(fileName);
        const std::string leftOut = ArchiveLeftOut();
        ShowFatalError(GetString("UNABLE_OPEN_PROPERTIES", L"Unable to open properties file ") +
                       ToWide(fileName) +
                       ToWide(!refused.empty()   ? ": " + refused
                              : !leftOut.empty() ? " (" + leftOut + ")"
                                                 : std::string()));
        return false;
    }
    PropertyTables tables;
    tables.setString = [this](const std::string& id, const std::wstring& value) { SetString(id, value); };
    tables.addStringArray = [this](const std::string& id, const std::vector<std::string>& items) {
        mStringArrayProperties.emplace(id, items);
    };
    tables.setBoolean = [this](const std::string& id, bool value) { SetBoolean(id, value); };
    tables.setInteger = [this](const std::string& id, int32_t value) { SetInteger(id, value); };
    tables.setDouble = [this](const std::string& id, double value) { SetDouble(id, value); };
    PropertiesParser parser(std::move(tables));
    if (!parser.ParseBuffer(buffer)) {
        std::string shown = fileName;
        std::replace(shown.begin(), shown.end(), '\\', '/');
        ShowFatalError(ToWide(shown + ": ") + parser.GetErrorText());
        return false;
    }
    return true;
}

bool AppBase::LoadStringTable() { return LoadPropertiesFile(mStringsFile, true); }

bool AppBase::CheckSignature(const std::vector<uint8_t>&, const std::string&) { return false; }

// ---------------------------------------------------------------------------------------------
// Sound

void AppBase::PlaySound(int soundId, bool looping)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(soundId))
        instance->Play(looping, true);
}

void AppBase::PlaySoundResource(const std::string& soundId)
{
    if (!mResourceManager)
        return;
    const int id = mResourceManager->GetSound(soundId);
    if (id >= 0)
        PlaySound(id);
}

void AppBase::PlaySoundPanned(int soundId, int pan)
{
    if (!mSoundManager)
        return;
    if (SoundInstance* instance = mSoundManager->GetSoundInstance(soundId)) {
        instance->SetPan(pan);
        instance->Play(false, true);
    }
}

namespace {

// The id of a name in the sound-name table, -1 when it is not there.
int NamedSoundId(const std::string& name)
{
    const auto found = gSoundNames.find(name);
    return found == gSoundNames.end() ? -1 : int(found->second);
}

} // namespace

void AppBase::PlayNamedSound(const std::string& name)
{
    const int id = NamedSoundId(name);
    if (id != -1) PlaySound(id, false);
}

void AppBase::PlayNamedSoundPanned(const std::string& name, int pan)
{
    const int id = NamedSoundId(name);
    if (id != -1) PlaySoundPanned(id, pan);
}

SoundInstance* AppBase::GetNamedSoundInstance(const std::string& name)
{
    const int id = NamedSoundId(name);
    if (id == -1 || !mSoundManager) return nullptr;
    return mSoundManager->GetSoundInstance(id);
}

double AppBase::GetMasterVolume() { return mSoundManager ? mSoundManager->GetMasterVolume() : 0.0; }

void AppBase::SetMasterVolume(double volume)
{
    if (mSoundManager)
        mSoundManager->SetMasterVolume(volume);
}

void AppBase::SetMusicVolume(double volume)
{
    mMusicVolume = volume;
    if (mMusicInterface)
        mMusicInterface->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void AppBase::SetSfxVolume(double volume)
{
    mEffectsVolume = volume;
    if (mSoundManager)
        mSoundManager->SetVolume(mMuteCount > 0 ? 0.0 : volume);
}

void AppBase::Mute(bool autoMute)
{
    ++mMuteCount;
    if (autoMute)
        ++mAutomaticMuteCount;
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mEffectsVolume);
}

void AppBase::Unmute(bool autoMute)
{
    // An automatic unmute with no automatic mute left changes no count (it would take back a
    // mute the user chose); the volumes are re-applied in every case.
    if (mMuteCount > 0 && (!autoMute || mAutomaticMuteCount > 0)) {
        --mMuteCount;
        if (autoMute)
            --mAutomaticMuteCount;
    }
    SetMusicVolume(mMusicVolume);
    SetSfxVolume(mEffectsVolume);
}

// ---------------------------------------------------------------------------------------------
// Dialog buttons and images

void AppBase::AddMemoryImage(MemoryImage* image)
{
    std::lock_guard<CriticalSection> lock(mImageSetLock);
    mImageSet.insert(image);
}

void AppBase::RemoveMemoryImage(MemoryImage* image)
{
    std::lock_guard<CriticalSection> lock(mImageSetLock);
    Remove3DData(image);
    mImageSet.erase(image);
}

void AppBase::Remove3DData(MemoryImage* image)
{
    if (mDisplay && image && image->mTextureData) mDisplay->RemoveTextureData(image);
}

bool AppBase::ReadTexturePixels(MemoryImage& image)
{
    return mDisplay && mDisplay->mD3DInterface && mDisplay->mD3DInterface->ReadTexturePixels(&image);
}

const NativeDisplay& AppBase::GetNativeDisplay() const
{
    static const NativeDisplay kDefault;
    return mDisplay && mDisplay->mBitsPerPixel != 0 ? static_cast<const NativeDisplay&>(*mDisplay) : kDefault;
}


void AppBase::OnDialogButtonDown(std::string, ButtonWidget* button)
{
    if (button && (button->mName == "ID_YES" || button->mName == "ID_NO"))
        OnButtonDown(button);
}

void AppBase::OnDialogButtonClicked(std::string, ButtonWidget* button)
{
    if (button && (button->mName == "ID_YES" || button->mName == "ID_NO"))
        OnButtonClicked(button);
}

} // namespace Kit

std::wstring LookupString(const std::string& id)
{
    if (!gApp)
        return std::wstring();
    std::wstring text = gApp->GetString(id);
    // One pair of surrounding quotes goes; a lone quote is both ends of the pair and leaves nothing.
    if (!text.empty() && text.front() == L'"' && text.back() == L'"')
        return text.size() >= 2 ? text.substr(1, text.size() - 2) : std::wstring();
    return text;
}
