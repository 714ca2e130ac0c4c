#pragma once
// [SECTION] MorvaScene: one loaded or loading scene.
// A scene owns the list of its root transforms and the instance IDs of its four level
// managers. It is reference counted (the scene list, the loading list and each load
// operation hold one); the count is atomic because load operations live on the loading
// thread. Everything else is main-thread state.

#include <stdint.h>

#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Threads/ThreadSharedObject.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/CoreString.h"

class AwakeFromLoadQueue;
class LevelGameManager;
class Transform;
class TransformSceneRootNode;

enum SceneLoadState : int32_t
{
    kSceneNotLoaded = 0,
    kSceneLoading = 1,
    kSceneLoaded = 2,
    kSceneUnloading = 3,
};

// The four level managers, in the order of their game-manager slots (25 to 28).
enum { kSceneLevelManagerCount = 4 };

class MorvaScene : public ThreadSharedObject
{
public:
    MorvaScene(int32_t handle, MemLabelIdentifier objectLabel, const core::string& path,
               const core::string& sharedAssetsPath, int32_t buildIndex);

    // At zero the scene is destroyed and freed (label "SceneManager").
    void Release() { ThreadSharedObject::Release(kMemSceneManager); }
    int32_t GetRefCount() const { return GetReferenceCount(); }

    int32_t GetHandle() const { return m_Handle; }
    MemLabelIdentifier GetObjectLabel() const { return m_ObjectLabel; }
    const core::string& GetPath() const { return m_Path; }
    // The path's last component without its extension.
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsPath() const { return m_SharedAssetsPath; }
    int32_t GetBuildIndex() const { return m_BuildIndex; }
    int32_t GetLoadState() const { return m_LoadState; }
    void SetLoadState(int32_t state) { m_LoadState = state; }

    // [SECTION] Level managers (index 0..3 = slot - 25)
    int32_t GetLevelManagerID(int index) const { return m_LevelManagers[index]; }
    void SetLevelManagerID(int index, int32_t instanceID) { m_LevelManagers[index] = instanceID; }
    // Slot 25 to 28; null when absent or out of range.
    LevelGameManager* GetLevelManager(int slot) const;
    // Finds the four managers among the awake queue's objects (first of each class wins);
    // creates those that are missing. A null queue creates all four.
    void FindLevelManagers(const AwakeFromLoadQueue* queue);
    void CreateMissingLevelManagers();
    // The existing ones go into game-manager slots 25 to 28; missing ones leave the slot.
    void InstallLevelManagers() const;
    void DestroyLevelManagers();

    // [SECTION] Roots (main thread)
    List<TransformSceneRootNode>& GetRoots() { return m_Roots; }
    Transform* GetFirstRoot() const;
    int CountRoots() const;
    void AddRoot(Transform& root);
    // Unlinks every root and clears each one's scene.
    void DetachRoots();
    // Destroys each root's game object at once until no root is left.
    void DestroyRoots();

    // Owners go through Release.
    ~MorvaScene() override;

private:

    int32_t m_Handle;
    MemLabelIdentifier m_ObjectLabel;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssetsPath;
    int32_t m_BuildIndex;
    int32_t m_LoadState;
    int32_t m_LevelManagers[kSceneLevelManagerCount];
    List<TransformSceneRootNode> m_Roots;
};

// The path's last component ('/' separated) without its extension.
core::string SceneNameFromPath(const core::string& path);
