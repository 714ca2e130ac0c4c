#pragma once
// [SECTION] The application shell's folders and backup exclusion, as the engine asks them.
// The shell looks each folder up once and keeps it for the process; these never answer
// null (the empty text when the platform has no such folder).

const char* GetAppBundlePath();        // the application bundle folder
const char* GetLibraryFolderPath();    // the user's library folder
const char* GetCachesFolderPath();     // the user's caches folder
const char* GetDocumentsFolderPath();  // the user's documents folder

// flag: device backups leave the path out; otherwise they take it again. True when the
// system call succeeded.
bool SetExcludedFromBackup(const char* path, bool flag);
