#pragma once
// NavMeshBuildSettings: the parameters one agent type's navigation data was baked with,
// thirteen four-byte fields in their stored order (52 bytes in every binary form, class
// version 2). The tile store keeps a copy per surface and reads the agent type, its radius
// and climb, and the tile width (tileSize cells of cellSize); the project settings list
// one per agent type.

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

    static const char* GetTypeString() { return "NavMeshBuildSettings"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(agentTypeID, "agentTypeID");
        transfer.Transfer(agentRadius, "agentRadius");
        transfer.Transfer(agentHeight, "agentHeight");
        transfer.Transfer(agentSlope, "agentSlope");
        transfer.Transfer(agentClimb, "agentClimb");
        transfer.Transfer(ledgeDropHeight, "ledgeDropHeight");
        transfer.Transfer(maxJumpAcrossDistance, "maxJumpAcrossDistance");
        transfer.Transfer(minRegionArea, "minRegionArea");
        transfer.Transfer(manualCellSize, "manualCellSize");
        transfer.Transfer(cellSize, "cellSize");
        transfer.Transfer(manualTileSize, "manualTileSize");
        transfer.Transfer(tileSize, "tileSize");
        transfer.Transfer(accuratePlacement, "accuratePlacement");
    }
};

static_assert(sizeof(NavMeshBuildSettings) == 52, "thirteen four-byte fields");
