/*
 * Holds three small camera helpers that share no state with each other. CameraRig switches between
 * two views and copies the field of view to a second camera after a short wait. StateWatcher polls
 * an animator each frame and reports two states through a callback. LookAtFollower turns its
 * object smoothly toward a target. Both CameraRig and StateWatcher compute their hashes in Start,
 * and StateWatcher's polling depends on them.
 */
#include "Game/Games/Common/CameraRig.h"

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Math/Vector.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    namespace camera_rig
    {
        const MorvaEngine::Vector3 kViewPosition(0.0f, 10.45f, 12.21f);
        const MorvaEngine::Vector3 kViewAngles(41.73f, 180.0f, 0.0f);

        int32_t HashOf(const char* name) { return MorvaEngine::Animator::StringToHash(Ref<System::String>(QuoraxStringNew(name))); }
    }

    CameraRig::CameraRig()
    {
        fieldOfView = kInitialFieldOfView;
        viewPosition = camera_rig::kViewPosition;
        viewAngles = camera_rig::kViewAngles;
    }

    void CameraRig::Start()
    {
        stateHash = camera_rig::HashOf(kStateName);
        // Start overwrites whatever the field held, so a Refresh before Start applies the
        // constructor's 20.0 and a later one 19.5.
        fieldOfView = kAltFieldOfView;
    }

    void CameraRig::Refresh(bool altView)
    {
        if (MorvaEngine::Object::op_Implicit(cameraBehaviour))
            cameraBehaviour->set_enabled(!altView);
        // Without the alternate view the field of view is not written here; the camera keeps its
        // current value while the behaviour is enabled again.
        if (altView && MorvaEngine::Object::op_Implicit(rigCamera))
            rigCamera->set_fieldOfView(fieldOfView);
        StartCoroutine(Settle());
    }

    Ref<System::Collections::IEnumerator> CameraRig::Settle()
    {
        // Holds a counted reference for as long as the coroutine lives, so the object behind this
        // is still there when it resumes after the wait.
        Ref<CameraRig> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kSettleSeconds);
        // Both cameras are tested after the wait, because either may have gone in the meantime.
        if (MorvaEngine::Object::op_Implicit(secondCamera) && MorvaEngine::Object::op_Implicit(rigCamera))
            secondCamera->set_fieldOfView(rigCamera->get_fieldOfView());
    }

    void StateWatcher::Start()
    {
        hashA = camera_rig::HashOf(kStateA);
        hashB = camera_rig::HashOf(kStateB);
    }

    void StateWatcher::Begin(Ref<Callback> onState)
    {
        animator->SetFloat(Ref<System::String>(QuoraxStringNew(kSpeedParameter)), 0.0f);
        watching = true;
        // A second Begin replaces the callback, so only the latest caller is told about the
        // states.
        callback = onState;
        animator->set_applyRootMotion(false);
        animator->Play(Ref<System::String>(QuoraxStringNew(kPlayState)), 0);
    }

    void StateWatcher::Resume() { animator->SetFloat(Ref<System::String>(QuoraxStringNew(kSpeedParameter)), kResumeSpeed); }

    void StateWatcher::Update()
    {
        if (!watching)
            return;
        // The full path hash includes the layer name, which is why the watched names are written
        // as "Base Layer.reach" and "Base Layer.done".
        const int32_t hash = animator->GetCurrentAnimatorStateInfo(0).get_fullPathHash();
        // Nothing ends the watch here, so the callback gets kReachedA again on each frame the
        // animator stays in that state and must tolerate repeats.
        if (hash == hashA && callback.Get() != nullptr)
            callback->Invoke(kReachedA);
        if (hash == hashB)
        {
            if (callback.Get() != nullptr)
                callback->Invoke(kReachedB);
            animator->set_applyRootMotion(true);
            watching = false;
        }
    }

    void LookAtFollower::Update()
    {
        if (!MorvaEngine::Object::op_Implicit(target))
            return;
        // At speed 0.5 a frame of 0.02 s covers 0.01 of the remaining distance. The clamp stops a
        // very long frame from carrying lookPoint past the target.
        const float t = MorvaEngine::Mathf::Clamp01(MorvaEngine::Time::get_deltaTime() * speed);
        lookPoint = MorvaEngine::Vector3::Lerp(lookPoint, target->get_position(), t);
        get_transform()->LookAt(lookPoint, MorvaEngine::Vector3::get_up());
    }
}

QUORAX_REGISTER(game::CameraRig, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(cameraBehaviour);
    QUORAX_FIELD(rigCamera);
    QUORAX_FIELD(fieldOfView);
    QUORAX_FIELD(markerCamera);
    QUORAX_FIELD(secondCamera);
    QUORAX_FIELD(stateHash);
    QUORAX_FIELD(viewPosition);
    QUORAX_FIELD(viewAngles);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(Settle);
}

QUORAX_REGISTER(game::StateWatcher, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(callback);
    QUORAX_FIELD(animator);
    QUORAX_FIELD(hashA);
    QUORAX_FIELD(hashB);
    QUORAX_FIELD(watching);
    QUORAX_METHOD(Start, QUORAX_PRIVATE);
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(Resume);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}

QUORAX_REGISTER(game::LookAtFollower, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(target);
    QUORAX_FIELD(speed);
    QUORAX_FIELD(lookPoint);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
