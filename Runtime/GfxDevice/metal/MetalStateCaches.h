#pragma once
// [SECTION] The Metal back end's state descriptions, pipeline and depth-stencil caches.
// Metal fixes blending, attachment formats, sample count and the vertex layout inside an
// immutable render pipeline state, and depth and stencil tests inside a depth-stencil
// state, while the engine sets these piecemeal. The device therefore keeps canonical
// copies of the engine's state descriptions (equal bytes, same pointer) and builds Metal
// state objects on demand from flat byte keys, caching every one (failures included) for
// the device's lifetime.
//
//   const DeviceBlendState* blend = caches.CreateBlendState(description);
//   MetalPipelineKey key;  key.vertexProgram = vs; ... key.blendState = blend;
//   mtl::RenderPipelineState* pipeline = caches.GetRenderPipeline(key);  // null: skip the draw
//
// Render thread.
//
// Index: [SECTION] Declarations, Keys, Tables, Caches.

#include <stdint.h>
#include <string.h>

#include <map>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VertexDeclaration.h"

namespace mtl
{
    class ComputePipelineState;
    class DepthStencilState;
    class Device;
    class Function;
    class RenderPipelineState;
}
class GpuProgramMetal;

// [SECTION] Declarations
// The Metal device's vertex declaration: the layout it was made for.
class VertexDeclarationMetal : public VertexDeclaration
{
public:
    explicit VertexDeclarationMetal(const VertexChannelLayout& layout) : m_Layout(layout) {}
    const VertexChannelLayout& GetLayout() const { return m_Layout; }

private:
    VertexChannelLayout m_Layout;
};

// [SECTION] Keys
// Zero-filled at construction and compared byte for byte; no implicit padding. Strides
// are 32-bit so that layouts with strides above 255 never share a pipeline.
struct MetalPipelineKey
{
    MetalPipelineKey() { memset(this, 0, sizeof(*this)); }

    uint64_t reserved;
    const GpuProgramMetal* vertexProgram;
    const GpuProgramMetal* fragmentProgram;
    const VertexDeclarationMetal* vertexDeclaration;
    const DeviceBlendState* blendState;
    uint32_t channelMask;
    uint32_t streamStrides[4];
    uint32_t padding0;
    int64_t colorFormats[kGfxMaxRenderTargets];  // 0 beyond the colour count
    int64_t depthFormat;
    int64_t stencilFormat;
    int32_t sampleCount;
    uint8_t depthWrite;
    uint8_t hasStencil;
    uint8_t needsDefaultStream;
    uint8_t padding1;
    int32_t firstVertexBufferIndex;  // buffer parameters + constant buffers of the vertex program
    uint32_t padding2;

    bool operator<(const MetalPipelineKey& other) const { return memcmp(this, &other, sizeof(*this)) < 0; }
};
static_assert(sizeof(MetalPipelineKey) == 160, "MetalPipelineKey has no implicit padding");

struct MetalDepthStencilKey
{
    MetalDepthStencilKey() { memset(this, 0, sizeof(*this)); }

    const DeviceDepthState* depthState;
    const DeviceStencilState* stencilState;
    uint8_t frontFaceFlip;
    uint8_t hasDepth;
    uint8_t hasStencil;
    uint8_t padding[5];

    bool operator<(const MetalDepthStencilKey& other) const { return memcmp(this, &other, sizeof(*this)) < 0; }
};
static_assert(sizeof(MetalDepthStencilKey) == 24, "MetalDepthStencilKey has no implicit padding");

// [SECTION] Tables
// Engine codes to Metal values; codes outside a table give its first entry's kind of
// neutral value (One, Add, Always, Keep).
uint32_t MetalBlendFactor(uint8_t code);
uint32_t MetalBlendOperation(uint8_t code);
uint32_t MetalStencilCompare(uint8_t code);
// The device renders with reversed depth: less becomes greater.
uint32_t MetalDepthCompare(uint8_t code);
uint32_t MetalStencilOperation(uint8_t code);
uint32_t MetalVertexFormat(uint8_t format, uint8_t dimension);
// The device's record for channels the geometry lacks: stream 4, offset 0, float, 4.
ChannelInfo MetalDefaultChannel();
// The key's colour count: up to the last colour format that is set.
int MetalPipelineColorCount(const MetalPipelineKey& key);

// [SECTION] Caches
class MetalStateCaches
{
public:
    explicit MetalStateCaches(mtl::Device* device);
    ~MetalStateCaches();  // releases every cached state
    MetalStateCaches(const MetalStateCaches&) = delete;
    MetalStateCaches& operator=(const MetalStateCaches&) = delete;

    // The canonical copy of the description: equal bytes give the same pointer.
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state);
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state);
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state);
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state);

    // Null when a program is missing (not cached) or creation failed (cached, logged once).
    mtl::RenderPipelineState* GetRenderPipeline(const MetalPipelineKey& key);
    mtl::ComputePipelineState* GetComputePipeline(mtl::Function* function);
    mtl::DepthStencilState* GetDepthStencilState(const MetalDepthStencilKey& key);

    // Erases the pipelines that use the program, then deletes it.
    void DestroyGpuProgram(GpuProgramMetal* program);
    // Erases the compute pipelines holding the state.
    void DestroyComputeProgram(const mtl::ComputePipelineState* state);

    size_t GetRenderPipelineCount() const { return m_RenderPipelines.size(); }
    size_t GetComputePipelineCount() const { return m_ComputePipelines.size(); }
    size_t GetDepthStencilCount() const { return m_DepthStencils.size(); }

private:
    template<class T> struct BytesLess
    {
        bool operator()(const T& a, const T& b) const { return memcmp(&a, &b, sizeof(T)) < 0; }
    };
    struct ComputeEntry
    {
        mtl::Function* function;  // retained
        mtl::ComputePipelineState* state;
    };

    mtl::Device* m_Device;  // retained
    std::map<GfxBlendState, DeviceBlendState, BytesLess<GfxBlendState>> m_BlendStates;
    std::map<GfxDepthState, DeviceDepthState, BytesLess<GfxDepthState>> m_DepthStates;
    std::map<GfxStencilState, DeviceStencilState, BytesLess<GfxStencilState>> m_StencilStates;
    std::map<GfxRasterState, DeviceRasterState, BytesLess<GfxRasterState>> m_RasterStates;
    std::map<MetalPipelineKey, mtl::RenderPipelineState*> m_RenderPipelines;
    std::map<uint64_t, ComputeEntry> m_ComputePipelines;  // by function address
    std::map<MetalDepthStencilKey, mtl::DepthStencilState*> m_DepthStencils;
};
