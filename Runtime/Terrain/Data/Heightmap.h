#pragma once
// [SECTION] Heightmap: the height grid of one terrain asset and its patch hierarchy.
// Samples are signed 16-bit; 32766 stands for the full height m_Scale.y, so a world height
// is sample * sy / 32766. Sample (x, z) sits at index x * m_Height + z (x along world x).
// After CheckConsistency m_Width = m_Height = 16 * 2^m_Levels + 1.
//
// Patch hierarchy: a patch is 16 x 16 cells drawn as 17 x 17 vertices. Level 0 is the
// finest, level m_Levels one patch over the whole grid; at level l vertices are 2^l samples
// apart and there are n(l) = 2^(m_Levels - l) patches per side. Patch (px, pz) of level l
// has index offset(l) + px + pz * n(l), offset(l) = n(0)^2 + ... + n(l - 1)^2; N patches in
// all, (4^(m_Levels + 1) - 1) / 3. m_PrecomputedError holds N errors and
// m_MinMaxPatchHeights 2N heights (minimum, maximum), both in samples / 32766.
//
// Stored form (version 2), in this order: m_Heights (align after), m_PrecomputedError,
// m_MinMaxPatchHeights, m_Width, m_Height, m_Thickness, m_Levels, m_Scale. A converting
// read of version 1 or lower recomputes the patch data when the stored sizes hold the
// invariant (otherwise the consistency check does).
//
// Physics: the height field is made through IPhysics from one word per sample (the sample
// in bits 0-15, bit 23 the tessellation flag); with no physics module there is none.
// Terrain colliders link themselves into the collider list while their shapes use it.
//
// Main thread; queries only read the arrays.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class TerrainCollider;
class TerrainData;
namespace physicskit
{
class HeightField;
struct HeightFieldDesc;
}

// The neighbour links of a terrain's patch renderer: the renderers on the four sides (null
// where none) and the terrain data each one draws. A side is used only while its data lives.
struct HeightmapNeighbors
{
    enum Side
    {
        kLeft = 0,    // -x
        kRight = 1,   // +x
        kBottom = 2,  // -z
        kTop = 3,     // +z
        kSideCount = 4,
    };
    const HeightmapNeighbors* sides[kSideCount] = {nullptr, nullptr, nullptr, nullptr};
    int32_t terrainData = 0;  // instance ID of the renderer's TerrainData
};

class Heightmap
{
public:
    enum
    {
        kPatchSize = 16,                   // cells per patch side
        kPatchVertices = kPatchSize + 1,   // vertices per patch side
        kMaxLevels = 11,                   // the largest grid within the 34816 limit
        kStoredVersion = 2,
    };
    static constexpr float kMaxHeight = 32766.0f;  // the sample value of the full height
    typedef List<ListNode<TerrainCollider>> ColliderList;

    explicit Heightmap(TerrainData* owner);
    ~Heightmap();
    Heightmap(const Heightmap&) = delete;
    Heightmap& operator=(const Heightmap&) = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Heightmap"; }

    // [SECTION] Consistency and patch data
    // Size from the level count (levels outside 0..11 become 0 with an error), zero samples
    // when their count is wrong, patch arrays resized and recomputed when theirs are.
    void CheckConsistency();
    // Errors and min/max of every patch at every level that overlaps the sample rectangle.
    void RecomputePatches(int x, int z, int width, int height);
    // The patch count for a level count (levels below 1 give 1).
    static int GetTotalPatchCount(int levels);
    int GetPatchIndex(int px, int pz, int level) const;
    int GetPatchCountPerSide(int level) const { return 1 << (m_Levels - level); }
    // Whether sizes and patch arrays hold for the level count (the patch queries need it).
    bool HasPatchData() const { return HoldsInvariant(); }
    // In world units.
    float GetPrecomputedError(int px, int pz, int level) const;
    // In the terrain's local space.
    AABB GetPatchBounds(int px, int pz, int level) const;

    // [SECTION] Queries
    float GetHeight(int x, int z) const;  // clamped to the grid, world units
    float GetHeightWithNeighbors(int x, int z, const HeightmapNeighbors* links) const;
    Vector3f CalculateNormalWithNeighbors(int x, int z, const HeightmapNeighbors* links) const;
    Vector3f CalculateNormalSobel(int x, int z) const;
    float GetInterpolatedHeight(float u, float v) const;
    Vector3f GetInterpolatedNormal(float u, float v) const;
    // 17 x 17 positions, x outer and z inner, each three floats at the start of a vertex.
    void FillPatchVertices(void* destination, size_t stride, int px, int pz, int level) const;
    void FillPatchVerticesNormalsUVs(void* positions, size_t positionStride, void* normals, size_t normalStride,
                                     void* uvs, size_t uvStride, int px, int pz, int level,
                                     const HeightmapNeighbors* links) const;
    // (sx * (width - 1), sy, sz * (height - 1)).
    Vector3f GetSize() const;

    // [SECTION] Physics
    // Called last by the terrain data's awake step.
    void AwakeAfterLoad();
    // Releases the height field and makes a new one; nothing without a physics module.
    void RecreatePhysicsHeightField();
    // Allocates the sample words (the caller frees desc's samples with kMemTempAlloc);
    // false with an error when they cannot be allocated.
    bool BuildHeightFieldSamples(physicskit::HeightFieldDesc& desc) const;
    physicskit::HeightField* GetPhysicsHeightField() const { return m_PhysicsHeightField; }
    ColliderList& GetColliders() { return m_Colliders; }

    // [SECTION] Accessors
    int GetWidth() const { return m_Width; }
    int GetHeight() const { return m_Height; }
    int GetLevels() const { return m_Levels; }
    float GetThickness() const { return m_Thickness; }
    const Vector3f& GetScale() const { return m_Scale; }
    const dynamic_array<int16_t>& GetHeights() const { return m_Heights; }
    const dynamic_array<float>& GetPrecomputedErrors() const { return m_PrecomputedError; }
    const dynamic_array<float>& GetMinMaxPatchHeights() const { return m_MinMaxPatchHeights; }
    TerrainData* GetOwner() const { return m_Owner; }
    // Stored fields as a load sets them (tests and builders); no consistency is enforced.
    dynamic_array<int16_t>& GetHeightsForWriting() { return m_Heights; }
    dynamic_array<float>& GetPrecomputedErrorsForWriting() { return m_PrecomputedError; }
    dynamic_array<float>& GetMinMaxPatchHeightsForWriting() { return m_MinMaxPatchHeights; }
    void SetStoredSize(int width, int height, int levels)
    {
        m_Width = width, m_Height = height, m_Levels = levels;
    }
    void SetThickness(float thickness) { m_Thickness = thickness; }
    void SetScale(const Vector3f& scale) { m_Scale = scale; }

private:
    float ComputeMaximumHeightError(int px, int pz, int level) const;
    void RecomputeMinMaxHeight(int px, int pz, int level);
    // Whether the sizes and arrays hold the invariant for the level count.
    bool HoldsInvariant() const;
    int16_t Sample(int x, int z) const { return m_Heights[(size_t)x * (size_t)m_Height + (size_t)z]; }
    void ReleasePhysicsHeightField();

    TerrainData* m_Owner;
    dynamic_array<int16_t> m_Heights;
    dynamic_array<float> m_PrecomputedError;
    dynamic_array<float> m_MinMaxPatchHeights;
    ColliderList m_Colliders;
    int32_t m_Width;
    int32_t m_Height;
    int32_t m_Levels;
    float m_Thickness;
    Vector3f m_Scale;
    physicskit::HeightField* m_PhysicsHeightField;
};
