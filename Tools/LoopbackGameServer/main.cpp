// morva_game_server: the loopback game server as a program.
//   morva_game_server [--port N] [--text] [--salt S] [--seconds T] [--idle T]
//                     [--session-start] [--table-entry GAME SESSION]
// Prints "port N" once it listens on 127.0.0.1, serves until a bound ends it (--seconds
// for the whole run, 60 by default; --idle without a client, 10 by default) and exits 0;
// 1 when it cannot listen, 2 for bad arguments.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace
{
    const char kUsage[] =
        "usage: morva_game_server [--port N] [--text] [--salt S] [--seconds T] [--idle T]\n"
        "                         [--session-start] [--table-entry GAME SESSION]\n";

    bool Number(const char* text, double low, double high, double* value)
    {
        char* end = nullptr;
        const double v = strtod(text, &end);
        if (end == text || *end != '\0' || !(v >= low && v <= high))
            return false;
        *value = v;
        return true;
    }

    int Usage(const char* problem)
    {
        fprintf(stderr, "morva_game_server: %s\n%s", problem, kUsage);
        return 2;
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    loopback::ServerOptions options;
    bool sessionStart = false;
    bool tableEntry = false;
    int32_t gameId = 0;
    std::string session;
    for (int i = 1; i < argc; ++i)
    {
        const char* a = argv[i];
        const bool hasValue = i + 1 < argc;
        double value = 0;
        if (strcmp(a, "--text") == 0)
            options.textFrames = true;
        else if (strcmp(a, "--session-start") == 0)
            sessionStart = true;
        else if (strcmp(a, "--port") == 0 && hasValue && Number(argv[i + 1], 0, 65535, &value))
            options.port = (int)value, ++i;
        else if (strcmp(a, "--salt") == 0 && hasValue)
            options.salt = argv[++i];
        else if (strcmp(a, "--seconds") == 0 && hasValue && Number(argv[i + 1], 0.1, 3600, &value))
            options.maxSeconds = value, ++i;
        else if (strcmp(a, "--idle") == 0 && hasValue && Number(argv[i + 1], 0.1, 3600, &value))
            options.idleSeconds = value, ++i;
        else if (strcmp(a, "--table-entry") == 0 && i + 2 < argc && Number(argv[i + 1], 0, 200000, &value))
        {
            tableEntry = true;
            gameId = (int32_t)value;
            session = argv[i + 2];
            i += 2;
        }
        else
            return Usage(a);
    }
    loopback::LoopbackGameServer server(options);
    if (sessionStart)
        server.AddScripts(loopback::SessionStartScripts());
    if (tableEntry)
        server.AddScripts(loopback::TableEntryScripts(gameId, session));
    if (!server.Start())
        return 1;
    printf("port %d\n", server.Port());
    fflush(stdout);
    server.WaitUntilFinished();
    printf("stopped: %s, %d connection(s), %zu frame(s)\n", server.StopReason().c_str(), server.Accepted(), server.Frames().size());
    return 0;
}
