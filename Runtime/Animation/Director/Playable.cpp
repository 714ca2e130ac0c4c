/*
 * Links one graph node to its neighbours through ports, moves its local time and passes graph
 * events to an optional managed object. Structure edits raise the connections-changed flag through
 * SetFlag, which also moves the shared connection epoch on. In a frame evaluation PlayableWalker
 * advances the time first, then sends play state notifications, then calls PrepareFrame. Script
 * callbacks end in InvokeScriptCallback, which does nothing unless the managed runtime is ready
 * and the class has the method.
 */
#include "Runtime/Animation/Director/Playable.h"

#include <math.h>

#include <atomic>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Scripting/ManagedClassLookup.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    constexpr double kTimeJumpTolerance = 1e-6;
    // A loop this short or shorter restarts at 0, because fmod by a zero duration gives NaN.
    constexpr double kSmallestLoopDuration = 1e-6;
    constexpr float kDisconnectedInputWeight = 1.0f;

    // A peer that is a playable (not empty, not the output marker).
    inline bool IsPlayablePeer(const Playable* peer)
    {
        return peer != nullptr && peer != PlayableOutputMarker();
    }

    void LogInvalidInput(int port)
    {
        ErrorString(Format("Attempt to disconnect invalid input (%d)", port).c_str());
    }
}

// [SECTION] Construction
namespace
{
    // Starts above 0, the "never worked out" of the answers kept against it.
    std::atomic<uint32_t> s_ConnectionEpoch{1};
}

uint32_t Playable::GetConnectionEpoch()
{
    return s_ConnectionEpoch.load(std::memory_order_relaxed);
}

// fetch_add answers the old value, so the + 1 gives the value just stored: from 0xFFFFFFFF the
// counter wraps to 0, and the second add leaves it at 1.
void Playable::AdvanceConnectionEpoch()
{
    // 0 is skipped on the wrap so a kept answer can never match it.
    if (s_ConnectionEpoch.fetch_add(1, std::memory_order_relaxed) + 1 == 0)
        s_ConnectionEpoch.fetch_add(1, std::memory_order_relaxed);
}

// The last effective play state starts at -1, which is neither paused nor playing, so the first
// notification always reports a state change.
Playable::Playable()
    : m_Ports(GetDirectorManager().GetPortStoragePool().Take(0)), m_LastFrameId(~0ull), m_Time(0.0), m_PreviousTime(0.0),
      m_Duration(__DBL_MAX__), m_Speed(1.0), m_PlayState(kPlayStatePlaying), m_LastEffectivePlayState(-1),
      m_Flags(kPlayableConnectionsChanged | kPlayableTraverseInputs), m_ScriptCallbackIndex(kScriptCallbacksUnresolved),
      m_WrapMode(kPlayableWrapNone), m_PlayableType(kPlayableTypeAnimation), m_ManagedObject(), m_HandleNode(nullptr),
      m_Graph(nullptr)
{
    m_Ports->outputs.push_back(PlayablePort{0.0f, nullptr});
}

Playable::Playable(ScriptingClassPtr managedClass, ScriptingObjectPtr managedObject) : Playable()
{
    if (managedObject == nullptr && managedClass != nullptr)
        managedObject = ScriptingObjectNew(managedClass);
    if (managedObject == nullptr)
        return;
    m_ManagedObject.Acquire(managedObject, ScriptingGCHandle::kStrong);
    // Looks at the object's own class, not the managedClass argument, since an object passed in
    // decides which callbacks exist.
    m_ScriptCallbackIndex = GetDirectorManager().ResolveScriptCallbacks(ScriptingObjectGetClass(managedObject));
}

Playable::~Playable()
{
    DirectorManager& director = GetDirectorManager();
    director.GetPlayableHandlePool().Release(m_HandleNode);
    m_HandleNode = nullptr;
    director.GetPortStoragePool().Give(m_Ports);
    m_Ports = nullptr;
    m_ManagedObject.Release();
}

PlayableHandle Playable::GetHandle()
{
    return MakeDirectorHandle<PlayableHandle>(m_HandleNode, GetDirectorManager().GetPlayableHandlePool(), this);
}

bool Playable::CanEvaluateOffMainThread() const
{
    return m_ScriptCallbackIndex == kScriptCallbacksUnresolved;
}

// [SECTION] Ports and connections
void Playable::SetInputWeight(int port, float weight)
{
    if (port < 0 || port >= GetInputCount() || weight < 0.0f)
        return;
    m_Ports->inputs[(size_t)port].weight = weight;
}

float Playable::GetInputWeight(int port) const
{
    if (port < 0 || port >= GetInputCount())
        return -1.0f;
    return m_Ports->inputs[(size_t)port].weight;
}

// With a capacity of 4 the third input still fits, and the fourth makes the record grow first.
// Growing replaces m_Ports, so a reference into the old arrays must not be used after an append.
bool Playable::AppendInput(Playable* peer)
{
    // A record holds at most capacity - 1 inputs before it moves to the next class.
    if (m_Ports->inputs.size() + 1 >= m_Ports->inputs.capacity())
        m_Ports = GetDirectorManager().GetPortStoragePool().Grow(m_Ports);
    m_Ports->inputs.push_back(PlayablePort{kDisconnectedInputWeight, peer});
    return true;
}

// Replaces just the peer and keeps the weight of an existing port. The output port of the peer
// that was there before is not touched; DisconnectInputAndSource clears both ends.
bool Playable::SetInputConnection(Playable* peer, int port)
{
    if (port == -1)
        AppendInput(peer);
    else
    {
        // Any other negative port is a missing one.
        if (port < 0 || port >= GetInputCount())
            return false;
        PlayablePort& input = m_Ports->inputs[(size_t)port];
        if (input.peer == PlayableOutputMarker())
            return false;
        input.peer = peer;
    }
    SetFlag(kPlayableConnectionsChanged);
    return true;
}

bool Playable::SetOutputConnection(Playable* peer, int port)
{
    const int index = port == -1 ? 0 : port;
    if (index < 0 || index >= GetOutputCount())
    {
        ErrorString("attempting to explicitely set an output connection to a non-existing port");
        return false;
    }
    // An output feeds one playable at most. A free port or one holding the output marker can be
    // taken, but a port that holds a playable is refused even when the same peer is set again.
    PlayablePort& output = m_Ports->outputs[(size_t)index];
    // Clearing the port is always allowed (Connect undoes a refused connection this way).
    if (peer != nullptr && output.peer != nullptr && output.peer != PlayableOutputMarker())
    {
        ErrorString(Format("Cannot connect output %d, it is already connected, the tree topology will be invalid. Disconnect it first",
                           index)
                        .c_str());
        return false;
    }
    output.peer = peer;
    SetFlag(kPlayableConnectionsChanged);
    return true;
}

void Playable::DisconnectInput(int port)
{
    if (port < 0 || port >= GetInputCount())
    {
        LogInvalidInput(port);
        return;
    }
    m_Ports->inputs[(size_t)port] = PlayablePort{kDisconnectedInputWeight, nullptr};
    SetFlag(kPlayableConnectionsChanged);
}

void Playable::DisconnectOutput(int port)
{
    if (port < 0 || port >= GetOutputCount())
    {
        ErrorString(Format("Attempt to disconnect invalid output (%d)", port).c_str());
        return;
    }
    m_Ports->outputs[(size_t)port] = PlayablePort{kDisconnectedInputWeight, nullptr};
    SetFlag(kPlayableConnectionsChanged);
}

bool Playable::Connect(Playable* source, Playable* destination, int sourcePort, int destinationPort)
{
    if (destination == nullptr || destination == PlayableOutputMarker())
    {
        if (source != nullptr && destination == PlayableOutputMarker())
            return source->SetOutputConnection(PlayableOutputMarker(), sourcePort);
        return true;
    }
    if (source != nullptr && !source->SetOutputConnection(destination, sourcePort))
        return false;
    const bool connected = destination->SetInputConnection(source, destinationPort);
    if (connected || source == nullptr)
        return connected;
    // Asking for input 5 of a destination with 2 inputs ends here: the source's output was set
    // above and has to be freed again, or it would refuse the next connection.
    source->SetOutputConnection(nullptr, sourcePort);
    return false;
}

void Playable::DisconnectInputAndSource(int port)
{
    if (port < 0 || port >= GetInputCount())
    {
        LogInvalidInput(port);
        return;
    }
    // Read before DisconnectInput blanks the port, or the source could not be found.
    Playable* peer = m_Ports->inputs[(size_t)port].peer;
    DisconnectInput(port);
    if (IsPlayablePeer(peer) && peer->GetOutputCount() > 0)
        peer->m_Ports->outputs[0].peer = nullptr;
    m_Ports->inputs[(size_t)port].peer = nullptr;
    SetFlag(kPlayableConnectionsChanged);
}

void Playable::DisconnectAllInputs()
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        if (m_Ports->inputs[(size_t)i].peer != nullptr)
            DisconnectInputAndSource(i);
    }
}

void Playable::DisconnectFromConsumers()
{
    for (int o = 0; o < GetOutputCount(); ++o)
    {
        Playable* consumer = m_Ports->outputs[(size_t)o].peer;
        if (!IsPlayablePeer(consumer))
            continue;
        for (int i = 0; i < consumer->GetInputCount(); ++i)
        {
            // The link is cut from the consumer's side, which clears this playable's output 0 as
            // well. The search stops at the first input that matches.
            if (consumer->GetInput(i).peer == this)
            {
                consumer->DisconnectInputAndSource(i);
                break;
            }
        }
    }
}

void Playable::NotifyInputs(int notification, void* data)
{
    for (int i = 0; i < GetInputCount(); ++i)
    {
        Playable* input = m_Ports->inputs[(size_t)i].peer;
        if (IsPlayablePeer(input))
            input->NotifyInputs(notification, data);
    }
}

// [SECTION] Time and state
void Playable::SetDuration(double duration) { m_Duration = duration; }
double Playable::GetDuration() const { return m_Duration; }
// Leaves m_PreviousTime alone, so AdvanceTime can still tell how far the new time lies from the
// expected one.
void Playable::SetTime(double time)
{
    m_Time = time;
    SetFlag(kPlayableTimeWasSet);
}
double Playable::GetTime() const { return m_Time; }
void Playable::SetPlayState(int state) { m_PlayState = state; }
int Playable::GetPlayState() const { return m_PlayState; }

void Playable::SetTraverseInputs(bool traverse)
{
    if (traverse)
        SetFlag(kPlayableTraverseInputs);
    else
        ClearFlag(kPlayableTraverseInputs);
}

// With a previous time of 1.0, a delta of 0.1 and SetTime(5.0), the time stays 5.0 while 1.1 was
// expected, so the jump flag goes up; SetTime(1.1) would count as no jump. Without a set time, the
// flag tells that the wrap mode changed the result.
void Playable::AdvanceTime(double delta)
{
    double expected;
    if (HasFlag(kPlayableTimeWasSet))
        expected = m_PreviousTime + delta;  // the time stays as set
    else
    {
        const double time = m_Time;
        m_PreviousTime = time;
        expected = time + delta;
        double next = expected;
        switch (m_WrapMode)
        {
            case kPlayableWrapHold:
            case kPlayableWrapNone:
                // With a duration of 2.0, a step from 1.9 by 0.3 stops at 2.0. As 2.2 was expected
                // this counts as a jump, and so does a later step of 0.3 while the time rests at
                // the end.
                if (next > m_Duration)
                    next = m_Duration;
                break;
            case kPlayableWrapLoop:
                // The same step lands on 0.2 and counts as a jump. Just the upper end wraps: a
                // negative delta can take the time below 0.
                if (next >= m_Duration)
                    next = fabs(m_Duration) <= kSmallestLoopDuration ? 0.0 : fmod(next, m_Duration);
                break;
            default:
                break;
        }
        m_Time = next;
    }
    if (fabs(m_Time - expected) > kTimeJumpTolerance)
        SetFlag(kPlayableTimeJumped);
    else
        ClearFlag(kPlayableTimeJumped);
    // A set time is kept for one advance. The walker advances only while the effective state is
    // playing, so a time set during a pause waits until then.
    ClearFlag(kPlayableTimeWasSet);
}

// [SECTION] Evaluation
void Playable::PrepareFrame(const DirectorVisitorInfo& visitor)
{
    CallScriptCallback(kScriptCallbackPrepareFrame, visitor.data, 0);
}

void Playable::ProcessFrame(const FrameData& frame)
{
    CallScriptCallback(kScriptCallbackProcessFrame, &frame, 0);
}

void Playable::OnPlayStateChanged(int)
{
}

void Playable::OnDestroy()
{
    // The stop comes first so a script sees OnGraphStop before OnDestroy, and both need the
    // managed object, which is let go after them.
    NotifyGraphStop();
    CallScriptCallback(kScriptCallbackOnDestroy, nullptr, 0);
    if (!HasManagedObject())
        return;
    ReleaseManagedObject();
    // Handles taken before this point stop matching now, ahead of the destructor. The sum goes
    // through uint32_t because signed overflow is undefined.
    if (m_HandleNode != nullptr)
        m_HandleNode->version = (int32_t)((uint32_t)m_HandleNode->version + 1u);
}

// The two flags pair the callbacks: repeated starts give one OnGraphStart, and OnGraphStop follows
// only a start that was reported. After a stop, the next start is reported again.
void Playable::NotifyGraphStart()
{
    if (HasFlag(kPlayableGraphStartNotified))
        return;
    CallScriptCallback(kScriptCallbackOnGraphStart, nullptr, 0);
    SetFlag(kPlayableGraphStartNotified);
    ClearFlag(kPlayableGraphStopNotified);
}

void Playable::NotifyGraphStop()
{
    if (!HasFlag(kPlayableGraphStartNotified) || HasFlag(kPlayableGraphStopNotified))
        return;
    CallScriptCallback(kScriptCallbackOnGraphStop, nullptr, 0);
    ClearFlag(kPlayableGraphStartNotified);
    SetFlag(kPlayableGraphStopNotified);
}

// On the first start the order is OnGraphStart, then OnPlayStateChanged; on a stop it is
// OnPlayStateChanged with paused, then OnGraphStop.
void Playable::NotifyEffectivePlayState(const FrameData& frame)
{
    if (frame.evaluationType == kEvaluationStart || frame.evaluationType == kEvaluationEvaluate)
        NotifyGraphStart();
    if (frame.effectivePlayState != m_LastEffectivePlayState)
    {
        m_LastEffectivePlayState = frame.effectivePlayState;
        OnPlayStateChanged(frame.effectivePlayState);
        CallScriptCallback(kScriptCallbackOnPlayStateChanged, &frame, frame.effectivePlayState);
    }
    if (frame.evaluationType == kEvaluationStop)
        NotifyGraphStop();
}

// [SECTION] Managed object
ScriptingClassPtr Playable::GetManagedClass() const
{
    if (ScriptingObjectPtr object = m_ManagedObject.Resolve())
        return ScriptingObjectGetClass(object);
    const CoreManagedClassLookup* core = GetCoreManagedClassLookup();
    return core != nullptr ? core->playable : nullptr;
}

bool Playable::IsManagedClass(ScriptingClassPtr managedClass) const
{
    return GetManagedClass() == managedClass;
}

void Playable::ReleaseManagedObject()
{
    m_ManagedObject.Release();
    // Without its object the playable no longer needs the main thread, and
    // CanEvaluateOffMainThread answers true again.
    m_ScriptCallbackIndex = kScriptCallbacksUnresolved;
}

void Playable::InvokeScriptCallback(int kind, const FrameData* frame, int state)
{
    // Graphs torn down after the managed runtime stopped (the director's shut-down) call
    // nothing.
    if (!IsScriptingRuntimeReady())
        return;
    const ScriptingMethod method = GetDirectorManager().GetScriptCallbacks(*this).methods[kind];
    if (method.IsNull())
        return;
    ScriptingObjectPtr target = m_ManagedObject.Resolve();
    if (target == nullptr)
        return;

    // Stays zeroed for the graph start, graph stop and destroy callbacks, which come without a
    // frame.
    ManagedFrameData managed = {};
    if (frame != nullptr)
    {
        managed.frameId = frame->frameId;
        managed.deltaTime = frame->deltaTime;
        managed.weight = frame->weight;
        managed.effectiveWeight = frame->effectiveWeight;
        managed.effectiveSpeed = frame->effectiveSpeed;
        // The evaluation type comes from the walk, but the jump flag belongs to this playable and
        // tells about its last AdvanceTime.
        managed.flags = (frame->evaluationType == kEvaluationEvaluate ? kManagedFrameEvaluate : 0) |
                        (HasFlag(kPlayableTimeJumped) ? kManagedFrameTimeJumped : 0);
    }
    ScriptingInvocation invocation(target, method);
    switch (kind)
    {
        case kScriptCallbackPrepareFrame:
            invocation.AddStruct(&managed);
            break;
        case kScriptCallbackProcessFrame:
            invocation.AddStruct(&managed);
            invocation.AddObject(frame != nullptr ? GetOrCreateManagedWrapper(frame->playerData) : nullptr);
            break;
        case kScriptCallbackOnPlayStateChanged:
            invocation.AddStruct(&managed);
            invocation.AddInt(state);
            break;
        default:
            break;
    }
    // Objects destroyed from a callback are destroyed later.
    const int restrictions = SetCallbackRestrictionFlags(GetCallbackRestrictionFlags() | kCallbackRestrictionPhysicsAndAnimationEvents);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(exception);
    // Restores the flags as they were instead of clearing the bit, so a callback raised inside
    // another leaves the outer one's restriction in force.
    SetCallbackRestrictionFlags(restrictions);
}
