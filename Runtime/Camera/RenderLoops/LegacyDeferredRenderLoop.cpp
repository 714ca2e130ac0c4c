/*
 * Draws a camera's opaque objects twice around a lighting step. The first walk writes normals into
 * a texture and marks each pixel's stencil with shadow range, baked lighting and layer; the lights
 * are then summed into a light buffer, and the second walk draws the same objects into the camera
 * target with that buffer bound. Objects without a usable sub-shader or material go to a leftovers
 * list instead. The entry function at the end sorts the objects, fills the state the steps share
 * and runs them in a fixed order, since each reads what the one before left in textures, stencil
 * or the global pass context.
 */
#include "Runtime/Camera/RenderLoops/LegacyDeferredRenderLoop.h"

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredResources.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lighting.h"
#include "Runtime/Camera/LightmapBindings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/DrawKey.h"
#include "Runtime/Camera/RenderLoops/ProbeState.h"
#include "Runtime/Camera/RenderLoops/RenderLoopStereo.h"
#include "Runtime/Camera/RenderLoops/RenderLoopPropertyNames.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderNodeBatcher.h"
#include "Runtime/Camera/RenderNodeQueue.h"
#include "Runtime/Camera/SharedRendererScene.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"

namespace
{
    enum
    {
        // The two pass types pick which passes each walk draws. The no-sub-shader value equals the
        // draw key's sub-shader mask, so it survives the masking in MakeDrawKeyFlags unchanged.
        kPassTypeBase = 6,
        kPassTypeFinal = 7,
        kPathClassPrePass = 3,
        kNoSubShader = 0x7FFF,
        kVecLightmapFade = 44,
        kVecLightmapST = 64,
        kVecDynamicLightmapST = 65,
        kTextureNormalsSpec = 7,
        kTextureLightBuffer = 8,
    };

    // Held as an instance ID, not a pointer, so each use looks the object up again.
    InstanceID s_Material = kInstanceIDNone;

    BuiltinVector Vec(float x, float y, float z, float w) { return BuiltinVector{x, y, z, w}; }

    // Indices from 0xFFFE up count as not lightmapped.
    bool IsLightmapped(const RenderNode& node) { return node.lightmapIndex < 0xFFFE; }
    bool IsProbeLit(const RenderNode& node)
    {
        // A fixed probe index is enough by itself; otherwise the node needs a tetrahedron, and a
        // negative index means it has none.
        return (node.rendererFlags & kRendererFixedLightProbeIndex) != 0 || node.lightProbeSample.tetrahedronIndex >= 0;
    }
    bool IsMirroredLegacyDeferred(const RenderNode& node) { return (node.transformType & kRenderNodeOddNegativeScale) != 0; }
    uint32_t LightmapWord(const RenderNode& node)
    {
        // Static index in the low half, realtime index in the high half: 3 and 5 give 0x00050003.
        // One compare in the draw key then covers both.
        return (uint32_t)node.lightmapIndex | ((uint32_t)node.realtimeLightmapIndex << 16);
    }

    // The first box replaces the bounds instead of joining them. The caller starts with a zero
    // box, so a first receiver spanning 5 to 7 on x must give 5 to 7, not 0 to 7.
    void Grow(MinMaxAABB& bounds, bool& any, const AABB& box)
    {
        const Vector3f lo = box.GetMin(), hi = box.GetMax();
        if (!any)
            bounds = MinMaxAABB(lo, hi);
        else
            bounds = MinMaxAABB(Vector3f(fminf(bounds.m_Min.x, lo.x), fminf(bounds.m_Min.y, lo.y), fminf(bounds.m_Min.z, lo.z)),
                                Vector3f(fmaxf(bounds.m_Max.x, hi.x), fmaxf(bounds.m_Max.y, hi.y), fmaxf(bounds.m_Max.z, hi.z)));
        any = true;
    }

    // A pool or stack texture of the render, named and point-filtered.
    RenderTexture* TakeTexture(RenderLoopContext& context, int type, int width, int height, int depthFormat,
                               int colorFormat, const char* name)
    {
        RenderTexture* texture = GetRenderLoopBuiltinTexture(context, type, width, height, depthFormat, colorFormat, 0);
        if (texture == nullptr)
            return nullptr;
        texture->SetName(name);
        texture->SetFilterMode(0);
        // Callers fetch the colour surface straight from the result, so a texture whose surfaces
        // can't be made is answered as null.
        if (!texture->EnsureSurfaces())
            return nullptr;
        return texture;
    }

    void Bind(RenderSurfaceBase* color, RenderSurfaceBase* depth)
    {
        RenderTexture::SetActiveTargets(1, &color, depth, 0, -1, 0, 0);
    }

    // The pass context's LOD keywords for a draw key: both bits, or a positive fade.
    void SetLODKeywordFlags(ShaderPassContext& context, uint32_t flags)
    {
        // The keyword IDs are looked up on the first call only.
        static const int kPercentage = GetOrCreateKeyword("LOD_FADE_PERCENTAGE");
        static const int kCrossFade = GetOrCreateKeyword("LOD_FADE_CROSSFADE");
        // Both are cleared first, or the keyword of the previous key would stay on beside the new
        // one.
        context.keywords.Disable(kPercentage);
        context.keywords.Disable(kCrossFade);
        // A fade of -0.5 sets both bits and turns on the percentage keyword, 0.5 sets one bit and
        // turns on cross-fade, and 0 leaves both off.
        const uint32_t lod = flags & (kDrawKeyLODFade | kDrawKeyLODFadeNegative);
        if (lod == (kDrawKeyLODFade | kDrawKeyLODFadeNegative))
            context.keywords.Enable(kPercentage);
        else if (lod == kDrawKeyLODFade)
            context.keywords.Enable(kCrossFade);
    }

    const DeviceStencilState* BasePassStencil(GfxDevice& device)
    {
        // Front and back faces get the same function and operation, so mirrored nodes, whose
        // winding is flipped, mark the stencil like the others.
        GfxStencilState stencil = {};
        stencil.enabled = 1;
        stencil.readMask = 0xFF;
        stencil.writeMask = 0xEF;  // bit 4 stays free for the light volumes
        stencil.frontFunc = stencil.backFunc = 8;
        stencil.frontPassOp = stencil.backPassOp = 2;
        return device.CreateStencilState(stencil);
    }

    const DeviceStencilState* DisabledStencil(GfxDevice& device)
    {
        // The enabled field keeps its zero from the initialisation. Callers set this state to end
        // the stencil use of an earlier step.
        GfxStencilState stencil = {};
        stencil.readMask = stencil.writeMask = 0xFF;
        stencil.frontFunc = stencil.backFunc = 8;
        return device.CreateStencilState(stencil);
    }

    DrawKey MakeKey(const SharedMaterialData* material, const RenderObjectData& object, const RenderNode& node,
                    int subShader, const Pictrix::Pass* pass)
    {
        // The lights pointer stays null because lights are not chosen per object here. Keys made
        // this way must not go to CompareForwardDrawKeys, which would answer 7 for each pair and
        // break up every batch.
        return DrawKey{material, object.shader, pass, MakeDrawKeyFlags(subShader, IsMirroredLegacyDeferred(node), node.lodFade),
                       LightmapWord(node), nullptr};
    }

    // Tells whether some part of the node's box lies within depth s, not just its centre. The
    // reach is the box's half size measured along the view direction. With s = 40 and a reach of
    // 2, a view depth of 41 passes (39 <= 40) and 43 does not (41 > 40).
    bool WithinShadowDistance(const RenderObjectData& object, const RenderNode& node, const Vector3f& forward, float s)
    {
        const Vector3f& e = node.worldAABB.m_Extent;
        const float reach = fabsf(forward.x) * e.x + fabsf(forward.y) * e.y + fabsf(forward.z) * e.z;
        return object.viewDepth <= s || object.viewDepth - reach <= s;
    }
}

// [SECTION] Loop state
uint32_t GetLegacyDeferredStencilRef(bool withinShadowDistance, bool lightmappedOrProbeLit, uint32_t layerBit)
{
    // Bit 7 is set in all four values, so a marked pixel differs from the cleared 0. Bit 6 means
    // neither lightmapped nor probe lit, bit 5 means beyond the shadow distance. A distant
    // lightmapped node with layer bit 4 gets 160 | 4 = 164.
    const uint32_t base = withinShadowDistance ? (lightmappedOrProbeLit ? 128u : 192u)
                                               : (lightmappedOrProbeLit ? 160u : 224u);
    return base | layerBit;
}

int GetLegacyDeferredSubShader(const RenderObjectData& object)
{
    // Both walks ask this function, so they agree on which objects belong to this path: what the
    // first one hands to the leftovers, the second one skips.
    const Pictrix::RuntimeShader* runtime = object.shader != nullptr ? object.shader->GetRuntimeShader() : nullptr;
    if (runtime == nullptr)
        return kNoSubShader;
    // An index already chosen for the object wins; a negative one falls back to the shader's own
    // entry for this path, which may be negative too and is then caught by the range test below.
    const int sub = object.subShaderIndex >= 0 ? object.subShaderIndex : runtime->pathSubShaders[kPathClassPrePass];
    if (sub < 0 || sub >= runtime->GetSubShaderCount())
        return kNoSubShader;
    return sub;
}

Material* GetLegacyDeferredMaterial()
{
    const GraphicsSettings* settings = GetGraphicsSettingsPtr();
    // Without settings there is no material, and the caller then leaves out the whole lighting
    // step.
    if (settings == nullptr)
        return nullptr;
    Material* material = static_cast<Material*>(Object::IDToPointer(s_Material));
    settings->GetBuiltinShaderSettings(kBuiltinShaderLegacyDeferred).CreateMaterialIfNeeded(material, 1);
    // Stored again after each call, because the material may have just been created; null resets
    // the ID.
    s_Material = material != nullptr ? material->GetInstanceID() : kInstanceIDNone;
    return material;
}

void ForgetLegacyDeferredMaterial()
{
    // Only the ID is dropped; the material object is not destroyed here.
    s_Material = kInstanceIDNone;
}

// [SECTION] Base pass
RenderTexture* RenderNormalsSpecPass(LegacyDeferredState& state, const DeferredTargets& cameraTarget,
                                     const LightLayerMap& layers, dynamic_array<RenderObjectData>& leftovers,
                                     bool& outReceivers, MinMaxAABB& receiverBounds)
{
    // Must start false so that the first receiver sets the bounds rather than extending whatever
    // they held.
    outReceivers = false;
    GfxDevice& device = GetGraphicsDevice();
    RenderLoopContext& context = *state.context;
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = *GetGlobalShaderState();
    const DeviceStencilState* stencil = BasePassStencil(device);
    RenderTexture* normals = TakeTexture(context, kTextureNormalsSpec, -1, -1, 0, 0, "Deferred NormalsSpec");
    // This return comes before any object is looked at, so no leftovers are collected and no
    // camera event fires.
    if (normals == nullptr)
        return nullptr;
    // The normals get their own texture, but depth and stencil go to the camera's depth surface,
    // which the final pass binds again.
    Bind(normals->GetColorSurface(), cameraTarget.cameraDepth);
    // With clear flags of 4 the depth and stencil already in the camera's surface are kept and
    // just the normals texture is cleared.
    const uint32_t clearFlags = camera.GetClearFlags() == 4 ? kGfxClearColor
                                                             : (kGfxClearColor | kGfxClearDepth | kGfxClearStencil);
    device.Clear(clearFlags, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());
    SetupRenderLoopVREye(camera);
    camera.FireEvent(4);

    const RenderNodeQueue& queue = *context.renderNodes;
    const RenderNode* nodes = queue.GetNodes();
    RenderNodeBatcher batcher(&queue, nodes, true);
    ReflectionProbeState reflections;
    SetupReflectionProbeState(reflections, batcher);
    const ILighting* lighting = GetILighting();
    const SharedRendererScene& scene = *context.scene;
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    // Elements 2, 6 and 10 are the view matrix's z row. View space looks down negative z, hence
    // the signs: an identity view gives (0, 0, -1).
    const Vector3f forward(-view.m_Data[2], -view.m_Data[6], -view.m_Data[10]);
    const dynamic_array<RenderObjectData>& objects = *state.objects;
    // Room for one leftover in sixteen objects, 50 for 800. It is only a starting capacity; the
    // list can still grow past it.
    leftovers.reserve(leftovers.size() + objects.size() / 16);

    DrawKey previous = {};
    uint32_t previousRef = 0;
    // passValid outlives one object on purpose. Nodes that join a batch do not apply the pass
    // again, so they follow the result of the last apply, and a failed apply also skips the nodes
    // after it with the same key.
    bool havePrevious = false, passValid = false;
    for (const RenderObjectData& object : objects)
    {
        const RenderNode& node = nodes[object.nodeIndex];
        const bool within = WithinShadowDistance(object, node, forward, state.shadowDistance);
        const bool receives = (node.rendererFlags & kRendererReceiveShadows) != 0;
        const int sub = GetLegacyDeferredSubShader(object);
        const SharedMaterialData* material = node.materials != nullptr ? node.materials[object.materialIndex].sharedData
                                                                       : nullptr;
        if (sub == kNoSubShader || material == nullptr)
        {
            // An object this path can't draw still counts as a shadow receiver, so the receiver
            // bounds cover it too.
            leftovers.push_back(object);
            if (receives && within)
                Grow(receiverBounds, outReceivers, node.worldAABB);
            continue;
        }
        LODFadeTracker::SetLODFadeParameters(passContext, node.lodFade);
        if (lighting != nullptr)
        {
            ReflectionProbeBlendData record;
            FillReflectionProbeData(lighting, scene.reflectionProbeData, node, kNoReflectionProbes, record);
            ApplyReflectionProbeStateIfChanged(reflections, record);
        }
        // A layer outside 0 to 31 is treated as layer 0, which keeps the index inside the map.
        const int layer = node.layer >= 0 && node.layer < 32 ? node.layer : 0;
        // A negative entry means the layer has no stencil bit. It must be tested before the shift,
        // as shifting by a negative count is undefined; entry 2 gives 4.
        const uint32_t layerBit = layers.stencilBits[layer] >= 0 ? 1u << layers.stencilBits[layer] : 0u;
        const uint32_t ref = GetLegacyDeferredStencilRef(within, IsLightmapped(node) || IsProbeLit(node), layerBit);
        // A sub-shader other than kNoSubShader implies a non-null shader and runtime shader and an
        // index in range, so no further checks are needed here.
        const Pictrix::SubShader& subShader = object.shader->GetRuntimeShader()->GetSubShader(sub);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const Pictrix::Pass* pass = subShader.GetPass(p);
            // A sub-shader can hold passes of several types; this walk draws the base type alone,
            // and a material can switch that type off.
            if (pass->GetPassType() != kPassTypeBase || material->IsPassTypeDisabled(kPassTypeBase))
                continue;
            const DrawKey key = MakeKey(material, object, node, sub, pass);
            // The ref is device state shared by a whole batch, so two nodes with equal keys on
            // either side of the shadow distance must not join. With no previous draw the answer
            // is forced to 1, so the zeroed key is never compared.
            const int difference = havePrevious ? CompareDrawKeysWithStencil(previous, key, previousRef, ref) : 1;
            if (difference != 0)
            {
                // Must precede every state change below: the nodes collected so far belong to the
                // old key's keywords, mirroring and stencil ref.
                batcher.FlushForKeyChange(difference);
                previous = key;
                previousRef = ref;
                havePrevious = true;
                // Keywords go into the context before ApplyPass, which receives that context to
                // set up the pass.
                SetLODKeywordFlags(passContext, key.flags);
                RenderNodeBatcher::SetMirrored(device, IsMirroredLegacyDeferred(node));
                passValid = batcher.ApplyPass(passContext, *material, *object.shader, sub, p, node.batchKeys[0], false);
                // Set after the pass, so this state and ref are the last stencil setting made
                // before the batch's nodes are added.
                if (passValid)
                    device.SetStencilState(stencil, (int)ref);
            }
            if (passValid)
                batcher.Add(object.nodeIndex, object.subMeshIndex);
        }
        // Done once per object, outside the pass loop, and also when none of its passes was drawn.
        if (receives && within)
            Grow(receiverBounds, outReceivers, node.worldAABB);
    }
    // The batcher ends while the last key's state is still set. Only then is the instancing
    // keyword cleared, as the context is global and would carry it into later passes.
    batcher.End();
    passContext.keywords.Disable(GetOrCreateKeyword("INSTANCING_ON"));
    camera.FireEvent(5);
    return normals;
}

// [SECTION] Light buffer
void RenderLightIntoBuffer(LegacyDeferredState& state, Material& material, DeferredLightEntry& entry,
                           RenderTexture* normals, RenderTexture*& lightBuffer, const Vector4f& lightmapFade,
                           CullResults& results)
{
    GfxDevice& device = GetGraphicsDevice();
    RenderSurfaceBase* depth = normals != nullptr ? normals->GetDepthSurface() : device.GetBackBufferDepthSurface();
    // The first light creates and clears the buffer; later lights find the pointer set and add to
    // the same texture. With no lights at all it stays null, which RenderLightBuffer handles
    // afterwards.
    if (lightBuffer == nullptr)
    {
        const int format = state.hdr ? device.GetDefaultHDRRenderTextureFormat() : 0;
        lightBuffer = TakeTexture(*state.context, kTextureLightBuffer, -1, -1, 0, format, "Light Buffer");
        // This light is dropped, but the pointer is still null, so the next light tries again.
        if (lightBuffer == nullptr)
            return;
        Bind(lightBuffer->GetColorSurface(), depth);
        // No light is black in HDR and white otherwise, the same rule the fallbacks further down
        // follow. Only colour is cleared, because the lights still need the depth and stencil on
        // the bound surface.
        device.Clear(kGfxClearColor, state.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
    }
    DeferredTargets targets = {};
    targets.gbuffer[3] = lightBuffer;
    targets.cameraColor = lightBuffer->GetColorSurface();
    targets.cameraDepth = depth;
    targets.hdr = state.hdr;
    targets.lightPass = state.hdr ? 1 : 0;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // Without quality settings both shadow values are 0.
    const int shadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const int projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    RenderDeferredLight(*state.lights, material, entry, shadows, projection, targets, nullptr, lightmapFade,
                        *GetGlobalShaderState(), results);
}

void RenderLightBuffer(LegacyDeferredState& state, Material& material, dynamic_array<DeferredLightEntry>& lights,
                       DeferredLightEntry* mainLight, const DeferredTargets& cameraTarget, RenderTexture* depthTexture,
                       RenderTexture* normals, RenderTexture*& lightBuffer, const Vector4f& lightmapFade,
                       CullResults& results)
{
    GfxDevice& device = GetGraphicsDevice();
    Camera& camera = *state.context->camera;
    ShaderPassContext& passContext = *GetGlobalShaderState();
    const RenderLoopPropertyNames& names = GetRenderLoopPropertyNames();
    GetLightVolumeMeshes();
    if (GetGraphicsCaps().hasDepthTextures && depthTexture != nullptr)
    {
        // The same texture is set under the current and the last-camera name, so shaders reading
        // either one find it.
        passContext.properties.SetTexture(names.cameraDepthTexture, depthTexture);
        passContext.properties.SetTexture(names.lastCameraDepthTexture, depthTexture);
    }
    if (normals != nullptr)
    {
        passContext.properties.SetTexture(names.cameraNormalsTexture, normals);
        passContext.properties.SetTexture(names.lastCameraNormalsTexture, normals);
    }
    // Wireframe would light just the pixels under the edges of the light volumes, and sRGB writing
    // would convert the values being summed. Both are switched off here and put back at the end of
    // the function.
    const bool wireframe = device.GetWireframe();
    device.SetWireframe(false);
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    {
        // Drawing the lights changes the device matrices; the scope restores them when the inner
        // block ends, before the code below continues.
        DeviceMatricesScope saved(device);
        device.SetWorldMatrix(Matrix4x4f::identity);
        camera.FireEvent(6);
        for (DeferredLightEntry& entry : lights)
            RenderLightIntoBuffer(state, material, entry, normals, lightBuffer, lightmapFade, results);
        // The main light is drawn after the whole list; null means there is none.
        if (mainLight != nullptr)
            RenderLightIntoBuffer(state, material, *mainLight, normals, lightBuffer, lightmapFade, results);
    }
    // The lights' keywords sit in the global context and would otherwise still be set when the
    // final pass picks its shader variants.
    ClearDeferredLightKeywords(passContext);
    // Keeps the x and y of the fade but sets z and w to 1, replacing the full vector the entry
    // function wrote to this slot before the lights.
    device.GetBuiltinParamValues().vectors[kVecLightmapFade] = Vec(lightmapFade.x, lightmapFade.y, 1.0f, 1.0f);
    // No light made a buffer, so a 16 by 16 texture cleared to the no-light value is used: each
    // sample reads the same colour, so its size doesn't matter.
    if (lightBuffer == nullptr)
    {
        lightBuffer = TakeTexture(*state.context, kTextureLightBuffer, 16, 16, 0, 0, "Fake Light Buffer");
        if (lightBuffer != nullptr)
        {
            RenderTexture::SetActive(lightBuffer);
            device.Clear(kGfxClearColor, state.hdr ? ColorRGBAf(0, 0, 0, 0) : ColorRGBAf(1, 1, 1, 1), 1.0f, 0);
        }
        // Making the small texture active replaced the bound targets, so the camera's are bound
        // again before the event below.
        Bind(cameraTarget.cameraColor, cameraTarget.cameraDepth);
    }
    // Turned off before the event, so that what it draws is not tested against the marks of the
    // base pass.
    device.SetStencilState(DisabledStencil(device), 0);
    camera.FireEvent(7);
    device.SetSRGBWrite(srgb);
    device.SetWireframe(wireframe);
}

// [SECTION] Final pass
void RenderFinalPass(LegacyDeferredState& state, const DeferredTargets& cameraTarget, RenderTexture* lightBuffer,
                     bool hdr)
{
    GfxDevice& device = GetGraphicsDevice();
    RenderLoopContext& context = *state.context;
    Camera& camera = *context.camera;
    ShaderPassContext& passContext = *GetGlobalShaderState();
    const RenderLoopPropertyNames& names = GetRenderLoopPropertyNames();
    Bind(cameraTarget.cameraColor, cameraTarget.cameraDepth);
    camera.Clear(true);
    const Texture* buffer = lightBuffer;
    // Reached when the lighting step was skipped or even the small texture failed. Black or white
    // follows the same no-light rule as the buffer's clear colour.
    if (buffer == nullptr)
        buffer = hdr ? static_cast<const Texture*>(GetBuiltinBlackTexture()) : GetBuiltinWhiteTexture();
    passContext.properties.SetTextureWithScaleOffset(names.lightBuffer, buffer, Vector2f(1.0f, 1.0f),
                                                     Vector2f(0.0f, 0.0f));
    camera.FireEvent(8);
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    // Scale 1 and offset 0 leave lightmap coordinates unchanged until a node's own values are set.
    builtins.vectors[kVecLightmapST] = Vec(1, 1, 0, 0);
    builtins.vectors[kVecDynamicLightmapST] = Vec(1, 1, 0, 0);
    device.SetViewMatrix(camera.GetWorldToCameraMatrix());

    const RenderNodeQueue& queue = *context.renderNodes;
    const RenderNode* nodes = queue.GetNodes();
    RenderNodeBatcher batcher(&queue, nodes, true);
    LightmapTracker lightmaps;
    SHTracker sh;
    ReflectionProbeState reflections;
    SetupReflectionProbeState(reflections, batcher);
    const ILighting* lighting = GetILighting();
    const SharedRendererScene& scene = *context.scene;
    const dynamic_array<RenderObjectData>& objects = *state.objects;
    DrawKey previous = {};
    bool havePrevious = false, passValid = false;
    // The index list was filled with 0, 1, 2 and so on and the objects were sorted in place, so
    // this walk follows the sorted order.
    for (int32_t index : *state.indices)
    {
        const RenderObjectData& object = objects[(size_t)index];
        const int sub = GetLegacyDeferredSubShader(object);
        const RenderNode& node = nodes[object.nodeIndex];
        const SharedMaterialData* material = node.materials != nullptr ? node.materials[object.materialIndex].sharedData
                                                                       : nullptr;
        // The same test as in the base pass: these objects are in the leftovers and must not be
        // drawn here.
        if (sub == kNoSubShader || material == nullptr)
            continue;
        LODFadeTracker::SetLODFadeParameters(passContext, node.lodFade);
        // Lightmaps and probe lighting are set in this walk alone; the base pass needs them only
        // to choose the stencil ref.
        lightmaps.Set(batcher, passContext, node);
        sh.Set(batcher, passContext, scene.lightingContext, node, IsProbeLit(node));
        if (lighting != nullptr)
        {
            ReflectionProbeBlendData record;
            FillReflectionProbeData(lighting, scene.reflectionProbeData, node, kNoReflectionProbes, record);
            ApplyReflectionProbeStateIfChanged(reflections, record);
        }
        const Pictrix::SubShader& subShader = object.shader->GetRuntimeShader()->GetSubShader(sub);
        for (int p = 0; p < subShader.GetPassCount(); ++p)
        {
            const Pictrix::Pass* pass = subShader.GetPass(p);
            if (pass->GetPassType() != kPassTypeFinal || material->IsPassTypeDisabled(kPassTypeFinal))
                continue;
            const DrawKey key = MakeKey(material, object, node, sub, pass);
            // No stencil words here, as the entry function turns the stencil off first. Nodes with
            // refs 192 and 224, kept apart in the base pass, can share a batch now.
            const int difference = havePrevious ? CompareDrawKeys(previous, key) : 1;
            if (difference != 0)
            {
                // As in the base pass, the collected nodes are flushed before keywords, mirroring
                // and pass change under them.
                batcher.FlushForKeyChange(difference);
                previous = key;
                havePrevious = true;
                SetLODKeywordFlags(passContext, key.flags);
                RenderNodeBatcher::SetMirrored(device, IsMirroredLegacyDeferred(node));
                passValid = batcher.ApplyPass(passContext, *material, *object.shader, sub, p, node.batchKeys[0], false);
            }
            if (passValid)
                batcher.Add(object.nodeIndex, object.subMeshIndex);
        }
    }
    batcher.End();
    passContext.keywords.Disable(GetOrCreateKeyword("INSTANCING_ON"));
    camera.FireEvent(9);
}

// [SECTION] The path
void RenderLegacyDeferred(RenderLoopContext& context, dynamic_array<RenderObjectData>& opaqueObjects,
                          dynamic_array<RenderObjectData>& leftovers, CullResults& results,
                          RenderTexture*& outDepthTexture, RenderTexture*& outDepthNormalsTexture,
                          bool& outOwnDepthTexture)
{
    // The outputs are reset before the early return below, so the caller gets nulls and false, not
    // old values, when nothing is drawn.
    outDepthTexture = nullptr;
    outDepthNormalsTexture = nullptr;
    outOwnDepthTexture = false;
    GfxDevice* device = GetUncheckedGraphicsDevice();
    ShaderPassContext* passContext = GetGlobalShaderState();
    Camera* camera = context.camera;
    if (device == nullptr || passContext == nullptr || camera == nullptr || context.renderNodes == nullptr ||
        context.scene == nullptr)
        return;
    const GraphicsCaps& caps = GetGraphicsCaps();
    const RenderNode* nodes = context.renderNodes->GetNodes();

    // 1. The index list, then the objects sorted on this thread.
    const int count = (int)opaqueObjects.size();
    dynamic_array<int32_t> indices(kMemTempAlloc);
    indices.resize_without_fill((size_t)count);
    for (int i = 0; i < count; ++i)
        indices[(size_t)i] = i;
    const bool distance = UsesOpaqueDistanceKey(camera->GetOpaqueSortMode(), caps.isApple);
    // Sorts the caller's own array, so the order also holds for the caller afterwards. It has to
    // happen before both walks, which batch only neighbours with equal keys.
    RenderSort(opaqueObjects.data(), opaqueObjects.data() + count, count, CompareLegacyDeferredObjects{nodes, distance});

    // 2-4. Fades, ambient and the light layers.
    BuiltinShaderParamValues& builtins = device->GetBuiltinParamValues();
    // The returned fade is kept, as the lights and the light buffer step need it again later.
    const Vector4f fade = SetDeferredShadowFade(builtins, results, *camera);
    builtins.vectors[kVecLightmapFade] = Vec(fade.x, fade.y, fade.z, fade.w);
    SetDeferredAmbient(builtins);
    DeferredRenderLoop* lights = MORVA_NEW(DeferredRenderLoop, kMemTempJobAlloc)(kMemTempJobAlloc);
    // The reference is for the context pointer stored in the light loop on the next line.
    context.Retain();
    lights->context = &context;
    // Built before the base pass, which takes each node's layer bit from this map.
    BuildLightLayerMap(lights->m_LightLayerMap, GetLightLayerMask(context.scene->activeLights));

    LegacyDeferredState state;
    state.context = &context;
    state.objects = &opaqueObjects;
    state.indices = &indices;
    state.lights = lights;
    const QualitySettings* quality = GetQualitySettingsPtr();
    // The distance used in culling wins over the quality setting, so the stencil marks agree with
    // the shadows that were culled. With neither, 0 leaves only nodes whose box reaches the
    // camera's plane or lies behind it in range.
    state.shadowDistance = results.shadowCullState != nullptr ? results.shadowCullState->shadowDistance
                           : quality != nullptr              ? quality->GetCurrent().shadowDistance
                                                             : 0.0f;
    DeferredTargets cameraTarget = {};
    cameraTarget.cameraTarget = camera->GetCurrentTargetTexture();
    // The surfaces must exist before they are read a few lines below.
    if (cameraTarget.cameraTarget != nullptr)
        cameraTarget.cameraTarget->EnsureSurfaces();
    cameraTarget.depthOverride = camera->GetTargetDepthBuffer();
    cameraTarget.cameraColor = cameraTarget.cameraTarget != nullptr ? cameraTarget.cameraTarget->GetColorSurface()
                                                                    : device->GetBackBufferColorSurface();
    // An explicit depth buffer wins over the target texture's own depth; the back buffer's is used
    // when there is neither.
    cameraTarget.cameraDepth = cameraTarget.depthOverride != nullptr ? cameraTarget.depthOverride
                               : cameraTarget.cameraTarget != nullptr ? cameraTarget.cameraTarget->GetDepthSurface()
                                                                      : device->GetBackBufferDepthSurface();
    state.hdr = camera->GetHDR();
    cameraTarget.hdr = state.hdr;

    // 5. The base pass, with the shaders' own stencil states off.
    passContext->stencilStateAllowed = false;
    MinMaxAABB receivers(Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f));
    bool hasReceivers = false;
    RenderTexture* normals = RenderNormalsSpecPass(state, cameraTarget, lights->m_LightLayerMap, leftovers,
                                                   hasReceivers, receivers);
    outDepthTexture = normals;
    if (hasReceivers)
    {
        // The padding gives flat receivers some thickness: a floor with y from 0 to 0 becomes
        // -0.01 to 0.01.
        lights->receiverMin = receivers.GetMin() - Vector3f(0.01f, 0.01f, 0.01f);
        lights->receiverMax = receivers.GetMax() + Vector3f(0.01f, 0.01f, 0.01f);
        lights->hasReceivers = true;
    }

    // 6. The lights.
    dynamic_array<DeferredLightEntry> lightList(kMemTempAlloc);
    DeferredLightEntry main = {};
    bool hasMain = false;
    // Runs after the receiver bounds are stored, since it is given the light loop that holds them.
    BuildDeferredLightList(*lights, results, lightList, main, hasMain);

    // 7. The depth texture by device.
    RenderTexture* lightDepth = cameraTarget.cameraTarget;
    const int renderer = device->GetRendererCode();
    if (renderer == kGfxRendererOpenGLES20)
    {
        // On this renderer the depth is drawn again from the sorted objects instead of being
        // copied from the camera's surface.
        if (RenderTexture* depth = RenderBasePassDepth(context, opaqueObjects, indices, *passContext))
        {
            KeepDeferredTemporary(context, depth);
            outDepthTexture = lightDepth = depth;
            outOwnDepthTexture = true;
        }
        // The depth render above used its own target, so the base pass surfaces are bound again
        // whether or not it gave a texture.
        Bind(normals != nullptr ? normals->GetColorSurface() : cameraTarget.cameraColor, cameraTarget.cameraDepth);
    }
    else
    {
        RenderTexture* depth = nullptr;
        int depthID = 0;
        // The back buffer has no render texture to ask for a format, so 2 is passed.
        const int format = cameraTarget.cameraTarget != nullptr ? cameraTarget.cameraTarget->GetDepthFormat() : 2;
        if (CopyDeferredDepth(*device, format, depth, depthID, outOwnDepthTexture))
        {
            KeepDeferredTemporary(context, depth);
            outDepthTexture = lightDepth = depth;
        }
    }

    // 8. The leftovers' depth where lights or the camera read it.
    const bool directionalShadows = hasMain && main.light->type == kLightDirectional && main.light->GetShadowType() != 0;
    // The base pass wrote no depth for the leftovers, so a directional light's shadows or the
    // camera's depth texture (mode bit 0) would miss them without this extra draw.
    if (caps.hasDepthTextures && (directionalShadows || (camera->GetDepthTextureMode() & 1u) != 0))
        RenderReceiverDepth(context, leftovers, normals != nullptr ? normals->GetColorSurface() : cameraTarget.cameraColor,
                            cameraTarget.cameraDepth, true);

    // 9-10. The light buffer; the shaders' stencil states back.
    RenderTexture* lightBuffer = nullptr;
    // Without a material no light is drawn and the buffer stays null; the final pass then falls
    // back to a plain texture.
    if (Material* material = GetLegacyDeferredMaterial())
        RenderLightBuffer(state, *material, lightList, hasMain ? &main : nullptr, cameraTarget, lightDepth, normals,
                          lightBuffer, fade, results);
    // Turned off for the base pass and the lights, whose own stencil states had to win; later
    // draws may use their shaders' states again.
    passContext->stencilStateAllowed = true;
    if (camera->GetClearStencilAfterLightingPass())
    {
        // The marks are on the camera's depth surface, but the light buffer may still be bound, so
        // the camera's targets come first. Only stencil is cleared; the depth is still needed.
        Bind(cameraTarget.cameraColor, cameraTarget.cameraDepth);
        device->Clear(kGfxClearStencil, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    }

    // 11-12. The final pass; the combined depth-normals.
    device->SetStencilState(DisabledStencil(*device), 0);
    RenderFinalPass(state, cameraTarget, lightBuffer, state.hdr);
    // Mode bit 1 asks for the combined texture. Drawing it changes the targets, so the camera's
    // are bound again afterwards.
    if ((camera->GetDepthTextureMode() & 2u) != 0)
    {
        outDepthNormalsTexture = RenderCombinedDepthNormals(*camera, *passContext);
        KeepDeferredTemporary(context, outDepthNormalsTexture);
        Bind(cameraTarget.cameraColor, cameraTarget.cameraDepth);
    }

    // 13.
    device->SetViewMatrix(camera->GetWorldToCameraMatrix());
    RenderNodeBatcher::SetMirrored(*device, false);
    // The shadow jobs belong to the light entries and can go only now that every light has been
    // drawn.
    for (DeferredLightEntry& entry : lightList)
        DestroyShadowMapJob(entry.job);
    // The main light has an entry of its own outside the list, so its job is destroyed separately.
    if (hasMain)
        DestroyShadowMapJob(main.job);
    // Comes last because the shared state points at the light loop throughout the steps above.
    lights->Release();
}
