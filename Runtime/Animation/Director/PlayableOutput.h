#pragma once
// [SECTION] PlayableOutput: where a graph's tree is read.
// An output names its source playable (the root of the tree the director walks for it) and
// carries a weight its consumer mixes with. Output types derive from it and say which
// playables they accept (GetPlayableType), which callbacks process them in which phase
// (CollectProcessCallbacks) and what happens when their tree changed (OnConnectionsChanged).
// An output lives from its creation until its graph is torn down. Main thread.

#include <stdint.h>

#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class Object;
class Playable;
class PlayableGraph;
class DirectorProcessCallbackList;

class PlayableOutput : public ListElement
{
public:
    // Source none, weight 1, source output port 0. The output type's factory adds the
    // output to the graph (PlayableGraph::AddOutput).
    PlayableOutput(int32_t nameHash, PlayableGraph& graph);
    virtual ~PlayableOutput();
    PlayableOutput(const PlayableOutput&) = delete;
    PlayableOutput& operator=(const PlayableOutput&) = delete;

    // The virtual operations, in slot order after the two destructors.
    // Lets go of the handle node (every handle goes invalid) and the managed object.
    virtual void ReleaseResources();
    // The playable type this output accepts (besides kPlayableTypeAny).
    virtual int GetPlayableType() const = 0;
    // Appends the (function, phase) pairs that process this output.
    virtual void CollectProcessCallbacks(DirectorProcessCallbackList& list) = 0;
    // None always succeeds; otherwise false (nothing changed) for a playable of another
    // type, else the source is stored and connections-changed raised.
    virtual bool SetSourcePlayable(Playable* playable);
    virtual void OnTargetDestroyed(Object* object);
    virtual void OnConnectionsChanged() = 0;

    // The source while its handle is valid and it is not pending destroy; else null.
    Playable* GetSourcePlayable() const;
    const PlayableHandle& GetSourceHandle() const { return m_Source; }
    PlayableOutputHandle GetHandle();
    PlayableGraph& GetGraph() const { return *m_Graph; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    int32_t GetNameHash() const { return m_NameHash; }
    int32_t GetSourceOutputPort() const { return m_SourceOutputPort; }
    bool GetConnectionsChanged() const { return m_ConnectionsChanged != 0; }
    void SetConnectionsChanged(bool changed) { m_ConnectionsChanged = changed ? 1 : 0; }

private:
    // Fields (after the list link)
    DirectorHandleNode* m_HandleNode;
    PlayableGraph* m_Graph;
    PlayableHandle m_Source;
    float m_Weight;
    int32_t m_NameHash;
    int32_t m_SourceOutputPort;
    ScriptingGCHandle m_ManagedObject;
    uint8_t m_ConnectionsChanged;
};
