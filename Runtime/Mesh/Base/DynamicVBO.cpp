#include "Runtime/Mesh/Base/DynamicVBO.h"

namespace
{
    constinit uint32_t s_DynamicVBOFrame = 0;
}

DynamicVBO::~DynamicVBO() = default;

void DynamicVBO::SetRenderThreadFrame(uint32_t frame)
{
    m_ChunkCounter = 0;
    m_RenderThreadFrame = frame + 1;
}

uint32_t GetNextDynamicVBOFrame()
{
    return __atomic_add_fetch(&s_DynamicVBOFrame, 1u, __ATOMIC_RELAXED);
}
