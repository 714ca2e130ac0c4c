#pragma once
// [SECTION] GfxDeviceWorker: the render thread that replays the client's commands.
// The worker reads the command stream of a GfxDeviceClient and performs each command on
// the real device, strictly in stream order. It runs on its own thread,
// "MorvaGfxDeviceWorker", when rendering is threaded; the client waits on its three
// semaphores (present, CPU fence, reply), which only the worker signals. GPU programs are
// made on the render thread through RenderThreadRequests that any thread may queue.
//
//   GfxDeviceWorker worker(&stream);
//   worker.SetRealDevice(&realDevice, false);
//   worker.Startup(true);              // starts the thread
//   ... the client records; Quit ends the thread ...
//
// The worker hands ring space back every 128 commands and after the commands that the
// command table marks, and also before it sleeps waiting for data, so a writer waiting for
// space never waits on a reader that is itself asleep.

#include <stddef.h>
#include <stdint.h>

#include <atomic>

#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/GfxDevice/GfxDevice.h"

class AtomicQueue;
class Semaphore;
class Thread;
class ThreadedStreamBuffer;
class ThreadedDisplayList;
struct CreateGpuProgramOutput;
class GpuProgram;

// One GPU program to make on the render thread; the requester waits on done.
struct RenderThreadRequest
{
    int programType;
    const void* source;     // the requester's copy of the bytes
    size_t sourceSize;
    CreateGpuProgramOutput* output;
    GpuProgram** result;
    Semaphore* done;
};

class GfxDeviceWorker
{
public:
    // Runs one command: the worker calls run(data) inside it (Metal wraps each command in
    // its autorelease pool). Null runs the command plainly.
    typedef void (*CommandWrapperHook)(void (*run)(void*), void* data);

    // ringSize: the main stream's size (the inline-block limit follows from it).
    GfxDeviceWorker(ThreadedStreamBuffer* mainStream, size_t ringSize);
    // Joins the thread (the client has sent Quit) and destroys an owned real device.
    ~GfxDeviceWorker();
    GfxDeviceWorker(const GfxDeviceWorker&) = delete;
    GfxDeviceWorker& operator=(const GfxDeviceWorker&) = delete;

    // The device the commands run on; owned: freed in the graphics-device label with the
    // worker.
    void SetRealDevice(GfxDevice* device, bool owned);
    GfxDevice* GetRealDevice() const { return m_RealDevice; }
    void SetCommandWrapperHook(CommandWrapperHook hook) { m_CommandWrapper = hook; }

    // Threaded: starts the render thread, which takes the real device and runs commands
    // until Quit. Not threaded: nothing runs (the client forwards).
    bool Startup(bool threaded);
    bool IsThreaded() const { return m_Threaded; }
    bool IsWorkerThread() const;
    const Thread* GetThread() const { return m_Thread; }

    // Reads and runs one command from the current stream.
    void ExecuteCommand();
    // Not threaded: plays list here and now, nested lists included.
    void PlayDisplayListNow(ThreadedDisplayList& list);
    // Display lists being played (0 in the main stream).
    int GetPlaybackDepth() const { return m_PlaybackDepth; }
    bool HasQuit() const { return m_Quit; }

    // [SECTION] What the client waits for
    void WaitForPresent();
    void WaitForReply();
    void WaitForFence();
    uint32_t GetCPUFence() const { return m_CPUFence.load(std::memory_order_acquire); }
    // The figures of the last SynchronizeStats the worker reached.
    void CopyFrameStats(GfxDeviceStats& destination);

    // Any thread: queued for the next time the worker serves requests.
    void EnqueueRenderThreadRequest(RenderThreadRequest* request);
    // Makes every queued program; true when there was one.
    bool ServeRenderThreadRequests();

    // Tests: the fence counter the next fence advances from.
    void SetCPUFenceForTests(uint32_t value) { m_CPUFence.store(value, std::memory_order_release); }

private:
    static void* ThreadEntry(void* worker);
    static void RunCommandThunk(void* worker);
    static void ReaderWaitHook(bool aboutToSleep);
    void RunCommand(uint32_t id);
    void ReleaseRead();
    void Reply();

    // The commands of GfxDeviceWorkerResources.cpp; false for an id without a handler.
    bool RunResourceCommand(uint32_t id);
    void DoSetShaders();
    void DoEndBufferWrite();
    void DoDrawBuffers();
    void DoDrawBuffersIndirect();
    void DoPresent();
    void DoInsertCPUFence();
    // A display list's commands come next (up to four levels); EndRecording returns.
    void PushPlayback(ThreadedDisplayList* list);
    void DoCallDisplayList();
    void DoEndRecording();
    const void* ReadUpload(uint32_t flags, size_t size);
    // The block of count stream records and rangeCount draw ranges: the real buffers into
    // streams (answers how many it kept), the ranges in place.
    uint32_t ReadVertexStreams(uint32_t count, uint32_t rangeCount, VertexStreamSource* streams,
                               const DrawBuffersRange** ranges);
    // A block the client wrote inline up to the inline limit, streamed above it.
    const void* ReadBlock(size_t size);

    ThreadedStreamBuffer* m_MainStream;
    ThreadedStreamBuffer* m_CurrentStream;
    ThreadedDisplayList* m_PlaybackLists[4];
    ThreadedStreamBuffer* m_PlaybackStreams[4];
    int32_t m_PlaybackDepth;
    size_t m_InlineLimit;
    GfxDevice* m_RealDevice;
    bool m_OwnsRealDevice;
    bool m_Threaded;
    bool m_Quit;
    uint32_t m_LastCommand;
    uint32_t m_PendingCommandId;
    int32_t m_CommandsSinceRelease;
    int64_t m_CommandStartTotal;  // the ring's read total where the running command began
    CommandWrapperHook m_CommandWrapper;
    Thread* m_Thread;
    Semaphore* m_PresentSemaphore;
    Semaphore* m_FenceSemaphore;
    Semaphore* m_ReplySemaphore;
    std::atomic<uint32_t> m_CPUFence;
    Mutex m_StatsMutex;
    GfxDeviceStats m_FrameStats;
    AtomicQueue* m_RenderThreadRequests;
    dynamic_array<uint8_t> m_UploadBuffer;
};

// The worker of the current render thread, null elsewhere (GfxDeviceSetup's queries).
GfxDeviceWorker* GetRenderThreadWorker();
