// The LOD-group trees of a tree renderer: per-prototype render data, one LOD renderer per
// mesh renderer of the prefab's levels and a billboard renderer for a billboard last level,
// each instance a group of the renderer's own LOD group manager, and the instances' wind
// records evaluated at most once a frame for whatever culling found visible.
#include <algorithm>
#include <string.h>

#include "Runtime/Core/Math/QuaternionOps.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Billboards/BillboardAsset.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/RenderingConstants.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Terrain/Tree/Tree.h"
#include "Runtime/Terrain/Trees/TreeRenderer.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindManager.h"

namespace tree_lod_trees
{
    // Shifts the mode into its own field of the node flags; the mask cuts off bits that don't fit,
    // so the LOD group slot that appendNode ORs into the same word stays intact.
    uint32_t LODShadowBits(int mode)
    {
        return ((uint32_t)mode << kSceneNodeShadowCastingShift) & kSceneNodeShadowCastingMask;
    }

    // A material without "_WindQuality", or with 0, draws without wind.
    bool HasWindQuality(int32_t materialID)
    {
        // An id that no longer resolves counts as no wind, so callers may pass the id of a
        // destroyed material.
        Material* material = PPtr<Material>::FromInstanceID(materialID).Get();
        if (material == nullptr)
            return false;
        // The name is looked up on the first call only and then kept, since this runs for each
        // visible billboard.
        static const FastPropertyName quality(PropertyNameToIndex("_WindQuality"));
        const float* value = material->GetSavedProperties().FindFloat(quality);
        return value != nullptr && *value != 0.0f;
    }

    // Built from the transform's own local values, relative to its parent. CreateLODTreeRenderers
    // multiplies it onto the right of the instance matrix.
    Matrix4x4f LocalMatrixOf(const Renderer& renderer)
    {
        const Transform* transform = renderer.GetGameObject().QueryTransform();
        if (transform == nullptr)
            return Matrix4x4f::identity;
        Matrix4x4f m;
        m.SetTRS(transform->GetLocalPosition(), transform->GetLocalRotation(), transform->GetLocalScale());
        return m;
    }

    // Walks the levels in order and stops at the first wind asset id that isn't 0. The id goes out
    // even if the asset itself doesn't resolve, so that RefreshWindAssets can look it up again
    // later; it is 0 when no level has one.
    SpeedTreeWindAsset* FindWindAsset(const LODGroup& group, int32_t& id)
    {
        id = 0;
        for (const LOD& level : group.GetLODs())
            for (const LODRenderer& entry : level.renderers)
            {
                const Renderer* renderer = entry.renderer;
                if (renderer == nullptr)
                    continue;
                const Tree* tree = renderer->GetGameObject().QueryComponent<Tree>();
                if (tree == nullptr)
                    continue;
                // The first renderer with a tree decides for its level.
                id = tree->GetWindAsset().GetInstanceID();
                if (id != 0)
                    return PPtr<SpeedTreeWindAsset>::FromInstanceID(id).Get();
                // Leaves the renderers of this level only. A tree without a wind asset therefore
                // ends its level, and the search goes on with the next one.
                break;
            }
        return nullptr;
    }
}

// Rebuilds the list from nothing, with one entry per prepared prototype at the same index. It has
// to run before CreateLODTreeRenderers, which reads it by the instance's prototype index.
void TreeRenderer::PreparePrototypeRenderData()
{
    using namespace tree_lod_trees;
    const TreeDatabase::PreparedList& prepared = m_Database->GetPreparedPrototypes();
    m_RenderData.clear();
    m_RenderData.resize(prepared.size());
    for (size_t p = 0; p < prepared.size(); ++p)
    {
        PrototypeRenderData& data = m_RenderData[p];
        const LODGroup* group = prepared[p].kind == TreeDatabase::kPrototypeLODGroup
                                    ? PPtr<LODGroup>::FromInstanceID(prepared[p].lodGroup).Get()
                                    : nullptr;
        // Other kinds of prototype, and groups that no longer resolve, keep a default entry, so
        // the indices still match those of the prepared list.
        if (group == nullptr)
            continue;
        const std::vector<LOD>& levels = group->GetLODs();
        for (size_t j = 0; j < levels.size(); ++j)
            for (const LODRenderer& entry : levels[j].renderers)
            {
                Renderer* renderer = entry.renderer;
                if (renderer == nullptr || !renderer->IsDerivedFrom(*::TypeOf<MeshRenderer>()))
                    continue;
                const int32_t id = renderer->GetInstanceID();
                // A renderer can be listed in several levels but gets one entry, whose mask
                // collects them. Listed in levels 0 and 2 it ends with 1 | 4 = 5, and each tree
                // instance gets one renderer for it instead of two.
                auto it = std::find_if(data.lodRenderers.begin(), data.lodRenderers.end(),
                                       [id](const LODRendererEntry& e) { return e.renderer == id; });
                if (it == data.lodRenderers.end())
                {
                    LODRendererEntry added;
                    added.renderer = id;
                    added.localMatrix = LocalMatrixOf(*renderer);
                    for (int m = 0; m < renderer->GetMaterialCount(); ++m)
                        added.materials.push_back(renderer->GetMaterialID(m));
                    data.lodRenderers.push_back(std::move(added));
                    // The iterator has to be taken anew, because push_back may have moved the
                    // entries to other storage.
                    it = data.lodRenderers.end() - 1;
                }
                it->lodMask |= (uint8_t)(1u << j);
            }
        data.windAsset = FindWindAsset(*group, data.windAssetID);
        data.prepared = 1;
        const BillboardRenderer* billboard = PPtr<BillboardRenderer>::FromInstanceID(prepared[p].billboardRenderer).Get();
        const BillboardAsset* asset = billboard != nullptr ? billboard->GetBillboard() : nullptr;
        // The id is kept next to the pointer so that RefreshBillboardAssets can resolve it again
        // when the asset is loaded or destroyed.
        data.billboardAssetID = asset != nullptr ? asset->GetInstanceID() : 0;
        data.billboardAsset = PPtr<BillboardAsset>::FromInstanceID(data.billboardAssetID).Get();
    }
}

// Turns instance j into scene nodes: one wind record at most, one LOD group in the own manager,
// then a node per mesh renderer entry and one for the billboard. The instance's prototype must be
// of the LOD group kind and its group must still resolve, since the pointer is dereferenced right
// away.
void TreeRenderer::CreateLODTreeRenderers(size_t j)
{
    using namespace tree_lod_trees;
    const TreeInstance& instance = m_Database->GetInstances()[j];
    const size_t p = (size_t)instance.index;
    const TreeDatabase::PreparedPrototype& prototype = m_Database->GetPreparedPrototypes()[p];
    const PrototypeRenderData& data = m_RenderData[p];
    LODGroup& group = *PPtr<LODGroup>::FromInstanceID(prototype.lodGroup).Get();
    // Taken before anything is appended, so it is the index of the instance's first node; its
    // other nodes follow in one run.
    m_InstanceToNode[j] = (int32_t)m_LODNodes.size();
    const Vector3f w = InstancePosition(instance);
    const Vector3f scale(instance.widthScale, instance.heightScale, instance.widthScale);
    // The prototype's bounds already contain the prefab scale, so only the instance's scale is
    // added here. A centre at height 5 with a heightScale of 2 moves to 10.
    const AABB local(Scale(prototype.bounds.GetCenter(), scale), Scale(prototype.bounds.GetExtent(), scale));

    BillboardRenderer* billboard = data.billboardAsset != nullptr
                                       ? PPtr<BillboardRenderer>::FromInstanceID(prototype.billboardRenderer).Get()
                                       : nullptr;
    const int levelCount = group.GetLODCount();
    int windIndex = -1;
    if (data.windAsset != nullptr)
    {
        // One record serves all renderers of the instance, mesh and billboard alike, which is why
        // they are given the same windIndex below.
        TreeWindData record;
        record.prototype = (uint16_t)p;
        record.bounds = AABB(local.GetCenter() + w, local.GetExtent());
        record.asset = data.windAsset;
        // The mesh sheet is needed only if a level is left besides the billboard's: three levels
        // with a billboard leave two, a single billboard level leaves none.
        if (levelCount - (billboard != nullptr ? 1 : 0) >= 1)
            record.meshSheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        if (billboard != nullptr)
            record.billboardSheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
        // Read before the push, so it names the record about to be added. Renderers keep this
        // index and not a pointer, which would dangle once the vector grows.
        windIndex = (int)m_WindRecords.size();
        m_WindRecords.push_back(record);
    }

    const Vector3f& ps = prototype.scale;
    // The group's size grows with the most stretched axis. Size 10, widthScale 1.5, heightScale 1
    // and a prefab scale of (1, 2, 1) give 10 * max(1.5, 2) = 20.
    const float worldSize = group.GetSize() * std::max(instance.widthScale * std::max(ps.x, ps.z), instance.heightScale * ps.y);
    const uint32_t slot = m_LODManager.AddLODGroup(group, w, worldSize);
    // The registry slot can be negative; without the clamp, -1 would become 65535 in the unsigned
    // index.
    const uint16_t managerIndex = (uint16_t)std::max(m_LODManager.GetRegistrySlot(), 0);
    const bool zeroScale = instance.widthScale == 0.0f || instance.heightScale == 0.0f;
    const Matrix4x4f matrix = GetTreeInstanceMatrix(prototype, w, instance);

    // Appends to the node, bounds and zero-scale lists together, so one index fits all three. The
    // shadow mode, layer and world bounds are read from the renderer at this moment, so whatever
    // affects them must be set before the call.
    auto appendNode = [&](TreeInstanceRenderer& renderer, uint8_t mask) {
        renderer.ApplyBakedLightProbeRange(m_ProbeFirst, m_ProbeCount);
        SceneNode node;
        // Clears the node fields that aren't assigned below.
        memset(&node, 0, sizeof(node));
        node.renderer = &renderer;
        node.layer = renderer.GetLayer();
        node.occlusionIndex = -1;
        node.lodManagerIndex = managerIndex;
        // Slot 0 stands for no LOD group, and the node then gets an empty level mask too.
        node.lodLevelMask = slot != 0 ? mask : 0;
        node.flags = (slot & kSceneNodeLODGroupMask) | LODShadowBits(renderer.GetShadowCastingMode());
        m_LODNodes.push_back(node);
        m_LODBounds.push_back(renderer.GetTransformCache().worldAABB);
        m_LODZeroScale.push_back(zeroScale ? 1 : 0);
    };

    for (const LODRendererEntry& entry : data.lodRenderers)
    {
        MeshRenderer* source = PPtr<MeshRenderer>::FromInstanceID(entry.renderer).Get();
        // The source is resolved by id for each instance, so one destroyed since the preparation
        // is skipped and the remaining entries still get their nodes.
        if (source == nullptr)
            continue;
        Mesh* mesh = source->GetMesh();
        const AABB bounds = mesh != nullptr ? mesh->GetBounds() : AABB(Vector3f(0, 0, 0), Vector3f(0, 0, 0));
        Matrix4x4f rendererMatrix = matrix;
        // With the local matrix on the right, a vertex is first placed within the prefab and then
        // scaled, rotated and moved with the instance.
        rendererMatrix *= entry.localMatrix;
        LODTreeInstanceRenderer* renderer =
            LODTreeInstanceRenderer::Create(m_Pool, *this, (uint32_t)j, rendererMatrix, bounds, entry.materials,
                                            mesh, source->GetShadowCastingMode(), source->GetReceiveShadows());
        if (renderer == nullptr)
            continue;
        // The field only tells on from off here: each light probe usage other than 0 becomes 1.
        renderer->SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift, source->GetLightProbeUsage() != 0 ? 1 : 0);
        renderer->SetRendererFlagField(kRendererReflectionProbeMask, kRendererReflectionProbeShift,
                                       (uint32_t)source->GetReflectionProbeUsage());
        renderer->windIndex = windIndex;
        // The first material alone decides for the whole renderer; one without materials gets no
        // wind.
        renderer->noWind = entry.materials.empty() || !HasWindQuality(entry.materials[0]);
        appendNode(*renderer, entry.lodMask);
    }

    if (billboard != nullptr)
    {
        // The matrix holds no rotation; the angle is passed on its own, next to the scaled width
        // and height factors.
        BillboardTreeInstanceRenderer* renderer = BillboardTreeInstanceRenderer::Create(
            m_Pool, *this, (uint32_t)j, GetTreeInstanceMatrixUnrotated(prototype, w, instance), local, data.billboardAsset,
            ps.x * instance.widthScale, ps.y * instance.heightScale, instance.rotation);
        if (renderer != nullptr)
        {
            renderer->windIndex = windIndex;
            // Only a starting value: BillboardTreeInstanceRenderer::UpdateWind works it out again
            // from the asset's material.
            renderer->noWind = true;
            renderer->SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift,
                                           billboard->GetLightProbeUsage() == 1 ? 1 : 0);
            // Has to come before appendNode, which copies the shadow mode into the node's flags.
            renderer->SetRendererFlagField(kRendererShadowCastingMask, kRendererShadowCastingShift,
                                           (uint32_t)billboard->GetShadowCastingMode());
            renderer->SetRendererFlagField(kRendererReceiveShadows, 8, billboard->GetReceiveShadows() ? 1 : 0);
            // The billboard belongs to the last level alone, the one place PrepareLODGroup accepts
            // it. With four levels the mask is 1 << 3 = 8.
            appendNode(*renderer, (uint8_t)(1u << (levelCount - 1)));
        }
    }
}

// Sets up only sheets that are still empty, so it can be called again after more instances were
// added without touching the values of the earlier ones.
void TreeRenderer::InitializeWindProperties()
{
    for (TreeWindData& record : m_WindRecords)
    {
        if (record.meshSheet != nullptr && record.meshSheet->IsEmpty())
            SetupWindPropertySheet(*record.meshSheet, kWindSheetMesh);
        if (record.billboardSheet != nullptr && record.billboardSheet->IsEmpty())
            SetupWindPropertySheet(*record.billboardSheet, kWindSheetBillboard);
    }
}

void TreeRenderer::ReleaseWindRecords()
{
    // Asks for an existing manager only, so that releasing the records doesn't create one.
    SpeedTreeWindManager* manager = SpeedTreeWindManager::GetInstanceIfExists();
    for (TreeWindData& record : m_WindRecords)
    {
        if (manager != nullptr)
            manager->ReleaseLocalWind(record.localWind);
        // The records hold the references taken in CreateLODTreeRenderers and have no other place
        // that gives them back, so this must come before the clear below.
        if (record.meshSheet != nullptr)
            record.meshSheet->Release();
        if (record.billboardSheet != nullptr)
            record.billboardSheet->Release();
    }
    m_WindRecords.clear();
    // clear keeps the capacity; this asks for the memory to be given back as well.
    m_WindRecords.shrink_to_fit();
}

// Resolves the wind assets again by id, as one may have been loaded or destroyed since. Where the
// result is null, EvaluateWind answers without a sheet.
void TreeRenderer::RefreshWindAssets()
{
    bool changed = false;
    for (PrototypeRenderData& data : m_RenderData)
    {
        SpeedTreeWindAsset* asset = PPtr<SpeedTreeWindAsset>::FromInstanceID(data.windAssetID).Get();
        changed |= asset != data.windAsset;
        data.windAsset = asset;
    }
    // Each record has its own copy of the pointer, so a change has to be carried over through the
    // record's prototype index.
    if (changed)
        for (TreeWindData& record : m_WindRecords)
            record.asset = m_RenderData[record.prototype].windAsset;
}

// Does for billboard assets what RefreshWindAssets does for wind. The holders of the pointer are
// the billboard renderers themselves, so the nodes are walked, and only if some asset changed.
void TreeRenderer::RefreshBillboardAssets()
{
    bool changed = false;
    for (PrototypeRenderData& data : m_RenderData)
    {
        BillboardAsset* asset = PPtr<BillboardAsset>::FromInstanceID(data.billboardAssetID).Get();
        changed |= asset != data.billboardAsset;
        data.billboardAsset = asset;
    }
    if (!changed)
        return;
    const TreeDatabase::InstanceList& instances = m_Database->GetInstances();
    for (SceneNode& node : m_LODNodes)
    {
        TreeInstanceRenderer* renderer = static_cast<TreeInstanceRenderer*>(node.renderer);
        // The kind must be checked before the cast, because mesh and billboard renderers share
        // this node list.
        if (renderer->GetKind() == TreeInstanceRenderer::kBillboard)
            static_cast<BillboardTreeInstanceRenderer*>(renderer)->SetAsset(
                m_RenderData[(size_t)instances[renderer->GetInstanceIndex()].index].billboardAsset);
    }
}

void TreeRenderer::ApplyLODSettings(int layer)
{
    const LODGroupManager& global = ::GetLODGroupManager();  // the scene's, not the own one
    // The scene's bias is scaled by the renderer's own factor: 2 with a factor of 0.5 gives 1.
    m_LODManager.SetLODBias(global.GetLODBias() * m_LODBiasFactor);
    m_LODManager.SetMaximumLODLevel(global.GetMaximumLODLevel());
    // The nodes are rewritten only for a new layer. m_Layer isn't stored here, so a caller must
    // pass the new layer before changing the member, or the nodes keep the old one.
    if (layer == m_Layer)
        return;
    for (SceneNode& node : m_LODNodes)
        node.layer = layer;
}

// Begins a new wind frame: what was evaluated becomes history and EvaluateWind computes again. It
// should run once per frame; a second run would wipe the history, and each record would then start
// with a reset state.
void TreeRenderer::ShiftWindFrameFlags()
{
    for (TreeWindData& record : m_WindRecords)
    {
        record.previousFlags = record.flags;
        record.flags = 0;
    }
}

// The first call of a frame for a record does the work and later ones, from other renderers or
// cameras, only read the result. The variant chooses which of the two sheets is returned, not
// which are filled.
TreeRenderer::WindResult TreeRenderer::EvaluateWind(int windIndex, int variant)
{
    // Index -1 is how the UpdateWind methods ask for no wind. The null sheet they get back also
    // replaces the one set earlier.
    if (windIndex < 0 || (size_t)windIndex >= m_WindRecords.size() || m_WindRecords[(size_t)windIndex].asset == nullptr)
        return WindResult{nullptr, false, 0.0f};
    TreeWindData& record = m_WindRecords[(size_t)windIndex];
    if ((record.flags & kWindEvaluated) == 0)
    {
        // A tree not evaluated in the frame before restarts its wind state. Seen in frames 1 and 3
        // but not in 2, it finds empty previous flags in frame 3 and doesn't continue from old
        // values.
        if ((record.previousFlags & kWindEvaluated) == 0)
            record.state.reset = 1;
        const SpeedTreeWind* wind = SpeedTreeWindManager::GetInstance().UpdateWindState(record.state, record.localWind,
                                                                                        record.bounds, record.asset);
        if (wind != nullptr)
            record.flags |= kWindActive;
        // Set even if no wind came back, so that the update isn't tried again within the frame.
        record.flags |= kWindEvaluated;
        // Both sheets are written whichever was asked for, since the evaluation won't run again
        // this frame for the other one.
        if (record.meshSheet != nullptr)
            ApplyWindProperties(*record.meshSheet, kWindSheetMesh, wind, record.state);
        if (record.billboardSheet != nullptr)
            ApplyWindProperties(*record.billboardSheet, kWindSheetBillboard, wind, record.state);
    }
    return WindResult{variant == kWindSheetBillboard ? record.billboardSheet : record.meshSheet,
                      (record.flags & kWindActive) != 0, record.state.phases[0]};
}

// A renderer without wind passes -1 and so ends up with no sheet and inactive, even if it had one
// before.
void LODTreeInstanceRenderer::UpdateWind()
{
    const TreeRenderer::WindResult result = GetOwner().EvaluateWind(noWind ? -1 : windIndex, kWindSheetMesh);
    SetPropertySheet(result.sheet);
    windActive = result.active;
}

void BillboardTreeInstanceRenderer::UpdateWind()
{
    // Worked out on each update, because RefreshBillboardAssets may have given the renderer
    // another asset or none.
    noWind = m_Asset == nullptr || !tree_lod_trees::HasWindQuality(m_Asset->GetMaterialID());
    const TreeRenderer::WindResult result = GetOwner().EvaluateWind(noWind ? -1 : windIndex, kWindSheetBillboard);
    SetPropertySheet(result.sheet);
    windPhase = result.phase;
}

// The handled array is indexed by node, not by place in the visible list, so several culling
// results can share it and a node is updated once. The caller has to zero it before the nodes can
// be updated again.
void TreeRenderer::UpdateVisibleTreeWind(const int32_t* visible, size_t count, const SceneNode* nodes, uint8_t* handled)
{
    // Leaves before marking anything, so handled stays as it was while the world isn't playing.
    if (!IsWorldPlaying())
        return;
    for (size_t i = 0; i < count; ++i)
    {
        const int32_t index = visible[i];
        if (handled[index] != 0)
            continue;
        handled[index] = 1;
        TreeInstanceRenderer* renderer = static_cast<TreeInstanceRenderer*>(nodes[index].renderer);
        if (renderer->GetKind() == TreeInstanceRenderer::kBillboard)
            static_cast<BillboardTreeInstanceRenderer*>(renderer)->UpdateWind();
        else if (renderer->GetKind() == TreeInstanceRenderer::kLOD)
            static_cast<LODTreeInstanceRenderer*>(renderer)->UpdateWind();
    }
}
