#include "Runtime/Shaders/ComputeShader.h"

#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(ComputeShader, 72);

template<class TransferFunction>
void ComputeShader::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
        transfer.Transfer(m_Variants, "variants");
}

MORVA_IMPLEMENT_TRANSFERS(ComputeShader)
