#include "Runtime/Textures/SparseTexture.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"

MORVA_ATTACH_CLASS(SparseTexture, 171);

void SparseTexture::UnloadFromGPU(bool)
{
    if (!m_Created)
        return;
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->DeleteTexture(m_TexID);
    m_Created = false;
}

void SparseTexture::CleanupBeforeDestroy()
{
    UnloadFromGPU(true);
    Super::CleanupBeforeDestroy();
}

template<class TransferFunction>
void SparseTexture::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    if constexpr (!TransferFunction::IsRemapPPtrTransfer())
    {
        int32_t mipCount = m_MipCount;
        transfer.Transfer(m_Width, "m_Width");
        transfer.Transfer(m_Height, "m_Height");
        transfer.Transfer(mipCount, "m_MipCount");
        transfer.Transfer(m_Format, "m_Format");
        transfer.Transfer(m_ColorSpace, "m_ColorSpace");
        transfer.Transfer(m_TextureSettings, "m_TextureSettings");
        if constexpr (TransferFunction::IsReading())
            SetMipCount(mipCount < 1 ? 1 : mipCount);
    }
}

MORVA_IMPLEMENT_TRANSFERS(SparseTexture)
