#include "Runtime/Camera/CameraDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/QuadAndTargetHelpers.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

void SetupScreenPixelMatrix()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ScreenManager* screen = GetScreenManagerPtr();
    if (device == nullptr || screen == nullptr)
        return;
    const int width = screen->GetWidth();
    const int height = screen->GetHeight();
    device->SetViewport(RectInt{0, 0, width, height});
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, (float)width, 0.0f, (float)height, -1.0f, 100.0f);
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);
    device->SetProjectionMatrix(projection);
}

void Camera::BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                              int depthSlice, Material* material, int pass, uint32_t flags, int cubeFace,
                              const Vector2f& scale, const Vector2f& offset)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr || material == nullptr)
        return;
    const int passCount = material->GetPassCount();
    if (pass < -1 || pass >= passCount)
    {
        ErrorString(Format("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                           material->GetName(), passCount)
                        .c_str());
        return;
    }
    if (source != nullptr)
    {
        static FastPropertyName mainTex;
        if (!mainTex.IsValid())
            mainTex.Init("_MainTex");
        material->SetTexture(mainTex.index, source);
        material->SetTextureScaleOffset(mainTex.index, scale, offset);
    }
    const RenderTexture* active = RenderTexture::GetActive();
    if ((flags & kBlitSetRenderTarget) != 0 || (active != nullptr && active->GetAntiAliasing() > 1))
    {
        const int dimension = destination != nullptr ? destination->GetDimension() : 2;
        const int slice = dimension == 5 || dimension == 3 || dimension == 6 ? depthSlice : 0;
        RenderTexture::SetActive(destination, 0, cubeFace, slice,
                                 (flags & kBlitKeepViewport) != 0 ? (uint32_t)RenderTexture::kKeepViewport : 0u);
    }

    Shader* shader = material->GetShader();
    const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
    DeviceMatricesScope saved(*device);
    SetupOrthoMatrices(*device, -1.0f, 100.0f);
    const int first = pass < 0 ? 0 : pass;
    const int end = pass < 0 ? passCount : pass + 1;
    for (int p = first; p < end; ++p)
    {
        const int channels = material->ApplyPass(p, context, subShader, 0);
        if (channels < 0)
            continue;
        DrawFullscreenQuad(*device, channels, false, Rectf(0.0f, 0.0f, 1.0f, 1.0f));
    }
}

// [SECTION] Copies
namespace
{
    // The cached copy material of the shader; made on first use, null with the error when the
    // shader is not there.
    Material* GetCopyMaterial(InstanceID& cache, const char* shaderName, const char* error)
    {
        PPtr<Material> cached;
        cached.SetInstanceID(cache);
        if (Material* material = cached.Get())
            return material;
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
        if (shader == nullptr)
        {
            ErrorString(error);
            return nullptr;
        }
        Material* material = Material::CreateMaterial(shader, 0x3D);
        cache = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
        return material;
    }

    const char kBlitShaderMissing[] = "Unable to use Blit. Shader is not yet initialized!";

    InstanceID s_BlitCopy = kInstanceIDNone;
    InstanceID s_BlitCopyFromArray = kInstanceIDNone;
    InstanceID s_BlitCopyDepth = kInstanceIDNone;
}

void Camera::ForgetBlitCopyMaterials()
{
    s_BlitCopy = s_BlitCopyFromArray = s_BlitCopyDepth = kInstanceIDNone;
}

Material* Camera::GetBlitCopyMaterial(bool fromTextureArray)
{
    if (fromTextureArray)
        return GetCopyMaterial(s_BlitCopyFromArray, "Hidden/VR/BlitCopyFromTexArray",
                               "Unable to use Blit from Texture Array. Shader is not yet initialized!");
    return GetCopyMaterial(s_BlitCopy, "Hidden/BlitCopy", kBlitShaderMissing);
}

Material* Camera::GetBlitCopyDepthMaterial()
{
    return GetCopyMaterial(s_BlitCopyDepth, "Hidden/BlitCopyDepth", kBlitShaderMissing);
}

void Camera::BlitCopy(ShaderPassContext& context, Texture* source, RenderTexture* destination, int depthSlice,
                      bool keepViewport)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    if (source == nullptr && destination != nullptr)
    {
        RectInt rect{0, 0, destination->GetWidth(), destination->GetHeight()};
        const RenderManager* manager = GetRenderManagerPtr();
        if (const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
            rect = camera->GetPixelRectInt();
        destination->Create();
        device->GrabIntoRenderTexture(destination->GetColorSurface(), destination->GetDepthSurface(), rect.x, rect.y,
                                      rect.width, rect.height);
        return;
    }
    if (source == destination)
        return;
    const RenderTexture* sourceRT = dynamic_cast<const RenderTexture*>(source);
    Material* material = nullptr;
    if (sourceRT != nullptr && IsDepthRTFormat(sourceRT->GetColorFormat()))
        material = GetBlitCopyDepthMaterial();
    else
        material = GetBlitCopyMaterial(source != nullptr && source->GetDimension() == 5);
    if (material == nullptr)
        return;
    BlitWithMaterial(context, source, destination, depthSlice, material, -1,
                     keepViewport ? kBlitSetRenderTarget | kBlitKeepViewport : kBlitSetRenderTarget, -1,
                     Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}
