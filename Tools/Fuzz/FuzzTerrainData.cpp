// Terrain assets as serialized files hold them: the bytes are read as a TerrainData in the
// platform's and in the other byte order, made consistent and woken (alphamaps, base maps,
// the physics height field with no physics module), then one camera's patch pass runs over
// it on the recording device: level of detail, level restriction and drawing, with every
// drawn patch's buffers made. Then every detail patch's mesh of every mode is built, each
// layer given a quad where its prototype left it empty (nothing resolves here). Whatever the
// bytes, the grid holds its invariant afterwards, the drawn patches tile it once, a detail
// mesh stays within its vertex budget and indexes only its own vertices, and nothing is read
// outside the samples or the detail counts.
#include <string.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Rendering/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// What one input may ask for before the run is only slow: grids of 16 x 2^6 + 1 samples,
// eight layers, base maps and alphamaps of 256; 16 x 16 detail patches of 64 x 64 samples.
constexpr int kFuzzTerrainMaxLevels = 6;
constexpr size_t kFuzzTerrainMaxLayers = 8;
constexpr int kFuzzTerrainMaxResolution = 256;
constexpr int kFuzzTerrainMaxDetailPatches = 16;
constexpr int kFuzzTerrainMaxDetailSamples = 64;
constexpr uint32_t kFuzzDetailVertexBudget = 65000;
constexpr int kFuzzDetailModes = 3;

RecordingGfxDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;

bool WithinBounds(TerrainData& data)
{
    const SplatDatabase& splats = data.GetSplatDatabase();
    const DetailDatabase& details = data.GetDetailDatabase();
    const int levels = data.GetHeightmap().GetLevels();
    return levels <= kFuzzTerrainMaxLevels && splats.GetSplatPrototypes().size() <= kFuzzTerrainMaxLayers &&
           details.GetDetailPrototypes().size() <= kFuzzTerrainMaxLayers &&
           details.GetPatchCount() <= kFuzzTerrainMaxDetailPatches &&
           details.GetPatchSamples() <= kFuzzTerrainMaxDetailSamples &&
           splats.GetAlphaTextures().size() <= kFuzzTerrainMaxLayers && splats.GetAlphamapResolution() <= kFuzzTerrainMaxResolution &&
           splats.GetBaseMapResolution() <= kFuzzTerrainMaxResolution;
}

void CheckGrid(const Heightmap& map)
{
    const int size = 16 * (1 << map.GetLevels()) + 1;
    if (map.GetWidth() != size || map.GetHeight() != size || map.GetHeights().size() != (size_t)size * size || !map.HasPatchData())
        fuzz::Fail("terrain data: the grid breaks its invariant after the consistency check");
}

void DrawOnce(TerrainData& data)
{
    TerrainPatchRenderer patches(data.GetInstanceID(), Vector3f(0, 0, 0));
    const AABB bounds = patches.GetRoot().bounds;
    patches.UpdateLevelOfDetail(bounds.GetCenter(), 0.3f, 60.0f, 256.0f, 0, 5.0f, 100.0f);
    patches.RestrictLevels();
    TerrainRenderContext context{};
    context.camera = s_Camera;
    context.passMaterialCount = 1;
    patches.Render(context);
    size_t drawnSamples = 0;
    for (const TerrainPatchNode& node : patches.GetNodes())
        if (node.state == TerrainPatchNode::kDrawn)
            drawnSamples += (size_t)(16 << node.level) * (size_t)(16 << node.level);
    const size_t side = (size_t)16 << patches.GetLevels();
    if (drawnSamples != side * side)
        fuzz::Fail("terrain data: the drawn patches do not tile the grid once");
    IntermediateRenderers& list = s_Camera->GetIntermediateRenderers();
    for (size_t i = 0; i < list.GetCount(); ++i)
    {
        QuadTreeNodeRenderer* renderer = static_cast<QuadTreeNodeRenderer*>(list.GetNodes()[i].renderer);
        if (!patches.EnsureBuffers(*renderer->GetNode()))
            fuzz::Fail("terrain data: a drawn patch without buffers");
    }
    list.Clear();
}
// Every layer left without a mesh becomes the quad of a texture layer.
void GiveEmptyLayersAQuad(DetailDatabase& details)
{
    const Vector3f positions[4] = {Vector3f(-0.5f, 0, 0), Vector3f(-0.5f, 1, 0), Vector3f(0.5f, 1, 0), Vector3f(0.5f, 0, 0)};
    const uint16_t triangles[6] = {0, 1, 2, 2, 3, 0};
    for (DetailPrototype& layer : details.GetDetailPrototypes())
    {
        if (!layer.vertices.empty())
            continue;
        layer.normals.clear();
        for (const Vector3f& p : positions)
        {
            layer.vertices.push_back(p);
            layer.normals.push_back(Vector3f(0, 0, 1));
            layer.uvs.push_back(Vector2f(p.x + 0.5f, p.y));
            layer.colors.push_back(ColorRGBA32(255, 255, 255, 255));
        }
        for (uint16_t t : triangles)
            layer.triangles.push_back(t);
    }
}

void BuildDetailMeshes(TerrainData& data)
{
    DetailDatabase& details = data.GetDetailDatabase();
    GiveEmptyLayersAQuad(details);
    const Vector3f size = details.GetTerrainSize();
    dynamic_array<int32_t> indices(kMemTempAlloc);
    for (int z = 0; z < details.GetPatchCount(); ++z)
        for (int x = 0; x < details.GetPatchCount(); ++x)
            for (int mode = 0; mode < kFuzzDetailModes; ++mode)
            {
                Mesh* mesh = details.BuildMesh(x, z, size, mode, 1.0f);
                if (mesh == nullptr)
                    continue;
                const uint32_t vertices = mesh->GetVertexCount();
                if (vertices > kFuzzDetailVertexBudget)
                    fuzz::Fail("terrain data: a detail mesh over the vertex budget");
                indices.clear();
                mesh->GetIndices(indices, 0);
                for (int32_t index : indices)
                    if (index < 0 || (uint32_t)index >= vertices)
                        fuzz::Fail("terrain data: a detail mesh indexes past its vertices");
                DestroyObjectImmediate(mesh, true);
            }
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    s_Device = new RecordingGfxDevice();
    SetGfxDevice(s_Device);
    GameObject* camera = CreateGameObjectWithComponents("fuzz camera", "Transform", "Camera", nullptr);
    s_Camera = camera != nullptr ? camera->QueryComponent<Camera>() : nullptr;
    if (s_Camera == nullptr)
        fuzz::Fail("terrain data: no camera");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    bytes.resize_without_fill(size, true);
    if (size != 0)
        memcpy(bytes.data(), data, size);
    for (bool swapped : {false, true})
    {
        TerrainData* asset = static_cast<TerrainData*>(
            Object::CreateInstanceOfType(::TypeOf<TerrainData>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ReadObjectFromMemory(*asset, bytes, kNoTransferFlags, nullptr, swapped);
        if (WithinBounds(*asset))
        {
            asset->CheckConsistency();
            CheckGrid(asset->GetHeightmap());
            asset->AwakeAfterLoad(0);
            DrawOnce(*asset);
            BuildDetailMeshes(*asset);
        }
        DestroyObjectImmediate(asset, true);
    }
    s_Device->ClearLog();
    fuzz::ReleaseFreedShadow();
    return 0;
}
