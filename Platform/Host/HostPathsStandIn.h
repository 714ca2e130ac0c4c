#pragma once
// Controls of the host folder and backup stand-in, for tests.
//
// The running program takes the folders from the environment, the first time each is asked:
//   bundle     MORVA_BUNDLE_PATH,    else the folder of the running executable;
//   library    MORVA_LIBRARY_PATH,   else $XDG_DATA_HOME/morva3d, else ~/.local/share/morva3d;
//   caches     MORVA_CACHES_PATH,    else $XDG_CACHE_HOME/morva3d, else ~/.cache/morva3d;
//   documents  MORVA_DOCUMENTS_PATH, else $XDG_DATA_HOME/morva3d/Documents,
//                                    else ~/.local/share/morva3d/Documents.
// An empty variable counts as unset. The library, caches and documents folders are
// created (with their parents) when they come from the environment, as the platform's
// always exist.
//
// The backup mark is the user attribute "user.com.apple.MobileBackup" (one byte 1). Every
// HostSetExcludedFromBackup call is also recorded; a scripted failure answers false without
// touching the file.

#include <stddef.h>

enum { kHostStandInPathCapacity = 4096, kHostStandInKeptBackupCalls = 64 };

// Replaces all the folders (null = the platform has none); nothing is created. False,
// and nothing changed, when a path does not fit kHostStandInPathCapacity.
bool HostStandInSetFolders(const char* bundle, const char* library, const char* caches,
                           const char* documents = nullptr);
// Forgets the folders: the next question reads the environment again.
void HostStandInResetFolders();

struct HostBackupExclusionCall
{
    char path[1040];  // cut to 1039 characters
    bool exclude;
    bool succeeded;
};

// Calls since the last clear. Only the last kHostStandInKeptBackupCalls are kept, so the
// record stays bounded in a long run.
size_t HostStandInGetBackupExclusionCallCount();
// The call with that index since the last clear; false when it is not (or no longer) kept.
bool HostStandInGetBackupExclusionCall(size_t index, HostBackupExclusionCall& out);
// Forgets the calls and any scripted failures.
void HostStandInClearBackupExclusionCalls();
// The next count calls answer false (they are still recorded).
void HostStandInFailNextBackupExclusionCalls(int count);
