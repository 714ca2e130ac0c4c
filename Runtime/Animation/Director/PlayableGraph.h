#pragma once
// [SECTION] PlayableGraph: a set of playables connected into trees, and the outputs that
// evaluate them.
// Each output names one source playable, the root of the tree it evaluates. The director
// creates graphs (DirectorManager::CreateGraph) and destroys them (DestroyGraph); Play and
// Stop take effect on the playing bit at once and on the director's lists at its next
// command point. Evaluate walks every output's tree: times advance by the delta scaled along
// the path, play-state changes are notified, and PrepareFrame is called on each playing
// playable. Structure changes run on the main thread; an evaluation may run on a job thread.
//
//   PlayableGraph* graph = GetDirectorManager().CreateGraph();
//   MyPlayable* p = graph->CreatePlayable<MyPlayable>(args...);
//   graph->Play();
//   ...
//   GetDirectorManager().DestroyGraph(graph->GetHandle());
//
// Index: lifetime and commands | playables | outputs | evaluation | fields.

#include <stdint.h>

#include "Runtime/Animation/Director/DirectorTypes.h"
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Playable;
class PlayableOutput;

class PlayableGraph : public ListElement
{
public:
    // [SECTION] Lifetime and commands
    // DirectorManager::CreateGraph makes graphs; the director's tear-down deletes them.
    PlayableGraph();
    ~PlayableGraph();
    PlayableGraph(const PlayableGraph&) = delete;
    PlayableGraph& operator=(const PlayableGraph&) = delete;

    PlayableGraphHandle GetHandle();

    // Nothing when playing already. The first play may take the graph off the job list for
    // good (a playable that cannot be evaluated off the main thread); queues a play command
    // unless the mode is Manual (a Manual graph is only evaluated on request); sets playing.
    void Play();
    // When playing: queues a stop command and clears the playing bit.
    void Stop();
    // Manual queues a stop command (the playing bit stays); then stores the mode.
    void SetTimeUpdateMode(TimeUpdateMode mode);
    TimeUpdateMode GetTimeUpdateMode() const { return (TimeUpdateMode)m_TimeUpdateMode; }
    // Stored only while not playing; ignored while playing.
    void SetUpdatePhase(int phase);
    int GetUpdatePhase() const { return m_UpdatePhase; }
    bool IsPlaying() const { return (m_Flags & kGraphPlaying) != 0; }
    bool CanEvaluateOffMainThread() const { return (m_Flags & kGraphEvaluateOffMainThread) != 0; }

    // [SECTION] Playables
    // Allocates a playable in the Director label, constructs it and adds it.
    template<class T, class... Args>
    T* CreatePlayable(Args&&... args)
    {
        T* playable = MORVA_NEW_ALIGNED(T, kMemDirector, 16)(static_cast<Args&&>(args)...);
        AddPlayable(*playable);
        return playable;
    }
    // Appends the playable to this graph's list (leaving a list it was in). A playable that
    // cannot be evaluated off the main thread takes the graph off the job list for good.
    void AddPlayable(Playable& playable);
    // Disconnects the playable at once and marks it for destruction: outputs no longer take
    // it as their source and the evaluation skips it; it is deleted at the next flush. An
    // invalid handle does nothing.
    void DestroyPlayable(PlayableHandle handle);
    // Disconnects the playable from its consumers and marks it and every playable below it
    // (children first) for destruction.
    void DestroySubgraph(PlayableHandle handle);
    // The flush: outputs drop sources that went away, then every marked playable still
    // valid gets OnDestroy and is deleted.
    void DestroyPendingPlayables();
    int GetPlayableCount() const { return m_PlayableCount; }
    const List<Playable>& GetPlayables() const { return m_Playables; }

    // [SECTION] Outputs
    // Appends an output made for this graph (the output type's factory calls this); the
    // output is allocated in the Director label, as the tear-down deletes it there.
    void AddOutput(PlayableOutput& output);
    const List<PlayableOutput>& GetOutputs() const { return m_Outputs; }

    // [SECTION] Evaluation
    // Walks every output's tree once with the type and delta (Start, Stop and Destroy only
    // notify). Logs a warning and does nothing else without outputs.
    void Evaluate(DirectorEvaluationType type, double deltaTime);
    uint64_t GetFrameId() const { return m_FrameId; }
    void IncrementFrameId() { ++m_FrameId; }
    double GetLastDeltaTime() const { return m_LastDeltaTime; }

private:
    friend class DirectorManager;  // lists, flags and tear-down

    void QueueCommand(GraphCommandType command);
    void MarkForDestruction(Playable& playable, PlayableHandle handle);
    void MarkSubtree(Playable& playable);
    // Every playable marked and flushed, every output released and deleted.
    void TearDown();

    // [SECTION] Fields (after the list link)
    DirectorHandleNode* m_HandleNode;
    int32_t m_TimeUpdateMode;
    uint64_t m_FrameId;
    int32_t m_UpdatePhase;
    int32_t m_PlayableCount;
    double m_LastDeltaTime;
    List<Playable> m_Playables;
    dynamic_array<PlayableHandle, 16> m_PendingDestroy;
    List<PlayableOutput> m_Outputs;
    uint8_t m_Flags;
};

// Graphs carry this frame id from their creation until the director first moves it on.
constexpr uint64_t kInitialGraphFrameId = 0xDEADBEEFull;
