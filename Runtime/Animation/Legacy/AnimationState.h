#pragma once
// [SECTION] AnimationState: one clip playing inside a legacy Animation component. It keeps
// its own unwrapped time and speed, a weight with an optional fade towards a target, a
// layer, a wrap mode mapping the time into the clip's range, a blend mode and the position
// of the next clip event to fire. The component owns its states and updates the enabled
// ones once per frame (Update): the time moves by dt times the effective speed, is wrapped,
// the events passed are fired (FireAnimationEvent, with this state), the fade advances,
// and a completed fade-out stops the state.
//
// Wrap modes: 0 default (unwrapped, stops at the end), 1 once (clamped, stops), 2 loop,
// 4 ping-pong, 8 clamp forever (never stops); any other value logs "Unknown wrapMode" on
// every update that moves the time, which then advances unwrapped.
// A clip range of zero length samples its start, never loops or ping-pongs, and fires an
// event at that time at most once until the state is stopped.
// Event callbacks may change the state (time, speed, stop); FireEvents detects it through
// the event position going back to search.
// The state's managed handle (MorvaEngine.AnimationState, the animationState of the events
// it fires) is made on first use and held by GetManagedReference; the destructor detaches it
// (its native pointer cleared, so it compares equal to null) and lets it go.
// Main thread only.

#include <stdint.h>

#include "Runtime/Core/Managers/ScriptingGCHandle.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class AnimationClip;
namespace Morva { class Component; }

enum AnimationWrapMode : int32_t
{
    kWrapModeDefault = 0,
    kWrapModeOnce = 1,
    kWrapModeLoop = 2,
    kWrapModePingPong = 4,
    kWrapModeClampForever = 8,
};

enum AnimationBlendMode : int32_t
{
    kAnimationBlend = 0,
    kAnimationAdditive = 1,
};

// The clip time of t in [start, end] for a wrap mode; t inside [start, end) comes back as it is.
float WrapTime(float start, float end, int32_t mode, float t);

class AnimationState
{
public:
    enum Flags : uint16_t
    {
        kFading = 0x001,
        kEnabled = 0x002,
        kStopWhenFaded = 0x004,
        kAutoCleanup = 0x008,       // destroyed when stopped while enabled (queued clones)
        kOwnsCurves = 0x010,        // owns the sampled-curves array
        kAutoFadeOutRunning = 0x020,
        kDestroyNextUpdate = 0x040,
        kHasEvents = 0x080,
        kIsClone = 0x100,
        kEventSearch = 0x200,       // alone: find the next event from the wrapped time
        kEventNotFound = 0x400,     // alone: searched without finding one
        kEventPositionMask = kEventSearch | kEventNotFound,  // both: hold
        kInitKeptFlags = kOwnsCurves | kHasEvents | kIsClone,
        kFlagsAboveEventPosition = 0xF800,
    };
    enum DirtyBits : int32_t
    {
        kDirtyRebind = 1,
        kDirtyResort = 2,
    };
    // For each bound curve of the component, the clip curve that feeds it (or null); the
    // binding knows each entry's curve type.
    typedef dynamic_array<const void*> SampledCurves;
    struct MixingTransform
    {
        int32_t transformID;
        bool recursive;
    };

    AnimationState();
    ~AnimationState();
    AnimationState(const AnimationState&) = delete;
    AnimationState& operator=(const AnimationState&) = delete;

    void Init(const char* name, AnimationClip* clip, int32_t wrapMode, bool isClone, double now);
    // A new state for the queue: name + " - Queued Clone", this state's clip, wrap mode and
    // layer, sharing (not owning) its sampled curves, nothing dirty.
    AnimationState* CloneForQueue() const;

    void SetWrapMode(int32_t mode);
    void Stop();
    void SetEnabled(bool enabled);
    // Moves the time from outside: the wrapped time follows and the next event is searched again.
    void SetTime(double time);

    void SetFade(bool stopWhenFaded, float target, float length);
    bool AdvanceFade(bool force, float dt);
    bool UpdateFading(float dt);
    // True when the state stopped because a fade-out completed.
    bool Update(Morva::Component& component, double now);
    // False when an event callback took control of the state's time.
    bool FireEvents(Morva::Component& component, bool forward, bool reflect, float target, float base, double offset);

    // The clip-change hook of the legacy runtime: (clip, users) after a load refreshes each
    // user's range and events, (null, users) before destruction drops the clip.
    static void OnClipChanged(AnimationClip* clip, dynamic_array<AnimationState*>& users);

    // Mixing transforms restrict which transform curves this state drives.
    void AddMixingTransform(int32_t transformID, bool recursive);
    const dynamic_array<MixingTransform>& GetMixingTransforms() const { return m_MixingTransforms; }

    bool IsEnabled() const { return HasFlag(kEnabled); }
    bool IsFading() const { return HasFlag(kFading); }
    bool HasFlag(uint16_t flag) const { return (m_Flags & flag) != 0; }
    void SetFlag(uint16_t flag, bool on) { m_Flags = on ? (uint16_t)(m_Flags | flag) : (uint16_t)(m_Flags & ~flag); }
    uint16_t GetFlags() const { return m_Flags; }

    AnimationClip* GetClip() const { return m_Clip; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetParentName() const { return m_ParentName; }
    double GetTime() const { return m_Time; }
    float GetWrappedTime() const { return m_WrappedTime; }
    void SetWrappedTime(float time) { m_WrappedTime = time; }
    float GetWeight() const { return m_Weight; }
    void SetWeight(float weight) { m_Weight = weight; }
    float GetSpeed() const { return m_Speed; }
    float GetEffectiveSpeed() const { return m_EffectiveSpeed; }
    void SetEffectiveSpeed(float speed) { m_EffectiveSpeed = speed; }
    int32_t GetLayer() const { return m_Layer; }
    void SetLayer(int32_t layer) { m_Layer = layer; }
    int32_t GetWrapMode() const { return m_WrapMode; }
    int32_t GetBlendMode() const { return m_BlendMode; }
    void SetBlendMode(int32_t mode) { m_BlendMode = mode; }
    float GetStopTime() const { return m_StopTime; }
    float GetFadeOutLength() const { return m_FadeOutLength; }
    void SetFadeOutLength(float length) { m_FadeOutLength = length; }
    float GetFadeTarget() const { return m_FadeTarget; }
    float GetFadeSpeed() const { return m_FadeSpeed; }
    float GetSavedStopTime() const { return m_SavedStopTime; }
    float GetSavedWeight() const { return m_SavedWeight; }
    void SetSavedWeight(float weight) { m_SavedWeight = weight; }
    float GetRangeStart() const { return m_RangeStart; }
    float GetRangeEnd() const { return m_RangeEnd; }
    float GetLength() const { return m_RangeEnd - m_RangeStart; }
    int32_t GetNextEvent() const { return m_NextEvent; }
    int32_t GetDirtyBits() const { return m_DirtyBits; }
    // The dirty bits, handed to the component once.
    int32_t TakeDirtyBits()
    {
        const int32_t bits = m_DirtyBits;
        m_DirtyBits = 0;
        return bits;
    }
    SampledCurves* GetSampledCurves() const { return m_SampledCurves; }
    // Where the state's managed handle is held (empty until one was made).
    ScriptingGCHandle& GetManagedReference() { return m_ManagedReference; }
    // The state owns curves given to it.
    void SetSampledCurves(SampledCurves* curves);

private:
    void JoinClip(AnimationClip* clip);
    void LeaveClip();
    void RefreshFromClip();
    void SetEventPosition(uint16_t bits) { m_Flags = (uint16_t)((m_Flags & ~kEventPositionMask) | bits); }
    uint16_t GetEventPosition() const { return (uint16_t)(m_Flags & kEventPositionMask); }
    float Wrap(double time) const { return WrapTime(m_RangeStart, m_RangeEnd, m_WrapMode, (float)time); }
    int32_t EventCount() const;
    float EventTime(int32_t index) const;
    void UpdateTimeAndEvents(Morva::Component& component, float delta);

    SampledCurves* m_SampledCurves = nullptr;
    float m_Weight = 0.0f;
    float m_WrappedTime = 0.0f;
    double m_Time = 0.0;
    double m_LastUpdateTime = 0.0;
    int32_t m_Layer = 0;
    float m_Speed = 1.0f;
    float m_EffectiveSpeed = 1.0f;
    float m_StopTime = 0.0f;
    float m_FadeOutLength = 0.0f;
    float m_FadeTarget = 0.0f;
    uint16_t m_Flags = 0;
    int32_t m_NextEvent = -1;
    int32_t m_DirtyBits = 0;
    int32_t m_WrapMode = kWrapModeDefault;
    int32_t m_BlendMode = kAnimationBlend;
    float m_FadeSpeed = 0.0f;
    float m_SavedStopTime = 0.0f;
    float m_SavedWeight = 0.0f;
    float m_RangeStart = 0.0f;
    float m_RangeEnd = 0.0f;
    AnimationClip* m_Clip = nullptr;
    core::string m_Name;
    core::string m_ParentName;
    dynamic_array<MixingTransform> m_MixingTransforms;
    ScriptingGCHandle m_ManagedReference;
};
