// Player settings with their splash and VR records: Reset values, the binary image and
// type tree, every transfer kind, the stored-value repairs, former field names, the
// orientation query, the "force-gfx-jobs" switch, the default cursor and the colour space.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/Serialize/RenamedFields.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace player_settings_tests
{

using managertest::Hex;
using managertest::ScopedObject;
using serializetest::LogCapture;

namespace
{
// [SECTION] The Reset image, field by field (offsets in the comments).
const char kResetPlayerSettingsImage[] =
    "00000000 00000000 00000000 00000000"  //   0 productGUID
    "00000000"                             //  16 AndroidProfiler, padded
    "04000000 02000000"                    //  20 defaultScreenOrientation 4, targetDevice 2
    "00000000"                             //  28 useOnDemandResources, padded
    "3c000000"                             //  32 accelerometerFrequency 60
    "00000000 00000000"                    //  36 companyName, productName
    "00000000 00000000 00000000"           //  44 defaultCursor
    "00000000 00000000"                    //  56 cursorHotspot
    // 64: the splash block, 124 bytes
    "8988083e b1b0303e d9d8583e 0000803f"  //  64 m_SplashScreenBackgroundColor
    "01010000"                             //  80 both show switches, padded
    "0000803f"                             //  84 m_SplashScreenOverlayOpacity
    "01000000 01000000 00000000"           //  88 animation 1, logo style 1, draw mode 0
    "0000803f 0000803f 0000803f 0000803f"  // 100 both zooms, both aspects
    "00000000 00000000 0000803f 0000803f"  // 116 landscape uvs
    "00000000 00000000 0000803f 0000803f"  // 132 portrait uvs
    "00000000"                             // 148 m_SplashScreenLogos
    "00000000 00000000 00000000"           // 152 background landscape
    "00000000 00000000 00000000"           // 164 background portrait
    "00000000 00000000 00000000"           // 176 VR splash screen
    "00000000 00000000 00000000"           // 188 m_HolographicTrackingLossScreen
    "00040000 00030000 c0030000 58020000"  // 200 1024, 768, 960, 600
    "00000000 00000000"                    // 216 m_StereoRenderingPath, m_ActiveColorSpace
    "01000000"                             // 224 m_MTRendering, m_MobileMTRendering, padded
    "06000000 01000000 01000000 01000000"  // 228 m_StackTraceTypes: six 1s
    "01000000 01000000 01000000"
    "ffffffff ffffffff ffffffff"           // 256 the three activity indicators
    "00000000 01000000"                    // 268 iosAppInBackgroundBehavior, displayResolutionDialog
    "01010101 01010100"                    // 276 booleans 27-34
    "01010000 00000101 00000000"           // 284 booleans 35-45, padded to 12
    "19000000 7075626c 69632e61 70702d63"  // 296 macAppStoreCategory
    "61746567 6f72792e 67616d65 73000000"
    "00000000 00000000 01000000"           // 328 booleans 47-55, padded
    "00000000 02000000 01000000 01000000"  // 340 job mode 0, mac 2, d3d9 1, d3d11 1
    "00000000"                             // 356 xboxSpeechDB
    "00000000 00000000 00000000"           // 360 three padded booleans
    "00010000"                             // 372 booleans 64-67
    "00000000 00000000 01000000 00000000"  // 376 xbox one resolution and logging, video memory
    "00000000"                             // 392 psp2PowerMode
    "01000000"                             // 396 psp2AcquireBGM, padded
    "00000000 01000000"                    // 400 wiiUTVResolution, wiiUGamePadMSAA 1
    "00000000 00010000"                    // 408 the six wiiU booleans, padded
    "00000000"                             // 416 wiiUControllerCount
    "01010101 01000000"                    // 420 m_SupportedAspectRatios, padded
    "03000000 312e3000"                    // 428 bundleVersion "1.0"
    "00000000"                             // 436 preloadedAssets
    "00000000"                             // 440 metroInputSource
    "01000000"                             // 444 three booleans, padded
    "00000000 00000000 00000000 00000000"  // 448 vrSettings: cardboard, daydream
    "01000000"                             // 464 hololens depthFormat 1
    "00000000 00000000"                    // 468 protectGraphicsMemory, useHDRDisplay, padded
    "00000000 00000000 00000000"           // 476 cloudProjectId, projectName, organizationId
    "0000";                                // 488 cloudEnabled, enableNewInputSystem

// The range is not checked: offset + size must lie within the bytes, or the iterators run past the
// end.
std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t offset, size_t size)
{
    return std::vector<uint8_t>(bytes.begin() + (long)offset, bytes.begin() + (long)(offset + size));
}

// The remapping callback. The none ID stays as it is, so an empty reference does not turn into a
// reference to object 1000; -40 becomes 960.
InstanceID ShiftID(InstanceID id)
{
    return id == kInstanceIDNone ? id : id + 1000;
}

// A settings object unlike the reset one in every kind of field.
void FillSettings(PlayerSettings& settings)
{
    // Reset leaves the identity strings and the GUID alone, so those are assigned below rather
    // than expected from here.
    settings.Reset();
    settings.productGUID.data[1] = 0xDEADBEEF;
    settings.companyName = "Orlavo";
    settings.productName = "Tables";
    // Each reference in this function gets its own ID, which lets the remapping test read the
    // visiting order from the IDs alone.
    settings.defaultCursor.SetInstanceID(-40);
    settings.cursorHotspot = Vector2f(3.5f, -2.0f);
    settings.m_SplashScreen.m_SplashScreenAnimation = 2;
    settings.m_SplashScreen.m_SplashScreenOverlayOpacity = 0.25f;
    settings.m_SplashScreen.m_SplashScreenBackgroundPortraitUvs = Rectf(0.1f, 0.2f, 0.7f, 0.8f);
    // One local serves both entries: it is pushed, changed and pushed again, and the first entry
    // keeps -42 and 1.5.
    SplashScreenLogo logo;
    logo.logo.SetInstanceID(-42);
    logo.duration = 1.5f;
    settings.m_SplashScreen.m_SplashScreenLogos.PushBack(logo);
    logo.logo.SetInstanceID(-44);
    logo.duration = 4.0f;
    settings.m_SplashScreen.m_SplashScreenLogos.PushBack(logo);
    settings.m_SplashScreen.m_SplashScreenBackgroundLandscape.SetInstanceID(-46);
    settings.m_SplashScreen.m_SplashScreenBackgroundPortrait.SetInstanceID(-48);
    settings.m_SplashScreen.m_VirtualRealitySplashScreen.SetInstanceID(-50);
    settings.m_HolographicTrackingLossScreen.SetInstanceID(-52);
    settings.m_ActiveColorSpace = 1;
    // Index 2 exists because Reset has just made six entries.
    settings.m_StackTraceTypes[2] = 2;
    settings.iosAppInBackgroundBehavior = -1;
    settings.runInBackground = true;
    settings.muteOtherAudioSources = true;
    settings.prepareIOSForRecording = true;
    settings.macAppStoreCategory = "public.app-category.card-games";
    settings.graphicsJobs = true;
    settings.graphicsJobMode = 1;
    // Must not be 0. A stored 0 reads back as 1, and the bytes written after a round trip would
    // then differ from the first ones.
    settings.macFullscreenMode = 3;
    // The top bit is set, so a field handled as a signed or narrower number would show.
    settings.xboxSpeechDB = 0x80000001u;
    settings.m_SupportedAspectRatios.aspect5by4 = false;
    settings.m_SupportedAspectRatios.others = false;
    settings.bundleVersion = "2.4.1";
    // Two assets, so both the element count and the order of the list are exercised.
    settings.preloadedAssets.PushBack(PPtr<Object>::FromInstanceID(-54));
    settings.preloadedAssets.PushBack(PPtr<Object>::FromInstanceID(-56));
    settings.metroInputSource = 2;
    settings.vrSettings.cardboard.depthFormat = 2;
    settings.vrSettings.cardboard.enableTransitionView = true;
    // Differs from the cardboard and hololens values of the same field name, so a mix-up between
    // the three records is visible.
    settings.vrSettings.daydream.depthFormat = 7;
    settings.vrSettings.daydream.useSustainedPerformanceMode = true;
    settings.vrSettings.hololens.depthFormat = 3;
    settings.cloudProjectId = "project-7";
    settings.organizationId = "org-9";
    settings.enableNewInputSystem = true;
}

// [SECTION] Expected tree, written out from the stored form.
struct TreeText
{
    // Grows by whole lines. The tests compare it as one string, so spacing, order and the final
    // newline all count.
    std::string text;

    // Indents by two spaces for each depth, so depth 3 starts after six spaces. Returning the
    // object lets calls be chained in stored order.
    TreeText& Line(int depth, const std::string& line)
    {
        text += std::string((size_t)depth * 2, ' ') + line + "\n";
        return *this;
    }
    // A leaf with its byte size. The flags are text and are copied as given, so they must be
    // spelled exactly as the dump prints them, "0x0" included.
    TreeText& Basic(int depth, const char* type, const char* name, int size, const char* flags = "0x0")
    {
        return Line(depth, std::string(type) + " " + name + " size=" + std::to_string(size) + " flags=" + flags);
    }
    // This helper and the Int, Float, String and Rect ones write at depth 1, directly below the
    // root. Nested fields go through Basic, Line or Reference with a depth of their own.
    TreeText& Bool(const char* name, const char* flags = "0x0") { return Basic(1, "bool", name, 1, flags); }
    TreeText& Int(const char* name, const char* flags = "0x0") { return Basic(1, "int", name, 4, flags); }
    TreeText& Float(const char* name) { return Basic(1, "float", name, 4); }
    // A string takes four lines: the string itself, its array, the element count and one
    // character. Size -1 stands on the two whose length varies.
    TreeText& String(const char* name)
    {
        Line(1, std::string("string ") + name + " size=-1 flags=0x4000");
        Line(2, "Array Array size=-1 array flags=0x1");
        Basic(3, "int", "size", 4, "0x1");
        return Basic(3, "char", "data", 1, "0x1");
    }
    // The 12 bytes are the 4-byte file number and the 8-byte path number, which follow one level
    // deeper.
    TreeText& Reference(int depth, const char* type, const char* name)
    {
        Line(depth, std::string(type) + " " + name + " size=12 flags=0x0");
        Basic(depth + 1, "int", "m_FileID", 4);
        return Basic(depth + 1, "SInt64", "m_PathID", 8);
    }
    // Four floats of 4 bytes make the 16.
    TreeText& Rect(const char* name)
    {
        Line(1, std::string("Rectf ") + name + " size=16 flags=0x0");
        for (const char* field : {"x", "y", "width", "height"})
            Basic(2, "float", field, 4);
        return *this;
    }
};

// Built by hand in the order the fields are stored. A field added, moved or renamed in the
// settings must be changed here and in the byte image above, because the two describe the same
// layout.
std::string ExpectedPlayerSettingsTree()
{
    TreeText t;
    t.Line(0, "PlayerSettings Base size=-1 version=11 flags=0x8000");
    t.Line(1, "GUID productGUID size=16 flags=0x0");
    for (const char* word : {"data[0]", "data[1]", "data[2]", "data[3]"})
        t.Basic(2, "unsigned int", word, 4);
    // Compare with the byte image: a bool that carries 0x4000, such as AndroidProfiler, is
    // followed by padding there when it does not end on a multiple of four.
    t.Bool("AndroidProfiler", "0x4000").Int("defaultScreenOrientation").Int("targetDevice");
    t.Bool("useOnDemandResources", "0x4000").Int("accelerometerFrequency", "0x4000");
    t.String("companyName").String("productName");
    t.Reference(1, "PPtr<Texture2D>", "defaultCursor");
    t.Line(1, "Vector2f cursorHotspot size=8 flags=0x200000");
    t.Basic(2, "float", "x", 4, "0x200000").Basic(2, "float", "y", 4, "0x200000");
    // The splash fields, inline.
    t.Line(1, "ColorRGBA m_SplashScreenBackgroundColor size=16 flags=0x0");
    // Four floats, which add up to the colour's 16 bytes.
    for (const char* channel : {"r", "g", "b", "a"})
        t.Basic(2, "float", channel, 4);
    // These stand at depth 1 like the player's own fields. The splash record has no node of its
    // own, so its names share one level with the others and must not collide with them.
    t.Bool("m_ShowMorvaSplashScreen").Bool("m_ShowMorvaSplashLogo", "0x4000");
    t.Float("m_SplashScreenOverlayOpacity").Int("m_SplashScreenAnimation").Int("m_SplashScreenLogoStyle");
    t.Int("m_SplashScreenDrawMode", "0x4000");
    t.Float("m_SplashScreenBackgroundAnimationZoom").Float("m_SplashScreenLogoAnimationZoom");
    t.Float("m_SplashScreenBackgroundLandscapeAspect").Float("m_SplashScreenBackgroundPortraitAspect");
    t.Rect("m_SplashScreenBackgroundLandscapeUvs").Rect("m_SplashScreenBackgroundPortraitUvs");
    t.Line(1, "vector m_SplashScreenLogos size=-1 flags=0x8000");
    t.Line(2, "Array Array size=-1 array flags=0x8000");
    t.Basic(3, "int", "size", 4);
    // 16 is the 12-byte reference plus the 4-byte duration.
    t.Line(3, "SplashScreenLogo data size=16 flags=0x8000");
    t.Reference(4, "PPtr<Sprite>", "logo");
    t.Basic(4, "float", "duration", 4, "0x4000");
    t.Reference(1, "PPtr<Texture2D>", "m_SplashScreenBackgroundLandscape");
    t.Reference(1, "PPtr<Texture2D>", "m_SplashScreenBackgroundPortrait");
    t.Reference(1, "PPtr<Texture2D>", "m_VirtualRealitySplashScreen");
    // The player fields again.
    t.Reference(1, "PPtr<Texture2D>", "m_HolographicTrackingLossScreen");
    t.Int("defaultScreenWidth").Int("defaultScreenHeight").Int("defaultScreenWidthWeb").Int("defaultScreenHeightWeb");
    t.Int("m_StereoRenderingPath").Int("m_ActiveColorSpace");
    t.Bool("m_MTRendering").Bool("m_MobileMTRendering", "0x4000");
    t.Line(1, "vector m_StackTraceTypes size=-1 flags=0x0");
    t.Line(2, "Array Array size=-1 array flags=0x0");
    // The element is described once, whatever the number of entries; the six levels of a reset
    // object do not appear in the tree.
    t.Basic(3, "int", "size", 4).Basic(3, "int", "data", 4);
    t.Int("iosShowActivityIndicatorOnLoading").Int("androidShowActivityIndicatorOnLoading");
    t.Int("tizenShowActivityIndicatorOnLoading").Int("iosAppInBackgroundBehavior").Int("displayResolutionDialog");
    t.Bool("iosAllowHTTPDownload").Bool("allowedAutorotateToPortrait").Bool("allowedAutorotateToPortraitUpsideDown");
    t.Bool("allowedAutorotateToLandscapeRight").Bool("allowedAutorotateToLandscapeLeft").Bool("useOSAutorotation");
    t.Bool("use32BitDisplayBuffer").Bool("disableDepthAndStencilBuffers", "0x4000");
    t.Bool("defaultIsFullScreen").Bool("defaultIsNativeResolution").Bool("runInBackground");
    // The stored name has spaces and differs from the member prepareIOSForRecording. Data is
    // matched by this text, so it cannot be tidied to follow the member.
    t.Bool("captureSingleScreen").Bool("muteOtherAudioSources").Bool("Prepare IOS For Recording");
    t.Bool("submitAnalytics").Bool("usePlayerLog").Bool("bakeCollisionMeshes").Bool("forceSingleInstance");
    t.Bool("resizableWindow", "0x4000");
    t.String("macAppStoreCategory");
    t.Bool("gpuSkinning").Bool("graphicsJobs").Bool("xboxPIXTextureCapture").Bool("xboxEnableAvatar");
    t.Bool("xboxEnableKinect").Bool("xboxEnableKinectAutoTracking").Bool("xboxEnableFitness");
    t.Bool("visibleInBackground").Bool("allowFullscreenSwitch", "0x4000");
    t.Int("graphicsJobMode").Int("macFullscreenMode").Int("d3d9FullscreenMode").Int("d3d11FullscreenMode", "0x4000");
    t.Basic(1, "unsigned int", "xboxSpeechDB", 4);
    t.Bool("xboxEnableHeadOrientation", "0x4000").Bool("xboxEnableGuest", "0x4000");
    t.Bool("xboxEnablePIXSampling", "0x4000");
    t.Bool("n3dsDisableStereoscopicView").Bool("n3dsEnableSharedListOpt").Bool("n3dsEnableVSync");
    t.Bool("ignoreAlphaClear", "0x4000");
    t.Int("xboxOneResolution").Int("xboxOneManagedLoggingLevel").Int("xboxOneLoggingLevel");
    t.Int("videoMemoryForVertexBuffers").Int("psp2PowerMode").Bool("psp2AcquireBGM", "0x4000");
    t.Int("wiiUTVResolution").Int("wiiUGamePadMSAA");
    t.Bool("wiiUSupportsNunchuk").Bool("wiiUSupportsClassicController").Bool("wiiUSupportsBalanceBoard");
    t.Bool("wiiUSupportsMotionPlus").Bool("wiiUSupportsProController").Bool("wiiUAllowScreenCapture", "0x4000");
    t.Int("wiiUControllerCount");
    t.Line(1, "AspectRatios m_SupportedAspectRatios size=5 flags=0x8000");
    // The stored names are the ratios themselves, not the member names such as aspect5by4.
    t.Basic(2, "bool", "4:3", 1).Basic(2, "bool", "5:4", 1).Basic(2, "bool", "16:10", 1).Basic(2, "bool", "16:9", 1);
    t.Basic(2, "bool", "Others", 1, "0x4000");
    t.String("bundleVersion");
    t.Line(1, "vector preloadedAssets size=-1 flags=0x0");
    t.Line(2, "Array Array size=-1 array flags=0x0");
    t.Basic(3, "int", "size", 4);
    t.Reference(3, "PPtr<Object>", "data");
    t.Int("metroInputSource").Bool("m_HolographicPauseOnTrackingLoss").Bool("xboxOneDisableKinectGpuReservation");
    t.Bool("xboxOneEnable7thCore", "0x4000");
    // Sizes count the fields, not the padding between them (20 bytes of data).
    t.Line(1, "VRSettings vrSettings size=14 flags=0xc000");
    // An empty record still has a node, with size 0, although it adds no bytes to the image.
    t.Line(2, "DeviceNone none size=0 flags=0x4000");
    // 4 bytes of int and 1 of bool make 5. With 5 for daydream, 4 for hololens and 0 for none, the
    // parent comes to 14.
    t.Line(2, "Google cardboard size=5 flags=0xc000");
    t.Basic(3, "int", "depthFormat", 4, "0x4000").Basic(3, "bool", "enableTransitionView", 1);
    t.Line(2, "Google daydream size=5 flags=0xc000");
    t.Basic(3, "int", "depthFormat", 4).Basic(3, "bool", "useSustainedPerformanceMode", 1, "0x4000");
    t.Line(2, "HoloLens hololens size=4 flags=0x4000");
    t.Basic(3, "int", "depthFormat", 4);
    t.Bool("protectGraphicsMemory", "0x4000").Bool("useHDRDisplay", "0x4000");
    t.String("cloudProjectId").String("projectName").String("organizationId");
    // The last two bools carry no 0x4000, and the image ends right behind them at 490 bytes
    // instead of being rounded up to 492.
    t.Bool("cloudEnabled").Bool("enableNewInputSystem");
    return t.text;
}

// Player settings of an older build: former field names and a four-entry stack-trace list.
struct OlderPlayerSettings
{
    // The values of this record differ from what Reset gives the matching current fields, 800
    // against 960 here, so a field that was not carried over cannot pass unnoticed.
    int defaultWebScreenWidth = 800;
    int defaultWebScreenHeight = 450;
    int singlePassStereoRendering = 1;
    // Empty until the test pushes its four levels.
    dynamic_array<int> m_StackTraceTypes{kMemDefault};
    // False, because the current field submitAnalytics is true after Reset; the next one is true
    // because muteOtherAudioSources starts out false.
    bool enableHWStatistics = false;
    bool overrideIPodMusic = true;
    core::string iPhoneBundleVersion{"2.3"};

    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // Only the names passed here tie the old data to the current fields. They are the former
        // ones, and they must equal the registered spellings letter for letter.
        transfer.Transfer(defaultWebScreenWidth, "defaultWebScreenWidth");
        transfer.Transfer(defaultWebScreenHeight, "defaultWebScreenHeight");
        transfer.Transfer(singlePassStereoRendering, "singlePassStereoRendering");
        transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
        transfer.Transfer(enableHWStatistics, "enableHWStatistics");
        transfer.Transfer(overrideIPodMusic, "Override IPod Music");
        // Two bools take 2 bytes; this pads them to 4 so that the length of the following string
        // starts on a multiple of four.
        transfer.Align();
        transfer.Transfer(iPhoneBundleVersion, "iPhoneBundleVersion");
        transfer.Align();
    }
};

// Three stored logos, nothing else.
struct ThreeLogos
{
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos{kMemDefault};

    // Poses as the player settings, so that the data can be read into a real settings object.
    static const char* GetTypeString() { return "PlayerSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The list is written directly at the top level, as the real settings do with their splash
        // fields. Inside a record of its own it would not be found by name.
        transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    }
};

// Saves the log system's stack-trace levels and puts them back.
class ScopedStackTraceLevels
{
public:
    // Reads every level up front, since a test may change any of them through AwakeAfterLoad.
    ScopedStackTraceLevels()
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            m_Saved[i] = GetStackTraceLogType(i);
    }
    // Runs on any way out of the scope, including the early return of a failed ASSERT.
    ~ScopedStackTraceLevels()
    {
        for (int i = 0; i < kLogTypeCount; ++i)
            SetStackTraceLogType(i, m_Saved[i]);
    }

private:
    int m_Saved[kLogTypeCount];
};

// A command line of the test's own for the scope; the process's comes back afterwards.
class ScopedCommandLine
{
public:
    // The members are initialised in the order they are declared, so the old count and pointer are
    // read before the body replaces the command line.
    explicit ScopedCommandLine(std::vector<const char*> arguments)
        : m_SavedArgc(GetArgc()), m_SavedArgv(GetArgv()), m_Arguments(std::move(arguments))
    {
        // Element 0 is the program name by convention, so the arguments under test start at index
        // 1.
        m_Arguments.insert(m_Arguments.begin(), "player");
        // Hands over the vector's own buffer. The vector must not grow after this, as a
        // reallocation would leave the command line pointing at freed memory.
        SetupArgv((int)m_Arguments.size(), m_Arguments.data());
    }
    // The body runs before the members are destroyed, so the command line is switched back while
    // m_Arguments still exists.
    ~ScopedCommandLine() { SetupArgv(m_SavedArgc, m_SavedArgv); }

private:
    int m_SavedArgc;
    // Not owned; it is kept only to be handed back.
    const char* const* m_SavedArgv;
    // Owns the array of pointers but not the characters, which here are string literals.
    std::vector<const char*> m_Arguments;
};
}  // namespace

// [SECTION] Reset and the binary image
TEST(PlayerSettings, ResetGivesTheTableValuesAndKeepsTheIdentity)
{
    ScopedObject<PlayerSettings> settings;
    // These changes fall into two groups: the company name, GUID and project ID must survive
    // Reset, while the colour space and the logos must not.
    settings->companyName = "Orlavo";
    settings->productGUID.data[0] = 5;
    settings->cloudProjectId = "p";
    settings->m_ActiveColorSpace = 1;
    // Two entries make the list allocate, which gives the later check for capacity 0 something to
    // prove.
    settings->m_SplashScreen.m_SplashScreenLogos.resize(2, SplashScreenLogo(), true);
    settings->Reset();

    const PlayerSettings& s = *settings;
    EXPECT_EQ(s.companyName, "Orlavo");
    EXPECT_EQ(s.productGUID.data[0], 5u);
    EXPECT_EQ(s.cloudProjectId, "p");
    EXPECT_EQ(s.defaultScreenOrientation, 4);
    EXPECT_EQ(s.targetDevice, 2);
    EXPECT_EQ(s.accelerometerFrequency, 60);
    EXPECT_EQ(s.defaultScreenWidth, 1024);
    EXPECT_EQ(s.defaultScreenHeight, 768);
    EXPECT_EQ(s.defaultScreenWidthWeb, 960);
    EXPECT_EQ(s.defaultScreenHeightWeb, 600);
    EXPECT_EQ(s.m_ActiveColorSpace, 0);
    EXPECT_TRUE(s.m_MTRendering);
    // Asserted before the loop, because a loop over an empty list would pass without comparing
    // anything.
    ASSERT_EQ(s.m_StackTraceTypes.size(), 6u);
    for (int level : s.m_StackTraceTypes)
        EXPECT_EQ(level, 1);
    EXPECT_EQ(s.iosShowActivityIndicatorOnLoading, -1);
    EXPECT_EQ(s.displayResolutionDialog, 1);
    EXPECT_TRUE(s.allowedAutorotateToLandscapeLeft);
    EXPECT_FALSE(s.runInBackground);
    EXPECT_TRUE(s.submitAnalytics);
    EXPECT_EQ(s.macAppStoreCategory, "public.app-category.games");
    EXPECT_TRUE(s.allowFullscreenSwitch);
    EXPECT_EQ(s.macFullscreenMode, 2);
    EXPECT_EQ(s.d3d11FullscreenMode, 1);
    EXPECT_TRUE(s.n3dsEnableSharedListOpt);
    EXPECT_EQ(s.xboxOneLoggingLevel, 1);
    EXPECT_TRUE(s.psp2AcquireBGM);
    EXPECT_EQ(s.wiiUGamePadMSAA, 1);
    EXPECT_TRUE(s.wiiUAllowScreenCapture);
    EXPECT_EQ(s.bundleVersion, "1.0");
    EXPECT_TRUE(s.m_HolographicPauseOnTrackingLoss);
    EXPECT_EQ(s.vrSettings.cardboard.depthFormat, 0);
    EXPECT_EQ(s.vrSettings.daydream.depthFormat, 0);
    EXPECT_EQ(s.vrSettings.hololens.depthFormat, 1);
    EXPECT_FALSE(s.vrSettings.cardboard.enableTransitionView);

    const SplashScreenSettings& splash = s.m_SplashScreen;
    EXPECT_TRUE(splash.m_ShowMorvaSplashScreen);
    EXPECT_TRUE(splash.m_ShowMorvaSplashLogo);
    EXPECT_EQ(splash.m_SplashScreenLogoStyle, 1);
    EXPECT_EQ(splash.m_SplashScreenAnimation, 1);
    EXPECT_EQ(splash.m_SplashScreenDrawMode, 0);
    EXPECT_EQ(splash.m_SplashScreenOverlayOpacity, 1.0f);
    EXPECT_EQ(splash.m_SplashScreenBackgroundPortraitUvs, Rectf(0, 0, 1, 1));
    EXPECT_TRUE(splash.m_SplashScreenLogos.empty());
    EXPECT_EQ(splash.m_SplashScreenLogos.capacity(), 0u);  // the buffer went too
    // Compared exactly, so the defaults have to be computed by the same float divisions, 34 / 255
    // and so on. The three checks after it give the rounded results.
    EXPECT_EQ(splash.m_SplashScreenBackgroundColor, ColorRGBAf(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f));
    EXPECT_FLOAT_EQ(splash.m_SplashScreenBackgroundColor.r, 0.13333334f);
    EXPECT_FLOAT_EQ(splash.m_SplashScreenBackgroundColor.g, 0.17254902f);
    EXPECT_FLOAT_EQ(splash.m_SplashScreenBackgroundColor.b, 0.21176471f);
}

TEST(PlayerSettings, ResetObjectWritesTheFixtureImage)
{
    ScopedObject<PlayerSettings> settings;
    settings->Reset();
    const std::vector<uint8_t> bytes = managertest::WriteObject(*settings);
    const std::vector<uint8_t> expected = Hex(kResetPlayerSettingsImage);
    // Checks the handwritten table before it is used: its last entry starts at 488 and holds two
    // bytes, which makes 490. A slip in the table stops here instead of showing up as a wrong
    // image.
    ASSERT_EQ(expected.size(), 490u);
    EXPECT_EQ(bytes.size(), 490u);
    // Compared as text, so a failure prints both images in readable hex.
    EXPECT_EQ(managertest::ToHex(bytes), managertest::ToHex(expected));

    // The blocks the layout hangs on, where they sit.
    ScopedObject<PlayerSettings> splashOnly;
    splashOnly->Reset();
    // All four bytes are alike, so the mark looks the same in either byte order.
    splashOnly->m_SplashScreen.m_SplashScreenDrawMode = 0x5A5A5A5A;
    const std::vector<uint8_t> marked = managertest::WriteObject(*splashOnly);
    // From 64, the colour takes 16 bytes and the switches, opacity, animation and logo style take
    // 4 each, which puts the draw mode at 96.
    EXPECT_EQ(Slice(marked, 96, 4), Hex("5a5a5a5a"));  // the splash block starts at 64
    EXPECT_EQ(Slice(bytes, 448, 20), Hex("00000000 00000000 00000000 00000000 01000000"));
    // Eleven bools and one byte of padding. The zero fifth byte is muteOtherAudioSources, and the
    // two 01 bytes in the middle are submitAnalytics and usePlayerLog.
    EXPECT_EQ(Slice(bytes, 284, 12), Hex("01010000 00000101 00000000"));
    // 0x19 is 25, the length of "public.app-category.games". The characters are padded to 28, so
    // the next field starts at 296 + 4 + 28 = 328.
    EXPECT_EQ(Slice(bytes, 296, 4), Hex("19000000"));

    // Read back, the string behind the padded booleans is whole.
    ScopedObject<PlayerSettings> read;
    ASSERT_TRUE(managertest::ReadObject(*read, expected));
    EXPECT_EQ(read->macAppStoreCategory, "public.app-category.games");
    EXPECT_EQ(read->bundleVersion, "1.0");
    EXPECT_EQ(read->vrSettings.hololens.depthFormat, 1);
    // Reading and writing again must give the same bytes, which also covers the fields that have
    // no check of their own here.
    EXPECT_EQ(managertest::WriteObject(*read), expected);
}

TEST(PlayerSettings, GeneratedTreeMatchesTheStoredForm)
{
    ScopedObject<PlayerSettings> settings;
    settings->Reset();
    // Both sides are text, so a mismatch points at the field that differs.
    EXPECT_EQ(managertest::DumpTreeOf(*settings), ExpectedPlayerSettingsTree());
}

TEST(PlayerSettings, EveryTransferKindRoundTrips)
{
    ScopedObject<PlayerSettings> written;
    FillSettings(*written);
    // The reference for all three reads below: each result is written out again and must give
    // exactly these bytes.
    const std::vector<uint8_t> bytes = managertest::WriteObject(*written);
    // Started after the object has been written, so it collects what the three reads log. None of
    // them may report anything.
    LogCapture log;
    {
        ScopedObject<PlayerSettings> read;
        ASSERT_TRUE(managertest::ReadObject(*read, bytes));
        EXPECT_EQ(managertest::WriteObject(*read), bytes);
        EXPECT_EQ(read->cursorHotspot, Vector2f(3.5f, -2.0f));
        // Asserted, because the next check indexes the second logo.
        ASSERT_EQ(read->m_SplashScreen.m_SplashScreenLogos.size(), 2u);
        EXPECT_EQ(read->m_SplashScreen.m_SplashScreenLogos[1].logo.GetInstanceID(), -44);
        EXPECT_FALSE(read->m_SupportedAspectRatios.aspect5by4);
        EXPECT_TRUE(read->m_SupportedAspectRatios.aspect16by9);
        EXPECT_EQ(read->vrSettings.daydream.depthFormat, 7);
    }
    {
        ScopedObject<PlayerSettings> swapped;
        // The last argument says that the data is in the other byte order. The object is then
        // written in the native order, so it is compared with the unswapped bytes.
        ASSERT_TRUE(managertest::ReadObject(*swapped, managertest::SwappedBytesOf(*written), true));
        EXPECT_EQ(managertest::WriteObject(*swapped), bytes);
    }
    {
        ScopedObject<PlayerSettings> converted;
        // This read goes by the tree that describes the bytes and matches fields by name, the path
        // that older data takes.
        managertest::ConvertingRead(*converted, managertest::TreeOf(*written), bytes);
        EXPECT_EQ(managertest::WriteObject(*converted), bytes);
    }
    EXPECT_TRUE(log.entries.empty());
}

TEST(PlayerSettings, RemappingVisitsEveryReferenceInStoredOrder)
{
    ScopedObject<PlayerSettings> settings;
    FillSettings(*settings);
    // Returns the IDs as they were before the callback, in the order they were met. The object
    // itself holds the shifted ones afterwards.
    const std::vector<InstanceID> visited = managertest::RemapObject(*settings, ShiftID);
    // The cursor, the two logos, the three splash textures, the tracking-loss screen and
    // the preloaded assets.
    EXPECT_EQ(visited, (std::vector<InstanceID>{-40, -42, -44, -46, -48, -50, -52, -54, -56}));
    EXPECT_EQ(settings->defaultCursor.GetInstanceID(), 960);
    EXPECT_EQ(settings->m_SplashScreen.m_SplashScreenLogos[0].logo.GetInstanceID(), 958);
    EXPECT_EQ(settings->m_SplashScreen.m_VirtualRealitySplashScreen.GetInstanceID(), 950);
    EXPECT_EQ(settings->m_HolographicTrackingLossScreen.GetInstanceID(), 948);
    // -56 + 1000 = 944: the second list element was replaced in place.
    EXPECT_EQ(settings->preloadedAssets[1].GetInstanceID(), 944);
}

// [SECTION] Repairs of stored values
TEST(PlayerSettings, StoredMacFullscreenModeZeroReadsAsOneAndIsWrittenAsStored)
{
    ScopedObject<PlayerSettings> settings;
    settings->Reset();
    settings->macFullscreenMode = 0;
    // Writing has a side effect here: the 0 goes into the bytes unchanged and the object is then
    // set to 1. The bytes therefore have to be kept from this first write, since a second one
    // would store 1.
    const std::vector<uint8_t> bytes = managertest::WriteObject(*settings);
    // The image has graphicsJobMode at 340, so macFullscreenMode is the next four bytes.
    EXPECT_EQ(Slice(bytes, 344, 4), Hex("00000000"));
    EXPECT_EQ(settings->macFullscreenMode, 1);  // repaired after writing

    // 0 is the plain read, 1 the byte-swapped one and 2 the converting one. The repair has to
    // happen in each of them.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        ScopedObject<PlayerSettings> read;
        if (kind == 0)
            ASSERT_TRUE(managertest::ReadObject(*read, bytes));
        else if (kind == 1)
        {
            // Swapping works in place, so it gets a copy and the original bytes stay usable for
            // the converting read.
            std::vector<uint8_t> swapped = bytes;
            ASSERT_TRUE(SwapObjectDataByTree(managertest::TreeOf(*settings), swapped.data(), swapped.size()));
            ASSERT_TRUE(managertest::ReadObject(*read, swapped, true));
        }
        else
            managertest::ConvertingRead(*read, managertest::TreeOf(*settings), bytes);
        EXPECT_EQ(read->macFullscreenMode, 1);
    }

    // A mode other than 0 goes through unchanged, so the repair does not act as a general default.
    settings->macFullscreenMode = 3;
    ScopedObject<PlayerSettings> other;
    ASSERT_TRUE(managertest::ReadObject(*other, managertest::WriteObject(*settings)));
    EXPECT_EQ(other->macFullscreenMode, 3);
}

TEST(PlayerSettings, CheckConsistencyClampsTheColourSpace)
{
    // Each pair is the stored value and the one expected after the check. 7 comes down to 1, -2
    // comes up to 0, and the two legal values stay.
    const int cases[][2] = {{7, 1}, {-2, 0}, {0, 0}, {1, 1}};
    for (const auto& c : cases)
    {
        ScopedObject<PlayerSettings> settings;
        settings->Reset();
        settings->m_ActiveColorSpace = c[0];
        settings->CheckConsistency();
        EXPECT_EQ(settings->m_ActiveColorSpace, c[1]) << c[0];
    }
}

TEST(PlayerSettings, CheckConsistencyMakesSixStackTraceEntries)
{
    // A short list keeps its entries and is filled up with 1s, so {2, 0, 2, 0} gains two. A long
    // one loses everything after the sixth, and an empty one becomes six 1s.
    struct Case
    {
        std::vector<int> stored;
        std::vector<int> repaired;
    };
    const Case cases[] = {
        {{2, 0, 2, 0}, {2, 0, 2, 0, 1, 1}},
        {{0, 1, 2, 0, 1, 2, 0, 2}, {0, 1, 2, 0, 1, 2}},
        {{}, {1, 1, 1, 1, 1, 1}},
        {{2, 2, 2, 2, 2, 2}, {2, 2, 2, 2, 2, 2}},
    };
    for (const Case& c : cases)
    {
        ScopedObject<PlayerSettings> settings;
        // No Reset here, as it would bring its own six entries; the list has to hold the stored
        // levels and nothing else.
        settings->m_StackTraceTypes.clear();
        for (int level : c.stored)
            settings->m_StackTraceTypes.PushBack(level);
        settings->CheckConsistency();
        EXPECT_EQ(std::vector<int>(settings->m_StackTraceTypes.begin(), settings->m_StackTraceTypes.end()), c.repaired);
    }
}

TEST(PlayerSettings, AwakeHandsTheStackTraceLevelsToTheLogSystem)
{
    // Declared first and so destroyed last, after the settings objects of this test are gone.
    ScopedStackTraceLevels restore;
    ScopedObject<PlayerSettings> settings;
    settings->Reset();
    // Neighbouring entries differ, so levels applied one slot too early or too late would be
    // caught.
    const int levels[] = {kStackTraceFull, kStackTraceNone, kStackTraceScriptOnly, kStackTraceNone, kStackTraceFull,
                          kStackTraceNone};
    for (int i = 0; i < 6; ++i)
        settings->m_StackTraceTypes[(size_t)i] = levels[i];
    // Mode 3 does not touch the cursor, which keeps this test to the log levels.
    settings->AwakeAfterLoad(3);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(GetStackTraceLogType(i), levels[i]) << i;

    // Entries the data lacks leave the log system's levels alone.
    ScopedObject<PlayerSettings> shorter;
    // One entry only, and no Reset or CheckConsistency to fill up the list, so slots 1 to 5 have
    // no data.
    shorter->m_StackTraceTypes.PushBack(kStackTraceScriptOnly);
    shorter->AwakeAfterLoad(3);
    // Slot 0 was at the full level and takes the new one, while slot 1 still has the level that
    // the first object set.
    EXPECT_EQ(GetStackTraceLogType(0), kStackTraceScriptOnly);
    EXPECT_EQ(GetStackTraceLogType(1), kStackTraceNone);
}

// [SECTION] Former field names
TEST(PlayerSettings, OlderDataLoadsIntoTheCurrentFields)
{
    OlderPlayerSettings stored;
    const int levels[] = {2, 2, 0, 0};
    for (int level : levels)
        stored.m_StackTraceTypes.PushBack(level);
    ScopedObject<PlayerSettings> settings;
    // Gives the fields that the old data lacks known values, which the later checks expect to find
    // unchanged.
    settings->Reset();
    LogCapture log;
    managertest::ConvertingReadFrom(*settings, stored);
    // The first six checks cover the six renamed fields, each holding the value stored under its
    // former name.
    EXPECT_EQ(settings->defaultScreenWidthWeb, 800);
    EXPECT_EQ(settings->defaultScreenHeightWeb, 450);
    EXPECT_EQ(settings->m_StereoRenderingPath, 1);
    EXPECT_FALSE(settings->submitAnalytics);
    EXPECT_TRUE(settings->muteOtherAudioSources);
    EXPECT_EQ(settings->bundleVersion, "2.3");
    // Fields the data lacks keep their values; the short list is repaired afterwards.
    EXPECT_EQ(settings->defaultScreenWidth, 1024);
    EXPECT_EQ(settings->macAppStoreCategory, "public.app-category.games");
    // The converting read leaves the list as stored, with four entries. CheckConsistency is a
    // separate step that has to follow a load before code may count on six.
    ASSERT_EQ(settings->m_StackTraceTypes.size(), 4u);
    settings->CheckConsistency();
    EXPECT_EQ(std::vector<int>(settings->m_StackTraceTypes.begin(), settings->m_StackTraceTypes.end()),
              (std::vector<int>{2, 2, 0, 0, 1, 1}));
    EXPECT_TRUE(log.entries.empty());
}

TEST(PlayerSettings, ClassInitialisationRegistersTheFormerNames)
{
    PlayerSettings::InitializeClass();
    const RenamedFieldTable& table = GetRenamedFieldTable();
    // The current name comes first and the former one second, in the order IsFormerName takes them
    // after the class name.
    const char* const pairs[][2] = {
        {"defaultScreenWidthWeb", "defaultWebScreenWidth"}, {"defaultScreenHeightWeb", "defaultWebScreenHeight"},
        {"bundleVersion", "iPhoneBundleVersion"},          {"submitAnalytics", "enableHWStatistics"},
        {"muteOtherAudioSources", "Override IPod Music"},  {"m_StereoRenderingPath", "singlePassStereoRendering"},
    };
    for (const auto& pair : pairs)
        EXPECT_TRUE(table.IsFormerName("PlayerSettings", pair[0], pair[1])) << pair[1];
}

// [SECTION] Queries
TEST(PlayerSettings, OrientationsMapToTheirSwitchesAndOthersAreRefused)
{
    ScopedObject<PlayerSettings> settings;
    settings->Reset();
    // Reset allows all four directions, so switching off 1 and 3 gives alternating answers, and
    // each number is tied to its own switch.
    settings->allowedAutorotateToPortraitUpsideDown = false;
    settings->allowedAutorotateToLandscapeLeft = false;
    LogCapture log;
    EXPECT_TRUE(settings->IsOrientationAllowed(0));
    EXPECT_FALSE(settings->IsOrientationAllowed(1));
    EXPECT_TRUE(settings->IsOrientationAllowed(2));
    EXPECT_FALSE(settings->IsOrientationAllowed(3));
    // A direction that is merely switched off is a normal answer and logs nothing.
    EXPECT_TRUE(log.entries.empty());

    // 4 is what Reset stores in defaultScreenOrientation, yet this query takes 0 to 3 only.
    // Anything else is refused and logs an error.
    EXPECT_FALSE(settings->IsOrientationAllowed(4));
    EXPECT_FALSE(settings->IsOrientationAllowed(-1));
    // Asserted, because entries[0] is read below.
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.Count("orientation out of range"), 2);
    EXPECT_EQ(log.entries[0].logType, kLogTypeError);
}

TEST(PlayerSettings, ActiveColorSpaceIsMinusOneWithoutSettings)
{
    // The slot is shared by the whole process, so whatever it held is put back at the end.
    GameManager* saved = GetGameManagerIfExists(kPlayerSettingsSlot);
    SetGameManager(kPlayerSettingsSlot, nullptr);
    // The free function can be called with no settings loaded; -1 then tells that apart from the
    // colour spaces 0 and 1.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    EXPECT_EQ(GetPlayerSettingsIfExists(), nullptr);
    {
        ScopedObject<PlayerSettings> settings;
        settings->Reset();
        settings->m_ActiveColorSpace = 1;
        SetGameManager(kPlayerSettingsSlot, settings.get());
        EXPECT_EQ(GetActiveColorSpace(), 1);
        EXPECT_EQ(&GetPlayerSettings(), settings.get());
    }
    // Nothing in this test empties the slot after the block. The -1 shows that settings which have
    // been deleted are no longer found through it.
    EXPECT_EQ(GetActiveColorSpace(), -1);
    SetGameManager(kPlayerSettingsSlot, saved);
}

// [SECTION] "force-gfx-jobs"
TEST(PlayerSettings, ForceGfxJobsSwitch)
{
    // "native" and "legacy" choose a mode and "off" turns the jobs off without touching the mode.
    // Any other word, or none, turns them on and keeps the mode. "nat" shows that a value has to
    // match as a whole.
    struct Case
    {
        std::vector<const char*> arguments;
        bool jobs;
        int mode;
    };
    // Every case starts from jobs off in mode 1.
    const Case cases[] = {
        {{"-force-gfx-jobs", "native"}, true, 0},
        {{"-force-gfx-jobs", "legacy"}, true, 1},
        {{"-force-gfx-jobs", "off"}, false, 1},
        {{"-force-gfx-jobs", "x"}, true, 1},
        {{"-force-gfx-jobs", "nat"}, true, 1},
        {{"-force-gfx-jobs"}, true, 1},
        {{"-batchmode"}, false, 1},
    };
    for (const Case& c : cases)
    {
        // Names the case by its value, or by the switch itself when it has none, so index 1 is not
        // read from a list of one.
        SCOPED_TRACE(c.arguments.size() > 1 ? c.arguments[1] : c.arguments[0]);
        ScopedObject<PlayerSettings> settings;
        settings->Reset();
        settings->graphicsJobs = false;
        // Reset leaves mode 0, which is also what "native" chooses, so the case could not show a
        // change without this.
        settings->graphicsJobMode = 1;
        {
            // Limits the replaced command line to the one call; the process has its own again
            // before the results are checked.
            ScopedCommandLine commandLine(c.arguments);
            settings->ApplyForceGfxJobsSwitch();
        }
        EXPECT_EQ(settings->graphicsJobs, c.jobs);
        EXPECT_EQ(settings->graphicsJobMode, c.mode);
    }
}

// [SECTION] Default cursor
class PlayerSettingsCursor : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // One test puts its own settings into this slot, so the earlier content is kept for the
        // teardown.
        m_SavedSettings = GetGameManagerIfExists(kPlayerSettingsSlot);
        // From here on, cursor calls reach the fake, which counts them and keeps the last texture
        // and hotspot.
        SetIIMGUI(&m_IMGUI);
        m_Texture = CreateTestObject<ManagerTestTexture2D>();
        m_Settings = CreateTestObject<PlayerSettings>();
        m_Settings->Reset();
        // The cursor is referenced by ID, so the texture has to be created first and live as long
        // as the settings are used.
        m_Settings->defaultCursor.SetInstanceID(m_Texture->GetInstanceID());
        m_Settings->cursorHotspot = Vector2f(4.0f, 6.0f);
    }
    void TearDown() override
    {
        // The module goes first, so that nothing done while deleting the objects can reach the
        // fake.
        SetIIMGUI(nullptr);
        DeleteObjectInternal(m_Settings);
        DeleteObjectInternal(m_Texture);
        // Comes last, because a test may have left m_Settings in the slot, and by now that object
        // is deleted.
        SetGameManager(kPlayerSettingsSlot, m_SavedSettings);
    }

    // Gives the pointer that the fake is expected to have received. The result is compared as an
    // address and not used as a texture.
    Texture2D* TextureAsTexture2D() const { return reinterpret_cast<Texture2D*>(static_cast<Object*>(m_Texture)); }

    // AwakeAfterLoad also hands the stack-trace levels to the log system, so every test of this
    // fixture changes them. This member puts them back when the fixture is destroyed.
    ScopedStackTraceLevels m_Levels;
    managertest::FakeIMGUI m_IMGUI;
    managertest::FakeGfxDevice m_Device;
    GameManager* m_SavedSettings = nullptr;
    ManagerTestTexture2D* m_Texture = nullptr;
    PlayerSettings* m_Settings = nullptr;
};

TEST_F(PlayerSettingsCursor, AwakeInModesOneAndTwoWithADeviceSetsTheCursor)
{
    managertest::ScopedGfxDevice device(&m_Device);
    for (int mode : {1, 2})
    {
        // Assigning a fresh value clears the counter in place. The object keeps its address, so it
        // stays the installed module.
        m_IMGUI = managertest::FakeIMGUI();
        m_Settings->AwakeAfterLoad(mode);
        EXPECT_EQ(m_IMGUI.calls, 1) << mode;
        EXPECT_EQ(m_IMGUI.lastTexture, TextureAsTexture2D());
        EXPECT_EQ(m_IMGUI.lastHotspot, Vector2f(4.0f, 6.0f));
    }
    m_IMGUI = managertest::FakeIMGUI();
    // Mode 3 makes no call even though device, texture and module are all present, so the mode
    // alone is the reason.
    m_Settings->AwakeAfterLoad(3);
    EXPECT_EQ(m_IMGUI.calls, 0);
}

TEST_F(PlayerSettingsCursor, NoDeviceNoTextureOrNoModuleLeavesTheCursorAlone)
{
    m_Settings->AwakeAfterLoad(1);  // no device yet
    EXPECT_EQ(m_IMGUI.calls, 0);

    // Stays in place for the rest of the test, so each later case lacks exactly one thing other
    // than the device.
    managertest::ScopedGfxDevice device(&m_Device);
    m_Settings->defaultCursor = PPtr<Texture2D>();
    m_Settings->AwakeAfterLoad(1);
    EXPECT_EQ(m_IMGUI.calls, 0);

    // A reference to something that is not a texture.
    ScopedObject<ManagerTestFont> font;
    // The ID belongs to a live object of another type, so finding an object is not enough for the
    // cursor to be set.
    m_Settings->defaultCursor.SetInstanceID(font->GetInstanceID());
    m_Settings->AwakeAfterLoad(1);
    EXPECT_EQ(m_IMGUI.calls, 0);

    SetIIMGUI(nullptr);
    // The valid texture is put back, which leaves the module as the only thing lacking.
    m_Settings->defaultCursor.SetInstanceID(m_Texture->GetInstanceID());
    m_Settings->AwakeAfterLoad(1);
    EXPECT_EQ(m_IMGUI.calls, 0);
}

TEST_F(PlayerSettingsCursor, GraphicsStartHookSetsTheCursorOfTheLoadedSettings)
{
    // With an empty slot the hook must simply return, since it can run before any settings are
    // loaded.
    SetGameManager(kPlayerSettingsSlot, nullptr);
    PlayerSettings::PostInitializeClass();
    EXPECT_EQ(m_IMGUI.calls, 0);

    // Neither a mode nor a device is needed here.
    SetGameManager(kPlayerSettingsSlot, m_Settings);
    PlayerSettings::PostInitializeClass();
    // The count was not cleared in between, so 1 also confirms that the call without settings
    // added nothing.
    EXPECT_EQ(m_IMGUI.calls, 1);
    EXPECT_EQ(m_IMGUI.lastTexture, TextureAsTexture2D());
    EXPECT_EQ(m_IMGUI.lastHotspot, Vector2f(4.0f, 6.0f));
}

// [SECTION] Splash screen and VR records
TEST(SplashScreenSettings, OverlayOpacityIsNeverNegative)
{
    SplashScreenSettings splash;
    // The accessor raises a negative value to 0, and code that reads the field directly still sees
    // -0.5. Values above 0 come back as they are.
    splash.m_SplashScreenOverlayOpacity = -0.5f;
    EXPECT_EQ(splash.GetOverlayOpacity(), 0.0f);
    splash.m_SplashScreenOverlayOpacity = 0.3f;
    EXPECT_EQ(splash.GetOverlayOpacity(), 0.3f);
}

TEST(SplashScreenSettings, StoredLogosReplaceTheHeldOnes)
{
    ThreeLogos stored;
    for (int i = 0; i < 3; ++i)
    {
        SplashScreenLogo logo;
        // Gives the IDs -100, -102 and -104 and the durations 1, 2 and 3, so the last entry can be
        // told from the others.
        logo.logo.SetInstanceID(-100 - 2 * i);
        logo.duration = 1.0f + (float)i;
        stored.m_SplashScreenLogos.PushBack(logo);
    }
    ScopedObject<PlayerSettings> settings;
    settings->Reset();
    // More entries than are stored. Appending would end with eight and overwriting in place with
    // five, so three proves that the list was replaced.
    settings->m_SplashScreen.m_SplashScreenLogos.resize(5, SplashScreenLogo(), true);
    managertest::ConvertingReadFrom(*settings, stored);
    const dynamic_array<SplashScreenLogo>& logos = settings->m_SplashScreen.m_SplashScreenLogos;
    ASSERT_EQ(logos.size(), 3u);
    EXPECT_EQ(logos[2].logo.GetInstanceID(), -104);
    EXPECT_EQ(logos[2].duration, 3.0f);

    // The binary read does the same.
    ScopedObject<PlayerSettings> written;
    written->Reset();
    // Uses the same three logos, so both kinds of read face the same data.
    written->m_SplashScreen.m_SplashScreenLogos = stored.m_SplashScreenLogos;
    ScopedObject<PlayerSettings> read;
    // Five again, since the binary read fills the list by a different path from the one by name.
    read->m_SplashScreen.m_SplashScreenLogos.resize(5, SplashScreenLogo(), true);
    ASSERT_TRUE(managertest::ReadObject(*read, managertest::WriteObject(*written)));
    EXPECT_EQ(read->m_SplashScreen.m_SplashScreenLogos.size(), 3u);
}

TEST(SplashScreenSettings, AccessorsReadTheirFields)
{
    // The values are chosen to differ between landscape and portrait, so an accessor that returned
    // the wrong one of the two would be noticed.
    SplashScreenSettings splash;
    splash.m_ShowMorvaSplashScreen = false;
    splash.m_SplashScreenBackgroundLandscapeAspect = 1.5f;
    splash.m_SplashScreenBackgroundPortraitAspect = 0.5f;
    splash.m_SplashScreenBackgroundLandscapeUvs = Rectf(0.25f, 0, 0.5f, 1);
    splash.m_SplashScreenBackgroundLandscape.SetInstanceID(-8);
    splash.m_SplashScreenBackgroundPortrait.SetInstanceID(-10);
    EXPECT_FALSE(splash.GetShowSplashScreen());
    EXPECT_EQ(splash.GetBackgroundLandscapeAspect(), 1.5f);
    EXPECT_EQ(splash.GetBackgroundPortraitAspect(), 0.5f);
    // The addresses are compared because these accessors return references to the fields, not
    // copies. Such a reference is valid only as long as the record.
    EXPECT_EQ(&splash.GetBackgroundLandscapeUvs(), &splash.m_SplashScreenBackgroundLandscapeUvs);
    EXPECT_EQ(&splash.GetBackgroundPortraitUvs(), &splash.m_SplashScreenBackgroundPortraitUvs);
    // This returns the instance ID and not an object, so it works although nothing with the ID -8
    // is loaded.
    EXPECT_EQ(splash.GetBackgroundLandscape(), -8);
    EXPECT_EQ(splash.GetBackgroundPortrait(), -10);
}

TEST(VRSettings, TwentyBytesWithTheirPadding)
{
    VRSettings vr;
    vr.cardboard.depthFormat = 2;
    vr.cardboard.enableTransitionView = true;
    vr.daydream.depthFormat = 7;
    vr.daydream.useSustainedPerformanceMode = true;
    // Four different bytes, so the byte order shows: the number is stored lowest byte first, as
    // 04030201.
    vr.hololens.depthFormat = 0x01020304;
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(vr, bytes);
    // Cardboard and daydream each take a 4-byte int and a bool padded to 4, and hololens one int:
    // 8 + 8 + 4 = 20. The empty record adds nothing.
    EXPECT_EQ(serializetest::ToVector(bytes), Hex("02000000 01000000 07000000 01000000 04030201"));

    VRSettings back;
    // Asserted, because the values below mean nothing after a failed read.
    ASSERT_TRUE(ReadValueFromMemory(back, bytes));
    EXPECT_EQ(back.daydream.depthFormat, 7);
    EXPECT_TRUE(back.daydream.useSustainedPerformanceMode);
    EXPECT_EQ(back.hololens.depthFormat, 0x01020304);

    // Starts from the values just read, so the checks show real changes. The depth format goes to
    // 0 for cardboard but to 1 for hololens.
    back.Reset();
    EXPECT_EQ(back.cardboard.depthFormat, 0);
    EXPECT_FALSE(back.cardboard.enableTransitionView);
    EXPECT_FALSE(back.daydream.useSustainedPerformanceMode);
    EXPECT_EQ(back.hololens.depthFormat, 1);
}

}  // namespace player_settings_tests
