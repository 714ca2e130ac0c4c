/*
 * Keeps playable graphs in a playing and a stopped list and evaluates the playing ones phase by
 * phase. Requests arrive as commands on a lock-free stack; ExecuteGraphCommands turns them into
 * list moves, evaluations and deletions, then RebuildUpdateLists flattens the playing list into
 * arrays per phase, which RunPhase walks. BeginFrame and BeginFixedStep sample the clocks handed
 * to the graphs, so they have to come before the phases they serve. Two flags, for a command run
 * and a phase run, make nested calls return early so that the lists do not change under a walk.
 */
#include "Runtime/Animation/Director/DirectorManager.h"

#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Director/PlayableOutput.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // A queued command: the stack link, then the graph and what to do with it.
    struct GraphCommand : public AtomicNode
    {
        // Set to null by ExecuteGraphCommands when an earlier destroy in the same pass makes this
        // command void.
        PlayableGraph* graph;
        int32_t command;
    };

    constinit DirectorManager* s_Director = nullptr;

    void DirectorEngineEvent()
    {
        if (s_Director != nullptr)
            s_Director->ExecuteCommandsAndClearScriptCallbacks();
    }

    void InitializeDirectorManager(void*)
    {
        GetDirectorManager();
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.cleanupAllObjectsBegin.Register(&DirectorEngineEvent);
        callbacks.levelObjectsDestroyed.Register(&DirectorEngineEvent);
    }

    void CleanupDirectorManager(void*)
    {
        EngineCallbacks& callbacks = GetEngineCallbacks();
        callbacks.cleanupAllObjectsBegin.Unregister(&DirectorEngineEvent);
        callbacks.levelObjectsDestroyed.Unregister(&DirectorEngineEvent);
        DestroyDirectorManager();
    }

    InitializeAndCleanupRegistrar s_DirectorRegistrar(&InitializeDirectorManager, &CleanupDirectorManager);

    // The delta a graph's mode takes from its phase's clock.
    double DeltaTimeFor(const PlayableGraph& graph, const DirectorTimeRecord& time)
    {
        switch (graph.GetTimeUpdateMode())
        {
            case kTimeUpdateDSPClock:
                return time.clockDeltaTime;
            case kTimeUpdateGameTime:
                return time.deltaTime;
            case kTimeUpdateUnscaledGameTime:
                return time.unscaledDeltaTime;
            // Any other mode gets a zero delta; the graph is still evaluated.
            default:
                return 0.0;
        }
    }

    bool IsFixedPhase(int phase)
    {
        return phase < kDirectorFirstFramePhase;
    }
}

DirectorManager& GetDirectorManager()
{
    if (s_Director == nullptr)
        s_Director = MORVA_NEW_ALIGNED(DirectorManager, kMemDirector, 16)();
    return *s_Director;
}

DirectorManager* GetDirectorManagerIfExists()
{
    return s_Director;
}

void DestroyDirectorManager()
{
    if (s_Director == nullptr)
        return;
    // Playables and graphs reach the director while it tears them down: the pointer stays
    // until it is gone.
    MORVA_DELETE(s_Director, kMemDirector);
    s_Director = nullptr;
}

// [SECTION] Lifetime
DirectorManager::PhaseLists::PhaseLists()
    : jobGraphs(kMemDirector), mainThreadGraphs(kMemDirector), callbacks(kMemDirector), callbackOutputs(kMemDirector)
{
}

DirectorManager::DirectorManager()
    : m_PendingCallbacks(kMemDirector), m_ExecutingCommands(false), m_RunningPhase(false)
{
    m_PlayableHandles.Fill(kPrefilledPlayableHandleNodes, kPrefilledHandleNodeVersion);
}

DirectorManager::~DirectorManager()
{
    ExecuteGraphCommands();
    // Graphs their owners left behind go with the director.
    List<PlayableGraph>* const lists[] = {&m_PlayingGraphs, &m_StoppedGraphs};
    for (List<PlayableGraph>* list : lists)
    {
        // Taking the graph off the list before deleting it lets front() move on and end the loop.
        // Unlike the destroy command, this path runs no kEvaluationDestroy evaluation.
        while (PlayableGraph* graph = list->front())
        {
            graph->RemoveFromList();
            graph->TearDown();
            MORVA_DELETE(graph, kMemDirector);
        }
    }
    // Commands queued by that last pass or by the tear-downs are dropped.
    AtomicNode* command = m_Commands.PopAll();
    // Frees the nodes only and leaves their graph pointers alone, as these may name graphs deleted
    // just above.
    while (command != nullptr)
    {
        AtomicNode* next = command->Next();
        MORVA_DELETE(static_cast<GraphCommand*>(command), kMemTempJobAlloc);
        command = next;
    }
    // The pools go last because a tear-down can still reach the director and, through it, these
    // pools.
    m_PortStorage.FreeAll();
    m_PlayableHandles.FreeAll();
    m_GraphHandles.FreeAll();
    m_OutputHandles.FreeAll();
}

// [SECTION] Graphs and commands
PlayableGraph* DirectorManager::CreateGraph()
{
    PlayableGraph* graph = MORVA_NEW_ALIGNED(PlayableGraph, kMemDirector, 16)();
    // The graph enters no update list yet: a phase evaluates it only after a play command has
    // moved it and the lists have been rebuilt.
    m_StoppedGraphs.push_back(*graph);
    return graph;
}

void DirectorManager::DestroyGraph(PlayableGraphHandle handle)
{
    PlayableGraph* graph = handle.Resolve();
    if (graph == nullptr)
        return;
    // The sum is done in uint32_t because signed overflow is undefined: 2147483647 wraps to
    // -2147483648. The graph itself lives on until its destroy command runs.
    handle.node->version = (int32_t)((uint32_t)handle.node->version + 1u);
    handle.node->target = nullptr;
    QueueGraphCommand(*graph, kGraphCommandDestroy);
    graph->m_Flags = (uint8_t)(graph->m_Flags | kGraphDestroyQueued);
}

void DirectorManager::QueueGraphCommand(PlayableGraph& graph, GraphCommandType command)
{
    GraphCommand* node = MORVA_NEW_ALIGNED(GraphCommand, kMemTempJobAlloc, 16)();
    node->graph = &graph;
    node->command = command;
    m_Commands.Push(node);
}

void DirectorManager::RunCommand(PlayableGraph& graph, GraphCommandType command)
{
    // A graph sits in one list at a time, so it leaves the old one first. Play on a graph already
    // playing therefore moves it to the tail, and so later in the order of its phase.
    graph.RemoveFromList();
    graph.IncrementFrameId();
    switch (command)
    {
        case kGraphCommandPlay:
            graph.Evaluate(kEvaluationStart, 0.0);
            m_PlayingGraphs.push_back(graph);
            break;
        case kGraphCommandStop:
            graph.Evaluate(kEvaluationStop, 0.0);
            m_StoppedGraphs.push_back(graph);
            break;
        case kGraphCommandDestroy:
            graph.Evaluate(kEvaluationDestroy, 0.0);
            graph.TearDown();
            MORVA_DELETE(&graph, kMemDirector);
            break;
    }
}

void DirectorManager::ExecuteGraphCommands()
{
    // Inside a command or a phase run (a callback that re-enters) the commands wait for the
    // next command point: the lists being walked stay as they are.
    if (m_ExecutingCommands || m_RunningPhase)
        return;
    m_ExecutingCommands = true;
    bool ran = false;
    // Commands queued during one pass are met by the next. A callback that queues a new command
    // every time is cut off after ten passes.
    for (int pass = 0; pass < kMaxCommandPasses; ++pass)
    {
        AtomicNode* newestFirst = m_Commands.PopAll();
        if (newestFirst == nullptr)
            break;
        // Oldest first.
        AtomicNode* oldestFirst = nullptr;
        // The stack yields the newest first: Play then Stop comes out as Stop, Play. Relinking
        // node by node restores Play, Stop, so the graph ends up stopped as asked.
        while (newestFirst != nullptr)
        {
            AtomicNode* next = newestFirst->Next();
            newestFirst->SetNext(oldestFirst);
            oldestFirst = newestFirst;
            newestFirst = next;
        }
        for (AtomicNode* node = oldestFirst; node != nullptr;)
        {
            GraphCommand* command = static_cast<GraphCommand*>(node);
            node = node->Next();
            if (PlayableGraph* graph = command->graph)
            {
                // The pass's later commands for a graph being torn down are void.
                if (command->command == kGraphCommandDestroy)
                    for (AtomicNode* later = node; later != nullptr; later = later->Next())
                        if (static_cast<GraphCommand*>(later)->graph == graph)
                            static_cast<GraphCommand*>(later)->graph = nullptr;
                RunCommand(*graph, (GraphCommandType)command->command);
            }
            MORVA_DELETE(command, kMemTempJobAlloc);
        }
        ran = true;
    }
    // One rebuild covers all passes. The phase arrays hold bare graph pointers, so after a destroy
    // they must be refilled before a phase reads them.
    if (ran)
        RebuildUpdateLists();
    m_ExecutingCommands = false;
}

// Works in three walks: gather (phase, function, output) triples, count the outputs of each
// function, then place them in runs. For outputs A, B, C asking for f, g, f in one phase, f gets
// first 0 and count 2, g gets first 2 and count 1, and the output array is A, C, B.
void DirectorManager::RebuildUpdateLists()
{
    for (PhaseLists& phase : m_Phases)
    {
        phase.jobGraphs.clear();
        phase.mainThreadGraphs.clear();
        phase.callbacks.clear();
        phase.callbackOutputs.clear();
    }
    m_PendingCallbacks.clear();
    for (PlayableGraph* graph = m_PlayingGraphs.front(); graph != nullptr; graph = m_PlayingGraphs.next(*graph))
    {
        const int phaseIndex = graph->GetUpdatePhase();
        PhaseLists& phase = m_Phases[phaseIndex];
        // The time is only a copy of the clock at rebuild; RunPhaseLists overwrites it on each
        // run, because these arrays outlive the frame that built them.
        const GraphEntry entry = {IsFixedPhase(phaseIndex) ? m_FixedTime : m_FrameTime, graph};
        (graph->CanEvaluateOffMainThread() ? phase.jobGraphs : phase.mainThreadGraphs).push_back(entry);
        for (PlayableOutput* output = graph->GetOutputs().front(); output != nullptr; output = graph->GetOutputs().next(*output))
        {
            m_Collected.Clear();
            output->CollectProcessCallbacks(m_Collected);
            for (int i = 0; i < m_Collected.GetCount(); ++i)
            {
                const DirectorProcessCallback& callback = m_Collected[i];
                // The phase comes from the output and becomes an index into m_Phases, so
                // out-of-range values and null functions are skipped here.
                if (callback.phase < 0 || callback.phase >= kDirectorPhaseCount || callback.function == nullptr)
                    continue;
                // Filed under the phase the callback asks for, which can differ from its graph's;
                // a phase can thus have callbacks and no graphs.
                m_PendingCallbacks.push_back(PendingCallback{callback.phase, callback.function, output});
            }
        }
    }
    // Each phase's callbacks in the order first asked for, each with its outputs in order.
    for (const PendingCallback& pending : m_PendingCallbacks)
    {
        PhaseLists& phase = m_Phases[pending.phase];
        OutputCallbackEntry* found = nullptr;
        for (OutputCallbackEntry& callback : phase.callbacks)
            if (callback.function == pending.function)
                found = &callback;
        if (found == nullptr)
        {
            phase.callbacks.push_back(OutputCallbackEntry{pending.function, 0, 0});
            found = &phase.callbacks.back();
        }
        ++found->outputCount;
    }
    for (PhaseLists& phase : m_Phases)
    {
        int32_t first = 0;
        for (OutputCallbackEntry& callback : phase.callbacks)
        {
            callback.firstOutput = first;
            first += callback.outputCount;
            // The count now becomes the write cursor of the placing walk, which brings it back to
            // its full value.
            callback.outputCount = 0;
        }
        // No fill is needed: the runs add up to exactly this size and the next walk writes each
        // slot.
        phase.callbackOutputs.resize_without_fill((size_t)first);
    }
    for (const PendingCallback& pending : m_PendingCallbacks)
    {
        PhaseLists& phase = m_Phases[pending.phase];
        for (OutputCallbackEntry& callback : phase.callbacks)
            if (callback.function == pending.function)
            {
                phase.callbackOutputs[(size_t)(callback.firstOutput + callback.outputCount++)] = pending.output;
                break;
            }
    }
    m_PendingCallbacks.clear();
}

// [SECTION] Phases
void DirectorManager::EvaluateEntry(const GraphEntry& entry)
{
    entry.graph->Evaluate(kEvaluationPlayback, DeltaTimeFor(*entry.graph, entry.time));
}

void DirectorManager::EvaluateJobEntry(void* userData, unsigned index)
{
    const GraphEntry& entry = static_cast<const GraphEntry*>(userData)[index];
    // A graph that took a main-thread playable since the lists were built waits for the
    // main thread.
    if (entry.graph->CanEvaluateOffMainThread())
        EvaluateEntry(entry);
}

void DirectorManager::CallConnectionsChanged(PlayableGraph& graph)
{
    const List<PlayableOutput>& outputs = graph.GetOutputs();
    for (PlayableOutput* output = outputs.front(); output != nullptr; output = outputs.next(*output))
    {
        if (!output->GetConnectionsChanged())
            continue;
        output->OnConnectionsChanged();
        output->SetConnectionsChanged(false);
    }
}

void DirectorManager::RunPhase(int phaseIndex)
{
    if (phaseIndex < 0 || phaseIndex >= kDirectorPhaseCount || m_RunningPhase)
        return;
    // Has to come before m_RunningPhase is set: with the flag up, ExecuteGraphCommands returns at
    // once and newly played graphs would miss this run.
    ExecuteGraphCommands();
    m_RunningPhase = true;
    RunPhaseLists(m_Phases[phaseIndex], IsFixedPhase(phaseIndex) ? m_FixedTime : m_FrameTime);
    m_RunningPhase = false;
}

bool DirectorManager::PhaseHasWork(int phaseIndex) const
{
    // Checked before the phase number, as pending commands count as work for any phase: running
    // them may be what fills its lists.
    if (!m_Commands.IsEmpty())
        return true;
    if (phaseIndex < 0 || phaseIndex >= kDirectorPhaseCount)
        return false;
    const PhaseLists& phase = m_Phases[phaseIndex];
    return !phase.jobGraphs.empty() || !phase.mainThreadGraphs.empty() || !phase.callbacks.empty();
}

void DirectorManager::RunPhaseLists(PhaseLists& phase, const DirectorTimeRecord& time)
{
    for (GraphEntry& entry : phase.jobGraphs)
        entry.time = time;
    for (GraphEntry& entry : phase.mainThreadGraphs)
        entry.time = time;

    if (!phase.jobGraphs.empty())
    {
        if (GetJobQueue() != nullptr)
        {
            JobFence fence;
            // Ready at once: the main thread starts on the graphs while the workers wake.
            ScheduleJobForEach(fence, &EvaluateJobEntry, phase.jobGraphs.data(), (int)phase.jobGraphs.size(), nullptr,
                               kJobScheduleDirect);
            SyncFence(fence);
        }
        else
        {
            // Each entry is passed as an array of its own with index 0, so the same function
            // serves both routes.
            for (const GraphEntry& entry : phase.jobGraphs)
                EvaluateJobEntry(const_cast<GraphEntry*>(&entry), 0);
        }
    }
    for (const GraphEntry& entry : phase.mainThreadGraphs)
    {
        EvaluateEntry(entry);
        CallConnectionsChanged(*entry.graph);
    }
    for (const GraphEntry& entry : phase.jobGraphs)
    {
        // Picks up the graphs that EvaluateJobEntry left out. The others have had their
        // evaluation, and a second one would apply the delta twice.
        if (!entry.graph->CanEvaluateOffMainThread())
            EvaluateEntry(entry);
        CallConnectionsChanged(*entry.graph);
    }

    if (phase.callbacks.empty())
        return;
    // The callbacks run on a copy of the list.
    dynamic_array<OutputCallbackEntry, 16> callbacks(kMemTempAlloc);
    dynamic_array<PlayableOutput*, 16> outputs(kMemTempAlloc);
    // Both lists are copied, since firstOutput is a position in the output array: first 2 and
    // count 1 means one output at outputs + 2.
    callbacks = phase.callbacks;
    outputs = phase.callbackOutputs;
    for (const OutputCallbackEntry& callback : callbacks)
        callback.function(outputs.data() + callback.firstOutput, callback.outputCount);
}

void DirectorManager::BeginFrame()
{
    m_PortStorage.Refill();
    // Without a time manager the record keeps its last values.
    if (const TimeManager* time = GetTimeManagerIfExists())
    {
        const ClockState& frame = time->GetDynamicState();
        m_FrameTime.timeScale = time->GetTimeScale();
        m_FrameTime.deltaTime = frame.deltaTime;
        m_FrameTime.unscaledDeltaTime = frame.unscaledDeltaTime;
        m_FrameTime.clockDeltaTime = frame.deltaTime;
    }
    // Walks the arrays of the last rebuild, where a playing graph stands once; a graph started
    // later has its id moved on by RunCommand.
    for (int p = kDirectorFirstFramePhase; p < kDirectorPhaseCount; ++p)
    {
        for (GraphEntry& entry : m_Phases[p].jobGraphs)
            entry.graph->IncrementFrameId();
        for (GraphEntry& entry : m_Phases[p].mainThreadGraphs)
            entry.graph->IncrementFrameId();
    }
}

void DirectorManager::BeginFixedStep()
{
    if (const TimeManager* time = GetTimeManagerIfExists())
    {
        m_FixedTime.timeScale = time->GetTimeScale();
        m_FixedTime.deltaTime = time->GetFixedDeltaTime();
        m_FixedTime.unscaledDeltaTime = time->GetDynamicState().unscaledDeltaTime;
        m_FixedTime.clockDeltaTime = m_FixedTime.deltaTime;
    }
    for (int p = 0; p < kDirectorFirstFramePhase; ++p)
    {
        for (GraphEntry& entry : m_Phases[p].jobGraphs)
            entry.graph->IncrementFrameId();
        for (GraphEntry& entry : m_Phases[p].mainThreadGraphs)
            entry.graph->IncrementFrameId();
    }
}

void DirectorManager::FlushPendingDestruction()
{
    for (PlayableGraph* graph = m_PlayingGraphs.front(); graph != nullptr; graph = m_PlayingGraphs.next(*graph))
        graph->DestroyPendingPlayables();
}

// [SECTION] Script callbacks
const ScriptCallbackSet& DirectorManager::GetScriptCallbacks(Playable& playable)
{
    // An index of kScriptCallbacksNone is not looked up again. One that no longer resolves, as
    // after the cache was cleared, is replaced from the object's class and stored in the playable,
    // so later calls skip the lookup.
    const int16_t index = playable.GetScriptCallbackIndex();
    if (playable.HasManagedObject() && index != kScriptCallbacksNone && !m_ScriptCallbacks.Resolves(index))
        playable.SetScriptCallbackIndex(m_ScriptCallbacks.Resolve(ScriptingObjectGetClass(playable.GetManagedObject())));
    return m_ScriptCallbacks.Get(playable.GetScriptCallbackIndex());
}

void DirectorManager::ExecuteCommandsAndClearScriptCallbacks()
{
    // Commands go first, so that callback sets resolved while they run are forgotten too.
    ExecuteGraphCommands();
    m_ScriptCallbacks.Clear();
}
