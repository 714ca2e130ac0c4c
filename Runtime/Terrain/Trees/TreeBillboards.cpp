// The billboard batches of the tree renderer: the batch tree, its traversal, the quads of
// the billboard meshes, and the imposter strips they sample.
#include <math.h>
#include <string.h>

#include <algorithm>

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Trees/TreeImposterAtlas.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

namespace tree_billboards
{
    enum
    {
        kBillboardMeshHideFlags = 61,
        kBillboardMeshAwakeMode = 4,
        kQuadVertices = 4,
        kQuadIndices = 6,
        kStripHeight = 256,
        kMaxAtlasWidth = 2048,
        kLinearColorSpace = 1,
    };
    // Half-spreads up to this size count as one spot, where no plane could separate the trees.
    const float kSpreadEpsilon = 0.000001f;
    enum { kFrustumPlanes = 6, kPackedFrustumBlocks = 2 };
    // The near billboards' sort: the distance bits are the keys' upper half.
    enum { kSortKeyShift = 32, kSortKeyBits = 64, kRadixBits = 8, kRadixBuckets = 1 << kRadixBits };
    // Relative to the coordinates' size: far above the rounding of a box-plane test.
    const float kLeafGrowth = 0.0001f;

    // Indexed by column + 3 * row from GetBillboardSortDirection. Each vector points from the box
    // towards the camera's side, so a larger dot product means nearer to the camera; the zero
    // vector in the middle stands for a camera over or inside the box.
    const Vector3f kSortVectors[kBillboardSortDirections] = {
        Vector3f(-1, 0, 1), Vector3f(0, 0, 1),  Vector3f(1, 0, 1),  Vector3f(-1, 0, 0), Vector3f(0, 0, 0),
        Vector3f(1, 0, 0),  Vector3f(-1, 0, -1), Vector3f(0, 0, -1), Vector3f(1, 0, -1)};

    const TreeDatabase::PreparedPrototype* PrototypeOf(const TreeDatabase& database, const TreeInstance& instance)
    {
        const TreeDatabase::PreparedList& prepared = database.GetPreparedPrototypes();
        // An index outside the prepared list yields null. Callers that dereference the result at
        // once rely on BuildBillboardTree having dropped such instances.
        return instance.index >= 0 && (size_t)instance.index < prepared.size() ? &prepared[(size_t)instance.index] : nullptr;
    }

    // The channel as the gamma-to-linear conversion of the billboards treats it.
    float GammaToLinear(float c)
    {
        // Linear near black and a power curve above it: 0.5 becomes about 0.214.
        if (c <= 0.04045f)
            return c / 12.92f;
        if (c < 1.0f)
            return powf((c + 0.055f) / 1.055f, 2.4f);
        if (c == 1.0f)
            return 1.0f;
        return powf(c, 2.2f);
    }

    uint8_t ToByte(float c)
    {
        // Clamping comes first because converting a float outside the byte's range is undefined.
        // The added half rounds to nearest, so 0.5 gives 127.5 + 0.5 = 128.
        c = c < 0.0f ? 0.0f : c > 1.0f ? 1.0f : c;
        return (uint8_t)(c * 255.0f + 0.5f);
    }

    float SqrHorizontalDistanceToRect(const Vector3f& p, const Vector3f& lo, const Vector3f& hi)
    {
        // Each axis adds nothing while the point lies within the rectangle's range. A point at the
        // origin and a rectangle from x 3, z 4 upwards give 9 + 16 = 25. Height is ignored.
        const float dx = p.x < lo.x ? lo.x - p.x : p.x > hi.x ? p.x - hi.x : 0.0f;
        const float dz = p.z < lo.z ? lo.z - p.z : p.z > hi.z ? p.z - hi.z : 0.0f;
        return dx * dx + dz * dz;
    }

    Vector3f LowerOf(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z));
    }
    Vector3f HigherOf(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z));
    }

    int NearestPowerOfTwo(int n)
    {
        // d ends as the smallest power not below n, then the closer of d and d / 2 wins, a tie
        // going up: 300 gives 256, 384 gives 512. For 0 the result is 0.
        int d = 1;
        while (d < n)
            d <<= 1;
        return n - d / 2 < d - n ? d / 2 : d;
    }
}

// [SECTION] The batch tree
TreeBillboardNode::TreeBillboardNode(const TreeDatabase& database)
    : owner(&database), instances(kMemTerrain), boxMin(INFINITY, INFINITY, INFINITY), boxMax(-INFINITY, -INFINITY, -INFINITY)
{
}

TreeBillboardNode::~TreeBillboardNode()
{
    // A node owns its mesh and both subtrees, so deleting the root frees the whole tree; the
    // database it points to is only borrowed.
    DeleteObjectInternal(billboardMesh);
    delete positive;
    delete other;
}

void TreeBillboardNode::Split(const Vector3f& terrainPosition, const Vector3f& terrainSize, int leafSize)
{
    using namespace tree_billboards;
    // Two boxes are gathered: the trees' full scaled bounds, used for culling and distance, and
    // the bare positions, used only to choose the plane. Each listed instance must have a prepared
    // prototype.
    const TreeDatabase::InstanceList& all = owner->GetInstances();
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    Vector3f positionLow = low, positionHigh = high;
    for (uint64_t i : instances)
    {
        const TreeInstance& instance = all[(size_t)i];
        const TreeDatabase::PreparedPrototype& prototype = *PrototypeOf(*owner, instance);
        const Vector3f p = terrainPosition + Scale(instance.position, terrainSize);
        // One width scale serves both x and z, while the height scales on its own.
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        const Vector3f c = Scale(prototype.bounds.GetCenter(), scale), e = Scale(prototype.bounds.GetExtent(), scale);
        low = LowerOf(low, p + c - e);
        high = HigherOf(high, p + c + e);
        positionLow = LowerOf(positionLow, p);
        positionHigh = HigherOf(positionHigh, p);
    }
    boxMin = low;
    boxMax = high;
    // The box is already stored by now, so a leaf has one just as an inner node does.
    if (instances.size() <= (size_t)leafSize)
        return;
    const float hx = (positionHigh.x - positionLow.x) * 0.5f, hz = (positionHigh.z - positionLow.z) * 0.5f;
    // Trees all standing on one spot cannot be parted, so such a leaf may hold more than leafSize
    // trees.
    if (fabsf(hx) <= kSpreadEpsilon && fabsf(hz) <= kSpreadEpsilon)
        return;
    // Splits halfway along the wider horizontal axis, equal spreads going to z. For positions from
    // x = 0 to 10 the plane is (1, 0, 0) with distance -5: a tree at 7 gives 2 and is positive,
    // one at exactly 5 gives 0 and goes to the others.
    planeNormal = hx > hz ? Vector3f(1, 0, 0) : Vector3f(0, 0, 1);
    planeDistance = -Dot(planeNormal, (positionLow + positionHigh) * 0.5f);
    dynamic_array<uint64_t> positives(kMemTerrain), others(kMemTerrain);
    for (uint64_t i : instances)
    {
        const Vector3f p = terrainPosition + Scale(all[(size_t)i].position, terrainSize);
        (Dot(planeNormal, p) + planeDistance > 0.0f ? positives : others).push_back(i);
    }
    // Rounding can still put all trees on one side. Recursing would then repeat the same split
    // without end, so the node stays a leaf with its list untouched.
    if (positives.empty() || others.empty())
        return;
    // Inner nodes keep no instances: every index now sits in just one of the two child lists, and
    // thus in one leaf in the end.
    instances.free_memory();
    positive = new TreeBillboardNode(*owner);
    positive->instances.swap(positives);
    other = new TreeBillboardNode(*owner);
    other->instances.swap(others);
    positive->Split(terrainPosition, terrainSize, leafSize);
    other->Split(terrainPosition, terrainSize, leafSize);
}

int GetBillboardSortDirection(const Vector3f& camera, const Vector3f& boxMin, const Vector3f& boxMax)
{
    // Compares the camera with the box on x and z. For a box from 0 to 10 on both, a camera at x
    // -5, z 20 gives column 0, row 0 and vector (-1, 0, 1); a camera above the box gives 1 + 3 * 1
    // = 4, the zero vector.
    const int column = camera.x <= boxMin.x ? 0 : camera.x > boxMax.x ? 2 : 1;
    const int row = camera.z > boxMax.z ? 0 : camera.z <= boxMin.z ? 2 : 1;
    return column + 3 * row;
}

const Vector3f& GetBillboardSortVector(int direction)
{
    using namespace tree_billboards;
    // An index outside the table, such as the -1 of a freshly built node, falls back to the
    // unsorted entry.
    return kSortVectors[direction >= 0 && direction < kBillboardSortDirections ? direction : kBillboardNoSortDirection];
}

void ComputeImposterStrips(const TreeDatabase& database, dynamic_array<Vector4f>& strips, int& width)
{
    using namespace tree_billboards;
    const TreeDatabase::PreparedList& prepared = database.GetPreparedPrototypes();
    // fminf: a mesh of no size has the ratio 0 / 0; its strip is then a square one.
    float sum = 0.0f;
    // The extra 1 for each prototype keeps the shares' total below 1. Ratios 1 and 0.5 give a sum
    // of 257 + 129 = 386, hence a width of 512 and shares of 0.663 and 0.332.
    for (const TreeDatabase::PreparedPrototype& prototype : prepared)
        sum += (float)kStripHeight * fminf(prototype.widthToHeightRatio, 1.0f) + 1.0f;
    // Strips are stored as fractions of the atlas, so they stay in proportion when the width is
    // rounded or capped. Without prototypes the width is 0, and the loop that divides by it does
    // not run.
    width = std::min(NearestPowerOfTwo((int)(sum + 0.5f)), (int)kMaxAtlasWidth);
    strips.clear();
    float offset = 0.0f;
    for (const TreeDatabase::PreparedPrototype& prototype : prepared)
    {
        const float share = (float)kStripHeight * fminf(prototype.widthToHeightRatio, 1.0f) / sum;
        // Holds the start and size of the strip, drawn in by one texel on either side so that
        // filtering does not pick up a neighbouring strip.
        strips.push_back(Vector4f(offset + 1.0f / (float)width, 0.0f, share - 2.0f / (float)width, 1.0f));
        offset += share;
    }
}

// [SECTION] The renderer's billboard part
TreeRenderer::TreeRenderer(TreeDatabase& database, const Vector3f& terrainPosition)
    : m_Database(nullptr), m_TerrainSize(0, 0, 0), m_TerrainPosition(0, 0, 0), m_BillboardRoot(nullptr),
      m_NodesInUse(kMemTerrain), m_PreviousNodes(kMemTerrain), m_MeshList(kMemTerrain), m_NearBillboards(kMemTerrain),
      m_NearMeshes(kMemTerrain), m_Strips(kMemTerrain), m_ImposterWidth(0), m_ColorSpace(GetActiveColorSpace()),
      m_Layer(-1), m_ImposterAtlas(nullptr), m_BillboardMaterial(nullptr),
      m_BillboardSheet(MORVA_NEW(ShaderPropertySheet, kMemTerrain)(kMemTerrain)), m_RebuildRenderers(false), m_InstanceToNode(kMemTerrain), m_LegacyNodes(kMemTerrain),
      m_LegacyBounds(kMemTerrain), m_LegacyZeroScale(kMemTerrain), m_PrototypeMeshes(kMemTerrain), m_ProbeFirst(-1),
      m_ProbeCount(0), m_LODBiasFactor(1.0f), m_LODNodes(kMemTerrain), m_LODBounds(kMemTerrain)
{
    // Without a mesh or LOD group prototype nothing else is set up and m_Database stays null,
    // which the billboard methods test before they touch the trees.
    bool drawable = false;
    for (const TreeDatabase::PreparedPrototype& prototype : database.GetPreparedPrototypes())
        drawable |= prototype.kind == TreeDatabase::kPrototypeMesh || prototype.kind == TreeDatabase::kPrototypeLODGroup;
    if (!drawable)
        return;
    m_Database = &database;
    RegisterLODGroupManager(m_LODManager);
    // With no owner the size is zero, so all instances fall on the terrain's own position.
    m_TerrainSize = database.GetOwner() != nullptr ? database.GetOwner()->GetHeightmap().GetSize() : Vector3f(0, 0, 0);
    m_TerrainPosition = terrainPosition;
    ComputeImposterStrips(database, m_Strips, m_ImposterWidth);
    m_ImposterAtlas = MORVA_NEW(TreeImposterAtlas, kMemTerrain)(database);
    CreateBillboardMaterial();
    // Needs the position and size set above, and is null when no instance has a mesh prototype;
    // LOD group trees get no billboards.
    m_BillboardRoot = BuildBillboardTree(database, m_TerrainPosition, m_TerrainSize, kBillboardLeafSize);
    CreateTreeRenderers();
}

TreeRenderer::~TreeRenderer()
{
    DestroyTreeRenderers();
    UnregisterLODGroupManager(m_LODManager);
    // Must come before the root is deleted, since m_NodesInUse points at nodes inside that tree.
    ReleaseBillboardMeshes();
    if (m_BillboardMaterial != nullptr)
        DeleteObjectInternal(m_BillboardMaterial);
    if (m_ImposterAtlas != nullptr)
        MORVA_DELETE(m_ImposterAtlas, kMemTerrain);
    // The sheet is given up through Release, not deleted, so another holder of a reference can
    // outlive this renderer.
    m_BillboardSheet->Release();
    delete m_BillboardRoot;
}

Vector3f TreeRenderer::InstancePosition(const TreeInstance& instance) const
{
    // Instance positions are fractions of the terrain: 0.5 on a terrain 1000 wide that starts at
    // 100 lands at 600.
    return m_TerrainPosition + Scale(instance.position, m_TerrainSize);
}

TreeBillboardNode* TreeRenderer::BuildBillboardTree(const TreeDatabase& database, const Vector3f& terrainPosition,
                                                    const Vector3f& terrainSize, int leafSize)
{
    using namespace tree_billboards;
    dynamic_array<uint64_t> meshTrees(kMemTerrain);
    const TreeDatabase::InstanceList& instances = database.GetInstances();
    // Nodes store indices into the instance list, so changing the order of that list makes the
    // tree stale. This filter also guarantees the valid prototype that Split and the mesh building
    // dereference.
    for (size_t i = 0; i < instances.size(); ++i)
    {
        const TreeDatabase::PreparedPrototype* prototype = PrototypeOf(database, instances[i]);
        if (prototype != nullptr && prototype->kind == TreeDatabase::kPrototypeMesh)
            meshTrees.push_back((uint64_t)i);
    }
    if (meshTrees.empty())
        return nullptr;
    TreeBillboardNode* root = new TreeBillboardNode(database);
    root->instances.swap(meshTrees);
    // The full list goes to the root, and Split hands it down until the leaves are small enough.
    root->Split(terrainPosition, terrainSize, leafSize);
    return root;
}

void TreeRenderer::BeginBillboardFrame()
{
    // Starts the frame, before TraverseBillboardTree and then EndBillboardFrame. Nodes drawn last
    // frame move to the previous list marked -1; the traversal sets those it meets again back to
    // 1. A mark of 0 means the node has no mesh.
    m_PreviousNodes.clear();
    for (TreeBillboardNode* node : m_NodesInUse)
    {
        if (node->inUse == 1)
            node->inUse = -1;
        m_PreviousNodes.push_back(node);
    }
    m_NodesInUse.clear();
    m_MeshList.clear();
    m_NearBillboards.clear();
}

void TreeRenderer::EndBillboardFrame()
{
    using namespace tree_billboards;
    // Nodes still at -1 were not drawn this frame, so their meshes are freed. A node met again is
    // also in this list but carries 1 and keeps its mesh and its sorting.
    for (TreeBillboardNode* node : m_PreviousNodes)
        if (node->inUse == -1)
        {
            DeleteObjectInternal(node->billboardMesh);
            node->billboardMesh = nullptr;
            node->inUse = 0;
        }
    m_PreviousNodes.clear();
    // Returns only after the unused meshes are gone, so they are freed even when no near billboard
    // exists.
    if (m_Database == nullptr || m_NearBillboards.empty())
        return;
    // Far to near, ties in list order. A squared distance is never negative, so its bits
    // order as the value does: keyed by the inverted bits over the list place, a radix sort
    // a byte at a time (stable, no comparisons to mispredict) gives that order.
    const TreeDatabase::InstanceList& instances = m_Database->GetInstances();
    const size_t count = m_NearBillboards.size();
    m_NearSortKeys.resize_without_fill(count);
    m_NearSortOrder.resize_without_fill(count);
    for (size_t k = 0; k < count; ++k)
    {
        uint32_t bits;
        memcpy(&bits, &instances[(size_t)m_NearBillboards[k]].temporaryDistance, sizeof(bits));
        // Distance 9 has the bits 0x41100000 and 4 has 0x40800000; inverted they are 0xBEEFFFFF
        // and 0xBF7FFFFF, so the farther tree gets the smaller key and comes first. The list place
        // in the lower half leads back to the instance.
        m_NearSortKeys[k] = ((uint64_t)~bits << 32) | (uint64_t)k;
    }
    uint64_t* from = m_NearSortKeys.data();
    uint64_t* to = m_NearSortOrder.data();
    // Four passes cover the distance half. The lower half needs none, as the keys start in list
    // order and each pass is stable.
    for (int shift = kSortKeyShift; shift < kSortKeyBits && count > 1; shift += kRadixBits)
    {
        size_t offsets[kRadixBuckets] = {};
        for (size_t k = 0; k < count; ++k)
            ++offsets[(from[k] >> shift) & (kRadixBuckets - 1)];
        if (offsets[(from[0] >> shift) & (kRadixBuckets - 1)] == count)
            continue;  // one digit for all: nothing moves
        size_t sum = 0;
        // Turns the counts into the first output place of each digit: counts 2, 0, 3 become 0, 2,
        // 2.
        for (size_t& offset : offsets)
        {
            const size_t n = offset;
            offset = sum;
            sum += n;
        }
        for (size_t k = 0; k < count; ++k)
            to[offsets[(from[k] >> shift) & (kRadixBuckets - 1)]++] = from[k];
        // The newest order is now in from. Skipped passes do not swap, so which of the two buffers
        // that is depends on the data.
        std::swap(from, to);
    }
    // The spare buffer takes the reordered indices, because writing them straight into
    // m_NearBillboards would overwrite entries still to be read.
    for (size_t k = 0; k < count; ++k)
        to[k] = m_NearBillboards[(size_t)(uint32_t)from[k]];
    memcpy(m_NearBillboards.data(), to, count * sizeof(uint64_t));
}

void TreeRenderer::TraverseBillboardTree(TreeBillboardNode* node, const Plane* planes, const Vector3f& camera, float e2,
                                         float t2)
{
    using namespace tree_billboards;
    if (node == nullptr || m_Database == nullptr)
        return;
    // e2 and t2 are squared distances, as is d2, so no roots are needed. The distance to the box
    // is a lower bound for the tree positions inside it, so a node beyond t2 can be dropped with
    // its whole subtree.
    const float d2 = SqrHorizontalDistanceToRect(camera, node->boxMin, node->boxMax);
    if (d2 > t2)
        return;
    if (!node->IsLeaf())
    {
        // The far side first: lists fill back to front.
        const bool onPositiveSide = Dot(node->planeNormal, camera) + node->planeDistance > 0.0f;
        TraverseBillboardTree(onPositiveSide ? node->other : node->positive, planes, camera, e2, t2);
        TraverseBillboardTree(onPositiveSide ? node->positive : node->other, planes, camera, e2, t2);
        return;
    }
    TreeDatabase::InstanceList& instances = m_Database->GetInstances();
    // Every tree of this leaf is past the fade end, so the leaf is drawn as one stored mesh and
    // its trees are not visited; their temporaryDistance keeps its old value.
    if (d2 > e2)
    {
        const AABB box((node->boxMin + node->boxMax) * 0.5f, (node->boxMax - node->boxMin) * 0.5f);
        if (!AABBIntersectsPlanes(box, planes, 6))
            return;
        node->wantedSortDirection = GetBillboardSortDirection(camera, node->boxMin, node->boxMax);
        // Must run before the directions are compared: a mesh built here has no indices yet, and
        // the direction of -1 set with it makes the comparison fail so that they are written
        // below.
        UseBillboardNode(*node);
        // While the camera stays in the same one of the nine zones around the box the old order
        // still serves, so most frames end here. A mesh that could not be created is left alone.
        if (node->wantedSortDirection == node->currentSortDirection || node->billboardMesh == nullptr)
            return;
        node->currentSortDirection = node->wantedSortDirection;
        dynamic_array<uint64_t> order(kMemTempAlloc);
        order.resize_without_fill(node->instances.size());
        for (size_t k = 0; k < order.size(); ++k)
            order[k] = (uint64_t)k;
        // A camera over the leaf has no far side, so the quads keep their list order.
        if (node->currentSortDirection != kBillboardNoSortDirection)
        {
            const Vector3f& direction = GetBillboardSortVector(node->currentSortDirection);
            dynamic_array<float> keys(kMemTempAlloc);
            keys.resize_without_fill(order.size());
            // The vector points to the camera's side, so rising keys run from far to near, as
            // blending needs.
            for (size_t k = 0; k < order.size(); ++k)
                keys[k] = Dot(direction, instances[(size_t)node->instances[k]].position);
            std::stable_sort(order.begin(), order.end(), [&keys](uint64_t a, uint64_t b) { return keys[(size_t)a] < keys[(size_t)b]; });
        }
        // Only the indices change; the vertices stay in the order of the node's list, to which the
        // places in order refer.
        WriteQuadIndices(*node->billboardMesh, order.data(), order.size());
        return;
    }
    // Trees at or beyond the fade end outside the view are left out at once: the mesh list
    // only keeps trees nearer than the fade end. A leaf wholly outside the view (its box
    // grown well past rounding) has no near billboards, and no tree of it is tested.
    PackedPlaneBlock packed[kPackedFrustumBlocks];
    const int padded = PackPlanesSoA(planes, kFrustumPlanes, packed);
    const Vector3f centre = (node->boxMin + node->boxMax) * 0.5f, half = (node->boxMax - node->boxMin) * 0.5f;
    // For a centre of (1000, 50, 1000) and half extents of (50, 10, 50) the margin is 0.0001 *
    // 2161, about 0.22. It can only let a leaf through, never hide one whose trees would pass
    // their own test.
    const float grow = kLeafGrowth * (fabsf(centre.x) + fabsf(centre.y) + fabsf(centre.z) + half.x + half.y + half.z + 1.0f);
    const bool leafSeen = AABBIntersectsPackedPlanes(AABB(centre, half + Vector3f(grow, grow, grow)), packed, padded);
    // Copies: the distance stored into each instance could otherwise alias them, and they
    // would be read again for every tree.
    const Vector3f origin = m_TerrainPosition, size = m_TerrainSize;
    const float cameraX = camera.x, cameraZ = camera.z;
    for (uint64_t i : node->instances)
    {
        TreeInstance& instance = instances[(size_t)i];
        const Vector3f p = origin + Scale(instance.position, size);
        const float dx = cameraX - p.x, dz = cameraZ - p.z;
        const float d = dx * dx + dz * dz;
        // Stored before any exit from the loop body, since EndBillboardFrame reads it as the sort
        // key of the near billboards.
        instance.temporaryDistance = d;
        // The leaf's box can reach into range while some of its trees do not. With a fade end of
        // 50 and a tree distance of 200, a tree at 30 (900 < 2500) goes to the mesh list, one at
        // 100 is a billboard candidate, and one at 250 (62500 >= 40000) is dropped.
        if (d >= t2)
            continue;
        if (d < e2)
        {
            // Not tested against the view, so the mesh list can hold trees that are off screen.
            m_MeshList.push_back(i);
            continue;
        }
        if (!leafSeen)
            continue;
        const TreeDatabase::PreparedPrototype& prototype = *PrototypeOf(*m_Database, instance);
        const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
        const AABB box(p + Scale(prototype.bounds.GetCenter(), scale), Scale(prototype.bounds.GetExtent(), scale));
        if (AABBIntersectsPackedPlanes(box, packed, padded))
            m_NearBillboards.push_back(i);
    }
}

namespace tree_billboards
{
    Mesh* MakeBillboardMesh()
    {
        // The caller owns the new mesh and must free it with DeleteObjectInternal; null means that
        // creation failed.
        Mesh* mesh = static_cast<Mesh*>(
            Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        if (mesh == nullptr)
            return nullptr;
        mesh->Reset();
        mesh->AwakeAfterLoad(kBillboardMeshAwakeMode);
        mesh->SetHideFlags(kBillboardMeshHideFlags);
        mesh->SetName("tree billboard");
        return mesh;
    }
}

size_t TreeRenderer::BuildNearBillboardMeshes()
{
    using namespace tree_billboards;
    // Call after EndBillboardFrame, which puts the list in far to near order; the quads are
    // written, and so drawn, in that order across the meshes.
    const size_t count = m_NearBillboards.size();
    // Rounds up, so one billboard more than fills a mesh needs a second mesh, and an empty list
    // needs none.
    const size_t meshes = (count + kNearBillboardsPerMesh - 1) / kNearBillboardsPerMesh;
    // The pool only grows here and is kept between frames, so the mesh count of the busiest frame
    // is created once and then refilled.
    while (m_NearMeshes.size() < meshes)
    {
        Mesh* mesh = MakeBillboardMesh();
        // A failed creation shortens the result: the remaining billboards are not built, and the
        // returned count covers only filled meshes.
        if (mesh == nullptr)
            break;
        mesh->MarkDynamic();
        m_NearMeshes.push_back(mesh);
    }
    size_t filled = 0;
    for (; filled < meshes && filled < m_NearMeshes.size(); ++filled)
    {
        const size_t first = filled * kNearBillboardsPerMesh;
        // The last mesh takes what is left over, the others a full load.
        const size_t quads = std::min((size_t)kNearBillboardsPerMesh, count - first);
        BuildBillboardMesh(*m_NearMeshes[filled], m_NearBillboards.data() + first, quads, true);
    }
    return filled;
}

void TreeRenderer::UseBillboardNode(TreeBillboardNode& node)
{
    using namespace tree_billboards;
    // Only a node without a mesh is built. One marked -1 still has last frame's mesh and index
    // order, so it is just marked as used again.
    if (node.inUse == 0)
    {
        DeleteObjectInternal(node.billboardMesh);
        Mesh* mesh = MakeBillboardMesh();
        if (mesh != nullptr)
            BuildBillboardMesh(*mesh, node.instances.data(), node.instances.size(), false);
        // May be null after a failed creation. The node is listed as in use all the same, and a
        // new attempt follows only after it has gone unused for a frame.
        node.billboardMesh = mesh;
        // Matches none of the directions 0 to 8, so the traversal writes the missing indices next.
        node.currentSortDirection = -1;
    }
    node.inUse = 1;
    m_NodesInUse.push_back(&node);
}

void TreeRenderer::WriteQuadIndices(Mesh& mesh, const uint64_t* order, size_t count) const
{
    using namespace tree_billboards;
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    indices.resize_without_fill(count * kQuadIndices);
    for (size_t k = 0; k < count; ++k)
    {
        // Place 3 starts at vertex 12 and gives the triangles 12, 13, 14 and 14, 13, 15. Indices
        // are 16 bits wide, so places must stay below 16384, whose last vertex is 65535.
        const uint16_t first = (uint16_t)(order[k] * kQuadVertices);
        const uint16_t quad[kQuadIndices] = {first, (uint16_t)(first + 1), (uint16_t)(first + 2),
                                             (uint16_t)(first + 2), (uint16_t)(first + 1), (uint16_t)(first + 3)};
        for (int j = 0; j < kQuadIndices; ++j)
            indices[k * kQuadIndices + (size_t)j] = quad[j];
    }
    mesh.SetIndices(indices.data(), (uint32_t)indices.size(), 0, kMeshTopologyTriangles,
                    kSetIndices16Bit | kSetIndicesWholeMeshRange);
}

void TreeRenderer::BuildBillboardMesh(Mesh& mesh, const uint64_t* list, size_t count, bool withIndices) const
{
    using namespace tree_billboards;
    if (m_Database == nullptr)
        return;
    const bool linear = GetActiveColorSpace() == kLinearColorSpace;
    // A tree's four vertices share its position; their corner offsets travel in the second texture
    // coordinates, so the same vertices serve any view direction.
    const size_t vertexCount = count * kQuadVertices;
    dynamic_array<Vector3f> positions(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    positions.resize_without_fill(vertexCount);
    colors.resize_without_fill(vertexCount);
    uv0.resize_without_fill(vertexCount);
    uv1.resize_without_fill(vertexCount);
    Vector3f low(INFINITY, INFINITY, INFINITY), high(-INFINITY, -INFINITY, -INFINITY);
    const TreeDatabase::InstanceList& instances = m_Database->GetInstances();
    ColorRGBA32 lastTint, lastLight, color;
    for (size_t k = 0; k < count; ++k)
    {
        const TreeInstance& instance = instances[(size_t)list[k]];
        const TreeDatabase::PreparedPrototype& prototype = *PrototypeOf(*m_Database, instance);
        // An instance whose prototype has no strip gets an empty one instead of reading past the
        // list.
        const Vector4f strip = (size_t)instance.index < m_Strips.size() ? m_Strips[(size_t)instance.index] : Vector4f(0, 0, 0, 0);
        const Vector3f p = InstancePosition(instance);
        // Trees mostly share their tint and light: the colour of the last pair is reused.
        if (k == 0 || memcmp(&instance.color, &lastTint, sizeof(lastTint)) != 0 ||
            memcmp(&instance.lightmapColor, &lastLight, sizeof(lastLight)) != 0)
        {
            lastTint = instance.color;
            lastLight = instance.lightmapColor;
            float channels[3];
            const uint8_t* tint = &instance.color.r;
            const uint8_t* light = &instance.lightmapColor.r;
            for (int c = 0; c < 3; ++c)
            {
                // Tint and light are multiplied as stored, and the product is converted in a
                // linear project. Alpha is multiplied too but never converted, as it is not a
                // colour.
                const float value = ((float)tint[c] / 255.0f) * ((float)light[c] / 255.0f);
                channels[c] = linear ? GammaToLinear(value) : value;
            }
            color = ColorRGBA32(ToByte(channels[0]), ToByte(channels[1]), ToByte(channels[2]),
                                ToByte(((float)instance.color.a / 255.0f) * ((float)instance.lightmapColor.a / 255.0f)));
        }
        const float h = prototype.boundsHeight, y0 = prototype.top, w = prototype.billboardWidth;
        const float a = instance.widthScale, b = instance.heightScale;
        // Pads a quad that is wider than high up to a square. With scales of 1, h = 4, w = 6 and
        // y0 = 4, m is 6 and pad is 1, so bottom is -1 and top is 5; r and q are both 3. A quad
        // higher than wide has no padding.
        const float m = std::max(h, w), pad = (m - h) * 0.5f;
        const float r = a * prototype.scale.x * w * 0.5f, q = a * prototype.scale.x * m * 0.5f;
        const float bottom = -b * prototype.scale.y * (h - y0 + pad), top = b * prototype.scale.y * (y0 + pad);
        const float u0 = strip.x, u1 = strip.x + strip.z;
        // The corners run lower left, lower right, upper left, upper right, the order that
        // WriteQuadIndices builds its triangles from. The first set pairs the strip's edges with
        // plus or minus q, the second holds the offsets from the tree's position.
        const Vector2f first[kQuadVertices] = {Vector2f(u0, -q), Vector2f(u1, -q), Vector2f(u0, q), Vector2f(u1, q)};
        const Vector2f second[kQuadVertices] = {Vector2f(-r, bottom), Vector2f(r, bottom), Vector2f(-r, top), Vector2f(r, top)};
        for (int v = 0; v < kQuadVertices; ++v)
        {
            const size_t at = k * kQuadVertices + (size_t)v;
            positions[at] = p;
            colors[at] = color;
            uv0[at] = first[v];
            uv1[at] = second[v];
        }
        const Vector3f center(p.x, p.y + b * prototype.scale.y * (y0 - h * 0.5f), p.z);
        // The half width counts on x and z alike, so the bounds hold whichever way the quad is
        // turned about the vertical axis.
        const Vector3f extent(r, b * prototype.scale.y * h * 0.5f, r);
        low = LowerOf(low, center - extent);
        high = HigherOf(high, center + extent);
    }
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                              (1u << kShaderChannelTexCoord1);
    // A mesh of these channels already (the near billboards', rebuilt every frame) is only
    // resized: clearing it would free and zero a new vertex buffer each time. Every vertex
    // and the whole index list are written below.
    if (mesh.GetChannelMask() != channels)
        mesh.Clear(true);
    mesh.ResizeVertices((uint32_t)vertexCount, channels);
    mesh.SetVertices(positions.data(), (uint32_t)vertexCount);
    mesh.SetColors32(colors.data(), (uint32_t)vertexCount);
    mesh.SetUv(0, &uv0.data()->x, 2, (uint32_t)vertexCount);
    mesh.SetUv(1, &uv1.data()->x, 2, (uint32_t)vertexCount);
    // With no trees low and high are still infinite, and their sum would not be a number, so an
    // empty box is set instead.
    mesh.SetBounds(count > 0 ? AABB((low + high) * 0.5f, (high - low) * 0.5f) : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0)));
    // Near meshes are drawn in list order, which is already sorted. A leaf's mesh leaves this out,
    // as the traversal writes its indices for the camera's side.
    if (withIndices)
    {
        dynamic_array<uint64_t> order(kMemTempAlloc);
        order.resize_without_fill(count);
        for (size_t k = 0; k < count; ++k)
            order[k] = (uint64_t)k;
        WriteQuadIndices(mesh, order.data(), count);
    }
}

void TreeRenderer::ReleaseBillboardMeshes()
{
    // Call between frames: after EndBillboardFrame every node that has a mesh is in this list,
    // while during a frame some may be only in m_PreviousNodes.
    for (TreeBillboardNode* node : m_NodesInUse)
        if (node->inUse != 0)
        {
            DeleteObjectInternal(node->billboardMesh);
            node->billboardMesh = nullptr;
            // Back at 0, the node gets a new mesh the next time the traversal uses it.
            node->inUse = 0;
        }
    m_NodesInUse.clear();
    for (Mesh* mesh : m_NearMeshes)
        DeleteObjectInternal(mesh);
    // The deleted pointers must leave the pool, or BuildNearBillboardMeshes would fill them again.
    m_NearMeshes.clear();
}
