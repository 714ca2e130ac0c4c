#include "Runtime/Objects/Scenes/SceneLoadReset.h"

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"

namespace
{
    enum : int { kResetDontSaveFlag = 4 };
}

void ResetAfterSceneLoad()
{
    GetEngineCallbacks().resetAfterSceneLoad.Invoke();
    GameManager* manager = GetGameManagerIfExists(kDelayedCallManagerSlot);
    if (manager != nullptr && manager->Is<DelayedCallManager>())
        static_cast<DelayedCallManager*>(manager)->Update(kDelayedCallAfterLevelLoad);
}

void CollectSceneGameObjectsToDestroy(dynamic_array<int32_t>& instanceIDs)
{
    dynamic_array<Object*> gameObjects(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<GameObject>(), gameObjects);
    for (Object* object : gameObjects)
    {
        if (!object->IsPersistent() && (object->GetHideFlags() & kResetDontSaveFlag) == 0)
            instanceIDs.push_back(object->GetInstanceID());
    }
}
