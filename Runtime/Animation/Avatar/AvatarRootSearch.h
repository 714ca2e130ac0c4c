#pragma once
// [SECTION] Avatar root search and the Animator's bound-output helpers.
// The game object carrying an Animator need not be its skeleton's root. FindAvatarRoot scores
// every transform below (and including) the start, depth first, by how much of the skeleton
// it matches and answers the best (the first of equal scores), or null when nothing
// matches. With a transform hierarchy the score counts skeleton nodes found by path ID
// (AppendPathHash of AvatarBindings.h, kPathHashStart at the candidate); without one, the
// direct children whose name CRC-32 is among the avatar's name IDs.
//
// Bound outputs: each playable output bound to an Animator keeps its graph, its source port
// and the playable that evaluates for it: the output's source followed past pass-through
// playables (a non-zero playable type) through the source port, then port 0.
// Main thread.

#include <stdint.h>

#include "Runtime/Animation/Director/PlayableHandle.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

class Playable;
class PlayableOutput;
class Transform;

namespace kinetra
{
    struct Skeleton;
}

// [SECTION] Root search
// The first child, trying indices from start and wrapping, whose path ID continued from
// parentRunning is pathHash; childRunning gets its running value. Null when none.
Transform* FindChildByPathHash(Transform& transform, uint32_t parentRunning, uint32_t pathHash, int32_t startIndex,
                               uint32_t& childRunning);
// The skeleton nodes below node found below transform (one each, plus what matches below it).
int32_t CountSkeletonMatches(Transform& transform, const kinetra::Skeleton& skeleton, int32_t node, uint32_t running);
// Pairs of a direct child and a name ID (the first skeleton node count of them) that match.
int32_t CountNameMatches(Transform& transform, const kinetra::Skeleton& skeleton, const uint32_t* nameIDs,
                         uint32_t nameIDCount);
Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& start, bool hasTransformHierarchy);

// [SECTION] Bound outputs
struct BoundOutputEntry
{
    PlayableGraphHandle graph;
    int32_t sourcePort = 0;
    PlayableHandle playable;  // invalid when no playable evaluates for the output
};

// One playable of an Animator's evaluation job and its weight.
struct AnimatorJobPlayable
{
    float weight;
    PlayableHandle playable;
};

PlayableOutput* ResolveOutput(const PlayableOutputHandle& handle);
void FillBoundOutputEntry(BoundOutputEntry& entry, PlayableOutput& output);
// The Animator's own controller playable goes first; every other one is appended.
void AddJobPlayable(dynamic_array<AnimatorJobPlayable>& job, Playable& playable, float weight,
                    const PlayableHandle& ownControllerPlayable);
