#pragma once
// QueryFilter: what one kind of agent may enter and what each area costs it, read by every
// query of NavMeshQuery; GetAreaTraversalCost, the cost factor of one polygon or off-mesh
// connection under a filter.

#include <stdint.h>

#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"
#include "Runtime/NavMesh/Store/NavMeshTypes.h"

class NavMesh;

// Owned by the caller (the crowd keeps one per agent); a sliced search keeps a pointer to it
// until the search is read out.
struct QueryFilter
{
    float areaCostFactors[kNavMeshAreaCount];  // indexed by the stored area byte
    uint32_t walkableMask;  // an element may be entered when its flags share a bit with it
    int32_t agentTypeID;  // surfaces FindNearestPoly searches; -1 every surface

    // Every area at cost 1, every flag walkable, every agent type.
    QueryFilter();
};

// The element's flags (0 for a reference that does not resolve) share a bit with the mask.
bool QueryFilterPasses(const NavMesh& mesh, const QueryFilter& filter, PolygonRef ref);

// A connection's own cost when it has one (not -1), else its area's factor; a polygon's
// area's factor. Callers pass references they have just resolved; one that does not resolve
// costs as area 0.
float GetAreaTraversalCost(const NavMesh& mesh, const QueryFilter& filter, PolygonRef ref);
