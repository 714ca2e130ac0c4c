#pragma once
// [SECTION] DirectorManager: the process's graphs and their per-frame evaluation.
// The director creates every PlayableGraph, keeps the playing and the stopped graphs in two
// lists and evaluates the playing ones in seven update phases of the frame
// (DirectorPlayerLoop.h installs its player-loop entries):
//
//   phase 0, 1     inside every fixed step, on the fixed clock
//   phase 2 ... 6  once per frame, on the frame clock
//
// Graphs change list only at a command point: Play, Stop and DestroyGraph queue a command
// (a lock-free stack, fillable from any thread) that ExecuteGraphCommands runs, oldest
// first, at the start of every phase run and after the late update; whenever a command ran
// the per-phase update lists are rebuilt. In a phase run the graphs that allow it are
// evaluated in parallel jobs (one per graph) while the main thread waits, then the others on
// the main thread, then the output types' callbacks get their outputs. Everything else runs
// on the main thread.
//
// One process singleton (GetDirectorManager), made at engine start-up and destroyed at
// shut-down, which runs the pending commands once more, tears down the graphs still alive
// and frees the pools.
//
// Index: output-type callbacks | the manager | the singleton.

#include <stdint.h>

#include "Runtime/Animation/Director/DirectorTypes.h"
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Animation/Director/PlayablePorts.h"
#include "Runtime/Animation/Director/ScriptCallbackCache.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Playable;
class PlayableGraph;
class PlayableOutput;

// [SECTION] Output-type callbacks
// A function an output type runs in a phase with every output of that type registered for
// the phase (in graph order, then output order). Main thread.
typedef void (*DirectorOutputCallback)(PlayableOutput* const* outputs, int count);

struct DirectorProcessCallback
{
    DirectorOutputCallback function;
    int32_t phase;
};

// What an output's CollectProcessCallbacks appends to: (function, phase) pairs.
class DirectorProcessCallbackList
{
public:
    DirectorProcessCallbackList() : m_Entries(kMemDirector) {}
    void Add(DirectorOutputCallback function, int phase) { m_Entries.push_back(DirectorProcessCallback{function, phase}); }
    int GetCount() const { return (int)m_Entries.size(); }
    const DirectorProcessCallback& operator[](int i) const { return m_Entries[(size_t)i]; }
    void Clear() { m_Entries.clear(); }

private:
    dynamic_array<DirectorProcessCallback, 16> m_Entries;
};

// [SECTION] The manager
class DirectorManager
{
public:
    enum { kMaxCommandPasses = 10, kPrefilledPlayableHandleNodes = 128 };

    DirectorManager();
    ~DirectorManager();
    DirectorManager(const DirectorManager&) = delete;
    DirectorManager& operator=(const DirectorManager&) = delete;

    // A new stopped graph (in the stopped list, allowed off the main thread).
    PlayableGraph* CreateGraph();
    // Invalidates every handle of the graph at once and queues its tear-down; an invalid
    // handle does nothing.
    void DestroyGraph(PlayableGraphHandle handle);
    // Any thread.
    void QueueGraphCommand(PlayableGraph& graph, GraphCommandType command);
    // Runs the queued commands, oldest first, in at most kMaxCommandPasses passes (commands
    // queued by those passes wait for the next command point); rebuilds the update lists
    // when one ran. A call from inside a command or a phase run returns at once.
    void ExecuteGraphCommands();

    // The commands, then every graph of the phase, then the phase's output-type callbacks.
    // A call from inside a phase run returns at once.
    void RunPhase(int phase);
    // Whether a run of the phase would do anything: commands are pending, or the phase has
    // graphs or callbacks.
    bool PhaseHasWork(int phase) const;
    // Frame start: restocks the port storage, samples the frame clock and moves the frame id
    // of every graph of phases 2 to 6 on.
    void BeginFrame();
    // Fixed step start: samples the fixed clock and moves the frame id of the graphs of
    // phases 0 and 1 on.
    void BeginFixedStep();
    // PlayableGraph::DestroyPendingPlayables of every graph of the playing list.
    void FlushPendingDestruction();

    const DirectorTimeRecord& GetFrameTime() const { return m_FrameTime; }
    const DirectorTimeRecord& GetFixedTime() const { return m_FixedTime; }
    const List<PlayableGraph>& GetPlayingGraphs() const { return m_PlayingGraphs; }
    const List<PlayableGraph>& GetStoppedGraphs() const { return m_StoppedGraphs; }

    // The script callbacks of a playable with a managed object, resolving them when its
    // index is unresolved or stale; the empty set otherwise. Main thread.
    const ScriptCallbackSet& GetScriptCallbacks(Playable& playable);
    int16_t ResolveScriptCallbacks(ScriptingClassPtr klass) { return m_ScriptCallbacks.Resolve(klass); }
    // Runs the pending commands, then forgets every cached callback set (engine events).
    void ExecuteCommandsAndClearScriptCallbacks();

    DirectorHandlePool& GetPlayableHandlePool() { return m_PlayableHandles; }
    DirectorHandlePool& GetGraphHandlePool() { return m_GraphHandles; }
    DirectorHandlePool& GetOutputHandlePool() { return m_OutputHandles; }
    PortStoragePool& GetPortStoragePool() { return m_PortStorage; }

private:
    struct GraphEntry
    {
        DirectorTimeRecord time;
        PlayableGraph* graph;
    };
    struct OutputCallbackEntry
    {
        DirectorOutputCallback function;
        int32_t firstOutput;
        int32_t outputCount;
    };
    struct PhaseLists
    {
        PhaseLists();
        dynamic_array<GraphEntry, 16> jobGraphs;
        dynamic_array<GraphEntry, 16> mainThreadGraphs;
        dynamic_array<OutputCallbackEntry, 16> callbacks;
        dynamic_array<PlayableOutput*, 16> callbackOutputs;  // each callback's run of outputs
    };
    struct PendingCallback
    {
        int32_t phase;
        DirectorOutputCallback function;
        PlayableOutput* output;
    };

    void RunCommand(PlayableGraph& graph, GraphCommandType command);
    void RunPhaseLists(PhaseLists& phase, const DirectorTimeRecord& time);
    void RebuildUpdateLists();
    void EvaluateOnMainThread(const GraphEntry& entry);
    static void EvaluateJobEntry(void* userData, unsigned index);
    static void EvaluateEntry(const GraphEntry& entry);
    static void CallConnectionsChanged(PlayableGraph& graph);

    DirectorHandlePool m_PlayableHandles;
    DirectorHandlePool m_GraphHandles;
    DirectorHandlePool m_OutputHandles;
    AtomicStack m_Commands;
    PortStoragePool m_PortStorage;
    List<PlayableGraph> m_PlayingGraphs;
    List<PlayableGraph> m_StoppedGraphs;
    DirectorTimeRecord m_FrameTime;
    DirectorTimeRecord m_FixedTime;
    PhaseLists m_Phases[kDirectorPhaseCount];
    dynamic_array<PendingCallback, 16> m_PendingCallbacks;  // rebuild scratch
    DirectorProcessCallbackList m_Collected;                // rebuild scratch
    ScriptCallbackCache m_ScriptCallbacks;
    bool m_ExecutingCommands;
    bool m_RunningPhase;
};

// [SECTION] The singleton
// Made on first use or at engine start-up, when its engine-event hooks are registered too;
// destroyed by the registrar's clean-up walk (which calls DestroyDirectorManager, as
// start-up and shut-down scenarios may).
DirectorManager& GetDirectorManager();
DirectorManager* GetDirectorManagerIfExists();
void DestroyDirectorManager();
