#pragma once
// [SECTION] PlayerSettings: the project's player settings.
// Global game manager, class ID 129, serialization version 11, slot 0 of the game-manager
// table: product identity, screen defaults and allowed orientations, colour space, stereo
// path, threading switches, stack-trace levels, the default cursor, the splash screen and
// VR device settings, and a long tail of other platforms' settings that are only carried
// through the file. Readers use the fields by field name; the few rules live below.
//
// Sections: records, the class, free functions.
//
// Loaded with the global managers before the frame loop starts and read-only afterwards,
// except for the graphics start-up's "force-gfx-jobs" switch (ApplyForceGfxJobsSwitch).
// Main thread. The project identifiers (productGUID, cloudProjectId, organizationId) are
// never logged.

#include <stdint.h>

#include "Runtime/Core/Managers/GUID.h"
#include "Runtime/Core/Managers/SplashScreenSettings.h"
#include "Runtime/Core/Managers/VRSettings.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

class Texture2D;

// [SECTION] Records
// The allowed aspect ratios; stored "4:3", "5:4", "16:10", "16:9", "Others", then aligned.
struct AspectRatios
{
    bool others = true;
    bool aspect4by3 = true;
    bool aspect5by4 = true;
    bool aspect16by10 = true;
    bool aspect16by9 = true;

    static constexpr bool kMightContainPPtr = false;
    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(aspect4by3, "4:3");
        transfer.Transfer(aspect5by4, "5:4");
        transfer.Transfer(aspect16by10, "16:10");
        transfer.Transfer(aspect16by9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

// [SECTION] The class
class PlayerSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(PlayerSettings, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 129, kStackTraceTypeCount = 6 };
    // Empty strings and arrays, zero GUID, null references, every aspect ratio allowed,
    // other values zero (the splash and VR records hold their Reset values).
    PlayerSettings(MemLabelIdentifier label, CreationMode mode);

    // Every value of the field table; the identity strings and the GUID are kept.
    void Reset() override;
    // Colour space into 0..1; exactly kStackTraceTypeCount stack-trace entries (missing
    // ones 1).
    void CheckConsistency() override;
    // Modes 1 and 2 with a graphics device: the default cursor goes to the cursor state.
    // Always: the log system takes the stack-trace levels.
    void AwakeAfterLoad(int mode) override;

    // Orientation 0 portrait, 1 portrait upside down, 2 landscape right, 3 landscape left;
    // any other value logs "orientation out of range" and answers false.
    bool IsOrientationAllowed(int orientation) const;
    // 0 gamma, 1 linear.
    int GetColorSpace() const { return m_ActiveColorSpace; }

    // The graphics start-up, before it creates the device: with "force-gfx-jobs" on the
    // command line, "native" turns graphics jobs on in mode 0, "legacy" on in mode 1, "off"
    // turns them off; any other value (or none) turns them on and keeps the mode.
    void ApplyForceGfxJobsSwitch();

    // Class hooks: the former field names; at graphics start the default cursor; nothing.
    static void InitializeClass();
    static void PostInitializeClass();
    static void CleanupClass();

    // [SECTION] Fields in stored order (the splash fields are stored after cursorHotspot).
    GUID productGUID;
    bool AndroidProfiler = false;
    int defaultScreenOrientation = 0;  // 0..3 as IsOrientationAllowed, 4 automatic rotation
    int targetDevice = 0;
    bool useOnDemandResources = false;
    int accelerometerFrequency = 0;  // updates per second; 0 or less: off
    core::string companyName;
    core::string productName;
    PPtr<Texture2D> defaultCursor;
    Vector2f cursorHotspot{0.0f, 0.0f};
    SplashScreenSettings m_SplashScreen;
    PPtr<Texture2D> m_HolographicTrackingLossScreen;
    int defaultScreenWidth = 0;
    int defaultScreenHeight = 0;
    int defaultScreenWidthWeb = 0;
    int defaultScreenHeightWeb = 0;
    int m_StereoRenderingPath = 0;
    int m_ActiveColorSpace = 0;
    bool m_MTRendering = false;
    bool m_MobileMTRendering = false;
    dynamic_array<int> m_StackTraceTypes{kMemDynamicArray};  // per log type: error, assert, warning, log, exception, one more
    int iosShowActivityIndicatorOnLoading = 0;
    int androidShowActivityIndicatorOnLoading = 0;
    int tizenShowActivityIndicatorOnLoading = 0;
    int iosAppInBackgroundBehavior = 0;  // 0 and 1 (compared unsigned) pause on resign-active
    int displayResolutionDialog = 0;
    bool iosAllowHTTPDownload = false;
    bool allowedAutorotateToPortrait = false;
    bool allowedAutorotateToPortraitUpsideDown = false;
    bool allowedAutorotateToLandscapeRight = false;
    bool allowedAutorotateToLandscapeLeft = false;
    bool useOSAutorotation = false;
    bool use32BitDisplayBuffer = false;
    bool disableDepthAndStencilBuffers = false;
    bool defaultIsFullScreen = false;
    bool defaultIsNativeResolution = false;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool muteOtherAudioSources = false;
    bool prepareIOSForRecording = false;  // stored as "Prepare IOS For Recording"
    bool submitAnalytics = false;
    bool usePlayerLog = false;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool resizableWindow = false;
    core::string macAppStoreCategory;
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = false;
    int graphicsJobMode = 0;  // 0 native, 1 legacy
    int macFullscreenMode = 0;  // a stored 0 reads as 1
    int d3d9FullscreenMode = 0;
    int d3d11FullscreenMode = 0;
    unsigned int xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool n3dsDisableStereoscopicView = false;
    bool n3dsEnableSharedListOpt = false;
    bool n3dsEnableVSync = false;
    bool ignoreAlphaClear = false;
    int xboxOneResolution = 0;
    int xboxOneManagedLoggingLevel = 0;
    int xboxOneLoggingLevel = 0;
    int videoMemoryForVertexBuffers = 0;
    int psp2PowerMode = 0;
    bool psp2AcquireBGM = false;
    int wiiUTVResolution = 0;
    int wiiUGamePadMSAA = 0;
    bool wiiUSupportsNunchuk = false;
    bool wiiUSupportsClassicController = false;
    bool wiiUSupportsBalanceBoard = false;
    bool wiiUSupportsMotionPlus = false;
    bool wiiUSupportsProController = false;
    bool wiiUAllowScreenCapture = false;
    int wiiUControllerCount = 0;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets{kMemDynamicArray};
    int metroInputSource = 0;  // an enumeration, kept as its stored int
    bool m_HolographicPauseOnTrackingLoss = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool xboxOneEnable7thCore = false;
    VRSettings vrSettings;
    bool protectGraphicsMemory = false;
    bool useHDRDisplay = false;
    core::string cloudProjectId;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled = false;
    bool enableNewInputSystem = false;

protected:
    ~PlayerSettings() override {}

private:
    // The default cursor, when it resolves to a texture, to the cursor state (when the GUI
    // module is present).
    void ApplyDefaultCursor() const;
};

// [SECTION] Free functions
// Slot 0 of the game-manager table; the caller relies on it being loaded.
PlayerSettings& GetPlayerSettings();
// Null before the managers are loaded.
PlayerSettings* GetPlayerSettingsIfExists();
