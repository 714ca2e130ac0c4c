#pragma once
// [SECTION] The player data archive: the data folder's files packed into "data.morva3d".
// The launch mounts it when the data folder holds one (FileSystem::MountPlayerDataArchive):
// from then on the archive's files are read as if they lay in the data folder, ahead of
// loose files of the same names. Without it the data folder's files are read from the
// local file system. The "not found" line is written only when an archive was expected: the
// data folder has no loose "level0" either.

// Mounts "<dataFolder>/data.morva3d"; true when it was mounted.
bool MountPlayerDataArchive(const char* dataFolder);
