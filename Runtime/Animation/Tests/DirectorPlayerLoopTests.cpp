// The director in the player loop: the real loop, with only the director's entries and the
// clock's update filled, on a time manager whose real time the test moves on. Which phase
// runs in which slot on which clock, the world-playing and rendering conditions, job graphs
// beside a main-thread graph, output-type callbacks and the time update modes.
#include <gtest/gtest.h>

#include <string.h>

#include <array>
#include <thread>
#include <utility>

#include "Runtime/Animation/Director/DirectorPlayerLoop.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"
#include "Runtime/Core/Managers/PlayerFrameFlags.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Player/PlayerLoop.h"

namespace directortest
{

namespace
{
    constexpr int kPhaseSlots[kDirectorPhaseCount] = {
        kDirectorPhase0Slot, kDirectorPhase1Slot, kDirectorPhase2Slot, kDirectorPhase3Slot,
        kDirectorPhase4Slot, kDirectorPhase5Slot, kDirectorPhase6Slot,
    };
    constexpr int kDirectorSlots[] = {
        kDirectorFrameStartSlot, kDirectorFixedStepStartSlot, kDirectorPhase0Slot, kDirectorPhase1Slot,
        kDirectorPhase2Slot, kDirectorPhase3Slot, kDirectorPhase4Slot, kDirectorPhase5Slot,
        kDirectorCommandsWhileNotPlayingSlot, kDirectorPhase6Slot,
    };
    constexpr int kFixedStepCounterSlot = 36;  // inside the fixed-step group

    double s_Now = 0.0;
    double TestClock() { return s_Now; }

    PlayerLoopFunction s_Originals[kPlayerLoopPhaseSlotCount];
    int s_FixedSteps = 0;

    // Each director entry runs with its slot as the current tag.
    template<int Slot>
    void TaggedSlot()
    {
        g_CurrentTag = Slot;
        s_Originals[Slot]();
        g_CurrentTag = -1;
    }
    template<int... I>
    constexpr std::array<PlayerLoopFunction, sizeof...(I)> MakeTagged(std::integer_sequence<int, I...>)
    {
        return {{&TaggedSlot<I>...}};
    }
    constexpr std::array<PlayerLoopFunction, kPlayerLoopPhaseSlotCount> kTagged =
        MakeTagged(std::make_integer_sequence<int, kPlayerLoopPhaseSlotCount>());

    void TimeUpdateSlot() { GetTimeManager().Update(); }
    void CountFixedStep() { ++s_FixedSteps; }
}

class DirectorPlayerLoopTest : public DirectorTest
{
protected:
    void SetUp() override
    {
        DirectorTest::SetUp();
        m_SavedSlots = GetPlayerLoopSlots();
        GetPlayerLoopSlots() = PlayerLoopSlots{};
        RegisterDirectorPlayerLoopSlots();
        PlayerLoopFunction* slots = GetPlayerLoopSlots().slots;
        for (int slot : kDirectorSlots)
        {
            s_Originals[slot] = slots[slot];
            ASSERT_NE(s_Originals[slot], nullptr) << slot;
            slots[slot] = kTagged[(size_t)slot];
        }
        slots[0] = &TimeUpdateSlot;
        slots[kFixedStepCounterSlot] = &CountFixedStep;

        s_Now = 10.0;
        TimeManager::SetRealTimeFunction(&TestClock);
        m_Time = static_cast<TimeManager*>(
            Object::CreateInstanceOfType(TypeOf<TimeManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        ASSERT_NE(m_Time, nullptr);
        m_Time->Reset();
        m_Time->ResetClocks(true);
        m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
        SetGameManager(kTimeManagerSlot, m_Time);

        m_PreviousDevice = GetUncheckedGraphicsDevice();
        SetGfxDevice(&m_Device);
        SetFrameRenderingEnabled(true);
    }

    void TearDown() override
    {
        DirectorTest::TearDown();
        GetPlayerLoopSlots() = m_SavedSlots;
        SetGfxDevice(m_PreviousDevice);
        SetFrameRenderingEnabled(true);
        g_IsWorldPlayingThisFrame = IsWorldPlaying();
        DeleteObjectInternal(m_Time);
        SetGameManager(kTimeManagerSlot, m_PreviousTime);
        TimeManager::SetRealTimeFunction(nullptr);
    }

    // One pass of the player loop after seconds of real time; answers its fixed steps.
    int Pass(double seconds)
    {
        s_Now += seconds;
        s_FixedSteps = 0;
        PlayerLoop();
        return s_FixedSteps;
    }
    // Past the first two passes after the clock reset (no advance, then a nominal step).
    void SettleClock()
    {
        Pass(0.5);
        Pass(0.5);
    }

    // A playing graph of the phase whose root records into probe.
    PlayableGraph* PlayingGraph(int phase, PlayableProbe& probe, TimeUpdateMode mode = kTimeUpdateGameTime,
                                bool needsMainThread = false)
    {
        PlayableGraph* graph = NewGraph();
        graph->SetUpdatePhase(phase);
        graph->SetTimeUpdateMode(mode);
        NewOutput(*graph, NewPlayable(*graph, &probe, needsMainThread));
        graph->Play();
        return graph;
    }

    static void RunSlot(int slot) { GetPlayerLoopSlots().slots[slot](); }

    PlayerLoopSlots m_SavedSlots;
    TimeManager* m_Time = nullptr;
    GameManager* m_PreviousTime = nullptr;
    GfxDeviceNull m_Device;
    GfxDevice* m_PreviousDevice = nullptr;
};

TEST_F(DirectorPlayerLoopTest, EveryPhaseRunsInItsSlotOnItsClockAndFrameIdsFollowTheClock)
{
    PlayableProbe* probes[kDirectorPhaseCount];
    PlayableGraph* graphs[kDirectorPhaseCount];
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        probes[phase] = &Probe();
        graphs[phase] = PlayingGraph(phase, *probes[phase]);
    }
    Director().ExecuteGraphCommands();
    SettleClock();

    for (int pass = 0; pass < 3; ++pass)
    {
        SCOPED_TRACE(pass);
        size_t before[kDirectorPhaseCount];
        uint64_t frameIds[kDirectorPhaseCount];
        for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
        {
            before[phase] = probes[phase]->prepares.size();
            frameIds[phase] = graphs[phase]->GetFrameId();
        }
        const int fixedSteps = Pass(0.05 + 0.01 * pass);
        ASSERT_GE(fixedSteps, 2);
        const double frameDelta = m_Time->GetDeltaTime();
        const double fixedDelta = m_Time->GetFixedDeltaTime();
        for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
        {
            SCOPED_TRACE(phase);
            const PlayableProbe& probe = *probes[phase];
            const bool fixed = phase < kDirectorFirstFramePhase;
            const size_t runs = fixed ? (size_t)fixedSteps : 1u;
            ASSERT_EQ(probe.prepares.size() - before[phase], runs);
            for (size_t i = before[phase]; i < probe.prepares.size(); ++i)
            {
                EXPECT_EQ(probe.prepareTags[i], kPhaseSlots[phase]);
                EXPECT_EQ(probe.prepares[i].deltaTime, fixed ? fixedDelta : frameDelta);
                EXPECT_EQ(probe.prepares[i].frameId, frameIds[phase] + 1 + (i - before[phase]));
            }
            EXPECT_EQ(graphs[phase]->GetFrameId(), frameIds[phase] + runs);
        }
    }
}

TEST_F(DirectorPlayerLoopTest, JobGraphsAndAMainThreadGraphAreEachEvaluatedOncePerFrame)
{
    constexpr int kJobGraphs = 64;
    PlayableProbe* roots[kJobGraphs];
    PlayableProbe* children[kJobGraphs];
    for (int i = 0; i < kJobGraphs; ++i)
    {
        roots[i] = &Probe();
        children[i] = &Probe();
        PlayableGraph* graph = PlayingGraph(kDirectorPhaseAfterUpdate, *roots[i]);
        Playable* root = graph->GetOutputs().front()->GetSourcePlayable();
        ASSERT_TRUE(Connect(NewPlayable(*graph, children[i]), root));
        EXPECT_TRUE(graph->CanEvaluateOffMainThread());
    }
    PlayableProbe& mainThread = Probe();
    PlayableGraph* mainGraph = PlayingGraph(kDirectorPhaseAfterUpdate, mainThread, kTimeUpdateGameTime, true);
    EXPECT_FALSE(mainGraph->CanEvaluateOffMainThread());
    Director().ExecuteGraphCommands();
    SettleClock();

    const std::thread::id mainThreadId = std::this_thread::get_id();
    for (int frame = 1; frame <= 3; ++frame)
    {
        Pass(0.03);
        const double delta = m_Time->GetDeltaTime();
        for (int i = 0; i < kJobGraphs; ++i)
        {
            const size_t expected = (size_t)frame + 2;  // the two settling passes too
            ASSERT_EQ(roots[i]->prepares.size(), expected) << i;
            ASSERT_EQ(children[i]->prepares.size(), expected) << i;
            EXPECT_EQ(children[i]->prepares.back().deltaTime, delta);
            EXPECT_EQ(children[i]->prepares.back().frameId, roots[i]->prepares.back().frameId);
        }
        ASSERT_EQ(mainThread.prepareThreads.size(), (size_t)frame + 2);
        EXPECT_EQ(mainThread.prepareThreads.back(), mainThreadId);
    }
}

TEST_F(DirectorPlayerLoopTest, APlayableThatNeedsTheMainThreadTakesAPlayingJobGraphThereAtOnce)
{
    PlayableProbe& rootProbe = Probe();
    PlayableProbe& lateProbe = Probe();
    PlayableGraph* graph = PlayingGraph(kDirectorPhaseAfterUpdate, rootProbe);
    Director().ExecuteGraphCommands();
    SettleClock();
    // Joins after the lists were built: the graph is still a job entry.
    Playable* root = graph->GetOutputs().front()->GetSourcePlayable();
    ASSERT_TRUE(Connect(NewPlayable(*graph, &lateProbe, true), root));
    EXPECT_FALSE(graph->CanEvaluateOffMainThread());
    Pass(0.03);
    ASSERT_EQ(lateProbe.prepareThreads.size(), 1u);
    EXPECT_EQ(lateProbe.prepareThreads[0], std::this_thread::get_id());
}

TEST_F(DirectorPlayerLoopTest, WhileTheWorldIsNotPlayingOnlyTheFlushCommandsAndPhase6Run)
{
    PlayableProbe* probes[kDirectorPhaseCount];
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
    {
        probes[phase] = &Probe();
        PlayingGraph(phase, *probes[phase]);
    }
    PlayableProbe& doomedProbe = Probe();
    PlayableGraph* withDoomed = PlayingGraph(kDirectorPhaseAfterUpdate, Probe());
    Playable* doomed = NewPlayable(*withDoomed, &doomedProbe);
    Director().ExecuteGraphCommands();
    withDoomed->DestroyPlayable(doomed->GetHandle());

    g_IsWorldPlayingThisFrame = false;
    for (int slot : kPhaseSlots)
        RunSlot(slot);
    for (int phase = 0; phase < kDirectorPhaseCount; ++phase)
        EXPECT_EQ(probes[phase]->prepares.size(), phase == kDirectorPhaseBeforeRendering ? 1u : 0u) << phase;
    EXPECT_EQ(doomedProbe.destroyed, 1) << "slot 74 flushes whether the world plays or not";

    // Slot 74 runs the commands always; slot 76 only while the world is not playing.
    PlayableGraph* late = PlayingGraph(kDirectorPhaseAfterUpdate, Probe());
    RunSlot(kDirectorPhase5Slot);
    EXPECT_EQ(Director().GetPlayingGraphs().back(), late);
    late->Stop();
    g_IsWorldPlayingThisFrame = true;
    RunSlot(kDirectorCommandsWhileNotPlayingSlot);
    EXPECT_EQ(Director().GetPlayingGraphs().back(), late);
    g_IsWorldPlayingThisFrame = false;
    RunSlot(kDirectorCommandsWhileNotPlayingSlot);
    EXPECT_EQ(Director().GetStoppedGraphs().back(), late);
}

TEST_F(DirectorPlayerLoopTest, Phase6NeedsFrameRenderingAndADeviceThatCanRender)
{
    PlayableProbe& probe = Probe();
    PlayingGraph(kDirectorPhaseBeforeRendering, probe);
    Director().ExecuteGraphCommands();
    struct Case
    {
        const char* what;
        bool rendering;
        bool device;
        bool lost;
        bool runs;
    };
    const Case cases[] = {
        {"rendering on a valid device", true, true, false, true},
        {"frame rendering off", false, true, false, false},
        {"device lost", true, true, true, false},
        {"no device", true, false, false, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        GfxDeviceNull device;
        device.SetDeviceLost(c.lost, false);
        SetGfxDevice(c.device ? &device : nullptr);
        SetFrameRenderingEnabled(c.rendering);
        const size_t before = probe.prepares.size();
        RunSlot(kDirectorPhase6Slot);
        EXPECT_EQ(probe.prepares.size() - before, c.runs ? 1u : 0u);
        SetGfxDevice(&m_Device);
    }
}

TEST_F(DirectorPlayerLoopTest, OutputTypeCallbacksGetTheirOutputsInTheirPhases)
{
    // Graphs in play order: phase 2's output asks for the first callback in phase 3; the two
    // graphs of phase 3 for the first in phase 3 and the second in phase 4.
    PlayableGraph* early = NewGraph();
    TestOutput* earlyOutput = NewOutput(*early, NewPlayable(*early), kDirectorPhaseBeforeLegacyAnimation);
    PlayableGraph* a = NewGraph();
    a->SetUpdatePhase(kDirectorPhaseBeforeLegacyAnimation);
    TestOutput* aOutput = NewOutput(*a, NewPlayable(*a), kDirectorPhaseBeforeLegacyAnimation, kDirectorPhaseAfterLegacyAnimation);
    PlayableGraph* b = NewGraph();
    b->SetUpdatePhase(kDirectorPhaseBeforeLegacyAnimation);
    TestOutput* bOutput = NewOutput(*b, NewPlayable(*b), kDirectorPhaseBeforeLegacyAnimation, kDirectorPhaseAfterLegacyAnimation);
    early->Play();
    a->Play();
    b->Play();
    Director().ExecuteGraphCommands();
    SettleClock();
    TestOutput::s_FirstCalls.clear();
    TestOutput::s_SecondCalls.clear();

    Pass(0.03);
    ASSERT_EQ(TestOutput::s_FirstCalls.size(), 1u);
    EXPECT_EQ(TestOutput::s_FirstCalls[0].tag, kDirectorPhase3Slot);
    EXPECT_EQ(TestOutput::s_FirstCalls[0].outputs, (std::vector<PlayableOutput*>{earlyOutput, aOutput, bOutput}));
    ASSERT_EQ(TestOutput::s_SecondCalls.size(), 1u);
    EXPECT_EQ(TestOutput::s_SecondCalls[0].tag, kDirectorPhase4Slot);
    EXPECT_EQ(TestOutput::s_SecondCalls[0].outputs, (std::vector<PlayableOutput*>{aOutput, bOutput}));

    // The outputs heard of their new trees once, at their first evaluation.
    EXPECT_EQ(earlyOutput->connectionsChangedCalls, 1);
    EXPECT_EQ(aOutput->connectionsChangedCalls, 1);
    EXPECT_FALSE(aOutput->GetConnectionsChanged());
    // A new connection is reported at the next evaluation of its graph.
    ASSERT_TRUE(Connect(NewPlayable(*a), aOutput->GetSourcePlayable()));
    Pass(0.03);
    EXPECT_EQ(aOutput->connectionsChangedCalls, 2);
    EXPECT_EQ(bOutput->connectionsChangedCalls, 1);
}

TEST_F(DirectorPlayerLoopTest, TheTimeUpdateModeChoosesTheDelta)
{
    struct Case
    {
        TimeUpdateMode mode;
        PlayableProbe* probe;
    };
    Case cases[] = {
        {kTimeUpdateDSPClock, &Probe()},
        {kTimeUpdateGameTime, &Probe()},
        {kTimeUpdateUnscaledGameTime, &Probe()},
        {kTimeUpdateManual, &Probe()},
    };
    for (Case& c : cases)
        PlayingGraph(kDirectorPhaseAfterUpdate, *c.probe, c.mode);
    Director().ExecuteGraphCommands();
    m_Time->SetTimeScale(0.5f);
    SettleClock();
    Pass(0.04);
    const double scaled = m_Time->GetDeltaTime();
    const double unscaled = m_Time->GetUnscaledDeltaTime();
    ASSERT_NE(scaled, unscaled);
    EXPECT_EQ(Director().GetFrameTime().timeScale, 0.5f);
    EXPECT_EQ(cases[0].probe->prepares.back().deltaTime, scaled) << "no audio clock: the frame delta";
    EXPECT_EQ(cases[1].probe->prepares.back().deltaTime, scaled);
    EXPECT_EQ(cases[2].probe->prepares.back().deltaTime, unscaled);
    EXPECT_TRUE(cases[3].probe->prepares.empty());
}
}  // namespace directortest
