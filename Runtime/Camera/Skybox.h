#pragma once
// [SECTION] Skybox: the sky a camera that clears with the skybox draws behind the scene.
// The `Skybox` component (class 45) names a camera's own sky material; without one enabled
// with a material the scene's sky (the lighting interface's) is drawn. A 6-pass sky draws
// the six faces of a cube, one pass each; any other draws a refined sphere once per
// eligible pass. Both meshes are static device buffers made on first use and released by
// CleanupSkyboxMeshes. Main thread.
//
//   if (Material* sky = GetCameraSkyboxMaterial(camera)) RenderSkybox(sky, camera, context);

#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Camera;
class Material;
struct Matrix4x4f;
struct ShaderPassContext;

class Skybox : public Behaviour
{
    MORVA_OBJECT_CLASS(Skybox, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 45 };
    Skybox(MemLabelIdentifier label, CreationMode mode);

    void AddToManager() override {}
    void RemoveFromManager() override {}

    // Null when unset or missing.
    Material* GetMaterial() const;
    void SetMaterial(Material* material);

protected:
    ~Skybox() override;

private:
    PPtr<Material> m_CustomSkybox;
};

// The camera's sky: its game object's enabled Skybox with a material, else the scene's.
Material* GetCameraSkyboxMaterial(const Camera& camera);
// Nothing without a material. Matrices are put back afterwards.
void RenderSkybox(Material* material, const Camera& camera, ShaderPassContext& context);
// Cube face 0-5 with the pass of the same index.
void DrawSkyboxFace(Material& material, int face, ShaderPassContext& context);
// The sphere, once per pass of type 0, 1 or 4 that is not disabled.
void DrawSkyboxSphere(Material& material, ShaderPassContext& context);
// The sun's direction and colour (none: (0, 0, -1, 0), black) and the ambient probe's
// spherical harmonics for the sky's shader.
void SetupSkyboxLighting(ShaderPassContext& context);
// Both buffers released while a device exists.
void CleanupSkyboxMeshes();

// The projection with its far plane at infinity (depth below 1 at any distance).
void MakeSkyboxProjectionInfinite(Matrix4x4f& projection, float nearPlane);
// The sphere's triangle list (three positions per triangle), as the buffer holds it.
void BuildSkyboxSphere(dynamic_array<Vector3f>& out);
