#pragma once
// [SECTION] What managed code is told about scenes.
// The scripting bridge implements this receiver and forwards each call to the managed scene
// manager; tests install a recorder. Without a receiver nothing is told. Main thread.

#include <stdint.h>

class SceneNotificationReceiver
{
public:
    virtual ~SceneNotificationReceiver() {}
    virtual void SceneLoaded(int32_t sceneHandle, int32_t loadMode) = 0;
    virtual void SceneUnloaded(int32_t sceneHandle) = 0;
    // previousHandle is 0 when no scene was active.
    virtual void ActiveSceneChanged(int32_t previousHandle, int32_t newHandle) = 0;
};

// Null removes it; the caller keeps ownership.
void SetSceneNotificationReceiver(SceneNotificationReceiver* receiver);
SceneNotificationReceiver* GetSceneNotificationReceiver();
