/*
 * Keeps a scene's level managers as instance IDs and its root transforms as a linked list. The IDs
 * are resolved again at use, so a manager destroyed elsewhere reads as null instead of leaving a
 * dangling pointer. FindLevelManagers fills the IDs from a load's awake queue and falls through to
 * CreateMissingLevelManagers for the gaps; InstallLevelManagers then publishes what resolves. The
 * list nodes belong to the transforms, so the scene links and unlinks them but does not free them
 * itself.
 */
#include "Runtime/Objects/Scenes/MorvaScene.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Transform/Transform.h"

// Built in the rendering and navigation libraries above; the scene code finds and makes them
// by their types.
class LightmapSettings;
class NavMeshSettings;
class OcclusionCullingSettings;
class RenderSettings;

namespace
{
    // The level managers' classes, in slot order.
    const TypeRecord* LevelManagerType(int index)
    {
        // The order is a contract: index 0 ends up in slot 25 and index 3, taken by the default
        // case, in slot 28. Changing it would install managers in the wrong slots.
        switch (index)
        {
            case 0: return ::TypeOf<OcclusionCullingSettings>();
            case 1: return ::TypeOf<RenderSettings>();
            case 2: return ::TypeOf<LightmapSettings>();
            default: return ::TypeOf<NavMeshSettings>();
        }
    }

    bool ResolvesToLevelManager(InstanceID instanceID)
    {
        Object* object = PPtr<Object>::FromInstanceID(instanceID).Get();
        return object != nullptr && object->Is<LevelGameManager>();
    }
}

// Cuts the folders before looking for the dot, so a dot in a folder name does no harm: "a.b/Main"
// gives "Main". Just the last extension goes: "Levels/Town.v2.unity" gives "Town.v2".
core::string SceneNameFromPath(const core::string& path)
{
    const size_t slash = path.rfind('/');
    core::string name = slash == core::string::npos ? path : path.substr(slash + 1);
    const size_t dot = name.rfind('.');
    if (dot != core::string::npos)
        name.resize(dot);
    return name;
}

MorvaScene::MorvaScene(int32_t handle, MemLabelIdentifier objectLabel, const core::string& path,
                       const core::string& sharedAssetsPath, int32_t buildIndex)
    : m_Handle(handle)
    , m_ObjectLabel(objectLabel)
    , m_Path(path)
    , m_Name(SceneNameFromPath(path))
    , m_SharedAssetsPath(sharedAssetsPath)
    , m_BuildIndex(buildIndex)
    , m_LoadState(kSceneNotLoaded)
    , m_LevelManagers{0, 0, 0, 0}
{
}

// Roots still linked are detached, not destroyed: they outlive the scene and must not keep a
// pointer to it.
MorvaScene::~MorvaScene()
{
    DetachRoots();
}

// [SECTION] Level managers
LevelGameManager* MorvaScene::GetLevelManager(int slot) const
{
    // Slot 26 gives index 1. The range check has to come before the array read, since callers may
    // pass other slots.
    const int index = slot - kFirstLevelGameManagerSlot;
    if (index < 0 || index >= kSceneLevelManagerCount || m_LevelManagers[index] == 0)
        return nullptr;
    Object* object = PPtr<Object>::FromInstanceID(m_LevelManagers[index]).Get();
    return object != nullptr && object->Is<LevelGameManager>() ? static_cast<LevelGameManager*>(object) : nullptr;
}

void MorvaScene::FindLevelManagers(const AwakeFromLoadQueue* queue)
{
    // IDs from an earlier search are dropped first, so a class absent from this queue gets a new
    // manager.
    for (int index = 0; index < kSceneLevelManagerCount; ++index)
        m_LevelManagers[index] = 0;
    if (queue != nullptr)
    {
        const AwakeFromLoadQueue::ItemArray& managers = queue->GetQueue(AwakeFromLoadQueue::kManagerQueue);
        for (int index = 0; index < kSceneLevelManagerCount; ++index)
        {
            const TypeRecord* type = LevelManagerType(index);
            bool found = false;
            for (const AwakeFromLoadQueue::Item& item : managers)
            {
                if (item.type != type)
                    continue;
                if (found)
                {
                    ErrorString(Format("Multiple managers are loaded of type: %s", type->className).c_str());
                    continue;
                }
                // Set even when the item does not resolve: a later duplicate is still reported and
                // skipped, and the slot stays 0 for CreateMissingLevelManagers to fill.
                found = true;
                m_LevelManagers[index] = ResolvesToLevelManager(item.instanceID) ? item.instanceID : 0;
            }
        }
    }
    CreateMissingLevelManagers();
}

void MorvaScene::CreateMissingLevelManagers()
{
    for (int index = 0; index < kSceneLevelManagerCount; ++index)
    {
        // An ID whose object is gone or of another class counts as missing and is replaced, so
        // repeated calls keep the managers that still resolve.
        if (m_LevelManagers[index] != 0 && ResolvesToLevelManager(m_LevelManagers[index]))
            continue;
        m_LevelManagers[index] = 0;
        const TypeRecord* type = LevelManagerType(index);
        Object* manager = Object::CreateInstanceOfType(type, 0, kMemBaseObject, kCreateObjectDefault);
        // A class that cannot be instantiated leaves its ID at 0, which GetLevelManager reports as
        // null.
        if (manager == nullptr)
            continue;
        manager->Reset();
        manager->AwakeAfterLoad(0);
        manager->SetName(type->className);
        m_LevelManagers[index] = manager->GetInstanceID();
    }
}

void MorvaScene::InstallLevelManagers() const
{
    for (int index = 0; index < kSceneLevelManagerCount; ++index)
    {
        if (LevelGameManager* manager = GetLevelManager(kFirstLevelGameManagerSlot + index))
            SetGameManager(kFirstLevelGameManagerSlot + index, manager);
    }
}

void MorvaScene::DestroyLevelManagers()
{
    for (int index = 0; index < kSceneLevelManagerCount; ++index)
    {
        if (m_LevelManagers[index] != 0)
        {
            if (Object* manager = Object::IDToPointer(m_LevelManagers[index]))
                DestroyObjectImmediate(manager, false);
        }
        // Cleared even if the object was already gone, so a second call finds nothing to destroy.
        m_LevelManagers[index] = 0;
    }
}

// [SECTION] Roots
Transform* MorvaScene::GetFirstRoot() const
{
    TransformSceneRootNode* node = m_Roots.front();
    return node != nullptr ? node->GetOwner() : nullptr;
}

int MorvaScene::CountRoots() const
{
    int count = 0;
    for (TransformSceneRootNode* node = m_Roots.front(); node != nullptr; node = m_Roots.next(*node))
        ++count;
    return count;
}

void MorvaScene::AddRoot(Transform& root)
{
    // A transform that already is a scene root is not pushed a second time; its scene is set
    // either way.
    if (!root.IsSceneRoot())
        m_Roots.push_back(root.GetSceneRootNode());
    root.SetSceneOfRoot(this);
}

void MorvaScene::DetachRoots()
{
    while (TransformSceneRootNode* node = m_Roots.front())
    {
        // Unlinking is what moves the loop on, as the front is read afresh on every pass.
        node->RemoveFromList();
        node->GetOwner()->SetSceneOfRoot(nullptr);
    }
}

void MorvaScene::DestroyRoots()
{
    while (TransformSceneRootNode* node = m_Roots.front())
    {
        Transform* root = node->GetOwner();
        GameObject* gameObject = root->GetGameObjectPtr();
        // A root without a game object has nothing to destroy here; the check below unlinks it.
        if (gameObject != nullptr)
            DestroyObjectImmediate(gameObject, false);
        // A root whose destruction left it linked would loop forever.
        if (m_Roots.front() == node)
        {
            node->RemoveFromList();
            root->SetSceneOfRoot(nullptr);
        }
    }
}
