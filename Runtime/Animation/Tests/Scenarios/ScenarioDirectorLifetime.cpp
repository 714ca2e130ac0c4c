// The director from engine start-up to shut-down, in a process of its own: the start-up's
// player-loop entries and engine-event hooks, the 128 playable handle nodes made ahead (the
// 129th playable's node is new), and the shut-down, which runs the pending commands once
// more, tears down the graphs left behind and frees everything it allocated.
#include <stdio.h>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/DirectorPlayerLoop.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Director/PlayableOutput.h"
#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"

namespace
{
    int s_Failures = 0;
    void Check(bool condition, const char* what, int line)
    {
        if (condition)
            return;
        ++s_Failures;
        fprintf(stderr, "line %d: %s\n", line, what);
    }
#define CHECK(condition) Check((condition), #condition, __LINE__)

    // Counts what the director does to it.
    struct Counts
    {
        int started = 0;
        int destroyed = 0;
    };
    class CountingPlayable : public Playable
    {
    public:
        explicit CountingPlayable(Counts* counts) : m_Counts(counts) {}
        void OnPlayStateChanged(int state) override { m_Counts->started += state == kPlayStatePlaying; }
        void OnDestroy() override
        {
            ++m_Counts->destroyed;
            Playable::OnDestroy();
        }

    private:
        Counts* m_Counts;
    };

    class QuietOutput : public PlayableOutput
    {
    public:
        explicit QuietOutput(PlayableGraph& graph) : PlayableOutput(0, graph) {}
        int GetPlayableType() const override { return kPlayableTypeAnimation; }
        void CollectProcessCallbacks(DirectorProcessCallbackList&) override {}
        void OnConnectionsChanged() override {}
    };

    PlayableGraph* GraphWithOutput(Playable*& root, Counts* counts)
    {
        PlayableGraph* graph = GetDirectorManager().CreateGraph();
        root = graph->CreatePlayable<CountingPlayable>(counts);
        QuietOutput* output = MORVA_NEW_ALIGNED(QuietOutput, kMemDirector, 16)(*graph);
        graph->AddOutput(*output);
        output->SetSourcePlayable(root);
        return graph;
    }

    int64_t LiveAllocations()
    {
        MemoryManager& memory = GetMemoryManager();
        int64_t count = 0;
        for (int i = 0; i < memory.GetAllocatorCount(); ++i)
            if (BaseAllocator* allocator = memory.GetAllocator(i))
                count += allocator->GetAllocationCount();
        return count;
    }

    // A director's life with work left for its shut-down: a played graph whose play command
    // is pending, a graph whose destroy is pending, a graph its owner never destroyed, port
    // storage grown through three classes and handles of every kind.
    void LiveAndShutDown(Counts& played, Counts& destroyed, Counts& forgotten)
    {
        Playable* root = nullptr;
        PlayableGraph* playing = GraphWithOutput(root, &played);
        for (int i = 0; i < 20; ++i)
            Playable::Connect(playing->CreatePlayable<CountingPlayable>(&played), root, -1, -1);
        playing->GetOutputs().front()->GetHandle();
        GetDirectorManager().BeginFrame();  // restocks the pool
        playing->Play();

        PlayableGraph* doomed = GraphWithOutput(root, &destroyed);
        root->GetHandle();
        GetDirectorManager().DestroyGraph(doomed->GetHandle());

        PlayableGraph* left = GraphWithOutput(root, &forgotten);
        left->GetHandle();
        DestroyDirectorManager();
    }
}

int main(int argc, char** argv)
{
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();

    // [SECTION] Start-up
    CHECK(GetDirectorManagerIfExists() != nullptr);
    const int slots[] = {31, 35, 38, 43, 57, 60, 62, 74, 76, 87};
    for (int slot : slots)
        CHECK(GetPlayerLoopSlots().slots[slot] != nullptr);
    CHECK(GetEngineCallbacks().cleanupAllObjectsBegin.GetNumRegistered() >= 1);
    CHECK(GetEngineCallbacks().levelObjectsDestroyed.GetNumRegistered() >= 1);

    // The first 128 playables take the nodes made at start-up (version 11); the 129th's node
    // is new (version 10).
    {
        Counts counts;
        Playable* root = nullptr;
        PlayableGraph* graph = GraphWithOutput(root, &counts);
        for (int i = 0; i < 129; ++i)
        {
            Playable* playable = i == 0 ? root : graph->CreatePlayable<CountingPlayable>(&counts);
            const PlayableHandle handle = playable->GetHandle();
            CHECK(handle.version == (i < 128 ? 11 : 10));
        }
        GetDirectorManager().DestroyGraph(graph->GetHandle());
        GetDirectorManager().ExecuteGraphCommands();
        CHECK(counts.destroyed == 129);
    }

    // [SECTION] Shut-down
    // A first round warms up what is made once per process (the job-temporary heap's thread
    // cache, the warning's text); the second must leave exactly what was there before.
    for (int round = 0; round < 2; ++round)
    {
        const int64_t before = LiveAllocations();
        Counts played, destroyed, forgotten;
        LiveAndShutDown(played, destroyed, forgotten);
        CHECK(GetDirectorManagerIfExists() == nullptr);
        CHECK(played.started == 21);  // the pending play ran before the tear-down
        CHECK(played.destroyed == 21);
        CHECK(destroyed.destroyed == 1);
        CHECK(forgotten.destroyed == 1);
        if (round == 1)
        {
            CHECK(LiveAllocations() == before);
            if (LiveAllocations() != before)
                fprintf(stderr, "live allocations %lld before, %lld after\n", (long long)before, (long long)LiveAllocations());
        }
    }

    // The registrar's clean-up takes the entries out again.
    GetDirectorManager();
    ExecuteCleanup();
    CHECK(GetDirectorManagerIfExists() == nullptr);
    for (int slot : slots)
        CHECK(GetPlayerLoopSlots().slots[slot] == nullptr);

    if (s_Failures == 0)
        printf("director lifetime scenario passed\n");
    return s_Failures == 0 ? 0 : 1;
}
