#pragma once
// [SECTION] ShapeModule: where new particles start and which way they head.
// The settings with their stored form (version 4, older radius/arc floats and the old
// random-direction switch converted), the clamps after loading, the twenty animatable
// properties, the seeding of the module's own four-lane generator and the phases that drive
// the Loop and PingPong positions. The samplers live in Shapes/: Start adds each new
// particle's shape offset to its position and turns its velocity (keeping the speed);
// CalculateProceduralBounds gives the box the shape can fill.
//
// Mesh sources (m_Mesh, m_MeshRenderer, m_SkinnedMeshRenderer) are stored and checked; the
// mesh types emit nothing of their own while no triangle table is cached.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"
#include "Runtime/ParticleSystem/ParticleRandom.h"

class Mesh;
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
    void UpdatePerStep(const ParticleModulePass& pass);

    // Offsets and directions of the particles from fromIndex to the particle count, four at
    // a time; shapeToSimulation's upper 3x3 turns shape space into simulation space.
    void Start(const Vector3f& emitterScale, ParticleSystemParticles& particles, const EmitTiming& timing,
               const Matrix4x4f& shapeToSimulation, size_t fromIndex, bool setRotationAxis, uint64_t emitCount);

    // Replaces [min, max] by the shape's box scaled by emitterScale and widened by the
    // distances particles travel (d0 the least, d1 the greatest; both may turn absolute).
    void CalculateProceduralBounds(Vector3f& min, Vector3f& max, const Vector3f& emitterScale, float& d0,
                                   float& d1) const;

    // The mesh data of a mesh shape for one update, and its release afterwards.
    void PrepareMeshData(const Matrix4x4f& /*worldToLocal*/) {}
    void ReleaseMeshData() {}
    // A mesh the shape reads was deleted or changed (the class's mesh messages).
    void OnMeshDeleted() {}
    void OnMeshModified() {}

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
    Mesh* cachedMesh;
    AABB cachedMeshBounds;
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
