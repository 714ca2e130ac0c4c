/*
 * Ties an output to its source playable through a versioned handle rather than a pointer, so a
 * source that has gone away reads as null.
 */
#include "Runtime/Animation/Director/PlayableOutput.h"

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraph.h"

PlayableOutput::PlayableOutput(int32_t nameHash, PlayableGraph& graph)
    : m_HandleNode(nullptr), m_Graph(&graph), m_Source(), m_Weight(1.0f), m_NameHash(nameHash), m_SourceOutputPort(0),
      m_ManagedObject(), m_ConnectionsChanged(0)
{
}

PlayableOutput::~PlayableOutput()
{
    // Outputs deleted without going through the graph's tear-down still give their node back.
    PlayableOutput::ReleaseResources();
}

void PlayableOutput::ReleaseResources()
{
    if (m_HandleNode != nullptr)
    {
        GetDirectorManager().GetOutputHandlePool().Release(m_HandleNode);
        // Clearing the member lets this run twice, once explicitly and again from the destructor,
        // without pooling the same node twice.
        m_HandleNode = nullptr;
    }
    m_ManagedObject.Release();
}

bool PlayableOutput::SetSourcePlayable(Playable* playable)
{
    if (playable == nullptr)
    {
        // Clearing the source skips the type check and leaves the connections-changed flag as it
        // was.
        m_Source = PlayableHandle();
        return true;
    }
    const int type = playable->GetPlayableType();
    if (type != kPlayableTypeAny && type != GetPlayableType())
        return false;
    m_ConnectionsChanged = 1;
    m_Source = playable->GetHandle();
    return true;
}

void PlayableOutput::OnTargetDestroyed(Object*)
{
}

Playable* PlayableOutput::GetSourcePlayable() const
{
    Playable* source = m_Source.Resolve();
    // A playable marked for destruction keeps a valid handle until the flush deletes it, so the
    // mark is tested as well.
    return source != nullptr && !source->IsPendingDestroy() ? source : nullptr;
}

PlayableOutputHandle PlayableOutput::GetHandle()
{
    return MakeDirectorHandle<PlayableOutputHandle>(m_HandleNode, GetDirectorManager().GetOutputHandlePool(), this);
}
