// Channels: the slot table made at init, playSound, the channel calls, and the delivery of
// END and VIRTUALVOICE callbacks on the caller's thread.
#include <stdint.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // Runs the life of a playing channel in a fixed table of slots. A play call takes a slot off
    // the free list, joins it to a group and hands out a handle made of the slot index and a
    // generation number. Channel calls turn that handle back into a slot, and the lookup fails
    // once the slot has been freed, because freeing draws a new generation. Ends and virtual
    // changes are queued per slot, and DeliverEvents later reports them. User callbacks run
    // outside the locked scopes, so code that resumes after one checks the state and generation
    // again.
    constexpr int kMasterGroup = 0;
    constexpr int kDefaultPriority = 128;

    // Pairs the handle's lock with the slot it names, so a channel call needs one null test to
    // cover a bad handle, a closed system and a freed slot. Members are initialised in declaration
    // order, so lock has to stay above slot, whose initialiser reads it. The slot pointer is meant
    // for use only while this object lives.
    struct ChannelAccess
    {
        HandleLock lock;
        ChannelSlot* slot;
        explicit ChannelAccess(const Channel* handle)
            : lock(handle, kHandleChannel),
              slot(lock.System() != nullptr ? lock.System()->ChannelFor(lock.Bits()) : nullptr)
        {
        }
    };
}  // namespace

// Returns null for a stale handle. A slot that was freed and taken again holds another generation,
// so an old handle can't reach the new sound. Slots in the ended or stopping state still resolve,
// which lets an END callback use its own handle.
ChannelSlot* SystemImpl::ChannelFor(const HandleBits& bits)
{
    if (!initialised || bits.index >= (uint32_t)maxChannels)
        return nullptr;
    ChannelSlot& c = channels[bits.index];
    return c.state != kSlotFree && c.generation == bits.generation ? &c : nullptr;
}

Channel* SystemImpl::ChannelHandle(int slot) const
{
    return MakeHandle<Channel>(kHandleChannel, registrySlot, (uint32_t)slot, channels[slot].generation);
}

// Puts a slot on the pending list at most once, and eventIndex remembers where. That bounds the
// list by the number of slots, however often a channel changes before delivery. The generation is
// stored too, so delivery can tell that the slot has since been reused.
void SystemImpl::QueueEvent(int slot)
{
    ChannelSlot& c = channels[slot];
    if (c.eventIndex >= 0)
        return;
    c.eventIndex = eventCount;
    events[eventCount++] = EventRef{slot, c.generation};
}

// Returns a slot to the free list after undoing each link to it: the event entry, the group list
// and the played unit. Reusing the slot with one of these left behind would tie the next channel
// to the old one's data.
void SystemImpl::FreeChannelSlot(int slot)
{
    ChannelSlot& c = channels[slot];
    if (c.eventIndex >= 0)
    {
        // Swap the last entry into the hole so the list never holds a reclaimed slot.
        EventRef last = events[--eventCount];
        // With entries A, B, C, removing A leaves a count of 2 and moves C to place 0, so C's
        // eventIndex must follow. Removing C itself gives index 2 against count 2, and nothing has
        // to move.
        if (c.eventIndex < eventCount)
        {
            events[c.eventIndex] = last;
            channels[last.slot].eventIndex = c.eventIndex;
        }
        c.eventIndex = -1;
    }
    UnlinkChannelFromGroup(slot);
    if (c.dsp >= 0)
    {
        dsps[c.dsp].playingChannel = -1;
        c.dsp = -1;
    }
    c.state = kSlotFree;
    // The new generation is what makes the outstanding handles to this slot stale. It also serves
    // as the generation of the next channel here, since taking a slot does not draw one.
    c.generation = NewGeneration();
    c.sound = nullptr;
    RetireDecoder(c.decoder);
    c.decoder = nullptr;
    c.callback = nullptr;
    c.userData = nullptr;
    c.pendingToggles = 0;
    // Links on the free list are stored as slot + 1 so that 0 can mean the end of the list. Slot 3
    // is stored as 4, and TakeChannelSlot subtracts the 1 again.
    c.nextFree = freeChannelHead;
    freeChannelHead = (uint32_t)slot + 1;
}

// Ends a channel in two locked steps with the END callback between them. The first step claims the
// slot by marking it stopping, and the second frees it. The caller passes the generation it saw,
// so a slot reused in the meantime is left alone.
void SystemImpl::EndChannelNow(int slot, uint32_t generation)
{
    ChannelCallback callback;
    Channel* handle;
    {
        Mutex::AutoLock lock(stateLock);
        if (!initialised)
            return;
        ChannelSlot& c = channels[slot];
        if (c.generation != generation || (c.state != kSlotPlaying && c.state != kSlotEnded))
            return;
        // This state is the claim. A second call for the same channel, from another thread or from
        // inside the callback, finds neither playing nor ended and returns, so END is reported
        // once.
        c.state = kSlotStopping;
        c.pendingToggles = 0;
        callback = c.callback;
        handle = ChannelHandle(slot);
    }
    // The handle stays valid inside the callback (it may read or clear its user data).
    if (callback != nullptr)
        callback(handle, kChannelCallbackTypeEnd, nullptr, nullptr);
    // The callback ran without this lock, so the system may have closed and the slot may have
    // changed hands. Both are checked again before the slot is freed.
    Mutex::AutoLock lock(stateLock);
    if (initialised && channels[slot].generation == generation && channels[slot].state == kSlotStopping)
        FreeChannelSlot(slot);
}

// Ends the channels playing one sound, or with all set, the channels of the whole table, whatever
// they play. The lock is taken afresh for each slot and let go before EndChannelNow, which locks
// for itself and runs user code. A channel that starts in a slot already passed is therefore not
// seen.
void SystemImpl::StopChannelsOfSound(uint32_t soundIndex, uint32_t soundGeneration, bool all)
{
    int count;
    {
        Mutex::AutoLock lock(stateLock);
        if (!initialised)
            return;
        count = maxChannels;
    }
    for (int i = 0; i < count; ++i)
    {
        uint32_t generation;
        {
            Mutex::AutoLock lock(stateLock);
            if (!initialised)
                return;
            const ChannelSlot& c = channels[i];
            if (c.state != kSlotPlaying && c.state != kSlotEnded)
                continue;
            // The generation is compared as well as the index, because a sound's index can be used
            // again by a later sound.
            if (!all && (c.soundIndex != soundIndex || c.soundGeneration != soundGeneration))
                continue;
            generation = c.generation;
        }
        EndChannelNow(i, generation);
    }
}

// Reports queued virtual changes and ends. It moves the pending list into a separate array under
// the lock, then works through that copy, taking the lock once per step and dropping it before
// user code is called.
void SystemImpl::DeliverEvents()
{
    int count;
    {
        Mutex::AutoLock lock(stateLock);
        // Only one delivery runs at a time, since the delivery array is shared. A nested call from
        // a callback, or a call from a second thread, returns at once and leaves new events
        // queued.
        if (!initialised || delivering)
            return;
        delivering = true;
        count = eventCount;
        for (int i = 0; i < count; ++i)
        {
            delivery[i] = events[i];
            // Clearing the index lets a slot queue itself again while its callbacks run. Such an
            // event goes into the emptied list and waits for a later delivery.
            channels[events[i].slot].eventIndex = -1;
        }
        eventCount = 0;
    }
    for (int i = 0; i < count; ++i)
    {
        const EventRef ref = delivery[i];
        // Each pass handles one change and reads the slot anew, since the callback before it may
        // have stopped the channel. A slot that began as real, with two toggles pending and its
        // sound ended, reports virtual 1, then virtual 0, then END.
        for (;;)
        {
            ChannelCallback callback = nullptr;
            Channel* handle = nullptr;
            bool nowVirtual = false;
            bool endNow = false;
            {
                Mutex::AutoLock lock(stateLock);
                if (!initialised)
                    return;
                ChannelSlot& c = channels[ref.slot];
                if (c.generation != ref.generation || (c.state != kSlotPlaying && c.state != kSlotEnded))
                    break;
                if (c.pendingToggles == 0)
                {
                    // Toggles go first: a voice that turned virtual and then ended says so in order.
                    if (c.state != kSlotEnded)
                        break;
                    endNow = true;
                }
                else
                {
                    // The reported state flips once per toggle instead of being copied from
                    // isVirtual, so a voice that went virtual and came back between deliveries
                    // still produces both reports.
                    --c.pendingToggles;
                    c.reportedVirtual = !c.reportedVirtual;
                    nowVirtual = c.reportedVirtual;
                    callback = c.callback;
                    handle = ChannelHandle(ref.slot);
                }
            }
            if (endNow)
            {
                // Called outside the locked block above, because EndChannelNow takes stateLock
                // itself and calls the user's END callback.
                EndChannelNow(ref.slot, ref.generation);
                break;
            }
            if (callback != nullptr)
                callback(handle, kChannelCallbackTypeVirtualVoice, (void*)(intptr_t)(nowVirtual ? 1 : 0), nullptr);
        }
    }
    Mutex::AutoLock lock(stateLock);
    delivering = false;
}
}  // namespace detail

using namespace detail;

namespace
{
    // A slot off the free list with every setting at its start value.
    int TakeChannelSlot(SystemImpl& s, bool paused)
    {
        // The free list must not be empty: a head of 0 would give slot -1. Both play calls test
        // for that first. The generation is left as it was, and eventIndex is already -1 from the
        // slot's last release.
        int slot = (int)s.freeChannelHead - 1;
        ChannelSlot& c = s.channels[slot];
        s.freeChannelHead = c.nextFree;
        c.state = kSlotPlaying;
        c.nextFree = 0;
        c.soundIndex = 0;
        c.soundGeneration = 0;
        c.sound = nullptr;
        c.volume = 1.0f;
        // The software rate suits a played unit, whose stream is made at that rate. playSound
        // replaces it with the sound's own default frequency.
        c.frequency = (float)s.sampleRate;
        c.pan = 0.0f;
        c.mute = false;
        c.paused = paused;
        c.looping = false;
        c.priority = kDefaultPriority;
        c.mode = kDefault;
        for (int i = 0; i < kDelayTypeCount; ++i)
            c.delayHigh[i] = c.delayLow[i] = 0;
        c.position = 0;
        c.positionSerial = 0;
        c.pausedSerial = 0;
        // The serial grows with each play, so a larger age means a channel that started later.
        c.age = ++s.playSerial;
        c.userData = nullptr;
        c.callback = nullptr;
        c.decoder = nullptr;
        c.position3D = c.velocity3D = Vector{0.0f, 0.0f, 0.0f};
        c.cone = Vector{0.0f, 0.0f, 1.0f};
        c.minDistance = 1.0f;
        c.maxDistance = 10000.0f;
        c.panLevel = 1.0f;
        c.spread = 0.0f;
        c.dopplerLevel = 1.0f;
        c.distanceGain = 1.0f;
        c.reverbRoom = 0;
        c.dsp = -1;
        // A channel counts as real until told otherwise: one born virtual hears so in the
        // next update, like any later change.
        c.isVirtual = false;
        c.reportedVirtual = false;
        c.pendingToggles = 0;
        s.LinkChannelToGroup(slot, kMasterGroup);
        return slot;
    }
}  // namespace

// [SECTION] Playing
Result System::playSound(ChannelIndex channelId, Sound* sound, bool paused, Channel** channel)
{
    // Works in three stages: check the sound under the handle lock, do the work that must happen
    // outside it, then lock and check again before taking a slot. The middle stage may run an END
    // callback or build a decoder, and the sound or the system can go away during it.
    SOUNDKIT_FAULT_POINT("System::playSound");
    if (channel == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    SystemImpl* s;
    SoundRecord* record;
    HandleBits soundBits = DecodeHandle(sound);
    SoundKind kind;
    {
        HandleLock lock(this, kHandleSystem);
        s = lock.System();
        if (s == nullptr)
            return kErrInvalidHandle;
        if (!s->initialised)
            return kErrUninitialized;
        if (channelId != kChannelFree)
            return kErrInvalidParam;
        if (soundBits.kind != kHandleSound || soundBits.system != s->registrySlot)
            return kErrInvalidHandle;
        record = s->SoundFor(soundBits);
        if (record == nullptr)
            return kErrInvalidHandle;
        if (record->openState == kOpenStateLoading)
            return kErrNotReady;
        // An open that failed without recording a reason is reported as a format error, so a
        // failed sound never yields kOk here.
        if (record->openState == kOpenStateError)
            return record->openResult != kOk ? record->openResult : kErrFormat;
        kind = record->kind;
        if (kind == kSoundKindContainer)
            return kErrFormat;  // a bank plays through its sub-sounds
    }
    // This comes before a slot is taken, so the one freed here can serve the new channel even when
    // the table was full. The old channel's END callback runs during this call.
    if (kind == kSoundKindStream)
    {
        // A stream has one channel: playing it again ends the one it had.
        s->StopChannelsOfSound(soundBits.index, soundBits.generation, false);
    }
    ChannelDecoder* decoder = nullptr;
    if (kind == kSoundKindCoded)
    {
        // shortLock guards the coded data while the decoder is being made. The generation is
        // compared again because the sound may have been released since the first lock scope
        // closed.
        Mutex::AutoLock shortLock(record->shortLock);
        if (record->generation.load(std::memory_order_relaxed) != soundBits.generation || record->data == nullptr)
            return kErrInvalidHandle;
        Result r = CreateChannelDecoder(*s, *record, &decoder);
        if (r != kOk)
            return r;
    }
    HandleLock lock(this, kHandleSystem);
    // Everything learned in the first stage may be out of date, so the system, its state and the
    // sound record are checked again. Until a slot owns it, the decoder belongs to this function,
    // so both failure exits below free it.
    if (lock.System() != s || !s->initialised || s->SoundFor(soundBits) != record)
    {
        FreeChannelDecoder(decoder);
        return kErrInvalidHandle;
    }
    if (s->freeChannelHead == 0)
    {
        FreeChannelDecoder(decoder);
        return kErrChannelAlloc;
    }

    int slot = TakeChannelSlot(*s, paused);
    ChannelSlot& c = s->channels[slot];
    c.soundIndex = soundBits.index;
    c.soundGeneration = soundBits.generation;
    c.sound = record;
    // From here on the slot owns the decoder, and FreeChannelSlot retires it.
    c.decoder = decoder;
    c.frequency = record->defaultFrequency;
    c.looping = (record->mode & kLoopNormal) != 0;
    c.mode = record->mode;
    s->RankVoices();
    *channel = s->ChannelHandle(slot);
    return kOk;
}

// Plays a DSP unit as a channel with no sound behind it. All refusals come before the unit or the
// slot table is changed, apart from a buffer that stays with the unit for later plays.
Result System::playDSP(ChannelIndex channelId, DSP* dsp, bool paused, Channel** channel)
{
    SOUNDKIT_FAULT_POINT("System::playDSP");
    if (channel == nullptr)
        return kErrInvalidParam;
    *channel = nullptr;
    SystemImpl* s;
    DSPResetCallback reset;
    DSPState* state;
    {
        HandleLock lock(this, kHandleSystem);
        s = lock.System();
        if (s == nullptr)
            return kErrInvalidHandle;
        if (!s->initialised)
            return kErrUninitialized;
        if (channelId != kChannelFree)
            return kErrInvalidParam;
        HandleBits bits = DecodeHandle(dsp);
        DSPRecord* unit = bits.kind == kHandleDSP && bits.system == s->registrySlot ? s->DSPFor(bits) : nullptr;
        if (unit == nullptr || unit->releasing)
            return kErrInvalidHandle;
        if (unit->kind != kDSPKindCustom && unit->kind != kDSPKindBuiltin)
            return kErrInvalidParam;
        // A unit is either played on one channel or wired into other units, not both, and not on
        // two channels at once.
        if (unit->playingChannel >= 0 || unit->numOutputs != 0)
            return kErrDspInUse;
        if (s->freeChannelHead == 0)
            return kErrChannelAlloc;
        DSPRender& render = *unit->render;
        const int channels = unit->channels > 0 ? unit->channels : s->outputChannels;
        // The buffer is made on the first play and kept for later ones. Its size covers a block
        // read at the largest step, times the channel count, which falls back to the system's
        // output when the unit doesn't fix one.
        if (render.generated == nullptr)
        {
            // Room for a block at the fastest step, and the frames a block leaves over.
            const uint32_t frames = s->blockLength * (uint32_t)kMaxGeneratorStep + 4;
            render.generated = KitAllocateArray<float>((size_t)frames * (size_t)channels, kMemoryDspBuffer,
                                                       "System::playDSP");
            if (render.generated == nullptr)
                return kErrMemory;
            render.generatedCapacity = frames;
        }
        render.generatedChannels = channels;
        // The buffer may still hold frames from an earlier play. Clearing the count and base makes
        // the new channel start with nothing generated.
        render.generatedCount = 0;
        render.generatedBase = 0;
        render.positionSerial = 0;
        unit->resetPending = true;
        int slot = TakeChannelSlot(*s, paused);
        // The slot and the unit point at each other. Both links are set here and both are cleared
        // in FreeChannelSlot, so they should change together.
        s->channels[slot].dsp = (int)bits.index;
        unit->playingChannel = slot;
        reset = unit->reset;
        state = &render.state;
        s->RankVoices();
        *channel = s->ChannelHandle(slot);
    }
    // The user's reset runs after the lock scope has closed, through pointers copied inside it.
    // The channel already exists by then, and resetPending was set along with it.
    if (reset != nullptr)
        reset(state);
    return kOk;
}

// [SECTION] Channel
Result Channel::stop()
{
    // Ends the channel at once, with its END callback called on this thread before the function
    // returns. The lock scope closes first, and the generation carried out of it protects a slot
    // that is reused in between.
    SOUNDKIT_FAULT_POINT("Channel::stop");
    SystemImpl* s;
    HandleBits bits;
    {
        ChannelAccess a(this);
        if (a.slot == nullptr)
            return kErrInvalidHandle;
        // Stopped from inside its own END callback: that END was the one.
        if (a.slot->state == kSlotStopping)
            return kOk;
        s = a.lock.System();
        bits = a.lock.Bits();
    }
    s->EndChannelNow((int)bits.index, bits.generation);
    return kOk;
}

Result Channel::setUserData(void* userData)
{
    SOUNDKIT_FAULT_POINT("Channel::setUserData");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    a.slot->userData = userData;
    return kOk;
}

Result Channel::getUserData(void** userData)
{
    SOUNDKIT_FAULT_POINT("Channel::getUserData");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (userData == nullptr)
        return kErrInvalidParam;
    *userData = a.slot->userData;
    return kOk;
}

Result Channel::setCallback(ChannelCallback callback)
{
    SOUNDKIT_FAULT_POINT("Channel::setCallback");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    a.slot->callback = callback;
    return kOk;
}

Result Channel::setFrequency(float frequency)
{
    // The value is stored as given, with no clamp. Zero and negative rates are accepted for PCM
    // sounds and for played units, which have no sound, while the other kinds refuse a negative
    // rate.
    SOUNDKIT_FAULT_POINT("Channel::setFrequency");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (!IsFinite(frequency))
        return kErrInvalidFloat;
    // Decoders run forwards only.
    if (frequency < 0.0f && a.slot->sound != nullptr && a.slot->sound->kind != kSoundKindPcm)
        return kErrUnsupported;
    a.slot->frequency = frequency;
    return kOk;
}

Result Channel::getFrequency(float* frequency)
{
    SOUNDKIT_FAULT_POINT("Channel::getFrequency");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (frequency == nullptr)
        return kErrInvalidParam;
    *frequency = a.slot->frequency;
    return kOk;
}

Result Channel::setVolume(float volume)
{
    SOUNDKIT_FAULT_POINT("Channel::setVolume");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // NaN has to be caught before the clamp. Each comparison with NaN is false, so it would pass
    // through the clamp and be stored.
    if (!IsFinite(volume))
        return kErrInvalidFloat;
    a.slot->volume = volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
    return kOk;
}

Result Channel::getVolume(float* volume)
{
    SOUNDKIT_FAULT_POINT("Channel::getVolume");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (volume == nullptr)
        return kErrInvalidParam;
    *volume = a.slot->volume;
    return kOk;
}

Result Channel::setPaused(bool paused)
{
    SOUNDKIT_FAULT_POINT("Channel::setPaused");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    a.slot->paused = paused;
    // Counts each call, even one that sets the value already held, so a reader can notice that
    // pause was set again from the number alone.
    ++a.slot->pausedSerial;
    return kOk;
}

Result Channel::getPaused(bool* paused)
{
    SOUNDKIT_FAULT_POINT("Channel::getPaused");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (paused == nullptr)
        return kErrInvalidParam;
    *paused = a.slot->paused;
    return kOk;
}

Result Channel::setMute(bool mute)
{
    SOUNDKIT_FAULT_POINT("Channel::setMute");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    a.slot->mute = mute;
    return kOk;
}

Result Channel::getMute(bool* mute)
{
    SOUNDKIT_FAULT_POINT("Channel::getMute");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (mute == nullptr)
        return kErrInvalidParam;
    *mute = a.slot->mute;
    return kOk;
}

Result Channel::setPan(float pan)
{
    SOUNDKIT_FAULT_POINT("Channel::setPan");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (!IsFinite(pan))
        return kErrInvalidFloat;
    // Clamped to -1 through 1, so 1.5 is stored as 1.
    a.slot->pan = pan < -1.0f ? -1.0f : (pan > 1.0f ? 1.0f : pan);
    return kOk;
}

Result Channel::getPan(float* pan)
{
    SOUNDKIT_FAULT_POINT("Channel::getPan");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (pan == nullptr)
        return kErrInvalidParam;
    *pan = a.slot->pan;
    return kOk;
}

Result Channel::setPriority(int priority)
{
    SOUNDKIT_FAULT_POINT("Channel::setPriority");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // Both ends are allowed, giving 257 possible values. Unlike volume and pan, a value out of
    // range is refused and the old priority stays.
    if (priority < 0 || priority > 256)
        return kErrInvalidParam;
    a.slot->priority = priority;
    return kOk;
}

Result Channel::getPriority(int* priority)
{
    SOUNDKIT_FAULT_POINT("Channel::getPriority");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (priority == nullptr)
        return kErrInvalidParam;
    *priority = a.slot->priority;
    return kOk;
}

// Changes only the pairs that the caller names. Passing kLoopNormal alone to a k3D channel leaves
// it k3D, and asking for both halves of a pair is an error. Flags outside the two pairs are
// ignored.
Result Channel::setMode(Mode mode)
{
    SOUNDKIT_FAULT_POINT("Channel::setMode");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    const Mode loopBits = kLoopOff | kLoopNormal;
    const Mode spaceBits = k2D | k3D;
    if ((mode & loopBits) == loopBits || (mode & spaceBits) == spaceBits)
        return kErrInvalidParam;
    if ((mode & loopBits) != 0)
    {
        a.slot->mode = (a.slot->mode & ~loopBits) | (mode & loopBits);
        // The looping flag repeats what the mode bits say, so the two must be updated together, as
        // playSound also does.
        a.slot->looping = (mode & kLoopNormal) != 0;
    }
    if ((mode & spaceBits) != 0)
        a.slot->mode = (a.slot->mode & ~spaceBits) | (mode & spaceBits);
    return kOk;
}

Result Channel::getMode(Mode* mode)
{
    SOUNDKIT_FAULT_POINT("Channel::getMode");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (mode == nullptr)
        return kErrInvalidParam;
    *mode = a.slot->mode;
    return kOk;
}

namespace
{
    // Frames for a position in a unit's stream: ms at the software rate, bytes of float
    // frames of the unit's channel count.
    bool StreamFramesFromUnit(const SystemImpl& s, const ChannelSlot& c, unsigned int value, TimeUnit unit,
                              uint64_t* frames)
    {
        // A frame holds one float per channel, so a stereo unit has 8 bytes per frame and a byte
        // position of 20 falls in frame 2. The ms case multiplies in 64 bits because 100000 ms at
        // 48000 Hz already exceeds 32 bits before the division. For an unknown unit, frames is
        // left unwritten.
        const uint64_t frameBytes = (uint64_t)s.dsps[c.dsp].render->generatedChannels * sizeof(float);
        switch (unit)
        {
            case kTimeUnitPcm: *frames = value; return true;
            case kTimeUnitMs: *frames = (uint64_t)value * (uint64_t)s.sampleRate / 1000u; return true;
            case kTimeUnitPcmBytes: *frames = value / frameBytes; return true;
            default: return false;
        }
    }
}  // namespace

// Seeks a sound or a played unit. A sound's target must lie before its last frame's end, while a
// unit's stream is bounded only by the number format. For units, a setposition callback is called
// after the lock scope closes, and its result becomes the return value, with the channel's
// position already changed.
Result Channel::setPosition(unsigned int position, TimeUnit positionType)
{
    SOUNDKIT_FAULT_POINT("Channel::setPosition");
    DSPSetPositionCallback callback = nullptr;
    DSPState* state = nullptr;
    uint64_t frames;
    {
        ChannelAccess a(this);
        if (a.slot == nullptr)
            return kErrInvalidHandle;
        if (a.slot->dsp >= 0)
        {
            // A played unit's stream has no end: the unit hears where it is to go on from.
            SystemImpl& s = *a.lock.System();
            // The limit keeps the shift by 32 below inside a signed 64-bit value.
            if (!StreamFramesFromUnit(s, *a.slot, position, positionType, &frames) || frames > 0x7FFFFFFFu)
                return kErrInvalidParam;
            callback = s.dsps[a.slot->dsp].setposition;
            state = &s.dsps[a.slot->dsp].render->state;
        }
        else if (!FramesFromUnit(*a.slot->sound, position, positionType, &frames) || frames >= a.slot->sound->frames)
        {
            return kErrInvalidParam;
        }
        // Positions are fixed point: whole frames in the upper 32 bits and the fraction in the
        // lower. A seek to 500 ms in a 48000 Hz unit stores frame 24000 with a fraction of zero.
        a.slot->position = (int64_t)(frames << 32);
        // Marks that a seek took place, even one to the frame already reached, which comparing
        // positions would miss.
        ++a.slot->positionSerial;
    }
    return callback != nullptr ? callback(state, (unsigned int)frames) : kOk;
}

Result Channel::getPosition(unsigned int* position, TimeUnit positionType)
{
    SOUNDKIT_FAULT_POINT("Channel::getPosition");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (position == nullptr)
        return kErrInvalidParam;
    // A played unit has no length, so its frame is reported without a clamp, in the software rate
    // and float frame size that setPosition uses for units.
    if (a.slot->dsp >= 0)
    {
        const SystemImpl& s = *a.lock.System();
        const uint64_t frame = (uint64_t)(a.slot->position >> 32);
        switch (positionType)
        {
            case kTimeUnitPcm: *position = (unsigned int)frame; return kOk;
            case kTimeUnitMs: *position = (unsigned int)(frame * 1000u / (uint64_t)s.sampleRate); return kOk;
            case kTimeUnitPcmBytes:
                *position = (unsigned int)(frame * (uint64_t)s.dsps[a.slot->dsp].render->generatedChannels * sizeof(float));
                return kOk;
            default: return kErrInvalidParam;
        }
    }
    const SoundRecord& sound = *a.slot->sound;
    // The shift drops the fraction. The frame is then held between 0 and the last one, so a sound
    // of 1000 frames whose position has reached 1000 reports 999.
    int64_t frame = a.slot->position >> 32;
    if (frame < 0)
        frame = 0;
    if (frame >= (int64_t)sound.frames)
        frame = (int64_t)sound.frames - 1;
    switch (positionType)
    {
        case kTimeUnitPcm: *position = (unsigned int)frame; return kOk;
        // Milliseconds follow the sound's default frequency, not the channel's current one. Frame
        // 22050 of a 44100 Hz sound is 500 ms even when it plays at double speed.
        case kTimeUnitMs: *position = (unsigned int)((uint64_t)frame * 1000u / (uint64_t)sound.defaultFrequency); return kOk;
        case kTimeUnitPcmBytes: *position = (unsigned int)((uint64_t)frame * (uint64_t)(sound.channels * sound.bytesPerSample)); return kOk;
        default: return kErrInvalidParam;
    }
}

Result Channel::setDelay(DelayType delayType, unsigned int delayHigh, unsigned int delayLow)
{
    SOUNDKIT_FAULT_POINT("Channel::setDelay");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    // The type is used as an array index below, so this check also keeps the write within the
    // delay arrays.
    if (delayType < kDelayTypeEndMs || delayType >= kDelayTypeCount)
        return kErrInvalidParam;
    a.slot->delayHigh[delayType] = delayHigh;
    a.slot->delayLow[delayType] = delayLow;
    return kOk;
}

// Either output may be null, and a null one is skipped, so a caller can ask for just one half.
Result Channel::getDelay(DelayType delayType, unsigned int* delayHigh, unsigned int* delayLow)
{
    SOUNDKIT_FAULT_POINT("Channel::getDelay");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (delayType < kDelayTypeEndMs || delayType >= kDelayTypeCount)
        return kErrInvalidParam;
    if (delayHigh != nullptr)
        *delayHigh = a.slot->delayHigh[delayType];
    if (delayLow != nullptr)
        *delayLow = a.slot->delayLow[delayType];
    return kOk;
}

// A null group means the master group. The target is looked up before the channel is unlinked, so
// a bad handle leaves the channel where it was. Joining the group it is already in moves it to the
// end of that group's list.
Result Channel::setChannelGroup(ChannelGroup* channelGroup)
{
    SOUNDKIT_FAULT_POINT("Channel::setChannelGroup");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    SystemImpl& s = *a.lock.System();
    int group = kMasterGroup;
    if (channelGroup != nullptr)
    {
        HandleBits bits = DecodeHandle(channelGroup);
        if (bits.kind != kHandleGroup || bits.system != s.registrySlot || s.GroupFor(bits) == nullptr)
            return kErrInvalidHandle;
        group = (int)bits.index;
    }
    int slot = (int)a.lock.Bits().index;
    s.UnlinkChannelFromGroup(slot);
    s.LinkChannelToGroup(slot, group);
    return kOk;
}

Result Channel::getChannelGroup(ChannelGroup** channelGroup)
{
    SOUNDKIT_FAULT_POINT("Channel::getChannelGroup");
    if (channelGroup == nullptr)
        return kErrInvalidParam;
    *channelGroup = nullptr;
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    *channelGroup = a.lock.System()->GroupHandle(a.slot->group);
    return kOk;
}

// Answers true only in the playing state. A paused channel still counts, since pause is a separate
// flag, but one that has ended or is inside its END callback gives false through a handle that
// still works.
Result Channel::isPlaying(bool* isPlaying)
{
    SOUNDKIT_FAULT_POINT("Channel::isPlaying");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (isPlaying == nullptr)
        return kErrInvalidParam;
    *isPlaying = a.slot->state == kSlotPlaying;
    return kOk;
}

// Gives the current state, which may be ahead of the last VIRTUALVOICE callback while toggles wait
// for delivery.
Result Channel::isVirtual(bool* isVirtual)
{
    SOUNDKIT_FAULT_POINT("Channel::isVirtual");
    ChannelAccess a(this);
    if (a.slot == nullptr)
        return kErrInvalidHandle;
    if (isVirtual == nullptr)
        return kErrInvalidParam;
    *isVirtual = a.slot->isVirtual;
    return kOk;
}
}  // namespace soundkit
