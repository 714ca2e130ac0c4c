#include "Runtime/Renderers/RenderBufferManager.h"

#include "Runtime/Core/Memory/MemoryManager.h"

namespace
{
    constinit RenderBufferManager* s_RenderBufferManager = nullptr;
}

void RenderBufferManager::ReleaseTemporaryBuffers(int framesUnused)
{
    ++m_ReleaseCallCount;
    m_LastFramesUnused = framesUnused;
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
