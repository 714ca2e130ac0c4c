/*
 * Fills a caller's float array with the cube faces of the lighting environment, in linear colour,
 * according to the ambient mode. CaptureEnvironment picks the source: a skybox is rendered and
 * read back face by face, trilight gives each face one flat colour, and anything else, including
 * skybox mode without a material, fills all faces with the sky colour. The first two pass through
 * an ARGB image and share one conversion. The skybox route borrows the graphics device and the
 * global shader state, so its rendering sits between a save and a restore.
 */
#include "Runtime/GI/Enlighten/GIEnvironmentCapture.h"

#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CubemapRendering.h"
#include "Runtime/Camera/Skybox.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/GI/Enlighten/GIEnvironmentHashes.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    enum : int
    {
        kGIEnvironmentHalfColorFormat = 2,  // render-texture formats
        kGIEnvironmentByteColorFormat = 0,
        kGIEnvironmentDepthBuffer = 1,
        kGIEnvironmentSixSidedPassCount = 6,
        kGIGammaColorSpace = 0,
    };
    // The six-sided sky's pass for each cube face: its passes run front, back, left, right, up, down.
    const int kGISkyPassForFace[kGIEnvironmentFaceCount] = {2, 3, 4, 5, 0, 1};
    // At 90 degrees and aspect 1 a view covers exactly one cube face, so neighbouring faces meet
    // without gap or overlap.
    constexpr float kGIEnvironmentFieldOfView = 90.0f;
    constexpr float kGIEnvironmentNear = 0.1f;
    constexpr float kGIEnvironmentFar = 10.0f;

    size_t GIFaceFloats(int resolution)
    {
        return (size_t)resolution * (size_t)resolution * kGIEnvironmentTexelFloats;
    }

    // Face i of out from an ARGB image (bytes or floats); other formats leave it untouched.
    void ConvertGIEnvironmentFace(const ImageView& image, float intensity, bool gammaEncoded, float* face)
    {
        const TextureFormat format = image.GetFormat();
        if (format != kTexFormatARGB32 && format != kTexFormatARGBFloat)
            return;
        for (int y = 0; y < image.GetHeight(); ++y)
        {
            const uint8_t* row = image.GetRowPtr(y);
            for (int x = 0; x < image.GetWidth(); ++x)
            {
                float rgb[3];
                if (format == kTexFormatARGB32)
                {
                    // Alpha comes first in both formats, so red starts at byte 1 of 4, or at byte
                    // 4 of 16 for floats.
                    for (int c = 0; c < 3; ++c)
                        rgb[c] = row[x * 4 + 1 + c] / 255.0f;
                }
                else
                    memcpy(rgb, row + x * 16 + 4, sizeof(rgb));
                float* texel = face + ((size_t)y * image.GetWidth() + x) * kGIEnvironmentTexelFloats;
                // Intensity scales the gamma-encoded value, so linear input is encoded first and
                // the product decoded last. An intensity of 2 thus brightens the linear result by
                // well over two times.
                for (int c = 0; c < 3; ++c)
                    texel[c] = GammaToLinear(intensity * (gammaEncoded ? rgb[c] : LinearToGamma(rgb[c])));
                texel[3] = 1.0f;
            }
        }
    }

    // A global vector the capture changes, put back at the end (to zero when it was unset).
    struct SavedGIGlobalVector
    {
        SavedGIGlobalVector(ShaderPropertySheet& sheet, const char* name)
            : sheet(sheet), nameID(PropertyNameToIndex(name)), value(0, 0, 0, 0)
        {
            const int index = sheet.FindProperty(nameID, kShaderPropVector);
            if (index >= 0)
                value = sheet.GetVector(index);
        }
        ~SavedGIGlobalVector() { sheet.SetVector(nameID, value, 0); }
        SavedGIGlobalVector(const SavedGIGlobalVector&) = delete;
        SavedGIGlobalVector& operator=(const SavedGIGlobalVector&) = delete;

        ShaderPropertySheet& sheet;
        int32_t nameID;
        Vector4f value;
    };

    bool CaptureGISkybox(const RenderSettings& settings, Material& sky, int resolution, float* out)
    {
        GfxDevice* device = GetUncheckedGraphicsDevice();
        ShaderPassContext* context = GetGlobalShaderState();
        RenderBufferManager* pool = GetRenderBufferManagerPtr();
        if (device == nullptr || context == nullptr || pool == nullptr)
            return false;
        // Each exit below must end the frame if it was begun here, and only then; a capture made
        // inside a running frame leaves that frame open.
        const bool beganFrame = !device->IsInsideFrame();
        if (beganFrame)
            device->BeginFrame();
        if (!device->IsValidState())
        {
            if (beganFrame)
                device->EndFrame();
            return false;
        }
        const GraphicsCaps& caps = GetGraphicsCaps();
        RenderTexture* target = nullptr;
        if (caps.supportsRenderTextureFormat[kGIEnvironmentHalfColorFormat])
            target = pool->GetTempBuffer(resolution, resolution, kGIEnvironmentDepthBuffer,
                                         kGIEnvironmentHalfColorFormat, 0, 0, 0, 1);
        // Must be read before the byte fallback fills target, as it records whether the half-float
        // request succeeded and so picks the readback image's format.
        const bool floatImage = target != nullptr;
        if (target == nullptr)
            target = pool->GetTempBuffer(resolution, resolution, kGIEnvironmentDepthBuffer,
                                         kGIEnvironmentByteColorFormat, 0, 0, 0, 1);
        if (target == nullptr)
        {
            if (beganFrame)
                device->EndFrame();
            return false;
        }
        ImageBuffer image(resolution, resolution, floatImage ? kTexFormatARGBFloat : kTexFormatARGB32);
        // Tells the conversion whether the pixels read back are already gamma-encoded; a wrong
        // answer would encode them twice or not at all.
        const bool gammaEncoded = (target->GetRenderTextureDesc().flags & RenderTexture::kFlagSRGB) != 0 ||
                                  GetActiveColorSpace() == kGIGammaColorSpace;

        CameraRenderState savedState;
        Camera::SaveRenderState(savedState);
        {
            // The inner scope puts both vectors back before the camera state is restored and the
            // target returns to the pool.
            SavedGIGlobalVector savedLightPosition(context->properties, "_WorldSpaceLightPos0");
            SavedGIGlobalVector savedLightColor(context->properties, "_LightColor0");
            RenderTexture::SetActive(target);
            device->SetInvertCulling(true);
            Matrix4x4f projection;
            projection.SetPerspective(kGIEnvironmentFieldOfView, 1.0f, kGIEnvironmentNear, kGIEnvironmentFar);
            device->SetProjectionMatrix(projection);
            const Vector3f sun = GetGISunDirection(settings);
            // w = 0 marks a direction rather than a position. A sky shader still learns where the
            // sun is, but the zero light colour gives it no light from there.
            context->properties.SetVector(savedLightPosition.nameID, Vector4f(sun.x, sun.y, sun.z, 0.0f), 0);
            context->properties.SetVector(savedLightColor.nameID, Vector4f(0, 0, 0, 0), 0);

            // The pass count alone decides: a material with six passes is drawn one pass per face,
            // any other as a sphere.
            const bool sixSided = sky.GetPassCount() == kGIEnvironmentSixSidedPassCount;
            for (int face = 0; face < kGIEnvironmentFaceCount; ++face)
            {
                device->SetViewMatrix(GetCubeFaceRotation(face));  // the world matrix becomes the identity
                // All faces share one target, so each starts from a clear and is read back before
                // the next is drawn.
                device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
                if (sixSided)
                    DrawSkyboxFace(sky, kGISkyPassForFace[face], *context);
                else
                    DrawSkyboxSphere(sky, *context);
                device->ReadbackImage(image, 0, 0, resolution, resolution, 0, 0);
                // Has to precede the conversion, which copies rows in the order it finds them.
                if (caps.readbackNeedsFlip)
                    image.FlipImageY();
                ConvertGIEnvironmentFace(image, settings.GetAmbientIntensity(), gammaEncoded,
                                         out + face * GIFaceFloats(resolution));
            }
            device->SetInvertCulling(false);
        }
        Camera::RestoreRenderState(savedState);
        pool->ReleaseTempBuffer(target);
        if (beganFrame)
            device->EndFrame();
        return true;
    }
}

bool CaptureEnvironment(int resolution, float* out)
{
    const RenderSettings* settings = GetRenderSettingsPtr();
    // out needs room for every face, resolution squared texels each; only null is tested.
    if (out == nullptr || resolution <= 0 || settings == nullptr)
        return false;
    const int mode = settings->GetAmbientMode();
    // Once a sky material exists, a failed capture returns false rather than falling back to the
    // flat colour.
    if (mode == kGIAmbientSkybox)
        if (Material* sky = settings->GetSkyboxMaterial())
            return CaptureGISkybox(*settings, *sky, resolution, out);
    if (mode == kGIAmbientTrilight)
    {
        const ColorRGBAf* faceColors[kGIEnvironmentFaceCount] = {
            &settings->GetAmbientEquatorColor(), &settings->GetAmbientEquatorColor(), &settings->GetAmbientSkyColor(),
            &settings->GetAmbientGroundColor(), &settings->GetAmbientEquatorColor(), &settings->GetAmbientEquatorColor()};
        ImageBuffer image(resolution, resolution, kTexFormatARGB32);
        for (int face = 0; face < kGIEnvironmentFaceCount; ++face)
        {
            image.ClearImage(ColorRGBA32::FromFloatColor(*faceColors[face]));
            // The intensity is fixed at 1, so the ambient intensity setting affects only the
            // skybox route; the colours count as gamma-encoded.
            ConvertGIEnvironmentFace(image, 1.0f, true, out + face * GIFaceFloats(resolution));
        }
        return true;
    }
    const ColorRGBAf& sky = settings->GetAmbientSkyColor();
    // Alpha keeps the sky colour's own value, where the other two routes write 1, and the colour
    // isn't rounded to 8 bits on the way.
    const float texel[kGIEnvironmentTexelFloats] = {GammaToLinear(sky.r), GammaToLinear(sky.g), GammaToLinear(sky.b),
                                                    sky.a};
    const size_t texels = (size_t)kGIEnvironmentFaceCount * resolution * resolution;
    for (size_t i = 0; i < texels; ++i)
        memcpy(out + i * kGIEnvironmentTexelFloats, texel, sizeof(texel));
    return true;
}
