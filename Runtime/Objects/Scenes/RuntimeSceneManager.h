#pragma once
// [SECTION] RuntimeSceneManager: the loaded and loading scenes.
// Keeps the scenes in creation order, the scenes whose load is queued or running, the
// active scene, the stack of scenes whose final integration runs (the top receives new
// roots) and the permanent "DontDestroyOnLoad" scene, which is never in the list, never
// unloaded and always loaded. Main thread, except the scenes' reference counts.
//
// Sections: resolution, loading, unloading, queries, roots and permanence, the instance.

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"

class LoadSceneOperation;
class Object;
class UnloadSceneOperation;

enum SceneLoadMode : int32_t
{
    kSceneLoadSingle = 0,
    kSceneLoadAdditive = 1,
    kSceneLoadFirstScene = 2,
};

// [SECTION] Resolution
struct ResolvedSceneFiles
{
    core::string path;
    core::string levelFilePath;
    core::string sharedAssetsPath;
    int32_t buildIndex = -1;
};
// A name (buildIndex -1) or a build index to the scene's files; false when unresolved.
bool ResolveSceneFiles(const core::string& name, int32_t buildIndex, ResolvedSceneFiles& out);

class RuntimeSceneManager
{
public:
    RuntimeSceneManager();
    virtual ~RuntimeSceneManager();
    RuntimeSceneManager(const RuntimeSceneManager&) = delete;
    RuntimeSceneManager& operator=(const RuntimeSceneManager&) = delete;

    // [SECTION] Queries
    // The list, then the permanent scene.
    virtual MorvaScene* FindSceneByHandle(int32_t handle);
    MorvaScene* FindSceneByPath(const core::string& path);
    // A text without '/' is compared with each scene's name, one with '/' with its path;
    // equal length, ASCII case ignored.
    MorvaScene* FindSceneByName(const core::string& name);
    MorvaScene* FindSceneByBuildIndex(int32_t buildIndex);
    // Every scene not in state 0, in list order.
    void CollectLoadedScenes(dynamic_array<MorvaScene*>& out) const;
    int GetSceneCount() const { return (int)m_Scenes.size(); }
    MorvaScene* GetSceneAt(int index) const { return m_Scenes[index]; }
    MorvaScene* GetActiveScene() const { return m_ActiveScene; }
    MorvaScene& GetDontDestroyOnLoadScene() { return *m_DontDestroyOnLoadScene; }
    int GetLoadingSceneCount() const { return (int)m_LoadingScenes.size(); }
    // The active scene, else the top of the integration stack, else null.
    MorvaScene* GetSceneForNewRoots() const;
    MorvaScene* GetIntegratingScene() const { return m_IntegrationStack.empty() ? nullptr : m_IntegrationStack.back(); }

    // [SECTION] Loading
    // Resolves and queues; logs and returns null when unresolved. The caller owns one
    // reference of the operation.
    LoadSceneOperation* LoadSceneByNameOrIndex(const core::string& name, int32_t buildIndex, int32_t mode,
                                               bool needsImmediateCompletion);
    LoadSceneOperation* BeginLoadScene(const ResolvedSceneFiles& files, int32_t mode, bool needsImmediateCompletion,
                                       MorvaScene** sceneOut = nullptr);
    // Loaded when it returns.
    MorvaScene* LoadSceneNow(const ResolvedSceneFiles& files, int32_t mode);
    // A loaded scene without files, with four new level managers.
    MorvaScene* CreateEmptyScene();
    MorvaScene* CreateAndActivateEmptyScene();
    // Only a loaded scene that is not active yet.
    bool MakeActiveScene(MorvaScene* scene);

    // Called by the scene's load operation.
    void PushIntegratingScene(MorvaScene& scene);
    void FinishSceneLoad(MorvaScene& scene, int32_t mode);

    // [SECTION] Unloading
    bool CanUnloadScene(MorvaScene* scene) const;
    // Null when it may not be unloaded. The caller owns one reference of the operation.
    UnloadSceneOperation* BeginUnloadScene(MorvaScene* scene);
    bool UnloadSceneNow(MorvaScene* scene);
    void UnloadSceneContents(MorvaScene& scene);
    bool RemoveScene(MorvaScene* scene);
    // The world clean-up's drop: loading scenes stay, the others go; no scene is active.
    // With droppedHandles the handles of the loaded scenes are appended instead of the
    // scene-unloaded callbacks being invoked.
    void UnloadAllScenes(dynamic_array<int32_t>* droppedHandles = nullptr);
    // Engine quit: no scene is left loading.
    void AbortLoadingScenes();

    // [SECTION] Roots and permanence
    // A root game object, or a component of one, moves with its hierarchy to the permanent
    // scene.
    bool MakeDontDestroyOnLoad(Object* object);
    // The source's roots go, in order, to the end of the destination's; the source unloads.
    virtual void MergeScenes(MorvaScene* source, MorvaScene* destination);

private:
    static void OnSceneUnloaded(int32_t handle);
    static void OnActiveSceneChanged(MorvaScene* previous, MorvaScene* current);
    static void MarkLevelManagers(class UnreferencedAssetCollector& collector);
    MorvaScene* NewScene(MemLabelIdentifier label, const core::string& path, const core::string& sharedAssetsPath,
                         int32_t buildIndex);
    void QueueSceneLoad(MorvaScene& scene, const core::string& levelFilePath, int32_t mode,
                        bool needsImmediateCompletion, LoadSceneOperation*& operationOut);

    dynamic_array<MorvaScene*> m_Scenes;
    dynamic_array<MorvaScene*> m_LoadingScenes;
    MorvaScene* m_ActiveScene;
    dynamic_array<MorvaScene*> m_IntegrationStack;
    MorvaScene* m_DontDestroyOnLoadScene;
};

// [SECTION] The instance
// Creates the manager and installs its root hooks and its drop of the loaded scenes.
void CreateSceneManager();
void DestroySceneManager();
RuntimeSceneManager& GetSceneManager();
// Null without a manager.
RuntimeSceneManager* GetSceneManagerPtr();

// A fresh scene handle (never 0).
int32_t NewSceneHandle();
