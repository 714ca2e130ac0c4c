#pragma once
// [SECTION] DynamicVBO: the per-frame dynamic vertex and index buffer (first cut).
// A device makes one on first use (GfxDevice::GetDynamicVBO) and hands out chunks of it
// each frame. This cut holds the frame bookkeeping the device drives; the chunks come
// with the mesh code. Frames are numbered by GetNextDynamicVBOFrame.

#include <stdint.h>

class DynamicVBO
{
public:
    DynamicVBO() = default;
    virtual ~DynamicVBO();
    DynamicVBO(const DynamicVBO&) = delete;
    DynamicVBO& operator=(const DynamicVBO&) = delete;

    // The thread that executes the device's work has reached frame: chunk numbering
    // starts again for frame + 1.
    virtual void SetRenderThreadFrame(uint32_t frame);

    uint32_t GetRenderThreadFrame() const { return m_RenderThreadFrame; }
    uint32_t GetChunkCounter() const { return m_ChunkCounter; }

protected:
    uint32_t m_ChunkCounter = 0;
    uint32_t m_RenderThreadFrame = 0;
};

// The next frame number of the dynamic buffers: 1 on the first call, then one more on
// each. Any thread.
uint32_t GetNextDynamicVBOFrame();
