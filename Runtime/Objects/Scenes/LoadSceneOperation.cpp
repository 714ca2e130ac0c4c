/*
 * Loads one scene in two stages. On the loading thread Perform reads the preload assets, the
 * shared-assets file and the level file, and splits the results: incrementally integrated classes
 * go to the inherited queues, the rest to m_AwakeQueue. On the main thread IntegrateIncrementally
 * drains the queues in slices; then IntegrateOnMainThread registers and wakes the awake queue's
 * objects, after destroying the old world unless the mode is additive. The scene stays retained
 * for the operation's whole life, and an aborted load destroys its objects without waking them.
 */
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IAudio.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Scenes/ProceduralMaterialSystem.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Scenes/SceneBundleHooks.h"
#include "Runtime/Objects/Scenes/SceneLoadReset.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    enum : int { kHideFlagDontSave = 4 };

    constinit CallbackArray<const SceneLoadTimes*, const char*> s_SceneLoadTimeCallbacks;

    // Every game object and component under the permanent scene's roots.
    void CollectDontDestroyOnLoadObjects(MorvaScene& permanent, dynamic_array<InstanceID>& out)
    {
        // An explicit stack replaces recursion, so a deep hierarchy cannot exhaust the call stack.
        // Each transform is popped, recorded, and then its children are pushed.
        dynamic_array<Transform*> pending(kMemTempAlloc);
        for (TransformSceneRootNode* node = permanent.GetRoots().front(); node != nullptr;
             node = permanent.GetRoots().next(*node))
            pending.push_back(node->GetOwner());
        while (!pending.empty())
        {
            Transform* transform = pending.back();
            pending.pop_back();
            if (GameObject* gameObject = transform->GetGameObjectPtr())
            {
                out.push_back(gameObject->GetInstanceID());
                for (int i = 0; i < gameObject->GetComponentCount(); ++i)
                    out.push_back(gameObject->GetComponentPtrAtIndex(i)->GetInstanceID());
            }
            else
                out.push_back(transform->GetInstanceID());
            for (int i = 0; i < transform->GetChildrenCount(); ++i)
                pending.push_back(&transform->GetChild(i));
        }
    }
}

CallbackArray<const SceneLoadTimes*, const char*>& GetSceneLoadTimeCallbacks()
{
    return s_SceneLoadTimeCallbacks;
}

LoadSceneOperation::LoadSceneOperation(MorvaScene& scene, const core::string& levelFilePath, int32_t mode,
                                       bool needsImmediateCompletion)
    : m_Scene(&scene)
    , m_LevelFilePath(levelFilePath)
    , m_AwakeQueue(kMemSerialization)
    , m_LoadMode(mode)
    , m_AllowSceneActivation(1)
    , m_ActivationPassTaken(0)
    , m_NeedsImmediateCompletion(needsImmediateCompletion ? 1 : 0)
{
    // Balanced by the Release in the destructor, so m_Scene stays valid even when the scene
    // manager has dropped the scene from its list.
    scene.Retain();
}

LoadSceneOperation::~LoadSceneOperation()
{
    m_Scene->Release();
}

void LoadSceneOperation::ReportTimings(float performMs, float integrateMs, float incrementalMs, float totalMs)
{
    // The times live on this function's stack: a subscriber that needs them after the callback
    // must copy them.
    SceneLoadTimes times{m_Scene->GetBuildIndex(), performMs, integrateMs, incrementalMs, totalMs};
    s_SceneLoadTimeCallbacks.Invoke(&times, m_Scene->GetName().c_str());
}

// [SECTION] Loading thread
void LoadSceneOperation::Perform()
{
    if (ProceduralMaterialSystem* procedural = GetProceduralMaterialSystem())
        procedural->IncrementLoadCounter();
    PersistentManager* manager = GetPersistentManager();
    if (manager == nullptr)
    {
        // With no manager nothing is read, but the progress still reaches the value that a normal
        // read ends with.
        SetProgress(0.9f);
        return;
    }

    dynamic_array<InstanceID> preload(kMemThread);
    const core::string& sharedAssets = m_Scene->GetSharedAssetsPath();
    if (!sharedAssets.empty())
    {
        manager->Lock();
        // The object with local ID 1 in the shared-assets file is looked up as the preload list;
        // its type is checked below before the cast.
        const InstanceID preloadID = manager->GetInstanceIDFromPathAndPathID(sharedAssets, 1);
        Object* object = nullptr;
        {
            ObjectTableAutoLock lock;
            object = Object::IDToPointer(preloadID);
        }
        // An object already in memory is reused; the file is read only when the lookup finds none.
        // The object table's lock is released before that read.
        if (object == nullptr)
            object = manager->LoadObjectLocked(preloadID);
        // Read under the manager's lock: a load on the main thread integrates the objects
        // this thread produced (and registers them, rewriting their flags) while holding it.
        const bool isPreloadData = object != nullptr && object->Is<PreloadData>();
        std::vector<core::string> dependencies;
        if (isPreloadData)
        {
            const PreloadData& data = *static_cast<PreloadData*>(object);
            for (const PPtr<Object>& asset : data.m_Assets)
                preload.push_back(asset.GetInstanceID());
            // Both lists are copied while the lock is held, so the object itself is not touched
            // after Unlock.
            dependencies = data.m_Dependencies;
        }
        manager->Unlock();
        if (isPreloadData)
        {
            if (const SceneBundleHooks* hooks = GetSceneBundleHooks())
                hooks->collectPreloadDependencies(dependencies, preload);
        }
    }

    const core::string error = manager->GetLoadErrorMessage(m_LevelFilePath);
    // The message is reported but does not end the load. A nonempty error also suppresses the
    // second report further down when the level file cannot be found.
    if (!error.empty())
        ErrorString(error.c_str());

    dynamic_array<int64_t> loadList(kMemThread);
    dynamic_array<int> awakePositions(kMemThread);
    {
        dynamic_array<int64_t> localIDs(kMemThread);
        dynamic_array<const TypeRecord*> classes(kMemThread);
        manager->Lock();
        manager->GetLoadableObjectsOfFile(m_LevelFilePath, localIDs, classes);
        manager->Unlock();
        // Global managers are left out of the level's load. For a global manager, a game object, a
        // mesh and a transform, loadList gets three entries and awakePositions becomes 0 and 2. An
        // object of unknown type is loaded and also counted for the awake queue.
        for (size_t i = 0; i < localIDs.size(); ++i)
        {
            const TypeRecord* type = classes[i];
            if (type != nullptr && type->IsDerivedFrom(::TypeOf<GlobalGameManager>()))
                continue;
            // Taken before the push, so the position is the index this object gets in loadList and
            // later in instanceIDs.
            if (!IsIncrementallyIntegratedClass(type))
                awakePositions.push_back((int)loadList.size());
            loadList.push_back(localIDs[i]);
        }
    }

    LoadProgress progress;
    progress.progress = GetProgressAddress();
    progress.weight = 0.9f;
    progress.total = (float)(loadList.size() + preload.size());
    progress.done = 0.0f;
    progress.callbacks.push_back(LoadedObjectCallbackEntry{&LoadOperation::QueueLoadedObject, &GetQueues()});

    // The false means that the list is not sorted, so the preload order is kept.
    manager->LoadObjectsThreaded(preload.data(), (int)preload.size(), progress, false);
    preload.free_memory();
    if (!sharedAssets.empty())
        manager->LoadFileCompletelyThreaded(sharedAssets, nullptr, nullptr, -1, false, progress);
    {
        // What the preload and shared-assets reads left waiting goes to the incremental queue
        // before the level's own objects are read.
        dynamic_array<InstanceID> queued(kMemThread);
        manager->CollectQueuedInstanceIDs(queued);
        for (InstanceID instanceID : queued)
            GetQueues().PushInstanceID(instanceID);
    }

    // Held until the streams are dealt with. A main-thread load integrates produced objects under
    // this lock, so it stays out between the reading of the level's objects and their move to the
    // awake queue.
    manager->Lock();
    SerializedFile* levelFile = manager->GetSerializedFile(m_LevelFilePath);
    // Set before the read so that the level's objects are created under the scene's own memory
    // label.
    if (levelFile != nullptr)
        levelFile->SetObjectMemoryLabel(m_Scene->GetObjectLabel());
    else if (error.empty())
        // Without this a missing level file would load as an empty scene without a word.
        ErrorString(Format("The level file '%s' does not exist.", m_LevelFilePath.c_str()).c_str());
    dynamic_array<InstanceID> instanceIDs(kMemThread);
    // Filled with 0, which marks an entry that produced no object. With no level file all entries
    // stay 0 and nothing is queued for waking.
    instanceIDs.resize(loadList.size(), 0);
    if (levelFile != nullptr && !loadList.empty())
        manager->LoadFileCompletelyThreaded(m_LevelFilePath, loadList.data(), instanceIDs.data(), (int)loadList.size(),
                                            true, progress);
    dynamic_array<InstanceID> awakeIDs(kMemThread);
    // instanceIDs runs parallel to loadList. With positions 0 and 2 and IDs 500, 502 and 0, only
    // 500 is kept: 502 belongs to an incremental class and the last object was not produced.
    for (int position : awakePositions)
    {
        if (instanceIDs[(size_t)position] != 0)
            awakeIDs.push_back(instanceIDs[(size_t)position]);
    }
    // Must come before the collection below, or objects meant to wake with the scene would also be
    // queued for incremental integration.
    manager->MoveObjectsToAwakeQueue(awakeIDs.data(), (int)awakeIDs.size(), m_AwakeQueue);
    {
        dynamic_array<InstanceID> queued(kMemThread);
        manager->CollectQueuedInstanceIDs(queued);
        for (InstanceID instanceID : queued)
            GetQueues().PushInstanceID(instanceID);
    }
    // A stream that was loaded explicitly stays open, since whoever loaded it may still use it;
    // the same holds for the shared-assets file.
    if (!manager->IsStreamLoadedExplicitly(m_LevelFilePath))
        manager->UnloadStream(m_LevelFilePath);
    if (!sharedAssets.empty() && !manager->IsStreamLoadedExplicitly(sharedAssets))
        manager->UnloadStream(sharedAssets);
    manager->Unlock();

    // The last tenth is left for the main thread, which sets 1.0 once the scene is integrated.
    SetProgress(0.9f);
}

// [SECTION] Main thread
bool LoadSceneOperation::IntegrateIncrementally(int budgetMs)
{
    if (!LoadOperation::IntegrateIncrementally(budgetMs))
        return false;
    // After the read has finished, the first call that finds the queues drained returns false once
    // and the next returns true, which gives one more pass before activation. While the thread
    // still reads, drained queues return true and leave that pass untaken.
    if (m_ActivationPassTaken != 0 || GetState() != kStatePerformed)
        return true;
    m_ActivationPassTaken = 1;
    return false;
}

void LoadSceneOperation::IntegrateOnMainThread()
{
    RuntimeSceneManager& manager = GetSceneManager();
    // Compared by pointer as well as looked up by handle, so another scene found under the handle
    // does not count as this one.
    if (manager.FindSceneByHandle(m_Scene->GetHandle()) != m_Scene)
    {
        // The load was aborted (engine quit): the scene is gone from the list, and making
        // it loaded or active would leave the manager pointing at a scene it no longer holds.
        // Its objects were read but never woken: they go without waking.
        m_AwakeQueue.RegisterObjects();
        for (int queueIndex = 0; queueIndex < AwakeFromLoadQueue::kQueueCount; ++queueIndex)
        {
            for (const AwakeFromLoadQueue::Item& item : m_AwakeQueue.GetQueue(queueIndex))
            {
                // Looked up by ID each time, because destroying an earlier object may already have
                // taken this one with it. The lookup relies on the registration above.
                if (Object* object = Object::IDToPointer(item.instanceID))
                    DestroyObjectImmediate(object, true);
            }
        }
        ReleaseLoadResources();
        SetProgress(1.0f);
        return;
    }
    // Announced before any mode-specific step, so code that runs while objects wake can already
    // find this scene as the one being integrated.
    manager.PushIntegratingScene(*m_Scene);
    GetQueues().FreeAll();
    switch (m_LoadMode)
    {
        case kSceneLoadSingle: IntegrateSingle(); break;
        case kSceneLoadAdditive: IntegrateAdditive(); break;
        // Any value other than single or additive is handled as the first scene.
        default: IntegrateFirstScene(); break;
    }
    manager.FinishSceneLoad(*m_Scene, m_LoadMode);
    // These methods run only for the first scene, and only after it has been woken and
    // FinishSceneLoad has run.
    if (m_LoadMode == kSceneLoadFirstScene)
    {
        if (RuntimeInitializeOnLoadManager* methods = GetRuntimeInitializeOnLoadManagerIfExists())
            methods->ExecuteInitializeOnLoad(false);
    }
    ReleaseLoadResources();
    SetProgress(1.0f);
}

void LoadSceneOperation::IntegrateSingle()
{
    // A replaced scene takes its text inputs with it: the keyboard goes too; its video
    // textures stop moving before their objects go.
    HostKeyboardHide();
    if (IAudio* audio = GetIAudio())
        audio->PauseVideoTextures();
    dynamic_array<InstanceID> permanent(kMemTempAlloc);
    CollectDontDestroyOnLoadObjects(GetSceneManager().GetDontDestroyOnLoadScene(), permanent);
    // Holds just the objects whose bit is set here. Flags 1 become 5 and return to 1 afterwards;
    // an object that already has flags 4 is not listed and keeps them.
    dynamic_array<InstanceID> spared(kMemTempAlloc);
    for (InstanceID instanceID : permanent)
    {
        Object* object = Object::IDToPointer(instanceID);
        // Each object's own bit: a game object's SetHideFlags would overwrite its
        // components' flags, and a component that carried the bit before would lose it.
        if (object != nullptr && (object->GetHideFlags() & kHideFlagDontSave) == 0)
        {
            object->Object::SetHideFlags(object->GetHideFlags() | kHideFlagDontSave);
            spared.push_back(instanceID);
        }
    }
    // The old world goes before AwakeAndFinishLevel registers the new objects; in the other order
    // the new scene could be swept away too.
    DestroyAllSceneGameObjects();
    for (InstanceID instanceID : spared)
    {
        if (Object* object = Object::IDToPointer(instanceID))
            object->Object::SetHideFlags(object->GetHideFlags() & ~kHideFlagDontSave);
    }

    AwakeAndFinishLevel();

    // IntegrateFirstScene also runs this method, so the mode must be tested here to keep the first
    // scene from sending the message.
    if (m_LoadMode != kSceneLoadFirstScene)
    {
        dynamic_array<Object*> gameObjects(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<GameObject>(), gameObjects);
        // IDs are kept instead of pointers because a message handler may destroy game objects
        // further down the list. Objects created by a handler are not in the list and get no
        // message.
        dynamic_array<InstanceID> ids(kMemTempAlloc);
        for (Object* object : gameObjects)
            ids.push_back(object->GetInstanceID());
        for (InstanceID instanceID : ids)
        {
            Object* object = Object::IDToPointer(instanceID);
            // Activity is tested when the object's turn comes, so one that an earlier handler
            // deactivated is skipped.
            if (object == nullptr || !static_cast<GameObject*>(object)->IsActiveInHierarchy())
                continue;
            MessageData data;
            data.SetData((int)m_Scene->GetBuildIndex(), ::TypeOf<int>());
            static_cast<GameObject*>(object)->SendMessageToComponents(EngineMessages::OnLevelWasLoaded, data);
        }
    }
    GetEngineCallbacks().levelWasLoaded.Invoke();
    if (TimeManager* time = GetTimeManagerIfExists())
        time->OnLevelLoaded();
}

// Nothing is destroyed or reset and no level-loaded message or callback is sent: the scene joins
// the running world.
void LoadSceneOperation::IntegrateAdditive()
{
    m_AwakeQueue.RegisterObjects();
    AwakeSceneObjects();
}

void LoadSceneOperation::IntegrateFirstScene()
{
    IntegrateSingle();
    // No physics manager exists in this build to wake after the first scene.
}

void LoadSceneOperation::AwakeAndFinishLevel()
{
    m_AwakeQueue.RegisterObjects();
    AwakeSceneObjects();
    // Runs after waking, and only for the single and first-scene modes; an additive load bypasses
    // this method.
    ResetAfterSceneLoad();
}

void LoadSceneOperation::AwakeSceneObjects()
{
    m_Scene->FindLevelManagers(&m_AwakeQueue);
    // An additive scene's level managers are looked up but not installed, so those of the current
    // world stay in force.
    if (m_LoadMode != kSceneLoadAdditive)
        m_Scene->InstallLevelManagers();
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.beforeSceneAwake.Invoke(m_Scene->GetHandle(), m_AwakeQueue, m_LoadMode);
    m_AwakeQueue.AwakeAll();
    // The queue is still filled at this point, so subscribers can go through the objects just
    // woken; it is cleared later in ReleaseLoadResources.
    callbacks.afterSceneAwake.Invoke(m_Scene->GetHandle(), m_AwakeQueue, m_LoadMode);
}

// Shared by the normal and the aborted path. It comes last because waking, the callbacks and the
// destruction of unwoken objects all read the awake queue.
void LoadSceneOperation::ReleaseLoadResources()
{
    m_AwakeQueue.Clear();
    GetQueues().FreeAll();
}
