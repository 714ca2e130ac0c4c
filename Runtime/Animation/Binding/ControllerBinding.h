#pragma once
// [SECTION] Controller curve bindings: the curves of a controller's clip binding set tied to
// the transforms and properties under an Animator's root, with a value list holding every
// bound property's value at bind time (its default).
//
// With a transform hierarchy, transform curves bind to the first transform (depth first from
// the root, path hash 0) whose path hash they name; a curve on a human bone of a human
// avatar stays unbound (the human evaluation drives it). Without one, only the avatar
// skeleton and the exposed transforms exist: there are no transform records, and the value
// list's transform slots map to skeleton nodes.
//
// Constant transform curves (from the set's first constant index on) whose constant already
// equals the current value (within 0.00001) are trimmed from the end when allowed: they get
// no record and no slot in the value list.
//
// Records hold raw targets; every target is watched and a destroyed one leaves its records
// unbound (a transform record keeps its kind, so the running indices of the writes stay). The binding, its three arrays and the scale flags are one block.
//
//   ControllerBinding* binding = CreateControllerBinding(*set, root, avatar, true, allocator);
//   ... WriteTransformValues(*binding, values, animatorTransform) ...
//   DestroyControllerBinding(binding, allocator);
//
// Main thread.

#include <stdint.h>

#include "Runtime/Core/Startup/AnimationBinding.h"

class Transform;
struct AvatarTransformBinding;
struct SkeletonValueOutput;

namespace kinetra
{
namespace memory { class Allocator; }
    struct AvatarConstant;
    struct ClipBindingSet;
    struct SkeletonPose;
    struct ValueArray;
}

// The kind of a transform curve (and of its record).
enum TransformCurveKind : int32_t
{
    kTransformCurveNone = 0,
    kTransformCurvePosition = 1,
    kTransformCurveRotation = 2,
    kTransformCurveScale = 3,
    kTransformCurveEuler = 4,
};

enum : uint32_t
{
    kControllerBindingTransformsBound = 3,  // change mask: some transform record is bound
    kControllerBindingScaleBound = 8,       // change mask: some bound record is a scale
};

enum : int { kAwakeModeAnimatedValueChanged = 16 };  // a written float or reference changed the target

struct ControllerBinding
{
    uint32_t transformBindingCount;
    BoundCurve* transformBindings;  // kind and target (a Transform) only
    uint32_t floatBindingCount;     // the set's float binding count
    BoundCurve* floatBindings;
    uint32_t pptrBindingCount;
    BoundCurve* pptrBindings;
    uint32_t scaleDrivenCount;      // without hierarchy: one per exposed transform
    uint8_t* scaleDriven;
    uint32_t transformChangeMask;
    SkeletonValueOutput* valueSet;  // value constant, value list and skeleton map
    bool constantCurvesDropped;
    // Among the records of their kind (rotation and Euler together); -1 when none.
    int32_t rootPositionIndex;
    int32_t rootRotationIndex;
    int32_t rootScaleIndex;
};

// Null when an allocation is refused (nothing stays allocated).
ControllerBinding* CreateControllerBinding(const kinetra::ClipBindingSet& set, Transform& root,
                                           const kinetra::AvatarConstant& avatar, bool allowTrimming,
                                           kinetra::memory::Allocator& allocator);
ControllerBinding* CreateControllerBindingNoHierarchy(const kinetra::ClipBindingSet& set, Transform& root,
                                                      const kinetra::AvatarConstant& avatar,
                                                      const AvatarTransformBinding& avatarBindings, bool allowTrimming,
                                                      kinetra::memory::Allocator& allocator);
// Stops watching the targets and frees everything; null does nothing.
void DestroyControllerBinding(ControllerBinding* binding, kinetra::memory::Allocator& allocator);
// Removes the destroyed-target watch from every target still bound.
void UnwatchControllerBindingTargets(ControllerBinding& binding);

// [SECTION] Writes. Transform writes send no change message; DispatchRootTransformChange or
// the Animator's own dispatch does.
// Each kind's running index advances for every record of that kind, bound or not.
void WriteTransformValues(const ControllerBinding& binding, const kinetra::ValueArray& values, const Transform* skip);
bool HasRootTransformCurves(const ControllerBinding& binding, bool scaleOnly);
void WriteRootTransformValues(const ControllerBinding& binding, const kinetra::ValueArray& values, Transform& root,
                              bool skipPositionAndRotation, bool animatePhysics);
// Local position and rotation of every bound node from firstNode on; scale is not written.
void WriteSkeletonPoseToTransforms(const AvatarTransformBinding& avatarBindings, const kinetra::SkeletonPose& pose,
                                   uint32_t firstNode);
// A target that reports a change is told once per run of consecutive changed records.
void WriteFloatValues(const ControllerBinding& binding, const kinetra::ValueArray& values);
void WritePPtrValues(const ControllerBinding& binding, const kinetra::ValueArray& values);
void DispatchRootTransformChange(Transform& root, bool animatePhysics);
