#include "Runtime/Camera/RenderLoops/RenderLoop.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"

RenderLoop* CreateRenderLoop(Camera& camera)
{
    RenderLoop* loop = MORVA_NEW(RenderLoop, kMemRenderer)();
    loop->camera = &camera;
    return loop;
}

void DeleteRenderLoop(RenderLoop* loop)
{
    if (loop != nullptr)
        MORVA_DELETE(loop, kMemRenderer);
}

void DoRenderLoop(RenderLoop& loop, int, CullResults&, void*, bool)
{
    Camera* camera = loop.camera;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (camera == nullptr || device == nullptr)
        return;
    const bool wireframe = device->GetWireframe();
    device->SetSRGBWrite(GetActiveColorSpace() == 1);
    // Every path's opaque stage starts by clearing the camera's target.
    camera->Clear(false);
    RenderImageEffects(loop, true);
    SetupCameraMatricesForPass(*camera, true);
    device->SetWireframe(wireframe);
}

void RenderImageEffects(RenderLoop& loop, bool opaqueOnly)
{
    Camera* camera = loop.camera;
    if (camera == nullptr)
        return;
    camera->FireEvent(opaqueOnly ? 12 : 18);
    // No filter chain runs yet: the current target stays.
    if (ShaderPassContext* context = GetGlobalShaderState())
    {
        CameraRenderingParams params;
        camera->CalculateRenderingParams(params);
        camera->SetupRender(*context, params, kCameraRenderSetTargets);
    }
    camera->FireEvent(opaqueOnly ? 13 : 19);
}

void SetupCameraMatricesForPass(Camera& camera, bool regularProjection)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    device->SetViewMatrix(camera.GetWorldToCameraMatrix());
    device->SetProjectionMatrix(regularProjection ? camera.GetProjectionMatrix() : camera.GetRenderProjectionMatrix());
}
