// Legacy animation in a process of its own, from the module's start-up to its clean-up: the
// start-up fills the manager's player-loop slots (39 and 61), installs the clip hook and
// registers the network provider; then the player loop, on a clock of the test's own and
// without rendering, runs a game object whose Animation plays Idle, cross-fades to Walk and
// queues Jump behind it. Each frame's position is compared with values worked out by hand
// from the clips' straight-line curves (frames of 0.125 s, fades of 0.25 s, so every weight
// is a multiple of 0.5):
//   Idle   loop, x = t over [0, 4]       Walk   once, x = 10 + 10 t over [0, 1]
//   Jump   once, x = 100 + 20 t over [0, 1]
// The clean-up empties the slots and the provider registration again, and leaves nothing
// allocated (the address-sanitizer run's leak check).
#include <math.h>
#include <stdio.h>

#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Animation/Legacy/LegacyAnimationManager.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLoop.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    int s_Failures = 0;
    void Check(bool condition, const char* what, int line)
    {
        if (condition)
            return;
        ++s_Failures;
        fprintf(stderr, "line %d: %s\n", line, what);
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    const double kFrame = 0.125;
    double s_Now = 50.0;
    double PlaybackClock() { return s_Now; }
    void PlaybackTimeUpdate() { GetTimeManager().Update(); }

    AnimationClip* LinearClip(const char* name, int32_t wrapMode, float length, float x0, float x1)
    {
        AnimationClip* clip = static_cast<AnimationClip*>(
            Object::CreateInstanceOfType(::TypeOf<AnimationClip>(), kInstanceIDNone, kMemAnimation, kCreateObjectDefault));
        clip->SetName(name);
        clip->m_Legacy = true;
        clip->m_WrapMode = wrapMode;
        Vector3Curve& curve = clip->m_PositionCurves.emplace_back();
        const Vector3f slope((x1 - x0) / length, 0.0f, 0.0f);
        Keyframe<Vector3f> first(0.0f, Vector3f(x0, 0.0f, 0.0f));
        Keyframe<Vector3f> last(length, Vector3f(x1, 0.0f, 0.0f));
        first.inSlope = first.outSlope = last.inSlope = last.outSlope = slope;
        curve.curve.AddKey(first);
        curve.curve.AddKey(last);
        return clip;
    }

    AnimationState* FindState(Animation& animation, const char* name)
    {
        for (AnimationState* state : animation.GetStates())
            if (state->GetName() == name)
                return state;
        return nullptr;
    }

    void Frame()
    {
        s_Now += kFrame;
        PlayerLoop();
    }

    // A state that stopped this frame is sampled once more at 0.0001001 beside the others.
    double WithLastFrame(double others, double last) { return (others + 0.0001001 * last) / 1.0001001; }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
    StartObjectModel();
    InitializeJobSystem(2);  // other modules' entries of the loop run jobs

    // [SECTION] Start-up
    PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
    CHECK(slots[kLegacyAnimationFixedStepSlot] != nullptr);
    CHECK(slots[kLegacyAnimationSlot] != nullptr);
    CHECK(GetLegacyAnimationManager() != nullptr);
    CHECK(GetIAnimationStateNetworkProvider() != nullptr);

    // [SECTION] Playback
    TimeManager::SetRealTimeFunction(&PlaybackClock);
    TimeManager* time = static_cast<TimeManager*>(
        Object::CreateInstanceOfType(::TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    time->Reset();
    time->ResetClocks(true);
    GameManager* previousTime = GetGameManagerIfExists(kTimeManagerSlot);
    SetGameManager(kTimeManagerSlot, time);
    PlayerLoopFunction previousTimeSlot = slots[0];
    if (slots[0] == nullptr)
        slots[0] = &PlaybackTimeUpdate;
    SetFrameRenderingEnabled(false);

    AnimationClip* idle = LinearClip("Idle", kWrapModeLoop, 4.0f, 0.0f, 4.0f);
    AnimationClip* walk = LinearClip("Walk", kWrapModeOnce, 1.0f, 10.0f, 20.0f);
    AnimationClip* jump = LinearClip("Jump", kWrapModeOnce, 1.0f, 100.0f, 120.0f);
    GameObject* actor = CreateGameObjectWithComponents("Actor", "Transform", "Animation", nullptr);
    Animation* animation = actor->QueryComponent<Animation>();
    for (AnimationClip* clip : {idle, walk, jump})
        animation->m_Animations.push_back(PPtr<AnimationClip>(clip));
    animation->BuildStates();
    CHECK(animation->IsInManagerList());
    Transform* transform = actor->QueryTransform();

    // Past the clock's first two passes (no advance, then a nominal step).
    Frame();
    Frame();
    animation->Play(*FindState(*animation, "Idle"), kPlayStopSameLayer);

    struct Expected
    {
        double x;
        const char* why;
    };
    const Expected frames[] = {
        {0.125, "Idle alone"},
        {0.25, "Idle alone; then the cross-fade to Walk and Jump queued"},
        {0.5 * 0.375 + 0.5 * 11.25, "Idle 0.5 at 0.375, Walk 0.5 at 0.125"},
        {12.5, "Idle at weight 0, Walk 1 at 0.25"},
        {WithLastFrame(13.75, 0.625), "Idle stops (its last frame 0.625), Walk at 0.375"},
        {15.0, "Walk at 0.5"},
        {16.25, "Walk at 0.625"},
        {17.5, "Walk at 0.75: 0.25 left, Jump starts at weight 0"},
        {102.5, "Walk's fade-out reaches 0 (the overshoot and the step), Jump 0.5 at 0.125"},
        {WithLastFrame(105.0, 20.0), "Walk stops (its last frame 20), Jump 1 at 0.25"},
        {107.5, "Jump at 0.375"},
        {110.0, "Jump at 0.5"},
        {112.5, "Jump at 0.625"},
        {115.0, "Jump at 0.75"},
        {115.0, "Jump fading out at weight 0: nothing is sampled"},
        {115.0, "Jump's clone stops and goes without a last frame"},
    };
    int frame = 0;
    for (const Expected& expected : frames)
    {
        Frame();
        ++frame;
        const double x = transform->GetLocalPosition().x;
        if (fabs(x - expected.x) > 1e-4)
        {
            ++s_Failures;
            fprintf(stderr, "frame %d (%s): x %.6f, expected %.6f\n", frame, expected.why, x, expected.x);
        }
        if (frame == 2)
        {
            animation->CrossFade(*FindState(*animation, "Walk"), kPlayStopSameLayer, true, 0.25f);
            AnimationState* clone = animation->QueueCrossFade(*FindState(*animation, "Jump"), false, kPlayStopSameLayer, 0.25f);
            CHECK(clone != nullptr && clone->GetName() == "Jump - Queued Clone");
        }
        if (frame == 7)
            CHECK(animation->GetQueue().size() == 1);
        if (frame == 8)
            CHECK(animation->GetQueue().empty());
    }
    CHECK(animation->GetStateCount() == 3);
    CHECK(FindState(*animation, "Jump - Queued Clone") == nullptr);

    DestroyObjectImmediate(actor);
    for (AnimationClip* clip : {idle, walk, jump})
        DestroyObjectImmediate(clip);
    slots[0] = previousTimeSlot;
    SetGameManager(kTimeManagerSlot, previousTime);
    DestroyObjectImmediate(time);
    TimeManager::SetRealTimeFunction(nullptr);

    // [SECTION] Clean-up
    ShutdownJobSystem();
    // The object model's class clean-ups take the built-in textures and the render-texture
    // manager its start-up made.
    StopObjectModel();
    ExecuteCleanup();
    CHECK(slots[kLegacyAnimationFixedStepSlot] == nullptr);
    CHECK(slots[kLegacyAnimationSlot] == nullptr);
    CHECK(GetLegacyAnimationManager() == nullptr);
    CHECK(GetIAnimationStateNetworkProvider() == nullptr);

    if (s_Failures == 0)
        printf("legacy animation playback scenario passed\n");
    return s_Failures == 0 ? 0 : 1;
}
