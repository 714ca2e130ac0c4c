// Terrain assets as serialized files hold them: the bytes are read as a TerrainData in the
// platform's and in the other byte order, made consistent and woken (alphamaps, base maps,
// the physics height field with no physics module), then one camera's patch pass runs over
// it on the recording device: level of detail, level restriction and drawing, with every
// drawn patch's buffers made. Whatever the bytes, the grid holds its invariant afterwards,
// the drawn patches tile it once, and nothing is read outside the samples.
#include <string.h>

#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/IntermediateRenderers.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Rendering/QuadTreeNodeRenderer.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// What one input may ask for before the run is only slow: grids of 16 x 2^6 + 1 samples,
// eight layers, base maps and alphamaps of 256.
constexpr int kFuzzTerrainMaxLevels = 6;
constexpr size_t kFuzzTerrainMaxLayers = 8;
constexpr int kFuzzTerrainMaxResolution = 256;

RecordingGfxDevice* s_Device = nullptr;
Camera* s_Camera = nullptr;

bool WithinBounds(TerrainData& data)
{
    const SplatDatabase& splats = data.GetSplatDatabase();
    const int levels = data.GetHeightmap().GetLevels();
    return levels <= kFuzzTerrainMaxLevels && splats.GetSplatPrototypes().size() <= kFuzzTerrainMaxLayers &&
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
        }
        DestroyObjectImmediate(asset, true);
    }
    s_Device->ClearLog();
    fuzz::ReleaseFreedShadow();
    return 0;
}
