/*
 * Draws the materials of mesh renderers and terrains flat into a texture and hands the texels back
 * as albedo or emission bytes. RenderGIAlbedo and RenderGIEmission share RenderGIMetaPass, which
 * lets RenderMetaPassToImage set up the target and device state, then post-processes or copies the
 * image it read back. Inside, DrawMetaPassObjects runs twice over the same objects; it turns each
 * into a short-lived draw record and draws that record's pairs with the pass FindMetaPass picked.
 * The calls share the device's state and the global shader properties, so set-up, drawing,
 * readback and restoring must stay in that order.
 */
#include "Runtime/GI/Enlighten/GIMetaPass.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/GI/Enlighten/GIMetaPassImage.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/TextureFormat.h"

namespace
{
    // Render-texture descriptions of the meta target: 8-bit ARGB, no depth, one sample.
    enum : int
    {
        kGIMetaColorFormat = 0,
        kGIMetaNoDepth = 0,
        kGIMetaReadWriteLinear = 1,
        kGIMetaReadWriteSRGB = 2,
    };
    // Either emission kind switches on the one emission control; which materials then draw is
    // decided by PassesGIEmissionFilter.
    constexpr uint32_t kGIMetaEmissionFlagMask = kGIMetaRealtimeEmission | kGIMetaBakedEmission;
    // A material's lightmap flags.
    enum : uint32_t
    {
        kGIMaterialRealtimeEmissive = 1,
        kGIMaterialBakedEmissive = 2,
        kGIMaterialEmissionOff = 4,  // the default: neither emission is drawn
    };

    // Shader property names resolved once and reused by each draw. The five controls are plain
    // indices into the global properties, while the two lightmap vectors are looked up as device
    // built-ins.
    struct GIMetaPropertyNames
    {
        int32_t vertexControl, fragmentControl, oneOverBoost, maxOutput, useLinear;
        FastPropertyName lightmapST, dynamicLightmapST;
        GIMetaPropertyNames()
            : vertexControl(PropertyNameToIndex("morva_MetaVertexControl")),
              fragmentControl(PropertyNameToIndex("morva_MetaFragmentControl")),
              oneOverBoost(PropertyNameToIndex("morva_OneOverOutputBoost")),
              maxOutput(PropertyNameToIndex("morva_MaxOutputValue")),
              useLinear(PropertyNameToIndex("morva_UseLinearSpace"))
        {
            lightmapST.Init("morva_LightmapST");
            dynamicLightmapST.Init("morva_DynamicLightmapST");
        }
    };
    const GIMetaPropertyNames& GIMetaNames()
    {
        // Built on the first call, so the name lookups don't run during static initialisation and
        // are not repeated for each draw.
        static const GIMetaPropertyNames names;
        return names;
    }

    void SetGIMetaBuiltinVector(GfxDevice& device, const FastPropertyName& name, const Vector4f& value)
    {
        // BuiltinIndex is used as an array index below, so a name that is not a built-in vector is
        // skipped and its value dropped.
        if (!name.IsBuiltinVector())
            return;
        BuiltinVector& slot = device.GetBuiltinParamValues().vectors[name.BuiltinIndex()];
        slot = BuiltinVector{value.x, value.y, value.z, value.w};
    }

    // One (material, sub-mesh) pair of a record.
    struct GIMetaDrawPair
    {
        // May be null: the pair is kept so that the default material can stand in for it.
        Material* material;
        int subMesh;
    };

    // What a record draws: its pairs, mesh, extra streams and custom properties.
    struct GIMetaDrawRecord
    {
        // The list uses temporary memory, as a record lives for one turn of the loop in
        // DrawMetaPassObjects. The raw pointers below are borrowed; the record frees none of them.
        dynamic_array<GIMetaDrawPair> pairs{kMemTempAlloc};
        Mesh* mesh = nullptr;
        Mesh* additionalStreams = nullptr;
        const ShaderPropertySheet* customProperties = nullptr;
        Object* object = nullptr;
        Terrain* terrain = nullptr;
        // Non-null means that the material's texture scale and offset were changed and must be
        // reset after the draw.
        Material* terrainMaterial = nullptr;
    };

    void CollectGIMetaMeshRenderer(MeshRenderer& renderer, GIMetaDrawRecord& record)
    {
        // One pair for each material slot, empty slots included, with the sub-mesh the renderer
        // assigns to that slot. Two slots may therefore draw the same sub-mesh.
        for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        {
            Material* material = PPtr<Material>::FromInstanceID(renderer.GetMaterialID(i)).Get();
            record.pairs.push_back(GIMetaDrawPair{material, renderer.GetSubMeshIndex(i)});
        }
        record.mesh = renderer.GetMesh();
        record.additionalStreams = renderer.GetAdditionalVertexStreams();
        record.customProperties = renderer.GetPropertySheet();
    }

    void CollectGIMetaTerrain(Terrain& terrain, const MetaPassObject& object, GIMetaDrawRecord& record)
    {
        ITerrainManager* terrains = GetITerrainManager();
        // The record stays empty and DrawMetaPassObjects skips it. Its terrainMaterial stays null
        // too, so the reset there, which calls the manager without a test, is not reached.
        if (terrains == nullptr)
            return;
        Material* material = terrains->GetBaseMapMaterial(terrain);
        if (material != nullptr)
        {
            // Changes the material itself, not a copy, so the values hold for whatever draws with
            // it until DrawMetaPassObjects resets them.
            material->SetTextureScaleOffset(terrains->GetMainTexturePropertyName().index, object.terrainTextureScale,
                                            object.terrainTextureOffset);
            record.pairs.push_back(GIMetaDrawPair{material, 0});
        }
        record.mesh = terrains->GetQuadMesh(terrain);
        record.terrain = &terrain;
        record.terrainMaterial = material;
    }

    const char* GIMetaName(const Object* object)
    {
        return object != nullptr ? object->GetName() : "N/A";
    }

    // Draws the pairs one by one; a pair that can't be drawn is skipped and the others still draw.
    // The caller must have checked record.mesh, which is dereferenced here without a test.
    void DrawGIMetaRecord(GfxDevice& device, ShaderPassContext& context, const GIMetaDrawRecord& record, int pass,
                          uint32_t flags, Material* defaultMaterial, int defaultPass)
    {
        const char* objectName = GIMetaName(record.object);
        for (const GIMetaDrawPair& pair : record.pairs)
        {
            Material* material = pair.material;
            int passIndex = -1;
            FindMetaPass(material, passIndex);
            // FindMetaPass leaves -1 for a null material, a missing shader or a shader without a
            // meta pass, so these cases all fall back to the default material.
            if (material == nullptr || passIndex < 0)
            {
                material = defaultMaterial;
                passIndex = defaultPass;
            }
            // The default can lack a meta pass as well. The message names the pair's own material,
            // not the default, and appears once per draw call, so twice for one rendered image.
            if (material == nullptr || passIndex < 0)
            {
                PrintfConsole("GI: material '%s' does not have Meta pass, and could not find default material. Object "
                              "'%s' will not be affecting GI.\n",
                              GIMetaName(pair.material), objectName);
                continue;
            }
            // Tests the material that will really draw, which may be the default one. The albedo
            // pass skips this filter and draws materials whatever their lightmap flags.
            if (pass == kGIMetaPassEmission && !PassesGIEmissionFilter(flags, material->GetLightmapFlags()))
                continue;
            Shader* shader = material->GetShader();
            // passIndex counts passes within the active sub-shader, so ApplyPass must be given
            // that same sub-shader.
            const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
            const int channels = material->ApplyPass(passIndex, context, subShader, 0);
            // This must be caught before the cast to uint32_t below, where -1 would become
            // 0xFFFFFFFF and ask for every vertex channel.
            if (channels == -1)
            {
                ErrorStringObject(Format("GI: Setting up material '%s' failed. Does your shader have compilation "
                                         "errors? Object '%s' will not be affecting GI.",
                                         GIMetaName(material), objectName)
                                      .c_str(),
                                  record.object != nullptr ? record.object->GetInstanceID() : kInstanceIDNone);
                continue;
            }
            if (record.customProperties != nullptr)
                device.SetShaderPropertiesShared(*record.customProperties);
            MeshDraw::DrawSubMesh((uint32_t)channels, *record.mesh, pair.subMesh, record.additionalStreams);
        }
    }
}

// passIndex is written before any early return, so callers may test it alone and ignore the
// returned pointer.
Pictrix::Pass* FindMetaPass(const Material* material, int& passIndex)
{
    passIndex = -1;
    const Shader* shader = material != nullptr ? material->GetShader() : nullptr;
    const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Pictrix::SubShader* active = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    if (active == nullptr)
        return nullptr;
    // Walks backwards so that the last match wins: with meta passes at 1 and 3, the result is 3.
    for (int i = active->GetPassCount() - 1; i >= 0; --i)
    {
        Pictrix::Pass* pass = active->GetPass(i);
        if (pass != nullptr && pass->GetPassType() == kGIMetaPassType)
        {
            passIndex = i;
            return pass;
        }
    }
    return nullptr;
}

bool PassesGIEmissionFilter(uint32_t flags, uint32_t materialLightmapFlags)
{
    // Each mask holds the off bit as well, so the comparison needs the emissive bit set and the
    // off bit clear. With realtime emission wanted, material flags 1 give 1 & 5 = 1 and pass,
    // while flags 5 give 5 & 5 = 5 and fail. Flags 3 pass for either kind.
    constexpr uint32_t realtime = kGIMaterialRealtimeEmissive | kGIMaterialEmissionOff;
    constexpr uint32_t baked = kGIMaterialBakedEmissive | kGIMaterialEmissionOff;
    return ((flags & kGIMetaRealtimeEmission) != 0 && (materialLightmapFlags & realtime) == kGIMaterialRealtimeEmissive) ||
           ((flags & kGIMetaBakedEmission) != 0 && (materialLightmapFlags & baked) == kGIMaterialBakedEmissive);
}

void DrawMetaPassObjects(uint32_t flags, const MetaPassObject* objects, int count, int pass)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* context = GetGlobalShaderState();
    // Returns without an error. RenderMetaPassToImage still reads its target back, so without the
    // global state the image holds just the clear colour.
    if (device == nullptr || context == nullptr)
        return;
    const GIMetaPropertyNames& names = GIMetaNames();
    Material* defaultMaterial = GetDefaultMaterial();
    int defaultPass = -1;
    FindMetaPass(defaultMaterial, defaultPass);

    ShaderPropertySheet& globals = context->properties;
    const bool staticUVs = (flags & kGIMetaUseStaticLightmapUVs) != 0;
    globals.SetVector(names.vertexControl, staticUVs ? Vector4f(1, 0, 0, 0) : Vector4f(0, 1, 0, 0), 0);
    // The albedo pass turns albedo on even without kGIMetaAlbedo. For example, the emission pass
    // with flags 2 uploads (0, 1, 0, 0), and the albedo pass with flags 3 uploads (1, 1, 0, 0).
    const float albedo = pass == kGIMetaPassAlbedo || (flags & kGIMetaAlbedo) != 0 ? 1.0f : 0.0f;
    const float emission = (flags & kGIMetaEmissionFlagMask) != 0 ? 1.0f : 0.0f;
    globals.SetVector(names.fragmentControl, Vector4f(albedo, emission, 0, 0), 0);
    const LightmapSettings* lightmaps = GetLightmapSettingsPtr();
    // Without settings the boost is neutral. The shader is given the reciprocal, so a boost of 2
    // is uploaded as 0.5.
    const float boost = lightmaps != nullptr ? lightmaps->GetGISettings().m_AlbedoBoost : 1.0f;
    globals.SetFloat(names.oneOverBoost, 0, 1.0f / boost);
    globals.SetFloat(names.maxOutput, 0, kGIMetaMaxOutputValue);
    globals.SetFloat(names.useLinear, 0, GetActiveColorSpace() == 1 ? 1.0f : 0.0f);

    for (int i = 0; i < count; ++i)
    {
        const MetaPassObject& object = objects[i];
        GIMetaDrawRecord record;
        // The id is tried as a mesh renderer first, then as a terrain. An id that is neither, such
        // as that of a destroyed object, is skipped silently.
        if (MeshRenderer* renderer = GetMeshRendererByInstanceID(object.instanceID))
        {
            record.object = renderer;
            CollectGIMetaMeshRenderer(*renderer, record);
        }
        else if (Terrain* terrain = GetTerrainByInstanceID(object.instanceID))
        {
            // Kept for the name and instance id in the messages.
            record.object = FindObjectByInstanceID(object.instanceID);
            CollectGIMetaTerrain(*terrain, object, record);
        }
        else
            continue;
        if (record.mesh != nullptr && !record.pairs.empty())
        {
            // Both built-ins get the same rectangle, so it applies whichever lightmap coordinates
            // the vertex control selects. With (0.5, 0.5, 0.25, 0), coordinates 0 to 1 cover x
            // 0.25 to 0.75, which is texels 16 to 48 of a 64-texel row.
            SetGIMetaBuiltinVector(*device, names.lightmapST, object.lightmapST);
            SetGIMetaBuiltinVector(*device, names.dynamicLightmapST, object.lightmapST);
            DrawGIMetaRecord(*device, *context, record, pass, flags, defaultMaterial, defaultPass);
        }
        // Sits outside the mesh test because CollectGIMetaTerrain has already changed the
        // material, even if there was no mesh to draw. It sets scale 1 and offset 0, not the
        // values held before.
        if (record.terrainMaterial != nullptr)
            record.terrainMaterial->SetTextureScaleOffset(GetITerrainManager()->GetMainTexturePropertyName().index,
                                                          Vector2f(1.0f, 1.0f), Vector2f(0.0f, 0.0f));
    }
    // The loop above has no return, so this is reached whenever the controls were set, and later
    // drawing doesn't see them.
    globals.SetVector(names.vertexControl, Vector4f(0, 0, 0, 0), 0);
    globals.SetVector(names.fragmentControl, Vector4f(0, 0, 0, 0), 0);
}

bool RenderMetaPassToImage(int pass, const MetaPassObject* objects, int count, uint32_t flags, ImageBuffer& image,
                           bool reorder)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    const int width = image.GetWidth();
    const int height = image.GetHeight();
    // Nothing has been acquired or changed yet, so returning here needs no clean-up.
    if (device == nullptr || pool == nullptr || image.IsEmpty())
        return false;
    const bool albedo = pass == kGIMetaPassAlbedo;
    // Borrowed from the pool and handed back by ReleaseTempBuffer below; any return added in
    // between must release it too. Albedo is stored sRGB-encoded, emission linear.
    RenderTexture* target = pool->GetTempBuffer(width, height, kGIMetaNoDepth, kGIMetaColorFormat, 0,
                                                albedo ? kGIMetaReadWriteSRGB : kGIMetaReadWriteLinear, 0, 1);
    if (target == nullptr)
        return false;
    // A frame the caller already opened is left open; only one begun here is ended here.
    const bool beganFrame = !device->IsInsideFrame();
    if (beganFrame)
        device->BeginFrame();
    // These must be read before the target is bound, as binding changes some of them.
    const bool savedSRGB = device->GetSRGBWrite();
    const Matrix4x4f savedWorld = device->GetWorldMatrix();
    const Matrix4x4f savedView = device->GetViewMatrix();
    const Matrix4x4f savedProjection = device->GetProjectionMatrix();
    device->SetSRGBWrite(albedo);
    RenderTexture::SetActive(target, 0, -1, 0);
    // Alpha 0 marks a texel as uncovered, and the dilation later fills exactly those texels from
    // covered neighbours.
    device->Clear(kGfxClearAll, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);

    Matrix4x4f projection;
    // With identity view and world matrices, a position in 0..1 maps straight to the target: x 0.5
    // falls at texel 32 of 64.
    projection.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 1.0f);
    // Must follow SetActive, since binding the target sets a projection flip of its own.
    device->SetInvertProjectionMatrix(false);
    device->SetProjectionMatrix(projection);
    device->SetViewMatrix(Matrix4x4f::identity);
    device->SetWorldMatrix(Matrix4x4f::identity);

    DrawMetaPassObjects(flags, objects, count, pass);
    // A second pass in wireframe covers the texels of triangles thinner than a texel.
    const bool savedWireframe = device->GetWireframe();
    device->SetWireframe(true);
    // The controls are set afresh inside this call, as the first one zeroed them. There is no
    // depth buffer, so the lines land on top of the filled triangles.
    DrawMetaPassObjects(flags, objects, count, pass);
    device->SetWireframe(savedWireframe);

    // Needs the target still bound. The result is kept instead of returned at once, so that a
    // failed readback still restores the device and releases the target.
    const bool readBack = device->ReadbackImage(image, 0, 0, width, height, 0, 0);

    // The back buffer first: binding a target sets the sRGB writing and the projection flip
    // of its own, which would undo what is put back.
    RenderTexture::SetActive(nullptr);
    device->SetSRGBWrite(savedSRGB);
    device->SetProjectionMatrix(savedProjection);
    device->SetViewMatrix(savedView);
    device->SetWorldMatrix(savedWorld);
    pool->ReleaseTempBuffer(target);
    if (beganFrame)
        device->EndFrame();
    // Moves alpha from byte 0 to byte 3, where the dilation looks for it: 255, 10, 20, 30 becomes
    // 10, 20, 30, 255.
    if (reorder)
        ReorderARGBToRGBA(image.GetImageData(), width * height);
    return readBack;
}

namespace
{
    // The common path of albedo and emission. out is written only after a successful render, so on
    // false the caller's buffer is unchanged. A count of 0 is no failure: the cleared image goes
    // through like any other.
    bool RenderGIMetaPass(int pass, int width, int height, const MetaPassObject* objects, int count, uint8_t* out,
                          int downsampleCount, int dilatePasses, uint32_t flags, bool postProcess,
                          const int32_t* chartMap)
    {
        if (width <= 0 || height <= 0 || out == nullptr)
            return false;
        ImageBuffer image(width, height, kTexFormatARGB32);
        if (!RenderMetaPassToImage(pass, objects, count, flags, image, true))
            return false;
        // Sets how much out must hold. A 64 x 64 render with downsampleCount 1 writes 32 x 32 x 4
        // = 4096 bytes here, but the plain copy writes 16384 and ignores downsampleCount,
        // dilatePasses and chartMap.
        if (postProcess)
            DilateAndDownsample(image.GetImageData(), width, height, downsampleCount, dilatePasses, out, chartMap);
        else
            memcpy(out, image.GetImageData(), (size_t)width * (size_t)height * 4);
        return true;
    }
}

bool RenderGIAlbedo(int width, int height, const MetaPassObject* objects, int count, uint8_t* out, int downsampleCount,
                    int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap)
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // A device object can exist with no renderer behind it, so the pointer test alone is not
    // enough.
    if (device == nullptr || device->GetRendererCode() == kGfxRendererNone)
    {
        ErrorString("Error: Global Illumination requires a graphics device to render albedo.");
        return false;
    }
    return RenderGIMetaPass(kGIMetaPassAlbedo, width, height, objects, count, out, downsampleCount, dilatePasses, flags,
                            postProcess, chartMap);
}

bool RenderGIEmission(int width, int height, const MetaPassObject* objects, int count, uint8_t* out,
                      int downsampleCount, int dilatePasses, uint32_t flags, bool postProcess, const int32_t* chartMap)
{
    // Has no device check of its own: without a device, RenderMetaPassToImage returns false and no
    // error is logged.
    return RenderGIMetaPass(kGIMetaPassEmission, width, height, objects, count, out, downsampleCount, dilatePasses,
                            flags, postProcess, chartMap);
}
