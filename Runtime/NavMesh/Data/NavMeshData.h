#pragma once
// [SECTION] NavMeshData (class 238): the asset of one baked navigation mesh.
// Its tiles as raw tile bytes (NavMeshTileFormat.h), the build settings of the agent type
// it was baked for, height data for precise ground heights (HeightMeshQuery.h), automatic
// off-mesh links, and the position and rotation it is placed at. The asset does no
// navigation work: the navigation manager loads it into the tile store when a scene that
// names it has loaded (or on an explicit LoadData); the store then reads the tile bytes in
// place, so they must not move or be freed while loaded. Destroying the asset unloads it
// first.
//
// Stored form (class version 2), one Transfer for every kind, in this order: m_Name,
// m_NavMeshTiles, m_NavMeshBuildSettings, m_Heightmaps, m_HeightMeshes, m_OffMeshLinks,
// m_SourceBounds, m_Rotation, m_Position, m_AgentTypeID. A tile's bytes are followed by
// zero padding to 4 before its hash. Reads in the other byte order convert each tile's
// bytes (header, then body) right after reading them; a version-1 record takes agentHeight,
// agentRadius, agentClimb and cellSize from its m_NavMeshParams, after everything else.
//
// Sections: records, the asset.

#include <stdint.h>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/NavMesh/Data/NavMeshBuildSettings.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

// ---------------------------------------------------------------------------------------
// [SECTION] Records

// Tile bytes are 16-byte aligned: the store reads the header and sections in place.
typedef dynamic_array<uint8_t, 16> NavMeshTileBytes;

struct NavMeshTileData
{
    NavMeshTileBytes m_MeshData;  // platform byte order after any read
    Hash128 m_Hash;

    static const char* GetTypeString() { return "NavMeshTileData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightmapData
{
    Vector3f position;  // the terrain's origin
    PPtr<Object> terrainData;

    static const char* GetTypeString() { return "HeightmapData"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// One node of a height mesh's flattened bounding-volume tree, depth first: a leaf (i >= 0)
// covers n triangles from triangle i; an inner node's -i nodes leave its subtree.
struct HeightMeshBVNode
{
    Vector3f min;
    Vector3f max;
    int32_t i;
    int32_t n;

    static const char* GetTypeString() { return "HeightMeshBVNode"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct HeightMeshData
{
    dynamic_array<Vector3f> m_Vertices;
    dynamic_array<int32_t> m_Indices;  // three per triangle
    AABB m_Bounds{Vector3f(0, 0, 0), Vector3f(0, 0, 0)};
    dynamic_array<HeightMeshBVNode> m_Nodes;  // may be empty

    static const char* GetTypeString() { return "HeightMeshData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

struct AutoOffMeshLinkData
{
    Vector3f m_Start;
    Vector3f m_End;
    float m_Radius;  // stored, not used
    uint16_t m_LinkType;
    uint8_t m_Area;
    uint8_t m_LinkDirection;

    static const char* GetTypeString() { return "AutoOffMeshLinkData"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

typedef LabelledVector<NavMeshTileData, kMemAI> NavMeshTileList;
typedef dynamic_array<HeightmapData> HeightmapList;
typedef LabelledVector<HeightMeshData, kMemAI> HeightMeshList;
typedef LabelledVector<AutoOffMeshLinkData, kMemAI> AutoOffMeshLinkList;

// ---------------------------------------------------------------------------------------
// [SECTION] The asset
class NavMeshData : public NamedObject
{
    MORVA_OBJECT_CLASS(NavMeshData, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 238 };
    NavMeshData(MemLabelIdentifier label, CreationMode mode);

    // Unloads every surface loaded from this data, drops the scenes' entries naming it and
    // cancels its pending builds (nothing without a navigation manager).
    void CleanupBeforeDestroy() override;

    // Replaces tiles after an asynchronous build: the tile list becomes the surviving old
    // tiles (neither removed nor already empty) in their old order, then newTiles in order
    // (moved out; newTiles ends empty); added receives the new tiles' positions. Removed
    // indices out of range are ignored.
    void UpdateTiles(const dynamic_array<int32_t>& removed, NavMeshTileList& newTiles, dynamic_array<int32_t>& added);

    NavMeshBuildSettings& GetNavMeshBuildSettings() { return m_NavMeshBuildSettings; }
    const NavMeshBuildSettings& GetNavMeshBuildSettings() const { return m_NavMeshBuildSettings; }
    NavMeshTileList& GetNavMeshTiles() { return m_NavMeshTiles; }
    const NavMeshTileList& GetNavMeshTiles() const { return m_NavMeshTiles; }
    HeightmapList& GetHeightmaps() { return m_Heightmaps; }
    const HeightmapList& GetHeightmaps() const { return m_Heightmaps; }
    HeightMeshList& GetHeightMeshes() { return m_HeightMeshes; }
    const HeightMeshList& GetHeightMeshes() const { return m_HeightMeshes; }
    AutoOffMeshLinkList& GetOffMeshLinks() { return m_OffMeshLinks; }
    const AutoOffMeshLinkList& GetOffMeshLinks() const { return m_OffMeshLinks; }
    const AABB& GetSourceBounds() const { return m_SourceBounds; }
    void SetSourceBounds(const AABB& bounds) { m_SourceBounds = bounds; }
    const Quaternionf& GetRotation() const { return m_Rotation; }
    void SetRotation(const Quaternionf& rotation) { m_Rotation = rotation; }
    const Vector3f& GetPosition() const { return m_Position; }
    void SetPosition(const Vector3f& position) { m_Position = position; }
    int32_t GetAgentTypeID() const { return m_AgentTypeID; }
    void SetAgentTypeID(int32_t agentTypeID) { m_AgentTypeID = agentTypeID; }

protected:
    ~NavMeshData() override;

private:
    NavMeshBuildSettings m_NavMeshBuildSettings;
    NavMeshTileList m_NavMeshTiles;
    HeightmapList m_Heightmaps;
    HeightMeshList m_HeightMeshes;
    AutoOffMeshLinkList m_OffMeshLinks;
    AABB m_SourceBounds;
    Quaternionf m_Rotation;
    Vector3f m_Position;
    int32_t m_AgentTypeID;
};

// The byte-order conversion of one tile read from a file in the other byte order: the
// header, then the body, each logged when it fails; the read goes on either way. Nothing
// for an empty tile.
void ConvertNavMeshTileByteOrder(NavMeshTileBytes& bytes);
