// The shell's smaller parts: the command line, version texts and flags, render plug-in
// delegates, the console hook, the launch storyboard and the settings reader.
#include "Classes/Morva/WWWConnection.h"
#include "Classes/PlatformBridge/BridgeSettings.h"
#include "Classes/Tests/ShellTestSupport.h"

#include <stdarg.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "Classes/PlatformBridge/BridgeEntries.h"
#include "Classes/ProcessEntry.h"
#include "Classes/RenderPluginDelegate.h"
#include "Classes/ShellDiagnostics.h"
#include "Classes/ShellSettings.h"
#include "Platform/MessagingService/WXApiStandIn.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"

namespace shell_parts_tests
{

using shell_test::ControllerTest;

// [SECTION] Command line
namespace
{
    struct OptionsCase
    {
        std::vector<const char*> arguments;  // after the program name
        bool ok;
        const char* bundle;
        int64_t frames;
        bool batchMode;
    };

    bool Parse(const OptionsCase& c, LaunchOptions& options)
    {
        std::vector<const char*> argv = {"orlavo"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        return ParseLaunchOptions((int)argv.size(), argv.data(), options);
    }
}

TEST(ShellLaunchOptions, TheBundleAndTheShellsOwnSwitchesAmongEngineSwitches)
{
    const OptionsCase cases[] = {
        {{"/b"}, true, "/b", -1, false},
        {{"-batchmode", "-frames", "60", "/b"}, true, "/b", 60, true},
        {{"/b", "-batchmode"}, true, "/b", -1, true},
        // The engine reads its switches in any case: so does the shell, for the one it shares.
        {{"-BatchMode", "/b"}, true, "/b", -1, true},
        {{"-BATCHMODE", "-frames", "2", "/b"}, true, "/b", 2, true},
        {{"-stackTraceLogType", "Full", "/b"}, true, "/b", -1, false},
        {{"-force-gfx-jobs", "off", "-frames", "3", "/b"}, true, "/b", 3, false},
        {{"/b", "-stackTraceLogType", "Full", "-force-gfx-jobs", "off"}, true, "/b", -1, false},
        {{"-force-gfx-direct", "-", "/b"}, true, "/b", -1, false},
        {{"-frames", "0", "/b"}, true, "/b", 0, false},
        {{}, false, nullptr, -1, false},
        {{"-batchmode"}, false, nullptr, -1, false},
        {{"/b", "/c"}, false, nullptr, -1, false},
        {{"-frames", "/b"}, false, nullptr, -1, false},
        {{"-frames", "-1", "/b"}, false, nullptr, -1, false},
        {{"-frames", "ten", "/b"}, false, nullptr, -1, false},
    };
    for (const OptionsCase& c : cases)
    {
        std::string joined;
        for (const char* a : c.arguments)
            joined += std::string(a) + " ";
        LaunchOptions options;
        ASSERT_EQ(Parse(c, options), c.ok) << joined;
        if (!c.ok)
            continue;
        EXPECT_STREQ(options.bundlePath, c.bundle) << joined;
        EXPECT_EQ(options.frameLimit, c.frames) << joined;
        EXPECT_EQ(options.batchMode, c.batchMode) << joined;
    }
}

TEST(ShellLaunchOptions, TheWindowAndPictureSwitches)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool ok;
        bool window = false;
        int32_t width = 0, height = 0;
        const char* folder = nullptr;
        int64_t every = 1;
        const char* bundle = nullptr;
    };
    const Case cases[] = {
        {{"-window", "/b"}, true, true, 0, 0, nullptr, 1, "/b"},
        {{"/b", "-window"}, true, true, 0, 0, nullptr, 1, "/b"},
        {{"-window", "800x600", "/b"}, true, true, 800, 600, nullptr, 1, "/b"},
        {{"-window", "-frames", "3", "/b"}, true, true, 0, 0, nullptr, 1, "/b"},
        {{"-screenshots", "/s", "/b"}, true, false, 0, 0, "/s", 1, "/b"},
        {{"-screenshots", "/s", "-screenshot-every", "10", "-window", "/b"}, true, true, 0, 0, "/s", 10, "/b"},
        {{"/b", "-screenshot-every", "7", "-screenshots", "out"}, true, false, 0, 0, "out", 7, "/b"},
        {{"-window", "0x600", "/b"}, false},
        {{"-window", "800x600x2", "/b"}, false},
        {{"-window", "big", "/b"}, false},
        {{"-screenshots", "/b"}, false},                // the bundle is no folder for pictures
        {{"-screenshots", "-window", "/b"}, false},
        {{"-screenshots", "/s", "-screenshot-every", "0", "/b"}, false},
        {{"-screenshots", "/s", "-screenshot-every", "-2", "/b"}, false},
        {{"-screenshots", "/s", "-screenshot-every", "99999999999999999999", "/b"}, false},
        {{"-screenshot-every", "5", "/b"}, false},      // nothing to write every 5 frames
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv = {"orlavo"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string joined;
        for (const char* a : c.arguments)
            joined += std::string(a) + " ";
        LaunchOptions options;
        const char* reason = nullptr;
        ASSERT_EQ(ParseLaunchOptions((int)argv.size(), argv.data(), options, &reason), c.ok) << joined;
        if (!c.ok)
        {
            EXPECT_NE(reason, nullptr) << joined;
            continue;
        }
        EXPECT_EQ(options.window, c.window) << joined;
        EXPECT_EQ(options.windowWidth, c.width) << joined;
        EXPECT_EQ(options.windowHeight, c.height) << joined;
        EXPECT_STREQ(options.screenshotFolder, c.folder) << joined;
        EXPECT_EQ(options.screenshotEvery, c.every) << joined;
        EXPECT_STREQ(options.bundlePath, c.bundle) << joined;
    }
}

TEST(ShellLaunchOptions, ThePlaySwitches)
{
    struct Case
    {
        std::vector<const char*> arguments;
        bool ok;
        const char* script = nullptr;
        const char* pictures = nullptr;
    };
    const Case cases[] = {
        {{"-play", "signin.play", "/b"}, true, "signin.play", nullptr},
        {{"/b", "-play", "s.play", "-play-pictures", "out"}, true, "s.play", "out"},
        {{"-play-pictures", "out", "-play", "s.play", "-frames", "9", "/b"}, true, "s.play", "out"},
        {{"-play", "/b"}, false},                       // the bundle is no script
        {{"-play", "-window", "/b"}, false},
        {{"-play", "s.play", "-play-pictures", "/b"}, false},
        {{"-play-pictures", "out", "/b"}, false},        // pictures of no play
    };
    for (const Case& c : cases)
    {
        std::vector<const char*> argv = {"orlavo"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        std::string joined;
        for (const char* a : c.arguments)
            joined += std::string(a) + " ";
        LaunchOptions options;
        const char* reason = nullptr;
        ASSERT_EQ(ParseLaunchOptions((int)argv.size(), argv.data(), options, &reason), c.ok) << joined;
        if (!c.ok)
        {
            EXPECT_NE(reason, nullptr) << joined;
            continue;
        }
        EXPECT_STREQ(options.playScript, c.script) << joined;
        EXPECT_STREQ(options.playPictures, c.pictures) << joined;
        EXPECT_STREQ(options.bundlePath, "/b") << joined;
    }
}

// [SECTION] Versions
TEST(ShellVersions, TextsCompareNumberByNumber)
{
    const struct { const char* a; const char* b; int sign; } cases[] = {
        {"10.10", "10.3", 1}, {"10.3", "10.3.0", 0}, {"9.0", "10.0", -1}, {"8.1.2", "8.1", 1},
        {"7", "7.0", 0}, {"", "0", 0}, {"11.0b2", "11.0", 0}, {nullptr, "1", -1},
    };
    for (const auto& c : cases)
    {
        const int result = CompareVersionStrings(c.a, c.b);
        EXPECT_EQ((result > 0) - (result < 0), c.sign) << (c.a ? c.a : "null") << " vs " << c.b;
    }
}

TEST(ShellVersions, TheEightFlagsFollowTheSystemVersion)
{
    struct { const char* version; int flagsSet; } cases[] = {{"7.1", 1}, {"6.1", 0}, {"8.2", 4}, {"9.1", 7}, {"10.3", 8}};
    for (const auto& c : cases)
    {
        SetShellVersionFlags(c.version);
        const bool flags[] = {osAtLeast7_0, osAtLeast8_0, osAtLeast8_1, osAtLeast8_2,
                              osAtLeast8_3, osAtLeast9_0, osAtLeast9_1, osAtLeast10_0};
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(flags[i], i < c.flagsSet) << c.version << ", flag " << i;
    }
    ResetShellFlags();
}

TEST(ShellVersions, DeviceFactsComeFromTheProfile)
{
    host::DeviceProfile profile;
    profile.systemVersion = core::string("10.10");
    profile.processorCount = 3;
    host::SetDeviceProfile(profile);
    ForgetDeviceFacts();
    EXPECT_STREQ(DeviceSystemVersion(), "10.10");
    EXPECT_EQ(DeviceProcessorCount(), 3);
    EXPECT_TRUE(IsOSVersionAtLeast("10.3"));
    EXPECT_FALSE(IsOSVersionAtLeast("11"));
    profile.processorCount = 0;
    host::SetDeviceProfile(profile);
    ForgetDeviceFacts();
    EXPECT_GE(DeviceProcessorCount(), 1) << "this machine's count";
    host::ResetDeviceProfile();
    ForgetDeviceFacts();
}

// [SECTION] Render plug-in delegates
namespace
{
    struct Member : RenderPluginDelegate
    {
        uint32_t implemented;
        std::vector<std::string> heard;
        explicit Member(uint32_t methods) : implemented(methods) {}
        uint32_t respondsTo() const override { return implemented; }
        void mainDisplayInited(MorvaDisplaySurfaceBase* surface) override
        {
            heard.push_back("mainDisplayInited");
            RenderPluginDelegate::mainDisplayInited(surface);
        }
        void onBeforeMainDisplaySurfaceRecreate(const RenderingSurfaceParams*) override { heard.push_back("before"); }
        void onAfterMainDisplaySurfaceRecreate() override { heard.push_back("after"); }
        void onFrameResolved() override { heard.push_back("resolved"); }
        void didBecomeActive(const host::Notification&) override { heard.push_back("active"); }
        void willResignActive(const host::Notification&) override { heard.push_back("resign"); }
        void didEnterBackground(const host::Notification&) override { heard.push_back("background"); }
        void willEnterForeground(const host::Notification&) override { heard.push_back("foreground"); }
        void willTerminate(const host::Notification&) override { heard.push_back("terminate"); }
        void didFinishLaunching(const host::Notification&) override { heard.push_back("launch"); }
    };

    void PostEveryLifeCycleNotification()
    {
        for (const char* name : {host::kApplicationDidFinishLaunchingNotification, host::kApplicationDidBecomeActiveNotification,
                                 host::kApplicationWillResignActiveNotification, host::kApplicationDidEnterBackgroundNotification,
                                 host::kApplicationWillEnterForegroundNotification, host::kApplicationWillTerminateNotification})
            host::NotificationCenter::Default().Post(name, nullptr, nullptr);
    }
}

TEST(ShellRenderPlugins, AMemberHearsOnlyTheHooksItImplements)
{
    host::NotificationCenter::Default().Reset();
    Member onlyResolved(LifeCycleListener::kOnFrameResolved);
    Member all(0x1ff);
    RenderPluginArrayDelegate array;
    array.setDelegateArray({&onlyResolved, &all});
    MorvaDisplaySurfaceBase surface;
    array.mainDisplayInited(&surface);
    const RenderingSurfaceParams params = {};
    array.onBeforeMainDisplaySurfaceRecreate(&params);
    array.onAfterMainDisplaySurfaceRecreate();
    array.onFrameResolved();
    EXPECT_EQ(onlyResolved.heard, (std::vector<std::string>{"mainDisplayInited", "resolved"}));
    EXPECT_EQ(onlyResolved.mainDisplaySurface(), &surface);
    EXPECT_EQ(array.mainDisplaySurface(), &surface);

    // The array observes five notifications (not the launch) and forwards them; "all"
    // registered itself too, for all six.
    EXPECT_EQ(host::NotificationCenter::Default().GetObserverCount(host::kApplicationDidFinishLaunchingNotification), 1u);
    EXPECT_EQ(host::NotificationCenter::Default().GetObserverCount(host::kApplicationDidBecomeActiveNotification), 2u);
    all.heard.clear();
    onlyResolved.heard.clear();
    PostEveryLifeCycleNotification();
    EXPECT_EQ(all.heard, (std::vector<std::string>{"launch", "active", "active", "resign", "resign", "background",
                                                   "background", "foreground", "foreground", "terminate", "terminate"}));
    EXPECT_TRUE(onlyResolved.heard.empty());
    host::NotificationCenter::Default().Reset();
}

TEST(ShellRenderPlugins, AnEmptyArrayForwardsNothingAndDestroyedListenersAreForgotten)
{
    host::NotificationCenter::Default().Reset();
    {
        RenderPluginArrayDelegate array;
        array.mainDisplayInited(nullptr);
        EXPECT_EQ(host::NotificationCenter::Default().GetObserverCount(host::kApplicationWillTerminateNotification), 1u);
        array.onFrameResolved();
        PostEveryLifeCycleNotification();
    }
    EXPECT_EQ(host::NotificationCenter::Default().GetObserverCount(host::kApplicationWillTerminateNotification), 0u);
}

// [SECTION] Console, storyboard, settings
namespace
{
    bool CallHook(const char* format, ...)
    {
        va_list args;
        va_start(args, format);
        const bool handled = HostLogToConsole(5, format, args);
        va_end(args);
        return handled;
    }
}

TEST(ShellConsole, TheHookWritesToTheSystemLogAndLetsTheLineGoOn)
{
    testing::internal::CaptureStderr();
    EXPECT_TRUE(CallHook("%s %d\n", "engine line", 7));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "engine line 7\n");
}

TEST_F(ControllerTest, TheLaunchStoryboardComesFromTheInformationDictionary)
{
    EXPECT_FALSE(HostHasLaunchStoryboard());
    WriteBundleFile("Info.plist", "<plist><dict><key>UILaunchStoryboardName</key><string>LaunchScreen</string></dict></plist>");
    host::ForgetInfoDictionary();
    ForgetLaunchStoryboardName();
    EXPECT_TRUE(HostHasLaunchStoryboard());
}

TEST(ShellSettingsReader, KeysItNamesReplaceTheDefaults)
{
    ShellSettings settings;
    EXPECT_TRUE(ReadShellSettings("{\"pushChannel\": \"Beta\", \"unknown\": 1}", settings));
    EXPECT_STREQ(settings.pushChannel.c_str(), "Beta");
    EXPECT_STREQ(settings.messagingAppId.c_str(), "wx7d03bc59e12fa640");
    EXPECT_FALSE(ReadShellSettings("[]", settings));
    EXPECT_FALSE(ReadShellSettings(nullptr, settings));
}

TEST(ShellSettingsReader, GlueSettingsReachTheBridgeAndTheTransport)
{
    const BridgeSettings savedBridge = GetBridgeSettings();
    const WWWConnectionSettings savedWWW = GetWWWConnectionSettings();
    ShellSettings settings;
    EXPECT_TRUE(ReadShellSettings("{\"webHostBase\": \"http://10.0.0.2\", \"allowPlainHttp\": true, "
                                  "\"exchangeTimeoutSeconds\": 0, \"allowCredentialsOverHttp\": \"yes\"}",
                                  settings));
    EXPECT_EQ(settings.exchangeTimeoutSeconds, 500) << "a count of 0 keeps the default";
    EXPECT_FALSE(settings.allowCredentialsOverHttp) << "a text is not a switch";
    ApplyShellSettings(settings);
    EXPECT_EQ(GetBridgeSettings().webHostBase, "http://10.0.0.2");
    EXPECT_TRUE(GetBridgeSettings().allowPlainHttp);
    EXPECT_EQ(GetBridgeSettings().signInOpenId, "0f3a9c2e7b1d4856a0c9e3f71");
    EXPECT_FALSE(GetWWWConnectionSettings().allowCredentialsOverHttp);
    // The transport's limits: the defaults unless the file names a positive count.
    EXPECT_EQ(GetWWWConnectionSettings().maxBodyBytes, 64ull << 20);
    EXPECT_EQ(GetWWWConnectionSettings().connectTimeoutSeconds, 30u);
    EXPECT_EQ(GetWWWConnectionSettings().idleTimeoutSeconds, 60u);
    EXPECT_TRUE(ReadShellSettings("{\"maxResponseBodyBytes\": 1048576, \"connectTimeoutSeconds\": 5, \"idleTimeoutSeconds\": -1}",
                                  settings));
    ApplyShellSettings(settings);
    EXPECT_EQ(GetWWWConnectionSettings().maxBodyBytes, 1048576u);
    EXPECT_EQ(GetWWWConnectionSettings().connectTimeoutSeconds, 5u);
    EXPECT_EQ(GetWWWConnectionSettings().idleTimeoutSeconds, 60u) << "a negative count keeps the default";
    SetBridgeSettings(savedBridge);
    SetWWWConnectionSettings(savedWWW);
}

TEST(ShellSettingsReader, TheConnectHostsComeFromTheBundlesFileBeforeTheEngineStarts)
{
    char pattern[] = "/tmp/shell_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string bundle = pattern;
    EXPECT_TRUE(LoadShellSettingsFrom(bundle.c_str()).connectConfigUrl.empty()) << "no file: no host";
    EXPECT_TRUE(LoadShellSettingsFrom(nullptr).connectEventsUrl.empty());
    std::ofstream(bundle + "/ShellSettings.json") << "{\"connectConfigUrl\": \"https://config.host/v1\", "
                                                     "\"connectEventsUrl\": \"https://events.host/v1/events\", "
                                                     "\"connectNewEventsUrl\": 7}";
    const ShellSettings settings = LoadShellSettingsFrom(bundle.c_str());
    EXPECT_EQ(settings.connectConfigUrl, "https://config.host/v1");
    EXPECT_EQ(settings.connectEventsUrl, "https://events.host/v1/events");
    EXPECT_TRUE(settings.connectNewEventsUrl.empty()) << "a number is not a host";
    EXPECT_STREQ(settings.pushChannel.c_str(), "APP Store");
    std::filesystem::remove_all(bundle);
}

TEST(ShellSettingsReader, TheAudioOutputReachesADeviceOnlyInAWindowOutsideBatchMode)
{
    struct Case
    {
        const char* json;
        bool window;
        bool batchMode;
        const char* stored;
        bool devices;
        const char* wav;
    };
    const Case cases[] = {
        {"{}", true, false, "auto", true, ""},
        {"{}", false, false, "auto", false, ""},  // headless: silent
        {"{}", true, true, "auto", false, ""},    // batch mode: silent
        {"{\"audioOutput\": \"none\"}", true, false, "none", false, ""},
        {"{\"audioOutput\": \"wav:/tmp/mix.wav\"}", true, false, "wav:/tmp/mix.wav", false, "/tmp/mix.wav"},
        {"{\"audioOutput\": \"wav:out/mix.wav\"}", false, true, "wav:out/mix.wav", false, "out/mix.wav"},
        // Refused, the default kept: not a choice, a WAV without a file, not a text.
        {"{\"audioOutput\": \"speakers\"}", true, false, "auto", true, ""},
        {"{\"audioOutput\": \"wav:\"}", true, false, "auto", true, ""},
        {"{\"audioOutput\": 3}", true, false, "auto", true, ""},
    };
    for (const Case& c : cases)
    {
        ShellSettings settings;
        ASSERT_TRUE(ReadShellSettings(c.json, settings)) << c.json;
        EXPECT_STREQ(settings.audioOutput.c_str(), c.stored) << c.json;
        const ShellAudioChoice choice = ChooseAudioOutput(settings, c.window, c.batchMode);
        EXPECT_EQ(choice.deviceOutputs, c.devices) << c.json << " window " << c.window << " batch " << c.batchMode;
        EXPECT_STREQ(choice.wavPath.c_str(), c.wav) << c.json;
    }
}

TEST(ShellSettingsReader, ThePlatformHostAndItsTrustReachTheBridgeAndTheTransport)
{
    const BridgeSettings savedBridge = GetBridgeSettings();
    const WWWConnectionSettings savedWWW = GetWWWConnectionSettings();
    ShellSettings settings;
    EXPECT_TRUE(ReadShellSettings("{\"platformHost\": \"127.0.0.1:8443\", \"trustedCaFile\": \"/run/ca.pem\"}", settings));
    ApplyShellSettings(settings);
    EXPECT_EQ(GetBridgeSettings().platformHost, "127.0.0.1:8443");
    EXPECT_EQ(GetWWWConnectionSettings().caFile, "/run/ca.pem");
    char* host = BridgePlatformHost();
    ASSERT_NE(host, nullptr);
    EXPECT_STREQ(host, "127.0.0.1:8443");
    free(host);
    ApplyShellSettings(ShellSettings());
    EXPECT_EQ(BridgePlatformHost(), nullptr) << "no setting: the game's own hosts";
    EXPECT_EQ(GetWWWConnectionSettings().caFile, "") << "no setting: the system's authorities";
    SetBridgeSettings(savedBridge);
    SetWWWConnectionSettings(savedWWW);
}

TEST(ShellSettingsReader, APlatformHostIsHostColonPort)
{
    struct Case
    {
        const char* text;
        bool ok;
    };
    const Case cases[] = {
        {"127.0.0.1:8443", true}, {"platform.local:1", true}, {"a-b:65535", true}, {"127.0.0.1", false},
        {"127.0.0.1:0", false},   {"127.0.0.1:65536", false}, {":443", false},     {"host:44a", false},
        {"host:", false},         {"ho st:443", false},       {"h/p:443", false},  {"https://h:443", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsPlatformHost(c.text), c.ok) << c.text;
    threads_test::LogCapture log;
    ShellSettings settings;
    EXPECT_TRUE(ReadShellSettings("{\"platformHost\": \"https://127.0.0.1:8443/\"}", settings));
    EXPECT_TRUE(settings.platformHost.empty()) << "a malformed host keeps the default";
    EXPECT_EQ(log.Messages().size(), 1u);
}

TEST(ShellSettingsReader, ThePlatformHostIsTheWebHostAndTheStandInAppIsASetting)
{
    const BridgeSettings savedBridge = GetBridgeSettings();
    struct Case
    {
        const char* json;
        const char* webHostBase;
        bool installed;
    };
    const Case cases[] = {
        {"{\"platformHost\": \"127.0.0.1:8443\"}", "https://127.0.0.1:8443", false},
        {"{\"platformHost\": \"127.0.0.1:8443\", \"webHostBase\": \"https://web.example:9\"}", "https://web.example:9", false},
        {"{\"platformHost\": \"127.0.0.1:8443\", \"messagingStandIn\": true}", "https://127.0.0.1:8443", true},
        {"{\"messagingStandIn\": false}", "", false},
        {"{\"messagingStandIn\": \"yes\"}", "", false},
    };
    threads_test::LogCapture log;
    for (const Case& c : cases)
    {
        WXStandInReset();
        ShellSettings settings;
        EXPECT_TRUE(ReadShellSettings(c.json, settings)) << c.json;
        ApplyShellSettings(settings);
        EXPECT_EQ(GetBridgeSettings().webHostBase, c.webHostBase) << c.json;
        EXPECT_EQ(WXApi::IsWXAppInstalled(), c.installed) << c.json;
    }
    WXStandInReset();
    SetBridgeSettings(savedBridge);
}

TEST(ShellSettingsReader, AnUnreadableFileIsReportedOnceWithItsPath)
{
    char pattern[] = "/tmp/shell_settings_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string bundle = pattern;
    // A folder in the file's place: it opens but does not read.
    std::filesystem::create_directory(bundle + "/ShellSettings.json");
    threads_test::LogCapture log;
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(LoadShellSettingsFrom(bundle.c_str()).platformHost.empty());
    ASSERT_EQ(log.Messages().size(), 1u);
    EXPECT_EQ(log.Messages()[0].rfind(bundle + "/ShellSettings.json cannot be read (", 0), 0u) << log.Messages()[0];

    // Another bundle's file that is no JSON object: reported with its path, once too.
    char other[] = "/tmp/shell_settings_XXXXXX";
    ASSERT_NE(mkdtemp(other), nullptr);
    std::ofstream(std::string(other) + "/ShellSettings.json") << "[1, 2]";
    for (int i = 0; i < 2; ++i)
        EXPECT_STREQ(LoadShellSettingsFrom(other).pushChannel.c_str(), "APP Store");
    ASSERT_EQ(log.Messages().size(), 2u);
    EXPECT_EQ(log.Messages()[1], std::string(other) + "/ShellSettings.json is not a JSON object; the defaults are used");

    // A file cut short: its path and the offset where the parser stopped (the text's end, 33).
    char cut[] = "/tmp/shell_settings_XXXXXX";
    ASSERT_NE(mkdtemp(cut), nullptr);
    std::ofstream(std::string(cut) + "/ShellSettings.json") << "{ \"platformHost\": \"127.0.0.1:1\", ";
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(LoadShellSettingsFrom(cut).platformHost.empty());
    ASSERT_EQ(log.Messages().size(), 3u);
    EXPECT_EQ(log.Messages()[2], std::string(cut) +
                                     "/ShellSettings.json does not read as JSON (the parser stopped at offset 33); the defaults are used");
    std::filesystem::remove_all(bundle);
    std::filesystem::remove_all(other);
    std::filesystem::remove_all(cut);
}

}  // namespace shell_parts_tests
