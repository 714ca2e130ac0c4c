#pragma once
// [SECTION] AnimationPlayable: the base of every playable that produces animation values
// (clips, mixers, layer mixers, poses, state-machine mixers, controllers), and the output view
// they evaluate into.
//
// On top of the graph node it adds a binding protocol (Bind against an Animator's binding
// context, Unbind, NeedsRebind while the tree changed since the last PrepareLayer), an
// evaluation into an output view, and the collections the Animator gathers from a tree
// (clips, clip playables, controller playables, clip events). Every animation playable has
// playable type 0.
//
// Pass-through rule: an animation input of port i is the port's peer, followed while that
// peer is a pass-through playable (type not 0) through its port 0; a missing or empty port
// ends the walk without a playable (FindAnimationInput).
//
// The output view operations shared by the mixers and the Animator: BeginOutputView,
// FinishOutputView (values no playable wrote take the defaults; the mask ends set for them)
// and BlendLayerIntoView (one layer over the view by weight).
//
// Bind, Unbind and the collections other than events run on the main thread; evaluation
// and event collection in the Animator's job, touching only the tree, the context, the view
// and job-temporary memory.
//
// Index: evaluation records | output view operations | the playable | the walk.

#include <stdint.h>

#include "Runtime/Animation/Data/AnimationClip.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Core/Math/Quaternion.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

struct AnimatorBindingContext;
struct AvatarEvaluationInput;
struct EvaluationOutputBuffers;
class AnimatorControllerPlayable;
class AnimationClipPlayable;
class AnimationPosePlayable;

namespace kinetra
{
    struct HumanPose;
    struct HumanPoseMask;
    struct MotionOutput;
    struct ValueArray;
    struct ValueArrayCounts;
    struct ValueArrayMask;
}

// [SECTION] Evaluation records
// What a parent hands to a child's EvaluateAnimation.
struct AnimationEvaluationInput
{
    const AvatarEvaluationInput* m_AvatarInput = nullptr;  // delta time, target, velocity blending
    uint8_t m_Additive = 0;                                 // the layer is additive
    uint8_t m_AbsoluteCycles = 0;
    const kinetra::HumanPoseMask* m_HumanPoseMask = nullptr;  // the current layer's
    const kinetra::ValueArray* m_DefaultValues = nullptr;     // none: the context's
    const kinetra::ValueArray* m_ValueSource = nullptr;       // none: the defaults
};

// Where an evaluation writes; the flags are or'ed by each playable evaluated into it.
struct AnimationOutputView
{
    kinetra::ValueArray* m_Values = nullptr;
    kinetra::ValueArrayMask* m_ValueMask = nullptr;
    kinetra::MotionOutput* m_MotionOutput = nullptr;
    uint8_t m_RootMotion = 0;
    kinetra::HumanPose* m_HumanPose = nullptr;
    kinetra::HumanPose* m_SecondHumanPose = nullptr;
    uint8_t m_HumanCurves = 0;
    uint8_t m_FootIK = 0;
};

// A view over a layer's buffers, flags clear; and the buffers a view writes into.
AnimationOutputView MakeOutputView(EvaluationOutputBuffers& buffers);
EvaluationOutputBuffers ViewBuffers(const AnimationOutputView& view);

// One clip's events of this frame, fired later on the main thread.
struct AnimationClipEventWindow
{
    AnimationClip* clip;
    AnimationClip::EventWindow window;
};
typedef dynamic_array<AnimationClipEventWindow> AnimationClipEventList;

// [SECTION] Output view operations
// The motion output and, for a human, both human poses to their initial contents.
void ResetOutputViewMotion(const AnimatorBindingContext& context, AnimationOutputView& view);
// The mask cleared; with motion (generic root motion or human) the motion output and human
// poses reset.
void BeginOutputView(const AnimatorBindingContext& context, AnimationOutputView& view);
// The mask inverted and the values it now marks taken from the defaults; with motion the
// motion output's delta time from the input and, unless velocities are blended linearly, its
// velocities divided by it (0 for a delta time of 0).
void FinishOutputView(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                      AnimationOutputView& view);
// The layer's written values over the view by weight (additive or override), its root motion
// when not additive, and its human pose through mask (the input's when null), hands only
// where the avatar has them.
void BlendLayerIntoView(float weight, const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                        AnimationOutputView& view, const AnimationOutputView& layer, bool additive,
                        bool rootMotionAllowed, const kinetra::HumanPoseMask* mask);

// The position and rotation offsets a playable may carry right after its AnimationPlayable
// fields (what the managed offset playable's calls read and write).
struct AnimationOffsetFields
{
    Vector3f position;
    Quaternionf rotation;
};

// [SECTION] The playable
class AnimationPlayable : public Playable
{
public:
    AnimationPlayable();
    ~AnimationPlayable() override;

    // The Playable operations it overrides: a connection attempt marks the tree changed; a
    // destroyed playable unbinds first; the managed class is AnimationPlayable's.
    bool SetInputConnection(Playable* peer, int port) override;
    void OnDestroy() override;
    ScriptingClassPtr GetManagedClass() const override;
    bool IsManagedClass(ScriptingClassPtr managedClass) const override;

    // Its own operations, with the base behaviour: forward to each animation input.
    virtual void BindAlias(const AnimatorBindingContext& context) { Bind(context); }
    virtual void EvaluateAnimation(const AnimatorBindingContext& context, const AnimationEvaluationInput& input,
                                   AnimationOutputView& view);
    // The values and mask an evaluation would write, where this playable keeps them, when
    // reading them there is the same as evaluating into a layer of counts and nothing else of
    // the layer would be set (a mixer then reads them in place of a layer); false by default.
    virtual bool GetHeldValues(const AnimatorBindingContext& context, const kinetra::ValueArrayCounts& counts,
                               const kinetra::ValueArray*& values, const kinetra::ValueArrayMask*& mask) const;
    virtual void CollectClips(dynamic_array<AnimationClip*>& clips);
    // Clears the changed-connections byte. buffers may be null.
    virtual void PrepareLayer(const AnimatorBindingContext& context, EvaluationOutputBuffers* buffers);
    // Input i with weight × the weight of port i.
    virtual void CollectEvents(AnimationClipEventList& events, float weight);
    virtual void CollectControllerPlayables(dynamic_array<AnimatorControllerPlayable*>& playables);
    virtual void CollectClipPlayables(dynamic_array<AnimationClipPlayable*>& playables);
    virtual void LinkDependants(DependentList& users);
    // Marks bound and clears the rebind byte.
    virtual void Bind(const AnimatorBindingContext& context);
    virtual void Unbind();
    // Changed connections here or below since the last PrepareLayer.
    virtual bool NeedsRebind() const;
    // No playable of this system is one.
    virtual bool IsAbsoluteRoot() const;
    virtual AnimationClip* GetAnimationClip() const { return nullptr; }
    virtual void SetEventCode(int32_t) {}
    // The kinds the state-machine mixer's rewiring acts on; null for the others.
    virtual AnimationClipPlayable* AsClipPlayable() { return nullptr; }
    virtual AnimationPosePlayable* AsPosePlayable() { return nullptr; }
    // Null unless the class carries the offsets (none of this system's does).
    virtual AnimationOffsetFields* GetOffsetFields() { return nullptr; }

    // The walk of the pass-through rule from input port; null at an empty or missing port.
    AnimationPlayable* FindAnimationInput(int port) const;

    bool IsBound() const { return m_Bound != 0; }
    bool HasConnectionsChangedSinceBind() const { return m_ConnectionsChangedSinceBind != 0; }
    void ClearConnectionsChangedSinceBind() { m_ConnectionsChangedSinceBind = 0; }
    // A controller playable tells its root that its sub-graph changed.
    void MarkConnectionsChanged()
    {
        m_ConnectionsChangedSinceBind = 1;
        AdvanceConnectionEpoch();
    }
    // Raised by the controller playable, read and cleared by the Animator.
    uint8_t GetRebindRequest(int index) const { return m_RebindRequests[index]; }
    void SetRebindRequest(int index, uint8_t value) { m_RebindRequests[index] = value; }
    // Set when a clip playable's clip changed; cleared by Bind.
    bool GetNeedsRebindFlag() const { return m_NeedsRebind != 0; }
    void SetNeedsRebindFlag() { m_NeedsRebind = 1; }

protected:
    void SetBound(bool bound) { m_Bound = bound ? 1 : 0; }
    void ClearNeedsRebindFlag() { m_NeedsRebind = 0; }
    // The long-lived evaluation memory, in the animation label.
    kinetra::memory::KinetraAllocator& GetAllocator() { return m_Allocator; }

private:
    kinetra::memory::KinetraAllocator m_Allocator;
    // The connection epoch at which NeedsRebind last found the tree below clean (0: never).
    mutable uint32_t m_CleanAtEpoch;
    uint8_t m_ConnectionsChangedSinceBind;
    uint8_t m_RebindRequests[2];
    uint8_t m_NeedsRebind;
    uint8_t m_Bound;
};

// [SECTION] The walk
// The first animation playable at or below peer through pass-through playables' port 0.
AnimationPlayable* FollowPassThrough(Playable* peer);
