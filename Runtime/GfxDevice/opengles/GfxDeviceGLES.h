#pragma once
// The OpenGL ES device (GfxDeviceGLES, below) and its forwards to the shell.
//
// [SECTION] The OpenGL ES back end's forwards to the shell.

#include <stdint.h>

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/opengles/DeviceStateGLES.h"
#include "Runtime/GfxDevice/opengles/GLWrapperGLES.h"
// What the shell's entry points ask of the OpenGL ES back end: the framebuffers of a
// rendering surface and their installation (they reach the OpenGL ES device in use, and do
// nothing without one), the surface operations by index (recorded only: GfxBackEndRecord.h)
// and the context callback slot. The extension test is the active GL wrapper's
// (GLWrapperGLES.h). Main thread, or bracketed by the device's thread ownership.

void GlesBackEndCreateSurfaceFramebuffers(void* surface, void* secondSurface, int flags);
void GlesBackEndInstallSurface(void* surface);
void GlesBackEndSurfaceCall(int index, int value);

// The context callback slot; null until set.
void GlesBackEndSetContextCallback(void* function);
void* GlesBackEndGetContextCallback();

// [SECTION] The shell's context and present hooks, installed at process entry (the table
// is copied; null removes them). Each null entry keeps the device's own way: without the
// shell the device makes a master context of its own when none is current, moves it
// between threads itself, and presents straight to HostPresent with zeroed statistics.
struct GLESContextHooks
{
    // Init: the shell's context arrangement, whose context it leaves current. False fails Init.
    bool (*createMasterGraphicsContext)();
    bool (*isGraphicsContextValid)();
    // Writes whether the context was lost; answers whether it could tell.
    bool (*checkGraphicsContextLost)(bool* lost);
    // The context the device draws with, current on the calling thread (taking the device
    // on a thread, the master context asked for, first in the destructor).
    bool (*makeMasterContextCurrent)();
    void (*clearCurrentGraphicsContext)();
    void (*presentFrame)();
    // Last in the destructor: the shell's blit resources go while their context still lives.
    void (*releaseBackBufferBlitProgram)();
};
void GLESSetContextHooks(const GLESContextHooks* hooks);
const GLESContextHooks& GLESGetContextHooks();

// [SECTION] Surfaces over the shell's GL objects: records the device binds as they are
// (each call is also logged to the back-end record).
struct RenderSurfaceBase;
// texture or renderbuffer names the storage; a non-null surface is updated in place.
RenderSurfaceBase* GLESCreateRenderSurface(RenderSurfaceBase* surface, bool isColor, int dim, uint32_t texture,
                                           uint32_t renderbuffer, uint32_t format, int width, int height, int samples);
RenderSurfaceBase* GLESCreateStoragelessSurface(RenderSurfaceBase* surface, bool isColor, int width, int height,
                                                int samples);
void GLESDestroyRenderSurface(RenderSurfaceBase* surface);
void GLESAttachFramebuffer(RenderSurfaceBase* color, RenderSurfaceBase* depth, uint32_t framebuffer);
// The framebuffer a surface renders into (0: none or not a GL surface); its GL names.
uint32_t GLESSurfaceFramebuffer(const RenderSurfaceBase* surface);
uint32_t GLESSurfaceTexture(const RenderSurfaceBase* surface);
uint32_t GLESSurfaceRenderbuffer(const RenderSurfaceBase* surface);
// Registers a GL texture the shell made with the device in use; answers its texture id (an
// existing surface keeps its id), 0 without a device or texture.
TextureID GLESRegisterNativeTexture(RenderSurfaceBase* surface, uint32_t glTexture);
// Makes the pair the device's back buffer and current target and draws the source's texture
// over it with the program (the shell's present blit); without a device, a texture on the
// source or a built program only the call is recorded.
class BlitProgramGLES;
void GLESBlitToBackBuffer(RenderSurfaceBase* source, RenderSurfaceBase* color, RenderSurfaceBase* depth,
                          BlitProgramGLES* program);
int GLESLiveSurfaceCount();

// [SECTION] GfxDeviceGLES: the graphics device over the GL wrapper. It keeps the render
// state records and their current pointers (DeviceStateGLES), the framebuffer cache of the
// current context, and applies each change with the fewest GL calls: every state change is
// compared with the device's record first and again with the wrapper's cache. One thread
// only (the render thread behind a client, else the main thread).
//
//   GfxDevice* device = CreateGfxDeviceGLES(kGfxRendererOpenGLES3x);  // null when Init fails
//   device->SetBackBufferSurfaces(color, depth);  // the shell's framebuffer
//   device->Clear(kGfxClearColor, color, 1.0f, 0);


namespace host { class GLContext; }
class ContextMapGLES;
struct VertexDeclarationCacheGLES;
struct TextureGLES;
class FramebufferCacheGLES;
struct ColorRGBAf;
struct ComputeResourcesGLES;
class DataBufferGLES;
struct GpuProgramBuiltinMatrix;
struct ComputeBufferCounter;

// The GL names behind one render surface: a surface the device made for a render texture
// or one over the shell's objects (GLESCreateRenderSurface). framebuffer is the shell's
// framebuffer for a shell surface, 0 otherwise.
enum : uint32_t
{
    kSurfaceWithMips = 2,
    kSurfaceShadowComparison = 8,  // a depth texture sampled with comparison
    kSurfaceMipsAfterRendering = 0x82,  // with mips, made again after rendering into it
};

// Where the bound program reads one of the six object and camera matrices.
struct BuiltinMatrixUniformGLES
{
    bool used = false;
    const GpuProgramBuiltinMatrix* description = nullptr;
    int32_t uniformBufferIndex = -1;  // the constant buffer set's entry; -1 a plain uniform
};

struct RenderSurfaceGLES
{
    RenderSurfaceBase head;
    uint32_t texture;
    uint32_t renderbuffer;
    uint32_t format;  // GL internal format
    uint32_t framebuffer;
    int32_t row;      // format row, -1 none
    uint8_t external; // the GL objects belong to someone else
    uint8_t vrOwned;  // a VR provider supplied the colour storage: it is asked before it goes
    int32_t* refCount; // shared by clones of the surface (AssignRenderSurfaceTextureID)
};

class GfxDeviceGLES : public GfxThreadableDevice
{
public:
    GfxDeviceGLES();
    ~GfxDeviceGLES() override;

    // [SECTION] Lifetime and state
    void InvalidateState() override;
    void BeforeNativePluginCall() override;
    void AfterNativePluginCall() override;
    int GetDeviceLevel() const override;
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool) override {}
    void BlendBarrier() override;

    // [SECTION] Render states (RenderStatesGLES.cpp)
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetSRGBWrite(bool) override {}
    bool GetSRGBWrite() override { return false; }
    void SetInvertCulling(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool) override {}
    bool GetWireframe() const override { return false; }
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override { return m_State.m_ScissorEnabled; }
    RectInt GetScissorRect() const override;
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias,
                          bool hasMipMaps, int colorSpace, int compareMode) override;

    // [SECTION] Shaders
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    // Declares a constant buffer of the bound programs to the device's set.
    void SetConstantBufferInfo(int nameId, int size, const void* data) override;
    void SetShadersMainThread(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties,
                              const void* parameterData) override;
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(Pictrix::SubProgram* subProgram) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                              const uint8_t* const* values) override;

    // [SECTION] Buffers and draws
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t mode) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& channels) override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                     const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration,
                     uint32_t channelMask) override;
    // Without base-vertex draws the attributes stay as the last draw bound them.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                             VertexDeclaration* vertexDeclaration, int topology, ComputeBufferID argsBuffer,
                             uint32_t argsOffset) override;

    // [SECTION] Transform-feedback skinning (TransformFeedbackSkinningGLES.cpp): pose buffers
    // only with hasTransformFeedbackSkinning; jobs queue until one asks for the flush.
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    // Waits for the job computing the matrices first.
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones) override;
    void SkinOnGPU(const GPUSkinningInfo& info) override;

    // [SECTION] Render surfaces and targets
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    // The active target's depth blitted into depthSurface (with colorSurface when it has
    // colour); nothing without framebuffer blits or an active depth.
    void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int GetRenderSurfaceSize(bool colorSurface) const override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    // The clone shares the GL objects: they go with the last of the surfaces.
    void AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture) override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    // The colour attachment (0x8CE0) of a framebuffer of the current context; the same name
    // answers the same identifier, whose surfaces render into it and sample its texture.
    GfxExternalFramebuffer RegisterExternalFramebuffer(uint32_t nativeName, void* context,
                                                       uint32_t attachment) override;

    // [SECTION] Textures
    void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format,
                         int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y,
                                int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width,
                           int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth,
                         int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    // Forgets the record; the GL texture stays (its owner deletes it).
    void UnregisterNativeTexture(TextureID texture) override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                            TextureID destination, int destinationElement, int destinationMip,
                            int destinationMipCount) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceMipCount, int sourceX,
                           int sourceY, int width, int height, TextureID destination, int destinationElement,
                           int destinationMip, int destinationX, int destinationY) override;
    // sliceSize / faceSize: the bytes of one slice / face with all its mips.
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height,
                              int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width, int cubeCount,
                                int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    // {1, 1} when the GPU has no sparse textures or the size is not a multiple of the tile.
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount,
                                          int colorSpace) override;
    // dataStride: the bytes between rows of data (0: tight); short data is refused.
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize,
                                 int dataStride) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    bool CaptureScreenshotSupported() const override { return true; }

    // [SECTION] Frames
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int eye) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void Flush() override;
    void Finish() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ReloadResources() override;
    DynamicVBO* CreateDynamicVBO() override;
    void SetActiveContext(void* context) override;

    // [SECTION] Read-back and draw hooks
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                       int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y, int width,
                               int height) override;
    void BeforeDrawCall() override;
    int GetDefaultRenderTextureFormat() const override;
    int GetDefaultHDRRenderTextureFormat() const override;

    // [SECTION] Compute, random-write targets and barriers (ComputeGLES.cpp). Nothing
    // happens without compute support; unknown ids and null programs are skipped.
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    // Copies at most the buffer's count x stride bytes.
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    // code: the GLSL compute source.
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void ResolveComputeProgramResources(ComputeProgram* program, ComputeKernelRecord& kernel) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                           const void* data) override;
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                      const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                      const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset) override;
    void DrawProcedural(int topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset) override;
    void DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount) override;
    void DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer,
                                       uint32_t offset) override;

    // [SECTION] Own operations
    // Makes or adopts the context, initialises the wrapper for it and the state records.
    virtual bool Init(uint32_t level);

    // The shell's surfaces: a framebuffer for a colour/depth pair that has none, and the
    // pair made the back buffer.
    void CreateSurfaceFramebuffers(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    void InstallSurface(RenderSurfaceBase* color);
    // A GL texture the shell made gets a texture id (the surface's, else a new one) and a
    // record; 0 without either.
    TextureID RegisterExternalTexture(RenderSurfaceBase* surface, uint32_t glTexture);
    // The shell's GL objects as a surface (the record given, else one from
    // AllocRenderSurface): with flag kSurfaceCreationFailed a placeholder of the size with
    // one sample; otherwise the texture id, renderbuffer, format row, size (samples limited
    // to the caps') and back-buffer byte as given, the texture id's record sized like the
    // surface passed in (1 x 1 without one).
    struct ExternalSurfaceSize
    {
        int32_t width, height, depth, samples;
        uint8_t backBuffer;
    };
    RenderSurfaceBase* CreateExternalRenderSurface(RenderSurfaceBase* surface, bool color, int dimension,
                                                   TextureID texture, uint32_t renderbuffer, int formatRow,
                                                   uint32_t flags, const ExternalSurfaceSize& size);

    GLWrapperGLES& GetGL() { return m_GL; }
    DeviceStateGLES& GetState() { return m_State; }
    FramebufferCacheGLES& GetFramebufferCache() const;

private:
    friend class FramebufferCacheGLES;
    // Barriers: owed when something reads a resource written (epoch) after the kind's
    // last barrier, issued now before CPU-side reads and copies, flushed before draws and
    // dispatches under m_State.m_BarrierMask.
    void OweBarrier(int kind, uint64_t epoch);
    void IssueBarrier(int kind, uint64_t epoch);
    void FlushBarriers();
    void MarkWritten(uint64_t& epoch);
    void BindImageTexture(int unit, TextureID texture);
    void BindComputeBuffer(ComputeBufferID id, uint32_t binding, ComputeBufferCounter counter, bool used, bool written);
    void BindRandomWriteTargets();
    ComputeResourcesGLES& Compute();
    void BindProgramResources(const GpuProgramParameters& params, const uint8_t* records);
    void BuildBuiltinMatrixTable();
    void UploadBuiltinMatrix(int index, const Matrix4x4f& matrix);
    void MarkDrawBuffersUsed(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount);
    // The GL buffer of a buffer the device made; whole: storage for all of it (renamed when
    // the GPU may still read it).
    DataBufferGLES* BufferStorage(GfxBuffer* buffer, bool whole);
    void RunSkinningJobs();
    // Layers of an array texture (the elements, or every face of every cube), each
    // layerSize bytes with all its mips.
    void UploadTextureLayers(TextureID texture, uint32_t target, const uint8_t* data, size_t layerSize, int layers,
                             int width, int height, int format, int mipCount, int colorSpace);
    // Render textures whose mips are made again once rendering into them ends.
    void RegeneratePendingMips();
    void AddPendingMipSurface(RenderSurfaceBase* surface);
    void ForgetPendingMipSurface(const RenderSurfaceBase* surface);
    void ReleaseComputeResources();
    uint32_t IndirectArgumentsBuffer(ComputeBufferID id);
    // The colour, depth and stencil parts the framebuffer cache found clearable.
    void ClearBody(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil);
    // The shell's master context (its hook), else the one current at Init, made current here.
    void MakeMasterContextCurrent();
    void ApplyBlendState(const BlendStateRecordGLES* record, int targetCount);
    void ApplyDepthState(const DepthStateRecordGLES* record);
    void ApplyStencilState(const StencilStateRecordGLES* record, int reference);
    void ApplyRasterState(const RasterStateRecordGLES* record);
    void ApplyFrontFace();
    const BlendStateRecordGLES* DeriveBlend(const BlendStateRecordGLES* from, uint8_t writeMask);
    const DepthStateRecordGLES* DeriveDepth(const DepthStateRecordGLES* from, bool write);
    const StencilStateRecordGLES* DeriveStencil(const StencilStateRecordGLES* from, uint8_t writeMask);
    void MakeFixedStates();
    void BindVertexAttributes(const VertexStreamSource* streams, int streamCount, const VertexDeclaration* declaration,
                              uint32_t baseVertex, uint32_t defaultVertices);
    void ReleaseVertexDeclarations();
    // The id's record with a GL name (made on demand, the target given to a new name).
    TextureGLES* EnsureTexture(TextureID texture, uint32_t target);
    void InvalidateTextureUnit(int unit);
    // Units of the device's cache that show the name are unset.
    void ForgetTextureName(uint32_t name);
    int SurfaceRow(const RenderSurfaceGLES* surface) const;
    uint32_t MakeRenderbuffer(int samples, uint32_t internalFormat, int width, int height);
    void RegisterSurfaceTexture(RenderSurfaceBase* surface, uint32_t texture, int row);
    uint32_t BindReadSource(const RenderSurfaceGLES* source, int row, uint32_t& copyTexture, uint32_t& copyFramebuffer);
    void ReleaseReadSource(uint32_t copyTexture, uint32_t copyFramebuffer);
    bool CheckCopyTextures(TextureID source, TextureID destination, const TextureGLES*& from, const TextureGLES*& to);
    // A colour surface of a VR eye texture: the provider may supply its storage (true: the
    // surface is complete).
    bool CreateEyeColorSurface(RenderSurfaceGLES* surface, int row);

    ContextMapGLES* m_ContextMap = nullptr;
    GLWrapperGLES m_GL;
    DeviceStateGLES m_State;
    host::GLContext* m_OwnContext = nullptr;
    host::GLContext* m_MasterContext = nullptr;  // current at Init (made or adopted)
    const RasterStateRecordGLES* m_UserRasterState = nullptr;
    VertexDeclarationCacheGLES* m_VertexDeclarations = nullptr;
    RenderSurfaceBase* m_ShellColor = nullptr;  // the pair of the last CreateSurfaceFramebuffers
    RenderSurfaceBase* m_ShellDepth = nullptr;
    ComputeResourcesGLES* m_Compute = nullptr;  // compute and constant buffers, counters
    BuiltinMatrixUniformGLES m_BuiltinMatrixUniforms[6];
    dynamic_array<RenderSurfaceBase*> m_PendingMipSurfaces{kMemGfxDevice};
    // Framebuffers of others wrapped for eye surfaces; identifier = index + 1.
    struct ExternalFramebufferGLES
    {
        uint32_t framebuffer;
        uint64_t context;
        uint32_t texture;       // the colour attachment: a texture or a renderbuffer
        uint32_t renderbuffer;
    };
    dynamic_array<ExternalFramebufferGLES> m_ExternalFramebuffers{kMemGfxDevice};
};

// Renderer kinds 8 (level ES 2.0), 11 (ES 3.1 lowered to what the shell chose) and 17
// (desktop 4.5); null when the kind is none of them or Init fails.
GfxDevice* CreateGfxDeviceGLES(int32_t rendererKind);
