/*
 * Turns the playback progress of an animator into callbacks, polled once per frame. Begin creates
 * a FrameRunState; Update then moves it through three stages: note the start time, wait out the
 * delay and play the start state, and from the next frame on call WatchLayer for each layer.
 * WatchLayer looks up the current state's event table and compares it with the progress kept in
 * the run. Animator, LayerCount and EventTables must be filled in before the run does anything
 * useful. ApplyStep stands apart from this cycle and only moves or turns a transform.
 */
#include "Game/Common/AnimatorFrameEvents.h"

#include <math.h>

#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"

namespace game
{
    namespace
    {
        // A play request without a start time: the state starts from where it is.
        constexpr float kFrameEventsPlayFromCurrent = -INFINITY;
    }

    FrameRunState::FrameRunState(int32_t startHash, float delay)
    {
        StartHash = startHash;
        Delay = delay;
        // Maps a state's full-path hash to the number of its frames already reported, or to kLeft
        // once the state was left.
        Progress = New<System::Collections::Hashtable>();
    }

    // The kind is stored unchecked; ApplyStep ignores a value outside StepKind.
    TransformStep::TransformStep(int32_t kind, bool local, bool onAnimator, float x, float y, float z)
    {
        Kind = kind;
        Local = local;
        OnAnimator = onAnimator;
        Vector = MorvaEngine::Vector3(x, y, z);
    }

    AnimatorFrameEvents::AnimatorFrameEvents()
    {
        EventTables = New<System::Collections::Hashtable>();
        spareTables = New<System::Collections::Hashtable>();
        spareA = Array<float>::New(2);
        spareB = Array<float>::New(2);
    }

    // The object moves at once, but the delay is counted from the next Update. Calling Begin again
    // replaces the whole run, so progress is forgotten and states can be reported anew.
    void AnimatorFrameEvents::Begin(int32_t startHash, float delay, MorvaEngine::Vector3 position)
    {
        get_transform()->set_position(position);
        Run = New<FrameRunState>(startHash, delay);
    }

    Ref<Array<int32_t>> AnimatorFrameEvents::GetTable(MorvaEngine::AnimatorStateInfo info)
    {
        // The hashtable gives null for an unknown key, which WatchLayer takes to mean that the
        // state is not watched. Boxed integers compare by value, so a fresh box finds the entry.
        return As<Array<int32_t>>(EventTables->get_Item(Box(info.get_fullPathHash())));
    }

    void AnimatorFrameEvents::ApplyStep(Ref<TransformStep> step)
    {
        Ref<MorvaEngine::Transform> target = step->OnAnimator ? Animator->get_transform() : get_transform();
        const MorvaEngine::Vector3 v = step->Vector;
        switch (step->Kind)
        {
            case TransformStep::kSetPosition:
                step->Local ? target->set_localPosition(v) : target->set_position(v);
                break;
            case TransformStep::kMoveBy:
                // Adds to the current position, so applying the step twice moves the target twice,
                // unlike the two set kinds.
                step->Local ? target->set_localPosition(target->get_localPosition() + v) : target->set_position(target->get_position() + v);
                break;
            case TransformStep::kSetRotation:
                step->Local ? target->set_localEulerAngles(v) : target->set_eulerAngles(v);
                break;
            default:
                break;
        }
    }

    void AnimatorFrameEvents::WatchLayer(int32_t layer)
    {
        const MorvaEngine::AnimatorStateInfo info = Animator->GetCurrentAnimatorStateInfo(layer);
        Ref<Array<int32_t>> table = GetTable(info);
        if (table.Get() == nullptr)
            return;
        const int32_t h = info.get_fullPathHash();
        Ref<System::Object> key = Box(h);
        // Held in a local so that a callback which calls Begin replaces Run without this pass
        // writing into the new run's progress.
        Ref<System::Collections::Hashtable> progress = Run->Progress;
        if (!progress->ContainsKey(key))
        {
            if (StateEntered.Get() != nullptr)
                StateEntered->Invoke(h);
            progress->set_Item(key, Box(0));
        }
        int32_t fired = Unbox<int32_t>(progress->get_Item(key));
        // Skips the frames already reported: with fired = 2 the loop starts at entry 4, the third
        // frame number. A state marked kLeft starts at entry 102, past the end of a table with up
        // to 100 frames, so it stays silent until the next Begin.
        for (int32_t j = fired + kFirstFrameEntry; j < table->get_Length(); ++j)
        {
            // With a length of 40, frame 10 is due from normalized time 0.25. After a slow update
            // several frames can fall due together and are reported in one pass. Because fired is
            // a count and not an index, the frame numbers must ascend.
            if (!(info.get_normalizedTime() * static_cast<float>(table->at(kLengthEntry)) >= static_cast<float>(table->at(j))))
                continue;
            if (FrameReached.Get() != nullptr)
                FrameReached->Invoke(h, table->at(j));
            fired += 1;
            progress->set_Item(key, Box(fired));
        }
        // The layer tested is the one named in the table, which may differ from the layer being
        // watched. Frames are handled first, so one that falls due in this update is reported
        // before StateLeft.
        if (Animator->IsInTransition(table->at(kTransitionLayerEntry)) && fired != FrameRunState::kLeft)
        {
            if (StateLeft.Get() != nullptr)
                StateLeft->Invoke(h);
            progress->set_Item(key, Box(FrameRunState::kLeft));
        }
    }

    void AnimatorFrameEvents::Update()
    {
        if (Run.Get() == nullptr)
            return;
        if (!Run->Started)
        {
            Run->Started = true;
            Run->StartTime = MorvaEngine::Time::get_realtimeSinceStartup();
        }
        if (!Run->Armed)
        {
            // Real time is used, so the game's time scale does not stretch the delay. With a delay
            // of 0 the start state is played in the first Update.
            if (MorvaEngine::Time::get_realtimeSinceStartup() - Run->StartTime >= Run->Delay)
            {
                for (int32_t i = 0; i < LayerCount; ++i)
                    Animator->Play(Run->StartHash, i, kFrameEventsPlayFromCurrent);
                Run->Armed = true;
            }
            // Returns even when the state was just played, so the layers are first read one frame
            // after the Play request.
            return;
        }
        for (int32_t i = 0; i < LayerCount; ++i)
            WatchLayer(i);
    }
}

QUORAX_REGISTER(game::FrameRunState, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, float);
    QUORAX_FIELD(StartHash);
    QUORAX_FIELD(Delay);
    QUORAX_FIELD(StartTime);
    QUORAX_FIELD(Started);
    QUORAX_FIELD(Armed);
    QUORAX_FIELD(Progress);
}
QUORAX_REGISTER(game::TransformStep, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t, float, float, float);
    QUORAX_CONSTRUCTOR(int32_t, bool, bool, float, float, float);
    QUORAX_FIELD(Kind);
    QUORAX_FIELD(Vector);
    QUORAX_FIELD(Local);
    QUORAX_FIELD(OnAnimator);
}
QUORAX_REGISTER(game::AnimatorFrameEvents, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_FIELD(Animator);
    QUORAX_FIELD(LayerCount);
    QUORAX_FIELD(StateEntered);
    QUORAX_FIELD(FrameReached);
    QUORAX_FIELD(StateLeft);
    QUORAX_FIELD(EventTables);
    QUORAX_FIELD(spareTables);
    QUORAX_FIELD(Run);
    QUORAX_FIELD(spareA);
    QUORAX_FIELD(spareB);
    QUORAX_METHOD(Begin);
    QUORAX_METHOD(GetTable);
    QUORAX_METHOD(ApplyStep);
    QUORAX_METHOD(Update, QUORAX_PRIVATE);
}
