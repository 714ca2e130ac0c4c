// [SECTION] Mesh shapes: the cache of the sampled mesh, its triangle table (areas, sorted
// largest first) and sub-mesh colours, the hold on its shared vertex data around an update,
// and the vertex, edge and triangle samplers.

#include <math.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Mesh/Base/VertexChannels.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/MeshRecords.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/Skinning.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/VertexData.h"
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"
#include "Runtime/ParticleSystem/Modules/Shapes/ShapeSample.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemParticles.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"

namespace
{
    // Stays the cached box when no mesh or renderer supplies one, or when the mesh has no
    // sub-meshes.
    const AABB kNoMeshBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const ColorRGBA32 kShapeOpaqueWhite(255, 255, 255, 255);

    // The two colour properties a material may tint its sub-mesh with, interned once.
    FastPropertyName s_ColorName, s_TintColorName;
    const FastPropertyName& ColorName()
    {
        if (!s_ColorName.IsValid())
            s_ColorName.Init("_Color");
        return s_ColorName;
    }
    const FastPropertyName& TintColorName()
    {
        if (!s_TintColorName.IsValid())
            s_TintColorName.Init("_TintColor");
        return s_TintColorName;
    }

    // The stride is in bytes, and widening to size_t keeps a large vertex times stride from
    // wrapping at 32 bits. There is no range check: BuildTriangleTable admits only three-float
    // positions and indices below the vertex count before it calls this.
    const Vector3f& PositionAt(const uint8_t* positions, uint32_t stride, uint32_t vertex)
    {
        return *reinterpret_cast<const Vector3f*>(positions + (size_t)vertex * stride);
    }

    // Half the length of the cross product of two sides. Corners (0,0,0), (2,0,0), (0,3,0) give n
    // = (0,0,6) and area 3. A collapsed triangle gives 0 and still gets a record.
    float ShapeTriangleArea(const Vector3f& a, const Vector3f& b, const Vector3f& c)
    {
        const Vector3f u = b - a, v = c - a;
        const Vector3f n(u.y * v.z - u.z * v.y, u.z * v.x - u.x * v.z, u.x * v.y - u.y * v.x);
        return 0.5f * sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
    }
}

// [SECTION] Sorting the table
namespace
{
    // Strict, so two equal areas are not before each other. The insertion sort relies on this to
    // stop at an equal record instead of shifting it.
    inline bool Before(const ShapeMeshTriangle& a, const ShapeMeshTriangle& b)
    {
        return a.area > b.area;
    }

    inline void SwapTriangles(ShapeMeshTriangle& a, ShapeMeshTriangle& b)
    {
        const ShapeMeshTriangle t = a;
        a = b;
        b = t;
    }

    // Sorts [first, last) in place and keeps equal areas in their order. Areas 2, 5, 3 become 5,
    // 2, 3 and then 5, 3, 2.
    void InsertionSort(ShapeMeshTriangle* first, ShapeMeshTriangle* last)
    {
        for (ShapeMeshTriangle* i = first + 1; i < last; ++i)
        {
            const ShapeMeshTriangle value = *i;
            ShapeMeshTriangle* j = i;
            for (; j > first && Before(value, j[-1]); --j)
                *j = j[-1];
            *j = value;
        }
    }

    // Restores a heap whose root has the smallest area, the record that belongs last. The value is
    // held aside while smaller children move up into the gap, and is written once where it comes
    // to rest.
    void SiftDown(ShapeMeshTriangle* heap, size_t root, size_t count)
    {
        const ShapeMeshTriangle value = heap[root];
        for (size_t child = 2 * root + 1; child < count; child = 2 * root + 1)
        {
            // Picks the smaller of the two children; the count test covers a node with a left
            // child only.
            if (child + 1 < count && Before(heap[child], heap[child + 1]))
                ++child;
            if (!Before(value, heap[child]))
                break;
            heap[root] = heap[child];
            root = child;
        }
        heap[root] = value;
    }

    void HeapSort(ShapeMeshTriangle* first, size_t count)
    {
        // Nodes from count / 2 on have no children, so building starts just below them and works
        // back to the root.
        for (size_t i = count / 2; i-- > 0;)
            SiftDown(first, i, count);
        // Each round moves the smallest remaining area behind the shrinking heap, which leaves the
        // records largest first. A count of 0 or 1 does no rounds.
        for (size_t end = count; end-- > 1;)
        {
            SwapTriangles(first[0], first[end]);
            SiftDown(first, 0, end);
        }
    }

    // Returns a pointer to one of its arguments and moves nothing, so calls can be nested to take
    // a median of medians.
    const ShapeMeshTriangle* Median(const ShapeMeshTriangle* a, const ShapeMeshTriangle* b, const ShapeMeshTriangle* c)
    {
        if (Before(*a, *b))
            return Before(*b, *c) ? b : (Before(*a, *c) ? c : a);
        return Before(*a, *c) ? a : (Before(*b, *c) ? c : b);
    }

    enum : size_t
    {
        kInsertionSortLimit = 31,
        kNintherLimit = 65,
    };
}

// Sorts in place, largest area first, by a three-way quicksort that finishes short ranges by
// insertion and turns to the heap sort when its splits stay poor. Equal areas may change order.
// Recursing into the smaller side alone keeps the stack depth logarithmic in the count.
void SortTrianglesByArea(ShapeMeshTriangle* triangles, size_t count)
{
    ShapeMeshTriangle* first = triangles;
    ShapeMeshTriangle* last = triangles + count;
    ptrdiff_t budget = (ptrdiff_t)count;
    while ((size_t)(last - first) > kInsertionSortLimit)
    {
        const size_t n = (size_t)(last - first);
        if (budget <= 0)
        {
            HeapSort(first, n);
            return;
        }
        // Each partition leaves about three quarters of the budget: 100, 75, 55, 40 and so on to
        // 0. The number of partitions before the heap sort takes over thus grows with the
        // logarithm of the count, which rules out quadratic time.
        budget = budget / 2 + budget / 4;
        const ShapeMeshTriangle* pivotAt;
        if (n > kNintherLimit)
        {
            // Nine samples spread over the range: for n = 80, e is 10 and they lie at 0, 10, 20,
            // then 30, 40, 50, then 59, 69, 79.
            const size_t e = n / 8;
            const ShapeMeshTriangle* m = first + n / 2;
            pivotAt = Median(Median(first, first + e, first + 2 * e), Median(m - e, m, m + e),
                             Median(last - 1 - 2 * e, last - 1 - e, last - 1));
        }
        else
            pivotAt = Median(first, first + n / 2, last - 1);
        // Copied by value, because the swaps below may put another record where pivotAt points.
        const float pivot = pivotAt->area;
        // Three ways: [first, lt) larger, [lt, gt) equal, [gt, last) smaller.
        ShapeMeshTriangle* lt = first;
        ShapeMeshTriangle* i = first;
        ShapeMeshTriangle* gt = last;
        // Records in [i, gt) are still unread. On a short example, areas 3, 5, 1, 3 with pivot 3
        // become 5, 3, 3, 1, with lt at 1 and gt at 3.
        while (i < gt)
        {
            const float area = i->area;
            if (area > pivot)
            {
                // When lt lags behind i, the record it points to equals the pivot, so the one
                // swapped into i is already classified and i may advance.
                if (lt != i)
                    SwapTriangles(*lt, *i);
                ++lt;
                ++i;
            }
            else if (area < pivot)
            {
                // Take the next record from the right that is not smaller, if any.
                do
                    --gt;
                while (gt > i && gt->area < pivot);
                // i stays put after the swap, since the record brought in may be larger than the
                // pivot and has to be tested. If gt has come down to i, record i is itself smaller
                // and already lies on the right side.
                if (gt > i)
                    SwapTriangles(*i, *gt);
            }
            else
                ++i;
        }
        // The smaller side by recursion, the larger by the loop.
        if (lt - first < last - gt)
        {
            SortTrianglesByArea(first, (size_t)(lt - first));
            // The equal band [lt, gt) is in its final place and is left out of both sides. It
            // holds at least the pivot, so the range shrinks every round, and a mesh of equal
            // triangles is done after one pass.
            first = gt;
        }
        else
        {
            SortTrianglesByArea(gt, (size_t)(last - gt));
            last = lt;
        }
    }
    InsertionSort(first, last);
}

// [SECTION] The cache and its tables
ShapeModule::~ShapeModule()
{
    // The system detaches before it is destroyed; a module destroyed otherwise (a loose one
    // in a test or a tool) must not stay in a mesh's list either.
    meshUserLink.Unlink();
    // Gives back a hold that AcquireMeshData took and ReleaseMeshData has not yet returned.
    if (meshData != nullptr)
        meshData->Release();
}

void ShapeModule::DetachFromMesh()
{
    // Only the link goes: the cached mesh, its table and any hold on the vertex data stay as they
    // are.
    meshUserLink.Unlink();
}

// Compares mesh identity, not content; edits to the same mesh arrive through OnMeshModified. A
// missing source counts as not current, but a renderer without a mesh matches a null cache, which
// is why AcquireMeshData tests for null separately.
bool ShapeModule::IsCacheCurrent() const
{
    switch (type)
    {
    case kShapeMeshRenderer:
    {
        MeshRenderer* renderer = m_MeshRenderer.Get();
        return renderer != nullptr && renderer->GetMesh() == cachedMesh;
    }
    case kShapeSkinnedMeshRenderer:
    {
        SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Get();
        return renderer != nullptr && renderer->GetSharedMesh() == cachedMesh;
    }
    default:
    {
        Mesh* mesh = m_Mesh.Get();
        return mesh != nullptr && mesh == cachedMesh;
    }
    }
}

// Clears the cache before looking anything up, so a missing source ends with no mesh, the zero box
// and, through the build at the end, empty tables.
void ShapeModule::RefreshMeshCache()
{
    cachedMesh = nullptr;
    cachedMeshBounds = kNoMeshBox;
    if (type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer)
    {
        if (Renderer* renderer = GetShapeRenderer())
        {
            cachedMesh = type == kShapeMeshRenderer ? m_MeshRenderer.Get()->GetMesh()
                                                    : m_SkinnedMeshRenderer.Get()->GetSharedMesh();
            // This box is in world space, while the one taken from a plain mesh below is in the
            // mesh's local space.
            cachedMeshBounds = renderer->GetWorldAABB();
        }
    }
    else if (Mesh* mesh = m_Mesh.Get())
    {
        cachedMesh = mesh;
        // A mesh without sub-meshes has no stored box: the zero box.
        if (mesh->GetSubMeshCount() != 0)
            cachedMeshBounds = mesh->GetSubMesh(0).localAABB;
    }
    if (cachedMesh != nullptr)
    {
        cachedMesh->AddUserAtFront(meshUserLink);
        // The clamped index replaces the setting itself: with three sub-meshes, 7 becomes 2 and -1
        // becomes 0. It has to precede the build, which selects sub-meshes by it.
        const int32_t last = (int32_t)cachedMesh->GetSubMeshCount() - 1;
        m_MeshMaterialIndex = m_MeshMaterialIndex < 0 ? 0 : (m_MeshMaterialIndex > last ? last : m_MeshMaterialIndex);
    }
    BuildTriangleTable();
}

namespace
{
    // BuildTriangleTable and UpdateSubMeshColors both count slots by this test, so a record's slot
    // leads to the colour of its own sub-mesh.
    bool IsSampled(const ShapeModule& m, uint32_t subMesh)
    {
        return !m.m_UseMeshMaterialIndex || (int32_t)subMesh == m.m_MeshMaterialIndex;
    }

    // The triangles of one sub-mesh as index triples, or false when it cannot be sampled.
    bool SubMeshTriangles(const Mesh& mesh, uint32_t subMesh, uint32_t vertexCount, dynamic_array<uint16_t>& out)
    {
        const SubMesh& sub = mesh.GetSubMesh(subMesh);
        const uint16_t* indices = mesh.GetSubMeshIndexData(subMesh);
        // Counted in 16-bit indices over the whole buffer. A sub-mesh at byte 12 with 6 indices
        // needs 6 + 6 = 12 of them.
        const size_t available = mesh.GetSharedMeshData().m_IndexBuffer.size() / sizeof(uint16_t);
        if (indices == nullptr || sub.firstByte / sizeof(uint16_t) + sub.indexCount > available)
            return false;
        // The caller reuses one array, so it still holds the previous sub-mesh's triangles here.
        // In the list case below, count / 3 * 3 drops an incomplete last triangle: 8 indices give
        // 6.
        out.resize_without_fill(0);
        if (sub.topology == kMeshTopologyTriangles)
            for (uint32_t i = 0; i < sub.indexCount / 3 * 3; ++i)
                out.push_back(indices[i]);
        else if (sub.topology == kMeshTopologyTriangleStrip)
            AppendTrianglesOfStrip(indices, sub.indexCount, out);
        else
            return false;
        // Neither the area measurement nor the vertex fetch checks an index, so a single one out
        // of range refuses the sub-mesh.
        for (uint16_t index : out)
            if (index >= vertexCount)
                return false;
        return true;
    }
}

// Builds all or nothing: one selected sub-mesh that cannot be sampled leaves no table at all. On
// success triangleTable and triangleAreaSums run in parallel, and subMeshColors has one entry for
// each selected sub-mesh.
void ShapeModule::BuildTriangleTable()
{
    triangleTable.resize_without_fill(0);
    triangleAreaSums.resize_without_fill(0);
    subMeshColors.resize_without_fill(0);
    meshTotalArea = 0.0f;
    if (cachedMesh == nullptr)
        return;
    const Mesh& mesh = *cachedMesh;
    const VertexData& vertices = mesh.GetSharedMeshData().GetVertexData();
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    const bool positionsUsable = vertices.HasChannel(kShaderChannelVertex) && position.format == kChannelFormatFloat &&
                                 position.dimension == 3;
    const uint32_t vertexCount = mesh.GetVertexCount();
    dynamic_array<uint16_t> triangles(kMemTempAlloc);
    uint16_t slot = 0;
    bool usable = positionsUsable;
    const uint8_t* positions = positionsUsable ? static_cast<const uint8_t*>(vertices.GetChannelPointer(kShaderChannelVertex)) : nullptr;
    const uint32_t stride = vertices.GetChannelStride(kShaderChannelVertex);
    for (uint32_t s = 0; usable && s < mesh.GetSubMeshCount(); ++s)
    {
        if (!IsSampled(*this, s))
            continue;
        if (!SubMeshTriangles(mesh, s, vertexCount, triangles))
        {
            usable = false;
            break;
        }
        float subMeshArea = 0.0f;
        for (size_t t = 0; t + 2 < triangles.size(); t += 3)
        {
            ShapeMeshTriangle record;
            record.index[0] = triangles[t];
            record.index[1] = triangles[t + 1];
            record.index[2] = triangles[t + 2];
            // Slots number the selected sub-meshes without gaps. If only sub-mesh 2 is selected,
            // its triangles get slot 0 and there is one colour.
            record.slot = slot;
            record.area = ShapeTriangleArea(PositionAt(positions, stride, record.index[0]),
                                       PositionAt(positions, stride, record.index[1]),
                                       PositionAt(positions, stride, record.index[2]));
            subMeshArea += record.area;
            triangleTable.push_back(record);
        }
        // Added up by sub-mesh in mesh order, whereas the running sums below follow the sorted
        // order. Rounding can make the two totals differ slightly, which ChooseTriangles allows
        // for.
        meshTotalArea += subMeshArea;
        // A selected sub-mesh without triangles takes a slot too, as it does in
        // UpdateSubMeshColors.
        ++slot;
    }
    if (!usable)
    {
        // A null mesh makes StartFromMesh do nothing and makes the next AcquireMeshData that takes
        // a new hold try the refresh again.
        cachedMesh = nullptr;
        triangleTable.resize_without_fill(0);
        meshTotalArea = 0.0f;
        return;
    }
    subMeshColors.resize(slot, kShapeOpaqueWhite);
    // Sorting must come before the sums, since each sum belongs to the record at the same
    // position.
    SortTrianglesByArea(triangleTable.data(), triangleTable.size());
    triangleAreaSums.resize_without_fill(triangleTable.size(), true);
    // Areas 4, 3, 1 give 4, 7, 8. Areas are not negative, so the sums never fall, as the binary
    // search needs.
    float sum = 0.0f;
    for (size_t t = 0; t < triangleTable.size(); ++t)
        triangleAreaSums[t] = sum += triangleTable[t].area;
}

void ShapeModule::UpdateSubMeshColors()
{
    if (!m_UseMeshColors || cachedMesh == nullptr)
        return;
    Renderer* renderer = GetShapeRenderer();
    uint32_t slot = 0;
    // The table was sized by the selection of its build: a selection changed since by
    // animation takes effect at the next build.
    for (uint32_t s = 0; s < cachedMesh->GetSubMeshCount() && slot < subMeshColors.size(); ++s)
    {
        // Skipped without advancing the slot, to match the numbering of the build.
        if (!IsSampled(*this, s))
            continue;
        // White remains when there is no renderer, no material at this index, or neither colour
        // property. _Color wins over _TintColor when a material has both.
        ColorRGBA32 color = kShapeOpaqueWhite;
        Material* material = nullptr;
        if (renderer != nullptr && (int)s < renderer->GetMaterialCount())
            material = PPtr<Material>::FromInstanceID(renderer->GetMaterialID((int)s)).Get();
        if (material != nullptr)
        {
            if (material->HasProperty(ColorName().index))
                color = ColorRGBA32::FromFloatColor(material->GetColor(ColorName().index));
            else if (material->HasProperty(TintColorName().index))
                color = ColorRGBA32::FromFloatColor(material->GetColor(TintColorName().index));
        }
        subMeshColors[slot++] = color;
    }
}

// Prepares what StartFromMesh reads, in a fixed order: current cache, hold on the vertex data,
// sub-mesh colours, skinned snapshot. ReleaseMeshData ends it. A second call before that returns
// at once, so no second hold is taken.
void ShapeModule::AcquireMeshData(const Matrix4x4f&)
{
    if (!IsMeshType() || meshData != nullptr)
        return;
    if (!IsCacheCurrent())
        RefreshMeshCache();
    else if (cachedMesh == nullptr)
        RefreshMeshCache();
    if (cachedMesh != nullptr)
    {
        meshData = cachedMesh->AcquireSharedMeshData();
        UpdateSubMeshColors();
        if (type == kShapeSkinnedMeshRenderer)
            if (SkinnedMeshRenderer* renderer = m_SkinnedMeshRenderer.Get())
                TakeSkinnedSnapshot(*renderer);
    }
}

// Skins the mesh once into skinnedVertices, a buffer the module owns. If preparation or a check
// fails, the buffer is not filled and a skinned shape places no particles.
void ShapeModule::TakeSkinnedSnapshot(SkinnedMeshRenderer& renderer)
{
    // The landed skinning refuses influences on bones past the bind poses (no record).
    SkinMeshInfo* info = PrepareSkin(renderer, kSkinNoOutputBuffer);
    if (info == nullptr)
        return;
    // The table's indices are used on the snapshot as well, so its vertex count must equal the
    // cached mesh's, and each vertex must have room for a position.
    if (info->vertexCount == cachedMesh->GetVertexCount() && info->stride >= sizeof(Vector3f) && !info->gpuSkinning)
    {
        skinnedVertices.resize_without_fill((size_t)info->vertexCount * info->stride);
        info->destination = skinnedVertices.data();
        SkinMesh(*info);
        // The buffer belongs to the module, so the record lets go of it before it is released.
        info->destination = nullptr;
        skinnedStride = info->stride;
        // 0 can stand for no normals because each skinned vertex begins with its position.
        skinnedNormalOffset = info->skinNormals ? info->normalOffset : 0;
    }
    ReleaseSkinMeshInfo(info);
}

// Harmless when nothing is held. The cached mesh and its table survive for the next update; the
// snapshot is emptied so that an old pose is not sampled again.
void ShapeModule::ReleaseMeshData()
{
    if (meshData != nullptr)
    {
        meshData->Release();
        meshData = nullptr;
    }
    skinnedVertices.resize_without_fill(0);
    skinnedStride = skinnedNormalOffset = 0;
}

void ShapeModule::OnMeshModified()
{
    // The job may be reading the table.
    if (ParticleSystem* system = static_cast<ParticleSystem*>(meshUserLink.owner))
        system->SyncJobs(true);
    // Measures the same cached mesh again; the cached box and the material index are not touched.
    BuildTriangleTable();
}

// [SECTION] Sampling
namespace
{
    // Borrowed pointers with strides in bytes. They stay valid only while the module holds
    // meshData and leaves skinnedVertices alone.
    struct MeshChannels
    {
        const uint8_t* position;
        uint32_t positionStride;
        const uint8_t* normal;
        uint32_t normalStride;  // 0: the zero normal for every vertex
        const uint8_t* color;
        uint32_t colorStride;  // 0: white for every vertex
        bool floatColors;
    };

    struct MeshVertex4
    {
        Vector3f position[4];
        Vector3f normal[4];
        ColorRGBA32 color[4];
    };

    ColorRGBA32 ReadColor(const MeshChannels& c, uint32_t v)
    {
        const uint8_t* at = c.color + (size_t)v * c.colorStride;
        if (c.floatColors)
        {
            const float* f = reinterpret_cast<const float*>(at);
            return ColorRGBA32::FromFloatColor(ColorRGBAf(f[0], f[1], f[2], f[3]));
        }
        return ColorRGBA32(at[0], at[1], at[2], at[3]);
    }

    // Gathers one corner for each of four lanes. Triangle numbers must be below the table size and
    // corners below 3, as nothing is checked here.
    void FetchMeshVertices4(const MeshChannels& c, const ShapeMeshTriangle* table, const uint32_t triangle[4],
                            const uint32_t corner[4], MeshVertex4& out)
    {
        for (int j = 0; j < 4; ++j)
        {
            const uint32_t v = table[triangle[j]].index[corner[j]];
            out.position[j] = *reinterpret_cast<const Vector3f*>(c.position + (size_t)v * c.positionStride);
            out.normal[j] = c.normalStride != 0 ? *reinterpret_cast<const Vector3f*>(c.normal + (size_t)v * c.normalStride)
                                                : Vector3f(0.0f, 0.0f, 0.0f);
            out.color[j] = c.colorStride != 0 ? ReadColor(c, v) : kShapeOpaqueWhite;
        }
    }

    // The area-weighted choice: the first record, largest first, at which the running sum of
    // the areas reaches the lane's target (the last record when none does).
    void ChooseTriangles(XorshiftRandom4& random, const dynamic_array<float>& sums, float totalArea, uint32_t out[4])
    {
        float u[4];
        random.GetFloat(u);
        const size_t n = sums.size();
        for (int j = 0; j < 4; ++j)
        {
            // The target falls from the whole area at u = 0 towards 0 as u nears 1. With sums 4,
            // 7, 8 and u = 0.25 it is 6, which selects record 1; that record is hit with chance
            // 3/8, its share of the area.
            const float target = 0.0f * u[j] + totalArea * (1.0f - u[j]);
            size_t low = 0, high = n;  // the answer lies in [low, high]
            while (low < high)
            {
                const size_t mid = (low + high) / 2;
                if (sums[mid] >= target)
                    high = mid;
                else
                    low = mid + 1;
            }
            // low equals n when rounding left the last sum below the total. The sums must not be
            // empty, or n - 1 would wrap; StartFromMesh returns early on an empty table.
            out[j] = (uint32_t)(low < n ? low : n - 1);
        }
    }

    inline float Clamp01(float x)
    {
        return fminf(fmaxf(x, 0.0f), 1.0f);
    }

    // The weighted colour of the three corners, each channel the rounded c * w / 255 summed
    // with saturation.
    ColorRGBA32 BlendCorners(const ColorRGBA32 c[3], const float w[3])
    {
        uint32_t sum[4] = {};
        for (int k = 0; k < 3; ++k)
        {
            // Truncated, so a weight of 0.5 becomes 127.
            const uint32_t weight = (uint32_t)(w[k] * 255.0f);
            const uint8_t channels[4] = {c[k].r, c[k].g, c[k].b, c[k].a};
            for (int ch = 0; ch < 4; ++ch)
            {
                // The largest product, 255 * 255 = 65025, still fits 16 bits.
                const uint32_t x = (uint32_t)(uint16_t)(channels[ch] * weight);
                // Divides by 255 with rounding, using shifts only. Channel 200 at weight 127 gives
                // x = 25400; 25528 + 99 = 25627, and shifted down that is 100, for an exact 99.6.
                sum[ch] += (x + 128u + ((x + 128u) >> 8)) >> 8;
            }
        }
        // Without the cap, a sum of 256 would turn into 0 when narrowed to a byte.
        for (uint32_t& s : sum)
            s = s > 255u ? 255u : s;
        return ColorRGBA32((uint8_t)sum[0], (uint8_t)sum[1], (uint8_t)sum[2], (uint8_t)sum[3]);
    }
}

// Walks the outline as x goes from 0 to 3: corner 0 to 1, 1 to 2, then 2 back to 0. x = 0.25 gives
// 0.75, 0.25, 0 and x = 2.25 gives 0.25, 0, 0.75. Each side spans one unit of x, so sides are
// equally likely whatever their length.
void ShapeEdgeWeights(float x, float w[3])
{
    w[0] = Clamp01(x - 2.0f) + Clamp01(1.0f - x);
    w[1] = Clamp01(x) - Clamp01(x - 1.0f);
    w[2] = Clamp01(x - 1.0f) - Clamp01(x - 2.0f);
}

// Takes a and b in [0, 1] and folds the far half of the unit square onto the near one, which keeps
// points evenly spread and no weight negative. 0.75 and 0.5 become 0.25, 0.5, 0.25; unfolded, the
// last weight would be -0.25.
void ShapeTriangleWeights(float a, float b, float w[3])
{
    if (a + b > 1.0f)
    {
        a = 1.0f - a;
        b = 1.0f - b;
    }
    w[0] = a;
    w[1] = b;
    w[2] = 1.0f - a - b;
}

// Places the particles from fromIndex to the end, four at a time, and tints their colours. Needs
// AcquireMeshData first; without a usable mesh, table or snapshot it returns and leaves the
// particles untouched.
void ShapeModule::StartFromMesh(const Vector3f& emitterScale, ParticleSystemParticles& particles,
                                const Matrix4x4f& shapeToSimulation, size_t fromIndex, bool setRotationAxis)
{
    if (cachedMesh == nullptr || meshData == nullptr || triangleTable.empty())
        return;
    if (placementMode < kPlacementVertex || placementMode > kPlacementTriangle)
        return;
    const VertexData& vertices = meshData->GetVertexData();
    MeshChannels c = {};
    c.position = static_cast<const uint8_t*>(vertices.GetChannelPointer(kShaderChannelVertex));
    c.positionStride = vertices.GetChannelStride(kShaderChannelVertex);
    const ChannelInfo& position = vertices.GetChannel(kShaderChannelVertex);
    // The shared data may have been replaced since the table was measured.
    if (c.position == nullptr || position.format != kChannelFormatFloat || position.dimension != 3)
        return;
    // Without float normals the stride stays 0, so the sample's direction is zero and the normal
    // offset moves nothing.
    if (vertices.HasChannel(kShaderChannelNormal) && vertices.GetChannel(kShaderChannelNormal).format == kChannelFormatFloat)
    {
        c.normal = static_cast<const uint8_t*>(vertices.GetChannelPointer(kShaderChannelNormal));
        c.normalStride = vertices.GetChannelStride(kShaderChannelNormal);
    }
    if (type == kShapeSkinnedMeshRenderer)
    {
        // Without a snapshot the skinned shape has no points of its own.
        if (skinnedVertices.empty())
            return;
        // Only positions, and normals if they were skinned, come from the snapshot. Otherwise the
        // mesh's own normals stay in use, and colours are read from the mesh either way.
        c.position = skinnedVertices.data();
        c.positionStride = skinnedStride;
        if (skinnedNormalOffset != 0)
        {
            c.normal = skinnedVertices.data() + skinnedNormalOffset;
            c.normalStride = skinnedStride;
        }
    }
    if (m_UseMeshColors && vertices.HasChannel(kShaderChannelColor) && vertices.GetChannel(kShaderChannelColor).dimension == 4)
    {
        c.color = static_cast<const uint8_t*>(vertices.GetChannelPointer(kShaderChannelColor));
        c.colorStride = vertices.GetChannelStride(kShaderChannelColor);
        c.floatColors = vertices.GetChannel(kShaderChannelColor).format == kChannelFormatFloat;
    }
    const uint32_t n = (uint32_t)triangleTable.size();
    const size_t end = particles.GetParticleCount();
    ShapeSample4 sample;
    // The last group may be partial: from 10 to 16 the groups start at 10 and 14, the second with
    // two particles. It still draws random numbers for four lanes.
    for (size_t g = fromIndex; g < end; g += 4)
    {
        MeshVertex4 v;
        ColorRGBA32 color[4];
        uint32_t triangle[4];
        if (placementMode == kPlacementVertex)
        {
            uint32_t raw[4], corner[4];
            // Areas play no part here: each triangle is about equally likely, so a vertex shared
            // by many triangles comes up more often. The order of draws, triangle and then corner,
            // decides what a given random state produces.
            shapeRandom.Get(raw);
            for (int j = 0; j < 4; ++j)
                triangle[j] = raw[j] % n;
            shapeRandom.Get(raw);
            for (int j = 0; j < 4; ++j)
                corner[j] = raw[j] % 3u;
            FetchMeshVertices4(c, triangleTable.data(), triangle, corner, v);
            for (int j = 0; j < 4; ++j)
                color[j] = c.colorStride != 0 ? v.color[j] : subMeshColors[triangleTable[triangle[j]].slot];
        }
        else
        {
            // The triangle is drawn first, then a, and b in triangle mode only. Reordering the
            // draws would change the particles a given random state yields.
            ChooseTriangles(shapeRandom, triangleAreaSums, meshTotalArea, triangle);
            MeshVertex4 corners[3];
            for (uint32_t k = 0; k < 3; ++k)
            {
                const uint32_t corner[4] = {k, k, k, k};
                FetchMeshVertices4(c, triangleTable.data(), triangle, corner, corners[k]);
            }
            float weights[4][3];
            float a[4], b[4];
            shapeRandom.GetFloat(a);
            if (placementMode == kPlacementEdge)
                for (int j = 0; j < 4; ++j)
                    ShapeEdgeWeights(0.0f * a[j] + 3.0f * (1.0f - a[j]), weights[j]);
            else
            {
                shapeRandom.GetFloat(b);
                for (int j = 0; j < 4; ++j)
                    ShapeTriangleWeights(a[j], b[j], weights[j]);
            }
            for (int j = 0; j < 4; ++j)
            {
                const float* w = weights[j];
                v.position[j] = corners[0].position[j] * w[0] + corners[1].position[j] * w[1] + corners[2].position[j] * w[2];
                // The blended normal is not normalised again, so it can be shorter than one where
                // the corner normals differ.
                v.normal[j] = corners[0].normal[j] * w[0] + corners[1].normal[j] * w[1] + corners[2].normal[j] * w[2];
                const ColorRGBA32 three[3] = {corners[0].color[j], corners[1].color[j], corners[2].color[j]};
                color[j] = c.colorStride != 0 ? BlendCorners(three, w) : subMeshColors[triangleTable[triangle[j]].slot];
            }
        }
        for (int j = 0; j < 4; ++j)
        {
            // The scale applies to the position but not to the offset: position 2, scale 3, normal
            // 1 and offset 0.5 give 6.5.
            sample.px[j] = v.position[j].x * m_MeshScale + v.normal[j].x * m_MeshNormalOffset;
            sample.py[j] = v.position[j].y * m_MeshScale + v.normal[j].y * m_MeshNormalOffset;
            sample.pz[j] = v.position[j].z * m_MeshScale + v.normal[j].z * m_MeshNormalOffset;
            sample.dx[j] = v.normal[j].x;
            sample.dy[j] = v.normal[j].y;
            sample.dz[j] = v.normal[j].z;
        }
        ApplyShapeSample4(*this, emitterScale, particles, shapeToSimulation, g, setRotationAxis, sample,
                          randomDirectionAmount);
        // Colours are written to existing particles only, as the spare lanes of a partial group
        // would index past the end.
        const size_t lanes = end - g < 4 ? end - g : 4;
        for (size_t j = 0; j < lanes; ++j)
        {
            ColorRGBA32& target = particles.color[g + j];
            uint8_t* channels[4] = {&target.r, &target.g, &target.b, &target.a};
            const uint8_t sampled[4] = {color[j].r, color[j].g, color[j].b, color[j].a};
            for (int ch = 0; ch < 4; ++ch)
            {
                // Multiplies into the colour the particle already has, again dividing by 255 with
                // rounding: 128 by 128 gives 64, and a sampled 255 leaves the channel unchanged.
                const uint32_t x = (uint32_t)*channels[ch] * sampled[ch] + 128u;
                *channels[ch] = (uint8_t)((x + (x >> 8)) >> 8);
            }
        }
    }
}
