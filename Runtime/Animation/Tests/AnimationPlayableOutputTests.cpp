// The animation output: its name hash, the binding state its target's list follows (source,
// target, destroyed target, release), the connection notice, and the phases of its two
// passes, which move only when the director rebuilds its update lists.
#include <gtest/gtest.h>

#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "Runtime/Animation/Components/Animator.h"
#include "Runtime/Animation/Playables/AnimationPlayableOutput.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"

namespace animation_playable_output_tests
{

using namespace directortest;

namespace
{
    // A target that keeps its bound outputs the way the Animator does: each output once.
    class RecordingTarget : public IAnimationOutputTarget
    {
    public:
        // Counts the call before looking for a duplicate, so a test can tell "bound twice, one
        // entry" from "bound once".
        void AddBoundOutput(AnimationPlayableOutput& output) override
        {
            ++adds;
            if (std::find(bound.begin(), bound.end(), &output) == bound.end())
                bound.push_back(&output);
        }
        void RemoveBoundOutput(AnimationPlayableOutput& output) override
        {
            // Counted even when the output is not in the list; the erase then changes nothing.
            ++removes;
            bound.erase(std::remove(bound.begin(), bound.end(), &output), bound.end());
        }
        void OnOutputSourceChanged(Playable* source, int32_t port) override { sourceChanges.push_back({source, port}); }
        int32_t GetOutputUpdateMode() const override { return updateMode; }
        // The address of this object serves as the target's identity. The tests hand it to
        // OnTargetDestroyed, which has to tell this target from an unrelated one by it.
        Object* GetOutputTargetObject() override { return reinterpret_cast<Object*>(this); }

        std::vector<AnimationPlayableOutput*> bound;
        std::vector<std::pair<Playable*, int32_t>> sourceChanges;
        int adds = 0;
        int removes = 0;
        int32_t updateMode = kAnimatorUpdateNormal;
    };

    // A playable no animation output takes.
    class OtherTypePlayable : public RecordingPlayable
    {
    public:
        // Type 1 is not the animation type, so SetSourcePlayable refuses this playable.
        OtherTypePlayable() : RecordingPlayable(nullptr) { SetPlayableType(1); }
    };

    // The installed passes are plain functions without a user argument, so what they record has to
    // live outside the fixture. Each call adds one inner list holding the outputs it was given.
    std::vector<std::vector<PlayableOutput*>> s_StateMachinePasses;
    std::vector<std::vector<PlayableOutput*>> s_WritePasses;
    void RecordStateMachinePass(PlayableOutput* const* outputs, int count)
    {
        // Copies the pointers, so the record does not depend on the caller's array after the pass
        // returns.
        s_StateMachinePasses.emplace_back(outputs, outputs + count);
    }
    void RecordWritePass(PlayableOutput* const* outputs, int count) { s_WritePasses.emplace_back(outputs, outputs + count); }

    // Replaces the two output passes with recorders for the length of a test and keeps the global
    // playing flag, which several tests change.
    class AnimationOutputTest : public DirectorTest
    {
    protected:
        void SetUp() override
        {
            DirectorTest::SetUp();
            m_WasPlaying = g_IsWorldPlayingThisFrame;
            // The lists outlive each test, so calls recorded by an earlier one are dropped here.
            s_StateMachinePasses.clear();
            s_WritePasses.clear();
            AnimationOutputPasses passes;
            passes.stateMachinePass = &RecordStateMachinePass;
            passes.writePass = &RecordWritePass;
            InstallAnimationOutputPasses(passes);
        }
        void TearDown() override
        {
            // The base tears down while the recorders are still installed. Then the passes are
            // emptied and the playing flag is put back, so later tests do not inherit them.
            DirectorTest::TearDown();
            InstallAnimationOutputPasses(AnimationOutputPasses());
            g_IsWorldPlayingThisFrame = m_WasPlaying;
        }

        AnimationPlayableOutput* NewAnimationOutput(PlayableGraph& graph)
        {
            // The handle is dropped on return; tests that use this helper work with the output
            // pointer alone.
            PlayableOutputHandle handle;
            return AnimationPlayableOutput::Create(graph, "AnimatorOuput", handle);
        }

        bool m_WasPlaying = false;
    };
}

TEST_F(AnimationOutputTest, CreateHashesTheNameAndAddsTheOutputToItsGraph)
{
    PlayableGraph* graph = NewGraph();
    PlayableOutputHandle handle;
    AnimationPlayableOutput* output = AnimationPlayableOutput::Create(*graph, "AnimatorOuput", handle);
    ASSERT_NE(nullptr, output);
    const char name[] = "AnimatorOuput";
    // The hash is the CRC-32 of the 13 characters without the terminating zero, cast because
    // GetNameHash is signed.
    EXPECT_EQ((int32_t)crc32(0, (const Bytef*)name, 13), output->GetNameHash());
    EXPECT_EQ(output, handle.Resolve());
    EXPECT_EQ(output, graph->GetOutputs().back());
    // The output has to sit on a 16-byte boundary.
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(output) % 16);
    EXPECT_EQ(kPlayableTypeAnimation, output->GetPlayableType());
    EXPECT_EQ(nullptr, output->GetTarget());
}

TEST_F(AnimationOutputTest, TheOutputIsBoundExactlyWhileItHasATargetAndASource)
{
    PlayableGraph* graph = NewGraph();
    AnimationPlayableOutput* output = NewAnimationOutput(*graph);
    RecordingTarget target;
    // A target without a source is not enough: the list stays empty until the source is set below.
    output->SetTarget(&target);
    EXPECT_TRUE(target.bound.empty());

    Playable* source = NewPlayable(*graph);
    ASSERT_TRUE(output->SetSourcePlayable(source));
    EXPECT_EQ(std::vector<AnimationPlayableOutput*>{output}, target.bound);

    // The same target again: unbound and bound, one entry.
    output->SetTarget(&target);
    EXPECT_EQ(std::vector<AnimationPlayableOutput*>{output}, target.bound);
    // One add came from setting the source and one from setting the same target again, so 2 calls
    // leave a single entry.
    EXPECT_EQ(2, target.adds);

    // A playable of another type is refused and the binding stays.
    Playable* other = graph->CreatePlayable<OtherTypePlayable>();
    EXPECT_FALSE(output->SetSourcePlayable(other));
    EXPECT_EQ(source, output->GetSourcePlayable());
    EXPECT_EQ(std::vector<AnimationPlayableOutput*>{output}, target.bound);

    // Clearing the source unbinds but keeps the target, so setting the source again below binds
    // without another SetTarget.
    ASSERT_TRUE(output->SetSourcePlayable(nullptr));
    EXPECT_TRUE(target.bound.empty());

    // Moving to another target leaves the first one.
    ASSERT_TRUE(output->SetSourcePlayable(source));
    RecordingTarget second;
    output->SetTarget(&second);
    EXPECT_TRUE(target.bound.empty());
    EXPECT_EQ(std::vector<AnimationPlayableOutput*>{output}, second.bound);
    // Both targets are locals while the output belongs to the graph, so it must let go of them
    // before the test ends.
    output->SetTarget(nullptr);
    EXPECT_TRUE(second.bound.empty());
}

TEST_F(AnimationOutputTest, ADestroyedTargetIsForgottenAndReleaseUnbinds)
{
    PlayableGraph* graph = NewGraph();
    AnimationPlayableOutput* output = NewAnimationOutput(*graph);
    RecordingTarget target;
    output->SetTarget(&target);
    ASSERT_TRUE(output->SetSourcePlayable(NewPlayable(*graph)));

    RecordingTarget unrelated;
    // Notices about other objects must leave the binding alone.
    output->OnTargetDestroyed(unrelated.GetOutputTargetObject());
    EXPECT_EQ(&target, output->GetTarget());
    EXPECT_EQ(1u, target.bound.size());

    output->OnTargetDestroyed(target.GetOutputTargetObject());
    EXPECT_EQ(nullptr, output->GetTarget());
    // Forgetting the target also takes the output out of the target's list.
    EXPECT_TRUE(target.bound.empty());

    // The source survived the target's destruction, so setting a target is enough to bind again.
    output->SetTarget(&target);
    ASSERT_EQ(1u, target.bound.size());
    output->ReleaseResources();
    EXPECT_TRUE(target.bound.empty());
    output->SetTarget(nullptr);
}

TEST_F(AnimationOutputTest, AConnectionChangeTellsTheTargetTheSourceAndPort)
{
    PlayableGraph* graph = NewGraph();
    AnimationPlayableOutput* output = NewAnimationOutput(*graph);
    output->OnConnectionsChanged();  // no target: nobody to tell
    RecordingTarget target;
    output->SetTarget(&target);
    Playable* source = NewPlayable(*graph);
    ASSERT_TRUE(output->SetSourcePlayable(source));
    output->OnConnectionsChanged();
    // One notice in all: setting the target and the source sent none, and neither did the
    // connection change made before there was a target.
    ASSERT_EQ(1u, target.sourceChanges.size());
    EXPECT_EQ(source, target.sourceChanges[0].first);
    EXPECT_EQ(0, target.sourceChanges[0].second);
    output->SetTarget(nullptr);
}

TEST_F(AnimationOutputTest, ThePassPhasesFollowTheUpdateModeAndWhetherTheWorldPlays)
{
    // One combination of target, mode and world state, with the phase expected for each pass.
    struct Case
    {
        bool target;
        int32_t updateMode;
        bool playing;
        int stateMachinePhase;
        int writePhase;
    };
    // Physics mode moves the passes to phases 0 and 1 only while the world plays; otherwise it
    // gets 2 and 5 like the other cases. No target gives the same phases as normal mode.
    const Case cases[] = {
        {true, kAnimatorUpdateNormal, true, 3, 4},
        {true, kAnimatorUpdateUnscaledTime, true, 3, 4},
        {false, 0, true, 3, 4},
        {true, kAnimatorUpdateNormal, false, 2, 5},
        {false, 0, false, 2, 5},
        {true, kAnimatorUpdateAnimatePhysics, true, 0, 1},
        {true, kAnimatorUpdateAnimatePhysics, false, 2, 5},
    };
    PlayableGraph* graph = NewGraph();
    AnimationPlayableOutput* output = NewAnimationOutput(*graph);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "mode " << c.updateMode << ", target " << c.target << ", playing " << c.playing);
        RecordingTarget target;
        target.updateMode = c.updateMode;
        output->SetTarget(c.target ? &target : nullptr);
        g_IsWorldPlayingThisFrame = c.playing;
        DirectorProcessCallbackList list;
        output->CollectProcessCallbacks(list);
        // One entry per pass, the state machine pass first.
        ASSERT_EQ(2, list.GetCount());
        EXPECT_EQ(&AnimationPlayableOutput::RunStateMachinePass, list[0].function);
        EXPECT_EQ(c.stateMachinePhase, list[0].phase);
        EXPECT_EQ(&AnimationPlayableOutput::RunWritePass, list[1].function);
        EXPECT_EQ(c.writePhase, list[1].phase);
        // The target lives for one round only, so the output is detached before it goes out of
        // scope.
        output->SetTarget(nullptr);
    }
}

TEST_F(AnimationOutputTest, AnUpdateModeChangeMovesThePassesAtTheNextRebuild)
{
    g_IsWorldPlayingThisFrame = true;
    PlayableGraph* graph = NewGraph();
    AnimationPlayableOutput* output = NewAnimationOutput(*graph);
    RecordingTarget target;
    output->SetTarget(&target);
    ASSERT_TRUE(output->SetSourcePlayable(NewPlayable(*graph)));
    graph->Play();
    // Play only queues a command; the update lists are built when the commands are executed.
    Director().ExecuteGraphCommands();

    // What one pass call should record: a single list holding this one output.
    const std::vector<std::vector<PlayableOutput*>> once = {{output}};
    // In normal mode the fixed phase has nothing to run, so the recorder stays empty until the two
    // phases around the legacy animation.
    Director().RunPhase(kDirectorPhaseFixedAfterScripts);
    EXPECT_TRUE(s_StateMachinePasses.empty());
    Director().RunPhase(kDirectorPhaseBeforeLegacyAnimation);
    Director().RunPhase(kDirectorPhaseAfterLegacyAnimation);
    EXPECT_EQ(once, s_StateMachinePasses);
    EXPECT_EQ(once, s_WritePasses);

    target.updateMode = kAnimatorUpdateAnimatePhysics;
    s_StateMachinePasses.clear();
    // The mode has changed but the lists have not been rebuilt, so the passes are still registered
    // in their old phases.
    Director().RunPhase(kDirectorPhaseFixedAfterScripts);
    EXPECT_TRUE(s_StateMachinePasses.empty());

    // Any graph command rebuilds the lists.
    NewGraph()->Play();
    Director().ExecuteGraphCommands();
    s_WritePasses.clear();
    // After the rebuild the old phase no longer runs the state machine pass; the two fixed phases
    // below run both passes.
    Director().RunPhase(kDirectorPhaseBeforeLegacyAnimation);
    EXPECT_TRUE(s_StateMachinePasses.empty());
    Director().RunPhase(kDirectorPhaseFixedAfterScripts);
    Director().RunPhase(kDirectorPhaseFixedAfterPhysics);
    EXPECT_EQ(once, s_StateMachinePasses);
    EXPECT_EQ(once, s_WritePasses);
    output->SetTarget(nullptr);
}

TEST_F(AnimationOutputTest, PassesWithoutAnInstalledRuntimeDoNothing)
{
    InstallAnimationOutputPasses(AnimationOutputPasses());
    // The null output would expose any access: without installed passes the array must be neither
    // read nor passed on.
    PlayableOutput* outputs[1] = {nullptr};
    AnimationPlayableOutput::RunStateMachinePass(outputs, 1);
    AnimationPlayableOutput::RunWritePass(outputs, 1);
    EXPECT_TRUE(s_StateMachinePasses.empty());
    EXPECT_TRUE(s_WritePasses.empty());
}

}  // namespace animation_playable_output_tests
