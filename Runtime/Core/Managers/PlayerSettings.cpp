/*
 * Keeps the project-wide player settings: their defaults, their serialized layout and the few
 * effects they have on other systems. Reset supplies defaults, Transfer moves the fields to or
 * from data, CheckConsistency brings loaded values into range, and AwakeAfterLoad then passes the
 * stack trace types and the default cursor on. The cursor has a second route through
 * PostInitializeClass. The free functions at the end find the one instance through its game
 * manager slot and check its type.
 */
#include "Runtime/Core/Managers/PlayerSettings.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

// The first hook registers old field names, which have to be known before data that uses them is
// read. The second applies the cursor of settings that already exist by then.
MORVA_ATTACH_CLASS_WITH_HOOKS(PlayerSettings, 129, &PlayerSettings::InitializeClass,
                              &PlayerSettings::PostInitializeClass, &PlayerSettings::CleanupClass);

namespace
{
// The meta flag that asks text forms to write the value on one line.
constexpr int kFlowMappingStyleFlag = 0x200000;

// (34, 44, 54, 255) / 255.
const ColorRGBAf kDefaultSplashBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
}  // namespace

// [SECTION] Splash screen record

SplashScreenSettings::SplashScreenSettings() : m_SplashScreenLogos(kMemDynamicArray)
{
    // Fills the plain members too, so a new record is complete before any data is read into it.
    Reset();
}

void SplashScreenSettings::Reset()
{
    m_ShowMorvaSplashScreen = true;
    m_ShowMorvaSplashLogo = true;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenAnimation = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenOverlayOpacity = 1.0f;
    // A rectangle from (0, 0) to (1, 1) in texture coordinates shows the whole image, in both this
    // and the portrait variant.
    m_SplashScreenBackgroundLandscapeUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenBackgroundPortraitUvs = Rectf(0.0f, 0.0f, 1.0f, 1.0f);
    m_SplashScreenLogos.free_memory();
    // A default PPtr refers to no object, so the record starts without background images.
    m_SplashScreenBackgroundLandscape = PPtr<Texture2D>();
    m_SplashScreenBackgroundPortrait = PPtr<Texture2D>();
    m_SplashScreenBackgroundColor = kDefaultSplashBackgroundColor;
    m_VirtualRealitySplashScreen = PPtr<Texture2D>();
}

// [SECTION] PlayerSettings
PlayerSettings::PlayerSettings(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode)
{
}

// Restores defaults, base class first. productGUID, companyName, productName, cloudProjectId,
// projectName and organizationId are not assigned here and keep what they held. A new field needs
// a line here as well as in Transfer; otherwise data that lacks it leaves the earlier value in
// place.
void PlayerSettings::Reset()
{
    Super::Reset();
    AndroidProfiler = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = PPtr<Texture2D>();
    cursorHotspot = Vector2f(0.0f, 0.0f);
    // The splash record resets itself, so its defaults are kept in one place and shared with its
    // constructor.
    m_SplashScreen.Reset();
    m_HolographicTrackingLossScreen = PPtr<Texture2D>();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    m_MobileMTRendering = false;
    // Cleared first because resize gives the value 1 only to entries it adds; without this, old
    // entries would survive the reset.
    m_StackTraceTypes.clear();
    m_StackTraceTypes.resize(kStackTraceTypeCount, 1, true);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    tizenShowActivityIndicatorOnLoading = -1;
    iosAppInBackgroundBehavior = 0;
    displayResolutionDialog = 1;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = true;
    allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = true;
    allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    disableDepthAndStencilBuffers = false;
    defaultIsFullScreen = true;
    defaultIsNativeResolution = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    resizableWindow = false;
    macAppStoreCategory = "public.app-category.games";
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = false;
    xboxEnableAvatar = false;
    xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = false;
    xboxEnableFitness = false;
    visibleInBackground = false;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    // The default is not 0, which Transfer treats as an old value and turns into 1.
    macFullscreenMode = 2;
    d3d9FullscreenMode = 1;
    d3d11FullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = false;
    xboxEnableGuest = false;
    xboxEnablePIXSampling = false;
    n3dsDisableStereoscopicView = false;
    n3dsEnableSharedListOpt = true;
    n3dsEnableVSync = false;
    ignoreAlphaClear = false;
    xboxOneResolution = 0;
    xboxOneManagedLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    videoMemoryForVertexBuffers = 0;
    psp2PowerMode = 0;
    psp2AcquireBGM = true;
    wiiUTVResolution = 0;
    wiiUGamePadMSAA = 1;
    wiiUSupportsNunchuk = false;
    wiiUSupportsClassicController = false;
    wiiUSupportsBalanceBoard = false;
    wiiUSupportsMotionPlus = false;
    wiiUSupportsProController = false;
    wiiUAllowScreenCapture = true;
    wiiUControllerCount = 0;
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion = "1.0";
    preloadedAssets.clear();
    metroInputSource = 0;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = false;
    xboxOneEnable7thCore = false;
    vrSettings.Reset();
    protectGraphicsMemory = false;
    useHDRDisplay = false;
    cloudEnabled = false;
    enableNewInputSystem = false;
}

// One body serves the transfer functions instantiated by the macro below, so reading and writing
// can't drift apart. The order of the calls, together with the Align calls, is the layout: moving,
// adding or removing a field shifts what follows it for data read by position. The quoted names
// are what named forms are matched by, so renaming one calls for an entry in InitializeClass.
template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // Set ahead of the class's own fields, since it describes the layout that follows.
    transfer.SetVersion(11);

    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    // Pads after a lone bool so that the integer behind it starts on an aligned offset. The same
    // pattern recurs below wherever small fields are followed by wider ones.
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    // Text can have any length, so a string here is followed by Align before the next field.
    transfer.Align();
    transfer.Transfer(productName, "productName");
    transfer.Align();
    transfer.Transfer(defaultCursor, "defaultCursor");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kFlowMappingStyleFlag);
    // Called directly instead of through transfer.Transfer with a name, so the splash fields lie
    // at the same level as the fields around them, not in a nested record. vrSettings further down
    // is passed with a name.
    m_SplashScreen.Transfer(transfer);
    transfer.Transfer(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    transfer.Transfer(m_MobileMTRendering, "m_MobileMTRendering");
    transfer.Align();
    // The data decides the length of this array, so it can differ from kStackTraceTypeCount until
    // CheckConsistency has run.
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(tizenShowActivityIndicatorOnLoading, "tizenShowActivityIndicatorOnLoading");
    transfer.Transfer(iosAppInBackgroundBehavior, "iosAppInBackgroundBehavior");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Align();
    transfer.Transfer(defaultIsFullScreen, "defaultIsFullScreen");
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    // The stored name has spaces and differs from the member's name. It has to stay as it is for
    // existing data to be found.
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Align();
    // Nine flags in a row share the single Align after them. A flag inserted among them changes
    // the layout just as a wider field would.
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(macFullscreenMode, "macFullscreenMode");
    // Older data stored 0 for what is mode 1 now; the value written stays as it was.
    if (macFullscreenMode == 0)
        macFullscreenMode = 1;
    transfer.Transfer(d3d9FullscreenMode, "d3d9FullscreenMode");
    transfer.Transfer(d3d11FullscreenMode, "d3d11FullscreenMode");
    transfer.Align();
    // These Xbox fields are aligned one by one or in pairs, unlike the packed runs above. Merging
    // the Align calls would change the layout.
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(n3dsDisableStereoscopicView, "n3dsDisableStereoscopicView");
    transfer.Transfer(n3dsEnableSharedListOpt, "n3dsEnableSharedListOpt");
    transfer.Transfer(n3dsEnableVSync, "n3dsEnableVSync");
    transfer.Transfer(ignoreAlphaClear, "ignoreAlphaClear");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneManagedLoggingLevel, "xboxOneManagedLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(videoMemoryForVertexBuffers, "videoMemoryForVertexBuffers");
    transfer.Transfer(psp2PowerMode, "psp2PowerMode");
    transfer.Transfer(psp2AcquireBGM, "psp2AcquireBGM");
    transfer.Align();
    transfer.Transfer(wiiUTVResolution, "wiiUTVResolution");
    transfer.Transfer(wiiUGamePadMSAA, "wiiUGamePadMSAA");
    transfer.Transfer(wiiUSupportsNunchuk, "wiiUSupportsNunchuk");
    transfer.Transfer(wiiUSupportsClassicController, "wiiUSupportsClassicController");
    transfer.Transfer(wiiUSupportsBalanceBoard, "wiiUSupportsBalanceBoard");
    transfer.Transfer(wiiUSupportsMotionPlus, "wiiUSupportsMotionPlus");
    transfer.Transfer(wiiUSupportsProController, "wiiUSupportsProController");
    transfer.Transfer(wiiUAllowScreenCapture, "wiiUAllowScreenCapture");
    transfer.Align();
    transfer.Transfer(wiiUControllerCount, "wiiUControllerCount");
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Align();
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Align();
    transfer.Transfer(projectName, "projectName");
    transfer.Align();
    transfer.Transfer(organizationId, "organizationId");
    transfer.Align();
    // The last two flags close the record without an Align after them.
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNewInputSystem, "enableNewInputSystem");
}

MORVA_IMPLEMENT_TRANSFERS(PlayerSettings)

void PlayerSettings::CheckConsistency()
{
    // Repairs values that data can hold but the code can't use. A colour space of -3 becomes 0 and
    // one of 5 becomes 1, so an existing object's answer stays distinct from the -1 that
    // GetActiveColorSpace gives when there are no settings.
    Super::CheckConsistency();
    if (m_ActiveColorSpace < 0)
        m_ActiveColorSpace = 0;
    else if (m_ActiveColorSpace > 1)
        m_ActiveColorSpace = 1;
    // Entries already present are kept. A shorter array is filled up with 1 and a longer one is
    // cut.
    if (m_StackTraceTypes.size() != kStackTraceTypeCount)
        m_StackTraceTypes.resize(kStackTraceTypeCount, 1, true);
}

// Puts loaded settings into effect. The stack trace types are passed on in every mode, while the
// cursor depends on the mode and the graphics device.
void PlayerSettings::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Settings that load before the graphics device exists skip the cursor here;
    // PostInitializeClass calls ApplyDefaultCursor by itself, without this test.
    if ((mode == 1 || mode == 2) && IsGraphicsDeviceCreated())
        ApplyDefaultCursor();
    // Only entries that exist: data that skipped CheckConsistency may hold fewer.
    for (int logType = 0; logType < kStackTraceTypeCount && (size_t)logType < m_StackTraceTypes.size(); ++logType)
        SetStackTraceLogType(logType, m_StackTraceTypes[(size_t)logType]);
}

// Hands the cursor texture and its hotspot to the IMGUI module. Without the module, or when the
// reference yields no texture, it returns quietly and the cursor in use stays.
void PlayerSettings::ApplyDefaultCursor() const
{
    IIMGUI* imgui = GetIIMGUI();
    if (imgui == nullptr)
        return;
    // The reference is resolved to a plain Object and its type tested at run time. That test is
    // what justifies the cast below, because reinterpret_cast checks nothing itself.
    Object* texture = ResolveInstanceID(defaultCursor.GetInstanceID());
    if (texture == nullptr || !texture->Is<Texture2D>())
        return;
    // Texture2D is not visible here; engine classes derive singly from Object, so the
    // object's address is the texture's.
    imgui->SetDefaultCursor(reinterpret_cast<Texture2D*>(texture), cursorHotspot);
}

// Maps an orientation number to its autorotation flag. Landscape right is 2 and landscape left is
// 3, an order that callers must match.
bool PlayerSettings::IsOrientationAllowed(int orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        // The default of defaultScreenOrientation, 4, lands here too: it names no single
        // orientation, so passing it logs an error and returns false.
        default:
            LogMessage("orientation out of range", 0, "", 333, kLogModeError);
            return false;
    }
}

// Lets the command line override the stored graphics job settings. It writes the same members that
// Transfer reads and Reset restores, so it must run after them to have a lasting effect. Without
// the switch nothing changes.
void PlayerSettings::ApplyForceGfxJobsSwitch()
{
    if (!HasCommandLineArgument("force-gfx-jobs"))
        return;
    const core::string value = GetFirstValueForCommandLineArgument("force-gfx-jobs");
    // The comparison is exact. "native" gives jobs on with mode 0 and "legacy" gives jobs on with
    // mode 1. "off" only clears the flag and leaves the mode alone. Any other value, such as
    // "Native", turns jobs on and keeps the mode that was loaded.
    if (value == "native")
    {
        graphicsJobs = true;
        graphicsJobMode = 0;
    }
    else if (value == "legacy")
    {
        graphicsJobs = true;
        graphicsJobMode = 1;
    }
    else if (value == "off")
        graphicsJobs = false;
    else
        graphicsJobs = true;
}

// Each call gives the class, the old field name and the present one, so a value stored as
// "defaultWebScreenWidth" is read into defaultScreenWidthWeb. The last argument must equal the
// name used in Transfer, not merely the member's name, or the old value finds no field.
void PlayerSettings::InitializeClass()
{
    RegisterRenamedField("PlayerSettings", "defaultWebScreenWidth", "defaultScreenWidthWeb");
    RegisterRenamedField("PlayerSettings", "defaultWebScreenHeight", "defaultScreenHeightWeb");
    RegisterRenamedField("PlayerSettings", "iPhoneBundleVersion", "bundleVersion");
    RegisterRenamedField("PlayerSettings", "enableHWStatistics", "submitAnalytics");
    RegisterRenamedField("PlayerSettings", "Override IPod Music", "muteOtherAudioSources");
    RegisterRenamedField("PlayerSettings", "singlePassStereoRendering", "m_StereoRenderingPath");
}

// Covers settings that were loaded before this hook ran. If none exist yet, nothing is done, and
// AwakeAfterLoad can apply the cursor when they load.
void PlayerSettings::PostInitializeClass()
{
    if (const PlayerSettings* settings = GetPlayerSettingsIfExists())
        settings->ApplyDefaultCursor();
}

// Empty because the class hooks above allocate nothing of their own; it fills the third hook of
// the class attachment.
void PlayerSettings::CleanupClass()
{
}

// [SECTION] Free functions
PlayerSettings& GetPlayerSettings()
{
    // Requires the settings to exist, as the pointer is not tested here. Code that may run before
    // they are loaded or after they are gone should call GetPlayerSettingsIfExists and handle
    // null.
    return *GetPlayerSettingsIfExists();
}

PlayerSettings* GetPlayerSettingsIfExists()
{
    // The slot holds a general GameManager, so the type is confirmed before the downcast. An empty
    // slot and a manager of another type both give null.
    GameManager* manager = GetGameManagerIfExists(kPlayerSettingsSlot);
    return manager != nullptr && manager->Is<PlayerSettings>() ? static_cast<PlayerSettings*>(manager) : nullptr;
}

// Callers must treat -1 as "no settings" and not use it as a colour space or an index.
int GetActiveColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsIfExists();
    return settings != nullptr ? settings->GetColorSpace() : -1;
}
