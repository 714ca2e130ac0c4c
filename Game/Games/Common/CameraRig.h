#pragma once
// [SECTION] CameraRig: the camera set-up of a 136-tile table's scene (the table camera).
//   - Start: stateHash = the animator hash of kStateName; fieldOfView = kAltFieldOfView (the
//     constructor's kInitialFieldOfView stands until then).
//   - Refresh (alternate view, the table settings' view style): the rig's fit behaviour
//     (cameraBehaviour) is enabled exactly without it; with it the main camera (rigCamera)
//     takes fieldOfView. Either way Settle follows: kSettleSeconds later the second camera
//     takes the main camera's field of view.
//   - markerCamera places the hint markers; viewPosition and viewAngles are the scene's
//     stored pose of the alternate view.
// [SECTION] StateWatcher: plays kPlayState for a caller (Begin: kSpeedParameter 0, root
// motion off) and, every frame while watching, reports 1 when layer 0 shows kStateA and 2
// when it shows kStateB, which also ends the watch and turns root motion back on; a missing
// callback is skipped. Resume sets kSpeedParameter to kResumeSpeed.
// [SECTION] LookAtFollower: every frame with a target, lookPoint moves toward the target's
// position by frame time x speed (clamped to 0..1) of the way, and the object looks at it
// (world up). Main thread only.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Geometry.h"

namespace MorvaEngine
{
    class Animator;
    class Camera;
}

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace game
{
    class CameraRig : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(CameraRig, "", "CameraRig", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr const char* kStateName = "table_camera";
        static constexpr float kInitialFieldOfView = 20.0f;
        static constexpr float kAltFieldOfView = 19.5f;
        static constexpr float kSettleSeconds = 0.1f;

        CameraRig();
        void Start();  // engine message
        void Refresh(bool altView);
        Ref<System::Collections::IEnumerator> Settle();

        Ref<MorvaEngine::Behaviour> cameraBehaviour;
        Ref<MorvaEngine::Camera> rigCamera;
        float fieldOfView;
        Ref<MorvaEngine::Camera> markerCamera;
        Ref<MorvaEngine::Camera> secondCamera;
        int32_t stateHash;
        MorvaEngine::Vector3 viewPosition;
        MorvaEngine::Vector3 viewAngles;
    };

    class StateWatcher : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(StateWatcher, "", "StateWatcher", MorvaEngine::ManagedBehaviour)

    public:
        using Callback = System::Action<int32_t>;
        static constexpr const char* kStateA = "Base Layer.reach";
        static constexpr const char* kStateB = "Base Layer.done";
        static constexpr const char* kPlayState = "start";
        static constexpr const char* kSpeedParameter = "speed";
        static constexpr float kResumeSpeed = 1.5f;
        static constexpr int32_t kReachedA = 1;
        static constexpr int32_t kReachedB = 2;

        StateWatcher() {}
        void Start();  // engine message
        void Begin(Ref<Callback> onState);
        void Resume();
        void Update();  // engine message

        Ref<Callback> callback;
        Ref<MorvaEngine::Animator> animator;
        int32_t hashA;
        int32_t hashB;
        bool watching;
    };

    class LookAtFollower : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LookAtFollower, "", "LookAtFollower", MorvaEngine::ManagedBehaviour)

    public:
        static constexpr float kDefaultSpeed = 0.5f;

        LookAtFollower() { speed = kDefaultSpeed; }
        void Update();  // engine message

        Ref<MorvaEngine::Transform> target;
        float speed;
        MorvaEngine::Vector3 lookPoint;
    };
}
