/*
 * Draws one texture into another with a full-screen quad, and sets up a pixel projection over the
 * screen. BlitCopy picks a cached copy material by the kind of source and hands it to
 * BlitWithMaterial, which holds the material's shared data while BlitPasses binds the target,
 * fills a property block and draws the chosen passes. A null source with a destination takes
 * another path: the device grabs a rectangle straight into the destination, with no quad. The copy
 * materials are kept as instance ids in file-level variables, filled on request and cleared by
 * ForgetBlitCopyMaterials.
 */
#include "Runtime/Camera/CameraDrawing.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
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
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/ShaderRuntimeAccess.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    int32_t MainTexName()
    {
        // The static keeps the resolved index, so the string is looked up on the first call and
        // not for every blit.
        static FastPropertyName mainTex;
        if (!mainTex.IsValid())
            mainTex.Init("_MainTex");
        return mainTex.index;
    }
}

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
    // One unit is one pixel: on an 800 by 600 screen the point (400, 300) lands in the centre of
    // clip space. The viewport and matrices stay set on return; nothing here puts the former ones
    // back.
    projection.SetOrtho(0.0f, (float)width, 0.0f, (float)height, -1.0f, 100.0f);
    // The view's product takes the projection already set.
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);
}

void Camera::BlitWithMaterial(ShaderPassContext& context, Texture* source, RenderTexture* destination,
                              int depthSlice, Material* material, int pass, uint32_t flags, int cubeFace,
                              const Vector2f& scale, const Vector2f& offset)
{
    if (material == nullptr)
        return;
    SharedMaterialData* data = material->AcquireSharedData();
    if (data == nullptr)
        return;
    // A material without a shader is drawn with the error shader, so the blit shows something
    // instead of being dropped.
    Shader* shader = data->shader != nullptr ? data->shader : GetErrorShader();
    if (shader != nullptr)
    {
        // A material that declares "_MainTex" gets the source even when the caller did not ask for
        // it. For other materials without the flag the source is not bound, though it still
        // decides the flip and the quad's rectangle in BlitPasses.
        if ((flags & kBlitSetMainTexture) == 0 && material->HasProperty(MainTexName()))
            flags |= kBlitSetMainTexture;
        BlitPasses(context, source, destination, depthSlice, *data, material->GetName(), *shader, pass, flags,
                   cubeFace, scale, offset);
    }
    // Pairs with AcquireSharedData. BlitPasses gets the data by reference and must be finished
    // with it here, so no return may be added between the two calls.
    data->Release();
}

namespace
{
    // Binds the destination when asked, or when the active target is multisampled or random
    // writes are bound (they need the target set again).
    void BindBlitDestination(GfxDevice& device, RenderTexture* destination, int depthSlice, uint32_t flags,
                             int cubeFace)
    {
        const RenderTexture* active = RenderTexture::GetActive();
        // The test looks at the target that is active now, not at the destination. When this
        // function returns early the destination is ignored and the quad goes into whatever is
        // already bound.
        const bool multisampled = active != nullptr && active->GetAntiAliasing() > 1;
        if ((flags & kBlitSetRenderTarget) == 0 && !multisampled && !device.HasRandomWriteTargets())
            return;
        uint32_t options = multisampled ? (uint32_t)RenderTexture::kResolveAllPrevious : 0u;
        if ((flags & kBlitKeepViewport) != 0)
            options |= RenderTexture::kKeepViewport;
        const int dimension = destination != nullptr ? destination->GetDimension() : 2;
        // For the other dimensions, and for a null destination, depthSlice is dropped and slice 0
        // is bound.
        const int slice = dimension == 5 || dimension == 3 || dimension == 6 ? depthSlice : 0;
        RenderTexture::SetActive(destination, 0, cubeFace, slice, options);
    }

    // "name_ST" of a texture property.
    int32_t ScaleOffsetName(int32_t textureName)
    {
        core::string name(FastPropertyName(textureName).GetName());
        name += "_ST";
        return PropertyNameToIndex(name.c_str());
    }

    int SurfaceUsageOf(const Texture* texture)
    {
        // A null texture or one that is not a RenderTexture gives 0, which BlitPasses reads as "do
        // not apply the render scale".
        const RenderTexture* renderTexture = dynamic_cast<const RenderTexture*>(texture);
        return renderTexture != nullptr ? renderTexture->GetVRUsage() : 0;
    }
}

void Camera::BlitPasses(ShaderPassContext& context, Texture* source, RenderTexture* destination, int depthSlice,
                        const SharedMaterialData& materialData, const char* materialName, Shader& shader, int pass,
                        uint32_t flags, int cubeFace, const Vector2f& scale, const Vector2f& offset)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    if (device == nullptr)
        return;
    const int subShader = shader.GetActiveSubShaderIndex();
    const int passCount = GetActivePassCount(&shader);
    // The value -1 is accepted and means every pass. With 3 passes the valid range is -1 to 2.
    // This check comes before any device state is changed, so a refused pass leaves matrices,
    // target and sRGB write as they were.
    if (pass < -1 || pass >= passCount)
    {
        ErrorString(Format("Invalid pass number (%d) for Graphics.Blit (Material \"%s\" with %d passes)", pass,
                           materialName, passCount)
                        .c_str());
        return;
    }
    DeviceMatricesScope savedMatrices(*device);
    // Read before it is switched off for the quad, and put back after the last pass. A return
    // added between the two would leave sRGB write disabled for later drawing.
    const bool savedSRGBWrite = device->GetSRGBWrite();
    device->SetSRGBWrite(false);
    SetupOrthoMatrices(*device, -1.0f, 100.0f);
    BindBlitDestination(*device, destination, depthSlice, flags, cubeFace);

    // A negative texel height marks a source stored upside down, and the quad is then drawn
    // flipped.
    const bool flip = source != nullptr && source->GetTexelSize().y < 0.0f;
    Rectf rect(0.0f, 0.0f, 1.0f, 1.0f);
    // The image may fill just part of its GPU texture. With 100 data texels in a 128 texel width
    // the quad samples up to 100 / 128 = 0.78125, which keeps the padding out. The size tests
    // prevent a division by zero.
    if (source != nullptr && source->GetUsageMode() == 6 && source->GetGPUWidth() > 0 && source->GetGPUHeight() > 0)
    {
        rect.width = (float)source->GetDataWidth() / (float)source->GetGPUWidth();
        rect.height = (float)source->GetDataHeight() / (float)source->GetGPUHeight();
    }

    ShaderPropertySheet block(kMemTempAlloc);
    const IVRDevice* vr = GetIVRDevice();
    // The scale stays 1 without an active VR device, which makes all the scaling below neutral.
    const float renderScale = vr != nullptr && vr->GetActive() ? vr->GetRenderViewportScale() : 1.0f;
    const Vector4f scaled(renderScale, renderScale, 0.0f, 0.0f);
    if ((flags & kBlitSetMainTexture) != 0)
    {
        // With a render scale of 0.5, a source with VR usage and a caller scale of 1 is sampled
        // over 0.5 of its extent; the offset shrinks by the same factor. Other sources keep the
        // caller's values.
        const bool usage = SurfaceUsageOf(source) != 0;
        block.SetTextureWithScaleOffset(MainTexName(), source, usage ? scale * renderScale : scale,
                                        usage ? offset * renderScale : offset);
    }
    const ShaderPropertySheet& properties = materialData.properties;
    for (int i = properties.GetKindBegin(kShaderPropTexture); i < properties.GetKindEnd(kShaderPropTexture); ++i)
    {
        const TexturePropertyValue& value = *reinterpret_cast<const TexturePropertyValue*>(properties.GetValuePointer(i));
        // Textures without a scale and offset slot have no "_ST" vector to replace, and those
        // without VR usage keep the one from the material.
        if (value.scaleOffsetSlot < 0 || SurfaceUsageOf(Texture::FindTextureByID(value.textureID)) == 0)
            continue;
        block.SetVector(ScaleOffsetName(properties.GetNameID(i)), scaled, 0);
    }
    static const char* const kDepthScaleOffsets[] = {"_CameraDepthTexture_ST", "_CameraDepthNormalsTexture_ST",
                                                     "_LastCameraDepthTexture_ST",
                                                     "_LastCameraDepthNormalsTexture_ST"};
    for (const char* name : kDepthScaleOffsets)
        block.SetVector(PropertyNameToIndex(name), scaled, 0);

    // The range is half open: pass 2 gives 2 to 3 and draws once, while -1 gives 0 to passCount.
    const int first = pass < 0 ? 0 : pass;
    const int end = pass < 0 ? passCount : pass + 1;
    for (int p = first; p < end; ++p)
    {
        const int channels = SharedMaterialData::ApplyPass(materialData, context, shader, subShader, p, 0);
        // A negative result means the pass could not be applied, so it is skipped and the
        // remaining passes are still drawn. Otherwise the value tells the quad which vertex
        // channels to supply.
        if (channels < 0)
            continue;
        device->SetShaderPropertiesCopied(block);
        DrawFullscreenQuad(*device, channels, flip, rect);
    }
    device->SetSRGBWrite(savedSRGBWrite);
}

// [SECTION] Copies
namespace
{
    // The cached copy material of the shader; made on first use, null with the error when the
    // shader is not there.
    Material* GetCopyMaterial(InstanceID& cache, const char* shaderName, const char* error)
    {
        // The cache holds an id, not a pointer, so a material that no longer exists resolves to
        // null here and a new one is made in its place.
        PPtr<Material> cached;
        cached.SetInstanceID(cache);
        if (Material* material = cached.Get())
            return material;
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper != nullptr ? mapper->FindShader(core::string(shaderName)) : nullptr;
        // The cache is left alone, so a later call looks for the shader again and succeeds once it
        // can be found.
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
    // Drops the ids without destroying the materials. The next request for each one creates it
    // anew.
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
    // With no source, the grabbed area is the current camera's pixel rectangle, or one of the
    // destination's size at (0, 0) when no camera is current.
    if (source == nullptr && destination != nullptr)
    {
        RectInt rect{0, 0, destination->GetWidth(), destination->GetHeight()};
        const RenderManager* manager = GetRenderManagerPtr();
        if (const Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr)
            rect = camera->GetPixelRectInt();
        // Must come before the grab, which takes the colour and depth surfaces of the created
        // texture.
        destination->Create();
        device->GrabIntoRenderTexture(destination->GetColorSurface(), destination->GetDepthSurface(), rect.x, rect.y,
                                      rect.width, rect.height);
        return;
    }
    // Catches a copy onto itself and also null to null. Past this point the source is not null,
    // while the destination still may be.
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
    // Pass -1 draws every pass of the copy shader, and scale 1 with offset 0 copies the whole
    // source.
    BlitWithMaterial(context, source, destination, depthSlice, material, -1,
                     keepViewport ? kBlitSetRenderTarget | kBlitKeepViewport : kBlitSetRenderTarget, -1,
                     Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
}
