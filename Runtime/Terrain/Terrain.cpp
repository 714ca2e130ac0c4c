/*
 * Holds a terrain's settings and, for each camera that draws it, a set of three renderers:
 * patches, trees and details. Sets are made on demand by GetCameraRenderers, receive setting
 * changes through the setters, and are thrown away by FlushRenderers when the data is swapped or
 * the terrain leaves the manager. Data edits arrive in HandleTerrainChanged, which mostly just
 * records flags; ApplyPendingChanges later plays them out on every set. The splat materials exist
 * only between AddToManager and RemoveFromManager, so code outside that span must expect them to
 * be null.
 */
#include "Runtime/Terrain/Terrain.h"

#include "Runtime/Camera/Camera.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Startup/ITerrainManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Data/TerrainData.h"
#include "Runtime/Terrain/Details/DetailRenderer.h"
#include "Runtime/Terrain/Rendering/SplatMaterialSet.h"
#include "Runtime/Terrain/Rendering/TerrainPatchRenderer.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"

MORVA_ATTACH_CLASS(Terrain, 218);

namespace terrain_component
{
    // Stored versions up to 2 go through the material type conversion in Transfer.
    constexpr int kTerrainVersion = 3;
    constexpr uint32_t kLightmapMetaFlags = kDontAnimate | kHideInEditorMask;
    constexpr int kQuadMeshHideFlags = 61;
    constexpr int kQuadMeshAwakeMode = 4;

    // Without a time manager the frame reads as 0, so sets made and checked in that state have an
    // age of 0 and are kept.
    int CurrentFrame()
    {
        const TimeManager* time = static_cast<const TimeManager*>(GetGameManagerIfExists(kTimeManagerSlot));
        return time != nullptr ? time->GetFrameCount() : 0;
    }
}

Terrain::Terrain(MemLabelIdentifier label, CreationMode mode)
    : Behaviour(label, mode), m_CachedPosition(0, 0, 0), m_CustomPropertyBlock(nullptr), m_SplatMaterials(nullptr), m_QuadMesh(nullptr),
      m_PendingChanges(0), m_NeighborWarnings(0), m_CameraRenderers(kMemTerrain), m_ManagerNode(this)
{
    ResetSettings();
}

// Frees only the array, not the renderers its entries point to; CleanupBeforeDestroy must have
// flushed those first.
Terrain::~Terrain()
{
    m_CameraRenderers.free_memory();
}

// Shared by the constructor and Reset. It leaves the terrain data, the property block and existing
// camera sets alone, and it writes members directly, so no renderer or splat material is told of
// the new values.
void Terrain::ResetSettings()
{
    m_TreeDistance = 5000.0f;
    m_TreeBillboardDistance = 50.0f;
    m_TreeCrossFadeLength = 5.0f;
    m_TreeMaximumFullLODCount = 50;
    m_DetailObjectDistance = 80.0f;
    m_DetailObjectDensity = 1.0f;
    m_HeightmapPixelError = 5.0f;
    m_SplatMapDistance = 1000.0f;
    m_HeightmapMaximumLOD = 0;
    m_CastShadows = true;
    m_DrawHeightmap = true;
    m_DrawTreesAndFoliage = true;
    m_ReflectionProbeUsage = 1;
    m_MaterialType = kMaterialBuiltInStandard;
    m_LegacySpecular = ColorRGBA32(127, 127, 127, 255);
    m_LegacyShininess = 0.078125f;
    m_MaterialTemplate = PPtr<Material>();
    m_LightmapIndex = m_LightmapIndexDynamic = kLightmapNone;
    m_LightmapTilingOffset = m_LightmapTilingOffsetDynamic = Vector4f(1, 1, 0, 0);
    m_BakeLightProbesForTrees = true;
    m_DynamicUVST = m_ChunkDynamicUVST = Vector4f(1, 1, 0, 0);
    m_TreeLODBiasFactor = 1.0f;
    m_DetailPatchUpdate = true;
    m_RenderFlags = kRenderAll;
    m_LeftNeighbor = m_RightNeighbor = m_TopNeighbor = m_BottomNeighbor = PPtr<Terrain>();
}

void Terrain::Reset()
{
    Super::Reset();
    ResetSettings();
    // The mesh belongs to this terrain. Clearing the pointer makes the next GetQuadMesh build a
    // new one instead of returning the deleted object.
    DeleteObjectInternal(m_QuadMesh);
    m_QuadMesh = nullptr;
}

void Terrain::CleanupBeforeDestroy()
{
    // Leaving the manager flushed already; sets made outside it go here.
    FlushRenderers();
    DeleteObjectInternal(m_QuadMesh);
    m_QuadMesh = nullptr;
    // Gives back the reference taken when the block was set. The sets are flushed by now, so no
    // patch renderer is left with the pointer it borrows.
    SetCustomPropertyBlock(nullptr);
    Super::CleanupBeforeDestroy();
}

// The order of the fields and the Align calls after the runs of bools are part of the serialized
// layout, so moving one changes how existing binary data is read.
template<class TransferFunction>
void Terrain::Transfer(TransferFunction& transfer)
{
    using namespace terrain_component;
    Super::Transfer(transfer);
    transfer.SetVersion(kTerrainVersion);
    // Read into a copy, not the member: SetTerrainData compares the new ID with the member and
    // returns early when they match, so reading straight into it would skip the user registration
    // and the renderer flush. The material template is copied for the same reason.
    PPtr<TerrainData> data = m_TerrainData;
    transfer.Transfer(data, "m_TerrainData");
    transfer.Transfer(m_TreeDistance, "m_TreeDistance");
    transfer.Transfer(m_TreeBillboardDistance, "m_TreeBillboardDistance");
    transfer.Transfer(m_TreeCrossFadeLength, "m_TreeCrossFadeLength");
    transfer.Transfer(m_TreeMaximumFullLODCount, "m_TreeMaximumFullLODCount");
    transfer.Transfer(m_DetailObjectDistance, "m_DetailObjectDistance");
    transfer.Transfer(m_DetailObjectDensity, "m_DetailObjectDensity");
    transfer.Transfer(m_HeightmapPixelError, "m_HeightmapPixelError");
    transfer.Transfer(m_SplatMapDistance, "m_SplatMapDistance");
    transfer.Transfer(m_HeightmapMaximumLOD, "m_HeightmapMaximumLOD");
    transfer.Transfer(m_CastShadows, "m_CastShadows");
    transfer.Transfer(m_DrawHeightmap, "m_DrawHeightmap");
    transfer.Transfer(m_DrawTreesAndFoliage, "m_DrawTreesAndFoliage");
    transfer.Align();
    transfer.Transfer(m_ReflectionProbeUsage, "m_ReflectionProbeUsage");
    transfer.Transfer(m_MaterialType, "m_MaterialType");
    transfer.Transfer(m_LegacySpecular, "m_LegacySpecular");
    transfer.Transfer(m_LegacyShininess, "m_LegacyShininess");
    PPtr<Material> materialTemplate = m_MaterialTemplate;
    transfer.Transfer(materialTemplate, "m_MaterialTemplate");
    transfer.Transfer(m_LightmapIndex, "m_LightmapIndex", kLightmapMetaFlags);
    transfer.Transfer(m_LightmapIndexDynamic, "m_LightmapIndexDynamic", kLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffset, "m_LightmapTilingOffset", kLightmapMetaFlags);
    transfer.Transfer(m_LightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kLightmapMetaFlags);
    transfer.Transfer(m_BakeLightProbesForTrees, "m_BakeLightProbesForTrees");
    transfer.Align();
    transfer.Transfer(m_DynamicUVST, "m_DynamicUVST", kLightmapMetaFlags);
    transfer.Transfer(m_ChunkDynamicUVST, "m_ChunkDynamicUVST", kLightmapMetaFlags);
    if constexpr (TransferFunction::IsReading())
    {
        SetTerrainData(data.GetInstanceID());
        SetMaterialTemplate(materialTemplate.GetInstanceID());
        // Has to follow SetMaterialTemplate, because the choice rests on the template just read.
        // Version 2 data with a template becomes custom, without one legacy diffuse; version 3
        // data keeps its stored type.
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Before the material type, a template meant a custom material.
            if (transfer.IsStoredVersionAtMost(2))
                m_MaterialType = m_MaterialTemplate.GetInstanceID() != kInstanceIDNone ? kMaterialCustom
                                                                                       : kMaterialBuiltInLegacyDiffuse;
        }
    }
    else if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        // Remapping only replaces the IDs, so the results are written back without the setters and
        // their side effects.
        m_TerrainData = data;
        m_MaterialTemplate = materialTemplate;
    }
}

MORVA_IMPLEMENT_TRANSFERS(Terrain)

// [SECTION] Manager membership
void Terrain::AddToManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->AddTerrain(*this);
    // The template is passed only for the custom type; with a built-in type a template that is
    // still assigned has no effect. The set is allocated here and deleted in RemoveFromManager, so
    // the two calls must come in pairs.
    m_SplatMaterials = MORVA_NEW(SplatMaterialSet, kMemTerrain)(
        m_TerrainData.GetInstanceID(), m_MaterialType == kMaterialCustom ? m_MaterialTemplate.GetInstanceID() : kInstanceIDNone,
        SplatMaterialSet::NamesFor(m_MaterialType), m_LegacySpecular, m_LegacyShininess);
    m_SplatMaterials->SelectShaders();
    m_SplatMaterials->UpdateMaterials();
    // Registers the game object as a user of the data. RemoveFromManager and SetTerrainData undo
    // it, which keeps one registration per added terrain.
    if (TerrainData* data = m_TerrainData.Get())
        data->AddUser(GetGameObjectPtr());
}

// Mirrors AddToManager. The materials and all camera sets go too, so a terrain that is added again
// starts with fresh ones.
void Terrain::RemoveFromManager()
{
    if (ITerrainManager* manager = GetITerrainManager())
        manager->RemoveTerrain(*this);
    m_ManagerNode.RemoveFromList();
    if (TerrainData* data = m_TerrainData.Get())
        data->RemoveUser(GetGameObjectPtr());
    if (m_SplatMaterials != nullptr)
        MORVA_DELETE(m_SplatMaterials, kMemTerrain);
    m_SplatMaterials = nullptr;
    FlushRenderers();
}

// [SECTION] Data and material
void Terrain::SetTerrainData(InstanceID terrainData)
{
    if (terrainData == m_TerrainData.GetInstanceID())
        return;
    // Only an added terrain is registered with its data; otherwise AddToManager registers it later
    // with whatever data is set by then. The old data must be released before the member is
    // overwritten below, since the member is the only way to reach it.
    if (IsAddedToManager())
    {
        if (TerrainData* old = m_TerrainData.Get())
            old->RemoveUser(GetGameObjectPtr());
        if (TerrainData* data = PPtr<TerrainData>::FromInstanceID(terrainData).Get())
            data->AddUser(GetGameObjectPtr());
        if (m_SplatMaterials != nullptr && m_SplatMaterials->GetTerrainData() != terrainData)
        {
            m_SplatMaterials->SetTerrainData(terrainData);
            m_SplatMaterials->UpdateMaterials();
        }
    }
    m_TerrainData = PPtr<TerrainData>::FromInstanceID(terrainData);
    // The renderers receive the data when they are constructed, so they are dropped instead of
    // redirected; GetCameraRenderers makes new ones when next asked to create.
    FlushRenderers();
}

void Terrain::SetMaterialTemplate(InstanceID material)
{
    if (material == m_MaterialTemplate.GetInstanceID())
        return;
    m_MaterialTemplate = PPtr<Material>::FromInstanceID(material);
    // Before the terrain is added there is nothing to update, as AddToManager reads the template
    // itself.
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->SetSource(m_MaterialType == kMaterialCustom ? material : kInstanceIDNone,
                                    SplatMaterialSet::NamesFor(m_MaterialType));
}

// [SECTION] Camera sets
void Terrain::DestroyCameraRenderers(TerrainCameraRenderers& set)
{
    if (set.treeRenderer != nullptr)
        MORVA_DELETE(set.treeRenderer, kMemTerrain);
    set.treeRenderer = nullptr;
    if (set.patchRenderer != nullptr)
        MORVA_DELETE(set.patchRenderer, kMemTerrain);
    set.patchRenderer = nullptr;
    if (set.detailRenderer != nullptr)
        MORVA_DELETE(set.detailRenderer, kMemTerrain);
    set.detailRenderer = nullptr;
}

void Terrain::FlushRenderers()
{
    for (TerrainCameraRenderers& set : m_CameraRenderers)
        DestroyCameraRenderers(set);
    m_CameraRenderers.free_memory();
}

// Compacts the array in place and keeps the order. kept never passes i, so an entry is never
// overwritten before it is looked at: with three sets and the second one dropped, the third moves
// to slot 1 and the size becomes 2.
void Terrain::CollectUnusedCameraRenderers()
{
    const uint32_t frame = (uint32_t)terrain_component::CurrentFrame();
    size_t kept = 0;
    for (size_t i = 0; i < m_CameraRenderers.size(); ++i)
    {
        TerrainCameraRenderers& set = m_CameraRenderers[i];
        const bool cameraGone = PPtr<Camera>::FromInstanceID(set.camera).Get() == nullptr;
        // The difference is unsigned: last used in frame 20 and now frame 120 gives 100. A
        // last-used frame ahead of the current one wraps to a huge age, so that set is dropped as
        // well.
        if (cameraGone || frame - (uint32_t)set.lastUsedFrame > (uint32_t)kUnusedFrameLimit)
        {
            DestroyCameraRenderers(set);
            continue;
        }
        // Copies the raw pointers, so ownership moves with the entry; the slots past kept are cut
        // off without deleting what they point to.
        m_CameraRenderers[kept++] = set;
    }
    m_CameraRenderers.resize_without_fill(kept);
}

void Terrain::ApplyPendingChanges()
{
    // With the data gone the sets are useless. Flushing leaves the loop below nothing to visit,
    // yet the pending flags are still cleared.
    if (m_TerrainData.Get() == nullptr)
        FlushRenderers();
    const int pending = m_PendingChanges;
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        if ((pending & kTerrainChangedDelayedHeightmapUpdate) != 0)
            set.patchRenderer->RefreshHeights();
        if ((pending & (kTerrainChangedHeightmap | kTerrainChangedTreeInstances)) != 0)
            set.treeRenderer->InvalidateTrees(TreeRenderer::kBillboardLeafSize);
        if ((pending & kTerrainChangedHeightmap) != 0)
        {
            // The buffers of drawn nodes are released while the old tree can still be walked.
            // RebuildTree keeps the states and buffers of entries that remain, so rebuilding first
            // could leave old buffers on nodes that now stand for other patches.
            set.patchRenderer->ReleaseDrawnNodes();
            set.patchRenderer->RebuildTreeFromHeightmap();
            set.detailRenderer->ReloadAllDetails();
        }
    }
    if (m_SplatMaterials != nullptr)
        m_SplatMaterials->UpdateMaterials();
    m_PendingChanges = 0;
}

TerrainCameraRenderers* Terrain::GetCameraRenderers(const Camera& camera, bool create)
{
    // A camera whose mask lacks the terrain's layer gets null even if it has a set; layer 8, for
    // instance, tests bit 0x100. The last-used frame is not touched in that case, so the set ages
    // until CollectUnusedCameraRenderers drops it.
    if ((camera.GetCullingMask() & (1u << GetGameObject().GetLayer())) == 0)
        return nullptr;
    const int frame = terrain_component::CurrentFrame();
    for (TerrainCameraRenderers& set : m_CameraRenderers)
        if (set.camera == camera.GetInstanceID())
        {
            set.lastUsedFrame = frame;
            return &set;
        }
    if (!create || m_TerrainData.Get() == nullptr)
        return nullptr;
    // All three renderers are made before the entry is stored, which is why the loops over the
    // sets call them without null checks. Each one starts with the current settings, because the
    // setters only reach sets that already exist.
    TerrainCameraRenderers set{camera.GetInstanceID(), nullptr, nullptr, nullptr, frame};
    set.patchRenderer = MORVA_NEW(TerrainPatchRenderer, kMemTerrain)(m_TerrainData.GetInstanceID(), GetPosition());
    set.patchRenderer->SetCustomPropertyBlock(m_CustomPropertyBlock);
    set.patchRenderer->SetLightmapIndices(GetLightmapIndices());
    set.patchRenderer->SetLightmapScaleOffset(0, GetLightmapScaleOffset(0));
    set.patchRenderer->SetLightmapScaleOffset(1, GetLightmapScaleOffset(1));
    set.treeRenderer = MORVA_NEW(TreeRenderer, kMemTerrain)(m_TerrainData.Get()->GetTreeDatabase(), GetPosition());
    set.treeRenderer->SetLODBiasFactor(m_TreeLODBiasFactor);
    set.detailRenderer = MORVA_NEW(DetailRenderer, kMemTerrain)(m_TerrainData.GetInstanceID(), GetPosition());
    set.detailRenderer->SetLightmapIndices(GetLightmapIndices());
    set.detailRenderer->SetLightmapScaleOffset(0, GetLightmapScaleOffset(0));
    set.detailRenderer->SetLightmapScaleOffset(1, GetLightmapScaleOffset(1));
    m_CameraRenderers.push_back(set);
    // Points into the array, so it must not be kept across calls that add or remove sets.
    return &m_CameraRenderers.back();
}

void Terrain::HandleTerrainChanged(int flags)
{
    // Done at once rather than queued, and before the flush check, so it also runs when both flags
    // arrive together.
    if ((flags & kTerrainChangedRemoveDirtyDetailsImmediately) != 0)
        for (TerrainCameraRenderers& set : m_CameraRenderers)
            set.detailRenderer->ReloadDirtyDetails();
    // Nothing from this call is queued, since the sets that would need the update are gone. Flags
    // queued earlier remain.
    if ((flags & kTerrainChangedFlushEverythingImmediately) != 0)
    {
        FlushRenderers();
        return;
    }
    // Flags add up over several calls, so repeated edits between two ApplyPendingChanges calls
    // cost one rebuild per set.
    m_PendingChanges |= flags;
}

// [SECTION] Lightmaps
Vector4f Terrain::GetLightmapScaleOffset(int index) const
{
    if (index == 0)
        return m_LightmapTilingOffset;
    const Vector4f& s = m_LightmapTilingOffsetDynamic;
    const Vector4f& u = m_DynamicUVST;
    // Joins two transforms, u first and then s: s.xy * (u.xy * uv + u.zw) + s.zw. With s = (0.5,
    // 0.5, 0.25, 0) and u = (0.5, 0.5, 0.5, 0.5) the result is (0.25, 0.25, 0.5, 0.25).
    return Vector4f(s.x * u.x, s.y * u.y, s.z + s.x * u.z, s.w + s.y * u.w);
}

void Terrain::SetLightmapScaleOffset(const Vector4f& scaleOffset, int index)
{
    Vector4f& stored = index == 0 ? m_LightmapTilingOffset : m_LightmapTilingOffsetDynamic;
    if (stored.x == scaleOffset.x && stored.y == scaleOffset.y && stored.z == scaleOffset.z && stored.w == scaleOffset.w)
        return;
    stored = scaleOffset;
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        // Sends the getter's result, not the stored value, so the dynamic offset reaches the
        // renderers already combined with m_DynamicUVST.
        set.patchRenderer->SetLightmapScaleOffset(index, GetLightmapScaleOffset(index));
        set.detailRenderer->SetLightmapScaleOffset(index, GetLightmapScaleOffset(index));
    }
}

void Terrain::SetLightmapIndices(uint32_t packed)
{
    if (packed == GetLightmapIndices())
        return;
    // The static index is in the low half and the dynamic one in the high half: 0x00030002 gives
    // static 2 and dynamic 3.
    m_LightmapIndex = (uint16_t)(packed & 0xFFFFu);
    m_LightmapIndexDynamic = (uint16_t)(packed >> 16);
    for (TerrainCameraRenderers& set : m_CameraRenderers)
    {
        set.patchRenderer->SetLightmapIndices(packed);
        set.detailRenderer->SetLightmapIndices(packed);
    }
}

// [SECTION] Geometry
Vector3f Terrain::GetPosition() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    const Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    return transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
}

// Only the position is applied, so rotation and scale of the transform do not affect the box.
// Without patch data it is an empty box at the terrain's position.
AABB Terrain::GetWorldBounds() const
{
    const Vector3f position = GetPosition();
    const TerrainData* data = m_TerrainData.Get();
    if (data == nullptr || !data->GetHeightmap().HasPatchData())
        return AABB(position, Vector3f(0, 0, 0));
    const Heightmap& map = data->GetHeightmap();
    // The top level has a single patch, (0, 0), which covers the whole height map.
    const AABB local = map.GetPatchBounds(0, 0, map.GetLevels());
    return AABB(local.GetCenter() + position, local.GetExtent());
}

// Built on first use and kept; the caller borrows it and must not delete it. If creation fails the
// result is null and the next call tries again.
Mesh* Terrain::GetQuadMesh()
{
    using namespace terrain_component;
    if (m_QuadMesh != nullptr)
        return m_QuadMesh;
    m_QuadMesh = static_cast<Mesh*>(Object::CreateInstanceOfType(::TypeOf<Mesh>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    if (m_QuadMesh == nullptr)
        return nullptr;
    m_QuadMesh->Reset();
    m_QuadMesh->AwakeAfterLoad(kQuadMeshAwakeMode);
    m_QuadMesh->SetHideFlags(kQuadMeshHideFlags);
    // A unit square in the xz plane whose texture coordinates equal x and z; the two triangles
    // share the edge between vertices 1 and 2.
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(1, 0, 1)};
    const float uvs[8] = {0, 0, 1, 0, 0, 1, 1, 1};
    const uint16_t indices[6] = {0, 1, 2, 2, 1, 3};
    m_QuadMesh->SetVertices(positions, 4);
    m_QuadMesh->SetUv(0, uvs, 2, 4);
    m_QuadMesh->SetTriangles16(indices, 6, 0, true);
    return m_QuadMesh;
}

// Sets this terrain's side only; the neighbours are not told, so links in both directions need a
// call on each terrain.
void Terrain::SetNeighbors(Terrain* left, Terrain* top, Terrain* right, Terrain* bottom)
{
    m_LeftNeighbor = PPtr<Terrain>(left);
    m_TopNeighbor = PPtr<Terrain>(top);
    m_RightNeighbor = PPtr<Terrain>(right);
    m_BottomNeighbor = PPtr<Terrain>(bottom);
}

void Terrain::SetCustomPropertyBlock(ShaderPropertySheet* sheet)
{
    if (sheet == m_CustomPropertyBlock)
        return;
    if (sheet != nullptr)
        sheet->Retain();
    if (m_CustomPropertyBlock != nullptr)
        m_CustomPropertyBlock->Release();
    m_CustomPropertyBlock = sheet;
    // The patch renderers borrow the pointer without a reference of their own, so each must be
    // switched whenever the terrain's reference moves to another sheet.
    for (TerrainCameraRenderers& set : m_CameraRenderers)
        set.patchRenderer->SetCustomPropertyBlock(sheet);
}

void Terrain::GetMaterials(int32_t passes[8], int& passCount, int32_t& baseMap) const
{
    passCount = 0;
    baseMap = kInstanceIDNone;
    if (m_SplatMaterials == nullptr)
        return;
    // Stops at the first missing pass, so the IDs are contiguous; entries from passCount on are
    // left unwritten and must not be read.
    while (passCount < SplatMaterialSet::kMaxPasses && m_SplatMaterials->GetPassMaterial(passCount) != nullptr)
    {
        passes[passCount] = m_SplatMaterials->GetPassMaterial(passCount)->GetInstanceID();
        ++passCount;
    }
    if (Material* material = m_SplatMaterials->GetBaseMapMaterial())
        baseMap = material->GetInstanceID();
}
