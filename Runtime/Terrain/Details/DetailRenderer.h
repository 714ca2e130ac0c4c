#pragma once
// [SECTION] DetailRenderer: the detail objects of one terrain for one camera. Patch meshes
// are asked of the detail database on first need, one per patch and render mode, cached
// until removed (collection, dirty or full reload) or reset (Cleanup), culled by distance
// and frustum, and handed to the camera as draw-once mesh renderers with the waving-grass
// properties. A cached mesh keeps the density and terrain size it was built with.
//
// The terrain's camera sets own one each; the terrain manager renders it once per terrain
// and camera. Main thread.

#include <stdint.h>

#include <functional>
#include <map>

#include "Runtime/Core/Managers/LabelledContainers.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Camera;
class Material;
class Mesh;
class TerrainData;

struct DetailPatchRender
{
    Mesh* mesh = nullptr;  // owned; null when the patch has nothing of the mode
    bool isVisible = false;
    bool isMeshNull = false;
    bool isBuilt = false;
    int32_t lastUsed = 0;  // the render counter when last requested
    int32_t x = 0;
    int32_t z = 0;
};

class DetailRenderer
{
public:
    enum : int
    {
        kModeCount = 3,
        kLightmapNone = 0xFFFF,
    };
    typedef std::map<int32_t, DetailPatchRender, std::less<int32_t>,
                     LabelledAllocator<std::pair<const int32_t, DetailPatchRender>, kMemTerrain>>
        PatchCache;

    DetailRenderer(InstanceID terrainData, const Vector3f& position);
    ~DetailRenderer();
    DetailRenderer(const DetailRenderer&) = delete;
    DetailRenderer& operator=(const DetailRenderer&) = delete;

    // Collect drops the entries not requested this frame; without it every patch is
    // visited and those outside the window are only hidden.
    void Render(Camera& camera, int layer, bool collect, float viewDistance, float density);
    void ReloadAllDetails();
    void ReloadDirtyDetails();
    // Destroys the materials; every entry keeps its place without mesh, to be built again.
    void Cleanup();
    DetailPatchRender& GetPatchRender(int x, int z, int mode, float density);

    // Packed as the terrain keeps them: baked in the low half, realtime in the high.
    void SetLightmapIndices(uint32_t packed);
    void SetLightmapScaleOffset(int index, const Vector4f& scaleOffset) { m_LightmapScaleOffsets[index] = scaleOffset; }
    uint16_t GetLightmapIndex(int index) const { return m_LightmapIndices[index]; }
    const Vector4f& GetLightmapScaleOffset(int index) const { return m_LightmapScaleOffsets[index]; }

    Material* GetMaterial(int mode) const { return m_Materials[mode]; }
    const PatchCache& GetCache(int mode) const { return m_Caches[mode]; }
    int32_t GetRenderCounter() const { return m_RenderCounter; }
    float GetWavePhase() const { return m_WavePhase; }

private:
    void DestroyMesh(DetailPatchRender& entry);

    Material* m_Materials[kModeCount];
    PPtr<TerrainData> m_TerrainData;
    Vector3f m_TerrainSize;
    uint16_t m_LightmapIndices[2];
    Vector4f m_LightmapScaleOffsets[2];
    PatchCache m_Caches[kModeCount];
    Vector3f m_Position;
    int32_t m_RenderCounter;
    float m_WavePhase;
};
