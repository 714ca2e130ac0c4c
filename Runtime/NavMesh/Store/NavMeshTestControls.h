#pragma once
// Controls of the tile store for tests: failures on demand and state that would take too
// long to reach by ordinary calls. Main thread, as every change of the store.
#include <stdint.h>

class NavMesh;

// The next `count` pool growths (tiles, links, connections) fail as if the memory could not
// be had; 0 restores.
void NavMeshFailPoolGrowths(int32_t count);
// Sets the store's off-mesh version counter (to see it wrap).
void NavMeshTestSetOffMeshVersion(NavMesh& store, uint32_t version);
void NavMeshResetTestControls();
