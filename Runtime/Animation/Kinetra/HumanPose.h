#pragma once
// [SECTION] Human pose operations and the 70-bit human pose mask.
// The records (HumanPose, HumanGoal, HandPose) and their stored forms are in
// ClipMuscleConstant.h. Every operation here is a straight loop over the fixed arrays and
// never allocates. The arithmetic operations (compose, diff, scale, accumulate, blend, add)
// touch the root, the four goal transforms, the 55 body muscles, both hands' 20 muscles and
// the 8 translation degrees of freedom only; look-at, goal weights and hints, grab transforms
// and the four hand values are left alone. Destination and source may be the same record.
//
// Mask layout: bit k lives in word k / 32 at bit k mod 32.
//   bit 0        root (m_RootX)
//   bits 1-55    body muscles 0-54
//   bits 56-59   goals 0-3 (left foot, right foot, left hand, right hand)
//   bit 60, 61   left, right hand muscles
//   bits 62-69   translation degrees of freedom 0-7

#include <stdint.h>

#include "Runtime/Animation/Kinetra/ClipMuscleConstant.h"

namespace kinetra
{
    enum HumanPoseMaskBit : uint32_t
    {
        kMaskRootBit = 0,
        kMaskFirstMuscleBit = 1,
        kMaskFirstGoalBit = kMaskFirstMuscleBit + kHumanDoFCount,  // 56
        kMaskLeftFootGoalBit = kMaskFirstGoalBit,
        kMaskRightFootGoalBit = kMaskFirstGoalBit + 1,
        kMaskLeftHandBit = kMaskFirstGoalBit + kHumanGoalCount,  // 60
        kMaskRightHandBit = kMaskLeftHandBit + 1,
        kMaskFirstTDoFBit = kMaskRightHandBit + 1,  // 62
        kMaskBitCount = kMaskFirstTDoFBit + kHumanTDoFCount,  // 70
    };
    static_assert(kMaskFirstGoalBit == 56 && kMaskLeftHandBit == 60 && kMaskBitCount == 70, "mask layout");

    enum HumanGoalIndex : uint32_t
    {
        kLeftFootGoal = 0,
        kRightFootGoal = 1,
        kLeftHandGoal = 2,
        kRightHandGoal = 3,
    };

    struct HumanPoseMask
    {
        uint32_t word0 = 0;
        uint32_t word1 = 0;
        uint32_t word2 = 0;

        bool Test(uint32_t bit) const { return bit < kMaskBitCount && ((Word(bit) >> (bit & 31)) & 1u) != 0; }
        void Set(uint32_t bit, bool on)
        {
            if (bit >= kMaskBitCount)
                return;
            uint32_t& word = bit < 32 ? word0 : bit < 64 ? word1 : word2;
            word = on ? (word | (1u << (bit & 31))) : (word & ~(1u << (bit & 31)));
        }
        bool IsFull() const { return word0 == 0xFFFFFFFFu && word1 == 0xFFFFFFFFu && (word2 & 0x3Fu) == 0x3Fu; }
        bool operator==(const HumanPoseMask& o) const { return word0 == o.word0 && word1 == o.word1 && word2 == o.word2; }

        // Stored as "word0", "word1", "word2" (a controller layer's body mask).
        static const char* GetTypeString() { return "HumanPoseMask"; }
        static constexpr bool kMightContainPPtr = false;
        static constexpr size_t kMinimumByteSize = 12;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(word0, "word0");
            transfer.Transfer(word1, "word1");
            transfer.Transfer(word2, "word2");
        }

    private:
        uint32_t Word(uint32_t bit) const { return bit < 32 ? word0 : bit < 64 ? word1 : word2; }
    };

    // [SECTION] Construction and reset
    // Root and goal transforms identity; body, hand and translation values zero; the rest stays.
    void ResetHumanPose(HumanPose& pose);
    // Start of a weighted accumulation: root and goal translations zero, rotations (0, 0, 0, 0),
    // scales one; muscles and translation values zero.
    void ZeroHumanPose(HumanPose& pose);
    HumanPoseMask FullHumanPoseMask();
    inline bool MaskHasLeftFootGoal(const HumanPoseMask& mask) { return mask.Test(kMaskLeftFootGoalBit); }
    inline bool MaskHasRightFootGoal(const HumanPoseMask& mask) { return mask.Test(kMaskRightFootGoalBit); }

    // [SECTION] Copy and masking
    void CopyHumanPose(HumanPose& destination, const HumanPose& source, bool skipRootAndGoals = false);
    // Set bits copy their part; clear bits reset it (identity transform, zero values).
    void CopyHumanPoseMasked(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask);
    // Resets the parts whose bit is clear; keeps the others.
    void ClearHumanPoseUnmasked(HumanPose& pose, const HumanPoseMask& mask);

    // [SECTION] Arithmetic
    // Transforms a ∘ b, values a + b.
    void ComposeHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b);
    // Transforms b⁻¹ ∘ a with unit scale, values a − b.
    void DiffHumanPose(HumanPose& destination, const HumanPose& a, const HumanPose& b);
    // Translations and values times w, rotations normalise(w·x, w·y, w·z, w), unit scale.
    void ScaleHumanPose(HumanPose& destination, const HumanPose& source, float weight);
    // Left and right exchanged about the body's x = 0 plane, in place.
    void MirrorHumanPose(HumanPose& pose);

    // [SECTION] Weighted blending
    // sum += w · pose (rotations taken into the sum's hemisphere); after ZeroHumanPose.
    void AccumulateHumanPose(HumanPose& sum, const HumanPose& pose, float weight);
    // Fills the missing weight 1 − total (clamped to [0, 1]) with the identity rotation and
    // normalises; a zero rotation normalises to the identity.
    void NormalizeAccumulatedHumanPose(HumanPose& sum, float totalWeight);
    // Override blend of the masked parts; nothing unless w > 0, a copy from w ≥ 1.
    void BlendHumanPose(HumanPose& destination, const HumanPose& source, const HumanPoseMask& mask, float weight);
    // Additive layer on the masked parts; nothing unless w > 0.
    void AddHumanPoseLayer(HumanPose& destination, const HumanPose& layer, const HumanPoseMask& mask, float weight);
}
