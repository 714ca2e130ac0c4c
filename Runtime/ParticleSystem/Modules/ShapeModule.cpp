/*
 * Keeps the shape settings usable and moves the run-time state the samplers read. Construction and
 * ResetDefaults give the starting values, CheckConsistency pulls loaded settings into range, and
 * AwakeAfterLoad then ties the module to its system, resolves the mesh and seeds the generator.
 * After that UpdatePerStep feeds Update, which moves the radius and arc phases on by one step and
 * keeps the former values beside them. The second half exposes the settings to animation through
 * one index, which must mean the same field in the enum, the name table and the three field
 * lookups.
 */
#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

#include <math.h>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/ParticleSystem/Modules/ParticleModuleProperties.h"
#include "Runtime/ParticleSystem/ParticleSystem.h"
#include "Runtime/ParticleSystem/ParticleSystemModules.h"
#include "Runtime/ParticleSystem/ParticleSystemState.h"

namespace
{
    const AABB kZeroBox(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    const float kMinRadius = 0.01f;  // 0x3C23D70A

    // A NaN fails the first comparison and fminf then returns its other operand, so it comes out
    // as high: a NaN angle loads as 90.
    float ClampTo(float value, float low, float high)
    {
        return value < low ? low : fminf(value, high);
    }
    int32_t ClampTo(int32_t value, int32_t low, int32_t high)
    {
        return value < low ? low : (value > high ? high : value);
    }
    // Written as a test for greater than zero so that a NaN also ends up as 0.
    float PositiveOrZero(float value)
    {
        return value > 0.0f ? value : 0.0f;
    }

    // With n sub-meshes the index lies in [0, n - 1]; without any, every index of 0 or more
    // becomes -1 and selects nothing.
    int32_t ClampMaterialIndex(int32_t index, uint32_t subMeshCount)
    {
        if (index < 0)
            return 0;
        // The count turns signed before the subtraction, so 0 sub-meshes give -1 instead of
        // wrapping round. With 3 sub-meshes last is 2, and an index of 7 becomes 2.
        const int32_t last = (int32_t)subMeshCount - 1;
        return index > last ? last : index;
    }
}

ShapeModule::ShapeModule()
    : meshTotalArea(0.0f), cachedMesh(nullptr), cachedMeshBounds(kZeroBox), meshData(nullptr),
      triangleTable(kMemParticles), triangleAreaSums(kMemParticles), subMeshColors(kMemParticles),
      skinnedVertices(kMemParticles), skinnedStride(0), skinnedNormalOffset(0)
{
    // The generator is seeded here because ResetDefaults leaves it alone; AwakeAfterLoad later
    // replaces this state with one from the system's seed.
    shapeRandom.SetSeed(0);
    // Every lane the same until the first reseed.
    for (int i = 1; i < 4; ++i)
    {
        shapeRandom.x[i] = shapeRandom.x[0];
        shapeRandom.y[i] = shapeRandom.y[0];
        shapeRandom.z[i] = shapeRandom.z[0];
        shapeRandom.w[i] = shapeRandom.w[0];
    }
    ResetDefaults();
}

void ShapeModule::ResetDefaults()
{
    enabled = true;
    type = kShapeConeBase;
    angle = 25.0f;
    length = 5.0f;
    boxX = boxY = boxZ = 1.0f;
    radius.Reset(1.0f);
    arc.Reset(360.0f);
    placementMode = kPlacementVertex;
    m_MeshMaterialIndex = 0;
    m_MeshNormalOffset = 0.0f;
    m_MeshScale = 1.0f;
    m_UseMeshMaterialIndex = false;
    m_UseMeshColors = true;
    alignToDirection = false;
    randomDirectionAmount = 0.0f;
    sphericalDirectionAmount = 0.0f;
    meshTotalArea = 0.0f;
    cachedMesh = nullptr;
    cachedMeshBounds = kZeroBox;
    radiusPhase = previousRadiusPhase = 0.0f;
    arcPhase = previousArcPhase = 0.0f;
}

void ShapeModule::CheckConsistency()
{
    // The bounds are the first and last enumerators, so a stored 20 becomes 16 (kShapeBoxEdges). A
    // shape added after that one needs this upper bound moved, or loading turns it into box edges.
    type = ClampTo(type, (int32_t)kShapeSphere, (int32_t)kShapeBoxEdges);
    placementMode = ClampTo(placementMode, (int32_t)kPlacementVertex, (int32_t)kPlacementTriangle);
    angle = ClampTo(angle, 0.0f, 90.0f);
    // The radius never loads below 0.01: a stored 0 becomes 0.01, and so does a NaN, since it
    // fails the comparison.
    radius.value = radius.value > kMinRadius ? radius.value : kMinRadius;
    radius.spread = ClampTo(radius.spread, 0.0f, 1.0f);
    length = PositiveOrZero(length);
    boxX = PositiveOrZero(boxX);
    boxY = PositiveOrZero(boxY);
    boxZ = PositiveOrZero(boxZ);
    arc.value = ClampTo(arc.value, 0.0f, 360.0f);
    arc.spread = ClampTo(arc.spread, 0.0f, 1.0f);
    randomDirectionAmount = ClampTo(randomDirectionAmount, 0.0f, 1.0f);
    sphericalDirectionAmount = ClampTo(sphericalDirectionAmount, 0.0f, 1.0f);
    // The valid range comes from the mesh, so without a cached one the stored index is kept as it
    // is.
    if (cachedMesh != nullptr)
        m_MeshMaterialIndex = ClampMaterialIndex(m_MeshMaterialIndex, cachedMesh->GetSubMeshCount());
}

// Only the reference that belongs to the current type is looked at; a renderer set in the other
// field has no effect until the type changes.
Renderer* ShapeModule::GetShapeRenderer() const
{
    if (type == kShapeMeshRenderer)
        return m_MeshRenderer.Get();
    if (type == kShapeSkinnedMeshRenderer)
        return m_SkinnedMeshRenderer.Get();
    return nullptr;
}

void ShapeModule::AwakeAfterLoad(ParticleSystem& system, const ParticleSystemReadOnlyState& settings)
{
    // The old link goes first, then the owner is set, and only then is the mesh looked up:
    // RefreshMeshCache links the module into the mesh's users, and the link should already carry
    // its owner by then.
    DetachFromMesh();
    meshUserLink.owner = &system;
    RefreshMeshCache();
    ResetSeed(settings);
}

void ShapeModule::ResetSeed(const ParticleSystemReadOnlyState& settings)
{
    shapeRandom.SetSeed(settings.randomSeed);
    // Current and previous value are reset together; otherwise the next step would appear to span
    // from the old phase to the new one.
    radiusPhase = previousRadiusPhase = 0.0f;
    arcPhase = previousArcPhase = 0.0f;
}

void ShapeModule::Update(float lengthInSec, float time, float dt)
{
    // The speed curves are read at the fraction of the system's length: 2.5 s into 5 s reads them
    // at 0.5. All four lanes get the same inputs, so lane 0 of the result is enough.
    const float t = time / lengthInSec;
    const float times[4] = {t, t, t, t};
    const float ones[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float speed[4];
    radius.speed.Evaluate4(times, ones, speed);
    // Saved before the advance, so previous and current phase bracket exactly this step. With
    // speed 2 and dt 0.02 the phase grows by 0.04; it is not wrapped here and keeps counting past
    // 1.
    previousRadiusPhase = radiusPhase;
    radiusPhase += dt * speed[0];
    arc.speed.Evaluate4(times, ones, speed);
    previousArcPhase = arcPhase;
    arcPhase += dt * speed[0];
}

void ShapeModule::UpdatePerStep(const ParticleModulePass& pass)
{
    // The first lane of laneTimes serves as the step length for both phases.
    Update(pass.data.readOnlyState->lengthInSec, pass.data.state->t, pass.laneTimes[0]);
}

// [SECTION] Animatable properties
namespace
{
    // These numbers are the indices handed out at registration and given back to GetFloatValue and
    // SetFloatValue. Inserting one shifts those after it, so the name table has to change in the
    // same place.
    enum ShapeProperty : int
    {
        kShapeEnabled = 0,
        kShapeRadiusValue,
        kShapeRadiusSpread,
        kShapeRadiusSpeed,
        kShapeAngle,
        kShapeLength,
        kShapeBoxX,
        kShapeBoxY,
        kShapeBoxZ,
        kShapeArcValue,
        kShapeArcSpread,
        kShapeArcSpeed,
        kShapeMaterialIndex,
        kShapeNormalOffset,
        kShapeMeshScale,
        kShapeAlign,
        kShapeRandomDirection,
        kShapeSphericalDirection,
        kShapeUseMaterialIndex,
        kShapeUseMeshColors,
        kShapePropertyCount,
    };
    static_assert((int)kShapePropertyCount == (int)ShapeModulePropertyBindings::kPropertyCount);

    // Ordered as ShapeProperty. The array has a fixed size, so a forgotten name would still
    // compile and leave a null pointer at the end.
    const char* const kShapePropertyNames[kShapePropertyCount] = {
        "ShapeModule.enabled",
        "ShapeModule.radius.value",
        "ShapeModule.radius.spread",
        "ShapeModule.radius.speed.scalar",
        "ShapeModule.angle",
        "ShapeModule.length",
        "ShapeModule.boxX",
        "ShapeModule.boxY",
        "ShapeModule.boxZ",
        "ShapeModule.arc.value",
        "ShapeModule.arc.spread",
        "ShapeModule.arc.speed.scalar",
        "ShapeModule.m_MeshMaterialIndex",
        "ShapeModule.m_MeshNormalOffset",
        "ShapeModule.m_MeshScale",
        "ShapeModule.alignToDirection",
        "ShapeModule.randomDirectionAmount",
        "ShapeModule.sphericalDirectionAmount",
        "ShapeModule.m_UseMeshMaterialIndex",
        "ShapeModule.m_UseMeshColors",
    };

    // Null means that the index is not a bool, and the callers go on to the float and then the
    // curve lookup.
    bool* ShapeBoolField(ShapeModule& m, int index)
    {
        switch (index)
        {
        case kShapeEnabled: return &m.enabled;
        case kShapeAlign: return &m.alignToDirection;
        case kShapeUseMaterialIndex: return &m.m_UseMeshMaterialIndex;
        case kShapeUseMeshColors: return &m.m_UseMeshColors;
        default: return nullptr;
        }
    }
    float* ShapeFloatField(ShapeModule& m, int index)
    {
        switch (index)
        {
        case kShapeRadiusValue: return &m.radius.value;
        case kShapeRadiusSpread: return &m.radius.spread;
        case kShapeAngle: return &m.angle;
        case kShapeLength: return &m.length;
        case kShapeBoxX: return &m.boxX;
        case kShapeBoxY: return &m.boxY;
        case kShapeBoxZ: return &m.boxZ;
        case kShapeArcValue: return &m.arc.value;
        case kShapeArcSpread: return &m.arc.spread;
        case kShapeNormalOffset: return &m.m_MeshNormalOffset;
        case kShapeMeshScale: return &m.m_MeshScale;
        case kShapeRandomDirection: return &m.randomDirectionAmount;
        case kShapeSphericalDirection: return &m.sphericalDirectionAmount;
        default: return nullptr;
        }
    }
    MinMaxCurve* ShapeCurveField(ShapeModule& m, int index)
    {
        return index == kShapeRadiusSpeed ? &m.radius.speed : index == kShapeArcSpeed ? &m.arc.speed : nullptr;
    }
}

void ShapeModulePropertyBindings::RegisterProperties(ParticlePropertyTable& table)
{
    for (int i = 0; i < kShapePropertyCount; ++i)
    {
        // Must list the same indices as ShapeBoolField, since that lookup decides how a value is
        // read and written.
        const bool isBool = i == kShapeEnabled || i == kShapeAlign || i == kShapeUseMaterialIndex || i == kShapeUseMeshColors;
        AddParticleProperty(table, kShapePropertyNames[i], *this, isBool, i);
    }
}

float ShapeModulePropertyBindings::GetFloatValue(ParticleSystem& system, int index) const
{
    if (index < 0 || index >= kShapePropertyCount)
        return 0.0f;
    ShapeModule& m = system.GetModules().shape;
    if (bool* b = ShapeBoolField(m, index))
        return ParticlePropertyFromBool(*b);
    if (float* f = ShapeFloatField(m, index))
        return *f;
    if (MinMaxCurve* curve = ShapeCurveField(m, index))
        return GetParticleCurveScalar(*curve);
    // What remains after 4 bools, 13 floats and 2 curves is the material index. A new property
    // without a case in one of the lookups would land here too.
    return (float)m.m_MeshMaterialIndex;
}

void ShapeModulePropertyBindings::SetFloatValue(ParticleSystem& system, int index, float value) const
{
    if (index < 0 || index >= kShapePropertyCount)
        return;
    // Runs before any field is touched, and not at all for an index out of range.
    PrepareParticleModuleWrite(system);
    ShapeModule& m = system.GetModules().shape;
    if (bool* b = ShapeBoolField(m, index))
        *b = ParticlePropertyToBool(value);
    else if (float* f = ShapeFloatField(m, index))
        *f = value;
    else if (MinMaxCurve* curve = ShapeCurveField(m, index))
        SetParticleCurveScalar(*curve, value);
    else
        m.m_MeshMaterialIndex = (int32_t)value;  // truncates towards zero
}
