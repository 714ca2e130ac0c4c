/*
 * Finds the transform that best fits an avatar's skeleton, and prepares the output and job entries
 * an Animator evaluates. FindAvatarRoot lists the start and its descendants, parents before
 * children, scores them with CountSkeletonMatches or CountNameMatches and keeps the highest score.
 * CountSkeletonMatches recurses through FindChildByPathHash, handing down the running hash so that
 * a level adds just one name to it. The output helpers stand apart from the search:
 * FillBoundOutputEntry follows an output's source to the playable it stores as a handle.
 */
#include "Runtime/Animation/Avatar/AvatarRootSearch.h"

#include <string.h>

#include "Runtime/Animation/Avatar/AvatarBindings.h"
#include "Runtime/Animation/Director/Playable.h"
#include "Runtime/Animation/Director/PlayableGraph.h"
#include "Runtime/Animation/Director/PlayableOutput.h"
#include "Runtime/Animation/Director/PlayablePorts.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Core/Utilities/CRC32.h"
#include "Runtime/Objects/Transform/Transform.h"

namespace
{
    void CollectAvatarRootCandidates(Transform& transform, dynamic_array<Transform*>& candidates)
    {
        candidates.push_back(&transform);
        for (int i = 0; i < transform.GetChildrenCount(); ++i)
            CollectAvatarRootCandidates(transform.GetChild(i), candidates);
    }

    // The input's peer, followed through input 0 while it passes through; null when a port
    // is missing or empty.
    Playable* FollowPassThrough(Playable* playable, int32_t port)
    {
        while (playable != nullptr)
        {
            if (port < 0 || port >= playable->GetInputCount())
                return nullptr;
            playable = playable->GetInput(port).peer;
            if (playable == nullptr || playable->GetPlayableType() == 0)
                return playable;
            port = 0;
        }
        return nullptr;
    }
}

Transform* FindChildByPathHash(Transform& transform, uint32_t parentRunning, uint32_t pathHash, int32_t startIndex,
                               uint32_t& childRunning)
{
    const int32_t count = transform.GetChildrenCount();
    for (int32_t i = 0; i < count; ++i)
    {
        // With 3 children and startIndex 2 the order is 2, 0, 1. The sum is taken in 64 bits so
        // that a large start index cannot overflow, and an empty child list never reaches the
        // modulo.
        Transform& child = transform.GetChild((int32_t)(((int64_t)startIndex + i) % count));
        const uint32_t running = AppendPathHash(parentRunning, child.GetName());
        if (CRC32End(running) == pathHash)
        {
            childRunning = running;
            return &child;
        }
    }
    return nullptr;
}

int32_t CountSkeletonMatches(Transform& transform, const kinetra::Skeleton& skeleton, int32_t node, uint32_t running)
{
    int32_t matches = 0;
    int32_t matchedHere = 0;
    // Scanning from the node itself relies on children having higher indices than their parent; a
    // child stored earlier would not be counted.
    for (uint32_t i = node < 0 ? 0u : (uint32_t)node; i < skeleton.m_Count; ++i)
    {
        if (skeleton.m_Node[i].m_ParentId != node)
            continue;
        uint32_t childRunning = 0;
        // The number found so far is the first index to try, so the first try hits when the
        // transform's children stand in skeleton order.
        Transform* child = FindChildByPathHash(transform, running, skeleton.m_ID[i], matchedHere, childRunning);
        // A node without a transform ends its branch: the skeleton nodes below it are not
        // searched.
        if (child == nullptr)
            continue;
        ++matchedHere;
        matches += 1 + CountSkeletonMatches(*child, skeleton, (int32_t)i, childRunning);
    }
    return matches;
}

int32_t CountNameMatches(Transform& transform, const kinetra::Skeleton& skeleton, const uint32_t* nameIDs,
                         uint32_t nameIDCount)
{
    if (nameIDs == nullptr)
        return 0;
    const uint32_t count = nameIDCount < skeleton.m_Count ? nameIDCount : skeleton.m_Count;
    int32_t matches = 0;
    for (int32_t c = 0; c < transform.GetChildrenCount(); ++c)
    {
        const char* name = transform.GetChild(c).GetName();
        const uint32_t id = CRC32End(CRC32Update(CRC32Begin(), name, strlen(name)));
        for (uint32_t i = 0; i < count; ++i)
            matches += nameIDs[i] == id ? 1 : 0;
    }
    return matches;
}

Transform* FindAvatarRoot(const kinetra::Skeleton& skeleton, const uint32_t* nameIDs, uint32_t nameIDCount,
                          Transform& start, bool hasTransformHierarchy)
{
    dynamic_array<Transform*> candidates(kMemTempAlloc);
    CollectAvatarRootCandidates(start, candidates);
    Transform* best = nullptr;
    int32_t bestScore = 0;
    const size_t count = candidates.size();
    for (size_t i = 0; i < count; ++i)
    {
        Transform& candidate = *candidates[i];
        const int32_t score = hasTransformHierarchy ? CountSkeletonMatches(candidate, skeleton, 0, kPathHashStart)
                                                    : CountNameMatches(candidate, skeleton, nameIDs, nameIDCount);
        if (score > bestScore)
        {
            bestScore = score;
            best = &candidate;
        }
        // Parents precede children, so candidate i + 1 has at most count - 2 - i descendants; as
        // long as no transform matches twice, no later one can beat this score. With 10 candidates
        // and i = 3, a score of 6 ends the search: the next candidate has at most 5 transforms
        // below it.
        if ((size_t)bestScore >= count - 1 - i)
            break;  // the candidates left cannot all be better
    }
    return best;
}

PlayableOutput* ResolveOutput(const PlayableOutputHandle& handle)
{
    return handle.Resolve();
}

void FillBoundOutputEntry(BoundOutputEntry& entry, PlayableOutput& output)
{
    entry.graph = output.GetGraph().GetHandle();
    entry.sourcePort = output.GetSourceOutputPort();
    entry.playable = PlayableHandle();
    Playable* source = output.GetSourcePlayable();
    // A chain that ends in a missing or empty port gives null, which leaves the entry with the
    // invalid handle set above.
    if (source != nullptr && source->GetPlayableType() != 0)
        source = FollowPassThrough(source, output.GetSourceOutputPort());
    if (source != nullptr)
        entry.playable = source->GetHandle();
}

void AddJobPlayable(dynamic_array<AnimatorJobPlayable>& job, Playable& playable, float weight,
                    const PlayableHandle& ownControllerPlayable)
{
    const AnimatorJobPlayable item{weight, playable.GetHandle()};
    if (ownControllerPlayable.IsValid() && item.playable == ownControllerPlayable)
        job.insert(job.begin(), item);
    else
        job.push_back(item);
}
