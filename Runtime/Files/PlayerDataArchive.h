#pragma once
// [SECTION] The player data archive: the data folder's files packed into "data.morva3d".
// The launch mounts it when the data folder holds one; otherwise the data folder's files
// are read from the local file system. This build reads no archives: a present archive is
// reported and the local files are used all the same.

// True when the archive was mounted.
bool MountPlayerDataArchive(const char* dataFolder);
