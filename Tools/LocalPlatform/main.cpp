// morva_local_platform: the local platform as a program.
//   morva_local_platform --data DIR --run DIR [--seed N] [--bot-delay SECONDS] [--next-hand SECONDS]
//                        [--turn-seconds SECONDS] [--room-rounds N] [--list-hall GAME]...
// --seed seeds the table host's deals (default: the time at start; logged with every deal),
// --bot-delay is the bots' think time (default 0.6 s; 0 for scripted runs), --next-hand the
// waiting table's time before the next deal (default 3 s; longer for scripts that leave it),
// --turn-seconds every turn's clock in place of the games' own (for scripts whose pauses a
// slow machine stretches), --room-rounds every private room's round count in place of the one
// its owner chose (for scripts that play a room to its end in a few rounds),
// --list-hall a message game of the table host whose hall lists the seats of its table to
// pick from (TableHost.h); given again for more games.
// Prints "ready web=127.0.0.1:P game=127.0.0.1:G ca=FILE" once both servers listen, serves
// until SIGTERM or SIGINT and exits 0; 1 when it cannot start (the reason on standard
// error), 2 for bad arguments. Fault words appended to RUN/control (LocalPlatform.h) are done
// within a tenth of a second, for the client's error plays.
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Tools/LocalPlatform/LocalPlatform.h"

namespace
{
    volatile sig_atomic_t s_LocalPlatformStop = 0;
    constexpr double kLongestDelay = 60.0;  // the longest of the timed options
    constexpr uint64_t kHighestMessageGame = INT32_MAX / 10000;  // message ids are game * 10000 + code
    constexpr useconds_t kControlPollMicroseconds = 100 * 1000;

    void OnStopSignal(int) { s_LocalPlatformStop = 1; }

    int Usage(const char* problem)
    {
        fprintf(stderr, "morva_local_platform: %s\nusage: morva_local_platform --data DIR --run DIR [--seed N] [--bot-delay SECONDS] [--next-hand SECONDS] [--turn-seconds SECONDS] [--room-rounds N] [--list-hall GAME]\n",
                problem);
        return 2;
    }

    // A whole decimal number, or false.
    bool ReadSeed(const char* text, uint64_t* seed)
    {
        char* end = nullptr;
        errno = 0;
        const unsigned long long value = strtoull(text, &end, 10);
        if (text[0] < '0' || text[0] > '9' || end == text || *end != '\0' || errno != 0)
            return false;
        *seed = value;
        return true;
    }

    bool ReadSeconds(const char* text, double* seconds)
    {
        char* end = nullptr;
        const double value = strtod(text, &end);
        if (end == text || *end != '\0' || !(value >= 0.0) || value > kLongestDelay)
            return false;
        *seconds = value;
        return true;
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
    options.table.seed = (uint64_t)time(nullptr);
    for (int i = 1; i < argc; ++i)
    {
        if (strcmp(argv[i], "--data") == 0 && i + 1 < argc)
            options.dataFolder = argv[++i];
        else if (strcmp(argv[i], "--run") == 0 && i + 1 < argc)
            options.runFolder = argv[++i];
        else if (strcmp(argv[i], "--seed") == 0 && i + 1 < argc)
        {
            if (!ReadSeed(argv[++i], &options.table.seed))
                return Usage("--seed takes a whole number");
        }
        else if (strcmp(argv[i], "--bot-delay") == 0 && i + 1 < argc)
        {
            if (!ReadSeconds(argv[++i], &options.table.botDelay))
                return Usage("--bot-delay takes seconds from 0 to 60");
        }
        else if (strcmp(argv[i], "--next-hand") == 0 && i + 1 < argc)
        {
            if (!ReadSeconds(argv[++i], &options.table.nextHandSeconds))
                return Usage("--next-hand takes seconds from 0 to 60");
        }
        else if (strcmp(argv[i], "--turn-seconds") == 0 && i + 1 < argc)
        {
            if (!ReadSeconds(argv[++i], &options.table.turnSeconds))
                return Usage("--turn-seconds takes seconds from 0 to 60");
        }
        else if (strcmp(argv[i], "--room-rounds") == 0 && i + 1 < argc)
        {
            uint64_t rounds = 0;
            if (!ReadSeed(argv[++i], &rounds) || rounds < 1 || rounds > tablehost::kMostRoomRounds)
                return Usage("--room-rounds takes a round count from 1 to 99");
            options.table.roomRounds = (int32_t)rounds;
        }
        else if (strcmp(argv[i], "--list-hall") == 0 && i + 1 < argc)
        {
            uint64_t game = 0;
            if (!ReadSeed(argv[++i], &game) || game < 1 || game > kHighestMessageGame)
                return Usage("--list-hall takes a message game id");
            options.table.listHalls.push_back((int32_t)game);
        }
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
    {
        platform.ReadControl();
        usleep(kControlPollMicroseconds);
    }
    platform.Stop();
    fprintf(stderr, "local platform: stopped\n");
    return 0;
}
