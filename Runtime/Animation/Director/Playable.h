#pragma once
// [SECTION] Playable: a node of a playable graph.
// A playable has weighted input ports fed by other playables and output ports read by its
// consumers, a local time that the director advances every evaluation (scaled by the speeds
// along the path from its output's root, wrapped by its wrap mode), a play state, and flags.
// Concrete kinds derive from it (the animation playables); a playable may also carry a
// managed object whose script callbacks it calls ("PrepareFrame" ... "OnGraphStop").
//
// A factory allocates the object in the Director label, constructs it and adds it to its
// graph (PlayableGraph::CreatePlayable); destruction goes through the graph
// (PlayableGraph::DestroyPlayable), which disconnects at once and deletes at the next flush.
// Structure changes run on the main thread; evaluation may run on a job thread and then
// touches only the graph's own playables.
//
// Index: construction | ports and connections | time and state | evaluation | managed
// object | fields.

#include <stdint.h>

#include "Runtime/Animation/Director/DirectorTypes.h"
#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Animation/Director/PlayablePorts.h"
#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Utilities/LinkedList.h"

class PlayableGraph;
struct ScriptingClass;
typedef ScriptingClass* ScriptingClassPtr;

class Playable : public ListElement
{
public:
    // [SECTION] Construction
    // No inputs, one output port (weight 0), time 0, the largest finite duration, speed 1,
    // playing, wrap None, connections-changed and traverse-inputs set.
    Playable();
    // The same with a managed object whose script callbacks this playable calls: the object
    // given, or without one a new object of the class (both held through a strong handle);
    // its callbacks are resolved at once. Main thread.
    Playable(ScriptingClassPtr managedClass, ScriptingObjectPtr managedObject);
    // Releases the handle node (every handle goes invalid) and the port storage.
    virtual ~Playable();
    Playable(const Playable&) = delete;
    Playable& operator=(const Playable&) = delete;

    // The virtual operations, in slot order after the two destructors.
    // True exactly while the script callbacks are unresolved (no managed object).
    virtual bool CanEvaluateOffMainThread() const;
    // Stored only for an existing input port and a weight not below 0.
    virtual void SetInputWeight(int port, float weight);
    // -1 for a port that does not exist.
    virtual float GetInputWeight(int port) const;
    // Calls the script callback "PrepareFrame".
    virtual void PrepareFrame(const DirectorVisitorInfo& visitor);
    virtual void SetDuration(double duration);
    virtual double GetDuration() const;
    // Stores the time and marks it set: the next advance keeps it.
    virtual void SetTime(double time);
    virtual double GetTime() const;
    virtual void SetPlayState(int state);
    virtual int GetPlayState() const;
    // Forwards the notification to every connected input.
    virtual void NotifyInputs(int notification, void* data);
    // Calls the script callback "ProcessFrame".
    virtual void ProcessFrame(const FrameData& frame);
    // The class of the managed object, else the managed Playable class.
    virtual ScriptingClassPtr GetManagedClass() const;
    virtual bool IsManagedClass(ScriptingClassPtr managedClass) const;
    virtual void OnPlayStateChanged(int state);
    // The stop notification, then the script callback "OnDestroy"; a managed object is let go.
    virtual void OnDestroy();
    // Moves the time on by delta under the wrap mode (see Playable.cpp).
    virtual void AdvanceTime(double delta);
    virtual bool SetInputConnection(Playable* peer, int port);
    virtual bool SetOutputConnection(Playable* peer, int port);
    virtual void DisconnectInput(int port);
    virtual void DisconnectOutput(int port);

    PlayableHandle GetHandle();
    PlayableGraph* GetGraph() const { return m_Graph; }

    // [SECTION] Ports and connections
    // Connects source's output port to destination's input port; -1 picks the first output
    // port of the source and a new input port of the destination. Either may be null; the
    // output side comes first and is undone when the input side refuses.
    static bool Connect(Playable* source, Playable* destination, int sourcePort, int destinationPort);
    void DisconnectInputAndSource(int port);
    void DisconnectAllInputs();
    void DisconnectFromConsumers();
    // Moves on with every change of any playable's connections: an answer worked out from a
    // tree's ports holds while it stays the same.
    static uint32_t GetConnectionEpoch();
    static void AdvanceConnectionEpoch();

    int GetInputCount() const { return (int)m_Ports->inputs.size(); }
    int GetOutputCount() const { return (int)m_Ports->outputs.size(); }
    const PlayablePort& GetInput(int port) const { return m_Ports->inputs[(size_t)port]; }
    const PlayablePort& GetOutput(int port) const { return m_Ports->outputs[(size_t)port]; }
    int GetPortStorageClass() const { return m_Ports->sizeClass; }

    // [SECTION] Time and state
    double GetPreviousTime() const { return m_PreviousTime; }
    // Stored as given.
    void SetSpeed(double speed) { m_Speed = speed; }
    double GetSpeed() const { return m_Speed; }
    PlayableWrapMode GetWrapMode() const { return (PlayableWrapMode)m_WrapMode; }
    void SetWrapMode(PlayableWrapMode mode) { m_WrapMode = mode; }
    int GetPlayableType() const { return m_PlayableType; }
    int GetLastEffectivePlayState() const { return m_LastEffectivePlayState; }
    uint64_t GetLastFrameId() const { return m_LastFrameId; }

    uint16_t GetFlags() const { return m_Flags; }
    bool HasFlag(PlayableFlags flag) const { return (m_Flags & flag) != 0; }
    bool IsPendingDestroy() const { return HasFlag(kPlayablePendingDestroy); }
    // Whether the evaluation walks the inputs (a playable that evaluates its own tree clears it).
    void SetTraverseInputs(bool traverse);

    // [SECTION] Managed object
    int16_t GetScriptCallbackIndex() const { return m_ScriptCallbackIndex; }
    void SetScriptCallbackIndex(int16_t index) { m_ScriptCallbackIndex = index; }
    bool HasManagedObject() const { return m_ManagedObject.IsHeld(); }
    ScriptingObjectPtr GetManagedObject() const { return m_ManagedObject.Resolve(); }

protected:
    void SetFlag(PlayableFlags flag)
    {
        if ((flag & kPlayableConnectionsChanged) != 0)
            AdvanceConnectionEpoch();
        m_Flags = (uint16_t)(m_Flags | flag);
    }
    void ClearFlag(PlayableFlags flag) { m_Flags = (uint16_t)(m_Flags & ~flag); }
    void SetPlayableType(int type) { m_PlayableType = type; }

private:
    friend class PlayableGraph;   // adding, marking and flushing
    friend class PlayableWalker;  // the evaluation walk (PlayableGraph.cpp)

    bool AppendInput(Playable* peer);
    void ReleaseManagedObject();
    // The notifications of the evaluation walk (PlayableGraph.cpp) and of OnDestroy.
    void NotifyGraphStart();
    void NotifyGraphStop();
    void NotifyEffectivePlayState(const FrameData& frame);
    // The script callback of that kind (ScriptCallbackKind) when the class has it; nothing
    // (and no call) without a managed object.
    void CallScriptCallback(int kind, const FrameData* frame, int state)
    {
        if (m_ManagedObject.IsHeld())
            InvokeScriptCallback(kind, frame, state);
    }
    void InvokeScriptCallback(int kind, const FrameData* frame, int state);

    // [SECTION] Fields (after the list link)
    // What every evaluation reads comes first (two cache lines); then what structure
    // changes and script callbacks use.
    PortStorage* m_Ports;
    uint64_t m_LastFrameId;
    double m_Time;
    double m_PreviousTime;
    double m_Duration;
    double m_Speed;
    int32_t m_PlayState;
    int32_t m_LastEffectivePlayState;
    uint16_t m_Flags;
    int16_t m_ScriptCallbackIndex;
    int32_t m_WrapMode;
    int32_t m_PlayableType;
    ScriptingGCHandle m_ManagedObject;
    DirectorHandleNode* m_HandleNode;
    PlayableGraph* m_Graph;
};
