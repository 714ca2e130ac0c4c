#include "Runtime/Camera/CameraDrawing.h"

#include "Runtime/Camera/Camera.h"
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
#include "Runtime/Shaders/Material.h"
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

void ImageEffectBlit(ShaderPassContext& context, Texture* source, RenderTexture* destination, int mip,
                     Material* material, int pass, uint32_t flags, int face, const Vector2f& scale,
                     const Vector2f& offset)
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
        RenderTexture::SetActive(destination, mip, face, 0);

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
