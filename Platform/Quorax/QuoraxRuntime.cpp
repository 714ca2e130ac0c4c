// [SECTION] The runtime's life: start-up and shut-down, threads, the collector, the
// finalizer thread, GC handles, main-thread releases, unhandled exceptions.
//
// The collector is bdwgc: conservative, non-moving, interior pointers recognised (optimised
// code may keep only a pointer into an object), finalization on demand (the collector
// wakes our one finalizer thread, which runs them).

#define GC_NO_THREAD_REDIRECTS 1
#include <gc/gc.h>

#include <cxxabi.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <exception>

#include "Platform/Quorax/QuoraxInternal.h"
#include "Platform/Quorax/QuoraxMetadataInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Threads/Mutex.h"
#include "Runtime/Core/Threads/Semaphore.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"

struct QuoraxDomain
{
    char* name;
};

namespace
{
    // Per-thread lists of free small scanned objects, by size in 16-byte granules, refilled
    // a batch at a time from the collector. Kept in an uncollectable block: a root, so the
    // objects waiting on the lists are not collected.
    constexpr size_t kGranuleBytes = 16;
    constexpr size_t kFastGranules = 16;
    struct FreeLists
    {
        void* heads[kFastGranules + 1];
    };
    thread_local FreeLists* t_FreeLists;  // null: not attached, use the collector's own path
}

struct QuoraxThread
{
    pthread_t id;
    QuoraxDomain* domain;
    FreeLists* freeLists;
    bool registeredWithCollector;  // false for the thread that started the collector
};

using quorax::internal::kRuntimeLabel;

namespace
{
    // [SECTION] Settings kept before start-up
    QuoraxGCMode s_RequestedMode = kQuoraxGCNormal;
    QuoraxGCMode s_Mode = kQuoraxGCNormal;
    uint32_t s_Options;
    int s_ArgumentCount;
    char** s_Arguments;
    char* s_ConfigFolder;
    char* s_DataFolder;
    Mutex s_SettingsMutex;

    char* CopyRuntimeText(const char* text)
    {
        if (text == nullptr)
            return nullptr;
        const size_t length = strlen(text);
        char* copy = static_cast<char*>(AllocateOrAbort(length + 1, 1, kRuntimeLabel, __FILE__, __LINE__));
        memcpy(copy, text, length + 1);
        return copy;
    }

    void FreeText(char*& text)
    {
        if (text != nullptr)
            FreeWithLabel(text, kRuntimeLabel);
        text = nullptr;
    }

    // [SECTION] Run state
    constexpr size_t kInitialHeapBytes = 16 * 1024 * 1024;
    constexpr size_t kMinBytesBetweenCollections = 4 * 1024 * 1024;
    bool s_CollectorStarted;
    bool s_Initialized;
    QuoraxDomain* s_Domain;
    QuoraxThread* s_MainThread;
    QuoraxObject* s_OutOfMemory;  // static storage: a root

    thread_local QuoraxThread* t_CurrentThread;
    // The record lives in the thread's own storage, not in the engine's heaps: a background
    // thread may end after the main thread's shut-down took those heaps down, when a free of
    // a block they held would be lost.
    thread_local QuoraxThread t_ThreadRecord;
    thread_local bool t_IsFinalizerThread;
    pthread_key_t s_ThreadExitKey;
    pthread_once_t s_ThreadExitKeyOnce = PTHREAD_ONCE_INIT;

    // [SECTION] The finalizer thread
    Thread* s_FinalizerThread;
    Semaphore* s_FinalizerWake;
    pthread_mutex_t s_FinalizeLock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t s_FinalizeDone = PTHREAD_COND_INITIALIZER;
    uint64_t s_FinalizeRequested;  // tickets of WaitForPendingFinalizers
    uint64_t s_FinalizeCompleted;
    bool s_FinalizerQuit;
    // Init waits until the finalizer thread attached: its attach allocates, and nothing of the
    // runtime should allocate behind the caller's back once init returned.
    pthread_cond_t s_FinalizerStarted = PTHREAD_COND_INITIALIZER;
    bool s_FinalizerAttached;

    void WakeFinalizer()
    {
        pthread_mutex_lock(&s_FinalizeLock);
        if (s_FinalizerWake != nullptr)
            s_FinalizerWake->Signal();
        pthread_mutex_unlock(&s_FinalizeLock);
    }

    // Every finalized object passed through this thread's frames. While it sleeps, the
    // collector scans its stack from below those old frames (where the stop signal is
    // handled), so stale copies there would keep finalized objects alive: wipe them.
    __attribute__((noinline)) void ScrubStack()
    {
        char buffer[64 * 1024];
        memset(buffer, 0, sizeof(buffer));
        __asm__ volatile("" : : "r"(buffer) : "memory");
    }

    void* FinalizerMain(void*)
    {
        t_IsFinalizerThread = true;
        QuoraxThreadAttach(s_Domain);
        pthread_mutex_lock(&s_FinalizeLock);
        s_FinalizerAttached = true;
        pthread_cond_broadcast(&s_FinalizerStarted);
        pthread_mutex_unlock(&s_FinalizeLock);
        for (;;)
        {
            s_FinalizerWake->Wait();
            pthread_mutex_lock(&s_FinalizeLock);
            const bool quit = s_FinalizerQuit;
            const uint64_t requested = s_FinalizeRequested;
            pthread_mutex_unlock(&s_FinalizeLock);
            if (quit)
                break;
            while (GC_should_invoke_finalizers())
                GC_invoke_finalizers();
            ScrubStack();
            quorax::detail::StressPoint();
            pthread_mutex_lock(&s_FinalizeLock);
            if (s_FinalizeCompleted < requested)
                s_FinalizeCompleted = requested;
            pthread_cond_broadcast(&s_FinalizeDone);
            pthread_mutex_unlock(&s_FinalizeLock);
        }
        QuoraxThreadDetach(t_CurrentThread);
        return nullptr;
    }

    // [SECTION] Threads
    void UnblockCollectorSignals()
    {
        sigset_t signals;
        sigemptyset(&signals);
        sigaddset(&signals, GC_get_suspend_signal());
        sigaddset(&signals, GC_get_thr_restart_signal());
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr);
    }

    void ReleaseThreadRecord(QuoraxThread* thread)
    {
        t_FreeLists = nullptr;
        GC_free(thread->freeLists);  // what waited on the lists becomes garbage
        if (thread->registeredWithCollector)
            GC_unregister_my_thread();
        *thread = QuoraxThread();
    }

    // A thread that ends attached is detached here, so that the collector never signals
    // a thread that is gone.
    void OnAttachedThreadExit(void* record)
    {
        if (record != nullptr)
            ReleaseThreadRecord(static_cast<QuoraxThread*>(record));
    }

    void CreateThreadExitKey() { pthread_key_create(&s_ThreadExitKey, OnAttachedThreadExit); }

    // [SECTION] Unhandled exceptions
    Mutex s_HookMutex;
    QuoraxUnhandledExceptionHook s_UnhandledHook;
    void* s_UnhandledHookData;

    // The collector's warnings may come while it holds its lock: they go to the console
    // only (log listeners could run managed code, which would wait for that lock).
    void CollectorWarning(char* format, GC_word argument)
    {
        PrintfConsole(format, (unsigned long)argument);
    }

    void NotifyFinalizersDue() { WakeFinalizer(); }

    // [SECTION] Main-thread releases
    struct PendingRelease
    {
        QuoraxReleaseFunction release;
        void* data;
    };
    Mutex s_ReleaseMutex;
    PendingRelease* s_Releases;
    size_t s_ReleaseCount;
    size_t s_ReleaseCapacity;

    // [SECTION] Weak handle cells: engine memory, so the collector never sees the target.
    struct WeakCell
    {
        GC_hidden_pointer hidden;  // 0 once the target is unreachable (the collector clears it)
        bool trackResurrection;
    };

    void* ReadWeakCell(void* cell)
    {
        const GC_hidden_pointer hidden = static_cast<WeakCell*>(cell)->hidden;
        return hidden != 0 ? GC_REVEAL_POINTER(hidden) : nullptr;
    }
}

// [SECTION] Settings
void QuoraxSetGCMode(QuoraxGCMode mode) { s_RequestedMode = mode; }
QuoraxGCMode QuoraxGetGCMode() { return s_Initialized ? s_Mode : s_RequestedMode; }
QuoraxGCMode quorax::internal::Mode() { return s_Mode; }

void QuoraxSetOptions(uint32_t options) { s_Options = options; }
uint32_t QuoraxGetOptions() { return s_Options; }

void QuoraxSetCommandLineArguments(int argc, const char* const* argv)
{
    Mutex::AutoLock lock(s_SettingsMutex);
    for (int i = 0; i < s_ArgumentCount; ++i)
        FreeText(s_Arguments[i]);
    if (s_Arguments != nullptr)
        FreeWithLabel(s_Arguments, kRuntimeLabel);
    s_Arguments = nullptr;
    s_ArgumentCount = 0;
    if (argc <= 0 || argv == nullptr)
        return;
    s_Arguments = static_cast<char**>(AllocateOrAbort(sizeof(char*) * (size_t)argc, alignof(char*), kRuntimeLabel, __FILE__, __LINE__));
    for (int i = 0; i < argc; ++i)
        s_Arguments[i] = CopyRuntimeText(argv[i] != nullptr ? argv[i] : "");
    s_ArgumentCount = argc;
}

int QuoraxGetCommandLineArgumentCount() { return s_ArgumentCount; }

const char* QuoraxGetCommandLineArgument(int index)
{
    return index >= 0 && index < s_ArgumentCount ? s_Arguments[index] : nullptr;
}

void QuoraxSetFolders(const char* configFolder, const char* dataFolder)
{
    Mutex::AutoLock lock(s_SettingsMutex);
    FreeText(s_ConfigFolder);
    FreeText(s_DataFolder);
    s_ConfigFolder = CopyRuntimeText(configFolder);
    s_DataFolder = CopyRuntimeText(dataFolder);
}

const char* QuoraxGetConfigFolder() { return s_ConfigFolder != nullptr ? s_ConfigFolder : ""; }
const char* QuoraxGetDataFolder() { return s_DataFolder != nullptr ? s_DataFolder : ""; }

// [SECTION] Start-up and shut-down
QuoraxDomain* QuoraxInit(const char* rootDomainName)
{
    if (s_Initialized)
        return s_Domain;

    // The registry first: a data folder whose metadata file does not match it stops here.
    quorax::internal::ProcessRegistrations();
    if (!quorax::internal::CheckMetadataAtStartup())
        return nullptr;

    s_Mode = s_RequestedMode;
#if defined(MORVA_TSAN)
    // The thread sanitizer's runs never collect. The address sanitizer keeps frames on the
    // stack where the collector looks (use-after-return is off), so its builds, the fuzz
    // build among them, collect in the mode asked for.
    s_Mode = kQuoraxGCNoCollect;
#endif
    quorax::detail::g_StressCollections = s_Mode == kQuoraxGCStress;

    if (!s_CollectorStarted)
    {
        GC_set_all_interior_pointers(1);
        GC_set_finalize_on_demand(1);
        GC_set_warn_proc(CollectorWarning);
        // The collector counts every processor the machine has; mark helpers beyond those
        // this process may run on only take turns on the same cores (GC_MARKERS still wins).
        GC_set_markers_count((unsigned)GetProcessorCount());
        // Also registers the calling thread and the program's static data as roots.
        GC_INIT();
        // Left alone the collector runs after every few hundred kilobytes while little is
        // live, each time scanning all static data: start at a heap a running game needs
        // anyway, and allocate a few megabytes between collections.
        GC_expand_hp(kInitialHeapBytes);
        GC_set_min_bytes_allocd(kMinBytesBetweenCollections);
        GC_allow_register_threads();
        GC_set_finalizer_notifier(NotifyFinalizersDue);
        pthread_once(&s_ThreadExitKeyOnce, CreateThreadExitKey);
        quorax::internal::ShowHeapToLeakCheckerAtExit();
        s_CollectorStarted = true;
    }
    if (s_Mode == kQuoraxGCNoCollect)
        GC_disable();

    s_Domain = MORVA_NEW(QuoraxDomain, kRuntimeLabel)();
    s_Domain->name = CopyRuntimeText(rootDomainName != nullptr ? rootDomainName : "");
    s_Initialized = true;
    s_MainThread = QuoraxThreadAttach(s_Domain);

    s_OutOfMemory = quorax::New<System::OutOfMemoryException>().GetObject();

    s_FinalizerQuit = false;
    s_FinalizerAttached = false;
    s_FinalizerWake = MORVA_NEW(Semaphore, kRuntimeLabel)();
    s_FinalizerThread = MORVA_NEW(Thread, kRuntimeLabel)();
    s_FinalizerThread->SetName("Finalizer");
    if (!s_FinalizerThread->Run(FinalizerMain, nullptr))
    {
        ErrorString("The managed runtime's finalizer thread could not be started; finalizers will not run");
        return s_Domain;
    }
    pthread_mutex_lock(&s_FinalizeLock);
    while (!s_FinalizerAttached)
        pthread_cond_wait(&s_FinalizerStarted, &s_FinalizeLock);
    pthread_mutex_unlock(&s_FinalizeLock);
    return s_Domain;
}

void QuoraxShutdown()
{
    if (!s_Initialized)
        return;

    pthread_mutex_lock(&s_FinalizeLock);
    s_FinalizerQuit = true;
    if (s_FinalizerWake != nullptr)
        s_FinalizerWake->Signal();
    pthread_mutex_unlock(&s_FinalizeLock);
    s_FinalizerThread->WaitForExit();

    pthread_mutex_lock(&s_FinalizeLock);
    s_FinalizeCompleted = s_FinalizeRequested;  // nobody waits for a thread that is gone
    pthread_cond_broadcast(&s_FinalizeDone);
    Semaphore* wake = s_FinalizerWake;
    s_FinalizerWake = nullptr;
    pthread_mutex_unlock(&s_FinalizeLock);
    MORVA_DELETE(s_FinalizerThread, kRuntimeLabel);
    MORVA_DELETE(wake, kRuntimeLabel);
    s_FinalizerThread = nullptr;

    if (s_MainThread != nullptr && t_CurrentThread == s_MainThread)
        QuoraxThreadDetach(s_MainThread);
    s_MainThread = nullptr;
    s_OutOfMemory = nullptr;
    FreeText(s_Domain->name);
    MORVA_DELETE(s_Domain, kRuntimeLabel);
    s_Domain = nullptr;
    if (s_Mode == kQuoraxGCNoCollect)
        GC_enable();
    s_Initialized = false;
}

bool QuoraxIsInitialized() { return s_Initialized; }
QuoraxDomain* QuoraxDomainGet() { return s_Domain; }
const char* QuoraxDomainGetName(const QuoraxDomain* domain) { return domain != nullptr ? domain->name : ""; }

// [SECTION] Threads
QuoraxThread* QuoraxThreadAttach(QuoraxDomain* domain)
{
    if (t_CurrentThread != nullptr)
        return t_CurrentThread;
    if (!s_Initialized)
    {
        ErrorString("A thread cannot attach to the managed runtime before it is initialised");
        return nullptr;
    }
    UnblockCollectorSignals();
    QuoraxThread* thread = &t_ThreadRecord;
    *thread = QuoraxThread();
    thread->id = pthread_self();
    thread->domain = domain != nullptr ? domain : s_Domain;
    thread->registeredWithCollector = false;
    GC_stack_base base;
    if (GC_get_stack_base(&base) == GC_SUCCESS)
        thread->registeredWithCollector = GC_register_my_thread(&base) == GC_SUCCESS;
    thread->freeLists = static_cast<FreeLists*>(GC_malloc_uncollectable(sizeof(FreeLists)));
    t_FreeLists = thread->freeLists;
    t_CurrentThread = thread;
    pthread_setspecific(s_ThreadExitKey, thread);
    quorax::detail::StressPoint();
    return thread;
}

void QuoraxThreadDetach(QuoraxThread* thread)
{
    if (thread == nullptr)
        return;
    if (thread != t_CurrentThread)
    {
        ErrorString("QuoraxThreadDetach: a thread can only detach itself");
        return;
    }
    pthread_setspecific(s_ThreadExitKey, nullptr);
    t_CurrentThread = nullptr;
    ReleaseThreadRecord(thread);
}

QuoraxThread* QuoraxThreadCurrent() { return t_CurrentThread; }

// [SECTION] Allocation
void* quorax::detail::AllocateObject(const QuoraxClass* klass)
{
    const size_t size = klass->instanceSize;
    void* memory;
    if ((klass->flags & kQuoraxClassPointerFree) != 0)
    {
        memory = GC_malloc_atomic(size);
        if (memory != nullptr)
            memset(memory, 0, size);
    }
    else
    {
        // The collector rounds a request plus one byte (so that a pointer just past an
        // object keeps only that object) up to whole granules.
        const size_t granules = (size + kGranuleBytes) / kGranuleBytes;
        FreeLists* lists = t_FreeLists;
        if (lists != nullptr && granules <= kFastGranules)
        {
            memory = lists->heads[granules];
            if (memory == nullptr)
                memory = GC_malloc_many(granules * kGranuleBytes - 1);  // cleared, linked through word 0
            if (memory != nullptr)
            {
                lists->heads[granules] = GC_NEXT(memory);
                GC_NEXT(memory) = nullptr;
            }
        }
        else
        {
            memory = GC_malloc(size);
        }
    }
    if (__builtin_expect(memory == nullptr, 0))
        internal::ThrowOutOfMemory();
    if ((klass->flags & kQuoraxClassHasFinalizer) != 0)
        GC_register_finalizer_no_order(memory, internal::RunFinalizer, nullptr, nullptr, nullptr);
    return memory;
}

void quorax::internal::ThrowOutOfMemory()
{
    if (s_OutOfMemory == nullptr)
    {
        ErrorString("The managed heap is exhausted");
        abort();
    }
    QuoraxRaiseException(s_OutOfMemory);
}

bool quorax::internal::IsOutOfMemoryException(const QuoraxObject* exception)
{
    return exception == s_OutOfMemory;
}

bool quorax::detail::g_StressCollections = false;

void quorax::detail::StressCollect()
{
    if (s_Mode == kQuoraxGCStress)
        GC_gcollect();
}

// [SECTION] Finalizers
void quorax::internal::RunFinalizer(void* object, void*)
{
    // Nothing may unwind into the collector's frames.
    QuoraxObject* self = static_cast<QuoraxObject*>(object);
    QuoraxObject* failure = nullptr;
    try
    {
        detail::Access::Finalize(self);
    }
    catch (const QuoraxExceptionWrapper& wrapper)
    {
        failure = wrapper.Exception().GetObject();
    }
    catch (const std::exception& error)
    {
        failure = NewSystemException(error.what());
    }
    catch (...)
    {
        failure = NewSystemException("An unknown native exception was thrown.");
    }
    if (failure != nullptr)
        QuoraxReportUnhandledException(failure);
}

void QuoraxGCWaitForPendingFinalizers()
{
    if (!s_Initialized || t_IsFinalizerThread)
        return;
    pthread_mutex_lock(&s_FinalizeLock);
    const uint64_t ticket = ++s_FinalizeRequested;
    if (s_FinalizerWake != nullptr)
        s_FinalizerWake->Signal();
    while (s_FinalizeCompleted < ticket && !s_FinalizerQuit)
        pthread_cond_wait(&s_FinalizeDone, &s_FinalizeLock);
    pthread_mutex_unlock(&s_FinalizeLock);
}

void QuoraxGCSuppressFinalize(QuoraxObject* object)
{
    if (object == nullptr)
        quorax::ThrowArgumentNull("obj");
    GC_register_finalizer_no_order(object, nullptr, nullptr, nullptr, nullptr);
}

void QuoraxGCReRegisterForFinalize(QuoraxObject* object)
{
    if (object == nullptr)
        quorax::ThrowArgumentNull("obj");
    if ((object->QuoraxGetClass()->flags & kQuoraxClassHasFinalizer) != 0)
        GC_register_finalizer_no_order(object, quorax::internal::RunFinalizer, nullptr, nullptr, nullptr);
}

void* QuoraxGCAllocateBlock(size_t bytes)
{
    void* memory = GC_malloc(bytes != 0 ? bytes : 1);
    if (memory == nullptr)
        quorax::internal::ThrowOutOfMemory();
    return memory;
}

// [SECTION] Collector
void QuoraxGCCollect()
{
    if (s_Mode != kQuoraxGCNoCollect)
        GC_gcollect();
}

int QuoraxGCCollectALittle()
{
    return s_Mode != kQuoraxGCNoCollect ? GC_collect_a_little() : 0;
}

uint64_t QuoraxGCCollectionCount() { return (uint64_t)GC_get_gc_no(); }
size_t QuoraxGCGetHeapSize() { return GC_get_heap_size(); }
uint64_t QuoraxGCGetAllocatedBytes() { return (uint64_t)GC_get_total_bytes(); }

// [SECTION] GC handles
QuoraxGCHandle QuoraxGCHandleNew(QuoraxObject* object, bool)
{
    void** cell = static_cast<void**>(GC_malloc_uncollectable(sizeof(void*)));
    if (cell == nullptr)
    {
        // Not raised: raising needs a handle itself.
        ErrorString("The managed heap has no room for a GC handle");
        return kQuoraxGCHandleNone;
    }
    *cell = object;
    return (QuoraxGCHandle)cell;
}

QuoraxGCHandle QuoraxGCHandleNewWeak(QuoraxObject* object, bool trackResurrection)
{
    WeakCell* cell = static_cast<WeakCell*>(AllocateOrAbort(sizeof(WeakCell), 16, kMemGarbageCollector, __FILE__, __LINE__));
    cell->hidden = 0;
    cell->trackResurrection = trackResurrection;
    if (object != nullptr)
    {
        cell->hidden = GC_HIDE_POINTER(object);
        void** link = reinterpret_cast<void**>(&cell->hidden);
        if (trackResurrection)
            GC_register_long_link(link, object);
        else
            GC_general_register_disappearing_link(link, object);
    }
    return (QuoraxGCHandle)cell | 1;
}

QuoraxObject* QuoraxGCHandleGetTarget(QuoraxGCHandle handle)
{
    if (handle == kQuoraxGCHandleNone || handle == 0)
        return nullptr;
    if ((handle & 1) == 0)
        return *reinterpret_cast<QuoraxObject**>(handle);
    // Under the collector's lock: it cannot decide the target is gone between our read
    // and the moment the pointer is on our stack.
    return static_cast<QuoraxObject*>(GC_call_with_alloc_lock(ReadWeakCell, reinterpret_cast<void*>(handle & ~(QuoraxGCHandle)1)));
}

void QuoraxGCHandleFree(QuoraxGCHandle handle)
{
    if (handle == kQuoraxGCHandleNone || handle == 0)
        return;
    if ((handle & 1) == 0)
    {
        GC_free(reinterpret_cast<void*>(handle));
        return;
    }
    WeakCell* cell = reinterpret_cast<WeakCell*>(handle & ~(QuoraxGCHandle)1);
    void** link = reinterpret_cast<void**>(&cell->hidden);
    if (cell->trackResurrection)
        GC_unregister_long_link(link);
    else
        GC_unregister_disappearing_link(link);
    FreeWithLabel(cell, kMemGarbageCollector);
}

// [SECTION] Unhandled exceptions
void QuoraxSetUnhandledExceptionHook(QuoraxUnhandledExceptionHook hook, void* userData)
{
    Mutex::AutoLock lock(s_HookMutex);
    s_UnhandledHook = hook;
    s_UnhandledHookData = userData;
}

void QuoraxReportUnhandledException(QuoraxObject* exception)
{
    QuoraxUnhandledExceptionHook hook;
    void* userData;
    {
        Mutex::AutoLock lock(s_HookMutex);
        hook = s_UnhandledHook;
        userData = s_UnhandledHookData;
    }
    if (hook != nullptr)
    {
        hook(exception, userData);
        return;
    }
    core::string text("Unhandled managed exception: ");
    quorax::internal::DescribeException(exception, text);
    ErrorString(text.c_str());
}

QuoraxObject* quorax::internal::NewSystemException(const char* message) noexcept
{
    try
    {
        return New<System::Exception>(Ref<QuoraxString>(QuoraxStringNew(message))).GetObject();
    }
    catch (...)
    {
        return s_OutOfMemory;
    }
}

// [SECTION] Main-thread releases
void QuoraxPostMainThreadRelease(QuoraxReleaseFunction release, void* data)
{
    if (release == nullptr)
        return;
    Mutex::AutoLock lock(s_ReleaseMutex);
    if (s_ReleaseCount == s_ReleaseCapacity)
    {
        const size_t capacity = s_ReleaseCapacity == 0 ? 16 : s_ReleaseCapacity * 2;
        s_Releases = static_cast<PendingRelease*>(ReallocateOrAbort(s_Releases, capacity * sizeof(PendingRelease),
                                                                    alignof(PendingRelease), kRuntimeLabel, __FILE__, __LINE__));
        s_ReleaseCapacity = capacity;
    }
    s_Releases[s_ReleaseCount++] = { release, data };
}

int QuoraxDrainMainThreadReleases()
{
    if (!CurrentThreadIsMainThread())
    {
        ErrorString("Function QuoraxDrainMainThreadReleases may only be called from main thread!");
        return 0;
    }
    quorax::detail::StressPoint();
    PendingRelease* releases;
    size_t count;
    {
        // Releases posted while these run wait for the next drain.
        Mutex::AutoLock lock(s_ReleaseMutex);
        releases = s_Releases;
        count = s_ReleaseCount;
        s_Releases = nullptr;
        s_ReleaseCount = 0;
        s_ReleaseCapacity = 0;
    }
    for (size_t i = 0; i < count; ++i)
        releases[i].release(releases[i].data);
    if (releases != nullptr)
        FreeWithLabel(releases, kRuntimeLabel);
    return (int)count;
}
