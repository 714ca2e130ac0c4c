/*
 * Client half of threaded rendering. While m_RecordCommands is set, a call becomes a command id
 * followed by its arguments in m_CommandStream; otherwise it reaches m_RealDevice within the call.
 * m_RenderThreaded is a separate question: it tells whether the caller's buffers are proxies,
 * which can hold even while calls are forwarded. Objects created while recording come back at once
 * as handles whose real half arrives later, so destroying them is recorded too and takes its turn
 * behind the commands that still name them. Calls that need an answer send the address of a local
 * or of the caller's memory, publish, then wait. The order and types of the written items are a
 * contract with the code that reads the stream, so both sides have to change together.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The client's render surfaces, textures, compute, skinning, geometry jobs, batching,
// immediate mode, statistics, debug names and the smaller families. Each records its
// command (GfxCommands.h) or forwards to the real device with proxies and handles
// replaced by what they hold.
//
// Index: [SECTION] Capabilities, Shader properties, Geometry jobs and batching, Skinning,
// Render surfaces, Textures, Immediate mode, Read-back, Statistics, Debug names, Native
// objects, Compute, Stereo and displays, Asynchronous work.

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientRecording.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedDynamicVBO.h"
#include "Runtime/GfxDevice/threaded/ThreadedResourceHandles.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // At most kGfxMaxComputeEntries entries per call; more are logged and cut.
    int ClampComputeCount(int count)
    {
        // A negative count becomes 0 without a message, so -3 gives 0 and the callers' loops run
        // no times. A count equal to the limit passes unchanged.
        if (count <= kGfxMaxComputeEntries)
            return count < 0 ? 0 : count;
        char message[64];
        snprintf(message, sizeof(message), "Compute: %d entries exceed the limit of %d", count,
                 (int)kGfxMaxComputeEntries);
        // The cut is reported, not refused: the caller carries on with the first
        // kGfxMaxComputeEntries entries. The callers' fixed arrays have exactly that size, so the
        // clamp must come before they are indexed.
        ErrorString(message);
        return kGfxMaxComputeEntries;
    }

    // As on the render thread, the real record knows its creation failed (the caller marks
    // the handle).
    bool MarkFailedCreation(RenderSurfaceBase& real, bool created)
    {
        // The flag is only added here, not cleared, and the result passes through unchanged so the
        // callers can return it directly.
        if (!created)
            real.flags |= kSurfaceCreationFailed;
        return created;
    }

    // The ComputeProgram pointer a caller holds is really a ThreadedComputeProgram cell in
    // disguise, so it must go through here before the real device sees it. Used on the forwarding
    // paths only; recorded commands carry the cell itself, because its real pointer may not have
    // arrived yet.
    ComputeProgram* RealProgram(ComputeProgram* program)
    {
        return program != nullptr ? reinterpret_cast<ThreadedComputeProgram*>(program)->real : nullptr;
    }
}

// [SECTION] Capabilities
void GfxDeviceClient::BeforeNativePluginCall()
{
    // Nothing to do on this side.
}

void GfxDeviceClient::AfterNativePluginCall()
{
    // Nothing to do on this side.
}

// Like the capability queries below, this asks the real device directly even while commands are
// being recorded, so no round trip is paid. The base class answers when there is no real device.
int GfxDeviceClient::GetDeviceLevel() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDeviceLevel() : GfxDevice::GetDeviceLevel();
}

int GfxDeviceClient::GetParallelRenderJobCount() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetParallelRenderJobCount() : GfxDevice::GetParallelRenderJobCount();
}

int GfxDeviceClient::GetMinObjectsPerRenderJob() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetMinObjectsPerRenderJob() : GfxDevice::GetMinObjectsPerRenderJob();
}

bool GfxDeviceClient::IsRenderTextureSizeSupported(int width, int height, int format, int depthFormat) const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::IsRenderTextureSizeSupported(width, height, format, depthFormat);
    return m_RealDevice->IsRenderTextureSizeSupported(width, height, format, depthFormat);
}

int GfxDeviceClient::GetDefaultRenderTextureFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultRenderTextureFormat()
                                   : GfxDevice::GetDefaultRenderTextureFormat();
}

int GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const
{
    return m_RealDevice != nullptr ? m_RealDevice->GetDefaultHDRRenderTextureFormat()
                                   : GfxDevice::GetDefaultHDRRenderTextureFormat();
}

bool GfxDeviceClient::IsStereoSupported() const
{
    return m_RealDevice != nullptr ? m_RealDevice->IsStereoSupported() : GfxDevice::IsStereoSupported();
}

void GfxDeviceClient::ReloadResources()
{
    // Nothing to do on this side.
}

// [SECTION] Shader properties
void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    // An empty sheet leaves here in both modes, so it costs no command and the device is not
    // called.
    if (properties.IsEmpty())
        return;
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShaderPropertiesCopied(properties);
        return;
    }
    // The sheet's flat form, written in place when it fits inline.
    const size_t size = properties.GetFlatSize();
    WriteCommand(kGfxCommandSetShaderPropertiesCopied);
    // The size goes ahead of the data and is the unpadded one. The reader needs it to choose
    // between the two layouts below, so it must apply the same m_InlineLimit comparison.
    WriteGfxItem<uint64_t>(*m_CommandStream, (uint64_t)size);
    if (size > m_InlineLimit)
    {
        // A large sheet is flattened into temporary memory first, since a streamed block need not
        // be one contiguous piece of the stream. The array dies at the end of this branch, so the
        // block has to be fully written before then.
        dynamic_array<uint8_t> flat(kMemTempAlloc);
        flat.resize_without_fill(size);
        properties.WriteFlat(flat.data());
        WriteGfxStreamedBlock(*m_CommandStream, flat.data(), size);
        return;
    }
    const size_t padded = GfxPaddedSize(size);
    // The space is reserved at its padded size in one piece and the sheet writes straight into it,
    // which saves the temporary copy.
    uint8_t* target = (uint8_t*)m_CommandStream->GetWriteDataPointer(padded, 4);
    properties.WriteFlat(target);
    // Clears the tail between the real and the padded size, so no leftover bytes of the stream
    // travel with the command. With a size of 10 and a padded size of 12, bytes 10 and 11 become
    // zero.
    if (padded != size)
        memset(target + size, 0, padded - size);
}

// The render thread drops the reference the command holds once the device used the sheet.
void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    if (properties.IsEmpty())
        return;
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetShaderPropertiesShared(properties);
        return;
    }
    // The reference is taken before the command is written: once the render thread can see the
    // command it may drop that reference, which must exist by then. The cast is needed because
    // Retain changes the sheet's count, though not its properties. Only the pointer travels, so
    // the values are read when the command runs, not now.
    const_cast<ShaderPropertySheet&>(properties).Retain();
    WriteCommand(kGfxCommandSetShaderPropertiesShared);
    WriteGfxItem(*m_CommandStream, &properties);
}

void GfxDeviceClient::DestroySubProgram(Pictrix::SubProgram* subProgram)
{
    // Comes before the choice of path, so it applies whether the call is then recorded or
    // forwarded.
    MarkUncacheable();
    RecordOrForward(kGfxCommandDestroySubProgram, &GfxDevice::DestroySubProgram, subProgram);
}

// [SECTION] Geometry jobs and batching
void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count)
{
    // A null array or a count of zero or less becomes zero records. The call still goes through in
    // that case, so the job function reaches the device with an empty list.
    const uint32_t records = count > 0 && jobs != nullptr ? (uint32_t)count : 0u;
    if (!m_RecordCommands)
    {
        if (m_RealDevice == nullptr)
            return;
        // Without threaded rendering the instructions already name real buffers and can be passed
        // on as they are.
        if (!m_RenderThreaded)
        {
            m_RealDevice->ScheduleGeometryJobs(jobFunction, jobs, (int)records);
            return;
        }
        // Forwarding while rendering is threaded: the instructions name proxy buffers, so a
        // temporary copy with the real ones is handed over and the caller's array stays untouched.
        dynamic_array<GeometryJobInstruction> real(kMemTempAlloc);
        CopyJobsWithRealBuffers(jobs, records, real);
        m_RealDevice->ScheduleGeometryJobs(jobFunction, real.data(), (int)records);
        return;
    }
    WriteCommand(kGfxCommandScheduleGeometryJobs);
    WriteGfxItems<void*, uint32_t>(*m_CommandStream, (void*)jobFunction, records);
    if (records != 0)
    {
        // The instructions are copied whole into the stream, proxies included, so the caller's
        // array may go as soon as this returns. Eight-byte alignment lets the reader use the
        // records in place, since they hold pointers. With zero records nothing is reserved, and
        // the reader has to skip the block likewise.
        void* target = m_CommandStream->GetWriteDataPointer(records * sizeof(GeometryJobInstruction), 8);
        memcpy(target, jobs, records * sizeof(GeometryJobInstruction));
    }
    Publish();
}

void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction,
                                                     GeometryJobCombineFunc* combineFunction,
                                                     void (*afterSchedule)(void*),
                                                     DynamicVBOGeometryJobInstruction* jobs, int count, int topology,
                                                     DynamicChunkHandle* outChunk)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ScheduleDynamicVBOGeometryJobs(jobFunction, combineFunction, afterSchedule, jobs, count,
                                                         topology, outChunk);
        return;
    }
    // The chunk is the render thread's to fill, under a handle the caller has now.
    DynamicChunkHandle chunk;
    // Reserves the handle on this side before the command is written, so the caller can already
    // name the chunk in later calls while its contents are still to be produced.
    static_cast<ThreadedDynamicVBO*>(GetDynamicVBO())->ReserveChunkHandle(chunk);
    if (outChunk != nullptr)
        *outChunk = chunk;
    WriteCommand(kGfxCommandScheduleDynamicVBOGeometryJobs);
    // The job array travels as a pointer, unlike in ScheduleGeometryJobs, where it is copied. It
    // must therefore stay alive and unchanged until the render thread has run this command.
    WriteGfxItems<void*, void*, void*, int32_t, void*, int32_t>(*m_CommandStream, (void*)jobFunction,
                                                                 (void*)combineFunction, (void*)afterSchedule, count,
                                                                 (void*)jobs, topology);
    // The same handle the caller received is sent along, field by field, so that the render thread
    // can tie the chunk it fills to the one already handed out.
    WriteGfxPayload(*m_CommandStream, GfxCmdDynamicChunkHandle{GfxPointerBits(chunk.vertexPointer),
                                                               GfxPointerBits(chunk.indexPointer), chunk.chunkID,
                                                               chunk.frameStamp});
    Publish();
}

void GfxDeviceClient::SyncGeometryJob(uint32_t fenceId)
{
    // Only ids this device handed out and has not synced yet.
    if (!m_GeometryJobFences.IsValid(fenceId))
        return;
    // Freed before anything is sent, so a second sync of the same id fails the check above and
    // returns without reaching the device again.
    m_GeometryJobFences.Free(fenceId);
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSyncGeometryJob);
        // An id combines an index with a version that tells reuses of the index apart. The version
        // matters only to the check on this side; the command and the real device get the bare
        // index, which is what the mask leaves.
        WriteGfxItem<uint32_t>(*m_CommandStream, fenceId & VersionedIndexAllocator::kIndexMask);
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SyncGeometryJob(fenceId & VersionedIndexAllocator::kIndexMask);
    }
}

void GfxDeviceClient::SyncAllGeometryJobs()
{
    // Makes every outstanding id invalid, so a later SyncGeometryJob with one of them returns
    // early instead of waiting a second time.
    m_GeometryJobFences.FreeAll();
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSyncAllGeometryJobs);
        Publish();
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SyncAllGeometryJobs();
    }
}

void GfxDeviceClient::BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexBufferChannels, uint32_t stride,
                                           const VertexFormat* vertexFormat, uint32_t maxVertices, uint32_t maxIndices,
                                           int topology)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->BeginDynamicBatching(shaderChannels, vertexBufferChannels, stride, vertexFormat, maxVertices,
                                               maxIndices, topology);
        return;
    }
    WriteCommand(kGfxCommandBeginDynamicBatching);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdBeginDynamicBatching{shaderChannels, vertexBufferChannels, stride, 0,
                                               GfxPointerBits(vertexFormat), maxVertices, maxIndices, topology, 0});
}

void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       int transformFlags, const void* extra)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DynamicBatchMesh(matrix, vertexData, firstVertex, vertexCount, indices, indexCount,
                                           transformFlags, extra);
        return;
    }
    WriteCommand(kGfxCommandDynamicBatchMesh);
    // The matrix is copied into the stream, but the vertex data, the indices and the extra pointer
    // below are sent as addresses. Those arrays must stay valid until the render thread has
    // batched the mesh.
    m_CommandStream->WriteValueType<Matrix4x4f>(matrix);
    WriteGfxItems<const void*, uint32_t, uint32_t, const uint16_t*, uint32_t, int32_t, const void*>(
        *m_CommandStream, vertexData, firstVertex, vertexCount, indices, indexCount, transformFlags, extra);
    Publish();
}

void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    RecordOrForward(kGfxCommandEndDynamicBatching, &GfxDevice::EndDynamicBatching, transformType);
    // Publishing is needed only if something was written to the stream; the forwarded call has
    // already run by this point.
    if (m_RecordCommands)
        Publish();
}

void GfxDeviceClient::AddSetPassCall()
{
    RecordOrForward(kGfxCommandAddSetPassCall, &GfxDevice::AddSetPassCall);
}

// [SECTION] Skinning
// Pose buffers are proxies while rendering is threaded, as buffers are.
GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    // Without threaded rendering the caller gets the real device's own buffer, or null when there
    // is no device. The delete and update calls test the same flag first, so a buffer must be used
    // in the mode in which it was created.
    if (!m_RenderThreaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateGPUSkinPoseBuffer() : nullptr;
    // The proxy is returned at once, while its real buffer may still be missing. Recorded commands
    // carry the proxy and leave it to the render thread to look up the real buffer when they run.
    ThreadedGPUSkinPoseBuffer* proxy = MORVA_NEW(ThreadedGPUSkinPoseBuffer, kMemGfxThread)();
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandCreateGPUSkinPoseBuffer);
        WriteGfxItem(*m_CommandStream, proxy);
        Publish();
    }
    else
    {
        // Forwarding while threaded: the real buffer is made now and stored in the proxy, so later
        // calls of either kind find it. A real device is a precondition of this path.
        proxy->SetRealPoseBuffer(m_RealDevice->CreateGPUSkinPoseBuffer());
    }
    return proxy;
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DeleteGPUSkinPoseBuffer(buffer);
        return;
    }
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    // Deleting null does nothing in threaded mode, and no command is written for it.
    if (proxy == nullptr)
        return;
    if (m_RecordCommands)
    {
        // The proxy is not freed here, because commands already in the stream may still name it.
        // Its release waits its turn behind them.
        WriteCommand(kGfxCommandDeleteGPUSkinPoseBuffer);
        WriteGfxItem(*m_CommandStream, proxy);
        Publish();
    }
    else
    {
        DestroyThreadedGPUSkinPoseBuffer(proxy, m_RealDevice);
    }
}

void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones)
{
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateSkinPoseBuffer(buffer, bones);
        return;
    }
    ThreadedGPUSkinPoseBuffer* proxy = static_cast<ThreadedGPUSkinPoseBuffer*>(buffer);
    if (proxy == nullptr)
        return;
    // GetBoneCount answers at once.
    if (bones != nullptr)
        proxy->SetBoneCount(bones->boneCount);
    if (m_RecordCommands)
    {
        // The matrices travel in the stream: the caller's pose may be gone when the worker
        // reads the command, so they are complete (their job waited for) before the copy.
        const uint32_t count = bones != nullptr ? bones->boneCount : 0;
        // Matrices are sent only if there is a pose, its matrix pointer is set and the bone count
        // is not zero. The same flag decides the wait, the mask bit and the copy, so the three
        // cannot disagree.
        const bool matrices = bones != nullptr && bones->boneMatrices != nullptr && count != 0;
        if (matrices)
            WaitForJobFence(bones->fence);
        WriteCommand(kGfxCommandUpdateSkinPoseBuffer);
        // The mask tells the reader what follows: 0 for no pose at all, 1 for a pose without
        // matrices, 3 for a pose with them. A pose of 20 bones with matrices thus writes 3 and 20,
        // then 20 matrices.
        WriteGfxItems<GPUSkinPoseBuffer*, uint32_t, uint32_t>(
            *m_CommandStream, proxy, (bones != nullptr ? 1u : 0u) | (matrices ? 2u : 0u), count);
        // The reader expects this block only if bit 2 of the mask is set, so the condition must
        // match the one used to build the mask.
        if (matrices)
            WriteBlock(bones->boneMatrices, (size_t)count * sizeof(Matrix4x4f));
        Publish();
    }
    else
    {
        // The device gets the caller's own pose record here, fence included, since the call runs
        // before this method returns.
        m_RealDevice->UpdateSkinPoseBuffer(proxy->GetRealPoseBuffer(), bones);
    }
}

void GfxDeviceClient::SkinOnGPU(const GPUSkinningInfo& info)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice == nullptr)
            return;
        // Works on a copy so that the caller's record keeps its proxies and can be passed in
        // again.
        GPUSkinningInfo real = info;
        // Only threaded rendering uses proxies; without it these pointers are already the real
        // objects and unwrapping them would misread them.
        if (m_RenderThreaded)
        {
            real.sourceBuffer = Unwrap(info.sourceBuffer);
            real.skinData = Unwrap(info.skinData);
            real.destination = Unwrap(info.destination);
            real.poseBuffer = info.poseBuffer != nullptr
                                  ? static_cast<ThreadedGPUSkinPoseBuffer*>(info.poseBuffer)->GetRealPoseBuffer()
                                  : nullptr;
        }
        m_RealDevice->SkinOnGPU(real);
        return;
    }
    WriteCommand(kGfxCommandSkinOnGPU);
    // The record is flattened into the command with its proxies as they stand. Nothing is
    // unwrapped here because a real buffer may still be waiting to be created by an earlier
    // command.
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdSkinOnGPU{GfxPointerBits(info.sourceBuffer), info.sourceStride, info.sourceOffset,
                                    GfxPointerBits(info.skinData), GfxPointerBits(info.poseBuffer),
                                    GfxPointerBits(info.destination), info.vertexCount, info.bonesPerVertex,
                                    info.channelFlags, info.flushNow ? 1u : 0u});
    Publish();
}

// [SECTION] Render surfaces
// Handles in both modes: GetRenderSurfaceSize is the handle's, whatever the real device.
int GfxDeviceClient::GetRenderSurfaceSize(bool) const
{
    return (int)sizeof(ThreadedRenderSurface);
}

RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    // The handle exists in both modes and belongs to this side. Its real surface is attached below
    // when forwarding, or later by the render thread when the command runs.
    ThreadedRenderSurface* handle = AllocThreadedRenderSurface(colorSurface);
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandAllocRenderSurface);
        WriteGfxItems<RenderSurfaceBase*, bool>(*m_CommandStream, handle, colorSurface);
    }
    else if (m_RealDevice != nullptr)
    {
        SetRealSurface(handle, m_RealDevice->AllocRenderSurface(colorSurface));
    }
    return handle;
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    if (m_RecordCommands)
    {
        // The handle is left alone here and goes with the command, since earlier commands in the
        // stream may still refer to it. The caller must treat it as gone from now on.
        WriteCommand(kGfxCommandDeallocRenderSurface);
        WriteGfxItem(*m_CommandStream, surface);
        return;
    }
    // The real surface goes first, as it can be reached only through the handle; freeing the
    // handle first would lose it. A handle without a real surface is simply freed.
    if (m_RealDevice != nullptr && RealSurfaceOf(surface) != nullptr)
        m_RealDevice->DeallocRenderSurface(RealSurfaceOf(surface));
    FreeThreadedRenderSurface(surface);
}

bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    if (surface == nullptr)
        return false;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandCreateColorSurfacePlatform);
        WriteGfxItems<RenderSurfaceBase*, int32_t>(*m_CommandStream, surface, format);
        // True here means that the request was recorded, not that the surface exists. The real
        // outcome is known only once the command has run.
        return true;
    }
    RenderSurfaceBase* real = RealSurfaceOf(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return false;
    // Callers describe the surface in the handle, so its description is copied to the real record
    // before the device reads it. Without this step the device would create the surface from
    // whatever the real record held before.
    CopySurfaceHead(*real, *surface);
    return MarkFailedCreation(*real, m_RealDevice->CreateColorSurfacePlatform(real, format));
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    if (surface == nullptr)
        return false;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandCreateDepthSurfacePlatform);
        WriteGfxItems<RenderSurfaceBase*, int32_t>(*m_CommandStream, surface, depthFormat);
        // As with colour surfaces, the answer comes before the creation has been tried, so it says
        // nothing about success.
        return true;
    }
    RenderSurfaceBase* real = RealSurfaceOf(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return false;
    // Brings the real record up to date with the handle, which is where the caller's size and
    // format details live, before the device acts on it.
    CopySurfaceHead(*real, *surface);
    return MarkFailedCreation(*real, m_RealDevice->CreateDepthSurfacePlatform(real, depthFormat));
}

void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (surface == nullptr)
        return;
    // Only the platform side of the surface is destroyed. The handle and its real record stay
    // until DeallocRenderSurface.
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandDestroyRenderSurfacePlatform);
        WriteGfxItem(*m_CommandStream, surface);
    }
    else if (m_RealDevice != nullptr && RealSurfaceOf(surface) != nullptr)
    {
        m_RealDevice->DestroyRenderSurfacePlatform(RealSurfaceOf(surface));
    }
}

void GfxDeviceClient::AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    // Aliasing a surface to itself has nothing to copy and is dropped together with null
    // arguments.
    if (destination == nullptr || source == nullptr || destination == source)
        return;
    // The description and the trailing values, not the real record.
    CopySurfaceHead(*destination, *source);
    AsThreadedSurface(destination)->extra = AsThreadedSurface(source)->extra;
    AsThreadedSurface(destination)->statsMark = AsThreadedSurface(source)->statsMark;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandAliasRenderSurface);
        WriteGfxItems<RenderSurfaceBase*, RenderSurfaceBase*>(*m_CommandStream, destination, source);
    }
    else if (m_RealDevice != nullptr)
    {
        // The real device does the matching work on the two real records.
        m_RealDevice->AliasRenderSurface(RealSurfaceOf(destination), RealSurfaceOf(source));
    }
}

void GfxDeviceClient::AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture)
{
    if (surface == nullptr)
        return;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandAssignRenderSurfaceTextureID);
        WriteGfxItems<RenderSurfaceBase*, int32_t>(*m_CommandStream, surface, oldTexture);
        return;
    }
    RenderSurfaceBase* real = RealSurfaceOf(surface);
    if (m_RealDevice == nullptr || real == nullptr)
        return;
    // The device works from the real record, so changes the caller made to the handle since the
    // last copy have to be brought over first.
    CopySurfaceHead(*real, *surface);
    m_RealDevice->AssignRenderSurfaceTextureID(real, oldTexture);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetSurfaceFlags);
        // The flags go to the device alone; the handle's own flags are not changed by this call in
        // either mode.
        WriteGfxPayload(*m_CommandStream, GfxCmdSurfaceFlags{GfxPointerBits(surface), flags, 0});
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetSurfaceFlags(RealSurfaceOf(surface), flags);
    }
}

RenderSurfaceBase* GfxDeviceClient::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    // The answer is whatever the handle holds now. For a surface whose allocation is still waiting
    // in the stream, no real record may be attached yet.
    return RealSurfaceOf(surface);
}

void GfxDeviceClient::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetBackBufferSurfaces);
        WriteGfxItems<RenderSurfaceBase*, RenderSurfaceBase*>(*m_CommandStream, color, depth);
        Publish();
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetBackBufferSurfaces(RealSurfaceOf(color), RealSurfaceOf(depth));
    }
    // The client's own two handles stay the same objects and take over the description of the
    // given surfaces, so pointers to them that were handed out earlier stay usable.
    RenderSurfaceBase* handles[2] = {m_BackBufferColor, m_BackBufferDepth};
    RenderSurfaceBase* given[2] = {color, depth};
    for (int i = 0; i < 2; ++i)
    {
        // Skips a missing surface and the case where the caller passes the client's own handle
        // back, which would mean copying it onto itself. Colour and depth are treated separately,
        // so one may be skipped and the other copied.
        if (handles[i] == nullptr || given[i] == nullptr || handles[i] == given[i])
            continue;
        CopySurfaceHead(*handles[i], *given[i]);
        AsThreadedSurface(handles[i])->extra = AsThreadedSurface(given[i])->extra;
        AsThreadedSurface(handles[i])->statsMark = AsThreadedSurface(given[i])->statsMark;
        // Set after the copy, so the handle counts as a back buffer whatever the given surface
        // says about itself.
        handles[i]->backBuffer = 1;
    }
}

void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandResolveColorSurface);
        WriteGfxItems<RenderSurfaceBase*, RenderSurfaceBase*>(*m_CommandStream, source, destination);
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->ResolveColorSurface(RealSurfaceOf(source), RealSurfaceOf(destination));
    }
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandResolveDepthIntoTexture);
        WriteGfxItems<RenderSurfaceBase*, RenderSurfaceBase*>(*m_CommandStream, colorSurface, depthSurface);
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->ResolveDepthIntoTexture(RealSurfaceOf(colorSurface), RealSurfaceOf(depthSurface));
    }
}

void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    if (surface == nullptr)
        return;
    // Both values are set on the handle in either mode, before the command, so this side knows at
    // once that the contents are gone.
    AsThreadedSurface(surface)->statsMark = kSurfaceMarkNone;
    surface->storeState = 2;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandDiscardContents);
        WriteGfxItem(*m_CommandStream, surface);
        return;
    }
    // The device gets a local pointer. The interface takes the pointer by reference, so if the
    // device changed it, the caller's handle would still be intact.
    RenderSurfaceBase* real = RealSurfaceOf(surface);
    if (m_RealDevice != nullptr && real != nullptr)
        m_RealDevice->DiscardContents(real);
}

void GfxDeviceClient::GenerateMips(RenderSurfaceBase* surface)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandGenerateMips);
        WriteGfxItem(*m_CommandStream, surface);
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->GenerateMips(RealSurfaceOf(surface));
    }
}

void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y,
                                            int width, int height)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandGrabIntoRenderTexture);
        // Both surfaces go as handles and are resolved by the reader; the forwarding path below
        // has to do that itself.
        WriteGfxItems<RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t>(
            *m_CommandStream, surface, depthSurface, x, y, width, height);
        Publish();
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->GrabIntoRenderTexture(RealSurfaceOf(surface), RealSurfaceOf(depthSurface), x, y, width, height);
    }
}

// Statistics marks stay on this side: which surfaces were cleared, drawn into and left.
void GfxDeviceClient::MarkActiveTargets(uint32_t colorMark, uint32_t depthMark, bool colors, bool depth)
{
    if (colors)
    {
        // The loop stops at the recorded count or at the array's size, whichever is smaller, and
        // passes over unused slots, so a gap among the colour targets is allowed.
        for (int i = 0; i < m_ActiveColorCount && i < kGfxMaxRenderTargets; ++i)
            if (m_ActiveColorSurfaces[i] != nullptr)
                AsThreadedSurface(m_ActiveColorSurfaces[i])->statsMark = colorMark;
    }
    // The two switches are independent: a caller can mark the depth target alone by passing false
    // for the colours, and the colour mark is then ignored.
    if (depth && m_ActiveDepthSurface != nullptr)
        AsThreadedSurface(m_ActiveDepthSurface)->statsMark = depthMark;
}

void GfxDeviceClient::MarkBackBuffers(uint32_t mark)
{
    if (m_BackBufferColor != nullptr)
        AsThreadedSurface(m_BackBufferColor)->statsMark = mark;
    if (m_BackBufferDepth != nullptr)
        AsThreadedSurface(m_BackBufferDepth)->statsMark = mark;
}

void GfxDeviceClient::BeforeDrawCall()
{
    // The marks serve the statistics, so the walk over the targets is skipped when none are being
    // collected.
    if (m_Stats.IsCollecting())
        MarkActiveTargets(kSurfaceMarkDrawn, kSurfaceMarkDrawn, true, true);
}

void GfxDeviceClient::SkipNextUnresolveOnActiveTargets()
{
    // Unlike BeforeDrawCall, this does not depend on statistics being collected: the marks are
    // reset every time.
    MarkActiveTargets(kSurfaceMarkNone, kSurfaceMarkNone, true, true);
}

void GfxDeviceClient::SkipNextUnresolveOnSurface(RenderSurfaceBase* surface)
{
    if (surface != nullptr)
        AsThreadedSurface(surface)->statsMark = kSurfaceMarkNone;
}

// [SECTION] Textures
void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
        return;
    }
    WriteCommand(kGfxCommandRegisterNativeTexture);
    // The native pointer is widened to 64 bits, so the command has the same layout whatever the
    // pointer size. No texture data travels, so the native object must still exist when the
    // command runs.
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdRegisterNativeTexture{(uint32_t)texture, 0, (uint64_t)nativeTexture, (uint32_t)dimension, 0});
    Publish();
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    RecordOrForward(kGfxCommandUnregisterNativeTexture, &GfxDevice::UnregisterNativeTexture, texture);
    if (m_RecordCommands)
        Publish();
}

void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format, colorSpace);
        return;
    }
    // The limit is tested before the first byte is written, because the size goes into a 32-bit
    // field below and a refused upload must not leave half a command in the stream. The test
    // applies to recording only; a forwarded call passes the size on unchanged.
    if (size > kGfxMaxUploadSize)
    {
        ErrorString("UploadTextureSubData2D: data size overflows");
        return;
    }
    // Null data counts as zero bytes in both the command and the upload that follows it, so the
    // reader does not wait for data that was not sent. The stated size is ignored in that case.
    const size_t carried = data != nullptr ? size : 0;
    WriteCommand(kGfxCommandUploadTextureSubData2D);
    WriteGfxPayload(*m_CommandStream, GfxCmdUploadTextureSubData2D{(uint32_t)texture, (uint32_t)carried,
                                                                   (uint32_t)mipLevel, (uint32_t)x, (uint32_t)y,
                                                                   (uint32_t)width, (uint32_t)height,
                                                                   (uint32_t)format, (uint32_t)colorSpace});
    // Must come directly after the payload, with the same byte count, since the reader finds the
    // data by that number.
    WriteUpload(data, carried, 0);
    Publish();
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width,
                                        int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureCube(texture, data, size, faceSize, width, format, mipCount, uploadFlags,
                                            colorSpace);
        return;
    }
    // Both sizes end up in 32-bit fields, so both are tested. One being within the limit says
    // nothing about the other, as they are separate arguments.
    if (size > kGfxMaxUploadSize || faceSize > kGfxMaxUploadSize)
    {
        ErrorString("UploadTextureCube: data size overflows");
        return;
    }
    const size_t carried = data != nullptr ? size : 0;
    WriteCommand(kGfxCommandUploadTextureCube);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdUploadTextureCube{(uint32_t)texture, (uint32_t)carried, (uint32_t)faceSize, (uint32_t)width,
                                            (uint32_t)format, (uint32_t)mipCount, uploadFlags, (uint32_t)colorSpace});
    // The same upload flags go into the payload and to the writer, so both sides agree on how the
    // data is carried.
    WriteUpload(data, carried, uploadFlags);
    Publish();
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
        return;
    }
    if (size > kGfxMaxUploadSize)
    {
        ErrorString("UploadTexture3D: data size overflows");
        return;
    }
    // A null pointer still produces a command, with the full dimensions and zero bytes. The
    // texture is set up on the device even though there is nothing to copy.
    const size_t carried = data != nullptr ? size : 0;
    WriteCommand(kGfxCommandUploadTexture3D);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdUploadTexture3D{(uint32_t)texture, (uint32_t)carried, (uint32_t)width, (uint32_t)height,
                                          (uint32_t)depth, (uint32_t)format, (uint32_t)mipCount, uploadFlags});
    WriteUpload(data, carried, uploadFlags);
    Publish();
}

void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width,
                                           int height, int depth, int format, int mipCount, uint32_t uploadFlags,
                                           int colorSpace)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2DArray(texture, data, sliceSize, width, height, depth, format, mipCount,
                                               uploadFlags, colorSpace);
        return;
    }
    // A depth of zero or less counts as no slices. This also keeps a negative depth from turning
    // into a huge unsigned number in the product below.
    const uint64_t slices = depth > 0 ? (uint64_t)depth : 0u;
    // Dividing the limit avoids the multiplication that could wrap around. With 4 slices, a slice
    // may be at most a quarter of the limit; the test for zero slices comes first because it
    // guards the division.
    if (slices != 0 && (uint64_t)sliceSize > kGfxMaxUploadSize / slices)
    {
        ErrorString("UploadTexture2DArray: data size overflows");
        return;
    }
    // The product cannot exceed the limit after the test above. For 6 slices of 1,024 bytes this
    // is 6,144 bytes; without data it is 0, and the slice size in the payload is then 0 as well.
    const size_t size = data != nullptr ? (size_t)((uint64_t)sliceSize * slices) : 0;
    WriteCommand(kGfxCommandUploadTexture2DArray);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdUploadTexture2DArray{(uint32_t)texture, 0, data != nullptr ? (uint64_t)sliceSize : 0u,
                                               (uint32_t)width, (uint32_t)height, (uint32_t)slices, (uint32_t)format,
                                               (uint32_t)mipCount, uploadFlags, (uint32_t)colorSpace, 0});
    // The total is not stored in the payload: the reader gets it from the slice size and the slice
    // count, so those two fields must multiply to exactly this size.
    WriteUpload(data, size, uploadFlags);
    Publish();
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    MarkUncacheable();
    // Both textures are named by id, which needs no translation between the two sides, so the same
    // arguments serve either path.
    RecordOrForward(kGfxCommandCopyTexture, &GfxDevice::CopyTexture, source, destination);
}

void GfxDeviceClient::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                                         TextureID destination, int destinationElement, int destinationMip,
                                         int destinationMipCount)
{
    MarkUncacheable();
    RecordOrForward(kGfxCommandCopyTextureElement, &GfxDevice::CopyTextureElement, source, sourceElement, sourceMip,
                    sourceMipCount, destination, destinationElement, destinationMip, destinationMipCount);
}

void GfxDeviceClient::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                                        int sourceX, int sourceY, int width, int height, TextureID destination,
                                        int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    MarkUncacheable();
    // The arguments go into the command in this order with nothing rearranged, so the order must
    // stay that of GfxDevice::CopyTextureRegion.
    RecordOrForward(kGfxCommandCopyTextureRegion, &GfxDevice::CopyTextureRegion, source, sourceElement, sourceMip,
                    sourceMipCount, sourceX, sourceY, width, height, destination, destinationElement, destinationMip,
                    destinationX, destinationY);
}

SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                       int mipCount, int colorSpace)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice == nullptr)
            return GfxDevice::CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
        return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    }
    // Starts as 1 by 1, which is what the caller gets if the render thread leaves the reply
    // untouched.
    SparseTextureInfo reply = {1, 1};
    WriteCommand(kGfxCommandCreateSparseTexture);
    // The address of a local goes into the stream, so this method must not return before the
    // command has run. That is why it publishes and waits below, at the price of stalling the
    // caller.
    WriteGfxItems<int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, SparseTextureInfo*>(
        *m_CommandStream, texture, width, height, format, mipCount, colorSpace, &reply);
    Publish();
    WaitForReply();
    return reply;
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              int dataSize, int dataStride)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataStride);
        return;
    }
    // The size arrives signed, so a negative value is turned into 0 here instead of becoming a
    // huge unsigned count. With null data the count is 0 too: -16 gives 0, and 65,536 with data
    // gives 65,536.
    const uint32_t size = data != nullptr && dataSize > 0 ? (uint32_t)dataSize : 0u;
    WriteCommand(kGfxCommandUploadSparseTextureTile);
    WriteGfxPayload(*m_CommandStream, GfxCmdUploadSparseTile{(uint32_t)texture, (uint32_t)tileX, (uint32_t)tileY,
                                                             (uint32_t)mip, size, (uint32_t)dataStride});
    WriteUpload(data, size, 0);
    Publish();
}

// [SECTION] Immediate mode
// The real device builds the vertices when the commands run; nothing is kept here.
void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    RecordOrForward(kGfxCommandImmediateVertex, &GfxDevice::ImmediateVertex, x, y, z);
    // The calls that set normals, colours and texture coordinates do not publish by themselves;
    // what they wrote becomes visible at the latest with the vertex that follows them.
    if (m_RecordCommands)
        Publish();
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    RecordOrForward(kGfxCommandImmediateNormal, &GfxDevice::ImmediateNormal, x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    RecordOrForward(kGfxCommandImmediateColor, &GfxDevice::ImmediateColor, r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    // Recorded without a publish, since it only sets state for the vertices that follow.
    RecordOrForward(kGfxCommandImmediateTexCoordAll, &GfxDevice::ImmediateTexCoordAll, x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    RecordOrForward(kGfxCommandImmediateTexCoord, &GfxDevice::ImmediateTexCoord, unit, x, y, z);
}

void GfxDeviceClient::ImmediateBegin(int mode, int channels)
{
    RecordOrForward(kGfxCommandImmediateBegin, &GfxDevice::ImmediateBegin, mode, channels);
    if (m_RecordCommands)
        Publish();
}

void GfxDeviceClient::ImmediateEnd()
{
    // Ending the primitive is what draws it, so the targets are marked as drawn first, as for
    // other draw calls.
    BeforeDrawCall();
    RecordOrForward(kGfxCommandImmediateEnd, &GfxDevice::ImmediateEnd);
    if (m_RecordCommands)
        Publish();
}

// [SECTION] Read-back
bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (!m_RecordCommands)
        return m_RealDevice != nullptr && m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
    // Starts as failure, so the caller sees false if the render thread reports nothing.
    uint8_t reply = 0;
    WriteCommand(kGfxCommandCaptureScreenshot);
    // The pixels are written by the render thread straight into the caller's memory, and the
    // result into the local above. Both stay valid because the caller is held in WaitForReply
    // until the command is done.
    WriteGfxItems<int32_t, int32_t, int32_t, int32_t, uint8_t*, uint8_t*>(*m_CommandStream, x, y, width, height, rgba32,
                                                                           &reply);
    Publish();
    WaitForReply();
    return reply != 0;
}

bool GfxDeviceClient::ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                                    int destinationY)
{
    if (!m_RecordCommands)
        return m_RealDevice != nullptr &&
               m_RealDevice->ReadbackImage(image, x, y, width, height, destinationX, destinationY);
    uint8_t reply = 0;
    WriteCommand(kGfxCommandReadbackImage);
    // The image view goes by address and is used by the render thread while this thread waits, so
    // it needs no copy.
    WriteGfxItems<ImageView*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, uint8_t*>(
        *m_CommandStream, &image, x, y, width, height, destinationX, destinationY, &reply);
    Publish();
    WaitForReply();
    return reply != 0;
}

// The back-buffer handles follow the context's back buffers.
void GfxDeviceClient::SetActiveContext(void* context)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetActiveContext);
        WriteGfxItems<void*, RenderSurfaceBase*, RenderSurfaceBase*>(*m_CommandStream, context, m_BackBufferColor,
                                                                     m_BackBufferDepth);
        Publish();
        // There is no result to fetch, but the caller has to wait: the two back-buffer handles
        // sent with the command are brought up to date on the other side, and reading them earlier
        // could show the previous context's buffers.
        WaitForReply();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    m_RealDevice->SetActiveContext(context);
    // Runs after the switch, because the real device's back buffers are those of the new context
    // only from then on.
    AdoptRealBackBuffer();
}

// [SECTION] Statistics
// The client's own figures first (they answer at once), then the real device's.
void GfxDeviceClient::ResetFrameStats()
{
    GfxDevice::ResetFrameStats();
    // Both halves keep their own figures, so the reset has to reach the real device as well as the
    // base class.
    RecordOrForward(kGfxCommandResetFrameStats, &GfxDevice::ResetFrameStats);
}

void GfxDeviceClient::BeginFrameStats()
{
    // Clears the marks left on the back buffers by the previous frame, so the first use in this
    // frame is judged afresh.
    MarkBackBuffers(kSurfaceMarkNone);
    GfxDevice::BeginFrameStats();
    if (m_RecordCommands)
        m_CommandStream->ResetWriterWaitSeconds();
    RecordOrForward(kGfxCommandBeginFrameStats, &GfxDevice::BeginFrameStats);
}

void GfxDeviceClient::EndFrameStats()
{
    GfxDevice::EndFrameStats();
    // Time blocked on a full ring is not the main thread's rendering.
    if (m_RecordCommands)
        m_Stats.ExcludeFromRenderTime((float)m_CommandStream->GetWriterWaitSeconds());
    RecordOrForward(kGfxCommandEndFrameStats, &GfxDevice::EndFrameStats);
}

void GfxDeviceClient::SaveStats()
{
    GfxDevice::SaveStats();
    RecordOrForward(kGfxCommandSaveStats, &GfxDevice::SaveStats);
}

void GfxDeviceClient::RestoreStats()
{
    // Restores the figures kept by this client; the command then makes the real device return to
    // its own, so the two stay a matching pair with SaveStats.
    GfxDevice::RestoreStats();
    RecordOrForward(kGfxCommandRestoreStats, &GfxDevice::RestoreStats);
}

// [SECTION] Debug names
// The object and the text's byte count with its terminator, then the text (a null name
// travels empty).
void GfxDeviceClient::WriteDebugName(uint32_t id, const void* object, const char* name)
{
    // Writes to the stream without testing the mode, so the callers must check m_RecordCommands
    // first. The text itself is copied, so the caller's string may go at once. The name "abc" is
    // sent as 4 bytes, and a null name as 1 byte, the terminator.
    const char* text = name != nullptr ? name : "";
    const size_t length = strlen(text) + 1;
    WriteCommand(id);
    WriteGfxPayload(*m_CommandStream, GfxCmdDebugName{GfxPointerBits(object), (uint32_t)length, 0});
    WriteGfxInlineBlock(*m_CommandStream, text, length);
}

void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureName(texture, name);
        return;
    }
    // A texture is named by its id: 8 bytes, then the text.
    const char* text = name != nullptr ? name : "";
    const size_t length = strlen(text) + 1;
    WriteCommand(kGfxCommandSetTextureName);
    WriteGfxItems<int32_t, uint32_t>(*m_CommandStream, texture, (uint32_t)length);
    WriteGfxInlineBlock(*m_CommandStream, text, length);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    MarkUncacheable();
    if (m_RecordCommands)
        WriteDebugName(kGfxCommandSetRenderSurfaceName, surface, name);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetRenderSurfaceName(RealSurfaceOf(surface), name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    MarkUncacheable();
    if (m_RecordCommands)
        WriteDebugName(kGfxCommandSetBufferName, buffer, name);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetBufferName(Unwrap(buffer), name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    MarkUncacheable();
    if (m_RecordCommands)
        WriteDebugName(kGfxCommandSetGpuProgramName, program, name);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetGpuProgramName(program, name);
}

// [SECTION] Native objects
// No command answers these: the real device is borrowed for the one call.
void* GfxDeviceClient::GetNativeDevice()
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetNativeDevice();
    // The scope lasts until the return value has been computed, so the call to the real device
    // lies wholly inside it. It is opened after the null test, as there is nothing to borrow
    // without a real device.
    ForwardScope scope(this);
    return m_RealDevice->GetNativeDevice();
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetNativeTexturePointer(texture);
    ForwardScope scope(this);
    // The pointer belongs to the real device. The scope covers just this call, so what the caller
    // does with the pointer afterwards is outside it.
    return m_RealDevice->GetNativeTexturePointer(texture);
}

void GfxDeviceClient::InsertPluginEvent(GfxPluginEventFunction callback, int eventId)
{
    // Callback and id go through the stream like other commands, so the callback runs in its place
    // among the recorded calls and not at the moment of this one.
    RecordOrForward(kGfxCommandInsertPluginEvent, &GfxDevice::InsertPluginEvent, callback, eventId);
}

// [SECTION] Compute
void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    RecordOrForward(kGfxCommandSetComputeBufferCounterValue, &GfxDevice::SetComputeBufferCounterValue, buffer, value);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    RecordOrForward(kGfxCommandCopyComputeBufferCount, &GfxDevice::CopyComputeBufferCount, source, destination, offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    // Kept on this side so that HasRandomWriteTargets can answer without asking the render thread.
    // Setting any slot raises the flag, whatever texture is given; ClearRandomWriteTargets is what
    // lowers it.
    m_HasRandomWriteTargets = true;
    RecordOrForward(kGfxCommandSetRandomWriteTargetTexture, &GfxDevice::SetRandomWriteTargetTexture, index, texture);
}

void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    m_HasRandomWriteTargets = true;
    RecordOrForward(kGfxCommandSetRandomWriteTargetBuffer, &GfxDevice::SetRandomWriteTargetBuffer, index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    m_HasRandomWriteTargets = false;
    RecordOrForward(kGfxCommandClearRandomWriteTargets, &GfxDevice::ClearRandomWriteTargets);
}

bool GfxDeviceClient::HasRandomWriteTargets() const
{
    // Without compute support the answer is false even if targets were set, so the flag alone is
    // not enough.
    return m_HasRandomWriteTargets && GetGraphicsCaps().hasComputeShaders;
}

void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    // The id is chosen by the caller, not returned by the device. That is why no reply is needed
    // and later commands can use the buffer straight away.
    RecordOrForward(kGfxCommandCreateComputeBuffer, &GfxDevice::CreateComputeBuffer, buffer, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    // Id 0 stands for no buffer and is ignored.
    if (buffer != 0)
        RecordOrForward(kGfxCommandDestroyComputeBuffer, &GfxDevice::DestroyComputeBuffer, buffer);
}

// A cell the real program arrives in; the caller holds the cell.
ComputeProgram* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    MarkUncacheable();
    // Tested before the cell is allocated, so a refused program leaves nothing behind to free. The
    // limit concerns the stream and is not applied to a forwarded call.
    if (m_RecordCommands && size > kGfxMaxUploadSize)
    {
        ErrorString("CreateComputeProgram: data size overflows");
        return nullptr;
    }
    ThreadedComputeProgram* handle = MORVA_NEW(ThreadedComputeProgram, kMemGfxThread)();
    // Stays null until the real program is known: below when forwarding, or when the render thread
    // runs the command. It also stays null if there is no real device, yet the caller still gets a
    // cell that it must destroy.
    handle->real = nullptr;
    if (m_RecordCommands)
    {
        const size_t carried = code != nullptr ? size : 0;
        WriteCommand(kGfxCommandCreateComputeProgram);
        WriteGfxItems<ThreadedComputeProgram*, uint64_t>(*m_CommandStream, handle, (uint64_t)carried);
        // The code is copied into the stream, so the caller's bytes are not needed after this
        // returns. A null pointer is sent as zero bytes.
        WriteGfxStreamedBlock(*m_CommandStream, code, carried);
    }
    else if (m_RealDevice != nullptr)
    {
        handle->real = m_RealDevice->CreateComputeProgram(code, size);
    }
    // The cast hides the cell behind the interface's type. The result is not a program the real
    // device could use, which is why the other compute methods translate it with RealProgram.
    return reinterpret_cast<ComputeProgram*>(handle);
}

void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    if (program == nullptr)
        return;
    ThreadedComputeProgram* handle = reinterpret_cast<ThreadedComputeProgram*>(program);
    // The cell's address is kept in the local first, then the caller's pointer is cleared, in both
    // modes, so destroying it twice does nothing the second time.
    program = nullptr;
    if (m_RecordCommands)
    {
        // The cell is handed over and not deleted here, as earlier dispatches in the stream may
        // still have to read the real program from it.
        WriteCommand(kGfxCommandDestroyComputeProgram);
        WriteGfxItem(*m_CommandStream, handle);
        return;
    }
    // The real device takes the cell itself, as it would the caller's pointer.
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyComputeProgram(handle->real);
    MORVA_DELETE(handle, kMemGfxThread);
}

void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, ComputeKernelRecord& kernel)
{
    if (program == nullptr)
        return;
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ResolveComputeProgramResources(RealProgram(program), kernel);
        return;
    }
    WriteCommand(kGfxCommandResolveComputeProgramResources);
    // The kernel record goes by address and belongs to the caller, so the wait below keeps it
    // alive until the render thread has finished with it.
    WriteGfxItems<ComputeProgram*, ComputeKernelRecord*>(*m_CommandStream, program, &kernel);
    Publish();
    WaitForReply();
}

void GfxDeviceClient::BeginComputeEncoding(ComputeProgram* program)
{
    if (program == nullptr)
        return;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandBeginComputeEncoding);
        WriteGfxItem(*m_CommandStream, program);
    }
    else if (m_RealDevice != nullptr)
    {
        // Translated at the last moment: the forwarding path is where this side reads the real
        // pointer out of the cell.
        m_RealDevice->BeginComputeEncoding(RealProgram(program));
    }
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    if (program == nullptr)
        return;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandDispatchComputeProgram);
        // Null programs were turned away above, so a recorded dispatch names a cell. Whether that
        // cell already holds its real program does not matter here, as its creation is ahead of it
        // in the stream.
        WriteGfxItems<ComputeProgram*, uint32_t, uint32_t, uint32_t>(*m_CommandStream, program, x, y, z);
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->DispatchComputeProgram(RealProgram(program), x, y, z);
    }
}

void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset)
{
    if (program == nullptr)
        return;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandDispatchComputeProgramIndirect);
        // The group counts are read from the buffer when the dispatch runs, so commands recorded
        // before this one can still fill them.
        WriteGfxItems<ComputeProgram*, int32_t, uint32_t>(*m_CommandStream, program, buffer, offset);
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->DispatchComputeProgramIndirect(RealProgram(program), buffer, offset);
    }
}

// Constant buffers: the interface's ids are 32-bit, so the caller gets ids of this
// client's table of 16-byte handles (real id, size); the commands name the handles.
ThreadedComputeConstantBuffer* GfxDeviceClient::FindConstantBuffer(ComputeBufferID buffer) const
{
    const dynamic_array<ThreadedComputeConstantBuffer*>& table = m_StateCaches->constantBuffers;
    // Ids start at 1, so id 1 is entry 0 and, in a table of 3, id 3 is entry 2. Zero, negative ids
    // and ids past the end give null. The sign is tested first, because a negative id cast to
    // size_t would be huge.
    if (buffer <= 0 || (size_t)buffer > table.size())
        return nullptr;
    return table[(size_t)buffer - 1];
}

uint64_t GfxDeviceClient::GetRealComputeConstantBuffer(ComputeBufferID buffer) const
{
    const ThreadedComputeConstantBuffer* handle = FindConstantBuffer(buffer);
    // The load is atomic with acquire order because the render thread may be filling in the id
    // meanwhile. A result of 0 means that the id is unknown or that its real buffer has not been
    // made yet.
    return handle != nullptr ? __atomic_load_n(&handle->realID, __ATOMIC_ACQUIRE) : 0u;
}

void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers)
{
    count = ClampComputeCount(count);
    if (count == 0 || sizes == nullptr || outBuffers == nullptr)
        return;
    // Filled with null at the full limit; count was clamped above, so the indexing stays inside.
    ThreadedComputeConstantBuffer* handles[kGfxMaxComputeEntries] = {};
    for (int i = 0; i < count; ++i)
    {
        handles[i] = MORVA_NEW(ThreadedComputeConstantBuffer, kMemGfxThread)();
        *handles[i] = ThreadedComputeConstantBuffer{0, sizes[i], 0};
        outBuffers[i] = m_StateCaches->AddConstantBuffer(handles[i]);
    }
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandCreateComputeConstantBuffers);
        WriteGfxItem<uint32_t>(*m_CommandStream, (uint32_t)count);
        // Exactly as many handles follow as the count says, in the caller's order; the reader
        // depends on both.
        for (int i = 0; i < count; ++i)
            WriteGfxItem(*m_CommandStream, handles[i]);
        Publish();
        return;
    }
    // Without a real device the ids handed out above stay valid in the table, with a real id of 0.
    if (m_RealDevice == nullptr)
        return;
    ComputeBufferID ids[kGfxMaxComputeEntries] = {};
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, ids);
    for (int i = 0; i < count; ++i)
        handles[i]->realID = (uint64_t)(uint32_t)ids[i];
}

// The ids leave this client's table at once, so a later use of them names no buffer.
void GfxDeviceClient::DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers)
{
    count = ClampComputeCount(count);
    if (count == 0 || buffers == nullptr)
        return;
    ThreadedComputeConstantBuffer* handles[kGfxMaxComputeEntries] = {};
    for (int i = 0; i < count; ++i)
    {
        // The handle is looked up before its id is removed, since afterwards the table can no
        // longer lead to it. An id listed twice is found only the first time, so its handle is not
        // destroyed twice.
        handles[i] = FindConstantBuffer(buffers[i]);
        if (handles[i] != nullptr)
            m_StateCaches->RemoveConstantBuffer(buffers[i]);
    }
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandDestroyComputeConstantBuffers);
        WriteGfxItem<uint32_t>(*m_CommandStream, (uint32_t)count);
        for (int i = 0; i < count; ++i)
            WriteGfxItem(*m_CommandStream, handles[i]);
        Publish();
        return;
    }
    ComputeBufferID ids[kGfxMaxComputeEntries] = {};
    for (int i = 0; i < count; ++i)
    {
        // The real id is copied out before the handle is deleted. Unknown entries become 0, which
        // keeps the array in step with the count.
        ids[i] = handles[i] != nullptr ? (ComputeBufferID)handles[i]->realID : 0;
        if (handles[i] != nullptr)
            MORVA_DELETE(handles[i], kMemGfxThread);
    }
    if (m_RealDevice != nullptr)
        m_RealDevice->DestroyComputeConstantBuffers(count, ids);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                                   const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                   const int32_t* bindPoints)
{
    if (count <= 0 || buffers == nullptr || sizes == nullptr || offsets == nullptr || bindPoints == nullptr)
        return;
    count = ClampComputeCount(count);
    if (!m_RecordCommands)
    {
        if (m_RealDevice == nullptr)
            return;
        ComputeBufferID ids[kGfxMaxComputeEntries] = {};
        for (int i = 0; i < count; ++i)
        {
            const ThreadedComputeConstantBuffer* handle = FindConstantBuffer(buffers[i]);
            // Translates the client's ids to the device's. An id not in the table becomes 0, and
            // its place is kept, because the sizes, offsets, bind points and the bits of the mask
            // all go by position.
            ids[i] = handle != nullptr ? (ComputeBufferID)handle->realID : 0;
        }
        m_RealDevice->UpdateComputeConstantBuffers(count, ids, dirtyMask, data, sizes, offsets, bindPoints);
        return;
    }
    // The data the buffers read: up to the furthest end, in 64 bits.
    uint64_t bytes = 0;
    for (int i = 0; i < count && data != nullptr; ++i)
    {
        const uint64_t end = (uint64_t)offsets[i] + sizes[i];
        // Keeps the furthest end and not the sum, as the ranges may overlap or leave gaps. Offsets
        // 0 and 256 with sizes 256 and 64 end at 256 and 320, so 320 bytes are sent. The 64-bit
        // sum cannot wrap as a 32-bit one could. Null data skips the loop and sends 0 bytes.
        bytes = end > bytes ? end : bytes;
    }
    // Refused before the command id is written, so the stream stays whole.
    if (bytes > kGfxMaxUploadSize)
    {
        ErrorString("UpdateComputeConstantBuffers: data size overflows");
        return;
    }
    WriteCommand(kGfxCommandUpdateComputeConstantBuffers);
    WriteGfxItems<uint32_t, uint32_t>(*m_CommandStream, (uint32_t)count, dirtyMask);
    for (int i = 0; i < count; ++i)
        WriteGfxItems<ThreadedComputeConstantBuffer*, uint32_t, uint32_t, int32_t>(
            *m_CommandStream, FindConstantBuffer(buffers[i]), sizes[i], offsets[i], bindPoints[i]);
    WriteGfxItem<uint64_t>(*m_CommandStream, bytes);
    // The data goes last, in one block from offset 0, so the offsets in the entries can be used on
    // it unchanged.
    WriteGfxStreamedBlock(*m_CommandStream, data, (size_t)bytes);
}

// The bindings record belongs to the compute back ends, which have not defined it: the
// real device is borrowed for the call.
// The payload: each group's count, then its entries; the 64-bit counters follow their
// entry's 32-bit cells without 8-alignment (two cells, low first).
void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateComputeResources(bindings);
        return;
    }
    ThreadedStreamBuffer& stream = *m_CommandStream;
    auto cell = [&stream](uint32_t value) { stream.WriteValueType<uint32_t>(value); };
    // Splits the 64-bit counter into two cells, the binding first and then the offset, which is
    // the order the reader has to follow.
    auto counter = [&cell](const ComputeBufferCounter& c) {
        cell((uint32_t)c.binding);
        cell((uint32_t)c.offset);
    };
    WriteCommand(kGfxCommandUpdateComputeResources);
    // The cut count is what is written, so the number of entries that follow agrees with it even
    // when some were dropped. The other three groups do the same.
    const int textures = ClampComputeCount((int)bindings.textureCount);
    cell((uint32_t)textures);
    for (int i = 0; i < textures; ++i)
    {
        cell((uint32_t)bindings.textures[i]);
        cell((uint32_t)bindings.textureDimensions[i]);
        // Three cells for each texture. Together with one per sampler, four per buffer and six per
        // random-write target, and one count per group, this fixes the length: 2 textures, 1
        // sampler, 1 buffer and no targets take 7 + 2 + 5 + 1 = 15 cells.
        cell(bindings.textureUnits[i]);
    }
    const int samplers = ClampComputeCount((int)bindings.samplerCount);
    // An empty group still writes its count of 0. Leaving it out would make the reader take the
    // next group's count for this one.
    cell((uint32_t)samplers);
    for (int i = 0; i < samplers; ++i)
        cell(bindings.samplers[i]);
    const int buffers = ClampComputeCount((int)bindings.bufferCount);
    cell((uint32_t)buffers);
    for (int i = 0; i < buffers; ++i)
    {
        cell((uint32_t)bindings.buffers[i]);
        cell(bindings.bufferBindings[i]);
        counter(bindings.bufferCounters[i]);
    }
    const int targets = ClampComputeCount((int)bindings.randomWriteCount);
    cell((uint32_t)targets);
    for (int i = 0; i < targets; ++i)
    {
        cell((uint32_t)bindings.randomWriteBuffers[i]);
        cell((uint32_t)bindings.randomWriteTextures[i]);
        cell((uint32_t)bindings.randomWriteDimensions[i]);
        cell(bindings.randomWriteBindings[i]);
        // The counter closes the entry, as it does for plain buffers, so both groups end their
        // entries alike.
        counter(bindings.randomWriteCounters[i]);
    }
    Publish();
}

void GfxDeviceClient::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    RecordOrForward(kGfxCommandDrawProcedural, &GfxDevice::DrawProcedural, topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset)
{
    // The draw's arguments are read from the buffer when the command runs, not while it is being
    // recorded.
    RecordOrForward(kGfxCommandDrawProceduralIndirect, &GfxDevice::DrawProceduralIndirect, topology, buffer, offset);
}

void GfxDeviceClient::DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandDrawProceduralIndexed);
        // The index buffer goes as the caller holds it. The forwarding path unwraps it, as the
        // real device knows only its own buffers.
        WriteGfxItems<int32_t, GfxBuffer*, int32_t, int32_t>(*m_CommandStream, topology, indexBuffer, indexCount,
                                                             instanceCount);
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->DrawProceduralIndexed(topology, Unwrap(indexBuffer), indexCount, instanceCount);
    }
}

void GfxDeviceClient::DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer,
                                                    uint32_t offset)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandDrawProceduralIndexedIndirect);
        WriteGfxItems<int32_t, GfxBuffer*, int32_t, uint32_t>(*m_CommandStream, topology, indexBuffer, argsBuffer,
                                                              offset);
    }
    else if (m_RealDevice != nullptr)
    {
        // Only the index buffer needs unwrapping; the arguments buffer is an id that both sides
        // share.
        m_RealDevice->DrawProceduralIndexedIndirect(topology, Unwrap(indexBuffer), argsBuffer, offset);
    }
}

// [SECTION] Stereo and displays
void GfxDeviceClient::SetStereoTarget(int eye)
{
    RecordOrForward(kGfxCommandSetStereoTarget, &GfxDevice::SetStereoTarget, eye);
}

void GfxDeviceClient::ResolveStereoTarget(int eye)
{
    RecordOrForward(kGfxCommandResolveStereoTarget, &GfxDevice::ResolveStereoTarget, eye);
}

// The event's data is pointer-sized here: it travels whole.
void GfxDeviceClient::IssueVRDeviceEvent(int eventId, intptr_t data)
{
    RecordOrForward(kGfxCommandIssueVRDeviceEvent, &GfxDevice::IssueVRDeviceEvent, eventId, data);
}

void* GfxDeviceClient::GetCurrentFrameCounter()
{
    return m_FrameCounter;
}

int GfxDeviceClient::SetActiveDisplay(int displayIndex)
{
    if (!m_RecordCommands)
        return m_RealDevice != nullptr ? m_RealDevice->SetActiveDisplay(displayIndex)
                                       : GfxDevice::SetActiveDisplay(displayIndex);
    WriteCommand(kGfxCommandSetActiveDisplay);
    WriteGfxItem<int32_t>(*m_CommandStream, displayIndex);
    Publish();
    // The recorded call does not wait, so 1 is a fixed answer and not the device's result. The
    // forwarded call above does return what the device says.
    return 1;
}

// [SECTION] Asynchronous work
// The upload passes run where the device's work runs: recorded for the render thread.
void GfxDeviceClient::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->AsyncResourceUpload(timeSliceMs, bufferSizeMB, persistentBuffer);
        else
            GfxDevice::AsyncResourceUpload(timeSliceMs, bufferSizeMB, persistentBuffer);
        return;
    }
    WriteCommand(kGfxCommandAsyncResourceUpload);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdAsyncUpload{(uint32_t)timeSliceMs, (uint32_t)bufferSizeMB, persistentBuffer ? 1u : 0u});
    Publish();
}

// Ordered before the commands that follow; the main thread goes on.
void GfxDeviceClient::SyncAsyncResourceUpload(void* uploadCommand, uint32_t generation, int bufferSizeMB)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SyncAsyncResourceUpload(uploadCommand, generation, bufferSizeMB);
        else
            GfxDevice::SyncAsyncResourceUpload(uploadCommand, generation, bufferSizeMB);
        return;
    }
    WriteCommand(kGfxCommandSyncAsyncResourceUpload);
    // The command under upload is named by its address together with a generation, and both go
    // along so that the render thread can do the comparison when it gets there.
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdSyncAsyncUpload{GfxPointerBits(uploadCommand), generation, (uint32_t)bufferSizeMB});
    Publish();
}

// A record laid out like a surface handle: the source's description, the source itself
// as the real object and the value. Nothing is recorded.
GfxAsyncCommandData* GfxDeviceClient::CreateAsyncCommandData()
{
    ThreadedRenderSurface* record = static_cast<ThreadedRenderSurface*>(
        AllocateOrAbort(sizeof(ThreadedRenderSurface), 16, kMemGfxDevice, __FILE__, __LINE__));
    // Cleared first, so every field not set below starts as zero, including the pointer to the
    // real object.
    memset(record, 0, sizeof(*record));
    record->samples = 1;
    record->dim = 2;
    // The caller sees just an opaque type. InitAsyncCommandData casts it back, so a record passed
    // there must have come from here.
    return reinterpret_cast<GfxAsyncCommandData*>(record);
}

void GfxDeviceClient::InitAsyncCommandData(GfxAsyncCommandData* data, const void* source, int value)
{
    if (data == nullptr)
        return;
    ThreadedRenderSurface* record = reinterpret_cast<ThreadedRenderSurface*>(data);
    // The source is read as a render surface, so nothing else may be passed. A null source keeps
    // the description the record already has, but still clears the real pointer below.
    if (source != nullptr)
        CopySurfaceHead(*record, *static_cast<const RenderSurfaceBase*>(source));
    record->real = static_cast<RenderSurfaceBase*>(const_cast<void*>(source));
    // The signed value is stored in an unsigned field: -1 becomes 4,294,967,295 and gives -1 again
    // when cast back to a 32-bit int.
    record->extra = (uint32_t)value;
    record->statsMark = kSurfaceMarkNone;
}

void GfxDeviceClient::ClearAsyncCommandData(GfxAsyncCommandData*& data)
{
    if (data == nullptr)
        return;
    // Frees at once on this thread, with the same memory label CreateAsyncCommandData allocated
    // with, then clears the caller's pointer. Recorded commands that still name the record would
    // be left with a dead address, so none may be pending.
    MORVA_FREE(kMemGfxDevice, data);
    data = nullptr;
}

void GfxDeviceClient::DeleteAsyncCommandData(GfxAsyncCommandData* data)
{
    // In contrast to ClearAsyncCommandData, the deletion goes through the stream while recording,
    // so it takes place after the commands recorded before it. The caller's pointer is passed by
    // value and is not cleared.
    RecordOrForward(kGfxCommandDeleteAsyncCommandData, &GfxDevice::DeleteAsyncCommandData, data);
}

DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    // Made with the global new: the base destructor deletes it so.
    return new ThreadedDynamicVBO(*this);
}
