#pragma once
// [SECTION] ShapeModule: where new particles start and which way they head.
// Inert so far: the settings the core reads and its call points are here; its passes do
// nothing until the module's behaviour is built, so particles start at the emitter and head
// along its z axis.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/ParticleSystem/Curves/MinMaxCurve.h"
#include "Runtime/ParticleSystem/Modules/ParticleSystemModule.h"

class Renderer;
class ParticleSystemParticles;
class RandomGenerator;
struct Matrix4x4f;

// A radius or arc: a value and how positions are taken along it.
struct ShapeMultiModeParameter
{
    enum Mode : int32_t
    {
        kRandom = 0,
        kLoop = 1,
        kPingPong = 2,
        kBurstSpread = 3,
    };
    float value;
    int32_t mode;
    float spread;
    MinMaxCurve speed;
};

class ShapeModule : public ParticleSystemModule
{
public:
    enum ShapeType : int32_t
    {
        kShapeConeBase = 4,
        kShapeMeshRenderer = 13,
        kShapeSkinnedMeshRenderer = 14,
    };

    ShapeModule() { ResetDefaults(); }

    // Only the switch is stored so far.
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer) { TransferSwitch(transfer); }
    static const char* GetTypeString() { return "ShapeModule"; }

    void ResetDefaults()
    {
        enabled = true;
        type = kShapeConeBase;
        angle = 25.0f;
        length = 5.0f;
        boxX = boxY = boxZ = 1.0f;
        radius.value = 1.0f;
        radius.mode = ShapeMultiModeParameter::kRandom;
        radius.spread = 0.0f;
        radius.speed.SetConstant(1.0f);
        arc.value = 360.0f;
        arc.mode = ShapeMultiModeParameter::kRandom;
        arc.spread = 0.0f;
        arc.speed.SetConstant(1.0f);
        alignToDirection = false;
        randomDirectionAmount = 0.0f;
        sphericalDirectionAmount = 0.0f;
    }

    bool EmitsFromRenderer() const { return type == kShapeMeshRenderer || type == kShapeSkinnedMeshRenderer; }
    // The renderer of a renderer shape, or null.
    Renderer* GetShapeRenderer() const;

    // The per-step update of a whole step.
    void UpdatePerStep(const ParticleModulePass&) {}
    // Positions and directions of count new particles from first.
    void Start(RandomGenerator& /*random*/, const Matrix4x4f& /*emitter*/, bool /*orientByShape*/,
               ParticleSystemParticles&, size_t /*first*/, size_t /*count*/)
    {
    }
    // Widens closed-form bounds for the shape, given the emitter scale and the reach along z.
    void WidenBounds(Vector3f& /*min*/, Vector3f& /*max*/, const Vector3f& /*emitterScale*/, float /*reachMin*/,
                     float /*reachMax*/) const
    {
    }
    // The mesh data of a mesh shape for one update, and its release afterwards.
    void PrepareMeshData(const Matrix4x4f& /*worldToLocal*/) {}
    void ReleaseMeshData() {}
    // A mesh the shape reads was deleted or changed (the class's mesh messages).
    void OnMeshDeleted() {}
    void OnMeshModified() {}
    void OnAwake(ParticleSystem&) {}
    void OnPlay(ParticleSystem&) {}

    int32_t type;
    float angle;
    float length;
    float boxX, boxY, boxZ;
    ShapeMultiModeParameter radius;
    ShapeMultiModeParameter arc;
    PPtr<Renderer> m_MeshRenderer;
    PPtr<Renderer> m_SkinnedMeshRenderer;
    bool alignToDirection;
    float randomDirectionAmount;
    float sphericalDirectionAmount;
};

class ShapeModulePropertyBindings : public ParticleModuleSwitchBindings
{
public:
    ShapeModulePropertyBindings();
};
