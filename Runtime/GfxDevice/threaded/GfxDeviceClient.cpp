/*
 * Turns graphics calls into commands in a stream that a render thread plays, or passes them
 * straight to the real device, as m_RecordCommands says. Recorded calls write an id, a payload and
 * any data blocks in the order the reader takes them; state getters answer from client copies.
 * Threaded, buffers and render states are proxies, so commands can name them before the real
 * objects exist. AcquireThreadOwnership and ReleaseThreadOwnership bracket times when the caller
 * drives the real device itself. BeginRecording and EndRecording redirect the same writers into a
 * second context, whose stream becomes a display list.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"

#include <bit>
#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/Camera/VRDevice.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GpuProgramParameterWriter.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClientRecording.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

namespace
{
    // The stream hook takes no context: the ring the calling thread records into.
    thread_local ThreadedStreamBuffer* t_RecordingStream = nullptr;

    // Before the writer sleeps for space it publishes what it wrote: the worker may be
    // waiting for exactly those commands.
    void WriterWaitHook(bool aboutToSleep)
    {
        // A call with aboutToSleep false does nothing, and so does a call on a thread that has no
        // ring of its own.
        if (aboutToSleep && t_RecordingStream != nullptr)
            t_RecordingStream->WriteSubmitData();
    }

    // The key is the description's raw bytes, so two states share a proxy when their bytes are
    // equal. T has to be a plain value type that may be copied with memcpy: a pointer inside it
    // would be compared by address, not by what it points to.
    template<class T> std::array<uint8_t, sizeof(T)> DescriptionKey(const T& description)
    {
        std::array<uint8_t, sizeof(T)> key;
        memcpy(key.data(), &description, sizeof(T));
        return key;
    }

    bool GraphicsJobsOn()
    {
        // Without player settings the answer is false: EndFrame then merges the vertex
        // declarations itself and ShouldProcessFrameEnd answers true.
        PlayerSettings* settings = GetPlayerSettingsIfExists();
        return settings != nullptr && settings->graphicsJobs;
    }

    // The values are copied while the command is written, so the caller may change or drop its
    // matrix as soon as the setter returns.
    GfxCmdMatrix MatrixPayload(const Matrix4x4f& matrix)
    {
        GfxCmdMatrix payload;
        memcpy(payload.values, matrix.m_Data, sizeof(payload.values));
        return payload;
    }

    const Matrix4x4f kIdentity(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);

    // The render thread copies the stream records into an array of the device's limit.
    bool StreamCountFits(int streamCount)
    {
        // A count equal to the limit still passes, and so does a negative one, which the callers
        // turn into 0. Above the limit the draw is dropped whole, before its command id is
        // written, so no half command is left for the reader.
        if (streamCount <= kGfxMaxVertexStreams)
            return true;
        char message[96];
        snprintf(message, sizeof(message), "DrawBuffers: %d vertex streams exceed the limit of %d", streamCount,
                 (int)kGfxMaxVertexStreams);
        ErrorString(message);
        return false;
    }

    // The proxy of a description, made on first use (created tells).
    template<class Proxy, class Description, class Map>
    Proxy* CachedStateProxy(Map& cache, const Description& state, bool& created)
    {
        // The caller has to act on created: a new proxy has no real state yet, and someone must
        // either record its create command or fill real at once. A repeated description gets the
        // same proxy back even if its create command has not run yet, which works because the set
        // command is read after the create command in the same stream.
        auto key = DescriptionKey(state);
        auto found = cache.find(key);
        created = found == cache.end();
        if (!created)
            return found->second;
        Proxy* proxy = MORVA_NEW(Proxy, kMemGfxThread)();
        proxy->sourceState = state;
        cache.emplace(key, proxy);
        return proxy;
    }

    // Only the address travels, so the object has to live until the command has run. Nothing is
    // published here: callers that want the worker to see the command soon call Publish
    // themselves.
    void RecordPointerCommand(ThreadedStreamBuffer& stream, GfxCommandId id, const void* pointer)
    {
        WriteGfxCommand(stream, id);
        WriteGfxPayload(stream, GfxCmdPointer{GfxPointerBits(pointer)});
    }

    enum : uint32_t
    {
        kCreateNoRealDevice = 0x08,
        kCreateSecondary = 0x20,
    };
}

// [SECTION] Lifetime
GfxDeviceClient::GfxDeviceClient(MemLabelIdentifier label, bool threaded, uint32_t creationFlags, size_t streamSize)
    : GfxDevice(label), m_CreationFlags(creationFlags), m_Worker(nullptr), m_RealDevice(nullptr),
      m_OwnsRealDevice(false), m_RenderThreaded(false), m_RecordCommands(false), m_CommandStream(nullptr),
      m_CurrentContext(nullptr), m_RecordingDepth(0), m_InlineLimit(GetGfxInlineBlockLimit(streamSize)), m_StateCaches(nullptr),
      m_VertexDeclarations(nullptr), m_ActiveColorSurfaces(), m_ActiveDepthSurface(nullptr), m_ActiveColorCount(1),
      m_Viewport(), m_ScissorRect(), m_ScissorState(-1), m_ThreadOwnershipDepth(0),
      m_LastCPUFence(0), m_PresentCount(0), m_PresentPending(false), m_Wireframe(false), m_SRGBWrite(false),
      m_HasRandomWriteTargets(false), m_FrameCounter(nullptr), m_ParameterScratch(kMemGfxThread)
{
    // Either bit rules out a worker: the two together are 0x28, so flags of 0x20 leave 0x20 after
    // the mask and makesWorker is false, while flags of 0x01 leave 0 and a worker is made. Such a
    // client is unthreaded even when threaded was passed as true.
    const bool makesWorker = (creationFlags & (kCreateNoRealDevice | kCreateSecondary)) == 0;
    // Without a worker nothing would read the ring.
    m_RenderThreaded = threaded && makesWorker;
    // From here on the two flags can differ. m_RenderThreaded says that buffers and states are
    // proxies; m_RecordCommands says where a call goes right now, and it is turned off inside an
    // ownership bracket and on while a display list is recorded.
    m_RecordCommands = m_RenderThreaded;

    m_Contexts[0].stream = MORVA_NEW(ThreadedStreamBuffer, kMemGfxThread)();
    if (m_RenderThreaded)
    {
        m_Contexts[0].stream->Create(ThreadedStreamBuffer::kModeThreaded, streamSize, label);
        m_Contexts[0].stream->SetWriterWaitHook(&WriterWaitHook);
        // The variable is per thread, so the thread that constructs the client becomes the one
        // that records into the ring. The wait hook, CreateGpuProgram and SignalRenderThread
        // compare against it to tell that thread from others.
        t_RecordingStream = m_Contexts[0].stream;
    }
    m_Contexts[1].stream = MORVA_NEW(ThreadedStreamBuffer, kMemGfxThread)();
    // The second context is made without threading too: display lists can be recorded on an
    // unthreaded client, and they are then played at once by the worker object on the calling
    // thread.
    m_Contexts[1].stream->Create(ThreadedStreamBuffer::kModeGrowable, 0, kMemGfxThread);
    for (RecordingContext& context : m_Contexts)
    {
        context.patches = MORVA_NEW(DisplayListPatchLists, kMemGfxThread)(kMemGfxThread);
        context.calledLists = MORVA_NEW(dynamic_array<ThreadedDisplayList*>, kMemGfxThread)(kMemGfxThread);
    }
    // Context 0 is the live one and context 1 is for a display list. m_CommandStream mirrors the
    // current context's stream, so the two have to be switched together, as BeginRecording and
    // EndRecording do.
    m_CurrentContext = &m_Contexts[0];
    m_CommandStream = m_Contexts[0].stream;

    m_WorldMatrix = kIdentity;
    m_ProjectionMatrix = kIdentity;
    m_WorldViewMatrix = kIdentity;
    m_WorldViewDirty = false;

    if ((creationFlags & kCreateNoRealDevice) != 0)
    {
        m_Renderer = kGfxRendererNone;
        m_MaxBufferedFrames = 1;
    }
    // The worker is handed the ring, so it is made after the stream. No thread runs yet: that
    // waits for StartWorkerThread, which needs a real device attached first.
    if (makesWorker)
        m_Worker = MORVA_NEW(GfxDeviceWorker, kMemGfxThread)(m_CommandStream, streamSize);
    m_StateCaches = MORVA_NEW(GfxDeviceClientStateCaches, kMemGfxThread)();
    m_VertexDeclarations = AcquireSharedVertexDeclarationCache();
    // The back buffers are handles too; their real records come with the real device.
    m_BackBufferColor = AllocThreadedRenderSurface(true);
    m_BackBufferColor->backBuffer = 1;
    m_BackBufferDepth = AllocThreadedRenderSurface(false);
    m_BackBufferDepth->backBuffer = 1;
}

// Tears down in dependency order: the render thread is told to quit and has answered, the worker
// and the real device go next, and only then the streams, lists and handles that recorded commands
// could still name. Freeing a stream before the worker is gone would take memory away from its
// reader.
GfxDeviceClient::~GfxDeviceClient()
{
    if (m_VertexDeclarations != nullptr)
    {
        // Pending declarations are merged before this client lets go of the shared cache, and the
        // pointer is cleared so that a late GetVertexDeclaration answers null.
        m_VertexDeclarations->MergePendingDeclarations();
        ReleaseSharedVertexDeclarationCache();
        m_VertexDeclarations = nullptr;
    }
    DeleteDefaultChannelBuffers();

    if (m_RenderThreaded && m_Worker != nullptr && m_Worker->IsThreaded())
    {
        // A bracket still open would leave the worker without the device when it has to quit.
        // Setting the depth to 1 lets a single release close it however deeply it was nested: at
        // depth 3, the one call goes from 1 to 0 and hands the device back.
        if (m_ThreadOwnershipDepth > 0)
        {
            m_ThreadOwnershipDepth = 1;
            ReleaseThreadOwnership();
        }
        // The wait is what makes the rest of the teardown possible: once the reply is in, the
        // commands recorded before the quit have been read. Without Publish the command would stay
        // unseen and the wait would not end.
        WriteCommand(kGfxCommandQuit);
        Publish();
        WaitForReply();
    }
    // Cleared only if it names this client's ring, as another client made later on this thread may
    // have put its own there. Left in place, the wait hook would publish into a deleted stream.
    if (t_RecordingStream == m_Contexts[0].stream)
        t_RecordingStream = nullptr;

    // Three owners are possible. With a worker, the device's ownership was passed on by
    // AttachRealDevice; without one, an owned device goes through DestroyRealGfxDevice when it is
    // also the global one, so that the global is dealt with there, and is deleted directly
    // otherwise.
    if (m_Worker != nullptr)
        MORVA_DELETE(m_Worker, kMemGfxThread);  // joins the thread, destroys an owned real device
    else if (m_OwnsRealDevice && m_RealDevice != nullptr && gfxdevice_detail::g_RealDevice == m_RealDevice)
        DestroyRealGfxDevice();
    else if (m_OwnsRealDevice && m_RealDevice != nullptr)
        MORVA_DELETE(m_RealDevice, kMemGfxDevice);
    m_Worker = nullptr;
    m_RealDevice = nullptr;

    for (RecordingContext& context : m_Contexts)
    {
        MORVA_DELETE(context.stream, kMemGfxThread);
        context.stream = nullptr;
        // Lists are left here only when a recording was begun and not ended. CallDisplayList
        // retained each of them for the list under construction, and since that list was not made,
        // the references are given back here.
        for (ThreadedDisplayList* list : *context.calledLists)
            list->Release(kMemGfxDevice);
        MORVA_DELETE(context.calledLists, kMemGfxThread);
        MORVA_DELETE(context.patches, kMemGfxThread);
        context.calledLists = nullptr;
        context.patches = nullptr;
    }
    m_CommandStream = nullptr;
    m_CurrentContext = nullptr;
    MORVA_DELETE(m_StateCaches, kMemGfxThread);
    FreeThreadedRenderSurface(m_BackBufferColor);
    FreeThreadedRenderSurface(m_BackBufferDepth);
    m_BackBufferColor = nullptr;
    m_BackBufferDepth = nullptr;
}

// Connects or, with null, disconnects the real device. Ownership is kept in one place only: by the
// worker if there is one, else in m_OwnsRealDevice, which the destructor reads. The renderer code,
// buffered frame count and present mode are copied so that later questions need not reach across
// to the render thread; with a null device they keep their old values.
void GfxDeviceClient::AttachRealDevice(GfxDevice* device, bool owned)
{
    m_RealDevice = device;
    if (m_Worker != nullptr)
        m_Worker->SetRealDevice(device, owned);
    else
        m_OwnsRealDevice = owned;
    // Runs before the null check below, so that detaching a device also clears the real surfaces
    // behind the two back buffer handles.
    AdoptRealBackBuffer();
    m_FrameCounter = device != nullptr ? device->GetCurrentFrameCounter() : nullptr;
    if (device == nullptr)
        return;
    m_Renderer = device->GetRendererCode();
    m_MaxBufferedFrames = device->GetMaxBufferedFrames();
    m_PresentsInSameFrame = device->PresentsInSameFrame();
}

void GfxDeviceClient::AdoptRealBackBuffer()
{
    RenderSurfaceBase* real[2] = {m_RealDevice != nullptr ? m_RealDevice->GetBackBufferColorSurface() : nullptr,
                                  m_RealDevice != nullptr ? m_RealDevice->GetBackBufferDepthSurface() : nullptr};
    RenderSurfaceBase* handles[2] = {m_BackBufferColor, m_BackBufferDepth};
    for (int i = 0; i < 2; ++i)
    {
        if (handles[i] == nullptr)
            continue;
        SetRealSurface(handles[i], real[i]);
        // A viewport taken from the back buffer (RenderTexture::SetActive) needs its size.
        if (real[i] != nullptr)
        {
            // The copied head brings the real surface's own backBuffer value with it, so the mark
            // is set again after the copy. IsActiveRenderTargetBackBuffer and the size check in
            // SetRenderTargetsImpl depend on it.
            CopySurfaceHead(*handles[i], *real[i]);
            handles[i]->backBuffer = 1;
        }
    }
}

// Has to follow AttachRealDevice: without a real device it answers false and changes nothing. A
// false answer after a failed start leaves a working client that calls the real device directly
// from the calling thread.
bool GfxDeviceClient::StartWorkerThread()
{
    if (!m_RenderThreaded || m_Worker == nullptr || m_RealDevice == nullptr)
        return false;
    if (m_Worker->Startup(true))
        return true;
    // No render thread: forward everything from here on.
    m_RenderThreaded = false;
    m_RecordCommands = false;
    return false;
}

// [SECTION] Recording helpers
void GfxDeviceClient::WriteCommand(uint32_t id)
{
    // Goes to whichever stream is current, the live ring or the list being recorded. The payload
    // and blocks belonging to the id have to follow at once, since the reader finds them by
    // position alone.
    WriteGfxCommand(*m_CommandStream, (GfxCommandId)id);
}

// Makes the written commands visible to the reader. It may be called only between whole commands:
// after an id whose payload is still to come, the worker could start on a command that is not
// complete.
void GfxDeviceClient::Publish()
{
    m_CommandStream->WriteSubmitData();
}

// Blocks until the worker answers, so it is paired with a command that replies, and Publish has to
// come first: quit, finish, reading back compute data and both ends of an ownership bracket do so.
void GfxDeviceClient::WaitForReply()
{
    if (m_Worker != nullptr && (m_CreationFlags & kCreateSecondary) == 0)
        m_Worker->WaitForReply();
}

// Bit 0 of the flags chooses between sending the address and sending the bytes. With the bit set
// the caller's memory has to stay alive and unchanged until the render thread has used it; without
// it the data is copied into the stream and the caller may free it on return. A size of 0 without
// the bit writes nothing, so the sizes in the payload have to tell the reader the same.
void GfxDeviceClient::WriteUpload(const void* data, size_t size, uint32_t uploadFlags)
{
    if ((uploadFlags & 1u) != 0)
        WriteGfxPayload(*m_CommandStream, GfxCmdPointer{GfxPointerBits(data)});
    else if (size > 0)
        WriteGfxStreamedBlock(*m_CommandStream, data, size);
}

void GfxDeviceClient::WriteBlock(const void* data, size_t size)
{
    // A block of exactly the limit still goes inline. The limit was derived from the ring's size
    // in the constructor; the reader has to choose by the same rule, because nothing here records
    // which of the two forms was used.
    if (size > m_InlineLimit)
        WriteGfxStreamedBlock(*m_CommandStream, data, size);
    else
        WriteGfxInlineBlock(*m_CommandStream, data, size);
}

// Lets a getter ask the real device from the calling thread. What m_RecordCommands was on entry is
// kept in bracket, because AcquireThreadOwnership turns the flag off and the destructor could not
// tell afterwards whether it has a bracket to close. If calls were being forwarded already, the
// scope does nothing.
GfxDeviceClient::ForwardScope::ForwardScope(const GfxDeviceClient* owner)
    : client(const_cast<GfxDeviceClient*>(owner)), bracket(owner->m_RecordCommands)
{
    if (bracket)
        client->AcquireThreadOwnership();
}

GfxDeviceClient::ForwardScope::~ForwardScope()
{
    if (bracket)
        client->ReleaseThreadOwnership();
}

// Without threading the buffer is the real device's own and is returned as it is; the cast would
// be wrong on it. Threaded, the proxy's real buffer is set only once its create command has run or
// it was made inside a bracket, so this belongs on the path that holds the device.
GfxBuffer* GfxDeviceClient::Unwrap(GfxBuffer* buffer) const
{
    if (!m_RenderThreaded || buffer == nullptr)
        return buffer;
    return static_cast<ThreadedBuffer*>(buffer)->GetRealBuffer();
}

// Unlike buffers, declarations come from the shared cache with or without threading, so the test
// here is for a device and not for m_RenderThreaded.
VertexDeclaration* GfxDeviceClient::Unwrap(VertexDeclaration* declaration) const
{
    if (declaration == nullptr || m_RealDevice == nullptr)
        return declaration;
    return static_cast<ThreadedVertexDeclaration*>(declaration)->GetRealDeclaration(*m_RealDevice);
}

// [SECTION] Lifetime and state
void GfxDeviceClient::InvalidateState()
{
    // The client's matrices are reset along with the device's. If only one side went back to
    // identity, values taken from the client's copy would no longer match what the render thread
    // draws with.
    GfxDevice::InvalidateState();
    m_WorldMatrix = kIdentity;
    m_ProjectionMatrix = kIdentity;
    m_WorldViewMatrix = kIdentity;
    m_WorldViewDirty = false;
    if (m_RecordCommands)
        WriteCommand(kGfxCommandInvalidateState);
    else if (m_RealDevice != nullptr)
        m_RealDevice->InvalidateState();
}

// Copying from itself is a no-op. The active targets are emptied and not taken over, so the
// getters answer no surface and a count of 0 until SetRenderTargetsImpl runs. The const_cast is
// there because GetSRGBWrite is not a const method.
void GfxDeviceClient::CopyStateFrom(const GfxDevice& other)
{
    if (&other == this)
        return;
    GfxDevice::CopyStateFrom(other);
    memset(m_ActiveColorSurfaces, 0, sizeof(m_ActiveColorSurfaces));
    m_ActiveDepthSurface = nullptr;
    m_ActiveColorCount = 0;
    m_SRGBWrite = const_cast<GfxDevice&>(other).GetSRGBWrite();
}

void GfxDeviceClient::SetMaxBufferedFrames(int count)
{
    m_MaxBufferedFrames = count;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetMaxBufferedFrames);
        WriteGfxPayload(*m_CommandStream, GfxCmdU32{(uint32_t)count});
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetMaxBufferedFrames(count);
    }
}

void GfxDeviceClient::Clear(uint32_t flags, const ColorRGBAf& color, float depth, uint32_t stencil)
{
    // The marks are for statistics and are set only while those are collected. Depth and stencil
    // share one surface, so clearing either of them marks the depth target.
    if (m_Stats.IsCollecting())
        MarkActiveTargets(kSurfaceMarkCleared, kSurfaceMarkCleared, (flags & kGfxClearColor) != 0,
                          (flags & (kGfxClearDepth | kGfxClearStencil)) != 0);
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->Clear(flags, color, depth, stencil);
        return;
    }
    WriteCommand(kGfxCommandClear);
    WriteGfxPayload(*m_CommandStream, GfxCmdClear{flags, {color.r, color.g, color.b, color.a}, depth, stencil});
    // Published at once, so the worker can start on the clear while the caller is still preparing
    // its draws.
    Publish();
}

void GfxDeviceClient::SetInvertProjectionMatrix(bool enable)
{
    // Returning early saves a command for a value that is already set. That relies on the client's
    // copy and the real device agreeing, so a change that bypassed this method would make a later
    // call with the old value vanish.
    if (enable == m_InvertProjectionMatrix)
        return;
    GfxDevice::SetInvertProjectionMatrix(enable);
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetInvertProjectionMatrix);
        WriteGfxPayload(*m_CommandStream, GfxCmdU32{enable ? 1u : 0u});
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetInvertProjectionMatrix(enable);
    }
}

void GfxDeviceClient::BlendBarrier()
{
    if (m_RecordCommands)
        WriteCommand(kGfxCommandBlendBarrier);
    else if (m_RealDevice != nullptr)
        m_RealDevice->BlendBarrier();
}

// [SECTION] Render state objects
// Threaded, every state is a proxy, also inside an ownership bracket, so later recorded
// commands can always name it.
DeviceBlendState* GfxDeviceClient::CreateBlendState(const GfxBlendState& state)
{
    // Unthreaded, the caller gets the real device's own object, which is why the setters unwrap
    // only when m_RenderThreaded is set. The depth, stencil and raster versions below follow the
    // same path with their own cache and command.
    if (!m_RenderThreaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateBlendState(state) : nullptr;
    bool created;
    ThreadedBlendState* proxy = CachedStateProxy<ThreadedBlendState>(m_StateCaches->blend, state, created);
    // Only a new proxy needs its real state made. On the recording path the proxy is returned with
    // that still outstanding, and it is filled when the render thread runs the create command.
    if (created && m_RecordCommands)
    {
        RecordPointerCommand(*m_CommandStream, kGfxCommandCreateBlendState, proxy);
        Publish();
    }
    else if (created)
    {
        // Here the calling thread holds the device inside an ownership bracket, so the real state
        // is made on the spot and the proxy is complete when it is returned.
        proxy->real = m_RealDevice->CreateBlendState(state);
    }
    return proxy;
}

DeviceDepthState* GfxDeviceClient::CreateDepthState(const GfxDepthState& state)
{
    if (!m_RenderThreaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateDepthState(state) : nullptr;
    bool created;
    ThreadedDepthState* proxy = CachedStateProxy<ThreadedDepthState>(m_StateCaches->depth, state, created);
    if (created && m_RecordCommands)
    {
        RecordPointerCommand(*m_CommandStream, kGfxCommandCreateDepthState, proxy);
        Publish();
    }
    else if (created)
    {
        proxy->real = m_RealDevice->CreateDepthState(state);
    }
    return proxy;
}

DeviceStencilState* GfxDeviceClient::CreateStencilState(const GfxStencilState& state)
{
    if (!m_RenderThreaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateStencilState(state) : nullptr;
    bool created;
    ThreadedStencilState* proxy = CachedStateProxy<ThreadedStencilState>(m_StateCaches->stencil, state, created);
    if (created && m_RecordCommands)
    {
        RecordPointerCommand(*m_CommandStream, kGfxCommandCreateStencilState, proxy);
        Publish();
    }
    else if (created)
    {
        proxy->real = m_RealDevice->CreateStencilState(state);
    }
    return proxy;
}

DeviceRasterState* GfxDeviceClient::CreateRasterState(const GfxRasterState& state)
{
    if (!m_RenderThreaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateRasterState(state) : nullptr;
    bool created;
    ThreadedRasterState* proxy = CachedStateProxy<ThreadedRasterState>(m_StateCaches->raster, state, created);
    if (created && m_RecordCommands)
    {
        RecordPointerCommand(*m_CommandStream, kGfxCommandCreateRasterState, proxy);
        Publish();
    }
    else if (created)
    {
        proxy->real = m_RealDevice->CreateRasterState(state);
    }
    return proxy;
}

// Recorded, the proxy itself is sent and its real member is read only when the command runs: it
// may still be empty now. On the direct path the proxy is unwrapped here, since the real device
// knows nothing of proxies. A null state is passed through as null on both paths.
void GfxDeviceClient::SetBlendState(const DeviceBlendState* state)
{
    if (m_RecordCommands)
        RecordPointerCommand(*m_CommandStream, kGfxCommandSetBlendState, state);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetBlendState(m_RenderThreaded && state != nullptr ? static_cast<const ThreadedBlendState*>(state)->real : state);
}

void GfxDeviceClient::SetRasterState(const DeviceRasterState* state)
{
    if (m_RecordCommands)
        RecordPointerCommand(*m_CommandStream, kGfxCommandSetRasterState, state);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetRasterState(m_RenderThreaded && state != nullptr ? static_cast<const ThreadedRasterState*>(state)->real : state);
}

void GfxDeviceClient::SetDepthState(const DeviceDepthState* state)
{
    if (m_RecordCommands)
        RecordPointerCommand(*m_CommandStream, kGfxCommandSetDepthState, state);
    else if (m_RealDevice != nullptr)
        m_RealDevice->SetDepthState(m_RenderThreaded && state != nullptr ? static_cast<const ThreadedDepthState*>(state)->real : state);
}

void GfxDeviceClient::SetStencilState(const DeviceStencilState* state, int stencilRef)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetStencilState);
        WriteGfxPayload(*m_CommandStream, GfxCmdPointerU32{GfxPointerBits(state), (uint32_t)stencilRef, 0});
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetStencilState(
            m_RenderThreaded && state != nullptr ? static_cast<const ThreadedStencilState*>(state)->real : state,
            stencilRef);
    }
}

void GfxDeviceClient::SetStereoRenderFlag(int value)
{
    // No command is written: the flag is kept on the client and in the current context.
    // EndRecording stores the context's value in the list, and CallDisplayList brings it back
    // through this method.
    m_UserFlag = value;
    m_CurrentContext->stereoFlag = value;
}

// Records a one-value command or calls the device method of the same name. Operation has to be
// both a method of the real device and, after kGfxCommand, the name of a command id. The value
// travels as 32 bits, so a bool becomes 0 or 1 and a negative mode keeps its bit pattern. Only one
// branch runs, so value is evaluated at most once.
#define MORVA_CLIENT_FLAG_COMMAND(Operation, value)                                   \
    do                                                                                \
    {                                                                                 \
        if (m_RecordCommands)                                                         \
        {                                                                             \
            WriteCommand(kGfxCommand##Operation);                                     \
            WriteGfxPayload(*m_CommandStream, GfxCmdU32{(uint32_t)(value)});          \
        }                                                                             \
        else if (m_RealDevice != nullptr)                                             \
        {                                                                             \
            m_RealDevice->Operation(value);                                           \
        }                                                                             \
    } while (0)

void GfxDeviceClient::SetSRGBWrite(bool enable)
{
    // The client's copy is set before the command goes out, so GetSRGBWrite answers at once
    // without waiting for the render thread.
    m_SRGBWrite = enable;
    MORVA_CLIENT_FLAG_COMMAND(SetSRGBWrite, enable);
}

bool GfxDeviceClient::GetSRGBWrite()
{
    return m_SRGBWrite;
}

void GfxDeviceClient::SetInvertCulling(bool enable)
{
    m_InvertCulling = enable;
    MORVA_CLIENT_FLAG_COMMAND(SetInvertCulling, enable);
}

void GfxDeviceClient::SetForceCullMode(int mode)
{
    m_ForceCullMode = mode;
    MORVA_CLIENT_FLAG_COMMAND(SetForceCullMode, mode);
}

void GfxDeviceClient::SetWireframe(bool enable)
{
    m_Wireframe = enable;
    MORVA_CLIENT_FLAG_COMMAND(SetWireframe, enable);
}

bool GfxDeviceClient::GetWireframe() const
{
    return m_Wireframe;
}

void GfxDeviceClient::SetOddNegativeScale(bool oddNegativeScale)
{
    MORVA_CLIENT_FLAG_COMMAND(SetOddNegativeScale, oddNegativeScale);
}

void GfxDeviceClient::SetSinglePassStereo(int mode)
{
    // A mode that is already set costs no command. The field is updated before the macro runs, so
    // the next call compares against the value just sent.
    if (mode == m_SinglePassStereo)
        return;
    m_SinglePassStereo = mode;
    MORVA_CLIENT_FLAG_COMMAND(SetSinglePassStereo, mode);
}

void GfxDeviceClient::DeleteTexture(TextureID texture)
{
    // The handle alone is sent. Draws recorded earlier in the same stream are read before this
    // command, so they still find the texture.
    MORVA_CLIENT_FLAG_COMMAND(DeleteTexture, texture);
}

#undef MORVA_CLIENT_FLAG_COMMAND

// [SECTION] Transforms
void GfxDeviceClient::SetWorldMatrix(const Matrix4x4f& matrix)
{
    // The base class takes the matrix first, on the calling thread, so the client's state is
    // current before the command has been played. The view and projection setters work the same
    // way.
    GfxDevice::SetWorldMatrix(matrix);
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetWorldMatrix);
        WriteGfxPayload(*m_CommandStream, MatrixPayload(matrix));
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetWorldMatrix(matrix);
    }
}

void GfxDeviceClient::SetViewMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetViewMatrix(matrix);
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetViewMatrix);
        WriteGfxPayload(*m_CommandStream, MatrixPayload(matrix));
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetViewMatrix(matrix);
    }
}

void GfxDeviceClient::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    GfxDevice::SetProjectionMatrix(matrix);
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetProjectionMatrix);
        WriteGfxPayload(*m_CommandStream, MatrixPayload(matrix));
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetProjectionMatrix(matrix);
    }
}

// The command carries no matrices: the real device works from those set by earlier commands. It
// therefore has to be recorded after the matrix setters it is meant to cover.
void GfxDeviceClient::UpdateViewProjectionMatrix()
{
    GfxDevice::UpdateViewProjectionMatrix();
    if (m_RecordCommands)
        WriteCommand(kGfxCommandUpdateViewProjectionMatrix);
    else if (m_RealDevice != nullptr)
        m_RealDevice->UpdateViewProjectionMatrix();
}

// [SECTION] Viewport, scissor and textures
void GfxDeviceClient::SetViewport(const RectInt& rect)
{
    // Kept here for GetViewport, which answers the last rectangle asked for even if the render
    // thread has not reached it yet.
    m_Viewport = rect;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetViewport);
        WriteGfxPayload(*m_CommandStream, GfxCmdRect{rect});
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetViewport(rect);
    }
}

RectInt GfxDeviceClient::GetViewport() const
{
    return m_Viewport;
}

void GfxDeviceClient::SetScissorRect(const RectInt& rect)
{
    m_ScissorRect = rect;
    // The state starts at -1 in the constructor, becomes 1 here and 0 in DisableScissor.
    // IsScissorEnabled tests for 1, so a client on which neither was called answers false.
    m_ScissorState = 1;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetScissorRect);
        WriteGfxPayload(*m_CommandStream, GfxCmdRect{rect});
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetScissorRect(rect);
    }
}

void GfxDeviceClient::DisableScissor()
{
    // The last rectangle is kept, so GetScissorRect still answers it while the scissor is off.
    m_ScissorState = 0;
    if (m_RecordCommands)
        WriteCommand(kGfxCommandDisableScissor);
    else if (m_RealDevice != nullptr)
        m_RealDevice->DisableScissor();
}

bool GfxDeviceClient::IsScissorEnabled() const
{
    return m_ScissorState == 1;
}

RectInt GfxDeviceClient::GetScissorRect() const
{
    return m_ScissorRect;
}

void GfxDeviceClient::SetTextures(int shaderStage, int count, const GfxTextureBinding* bindings)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextures(shaderStage, count, bindings);
        return;
    }
    // A negative count is recorded as 0: turned into an unsigned number it would ask for a huge
    // block. The bindings are copied into the stream, so the caller's array may be on its stack.
    const uint32_t recorded = count > 0 ? (uint32_t)count : 0u;
    WriteCommand(kGfxCommandSetTextures);
    WriteGfxPayload(*m_CommandStream, GfxCmdSetTextures{(uint32_t)shaderStage, recorded});
    WriteGfxInlineBlock(*m_CommandStream, bindings, recorded * sizeof(GfxTextureBinding));
}

void GfxDeviceClient::SetTextureParams(TextureID texture, int dimension, int filter, int wrap, int anisoLevel,
                                       float mipBias, bool hasMipMaps, int colorSpace, int compareMode)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetTextureParams(texture, dimension, filter, wrap, anisoLevel, mipBias, hasMipMaps,
                                           colorSpace, compareMode);
        return;
    }
    WriteCommand(kGfxCommandSetTextureParams);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdTextureParams{(uint32_t)texture, (uint32_t)dimension, (uint32_t)filter, (uint32_t)wrap,
                                        (uint32_t)anisoLevel, mipBias, hasMipMaps ? 1u : 0u, (uint32_t)colorSpace,
                                        (uint32_t)compareMode});
}

// [SECTION] Shaders
GpuProgram* GfxDeviceClient::CreateGpuProgram(int programType, const void* source, size_t sourceSize,
                                              CreateGpuProgramOutput& output)
{
    // Programs are made on the thread that has the device. If the caller is that thread, the call
    // goes straight through; otherwise a request is queued and the caller sleeps until it is
    // served, so the result and output are complete on return in both cases.
    if (m_RealDevice == nullptr)
        return GfxDevice::CreateGpuProgram(programType, source, sourceSize, output);
    // Directly on the render thread, or while the calling thread borrows the device; until
    // the worker has taken the device after its start, the owner record still names the
    // thread that gave it up.
    if (!m_RenderThreaded || !m_Worker->IsThreaded() || m_Worker->IsWorkerThread() ||
        (!m_RecordCommands && IsRealGfxDeviceThread()))
        return m_RealDevice->CreateGpuProgram(programType, source, sourceSize, output);

    // The render thread makes it; the source is copied, the caller's may go away.
    dynamic_array<uint8_t> copy(kMemGfxThread);
    copy.resize_without_fill(sourceSize);
    if (sourceSize > 0)
        memcpy(copy.data(), source, sourceSize);
    GpuProgram* result = nullptr;
    Semaphore done;
    // The request lives on this stack and points to other locals. That holds only because
    // done.Wait keeps the function from returning until the render thread has finished with it: an
    // early return after the enqueue would leave the worker with dangling pointers.
    RenderThreadRequest request = {programType, copy.data(), sourceSize, &output, &result, &done};
    // Queued before the command below is written, so that the worker finds the request when it
    // reaches that command.
    m_Worker->EnqueueRenderThreadRequest(&request);
    // Only the recording thread writes the ring; another thread's request is served at the
    // worker's next poll, publish or CreateGpuProgram command.
    if (t_RecordingStream == m_Contexts[0].stream)
    {
        // Written to context 0's ring by name and not through m_CommandStream, which points at the
        // list's stream during a recording. There the command would be stored for later, and the
        // wait below would have nothing to wake it.
        WriteGfxCommand(*m_Contexts[0].stream, kGfxCommandCreateGpuProgram);
        m_Contexts[0].stream->WriteSubmitData();
    }
    done.Wait();
    return result;
}

// The parameter values block of a program written into size bytes at region: the block
// never outgrows its program's value size, the rest is zero.
void GfxDeviceClient::WriteParameterBlockInPlace(const GpuProgramParameters& parameters,
                                                 const ShaderPropertySheet* properties, uint8_t* region, size_t size)
{
    // No sheet means that all values are zero. Blocks small enough were already left out as zero
    // blocks; this serves the ones above that limit, which take up room in the stream.
    if (properties == nullptr)
    {
        memset(region, 0, size);
        return;
    }
    dynamic_array<uint8_t> block(kMemGfxThread);
    // The array is laid over the stream's own memory, so values are written where they belong
    // without a copy. If the writer needs more than size bytes the array moves to storage of its
    // own, and owns_storage tells the two outcomes apart.
    block.assign_external(region, region + size);
    block.clear();
    WriteSheetParameterValues(parameters, *properties, block);
    if (!block.owns_storage())
    {
        // A sheet may yield fewer bytes than the block has. With size 64 and 48 bytes written, the
        // last 16 are zeroed: they would otherwise hold whatever the ring had there before.
        memset(region + block.size(), 0, size - block.size());
        return;
    }
    // Past its room after all: the stream keeps what fits, and says so.
    AssertString("SetShadersMainThread: a parameter block outgrew its program's value size");
    memcpy(region, block.data(), size);
    block.free_memory();
}

// As the recording path writes it: through the source when one is given (properties are
// then its per-draw data), else from the sheet alone.
void GfxDeviceClient::BuildParameterBlock(const GpuProgramParameters* parameters, const ShaderPropertySheet* properties,
                                          const ShaderPropertySource* source)
{
    // The scratch array is a member and is reused, so its storage stays between calls, but its
    // content is good only until the next call. With no parameters it ends up empty, which
    // ForwardShaderBinding takes as a block of size 0.
    m_ParameterScratch.clear();
    if (parameters == nullptr)
        return;
    if (source != nullptr)
    {
        bool usesPatches = false;  // nothing is recorded here, so nothing to patch
        WriteParameterValues(*parameters, *source, properties, m_ParameterScratch, 0, nullptr, usesPatches);
    }
    else if (properties != nullptr)
        WriteSheetParameterValues(*parameters, *properties, m_ParameterScratch);
    else
        m_ParameterScratch.resize((size_t)parameters->GetValuesSize(), 0);
}

// The ring's lines ahead of the writer were last read by the worker a lap ago and are
// rarely still cached: asking for them in exclusive state a few commands early keeps the
// block's stores from waiting on each line in turn. A hint only; it never faults, also past
// the storage's end.
const size_t kBlockPrefetchDistance = 2048;

// The second argument asks for the line with the intent to write. The address is not read or
// written by the program, so pointing beyond the room is allowed.
static inline void PrefetchForWrite(const void* address)
{
    __builtin_prefetch(address, 1);
}

namespace
{
    // How far a display list's patch lists reached, so that the patches added since can be
    // moved with their block.
    struct PatchListMark
    {
        // Taken before a block is written. Patches are appended, so the entries from these counts
        // onward are the ones that block added.
        explicit PatchListMark(const DisplayListPatchLists& lists)
        {
            for (int kind = 0; kind < kPatchKindCount; ++kind)
                counts[kind] = lists.patches[kind].size();
        }
        // The block was written aside with offsets counted from its own start. Adding the place
        // where it landed turns them into offsets in the list's stream: a patch at 16 in a block
        // that landed at 400 becomes 416. Earlier patches already have their final offset and must
        // not be moved again, so each kind starts at its mark.
        void Shift(DisplayListPatchLists& lists, uint64_t offset) const
        {
            for (int kind = 0; kind < kPatchKindCount; ++kind)
                for (size_t i = counts[kind]; i < lists.patches[kind].size(); ++i)
                    lists.patches[kind][i].dataOffset += offset;
        }

        size_t counts[kPatchKindCount];
    };

    // A stage's parameter block: its size, and whether it stays out of the stream as zeros.
    struct StageBlock
    {
        uint32_t size;
        bool zeroBlock;
        // The bytes it takes in the stream after its entry.
        size_t InStream() const { return size != 0 && !zeroBlock ? GfxPaddedSize(size) : 0; }
    };

    [[gnu::always_inline]] inline StageBlock StageBlockOf(const GpuProgramParameters* parameters, bool zeros)
    {
        // A stage without parameters has size 0 and is then not a zero block either. A block is
        // left out only if nothing supplies values and it is no larger than kGfxZeroBlockLimit; a
        // larger one is written out as real zeros.
        const uint32_t size = parameters != nullptr ? (uint32_t)parameters->GetValuesSize() : 0u;
        return StageBlock{ size, size != 0 && zeros && size <= kGfxZeroBlockLimit };
    }

    // A bound stage is active when its program is of that stage; a linked program makes
    // vertex and fragment active.
    [[gnu::always_inline]] inline void MarkActiveStages(uint8_t* active, int stage, int programStage)
    {
        // A linked program bound in the vertex slot shows why the order matters: its stage is not
        // the vertex stage, so this line stores 0, and the block below then sets vertex and
        // fragment to 1.
        active[stage] = (uint8_t)(programStage == stage);
        if (programStage == kShaderStageAllLinked)
        {
            active[kShaderStageVertex] = 1;
            active[kShaderStageFragment] = 1;
        }
    }

    // Stored field by field where it lies in the stream (a record built beside it and copied
    // over is reloaded wider than it was stored).
    [[gnu::always_inline]] inline void StoreStageEntry(GfxCmdShaderStage* entry, GpuProgram* program,
                                                       const GpuProgramParameters* parameters, StageBlock block)
    {
        // All four fields are assigned, as the memory still holds old stream content. The size is
        // that of the whole block even when the flag says that no bytes follow.
        entry->program = GfxPointerBits(program);
        entry->parameters = GfxPointerBits(parameters);
        entry->size = block.size;
        entry->flags = block.zeroBlock ? kGfxShaderStageZeroBlock : 0u;
    }
}

// One stage's parameter block in its room of the stream (size bytes, padded). A block from
// a source that does not fit (its program gained parameters after its size was taken)
// answers false: the caller drops the patches it listed and writes the command again with
// the block's real size.
[[gnu::always_inline]] inline bool GfxDeviceClient::FillParameterBlock(const GpuProgramParameters& parameters,
                                                                      const ShaderPropertySheet* properties,
                                                                      const ShaderPropertySource* source,
                                                                      uint8_t* region, size_t size)
{
    // Without a source the block cannot fail: what does not fit is cut by
    // WriteParameterBlockInPlace. A false answer is therefore possible only for a binding that has
    // a source.
    if (source == nullptr)
    {
        WriteParameterBlockInPlace(parameters, properties, region, size);
        return true;
    }
    // Per-draw values: a display list notes where they sit, to rewrite them at each play, so
    // it takes the array writer's patch lists; elsewhere they are written as they are now,
    // straight into the room.
    if (m_RecordingDisplayList)
        return FillSourceBlockThroughArray(parameters, properties, *source, region, size);
    bool usesPatches = false;
    uint8_t* const end = region + size;
    // Answers the end of what was written, or null if the values did not fit between region and
    // end. Nothing of the command has been committed at that point, so the caller can start over
    // from the same place.
    uint8_t* const written = WriteParameterValuesInRoomInline(parameters, *source, properties, region, end, usesPatches);
    if (written == nullptr)
        return false;
    // The room is the padded size and may exceed the values, so the tail is cleared to keep old
    // ring bytes from reaching the program.
    if (written != end)
        memset(written, 0, (size_t)(end - written));
    if (usesPatches)
        MarkUncacheable();
    return true;
}

// Recording a display list only: its stream is this thread's own, so reading its base is
// cheap (on the live ring the render thread keeps writing that line).
bool GfxDeviceClient::FillSourceBlockThroughArray(const GpuProgramParameters& parameters,
                                                  const ShaderPropertySheet* properties,
                                                  const ShaderPropertySource& source, uint8_t* region, size_t size)
{
    // Patches name their target by its distance from the start of the stream. A region at 0x1040
    // in a stream based at 0x1000 has position 64, and a value 16 bytes into the block is listed
    // at 80.
    const size_t position = (size_t)(region - (uint8_t*)m_CommandStream->GetReadBuffer());
    bool usesPatches = false;
    dynamic_array<uint8_t> block(kMemGfxThread);
    block.assign_external(region, region + size);
    block.clear();
    WriteParameterValues(parameters, source, properties, block, position, m_CurrentContext->patches, usesPatches);
    // Owning storage means the values outgrew the room and were moved out of the stream. The
    // patches listed on the way stay in the lists for now; RecordGrownShaderBinding removes them
    // before the command is written again.
    if (block.owns_storage())
    {
        // Its patches point past the room, into the commands after it.
        block.free_memory();
        return false;
    }
    if (block.size() != size)
        memset(region + block.size(), 0, size - block.size());
    return true;
}

// A source's block for the item-by-item writer, whose room is reserved only once its size
// is known: built aside, then its entry with the size as written (never below the
// program's value size, which the other writers keep) and the block; a list's patches move
// to where the block landed (the stream's base is read for them only, as above).
void GfxDeviceClient::RecordSourceStage(GpuProgram* program, const GpuProgramParameters& parameters,
                                        const ShaderPropertySheet* properties, const ShaderPropertySource& source)
{
    ThreadedStreamBuffer& stream = *m_CommandStream;
    DisplayListPatchLists& lists = *m_CurrentContext->patches;
    DisplayListPatchLists* sink = m_RecordingDisplayList ? &lists : nullptr;
    // Marked before the values are written, so that Shift moves just the patches of this block.
    // They are listed from position 0, because the block's place is not known until its size is.
    const PatchListMark mark(lists);
    bool usesPatches = false;
    m_ParameterScratch.clear();
    WriteParameterValues(parameters, source, properties, m_ParameterScratch, 0, sink, usesPatches);
    const size_t written = m_ParameterScratch.size();
    const size_t valuesSize = (size_t)parameters.GetValuesSize();
    // The larger of the two sizes wins. With a value size of 64, 80 written bytes give a block of
    // 80, and 48 written bytes give 64 with the rest zeroed. The value size is read after the
    // writing, so it includes parameters the program gained meanwhile. The block is never flagged
    // as zeros, since a source supplied it.
    const StageBlock block = {(uint32_t)(written > valuesSize ? written : valuesSize), false};
    GfxCmdShaderStage* entry =
        (GfxCmdShaderStage*)stream.GetWriteDataPointer(sizeof(GfxCmdShaderStage), alignof(GfxCmdShaderStage));
    // Filled before the next reservation, so no pointer into the stream is held across a call that
    // can wrap, wait or grow.
    StoreStageEntry(entry, program, &parameters, block);
    const size_t padded = block.InStream();
    uint8_t* region = (uint8_t*)stream.GetWriteDataPointer(padded, 4);
    if (written != 0)
        memcpy(region, m_ParameterScratch.data(), written);
    // padded is at least written, as it comes from the larger size rounded up, so this length
    // cannot wrap below zero.
    memset(region + written, 0, padded - written);
    // The base is read after the block was reserved: region and base have to belong to the same
    // storage for their distance to be an offset.
    if (sink != nullptr)
        mark.Shift(lists, (uint64_t)(region - (uint8_t*)stream.GetReadBuffer()));
    else if (usesPatches)
        MarkUncacheable();
}

// The binding's command: its id, the stage mask, then per stage with a program its entry
// (8-aligned) and block. Blocks of zeros stay out of the stream (kGfxShaderStageZeroBlock).
void GfxDeviceClient::RecordShaderBinding(const Pictrix::SubProgram* const* stagePrograms,
                                          const ShaderPropertySheet* properties, const ShaderPropertySource* source)
{
    // The fast way to write a shader binding: one pass places the entries directly in the free
    // part of the stream, a second fills the blocks, and a single advance commits everything. When
    // the room ends too early it hands over to RecordShaderBindingItems, and when a block turns
    // out larger than its room to RecordGrownShaderBinding. All three produce the same layout for
    // the reader.
    RecordingContext& context = *m_CurrentContext;
    // Byte stores into the context, never read back here (a wider reload of bytes just
    // stored stalls store forwarding).
    uint8_t* active = context.activeStages;
    memset(active, 0, sizeof(context.activeStages));
    // Set here for the fallbacks too, which do not set it. CallDisplayList takes over a list's
    // active stages only if the recording bound shaders.
    context.shadersSet = true;
    const bool zeros = properties == nullptr && source == nullptr;

    // The entries go straight where they belong while the stages are looked at; the blocks
    // are filled once the whole command is known to fit before the lap's end and the
    // reader. Until it is committed nothing is out for the reader, so a command that does
    // not fit is written again item by item.
    ThreadedStreamBuffer& stream = *m_CommandStream;
    size_t available;
    char* const room = stream.GetWriteRoom(available);
    char* const limit = room + available;
    PrefetchForWrite(room + kBlockPrefetchDistance);
    // The first two words are left free for the command id and the stage mask, which are known
    // only after the loop.
    char* at = room + 2 * sizeof(uint32_t);
    uint32_t stageMask = 0;
    uint8_t* blocks[kGfxShaderStageSlots];
    uint8_t* blockEnds[kGfxShaderStageSlots];
    const GpuProgramParameters* blockParameters[kGfxShaderStageSlots];
    int blockCount = 0;
    if (available < 2 * sizeof(uint32_t))
    {
        RecordShaderBindingItems(stagePrograms, properties, source);
        return;
    }
    if (stagePrograms != nullptr)
    {
        // Unrolled: most stages are empty, and an empty one is then a load and a branch.
#pragma GCC unroll 6
        for (int stage = 0; stage < kGfxShaderStageSlots; ++stage)
        {
            const SubProgramHead* head = (const SubProgramHead*)stagePrograms[stage];
            if (head == nullptr || head->program == nullptr)
                continue;
            GpuProgram* program = head->program;
            const GpuProgramParameters* parameters = head->parameters;
            const StageBlock block = StageBlockOf(parameters, zeros);
            const size_t inStream = block.InStream();
            // Rounds up to the next multiple of 8: from 0x101C, adding 7 gives 0x1023 and clearing
            // the low three bits gives 0x1020. The gap counts as part of the command, since at
            // moves past it and the final advance is measured from room.
            GfxCmdShaderStage* entry = (GfxCmdShaderStage*)(((uintptr_t)at + 7) & ~(uintptr_t)7);
            at = (char*)(entry + 1) + inStream;
            // Checked before the entry is stored, so nothing is written beyond the room. Ending
            // exactly at the limit is still a fit.
            if (at > limit)
            {
                RecordShaderBindingItems(stagePrograms, properties, source);
                return;
            }
            stageMask |= 1u << stage;
            MarkActiveStages(active, stage, program->m_Stage);
            StoreStageEntry(entry, program, parameters, block);
            // Stages whose block takes no bytes, because it is empty or a zero block, are left out
            // of the second pass, so parameters is not null for the ones listed.
            if (inStream != 0)
            {
                blocks[blockCount] = (uint8_t*)(entry + 1);
                blockEnds[blockCount] = (uint8_t*)at;
                blockParameters[blockCount++] = parameters;
            }
        }
    }

    // Id and mask are stored as one 64-bit word, with the id in the low half. For stages 0 and 2
    // the mask is 5 and the upper half holds 5. On a little-endian machine the id comes first in
    // memory, as when the item writer stores the id and then the mask.
    const uint64_t commandHead = (uint64_t)kGfxCommandSetShadersMainThread | ((uint64_t)stageMask << 32);
    memcpy(room, &commandHead, sizeof(commandHead));
    for (int i = 0; i < blockCount; ++i)
    {
        if (!FillParameterBlock(*blockParameters[i], properties, source, blocks[i], (size_t)(blockEnds[i] - blocks[i])))
            [[unlikely]]
        {
            // Blocks already filled for earlier stages are given up as well: the position was not
            // advanced, so the whole command starts again at room.
            RecordGrownShaderBinding(stagePrograms, properties, source, room);
            return;
        }
    }
    // The commit: from here on the command counts as written, with its entries, gaps and blocks in
    // one step. It has to come after the last block is filled.
    stream.AdvanceWritePosition((size_t)(at - room));
    Publish();
}

// A block outgrew its room (only a source's can): the command is written again item by
// item from the same place, so a list first drops the patches its blocks listed there.
__attribute__((noinline)) void GfxDeviceClient::RecordGrownShaderBinding(const Pictrix::SubProgram* const* stagePrograms,
                                                                         const ShaderPropertySheet* properties,
                                                                         const ShaderPropertySource* source,
                                                                         const char* command)
{
    if (m_RecordingDisplayList)
    {
        // Only a display list keeps patches. Offsets at or beyond the start of this command belong
        // to the attempt being dropped; left in the lists, they would make each play write values
        // into whatever is recorded there next.
        const uint64_t from = (uint64_t)(command - (const char*)m_CommandStream->GetReadBuffer());
        DisplayListPatchLists& lists = *m_CurrentContext->patches;
        // Patches are listed in stream order: this command's are the last ones.
        for (int kind = 0; kind < kPatchKindCount; ++kind)
        {
            dynamic_array<DisplayListPatch>& patches = lists.patches[kind];
            const bool counted = kind == kPatchFloat || kind == kPatchVector || kind == kPatchMatrix;
            while (!patches.empty() && patches.back().dataOffset >= from)
            {
                // The summary has to shrink by what was added for the patch. For float, vector and
                // matrix kinds that is the number of elements, so a vector patch of 4 elements
                // takes off 4; for the other kinds each patch counts as 1.
                lists.summary[kind] -= counted ? (uint64_t)patches.back().elementCount : 1u;
                patches.pop_back();
            }
        }
    }
    RecordShaderBindingItems(stagePrograms, properties, source);
}

// The same command reserved item by item: the stream wraps or waits between them as it
// must.
void GfxDeviceClient::RecordShaderBindingItems(const Pictrix::SubProgram* const* stagePrograms,
                                               const ShaderPropertySheet* properties, const ShaderPropertySource* source)
{
    ThreadedStreamBuffer& stream = *m_CommandStream;
    const bool zeros = properties == nullptr && source == nullptr;
    // The one-pass writer may have stopped at any stage: the mask and the active stages
    // from the start.
    uint8_t* active = m_CurrentContext->activeStages;
    memset(active, 0, sizeof(m_CurrentContext->activeStages));
    uint32_t stageMask = 0;
    for (int stage = 0; stagePrograms != nullptr && stage < kGfxShaderStageSlots; ++stage)
    {
        const SubProgramHead* head = (const SubProgramHead*)stagePrograms[stage];
        if (head == nullptr || head->program == nullptr)
            continue;
        // The mask is collected in a loop of its own because it goes out ahead of the entries, and
        // in this form nothing already written is changed later.
        stageMask |= 1u << stage;
        MarkActiveStages(active, stage, head->program->m_Stage);
    }
    WriteCommand(kGfxCommandSetShadersMainThread);
    WriteGfxPayload(stream, GfxCmdShaders{stageMask});
    // Visits the set bits from the lowest up, in the same stage order as the one-pass writer. With
    // mask 5 it takes stage 0, clears that bit to leave 4, and then takes stage 2.
    for (uint32_t remaining = stageMask; remaining != 0; remaining &= remaining - 1)
    {
        const SubProgramHead* head = (const SubProgramHead*)stagePrograms[std::countr_zero(remaining)];
        const GpuProgramParameters* parameters = head->parameters;
        // A source can yield more bytes than the program's value size says, so such a block is
        // measured before its room is reserved.
        if (source != nullptr && parameters != nullptr && parameters->GetValuesSize() != 0)
        {
            RecordSourceStage(head->program, *parameters, properties, *source);
            continue;
        }
        const StageBlock block = StageBlockOf(parameters, zeros);
        GfxCmdShaderStage* entry =
            (GfxCmdShaderStage*)stream.GetWriteDataPointer(sizeof(GfxCmdShaderStage), alignof(GfxCmdShaderStage));
        StoreStageEntry(entry, head->program, parameters, block);
        const size_t padded = block.InStream();
        if (padded == 0)
            continue;
        uint8_t* region = (uint8_t*)stream.GetWriteDataPointer(padded, 4);
        // One line further than the block is long, because the block may begin in the middle of a
        // line. For 100 bytes it asks for the lines at 0, 64 and 128.
        for (size_t ahead = 0; ahead < padded + 64; ahead += 64)
            PrefetchForWrite(region + kBlockPrefetchDistance + ahead);
        // The result needs no check: stages that have both a source and values took the branch
        // above, and those without values left at padded 0, so source is null here and the fill
        // cannot fail.
        FillParameterBlock(*parameters, properties, source, region, padded);
    }
    Publish();
}

void GfxDeviceClient::SetShadersMainThread(const Pictrix::SubProgram* const* stagePrograms,
                                           const ShaderPropertySheet* properties, const void* parameterData)
{
    // Given, parameterData is the property source the values are read through, properties
    // its per-draw data.
    const ShaderPropertySource* source = (const ShaderPropertySource*)parameterData;
    if (m_RecordCommands)
        RecordShaderBinding(stagePrograms, properties, source);
    else
        ForwardShaderBinding(stagePrograms, properties, source);
}

void GfxDeviceClient::ForwardShaderBinding(const Pictrix::SubProgram* const* stagePrograms,
                                           const ShaderPropertySheet* properties, const ShaderPropertySource* source)
{
    // The direct path keeps the same books as the recording one: active stages and shadersSet are
    // updated even when no device is attached, so IsShaderActive answers alike in both modes.
    GpuProgram* programs[kGfxShaderStageSlots] = {};
    const GpuProgramParameters* parameters[kGfxShaderStageSlots] = {};
    RecordingContext& context = *m_CurrentContext;
    uint8_t* active = context.activeStages;
    memset(active, 0, sizeof(context.activeStages));
    for (int stage = 0; stage < kGfxShaderStageSlots; ++stage)
    {
        const SubProgramHead* head = stagePrograms != nullptr ? (const SubProgramHead*)stagePrograms[stage] : nullptr;
        GpuProgram* program = head != nullptr ? head->program : nullptr;
        if (program == nullptr)
            continue;
        programs[stage] = program;
        parameters[stage] = head->parameters;
        MarkActiveStages(active, stage, program->m_Stage);
    }
    context.shadersSet = true;

    if (m_RealDevice == nullptr)
        return;
    if (m_RealDevice->IsThreadable())
    {
        // One scratch holds every stage's block; offsets first, pointers once it stopped growing.
        dynamic_array<uint8_t> blocks(kMemTempAlloc);
        size_t offsets[kGfxShaderStageSlots] = {};
        for (int stage = 0; stage < kGfxShaderStageSlots; ++stage)
        {
            if (programs[stage] == nullptr)
                continue;
            BuildParameterBlock(parameters[stage], properties, source);
            // Offsets and not pointers are kept, since each resize may move the scratch. For
            // blocks of 64, 0 and 32 bytes the offsets are 0, 64 and 64: a program without values
            // shares its address with the next block, so the device has to go by the parameters
            // and not by the pointer.
            offsets[stage] = blocks.size();
            const size_t size = m_ParameterScratch.size();
            blocks.resize_without_fill(offsets[stage] + size);
            if (size > 0)
                memcpy(blocks.data() + offsets[stage], m_ParameterScratch.data(), size);
        }
        const uint8_t* values[kGfxShaderStageSlots] = {};
        for (int stage = 0; stage < kGfxShaderStageSlots; ++stage)
            values[stage] = programs[stage] != nullptr ? blocks.data() + offsets[stage] : nullptr;
        // Programs, parameters and values are parallel arrays indexed by stage, with null in all
        // three for an empty slot.
        static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(programs, parameters, values);
    }
    else
    {
        m_RealDevice->SetShadersMainThread(stagePrograms, properties, source);
    }
    m_RealDevice->ClearBuiltinDirtyFlags();
}

bool GfxDeviceClient::IsShaderActive(int shaderStage) const
{
    // An index out of range answers false instead of reading past the array. The answer belongs to
    // the current context: during a recording it starts as a copy of the parent's stages and then
    // follows the list's own bindings.
    if (shaderStage < 0 || shaderStage >= kGfxShaderStageSlots)
        return false;
    return m_CurrentContext->activeStages[shaderStage] != 0;
}

void GfxDeviceClient::DestroyGpuProgram(GpuProgram* program)
{
    MarkUncacheable();
    // Destroyed directly if the caller is on the device's thread, holds the device or there is no
    // threading. Otherwise the destruction is recorded, so bindings and draws already in the
    // stream are read before the program goes.
    if (!m_RenderThreaded || IsRealGfxDeviceThread() || !m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DestroyGpuProgram(program);
        else
            GfxDevice::DestroyGpuProgram(program);
        return;
    }
    RecordPointerCommand(*m_CommandStream, kGfxCommandDestroyGpuProgram, program);
}

void GfxDeviceClient::SetConstantBufferInfo(int nameId, int size, const void* data)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetConstantBufferInfo(nameId, size, data);
        return;
    }
    const uint64_t bytes = size > 0 ? (uint64_t)size : 0u;
    // The payload keeps the size even if there is no data, while hasData tells the reader whether
    // a block follows. A negative size counts as 0, which also means no block.
    const bool hasData = data != nullptr && bytes > 0;
    WriteCommand(kGfxCommandSetConstantBufferInfo);
    WriteGfxPayload(*m_CommandStream, GfxCmdConstantBufferInfo{(uint32_t)nameId, 0, bytes, hasData ? 1u : 0u, 0});
    if (hasData)
        WriteBlock(data, (size_t)bytes);
    Publish();
}

// [SECTION] Buffers and drawing
GfxBuffer* GfxDeviceClient::CreateBuffer(const GfxBufferDesc& desc, const void* initialData, uint32_t flags)
{
    if (!m_RenderThreaded)
        return m_RealDevice != nullptr ? m_RealDevice->CreateBuffer(desc, initialData, flags) : nullptr;
    // The proxy is returned at once and can be named by later commands; its real buffer is filled
    // in when the create command runs. It is linked to the client here and unlinked again in
    // DeleteBuffer.
    ThreadedBuffer* proxy = MORVA_NEW(ThreadedBuffer, kMemGfxThread)(desc);
    LinkBuffer(*proxy);
    if (!m_RecordCommands)
    {
        // Inside an ownership bracket the real buffer is made immediately, so the proxy is usable
        // on the direct path as soon as this returns.
        proxy->SetRealBuffer(m_RealDevice->CreateBuffer(desc, initialData, flags));
        return proxy;
    }
    WriteCommand(kGfxCommandCreateBuffer);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdCreateBuffer{GfxPointerBits(proxy), initialData != nullptr ? 1u : 0u, flags});
    // The number of bytes is not in the payload: it is the size in the description. initialData
    // therefore has to hold at least desc.size bytes.
    if (initialData != nullptr)
        WriteUpload(initialData, (size_t)desc.size, flags);
    Publish();
    return proxy;
}

void GfxDeviceClient::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t mode)
{
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UpdateBuffer(buffer, data, mode);
        return;
    }
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    if (proxy == nullptr)
        return;
    if (!m_RecordCommands)
    {
        m_RealDevice->UpdateBuffer(proxy->GetRealBuffer(), data, mode);
        return;
    }
    WriteCommand(kGfxCommandUpdateBuffer);
    // The last field tells whether data follows. When it does, its length is the size from the
    // proxy's description and not a value of the command, so an update supplies the whole buffer.
    WriteGfxPayload(*m_CommandStream, GfxCmdUpdateBuffer{GfxPointerBits(proxy), mode, data != nullptr ? 1u : 0u});
    if (data != nullptr)
        WriteUpload(data, (size_t)proxy->GetDesc().size, mode);
    Publish();
}

void* GfxDeviceClient::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    if (!m_RenderThreaded)
        return m_RealDevice != nullptr ? m_RealDevice->BeginBufferWrite(buffer, offset, size) : nullptr;
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    if (proxy == nullptr)
        return nullptr;
    // While the caller holds the device it gets the real buffer's memory. While recording it gets
    // staging memory of the proxy, which reaches the stream only in EndBufferWrite, so writes made
    // after that call are lost.
    if (!m_RecordCommands)
        return m_RealDevice->BeginBufferWrite(proxy->GetRealBuffer(), offset, size);
    return proxy->BeginStagingWrite(offset, size);
}

void GfxDeviceClient::EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten)
{
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->EndBufferWrite(buffer, bytesWritten);
        return;
    }
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    if (proxy == nullptr)
        return;
    // Without staging data the write was begun inside the bracket on the real buffer, so it is
    // ended there too.
    if (!m_RecordCommands && proxy->GetStagingData() == nullptr)
    {
        m_RealDevice->EndBufferWrite(proxy->GetRealBuffer(), bytesWritten);
        return;
    }
    // Never more than was staged.
    const size_t count = bytesWritten < proxy->GetStagingSize() ? bytesWritten : (size_t)proxy->GetStagingSize();
    // Nothing to send: the staging memory is given back and no command is written, so the real
    // buffer is left as it was.
    if (count == 0 || proxy->GetStagingData() == nullptr)
    {
        proxy->ReleaseStaging();
        return;
    }
    if (!m_RecordCommands)
    {
        // Staged while recording, ended inside a bracket: write through the real device.
        void* target = m_RealDevice->BeginBufferWrite(proxy->GetRealBuffer(), (size_t)proxy->GetStagingOffset(), count);
        if (target != nullptr)
        {
            memcpy(target, proxy->GetStagingData(), count);
            m_RealDevice->EndBufferWrite(proxy->GetRealBuffer(), count);
        }
        proxy->ReleaseStaging();
        return;
    }
    WriteCommand(kGfxCommandEndBufferWrite);
    WriteGfxPayload(*m_CommandStream, GfxCmdEndBufferWrite{GfxPointerBits(proxy), proxy->GetStagingOffset(), count});
    // The bytes are copied into the stream before the staging memory is released on the next line.
    // The two must not change places.
    WriteBlock(proxy->GetStagingData(), count);
    proxy->ReleaseStaging();
}

void GfxDeviceClient::DeleteBuffer(GfxBuffer* buffer)
{
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->DeleteBuffer(buffer);
        return;
    }
    ThreadedBuffer* proxy = static_cast<ThreadedBuffer*>(buffer);
    if (proxy == nullptr)
        return;
    // Unlinked on the calling thread first. After the command is recorded the proxy belongs to the
    // render thread, which still needs it for draws recorded earlier, so the caller must not use
    // it again.
    UnlinkBuffer(*proxy);
    if (m_RecordCommands)
        RecordPointerCommand(*m_CommandStream, kGfxCommandDeleteBuffer, proxy);
    else
        DestroyThreadedBuffer(proxy, m_RealDevice);
}

// The render thread drops the reference once it ran every command recorded before, so the
// object outlives its last use there.
void GfxDeviceClient::ReleaseThreadSharedObject(ThreadSharedObject* object, MemLabelIdentifier label)
{
    if (object == nullptr)
        return;
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ReleaseThreadSharedObject(object, label);
        else
            GfxDevice::ReleaseThreadSharedObject(object, label);
        return;
    }
    // The test above is for threading and not for m_RecordCommands, so the release goes through
    // the stream inside an ownership bracket as well.
    WriteCommand(kGfxCommandReleaseThreadSharedObject);
    WriteGfxPayload(*m_CommandStream, GfxCmdPointerU32{GfxPointerBits(object), (uint32_t)label, 0});
}

void GfxDeviceClient::ReleaseThreadSharedTextureData(ThreadSharedObject* object)
{
    if (object == nullptr)
        return;
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ReleaseThreadSharedTextureData(object);
        else
            GfxDevice::ReleaseThreadSharedTextureData(object);
        return;
    }
    RecordPointerCommand(*m_CommandStream, kGfxCommandReleaseThreadSharedTextureData, object);
}

void GfxDeviceClient::ReleaseThreadSharedScratch(ThreadSharedObject* object)
{
    if (object == nullptr)
        return;
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->ReleaseThreadSharedScratch(object);
        else
            GfxDevice::ReleaseThreadSharedScratch(object);
        return;
    }
    RecordPointerCommand(*m_CommandStream, kGfxCommandReleaseThreadSharedScratch, object);
}

VertexDeclaration* GfxDeviceClient::GetVertexDeclaration(const VertexChannelLayout& channels)
{
    return m_VertexDeclarations != nullptr ? m_VertexDeclarations->GetVertexDeclaration(channels) : nullptr;
}

void GfxDeviceClient::UnwrapStreams(const VertexStreamSource* streams, uint32_t count, VertexStreamSource* real) const
{
    // Null buffers stay null. The output array has to hold count entries, which the draw methods
    // ensure by calling StreamCountFits first.
    for (uint32_t i = 0; i < count; ++i)
        real[i] = VertexStreamSource{Unwrap(streams[i].buffer), streams[i].stride};
}

// The stream records, then the draw ranges, as one reservation (the worker reads them as
// one).
void GfxDeviceClient::WriteVertexStreams(const VertexStreamSource* streams, uint32_t count, const DrawBuffersRange* ranges,
                                         uint32_t rangeCount)
{
    // With no streams and no ranges nothing is reserved, and the reader, which sees both counts in
    // the payload, expects nothing either.
    const size_t bytes = count * sizeof(GfxCmdVertexStream) + rangeCount * sizeof(DrawBuffersRange);
    if (bytes == 0)
        return;
    uint8_t* out = (uint8_t*)m_CommandStream->GetWriteDataPointer(bytes, 8);
    GfxCmdVertexStream* records = (GfxCmdVertexStream*)out;
    // The records hold the addresses of the proxies, not of real buffers: those may not exist yet
    // and are looked up when the draw is played.
    for (uint32_t i = 0; i < count; ++i)
        records[i] = GfxCmdVertexStream{GfxPointerBits(streams[i].buffer), streams[i].stride, 0};
    if (rangeCount != 0)
        memcpy(out + count * sizeof(GfxCmdVertexStream), ranges, rangeCount * sizeof(DrawBuffersRange));
}

void GfxDeviceClient::DrawBuffers(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                  const DrawBuffersRange* drawRanges, int drawRangeCount,
                                  VertexDeclaration* vertexDeclaration, uint32_t channelMask)
{
    if (!StreamCountFits(streamCount))
        return;
    const uint32_t streams = streamCount > 0 ? (uint32_t)streamCount : 0u;
    // A null range array counts as no ranges whatever the given number is, so the copy in
    // WriteVertexStreams does not read from null.
    const uint32_t ranges = drawRangeCount > 0 && drawRanges != nullptr ? (uint32_t)drawRangeCount : 0u;
    // Recorded only when threaded: a display list recorded without threading draws at once.
    if (!m_RecordCommands || !m_RenderThreaded)
    {
        if (m_RealDevice == nullptr)
            return;
        // A fixed array on the stack is enough, since larger counts were turned away above.
        VertexStreamSource realStreams[kGfxMaxVertexStreams] = {};
        UnwrapStreams(vertexStreams, streams, realStreams);
        m_RealDevice->DrawBuffers(Unwrap(indexBuffer), realStreams, (int)streams, drawRanges, (int)ranges,
                                  Unwrap(vertexDeclaration), channelMask);
        return;
    }
    WriteCommand(kGfxCommandDrawBuffers);
    WriteGfxPayload(*m_CommandStream, GfxCmdDrawBuffers{GfxPointerBits(indexBuffer), streams, ranges,
                                                        GfxPointerBits(vertexDeclaration), channelMask, 0});
    WriteVertexStreams(vertexStreams, streams, drawRanges, ranges);
    Publish();
}

void GfxDeviceClient::DrawBuffersIndirect(GfxBuffer* indexBuffer, const VertexStreamSource* vertexStreams, int streamCount,
                                          VertexDeclaration* vertexDeclaration, int topology,
                                          ComputeBufferID argsBuffer, uint32_t argsOffset)
{
    if (!StreamCountFits(streamCount))
        return;
    const uint32_t streams = streamCount > 0 ? (uint32_t)streamCount : 0u;
    if (!m_RecordCommands || !m_RenderThreaded)
    {
        if (m_RealDevice == nullptr)
            return;
        VertexStreamSource realStreams[kGfxMaxVertexStreams] = {};
        UnwrapStreams(vertexStreams, streams, realStreams);
        m_RealDevice->DrawBuffersIndirect(Unwrap(indexBuffer), realStreams, (int)streams, Unwrap(vertexDeclaration),
                                          topology, argsBuffer, argsOffset);
        return;
    }
    WriteCommand(kGfxCommandDrawBuffersIndirect);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdDrawBuffersIndirect{GfxPointerBits(indexBuffer), streams, 0, GfxPointerBits(vertexDeclaration),
                                              (uint32_t)topology, (uint32_t)argsBuffer, argsOffset, 0});
    // Indirect draws take their ranges from the argument buffer on the device, so only the stream
    // records follow the payload.
    WriteVertexStreams(vertexStreams, streams, nullptr, 0);
    Publish();
}

// [SECTION] Textures
void GfxDeviceClient::UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height,
                                      int format, int mipCount, uint32_t uploadFlags, int colorSpace)
{
    // Marks the recording as one that must not be kept: EndRecording still plays an uncacheable
    // list once, but hands none back.
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTexture2D(texture, data, size, width, height, format, mipCount, uploadFlags, colorSpace);
        return;
    }
    // The payload carries the size in 32 bits, so a larger one is refused before anything is
    // written; cut down, it would make the reader lose its place in the stream.
    if (size > kGfxMaxUploadSize)
    {
        ErrorString("UploadTexture2D: data size overflows");
        return;
    }
    // Without data the size is recorded as 0, so that the payload and the bytes behind it agree.
    const size_t carried = data != nullptr ? size : 0;
    WriteCommand(kGfxCommandUploadTexture2D);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdUploadTexture2D{(uint32_t)texture, (uint32_t)carried, (uint32_t)width, (uint32_t)height,
                                          (uint32_t)format, (uint32_t)mipCount, uploadFlags, (uint32_t)colorSpace});
    WriteUpload(data, carried, uploadFlags);
    Publish();
}

void GfxDeviceClient::UploadTextureCubeArray(TextureID texture, const uint8_t* data, size_t faceSize, int width,
                                             int cubeCount, int format, int mipCount, uint32_t uploadFlags,
                                             int colorSpace)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->UploadTextureCubeArray(texture, data, faceSize, width, cubeCount, format, mipCount,
                                                 uploadFlags, colorSpace);
        return;
    }
    const uint64_t cubes = cubeCount > 0 ? (uint64_t)cubeCount : 0u;
    // Six faces per cube, in 64 bits; the stream and the device take at most 2^31 - 1 bytes.
    if (cubes != 0 && (uint64_t)faceSize > kGfxMaxUploadSize / (cubes * 6u))
    {
        ErrorString("UploadTextureCubeArray: data size overflows");
        return;
    }
    const size_t size = data != nullptr ? (size_t)((uint64_t)faceSize * cubes * 6u) : 0;
    WriteCommand(kGfxCommandUploadTextureCubeArray);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdUploadTextureCubeArray{(uint32_t)texture, 0, data != nullptr ? (uint64_t)faceSize : 0u,
                                                 (uint32_t)width, (uint32_t)cubes, (uint32_t)format,
                                                 (uint32_t)mipCount, uploadFlags, (uint32_t)colorSpace});
    WriteUpload(data, size, uploadFlags);
    Publish();
}

bool GfxDeviceClient::CaptureScreenshotSupported() const
{
    if (m_RenderThreaded)
        return true;
    return m_RealDevice != nullptr && m_RealDevice->CaptureScreenshotSupported();
}

// [SECTION] Frames and presents
void GfxDeviceClient::OnFramePresentHook()
{
    if (m_VertexDeclarations != nullptr)
        m_VertexDeclarations->MergePendingDeclarations();
}

void GfxDeviceClient::BeginFrame()
{
    m_InsideFrame = true;
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->BeginFrame();
    }
    else
    {
        // At most one frame ahead of the last present the render thread ran.
        if (m_PresentPending)
        {
            m_Worker->WaitForPresent();
            m_PresentPending = false;
        }
        WriteCommand(kGfxCommandBeginFrame);
    }
    if (m_RealDevice != nullptr)
        m_FrameCounter = m_RealDevice->GetCurrentFrameCounter();
}

void GfxDeviceClient::EndFrame()
{
    // A second EndFrame, or one without BeginFrame, does nothing, so HandleInvalidState can close
    // the frame early without a second end being recorded.
    if (!m_InsideFrame)
        return;
    m_InsideFrame = false;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandEndFrame);
        // A VR provider that presents on the render thread leaves the player nothing to
        // present: the frame's end stands for its present, so the next frame still waits
        // for the render thread to finish this one.
        const IVRDevice* vr = GetIVRDevice();
        // Skipped if the frame already recorded a present, which is then the one the next
        // BeginFrame waits for.
        if (!m_PresentPending && vr != nullptr && vr->GetProviderPresentsThreaded())
            RecordPresent(kGfxPresentByVRProvider);
    }
    else if (m_RealDevice != nullptr)
        m_RealDevice->EndFrame();
    // The merge runs here only without graphics jobs; with them OnFramePresentHook has to be
    // called from elsewhere, at a time when no job is adding declarations.
    if (!GraphicsJobsOn())
        OnFramePresentHook();
}

void GfxDeviceClient::RecordPresent(int display)
{
    // Only the first present of a frame asks the worker for a signal, because BeginFrame waits
    // once. With two displays the first command carries 1 and the second 0; a second signal would
    // let a later wait return too early.
    const bool signal = !m_PresentPending;
    m_PresentPending = true;
    ++m_PresentCount;
    WriteCommand(kGfxCommandPresentFrameToDisplay);
    WriteGfxPayload(*m_CommandStream, GfxCmdPresent{signal ? 1u : 0u, display, (uint32_t)m_PresentCount});
    Publish();
}

void GfxDeviceClient::PresentFrame(int eye)
{
    // Taking the marks off the back buffers keeps SetRenderTargetsImpl from counting them as
    // unbound in the next frame: it changes only surfaces whose mark is not kSurfaceMarkNone.
    MarkBackBuffers(kSurfaceMarkNone);
    if (m_RecordCommands)
        RecordPresent(-1);
    else if (m_RealDevice != nullptr)
        m_RealDevice->PresentFrame(eye);
}

void GfxDeviceClient::PresentFrameToDisplay(int displayIndex)
{
    MarkBackBuffers(kSurfaceMarkNone);
    if (m_RecordCommands)
        RecordPresent(displayIndex);
    else if (m_RealDevice != nullptr)
        m_RealDevice->PresentFrameToDisplay(displayIndex);
}

void GfxDeviceClient::SetDynamicVBOFrame(uint32_t frame)
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetDynamicVBOFrame);
        WriteGfxPayload(*m_CommandStream, GfxCmdU32{frame});
        Publish();
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetDynamicVBOFrame(frame);
    }
    else
    {
        GfxDevice::SetDynamicVBOFrame(frame);
    }
}

bool GfxDeviceClient::IsValidState()
{
    // Having no real device counts as valid, so callers do not start a recovery when there is
    // nothing to recover.
    return m_RealDevice == nullptr || m_RealDevice->IsValidState();
}

// A lost device is brought back with the render thread's work synced, the frame closed
// and the device in the calling thread's hands.
bool GfxDeviceClient::HandleInvalidState()
{
    if (IsValidState())
        return true;
    if (m_RealDevice == nullptr)
        return GfxDevice::HandleInvalidState();
    SyncAllGeometryJobs();
    const bool insideFrame = m_InsideFrame;
    // Closed before the device is taken over, so that the end of the frame is still recorded and
    // the render thread has played it by the time AcquireThreadOwnership returns.
    if (insideFrame)
        EndFrame();
    AcquireThreadOwnership();
    const bool result = m_RealDevice->HandleInvalidState();
    ReleaseThreadOwnership();
    // The frame is reopened only after a successful recovery. If it failed, the frame stays closed
    // and the caller's own EndFrame then does nothing.
    if (insideFrame && result)
    {
        BeginFrame();
        return true;
    }
    return result;
}

// The device the render thread drives, directly.
void GfxDeviceClient::ResetDynamicResources()
{
    if (m_RealDevice != nullptr)
        m_RealDevice->ResetDynamicResources();
}

bool GfxDeviceClient::ShouldProcessFrameEnd() const
{
    return !GraphicsJobsOn();
}

void GfxDeviceClient::Flush()
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandFlush);
        Publish();
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->Flush();
    }
}

void GfxDeviceClient::Finish()
{
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandFinish);
        Publish();
        // This is the difference to Flush, which only gets the commands going: here the caller
        // does not continue until the worker has answered the finish command.
        WaitForReply();
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->Finish();
    }
}

// [SECTION] Fences and ownership
uint32_t GfxDeviceClient::InsertCPUFence()
{
    if (!m_RenderThreaded)
        return 0;
    // The command carries no number, so a fence is known by its place in the sequence. It is
    // published right away, since a thread in WaitOnCPUFence would otherwise wait for a command
    // the worker cannot see.
    WriteCommand(kGfxCommandInsertCPUFence);
    Publish();
    ++m_LastCPUFence;
    // 0 is the answer of an unthreaded client, so the count steps over it when it wraps:
    // 0xFFFFFFFF is followed by 1. GetNextCPUFence applies the same rule without inserting a
    // fence.
    if (m_LastCPUFence == 0)
        m_LastCPUFence = 1;
    return m_LastCPUFence;
}

uint32_t GfxDeviceClient::GetNextCPUFence()
{
    if (!m_RenderThreaded)
        return 0;
    return m_LastCPUFence == 0xFFFFFFFFu ? 1u : m_LastCPUFence + 1;
}

void GfxDeviceClient::WaitOnCPUFence(uint32_t fence)
{
    if (!m_RenderThreaded)
        return;
    // The signed difference keeps the order right across the wrap. With the last fence at 9,
    // waiting for 7 gives -2 and is allowed, and 10 gives 1 and is refused, since a fence not
    // inserted yet would be waited for in vain. For fence 1 and a worker at 0xFFFFFFFF the
    // difference is 2, so it waits.
    if ((int32_t)(fence - m_LastCPUFence) > 0)
    {
        ErrorString("CPU fence is invalid or very old!");
        return;
    }
    // Tested again after every wake, as the worker may have passed only an earlier fence.
    while ((int32_t)(fence - m_Worker->GetCPUFence()) > 0)
        m_Worker->WaitForFence();
}

void GfxDeviceClient::AcquireThreadOwnership()
{
    if (!m_RenderThreaded)
        return;
    // Nested brackets only count: at depth 1 or more the caller already has the device, and a
    // second handshake would ask the worker for something it has given up.
    if (m_ThreadOwnershipDepth++ > 0)
        return;
    WriteCommand(kGfxCommandAcquireThreadOwnership);
    Publish();
    // After the reply the commands recorded earlier have been played and the worker has let go of
    // the device. Only then may this thread take it, note itself as the owner and turn recording
    // off; in another order both threads could use the device at once.
    WaitForReply();
    m_RealDevice->AcquireThreadOwnership();
    SetRealGfxDeviceOwnerThread();
    m_RecordCommands = false;
}

void GfxDeviceClient::ReleaseThreadOwnership()
{
    // A release without a matching acquire is ignored, so the depth does not fall below 0.
    if (!m_RenderThreaded || m_ThreadOwnershipDepth <= 0)
        return;
    if (--m_ThreadOwnershipDepth > 0)
        return;
    // The device is let go here before the command is published, because the worker may take it as
    // soon as it reads that command. The wait at the end means that the render thread has it back
    // when the outermost release returns.
    m_RealDevice->ReleaseThreadOwnership();
    m_RecordCommands = true;
    WriteCommand(kGfxCommandReleaseThreadOwnership);
    Publish();
    WaitForReply();
}

// [SECTION] Statistics and waking
void GfxDeviceClient::SynchronizeStats()
{
    if (!m_RenderThreaded)
    {
        if (m_RealDevice != nullptr)
            m_Stats = m_RealDevice->GetFrameStats();
        return;
    }
    // The worker's copy of the previous request; this one refreshes it.
    m_Worker->CopyFrameStats(m_Stats);
    // It is not published here and goes out with the next publish, so the statistics a caller sees
    // lag behind by at least one request.
    WriteCommand(kGfxCommandSynchronizeStats);
}

void GfxDeviceClient::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_GlobalDepthBias = bias;
    m_GlobalSlopeDepthBias = slopeBias;
    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetGlobalDepthBias);
        WriteGfxPayload(*m_CommandStream, GfxCmdFloat2{bias, slopeBias});
    }
    else if (m_RealDevice != nullptr)
    {
        m_RealDevice->SetGlobalDepthBias(bias, slopeBias);
    }
}

void GfxDeviceClient::SignalRenderThread()
{
    // Every command written so far is whole: publishing them wakes a sleeping worker.
    if (m_RecordCommands && t_RecordingStream == m_CommandStream)
        Publish();
}

void* GfxDeviceClient::GetNativeVertexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr || m_RealDevice == nullptr)
        return nullptr;
    // The bracket starts before Unwrap is evaluated, so a buffer whose create command was still in
    // the ring has its real buffer by then. The index buffer version relies on the same order.
    ForwardScope scope(this);
    return m_RealDevice->GetNativeVertexBufferPointer(Unwrap(buffer));
}

void* GfxDeviceClient::GetNativeIndexBufferPointer(GfxBuffer* buffer)
{
    if (buffer == nullptr || m_RealDevice == nullptr)
        return nullptr;
    ForwardScope scope(this);
    return m_RealDevice->GetNativeIndexBufferPointer(Unwrap(buffer));
}

void* GfxDeviceClient::GetNativeComputeBufferPointer(ComputeBufferID buffer)
{
    if (buffer == 0 || m_RealDevice == nullptr)
        return nullptr;
    ForwardScope scope(this);
    return m_RealDevice->GetNativeComputeBufferPointer(buffer);
}

// [SECTION] Compute data
void GfxDeviceClient::SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size)
{
    MarkUncacheable();
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->SetComputeBufferData(buffer, data, size);
        return;
    }
    // Checked before the id is written, so a refused upload leaves the stream as it was. The bytes
    // are copied into the stream, and the caller's memory is free again on return.
    if (size > kGfxMaxUploadSize)
    {
        ErrorString("SetComputeBufferData: data size overflows");
        return;
    }
    WriteCommand(kGfxCommandSetComputeBufferData);
    WriteGfxPayload(*m_CommandStream, GfxCmdComputeData{(uint32_t)buffer, 0, (uint64_t)size});
    WriteGfxStreamedBlock(*m_CommandStream, data, size);
}

void GfxDeviceClient::GetComputeBufferData(ComputeBufferID buffer, void* destination, size_t size)
{
    if (!m_RecordCommands)
    {
        if (m_RealDevice != nullptr)
            m_RealDevice->GetComputeBufferData(buffer, destination, size);
        return;
    }
    WriteCommand(kGfxCommandGetComputeBufferData);
    WriteGfxPayload(*m_CommandStream,
                    GfxCmdGetComputeData{(uint32_t)buffer, 0, (uint64_t)size, GfxPointerBits(destination)});
    Publish();
    // The worker writes through the destination pointer sent with the command, so the caller has
    // to stay here until the reply; returning sooner could hand out unfinished data or let the
    // memory go away.
    WaitForReply();
}

// [SECTION] Render targets
void SubstituteRealSurfaces(RenderTargetSetup& setup, const GfxDevice& device)
{
    // The count is clamped to the size of the colour array: -1 becomes 0, and anything above the
    // limit becomes the limit. The depth surface is replaced whatever the count is.
    const int count = setup.colorCount < 0 ? 0 : setup.colorCount > kGfxMaxRenderTargets ? kGfxMaxRenderTargets : setup.colorCount;
    for (int i = 0; i < count; ++i)
        setup.color[i] = RealSurfaceOrBackBuffer(setup.color[i], device, true);
    setup.depth = RealSurfaceOrBackBuffer(setup.depth, device, false);
}

void GfxDeviceClient::SetRenderTargetsImpl(const RenderTargetSetup& setup)
{
    const int count = setup.colorCount < 0 ? 0 : setup.colorCount > kGfxMaxRenderTargets ? kGfxMaxRenderTargets : setup.colorCount;
    // Surfaces that leave the setup while marked were rendered to and are now unbound.
    if (m_Stats.IsCollecting())
    {
        for (int i = 0; i < kGfxMaxRenderTargets; ++i)
        {
            // The old surfaces are compared before the array is cleared further down. A surface
            // without a mark was not used since its last reset and stays that way.
            RenderSurfaceBase* previous = m_ActiveColorSurfaces[i];
            if (previous != nullptr && (i >= count || setup.color[i] != previous) &&
                AsThreadedSurface(previous)->statsMark != kSurfaceMarkNone)
                AsThreadedSurface(previous)->statsMark = kSurfaceMarkUnbound;
        }
        if (m_ActiveDepthSurface != nullptr && m_ActiveDepthSurface != setup.depth &&
            AsThreadedSurface(m_ActiveDepthSurface)->statsMark != kSurfaceMarkNone)
            AsThreadedSurface(m_ActiveDepthSurface)->statsMark = kSurfaceMarkUnbound;
    }
    // Slots beyond the new count have to become null, or GetActiveRenderColorSurface would go on
    // answering surfaces from the previous setup.
    memset(m_ActiveColorSurfaces, 0, sizeof(m_ActiveColorSurfaces));
    for (int i = 0; i < count; ++i)
        m_ActiveColorSurfaces[i] = setup.color[i];
    m_ActiveDepthSurface = setup.depth;
    m_ActiveColorCount = count;

    // A back-buffer colour surface may differ from its depth in size: the display decides.
    const RenderSurfaceBase* color = count > 0 ? setup.color[0] : nullptr;
    if (color != nullptr && color->backBuffer == 0 && setup.depth != nullptr &&
        (color->width != setup.depth->width || color->height != setup.depth->height))
        ErrorString("Dimensions of color surface does not match dimensions of depth surface");

    if (m_RecordCommands)
    {
        WriteCommand(kGfxCommandSetRenderTargetsImpl);
        // The setup is recorded with the client's handles, not with real surfaces, as a handle's
        // real surface may still be waiting to be made by an earlier command.
        WriteGfxPayload(*m_CommandStream, setup);
        Publish();
        return;
    }
    if (m_RealDevice == nullptr)
        return;
    // Replaced in a copy: the caller's setup is const, and the active surfaces stored above have
    // to remain handles, because the statistics code treats them as such.
    RenderTargetSetup real = setup;
    SubstituteRealSurfaces(real, *m_RealDevice);
    SetRenderTargets(*m_RealDevice, real);
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderColorSurface(int index) const
{
    if (index < 0 || index >= kGfxMaxRenderTargets)
        return nullptr;
    return m_ActiveColorSurfaces[index];
}

RenderSurfaceBase* GfxDeviceClient::GetActiveRenderDepthSurface() const
{
    return m_ActiveDepthSurface;
}

int GfxDeviceClient::GetActiveRenderTargetCount() const
{
    return m_ActiveColorCount;
}

// A handle sized by its real record (width 0) answers the real record's size.
int GfxDeviceClient::GetActiveRenderTargetWidth() const
{
    const RenderSurfaceBase* color = m_ActiveColorSurfaces[0];
    if (color == nullptr)
        return 0;
    const RenderSurfaceBase* real = RealSurfaceOf(color);
    return color->width != 0 ? color->width : real != nullptr ? real->width : 0;
}

int GfxDeviceClient::GetActiveRenderTargetHeight() const
{
    const RenderSurfaceBase* color = m_ActiveColorSurfaces[0];
    if (color == nullptr)
        return 0;
    const RenderSurfaceBase* real = RealSurfaceOf(color);
    return color->height != 0 ? color->height : real != nullptr ? real->height : 0;
}

bool GfxDeviceClient::IsActiveRenderTargetBackBuffer() const
{
    // Colour slot 0 alone decides, so a setup with only a depth surface answers false.
    return m_ActiveColorSurfaces[0] != nullptr && m_ActiveColorSurfaces[0]->backBuffer != 0;
}

// [SECTION] Display lists
bool GfxDeviceClient::BeginRecording()
{
    // Two contexts: a second recording would select a third.
    if (m_RecordingDepth != 0)
    {
        ErrorString("BeginRecording: a display list is already being recorded");
        return false;
    }
    // Moves the writers to context 1, whose stream grows instead of being read by the worker. The
    // parent's active stages are copied so that IsShaderActive answers as before until the list
    // binds shaders; shadersSet and the stereo flag start fresh, since they describe what this
    // recording does.
    const RecordingContext& parent = *m_CurrentContext;
    m_RecordingDepth = 1;
    m_RecordingDisplayList = true;
    RecordingContext& context = m_Contexts[m_RecordingDepth];
    memcpy(context.activeStages, parent.activeStages, sizeof(context.activeStages));
    context.shadersSet = false;
    context.stereoFlag = 0;
    m_CurrentContext = &context;
    m_CommandStream = context.stream;
    // Also turned on without threading and inside an ownership bracket. EndRecording works out the
    // value again, so it does not need to be saved here.
    m_RecordCommands = true;
    return true;
}

bool GfxDeviceClient::EndRecording(GfxDisplayList** outList, const ShaderPropertySheet* parameters)
{
    if (m_RecordingDepth == 0)
    {
        ErrorString("EndRecording: no display list is being recorded");
        if (outList != nullptr)
            *outList = nullptr;
        return false;
    }
    // The end marker has to be in the stream before its size is taken below, as the player stops
    // on it.
    WriteCommand(kGfxCommandEndRecording);
    RecordingContext& context = *m_CurrentContext;
    // Read before the reset further down clears it; the decision whether the caller gets the list
    // comes last.
    const bool uncacheable = context.uncacheable;
    ThreadedStreamBuffer& stream = *context.stream;
    // Built while the context is still intact, because the stream, patches and called lists are
    // all read from it. The depth is one more than the deepest list called: a list that calls none
    // has depth 1, and one that calls a list of depth 2 has depth 3.
    ThreadedDisplayList* list = MORVA_NEW(ThreadedDisplayList, kMemGfxDevice)(
        stream.GetReadBuffer(), stream.GetRecordedSize(), *context.patches, context.shadersSet, context.activeStages,
        context.stereoFlag, 1 + context.callDepth, context.calledLists->data(), context.calledLists->size());

    // The context is ready for the next recording; its storage stays.
    context.stereoFlag = 0;
    context.uncacheable = false;
    context.shadersSet = false;
    memset(context.activeStages, 0, sizeof(context.activeStages));
    stream.ResetGrowable();
    context.patches->Clear();
    // Cleared without releasing the entries: the references taken in CallDisplayList now belong to
    // the new list, and a release here would drop them twice.
    context.calledLists->clear();
    context.callDepth = 0;

    --m_RecordingDepth;
    m_RecordingDisplayList = m_RecordingDepth != 0;
    // Back in context 0, recording goes on only if there is a render thread and no ownership
    // bracket is open. Unthreaded this gives false, and so it does for a list recorded inside a
    // bracket.
    m_RecordCommands = m_RecordingDepth != 0 || (m_RenderThreaded && m_ThreadOwnershipDepth == 0);
    m_CurrentContext = &m_Contexts[m_RecordingDepth];
    m_CommandStream = m_CurrentContext->stream;

    // The caller sees the recorded state as if it had not recorded.
    CallDisplayList(*list, parameters);
    // An uncacheable recording has taken effect once through the call above, but may not be played
    // again, so the caller gets null and false. The release is fine right after a recorded call,
    // which took its own reference.
    if (uncacheable)
    {
        list->Release(kMemGfxDevice);
        if (outList != nullptr)
            *outList = nullptr;
        return false;
    }
    if (outList != nullptr)
        *outList = list;
    else
        list->Release(kMemGfxDevice);
    return true;
}

void GfxDeviceClient::CallDisplayList(ThreadedDisplayList& list, const ShaderPropertySheet* properties)
{
    // The worker plays at most kMaxDisplayListDepth levels.
    if (m_RecordingDepth > 0 && 1 + list.GetDepth() > kMaxDisplayListDepth)
    {
        ErrorString("Display list nesting deeper than 4 levels is not supported");
        return;
    }
    if (m_RecordCommands)
    {
        // The command holds only an address. The extra reference keeps the list alive until it is
        // played, even if the caller releases its own straight away, as EndRecording does.
        list.Retain();
        if (m_RecordingDepth > 0)
        {
            // The recording list owns this reference from now on.
            m_CurrentContext->calledLists->push_back(&list);
            // The deepest list called so far is kept, and EndRecording adds one to it for the new
            // list's depth.
            if (list.GetDepth() > m_CurrentContext->callDepth)
                m_CurrentContext->callDepth = list.GetDepth();
        }
        WriteCommand(kGfxCommandCallDisplayList);
        WriteGfxPayload(*m_CommandStream, GfxCmdPointer{GfxPointerBits(&list)});
        // The values are resolved now, from the sheet and the client's built-in values as they
        // stand, and travel behind the command. Changes made after this call do not reach it.
        // Kinds follow in a fixed order and those of size 0 take no room, so the reader has to
        // skip them by the same sizes.
        for (int kind = 0; kind < kPatchKindCount; ++kind)
        {
            const size_t size = list.GetPatchBlockSize(kind);
            if (size != 0)
                list.ResolvePatches(kind, properties, m_BuiltinParamValues,
                                    (uint8_t*)m_CommandStream->GetWriteDataPointer(size, 4));
        }
        Publish();
    }
    else if (m_Worker != nullptr && m_RealDevice != nullptr)
    {
        const BuiltinShaderParamValues& builtins = m_RealDevice->GetBuiltinParamValues();
        dynamic_array<uint8_t> values(kMemTempAlloc);
        for (int kind = 0; kind < kPatchKindCount; ++kind)
        {
            const size_t size = list.GetPatchBlockSize(kind);
            if (size == 0)
                continue;
            values.resize_without_fill(size);
            list.ResolvePatches(kind, properties, builtins, values.data());
            list.ApplyPatches(kind, values.data());
        }
        m_Worker->PlayDisplayListNow(list);
    }
    // A list that bound no shaders leaves the caller's active stages alone; otherwise they become
    // what the list left behind, as if its commands had been issued here.
    if (list.GetShadersSet())
        memcpy(m_CurrentContext->activeStages, list.GetActiveStages(), sizeof(m_CurrentContext->activeStages));
    SetStereoRenderFlag(list.GetStereoFlag());
}
