#pragma once
// [SECTION] AnimationStateMachineMixerPlayable: the mixer of one layer of a state machine,
// whose three inputs the state machine rotates.
//
//   mode 2 (normal)       input 0 current-state mixer, 1 next-state mixer, 2 pose playable
//   mode 0 (interrupted)  input 0 pose playable (the frozen blend), 1 next-state mixer,
//                         2 the former current-state mixer
//
// EndTransition makes the next state current (normal: the two state mixers swap and the one
// that leaves has its clips and weights cleared; interrupted: back to the normal order);
// BeginInterruption freezes the blend by moving the pose playable to input 0. The rewiring
// leaves the changed-connections bytes clear: it needs no rebind. Main thread.

#include <stdint.h>

#include "Runtime/Animation/Playables/AnimationMixerPlayable.h"

class AnimationPosePlayable;

class AnimationStateMachineMixerPlayable : public AnimationMixerPlayable
{
public:
    enum : int32_t
    {
        kModeInterrupted = 0,
        kModeNormal = 2,
    };

    // Allocated in the director's label and added to the graph.
    static AnimationStateMachineMixerPlayable* Create(PlayableGraph& graph);

    void EndTransition();
    void BeginInterruption(uint8_t footIK);
    // Ends an interruption (flag clear, interrupted) or begins one (flag set, normal);
    // otherwise nothing.
    void SetInterrupted(bool interrupted, uint8_t footIK);
    // The peer of input b ^ 1, for branch 0 or 1.
    Playable* GetOtherBranch(int branch) const;
    // The peer of input `mode`: the pose playable in both modes.
    Playable* GetPoseInput() const;

    int32_t GetMode() const { return m_Mode; }
    void SetMode(int32_t mode) { m_Mode = mode; }

private:
    // Connects source's output 0 (sourcePort) to input port and clears the changed bytes.
    void Rewire(Playable* source, int port, int sourcePort);

    int32_t m_Mode = kModeNormal;
};

// The state-machine mixers of one state machine, one per motion set (the layers that use it).
struct StateMachineMixerList
{
    uint32_t m_Count;
    AnimationStateMachineMixerPlayable** m_Mixers;
};
