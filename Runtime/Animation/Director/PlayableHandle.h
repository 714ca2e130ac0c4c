#pragma once
// [SECTION] Handles of the director's objects: (handle node, version) pairs.
// Every reference to a graph, a playable or an output from outside the graph is one of
// these. An object takes a node from its kind's pool on the first request for its handle;
// when the object goes away the node's target is cleared, its version moves on and the node
// goes back to the pool, so every handle taken earlier fails IsValid while the node serves
// another object. Nodes are never freed before the director shuts down, so reading a stale
// handle's node is always safe.
//
//   PlayableHandle h = playable->GetHandle();
//   if (Playable* p = h.Resolve()) ...   // null once the playable is gone
//
// The managed PlayableHandle has the same layout (node pointer, 32-bit version).

#include <stdint.h>

#include "Runtime/Core/Threads/AtomicContainers.h"

class Playable;
class PlayableGraph;
class PlayableOutput;

// The pooled record behind handles; the stack link comes first.
struct DirectorHandleNode : public AtomicNode
{
    int32_t version;
    void* target;
};

enum DirectorHandleVersions : int32_t
{
    kNewHandleNodeVersion = 10,        // a node allocated because its pool was empty
    kPrefilledHandleNodeVersion = 11,  // the playable nodes made at start-up
    kNullPlayableHandleVersion = 10,
    kNullGraphHandleVersion = 69,
    kNullOutputHandleVersion = 69,
};

template<class Target, int32_t NullVersion>
struct DirectorHandle
{
    DirectorHandleNode* node = nullptr;
    int32_t version = NullVersion;

    bool IsValid() const { return node != nullptr && node->version == version; }
    // The target while the handle is valid, else null.
    Target* Resolve() const { return IsValid() ? static_cast<Target*>(node->target) : nullptr; }
    bool operator==(const DirectorHandle& other) const { return node == other.node && version == other.version; }
};

struct PlayableHandle : DirectorHandle<Playable, kNullPlayableHandleVersion> {};
struct PlayableGraphHandle : DirectorHandle<PlayableGraph, kNullGraphHandleVersion> {};
struct PlayableOutputHandle : DirectorHandle<PlayableOutput, kNullOutputHandleVersion> {};
static_assert(sizeof(PlayableHandle) == 16 && __builtin_offsetof(PlayableHandle, version) == 8,
              "the managed PlayableHandle reads the node at 0 and the version at 8");

// One kind's pool of nodes: a lock-free stack, safe from any thread. Nodes live in the
// Director label.
class DirectorHandlePool
{
public:
    constexpr DirectorHandlePool() = default;
    DirectorHandlePool(const DirectorHandlePool&) = delete;
    DirectorHandlePool& operator=(const DirectorHandlePool&) = delete;

    // A pooled node, or a new one of version kNewHandleNodeVersion, aimed at target.
    DirectorHandleNode* Take(void* target);
    // Clears the target, moves the version on and pools the node; null is ignored.
    void Release(DirectorHandleNode* node);
    // Pools count new nodes of the given version.
    void Fill(int count, int32_t version);
    // Frees every pooled node (shut-down).
    void FreeAll();

private:
    AtomicStack m_Free;
};

// The handle of an object that keeps its node in *node, creating the node on first use.
template<class Handle>
Handle MakeDirectorHandle(DirectorHandleNode*& node, DirectorHandlePool& pool, void* target)
{
    if (node == nullptr)
        node = pool.Take(target);
    Handle handle;
    handle.node = node;
    handle.version = node->version;
    return handle;
}
