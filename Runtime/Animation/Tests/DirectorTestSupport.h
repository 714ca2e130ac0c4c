#pragma once
// Helpers of the director's tests: playables and outputs that record what the director does
// to them, a graph fixture that leaves the director as it found it, and the log capture.
#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Director/PlayableOutput.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace directortest
{
    using serializetest::LogCapture;

    // Set by tests to tell calls apart (the player-loop slot running, for instance); read by
    // the recorders, on job threads too.
    inline int g_CurrentTag = -1;

    // What a RecordingPlayable saw; kept outside the playable so it outlives the flush.
    struct PlayableProbe
    {
        std::vector<double> advances;      // the deltas AdvanceTime was given
        std::vector<FrameData> prepares;   // the frame data of each PrepareFrame
        std::vector<int> prepareTags;      // g_CurrentTag at each PrepareFrame
        std::vector<int> playStates;       // each OnPlayStateChanged
        std::vector<std::thread::id> prepareThreads;
        int destroyed = 0;
    };

    class RecordingPlayable : public Playable
    {
    public:
        explicit RecordingPlayable(PlayableProbe* probe, bool needsMainThread = false)
            : m_Probe(probe), m_NeedsMainThread(needsMainThread)
        {
        }

        bool CanEvaluateOffMainThread() const override { return !m_NeedsMainThread && Playable::CanEvaluateOffMainThread(); }

        void AdvanceTime(double delta) override
        {
            if (m_Probe != nullptr)
                m_Probe->advances.push_back(delta);
            Playable::AdvanceTime(delta);
        }
        void PrepareFrame(const DirectorVisitorInfo& visitor) override
        {
            if (m_Probe != nullptr)
            {
                m_Probe->prepares.push_back(*visitor.data);
                m_Probe->prepareTags.push_back(g_CurrentTag);
                m_Probe->prepareThreads.push_back(std::this_thread::get_id());
            }
            Playable::PrepareFrame(visitor);
        }
        void OnPlayStateChanged(int state) override
        {
            if (m_Probe != nullptr)
                m_Probe->playStates.push_back(state);
        }
        void OnDestroy() override
        {
            if (m_Probe != nullptr)
            {
                ++m_Probe->destroyed;
                s_DestroyOrder.push_back(m_Probe);
            }
            Playable::OnDestroy();
        }

        // The probes of destroyed playables, in the order of their OnDestroy.
        static inline std::vector<const PlayableProbe*> s_DestroyOrder;

    private:
        PlayableProbe* m_Probe;
        bool m_NeedsMainThread;
    };

    // One call of an output type's callback: g_CurrentTag then, and its outputs.
    struct OutputCallbackCall
    {
        int tag;
        std::vector<PlayableOutput*> outputs;
    };

    // An output of type 0 whose process callbacks are the test's two recorders, in the phases
    // it is told; it counts its connections-changed calls.
    class TestOutput : public PlayableOutput
    {
    public:
        TestOutput(PlayableGraph& graph, int firstPhase, int secondPhase)
            : PlayableOutput(0, graph), m_FirstPhase(firstPhase), m_SecondPhase(secondPhase)
        {
        }

        int GetPlayableType() const override { return kPlayableTypeAnimation; }
        void CollectProcessCallbacks(DirectorProcessCallbackList& list) override
        {
            if (m_FirstPhase >= 0)
                list.Add(&FirstCallback, m_FirstPhase);
            if (m_SecondPhase >= 0)
                list.Add(&SecondCallback, m_SecondPhase);
        }
        void OnConnectionsChanged() override { ++connectionsChangedCalls; }

        int connectionsChangedCalls = 0;
        static inline std::vector<OutputCallbackCall> s_FirstCalls;
        static inline std::vector<OutputCallbackCall> s_SecondCalls;

    private:
        static void Record(std::vector<OutputCallbackCall>& calls, PlayableOutput* const* outputs, int count)
        {
            calls.push_back(OutputCallbackCall{g_CurrentTag, std::vector<PlayableOutput*>(outputs, outputs + count)});
        }
        static void FirstCallback(PlayableOutput* const* outputs, int count) { Record(s_FirstCalls, outputs, count); }
        static void SecondCallback(PlayableOutput* const* outputs, int count) { Record(s_SecondCalls, outputs, count); }

        int m_FirstPhase;
        int m_SecondPhase;
    };

    // Graphs made through the fixture are destroyed (and the commands run) after the test.
    class DirectorTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            Director().ExecuteGraphCommands();
            TestOutput::s_FirstCalls.clear();
            TestOutput::s_SecondCalls.clear();
            g_CurrentTag = -1;
        }
        void TearDown() override
        {
            LogCapture quiet;  // graphs without outputs warn at their last evaluation
            for (PlayableGraphHandle handle : m_Graphs)
                Director().DestroyGraph(handle);
            Director().ExecuteGraphCommands();
        }

        static DirectorManager& Director() { return GetDirectorManager(); }

        // A probe that outlives the test's graphs (their tear-down still reports to it).
        PlayableProbe& Probe() { return m_Probes.emplace_back(); }

        PlayableGraph* NewGraph()
        {
            PlayableGraph* graph = Director().CreateGraph();
            m_Graphs.push_back(graph->GetHandle());
            return graph;
        }
        RecordingPlayable* NewPlayable(PlayableGraph& graph, PlayableProbe* probe = nullptr, bool needsMainThread = false)
        {
            return graph.CreatePlayable<RecordingPlayable>(probe, needsMainThread);
        }
        TestOutput* NewOutput(PlayableGraph& graph, Playable* source, int firstPhase = -1, int secondPhase = -1)
        {
            TestOutput* output = MORVA_NEW_ALIGNED(TestOutput, kMemDirector, 16)(graph, firstPhase, secondPhase);
            graph.AddOutput(*output);
            if (source != nullptr)
            {
                EXPECT_TRUE(output->SetSourcePlayable(source));
            }
            return output;
        }
        static bool Connect(Playable* source, Playable* destination, int sourcePort = -1, int destinationPort = -1)
        {
            return Playable::Connect(source, destination, sourcePort, destinationPort);
        }

        std::vector<PlayableGraphHandle> m_Graphs;
        std::deque<PlayableProbe> m_Probes;
    };
}
