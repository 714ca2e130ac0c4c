// The deferred path's light and reflection passes and the light volumes they draw.
#include "Runtime/Camera/Deferred/DeferredRenderLoop.h"

#include <math.h>
#include <string.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/CullResults.h"
#include "Runtime/Camera/Deferred/DeferredResources.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Camera/Lights/SharedLightData.h"
#include "Runtime/Camera/RenderLoops/RenderLoopStereo.h"
#include "Runtime/Camera/Shadows/ScreenSpaceShadows.h"
#include "Runtime/Camera/Shadows/ShadowCulling.h"
#include "Runtime/Camera/Shadows/ShadowMapCache.h"
#include "Runtime/Camera/Shadows/ShadowMapJob.h"
#include "Runtime/Camera/Shadows/ShadowMaps.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Renderers/QualitySettings.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderKeywords.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture.h"

namespace
{
    // These are raw slot numbers into builtins.vectors and builtins.matrices. Slot 47 is the first
    // of four consecutive ones, 47 to 50, which SetShadowMapOffsets fills.
    enum { kVecLightmapFade = 44, kVecShadowOffsets0 = 47, kMatWorldToLight = 15 };
    enum { kCompareEqual = 3, kCompareLessEqual = 4, kCompareGreater = 5, kCompareNotEqual = 6, kCompareAlways = 8 };
    enum { kStencilKeep = 0, kStencilZero = 1, kStencilInvert = 5 };
    enum { kCullOff = 0, kCullFront = 1, kCullBack = 2 };

    BuiltinVector LightingVec(float x, float y, float z, float w) { return BuiltinVector{x, y, z, w}; }
    BuiltinVector LightingVec(const Vector4f& v) { return BuiltinVector{v.x, v.y, v.z, v.w}; }

    int Property(const char* name) { return PropertyNameToIndex(name); }

    // Instance IDs are kept instead of pointers, so GetLightVolumeMeshes resolves them anew on
    // each call and never holds on to a mesh address. The order is that of kNames there.
    InstanceID s_Meshes[4] = {kInstanceIDNone, kInstanceIDNone, kInstanceIDNone, kInstanceIDNone};
    // Set once a resource manager was there to ask, even if some names gave no mesh. A mesh that
    // was not found is therefore not looked up again until ForgetLightVolumeMeshes runs.
    bool s_MeshesLooked = false;

    // Front and back faces get the same test and operations, so a volume drawn with culling off
    // treats both alike, which the marking pass relies on. Mind the argument order: the operation
    // for a pass comes first, then stencil fail, then depth fail.
    const DeviceStencilState* MakeStencil(GfxDevice& device, uint8_t readMask, uint8_t writeMask, uint8_t func,
                                          uint8_t pass, uint8_t fail, uint8_t depthFail, bool enabled = true)
    {
        GfxStencilState state = {};
        state.enabled = enabled ? 1 : 0;
        state.readMask = readMask;
        state.writeMask = writeMask;
        state.frontFunc = state.backFunc = func;
        state.frontPassOp = state.backPassOp = pass;
        state.frontFailOp = state.backFailOp = fail;
        state.frontDepthFailOp = state.backDepthFailOp = depthFail;
        return device.CreateStencilState(state);
    }

    void SetRasterAndDepth(GfxDevice& device, int cull, int compare)
    {
        GfxRasterState raster = {cull, 0, 0.0f};
        device.SetRasterState(device.CreateRasterState(raster));
        GfxDepthState depth = {0, (uint8_t)compare};
        device.SetDepthState(device.CreateDepthState(depth));
    }

    // Returns the vertex channels the pass wants, for the draw that follows, or -1 when the
    // material has no shader or no shared data; callers then skip the draw. Keywords and
    // properties must be in the context before the call. The shared data acquired here is released
    // again before returning.
    int ApplyMaterialPass(Material& material, int pass, ShaderPassContext& context)
    {
        Shader* shader = material.GetShader();
        SharedMaterialData* data = shader != nullptr ? material.AcquireSharedData() : nullptr;
        if (data == nullptr)
            return -1;
        const int channels = SharedMaterialData::ApplyPass(*data, context, *shader, shader->GetActiveSubShaderIndex(), pass, 0);
        data->Release();
        return channels;
    }

    void SetVector(ShaderPassContext& context, const char* name, const Vector4f& value)
    {
        context.properties.SetVector(Property(name), value, 0);
    }

    void ClearLightKeywords(ShaderPassContext& context) { ClearDeferredLightKeywords(context); }

    // Accepts null, so callers can pass a texture they may never have obtained. Without a pool
    // nothing is released.
    void ReleaseToPool(RenderTexture* texture)
    {
        if (texture != nullptr)
            if (RenderBufferManager* pool = GetRenderBufferManagerPtr())
                pool->ReleaseTempBuffer(texture);
    }

    // The upper three rows of column c. RenderDeferredLight takes column 2 of the light's
    // local-to-world matrix this way, the light's z axis in world space, as its direction.
    Vector3f Column(const Matrix4x4f& m, int c) { return Vector3f(m.Get(0, c), m.Get(1, c), m.Get(2, c)); }
}

// [SECTION] Shared helpers
void DrawFullScreenPass(GfxDevice& device, Camera& camera, Material& material, int pass, ShaderPassContext& context)
{
    // The scope holds the device matrices across the orthographic setup, so later draws get back
    // the ones the caller had set.
    DeviceMatricesScope saved(device);
    SetupOrthoMatrices(device, 0.0f, camera.GetFar());
    const int channels = ApplyMaterialPass(material, pass, context);
    if (channels >= 0)
        DrawViewportQuad(device, camera, channels, Rectf(0.0f, 0.0f, 1.0f, 1.0f), camera.GetNear() * 1.001f);
}

// [SECTION] Volumes
void DrawViewportQuad(GfxDevice& device, Camera& camera, int channels, const Rectf& rect, float depth)
{
    // The corners run round the rectangle, so the four vertices form a quad and not a bow tie.
    // Coordinates are viewport fractions: the full view gives (0,0), (0,1), (1,1), (1,0).
    const float corners[4][2] = {{rect.x, rect.y},
                                 {rect.x, rect.y + rect.height},
                                 {rect.x + rect.width, rect.y + rect.height},
                                 {rect.x + rect.width, rect.y}};
    device.ImmediateBegin(2, channels);
    for (const auto& corner : corners)
    {
        // The texture coordinate carries the camera-space point of this corner at the given depth.
        // Interpolated over the quad, it gives a view ray per pixel, from which a shader can
        // rebuild positions.
        const Vector3f ray = camera.ViewportToCameraPoint(Vector3f(corner[0], corner[1], depth));
        device.ImmediateTexCoord(0, ray.x, ray.y, ray.z);
        // The orthographic view looks down -z: the quad lies depth in front of it.
        device.ImmediateVertex(corner[0], corner[1], -depth);
    }
    device.ImmediateEnd();
}

// The names are looked up once and the IDs cached. If the resource manager does not exist yet, the
// flag stays false and the next call tries again. Any returned pointer can be null, so check it
// before drawing.
LightVolumeMeshes GetLightVolumeMeshes()
{
    // The index of a name here is its index in s_Meshes, and the assignments below read fixed
    // indices. Reordering this list alone would swap the volumes.
    static const char* const kNames[4] = {"icosahedron.fbx", "icosphere.fbx", "pyramid.fbx", "Cube.fbx"};
    if (!s_MeshesLooked)
        if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
        {
            for (int i = 0; i < 4; ++i)
                if (Object* mesh = resources->GetResource(::TypeOf<Mesh>(), kNames[i]))
                    s_Meshes[i] = mesh->GetInstanceID();
            s_MeshesLooked = true;
        }
    LightVolumeMeshes out;
    out.icosahedron = static_cast<Mesh*>(Object::IDToPointer(s_Meshes[0]));
    out.icosphere = static_cast<Mesh*>(Object::IDToPointer(s_Meshes[1]));
    out.pyramid = static_cast<Mesh*>(Object::IDToPointer(s_Meshes[2]));
    out.cube = static_cast<Mesh*>(Object::IDToPointer(s_Meshes[3]));
    return out;
}

// Drops the cached IDs and the flag together. Clearing the IDs alone would leave
// GetLightVolumeMeshes returning null meshes, since it would not search again.
void ForgetLightVolumeMeshes()
{
    for (InstanceID& id : s_Meshes)
        id = kInstanceIDNone;
    s_MeshesLooked = false;
}

// Null for directional and area lights, which DrawLightVolume draws as quads before it gets here.
// For point lights, element 3 of the first eye's rectangle is its height as a fraction of the
// view: 0.3 takes the icosphere, exactly 0.25 still the icosahedron.
Mesh* ChooseLightVolumeMesh(const ActiveLight& light, const LightVolumeMeshes& meshes)
{
    if (light.type == kLightSpot)
        return meshes.pyramid;
    if (light.type != kLightPoint)
        return nullptr;
    // A light filling much of the screen shows the coarse mesh's facets.
    return light.screenRects[0][3] > 0.25f ? meshes.icosphere : meshes.icosahedron;
}

// Issues geometry only. The material pass, stencil, raster and depth states must be set already,
// and channels must come from that pass. With asQuad the caller must also have set the
// orthographic matrices, because the quad's vertices are viewport fractions.
void DrawLightVolume(GfxDevice& device, Camera& camera, const ActiveLight& light, const Vector3f& position,
                     const Matrix4x4f& lightMatrix, bool asQuad, int channels)
{
    const float range = light.GetRange();  // area lights: their area range
    if (light.type == kLightDirectional || light.type == kLightArea || asQuad)
    {
        // With single-pass stereo the light has one rectangle per eye, and both are drawn.
        const int eyes = camera.GetStereoEnabled() && camera.GetSinglePassStereo() ? 2 : 1;
        for (int eye = 0; eye < eyes; ++eye)
        {
            const float* r = light.screenRects[eye];
            // The depth is a touch beyond the near plane so that the quad is not clipped by it: a
            // near plane of 0.3 puts it at 0.3003.
            DrawViewportQuad(device, camera, channels, Rectf(r[0], r[1], r[2], r[3]), camera.GetNear() * 1.001f);
        }
        return;
    }
    Mesh* mesh = ChooseLightVolumeMesh(light, GetLightVolumeMeshes());
    Matrix4x4f world;
    if (light.type == kLightSpot)
    {
        // Dividing by the cotangent multiplies by the tangent of the half angle, so x and y scale
        // to the cone's radius at its far end. A 90 degree spot has c = 1 and with range 10 scales
        // by (10, 10, 10); a 60 degree one has c of about 1.732 and scales by about (5.77, 5.77,
        // 10).
        const float c = light.light->m_CotanHalfSpotAngle;
        world = lightMatrix;
        world.Scale(Vector3f(range / c, range / c, range));
    }
    else
    {
        // A point light's volume needs no rotation, so the matrix is just a uniform scale by the
        // range and a move to the light's position.
        world.SetIdentity();
        world.Get(0, 0) = world.Get(1, 1) = world.Get(2, 2) = range;
        world.Get(0, 3) = position.x;
        world.Get(1, 3) = position.y;
        world.Get(2, 3) = position.z;
    }
    if (mesh != nullptr)
        MeshDraw::DrawMeshWithMatrix((uint32_t)channels, *mesh, -1, world, 0);
}

// Marks the pixels whose surface lies inside a closed volume, without touching colour. Each face
// behind the surface fails the depth test and inverts the volume bit. A surface inside has one
// such face, the back one, so the bit ends set; in front of the volume both faces fail and it
// flips back; behind it neither does. This needs culling off, the bit clear beforehand and no face
// cut by the near or far plane.
void SetStencilMarkingStates(GfxDevice& device, ShaderPassContext&, uint32_t stencilBits, uint32_t baseRef)
{
    GfxBlendState blend = {};
    for (GfxBlendTarget& target : blend.targets)
    {
        target.writeMask = 0;
        target.srcColor = target.srcAlpha = 1;
    }
    device.SetBlendState(device.CreateBlendState(blend));
    SetRasterAndDepth(device, kCullOff, kCompareLessEqual);
    // With stencilBits nonzero, pixels whose whole stencil byte equals stencilBits | baseRef are
    // left unmarked. With zero the test passes everywhere and the reference no longer matters. The
    // write mask confines the inversion to the volume bit, so the other stencil bits survive.
    device.SetStencilState(MakeStencil(device, 0xFF, kDeferredStencilLightVolume,
                                       stencilBits != 0 ? kCompareNotEqual : kCompareAlways, kStencilKeep, kStencilKeep,
                                       kStencilInvert),
                           (int)(stencilBits | baseRef));
}

// Ends the masking begun by SetStencilMarkingStates. Call it after the marking draw and before
// applying the shading pass, so that pass does not start from a state with colour writes off.
void RestoreColorWrites(GfxDevice& device)
{
    GfxBlendState blend = {};
    for (GfxBlendTarget& target : blend.targets)
    {
        target.writeMask = 15;
        target.srcColor = target.srcAlpha = 1;
    }
    device.SetBlendState(device.CreateBlendState(blend));
}

// The material is shared by the lights drawn in turn, so the texture is set even when it is null;
// otherwise the previous light's cookie would stay bound. A light without a cookie gets the
// default spot cookie whatever its type, and the type keywords decide which variant is used.
void SetLightCookie(const ActiveLight& light, Material& material)
{
    static const int kCookie = Property("_LightTexture0");
    Texture* cookie = light.light->m_Cookie.Get();
    if (cookie == nullptr)
        if (const ILighting* lighting = GetILighting())
            cookie = lighting->GetDefaultSpotCookie();
    material.SetTexture(kCookie, cookie);
}

// Keywords stay in the context from one light to the next. All five are cleared before one is
// enabled, so a point light after a spot does not run with both POINT and SPOT set.
void ClearDeferredLightKeywords(ShaderPassContext& context)
{
    for (const char* name : {"SPOT", "DIRECTIONAL", "DIRECTIONAL_COOKIE", "POINT", "POINT_COOKIE"})
        context.keywords.Disable(GetOrCreateKeyword(name));
}

// Offsets to the four points half a texel diagonally from a sample. A 1024 wide map gives x
// offsets of about -0.00049 and 0.00049. Sizes of zero or less count as 1, which avoids a division
// by zero.
void SetShadowMapOffsets(BuiltinShaderParamValues& builtins, int width, int height)
{
    const float w = (float)(width > 0 ? width : 1), h = (float)(height > 0 ? height : 1);
    const float sx[4] = {-0.5f, 0.5f, -0.5f, 0.5f}, sy[4] = {-0.5f, -0.5f, 0.5f, 0.5f};
    for (int k = 0; k < 4; ++k)
        builtins.vectors[kVecShadowOffsets0 + k] = LightingVec(sx[k] / w, sy[k] / h, 0.0f, 0.0f);
}

// [SECTION] Stencil of the light passes
int GetDeferredLightPassCount(int mixedMode)
{
    return mixedMode == 2 ? 2 : 1;
}

// The light's excluded layers go into the read mask but not into the reference, so a pixel with
// any of those bits set fails the equality test. For mode 0 with layerBits 0x01 the mask is 0x81
// and the reference 0x80: a pixel of 0x80 is lit, one of 0x81 is not. For mode 1 the bits 0x80 and
// 0x40 must both be set.
DeferredLightStencil GetDeferredLightStencil(int mixedMode, int pass, uint32_t layerBits, bool volumeMarked)
{
    DeferredLightStencil out;
    out.ref = mixedMode == 1 || (mixedMode == 2 && pass == 0) ? 0xC0u : 0x80u;
    out.readMask = (mixedMode == 1 ? 0xC0u : 0x80u) | layerBits;
    out.writeMask = 0xFF;
    out.clearsVolumeBit = volumeMarked;
    // A marked volume must also match the mark, so in mode 0 without layer bits both mask and
    // reference become 0x90. The narrow write mask lets the caller zero the mark while shading and
    // leave the remaining stencil bits as they are.
    if (volumeMarked)
    {
        out.readMask |= kDeferredStencilLightVolume;
        out.ref |= kDeferredStencilLightVolume;
        out.writeMask = kDeferredStencilLightVolume;
    }
    return out;
}

// [SECTION] Lights
namespace
{
    const Matrix4x4f& LightWorldToLocal(const ActiveLight& light)
    {
        return light.light->m_WorldToLocal;
    }

    const Matrix4x4f& LightLocalToWorld(const ActiveLight& light)
    {
        return light.light->m_LocalToWorld;
    }

    // Builds the world-to-light matrix for the cookie and attenuation lookups. For types other
    // than point, directional and spot, set comes back false and the result must not be stored as
    // the light matrix.
    Matrix4x4f ComputeLightMatrix(const ActiveLight& light, bool& set)
    {
        const Matrix4x4f worldToLocal = LightWorldToLocal(light);
        set = true;
        switch (light.type)
        {
            case kLightPoint:
                return worldToLocal;
            case kLightDirectional:
            {
                // A cookie size of 0 counts as 1 to avoid dividing by zero. The matrix scales
                // light-space x and y by 1/size, adds 0.5 and flattens z: with size 10, x from -5
                // to 5 maps to 0 to 1 across the cookie.
                const float size = light.light->m_CookieSize != 0.0f ? light.light->m_CookieSize : 1.0f;
                Matrix4x4f m;
                m.SetIdentity();
                m.Get(0, 0) = 1.0f / size;
                m.Get(1, 1) = 1.0f / size;
                m.Get(2, 2) = 0.0f;
                m.Get(0, 3) = 0.5f;
                m.Get(1, 3) = 0.5f;
                m *= worldToLocal;
                return m;
            }
            case kLightSpot:
            {
                // The product applies from right to left: world to light space, perspective, scale
                // by -0.5, then the shift by 0.5. The shift happens before the divide by w and so
                // scales with it: projected x/w of -1, 0 and 1 ends at 1, 0.5 and 0.
                const float c = light.light->m_CotanHalfSpotAngle;
                Matrix4x4f m, scale, projection;
                m.SetTranslate(Vector3f(0.5f, 0.5f, 0.0f));
                scale.SetScale(Vector3f(-0.5f, -0.5f, 1.0f));
                projection.SetPerspectiveFromCotangent(c, 0.0f, light.GetRange());
                m *= scale;
                m *= projection;
                m *= worldToLocal;
                return m;
            }
            default:
                set = false;
                return worldToLocal;
        }
    }
}

// Works in a fixed order: keywords and light constants, the shadow map, then the light buffer, the
// optional stencil marking and the shading passes. Shadow rendering changes targets, matrices and
// culling, so the light buffer must be bound after it.
void RenderDeferredLight(DeferredRenderLoop& loop, Material& material, DeferredLightEntry& entry, int qualityShadows,
                         int shadowProjection, const DeferredTargets& targets, const DeviceStencilState*,
                         const Vector4f& shadowFade, ShaderPassContext& context, CullResults&)
{
    GfxDevice& device = GetGraphicsDevice();
    Camera& camera = *loop.context->camera;
    const ActiveLight& light = *entry.light;
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const ILighting* lighting = GetILighting();

    // Type keyword and mixed lighting.
    int shadowType = light.GetShadowType();
    ClearLightKeywords(context);
    // Tests the assigned reference, not whether the texture resolves. Area lights match none of
    // the types below and run without a type keyword.
    const bool cookie = light.light->m_Cookie.GetInstanceID() != kInstanceIDNone;
    const char* keyword = light.type == kLightSpot          ? "SPOT"
                          : light.type == kLightDirectional ? (cookie ? "DIRECTIONAL_COOKIE" : "DIRECTIONAL")
                          : light.type == kLightPoint       ? (cookie ? "POINT_COOKIE" : "POINT")
                                                                 : nullptr;
    if (keyword != nullptr)
        context.keywords.Enable(GetOrCreateKeyword(keyword));
    const LightmapSettings* lightmapSettings = GetLightmapSettingsPtr();
    if (lighting != nullptr)
        lighting->SetMixedLightingKeywords(context, light, lightmapSettings != nullptr ? lightmapSettings->GetShadowMaskMode() : 0);

    bool matrixSet = false;
    const Matrix4x4f lightMatrix = ComputeLightMatrix(light, matrixSet);
    if (matrixSet)
        builtins.matrices[kMatWorldToLight] = lightMatrix;
    SetLightCookie(light, material);

    const bool crossesNear = light.intersectsNearPlane, crossesFar = light.reachesFarPlane;
    // A volume's front faces are cut by the near plane and its back faces by the far plane. A
    // light reaching both leaves no whole side to draw, so its screen rectangle is drawn instead,
    // as for directional lights.
    const bool asQuad = (crossesNear && crossesFar) || light.type == kLightDirectional;
    static const int kAsQuad = Property("_LightAsQuad");
    context.properties.SetFloat(kAsQuad, 0, asQuad ? 1.0f : 0.0f);
    const float range = light.GetRange();  // area lights: their area range
    const Vector3f direction = Column(LightLocalToWorld(light), 2);
    // The w component is the inverse squared range, 0.01 for a range of 10. A range of 0 gives 0
    // instead of a division by zero.
    SetVector(context, "_LightPos", Vector4f(light.GetPosition().x, light.GetPosition().y, light.GetPosition().z,
                                             range > 0.0f ? 1.0f / (range * range) : 0.0f));
    SetVector(context, "_LightDir", Vector4f(direction.x, direction.y, direction.z, 0.0f));
    const ColorRGBAf color = light.light->m_FinalColor;
    SetVector(context, "_LightColor", Vector4f(color.r, color.g, color.b, color.a));
    static const int kAttenuation = Property("_LightTextureB0");
    material.SetTexture(kAttenuation, lighting != nullptr ? lighting->GetLightAttenuationTexture() : nullptr);

    // Shadows.
    RenderTexture* shadowTexture = nullptr;
    RenderTexture* releaseAfter = nullptr;
    const float strength = light.light->m_Shadows.m_Strength;
    // Shadows need either a job to render now or a map already cached. Without them the shadow
    // keywords are cleared below, so the previous light's cannot leak into this one.
    if (qualityShadows != 0 && (entry.job != nullptr || entry.cachedShadowMap != nullptr))
    {
        // At this quality level soft shadows drop to hard ones. This has to happen before the
        // keywords are chosen from shadowType.
        if (qualityShadows == 1 && shadowType == kShadowSoft)
            shadowType = kShadowHard;
        const QualitySettings* quality = GetQualitySettingsPtr();
        const bool softAllowed = quality != nullptr && AreSoftShadowsEnabled(quality->GetCurrent().shadows,
                                                                             quality->GetCurrent().shadowDistance);
        SetShadowKeywords(context, light.type, shadowType, shadowProjection, false, softAllowed);
        ShadowMapCacheValues values = {};
        const bool cached = entry.cachedShadowMap != nullptr;
        RenderTexture* map = nullptr;
        if (cached)
        {
            map = entry.cachedShadowMap;
            if (entry.cachedValues != nullptr)
                values = *entry.cachedValues;
        }
        else
        {
            device.SetViewMatrix(camera.GetWorldToCameraMatrix());
            StereoShadowRenderScope stereoState(device, camera.GetStereoEnabled());
            map = RenderShadowMap(*entry.job, context, 0);
            if (map != nullptr)
            {
                // The job's cascade data is copied into values so that it can go into the cache
                // with the texture. A later hit then sets the same shader parameters without a
                // job. Four cascades have five split distances, counting both ends.
                for (int k = 0; k < 4; ++k)
                {
                    values.worldToShadow[k] = entry.job->worldToShadow[k];
                    values.splitSpheres[k] = entry.job->splitSpheres[k];
                }
                for (int k = 0; k < 5; ++k)
                    values.splitDistances[k] = entry.job->splitDistances[k];
                values.cascadeCount = entry.job->cascadeCount;
                values.screenSpace = false;
            }
        }
        if (map != nullptr)
        {
            // The first component is the light left in full shadow: strength 0.8 gives 0.2. It is
            // set here because the screen-space collection below runs before the shading loop,
            // which writes this slot again with the fade values.
            builtins.GetVector(kShaderVecLightShadowData) = LightingVec(1.0f - strength, 0.0f, 0.0f, 0.0f);
            if (light.type == kLightPoint)
                builtins.GetVector(kShaderVecLightPositionRange) =
                    LightingVec(light.GetPosition().x, light.GetPosition().y, light.GetPosition().z, light.GetRange() > 0.0f ? 1.0f / light.GetRange() : 0.0f);
            if (light.type == kLightSpot || light.type == kLightDirectional)
                builtins.GetMatrix(kShaderMatWorldToShadow0) = values.worldToShadow[0];
            if (light.type == kLightDirectional)
                SetCascadeShaderParams(values.worldToShadow, values.cascadeCount, values.splitDistances,
                                       values.splitSpheres, context);
            shadowTexture = map;
            const bool stereo = camera.GetStereoEnabled();
            // Directional maps are turned into a screen-space mask when freshly rendered or in
            // stereo. A texture already recorded as screen-space is not collected twice, and a
            // cached plain map outside stereo is sampled directly.
            if (light.type == kLightDirectional && !values.screenSpace && (!cached || stereo))
            {
                // The light samples the collected mask; the map went back to the pool with it.
                shadowTexture = CollectScreenSpaceShadows(camera, *light.light, map, shadowType, shadowProjection,
                                                          context, 0, *loop.context->renderNodes);
                // Recorded before the cache insert below, so that a later hit knows whether the
                // stored texture is a map or a collected mask.
                values.screenSpace = shadowTexture != nullptr;
            }
            else
                SetShadowKeywords(context, light.type, shadowType, shadowProjection, values.screenSpace, softAllowed);
            // A newly made texture goes either to the cache or to releaseAfter, not both. Outside
            // stereo it is cached only when the loop has receivers, and a directional light also
            // needs cascades enabled for the tier. Otherwise it returns to the pool at the end of
            // this function.
            if (!cached && shadowTexture != nullptr)
            {
                const GraphicsSettings* graphics = GetGraphicsSettingsPtr();
                const bool tierCascades = graphics != nullptr && graphics->GetCurrentTierSettings().useCascadedShadowMaps;
                ShadowMapCache* cache = loop.context->shadowMapCache;
                const bool keep = stereo || (loop.hasReceivers && !(light.type == kLightDirectional && !tierCascades));
                if (keep && cache != nullptr)
                    cache->Insert(light.light, shadowTexture, &values);
                else
                    releaseAfter = shadowTexture;
            }
            // Collection can come back with null. The keywords are then cleared so that the light
            // is drawn unshadowed instead of sampling a missing texture.
            if (shadowTexture != nullptr)
                SetShadowMapOffsets(builtins, shadowTexture->GetWidth(), shadowTexture->GetHeight());
            else
                ClearShadowKeywords(context);
            static const int kShadowMap = GetShadowMapTexturePropertyID();
            material.SetTexture(kShadowMap, shadowTexture);
        }
        else
            ClearShadowKeywords(context);
        // Shadow rendering leaves its own matrices, clip planes and culling sense on the device.
        // They are put back even when no map came out, since the attempt may already have changed
        // them.
        SetupCameraMatricesForPass(camera, true);
        SetDeviceClipPlanes(device);
        device.SetInvertCulling(false);
    }
    else
        ClearShadowKeywords(context);

    // The light buffer, with the camera's depth.
    RenderSurfaceBase* lightBuffer = targets.GetLightBufferColor();
    // Lights without shadows leave the light buffer bound, so the targets are set again only when
    // something differs.
    if (device.GetActiveRenderColorSurface(0) != lightBuffer || device.GetActiveRenderDepthSurface() != targets.cameraDepth ||
        device.GetActiveRenderTargetCount() != 1)
        RenderTexture::SetActiveTargets(1, &lightBuffer, targets.cameraDepth, 0, -1, 0, 0);

    const int mixed = light.bakeMode;
    // These are the mapped layers the light does not light. If its culling mask lacks layer 3 and
    // the map holds that layer, the layer's stencil bit is included and its pixels are rejected.
    // An unlit layer outside the map adds no bit and is not filtered here.
    const uint32_t layerBits =
        GetLightLayerStencilBits(loop.m_LightLayerMap, ~light.cullingMask & loop.m_LightLayerMap.layers);
    const bool local = light.type == kLightSpot || light.type == kLightPoint;
    // Marking counts volume faces, so it is limited to spot and point lights that lie wholly
    // between the near and far planes. A clipped face would upset the count and mark the wrong
    // pixels.
    const bool marked = local && mixed == 0 && !crossesNear && !crossesFar;
    const Vector3f position = light.GetPosition();

    DeviceMatricesScope savedMatrices(device);
    if (asQuad)
        SetupOrthoMatrices(device, 0.0f, camera.GetFar());
    // With inverted culling the quad's winding would count as a back face and be dropped, so
    // culling is forced off until the loop ends. The early break in the loop still reaches the
    // reset after it.
    const bool forceCullOff = asQuad && device.GetInvertCulling();
    if (forceCullOff)
        device.SetForceCullMode(0);
    if (marked)
    {
        const int channels = ApplyMaterialPass(material, 0, context);
        SetStencilMarkingStates(device, context, layerBits, 0xC0);
        if (channels >= 0)
            DrawLightVolume(device, camera, light, position, LightLocalToWorld(light), asQuad, channels);
        RestoreColorWrites(device);
    }
    static const int kSrcBlend = Property("_SrcBlend");
    static const int kDstBlend = Property("_DstBlend");
    const bool hdr = targets.hdr;
    // The blend factors depend on whether the target is HDR. They must be on the material before
    // ApplyMaterialPass in the loop below.
    material.SetFloat(kSrcBlend, hdr ? 1.0f : 2.0f);
    material.SetFloat(kDstBlend, hdr ? 1.0f : 0.0f);
    for (int pass = 0; pass < GetDeferredLightPassCount(mixed); ++pass)
    {
        const Vector4f& v = shadowFade;
        // The two branches place the fade's z and w differently. The second pass of mode 2 has
        // them in the lightmap fade vector and zeros in the shadow data; in the other passes it is
        // the reverse.
        if (mixed == 2 && pass == 1)
        {
            builtins.vectors[kVecLightmapFade] = LightingVec(v);
            builtins.GetVector(kShaderVecLightShadowData) = LightingVec(1.0f - strength, v.y, 0.0f, 0.0f);
        }
        else
        {
            builtins.vectors[kVecLightmapFade] = LightingVec(v.x, v.y, 0.0f, 0.0f);
            builtins.GetVector(kShaderVecLightShadowData) = LightingVec(1.0f - strength, v.y, v.z, v.w);
        }
        // Applied anew for each pass, because the fade values above changed. The stencil, raster
        // and depth states are set after it, so that they are the ones in force for the draw.
        const int channels = ApplyMaterialPass(material, targets.lightPass, context);
        if (channels < 0)
            break;
        const DeferredLightStencil stencil = GetDeferredLightStencil(mixed, pass, layerBits, marked);
        // For a marked volume all three outcomes zero the bit, so shading also erases the mark and
        // the next light starts with it clear.
        const uint8_t op = stencil.clearsVolumeBit ? kStencilZero : kStencilKeep;
        device.SetStencilState(MakeStencil(device, (uint8_t)stencil.readMask, (uint8_t)stencil.writeMask, kCompareEqual,
                                           op, op, op),
                               (int)stencil.ref);
        // When the volume crosses the near plane the camera may be inside it and the front faces
        // are cut away. The back faces are drawn instead, passing where the scene lies in front of
        // them. Otherwise front faces with a normal depth test do, including for quads.
        if (local && crossesNear && !crossesFar)
            SetRasterAndDepth(device, kCullFront, kCompareGreater);
        else
            SetRasterAndDepth(device, kCullBack, kCompareLessEqual);
        DrawLightVolume(device, camera, light, position, LightLocalToWorld(light), asQuad, channels);
    }
    if (forceCullOff)
        device.SetForceCullMode(-1);
    // The passes above sample this texture, so it can go back to the pool only now.
    ReleaseToPool(releaseAfter);
}

// Draws the listed lights first and the main light last, if there is one. sRGB writing is off for
// the whole run and put back to its former value at the end, and the two camera events bracket the
// light draws.
void RenderDeferredLights(DeferredRenderLoop& loop, Material& material, dynamic_array<DeferredLightEntry>& lights,
                          DeferredLightEntry* mainLight, const DeferredTargets& targets, const Vector4f& shadowFade,
                          CullResults& results)
{
    GfxDevice& device = GetGraphicsDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& context = *GetGlobalShaderState();
    const QualitySettings* quality = GetQualitySettingsPtr();
    const int shadows = quality != nullptr ? quality->GetCurrent().shadows : 0;
    const int projection = quality != nullptr ? quality->GetCurrent().shadowProjection : 0;
    // The result is dropped; the call fills the mesh ID cache before any light is drawn.
    GetLightVolumeMeshes();
    if (targets.gbuffer[2] != nullptr)
    {
        context.properties.SetTexture(Property("_CameraNormalsTexture"), targets.gbuffer[2]);
        context.properties.SetTexture(Property("_LastCameraNormalsTexture"), targets.gbuffer[2]);
    }
    const bool srgb = device.GetSRGBWrite();
    device.SetSRGBWrite(false);
    device.SetInvertCulling(false);
    const DeviceStencilState* disabled = MakeStencil(device, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep,
                                                     kStencilKeep, false);
    device.SetWorldMatrix(Matrix4x4f::identity);
    DeviceMatricesScope savedMatrices(device);
    camera.FireEvent(6);
    for (DeferredLightEntry& entry : lights)
        RenderDeferredLight(loop, material, entry, shadows, projection, targets, disabled, shadowFade, context, results);
    if (mainLight != nullptr)
        RenderDeferredLight(loop, material, *mainLight, shadows, projection, targets, disabled, shadowFade, context,
                            results);
    // The context is the global shader state, so keywords left by the last light would otherwise
    // affect whatever is drawn next.
    ClearLightKeywords(context);
    ClearShadowKeywords(context);
    device.SetStencilState(disabled, 0);
    camera.FireEvent(7);
    device.SetSRGBWrite(srgb);
}

// [SECTION] Reflections
RenderTexture* RenderDeferredReflections(DeferredRenderLoop& loop, Material& material, const DeferredTargets& targets)
{
    GfxDevice& device = GetGraphicsDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& context = *GetGlobalShaderState();
    RenderBufferManager* pool = GetRenderBufferManagerPtr();
    if (pool == nullptr)
        return nullptr;
    // This buffer is returned without being released, so it becomes the caller's to give back.
    // Null means there was no pool or no buffer.
    RenderTexture* reflections =
        pool->GetTempBuffer(-1, -1, 0, Camera::GetCameraTargetColorFormat(targets.hdr, true, 1), 0, 1, 0, 1);
    if (reflections == nullptr)
        return nullptr;
    reflections->SetName("Deferred Reflections");
    reflections->SetFilterMode(0);
    RenderSurfaceBase* color = reflections->GetColorSurface();
    if (color == nullptr && reflections->EnsureSurfaces())
        color = reflections->GetColorSurface();
    RenderTexture::SetActiveTargets(1, &color, targets.cameraDepth, 0, -1, 0, 0);
    // Cleared to zero, so pixels that no default reflection or probe covers add no reflection
    // colour.
    device.Clear(kGfxClearColor, ColorRGBAf(0, 0, 0, 0), 1.0f, 0);
    device.SetInvertCulling(false);
    camera.FireEvent(21);

    const DeviceStencilState* disabled = MakeStencil(device, 0xFF, 0xFF, kCompareAlways, kStencilKeep, kStencilKeep,
                                                     kStencilKeep, false);
    // Passes pixels with stencil bit 0x80 set, the bit the light passes also require, and changes
    // nothing in the stencil. Reflections therefore stay off the pixels where it is clear.
    const DeviceStencilState* background = MakeStencil(device, 0x80, 0xFF, kCompareEqual, kStencilKeep, kStencilKeep,
                                                       kStencilKeep);
    const LightVolumeMeshes meshes = GetLightVolumeMeshes();
    BuiltinShaderParamValues& builtins = device.GetBuiltinParamValues();
    const ILighting* lighting = GetILighting();
    static const int kSrcBlend = Property("_SrcBlend");
    static const int kDstBlend = Property("_DstBlend");
    static const int kAsQuad = Property("_LightAsQuad");
    const float nearQuad = camera.GetNear() * 1.001f;
    // The texture and its decode vector are set together, so a probe is never read with the decode
    // values of the one before.
    auto setCube = [&](int32_t texture, const float decode[4]) {
        int32_t* fields = builtins.textures[kShaderTexSpecCube0].fields;
        fields[0] = texture;
        fields[1] = 4;
        fields[3] = 0;
        builtins.GetVector(kShaderVecSpecCube0HDR) = LightingVec(decode[0], decode[1], decode[2], decode[3]);
    };

    // The default reflection over the whole view.
    int32_t defaultTexture = 0;
    Vector4f defaultDecode(1.0f, 1.0f, 0.0f, 0.0f);
    const bool hasDefault = lighting != nullptr && lighting->GetDefaultReflection(defaultTexture, defaultDecode);
    setCube(defaultTexture, &defaultDecode.x);
    // An infinite box contains every point, so the default reflection has no edge. The w of 0 two
    // lines down turns box projection off, matching the flag written for probes.
    builtins.vectors[kShaderVecSpecCube0HDR + 2] = LightingVec(-INFINITY, -INFINITY, -INFINITY, 1.0f);  // box minimum
    builtins.vectors[kShaderVecSpecCube0HDR + 1] = LightingVec(INFINITY, INFINITY, INFINITY, 1.0f);     // box maximum
    builtins.vectors[kShaderVecSpecCube0HDR + 3] = LightingVec(0.0f, 0.0f, 0.0f, 0.0f);
    builtins.vectors[kShaderVecSpecCube1HDR + 3] = LightingVec(0.0f, 0.0f, 0.0f, 1.0f);
    context.properties.SetFloat(kAsQuad, 0, 1.0f);
    material.SetFloat(kSrcBlend, 1.0f);
    material.SetFloat(kDstBlend, 0.0f);
    DeviceMatricesScope savedMatrices(device);
    if (hasDefault)
    {
        SetupOrthoMatrices(device, 0.0f, camera.GetFar());
        const int channels = ApplyMaterialPass(material, 0, context);
        if (channels >= 0)
        {
            // The quad sits at the near plane and has to cover the view whatever the depth buffer
            // holds, so only the stencil limits it.
            GfxDepthState always = {0, kCompareAlways};
            device.SetDepthState(device.CreateDepthState(always));
            device.SetStencilState(background, 128);
            DrawViewportQuad(device, camera, channels, Rectf(0.0f, 0.0f, 1.0f, 1.0f), nearQuad);
        }
    }

    // The probes, blended over it.
    material.SetFloat(kSrcBlend, 5.0f);
    material.SetFloat(kDstBlend, 10.0f);
    dynamic_array<DeferredReflectionProbe> probes(kMemTempAlloc);
    // The probes are blended in the order of this list, each over what is already there, so the
    // order affects the result where they overlap. Without lighting the list stays empty and only
    // the default remains.
    if (lighting != nullptr)
        lighting->GetSortedReflectionProbes(probes);
    const Matrix4x4f& view = camera.GetWorldToCameraMatrix();
    // The third row of the view matrix, negated because the camera looks down -z in view space. It
    // gives the world-space forward axis used for the plane tests below.
    const Vector3f forward(-view.m_Data[2], -view.m_Data[6], -view.m_Data[10]);
    const Vector3f cameraPosition = camera.GetPosition();
    for (const DeferredReflectionProbe& probe : probes)
    {
        const float b = probe.blendDistance;
        // The drawn box is grown by the blend distance so that the fade zone is shaded too, while
        // the box limits below keep the probe's own extent. Extent (5, 3, 5) with blend distance 1
        // gives e = (6, 4, 6) and a cube scale of (12, 8, 12).
        const Vector3f e = probe.extent + Vector3f(b, b, b);
        Matrix4x4f world;
        world.SetIdentity();
        world.Get(0, 0) = 2.0f * e.x;
        world.Get(1, 1) = 2.0f * e.y;
        world.Get(2, 2) = 2.0f * e.z;
        world.Get(0, 3) = probe.center.x;
        world.Get(1, 3) = probe.center.y;
        world.Get(2, 3) = probe.center.z;
        builtins.vectors[kShaderVecSpecCube0HDR + 2] =
            LightingVec(probe.center.x - probe.extent.x, probe.center.y - probe.extent.y, probe.center.z - probe.extent.z, 1.0f);
        builtins.vectors[kShaderVecSpecCube0HDR + 1] =
            LightingVec(probe.center.x + probe.extent.x, probe.center.y + probe.extent.y, probe.center.z + probe.extent.z, 1.0f);
        builtins.vectors[kShaderVecSpecCube0HDR + 3] =
            LightingVec(probe.position.x, probe.position.y, probe.position.z, probe.boxProjection ? 1.0f : 0.0f);
        // The floor of 0.001 keeps the blend distance above zero for probes that have none.
        builtins.vectors[kShaderVecSpecCube1HDR + 3] = LightingVec(0.0f, 0.0f, 0.0f, b > 0.001f ? b : 0.001f);
        setCube(probe.textureID, probe.hdrDecode);
        // The sphere around the grown box stands in for it, so the plane tests err towards
        // crossing. With e = (6, 4, 6) the radius is about 9.38; a centre 5 units ahead then spans
        // about -4.38 to 14.38, which crosses a near plane of 0.3 but not a far plane of 1000.
        const float radius = sqrtf(e.x * e.x + e.y * e.y + e.z * e.z);
        const Vector3f toCenter = probe.center - cameraPosition;
        const float distance = toCenter.x * forward.x + toCenter.y * forward.y + toCenter.z * forward.z;
        const float farPlane = camera.GetFar(), nearPlane = camera.GetNear();
        const bool beyondFar = farPlane * 0.999f <= distance + radius;
        const bool beforeNear = nearPlane * 1.001f >= distance - radius;
        // The default reflection or an earlier full-view probe may have left orthographic
        // matrices, so the camera's are set again for each probe.
        SetupCameraMatricesForPass(camera, true);
        if (beyondFar && beforeNear)
        {
            SetupOrthoMatrices(device, 0.0f, farPlane);
            context.properties.SetFloat(kAsQuad, 0, 1.0f);
            const int channels = ApplyMaterialPass(material, 0, context);
            if (channels < 0)
                continue;
            device.SetStencilState(background, 128);
            // As for lights drawn as quads, inverted culling would drop the quad. The override is
            // reset straight after the draw, before moving to the next probe.
            if (device.GetInvertCulling())
                device.SetForceCullMode(0);
            DrawViewportQuad(device, camera, channels, Rectf(0.0f, 0.0f, 1.0f, 1.0f), nearQuad);
            device.SetForceCullMode(-1);
            continue;
        }
        context.properties.SetFloat(kAsQuad, 0, 0.0f);
        if (meshes.cube == nullptr)
            continue;
        int channels = ApplyMaterialPass(material, 0, context);
        if (channels < 0)
            continue;
        if (!beyondFar && !beforeNear)
        {
            // Strictly between the planes: mark the box's pixels in bit 4, then shade them.
            SetStencilMarkingStates(device, context, 0, 128);
            MeshDraw::DrawMeshWithMatrix((uint32_t)channels, *meshes.cube, -1, world, 0);
            RestoreColorWrites(device);
            // Marking replaced the blend state, so the material pass is applied again for the
            // shading draw, and its channels are taken anew.
            channels = ApplyMaterialPass(material, 0, context);
            // Shades where both 0x80 and the mark 0x10 are set. Each outcome zeroes the mark and
            // the write mask protects the other bits, so the next probe starts unmarked.
            device.SetStencilState(MakeStencil(device, 0x90, kDeferredStencilLightVolume, kCompareEqual, kStencilZero,
                                               kStencilZero, kStencilZero),
                                   0x90);
        }
        else
        {
            // The camera may be inside the box, whose front faces the near plane cuts. Its back
            // faces are drawn where the scene lies in front of them.
            if (beforeNear)
                SetRasterAndDepth(device, kCullFront, kCompareGreater);
            device.SetStencilState(background, 128);
        }
        MeshDraw::DrawMeshWithMatrix((uint32_t)channels, *meshes.cube, -1, world, 0);
    }
    device.SetStencilState(disabled, 0);
    camera.FireEvent(22);
    return reflections;
}

void BlendDeferredReflections(DeferredRenderLoop& loop, Material& material, RenderTexture* reflections,
                              const DeferredTargets& targets)
{
    Shader* shader = material.GetShader();
    const Pictrix::RuntimeShader* runtime = shader != nullptr ? shader->GetRuntimeShader() : nullptr;
    const Pictrix::SubShader* sub = runtime != nullptr ? runtime->GetActiveSubShader() : nullptr;
    // The blend uses pass index 1, so the shader needs at least two passes. A null reflections
    // texture is accepted and does nothing, which lets the result of RenderDeferredReflections be
    // passed on unchecked.
    if (sub == nullptr || sub->GetPassCount() <= 1 || reflections == nullptr)
        return;
    GfxDevice& device = GetGraphicsDevice();
    Camera& camera = *loop.context->camera;
    ShaderPassContext& context = *GetGlobalShaderState();
    material.SetFloat(Property("_SrcBlend"), targets.hdr ? 1.0f : 2.0f);
    material.SetFloat(Property("_DstBlend"), targets.hdr ? 1.0f : 0.0f);
    context.properties.SetTexture(Property("_CameraReflectionsTexture"), reflections);
    context.properties.SetFloat(Property("_LightAsQuad"), 0, 1.0f);
    RenderSurfaceBase* lightBuffer = targets.GetLightBufferColor();
    // The reflections buffer was the render target while it was filled. Binding the light buffer
    // takes it off the output before the pass samples it.
    RenderTexture::SetActiveTargets(1, &lightBuffer, targets.cameraDepth, 0, -1, 0, 0);
    DrawFullScreenPass(device, camera, material, 1, context);
}
