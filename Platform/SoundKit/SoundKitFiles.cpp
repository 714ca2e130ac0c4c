// Byte sources: a sound's bytes in memory or behind file callbacks (the system's, a
// sound's own, or the kit's over the process's files), cut to a range and read through a
// buffer; and the kit clock the loader and the streams wait on.
#include <errno.h>
#include <fcntl.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // Both limits count kit clock time, not wall time: RetryAfterNotReady and WaitKitTime measure
    // them in frames of dspClock. At 48000 Hz a poll step is 480 frames and the stall limit
    // 1,440,000, so while the clock stands still no stall runs out.
    constexpr double kNotReadyPollSeconds = 0.01;
    constexpr double kNotReadyStallSeconds = 30.0;

    // [SECTION] The kit's own file access
    struct PosixFile
    {
        int fd;
    };

    // On success the caller owns *handle until PosixClose frees it. Each failure after the open
    // closes the descriptor before returning.
    Result PosixOpen(const char* name, int, unsigned int* fileSize, void** handle, void**)
    {
        if (name == nullptr || handle == nullptr)
            return kErrInvalidParam;
        int fd = ::open(name, O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return kErrFileNotFound;
        struct stat st;
        // The size leaves through an unsigned int, so a file above 0xFFFFFFFF bytes is refused
        // rather than reported truncated. Directories, pipes and devices are refused too.
        if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || (uint64_t)st.st_size > 0xFFFFFFFFull)
        {
            ::close(fd);
            return kErrFileBad;
        }
        PosixFile* file = static_cast<PosixFile*>(KitAllocate(sizeof(PosixFile), kMemoryNormal, "System::createSound"));
        if (file == nullptr)
        {
            ::close(fd);
            return kErrMemory;
        }
        file->fd = fd;
        if (fileSize != nullptr)
            *fileSize = (unsigned int)st.st_size;
        *handle = file;
        return kOk;
    }

    // The record is freed even when close reports an error, so the handle must not be used again
    // whatever the result.
    Result PosixClose(void* handle, void*)
    {
        if (handle == nullptr)
            return kErrFileBad;
        PosixFile* file = static_cast<PosixFile*>(handle);
        const bool closed = ::close(file->fd) == 0;
        KitFree(file, "Sound::release");
        return closed ? kOk : kErrFileBad;
    }

    // Gathers short reads until sizeBytes have arrived, so a short count comes only with the
    // file's end or an error, and *bytesRead says how much of the buffer is valid. With 100 bytes
    // left and 512 asked, it gives 100 and kErrFileEof.
    Result PosixRead(void* handle, void* buffer, unsigned int sizeBytes, unsigned int* bytesRead, void*)
    {
        if (handle == nullptr || bytesRead == nullptr)
            return kErrInternal;
        PosixFile* file = static_cast<PosixFile*>(handle);
        unsigned int total = 0;
        while (total < sizeBytes)
        {
            ssize_t n = ::read(file->fd, static_cast<uint8_t*>(buffer) + total, sizeBytes - total);
            if (n < 0)
            {
                // A signal interrupted the read before any byte moved, so it is asked again
                // instead of failing the sound.
                if (errno == EINTR)
                    continue;
                *bytesRead = total;
                return kErrFileBad;
            }
            if (n == 0)
                break;
            total += (unsigned int)n;
        }
        *bytesRead = total;
        return total < sizeBytes ? kErrFileEof : kOk;
    }

    Result PosixSeek(void* handle, unsigned int position, void*)
    {
        if (handle == nullptr)
            return kErrInternal;
        // lseek accepts an offset past a file's end, so such a seek answers kOk and it is the next
        // read that meets kErrFileEof.
        return lseek(static_cast<PosixFile*>(handle)->fd, (off_t)position, SEEK_SET) == (off_t)position ? kOk : kErrFileBad;
    }

    // A kErrNotReady from a callback: by the policy, give up, or wait a poll step and say
    // whether to ask again.
    bool RetryAfterNotReady(ByteSource& source)
    {
        if (source.policy != kNotReadyWaits || source.system == nullptr)
            return false;
        SystemImpl& s = *source.system;
        const uint64_t now = KitClock(s);
        if (source.stallStart == 0)
            source.stallStart = now + 1;  // + 1: a stall that starts at clock 0 still counts
        // The two + 1 cancel out, so the first refusal measures 0 s. At 48000 Hz a stall first met
        // at clock 96,000 is given up from clock 1,536,000 on. The callers zero stallStart when
        // bytes arrive or a seek succeeds, so this limits time without progress, not the total.
        const double stalled = (double)(now + 1 - source.stallStart) / (double)s.sampleRate;
        if (stalled >= kNotReadyStallSeconds)
            return false;
        // A cancel or a closing system gives false as well, and the caller then answers
        // kErrNotReady.
        return WaitKitTime(s, kNotReadyPollSeconds, source.cancel);
    }

    // Two loads, because the pointer to the flag is itself handed over while another thread may be
    // reading, and the flag changes on its own. A null pointer means nothing can cancel this
    // source.
    bool Cancelled(const ByteSource& source)
    {
        const std::atomic<bool>* cancel = source.cancel.load(std::memory_order_acquire);
        return cancel != nullptr && cancel->load(std::memory_order_acquire);
    }

    // The file's own position to an absolute offset; reads on when it cannot seek forward.
    Result SeekFile(ByteSource& source, uint64_t absolute, uint8_t* scratch, uint32_t scratchBytes)
    {
        // Sequential reads end here: filePosition already matches, so no seek callback is made.
        if (source.filePosition == absolute)
            return kOk;
        for (;;)
        {
            Result r = source.files.seek(source.handle, (unsigned int)absolute, source.userdata);
            if (r == kOk)
            {
                source.filePosition = absolute;
                source.stallStart = 0;
                return kOk;
            }
            if (r == kErrNotReady && RetryAfterNotReady(source))
                continue;
            // Only a file that cannot seek, with the target still ahead, goes on to the reading
            // loop. A target behind filePosition cannot be reached by reading, so the error is
            // returned.
            if (r != kErrFileCouldNotSeek || absolute < source.filePosition)
                return r;
            break;
        }
        // Forward only: read the bytes in between and drop them.
        while (source.filePosition < absolute)
        {
            if (Cancelled(source))
                return kErrFileBad;
            // Skips at most one scratch buffer per read: from 1000 to 5000 with 2048 bytes of
            // scratch takes 2048 bytes and then 1952.
            uint64_t left = absolute - source.filePosition;
            unsigned int want = left < scratchBytes ? (unsigned int)left : scratchBytes;
            unsigned int got = 0;
            Result r = source.files.read(source.handle, scratch, want, &got, source.userdata);
            // Clamped so that a callback claiming more than it was asked for cannot move
            // filePosition past the target.
            if (got > want)
                got = want;
            // Bytes count even when the same read reports an error, so a retry asks just for what
            // is left.
            source.filePosition += got;
            if (got > 0)
                source.stallStart = 0;
            if (r == kOk || (r == kErrFileEof && got == want))
                continue;
            if (r == kErrNotReady && RetryAfterNotReady(source))
                continue;
            return r == kErrFileEof ? kErrFileCouldNotSeek : r;
        }
        return kOk;
    }

    // Fills the buffer from position (range relative).
    Result Refill(ByteSource& source, uint64_t position)
    {
        // Emptied before the seek, because SeekFile may use this same buffer as scratch and ReadAt
        // must not match the old range against overwritten bytes.
        source.bufferFill = 0;
        source.bufferStart = position;
        // Needs position below source.size, which ReadAt has checked; beyond it the subtraction
        // would wrap. With size 10000, position 8192 and a 4096-byte buffer, want is 1808.
        const uint64_t left = source.size - position;
        const uint32_t want = left < source.bufferCapacity ? (uint32_t)left : source.bufferCapacity;
        if (want == 0)
            return kErrFileEof;
        Result r = SeekFile(source, source.base + position, source.buffer, source.bufferCapacity);
        if (r != kOk)
            return r;
        for (;;)
        {
            if (Cancelled(source))
                return kErrFileBad;
            unsigned int got = 0;
            r = source.files.read(source.handle, source.buffer + source.bufferFill, want - source.bufferFill, &got,
                                  source.userdata);
            if (got > want - source.bufferFill)
                got = want - source.bufferFill;
            source.bufferFill += got;
            source.filePosition += got;
            if (got > 0)
                source.stallStart = 0;
            if (source.bufferFill == want)
                return kOk;
            if (r == kOk)
                continue;  // a short read that is not the end: ask for the rest
            if (r == kErrNotReady)
            {
                if (source.bufferFill > 0)
                    return kOk;  // what came so far is usable now
                if (RetryAfterNotReady(source))
                    continue;
                return kErrNotReady;
            }
            // An end after some bytes is still a success; the next refill starts where they
            // stopped and reports the end with nothing read. So kOk from here means at least one
            // byte, which keeps ReadAt's loop moving.
            if (r == kErrFileEof)
                return source.bufferFill > 0 ? kOk : kErrFileEof;
            return r;
        }
    }
}  // namespace

// Filled by position, so the order has to follow the members of FileCallbacks: open, close, read,
// seek.
FileCallbacks DefaultFileCallbacks() { return FileCallbacks{PosixOpen, PosixClose, PosixRead, PosixSeek}; }

uint64_t KitClock(SystemImpl& s)
{
    Mutex::AutoLock lock(s.stateLock);
    return s.dspClock;
}

bool WaitKitTime(SystemImpl& s, double seconds, const std::atomic<bool>* cancel)
{
    uint64_t target;
    {
        Mutex::AutoLock lock(s.stateLock);
        // Rounded to the nearest frame: 0.01 s at 22050 Hz is 220.5 frames and becomes 221.
        target = s.dspClock + (uint64_t)(seconds * (double)s.sampleRate + 0.5);
    }
    for (;;)
    {
        {
            Mutex::AutoLock lock(s.stateLock);
            // The clock is tested before the cancel, so a wait that has reached its target
            // succeeds even if a cancel came meanwhile.
            if (s.dspClock >= target)
            {
                s.loaderWaitsForClock = false;
                return true;
            }
            if (!s.initialised || s.closing.load(std::memory_order_acquire) ||
                (cancel != nullptr && cancel->load(std::memory_order_acquire)))
            {
                s.loaderWaitsForClock = false;
                return false;
            }
            // Set under the same lock as the clock test, so whoever moves the clock next finds the
            // flag up. The wait itself runs without stateLock, which the mixer needs to advance
            // dspClock, and the loop tests again because loaderWake is signalled for other reasons
            // too.
            s.loaderWaitsForClock = true;
        }
        // Signalled after every block while it waits, and by a cancel or close.
        s.loaderWake.Wait();
    }
}

Result OpenMemorySource(ByteSource& source, const uint8_t* memory, uint64_t size)
{
    // Resets the whole source without releasing what it held, so close an open one first. The
    // memory is borrowed, not copied: it has to outlive the source, and CloseSource does not free
    // it.
    source = ByteSource();
    source.memory = memory;
    source.size = size;
    source.isOpen = true;
    return kOk;
}

Result OpenFileSource(ByteSource& source, SystemImpl* system, const FileCallbacks& files, const char* name, void* userdata,
                      uint64_t offset, uint64_t length, uint32_t bufferBytes, NotReadyPolicy policy,
                      const std::atomic<bool>* cancel)
{
    source = ByteSource();
    // The policy, system and cancel flag are set before the open, because RetryAfterNotReady reads
    // them if the open callback is not ready.
    source.cancel = cancel;
    source.files = files;
    source.system = system;
    source.policy = policy;
    source.userdata = userdata;
    unsigned int fileSize = 0;
    for (;;)
    {
        // The open callback may replace userdata through the last argument; later callbacks get
        // whatever it left there.
        Result r = files.open(name, 0, &fileSize, &source.handle, &source.userdata);
        if (r == kOk)
            break;
        if (r == kErrNotReady && RetryAfterNotReady(source))
            continue;
        return r;
    }
    source.isOpen = true;
    source.stallStart = 0;
    // For a 1000-byte file, offset 200 with length 0 leaves 800 bytes, while length 900 would end
    // at 1100 and fails. An offset equal to the file size with length 0 opens an empty range.
    if (offset > fileSize || (length != 0 && offset + length > fileSize))
    {
        CloseSource(source);
        return kErrFileEof;
    }
    source.base = offset;
    source.size = length != 0 ? length : fileSize - offset;
    source.bufferCapacity = bufferBytes < 512 ? 512 : bufferBytes;
    source.buffer = static_cast<uint8_t*>(KitAllocate(source.bufferCapacity, source.memoryType, "System::createSound"));
    if (source.buffer == nullptr)
    {
        CloseSource(source);
        return kErrMemory;
    }
    return kOk;
}

void CloseSource(ByteSource& source)
{
    // A memory source has no file to close, and one whose open failed has isOpen still false. The
    // reset below keeps a second call from closing the handle again.
    if (source.isOpen && source.memory == nullptr && source.files.close != nullptr)
        source.files.close(source.handle, source.userdata);
    KitFree(source.buffer, "Sound::release");
    source = ByteSource();
}

Result ReadAt(ByteSource& source, uint64_t position, void* out, uint32_t bytes, uint32_t* got)
{
    *got = 0;
    // Past the range a request for 0 bytes still succeeds. This test also keeps the subtraction
    // below from wrapping.
    if (position >= source.size)
        return bytes == 0 ? kOk : kErrFileEof;
    const uint64_t left = source.size - position;
    // With size 1000, position 900 and 200 bytes asked, want is 100: those bytes are delivered,
    // *got is 100 and the result is kErrFileEof.
    const uint32_t want = left < bytes ? (uint32_t)left : bytes;
    if (source.memory != nullptr)
    {
        memcpy(out, source.memory + position, want);
        *got = want;
        return want < bytes ? kErrFileEof : kOk;
    }
    uint8_t* to = static_cast<uint8_t*>(out);
    while (*got < want)
    {
        const uint64_t at = position + *got;
        // A position inside the buffered range, even one behind the last read, costs no callback.
        // An empty buffer never matches, so the first read refills.
        if (at < source.bufferStart || at >= source.bufferStart + source.bufferFill)
        {
            // On a failure *got keeps the bytes already copied, so a caller can use them along
            // with the error.
            Result r = Refill(source, at);
            if (r != kOk)
                return r;
        }
        const uint32_t offset = (uint32_t)(at - source.bufferStart);
        uint32_t take = source.bufferFill - offset;
        if (take > want - *got)
            take = want - *got;
        memcpy(to + *got, source.buffer + offset, take);
        *got += take;
    }
    return want < bytes ? kErrFileEof : kOk;
}
}  // namespace detail
}  // namespace soundkit
