#pragma once
// [SECTION] Terrain (class 218): the component that draws one TerrainData at its game
// object's position, axis-aligned (rotation and scale are not applied).
// While enabled and active it is in the terrain manager's list and in its data's user list;
// the manager's cull then calls, per camera: the position check (a move flushes every
// camera set), CollectUnusedCameraRenderers, ApplyPendingChanges, GetCameraRenderers.
//
// Stored form (version 3), after the Behaviour fields: m_TerrainData, m_TreeDistance,
// m_TreeBillboardDistance, m_TreeCrossFadeLength, m_TreeMaximumFullLODCount,
// m_DetailObjectDistance, m_DetailObjectDensity, m_HeightmapPixelError, m_SplatMapDistance,
// m_HeightmapMaximumLOD, m_CastShadows, m_DrawHeightmap, m_DrawTreesAndFoliage (align),
// m_ReflectionProbeUsage, m_MaterialType, m_LegacySpecular, m_LegacyShininess,
// m_MaterialTemplate, m_LightmapIndex, m_LightmapIndexDynamic, m_LightmapTilingOffset,
// m_LightmapTilingOffsetDynamic, m_BakeLightProbesForTrees (align), m_DynamicUVST,
// m_ChunkDynamicUVST. Reads apply the data and the template through their setters; from
// version 2 or lower the material type becomes 3 with a template, else 1.
//
// Camera sets: one TerrainCameraRenderers per camera that saw the terrain, keyed by the
// camera's instance ID (a set whose camera no longer resolves is dropped), dropped after
// more than 100 frames unused.
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Objects/BaseObjects/Behaviour.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Camera;
class DetailRenderer;
class Material;
class Mesh;
class ShaderPropertySheet;
class SplatMaterialSet;
class TerrainData;
class TerrainPatchRenderer;
class TreeRenderer;

struct TerrainCameraRenderers
{
    InstanceID camera;
    TerrainPatchRenderer* patchRenderer;
    TreeRenderer* treeRenderer;
    DetailRenderer* detailRenderer;
    int32_t lastUsedFrame;
};

class Terrain : public Behaviour
{
    MORVA_OBJECT_CLASS(Terrain, Behaviour)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 218 };
    enum MaterialType : int32_t
    {
        kMaterialBuiltInStandard = 0,
        kMaterialBuiltInLegacyDiffuse = 1,
        kMaterialBuiltInLegacySpecular = 2,
        kMaterialCustom = 3,
    };
    enum RenderFlags : int32_t
    {
        kRenderHeightmap = 1,
        kRenderTrees = 2,
        kRenderDetails = 4,
        kRenderAll = 7,
    };
    enum : int
    {
        kUnusedFrameLimit = 100,  // frames a camera set may go unused
        kLightmapNone = 0xFFFF,
        kLightmapReserved = 0xFFFE,
    };

    Terrain(MemLabelIdentifier label, CreationMode mode);

    void CleanupBeforeDestroy() override;
    void Reset() override;
    void ResetToContext() override { Reset(); }
    void AddToManager() override;
    void RemoveFromManager() override;

    // [SECTION] Data and material
    void SetTerrainData(InstanceID terrainData);
    TerrainData* GetTerrainData() const { return m_TerrainData.Get(); }
    InstanceID GetTerrainDataID() const { return m_TerrainData.GetInstanceID(); }
    void SetMaterialTemplate(InstanceID material);
    InstanceID GetMaterialTemplate() const { return m_MaterialTemplate.GetInstanceID(); }
    int GetMaterialType() const { return m_MaterialType; }

    // [SECTION] Camera sets
    void FlushRenderers();
    void CollectUnusedCameraRenderers();
    void ApplyPendingChanges();
    // Null when the camera does not see the layer, or without a set and not create or
    // without data.
    TerrainCameraRenderers* GetCameraRenderers(const Camera& camera, bool create);
    const dynamic_array<TerrainCameraRenderers>& GetCameraRendererSets() const { return m_CameraRenderers; }
    // What TerrainData::UpdateUsers calls.
    void HandleTerrainChanged(int flags);
    int GetPendingChanges() const { return m_PendingChanges; }

    // [SECTION] Lightmaps
    Vector4f GetLightmapScaleOffset(int index) const;
    void SetLightmapScaleOffset(const Vector4f& scaleOffset, int index);
    uint32_t GetLightmapIndices() const { return (uint32_t)m_LightmapIndex | ((uint32_t)m_LightmapIndexDynamic << 16); }
    void SetLightmapIndices(uint32_t packed);
    void SetDynamicUVST(const Vector4f& uvst) { m_DynamicUVST = uvst; }

    // [SECTION] Geometry
    // The unit quad with its texture coordinates (made once, owned).
    Mesh* GetQuadMesh();
    // The top-level patch's bounds moved to the position; an empty box at the position
    // without data.
    AABB GetWorldBounds() const;
    Vector3f GetPosition() const;
    const Vector3f& GetCachedPosition() const { return m_CachedPosition; }
    void SetCachedPosition(const Vector3f& position) { m_CachedPosition = position; }

    // [SECTION] Settings
    float GetTreeDistance() const { return m_TreeDistance; }
    float GetTreeBillboardDistance() const { return m_TreeBillboardDistance; }
    float GetTreeCrossFadeLength() const { return m_TreeCrossFadeLength; }
    int GetTreeMaximumFullLODCount() const { return m_TreeMaximumFullLODCount; }
    float GetDetailObjectDistance() const { return m_DetailObjectDistance; }
    void SetDetailObjectDistance(float distance) { m_DetailObjectDistance = distance; }
    float GetDetailObjectDensity() const { return m_DetailObjectDensity; }
    float GetHeightmapPixelError() const { return m_HeightmapPixelError; }
    void SetHeightmapPixelError(float error) { m_HeightmapPixelError = error; }
    float GetSplatMapDistance() const { return m_SplatMapDistance; }
    void SetSplatMapDistance(float distance) { m_SplatMapDistance = distance; }
    int GetHeightmapMaximumLOD() const { return m_HeightmapMaximumLOD; }
    void SetHeightmapMaximumLOD(int lod) { m_HeightmapMaximumLOD = lod; }
    bool GetCastShadows() const { return m_CastShadows; }
    bool GetDrawHeightmap() const { return m_DrawHeightmap; }
    void SetDrawHeightmap(bool draw) { m_DrawHeightmap = draw; }
    bool GetDrawTreesAndFoliage() const { return m_DrawTreesAndFoliage; }
    void SetTreeDistance(float distance) { m_TreeDistance = distance; }
    void SetTreeBillboardDistance(float distance) { m_TreeBillboardDistance = distance; }
    void SetTreeCrossFadeLength(float length) { m_TreeCrossFadeLength = length; }
    int GetReflectionProbeUsage() const { return m_ReflectionProbeUsage; }
    ColorRGBA32 GetLegacySpecular() const { return m_LegacySpecular; }
    float GetLegacyShininess() const { return m_LegacyShininess; }
    bool GetBakeLightProbesForTrees() const { return m_BakeLightProbesForTrees; }
    int GetRenderFlags() const { return m_RenderFlags; }
    void SetRenderFlags(int flags) { m_RenderFlags = flags; }
    // Whether the height map is drawn (render flag bit 0 and the stored switch).
    bool DrawsHeightmap() const { return (m_RenderFlags & kRenderHeightmap) != 0 && m_DrawHeightmap; }
    float GetTreeLODBiasFactor() const { return m_TreeLODBiasFactor; }
    bool GetDetailPatchUpdate() const { return m_DetailPatchUpdate; }
    // Neighbours on the -x, +z, +x and -z sides (read by the cull).
    void SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom);
    Terrain* GetLeftNeighbor() const { return m_LeftNeighbor.Get(); }
    Terrain* GetTopNeighbor() const { return m_TopNeighbor.Get(); }
    Terrain* GetRightNeighbor() const { return m_RightNeighbor.Get(); }
    Terrain* GetBottomNeighbor() const { return m_BottomNeighbor.Get(); }
    // The splat pass materials (at most 8, instance IDs) and the base-map material the
    // height map is drawn with; none while the terrain has no material set (it has one
    // exactly while it is in the manager).
    SplatMaterialSet* GetSplatMaterials() const { return m_SplatMaterials; }
    void GetMaterials(int32_t passes[8], int& passCount, int32_t& baseMap) const;
    // Handed to every patch renderer (one reference held; null clears).
    void SetCustomPropertyBlock(ShaderPropertySheet* sheet);
    ShaderPropertySheet* GetCustomPropertyBlock() const { return m_CustomPropertyBlock; }

    // The manager's list node and the once-per-message warning bits of the neighbour check.
    ListNode<Terrain>& GetManagerNode() { return m_ManagerNode; }
    uint8_t& NeighborWarningsGiven() { return m_NeighborWarnings; }

protected:
    ~Terrain() override;

private:
    void DestroyCameraRenderers(TerrainCameraRenderers& set);
    void ResetSettings();

    PPtr<TerrainData> m_TerrainData;
    float m_TreeDistance;
    float m_TreeBillboardDistance;
    float m_TreeCrossFadeLength;
    int32_t m_TreeMaximumFullLODCount;
    float m_DetailObjectDistance;
    float m_DetailObjectDensity;
    float m_HeightmapPixelError;
    float m_SplatMapDistance;
    int32_t m_HeightmapMaximumLOD;
    bool m_CastShadows;
    bool m_DrawHeightmap;
    bool m_DrawTreesAndFoliage;
    int32_t m_ReflectionProbeUsage;
    int32_t m_MaterialType;
    ColorRGBA32 m_LegacySpecular;
    float m_LegacyShininess;
    PPtr<Material> m_MaterialTemplate;
    uint16_t m_LightmapIndex;
    uint16_t m_LightmapIndexDynamic;
    Vector4f m_LightmapTilingOffset;
    Vector4f m_LightmapTilingOffsetDynamic;
    bool m_BakeLightProbesForTrees;
    Vector4f m_DynamicUVST;
    Vector4f m_ChunkDynamicUVST;

    Vector3f m_CachedPosition;
    ShaderPropertySheet* m_CustomPropertyBlock;
    SplatMaterialSet* m_SplatMaterials;
    PPtr<Terrain> m_LeftNeighbor, m_RightNeighbor, m_TopNeighbor, m_BottomNeighbor;
    Mesh* m_QuadMesh;
    float m_TreeLODBiasFactor;
    bool m_DetailPatchUpdate;
    int32_t m_RenderFlags;
    int32_t m_PendingChanges;
    uint8_t m_NeighborWarnings;
    dynamic_array<TerrainCameraRenderers> m_CameraRenderers;
    ListNode<Terrain> m_ManagerNode;
};
