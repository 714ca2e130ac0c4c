#pragma once
// [SECTION] Motion and AnimationClip: the clip asset's data, its stored form and the
// conversions between rotation curves and their packed form. A new clip: sample rate 60,
// high-quality curves, every other flag false, wrap mode 0, zero bounds, empty lists, no
// muscle clip; its blob allocator chains 4096-byte blocks in the clip's label.
//
// Stored form (class version 6), after "m_Name": "m_Legacy", "m_Compressed",
// "m_UseHighQualityCurve" (bytes, then one zero byte), "m_RotationCurves",
// "m_CompressedRotationCurves", "m_EulerCurves", "m_PositionCurves", "m_ScaleCurves",
// "m_FloatCurves", "m_PPtrCurves", "m_SampleRate", "m_WrapMode", "m_Bounds",
// "m_MuscleClipSize", "m_MuscleClip" (the blob, ClipMuscleConstant.h),
// "m_ClipBindingConstant", "m_Events".
// Rotation curves travel in one of the two rotation lists, the other one empty:
//   not compressed   as they are; the packed list is empty
//   compressed       packed (written from the curves, which stay; read back into them);
//                    the plain list is empty. kLeaveOutOptionalData leaves the packed list
//                    out of tree and stream, and a read then leaves the curves alone.
// Older data: up to version 4 an Animator curve "MotionT.*" / "MotionQ.*" is the root's
// ("RootT.*" / "RootQ.*") unless the clip has humanoid curves; up to version 5
// "m_AnimationType" (1 legacy) stood for "m_Legacy", legacy when missing.
//
// A clip may live on its own (tools, tests) as well as in the object model: its destructor
// is public.
//
// Run time: the clip tells the objects linked into its dependents list "OnDidModifyMotion"
// when loaded or renamed and "OnDidDeleteMotion" before it goes; the legacy states that
// play it are told through the clip-change hook. Its time range is cached until the next
// load.

#include <stdint.h>

#include <utility>

#include "Runtime/Animation/Data/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Data/CurveRecords.h"
#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Objects/BaseObjects/DependentList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

namespace kinetra
{
    struct ClipMuscleConstant;
}

typedef RecordList<CompressedAnimationCurve> CompressedRotationCurveList;

class AnimationState;
struct EngineMessage;

// What controllers and playables ask of anything they play. Controllers link their clip
// lists into the motion's dependents list.
class Motion : public NamedObject
{
    MORVA_OBJECT_CLASS(Motion, NamedObject)
public:
    enum { kClassID = 207 };
    Motion(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode), m_Dependents(this, label) {}

    virtual float GetDuration() const { return 0.0f; }
    virtual float GetAverageAngularSpeed() const { return 0.0f; }
    virtual Vector3f GetAverageSpeed() const { return Vector3f(0.0f, 0.0f, 0.0f); }
    virtual float GetSpeedWithTurning() const { return 0.0f; }
    virtual bool HasMuscleCurves() const { return false; }
    virtual bool GetLoopTime() const { return false; }
    virtual bool IsLegacy() const { return false; }
    // Links the user's list and this motion's dependents both ways.
    virtual void LinkDependent(DependentList& users) { m_Dependents.AddMutualLink(users); }

    void NotifyDependents(const EngineMessage& message) { m_Dependents.SendMessage(message); }
    DependentList& GetDependents() { return m_Dependents; }

    void CleanupBeforeDestroy() override;

protected:
    ~Motion() override {}

private:
    DependentList m_Dependents;
};

class AnimationClip : public Motion
{
    MORVA_OBJECT_CLASS(AnimationClip, Motion)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 74, kVersion = 6 };

    explicit AnimationClip(MemLabelIdentifier label = kMemAnimation, CreationMode mode = kCreateObjectDefault);
    ~AnimationClip() override;
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    // Element i packs rotation curve i; the clip is unchanged. A curve with a key before
    // time 0 is packed from its earliest time, and the first such curve logs a warning.
    static void CompressRotationCurves(const AnimationClip& clip, CompressedRotationCurveList& compressed);
    // Rotation curve i is rebuilt from element i (the list grows or loses its end to match);
    // a curve whose packed data is inconsistent is left as it was and reported as corrupted.
    // Rotation orders stay.
    static void DecompressRotationCurves(AnimationClip& clip, const CompressedRotationCurveList& compressed);

    // Some Animator float curve, or (with a muscle clip) some Animator binding, drives a
    // built-in animator curve past the root's (a muscle, goal, finger or degree of freedom).
    virtual bool HasHumanoidCurves() const;

    // The user states lose the clip (through the hook), "OnDidDeleteMotion" goes to the
    // dependents, then the muscle clip goes with the blob allocator's blocks; the size stays.
    void CleanupBeforeDestroy() override;
    // "OnDidModifyMotion", the range recomputed on next use, the user states told.
    void AwakeAfterLoad(int mode) override;
    // "OnDidModifyMotion" only when the name changes.
    void SetName(const char* name) override;

    // The muscle clip's; 0 (false, zero) without one (HasMuscleClip).
    float GetDuration() const override;
    float GetAverageAngularSpeed() const override;
    Vector3f GetAverageSpeed() const override;
    float GetSpeedWithTurning() const override;
    bool HasMuscleCurves() const override { return HasHumanoidCurves(); }
    bool GetLoopTime() const override;
    bool IsLegacy() const override { return m_Legacy; }
    // The clip's own instance ID, in a new array.
    virtual dynamic_array<InstanceID> GetClipList() const;

    // {start, stop}: the muscle clip's times (non-legacy clips), widened by every curve's
    // keys (an object-reference curve's last key holds for one sample), then by the first
    // and last event's finite times; (0, 1) for a clip with none of these. Cached.
    std::pair<float, float> GetRange();

    // Events crossed between two clip times for the Animator, in firing order. Forward
    // windows fire (previous, current] in each repetition of a looping clip, nothing at a
    // negative speed; backward windows fire [current, previous) from the last event back.
    // An event at time 0 fires in the last of several repetitions only with
    // fireAtZeroInLastLoop. Events at NaN or infinite times never fire.
    struct EventWindow
    {
        float time = 0.0f;
        float previousTime = 0.0f;
        AnimatorStateInfo stateInfo;
        AnimatorClipInfo clipInfo;
        float speed = 1.0f;  // only its sign counts
        bool fireAtZeroInLastLoop = false;
    };
    void CollectFiredEvents(const EventWindow& window, dynamic_array<const AnimationEvent*>& fired) const;
    // Each collected event through FireAnimationEvent with the window's state and clip info.
    void FireAnimationEvents(const EventWindow& window, Morva::Component& animator) const;

    // The legacy states playing this clip. The hook, installed by the legacy animation
    // module, hears (clip, states) after a load and (null, states) before destruction.
    typedef dynamic_array<AnimationState*> UserStateList;
    typedef void (*ClipChangeHook)(AnimationClip* clip, UserStateList& states);
    static void SetClipChangeHook(ClipChangeHook hook);
    UserStateList& GetUserStates() { return m_UserStates; }

    bool HasMuscleClip() const { return m_MuscleClip != nullptr && m_MuscleClipSize != 0; }
    // The constant as read (a read without one places the default constant, size 0).
    kinetra::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // What a read reserves for the muscle clip in one block: builders store the size the
    // blob takes when read.
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }
    // For builders: a constant placed in m_ClipAllocator, with the size it takes.
    void SetMuscleClip(kinetra::ClipMuscleConstant* constant, uint32_t size)
    {
        m_MuscleClip = constant;
        m_MuscleClipSize = size;
    }

    bool m_Legacy = false;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;  // stored only
    float m_SampleRate = 60.0f;
    int32_t m_WrapMode = 0;
    AABB m_Bounds{Vector3f(0.0f, 0.0f, 0.0f), Vector3f(0.0f, 0.0f, 0.0f)};
    RecordList<QuaternionCurve> m_RotationCurves;
    RecordList<Vector3Curve> m_EulerCurves;
    RecordList<Vector3Curve> m_PositionCurves;
    RecordList<Vector3Curve> m_ScaleCurves;
    RecordList<FloatCurve> m_FloatCurves;
    RecordList<PPtrCurve> m_PPtrCurves;
    AnimationClipBindingConstant m_ClipBindingConstant;
    AnimationEventList m_Events;
    kinetra::memory::ChainedAllocator m_ClipAllocator;

private:
    template<class TransferFunction>
    void TransferRotationCurves(TransferFunction& transfer);
    template<class TransferFunction>
    void ConvertOldVersions(TransferFunction& transfer);

    const kinetra::ClipMuscleConstant* PlayedMuscleClip() const { return HasMuscleClip() ? m_MuscleClip : nullptr; }

    kinetra::ClipMuscleConstant* m_MuscleClip = nullptr;  // in m_ClipAllocator
    uint32_t m_MuscleClipSize = 0;
    UserStateList m_UserStates{kMemAnimation};
    std::pair<float, float> m_CachedRange{0.0f, 1.0f};
    bool m_RangeComputed = false;
};

// A clip and the clip an override controller puts in its place.
struct AnimationClipOverride
{
    PPtr<AnimationClip> m_OriginalClip;
    PPtr<AnimationClip> m_OverrideClip;

    // The override when it names a live or loadable clip, else the original.
    PPtr<AnimationClip> GetEffectiveClip() const;
    PPtr<AnimationClip> GetOverride() const { return m_OverrideClip; }

    // Stored as the two references in this order, nothing aligned after.
    static const char* GetTypeString() { return "AnimationClipOverride"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_OriginalClip, "m_OriginalClip");
        transfer.Transfer(m_OverrideClip, "m_OverrideClip");
    }
};
