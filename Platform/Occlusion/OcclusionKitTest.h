#pragma once
// Controls of the occlusion kit for tests. Any thread.
#include <stddef.h>
#include <stdint.h>

#include "Platform/Occlusion/OcclusionKit.h"

// Tomes loaded from now on sit `bytes` (rounded down to whole words) past a 16-byte
// boundary; 0 restores.
void OcclusionKitSetTomeMisalignment(size_t bytes);
// The next `count` portal queries and query parts answer kOcclusionErrorFailed.
void OcclusionKitFailQueries(int32_t count);
// What OcclusionFreeTome does first: the tome then reads as dead.
void OcclusionKitMarkTomeDead(OcclusionTome* tome);
void OcclusionKitResetTestControls();
