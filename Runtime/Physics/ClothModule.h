#pragma once
// [SECTION] ClothModule: the cloth module (ICloth, module 4 of the module list).
// Keeps the cloth scene (one kit cloth scene for every Morva::Cloth, made on first use) and
// runs the cloth frame: the begin phase (player-loop slot 108, after the late update) smooths
// the frame time (0.7 new, 0.3 previous) and, with a cloth scene, collects the renderers
// that carry a cloth and schedules one job on the engine's job system; the job skins them,
// hands each its skinned vertices as targets, advances the scene by the smoothed time (not
// at all for a delta time of 0 or outside play) and writes the particles back into the
// skinned vertices; it releases a scene left without cloths instead. The end phase (slot
// 109, before rendering) or WaitForSimulation joins the job and uploads the renderers'
// vertices, so the main thread never reads particles the job writes. Main thread, but for
// the job.

#include <stddef.h>

#include "Runtime/Core/Startup/ICloth.h"

class Mutex;

class ClothModule final : public ICloth
{
public:
    physicskit::ClothScene* GetClothScene() override;
    void SetGravity(const Vector3f& gravity) override;
    void SkinnedVerticesReady(Morva::Cloth& cloth, uint8_t* positions, uint8_t* normals, uint8_t* tangents,
                              uint32_t stride, bool writeBackNow) override;
    bool CheckMeshChanged(Morva::Cloth& cloth, SkinnedMeshRenderer& renderer) override;
    void WaitForSimulation() override;
    void UpdateCollisionSpheres(Morva::Cloth& cloth) override;
    void Initialize() override;
    void SceneCreated() override;
    void SceneReleased() override;
    AABB GetClothBounds(Morva::Cloth& cloth) override;
};

// Held while a cloth releases its kit cloth and while the cloth scene is released.
Mutex& GetClothLock();

// The two player-loop phases (slots 108 and 109).
void ClothFrameBegin();
void ClothFrameEnd();
// For checks: the time step the next simulation takes, and whether the cloth scene exists.
float GetClothSmoothedFrameTime();
bool HasClothScene();
// Frame time 0 and no cloth scene (released without simulating), for tests between cases.
void ResetClothFrameState();

// The module's hooks (module 4 of the module list).
void InitializeClothModule();
void CleanupClothModule();
