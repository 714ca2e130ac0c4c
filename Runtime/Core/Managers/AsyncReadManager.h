#pragma once
// [SECTION] Asynchronous reads: one background thread ("AsyncReadManager") reads byte
// ranges of files for the serialized-file reader and the other loaders. A caller fills a
// FileReadRequest, submits it, goes on working and waits when it needs the bytes:
//
//   FileReadRequest request;
//   request.path = path; request.buffer = bytes; request.size = n; request.offset = at;
//   AsyncReadManager::Submit(request);
//   ...
//   AsyncReadManager::WaitForCompletion(request);  // request.GetStatus(): 0 read, 2 failed
//
// Rules:
// - The caller keeps the request and its buffer alive until its status is no longer 1,
//   normally by calling WaitForCompletion. A completed request may be submitted again.
// - Requests are handled one at a time in arrival order. Up to ten files stay open
//   between requests (ReadFileCache.h).
// - Without a manager (before CreateAsyncReadManager, once DestroyAsyncReadManager has
//   begun) Submit completes the request at once with status 2. Shut-down completes every
//   request still queued with status 2 and releases its waiter.
// - A caller that waits for a request still first in the queue while nothing is being
//   read reads it itself, on its own thread, straight into its buffer: no hand-over and no
//   wake-up. Otherwise waiting spins briefly (about a nanosecond longer per requested
//   byte, up to a millisecond) before it sleeps, and so does the idle reader thread: reads
//   of warm data then complete without a wake-up on either side. Either
//   way requests are read one at a time in arrival order, and only one thread at a time
//   uses the open files.
// - Any thread may submit, wait and close cached files. One process-wide mutex guards the
//   queue and every request's status and waiting flag; it outlives the manager, so a
//   waiter racing shut-down never touches freed memory.

#include <stdint.h>

#include "Runtime/Core/Managers/ReadFileCache.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"

enum FileReadStatus : int32_t
{
    kFileReadComplete = 0,
    kFileReadQueued = 1,     // queued or being read
    kFileReadFailed = 2,
    kFileReadNotQueued = 3,  // after construction
};

enum FileReadKind : int32_t
{
    kFileReadBytes = 0,
    kFileReadCloseFile = 1,     // close the cached file of this path
    kFileReadCloseAllFiles = 2,
};

// Owned by the caller; fill path, buffer, size and offset (and kind) before submitting.
struct FileReadRequest
{
    FileReadRequest();
    FileReadRequest(const FileReadRequest&) = delete;
    FileReadRequest& operator=(const FileReadRequest&) = delete;

    // FileReadStatus; any thread may ask.
    int32_t GetStatus() const { return __atomic_load_n(&status, __ATOMIC_ACQUIRE); }

    core::string path;
    void* buffer;      // at least size bytes
    uint64_t size;
    uint64_t offset;
    int32_t status;    // written by the manager under its mutex: read it through GetStatus
    int32_t kind;      // FileReadKind
    bool waiting;      // the caller is blocked in WaitForCompletion
    Semaphore done;    // signalled on completion while the caller waits
};

class AsyncReadManager
{
public:
    // Queues the request (status 1) and wakes the reader thread; never waits for input or
    // output.
    static void Submit(FileReadRequest& request);
    // Returns once the status is no longer 1 (at once when it is not 1 already).
    static void WaitForCompletion(FileReadRequest& request);
    // Closes the cached file of the path before returning (a path not cached is fine).
    static void CloseCachedFile(const core::string& path);
    // True from CreateAsyncReadManager until DestroyAsyncReadManager begins.
    static bool IsRunning();

private:
    friend void CreateAsyncReadManager();
    friend void DestroyAsyncReadManager();

    AsyncReadManager();
    ~AsyncReadManager();
    AsyncReadManager(const AsyncReadManager&) = delete;
    AsyncReadManager& operator=(const AsyncReadManager&) = delete;

    static void* ThreadEntry(void* self);
    void ReadLoop();
    void Execute(FileReadRequest& request);
    void Stop();
    static void Complete(FileReadRequest& request, int32_t status);
    // The waiter's own read of a request that is first in the queue; false when it is not,
    // or when a read is in progress.
    static bool TryReadDirectly(FileReadRequest& request);

    // The reader thread opens, reads and closes files, and so does a waiter reading its own
    // request, each under m_ReadLock.
    dynamic_array<FileReadRequest*> m_Pending;  // queued since the thread last took them
    dynamic_array<FileReadRequest*> m_Taken;    // the reader thread's batch
    uint32_t m_PendingCount;                    // atomic: m_Pending's size, for the spinning reader
    Thread m_Thread;
    Semaphore m_WakeUp;                         // once per queued request, and at shut-down
    // Held while requests are read, by the reader thread for its batch or by a waiter
    // reading its own request: the open-file cache is used under it alone.
    Mutex m_ReadLock;
    bool m_BatchesHeld;                         // atomic; tests hold the reader thread back
    ReadFileCache m_Cache;

    friend struct AsyncReadManagerTestAccess;
};

// Tests only: while held, the reader thread takes no batch, so a waiter can only read its
// request itself. Without a manager it does nothing.
struct AsyncReadManagerTestAccess
{
    static void HoldReaderThread(bool held);
};

// Engine start without graphics: creates the instance (label File) and starts its thread.
// A second call while it runs does nothing.
void CreateAsyncReadManager();
// Engine shut-down: stops the thread, closes the cached files, fails what is still queued
// and frees the instance.
void DestroyAsyncReadManager();
