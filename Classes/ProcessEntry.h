#pragma once
// [SECTION] The process entry of the client:
//   orlavo [-batchmode] [-frames N] [-window [WxH]] [-screenshots DIR [-screenshot-every N]]
//          [-play FILE [-play-pictures DIR]] [-verbose] [-log-gl-extensions]
//          [engine switches...] <bundle folder>
//   orlavo -help | --help      every switch, exit code 0
// The bundle folder holds "Data/" as the data-folder builder writes it; a folder without one
// is refused (exit code 2) before the engine starts. It is the last
// argument, or the first when that is no switch; every other argument that is no switch is
// a value of the switch before it ("-stackTraceLogType Full", "-force-gfx-jobs off"), and
// the whole command line goes to the engine. "-frames N" ends the application after N
// display-link frames; SIGTERM and SIGINT end it too, and so does closing the window
// (exit code 0 each way).
// "-window" shows the main screen in a desktop window (Platform/Host/Window) of the device
// profile's screen size, or of WxH pixels; it needs DISPLAY (exit code 2 without one).
// "-screenshots DIR" writes the presented frames as PNG files into DIR (made when missing):
// every frame, or every N-th with "-screenshot-every N", and the last one always; with
// "-batchmode" (no graphics device, no frame presented) it is refused, exit code 2.
// "-verbose" adds the console lines of addresses, context handles and thread ids;
// "-log-gl-extensions" the graphics driver's extension list, one name a line.
// "-play FILE" drives the client by a play script (Classes/ShellEngine/PlayScript.h), its
// pictures going to "-play-pictures DIR"; the process then exits 0 when every step passed,
// 3 when one failed (or the client ended first), 2 when the script cannot be read.

#include <stdint.h>

struct LaunchOptions
{
    const char* bundlePath = nullptr;
    int64_t frameLimit = -1;  // -1: no limit
    bool batchMode = false;
    bool window = false;
    int32_t windowWidth = 0;  // 0: the device profile's screen
    int32_t windowHeight = 0;
    const char* screenshotFolder = nullptr;  // null: no pictures
    int64_t screenshotEvery = 1;
    const char* playScript = nullptr;    // null: no play
    const char* playPictures = nullptr;  // null: the current folder
    bool verbose = false;                // "-verbose": addresses, handles and thread ids too
};

// False, with a reason, when the arguments name no bundle, two bundles, a bad frame count,
// a bad window size, no picture folder or a bad picture interval.
bool ParseLaunchOptions(int argc, const char* const* argv, LaunchOptions& options, const char** reason = nullptr);

// Records the start time, installs the uncaught-exception handler, sets the version flags,
// writes a newline and (when standard output is closed or the null device) the console hook
// that copies the console to the system log, hands the
// command line to the engine, clears the shell's input switches, ignores SIGPIPE and runs
// the application with the controller. Answers 0, or 2 for a bad command line, a window
// without a display, a picture folder that cannot be made or a play script that does not
// read, or 3 for a play whose step failed.
int ProcessEntry(int argc, char** argv);
