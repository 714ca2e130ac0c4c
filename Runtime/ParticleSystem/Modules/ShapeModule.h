#pragma once
// [SECTION] ShapeModule: where new particles start and which way they head.
// The settings with their stored form (version 4, older radius/arc floats and the old
// random-direction switch converted), the clamps after loading, the twenty animatable
// properties, the seeding of the module's own four-lane generator and the phases that drive
// the Loop and PingPong positions. The samplers live in Shapes/: Start adds each new
// particle's shape offset to its position and turns its velocity (keeping the speed);
// CalculateProceduralBounds gives the box the shape can fill.
// The mesh types sample a table of the cached mesh's triangles (Shapes/ShapeMesh.cpp),
// built on the main thread when the mesh or the references change; the mesh's shared
// vertex data is held by one reference from the update preparation to the job's end.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"

class SharedMeshData;
class MeshRenderer;
class Renderer;
class SkinnedMeshRenderer;
class ParticleSystem;
class ParticleSystemParticles;
struct Matrix4x4f;
struct ParticleSystemReadOnlyState;

// A radius or arc: its extent and how positions are taken along it.
struct MultiModeParameter
{
    enum Mode : int32_t
    {
        kRandom = 0,
        kLoop = 1,
        kPingPong = 2,
        kEvenSpread = 3,
    };

    void Reset(float extent)
    {
        value = extent;
        mode = kRandom;
        spread = 0.0f;
        speed.SetConstant(1.0f);
    }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(value, "value");
        transfer.Transfer(mode, "mode");
        transfer.Transfer(spread, "spread");
        transfer.Transfer(speed, "speed");
    }
    static const char* GetTypeString() { return "MultiModeParameter"; }

    float value;
    int32_t mode;  // Mode
    float spread;
    MinMaxCurve speed;
};

// One triangle of the sampled sub-meshes (12 bytes): its area, its corners and the position
// of its sub-mesh among the sampled ones (the index into the sub-mesh colours).
struct ShapeMeshTriangle
{
    float area;
    uint16_t index[3];
    uint16_t slot;
};
static_assert(sizeof(ShapeMeshTriangle) == 12, "the triangle record is 12 bytes");

// Largest area first; an in-place three-way introspective sort.
void SortTrianglesByArea(ShapeMeshTriangle* triangles, size_t count);

// When the new particles of one emission were born: particle i (from 0) left
// clamp(timeStep * (timeOffset + i), 0, 1) of the step ago.
struct EmitTiming
{
    float timeStep;
    float timeOffset;
};

class ShapeModule : public ParticleSystemModule
{
public:
    enum ShapeType : int32_t
    {
        kShapeSphere = 0,
        kShapeSphereSurface = 1,
        kShapeHemisphere = 2,
        kShapeHemisphereSurface = 3,
        kShapeConeBase = 4,
        kShapeBox = 5,
        kShapeMeshAsset = 6,
        kShapeConeBaseRim = 7,
        kShapeConeVolume = 8,
        kShapeConeVolumeRim = 9,
        kShapeCircle = 10,
        kShapeCircleRim = 11,
        kShapeLine = 12,
        kShapeMeshRenderer = 13,
        kShapeSkinnedMeshRenderer = 14,
        kShapeBoxSurface = 15,
        kShapeBoxEdges = 16,
        kShapeTypeCount = 17,
    };
    enum PlacementMode : int32_t
    {
        kPlacementVertex = 0,
        kPlacementEdge = 1,
        kPlacementTriangle = 2,
    };
    // The stored version, and the last ones with the float radius/arc and the bool
    // random direction.
    enum : int
    {
        kStoredVersion = 4,
        kStoredFloatArcVersion = 3,
        kStoredRandomDirectionBoolVersion = 2,
    };

    ShapeModule();
    ~ShapeModule();
    ShapeModule(const ShapeModule&) = delete;
    ShapeModule& operator=(const ShapeModule&) = delete;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "ShapeModule"; }

    // Every setting and run-time value but the mesh references and the generator.
    void ResetDefaults();
    // The clamps after every load.
    void CheckConsistency();

    // The system woke (after loading or creation), and its re-seeding: the generator from
    // the system's seed and the phases back to 0.
    void AwakeAfterLoad(ParticleSystem& system, const ParticleSystemReadOnlyState& settings);
    void ResetSeed(const ParticleSystemReadOnlyState& settings);

    bool IsMeshType() const { return type == kShapeMeshAsset || EmitsFromRenderer(); }
    bool EmitsFromRenderer() const { return type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer; }
    // The renderer of a renderer shape, or null.
    Renderer* GetShapeRenderer() const;

    // Advances the Loop and PingPong phases by one step of dt at the playback time.
    void Update(float lengthInSec, float time, float dt);
    bool IsCacheCurrent() const;
    void StartFromMesh(const Vector3f& emitterScale, ParticleSystemParticles& particles,
                       const Matrix4x4f& shapeToSimulation, size_t fromIndex, bool setRotationAxis);
    void UpdatePerStep(const ParticleModulePass& pass);

    // Offsets and directions of the particles from fromIndex to the particle count, four at
    // a time; shapeToSimulation's upper 3x3 turns shape space into simulation space.
    void Start(const Vector3f& emitterScale, ParticleSystemParticles& particles, const EmitTiming& timing,
               const Matrix4x4f& shapeToSimulation, size_t fromIndex, bool setRotationAxis, uint64_t emitCount);

    // Replaces [min, max] by the shape's box scaled by emitterScale and widened by the
    // distances particles travel (d0 the least, d1 the greatest; both may turn absolute).
    void CalculateProceduralBounds(Vector3f& min, Vector3f& max, const Vector3f& emitterScale, float& d0,
                                   float& d1) const;

    // [SECTION] Mesh shapes (main thread unless noted)
    // Resolves the cached mesh for the type, links the module into its users and rebuilds
    // the tables.
    void RefreshMeshCache();
    // The triangle table and the size of the sub-mesh colours from the cached mesh; a mesh
    // it cannot sample (a topology other than triangles or strips, indices outside the index
    // data or past the vertices, positions not three floats) is dropped from the cache.
    void BuildTriangleTable();
    // The sub-mesh colours from the renderer's materials.
    void UpdateSubMeshColors();
    // Before an update job: brings the cache up to date and holds the mesh's shared data.
    void AcquireMeshData(const Matrix4x4f& skinningMatrix);
    // At the job's end, on its thread: gives the reference and the skinned vertices back.
    void ReleaseMeshData();
    void TakeSkinnedSnapshot(SkinnedMeshRenderer& renderer);
    void DetachFromMesh();
    // The mesh messages: a deleted mesh is forgotten; a changed one is measured again once
    // the owner's running job is done.
    void OnMeshDeleted() { cachedMesh = nullptr; }
    void OnMeshModified();

    // Settings, in stored order.
    int32_t type;  // ShapeType
    float angle;
    float length;
    float boxX, boxY, boxZ;
    MultiModeParameter radius;
    MultiModeParameter arc;
    int32_t placementMode;  // PlacementMode
    PPtr<Mesh> m_Mesh;
    PPtr<MeshRenderer> m_MeshRenderer;
    PPtr<SkinnedMeshRenderer> m_SkinnedMeshRenderer;
    int32_t m_MeshMaterialIndex;
    float m_MeshNormalOffset;
    float m_MeshScale;
    bool m_UseMeshMaterialIndex;
    bool m_UseMeshColors;
    bool alignToDirection;
    float randomDirectionAmount;
    float sphericalDirectionAmount;

    // Run-time values, never stored.
    float meshTotalArea;
    Mesh* cachedMesh;
    AABB cachedMeshBounds;
    SharedMeshData* meshData;
    dynamic_array<ShapeMeshTriangle> triangleTable;
    // The running sums of the table's areas in table order: the area-weighted choice finds
    // the record where the walk down the table would stop by a binary search.
    dynamic_array<float> triangleAreaSums;
    dynamic_array<ColorRGBA32> subMeshColors;
    MeshUserNode meshUserLink;
    // SkinnedRendererMesh: the renderer's vertices skinned on the CPU at acquire (stream 0's
    // layout), held until the release; empty when the renderer could not be skinned.
    dynamic_array<uint8_t> skinnedVertices;
    uint32_t skinnedStride;
    uint32_t skinnedNormalOffset;  // 0: the snapshot holds no normals
    XorshiftRandom4 shapeRandom;
    float radiusPhase, previousRadiusPhase;
    float arcPhase, previousArcPhase;
};

template<class TransferFunction>
void ShapeModule::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(kStoredVersion);
    TransferSwitch(transfer);
    transfer.Transfer(type, "type");
    transfer.Transfer(angle, "angle");
    transfer.Transfer(length, "length");
    transfer.Transfer(boxX, "boxX");
    transfer.Transfer(boxY, "boxY");
    transfer.Transfer(boxZ, "boxZ");
    bool floatArc = false;
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredFloatArcVersion))
        {
            // A missing float counts as the old default, not the current value.
            float oldRadius = 1.0f, oldArc = 360.0f;
            transfer.Transfer(oldRadius, "radius");
            transfer.Transfer(oldArc, "arc");
            radius.Reset(oldRadius);
            arc.Reset(oldArc);
            floatArc = true;
        }
    if (!floatArc)
    {
        transfer.Transfer(radius, "radius");
        transfer.Transfer(arc, "arc");
    }
    transfer.Transfer(placementMode, "placementMode");
    transfer.Transfer(m_Mesh, "m_Mesh");
    transfer.Transfer(m_MeshRenderer, "m_MeshRenderer");
    transfer.Transfer(m_SkinnedMeshRenderer, "m_SkinnedMeshRenderer");
    transfer.Transfer(m_MeshMaterialIndex, "m_MeshMaterialIndex");
    transfer.Transfer(m_MeshNormalOffset, "m_MeshNormalOffset");
    transfer.Transfer(m_MeshScale, "m_MeshScale");
    transfer.Transfer(m_UseMeshMaterialIndex, "m_UseMeshMaterialIndex");
    transfer.Transfer(m_UseMeshColors, "m_UseMeshColors");
    transfer.Transfer(alignToDirection, "alignToDirection");
    transfer.Align();
    transfer.Transfer(randomDirectionAmount, "randomDirectionAmount");
    transfer.Transfer(sphericalDirectionAmount, "sphericalDirectionAmount");
    if constexpr (TransferFunction::IsConvertingRead())
        if (transfer.IsStoredVersionAtMost(kStoredRandomDirectionBoolVersion))
        {
            bool randomDirection = false;
            transfer.Transfer(randomDirection, "randomDirection");
            randomDirectionAmount = randomDirection ? 1.0f : 0.0f;
        }
}

// 0 the switch, then the settings in their registration order.
class ShapeModulePropertyBindings : public IParticleSystemModulePropertyBindings
{
public:
    enum { kPropertyCount = 20 };
    void RegisterProperties(ParticlePropertyTable& table) override;
    float GetFloatValue(ParticleSystem& system, int index) const override;
    void SetFloatValue(ParticleSystem& system, int index, float value) const override;
};
