// morva_local_platform: the local platform as a program.
//   morva_local_platform --data DIR --run DIR
// Prints "ready web=127.0.0.1:P game=127.0.0.1:G ca=FILE" once both servers listen, serves
// until SIGTERM or SIGINT and exits 0; 1 when it cannot start (the reason on standard
// error), 2 for bad arguments.
#include <limits.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Tools/LocalPlatform/LocalPlatform.h"

namespace
{
    volatile sig_atomic_t s_LocalPlatformStop = 0;

    void OnStopSignal(int) { s_LocalPlatformStop = 1; }

    int Usage(const char* problem)
    {
        fprintf(stderr, "morva_local_platform: %s\nusage: morva_local_platform --data DIR --run DIR\n", problem);
        return 2;
    }

    std::string Absolute(const std::string& path)
    {
        char resolved[PATH_MAX];
        return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    localplatform::PlatformOptions options;
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            options.dataFolder = argv[++i];
        else if (strcmp(argv[i], "--run") == 0 && i + 1 < argc)
            options.runFolder = argv[++i];
        else
            return Usage(argv[i]);
    }
    if (options.dataFolder.empty() || options.runFolder.empty())
        return Usage("--data and --run are both needed");

    struct sigaction stop = {};
    stop.sa_handler = &OnStopSignal;
    sigaction(SIGTERM, &stop, nullptr);
    sigaction(SIGINT, &stop, nullptr);
    signal(SIGPIPE, SIG_IGN);

    localplatform::LocalPlatform platform(options);
    std::string error;
    if (!platform.Start(&error))
    {
        fprintf(stderr, "morva_local_platform: %s\n", error.c_str());
        return 1;
    }
    printf("ready web=%s game=%s ca=%s\n", platform.WebHost().c_str(), platform.GameHost().c_str(), Absolute(platform.CaFile()).c_str());
    fflush(stdout);
    while (s_LocalPlatformStop == 0)
        usleep(100 * 1000);
    platform.Stop();
    fprintf(stderr, "local platform: stopped\n");
    return 0;
}
