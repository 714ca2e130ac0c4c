// The player's start-up and shut-down on a data folder made by the data-folder builder,
// as the shell runs them on the headless host:
//   - each launch failure in a process of its own (this program again, with a mode
//     argument): its console lines in order and exit code 1;
//   - a full start-up in this process: the order of registration and hooks, one version
//     banner, the first scene, frames, and a quit a script requests in the middle of a
//     frame, seen through the engine's callbacks until no object is left.
//   - with the builder's splash on, a launch on the host's virtual clock (a process of its
//     own): the first scene loads behind the start-up splash, activates only once the
//     splash fades, the splash clock stands still until the load is done, and touches reach
//     the game from the frame after the splash ends.
//   - with the cardboard VR device enabled by the build and the splash on (a process of its
//     own, on the virtual clock): the device renders from before the first scene, whose load
//     the VR splash carries: the scene activates only once the splash's 4.5 s are over, and
//     the splash ends with it.
// The builder's path comes from MORVA_BUILD_DATA_PROGRAM (compile definition, else the
// environment variable of that name).
#include <limits.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Platform/VR/StandInViewerLibrary.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/StartupInitializers.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/Creation/GfxDeviceCreation.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"
#include "Runtime/Objects/Player/PlayerLifecycleInternal.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Objects/Player/Screenshot.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderSystem.h"
#include "Runtime/Textures/StartupSplash.h"
#include "Runtime/VR/VRDevice.h"

namespace
{
    int s_Failures = 0;

    void Check(bool condition, const char* what, int line)
    {
        if (!condition)
        {
            printf("FAILED (line %d): %s\n", line, what);
            ++s_Failures;
        }
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    typedef std::vector<std::string> Lines;

    // [SECTION] Processes
    std::string SelfPath()
    {
        char path[PATH_MAX];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof(path) - 1);
        if (length <= 0)
            return std::string();
        path[length] = '\0';
        return path;
    }

    std::string Quote(const std::string& text)
    {
        std::string quoted = "'";
        for (char c : text)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }

    struct ProcessResult
    {
        int exitCode = -1;
        std::string output;  // standard output and error together
    };

    ProcessResult Run(const std::vector<std::string>& arguments)
    {
        std::string command;
        for (const std::string& argument : arguments)
            command += Quote(argument) + " ";
        command += "2>&1";
        ProcessResult result;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return result;
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), pipe)) > 0)
            result.output.append(buffer, read);
        const int status = pclose(pipe);
        result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return result;
    }

    // Whether the texts occur in the output in this order.
    bool ContainsInOrder(const std::string& output, const Lines& texts)
    {
        size_t from = 0;
        for (const std::string& text : texts)
        {
            const size_t at = output.find(text, from);
            if (at == std::string::npos)
                return false;
            from = at + text.size();
        }
        return true;
    }

    std::string BuilderPath()
    {
#ifdef MORVA_BUILD_DATA_PROGRAM
        return MORVA_BUILD_DATA_PROGRAM;
#else
        const char* fromEnvironment = getenv("MORVA_BUILD_DATA_PROGRAM");
        return fromEnvironment != nullptr ? fromEnvironment : "";
#endif
    }

    // A bundle folder with Data/ as the builder writes it with these options, of the engine's
    // own sample scene (--engine-only), not the client's content.
    bool BuildBundle(const std::string& bundle, const Lines& options)
    {
        std::vector<std::string> arguments{BuilderPath(), "--engine-only"};
        arguments.insert(arguments.end(), options.begin(), options.end());
        arguments.push_back(bundle);
        const ProcessResult result = Run(arguments);
        if (result.exitCode != 0)
            printf("the builder failed for %s (%d):\n%s\n", bundle.c_str(), result.exitCode, result.output.c_str());
        return result.exitCode == 0;
    }

    // [SECTION] Child mode: one launch as the shell runs it
    // After the runtime's start failed: what was registered by then.
    bool ReportRegistrationAtRuntimeFailure(int, const char* format, va_list args)
    {
        char text[1024];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(text, sizeof(text), format, copy);
        va_end(copy);
        if (strstr(text, "QUORAX initialization failed") != nullptr)
        {
            TypeRegistry* registry = GetTypeRegistryIfExists();
            printf("registered types: %d, internal call registered: %d\n",
                   registry != nullptr ? registry->GetRegisteredTypeCount() : -1,
                   QuoraxLookupInternalCall("MorvaEngine.Application::get_isPlaying") != nullptr ? 1 : 0);
            fflush(stdout);
        }
        return true;
    }

    int RunLaunchChild(int argc, char** argv)
    {
        // argv: self --launch <bundle> [--refuse-device] [--caps-error <text>] [--rendering-api <n>]
        const char* bundle = argv[2];
        PlayerRecordStartTime();
        PlayerParseCommandLine(argc, argv);
        SetPrintfConsoleHook(&ReportRegistrationAtRuntimeFailure);
        for (int i = 3; i < argc; ++i)
        {
            if (strcmp(argv[i], "--refuse-device") == 0)
                SetGfxDeviceCreationRefused(true);
            else if (strcmp(argv[i], "--caps-error") == 0 && i + 1 < argc)
                SetGraphicsCapsError(argv[++i]);
            else if (strcmp(argv[i], "--rendering-api") == 0 && i + 1 < argc)
                SetCurrentRenderingApi(atoi(argv[++i]));
        }
        PlayerLaunch(bundle);
        PlayerStartGraphics(false);
        PlayerStartFirstScene();
        printf("launch completed\n");
        printf("first scene: Main/Arm/Hand %s\n", Transform::FindFromRoots("Main/Arm/Hand") != nullptr ? "found" : "missing");
        fflush(stdout);
        PlayerQuit();
        return 0;
    }

    // [SECTION] Child mode: a launch behind the start-up splash on the virtual clock
    int RunSplashChild(int argc, char** argv)
    {
        // argv: self --splash-launch <bundle>
        const char* bundle = argv[2];
        HostUseVirtualClock(true);
        TimeManager::SetRealTimeFunction(&HostGetTime);
        PlayerRecordStartTime();
        PlayerParseCommandLine(argc, argv);
        PlayerLaunch(bundle);
        PlayerStartGraphics(false);
        printf("splash enabled: %d, state after graphics: %d\n", StartupSplash::IsEnabled() ? 1 : 0,
               StartupSplash::GetState());
        DisplayHandle display = HostGetDisplayHandle(0);
        UpdateDisplayList(&display, 1);
        PlayerStartFirstScene();
        PlayerState& state = GetPlayerState();
        printf("first scene loading behind the splash: %d\n", state.firstSceneOperation != nullptr ? 1 : 0);

        int failures = 0;
        auto fail = [&](int frame, const char* what) {
            printf("FAILED (frame %d): %s\n", frame, what);
            ++failures;
        };
        bool faded = false, heldWhileLoading = false, loadDone = false, logoShown = false;
        int doneFrame = -1, activeFrame = -1, touchFrame = -1;
        double heldPhaseStart = 0.0;
        for (int frame = 0; frame < 3000 && touchFrame < 0; ++frame)
        {
            HostAdvanceVirtualClock(1.0 / 60.0);
            // The loading thread needs wall time the virtual clock does not give it.
            usleep(2000);
            PlayerPreFrame();
            // The input step of the first frame that finds the splash over starts the touches.
            if (StartupSplash::GetState() == StartupSplash::kDone && doneFrame < 0)
                doneFrame = frame;
            if (state.touchInputStarted && touchFrame < 0)
                touchFrame = frame;
            PlayerFrame();
            // The engine logo is the built-in sprite, resolved to its texture.
            if (StartupSplash::GetState() == StartupSplash::kShowingLogos && StartupSplash::GetCurrentLogoTexture() != nullptr)
                logoShown = true;

            const bool active = Transform::FindFromRoots("Main/Arm/Hand") != nullptr;
            faded = faded || StartupSplash::IsFading();
            if (active && activeFrame < 0)
                activeFrame = frame;
            if (active && !faded)
                fail(frame, "the scene activated before the splash's closing stage");
            if (state.firstSceneOperation != nullptr && StartupSplash::IsFading())
            {
                // The fade waits for the load: the clock stands still, the phase start with it.
                if (!StartupSplash::IsPaused())
                    fail(frame, "the splash clock runs while the first scene loads");
                if (heldWhileLoading && StartupSplash::GetPhaseStart() != heldPhaseStart)
                    fail(frame, "the held fade moved on");
                heldWhileLoading = true;
                heldPhaseStart = StartupSplash::GetPhaseStart();
            }
            if (state.firstSceneOperation == nullptr && faded)
            {
                loadDone = true;
                if (StartupSplash::IsPaused())
                    fail(frame, "the splash clock still stands after the load");
            }
        }
        printf("held while loading: %d, load done: %d\n", heldWhileLoading ? 1 : 0, loadDone ? 1 : 0);
        printf("scene active after the fade began: %d\n", activeFrame >= 0 ? 1 : 0);
        printf("touches from the first frame after the splash: %d\n", doneFrame >= 0 && touchFrame == doneFrame ? 1 : 0);
        printf("engine logo shown: %d\n", logoShown ? 1 : 0);
        printf("splash failures: %d\n", failures);
        fflush(stdout);
        PlayerQuit();
        return 0;
    }

    void CheckSplashLaunch(const std::string& root)
    {
        const std::string bundle = root + "/splash";
        if (!BuildBundle(bundle, {"--splash"}))
        {
            ++s_Failures;
            return;
        }
        const ProcessResult result = Run({SelfPath(), "--splash-launch", bundle});
        const Lines expected = {"splash enabled: 1, state after graphics: 1\n",
                                "first scene loading behind the splash: 1\n",
                                "held while loading: 1, load done: 1\n",
                                "scene active after the fade began: 1\n",
                                "touches from the first frame after the splash: 1\n",
                                "engine logo shown: 1\n",
                                "splash failures: 0\n"};
        if (result.exitCode != 0 || !ContainsInOrder(result.output, expected))
        {
            printf("FAILED: splash launch (exit code %d), output:\n%s\n", result.exitCode, result.output.c_str());
            ++s_Failures;
        }
    }

    // [SECTION] Child mode: a VR launch behind the VR splash on the virtual clock
    int RunVRSplashChild(int argc, char** argv)
    {
        // argv: self --vr-splash-launch <bundle>
        const char* bundle = argv[2];
        HostUseVirtualClock(true);
        TimeManager::SetRealTimeFunction(&HostGetTime);
        // Small eyes keep the software rasteriser quick.
        viewer::StandInViewerScript().recommended = {128, 64};
        PlayerRecordStartTime();
        PlayerParseCommandLine(argc, argv);
        PlayerLaunch(bundle);
        PlayerStartGraphics(false);
        DisplayHandle display = HostGetDisplayHandle(0);
        UpdateDisplayList(&display, 1);
        PlayerStartFirstScene();
        VRDevice* vr = GetVRDevice();
        printf("vr device: %s, rendering: %d, splash: %d\n", vr != nullptr ? vr->GetDeviceName() : "none",
               vr != nullptr && vr->GetActive() ? 1 : 0, vr != nullptr && vr->IsSplashRunning() ? 1 : 0);
        printf("first scene loaded by the player: %d\n",
               GetPlayerState().firstSceneOperation != nullptr || Transform::FindFromRoots("Main/Arm/Hand") != nullptr ? 1 : 0);
        fflush(stdout);

        const double start = HostGetTime();
        double activeAt = -1.0, splashEndedAt = -1.0;
        for (int frame = 0; frame < 3000 && (activeAt < 0.0 || splashEndedAt < 0.0); ++frame)
        {
            HostAdvanceVirtualClock(1.0 / 60.0);
            // The loading thread needs wall time the virtual clock does not give it.
            usleep(2000);
            PlayerPreFrame();
            PlayerFrame();
            if (activeAt < 0.0 && Transform::FindFromRoots("Main/Arm/Hand") != nullptr)
                activeAt = HostGetTime() - start;
            if (splashEndedAt < 0.0 && vr != nullptr && !vr->IsSplashRunning())
                splashEndedAt = HostGetTime() - start;
        }
        printf("scene active after the splash's duration: %d\n", activeAt >= 4.5 ? 1 : 0);
        printf("splash ended once the scene was active: %d\n", splashEndedAt >= activeAt && activeAt >= 0.0 ? 1 : 0);
        printf("frames submitted to the viewer: %d\n", viewer::StandInViewerScript().submittedImages.size() > 200 ? 1 : 0);
        fflush(stdout);
        PlayerQuit();
        return 0;
    }

    void CheckVRSplashLaunch(const std::string& root)
    {
        const std::string bundle = root + "/vr";
        if (!BuildBundle(bundle, {"--splash", "--vr-devices=cardboard,None"}))
        {
            ++s_Failures;
            return;
        }
        const ProcessResult result = Run({SelfPath(), "--vr-splash-launch", bundle});
        const Lines expected = {"vr device: cardboard, rendering: 1, splash: 1\n",
                                "first scene loaded by the player: 0\n",
                                "scene active after the splash's duration: 1\n",
                                "splash ended once the scene was active: 1\n",
                                "frames submitted to the viewer: 1\n"};
        if (result.exitCode != 0 || !ContainsInOrder(result.output, expected))
        {
            printf("FAILED: VR splash launch (exit code %d), output:\n%s\n", result.exitCode, result.output.c_str());
            ++s_Failures;
        }
    }

    // [SECTION] Launch failures
    struct FailureCase
    {
        const char* name;
        Lines builderOptions;
        Lines childOptions;
        Lines expected;  // in this order
    };

    void CheckLaunchFailures(const std::string& root)
    {
        const std::string self = SelfPath();
        const std::string noGlobalManagersData = root + "/no-ggm/Data";
        const std::string noArchivedManagersData = root + "/archive-no-ggm/Data";
        const FailureCase cases[] = {
            {"no-runtime", {"--without=managed"}, {}, {"   QUORAX initialization failed\n"}},
            {"no-ggm",
             {"--without=globalgamemanagers"},
             {},
             {"No GlobalGameManagers file was found at " + noGlobalManagersData + ", quitting player!\n",
              "   engine initialization failed\n"}},
            {"archive-no-ggm",
             {"--archive", "--without=globalgamemanagers"},
             {},
             {"No GlobalGameManagers file was found at " + noArchivedManagersData + ", quitting player!\n",
              "   engine initialization failed\n"}},
            {"no-input",
             {"--without=input-manager"},
             {},
             {"PlayerInitEngineNoGraphics settings: Failed to load InputManager (internal index #1).\r\n"
              "Most likely data file is corrupted, or built with mismatching\r\n"
              "editor and platform support versions.\n",
              "   engine initialization failed\n"}},
            {"no-scene",
             {"--without=scene"},
             {},
             {"PlayerInitEngineNoGraphics: the build settings list no scene\n", "   engine initialization failed\n"}},
            {"old-build-settings", {"--old-build-settings"}, {}, {"Incompatible build settings."}},
            {"device-refused", {}, {"--refuse-device"}, {"   gfx device initialization failed\n"}},
            // The shell chose an interface no device is made for.
            {"unknown-api", {}, {"--rendering-api", "5"}, {"   gfx device initialization failed\n"}},
            {"caps-error",
             {},
             {"--caps-error", "shader model 3 required"},
             {"PlayerInitEngineGraphics: GPU not supported; shader model 3 required\n", "   gfx initialization failed\n"}},
            {"no-preload-data",
             {"--without=preload-data"},
             {},
             {"PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n",
              "   gfx initialization failed\n"}},
        };
        for (const FailureCase& c : cases)
        {
            const std::string bundle = root + "/" + c.name;
            if (!BuildBundle(bundle, c.builderOptions))
            {
                ++s_Failures;
                continue;
            }
            std::vector<std::string> arguments{self, "--launch", bundle};
            arguments.insert(arguments.end(), c.childOptions.begin(), c.childOptions.end());
            const ProcessResult result = Run(arguments);
            const bool linesInOrder = ContainsInOrder(result.output, c.expected);
            const bool exitedWithOne = result.exitCode == 1;
            const bool stoppedThere = result.output.find("launch completed") == std::string::npos;
            if (!linesInOrder || !exitedWithOne || !stoppedThere)
            {
                printf("FAILED: launch case %s (exit code %d), output:\n%s\n", c.name, result.exitCode,
                       result.output.c_str());
                ++s_Failures;
            }
            // The runtime starts before any class but Object registers: at its failure
            // exactly that one is known, and every internal call already is.
            if (strcmp(c.name, "no-runtime") == 0)
                CHECK(result.output.find("registered types: 1, internal call registered: 1\n") != std::string::npos);
        }
    }

    // [SECTION] The player data archive: packed, and unreadable beside loose files
    void CheckDataArchiveLaunches(const std::string& root)
    {
        const std::string self = SelfPath();
        struct ArchiveCase
        {
            const char* name;
            Lines builderOptions;
            bool spoilArchive;  // replace "data.morva3d" by bytes no reader takes
            Lines expected;
            Lines absent;
        };
        const ArchiveCase cases[] = {
            {"archive", {"--archive"}, false, {"launch completed\n", "first scene: Main/Arm/Hand found\n"},
             {"Player data archive", "cannot be read by this build"}},
            {"unreadable-archive",
             {},
             true,
             {"Failed to install Player data archive: " + root + "/unreadable-archive/Data/data.morva3d!\n",
              "launch completed\n", "first scene: Main/Arm/Hand found\n"},
             {"Player data archive not found", "cannot be read by this build"}},
        };
        for (const ArchiveCase& c : cases)
        {
            const std::string bundle = root + "/" + c.name;
            if (!BuildBundle(bundle, c.builderOptions))
            {
                ++s_Failures;
                continue;
            }
            const std::string data = bundle + "/Data";
            if (c.spoilArchive)
            {
                FILE* file = fopen((data + "/data.morva3d").c_str(), "wb");
                if (file != nullptr)
                {
                    fputs("MorvaFS and nothing that follows the rules", file);
                    fclose(file);
                }
            }
            else
            {
                CHECK(std::filesystem::exists(data + "/data.morva3d") && !std::filesystem::exists(data + "/level0"));
            }
            const ProcessResult result = Run({self, "--launch", bundle});
            bool absent = true;
            for (const std::string& text : c.absent)
                absent = absent && result.output.find(text) == std::string::npos;
            if (result.exitCode != 0 || !ContainsInOrder(result.output, c.expected) || !absent)
            {
                printf("FAILED: archive case %s (exit code %d), output:\n%s\n", c.name, result.exitCode,
                       result.output.c_str());
                ++s_Failures;
            }
        }
    }

    // [SECTION] Full start-up in this process: what the engine's hooks saw
    std::vector<std::string> s_Events;
    void Record(const std::string& event) { s_Events.push_back(event); }

    int s_StartupInitializerRuns = 0;
    int s_StartupInitializerShutdowns = 0;
    StartupInitializerRegistrar s_StartupRecorder(
        [] { ++s_StartupInitializerRuns; }, [] { ++s_StartupInitializerShutdowns; }, 1000);

    void ModuleInitA() { Record("module init A"); }
    void ModuleInitB() { Record("module init B"); }
    void ModuleCleanupA()
    {
        // Every object is gone by the time the modules clean up.
        dynamic_array<Object*> live(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<Object>(), live);
        Record("module cleanup A, live objects: " + std::to_string(live.size()));
    }
    void ModuleCleanupB() { Record("module cleanup B"); }

    // A class whose initialise hook tells when the class hooks ran.
    class StartupProbe : public GameManager
    {
        MORVA_OBJECT_CLASS(StartupProbe, GameManager)
    public:
        StartupProbe(MemLabelIdentifier label, CreationMode mode) : GameManager(label, mode) {}
        static void InitializeClass() { Record("class init"); }
    };

    std::vector<std::string> s_Console;
    bool CaptureConsole(int, const char* format, va_list args)
    {
        char text[2048];
        va_list copy;
        va_copy(copy, args);
        vsnprintf(text, sizeof(text), format, copy);
        va_end(copy);
        s_Console.push_back(text);
        return true;
    }

    int CountConsoleLines(const std::string& prefix)
    {
        int count = 0;
        for (const std::string& line : s_Console)
            count += line.compare(0, prefix.size(), prefix) == 0 ? 1 : 0;
        return count;
    }

    // The quit a script asks for in the middle of a pass (an early slot), and a later slot
    // of the same pass.
    enum { kQuitRequestSlot = 55, kLateSlot = 88 };
    bool s_RequestQuitThisFrame = false;
    void RequestQuitSlot()
    {
        if (!s_RequestQuitThisFrame)
            return;
        s_RequestQuitThisFrame = false;
        Record("script requests quit");
        GetInputManager().RequestQuit();
    }
    void LateSlot()
    {
        if (GetInputManager().IsQuitRequested())
            Record("late slot of the quitting pass");
    }

    // Managers seen dying: their slot numbers, in order.
    std::vector<int> s_DestroyedSlots;
    void OnManagerEvent(void* userData, Object*, int eventKind)
    {
        if (eventKind == kObjectEventWillDestroy)
            s_DestroyedSlots.push_back((int)(intptr_t)userData);
    }

    // At quit, once the scenes are unloaded: a manager in every slot, each watched.
    void OnPlayerQuit()
    {
        Record("player quit callbacks");
        for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        {
            GameManager* manager = GetGameManagerIfExists(slot);
            if (manager == nullptr)
            {
                manager = static_cast<GameManager*>(Object::CreateInstanceOfType(
                    ::TypeOf<StartupProbe>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
                SetGameManager(slot, manager);
            }
            manager->AddEvent(&OnManagerEvent, (void*)(intptr_t)slot);
        }
    }
    void OnCleanupAllObjectsBegin() { Record("cleanup all objects"); }
    void ShellQuit() { Record("shell quit handler"); }
    void ShellStop() { Record("shell stop handler"); }

    void CheckFullStartup(const std::string& root, int argc, char** argv)
    {
        const std::string bundle = root + "/full";
        if (!BuildBundle(bundle, {}))
        {
            ++s_Failures;
            return;
        }

        PlayerRecordStartTime();
        PlayerParseCommandLine(argc, argv);
        CHECK(IsCoreInitialized());
        CHECK(s_StartupInitializerRuns == 1);
        FileSystem* fileSystem = GetFileSystem();
        CoreInitialize();
        CHECK(s_StartupInitializerRuns == 1);
        CHECK(GetFileSystem() == fileSystem);

        SetPrintfConsoleHook(&CaptureConsole);
        GlobalCallbacks& modules = GetGlobalCallbacks();
        modules.initializeModules.Register(&ModuleInitA);
        modules.initializeModules.Register(&ModuleInitB);
        modules.cleanupModules.Register(&ModuleCleanupA);
        modules.cleanupModules.Register(&ModuleCleanupB);
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.playerQuit.Register(&OnPlayerQuit);
        callbacks.cleanupAllObjectsBegin.Register(&OnCleanupAllObjectsBegin);
        SetPlayerQuitHandlers(&ShellQuit, &ShellStop);

        PlayerLaunch(bundle.c_str());
        CHECK(QuoraxLookupInternalCall("MorvaEngine.Application::get_isPlaying") != nullptr);
        // The scripts' screenshot requests reach the player's capture.
        CHECK(GetScreenshotRequestFunction() == &RequestScreenshot);
        CHECK((s_Events == Lines{"module init A", "module init B", "class init"}));
        CHECK(GetInputManagerIfExists() != nullptr);
        // The launch mounted the asset catalogue for "res:" paths, and nothing else goes there.
        CHECK(strcmp(GetFileSystem()->GetHandlerForPath("res:AppIcon")->GetName(), "AssetCatalog") == 0);
        CHECK(strcmp(GetFileSystem()->GetHandlerForPath("globalgamemanagers")->GetName(), "AssetCatalog") != 0);

        PlayerStartGraphics(false);
        // The device exists, the shell heard of it once, and its frame-end hook has its slot.
        CHECK(IsGraphicsDeviceCreated());
        CHECK(HostGetCallCount("HostNotifyGfxInited") == 1);
        CHECK(GetPlayerLoopSlots().slots[kGfxDeviceFrameEndPlayerLoopSlot] == &GfxDeviceFrameEndHook);
        {
            // Scoped: what the test allocates must be freed before the quit shuts the
            // memory manager down.
            const std::string banner =
                std::string("Initialize engine version: ") + kEngineReleaseString + " (" + kEngineBuildRevision + ")\n";
            CHECK(strlen(kEngineBuildRevision) == 12);
            CHECK(CountConsoleLines(banner) == 1);
        }
        // The shell heard once that the device exists.
        CHECK(HostGetCallCount("HostNotifyGfxInited") == 1);
        CHECK(InitializeEngineGraphics());
        CHECK(CountConsoleLines("Initialize engine version: ") == 1);
        CHECK(IsEngineGraphicsInitialized());

        // The shell sends its display list before the first scene.
        DisplayHandle display = HostGetDisplayHandle(0);
        UpdateDisplayList(&display, 1);
        PlayerStartFirstScene();

        // The first scene's reset reached the rendering side: buffers released with age 0,
        // the quality level applied again.
        CHECK(GetRenderBufferManagerPtr() != nullptr && GetRenderBufferManagerPtr()->GetLastFramesUnused() == 0);
        CHECK(GetShaderSystemCallCounts().reapplyQualityLevel == 1);

        // The built-in shaders: the error and clear shaders from the default resources (the
        // error shader's runtime shader is the default one), the others by name.
        Shader* error = GetErrorShader();
        CHECK(error != nullptr && GetDefaultRuntimeShader() != nullptr &&
              error->GetRuntimeShader() == GetDefaultRuntimeShader());
        CHECK(GetClearShader() != nullptr && GetClearShader()->IsSupported());
        ScriptMapper* mapper = GetScriptMapper();
        CHECK(mapper != nullptr);
        for (const char* name : {"Hidden/BlitCopy", "Hidden/Internal-GUITexture", "Hidden/Internal-StencilWrite", "Standard",
                                 "UI/Default", "UI/DefaultETC1"})
            CHECK(mapper != nullptr && mapper->FindShader(core::string(name)) != nullptr);

        Transform* hand = Transform::FindFromRoots("Main/Arm/Hand");
        CHECK(hand != nullptr);
        if (hand != nullptr)
        {
            CHECK(hand->GetGameObjectPtr() != nullptr && strcmp(hand->GetGameObjectPtr()->GetName(), "Hand") == 0);
            CHECK(hand->GetParent() != nullptr && hand->GetParent()->GetParent() != nullptr &&
                  hand->GetParent()->GetParent()->GetParent() == nullptr);
        }
        CHECK(Transform::FindFromRoots("Canvas/Panel") != nullptr);

        TimeManager* time = GetTimeManagerIfExists();
        CHECK(time != nullptr);
        if (time == nullptr)
            return;
        for (int frame = 0; frame < 5; ++frame)
        {
            const int before = time->GetFrameCount();
            PlayerPreFrame();
            PlayerFrame();
            CHECK(time->GetFrameCount() == before + 1);
        }
        CHECK(!HostIsQuitRequested());

        PlayerLoopSlots& slots = GetPlayerLoopSlots();
        CHECK(slots.slots[kQuitRequestSlot] == nullptr && slots.slots[kLateSlot] == nullptr);
        slots.slots[kQuitRequestSlot] = &RequestQuitSlot;
        slots.slots[kLateSlot] = &LateSlot;
        s_Events.clear();
        // The quit's records arrive while and after the memory manager shuts down: no growth then.
        s_Events.reserve(32);
        s_DestroyedSlots.reserve(kGameManagerSlotCount);
        s_RequestQuitThisFrame = true;
        PlayerPreFrame();
        PlayerFrame();  // the script's quit: the pass ends, then the player quits

        CHECK((s_Events == Lines{"script requests quit", "late slot of the quitting pass", "player quit callbacks",
                                 "cleanup all objects", "module cleanup A, live objects: 0", "module cleanup B",
                                 "shell quit handler"}));
        for (const std::string& event : s_Events)
            printf("  event: %s\n", event.c_str());
        std::vector<int> expectedSlots;
        for (int slot = kGameManagerSlotCount - 1; slot >= 0; --slot)
            expectedSlots.push_back(slot);
        CHECK(s_DestroyedSlots == expectedSlots);
        CHECK(!IsCoreInitialized());
        CHECK(s_StartupInitializerShutdowns == 1);
        // The shell's handler ran instead of the host's.
        CHECK(!HostIsQuitRequested());
        CHECK(!IsGraphicsDeviceCreated());
        CHECK(GetPlayerLoopSlots().slots[kGfxDeviceFrameEndPlayerLoopSlot] == nullptr);
        CHECK(GetScreenshotRequestFunction() == nullptr);
    }
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(StartupProbe, "", 900760, 9, false, &StartupProbe::InitializeClass, nullptr, nullptr);

int main(int argc, char** argv)
{
    if (argc >= 3 && strcmp(argv[1], "--launch") == 0)
        return RunLaunchChild(argc, argv);
    if (argc >= 3 && strcmp(argv[1], "--splash-launch") == 0)
        return RunSplashChild(argc, argv);
    if (argc >= 3 && strcmp(argv[1], "--vr-splash-launch") == 0)
        return RunVRSplashChild(argc, argv);

    if (BuilderPath().empty())
    {
        printf("FAILED: no data-folder builder (MORVA_BUILD_DATA_PROGRAM)\n");
        return 1;
    }
    char rootTemplate[] = "/tmp/morva_player_startup_XXXXXX";
    if (mkdtemp(rootTemplate) == nullptr)
    {
        printf("FAILED: no temporary folder\n");
        return 1;
    }
    const std::string root = rootTemplate;

    CheckLaunchFailures(root);
    CheckDataArchiveLaunches(root);
    CheckSplashLaunch(root);
    CheckVRSplashLaunch(root);
    CheckFullStartup(root, argc, argv);

    std::error_code ignored;
    std::filesystem::remove_all(root, ignored);
    if (s_Failures == 0)
        printf("player start-up scenario passed\n");
    return s_Failures == 0 ? 0 : 1;
}
