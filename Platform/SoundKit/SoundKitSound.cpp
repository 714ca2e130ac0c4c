// Sounds: PCM data in kit memory, in records that never move (chunks of 64), so that the
// mixer can hold a record across a block while the tables change.
#include <string.h>

#include <new>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    constexpr int kSoundDefaultPriority = 128;
    constexpr uint32_t kMaxSoundFrames = 0x3FFFFFFF;  // keeps 32.32 positions inside int64

    // Turns a Sound handle into its record and keeps the system's state lock for as long as the
    // object lives. The member order matters: record is initialised from lock, so lock has to be
    // declared first. A handle of the wrong kind, or one whose system is gone, leaves System()
    // null and record null, so callers need to test just the record.
    struct SoundAccess
    {
        HandleLock lock;
        SoundRecord* record;
        explicit SoundAccess(const Sound* handle)
            : lock(handle, kHandleSound),
              record(lock.System() != nullptr ? lock.System()->SoundFor(lock.Bits()) : nullptr)
        {
        }
    };

}  // namespace

// Hands out a record index, taking released records first, then unused ones below the chunk
// capacity, and adding a chunk when both run out. The free list stores index + 1 so that 0 can
// mean empty: a head of 6 names record 5. The function takes no lock itself although it changes
// the free list and the chunk table.
bool TakeSoundRecord(SystemImpl& s, uint32_t* index)
{
    if (s.freeSoundHead != 0)
    {
        *index = s.freeSoundHead - 1;
        s.freeSoundHead = s.SoundAt(*index)->nextFree;
        return true;
    }
    // With one chunk of 64 records this is reached when the high-water mark is 64, that is, when
    // the 65th record is asked for.
    if (s.soundHighWater == s.soundChunkCount * kSoundChunkSize)
    {
        // The whole new chunk has to fit under the index limit, because handles carry the index.
        // Testing before allocating leaves nothing to undo.
        if ((s.soundChunkCount + 1) * kSoundChunkSize > kMaxObjectIndex)
            return false;
        // Growth replaces the table of chunk pointers and leaves the chunks themselves where they
        // are, which is what keeps record addresses stable.
        SoundRecord** chunks = KitAllocateArray<SoundRecord*>(s.soundChunkCount + 1, kMemoryNormal, "System::createSound");
        void* chunk = KitAllocate(sizeof(SoundRecord) * kSoundChunkSize, kMemoryNormal, "System::createSound");
        if (chunks == nullptr || chunk == nullptr)
        {
            // One of the two allocations may have succeeded, so both are given back. The system's
            // own fields are untouched at this point, and a later call can try again.
            KitFree(chunks, "System::createSound");
            KitFree(chunk, "System::createSound");
            return false;
        }
        SoundRecord* records = static_cast<SoundRecord*>(chunk);
        // The kit memory is raw, so each record is constructed in place. FreeTables runs the
        // matching destructors by hand.
        for (uint32_t i = 0; i < kSoundChunkSize; ++i)
            new (&records[i]) SoundRecord();
        if (s.soundChunkCount != 0)
            memcpy(chunks, s.soundChunks, sizeof(SoundRecord*) * s.soundChunkCount);
        // The old table goes once its pointers are copied. SoundAt reads this table, so a lookup
        // must not run alongside growth; the lookups in release and close take stateLock for that
        // reason.
        KitFree(s.soundChunks, "System::createSound");
        chunks[s.soundChunkCount] = records;
        s.soundChunks = chunks;
        ++s.soundChunkCount;
    }
    *index = s.soundHighWater++;
    return true;
}

// Converts a position to whole frames, rounding down, and returns false for units it can't
// convert, raw bytes among them. At 44100 Hz, 1500 ms gives 66150 frames; in stereo 16-bit, 10
// bytes give 2 frames. The sound must be open, since the byte case divides by its frame size.
bool FramesFromUnit(const SoundRecord& sound, unsigned int value, TimeUnit unit, uint64_t* frames)
{
    switch (unit)
    {
        case kTimeUnitPcm: *frames = value; return true;
        // Widened before multiplying: at 44100 Hz a 32-bit product would wrap from 97392 ms on.
        case kTimeUnitMs: *frames = (uint64_t)value * (uint64_t)sound.defaultFrequency / 1000u; return true;
        case kTimeUnitPcmBytes: *frames = value / (uint64_t)(sound.channels * sound.bytesPerSample); return true;
        default: return false;
    }
}

// With chunks of 64, index 130 is slot 2 of chunk 2. There is no bounds check, so the index must
// be below soundHighWater.
SoundRecord* SystemImpl::SoundAt(uint32_t index) const
{
    return &soundChunks[index / kSoundChunkSize][index % kSoundChunkSize];
}

// Accepts a handle when the system is initialised, the index has been handed out, the record is
// live and the generation matches. Release clears live well before it changes the generation, so
// both tests are needed: the first refuses a sound being torn down, the second a handle to an
// earlier user of the same record.
SoundRecord* SystemImpl::SoundFor(const HandleBits& bits)
{
    if (!initialised || bits.index >= soundHighWater)
        return nullptr;
    SoundRecord* record = SoundAt(bits.index);
    // The generation is atomic because ReleaseSoundRecord writes it under shortLock, while this
    // read happens under stateLock.
    return record->live && record->generation.load(std::memory_order_relaxed) == bits.generation ? record : nullptr;
}

// Tears a record down and puts it back on the free list. The caller must already have cleared live
// and stopped the channels that play it. The function takes stateLock and shortLock one after the
// other and does not hold both at once, so it can wait for a block without blocking the rest of
// the system.
void SystemImpl::ReleaseSoundRecord(uint32_t index)
{
    SoundRecord* record;
    uint32_t* subSounds;
    int subSoundCount;
    {
        Mutex::AutoLock lock(stateLock);
        record = SoundAt(index);
    }
    {
        // Moves the sub-sound array out of the record, so that this call alone owns and frees it,
        // and the recursion below runs without the short lock.
        Mutex::AutoLock shortLock(record->shortLock);
        subSounds = record->subSounds;
        subSoundCount = record->subSoundCount;
        record->subSounds = nullptr;
        record->subSoundCount = 0;
    }
    // Sub-sounds first: their streams read the container's file.
    for (int i = 0; i < subSoundCount; ++i)
    {
        SoundRecord* sub;
        uint32_t generation;
        {
            Mutex::AutoLock lock(stateLock);
            sub = SoundAt(subSounds[i]);
            // The same order as in Sound::release: mark it dead, stop its channels, then tear it
            // down. The generation is read now because StopChannelsOfSound matches on it and the
            // recursive call replaces it.
            sub->live = false;
            generation = sub->generation.load(std::memory_order_relaxed);
        }
        StopChannelsOfSound(subSounds[i], generation, false);
        ReleaseSoundRecord(subSounds[i]);
    }
    KitFree(subSounds, "Sound::release");
    StreamState* stream;
    ByteSource* shared;
    {
        // Waits for a block that is reading the data, and for a Sound::lock on another thread.
        Mutex::AutoLock shortLock(record->shortLock);
        // shortLock is recursive, and each Sound::lock left one hold on it. After two locks this
        // thread has three holds here, counting the one just taken; the loop drops two, and the
        // scope's end drops the last.
        if (record->lockDepth > 0 && Thread::EqualsCurrentThreadID(record->lockOwner))
        {
            // Released by the thread that still holds a lock: drop those holds with it.
            for (; record->lockDepth > 0; --record->lockDepth)
                record->shortLock.Unlock();
        }
        record->lockDepth = 0;
        // The new generation is set before the data is freed, in the same hold of shortLock.
        // Whoever gets the lock next, such as a Sound::lock that was waiting, sees the mismatch
        // and doesn't touch the data.
        record->generation.store(NewGeneration(), std::memory_order_relaxed);
        KitFree(record->data, "Sound::release");
        record->data = nullptr;
        record->dataBytes = 0;
        record->frames = 0;
        stream = record->stream;
        record->stream = nullptr;
        shared = record->sharedSource;
        record->sharedSource = nullptr;
        record->kind = kSoundKindPcm;
        record->parent = 0;
    }
    // No block reaches the stream any more: the mixer checks the generation under shortLock.
    if (stream != nullptr)
        ReleaseStream(*this, stream);
    // The shared source is closed after the sub-sounds and this record's own stream are gone,
    // since they may still read from it until then.
    if (shared != nullptr)
    {
        CloseSource(*shared);
        KitFree(shared, "Sound::release");
    }
    // The record joins the free list as the very last step, so TakeSoundRecord can't hand it out
    // while it is still being cleared.
    Mutex::AutoLock lock(stateLock);
    record->userData = nullptr;
    record->opening = false;
    record->held = false;
    record->nextFree = freeSoundHead;
    freeSoundHead = index + 1;
}
}  // namespace detail

using namespace detail;

// [SECTION] Sound
namespace
{
    // What the calls that need an opened sound answer for this one.
    Result ReadyResult(const SoundRecord& r)
    {
        if (r.openState == kOpenStateLoading)
            return kErrNotReady;
        // A failed open must not look like success, so an error state that carries kOk is reported
        // as kErrFormat.
        if (r.openState == kOpenStateError)
            return r.openResult != kOk ? r.openResult : kErrFormat;
        return kOk;
    }
}  // namespace

// Works in three steps: mark the record dead under the state lock, wait for an open in flight,
// then stop the channels and free the data. The state lock is given up after the first step
// because the later ones wait for other threads. A second release of the same handle fails at
// once, since live is already false.
Result Sound::release()
{
    SOUNDKIT_FAULT_POINT("Sound::release");
    SystemImpl* s;
    HandleBits bits;
    SoundRecord* record;
    bool opening;
    {
        SoundAccess a(this);
        if (a.record == nullptr)
            return kErrInvalidHandle;
        if (a.record->parent != 0)
            return kErrInvalidParam;  // released with its container
        a.record->live = false;  // no new channel can start on it from here on
        a.record->cancelOpen.store(true, std::memory_order_release);
        // The system, handle bits and record pointer are copied out for use after the lock ends.
        // The pointer stays good because records don't move.
        s = a.lock.System();
        bits = a.lock.Bits();
        record = a.record;
        opening = a.record->opening;
    }
    if (opening)
    {
        // An open in flight sees the cancel at its next read or wait; this waits for it to
        // stop. (A sound still opening is never locked, so no short lock is held here.)
        s->loaderWake.Signal();
        Mutex::AutoLock openLock(record->openLock);
    }
    // Channels are stopped while the record still has the generation the handle carries;
    // ReleaseSoundRecord changes it.
    s->StopChannelsOfSound(bits.index, bits.generation, false);
    s->ReleaseSoundRecord(bits.index);
    return kOk;
}

// Skips ReadyResult on purpose, because its job is to report the loading and error states too.
// Each output may be null. A sound without a stream reports 0 percent while loading and 100 in any
// other state, a failed open included.
Result Sound::getOpenState(OpenState* openState, unsigned int* percentBuffered, bool* starving, bool* diskBusy)
{
    SOUNDKIT_FAULT_POINT("Sound::getOpenState");
    StreamState* stream;
    OpenState state;
    {
        SoundAccess a(this);
        if (a.record == nullptr)
            return kErrInvalidHandle;
        state = a.record->openState;
        stream = state == kOpenStateReady ? a.record->stream : nullptr;
        if (openState != nullptr)
            *openState = state;
        if (stream == nullptr)
        {
            if (percentBuffered != nullptr)
                *percentBuffered = state == kOpenStateLoading ? 0 : 100;
            if (starving != nullptr)
                *starving = false;
            if (diskBusy != nullptr)
                *diskBusy = false;
            return kOk;
        }
        // The stream lives while the sound is live (its release waits for stateLock).
        if (percentBuffered != nullptr)
        {
            // With 3000 frames held and a target of 4000 this gives 75. More than the target is
            // capped at 100, and a target of zero counts as full, which also avoids a division by
            // zero.
            const uint64_t held = stream->bufferedFrames.load(std::memory_order_relaxed);
            *percentBuffered = stream->target == 0 ? 100 : (unsigned int)(held >= stream->target ? 100 : held * 100 / stream->target);
        }
        if (starving != nullptr)
            *starving = stream->starvingNow.load(std::memory_order_relaxed);
        if (diskBusy != nullptr)
            *diskBusy = false;
    }
    return kOk;
}

// Works while the sound is still opening or has failed to open. The pointer is only stored, and it
// is cleared when the record is released.
Result Sound::setUserData(void* userData)
{
    SOUNDKIT_FAULT_POINT("Sound::setUserData");
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    a.record->userData = userData;
    return kOk;
}

Result Sound::getUserData(void** userData)
{
    SOUNDKIT_FAULT_POINT("Sound::getUserData");
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = a.record->userData;
    return kOk;
}

// Both ends are inclusive and may use different units. A sound of 1000 frames loops whole with 0
// and 999; an end of 1000 is refused. The same goes for times: at 44100 Hz the end of a one-second
// sound, 1000 ms, converts to frame 44100, which is one too far.
Result Sound::setLoopPoints(unsigned int loopStart, TimeUnit loopStartType, unsigned int loopEnd, TimeUnit loopEndType)
{
    SOUNDKIT_FAULT_POINT("Sound::setLoopPoints");
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    if (Result r = ReadyResult(*a.record); r != kOk)
        return r;
    uint64_t start, end;
    if (!FramesFromUnit(*a.record, loopStart, loopStartType, &start) || !FramesFromUnit(*a.record, loopEnd, loopEndType, &end))
        return kErrInvalidParam;
    // Also refuses a loop of a single frame. Since end is below the 32-bit frame count, the casts
    // that follow lose nothing.
    if (start >= end || end >= a.record->frames)
        return kErrInvalidParam;
    a.record->loopStart = (uint32_t)start;
    a.record->loopEnd = (uint32_t)end;
    return kOk;
}

Result Sound::getLength(unsigned int* length, TimeUnit lengthType)
{
    SOUNDKIT_FAULT_POINT("Sound::getLength");
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    if (length == nullptr)
        return kErrInvalidParam;
    if (Result r = ReadyResult(*a.record); r != kOk)
        return r;
    const SoundRecord& r = *a.record;
    // A container has no audio of its own, so its length is 0 in whatever unit is asked, even one
    // the switch would refuse.
    if (r.kind == kSoundKindContainer)
    {
        *length = 0;
        return kOk;
    }
    switch (lengthType)
    {
        case kTimeUnitPcm: *length = r.frames; return kOk;
        // Rounds down: 66150 frames at 44100 Hz are 1500 ms. The product is taken in 64 bits so
        // that long sounds don't wrap.
        case kTimeUnitMs: *length = (unsigned int)((uint64_t)r.frames * 1000u / (uint64_t)r.defaultFrequency); return kOk;
        case kTimeUnitPcmBytes: *length = r.frames * (unsigned int)(r.channels * r.bytesPerSample); return kOk;
        // For PCM the raw size is the data held in memory; for the other kinds it is the stored
        // size.
        case kTimeUnitRawBytes: *length = (unsigned int)(r.kind == kSoundKindPcm ? r.dataBytes : r.storedBytes); return kOk;
        default: return kErrInvalidParam;
    }
}

Result Sound::getFormat(SoundType* type, SoundFormat* format, int* channels, int* bits)
{
    SOUNDKIT_FAULT_POINT("Sound::getFormat");
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    if (Result r = ReadyResult(*a.record); r != kOk)
        return r;
    if (type != nullptr)
        *type = a.record->type;
    if (format != nullptr)
        *format = a.record->format;
    if (channels != nullptr)
        *channels = a.record->channels;
    if (bits != nullptr)
        *bits = a.record->bytesPerSample * 8;
    return kOk;
}

// Only the frequency comes from the sound; volume, pan and priority are the same fixed values for
// each one.
Result Sound::getDefaults(float* frequency, float* volume, float* pan, int* priority)
{
    SOUNDKIT_FAULT_POINT("Sound::getDefaults");
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    if (Result r = ReadyResult(*a.record); r != kOk)
        return r;
    if (frequency != nullptr)
        *frequency = a.record->defaultFrequency;
    if (volume != nullptr)
        *volume = 1.0f;
    if (pan != nullptr)
        *pan = 0.0f;
    if (priority != nullptr)
        *priority = kSoundDefaultPriority;
    return kOk;
}

// Gives direct access to the PCM bytes, treating them as a ring: a span that runs past the end
// continues at the start as a second part. With 1000 bytes, offset 900 and length 300 give 100
// bytes at 900 and 200 at 0. On success the caller keeps shortLock, which holds off the mixer,
// until the same thread calls unlock.
Result Sound::lock(unsigned int offset, unsigned int length, void** ptr1, void** ptr2, unsigned int* len1, unsigned int* len2)
{
    SOUNDKIT_FAULT_POINT("Sound::lock");
    if (ptr1 == nullptr || len1 == nullptr)
        return kErrInvalidParam;
    SoundRecord* record;
    uint32_t generation;
    {
        // The state lock ends with this block, so a long wait for shortLock doesn't hold up calls
        // on other sounds.
        SoundAccess a(this);
        if (a.record == nullptr)
            return kErrInvalidHandle;
        if (Result r = ReadyResult(*a.record); r != kOk)
            return r;
        if (a.record->kind != kSoundKindPcm)
            return kErrUnsupported;  // streams, coded data and containers have no PCM to hand out
        record = a.record;
        generation = a.lock.Bits().generation;
    }
    record->shortLock.Lock();
    // Another thread may have released the sound between the two locks, so the generation and the
    // data are checked again.
    if (record->generation.load(std::memory_order_relaxed) != generation || record->data == nullptr)
    {
        record->shortLock.Unlock();
        return kErrInvalidHandle;
    }
    uint32_t total = record->dataBytes;
    if (offset >= total || length == 0)
    {
        record->shortLock.Unlock();
        return kErrInvalidParam;
    }
    // At most one full turn: asking for 5000 of 1000 bytes at offset 900 gives 100 and then 900.
    if (length > total)
        length = total;
    // offset is below total here, so the subtraction can't wrap, and offset + length is not
    // computed at all.
    uint32_t first = total - offset < length ? total - offset : length;
    uint32_t second = length - first;
    // A wrapped span needs somewhere to put its second part. This is refused before any output is
    // written.
    if (second != 0 && (ptr2 == nullptr || len2 == nullptr))
    {
        record->shortLock.Unlock();
        return kErrInvalidParam;
    }
    *ptr1 = record->data + offset;
    *len1 = first;
    if (ptr2 != nullptr)
        *ptr2 = second != 0 ? record->data : nullptr;
    if (len2 != nullptr)
        *len2 = second;
    // The short lock stays held until unlock.
    ++record->lockDepth;
    // The owner lets unlock refuse other threads and lets ReleaseSoundRecord drop holds that the
    // releasing thread left behind.
    record->lockOwner = Thread::GetCurrentThreadID();
    return kOk;
}

Result Sound::unlock(void* ptr1, void* ptr2, unsigned int len1, unsigned int len2)
{
    SOUNDKIT_FAULT_POINT("Sound::unlock");
    SoundRecord* record;
    {
        SoundAccess a(this);
        if (a.record == nullptr)
            return kErrInvalidHandle;
        record = a.record;
    }
    // Only the thread that locked holds the short lock; anyone else finds it busy or unlocked.
    if (!record->shortLock.TryLock())
        return kErrInvalidParam;
    // TryLock also succeeds when nobody holds the lock, so the depth has to show that a
    // Sound::lock is open and the owner that it is this thread's.
    bool owned = record->lockDepth > 0 && Thread::EqualsCurrentThreadID(record->lockOwner);
    uint8_t* begin = record->data;
    uint8_t* end = record->data + record->dataBytes;
    uint8_t* p1 = static_cast<uint8_t*>(ptr1);
    uint8_t* p2 = static_cast<uint8_t*>(ptr2);
    // The first part must lie within the data, with the sum taken in 64 bits so that a huge len1
    // can't wrap; a second part can start only at the beginning of the data. The lengths are
    // checked against the buffer, not against what lock returned.
    bool inside = begin != nullptr && p1 >= begin && p1 < end && (uint64_t)(p1 - begin) + len1 <= record->dataBytes &&
                  (len2 == 0 || (p2 == begin && len2 <= record->dataBytes));
    if (!owned || !inside)
    {
        record->shortLock.Unlock();
        return kErrInvalidParam;
    }
    --record->lockDepth;
    // Two holds go: the one TryLock took above and the one Sound::lock left.
    record->shortLock.Unlock();
    record->shortLock.Unlock();
    return kOk;
}

Result Sound::getNumSubSounds(int* numSubSounds)
{
    SOUNDKIT_FAULT_POINT("Sound::getNumSubSounds");
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    if (numSubSounds == nullptr)
        return kErrInvalidParam;
    if (Result r = ReadyResult(*a.record); r != kOk)
        return r;
    *numSubSounds = a.record->subSoundCount;
    return kOk;
}

// The output is cleared first, so each failure past the null check leaves it null. The handle
// belongs to the container: releasing it directly is refused, and it goes stale when the container
// is released.
Result Sound::getSubSound(int index, Sound** subSound)
{
    SOUNDKIT_FAULT_POINT("Sound::getSubSound");
    if (subSound == nullptr)
        return kErrInvalidParam;
    *subSound = nullptr;
    SoundAccess a(this);
    if (a.record == nullptr)
        return kErrInvalidHandle;
    if (Result r = ReadyResult(*a.record); r != kOk)
        return r;
    if (index < 0 || index >= a.record->subSoundCount)
        return kErrInvalidParam;
    SystemImpl& s = *a.lock.System();
    // Maps a position within the container to a record index in the system: if entry 2 holds 17,
    // the handle names record 17.
    const uint32_t sub = a.record->subSounds[index];
    *subSound = MakeHandle<Sound>(kHandleSound, s.registrySlot, sub, s.SoundAt(sub)->generation.load(std::memory_order_relaxed));
    return kOk;
}
}  // namespace soundkit
