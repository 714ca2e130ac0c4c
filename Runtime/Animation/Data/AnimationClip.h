#pragma once
// [SECTION] AnimationClip: the clip asset's data as far as it is built so far, the curve
// lists, the bindings and the events, and the conversions between rotation curves and their
// packed form. A new clip: sample rate 60, high-quality curves, every other flag false, wrap
// mode 0, empty lists; its blob allocator chains 4096-byte blocks in the clip's label.

#include <stdint.h>

#include "Runtime/Animation/Data/AnimationClipBindingConstant.h"
#include "Runtime/Animation/Data/AnimationEvent.h"
#include "Runtime/Animation/Data/CurveRecords.h"
#include "Runtime/Animation/Data/RecordList.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Mesh/CompressedAnimationCurve.h"

typedef RecordList<CompressedAnimationCurve> CompressedRotationCurveList;

class AnimationClip
{
public:
    explicit AnimationClip(MemLabelIdentifier label = kMemAnimation)
        : m_ClipAllocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize, label) {}
    AnimationClip(const AnimationClip&) = delete;
    AnimationClip& operator=(const AnimationClip&) = delete;

    // Element i packs rotation curve i; the clip is unchanged. A curve with a key before
    // time 0 is packed from its earliest time, and the first such curve logs a warning.
    static void CompressRotationCurves(const AnimationClip& clip, CompressedRotationCurveList& compressed);
    // Rotation curve i is rebuilt from element i (the list grows or loses its end to match);
    // a curve whose packed data is inconsistent is left as it was and reported as corrupted.
    // Rotation orders stay.
    static void DecompressRotationCurves(AnimationClip& clip, const CompressedRotationCurveList& compressed);

    core::string m_Name;
    InstanceID m_InstanceID = 0;
    bool m_Legacy = false;
    bool m_Compressed = false;
    bool m_UseHighQualityCurve = true;
    float m_SampleRate = 60.0f;
    int32_t m_WrapMode = 0;
    RecordList<QuaternionCurve> m_RotationCurves;
    RecordList<Vector3Curve> m_EulerCurves;
    RecordList<Vector3Curve> m_PositionCurves;
    RecordList<Vector3Curve> m_ScaleCurves;
    RecordList<FloatCurve> m_FloatCurves;
    RecordList<PPtrCurve> m_PPtrCurves;
    AnimationClipBindingConstant m_ClipBindingConstant;
    AnimationEventList m_Events;
    kinetra::memory::ChainedAllocator m_ClipAllocator;
};
