#pragma once
// [SECTION] IAnimationStateNetworkProvider: how the legacy networking layer synchronises the
// states of a legacy Animation component without knowing the animation classes. The
// animation module registers its provider in the module slot (ModuleInterfaces.h) at
// start-up; null while the module is absent.
//
// Record layout, one per state in the component's state order (12 bytes):
//
//   0        1         4         8        12
//   [enabled][ 0  0  0 ][ weight  ][  time  ]
//
// enabled is 1 or 0, weight and time float32 (time in seconds). Writers zero the padding,
// readers ignore it. Counts beyond the component's state count are clamped. Main thread.

#include <stdint.h>

class Animation;

struct AnimationStateNetworkRecord
{
    uint8_t enabled;
    uint8_t padding[3];
    float weight;
    float time;
};
static_assert(sizeof(AnimationStateNetworkRecord) == 12, "the record travels between peers");

class IAnimationStateNetworkProvider
{
public:
    // Builds the states when there are none yet; their count.
    virtual int GetStateCount(Animation& animation) = 0;
    // Records 0..count-1 from the first states.
    virtual void WriteStates(Animation& animation, AnimationStateNetworkRecord* records, int count) = 0;
    // The first states from records 0..count-1: enabled, weight and time (wrapped again).
    virtual void ReadStates(Animation& animation, const AnimationStateNetworkRecord* records, int count) = 0;

protected:
    virtual ~IAnimationStateNetworkProvider() {}
};
