#pragma once
// [SECTION] Avatar: the asset describing the skeleton an Animator drives.
// It owns one baked kinetra::AvatarConstant (skeleton, poses, optional human, root motion),
// every block of which lives in the avatar's chained allocator (block 4096), and the table
// from path IDs back to transform paths ("m_TOS"; the root's path is "" with ID 0, a deeper
// transform's ID the CRC-32 of "Child/Grandchild").
//
// Stored form, after "m_Name": "m_AvatarSize" (meta flag 0x4), "m_Avatar" (the constant's
// blob), "m_TOS" (NameTable.h). A read takes the size first and reserves it (bounded by
// the bytes left) as one block, so a correct size costs one allocation. The remap visits the
// name only: the constant holds no references.
//
// Stored constants are outside input. After a read, CheckConsistency repairs a human index
// array of the wrong length (one entry per human node: the first avatar node with its ID,
// -1 for none) and then validates the constant; one that fails is dropped (logged) and the
// avatar is an empty one (no constant, not human). An Animator linked into the dependents
// hears "OnDidModifyAvatar" after a load and before the avatar goes.

#include <stdint.h>

#include "Runtime/Animation/Data/NameTable.h"
#include "Runtime/Core/Memory/KinetraAllocator.h"
#include "Runtime/Objects/BaseObjects/DependentList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"

namespace kinetra
{
    struct AvatarConstant;
}

class Avatar : public NamedObject
{
    MORVA_OBJECT_CLASS(Avatar, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 90 };
    // An avatar blob takes at most this much memory per stored byte (8-byte links and
    // alignment where the stream has 4-byte counts); a read reserves the stored size up to
    // this multiple of the bytes left.
    enum : uint32_t { kBlobBytesPerStoredByte = 8 };

    explicit Avatar(MemLabelIdentifier label = kMemAnimation, CreationMode mode = kCreateObjectDefault);
    ~Avatar() override;
    Avatar(const Avatar&) = delete;
    Avatar& operator=(const Avatar&) = delete;

    // Repairs and validates a freshly read constant (once per read).
    void CheckConsistency() override;
    // Checks a read constant that CheckConsistency has not seen, then tells the dependents.
    void AwakeAfterLoad(int mode) override;
    void CleanupBeforeDestroy() override;

    const kinetra::AvatarConstant* GetAvatarConstant() const { return m_Avatar; }
    bool IsHuman() const;
    const AnimationNameTable& GetTOS() const { return m_TOS; }
    uint32_t GetAvatarSize() const { return m_AvatarSize; }
    DependentList& GetDependents() { return m_Dependents; }

    // For builders: adopt a constant made in GetAllocator (checked as a read one is).
    kinetra::memory::ChainedAllocator& GetAllocator() { return m_Allocator; }
    void SetAvatarConstant(kinetra::AvatarConstant* avatar, uint32_t size);
    AnimationNameTable& GetTOS() { return m_TOS; }

private:
    void RepairHumanSkeletonIndexArray();

    kinetra::memory::ChainedAllocator m_Allocator;
    kinetra::AvatarConstant* m_Avatar = nullptr;  // in m_Allocator
    AnimationNameTable m_TOS;
    uint32_t m_AvatarSize = 0;
    DependentList m_Dependents;
    bool m_NeedsCheck = false;
};
