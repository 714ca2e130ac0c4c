#include "Runtime/Renderers/RenderBufferManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/RenderTexture.h"

namespace
{
    constinit RenderBufferManager* s_RenderBufferManager = nullptr;
}

void RenderBufferManager::ReleaseTemporaryBuffers(int framesUnused)
{
    ++m_ReleaseCallCount;
    m_LastFramesUnused = framesUnused;
}

RenderTexture* RenderBufferManager::GetTempBuffer(const RenderTextureDesc& desc)
{
    RenderTexture* texture = MORVA_NEW(RenderTexture, kMemTexture)(kMemTexture, kCreateObjectDefault);
    texture->AssignNewInstanceID();
    texture->SetHideFlags(61);  // hidden and never saved
    texture->SetRenderTextureDesc(desc);
    texture->AwakeAfterLoad(0);
    return texture;
}

void RenderBufferManager::ReleaseTempBuffer(RenderTexture* texture)
{
    if (texture != nullptr)
        DeleteObjectInternal(texture);
}

void InitializeRenderBufferManager()
{
    if (s_RenderBufferManager == nullptr)
        s_RenderBufferManager = MORVA_NEW(RenderBufferManager, kMemRenderer)();
}

void CleanupRenderBufferManager()
{
    MORVA_DELETE(s_RenderBufferManager, kMemRenderer);
    s_RenderBufferManager = nullptr;
}

RenderBufferManager* GetRenderBufferManagerPtr()
{
    return s_RenderBufferManager;
}

RenderBufferManager& GetRenderBufferManager()
{
    return *s_RenderBufferManager;
}
