#pragma once
// [SECTION] GfxDeviceClient: the device the engine talks to in front of the real device.
// Not threaded, every operation goes to the real device at once, on the calling thread,
// and answers with its result. Threaded, the operations are written as commands into a
// ring that the render thread's GfxDeviceWorker replays on the real device; the client
// answers queries from state it mirrors (viewport, scissor, matrices, flags, shader
// stages, active render targets), hands out proxies and handles for what the real
// device creates (buffers, render states, render surfaces, compute programs and constant
// buffers, skin pose buffers, dynamic-buffer chunks) and waits for the render thread only
// where its answer is needed (Finish, fences, presents, read-backs, sparse textures,
// compute resources, GPU programs made off the render thread).
//
// The few operations without a command (the native-object queries) borrow the real
// device for the call: the ownership bracket (AcquireThreadOwnership, the real call,
// ReleaseThreadOwnership), so they run in order with everything recorded before them.
//
//   GfxDeviceClient* client = MORVA_NEW(GfxDeviceClient, kMemGfxDevice)(kMemGfxDevice, true, flags, 0x800000);
//   client->AttachRealDevice(real, true);   // the worker then owns and destroys it
//   client->StartWorkerThread();
//   SetGfxDevice(client);
//
// The client is used from one thread at a time (the recording thread); CreateGpuProgram
// may be called from any thread. The render surfaces it is given are its own handles
// (AllocRenderSurface, and the creations and back-buffer queries built on it), in both
// modes.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceWorker;
class GfxDisplayList;
class ThreadedDisplayList;
class ThreadedStreamBuffer;
class ShaderPropertySource;
struct DisplayListPatchLists;
class ThreadedVertexDeclarationCache;
struct GfxDeviceClientStateCaches;
struct ThreadedComputeConstantBuffer;

// What the client reads of a shader's sub-program record: its first field (the program's
// parameter set) and its third (the GPU program).
struct SubProgramHead
{
    const GpuProgramParameters* parameters;
    const void* reserved;
    GpuProgram* program;
};

// The client's setup as the real device binds it: each colour handle up to the count, and
// the depth handle, replaced by its real record, or by the device's back-buffer record of
// that kind when it is null or has none.
void SubstituteRealSurfaces(RenderTargetSetup& setup, const GfxDevice& device);

// One recording level: context 0 is the stream to the worker, context 1 a display list's.
struct RecordingContext
{
    ThreadedStreamBuffer* stream = nullptr;
    bool shadersSet = false;
    uint8_t activeStages[6] = {};
    int32_t stereoFlag = 0;
    bool uncacheable = false;  // something was recorded that a replay cannot repeat
    DisplayListPatchLists* patches = nullptr;  // per-draw values to rewrite at each play
    // The lists the recording calls (one reference each) and the deepest of them.
    dynamic_array<ThreadedDisplayList*>* calledLists = nullptr;
    int32_t callDepth = 0;
};

class GfxDeviceClient : public GfxDevice
{
public:
    // streamSize: the ring's bytes when threaded. Flags 0x08 (no real device) and 0x20
    // (secondary) make no worker, and a client without a worker is not threaded.
    GfxDeviceClient(MemLabelIdentifier label, bool threaded, uint32_t creationFlags, size_t streamSize);
    // Sends Quit and waits for it when threaded, then destroys the worker (which joins
    // its thread and destroys an owned real device).
    ~GfxDeviceClient() override;

    // Right after construction. owned: destroyed with the worker (or the client).
    void AttachRealDevice(GfxDevice* device, bool owned);
    // Threaded: starts the render thread, which takes the real device.
    bool StartWorkerThread();

    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    GfxDeviceWorker* GetWorker() const { return m_Worker; }
    bool IsRenderThreaded() const { return m_RenderThreaded; }
    bool IsRecordingCommands() const { return m_RecordCommands; }
    ThreadedStreamBuffer& GetCommandStream() const { return *m_CommandStream; }
    uint32_t GetCreationFlags() const { return m_CreationFlags; }
    uint32_t GetLastCPUFence() const { return m_LastCPUFence; }
    // The real id behind a constant-buffer id this client handed out; 0 for others.
    uint64_t GetRealComputeConstantBuffer(ComputeBufferID buffer) const;
    // Tests: the fence the next InsertCPUFence advances from.
    void SetLastCPUFenceForTests(uint32_t fence) { m_LastCPUFence = fence; }

    // [SECTION] Display lists
    // Threaded or not, the operations from here to EndRecording are recorded into a display
    // list (those that go to the render thread only when threaded still reach the real
    // device at once without threading). One list at a time: false, with an error, while
    // one is open.
    virtual bool BeginRecording();
    // Ends the recording and applies the list once now, with parameters as its property
    // values. True, the list stored in outList (one reference for the caller), when it may
    // be kept; false and null when something uncacheable was recorded or no recording was
    // open.
    virtual bool EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* parameters);
    // A play of list (ThreadedDisplayList::Call): recorded with its patch values when this
    // client records, else patched and played at once.
    void CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties);
    int GetRecordingDepth() const { return m_RecordingDepth; }
    const RecordingContext& GetCurrentContext() const { return *m_CurrentContext; }

    // [SECTION] Operations
    void InvalidateState() override;
    void BeforeNativePluginCall() override;
    void AfterNativePluginCall() override;
    int GetDeviceLevel() const override;
    void SetMaxBufferedFrames(int count) override;
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    int GetParallelRenderJobCount() const override;
    int GetMinObjectsPerRenderJob() const override;
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStereoRenderFlag(int value) override;
    void SetSRGBWrite(bool enable) override;
    bool GetSRGBWrite() override;
    void SetInvertCulling(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() const override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMaps, int colorSpace, int compareMode) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int programType, const void* source, size_t sourceSize, CreateGpuProgramOutput& output) override;
    void SetShadersMainThread(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties, const void* parameterData) override;
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(Pictrix::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int nameId, int size, const void* data) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t mode) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& channels) override;
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration, uint32_t channelMask) override;
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, VertexDeclaration* vertexDeclaration, int topology, ComputeBufferID argsBuffer, uint32_t argsOffset) override;
    void ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction, void (*afterSchedule)(void*), DynamicVBOGeometryJobInstruction* jobs, int count, int topology, DynamicChunkHandle* outChunk) override;
    void SyncGeometryJob(uint32_t fenceId) override;
    void SyncAllGeometryJobs() override;
    void BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexBufferChannels, uint32_t stride, const VertexFormat* vertexFormat, uint32_t maxVertices, uint32_t maxIndices, int topology) override;
    void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex, uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount, int transformFlags, const void* extra) override;
    void EndDynamicBatching(int transformType) override;
    void AddSetPassCall() override;
    void ReleaseThreadSharedObject(ThreadSharedObject* object, MemLabelIdentifier label) override;
    void ReleaseThreadSharedTextureData(ThreadSharedObject* object) override;
    void ReleaseThreadSharedScratch(ThreadSharedObject* object) override;
    GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer() override;
    void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer) override;
    void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones) override;
    void SkinOnGPU(const GPUSkinningInfo& info) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void SkipNextUnresolveOnActiveTargets() override;
    void SkipNextUnresolveOnSurface(RenderSurfaceBase* surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    int GetActiveRenderTargetWidth() const override;
    int GetActiveRenderTargetHeight() const override;
    bool IsActiveRenderTargetBackBuffer() const override;
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int GetRenderSurfaceSize(bool colorSurface) const override;
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;
    void AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture) override;
    bool IsRenderTextureSizeSupported(int width, int height, int format, int depthFormat) const override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width, int cubeCount, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void GenerateMips(RenderSurfaceBase* surface) override;
    void CopyTexture(TextureID source, TextureID destination) override;
    void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceMipCount, TextureID destination, int destinationElement, int destinationMip, int destinationMipCount) override;
    void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceMipCount, int sourceX, int sourceY, int width, int height, TextureID destination, int destinationElement, int destinationMip, int destinationX, int destinationY) override;
    SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, int format, int mipCount, int colorSpace) override;
    void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data, int dataSize, int dataStride) override;
    bool CaptureScreenshotSupported() const override;
    void OnFramePresentHook() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int eye) override;
    void PresentFrameToDisplay(int displayIndex) override;
    void SetDynamicVBOFrame(uint32_t frame) override;
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void Flush() override;
    void Finish() override;
    uint32_t InsertCPUFence() override;
    uint32_t GetNextCPUFence() override;
    void WaitOnCPUFence(uint32_t fence) override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void ImmediateVertex(float x, float y, float z) override;
    void ImmediateNormal(float x, float y, float z) override;
    void ImmediateColor(float r, float g, float b, float a) override;
    void ImmediateTexCoordAll(float x, float y, float z) override;
    void ImmediateTexCoord(int unit, float x, float y, float z) override;
    void ImmediateBegin(int mode, int channels) override;
    void ImmediateEnd() override;
    bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) override;
    bool ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX, int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void SetActiveContext(void* context) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void ReloadResources() override;
    void SignalRenderThread() override;
    int GetDefaultRenderTextureFormat() const override;
    int GetDefaultHDRRenderTextureFormat() const override;
    void* GetNativeDevice() override;
    void* GetNativeTexturePointer(TextureID texture) override;
    void* GetNativeVertexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeIndexBufferPointer(GfxBuffer* buffer) override;
    void* GetNativeComputeBufferPointer(ComputeBufferID buffer) override;
    RenderSurfaceBase* GetRealRenderSurface(RenderSurfaceBase* surface) override;
    void DeleteAsyncCommandData(GfxAsyncCommandData* data) override;
    void InsertPluginEvent(GfxPluginEventFunction callback, int eventId) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size) override;
    void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size) override;
    void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) override;
    void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset) override;
    void SetRandomWriteTargetTexture(int index, TextureID texture) override;
    void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer) override;
    void ClearRandomWriteTargets() override;
    bool HasRandomWriteTargets() const override;
    ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size) override;
    void DestroyComputeProgram(ComputeProgram*& program) override;
    void ResolveComputeProgramResources(ComputeProgram* program, ComputeKernelRecord& kernel) override;
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask, const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets, const int32_t* bindPoints) override;
    void UpdateComputeResources(const ComputeResourceBindings& bindings) override;
    void BeginComputeEncoding(ComputeProgram* program) override;
    void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z) override;
    void DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset) override;
    void DrawProcedural(int topology, int vertexCount, int instanceCount) override;
    void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset) override;
    void DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount) override;
    void DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer, uint32_t offset) override;
    void SetStereoTarget(int eye) override;
    void ResolveStereoTarget(int eye) override;
    void SetSinglePassStereo(int mode) override;
    void IssueVRDeviceEvent(int eventId, intptr_t data) override;
    bool IsStereoSupported() const override;
    void* GetCurrentFrameCounter() override;
    int SetActiveDisplay(int displayIndex) override;
    void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer) override;
    void SyncAsyncResourceUpload(void* uploadCommand, uint32_t generation, int bufferSizeMB) override;
    bool ShouldProcessFrameEnd() const override;
    void CopyStateFrom(const GfxDevice& other) override;
    GfxAsyncCommandData* CreateAsyncCommandData() override;
    void InitAsyncCommandData(GfxAsyncCommandData* data, const void* source, int value) override;
    void ClearAsyncCommandData(GfxAsyncCommandData*& data) override;
    DynamicVBO* CreateDynamicVBO() override;
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;

private:
    // The back-buffer handles stand for the real device's surfaces, their sizes included.
    void AdoptRealBackBuffer();
    friend struct ForwardScope;
    // Borrows the real device around one forwarded call while the render thread owns it.
    struct ForwardScope
    {
        explicit ForwardScope(const GfxDeviceClient* client);
        ~ForwardScope();
        GfxDeviceClient* client;
        bool bracket;
    };

    // Proxies to what the real device knows.
    GfxBuffer* Unwrap(GfxBuffer* buffer) const;
    VertexDeclaration* Unwrap(VertexDeclaration* declaration) const;
    void UnwrapStreams(const VertexStreamSource* streams, uint32_t count, VertexStreamSource* real) const;
    void WriteVertexStreams(const VertexStreamSource* streams, uint32_t count, const DrawBuffersRange* ranges,
                            uint32_t rangeCount);

    // Records the command with operation's parameters as items, or forwards the call.
    template<class... Params, class... Args>
    void RecordOrForward(uint32_t id, void (GfxDevice::*operation)(Params...), Args... args);

    void WriteCommand(uint32_t id);
    void Publish();
    void WaitForReply();
    void WriteUpload(const void* data, size_t size, uint32_t uploadFlags);
    void WriteBlock(const void* data, size_t size);
    void RecordPresent(int display);
    void WriteDebugName(uint32_t id, const void* object, const char* name);
    void MarkActiveTargets(uint32_t colorMark, uint32_t depthMark, bool colors, bool depth);
    void MarkBackBuffers(uint32_t mark);
    // The operation cannot be replayed from a display list.
    void MarkUncacheable() { m_CurrentContext->uncacheable = true; }
    // Handles of the constant-buffer ids this client handed out.
    ThreadedComputeConstantBuffer* FindConstantBuffer(ComputeBufferID buffer) const;
    void BuildParameterBlock(const GpuProgramParameters* parameters, const ShaderPropertySheet* properties,
                             const ShaderPropertySource* source);
    void WriteParameterBlockInPlace(const GpuProgramParameters& parameters, const ShaderPropertySheet* properties,
                                    uint8_t* region, size_t size);
    bool FillParameterBlock(const GpuProgramParameters& parameters, const ShaderPropertySheet* properties,
                            const ShaderPropertySource* source, uint8_t* region, size_t size);
    bool FillSourceBlockThroughArray(const GpuProgramParameters& parameters, const ShaderPropertySheet* properties,
                                     const ShaderPropertySource& source, uint8_t* region, size_t size);
    void RecordSourceStage(GpuProgram* program, const GpuProgramParameters& parameters,
                           const ShaderPropertySheet* properties, const ShaderPropertySource& source);
    void RecordShaderBinding(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties,
                             const ShaderPropertySource* source);
    void ForwardShaderBinding(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties,
                              const ShaderPropertySource* source);
    void RecordShaderBindingItems(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties,
                                  const ShaderPropertySource* source);
    void RecordGrownShaderBinding(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties,
                                  const ShaderPropertySource* source, const char* command);

    uint32_t m_CreationFlags;
    GfxDeviceWorker* m_Worker;
    GfxDevice* m_RealDevice;
    bool m_OwnsRealDevice;
    bool m_RenderThreaded;
    bool m_RecordCommands;
    ThreadedStreamBuffer* m_CommandStream;
    RecordingContext m_Contexts[2];
    RecordingContext* m_CurrentContext;
    int32_t m_RecordingDepth;
    size_t m_InlineLimit;
    GfxDeviceClientStateCaches* m_StateCaches;
    ThreadedVertexDeclarationCache* m_VertexDeclarations;
    RenderSurfaceBase* m_ActiveColorSurfaces[kGfxMaxRenderTargets];
    RenderSurfaceBase* m_ActiveDepthSurface;
    int32_t m_ActiveColorCount;
    RectInt m_Viewport;
    RectInt m_ScissorRect;
    int32_t m_ScissorState;  // -1 not set yet, 1 on, 0 off
    int32_t m_ThreadOwnershipDepth;
    uint32_t m_LastCPUFence;
    int32_t m_PresentCount;
    bool m_PresentPending;
    bool m_Wireframe;
    bool m_SRGBWrite;
    bool m_HasRandomWriteTargets;
    void* m_FrameCounter;
    dynamic_array<uint8_t> m_ParameterScratch;
};
