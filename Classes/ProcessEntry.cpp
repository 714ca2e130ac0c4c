#include "Classes/ProcessEntry.h"

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Classes/Morva/DeviceFacts.h"
#include "Classes/MorvaAppController.h"
#include "Classes/ShellDiagnostics.h"
#include "Classes/iPhone_Sensors.h"
#include "Platform/Host/HostApplication.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostPaths.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    // A terminal, or the very file the system log writes to (standard error): the system
    // log would only repeat every line there.
    bool StandardOutputIsSeen()
    {
        if (isatty(STDOUT_FILENO))
            return true;
        struct stat out, err;
        return fstat(STDOUT_FILENO, &out) == 0 && fstat(STDERR_FILENO, &err) == 0 && out.st_dev == err.st_dev &&
               out.st_ino == err.st_ino;
    }

    // The managed modules' registration block: this program registers none.
    const void* const kRegisteredManagedModules[1] = {nullptr};

    bool IsSwitch(const char* argument)
    {
        return argument[0] == '-' && argument[1] != 0;
    }

    bool ParseFrameCount(const char* text, int64_t& frames)
    {
        char* end = nullptr;
        const long long value = strtoll(text, &end, 10);
        if (end == text || *end != 0 || value < 0)
            return false;
        frames = value;
        return true;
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
    for (int i = 1; i < argc; ++i)
    {
        const char* argument = argv[i];
        if (i == bundleIndex)
        {
            afterSwitch = false;
            continue;
        }
        if (strcmp(argument, "-batchmode") == 0)
        {
            options.batchMode = true;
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
    options.bundlePath = argv[bundleIndex];
    return true;
}

int ProcessEntry(int argc, char** argv)
{
    PlayerRecordStartTime();

    LaunchOptions options;
    const char* reason = nullptr;
    if (!ParseLaunchOptions(argc, argv, options, &reason))
    {
        fprintf(stderr, "orlavo: %s\nusage: orlavo [-batchmode] [-frames N] [engine switches...] <bundle folder>\n", reason);
        return 2;
    }

    HostInstallUncaughtExceptionHandler();
    LoadDeviceProfile();
    SetShellVersionFlags(DeviceSystemVersion());
    fputc('\n', stdout);
    fflush(stdout);
    // Standard output that cannot be positioned goes nowhere a developer looks: the lines
    // also go to the system log, unless a person sees standard output already.
    if (ftell(stdout) < 0 && !StandardOutputIsSeen())
        SetPrintfConsoleHook(&HostLogToConsole);

    PlayerParseCommandLine(argc, argv);

    PrintfConsole("-> registered mono modules %p\n", (const void*)kRegisteredManagedModules);
    InitShellInputFlags();
    signal(SIGPIPE, SIG_IGN);

    HostSetBundlePath(options.bundlePath);
    InstallMorvaShellHandlers();
    InstallDeviceFactHandlers();
    SetMorvaShellBatchMode(options.batchMode);
    host::RegisterApplicationDelegateClass("MorvaAppController", &CreateMorvaAppController);
    host::Application& application = host::Application::Shared();
    application.SetFrameLimit(options.frameLimit);
    application.InstallTerminationSignals();
    host::ApplicationMain(argc, argv, nullptr, "MorvaAppController");
    return 0;
}
