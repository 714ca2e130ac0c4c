/*
 * Carries device calls from the recording thread to the real device without giving them a command
 * in the ring. The usual path is a test for an attached real device, a ForwardScope that borrows
 * it from the render thread, then the same call with its arguments passed on. With no real device,
 * a method uses the GfxDevice base version or, in some cases, does nothing or returns a zero
 * value. The two async upload calls differ: while m_RecordCommands is set they write a command and
 * its payload into m_CommandStream instead. Since m_RealDevice is tested again in each call, it
 * has to be attached before the first half of a begin/end or create/destroy pair.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

// The operations without a command of their own: forwarded to the real device, inside the
// ownership bracket while the render thread owns it. Buffer and vertex-declaration proxies
// are replaced by what they stand for.

#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

// The call stops at the client: neither the base version nor the real device's hook is run from
// here. AfterNativePluginCall, BeforeDrawCall and ReloadResources work the same way, so work added
// to those hooks in a real device is not reached through this class.
void GfxDeviceClient::BeforeNativePluginCall()
{
    // Nothing to do on this side.
}

void GfxDeviceClient::AfterNativePluginCall()
{
    // Nothing to do on this side.
}

// Asks the real device directly, with no ForwardScope. The calling thread does not take the device
// from the render thread, so the answer is not ordered after the commands recorded so far. That
// suits a value that describes the device and not its current state. A query whose answer depends
// on earlier commands needs the bracket, as HasRandomWriteTargets has.
int GfxDeviceClient::GetDeviceLevel() const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetDeviceLevel();
    return m_RealDevice->GetDeviceLevel();
}

// Read without the bracket, like GetDeviceLevel, so asking for the job count costs no handover
// with the render thread. With no real device the base class decides the count.
int GfxDeviceClient::GetParallelRenderJobCount() const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetParallelRenderJobCount();
    return m_RealDevice->GetParallelRenderJobCount();
}

int GfxDeviceClient::GetMinObjectsPerRenderJob() const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetMinObjectsPerRenderJob();
    return m_RealDevice->GetMinObjectsPerRenderJob();
}

// Hands the caller's sheet to the real device during the call; the client keeps no copy and
// records nothing. With no real device the call is dropped, while SetShaderPropertiesShared below
// goes to the base version in that case.
void GfxDeviceClient::SetShaderPropertiesCopied(const ShaderPropertySheet& properties)
{
    if (m_RealDevice == nullptr)
        return;
    // Declared after the null test, so the paths without a real device never touch thread
    // ownership. The object lives until the closing brace, which keeps the device borrowed for the
    // whole forwarded call and hands it back on every way out. Moving the call above this line, or
    // putting the scope in a smaller block, would let the call run while the render thread still
    // owns the device.
    ForwardScope scope(this);
    m_RealDevice->SetShaderPropertiesCopied(properties);
}

void GfxDeviceClient::SetShaderPropertiesShared(const ShaderPropertySheet& properties)
{
    // The base version runs on the client object itself, so a virtual method it calls lands in
    // this class again, not in a real device.
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetShaderPropertiesShared(properties);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetShaderPropertiesShared(properties);
}

// Destruction goes through the bracket so that it takes its place after the commands already
// recorded, which may still use the sub-program. Without it the real device could destroy the
// object while the render thread is replaying a draw that needs it. The same reason holds for the
// other delete and destroy calls below.
void GfxDeviceClient::DestroySubProgram(Pictrix::SubProgram* subProgram)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->DestroySubProgram(subProgram);
}

// Borrows the device for the scheduling alone. Nothing here waits for the jobs, so the bracket is
// closed again when the real call returns; waiting is left to SyncGeometryJob and
// SyncAllGeometryJobs. The job function and the instruction array are passed as they are, without
// a copy made by the client.
void GfxDeviceClient::ScheduleGeometryJobs(GeometryJobFunc* jobFunction, const GeometryJobInstruction* jobs, int count)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ScheduleGeometryJobs(jobFunction, jobs, count);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ScheduleGeometryJobs(jobFunction, jobs, count);
}

// Works like ScheduleGeometryJobs, with callbacks and an output added. The client neither calls
// combineFunction or afterSchedule nor writes outChunk: all three are left to whichever device
// takes the call. The jobs array is not const, so that device may also change its entries, and the
// caller should not assume they are as it left them.
void GfxDeviceClient::ScheduleDynamicVBOGeometryJobs(GeometryJobFunc* jobFunction,
                                                     GeometryJobCombineFunc* combineFunction,
                                                     void (*afterSchedule)(void*),
                                                     DynamicVBOGeometryJobInstruction* jobs, int count, int topology,
                                                     DynamicChunkHandle* outChunk)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ScheduleDynamicVBOGeometryJobs(jobFunction, combineFunction, afterSchedule, jobs, count, topology,
                                                  outChunk);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ScheduleDynamicVBOGeometryJobs(jobFunction, combineFunction, afterSchedule, jobs, count, topology,
                                                 outChunk);
}

// Forwards the fence id unchanged, so it has to be an id known to the device that scheduled the
// jobs. The scope is held for as long as the real call takes, and the render thread does not get
// the device back before that call returns.
void GfxDeviceClient::SyncGeometryJob(uint32_t fenceId)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SyncGeometryJob(fenceId);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SyncGeometryJob(fenceId);
}

void GfxDeviceClient::SyncAllGeometryJobs()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SyncAllGeometryJobs();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SyncAllGeometryJobs();
}

// Opens a batch whose state lives in the device that takes the call, not in the client.
// DynamicBatchMesh and EndDynamicBatching have to reach that same device, which holds as long as
// m_RealDevice does not change between them. The batch is not one long bracket: each of the three
// methods opens and closes its own.
void GfxDeviceClient::BeginDynamicBatching(uint32_t shaderChannels, uint32_t vertexBufferChannels, uint32_t stride,
                                           const VertexFormat* vertexFormat, uint32_t maxVertices, uint32_t maxIndices,
                                           int topology)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::BeginDynamicBatching(shaderChannels, vertexBufferChannels, stride, vertexFormat, maxVertices,
                                        maxIndices, topology);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->BeginDynamicBatching(shaderChannels, vertexBufferChannels, stride, vertexFormat, maxVertices,
                                       maxIndices, topology);
}

// Called once per mesh, and each call borrows the device anew when the client is threaded. A batch
// of 20 meshes therefore makes 22 brackets: one to begin, 20 for the meshes and one to end. The
// vertex and index pointers go straight to the real device, so they must be valid during the call.
void GfxDeviceClient::DynamicBatchMesh(const Matrix4x4f& matrix, const void* vertexData, uint32_t firstVertex,
                                       uint32_t vertexCount, const uint16_t* indices, uint32_t indexCount,
                                       int transformFlags, const void* extra)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DynamicBatchMesh(matrix, vertexData, firstVertex, vertexCount, indices, indexCount, transformFlags,
                                    extra);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DynamicBatchMesh(matrix, vertexData, firstVertex, vertexCount, indices, indexCount, transformFlags,
                                   extra);
}

// Closes what BeginDynamicBatching opened on the same device. The client keeps no flag for an open
// batch, so an end without a begin is passed on like any other call.
void GfxDeviceClient::EndDynamicBatching(int transformType)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::EndDynamicBatching(transformType);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->EndDynamicBatching(transformType);
}

// Forwarded and not counted in the client, so the number is kept by the device that takes the
// call, next to its other statistics.
void GfxDeviceClient::AddSetPassCall()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::AddSetPassCall();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->AddSetPassCall();
}

// Returns the pointer the creating device made, with no proxy put around it here. The update and
// delete methods below pass it back unchanged, so a buffer has to go back to the device it came
// from; attaching a real device after a buffer was made by the base version would break that.
GPUSkinPoseBuffer* GfxDeviceClient::CreateGPUSkinPoseBuffer()
{
    if (m_RealDevice == nullptr)
        return GfxDevice::CreateGPUSkinPoseBuffer();
    ForwardScope scope(this);
    // The return value is computed before scope is destroyed, so the creation itself runs while
    // the device is borrowed and ownership is given back afterwards. The other methods that return
    // a forwarded result rely on the same order.
    return m_RealDevice->CreateGPUSkinPoseBuffer();
}

void GfxDeviceClient::DeleteGPUSkinPoseBuffer(GPUSkinPoseBuffer* buffer)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DeleteGPUSkinPoseBuffer(buffer);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DeleteGPUSkinPoseBuffer(buffer);
}

// The bone data is read through the caller's pointer by the device that takes the call; the client
// stores none of it. Being bracketed, the update falls after the skinning work recorded before it
// and does not change the poses that work uses.
void GfxDeviceClient::UpdateSkinPoseBuffer(GPUSkinPoseBuffer* buffer, const GPUSkinPoseData* bones)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::UpdateSkinPoseBuffer(buffer, bones);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->UpdateSkinPoseBuffer(buffer, bones);
}

void GfxDeviceClient::SkinOnGPU(const GPUSkinningInfo& info)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SkinOnGPU(info);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SkinOnGPU(info);
}

// Both surfaces are passed on as received. With no real device there is nothing to resolve and the
// call returns without touching the destination, whereas ResolveDepthIntoTexture goes to the base
// version.
void GfxDeviceClient::ResolveColorSurface(RenderSurfaceBase* source, RenderSurfaceBase* destination)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->ResolveColorSurface(source, destination);
}

void GfxDeviceClient::ResolveDepthIntoTexture(RenderSurfaceBase* colorSurface, RenderSurfaceBase* depthSurface)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ResolveDepthIntoTexture(colorSurface, depthSurface);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ResolveDepthIntoTexture(colorSurface, depthSurface);
}

// The surface is a reference to the caller's pointer and is passed on as one, so the real device
// may change that pointer. Read it again after the call instead of using an older copy. With no
// real device it is left as it was.
void GfxDeviceClient::DiscardContents(RenderSurfaceBase*& surface)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->DiscardContents(surface);
}

void GfxDeviceClient::SkipNextUnresolveOnActiveTargets()
{
    // Nothing to do on this side.
}

void GfxDeviceClient::SkipNextUnresolveOnSurface(RenderSurfaceBase* surface)
{
    (void)surface;
}

// Forwards the pair as given and updates none of the client's own members, such as
// m_ActiveColorSurfaces or m_ActiveDepthSurface.
void GfxDeviceClient::SetBackBufferSurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetBackBufferSurfaces(color, depth);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetBackBufferSurfaces(color, depth);
}

// A const method that still needs the bracket: ForwardScope accepts a const client and holds a
// plain pointer to it, which lets const queries borrow the device. With no real device the empty
// braces give 0, so a caller that allocates memory by this size has to expect 0.
int GfxDeviceClient::GetRenderSurfaceSize(bool colorSurface) const
{
    if (m_RealDevice == nullptr)
        return {};
    ForwardScope scope(this);
    return m_RealDevice->GetRenderSurfaceSize(colorSurface);
}

// The surface is allocated by the device that takes the call and returned unchanged.
// DeallocRenderSurface makes the same choice between real device and base version, which keeps
// each allocation paired with its matching release while m_RealDevice stays the same.
RenderSurfaceBase* GfxDeviceClient::AllocRenderSurface(bool colorSurface)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::AllocRenderSurface(colorSurface);
    ForwardScope scope(this);
    return m_RealDevice->AllocRenderSurface(colorSurface);
}

void GfxDeviceClient::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DeallocRenderSurface(surface);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DeallocRenderSurface(surface);
}

// Returns the real device's own success flag, so the caller knows the outcome at once and not
// after a later replay. With no real device the empty braces give false, which reads as a failed
// creation; CreateDepthSurfacePlatform answers the same way.
bool GfxDeviceClient::CreateColorSurfacePlatform(RenderSurfaceBase* surface, int format)
{
    if (m_RealDevice == nullptr)
        return {};
    ForwardScope scope(this);
    return m_RealDevice->CreateColorSurfacePlatform(surface, format);
}

bool GfxDeviceClient::CreateDepthSurfacePlatform(RenderSurfaceBase* surface, int depthFormat)
{
    if (m_RealDevice == nullptr)
        return {};
    ForwardScope scope(this);
    return m_RealDevice->CreateDepthSurfacePlatform(surface, depthFormat);
}

// Separate from DeallocRenderSurface: this forwards the destruction of what the create calls above
// made, and the surface record itself is released by the other call. With no real device it does
// nothing, in step with the create calls, which then report failure.
void GfxDeviceClient::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->DestroyRenderSurfacePlatform(surface);
}

// The argument order is destination first, then source, the reverse of ResolveColorSurface and
// CopyTexture. Both are surface pointers, so the compiler does not notice a swap.
void GfxDeviceClient::AliasRenderSurface(RenderSurfaceBase* destination, RenderSurfaceBase* source)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::AliasRenderSurface(destination, source);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->AliasRenderSurface(destination, source);
}

// Takes the previous texture id beside the surface, because the surface alone does not tell the
// device which id it had before.
void GfxDeviceClient::AssignRenderSurfaceTextureID(RenderSurfaceBase* surface, TextureID oldTexture)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::AssignRenderSurfaceTextureID(surface, oldTexture);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->AssignRenderSurfaceTextureID(surface, oldTexture);
}

// A question about limits and not about recorded work, so it is asked without the bracket and may
// be called often without a handover to the render thread.
bool GfxDeviceClient::IsRenderTextureSizeSupported(int width, int height, int format, int depthFormat) const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::IsRenderTextureSizeSupported(width, height, format, depthFormat);
    return m_RealDevice->IsRenderTextureSizeSupported(width, height, format, depthFormat);
}

void GfxDeviceClient::SetSurfaceFlags(RenderSurfaceBase* surface, uint32_t flags)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetSurfaceFlags(surface, flags);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetSurfaceFlags(surface, flags);
}

// The native handle travels as an integer and is neither checked nor retained by the client.
// UnregisterNativeTexture goes the same way, and its bracket puts it after the recorded commands
// that may still sample the texture.
void GfxDeviceClient::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture, int dimension)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::RegisterNativeTexture(texture, nativeTexture, dimension);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->RegisterNativeTexture(texture, nativeTexture, dimension);
}

void GfxDeviceClient::UnregisterNativeTexture(TextureID texture)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::UnregisterNativeTexture(texture);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->UnregisterNativeTexture(texture);
}

// The pixels are not copied into the ring: the real device reads data during the call, on the
// calling thread. The caller may reuse its memory as far as the client is concerned once the call
// returns. With no real device the upload is dropped, as it is for the cube and 3D uploads below.
void GfxDeviceClient::UploadTextureSubData2D(TextureID texture, const uint8_t* data, size_t size, int mipLevel, int x,
                                             int y, int width, int height, int format, int colorSpace)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->UploadTextureSubData2D(texture, data, size, mipLevel, x, y, width, height, format, colorSpace);
}

void GfxDeviceClient::UploadTextureCube(TextureID texture, const uint8_t* data, size_t size, size_t faceSize, int width,
                                        int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->UploadTextureCube(texture, data, size, faceSize, width, format, mipCount, uploadFlags, colorSpace);
}

void GfxDeviceClient::UploadTexture3D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                      int depth, int format, int mipCount, uint32_t uploadFlags)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->UploadTexture3D(texture, data, size, width, height, depth, format, mipCount, uploadFlags);
}

// Takes the size of one slice and not of the whole array, unlike UploadTexture3D, which takes the
// size of all the data. Passing a total here would make the device step through data too far for
// each slice.
void GfxDeviceClient::UploadTexture2DArray(TextureID texture, const uint8_t* data, size_t sliceSize, int width,
                                           int height, int depth, int format, int mipCount, uint32_t uploadFlags,
                                           int colorSpace)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::UploadTexture2DArray(texture, data, sliceSize, width, height, depth, format, mipCount, uploadFlags,
                                        colorSpace);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->UploadTexture2DArray(texture, data, sliceSize, width, height, depth, format, mipCount, uploadFlags,
                                       colorSpace);
}

// The bracket matters for the result: mips are built from the top level, so the recorded draws
// into the surface have to run first. Called earlier, it would reduce the old contents.
void GfxDeviceClient::GenerateMips(RenderSurfaceBase* surface)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::GenerateMips(surface);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->GenerateMips(surface);
}

void GfxDeviceClient::CopyTexture(TextureID source, TextureID destination)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::CopyTexture(source, destination);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->CopyTexture(source, destination);
}

// Source values come first and destination values second, each as element, mip and mip count. All
// of them are plain ints next to each other, so a swapped pair still compiles; the client checks
// no range and leaves that to the device that takes the call.
void GfxDeviceClient::CopyTextureElement(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                                         TextureID destination, int destinationElement, int destinationMip,
                                         int destinationMipCount)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::CopyTextureElement(source, sourceElement, sourceMip, sourceMipCount, destination, destinationElement,
                                      destinationMip, destinationMipCount);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->CopyTextureElement(source, sourceElement, sourceMip, sourceMipCount, destination, destinationElement,
                                     destinationMip, destinationMipCount);
}

// The region has one width and height for both sides, and there is no mip count for the
// destination, unlike in CopyTextureElement. The offsets say where the region starts: with sourceX
// 16, width 32 and destinationX 0, columns 16 to 47 of the source go to columns 0 to 31 of the
// destination.
void GfxDeviceClient::CopyTextureRegion(TextureID source, int sourceElement, int sourceMip, int sourceMipCount,
                                        int sourceX, int sourceY, int width, int height, TextureID destination,
                                        int destinationElement, int destinationMip, int destinationX, int destinationY)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::CopyTextureRegion(source, sourceElement, sourceMip, sourceMipCount, sourceX, sourceY, width, height,
                                     destination, destinationElement, destinationMip, destinationX, destinationY);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->CopyTextureRegion(source, sourceElement, sourceMip, sourceMipCount, sourceX, sourceY, width, height,
                                    destination, destinationElement, destinationMip, destinationX, destinationY);
}

// The caller needs the returned info at once, so the creation cannot be left for a later replay.
// The struct is returned by value and belongs to the caller; the client remembers nothing about
// the texture.
SparseTextureInfo GfxDeviceClient::CreateSparseTexture(TextureID texture, int width, int height, int format,
                                                       int mipCount, int colorSpace)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
    ForwardScope scope(this);
    return m_RealDevice->CreateSparseTexture(texture, width, height, format, mipCount, colorSpace);
}

void GfxDeviceClient::UploadSparseTextureTile(TextureID texture, int tileX, int tileY, int mip, const uint8_t* data,
                                              int dataSize, int dataStride)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataStride);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->UploadSparseTextureTile(texture, tileX, tileY, mip, data, dataSize, dataStride);
}

// The answer comes from the real device while it is borrowed, so it reflects the state after the
// commands recorded before this call.
bool GfxDeviceClient::HandleInvalidState()
{
    if (m_RealDevice == nullptr)
        return GfxDevice::HandleInvalidState();
    ForwardScope scope(this);
    return m_RealDevice->HandleInvalidState();
}

void GfxDeviceClient::ResetDynamicResources()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ResetDynamicResources();
        return;
    }
    m_RealDevice->ResetDynamicResources();
}

// Immediate mode is forwarded call by call, with a bracket for each one. A triangle with a colour
// and a position per vertex takes 8 of them when threaded: ImmediateBegin, three times
// ImmediateColor and ImmediateVertex, and ImmediateEnd. This is costly for large shapes, which are
// better drawn from buffers.
void GfxDeviceClient::ImmediateVertex(float x, float y, float z)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ImmediateVertex(x, y, z);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ImmediateVertex(x, y, z);
}

void GfxDeviceClient::ImmediateNormal(float x, float y, float z)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ImmediateNormal(x, y, z);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ImmediateNormal(x, y, z);
}

void GfxDeviceClient::ImmediateColor(float r, float g, float b, float a)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ImmediateColor(r, g, b, a);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ImmediateColor(r, g, b, a);
}

void GfxDeviceClient::ImmediateTexCoordAll(float x, float y, float z)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ImmediateTexCoordAll(x, y, z);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ImmediateTexCoordAll(x, y, z);
}

void GfxDeviceClient::ImmediateTexCoord(int unit, float x, float y, float z)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ImmediateTexCoord(unit, x, y, z);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ImmediateTexCoord(unit, x, y, z);
}

// Starts a primitive in the device that takes the call; the client keeps no vertices and no open
// flag. Ownership is given back between the calls up to ImmediateEnd, so commands recorded in
// between can reach the device in the middle of the primitive.
void GfxDeviceClient::ImmediateBegin(int mode, int channels)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ImmediateBegin(mode, channels);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ImmediateBegin(mode, channels);
}

void GfxDeviceClient::ImmediateEnd()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ImmediateEnd();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ImmediateEnd();
}

// A read-back has to see finished work, and the bracket places it after the commands recorded so
// far. The pixels are written through rgba32 before the call returns, so the caller can use them
// when the result is true. With no real device the result is false and the buffer is not written.
bool GfxDeviceClient::CaptureScreenshot(int x, int y, int width, int height, uint8_t* rgba32)
{
    if (m_RealDevice == nullptr)
        return {};
    ForwardScope scope(this);
    return m_RealDevice->CaptureScreenshot(x, y, width, height, rgba32);
}

// The image is filled in place by the real device, in the same order as for CaptureScreenshot. A
// result of false with no real device means image was left untouched.
bool GfxDeviceClient::ReadbackImage(ImageView& image, int x, int y, int width, int height, int destinationX,
                                    int destinationY)
{
    if (m_RealDevice == nullptr)
        return {};
    ForwardScope scope(this);
    return m_RealDevice->ReadbackImage(image, x, y, width, height, destinationX, destinationY);
}

// Copies from what has been drawn so far, so it depends on the bracket: without it the grab could
// happen before the recorded draws it is meant to capture.
void GfxDeviceClient::GrabIntoRenderTexture(RenderSurfaceBase* surface, RenderSurfaceBase* depthSurface, int x, int y,
                                            int width, int height)
{
    if (m_RealDevice == nullptr)
        return;
    ForwardScope scope(this);
    m_RealDevice->GrabIntoRenderTexture(surface, depthSurface, x, y, width, height);
}

void GfxDeviceClient::BeforeDrawCall()
{
    // Nothing to do on this side.
}

void GfxDeviceClient::SetActiveContext(void* context)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetActiveContext(context);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetActiveContext(context);
}

// The frame counters live in the device that takes the call. The bracket makes their limits follow
// the recording order: if 10 draws are recorded before EndFrameStats, they have been replayed by
// the time it runs and fall inside the frame.
void GfxDeviceClient::ResetFrameStats()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ResetFrameStats();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ResetFrameStats();
}

void GfxDeviceClient::BeginFrameStats()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::BeginFrameStats();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->BeginFrameStats();
}

void GfxDeviceClient::EndFrameStats()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::EndFrameStats();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->EndFrameStats();
}

// Pairs with RestoreStats, and the saved values stay in the device that took the call. Draws
// recorded between the two are replayed before the restore, so they do not show up in the counters
// afterwards.
void GfxDeviceClient::SaveStats()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SaveStats();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SaveStats();
}

void GfxDeviceClient::RestoreStats()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::RestoreStats();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->RestoreStats();
}

// The name is passed as the caller's pointer and is used during this call, not at a later replay.
// A temporary string is enough for the client's part.
void GfxDeviceClient::SetTextureName(TextureID texture, const char* name)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetTextureName(texture, name);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetTextureName(texture, name);
}

void GfxDeviceClient::SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetRenderSurfaceName(surface, name);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetRenderSurfaceName(surface, name);
}

void GfxDeviceClient::SetBufferName(GfxBuffer* buffer, const char* name)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetBufferName(buffer, name);
        return;
    }
    ForwardScope scope(this);
    // Buffers handed out by the client are proxies, and the real device knows only what stands
    // behind them, so the pointer is replaced first. It happens after the scope is opened, while
    // the device is borrowed. The base version above gets the proxy itself.
    m_RealDevice->SetBufferName(Unwrap(buffer), name);
}

void GfxDeviceClient::SetGpuProgramName(GpuProgram* program, const char* name)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetGpuProgramName(program, name);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetGpuProgramName(program, name);
}

void GfxDeviceClient::ReloadResources()
{
    // Nothing to do on this side.
}

int GfxDeviceClient::GetDefaultRenderTextureFormat() const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetDefaultRenderTextureFormat();
    return m_RealDevice->GetDefaultRenderTextureFormat();
}

int GfxDeviceClient::GetDefaultHDRRenderTextureFormat() const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetDefaultHDRRenderTextureFormat();
    return m_RealDevice->GetDefaultHDRRenderTextureFormat();
}

// The bracket covers the query and not the use of its result: when the pointer reaches the caller,
// the device has already been given back. Code that works with the native device needs its own
// AcquireThreadOwnership and ReleaseThreadOwnership around that work. The same goes for
// GetNativeTexturePointer.
void* GfxDeviceClient::GetNativeDevice()
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetNativeDevice();
    ForwardScope scope(this);
    return m_RealDevice->GetNativeDevice();
}

void* GfxDeviceClient::GetNativeTexturePointer(TextureID texture)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetNativeTexturePointer(texture);
    ForwardScope scope(this);
    return m_RealDevice->GetNativeTexturePointer(texture);
}

RenderSurfaceBase* GfxDeviceClient::GetRealRenderSurface(RenderSurfaceBase* surface)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetRealRenderSurface(surface);
    ForwardScope scope(this);
    return m_RealDevice->GetRealRenderSurface(surface);
}

void GfxDeviceClient::DeleteAsyncCommandData(GfxAsyncCommandData* data)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DeleteAsyncCommandData(data);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DeleteAsyncCommandData(data);
}

// Gives the callback to the real device at once, on the calling thread and after the commands
// recorded before it. The client does not call it and does not keep it.
void GfxDeviceClient::InsertPluginEvent(GfxPluginEventFunction callback, int eventId)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::InsertPluginEvent(callback, eventId);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->InsertPluginEvent(callback, eventId);
}

// Compute buffers are named by id and not by pointer, so there is no proxy to replace and the id
// passes through as it is.
void GfxDeviceClient::SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetComputeBufferCounterValue(buffer, value);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetComputeBufferCounterValue(buffer, value);
}

void GfxDeviceClient::CopyComputeBufferCount(ComputeBufferID source, ComputeBufferID destination, uint32_t offset)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::CopyComputeBufferCount(source, destination, offset);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->CopyComputeBufferCount(source, destination, offset);
}

void GfxDeviceClient::SetRandomWriteTargetTexture(int index, TextureID texture)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetRandomWriteTargetTexture(index, texture);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetRandomWriteTargetTexture(index, texture);
}

// Shares the index parameter with SetRandomWriteTargetTexture; both pass it on unchecked. The
// binding stays in the device until it is replaced or ClearRandomWriteTargets is called there.
void GfxDeviceClient::SetRandomWriteTargetBuffer(int index, ComputeBufferID buffer)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetRandomWriteTargetBuffer(index, buffer);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetRandomWriteTargetBuffer(index, buffer);
}

void GfxDeviceClient::ClearRandomWriteTargets()
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ClearRandomWriteTargets();
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ClearRandomWriteTargets();
}

// Asks the real device inside the bracket, so a target set or cleared just before is already
// included in the answer.
bool GfxDeviceClient::HasRandomWriteTargets() const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::HasRandomWriteTargets();
    ForwardScope scope(this);
    return m_RealDevice->HasRandomWriteTargets();
}

ComputeProgram* GfxDeviceClient::CreateComputeProgram(const uint8_t* code, size_t size)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::CreateComputeProgram(code, size);
    ForwardScope scope(this);
    return m_RealDevice->CreateComputeProgram(code, size);
}

// The program is a reference to the caller's pointer, so the device that takes the call can reset
// it. Other copies of the pointer are not updated and must not be used afterwards.
void GfxDeviceClient::DestroyComputeProgram(ComputeProgram*& program)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DestroyComputeProgram(program);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DestroyComputeProgram(program);
}

// The kernel record is passed by reference and is filled or changed by the device that takes the
// call. The bracket lets the caller read it as soon as the method returns.
void GfxDeviceClient::ResolveComputeProgramResources(ComputeProgram* program, ComputeKernelRecord& kernel)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ResolveComputeProgramResources(program, kernel);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ResolveComputeProgramResources(program, kernel);
}

// The new ids come back through outBuffers, which must have room for count entries, just as sizes
// must hold count values. The update and destroy calls pass such ids on unchanged, so they have to
// come from the same device.
void GfxDeviceClient::CreateComputeConstantBuffers(int count, const uint32_t* sizes, ComputeBufferID* outBuffers)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::CreateComputeConstantBuffers(count, sizes, outBuffers);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->CreateComputeConstantBuffers(count, sizes, outBuffers);
}

void GfxDeviceClient::DestroyComputeConstantBuffers(int count, const ComputeBufferID* buffers)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DestroyComputeConstantBuffers(count, buffers);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DestroyComputeConstantBuffers(count, buffers);
}

// Here the caller chooses the id and the device attaches a buffer to it, the opposite of
// CreateComputeConstantBuffers, which returns ids. There is no result, so a failure is not
// reported through this method.
void GfxDeviceClient::CreateComputeBuffer(ComputeBufferID buffer, size_t count, size_t stride, uint32_t flags)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::CreateComputeBuffer(buffer, count, stride, flags);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->CreateComputeBuffer(buffer, count, stride, flags);
}

void GfxDeviceClient::DestroyComputeBuffer(ComputeBufferID buffer)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DestroyComputeBuffer(buffer);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DestroyComputeBuffer(buffer);
}

void GfxDeviceClient::UpdateComputeConstantBuffers(int count, const ComputeBufferID* buffers, uint32_t dirtyMask,
                                                   const uint8_t* data, const uint32_t* sizes, const uint32_t* offsets,
                                                   const int32_t* bindPoints)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::UpdateComputeConstantBuffers(count, buffers, dirtyMask, data, sizes, offsets, bindPoints);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->UpdateComputeConstantBuffers(count, buffers, dirtyMask, data, sizes, offsets, bindPoints);
}

void GfxDeviceClient::UpdateComputeResources(const ComputeResourceBindings& bindings)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::UpdateComputeResources(bindings);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->UpdateComputeResources(bindings);
}

void GfxDeviceClient::BeginComputeEncoding(ComputeProgram* program)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::BeginComputeEncoding(program);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->BeginComputeEncoding(program);
}

void GfxDeviceClient::DispatchComputeProgram(ComputeProgram* program, uint32_t x, uint32_t y, uint32_t z)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DispatchComputeProgram(program, x, y, z);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DispatchComputeProgram(program, x, y, z);
}

// The group counts are taken from the buffer at offset and not from arguments. The bracket puts
// the dispatch after the recorded commands that may fill that buffer; otherwise it could read old
// counts.
void GfxDeviceClient::DispatchComputeProgramIndirect(ComputeProgram* program, ComputeBufferID buffer, uint32_t offset)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DispatchComputeProgramIndirect(program, buffer, offset);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DispatchComputeProgramIndirect(program, buffer, offset);
}

void GfxDeviceClient::DrawProcedural(int topology, int vertexCount, int instanceCount)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DrawProcedural(topology, vertexCount, instanceCount);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DrawProcedural(topology, vertexCount, instanceCount);
}

void GfxDeviceClient::DrawProceduralIndirect(int topology, ComputeBufferID buffer, uint32_t offset)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DrawProceduralIndirect(topology, buffer, offset);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->DrawProceduralIndirect(topology, buffer, offset);
}

void GfxDeviceClient::DrawProceduralIndexed(int topology, GfxBuffer* indexBuffer, int indexCount, int instanceCount)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DrawProceduralIndexed(topology, indexBuffer, indexCount, instanceCount);
        return;
    }
    ForwardScope scope(this);
    // The index buffer is a client proxy and is replaced by the real one before the draw. The
    // other procedural draws with no index buffer have nothing to replace.
    m_RealDevice->DrawProceduralIndexed(topology, Unwrap(indexBuffer), indexCount, instanceCount);
}

void GfxDeviceClient::DrawProceduralIndexedIndirect(int topology, GfxBuffer* indexBuffer, ComputeBufferID argsBuffer,
                                                    uint32_t offset)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::DrawProceduralIndexedIndirect(topology, indexBuffer, argsBuffer, offset);
        return;
    }
    ForwardScope scope(this);
    // Of the two buffers only the index buffer is a proxy pointer; argsBuffer is an id and goes
    // through unchanged.
    m_RealDevice->DrawProceduralIndexedIndirect(topology, Unwrap(indexBuffer), argsBuffer, offset);
}

void GfxDeviceClient::SetStereoTarget(int eye)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SetStereoTarget(eye);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SetStereoTarget(eye);
}

void GfxDeviceClient::ResolveStereoTarget(int eye)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ResolveStereoTarget(eye);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ResolveStereoTarget(eye);
}

void GfxDeviceClient::IssueVRDeviceEvent(int eventId, intptr_t data)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::IssueVRDeviceEvent(eventId, data);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->IssueVRDeviceEvent(eventId, data);
}

bool GfxDeviceClient::IsStereoSupported() const
{
    if (m_RealDevice == nullptr)
        return GfxDevice::IsStereoSupported();
    return m_RealDevice->IsStereoSupported();
}

void* GfxDeviceClient::GetCurrentFrameCounter()
{
    if (m_RealDevice == nullptr)
        return GfxDevice::GetCurrentFrameCounter();
    ForwardScope scope(this);
    return m_RealDevice->GetCurrentFrameCounter();
}

int GfxDeviceClient::SetActiveDisplay(int displayIndex)
{
    if (m_RealDevice == nullptr)
        return GfxDevice::SetActiveDisplay(displayIndex);
    ForwardScope scope(this);
    return m_RealDevice->SetActiveDisplay(displayIndex);
}

// The upload passes run where the device's work runs: recorded for the render thread.
void GfxDeviceClient::AsyncResourceUpload(int timeSliceMs, int bufferSizeMB, bool persistentBuffer)
{
    // Tested before m_RealDevice, because recording needs no device on this side: the work is done
    // later by whoever replays the stream. The forwarding path below is left for a client that is
    // not recording.
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandAsyncResourceUpload);
        // The payload has to follow its command id directly and with the fields in this order,
        // since the stream is read back in the order it was written. The ints are stored as
        // unsigned and the flag as 1 or 0: a slice of 2 ms, a buffer of 4 MB and a persistent
        // buffer give 2, 4, 1.
        WriteGfxPayload(*m_CommandStream, GfxCmdAsyncUpload{(uint32_t)timeSliceMs, (uint32_t)bufferSizeMB,
                                                            persistentBuffer ? 1u : 0u});
        return;
    }
    if (m_RealDevice == nullptr)
    {
        GfxDevice::AsyncResourceUpload(timeSliceMs, bufferSizeMB, persistentBuffer);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->AsyncResourceUpload(timeSliceMs, bufferSizeMB, persistentBuffer);
}

// Ordered before the commands that follow; the main thread goes on.
void GfxDeviceClient::SyncAsyncResourceUpload(void* uploadCommand, uint32_t generation, int bufferSizeMB)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSyncAsyncResourceUpload);
        // Records the pointer's bits and not the object behind it, so uploadCommand has to stay
        // alive until the render thread has replayed this record. The generation travels beside
        // it, unchanged.
        WriteGfxPayload(*m_CommandStream,
                        GfxCmdSyncAsyncUpload{GfxPointerBits(uploadCommand), generation, (uint32_t)bufferSizeMB});
        return;
    }
    if (m_RealDevice == nullptr)
    {
        GfxDevice::SyncAsyncResourceUpload(uploadCommand, generation, bufferSizeMB);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->SyncAsyncResourceUpload(uploadCommand, generation, bufferSizeMB);
}

// The object is made by the device that takes the call and returned without a proxy.
// InitAsyncCommandData and DeleteAsyncCommandData pass it back the same way, so all three have to
// reach the same device.
GfxAsyncCommandData* GfxDeviceClient::CreateAsyncCommandData()
{
    if (m_RealDevice == nullptr)
        return GfxDevice::CreateAsyncCommandData();
    ForwardScope scope(this);
    return m_RealDevice->CreateAsyncCommandData();
}

void GfxDeviceClient::InitAsyncCommandData(GfxAsyncCommandData* data, const void* source, int value)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::InitAsyncCommandData(data, source, value);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->InitAsyncCommandData(data, source, value);
}

void GfxDeviceClient::ClearAsyncCommandData(GfxAsyncCommandData* data)
{
    if (m_RealDevice == nullptr)
    {
        GfxDevice::ClearAsyncCommandData(data);
        return;
    }
    ForwardScope scope(this);
    m_RealDevice->ClearAsyncCommandData(data);
}

// With no real device the empty braces give a null pointer and not a base-class object, so a
// caller that may run without a device has to test the result.
DynamicVBO* GfxDeviceClient::CreateDynamicVBO()
{
    if (m_RealDevice == nullptr)
        return {};
    ForwardScope scope(this);
    return m_RealDevice->CreateDynamicVBO();
}
