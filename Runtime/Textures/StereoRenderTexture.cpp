/*
 * Takes one or two temporary render textures from the buffer pool and hands them back, with
 * m_Allocated as the guard against a second Allocate or an unmatched Release, and unregisters a
 * native texture from the device when its object is destroyed.
 */
#include "Runtime/Textures/StereoRenderTexture.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Renderers/RenderBufferManager.h"

MORVA_ATTACH_CLASS(LowerResBlitTexture, 1480428607);

StereoRenderTexture::~StereoRenderTexture()
{
    // Release reports an error when nothing is held, so an unused object skips it.
    if (m_Allocated)
        Release();
}

void StereoRenderTexture::Allocate(const RenderTextureDesc& desc)
{
    if (m_Allocated)
    {
        ErrorString("StereoRenderTexture already allocated.");
        return;
    }
    m_Allocated = true;
    RenderBufferManager& pool = GetRenderBufferManager();
    RenderTextureDesc first = desc;
    m_First = pool.GetTempBufferFromDesc(first);
    RenderTextureDesc second = desc;
    m_Second = desc.vrUsage == 1 ? pool.GetTempBufferFromDesc(second) : nullptr;
}

void StereoRenderTexture::Release()
{
    if (!m_Allocated)
    {
        ErrorString("Can't release a temp StereoRenderTexture that is not allocated.");
        return;
    }
    RenderBufferManager& pool = GetRenderBufferManager();
    pool.ReleaseTempBuffer(m_First);
    if (m_Second != nullptr)
        pool.ReleaseTempBuffer(m_Second);
    // From here GetEye answers null and a later Allocate starts afresh.
    m_First = m_Second = nullptr;
    m_Allocated = false;
}

void LowerResBlitTexture::CleanupBeforeDestroy()
{
    if (GfxDevice* device = GetUncheckedGraphicsDevice())
        device->UnregisterNativeTexture(m_TexID);
    Super::CleanupBeforeDestroy();
}
