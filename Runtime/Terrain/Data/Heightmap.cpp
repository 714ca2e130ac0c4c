/*
 * Holds a terrain's square grid of 16-bit heights and derives from it the patch data for levels of
 * detail, heights and normals at any position, patch vertices and a physics height field. Samples
 * are stored with z running fastest, at x * height + z, and the loops over the grid and the
 * physics copy rely on that order. The level count determines all sizes; CheckConsistency enforces
 * this and has to run on loaded data before patches are used. Patch data is computed from the
 * finest level upwards, because the height range of a coarse patch is merged from its four
 * children. Stored errors and ranges are fractions of the full height and are scaled only when
 * queried.
 */
#include "Runtime/Terrain/Data/Heightmap.h"

#include <math.h>
#include <stdio.h>
#include <string.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "Platform/PhysicsKit/PhysicsKit.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/IPhysics.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Data/TerrainData.h"

namespace heightmap_detail
{
    // Bit 23 of a physics sample word: material byte 0x80, the tessellation flag.
    constexpr uint32_t kHeightFieldTessellationBit = 0x00800000u;
    constexpr float kHeightFieldConvexEdgeThreshold = 4.0f;

    // With a count of 33, -1 gives 0 and 33 gives 32. A count of 0 can give -1, so callers must
    // rule out an empty grid first.
    int ClampIndex(int value, int count) { return value < 0 ? 0 : (value >= count ? count - 1 : value); }

    // The heightmap a neighbour side names, or null when there is none or its data is gone.
    const Heightmap* NeighborHeightmap(const HeightmapNeighbors* links, int side)
    {
        if (links == nullptr || links->sides[side] == nullptr)
            return nullptr;
        // The neighbour's data is looked up by instance ID on each call instead of being held by
        // pointer, so data that no longer exists comes back as null.
        TerrainData* data = PPtr<TerrainData>::FromInstanceID(links->sides[side]->terrainData).Get();
        return data != nullptr ? &data->GetHeightmap() : nullptr;
    }

    // Whether a stored sample count fits memory: the grid is asked of the manager without the
    // out-of-memory abort first.
    bool CanAllocateGrid(size_t sampleCount)
    {
        // The block serves only as a question and is returned at once, so it is not held while the
        // real grid is allocated.
        void* probe = AllocateWithLabel(sampleCount * sizeof(int16_t), 16, kMemTerrain, kAllocateOptionMayFail, __FILE__, __LINE__);
        if (probe == nullptr)
            return false;
        FreeWithLabel(probe, kMemTerrain);
        return true;
    }
}

// Starts with no samples, and the height and normal queries return their fallback values. Even
// level count 0 calls for a grid of one patch, so this state does not satisfy HoldsInvariant until
// CheckConsistency has run.
Heightmap::Heightmap(TerrainData* owner)
    : m_Owner(owner), m_Heights(kMemTerrain), m_PrecomputedError(kMemTerrain), m_MinMaxPatchHeights(kMemTerrain),
      m_Width(0), m_Height(0), m_Levels(0), m_Thickness(1.0f), m_Scale(1.0f, 1.0f, 1.0f), m_PhysicsHeightField(nullptr)
{
}

Heightmap::~Heightmap()
{
    // The colliders keep their nodes; their own unlink later finds no links.
    m_Colliders.clear();
    ReleasePhysicsHeightField();
    m_Heights.free_memory();
    m_PrecomputedError.free_memory();
    m_MinMaxPatchHeights.free_memory();
}

template<class TransferFunction>
void Heightmap::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kStoredVersion);
    transfer.Transfer(m_Heights, "m_Heights");
    // Samples take two bytes and their number is odd, so the list ends off a 4-byte boundary: 17 x
    // 17 samples are 578 bytes, which need 2 more.
    transfer.Align();
    transfer.Transfer(m_PrecomputedError, "m_PrecomputedError");
    transfer.Transfer(m_MinMaxPatchHeights, "m_MinMaxPatchHeights");
    transfer.Transfer(m_Width, "m_Width");
    transfer.Transfer(m_Height, "m_Height");
    transfer.Transfer(m_Thickness, "m_Thickness");
    transfer.Transfer(m_Levels, "m_Levels");
    transfer.Transfer(m_Scale, "m_Scale");
    // Comes after the last field, since recomputing needs the heights, the level count and both
    // sizes.
    if constexpr (TransferFunction::IsConvertingRead())
    {
        // Old files kept patch data of another kind; where the stored sizes do not hold, the
        // consistency check recomputes everything anyway.
        if (transfer.IsStoredVersionAtMost(1) && HoldsInvariant())
            RecomputePatches(0, 0, m_Width, m_Height);
    }
}

MORVA_EXPORT_TRANSFER_TEMPLATE(Heightmap)

// [SECTION] Consistency and patch data
int Heightmap::GetTotalPatchCount(int levels)
{
    if (levels < 1)
        return 1;
    // Sums the patches of all levels, 4^levels + ... + 4 + 1, in closed form. For 2 levels, (64 -
    // 1) / 3 = 21 = 16 + 4 + 1. The shift is done in 64 bits.
    return (int)((((int64_t)1 << (2 * (levels + 1))) - 1) / 3);
}

int Heightmap::GetPatchIndex(int px, int pz, int level) const
{
    // Levels follow one another with the finest first, each row by row along x. With 2 levels,
    // patch (1, 0) of level 1 comes after the 16 patches of level 0, at 16 + 1 = 17.
    int offset = 0;
    for (int l = 0; l < level; ++l)
    {
        const int n = GetPatchCountPerSide(l);
        offset += n * n;
    }
    return offset + px + pz * GetPatchCountPerSide(level);
}

bool Heightmap::HoldsInvariant() const
{
    // Checked first, because the level count is used as a shift below.
    if (m_Levels < 0 || m_Levels > kMaxLevels)
        return false;
    const int size = kPatchSize * (1 << m_Levels) + 1;
    const size_t patches = (size_t)GetTotalPatchCount(m_Levels);
    // There is one error per patch but two heights, lowest and highest. One level means 33 x 33 =
    // 1089 samples, 5 errors and 10 range values.
    return m_Width == size && m_Height == size && m_Heights.size() == (size_t)size * (size_t)size &&
           m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches;
}

void Heightmap::CheckConsistency()
{
    if (m_Levels < 0 || m_Levels > kMaxLevels)
    {
        char message[96];
        snprintf(message, sizeof(message), "Heightmap level count %d is out of range.", (int)m_Levels);
        ErrorStringObject(message, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
        // Falls back to a single patch. Width and height are not consulted, as they are derived
        // from the level count further down.
        m_Levels = 0;
    }
    int size = kPatchSize * (1 << m_Levels) + 1;
    size_t samples = (size_t)size * (size_t)size;
    // Memory is probed only when the grid has to be resized. A list of the right size is already
    // in memory.
    if (m_Heights.size() != samples && !heightmap_detail::CanAllocateGrid(samples))
    {
        char message[128];
        snprintf(message, sizeof(message), "Insufficient memory for a terrain height grid of %d levels.", (int)m_Levels);
        ErrorStringObject(message, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
        m_Levels = 0;
        size = kPatchSize + 1;
        samples = (size_t)size * (size_t)size;
    }
    m_Width = m_Height = size;
    if (m_Heights.size() != samples)
    {
        // The old list is released before the new one is made, so both are never held at once.
        // Heights of the wrong number cannot be assigned to positions, so the grid restarts flat
        // at 0.
        m_Heights.free_memory();
        m_Heights.resize(samples, 0, true);
    }
    const size_t patches = (size_t)GetTotalPatchCount(m_Levels);
    if (m_PrecomputedError.size() == patches && m_MinMaxPatchHeights.size() == 2 * patches)
        return;
    // Both arrays need their full size before the recomputation, which writes to them by patch
    // index.
    m_PrecomputedError.resize(patches, 0.0f, true);
    m_MinMaxPatchHeights.resize(2 * patches, 0.0f, true);
    RecomputePatches(0, 0, m_Width, m_Height);
}

void Heightmap::RecomputePatches(int x, int z, int width, int height)
{
    // The order of levels matters: RecomputeMinMaxHeight reads the ranges of level - 1, so those
    // must already be up to date.
    for (int level = 0; level <= m_Levels; ++level)
    {
        const int step = 1 << level;
        const int span = kPatchSize * step;
        const int n = GetPatchCountPerSide(level);
        for (int pz = 0; pz < n; ++pz)
        {
            // The far edge counts one vertex step further than it lies.
            if (span * pz > z + height || (kPatchSize * pz + kPatchVertices) * step < z)
                continue;
            for (int px = 0; px < n; ++px)
            {
                // Neighbouring patches share a line of samples, so a change on that line must
                // reach both. For a change at x = 16 of width 1 on level 0, patch 0 passes since
                // 17 is not below 16, patch 1 passes since 16 is not above 17, and patch 2,
                // starting at 32, is skipped.
                if (span * px > x + width || (kPatchSize * px + kPatchVertices) * step < x)
                    continue;
                m_PrecomputedError[(size_t)GetPatchIndex(px, pz, level)] = ComputeMaximumHeightError(px, pz, level);
                RecomputeMinMaxHeight(px, pz, level);
            }
        }
    }
}

// Finds the largest vertical distance between the full grid and the surface spanned by the patch's
// own, coarser vertices, as a fraction of kMaxHeight. Level 0 uses every sample, so its error is
// 0.
float Heightmap::ComputeMaximumHeightError(int px, int pz, int level) const
{
    if (level == 0)
        return 0.0f;
    const int s = 1 << level;
    const int span = kPatchSize * s;
    const int count = span + 1;
    const int x0 = span * px;
    const int z0 = span * pz;
    const float inverse = 1.0f / (float)s;
    // Per sample along z: its cell's h00 and slopes (the four coefficients of the bilinear
    // cell, made at each coarse vertex along x and reused until the next), and dz.
    float* rows = static_cast<float*>(AllocateWithLabel(sizeof(float) * 5 * (size_t)(count + 3), 16, kMemTempAlloc));
    float* h00 = rows;
    float* ax = h00 + count + 3;
    float* az = ax + count + 3;
    float* axz = az + count + 3;
    float* dzf = axz + count + 3;
    // The last sample belongs to the end of the last cell, as no further cell begins there. With s
    // = 4 and a span of 64, sample 63 gets 3 and sample 64 gets 4, not 0.
    for (int j = 0; j < count; ++j)
        dzf[j] = (float)(j == span ? s : j % s);
    float largest = 0.0f;
    for (int i = 0; i <= span; ++i)
    {
        // At the far edge dx is s rather than 0, so the coefficients of the previous cells are
        // kept. Rebuilding them there would read samples at x + s, outside the patch and possibly
        // outside the grid.
        const int dx = i == span ? s : i % s;
        const int x = x0 + i;
        if (dx == 0)
            for (int c = 0; c < kPatchSize; ++c)
            {
                const int z = z0 + c * s;
                const float a = Sample(x, z), b = Sample(x + s, z), d = Sample(x, z + s), e = Sample(x + s, z + s);
                // Makes the cell's surface a + dx * ca + dz * cz + dx * dz * cxz. With s = 2 and
                // corners a = 0, b = 4, d = 0, e = 8 this gives ca = 2, cz = 0, cxz = 1, and at dx
                // = dz = 2 the sum is 4 + 4 = 8, which is e.
                const float ca = (b - a) * inverse, cz = (d - a) * inverse, cxz = (e - d - b + a) * inverse * inverse;
                // The last cell fills one entry more than the others, for the vertex on the far
                // edge.
                for (int j = c * s; j < (c + 1) * s + (c == kPatchSize - 1 ? 1 : 0); ++j)
                    h00[j] = a, ax[j] = ca, az[j] = cz, axz[j] = cxz;
            }
        // Coarse vertices (dx = dz = 0) lie on their surface: they add 0 to the maximum.
        const int16_t* column = m_Heights.data() + (size_t)x * (size_t)m_Height + (size_t)z0;
        const float dxf = (float)dx;
        int j = 0;
#if defined(__SSE2__)
        const __m128 dx4 = _mm_set1_ps(dxf);
        // Clearing the top bit of a float gives its absolute value.
        const __m128 signMask = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        __m128 largest4 = _mm_setzero_ps();
        // Takes only full groups of four, so no read passes the end of the column. Of 33 samples
        // 32 are done here and the last one in the plain loop below.
        for (; j + 4 <= count; j += 4)
        {
            const __m128 dz4 = _mm_loadu_ps(dzf + j);
            const __m128 surface =
                _mm_add_ps(_mm_add_ps(_mm_add_ps(_mm_loadu_ps(h00 + j), _mm_mul_ps(dx4, _mm_loadu_ps(ax + j))),
                                      _mm_mul_ps(dz4, _mm_loadu_ps(az + j))),
                           _mm_mul_ps(_mm_mul_ps(dx4, dz4), _mm_loadu_ps(axz + j)));
            const __m128i packed = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(column + j));
            // Pairing each sample with itself puts it in the upper half of a 32-bit lane, and the
            // arithmetic shift brings it down with its sign. For -2, 0xFFFEFFFE becomes -2 again.
            const __m128 samples = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_unpacklo_epi16(packed, packed), 16));
            largest4 = _mm_max_ps(largest4, _mm_and_ps(_mm_sub_ps(surface, samples), signMask));
        }
        float lanes[4];
        _mm_storeu_ps(lanes, largest4);
        for (float lane : lanes)
            largest = lane > largest ? lane : largest;
#endif
        // Finishes what the vector loop left over, or does the whole column where SSE2 is not
        // available, since j is then still 0.
        for (; j < count; ++j)
        {
            const float surface = h00[j] + dxf * ax[j] + dzf[j] * az[j] + (dxf * dzf[j]) * axz[j];
            const float difference = fabsf(surface - (float)column[j]);
            largest = difference > largest ? difference : largest;
        }
    }
    FreeWithLabel(rows, kMemTempAlloc);
    return largest / kMaxHeight;
}

void Heightmap::RecomputeMinMaxHeight(int px, int pz, int level)
{
    const size_t index = (size_t)GetPatchIndex(px, pz, level);
    float low, high;
    if (level == 0)
    {
        // Each starts at the opposite end of the 16-bit range, so the first sample replaces both.
        int lowest = 32767, highest = -32768;
        for (int i = 0; i < kPatchVertices; ++i)
        {
            const int16_t* column = m_Heights.data() + (size_t)(kPatchSize * px + i) * (size_t)m_Height + (size_t)(kPatchSize * pz);
            int j = 0;
#if defined(__SSE2__)
            // Sixteen of the seventeen at once, the last one below.
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + 8));
            // Inside this block low and high are vectors and hide the floats declared above. The
            // floats are set only after the loop.
            __m128i low = _mm_min_epi16(a, b), high = _mm_max_epi16(a, b);
            // Folds eight lanes into one by comparing the vector with itself rearranged: first its
            // halves swapped, then neighbouring 32-bit parts, then neighbouring 16-bit parts. Lane
            // 0 then holds the result for all sixteen samples.
            low = _mm_min_epi16(low, _mm_shuffle_epi32(low, 0x4E));
            high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0x4E));
            low = _mm_min_epi16(low, _mm_shuffle_epi32(low, 0xB1));
            high = _mm_max_epi16(high, _mm_shuffle_epi32(high, 0xB1));
            low = _mm_min_epi16(low, _mm_shufflelo_epi16(low, 0xB1));
            high = _mm_max_epi16(high, _mm_shufflelo_epi16(high, 0xB1));
            // The extraction returns the 16 bits without their sign, so -1 would come out as
            // 65535. The cast brings the sign back.
            const int lane0 = (int16_t)_mm_extract_epi16(low, 0), lane1 = (int16_t)_mm_extract_epi16(high, 0);
            lowest = lane0 < lowest ? lane0 : lowest;
            highest = lane1 > highest ? lane1 : highest;
            j = 16;
#endif
            for (; j < kPatchVertices; ++j)
            {
                const int value = column[j];
                lowest = value < lowest ? value : lowest;
                highest = value > highest ? value : highest;
            }
        }
        low = (float)lowest / kMaxHeight;
        high = (float)highest / kMaxHeight;
    }
    else
    {
        low = INFINITY, high = -INFINITY;
        for (int child = 0; child < 4; ++child)
        {
            // The two bits of child select the half along x and along z: child 3 of patch (1, 0)
            // is patch (3, 1) one level finer. Merging children rather than reading coarse
            // vertices keeps peaks between those vertices inside the range.
            const size_t c = 2 * (size_t)GetPatchIndex(2 * px + (child & 1), 2 * pz + (child >> 1), level - 1);
            low = fminf(low, m_MinMaxPatchHeights[c]);
            high = fmaxf(high, m_MinMaxPatchHeights[c + 1]);
        }
    }
    m_MinMaxPatchHeights[2 * index] = low;
    m_MinMaxPatchHeights[2 * index + 1] = high;
}

float Heightmap::GetPrecomputedError(int px, int pz, int level) const
{
    // The stored error does not include the scale, so a new vertical scale needs no recomputation.
    // An error of 0.01 at a scale of 600 is 6 units.
    return m_PrecomputedError[(size_t)GetPatchIndex(px, pz, level)] * m_Scale.y;
}

AABB Heightmap::GetPatchBounds(int px, int pz, int level) const
{
    const float span = (float)(kPatchSize * (1 << level));
    const float x0 = span * (float)px * m_Scale.x, x1 = span * (float)(px + 1) * m_Scale.x;
    const float z0 = span * (float)pz * m_Scale.z, z1 = span * (float)(pz + 1) * m_Scale.z;
    const size_t index = 2 * (size_t)GetPatchIndex(px, pz, level);
    const float low = m_MinMaxPatchHeights[index] * m_Scale.y, high = m_MinMaxPatchHeights[index + 1] * m_Scale.y;
    // The box is given as centre and half size: heights from 10 to 14 give 12 and 2. A flat patch
    // gets 0.0001 instead, so the box never has zero thickness.
    const float extentY = (high - low) * 0.5f;
    return AABB(Vector3f((x0 + x1) * 0.5f, (low + high) * 0.5f, (z0 + z1) * 0.5f),
                Vector3f((x1 - x0) * 0.5f, extentY > 0.0001f ? extentY : 0.0001f, (z1 - z0) * 0.5f));
}

// [SECTION] Queries
float Heightmap::GetHeight(int x, int z) const
{
    // Before the sizes have been brought into agreement the index arithmetic could point outside
    // the list, so such a grid reads as flat.
    if (m_Heights.empty() || m_Heights.size() != (size_t)m_Width * (size_t)m_Height)
        return 0.0f;
    // Positions outside the grid take the height of the nearest border sample. The normals and the
    // interpolation depend on this when they ask for samples one step too far.
    x = heightmap_detail::ClampIndex(x, m_Width);
    z = heightmap_detail::ClampIndex(z, m_Height);
    return (float)Sample(x, z) * m_Scale.y / kMaxHeight;
}

float Heightmap::GetHeightWithNeighbors(int x, int z, const HeightmapNeighbors* links) const
{
    using heightmap_detail::NeighborHeightmap;
    const Heightmap* current = this;
    // The x step is resolved first and replaces links with the neighbour's own, so a position
    // beyond a corner is reached in two steps, for example left and then down. Where a side has no
    // neighbour, the coordinate stays as it is and the final GetHeight holds it to the border.
    if (x < 0)
        if (const Heightmap* next = NeighborHeightmap(links, HeightmapNeighbors::kLeft))
        {
            links = links->sides[HeightmapNeighbors::kLeft];
            current = next;
            // Neighbouring terrains share their border line, so -1 is not the neighbour's last
            // column but the one before. With a width of 33, -1 becomes 31, because its column 32
            // is column 0 here.
            x += next->m_Width - 1;
        }
    if (x >= current->m_Width)
        if (const Heightmap* next = NeighborHeightmap(links, HeightmapNeighbors::kRight))
        {
            // Uses the width of the grid being left, so it has to come before current changes.
            // With a width of 33, x = 33 becomes 1, as column 0 is the shared one.
            x += 1 - current->m_Width;
            links = links->sides[HeightmapNeighbors::kRight];
            current = next;
        }
    if (z < 0)
        if (const Heightmap* next = NeighborHeightmap(links, HeightmapNeighbors::kBottom))
        {
            links = links->sides[HeightmapNeighbors::kBottom];
            current = next;
            z += next->m_Height - 1;
        }
    if (z >= current->m_Height)
        if (const Heightmap* next = NeighborHeightmap(links, HeightmapNeighbors::kTop))
        {
            z += 1 - current->m_Height;
            current = next;
        }
    return current->GetHeight(x, z);
}

namespace heightmap_detail
{
    // (-gx, 8, -gz) normalized from the eight surrounding heights.
    template<class HeightAt>
    Vector3f SobelNormal(int x, int z, const Vector3f& scale, HeightAt height)
    {
        // The weights 1, 2, 1 add up to 4 and the two sides lie two samples apart, so the result
        // is 8 times the slope. That is why the normal's y part is 8: a slope of 1 along x gives
        // (-8, 8, 0), which leans by 45 degrees.
        const float gx = ((height(x + 1, z - 1) + 2.0f * height(x + 1, z) + height(x + 1, z + 1)) -
                          (height(x - 1, z - 1) + 2.0f * height(x - 1, z) + height(x - 1, z + 1))) / scale.x;
        const float gz = ((height(x - 1, z + 1) + 2.0f * height(x, z + 1) + height(x + 1, z + 1)) -
                          (height(x - 1, z - 1) + 2.0f * height(x, z - 1) + height(x + 1, z - 1))) / scale.z;
        // The 64 is the square of that 8. It keeps the length at 8 or more, so the divisions
        // cannot meet a zero, even on flat ground.
        const float length = sqrtf(gx * gx + 64.0f + gz * gz);
        return Vector3f(-gx / length, 8.0f / length, -gz / length);
    }
}

Vector3f Heightmap::CalculateNormalWithNeighbors(int x, int z, const HeightmapNeighbors* links) const
{
    // Heights across the border come from the adjoining terrain, so both terrains see the same
    // surroundings along their shared line and their normals can agree there.
    return heightmap_detail::SobelNormal(x, z, m_Scale, [&](int a, int b) { return GetHeightWithNeighbors(a, b, links); });
}

Vector3f Heightmap::CalculateNormalSobel(int x, int z) const
{
    // Uses this grid alone. Beyond the border the edge heights repeat, so on the border itself
    // only one of the two steps adds to the slope across it.
    return heightmap_detail::SobelNormal(x, z, m_Scale, [&](int a, int b) { return GetHeight(a, b); });
}

namespace heightmap_detail
{
    // The cell and the position inside it along one axis. The position is first held to the
    // grid, so that outside [0, 1] (and for NaN) the border heights come back rather than an
    // extrapolation of the first or last cell.
    void CellOf(float t, int count, int& cell, float& inside)
    {
        float f = (float)(count - 1) * t;
        // Written as a negated comparison so that NaN, for which every comparison is false, also
        // becomes 0.
        if (!(f > 0.0f))
            f = 0.0f;
        if (f > (float)(count - 1))
            f = (float)(count - 1);
        // The value is not negative here, so dropping the fraction rounds down. At t = 1 with 33
        // samples the cell is 32 and the rest 0; callers then also ask for sample 33, which
        // GetHeight turns into 32.
        cell = (int)f;
        inside = f - (float)cell;
    }
}

float Heightmap::GetInterpolatedHeight(float u, float v) const
{
    if (m_Width < 1 || m_Height < 1)
        return 0.0f;
    int x0, z0;
    float tx, tz;
    heightmap_detail::CellOf(u, m_Width, x0, tx);
    heightmap_detail::CellOf(v, m_Height, z0, tz);
    const float h00 = GetHeight(x0, z0), h10 = GetHeight(x0 + 1, z0);
    const float h01 = GetHeight(x0, z0 + 1), h11 = GetHeight(x0 + 1, z0 + 1);
    // The cell is split into two triangles along the diagonal from h00 to h11, and this is the one
    // containing h10. With h00 = 0, h10 = 4, h11 = 8, tx = 0.75 and tz = 0.25 the height is 3 + 1
    // = 4. On the diagonal both formulas give the same value, so the surface has no step.
    if (tx > tz)
        return h00 + tx * (h10 - h00) + tz * (h11 - h10);
    return h00 + tz * (h01 - h00) + tx * (h11 - h01);
}

Vector3f Heightmap::GetInterpolatedNormal(float u, float v) const
{
    if (m_Width < 1 || m_Height < 1)
        return Vector3f(0.0f, 1.0f, 0.0f);
    int x0, z0;
    float tx, tz;
    heightmap_detail::CellOf(u, m_Width, x0, tx);
    heightmap_detail::CellOf(v, m_Height, z0, tz);
    const Vector3f n00 = CalculateNormalSobel(x0, z0), n10 = CalculateNormalSobel(x0 + 1, z0);
    const Vector3f n01 = CalculateNormalSobel(x0, z0 + 1), n11 = CalculateNormalSobel(x0 + 1, z0 + 1);
    // Blending unit normals gives a shorter vector wherever they differ, so the result is
    // normalized again below.
    const Vector3f n = (n00 * (1.0f - tx) + n10 * tx) * (1.0f - tz) + (n01 * (1.0f - tx) + n11 * tx) * tz;
    const float length = sqrtf(n.x * n.x + n.y * n.y + n.z * n.z);
    return length > 0.0f ? Vector3f(n.x / length, n.y / length, n.z / length) : n;
}

void Heightmap::FillPatchVertices(void* destination, size_t stride, int px, int pz, int level) const
{
    uint8_t* out = static_cast<uint8_t*>(destination);
    const int step = 1 << level;
    const float heightScale = m_Scale.y / kMaxHeight;
    // Writes 17 x 17 = 289 positions with z running fastest, each 12 bytes long and stride bytes
    // after the last. The destination must have room for all of them, and index data must follow
    // this order.
    for (int i = 0; i < kPatchVertices; ++i)
        for (int j = 0; j < kPatchVertices; ++j, out += stride)
        {
            const int x = (kPatchSize * px + i) * step, z = (kPatchSize * pz + j) * step;
            const float position[3] = {(float)step * m_Scale.x * (float)(kPatchSize * px + i),
                                       (float)Sample(x, z) * heightScale,
                                       (float)step * m_Scale.z * (float)(kPatchSize * pz + j)};
            memcpy(out, position, sizeof(position));
        }
}

void Heightmap::FillPatchVerticesNormalsUVs(void* positions, size_t positionStride, void* normals, size_t normalStride,
                                            void* uvs, size_t uvStride, int px, int pz, int level,
                                            const HeightmapNeighbors* links) const
{
    FillPatchVertices(positions, positionStride, px, pz, level);
    uint8_t* normalOut = static_cast<uint8_t*>(normals);
    uint8_t* uvOut = static_cast<uint8_t*>(uvs);
    const int step = 1 << level;
    // Texture coordinates run from 0 to 1 over the whole terrain, not over a patch. With a width
    // of 33, the last vertex of patch 1 on level 0 gets 16/32 + 16/32 = 1.
    const float du = 1.0f / (float)(m_Width - 1), dv = 1.0f / (float)(m_Height - 1);
    for (int i = 0; i < kPatchVertices; ++i)
        for (int j = 0; j < kPatchVertices; ++j, normalOut += normalStride, uvOut += uvStride)
        {
            // The normal is taken from directly adjoining samples of the full grid on every level,
            // so a vertex keeps its normal when its patch changes level.
            const Vector3f n = CalculateNormalWithNeighbors((kPatchSize * px + i) * step, (kPatchSize * pz + j) * step, links);
            const float normal[3] = {n.x, n.y, n.z};
            memcpy(normalOut, normal, sizeof(normal));
            const float uv[2] = {(float)(kPatchSize * px * step) * du + (float)(step * i) * du,
                                 (float)(kPatchSize * pz * step) * dv + (float)(step * j) * dv};
            memcpy(uvOut, uv, sizeof(uv));
        }
}

Vector3f Heightmap::GetSize() const
{
    // The samples are the corners of the cells, so 33 of them at a scale of 2 cover 64 units.
    return Vector3f(m_Scale.x * (float)(m_Width - 1), m_Scale.y, m_Scale.z * (float)(m_Height - 1));
}

// [SECTION] Physics
void Heightmap::AwakeAfterLoad()
{
    // The physics height field is not among the stored fields and has to be built from the samples
    // after each load.
    RecreatePhysicsHeightField();
}

void Heightmap::ReleasePhysicsHeightField()
{
    if (m_PhysicsHeightField != nullptr)
        m_PhysicsHeightField->release();
    // With the pointer cleared, a second call does nothing, so rebuilding and the destructor can
    // both call this.
    m_PhysicsHeightField = nullptr;
}

void Heightmap::RecreatePhysicsHeightField()
{
    IPhysics* physics = GetIPhysics();
    if (physics == nullptr)
        return;
    // The old field goes first. If building the samples fails below, the terrain is left without
    // one instead of keeping outdated heights.
    ReleasePhysicsHeightField();
    physicskit::HeightFieldDesc desc;
    if (!BuildHeightFieldSamples(desc))
        return;
    m_PhysicsHeightField = physics->CreateHeightField(desc);
    // On success BuildHeightFieldSamples hands its buffer to this method, which has to free it
    // once the field is made. On failure there is nothing to free.
    FreeWithLabel(const_cast<void*>(desc.samples.data), kMemTempAlloc);
}

bool Heightmap::BuildHeightFieldSamples(physicskit::HeightFieldDesc& desc) const
{
    // Negative sizes count as 0, since converting them to size_t would give an enormous number.
    const size_t count = (size_t)(m_Width > 0 ? m_Width : 0) * (size_t)(m_Height > 0 ? m_Height : 0);
    const size_t bytes = 4 * count;
    if (count == 0)
        return false;
    uint32_t* words = static_cast<uint32_t*>(AllocateWithLabel(bytes, 16, kMemTempAlloc, kAllocateOptionMayFail, __FILE__, __LINE__));
    if (words == nullptr)
    {
        char message[128];
        snprintf(message, sizeof(message), "Insufficient memory for allocating terrain physics data of %lld bytes",
                 (long long)bytes);
        ErrorStringObject(message, m_Owner != nullptr ? m_Owner->GetInstanceID() : 0);
        return false;
    }
    // The sizes are the checked ones after loading; anything else would read past the samples.
    if (m_Heights.size() != count)
    {
        FreeWithLabel(words, kMemTempAlloc);
        return false;
    }
    // The detour through uint16_t keeps a negative height from spreading its sign into the upper
    // half, where the material bits are. For -1 the word is 0x0080FFFF.
    for (size_t i = 0; i < count; ++i)
        words[i] = (uint32_t)(uint16_t)m_Heights[i] | heightmap_detail::kHeightFieldTessellationBit;
    // A row is one x and its columns run along z, the same order as m_Heights, so the words are
    // copied straight across without transposing.
    desc.nbRows = (uint32_t)m_Width;
    desc.nbColumns = (uint32_t)m_Height;
    desc.samples.count = (uint32_t)count;
    desc.samples.stride = 4;
    desc.samples.data = words;
    desc.thickness = -m_Thickness;
    desc.convexEdgeThreshold = heightmap_detail::kHeightFieldConvexEdgeThreshold;
    return true;
}
