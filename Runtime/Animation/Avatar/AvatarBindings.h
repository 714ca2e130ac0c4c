#pragma once
// [SECTION] Avatar transform bindings: which transforms of an animated hierarchy stand for
// which nodes of an avatar's skeleton, guarded against the transforms' destruction.
// The animator's binding step builds one (BindSkeletonTransforms with a transform hierarchy,
// BindExposedTransforms for an optimised one, whose root's direct children are the only
// transforms) and its unbinding step destroys it. Destroying a bound transform clears its
// slot through the object event callback the binding registers on it.
//
// Path ID of a transform: the CRC-32 of its path below the binding root, the names from the
// root's child down joined by "/"; the root's is 0. AppendPathHash carries the running value
// down the walk.
//
//   AvatarTransformBinding* binding = BindSkeletonTransforms(root, avatar, allocator);
//   ... binding->boundTransforms[node] (null where nothing is bound) ...
//   DestroyAvatarTransformBinding(binding, allocator);
//
// Main thread only (transform destruction calls back on it).

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class Transform;

namespace kinetra
{
namespace memory { class Allocator; }
    struct AvatarConstant;
    struct Skeleton;
    struct SkeletonPose;
    struct ValueArray;
    struct ValueArrayConstant;
    template<class T> class OffsetPtr;
}

// [SECTION] Path IDs
enum : uint32_t { kPathHashStart = 0xFFFFFFFFu };  // the running value of the root

// The running value continued by "/" (unless it is still kPathHashStart) and name.
uint32_t AppendPathHash(uint32_t running, const char* name);

struct TransformPathRecord
{
    uint32_t pathID;
    Transform* transform;
    int32_t index;  // the matching skeleton node or name position, -1 for none
};

// Appends a record for transform (path ID ~running) and then those of its children, depth
// first, parent before children. useSkeleton: index is the first avatar skeleton node with
// that ID; otherwise the first position in the avatar's name ID array.
void CollectTransformPathIDs(Transform& transform, uint32_t running, dynamic_array<TransformPathRecord>& records,
                             const kinetra::AvatarConstant& avatar, bool useSkeleton);

// [SECTION] Bindings
enum : uint32_t { kAvatarBindingBound = 3 };  // flags when at least one transform was bound

struct ExposedTransformEntry
{
    Transform* transform;   // a direct child of the root; null once destroyed
    int32_t nameIndex;      // in the avatar's name ID array, -1 when absent
    int32_t skeletonIndex;  // the skinned mesh's root bone node when found, else nameIndex
};

struct AvatarTransformBinding
{
    uint32_t skeletonNodeCount;             // 0 for exposed bindings or without skeleton
    Transform** boundTransforms;            // per skeleton node, null when unbound
    uint32_t flags;
    int32_t rootObjectID;                   // the root's game object, 0 when none or exposed
    uint32_t exposedCount;
    ExposedTransformEntry* exposedTransforms;
    kinetra::SkeletonPose* skeletonPose;    // local pose of the bound transforms; null for 0 nodes
};

// The human bones and the ancestors of the first one, bound to the first transform in walk
// order whose path ID is their node's; the pose takes the bound transforms' local position
// and rotation. An avatar without human bones binds nothing.
AvatarTransformBinding* BindSkeletonTransforms(Transform& root, const kinetra::AvatarConstant& avatar,
                                               kinetra::memory::Allocator& allocator);
// The root's direct children that name a skeleton node, by their own path ID or by their
// skinned mesh's root bone.
AvatarTransformBinding* BindExposedTransforms(Transform& root, const kinetra::AvatarConstant& avatar,
                                              kinetra::memory::Allocator& allocator);
// Null does nothing.
void DestroyAvatarTransformBinding(AvatarTransformBinding* binding, kinetra::memory::Allocator& allocator);

// [SECTION] Skeleton value output: where each skeleton node's animated values lie.
struct SkeletonValueOutput
{
    kinetra::ValueArrayConstant* valueConstant;  // the first n value descriptions
    kinetra::ValueArray* values;
    int32_t* nodeValueIndices;                   // per node position, rotation, scale; -1 at creation
    const void* bindingConstant;                 // the runtime's constant it was made for
};

SkeletonValueOutput* CreateSkeletonValueOutput(const void* bindingConstant, const kinetra::ValueArrayConstant& valueConstant,
                                               uint32_t valueCount, const kinetra::OffsetPtr<kinetra::Skeleton>& skeleton,
                                               kinetra::memory::Allocator& allocator);
// Null does nothing.
void DestroySkeletonValueOutput(SkeletonValueOutput* output, kinetra::memory::Allocator& allocator);

// [SECTION] Generic transform output: the animator's transform entries that curves without
// an avatar drive, three arrays of them (positions, rotations, scales). The runtime
// registers callback with the output as user data on every entry's transform.
typedef void (*GenericOutputCallback)(void* userData, class Object* object, int eventKind);

struct alignas(8) GenericTransformEntry
{
    Transform* transform;
    int32_t valueIndex;
    uint8_t reserved[20];
};
static_assert(sizeof(GenericTransformEntry) == 32, "the runtime's entries are 32 bytes");

struct GenericTransformOutput
{
    enum { kArrayCount = 3 };
    uint32_t counts[kArrayCount];
    GenericTransformEntry* entries[kArrayCount];
    GenericOutputCallback callback;
};

// Removes the callbacks from every non-null transform, before the output is freed.
void UnregisterGenericOutputCallbacks(GenericTransformOutput& output);
