// Play, stop, update modes and phases, and the director's command points: when graphs change
// lists, what their first evaluation is, and the pass limit.
#include <gtest/gtest.h>

#include "Runtime/Animation/Tests/DirectorTestSupport.h"

namespace directortest
{

namespace
{
    // Compares addresses only and never reads through graph, so it may also be asked about a graph
    // that has already been destroyed.
    bool InList(const List<PlayableGraph>& list, const PlayableGraph* graph)
    {
        for (PlayableGraph* g = list.front(); g != nullptr; g = list.next(*g))
            if (g == graph)
                return true;
        return false;
    }

    // Stops its graph when it starts playing and plays it again when it stops, until told
    // to rest: every command it sees queues the next.
    class TogglingPlayable : public Playable
    {
    public:
        explicit TogglingPlayable(int* notifications) : m_Notifications(notifications) {}
        void OnPlayStateChanged(int state) override
        {
            // Counted before the rest check, so the call that ends the toggling is counted too.
            ++*m_Notifications;
            if (s_Rest)
                return;
            // This runs inside the director's command execution, so the new command joins the
            // queue while it is being drained.
            if (state == kPlayStatePlaying)
                GetGraph()->Stop();
            else
                GetGraph()->Play();
        }
        // Static because the test does not keep the playable it creates. The value outlives a
        // test, so the test sets it to false before it starts.
        static inline bool s_Rest = false;

    private:
        int* m_Notifications;
    };
}

TEST_F(DirectorTest, APlayedGraphEntersThePlayingListAtTheNextCommandPointWithAStart)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& probe = Probe();
    Playable* root = NewPlayable(*graph, &probe);
    NewOutput(*graph, root);
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    // The checks below are relative to this value, so the ID a new graph starts with does not
    // matter.
    const uint64_t frameId = graph->GetFrameId();

    // Play sets the playing bit at once, while the move between the lists waits for the command
    // point. The next two checks hold both halves of that.
    graph->Play();
    EXPECT_TRUE(graph->IsPlaying());
    EXPECT_TRUE(InList(Director().GetStoppedGraphs(), graph)) << "the lists change at the command point";
    Director().ExecuteGraphCommands();
    EXPECT_TRUE(InList(Director().GetPlayingGraphs(), graph));
    EXPECT_EQ(graph->GetFrameId(), frameId + 1) << "one step per command";
    // The command's evaluation was the start: delta 0, no advance, no prepare.
    EXPECT_EQ(graph->GetLastDeltaTime(), 0.0);
    EXPECT_EQ(probe.playStates, std::vector<int>{kPlayStatePlaying});
    EXPECT_TRUE(probe.advances.empty());
    EXPECT_TRUE(probe.prepares.empty());

    // The next phase run evaluates the frame.
    Director().RunPhase(kDirectorPhaseAfterUpdate);
    // The phase run does not step the graph's ID: the play made it frameId + 1, and the stop below
    // makes it frameId + 2.
    EXPECT_EQ(root->GetLastFrameId(), frameId + 1);
    ASSERT_EQ(probe.prepares.size(), 1u);
    EXPECT_EQ(probe.prepares[0].evaluationType, kEvaluationPlayback);
    EXPECT_EQ(probe.prepares[0].deltaTime, Director().GetFrameTime().deltaTime);

    graph->Stop();
    EXPECT_FALSE(graph->IsPlaying());
    Director().ExecuteGraphCommands();
    EXPECT_TRUE(InList(Director().GetStoppedGraphs(), graph));
    EXPECT_EQ(probe.playStates, (std::vector<int>{kPlayStatePlaying, kPlayStatePaused}));
    EXPECT_EQ(graph->GetFrameId(), frameId + 2);
    // The same phase that evaluated the graph above now passes it by, so the probe still holds the
    // single prepare from before.
    Director().RunPhase(kDirectorPhaseAfterUpdate);
    EXPECT_EQ(probe.prepares.size(), 1u) << "a stopped graph is not evaluated";
}

TEST_F(DirectorTest, AManualGraphMarkedPlayingIsNeverEvaluatedByThePhases)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& probe = Probe();
    NewOutput(*graph, NewPlayable(*graph, &probe));
    graph->SetTimeUpdateMode(kTimeUpdateManual);
    Director().ExecuteGraphCommands();  // the mode's stop
    // In manual mode this sets the playing bit but queues no move, so the bit and the list
    // disagree from here on.
    graph->Play();
    EXPECT_TRUE(graph->IsPlaying());
    // Every phase is run, so the result does not depend on which one the graph is assigned to.
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
        Director().RunPhase(phase);
    EXPECT_FALSE(InList(Director().GetPlayingGraphs(), graph));
    EXPECT_TRUE(probe.prepares.empty());
    EXPECT_EQ(probe.playStates, std::vector<int>{kPlayStatePaused}) << "only the stop's notification";
}

TEST_F(DirectorTest, SetUpdatePhaseOnAPlayingGraphIsIgnored)
{
    PlayableGraph* graph = NewGraph();
    graph->SetUpdatePhase(4);
    EXPECT_EQ(graph->GetUpdatePhase(), 4);
    // The phases are 0 to 6, so 7 is one past the end and -1 one before the start. Both are
    // dropped without changing the 4, not clamped to 6 or 0.
    graph->SetUpdatePhase(7);
    graph->SetUpdatePhase(-1);
    EXPECT_EQ(graph->GetUpdatePhase(), 4) << "only the seven phases";
    // No command point follows: the playing bit alone is enough to refuse the change, even though
    // the graph is still in the stopped list.
    graph->Play();
    graph->SetUpdatePhase(1);
    EXPECT_EQ(graph->GetUpdatePhase(), 4);
}

TEST_F(DirectorTest, ManualWhilePlayingQueuesAStopAndKeepsThePlayingBit)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& probe = Probe();
    NewOutput(*graph, NewPlayable(*graph, &probe));
    graph->Play();
    Director().ExecuteGraphCommands();
    ASSERT_TRUE(InList(Director().GetPlayingGraphs(), graph));

    // The stop queued here moves the graph to the stopped list and notifies its playables, but
    // unlike Stop() it leaves the playing bit set.
    graph->SetTimeUpdateMode(kTimeUpdateManual);
    EXPECT_TRUE(graph->IsPlaying());
    Director().ExecuteGraphCommands();
    EXPECT_TRUE(InList(Director().GetStoppedGraphs(), graph));
    EXPECT_TRUE(graph->IsPlaying());
    // So a later play does nothing.
    graph->Play();
    // Going back to game time does not queue a play either, so the graph stays stopped with its
    // bit set and no third notification arrives.
    graph->SetTimeUpdateMode(kTimeUpdateGameTime);
    Director().ExecuteGraphCommands();
    EXPECT_TRUE(InList(Director().GetStoppedGraphs(), graph));
    EXPECT_EQ(probe.playStates, (std::vector<int>{kPlayStatePlaying, kPlayStatePaused}));
}

TEST_F(DirectorTest, CommandsRunOldestFirst)
{
    PlayableGraph* graph = NewGraph();
    PlayableProbe& probe = Probe();
    NewOutput(*graph, NewPlayable(*graph, &probe));
    // Three commands wait for one command point. A stop does not cancel the play before it: each
    // command runs and sends its own notification.
    graph->Play();
    graph->Stop();
    graph->Play();
    Director().ExecuteGraphCommands();
    EXPECT_TRUE(InList(Director().GetPlayingGraphs(), graph));
    EXPECT_EQ(probe.playStates, (std::vector<int>{kPlayStatePlaying, kPlayStatePaused, kPlayStatePlaying}));
}

TEST_F(DirectorTest, PastTenPassesTheRemainingCommandsWaitForTheNextCommandPoint)
{
    PlayableGraph* graph = NewGraph();
    int notifications = 0;
    TogglingPlayable::s_Rest = false;
    NewOutput(*graph, graph->CreatePlayable<TogglingPlayable>(&notifications));
    graph->Play();
    Director().ExecuteGraphCommands();
    // Each notification queues exactly one command, so a pass handles one and leaves one for the
    // next pass. The limit ends the call with one command still queued.
    EXPECT_EQ(notifications, DirectorManager::kMaxCommandPasses);
    Director().ExecuteGraphCommands();
    EXPECT_EQ(notifications, 2 * DirectorManager::kMaxCommandPasses);
    // The leftover command still runs and is counted, but now queues nothing. With ten passes a
    // call the counts go 10, 20, 21 and then stay at 21.
    TogglingPlayable::s_Rest = true;
    Director().ExecuteGraphCommands();
    EXPECT_EQ(notifications, 2 * DirectorManager::kMaxCommandPasses + 1);
    Director().ExecuteGraphCommands();
    EXPECT_EQ(notifications, 2 * DirectorManager::kMaxCommandPasses + 1) << "nothing left";
}

TEST_F(DirectorTest, NoCommandRunsForAGraphOnceItsDestroyIsQueued)
{
    // A playable that stops and plays its graph again whenever it is paused, the tear-down's
    // own evaluation among those times.
    class RequeueingPlayable : public Playable
    {
    public:
        explicit RequeueingPlayable(int* pauses) : m_Pauses(pauses) {}
        void OnPlayStateChanged(int state) override
        {
            if (state != kPlayStatePaused)
                return;
            // Each pause queues two commands, so if any of them ran after the destroy, the count
            // would rise above 1.
            ++*m_Pauses;
            GetGraph()->Stop();
            GetGraph()->Play();
        }

    private:
        int* m_Pauses;
    };

    PlayableGraph* graph = Director().CreateGraph();
    int pauses = 0;
    NewOutput(*graph, graph->CreatePlayable<RequeueingPlayable>(&pauses));
    graph->Play();
    Director().ExecuteGraphCommands();
    ASSERT_TRUE(InList(Director().GetPlayingGraphs(), graph));

    Director().DestroyGraph(graph->GetHandle());
    graph->Stop();  // after the destroy: dropped
    Director().ExecuteGraphCommands();
    // A count of 2 would mean that the Stop above, or one queued from the notification, had run as
    // a command of its own.
    EXPECT_EQ(pauses, 1) << "the tear-down's evaluation paused it, and what it queued then was dropped";
    // A second command point would run anything still queued. The graph is gone by now, so its
    // pointer is only compared below.
    Director().ExecuteGraphCommands();
    EXPECT_FALSE(InList(Director().GetPlayingGraphs(), graph));
    EXPECT_FALSE(InList(Director().GetStoppedGraphs(), graph));
}

TEST_F(DirectorTest, TheFlushOfSlot74TakesThePlayingGraphsOnly)
{
    PlayableGraph* playing = NewGraph();
    PlayableGraph* stopped = NewGraph();
    PlayableProbe& playingProbe = Probe();
    PlayableProbe& stoppedProbe = Probe();
    Playable* a = NewPlayable(*playing, &playingProbe);
    Playable* b = NewPlayable(*stopped, &stoppedProbe);
    // The output gets a playable of its own, so the one destroyed below is not connected to any
    // output.
    NewOutput(*playing, NewPlayable(*playing));
    playing->Play();
    Director().ExecuteGraphCommands();
    // Both destructions are only queued here. The flush below is what tells the two graphs apart.
    playing->DestroyPlayable(a->GetHandle());
    stopped->DestroyPlayable(b->GetHandle());
    Director().FlushPendingDestruction();
    EXPECT_EQ(playingProbe.destroyed, 1);
    EXPECT_EQ(stoppedProbe.destroyed, 0) << "a stopped graph flushes at its tear-down";
}
}  // namespace directortest
