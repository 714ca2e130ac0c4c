#pragma once
// [SECTION] UnloadSceneOperation: a scene's unloading through the preload manager.
// Nothing happens on the loading thread; the main-thread integration unloads the scene
// found by its handle (nothing when it is gone by then).

#include <stdint.h>

#include "Runtime/Objects/Scenes/PreloadManager.h"

class UnloadSceneOperation : public PreloadManagerOperation
{
public:
    explicit UnloadSceneOperation(int32_t sceneHandle) : m_SceneHandle(sceneHandle) {}

    void Perform() override {}
    void IntegrateOnMainThread() override;

    int32_t GetSceneHandle() const { return m_SceneHandle; }

private:
    int32_t m_SceneHandle;
};
