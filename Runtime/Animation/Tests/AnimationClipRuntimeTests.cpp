// The clip at run time: its time range, the motion queries, the change messages along its
// dependents list and to its legacy states, the events a window fires, and override clips.
#include <gtest/gtest.h>

#include <math.h>

#include <limits>
#include <new>
#include <string>
#include <vector>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/EditorExtension.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace animation_clip_runtime_tests
{

namespace
{
    // The message callbacks and the hook write into this one list, so a test can check their order
    // relative to each other.
    std::vector<std::string> s_Heard;

    // A controller stand-in that records the motion messages it gets.
    class ClipListener : public EditorExtension
    {
        MORVA_OBJECT_CLASS(ClipListener, EditorExtension)
    public:
        ClipListener(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode), clips(this, label) {}
        // Passed to the class row further down as its initialisation hook. Without these
        // registrations the listener would have no callback for either message and s_Heard would
        // miss them.
        static void InitializeClass()
        {
            GetMessageHandler().RegisterMessageCallback(*::TypeOf<ClipListener>(), EngineMessages::OnDidModifyMotion,
                                                        &OnModified, nullptr);
            GetMessageHandler().RegisterMessageCallback(*::TypeOf<ClipListener>(), EngineMessages::OnDidDeleteMotion,
                                                        &OnDeleted, nullptr);
        }
        static void OnModified(Object*, int, MessageData&) { s_Heard.push_back("modify"); }
        static void OnDeleted(Object*, int, MessageData&) { s_Heard.push_back("delete"); }

        // A clip is linked to this list through LinkDependent; its size shows whether the clip has
        // let go again.
        DependentList clips;

    protected:
        // Being protected, it rules out listeners on the stack, so the test creates them with
        // CreateTestObject and ends them with DeleteObjectInternal.
        ~ClipListener() override {}
    };

    // Keeps the number of states at the time of the call, because the clip's own list is emptied
    // later on.
    struct HookCall
    {
        AnimationClip* clip;
        size_t stateCount;
    };
    std::vector<HookCall> s_HookCalls;

    // A null clip is a legal argument: it is what the hook receives when the clip is being cleaned
    // up.
    void RecordHook(AnimationClip* clip, AnimationClip::UserStateList& states)
    {
        s_HookCalls.push_back({clip, states.size()});
        s_Heard.push_back(clip != nullptr ? "hook clip" : "hook none");
    }

    // The constant is built by placement new in the clip's own allocator, so nobody deletes it and
    // the returned reference must not outlive the clip.
    kinetra::ClipMuscleConstant& AddMuscleClip(AnimationClip& clip, float start, float stop, bool loop)
    {
        void* memory = clip.m_ClipAllocator.Allocate(sizeof(kinetra::ClipMuscleConstant), alignof(kinetra::ClipMuscleConstant));
        kinetra::ClipMuscleConstant* constant = new (memory) kinetra::ClipMuscleConstant();
        constant->m_StartTime = start;
        constant->m_StopTime = stop;
        constant->m_LoopTime = loop;
        // The size matters as much as the pointer, since a clip whose muscle clip size is 0 counts
        // as having none.
        clip.SetMuscleClip(constant, sizeof(kinetra::ClipMuscleConstant));
        return *constant;
    }

    void AddEvent(AnimationClip& clip, float time, const char* name)
    {
        AnimationEvent& event = clip.m_Events.emplace_back();
        event.time = time;
        event.functionName = name;
    }

    // "name@repetition" for each fired event, the repetition read from the order of firing.
    std::vector<std::string> Fired(const AnimationClip& clip, float previous, float current, float speed = 1.0f,
                                   bool atZero = false)
    {
        AnimationClip::EventWindow window;
        window.previousTime = previous;
        window.time = current;
        window.speed = speed;
        window.fireAtZeroInLastLoop = atZero;
        dynamic_array<const AnimationEvent*> fired(kMemTest);
        clip.CollectFiredEvents(window, fired);
        std::vector<std::string> names;
        for (const AnimationEvent* event : fired)
            names.push_back(event->functionName.c_str());
        return names;
    }
}

MORVA_ADD_CLASS_ROW_WITH_HOOKS(ClipListener, "", 900421, 18, false, &ClipListener::InitializeClass, nullptr, nullptr);

TEST(AnimationClipRuntime, RangeCoversMuscleClipCurvesAndFiniteEvents)
{
    {
        AnimationClip empty;
        // A clip without any content answers 0 to 1 rather than a range of zero length.
        EXPECT_EQ(std::make_pair(0.0f, 1.0f), empty.GetRange());
    }
    {
        AnimationClip pptrOnly;
        PPtrCurve& curve = pptrOnly.m_PPtrCurves.emplace_back();
        curve.curve.push_back(PPtrKeyframe());
        curve.curve.push_back(PPtrKeyframe());
        curve.curve[1].time = 1.0f;
        const std::pair<float, float> range = pptrOnly.GetRange();
        EXPECT_EQ(0.0f, range.first);
        // The range runs 1/60 past the last reference key: the key at 1.0 gives an end of about
        // 1.0167.
        EXPECT_FLOAT_EQ(1.0f + 1.0f / 60.0f, range.second);
    }
    {
        AnimationClip clip;
        AddMuscleClip(clip, 0.5f, 2.0f, false);
        clip.m_FloatCurves.emplace_back().curve.AddKey(Keyframe<float>(3.0f, 0.0f));
        AddEvent(clip, std::numeric_limits<float>::quiet_NaN(), "Early");
        AddEvent(clip, -1.0f, "Late");
        // The start is the least of 0.5 (muscle clip), 3 (curve key) and -1 (event), the end the
        // greatest of 2, 3 and -1. The NaN event is left out and disturbs neither.
        EXPECT_EQ(std::make_pair(-1.0f, 3.0f), clip.GetRange());
        // Cached until the next load.
        clip.m_Events[1].time = 5.0f;
        EXPECT_EQ(std::make_pair(-1.0f, 3.0f), clip.GetRange());
        clip.AwakeAfterLoad(0);
        // The load dropped the cached range. The event moved from -1 to 5, so the start falls back
        // to the muscle clip's 0.5 and the end becomes 5.
        EXPECT_EQ(std::make_pair(0.5f, 5.0f), clip.GetRange());
        // A legacy clip does not take the muscle clip's times.
        clip.m_Legacy = true;
        clip.AwakeAfterLoad(0);
        // Without the muscle clip's 0.5 and 2, the curve key at 3 and the event at 5 are what
        // remains.
        EXPECT_EQ(std::make_pair(3.0f, 5.0f), clip.GetRange());
    }
}

TEST(AnimationClipRuntime, MotionQueriesAnswerTheMuscleClip)
{
    AnimationClip clip;
    // With no muscle clip the queries answer 0 or false, so callers need not ask HasMuscleClip
    // first.
    EXPECT_EQ(0.0f, clip.GetDuration());
    EXPECT_FALSE(clip.GetLoopTime());
    EXPECT_EQ(0.0f, clip.GetSpeedWithTurning());
    EXPECT_FALSE(clip.HasMuscleClip());

    kinetra::ClipMuscleConstant& constant = AddMuscleClip(clip, 0.25f, 1.75f, true);
    // The vector (3, 0, 4) has length 5, the first factor of the turning speed checked below.
    constant.m_AverageSpeed = kinetra::float3(3.0f, 0.0f, 4.0f);
    constant.m_AverageAngularSpeed = 2.0f;
    // Stop minus start: 1.75 - 0.25 = 1.5.
    EXPECT_EQ(1.5f, clip.GetDuration());
    EXPECT_TRUE(clip.GetLoopTime());
    EXPECT_EQ(2.0f, clip.GetAverageAngularSpeed());
    EXPECT_EQ(4.0f, clip.GetAverageSpeed().z);
    EXPECT_FLOAT_EQ(10.0f, clip.GetSpeedWithTurning());  // 5 × (1 + 1²)

    // Without a size the clip has no muscle clip.
    clip.SetMuscleClipSize(0);
    EXPECT_FALSE(clip.HasMuscleClip());
    EXPECT_EQ(0.0f, clip.GetDuration());

    AnimationClip* asset = CreateTestObject<AnimationClip>();
    // A single clip lists just itself, by instance ID.
    dynamic_array<InstanceID> clips = asset->GetClipList();
    ASSERT_EQ(1u, clips.size());
    EXPECT_EQ(asset->GetInstanceID(), clips[0]);
    DeleteObjectInternal(asset);
}

TEST(AnimationClipRuntime, ChangesReachDependentsAndUserStates)
{
    s_Heard.clear();
    s_HookCalls.clear();
    // The hook is static and so shared by all clips; it has to be put back before the test ends.
    AnimationClip::SetClipChangeHook(&RecordHook);
    ClipListener* controller = CreateTestObject<ClipListener>();
    AnimationClip* clip = CreateTestObject<AnimationClip>();
    ASSERT_NE(nullptr, controller);
    ASSERT_NE(nullptr, clip);
    clip->LinkDependent(controller->clips);
    // A null entry is enough here, because RecordHook counts the states without looking into them.
    clip->GetUserStates().push_back(nullptr);

    clip->SetName("Walk");
    clip->SetName("Walk");
    clip->AwakeAfterLoad(0);
    // The three calls together give two modify messages and one hook call, with the hook last.
    EXPECT_EQ((std::vector<std::string>{"modify", "modify", "hook clip"}), s_Heard);
    ASSERT_EQ(1u, s_HookCalls.size());
    EXPECT_EQ(clip, s_HookCalls[0].clip);
    EXPECT_EQ(1u, s_HookCalls[0].stateCount);

    s_Heard.clear();
    clip->CleanupBeforeDestroy();
    // Cleanup calls the hook with no clip before dependents hear of the deletion. Afterwards the
    // state list is empty and the listener's list no longer holds the clip.
    EXPECT_EQ((std::vector<std::string>{"hook none", "delete"}), s_Heard);
    EXPECT_TRUE(clip->GetUserStates().empty());
    EXPECT_EQ(0, controller->clips.Size());

    // Back to the hook the module installs.
    AnimationClip::SetClipChangeHook(&AnimationState::OnClipChanged);
    DeleteObjectInternal(clip);
    DeleteObjectInternal(controller);
    s_Heard.clear();
    s_HookCalls.clear();
}

TEST(AnimationClipRuntime, WindowsFireTheEventsTheyCross)
{
    AnimationClip clip;
    AddMuscleClip(clip, 0.0f, 1.0f, true);
    AddEvent(clip, 0.0f, "Zero");
    AddEvent(clip, 0.5f, "Half");
    AddEvent(clip, 0.95f, "End");
    // An event at infinity lies beyond the time of any finite window, so it must be missing from
    // every expected list.
    AddEvent(clip, std::numeric_limits<float>::infinity(), "Never");

    struct Case
    {
        const char* what;
        float previous, current, speed;
        bool atZero;
        std::vector<std::string> fired;
    };
    // A window leaves out its previous time and takes in its current one. From 0.9 to 2.1 on this
    // one-second loop it meets End at 0.95, Zero at 1.0, Half at 1.5 and End at 1.95; Zero at 2.0
    // opens the last repetition and is added only with atZero. The infinite window must return
    // nothing rather than walk endless repetitions.
    const Case cases[] = {
        {"same time", 0.5f, 0.5f, 1.0f, false, {}},
        {"one repetition", 0.4f, 0.95f, 1.0f, false, {"Half", "End"}},
        {"previous is excluded, current included", 0.5f, 0.6f, 1.0f, false, {}},
        {"three repetitions, zero not in the last", 0.9f, 2.1f, 1.0f, false, {"End", "Zero", "Half", "End"}},
        {"three repetitions, zero in the last too", 0.9f, 2.1f, 1.0f, true, {"End", "Zero", "Half", "End", "Zero"}},
        {"forward at a negative speed", 0.1f, 0.9f, -1.0f, false, {}},
        {"backward, last event first", 0.96f, 0.0f, -1.0f, false, {"End", "Half", "Zero"}},
        {"backward excludes the previous time", 0.95f, 0.5f, -1.0f, false, {"Half"}},
        {"an endless window fires nothing", 0.0f, std::numeric_limits<float>::infinity(), 1.0f, false, {}},
    };
    // Whole lists are compared, so order and repeated events count too.
    for (const Case& c : cases)
        EXPECT_EQ(c.fired, Fired(clip, c.previous, c.current, c.speed, c.atZero)) << c.what;

    // Without looping every window is one repetition.
    AnimationClip once;
    AddMuscleClip(once, 0.0f, 1.0f, false);
    AddEvent(once, 0.0f, "Zero");
    AddEvent(once, 0.5f, "Half");
    // Half fires once at 0.5 and does not come back at 1.5 or 2.5; Zero lies before the window.
    EXPECT_EQ((std::vector<std::string>{"Half"}), Fired(once, 0.1f, 2.5f));
}

TEST(AnimationClipRuntime, OverrideAnswersALiveClipElseTheOriginal)
{
    AnimationClip* original = CreateTestObject<AnimationClip>();
    AnimationClip* replacement = CreateTestObject<AnimationClip>();
    AnimationClipOverride entry;
    entry.m_OriginalClip = original;
    EXPECT_EQ(original->GetInstanceID(), entry.GetEffectiveClip().GetInstanceID());
    entry.m_OverrideClip = replacement;
    EXPECT_EQ(replacement->GetInstanceID(), entry.GetEffectiveClip().GetInstanceID());
    EXPECT_EQ(replacement->GetInstanceID(), entry.GetOverride().GetInstanceID());
    // The shifted ID is meant to name no live object. An override that is set but does not resolve
    // must give the original, just like one that is not set.
    entry.m_OverrideClip = PPtr<AnimationClip>::FromInstanceID(replacement->GetInstanceID() + 1000000);
    EXPECT_EQ(original->GetInstanceID(), entry.GetEffectiveClip().GetInstanceID());
    DeleteObjectInternal(replacement);
    DeleteObjectInternal(original);
}

}  // namespace animation_clip_runtime_tests
