#pragma once
// [SECTION] AnimationPlayableOutput: the graph output that feeds an Animator. While it has a
// target and a live source it is in the target's bound-output list; every change of source
// or target unbinds first and binds again, so that list always follows this rule.
//
// The director runs two passes over the animation outputs of a phase, the state-machine pass
// and then the write pass. Their phases follow the target's update mode and whether the
// world plays when the director rebuilds its update lists:
//
//   update mode                   playing      state-machine pass   write pass
//   normal, unscaled, no target   yes          3                    4
//   normal, unscaled, no target   no           2                    5
//   animate physics               yes          0                    1
//   animate physics               no           2                    5
//
// The passes themselves are the animator runtime's: it installs them
// (InstallAnimationOutputPasses); until then they do nothing.
//
//   PlayableOutputHandle handle;
//   AnimationPlayableOutput* output = AnimationPlayableOutput::Create(graph, "AnimatorOuput", handle);
//   output->SetTarget(animator);
//   output->SetSourcePlayable(controllerPlayable);
//
// Main thread.

#include <stdint.h>

#include "Runtime/Animation/Director/DirectorManager.h"
#include "Runtime/Animation/Director/PlayableOutput.h"

class AnimationPlayableOutput;

// What an output needs of the Animator it feeds; the Animator implements it.
class IAnimationOutputTarget
{
public:
    virtual void AddBoundOutput(AnimationPlayableOutput& output) = 0;
    virtual void RemoveBoundOutput(AnimationPlayableOutput& output) = 0;
    // The tree below source (read from port) changed.
    virtual void OnOutputSourceChanged(Playable* source, int32_t port) = 0;
    virtual int32_t GetOutputUpdateMode() const = 0;  // the Animator's m_UpdateMode
    virtual Object* GetOutputTargetObject() = 0;      // the Animator itself

protected:
    ~IAnimationOutputTarget() = default;
};

// The two per-phase passes over animation outputs.
struct AnimationOutputPasses
{
    DirectorOutputCallback stateMachinePass = nullptr;
    DirectorOutputCallback writePass = nullptr;
};
// Empty passes remove them.
void InstallAnimationOutputPasses(const AnimationOutputPasses& passes);

class AnimationPlayableOutput final : public PlayableOutput
{
public:
    // The name's CRC-32 as name hash; allocated in the director's label, added at the end of
    // the graph's outputs. handle gets the output's handle.
    static AnimationPlayableOutput* Create(PlayableGraph& graph, const char* name, PlayableOutputHandle& handle);

    AnimationPlayableOutput(int32_t nameHash, PlayableGraph& graph) : PlayableOutput(nameHash, graph) {}

    void ReleaseResources() override;
    int GetPlayableType() const override { return kPlayableTypeAnimation; }
    void CollectProcessCallbacks(DirectorProcessCallbackList& list) override;
    bool SetSourcePlayable(Playable* playable) override;
    void OnTargetDestroyed(Object* object) override;
    void OnConnectionsChanged() override;

    void SetTarget(IAnimationOutputTarget* target);
    IAnimationOutputTarget* GetTarget() const { return m_TargetAnimator; }

    // What CollectProcessCallbacks registers: the installed passes, run when installed.
    static void RunStateMachinePass(PlayableOutput* const* outputs, int count);
    static void RunWritePass(PlayableOutput* const* outputs, int count);

private:
    void Unbind();
    void Bind();

    IAnimationOutputTarget* m_TargetAnimator = nullptr;
};
