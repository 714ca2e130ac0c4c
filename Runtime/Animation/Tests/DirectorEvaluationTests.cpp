// Graph evaluation: the time advance under the wrap modes, the walk's weights, speeds and
// play states, notifications, playables reached twice, and graphs without outputs.
#include <gtest/gtest.h>

#include <math.h>

#include "Runtime/Animation/Tests/DirectorTestSupport.h"

namespace directortest
{

namespace
{
    const char kNoOutputs[] = "PlayableGraph being evaluated with no outputs. Playables will not be updated";

    struct AdvanceCase
    {
        const char* what;
        PlayableWrapMode wrap;
        double duration;
        double start;
        double delta;
        double expectedTime;
        bool expectedJump;
    };
}

TEST_F(DirectorTest, AdvancingTimeFollowsTheWrapMode)
{
    const AdvanceCase cases[] = {
        {"loop past the end", kPlayableWrapLoop, 1.0, 0.9, 0.3, 0.2, true},
        {"loop inside", kPlayableWrapLoop, 1.0, 0.9, 0.05, 0.95, false},
        {"loop onto the end", kPlayableWrapLoop, 1.0, 0.5, 0.5, 0.0, true},
        {"loop of a tiny duration", kPlayableWrapLoop, 1e-7, 0.0, 0.3, 0.0, true},
        {"hold past the end", kPlayableWrapHold, 1.0, 0.9, 0.3, 1.0, true},
        {"none past the end", kPlayableWrapNone, 1.0, 0.9, 0.3, 1.0, true},
        {"none inside", kPlayableWrapNone, 1.0, 0.2, 0.3, 0.5, false},
        {"backwards", kPlayableWrapHold, 1.0, 0.5, -0.25, 0.25, false},
    };
    PlayableGraph* graph = NewGraph();
    for (const AdvanceCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        Playable* p = NewPlayable(*graph);
        p->SetWrapMode(c.wrap);
        p->SetDuration(c.duration);
        p->SetTime(c.start);
        p->AdvanceTime(0.0);  // the set time is taken; the next advance moves on from it
        p->AdvanceTime(c.delta);
        EXPECT_NEAR(p->GetTime(), c.expectedTime, 1e-12);
        EXPECT_EQ(p->HasFlag(kPlayableTimeJumped), c.expectedJump);
        EXPECT_EQ(p->GetPreviousTime(), c.start);
        EXPECT_FALSE(p->HasFlag(kPlayableTimeWasSet));
    }
}

TEST_F(DirectorTest, ASetTimeIsKeptByTheNextAdvance)
{
    PlayableGraph* graph = NewGraph();
    Playable* p = NewPlayable(*graph);
    p->AdvanceTime(0.25);
    ASSERT_EQ(p->GetPreviousTime(), 0.0);
    p->SetTime(0.5);
    EXPECT_TRUE(p->HasFlag(kPlayableTimeWasSet));
    p->AdvanceTime(0.1);
    EXPECT_EQ(p->GetTime(), 0.5);
    EXPECT_EQ(p->GetPreviousTime(), 0.0) << "the advance after a set leaves the previous time";
    EXPECT_TRUE(p->HasFlag(kPlayableTimeJumped)) << "0.5 is not 0 + 0.1";
    EXPECT_FALSE(p->HasFlag(kPlayableTimeWasSet));

    // A set time that matches where the advance would have gone is no jump.
    p->SetTime(0.6);
    p->AdvanceTime(0.1);
    EXPECT_EQ(p->GetTime(), 0.6);
    EXPECT_TRUE(p->HasFlag(kPlayableTimeJumped)) << "previous 0 + 0.1 is not 0.6";
    p->AdvanceTime(0.1);
    EXPECT_NEAR(p->GetTime(), 0.7, 1e-12);
    EXPECT_FALSE(p->HasFlag(kPlayableTimeJumped));
}

TEST_F(DirectorTest, SpeedsMultiplyAlongThePathAndWeightsToo)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe &rootProbe = Probe(), &childProbe = Probe(), &grandchildProbe = Probe();
    Playable* root = NewPlayable(*graph, &rootProbe);
    Playable* child = NewPlayable(*graph, &childProbe);
    Playable* grandchild = NewPlayable(*graph, &grandchildProbe);
    ASSERT_TRUE(Connect(child, root));
    ASSERT_TRUE(Connect(grandchild, child));
    root->SetSpeed(0.5);
    child->SetSpeed(2.0);
    grandchild->SetSpeed(3.0);
    root->SetInputWeight(0, 0.5f);
    child->SetInputWeight(0, 0.25f);
    NewOutput(*graph, root);

    graph->Evaluate(kEvaluationPlayback, 0.1);
    ASSERT_EQ(childProbe.advances.size(), 1u);
    EXPECT_EQ(rootProbe.advances[0], 0.1 * 0.5);
    EXPECT_EQ(childProbe.advances[0], 0.1) << "0.5 x 2 is exactly 1";
    EXPECT_EQ(grandchildProbe.advances[0], 0.1 * 3.0);

    ASSERT_EQ(grandchildProbe.prepares.size(), 1u);
    const FrameData& atRoot = rootProbe.prepares[0];
    const FrameData& atChild = childProbe.prepares[0];
    const FrameData& atGrandchild = grandchildProbe.prepares[0];
    EXPECT_EQ(atRoot.weight, 1.0f);
    EXPECT_EQ(atRoot.effectiveWeight, 1.0f);
    EXPECT_EQ(atChild.weight, 0.5f);
    EXPECT_EQ(atChild.effectiveWeight, 0.5f);
    EXPECT_EQ(atGrandchild.weight, 0.25f);
    EXPECT_EQ(atGrandchild.effectiveWeight, 0.125f);
    EXPECT_EQ(atGrandchild.effectiveSpeed, 3.0f);
    EXPECT_EQ(atRoot.rootTime, 0.05) << "the root's time after its advance";
    EXPECT_EQ(atRoot.frameId, graph->GetFrameId());
    EXPECT_EQ(atRoot.deltaTime, 0.1);
    EXPECT_EQ(graph->GetLastDeltaTime(), 0.1);
}

TEST_F(DirectorTest, APausedPlayableStopsTheAdvanceBelowItButIsNotifiedOnce)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe &rootProbe = Probe(), &pausedProbe = Probe(), &belowProbe = Probe();
    Playable* root = NewPlayable(*graph, &rootProbe);
    Playable* paused = NewPlayable(*graph, &pausedProbe);
    Playable* below = NewPlayable(*graph, &belowProbe);
    ASSERT_TRUE(Connect(paused, root));
    ASSERT_TRUE(Connect(below, paused));
    paused->SetPlayState(kPlayStatePaused);
    NewOutput(*graph, root);

    for (int frame = 0; frame < 2; ++frame)
    {
        graph->IncrementFrameId();
        graph->Evaluate(kEvaluationPlayback, 0.1);
    }
    EXPECT_EQ(rootProbe.advances.size(), 2u);
    EXPECT_TRUE(pausedProbe.advances.empty());
    EXPECT_TRUE(belowProbe.advances.empty());
    EXPECT_TRUE(pausedProbe.prepares.empty());
    EXPECT_TRUE(belowProbe.prepares.empty());
    EXPECT_EQ(rootProbe.playStates, std::vector<int>{kPlayStatePlaying});
    EXPECT_EQ(pausedProbe.playStates, std::vector<int>{kPlayStatePaused});
    EXPECT_EQ(belowProbe.playStates, std::vector<int>{kPlayStatePaused}) << "visited once paused, notified once";
    EXPECT_EQ(below->GetLastFrameId(), graph->GetFrameId()) << "the walk still visits it";

    // Playing again is one more change, and the advance resumes below.
    paused->SetPlayState(kPlayStatePlaying);
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.1);
    EXPECT_EQ(belowProbe.playStates, (std::vector<int>{kPlayStatePaused, kPlayStatePlaying}));
    EXPECT_EQ(belowProbe.advances.size(), 1u);
}

TEST_F(DirectorTest, APlayableUnderTwoOutputsAdvancesOncePerEvaluation)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& sharedProbe = Probe();
    Playable* shared = NewPlayable(*graph, &sharedProbe);
    NewOutput(*graph, shared);
    NewOutput(*graph, shared);
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.1);
    EXPECT_EQ(sharedProbe.advances.size(), 1u);
    EXPECT_EQ(sharedProbe.prepares.size(), 1u);
    EXPECT_NEAR(shared->GetTime(), 0.1, 1e-12);
    // The same frame id again (an evaluation without a new frame) processes nothing.
    graph->Evaluate(kEvaluationPlayback, 0.1);
    EXPECT_EQ(sharedProbe.advances.size(), 1u);
}

TEST_F(DirectorTest, AGraphWithoutOutputsWarnsAtEveryEvaluationAndDoesNothing)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& probe = Probe();
    NewPlayable(*graph, &probe);
    LogCapture log;
    graph->Evaluate(kEvaluationPlayback, 0.1);
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.1);
    EXPECT_EQ(log.Count(kNoOutputs), 2);
    ASSERT_FALSE(log.entries.empty());
    EXPECT_EQ(log.entries[0].logType, kLogTypeWarning);
    EXPECT_TRUE(probe.advances.empty());
    EXPECT_TRUE(probe.playStates.empty());
}

TEST_F(DirectorTest, AnOutputWhoseSourceWasDestroyedIsSkippedAndLosesItAtTheFlush)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe &goneProbe = Probe(), &keptProbe = Probe();
    Playable* gone = NewPlayable(*graph, &goneProbe);
    Playable* kept = NewPlayable(*graph, &keptProbe);
    TestOutput* skipped = NewOutput(*graph, gone);
    NewOutput(*graph, kept);
    graph->DestroyPlayable(gone->GetHandle());
    LogCapture log;
    graph->IncrementFrameId();
    graph->Evaluate(kEvaluationPlayback, 0.1);
    EXPECT_TRUE(goneProbe.advances.empty());
    EXPECT_EQ(keptProbe.advances.size(), 1u);
    EXPECT_TRUE(log.entries.empty());
    graph->DestroyPendingPlayables();
    EXPECT_EQ(skipped->GetSourceHandle().node, nullptr);
}

TEST_F(DirectorTest, AStopEvaluationNotifiesThePausedStateWithoutAdvancing)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe &rootProbe = Probe(), &childProbe = Probe();
    Playable* root = NewPlayable(*graph, &rootProbe);
    Playable* child = NewPlayable(*graph, &childProbe);
    ASSERT_TRUE(Connect(child, root));
    NewOutput(*graph, root);
    graph->Evaluate(kEvaluationStart, 0.0);
    graph->Evaluate(kEvaluationStop, 0.0);
    EXPECT_EQ(childProbe.playStates, (std::vector<int>{kPlayStatePlaying, kPlayStatePaused}));
    EXPECT_TRUE(childProbe.advances.empty());
    EXPECT_TRUE(childProbe.prepares.empty());
    EXPECT_FALSE(child->HasFlag(kPlayableGraphStartNotified));
    EXPECT_TRUE(child->HasFlag(kPlayableGraphStopNotified));

    // A playable that evaluates its own tree keeps the walk out of its inputs.
    root->SetTraverseInputs(false);
    graph->Evaluate(kEvaluationStart, 0.0);
    EXPECT_EQ(childProbe.playStates.size(), 2u);
    EXPECT_EQ(rootProbe.playStates.size(), 3u);
}
}  // namespace directortest
