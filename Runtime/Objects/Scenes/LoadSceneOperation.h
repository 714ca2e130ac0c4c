#pragma once
// [SECTION] LoadSceneOperation: one scene's load through the preload manager.
// Perform (loading thread) reads the preload list, the shared-assets file and the level
// file's objects; the objects that are not integrated incrementally wait in the scene's
// awake queue. IntegrateOnMainThread registers and wakes them and makes the scene loaded,
// in mode single (the previous world is destroyed, DontDestroyOnLoad objects spared),
// additive or first scene. With scene activation not allowed the operation stays at
// progress 0.9 and holds back every later operation.

#include <stdint.h>

#include "Runtime/Core/Startup/CallbackArray.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Scenes/LoadOperation.h"

class MorvaScene;

// Times in milliseconds.
struct SceneLoadTimes
{
    int32_t buildIndex;
    float performMs;
    float integrateMs;
    float incrementalIntegrateMs;
    float totalMs;
};
// (times, scene name); the performance reporting service subscribes.
CallbackArray<const SceneLoadTimes*, const char*>& GetSceneLoadTimeCallbacks();

class LoadSceneOperation : public LoadOperation
{
public:
    // Takes one reference of the scene.
    LoadSceneOperation(MorvaScene& scene, const core::string& levelFilePath, int32_t mode,
                       bool needsImmediateCompletion);
    ~LoadSceneOperation() override;

    bool GetAllowSceneActivation() override { return m_AllowSceneActivation != 0; }
    void SetAllowSceneActivation(bool allow) override { m_AllowSceneActivation = allow ? 1 : 0; }
    bool NeedsImmediateCompletion() override { return m_NeedsImmediateCompletion != 0; }
    void ReportTimings(float performMs, float integrateMs, float incrementalMs, float totalMs) override;
    void Perform() override;
    bool IntegrateIncrementally(int budgetMs) override;
    void IntegrateOnMainThread() override;

    MorvaScene& GetScene() const { return *m_Scene; }
    int32_t GetLoadMode() const { return m_LoadMode; }
    const core::string& GetLevelFilePath() const { return m_LevelFilePath; }

private:
    void IntegrateSingle();
    void IntegrateAdditive();
    void IntegrateFirstScene();
    void AwakeAndFinishLevel();
    void AwakeSceneObjects();
    void ReleaseLoadResources();

    MorvaScene* m_Scene;
    core::string m_LevelFilePath;
    AwakeFromLoadQueue m_AwakeQueue;
    int32_t m_LoadMode;
    uint8_t m_AllowSceneActivation;
    uint8_t m_ActivationPassTaken;
    uint8_t m_NeedsImmediateCompletion;
};
