#pragma once
// [SECTION] GfxDevice: the graphics device interface.
// Every drawing subsystem talks to the GPU through one GfxDevice: render state, matrices
// and built-in shader values, render targets, textures, buffers, GPU programs, draws,
// compute, and the frame's beginning, end and present. The class holds the state every
// implementation shares (matrices, built-in values, statistics, culling and depth-bias
// flags, back-buffer surfaces, geometry-job and dynamic-batching state); the back ends and
// the recording client implement the pure operations.
//
// The object model and the project-wide managers sit below the device library; they call
// the device only through this header (virtual calls and the inline accessors at its end),
// so they need not link it.
//
//   if (IsGraphicsDeviceCreated())
//   {
//       GfxDevice& device = GetRealGraphicsDevice();
//       device.BeforeNativePluginCall();
//       ... foreign code renders ...
//       device.AfterNativePluginCall();
//   }
//
// Calling order: a device is used between its creation (GfxDeviceCreation.h) and
// DestroyGfxDevice. Within a frame: BeginFrame, state, target and draw operations, EndFrame,
// PresentFrame. The device is used on the thread that owns it (IsRealGfxDeviceThread).
//
// Index: [SECTION] Statistics, Operations (Lifetime and state, Render state objects,
// Transforms, Viewport scissor and textures, Shaders, Buffers drawing and batching, GPU
// skinning, Render surfaces, Textures, Frame and device state, Immediate mode, Read-back and
// draw hooks, Statistics, Depth bias and debug names, Hooks and native objects, Compute and
// procedural drawing, Stereo and displays, Asynchronous work and state copies), Non-slot
// members, Base state, GfxThreadableDevice, Free functions.

#include <stddef.h>
#include <stdint.h>

#include "Runtime/Core/Jobs/JobTypes.h"
#include "Runtime/Core/Memory/MemoryLabels.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Core/Utilities/LinkedList.h"
#include "Runtime/Core/Utilities/VersionedIndexAllocator.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

struct ColorRGBAf;
struct Vector2f;
class GfxDevice;
class DynamicVBO;                 // the per-frame dynamic vertex buffer (Mesh/Base)
class GfxBuffer;                  // GfxBuffer.h
struct GfxBufferDesc;
class GPUSkinPoseBuffer;
struct GPUSkinPoseData;           // bone matrices handed to UpdateSkinPoseBuffer
struct GPUSkinningInfo;           // one mesh's GPU skinning job
class GpuProgram;                 // GpuProgram.h
class GpuProgramParameters;       // a program's parameter set
struct CreateGpuProgramOutput;    // what program creation reports besides the program
class ShaderPropertySheet;        // property values keyed by interned names
namespace Pictrix { class SubProgram; }  // a shader's program for one stage
struct RenderSurfaceBase;         // the head of every render-surface record
struct RenderTargetSetup;         // the render targets to bind
class VertexDeclaration;          // a device's vertex input layout
struct VertexChannelLayout;       // eight shader channels
struct VertexStreamSource;        // a draw's vertex stream: buffer and stride
class VertexFormat;
class ImageView;                  // a non-owning view of pixels
class ThreadSharedObject;
struct ComputeProgram;            // a back end's compute program
struct ComputeKernelRecord;       // a compute kernel's binding tables
struct ComputeResourceBindings;   // textures, samplers and buffers of one dispatch
struct ComputeUniformDesc;        // one uniform of a compute program
struct GeometryJobInstruction;    // one job of ScheduleGeometryJobs (48 bytes)
struct DynamicVBOGeometryJobInstruction;  // one job of ScheduleDynamicVBOGeometryJobs
struct DynamicChunkHandle;
struct ImmediateModeState;        // the immediate-mode record
struct GfxDeviceRetainedData;     // buffers the device keeps until it dies
struct GeometryJobTable;          // the geometry jobs and their mapped ranges

typedef void GeometryJobFunc(void* jobData);
typedef void GeometryJobCombineFunc(void* jobData);
typedef void (*GfxPluginEventFunction)(int eventId);

// The base of the render loops' per-job scratch records that ExecuteAsync runs.
struct GfxDeviceAsyncCommand
{
    struct ArgScratch
    {
        ArgScratch() = default;
        virtual ~ArgScratch();
        // Drops the thread-shared objects the command holds.
        virtual void ReleaseResources() {}

        GfxDevice* device = nullptr;
    };
};
typedef void (*GfxAsyncSetupFunction)(GfxDeviceAsyncCommand::ArgScratch* command, void* userData);

// RegisterExternalFramebuffer's answer: the name it was given, then the engine-side
// identifier of the wrapped framebuffer (0: not wrapped).
struct GfxExternalFramebuffer
{
    intptr_t nativeName;
    intptr_t surfaceId;
};

// [SECTION] Statistics
// The frame's counters. Renderers of other areas add to them; a present copies the first
// kFrameStatWordCount 64-bit words (the four 64-bit counters and the first six 32-bit
// ones) to the player's record of the last frame.
struct GfxFrameCounters
{
    uint64_t triangles;
    uint64_t secondTriangles;
    uint64_t vertices;
    uint64_t batchingTicks;  // dynamic batching time, monotonic clock ticks
    uint32_t batches;
    uint32_t drawCalls;
    uint32_t setPassCalls;
    uint32_t renderTargetChanges;
    uint32_t resolves;
    uint32_t grabs;
    uint32_t readbacks;
    uint32_t dynamicBatches;
    uint32_t dynamicBatchedMeshes;
    uint32_t dynamicBatchedPrimitives;
    uint32_t dynamicBatchedVertices;
    uint32_t dynamicBufferAllocations;
};
static_assert(sizeof(GfxFrameCounters) == 80);

class GfxDeviceStats
{
public:
    GfxDeviceStats();

    // Stores width and height; each byte count only when it is not negative; then the
    // screen memory = width x height x (the three stored byte counts added).
    virtual void SetScreenParameters(int width, int height, int bytesA, int bytesB, int bytesC);
    virtual void ReservedStatsHook() {}

    GfxFrameCounters& GetCounters() { return m_Counters; }
    const GfxFrameCounters& GetCounters() const { return m_Counters; }
    void ResetCounters();

    int GetScreenWidth() const { return m_ScreenWidth; }
    int GetScreenHeight() const { return m_ScreenHeight; }
    int GetScreenBytes(int index) const { return m_ScreenBytes[index]; }  // index 0..2
    int GetScreenMemory() const { return m_ScreenMemory; }

    double GetStartTime() const { return m_StartTime; }
    float GetRenderTime() const { return m_RenderTime; }
    // Time the collecting thread spent blocked on something else (the recording client's
    // waits for ring space) does not count as rendering.
    void ExcludeFromRenderTime(float seconds) { m_RenderTime -= seconds; }
    bool IsCollecting() const { return m_Collecting; }

private:
    friend class GfxDevice;

    GfxFrameCounters m_Counters;
    int32_t m_ScreenWidth;
    int32_t m_ScreenHeight;
    int32_t m_ScreenBytes[3];
    int32_t m_ScreenMemory;
    int64_t m_ScreenReserved;
    double m_StartTime;       // seconds since start-up when collecting began
    float m_RenderTime;       // seconds collected
    int32_t m_FrameReserved;  // copied with the render time
    bool m_Collecting;
};

// The dynamic-batching state of the device (cleared at construction).
struct GfxDynamicBatchState
{
    uint64_t startTicks;
    uint32_t shaderChannels;
    uint32_t vertexBufferChannels;
    uint32_t maxVertices;
    uint32_t maxIndices;
    int32_t batchedMeshes;
    uint32_t indicesWritten;
    uint32_t verticesWritten;
    int32_t topology;
    void* chunkVertices;
    void* chunkIndices;
    int32_t chunkIndex;  // -1 none
    uint32_t chunkFrame;
    uint32_t stride;
    const VertexFormat* vertexFormat;
    uint8_t* vertexCursor;
    uint16_t* indexCursor;
    bool active;
};

// Kinds of GetDefaultVertexBuffer: what a mesh lacks.
enum GfxDefaultChannelBuffer
{
    kGfxDefaultChannelOther = 0,    // 8 bytes: 0xFFFFFFFF, 0
    kGfxDefaultChannelNormal = 1,   // 8 bytes: 0x00FF0000, 0x000000FF
    kGfxDefaultChannelTangent = 2,  // 28 bytes: normal (0, 0, -1), tangent (1, 0, 0, -1)
    kGfxDefaultChannelKindCount = 3,
};

// Bits of GfxDevice's built-in dirty flags.
enum GfxBuiltinDirtyFlags : uint32_t
{
    kGfxBuiltinViewDirty = 1,
    kGfxBuiltinProjectionDirty = 2,
};

class GfxDevice
{
public:
    explicit GfxDevice(MemLabelIdentifier label = kMemGfxDevice);
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // [SECTION] Operations
    // The virtual operations in slot order. "= 0" marks what the base does not implement;
    // a base body that does nothing says so.

    // Lifetime and state
    virtual ~GfxDevice();
    // Forgets cached render state: clears the user culling flip, the forced cull mode and
    // the immediate-mode current vertex. Back ends then mark their caches invalid.
    virtual void InvalidateState();
    // Around foreign code that uses the graphics API: both invalidate the state.
    virtual void BeforeNativePluginCall();
    virtual void AfterNativePluginCall();
    virtual int GetDeviceLevel() const;                 // 0
    virtual void SetActiveTier(int tier);               // into the graphics capabilities
    virtual void SetMaxBufferedFrames(int count);
    // flags: kGfxClearColor, kGfxClearDepth, kGfxClearStencil.
    virtual void Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil) = 0;
    // Render-target Y flip: "_ProjectionParams".x and the device projection follow it.
    virtual void SetInvertProjectionMatrix(bool enable);
    virtual void BlendBarrier();                        // nothing
    // How many jobs render loops split their object lists into (1: no splitting).
    virtual int GetParallelRenderJobCount() const;
    virtual int GetMinObjectsPerRenderJob() const;      // 128

    // Render state objects
    virtual DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;  // null: the default state
    virtual void SetRasterState(const DeviceRasterState* state) = 0;  // plus the global depth bias
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int stencilRef) = 0;
    virtual void SetStereoRenderFlag(int value);
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetInvertCulling(bool enable) = 0;
    virtual void SetForceCullMode(int mode) = 0;        // -1 none
    virtual void SetWireframe(bool enable) = 0;
    virtual bool GetWireframe() const = 0;

    // Transforms: every setter copies the 64 bytes given. The world-view product is made
    // lazily, on the first GetWorldViewMatrix after a change.
    // SetWorldMatrix, then SetOddNegativeScale with bit 2 of transformType.
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, int transformType);
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    // Also: inverse view, world back to identity, view-projection from the device
    // projection, the view dirty bit.
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    // The device projection is the matrix adjusted by the real device's
    // CalculateDeviceProjectionMatrix; the view-projection is not recomputed here.
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();
    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix() const;
    virtual const Matrix4x4f& GetViewMatrix() const;
    virtual const Matrix4x4f& GetProjectionMatrix() const;  // as last set
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() const;
    // In place: nothing with the GL clip-space convention; otherwise row 1 negated when
    // invertY, then depth -1..1 mapped to 0..1 (1..0 with reversed depth).
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& matrix, bool glClipSpace, bool invertY) const;
    virtual void SetOddNegativeScale(bool oddNegativeScale) = 0;

    // Viewport, scissor and texture binding
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() const = 0;
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() const = 0;
    virtual RectInt GetScissorRect() const = 0;
    virtual void SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings) = 0;
    // compareMode: 0 compare less-or-equal, 1 off, other values leave it.
    virtual void SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                  float mipBias, bool hasMipMaps, int colorSpace, int compareMode) = 0;

    // Shaders
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties);  // forwards to Copied
    // The GPU program factory; null when the type cannot be made here.
    virtual GpuProgram* CreateGpuProgram(int programType, const void* source, size_t sourceSize,
                                         CreateGpuProgramOutput& output);
    // stagePrograms: six entries, one per shader stage, each null or the stage's program.
    virtual void SetShadersMainThread(const Pictrix::SubProgram* const* stagePrograms,
                                      const ShaderPropertySheet* properties, const void* parameterData) = 0;
    virtual bool IsShaderActive(int shaderStage) const = 0;
    virtual void DestroySubProgram(Pictrix::SubProgram* subProgram) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program);  // through its virtual destructor
    virtual void SetConstantBufferInfo(int nameId, int size, const void* data);  // nothing

    // Buffers, drawing, geometry jobs and batching
    // The buffer is linked into the device's buffer list until DeleteBuffer.
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags) = 0;
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t mode) = 0;
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;  // null on failure
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    virtual VertexDeclaration* GetVertexDeclaration(const VertexChannelLayout& channels);  // null
    virtual void DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                             const DrawBuffersRange* drawRanges, int drawRangeCount,
                             VertexDeclaration* vertexDeclaration, uint32_t channelMask);  // nothing
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                     VertexDeclaration* vertexDeclaration, int topology,
                                     ComputeBufferID argsBuffer, uint32_t argsOffset);  // nothing
    virtual void ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count);
    virtual void ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction, GeometryJobCombineFunc* combineFunction,
                                                void (*afterSchedule)(void*), DynamicVBOGeometryJobInstruction* jobs,
                                                int count, int topology, DynamicChunkHandle* outChunk);
    virtual void SyncGeometryJob(uint32_t fenceId);
    virtual void SyncAllGeometryJobs();
    // A fence id for ScheduleGeometryJobs, handed back through SyncGeometryJob. Main thread.
    uint32_t AllocateGeometryJobFence();
    // Waits for the pending fences, the last first, and empties the list; then
    // OnFramePresentHook when graphics jobs are on.
    virtual void SyncPendingJobFences();
    // Waits for the pending fences (the last first) and empties the list, before the caller
    // changes render data that the jobs read.
    virtual void WaitForPendingJobs();
    virtual void BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexBufferChannels, uint32_t stride,
                                      const VertexFormat* vertexFormat, uint32_t maxVertices, uint32_t maxIndices,
                                      int topology);
    virtual void DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex,
                                  uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                  int transformFlags, const void* extra);
    virtual void EndDynamicBatching(int transformType);
    virtual void AddSetPassCall();
    // One reference given back; the client defers it until the render thread used the object.
    virtual void ReleaseThreadSharedObject(ThreadSharedObject* object, MemLabelIdentifier label);
    virtual void ReleaseThreadSharedTextureData(ThreadSharedObject* object);  // texture label
    virtual void ReleaseThreadSharedScratch(ThreadSharedObject* object);      // job-temporary label

    // GPU skinning
    virtual GPUSkinPoseBuffer* CreateGPUSkinPoseBuffer();  // null
    virtual void DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer);
    virtual void UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones);
    virtual void SkinOnGPU(const GPUSkinningInfo& info);

    // Render surfaces (handles are record pointers, RenderSurface.h)
    // A record from AllocRenderSurface with the fields given; when the back end cannot make
    // its API objects the record is returned all the same, with kSurfaceCreationFailed.
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, int dimension, int format, uint32_t flags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int width, int height, int samples,
                                                        int depth, int dimension, int depthFormat, uint32_t flags);
    // Nothing for null or a back-buffer surface. Otherwise waits for the current device's
    // pending job fences, destroys the API objects and the record and nulls the handle.
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    virtual void ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination) = 0;
    virtual void ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface);
    virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
    virtual void SkipNextUnresolveOnActiveTargets();
    virtual void SkipNextUnresolveOnSurface(RenderSurfaceBase* surface);
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int index) const = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() const = 0;
    virtual int GetActiveRenderTargetCount() const = 0;
    // colors holds kGfxMaxRenderTargets entries; answers the count.
    virtual int GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase*& depth) const;
    // Of active colour surface 0; 0 (false) without one.
    virtual int GetActiveRenderTargetWidth() const;
    virtual int GetActiveRenderTargetHeight() const;
    virtual bool IsActiveRenderTargetBackBuffer() const;
    virtual RenderSurfaceBase* GetBackBufferColorSurface() const;
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() const;
    // Copies each given description over the device's own back-buffer record and marks
    // it a back buffer; a null description or a device without that record is skipped.
    virtual void SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    // The whole record's bytes, head included.
    virtual int GetRenderSurfaceSize(bool colorSurface) const = 0;
    // GetRenderSurfaceSize bytes (at least the head), 16-byte aligned in the
    // graphics-device label, zeroed, samples 1 and the colour flag set.
    virtual RenderSurfaceBase* AllocRenderSurface(bool colorSurface);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual bool CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format) = 0;
    virtual bool CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat) = 0;
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    // Copies source's whole record over destination.
    virtual void AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source);
    virtual void AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture);  // nothing
    // Both sides within the capabilities' maximum render-buffer size.
    virtual bool IsRenderTextureSizeSupported(int width, int height, int format, int depthFormat) const;
    virtual void SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags);  // nothing

    // Textures
    // A new id from the process-wide counter; any thread.
    virtual TextureID CreateTextureID();
    virtual void FreeTextureID(TextureID texture);  // nothing
    // Record / forget the back end's object of a texture in the texture-id map.
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                 int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                        int y, int width, int height, int format, int colorSpace) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width,
                                   int format, int mipCount, uint32_t uploadFlags, int colorSpace) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                 int depth, int format, int mipCount, uint32_t uploadFlags) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width,
                                      int height, int depth, int format, int mipCount, uint32_t uploadFlags,
                                      int colorSpace);  // nothing
    virtual void UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width,
                                        int cubeCount, int format, int mipCount, uint32_t uploadFlags,
                                        int colorSpace);  // nothing
    virtual void GenerateMips(RenderSurfaceBase* surface);  // nothing
    virtual void CopyTexture(TextureID source, TextureID destination);  // nothing
    virtual void CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                                    TextureID destination, int destinationElement, int destinationMip,
                                    int destinationMipCount);  // nothing
    virtual void CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                                   int sourceX, int sourceY, int width, int height, TextureID destination,
                                   int destinationElement, int destinationMip, int destinationX,
                                   int destinationY);  // nothing
    virtual SparseTextureInfo CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                  int mipCount, int colorSpace);  // {1, 1}
    // Without data the tile is released.
    virtual void UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                         int dataSize, int dataStride);  // nothing
    virtual bool CaptureScreenshotSupported() const = 0;

    // Frame and device state
    virtual void OnFramePresentHook();  // nothing
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    // eye -1: the whole frame.
    virtual void PresentFrame(int eye) = 0;
    virtual void PresentFrameToDisplay(int displayIndex);  // PresentFrame(-1)
    // Tells the dynamic vertex buffer the frame the thread executing the device reached.
    virtual void SetDynamicVBOFrame(uint32_t frame);
    virtual bool IsValidState() = 0;
    // Tries to get an invalid device back; true: try rendering again.
    virtual bool HandleInvalidState();  // true
    virtual void ResetDynamicResources();  // nothing
    virtual void Flush();  // nothing
    // Waits until the device's outstanding work has finished.
    virtual void Finish() = 0;
    virtual uint32_t InsertCPUFence();   // 0
    virtual uint32_t GetNextCPUFence();  // 0
    virtual void WaitOnCPUFence(uint32_t fence);  // nothing
    // The calling thread borrows the device from the thread that owns it, and gives it back.
    virtual void AcquireThreadOwnership();  // nothing
    virtual void ReleaseThreadOwnership();  // nothing

    // Immediate mode: GL-style primitives with a current normal, colour and texture
    // coordinates. The setters write the current vertex at any time.
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int unit, float x, float y, float z);  // units above 3 ignored
    // mode: 0 triangles, 1 strip, 2 quads, 3 lines, 4 line strip, 5 points; channels -1: all.
    virtual void ImmediateBegin(int mode, int channels);
    virtual void ImmediateEnd();

    // Read-back and draw hooks
    virtual bool CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32) = 0;
    virtual bool ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                               int destinationY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y,
                                       int width, int height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall();  // nothing
    virtual void SetActiveContext(void* context);  // nothing

    // Statistics
    virtual void ResetFrameStats();
    // Starts collecting: the start time is the time since start-up.
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveStats();
    virtual void RestoreStats();
    virtual void SynchronizeStats();  // nothing

    // Depth bias and debug names
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float& bias, float& slopeBias) const;
    virtual void SetTextureName(TextureID texture, const char* name);  // nothing
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name);  // nothing
    virtual void SetBufferName(GfxBuffer* buffer, const char* name);  // nothing
    virtual void SetGpuProgramName(GpuProgram* program, const char* name);  // nothing

    // Hooks and native objects
    // Around batched drawing: 1 before a static batch, 2 before dynamic batches, 0 after.
    virtual void SetBatchDrawMode(int mode);  // nothing
    virtual void ReservedHook168();  // nothing
    virtual void ReloadResources() = 0;
    virtual void SignalRenderThread();  // nothing
    virtual int GetDefaultRenderTextureFormat() const;     // 0
    virtual int GetDefaultHDRRenderTextureFormat() const;  // 2
    virtual void* GetNativeDevice();  // null
    virtual void* GetNativeTexturePointer(TextureID texture);  // null
    virtual void* GetNativeVertexBufferPointer(GfxBuffer* buffer);  // null
    virtual void* GetNativeIndexBufferPointer(GfxBuffer* buffer);  // null
    virtual void* GetNativeComputeBufferPointer(ComputeBufferID buffer);  // null
    virtual RenderSurfaceBase* GetRealRenderSurface(RenderSurfaceBase* surface);  // the argument
    virtual void DeleteAsyncCommandData(GfxAsyncCommandData* data);
    // BeforeNativePluginCall, callback(eventId), AfterNativePluginCall.
    virtual void InsertPluginEvent(GfxPluginEventFunction callback, int eventId);

    // Compute and procedural drawing
    virtual ComputeBufferID CreateComputeBufferID();  // process-wide counter; any thread
    virtual void FreeComputeBufferID(ComputeBufferID buffer);
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size);
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size);
    virtual void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value);
    virtual void CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset);
    // Back ends accept indices 0..7.
    virtual void SetRandomWriteTargetTexture(int index, TextureID texture);
    virtual void SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer);
    virtual void ClearRandomWriteTargets();
    virtual bool HasRandomWriteTargets() const;  // false
    virtual ComputeProgram* CreateComputeProgram(const uint8_t* code, size_t size);  // null
    virtual void DestroyComputeProgram(ComputeProgram*& program);
    virtual void ResolveComputeProgramResources(ComputeProgram* program, ComputeKernelRecord& kernel);
    virtual void CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers);
    virtual void DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers);
    virtual void CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags);
    virtual void DestroyComputeBuffer(ComputeBufferID buffer);
    virtual void SetComputeUniform(ComputeProgram* program, const ComputeUniformDesc& uniform, size_t size,
                                   const void* data);
    virtual void UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                              const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                              const int32_t* bindPoints);
    virtual void UpdateComputeResources(const ComputeResourceBindings& bindings);
    virtual void BeginComputeEncoding(ComputeProgram* program);
    virtual void DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z);
    virtual void DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset);
    virtual void DrawProcedural(int topology, int vertexCount, int instanceCount);
    virtual void DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset);
    virtual void DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount);
    virtual void DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer,
                                               uint32_t offset);

    // Stereo and displays
    virtual void SetStereoTarget(int eye);
    virtual void ResolveStereoTarget(int eye);
    virtual void SetSinglePassStereo(int mode);
    // "morva_StereoScaleOffset" = (scale.x, scale.y, offset.x, offset.y).
    virtual void SetStereoScaleOffset(const Vector2f& scale, const Vector2f& offset);
    virtual void IssueVRDeviceEvent(int eventId, intptr_t data);
    // A framebuffer made outside the device (a VR provider's swap chain), wrapped so an eye
    // texture's colour surface renders into it: attachment is the attachment code the
    // framebuffer's colour sits at (0x8CE0), context the graphics context it was made in.
    // The answer's surfaceId is what the provider hands back from its eye-surface callback;
    // 0 when the device cannot wrap it (this default, and any name or attachment it refuses).
    virtual GfxExternalFramebuffer RegisterExternalFramebuffer(uint32_t nativeName, void* context, uint32_t attachment);
    virtual bool IsStereoSupported() const;  // true
    virtual void* GetCurrentFrameCounter();  // null
    virtual int GetActiveDisplay() const;    // 0
    virtual int SetActiveDisplay(int displayIndex);  // 0

    // Asynchronous work and state copies
    // One time slice of the asynchronous uploads (time slice ms, ring size MB), run by the
    // installed upload pass (GfxAsyncUploadHooks).
    virtual void AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer);
    // 2 ms slices until the upload recorded as (command, generation) has finished.
    virtual void SyncAsyncResourceUpload(void* uploadCommand, uint32_t generation, int bufferSizeMB);
    virtual bool IsThreadedJobsDevice() const;  // false
    // False: the device leaves the frame-end steps to the player loop's hook.
    virtual bool ShouldProcessFrameEnd() const;  // true
    virtual void SaveDeviceState(GfxDeviceState& state) const;
    virtual void RestoreDeviceState(const GfxDeviceState& state);
    virtual void CopyStateFrom(const GfxDevice& other);
    // Waits for dependency; then per command in order: its device = this, setup(command,
    // userData), ReleaseResources.
    virtual void ExecuteAsync(int count, GfxAsyncSetupFunction setup, GfxDeviceAsyncCommand::ArgScratch** commands,
                              void* userData, const JobFence& dependency);
    virtual GfxAsyncCommandData* CreateAsyncCommandData();  // null
    virtual void InitAsyncCommandData(GfxAsyncCommandData* data, const void* source, int value);
    // The client frees its record and nulls the caller's pointer; the base clears the source.
    virtual void ClearAsyncCommandData(GfxAsyncCommandData*& data);
    // The factory behind GetDynamicVBO.
    virtual DynamicVBO* CreateDynamicVBO() = 0;
    virtual void SetRenderTargetsImpl(const RenderTargetSetup& setup) = 0;

    // [SECTION] Non-slot members
    bool IsInsideFrame() const { return m_InsideFrame; }
    bool IsRecordingDisplayList() const { return m_RecordingDisplayList; }
    bool IsThreadable() const { return m_IsThreadable; }
    // The renderer kind (GfxDeviceRenderer).
    int GetRendererCode() const { return m_Renderer; }
    // Whether the device presents within the frame it rendered (both back ends do).
    bool PresentsInSameFrame() const { return m_PresentsInSameFrame; }
    int GetMaxBufferedFrames() const { return m_MaxBufferedFrames; }
    int GetStereoEye() const { return m_StereoEye; }
    // The stereo rendering mode SetSinglePassStereo last set (0: none).
    int GetSinglePassStereo() const { return m_SinglePassStereo; }
    int GetStereoRenderFlag() const { return m_UserFlag; }
    bool GetInvertProjectionMatrix() const { return m_InvertProjectionMatrix; }
    // Of the last setup SetRenderTargets accepted.
    int GetActiveCubeFace() const { return m_ActiveCubeFace; }
    int GetActiveMipLevel() const { return m_ActiveMipLevel; }
    int GetActiveDepthSlice() const { return m_ActiveDepthSlice; }
    bool GetInvertCulling() const { return m_InvertCulling; }
    int GetForceCullMode() const { return m_ForceCullMode; }
    uint32_t GetBuiltinDirtyFlags() const { return m_BuiltinDirtyFlags; }
    void ClearBuiltinDirtyFlags() { m_BuiltinDirtyFlags = 0; }
    MemLabelIdentifier GetMemoryLabel() const { return m_MemoryLabel; }
    // Unique for the process: tells a device from an earlier one made at the same address
    // (caches of device objects keyed by the device that made them).
    uint64_t GetSerialNumber() const { return m_SerialNumber; }
    const BuiltinShaderParamValues& GetBuiltinParamValues() const { return m_BuiltinParamValues; }
    BuiltinShaderParamValues& GetBuiltinParamValues() { return m_BuiltinParamValues; }
    const ImmediateModeState& GetImmediateModeState() const { return *m_Immediate; }

    GfxDeviceStats& GetFrameStats() { return m_Stats; }
    const GfxDeviceStats& GetFrameStats() const { return m_Stats; }
    const GfxDeviceStats& GetSavedFrameStats() const { return m_SavedStats; }
    // The player's record of the last frame (kFrameStatWordCount words), written at every
    // present; null stops the copy.
    enum { kFrameStatWordCount = 7 };
    void SetFrameStatsDestination(unsigned long long* words) { m_FrameStatsDestination = words; }

    // The device's dynamic vertex buffer, made on first use (one process-wide mutex around
    // the making, so two threads make it once). Null when the device makes none.
    DynamicVBO* GetDynamicVBO();
    // The default-channel buffer of a kind holding at least vertexCount vertices (rounded
    // up to a power of two, at least 1), shared by every mesh; null when CreateBuffer fails.
    GfxBuffer* GetDefaultVertexBuffer(GfxDefaultChannelBuffer kind, int vertexCount, uint32_t* outStride = nullptr);

    // Jobs that must complete before the frame ends or a surface is destroyed.
    void AddPendingJobFence(const JobFence& fence);
    int GetPendingJobFenceCount() const { return (int)m_PendingJobFences.size(); }

    // End of the frame's rendering: when the device processes its frame end itself
    // (ShouldProcessFrameEnd), the frame-end hook's two steps.
    void EndOfRenderingBookkeeping();

    // The buffers CreateBuffer made and DeleteBuffer has not deleted yet.
    const List<GfxBuffer>& GetBufferList() const { return m_Buffers; }

protected:
    // Back ends: link a buffer they made / unlink one they are about to destroy.
    void LinkBuffer(GfxBuffer& buffer);
    void UnlinkBuffer(GfxBuffer& buffer);
    // Back ends: copies the counters to the player's record (PresentFrame).
    void CopyFrameStatsToDestination();
    // Derived devices' destructors: delete the three default-channel buffers (DeleteBuffer
    // is pure, so the base destructor cannot).
    void DeleteDefaultChannelBuffers();
    // Likewise the dynamic vertex buffer, whose buffers go back through DeleteBuffer.
    void DeleteDynamicVBO();

private:
    // Immediate mode: a fresh chunk for the open primitive (writePtr null on failure), and
    // the release and draw of what the chunk holds, which closes it.
    bool AcquireImmediateChunk();
    void DrawImmediateChunk();
    // Geometry jobs: waits for an entry's job and unmaps its ranges; the dynamic-buffer
    // chunk after its jobs; every job without unmapping (destruction).
    void SyncGeometryJobEntry(uint32_t index);
    void ReleaseGeometryJobChunk();
    void WaitForGeometryJobs();

protected:

    // [SECTION] Base state
    MemLabelIdentifier m_MemoryLabel;
    uint64_t m_SerialNumber;
    BuiltinShaderParamValues m_BuiltinParamValues;
    Matrix4x4f m_WorldMatrix;
    Matrix4x4f m_ProjectionMatrix;
    Matrix4x4f m_WorldViewMatrix;
    bool m_WorldViewDirty;
    GfxDeviceStats m_Stats;
    GfxDeviceStats m_SavedStats;
    bool m_InsideFrame;
    bool m_RecordingDisplayList;
    bool m_IsThreadable;
    int32_t m_ActiveCubeFace;
    int32_t m_ActiveMipLevel;
    int32_t m_ActiveDepthSlice;
    int32_t m_StereoEye;
    int32_t m_SinglePassStereo;
    GfxBuffer* m_DefaultChannelBuffers[kGfxDefaultChannelKindCount];
    float m_GlobalDepthBias;
    float m_GlobalSlopeDepthBias;
    int32_t m_UserFlag;
    bool m_InvertProjectionMatrix;
    bool m_InvertCulling;
    int32_t m_ForceCullMode;
    uint32_t m_BuiltinDirtyFlags;
    int32_t m_Renderer;
    int32_t m_MaxBufferedFrames;
    int32_t m_BackEndSurfaceOption;
    RenderSurfaceBase* m_BackBufferColor;
    RenderSurfaceBase* m_BackBufferDepth;
    ImmediateModeState* m_Immediate;
    GeometryJobTable* m_GeometryJobs;
    VersionedIndexAllocator m_GeometryJobFences;
    dynamic_array<JobFence> m_PendingJobFences;
    GfxDeviceRetainedData* m_Retained;
    DynamicVBO* m_DynamicVBO;
    List<GfxBuffer> m_Buffers;
    GfxDynamicBatchState m_DynamicBatch;

    // Beside the interface's state: what the player reads at present.
    bool m_PresentsInSameFrame;
    unsigned long long* m_FrameStatsDestination;

    friend void SetStereoEye(GfxDevice& device, int eye);
    friend void SetRenderTargets(GfxDevice& device, const RenderTargetSetup& setup);
};

// [SECTION] GfxThreadableDevice
// The base of the real devices: two operations the render thread's worker uses.
class GfxThreadableDevice : public GfxDevice
{
public:
    explicit GfxThreadableDevice(MemLabelIdentifier label = kMemGfxDevice) : GfxDevice(label) {}

    // Called with false on the main thread after creation and with true on the render
    // thread when it takes the device; the back ends do nothing.
    virtual void ReservedThreadableHook(bool onRenderThread);
    // The render-thread form of shader binding: per stage the program, its parameters and
    // its parameter values (null entries for unused stages).
    virtual void SetShadersThreadable(GpuProgram* const* programs, const GpuProgramParameters* const* parameters,
                                      const uint8_t* const* values) = 0;
};

// [SECTION] Free functions
// The device pointers are written only while creating and destroying the device; readers
// take them without locks.
namespace gfxdevice_detail
{
    // The device to draw with, and the platform device behind a recording client (null when
    // the current device is itself the platform device).
    inline constinit GfxDevice* g_CurrentDevice = nullptr;
    inline constinit GfxDevice* g_RealDevice = nullptr;
}

inline bool IsGraphicsDeviceCreated()
{
    return gfxdevice_detail::g_CurrentDevice != nullptr;
}

// The current device; callers have checked IsGraphicsDeviceCreated.
inline GfxDevice& GetGraphicsDevice()
{
    return *gfxdevice_detail::g_CurrentDevice;
}
// The same without the caller's check: null when there is none.
inline GfxDevice* GetUncheckedGraphicsDevice()
{
    return gfxdevice_detail::g_CurrentDevice;
}

// The platform device that executes the commands: the one the render thread drives
// behind a recording client, else the current device.
inline GfxDevice& GetRealGraphicsDevice()
{
    GfxDevice* real = gfxdevice_detail::g_RealDevice;
    return real != nullptr ? *real : *gfxdevice_detail::g_CurrentDevice;
}
inline GfxDevice* GetUncheckedRealGraphicsDevice()
{
    GfxDevice* real = gfxdevice_detail::g_RealDevice;
    return real != nullptr ? real : gfxdevice_detail::g_CurrentDevice;
}

// Makes device the current device (null clears); device creation and tests.
inline void SetGfxDevice(GfxDevice* device)
{
    gfxdevice_detail::g_CurrentDevice = device;
}

// Registers the platform device behind a client (null clears) and records the calling
// thread as its owner.
void SetRealGfxDevice(GfxDevice* device);
// Records the calling thread as the real device's owner.
void SetRealGfxDeviceOwnerThread();
// True when no separate real device is registered, or on the thread that owns it.
bool IsRealGfxDeviceThread();
// Destroys the registered real device (frees it in the graphics-device label) and clears
// the registration; nothing without one.
void DestroyRealGfxDevice();

// Between bottom-left and top-left origin inside a target of targetHeight, clipped at 0.
RectInt FlipRectVertically(const RectInt& rect, int targetHeight);

enum GfxReloadFlags
{
    kGfxReloadRenderTextures = 1,  // the back buffer active, every render texture made again
    kGfxReloadShaders = 2,         // not possible here: logged
    kGfxReloadTextures = 4,        // every texture object uploads its data again
};
// After a back end lost and re-created its context.
void ReloadGraphicsResources(int flags);

// The stereo eye and "morva_StereoEyeIndex".x (1 for a non-zero eye, else 0).
void SetStereoEye(GfxDevice& device, int eye);

// The asynchronous texture upload passes. Their manager sits above the device; the
// rendering library installs them at start-up (null removes them). Each runs on the thread
// that executes the device's work, with the device that runs it.
struct GfxAsyncUploadHooks
{
    void (*process)(GfxDevice& device, int timeSliceMs, int bufferSizeMB);
    void (*wait)(GfxDevice& device, void* uploadCommand, uint32_t generation, int bufferSizeMB);
};
void SetGfxAsyncUploadHooks(const GfxAsyncUploadHooks* hooks);
const GfxAsyncUploadHooks* GetGfxAsyncUploadHooks();
