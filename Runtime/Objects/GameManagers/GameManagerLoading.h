#pragma once
// [SECTION] Loading the global game managers: the two start-up stages.
// The first stage (start-up without graphics) loads the managers the engine needs before
// graphics exist and checks their classes; the graphics stage fills every global slot and
// loads the global assets file. Both return their failure message instead of logging it
// (the player prints it with its own prefix and stops); the empty text is success.
//
//   core::string error = LoadGlobalGameManagers("globalgamemanagers");
//   ...
//   error = LoadGlobalGameManagerAssets("globalgamemanagers", "globalgamemanagers.assets", ~0u);

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"

// Slots 0, 1, 10, 6, 11, 19 in this order, each from local ID slot + 1 of the file and of
// the slot's class (or derived); the first that fails stops the stage.
core::string LoadGlobalGameManagers(const core::string& managersPath);

// Every global slot whose bit is set in slotMask and whose class the build registers gets
// the manager at local ID slot + 1 of the managers file (null when there is none); then the
// PreloadData at local ID 1 of the assets file, the objects it lists, and the whole assets
// file are loaded.
core::string LoadGlobalGameManagerAssets(const core::string& managersPath, const core::string& assetsPath,
                                         uint32_t slotMask);
