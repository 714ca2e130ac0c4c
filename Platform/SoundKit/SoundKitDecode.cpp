// Decoded voices: the frames a channel of coded data or of a stream reads, decoded ahead in
// playback order (the loop's start after its end, silence after the sound's end). A
// channel of coded data decodes its own copy on the mixing thread; a stream is decoded by
// the stream thread and its channel takes what is there.
#include <string.h>

#include <new>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    constexpr uint32_t kProduceFrames = 2048;       // decoded per round: one lock hold of a stream
    constexpr double kStreamRetrySeconds = 0.01;    // a stream whose source was not ready tries again after this

    // [SECTION] Fifo
    bool AllocateFifo(DecodeFifo& f, uint32_t capacity, int channels)
    {
        // Capacity counts frames, not samples: 1000 stereo frames take 2000 floats and 1000
        // indices. If just one of the two allocations fails, the other stays in the fifo for the
        // caller's failure path to release through FreeFifo.
        f.frames = KitAllocateArray<float>((size_t)capacity * channels, kMemoryStreamDecode, "System::playSound");
        f.indices = KitAllocateArray<uint32_t>(capacity, kMemoryStreamDecode, "System::playSound");
        f.capacity = capacity;
        f.channels = channels;
        f.count = 0;
        return f.frames != nullptr && f.indices != nullptr;
    }

    void FreeFifo(DecodeFifo& f)
    {
        KitFree(f.frames, "Sound::release");
        KitFree(f.indices, "Sound::release");
        f.frames = nullptr;
        f.indices = nullptr;
    }

    void ResetFifo(DecodeFifo& f, uint32_t first, bool looping, uint32_t loopStart, uint32_t loopEnd, bool* dry)
    {
        // Only the bookkeeping moves here. The decoder stays where it is, and Produce seeks when
        // its position differs from next. Clearing dry gives a source that failed earlier another
        // try from the new position.
        f.count = 0;
        f.next = first;
        f.looping = looping;
        f.loopStart = loopStart;
        f.loopEnd = loopEnd;
        *dry = false;
    }

    // Drops the frames before first; false when first is not there or the rule changed.
    bool AlignFifo(DecodeFifo& f, uint32_t first, bool looping, uint32_t loopStart, uint32_t loopEnd)
    {
        // Loop points count only while looping, so moving them on a channel that does not loop
        // keeps the frames already decoded.
        if (f.looping != looping || (looping && (f.loopStart != loopStart || f.loopEnd != loopEnd)))
            return false;
        // A short loop can put the same index in the fifo more than once. The search takes the
        // earliest match, which drops the fewest frames.
        uint32_t i = 0;
        while (i < f.count && f.indices[i] != first)
            ++i;
        // An empty fifo already set to continue at first is still in step, so it keeps its state,
        // dry included. With frames held but first not among them, the caller has to reset.
        if (i == f.count)
            return f.count == 0 && f.next == first;
        if (i > 0)
        {
            // The kept frames slide to the front, so frame 0 is the one asked for. The ranges can
            // overlap, hence memmove. With 1000 frames held and first found at 100, 900 frames and
            // their indices move.
            memmove(f.frames, f.frames + (size_t)i * f.channels, (size_t)(f.count - i) * f.channels * sizeof(float));
            memmove(f.indices, f.indices + i, (size_t)(f.count - i) * sizeof(uint32_t));
            f.count -= i;
        }
        return true;
    }

    void AppendSilence(DecodeFifo& f, uint32_t index, uint32_t count)
    {
        // The caller makes sure that count more frames fit, and moves next itself. Silence inside
        // the sound gets rising indices, so AlignFifo can still find a position in it; silence
        // after the end repeats kPastEnd.
        memset(f.frames + (size_t)f.count * f.channels, 0, (size_t)count * f.channels * sizeof(float));
        for (uint32_t k = 0; k < count; ++k)
            f.indices[f.count + k] = index == kPastEnd ? kPastEnd : index + k;
        f.count += count;
    }

    // Decodes into the fifo until it holds want frames (or is full). A source that is not
    // ready answers kErrNotReady; data that ends early or cannot be read is silence to its
    // stated end (dry), so frames and their indices stay in step.
    Result Produce(DecodeFifo& f, FrameDecoder& d, uint32_t want, uint8_t* scratch, uint32_t scratchFrames, bool* dry)
    {
        // Without this cap a large request would write beyond the fifo's arrays.
        if (want > f.capacity)
            want = f.capacity;
        const uint32_t frames = d.layout.frames;
        while (f.count < want)
        {
            const uint32_t room = want - f.count;
            if (f.next == kPastEnd)
            {
                // Past the end there is nothing left to decode: the rest of the request becomes
                // silence in one go, and next stays at kPastEnd.
                AppendSilence(f, kPastEnd, room);
                break;
            }
            // A looping channel past its loop end plays on to the sound's end first.
            uint32_t end = f.looping && f.next <= f.loopEnd ? f.loopEnd + 1 : frames;
            if (f.next >= end)
            {
                // Reached when next lies at or beyond the sound's last frame, for instance in a
                // sound of no frames. No frame is appended, and the next turn of the loop starts
                // from the new position.
                f.next = f.looping ? f.loopStart : kPastEnd;
                continue;
            }
            // A run stops at the end chosen above, so one decode call does not cross the loop
            // point. With loopEnd 999, next 900 and room for 512, end is 1000 and n is 100; the
            // wrap below then sends next to loopStart, and the other 412 frames come from there.
            uint32_t n = end - f.next;
            if (n > room)
                n = room;
            if (*dry)
            {
                AppendSilence(f, f.next, n);
                f.next += n;
            }
            else
            {
                // Silence needs no scratch, so only real decoding is held to its size. A scratch
                // of 0 frames must come with dry set: n would be 0 here and the loop would not
                // advance.
                if (n > scratchFrames)
                    n = scratchFrames;
                Result status = kOk;
                uint32_t got = 0;
                // Frames decoded in sequence need no seek; a wrap to the loop's start or a reset
                // does. If the seek fails, got stays 0 and the status is judged below like that of
                // a short read.
                if (d.position != f.next)
                    status = SeekDecoder(d, f.next);
                if (status == kOk)
                    got = DecodeFrames(d, scratch, n, &status);
                SamplesToFloat(d.layout.pcmFormat, scratch, (size_t)got * f.channels, f.frames + (size_t)f.count * f.channels);
                for (uint32_t k = 0; k < got; ++k)
                    f.indices[f.count + k] = f.next + k;
                f.count += got;
                f.next += got;
                // The frames that did arrive are kept and next has moved past them, so a later
                // call resumes exactly where this one stopped. Any other short read sets dry, and
                // the loop carries on with silence until ResetFifo clears it.
                if (got < n)
                {
                    if (status == kErrNotReady)
                        return kErrNotReady;
                    *dry = true;
                }
            }
            if (f.next == end)
                f.next = f.looping && end == f.loopEnd + 1 ? f.loopStart : kPastEnd;
        }
        return kOk;
    }

    uint32_t TargetFrames(uint32_t bufferBytes, int channels)
    {
        // The buffer size is counted in 16-bit samples whatever the decoder puts out: 65536 bytes
        // of stereo are 16384 frames. Small buffers are raised to a little over one decode window.
        uint32_t frames = bufferBytes / (uint32_t)(channels * 2);
        return frames < kDecodeWindowFrames + 2 ? kDecodeWindowFrames + 2 : frames;
    }

    void FreeStream(StreamState* st)
    {
        // The decoder reads from the source, so it is closed first. A source the stream does not
        // own is left open for whoever passed it in. The state was built with placement new, so
        // its destructor runs by hand before the memory goes back.
        CloseDecoder(st->decoder);
        if (st->ownsSource && st->source != nullptr)
        {
            CloseSource(*st->source);
            KitFree(st->source, "Sound::release");
        }
        FreeFifo(st->fifo);
        KitFree(st->scratch, "Sound::release");
        st->~StreamState();
        KitFree(st, "Sound::release");
    }
}  // namespace

// [SECTION] Channels of coded data
Result CreateChannelDecoder(SystemImpl&, SoundRecord& sound, ChannelDecoder** out)
{
    *out = nullptr;
    void* memory = KitAllocate(sizeof(ChannelDecoder), kMemoryStreamDecode, "System::playSound");
    if (memory == nullptr)
        return kErrMemory;
    ChannelDecoder* cd = new (memory) ChannelDecoder();
    // The source covers the sound's coded bytes alone, which is why the layout below starts at
    // data offset 0.
    OpenMemorySource(cd->source, sound.data, sound.dataBytes);
    SoundLayout l;
    l.codec = sound.codec;
    l.storedFormat = sound.format;
    l.pcmFormat = kSoundFormatPcm16;
    l.channels = sound.channels;
    l.rate = (int)sound.defaultFrequency;
    l.frames = sound.frames;
    l.dataOffset = 0;
    l.dataBytes = sound.dataBytes;
    Result r = OpenDecoder(cd->decoder, l, &cd->source);
    // Room for two windows lets FetchCodedFrames decode beyond the block it serves. The scratch
    // buffer is left to the first fetch that has to decode.
    if (r == kOk && !AllocateFifo(cd->fifo, 2 * kDecodeWindowFrames, sound.channels))
        r = kErrMemory;
    if (r == kOk)
    {
        cd->fifo.soundFrames = sound.frames;
        cd->fifo.next = kPastEnd;  // the first fetch starts where the channel is
    }
    if (r != kOk)
    {
        // The decoder goes back through the same path as a finished one, so FreeChannelDecoder has
        // to cope with one that is only partly set up.
        FreeChannelDecoder(cd);
        return r;
    }
    *out = cd;
    return kOk;
}

void FreeChannelDecoder(ChannelDecoder* cd)
{
    if (cd == nullptr)
        return;
    CloseDecoder(cd->decoder);
    FreeFifo(cd->fifo);
    KitFree(cd->scratch, "Channel::stop");
    cd->~ChannelDecoder();
    KitFree(cd, "Channel::stop");
}

// While rendering is set the decoder is only put on a list, because FetchCodedFrames hands out a
// pointer into the decoder's own fifo and the mixer may still be reading it. FreeRetiredDecoders
// does the freeing later.
void SystemImpl::RetireDecoder(ChannelDecoder* decoder)
{
    if (decoder == nullptr)
        return;
    if (!rendering)
    {
        FreeChannelDecoder(decoder);
        return;
    }
    decoder->nextRetired = retiredDecoders;
    retiredDecoders = decoder;
}

// Call this only when no block can still be reading a retired decoder's window. The link lives
// inside the decoder, so it is read before the decoder is freed.
void SystemImpl::FreeRetiredDecoders()
{
    while (retiredDecoders != nullptr)
    {
        ChannelDecoder* next = retiredDecoders->nextRetired;
        FreeChannelDecoder(retiredDecoders);
        retiredDecoders = next;
    }
}

// Returns how many frames from first on are ready, which can be fewer than need. The window points
// into the fifo itself, so it holds only until the next fetch, which may shift or overwrite those
// frames, or until the decoder is freed.
uint32_t FetchCodedFrames(ChannelDecoder& cd, uint32_t first, uint32_t need, bool looping, uint32_t loopStart, uint32_t loopEnd,
                          const float** window)
{
    DecodeFifo& f = cd.fifo;
    if (!AlignFifo(f, first, looping, loopStart, loopEnd))
        ResetFifo(f, first, looping, loopStart, loopEnd, &cd.dry);
    if (f.count < need)
    {
        // Four bytes a sample leave room for the widest PCM the buffer is sized for. If the
        // allocation fails, the channel turns silent instead of stopping. The check runs before
        // every refill, so Produce does not meet a missing scratch without dry set, even after a
        // reset cleared it.
        if (cd.scratch == nullptr)
        {
            cd.scratch = static_cast<uint8_t*>(
                KitAllocate((size_t)kProduceFrames * f.channels * 4, kMemoryStreamDecode, "System::playSound"));
            if (cd.scratch == nullptr)
                cd.dry = true;
        }
        // Decoded well ahead, so most blocks only read what is there.
        Produce(f, cd.decoder, f.capacity, cd.scratch, cd.scratch != nullptr ? kProduceFrames : 0, &cd.dry);
    }
    *window = f.frames;
    return f.count < need ? f.count : need;
}

// [SECTION] Streams
Result CreateStream(SystemImpl& s, SoundRecord& sound, const SoundLayout& layout, ByteSource* source, bool ownsSource,
                    const CreateSoundExInfo* exinfo, Sound* handle, StreamState** out)
{
    *out = nullptr;
    void* memory = KitAllocate(sizeof(StreamState), kMemoryStreamDecode, "System::createSound");
    if (memory == nullptr)
        return kErrMemory;
    StreamState* st = new (memory) StreamState();
    st->source = source;
    st->ownsSource = false;  // taken over only once the stream is complete
    // The result is held rather than acted on at once, so that an open failure and a memory
    // failure leave by the same exit below.
    Result r = OpenDecoder(st->decoder, layout, source);
    if (layout.codec == kCodecUser)
    {
        // A user stream takes its data from the callbacks, so exinfo must be given for this codec.
        // The read size is raised to at least one frame: for 16-bit stereo a frame is 4 bytes, and
        // a request for 2 becomes 4.
        st->decoder.pcmRead = exinfo->pcmreadcallback;
        st->decoder.pcmSetPos = exinfo->pcmsetposcallback;
        st->decoder.sound = handle;
        st->decoder.readBytes = exinfo->decodebuffersize != 0 ? exinfo->decodebuffersize : 16384;
        const uint32_t frameBytes = (uint32_t)(layout.channels * BytesPerSample(layout.pcmFormat));
        if (st->decoder.readBytes < frameBytes)
            st->decoder.readBytes = frameBytes;
    }
    uint32_t bufferBytes;
    {
        // The loop rule is copied before anything is decoded. If it differed from what the channel
        // later asks for, AlignFifo would refuse the preloaded frames and the work would be lost.
        // AllocateFifo leaves these fields alone, so setting them first is fine.
        Mutex::AutoLock lock(s.stateLock);
        bufferBytes = s.streamBufferBytes;
        st->fifo.looping = (sound.mode & kLoopNormal) != 0;
        st->fifo.loopStart = sound.loopStart;
        st->fifo.loopEnd = sound.loopEnd;
    }
    st->target = TargetFrames(bufferBytes, layout.channels);
    st->scratchFrames = kProduceFrames;
    st->scratch = static_cast<uint8_t*>(KitAllocate((size_t)kProduceFrames * layout.channels * 4, kMemoryStreamDecode,
                                                    "System::createSound"));
    if (r == kOk && (st->scratch == nullptr || !AllocateFifo(st->fifo, st->target + kProduceFrames, layout.channels)))
        r = kErrMemory;
    if (r != kOk)
    {
        FreeStream(st);
        return r;
    }
    st->ownsSource = ownsSource;
    st->fifo.soundFrames = layout.frames;
    st->fifo.next = 0;
    {
        // The stream joins the list only once it is complete, since the stream thread may decode
        // it as soon as the lock is free. The thread itself is started by the first stream that
        // finds it not running.
        Mutex::AutoLock lock(s.streamLock);
        st->next = s.streams;
        s.streams = st;
        if (!s.streamThreadRunning)
            s.StartStreamThread();
    }
    s.streamWake.Signal();
    *out = st;
    return kOk;
}

void ReleaseStream(SystemImpl& s, StreamState* st)
{
    // The stream thread holds this lock for a whole round, so any other thread waits here until no
    // decode is using the stream. A callback already runs under the lock on the stream thread, so
    // the mutex must let its owner take it again.
    Mutex::AutoLock lock(s.streamLock);
    if (s.streamThreadRunning && Thread::EqualsCurrentThreadID(s.streamThreadId))
    {
        // From one of its own callbacks: the stream thread frees it once the round is over.
        st->dead = true;
        return;
    }
    for (StreamState** link = &s.streams; *link != nullptr; link = &(*link)->next)
    {
        if (*link == st)
        {
            *link = st->next;
            break;
        }
    }
    FreeStream(st);
}

// Takes only the stream's own lock, and copies the frames out because the stream thread may change
// the fifo once that lock is released. Returns fewer than need when the stream has fallen behind.
uint32_t FetchStreamFrames(SystemImpl& s, StreamState& st, uint32_t first, uint32_t need, bool looping, uint32_t loopStart,
                           uint32_t loopEnd, bool deterministic, float* window)
{
    st.lock.Lock();
    for (;;)
    {
        // Checked again after every wait, as the fifo may have changed meanwhile. A reset also
        // lifts the block, since the retry time belonged to the old position.
        if (!AlignFifo(st.fifo, first, looping, loopStart, loopEnd))
        {
            ResetFifo(st.fifo, first, looping, loopStart, loopEnd, &st.dry);
            st.blocked = false;
        }
        if (st.fifo.count >= need || !deterministic)
            break;
        // The deterministic outputs wait for the frames, and for a retry that is due.
        if (st.blocked && KitClock(s) < st.retryAt)
            break;
        // The flag is set under the lock the stream thread reads it under. That thread may signal
        // before the Wait begins, so filled must remember a signal. The loop then checks the count
        // again rather than trusting the wake-up.
        st.waiting = true;
        st.lock.Unlock();
        s.streamWake.Signal();
        st.filled.Wait();
        st.lock.Lock();
        st.waiting = false;
    }
    const uint32_t got = st.fifo.count < need ? st.fifo.count : need;
    memcpy(window, st.fifo.frames, (size_t)got * st.fifo.channels * sizeof(float));
    // The count still includes the frames just copied; the next AlignFifo drops them.
    st.bufferedFrames.store(st.fifo.count, std::memory_order_relaxed);
    st.starvingNow.store(got < need, std::memory_order_relaxed);
    st.lock.Unlock();
    // Aligning may have made room, so the thread is woken after each fetch to top the fifo up.
    s.streamWake.Signal();
    return got;
}

// Called with streamLock held. If the thread cannot start, the flag stays false and the next
// stream created tries again.
bool SystemImpl::StartStreamThread()
{
    streamThread.SetName("SoundKitStream");
    streamThreadRunning = streamThread.Run(StreamThreadMain, this);
    return streamThreadRunning;
}

void SystemImpl::StopStreamThread()
{
    {
        Mutex::AutoLock lock(streamLock);
        if (!streamThreadRunning)
            return;
    }
    // The quit flag goes up before the wake, so the thread sees it on waking. streamLock is not
    // held during the wait for exit, because the thread needs it to finish its round and both
    // would hang.
    streamThread.SignalQuit();
    streamWake.Signal();
    streamThread.WaitForExit(false);
    Mutex::AutoLock lock(streamLock);
    streamThreadRunning = false;
}

void* SystemImpl::StreamThreadMain(void* data)
{
    SystemImpl& s = *static_cast<SystemImpl*>(data);
    {
        Mutex::AutoLock lock(s.streamLock);
        s.streamThreadId = Thread::GetCurrentThreadID();
    }
    while (!s.streamThread.IsQuitSignaled())
    {
        bool again = false;
        {
            // Held for the whole round, callbacks included, so no other thread can unlink or free
            // a stream during the walk.
            Mutex::AutoLock lock(s.streamLock);
            for (StreamState* st = s.streams; st != nullptr; st = st->next)
            {
                if (st->dead)
                    continue;
                st->lock.Lock();
                const uint64_t now = KitClock(s);
                if (!(st->blocked && now < st->retryAt) && st->fifo.count < st->target)
                {
                    st->blocked = false;
                    // Each stream gets at most one scratch buffer's worth per round, so a long
                    // refill does not keep the others waiting. With a target of 16384 and 15000
                    // held, want is 17048 and is cut to 16384.
                    uint32_t want = st->fifo.count + st->scratchFrames;
                    if (want > st->target)
                        want = st->target;
                    if (Produce(st->fifo, st->decoder, want, st->scratch, st->scratchFrames, &st->dry) == kErrNotReady)
                    {
                        // The retry time is in samples: at 48000 Hz it lies 480 ahead. A blocked
                        // stream does not ask for another round; it is tried again at the first
                        // wake-up after that time.
                        st->blocked = true;
                        st->retryAt = now + (uint64_t)(kStreamRetrySeconds * (double)s.sampleRate);
                    }
                    else if (st->fifo.count < st->target)
                        again = true;
                }
                st->bufferedFrames.store(st->fifo.count, std::memory_order_relaxed);
                // Read under the lock but acted on after it, so the woken thread does not run
                // straight into a lock still held.
                const bool wake = st->waiting;
                st->lock.Unlock();
                if (wake)
                    st->filled.Signal();
            }
            // Dead streams are freed only after the walk, when no callback of theirs is still
            // running and no loop needs their next pointer. The link moves on only past streams
            // that stay.
            for (StreamState** link = &s.streams; *link != nullptr;)
            {
                StreamState* st = *link;
                if (!st->dead)
                {
                    link = &st->next;
                    continue;
                }
                *link = st->next;
                FreeStream(st);
            }
        }
        if (!again)
            s.streamWake.Wait();
    }
    return nullptr;
}
}  // namespace detail
}  // namespace soundkit
