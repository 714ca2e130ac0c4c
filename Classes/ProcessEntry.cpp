#include "Classes/ProcessEntry.h"

#include <errno.h>
#include <signal.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/MorvaAppController.h"
#include "Classes/ShellDiagnostics.h"
#include "Classes/ShellEngine/FrameScreenshots.h"
#include "Classes/ShellEngine/PlayScript.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostPaths.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/Host/Window/HostDesktopWindow.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    // Standard output closed, or the null device: the console lines would be lost, so they
    // go to the system log (standard error) as well. A terminal, a pipe or a file shows them
    // already; a copy would print every line twice under "| tee".
    bool StandardOutputGoesNowhere()
    {
        struct stat out;
        if (fstat(STDOUT_FILENO, &out) != 0)
            return true;
        struct stat null;
        return S_ISCHR(out.st_mode) && stat("/dev/null", &null) == 0 && out.st_rdev == null.st_rdev;
    }

    // The managed modules' registration block: this program registers none.
    const void* const kRegisteredManagedModules[1] = {nullptr};

    bool IsSwitch(const char* argument)
    {
        return argument[0] == '-' && argument[1] != 0;
    }

    bool ParseFrameCount(const char* text, int64_t& frames, int64_t least = 0)
    {
        char* end = nullptr;
        errno = 0;
        const long long value = strtoll(text, &end, 10);
        if (end == text || *end != 0 || value < least || errno == ERANGE)
            return false;
        frames = value;
        return true;
    }

    // The play script, the frame pictures, the window and the controller's OpenGL ES
    // context are made in the engine's heaps, which the engine's shut-down takes down at
    // the end of its quit: they go in the first of its clean-ups, after the graphics device
    // and the screen buffers, before the heaps. A free after that would find no heap and
    // leave the block behind (a run that quits before the engine starts showed it).
    void StopShellOutputs(void*)
    {
        StopPlayScript();  // keeps the script's exit code for the call after the run
        StopFrameScreenshots();
        host::CloseDesktopWindow();
        if (MorvaAppController* controller = MorvaAppController::Current())
            controller->releaseRenderingContext();
    }

    // Last in the start-up order, so first of the clean-ups.
    constexpr int kShellOutputsCleanupOrder = INT32_MAX;

    // The window's title: the bundle's display name or name, else the application's own.
    const char* ApplicationTitle()
    {
        const host::PropertyList& info = host::GetInfoDictionary();
        for (const char* key : {"CFBundleDisplayName", "CFBundleName"})
        {
            const host::PropertyList* name = info.Find(key);
            if (name != nullptr && name->GetType() == host::PropertyList::kString && name->GetString()[0] != 0)
                return name->GetString();
        }
        return "Orlavo";
    }

    const char kUsage[] = "usage: orlavo [-batchmode] [-frames N] [-window [WxH]] [-screenshots DIR [-screenshot-every N]] "
                          "[-play FILE [-play-pictures DIR]] [-verbose] [-log-gl-extensions] [engine switches...] "
                          "<bundle folder>\n";

    void PrintUsage(const char* reason)
    {
        fprintf(stderr, "orlavo: %s\n%s", reason, kUsage);
    }

    void PrintHelp()
    {
        fputs(kUsage, stdout);
        fputs("The bundle folder holds Data/ as morva_build_data <folder> writes it.\n"
              "  -batchmode                 no graphics device: nothing is drawn or presented\n"
              "  -frames N                  end after N display-link frames\n"
              "  -window [WxH]              a desktop window (needs DISPLAY), of WxH pixels or the device's screen\n"
              "  -screenshots DIR           the presented frames as PNG files in DIR (not with -batchmode or -frames 0)\n"
              "  -screenshot-every N        every N-th frame only (with -screenshots)\n"
              "  -play FILE                 drive the client by a play script; exit 0 passed, 3 a step failed\n"
              "  -play-pictures DIR         the play script's pictures (with -play)\n"
              "  -verbose                   also the addresses, context handles and thread ids\n"
              "  -log-gl-extensions         the graphics driver's extensions, one a line\n"
              "  -stackTraceLogType None|ScriptOnly|Full   the call stacks of log lines\n"
              "  -force-gfx-jobs off|native|legacy  the render jobs' threading\n"
              "  -force-clamped             the graphics context at its lowest level\n"
              "  -force-desktop-glcontext   a desktop OpenGL context in place of OpenGL ES\n"
              "  -no-extensions             use no graphics driver extension\n"
              "  -help, --help              this text\n",
              stdout);
    }

    bool WantsHelp(int argc, const char* const* argv)
    {
        for (int i = 1; i < argc; ++i)
            if (strcmp(argv[i], "-help") == 0 || strcmp(argv[i], "--help") == 0)
                return true;
        return false;
    }

    bool IsFolder(const char* path)
    {
        struct stat info;
        return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
    }

    void Fail(const char** reason, const char* text)
    {
        if (reason != nullptr)
            *reason = text;
    }

    void LoadDeviceProfile()
    {
        const char* path = getenv("MORVA_DEVICE_PROFILE");
        if (path == nullptr || path[0] == 0)
            return;
        core::string error;
        if (!host::LoadDeviceProfileFile(path, &error))
            fprintf(stderr, "device profile %s: %s; the defaults are used\n", path, error.c_str());
    }
}

bool ParseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, const char** reason)
{
    options = LaunchOptions();
    if (argc < 2 || argv == nullptr)
    {
        Fail(reason, "no bundle folder");
        return false;
    }
    // The bundle stands first (before any switch) or last.
    int bundleIndex = -1;
    if (!IsSwitch(argv[1]))
        bundleIndex = 1;
    else if (!IsSwitch(argv[argc - 1]))
        bundleIndex = argc - 1;

    bool afterSwitch = false;
    bool everyGiven = false;
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (i == bundleIndex)
        {
            afterSwitch = false;
            continue;
        }
        // The engine reads its switches in any case ("-BatchMode" is batch mode to it).
        if (strcasecmp(argument, "-batchmode") == 0)
        {
            options.batchMode = true;
            afterSwitch = false;
        }
        else if (strcasecmp(argument, "-verbose") == 0 || strcasecmp(argument, "-log-gl-extensions") == 0)
        {
            // Flags of the engine's console, which take no value.
            if (argument[1] == 'v' || argument[1] == 'V')
                options.verbose = true;
            afterSwitch = false;
        }
        else if (strcmp(argument, "-frames") == 0)
        {
            if (i + 1 >= argc || i + 1 == bundleIndex || !ParseFrameCount(argv[i + 1], options.frameLimit))
            {
                Fail(reason, "-frames needs a count of 0 or more");
                return false;
            }
            ++i;
            afterSwitch = false;
        }
        else if (strcmp(argument, "-window") == 0)
        {
            options.window = true;
            afterSwitch = false;
            // The size is optional: a value that is no switch and not the bundle must be one.
            if (i + 1 < argc && i + 1 != bundleIndex && !IsSwitch(argv[i + 1]))
            {
                host::PixelSize size = {0, 0};
                if (!host::ParseWindowSize(argv[i + 1], size))
                {
                    Fail(reason, "-window takes a size WxH of 1x1 or more");
                    return false;
                }
                options.windowWidth = size.width;
                options.windowHeight = size.height;
                ++i;
            }
        }
        else if (strcmp(argument, "-screenshots") == 0)
        {
            if (i + 1 >= argc || i + 1 == bundleIndex || IsSwitch(argv[i + 1]))
            {
                Fail(reason, "-screenshots needs a folder");
                return false;
            }
            options.screenshotFolder = argv[++i];
            afterSwitch = false;
        }
        else if (strcmp(argument, "-play") == 0 || strcmp(argument, "-play-pictures") == 0)
        {
            const bool script = strcmp(argument, "-play") == 0;
            if (i + 1 >= argc || i + 1 == bundleIndex || IsSwitch(argv[i + 1]))
            {
                Fail(reason, script ? "-play needs a play script" : "-play-pictures needs a folder");
                return false;
            }
            (script ? options.playScript : options.playPictures) = argv[++i];
            afterSwitch = false;
        }
        else if (strcmp(argument, "-screenshot-every") == 0)
        {
            if (i + 1 >= argc || i + 1 == bundleIndex || !ParseFrameCount(argv[i + 1], options.screenshotEvery, 1))
            {
                Fail(reason, "-screenshot-every needs a count of 1 or more");
                return false;
            }
            ++i;
            afterSwitch = false;
            everyGiven = true;
        }
        else if (IsSwitch(argument))
            afterSwitch = true;  // an engine switch; its values follow
        else if (!afterSwitch)
        {
            Fail(reason, "more than one bundle folder");
            return false;
        }
    }
    if (bundleIndex < 0)
    {
        Fail(reason, "no bundle folder");
        return false;
    }
    if (everyGiven && options.screenshotFolder == nullptr)
    {
        Fail(reason, "-screenshot-every needs -screenshots");
        return false;
    }
    if (options.playPictures != nullptr && options.playScript == nullptr)
    {
        Fail(reason, "-play-pictures needs -play");
        return false;
    }
    options.bundlePath = argv[bundleIndex];
    return true;
}

int ProcessEntry(int argc, char** argv)
{
    PlayerRecordStartTime();

    if (WantsHelp(argc, argv))
    {
        PrintHelp();
        return 0;
    }
    LaunchOptions options;
    const char* reason = nullptr;
    if (!ParseLaunchOptions(argc, argv, options, &reason))
    {
        PrintUsage(reason);
        return 2;
    }
    // Batch mode has no graphics device, so there would be no frame to picture.
    if (options.batchMode && options.screenshotFolder != nullptr)
    {
        fprintf(stderr, "orlavo: -screenshots: batch mode presents no frames\n");
        return 2;
    }
    // Nor does a run of no frames: it would end with 0 and an empty folder.
    if (options.frameLimit == 0 && options.screenshotFolder != nullptr)
    {
        fprintf(stderr, "orlavo: -screenshots: -frames 0 presents no frames\n");
        return 2;
    }
    const core::string dataFolder = core::string(options.bundlePath) + "/Data";
    if (!IsFolder(dataFolder.c_str()))
    {
        fprintf(stderr, "orlavo: %s holds no data folder; build one with morva_build_data %s\n", options.bundlePath,
                options.bundlePath);
        return 2;
    }
    const char* display = getenv("DISPLAY");
    if (options.window && (display == nullptr || display[0] == 0))
    {
        fprintf(stderr, "orlavo: -window needs a display (DISPLAY is not set)\n");
        return 2;
    }

    HostInstallUncaughtExceptionHandler();
    LoadDeviceProfile();
    SetShellVersionFlags(DeviceSystemVersion());
    fputc('\n', stdout);
    fflush(stdout);
    if (StandardOutputGoesNowhere())
        SetPrintfConsoleHook(&HostLogToConsole);

    PlayerParseCommandLine(argc, argv);
    InitializeAndCleanupTable& registrar = GetInitializeAndCleanupTable();
    if (!registrar.Find(nullptr, &StopShellOutputs, nullptr))
        registrar.Register(nullptr, &StopShellOutputs, kShellOutputsCleanupOrder, nullptr);

    if (options.verbose)
        PrintfConsole("-> registered mono modules %p\n", (const void*)kRegisteredManagedModules);
    InitShellInputFlags();
    signal(SIGPIPE, SIG_IGN);

    HostSetBundlePath(options.bundlePath);
    if (options.window)
    {
        // Before the engine starts: its contexts are made on the window's display.
        host::DesktopWindowOptions window;
        window.title = ApplicationTitle();
        window.screenPixels = host::PixelSize{options.windowWidth, options.windowHeight};
        core::string why;
        if (host::OpenDesktopWindow(window, &why) != host::kDesktopWindowOpened)
        {
            fprintf(stderr, "orlavo: -window: %s\n", why.c_str());
            return 2;
        }
    }
    if (options.screenshotFolder != nullptr)
    {
        core::string why;
        if (!StartFrameScreenshots(options.screenshotFolder, options.screenshotEvery, &why))
        {
            fprintf(stderr, "orlavo: -screenshots: %s\n", why.c_str());
            host::CloseDesktopWindow();
            return 2;
        }
    }
    if (options.playScript != nullptr)
    {
        std::string why;
        // Headless, only the frames pictured are drawn: nobody sees the others, and frame
        // pictures (-screenshots) want every frame they name.
        const bool drawPicturedOnly = !options.window && options.screenshotFolder == nullptr;
        if (!StartPlayScript(options.playScript, options.playPictures, &why, drawPicturedOnly))
        {
            fprintf(stderr, "orlavo: -play: %s\n", why.c_str());
            StopFrameScreenshots();
            host::CloseDesktopWindow();
            return play::kPlayScriptUnreadable;
        }
    }
    InstallMorvaShellHandlers();
    InstallDeviceFactHandlers();
    SetMorvaShellBatchMode(options.batchMode);
    host::RegisterApplicationDelegateClass("MorvaAppController", &CreateMorvaAppController);
    host::Application& application = host::Application::Shared();
    application.SetFrameLimit(options.frameLimit);
    application.InstallTerminationSignals();
    host::ApplicationMain(argc, argv, nullptr, "MorvaAppController");
    const int played = options.playScript != nullptr ? StopPlayScript() : 0;
    StopFrameScreenshots();
    host::CloseDesktopWindow();
    return played;
}
