#include "Runtime/Animation/Data/AnimationClip.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

namespace
{
    // Keys before this are negative for the packed times.
    const float kNegativeKeyTime = -0.00001f;
}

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
                clip.m_Name.c_str());
            LogMessage(message.c_str(), 0, "", 0, kLogModeLog, clip.m_InstanceID);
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
                Format("Animation Clip %s: compressed rotation curve %u is corrupted and was skipped", clip.m_Name.c_str(), (unsigned)i);
            ErrorStringObject(message.c_str(), clip.m_InstanceID);
        }
    }
}
