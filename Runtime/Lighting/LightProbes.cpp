/*
 * Stores baked light probes and finds which cell of their tetrahedral mesh holds a position, with
 * the weights for blending its probes. A search walks from cell to neighbouring cell, starting at
 * the caller's last index; inner cells use a stored matrix, while outer cells solve a polynomial
 * for how far the hull triangle must move along its rays to reach the position. The transfer
 * functions read and write the asset and then fire the probe-change event, as
 * SetRealtimeCoefficients does. Probe sets are found by hash through arrays that must be sorted,
 * and tree probe ranges live only at run time.
 */
#include "Runtime/Lighting/LightProbes.h"

#include <math.h>

#include <algorithm>
#include <type_traits>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Renderers/LightmapSettings.h"

MORVA_ATTACH_CLASS(LightProbes, 258);

namespace
{
    // One of the occlusion record's fixed arrays: a count, then that many elements. Writers
    // store all four; reads keep at most four, consume the rest and leave unread slots at
    // their default.
    template<class T, int N, class TransferFunction>
    void TransferFixedSlots(TransferFunction& transfer, T (&slots)[N], const char* name, T defaultValue)
    {
        static_assert(std::is_arithmetic_v<T> && (sizeof(T) == 4 || sizeof(T) == 1));
        // The slots are plain numbers, so a pass over object references has nothing to visit.
        if constexpr (TransferFunction::IsRemapPPtrTransfer())
            return;
        else if constexpr (TransferFunction::IsTypeTreeTransfer())
        {
            // Describes the layout only: one sample element stands for the whole array.
            transfer.BeginTransfer(name, "staticvector", slots, kNoMetaFlags);
            transfer.BeginArrayTransfer("Array", "Array", nullptr, kNoMetaFlags);
            T element = T();
            transfer.Transfer(element, "data");
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else if constexpr (TransferFunction::IsConvertingRead())
        {
            // Defaults go in first, so a missing field or a short array needs no further handling.
            for (int i = 0; i < N; ++i)
                slots[i] = defaultValue;
            ConversionFunction converter = nullptr;
            const int found = transfer.BeginTransfer(name, "staticvector", &converter);
            if (found == kStoredFieldMissing)
                return;
            int32_t stored = N;
            if (found < 0 || !transfer.BeginArrayTransfer("Array", "Array", stored))
            {
                // The field was opened even though its array could not be, so it must still be
                // closed; a missing field was never opened and returns without this.
                transfer.EndTransfer();
                return;
            }
            // A negative stored count keeps nothing, and one above N is cut to N so the loop stays
            // inside slots.
            const int kept = stored <= 0 ? 0 : stored < N ? stored : N;
            for (int i = 0; i < kept; ++i)
                transfer.Transfer(slots[i], "data");
            transfer.EndArrayTransfer();
            transfer.EndTransfer();
        }
        else if constexpr (TransferFunction::IsReading())
        {
            for (int i = 0; i < N; ++i)
                slots[i] = defaultValue;
            int32_t stored = 0;
            transfer.TransferBasicData(stored);
            CachedReader& reader = transfer.GetCachedReader();
            // A negative count is corrupt data, as is one beyond the bytes left.
            if (stored < 0)
            {
                // A length no stream can hold makes the reader's own check fail, so a negative
                // count takes the same error path as one that is too long.
                reader.CheckReadLength(UINT64_MAX);
                return;
            }
            // Checked for the full stored count before anything is read, since the surplus is
            // skipped further down.
            if (!reader.CheckReadLength((uint64_t)stored * sizeof(T)))
                return;
            const int kept = stored < N ? stored : N;
            for (int i = 0; i < kept; ++i)
            {
                if constexpr (sizeof(T) == 1)
                    slots[i] = (T)reader.ReadByte();
                else
                    transfer.TransferBasicData(slots[i]);
            }
            // Leaves the reader at the next field. With six stored 4-byte values, four are read
            // and 8 bytes are skipped.
            reader.Skip((int64_t)(stored - kept) * (int64_t)sizeof(T));
        }
        else
        {
            int32_t stored = N;
            transfer.TransferBasicData(stored);
            for (int i = 0; i < N; ++i)
            {
                if constexpr (sizeof(T) == 1)
                    transfer.GetCachedWriter().WriteByte((uint8_t)slots[i]);
                else
                    transfer.TransferBasicData(slots[i]);
            }
        }
    }

    void FireLightProbesUpdated()
    {
        GetEngineCallbacks().lightProbesUpdated.Invoke();
    }

    // Binary search, so map must be sorted by ProbeSetHashLess; in an unsorted map a present hash
    // can be missed. The result points into map and is good only until map changes.
    template<class Pair>
    const Pair* FindByHash(const dynamic_array<Pair>& map, const Hash128& hash)
    {
        const Pair* found = std::lower_bound(map.begin(), map.end(), hash, [](const Pair& entry, const Hash128& h) {
            return ProbeSetHashLess(entry.first, h);
        });
        // lower_bound returns the first entry not less than hash, which may be a different hash,
        // so equality is tested separately.
        return found != map.end() && found->first == hash ? found : nullptr;
    }
}

// [SECTION] Records
void LightProbeOcclusion::SetDefault()
{
    // These defaults match the ones Transfer passes for unread slots, so an empty record and a
    // partly read one agree. Change both together.
    for (int i = 0; i < kSlotCount; ++i)
    {
        m_ProbeOcclusionLightIndex[i] = -1;
        m_Occlusion[i] = 1.0f;
        m_OcclusionMaskChannel[i] = -1;
    }
}

template<class TransferFunction>
void LightProbeOcclusion::Transfer(TransferFunction& transfer)
{
    // The plain binary branches ignore the names, so the order of these calls is the stored
    // layout.
    TransferFixedSlots(transfer, m_ProbeOcclusionLightIndex, "m_ProbeOcclusionLightIndex", (int32_t)-1);
    TransferFixedSlots(transfer, m_Occlusion, "m_Occlusion", 1.0f);
    TransferFixedSlots(transfer, m_OcclusionMaskChannel, "m_OcclusionMaskChannel", (int8_t)-1);
}

LightProbeData::LightProbeData()
    : m_Tetrahedralization{dynamic_array<Tetrahedron>(kMemRenderer), dynamic_array<Vector3f>(kMemRenderer)},
      m_ProbeSets(kMemRenderer), m_Positions(kMemRenderer), m_NonTetrahedralizedProbeSetIndexMap(kMemRenderer)
{
}

template<class TransferFunction>
void LightProbeData::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Tetrahedralization, "m_Tetrahedralization");
    transfer.Transfer(m_ProbeSets, "m_ProbeSets");
    transfer.Transfer(m_Positions, "m_Positions");
    transfer.TransferWithTypeString(m_NonTetrahedralizedProbeSetIndexMap, "m_NonTetrahedralizedProbeSetIndexMap", "map");
}

// [SECTION] Probe-set lookups
void BuildProbeSetIndexMap(const LightProbeData& data, ProbeSetIndexMap& out)
{
    out.clear();
    for (const ProbeSetIndex& set : data.m_ProbeSets)
        out.push_back(ProbeSetHashPair<ProbeSetIndex>{set.m_Hash, set});
    // FindByHash depends on this order. The sort is not stable, so with duplicate hashes it is
    // unspecified which set a lookup returns.
    std::sort(out.begin(), out.end(), [](const ProbeSetHashPair<ProbeSetIndex>& a,
                                         const ProbeSetHashPair<ProbeSetIndex>& b) {
        return ProbeSetHashLess(a.first, b.first);
    });
}

// Returns -1 for an unknown hash. The map must come from BuildProbeSetIndexMap or be sorted the
// same way.
int FindProbeSetOffset(const ProbeSetIndexMap& map, const Hash128& hash)
{
    const ProbeSetHashPair<ProbeSetIndex>* found = FindByHash(map, hash);
    return found != nullptr ? found->second.m_Offset : -1;
}

// [SECTION] Search
float SolveHullCubic(float a, float b, float c)
{
    // 2 pi and 4 pi as the single-precision values the baked data was made with.
    const double kTwoPi = 6.2831854820251465;
    const double kFourPi = 12.566370964050293;
    // Solves t^3 + a t^2 + b t + c = 0. Putting t = y - A removes the square term and leaves y^3 +
    // 3B y + 2D = 0; the sign of C + D*D then tells one real root from three.
    const double A = (double)a / 3.0;
    const double B = (double)b / 3.0 - A * A;
    const double C = B * B * B;
    const double D = A * A * A - A * (double)b / 2.0 + (double)c / 2.0;
    if (C + D * D > 0.0)
    {
        double q = sqrt(C + D * D) - D;
        // q vanishes when B does and D > 0 (t^3 + c with c > 0): the other sign of the
        // square root gives the same root without dividing by zero.
        if (q == 0.0)
            q = -sqrt(C + D * D) - D;
        // pow gives NaN for a negative base with a fractional exponent, so the cube root is taken
        // of the magnitude and the sign put back.
        const double E = q < 0.0 ? -pow(-q, 1.0 / 3.0) : pow(q, 1.0 / 3.0);
        return (float)(E - A - B / E);
    }
    // Three real roots, found by trigonometry. For a = -6, b = 3, c = 10: A = -2, B = -3, D = 0,
    // so theta is a right angle, m is about 3.464 and the roots are 5, -1 and 2.
    const double r = sqrt(-C);
    const double theta = acos(-D / r);
    const double rootR = pow(r, 1.0 / 3.0);
    const double m = rootR - B / rootR;
    const double roots[3] = {m * cos(theta / 3.0) - A, m * cos((theta + kTwoPi) / 3.0) - A,
                             m * cos((theta + kFourPi) / 3.0) - A};
    // Picks the smallest root that is not negative, starting from the largest so that a candidate
    // always exists. Roots 5, -1 and 2 give 2; if all are negative, the largest is returned.
    double result = std::max(roots[0], std::max(roots[1], roots[2]));
    for (double root : roots)
        if (root >= 0.0 && root < result)
            result = root;
    return (float)result;
}

// Solves a t^2 + b t + c = 0 for outer cells whose fourth index is not -1. For a = 1, b = -1, c =
// -6 the discriminant is 25 and the result is 0.5 * (5 + 1) = 3.
float SolveHullQuadratic(float a, float b, float c)
{
    const float kEpsilon = 1e-5f;
    // Too flat for the division by a below, so it is solved as a line; if b is tiny as well, 0 is
    // returned.
    if (fabsf(a) < kEpsilon)
        return fabsf(b) > kEpsilon ? -c / b : 0.0f;
    // No real root also yields 0, which leaves the hull triangle where it is.
    const float disc = b * b - 4.0f * a * c;
    if (disc < 0.0f)
        return 0.0f;
    return (0.5f / a) * (sqrtf(disc) - b);
}

// Weights of p in the triangle p0, p1, p2, solved in two dimensions. For (0,0,0), (2,0,0), (0,2,0)
// and p = (0.5, 1, 0) the z axis is dropped, det is 4 and the weights are 0.25, 0.25 and 0.5. A
// negative weight means p lies beyond the edge opposite that vertex.
void GetBarycentricCoordinates(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p,
                               float weights[3])
{
    const Vector3f normal = Cross(p1 - p0, p2 - p0);
    const float ax = fabsf(normal.x), ay = fabsf(normal.y), az = fabsf(normal.z);
    // Project onto the plane of the two axes other than the normal's largest.
    int u = 1, v = 2;
    if (ay >= ax && ay >= az)
        u = 2, v = 0;
    else if (az >= ax && az >= ay)
        u = 0, v = 1;
    const float e1u = p1[u] - p0[u], e1v = p1[v] - p0[v];
    const float e2u = p2[u] - p0[u], e2v = p2[v] - p0[v];
    const float du = p[u] - p0[u], dv = p[v] - p0[v];
    // With these axis pairs det equals the normal's largest component, so it is as far from zero
    // as the triangle allows. It is zero for a triangle without area, where p0 then takes the
    // whole weight.
    const float det = e1u * e2v - e2u * e1v;
    if (det == 0.0f)
    {
        weights[0] = 1.0f;
        weights[1] = weights[2] = 0.0f;
        return;
    }
    const float w1 = (du * e2v - e2u * dv) / det;
    const float w2 = (e1u * dv - du * e1v) / det;
    weights[0] = 1.0f - w1 - w2;
    weights[1] = w1;
    // Taken as the remainder rather than from w2, so that the three add up to one.
    weights[2] = 1.0f - weights[0] - weights[1];
}

void CalculateOuterCellWeights(const Tetrahedron& tetrahedron, const Vector3f& position, const Vector3f vertices[3],
                               const Vector3f rays[3], float weights[4], float& t)
{
    // Tells on which side of the hull triangle the position lies. On the inner side only
    // weights[3] is negative, which sends the walk through face 3, and t holds the signed value s
    // instead of a ray distance.
    const float s = Dot(position - vertices[0], Cross(vertices[2] - vertices[0], vertices[1] - vertices[0]));
    if (s < 0.0f)
    {
        weights[0] = weights[1] = weights[2] = 0.0f;
        weights[3] = -1.0f;
        t = s;
        return;
    }
    const Matrix3x4f& e = tetrahedron.matrix;
    float coefficient[3];
    // Each matrix row is an affine function of the position and gives one polynomial coefficient.
    for (int r = 0; r < 3; ++r)
        coefficient[r] = e.Get(r, 0) * position.x + e.Get(r, 1) * position.y + e.Get(r, 2) * position.z + e.Get(r, 3);
    t = tetrahedron.indices[3] == -1 ? SolveHullCubic(coefficient[0], coefficient[1], coefficient[2])
                                     : SolveHullQuadratic(coefficient[0], coefficient[1], coefficient[2]);
    // At the solved t the triangle, moved along its rays, passes through the position, so plain
    // triangle weights apply there.
    const Vector3f q0 = vertices[0] + t * rays[0];
    const Vector3f q1 = vertices[1] + t * rays[1];
    const Vector3f q2 = vertices[2] + t * rays[2];
    GetBarycentricCoordinates(q0, q1, q2, position, weights);
    // An outer cell has no fourth probe. Zero passes the walk's test, so only the first three
    // weights can send it on.
    weights[3] = 0.0f;
}

namespace
{
    // The walk; the number of cells it examined.
    int WalkToTetrahedron(const LightProbeData& data, const Vector3f& position, int& index, float weights[4], float& t)
    {
        int examined = 0;
        const dynamic_array<Tetrahedron>& tetrahedra = data.m_Tetrahedralization.m_Tetrahedra;
        const dynamic_array<Vector3f>& rays = data.m_Tetrahedralization.m_HullRays;
        const int n = (int)tetrahedra.size();
        // The incoming index is just a hint; one that is out of range starts the walk at cell 0.
        if (index < 0 || index >= n)
            index = 0;
        if (n < 1)
            return 0;
        const uint32_t probeCount = (uint32_t)data.m_Positions.size();
        int previous = -1, beforePrevious = -1;
        // At most one step per cell, so the walk ends whatever the neighbour links say.
        for (int i = 0; i < n; ++i)
        {
            const Tetrahedron& cell = tetrahedra[index];
            ++examined;
            const bool outer = cell.indices[3] < 0;
            // Baked data is trusted for its shape, not its indices: a vertex outside the
            // positions (or a hull vertex without a ray) ends the walk.
            Vector3f p[4];
            for (int k = 0; k < (outer ? 3 : 4); ++k)
            {
                // The unsigned cast turns a negative index into a huge one, so a single comparison
                // rejects both ends of the range.
                const uint32_t vertex = (uint32_t)cell.indices[k];
                if (vertex >= probeCount || (outer && vertex >= (uint32_t)rays.size()))
                {
                    index = -1;
                    return examined;
                }
                p[k] = data.m_Positions[vertex];
            }
            if (!outer)
            {
                // The matrix takes the offset from the fourth vertex to the first three weights;
                // the fourth is what remains to one. t is left untouched for inner cells.
                const Vector3f d = position - p[3];
                const Matrix3x4f& e = cell.matrix;
                weights[0] = e.Get(0, 0) * d.x + e.Get(0, 1) * d.y + e.Get(0, 2) * d.z;
                weights[1] = e.Get(1, 0) * d.x + e.Get(1, 1) * d.y + e.Get(1, 2) * d.z;
                weights[2] = e.Get(2, 0) * d.x + e.Get(2, 1) * d.y + e.Get(2, 2) * d.z;
                weights[3] = 1.0f - weights[0] - weights[1] - weights[2];
            }
            else
            {
                const Vector3f hullRays[3] = {rays[cell.indices[0]], rays[cell.indices[1]], rays[cell.indices[2]]};
                CalculateOuterCellWeights(cell, position, p, hullRays, weights, t);
            }
            if (weights[0] >= 0.0f && weights[1] >= 0.0f && weights[2] >= 0.0f && weights[3] >= 0.0f)
                return examined;
            // Stops a walk that bounces between two cells, as rounding on a shared face can cause.
            // Going 5, 7, 5 ends at the second 5, and the slightly negative weights are returned
            // as they are.
            if (index == beforePrevious)
                return examined;
            // Leaves through the face opposite the vertex with the lowest weight. Weights (0.5,
            // -0.2, 0.9, -0.2) give face 3, since a tie goes to the later index.
            int face = 3;
            if (weights[0] < weights[1] && weights[0] < weights[2] && weights[0] < weights[3])
                face = 0;
            else if (weights[1] < weights[2] && weights[1] < weights[3])
                face = 1;
            else if (weights[2] < weights[3])
                face = 2;
            const int next = cell.neighbors[face];
            // No neighbour on that side: index becomes -1 to report that no cell was found, while
            // weights keep the values of the last cell.
            if (next < 0 || next >= n)
            {
                index = -1;
                return examined;
            }
            beforePrevious = previous;
            previous = index;
            index = next;
        }
        return examined;
    }
}

// index is both the hint and the result, so passing back the last one makes the search short for a
// position that moves little. steps may be null.
void FindTetrahedronAndWeights(const LightProbeData& data, const Vector3f& position, int& index, float weights[4],
                               float& t, int* steps)
{
    const int examined = WalkToTetrahedron(data, position, index, weights, t);
    if (steps != nullptr)
        *steps = examined;
}

// [SECTION] LightProbes
LightProbes::LightProbes(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_BakedCoefficients(kMemRenderer), m_BakedLightOcclusion(kMemRenderer)
{
}

template<class TransferFunction>
void LightProbes::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Data, "m_Data");
    transfer.Transfer(m_BakedCoefficients, "m_BakedCoefficients");
    transfer.Transfer(m_BakedLightOcclusion, "m_BakedLightOcclusion");
}

// Every kind fires the change event after its transfer; the remapping only visits the
// NamedObject part (the asset holds no references).
void LightProbes::TransferBinaryWrite(BinaryWriteTransfer& transfer)
{
    Transfer(transfer);
    FireLightProbesUpdated();
}

void LightProbes::TransferBinaryRead(BinaryReadTransfer& transfer)
{
    // The ranges are not part of the stored data and refer to the probes being replaced, so they
    // are dropped before the read.
    m_TreeProbeRanges.clear();
    Transfer(transfer);
    FireLightProbesUpdated();
}

void LightProbes::TransferSwappedBinaryRead(SwappedBinaryReadTransfer& transfer)
{
    m_TreeProbeRanges.clear();
    Transfer(transfer);
    FireLightProbesUpdated();
}

void LightProbes::TransferRemapPPtr(RemapPPtrTransfer& transfer)
{
    Super::Transfer(transfer);
    FireLightProbesUpdated();
}

void LightProbes::TransferTypeTree(TypeTreeTransfer& transfer)
{
    // Wraps the fields in a root node named "Base"; the converting read opens the same root.
    transfer.TransferWithTypeString(*this, "Base", GetTypeRecord()->className, kNoMetaFlags);
    FireLightProbesUpdated();
}

void LightProbes::TransferConvertingRead(ConvertingReadTransfer& transfer)
{
    m_TreeProbeRanges.clear();
    transfer.TransferWithTypeString(*this, "Base", GetTypeRecord()->className, kNoMetaFlags);
    FireLightProbesUpdated();
}

void LightProbes::FindNonTetrahedralizedProbeSet(const Hash128& hash, int& offset, int& size) const
{
    offset = -1;
    size = 0;
    const ProbeSetHashPair<int32_t>* found = FindByHash(m_Data.m_NonTetrahedralizedProbeSetIndexMap, hash);
    // The map's value is an index into m_ProbeSets and comes from stored data, so it is
    // range-checked before use. A failed lookup leaves offset -1 and size 0.
    if (found == nullptr || found->second < 0 || (size_t)found->second >= m_Data.m_ProbeSets.size())
        return;
    offset = m_Data.m_ProbeSets[found->second].m_Offset;
    size = m_Data.m_ProbeSets[found->second].m_Size;
}

void LightProbes::GetTreeProbeRange(InstanceID terrain, int& first, int& count) const
{
    first = -1;
    count = 0;
    for (const TreeProbeRange& range : m_TreeProbeRanges)
        if (range.terrain == terrain)
        {
            first = range.first;
            count = range.count;
            return;
        }
}

void LightProbes::SetTreeProbeRange(InstanceID terrain, int first, int count)
{
    // Updates an existing entry in place, so a terrain has at most one range and the first match
    // in GetTreeProbeRange is the only one.
    for (TreeProbeRange& range : m_TreeProbeRanges)
        if (range.terrain == terrain)
        {
            range.first = first;
            range.count = count;
            return;
        }
    m_TreeProbeRanges.push_back(TreeProbeRange{terrain, first, count});
}

void LightProbes::SetRealtimeCoefficients(const SphericalHarmonicsL2* coefficients, int count)
{
    // An array of the wrong length is ignored without firing the event. Null is accepted with any
    // count and clears the realtime coefficients.
    if (coefficients != nullptr && count != GetProbeCount())
        return;
    // No render job may still read the old array.
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->WaitForPendingJobs();
    // Only the pointer is kept, so the caller's array must stay alive until another call replaces
    // it.
    m_RealtimeCoefficients = coefficients;
    FireLightProbesUpdated();
}

LightProbes* GetSceneLightProbes()
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (settings == nullptr)
        return nullptr;
    return static_cast<LightProbes*>(settings->GetLightProbes());
}
