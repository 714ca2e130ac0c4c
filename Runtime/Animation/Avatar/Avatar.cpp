/*
 * Holds one baked constant and decides whether it may be used. A read or SetAvatarConstant stores
 * the pointer and raises m_NeedsCheck; CheckConsistency then repairs the human index array,
 * validates the result and clears m_Avatar if it is refused. The constant's blocks belong to
 * m_Allocator, so dropping a constant only clears the pointer. Users therefore have to expect a
 * null constant after any load.
 */
#include "Runtime/Animation/Avatar/Avatar.h"

#include <string.h>

#include "Runtime/Animation/Kinetra/AvatarConstant.h"
#include "Runtime/Animation/Kinetra/ConstantArrays.h"
#include "Runtime/Animation/Kinetra/Human.h"
#include "Runtime/Animation/Kinetra/Skeleton.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(Avatar, 90);

Avatar::Avatar(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_Allocator(kinetra::memory::ChainedAllocator::kDefaultBlockSize, label),
      m_Dependents(this, label)
{
}

Avatar::~Avatar()
{
    // The pointer leads into the allocator, so it is cleared before the reset frees the memory
    // behind it.
    m_Avatar = nullptr;
    m_Allocator.Reset();
}

bool Avatar::IsHuman() const
{
    // A human block alone is not enough: a skeleton with 0 nodes also answers false.
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull())
        return false;
    const kinetra::Skeleton* skeleton = m_Avatar->m_Human->m_Skeleton.Get();
    return skeleton != nullptr && skeleton->m_Count != 0;
}

void Avatar::SetAvatarConstant(kinetra::AvatarConstant* avatar, uint32_t size)
{
    m_Avatar = avatar;
    m_AvatarSize = size;
    m_NeedsCheck = true;
    // The check runs at once, so after this call GetAvatarConstant may already be null, while
    // m_AvatarSize keeps the given size.
    CheckConsistency();
}

void Avatar::RepairHumanSkeletonIndexArray()
{
    if (m_Avatar == nullptr || m_Avatar->m_Human.IsNull() || m_Avatar->m_Human->m_Skeleton.IsNull())
        return;
    const kinetra::Skeleton& human = *m_Avatar->m_Human->m_Skeleton;
    const uint32_t count = human.m_Count;
    // Only the length is compared. An array of the right length is kept as it is, and its entries
    // are left to validation.
    if (count == 0 || m_Avatar->m_HumanSkeletonIndexCount == count)
        return;
    int32_t* indices = static_cast<int32_t*>(m_Allocator.Allocate(sizeof(int32_t) * count, alignof(int32_t)));
    if (indices == nullptr)
        return;  // left as it is: validation refuses it
    const kinetra::Skeleton* avatarSkeleton = m_Avatar->m_AvatarSkeleton.Get();
    for (uint32_t i = 0; i < count; ++i)
    {
        indices[i] = -1;
        // Human IDs {7, 9, 5} against avatar IDs {0, 9, 7} give {2, 1, -1}.
        for (uint32_t j = 0; avatarSkeleton != nullptr && j < avatarSkeleton->m_Count; ++j)
        {
            if (avatarSkeleton->m_ID[j] == human.m_ID[i])
            {
                indices[i] = (int32_t)j;
                break;
            }
        }
    }
    // The old array stays in the allocator until its reset.
    m_Avatar->m_HumanSkeletonIndexArray.Set(indices);
    m_Avatar->m_HumanSkeletonIndexCount = count;
}

void Avatar::CheckConsistency()
{
    Super::CheckConsistency();
    if (!m_NeedsCheck)
        return;
    // Lowered before the work, so the call from AwakeAfterLoad costs nothing when the constant was
    // already checked.
    m_NeedsCheck = false;
    RepairHumanSkeletonIndexArray();
    const char* problem = nullptr;
    if (m_Avatar != nullptr && !kinetra::ValidateAvatarConstant(*m_Avatar, &problem))
    {
        ErrorString(Format("The avatar '%s' is refused: %s", GetName(), problem).c_str());
        m_Avatar = nullptr;  // its storage stays in the allocator until its reset
    }
}

void Avatar::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    CheckConsistency();
    m_Dependents.SendMessage(EngineMessages::OnDidModifyAvatar);
}

void Avatar::CleanupBeforeDestroy()
{
    m_Dependents.SendMessage(EngineMessages::OnDidModifyAvatar);
    Super::CleanupBeforeDestroy();
}

template<class TransferFunction>
void Avatar::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        kinetra::TransferConstantBlob(transfer, m_Allocator, m_Avatar, "m_Avatar", m_AvatarSize, "m_AvatarSize", kBlobBytesPerStoredByte,
                                      kReadOnlyInEditorMask);
        if constexpr (TransferFunction::IsReading())
        {
            m_NeedsCheck = true;
            // The raised flag does no harm with a null constant: both the repair and the
            // validation pass over it.
            if (transfer.GetCachedReader().IsOutOfBounds())
                m_Avatar = nullptr;  // the reader reported the corruption
        }
        TransferNameTable(transfer, m_TOS, "m_TOS");
    }
}

MORVA_IMPLEMENT_TRANSFERS(Avatar)
