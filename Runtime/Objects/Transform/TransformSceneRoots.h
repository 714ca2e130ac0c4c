#pragma once
// [SECTION] What transforms ask of the scene manager about root lists.
// A root transform is linked into its scene's list of roots (the link and the scene
// pointer live in the transform). The scene manager installs its answers with
// SetTransformSceneRootHooks; until it does (no scene manager), there is no scene: the
// getters answer null and nothing joins a root list. Main thread only.

class MorvaScene;
class Transform;

struct TransformSceneRootHooks
{
    // The top of the loading stack, or null.
    MorvaScene* (*getLoadingScene)();
    // The current (active) scene, or null.
    MorvaScene* (*getCurrentScene)();
    // Links the root into the scene's list and sets its scene.
    void (*addRoot)(MorvaScene& scene, Transform& root);
    // Unlinks the root from its scene's list and clears its scene.
    void (*removeRoot)(Transform& root);
};

// Null removes the hooks.
void SetTransformSceneRootHooks(const TransformSceneRootHooks* hooks);

MorvaScene* GetSceneBeingLoaded();
MorvaScene* GetCurrentScene();
void AddRootToScene(MorvaScene& scene, Transform& root);
// Nothing for a transform in no root list.
void RemoveRootFromScene(Transform& root);
