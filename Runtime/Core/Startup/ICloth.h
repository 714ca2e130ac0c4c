#pragma once
// [SECTION] ICloth: what skinned renderers ask of the cloth module.
// Reached through GetICloth() (ModuleInterfaces.h), null while the module is absent. A
// cloth component attaches itself to its skinned renderer (SkinnedMeshRenderer::SetCloth);
// the renderer's skinning hands it the skinned vertices it simulates from, and after the
// simulation the renderer uploads the cloth's vertices (UploadClothVertices).

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Matrix3x3.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Cloth;
class SkinnedMeshRenderer;

// The renderer's root this frame, as the simulation sees it.
struct ClothFrameData
{
    Matrix4x4f rootWorldToLocal;  // without scale
    Vector3f worldPosition;
    Quaternionf worldRotation;
    Vector3f lossyScale;
    Matrix3x3f worldRotationAndScale;
};

class ICloth
{
public:
    // The skinned vertices of the cloth's renderer in the root's space: positions, normals
    // and tangents (null when the mesh has none) at stride bytes; firstTime when the cloth
    // starts from them (attached or its mesh changed).
    virtual void SetUpSkinnedVertices(Cloth& cloth, const void* positions, const void* normals, const void* tangents,
                                      uint32_t stride, bool firstTime) = 0;
    // Before the renderer's vertices are skinned for the simulation.
    virtual void OnBeforeSkinning(Cloth& cloth, SkinnedMeshRenderer& renderer) = 0;
    // A renderer with a cloth is cleaned up or deactivated.
    virtual void OnRendererCleanup() = 0;
    virtual void SetFrameData(Cloth& cloth, const ClothFrameData& frame) = 0;
    // The simulated vertices' bounds in world space.
    virtual AABB GetWorldBounds(Cloth& cloth) = 0;
    virtual ~ICloth() {}
};
