#pragma once
// [SECTION] TerrainPatchRenderer: one terrain's height map for one camera, as a quadtree of
// 17 x 17-vertex patches chosen by a screen-space error rule.
// Nodes: levels 0 (finest, 2^L x 2^L patches) to L (the root, last) one after another; node
// (x, y) of level l at offset sum_{k<l} 4^(L-k) plus x + y * 2^(L-l). A node's state is 0
// hidden (an ancestor is drawn), 1 split (its children decide) or 2 drawn.
// Each frame the terrain manager marks the states (UpdateLevelOfDetail), links the
// neighbouring terrains' renderers, restricts neighbouring drawn patches to one level of
// difference (RestrictLevels, across terrains too) and renders.
//
// Edge mask bits of a drawn node: 1 -x, 2 +x, 4 +z, 8 -z; a set bit means the same-level
// neighbour on that side is absent, split or drawn (a full edge), a clear bit that the
// side is drawn one level coarser and the edge is stitched.
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/Base/VertexChannels.h"
#include "Runtime/Terrain/Data/Heightmap.h"

class Camera;
class Heightmap;
class Mesh;
class ShaderPropertySheet;
class SharedGfxBuffer;
class VertexDeclaration;

// What Render draws a patch with (the terrain manager's cull fills it).
struct TerrainRenderContext
{
    enum { kMaxPassMaterials = 8 };
    Camera* camera;
    int layer;
    bool castShadows;
    int reflectionProbeUsage;
    int32_t probeAnchor;  // instance ID of a Transform, 0 without
    int32_t passMaterials[kMaxPassMaterials];  // splat passes, instance IDs
    int passMaterialCount;
    int32_t baseMapMaterial;
};

struct TerrainPatchNode
{
    enum State : int32_t
    {
        kHidden = 0,
        kSplit = 1,
        kDrawn = 2,
    };
    enum Flags : uint8_t
    {
        kWithinSplatDistance = 1,
        kVertexBufferDirty = 2,
        kIndexBufferDirty = 4,
    };

    SharedGfxBuffer* indexBuffer;   // borrowed from the renderer's table
    SharedGfxBuffer* vertexBuffer;  // one reference owned
    int32_t edgeMask;
    float maxError;
    int32_t state;
    int32_t previousState;
    int32_t x, y, level;
    AABB bounds;  // world space
    uint8_t flags;
};

class TerrainPatchRenderer
{
public:
    enum Direction
    {
        kDirectionLeft = 0,    // -x
        kDirectionRight = 1,   // +x
        kDirectionTop = 2,     // +z
        kDirectionBottom = 3,  // -z
        kDirectionCount = 4,
    };
    enum : int32_t
    {
        kEdgeLeft = 1,
        kEdgeRight = 2,
        kEdgeTop = 4,
        kEdgeBottom = 8,
        kEdgeMaskCount = 16,
        kEdgeFull = 15,
        kLightmapNone = 0xFFFF,
        kPatchVertexCount = 289,
        kVertexStride = 32,
        kChannelMask = 27,  // position, normal, first and second texture coordinates
    };

    TerrainPatchRenderer(int32_t terrainData, const Vector3f& position);
    ~TerrainPatchRenderer();
    TerrainPatchRenderer(const TerrainPatchRenderer&) = delete;
    TerrainPatchRenderer& operator=(const TerrainPatchRenderer&) = delete;

    // [SECTION] The patch tree
    // The node array for the current level count; states, flags and buffers of kept entries
    // stay.
    void RebuildTree();
    // The level count again from the height map, then RebuildTree.
    void RebuildTreeFromHeightmap();
    // Stop level, level-of-detail scale, camera position and splat distance, then the states.
    void UpdateLevelOfDetail(const Camera& camera, int maximumLOD, float pixelError, float splatDistance);
    // The same from the camera's values (position, near plane, field of view in degrees,
    // pixel height).
    void UpdateLevelOfDetail(const Vector3f& cameraPosition, float nearPlane, float fieldOfView, float pixelHeight,
                             int maximumLOD, float pixelError, float splatDistance);
    // Drawn patches beside hidden ones two levels coarser force those to split.
    void RestrictLevels(TerrainPatchNode& node);
    void RestrictLevels() { RestrictLevels(GetRoot()); }
    // The same-level node, following the neighbour links; null outside.
    TerrainPatchNode* NodeAt(int x, int y, int level) { return NodeAtWithOwner(x, y, level, nullptr); }
    TerrainPatchNode* NodeAtWithOwner(int x, int y, int level, TerrainPatchRenderer** owner);
    int ComputeEdgeMask(const TerrainPatchNode& node);
    // Errors again from the height map; every node's vertices out of date.
    void RefreshHeights();
    // The vertex buffers of drawn nodes released, every state 0.
    void ReleaseDrawnNodes();
    // Every buffer given back; nodes marked out of date.
    void UnloadGfxResources();

    // [SECTION] Drawing
    // From node down: a draw-once renderer per splat pass (within the splat distance) or one
    // with the base map for each drawn patch; buffers of patches no longer drawn go back.
    void Render(TerrainPatchNode& node, const TerrainRenderContext& context);
    void Render(const TerrainRenderContext& context) { Render(GetRoot(), context); }
    // The node's vertex buffer (rebuilt when out of date) and its mask's index buffer;
    // false when the device gives none.
    bool EnsureBuffers(TerrainPatchNode& node);
    // A pooled buffer when it is free and alike, else a new one, filled with the patch.
    SharedGfxBuffer* BuildVertexBuffer(int x, int y, int level);
    SharedGfxBuffer* GetIndexBuffer(int edgeMask);
    VertexDeclaration* GetVertexDeclaration();
    static const ChannelInfo* GetVertexLayout();
    size_t GetPooledBufferCount() const { return m_VertexBufferPool.size(); }
    void SetCustomPropertyBlock(ShaderPropertySheet* sheet) { m_CustomPropertyBlock = sheet; }
    ShaderPropertySheet* GetCustomPropertyBlock() const { return m_CustomPropertyBlock; }
    // A mesh of one patch (positions, normals, texture coordinates; the full-edge strip),
    // named by the caller, owned by the caller; null without height data.
    Mesh* CreatePatchMesh(int x, int y, int level);

    // [SECTION] Accessors
    TerrainPatchNode& GetRoot() { return m_Nodes[m_Nodes.size() - 1]; }
    dynamic_array<TerrainPatchNode>& GetNodes() { return m_Nodes; }
    int GetLevels() const { return m_Levels; }
    int GetStopLevel() const { return m_StopLevel; }
    float GetLevelOfDetailScale() const { return m_LevelOfDetailScale; }
    int32_t GetTerrainData() const { return m_Links.terrainData; }
    const Vector3f& GetPosition() const { return m_Position; }
    // Neighbour links (set by the manager every frame).
    void SetNeighbors(TerrainPatchRenderer* left, TerrainPatchRenderer* top, TerrainPatchRenderer* right,
                      TerrainPatchRenderer* bottom);
    TerrainPatchRenderer* GetNeighbor(Direction direction) const { return m_Neighbors[direction]; }
    // The links the height map's neighbour-aware queries read.
    const HeightmapNeighbors& GetHeightmapLinks() const { return m_Links; }
    void SetLightmapIndices(uint32_t packed) { m_LightmapIndices = packed; }
    uint32_t GetLightmapIndices() const { return m_LightmapIndices; }
    void SetLightmapScaleOffset(int index, const Vector4f& scaleOffset) { m_LightmapScaleOffsets[index & 1] = scaleOffset; }
    const Vector4f& GetLightmapScaleOffset(int index) const { return m_LightmapScaleOffsets[index & 1]; }

    static int GetNodeCount(int levels);
    int GetNodeIndex(int x, int y, int level) const;

private:
    const Heightmap* GetHeightmap() const;
    void MarkStates(TerrainPatchNode& node);
    void HideDescendants(TerrainPatchNode& node);
    void ForceSplit(TerrainPatchNode& node);
    float SquaredDistanceTo(const AABB& bounds) const;
    void ReleaseVertexBuffer(TerrainPatchNode& node);
    void ReleaseWalk(TerrainPatchNode& node);
    void Emit(TerrainPatchNode& node, const TerrainRenderContext& context);
    TerrainPatchNode& Child(const TerrainPatchNode& node, int c)
    {
        return m_Nodes[(size_t)GetNodeIndex(2 * node.x + (c & 1), 2 * node.y + (c >> 1), node.level - 1)];
    }

    TerrainPatchRenderer* m_Neighbors[kDirectionCount];
    HeightmapNeighbors m_Links;
    dynamic_array<TerrainPatchNode> m_Nodes;
    int32_t m_Levels;
    Vector3f m_Position;
    Vector3f m_CameraPosition;
    int32_t m_StopLevel;
    float m_LevelOfDetailScale;
    float m_SplatDistanceSquared;
    Vector4f m_LightmapScaleOffsets[2];
    uint32_t m_LightmapIndices;  // static in the low 16 bits, dynamic in the high 16
    dynamic_array<SharedGfxBuffer*> m_VertexBufferPool;
    SharedGfxBuffer* m_IndexBuffers[kEdgeMaskCount];
    ShaderPropertySheet* m_CustomPropertyBlock;  // the terrain's, not held
    VertexDeclaration* m_VertexDeclaration;      // made on first use
};
