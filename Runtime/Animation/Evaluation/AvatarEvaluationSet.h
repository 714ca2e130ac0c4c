#pragma once
// [SECTION] The avatar evaluation set: the kinetra records an animator evaluates into, made
// when it binds and freed when it clears. Input, memory (carried from frame to frame),
// workspace, output, the avatar's transform bindings and, without an avatar, a default
// avatar constant of the set's own. Everything is made and freed through one kinetra
// allocator the caller passes (the animator's second one); the output's controller buffers
// through another (its third), which must be interchangeable with it (one label): freeing
// the set frees them too.
//
// What is made:
//   workspace   three poses of the human skeleton, only for a human avatar with a skeleton
//   output      without a transform hierarchy and with skeleton nodes, the local and global
//               avatar skeleton poses; with one, for a human with skeleton nodes, the local
//               pose only; for a human, two human poses
//   bindings    with a transform hierarchy, the skeleton transforms under the avatar root;
//               without one, the root's exposed children
// Without an avatar constant and without a transform hierarchy nothing is made and the set
// stays uninitialised (the animator stays unbound). Every allocation is checked: a refusal
// frees what was made and leaves the set cleared.
//
//   AvatarEvaluationSet set = {};
//   if (CreateAvatarEvaluationSet(set, avatar, hasHierarchy, avatarRoot, animatorTransform, allocator)) ...
//   DestroyAvatarEvaluationSet(set, allocator);
//
// Index: records | the set | controller buffers | node transforms | one-block memory.
// Main thread; the evaluation jobs read the records between the animator's fences.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Animation/Kinetra/Vectors.h"

class Transform;
struct AvatarTransformBinding;
struct ControllerBinding;

namespace kinetra
{
namespace memory { class Allocator; }
    struct AvatarConstant;
    struct AvatarEvaluationMemory;
    struct ClipBindingSet;
    struct HumanPose;
    struct MotionOutput;
    struct SkeletonPose;
    struct ValueArray;
    struct ValueArrayConstant;
    struct ValueArrayMask;
}

// [SECTION] Records
struct alignas(4) AvatarEvaluationInput
{
    float m_DeltaTime = 0.0f;
    int32_t m_TargetIndex = -1;  // no target matching
    float m_TargetTime = 1.0f;
    float m_FeetPivotFactor = 1.0f;
    uint8_t m_StabilizeFeet = 0;
    uint8_t m_SingleLayer = 0;
    uint8_t m_LinearVelocityBlending = 0;  // the animator's setting, copied every frame
    uint8_t m_FootIK = 0;                  // what the playables of the last evaluation asked for
};

struct alignas(16) AvatarEvaluationWorkspace
{
    kinetra::SkeletonPose* m_HumanLocalPose = nullptr;  // human skeleton, local
    kinetra::SkeletonPose* m_HumanGlobalPose = nullptr;
    kinetra::SkeletonPose* m_HumanScratchPose = nullptr;
    kinetra::xform m_RootX;                             // this frame's root
    uint8_t m_FirstPass = 0;
    uint8_t m_PosePending = 0;
    uint8_t m_NeedsWrite = 0;
};

struct alignas(8) AvatarEvaluationOutput
{
    kinetra::ValueArray* m_Values = nullptr;  // the controller buffers
    kinetra::ValueArrayMask* m_ValueMask = nullptr;
    kinetra::SkeletonPose* m_SkeletonPose = nullptr;        // avatar skeleton, local
    kinetra::SkeletonPose* m_GlobalSkeletonPose = nullptr;  // without a transform hierarchy
    kinetra::MotionOutput* m_MotionOutput = nullptr;        // a controller buffer
    kinetra::HumanPose* m_HumanPose = nullptr;              // the animated pose
    kinetra::HumanPose* m_SecondHumanPose = nullptr;        // filled unless one layer evaluates
    void* m_Unused = nullptr;                               // stays null
};

struct AvatarEvaluationSet
{
    const kinetra::AvatarConstant* m_AvatarConstant;
    AvatarEvaluationInput* m_Input;
    AvatarEvaluationOutput* m_Output;
    kinetra::AvatarEvaluationMemory* m_Memory;
    AvatarEvaluationWorkspace* m_Workspace;
    AvatarTransformBinding* m_AvatarBindings;
    uint64_t m_MemorySize;   // not 0 once the memory is one block of that size
    uint8_t m_OwnsConstant;  // the constant is the set's default one
    uint8_t m_Initialized;
};

// [SECTION] The set
// No skeleton, poses or human, root-motion node -1, identity root-motion transform; null
// when the allocator refuses. Freed by kinetra::DestroyAvatarConstant.
kinetra::AvatarConstant* CreateDefaultAvatarConstant(kinetra::memory::Allocator& allocator);

// Fills a cleared set. avatar null: the default constant when hasTransformHierarchy, else
// nothing (false). m_AvatarX takes animatorTransform's world position, rotation and scale.
// False, the set cleared, when an allocation is refused.
bool CreateAvatarEvaluationSet(AvatarEvaluationSet& set, const kinetra::AvatarConstant* avatar, bool hasTransformHierarchy,
                               Transform& avatarRoot, const Transform& animatorTransform,
                               kinetra::memory::Allocator& allocator);
// The default constant when owned, then input, output (every present member, the
// controller buffers included, then the record), memory, workspace (its poses first) and the
// bindings; every field cleared. A cleared set does nothing.
void DestroyAvatarEvaluationSet(AvatarEvaluationSet& set, kinetra::memory::Allocator& allocator);

// The set made first when it is not initialised; null when it stays uninitialised.
const kinetra::AvatarConstant* GetAvatarConstantOnDemand(AvatarEvaluationSet& set, const kinetra::AvatarConstant* avatar,
                                                         bool hasTransformHierarchy, Transform& avatarRoot,
                                                         const Transform& animatorTransform,
                                                         kinetra::memory::Allocator& allocator);

// [SECTION] Controller buffers: the output's value list, value mask and motion output.
// A motion output when root motion is applied, the avatar is human or has a root-motion
// bone, or a clip of the set moves the root.
bool ControllerNeedsMotionOutput(bool applyRootMotion, const kinetra::AvatarConstant& avatar,
                                 const kinetra::ClipBindingSet& clipSet);
// The value list and mask for constant (and the motion output when asked); false, none of
// them left, when an allocation is refused.
bool CreateOutputControllerBuffers(AvatarEvaluationOutput& output, bool needsMotionOutput,
                                   const kinetra::ValueArrayConstant& constant, kinetra::memory::Allocator& allocator);
// The controller part of the output at bind time: the buffers for the binding's value
// constant, its values holding the binding's defaults.
bool CreateControllerOutput(AvatarEvaluationOutput& output, bool needsMotionOutput, const ControllerBinding& binding,
                            kinetra::memory::Allocator& allocator);
// Frees and nulls the three; absent ones are passed over.
void DestroyOutputControllerBuffers(AvatarEvaluationOutput& output, kinetra::memory::Allocator& allocator);

// [SECTION] Node transforms
// The global transform of an avatar skeleton node. False when the output has no global
// pose (a transform hierarchy) or the node is not one of the skeleton. With the memory's
// m_SkeletonPoseOutputReady set, it comes from the output's local pose (written into its
// global pose) and temporaryPose is null. Otherwise from the avatar's default pose with node
// 0 at m_AvatarX: the whole global pose is made in the job-temporary label and handed to the
// caller in temporaryPose, to be freed with FreeTemporaryGlobalPose; false, nothing made,
// when that memory is refused.
bool GetSkeletonNodeGlobalTransform(const AvatarEvaluationSet& set, int32_t node, kinetra::xform& global,
                                    kinetra::SkeletonPose*& temporaryPose);
// Null does nothing.
void FreeTemporaryGlobalPose(kinetra::SkeletonPose* pose);

// [SECTION] One-block memory
// Replaces a memory that is not one block yet by its one-block copy from allocator (freed
// later with the set's allocator, so pass one interchangeable with it), stores its size and
// frees the old one. False, the memory unchanged, when there is none or the copy is
// refused; true when it already is one block.
bool MakeAvatarMemoryOneBlock(AvatarEvaluationSet& set, kinetra::memory::Allocator& allocator);
