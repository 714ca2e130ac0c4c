/*
 * Copies the enabled flag, weight and time of an Animation's legacy states into flat network
 * records and back, pairing record i with state i. Both directions first have the component build
 * its states and clamp the caller's count to them, so the index never runs past the state list. A
 * single provider is kept in a file-level pointer; creation puts it into the module slot and
 * destruction takes it out again.
 */
#include "Runtime/Animation/Legacy/AnimationStateNetworkProvider.h"

#include <string.h>

#include <algorithm>

#include "Runtime/Animation/Components/Animation.h"
#include "Runtime/Animation/Legacy/AnimationState.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"

namespace
{
    AnimationStateNetworkProvider* s_AnimationStateNetworkProvider = nullptr;

    // The states are built first because their number is the upper limit: with 3 states, a count
    // of 5 gives 3 and a count of -2 gives 0.
    int ClampedRecordCount(Animation& animation, int count)
    {
        animation.BuildStates();
        return std::min(std::max(count, 0), animation.GetStateCount());
    }
}

int AnimationStateNetworkProvider::GetStateCount(Animation& animation)
{
    animation.BuildStates();
    return animation.GetStateCount();
}

void AnimationStateNetworkProvider::WriteStates(Animation& animation, AnimationStateNetworkRecord* records, int count)
{
    const int written = ClampedRecordCount(animation, count);
    for (int i = 0; i < written; ++i)
    {
        const AnimationState& state = *animation.GetState(i);
        AnimationStateNetworkRecord& record = records[i];
        // Padding bytes, if the record has any, are cleared too, so no stale memory leaves with
        // it.
        memset(&record, 0, sizeof(record));
        record.enabled = state.IsEnabled() ? 1 : 0;
        record.weight = state.GetWeight();
        record.time = (float)state.GetTime();
    }
}

void AnimationStateNetworkProvider::ReadStates(Animation& animation, const AnimationStateNetworkRecord* records, int count)
{
    const int read = ClampedRecordCount(animation, count);
    for (int i = 0; i < read; ++i)
    {
        AnimationState& state = *animation.GetState(i);
        const AnimationStateNetworkRecord& record = records[i];
        state.SetEnabled(record.enabled != 0);
        state.SetWeight(record.weight);
        state.SetTime(record.time);
    }
}

void CreateAnimationStateNetworkProvider()
{
    if (s_AnimationStateNetworkProvider == nullptr)
        s_AnimationStateNetworkProvider = MORVA_NEW(AnimationStateNetworkProvider, kMemAnimation)();
    SetIAnimationStateNetworkProvider(s_AnimationStateNetworkProvider);
}

void DestroyAnimationStateNetworkProvider()
{
    // The slot is emptied before the delete, so it never points at a freed provider.
    SetIAnimationStateNetworkProvider(nullptr);
    if (s_AnimationStateNetworkProvider != nullptr)
        MORVA_DELETE(s_AnimationStateNetworkProvider, kMemAnimation);
    s_AnimationStateNetworkProvider = nullptr;
}
