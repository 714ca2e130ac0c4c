#pragma once
// [SECTION] What the deferred passes share inside Runtime/Camera/Deferred: the graphics
// settings' deferred materials, full-screen passes and the render's kept temporaries.

class Camera;
class GfxDevice;
class Material;
class RenderTexture;
class Shader;
struct RenderLoopContext;
struct ShaderPassContext;

// The graphics settings' deferred shading material (two passes: lights, final), made on
// first use; null without its shader.
Material* GetDeferredShadingMaterial();
// The deferred reflections material; null without its shader or with its mode 0.
Material* GetDeferredReflectionsMaterial();
// A pass of the material over the whole target, with orthographic matrices over 0..1; the
// device's matrices come back afterwards.
void DrawFullScreenPass(GfxDevice& device, Camera& camera, Material& material, int pass, ShaderPassContext& context);
// The render keeps the pool temporary until the camera's clean-up gives it back.
void KeepDeferredTemporary(RenderLoopContext& context, RenderTexture* texture);
// Forgets the light volume meshes looked up.
void ForgetLightVolumeMeshes();
