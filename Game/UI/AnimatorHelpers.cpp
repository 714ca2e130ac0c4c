/*
 * Ties animator states to game code, mostly by polling the animator in Update. AnimatorStateEvents
 * gathers attributed methods into lookups by state hash and calls them as layer 0 changes state.
 * AnimatorTransformPlayer poses transforms and then starts a state: Play leaves a request, Update
 * starts it after its delay, and later Updates report progress through callbacks. States are
 * matched by hash, so registered names must hash to what the animator reports. Two small
 * components hide an object once its animation has played and reset an integer parameter when a
 * state exits.
 */
#include "Game/UI/AnimatorHelpers.h"

#include "Game/Common/DeploymentTexts.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/QuoraxReflection.h"

#include <math.h>

namespace game
{
    using System::Reflection::BindingFlags;
    using MorvaEngine::Object;
    using MorvaEngine::Quaternion;
    using MorvaEngine::Vector3;

    // [SECTION] AnimatorStateEvents
    void AnimStateHandler::Invoke() { method->Invoke(target, nullptr); }

    // Keeps the list's order inside each group, so handlers of one state run in the order Collect
    // found them. Hashes 7, 9, 7 become 7 with the first and third handler, and 9 with the second.
    Ref<AnimatorStateEvents::Lookup> AnimatorStateEvents::Group(Ref<HandlerList> handlers)
    {
        Ref<Lookup> lookup = New<Lookup>();
        for (int32_t i = 0; i < handlers->get_Count(); ++i)
        {
            Ref<AnimStateHandler> handler = handlers->get_Item(i);
            Ref<HandlerList> group;
            if (!lookup->TryGetValue(handler->hash, group))
            {
                group = New<HandlerList>();
                lookup->Add(handler->hash, group);
            }
            group->Add(handler);
        }
        return lookup;
    }

    // Builds everything anew on each call, so running it again does not double the handlers.
    // LastState is left alone, so a repeated Collect does not by itself make the next Tick see a
    // state change.
    void AnimatorStateEvents::Collect()
    {
        StateNames = New<System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>>();
        Ref<HandlerList> lists[3] = { New<HandlerList>(), New<HandlerList>(), New<HandlerList>() };  // stay, enter, exit
        Ref<System::Type> kinds[3] = { TypeOf<AnimStateStayAttribute>(), TypeOf<AnimStateEnterAttribute>(), TypeOf<AnimStateExitAttribute>() };
        Ref<Array<Ref<MorvaEngine::ManagedBehaviour>>> scripts = get_gameObject()->GetComponents<MorvaEngine::ManagedBehaviour>();
        for (int32_t c = 0; c < scripts->get_Length(); ++c)
        {
            Ref<MorvaEngine::ManagedBehaviour> script = scripts->at(c);
            // Skips entries that fail the engine's own object test before GetType is called on
            // them.
            if (!Object::op_Implicit(script))
                continue;
            // DeclaredOnly limits the search to the script's most derived class: an attributed
            // method it merely inherits is not found, nor is a non-public or static one.
            Ref<Array<Ref<System::Reflection::MethodInfo>>> methods =
                script->GetType()->GetMethods(BindingFlags::Public | BindingFlags::Instance | BindingFlags::DeclaredOnly);
            for (int32_t m = 0; m < methods->get_Length(); ++m)
            {
                Ref<System::Reflection::MethodInfo> method = methods->at(m);
                // Invoke passes no arguments, so a method with parameters cannot be a handler.
                if (method->GetParameters()->get_Length() > 0)
                    continue;
                // k picks both the attribute type and the list it fills, so kinds and lists must
                // stay in the same order, as must the three Group calls at the end.
                for (int32_t k = 0; k < 3; ++k)
                {
                    Ref<Array<Ref<System::Object>>> attributes = Ref<System::Reflection::MemberInfo>(method)->GetCustomAttributes(kinds[k], false);
                    // A method may carry several attributes of one kind; each gives a handler of
                    // its own, so one method can serve many states.
                    for (int32_t a = 0; a < attributes->get_Length(); ++a)
                    {
                        Ref<System::String> path = Cast<AnimStateAttribute>(attributes->at(a))->path;
                        Ref<AnimStateHandler> handler = New<AnimStateHandler>();
                        handler->hash = MorvaEngine::Animator::StringToHash(path);
                        handler->method = method;
                        handler->target = script;
                        // set_Item overwrites, where Add would raise as soon as two methods name
                        // the same state.
                        StateNames->set_Item(handler->hash, path);
                        lists[k]->Add(handler);
                    }
                }
            }
        }
        StayHandlers = Group(lists[0]);
        EnterHandlers = Group(lists[1]);
        ExitHandlers = Group(lists[2]);
    }

    // The tests run from left to right: the animator must pass the object test before its game
    // object is asked for.
    void AnimatorStateEvents::Update()
    {
        if (Active && Object::op_Implicit(TargetAnimator) && TargetAnimator->get_gameObject()->get_activeSelf())
            Tick();
    }

    // A null lookup means Collect has not run yet, and a hash without handlers is normal; both do
    // nothing. The local reference keeps the list in use even if a handler calls Collect and the
    // lookups are replaced.
    void AnimatorStateEvents::Run(const Ref<Lookup>& lookup, int32_t hash)
    {
        Ref<HandlerList> handlers;
        if (lookup.Get() == nullptr || !lookup->TryGetValue(hash, handlers))
            return;
        for (int32_t i = 0; i < handlers->get_Count(); ++i)
            handlers->get_Item(i)->Invoke();
    }

    // Going from state A to B runs exit of A, enter of B and stay of B in one Tick; the next Tick
    // runs only stay of B. A state both entered and left between two Ticks goes unnoticed.
    void AnimatorStateEvents::Tick()
    {
        const int32_t h = TargetAnimator->GetCurrentAnimatorStateInfo(0).get_pathHash();
        if (h != LastState)
        {
            Run(ExitHandlers, LastState);
            Run(EnterHandlers, h);
        }
        Run(StayHandlers, h);
        // Stored last, because the exit handlers above are looked up by the old value.
        LastState = h;
    }

    void HideWhenAnimationEnds::Update()
    {
        if (!Object::op_Implicit(animator))
            animator = GetComponent<MorvaEngine::Animator>();
        // Normalized time counts in lengths of the state, so above 1 means it has played through
        // once; at exactly 1 the object still shows.
        if (animator->GetCurrentAnimatorStateInfo(0).get_normalizedTime() > 1.0f)
            get_gameObject()->SetActive(false);
    }

    void ResetIntOnState::OnStateExit(Ref<MorvaEngine::Animator> animator, MorvaEngine::AnimatorStateInfo, int32_t)
    {
        animator->SetIntegerString(Ref<System::String>(QuoraxStringNew(deployment::kResetIntParameter)), 0);
    }

    // [SECTION] AnimatorTransformPlayer
    PlayRequest::PlayRequest() { progress = New<System::Collections::Generic::Dictionary<int32_t, int32_t>>(); }

    // Packs a state's settings into one array: layer, scale, then the points. Layer 0, scale 30
    // and points 10 and 20 give {0, 30, 10, 20}, which is why Report starts reading points at
    // index 2. Null points leave just the first two entries, and the state still reports its start
    // and leaving.
    void AnimatorTransformPlayer::AddStateEvents(Ref<System::String> stateName, int32_t layer, int32_t scale, Ref<Array<int32_t>> points)
    {
        const int32_t count = points.Get() != nullptr ? points->get_Length() : 0;
        Ref<Array<int32_t>> events = Array<int32_t>::New(2 + count);
        events->at(0) = layer;
        events->at(1) = scale;
        for (int32_t i = 0; i < count; ++i)
            events->at(2 + i) = points->at(i);
        if (StateEvents.Get() == nullptr)
        {
            StateEvents = New<System::Collections::Generic::Dictionary<int32_t, Ref<Array<int32_t>>>>();
            StateNames = New<System::Collections::Generic::Dictionary<int32_t, Ref<System::String>>>();
        }
        // Report looks states up by full path hash, so stateName must be the full path for its
        // events to be found.
        const int32_t hash = MorvaEngine::Animator::StringToHash(stateName);
        StateEvents->Add(hash, events);  // a state registered twice raises: the caller's error
        StateNames->Add(hash, stateName);
    }

    // Takes the rest pose once: index 0 is this object, index 1 the animator's. A second capture
    // could take an already moved pose for the rest pose. While AnimatorChild is missing Captured
    // stays false, so a later call can still succeed.
    void AnimatorTransformPlayer::CapturePose()
    {
        if (Captured || !Object::op_Implicit(AnimatorChild))
            return;
        RestPositions = Array<Vector3>::New(2);
        RestRotations = Array<Quaternion>::New(2);
        RestPositions->at(0) = get_transform()->get_localPosition();
        RestPositions->at(1) = AnimatorChild->get_transform()->get_localPosition();
        RestRotations->at(0) = get_transform()->get_localRotation();
        RestRotations->at(1) = AnimatorChild->get_transform()->get_localRotation();
        LayerCount = AnimatorChild->get_layerCount();
        Captured = true;
    }

    // Needs a captured pose, since the arrays are created in CapturePose. Only local position and
    // rotation come back; scale is not recorded.
    void AnimatorTransformPlayer::RestorePose()
    {
        get_transform()->set_localPosition(RestPositions->at(0));
        get_transform()->set_localRotation(RestRotations->at(0));
        AnimatorChild->get_transform()->set_localPosition(RestPositions->at(1));
        AnimatorChild->get_transform()->set_localRotation(RestRotations->at(1));
    }

    // Only queues the state; Update starts it. The rest pose returns at once, before the delay, so
    // offsets in the keyframes do not add up over repeated plays. A new request replaces one still
    // waiting and brings an empty progress table, so the state's events can be raised again.
    // Without a captured pose the call does nothing.
    void AnimatorTransformPlayer::Play(Ref<System::String> stateName, Ref<Array<TransformKeyframe>> keyframes, float delay)
    {
        CapturePose();
        if (!Captured)
            return;
        RestorePose();
        Ref<PlayRequest> request = New<PlayRequest>();
        request->stateName = stateName;
        request->delay = delay;
        request->keyframes = keyframes;
        Request = request;
    }

    // Switches the animator's object off and on, then restores the pose last so that its values
    // win over whatever the switching sets. The current Request stays in place.
    void AnimatorTransformPlayer::ResetPose()
    {
        Ref<MorvaEngine::GameObject> child = AnimatorChild->get_gameObject();
        child->SetActive(false);
        child->SetActive(true);
        RestorePose();
    }

    // Kind 0 sets the position, 1 adds to it and 2 sets the Euler angles; other kinds are ignored.
    // Kind 0 with (1, 0, 0) followed by kind 1 with (0, 2, 0) in the same space ends at (1, 2, 0),
    // so the order of keyframes matters.
    void AnimatorTransformPlayer::Apply(const TransformKeyframe& k)
    {
        Ref<MorvaEngine::Transform> target = k.onAnimator ? AnimatorChild->get_transform() : get_transform();
        const Vector3 v(k.x, k.y, k.z);
        switch (k.kind)
        {
            case 0:
                if (k.local)
                    target->set_localPosition(v);
                else
                    target->set_position(v);
                break;
            case 1:
                if (k.local)
                    target->set_localPosition(target->get_localPosition() + v);
                else
                    target->set_position(target->get_position() + v);
                break;
            case 2:
                if (k.local)
                    target->set_localEulerAngles(v);
                else
                    target->set_eulerAngles(v);
                break;
            default: break;
        }
    }

    // Raises the callbacks for the state now current on the layer, if it was registered. Progress
    // is kept per state hash and counts the points already raised.
    void AnimatorTransformPlayer::Report(int32_t layer)
    {
        const MorvaEngine::AnimatorStateInfo state = AnimatorChild->GetCurrentAnimatorStateInfo(layer);
        const int32_t h = state.get_fullPathHash();
        Ref<Array<int32_t>> events;
        if (StateEvents.Get() == nullptr || !StateEvents->TryGetValue(h, events))
            return;
        // Held in a local so that a callback calling Play, which replaces Request, does not switch
        // tables halfway through this report.
        Ref<System::Collections::Generic::Dictionary<int32_t, int32_t>> progress = Request->progress;
        int32_t reached = 0;
        if (!progress->TryGetValue(h, reached))
        {
            if (OnStateStarted.Get() != nullptr)
                OnStateStarted->Invoke(h);
            // The entry marks the start as reported, and the get_Item calls below need it to
            // exist.
            progress->set_Item(h, 0);
        }
        // Points are in units of scale: with {0, 30, 10, 20} a normalized time of 0.5 gives 15,
        // which raises point 10 and not 20. At 0.7 it is 21, and the loop resumes at index 3 and
        // raises 20. Points must be in ascending order, because progress is a count and not a
        // record of which ones were raised.
        const float scaled = state.get_normalizedTime() * (float)events->at(1);
        for (int32_t j = progress->get_Item(h) + 2; j < events->get_Length(); ++j)
        {
            if (scaled < (float)events->at(j))
                continue;
            if (OnStatePoint.Get() != nullptr)
                OnStatePoint->Invoke(h, events->at(j));
            progress->set_Item(h, progress->get_Item(h) + 1);
        }
        // The transition is checked on the layer given at registration, not on the layer
        // parameter.
        if (AnimatorChild->IsInTransition(events->at(0)) && progress->get_Item(h) != kLeft)
        {
            if (OnStateLeaving.Get() != nullptr)
                OnStateLeaving->Invoke(h);
            progress->set_Item(h, kLeft);
        }
    }

    // The request is kept after it starts, so reporting goes on until another Play replaces it.
    void AnimatorTransformPlayer::Update()
    {
        Ref<PlayRequest> request = Request;
        if (request.Get() == nullptr)
            return;
        // The delay counts from the first Update that sees the request, not from the Play call,
        // and in real time. Stamped at 10.0 with a delay of 0.5, it starts in the first Update at
        // 10.5 or later; with delay 0 it starts in this same Update.
        if (!request->Timed)
        {
            request->Timed = true;
            request->startTime = MorvaEngine::Time::get_realtimeSinceStartup();
        }
        if (!request->Started)
        {
            if (MorvaEngine::Time::get_realtimeSinceStartup() - request->startTime < request->delay)
                return;
            // All keyframes are applied together in this one frame, just before the state starts.
            if (request->keyframes.Get() != nullptr)
                for (int32_t i = 0; i < request->keyframes->get_Length(); ++i)
                    Apply(request->keyframes->at(i));
            const int32_t hash = MorvaEngine::Animator::StringToHash(request->stateName);
            for (int32_t layer = 0; layer < LayerCount; ++layer)
                AnimatorChild->Play(hash, layer, -INFINITY);
            request->Started = true;
            // Reporting waits for the next Update, as the animator could still give the state from
            // before Play in this one.
            return;
        }
        for (int32_t layer = 0; layer < LayerCount; ++layer)
            Report(layer);
    }
}

QUORAX_REGISTER(game::AnimStateAttribute, game::kGameImage)
{
    // The true allows the attribute more than once on a method, which Collect's loop over
    // attributes relies on.
    QUORAX_CLASS_ATTRIBUTE(System::AttributeUsageAttribute, System::AttributeTargets::Method, true, false);
    QUORAX_FIELD(path);
    QUORAX_CONSTRUCTOR(Ref<System::String>);
}
QUORAX_REGISTER(game::AnimStateEnterAttribute, game::kGameImage) { QUORAX_CONSTRUCTOR(Ref<System::String>); }
QUORAX_REGISTER(game::AnimStateStayAttribute, game::kGameImage) { QUORAX_CONSTRUCTOR(Ref<System::String>); }
QUORAX_REGISTER(game::AnimStateExitAttribute, game::kGameImage) { QUORAX_CONSTRUCTOR(Ref<System::String>); }
QUORAX_REGISTER(game::AnimStateHandler, game::kGameImage)
{
    QUORAX_FIELD(hash);
    QUORAX_FIELD(method);
    QUORAX_FIELD(target);
    QUORAX_METHOD(Invoke);
}
QUORAX_REGISTER(game::AnimatorStateEvents, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Active);
    QUORAX_FIELD(TargetAnimator);
    QUORAX_FIELD(StayHandlers, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(EnterHandlers, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(ExitHandlers, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(StateNames, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(LastState, QUORAX_NOT_SERIALIZED);
    // Both engine events lead to Collect, so scripts added while the component was disabled are
    // found when it is enabled again.
    QUORAX_METHOD_NAMED(Collect, "Awake");
    QUORAX_METHOD_NAMED(Collect, "OnEnable");
    QUORAX_METHOD(Collect);
    QUORAX_METHOD(Update);
    QUORAX_METHOD(Tick);
}
QUORAX_REGISTER(game::HideWhenAnimationEnds, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(animator);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
QUORAX_REGISTER(game::ResetIntOnState, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_OVERLOAD(OnStateExit, void(Ref<MorvaEngine::Animator>, MorvaEngine::AnimatorStateInfo, int32_t));
}
QUORAX_REGISTER(game::TransformKeyframe, game::kGameImage)
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(x);
    QUORAX_FIELD(y);
    QUORAX_FIELD(z);
    QUORAX_FIELD(local);
    QUORAX_FIELD(onAnimator);
}
QUORAX_REGISTER(game::PlayRequest, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(stateName);
    QUORAX_FIELD(delay);
    QUORAX_FIELD(keyframes);
    QUORAX_FIELD(startTime);
    QUORAX_FIELD(Timed);
    QUORAX_FIELD(Started);
    QUORAX_FIELD(progress);
}
QUORAX_REGISTER(game::AnimStateCallback, game::kGameImage) {}
QUORAX_REGISTER(game::AnimPointCallback, game::kGameImage) {}
QUORAX_REGISTER(game::AnimatorTransformPlayer, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Captured);
    QUORAX_FIELD(AnimatorChild);
    QUORAX_FIELD(LayerCount);
    // The callbacks, registered states and request are not serialized, so code has to set them up
    // on each live instance.
    QUORAX_FIELD(OnStateStarted, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(OnStatePoint, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(OnStateLeaving, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(StateEvents, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(StateNames, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(Request, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(RestPositions, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(RestRotations, QUORAX_NOT_SERIALIZED);
    QUORAX_OVERLOAD(AddStateEvents, void(Ref<System::String>, int32_t, int32_t, Ref<Array<int32_t>>));
    QUORAX_OVERLOAD(AddStateEvents, void(Ref<System::String>, int32_t, int32_t));
    // Captures at wake-up; Play calls it again in case AnimatorChild was not set by then.
    QUORAX_METHOD_NAMED(CapturePose, "Awake");
    QUORAX_METHOD(CapturePose);
    QUORAX_OVERLOAD(Play, void(Ref<System::String>, Ref<Array<game::TransformKeyframe>>, float));
    QUORAX_OVERLOAD(Play, void(Ref<System::String>));
    QUORAX_OVERLOAD(Play, void(Ref<System::String>, float));
    QUORAX_OVERLOAD(Play, void(Ref<System::String>, Ref<Array<game::TransformKeyframe>>));
    QUORAX_METHOD(ResetPose);
    QUORAX_METHOD(Update);
}
