// [SECTION] ShapeModule::CalculateProceduralBounds: the box of the birth positions, scaled,
// widened by how far particles travel in the directions the shape gives them. The arc,
// the spherical blend, the alignment and the transform into simulation space do not enter.

#include <math.h>

#include "Runtime/ParticleSystem/Modules/ShapeModule.h"

namespace
{
    // Serves both as a box of positions and as a per-axis range of direction components.
    struct ShapeBox
    {
        Vector3f min, max;
    };

    // Works in shape space, before the emitter scale. Surface, rim and volume variants of a shape
    // share a box where their outer extent is the same; an unknown type keeps the caller's box.
    ShapeBox BirthBox(const ShapeModule& m, const Vector3f& callerMin, const Vector3f& callerMax, float sinA, float cosA)
    {
        const float r = m.radius.value;
        const float hx = 0.5f * m.boxX, hy = 0.5f * m.boxY, hz = 0.5f * m.boxZ;
        switch (m.type)
        {
        case ShapeModule::kShapeSphere:
        case ShapeModule::kShapeSphereSurface: return {Vector3f(-r, -r, -r), Vector3f(r, r, r)};
        case ShapeModule::kShapeHemisphere:
        case ShapeModule::kShapeHemisphereSurface: return {Vector3f(-r, -r, 0.0f), Vector3f(r, r, r)};
        case ShapeModule::kShapeConeBase:
        case ShapeModule::kShapeConeBaseRim: return {Vector3f(-r, -r, -0.0f), Vector3f(r, r, 0.0f)};
        case ShapeModule::kShapeConeVolume:
        case ShapeModule::kShapeConeVolumeRim:
        {
            // The length runs along the slanted side, so it splits into a sideways and a forward
            // part. With radius 1, length 5 and an angle of 30 degrees the far end is 1 + 5 * 0.5
            // = 3.5 wide to each side and lies at z = 4.33.
            const float t = r + m.length * sinA;
            return {Vector3f(-t, -t, -0.0f), Vector3f(t, t, m.length * cosA)};
        }
        case ShapeModule::kShapeBox:
        case ShapeModule::kShapeBoxSurface:
        case ShapeModule::kShapeBoxEdges: return {Vector3f(-hx, -hy, -hz), Vector3f(hx, hy, hz)};
        case ShapeModule::kShapeMeshAsset:
        case ShapeModule::kShapeMeshRenderer:
        case ShapeModule::kShapeSkinnedMeshRenderer:
            // Before a mesh has been measured these bounds are the zero box, which puts all births
            // at the origin.
            return {m.cachedMeshBounds.m_Center - m.cachedMeshBounds.m_Extent,
                    m.cachedMeshBounds.m_Center + m.cachedMeshBounds.m_Extent};
        case ShapeModule::kShapeCircle:
        // A flat shape gets 0.1 to each side of its plane, so its box has some thickness even when
        // nothing travels.
        case ShapeModule::kShapeCircleRim: return {Vector3f(-r, -r, -0.1f), Vector3f(r, r, 0.1f)};
        case ShapeModule::kShapeLine: return {Vector3f(-r, -0.1f, -0.1f), Vector3f(r, 0.1f, 0.1f)};
        default: return {callerMin, callerMax};
        }
    }

    bool IsCone(int32_t type)
    {
        return type == ShapeModule::kShapeConeBase || type == ShapeModule::kShapeConeBaseRim ||
               type == ShapeModule::kShapeConeVolume || type == ShapeModule::kShapeConeVolumeRim;
    }

    // The range of the start directions per axis.
    ShapeBox DirectionRange(const ShapeModule& m, float sinA, float& d0, float& d1)
    {
        const Vector3f unitMin(-1.0f, -1.0f, -1.0f), unitMax(1.0f, 1.0f, 1.0f);
        // Sideways a direction reaches at most the sine of the cone angle; forward the range is
        // simply 0 to 1, which holds the cosine for the loaded angles of 0 to 90 degrees.
        const ShapeBox cone = {Vector3f(-sinA, -sinA, 0.0f), Vector3f(sinA, sinA, 1.0f)};
        // Any amount above 0 switches to the full range, as even a small blend can tilt a
        // direction off the shape's own axis.
        if (m.randomDirectionAmount > 0.0f)
        {
            if (m.type == ShapeModule::kShapeConeBase || m.type == ShapeModule::kShapeConeBaseRim)
                return cone;
            // With a range symmetric about 0 the sign of a distance makes no difference: -3 covers
            // the same span as 3. The change reaches the caller through the references.
            d0 = fabsf(d0);
            d1 = fabsf(d1);
            return {unitMin, unitMax};
        }
        switch (m.type)
        {
        case ShapeModule::kShapeSphere:
        case ShapeModule::kShapeSphereSurface:
        case ShapeModule::kShapeMeshAsset:
        case ShapeModule::kShapeMeshRenderer:
        case ShapeModule::kShapeSkinnedMeshRenderer:
        case ShapeModule::kShapeCircle:
        case ShapeModule::kShapeCircleRim: return {unitMin, unitMax};
        case ShapeModule::kShapeHemisphere:
        case ShapeModule::kShapeHemisphereSurface: return {Vector3f(-1.0f, -1.0f, 0.0f), unitMax};
        case ShapeModule::kShapeBox:
        case ShapeModule::kShapeBoxSurface:
        // Boxes send particles along +z alone and lines along +y, so the other two axes gain
        // nothing from travel.
        case ShapeModule::kShapeBoxEdges: return {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 1.0f)};
        case ShapeModule::kShapeLine: return {Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 1.0f, 0.0f)};
        default:
            if (IsCone(m.type))
                return cone;
            return {Vector3f(INFINITY, INFINITY, INFINITY), Vector3f(-INFINITY, -INFINITY, -INFINITY)};
        }
    }
}

void ShapeModule::CalculateProceduralBounds(Vector3f& min, Vector3f& max, const Vector3f& emitterScale, float& d0,
                                            float& d1) const
{
    // Degrees to radians: 25 becomes about 0.436, with a sine of 0.423 and a cosine of 0.906.
    const float alpha = angle / 360.0f * 6.2831855f;
    const float sinA = sinf(alpha), cosA = cosf(alpha);
    // Has to read min and max before the last loop overwrites them, because the fallback box is
    // the caller's own.
    ShapeBox box = BirthBox(*this, min, max, sinA, cosA);
    for (int axis = 0; axis < 3; ++axis)
    {
        box.min[axis] *= emitterScale[axis];
        box.max[axis] *= emitterScale[axis];
    }
    // Called before the loop since it may replace d0 and d1 with their absolute values. The
    // emitter scale has already been applied, so it stretches the birth box but not the travel.
    const ShapeBox direction = DirectionRange(*this, sinA, d0, d1);
    for (int axis = 0; axis < 3; ++axis)
    {
        const float low = direction.min[axis], high = direction.max[axis];
        // The plain box edge stays among the candidates, so travel pointing inwards cannot shrink
        // the box. For a box shape with boxZ 1, scale 1, d0 = 1 and d1 = 3, z has low 0 and high
        // 1: the minimum is min(-0.5, -0.5, 0) = -0.5 and the maximum max(0.5, 3.5, 1) = 3.5.
        min[axis] = fminf(fminf(box.min[axis], box.min[axis] + low * d1), fminf(low * d0, high * d0));
        max[axis] = fmaxf(fmaxf(box.max[axis], box.max[axis] + high * d1), fmaxf(low * d0, high * d0));
    }
}
