#pragma once
// [SECTION] Evaluation output buffers: the value list, value mask, motion output and human
// poses a layer (or a pose playable) evaluates into, created through a kinetra allocator
// and freed through the same one.
//
// A motion output exists with generic root motion or a human; one human pose with a human,
// a second one unless the layer is the only one. Creation checks every allocation: on a
// refusal it frees what it made and answers null.
//
// Copying a motion output by parts (root-motion flag r, human flag h, a human pose mask; the
// delta time never moves): nothing without r and h; with r, or h and mask bit 0, the
// velocities, body, current, start and stop transforms and the gravity weight; with h also
// the target (bit 0), each foot's delta and speeds (bits 56 and 57) and always the
// horizontal-motion weight.

#include <stdint.h>

namespace kinetra
{
    namespace memory { class Allocator; }
    struct HumanPose;
    struct HumanPoseMask;
    struct MotionOutput;
    struct ValueArray;
    struct ValueArrayConstant;
    struct ValueArrayCounts;
    struct ValueArrayMask;
}

struct EvaluationOutputBuffers
{
    kinetra::ValueArray* m_Values;
    kinetra::ValueArrayMask* m_ValueMask;
    kinetra::MotionOutput* m_MotionOutput;
    void* m_Unused;  // stays null
    kinetra::HumanPose* m_HumanPose;
    kinetra::HumanPose* m_SecondHumanPose;
    uint8_t m_Flag;
};

// A motion output and a human pose at their initial contents; null when refused. Freed by
// the allocator's Deallocate.
kinetra::MotionOutput* CreateMotionOutput(kinetra::memory::Allocator& allocator);
kinetra::HumanPose* CreateHumanPose(kinetra::memory::Allocator& allocator);

EvaluationOutputBuffers* CreateLayerBuffers(const kinetra::ValueArrayConstant& constant, bool genericRootMotion, bool human,
                                            bool singleLayer, kinetra::memory::Allocator& allocator);
// The same with the constant's entries per list counted already.
EvaluationOutputBuffers* CreateLayerBuffers(const kinetra::ValueArrayCounts& counts, bool genericRootMotion, bool human,
                                            bool singleLayer, kinetra::memory::Allocator& allocator);
// Every present member, then the record; null does nothing.
void DestroyLayerBuffers(EvaluationOutputBuffers* buffers, kinetra::memory::Allocator& allocator);
// Values and mask, the motion output by parts and, with the human flag, both human poses.
void CopyLayerBuffers(const EvaluationOutputBuffers& source, EvaluationOutputBuffers& destination, bool rootMotion,
                      bool human, const kinetra::HumanPoseMask& mask);
void CopyMotionOutputByParts(const kinetra::MotionOutput& source, kinetra::MotionOutput& destination, bool rootMotion,
                             bool human, const kinetra::HumanPoseMask& mask);
// The motion output to its initial contents and, with human, both human poses; the flag
// cleared.
void ResetOutputBuffers(EvaluationOutputBuffers& buffers, bool human);
