/*
 * Draws the terrain's detail patches around a camera, building their meshes on demand and keeping
 * them in one cache per render mode. Render refreshes the layers and the atlas if they are dirty,
 * picks a window of patches, gets each mesh through GetPatchRender and marks it visible or not. It
 * then hands the marked meshes to intermediate renderers that share one property sheet per mode. A
 * counter raised on each call stamps the entries used, and a collecting call ends by destroying
 * those with an older stamp. Meshes are in terrain space, so the terrain's position is added
 * through the matrix.
 */
#include "Runtime/Terrain/Details/DetailRenderer.h"

#include <math.h>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Geometry/Plane.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/VectorOps.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/IntermediateRenderer.h"
#include "Runtime/Shaders/Base/DeviceMatrices.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Terrain/Data/DetailDatabase.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Textures/Texture2D.h"

namespace detail_renderer
{
    constexpr int kMaterialHideFlags = 61;
    constexpr float kCutoff = 0.375f;
    constexpr float kWavePhaseRate = 0.05f;
    constexpr float kWaveSpeedScale = 0.4f;
    constexpr float kWaveAmountScale = 6.0f;
    constexpr float kAxisEpsilon = 0.00001f;
    // Matches the six properties Render sets on each sheet; raise it when adding another.
    constexpr int kSheetProperties = 6;
    constexpr int kShadowsOff = 0;
    // Indexed by render mode, so the order must follow the mode values in DetailPrototype. Render
    // also relies on the billboard being entry 0, as it starts at mode 1 to leave billboards out.
    const char* const kShaders[DetailRenderer::kModeCount] = {
        "Hidden/TerrainEngine/Details/BillboardWavingDoublePass",
        "Hidden/TerrainEngine/Details/Vertexlit",
        "Hidden/TerrainEngine/Details/WavingDoublePass",
    };
    const char* const kFallbackShader = "Diffuse";

    Shader* FindShader(const char* name)
    {
        ScriptMapper* mapper = static_cast<ScriptMapper*>(GetGameManagerIfExists(kScriptMapperSlot));
        return mapper != nullptr ? mapper->FindShader(core::string(name)) : nullptr;
    }

    struct Names
    {
        int32_t cutoff, mainTex, maxDistanceSqr, cameraPosition, waveAndDistance, wavingTint, cameraRight, cameraUp;
        Names()
        {
            cutoff = PropertyNameToIndex("_Cutoff");
            mainTex = PropertyNameToIndex("_MainTex");
            maxDistanceSqr = PropertyNameToIndex("_maxDistanceSqr");
            cameraPosition = PropertyNameToIndex("_CameraPosition");
            waveAndDistance = PropertyNameToIndex("_WaveAndDistance");
            wavingTint = PropertyNameToIndex("_WavingTint");
            cameraRight = PropertyNameToIndex("_CameraRight");
            cameraUp = PropertyNameToIndex("_CameraUp");
        }
    };

    // The names are looked up on the first call and kept, so nothing runs during static
    // initialisation and later frames skip the string lookups.
    const Names& GetNames()
    {
        static const Names names;
        return names;
    }

    // A vector too short to have a reliable direction gives zero and avoids a division by almost
    // nothing. This happens when the camera looks straight up or down and its flattened up vector
    // vanishes.
    Vector3f NormalizeOrZero(const Vector3f& v)
    {
        const float length = Magnitude(v);
        return length > kAxisEpsilon ? v / length : Vector3f(0, 0, 0);
    }

    // With 16 patches, -3 becomes 0 and 20 becomes 15. The count must be at least 1, as 0 would
    // yield -1; Render returns before this point when there are no patches.
    int ClampToPatches(int value, int patchCount)
    {
        if (value < 0)
            value = 0;
        if (value >= patchCount)
            value = patchCount - 1;
        return value;
    }
}

DetailRenderer::DetailRenderer(InstanceID terrainData, const Vector3f& position)
    : m_TerrainData(PPtr<TerrainData>::FromInstanceID(terrainData)), m_TerrainSize(0, 0, 0), m_Position(position),
      m_RenderCounter(0), m_WavePhase(0.0f)
{
    using namespace detail_renderer;
    // Until SetLightmapIndices is called, both kinds report no lightmap, with a scale of 1 and an
    // offset of 0.
    m_LightmapIndices[0] = m_LightmapIndices[1] = kLightmapNone;
    m_LightmapScaleOffsets[0] = m_LightmapScaleOffsets[1] = Vector4f(1, 1, 0, 0);
    bool missing = false;
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        Shader* shader = FindShader(kShaders[mode]);
        if (shader == nullptr)
        {
            // A missing shader costs that mode its own look but not its material. The flag gathers
            // such cases, so the error is logged once however many modes are affected.
            shader = FindShader(kFallbackShader);
            missing = true;
        }
        m_Materials[mode] = Material::CreateMaterial(shader, kMaterialHideFlags);
        if (m_Materials[mode] != nullptr)
            m_Materials[mode]->SetFloat(GetNames().cutoff, kCutoff);
    }
    if (missing)
        ErrorString("Unable to find shaders used for the terrain engine. Please include Nature/Terrain/Diffuse shader in Graphics settings.");
}

DetailRenderer::~DetailRenderer()
{
    Cleanup();
}

void DetailRenderer::DestroyMesh(DetailPatchRender& entry)
{
    // The pointer is cleared because Cleanup leaves the entry in the map, where a stale pointer
    // would otherwise be drawn or destroyed again.
    DeleteObjectInternal(entry.mesh);
    entry.mesh = nullptr;
}

void DetailRenderer::SetLightmapIndices(uint32_t packed)
{
    // The low half is kind 0 and the high half kind 1: 0x00020005 gives 5 and 2.
    m_LightmapIndices[0] = (uint16_t)(packed & 0xFFFFu);
    m_LightmapIndices[1] = (uint16_t)(packed >> 16);
}

// Drops the entries along with their meshes, so each patch is built afresh when next asked for.
// This is also how a changed density reaches patches that are already cached.
void DetailRenderer::ReloadAllDetails()
{
    for (PatchCache& cache : m_Caches)
    {
        for (auto& entry : cache)
            DestroyMesh(entry.second);
        cache.clear();
    }
}

void DetailRenderer::ReloadDirtyDetails()
{
    TerrainData* data = m_TerrainData.Get();
    if (data == nullptr)
        return;
    const DetailDatabase& details = data->GetDetailDatabase();
    const size_t patchCount = details.GetPatches().size();
    for (PatchCache& cache : m_Caches)
        for (auto it = cache.begin(); it != cache.end();)
        {
            // The cache key is x + z * patchCount, the same as the patch's place in the database,
            // so it can index the list directly. The dirty flags are read here but not reset.
            const size_t key = (size_t)it->first;
            if (key < patchCount && details.GetPatches()[key].dirty)
            {
                DestroyMesh(it->second);
                // erase returns the following entry, so the iterator advances by itself here and
                // by hand in the other branch.
                it = cache.erase(it);
            }
            else
                ++it;
        }
}

void DetailRenderer::Cleanup()
{
    for (Material*& material : m_Materials)
    {
        DeleteObjectInternal(material);
        material = nullptr;
    }
    for (PatchCache& cache : m_Caches)
        for (auto& entry : cache)
        {
            DestroyMesh(entry.second);
            // The entries stay in the map, so the flag must be reset or GetPatchRender would go on
            // returning an entry without a mesh.
            entry.second.isBuilt = false;
        }
}

DetailPatchRender& DetailRenderer::GetPatchRender(int x, int z, int mode, float density)
{
    TerrainData* data = m_TerrainData.Get();
    const int patchCount = data != nullptr ? data->GetDetailDatabase().GetPatchCount() : 0;
    // The lookup creates an empty entry for a patch not seen before. Keys depend on the patch
    // count, so entries made under another count stand for other patches.
    DetailPatchRender& entry = m_Caches[mode][x + z * patchCount];
    // The test is on isBuilt and not on the mesh, because a patch with nothing to draw in this
    // mode yields null and would otherwise be rebuilt on each call. Density counts at build time
    // alone; a cached mesh is returned as it is.
    if (!entry.isBuilt && data != nullptr)
    {
        entry.mesh = data->GetDetailDatabase().BuildMesh(x, z, m_TerrainSize, mode, density);
        entry.isMeshNull = entry.mesh == nullptr;
        entry.x = x;
        entry.z = z;
        entry.isBuilt = true;
    }
    entry.lastUsed = m_RenderCounter;
    return entry;
}

void DetailRenderer::Render(Camera& camera, int layer, bool collect, float viewDistance, float density)
{
    using namespace detail_renderer;
    // Above 1 the density would create more instances than the painted counts, and below 0 the
    // counts would turn negative.
    density = density < 0.0f ? 0.0f : (density > 1.0f ? 1.0f : density);
    if (IsWorldPlaying())
    {
        TerrainData* data = m_TerrainData.Get();
        const TimeManager* time = GetTimeManagerIfExists();
        if (data != nullptr && time != nullptr)
            m_WavePhase += time->GetDeltaTime() * data->GetDetailDatabase().GetWavingGrassStrength() * kWavePhaseRate;
    }
    // Raised before any patch is fetched, so entries used in this call carry the current value and
    // others a smaller one.
    ++m_RenderCounter;

    TerrainData* data = m_TerrainData.Get();
    if (data == nullptr)
        return;
    DetailDatabase& details = data->GetDetailDatabase();
    // GetPatchRender passes this size on to BuildMesh, so it must be current before the patch loop
    // starts.
    m_TerrainSize = details.GetTerrainSize();
    const int patchCount = details.GetPatchCount();
    if (patchCount == 0)
        return;
    // This has to come before meshes are built, since they copy colours and atlas uvs from the
    // layers.
    if (details.IsDirty())
        details.RefreshPrototypes();
    const Names& names = GetNames();
    for (Material* material : m_Materials)
        if (material != nullptr && material->HasProperty(names.mainTex))
            material->SetTexture(names.mainTex, details.AtlasTexture());

    const Transform* cameraTransform = camera.GetGameObject().QueryTransform();
    const Vector3f cameraPosition = cameraTransform != nullptr ? cameraTransform->GetPosition() : Vector3f(0, 0, 0);
    const Vector3f rel = cameraPosition - m_Position;
    const Vector3f& size = m_TerrainSize;
    const float count = (float)patchCount;
    // Rounds to the nearest patch border. With 16 patches over 1000 units, a camera at 300 gives
    // 4.8 and so border 5; a view distance of 80 gives 2 + 1 = 3, and the window runs from patch 2
    // to 8. The extra patch makes up for the rounding.
    const int cx = (int)floorf(count * rel.x / size.x + 0.5f);
    const int cz = (int)floorf(count * rel.z / size.z + 0.5f);
    const int rx = (int)ceilf(count * viewDistance / size.x) + 1;
    const int rz = (int)ceilf(count * viewDistance / size.z) + 1;
    const int minX = ClampToPatches(cx - rx, patchCount), maxX = ClampToPatches(cx + rx, patchCount);
    const int minZ = ClampToPatches(cz - rz, patchCount), maxZ = ClampToPatches(cz + rz, patchCount);

    const float d2 = viewDistance * viewDistance;
    Vector4f rawPlanes[6];
    ExtractProjectionPlanes(camera.GetWorldToClipMatrix(), rawPlanes);
    Plane planes[6];
    for (int i = 0; i < 6; ++i)
        planes[i] = Plane(Vector3f(rawPlanes[i].x, rawPlanes[i].y, rawPlanes[i].z), rawPlanes[i].w);
    const Material* billboardMaterial = m_Materials[DetailPrototype::kGrassBillboard];
    const bool drawBillboards = billboardMaterial != nullptr && billboardMaterial->GetShader() != nullptr &&
                                billboardMaterial->GetShader()->IsSupported();

    // A collecting call visits the window alone, leaving the rest to age out at the end. Otherwise
    // the whole grid is visited and built, including patches out of view, and nothing is evicted.
    const int firstZ = collect ? minZ : 0, lastZ = collect ? maxZ : patchCount - 1;
    const int firstX = collect ? minX : 0, lastX = collect ? maxX : patchCount - 1;
    const DetailDatabase::PatchList& patches = details.GetPatches();
    for (int z = firstZ; z <= lastZ; ++z)
        for (int x = firstX; x <= lastX; ++x)
        {
            const size_t index = (size_t)x + (size_t)z * (size_t)patchCount;
            if (index >= patches.size() || patches[index].numberOfObjects.empty())
                continue;
            const bool inWindow = x >= minX && x <= maxX && z >= minZ && z <= maxZ;
            for (int mode = drawBillboards ? 0 : 1; mode < kModeCount; ++mode)
            {
                DetailPatchRender& entry = GetPatchRender(x, z, mode, density);
                // The entry has been fetched and stamped by now, so a patch outside the window
                // stays cached and is merely hidden.
                if (!inWindow || entry.mesh == nullptr)
                {
                    entry.isVisible = false;
                    continue;
                }
                const AABB& bounds = entry.mesh->GetBounds();
                const AABB world(bounds.GetCenter() + m_Position, bounds.GetExtent());
                // The two tests use different spaces: the distance compares the camera relative to
                // the terrain with the mesh's own bounds, while the planes come from the
                // world-to-clip matrix and need the shifted box.
                entry.isVisible = SqrDistancePointAABB(rel, bounds) <= d2 && AABBIntersectsPlanes(world, planes, 6);
            }
        }

    Vector3f up(0, 0, 0), back(0, 0, 0);
    if (cameraTransform != nullptr)
    {
        // World up is taken into camera space, its depth part removed and the rest turned back,
        // which leaves the upward direction that lies in the view plane. An unrotated camera gets
        // up (0, 1, 0), back (0, 0, -1) and so right (1, 0, 0).
        Vector3f localUp = cameraTransform->InverseTransformDirection(Vector3f(0, 1, 0));
        localUp.z = 0.0f;
        up = NormalizeOrZero(cameraTransform->TransformDirection(localUp));
        back = cameraTransform->TransformDirection(Vector3f(0, 0, -1));
    }
    const Vector3f right = NormalizeOrZero(Cross(back, up));

    Matrix4x4f matrix;
    matrix.SetTranslate(m_Position);
    const ColorRGBAf& tint = details.GetWavingGrassTint();
    for (int mode = 0; mode < kModeCount; ++mode)
    {
        ShaderPropertySheet sheet(kMemTempAlloc);
        sheet.Reserve(kSheetProperties);
        sheet.SetFloat(names.maxDistanceSqr, 0, d2);
        // The fourth component is the inverse of the squared distance: a view distance of 50 gives
        // 1/2500 = 0.0004.
        sheet.SetVector(names.cameraPosition, Vector4f(rel.x, rel.y, rel.z, 1.0f / d2), 0);
        // Vertex-lit meshes get a wave amount of 0, while both grass modes share the database's
        // amount.
        const float amount = mode == DetailPrototype::kVertexLit ? 0.0f : details.GetWavingGrassAmount() * kWaveAmountScale;
        sheet.SetVector(names.waveAndDistance,
                        Vector4f(m_WavePhase, details.GetWavingGrassSpeed() * kWaveSpeedScale, amount, d2), 0);
        sheet.SetVector(names.wavingTint, Vector4f(tint.r, tint.g, tint.b, tint.a), kShaderPropSetGammaColor);
        sheet.SetVector(names.cameraRight, Vector4f(right.x, right.y, right.z, 0.0f), 0);
        sheet.SetVector(names.cameraUp, Vector4f(up.x, up.y, up.z, 0.0f), 0);
        // The hash is taken after the last property is set, so that it covers them all.
        sheet.ComputeHash();
        // A mode without a material passes ID 0 and still creates its renderers.
        const int32_t materialID = m_Materials[mode] != nullptr ? m_Materials[mode]->GetInstanceID() : 0;
        for (auto& item : m_Caches[mode])
        {
            DetailPatchRender& entry = item.second;
            if (!entry.isVisible || entry.mesh == nullptr)
                continue;
            MeshIntermediateRenderer* renderer = MeshIntermediateRenderer::Create(
                matrix, entry.mesh, entry.mesh->GetBounds(), materialID, layer, kShadowsOff, true, 0, &camera);
            if (renderer == nullptr)
                continue;
            renderer->SetPropertyBlock(sheet);
            for (int kind = 0; kind < 2; ++kind)
            {
                // The stored value for no lightmap is a 16-bit marker, translated here to the -1
                // handed to the renderer.
                const int lightmap = m_LightmapIndices[kind] == kLightmapNone ? -1 : (int)m_LightmapIndices[kind];
                renderer->SetLightmapIndex(lightmap, kind);
                renderer->SetLightmapTilingOffset(m_LightmapScaleOffsets[kind], kind);
            }
        }
    }

    if (!collect)
        return;
    for (PatchCache& cache : m_Caches)
        for (auto it = cache.begin(); it != cache.end();)
        {
            // Entries not fetched in this call lose their mesh and their slot, and are rebuilt if
            // the camera returns.
            if (it->second.lastUsed < m_RenderCounter)
            {
                DestroyMesh(it->second);
                it = cache.erase(it);
            }
            else
                ++it;
        }
}
