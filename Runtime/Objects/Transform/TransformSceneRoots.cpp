/*
 * Forwards scene lookups and root-list changes to the installed hook table, testing both the table
 * and the wanted entry, so a partly filled table answers null or does nothing.
 */
#include "Runtime/Objects/Transform/TransformSceneRoots.h"

#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    // The caller's own table is kept by pointer, not copied, so it must outlive its installation.
    const TransformSceneRootHooks* s_Hooks = nullptr;
}

void SetTransformSceneRootHooks(const TransformSceneRootHooks* hooks)
{
    s_Hooks = hooks;
}

MorvaScene* GetSceneBeingLoaded()
{
    return s_Hooks != nullptr && s_Hooks->getLoadingScene != nullptr ? s_Hooks->getLoadingScene() : nullptr;
}

MorvaScene* GetCurrentScene()
{
    return s_Hooks != nullptr && s_Hooks->getCurrentScene != nullptr ? s_Hooks->getCurrentScene() : nullptr;
}

void AddRootToScene(MorvaScene& scene, Transform& root)
{
    if (s_Hooks != nullptr && s_Hooks->addRoot != nullptr)
        s_Hooks->addRoot(scene, root);
}

void RemoveRootFromScene(Transform& root)
{
    // A transform in no list stops here, before hook or fallback.
    if (!root.IsSceneRoot())
        return;
    if (s_Hooks != nullptr && s_Hooks->removeRoot != nullptr)
    {
        s_Hooks->removeRoot(root);
        return;
    }
    // Linked by a scene manager that has gone since: the transform still leaves.
    root.GetSceneRootNode().RemoveFromList();
    root.SetSceneOfRoot(nullptr);
}
