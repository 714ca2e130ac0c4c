#pragma once
// [SECTION] Renderer: the component every scene renderer derives from.
// It owns the material list, the enabled flag, the serialized lighting, probe and sorting
// settings, its handle in the renderer scene, its link to a LOD group and an optional
// property block, and keeps itself registered in the renderer scene exactly while it is
// enabled and its game object is active in the hierarchy. While registered, its game
// object's transform reports changes to the renderer updater (RendererUpdater.h) and
// parent changes to the renderers' hierarchy system.
//
// Registration states: not registered (handle -1), pending (handle -1, an add parked in
// the locked scene) and registered (handle valid). SetEnabled, AwakeAfterLoad and the
// scene's pending list move a renderer in through UpdateSceneRegistration; SetEnabled
// (false) and Deactivate move it out. A visible renderer leaving the scene always gets
// "OnBecameInvisible".
//
// Concrete renderers pass their type (RendererType) to the constructor, call the Renderer
// transfer first in theirs and register their update job with the renderer updater at
// their class initialisation. Main thread.
//
// Index: [SECTION] Class hooks, Object and component overrides, BaseRenderer overrides,
// Scene registration, Materials, Static batching and placement, Lighting and sorting,
// Property block, free functions.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Renderers/BaseRenderer.h"

class LODGroup;
class Material;
class Transform;

class Renderer : public Morva::Component, public BaseRenderer
{
    MORVA_OBJECT_CLASS(Renderer, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 25 };

    Renderer(MemLabelIdentifier label, CreationMode mode, int rendererType = kRendererUnknown);

    // [SECTION] Class hooks
    // The "OnLayersChanged" handler, the animation bindings (with the animation module),
    // the shutdown hook and the parent-change system.
    static void InitializeClass();
    // The hidden game object "InternalIdentityTransform" (hide flags 125).
    static void PostInitializeClass();
    static void CleanupClass();
    // The transform at the origin that statically batched renderers without a root use.
    static Transform* GetIdentityTransform();
    // The renderers' system in TransformHierarchyChangeDispatch; -1 when none was free.
    static int GetHierarchySystem();

    // The 2D sorting groups' re-evaluation of a renderer (it joins the group found for it,
    // or its sorting group key becomes none); that area sets it when it starts. Without
    // one, every renderer is in no sorting group.
    typedef void (*SortingGroupEvaluator)(Renderer& renderer);
    static void SetSortingGroupEvaluator(SortingGroupEvaluator evaluator);

    // [SECTION] Object and component overrides
    // The component's awake, then RefreshAfterLoad.
    void AwakeAfterLoad(int mode) override;
    // Leaves its LOD group's lists and, when destroyed without a deactivation, the scene.
    void CleanupBeforeDestroy() override;
    // subMeshCount is cut to the material count.
    void CheckConsistency() override;
    // A new renderer has one empty material slot.
    void ResetToContext() override;
    // Registered: the scene node's will-render-object bit follows.
    void SupportedMessagesChanged(uint32_t mask) override;
    // Leaves the scene, or drops a pending add.
    void Deactivate(DeactivateOperation operation) override;
    bool HasEnabledFlag() const override { return true; }
    bool GetEnabled() const override { return m_Enabled; }
    void SetEnabled(bool enabled) override;

    // [SECTION] BaseRenderer overrides
    // Visible bit, listeners' event 0, then "OnBecameVisible" to the game object.
    void BecameVisible() override;
    // Visible bit cleared, "OnBecameInvisible", then listeners' event 1.
    void BecameInvisible() override;
    int GetLayer() const override;
    int GetMaterialCount() const override { return (int)m_Materials.size(); }
    // No bounds check.
    int32_t GetMaterialID(int index) const override { return m_Materials[index].GetInstanceID(); }
    // Through the static batch info: (count != 0 and i >= count ? count - 1 : i) + first.
    int GetSubMeshIndex(int materialIndex) const override;
    Renderer* GetRendererComponent() override { return this; }

    // [SECTION] Scene registration
    // In the scene when enabled on a game object active in the hierarchy; added or
    // removed when that changed.
    void UpdateSceneRegistration();
    // UpdateSceneRegistration, the sorting key, the node's shadow bits.
    void RefreshAfterLoad();
    int GetSceneHandle() const { return m_SceneHandle; }
    bool IsInScene() const { return m_SceneHandle != -1; }
    // The renderer scene's rewrite when the node moves.
    void SetSceneHandle(int handle) { m_SceneHandle = handle; }
    bool IsVisibleInScene() const { return IsVisibleFlagSet() && m_SceneHandle != -1; }
    // Registered: the node's LOD manager index (0), level mask and group index from the
    // LOD group (none without one).
    void UpdateLODGroupInfo();
    LODGroup* GetLODGroup() const { return m_LODGroup; }
    void SetLODGroup(LODGroup* group) { m_LODGroup = group; }
    // Called last when registered and when removed (renderer kinds add work).
    virtual void OnAddedToScene() {}
    virtual void OnRemovedFromScene() {}

    // [SECTION] Materials
    // Resizes (new slots empty) and cuts subMeshCount; registered: marked changed.
    void SetMaterialCount(int count);
    // No bounds check: callers resize first.
    void SetMaterial(InstanceID material, int index) { m_Materials[index].SetInstanceID(material); }
    // The renderer's own instance of the material at the index (made when missing; the
    // default material's for an empty slot); the list grows to hold a new one. flags bit 0
    // allows it outside play mode. Null for a negative index.
    Material* GetInstantiatedMaterial(int index, int flags);

    // [SECTION] Static batching and placement
    const StaticBatchInfo& GetStaticBatchInfo() const { return m_TransformCache.staticBatchInfo; }
    void SetStaticBatchInfo(int firstSubMesh, int subMeshCount);
    // Both 0; registered: marked changed.
    void ClearStaticBatchInfo();
    InstanceID GetStaticBatchRoot() const { return m_StaticBatchRoot.GetInstanceID(); }
    void SetStaticBatchRoot(InstanceID root) { m_StaticBatchRoot.SetInstanceID(root); }
    // Statically batched: the batch root's transform, else the identity transform;
    // otherwise the game object's transform.
    Transform* GetTransformForRendering() const;
    // The cache brought up to date first (RendererUpdater::UpdateRenderer).
    const Matrix4x4f& GetWorldMatrix();
    const AABB& GetWorldAABB();
    const AABB& GetLocalAABB();
    void UpdateTransformInfo();

    // [SECTION] Lighting and sorting
    // mode & 3; registered: the node's shadow bits follow.
    void SetShadowCastingMode(int mode);
    void SetReceiveShadows(bool on) { SetRendererFlagField(kRendererReceiveShadows, 8, on ? 1u : 0u); }
    void SetLightProbeUsage(int mode) { SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift, (uint32_t)mode & 3u); }
    void SetReflectionProbeUsage(int mode) { SetRendererFlagField(kRendererReflectionProbeMask, kRendererReflectionProbeShift, (uint32_t)mode & 3u); }
    // The unique ID of the layer value through the tag manager; 0 out of range or without one.
    uint32_t GetSortingLayerID() const;
    int GetSortingOrder() const { return m_SortingOrder; }
    int GetSortingLayerValue() const { return m_SortingLayer; }
    // Sets the serialized pair (unique ID, layer value) and the order; no key update.
    void SetSortingFields(int32_t layerID, int16_t layerValue, int16_t order);
    // The key from layer value and order; in a sorting group, the group re-evaluates.
    void UpdateSortingKey();
    // The sorting group evaluation; none without an evaluator.
    void UpdateSortingGroup();

    // [SECTION] Property block (copy-on-write: render nodes hold references)
    // The sheet alone, a copy of a shared one, or a new empty one.
    ShaderPropertySheet* GetOrCreatePropertySheet();
    // Copies the content unless the content hashes are equal.
    void SetPropertyBlock(const ShaderPropertySheet& sheet);
    void ClearPropertyBlock();

protected:
    ~Renderer() override;

private:
    void AddToScene();
    void RemoveFromScene();
    void UpdateWillRenderObjectBit();
    void CopyShadowModeToNode();
    void AddGameObjectRendererCount();
    void RemoveGameObjectRendererCount();
    static void OnLayersChangedMessage(Object* receiver, int messageIndex, struct MessageData& data);

    dynamic_array<PPtr<Material>> m_Materials;
    int32_t m_SceneHandle;
    PPtr<Transform> m_StaticBatchRoot;
    LODGroup* m_LODGroup;
    bool m_Enabled;
    int32_t m_SortingLayerID;
    int16_t m_SortingOrder;
    int16_t m_SortingLayer;
};

// [SECTION] Free functions
// MakeSortingKey with the layer value of a sorting layer's unique ID (0 without a tag
// manager or for an unknown ID).
uint32_t MakeSortingKeyForLayerID(uint32_t layerID, int order);
