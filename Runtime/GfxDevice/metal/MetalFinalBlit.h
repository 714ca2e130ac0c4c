#pragma once
// [SECTION] The final blit: a texture drawn into a render target with filtering and format
// conversion, for the shell's copy of the engine's target onto the display and for texture
// copies between formats. The pipeline is made for the destination's pixel format and kept
// while the next destinations share it. Render thread.

#include <stdint.h>

namespace mtl
{
    class Buffer;
    class Function;
    class Library;
    class RenderPipelineState;
    class Texture;
}
class GfxDeviceMetal;

class MetalFinalBlit
{
public:
    MetalFinalBlit() = default;
    ~MetalFinalBlit();
    MetalFinalBlit(const MetalFinalBlit&) = delete;
    MetalFinalBlit& operator=(const MetalFinalBlit&) = delete;

    // The pipeline for the destination's pixel format (a failed pipeline is logged; the
    // blits then do nothing).
    void Prepare(GfxDeviceMetal& device, mtl::Texture* destination);
    // Draws source (slice and level) into the prepared destination's slice and level.
    void Blit(GfxDeviceMetal& device, mtl::Texture* source, uint32_t sourceSlice, uint32_t sourceLevel,
              uint32_t destinationSlice, uint32_t destinationLevel);

    mtl::RenderPipelineState* GetPipeline() const { return m_Pipeline; }
    int GetDrawCount() const { return m_Draws; }

private:
    mtl::Library* m_Library = nullptr;
    mtl::Function* m_Vertex = nullptr;
    mtl::Function* m_Fragment = nullptr;
    mtl::Buffer* m_Vertices = nullptr;
    mtl::Buffer* m_Indices = nullptr;
    mtl::RenderPipelineState* m_Pipeline = nullptr;
    mtl::Texture* m_Destination = nullptr;  // not retained: only for the next Blit
    uint64_t m_Format = 0;
    int m_Draws = 0;
};
