/*
 * Takes graphics commands out of a threaded stream and runs them on the real device, normally on a
 * render thread of its own. ThreadEntry loops over ExecuteCommand, which reads an id and hands it
 * to RunCommand; the handler then reads that command's payload from the same stream, so reader and
 * recorder must agree byte for byte. Playing a display list swaps the current stream for the
 * list's own until its end marker is reached. Clients wait on semaphores for replies, presents and
 * fences, and program creation arrives through a separate queue. SetRealDevice must come before
 * Startup, and the quit command must have been recorded before a started worker is destroyed.
 */
#include "Runtime/GfxDevice/threaded/GfxDeviceWorker.h"

#include <stdio.h>
#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/AtomicContainers.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Threads/ThreadedStreamBuffer.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDevice/threaded/GfxDeviceClient.h"
#include "Runtime/GfxDevice/threaded/GfxCommands.h"
#include "Runtime/GfxDevice/threaded/ThreadedBuffer.h"
#include "Runtime/GfxDevice/threaded/ThreadedDisplayList.h"
#include "Runtime/GfxDevice/threaded/ThreadedStates.h"
#include "Runtime/GfxDevice/threaded/ThreadedVertexDeclarationCache.h"

namespace
{
    // Counts commands since the last release, not since the start: ReleaseRead zeroes the counter,
    // so a command that releases by itself puts the next batched release off. Handing bytes back
    // in batches saves doing it per command.
    const int kCommandsPerRelease = 128;
    // A client waiting for a reply (Finish, synchronous calls) spins this long before it
    // sleeps: the worker often answers within a batch's time, and on a loaded machine a
    // wake-up costs hundreds of microseconds.
    const double kReplySpinSeconds = 0.002;

    // The worker whose thread is the render thread, for the queries of GfxDeviceSetup.
    std::atomic<GfxDeviceWorker*> s_RenderThreadWorker{nullptr};

    // The stream hooks take no context: the worker of the calling thread.
    thread_local GfxDeviceWorker* t_Worker = nullptr;
    // Set to the main stream while ThreadEntry runs and null otherwise, which turns ReaderWaitHook
    // into a no-op on other threads.
    thread_local ThreadedStreamBuffer* t_WorkerStream = nullptr;

    // Lets the stream's reader do useful work while it polls: a true result means at least one
    // queued program request was served. On a thread that runs no worker it answers false.
    bool ReaderPollHook()
    {
        return t_Worker != nullptr && t_Worker->ServeRenderThreadRequests();
    }

    // The copy length is taken from the destination, so payload.values must hold at least as many
    // bytes as Matrix4x4f::m_Data.
    Matrix4x4f MatrixFrom(const GfxCmdMatrix& payload)
    {
        Matrix4x4f matrix;
        memcpy(matrix.m_Data, payload.values, sizeof(matrix.m_Data));
        return matrix;
    }

    // Maps the client's proxy to the device's buffer. A null proxy gives null, so an unbound index
    // buffer or vertex stream needs no special case in the callers. The real buffer exists only
    // once the proxy's create command has run, which the stream order ensures for later commands.
    GfxBuffer* RealBuffer(uint64_t bits)
    {
        ThreadedBuffer* proxy = GfxPointerFromBits<ThreadedBuffer>(bits);
        return proxy != nullptr ? proxy->GetRealBuffer() : nullptr;
    }
}

// The acquire load pairs with the release store in Startup: whoever sees the pointer also sees the
// fields written before it was published. Null while no threaded worker is registered.
GfxDeviceWorker* GetRenderThreadWorker()
{
    return s_RenderThreadWorker.load(std::memory_order_acquire);
}

// Starts nothing and touches no device. The inline limit is derived from the ring size with
// GetGfxInlineBlockLimit and must match the limit the recording side uses, because ReadBlock picks
// the encoding of a block by it. The fence counter starts at 0, a value DoInsertCPUFence never
// hands out.
GfxDeviceWorker::GfxDeviceWorker(ThreadedStreamBuffer* mainStream, size_t ringSize)
    : m_MainStream(mainStream), m_CurrentStream(mainStream), m_PlaybackLists(), m_PlaybackStreams(),
      m_PlaybackDepth(0), m_InlineLimit(GetGfxInlineBlockLimit(ringSize)),
      m_RealDevice(nullptr), m_OwnsRealDevice(false), m_Threaded(false), m_Quit(false), m_LastCommand(0),
      m_PendingCommandId(0), m_CommandsSinceRelease(0), m_CommandStartTotal(0), m_CommandWrapper(nullptr), m_Thread(nullptr),
      m_PresentSemaphore(new Semaphore()), m_FenceSemaphore(new Semaphore()), m_ReplySemaphore(new Semaphore()),
      m_CPUFence(0), m_RenderThreadRequests(CreateAtomicQueue()), m_UploadBuffer(kMemGfxThread)
{
}

// The thread is joined first because everything released below is also used by it. The join
// returns only after ThreadEntry has left its loop, which takes a quit command in the stream.
GfxDeviceWorker::~GfxDeviceWorker()
{
    if (m_Thread != nullptr)
    {
        m_Thread->WaitForExit(false);
        delete m_Thread;
        m_Thread = nullptr;
    }
    // Each level still playing holds one reference to its list. They are dropped innermost first:
    // with a depth of 2, level 1 goes and then level 0.
    for (int level = m_PlaybackDepth; level-- > 0;)
        m_PlaybackLists[level]->Release(kMemGfxDevice);
    // Playback streams are created the first time their level is reached, so levels never used are
    // still null here.
    for (ThreadedStreamBuffer*& stream : m_PlaybackStreams)
    {
        if (stream != nullptr)
            MORVA_DELETE(stream, kMemGfxThread);
        stream = nullptr;
    }
    // The exchange clears the registration only if it names this worker; another worker's
    // registration stays. It needs a local copy because a failed exchange overwrites its expected
    // value.
    GfxDeviceWorker* self = this;
    s_RenderThreadWorker.compare_exchange_strong(self, nullptr);
    // Requests nobody served still hold their requester: answer them with no program.
    while (AtomicNode* node = m_RenderThreadRequests->Dequeue())
    {
        // The result is written before the signal, and the request is not touched after it: once
        // woken, the requester may destroy the request. The node is separate memory and can be
        // deleted last.
        RenderThreadRequest* request = (RenderThreadRequest*)node->Data(0);
        *request->result = nullptr;
        request->done->Signal();
        DeleteAtomicNode(node);
    }
    DestroyAtomicQueue(m_RenderThreadRequests);
    if (m_OwnsRealDevice && m_RealDevice != nullptr)
    {
        // An owned device that is also the global one has to go through DestroyRealGfxDevice
        // rather than a plain delete, which would leave g_RealDevice pointing at freed memory.
        if (gfxdevice_detail::g_RealDevice == m_RealDevice)
            DestroyRealGfxDevice();
        else
            MORVA_DELETE(m_RealDevice, kMemGfxDevice);
    }
    delete m_PresentSemaphore;
    delete m_FenceSemaphore;
    delete m_ReplySemaphore;
}

// With owned set, the destructor destroys the device; otherwise the caller keeps that duty.
// Startup refuses to run while the device is null.
void GfxDeviceWorker::SetRealDevice(GfxDevice* device, bool owned)
{
    m_RealDevice = device;
    m_OwnsRealDevice = owned;
}

// Returns false without side effects when threading is not wanted, a thread already exists or
// there is no device. The worker then stays unthreaded, and state commands are taken to carry real
// state pointers instead of proxies.
bool GfxDeviceWorker::Startup(bool threaded)
{
    if (!threaded || m_Thread != nullptr || m_RealDevice == nullptr)
        return false;
    m_Thread = new Thread();
    m_Thread->SetName("MorvaGfxDeviceWorker");
    m_Thread->SetTemporaryAllocatorSize(0x40000);
    // The main thread gives the device up; the worker's first act is to take it.
    m_RealDevice->ReleaseThreadOwnership();
    // Flag and registration are set before Run, since the new thread may execute commands that
    // depend on them before Run has even returned here.
    m_Threaded = true;
    s_RenderThreadWorker.store(this, std::memory_order_release);
    // If the thread cannot start, each step above is undone, including the device ownership given
    // up just before, so the caller can go on using the device from its own thread.
    if (!m_Thread->Run(&ThreadEntry, this, 0, -1))
    {
        m_Threaded = false;
        s_RenderThreadWorker.store(nullptr, std::memory_order_release);
        delete m_Thread;
        m_Thread = nullptr;
        m_RealDevice->AcquireThreadOwnership();
        return false;
    }
    m_Thread->SetPriority(kThreadPriorityNormal);
    return true;
}

// False on every thread for an unthreaded worker, even on the one that executes its commands.
bool GfxDeviceWorker::IsWorkerThread() const
{
    return m_Threaded && t_Worker == this;
}

void* GfxDeviceWorker::ThreadEntry(void* data)
{
    GfxDeviceWorker& worker = *(GfxDeviceWorker*)data;
    // The thread locals come before the hooks, because the hooks get no context and find their
    // worker and stream through them.
    t_Worker = &worker;
    t_WorkerStream = worker.m_MainStream;
    worker.m_MainStream->SetReaderWaitHook(&GfxDeviceWorker::ReaderWaitHook);
    worker.m_MainStream->SetReaderPollHook(&ReaderPollHook);

    GfxDevice& device = *worker.m_RealDevice;
    // Ownership has to be taken before the first device call. Startup released it on the other
    // thread before launching this one.
    device.AcquireThreadOwnership();
    SetRealGfxDeviceOwnerThread();
    if (device.IsThreadable())
        static_cast<GfxThreadableDevice&>(device).ReservedThreadableHook(true);

    // Periodic release makes sense only for a ring whose writer can run out of space, so other
    // stream modes skip the counting below.
    const bool ring = worker.m_MainStream->GetMode() == ThreadedStreamBuffer::kModeThreaded;
    while (!worker.m_Quit)
    {
        worker.ExecuteCommand();
        // Besides giving space back, this serves queued program requests, so requesters also make
        // progress while the stream keeps the reader too busy to poll.
        if (ring && ++worker.m_CommandsSinceRelease >= kCommandsPerRelease)
        {
            worker.ReleaseRead();
            worker.ServeRenderThreadRequests();
        }
    }
    t_WorkerStream = nullptr;
    t_Worker = nullptr;
    return nullptr;
}

// Before the reader sleeps it hands back what it consumed: a writer waiting for space
// must not wait on a reader that waits for it. A writer that sleeps publishes the part of
// a command it has written, so the reader may sleep inside a command: it then hands back
// only what came before that command, whose blocks it holds in place.
void GfxDeviceWorker::ReaderWaitHook(bool aboutToSleep)
{
    // For example, if the running command began at read total 4096 and its payload has been read
    // up to 5000, only the bytes before 4096 go back. Pointers the handler took into its own
    // payload therefore stay valid across the sleep.
    if (aboutToSleep && t_WorkerStream != nullptr && t_Worker != nullptr)
        t_WorkerStream->ReadReleaseDataUpTo(t_Worker->m_CommandStartTotal);
}

// [SECTION] Commands
void GfxDeviceWorker::ExecuteCommand()
{
    // Only the ring's commands: a list's bytes are not handed back.
    if (m_PlaybackDepth == 0)
        m_CommandStartTotal = m_CurrentStream->GetReadTotal();
    // Read after the start position was noted, so the id itself counts as part of the command and
    // is held back with it.
    const uint32_t id = m_CurrentStream->ReadValueType<uint32_t>();
    // Kept in a member because the wrapper's callback receives nothing but one pointer;
    // RunCommandThunk picks the id up from here.
    m_PendingCommandId = id;
    if (m_CommandWrapper != nullptr)
        m_CommandWrapper(&RunCommandThunk, this);
    else
        RunCommand(id);
    // Updated after the command ran, so an error reported inside RunCommand can name the command
    // before the failing one.
    m_LastCommand = id;
}

void GfxDeviceWorker::RunCommandThunk(void* data)
{
    GfxDeviceWorker& worker = *(GfxDeviceWorker*)data;
    worker.RunCommand(worker.m_PendingCommandId);
}

// Ends the validity of pointers into the ring, so a handler may call this only when it no longer
// needs data it read in place. While a list plays, just the counter is reset; the ring's bytes go
// back when the outermost list ends.
void GfxDeviceWorker::ReleaseRead()
{
    // A display list's bytes are not the ring's: nothing to hand back while one plays.
    if (m_PlaybackDepth == 0)
        m_CurrentStream->ReadReleaseData();
    m_CommandsSinceRelease = 0;
}

// [SECTION] Display lists
void GfxDeviceWorker::PushPlayback(ThreadedDisplayList* list)
{
    // The caller's reference passes to this method whether or not the list is played: refused
    // lists are released here, accepted ones in DoEndRecording. Callers must not release it
    // themselves.
    if (m_PlaybackDepth >= kMaxDisplayListDepth)
    {
        // Refused when recorded; a list that still gets here is not played.
        ErrorString("Display list nesting deeper than 4 levels is not supported");
        list->Release(kMemGfxDevice);
        return;
    }
    // One stream object per level is kept and reused, so repeated plays do not allocate a new one;
    // Destroy drops the previous list's view before the next is set up.
    ThreadedStreamBuffer*& stream = m_PlaybackStreams[m_PlaybackDepth];
    if (stream == nullptr)
        stream = MORVA_NEW(ThreadedStreamBuffer, kMemGfxThread)();
    else
        stream->Destroy();
    // The stream reads the list's recorded bytes. The reference stored in m_PlaybackLists keeps
    // the list alive until its end marker has been executed.
    stream->CreateReadOnly(list->GetData().data(), list->GetData().size());
    m_PlaybackLists[m_PlaybackDepth] = list;
    m_CurrentStream = stream;
    // From here ExecuteCommand reads from the list. Nothing is run in this method: the commands
    // are executed by whichever loop called ExecuteCommand.
    ++m_PlaybackDepth;
}

void GfxDeviceWorker::DoCallDisplayList()
{
    // Bound to the calling stream. The pointer and all patch blocks must be read from it before
    // PushPlayback switches m_CurrentStream, or the caller's stream would resume in the middle of
    // this command.
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    ThreadedDisplayList* list = GfxPointerFromBits<ThreadedDisplayList>(ReadGfxPayload<GfxCmdPointer>(stream).value);
    for (int kind = 0; kind < kPatchKindCount; ++kind)
    {
        // A kind without patches has no block in the stream, so nothing is read for it. The others
        // follow in ascending kind order, each exactly as long as the list says.
        const size_t size = list->GetPatchBlockSize(kind);
        if (size != 0)
            list->ApplyPatches(kind, (const uint8_t*)stream.GetReadDataPointer(size, 4));
    }
    // A call from inside a list: the enclosing list keeps its own reference, so every play
    // takes one of its own, dropped at the inner EndRecording. From the live stream the
    // command carries the reference its Call took.
    if (m_PlaybackDepth > 0)
        list->Retain();
    PushPlayback(list);
}

// Pops one level. Ending the second of two nested lists takes the depth from 2 to 1 and resumes
// the stream of level 0; ending that one takes it to 0 and resumes the main stream, just after the
// call command.
void GfxDeviceWorker::DoEndRecording()
{
    if (m_PlaybackDepth == 0)
        return;  // a stray marker in the live stream
    --m_PlaybackDepth;
    ThreadedDisplayList* list = m_PlaybackLists[m_PlaybackDepth];
    m_PlaybackLists[m_PlaybackDepth] = nullptr;
    m_CurrentStream = m_PlaybackDepth > 0 ? m_PlaybackStreams[m_PlaybackDepth - 1] : m_MainStream;
    // Comes after the switch of streams, as this may be the last reference and the list's bytes
    // must no longer be the current input.
    list->Release(kMemGfxDevice);
    // Releases were suppressed during playback, so the ring bytes of the call and its patches are
    // handed back here in one go.
    if (m_PlaybackDepth == 0 && m_Threaded)
        m_CurrentStream->ReadReleaseData();
}

// Runs a list to its end on the calling thread, nested lists included. The extra reference
// balances the one dropped by the end marker, so the caller's own survives. If PushPlayback
// refuses the list, it drops that reference and the depth still equals base, so the loop does not
// run. The list must finish with an end marker, or the loop would read beyond its data.
void GfxDeviceWorker::PlayDisplayListNow(ThreadedDisplayList& list)
{
    list.Retain();
    const int base = m_PlaybackDepth;
    PushPlayback(&list);
    while (m_PlaybackDepth > base)
        ExecuteCommand();
}

// One signal for each command flagged as replying; WaitForReply consumes one per call, so the
// client has to wait exactly once per such command.
void GfxDeviceWorker::Reply()
{
    m_ReplySemaphore->Signal();
}

// Every handler must consume its payload completely, even when it then ignores it: the next id is
// read from wherever this one stops. The stream reference is taken at entry, so it still names the
// stream the command came from if the handler changes the current one.
void GfxDeviceWorker::RunCommand(uint32_t id)
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    GfxDevice& device = *m_RealDevice;
    switch (id)
    {
        case kGfxCommandInvalidateState: device.InvalidateState(); break;
        case kGfxCommandSetMaxBufferedFrames: device.SetMaxBufferedFrames((int)ReadGfxPayload<GfxCmdU32>(stream).value); break;
        case kGfxCommandClear:
        {
            const GfxCmdClear clear = ReadGfxPayload<GfxCmdClear>(stream);
            ColorRGBAf color;
            color.r = clear.color[0];
            color.g = clear.color[1];
            color.b = clear.color[2];
            color.a = clear.color[3];
            device.Clear(clear.flags, color, clear.depth, clear.stencil);
            break;
        }
        case kGfxCommandSetInvertCulling: device.SetInvertCulling(ReadGfxPayload<GfxCmdU32>(stream).value != 0); break;
        case kGfxCommandSetForceCullMode: device.SetForceCullMode((int)ReadGfxPayload<GfxCmdU32>(stream).value); break;
        case kGfxCommandSetInvertProjectionMatrix:
            device.SetInvertProjectionMatrix(ReadGfxPayload<GfxCmdU32>(stream).value != 0);
            break;
        case kGfxCommandBlendBarrier: device.BlendBarrier(); break;
        case kGfxCommandCreateBlendState:
        {
            ThreadedBlendState* proxy = GfxPointerFromBits<ThreadedBlendState>(ReadGfxPayload<GfxCmdPointer>(stream).value);
            // The real state is stored in the proxy on this thread, and later set commands read it
            // on this thread too, so stream order alone guarantees it is there when needed.
            proxy->real = device.CreateBlendState(proxy->sourceState);
            break;
        }
        case kGfxCommandCreateDepthState:
        {
            ThreadedDepthState* proxy = GfxPointerFromBits<ThreadedDepthState>(ReadGfxPayload<GfxCmdPointer>(stream).value);
            proxy->real = device.CreateDepthState(proxy->sourceState);
            break;
        }
        case kGfxCommandCreateStencilState:
        {
            ThreadedStencilState* proxy =
                GfxPointerFromBits<ThreadedStencilState>(ReadGfxPayload<GfxCmdPointer>(stream).value);
            proxy->real = device.CreateStencilState(proxy->sourceState);
            break;
        }
        case kGfxCommandCreateRasterState:
        {
            ThreadedRasterState* proxy =
                GfxPointerFromBits<ThreadedRasterState>(ReadGfxPayload<GfxCmdPointer>(stream).value);
            proxy->real = device.CreateRasterState(proxy->sourceState);
            break;
        }
        case kGfxCommandSetBlendState:
        {
            const uint64_t bits = ReadGfxPayload<GfxCmdPointer>(stream).value;
            ThreadedBlendState* proxy = GfxPointerFromBits<ThreadedBlendState>(bits);
            // Unthreaded, the payload holds the device's own state and must not be dereferenced as
            // a proxy. Threaded, it holds a proxy whose real state is used, with null passed on as
            // null. The depth, raster and stencil cases follow the same rule.
            device.SetBlendState(!m_Threaded ? GfxPointerFromBits<DeviceBlendState>(bits)
                                 : proxy != nullptr ? proxy->real : nullptr);
            break;
        }
        case kGfxCommandSetDepthState:
        {
            const uint64_t bits = ReadGfxPayload<GfxCmdPointer>(stream).value;
            ThreadedDepthState* proxy = GfxPointerFromBits<ThreadedDepthState>(bits);
            device.SetDepthState(!m_Threaded ? GfxPointerFromBits<DeviceDepthState>(bits)
                                 : proxy != nullptr ? proxy->real : nullptr);
            break;
        }
        case kGfxCommandSetRasterState:
        {
            const uint64_t bits = ReadGfxPayload<GfxCmdPointer>(stream).value;
            ThreadedRasterState* proxy = GfxPointerFromBits<ThreadedRasterState>(bits);
            device.SetRasterState(!m_Threaded ? GfxPointerFromBits<DeviceRasterState>(bits)
                                  : proxy != nullptr ? proxy->real : nullptr);
            break;
        }
        case kGfxCommandSetStencilState:
        {
            const GfxCmdPointerU32 payload = ReadGfxPayload<GfxCmdPointerU32>(stream);
            ThreadedStencilState* proxy = GfxPointerFromBits<ThreadedStencilState>(payload.pointer);
            device.SetStencilState(!m_Threaded ? GfxPointerFromBits<DeviceStencilState>(payload.pointer)
                                   : proxy != nullptr ? proxy->real : nullptr,
                                   (int)payload.value);
            break;
        }
        case kGfxCommandSetSRGBWrite: device.SetSRGBWrite(ReadGfxPayload<GfxCmdU32>(stream).value != 0); break;
        case kGfxCommandSetWorldMatrix: device.SetWorldMatrix(MatrixFrom(ReadGfxPayload<GfxCmdMatrix>(stream))); break;
        case kGfxCommandSetViewMatrix: device.SetViewMatrix(MatrixFrom(ReadGfxPayload<GfxCmdMatrix>(stream))); break;
        case kGfxCommandSetProjectionMatrix:
            device.SetProjectionMatrix(MatrixFrom(ReadGfxPayload<GfxCmdMatrix>(stream)));
            break;
        case kGfxCommandUpdateViewProjectionMatrix: device.UpdateViewProjectionMatrix(); break;
        case kGfxCommandSetOddNegativeScale: device.SetOddNegativeScale(ReadGfxPayload<GfxCmdU32>(stream).value != 0); break;
        case kGfxCommandSetViewport: device.SetViewport(ReadGfxPayload<GfxCmdRect>(stream).rect); break;
        case kGfxCommandSetScissorRect: device.SetScissorRect(ReadGfxPayload<GfxCmdRect>(stream).rect); break;
        case kGfxCommandDisableScissor: device.DisableScissor(); break;
        case kGfxCommandSetTextures:
        {
            const GfxCmdSetTextures payload = ReadGfxPayload<GfxCmdSetTextures>(stream);
            // The bindings are used where they lie in the stream, so the device call has to finish
            // before these bytes are released.
            const void* bindings = ReadGfxInlineBlock(stream, (size_t)payload.count * sizeof(GfxTextureBinding));
            device.SetTextures((int)payload.stage, (int)payload.count, (const GfxTextureBinding*)bindings);
            break;
        }
        case kGfxCommandSetTextureParams:
        {
            const GfxCmdTextureParams p = ReadGfxPayload<GfxCmdTextureParams>(stream);
            device.SetTextureParams((TextureID)p.texture, (int)p.dimension, (int)p.filter, (int)p.wrap,
                                    (int)p.anisoLevel, p.mipBias, p.hasMipMaps != 0, (int)p.colorSpace,
                                    (int)p.compareMode);
            break;
        }
        case kGfxCommandReleaseThreadSharedObject:
        {
            const GfxCmdPointerU32 p = ReadGfxPayload<GfxCmdPointerU32>(stream);
            device.ReleaseThreadSharedObject(GfxPointerFromBits<ThreadSharedObject>(p.pointer),
                                             (MemLabelIdentifier)p.value);
            break;
        }
        case kGfxCommandReleaseThreadSharedTextureData:
            device.ReleaseThreadSharedTextureData(
                GfxPointerFromBits<ThreadSharedObject>(ReadGfxPayload<GfxCmdPointer>(stream).value));
            break;
        case kGfxCommandReleaseThreadSharedScratch:
            device.ReleaseThreadSharedScratch(
                GfxPointerFromBits<ThreadSharedObject>(ReadGfxPayload<GfxCmdPointer>(stream).value));
            break;
        case kGfxCommandSetShadersMainThread: DoSetShaders(); break;
        case kGfxCommandSetConstantBufferInfo:
        {
            const GfxCmdConstantBufferInfo payload = ReadGfxPayload<GfxCmdConstantBufferInfo>(stream);
            // Without data the block is absent from the stream and must not be read. With data,
            // ReadBlock returns either a pointer into the stream or m_UploadBuffer.
            const void* data = payload.hasData != 0 ? ReadBlock((size_t)payload.size) : nullptr;
            device.SetConstantBufferInfo((int)payload.nameId, (int)payload.size, data);
            // Freed only after the device call, since data may point into it. Letting the memory
            // go each time keeps one large upload from pinning its size for the worker's lifetime.
            m_UploadBuffer.free_memory();
            break;
        }
        case kGfxCommandSetWireframe: device.SetWireframe(ReadGfxPayload<GfxCmdU32>(stream).value != 0); break;
        case kGfxCommandSetGlobalDepthBias:
        {
            const GfxCmdFloat2 payload = ReadGfxPayload<GfxCmdFloat2>(stream);
            device.SetGlobalDepthBias(payload.a, payload.b);
            break;
        }
        case kGfxCommandSetSinglePassStereo: device.SetSinglePassStereo((int)ReadGfxPayload<GfxCmdU32>(stream).value); break;
        case kGfxCommandCreateBuffer:
        {
            const GfxCmdCreateBuffer payload = ReadGfxPayload<GfxCmdCreateBuffer>(stream);
            ThreadedBuffer* proxy = GfxPointerFromBits<ThreadedBuffer>(payload.proxy);
            // The payload carries no size: the length comes from the proxy's description, which
            // therefore has to match what was recorded.
            const void* data = payload.hasData != 0 ? ReadUpload(payload.flags, (size_t)proxy->GetDesc().size) : nullptr;
            proxy->SetRealBuffer(device.CreateBuffer(proxy->GetDesc(), data, payload.flags));
            m_UploadBuffer.free_memory();
            break;
        }
        case kGfxCommandDeleteBuffer:
            DestroyThreadedBuffer(GfxPointerFromBits<ThreadedBuffer>(ReadGfxPayload<GfxCmdPointer>(stream).value), &device);
            break;
        case kGfxCommandUpdateBuffer:
        {
            const GfxCmdUpdateBuffer payload = ReadGfxPayload<GfxCmdUpdateBuffer>(stream);
            ThreadedBuffer* proxy = GfxPointerFromBits<ThreadedBuffer>(payload.proxy);
            const void* data = payload.hasData != 0 ? ReadUpload(payload.flags, (size_t)proxy->GetDesc().size) : nullptr;
            device.UpdateBuffer(proxy->GetRealBuffer(), data, payload.flags);
            m_UploadBuffer.free_memory();
            break;
        }
        case kGfxCommandEndBufferWrite: DoEndBufferWrite(); break;
        case kGfxCommandDrawBuffers: DoDrawBuffers(); break;
        case kGfxCommandBeginFrame: device.BeginFrame(); break;
        case kGfxCommandEndFrame: device.EndFrame(); break;
        case kGfxCommandPresentFrameToDisplay: DoPresent(); break;
        case kGfxCommandFlush: device.Flush(); break;
        case kGfxCommandFinish: device.Finish(); break;
        case kGfxCommandInsertCPUFence: DoInsertCPUFence(); break;
        case kGfxCommandSynchronizeStats:
        {
            // CopyFrameStats reads the same struct from the client's thread; the lock keeps it
            // from seeing a half-written copy.
            Mutex::AutoLock lock(m_StatsMutex);
            m_FrameStats = device.GetFrameStats();
            break;
        }
        case kGfxCommandAsyncResourceUpload:
        {
            const GfxCmdAsyncUpload upload = ReadGfxPayload<GfxCmdAsyncUpload>(stream);
            device.AsyncResourceUpload((int)upload.timeSliceMs, (int)upload.bufferSizeMB, upload.persistentBuffer != 0);
            break;
        }
        case kGfxCommandSyncAsyncResourceUpload:
        {
            const GfxCmdSyncAsyncUpload wait = ReadGfxPayload<GfxCmdSyncAsyncUpload>(stream);
            device.SyncAsyncResourceUpload(reinterpret_cast<void*>((uintptr_t)wait.command), wait.generation,
                                           (int)wait.bufferSizeMB);
            break;
        }
        case kGfxCommandQuit:
            // The device goes back before the reply: the main thread may use it at once.
            device.ReleaseThreadOwnership();
            // Only ends the loop in ThreadEntry after this command returns, so the flag handling
            // at the end of RunCommand still takes place.
            m_Quit = true;
            break;
        // Named from the client's side: the client acquires, so the worker releases.
        case kGfxCommandAcquireThreadOwnership: device.ReleaseThreadOwnership(); break;
        case kGfxCommandReleaseThreadOwnership:
            device.AcquireThreadOwnership();
            SetRealGfxDeviceOwnerThread();
            break;
        // Carries no payload; the work itself sits in the request queue. The queue may already be
        // empty because the poll hook or the periodic release got there first, and then nothing
        // happens.
        case kGfxCommandCreateGpuProgram: ServeRenderThreadRequests(); break;
        case kGfxCommandDestroyGpuProgram:
            device.DestroyGpuProgram(GfxPointerFromBits<GpuProgram>(ReadGfxPayload<GfxCmdPointer>(stream).value));
            break;
        case kGfxCommandDeleteTexture: device.DeleteTexture((TextureID)ReadGfxPayload<GfxCmdU32>(stream).value); break;
        case kGfxCommandUploadTexture2D:
        {
            const GfxCmdUploadTexture2D p = ReadGfxPayload<GfxCmdUploadTexture2D>(stream);
            const void* data = ReadUpload(p.uploadFlags, p.size);
            device.UploadTexture2D((TextureID)p.texture, (const uint8_t*)data, p.size, (int)p.width, (int)p.height,
                                   (int)p.format, (int)p.mipCount, p.uploadFlags, (int)p.colorSpace);
            m_UploadBuffer.free_memory();
            break;
        }
        case kGfxCommandUploadTextureCubeArray:
        {
            const GfxCmdUploadTextureCubeArray p = ReadGfxPayload<GfxCmdUploadTextureCubeArray>(stream);
            // The client checked the product against kGfxMaxUploadSize before recording.
            const size_t size = (size_t)(p.faceSize * p.cubeCount * 6u);
            // The size covers six faces per cube: a faceSize of 1024 with 2 cubes gives 1024 * 2 *
            // 6 = 12288 bytes.
            const void* data = ReadUpload(p.uploadFlags, size);
            device.UploadTextureCubeArray((TextureID)p.texture, (const uint8_t*)data, (size_t)p.faceSize, (int)p.width,
                                          (int)p.cubeCount, (int)p.format, (int)p.mipCount, p.uploadFlags,
                                          (int)p.colorSpace);
            m_UploadBuffer.free_memory();
            break;
        }
        case kGfxCommandSetComputeBufferData:
        {
            const GfxCmdComputeData p = ReadGfxPayload<GfxCmdComputeData>(stream);
            // This block is streamed whatever its size, unlike those read through ReadBlock, so
            // the inline limit plays no part here.
            m_UploadBuffer.resize_without_fill((size_t)p.size);
            ReadGfxStreamedBlock(stream, m_UploadBuffer.data(), (size_t)p.size);
            device.SetComputeBufferData((ComputeBufferID)p.buffer, m_UploadBuffer.data(), (size_t)p.size);
            m_UploadBuffer.free_memory();
            break;
        }
        case kGfxCommandGetComputeBufferData:
        {
            const GfxCmdGetComputeData p = ReadGfxPayload<GfxCmdGetComputeData>(stream);
            // The device writes straight to the address in the payload, so that memory has to stay
            // valid until this command has run.
            device.GetComputeBufferData((ComputeBufferID)p.buffer, GfxPointerFromBits<void>(p.second), (size_t)p.third);
            break;
        }
        case kGfxCommandSetRenderTargetsImpl:
        {
            // The surfaces are replaced in a local copy, not in the recorded bytes: a display list
            // that is played again must find what was recorded.
            RenderTargetSetup setup = ReadGfxPayload<RenderTargetSetup>(stream);
            SubstituteRealSurfaces(setup, device);
            SetRenderTargets(device, setup);
            break;
        }
        case kGfxCommandSetDynamicVBOFrame: device.SetDynamicVBOFrame(ReadGfxPayload<GfxCmdU32>(stream).value); break;
        case kGfxCommandCallDisplayList: DoCallDisplayList(); break;
        case kGfxCommandEndRecording: DoEndRecording(); break;
        default:
        {
            // Resource commands are handled in a method of their own. When it accepts the id, the
            // flag handling below applies as for any other command.
            if (RunResourceCommand(id))
                break;
            // Reserved ids and commands this worker has no handler for.
            char message[96];
            snprintf(message, sizeof(message), "Gfx command not handled: %d (Last command: %d)", (int)id,
                     (int)m_LastCommand);
            ErrorString(message);
            return;
        }
    }

    // Space is released before the reply is sent, so a client woken by it can record again without
    // first waiting for room.
    const uint32_t flags = GetGfxCommandFlags(id);
    if ((flags & kGfxCommandReleasesRead) != 0)
        ReleaseRead();
    if ((flags & kGfxCommandReplies) != 0)
        Reply();
}

// Bit 0 of flags selects the encoding: set, the stream holds a pointer to the data; clear, it
// holds the data itself, which is gathered in m_UploadBuffer. In the second case the result lives
// until the caller frees that buffer after its device call.
const void* GfxDeviceWorker::ReadUpload(uint32_t flags, size_t size)
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    if ((flags & 1u) != 0)
    {
        const void* data = GfxPointerFromBits<const void>(ReadGfxPayload<GfxCmdPointer>(stream).value);
        // The data lies outside the stream, so the ring space can go back before the possibly long
        // device upload instead of after it.
        ReleaseRead();
        return data;
    }
    // An empty upload has no block in the stream, so nothing is read and the device gets null.
    if (size == 0)
        return nullptr;
    m_UploadBuffer.resize_without_fill(size);
    ReadGfxStreamedBlock(stream, m_UploadBuffer.data(), size);
    return m_UploadBuffer.data();
}

// The client refuses more streams than the array holds; records past it are consumed.
uint32_t GfxDeviceWorker::ReadVertexStreams(uint32_t count, uint32_t rangeCount, VertexStreamSource* streams,
                                            const DrawBuffersRange** ranges)
{
    // Stream records and draw ranges lie in one contiguous block, records first. For 2 streams and
    // 3 ranges that is 2 records followed directly by 3 ranges.
    const size_t bytes = (size_t)count * sizeof(GfxCmdVertexStream) + (size_t)rangeCount * sizeof(DrawBuffersRange);
    // Leaves *ranges untouched, so the caller has to initialise it to null.
    if (bytes == 0)
        return 0;
    const uint8_t* in = (const uint8_t*)m_CurrentStream->GetReadDataPointer(bytes, 8);
    const GfxCmdVertexStream* records = (const GfxCmdVertexStream*)in;
    const uint32_t kept = count <= (uint32_t)kGfxMaxVertexStreams ? count : (uint32_t)kGfxMaxVertexStreams;
    for (uint32_t i = 0; i < kept; ++i)
        streams[i] = VertexStreamSource{RealBuffer(records[i].buffer), records[i].stride};
    // The offset uses count, not kept, because ranges start after all recorded streams, including
    // those beyond the array. The pointer refers to the stream itself and is good only until the
    // bytes are released.
    if (ranges != nullptr)
        *ranges = rangeCount != 0 ? (const DrawBuffersRange*)(in + count * sizeof(GfxCmdVertexStream)) : nullptr;
    return kept;
}

// A block of exactly the limit is still read in place; one byte more and it arrives in pieces that
// are joined in m_UploadBuffer. Callers can free that buffer in both cases once they are done with
// the data.
const void* GfxDeviceWorker::ReadBlock(size_t size)
{
    if (size <= m_InlineLimit)
        return ReadGfxInlineBlock(*m_CurrentStream, size);
    m_UploadBuffer.resize_without_fill(size);
    ReadGfxStreamedBlock(*m_CurrentStream, m_UploadBuffer.data(), size);
    return m_UploadBuffer.data();
}

void GfxDeviceWorker::DoSetShaders()
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    const uint32_t stageMask = ReadGfxPayload<GfxCmdShaders>(stream).stageMask;
    GpuProgram* programs[kGfxShaderStageSlots];
    const GpuProgramParameters* parameters[kGfxShaderStageSlots];
    const uint8_t* values[kGfxShaderStageSlots];
    for (int stage = 0; stage < kGfxShaderStageSlots; ++stage)
    {
        programs[stage] = nullptr;
        parameters[stage] = nullptr;
        values[stage] = nullptr;
        // Only stages in the mask have an entry. With a mask of 5, the entries of slots 0 and 2
        // follow each other in the stream, and slot 1 keeps its null pointers.
        if ((stageMask & (1u << stage)) == 0)
            continue;
        const GfxCmdShaderStage entry = ReadGfxPayload<GfxCmdShaderStage>(stream);
        programs[stage] = GfxPointerFromBits<GpuProgram>(entry.program);
        parameters[stage] = GfxPointerFromBits<const GpuProgramParameters>(entry.parameters);
        // A stage flagged as a zero block has no values in the stream; reading some would swallow
        // the next entry. Other stages point into the stream, which holds this command's bytes in
        // place until it is done.
        values[stage] = (entry.flags & kGfxShaderStageZeroBlock) != 0
                            ? g_GfxZeroBlock
                            : (const uint8_t*)ReadGfxInlineBlock(stream, entry.size);
    }
    // Tested only after the whole payload was read, so the stream stays in step even when the
    // device takes no threadable shaders.
    if (m_RealDevice->IsThreadable())
        static_cast<GfxThreadableDevice*>(m_RealDevice)->SetShadersThreadable(programs, parameters, values);
    m_RealDevice->ClearBuiltinDirtyFlags();
}

void GfxDeviceWorker::DoEndBufferWrite()
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    const GfxCmdEndBufferWrite p = ReadGfxPayload<GfxCmdEndBufferWrite>(stream);
    GfxBuffer* buffer = RealBuffer(p.proxy);
    // Read before the range is checked: a refused write must still consume its block, or the
    // following id would be read from the middle of the data.
    const void* data = ReadBlock((size_t)p.size);

    // With a buffer of 256 bytes and an offset of 200, a size of 56 just fits, while 100 is
    // refused because 256 - 200 = 56 is less than 100. The subtraction is reached only when offset
    // is no larger than the buffer, so it cannot go below zero.
    const uint64_t bufferSize = buffer != nullptr ? buffer->GetDesc().size : 0;
    // Each comparison on its own, so offset + size cannot wrap past the check.
    if (buffer == nullptr || bufferSize < p.offset || bufferSize < p.size || bufferSize - p.offset < p.size)
    {
        ErrorString("Illegal offset/size in BeginBufferWrite()");
    }
    else if (void* target = m_RealDevice->BeginBufferWrite(buffer, (size_t)p.offset, (size_t)p.size))
    {
        // Reached only if the device returned memory to write to; on null the data is dropped and
        // EndBufferWrite is not called.
        memcpy(target, data, (size_t)p.size);
        m_RealDevice->EndBufferWrite(buffer, (size_t)p.size);
    }
    m_UploadBuffer.free_memory();
}

void GfxDeviceWorker::DoDrawBuffers()
{
    ThreadedStreamBuffer& stream = *m_CurrentStream;
    const GfxCmdDrawBuffers p = ReadGfxPayload<GfxCmdDrawBuffers>(stream);
    // Zeroed so that slots beyond the recorded count hold null buffers, and ranges starts as null
    // because ReadVertexStreams may return without setting it.
    VertexStreamSource streams[kGfxMaxVertexStreams] = {};
    const DrawBuffersRange* ranges = nullptr;
    const uint32_t streamCount = ReadVertexStreams(p.streamCount, p.rangeCount, streams, &ranges);
    ThreadedVertexDeclaration* proxy = GfxPointerFromBits<ThreadedVertexDeclaration>(p.declaration);
    // The real declaration is looked up through the proxy with the real device, here on the
    // executing thread; a draw without a declaration passes null.
    VertexDeclaration* declaration = proxy != nullptr ? proxy->GetRealDeclaration(*m_RealDevice) : nullptr;
    m_RealDevice->DrawBuffers(RealBuffer(p.indexBuffer), streams, (int)streamCount, ranges, (int)p.rangeCount,
                              declaration, p.channelMask);
}

void GfxDeviceWorker::DoPresent()
{
    const GfxCmdPresent p = ReadGfxPayload<GfxCmdPresent>(*m_CurrentStream);
    // The value -1 presents the frame as a whole, kGfxPresentByVRProvider presents nothing here,
    // and other values name a single display.
    if (p.display == -1)
        m_RealDevice->PresentFrame(-1);
    else if (p.display != kGfxPresentByVRProvider)
        m_RealDevice->PresentFrameToDisplay(p.display);
    // Independent of the branch above: a client in WaitForPresent is woken even when the device
    // presented nothing.
    if ((p.signal & 1u) != 0)
        m_PresentSemaphore->Signal();
}

void GfxDeviceWorker::DoInsertCPUFence()
{
    // Space first: a client waiting for the fence may be about to record more.
    ReleaseRead();
    // The number skips 0 when it wraps: after 0xFFFFFFFF the sum is 0 and becomes 1, so 0 keeps
    // meaning that no fence has been passed yet.
    uint32_t fence = m_CPUFence.load(std::memory_order_relaxed) + 1;
    if (fence == 0)
        fence = 1;
    // Stored before the signal, so a client that wakes up finds the new number.
    m_CPUFence.store(fence, std::memory_order_release);
    m_FenceSemaphore->Signal();
}

// [SECTION] What the client waits for
void GfxDeviceWorker::WaitForPresent()
{
    m_PresentSemaphore->Wait();
}

// Spins for up to 2 ms before sleeping, which suits short replies; one call uses up one reply.
void GfxDeviceWorker::WaitForReply()
{
    m_ReplySemaphore->WaitSpinning(kReplySpinSeconds);
}

// Waits for one fence signal and compares no numbers, so one call belongs to each inserted fence.
void GfxDeviceWorker::WaitForFence()
{
    m_FenceSemaphore->Wait();
}

// Delivers the values of the last kGfxCommandSynchronizeStats that ran, not the device's current
// ones.
void GfxDeviceWorker::CopyFrameStats(GfxDeviceStats& destination)
{
    Mutex::AutoLock lock(m_StatsMutex);
    destination = m_FrameStats;
}

// Only the pointer is queued, so the request, its source and its output must stay alive until done
// is signalled. It is served at the worker's next drain of the queue: on a poll, at a periodic
// release or by kGfxCommandCreateGpuProgram.
void GfxDeviceWorker::EnqueueRenderThreadRequest(RenderThreadRequest* request)
{
    AtomicNode* node = NewAtomicNode();
    node->SetData(0, request);
    m_RenderThreadRequests->Enqueue(node);
}

// Must run on the thread that owns the device, since programs are created on it directly. The
// queue is drained until empty, so requests added during a slow creation are served in the same
// call.
bool GfxDeviceWorker::ServeRenderThreadRequests()
{
    bool served = false;
    while (AtomicNode* node = m_RenderThreadRequests->Dequeue())
    {
        RenderThreadRequest* request = (RenderThreadRequest*)node->Data(0);
        *request->result = m_RealDevice->CreateGpuProgram(request->programType, request->source, request->sourceSize,
                                                          *request->output);
        // Last use of the request: its owner may free it as soon as the signal arrives, so the
        // result has to be stored before.
        request->done->Signal();
        DeleteAtomicNode(node);
        served = true;
    }
    return served;
}
