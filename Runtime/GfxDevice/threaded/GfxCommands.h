#pragma once
// [SECTION] The render thread's command stream: ids, flags and payload records.
// A record is a 32-bit command id followed by its payload; nothing describes its length,
// so the client (writer) and the worker (reader) must agree item by item. Both sides use
// the payload records below through WriteGfxPayload / ReadGfxPayload, which reserve
// sizeof and alignof of the record: 64-bit members make a record 8-aligned (0 or 4 bytes
// of padding before it), and every record is a multiple of 4 bytes. Bools travel as
// 32-bit cells. Byte blocks follow a record either inline (padded to 4) or streamed in
// chunks of at most 4096 bytes, each followed by the marker 1234, so a block may be
// larger than the ring.
//
//   WriteGfxCommand(stream, kGfxCommandSetViewport);
//   WriteGfxPayload(stream, GfxCmdRect{rect});
//   ... worker ...
//   GfxCmdRect payload = ReadGfxPayload<GfxCmdRect>(stream);

#include <stddef.h>
#include <stdint.h>

#include <tuple>
#include <type_traits>

#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// [SECTION] Flags
enum GfxCommandFlags : uint32_t
{
    kGfxCommandPlain = 0,
    kGfxCommandReleasesRead = 1,  // the worker hands the ring space back after it
    kGfxCommandReplies = 2,       // the worker signals its reply semaphore when done
};

// [SECTION] Ids
// X(name, id, flags). Ids 10001..10182; those not listed are reserved and never recorded.
#define MORVA_GFX_COMMANDS(X) \
    X(InvalidateState, 10001, kGfxCommandPlain) \
    X(SetMaxBufferedFrames, 10002, kGfxCommandPlain) \
    X(Clear, 10003, kGfxCommandReleasesRead) \
    X(SetInvertCulling, 10004, kGfxCommandPlain) \
    X(SetForceCullMode, 10005, kGfxCommandPlain) \
    X(SetInvertProjectionMatrix, 10006, kGfxCommandPlain) \
    X(BlendBarrier, 10007, kGfxCommandPlain) \
    X(CreateBlendState, 10008, kGfxCommandReleasesRead) \
    X(CreateDepthState, 10009, kGfxCommandReleasesRead) \
    X(CreateStencilState, 10010, kGfxCommandReleasesRead) \
    X(CreateRasterState, 10011, kGfxCommandReleasesRead) \
    X(SetBlendState, 10012, kGfxCommandPlain) \
    X(SetDepthState, 10013, kGfxCommandPlain) \
    X(SetStencilState, 10014, kGfxCommandPlain) \
    X(SetRasterState, 10015, kGfxCommandPlain) \
    X(SetSRGBWrite, 10016, kGfxCommandPlain) \
    X(SetWorldMatrix, 10017, kGfxCommandPlain) \
    X(SetViewMatrix, 10018, kGfxCommandPlain) \
    X(SetProjectionMatrix, 10019, kGfxCommandPlain) \
    X(UpdateViewProjectionMatrix, 10020, kGfxCommandPlain) \
    X(SetOddNegativeScale, 10025, kGfxCommandPlain) \
    X(SetViewport, 10026, kGfxCommandPlain) \
    X(SetScissorRect, 10029, kGfxCommandPlain) \
    X(DisableScissor, 10030, kGfxCommandPlain) \
    X(SetTextures, 10031, kGfxCommandPlain) \
    X(SetTextureParams, 10032, kGfxCommandReleasesRead) \
    X(SetShaderPropertiesCopied, 10033, kGfxCommandPlain) \
    X(SetShaderPropertiesShared, 10034, kGfxCommandPlain) \
    X(SetShadersMainThread, 10035, kGfxCommandPlain) \
    X(DestroySubProgram, 10036, kGfxCommandPlain) \
    X(SetConstantBufferInfo, 10037, kGfxCommandReleasesRead) \
    X(SyncAllGeometryJobs, 10039, kGfxCommandReleasesRead) \
    X(SyncGeometryJob, 10040, kGfxCommandPlain) \
    X(ScheduleGeometryJobs, 10041, kGfxCommandReleasesRead) \
    X(ScheduleDynamicVBOGeometryJobs, 10042, kGfxCommandReleasesRead) \
    X(BeginDynamicBatching, 10044, kGfxCommandPlain) \
    X(DynamicBatchMesh, 10045, kGfxCommandReleasesRead) \
    X(EndDynamicBatching, 10046, kGfxCommandReleasesRead) \
    X(AddSetPassCall, 10047, kGfxCommandPlain) \
    X(ReleaseThreadSharedObject, 10048, kGfxCommandPlain) \
    X(ReleaseThreadSharedTextureData, 10049, kGfxCommandPlain) \
    X(ReleaseThreadSharedScratch, 10050, kGfxCommandPlain) \
    X(CreateGPUSkinPoseBuffer, 10051, kGfxCommandPlain) \
    X(DeleteGPUSkinPoseBuffer, 10052, kGfxCommandPlain) \
    X(UpdateSkinPoseBuffer, 10053, kGfxCommandPlain) \
    X(SkinOnGPU, 10054, kGfxCommandReleasesRead) \
    X(CreateColorSurfacePlatform, 10055, kGfxCommandReleasesRead) \
    X(CreateDepthSurfacePlatform, 10056, kGfxCommandReleasesRead) \
    X(AssignRenderSurfaceTextureID, 10057, kGfxCommandReleasesRead) \
    X(DestroyRenderSurfacePlatform, 10058, kGfxCommandReleasesRead) \
    X(DiscardContents, 10059, kGfxCommandReleasesRead) \
    X(SetRenderTargetsImpl, 10060, kGfxCommandReleasesRead) \
    X(ResolveColorSurface, 10061, kGfxCommandReleasesRead) \
    X(ResolveDepthIntoTexture, 10062, kGfxCommandReleasesRead) \
    X(SetBackBufferSurfaces, 10063, kGfxCommandPlain) \
    X(SetSurfaceFlags, 10064, kGfxCommandReleasesRead) \
    X(GenerateMips, 10065, kGfxCommandReleasesRead) \
    X(RegisterNativeTexture, 10066, kGfxCommandPlain) \
    X(UnregisterNativeTexture, 10067, kGfxCommandPlain) \
    X(UploadTexture2D, 10068, kGfxCommandReleasesRead) \
    X(UploadTextureSubData2D, 10069, kGfxCommandReleasesRead) \
    X(UploadTextureCube, 10070, kGfxCommandReleasesRead) \
    X(UploadTexture3D, 10071, kGfxCommandReleasesRead) \
    X(UploadTexture2DArray, 10072, kGfxCommandReleasesRead) \
    X(UploadTextureCubeArray, 10073, kGfxCommandReleasesRead) \
    X(DeleteTexture, 10074, kGfxCommandReleasesRead) \
    X(CreateSparseTexture, 10075, kGfxCommandReleasesRead | kGfxCommandReplies) \
    X(UploadSparseTextureTile, 10076, kGfxCommandReleasesRead) \
    X(CopyTexture, 10077, kGfxCommandReleasesRead) \
    X(CopyTextureElement, 10078, kGfxCommandReleasesRead) \
    X(CopyTextureRegion, 10079, kGfxCommandReleasesRead) \
    X(BeginFrame, 10080, kGfxCommandPlain) \
    X(EndFrame, 10081, kGfxCommandPlain) \
    X(PresentFrameToDisplay, 10082, kGfxCommandReleasesRead) \
    X(Flush, 10084, kGfxCommandReleasesRead) \
    X(Finish, 10085, kGfxCommandReplies) \
    X(InsertCPUFence, 10086, kGfxCommandReleasesRead) \
    X(ImmediateVertex, 10087, kGfxCommandReleasesRead) \
    X(ImmediateNormal, 10088, kGfxCommandReleasesRead) \
    X(ImmediateColor, 10089, kGfxCommandReleasesRead) \
    X(ImmediateTexCoordAll, 10090, kGfxCommandReleasesRead) \
    X(ImmediateTexCoord, 10091, kGfxCommandReleasesRead) \
    X(ImmediateBegin, 10092, kGfxCommandPlain) \
    X(ImmediateEnd, 10093, kGfxCommandReleasesRead) \
    X(CaptureScreenshot, 10094, kGfxCommandReleasesRead | kGfxCommandReplies) \
    X(ReadbackImage, 10095, kGfxCommandReplies) \
    X(GrabIntoRenderTexture, 10096, kGfxCommandReleasesRead) \
    X(SetActiveContext, 10097, kGfxCommandReplies) \
    X(ResetFrameStats, 10098, kGfxCommandPlain) \
    X(BeginFrameStats, 10099, kGfxCommandPlain) \
    X(EndFrameStats, 10100, kGfxCommandPlain) \
    X(SaveStats, 10101, kGfxCommandPlain) \
    X(RestoreStats, 10102, kGfxCommandPlain) \
    X(SynchronizeStats, 10103, kGfxCommandPlain) \
    X(SetGlobalDepthBias, 10104, kGfxCommandReleasesRead) \
    X(SetWireframe, 10105, kGfxCommandPlain) \
    X(Quit, 10106, kGfxCommandReplies) \
    X(CreateBuffer, 10107, kGfxCommandPlain) \
    X(DeleteBuffer, 10108, kGfxCommandPlain) \
    X(UpdateBuffer, 10109, kGfxCommandPlain) \
    X(EndBufferWrite, 10110, kGfxCommandPlain) \
    X(DrawBuffers, 10112, kGfxCommandReleasesRead) \
    X(DrawBuffersIndirect, 10113, kGfxCommandReleasesRead) \
    X(ReleaseDynamicVBOChunk, 10114, kGfxCommandReleasesRead) \
    X(DrawDynamicVBOChunk, 10115, kGfxCommandReleasesRead) \
    X(SetDynamicVBOFrame, 10116, kGfxCommandReleasesRead) \
    X(CallDisplayList, 10117, kGfxCommandPlain) \
    X(EndRecording, 10118, kGfxCommandPlain) \
    X(AllocRenderSurface, 10127, kGfxCommandReleasesRead) \
    X(AliasRenderSurface, 10128, kGfxCommandReleasesRead) \
    X(DeallocRenderSurface, 10129, kGfxCommandReleasesRead) \
    X(ReleaseThreadOwnership, 10130, kGfxCommandReplies) \
    X(AcquireThreadOwnership, 10131, kGfxCommandReplies) \
    X(DeleteAsyncCommandData, 10141, kGfxCommandPlain) \
    X(InsertPluginEvent, 10142, kGfxCommandPlain) \
    X(SetComputeBufferData, 10143, kGfxCommandPlain) \
    X(GetComputeBufferData, 10144, kGfxCommandReleasesRead | kGfxCommandReplies) \
    X(SetComputeBufferCounterValue, 10145, kGfxCommandPlain) \
    X(CopyComputeBufferCount, 10146, kGfxCommandPlain) \
    X(SetRandomWriteTargetTexture, 10147, kGfxCommandPlain) \
    X(SetRandomWriteTargetBuffer, 10148, kGfxCommandPlain) \
    X(ClearRandomWriteTargets, 10149, kGfxCommandPlain) \
    X(CreateComputeProgram, 10150, kGfxCommandPlain) \
    X(DestroyComputeProgram, 10151, kGfxCommandPlain) \
    X(ResolveComputeProgramResources, 10152, kGfxCommandReplies) \
    X(CreateComputeConstantBuffers, 10153, kGfxCommandReleasesRead) \
    X(DestroyComputeConstantBuffers, 10154, kGfxCommandReleasesRead) \
    X(CreateComputeBuffer, 10155, kGfxCommandPlain) \
    X(DestroyComputeBuffer, 10156, kGfxCommandPlain) \
    X(UpdateComputeConstantBuffers, 10157, kGfxCommandReleasesRead) \
    X(BeginComputeEncoding, 10158, kGfxCommandPlain) \
    X(UpdateComputeResources, 10159, kGfxCommandReleasesRead) \
    X(DispatchComputeProgram, 10160, kGfxCommandPlain) \
    X(DispatchComputeProgramIndirect, 10161, kGfxCommandPlain) \
    X(DrawProcedural, 10162, kGfxCommandPlain) \
    X(DrawProceduralIndirect, 10163, kGfxCommandPlain) \
    X(DrawProceduralIndexed, 10164, kGfxCommandPlain) \
    X(DrawProceduralIndexedIndirect, 10165, kGfxCommandPlain) \
    X(DestroyGpuProgram, 10167, kGfxCommandPlain) \
    X(SetStereoTarget, 10168, kGfxCommandPlain) \
    X(ResolveStereoTarget, 10169, kGfxCommandPlain) \
    X(SetSinglePassStereo, 10170, kGfxCommandPlain) \
    X(IssueVRDeviceEvent, 10171, kGfxCommandPlain) \
    X(CreateGpuProgram, 10175, kGfxCommandPlain) \
    X(SetTextureName, 10176, kGfxCommandPlain) \
    X(SetRenderSurfaceName, 10177, kGfxCommandPlain) \
    X(SetBufferName, 10178, kGfxCommandPlain) \
    X(SetGpuProgramName, 10179, kGfxCommandPlain) \
    X(SetActiveDisplay, 10180, kGfxCommandPlain) \
    X(AsyncResourceUpload, 10181, kGfxCommandReleasesRead) \
    X(SyncAsyncResourceUpload, 10182, kGfxCommandPlain)

enum GfxCommandId : uint32_t
{
#define MORVA_GFX_COMMAND_ID(name, id, flags) kGfxCommand##name = id,
    MORVA_GFX_COMMANDS(MORVA_GFX_COMMAND_ID)
#undef MORVA_GFX_COMMAND_ID
};

enum
{
    kGfxCommandFirstId = 10001,
    kGfxCommandLastId = 10182,
    kGfxStreamMarker = 1234,
    kGfxStreamChunkSize = 4096,
    kGfxMaxVertexStreams = 8,
    kGfxMaxComputeEntries = 16,
    kGfxShaderStageSlots = 6,
};

// Whether id names a command (reserved ids and ids outside the range do not).
bool IsGfxCommandId(uint32_t id);

namespace gfxcommands_detail
{
    // The flags by id - first id, read once per command by the worker.
    struct FlagTable
    {
        uint8_t flags[kGfxCommandLastId - kGfxCommandFirstId + 1];
        constexpr FlagTable() : flags()
        {
#define MORVA_GFX_COMMAND_FLAGS(name, id, commandFlags) flags[id - kGfxCommandFirstId] = (uint8_t)(commandFlags);
            MORVA_GFX_COMMANDS(MORVA_GFX_COMMAND_FLAGS)
#undef MORVA_GFX_COMMAND_FLAGS
        }
    };
    inline constexpr FlagTable kFlagTable{};
}

// GfxCommandFlags of a command; 0 for other ids.
inline uint32_t GetGfxCommandFlags(uint32_t id)
{
    const uint32_t index = id - (uint32_t)kGfxCommandFirstId;
    return index < sizeof(gfxcommands_detail::kFlagTable.flags) ? gfxcommands_detail::kFlagTable.flags[index] : 0u;
}
// The command's name ("SetViewport"); "" for other ids.
const char* GetGfxCommandName(uint32_t id);

// [SECTION] Payload records
// Shared by writer and reader, so both reserve alike. Offsets follow the stream layout.
struct GfxCmdU32 { uint32_t value; };
struct GfxCmdPointer { uint64_t value; };  // a pointer, 8-aligned
struct GfxCmdPointerU32 { uint64_t pointer; uint32_t value; uint32_t padding; };
struct GfxCmdMatrix { float values[16]; };
struct GfxCmdRect { RectInt rect; };
struct GfxCmdFloat2 { float a, b; };
struct GfxCmdAsyncUpload { uint32_t timeSliceMs; uint32_t bufferSizeMB; uint32_t persistentBuffer; };
struct GfxCmdSyncAsyncUpload { uint64_t command; uint32_t generation; uint32_t bufferSizeMB; };  // command 8-aligned
struct GfxCmdClear { uint32_t flags; float color[4]; float depth; uint32_t stencil; };
static_assert(sizeof(GfxCmdClear) == 28);
struct GfxCmdSetTextures { uint32_t stage; uint32_t count; };
// SetShadersMainThread: the mask of stages with a program, then for each of them in stage
// order a GfxCmdShaderStage and the inline block of its size. Empty stages carry nothing:
// the bytes a command moves are what the recording thread pays. A block of zeros up to
// kGfxZeroBlockLimit bytes (a binding without sheet or source) is not in the stream
// either: flag kGfxShaderStageZeroBlock, and the reader points at g_GfxZeroBlock.
struct GfxCmdShaders { uint32_t stageMask; };
struct GfxCmdShaderStage { uint64_t program; uint64_t parameters; uint32_t size; uint32_t flags; };
static_assert(sizeof(GfxCmdShaderStage) == 24);
enum : uint32_t { kGfxShaderStageZeroBlock = 1 };
enum : size_t { kGfxZeroBlockLimit = 4096 };
extern const uint8_t g_GfxZeroBlock[kGfxZeroBlockLimit];
struct GfxCmdConstantBufferInfo { uint32_t nameId; uint32_t padding; uint64_t size; uint32_t hasData; uint32_t padding2; };
static_assert(sizeof(GfxCmdConstantBufferInfo) == 24);
struct GfxCmdCreateBuffer { uint64_t proxy; uint32_t hasData; uint32_t flags; };
struct GfxCmdUpdateBuffer { uint64_t proxy; uint32_t flags; uint32_t hasData; };
static_assert(sizeof(GfxCmdUpdateBuffer) == 16);
struct GfxCmdEndBufferWrite { uint64_t proxy; uint64_t offset; uint64_t size; };
static_assert(sizeof(GfxCmdEndBufferWrite) == 24);
struct GfxCmdDrawBuffers
{
    uint64_t indexBuffer;
    uint32_t streamCount;
    uint32_t rangeCount;
    uint64_t declaration;
    uint32_t channelMask;  // DrawBuffers' last argument
    uint32_t padding;
};
static_assert(sizeof(GfxCmdDrawBuffers) == 32);
struct GfxCmdVertexStream { uint64_t buffer; uint32_t stride; uint32_t padding; };
static_assert(sizeof(GfxCmdVertexStream) == 16);
// display: -1 the device's present, kGfxPresentByVRProvider none (the VR provider presents
// on the render thread; only the signal), else the display's present.
struct GfxCmdPresent { uint32_t signal; int32_t display; uint32_t presentCount; };
enum : int32_t { kGfxPresentByVRProvider = -2 };
static_assert(sizeof(GfxCmdPresent) == 12);
struct GfxCmdUploadTexture2D
{
    uint32_t texture, size, width, height, format, mipCount, uploadFlags, colorSpace;  // bit 0 of uploadFlags: by pointer
};
struct GfxCmdUploadTextureCubeArray
{
    uint32_t texture;
    uint32_t padding0;
    uint64_t faceSize;
    uint32_t width, cubeCount, format, mipCount, uploadFlags, colorSpace;
};
static_assert(sizeof(GfxCmdUploadTextureCubeArray) == 40);
struct GfxCmdComputeData { uint32_t buffer; uint32_t padding; uint64_t size; };
// The operation's second and third parameters (destination, size), stored third first.
struct GfxCmdGetComputeData { uint32_t buffer; uint32_t padding; uint64_t third; uint64_t second; };
struct GfxCmdComputeBuffers { uint32_t count; };
struct GfxCmdReplyPointer { uint64_t cell; };
struct GfxCmdTextureParams
{
    uint32_t texture, dimension, filter, wrap, anisoLevel;
    float mipBias;
    uint32_t hasMipMaps, colorSpace, compareMode;
};
static_assert(sizeof(GfxCmdTextureParams) == 36);

struct GfxCmdSurfaceFlags { uint64_t surface; uint32_t flags; uint32_t padding; };
static_assert(sizeof(GfxCmdSurfaceFlags) == 16);
struct GfxCmdRegisterNativeTexture { uint32_t texture; uint32_t padding; uint64_t nativeTexture; uint32_t dimension; uint32_t padding2; };
static_assert(sizeof(GfxCmdRegisterNativeTexture) == 24);
// The 64-bit bytes per element sits at +8; data size = elementSize x elementCount.
struct GfxCmdUploadTexture2DArray
{
    uint32_t texture;
    uint32_t padding;
    uint64_t elementSize;
    uint32_t width, height, elementCount, format, mipCount, uploadFlags, colorSpace;
    uint32_t padding2;
};
static_assert(sizeof(GfxCmdUploadTexture2DArray) == 48);
struct GfxCmdUploadTextureSubData2D { uint32_t texture, size, mipLevel, x, y, width, height, format, colorSpace; };
static_assert(sizeof(GfxCmdUploadTextureSubData2D) == 36);
struct GfxCmdUploadTextureCube { uint32_t texture, size, faceSize, width, format, mipCount, uploadFlags, colorSpace; };
struct GfxCmdUploadTexture3D { uint32_t texture, size, width, height, depth, format, mipCount, uploadFlags; };
struct GfxCmdUploadSparseTile { uint32_t texture, tileX, tileY, mip, size, stride; };
struct GfxCmdDrawBuffersIndirect
{
    uint64_t indexBuffer;
    uint32_t streamCount;
    uint32_t padding;
    uint64_t declaration;
    uint32_t topology;
    uint32_t argsBuffer;
    uint32_t argsOffset;
    int32_t reserved;
};
static_assert(sizeof(GfxCmdDrawBuffersIndirect) == 40);
struct GfxCmdDebugName { uint64_t object; uint32_t length; uint32_t padding; };  // then the text
struct GfxCmdBeginDynamicBatching
{
    uint32_t shaderChannels, vertexBufferChannels, stride;
    uint32_t padding;
    uint64_t vertexFormat;
    uint64_t maxVertices;
    uint64_t maxIndices;
    int32_t topology;
    uint32_t padding2;
};
static_assert(sizeof(GfxCmdBeginDynamicBatching) == 48);
// ReleaseDynamicVBOChunk: then the vertex block and (with indices) the index block, streamed.
struct GfxCmdReleaseDynamicChunk
{
    uint32_t stride, vertexCount, indexCount, renderMode;
    uint64_t vertexPointer, indexPointer;  // the client's chunk handle, 24 bytes
    uint32_t chunkID, frameStamp;
};
static_assert(sizeof(GfxCmdReleaseDynamicChunk) == 40);
// DrawDynamicVBOChunk: then rangeCount 20-byte ranges.
struct GfxCmdDrawDynamicChunk
{
    uint32_t shaderChannels, chunkChannels;
    uint64_t declaration;
    uint64_t vertexPointer, indexPointer;
    uint32_t chunkID, frameStamp;
    uint32_t rangeCount;
    uint32_t padding;
};
static_assert(sizeof(GfxCmdDrawDynamicChunk) == 48);
struct GfxCmdDynamicChunkHandle { uint64_t vertexPointer, indexPointer; uint32_t chunkID, frameStamp; };
static_assert(sizeof(GfxCmdDynamicChunkHandle) == 24);
// SkinOnGPU: the skinning record with its proxies (the buffers and the pose buffer).
struct GfxCmdSkinOnGPU
{
    uint64_t sourceBuffer;
    uint32_t sourceStride, sourceOffset;
    uint64_t skinData, poseBuffer, destination;
    uint32_t vertexCount, bonesPerVertex, channelFlags, flushNow;
};
static_assert(sizeof(GfxCmdSkinOnGPU) == 56);

// [SECTION] Items of the payload rule
// A command outside the table of its own layouts carries its operation's parameters in
// declaration order: integers, enumerations and floats of 4 bytes or less as 32-bit
// cells, bools as 0 or 1 in a cell, 64-bit integers and pointers as 8-aligned 64-bit
// values. Writer and reader name the same parameter types.
template<class T> inline void WriteGfxItem(ThreadedStreamBuffer& stream, T value)
{
    if constexpr (std::is_pointer_v<T>)
        stream.WriteValueType<uint64_t>((uint64_t)(uintptr_t)value);
    else if constexpr (std::is_same_v<T, bool>)
        stream.WriteValueType<uint32_t>(value ? 1u : 0u);
    else if constexpr (std::is_floating_point_v<T>)
    {
        static_assert(sizeof(T) == 4, "doubles have no cell");
        stream.WriteValueType<float>(value);
    }
    else if constexpr (sizeof(T) == 8)
        stream.WriteValueType<uint64_t>((uint64_t)value);
    else
    {
        static_assert(sizeof(T) <= 4, "records have layouts of their own");
        stream.WriteValueType<uint32_t>((uint32_t)value);
    }
}

template<class T> inline T ReadGfxItem(ThreadedStreamBuffer& stream)
{
    if constexpr (std::is_pointer_v<T>)
        return (T)(uintptr_t)stream.ReadValueType<uint64_t>();
    else if constexpr (std::is_same_v<T, bool>)
        return stream.ReadValueType<uint32_t>() != 0;
    else if constexpr (std::is_floating_point_v<T>)
        return stream.ReadValueType<float>();
    else if constexpr (sizeof(T) == 8)
        return (T)stream.ReadValueType<uint64_t>();
    else
        return (T)stream.ReadValueType<uint32_t>();
}

template<class... T> inline void WriteGfxItems(ThreadedStreamBuffer& stream, T... values)
{
    (WriteGfxItem<T>(stream, values), ...);
}

// Reads the items of operation's parameters and calls it on target. The braced list reads
// them in order.
template<class Target, class... Params>
inline void ReplayGfxItems(ThreadedStreamBuffer& stream, Target& target, void (Target::*operation)(Params...))
{
    std::tuple<std::decay_t<Params>...> values{ReadGfxItem<std::decay_t<Params>>(stream)...};
    std::apply([&](auto... value) { (target.*operation)(value...); }, values);
}

// [SECTION] Writing and reading
inline void WriteGfxCommand(ThreadedStreamBuffer& stream, GfxCommandId id)
{
    stream.WriteValueType<uint32_t>((uint32_t)id);
}

template<class T> inline void WriteGfxPayload(ThreadedStreamBuffer& stream, const T& payload)
{
    static_assert(sizeof(T) % 4 == 0);
    stream.WriteValueType<T>(payload);
}

template<class T> inline T ReadGfxPayload(ThreadedStreamBuffer& stream)
{
    static_assert(sizeof(T) % 4 == 0);
    return stream.ReadValueType<T>();
}

// The pointer in a 64-bit item and back.
template<class T> inline uint64_t GfxPointerBits(T* pointer) { return (uint64_t)(uintptr_t)pointer; }
template<class T> inline T* GfxPointerFromBits(uint64_t bits) { return (T*)(uintptr_t)bits; }

inline size_t GfxPaddedSize(size_t size) { return (size + 3) & ~(size_t)3; }

// Blocks up to this size travel inline; larger ones are streamed. A quarter of the ring at
// most, so no single item can outgrow it.
inline size_t GetGfxInlineBlockLimit(size_t ringSize)
{
    const size_t kMaxInline = 1u << 20;
    return ringSize / 4 < kMaxInline ? ringSize / 4 : kMaxInline;
}

// Upload data that reaches the worker larger than this is refused on both sides.
enum : uint64_t { kGfxMaxUploadSize = 0x7FFFFFFFu };

// An inline block: size bytes padded to a multiple of 4.
void WriteGfxInlineBlock(ThreadedStreamBuffer& stream, const void* data, size_t size);
// In place in the stream; valid until the reader hands the space back.
const void* ReadGfxInlineBlock(ThreadedStreamBuffer& stream, size_t size);
// A streamed block: the byte count, then chunks of at most 4096 bytes, each followed by
// the marker and published.
void WriteGfxStreamedBlock(ThreadedStreamBuffer& stream, const void* data, size_t size);
// Into destination (size bytes); a null destination consumes the block.
void ReadGfxStreamedBlock(ThreadedStreamBuffer& stream, void* destination, size_t size);
