#include "Runtime/Objects/Persistence/PreloadData.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(PreloadData, 150);

template<class TransferFunction>
void PreloadData::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        transfer.Transfer(m_Assets, "m_Assets");
    }
    else
    {
        // The name is NamedObject's; it has no transfer of its own yet.
        SharedString& name = const_cast<SharedString&>(GetNameString());
        transfer.Transfer(name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Assets, "m_Assets");
        transfer.Transfer(m_Dependencies, "m_Dependencies");
    }
}

MORVA_IMPLEMENT_TRANSFERS(PreloadData)
