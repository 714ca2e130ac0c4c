/*
 * Drives a tree's wind just before its renderer draws. Messages registered in InitializeClass lead
 * to OnWillRenderObject, which takes the SpeedTree path when the wind asset resolves and otherwise
 * writes a plain "_Wind" vector. On the SpeedTree path the master tree holds the shared state: its
 * last wind time, wind state and renderer sheet are filled by whichever level draws first at a
 * given time, and later levels copy from that sheet. The local wind belongs to the manager and is
 * handed back through ReleaseLocalWind when the tree or its game object goes away.
 */
#include "Runtime/Terrain/Tree/Tree.h"

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Renderers/Billboards/BillboardRenderer.h"
#include "Runtime/Renderers/LODGroup.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Serialize/MorvaPropertySheet.h"
#include "Runtime/Terrain/Wind/SpeedTreeWindAsset.h"
#include "Runtime/Terrain/Wind/WindManager.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(Tree, 193, &Tree::InitializeClass, nullptr, nullptr);

namespace tree_component
{
    // Matches the type record itself, so a class derived from type fails here, unlike with
    // IsDerivedFrom.
    bool IsExactly(const Object* object, const TypeRecord* type)
    {
        return object != nullptr && object->GetTypeRecord() == type;
    }

    // The tree of a renderer's game object when it names the same wind asset.
    Tree* TreeWithAsset(Renderer* renderer, InstanceID asset)
    {
        if (renderer == nullptr || renderer->GetGameObjectPtr() == nullptr)
            return nullptr;
        Tree* tree = renderer->GetGameObjectPtr()->QueryComponent<Tree>();
        return tree != nullptr && tree->GetWindAsset().GetInstanceID() == asset ? tree : nullptr;
    }

    Vector3f Lower(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(a.x < b.x ? a.x : b.x, a.y < b.y ? a.y : b.y, a.z < b.z ? a.z : b.z);
    }
    Vector3f Upper(const Vector3f& a, const Vector3f& b)
    {
        return Vector3f(a.x > b.x ? a.x : b.x, a.y > b.y ? a.y : b.y, a.z > b.z ? a.z : b.z);
    }

    Renderer* FirstRenderer(Tree& tree)
    {
        GameObject* gameObject = tree.GetGameObjectPtr();
        return gameObject != nullptr ? gameObject->QueryComponent<Renderer>() : nullptr;
    }

    bool HasWindMaterial(Renderer& renderer)
    {
        // Only the first material decides; wind properties on further materials are not looked at.
        // A missing material or a missing property counts as no wind.
        if (renderer.GetMaterialCount() == 0)
            return false;
        Material* material = PPtr<Material>::FromInstanceID(renderer.GetMaterialID(0)).Get();
        if (material == nullptr)
            return false;
        static const FastPropertyName quality(PropertyNameToIndex("_WindQuality"));
        const float* value = material->GetSavedProperties().FindFloat(quality);
        return value != nullptr && *value != 0.0f;
    }

    void OnWillRenderObjectMessage(Object* receiver, int, MessageData&)
    {
        static_cast<Tree*>(receiver)->OnWillRenderObject();
    }

    void OnBecameVisibleMessage(Object* receiver, int, MessageData&)
    {
        // Outside play the flag stays as it was, so merely looking at a tree in an edited scene
        // does not restart its wind.
        if (IsWorldPlaying())
            static_cast<Tree*>(receiver)->GetWindState().reset = 1;
    }
}

// No time used by UpdateSpeedTreeWind is expected below zero, so -1 differs from the first one,
// even from the fixed 0 outside play, and forces a first evaluation.
Tree::Tree(MemLabelIdentifier label, CreationMode mode)
    : Component(label, mode), m_LastWindTime(-1.0f), m_LocalWind(nullptr)
{
}

void Tree::InitializeClass()
{
    MessageHandler& messages = GetMessageHandler();
    messages.RegisterMessageCallback(*::TypeOf<Tree>(), EngineMessages::OnWillRenderObject,
                                     &tree_component::OnWillRenderObjectMessage, nullptr);
    messages.RegisterMessageCallback(*::TypeOf<Tree>(), EngineMessages::OnBecameVisible,
                                     &tree_component::OnBecameVisibleMessage, nullptr);
}

template<class TransferFunction>
void Tree::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_SpeedTreeWindAsset, "m_SpeedTreeWindAsset");
}

MORVA_IMPLEMENT_TRANSFERS(Tree)

uint32_t Tree::QuerySupportedMessages()
{
    const EngineMessage& message = EngineMessages::OnWillRenderObject;
    // The cast turns a negative index into a huge one, so this one test keeps the shift below
    // within 0 to 31; shifting a 32-bit value by more is undefined. Index 5, for example, gives
    // the mask 32.
    if (!message.HasOption(kMessageSupported) || (uint32_t)message.index >= 32)
        return 0;
    return 1u << message.index;
}

void Tree::ReleaseLocalWind()
{
    // Uses the existing manager only, so that destroying a tree during shutdown does not bring a
    // new one to life.
    if (SpeedTreeWindManager* manager = SpeedTreeWindManager::GetInstanceIfExists())
        manager->ReleaseLocalWind(m_LocalWind);
    // Both destruction paths come through here, one possibly after the other; clearing the pointer
    // keeps the same local wind from being given back twice.
    m_LocalWind = nullptr;
}

void Tree::GameObjectWillBeDestroyed()
{
    // The renderer is a separate component, so the wind values and the flag this tree left on it
    // are taken off before the tree goes.
    if (MeshRenderer* mesh = GetGameObject().QueryComponent<MeshRenderer>())
    {
        mesh->ClearPropertyBlock();
        mesh->SetSpeedTreeWindEnabled(false);
    }
    ReleaseLocalWind();
}

// A tree destroyed on its own gives its local wind back too.
void Tree::CleanupBeforeDestroy()
{
    ReleaseLocalWind();
    Super::CleanupBeforeDestroy();
}

void Tree::OnWillRenderObject()
{
    Renderer* renderer = tree_component::FirstRenderer(*this);
    if (renderer == nullptr)
        return;
    bool enabled = false;
    if (SpeedTreeWindAsset* asset = m_SpeedTreeWindAsset.Get())
        enabled = UpdateSpeedTreeWind(*renderer, *asset);
    else
    {
        Vector4f wind = WindManager::GetInstance().ComputeWindForce(renderer->GetWorldAABB());
        ShaderPropertySheet& sheet = *renderer->GetOrCreatePropertySheet();
        // The sheet is emptied first, so any other custom property set on this renderer is lost at
        // each draw.
        sheet.Clear(true);
        const Transform* transform = GetGameObject().QueryComponent<Transform>();
        // A zero force needs no rotation. Only x, y and z are a direction to turn into local
        // space; w is carried over unchanged.
        if ((wind.x != 0.0f || wind.y != 0.0f || wind.z != 0.0f || wind.w != 0.0f) && transform != nullptr)
        {
            const Vector3f local = transform->InverseTransformDirection(Vector3f(wind.x, wind.y, wind.z));
            wind = Vector4f(local.x, local.y, local.z, wind.w);
        }
        static const int32_t windName = PropertyNameToIndex("_Wind");
        sheet.SetVector(windName, wind, 0);
        // The hash covers the sheet's contents, so it is computed after the last write.
        sheet.ComputeHash();
    }
    // Derived mesh renderers take the flag too. The legacy path leaves enabled false, which
    // switches off a flag set while the tree still had an asset.
    if (renderer->IsDerivedFrom(*::TypeOf<MeshRenderer>()))
        static_cast<MeshRenderer*>(renderer)->SetSpeedTreeWindEnabled(enabled);
}

bool Tree::UpdateSpeedTreeWind(Renderer& renderer, SpeedTreeWindAsset& asset)
{
    using namespace tree_component;
    const TimeManager* timeManager = GetTimeManagerIfExists();
    // Outside play the time is a constant 0, so after one evaluation the time test below holds the
    // result until m_LastWindTime is set back.
    const float time = IsWorldPlaying() && timeManager != nullptr ? (float)timeManager->GetTime() : 0.0f;
    if (!HasWindMaterial(renderer))
    {
        // Setting the time back makes the wind be evaluated anew once a wind material returns,
        // even if the time has not moved, since the property block is cleared here.
        m_LastWindTime = -1.0f;
        renderer.ClearPropertyBlock();
        return false;
    }

    // The master: the tree of the group's first exact mesh renderer with this asset.
    const InstanceID assetID = asset.GetInstanceID();
    LODGroup* group = renderer.GetLODGroup();
    Tree* master = nullptr;
    if (group != nullptr)
        for (const LOD& lod : group->GetLODs())
        {
            for (const LODRenderer& entry : lod.renderers)
            {
                Renderer* candidate = entry.renderer.Get();
                if (IsExactly(candidate, ::TypeOf<MeshRenderer>()))
                    master = TreeWithAsset(candidate, assetID);
                if (master != nullptr)
                    break;
            }
            if (master != nullptr)
                break;
        }
    // Without a group, or with no matching mesh level in it, the tree is its own master and keeps
    // its own state.
    if (master == nullptr)
        master = this;
    Renderer* masterRenderer = FirstRenderer(*master);
    if (masterRenderer == nullptr)
        return false;

    // The first level drawn at a new time does the work for the group. If the master holds 2.4 and
    // two levels draw at 2.5, the first evaluates and stores 2.5, and the second finds them equal
    // and goes straight to copying.
    if (time != master->m_LastWindTime)
    {
        bool any = false;
        Vector3f low(0, 0, 0), high(0, 0, 0);
        if (group != nullptr)
            for (const LOD& lod : group->GetLODs())
                for (const LODRenderer& entry : lod.renderers)
                {
                    Renderer* member = entry.renderer.Get();
                    if (TreeWithAsset(member, assetID) == nullptr)
                        continue;
                    const AABB& bounds = member->GetWorldAABB();
                    // The first box is taken as it is; merging it with the zero start values would
                    // stretch the bounds to the world origin.
                    low = any ? Lower(low, bounds.GetMin()) : bounds.GetMin();
                    high = any ? Upper(high, bounds.GetMax()) : bounds.GetMax();
                    any = true;
                }
        // AABB takes a centre and half extents: corners at 0 and 10 give centre 5 and extent 5.
        // The drawn renderer's own box serves when no group member contributed.
        const AABB bounds = any ? AABB((low + high) * 0.5f, (high - low) * 0.5f) : renderer.GetWorldAABB();
        master->m_WindState.reset = m_WindState.reset;
        const SpeedTreeWind* wind =
            SpeedTreeWindManager::GetInstance().UpdateWindState(master->m_WindState, master->m_LocalWind, bounds, &asset);
        // A master found through the group is always a mesh renderer, so the billboard layout is
        // needed only when a billboard is its own master.
        const int variant = master == this && IsExactly(&renderer, ::TypeOf<BillboardRenderer>()) ? kWindSheetBillboard
                                                                                                   : kWindSheetMesh;
        ShaderPropertySheet& sheet = *masterRenderer->GetOrCreatePropertySheet();
        SetupWindPropertySheet(sheet, variant);
        ApplyWindProperties(sheet, variant, wind, master->m_WindState);
        master->m_LastWindTime = time;
    }

    // Read without creating: on a draw that skipped the evaluation the master may have lost its
    // sheet, and null then means wind disabled.
    const ShaderPropertySheet* source = masterRenderer->GetPropertySheet();
    if (master != this && source != nullptr)
    {
        // A mesh level takes the master's whole block, whereas a billboard keeps its own sheet and
        // receives only the wind properties, because the two use different layouts.
        if (IsExactly(&renderer, ::TypeOf<MeshRenderer>()))
            renderer.SetPropertyBlock(*source);
        else if (IsExactly(&renderer, ::TypeOf<BillboardRenderer>()))
        {
            ShaderPropertySheet& own = *renderer.GetOrCreatePropertySheet();
            CopyBillboardWindProperties(own, *source);
            own.ComputeHash();
        }
    }
    if (IsExactly(&renderer, ::TypeOf<BillboardRenderer>()))
        static_cast<BillboardRenderer&>(renderer).SetWindPhase(master->m_WindState.phases[0]);
    if (source == nullptr)
        return false;
    // The answer is read back from the shared sheet, not from the evaluation, so levels that
    // skipped it report the same state as the master. A sheet without the property counts as
    // disabled.
    static const int32_t enabledName = PropertyNameToIndex("_WindEnabled");
    const int at = source->FindProperty(enabledName, kShaderPropFloat);
    return at >= 0 && source->GetFloat(at) == 1.0f;
}
