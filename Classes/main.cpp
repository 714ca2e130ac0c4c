// Process entry of the client on the headless host:
//   orlavo [-batchmode] [-frames N] <bundle folder>
// The bundle folder holds "Data/" as the data-folder builder writes it. Frames run at the
// target frame rate until N have run (no limit without -frames) or a script quits.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "Platform/Host/HostShell.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"
#include "Runtime/Objects/Player/PlayerLifecycle.h"

namespace
{
    // The headless display is wider than tall.
    const int32_t kHeadlessDisplayOrientation = 3;  // landscape left

    struct RunOptions
    {
        const char* bundlePath = nullptr;
        long long frameLimit = -1;  // -1: no limit
        bool batchMode = false;
    };

    bool ParseRunOptions(int argc, char** argv, RunOptions& options)
    {
        for (int i = 1; i < argc; ++i)
        {
            const char* argument = argv[i];
            if (strcmp(argument, "-batchmode") == 0)
                options.batchMode = true;
            else if (strcmp(argument, "-frames") == 0)
            {
                if (i + 1 >= argc)
                    return false;
                char* end = nullptr;
                const long long frames = strtoll(argv[++i], &end, 10);
                if (end == argv[i] || *end != '\0' || frames < 0)
                    return false;
                options.frameLimit = frames;
            }
            else if (argument[0] == '-')
                continue;  // an engine switch, read by the player's command line
            else if (options.bundlePath == nullptr)
                options.bundlePath = argument;
            else
                return false;
        }
        return options.bundlePath != nullptr;
    }

    struct FrameLoop
    {
        RunOptions options;
        long long framesRun = 0;
    };

    bool RunOneFrame(void* userData)
    {
        FrameLoop& loop = *static_cast<FrameLoop*>(userData);
        if (loop.options.frameLimit >= 0 && loop.framesRun >= loop.options.frameLimit)
            return false;
        PlayerPreFrame();
        if (loop.options.batchMode)
            PlayerFrameStep(true);
        else
            PlayerFrame();
        ++loop.framesRun;
        // A script's quit has shut the player down inside the frame step.
        return !HostIsQuitRequested() && !HostIsDisplayLinkDestroyed();
    }
}

int main(int argc, char** argv)
{
    PlayerRecordStartTime();

    FrameLoop loop;
    if (!ParseRunOptions(argc, argv, loop.options))
    {
        fprintf(stderr, "usage: orlavo [-batchmode] [-frames N] <bundle folder>\n");
        return 2;
    }

    PlayerParseCommandLine(argc, argv);
    PlayerLaunch(loop.options.bundlePath);
    PlayerStartGraphics(false);

    // The host's one display and its view size, before the first scene as a shell sends them.
    DisplayHandle display = HostGetDisplayHandle(0);
    UpdateDisplayList(&display, 1);
    // Asking for the display creates its surface, which fills its size record.
    if (const DisplayEntry* entry = GetDisplay(0))
        UpdateScreenOrientationAndSize(kHeadlessDisplayOrientation, entry->size->width, entry->size->height);

    PlayerStartFirstScene();

    HostRunFrames(&RunOneFrame, &loop);

    if (!HostIsQuitRequested() && !HostIsDisplayLinkDestroyed())
        PlayerQuit();
    return 0;
}
