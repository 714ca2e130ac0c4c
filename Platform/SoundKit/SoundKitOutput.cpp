// Outputs: the mixer thread that paces the null output and the device output (in real time
// or by the virtual clock), the choice between them at init, deterministic rendering on the
// caller's thread, and the two taps on the final mix: the memory sink (a ring of frames)
// and the WAV file.
#include <errno.h>
#include <fcntl.h>
#include <math.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // A device write that waited this share of a block means the device paces the mixer.
    constexpr double kDevicePacedFraction = 0.5;
    // Past this lag the mixer gives up its schedule. At 48000 Hz it stands for 12000 frames: a
    // thread held up for 0.2 s mixes the late blocks back to back, one held up for 0.4 s carries
    // on from the present moment.
    constexpr double kFarBehindSeconds = 0.25;
    // Reported by ReadOutputDriver as the rate of each listed device; it is a fixed figure, not
    // one read from the device entry.
    constexpr int kDeviceControlPanelRate = 48000;
    constexpr size_t kReasonLength = 160;
    constexpr size_t kLineLength = 512;  // a log line: the text, a device name and a reason

    // Setting the wall clock does not move this clock. Its zero point is arbitrary, so only
    // differences between two results mean anything.
    double MonotonicSeconds()
    {
        timespec now;
        clock_gettime(CLOCK_MONOTONIC, &now);
        return (double)now.tv_sec + (double)now.tv_nsec * 1e-9;
    }

    // [SECTION] WAV
    // RIFF/WAVE: PCM16 with a 16-byte format chunk; float32 as format 3 with an 18-byte
    // format chunk and the fact chunk that non-PCM data needs.
    constexpr uint32_t kWavHeaderPcm16 = 44;
    // The float header is 12 bytes of RIFF and WAVE, 26 of format chunk, 12 of fact chunk and 8
    // for the data tag and size. As the larger of the two it also sizes the header buffers of the
    // callers.
    constexpr uint32_t kWavHeaderFloat = 58;
    // Keeps the 32-bit size fields from wrapping: with a float header the RIFF size reaches at
    // most 50 + 4294967231 = 4294967281, still below 2^32.
    constexpr uint64_t kWavMaxData = 0xFFFFFFFFull - 64;

    // Stores the low byte first whatever the byte order of the host, and moves the caller's
    // pointer on, so a header is built by calls in file order. Bits above the low 16 are dropped.
    void Put16(uint8_t*& p, uint32_t v)
    {
        p[0] = (uint8_t)v;
        p[1] = (uint8_t)(v >> 8);
        p += 2;
    }
    // Low half first: 0x12345678 lands in the file as 78 56 34 12.
    void Put32(uint8_t*& p, uint32_t v)
    {
        Put16(p, v & 0xFFFF);
        Put16(p, v >> 16);
    }
    void PutTag(uint8_t*& p, const char* tag)
    {
        memcpy(p, tag, 4);
        p += 4;
    }

    // The buffer must hold kWavHeaderFloat bytes. The sink calls this twice: with dataBytes 0 when
    // the file is opened, and with the real size when it is closed. Both calls need the same
    // format, since the frames start right after the header length returned here.
    uint32_t BuildWavHeader(uint8_t* header, SoundFormat format, int channels, int rate, uint32_t dataBytes)
    {
        bool isFloat = format == kSoundFormatPcmFloat;
        uint32_t bytesPerSample = isFloat ? 4 : 2;
        uint32_t headerBytes = isFloat ? kWavHeaderFloat : kWavHeaderPcm16;
        uint8_t* p = header;
        PutTag(p, "RIFF");
        // RIFF counts what follows its own tag and size field, hence the 8 bytes less: a PCM16
        // file with 1000 bytes of data says 1036.
        Put32(p, headerBytes - 8 + dataBytes);
        PutTag(p, "WAVE");
        PutTag(p, "fmt ");
        Put32(p, isFloat ? 18 : 16);
        Put16(p, isFloat ? 3 : 1);
        Put16(p, (uint32_t)channels);
        Put32(p, (uint32_t)rate);
        // Bytes per second, then bytes per frame, then bits per sample: 48000 Hz stereo float
        // gives 384000, 8 and 32.
        Put32(p, (uint32_t)rate * (uint32_t)channels * bytesPerSample);
        Put16(p, (uint32_t)channels * bytesPerSample);
        Put16(p, bytesPerSample * 8);
        if (isFloat)
        {
            // The length of the format extension, which is empty; these two bytes make the chunk
            // 18 bytes long instead of 16.
            Put16(p, 0);
            PutTag(p, "fact");
            Put32(p, 4);
            // The fact chunk holds the length in frames: 8000 bytes of stereo float are 1000.
            Put32(p, dataBytes / ((uint32_t)channels * bytesPerSample));
        }
        PutTag(p, "data");
        Put32(p, dataBytes);
        return headerBytes;
    }

    // Loops because pwrite may take only part of the bytes. The explicit offset leaves the file
    // position out of it, so the header can be rewritten at 0 after the data. On false, part of
    // the data may already be in the file.
    bool WriteAll(int fd, const void* data, size_t bytes, uint64_t offset)
    {
        const uint8_t* p = static_cast<const uint8_t*>(data);
        while (bytes > 0)
        {
            ssize_t written = pwrite(fd, p, bytes, (off_t)offset);
            if (written < 0)
            {
                // A signal came in before anything was written; the same piece is tried again.
                if (errno == EINTR)
                    continue;
                return false;
            }
            p += written;
            bytes -= (size_t)written;
            offset += (uint64_t)written;
        }
        return true;
    }

    int16_t ToPcm16(float value)
    {
        // Written as a negated test so that NaN, which fails every comparison, lands here too and
        // becomes silence, while -1 and below become -1. Without it NaN would reach lrintf, whose
        // result for it is unspecified.
        if (!(value > -1.0f))
            value = value == value ? -1.0f : 0.0f;
        else if (value > 1.0f)
            value = 1.0f;
        // The scale is the same on both sides of zero, so -1 gives -32767 and -32768 does not
        // occur.
        return (int16_t)lrintf(value * 32767.0f);
    }
}  // namespace

// [SECTION] Mixer thread
void* SystemImpl::MixerThreadMain(void* data)
{
    SystemImpl& s = *static_cast<SystemImpl*>(data);
    const uint64_t length = s.blockLength;
    if (s.virtualClock)
    {
        for (;;)
        {
            // StopOutput signals this event as well, after asking the thread to quit, so the quit
            // flag is looked at before any block is mixed.
            s.clockAdvanced.Wait();
            if (s.mixerThread.IsQuitSignaled())
                break;
            // Mixes whole blocks only. With 512-frame blocks and 1300 frames granted, two blocks
            // are mixed and 276 frames wait for the next grant. The loop relies on RenderBlock to
            // move renderedFrames on. The acquire load pairs with the fetch_add in advanceClock.
            while (s.renderedFrames.load(std::memory_order_acquire) + length <= s.grantedFrames.load(std::memory_order_acquire))
            {
                {
                    // Held for the mixing alone, so calls that need renderLock can get in between
                    // blocks and do not wait for a slow device write.
                    Mutex::AutoLock render(s.renderLock);
                    s.RenderBlock();
                }
                if (s.device != nullptr)
                    s.WriteDevice(s.mixBuffer);
                // One signal for each block, after its device write: advanceClock waits once for
                // each block it made due.
                s.blockMixed.Signal();
            }
        }
        return nullptr;
    }
    // Paced by the clock: the null output a block at a time, a device up to its queue ahead
    // (a device that blocks while full keeps the mixer at its own pace, and the clock
    // follows it then).
    const double rate = (double)s.sampleRate;
    const double blockSeconds = (double)length / rate;
    // How far mixing may run ahead of the clock. A device buffer of 4096 frames at 48000 Hz allows
    // 85.3 ms, so with 1024-frame blocks the first four are mixed without a sleep and the queue
    // fills up. The null output gets no lead.
    double lead = s.device != nullptr ? (double)DeviceOutputBufferFrames(s.device) / rate : 0.0;
    double start = MonotonicSeconds();
    // Frames since the loop began. Time is measured from this total, not block by block, so sleeps
    // that run a little long do not add up.
    uint64_t mixed = 0;
    while (!s.mixerThread.IsQuitSignaled())
    {
        {
            Mutex::AutoLock render(s.renderLock);
            s.RenderBlock();
        }
        mixed += length;
        double now;
        if (s.device != nullptr)
        {
            const double before = MonotonicSeconds();
            const bool written = s.WriteDevice(s.mixBuffer);
            now = MonotonicSeconds();
            // WriteDevice has closed the device, so the null branch paces from the next block on.
            // Without a lead, the sleep below first waits until the clock has caught up with what
            // was mixed in advance.
            if (!written)
                lead = 0.0;
            else if (now - before > kDevicePacedFraction * blockSeconds)
                start = now - ((double)mixed / rate - lead);
        }
        else
            now = MonotonicSeconds();
        // Seconds of sound mixed minus seconds passed: 96000 frames at 48000 Hz after 1.98 s are
        // 0.02 s ahead, which the null output sleeps off.
        const double ahead = (double)mixed / rate - (now - start);
        if (ahead > lead)
            Thread::Sleep(ahead - lead);
        else if (ahead < -kFarBehindSeconds)
            start = now - (double)mixed / rate;  // far behind: start afresh rather than race to catch up
    }
    return nullptr;
}

// Returns false with no device left open. Without a mixer thread it only opens the output, and
// blocks come from renderBlocks.
bool SystemImpl::StartOutput(OutputStart how)
{
    // Reset before the thread exists, so no other order between threads is needed and the relaxed
    // stores are enough.
    grantedFrames.store(0, std::memory_order_relaxed);
    renderedFrames.store(0, std::memory_order_relaxed);
    underruns.store(0, std::memory_order_relaxed);
    if (!OpenChosenOutput(how))
        return false;
    if (!threaded)
        return true;
    mixerThread.SetName("SoundKitMixer");
    if (mixerThread.Run(MixerThreadMain, this))
        return true;
    CloseDevice();
    return false;
}

// The thread must be gone before the device is closed, since it writes to it without a lock.
// Without a thread, renderBlocks is the writer and holds renderLock throughout, so that lock does
// the same job.
void SystemImpl::StopOutput()
{
    if (threaded)
    {
        // Quit comes before the wake-up: a virtual clock thread woken first could find no quit
        // flag and go back to waiting.
        mixerThread.SignalQuit();
        clockAdvanced.Signal();
        mixerThread.WaitForExit(false);
        CloseDevice();
        return;
    }
    Mutex::AutoLock render(renderLock);
    CloseDevice();
}

// [SECTION] Device output
bool SystemImpl::ListsDevices() const
{
    // A filled driver table hides the real devices. With an empty one they are listed when ALSA
    // was asked for, or on auto-detect while device outputs are on.
    return DriverCount() == 0 && (output == kOutputTypeAlsa || (output == kOutputTypeAutoDetect && DeviceOutputsOn()));
}

int SystemImpl::OutputDriverCount() const
{
    if (DriverCount() > 0)
        return DriverCount();
    return ListsDevices() ? DeviceCount() : 0;
}

// The driver table answers first, the device list second. The record is written only when an entry
// was found.
bool SystemImpl::ReadOutputDriver(int index, TestDriver* driver) const
{
    if (ReadDriver(index, driver))
        return true;
    DeviceEntry entry;
    if (!ListsDevices() || !ReadDevice(index, &entry))
        return false;
    *driver = TestDriver();
    // The copy takes the whole name array, terminator included, so both arrays must have the same
    // size.
    static_assert(sizeof(driver->name) == sizeof(entry.name), "device names fit the driver record");
    memcpy(driver->name, entry.name, sizeof(entry.name));
    driver->guid = entry.guid;
    driver->caps = entry.nullOutput ? kCapsNone : kCapsOutputMultichannel | kCapsOutputFormatPcm16 | kCapsOutputFormatPcmFloat;
    driver->rate = kDeviceControlPanelRate;
    driver->speakerMode = kSpeakerModeStereo;
    return true;
}

// False means the start has failed. A strict start, with ALSA chosen or kStartDeviceOrFail, fails
// when its device does not open; other starts log the reason and go on with the null output. The
// device itself is set before activeOutput names it.
bool SystemImpl::OpenChosenOutput(OutputStart how)
{
    OutputType chosen = output == kOutputTypeNoSoundNRT ? kOutputTypeNoSoundNRT : kOutputTypeNoSound;
    const bool strict = output == kOutputTypeAlsa || how == kStartDeviceOrFail;
    if (how != kStartNullOnly && ListsDevices())
    {
        // Each start sees the devices there are now.
        RefreshDevices();
        DeviceEntry entry;
        // The list was just refreshed, so the chosen index may no longer be in it; the first entry
        // is tried then.
        if (!ReadDevice(driver, &entry) && !ReadDevice(0, &entry))
            return !strict;
        if (!entry.nullOutput)
        {
            char reason[kReasonLength];
            device = OpenDeviceOutput(entry.id, sampleRate, outputChannels, blockLength, numBuffers, reason, sizeof(reason));
            char line[kLineLength];
            if (device != nullptr)
                chosen = kOutputTypeAlsa;
            else if (strict)
            {
                snprintf(line, sizeof(line), "Sound: the audio device \"%s\" did not open (%s).", entry.id, reason);
                KitLog(line, true);
                return false;
            }
            else
            {
                snprintf(line, sizeof(line), "Sound: the audio device \"%s\" did not open (%s); playing to the null output.",
                         entry.id, reason);
                KitLog(line, false);
            }
        }
    }
    Mutex::AutoLock lock(stateLock);
    activeOutput = chosen;
    return true;
}

// The pointer is cleared because a null device is what makes the mixer loop and renderBlocks stop
// writing.
void SystemImpl::CloseDevice()
{
    CloseDeviceOutput(device);
    device = nullptr;
}

// A failed write is final for this start: the device is closed, activeOutput changes to no sound
// and the system plays on silently. The caller must have checked that device is set, and must
// check again before the next block.
bool SystemImpl::WriteDevice(const float* block)
{
    char reason[kReasonLength];
    if (WriteDeviceOutput(device, block, blockLength, underruns, reason, sizeof(reason)))
        return true;
    CloseDevice();
    {
        // A short scope, so that logging happens with stateLock released.
        Mutex::AutoLock lock(stateLock);
        activeOutput = kOutputTypeNoSound;
    }
    char line[kLineLength];
    snprintf(line, sizeof(line), "Sound: the audio device failed (%s); playing to the null output.", reason);
    KitLog(line, true);
    return false;
}

// [SECTION] Sinks
void SystemImpl::WriteSinks(const float* block, unsigned int frames)
{
    Mutex::AutoLock lock(sinkLock);
    const unsigned int channels = (unsigned int)outputChannels;
    if (memorySink != nullptr)
    {
        // A full ring keeps what it has and drops the newest frames. With room for 100, a block of
        // 512 stores its first 100 and counts 412 as dropped.
        unsigned int room = memoryCapacity - memoryHeld;
        unsigned int take = frames < room ? frames : room;
        memoryDropped += frames - take;
        unsigned int write = (memoryRead + memoryHeld) % memoryCapacity;
        // The ring may wrap inside a block. With capacity 1000, read 900 and 50 held, writing
        // starts at 950: of 100 frames, 50 go to the end and 50 to the front. When nothing wraps,
        // the second copy has length zero.
        unsigned int firstPart = memoryCapacity - write < take ? memoryCapacity - write : take;
        memcpy(memorySink + (size_t)write * channels, block, (size_t)firstPart * channels * sizeof(float));
        memcpy(memorySink, block + (size_t)firstPart * channels, (size_t)(take - firstPart) * channels * sizeof(float));
        memoryHeld += take;
    }
    if (wav.fd >= 0 && !wav.full && !wav.failed)
    {
        size_t bytes;
        const void* payload;
        if (wav.format == kSoundFormatPcm16)
        {
            for (size_t i = 0; i < (size_t)frames * channels; ++i)
                wav.scratch[i] = ToPcm16(block[i]);
            payload = wav.scratch;
            bytes = (size_t)frames * channels * 2;
        }
        else
        {
            payload = block;
            bytes = (size_t)frames * channels * sizeof(float);
        }
        // A block goes in whole or not at all, so the file ends on a full frame. After that the
        // sink stays full and is only closed.
        if (wav.dataBytes + bytes > kWavMaxData)
        {
            wav.full = true;
            return;
        }
        // dataBytes grows only after a complete write, so it counts blocks that are really in the
        // file.
        if (!WriteAll(wav.fd, payload, bytes, wav.headerBytes + wav.dataBytes))
            wav.failed = true;
        else
            wav.dataBytes += bytes;
    }
}

// Call with sinkLock held. The header is rewritten with the final size, using outputChannels and
// sampleRate as they are now, so neither may change while a sink is open. After a failed write the
// header is left alone and still says zero bytes.
Result SystemImpl::CloseWavSinkLocked()
{
    if (wav.fd < 0)
        return kOk;
    uint8_t header[kWavHeaderFloat];
    BuildWavHeader(header, wav.format, outputChannels, sampleRate, (uint32_t)wav.dataBytes);
    bool ok = !wav.failed && WriteAll(wav.fd, header, wav.headerBytes, 0);
    // close comes first in the expression so that it runs even when an earlier step failed; its
    // own failure counts too, as it can report a late write error.
    ok = ::close(wav.fd) == 0 && ok;
    KitFree(wav.scratch, "System::setWavSink");
    wav = WavSink();
    return ok ? kOk : kErrFileBad;
}

void SystemImpl::CloseWavSink()
{
    Mutex::AutoLock lock(sinkLock);
    CloseWavSinkLocked();
}

void SystemImpl::FreeMemorySink()
{
    Mutex::AutoLock lock(sinkLock);
    KitFree(memorySink, "System::setMemorySink");
    memorySink = nullptr;
    memoryCapacity = memoryRead = memoryHeld = memoryDropped = 0;
}
}  // namespace detail

using namespace detail;

namespace
{
    // The handle lock is let go on return, so callers take renderLock, stateLock or sinkLock
    // themselves for what they touch.
    SystemImpl* InitialisedSystem(const System* handle, Result* result)
    {
        HandleLock lock(handle, kHandleSystem);
        SystemImpl* s = lock.System();
        *result = s == nullptr ? kErrInvalidHandle : (!s->initialised ? kErrUninitialized : kOk);
        return *result == kOk ? s : nullptr;
    }
}  // namespace

// Replaces any earlier ring along with its held frames and dropped count; a capacity of 0 removes
// the sink.
Result System::setMemorySink(unsigned int capacityFrames)
{
    SOUNDKIT_FAULT_POINT("System::setMemorySink");
    Result result;
    SystemImpl* s = InitialisedSystem(this, &result);
    if (s == nullptr)
        return result;
    float* ring = nullptr;
    if (capacityFrames != 0)
    {
        // Computed in 64 bits so that a large capacity cannot wrap. The limit also keeps capacity
        // below 2^30 frames, so memoryRead + memoryHeld in WriteSinks fits its unsigned int.
        uint64_t bytes = (uint64_t)capacityFrames * (uint64_t)s->outputChannels * sizeof(float);
        if (bytes > 0xFFFFFFFFull - 64)
            return kErrInvalidParam;
        ring = static_cast<float*>(KitAllocate((size_t)bytes, kMemoryDspBuffer, "System::setMemorySink"));
        if (ring == nullptr)
            return kErrMemory;
    }
    float* old;
    {
        // Only the swap needs the lock. Allocating before it and freeing after it keeps the
        // mixer's wait short.
        Mutex::AutoLock lock(s->sinkLock);
        old = s->memorySink;
        s->memorySink = ring;
        s->memoryCapacity = capacityFrames;
        s->memoryRead = s->memoryHeld = s->memoryDropped = 0;
    }
    KitFree(old, "System::setMemorySink");
    return kOk;
}

Result System::readMemorySink(float* frames, unsigned int maxFrames, unsigned int* framesRead)
{
    SOUNDKIT_FAULT_POINT("System::readMemorySink");
    if (framesRead != nullptr)
        *framesRead = 0;
    if (frames == nullptr && maxFrames != 0)
        return kErrInvalidParam;
    Result result;
    SystemImpl* s = InitialisedSystem(this, &result);
    if (s == nullptr)
        return result;
    Mutex::AutoLock lock(s->sinkLock);
    if (s->memorySink == nullptr)
        return kErrUnsupported;
    const size_t channels = (size_t)s->outputChannels;
    unsigned int take = maxFrames < s->memoryHeld ? maxFrames : s->memoryHeld;
    if (take == 0)
        return kOk;  // frames may be null then
    // The mirror of the write: frames up to the end of the ring, then the rest from its front.
    unsigned int firstPart = s->memoryCapacity - s->memoryRead < take ? s->memoryCapacity - s->memoryRead : take;
    memcpy(frames, s->memorySink + (size_t)s->memoryRead * channels, firstPart * channels * sizeof(float));
    memcpy(frames + firstPart * channels, s->memorySink, (size_t)(take - firstPart) * channels * sizeof(float));
    s->memoryRead = (s->memoryRead + take) % s->memoryCapacity;
    s->memoryHeld -= take;
    if (framesRead != nullptr)
        *framesRead = take;
    return kOk;
}

Result System::getMemorySinkInfo(unsigned int* framesHeld, unsigned int* framesDropped)
{
    SOUNDKIT_FAULT_POINT("System::getMemorySinkInfo");
    Result result;
    SystemImpl* s = InitialisedSystem(this, &result);
    if (s == nullptr)
        return result;
    Mutex::AutoLock lock(s->sinkLock);
    if (s->memorySink == nullptr)
        return kErrUnsupported;
    if (framesHeld != nullptr)
        *framesHeld = s->memoryHeld;
    if (framesDropped != nullptr)
        *framesDropped = s->memoryDropped;
    return kOk;
}

Result System::setWavSink(const char* path, SoundFormat format)
{
    SOUNDKIT_FAULT_POINT("System::setWavSink");
    Result result;
    SystemImpl* s = InitialisedSystem(this, &result);
    if (s == nullptr)
        return result;
    if (path != nullptr && format != kSoundFormatPcm16 && format != kSoundFormatPcmFloat)
        return kErrFormat;
    Mutex::AutoLock lock(s->sinkLock);
    // The old file is finished before the new one is opened, so the same path can be used again;
    // closing later would write the old header over the new file. With a null path its result is
    // returned, so a write that failed earlier shows up here.
    Result closed = s->CloseWavSinkLocked();
    if (path == nullptr)
        return closed;
    WavSink sink;
    sink.format = format;
    sink.headerBytes = format == kSoundFormatPcmFloat ? kWavHeaderFloat : kWavHeaderPcm16;
    if (format == kSoundFormatPcm16)
    {
        sink.scratch = KitAllocateArray<int16_t>((size_t)s->blockLength * (size_t)s->outputChannels, kMemoryDspBuffer,
                                                 "System::setWavSink");
        if (sink.scratch == nullptr)
            return kErrMemory;
    }
    sink.fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (sink.fd < 0)
    {
        KitFree(sink.scratch, "System::setWavSink");
        return errno == ENOENT ? kErrFileNotFound : kErrFileBad;
    }
    uint8_t header[kWavHeaderFloat];
    // Written now with size 0, so that the file is a valid empty WAV until the sink is closed and
    // the data can start at headerBytes.
    BuildWavHeader(header, format, s->outputChannels, s->sampleRate, 0);
    if (!WriteAll(sink.fd, header, sink.headerBytes, 0))
    {
        ::close(sink.fd);
        KitFree(sink.scratch, "System::setWavSink");
        return kErrFileBad;
    }
    // Set only when everything has worked; on the failures above the system has no WAV sink, as
    // the earlier one is already closed.
    s->wav = sink;
    return kOk;
}

Result System::renderBlocks(int count)
{
    SOUNDKIT_FAULT_POINT("System::renderBlocks");
    Result result;
    SystemImpl* s = InitialisedSystem(this, &result);
    if (s == nullptr)
        return result;
    if (s->threaded)
        return kErrUnsupported;
    if (count < 0)
        return kErrInvalidParam;
    // Held over all the blocks and their device writes, so StopOutput cannot close the device in
    // the middle.
    Mutex::AutoLock render(s->renderLock);
    for (int i = 0; i < count; ++i)
    {
        s->RenderBlock();
        if (s->device != nullptr)
            s->WriteDevice(s->mixBuffer);
    }
    return kOk;
}

Result System::getUnderrunCount(unsigned int* underruns)
{
    SOUNDKIT_FAULT_POINT("System::getUnderrunCount");
    Result result;
    SystemImpl* s = InitialisedSystem(this, &result);
    if (s == nullptr)
        return result;
    if (underruns == nullptr)
        return kErrInvalidParam;
    *underruns = s->underruns.load(std::memory_order_relaxed);
    return kOk;
}

// Returns once as many blocks as this grant completes have been mixed, which makes a threaded
// system step predictably.
Result System::advanceClock(unsigned int frames)
{
    SOUNDKIT_FAULT_POINT("System::advanceClock");
    Result result;
    SystemImpl* s = InitialisedSystem(this, &result);
    if (s == nullptr)
        return result;
    if (!s->threaded || !s->virtualClock)
        return kErrUnsupported;
    const uint64_t length = s->blockLength;
    uint64_t before = s->grantedFrames.fetch_add(frames, std::memory_order_acq_rel);
    // Counts the block borders crossed, so leftovers carry over. With 512-frame blocks, a grant of
    // 300 crosses none; a second one goes from 300 to 600 and crosses one, leaving 88 towards the
    // next.
    uint64_t due = (before + frames) / length - before / length;
    if (due == 0)
        return kOk;
    s->clockAdvanced.Signal();
    for (uint64_t i = 0; i < due; ++i)
        s->blockMixed.Wait();
    return kOk;
}
}  // namespace soundkit
