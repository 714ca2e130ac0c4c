// The detail database's run time: validation, counting and the patch meshes.
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <set>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Terrain/Data/DetailDatabase.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Wind/PerlinNoise.h"

namespace detail_mesh_builder
{
    // The vertex budget stays below 65536 because GenerateMesh stores indices as 16-bit values;
    // with 65000 vertices the highest index is 64999. The sample limits bound the side of a
    // patch's square grid of counts, so one layer's block holds between 64 and 1000000 entries.
    enum
    {
        kVertexBudget = 65000,
        kMeshHideFlags = 61,
        kMeshAwakeMode = 4,
        kPatchSeedFactor = 1013,
        kMinimumSamples = 8,
        kMaximumSamples = 1000,
    };
    constexpr uint32_t kSeedMultiplier = 1812433253u;
    constexpr float kDitherScale = 0.015625f;  // 1 / 64
    constexpr float kTwoPi = 6.283185f;

    // The 8 x 8 ordered dither, row sx mod 8, column sy mod 8.
    constexpr uint8_t kDither[8][8] = {
        {1, 49, 13, 61, 4, 52, 16, 64},  {33, 17, 45, 29, 36, 20, 48, 32}, {9, 57, 5, 53, 12, 60, 8, 56},
        {41, 25, 37, 21, 44, 28, 40, 24}, {3, 51, 15, 63, 2, 50, 14, 62},  {35, 19, 47, 31, 34, 18, 46, 30},
        {11, 59, 7, 55, 10, 58, 6, 54},  {43, 27, 39, 23, 42, 26, 38, 22}};

    // The dither adds between 1/128 and 127/128 and the cast drops the fraction. A whole product
    // is therefore unchanged, while a fractional one rounds up in a matching share of the 64
    // cells: 5 at density 0.5 gives 2.5, which becomes 3 where the table holds 33 or more and 2 in
    // the other 32 cells. The counting pass and GenerateMesh must pass the same cell and density
    // for their totals to match.
    int Instances(float count, float density, int sx, int sy)
    {
        return (int)(count * density + ((float)kDither[sx & 7][sy & 7] - 0.5f) * kDitherScale);
    }

    // A layer whose lists disagree in length draws nothing rather than read past them.
    bool Draws(const DetailPrototype& layer, int mode)
    {
        const size_t n = layer.vertices.size();
        // Rejecting zero vertices also keeps the later divisions by the vertex count valid.
        // Normals are demanded for kVertexLit alone, since GenerateMesh takes the terrain's normal
        // in the other modes; a quad layer can pass without them.
        return layer.renderMode == mode && n != 0 && layer.colors.size() == n && layer.uvs.size() == n &&
               (mode != DetailPrototype::kVertexLit || layer.normals.size() == n);
    }

    // The added 1 makes 255 neutral: 160 with 255 gives 160 * 256 >> 8 = 160, 160 with 127 gives
    // 80, and 0 on either side gives 0.
    uint8_t Tint(uint8_t layer, uint8_t instance) { return (uint8_t)(((uint32_t)layer * ((uint32_t)instance + 1)) >> 8); }

    // Rotation about the vertical axis by the angle whose half-angle sine and cosine are given.
    Vector3f TurnAboutY(const Vector3f& v, float s, float c)
    {
        // q = (0, s, 0, c): x' = (1 - 2s^2) x + 2cs z, z' = -2cs x + (1 - 2s^2) z.
        const float cosine = 1.0f - 2.0f * s * s, sine = 2.0f * c * s;
        // A quarter turn has s = c = 0.7071, so cosine is 0 and sine is 1, and (1, 0, 0) becomes
        // (0, 0, -1). The height passes through untouched.
        return Vector3f(cosine * v.x + sine * v.z, v.y, -sine * v.x + cosine * v.z);
    }
}

// RefreshPrototypes calls this for a layer it cannot prepare. With no vertices Draws rejects the
// layer in each mode, yet the layer keeps its slot, so the layer numbers stored in the patches
// stay valid.
void DetailPrototype::ClearMesh()
{
    vertices.clear();
    uvs.clear();
    colors.clear();
    triangles.clear();
}

// One seed is spread over the four state words by a linear congruential step. The added 1 matters
// for seed 0: the second word becomes 1, so the state is never all zero, a state from which the
// xorshift in NextRandom could produce nothing but zeros.
void DetailDatabase::SeedRandom(uint32_t seed)
{
    m_RandomState[0] = seed;
    for (int i = 1; i < 4; ++i)
        m_RandomState[i] = m_RandomState[i - 1] * detail_mesh_builder::kSeedMultiplier + 1u;
}

uint32_t DetailDatabase::NextRandom()
{
    // This is a 128-bit xorshift step. The oldest word must be mixed into t before the shift
    // overwrites it. The state belongs to the database, so the results depend on the last
    // SeedRandom and on how many draws were made since.
    uint32_t* s = m_RandomState;
    const uint32_t t = s[0] ^ (s[0] << 11);
    s[0] = s[1], s[1] = s[2], s[2] = s[3];
    s[3] = s[3] ^ (s[3] >> 19) ^ t ^ (t >> 8);
    return s[3];
}

Vector3f DetailDatabase::GetTerrainSize() const
{
    // Samples sit on the corners of the cells, so 513 samples at a scale of 2 span 512 * 2 = 1024
    // units. The vertical scale is taken as it stands. m_Owner has to be set before this is
    // called.
    const Heightmap& map = m_Owner->GetHeightmap();
    const Vector3f& scale = map.GetScale();
    return Vector3f(scale.x * (float)(map.GetWidth() - 1), scale.y, scale.z * (float)(map.GetHeight() - 1));
}

// [SECTION] Validation
void DetailDatabase::ValidateDetails()
{
    using namespace detail_mesh_builder;
    const InstanceID context = m_Owner != nullptr ? m_Owner->GetInstanceID() : kInstanceIDNone;
    const bool samplesFit = m_PatchSamples >= kMinimumSamples && m_PatchSamples <= kMaximumSamples;
    // The grid is square and GenerateMesh indexes it as x + z * m_PatchCount, so a wrong length
    // would misplace or overrun patches. The sign is tested by itself because a count of -2, cast
    // to size_t and squared, wraps round to 4 and could match a list of four. On a mismatch the
    // whole grid is dropped, not repaired.
    if (m_PatchCount < 0 || !samplesFit || m_Patches.size() != (size_t)m_PatchCount * (size_t)m_PatchCount)
    {
        // A database without patches is a normal state, so it raises no error even when its sample
        // count is out of range.
        if (m_PatchCount == 0 && m_Patches.empty())
            return;
        char message[128];
        snprintf(message, sizeof(message), "Detail data does not match its patch count %d.", (int)m_PatchCount);
        ErrorStringObject(message, context);
        m_Patches.clear();
        m_PatchCount = 0;
        return;
    }
    const size_t layers = m_DetailPrototypes.size();
    const size_t area = (size_t)m_PatchSamples * (size_t)m_PatchSamples;
    // The set merges repeats: a bad layer listed by a hundred patches is reported once.
    std::set<int> removed;
    for (DetailPatch& patch : m_Patches)
    {
        // Every listed layer owns exactly one block of counts.
        patch.numberOfObjects.resize(patch.layerIndices.size() * area, 0, true);
        // There is no increment in the loop header, because erasing entry k moves the next entry
        // into its place and that one has to be tested too.
        for (size_t k = 0; k < patch.layerIndices.size();)
        {
            if (patch.layerIndices[k] < layers)
            {
                ++k;
                continue;
            }
            removed.insert(patch.layerIndices[k]);
            patch.layerIndices.erase(patch.layerIndices.begin() + (ptrdiff_t)k);
            // Block k of the counts belongs to entry k of layerIndices, so both are erased
            // together. With 32 samples a block is 1024 counts, and removing k = 1 takes out
            // counts 1024 to 2047. Erasing just one of the two would hand the later layers their
            // neighbours' counts.
            patch.numberOfObjects.erase(patch.numberOfObjects.begin() + (ptrdiff_t)(k * area),
                                        patch.numberOfObjects.begin() + (ptrdiff_t)((k + 1) * area));
        }
    }
    for (int layer : removed)
    {
        char message[128];
        snprintf(message, sizeof(message), "Detail removed: invalid detail layer %d", layer);
        ErrorStringObject(message, context);
    }
}

// [SECTION] Counting
void DetailDatabase::ComputeVertexAndIndexCount(const DetailPatch& patch, int mode, float density, int& vertexCount,
                                                int& indexCount) const
{
    using namespace detail_mesh_builder;
    const int s = m_PatchSamples;
    const size_t area = (size_t)s * (size_t)s;
    int V = 0, I = 0;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        // GenerateMesh repeats these skip tests in the same order. The two must stay alike, or the
        // arrays would be sized for other layers than the ones written.
        if (patch.layerIndices[k] >= m_DetailPrototypes.size() || patch.numberOfObjects.size() < (k + 1) * area)
            continue;
        const DetailPrototype& layer = m_DetailPrototypes[patch.layerIndices[k]];
        if (!Draws(layer, mode))
            continue;
        const int vc = (int)layer.vertices.size(), ic = (int)layer.triangles.size();
        const uint8_t* counts = patch.numberOfObjects.data() + k * area;
        int S = 0;
        for (int sy = 0; sy < s; ++sy)
            for (int sx = 0; sx < s; ++sx)
                if (const uint8_t c = counts[sy * s + sx])
                    S += Instances((float)c, density, sx, sy);
        // The budget is shared by the layers of one mode in a patch and is spent in list order.
        // With 64000 vertices used and 4 per instance, 250 instances still fit; if 300 are wanted,
        // 50 are dropped and the total ends at 65000. Counting whole instances avoids a mesh that
        // ends in the middle of one.
        const int R = (kVertexBudget - V) / vc;
        if (S > R)
            WarningString("The combined number of detail object vertices in one single patch is exceeding the limit "
                          "(65k). Try decreasing detail density or detail resolution per patch.");
        const int n = S < R ? S : R;
        V += n * vc;
        I += n * ic;
    }
    vertexCount = V;
    indexCount = I;
}

// [SECTION] Patch meshes
Mesh* DetailDatabase::BuildMesh(int x, int z, const Vector3f& terrainSize, int mode, float density)
{
    using namespace detail_mesh_builder;
    // Outside the grid there is no patch to build, and the caller gets null just as it does for a
    // patch with nothing to draw in this mode.
    if (x < 0 || z < 0 || x >= m_PatchCount || z >= m_PatchCount)
        return nullptr;
    int vertexCount, indexCount;
    // Density must be the same here and in GenerateMesh, since the counts returned become the
    // array sizes there.
    ComputeVertexAndIndexCount(m_Patches[(size_t)(x + z * m_PatchCount)], mode, density, vertexCount, indexCount);
    if (vertexCount == 0 || indexCount == 0)
        return nullptr;
    Mesh* mesh = static_cast<Mesh*>(
        Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (mesh == nullptr)
        return nullptr;
    mesh->Reset();
    mesh->AwakeAfterLoad(kMeshAwakeMode);
    mesh->SetHideFlags(kMeshHideFlags);
    // The finished mesh belongs to the caller; DetailRenderer keeps it in its cache and destroys
    // it through DestroyMesh.
    GenerateMesh(*mesh, x, z, terrainSize, mode, vertexCount, indexCount, density);
    return mesh;
}

// Walks layers, cells and instances in the order of the counting pass, appending each instance at
// vertex e and index d. Positions are relative to the terrain's origin; the renderer adds the
// terrain's position through its matrix.
void DetailDatabase::GenerateMesh(Mesh& mesh, int x, int z, const Vector3f& terrainSize, int mode, int vertexCount,
                                  int indexCount, float density)
{
    using namespace detail_mesh_builder;
    const bool billboard = mode == DetailPrototype::kGrassBillboard;
    dynamic_array<Vector3f> positions(kMemTempAlloc), normals(kMemTempAlloc);
    dynamic_array<ColorRGBA32> colors(kMemTempAlloc);
    dynamic_array<Vector2f> uv0(kMemTempAlloc), uv1(kMemTempAlloc);
    dynamic_array<Vector4f> tangents(kMemTempAlloc);
    dynamic_array<uint16_t> indices(kMemTempAlloc);
    // The arrays start uninitialised. Just the first e vertices and d indices are written below,
    // and no more than that may be uploaded.
    positions.resize_without_fill((size_t)vertexCount);
    normals.resize_without_fill((size_t)vertexCount);
    colors.resize_without_fill((size_t)vertexCount);
    uv0.resize_without_fill((size_t)vertexCount);
    uv1.resize_without_fill((size_t)vertexCount);
    if (billboard)
        tangents.resize_without_fill((size_t)vertexCount);
    indices.resize_without_fill((size_t)indexCount);

    const Heightmap& map = m_Owner->GetHeightmap();
    const DetailPatch& patch = m_Patches[(size_t)(x + z * m_PatchCount)];
    const int s = m_PatchSamples;
    const size_t area = (size_t)s * (size_t)s;
    const float patches = (float)m_PatchCount;
    // The side of one cell as a fraction of the terrain: 16 patches of 32 samples give 1/512.
    const float delta = 1.0f / (patches * (float)s);
    int e = 0, d = 0;
    float halfWidthMax = 0.0f, heightMax = 0.0f;
    for (size_t k = 0; k < patch.layerIndices.size(); ++k)
    {
        if (patch.layerIndices[k] >= m_DetailPrototypes.size() || patch.numberOfObjects.size() < (k + 1) * area)
            continue;
        const DetailPrototype& layer = m_DetailPrototypes[patch.layerIndices[k]];
        if (!Draws(layer, mode))
            continue;
        const int vc = (int)layer.vertices.size(), ic = (int)layer.triangles.size();
        const uint8_t* counts = patch.numberOfObjects.data() + k * area;
        for (int sy = 0; sy < s; ++sy)
            for (int sx = 0; sx < s; ++sx)
            {
                const int c = counts[sy * s + sx];
                if (c == 0)
                    continue;
                const uint32_t sample = (uint32_t)(k * area) + (uint32_t)(sy * s + sx);
                // Reseeding for each cell makes placement depend on the patch, the layer's slot k
                // and the cell alone, so a rebuilt patch looks the same and an edit in one cell
                // does not move plants in another. For 16 patches, x = 2, z = 3, 8 samples, k = 1,
                // sx = 5 and sy = 2, the seed is 35 * 1013 + 64 + 21 = 35540.
                SeedRandom(((uint32_t)x * (uint32_t)m_PatchCount + (uint32_t)z) * (uint32_t)kPatchSeedFactor + sample);
                const int R = (kVertexBudget - e) / vc;
                const int n = Instances((float)(c < R ? c : R), density, sx, sy);
                // Raising a cell's count appends instances and leaves the earlier ones in place,
                // because they draw from the same sequence in order.
                for (int i = 0; i < n; ++i)
                {
                    // The counting pass sized the arrays; nothing is written past them.
                    if (e + vc > vertexCount || d + ic > indexCount)
                        break;
                    const float u = (float)x / patches + (float)sx * delta + delta * NextRandomFloat();
                    const float w = (float)z / patches + (float)sy * delta + delta * NextRandomFloat();
                    const Vector3f p(u * terrainSize.x, map.GetInterpolatedHeight(u, w), w * terrainSize.z);
                    // Noise of -0.69 maps to 0 and 0.793 to 1. The one value t drives both colour
                    // and size, so dry instances tend to the minimum width and height and healthy
                    // ones to the maximum.
                    const float t = (PerlinNoise2D(layer.noiseSpread * p.x, layer.noiseSpread * p.z) + 0.69f) / 1.483f;
                    const ColorRGBAf mixed(layer.healthyColor.r * t + layer.dryColor.r * (1.0f - t),
                                           layer.healthyColor.g * t + layer.dryColor.g * (1.0f - t),
                                           layer.healthyColor.b * t + layer.dryColor.b * (1.0f - t),
                                           layer.healthyColor.a * t + layer.dryColor.a * (1.0f - t));
                    const ColorRGBA32 tint = ColorRGBA32::FromFloatColor(mixed);
                    for (int v = 0; v < vc; ++v)
                    {
                        const ColorRGBA32 own = layer.colors[(size_t)v];
                        colors[(size_t)(e + v)] = ColorRGBA32(Tint(own.r, tint.r), Tint(own.g, tint.g),
                                                              Tint(own.b, tint.b), Tint(own.a, tint.a));
                        // All vertices of an instance share its terrain-wide coordinates here,
                        // while uv0 carries the atlas coordinates that RefreshPrototypes has
                        // already remapped.
                        uv1[(size_t)(e + v)] = Vector2f(u, w);
                        uv0[(size_t)(e + v)] = layer.uvs[(size_t)v];
                    }
                    if (!billboard)
                    {
                        // The angle is drawn after u and w; moving this draw ahead of them would
                        // shift the existing plants. Billboards skip it, having no turn of their
                        // own.
                        const float angle = NextRandomFloat() * kTwoPi;
                        const float sine = sinf(angle * 0.5f), cosine = cosf(angle * 0.5f);
                        const float width = layer.minWidth * (1.0f - t) + layer.maxWidth * t;
                        const float height = layer.minHeight * (1.0f - t) + layer.maxHeight * t;
                        const Vector3f terrainNormal =
                            mode == DetailPrototype::kGrass ? map.GetInterpolatedNormal(u, w) : Vector3f(0, 1, 0);
                        for (int v = 0; v < vc; ++v)
                        {
                            const Vector3f& source = layer.vertices[(size_t)v];
                            const Vector3f scaled(source.x * width, source.y * height, source.z * width);
                            positions[(size_t)(e + v)] = p + TurnAboutY(scaled, sine, cosine);
                            normals[(size_t)(e + v)] = mode == DetailPrototype::kGrass
                                                           ? terrainNormal
                                                           : TurnAboutY(layer.normals[(size_t)v], sine, cosine);
                        }
                    }
                    else
                    {
                        const float halfWidth =
                            0.5f * layer.minWidth + 0.5f * (layer.maxWidth - layer.minWidth) * t;
                        const float height = layer.minHeight + (layer.maxHeight - layer.minHeight) * t;
                        // Billboard positions hold nothing but the base point, so the largest
                        // sizes are remembered here to widen the bounds afterwards.
                        halfWidthMax = halfWidth > halfWidthMax ? halfWidth : halfWidthMax;
                        heightMax = height > heightMax ? height : heightMax;
                        const Vector3f normal = map.GetInterpolatedNormal(u, w);
                        // The corner order matches the quad from PrepareQuadLayer: bottom left,
                        // top left, top right, bottom right. A different order would pair corners
                        // with the wrong uvs.
                        const Vector4f corners[4] = {Vector4f(-halfWidth, 0, 0, 0), Vector4f(-halfWidth, height, 0, 0),
                                                     Vector4f(halfWidth, height, 0, 0), Vector4f(halfWidth, 0, 0, 0)};
                        for (int v = 0; v < vc; ++v)
                        {
                            // The four vertices of a quad coincide at the base point, and each
                            // one's offset travels in the tangent instead. The mask v & 3 repeats
                            // the corners when a layer has more than four vertices.
                            positions[(size_t)(e + v)] = p;
                            normals[(size_t)(e + v)] = normal;
                            tangents[(size_t)(e + v)] = corners[v & 3];
                        }
                    }
                    // Layer indices count from 0, so they are moved to the instance's first
                    // vertex: 0, 1, 2 become 8, 9, 10 when e is 8.
                    for (int j = 0; j < ic; ++j)
                        indices[(size_t)(d + j)] = (uint16_t)(layer.triangles[(size_t)j] + e);
                    e += vc;
                    d += ic;
                }
            }
    }

    // One layout for every channel first: each setter then copies into place.
    const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelNormal) |
                              (1u << kShaderChannelColor) | (1u << kShaderChannelTexCoord0) |
                              (1u << kShaderChannelTexCoord1) | (billboard ? 1u << kShaderChannelTangent : 0u);
    mesh.Clear(true);
    // From here on e and d are used, not the allocated sizes. They can be smaller, because the
    // room left caps a cell's count before density is applied: room for 2 and a count of 4 at
    // density 0.5 gives 1 instance here, where the counting pass foresaw 2.
    mesh.ResizeVertices((uint32_t)e, channels);
    mesh.SetVertices(positions.data(), (uint32_t)e);
    mesh.SetNormals(normals.data(), (uint32_t)e);
    mesh.SetColors32(colors.data(), (uint32_t)e);
    mesh.SetUv(0, &uv0.data()->x, 2, (uint32_t)e);
    mesh.SetUv(1, &uv1.data()->x, 2, (uint32_t)e);
    if (billboard)
        mesh.SetTangents(tangents.data(), (uint32_t)e);

    // The bounds of the positions, once; the single sub-mesh shares them.
    Vector3f low = e > 0 ? positions[0] : Vector3f(0, 0, 0), high = low;
    for (int v = 1; v < e; ++v)
    {
        const Vector3f& p = positions[(size_t)v];
        low = Vector3f(p.x < low.x ? p.x : low.x, p.y < low.y ? p.y : low.y, p.z < low.z ? p.z : low.z);
        high = Vector3f(p.x > high.x ? p.x : high.x, p.y > high.y ? p.y : high.y, p.z > high.z ? p.z : high.z);
    }
    Vector3f center = (low + high) * 0.5f, extent = (high - low) * 0.5f;
    if (billboard)
    {
        // Billboards grow upwards by their height and sideways by their largest reach.
        const float reach = halfWidthMax > heightMax ? halfWidthMax : heightMax;
        // Base points between 10 and 12 with a tallest billboard of 2 give centre 11 and half
        // extent 1, which become 12 and 2, so the box runs from 10 to 14: the ground side stays
        // put and the top rises.
        center.y += heightMax * 0.5f;
        extent = Vector3f(extent.x + reach, extent.y + heightMax * 0.5f, extent.z + reach);
    }
    mesh.SetBounds(AABB(center, extent));
    mesh.SetIndices(indices.data(), (uint32_t)d, 0, kMeshTopologyTriangles, kSetIndices16Bit | kSetIndicesWholeMeshRange);
}
