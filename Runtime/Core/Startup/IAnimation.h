#pragma once
// [SECTION] IAnimation: what other modules ask of the animation module.
// Reached through GetIAnimation() (ModuleInterfaces.h), null while the module is absent;
// modules that expose properties to curves register their IAnimationBinding here at their
// start-up, and only when the module is there.

#include <stdint.h>

#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"

class Animator;
class GameObject;
class IAnimationBinding;
class Object;
class SharedMeshData;
struct JobFence;
struct Matrix4x4f;
struct TypeRecord;

// The record of "OnAnimatorMoveBuiltin": the animator's root motion of a frame for the
// receiver (a rigidbody) to apply; the receiver marks it applied, later ones leave it.
struct RootMotionData
{
    Vector3f deltaPosition;
    Quaternionf targetRotation;
    float gravityWeight;
    uint8_t didApply;
};

// What a skinned renderer driven by an animator asks of the pose job: the poses of boneCount
// skeleton nodes (skeletonIndices[i] for bone i) relative to node rootIndex. With meshData
// the output is skin matrices (the mesh's bind poses applied), else the bones' matrices; in
// world space when worldMatrices is set.
struct SkinPoseRequest
{
    Animator* animator;
    const int16_t* skeletonIndices;
    int rootIndex;
    int boneCount;
    const SharedMeshData* meshData;
    bool worldMatrices;
    Matrix4x4f* output;
};

class IAnimation
{
public:
    // The skeleton index of each bone path hash (int16, -1 for none) for an animator
    // without a transform hierarchy; false when a bone has none.
    virtual bool BindSkeletonIndices(Animator& animator, const uint32_t* pathHashes, int count,
                                     int16_t* skeletonIndices) = 0;
    // Curves of customBindingIndex (20..30) on objects of the class go through binding.
    virtual void RegisterBinding(const TypeRecord& type, int customBindingIndex, IAnimationBinding& binding) = 0;
    // Where the animator's evaluation job fence lives; whoever schedules work after the
    // evaluation may put its own fence there, so that waiting for the animator waits for it.
    virtual JobFence* GetEvaluationFence(Animator& animator) = 0;
    // The animator component of the game object, or null.
    virtual Animator* GetAnimator(GameObject& gameObject) = 0;
    // The same component as an object (its instance ID and events).
    virtual Object& GetAnimatorObject(Animator& animator) = 0;
    // The pose job's body, on a job thread after the animator's evaluation: fills
    // request.output with request.boneCount matrices.
    virtual void ComputeSkinPose(const SkinPoseRequest& request) = 0;
    virtual ~IAnimation() {}
};
