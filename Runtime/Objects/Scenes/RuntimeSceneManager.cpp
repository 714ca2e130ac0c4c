#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"

#include <atomic>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/SceneBundleHooks.h"
#include "Runtime/Objects/Scenes/SceneNotifications.h"
#include "Runtime/Objects/Scenes/UnloadSceneOperation.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"

namespace
{
    constinit RuntimeSceneManager* s_SceneManager = nullptr;
    constinit SceneNotificationReceiver* s_NotificationReceiver = nullptr;
    constinit std::atomic<int32_t> s_SceneHandleCounter{0};

    bool EqualsIgnoringAsciiCase(const core::string& a, const core::string& b)
    {
        if (a.size() != b.size())
            return false;
        for (size_t i = 0; i < a.size(); ++i)
        {
            char x = a[i];
            char y = b[i];
            if (x >= 'A' && x <= 'Z')
                x = (char)(x - 'A' + 'a');
            if (y >= 'A' && y <= 'Z')
                y = (char)(y - 'A' + 'a');
            if (x != y)
                return false;
        }
        return true;
    }

    // [SECTION] Root hooks
    MorvaScene* HookLoadingScene()
    {
        return s_SceneManager != nullptr ? s_SceneManager->GetIntegratingScene() : nullptr;
    }
    MorvaScene* HookCurrentScene()
    {
        return s_SceneManager != nullptr ? s_SceneManager->GetActiveScene() : nullptr;
    }
    void HookAddRoot(MorvaScene& scene, Transform& root)
    {
        scene.AddRoot(root);
    }
    void HookRemoveRoot(Transform& root)
    {
        if (root.IsSceneRoot())
            root.GetSceneRootNode().RemoveFromList();
        root.SetSceneOfRoot(nullptr);
    }
    constexpr TransformSceneRootHooks kRootHooks = {HookLoadingScene, HookCurrentScene, HookAddRoot, HookRemoveRoot};

    void DropLoadedScenes(dynamic_array<int32_t>& droppedHandles)
    {
        if (s_SceneManager != nullptr)
            s_SceneManager->UnloadAllScenes(&droppedHandles);
    }
}

void SetSceneNotificationReceiver(SceneNotificationReceiver* receiver)
{
    s_NotificationReceiver = receiver;
}

SceneNotificationReceiver* GetSceneNotificationReceiver()
{
    return s_NotificationReceiver;
}

int32_t NewSceneHandle()
{
    return s_SceneHandleCounter.fetch_add(1, std::memory_order_relaxed) + 1;
}

// [SECTION] Resolution
bool ResolveSceneFiles(const core::string& name, int32_t buildIndex, ResolvedSceneFiles& out)
{
    out = ResolvedSceneFiles();
    BuildSettings* settings = GetBuildSettingsPtr();
    const int sceneCount = settings != nullptr ? (int)settings->scenes.size() : 0;
    if (buildIndex == -1)
    {
        // A loaded scene bundle goes first; its scene file must be a stream the bundle
        // loaded explicitly.
        const SceneBundleHooks* hooks = GetSceneBundleHooks();
        core::string scenePath, sceneFilePath;
        PersistentManager* manager = GetPersistentManager();
        if (hooks != nullptr && manager != nullptr && hooks->findSceneBundlePaths(name, scenePath, sceneFilePath) &&
            manager->IsStreamLoadedExplicitly(sceneFilePath))
        {
            out.path = scenePath;
            out.levelFilePath = sceneFilePath;
            out.sharedAssetsPath = sceneFilePath + ".sharedAssets";
            return true;
        }
    }
    int index = buildIndex;
    if (buildIndex == -1)
        index = settings != nullptr ? settings->GetSceneIndex(name) : -1;
    else if (buildIndex < 0 || buildIndex >= sceneCount)
        return false;
    if (index >= 0 && index < sceneCount)
    {
        out.path = settings->scenes[(size_t)index];
        out.levelFilePath = settings->GetLevelName(index);
        out.buildIndex = index;
    }
    if (out.path.empty() && out.levelFilePath.empty())
        return false;
    out.sharedAssetsPath = Format("sharedassets%d.assets", out.buildIndex);
    return true;
}

// [SECTION] Construction
RuntimeSceneManager::RuntimeSceneManager()
    : m_Scenes(kMemDynamicArray)
    , m_LoadingScenes(kMemDynamicArray)
    , m_ActiveScene(nullptr)
    , m_IntegrationStack(kMemDynamicArray)
    , m_DontDestroyOnLoadScene(nullptr)
{
    m_DontDestroyOnLoadScene = MORVA_NEW(MorvaScene, kMemSceneManager)(
        NewSceneHandle(), kMemSceneManager, core::string("DontDestroyOnLoad"), core::string(), -1);
    m_DontDestroyOnLoadScene->SetLoadState(kSceneLoaded);
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneUnloaded.Register(OnSceneUnloaded);
    callbacks.activeSceneChanged.Register(OnActiveSceneChanged);
    callbacks.collectUnreferencedAssetRoots.Register(MarkLevelManagers);
}

RuntimeSceneManager::~RuntimeSceneManager()
{
    EngineCallbacks& callbacks = GetEngineCallbacks();
    callbacks.sceneUnloaded.Unregister(OnSceneUnloaded);
    callbacks.activeSceneChanged.Unregister(OnActiveSceneChanged);
    callbacks.collectUnreferencedAssetRoots.Unregister(MarkLevelManagers);
    for (MorvaScene* scene : m_LoadingScenes)
        scene->Release();
    for (MorvaScene* scene : m_Scenes)
        scene->Release();
    m_DontDestroyOnLoadScene->Release();
}

void RuntimeSceneManager::OnSceneUnloaded(int32_t handle)
{
    if (s_NotificationReceiver != nullptr)
        s_NotificationReceiver->SceneUnloaded(handle);
}

void RuntimeSceneManager::OnActiveSceneChanged(MorvaScene* previous, MorvaScene* current)
{
    if (s_NotificationReceiver != nullptr)
        s_NotificationReceiver->ActiveSceneChanged(previous != nullptr ? previous->GetHandle() : 0,
                                                   current != nullptr ? current->GetHandle() : 0);
}

void RuntimeSceneManager::MarkLevelManagers(UnreferencedAssetCollector& collector)
{
    if (s_SceneManager == nullptr)
        return;
    for (MorvaScene* scene : s_SceneManager->m_Scenes)
    {
        for (int index = 0; index < kSceneLevelManagerCount; ++index)
            MarkInstanceID(scene->GetLevelManagerID(index), collector);
    }
}

MorvaScene* RuntimeSceneManager::NewScene(MemLabelIdentifier label, const core::string& path,
                                          const core::string& sharedAssetsPath, int32_t buildIndex)
{
    MorvaScene* scene = MORVA_NEW(MorvaScene, kMemSceneManager)(NewSceneHandle(), label, path, sharedAssetsPath, buildIndex);
    m_Scenes.push_back(scene);
    return scene;
}

// [SECTION] Queries
MorvaScene* RuntimeSceneManager::FindSceneByHandle(int32_t handle)
{
    for (MorvaScene* scene : m_Scenes)
    {
        if (scene->GetHandle() == handle)
            return scene;
    }
    return m_DontDestroyOnLoadScene->GetHandle() == handle ? m_DontDestroyOnLoadScene : nullptr;
}

MorvaScene* RuntimeSceneManager::FindSceneByPath(const core::string& path)
{
    for (MorvaScene* scene : m_Scenes)
    {
        if (scene->GetPath() == path)
            return scene;
    }
    return nullptr;
}

MorvaScene* RuntimeSceneManager::FindSceneByName(const core::string& name)
{
    // A name never holds '/': a text with one can only name a path.
    const bool isPath = name.find('/') != core::string::npos;
    for (MorvaScene* scene : m_Scenes)
    {
        if (EqualsIgnoringAsciiCase(isPath ? scene->GetPath() : scene->GetName(), name))
            return scene;
    }
    return nullptr;
}

MorvaScene* RuntimeSceneManager::FindSceneByBuildIndex(int32_t buildIndex)
{
    for (MorvaScene* scene : m_Scenes)
    {
        if (scene->GetBuildIndex() == buildIndex)
            return scene;
    }
    return nullptr;
}

void RuntimeSceneManager::CollectLoadedScenes(dynamic_array<MorvaScene*>& out) const
{
    for (MorvaScene* scene : m_Scenes)
    {
        if (scene->GetLoadState() != kSceneNotLoaded)
            out.push_back(scene);
    }
}

MorvaScene* RuntimeSceneManager::GetSceneForNewRoots() const
{
    if (m_ActiveScene != nullptr)
        return m_ActiveScene;
    return GetIntegratingScene();
}

// [SECTION] Loading
LoadSceneOperation* RuntimeSceneManager::LoadSceneByNameOrIndex(const core::string& name, int32_t buildIndex,
                                                                int32_t mode, bool needsImmediateCompletion)
{
    ResolvedSceneFiles files;
    if (ResolveSceneFiles(name, buildIndex, files))
        return BeginLoadScene(files, mode, needsImmediateCompletion);
    if (buildIndex >= 0)
        ErrorString(Format("Scene with build index: %d couldn't be loaded because it has not been added to the build "
                           "settings.\nTo add a scene to the build settings use the menu File->Build Settings...",
                           buildIndex)
                        .c_str());
    else if (!name.empty())
        ErrorString(Format("Scene '%s' couldn't be loaded because it has not been added to the build settings or the "
                           "AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                           "File->Build Settings...",
                           name.c_str())
                        .c_str());
    else
        ErrorString(Format("Cannot load scene: Invalid scene name (empty string) and invalid build index %d", buildIndex)
                        .c_str());
    return nullptr;
}

LoadSceneOperation* RuntimeSceneManager::BeginLoadScene(const ResolvedSceneFiles& files, int32_t mode,
                                                        bool needsImmediateCompletion, MorvaScene** sceneOut)
{
    MorvaScene* scene = NewScene(kMemSceneLoad, files.path, files.sharedAssetsPath, files.buildIndex);
    LoadSceneOperation* operation = nullptr;
    QueueSceneLoad(*scene, files.levelFilePath, mode, needsImmediateCompletion, operation);
    if (sceneOut != nullptr)
        *sceneOut = scene;
    return operation;
}

void RuntimeSceneManager::QueueSceneLoad(MorvaScene& scene, const core::string& levelFilePath, int32_t mode,
                                         bool needsImmediateCompletion, LoadSceneOperation*& operationOut)
{
    LoadSceneOperation* operation =
        new LoadSceneOperation(scene, levelFilePath, mode, needsImmediateCompletion);
    scene.SetLoadState(kSceneLoading);
    scene.Retain();
    m_LoadingScenes.push_back(&scene);
    GetPreloadManager().Enqueue(operation);
    if (mode == kSceneLoadSingle)
    {
        // Queued behind the scene, so it runs once the new scene is in.
        if (UnloadUnusedAssetsOperation* unload = QueueUnloadUnusedAssets(1))
            unload->Release();
    }
    operationOut = operation;
}

MorvaScene* RuntimeSceneManager::LoadSceneNow(const ResolvedSceneFiles& files, int32_t mode)
{
    MorvaScene* scene = nullptr;
    LoadSceneOperation* operation = BeginLoadScene(files, mode, true, &scene);
    GetPreloadManager().CompleteAll();
    if (operation != nullptr)
        operation->Release();
    return scene;
}

// [SECTION] Scenes without files and the active scene
MorvaScene* RuntimeSceneManager::CreateEmptyScene()
{
    MorvaScene* scene = NewScene(kMemSceneManager, core::string(), core::string(), -1);
    scene->CreateMissingLevelManagers();
    scene->SetLoadState(kSceneLoaded);
    return scene;
}

MorvaScene* RuntimeSceneManager::CreateAndActivateEmptyScene()
{
    MorvaScene* scene = CreateEmptyScene();
    MakeActiveScene(scene);
    return scene;
}

bool RuntimeSceneManager::MakeActiveScene(MorvaScene* scene)
{
    if (scene == nullptr || scene->GetLoadState() != kSceneLoaded || scene == m_ActiveScene)
        return false;
    MorvaScene* previous = m_ActiveScene;
    m_ActiveScene = scene;
    scene->InstallLevelManagers();
    GetEngineCallbacks().activeSceneChanged.Invoke(previous, scene);
    return true;
}

void RuntimeSceneManager::PushIntegratingScene(MorvaScene& scene)
{
    m_IntegrationStack.push_back(&scene);
}

void RuntimeSceneManager::FinishSceneLoad(MorvaScene& scene, int32_t mode)
{
    if (!m_IntegrationStack.empty())
        m_IntegrationStack.back()->SetLoadState(kSceneLoaded);
    for (size_t i = 0; i < m_LoadingScenes.size(); ++i)
    {
        if (m_LoadingScenes[i] == &scene)
        {
            m_LoadingScenes.erase(m_LoadingScenes.begin() + i);
            scene.Release();
            break;
        }
    }
    if (!m_IntegrationStack.empty())
        m_IntegrationStack.pop_back();
    if (m_ActiveScene == nullptr)
        MakeActiveScene(&scene);
    if (s_NotificationReceiver != nullptr)
        s_NotificationReceiver->SceneLoaded(scene.GetHandle(), mode);
}

// [SECTION] Unloading
bool RuntimeSceneManager::CanUnloadScene(MorvaScene* scene) const
{
    bool listed = false;
    for (MorvaScene* candidate : m_Scenes)
        listed = listed || candidate == scene;
    if (!listed)
        return false;
    switch (scene->GetLoadState())
    {
        case kSceneNotLoaded: return true;
        case kSceneLoaded: break;
        default: return false;
    }
    for (MorvaScene* other : m_Scenes)
    {
        if (other != scene && other->GetLoadState() == kSceneLoaded)
            return true;
    }
    WarningString(Format("Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
                         "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.",
                         scene->GetPath().c_str(), scene->GetBuildIndex())
                      .c_str());
    return false;
}

UnloadSceneOperation* RuntimeSceneManager::BeginUnloadScene(MorvaScene* scene)
{
    if (!CanUnloadScene(scene))
        return nullptr;
    UnloadSceneOperation* operation = new UnloadSceneOperation(scene->GetHandle());
    scene->SetLoadState(kSceneUnloading);
    GetPreloadManager().Enqueue(operation);
    return operation;
}

bool RuntimeSceneManager::UnloadSceneNow(MorvaScene* scene)
{
    if (!CanUnloadScene(scene))
        return false;
    scene->SetLoadState(kSceneUnloading);
    UnloadSceneContents(*scene);
    RemoveScene(scene);
    return true;
}

void RuntimeSceneManager::UnloadSceneContents(MorvaScene& scene)
{
    if (&scene == m_ActiveScene)
    {
        for (MorvaScene* other : m_Scenes)
        {
            if (other != &scene && other->GetLoadState() == kSceneLoaded)
            {
                MakeActiveScene(other);
                break;
            }
        }
    }
    scene.DestroyRoots();
    GetEngineCallbacks().sceneUnloaded.Invoke(scene.GetHandle());
    scene.DestroyLevelManagers();
    scene.SetLoadState(kSceneNotLoaded);
}

bool RuntimeSceneManager::RemoveScene(MorvaScene* scene)
{
    for (size_t i = 0; i < m_Scenes.size(); ++i)
    {
        if (m_Scenes[i] == scene)
        {
            m_Scenes.erase(m_Scenes.begin() + i);
            if (m_ActiveScene == scene)
                m_ActiveScene = nullptr;  // no dangling active scene once it is freed
            scene->Release();
            return true;
        }
    }
    return false;
}

void RuntimeSceneManager::UnloadAllScenes(dynamic_array<int32_t>* droppedHandles)
{
    for (MorvaScene* scene : m_Scenes)
    {
        if (scene->GetLoadState() != kSceneLoaded)
            continue;
        if (droppedHandles != nullptr)
            droppedHandles->push_back(scene->GetHandle());
        else
            GetEngineCallbacks().sceneUnloaded.Invoke(scene->GetHandle());
    }
    dynamic_array<MorvaScene*> kept(kMemDynamicArray);
    for (MorvaScene* scene : m_Scenes)
    {
        switch (scene->GetLoadState())
        {
            case kSceneLoading:
                kept.push_back(scene);
                continue;
            case kSceneLoaded:
                scene->DestroyLevelManagers();
                scene->DetachRoots();
                break;
            default:
                break;
        }
        scene->Release();
    }
    m_Scenes.swap(kept);
    m_ActiveScene = nullptr;
}

void RuntimeSceneManager::AbortLoadingScenes()
{
    dynamic_array<MorvaScene*> loading(kMemDynamicArray);
    loading.swap(m_LoadingScenes);
    for (MorvaScene* scene : loading)
    {
        // The scene list still holds its own reference, so the scene lives on here.
        scene->Release();
        UnloadSceneContents(*scene);
        RemoveScene(scene);
    }
}

// [SECTION] Roots and permanence
bool RuntimeSceneManager::MakeDontDestroyOnLoad(Object* object)
{
    if (object == nullptr)
        return false;
    GameObject* gameObject = nullptr;
    if (object->Is<GameObject>())
        gameObject = static_cast<GameObject*>(object);
    else if (object->Is<Morva::Component>())
        gameObject = static_cast<Morva::Component*>(object)->GetGameObjectPtr();
    if (gameObject == nullptr)
        return false;
    Transform* transform = gameObject->QueryTransform();
    if (transform == nullptr || transform->GetParent() != nullptr)
    {
        WarningString("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects.");
        return false;
    }
    HookRemoveRoot(*transform);
    m_DontDestroyOnLoadScene->AddRoot(*transform);
    return true;
}

void RuntimeSceneManager::MergeScenes(MorvaScene* source, MorvaScene* destination)
{
    if (source == nullptr || destination == nullptr || source == destination)
        return;
    for (TransformSceneRootNode* node = source->GetRoots().front(); node != nullptr; node = source->GetRoots().next(*node))
        node->GetOwner()->SetSceneOfRoot(destination);
    destination->GetRoots().append(source->GetRoots());
    GetEngineCallbacks().scenesMerged.Invoke(source, destination);
    UnloadSceneNow(source);
}

// [SECTION] The instance
void CreateSceneManager()
{
    if (s_SceneManager != nullptr)
        return;
    s_SceneManager = MORVA_NEW(RuntimeSceneManager, kMemSceneManager)();
    SetTransformSceneRootHooks(&kRootHooks);
    SetDropLoadedScenesFunction(DropLoadedScenes);
}

void DestroySceneManager()
{
    if (s_SceneManager == nullptr)
        return;
    SetDropLoadedScenesFunction(nullptr);
    SetTransformSceneRootHooks(nullptr);
    MORVA_DELETE(s_SceneManager, kMemSceneManager);
    s_SceneManager = nullptr;
}

RuntimeSceneManager& GetSceneManager()
{
    return *s_SceneManager;
}

RuntimeSceneManager* GetSceneManagerPtr()
{
    return s_SceneManager;
}
