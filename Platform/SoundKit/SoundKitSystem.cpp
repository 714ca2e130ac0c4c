// The system: the registry that turns handles into systems, the global calls, the settings
// taken before init, and init, close, release and update.
#include <math.h>
#include <string.h>

#include <new>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // [SECTION] Registry
    struct RegistryEntry
    {
        // Null marks a free slot. A handle carries its slot number, and HandleLock reads this
        // pointer without taking the registry lock, which is why it is atomic.
        std::atomic<SystemImpl*> impl{nullptr};
        std::atomic<uint32_t> generation{0};
    };
    // Guards claiming and clearing slots, so that two threads creating systems can't take the same
    // one.
    constinit Mutex s_RegistryLock;
    constinit RegistryEntry s_Registry[kMaxSystems];
    constinit std::atomic<unsigned int> s_DebugLevel{0};

    constexpr int kInitialGroupCapacity = 16;

    // Clearing the pointer matters as much as freeing: FreeTables also runs after a half-finished
    // AllocateTables, and a closed system can be initialised again, so no stale pointer may remain
    // to be freed twice.
    template<class T>
    void FreeAndClear(T*& pointer)
    {
        KitFree(pointer, "SystemImpl::close");
        pointer = nullptr;
    }
}  // namespace

// One counter for every generation the kit hands out, so that a stale handle never matches
// an object made later in another system that took over the same registry slot.
constinit std::atomic<uint32_t> g_GenerationCounter{0};

// Returns a number other than 0, which the registry uses for an empty slot. When the counter
// stands at 0xFFFFFFFF the first addition wraps to 0, so a second one is made and gives 1. Relaxed
// order is enough because only the uniqueness of the number counts.
uint32_t NewGeneration()
{
    uint32_t g = g_GenerationCounter.fetch_add(1, std::memory_order_relaxed) + 1;
    return g == 0 ? g_GenerationCounter.fetch_add(1, std::memory_order_relaxed) + 1 : g;
}

// Resolves the system part of a handle of any kind and, on success, leaves with that system's
// stateLock held. Each early return leaves System() null and no lock taken. Callers therefore test
// System() before touching anything.
HandleLock::HandleLock(const void* handle, HandleKind kind) : m_Bits(DecodeHandle(handle))
{
    if (m_Bits.kind != kind || m_Bits.system >= kMaxSystems)
        return;
    SystemImpl* impl = s_Registry[m_Bits.system].impl.load(std::memory_order_acquire);
    if (impl == nullptr)
        return;
    // Only a system handle carries the system's generation. In a sound handle the field belongs to
    // the sound and is compared later, in SoundFor.
    if (kind == kHandleSystem && impl->generation != m_Bits.generation)
        return;
    impl->stateLock.Lock();
    m_System = impl;
}

// Gives the channel count init uses when no explicit count was set. The matrixed 5.1 mode is
// carried in two channels, and a mode outside the list counts as stereo.
int OutputChannelsForSpeakerMode(SpeakerMode mode)
{
    switch (mode)
    {
        case kSpeakerModeMono: return 1;
        case kSpeakerModeStereo: return 2;
        case kSpeakerModeQuad: return 4;
        case kSpeakerModeSurround: return 5;
        case kSpeakerMode5Point1: return 6;
        case kSpeakerMode7Point1: return 8;
        case kSpeakerModeMatrix5Point1: return 2;
        default: return 2;
    }
}

// Returns 0 for a format outside the list, so the result has to be checked before it is used as a
// divisor.
int BytesPerSample(SoundFormat format)
{
    switch (format)
    {
        case kSoundFormatPcm8: return 1;
        case kSoundFormatPcm16: return 2;
        case kSoundFormatPcm24: return 3;
        case kSoundFormatPcm32: return 4;
        case kSoundFormatPcmFloat: return 4;
        default: return 0;
    }
}

bool IsFinite(float value) { return isfinite(value) != 0; }

// [SECTION] Init and close
namespace
{
    // Returns the system to its state before init. It serves close as well as an init that failed
    // partway, so it has to cope with tables that were never allocated. Its callers hold
    // stateLock. The counts and list heads are reset along with the pointers, because the next
    // init starts from them.
    void FreeTables(SystemImpl& s)
    {
        // Units first: taking one out of the graph reaches the groups and channels.
        s.ReleaseAllUnits();
        for (uint32_t c = 0; c < s.soundChunkCount; ++c)
        {
            SoundRecord* chunk = s.soundChunks[c];
            // TakeSoundRecord constructs a whole chunk at once, so all its records are destroyed
            // here, including those no sound ever used.
            for (uint32_t i = 0; i < kSoundChunkSize; ++i)
                chunk[i].~SoundRecord();
            KitFree(chunk, "SystemImpl::close");
        }
        FreeAndClear(s.soundChunks);
        s.soundChunkCount = 0;
        s.soundHighWater = 0;
        s.freeSoundHead = 0;
        // The group names are separate allocations reached through the group table, so they go
        // before it.
        for (int g = 0; g < s.groupHighWater; ++g)
            FreeAndClear(s.groups[g].name);
        FreeAndClear(s.groups);
        FreeAndClear(s.groupChain);
        s.groupCapacity = 0;
        s.groupHighWater = 0;
        s.freeGroupHead = 0;
        FreeAndClear(s.channels);
        FreeAndClear(s.rankOrder);
        FreeAndClear(s.voices);
        FreeAndClear(s.mixBuffer);
        FreeAndClear(s.events);
        FreeAndClear(s.delivery);
        FreeAndClear(s.rolloffList);
        FreeAndClear(s.generatorInput);
        FreeAndClear(s.silence);
        FreeAndClear(s.sendScratch);
        FreeAndClear(s.decodeWindow);
        s.freeChannelHead = 0;
        s.eventCount = 0;
        s.voiceCount = 0;
    }

    // Needs maxChannels, outputChannels and blockLength set beforehand, since they size the
    // tables. It does not clean up after itself: on false the caller runs FreeTables, which frees
    // whatever was obtained.
    bool AllocateTables(SystemImpl& s)
    {
        size_t channels = (size_t)s.maxChannels;
        s.channels = KitAllocateArray<ChannelSlot>(channels, kMemoryNormal, "System::init");
        s.rankOrder = KitAllocateArray<int>(channels, kMemoryNormal, "System::init");
        s.voices = KitAllocateArray<MixVoice>(channels, kMemoryDspBuffer, "System::init");
        // Holds one interleaved block: 1024 frames in stereo take 2048 floats.
        s.mixBuffer = KitAllocateArray<float>((size_t)s.blockLength * s.outputChannels, kMemoryDspBuffer, "System::init");
        s.events = KitAllocateArray<EventRef>(channels, kMemoryNormal, "System::init");
        s.delivery = KitAllocateArray<EventRef>(channels, kMemoryNormal, "System::init");
        s.groups = KitAllocateArray<GroupRecord>(kInitialGroupCapacity, kMemoryNormal, "System::init");
        s.groupChain = KitAllocateArray<int>(kInitialGroupCapacity, kMemoryNormal, "System::init");
        s.rolloffList = KitAllocateArray<SystemImpl::RolloffEntry>(channels, kMemoryNormal, "System::init");
        const size_t blockFloats = (size_t)s.blockLength * s.outputChannels;
        // Sized by the limits kMaxGeneratorStep and kMaxInputChannels, not by the system's own
        // maxInputChannels setting, with four frames to spare.
        const size_t generatorFloats = ((size_t)s.blockLength * kMaxGeneratorStep + 4) * kMaxInputChannels;
        s.generatorInput = KitAllocateArray<float>(generatorFloats, kMemoryDspBuffer, "System::init");
        s.silence = KitAllocateArray<float>(blockFloats, kMemoryDspBuffer, "System::init");
        s.sendScratch = KitAllocateArray<float>(blockFloats, kMemoryDspBuffer, "System::init");
        s.decodeWindow = KitAllocateArray<float>((size_t)(kDecodeWindowFrames + 2) * kMaxInputChannels, kMemoryDspBuffer,
                                                 "System::init");
        // One test after all the attempts is enough, because a failure leaves a null that
        // FreeTables accepts.
        if (s.channels == nullptr || s.rankOrder == nullptr || s.voices == nullptr || s.mixBuffer == nullptr ||
            s.events == nullptr || s.delivery == nullptr || s.groups == nullptr || s.groupChain == nullptr ||
            s.rolloffList == nullptr || s.generatorInput == nullptr || s.silence == nullptr || s.sendScratch == nullptr ||
            s.decodeWindow == nullptr)
            return false;
        memset(s.silence, 0, blockFloats * sizeof(float));
        s.groupCapacity = kInitialGroupCapacity;

        memset(s.channels, 0, channels * sizeof(ChannelSlot));
        for (size_t i = 0; i < channels; ++i)
        {
            ChannelSlot& c = s.channels[i];
            // Even free slots get a generation, so a channel handle from before a close can't
            // match a slot of the new table.
            c.generation = NewGeneration();
            c.state = kSlotFree;
            // Links the slots in order with the same index + 1 scheme as the sounds. Three
            // channels give the links 2, 3 and 0, and the head starts at 1.
            c.nextFree = i + 1 < channels ? (uint32_t)(i + 2) : 0;
            // The memset left zeros, but 0 is a valid index in these fields (group 0 is the master
            // group), so "none" has to be written as -1.
            c.group = -1;
            c.prevInGroup = c.nextInGroup = -1;
            c.eventIndex = -1;
        }
        s.freeChannelHead = 1;

        memset(s.groups, 0, sizeof(GroupRecord) * kInitialGroupCapacity);
        s.groupHighWater = 0;
        s.freeGroupHead = 0;
        // The output unit comes first, and the master group must get index 0, which an empty group
        // table gives it. Any other result counts as a failed init.
        s.outputUnit = s.CreateUnit(kDSPKindOutput, kDSPTypeUnknown, 0);
        return s.outputUnit >= 0 && s.CreateGroup("master") == 0;
    }
}  // namespace

// Closes in a fixed order: first the threads that use sounds and units, then the channels and
// sounds, then the units, and the tables last. Closing a system that isn't initialised is a
// successful no-op, so release can call this at any time. The settings made before init are kept,
// and the system can be initialised again.
Result CloseSystem(SystemImpl& s)
{
    {
        // The lock is dropped before the stops below, because they wait for threads that may need
        // it to finish.
        Mutex::AutoLock lock(s.stateLock);
        if (!s.initialised)
            return kOk;
    }
    // Opens in flight give up at their next read or wait; then no thread but the caller's
    // touches sounds.
    s.closing.store(true, std::memory_order_release);
    s.loaderWake.Signal();
    s.StopLoader();
    // Once the output has stopped, its mixer no longer starts blocks that could read the sounds
    // freed below.
    s.StopOutput();
    {
        // Waits for a renderBlocks caller still inside a block.
        Mutex::AutoLock render(s.renderLock);
        s.StopRecordings();
    }
    s.StopStreamThread();
    // With the last argument true all channels are stopped, so the two zeros name no particular
    // sound. This comes before the records go, as ReleaseSoundRecord expects its channels to be
    // stopped.
    s.StopChannelsOfSound(0, 0, true);
    uint32_t highWater;
    {
        Mutex::AutoLock lock(s.stateLock);
        highWater = s.soundHighWater;
    }
    for (uint32_t i = 0; i < highWater; ++i)
    {
        bool live;
        {
            // Locked anew for each record, because ReleaseSoundRecord takes this lock itself and
            // may wait on the record's short lock.
            Mutex::AutoLock lock(s.stateLock);
            SoundRecord* record = s.SoundAt(i);
            // Sub-sounds go with their containers.
            live = record->live && record->parent == 0;
            if (live)
                record->live = false;
        }
        if (live)
            s.ReleaseSoundRecord(i);
    }
    // FreeTables calls this again for the sake of a failed init.
    s.ReleaseAllUnits();
    s.CloseWavSink();
    s.FreeMemorySink();
    Mutex::AutoLock lock(s.stateLock);
    s.FreeRetiredDecoders();
    FreeTables(s);
    // Reset for the next init, whose opens would otherwise give up at their first read.
    s.closing.store(false, std::memory_order_release);
    // Cleared under stateLock in the same hold that frees the tables, so a call on a sound handle
    // sees either a working system or initialised false, which SoundFor tests before it looks at a
    // table.
    s.initialised = false;
    s.threaded = false;
    s.dspClock = 0;
    s.delivering = false;
    s.rollingOff = false;
    s.rendering = false;
    return kOk;
}
}  // namespace detail

using namespace detail;

// [SECTION] Global calls
Result Debug_SetLevel(unsigned int level)
{
    SOUNDKIT_FAULT_POINT("Debug_SetLevel");
    // One level for the whole process, so it can be set before any system exists.
    s_DebugLevel.store(level, std::memory_order_relaxed);
    return kOk;
}

Result Debug_GetLevel(unsigned int* level)
{
    SOUNDKIT_FAULT_POINT("Debug_GetLevel");
    if (level == nullptr)
        return kErrInvalidParam;
    *level = s_DebugLevel.load(std::memory_order_relaxed);
    return kOk;
}

// Claims the first free registry slot and builds a system with default settings. The tables and
// the output come later, in init. The registry lock is held throughout, so the slot found stays
// free until it is filled. On failure past the null check, *system is null.
Result System_Create(System** system)
{
    SOUNDKIT_FAULT_POINT("System_Create");
    if (system == nullptr)
        return kErrInvalidParam;
    *system = nullptr;
    Mutex::AutoLock lock(s_RegistryLock);
    uint32_t slot = 0;
    while (slot < kMaxSystems && s_Registry[slot].impl.load(std::memory_order_relaxed) != nullptr)
        ++slot;
    // A full registry gets the same answer as a failed allocation.
    if (slot == kMaxSystems)
        return kErrMemory;
    void* memory = KitAllocate(sizeof(SystemImpl), kMemoryNormal, "System_Create");
    if (memory == nullptr)
        return kErrMemory;
    SystemImpl* impl = new (memory) SystemImpl();
    impl->registrySlot = slot;
    impl->generation = NewGeneration();
    s_Registry[slot].generation.store(impl->generation, std::memory_order_release);
    // The pointer is published last, with release order. HandleLock loads it with acquire order,
    // so a thread that sees it also sees the finished object and its generation.
    s_Registry[slot].impl.store(impl, std::memory_order_release);
    *system = MakeHandle<System>(kHandleSystem, slot, 0, impl->generation);
    return kOk;
}

// Sets the 64-bit clock from two halves: high 1 and low 0 make 4294967296. It needs an initialised
// system, because init sets the clock back to zero.
Result Test_SetDSPClock(System* system, unsigned int high, unsigned int low)
{
    HandleLock lock(system, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (!lock.System()->initialised)
        return kErrUninitialized;
    lock.System()->dspClock = ((uint64_t)high << 32) | low;
    return kOk;
}

// [SECTION] Life
Result System::release()
{
    SOUNDKIT_FAULT_POINT("System::release");
    SystemImpl* impl;
    {
        // The lock must end before the system is closed and destroyed: CloseSystem takes and drops
        // it itself, and the mutex is part of the object freed below.
        HandleLock lock(this, kHandleSystem);
        impl = lock.System();
        if (impl == nullptr)
            return kErrInvalidHandle;
    }
    CloseSystem(*impl);
    {
        Mutex::AutoLock lock(s_RegistryLock);
        // The slot is cleared before the object is destroyed, so later calls with old handles find
        // null. Callers must have no other call on this system running, since it would already
        // hold the pointer.
        s_Registry[impl->registrySlot].impl.store(nullptr, std::memory_order_release);
        s_Registry[impl->registrySlot].generation.store(0, std::memory_order_release);
    }
    impl->~SystemImpl();
    KitFree(impl, "System::release");
    return kOk;
}

// Runs in two phases: the settings are fixed and the tables allocated under the state lock, then
// the output is started without it. If either phase fails, the tables are freed and the system
// stays uninitialised, so init can be tried again with other settings.
Result System::init(int maxChannels, InitFlags flags, void* extraDriverData)
{
    SOUNDKIT_FAULT_POINT("System::init");
    SystemImpl* s;
    {
        HandleLock lock(this, kHandleSystem);
        s = lock.System();
        if (s == nullptr)
            return kErrInvalidHandle;
        if (s->initialised)
            return kErrInitialized;
        if (maxChannels < 1 || maxChannels > kMaxChannels)
            return kErrInvalidParam;
        // Stored before AllocateTables, which reads them from the system.
        s->maxChannels = maxChannels;
        s->initFlags = flags;
        s->extraDriverData = extraDriverData;
        // An explicit channel count wins over the speaker mode; 0 means none was set. With 0 and
        // 5.1 speakers the result is 6.
        s->outputChannels = s->outputChannelsOverride != 0 ? s->outputChannelsOverride
                                                            : OutputChannelsForSpeakerMode(s->speakerMode);
        if (!AllocateTables(*s))
        {
            FreeTables(*s);
            return kErrMemory;
        }
        s->dspClock = 0;
        s->driverListVersion = DriverListVersion();
        // Stays false for the non-realtime null output and wherever blocks are rendered on the
        // calling thread.
        s->threaded = s->output != kOutputTypeNoSoundNRT && !RendersOnCallingThread();
        s->initialised = true;
    }
    // At this point the system already counts as initialised and the lock is free, so a failure
    // has to take the lock again and undo both the tables and the flags.
    if (!s->StartOutput(SystemImpl::kStartAsAsked))
    {
        Mutex::AutoLock lock(s->stateLock);
        FreeTables(*s);
        s->initialised = false;
        s->threaded = false;
        return kErrOutputInit;
    }
    return kOk;
}

// The handle stays valid afterwards, unlike after release, so the same system can be initialised
// again.
Result System::close()
{
    SOUNDKIT_FAULT_POINT("System::close");
    SystemImpl* s;
    {
        HandleLock lock(this, kHandleSystem);
        s = lock.System();
        if (s == nullptr)
            return kErrInvalidHandle;
    }
    return CloseSystem(*s);
}

// To be called regularly by the application: it notices device changes, then delivers queued
// events and updates the rolloff. Everything that needs the state lock is gathered in the first
// block, so that the callback runs without it.
Result System::update()
{
    SOUNDKIT_FAULT_POINT("System::update");
    SystemImpl* s;
    SystemCallback callback = nullptr;
    bool deviceListChanged = false;
    {
        HandleLock lock(this, kHandleSystem);
        s = lock.System();
        if (s == nullptr)
            return kErrInvalidHandle;
        if (!s->initialised)
            return kErrUninitialized;
        uint32_t version = DriverListVersion();
        // Compares a counter and doesn't list the devices, so the usual update without a change
        // costs little.
        if (version != s->driverListVersion)
        {
            s->driverListVersion = version;
            int count = s->OutputDriverCount();
            // A shorter list may no longer hold the chosen driver: with driver 3 and two devices
            // left, the choice falls back to 0.
            if (s->driver >= count && s->driver != 0)
                s->driver = 0;
            deviceListChanged = true;
            // Copied under the lock, since another thread may call setCallback before it is used.
            callback = s->callback;
        }
    }
    if (deviceListChanged && callback != nullptr)
        callback(this, kSystemCallbackTypeDeviceListChanged, nullptr, nullptr);
    s->DeliverEvents();
    s->UpdateRolloff();
    return kOk;
}

// [SECTION] Settings
Result System::getVersion(unsigned int* version)
{
    SOUNDKIT_FAULT_POINT("System::getVersion");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (version == nullptr)
        return kErrInvalidParam;
    *version = kVersion;
    return kOk;
}

// May be changed while the system runs. Null turns the callback off, as update tests for it.
Result System::setCallback(SystemCallback callback)
{
    SOUNDKIT_FAULT_POINT("System::setCallback");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    lock.System()->callback = callback;
    return kOk;
}

Result System::setOutput(OutputType output)
{
    SOUNDKIT_FAULT_POINT("System::setOutput");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    // Refused after init, because init works out from the output type whether the mix is threaded.
    if (s->initialised)
        return kErrInitialized;
    if (output != kOutputTypeAutoDetect && output != kOutputTypeNoSound && output != kOutputTypeNoSoundNRT &&
        output != kOutputTypeAlsa)
        return kErrInvalidParam;
    s->output = output;
    return kOk;
}

// Before init this is the type asked for; afterwards it is the one in use, which can differ, for
// instance after auto detect.
Result System::getOutput(OutputType* output)
{
    SOUNDKIT_FAULT_POINT("System::getOutput");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (output == nullptr)
        return kErrInvalidParam;
    *output = lock.System()->initialised ? lock.System()->activeOutput : lock.System()->output;
    return kOk;
}

namespace
{
    // Driver ids: with an empty list only 0 (the null output itself) exists.
    bool ValidDriver(const SystemImpl& s, int id)
    {
        int count = s.OutputDriverCount();
        return id >= 0 && (id < count || (count == 0 && id == 0));
    }
}  // namespace

Result System::getNumDrivers(int* numDrivers)
{
    SOUNDKIT_FAULT_POINT("System::getNumDrivers");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (numDrivers == nullptr)
        return kErrInvalidParam;
    // Counting lists the devices anew; the other driver calls read that list.
    if (lock.System()->ListsDevices())
        RefreshDevices();
    *numDrivers = lock.System()->OutputDriverCount();
    return kOk;
}

Result System::getDriverInfo(int id, char* name, int nameLength, Guid* guid)
{
    SOUNDKIT_FAULT_POINT("System::getDriverInfo");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    // A name buffer needs a positive length, which keeps the nameLength - 1 below from going
    // negative. Passing no buffer is fine, and its length is then ignored.
    if (!ValidDriver(*lock.System(), id) || (name != nullptr && nameLength <= 0))
        return kErrInvalidParam;
    TestDriver driver = {};
    // Without a device entry the caller gets a name for the null output and a zeroed guid.
    if (!lock.System()->ReadOutputDriver(id, &driver))
        strcpy(driver.name, "Null output");
    if (name != nullptr)
    {
        // Cuts the name to fit and always ends it: a length of 5 turns "Null output" into "Null".
        size_t length = strlen(driver.name);
        if (length > (size_t)nameLength - 1)
            length = (size_t)nameLength - 1;
        memcpy(name, driver.name, length);
        name[length] = '\0';
    }
    if (guid != nullptr)
        *guid = driver.guid;
    return kOk;
}

Result System::getDriverCaps(int id, Caps* caps, int* controlPanelOutputRate, SpeakerMode* controlPanelSpeakerMode)
{
    SOUNDKIT_FAULT_POINT("System::getDriverCaps");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (!ValidDriver(*lock.System(), id))
        return kErrInvalidParam;
    TestDriver driver = {};
    // Stands in for the null output, which has no device to ask: no capabilities, 48000 Hz,
    // stereo.
    if (!lock.System()->ReadOutputDriver(id, &driver))
    {
        driver.caps = kCapsNone;
        driver.rate = 48000;
        driver.speakerMode = kSpeakerModeStereo;
    }
    if (caps != nullptr)
        *caps = driver.caps;
    if (controlPanelOutputRate != nullptr)
        *controlPanelOutputRate = driver.rate;
    if (controlPanelSpeakerMode != nullptr)
        *controlPanelSpeakerMode = driver.speakerMode;
    return kOk;
}

// Before init, or with a null output, this just stores the choice. With a running device output it
// switches at once, and if the new device won't open it goes back to the old one and returns
// kErrOutputInit. The error thus means that the choice was not taken, not that the sound has
// stopped.
Result System::setDriver(int driver)
{
    SOUNDKIT_FAULT_POINT("System::setDriver");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (!ValidDriver(*s, driver))
        return kErrInvalidParam;
    // Kept both to skip a switch to the same driver and to restore the choice if the new one
    // fails.
    const int previous = s->driver;
    s->driver = driver;
    // The null output plays to no device, so switching among its drivers cannot fail. A
    // device output in use closes and opens the new one, with the mixer stopped meanwhile
    // (it takes the lock given up here).
    if (!s->initialised || !s->ListsDevices() || previous == driver)
        return kOk;
    lock.Release();
    s->StopOutput();
    // This start mode fails when the device can't be opened and doesn't settle for the null
    // output, so the caller learns of it and the old device gets its turn.
    if (s->StartOutput(SystemImpl::kStartDeviceOrFail))
        return kOk;
    {
        Mutex::AutoLock relock(s->stateLock);
        s->driver = previous;
    }
    // The old device again; should it be gone too, the null output keeps the mix going.
    if (!s->StartOutput(SystemImpl::kStartAsAsked))
        s->StartOutput(SystemImpl::kStartNullOnly);
    return kErrOutputInit;
}

Result System::getDriver(int* driver)
{
    SOUNDKIT_FAULT_POINT("System::getDriver");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (driver == nullptr)
        return kErrInvalidParam;
    *driver = lock.System()->driver;
    return kOk;
}

// Takes effect in init through the output channel count, unless setSoftwareFormat set an explicit
// count.
Result System::setSpeakerMode(SpeakerMode speakerMode)
{
    SOUNDKIT_FAULT_POINT("System::setSpeakerMode");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (s->initialised)
        return kErrInitialized;
    // The range test relies on the modes being declared in order from mono to matrixed 5.1. A mode
    // added outside that range would be refused.
    if (speakerMode < kSpeakerModeMono || speakerMode > kSpeakerModeMatrix5Point1)
        return kErrInvalidParam;
    s->speakerMode = speakerMode;
    return kOk;
}

Result System::getSpeakerMode(SpeakerMode* speakerMode)
{
    SOUNDKIT_FAULT_POINT("System::getSpeakerMode");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (speakerMode == nullptr)
        return kErrInvalidParam;
    *speakerMode = lock.System()->speakerMode;
    return kOk;
}

// Must come before init, because the mix buffers are allocated to the block length. Both values
// are checked before either is stored, so a refused call changes nothing.
Result System::setDSPBufferSize(unsigned int bufferLength, int numBuffers)
{
    SOUNDKIT_FAULT_POINT("System::setDSPBufferSize");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (s->initialised)
        return kErrInitialized;
    if (bufferLength < 16 || bufferLength > 16384 || numBuffers < 1 || numBuffers > 16)
        return kErrInvalidParam;
    s->blockLength = bufferLength;
    s->numBuffers = numBuffers;
    return kOk;
}

Result System::getDSPBufferSize(unsigned int* bufferLength, int* numBuffers)
{
    SOUNDKIT_FAULT_POINT("System::getDSPBufferSize");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (bufferLength != nullptr)
        *bufferLength = lock.System()->blockLength;
    if (numBuffers != nullptr)
        *numBuffers = lock.System()->numBuffers;
    return kOk;
}

// The mixer works in 32-bit float with linear resampling, so other choices are refused and not
// stored. The error tells them apart: kErrFormat for another sample format, kErrUnsupported for
// the resampler without interpolation, kErrInvalidParam for values out of range. All checks come
// before the first store.
Result System::setSoftwareFormat(int sampleRate, SoundFormat format, int numOutputChannels, int maxInputChannels,
                                 DspResampler resampler)
{
    SOUNDKIT_FAULT_POINT("System::setSoftwareFormat");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (s->initialised)
        return kErrInitialized;
    if (sampleRate < 8000 || sampleRate > 192000)
        return kErrInvalidParam;
    if (format != kSoundFormatPcmFloat)
        return kErrFormat;
    if (numOutputChannels < 0 || numOutputChannels > kMaxOutputChannels || maxInputChannels < 1 ||
        maxInputChannels > kMaxInputChannels)
        return kErrInvalidParam;
    if (resampler == kDspResamplerNoInterp)
        return kErrUnsupported;
    if (resampler != kDspResamplerLinear)
        return kErrInvalidParam;
    s->sampleRate = sampleRate;
    // 0 is a valid value here and means that init follows the speaker mode.
    s->outputChannelsOverride = numOutputChannels;
    s->maxInputChannels = maxInputChannels;
    return kOk;
}

Result System::getSoftwareFormat(int* sampleRate, SoundFormat* format, int* numOutputChannels, int* maxInputChannels,
                                 DspResampler* resampler, int* bits)
{
    SOUNDKIT_FAULT_POINT("System::getSoftwareFormat");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (sampleRate != nullptr)
        *sampleRate = s->sampleRate;
    if (format != nullptr)
        *format = kSoundFormatPcmFloat;
    // The same choice as in init, so the answer is already right before init runs.
    if (numOutputChannels != nullptr)
        *numOutputChannels = s->outputChannelsOverride != 0 ? s->outputChannelsOverride
                                                             : OutputChannelsForSpeakerMode(s->speakerMode);
    if (maxInputChannels != nullptr)
        *maxInputChannels = s->maxInputChannels;
    if (resampler != nullptr)
        *resampler = kDspResamplerLinear;
    if (bits != nullptr)
        *bits = 32;
    return kOk;
}

// 0 is allowed here, while init asks for at least one channel. The two numbers are separate: the
// tables are sized by the one given to init.
Result System::setSoftwareChannels(int numSoftwareChannels)
{
    SOUNDKIT_FAULT_POINT("System::setSoftwareChannels");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (s->initialised)
        return kErrInitialized;
    if (numSoftwareChannels < 0 || numSoftwareChannels > kMaxChannels)
        return kErrInvalidParam;
    s->softwareChannels = numSoftwareChannels;
    return kOk;
}

Result System::getSoftwareChannels(int* numSoftwareChannels)
{
    SOUNDKIT_FAULT_POINT("System::getSoftwareChannels");
    HandleLock lock(this, kHandleSystem);
    if (lock.System() == nullptr)
        return kErrInvalidHandle;
    if (numSoftwareChannels == nullptr)
        return kErrInvalidParam;
    *numSoftwareChannels = lock.System()->softwareChannels;
    return kOk;
}

Result System::setVirtualClock(bool enabled)
{
    SOUNDKIT_FAULT_POINT("System::setVirtualClock");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (s->initialised)
        return kErrInitialized;
    s->virtualClock = enabled;
    return kOk;
}

// Takes four file callbacks together or none at all; a mixed set is refused, because a file opened
// through one of them must also be read, sought and closed through the others. Passing none clears
// an earlier set. It may be called before or after init.
Result System::setFileSystem(FileOpenCallback open, FileCloseCallback close, FileReadCallback read, FileSeekCallback seek,
                             FileAsyncReadCallback asyncRead, FileAsyncCancelCallback asyncCancel, int blockAlign)
{
    SOUNDKIT_FAULT_POINT("System::setFileSystem");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    const bool none = open == nullptr && close == nullptr && read == nullptr && seek == nullptr;
    const bool all = open != nullptr && close != nullptr && read != nullptr && seek != nullptr;
    if ((!none && !all) || blockAlign < -1)
        return kErrInvalidParam;
    if (asyncRead != nullptr || asyncCancel != nullptr)
        return kErrUnsupported;
    s->files = FileCallbacks{open, close, read, seek};
    return kOk;
}

// Converts the size to bytes for the streams and keeps the caller's own number and unit for the
// getter. Times and frames are counted as stereo 16-bit, 4 bytes a frame, whatever the stream's
// real format: 4096 frames make 16384 bytes.
Result System::setStreamBufferSize(unsigned int fileBufferSize, TimeUnit fileBufferSizeType)
{
    SOUNDKIT_FAULT_POINT("System::setStreamBufferSize");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    uint64_t bytes;
    switch (fileBufferSizeType)
    {
        case kTimeUnitRawBytes:
        case kTimeUnitPcmBytes: bytes = fileBufferSize; break;
        case kTimeUnitPcm: bytes = (uint64_t)fileBufferSize * 4; break;  // stereo PCM16 frames
        // Uses the sample rate at the time of the call: at 48000 Hz, 500 ms make 96000 bytes. A
        // later setSoftwareFormat does not recompute it, so the rate should be set first.
        case kTimeUnitMs: bytes = (uint64_t)fileBufferSize * (uint64_t)s->sampleRate * 4 / 1000; break;
        default: return kErrInvalidParam;
    }
    constexpr uint64_t kMinimum = 512;
    constexpr uint64_t kMaximum = 16u << 20;
    // Checked in 64 bits, after the conversion, so a large count can't wrap into the allowed
    // range. The upper limit of 16 MiB also makes the cast below lossless.
    if (bytes < kMinimum || bytes > kMaximum)
        return kErrInvalidParam;
    s->streamBufferBytes = (uint32_t)bytes;
    // Stored as given, so getStreamBufferSize returns the caller's figures and not the byte count.
    s->streamBufferSize = fileBufferSize;
    s->streamBufferUnit = fileBufferSizeType;
    return kOk;
}

Result System::getStreamBufferSize(unsigned int* fileBufferSize, TimeUnit* fileBufferSizeType)
{
    SOUNDKIT_FAULT_POINT("System::getStreamBufferSize");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (fileBufferSize != nullptr)
        *fileBufferSize = s->streamBufferSize;
    if (fileBufferSizeType != nullptr)
        *fileBufferSizeType = s->streamBufferUnit;
    return kOk;
}

// Splits the 64-bit clock into halves: 4294967301 gives high 1 and low 5. Both are read under one
// hold of the lock, so they belong to the same moment; two calls, one for each half, could
// straddle a carry. Either pointer may be null.
Result System::getDSPClock(unsigned int* high, unsigned int* low)
{
    SOUNDKIT_FAULT_POINT("System::getDSPClock");
    HandleLock lock(this, kHandleSystem);
    SystemImpl* s = lock.System();
    if (s == nullptr)
        return kErrInvalidHandle;
    if (!s->initialised)
        return kErrUninitialized;
    if (high != nullptr)
        *high = (unsigned int)(s->dspClock >> 32);
    if (low != nullptr)
        *low = (unsigned int)s->dspClock;
    return kOk;
}
}  // namespace soundkit
