/*
 * Decides which patches of a terrain's quadtree are drawn at which level, and makes the buffers
 * and renderers for them. Level 0 is the finest and the root is at m_Levels. For a camera,
 * UpdateLevelOfDetail marks nodes hidden, drawn or split, RestrictLevels then evens out neighbours
 * that differ by more than one level, and Render compares each node with its previous state, gives
 * back buffers and emits renderers. The buffers come later, through EnsureBuffers. Adjacent
 * terrains read and even split each other's nodes, so all of them should be marked before any is
 * restricted, and restricted before any is rendered.
 */
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/SharedGfxBuffer.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Terrain/Rendering/QuadTreeNodeRenderer.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Rendering/PatchIndices.h"

namespace terrain_patch_renderer
{
    constexpr int kChildCount = 4;
    // Same-level neighbour offsets by direction: -x, +x, +z, -z.
    constexpr int kNeighborDX[TerrainPatchRenderer::kDirectionCount] = {-1, 1, 0, 0};
    constexpr int kNeighborDY[TerrainPatchRenderer::kDirectionCount] = {0, 0, 1, -1};
    // Turns a full angle in degrees into half of it in radians, as the tangent needs: 90 becomes
    // about 0.785.
    constexpr float kDegreesToHalfRadians = 0.5f / 360.0f * 2.0f * 3.14159265358979323846f;
}

TerrainPatchRenderer::TerrainPatchRenderer(int32_t terrainData, const Vector3f& position)
    : m_Nodes(kMemTerrain), m_Levels(0), m_Position(position), m_CameraPosition(0, 0, 0), m_StopLevel(0),
      m_LevelOfDetailScale(0.0f), m_SplatDistanceSquared(0.0f), m_LightmapIndices(0xFFFFFFFFu),
      m_VertexBufferPool(kMemTerrain), m_CustomPropertyBlock(nullptr), m_VertexDeclaration(nullptr)
{
    for (TerrainPatchRenderer*& neighbor : m_Neighbors)
        neighbor = nullptr;
    for (SharedGfxBuffer*& buffer : m_IndexBuffers)
        buffer = nullptr;
    m_Links.terrainData = terrainData;
    m_LightmapScaleOffsets[0] = m_LightmapScaleOffsets[1] = Vector4f(1, 1, 0, 0);
    // Without a heightmap the level count stays 0 and the tree is a single root node.
    if (const Heightmap* map = GetHeightmap())
        m_Levels = map->GetLevels();
    RebuildTree();
}

TerrainPatchRenderer::~TerrainPatchRenderer()
{
    // The nodes' vertex buffers are moved into the pool first, so the loop below releases each of
    // them exactly once. The nodes' index buffers are only borrowed from m_IndexBuffers and are
    // released there.
    for (TerrainPatchNode& node : m_Nodes)
        ReleaseVertexBuffer(node);
    for (SharedGfxBuffer* buffer : m_VertexBufferPool)
        buffer->Release();
    m_VertexBufferPool.free_memory();
    for (SharedGfxBuffer*& buffer : m_IndexBuffers)
    {
        if (buffer != nullptr)
            buffer->Release();
        buffer = nullptr;
    }
    m_Nodes.free_memory();
}

const Heightmap* TerrainPatchRenderer::GetHeightmap() const
{
    // Looked up by ID on each call and never kept, since the terrain data can be destroyed while
    // this renderer lives. Callers must handle null.
    TerrainData* data = PPtr<TerrainData>::FromInstanceID(m_Links.terrainData).Get();
    return data != nullptr ? &data->GetHeightmap() : nullptr;
}

// [SECTION] The patch tree
int TerrainPatchRenderer::GetNodeCount(int levels)
{
    return Heightmap::GetTotalPatchCount(levels);
}

// Levels are stored one after another from the finest, row by row. With m_Levels = 2, level 0
// takes indices 0 to 15, level 1 takes 16 to 19 and the root is 20; node (1, 1) of level 1 is 16 +
// 1 + 1 * 2 = 19.
int TerrainPatchRenderer::GetNodeIndex(int x, int y, int level) const
{
    int offset = 0;
    for (int l = 0; l < level; ++l)
        offset += 1 << (2 * (m_Levels - l));
    return offset + x + y * (1 << (m_Levels - level));
}

void TerrainPatchRenderer::RebuildTree()
{
    const size_t count = (size_t)GetNodeCount(m_Levels);
    const size_t old = m_Nodes.size();
    m_Nodes.resize_without_fill(count, true);
    for (size_t i = old; i < count; ++i)
        m_Nodes[i] = TerrainPatchNode{};
    const Heightmap* map = GetHeightmap();
    // Patch data of another level count would be read out of range.
    const bool usable = map != nullptr && map->HasPatchData() && map->GetLevels() == m_Levels;
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int n = 1 << (m_Levels - level);
        for (int y = 0; y < n; ++y)
            for (int x = 0; x < n; ++x)
            {
                TerrainPatchNode& node = m_Nodes[(size_t)GetNodeIndex(x, y, level)];
                node.x = x, node.y = y, node.level = level;
                if (!usable)
                {
                    // Error 0 makes MarkStates draw the root whole as soon as the camera is any
                    // distance away, so a terrain without patch data is not split for nothing.
                    node.maxError = 0.0f;
                    node.bounds = AABB(m_Position, Vector3f(0, 0, 0));
                    continue;
                }
                node.maxError = map->GetPrecomputedError(x, y, level);
                // The heightmap gives bounds in terrain space and the nodes keep them in world
                // space, where the camera distance is measured. Emit subtracts the position again.
                const AABB local = map->GetPatchBounds(x, y, level);
                node.bounds = AABB(local.GetCenter() + m_Position, local.GetExtent());
            }
    }
}

// Takes the level count from the heightmap again. RebuildTree alone keeps the old count and treats
// a heightmap of another count as having no data.
void TerrainPatchRenderer::RebuildTreeFromHeightmap()
{
    const Heightmap* map = GetHeightmap();
    m_Levels = map != nullptr ? map->GetLevels() : 0;
    RebuildTree();
}

// Links one way only: each neighbour needs its own call to see this terrain. The pointers are not
// owned, and m_Links.sides points into the neighbours themselves, so a link must be cleared before
// its neighbour is destroyed.
void TerrainPatchRenderer::SetNeighbors(TerrainPatchRenderer* left, TerrainPatchRenderer* top, TerrainPatchRenderer* right,
                                        TerrainPatchRenderer* bottom)
{
    m_Neighbors[kDirectionLeft] = left;
    m_Neighbors[kDirectionTop] = top;
    m_Neighbors[kDirectionRight] = right;
    m_Neighbors[kDirectionBottom] = bottom;
    m_Links.sides[HeightmapNeighbors::kLeft] = left != nullptr ? &left->m_Links : nullptr;
    m_Links.sides[HeightmapNeighbors::kRight] = right != nullptr ? &right->m_Links : nullptr;
    m_Links.sides[HeightmapNeighbors::kTop] = top != nullptr ? &top->m_Links : nullptr;
    m_Links.sides[HeightmapNeighbors::kBottom] = bottom != nullptr ? &bottom->m_Links : nullptr;
}

// Finds a node that may lie one step outside this terrain, and the renderer that owns it. With
// four patches a side, (-1, 2) becomes (3, 2) of the left terrain and (4, 2) becomes (0, 2) of the
// right one. Null means no neighbour there, or one whose tree does not reach this level.
TerrainPatchNode* TerrainPatchRenderer::NodeAtWithOwner(int x, int y, int level, TerrainPatchRenderer** owner)
{
    TerrainPatchRenderer* r = this;
    if (level < 0 || level > r->m_Levels)
        return nullptr;
    // Captures r by reference, so after a step to a neighbour it gives that terrain's side, which
    // differs if its level count does.
    const auto sideOf = [&]() { return 1 << (r->m_Levels - level); };
    if (x == -1)
    {
        r = r->m_Neighbors[kDirectionLeft];
        if (r == nullptr || level > r->m_Levels)
            return nullptr;
        x = sideOf() - 1;
    }
    else if (x == sideOf())
    {
        r = r->m_Neighbors[kDirectionRight];
        if (r == nullptr || level > r->m_Levels)
            return nullptr;
        x = 0;
    }
    if (y == sideOf())
    {
        r = r->m_Neighbors[kDirectionTop];
        if (r == nullptr || level > r->m_Levels)
            return nullptr;
        y = 0;
    }
    else if (y == -1)
    {
        r = r->m_Neighbors[kDirectionBottom];
        if (r == nullptr || level > r->m_Levels)
            return nullptr;
        y = sideOf() - 1;
    }
    // The coordinate that was not wrapped may still be too large for a neighbour with fewer
    // levels, so both are checked against the owner's side before indexing.
    const int s = sideOf();
    if (x < 0 || x >= s || y < 0 || y >= s)
        return nullptr;
    if (owner != nullptr)
        *owner = r;
    return &r->m_Nodes[(size_t)r->GetNodeIndex(x, y, level)];
}

// Distance from the camera to the nearest point of the box, squared to save the root. An axis on
// which the camera lies within the box adds nothing: 10 from the centre with an extent of 4 adds
// 36, 3 from the centre adds 0. Inside the box the result is 0.
float TerrainPatchRenderer::SquaredDistanceTo(const AABB& bounds) const
{
    float sum = 0.0f;
    for (int axis = 0; axis < 3; ++axis)
    {
        const float d = fabsf(m_CameraPosition[axis] - bounds.m_Center[axis]) - bounds.m_Extent[axis];
        if (d > 0.0f)
            sum += d * d;
    }
    return sum;
}

void TerrainPatchRenderer::UpdateLevelOfDetail(const Camera& camera, int maximumLOD, float pixelError, float splatDistance)
{
    const Transform* transform = camera.GetGameObject().QueryTransform();
    const Vector3f position = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
    UpdateLevelOfDetail(position, camera.GetNear(), camera.GetFov(), camera.GetPixelRect().height, maximumLOD, pixelError,
                        splatDistance);
}

void TerrainPatchRenderer::UpdateLevelOfDetail(const Vector3f& cameraPosition, float nearPlane, float fieldOfView,
                                               float pixelHeight, int maximumLOD, float pixelError, float splatDistance)
{
    // The finest level that may be drawn, clamped to the tree: a maximum of 9 on a tree of 4
    // levels becomes 4 and only the root is drawn.
    m_StopLevel = maximumLOD < 0 ? 0 : (maximumLOD < m_Levels ? maximumLOD : m_Levels);
    // Turns a patch's height error into the distance at which it covers pixelError pixels. For a
    // 90 degree view, 1000 pixels high, with a pixel error of 5, the scale is 1 / (10 / 1000) =
    // 100, so a patch with an error of 0.5 is split within 50 units.
    m_LevelOfDetailScale = nearPlane / fabsf(nearPlane * tanf(fieldOfView * terrain_patch_renderer::kDegreesToHalfRadians)) /
                           ((pixelError + pixelError) / pixelHeight);
    m_CameraPosition = cameraPosition;
    m_SplatDistanceSquared = splatDistance * splatDistance;
    // Marks each node by its own distance alone, so neighbours may end up several levels apart
    // until RestrictLevels has run.
    MarkStates(GetRoot());
}

// Stops at a child that is already hidden. This relies on the rule that nothing below a hidden
// node is drawn or split; code that hides a node without calling this breaks it.
void TerrainPatchRenderer::HideDescendants(TerrainPatchNode& node)
{
    if (node.level == 0)
        return;
    for (int c = 0; c < terrain_patch_renderer::kChildCount; ++c)
    {
        // Bit 0 of the child number steps in x and bit 1 in y: child 3 of node (1, 0) is (3, 1),
        // one level finer.
        TerrainPatchNode& child = m_Nodes[(size_t)GetNodeIndex(2 * node.x + (c & 1), 2 * node.y + (c >> 1), node.level - 1)];
        if (child.state == TerrainPatchNode::kHidden)
            continue;
        child.state = TerrainPatchNode::kHidden;
        HideDescendants(child);
    }
}

void TerrainPatchRenderer::MarkStates(TerrainPatchNode& node)
{
    const float d2 = SquaredDistanceTo(node.bounds);
    const float e = m_LevelOfDetailScale * node.maxError;
    // An infinite error never passes the distance test, so such a patch is split down to the stop
    // level. The level test also ends the recursion, as m_StopLevel is at least 0.
    if (d2 > e * e || node.level <= m_StopLevel)
    {
        node.state = TerrainPatchNode::kDrawn;
        // Only drawn nodes get this flag refreshed; on others it may be left from an earlier
        // camera, which is why ForceSplit works it out again for the nodes it draws.
        node.flags = (uint8_t)((node.flags & ~TerrainPatchNode::kWithinSplatDistance) |
                               (d2 < m_SplatDistanceSquared ? TerrainPatchNode::kWithinSplatDistance : 0));
        HideDescendants(node);
        return;
    }
    node.state = TerrainPatchNode::kSplit;
    for (int c = 0; c < terrain_patch_renderer::kChildCount; ++c)
        MarkStates(m_Nodes[(size_t)GetNodeIndex(2 * node.x + (c & 1), 2 * node.y + (c >> 1), node.level - 1)]);
}

// Keeps drawn neighbours within one level of each other, since an edge mask can only say that a
// neighbour is coarser, not by how much. A finer neighbour needs no action here: its own drawn
// patches find this one when they are visited.
void TerrainPatchRenderer::RestrictLevels(TerrainPatchNode& node)
{
    using namespace terrain_patch_renderer;
    if (node.state == TerrainPatchNode::kHidden)
        return;
    if (node.state == TerrainPatchNode::kSplit)
    {
        for (int c = 0; c < kChildCount; ++c)
            RestrictLevels(m_Nodes[(size_t)GetNodeIndex(2 * node.x + (c & 1), 2 * node.y + (c >> 1), node.level - 1)]);
        return;
    }
    for (int direction = 0; direction < kDirectionCount; ++direction)
    {
        TerrainPatchRenderer* owner = nullptr;
        TerrainPatchNode* neighbor =
            NodeAtWithOwner(node.x + kNeighborDX[direction], node.y + kNeighborDY[direction], node.level, &owner);
        // A hidden neighbour of the same level is covered by a coarser patch. A missing, drawn or
        // split one needs nothing, and one at the top of its tree has no parent to look at.
        if (neighbor == nullptr || neighbor->state != TerrainPatchNode::kHidden || neighbor->level == owner->m_Levels)
            continue;
        // If the parent is hidden too, the covering patch is at least two levels coarser. Beside a
        // drawn level 0 patch, a drawn level 2 patch leaves levels 1 and 0 hidden, and is split
        // into four level 1 patches. The owner does this, as the nodes may belong to the next
        // terrain.
        TerrainPatchNode* parent = owner->NodeAt(neighbor->x / 2, neighbor->y / 2, neighbor->level + 1);
        if (parent != nullptr && parent->state == TerrainPatchNode::kHidden)
            owner->ForceSplit(*parent);
    }
}

// Makes a hidden node drawn by splitting the drawn patch above it, one level at a time. For a
// level 1 node under a drawn level 3 patch, the recursion first splits level 3 into level 2
// patches, then the level 2 parent into level 1.
void TerrainPatchRenderer::ForceSplit(TerrainPatchNode& node)
{
    using namespace terrain_patch_renderer;
    TerrainPatchNode* parent = NodeAt(node.x / 2, node.y / 2, node.level + 1);
    if (parent == nullptr)
        return;
    if (parent->state == TerrainPatchNode::kHidden)
        ForceSplit(*parent);
    // A parent that is already split has visible children, so there is nothing to do. Splitting it
    // again would reset children that may themselves be split by now.
    if (parent->state != TerrainPatchNode::kDrawn)
        return;
    TerrainPatchNode* children[kChildCount];
    for (int c = 0; c < kChildCount; ++c)
    {
        TerrainPatchNode& child = m_Nodes[(size_t)GetNodeIndex(2 * parent->x + (c & 1), 2 * parent->y + (c >> 1), parent->level - 1)];
        child.state = TerrainPatchNode::kDrawn;
        // Uses this renderer's camera position and splat distance, so an adjacent terrain must
        // have been updated for the same camera before its nodes can be split from here.
        child.flags = (uint8_t)((child.flags & ~TerrainPatchNode::kWithinSplatDistance) |
                                (SquaredDistanceTo(child.bounds) < m_SplatDistanceSquared ? TerrainPatchNode::kWithinSplatDistance : 0));
        HideDescendants(child);
        children[c] = &child;
    }
    // Split before the children look at their neighbours, so that none of them sees its own
    // parent as a drawn coarse patch.
    parent->state = TerrainPatchNode::kSplit;
    // The new, finer patches may in turn be too fine for their neighbours, so the restriction
    // spreads outwards. It ends because a step only refines patches and the tree is finite.
    for (TerrainPatchNode* child : children)
        RestrictLevels(*child);
}

// A set bit means a full edge: the neighbour is as fine or finer, or there is none. A cleared bit
// marks a coarser neighbour, to whose edge the index list has to fit. If only the +x neighbour is
// coarser, bit 1 is cleared and the mask is 15 - 2 = 13.
int TerrainPatchRenderer::ComputeEdgeMask(const TerrainPatchNode& node)
{
    using namespace terrain_patch_renderer;
    int mask = 0;
    for (int direction = 0; direction < kDirectionCount; ++direction)
    {
        const TerrainPatchNode* neighbor = NodeAt(node.x + kNeighborDX[direction], node.y + kNeighborDY[direction], node.level);
        if (neighbor == nullptr || neighbor->state != TerrainPatchNode::kHidden)
            mask |= 1 << direction;
    }
    return mask;
}

// Marks the vertices of all nodes as out of date without building any; EnsureBuffers does that
// when a patch is next drawn. Index buffers stay, since they depend only on the edge mask.
void TerrainPatchRenderer::RefreshHeights()
{
    const Heightmap* map = GetHeightmap();
    const bool usable = map != nullptr && map->HasPatchData() && map->GetLevels() == m_Levels;
    for (TerrainPatchNode& node : m_Nodes)
    {
        if (usable)
            node.maxError = map->GetPrecomputedError(node.x, node.y, node.level);
        node.flags |= TerrainPatchNode::kVertexBufferDirty;
    }
}

// The node's reference passes to the pool, so the count does not change. The index buffer is
// shared and merely forgotten. The flags can be cleared because a null pointer alone makes
// EnsureBuffers build again.
void TerrainPatchRenderer::ReleaseVertexBuffer(TerrainPatchNode& node)
{
    if (node.vertexBuffer != nullptr)
        m_VertexBufferPool.push_back(node.vertexBuffer);
    node.vertexBuffer = nullptr;
    node.indexBuffer = nullptr;
    node.flags &= (uint8_t)~(TerrainPatchNode::kVertexBufferDirty | TerrainPatchNode::kIndexBufferDirty);
}

void TerrainPatchRenderer::ReleaseDrawnNodes()
{
    for (TerrainPatchNode& node : m_Nodes)
    {
        ReleaseVertexBuffer(node);
        // The previous state is cleared as well, so the next Render treats each patch as newly
        // drawn and finds no old buffers to give back.
        node.state = node.previousState = TerrainPatchNode::kHidden;
    }
}

void TerrainPatchRenderer::UnloadGfxResources()
{
    for (TerrainPatchNode& node : m_Nodes)
    {
        ReleaseVertexBuffer(node);
        // Set after ReleaseVertexBuffer, which clears both flags. The node states are kept, so a
        // patch drawn before and after the unload gets its buffers back through these flags and
        // the null pointers.
        node.flags |= TerrainPatchNode::kVertexBufferDirty | TerrainPatchNode::kIndexBufferDirty;
    }
    for (SharedGfxBuffer* buffer : m_VertexBufferPool)
        buffer->Release();
    m_VertexBufferPool.clear();
    for (SharedGfxBuffer*& buffer : m_IndexBuffers)
    {
        if (buffer != nullptr)
            buffer->Release();
        buffer = nullptr;
    }
    // Forgotten rather than released; GetVertexDeclaration asks the device for it again.
    m_VertexDeclaration = nullptr;
}

// Makes a standalone mesh of any patch, drawn or not, with full edges on all sides, so it does not
// adapt to coarser neighbours. Null without patch data or for a level outside the heightmap's. The
// renderer keeps no pointer to the result.
Mesh* TerrainPatchRenderer::CreatePatchMesh(int x, int y, int level)
{
    constexpr int kVertexCount = Heightmap::kPatchVertices * Heightmap::kPatchVertices;
    constexpr int kPatchMeshHideFlags = 61;
    constexpr int kPatchMeshAwakeMode = 4;
    const Heightmap* map = GetHeightmap();
    if (map == nullptr || !map->HasPatchData() || level < 0 || level > map->GetLevels())
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AwakeAfterLoad(kPatchMeshAwakeMode);
    mesh->SetHideFlags(kPatchMeshHideFlags);
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<float> uvs(kMemTempAlloc);
    positions.resize_without_fill(kVertexCount);
    normals.resize_without_fill(kVertexCount);
    uvs.resize_without_fill(2 * kVertexCount);
    map->FillPatchVerticesNormalsUVs(positions.data(), sizeof(Vector3f), normals.data(), sizeof(Vector3f), uvs.data(),
                                     2 * sizeof(float), x, y, level, &m_Links);
    mesh->SetVertices(positions.data(), kVertexCount);
    mesh->SetNormals(normals.data(), kVertexCount);
    mesh->SetUv(0, uvs.data(), 2, kVertexCount);
    const PatchIndexList strip = GetPatchIndices(kEdgeFull);
    mesh->SetIndices(strip.indices, strip.count, 0, kMeshTopologyTriangleStrip, kSetIndices16Bit);
    mesh->RecalculateBounds();
    return mesh;
}

// [SECTION] Drawing
namespace terrain_patch_renderer
{
    // Buffer kinds and usages of the device: dynamic vertex data, static index data.
    constexpr uint32_t kVertexBufferTarget = 1, kVertexBufferUsage = 1;
    constexpr uint32_t kIndexBufferTarget = 2, kIndexBufferUsage = 0;

    // Position, normal and first texture coordinate in one 32-byte stream; the second
    // texture coordinate reads the first's data, so lightmaps use the base coordinates.
    const ChannelInfo kPatchLayout[kShaderChannelCount] = {
        {0, 0, kChannelFormatFloat, 3},   // position
        {0, 12, kChannelFormatFloat, 3},  // normal
        {0, 0, 0, 0},                     // colour
        {0, 24, kChannelFormatFloat, 2},  // first texture coordinate
        {0, 24, kChannelFormatFloat, 2},  // second texture coordinate
        {0, 0, 0, 0},
        {0, 0, 0, 0},
        {0, 0, 0, 0},
    };
}

const ChannelInfo* TerrainPatchRenderer::GetVertexLayout()
{
    return terrain_patch_renderer::kPatchLayout;
}

VertexDeclaration* TerrainPatchRenderer::GetVertexDeclaration()
{
    // Cached after the first success. Without a device the result is null and the next call tries
    // again.
    if (m_VertexDeclaration == nullptr)
        if (GfxDevice* device = GetUncheckedGraphicsDevice())
        {
            VertexChannelLayout layout;
            memcpy(layout.channels, terrain_patch_renderer::kPatchLayout, sizeof(layout.channels));
            m_VertexDeclaration = device->GetVertexDeclaration(layout);
        }
    return m_VertexDeclaration;
}

SharedGfxBuffer* TerrainPatchRenderer::BuildVertexBuffer(int x, int y, int level)
{
    using namespace terrain_patch_renderer;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    const Heightmap* map = GetHeightmap();
    // The level count must match as well, because the node's coordinates were laid out for
    // m_Levels and would address other patches, or none, in a heightmap of another size.
    if (device == nullptr || map == nullptr || !map->HasPatchData() || map->GetLevels() != m_Levels)
        return nullptr;
    const GfxBufferDesc wanted{(uint64_t)kPatchVertexCount * kVertexStride, kVertexBufferTarget, kVertexBufferUsage, 0, 0};
    SharedGfxBuffer* buffer = nullptr;
    if (!m_VertexBufferPool.empty())
    {
        // Taken from the front while returned buffers are added at the back, so the one tried has
        // waited longest and is the likeliest to be free of render nodes.
        buffer = m_VertexBufferPool[0];
        m_VertexBufferPool.erase(m_VertexBufferPool.begin());
        // One still read by an earlier frame's render node is never overwritten.
        if (buffer->GetReferenceCount() != 1 || buffer->GetBuffer() == nullptr || buffer->GetBuffer()->GetDesc() != wanted)
        {
            buffer->Release();
            buffer = nullptr;
        }
    }
    if (buffer == nullptr)
    {
        GfxBuffer* created = device->CreateBuffer(wanted, nullptr, 0);
        if (created == nullptr)
            return nullptr;
        buffer = MORVA_NEW(SharedGfxBuffer, kMemTerrain)(created, wanted.size);
    }
    // Filled interleaved: the three outputs start at bytes 0, 12 and 24 and advance 32 bytes a
    // vertex, which must agree with kPatchLayout. 289 vertices need 9248 bytes.
    uint8_t* vertices = static_cast<uint8_t*>(AllocateWithLabel((size_t)wanted.size, 32, kMemTempAlloc));
    map->FillPatchVerticesNormalsUVs(vertices, kVertexStride, vertices + 12, kVertexStride, vertices + 24, kVertexStride, x, y,
                                     level, &m_Links);
    device->UpdateBuffer(buffer->GetBuffer(), vertices, 0);
    FreeWithLabel(vertices, kMemTempAlloc);
    // The caller receives the single reference, which the node holds until ReleaseVertexBuffer or
    // EnsureBuffers hands it to the pool.
    return buffer;
}

// One buffer per edge mask, made on first use and shared by all nodes with that mask. The array
// keeps the reference, so callers must not release the result as their own.
SharedGfxBuffer* TerrainPatchRenderer::GetIndexBuffer(int edgeMask)
{
    using namespace terrain_patch_renderer;
    if (edgeMask < 0 || edgeMask >= kEdgeMaskCount)
        return nullptr;
    if (m_IndexBuffers[edgeMask] != nullptr)
        return m_IndexBuffers[edgeMask];
    GfxDevice* device = GetUncheckedGraphicsDevice();
    const PatchIndexList strip = GetPatchIndices(edgeMask);
    if (device == nullptr || strip.count == 0)
        return nullptr;
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    // The patch indices are a strip, while the buffer holds separate triangles, so its size comes
    // from the converted list and not from strip.count.
    AppendTrianglesOfStrip(strip.indices, strip.count, triangles);
    const GfxBufferDesc desc{triangles.size() * sizeof(uint16_t), kIndexBufferTarget, kIndexBufferUsage, 0, 0};
    GfxBuffer* created = device->CreateBuffer(desc, triangles.data(), 0);
    if (created == nullptr)
        return nullptr;
    m_IndexBuffers[edgeMask] = MORVA_NEW(SharedGfxBuffer, kMemTerrain)(created, desc.size);
    return m_IndexBuffers[edgeMask];
}

bool TerrainPatchRenderer::EnsureBuffers(TerrainPatchNode& node)
{
    const bool vertexDirty = (node.flags & TerrainPatchNode::kVertexBufferDirty) != 0;
    if (vertexDirty && node.vertexBuffer != nullptr)
    {
        // The outdated buffer goes to the pool before the new one is built, so that
        // BuildVertexBuffer can take it straight back if no render node reads it and no older one
        // is waiting.
        m_VertexBufferPool.push_back(node.vertexBuffer);
        node.vertexBuffer = nullptr;
    }
    if (vertexDirty || node.vertexBuffer == nullptr)
    {
        node.vertexBuffer = BuildVertexBuffer(node.x, node.y, node.level);
        // Cleared even if the build failed: the pointer is null then, which is enough to make the
        // next call try again.
        node.flags &= (uint8_t)~TerrainPatchNode::kVertexBufferDirty;
    }
    if ((node.flags & TerrainPatchNode::kIndexBufferDirty) != 0 || node.indexBuffer == nullptr)
    {
        node.indexBuffer = GetIndexBuffer(node.edgeMask);
        node.flags &= (uint8_t)~TerrainPatchNode::kIndexBufferDirty;
    }
    return node.vertexBuffer != nullptr && node.indexBuffer != nullptr;
}

// Gives back the buffers of a branch that is no longer shown. It follows the previous states,
// because the current ones no longer tell which patches were drawn, and so visits only the part of
// the tree that was in use.
void TerrainPatchRenderer::ReleaseWalk(TerrainPatchNode& node)
{
    if (node.previousState == TerrainPatchNode::kSplit && node.level > 0)
        for (int c = 0; c < terrain_patch_renderer::kChildCount; ++c)
            ReleaseWalk(Child(node, c));
    else if (node.previousState == TerrainPatchNode::kDrawn)
        ReleaseVertexBuffer(node);
    node.previousState = TerrainPatchNode::kHidden;
}

void TerrainPatchRenderer::Emit(TerrainPatchNode& node, const TerrainRenderContext& context)
{
    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    // The matrix holds only the terrain's position, so the bounds go back to terrain space: with
    // the terrain at x = 100, a centre at 116 becomes 16.
    const AABB local(node.bounds.GetCenter() - m_Position, node.bounds.GetExtent());
    const auto emitOne = [&](int32_t material) {
        // When no renderer can be had, this patch and material are left out and the others still
        // go ahead.
        if (QuadTreeNodeRenderer* renderer = QuadTreeNodeRenderer::Create(*this, node, material, matrix, local, context.layer,
                                                                          context.castShadows, context.camera))
            renderer->SetProbes(context.reflectionProbeUsage, context.probeAnchor);
    };
    // Near patches get one renderer per pass material, all sharing the node's buffers; far ones
    // get a single renderer with the base map. Three pass materials thus mean three renderers for
    // a near patch.
    if ((node.flags & TerrainPatchNode::kWithinSplatDistance) != 0)
    {
        for (int i = 0; i < context.passMaterialCount && i < TerrainRenderContext::kMaxPassMaterials; ++i)
            emitOne(context.passMaterials[i]);
    }
    else
        emitOne(context.baseMapMaterial);
}

void TerrainPatchRenderer::Render(TerrainPatchNode& node, const TerrainRenderContext& context)
{
    using namespace terrain_patch_renderer;
    if (node.state == TerrainPatchNode::kDrawn)
    {
        // A patch that was not drawn last time has given its buffer back and needs new vertices.
        // One with an infinite error is rebuilt on every Render.
        if (node.previousState != TerrainPatchNode::kDrawn || isinf(node.maxError))
            node.flags |= TerrainPatchNode::kVertexBufferDirty;
        // Worked out each time, since a neighbour can change its level while this patch stays as
        // it is.
        const int mask = ComputeEdgeMask(node);
        if (mask != node.edgeMask)
        {
            node.edgeMask = mask;
            node.flags |= TerrainPatchNode::kIndexBufferDirty;
        }
        // The dirty flags are set before this, because the buffers are made only when the emitted
        // renderer is flattened, after this walk.
        Emit(node, context);
        // The patch has become coarser: its finer patches, drawn last time, are not visited by
        // Render any more, so their buffers are given back here.
        if (node.previousState == TerrainPatchNode::kSplit && node.level > 0)
            for (int c = 0; c < kChildCount; ++c)
                ReleaseWalk(Child(node, c));
    }
    else if (node.state == TerrainPatchNode::kSplit)
    {
        // The patch has become finer: its own buffer is returned and the children draw in its
        // place.
        if (node.previousState == TerrainPatchNode::kDrawn)
            ReleaseVertexBuffer(node);
        for (int c = 0; c < kChildCount; ++c)
            Render(Child(node, c), context);
    }
    else
    {
        if (node.previousState == TerrainPatchNode::kDrawn)
            ReleaseVertexBuffer(node);
        else if (node.previousState == TerrainPatchNode::kSplit && node.level > 0)
            for (int c = 0; c < kChildCount; ++c)
                ReleaseWalk(Child(node, c));
    }
    // Written last, as the branches above compare it with the new state. Skipping Render for a
    // marked tree leaves the older state here, so the next call still releases the right buffers.
    node.previousState = node.state;
}
