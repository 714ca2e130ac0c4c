#pragma once
// [SECTION] ICloth: the cloth module as the physics code and the skinned renderers reach it.
// Reached through GetICloth() (ModuleInterfaces.h), null while the module is absent. A
// cloth component attaches itself to its skinned renderer (SkinnedMeshRenderer::SetCloth).
// Each frame the skinning side checks the cloth's mesh and prepares the renderer's root pose
// snapshot on the main thread; the cloth job skins the renderer and hands the skinned
// vertices over (SkinnedVerticesReady); before rendering the skinning side uploads the
// written-back vertices and takes the cloth bounds as the renderer's. Operations in slot
// order; only SkinnedVerticesReady runs off the main thread (on the cloth job).

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class SkinnedMeshRenderer;
namespace Morva
{
class Cloth;
}
namespace physicskit
{
class ClothScene;
}

// The renderer's root as the skinning prepared it for this frame's cloth job.
struct ClothRootPoseSnapshot
{
    Matrix4x4f rootWorldToLocal;  // without scale
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Vector3f lossyScale;
    Matrix3x3f worldScaleMatrix;       // the 3×3 scale part of the world matrix
    Matrix3x3f worldRotationAndScale;  // what a cloth renderer without bones is skinned by
};

class ICloth
{
public:
    // The kit scene of every cloth, made on first use.
    virtual physicskit::ClothScene* GetClothScene() = 0;
    // Nothing without a cloth scene.
    virtual void SetGravity(const Vector3f& gravity) = 0;
    // The skinned streams of the cloth's renderer in the root's frame (normals and tangents
    // null when not skinned; tangents unused), stride bytes apart: the cloth's targets; with
    // writeBackNow the particles go back into them at once.
    virtual void SkinnedVerticesReady(Morva::Cloth& cloth, uint8_t* positions, uint8_t* normals, uint8_t* tangents,
                                      uint32_t stride, bool writeBackNow) = 0;
    // True when the renderer's mesh is no longer the cloth's (the cloth is set up anew).
    virtual bool CheckMeshChanged(Morva::Cloth& cloth, SkinnedMeshRenderer& renderer) = 0;
    // Joins a running cloth job and lets the renderers upload its results.
    virtual void WaitForSimulation() = 0;
    virtual void UpdateCollisionSpheres(Morva::Cloth& cloth) = 0;
    // After the physics object and the first physics scene exist.
    virtual void Initialize() = 0;
    // The physics manager made or released its scene.
    virtual void SceneCreated() = 0;
    virtual void SceneReleased() = 0;
    // The cloth's world bounds (centre and half extents) as of its last write-back.
    virtual AABB GetClothBounds(Morva::Cloth& cloth) = 0;
    virtual ~ICloth() {}
};
