/*
 * Moves a baked navigation mesh asset between memory and its stored form, and swaps its tiles
 * after a rebuild. NavMeshData::Transfer walks the asset's fields in stored order and hands each
 * record to that record's own Transfer, where tile bytes from the other byte order are converted
 * as soon as they are read. The tile list holds the bytes a loaded surface reads in place, so
 * replacing tiles moves their buffers, and destruction first unloads the asset through the
 * navigation manager.
 */
#include "Runtime/NavMesh/Data/NavMeshData.h"

#include <utility>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/NavMesh/Manager/NavigationManager.h"
#include "Runtime/NavMesh/Store/NavMeshTileFormat.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(NavMeshData, 238);

namespace navmesh_data
{
    // A tile's bytes as their own "vector" node whose array is followed by padding to 4:
    // the alignment belongs to the array, not to the tile.
    struct AlignedTileBytes
    {
        // A reference, so a read fills the tile's own array and needs no copy back.
        NavMeshTileBytes& bytes;

        static const char* GetTypeString() { return "vector"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferSTLStyleArray(bytes);
            // With the array starting on a multiple of 4, 10 bytes are followed by 2 of padding
            // and 12 bytes by none. The hash after it depends on this.
            transfer.Align();
        }
    };

    // What a version-1 record stored in place of four of the build settings.
    struct NavMeshParams
    {
        // The order of the four fields matters: NavMeshData::Transfer initialises them by
        // position, and as all are floats a swapped pair would still compile.
        float walkableHeight;
        float walkableRadius;
        float walkableClimb;
        float cellSize;

        static const char* GetTypeString() { return "NavMeshParams"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(walkableHeight, "walkableHeight");
            transfer.Transfer(walkableRadius, "walkableRadius");
            transfer.Transfer(walkableClimb, "walkableClimb");
            transfer.Transfer(cellSize, "cellSize");
        }
    };

    constexpr int kNavMeshDataVersion = 2;
    constexpr int kNavMeshParamsVersion = 1;
}

// [SECTION] Records
void ConvertNavMeshTileByteOrder(NavMeshTileBytes& bytes)
{
    // An empty tile has no header to convert, so it passes without an error being logged.
    if (bytes.empty())
        return;
    // Both run: the body's check reports a header that stayed unconverted.
    if (!NavMeshHeaderSwapEndian(bytes.data(), bytes.size()))
        ErrorString("!NavMeshHeaderSwapEndian(&data[0])");
    if (!NavMeshDataSwapEndian(bytes.data(), bytes.size()))
        ErrorString("!NavMeshDataSwapEndian(&data[0], data.size())");
}

template<class TransferFunction>
void NavMeshTileData::Transfer(TransferFunction& transfer)
{
    navmesh_data::AlignedTileBytes bytes{m_MeshData};
    transfer.TransferWithTypeString(bytes, "m_MeshData", navmesh_data::AlignedTileBytes::GetTypeString());
    if constexpr (TransferFunction::IsReading())
    {
        // Both conditions are needed: when the field was not read, the array still holds what it
        // had before, and converting that would scramble bytes already in platform order.
        if (transfer.DidReadLastField() && transfer.ConvertEndianess())
            ConvertNavMeshTileByteOrder(m_MeshData);
    }
    transfer.Transfer(m_Hash, "m_Hash");
}

// Holds the only object reference among these records, which is why HeightmapData alone does not
// declare kMightContainPPtr false.
template<class TransferFunction>
void HeightmapData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(position, "position", kTransferUsingFlowMappingStyle);
    transfer.Transfer(terrainData, "terrainData");
}

template<class TransferFunction>
void HeightMeshBVNode::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(min, "min", kTransferUsingFlowMappingStyle);
    transfer.Transfer(max, "max", kTransferUsingFlowMappingStyle);
    // A leaf with i = 12 and n = 4 covers triangles 12 to 15, which are entries 36 to 47 of
    // m_Indices; an inner node with i = -5 is skipped by going 5 nodes on.
    transfer.Transfer(i, "i");
    transfer.Transfer(n, "n");
}

template<class TransferFunction>
void HeightMeshData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Vertices, "m_Vertices");
    transfer.Transfer(m_Indices, "m_Indices");
    transfer.Transfer(m_Bounds, "m_Bounds");
    transfer.Transfer(m_Nodes, "m_Nodes");
}

template<class TransferFunction>
void AutoOffMeshLinkData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Start, "m_Start", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_End, "m_End", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Radius, "m_Radius");
    // The 16-bit type and the two single bytes after it fill four bytes together, so the record
    // takes 32 bytes with no padding between fields.
    transfer.Transfer(m_LinkType, "m_LinkType");
    transfer.Transfer(m_Area, "m_Area");
    transfer.Transfer(m_LinkDirection, "m_LinkDirection");
}

// [SECTION] The asset
NavMeshData::NavMeshData(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_SourceBounds(Vector3f(0, 0, 0), Vector3f(0, 0, 0)), m_Rotation(Quaternionf::identity),
      m_Position(0, 0, 0), m_AgentTypeID(0)
{
}

// Swapping with an empty temporary releases the storage at once. The tile bytes may go only
// because CleanupBeforeDestroy has already unloaded the surfaces that read them.
NavMeshData::~NavMeshData()
{
    // Links, height meshes, heightmaps, then the tiles.
    AutoOffMeshLinkList().swap(m_OffMeshLinks);
    HeightMeshList().swap(m_HeightMeshes);
    m_Heightmaps.free_memory();
    NavMeshTileList().swap(m_NavMeshTiles);
}

void NavMeshData::CleanupBeforeDestroy()
{
    // Must happen while the tiles are still whole, so before the base class cleanup and the
    // destructor. Without a manager there is nothing to unload.
    if (NavigationManager* manager = GetNavigationManager())
        manager->UnloadData(*this);
    Super::CleanupBeforeDestroy();
}

template<class TransferFunction>
void NavMeshData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(navmesh_data::kNavMeshDataVersion);
    transfer.Transfer(m_NavMeshTiles, "m_NavMeshTiles");
    transfer.Transfer(m_NavMeshBuildSettings, "m_NavMeshBuildSettings");
    transfer.Transfer(m_Heightmaps, "m_Heightmaps");
    transfer.Transfer(m_HeightMeshes, "m_HeightMeshes");
    transfer.Transfer(m_OffMeshLinks, "m_OffMeshLinks");
    transfer.Transfer(m_SourceBounds, "m_SourceBounds");
    transfer.Transfer(m_Rotation, "m_Rotation", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Position, "m_Position", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_AgentTypeID, "m_AgentTypeID");
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Last, so that the old record wins over any build settings stored beside it. A
        // field missing inside keeps the value read so far.
        if (transfer.IsStoredVersion(navmesh_data::kNavMeshParamsVersion))
        {
            // Seeded with the current settings, so that a record holding only walkableRadius
            // changes agentRadius and writes the other three back unchanged.
            navmesh_data::NavMeshParams params{m_NavMeshBuildSettings.agentHeight, m_NavMeshBuildSettings.agentRadius,
                                               m_NavMeshBuildSettings.agentClimb, m_NavMeshBuildSettings.cellSize};
            transfer.Transfer(params, "m_NavMeshParams");
            if (transfer.DidReadLastField())
            {
                m_NavMeshBuildSettings.agentHeight = params.walkableHeight;
                m_NavMeshBuildSettings.agentRadius = params.walkableRadius;
                m_NavMeshBuildSettings.agentClimb = params.walkableClimb;
                m_NavMeshBuildSettings.cellSize = params.cellSize;
            }
        }
    }
}

MORVA_IMPLEMENT_TRANSFERS(NavMeshData)

void NavMeshData::UpdateTiles(const dynamic_array<int32_t>& removed, NavMeshTileList& newTiles, dynamic_array<int32_t>& added)
{
    // Emptied first, so that positions left by an earlier call are not mixed with the new ones.
    added.free_memory();
    // Moving keeps every survivor's bytes where they are: the manager finds its loaded tiles
    // again by their address.
    NavMeshTileList scratch;
    scratch.reserve(m_NavMeshTiles.size());
    for (NavMeshTileData& tile : m_NavMeshTiles)
        scratch.push_back(std::move(tile));
    // Removed tiles are emptied, not erased, so the remaining indices still refer to the old
    // positions and a repeated index does no harm. With four tiles and removed = {1, 9}, tile 1 is
    // emptied and 9 is skipped.
    for (int32_t index : removed)
    {
        if (index < 0 || (size_t)index >= scratch.size())
            continue;
        scratch[(size_t)index].m_MeshData.free_memory();
        scratch[(size_t)index].m_Hash = Hash128();
    }
    m_NavMeshTiles.clear();
    for (NavMeshTileData& tile : scratch)
    {
        // Empty bytes are the mark of removal, so a tile that was empty before the call is dropped
        // as well. In the example, old tiles 0, 2 and 3 become 0, 1 and 2.
        if (!tile.m_MeshData.empty())
            m_NavMeshTiles.push_back(std::move(tile));
    }
    for (NavMeshTileData& tile : newTiles)
    {
        // The size before the push is the position the tile is about to take: two new tiles after
        // three survivors give added = {3, 4}. New tiles are not tested for emptiness, so added
        // matches newTiles entry for entry.
        added.push_back((int32_t)m_NavMeshTiles.size());
        m_NavMeshTiles.push_back(std::move(tile));
    }
    newTiles.clear();
}
