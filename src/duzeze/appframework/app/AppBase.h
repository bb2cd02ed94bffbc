// The application object: settings and run-time state, start-up and shutdown, the fixed-step main
// loop, the loading and cursor threads, and the string table.
#pragma once

#include "duzeze/appframework/core/CriticalSection.h"
#include "duzeze/appframework/core/Ratio.h"
#include "duzeze/appframework/display/DisplayHost.h"
#include "duzeze/appframework/graphics/AppServices.h"
#include "duzeze/appframework/graphics/ImageRef.h"
#include "duzeze/appframework/graphics/SharedImageRecord.h"
#include "duzeze/appframework/resources/ResourceHost.h"
#include "duzeze/appframework/widgets/ButtonListener.h"
#include "duzeze/appframework/widgets/DialogListener.h"
#include "duzeze/appframework/widgets/WidgetHost.h"
#include "duzeze/appframework/widgets/WidgetManager.h"

#include "platform/sys/InstanceChannel.h"
#include "platform/sys/InstanceLock.h"
#include "platform/win/KeyChord.h"
#include "platform/win/Window.h"

#include <atomic>
#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class CDataFile;

namespace Kit {

class AppBase;
class Buffer;
class DDInterface;
class Dialog;
class Font;
class Image;
class MemoryImage;
class MusicInterface;
class ResourceManager;
class SoundInstance;
class SoundManager;
class Widget;

class AppBase : public ButtonListener,
                public DialogListener,
                public AppServices,
                public WidgetHost,
                public DisplayHost,
                public ResourceHost,
                public plat::WindowListener
{
public:
    // The most bytes "config.ini" may hold (8 MiB); a longer file is kept aside as one that
    // cannot be read.
    static constexpr size_t kMaxSettingsFileBytes = size_t(8) << 20;

    AppBase();
    ~AppBase() override;
    AppBase(const AppBase&) = delete;
    AppBase& operator=(const AppBase&) = delete;

    // ----- main loop -----
    // One pass of the fixed-step timing; false only when it would have slept and may not.
    virtual bool FrameStep(bool allowSleep);
    // One fixed update of the widget tree and the music.
    virtual void UpdateFrames();
    // One fixed update step, with the content-loaded hand-over first; false when nothing updated.
    virtual bool UpdateTick();
    // The fractional update of the smooth mode.
    virtual void UpdateFrameFraction(float fraction);
    // Runs until shutdown: cursor thread, main loop, waiting for loading, statistics, settings.
    virtual void RunApplication();
    virtual void RunMainLoop();
    // One step of the loop's state machine; false only while nested loops are to be left.
    bool UpdateStep(bool* updated = nullptr) override;
    // Steps until an update happened (true) or the loop is to be left (false).
    virtual bool UpdateUntilFrame();
    // Draws the dirty widgets and presents; true when a frame was presented.
    virtual bool DrawFrame();
    // Presents the screen image (all of it for null) and rebuilds a lost display.
    virtual void Redraw(const Rect* rect);

    void AccumulateElapsedTime();
    // Forgets pending time; with blockCatchUp no catching up happens for the next second.
    void ResetFrameTimer(bool blockCatchUp);
    // Deletes the widgets queued for deletion at or below the current update depth.
    void FlushDeletedWidgets();
    // Queues a widget for deletion after the current update.
    void DeferDelete(Widget* widget);
    void CheckSystemScreensaver(uint32_t now);

    // ----- start-up and shutdown -----
    virtual void InitApplication();
    int InitDisplay();
    // Callable from any thread, any number of times; only the first run on the main thread acts.
    virtual void Shutdown();
    // Ends the process with the code, after stopping and joining the application's threads.
    [[noreturn]] void ExitProgram(int code);
    virtual MusicInterface* CreateMusicInterface(plat::Window* window);
    // After the sound manager and the music interface are made: when sound is wanted and neither
    // could open the audio output, sets mNoAudioDevice and says once, on stderr and in the trace,
    // "No audio device (<the output's reason>); sound and music are off".
    void NoteMissingAudioDevice();
    // Creates (or re-creates) the main window for the current size and form, with its display.
    virtual void MakeWindow();
    // Shows the main window (without activating it while a web address waits for the browser)
    // and places a windowed one again once its frame is known.
    void ShowMainWindow();
    virtual bool OnChangeDirectory(const std::string& folder);

    // ----- command line and single instance -----
    // Applies the options the program was started with (one option per argument).
    virtual void ReadCommandLine();
    // Applies the options of a whole command-line text (without the program name).
    virtual void SplitCommandLine(const std::string& text);
    // Applies one option; an unknown one is a fatal error that ends the program with code 1.
    virtual void HandleCommandLineOption(const std::string& name, const std::string& value);
    // Whether HandleCommandLineOption takes an option of this name ("-rus"; written exactly so).
    static bool IsOwnCommandLineOption(const std::string& name);
    // The start's use of the command line: reads it unless that was done, and in screensaver mode
    // lets a second copy run (single instance off).
    void ApplyCommandLine();
    // Takes the single-instance lock; a second copy tells the first one and ends.
    void GuardSingleInstance();
    virtual void HandleAlreadyRunning();
    // The notice of a second copy (wParam 0): the main window is restored and raised.
    virtual void HandleNotifyMessage(uint32_t wParam, int32_t lParam);

    // ----- settings in "config.ini" and per-user files -----
    virtual void LoadSettings();
    virtual void SaveSettings();
    void ResolveAppDataFolder();
    // The file is read once (again only when it changed on disk) into a table with a hash index;
    // a write saves it at once, or at the end of the batch it is part of. Reads leave the value
    // alone when the key is missing. A file that cannot be read as text (a folder, no permission,
    // NUL bytes) is kept as "config.ini.bad" (or the next free name, "config.ini.bad.1" ...)
    // before anything is written, and the player is told; when it cannot be moved aside, nothing
    // is written over it in this run and that is told as a failed save.
    bool ConfigReadString(const std::string& key, std::string& value);
    bool ConfigReadInt(const std::string& key, int32_t& value);
    // "True", or any other non-zero number, is true.
    bool ConfigReadBool(const std::string& key, bool& value);
    void ConfigWriteString(const std::string& key, const std::string& value) override;
    void ConfigWriteInt(const std::string& key, int32_t value);
    void ConfigWriteBool(const std::string& key, bool value);
    void ConfigEraseValue(const std::string& key);
    void ConfigEraseKey(const std::string& key);
    // Writes made while a batch is open are saved once, when the outermost batch ends.
    void BeginConfigBatch();
    void EndConfigBatch();
    // Saves the settings now when they changed; false when the save failed (the player is told).
    bool FlushConfig();
    // A save that failed: a message box (stderr headless) with the file's path and the system's
    // reason, shown once per file per run; the file on disk stays as it was. When the file that
    // was there could not be read and was moved to `keptAs` before the save, the message says so
    // instead: nothing is left at the path, and the old bytes are in `keptAs`.
    virtual void ReportSaveFailure(const std::string& path, int error, const std::string& keptAs = std::string());
    // That message's text.
    static std::string SaveFailureText(const std::string& path, int error, const std::string& keptAs);
    // Removes the program's own temporary files left by killed saves in the data folder.
    void RemoveStaleTempFiles();
    // Values kept under the product's key of the per-user store; false when not written.
    bool WriteRegistryValue(const std::string& valueName, uint32_t type, const void* data, uint32_t length);
    bool WriteRegistryString(const std::string& valueName, const std::string& text);
    // Whole files (their folders are made); written atomically.
    bool WriteBytesToFile(const std::string& path, const void* data, int32_t length);
    // Whole files through the pak layer into and out of a byte buffer.
    bool WriteBufferToFile(const std::string& path, const Buffer* buffer);
    // True when the file opens through the pak layer (packed or on disk).
    bool FileExists(const std::string& path);
    bool EraseFile(const std::string& path);
    // The command line the program was started with (without the program name).
    void SetCommandLine(const std::vector<std::string>& args) { mCommandLine = args; }

    // Empty hooks.
    virtual void OnInitStart() {}
    virtual void OnBeforeCreateWindow() {}
    virtual void OnInitDone() {}
    virtual void OnShutdown() {}
    virtual void OnMainLoopDone() {}
    virtual void OnBeforeDisplayInit() {}
    virtual void OnAfterDisplayInit() {}
    virtual void OnContentLoaded() {}
    virtual void OnCloseRequest() {}
    virtual void OnGotFocus() {}
    virtual void OnLostFocus() {}
    void On3DTestFailed() override {}

    // ----- loading and cursor threads -----
    // Starts the loading thread once per run.
    void StartLoadingThread();
    // The loading thread's work; LoadContent should return soon once IsShuttingDown() is true.
    virtual void LoadContent() {}
    // Returns once the loading thread has finished (or was never started).
    void WaitForLoadingThread();
    void StartCursorThread();
    void CursorThreadProc();
    // Fraction of the loading tasks done (0..1).
    virtual double GetLoadingProgress();
    // Hands an error met on the loading thread to the main thread, which shows it at its next
    // update and then ends the program with exitCode when endProgram is set.
    void ReportLoadingError(const std::string& text, bool endProgram, int exitCode = kLoadErrorExitCode) override;
    // Content the program needs did not load: the error box with the text (unless that very text
    // was the last one shown) and the end of the program with kLoadErrorExitCode.
    [[noreturn]] void EndWithLoadError(const std::string& text);
    std::thread::id GetMainThreadId() const override { return mMainThreadId; }
    bool IsShuttingDown() const { return mShuttingDown.load(); }
    bool IsMainThread() const { return std::this_thread::get_id() == mMainThreadId; }

    // ----- string table -----
    std::wstring GetString(const std::string& id);
    std::wstring GetString(const std::string& id, const std::wstring& defaultText);
    void SetString(const std::string& id, const std::wstring& value);
    void SetBoolean(const std::string& id, bool value);
    void SetInteger(const std::string& id, int32_t value);
    void SetDouble(const std::string& id, double value);
    // Reads a whole file through the pak layer; false when it cannot be opened.
    bool ReadBufferFromFile(const std::string& fileName, Buffer* buffer);
    bool LoadPropertiesFile(const std::string& fileName, bool required);
    bool LoadStringTable();
    virtual bool CheckSignature(const std::vector<uint8_t>& buffer, const std::string& fileName);

    // ----- dialogs, message boxes and errors -----
    virtual Dialog* CreateDialogObject(const std::string& name, bool modal, const std::wstring& header,
                                       const std::wstring& lines, const std::wstring& footer, int buttonMode);
    virtual Dialog* ShowDialog(const std::string& name, bool modal, const std::wstring& header,
                               const std::wstring& lines, const std::wstring& footer, int buttonMode);
    virtual Dialog* GetDialog(const std::string& name);
    // Registers the dialog under its name (replacing one of that name) and adds it to the tree; a
    // dialog without a width gets half the screen's, centred, a fifth down.
    virtual void AddDialog(Dialog* dialog);
    virtual void AddDialogWithId(const std::string& name, Dialog* dialog);
    // False when the dialog was not registered.
    virtual bool KillDialog(Dialog* dialog);
    bool RemoveDialogById(const std::string& name) override;
    virtual bool RemoveDialog(const std::string& name, bool removeFromTree, bool deleteIt);
    virtual int GetDialogCount();
    virtual void OnModalDialogOpened(Dialog*) {}
    virtual void OnModalDialogClosed(Dialog*) {}
    // Deletes the widget after the current update.
    virtual void SafeDeleteWidget(Widget* widget);

    virtual void BeginPopup();
    virtual void EndPopup();
    virtual int MsgBox(const std::wstring& text, const std::wstring& title, unsigned flags);
    virtual int MsgBox(const std::string& text, const std::string& title, unsigned flags);
    // An error box; it does not end the program.
    virtual void ShowFatalError(const std::wstring& text);
    void ShowFatalError(const std::string& text) override;
    virtual void LogScreensaverError(const std::string& text);
    virtual std::string GetCrashExtraText();

    // ----- crash report -----
    // Music off, main window hidden, crashed flag set, cursor refreshed.
    virtual void OnCrash();
    // The application's lines of a crash report: product, version, time since the start, screen
    // mode and main thread id.
    virtual std::string GetCrashInfoText();
    // Extra form fields of the report upload (none in the base).
    virtual void GetCrashReportParams(std::map<std::string, std::string>& params);

    // ----- web addresses and versions -----
    // True when the browser was asked (or already is) to open the address.
    virtual bool OpenUrl(const std::string& url, bool shutDownWhenOpened);
    virtual void OnUrlOpenFailed(const std::string& url);
    virtual void OnUrlOpened(const std::string& url);
    virtual std::string GetProductVersion(const std::string& path);

    // ----- sound -----
    void PlaySound(int soundId, bool looping = false) override;
    virtual void PlaySoundPanned(int soundId, int pan);
    // The same by a name of the program-wide sound-name table (gSoundNames); a name that is not
    // there plays nothing (and gives no instance).
    virtual void PlayNamedSound(const std::string& name);
    virtual void PlayNamedSoundPanned(const std::string& name, int pan);
    virtual SoundInstance* GetNamedSoundInstance(const std::string& name);
    // Plays the sound of a resource id once; an id that is not a loaded sound plays nothing. The
    // game's application sends it through its sound player instead.
    virtual void PlaySoundResource(const std::string& soundId);
    virtual double GetMasterVolume();
    virtual double GetMusicVolume() { return mMusicVolume; }
    virtual double GetSfxVolume() { return mEffectsVolume; }
    virtual bool IsMuted() { return mMuteCount > 0; }
    virtual void SetMasterVolume(double volume);
    virtual void SetMusicVolume(double volume);
    virtual void SetSfxVolume(double volume);
    virtual void Mute(bool autoMute = false);
    virtual void Unmute(bool autoMute = false);

    // ----- clipboard (narrow text in the program's code page) -----
    void CopyToClipboard(const std::string& text) override;
    // Empty when the clipboard holds no text.
    std::string GetClipboardText() override;
    int GetHighestEditCharCode() const override { return mWideEditChars ? 255 : 127; }
    // ----- images -----
    // Decodes the file into a new display image that the caller owns; null when it cannot be read.
    // An image made from an alpha file alone takes the compose colour.
    MemoryImage* LoadImageFile(const std::string& fileName, bool rescanAlpha,
                               uint32_t alphaComposeColor = 0xFFFFFF) override;
    MemoryImage* NewSurfaceImage() override;
    bool DecodesPictureFiles() const override { return true; }
    // The same with a variant name for the decoder; the file name is not stored in the image.
    virtual MemoryImage* LoadImageFileWithVariant(const std::string& fileName, const std::string& variant,
                                                  bool rescanAlpha);
    // A handle on the shared image of (file name, variant), keys compared without regard to case.
    // The first caller of a key loads the image (a name starting with '!' gives an empty image);
    // a caller that comes while that load runs gets the record with no image yet. created (when
    // given) tells whether the key was new.
    ImageRef GetSharedImage(const std::string& fileName, const std::string& variant, bool* created,
                            uint32_t alphaComposeColor = 0xFFFFFF) override;
    // Deletes the shared images no handle holds, once a handle has asked for it.
    void CleanSharedImages();
    void RequestSharedImageCleanUp() override { mCleanUpSharedImages.store(true); }
    // The loaded image resource of that id; throws ResourceManagerException when there is none.
    Image* GetInlineImageThrow(const std::string& id) override;
    AppServices* GetImageServices() override { return this; }
    DialogListener* GetDefaultDialogListener() override { return this; }
    SoundManager* GetSoundManager() override { return mSoundManager; }
    // A new display image with a copy of the pixels of the rectangle (or of the whole image), and
    // the source's cel layout.
    MemoryImage* CopyImage(Image* image, const Rect& rect);
    MemoryImage* CopyImage(Image* image);
    virtual void FreeAllImageCaches();
    // ----- resources -----
    // Reads the resource manifest; on failure shows the error and ends the program.
    void LoadResourceManifest();
    // Shows the resource manager's error; ends the program when exitProgram is set.
    void ShowManifestError(bool exitProgram);

    // ----- cursor, display and windows -----
    void SetCursor(int cursorKind) override;
    void SetCustomCursors(bool custom);
    // Stores the software-cursor image of a kind (0-12; others are ignored).
    void SetCursorImage(int kind, Image* image);
    virtual void UpdateCursor();
    bool Is3DAccelerated() const override;
    // The display's 3-D test has run and found no failure.
    bool Is3DSupported() const;
    // The display's 3-D test has run and passed without a warning.
    bool Is3DRecommended() const;
    virtual void SwitchScreenMode(bool windowed, bool is3D, bool force);
    virtual void SetWindowedMode(bool windowed);
    virtual void ReapplyScreenMode();
    // Draws into a surface in video memory (true) or into the system-memory draw surface; a
    // change gives the widget manager the display's new screen image and redraws everything.
    virtual void SetOffscreenDrawing(bool videoMemory);
    virtual void Set3DAcceleration(bool is3D, bool reinit);
    void FetchRefreshRate();
    // Cache operations over every memory image (main thread, during display set-up).
    virtual void ApplyImageStorageOptions();
    virtual void FreeNativeImageCaches();
    bool IsScreensaverMode() const { return mScreensaverMode; }
    virtual bool IsWindowEnabled() { return !mWindowDisabled; }
    // ----- window messages -----
    // The window procedure of both windows.
    intptr_t OnWindowMessage(plat::Window& window, const plat::WindowMessage& message) override;
    intptr_t MainWindowProc(plat::Window& window, const plat::WindowMessage& message);
    // Hands the waiting messages of both windows to the window procedure.
    void PumpWindowMessages();
    // Takes the oldest queued message (all of them unless oneOnly); true when messages remain.
    bool ProcessQueuedMessage(bool oneOnly);
    void UpdateFocus();
    // Marks every key up.
    void ClearKeyStates();
    // True when Alt with the character is the application's (Enter and R).
    virtual bool IsAltKeyUsed(int character);
    // True swallows the key before it is queued.
    virtual bool PreviewKeyDown(int key, bool ctrlDown, bool altDown);
    // The developer keys while debug keys are on (Ctrl+Alt+D): F2 profiler, F3 and Shift+F3
    // overlay, F8 video report, Shift+F8 3-D switch, F10 single steps (Shift+F10 runs again,
    // Ctrl+F10 slow motion), F11 screenshot, Shift+F11 image-list dump, Alt+R live tweaks. True
    // when the key is used up (the widgets do not get it).
    virtual bool HandleDebugKey(int key);
    // The "Video Stats" box: 3-D state, image and sound counts, video and texture memory.
    virtual void ShowVideoStats();
    // The frame as "image<N>.png" in "_screenshots" of the per-user folder (N one above the
    // largest there).
    void TakeScreenshot();
    // Writes the last frame drawn as a PNG file (in 3-D the frame the window shows); false when
    // there is no frame or the file cannot be written.
    bool SaveScreenImage(const std::string& fileName);
    // Every image of the image set into "_dump" of the per-user folder: "imagelist.html" with a row
    // per image (largest memory first), "thumb<k>.jpg" and "img<k>.png".
    void DumpImageList();
    // Refresh the overlay picture: frames per second once a second, or the mouse position.
    void DrawFpsOverlay();
    void DrawMouseOverlay(int32_t x, int32_t y);

    // Dialog buttons named "ID_YES" and "ID_NO" go to the application's own button callbacks.
    void OnDialogButtonDown(std::string dialogName, ButtonWidget* button) override;
    void OnDialogButtonClicked(std::string dialogName, ButtonWidget* button) override;

    // ----- what images and drawing use of the application -----
    // Every memory image is in the image set for its whole life (guarded by the image-set lock).
    void AddMemoryImage(MemoryImage* image) override;
    void RemoveMemoryImage(MemoryImage* image) override;
    void Remove3DData(MemoryImage* image) override;
    bool ReadTexturePixels(MemoryImage& image) override;
    void LockImageSet() override { mImageSetLock.Enter(); }
    void UnlockImageSet() override { mImageSetLock.Leave(); }
    const uint8_t* GetSaturatingAddTable() const override { return mSaturatingAddTable; }
    const NativeDisplay& GetNativeDisplay() const override;

    // ----- fields, in declaration order -----
    uint32_t mRandomSeed = 0;
    std::string mDataFolderGroup;
    std::string mProductName = "Quorvale";
    std::string mProfileFolderName = mProductName;
    std::wstring mWindowTitle = L"Quorvale 1.0 beta";
    std::string mRegistryKey;
    std::string mStartFolder;
    int32_t mCatchUpBlock = 0;
    int32_t mStoredWindowX = -1;
    int32_t mStoredWindowY = -1;
    double mMusicVolume = 0.85;
    double mEffectsVolume = 0.85;
    bool mNoSound = false;
    // Sound was wanted but the audio output could not be opened (set at start-up).
    bool mNoAudioDevice = false;
    bool mUseFMOD = false;
    bool mCommandLineRead = false;
    bool mWideEditChars = true;
    plat::InstanceLock mInstanceMutex;
    bool mSingleInstance = true;
    uint32_t mNotifyMessage = 0;
    uint8_t mSaturatingAddTable[512];
    WidgetManager* mWidgetManager = nullptr;
    std::map<std::string, Dialog*> mDialogMap;
    std::list<Dialog*> mDialogList;
    std::thread::id mMainThreadId;
    // The system's id of the main thread, as crash reports print it.
    uint64_t mMainThreadSystemId = 0;
    std::atomic<bool> mCrashed{false};
    std::atomic<bool> mShuttingDown{false};
    bool mLeaveNestedLoops = false;
    bool mWindowedRequested = true;
    bool mWindowedNow = true;
    bool mDepthFallbackTaken = false;
    bool mModeFallbackTaken = false;
    bool mInitialised = false;
    uint32_t mStartTick = 0;
    std::unique_ptr<plat::Window> mMainWindow;
    std::unique_ptr<plat::Window> mInvisibleWindow;
    bool mScreensaverMode = false;
    bool mAllowMonitorPowerOff = true;
    std::list<plat::WindowMessage> mMessageQueue;
    bool mTabletPC = false;
    DDInterface* mDisplay = nullptr;
    bool mVideoMemoryDrawing = false;
    MusicInterface* mMusicInterface = nullptr;
    bool mSettingsLoaded = false;
    std::string mProductVersion;
    Image* mCursorImages[NUM_CURSORS] = {};
    bool mWaitingForBrowser = false;
    bool mShutDownWhenOpened = false;
    std::string mWaitingUrl;
    uint32_t mUrlRequestTick = 0;
    uint32_t mLastTimerTick = 0;
    uint32_t mTimerResumeTick = 0;
    int32_t mMuteCount = 0;
    int32_t mAutomaticMuteCount = 0;
    bool mMuteOnFocusLoss = false;
    std::set<MemoryImage*> mImageSet;
    CriticalSection mImageSetLock;
    std::atomic<bool> mCleanUpSharedImages{false};
    // Shared images by (upper-cased file name, upper-cased variant), guarded by the image-set lock.
    std::map<std::pair<std::string, std::string>, SharedImageRecord> mSharedImages;
    int32_t mUpdatesInARow = 0;
    int32_t mUpdateStep = 10;
    bool mDrawingTheTree = false;
    // The main loop's present of a drawn frame: Redraw(nullptr) presents only what changed.
    bool mPresentingFrame = false;
    bool mLastDrawSkipped = false;
    bool mUpdatedSinceDraw = true;
    double mStepFraction = 0.0;
    double mPendingTime = 0.0;
    uint32_t mLastElapsedCheck = 0;
    uint32_t mLastInputTick = 0;
    int32_t mSleepCount = 0;
    std::atomic<int32_t> mDrawCount{0};
    int32_t mUpdateCount = 0;
    int32_t mLoopState = 0;
    int32_t mUpdateDepth = 0;
    double mTimeScale = 1.0;
    bool mMoving = false;
    uint32_t mLastPresentStart = 0;
    std::atomic<uint32_t> mNextPresentTime{0};
    int32_t mStepMode = 0;
    int32_t mCursorKind = CURSOR_POINTER;
    SoundManager* mSoundManager = nullptr;
    const void* mHandCursor = nullptr;
    const void* mDraggingCursor = nullptr;
    std::list<std::pair<int32_t, Widget*>> mDeferredDeletions;
    bool mMouseInWindow = false;
    bool mMainLoopRunning = false;
    bool mActive = true;
    bool mMinimisedImmediate = false;
    bool mWindowDisabled = false;
    bool mHasFocus = true;
    int32_t mTotalDrawTime = 0;
    bool mOverlayShown = false;
    int32_t mOverlayMode = 0;
    int32_t mLastPresentTime = 0;
    std::atomic<bool> mLoadingThreadStarted{false};
    std::atomic<bool> mLoadingThreadFinished{false};
    std::atomic<bool> mContentLoaded{false};
    std::atomic<bool> mLoadingInProgress{false};
    std::atomic<bool> mShutdownRequested{false};
    std::atomic<bool> mCursorThreadRunning{false};
    bool mSystemCursorShown = true;
    bool mCustomCursors = false;
    bool mCursorImageChanged = false;
    bool mUnicodeWindows = false;
    float mMouseSensitivity = 1.0f;
    std::atomic<int32_t> mLoadingTaskCount{0};
    std::atomic<int32_t> mLoadingTasksDone{0};
    std::string mStringsFile = "res\\xml\\string.xml";
    // The strings file is needed (the game's): one that does not load, or that names no folder of
    // its own for the player's files in PROFILE_PATH_NAME, ends the start with kLoadErrorExitCode.
    bool mStringsNeeded = false;
    // The per-user data folder is needed (the game's): one that cannot be found or made, or that
    // this process cannot enter, list and write in, ends the start with kLoadErrorExitCode, naming
    // the folder and the reason, before anything is written.
    bool mDataFolderNeeded = false;
    bool mCloseRequested = false;
    bool mDebugKeysOn = false;
    bool mAllowMaximiseBox = false;
    bool mCtrlDown = false;
    bool mAltDown = false;
    int32_t mRefreshRate = 100;
    bool mSmoothUpdates = false;
    bool mSmoothUpdatesDropped = false;
    int32_t mFastSecondCount = 0;
    uint32_t mFastSecondStart = 0;
    int32_t mUpdatesThisSecond = 0;
    bool mWaitForVSync = false;
    bool mSoftVSyncWait = true;
    bool m3DSwitchedThisRun = false;
    Rect mDrawingArea;
    bool mAspectCorrectionOff = true;
    bool mAspectStretch = true;
    std::map<std::string, std::wstring> mStringProperties;
    std::map<std::string, bool> mBooleanProperties;
    std::map<std::string, int32_t> mIntegerProperties;
    std::map<std::string, double> mDoubleProperties;
    std::map<std::string, std::vector<std::string>> mStringArrayProperties;
    ResourceManager* mResourceManager = nullptr;

    // Library handles kept from construction to destruction (null when missing).
    const void* mVersionLibrary = nullptr;
    const void* mDirectDrawLibrary = nullptr;
    const void* mDirectSoundLibrary = nullptr;

    // The command line, without the program name.
    std::vector<std::string> mCommandLine;

    plat::InstanceChannel mInstanceChannel;
    // The frame of the last windowed main window: left, top, right, bottom.
    int mFrameBorders[4] = {0, 0, 0, 0};
    bool mScreenSaverInhibited = false;
    // Chords sent to the main window, one every 10 updates from update 10 ("--keys"; taken from
    // the program's options when the object is made).
    std::vector<plat::KeyChord> mScriptedKeys;
    // Every presented frame goes there as a PNG ("--dump-frames"; empty: none), numbered by
    // mDumpedFrames.
    std::string mDumpFramesFolder;
    int32_t mDumpedFrames = 0;

protected:
    // Draws the overlay picture at the bottom right of the screen image.
    void DrawOverlayOnScreen();
    // Frees the overlay picture and fonts (before the display goes).
    void ReleaseDebugOverlay();
    // Posts the scripted chord that is due at this update, if any.
    void SendScriptedKeys();
    // Writes the frame just presented into the dump folder, when there is one.
    void DumpPresentedFrame();
    void CursorThreadStopAndJoin();
    void ShowPendingLoadingError();

private:
    // State of the screensaver filter.
    struct ScreensaverState
    {
        bool started = false;
        bool closing = false;
        int moves = 0;
        int lastX = 0;
        int lastY = 0;
    };

    intptr_t DefaultWindowProc(plat::Window& window, const plat::WindowMessage& message);
    bool ScreensaverMessageFilter(plat::Window& window, const plat::WindowMessage& message, intptr_t& result);
    bool IsMainWindow(plat::WindowHandle handle) const;
    bool IsInvisibleWindow(plat::WindowHandle handle) const;
    void ProcessKeyDown(const plat::WindowMessage& message);
    void ProcessMouseMessage(const plat::WindowMessage& message);
    void ProcessTimerMessage();

    ScreensaverState mScreensaverState;
    std::thread mLoadingThread;
    std::thread mCursorThread;
    std::mutex mLoadingErrorLock;
    struct LoadingError
    {
        std::string text;
        bool endProgram = false;
        int exitCode = 0;
    };
    std::vector<LoadingError> mLoadingErrors;
    // The text of the last error box, so that one error is not shown twice on its way out.
    std::string mLastErrorShown;
    // "config.ini" as read, the path and the on-disk identity it was read from, and the depth of
    // open write batches.
    std::unique_ptr<CDataFile> mConfig;
    std::string mConfigPath;
    std::string mConfigStamp;
    int mConfigBatch = 0;
    bool mConfigFlushFailed = false;
    CDataFile& Config();
    // Files whose failed save was shown already.
    std::mutex mSaveFailureLock;
    std::set<std::string> mSaveFailuresShown;
    std::atomic<bool> mHasLoadingErrors{false};
    std::atomic<bool> mExiting{false};
};

} // namespace Kit

// The one application object (null outside its life).
extern Kit::AppBase* gApp;
// The program's instance handle (a token here), kept by the entry point.
extern const void* gHInstance;
// The application stands still so the system screen saver can start.
extern bool gSystemScreensaverIdle;
// The last present failed; frames only retry the present until the display is back.
extern bool gSurfaceLost;
// The next FPS refresh shows 0.
extern bool gFpsReset;
// Frames counted since the FPS overlay's last refresh, and the value it shows.
extern int32_t gFpsFrameCount;
extern int32_t gFpsShown;

// The text of a string-table entry; one pair of surrounding double quotes is removed.
std::wstring LookupString(const std::string& id);
// The font of a resource id; throws Kit::ResourceManagerException when it is not loaded.
Kit::Font* LookupFont(const std::string& id);
// The image of a resource id: null when absent, or an exception when it must exist.
Kit::Image* LookupImage(const std::string& id, bool mustExist = true);
// The sound id of a resource id: -1 when absent, or an exception when it must exist.
int LookupSound(const std::string& id, bool mustExist = true);
