/*
 * Advances the playback of one clip: an update turns elapsed engine time into a step of the
 * unbounded time, maps that into the clip's range, fires the events in between and then moves the
 * fade weight. m_Time and m_WrappedTime describe the same position, without bounds and within the
 * range. SetTime and Stop move both and put the event position back to search, which is how a
 * running event pass learns that a callback moved the state. Init has to come before playback,
 * because the range, the stop time and the entry in the clip's user list come from it.
 */
#include "Runtime/Animation/Legacy/AnimationState.h"

#include <math.h>

#include <algorithm>
#include <limits>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace
{
    // A fade this short or shorter completes at once (compared in float, so that a length
    // given as 0.001 is immediate).
    const float kAnimationStateImmediateFade = 0.001f;
    const float kAnimationStateImmediateFadeSpeed = 100000.0f;
    const float kAnimationStateFadeEpsilon = 0.0001f;
    // Floors a negative float quotient by truncation.
    const float kAnimationStateFloorBias = 0.99999994f;
    const char* const kAnimationStateCloneSuffix = " - Queued Clone";

    // Reads 0.0 when no time manager exists, so states can still be created and enabled without
    // one.
    double AnimationStateEngineTime()
    {
        const TimeManager* time = GetTimeManagerIfExists();
        return time != nullptr ? time->GetTime() : 0.0;
    }

    // Index of the half period a quotient falls in. A quotient of -0.25 becomes about -1.25 and
    // truncates to -1; a plain cast would give 0 and merge the half periods on both sides of zero.
    int AnimationStateHalfPeriod(float quotient)
    {
        return quotient >= 0.0f ? (int)quotient : (int)(quotient - kAnimationStateFloorBias);
    }

    // Gives -1, 0 or 1, so pausing to zero counts as a change of direction just as a reversal
    // does.
    int AnimationStateSign(float value) { return (value > 0.0f) - (value < 0.0f); }

    bool AnimationStateStopsByItself(int32_t mode) { return mode == kWrapModeDefault || mode == kWrapModeOnce; }
}

float WrapTime(float start, float end, int32_t mode, float t)
{
    // The range is half open: t equal to end goes on to the switch, where a loop turns it into
    // start and a clamping mode into end.
    if (t >= start && t < end)
        return t;
    const float length = end - start;
    switch (mode)
    {
    case kWrapModeOnce:
    case kWrapModeClampForever:
        return t >= end ? end : start;
    case kWrapModeLoop:
        if (!(length > 0.0f))
            return start;
        // With range 0.5 to 2.5, t = 5 lies 4.5 - 2 * floor(2.25) = 0.5 past the start and gives
        // 1.0. The floor also keeps earlier times in range: t = 0 gives -0.5 + 2 = 1.5 past the
        // start, so 2.0.
        return start + ((t - start) - length * floorf((t - start) / length));
    case kWrapModePingPong:
    {
        if (!(length > 0.0f))
            return start;
        // Over a double period x runs from -length to length, and taking its absolute value off
        // the length makes a triangle. For range 0 to 1, t = 1.25 gives x = 0.25 and the result
        // 0.75, on the way back down.
        const float x = (t - start) - 2.0f * length * floorf((t - start) / (2.0f * length)) - length;
        return start + (length - fabsf(x));
    }
    default:
        return t;
    }
}

AnimationState::AnimationState() : m_MixingTransforms(kMemAnimation) {}

AnimationState::~AnimationState()
{
    // The managed object can outlive this state, so its native pointer is cleared while the handle
    // still resolves to it.
    if (ScriptingObjectPtr handle = m_ManagedReference.Resolve())
        SetCachedNativePointer(handle, nullptr);
    m_ManagedReference.Release();
    m_MixingTransforms.clear();
    SetSampledCurves(nullptr);
    // Must run while m_Clip is still set, since the user list is reached through it.
    LeaveClip();
    m_Clip = nullptr;
}

void AnimationState::SetSampledCurves(SampledCurves* curves)
{
    // Frees the old array only if this state owns it and it is being replaced; passing the same
    // pointer again keeps it alive. A clone's shared array is left alone because the clone lacks
    // kOwnsCurves.
    if (HasFlag(kOwnsCurves) && m_SampledCurves != nullptr && m_SampledCurves != curves)
        MORVA_DELETE(m_SampledCurves, kMemAnimation);
    m_SampledCurves = curves;
    SetFlag(kOwnsCurves, curves != nullptr);
}

void AnimationState::JoinClip(AnimationClip* clip)
{
    // A state is listed at most once, so Init can be repeated with the same clip.
    AnimationClip::UserStateList& users = clip->GetUserStates();
    if (std::find(users.begin(), users.end(), this) == users.end())
        users.push_back(this);
}

void AnimationState::LeaveClip()
{
    if (m_Clip == nullptr)
        return;
    AnimationClip::UserStateList& users = m_Clip->GetUserStates();
    AnimationState** found = std::find(users.begin(), users.end(), this);
    if (found != users.end())
        users.erase(found);
}

void AnimationState::RefreshFromClip()
{
    const std::pair<float, float> range = m_Clip->GetRange();
    m_RangeStart = range.first;
    m_RangeEnd = range.second;
    SetFlag(kHasEvents, !m_Clip->m_Events.empty());
}

void AnimationState::Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double now)
{
    // Leaving comes before m_Clip is overwritten, or the old clip would keep a pointer to this
    // state.
    if (clip != m_Clip)
        LeaveClip();
    m_Clip = clip;
    SetFlag(kIsClone, isClone);
    m_Name = name != nullptr ? name : "";
    if (clip != nullptr)
    {
        JoinClip(clip);
        RefreshFromClip();
    }
    else
        SetFlag(kHasEvents, false);

    m_BlendMode = kAnimationBlend;
    m_Weight = 0.0f;
    m_WrappedTime = 0.0f;
    m_FadeOutLength = 0.0f;
    m_NextEvent = -1;
    m_Time = 0.0;
    m_LastUpdateTime = now;
    m_Layer = 0;
    m_Speed = 1.0f;
    m_EffectiveSpeed = 1.0f;
    // Keeps curve ownership and the event and clone flags set just above; enabled, fading and
    // cleanup flags are dropped, so a state starts out disabled.
    m_Flags = (uint16_t)((m_Flags & (kInitKeptFlags | kFlagsAboveEventPosition)) | kEventSearch);

    // Needs the range and m_Speed to be set already, because the stop time is derived from both.
    SetWrapMode(wrapMode);
    m_Time = 0.0;
    m_WrappedTime = Wrap(0.0);
    SetEventPosition(kEventSearch);
    m_DirtyBits = kDirtyRebind | kDirtyResort;
}

AnimationState* AnimationState::CloneForQueue() const
{
    AnimationState* clone = MORVA_NEW(AnimationState, kMemAnimation)();
    const core::string name = m_Name + kAnimationStateCloneSuffix;
    clone->Init(name.c_str(), m_Clip, m_WrapMode, true, AnimationStateEngineTime());
    clone->m_ParentName = m_Name;
    // Init resets the layer to 0 and marks the state dirty, so the layer is copied and the dirty
    // bits are cleared after it.
    clone->m_Layer = m_Layer;
    // The array is borrowed: it has to stay alive for as long as the clone refers to it.
    clone->m_SampledCurves = m_SampledCurves;
    clone->SetFlag(kOwnsCurves, false);
    clone->m_DirtyBits = 0;
    return clone;
}

void AnimationState::SetWrapMode(int32_t mode)
{
    m_WrapMode = mode;
    m_WrappedTime = Wrap(m_Time);
    // Playing backwards, a state ends at the start of its range. Modes that do not stop by
    // themselves get an infinite stop time in the direction of play.
    if (AnimationStateStopsByItself(mode))
        m_StopTime = m_Speed >= 0.0f ? m_RangeEnd : m_RangeStart;
    else
        m_StopTime = m_Speed < 0.0f ? -std::numeric_limits<float>::infinity() : std::numeric_limits<float>::infinity();
}

void AnimationState::Stop()
{
    // Tested before kEnabled is cleared below; only a state that was running is marked for
    // destruction.
    if (IsEnabled() && HasFlag(kAutoCleanup))
        SetFlag(kDestroyNextUpdate, true);
    m_Time = 0.0;
    m_WrappedTime = Wrap(0.0);
    SetFlag(kFading | kEnabled | kStopWhenFaded, false);
    SetEventPosition(kEventSearch);
}

void AnimationState::SetEnabled(bool enabled)
{
    // Restarts the clock so the disabled span is not played: enabled at 15 and updated at 15.02,
    // the state moves by 0.02, however long it was off.
    if (enabled && !IsEnabled())
        m_LastUpdateTime = AnimationStateEngineTime();
    SetFlag(kEnabled, enabled);
}

void AnimationState::SetTime(double time)
{
    m_Time = time;
    m_WrappedTime = Wrap(time);
    SetEventPosition(kEventSearch);
}

void AnimationState::AddMixingTransform(int32_t transformID, bool recursive)
{
    // The list stays sorted by transformID without duplicates, which the binary search below
    // relies on; adding a known ID only updates its recursive setting.
    for (MixingTransform& entry : m_MixingTransforms)
    {
        if (entry.transformID == transformID)
        {
            entry.recursive = recursive;
            return;
        }
    }
    MixingTransform entry{transformID, recursive};
    MixingTransform* at = std::lower_bound(m_MixingTransforms.begin(), m_MixingTransforms.end(), entry,
                                           [](const MixingTransform& a, const MixingTransform& b) { return a.transformID < b.transformID; });
    m_MixingTransforms.insert(at, entry);
}

void AnimationState::SetFade(bool stopWhenFaded, float target, float length)
{
    // Weight per second: from 0.25 to 1 in 0.5 seconds is 0.75 / 0.5 = 1.5.
    const float candidate = length > kAnimationStateImmediateFade ? (target - m_Weight) / length
                                                                          : (target - m_Weight) * kAnimationStateImmediateFadeSpeed;
    // A faster fade already heading for the same target keeps its speed, so repeated requests
    // cannot slow it down or restart its length.
    const bool keepRunning = IsFading() && fabsf(m_FadeTarget - target) < kAnimationStateFadeEpsilon &&
                             fabsf(m_FadeSpeed) > fabsf(candidate);
    if (!keepRunning)
        m_FadeSpeed = candidate;
    // With the weight already at the target the speed would be 0 and the weight could never pass
    // the target, so the fade would not complete. The large speed overshoots on the next step and
    // AdvanceFade puts the weight back.
    if (fabsf(m_FadeSpeed) < kAnimationStateFadeEpsilon)
        m_FadeSpeed = kAnimationStateImmediateFadeSpeed;
    m_FadeTarget = target;
    SetFlag(kFading, true);
    SetFlag(kAutoFadeOutRunning, false);
    SetFlag(kStopWhenFaded, stopWhenFaded);
}

bool AnimationState::AdvanceFade(bool force, float dt)
{
    m_Weight += m_FadeSpeed * dt;
    // Completion means passing the target, not reaching it. Weight 1 with speed -2 and dt 0.6
    // becomes -0.2, below a target of 0, and is then set to exactly 0.
    const bool complete = force || (m_FadeSpeed > 0.0f && m_Weight > m_FadeTarget) ||
                          (m_FadeSpeed <= 0.0f && m_Weight < m_FadeTarget);
    if (!complete)
        return false;
    m_Weight = m_FadeTarget;
    SetFlag(kFading | kAutoFadeOutRunning, false);
    if (!HasFlag(kStopWhenFaded))
        return false;
    // Saved before Stop, which moves the wrapped time back to the start.
    m_SavedStopTime = m_WrappedTime;
    Stop();
    return true;
}

bool AnimationState::UpdateFading(float dt)
{
    bool stopped = false;
    if (!HasFlag(kAutoFadeOutRunning) && AnimationStateStopsByItself(m_WrapMode))
    {
        const double fadeOut = m_FadeOutLength;
        // How far the time has gone past the point where the fade-out begins: stop time 2,
        // fade-out 0.5 and time 1.6 give 0.1. The fade is advanced by that amount, so its start
        // does not depend on where the frame fell.
        const float overshoot = m_Speed >= 0.0f ? (float)(m_Time - ((double)m_StopTime - fadeOut))
                                                : (float)(((double)m_StopTime + fadeOut) - m_Time);
        if (overshoot > 0.0f)
        {
            SetFade(true, 0.0f, m_FadeOutLength);
            SetFlag(kAutoFadeOutRunning, true);
            // A zero fade-out length forces completion, so the state stops in this very update.
            stopped = AdvanceFade(m_FadeOutLength == 0.0f, overshoot);
        }
    }
    if (IsFading())
        return AdvanceFade(false, dt);
    // When the fade completed above, kFading is already cleared, so the result has to be carried
    // here.
    return stopped;
}

bool AnimationState::Update(Morva::Component& component, double now)
{
    if (!IsEnabled())
        return false;
    const float dt = (float)(now - m_LastUpdateTime);
    m_LastUpdateTime = now;
    // Only the clip time is scaled by speed; the fade gets the plain dt, so a state paused at
    // speed 0 still fades.
    const float delta = dt * m_EffectiveSpeed;
    if (delta != 0.0f)
        UpdateTimeAndEvents(component, delta);
    return UpdateFading(dt);
}

void AnimationState::UpdateTimeAndEvents(Morva::Component& component, float delta)
{
    const double oldTime = m_Time;
    // Event callbacks see the new m_Time, while m_WrappedTime keeps the old position until the end
    // because the event search starts from it.
    m_Time += delta;
    const double time = m_Time;
    const float w0 = m_WrappedTime;
    const float start = m_RangeStart;
    const float end = m_RangeEnd;
    const float length = end - start;
    const float speed = m_EffectiveSpeed;
    const bool forward = speed >= 0.0f;
    const bool events = HasFlag(kHasEvents) && m_Clip != nullptr;
    // Stepping from the wrapped time shows whether this update crosses an edge of the range.
    const float p = w0 + delta;

    int32_t mode = m_WrapMode;
    // Without a range to repeat over, a looping state holds its start.
    if ((mode == kWrapModeLoop || mode == kWrapModePingPong) && !(length > 0.0f))
        mode = kWrapModeOnce;

    float w = p;
    switch (mode)
    {
    case kWrapModeDefault:
        if (events)
            FireEvents(component, forward, false, p, start, start);
        break;
    case kWrapModeOnce:
    case kWrapModeClampForever:
        w = (float)std::min(std::max(time, (double)start), (double)end);
        if (events)
            FireEvents(component, forward, false, (float)time, start, start);
        break;
    case kWrapModeLoop:
        if (p >= end)
        {
            // Crossing the end takes two passes: up to the end, then from event 0 up to w. The
            // offset turns an event's time back into unwrapped time: for range 0 to 1 and time
            // 1.2, w is 0.2 and the offset 0, so an event at 0.95 maps to 0.95; the second pass
            // adds one length, so one at 0.1 maps to 1.1.
            w = (float)(start + ((time - start) - length * floor((time - start) / length)));
            const double offset = time - (w - start) - length;
            if (events && FireEvents(component, forward, false, end, start, offset))
            {
                m_NextEvent = 0;
                SetEventPosition(0);
                FireEvents(component, forward, false, w, start, offset + length);
            }
        }
        else if (p < start)
        {
            // The mirror case: down to the start, then from the last event down to w. For range 0
            // to 1 and time 0.8 the first offset is 1, so an event at 0.05 maps to 1.05.
            w = (float)(start + ((time - start) - length * floor((time - start) / length)));
            const double offset = time + (end - w);
            if (events && FireEvents(component, forward, false, start, start, offset))
            {
                m_NextEvent = EventCount() - 1;
                SetEventPosition(0);
                FireEvents(component, forward, false, w, start, offset - length);
            }
        }
        else if (events)
            FireEvents(component, forward, false, p, start, time - (p - start));
        break;
    case kWrapModePingPong:
    {
        w = WrapTime(start, end, kWrapModePingPong, (float)time);
        const int k0 = AnimationStateHalfPeriod((float)((oldTime - start) / length));
        const int k1 = AnimationStateHalfPeriod((float)((time - start) / length));
        // Even half periods run up the range and odd ones down when the speed is positive, and the
        // reverse when it is negative. For range 0 to 1, forward time 1.2 lies in half period 1,
        // so events are passed from high to low.
        const bool direction = (k1 & 1) == 0 ? forward : !forward;
        if (!events)
            break;
        if (k0 == k1)
            FireEvents(component, direction, false, w, start, time - (w - start));
        else if (!direction)
        {
            // The turn is at the end: events fire upwards to it, then downwards to w.
            const double offset = forward ? time - (end - w) : time + (end - w);
            if (FireEvents(component, true, speed < 0.0f, end, end, offset))
            {
                const int32_t count = EventCount();
                // An event exactly at the end already fired on the way up, so the way down begins
                // one before it. The turn at the start skips event 0 in the same way.
                m_NextEvent = count > 0 && EventTime(count - 1) == end ? count - 2 : count - 1;
                SetEventPosition(0);
                FireEvents(component, false, forward, w, start, offset);
            }
        }
        else
        {
            const double offset = forward ? time - (w - start) : time + (w - start);
            if (FireEvents(component, false, forward, start, start, offset))
            {
                m_NextEvent = EventCount() > 0 && EventTime(0) == start ? 1 : 0;
                SetEventPosition(0);
                FireEvents(component, true, speed < 0.0f, w, end, offset);
            }
        }
        break;
    }
    default:
        ErrorString("Unknown wrapMode");
        break;
    }

    // A changed wrapped time means a callback moved the state, and its value wins over the
    // computed one.
    if (m_WrappedTime == w0)
        m_WrappedTime = w;
}

int32_t AnimationState::EventCount() const
{
    return m_Clip != nullptr ? (int32_t)m_Clip->m_Events.size() : 0;
}

float AnimationState::EventTime(int32_t index) const
{
    // The caller must have checked the clip and the index.
    return m_Clip->m_Events[index].time;
}

bool AnimationState::FireEvents(Morva::Component& component, bool forward, bool reflect, float target, float base,
                                double offset)
{
    // Picks the nearest event at or beyond the wrapped time in the direction of travel, so one
    // exactly at the current time still fires. This relies on the events being ordered by time.
    if (GetEventPosition() == kEventSearch)
    {
        const int32_t count = EventCount();
        int32_t found = -1;
        if (forward)
        {
            for (int32_t i = 0; i < count && found < 0; ++i)
                if (EventTime(i) >= m_WrappedTime)
                    found = i;
        }
        else
        {
            for (int32_t i = count - 1; i >= 0 && found < 0; --i)
                if (EventTime(i) <= m_WrappedTime)
                    found = i;
        }
        if (found >= 0)
        {
            m_NextEvent = found;
            SetEventPosition(0);
        }
        else
            SetEventPosition(kEventNotFound);
    }
    if (m_NextEvent < 0)
        return true;

    const int speedSignBefore = AnimationStateSign(m_EffectiveSpeed);
    const float wrappedBefore = m_WrappedTime;
    while (m_NextEvent < EventCount())
    {
        const int32_t fired = m_NextEvent;
        const float t = EventTime(fired);
        // An event exactly at the target fires in this pass.
        if (forward ? t > target : t < target)
            return true;
        FireAnimationEvent(m_Clip->m_Events[fired], component, this, nullptr, nullptr);
        if (GetEventPosition() == kEventSearch)
        {
            // The callback changed direction or paused without moving the time, so the state is
            // placed on the event itself. With base 0 and offset 5, an event at 0.6 sets m_Time to
            // 5.6.
            if (AnimationStateSign(m_EffectiveSpeed) != speedSignBefore && m_WrappedTime == wrappedBefore)
            {
                m_Time = (reflect ? -(t - base) : (t - base)) + offset;
                m_WrappedTime = t;
                if (m_EffectiveSpeed == 0.0f)
                {
                    m_NextEvent = fired;
                    // Both bits together differ from kEventSearch, so the next pass does not
                    // search and starts from this event.
                    SetEventPosition(kEventPositionMask);
                }
                else
                {
                    m_NextEvent = forward ? fired - 1 : fired + 1;
                    SetEventPosition(0);
                }
            }
            return false;
        }
        // A callback can drop the clip through OnClipChanged; the event list must not be read
        // after that.
        if (m_Clip == nullptr)
            return false;
        m_NextEvent += forward ? 1 : -1;
        if (m_NextEvent < 0)
            return true;
    }
    return true;
}

void AnimationState::OnClipChanged(AnimationClip* clip, dynamic_array<AnimationState*>& users)
{
    for (AnimationState* state : users)
    {
        if (state == nullptr)
            continue;
        if (clip != nullptr)
            state->RefreshFromClip();
        else
        {
            // LeaveClip is not used here, since it erases from the clip's user list, which may be
            // the list this loop is walking.
            state->m_Clip = nullptr;
            state->SetFlag(kHasEvents, false);
        }
        state->m_DirtyBits |= kDirtyRebind;
    }
}
