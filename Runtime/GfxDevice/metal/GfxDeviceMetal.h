#pragma once
// [SECTION] GfxDeviceMetal: the graphics device over the Metal layer, and the back end's
// functions for the shell.
// The device keeps one command buffer per frame, opens render passes only when something
// draws (a clear before the first draw becomes the pass's load actions), sends state
// lazily (pipeline when it changed, depth-stencil and raster state when dirty, textures
// when their id changed) and presents through the shell: BeginFrame asks the shell for the
// frame's drawable and aliases the back-buffer records over the shell's surfaces;
// PresentFrame hands the statistics to the shell, lets it schedule the drawable and
// commits, blocking while four committed frames are unfinished.
//
//   GfxDevice* device = CreateGfxDeviceMetal();   // null without a Metal device
//   device->BeginFrame(); ... device->EndFrame(); device->PresentFrame(-1);
//
// The device runs on one thread at a time (the render thread behind the recording client,
// else the main thread); command-buffer completion runs on the GPU's thread and touches
// only the completed-frame number and the frame semaphore.
//
// Index: [SECTION] Device, Shell surfaces.

#include <stdint.h>

#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"

namespace mtl
{
    class Buffer;
    class CommandBuffer;
    class Device;
    class RenderCommandEncoder;
    class ComputePipelineState;
    class RenderPipelineState;
    class Texture;
}
class BufferMetal;
class ConstantBlockRing;
class GpuProgramMetal;
class ImageBuffer;
class MetalDeviceContext;
class MetalFinalBlit;
class MetalSamplerCache;
class MetalScratchBuffer;
class MetalStateCaches;
class VertexDeclarationCacheMetal;
class VertexDeclarationMetal;
struct BuiltinMatrixSlots;
struct MetalComputeProgram;
struct MetalPipelineKey;
struct RenderSurfaceMetal;

// [SECTION] Device
// Null, with nothing constructed, when the shell has no Metal device.
GfxDevice* CreateGfxDeviceMetal();
class GfxDeviceMetal;
// The real device when it is the Metal device, else null.
GfxDeviceMetal* GetRunningMetalDevice();

class GfxDeviceMetal : public GfxThreadableDevice
{
public:
    explicit GfxDeviceMetal(mtl::Device* device);
    ~GfxDeviceMetal() override;

    // Lifetime and state
    void InvalidateState() override;
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override { m_BlendState = state; }
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable ? 1 : 0; }
    bool GetSRGBWrite() override { return m_SRGBWrite != 0; }
    void SetInvertCulling(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() const override { return m_FillMode != 0; }
    void SetOddNegativeScale(bool oddNegativeScale) override;

    // Viewport, scissor and textures
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override { return m_SavedViewport; }
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_ScissorOn != 0; }
    RectInt GetScissorRect() const override { return m_SavedScissor; }
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMaps, int colorSpace, int compareMode) override;

    // Shaders
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShadersMainThread(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties,
                              const void* parameterData) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(Pictrix::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void BeforeDrawCall() override;

    // Buffers and draws
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t mode) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration,
                     uint32_t channelMask) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                             VertexDeclaration* vertexDeclaration, int topology, ComputeBufferID argsBuffer,
                             uint32_t argsOffset) override;
    void DrawProcedural(int topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset) override;
    void DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount) override;
    void DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer,
                                       uint32_t offset) override;

    // Render surfaces
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override { return m_ActiveSetup.depth; }
    int GetActiveRenderTargetCount() const override { return m_ActiveSetup.colorCount; }
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int GetRenderSurfaceSize(bool colorSurface) const override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

    // Textures
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                            TextureID destination, int destinationElement, int destinationMip,
                            int destinationMipCount) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceMipCount, int sourceX,
                           int sourceY, int width, int height, TextureID destination, int destinationElement,
                           int destinationMip, int destinationX, int destinationY) override;
    bool CaptureScreenshotSupported() const override { return true; }
    void SetTextureName(TextureID texture, const char* name) override;
    void* GetNativeTexturePointer(TextureID texture) override;

    // Frame
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int eye) override;
    bool IsValidState() override { return true; }
    void Finish() override {}
    void ReloadResources() override {}
    void ReservedThreadableHook(bool) override {}
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                       int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y, int width,
                               int height) override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void* GetNativeDevice() override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    int GetActiveDisplay() const override { return 0; }
    int SetActiveDisplay(int) override { return 0; }
    DynamicVBO* CreateDynamicVBO() override;

    // Compute buffers
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) override;

    // Compute programs and random-write targets
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers) override;
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask, const uint8_t* data,
                                      const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void BeginComputeEncoding(ComputeProgram* program) override;
    void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override { return m_RandomWriteHighest != -1; }
    int GetHighestRandomWriteIndex() const { return m_RandomWriteHighest; }

    // Metal operations of the other parts.
    // The frame's command buffer, made when there is none (queue refreshed from the shell).
    mtl::CommandBuffer* EnsureCommandBuffer();
    mtl::CommandBuffer* GetCurrentCommandBuffer() const;
    // The open pass's encoder, opened from the active setup when none is.
    mtl::RenderCommandEncoder* EnsureRenderPass();
    mtl::RenderCommandEncoder* GetRenderEncoder() const;
    void EndRenderPass();
    bool IsPassOpen() const { return m_PassOpen; }
    const RenderTargetSetup& GetActiveSetup() const { return m_ActiveSetup; }
    MetalDeviceContext& GetContext() { return *m_Context; }
    mtl::Device* GetMetalDevice() const { return m_Device; }
    RenderSurfaceMetal* GetBackBufferColorRecord() { return m_BackBufferColorRecord; }
    RenderSurfaceMetal* GetBackBufferDepthRecord() { return m_BackBufferDepthRecord; }
    // Binds a registered texture with its sampler; false for an id without a texture.
    bool BindTexture(int stage, int textureIndex, int samplerIndex, TextureID texture);
    MetalSamplerCache& GetSamplerCache() { return *m_Samplers; }
    int GetLastBegunFrame() const { return m_LastBegunFrame; }
    // The final blits of texture copies and of the shell (null before first use).
    MetalFinalBlit* GetCopyBlit() const { return m_CopyBlit; }
    MetalFinalBlit* GetShellBlit() const { return m_ShellBlit; }

    // The shell's display textures and surfaces.
    // The holder's id (a new one when it has none and a texture is given) gets the texture.
    TextureID EnsureTextureID(TextureID* holder, mtl::Texture* texture);
    void RegisterDisplayTexture(TextureID id, mtl::Texture* texture);
    // A 4 x 4 texture under the id on first use (bilinear, clamped).
    void PlaceholderTexture(TextureID id);
    // Fills the surface (allocated on the current device when null) and the real device's
    // record; with flag 0x40 the records are texture-less.
    RenderSurfaceBase* SetupExternalSurface(RenderSurfaceBase* surface, bool isColor, int dimension, TextureID texture,
                                            uint64_t pixelFormat, uint32_t flags, int width, int height, int samples);
    // After the surface changed: a depth surface's single-sample fallbacks are made again
    // at its present size (colour surfaces keep the shell's resolve texture).
    void RecreateSurfaceExtraBuffers(RenderSurfaceBase* surface);
    // The shell's copy of a texture into another through the final blit.
    void FinalBlitToTexture(mtl::Texture* source, mtl::Texture* destination);

private:
    enum { kStageSlots = 6 };  // shader stages 0 (compute) to 5
    bool ReadPixels(RenderSurfaceBase* surface, int x, int y, int width, int height, ImageBuffer& out);
    void CopyTextures(TextureID source, int sourceElement, int sourceMip, int mipCount, int elementCount, int x, int y,
                      int width, int height, TextureID destination, int destinationElement, int destinationMip,
                      int destinationX, int destinationY, bool region);
    void CommitFrame();
    void StartFrameCommandBuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void BindRenderTargets(const RenderTargetSetup& setup);
    void BeginRenderPass(uint32_t clearFlags, const float color[4], float depth, uint32_t stencil);
    void ApplyViewport();
    void ApplyScissor();
    RectInt FlipForBackBuffer(const RectInt& rect) const;
    void ResetToBackBuffer();
    void CreateDepthFallbacks(RenderSurfaceMetal* surface, int depthFormat);
    // The pipeline for the draw (null: skip it) and the state sent before it.
    mtl::RenderPipelineState* PrepareDraw(VertexDeclarationMetal* declaration, const VertexStreamSource* streams,
                                          int streamCount, uint32_t channelMask);
    void SendDepthStencil(mtl::RenderCommandEncoder* encoder, const DeviceDepthState* depth,
                          const DeviceStencilState* stencil, uint32_t stencilRef, bool hasDepth, bool hasStencil);
    void BindStreams(const VertexStreamSource* streams, int streamCount, uint32_t baseVertex);
    void CountDraw(int topology, uint32_t elements, uint32_t vertices, uint32_t instances);
    void UploadTexture(TextureID texture, int dimension, int format, const uint8_t* data, size_t size,
                       size_t sliceSize, int width, int height, int depth, int mipCount, int colorSpace);
    void BindRandomWriteTargets();
    void SetRandomWriteTarget(int index, TextureID texture, ComputeBufferID buffer);
    void DrawClearQuad(uint32_t flags, const float color[4], float depth, uint32_t stencil);
    void DestroyClearShader();
    // The key's target part: colour, depth and stencil formats and the sample count.
    void FillTargetKey(MetalPipelineKey& key, bool& hasDepth, bool& hasStencil) const;

    mtl::Device* m_Device;  // retained
    MetalDeviceContext* m_Context;
    MetalScratchBuffer* m_ScratchAllocator;
    ConstantBlockRing* m_ConstantRing;
    MetalStateCaches* m_Caches;
    MetalSamplerCache* m_Samplers;
    VertexDeclarationCacheMetal* m_VertexDeclarations;
    Semaphore m_FrameSemaphore;

    GpuProgramMetal* m_Programs[kStageSlots];
    const GpuProgramParameters* m_Parameters[kStageSlots];

    const DeviceBlendState* m_BlendState;
    const DeviceRasterState* m_RasterState;
    const DeviceDepthState* m_DepthState;
    const DeviceStencilState* m_StencilState;
    int m_StencilRef;
    uint8_t m_RasterDirty;
    uint8_t m_DepthStencilDirty;
    uint8_t m_FillMode;
    uint8_t m_OddNegativeScale;
    uint8_t m_ScissorOn;
    uint8_t m_TexturesDirty;
    int m_SRGBWrite;
    mtl::RenderPipelineState* m_CurrentPipeline;
    mtl::ComputePipelineState* m_CurrentComputePipeline;
    MetalComputeProgram* m_ComputeProgram;
    TextureID m_RandomWriteTextures[8];
    ComputeBufferID m_RandomWriteBuffers[8];
    int m_RandomWriteHighest;
    BuiltinMatrixSlots* m_BuiltinSlots;
    TextureID m_BoundTextures[kStageSlots][32];
    bool m_PipelineNeedsDefaultStream;
    int m_FirstVertexBufferIndex;

    mtl::Buffer* m_DefaultAttributeBuffer;  // four floats 1.0
    int m_LastBegunFrame;
    RectInt m_SavedViewport;
    RectInt m_SavedScissor;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    RenderTargetSetup m_ActiveSetup;
    bool m_PassOpen;
    RenderSurfaceMetal* m_BackBufferColorRecord;
    RenderSurfaceMetal* m_BackBufferDepthRecord;

    // The drawn clear's pipeline per colour format and state (made on first use).
    struct ClearShader;
    ClearShader* m_Clear;
    MetalFinalBlit* m_CopyBlit;
    MetalFinalBlit* m_ShellBlit;
};

// [SECTION] Shell surfaces
// Each also appends its call to the back-end record (GfxBackEndRecord.h).
// After the surface changed: the running Metal device's extra buffers of the surface
// (RecreateSurfaceExtraBuffers); nothing without one.
void MetalBackEndRecreateSurfaceExtraBuffers(void* surface);

// Surfaces over the shell's Metal textures. Colour: the texture and the texture it
// resolves into (null: none); depth: the depth and the stencil texture. A non-null
// surface is updated in place (its previous references released); else a new one is made.
RenderSurfaceBase* MetalCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, mtl::Texture* texture,
                                            mtl::Texture* secondTexture, int width, int height, int samples);
RenderSurfaceBase* MetalCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                 int samples);
// Releases the references and frees the record.
void MetalDestroyRenderSurface(RenderSurfaceBase* surface);
mtl::Texture* MetalSurfaceTexture(const RenderSurfaceBase* surface);
mtl::Texture* MetalSurfaceSecondTexture(const RenderSurfaceBase* surface);
uint64_t MetalSurfacePixelFormat(const RenderSurfaceBase* surface);
int MetalLiveSurfaceCount();

// The copy of a rendered target onto the screen's surfaces: the running Metal device's
// drawn blit (nothing without one).
void MetalBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth);
// The running Metal device's command buffer of the frame being recorded; null without one.
mtl::CommandBuffer* GetCurrentRenderCommandBuffer();
