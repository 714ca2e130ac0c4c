/*
 * Keeps a renderer's record in the renderer scene in step with its enabled flag and its game
 * object's active state, and serializes its settings. Enabling and loading both end in
 * UpdateSceneRegistration, which adds or removes the renderer; the paths share m_SceneHandle,
 * which is -1 while there is no node. The node holds copies of the shadow mode, layer, LOD data
 * and will-render-object bit, so a change to one of these has to be written to the node too. A
 * static count of registered renderers per game object decides when parent changes are reported
 * here.
 */
#include "Runtime/Renderers/Renderer.h"

#include "Runtime/Camera/RendererScene.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/InstanceIDDenseHashMap.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/Serialize/TransferFlags.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformChangeDispatch.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/RendererAnimationBindings.h"
#include "Runtime/Renderers/RendererUpdater.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Renderer, 25, &Renderer::InitializeClass, &Renderer::PostInitializeClass,
                              &Renderer::CleanupClass);

namespace
{
    // The two values differ in one bit: 125 - 64 = 61, so shutdown clears bit 64 and keeps the
    // other hide flags.
    enum
    {
        kIdentityTransformHideFlags = 125,
        kIdentityTransformShutdownHideFlags = 61,  // destructible again
    };

    // Renderer flag bits the Renderer constructor sets: motion vectors 1, reflection
    // probes 1, light probes 1.
    enum : uint32_t
    {
        // Shadow casting and shadow receiving are not among these defaults; the constructor leaves
        // those bits as BaseRenderer set them.
        kRendererDefaultBits = (1u << kRendererMotionVectorsShift) | (1u << kRendererReflectionProbeShift) |
                               (1u << kRendererLightProbeShift),
        kRendererDefaultMask = kRendererMotionVectorsMask | kRendererReflectionProbeMask | kRendererLightProbeMask,
    };

    // -1 means no system is registered; the renderer counting then goes on without asking for
    // parent-change reports.
    constinit int s_HierarchySystem = -1;
    // Held as an ID and looked up on each use, so no pointer is left dangling when the object is
    // destroyed.
    constinit InstanceID s_IdentityTransform = 0;
    constinit Renderer::SortingGroupEvaluator s_SortingGroupEvaluator = nullptr;
    // Game object instance ID -> how many of its renderers are registered in the scene.
    constinit InstanceIDDenseHashMap<int32_t>* s_RendererCounts = nullptr;

    // Made on first use. The keys -1 and -2 mark empty and erased slots, so neither can be used as
    // a game object ID here; the map needs the first before an insert and the second before an
    // erase.
    InstanceIDDenseHashMap<int32_t>& RendererCounts()
    {
        if (s_RendererCounts == nullptr)
        {
            s_RendererCounts = MORVA_NEW(InstanceIDDenseHashMap<int32_t>, kMemRenderer)(kMemRenderer);
            s_RendererCounts->set_empty_key(-1);
            s_RendererCounts->set_deleted_key(-2);
        }
        return *s_RendererCounts;
    }

    void SetIdentityTransformShutdownFlags()
    {
        if (Transform* transform = PPtr<Transform>::FromInstanceID(s_IdentityTransform).Get())
            if (GameObject* gameObject = transform->GetGameObjectPtr())
                gameObject->SetHideFlags(kIdentityTransformShutdownHideFlags);
    }

    // Parent changes of game objects with registered renderers: each renderer's sorting
    // group may differ under the new parent.
    void OnParentsChanged(const TransformHierarchyHandle* list, int count)
    {
        // Runs UpdateSortingGroup on every renderer of the moved object, whether registered or
        // not, because one registered renderer is enough to have the object reported.
        for (int i = 0; i < count; ++i)
        {
            Transform* transform = list[i].hierarchy->transforms[list[i].index];
            GameObject* gameObject = transform != nullptr ? transform->GetGameObjectPtr() : nullptr;
            if (gameObject == nullptr)
                continue;
            for (int c = 0; c < gameObject->GetComponentCount(); ++c)
            {
                Morva::Component* component = gameObject->GetComponentPtrAtIndex(c);
                if (component != nullptr && component->Is<Renderer>())
                    static_cast<Renderer*>(component)->UpdateSortingGroup();
            }
        }
    }

    Transform* TransformOf(const Renderer& renderer)
    {
        GameObject* gameObject = renderer.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    }
}

Renderer::Renderer(MemLabelIdentifier label, CreationMode mode, int rendererType)
    : Component(label, mode), BaseRenderer(rendererType), m_Materials(label), m_SceneHandle(-1), m_LODGroup(nullptr),
      m_Enabled(true), m_SortingLayerID(0), m_SortingOrder(0), m_SortingLayer(0)
{
    // Clears the three fields before setting them, so a value already in the flag word cannot mix
    // with the default; bits outside the mask stay.
    m_TransformCache.rendererFlags = (m_TransformCache.rendererFlags & ~(uint32_t)kRendererDefaultMask) | kRendererDefaultBits;
}

Renderer::~Renderer()
{
    // Drops this renderer's reference only; a render node that still holds one keeps the sheet
    // alive.
    if (m_TransformCache.propertySheet != nullptr)
        m_TransformCache.propertySheet->Release();
    m_TransformCache.propertySheet = nullptr;
}

// [SECTION] Class hooks
void Renderer::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(*::TypeOf<Renderer>(), EngineMessages::OnLayersChanged,
                                                &Renderer::OnLayersChangedMessage, nullptr);
    RegisterRendererAnimationBindings();
    GetEngineCallbacks().playerQuit.Register(&SetIdentityTransformShutdownFlags);
    // Without a dispatch s_HierarchySystem stays -1, and sorting groups are then not re-evaluated
    // on a parent change.
    if (TransformHierarchyChangeDispatch* dispatch = GetTransformHierarchyChangeDispatch())
        s_HierarchySystem = dispatch->RegisterSystem(TransformHierarchyChangeDispatch::kEventReparented, &OnParentsChanged);
}

void Renderer::PostInitializeClass()
{
    GameObject* gameObject =
        CreateGameObjectWithHideFlags("InternalIdentityTransform", true, kIdentityTransformHideFlags, "Transform", nullptr);
    // Creation may fail; the stored ID is then 0, and callers of GetIdentityTransform must be
    // ready for null.
    Transform* transform = gameObject != nullptr ? gameObject->QueryTransform() : nullptr;
    s_IdentityTransform = transform != nullptr ? transform->GetInstanceID() : 0;
}

void Renderer::CleanupClass()
{
    CleanupRendererAnimationBindings();
    s_IdentityTransform = 0;
    GetEngineCallbacks().playerQuit.Unregister(&SetIdentityTransformShutdownFlags);
    s_HierarchySystem = -1;
    // The pointer is set to null after the delete because RemoveGameObjectRendererCount tests it,
    // so a renderer that leaves the scene after this point skips the counting.
    if (s_RendererCounts != nullptr)
        MORVA_DELETE(s_RendererCounts, kMemRenderer);
    s_RendererCounts = nullptr;
}

Transform* Renderer::GetIdentityTransform()
{
    return PPtr<Transform>::FromInstanceID(s_IdentityTransform).Get();
}

int Renderer::GetHierarchySystem()
{
    return s_HierarchySystem;
}

void Renderer::SetSortingGroupEvaluator(SortingGroupEvaluator evaluator)
{
    s_SortingGroupEvaluator = evaluator;
}

void Renderer::OnLayersChangedMessage(Object* receiver, int, MessageData&)
{
    Renderer& renderer = *static_cast<Renderer*>(receiver);
    // The node carries its own copy of the layer, so a registered renderer has to write the new
    // one through. An unregistered renderer has no node to write to.
    if (renderer.IsInScene())
        GetRendererScene().GetNode(renderer.m_SceneHandle).layer = renderer.GetLayer();
}

// [SECTION] Transfers
template<class TransferFunction>
void Renderer::Transfer(TransferFunction& transfer)
{
    // The base class data comes first. The order, types and alignment calls below make up the
    // binary layout, so moving or retyping a line changes how stored data is read.
    Super::Transfer(transfer);
    transfer.Transfer(m_Enabled, "m_Enabled", kHideInEditorMask);

    // The five modes live in the flag word.
    uint8_t castShadows = (uint8_t)GetShadowCastingMode();
    uint8_t receiveShadows = GetReceiveShadows() ? 1 : 0;
    uint8_t motionVectors = (uint8_t)GetMotionVectorMode();
    uint8_t lightProbeUsage = (uint8_t)GetLightProbeUsage();
    uint8_t reflectionProbeUsage = (uint8_t)GetReflectionProbeUsage();
    transfer.Transfer(castShadows, "m_CastShadows");
    transfer.Transfer(receiveShadows, "m_ReceiveShadows", kTreatIntegerValueAsBoolean);
    transfer.Transfer(motionVectors, "m_MotionVectors");
    transfer.Transfer(lightProbeUsage, "m_LightProbeUsage");
    transfer.Transfer(reflectionProbeUsage, "m_ReflectionProbeUsage");
    // Pads the stream after the run of one-byte values, so the fields that follow start aligned.
    transfer.Align();
    // The locals go back into the flag word only on a read; writing and remapping leave it
    // untouched. The masks keep a bad stored byte inside its own field: a shadow mode of 7 becomes
    // 7 & 3 = 3.
    if constexpr (TransferFunction::IsReading())
    {
        SetRendererFlagField(kRendererShadowCastingMask, kRendererShadowCastingShift, castShadows & 3u);
        SetRendererFlagField(kRendererReceiveShadows, 8, receiveShadows & 1u);
        SetRendererFlagField(kRendererMotionVectorsMask, kRendererMotionVectorsShift, motionVectors & 3u);
        SetRendererFlagField(kRendererLightProbeMask, kRendererLightProbeShift, lightProbeUsage & 3u);
        SetRendererFlagField(kRendererReflectionProbeMask, kRendererReflectionProbeShift, reflectionProbeUsage & 3u);
    }

    RendererTransformCache& cache = m_TransformCache;
    transfer.Transfer(cache.lightmapIndex, "m_LightmapIndex", kHideInEditorMask | kDontAnimate);
    transfer.Transfer(cache.lightmapIndexDynamic, "m_LightmapIndexDynamic", kHideInEditorMask | kDontAnimate);
    transfer.Transfer(cache.lightmapTilingOffset, "m_LightmapTilingOffset", kHideInEditorMask | kDontAnimate);
    transfer.Transfer(cache.lightmapTilingOffsetDynamic, "m_LightmapTilingOffsetDynamic", kHideInEditorMask | kDontAnimate);
    transfer.Transfer(m_Materials, "m_Materials");
    transfer.Transfer(cache.staticBatchInfo, "m_StaticBatchInfo", kHideInEditorMask);
    transfer.Transfer(m_StaticBatchRoot, "m_StaticBatchRoot", kHideInEditorMask);

    // The members are plain instance IDs. Wrapping them in typed PPtr locals lets the transfer
    // treat them as object references.
    PPtr<Transform> probeAnchor = PPtr<Transform>::FromInstanceID(m_ProbeAnchor);
    PPtr<GameObject> volumeOverride = PPtr<GameObject>::FromInstanceID(m_LightProbeVolumeOverride);
    transfer.Transfer(probeAnchor, "m_ProbeAnchor");
    transfer.Transfer(volumeOverride, "m_LightProbeVolumeOverride");
    // A remap changes the IDs held in the locals just as a read does, so both cases have to copy
    // them back or the members would keep the old IDs.
    if constexpr (TransferFunction::IsReading() || TransferFunction::IsRemapPPtrTransfer())
    {
        m_ProbeAnchor = probeAnchor.GetInstanceID();
        m_LightProbeVolumeOverride = volumeOverride.GetInstanceID();
    }
    transfer.Align();

    transfer.Transfer(m_SortingLayerID, "m_SortingLayerID", kHideInEditorMask | kDontAnimate);
    transfer.Transfer(m_SortingLayer, "m_SortingLayer", kHideInEditorMask);
    transfer.Transfer(m_SortingOrder, "m_SortingOrder", kHideInEditorMask);
    transfer.Align();
}

MORVA_IMPLEMENT_TRANSFERS(Renderer)

// Derived renderers call it from their own Transfer, in other units.
template void Renderer::Transfer(BinaryWriteTransfer&);
template void Renderer::Transfer(BinaryReadTransfer&);
template void Renderer::Transfer(RemapPPtrTransfer&);
template void Renderer::Transfer(TypeTreeTransfer&);
template void Renderer::Transfer(SwappedBinaryReadTransfer&);
template void Renderer::Transfer(ConvertingReadTransfer&);

// [SECTION] Object and component overrides
void Renderer::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    // Runs after the base awake and again on a reload of a live object, so it has to cope with a
    // renderer that is already registered.
    RefreshAfterLoad();
}

void Renderer::CleanupBeforeDestroy()
{
    // The group is told while this object is still whole; afterwards it must hold no pointer to
    // it.
    if (m_LODGroup != nullptr)
        m_LODGroup->RemoveRenderer(*this);
    m_LODGroup = nullptr;
    // Destroyed without a deactivation (objects deleted outright at shutdown): the scene
    // must not keep a pointer to it. Its game object may be gone already, so only the
    // scene's records are touched.
    if (RendererScene* scene = GetRendererScenePtr())
    {
        if (m_SceneHandle != -1)
            scene->RemoveRenderer(m_SceneHandle);
        else
            scene->RemovePendingAddition(*this);
    }
    m_SceneHandle = -1;
    Super::CleanupBeforeDestroy();
}

void Renderer::CheckConsistency()
{
    Super::CheckConsistency();
    StaticBatchInfo& info = m_TransformCache.staticBatchInfo;
    // Example: 5 submeshes with 3 materials become 3. With no materials the count becomes 0, which
    // also makes GetTransformForRendering treat the renderer as not batched.
    if (info.subMeshCount > (uint16_t)m_Materials.size())
        info.subMeshCount = (uint16_t)m_Materials.size();
}

void Renderer::ResetToContext()
{
    Super::ResetToContext();
    SetMaterialCount(1);
}

void Renderer::SupportedMessagesChanged(uint32_t)
{
    // The mask argument is ignored; the bit is worked out again from the game object, whose
    // supported messages must be up to date by now.
    if (IsInScene())
        UpdateWillRenderObjectBit();
}

void Renderer::Deactivate(DeactivateOperation operation)
{
    // Leaving the scene here does not depend on m_Enabled or the active state, unlike in
    // UpdateSceneRegistration.
    Super::Deactivate(operation);
    // A handle of -1 stands for a parked add as well as for no add at all, so this call is also
    // made for a renderer that was never added, such as a disabled one.
    if (m_SceneHandle == -1)
        GetRendererScene().RemovePendingAddition(*this);
    else
        RemoveFromScene();
}

void Renderer::SetEnabled(bool enabled)
{
    m_Enabled = enabled;
    UpdateSceneRegistration();
}

// [SECTION] BaseRenderer overrides
void Renderer::BecameVisible()
{
    // The base call comes first, so listeners and scripts that ask about visibility already see
    // the new state.
    BaseRenderer::BecameVisible();
    InvokeEvent(kObjectEventBecameVisible);
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(EngineMessages::OnBecameVisible);
}

void Renderer::BecameInvisible()
{
    BaseRenderer::BecameInvisible();
    if (GameObject* gameObject = GetGameObjectPtr())
        gameObject->SendMessageToComponents(EngineMessages::OnBecameInvisible);
    InvokeEvent(kObjectEventBecameInvisible);
}

int Renderer::GetLayer() const
{
    const GameObject* gameObject = GetGameObjectPtr();
    // Layer 0 stands in when there is no game object.
    return gameObject != nullptr ? (int)gameObject->GetLayer() : 0;
}

int Renderer::GetSubMeshIndex(int materialIndex) const
{
    const StaticBatchInfo& info = m_TransformCache.staticBatchInfo;
    const int count = info.subMeshCount;
    // Example with first 4 and count 3: material 1 gives 1 + 4 = 5, and material 6 is held at the
    // last submesh, 2 + 4 = 6. With count 0 nothing is clamped and the index is just shifted by
    // first.
    return (count != 0 && materialIndex >= count ? count - 1 : materialIndex) + info.firstSubMesh;
}

// [SECTION] Scene registration
void Renderer::UpdateSceneRegistration()
{
    const GameObject* gameObject = GetGameObjectPtr();
    // A renderer disabled while its add is parked has handle -1 and takes neither branch below.
    // When the scene later applies the add, RefreshAfterLoad comes back here, finds that it no
    // longer belongs, and leaves it out.
    const bool belongs = m_Enabled && gameObject != nullptr && gameObject->IsActiveInHierarchy();
    if (belongs && m_SceneHandle == -1)
        AddToScene();
    else if (!belongs && m_SceneHandle != -1)
        RemoveFromScene();
}

void Renderer::AddToScene()
{
    // The handle has to be stored before the steps below, since they reach the node through it.
    m_SceneHandle = GetRendererScene().AddRenderer(*this);
    // Locked: parked; the scene runs RefreshAfterLoad when it applies the add.
    if (m_SceneHandle == -1)
        return;
    UpdateWillRenderObjectBit();
    CopyShadowModeToNode();
    UpdateLODGroupInfo();
    // Reset before the updater takes the renderer, so no tag from an earlier registration carries
    // over.
    m_UpdateTag = -1;
    GetRendererUpdater().Attach(*this);
    AddGameObjectRendererCount();
    // Kept last, so an override finds the node, the updater and the renderer count all in place.
    OnAddedToScene();
}

void Renderer::RemoveFromScene()
{
    // Detached first, while the handle and the node are still valid.
    GetRendererUpdater().Detach(*this);
    // Read before the removal, because the visible state at this moment decides whether scripts
    // are told.
    const bool wasVisible = IsVisibleFlagSet();
    const BaseRenderer* removed = GetRendererScene().RemoveRenderer(m_SceneHandle);
    // Cleared before the invisible callbacks, so a handler sees IsInScene false and cannot reach
    // the removed node through this renderer.
    m_SceneHandle = -1;
    // Scripts always hear of a visible renderer leaving the scene.
    if (wasVisible && removed != nullptr)
        BecameInvisible();
    RemoveGameObjectRendererCount();
    OnRemovedFromScene();
}

void Renderer::RefreshAfterLoad()
{
    // Registration comes first because the shadow copy needs a node. The copy is repeated for a
    // renderer that was already registered, where AddToScene did not run but the load may have
    // changed the mode.
    UpdateSceneRegistration();
    UpdateSortingKey();
    if (IsInScene())
        CopyShadowModeToNode();
}

void Renderer::UpdateLODGroupInfo()
{
    if (!IsInScene())
        return;
    // Without a group these zeros are written, which clears the data of a group the renderer has
    // left.
    uint32_t groupIndex = 0;
    uint8_t levelMask = 0;
    if (m_LODGroup != nullptr)
        m_LODGroup->GetLODInfo(*this, groupIndex, levelMask);
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.lodManagerIndex = 0;
    node.lodLevelMask = levelMask;
    // The index shares the flag word with other node bits; the mask keeps it from spilling into
    // them.
    node.flags = (node.flags & ~(uint32_t)kSceneNodeLODGroupMask) | (groupIndex & kSceneNodeLODGroupMask);
}

void Renderer::UpdateWillRenderObjectBit()
{
    const EngineMessage& message = EngineMessages::OnWillRenderObject;
    const GameObject* gameObject = GetGameObjectPtr();
    // The message index is used as a bit number in a 32-bit mask, so it must be 0 to 31 before the
    // shift; index 5 tests 1 << 5 = 0x20. A message that is not supported yields false.
    const bool wants = message.HasOption(kMessageSupported) && message.index >= 0 && message.index < 32 &&
                       gameObject != nullptr && (gameObject->GetSupportedMessages() & (1u << message.index)) != 0;
    // Needs a valid handle: both callers make sure the renderer is registered.
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.flags = wants ? node.flags | kSceneNodeWantsWillRenderObject : node.flags & ~(uint32_t)kSceneNodeWantsWillRenderObject;
}

void Renderer::CopyShadowModeToNode()
{
    // Needs a valid handle, which the callers check. The old bits are cleared first, since OR
    // alone would mix two modes.
    SceneNode& node = GetRendererScene().GetNode(m_SceneHandle);
    node.flags = (node.flags & ~(uint32_t)kSceneNodeShadowCastingMask) |
                 ((uint32_t)GetShadowCastingMode() << kSceneNodeShadowCastingShift);
}

void Renderer::AddGameObjectRendererCount()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr)
        return;
    InstanceIDDenseHashMap<int32_t>& counts = RendererCounts();
    InstanceIDDenseHashMap<int32_t>::iterator it = counts.find(gameObject->GetInstanceID());
    if (it != counts.end())
    {
        // Parent-change interest was already switched on by the object's first renderer, so later
        // ones only raise the count.
        ++it->second;
        return;
    }
    counts.insert(std::make_pair(gameObject->GetInstanceID(), 1));
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || s_HierarchySystem == -1)
        return;
    // The transform may not be in a hierarchy yet; without this step there could be no handle to
    // set the interest on.
    transform->EnsureHierarchy();
    const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
    if (handle.hierarchy != nullptr)
        TransformHierarchyChangeDispatch::SetSystemInterest(*handle.hierarchy, handle.index, s_HierarchySystem, true);
}

void Renderer::RemoveGameObjectRendererCount()
{
    GameObject* gameObject = GetGameObjectPtr();
    if (gameObject == nullptr || s_RendererCounts == nullptr)
        return;
    InstanceIDDenseHashMap<int32_t>::iterator it = s_RendererCounts->find(gameObject->GetInstanceID());
    // The decrement is part of the test. With two renderers the first removal takes 2 to 1 and
    // returns; the second takes 1 to 0 and goes on to erase the entry and switch the interest off.
    if (it == s_RendererCounts->end() || --it->second > 0)
        return;
    s_RendererCounts->erase(it);
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || s_HierarchySystem == -1)
        return;
    // No hierarchy is made here, unlike on adding: without one there is no interest to clear.
    const TransformHierarchyHandle handle = transform->GetHierarchyHandle();
    if (handle.hierarchy != nullptr)
        TransformHierarchyChangeDispatch::SetSystemInterest(*handle.hierarchy, handle.index, s_HierarchySystem, false);
}

// [SECTION] Materials
void Renderer::SetMaterialCount(int count)
{
    if (count < 0)
        count = 0;
    // An unchanged count returns early, so the updater is not told of a change that did not
    // happen.
    if ((size_t)count == m_Materials.size())
        return;
    m_Materials.resize((size_t)count, PPtr<Material>());
    StaticBatchInfo& info = m_TransformCache.staticBatchInfo;
    // Keeps the same rule as CheckConsistency: the batch covers no more submeshes than there are
    // materials. Growing the list does not raise the count again.
    if (info.subMeshCount > (uint16_t)count)
        info.subMeshCount = (uint16_t)count;
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

Material* Renderer::GetInstantiatedMaterial(int index, int flags)
{
    if (index < 0)
        return nullptr;
    // An index past the end counts as an empty slot here; the list grows further down.
    Material* stored = index < GetMaterialCount() ? m_Materials[index].Get() : nullptr;
    Material* instance = Material::GetInstanceForRenderer(stored, GetInstanceID(), (flags & 1) != 0);
    // The slot already holds this renderer's own instance, or is empty and no instance came back,
    // so the list stays as it is.
    if (index < GetMaterialCount() && instance == stored)
        return stored;
    // Example: index 4 with 2 slots grows the list to 5 and leaves slots 2 and 3 empty.
    if (index >= GetMaterialCount())
        SetMaterialCount(index + 1);
    SetMaterial(instance != nullptr ? instance->GetInstanceID() : 0, index);
    return instance;
}

// [SECTION] Static batching and placement
void Renderer::SetStaticBatchInfo(int firstSubMesh, int subMeshCount)
{
    // Both values are cut to 16 bits, so they must lie in 0 to 65535. Unlike ClearStaticBatchInfo,
    // this does not mark the renderer changed.
    m_TransformCache.staticBatchInfo.firstSubMesh = (uint16_t)firstSubMesh;
    m_TransformCache.staticBatchInfo.subMeshCount = (uint16_t)subMeshCount;
}

void Renderer::ClearStaticBatchInfo()
{
    m_TransformCache.staticBatchInfo = StaticBatchInfo{0, 0};
    if (IsInScene())
        GetRendererUpdater().MarkChanged(*this);
}

Transform* Renderer::GetTransformForRendering() const
{
    // A submesh count other than 0 is what marks a renderer as statically batched.
    if (m_TransformCache.staticBatchInfo.subMeshCount != 0)
    {
        if (Transform* root = m_StaticBatchRoot.Get())
            return root;
        // The root is unset or destroyed. The renderer's own transform is not used for a batched
        // renderer, even in this case.
        return GetIdentityTransform();
    }
    return TransformOf(*this);
}

void Renderer::UpdateTransformInfo()
{
    GetRendererUpdater().UpdateRenderer(*this, GetRendererScene());
}

const Matrix4x4f& Renderer::GetWorldMatrix()
{
    // The result is a reference into the cache, so a later update changes it in place; copy it to
    // keep the old value.
    UpdateTransformInfo();
    return m_TransformCache.worldMatrix;
}

const AABB& Renderer::GetWorldAABB()
{
    UpdateTransformInfo();
    return m_TransformCache.worldAABB;
}

const AABB& Renderer::GetLocalAABB()
{
    UpdateTransformInfo();
    return m_TransformCache.localAABB;
}

// [SECTION] Lighting and sorting
void Renderer::SetShadowCastingMode(int mode)
{
    // A mode outside 0 to 3 wraps: 5 & 3 = 1.
    SetRendererFlagField(kRendererShadowCastingMask, kRendererShadowCastingShift, (uint32_t)mode & 3u);
    if (IsInScene())
        CopyShadowModeToNode();
}

uint32_t Renderer::GetSortingLayerID() const
{
    const TagManager* tags = GetTagManagerIfExists();
    // Looked up from the layer value, not taken from the serialized m_SortingLayerID, so the two
    // can differ.
    return tags != nullptr ? tags->GetSortingLayerUniqueIDFromValue(m_SortingLayer) : 0;
}

void Renderer::SetSortingFields(int32_t layerID, int16_t layerValue, int16_t order)
{
    // The cached sorting key is out of date from here until UpdateSortingKey runs.
    m_SortingLayerID = layerID;
    m_SortingLayer = layerValue;
    m_SortingOrder = order;
}

void Renderer::UpdateSortingKey()
{
    m_TransformCache.sortingKey = MakeSortingKey(m_SortingLayer, m_SortingOrder);
    // A key below kSortingGroupNone means the renderer is in a group, whose evaluation has to see
    // the new order. A renderer outside any group is not searched for one here.
    if (m_TransformCache.sortingGroupKey < kSortingGroupNone)
        UpdateSortingGroup();
}

void Renderer::UpdateSortingGroup()
{
    if (s_SortingGroupEvaluator != nullptr)
        s_SortingGroupEvaluator(*this);
    else
        m_TransformCache.sortingGroupKey = kSortingGroupNone;
}

uint32_t MakeSortingKeyForLayerID(uint32_t layerID, int order)
{
    const TagManager* tags = GetTagManagerIfExists();
    const int value = tags != nullptr ? tags->GetSortingLayerValueFromUniqueID(layerID) : 0;
    // Both parts are cut to 16 bits, so order must lie in -32768 to 32767; 40000 would turn into
    // -25536.
    return MakeSortingKey((short)value, (short)order);
}

// [SECTION] Property block
ShaderPropertySheet* Renderer::GetOrCreatePropertySheet()
{
    // A reference to the cached pointer, so the assignments below store straight into the cache.
    // Callers should ask again before each round of changes, because a node may have taken a
    // reference to the returned sheet since.
    ShaderPropertySheet*& sheet = m_TransformCache.propertySheet;
    if (sheet == nullptr)
    {
        sheet = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader);
    }
    else if (sheet->GetReferenceCount() > 1)
    {
        // A render node still reads the old one: it keeps it.
        ShaderPropertySheet* copy = MORVA_NEW(ShaderPropertySheet, kMemShader)(kMemShader, *sheet);
        // Released after the copy, since this reference keeps the old sheet alive while it is
        // being read.
        sheet->Release();
        sheet = copy;
    }
    return sheet;
}

void Renderer::SetPropertyBlock(const ShaderPropertySheet& sheet)
{
    const ShaderPropertySheet* current = m_TransformCache.propertySheet;
    // Equal hashes count as equal content. Returning here also spares a sheet shared with a render
    // node from being duplicated for nothing.
    if (current != nullptr && current->GetHash() == sheet.GetHash())
        return;
    GetOrCreatePropertySheet()->CopyFrom(sheet);
}

void Renderer::ClearPropertyBlock()
{
    // Render nodes holding the sheet keep their content; the next GetOrCreatePropertySheet starts
    // from an empty one.
    if (m_TransformCache.propertySheet != nullptr)
        m_TransformCache.propertySheet->Release();
    m_TransformCache.propertySheet = nullptr;
}
