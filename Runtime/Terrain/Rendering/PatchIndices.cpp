#include "Runtime/Terrain/Rendering/PatchIndices.h"

#include "Runtime/Core/Geometry/TriangleStripBuilder.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace patch_indices
{
    enum : int
    {
        kSide = 16,        // cells per side
        kVertexRow = 17,   // vertices per side
        kMaskCount = 16,
        kEdgeLeft = 1,     // -x
        kEdgeRight = 2,    // +x
        kEdgeTop = 4,      // +z
        kEdgeBottom = 8,   // -z
    };

    struct Entry
    {
        uint16_t* indices;
        uint32_t count;
        bool built;
    };

    Entry* s_Entries = nullptr;

    void InitializePatchIndices(void*)
    {
        if (s_Entries != nullptr)
            return;
        s_Entries = static_cast<Entry*>(AllocateWithLabel(sizeof(Entry) * kMaskCount, 16, kMemTerrain));
        for (int i = 0; i < kMaskCount; ++i)
            s_Entries[i] = Entry{nullptr, 0, false};
    }

    void CleanupPatchIndices(void*)
    {
        if (s_Entries == nullptr)
            return;
        for (int i = 0; i < kMaskCount; ++i)
            if (s_Entries[i].indices != nullptr)
                FreeWithLabel(s_Entries[i].indices, kMemTerrain);
        FreeWithLabel(s_Entries, kMemTerrain);
        s_Entries = nullptr;
    }

    InitializeAndCleanupRegistrar s_PatchIndicesRegistrar(&InitializePatchIndices, &CleanupPatchIndices);

    // A winding-keeping rotation of the patch: local (a, b) to grid (i, j).
    struct Rotation
    {
        int ia, ib, ic;  // i = ia * a + ib * b + ic
        int ja, jb, jc;  // j = ja * a + jb * b + jc
        uint32_t Vertex(int a, int b) const
        {
            return (uint32_t)((ia * a + ib * b + ic) * kVertexRow + (ja * a + jb * b + jc));
        }
    };

    // The -x edge of the local frame onto each side (-x, +x, +z, -z).
    constexpr Rotation kOntoLeft{1, 0, 0, 0, 1, 0};
    constexpr Rotation kOntoRight{-1, 0, kSide, 0, -1, kSide};
    constexpr Rotation kOntoTop{0, 1, 0, -1, 0, kSide};
    constexpr Rotation kOntoBottom{0, -1, kSide, 1, 0, 0};

    void Triangle(dynamic_array<uint32_t>& out, const Rotation& r, int a0, int b0, int a1, int b1, int a2, int b2)
    {
        out.push_back(r.Vertex(a0, b0));
        out.push_back(r.Vertex(a1, b1));
        out.push_back(r.Vertex(a2, b2));
    }

    // The stitched -x edge, cells 2 to 13 in pairs: a fan around each inner vertex that
    // skips the odd edge vertex.
    void StitchedSide(dynamic_array<uint32_t>& out, const Rotation& r)
    {
        for (int t = 2; t <= 12; t += 2)
        {
            Triangle(out, r, 1, t, 0, t, 1, t + 1);
            Triangle(out, r, 0, t, 0, t + 2, 1, t + 1);
            Triangle(out, r, 0, t + 2, 1, t + 2, 1, t + 1);
        }
    }

    // The (-x, -z) corner cells with the local -x side stitched (first) and/or the -z side.
    void Corner(dynamic_array<uint32_t>& out, const Rotation& r, bool stitchedX, bool stitchedZ)
    {
        if (stitchedX && stitchedZ)
        {
            Triangle(out, r, 1, 1, 0, 2, 1, 2);
            Triangle(out, r, 2, 0, 1, 1, 2, 1);
            Triangle(out, r, 1, 1, 0, 0, 0, 2);
            Triangle(out, r, 1, 1, 2, 0, 0, 0);
        }
        else if (stitchedX)
        {
            Triangle(out, r, 1, 2, 1, 1, 0, 2);
            Triangle(out, r, 1, 1, 0, 0, 0, 2);
            Triangle(out, r, 0, 0, 1, 1, 1, 0);
        }
        else if (stitchedZ)
        {
            Triangle(out, r, 1, 1, 0, 0, 0, 1);
            Triangle(out, r, 2, 0, 1, 1, 2, 1);
            Triangle(out, r, 1, 1, 2, 0, 0, 0);
        }
    }
}

void BuildPatchTriangles(int edgeMask, dynamic_array<uint32_t>& out)
{
    using namespace patch_indices;
    const bool left = (edgeMask & kEdgeLeft) == 0, right = (edgeMask & kEdgeRight) == 0;
    const bool top = (edgeMask & kEdgeTop) == 0, bottom = (edgeMask & kEdgeBottom) == 0;
    if (left)
        StitchedSide(out, kOntoLeft);
    if (right)
        StitchedSide(out, kOntoRight);
    if (top)
        StitchedSide(out, kOntoTop);
    if (bottom)
        StitchedSide(out, kOntoBottom);
    // Corners (-x, +z), (+x, +z), (-x, -z), (+x, -z); each rotation names which world side
    // plays the local -x and -z sides.
    Corner(out, Rotation{0, 1, 0, -1, 0, kSide}, top, left);
    Corner(out, Rotation{-1, 0, kSide, 0, -1, kSide}, right, top);
    Corner(out, kOntoLeft, left, bottom);
    Corner(out, Rotation{0, -1, kSide, 1, 0, 0}, bottom, right);
    const int i0 = left ? 1 : 0, i1 = right ? kSide - 2 : kSide - 1;
    const int j0 = bottom ? 1 : 0, j1 = top ? kSide - 2 : kSide - 1;
    for (int j = j0; j <= j1; ++j)
        for (int i = i0; i <= i1; ++i)
        {
            Triangle(out, kOntoLeft, i, j, i, j + 1, i + 1, j + 1);
            Triangle(out, kOntoLeft, i, j, i + 1, j + 1, i + 1, j);
        }
}

PatchIndexList GetPatchIndices(int edgeMask)
{
    using namespace patch_indices;
    if (edgeMask < 0 || edgeMask >= kMaskCount)
        return PatchIndexList{nullptr, 0};
    InitializePatchIndices(nullptr);
    Entry& entry = s_Entries[edgeMask];
    if (!entry.built)
    {
        entry.built = true;
        dynamic_array<uint32_t> triangles(kMemTerrain);
        BuildPatchTriangles(edgeMask, triangles);
        TriangleStripBuilder builder(kMemTerrain);
        StripResult strip{};
        const TriangleStripInput input{(uint32_t)(triangles.size() / 3), nullptr, triangles.data()};
        if (builder.Init(input) && builder.Compute(strip) && strip.stripCount == 1)
        {
            entry.count = strip.stripLengths[0];
            entry.indices = static_cast<uint16_t*>(AllocateWithLabel(sizeof(uint16_t) * entry.count, 16, kMemTerrain));
            for (uint32_t i = 0; i < entry.count; ++i)
                entry.indices[i] = (uint16_t)strip.stripIndices[i];
        }
    }
    return PatchIndexList{entry.indices, entry.count};
}
