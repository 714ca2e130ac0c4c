#pragma once
// [SECTION] The player's standard folders, as the managed Application properties and the
// asset cache read them. Each answers a new engine string; "" when the platform has no
// such folder or it cannot be made.

#include "Runtime/Core/Utilities/CoreString.h"

// The application's contents folder joined with "Data".
core::string GetDataFolder();
// The data folder joined with "Raw".
core::string GetStreamingAssetsFolder();
// The host's documents folder, created with its parents when missing.
core::string GetPersistentDataFolder();
// The host's caches folder, created with its parents when missing.
core::string GetTemporaryCacheFolder();
// The asset cache's folder name: "Shared".
core::string GetSharedCacheFolderName();
