/*
 * Drives the cloth simulation through file-level state: one scene, one renderer list and one job
 * fence. ClothFrameBegin fills the list and schedules ClothJob; ClothFrameEnd joins the job,
 * uploads the vertices and empties the list. Between the two the job works on the list and may
 * release the scene and null s_ClothScene, so code that makes or releases the scene on the main
 * thread joins first. GetClothScene makes the scene on demand, and it goes either in the job, once
 * no cloth is left in it, or in SceneReleased.
 */
#include "Runtime/Physics/ClothModule.h"

#include "Platform/PhysicsKit/PhysicsKitCloth.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRenderer.h"
#include "Runtime/Mesh/Renderers/SkinnedMeshRendererManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Physics/Cloth.h"
#include "Runtime/Physics/PhysicsKitBridge.h"
#include "Runtime/Physics/PhysicsManager.h"

namespace
{
    enum
    {
        kClothModuleNumber = 4,
        kClothFrameBeginSlot = 108,
        kClothFrameEndSlot = 109,
        // The stack array serves up to 249 actors: a count of 250 or more goes to the heap.
        kClothActorsOnStack = 250,
    };
    const float kClothNewFrameWeight = 0.7f;
    const float kClothPreviousFrameWeight = 0.3f;

    ClothModule* s_ClothModule = nullptr;
    physicskit::ClothScene* s_ClothScene = nullptr;
    float s_SmoothedFrameTime = 0.0f;
    Mutex s_ClothLock;
    JobFence s_ClothJobFence;

    // One task serves every step. That works because ClothFrameBegin joins the previous job before
    // it schedules another, so two steps never share it.
    CompletionTask& ClothCompletionTask()
    {
        static CompletionTask s_Task;
        return s_Task;
    }

    // The renderers of this frame's cloth job: filled by the begin phase, read by the job,
    // freed by the end phase.
    dynamic_array<SkinnedMeshRenderer*>& ClothRenderers()
    {
        static dynamic_array<SkinnedMeshRenderer*> s_Renderers(kMemPhysics);
        return s_Renderers;
    }

    void SimulateClothScene(physicskit::ClothScene& scene)
    {
        // A paused frame skips only the step. The fetch and the write-back below still run, so the
        // vertices the job has just skinned get the particles of the last step.
        if (IsWorldPlayingThisFrame() && GetTimeManager().GetDeltaTime() > 0.0f)
        {
            CompletionTask& completion = ClothCompletionTask();
            completion.Prepare(*scene.getTaskManager());
            if (scene.simulate(s_SmoothedFrameTime, &completion))
            {
                completion.removeReference();
                completion.Wait();
            }
        }
        scene.fetchResults(true);
        const uint32_t count = scene.getNbActors();
        physicskit::Cloth* onStack[kClothActorsOnStack];
        dynamic_array<physicskit::Cloth*> onHeap(kMemTempJobAlloc);
        physicskit::Cloth** actors = onStack;
        if (count >= kClothActorsOnStack)
        {
            // The entries may stay unfilled because the loop below reads only the number that
            // getActors reports.
            onHeap.resize_without_fill(count);
            actors = onHeap.data();
        }
        const uint32_t listed = scene.getActors(actors, count);
        for (uint32_t i = 0; i < listed; ++i)
            if (Morva::Cloth* cloth = static_cast<Morva::Cloth*>(actors[i]->userData))
                cloth->WriteBackParticles();
    }

    // The argument is unused; the job reads s_ClothScene itself. ClothFrameBegin schedules it only
    // when that is set, and the main thread joins before it releases the scene.
    void ClothJob(void*)
    {
        dynamic_array<SkinnedMeshRenderer*>& renderers = ClothRenderers();
        if (!renderers.empty())
            SkinClothRenderers(renderers.data(), renderers.size());
        // Checked before the empty list: the last cloth gone leaves no renderer to list.
        if (s_ClothScene->getNbActors() == 0)
        {
            Mutex::AutoLock lock(s_ClothLock);
            s_ClothScene->release();
            // Nulled so that GetClothScene makes a new scene when next asked, and ClothFrameBegin
            // schedules nothing until then.
            s_ClothScene = nullptr;
            return;
        }
        if (!renderers.empty())
            SimulateClothScene(*s_ClothScene);
    }

    void JoinClothJob()
    {
        if (s_ClothJobFence.HoldsJob())
            SyncFence(s_ClothJobFence);
    }
}

static ModuleHookAttachment s_ClothModuleHooks(kClothModuleNumber, &InitializeClothModule, &CleanupClothModule);

void InitializeClothModule()
{
    // A second call keeps the existing module instead of replacing it.
    if (s_ClothModule != nullptr)
        return;
    s_ClothModule = MORVA_NEW(ClothModule, kMemPhysics)();
    SetICloth(s_ClothModule);
    // The physics start-up that would have called it may have run before this hook.
    if (GetPhysicsKitState().physics != nullptr)
        s_ClothModule->Initialize();
}

void CleanupClothModule()
{
    if (s_ClothModule == nullptr)
        return;
    // The job is joined and the scene released before the module is deleted and its slots are
    // emptied, so no cloth work outlives it.
    s_ClothModule->WaitForSimulation();
    s_ClothModule->SceneReleased();
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    // A slot is emptied only if it still holds this module's function; one taken over by another
    // function is left alone.
    if (slots[kClothFrameBeginSlot] == &ClothFrameBegin)
        slots[kClothFrameBeginSlot] = nullptr;
    if (slots[kClothFrameEndSlot] == &ClothFrameEnd)
        slots[kClothFrameEndSlot] = nullptr;
    if (GetICloth() == s_ClothModule)
        SetICloth(nullptr);
    MORVA_DELETE(s_ClothModule, kMemPhysics);
    s_ClothModule = nullptr;
}

Mutex& GetClothLock() { return s_ClothLock; }
float GetClothSmoothedFrameTime() { return s_SmoothedFrameTime; }
bool HasClothScene() { return s_ClothScene != nullptr; }

void ResetClothFrameState()
{
    if (s_ClothModule != nullptr)
    {
        s_ClothModule->WaitForSimulation();
        s_ClothModule->SceneReleased();
    }
    // Zero also makes the next ClothFrameBegin take its delta time whole instead of blending it.
    s_SmoothedFrameTime = 0.0f;
}

// [SECTION] The cloth frame
void ClothFrameBegin()
{
    GfxDevice* device = GetUncheckedGraphicsDevice();
    // Without a usable device the frame is skipped whole: nothing is scheduled and the smoothed
    // time stays as it was.
    if (!IsFrameRenderingEnabled() || device == nullptr || !device->IsValidState())
        return;
    const float delta = GetTimeManager().GetDeltaTime();
    // Zero means no frame has been measured yet, so the first delta is taken as it is. After that
    // a delta of 0.03 following a smoothed 0.02 gives 0.7 × 0.03 + 0.3 × 0.02 = 0.027. This runs
    // before the scene check, so a scene made later starts with a settled step.
    s_SmoothedFrameTime = s_SmoothedFrameTime == 0.0f ? delta
                                                       : kClothNewFrameWeight * delta + kClothPreviousFrameWeight * s_SmoothedFrameTime;
    if (s_ClothScene == nullptr)
        return;
    // The previous job must be done before the list it reads is filled again.
    JoinClothJob();
    CollectClothRenderers(ClothRenderers());
    ScheduleJob(s_ClothJobFence, &ClothJob, s_ClothScene);
}

void ClothFrameEnd()
{
    // Joined whatever the list: an empty list's job may still release the scene.
    JoinClothJob();
    dynamic_array<SkinnedMeshRenderer*>& renderers = ClothRenderers();
    if (renderers.empty())
        return;
    UploadClothRenderers(renderers.data(), renderers.size());
    // Emptying the list makes a repeated call cheap: after WaitForSimulation has uploaded, the
    // slot's own call finds nothing and returns.
    renderers.clear();
}

// [SECTION] ICloth
physicskit::ClothScene* ClothModule::GetClothScene()
{
    // The job may release the scene: the main thread asks only once it is done.
    JoinClothJob();
    if (s_ClothScene != nullptr)
        return s_ClothScene;
    PhysicsKitState& kit = GetPhysicsKitState();
    if (kit.physics == nullptr)
        return nullptr;
    s_ClothScene = physicskit::CreateClothScene(&kit);
    if (s_ClothScene != nullptr)
    {
        const PhysicsManager* manager = GetPhysicsManagerIfExists();
        s_ClothScene->setGravity(manager != nullptr ? manager->GetGravity() : Vector3f(0.0f, -9.81f, 0.0f));
    }
    return s_ClothScene;
}

// Without a scene the value is not kept here; GetClothScene asks the physics manager for its
// gravity when it makes one.
void ClothModule::SetGravity(const Vector3f& gravity)
{
    if (s_ClothScene != nullptr)
        s_ClothScene->setGravity(gravity);
}

void ClothModule::SkinnedVerticesReady(Morva::Cloth& cloth, uint8_t* positions, uint8_t* normals, uint8_t*,
                                       uint32_t stride, bool writeBackNow)
{
    // The immediate hand-over follows a change of the renderer's mesh: the particles are
    // made for it first.
    if (writeBackNow)
        if (SkinnedMeshRenderer* renderer = cloth.GetGameObject().QueryComponent<SkinnedMeshRenderer>())
            cloth.CheckMeshChanged(*renderer);
    // Without writeBackNow only the targets are set, and the particles reach the vertices through
    // the loop in SimulateClothScene.
    cloth.SetSkinnedTargets(positions, normals, stride);
    if (writeBackNow)
        cloth.WriteBackParticles();
}

bool ClothModule::CheckMeshChanged(Morva::Cloth& cloth, SkinnedMeshRenderer& renderer)
{
    return cloth.CheckMeshChanged(renderer);
}

void ClothModule::WaitForSimulation() { ClothFrameEnd(); }

void ClothModule::UpdateCollisionSpheres(Morva::Cloth& cloth) { cloth.UpdateCollisionSpheres(); }

void ClothModule::Initialize()
{
    // Without a physics object the registration is skipped, but the slots are filled all the same.
    // ClothFrameBegin then only smooths the time, since GetClothScene makes no scene either.
    if (physicskit::Physics* physics = GetPhysicsKitState().physics)
        physicskit::RegisterCloth(*physics);
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    slots[kClothFrameBeginSlot] = &ClothFrameBegin;
    slots[kClothFrameEndSlot] = &ClothFrameEnd;
}

void ClothModule::SceneCreated()
{
    // Nothing should be left by then; one left over would keep its cloths from ever
    // simulating again, so it goes as on release and they join the next scene.
    SceneReleased();
}

void ClothModule::SceneReleased()
{
    // Joined before the lock is taken: the job takes the same lock to release an empty scene, so
    // waiting for it with the lock held would deadlock. The scene is tested only afterwards, as
    // the job may have released it.
    JoinClothJob();
    Mutex::AutoLock lock(s_ClothLock);
    if (s_ClothScene == nullptr)
        return;
    s_ClothScene->fetchResults(false);
    s_ClothScene->release();
    s_ClothScene = nullptr;
}

AABB ClothModule::GetClothBounds(Morva::Cloth& cloth) { return cloth.GetBounds(); }
