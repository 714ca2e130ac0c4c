/*
 * Replays recorded commands that deal with resources: a switch on the command id picks a case,
 * which takes its operands off the current stream in the order they were written and then calls
 * the real device. The next command starts where the last read stopped, so a case has to consume
 * its whole payload even when it ends up doing nothing with it. Creation commands store the real
 * object in the client's handle, and later commands look it up there, which works because the
 * stream is replayed in order. Larger blocks of data pass through m_UploadBuffer, which is filled
 * and freed within one command.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

// The worker's side of the client's render surfaces, textures, compute, skinning, geometry
// jobs, batching, immediate mode, read-backs, statistics and debug names: each handler
// reads its command's payload in place, puts the real objects in for the client's proxies
// and handles and calls the real device.

#include <string.h>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/ComputeTypes.h"
#include "Runtime/GfxDevice/GfxBuffer.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedResourceHandles.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"
#include "Runtime/Mesh/Base/DynamicVBO.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"

namespace
{
    // For payload structs that carry the proxy's address as a 64-bit integer. A null proxy gives a
    // null buffer, so an optional buffer reaches the device as null instead of being dereferenced
    // here.
    GfxBuffer* RealBufferOf(uint64_t bits)
    {
        ThreadedBuffer* proxy = GfxPointerFromBits<ThreadedBuffer>(bits);
        return proxy != nullptr ? proxy->GetRealBuffer() : nullptr;
    }

    // The same swap for a buffer recorded as a typed pointer. The downcast is unchecked: a
    // non-null pointer in the stream must really be a ThreadedBuffer, and passing a buffer that is
    // already real would read the wrong object.
    GfxBuffer* RealBufferOf(GfxBuffer* buffer)
    {
        return buffer != nullptr ? static_cast<ThreadedBuffer*>(buffer)->GetRealBuffer() : nullptr;
    }

    // Gives the client's handle, not the real surface, so callers still go through RealSurfaceOf.
    // Commands with two surfaces read each into its own local first: C++ leaves the order in which
    // function arguments are evaluated open, and two reads inside one call could come out swapped.
    RenderSurfaceBase* ReadSurface(ThreadedStreamBuffer& stream)
    {
        return ReadGfxItem<RenderSurfaceBase*>(stream);
    }

    // The recorded pointer has the type ComputeProgram but holds the address of a
    // ThreadedComputeProgram handle, hence the reinterpret_cast. It must not be used as a program
    // before this swap. Null stays null.
    ComputeProgram* RealProgramOf(ComputeProgram* program)
    {
        return program != nullptr ? reinterpret_cast<ThreadedComputeProgram*>(program)->real : nullptr;
    }

    // Rebuilds a chunk handle from the plain integers of a command record. The geometry-job,
    // release and draw commands for dynamic chunks all go through it, so a new field in
    // DynamicChunkHandle has to be added here and in their records together.
    DynamicChunkHandle ChunkHandleFrom(uint64_t vertexPointer, uint64_t indexPointer, uint32_t chunkID,
                                       uint32_t frameStamp)
    {
        DynamicChunkHandle handle;
        handle.vertexPointer = GfxPointerFromBits<void>(vertexPointer);
        handle.indexPointer = GfxPointerFromBits<uint16_t>(indexPointer);
        handle.chunkID = chunkID;
        handle.frameStamp = frameStamp;
        return handle;
    }

    // A platform creation: the handle's description first, then the real device; a
    // failure is marked in both records.
    template<class Create>
    void CreateSurfacePlatform(ThreadedStreamBuffer& stream, Create create)
    {
        // Both operands are read before the test for a real surface, so the early return leaves
        // the stream at the start of the next command.
        RenderSurfaceBase* handle = ReadSurface(stream);
        const int format = ReadGfxItem<int32_t>(stream);
        RenderSurfaceBase* real = RealSurfaceOf(handle);
        if (real == nullptr)
            return;
        CopySurfaceHead(*real, *handle);
        if (!create(real, format))
        {
            real->flags |= kSurfaceCreationFailed;
            // The handle is shared with the client's threads, so the bit is set with an atomic OR
            // that cannot lose another bit changed at the same moment. Relaxed order is enough for
            // the flag itself, but it publishes no other data: a reader that sees the bit may
            // conclude nothing about other fields.
            __atomic_fetch_or(&handle->flags, (uint32_t)kSurfaceCreationFailed, __ATOMIC_RELAXED);
        }
    }
}

// True means that the id has a case here and its operands were consumed, not that the device did
// anything: a command whose real surface or dynamic buffer is missing still answers true. On false
// nothing has been read, so the payload is still waiting in the stream.
bool GfxDeviceWorker::RunResourceCommand(uint32_t id)
{
    // While a display list plays, this is the list's stream and not the main ring. Handlers must
    // therefore read through this reference and not through m_MainStream.
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        // [SECTION] Shader properties
        case kGfxCommandSetShaderPropertiesCopied:
        {
            // The size precedes the block because ReadBlock needs it to tell whether the bytes
            // were written inline or streamed; client and worker have to agree on that limit.
            const size_t size = (size_t)ReadGfxItem<uint64_t>(stream);
            const void* flat = ReadBlock(size);
            ShaderPropertySheet sheet(kMemTempAlloc);
            // A sheet that ReadFlat turns down is skipped without a device call. Its bytes have
            // left the stream by then, so the following command is still read correctly.
            if (sheet.ReadFlat(flat, size))
                device.SetShaderPropertiesCopied(sheet);
            // The flat bytes may lie in this buffer, so it is freed after the sheet has been used
            // and not straight after the read.
            m_UploadBuffer.free_memory();
            return true;
        }
        case kGfxCommandSetShaderPropertiesShared:
        {
            // Here the sheet itself is shared and the stream holds just its address. The command
            // carries one reference, which is given up after the device call; releasing it earlier
            // could free the sheet while the device reads it.
            ShaderPropertySheet* sheet = ReadGfxItem<ShaderPropertySheet*>(stream);
            device.SetShaderPropertiesShared(*sheet);
            sheet->Release(sheet->GetMemoryLabel());
            return true;
        }
        // ReplayGfxItems serves the commands whose operands go to the device just as they were
        // recorded. A command that carries a proxy or handle needs a case of its own, because the
        // client's object would otherwise reach the real device.
        case kGfxCommandDestroySubProgram: ReplayGfxItems(stream, device, &GfxDevice::DestroySubProgram); return true;

        // [SECTION] Geometry jobs and batching
        case kGfxCommandScheduleGeometryJobs:
        {
            GeometryJobFunc* function = (GeometryJobFunc*)ReadGfxItem<void*>(stream);
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            // With a count of zero no read is made at all, so the writer must leave out the block,
            // alignment padding included. The alignment of 8 has to match the one used when
            // writing.
            const GeometryJobInstruction* recorded =
                count != 0 ? (const GeometryJobInstruction*)stream.GetReadDataPointer(
                                 count * sizeof(GeometryJobInstruction), 8)
                           : nullptr;
            // The recorded instructions name the client's proxies, so the device gets a temporary
            // copy with the real buffers in it. The copy dies at the end of this case, and the
            // device must not hold on to its address after the call.
            dynamic_array<GeometryJobInstruction> jobs(kMemTempAlloc);
            CopyJobsWithRealBuffers(recorded, count, jobs);
            device.ScheduleGeometryJobs(function, jobs.data(), (int)count);
            return true;
        }
        case kGfxCommandScheduleDynamicVBOGeometryJobs:
        {
            GeometryJobFunc* function = (GeometryJobFunc*)ReadGfxItem<void*>(stream);
            GeometryJobCombineFunc* combine = (GeometryJobCombineFunc*)ReadGfxItem<void*>(stream);
            void (*afterSchedule)(void*) = (void (*)(void*))ReadGfxItem<void*>(stream);
            const int32_t count = ReadGfxItem<int32_t>(stream);
            // Unlike kGfxCommandScheduleGeometryJobs, this command carries the address of the
            // instruction array and not its contents, so the array has to stay alive and unchanged
            // until the worker gets here.
            DynamicVBOGeometryJobInstruction* jobs = ReadGfxItem<DynamicVBOGeometryJobInstruction*>(stream);
            const int32_t topology = ReadGfxItem<int32_t>(stream);
            const GfxCmdDynamicChunkHandle record = ReadGfxPayload<GfxCmdDynamicChunkHandle>(stream);
            // The device gets the address of a local handle. Whatever it writes there is lost when
            // the case ends; nothing flows back to the client's own handle.
            DynamicChunkHandle chunk =
                ChunkHandleFrom(record.vertexPointer, record.indexPointer, record.chunkID, record.frameStamp);
            device.ScheduleDynamicVBOGeometryJobs(function, combine, afterSchedule, jobs, count, topology, &chunk);
            return true;
        }
        case kGfxCommandSyncGeometryJob: ReplayGfxItems(stream, device, &GfxDevice::SyncGeometryJob); return true;
        case kGfxCommandSyncAllGeometryJobs: device.SyncAllGeometryJobs(); return true;
        case kGfxCommandBeginDynamicBatching:
        {
            const GfxCmdBeginDynamicBatching p = ReadGfxPayload<GfxCmdBeginDynamicBatching>(stream);
            device.BeginDynamicBatching(p.shaderChannels, p.vertexBufferChannels, p.stride,
                                        GfxPointerFromBits<const VertexFormat>(p.vertexFormat), (uint32_t)p.maxVertices,
                                        (uint32_t)p.maxIndices, p.topology);
            return true;
        }
        case kGfxCommandDynamicBatchMesh:
        {
            // The matrix is stored in the stream by value, while the vertex data, the indices and
            // the extra pointer below are bare addresses. The memory behind those three must stay
            // valid until this command has run.
            const Matrix4x4f matrix = stream.ReadValueType<Matrix4x4f>();
            const void* vertexData = ReadGfxItem<const void*>(stream);
            const uint32_t firstVertex = ReadGfxItem<uint32_t>(stream);
            const uint32_t vertexCount = ReadGfxItem<uint32_t>(stream);
            const uint16_t* indices = ReadGfxItem<const uint16_t*>(stream);
            const uint32_t indexCount = ReadGfxItem<uint32_t>(stream);
            const int32_t transformFlags = ReadGfxItem<int32_t>(stream);
            const void* extra = ReadGfxItem<const void*>(stream);
            device.DynamicBatchMesh(matrix, vertexData, firstVertex, vertexCount, indices, indexCount, transformFlags,
                                    extra);
            return true;
        }
        case kGfxCommandEndDynamicBatching: ReplayGfxItems(stream, device, &GfxDevice::EndDynamicBatching); return true;
        case kGfxCommandAddSetPassCall: device.AddSetPassCall(); return true;

        // [SECTION] Skinning
        case kGfxCommandCreateGPUSkinPoseBuffer:
        {
            // The proxy exists before its real pose buffer does. Commands recorded after this one
            // find the real buffer through GetRealPoseBuffer, since they are replayed later on the
            // same stream.
            ThreadedGPUSkinPoseBuffer* proxy = ReadGfxItem<ThreadedGPUSkinPoseBuffer*>(stream);
            proxy->SetRealPoseBuffer(device.CreateGPUSkinPoseBuffer());
            return true;
        }
        case kGfxCommandDeleteGPUSkinPoseBuffer:
            // The proxy is destroyed here and not when the client asks for it, so commands
            // recorded before the delete can still look up its real buffer.
            DestroyThreadedGPUSkinPoseBuffer(ReadGfxItem<ThreadedGPUSkinPoseBuffer*>(stream), &device);
            return true;
        case kGfxCommandUpdateSkinPoseBuffer:
        {
            ThreadedGPUSkinPoseBuffer* proxy = ReadGfxItem<ThreadedGPUSkinPoseBuffer*>(stream);
            // The two bits are independent of the count. With parts = 3 and count = 50, 50
            // matrices are read and the device gets a record pointing at them; with parts = 1 it
            // gets a record with a count of 50 but null matrices, and nothing more is read; with
            // parts = 0 it gets no record.
            const uint32_t parts = ReadGfxItem<uint32_t>(stream);  // 1: a pose record, 2: its matrices
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            // The matrices the client copied, in the stream until this command returns.
            const void* matrices = (parts & 2u) != 0 ? ReadBlock((size_t)count * sizeof(Matrix4x4f)) : nullptr;
            // The matrices are already complete in memory at this point, so the record goes with a
            // default-constructed fence instead of one belonging to a running job.
            const GPUSkinPoseData bones = {static_cast<const Matrix4x4f*>(matrices), count, JobFence()};
            device.UpdateSkinPoseBuffer(proxy->GetRealPoseBuffer(), (parts & 1u) != 0 ? &bones : nullptr);
            return true;
        }
        case kGfxCommandSkinOnGPU:
        {
            const GfxCmdSkinOnGPU p = ReadGfxPayload<GfxCmdSkinOnGPU>(stream);
            ThreadedGPUSkinPoseBuffer* pose = GfxPointerFromBits<ThreadedGPUSkinPoseBuffer>(p.poseBuffer);
            // Source, skin data, pose buffer and destination are each swapped for their real
            // object, and each may be null. The other fields are copied unchanged, so a new field
            // in GPUSkinningInfo needs a line here as well as a place in the record.
            GPUSkinningInfo info;
            info.sourceBuffer = RealBufferOf(p.sourceBuffer);
            info.sourceStride = p.sourceStride;
            info.sourceOffset = p.sourceOffset;
            info.skinData = RealBufferOf(p.skinData);
            info.poseBuffer = pose != nullptr ? pose->GetRealPoseBuffer() : nullptr;
            info.destination = RealBufferOf(p.destination);
            info.vertexCount = p.vertexCount;
            info.bonesPerVertex = p.bonesPerVertex;
            info.channelFlags = p.channelFlags;
            info.flushNow = p.flushNow != 0;
            device.SkinOnGPU(info);
            return true;
        }

        // [SECTION] Render surfaces
        case kGfxCommandAllocRenderSurface:
        {
            // The handle comes first in the stream and is read in its own statement; the bool that
            // follows is then the one read left inside the call below, and the order stays fixed.
            RenderSurfaceBase* handle = ReadSurface(stream);
            SetRealSurface(handle, device.AllocRenderSurface(ReadGfxItem<bool>(stream)));
            return true;
        }
        case kGfxCommandDeallocRenderSurface:
        {
            RenderSurfaceBase* handle = ReadSurface(stream);
            // A handle may have no real surface, in which case the device call is left out. The
            // handle is freed either way, and last, because the real surface is looked up through
            // it.
            if (RealSurfaceOf(handle) != nullptr)
                device.DeallocRenderSurface(RealSurfaceOf(handle));
            FreeThreadedRenderSurface(handle);
            return true;
        }
        case kGfxCommandCreateColorSurfacePlatform:
            CreateSurfacePlatform(stream, [&](RenderSurfaceBase* real, int format) {
                return device.CreateColorSurfacePlatform(real, format);
            });
            return true;
        case kGfxCommandCreateDepthSurfacePlatform:
            CreateSurfacePlatform(stream, [&](RenderSurfaceBase* real, int format) {
                return device.CreateDepthSurfacePlatform(real, format);
            });
            return true;
        case kGfxCommandAssignRenderSurfaceTextureID:
        {
            RenderSurfaceBase* handle = ReadSurface(stream);
            const TextureID texture = ReadGfxItem<int32_t>(stream);
            // The texture id has been read by now, so skipping a handle without a real surface
            // costs nothing in the stream. Otherwise the description is copied again before the
            // call, so the device sees the handle's present state and not the one from creation
            // time.
            if (RenderSurfaceBase* real = RealSurfaceOf(handle))
            {
                CopySurfaceHead(*real, *handle);
                device.AssignRenderSurfaceTextureID(real, texture);
            }
            return true;
        }
        case kGfxCommandDestroyRenderSurfacePlatform:
            // The handle is read inside the condition, so it is consumed whether or not there is a
            // real surface to destroy.
            if (RenderSurfaceBase* real = RealSurfaceOf(ReadSurface(stream)))
                device.DestroyRenderSurfacePlatform(real);
            return true;
        case kGfxCommandDiscardContents:
        {
            RenderSurfaceBase* real = RealSurfaceOf(ReadSurface(stream));
            if (real != nullptr)
                device.DiscardContents(real);
            return true;
        }
        case kGfxCommandAliasRenderSurface:
        {
            // The destination is recorded first here, while kGfxCommandResolveColorSurface records
            // the source first. Reading them the other way round would compile and alias the
            // surfaces in the wrong direction.
            RenderSurfaceBase* destination = ReadSurface(stream);
            RenderSurfaceBase* source = ReadSurface(stream);
            device.AliasRenderSurface(RealSurfaceOf(destination), RealSurfaceOf(source));
            return true;
        }
        case kGfxCommandSetSurfaceFlags:
        {
            const GfxCmdSurfaceFlags p = ReadGfxPayload<GfxCmdSurfaceFlags>(stream);
            device.SetSurfaceFlags(RealSurfaceOf(GfxPointerFromBits<RenderSurfaceBase>(p.surface)), p.flags);
            return true;
        }
        case kGfxCommandResolveColorSurface:
        {
            RenderSurfaceBase* source = ReadSurface(stream);
            RenderSurfaceBase* destination = ReadSurface(stream);
            device.ResolveColorSurface(RealSurfaceOf(source), RealSurfaceOf(destination));
            return true;
        }
        case kGfxCommandResolveDepthIntoTexture:
        {
            RenderSurfaceBase* color = ReadSurface(stream);
            RenderSurfaceBase* depth = ReadSurface(stream);
            device.ResolveDepthIntoTexture(RealSurfaceOf(color), RealSurfaceOf(depth));
            return true;
        }
        case kGfxCommandSetBackBufferSurfaces:
        {
            RenderSurfaceBase* color = ReadSurface(stream);
            RenderSurfaceBase* depth = ReadSurface(stream);
            device.SetBackBufferSurfaces(RealSurfaceOf(color), RealSurfaceOf(depth));
            return true;
        }
        case kGfxCommandGenerateMips: device.GenerateMips(RealSurfaceOf(ReadSurface(stream))); return true;
        case kGfxCommandGrabIntoRenderTexture:
        {
            RenderSurfaceBase* color = ReadSurface(stream);
            RenderSurfaceBase* depth = ReadSurface(stream);
            const int32_t x = ReadGfxItem<int32_t>(stream);
            const int32_t y = ReadGfxItem<int32_t>(stream);
            const int32_t width = ReadGfxItem<int32_t>(stream);
            const int32_t height = ReadGfxItem<int32_t>(stream);
            device.GrabIntoRenderTexture(RealSurfaceOf(color), RealSurfaceOf(depth), x, y, width, height);
            return true;
        }
        case kGfxCommandSetActiveContext:
        {
            void* context = ReadGfxItem<void*>(stream);
            RenderSurfaceBase* color = ReadSurface(stream);
            RenderSurfaceBase* depth = ReadSurface(stream);
            // The switch has to come before the two queries below, which ask the device for its
            // back-buffer surfaces as they are under the new context. A null handle means that the
            // client does not want that surface, and it is skipped.
            device.SetActiveContext(context);
            if (color != nullptr)
                SetRealSurface(color, device.GetBackBufferColorSurface());
            if (depth != nullptr)
                SetRealSurface(depth, device.GetBackBufferDepthSurface());
            return true;
        }

        // [SECTION] Textures
        case kGfxCommandRegisterNativeTexture:
        {
            const GfxCmdRegisterNativeTexture p = ReadGfxPayload<GfxCmdRegisterNativeTexture>(stream);
            device.RegisterNativeTexture((TextureID)p.texture, (intptr_t)p.nativeTexture, (int)p.dimension);
            return true;
        }
        case kGfxCommandUnregisterNativeTexture:
            ReplayGfxItems(stream, device, &GfxDevice::UnregisterNativeTexture);
            return true;
        case kGfxCommandUploadTextureSubData2D:
        {
            const GfxCmdUploadTextureSubData2D p = ReadGfxPayload<GfxCmdUploadTextureSubData2D>(stream);
            // This record has no upload flags, so zero is passed. The returned data is valid until
            // m_UploadBuffer is freed below, and the device must have taken what it needs by the
            // time its call returns.
            const void* data = ReadUpload(0, p.size);
            device.UploadTextureSubData2D((TextureID)p.texture, (const uint8_t*)data, p.size, (int)p.mipLevel,
                                          (int)p.x, (int)p.y, (int)p.width, (int)p.height, (int)p.format,
                                          (int)p.colorSpace);
            // The memory is given back rather than kept for the next upload, so one large texture
            // does not leave the worker holding a buffer of that size.
            m_UploadBuffer.free_memory();
            return true;
        }
        case kGfxCommandUploadTextureCube:
        {
            const GfxCmdUploadTextureCube p = ReadGfxPayload<GfxCmdUploadTextureCube>(stream);
            const void* data = ReadUpload(p.uploadFlags, p.size);
            device.UploadTextureCube((TextureID)p.texture, (const uint8_t*)data, p.size, p.faceSize, (int)p.width,
                                     (int)p.format, (int)p.mipCount, p.uploadFlags, (int)p.colorSpace);
            m_UploadBuffer.free_memory();
            return true;
        }
        case kGfxCommandUploadTexture3D:
        {
            const GfxCmdUploadTexture3D p = ReadGfxPayload<GfxCmdUploadTexture3D>(stream);
            const void* data = ReadUpload(p.uploadFlags, p.size);
            device.UploadTexture3D((TextureID)p.texture, (const uint8_t*)data, p.size, (int)p.width, (int)p.height,
                                   (int)p.depth, (int)p.format, (int)p.mipCount, p.uploadFlags);
            m_UploadBuffer.free_memory();
            return true;
        }
        case kGfxCommandUploadTexture2DArray:
        {
            const GfxCmdUploadTexture2DArray p = ReadGfxPayload<GfxCmdUploadTexture2DArray>(stream);
            // The client checked the product against kGfxMaxUploadSize before recording.
            const void* data = ReadUpload(p.uploadFlags, (size_t)(p.elementSize * p.elementCount));
            // The stream holds all elements in one block, but the device is told the size of a
            // single one. With elementSize = 4096 and elementCount = 6, 24576 bytes are read above
            // and the device receives 4096 and 6.
            device.UploadTexture2DArray((TextureID)p.texture, (const uint8_t*)data, (size_t)p.elementSize,
                                        (int)p.width, (int)p.height, (int)p.elementCount, (int)p.format,
                                        (int)p.mipCount, p.uploadFlags, (int)p.colorSpace);
            m_UploadBuffer.free_memory();
            return true;
        }
        case kGfxCommandCopyTexture: ReplayGfxItems(stream, device, &GfxDevice::CopyTexture); return true;
        case kGfxCommandCopyTextureElement: ReplayGfxItems(stream, device, &GfxDevice::CopyTextureElement); return true;
        case kGfxCommandCopyTextureRegion: ReplayGfxItems(stream, device, &GfxDevice::CopyTextureRegion); return true;
        case kGfxCommandCreateSparseTexture:
        {
            const int32_t texture = ReadGfxItem<int32_t>(stream);
            const int32_t width = ReadGfxItem<int32_t>(stream);
            const int32_t height = ReadGfxItem<int32_t>(stream);
            const int32_t format = ReadGfxItem<int32_t>(stream);
            const int32_t mipCount = ReadGfxItem<int32_t>(stream);
            const int32_t colorSpace = ReadGfxItem<int32_t>(stream);
            // The result is written straight into memory that the client named, so that memory
            // must live until the command has run. This case stores the value and signals nothing
            // itself; the client may read it only after it has waited for the worker.
            SparseTextureInfo* reply = ReadGfxItem<SparseTextureInfo*>(stream);
            *reply = device.CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
            return true;
        }
        case kGfxCommandUploadSparseTextureTile:
        {
            const GfxCmdUploadSparseTile p = ReadGfxPayload<GfxCmdUploadSparseTile>(stream);
            // A tile of size 0 has no block in the stream: nothing is read and the device gets
            // null data. Calling ReadUpload regardless would depend on how an empty block is
            // written.
            const void* data = p.size != 0 ? ReadUpload(0, p.size) : nullptr;
            device.UploadSparseTextureTile((TextureID)p.texture, (int)p.tileX, (int)p.tileY, (int)p.mip,
                                           (const uint8_t*)data, (int)p.size, (int)p.stride);
            m_UploadBuffer.free_memory();
            return true;
        }

        // [SECTION] Immediate mode
        case kGfxCommandImmediateVertex: ReplayGfxItems(stream, device, &GfxDevice::ImmediateVertex); return true;
        case kGfxCommandImmediateNormal: ReplayGfxItems(stream, device, &GfxDevice::ImmediateNormal); return true;
        case kGfxCommandImmediateColor: ReplayGfxItems(stream, device, &GfxDevice::ImmediateColor); return true;
        case kGfxCommandImmediateTexCoordAll:
            ReplayGfxItems(stream, device, &GfxDevice::ImmediateTexCoordAll);
            return true;
        case kGfxCommandImmediateTexCoord: ReplayGfxItems(stream, device, &GfxDevice::ImmediateTexCoord); return true;
        case kGfxCommandImmediateBegin: ReplayGfxItems(stream, device, &GfxDevice::ImmediateBegin); return true;
        case kGfxCommandImmediateEnd: device.ImmediateEnd(); return true;

        // [SECTION] Read-back
        case kGfxCommandCaptureScreenshot:
        {
            const int32_t x = ReadGfxItem<int32_t>(stream);
            const int32_t y = ReadGfxItem<int32_t>(stream);
            const int32_t width = ReadGfxItem<int32_t>(stream);
            const int32_t height = ReadGfxItem<int32_t>(stream);
            // Both addresses belong to the client: the pixels go to the first and a byte of 1 or 0
            // for success to the second. The two must stay valid until the client knows that the
            // command has finished.
            uint8_t* destination = ReadGfxItem<uint8_t*>(stream);
            uint8_t* reply = ReadGfxItem<uint8_t*>(stream);
            *reply = device.CaptureScreenshot(x, y, width, height, destination) ? 1 : 0;
            return true;
        }
        case kGfxCommandReadbackImage:
        {
            ImageView* image = ReadGfxItem<ImageView*>(stream);
            // Six reads as call arguments could be evaluated in any order, so a loop first puts
            // them into an array in stream order. Index 0 is the first value written.
            int32_t values[6];
            for (int32_t& value : values)
                value = ReadGfxItem<int32_t>(stream);
            uint8_t* reply = ReadGfxItem<uint8_t*>(stream);
            *reply = device.ReadbackImage(*image, values[0], values[1], values[2], values[3], values[4], values[5]) ? 1
                                                                                                               : 0;
            return true;
        }

        // [SECTION] Statistics
        // The render thread's frame time leaves out its waits for commands.
        case kGfxCommandResetFrameStats: device.ResetFrameStats(); return true;
        case kGfxCommandBeginFrameStats:
            device.BeginFrameStats();
            // Clearing the counter here makes the figure used at the end cover just the span
            // between the two commands. The counter belongs to the stream object, so begin and end
            // have to be replayed from the same stream to match.
            stream.ResetReaderWaitSeconds();
            return true;
        case kGfxCommandEndFrameStats:
            device.EndFrameStats();
            // With 16 ms between begin and end, 4 of them spent asleep waiting for commands, 0.004
            // is passed here. It comes after EndFrameStats because it corrects the figures that
            // call has closed.
            device.GetFrameStats().ExcludeFromRenderTime((float)stream.GetReaderWaitSeconds());
            return true;
        case kGfxCommandSaveStats: device.SaveStats(); return true;
        case kGfxCommandRestoreStats: device.RestoreStats(); return true;

        // [SECTION] Debug names
        case kGfxCommandSetTextureName:
        {
            const TextureID texture = (TextureID)ReadGfxItem<uint32_t>(stream);
            // The length serves to step over the text in the stream and is not passed on. The
            // device gets a bare pointer into the stream, so the recorded bytes must include the
            // terminating zero.
            const uint32_t length = ReadGfxItem<uint32_t>(stream);
            device.SetTextureName(texture, (const char*)ReadGfxInlineBlock(stream, length));
            return true;
        }
        case kGfxCommandSetRenderSurfaceName:
        case kGfxCommandSetBufferName:
        case kGfxCommandSetGpuProgramName:
        {
            // Three commands share this record, and the type behind p.object depends on the id. A
            // surface handle and a buffer proxy are swapped for the real object below; a GPU
            // program is passed on as recorded. The text is consumed before the branches, so none
            // of them can leave it behind.
            const GfxCmdDebugName p = ReadGfxPayload<GfxCmdDebugName>(stream);
            const char* text = (const char*)ReadGfxInlineBlock(stream, p.length);
            if (id == kGfxCommandSetRenderSurfaceName)
                device.SetRenderSurfaceName(RealSurfaceOf(GfxPointerFromBits<RenderSurfaceBase>(p.object)), text);
            else if (id == kGfxCommandSetBufferName)
                device.SetBufferName(RealBufferOf(p.object), text);
            else
                device.SetGpuProgramName(GfxPointerFromBits<GpuProgram>(p.object), text);
            return true;
        }

        // [SECTION] Compute
        case kGfxCommandSetComputeBufferCounterValue:
            ReplayGfxItems(stream, device, &GfxDevice::SetComputeBufferCounterValue);
            return true;
        case kGfxCommandCopyComputeBufferCount:
            ReplayGfxItems(stream, device, &GfxDevice::CopyComputeBufferCount);
            return true;
        case kGfxCommandSetRandomWriteTargetTexture:
            ReplayGfxItems(stream, device, &GfxDevice::SetRandomWriteTargetTexture);
            return true;
        case kGfxCommandSetRandomWriteTargetBuffer:
            ReplayGfxItems(stream, device, &GfxDevice::SetRandomWriteTargetBuffer);
            return true;
        case kGfxCommandClearRandomWriteTargets: device.ClearRandomWriteTargets(); return true;
        case kGfxCommandCreateComputeBuffer: ReplayGfxItems(stream, device, &GfxDevice::CreateComputeBuffer); return true;
        case kGfxCommandDestroyComputeBuffer: ReplayGfxItems(stream, device, &GfxDevice::DestroyComputeBuffer); return true;
        case kGfxCommandCreateComputeProgram:
        {
            ThreadedComputeProgram* handle = ReadGfxItem<ThreadedComputeProgram*>(stream);
            const size_t size = (size_t)ReadGfxItem<uint64_t>(stream);
            // The block is streamed and may arrive in pieces, so it is gathered into one
            // contiguous buffer for the device. Filling the buffer first would be wasted work,
            // since the read overwrites all of it.
            m_UploadBuffer.resize_without_fill(size);
            ReadGfxStreamedBlock(stream, m_UploadBuffer.data(), size);
            // A plain store is enough for the handlers here: they read real on this same thread,
            // in commands that come later in the stream.
            handle->real = device.CreateComputeProgram(m_UploadBuffer.data(), size);
            m_UploadBuffer.free_memory();
            return true;
        }
        case kGfxCommandDestroyComputeProgram:
        {
            ThreadedComputeProgram* handle = ReadGfxItem<ThreadedComputeProgram*>(stream);
            // The device call needs handle->real, so the handle is deleted afterwards, in the
            // label it was allocated from. The handle is used without a null test, so the client
            // must record a live one.
            device.DestroyComputeProgram(handle->real);
            MORVA_DELETE(handle, kMemGfxThread);
            return true;
        }
        case kGfxCommandResolveComputeProgramResources:
        {
            ComputeProgram* program = ReadGfxItem<ComputeProgram*>(stream);
            // The kernel record stays in the client's memory and the device works on it by
            // reference; it must not be freed or moved before this command has run.
            ComputeKernelRecord* kernel = ReadGfxItem<ComputeKernelRecord*>(stream);
            device.ResolveComputeProgramResources(RealProgramOf(program), *kernel);
            return true;
        }
        case kGfxCommandCreateComputeConstantBuffers:
        {
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            ThreadedComputeConstantBuffer* handles[kGfxMaxComputeEntries] = {};
            uint32_t sizes[kGfxMaxComputeEntries] = {};
            ComputeBufferID ids[kGfxMaxComputeEntries] = {};
            // The client writes at most kGfxMaxComputeEntries; the arrays hold no more.
            for (uint32_t i = 0; i < count; ++i)
            {
                // The pointer is read before the limit is tested, so a count above the limit still
                // empties the payload. Handles past the limit are not touched and keep the realID
                // they had.
                ThreadedComputeConstantBuffer* handle = ReadGfxItem<ThreadedComputeConstantBuffer*>(stream);
                if (i < (uint32_t)kGfxMaxComputeEntries)
                {
                    handles[i] = handle;
                    sizes[i] = handle->size;
                }
            }
            const int kept = count < (uint32_t)kGfxMaxComputeEntries ? (int)count : (int)kGfxMaxComputeEntries;
            device.CreateComputeConstantBuffers(kept, sizes, ids);
            // The release store publishes the id to other threads, which should load realID with
            // acquire order. Going through uint32_t keeps the upper half zero: an id of -1 would
            // be stored as 0x00000000FFFFFFFF and not as 64 set bits.
            for (int i = 0; i < kept; ++i)
                __atomic_store_n(&handles[i]->realID, (uint64_t)(uint32_t)ids[i], __ATOMIC_RELEASE);
            return true;
        }
        case kGfxCommandDestroyComputeConstantBuffers:
        {
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            ComputeBufferID ids[kGfxMaxComputeEntries] = {};
            for (uint32_t i = 0; i < count; ++i)
            {
                ThreadedComputeConstantBuffer* handle = ReadGfxItem<ThreadedComputeConstantBuffer*>(stream);
                // A null handle keeps its slot, which stays zero from the initialisation. Handles
                // A, null, B give the ids a, 0, b with a kept count of 3, so the device has to
                // accept an id of 0.
                if (handle == nullptr)
                    continue;
                if (i < (uint32_t)kGfxMaxComputeEntries)
                    ids[i] = (ComputeBufferID)handle->realID;
                // The id was copied out above, so the handle can go before the device call. The
                // delete stands outside the limit test, so handles beyond the arrays are freed
                // too.
                MORVA_DELETE(handle, kMemGfxThread);
            }
            const int kept = count < (uint32_t)kGfxMaxComputeEntries ? (int)count : (int)kGfxMaxComputeEntries;
            device.DestroyComputeConstantBuffers(kept, ids);
            return true;
        }
        case kGfxCommandUpdateComputeConstantBuffers:
        {
            const uint32_t count = ReadGfxItem<uint32_t>(stream);
            const uint32_t dirtyMask = ReadGfxItem<uint32_t>(stream);
            ComputeBufferID ids[kGfxMaxComputeEntries] = {};
            uint32_t sizes[kGfxMaxComputeEntries] = {};
            uint32_t offsets[kGfxMaxComputeEntries] = {};
            int32_t bindPoints[kGfxMaxComputeEntries] = {};
            for (uint32_t i = 0; i < count; ++i)
            {
                // One entry is four values: handle, size, offset and bind point. All four are read
                // before the limit is tested; a continue placed earlier would make the next entry
                // start in the middle of this one.
                ThreadedComputeConstantBuffer* handle = ReadGfxItem<ThreadedComputeConstantBuffer*>(stream);
                const uint32_t size = ReadGfxItem<uint32_t>(stream);
                const uint32_t offset = ReadGfxItem<uint32_t>(stream);
                const int32_t bindPoint = ReadGfxItem<int32_t>(stream);
                if (i >= (uint32_t)kGfxMaxComputeEntries)
                    continue;
                // A null handle becomes id 0 but keeps its size, offset and bind point, so the
                // four arrays stay aligned by index.
                ids[i] = handle != nullptr ? (ComputeBufferID)handle->realID : 0;
                sizes[i] = size;
                offsets[i] = offset;
                bindPoints[i] = bindPoint;
            }
            const size_t bytes = (size_t)ReadGfxItem<uint64_t>(stream);
            // The contents of all the buffers follow the entries as one block, which is gathered
            // whole. When it is empty the device gets a null pointer below instead of whatever
            // data() gives for an empty array.
            m_UploadBuffer.resize_without_fill(bytes);
            ReadGfxStreamedBlock(stream, m_UploadBuffer.data(), bytes);
            const int kept = count < (uint32_t)kGfxMaxComputeEntries ? (int)count : (int)kGfxMaxComputeEntries;
            device.UpdateComputeConstantBuffers(kept, ids, dirtyMask, bytes != 0 ? m_UploadBuffer.data() : nullptr,
                                                sizes, offsets, bindPoints);
            m_UploadBuffer.free_memory();
            return true;
        }
        case kGfxCommandUpdateComputeResources:
        {
            // Each column into its own zero-filled array; counts past the arrays are read and dropped.
            ComputeResourceBindings bindings;
            memset(&bindings, 0, sizeof(bindings));
            // The whole payload is made of 32-bit cells, and signed values are cast back where
            // they are stored. A wider field would have to be split into cells on both sides.
            auto cell = [&stream]() { return stream.ReadValueType<uint32_t>(); };
            auto counter = [&cell]() {
                ComputeBufferCounter c;
                // Two separate statements fix the order: the counter's binding is the first cell
                // and its offset the second.
                c.binding = (int32_t)cell();
                c.offset = (int32_t)cell();
                return c;
            };
            const uint32_t kMax = kComputeMaxResourceBindings;
            const uint32_t textures = cell();
            for (uint32_t i = 0; i < textures; ++i)
            {
                // Declarators in one declaration are evaluated from left to right, so the cells
                // are taken in the order id, dimension, unit. The same three calls written as
                // function arguments would have no fixed order.
                const uint32_t id = cell(), dimension = cell(), unit = cell();
                if (i >= kMax)
                    continue;
                bindings.textures[i] = (TextureID)id;
                bindings.textureDimensions[i] = (int32_t)dimension;
                bindings.textureUnits[i] = unit;
            }
            // The count is clamped to what was stored. With three textures more than kMax, the
            // loop reads them all, stores the first kMax and reports kMax, so the device does not
            // index past the arrays.
            bindings.textureCount = textures < kMax ? textures : kMax;
            const uint32_t samplers = cell();
            for (uint32_t i = 0; i < samplers; ++i)
            {
                const uint32_t mode = cell();
                if (i < kMax)
                    bindings.samplers[i] = mode;
            }
            bindings.samplerCount = samplers < kMax ? samplers : kMax;
            const uint32_t buffers = cell();
            for (uint32_t i = 0; i < buffers; ++i)
            {
                // A buffer entry is four cells: id, binding, then the counter's two. The counter
                // is read before the limit test for the same reason as the rest of the entry.
                const uint32_t id = cell(), binding = cell();
                const ComputeBufferCounter c = counter();
                if (i >= kMax)
                    continue;
                bindings.buffers[i] = (ComputeBufferID)id;
                bindings.bufferBindings[i] = binding;
                bindings.bufferCounters[i] = c;
            }
            bindings.bufferCount = buffers < kMax ? buffers : kMax;
            const uint32_t targets = cell();
            for (uint32_t i = 0; i < targets; ++i)
            {
                // A random-write entry is six cells: buffer, texture, dimension, binding and the
                // counter's two. Two targets therefore take 12 cells, or 48 bytes. Both ids are
                // stored as they come, and nothing here decides which of the two applies.
                const uint32_t buffer = cell(), texture = cell(), dimension = cell(), binding = cell();
                const ComputeBufferCounter c = counter();
                if (i >= kMax)
                    continue;
                bindings.randomWriteBuffers[i] = (ComputeBufferID)buffer;
                bindings.randomWriteTextures[i] = (TextureID)texture;
                bindings.randomWriteDimensions[i] = (int32_t)dimension;
                bindings.randomWriteBindings[i] = binding;
                bindings.randomWriteCounters[i] = c;
            }
            bindings.randomWriteCount = targets < kMax ? targets : kMax;
            // The bindings live on this case's stack, so the device must use or copy them before
            // the call returns.
            device.UpdateComputeResources(bindings);
            return true;
        }
        case kGfxCommandBeginComputeEncoding:
            device.BeginComputeEncoding(RealProgramOf(ReadGfxItem<ComputeProgram*>(stream)));
            return true;
        case kGfxCommandDispatchComputeProgram:
        {
            ComputeProgram* program = ReadGfxItem<ComputeProgram*>(stream);
            // The three sizes are read in separate statements so that x, y and z cannot trade
            // places.
            const uint32_t x = ReadGfxItem<uint32_t>(stream);
            const uint32_t y = ReadGfxItem<uint32_t>(stream);
            const uint32_t z = ReadGfxItem<uint32_t>(stream);
            device.DispatchComputeProgram(RealProgramOf(program), x, y, z);
            return true;
        }
        case kGfxCommandDispatchComputeProgramIndirect:
        {
            ComputeProgram* program = ReadGfxItem<ComputeProgram*>(stream);
            // Compute buffers are named by id here and need no lookup, unlike the program, which
            // is still the client's handle.
            const ComputeBufferID buffer = ReadGfxItem<int32_t>(stream);
            const uint32_t offset = ReadGfxItem<uint32_t>(stream);
            device.DispatchComputeProgramIndirect(RealProgramOf(program), buffer, offset);
            return true;
        }
        case kGfxCommandDrawProcedural: ReplayGfxItems(stream, device, &GfxDevice::DrawProcedural); return true;
        case kGfxCommandDrawProceduralIndirect:
            ReplayGfxItems(stream, device, &GfxDevice::DrawProceduralIndirect);
            return true;
        case kGfxCommandDrawProceduralIndexed:
        {
            const int32_t topology = ReadGfxItem<int32_t>(stream);
            // The typed pointer selects the overload that downcasts; a null index buffer passes
            // through as null.
            GfxBuffer* indexBuffer = RealBufferOf(ReadGfxItem<GfxBuffer*>(stream));
            const int32_t indexCount = ReadGfxItem<int32_t>(stream);
            const int32_t instanceCount = ReadGfxItem<int32_t>(stream);
            device.DrawProceduralIndexed(topology, indexBuffer, indexCount, instanceCount);
            return true;
        }
        case kGfxCommandDrawProceduralIndexedIndirect:
        {
            const int32_t topology = ReadGfxItem<int32_t>(stream);
            GfxBuffer* indexBuffer = RealBufferOf(ReadGfxItem<GfxBuffer*>(stream));
            const ComputeBufferID argsBuffer = ReadGfxItem<int32_t>(stream);
            const uint32_t offset = ReadGfxItem<uint32_t>(stream);
            device.DrawProceduralIndexedIndirect(topology, indexBuffer, argsBuffer, offset);
            return true;
        }

        // [SECTION] Dynamic vertex buffer
        case kGfxCommandReleaseDynamicVBOChunk:
        {
            const GfxCmdReleaseDynamicChunk p = ReadGfxPayload<GfxCmdReleaseDynamicChunk>(stream);
            DynamicChunkHandle handle = ChunkHandleFrom(p.vertexPointer, p.indexPointer, p.chunkID, p.frameStamp);
            // The device is asked for its dynamic buffer only in a valid state. Otherwise vbo is
            // null, and the short-circuit below keeps AcquireChunk from being called.
            DynamicVBO* vbo = device.IsValidState() ? device.GetDynamicVBO() : nullptr;
            const bool usable = vbo != nullptr &&
                                vbo->AcquireChunk(p.stride, p.vertexCount, p.indexCount, (int)p.renderMode, handle);
            // The data comes whether or not there is a chunk to take it.
            ReadGfxStreamedBlock(stream, usable ? handle.vertexPointer : nullptr, (size_t)p.vertexCount * p.stride);
            // Without indices no block was written, so none may be read.
            if (p.indexCount != 0)
                ReadGfxStreamedBlock(stream, usable ? handle.indexPointer : nullptr,
                                     (size_t)p.indexCount * sizeof(uint16_t));
            // ReleaseChunk is paired with a successful AcquireChunk and follows both copies,
            // because the chunk's memory must be filled before it is handed back.
            if (usable)
                vbo->ReleaseChunk(handle, p.vertexCount, p.indexCount);
            return true;
        }
        case kGfxCommandDrawDynamicVBOChunk:
        {
            const GfxCmdDrawDynamicChunk p = ReadGfxPayload<GfxCmdDrawDynamicChunk>(stream);
            // The ranges lie behind the record in the stream and are read before the two early
            // returns, which would otherwise leave them to be taken for the next command.
            const DynamicDrawParams* ranges =
                (const DynamicDrawParams*)ReadGfxInlineBlock(stream, (size_t)p.rangeCount * sizeof(DynamicDrawParams));
            if (!device.IsValidState())
                return true;
            DynamicVBO* vbo = device.GetDynamicVBO();
            if (vbo == nullptr)
                return true;
            // The draw uses the declaration that the proxy gives for this device; a draw without
            // one passes null.
            ThreadedVertexDeclaration* proxy = GfxPointerFromBits<ThreadedVertexDeclaration>(p.declaration);
            const DynamicChunkHandle handle = ChunkHandleFrom(p.vertexPointer, p.indexPointer, p.chunkID, p.frameStamp);
            // With a range count of 0 the device gets a null pointer, and not the address of an
            // empty block in the stream.
            vbo->DrawChunk(handle, p.shaderChannels, p.chunkChannels,
                           proxy != nullptr ? proxy->GetRealDeclaration(device) : nullptr,
                           p.rangeCount != 0 ? ranges : nullptr, (int)p.rangeCount);
            return true;
        }

        // [SECTION] Stereo, displays and plug-ins
        case kGfxCommandSetStereoTarget: ReplayGfxItems(stream, device, &GfxDevice::SetStereoTarget); return true;
        case kGfxCommandResolveStereoTarget: ReplayGfxItems(stream, device, &GfxDevice::ResolveStereoTarget); return true;
        case kGfxCommandIssueVRDeviceEvent: ReplayGfxItems(stream, device, &GfxDevice::IssueVRDeviceEvent); return true;
        case kGfxCommandSetActiveDisplay: device.SetActiveDisplay(ReadGfxItem<int32_t>(stream)); return true;
        case kGfxCommandInsertPluginEvent: ReplayGfxItems(stream, device, &GfxDevice::InsertPluginEvent); return true;
        case kGfxCommandDeleteAsyncCommandData:
            ReplayGfxItems(stream, device, &GfxDevice::DeleteAsyncCommandData);
            return true;
        // The record has not been read yet: the method fetches it itself from m_CurrentStream, so
        // no operand may be taken here first.
        case kGfxCommandDrawBuffersIndirect: DoDrawBuffersIndirect(); return true;
        // Reached before any read, so the caller can report or handle the id with the stream
        // untouched.
        default: return false;
    }
}

// Draws with arguments that the device takes from a compute buffer. The record comes first in the
// stream and the vertex stream block behind it, so ReadVertexStreams has to be called even if the
// draw were to be skipped.
void GfxDeviceWorker::DoDrawBuffersIndirect()
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    const GfxCmdDrawBuffersIndirect p = ReadGfxPayload<GfxCmdDrawBuffersIndirect>(stream);
    VertexStreamSource streams[kGfxMaxVertexStreams] = {};
    // No draw ranges are recorded for an indirect draw, hence the 0 and the null pointer. The
    // returned count, not p.streamCount, goes to the device: it tells how many entries of the
    // array were really filled.
    const uint32_t streamCount = ReadVertexStreams(p.streamCount, 0, streams, nullptr);
    ThreadedVertexDeclaration* proxy = GfxPointerFromBits<ThreadedVertexDeclaration>(p.declaration);
    // Index buffer and declaration are swapped for the real ones and may be null. The argument
    // buffer is passed by id together with its offset, so it needs no lookup.
    m_RealDevice->DrawBuffersIndirect(RealBufferOf(p.indexBuffer), streams, (int)streamCount,
                                      proxy != nullptr ? proxy->GetRealDeclaration(*m_RealDevice) : nullptr,
                                      (int)p.topology, (ComputeBufferID)p.argsBuffer, p.argsOffset);
}
