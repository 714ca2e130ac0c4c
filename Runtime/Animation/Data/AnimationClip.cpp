/*
 * Handles an animation clip's life cycle, its time range, the events a playback step fires and its
 * stored form. Loading fills the curve lists and the muscle constant; AwakeAfterLoad then tells
 * the dependents and drops the cached range, which GetRange recomputes on demand. Duration, speed
 * and looping come from the muscle constant, and CollectFiredEvents builds on the first and last
 * of these. Rotation curves are kept unpacked in memory and are packed or unpacked only while
 * being transferred.
 */
#include "Runtime/Animation/Data/AnimationClip.h"

#include <math.h>
#include <string.h>

#include <limits>

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/MuscleCurveNames.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(Motion, 207);
MORVA_ATTACH_CLASS(AnimationClip, 74);

namespace
{
    // Keys before this are negative for the packed times.
    const float kNegativeKeyTime = -0.00001f;

    enum : int32_t
    {
        kAnimatorClassID = 95,
        kMaxFiredRepetitions = 1 << 20,
        kLegacyAnimationType = 1,  // the old "m_AnimationType" of a legacy clip
        kLastVersionWithMotionCurves = 4,
        kLastVersionWithAnimationType = 5,
    };

    // The list fields' meta flag.
    const int kClipListMetaFlags = 0x1;
    // The compressed and high-quality flags' meta flag.
    const int kClipOptionMetaFlags = 0x10;

    // Root motion was once stored as the motion transform's curves.
    const char* const kMotionCurveRenames[][2] = {
        {"MotionT.x", "RootT.x"}, {"MotionT.y", "RootT.y"}, {"MotionT.z", "RootT.z"}, {"MotionQ.x", "RootQ.x"},
        {"MotionQ.y", "RootQ.y"}, {"MotionQ.z", "RootQ.z"}, {"MotionQ.w", "RootQ.w"},
    };

    bool IsAnimatorCurve(const FloatCurve& curve)
    {
        return curve.classID != nullptr && curve.classID->classID == kAnimatorClassID;
    }
}

void Motion::CleanupBeforeDestroy()
{
    m_Dependents.Clear();
    Super::CleanupBeforeDestroy();
}

namespace
{
    // One hook shared by all clips, null when none is set. It receives the clip after a load and
    // null in place of the clip at clean-up.
    AnimationClip::ClipChangeHook s_ClipChangeHook = nullptr;

    void WidenRange(std::pair<float, float>& range, float start, float stop)
    {
        range.first = std::min(range.first, start);
        range.second = std::max(range.second, stop);
    }

    template<class CurveList>
    void WidenByCurves(std::pair<float, float>& range, const CurveList& curves)
    {
        // Only the first and last key are read, so the keys must be in ascending time order.
        // Curves without keys leave the range as it is.
        for (const auto& record : curves)
        {
            const int count = record.curve.GetKeyCount();
            if (count > 0)
                WidenRange(range, record.curve.GetKey(0).time, record.curve.GetKey(count - 1).time);
        }
    }

    void WidenByEventTime(std::pair<float, float>& range, float time)
    {
        // An infinite time would otherwise become a bound of the range.
        if (isfinite(time))
            WidenRange(range, time, time);
    }

    // Repetitions a window ending at time spans: every whole duration of a looping clip.
    int RepetitionCount(float time, float duration, bool loops)
    {
        // Written as a negated comparison so that a NaN time also gives 1. The zero test keeps the
        // division below from running on a clip without length.
        if (!(time >= duration) || !loops || duration == 0.0f)
            return 1;
        // With a duration of 1, time 2.5 gives floor(2.5) + 1 = 3 and time 1.0 gives 2. The count
        // stays a double until it has passed the limit, because a huge value would not fit the int
        // it is cast to.
        const double count = floor((double)time / duration) + 1.0;
        // A window so long that counting its repetitions would not end fires nothing.
        return count < (double)kMaxFiredRepetitions ? (int)count : 0;
    }
}

AnimationClip::AnimationClip(MemLabelIdentifier label, CreationMode mode)
    : Motion(label, mode), m_ClipAllocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize, label)
{
}

AnimationClip::~AnimationClip() {}

void AnimationClip::SetClipChangeHook(ClipChangeHook hook)
{
    s_ClipChangeHook = hook;
}

void AnimationClip::CleanupBeforeDestroy()
{
    // Called before m_UserStates is cleared, since the hook still needs the states to know whom
    // the vanishing clip concerns.
    if (s_ClipChangeHook != nullptr)
        s_ClipChangeHook(nullptr, m_UserStates);
    m_UserStates.clear();
    // Has to precede Super, because Motion's clean-up empties the dependents list. The muscle
    // constant is also still in place while the dependents react.
    NotifyDependents(EngineMessages::OnDidDeleteMotion);
    // The pointer is dropped before the allocator that Transfer hands out for the constant is
    // reset, so it never points at released memory.
    m_MuscleClip = nullptr;
    m_ClipAllocator.Reset();
    Super::CleanupBeforeDestroy();
}

void AnimationClip::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    NotifyDependents(EngineMessages::OnDidModifyMotion);
    // Newly loaded curves and events can change the range, so the next GetRange has to compute it
    // again.
    m_RangeComputed = false;
    if (s_ClipChangeHook != nullptr)
        s_ClipChangeHook(this, m_UserStates);
}

void AnimationClip::SetName(const char* name)
{
    // Compared before Super::SetName, after which GetName would already return the new name. Null
    // counts as the empty name, and setting an equal name sends no message.
    const bool changed = strcmp(GetName(), name != nullptr ? name : "") != 0;
    Super::SetName(name);
    if (changed)
        NotifyDependents(EngineMessages::OnDidModifyMotion);
}

float AnimationClip::GetDuration() const
{
    const kinetra::ClipMuscleConstant* constant = PlayedMuscleClip();
    // The length between start and stop, not the stop time: 0.5 to 2.0 gives 1.5. Without a
    // constant it is 0, which RepetitionCount treats as a single repetition.
    return constant != nullptr ? constant->m_StopTime - constant->m_StartTime : 0.0f;
}

float AnimationClip::GetAverageAngularSpeed() const
{
    const kinetra::ClipMuscleConstant* constant = PlayedMuscleClip();
    return constant != nullptr ? constant->m_AverageAngularSpeed : 0.0f;
}

Vector3f AnimationClip::GetAverageSpeed() const
{
    const kinetra::ClipMuscleConstant* constant = PlayedMuscleClip();
    if (constant == nullptr)
        return Vector3f(0.0f, 0.0f, 0.0f);
    return Vector3f(constant->m_AverageSpeed.x, constant->m_AverageSpeed.y, constant->m_AverageSpeed.z);
}

float AnimationClip::GetSpeedWithTurning() const
{
    const Vector3f speed = GetAverageSpeed();
    const double length = sqrt((double)speed.x * speed.x + (double)speed.y * speed.y + (double)speed.z * speed.z);
    const double turning = (double)GetAverageAngularSpeed() * 0.5;
    // The length of the average speed grows with the square of half the angular speed. For speed
    // (3, 0, 4) and angular speed 2 the length is 5, turning is 1 and the result is 5 * (1 + 1) =
    // 10.
    return (float)(length * (1.0 + turning * turning));
}

bool AnimationClip::GetLoopTime() const
{
    const kinetra::ClipMuscleConstant* constant = PlayedMuscleClip();
    return constant != nullptr && constant->m_LoopTime;
}

dynamic_array<InstanceID> AnimationClip::GetClipList() const
{
    dynamic_array<InstanceID> clips(kMemDynamicArray);
    clips.push_back(GetInstanceID());
    return clips;
}

std::pair<float, float> AnimationClip::GetRange()
{
    if (m_RangeComputed)
        return m_CachedRange;
    // Starts inverted, so the first real time replaces both ends and no made-up zero can widen the
    // range.
    std::pair<float, float> range(std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity());
    if (!m_Legacy && HasMuscleClip())
        range = std::make_pair(m_MuscleClip->m_StartTime, m_MuscleClip->m_StopTime);
    WidenByCurves(range, m_RotationCurves);
    WidenByCurves(range, m_EulerCurves);
    WidenByCurves(range, m_PositionCurves);
    WidenByCurves(range, m_ScaleCurves);
    WidenByCurves(range, m_FloatCurves);
    for (const PPtrCurve& record : m_PPtrCurves)
    {
        // An object key holds its value until the next one, so the last key is given one sample
        // more: a last key at 1.0 with a sample rate of 50 ends the range at 1.02.
        if (!record.curve.empty())
            WidenRange(range, record.curve[0].time, record.curve[record.curve.size() - 1].time + 1.0f / m_SampleRate);
    }
    if (!m_Events.empty())
    {
        // Looking at the first and last event is enough only while m_Events is sorted by time.
        WidenByEventTime(range, m_Events[0].time);
        WidenByEventTime(range, m_Events[m_Events.size() - 1].time);
    }
    // Both ends untouched means that nothing had a time; callers then get 0 to 1 instead of
    // infinities.
    if (range.first == std::numeric_limits<float>::infinity() && range.second == -std::numeric_limits<float>::infinity())
        range = std::make_pair(0.0f, 1.0f);
    m_CachedRange = range;
    m_RangeComputed = true;
    return range;
}

// Appends to fired without clearing it. The pointers lead into m_Events, so they hold only until
// that list changes. One event can appear several times: in a looping clip of duration 1, a step
// from 0 to 2.5 collects an event at 0.5 three times, at 0.5, 1.5 and 2.5.
void AnimationClip::CollectFiredEvents(const EventWindow& window, dynamic_array<const AnimationEvent*>& fired) const
{
    const float current = window.time;
    const float previous = window.previousTime;
    // A step without movement fires nothing, nor does a time that moved forward while the speed is
    // negative.
    if (current == previous || (previous < current && window.speed < 0.0f))
        return;
    const float duration = GetDuration();
    const int repetitions = RepetitionCount(current, duration, GetLoopTime());
    const int eventCount = (int)m_Events.size();
    for (int i = 0; i < repetitions; ++i)
    {
        const float offset = (float)i * duration;
        if (previous < current)
        {
            // The start of the last repetition coincides with the end of the one before. Stepping
            // from 0.9 to 1.0 with duration 1 gives two repetitions, and an event at 0 would land
            // exactly on 1.0; the window's flag decides whether it fires.
            const bool lastOfSeveral = repetitions >= 2 && i == repetitions - 1;
            for (int e = 0; e < eventCount; ++e)
            {
                const AnimationEvent& event = m_Events[e];
                if (!isfinite(event.time) || (lastOfSeveral && event.time == 0.0f && !window.fireAtZeroInLastLoop))
                    continue;
                const float t = offset + event.time;
                // Relies on ascending event times: once one lies past the window, the later ones
                // do too.
                if (t > current)
                    break;
                // The window leaves out previous and includes current, so an event lying exactly
                // on a step's end is not fired again by the next step. With duration 1, a step
                // from 0.9 to 1.2 takes 0.95 from the first repetition and 0.1, as 1.1, from the
                // second.
                if (t > previous)
                    fired.push_back(&event);
            }
        }
        else
        {
            // Time runs down here, so events are visited from last to first and collected in the
            // order they are passed. The window now leaves out previous and includes current: from
            // 0.6 to 0.2, events at 0.5 and 0.2 are collected in that order.
            for (int e = eventCount - 1; e >= 0; --e)
            {
                const AnimationEvent& event = m_Events[e];
                if (!isfinite(event.time))
                    continue;
                const float t = event.time - offset;
                if (t >= current && t < previous)
                    fired.push_back(&event);
                if (t <= current)
                    break;
            }
        }
    }
}

PPtr<AnimationClip> AnimationClipOverride::GetEffectiveClip() const
{
    // An override whose clip no longer loads counts as none, so playback falls back to the
    // original clip.
    const bool resolves = m_OverrideClip.GetInstanceID() != kInstanceIDNone && m_OverrideClip.Get() != nullptr;
    return resolves ? m_OverrideClip : m_OriginalClip;
}

bool AnimationClip::HasHumanoidCurves() const
{
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (!IsAnimatorCurve(curve))
            continue;
        // Curves name their attribute in text, so the name is hashed to look up its muscle curve
        // index. Indices up to kLastRootCurve are root motion and do not make a clip humanoid.
        const uint32_t id = CRC32End(CRC32Update(CRC32Begin(), curve.attribute.c_str(), curve.attribute.size()));
        if (kinetra::FindMuscleCurveIndex(id) > kinetra::kLastRootCurve)
            return true;
    }
    if (m_MuscleClip == nullptr)
        return false;
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
        // Here the attribute is compared as an index directly, with no hashing.
        if (binding.classID == kAnimatorClassID && binding.attribute > (uint32_t)kinetra::kLastRootCurve)
            return true;
    }
    return false;
}

template<class TransferFunction>
void AnimationClip::TransferRotationCurves(TransferFunction& transfer)
{
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else
    {
        const bool packedLeftOut = (transfer.GetFlags() & kLeaveOutOptionalData) != 0;
        if (!m_Compressed)
        {
            // Both list fields are transferred in either mode, one of them empty, so the layout
            // does not depend on m_Compressed. That flag must already have been transferred when
            // this runs.
            transfer.Transfer(m_RotationCurves, "m_RotationCurves", kClipListMetaFlags);
            CompressedRotationCurveList unused;
            transfer.Transfer(unused, "m_CompressedRotationCurves", kClipListMetaFlags);
            return;
        }
        RecordList<QuaternionCurve> unused;
        transfer.Transfer(unused, "m_RotationCurves", kClipListMetaFlags);
        if (packedLeftOut)
            return;
        CompressedRotationCurveList packed;
        // A type tree pass only describes the layout, so the packing work is skipped for it.
        if constexpr (TransferFunction::IsWriting() && !TransferFunction::IsTypeTreeTransfer())
            CompressRotationCurves(*this, packed);
        transfer.Transfer(packed, "m_CompressedRotationCurves", kClipListMetaFlags);
        if constexpr (TransferFunction::IsConvertingRead())
        {
            // Unpacking resizes m_RotationCurves to match packed. If the stored data had no such
            // field, the empty list would wipe the rotation curves.
            if (transfer.DidReadLastField())
                DecompressRotationCurves(*this, packed);
        }
        else if constexpr (TransferFunction::IsReading())
            DecompressRotationCurves(*this, packed);
    }
}

template<class TransferFunction>
void AnimationClip::ConvertOldVersions(TransferFunction& transfer)
{
    // Runs after the float curves are read but before the binding constant, so for the incoming
    // data only the curves can show that the clip is humanoid. If it is, its motion curves keep
    // their names; otherwise "MotionT.x" becomes "RootT.x".
    if (transfer.IsStoredVersionAtMost(kLastVersionWithMotionCurves) && !HasHumanoidCurves())
    {
        for (FloatCurve& curve : m_FloatCurves)
        {
            if (!IsAnimatorCurve(curve))
                continue;
            for (const auto& rename : kMotionCurveRenames)
            {
                if (strcmp(curve.attribute.c_str(), rename[0]) == 0)
                {
                    curve.attribute = rename[1];
                    break;
                }
            }
        }
    }
    if (transfer.IsStoredVersionAtMost(kLastVersionWithAnimationType))
    {
        // Preset to the legacy value, so old data without the field yields a legacy clip. Any
        // other stored number clears m_Legacy.
        int32_t animationType = kLegacyAnimationType;
        transfer.Transfer(animationType, "m_AnimationType");
        m_Legacy = animationType == kLegacyAnimationType;
    }
}

template<class TransferFunction>
void AnimationClip::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.SetVersion(kVersion);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Legacy, "m_Legacy");
        transfer.Transfer(m_Compressed, "m_Compressed", kClipOptionMetaFlags);
        transfer.Transfer(m_UseHighQualityCurve, "m_UseHighQualityCurve", kClipOptionMetaFlags);
        transfer.Align();
    }
    // Comes after the flags because m_Compressed, just read, selects which of the two rotation
    // lists holds the data.
    TransferRotationCurves(transfer);
    transfer.Transfer(m_EulerCurves, "m_EulerCurves", kClipListMetaFlags);
    transfer.Transfer(m_PositionCurves, "m_PositionCurves", kClipListMetaFlags);
    transfer.Transfer(m_ScaleCurves, "m_ScaleCurves", kClipListMetaFlags);
    transfer.Transfer(m_FloatCurves, "m_FloatCurves", kClipListMetaFlags);
    transfer.Transfer(m_PPtrCurves, "m_PPtrCurves", kClipListMetaFlags);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_SampleRate, "m_SampleRate");
        transfer.Transfer(m_WrapMode, "m_WrapMode");
        transfer.Transfer(m_Bounds, "m_Bounds");
    }
    // Has to follow m_FloatCurves, which the conversion renames in place.
    if constexpr (TransferFunction::IsConvertingRead())
        ConvertOldVersions(transfer);
    kinetra::TransferConstantBlob(transfer, m_ClipAllocator, m_MuscleClip, "m_MuscleClip", m_MuscleClipSize,
                                  "m_MuscleClipSize");
    transfer.Transfer(m_ClipBindingConstant, "m_ClipBindingConstant");
    transfer.Transfer(m_Events, "m_Events", kClipListMetaFlags);
}

MORVA_IMPLEMENT_TRANSFERS(AnimationClip)

void AnimationClip::CompressRotationCurves(const AnimationClip& clip, CompressedRotationCurveList& compressed)
{
    compressed.resize(clip.m_RotationCurves.size());
    bool warned = false;
    for (size_t i = 0; i < clip.m_RotationCurves.size(); ++i)
    {
        const QuaternionCurve& source = clip.m_RotationCurves[i];
        // Checking the first key suffices when keys ascend in time, and the count test guards
        // GetKey(0) on an empty curve. The flag limits the message to one per clip, however many
        // curves are affected.
        if (!warned && source.curve.GetKeyCount() > 0 && source.curve.GetKey(0).time < kNegativeKeyTime)
        {
            warned = true;
            const core::string message = Format(
                "Animation Clip %s contains negative time keys. This may cause your animation to look wrong, as negative "
                "time keys are not supported in compressed animation clips!",
                clip.GetName());
            LogMessage(message.c_str(), 0, "", 0, kLogModeLog, clip.GetInstanceID());
        }
        compressed[i].CompressQuatCurve(source.curve, source.path);
    }
}

void AnimationClip::DecompressRotationCurves(AnimationClip& clip, const CompressedRotationCurveList& compressed)
{
    // Grows or shrinks the list to the packed count, so curve i unpacks into slot i and leftovers
    // from an earlier load disappear.
    while (clip.m_RotationCurves.size() < compressed.size())
        clip.m_RotationCurves.emplace_back();
    while (clip.m_RotationCurves.size() > compressed.size())
        clip.m_RotationCurves.pop_back();
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        QuaternionCurve& target = clip.m_RotationCurves[i];
        // A failed curve is reported and the loop goes on; its slot stays in the list, so the
        // curves after it keep their positions.
        if (!compressed[i].DecompressQuatCurve(target.curve, target.path))
        {
            const core::string message =
                Format("Animation Clip %s: compressed rotation curve %u is corrupted and was skipped", clip.GetName(), (unsigned)i);
            ErrorStringObject(message.c_str(), clip.GetInstanceID());
        }
    }
}
