/*
 * Owns the playables and outputs of one graph, evaluates them and destroys playables in two steps.
 * Play and Stop set the playing flag and queue commands with the director; Evaluate fills one
 * FrameData and lets PlayableWalker go through the tree of each output. The frame id stored in a
 * playable keeps a node shared by several paths from advancing twice. DestroyPlayable and
 * DestroySubgraph disconnect and mark; DestroyPendingPlayables later calls OnDestroy and deletes.
 */
#include "Runtime/Animation/Director/PlayableGraph.h"

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableOutput.h"
#include "Runtime/Core/Logging/LogAssert.h"

// [SECTION] The evaluation walk
// Pre-order over one output's tree, sharing one FrameData: each child is reached with the
// parent's effective weight, speed and play state combined with its own.
class PlayableWalker
{
public:
    // Answers whether a playable of the tree reported changed connections.
    static bool Walk(FrameData& data, Playable& playable, Playable* parent, float weight)
    {
        if (parent == nullptr)
        {
            data.rootTime = playable.m_Time;
            // Evaluate starts stop and destroy walks as paused, and a playing root must not turn
            // those back to playing.
            if (data.effectivePlayState == kPlayStatePlaying)
                data.effectivePlayState = playable.m_PlayState;
            data.effectiveSpeed = (float)playable.m_Speed;
            data.weight = weight;
            data.effectiveWeight = weight;
        }
        const DirectorVisitorInfo visitor = {&data, &playable, parent, weight};
        bool changed = false;
        if (!Visit(visitor, changed))
            return changed;

        // Copied because the walk below each child overwrites the shared data. With a parent
        // weight of 0.5 and input weights of 0.5 and 1.0, the children get 0.25 and 0.5; without
        // the copy the second would start from what the first child's subtree left behind.
        const float parentWeight = data.effectiveWeight;
        const float parentSpeed = data.effectiveSpeed;
        const int32_t parentPlayState = data.effectivePlayState;
        const PlayablePortArray& inputs = playable.m_Ports->inputs;
        for (size_t i = 0; i < inputs.size(); ++i)
        {
            Playable* child = inputs[i].peer;
            if (child == nullptr || child == PlayableOutputMarker() || child->IsPendingDestroy())
                continue;
            const float inputWeight = inputs[i].weight;
            // A weight of 0 does not skip the child, so its time keeps moving.
            data.weight = inputWeight;
            data.effectiveWeight = parentWeight * inputWeight;
            data.effectiveSpeed = parentSpeed * (float)child->m_Speed;
            data.effectivePlayState =
                parentPlayState == kPlayStatePlaying && child->m_PlayState == kPlayStatePlaying ? kPlayStatePlaying : kPlayStatePaused;
            // The |= calls Walk even when changed is already true; a short-circuit || would leave
            // later children unvisited.
            changed |= Walk(data, *child, &playable, inputWeight);
        }
        return changed;
    }

private:
    // Answers whether to walk the playable's inputs.
    static bool Visit(const DirectorVisitorInfo& visitor, bool& changed)
    {
        Playable& playable = *visitor.playable;
        FrameData& data = *visitor.data;
        const int32_t type = data.evaluationType;
        if (type == kEvaluationStart || type == kEvaluationStop || type == kEvaluationDestroy)
        {
            // These types skip the frame id test, so a shared playable can come here twice in one
            // evaluation; its notification flags and last play state hold back the repeat.
            playable.NotifyEffectivePlayState(data);
            return playable.HasFlag(kPlayableTraverseInputs);
        }
        // A playable reached through several outputs or paths is processed once.
        if (playable.m_LastFrameId == data.frameId)
            return false;
        playable.m_LastFrameId = data.frameId;
        const bool playing = data.effectivePlayState == kPlayStatePlaying;
        if (playing)
        {
            // For a delta of 0.02, a root at speed 2 moves by 0.04, and its input at speed 0.5
            // moves by 0.02, as 2 times 0.5 is 1.
            playable.AdvanceTime(data.deltaTime * (double)data.effectiveSpeed);
            if (visitor.parent == nullptr)
                data.rootTime = playable.m_Time;
        }
        // A frame evaluation notifies only a change of the effective play state.
        if (data.effectivePlayState != playable.m_LastEffectivePlayState || type == kEvaluationEvaluate)
            playable.NotifyEffectivePlayState(data);
        if (playing)
            playable.PrepareFrame(visitor);
        // Tested after PrepareFrame, so a connection it changed on this playable is reported in
        // the same walk.
        if (playable.HasFlag(kPlayableConnectionsChanged))
        {
            playable.ClearFlag(kPlayableConnectionsChanged);
            changed = true;
        }
        return playable.HasFlag(kPlayableTraverseInputs);
    }
};

// [SECTION] Lifetime and commands
PlayableGraph::PlayableGraph()
    : m_HandleNode(nullptr), m_TimeUpdateMode(kTimeUpdateDSPClock), m_FrameId(kInitialGraphFrameId),
      m_UpdatePhase(kDirectorPhaseAfterUpdate), m_PlayableCount(0), m_LastDeltaTime(0.0), m_Playables(),
      m_PendingDestroy(kMemDirector), m_Outputs(), m_Flags(kGraphEvaluateOffMainThread)
{
}

PlayableGraph::~PlayableGraph()
{
    TearDown();
    GetDirectorManager().GetGraphHandlePool().Release(m_HandleNode);
    m_HandleNode = nullptr;
}

PlayableGraphHandle PlayableGraph::GetHandle()
{
    return MakeDirectorHandle<PlayableGraphHandle>(m_HandleNode, GetDirectorManager().GetGraphHandlePool(), this);
}

void PlayableGraph::QueueCommand(GraphCommandType command)
{
    // Once the tear-down is queued, a command behind it would find the graph gone.
    if ((m_Flags & kGraphDestroyQueued) == 0)
        GetDirectorManager().QueueGraphCommand(*this, command);
}

void PlayableGraph::Play()
{
    if (IsPlaying())
        return;
    if (CanEvaluateOffMainThread())
    {
        // AddPlayable checked each playable once, but a callback index can be set later, so Play
        // asks again. Neither place sets the flag back.
        for (Playable* p = m_Playables.front(); p != nullptr; p = m_Playables.next(*p))
        {
            if (!p->CanEvaluateOffMainThread())
            {
                m_Flags = (uint8_t)(m_Flags & ~kGraphEvaluateOffMainThread);
                break;
            }
        }
    }
    // A manual graph is marked as playing but gets no Play command.
    if (m_TimeUpdateMode != kTimeUpdateManual)
        QueueCommand(kGraphCommandPlay);
    m_Flags = (uint8_t)(m_Flags | kGraphPlaying);
}

void PlayableGraph::Stop()
{
    if (!IsPlaying())
        return;
    QueueCommand(kGraphCommandStop);
    m_Flags = (uint8_t)(m_Flags & ~kGraphPlaying);
}

void PlayableGraph::SetTimeUpdateMode(TimeUpdateMode mode)
{
    if (mode == kTimeUpdateManual)
        QueueCommand(kGraphCommandStop);
    m_TimeUpdateMode = mode;
}

// Has to be called before Play: a playing graph keeps its phase and the call is ignored.
void PlayableGraph::SetUpdatePhase(int phase)
{
    // A phase outside the seven would index past the director's update lists.
    if (IsPlaying() || phase < 0 || phase >= kDirectorPhaseCount)
        return;
    m_UpdatePhase = phase;
}

// [SECTION] Playables
void PlayableGraph::AddPlayable(Playable& playable)
{
    m_Playables.push_back(playable);
    ++m_PlayableCount;
    playable.m_Graph = this;
    // A playable that needs the main thread keeps its graph there, even when it joins a
    // graph that is playing already.
    if (!playable.CanEvaluateOffMainThread())
        m_Flags = (uint8_t)(m_Flags & ~kGraphEvaluateOffMainThread);
}

void PlayableGraph::MarkForDestruction(Playable& playable, PlayableHandle handle)
{
    // Once disconnected, the playable is no longer reached through its neighbours, although it
    // stays in m_Playables and in the count until the flush.
    playable.DisconnectAllInputs();
    playable.DisconnectFromConsumers();
    playable.SetFlag(kPlayablePendingDestroy);
    m_PendingDestroy.push_back(handle);
}

void PlayableGraph::DestroyPlayable(PlayableHandle handle)
{
    Playable* playable = handle.Resolve();
    // Another graph's playable is that graph's to destroy.
    if (playable == nullptr || playable->m_Graph != this || playable->IsPendingDestroy())
        return;
    MarkForDestruction(*playable, handle);
}

// Inputs are marked before their consumer, because marking a playable empties the ports this loop
// reads. For a playable A fed by B and C the order is B, C, A. Playables of another graph are
// walked through but not marked.
void PlayableGraph::MarkSubtree(Playable& playable)
{
    for (int i = 0; i < playable.GetInputCount(); ++i)
    {
        Playable* child = playable.GetInput(i).peer;
        if (child != nullptr && child != PlayableOutputMarker() && !child->IsPendingDestroy())
            MarkSubtree(*child);
    }
    if (!playable.IsPendingDestroy() && playable.m_Graph == this)
        MarkForDestruction(playable, playable.GetHandle());
}

void PlayableGraph::DestroySubgraph(PlayableHandle handle)
{
    Playable* playable = handle.Resolve();
    if (playable == nullptr || playable->m_Graph != this || playable->IsPendingDestroy())
        return;
    playable->DisconnectFromConsumers();
    MarkSubtree(*playable);
}

void PlayableGraph::DestroyPendingPlayables()
{
    // Runs before the early return below, so an output whose source no longer resolves is reset
    // even when nothing is pending.
    for (PlayableOutput* output = m_Outputs.front(); output != nullptr; output = m_Outputs.next(*output))
    {
        const PlayableHandle& source = output->GetSourceHandle();
        if (source.node != nullptr && output->GetSourcePlayable() == nullptr)
            output->SetSourcePlayable(nullptr);
    }
    if (m_PendingDestroy.empty())
        return;
    dynamic_array<PlayableHandle, 16> pending(kMemDirector);
    // OnDestroy may mark more playables; they land in the emptied member, not in the array being
    // read, and wait for the next flush.
    pending.swap(m_PendingDestroy);
    for (const PlayableHandle& handle : pending)
    {
        Playable* playable = handle.Resolve();
        if (playable == nullptr)
            continue;
        // OnDestroy can make the handle stop resolving, so the pointer taken above is used for the
        // rest.
        playable->OnDestroy();
        playable->RemoveFromList();
        --m_PlayableCount;
        MORVA_DELETE(playable, kMemDirector);
    }
    // Keep the storage for the next flush unless OnDestroy marked more playables meanwhile.
    pending.clear();
    if (m_PendingDestroy.empty())
        m_PendingDestroy.swap(pending);
}

void PlayableGraph::TearDown()
{
    for (Playable* p = m_Playables.front(); p != nullptr; p = m_Playables.next(*p))
        if (!p->IsPendingDestroy())
            MarkForDestruction(*p, p->GetHandle());
    DestroyPendingPlayables();
    // Playables an OnDestroy made meanwhile go too.
    while (Playable* p = m_Playables.front())
    {
        // These get no OnDestroy call, which could make yet more playables.
        p->RemoveFromList();
        --m_PlayableCount;
        MORVA_DELETE(p, kMemDirector);
    }
    m_PendingDestroy.clear();
    while (PlayableOutput* output = m_Outputs.front())
    {
        output->ReleaseResources();
        output->RemoveFromList();
        MORVA_DELETE(output, kMemDirector);
    }
}

// [SECTION] Outputs
void PlayableGraph::AddOutput(PlayableOutput& output)
{
    // The order of adding is the order of evaluation, so an earlier output comes first to a
    // playable that two outputs share.
    m_Outputs.push_back(output);
}

// [SECTION] Evaluation
void PlayableGraph::Evaluate(DirectorEvaluationType type, double deltaTime)
{
    FrameData frame;
    // The id is not moved on here. Evaluating a frame again with the same id would find the
    // playables already visited and leave their time alone.
    frame.frameId = m_FrameId;
    frame.deltaTime = deltaTime;
    frame.effectivePlayState = type == kEvaluationStop || type == kEvaluationDestroy ? kPlayStatePaused : kPlayStatePlaying;
    frame.evaluationType = type;
    m_LastDeltaTime = deltaTime;
    if (m_Outputs.empty())
    {
        WarningString("PlayableGraph being evaluated with no outputs. Playables will not be updated");
        return;
    }
    for (PlayableOutput* output = m_Outputs.front(); output != nullptr; output = m_Outputs.next(*output))
    {
        Playable* source = output->GetSourcePlayable();
        if (source == nullptr)
            continue;
        // Each output gets a fresh copy because a walk leaves the last visited child's weights and
        // speed in it.
        FrameData walk = frame;
        if (PlayableWalker::Walk(walk, *source, nullptr, 1.0f))
            output->SetConnectionsChanged(true);
    }
}
