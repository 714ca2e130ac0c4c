#pragma once
// The shell's answers about where the application's folders are, and its backup
// exclusion. Paths are UTF-8, looked up once and kept for the process; null when the
// platform has none. Safe to call from any thread.
//
// This machine has no application shell: HostPaths.cpp answers from the environment
// (HostPathsStandIn.h lets tests put the folders elsewhere and script failures).

const char* HostGetBundlePath();
// The process entry names the bundle folder (the client is started on one): from now on
// HostGetBundlePath answers it, a relative one completed against the current folder (with
// "." and ".." resolved when the folder exists). False, and nothing changed, for a null or
// too long path.
bool HostSetBundlePath(const char* path);
const char* HostGetLibraryPath();
const char* HostGetCachesPath();
const char* HostGetDocumentsPath();

// exclude: mark the path so that device backups leave it out; otherwise clear the mark.
// True when the system call succeeded (clearing a mark that was never set succeeds).
bool HostSetExcludedFromBackup(const char* path, bool exclude);
