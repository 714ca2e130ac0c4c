/*
 * Declares a graphics device for tests that turns calls into text lines and keeps enough fake
 * state to answer the getters. A test scripts the answers it wants, drives the device directly or
 * through the code under test, then compares the log. An operation builds a CallLine, Record puts
 * it in the log, and NameOf and Named turn pointers into stable names. The log, the name table and
 * the counters behind it share one mutex, while the scripted answers are plain members to be set
 * before other threads use the device. A small subclass at the end replaces the read-back with a
 * recognisable pattern.
 */
#pragma once
// [SECTION] RecordingGfxDevice: a real-device stand-in that logs every call.
// Each operation appends one stable line, "Name(arg, arg, ...)": integers in decimal,
// floats with nine significant digits, bools as true/false, strings quoted, matrices as
// [16 values in memory order], rectangles and colours in parentheses. Objects the device
// made are named by kind and number in creation order ("buffer#1", "blend#2", "vbo#1");
// any other pointer is "ptr", a null one "null". Creations end in " -> <name>".
//
// What the base class implements runs as the base does (so the log also shows the calls
// the base makes in turn); what it leaves open answers as a device with CPU-side fakes:
// buffers keep their bytes, states are one object per description, surfaces are records
// of kFakeSurfaceSize bytes ("surface#N"; the device's own back-buffer records are
// "backBufferColor" and "backBufferDepth" and are bound until a setup says otherwise),
// vertex declarations come from a declaration cache of the device ("declaration#N"), and
// the answers a test cares about (valid state, recovery, frame-end processing, shader
// stages, surface creation) are scripted. SetRenderTargetsImpl lines show the setup as
// "{N colors: a b, depth d, mip m, face f, slice s, flags x}". The log is safe to write
// from several threads.
//
//   RecordingGfxDevice device;
//   device.SetViewport(RectInt{0, 0, 64, 32});
//   EXPECT_EQ(device.GetLog().back(), "SetViewport((0,0,64,32))");

#include <string>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/GfxDevice/GfxDevice.h"

// Forward declarations suffice here because the cache is held by pointer and the caps are passed
// by reference. Code that creates, deletes or reads either one needs the full type.
class VertexDeclarationCache;
struct GraphicsCaps;

// Deriving from GfxThreadableDevice lets this object stand wherever that type or GfxDevice is
// expected. State the base class keeps stays in the base; the members below hold what this class
// answers itself.
class RecordingGfxDevice : public GfxThreadableDevice
{
public:
    // Both are defined out of line, since CallLine, FakeBuffer and VertexDeclarationCache are
    // incomplete types for a file that includes this header.
    RecordingGfxDevice();
    ~RecordingGfxDevice() override;

    // [SECTION] Log
    std::vector<std::string> GetLog() const;
    // The log since the last call, cleared.
    std::vector<std::string> TakeLog();
    // Drops the lines without returning them, which suits the end of a test's setup, when the
    // calls made so far are of no interest.
    void ClearLog();
    // Lines whose operation is name (the text before "(").
    int CountCalls(const char* name) const;
    // Appends a line of the test's own, to mark where something happened.
    void Note(const std::string& text);

    // [SECTION] Scripted answers
    void SetValidState(bool valid) { m_ValidState = valid; }
    // These inline setters write plain members without taking the log mutex. Call them while no
    // other thread is using the device, or the write races with the operation that reads the
    // answer.
    void SetHandleInvalidStateResult(bool result) { m_HandleInvalidStateResult = result; }
    void SetShouldProcessFrameEnd(bool process) { m_ShouldProcessFrameEnd = process; }
    // The stage indexes m_ShaderActive, so it must lie in 0 to kShaderStageCount - 1, that is 0 to
    // 5. Stages start out inactive.
    void SetShaderActive(int shaderStage, bool active);
    // Set it to false to drive callers down the path where a colour or depth surface cannot be
    // made. The starting value is true.
    void SetSurfaceCreationSucceeds(bool succeeds) { m_SurfaceCreationSucceeds = succeeds; }
    // m_Renderer is inherited, not a member of this class, so base class code that reads it sees
    // the scripted kind as well.
    void SetRendererKind(int rendererKind) { m_Renderer = rendererKind; }
    // Also writes an inherited member, so the choice reaches whatever base code consults it.
    void SetPresentsInSameFrame(bool presents) { m_PresentsInSameFrame = presents; }
    // RegisterExternalFramebuffer wraps every name as this offset plus the name (0: none).
    void SetExternalFramebufferIdOffset(intptr_t offset) { m_ExternalFramebufferIdOffset = offset; }
    // CreateDynamicVBO waits this long before it makes the buffer (widens races).
    void SetCreateDynamicVBODelay(double seconds) { m_CreateDynamicVBODelay = seconds; }
    // EndFrame waits this long before it records (shows who waits for the frame's end).
    void SetEndFrameDelay(double seconds) { m_EndFrameDelay = seconds; }

    // [SECTION] Fakes
    int GetLiveBufferCount() const;
    // Surfaces made through AllocRenderSurface and not yet given back (back buffers aside).
    int GetLiveSurfaceCount() const;
    // The bytes a buffer made here holds; null for other buffers.
    const std::vector<uint8_t>* GetBufferBytes(const GfxBuffer* buffer) const;
    // The bytes the last UploadTextureCubeArray was handed: six faces per cube.
    const std::vector<uint8_t>& GetLastCubeArrayBytes() const { return m_LastCubeArrayBytes; }
    // Reads the member directly and adds no line, so a test can check the flag without disturbing
    // the log it is about to compare.
    bool GetOddNegativeScale() const { return m_OddNegativeScale; }

    // kFakeSurfaceSize is in bytes. kShaderStageCount sizes m_ShaderActive, so raising it also
    // widens the range that SetShaderActive accepts. As enumerators they can be passed to the test
    // macros, which bind references, without needing a definition elsewhere.
    enum { kFakeSurfaceSize = 64, kShaderStageCount = 6 };

    // [SECTION] Operations
    void InvalidateState() override;
    // This and AfterNativePluginCall bracket foreign code. Each has a line of its own, so a test
    // can check that work landed between the two.
    void BeforeNativePluginCall() override;
    void AfterNativePluginCall() override;
    // Const queries can be logged too: Record is const, and the log and its mutex are mutable.
    int GetDeviceLevel() const override;
    void SetActiveTier(int tier) override;
    void SetMaxBufferedFrames(int count) override;
    void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) override;
    void SetInvertProjectionMatrix(bool enable) override;
    void BlendBarrier() override;
    int GetParallelRenderJobCount() const override;
    int GetMinObjectsPerRenderJob() const override;
    // The four state creators can share MakeState, each with the vector of its own state type.
    // Because equal descriptions share one object, a test may compare state pointers to tell
    // whether two descriptions were the same.
    DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    // The reference value travels beside the state, not inside it, so one stencil state object can
    // be bound with different references, and a change of reference alone still makes a distinct
    // line.
    void SetStencilState(const DeviceStencilState* state, int stencilRef) override;
    void SetStereoRenderFlag(int value) override;
    void SetSRGBWrite(bool enable) override;
    // Not const, unlike GetWireframe. The signature has to match the base exactly, and override
    // turns a mismatch into a compile error instead of a silent second function.
    bool GetSRGBWrite() override;
    void SetInvertCulling(bool enable) override;
    void SetForceCullMode(int mode) override;
    void SetWireframe(bool enable) override;
    bool GetWireframe() const override;
    void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void UpdateViewProjectionMatrix() override;
    // The matrix getters return references. A caller that needs the value after a later matrix
    // change must copy it first, because the referenced matrix may change with the device.
    const Matrix4x4f& GetWorldViewMatrix() override;
    const Matrix4x4f& GetWorldMatrix() const override;
    const Matrix4x4f& GetViewMatrix() const override;
    const Matrix4x4f& GetProjectionMatrix() const override;
    const Matrix4x4f& GetDeviceProjectionMatrix() const override;
    // The matrix is both input and output: the caller passes the projection and finds the
    // converted one in the same variable. Keep a copy if the original is still needed.
    void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool glClipSpace, bool invertY) const override;
    void SetOddNegativeScale(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override;
    RectInt GetViewport() const override;
    void SetScissorRect(const RectInt& rect) override;
    // Enabling is tracked in m_ScissorEnabled apart from the rectangle in m_Scissor, so the two
    // answers, IsScissorEnabled and GetScissorRect, must be kept in step with these calls
    // separately.
    void DisableScissor() override;
    bool IsScissorEnabled() const override;
    RectInt GetScissorRect() const override;
    // The bindings pointer carries no length of its own. It must point at count entries, which are
    // read for the given stage.
    void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) override;
    void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel, float mipBias, bool hasMipMaps, int colorSpace, int compareMode) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void SetShaderPropertiesShared(const ShaderPropertySheet& properties) override;
    GpuProgram* CreateGpuProgram(int programType, const void* source, size_t sourceSize, CreateGpuProgramOutput& output) override;
    // No count is passed with stagePrograms, so caller and device must agree on the length of the
    // array beforehand.
    void SetShadersMainThread(const Pictrix::SubProgram* const* stagePrograms, const ShaderPropertySheet* properties, const void* parameterData) override;
    // Answers from the script that SetShaderActive fills, not from the programs that were bound. A
    // test wanting an active stage has to say so.
    bool IsShaderActive(int shaderStage) const override;
    void DestroySubProgram(Pictrix::SubProgram* subProgram) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void SetConstantBufferInfo(int nameId, int size, const void* data) override;
    // Buffers made here count towards GetLiveBufferCount until DeleteBuffer, so comparing the
    // count before and after a piece of work reveals a leak.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t mode) override;
    // Begin and End form a pair around the caller's own writes through the returned pointer. With
    // offset 16 and size 32 the window covers bytes 16 to 47, and EndBufferWrite then reports how
    // many bytes were really written, which may be fewer than 32.
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    // The result belongs to the device's cache, so callers pass it on to the draw calls and do not
    // delete it.
    VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& channels) override;
    // Streams and ranges are each a pointer with its own count. The draw is described entirely by
    // the arguments, with no earlier stream binding to look for in the log.
    void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, const DrawBuffersRange* drawRanges, int drawRangeCount, VertexDeclaration* vertexDeclaration, uint32_t channelMask) override;
    // Takes no draw ranges: the vertex and instance counts come from argsBuffer, starting at
    // argsOffset, so the log can show where they are read from but not their values.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount, VertexDeclaration* vertexDeclaration, int topology, ComputeBufferID argsBuffer, uint32_t argsOffset) override;
    void ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count) override;
    void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction, void (*afterSchedule)(void*), DynamicVBOGeometryJobInstruction* jobs, int count, int topology, DynamicChunkHandle* outChunk) override;
    void SyncGeometryJob(uint32_t fenceId) override;
    void SyncAllGeometryJobs() override;
    void SyncPendingJobFences() override;
    // Opens a batch that DynamicBatchMesh calls add to and EndDynamicBatching closes. The vertex
    // and index limits are given up front, before any mesh arrives, so they have to cover the
    // whole batch.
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
    RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples, int depth, int dimension, int format, uint32_t flags) override;
    RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples, int depth, int dimension, int depthFormat, uint32_t flags) override;
    // Takes the pointer by reference, so the call can change the caller's own variable. Other
    // copies of the pointer are not updated and must not be used after the surface is gone.
    void DestroyRenderSurface(RenderSurfaceBase*& surface) override;
    void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) override;
    void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void SkipNextUnresolveOnActiveTargets() override;
    void SkipNextUnresolveOnSurface(RenderSurfaceBase* surface) override;
    // The index addresses m_ActiveColors, which has kGfxMaxRenderTargets slots; only those below
    // the active count belong to the current setup.
    RenderSurfaceBase* GetActiveRenderColorSurface(int index) const override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() const override;
    int GetActiveRenderTargetCount() const override;
    // Writes through both arguments. Give colors room for kGfxMaxRenderTargets pointers, the
    // largest setup the device can hold.
    int GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase*& depth) const override;
    int GetActiveRenderTargetWidth() const override;
    int GetActiveRenderTargetHeight() const override;
    bool IsActiveRenderTargetBackBuffer() const override;
    RenderSurfaceBase* GetBackBufferColorSurface() const override;
    RenderSurfaceBase* GetBackBufferDepthSurface() const override;
    void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    int GetRenderSurfaceSize(bool colorSurface) const override;
    // Pairs with DeallocRenderSurface. m_LiveSurfaces follows the difference between the two, so a
    // surface that is never given back shows in GetLiveSurfaceCount.
    RenderSurfaceBase* AllocRenderSurface(bool colorSurface) override;
    void DeallocRenderSurface(RenderSurfaceBase* surface) override;
    // The bool is the scripted success from SetSurfaceCreationSucceeds, as it is for the depth
    // version, so one switch covers both kinds.
    bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) override;
    bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source) override;
    void AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture) override;
    bool IsRenderTextureSizeSupported(int width, int height, int format, int depthFormat) const override;
    void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags) override;
    TextureID CreateTextureID() override;
    void FreeTextureID(TextureID texture) override;
    void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension) override;
    void UnregisterNativeTexture(TextureID texture) override;
    void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x, int y, int width, int height, int format, int colorSpace) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags) override;
    void DeleteTexture(TextureID texture) override;
    void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width, int height, int depth, int format, int mipCount, uint32_t uploadFlags, int colorSpace) override;
    // faceSize is the size of one face, not of the whole upload. With faceSize 64 and 2 cubes the
    // data spans 64 * 6 * 2 = 768 bytes, and that many must be readable at data.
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
    // The scripted delay passes before the line is recorded. A line from another thread that
    // appears ahead of EndFrame therefore did not wait for the frame to end.
    void EndFrame() override;
    void PresentFrame(int eye) override;
    void PresentFrameToDisplay(int displayIndex) override;
    void SetDynamicVBOFrame(uint32_t frame) override;
    // Together with HandleInvalidState this lets a test play a lost device: script an invalid
    // state, then choose whether recovery reports success. The two answers are independent, so
    // recovery does not by itself imply a valid state.
    bool IsValidState() override;
    bool HandleInvalidState() override;
    void ResetDynamicResources() override;
    void Flush() override;
    void Finish() override;
    // Fences are plain numbers: the value returned here is what a later WaitOnCPUFence takes.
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
    // Virtual so that a subclass can supply pixels, as GradientReadbackGfxDevice does below.
    bool ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX, int destinationY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y, int width, int height) override;
    void BeforeDrawCall() override;
    void AfterDrawCall() override;
    void SetActiveContext(void* context) override;
    void ResetFrameStats() override;
    void BeginFrameStats() override;
    void EndFrameStats() override;
    void SaveStats() override;
    void RestoreStats() override;
    void SynchronizeStats() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void GetGlobalDepthBias(float& bias, float& slopeBias) const override;
    void SetTextureName(TextureID texture, const char* name) override;
    void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) override;
    void SetBufferName(GfxBuffer* buffer, const char* name) override;
    void SetGpuProgramName(GpuProgram* program, const char* name) override;
    void SetBatchDrawMode(int mode) override;
    void ReservedHook168() override;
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
    // Makes only the identifier. CreateComputeBuffer attaches storage to it later, and on the way
    // out the storage and the identifier are released by separate calls, DestroyComputeBuffer and
    // FreeComputeBufferID.
    ComputeBufferID CreateComputeBufferID() override;
    void FreeComputeBufferID(ComputeBufferID buffer) override;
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
    // sizes and outBuffers run in parallel with count entries each; the entry at index i of one
    // belongs to index i of the other.
    void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers) override;
    void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers) override;
    void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags) override;
    void DestroyComputeBuffer(ComputeBufferID buffer) override;
    void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size, const void* data) override;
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
    void SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset) override;
    void IssueVRDeviceEvent(int eventId, intptr_t data) override;
    GfxExternalFramebuffer RegisterExternalFramebuffer(uint32_t nativeName, void* context, uint32_t attachment) override;
    bool IsStereoSupported() const override;
    void* GetCurrentFrameCounter() override;
    int GetActiveDisplay() const override;
    int SetActiveDisplay(int displayIndex) override;
    void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer) override;
    void SyncAsyncResourceUpload(void* uploadCommand, uint32_t generation, int bufferSizeMB) override;
    bool IsThreadedJobsDevice() const override;
    bool ShouldProcessFrameEnd() const override;
    void SaveDeviceState(GfxDeviceState& state) const override;
    void RestoreDeviceState(const GfxDeviceState& state) override;
    void CopyStateFrom(const GfxDevice& other) override;
    void ExecuteAsync(int count, GfxAsyncSetupFunction setup, GfxDeviceAsyncCommand::ArgScratch** commands, void* userData, const JobFence& dependency) override;
    GfxAsyncCommandData* CreateAsyncCommandData() override;
    void InitAsyncCommandData(GfxAsyncCommandData* data, const void* source, int value) override;
    void ClearAsyncCommandData(GfxAsyncCommandData*& data) override;
    // Sleeps for the scripted delay before the buffer exists, so a second thread has time to
    // arrive in the middle of creation.
    DynamicVBO* CreateDynamicVBO() override;
    // Receives the complete setup, so m_ActiveColors, m_ActiveDepth and m_ActiveColorCount have to
    // change together here. The active target getters depend on the three agreeing.
    void SetRenderTargetsImpl(const RenderTargetSetup& setup) override;
    void ReservedThreadableHook(bool onRenderThread) override;
    void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters, const uint8_t* const* values) override;

private:
    // Only named here and passed by reference, so the formatting rules can change without
    // recompiling the tests that include this header.
    class CallLine;
    struct FakeBuffer;

    // Const because const operations log as well; that is why m_LogMutex and m_Log are mutable.
    void Record(const CallLine& line) const;
    // Names object after its kind and returns it; the line gets " -> name".
    template<class T>
    T* Named(T* object, const char* kind, CallLine& line);
    // Turning addresses into names, with "ptr" for strangers and "null" for null, keeps values
    // that differ from run to run out of the log, so tests can compare whole lines.
    std::string NameOf(const void* pointer) const;
    // The vector passed as made holds the states of one kind created so far. A description has to
    // be looked for there first, and only a new one may add an object; otherwise equal
    // descriptions would stop sharing a pointer.
    template<class State, class Desc>
    State* MakeState(std::vector<State*>& made, const Desc& desc);
    GfxBuffer* MakeBuffer(const GfxBufferDesc& desc, const void* initialData);
    DynamicVBO* MakeDynamicVBO();
    // The way from the interface type to the stored bytes. Buffers that this device did not make
    // have no such bytes, which is why GetBufferBytes has a null answer.
    FakeBuffer* AsFake(GfxBuffer* buffer) const;
    void DestroyBuffer(GfxBuffer* buffer);

    // Takes a fixed name instead of a kind, since the back-buffer records are called by role and
    // not by creation number.
    RenderSurfaceBase* MakeBackBufferRecord(bool colorSurface, const char* name);

    // Slots start null, and entries at or beyond m_ActiveColorCount are not part of the current
    // setup. The pointers only refer to surfaces; being listed here does not keep a surface alive.
    RenderSurfaceBase* m_ActiveColors[kGfxMaxRenderTargets] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int m_ActiveColorCount = 0;
    VertexDeclarationCache* m_DeclarationCache = nullptr;

    // Mutable so that const members such as GetLog and Record can lock it.
    mutable Mutex m_LogMutex;
    mutable std::vector<std::string> m_Log;
    // Keyed by address, and an allocator may hand a freed address out again. The new object's name
    // must then replace the old entry, or the log would call it by the dead object's name.
    std::unordered_map<const void*, std::string> m_Names;  // under m_LogMutex
    // Counts per kind, so numbering is separate for each: after two buffers and one blend state,
    // the next buffer is "buffer#3" and the next blend state "blend#2".
    std::unordered_map<std::string, int> m_KindCounts;    // under m_LogMutex
    int m_LiveSurfaces = 0;                               // under m_LogMutex

    // Holds the states made so far, for reuse by MakeState. The pointers are raw, so the vector
    // alone frees nothing when it is destroyed.
    std::vector<DeviceBlendState*> m_BlendStates;
    std::vector<uint8_t> m_LastCubeArrayBytes;
    std::vector<DeviceDepthState*> m_DepthStates;
    std::vector<DeviceStencilState*> m_StencilStates;
    std::vector<DeviceRasterState*> m_RasterStates;

    // The starting answers describe a healthy device: valid state, successful recovery, frame ends
    // processed and surfaces created. A test only scripts what should differ.
    bool m_ValidState = true;
    bool m_HandleInvalidStateResult = true;
    bool m_ShouldProcessFrameEnd = true;
    bool m_SurfaceCreationSucceeds = true;
    bool m_ShaderActive[kShaderStageCount] = {};
    // In seconds; zero means no wait. The same holds for the frame-end delay.
    double m_CreateDynamicVBODelay = 0.0;
    double m_EndFrameDelay = 0.0;
    // With an offset of 1000, framebuffer name 7 is wrapped as 1007, which makes a wrapped id easy
    // to tell from a raw name.
    intptr_t m_ExternalFramebufferIdOffset = 0;

    // Plain copies of the last values set, kept because the getters must answer and there is no
    // real device to ask.
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_OddNegativeScale = false;
    bool m_ScissorEnabled = false;
    // Rectangles are x, y, width, height. Both start empty at the origin, so a getter called
    // before any setup has a defined answer.
    RectInt m_Viewport = {0, 0, 0, 0};
    RectInt m_Scissor = {0, 0, 0, 0};
};

// A recording device whose read-back writes (x, y, 7, 255) of each source pixel into the
// RGBA32 destination, so that rectangles and flips show in what was read.
class GradientReadbackGfxDevice : public RecordingGfxDevice
{
public:
    // Reading from x = 10, y = 4 with width 2 gives (10, 4, 7, 255) and (11, 4, 7, 255) for the
    // first row. A channel is one byte, so keep source coordinates below 256 for them to stay
    // distinguishable.
    bool ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX, int destinationY) override;
};

// Capabilities under which render textures of every format, with depth, can be made on the
// recording device (non-power-of-two sizes, buffers up to 2048).
void AllowRenderTexturesForTests(GraphicsCaps& caps);
