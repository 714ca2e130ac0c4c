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

#include <stdint.h>

#include "Runtime/Animation/Data/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Data/CurveRecords.h"
#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

namespace kinetra
{
    struct ClipMuscleConstant;
}

typedef RecordList<CompressedAnimationCurve> CompressedRotationCurveList;

class Motion : public NamedObject
{
    MORVA_OBJECT_CLASS(Motion, NamedObject)
public:
    enum { kClassID = 207 };
    Motion(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}

protected:
    ~Motion() override {}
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

    // The muscle clip goes with the blob allocator's blocks; the size stays.
    void CleanupBeforeDestroy() override;

    kinetra::ClipMuscleConstant* GetMuscleClip() const { return m_MuscleClip; }
    uint32_t GetMuscleClipSize() const { return m_MuscleClipSize; }
    // What a read reserves for the muscle clip in one block: builders store the size the
    // blob takes when read.
    void SetMuscleClipSize(uint32_t size) { m_MuscleClipSize = size; }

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

    kinetra::ClipMuscleConstant* m_MuscleClip = nullptr;  // in m_ClipAllocator
    uint32_t m_MuscleClipSize = 0;
};
