#pragma once
// [SECTION] What the loader asks of asynchronous texture uploads.
// Textures and their upload manager sit above the object model, so the rendering library
// installs these functions at start-up and removes them at shut-down. Without them no
// object has a pending upload, every fence counts as passed and integration steps run no
// upload pass.

#include <stdint.h>

class Object;

struct SceneUploadHooks
{
    // The (fence holder, fence value) an object recorded when it queued its upload; false,
    // and (null, 0), when it has none pending.
    bool (*getPendingUpload)(Object* object, void*& fenceHolder, int32_t& fenceValue);
    // True once the holder no longer shows that value.
    bool (*isUploadFencePassed)(void* fenceHolder, int32_t fenceValue);
    // The upload pass run at each integration step.
    void (*frameStep)();
};

// Null removes them. The hooks must outlive their installation.
void SetSceneUploadHooks(const SceneUploadHooks* hooks);
const SceneUploadHooks* GetSceneUploadHooks();
