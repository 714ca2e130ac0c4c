#pragma once
// [SECTION] Light probe data: a scene's baked probe cloud as rendering and the realtime GI
// read it, the probe-set lookups by hash and the tetrahedral search that turns a world
// position into a cell and four weights. The LightProbes asset (LightProbes.h) owns one.
//
// Stored forms (no padding; every array an int32 count, then its elements):
//   Tetrahedron         "indices[0..3]", "neighbors[0..3]" (int), "matrix" ("e00" .. "e23"): 80 bytes
//   ProbeSetIndex       "m_Hash" (16 bytes), "m_Offset", "m_Size": 24 bytes
//   LightProbeOcclusion three "staticvector"s of 4 (int, float, SInt8), each after its count: 48 bytes
// A stored occlusion array longer than 4 keeps the first four; the rest is consumed.
//
// Pure reads; the search runs on the main thread and in jobs at once (each caller owns its
// start index). Index: [SECTION] Records, LightProbeData, Probe-set lookups, Search.

#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/Hash128.h"

// [SECTION] Records
// Twelve floats, column by column: element (r, c) at c * 3 + r. Stored row by row as
// "e00" .. "e23".
struct Matrix3x4f
{
    float m_Data[12];

    float& Get(int row, int column) { return m_Data[column * 3 + row]; }
    float Get(int row, int column) const { return m_Data[column * 3 + row]; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kNames[3][4] = {
            {"e00", "e01", "e02", "e03"}, {"e10", "e11", "e12", "e13"}, {"e20", "e21", "e22", "e23"}};
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 4; ++c)
                transfer.Transfer(Get(r, c), kNames[r][c]);
    }
    static const char* GetTypeString() { return "Matrix3x4f"; }
};

// An inner cell: four probes, the matrix mapping (P - P3) to the weights of vertices 0..2.
// An outer (hull) cell: three hull probes and a negative indices[3] (-1: the cubic solve,
// other negatives: the quadratic one); matrix row r holds the affine coefficients of the
// hull polynomial's coefficient r in the position. neighbors[k] lies across the face
// opposite vertex k.
struct Tetrahedron
{
    int32_t indices[4];
    int32_t neighbors[4];
    Matrix3x4f matrix;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        static const char* const kIndexNames[4] = {"indices[0]", "indices[1]", "indices[2]", "indices[3]"};
        static const char* const kNeighborNames[4] = {"neighbors[0]", "neighbors[1]", "neighbors[2]", "neighbors[3]"};
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(indices[i], kIndexNames[i]);
        for (int i = 0; i < 4; ++i)
            transfer.Transfer(neighbors[i], kNeighborNames[i]);
        transfer.Transfer(matrix, "matrix");
    }
    static const char* GetTypeString() { return "Tetrahedron"; }
};

struct ProbeSetTetrahedralization
{
    dynamic_array<Tetrahedron> m_Tetrahedra;
    dynamic_array<Vector3f> m_HullRays;   // per probe; only hull probes' are read

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Tetrahedra, "m_Tetrahedra");
        transfer.Transfer(m_HullRays, "m_HullRays");
    }
    static const char* GetTypeString() { return "ProbeSetTetrahedralization"; }
};

struct ProbeSetIndex
{
    Hash128 m_Hash;
    int32_t m_Offset;   // first probe of the set
    int32_t m_Size;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Hash, "m_Hash");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }
    static const char* GetTypeString() { return "ProbeSetIndex"; }
};

// Per probe, up to four lights: the light's probe-occlusion index (-1 unused), its
// occlusion here (1 unoccluded) and its shadow-mask channel (0..3, -1 none).
struct LightProbeOcclusion
{
    enum { kSlotCount = 4 };
    int32_t m_ProbeOcclusionLightIndex[kSlotCount];
    float m_Occlusion[kSlotCount];
    int8_t m_OcclusionMaskChannel[kSlotCount];

    void SetDefault();

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LightProbeOcclusion"; }
};
static_assert(sizeof(LightProbeOcclusion) == 36, "the render jobs index the records directly");

// Hash order: the first word, then the second, both unsigned.
inline bool ProbeSetHashLess(const Hash128& a, const Hash128& b)
{
    return a.u64[0] != b.u64[0] ? a.u64[0] < b.u64[0] : a.u64[1] < b.u64[1];
}

// One element of the hash-ordered maps, stored as a map's "pair".
template<class V>
struct ProbeSetHashPair
{
    Hash128 first;
    V second;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        transfer.Transfer(second, "second");
    }
    static const char* GetTypeString() { return "pair"; }
};

// Sorted by hash; second indexes the probe sets.
typedef dynamic_array<ProbeSetHashPair<int32_t>> NonTetrahedralizedProbeSetIndexMap;
// Sorted by hash (BuildProbeSetIndexMap).
typedef dynamic_array<ProbeSetHashPair<ProbeSetIndex>> ProbeSetIndexMap;

// [SECTION] LightProbeData
struct LightProbeData
{
    LightProbeData();

    ProbeSetTetrahedralization m_Tetrahedralization;
    dynamic_array<ProbeSetIndex> m_ProbeSets;
    dynamic_array<Vector3f> m_Positions;   // world space; its length is the probe count
    // Stored in hash order and kept as loaded.
    NonTetrahedralizedProbeSetIndexMap m_NonTetrahedralizedProbeSetIndexMap;

    int GetProbeCount() const { return (int)m_Positions.size(); }
    int GetTetrahedronCount() const { return (int)m_Tetrahedralization.m_Tetrahedra.size(); }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "LightProbeData"; }
};

// [SECTION] Probe-set lookups
// Empties out, appends (hash, set) for every probe set in order, sorts by hash.
void BuildProbeSetIndexMap(const LightProbeData& data, ProbeSetIndexMap& out);
// The set's first probe; -1 when the hash is not in the map.
int FindProbeSetOffset(const ProbeSetIndexMap& map, const Hash128& hash);

// [SECTION] Search
// Walks from tetrahedron index (negative or past the end: 0, written back) towards the
// cell holding position, at most once per tetrahedron; stops inside a cell (weights all
// >= 0), on stepping back to the cell of two steps before, or on a vertex or neighbour
// index outside the arrays (index -1). index ends on the last cell examined, weights and
// t (the hull parameter, outer cells only) are that cell's. Nothing is written without
// tetrahedra. steps, when given, receives the number of cells examined.
void FindTetrahedronAndWeights(const LightProbeData& data, const Vector3f& position, int& index, float weights[4],
                               float& t, int* steps = nullptr);
// The weights of an outer cell: (0, 0, 0, -1) and t = the face distance when position lies
// on the inner side of its hull face; else t solves the cell's polynomial and w0..w2 are
// the barycentric weights in the triangle of the hull probes pushed t along their rays.
void CalculateOuterCellWeights(const Tetrahedron& tetrahedron, const Vector3f& position, const Vector3f vertices[3],
                               const Vector3f rays[3], float weights[4], float& t);
// t^3 + a t^2 + b t + c = 0 in double precision: the smallest root >= 0, or the largest.
float SolveHullCubic(float a, float b, float c);
// a t^2 + b t + c = 0 in single precision; 0 without a usable root.
float SolveHullQuadratic(float a, float b, float c);
// The weights of p in the triangle (w2 = 1 - w0 - w1), solved in the axis plane of the
// normal's largest component.
void GetBarycentricCoordinates(const Vector3f& p0, const Vector3f& p1, const Vector3f& p2, const Vector3f& p,
                               float weights[3]);
