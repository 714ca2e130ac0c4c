#pragma once
// NavMeshBuildSettings: the parameters one agent type's navigation data was baked with,
// thirteen four-byte fields in their stored order. The tile store keeps a copy per surface
// and reads the agent type, its radius and climb, and the tile width (tileSize cells of
// cellSize).

#include <stdint.h>

struct NavMeshBuildSettings
{
    int32_t agentTypeID = 0;
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentSlope = 45.0f;  // degrees
    float agentClimb = 0.4f;
    float ledgeDropHeight = 0.0f;
    float maxJumpAcrossDistance = 0.0f;
    float minRegionArea = 2.0f;
    int32_t manualCellSize = 0;  // flag
    float cellSize = 1.0f / 6.0f;
    int32_t manualTileSize = 0;  // flag
    int32_t tileSize = 256;
    int32_t accuratePlacement = 0;  // flag
};

static_assert(sizeof(NavMeshBuildSettings) == 52, "thirteen four-byte fields");
