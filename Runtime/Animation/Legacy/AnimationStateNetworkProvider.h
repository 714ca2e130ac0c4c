#pragma once
// [SECTION] AnimationStateNetworkProvider: the legacy animation module's implementation of
// IAnimationStateNetworkProvider (Runtime/Core/Startup/IAnimationStateNetworkProvider.h). One
// instance lives from the module's start-up to its clean-up, registered in the module slot.
// Records may come from a remote peer: counts are clamped to the state count.

#include "Runtime/Core/Startup/IAnimationStateNetworkProvider.h"

class AnimationStateNetworkProvider : public IAnimationStateNetworkProvider
{
public:
    int GetStateCount(Animation& animation) override;
    void WriteStates(Animation& animation, AnimationStateNetworkRecord* records, int count) override;
    void ReadStates(Animation& animation, const AnimationStateNetworkRecord* records, int count) override;
    ~AnimationStateNetworkProvider() override {}
};

// Creates the provider and registers it; the clean-up clears the slot and frees it.
void CreateAnimationStateNetworkProvider();
void DestroyAnimationStateNetworkProvider();
