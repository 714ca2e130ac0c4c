/*
 * Keeps a weight per body part and a list of weighted transform paths, and tells its dependents
 * after each load. Neither holds object references, so the remap transfer skips both.
 */
#include "Runtime/Animation/Avatar/AvatarMask.h"

#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(AvatarMask, 319);

template<class TransferFunction>
void TransformMaskElement::Transfer(TransferFunction& transfer)
{
    transfer.Transfer(m_Path, "m_Path");
    // The path has a variable length; the padding puts the weight back on an aligned offset.
    transfer.Align();
    transfer.Transfer(m_Weight, "m_Weight", kReadOnlyInEditorMask);
}

AvatarMask::AvatarMask(MemLabelIdentifier label, CreationMode mode)
    : NamedObject(label, mode), m_Mask(label), m_Dependents(this, label)
{
    // Every part starts at 1, the same answer GetBodyPart gives for a part without an entry.
    m_Mask.resize(kBodyPartCount, 1u);
}

void AvatarMask::Reset()
{
    Super::Reset();
    // A new array, because resizing the old one would keep its changed weights.
    m_Mask = dynamic_array<uint32_t>(GetMemoryLabel());
    m_Mask.resize(kBodyPartCount, 1u);
    m_Elements.clear();
}

void AvatarMask::AwakeAfterLoad(int mode)
{
    Super::AwakeAfterLoad(mode);
    m_Dependents.SendMessage(EngineMessages::OnDidModifyMotion);
}

void AvatarMask::CleanupBeforeDestroy()
{
    // Drops the links without sending a message.
    m_Dependents.Clear();
    Super::CleanupBeforeDestroy();
}

uint32_t AvatarMask::GetBodyPart(uint32_t part) const
{
    // A stored mask may have another length: with 10 entries, part 12 answers 1.
    return part < kBodyPartCount && part < m_Mask.size() ? m_Mask[part] : 1u;
}

template<class TransferFunction>
void AvatarMask::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
        return;
    else if constexpr (TransferFunction::IsTypeTreeTransfer())
    {
        // The flag sits on the element node, which the plain array transfer leaves bare.
        transfer.BeginTransfer("m_Mask", "vector", &m_Mask, kNoMetaFlags);
        transfer.BeginArrayTransfer("Array", "Array", nullptr, kNoMetaFlags);
        uint32_t part = 0;
        // The local only describes the element's type; no weight is read or written.
        transfer.Transfer(part, "data", kReadOnlyInEditorMask);
        transfer.EndArrayTransfer();
        transfer.EndTransfer();
    }
    else
        transfer.Transfer(m_Mask, "m_Mask");
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Elements, "m_Elements");
}

MORVA_IMPLEMENT_TRANSFERS(AvatarMask)
