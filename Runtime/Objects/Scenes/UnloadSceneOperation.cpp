#include "Runtime/Objects/Scenes/UnloadSceneOperation.h"

#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"

void UnloadSceneOperation::IntegrateOnMainThread()
{
    if (RuntimeSceneManager* manager = GetSceneManagerPtr())
    {
        if (MorvaScene* scene = manager->FindSceneByHandle(m_SceneHandle))
        {
            manager->UnloadSceneContents(*scene);
            manager->RemoveScene(scene);
        }
    }
    SetProgress(1.0f);
}
