/*
 * Gives animation playables their default behaviour in the tree, and mixers the operations on the
 * view they write into. A view is begun, evaluated into and then finished; the value mask carries
 * between these steps which values were written. Most tree operations simply visit the animation
 * input behind each port, so a subclass overrides the ones where it has something to add.
 * Rebinding rests on a changed byte in each playable together with a connection epoch: a
 * connection attempt raises both, PrepareLayer clears the byte, and NeedsRebind uses the epoch to
 * avoid repeated walks.
 */
#include "Runtime/Animation/Playables/AnimationPlayable.h"

#include "Runtime/Animation/Evaluation/AnimatorBindingContext.h"
#include "Runtime/Animation/Evaluation/AvatarEvaluationSet.h"
#include "Runtime/Animation/Evaluation/EvaluationOutputBuffers.h"
#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/HumanPose.h"
#include "Runtime/Animation/Kinetra/MotionMixing.h"
#include "Runtime/Animation/Kinetra/ValueArray.h"
#include "Runtime/Scripting/ManagedClassLookup.h"

// [SECTION] Output views
AnimationOutputView MakeOutputView(EvaluationOutputBuffers& buffers)
{
    // Only pointers are copied: writes through the view land in the buffers, which must outlive
    // it.
    AnimationOutputView view;
    view.m_Values = buffers.m_Values;
    view.m_ValueMask = buffers.m_ValueMask;
    view.m_MotionOutput = buffers.m_MotionOutput;
    view.m_HumanPose = buffers.m_HumanPose;
    view.m_SecondHumanPose = buffers.m_SecondHumanPose;
    return view;
}

EvaluationOutputBuffers ViewBuffers(const AnimationOutputView& view)
{
    // Zeroed first, so a member with no counterpart in the view does not hold garbage.
    EvaluationOutputBuffers buffers = {};
    buffers.m_Values = view.m_Values;
    buffers.m_ValueMask = view.m_ValueMask;
    buffers.m_MotionOutput = view.m_MotionOutput;
    buffers.m_HumanPose = view.m_HumanPose;
    buffers.m_SecondHumanPose = view.m_SecondHumanPose;
    return buffers;
}

void ResetOutputViewMotion(const AnimatorBindingContext& context, AnimationOutputView& view)
{
    // The local record can be dropped afterwards, because the reset reaches the view's own
    // contents through the copied pointers.
    EvaluationOutputBuffers buffers = ViewBuffers(view);
    ResetOutputBuffers(buffers, context.m_Human != 0);
}

void BeginOutputView(const AnimatorBindingContext& context, AnimationOutputView& view)
{
    // A bit left over from an earlier evaluation would count as written, and FinishOutputView
    // would then keep a stale value in place of the default.
    kinetra::FillMask(*view.m_ValueMask, 0);
    if (context.HasMotion())
        ResetOutputViewMotion(context, view);
}

void FinishOutputView(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                      AnimationOutputView& view)
{
    // A mask of 1, 0, 1 becomes 0, 1, 0, so only the second value is copied from the defaults.
    // Call this once per evaluation: a second call would flip the mask back and overwrite the
    // values that were written.
    kinetra::InvertMask(*view.m_ValueMask);
    if (context.m_DefaultValues != nullptr)
        kinetra::CopyMaskedValues(*context.m_DefaultValues, *view.m_Values, *view.m_ValueMask);
    if (!context.HasMotion() || view.m_MotionOutput == nullptr || input.m_AvatarInput == nullptr)
        return;
    kinetra::MotionOutput& motion = *view.m_MotionOutput;
    const float deltaTime = input.m_AvatarInput->m_DeltaTime;
    // Stored before the exits below, so it is set for linear blending and for a delta time of 0 as
    // well.
    motion.m_DeltaTime = deltaTime;
    if (input.m_AvatarInput->m_LinearVelocityBlending)
        return;
    if (deltaTime == 0.0f)
    {
        motion.m_Velocity.x = motion.m_Velocity.y = motion.m_Velocity.z = 0.0f;
        motion.m_AngularVelocity.x = motion.m_AngularVelocity.y = motion.m_AngularVelocity.z = 0.0f;
        return;
    }
    // Up to here the fields hold the change over the frame: 0.1 in 0.02 seconds becomes 5 per
    // second.
    motion.m_Velocity.x /= deltaTime;
    motion.m_Velocity.y /= deltaTime;
    motion.m_Velocity.z /= deltaTime;
    motion.m_AngularVelocity.x /= deltaTime;
    motion.m_AngularVelocity.y /= deltaTime;
    motion.m_AngularVelocity.z /= deltaTime;
}

void BlendLayerIntoView(float weight, const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                        AnimationOutputView& view, const AnimationOutputView& layer, bool additive,
                        bool rootMotionAllowed, const kinetra::HumanPoseMask* mask)
{
    // Merged whatever the weight and mask are. The view's root motion and human curve flags are
    // not touched here.
    view.m_FootIK |= layer.m_FootIK;
    // With no defaults in either place the layer's values are not blended, while motion and pose
    // still are.
    const kinetra::ValueArray* defaults = input.m_DefaultValues != nullptr ? input.m_DefaultValues : context.m_DefaultValues;
    if (defaults != nullptr)
        kinetra::BlendLayerValues(*defaults, *layer.m_Values, *layer.m_ValueMask, additive, *view.m_Values,
                                  *view.m_ValueMask, weight);

    const kinetra::HumanPoseMask emptyMask;
    const kinetra::HumanPoseMask* poseMask = mask != nullptr ? mask : input.m_HumanPoseMask;
    // An additive layer leaves the motion output alone. The root motion permission limits the
    // generic part only; the human part goes by the pose mask.
    if (!additive && context.HasMotion() && view.m_MotionOutput != nullptr && layer.m_MotionOutput != nullptr)
        kinetra::BlendMotionOutputLayer(*view.m_MotionOutput, *layer.m_MotionOutput,
                                        context.m_GenericRootMotion && rootMotionAllowed, context.m_Human != 0,
                                        poseMask != nullptr ? *poseMask : emptyMask, weight);

    if (!context.m_Human || view.m_HumanPose == nullptr || layer.m_HumanPose == nullptr)
        return;
    // A copy, because hand bits are cleared in it and the caller's mask must stay as it is. Bits
    // are only taken away: a hand the mask excludes stays excluded even if the avatar has it.
    // Without a human in the avatar both hands are dropped.
    kinetra::HumanPoseMask handMask = poseMask != nullptr ? *poseMask : emptyMask;
    const kinetra::Human* human = context.m_AvatarConstant != nullptr ? context.m_AvatarConstant->m_Human.Get() : nullptr;
    if (human == nullptr || !human->m_HasLeftHand)
        handMask.Set(kinetra::kMaskLeftHandBit, false);
    if (human == nullptr || !human->m_HasRightHand)
        handMask.Set(kinetra::kMaskRightHandBit, false);
    if (additive)
        kinetra::AddHumanPoseLayer(*view.m_HumanPose, *layer.m_HumanPose, handMask, weight);
    else
        kinetra::BlendHumanPose(*view.m_HumanPose, *layer.m_HumanPose, handMask, weight);
    // The second pose is blended only when the mask includes the root.
    if (view.m_SecondHumanPose == nullptr || layer.m_SecondHumanPose == nullptr || !handMask.Test(kinetra::kMaskRootBit))
        return;
    if (additive)
        kinetra::AddHumanPoseLayer(*view.m_SecondHumanPose, *layer.m_SecondHumanPose, handMask, weight);
    else
        kinetra::BlendHumanPose(*view.m_SecondHumanPose, *layer.m_SecondHumanPose, handMask, weight);
}

// [SECTION] The walk
AnimationPlayable* FollowPassThrough(Playable* peer)
{
    // The output marker is compared before the peer's type is asked for, and again after the loop,
    // since the walk can end on it.
    while (peer != nullptr && peer != PlayableOutputMarker() && peer->GetPlayableType() != kPlayableTypeAnimation)
        peer = peer->GetInputCount() > 0 ? peer->GetInput(0).peer : nullptr;
    if (peer == nullptr || peer == PlayableOutputMarker())
        return nullptr;
    // Holds because the loop stops at a real peer only when its type is the animation type, so
    // whatever carries that type must derive from AnimationPlayable.
    return static_cast<AnimationPlayable*>(peer);
}

AnimationPlayable* AnimationPlayable::FindAnimationInput(int port) const
{
    if (port < 0 || port >= GetInputCount())
        return nullptr;
    return FollowPassThrough(GetInput(port).peer);
}

// [SECTION] The playable
AnimationPlayable::AnimationPlayable()
    : m_Allocator(kMemAnimation), m_CleanAtEpoch(0), m_ConnectionsChangedSinceBind(0), m_RebindRequests{0, 0}, m_NeedsRebind(0), m_Bound(0)
{
    // Without this type FollowPassThrough would step over the playable to its port 0.
    SetPlayableType(kPlayableTypeAnimation);
}

AnimationPlayable::~AnimationPlayable() {}

bool AnimationPlayable::SetInputConnection(Playable* peer, int port)
{
    const bool connected = Playable::SetInputConnection(peer, port);
    // The byte marks this playable; the epoch makes playables above it drop their remembered clean
    // result and walk down again to find the byte.
    m_ConnectionsChangedSinceBind = 1;
    AdvanceConnectionEpoch();  // also when the port was refused
    return connected;
}

void AnimationPlayable::OnDestroy()
{
    // Unbind is virtual, so a subclass lets go of its bindings here, before the base class tears
    // down the node.
    Unbind();
    Playable::OnDestroy();
}

ScriptingClassPtr AnimationPlayable::GetManagedClass() const
{
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    return lookup != nullptr ? lookup->animationPlayable : nullptr;
}

bool AnimationPlayable::IsManagedClass(ScriptingClassPtr managedClass) const
{
    // GetManagedClass returns null when there is no lookup, and a null argument would otherwise
    // match it.
    if (managedClass == nullptr)
        return false;
    const AnimationManagedClassLookup* lookup = GetAnimationManagedClassLookup();
    return managedClass == GetManagedClass() || (lookup != nullptr && managedClass == lookup->animationPlayable);
}

void AnimationPlayable::EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                                          AnimationOutputView& view)
{
    // All inputs write into the same view in port order and port weights are ignored, so a later
    // input can overwrite an earlier one.
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            child->EvaluateAnimation(context, input, view);
}

bool AnimationPlayable::GetHeldValues(const AnimatorBindingContext&, const kinetra::ValueArrayCounts&, const kinetra::ValueArray*&,
                                      const kinetra::ValueArrayMask*&) const
{
    // The output arguments are left untouched, so a caller may read them only after true.
    return false;
}

void AnimationPlayable::CollectClips(dynamic_array<AnimationClip*>& clips)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            child->CollectClips(clips);
}

void AnimationPlayable::PrepareLayer(const AnimatorBindingContext& context, EvaluationOutputBuffers* buffers)
{
    // The whole tree below has to be reached, since one byte left set would keep NeedsRebind true
    // at every playable above it.
    m_ConnectionsChangedSinceBind = 0;
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            child->PrepareLayer(context, buffers);
}

void AnimationPlayable::CollectEvents(AnimationClipEventList& events, float weight)
{
    // Weights multiply on the way down: 0.5 here and 0.4 on the port give the child 0.2. Port
    // weights inside a pass-through playable are not included.
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            child->CollectEvents(events, weight * GetInput(port).weight);
}

// The base adds nothing of its own, so a playable that belongs in the list must override this.
void AnimationPlayable::CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            child->CollectControllerPlayables(playables);
}

void AnimationPlayable::CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            child->CollectClipPlayables(playables);
}

void AnimationPlayable::LinkDependants(DependentList& users)
{
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            child->LinkDependants(users);
}

void AnimationPlayable::Bind(const AnimatorBindingContext&)
{
    // Does not go down to the inputs. The changed-connections byte stays as it was, so NeedsRebind
    // can still be true after this until PrepareLayer runs.
    m_Bound = 1;
    m_NeedsRebind = 0;
}

void AnimationPlayable::Unbind()
{
    m_Bound = 0;
}

bool AnimationPlayable::NeedsRebind() const
{
    // Asked every frame of every Animator: a clean tree stays clean until some connection
    // changes (clearing a flag only makes it cleaner), so its walk is not repeated.
    const uint32_t epoch = GetConnectionEpoch();
    if (m_CleanAtEpoch == epoch)
        return false;
    // A changed result is not remembered, so each call looks again until the bytes are cleared.
    // The flag for a changed clip is separate and is not looked at here.
    if (m_ConnectionsChangedSinceBind != 0)
        return true;
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            if (child->NeedsRebind())
                return true;
    // Reached only when no playable below reported a change. A tree found clean at epoch 7 is not
    // walked again until the epoch has moved on.
    m_CleanAtEpoch = epoch;
    return false;
}

bool AnimationPlayable::IsAbsoluteRoot() const
{
    bool root = false;
    for (int port = 0; port < GetInputCount(); ++port)
        if (AnimationPlayable* child = FindAnimationInput(port))
            root = child->IsAbsoluteRoot() || root;
    // The child's call stands before the or, so each child is asked even after one has answered
    // true.
    return root;
}
