#include "Runtime/Animation/Data/AnimationClip.h"

#include <string.h>

#include "Runtime/Animation/Kinetra/Clip.h"
#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/MuscleCurveNames.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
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

AnimationClip::AnimationClip(MemLabelIdentifier label, CreationMode mode)
    : Motion(label, mode), m_ClipAllocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize, label)
{
}

AnimationClip::~AnimationClip() {}

void AnimationClip::CleanupBeforeDestroy()
{
    m_MuscleClip = nullptr;
    m_ClipAllocator.Reset();
    Super::CleanupBeforeDestroy();
}

bool AnimationClip::HasHumanoidCurves() const
{
    for (const FloatCurve& curve : m_FloatCurves)
    {
        if (!IsAnimatorCurve(curve))
            continue;
        const uint32_t id = CRC32End(CRC32Update(CRC32Begin(), curve.attribute.c_str(), curve.attribute.size()));
        if (kinetra::FindMuscleCurveIndex(id) > kinetra::kLastRootCurve)
            return true;
    }
    if (m_MuscleClip == nullptr)
        return false;
    for (const GenericBinding& binding : m_ClipBindingConstant.genericBindings)
    {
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
        if constexpr (TransferFunction::IsWriting() && !TransferFunction::IsTypeTreeTransfer())
            CompressRotationCurves(*this, packed);
        transfer.Transfer(packed, "m_CompressedRotationCurves", kClipListMetaFlags);
        if constexpr (TransferFunction::IsConvertingRead())
        {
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
    while (clip.m_RotationCurves.size() < compressed.size())
        clip.m_RotationCurves.emplace_back();
    while (clip.m_RotationCurves.size() > compressed.size())
        clip.m_RotationCurves.pop_back();
    for (size_t i = 0; i < compressed.size(); ++i)
    {
        QuaternionCurve& target = clip.m_RotationCurves[i];
        if (!compressed[i].DecompressQuatCurve(target.curve, target.path))
        {
            const core::string message =
                Format("Animation Clip %s: compressed rotation curve %u is corrupted and was skipped", clip.GetName(), (unsigned)i);
            ErrorStringObject(message.c_str(), clip.GetInstanceID());
        }
    }
}
