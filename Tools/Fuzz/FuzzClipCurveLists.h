#pragma once
// The curve lists of an animation clip as one record, in the order a clip stores them,
// with the packed rotation curves beside them: what the clip-curve target reads and its
// seeds write.

#include "Runtime/Animation/Data/AnimationClip.h"

namespace fuzz
{
    struct ClipCurveLists
    {
        AnimationClip clip;
        CompressedRotationCurveList compressed;

        static const char* GetTypeString() { return "ClipCurveLists"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(clip.m_RotationCurves, "m_RotationCurves");
            transfer.Transfer(compressed, "m_CompressedRotationCurves");
            transfer.Transfer(clip.m_EulerCurves, "m_EulerCurves");
            transfer.Transfer(clip.m_PositionCurves, "m_PositionCurves");
            transfer.Transfer(clip.m_ScaleCurves, "m_ScaleCurves");
            transfer.Transfer(clip.m_FloatCurves, "m_FloatCurves", 0x1);
            transfer.Transfer(clip.m_PPtrCurves, "m_PPtrCurves", 0x1);
            transfer.Transfer(clip.m_ClipBindingConstant, "m_ClipBindingConstant");
            transfer.Transfer(clip.m_Events, "m_Events", 0x1);
        }
    };
}
