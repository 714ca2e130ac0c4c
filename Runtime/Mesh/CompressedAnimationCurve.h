#pragma once
// [SECTION] CompressedAnimationCurve: a rotation curve in packed bit vectors, as compressed
// animation clips keep them. Times in hundredths of a second as differences, values as
// 32-bit rotations, slopes in 6 bits: the in slopes alone, or in and out slopes when any
// in slope has a NaN component or any out slope differs from its in slope.

#include <stdint.h>

#include "Runtime/Core/Math/AnimationCurve.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Mesh/PackedBitVector.h"

struct CompressedAnimationCurve
{
    core::string m_Path;
    PackedBitVectorInts m_Times;
    PackedBitVectorRotations m_Values;
    PackedBitVectorFloats m_Slopes;
    int32_t m_PreInfinity = 0;
    int32_t m_PostInfinity = 0;

    static const char* GetTypeString() { return "CompressedAnimationCurve"; }
    static constexpr bool kMightContainPPtr = false;
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Path, "m_Path");
        transfer.Align();
        transfer.Transfer(m_Times, "m_Times");
        transfer.Transfer(m_Values, "m_Values");
        transfer.Transfer(m_Slopes, "m_Slopes");
        transfer.Transfer(m_PreInfinity, "m_PreInfinity");
        transfer.Transfer(m_PostInfinity, "m_PostInfinity");
    }

    // Key times become hundredths from min(0, first time), saturating (NaN: 0).
    void CompressQuatCurve(const AnimationCurve<Quaternionf>& curve, const core::string& path);
    // False, curve unchanged, when the vectors do not hold the keys they claim.
    bool DecompressQuatCurve(AnimationCurve<Quaternionf>& curve, core::string& path) const;
};
