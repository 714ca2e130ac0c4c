/*
 * Shows one lighting system's GI texture on screen during play, with a wire box around the object
 * it belongs to and that object's realtime layout drawn over the texture. After a camera renders,
 * the shared state may step to the next object, then refreshes its cached texture and draws.
 * Drawing goes through three lazily made materials; each setup function returns a vertex channel
 * mask, or a negative value that makes the caller skip that part. Device state changed along the
 * way is saved first and restored afterwards, so the order of save, draw and restore matters.
 */
#include "Runtime/GI/Enlighten/GIDebugDisplay.h"

#include "Runtime/Core/Managers/ColorSpace.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/TimeSinceStartup.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GI/Enlighten/EnlightenRuntimeManager.h"
#include "Runtime/GI/Enlighten/GIObjectLookups.h"
#include "Runtime/GI/Enlighten/GITextures.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"

const ColorRGBAf kGIDebugLayoutColor(0.4901961f, 0.6901961f, 0.98039216f, 0.37254903f);
const ColorRGBAf kGIDebugBorderColor(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kGIDebugBorderNoScaleColor(0.9490196f, 0.72156864f, 0.26666668f, 1.0f);

namespace
{
    // Created at initialization through the registrar below. The accessors return null while it
    // does not exist, so callers have to check.
    RegisteredStatic<GIDebugDisplay> s_GIDebugDisplay(kMemGI, 16);
    RegisteredStaticRegistrar s_GIDebugDisplayRegistrar(s_GIDebugDisplay, kRegisteredStaticCreateAtInitialize);

    constexpr float kBoxGrowth = 1.01f;
    constexpr int kStaticLayout = 0;
    constexpr int kRealtimeLayout = 1;
    constexpr float kScreenMargin = 9.5f;
    constexpr int kImmediateQuads = 2;
    constexpr int kImmediateLines = 3;
    constexpr int kHiddenDebugMaterial = 61;
    constexpr float kEmissiveDecodeRange = 97.0f;
    constexpr float kRGBMDecodeRange = 5.0f;

    struct DebugMaterials
    {
        // Instance IDs rather than pointers: a material destroyed elsewhere then resolves to null
        // and is made again, instead of leaving a dangling pointer.
        int32_t textureUV = 0, color = 0, layout = 0;  // instance IDs, 0 until made
    } s_Materials;

    // Returns the cached material or makes it from the named shader. If the mapper, shader or
    // material is unavailable, the slot goes back to 0 and null is returned, so the next draw
    // tries again.
    Material* DebugMaterial(int32_t& slot, const char* shaderName)
    {
        if (Material* existing = PPtr<Material>::FromInstanceID(slot).Get())
            return existing;
        ScriptMapper* mapper = GetScriptMapper();
        Shader* shader = mapper ? mapper->FindShader(shaderName) : nullptr;
        Material* material = shader ? Material::CreateMaterial(shader, kHiddenDebugMaterial) : nullptr;
        slot = material ? material->GetInstanceID() : 0;
        return material;
    }

    // Passes can be applied even when there is no global shader state; an empty static context
    // then stands in for it.
    ShaderPassContext& DrawingContext()
    {
        if (GlobalShaderState* global = GetGlobalShaderState())
            return *global;
        static ShaderPassContext fallback;
        return fallback;
    }

    // Registers the name on first use and reuses the index after that. Each FastPropertyName must
    // therefore be paired with one text, as later texts are ignored.
    int32_t Property(FastPropertyName& name, const char* text)
    {
        if (!name.IsValid())
            name.Init(text);
        return name.index;
    }

    // Both names get the same value, so the scale and offset apply whichever of the two lightmap
    // UV sets the shader uses.
    void SetLightmapSTBuiltins(Material& material, const Vector4f& st)
    {
        static FastPropertyName staticST, dynamicST;
        material.SetVector(Property(staticST, "morva_LightmapST"), st);
        material.SetVector(Property(dynamicST, "morva_DynamicLightmapST"), st);
    }

    // Call this after the material's properties are set. The result is the channel mask that the
    // immediate and mesh draws need; callers treat a negative one as nothing to draw.
    int PreparePass(Material& material)
    {
        Shader* shader = material.GetShader();
        return material.ApplyPass(0, DrawingContext(), shader ? shader->GetActiveSubShaderIndex() : 0, 0);
    }

    // Position and texture coordinate are equal, so the quad spans 0 to 1 and shows the whole
    // texture. Its place on screen comes from the viewport and projection the caller has set.
    void DrawUnitQuad(GfxDevice& device, int channels)
    {
        device.ImmediateBegin(kImmediateQuads, channels);
        const float corners[4][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
        for (const auto& c : corners)
        {
            device.ImmediateTexCoordAll(c[0], c[1], 0.0f);
            device.ImmediateVertex(c[0], c[1], 0.0f);
        }
        device.ImmediateEnd();
    }
}

bool HasGIDebugDisplay() { return s_GIDebugDisplay.GetIfExists() != nullptr; }
GIDebugDisplay* GetGIDebugDisplay() { return s_GIDebugDisplay.GetIfExists(); }

// [SECTION] Selection
void CollectDebugObjects(dynamic_array<GIDebugObject>& out)
{
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    if (!settings)
        return;
    const EnlightenSceneMapping& mapping = settings->GetEnlightenSceneMapping();
    // A terrain has an entry in each of its chunks' systems: only its first system's counts.
    struct TerrainEntry
    {
        // Pairs a terrain with the index of the one renderer entry that is to be listed for it.
        InstanceID terrain;
        uint32_t firstEntry;
    };
    dynamic_array<TerrainEntry> terrains(kMemTempAlloc);
    for (const EnlightenTerrainChunksInformation& chunks : mapping.GetTerrainChunks())
    {
        if (chunks.firstSystemId < 0 || chunks.firstSystemId >= mapping.GetSystemCount())
            continue;
        // The first chunk's system gives the index of its renderer entry, and that entry names the
        // terrain. Both indices are range-checked before use.
        const uint32_t first = mapping.GetSystems()[size_t(chunks.firstSystemId)].rendererIndex;
        if (first < uint32_t(mapping.GetRendererCount()))
            terrains.push_back(TerrainEntry{mapping.GetRenderers()[first].renderer.GetInstanceID(), first});
    }
    for (size_t index = 0; index < mapping.GetRenderers().size(); ++index)
    {
        const EnlightenRendererInformation& entry = mapping.GetRenderers()[index];
        if (entry.systemId < 0 || entry.systemId >= mapping.GetSystemCount())
            continue;
        bool repeated = false;
        // An entry is dropped when it names a known terrain but is not that terrain's first entry.
        // If a terrain has entries 4, 5 and 6 and its first is 4, then 5 and 6 are skipped. Mesh
        // renderers match no terrain and pass through.
        for (const auto& terrain : terrains)
            repeated |= terrain.terrain == entry.renderer.GetInstanceID() && terrain.firstEntry != index;
        if (repeated)
            continue;
        // The object pointer can be null when the instance ID does not resolve; the entry is still
        // listed, and SelectNextDebugObject checks for this.
        out.push_back(GIDebugObject{PPtr<Object>::FromInstanceID(entry.renderer.GetInstanceID()).Get(),
                                    mapping.GetSystems()[size_t(entry.systemId)].inputSystemHash});
    }
}

void SelectNextDebugObject(GIDebugDisplay& state, int step)
{
    // The list is rebuilt on each step, so it follows scene changes, but the stored index may then
    // point past the end of a shorter list.
    dynamic_array<GIDebugObject> objects(kMemTempAlloc);
    CollectDebugObjects(objects);
    const int n = int(objects.size());
    if (n <= 0)
        return;
    // The remainder keeps steps of any size within one wrap. With 5 objects, index 4 and step 1
    // give 5, which wraps to 0; index 0 and step -1 give -1, which wraps to 4.
    int i = step % n + state.currentIndex;
    if (i >= n)
        i -= n;
    if (i < 0)
        i += n;
    // Covers an index left over from a longer list: with 3 objects, an old index of 7 and step 1
    // give 8, then 5 after the wrap, and the clamp makes it 2.
    i = i < 0 ? 0 : (i > n - 1 ? n - 1 : i);
    state.currentIndex = i;
    // The index has already moved on, so a null object is passed over by the next step while the
    // previous object and system stay selected.
    if (Object* object = objects[size_t(i)].object)
    {
        state.objectInstanceID = object->GetInstanceID();
        state.systemId = objects[size_t(i)].systemId;
    }
}

void RefreshDebugTexture(GIDebugDisplay& state)
{
    EnlightenRuntimeManager* manager = GetEnlightenRuntimeManager();
    if (!manager)
        return;
    // The system hash and texture type together pick the texture, so a change of either is noticed
    // through the hash comparison, without building anything.
    const gikit::Guid guid = GuidFromHash(state.systemId);
    const Hash128 hash = manager->GetDebugTextureHash(guid, state.textureType);
    if (hash == state.textureHash)
        return;
    // Cleared while the old texture is being deleted, so the stored hash does not describe a
    // texture that is gone.
    state.textureHash = Hash128();
    if (state.texture)
        DeleteObjectInternal(state.texture);
    state.texture = manager->BuildDebugTexture(guid, state.textureType);
    // Stored even when the build returned null: a failed build is not repeated on each draw, but
    // waits until the hash changes.
    state.textureHash = hash;
}

void DrawGIDebugDisplayAfterCamera(Camera&)
{
    if (GIDebugDisplay* state = GetGIDebugDisplay())
        UpdateAndDrawGIDebugDisplay(*state);
}

void UpdateAndDrawGIDebugDisplay(GIDebugDisplay& state)
{
    if (!IsWorldPlaying() || !GetEnlightenRuntimeManager())
        return;
    // The next change is counted from now, not from the missed deadline, so a long stall causes
    // one step instead of a burst. It also keeps several cameras in one frame from each stepping,
    // as long as the interval has not passed.
    if (state.IsCycling() && GetTimeSinceStartup() > state.nextChangeTime)
    {
        state.nextChangeTime = GetTimeSinceStartup() + state.interval;
        SelectNextDebugObject(state, 1);
    }
    // Without a live selected object there is nothing to draw, and the texture is not refreshed
    // either.
    if (!PPtr<Object>::FromInstanceID(state.objectInstanceID).Get())
        return;
    RefreshDebugTexture(state);
    Texture2D* texture = state.texture;
    if (!texture)
        return;
    // The texture outlives this draw in the state, so its own filter mode is put back at the end.
    const int savedFilter = texture->GetFilterMode();
    texture->SetFilterMode(state.filterMode);
    if (Object* object = PPtr<Object>::FromInstanceID(state.objectInstanceID).Get())
    {
        // A mesh renderer supplies its own world bounds. Anything else is looked up as a terrain,
        // whose bounds come from the terrain manager and need it to be present.
        if (MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(object))
            DrawBoundsWireBox(renderer->GetWorldAABB());
        else if (Terrain* terrain = GetTerrainByInstanceID(state.objectInstanceID); terrain && GetITerrainManager())
            DrawBoundsWireBox(GetITerrainManager()->GetTerrainWorldBounds(*terrain));
        DrawGITextureOnScreen(texture, object, state.textureType, 1.0f);
    }
    texture->SetFilterMode(savedFilter);
}

// [SECTION] Materials
GITextureUVValues GetTextureUVValues(int type, const Vector4f& decode)
{
    // The shader's conversion flag is raised just when the active color space is 0. Types that do
    // not assign it below keep 0.
    const float gammaToLinear = GetActiveColorSpace() == 0 ? 1.0f : 0.0f;
    // The defaults serve the types that neither switch handles: no conversion and the realtime UV
    // set.
    GITextureUVValues v = {Vector4f(-1.0f, 1.0f, 0.0f, 0.0f), 0.0f, 0.0f};
    switch (type)
    {
        case kGITextureEmissive:
        case kGITextureBakedEmissive:
            v.decodeHDR = Vector4f(kEmissiveDecodeRange, 1.0f, 0.0f, 0.0f);
            v.convertToLinearSpace = gammaToLinear;
            break;
        case kGITextureIrradiance:
            // The decode values follow the texture format support: with RGB9e5 the default vector
            // is used, otherwise the range constant goes into x.
            v.decodeHDR = GetGraphicsCaps().supportsTextureFormat[kTexFormatRGB9e5Float] ? Vector4f(-1.0f, 1.0f, 0.0f, 0.0f)
                                                                                        : Vector4f(kRGBMDecodeRange, 1.0f, 0.0f, 0.0f);
            v.convertToLinearSpace = gammaToLinear;
            break;
        case kGITextureBaked:
            // Baked lightmaps use the decode values from the lightmap settings, which the caller
            // passes in; other types ignore that parameter.
            v.decodeHDR = decode;
            break;
        default:
            break;
    }
    // A separate switch because the UV set is grouped differently from the decoding: baked
    // emissive shares its decoding with realtime emissive but uses the static UVs.
    switch (type)
    {
        case kGITextureBaked:
        case kGITextureBakedDirectional:
        case kGITextureUnhandled:
        case kGITextureBakedAlbedo:
        case kGITextureBakedEmissive:
        case kGITextureBakedCharting:
        case kGITextureBakedTexelValidity:
            v.staticUV1 = 1.0f;
            break;
        default:
            break;
    }
    return v;
}

int SetupTextureUVMaterial(Texture2D* texture, int type, const Vector4f& lightmapST, const Vector4f& decode)
{
    Material* material = DebugMaterial(s_Materials.textureUV, "Hidden/GIDebug/TextureUV");
    if (!material)
        return -1;
    static FastPropertyName mainTex, staticUV1, decodeHDR, toLinear;
    const GITextureUVValues values = GetTextureUVValues(type, decode);
    material->SetVector(Property(decodeHDR, "_Decode_HDR"), values.decodeHDR);
    material->SetFloat(Property(toLinear, "_ConvertToLinearSpace"), values.convertToLinearSpace);
    material->SetTexture(Property(mainTex, "_MainTex"), texture);
    material->SetFloat(Property(staticUV1, "_StaticUV1"), values.staticUV1);
    SetLightmapSTBuiltins(*material, lightmapST);
    return PreparePass(*material);
}

int SetupColorMaterial(const ColorRGBAf& color)
{
    Material* material = DebugMaterial(s_Materials.color, "Unlit/Color");
    if (!material)
        return -1;
    static FastPropertyName colorName;
    material->SetVector(Property(colorName, "_Color"), Vector4f(color.r, color.g, color.b, color.a));
    return PreparePass(*material);
}

int SetupLayoutMaterial(const ColorRGBAf& color, const Vector4f& lightmapST, int which)
{
    // A layout of -1 means none: the negative result makes DrawLayoutWireframe return before it
    // touches the device.
    if (which == -1)
        return -1;
    Material* material = DebugMaterial(s_Materials.layout, "Hidden/GIDebug/UV1sAsPositions");
    if (!material)
        return -1;
    static FastPropertyName colorName, staticUV1;
    material->SetVector(Property(colorName, "_Color"), Vector4f(color.r, color.g, color.b, color.a));
    // Layout 0 is the static one and selects the static UV set; the realtime layout, 1, clears the
    // flag.
    material->SetFloat(Property(staticUV1, "_StaticUV1"), which == 0 ? 1.0f : 0.0f);
    SetLightmapSTBuiltins(*material, lightmapST);
    return PreparePass(*material);
}

// [SECTION] Drawing
void GetBoundsWireBoxLines(const AABB& bounds, Vector3f out[24])
{
    // Writes 12 edges as 24 points, in pairs: 0 to 7 are the bottom ring, 8 to 15 the top ring and
    // 16 to 23 the uprights. The extent is scaled by 1.01 so the lines stand clear of the
    // surfaces, for example 10 becomes 10.1.
    const Vector3f c = bounds.GetCenter();
    const Vector3f e = bounds.GetExtent() * kBoxGrowth;
    const Vector3f lo = c - e, hi = c + e;
    const Vector3f b[4] = {Vector3f(lo.x, lo.y, lo.z), Vector3f(hi.x, lo.y, lo.z), Vector3f(hi.x, lo.y, hi.z), Vector3f(lo.x, lo.y, hi.z)};
    const Vector3f t[4] = {Vector3f(lo.x, hi.y, lo.z), Vector3f(hi.x, hi.y, lo.z), Vector3f(hi.x, hi.y, hi.z), Vector3f(lo.x, hi.y, hi.z)};
    for (int i = 0; i < 4; ++i)
    {
        out[i * 2] = b[i];
        // The modulo closes the ring: for i = 3 the edge runs from corner 3 back to corner 0.
        out[i * 2 + 1] = b[(i + 1) % 4];
        out[8 + i * 2] = t[i];
        out[8 + i * 2 + 1] = t[(i + 1) % 4];
        out[16 + i * 2] = b[i];
        out[16 + i * 2 + 1] = t[i];
    }
}

void DrawBoundsWireBox(const AABB& bounds)
{
    if (!IsGraphicsDeviceCreated())
        return;
    GfxDevice& device = GetGraphicsDevice();
    const Matrix4x4f saved = device.GetWorldMatrix();
    // The corners are already in world space, so a world matrix left by an earlier draw would move
    // the box.
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int channels = SetupColorMaterial(kGIDebugLayoutColor);
    if (channels >= 0)
    {
        Vector3f lines[24];
        GetBoundsWireBoxLines(bounds, lines);
        device.ImmediateBegin(kImmediateLines, channels);
        for (const Vector3f& p : lines)
            device.ImmediateVertex(p.x, p.y, p.z);
        device.ImmediateEnd();
    }
    // Outside the condition, so the matrix is restored even when the material could not be made.
    device.SetWorldMatrix(saved);
}

Vector4f GetRendererLayoutST(int which, const Renderer& renderer)
{
    // The static layout's scale and offset are stored on the renderer itself, while the realtime
    // ones live in the scene mapping. A renderer without a mapping entry gets scale 1 and offset
    // 0, which leaves its UVs unchanged.
    if (which == kStaticLayout)
        return renderer.GetTransformCache().lightmapTilingOffset;
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const EnlightenRendererInformation* entry =
        settings ? settings->GetEnlightenSceneMapping().FindRendererInformation(renderer.GetInstanceID()) : nullptr;
    return entry ? entry->dynamicLightmapSTInSystem : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
}

Vector4f GetTerrainLayoutST(int which, Terrain& terrain)
{
    if (which == kRealtimeLayout)
    {
        const LightmapSettings* settings = GetLightmapSettingsPtr();
        // Known here by its type record only (GIObjectLookups.h): the same address as its Object.
        const int32_t id = static_cast<Object*>(static_cast<void*>(&terrain))->GetInstanceID();
        if (const EnlightenRendererInformation* entry =
                settings ? settings->GetEnlightenSceneMapping().FindRendererInformation(id) : nullptr)
            return entry->dynamicLightmapSTInSystem;
    }
    // Reached for the static layout and also for a realtime terrain without a mapping entry. The
    // array starts as scale 1, offset 0, which is the result when there is no terrain manager.
    float st[4] = {1.0f, 1.0f, 0.0f, 0.0f};
    if (ITerrainManager* terrains = GetITerrainManager())
        terrains->GetLightmapScaleOffset(terrain, which, st);
    return Vector4f(st[0], st[1], st[2], st[3]);
}

namespace
{
    void DrawLayoutWireframe(int which, const Vector4f& st, Mesh& mesh, const int* subMeshes, int count, const Mesh* streams)
    {
        // The material places the mesh by its UVs instead of its positions, so the wireframe shows
        // how the charts lie in the lightmap.
        const int channels = SetupLayoutMaterial(kGIDebugLayoutColor, st, which);
        if (channels < 0 || !IsGraphicsDeviceCreated())
            return;
        GfxDevice& device = GetGraphicsDevice();
        // Wireframe is device-wide, so the earlier setting is kept and restored rather than simply
        // switched off.
        const bool wireframe = device.GetWireframe();
        device.SetWireframe(true);
        for (int i = 0; i < count; ++i)
            MeshDraw::DrawSubMesh(uint32_t(channels), mesh, subMeshes[i], streams);
        device.SetWireframe(wireframe);
    }
}

void DrawRendererLayout(int which, MeshRenderer& renderer)
{
    Mesh* mesh = renderer.GetMesh();
    if (!mesh)
        return;
    dynamic_array<int> subMeshes(kMemTempAlloc);
    // One submesh index per material slot, so the layout covers the parts that the renderer's
    // materials draw.
    for (int i = 0; i < renderer.GetMaterialCount(); ++i)
        subMeshes.push_back(renderer.GetSubMeshIndex(i));
    DrawLayoutWireframe(which, GetRendererLayoutST(which, renderer), *mesh, subMeshes.data(), int(subMeshes.size()),
                        renderer.GetAdditionalVertexStreams());
}

void DrawTerrainLayout(int which, Terrain& terrain)
{
    ITerrainManager* terrains = GetITerrainManager();
    Mesh* mesh = terrains ? terrains->GetQuadMesh(terrain) : nullptr;
    if (!mesh)
        return;
    // A terrain has no renderer mesh to draw here; the manager's quad mesh stands in for it, with
    // its single submesh 0 and no extra vertex streams.
    const int subMesh = 0;
    DrawLayoutWireframe(which, GetTerrainLayoutST(which, terrain), *mesh, &subMesh, 1, nullptr);
}

void GetDebugTextureRect(int textureWidth, int textureHeight, int screenWidth, int screenHeight, float scale, int out[4])
{
    // With a scale of 0 or less the texture keeps its own pixel size; otherwise it is fitted to
    // the screen with its aspect ratio kept.
    int w = textureWidth, h = textureHeight;
    if (scale > 0.0f && w > 0 && h > 0)
    {
        // The smaller of the two candidate heights fits both ways. A 512 x 256 texture on a 1920 x
        // 1080 screen at scale 1 gives 1070 by height and 1910 * 0.5 = 955 by width, so the result
        // is 1910 x 955.
        const int byHeight = int((float(screenHeight) - kScreenMargin) * scale);
        const int byWidth = int(float(h) / float(w) * float(int((float(screenWidth) - kScreenMargin) * scale)));
        const int height = byHeight < byWidth ? byHeight : byWidth;
        w = int(float(height) * float(textureWidth) / float(textureHeight));
        h = height;
    }
    out[0] = 5;
    out[1] = 5;
    out[2] = w;
    out[3] = h;
}

void DrawGITextureOnScreen(Texture2D* texture, Object* object, int type, float scale)
{
    if (!texture || !IsGraphicsDeviceCreated())
        return;
    GfxDevice& device = GetGraphicsDevice();
    // Viewport and all three matrices are captured before the first change, because the camera's
    // later rendering may still depend on them.
    const RectInt viewport = device.GetViewport();
    const Matrix4x4f world = device.GetWorldMatrix(), view = device.GetViewMatrix(), projection = device.GetProjectionMatrix();
    const ScreenManager* screen = GetScreenManagerPtr();
    int rect[4];
    GetDebugTextureRect(texture->GetDataWidth(), texture->GetDataHeight(), screen ? screen->GetWidth() : 0, screen ? screen->GetHeight() : 0,
                        scale, rect);
    Matrix4x4f ortho;
    // The projection spans 0 to 1 on both axes, so a unit quad fills whatever viewport is set. The
    // reversed third and fourth values flip the y axis.
    ortho.SetOrtho(0.0f, 1.0f, 1.0f, 0.0f, -1.0f, 1.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(Matrix4x4f::identity);
    device.SetWorldMatrix(Matrix4x4f::identity);
    const int border = SetupColorMaterial(scale > 0.0f ? kGIDebugBorderColor : kGIDebugBorderNoScaleColor);
    if (border >= 0)
    {
        // One pixel larger on each side and drawn before the texture, which then covers all but a
        // one-pixel frame. For a rectangle of 5, 5, 1910, 955 the frame is 4, 4, 1912, 957.
        device.SetViewport(RectInt{rect[0] - 1, rect[1] - 1, rect[2] + 2, rect[3] + 2});
        DrawUnitQuad(device, border);
    }
    const LightmapSettings* settings = GetLightmapSettingsPtr();
    const Vector4f decode = settings ? settings->GetLightmapDecodeValues() : Vector4f(1.0f, 1.0f, 0.0f, 0.0f);
    // The whole texture is shown, so its scale is 1 and its offset 0; the object's own values are
    // used just for the layout drawn on top.
    const int pass = SetupTextureUVMaterial(texture, type, Vector4f(1.0f, 1.0f, 0.0f, 0.0f), decode);
    if (pass >= 0)
    {
        device.SetViewport(RectInt{rect[0], rect[1], rect[2], rect[3]});
        DrawUnitQuad(device, pass);
    }
    // The layout lands on the texture: the viewport is still its rectangle.
    if (border >= 0 && pass >= 0 && scale > 0.0f && object)
    {
        if (MeshRenderer* renderer = dynamic_cast<MeshRenderer*>(object))
            DrawRendererLayout(kRealtimeLayout, *renderer);
        else if (Terrain* terrain = GetTerrainByInstanceID(object->GetInstanceID()))
            DrawTerrainLayout(kRealtimeLayout, *terrain);
    }
    // Reached even when a material failed and parts were skipped, so the device leaves in the
    // state it came in.
    device.SetViewport(viewport);
    device.SetWorldMatrix(world);
    device.SetViewMatrix(view);
    device.SetProjectionMatrix(projection);
}
