// Opening sounds: createSound's checks, the open itself (user sounds, raw PCM, WAV, Ogg
// Vorbis and our bank's sub-sounds, as samples, coded samples or streams), and the loader
// thread that runs non-blocking opens.
#include <string.h>

#include <new>

#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
namespace detail
{
namespace
{
    // Checks a request, reserves a sound record and fills it with whole decoded samples,
    // still-coded data, a stream, or a container of sub-sounds. createSound runs the open on the
    // caller's thread, or queues a job that one loader thread works through in order; both paths
    // meet in OpenSound. There a byte source is parsed into layouts, and each layout becomes
    // sample data or a stream on a record. Publish then sets the state the sound shows. stateLock
    // guards the job queue and the records' open state, shortLock a record's data and format
    // fields, and openLock is held around an open.
    constexpr uint32_t kOpenBufferBytes = 65536;
    // Bytes asked of a user sound's read callback at a time when the creation info leaves
    // decodebuffersize at 0.
    constexpr unsigned int kDefaultDecodeBufferBytes = 16384;

    // What an open needs, gathered beforehand so that OpenSound runs the same way on the caller's
    // thread and on the loader. It owns nothing: name and exinfo point at the caller's memory or
    // into the job, and must outlive the open.
    struct OpenInputs
    {
        const char* name;         // a file name, or the bytes with kOpenMemory
        Mode mode;
        const CreateSoundExInfo* exinfo;  // may be null for files
        FileCallbacks files;
        uint32_t streamBufferBytes;
        int maxChannels;
        // Decides what happens when data isn't there yet: createSound's direct open passes
        // kNotReadyFails and gets the error back, the loader passes kNotReadyWaits and can afford
        // to wait.
        NotReadyPolicy policy;
    };

    Sound* SoundHandleOf(const SystemImpl& s, uint32_t index)
    {
        return MakeHandle<Sound>(kHandleSound, s.registrySlot, index, s.SoundAt(index)->generation.load(std::memory_order_relaxed));
    }

    // One callback is enough to count as having its own files. createSound then refuses an
    // incomplete set, so OpenSound can swap in all four without testing them again.
    bool HasOwnFiles(const CreateSoundExInfo* exinfo)
    {
        return exinfo != nullptr && (exinfo->useropen != nullptr || exinfo->userclose != nullptr || exinfo->userread != nullptr ||
                                     exinfo->userseek != nullptr);
    }

    // A user or raw sound's shape from the creation info.
    Result ShapeFromInfo(const CreateSoundExInfo& exinfo, int maxChannels, SoundLayout& l)
    {
        // Tells an unusable format apart from bad numbers: an unknown format or too many channels
        // gives kErrFormat, fewer than one channel or a rate of zero or less gives
        // kErrInvalidParam. Length, byte count and type are left for the caller to set.
        const int bytes = BytesPerSample(exinfo.format);
        if (bytes == 0)
            return kErrFormat;
        if (exinfo.numchannels < 1 || exinfo.defaultfrequency <= 0)
            return kErrInvalidParam;
        if (exinfo.numchannels > maxChannels)
            return kErrFormat;
        l.codec = kCodecPcm;
        l.storedFormat = exinfo.format;
        l.pcmFormat = exinfo.format;
        l.channels = exinfo.numchannels;
        l.rate = exinfo.defaultfrequency;
        return kOk;
    }

    // The record's fields from a layout, shortLock held.
    void Describe(SoundRecord& r, const SoundLayout& l, SoundKind kind, Mode mode)
    {
        r.kind = kind;
        r.codec = l.codec;
        // PCM, user and silent sounds play in their own format. Other codecs decode to 16-bit,
        // except that a sound already decoded into memory takes whatever pcmFormat its layout
        // states, so the caller must have set that first.
        r.pcmFormat = l.codec == kCodecPcm || l.codec == kCodecUser || l.codec == kCodecSilence || kind == kSoundKindPcm
                          ? l.pcmFormat
                          : kSoundFormatPcm16;
        // A decoded sample reports the format it now has in memory; coded samples and streams
        // report the format of their stored data.
        r.format = kind == kSoundKindPcm ? r.pcmFormat : l.storedFormat;
        r.channels = l.channels;
        r.bytesPerSample = BytesPerSample(r.pcmFormat);
        r.frames = l.frames;
        r.defaultFrequency = (float)l.rate;
        r.type = l.type;
        r.mode = mode;
        r.storedBytes = l.dataBytes;
        r.lockDepth = 0;
    }

    // A sample or coded sample of one layout into the record (its data allocated here).
    Result FillFromLayout(SystemImpl& s, SoundRecord& record, const SoundLayout& layout, ByteSource& source, Mode mode)
    {
        // Asking for a compressed sample has no effect on PCM data, which takes the decoding path
        // below and ends up as a plain sample.
        const bool keepCoded = (mode & kCreateCompressedSample) != 0 && layout.codec != kCodecPcm;
        uint64_t bytes;
        if (keepCoded)
            bytes = layout.dataBytes;
        else
            bytes = (uint64_t)layout.frames * (uint64_t)layout.channels *
                    (uint64_t)BytesPerSample(layout.codec == kCodecPcm ? layout.pcmFormat : kSoundFormatPcm16);
        // The upper limit keeps the later casts to uint32_t lossless. On the decoding path a
        // non-zero size also proves frames is non-zero, which the division for frameBytes relies
        // on.
        if (bytes == 0 || bytes > 0xFFFFFFF0ull)
            return kErrFormat;
        uint8_t* data = static_cast<uint8_t*>(KitAllocate((size_t)bytes, kMemorySampleData, "System::createSound"));
        if (data == nullptr)
            return kErrMemory;
        Result r = kOk;
        if (keepCoded)
        {
            uint32_t got = 0;
            r = ReadAt(source, layout.dataOffset, data, (uint32_t)bytes, &got);
            // Reaching the end of the file exactly on the last byte is a success. Coded data that
            // comes up short is refused with kErrFormat, unlike decoded data, which is padded with
            // silence.
            if (r == kOk || (r == kErrFileEof && got == bytes))
                r = got == bytes ? kOk : kErrFormat;
            else if (r == kErrFileEof)
                r = kErrFormat;
        }
        else
        {
            FrameDecoder decoder;
            r = OpenDecoder(decoder, layout, &source);
            const uint32_t frameBytes = (uint32_t)(bytes / layout.frames);
            uint32_t done = 0;
            while (r == kOk && done < layout.frames)
            {
                Result status;
                uint32_t want = layout.frames - done;
                // Decodes at most 65536 frames per call: 150000 frames are asked for as 65536,
                // 65536 and 18928 if the decoder delivers in full. A shorter delivery just means
                // more rounds, since done advances by what really came.
                if (want > 1u << 16)
                    want = 1u << 16;
                uint32_t got = DecodeFrames(decoder, data + (size_t)done * frameBytes, want, &status);
                done += got;
                if (got == 0)
                {
                    // Data that ends before its stated length: the rest stays silent.
                    if (status == kErrFileEof)
                        break;
                    // No frames and no error would otherwise repeat forever, so that case becomes
                    // kErrFileBad.
                    r = status != kOk ? status : kErrFileBad;
                }
            }
            // KitAllocate's memory is not assumed to be zeroed, so the part the decoder never
            // reached is cleared here.
            if (done < layout.frames)
                memset(data + (size_t)done * frameBytes, 0, (size_t)(layout.frames - done) * frameBytes);
            CloseDecoder(decoder);
        }
        // The data isn't attached to the record yet, so a failure has to free it here.
        if (r != kOk)
        {
            KitFree(data, "System::createSound");
            return r;
        }
        // Describe reads the sample format from the layout, so a decoded codec needs a copy that
        // says 16-bit; the caller's layout stays as parsed.
        SoundLayout decoded = layout;
        if (!keepCoded && layout.codec != kCodecPcm)
            decoded.pcmFormat = kSoundFormatPcm16;
        {
            // Data, size and description change together under one hold of shortLock. The block
            // ends before stateLock is taken, so the two locks are not nested.
            Mutex::AutoLock shortLock(record.shortLock);
            record.data = data;
            record.dataBytes = (uint32_t)bytes;
            Describe(record, decoded, keepCoded ? kSoundKindCoded : kSoundKindPcm, mode);
        }
        Mutex::AutoLock lock(s.stateLock);
        record.loopStart = layout.loopStart;
        // loopEnd is the last frame included, and 0 stands for not given: a 1000-frame sound
        // without loop points loops from 0 to 999.
        record.loopEnd = layout.loopEnd != 0 ? layout.loopEnd : layout.frames - 1;
        return kOk;
    }

    Result StreamFromLayout(SystemImpl& s, SoundRecord& record, uint32_t index, const SoundLayout& layout, ByteSource* source,
                            bool ownsSource, const OpenInputs& in)
    {
        {
            // The record is described and its loop set before CreateStream, which is handed the
            // record and its handle.
            Mutex::AutoLock shortLock(record.shortLock);
            Describe(record, layout, kSoundKindStream, in.mode);
        }
        {
            Mutex::AutoLock lock(s.stateLock);
            record.loopStart = layout.loopStart;
            record.loopEnd = layout.loopEnd != 0 ? layout.loopEnd : layout.frames - 1;
        }
        StreamState* stream = nullptr;
        Result r = CreateStream(s, record, layout, source, ownsSource, in.exinfo, SoundHandleOf(s, index), &stream);
        if (r != kOk)
            return r;
        // The stream is attached only once it was created successfully, so a failed open leaves
        // record.stream untouched.
        Mutex::AutoLock shortLock(record.shortLock);
        record.stream = stream;
        return kOk;
    }

    Result OpenUser(SystemImpl& s, SoundRecord& record, uint32_t index, const OpenInputs& in)
    {
        const CreateSoundExInfo& exinfo = *in.exinfo;
        SoundLayout l;
        Result r = ShapeFromInfo(exinfo, in.maxChannels, l);
        if (r != kOk)
            return r;
        const uint32_t frameBytes = (uint32_t)(l.channels * BytesPerSample(l.pcmFormat));
        // The length is in bytes and only whole frames count: 1002 bytes of 16-bit stereo make 250
        // frames of 4 bytes, and the last 2 bytes are dropped. A length below one frame gives 0
        // and is refused.
        const uint32_t frames = exinfo.length / frameBytes;
        if (frames == 0 || frames > 0x3FFFFFFF)
            return kErrInvalidParam;
        l.frames = frames;
        l.dataBytes = (uint64_t)frames * frameBytes;
        l.type = kSoundTypeUser;
        if ((in.mode & kCreateStream) != 0)
        {
            // A user stream without a read callback is still valid; it gets the silent codec.
            // Neither kind has a byte source, hence the null passed on.
            l.codec = exinfo.pcmreadcallback != nullptr ? kCodecUser : kCodecSilence;
            return StreamFromLayout(s, record, index, l, nullptr, false, in);
        }
        uint8_t* data = static_cast<uint8_t*>(KitAllocate(l.dataBytes, kMemorySampleData, "System::createSound"));
        if (data == nullptr)
            return kErrMemory;
        // Without a read callback this is the finished sound: silence of the requested length.
        memset(data, 0, l.dataBytes);
        if (exinfo.pcmreadcallback != nullptr)
        {
            FrameDecoder decoder;
            // Set to the user codec just for the decoder; it goes back to PCM below, since what
            // ends up in memory is plain samples.
            l.codec = kCodecUser;
            OpenDecoder(decoder, l, nullptr);
            decoder.pcmRead = exinfo.pcmreadcallback;
            decoder.sound = SoundHandleOf(s, index);
            decoder.readBytes = exinfo.decodebuffersize != 0 ? exinfo.decodebuffersize : kDefaultDecodeBufferBytes;
            // A read must hold at least one whole frame: a decodebuffersize of 2 with 4-byte
            // frames is raised to 4.
            if (decoder.readBytes < frameBytes)
                decoder.readBytes = frameBytes;
            uint32_t done = 0;
            while (done < frames)
            {
                Result status;
                const uint32_t got = DecodeFrames(decoder, data + (size_t)done * frameBytes, frames - done, &status);
                done += got;
                if (got > 0)
                    continue;
                // On the loader a callback that isn't ready is tried again after a wait of 0.01,
                // for as long as WaitKitTime returns true; it is given the cancel flag for that. A
                // direct open doesn't wait and fails with kErrNotReady.
                if (status == kErrNotReady && in.policy == kNotReadyWaits && WaitKitTime(s, 0.01, &record.cancelOpen))
                    continue;
                r = status != kOk ? status : kErrFileBad;
                break;
            }
            CloseDecoder(decoder);
            if (r != kOk)
            {
                KitFree(data, "System::createSound");
                return r;
            }
            l.codec = kCodecPcm;
        }
        {
            Mutex::AutoLock shortLock(record.shortLock);
            record.data = data;
            record.dataBytes = (uint32_t)l.dataBytes;
            Describe(record, l, kSoundKindPcm, in.mode);
        }
        Mutex::AutoLock lock(s.stateLock);
        record.loopStart = 0;
        record.loopEnd = frames - 1;
        return kOk;
    }

    // A bank's sub-sounds, each in a record of its own linked to the container.
    Result OpenContainer(SystemImpl& s, SoundRecord& container, uint32_t index, const SoundLayout* layouts, int count,
                         ByteSource* source, bool streamed, const OpenInputs& in)
    {
        // Holds record indexes, not pointers; on success or partial failure the container takes
        // the array over below.
        uint32_t* subs = KitAllocateArray<uint32_t>((size_t)count, kMemoryNormal, "System::createSound");
        if (subs == nullptr)
            return kErrMemory;
        int made = 0;
        Result r = kOk;
        // A sub-sound whose open fails has already been stored, and the increment still runs, so
        // made counts it. Running out of records breaks out before the increment. Either way made
        // equals the number of records taken: if the third of five fails to open, it is 3.
        for (; made < count && r == kOk; ++made)
        {
            uint32_t sub;
            SoundRecord* record;
            {
                // Held just long enough to take and mark the record; the slow reading and decoding
                // below runs without it.
                Mutex::AutoLock lock(s.stateLock);
                if (!TakeSoundRecord(s, &sub))
                {
                    r = kErrMemory;
                    break;
                }
                record = s.SoundAt(sub);
                record->live = true;
                // Stored as index plus one, so a container at index 0 still gives a non-zero
                // parent.
                record->parent = index + 1;
                record->openState = kOpenStateReady;
                record->openResult = kOk;
                record->userData = container.userData;
            }
            subs[made] = sub;
            // Streamed sub-sounds share one source, so none of them is made its owner. In-memory
            // ones are done with it once filled.
            r = streamed ? StreamFromLayout(s, *record, sub, layouts[made], source, false, in)
                         : FillFromLayout(s, *record, layouts[made], *source, in.mode);
        }
        {
            // Runs after a failure too: the sub-sounds made so far must hang on the container, or
            // the caller's release of it couldn't find them.
            Mutex::AutoLock shortLock(container.shortLock);
            container.subSounds = subs;
            container.subSoundCount = made;
            container.kind = kSoundKindContainer;
            container.type = kSoundTypeFsb;
            container.mode = in.mode;
            container.format = kSoundFormatNone;
            container.channels = 0;
            container.frames = 0;
            container.defaultFrequency = (float)layouts[0].rate;
            // The container keeps the shared source that its sub-sounds' streams read from.
            if (streamed)
                container.sharedSource = source;
        }
        return r;
    }

    // The open of one sound into its record; on failure whatever it made stays attached to
    // the record for the caller to release.
    Result OpenSound(SystemImpl& s, uint32_t index, const OpenInputs& in)
    {
        SoundRecord& record = *s.SoundAt(index);
        // User sounds get their data from a callback or are silent, so they branch off before a
        // byte source is made.
        if ((in.mode & kOpenUser) != 0)
            return OpenUser(s, record, index, in);
        const CreateSoundExInfo* exinfo = in.exinfo;
        const bool streamed = (in.mode & kCreateStream) != 0;
        ByteSource* source = static_cast<ByteSource*>(KitAllocate(sizeof(ByteSource), kMemoryNormal, "System::createSound"));
        if (source == nullptr)
            return kErrMemory;
        new (source) ByteSource();
        Result r;
        // Reads exinfo without a null test, because createSound refuses memory sounds that have
        // none. The data is used where it lies, from fileoffset on for length bytes.
        if ((in.mode & kOpenMemory) != 0)
            r = OpenMemorySource(*source, reinterpret_cast<const uint8_t*>(in.name) + exinfo->fileoffset, exinfo->length);
        else
        {
            // The sound's own callbacks win over the system's, and the defaults serve when the
            // system has no open callback.
            FileCallbacks files = in.files.open != nullptr ? in.files : DefaultFileCallbacks();
            if (HasOwnFiles(exinfo))
                files = FileCallbacks{exinfo->useropen, exinfo->userclose, exinfo->userread, exinfo->userseek};
            r = OpenFileSource(*source, &s, files, in.name, exinfo != nullptr ? exinfo->userdata : nullptr,
                               exinfo != nullptr ? exinfo->fileoffset : 0, exinfo != nullptr ? exinfo->length : 0,
                               streamed ? in.streamBufferBytes : kOpenBufferBytes, in.policy, &record.cancelOpen);
        }
        // Lets reads during parsing and decoding see a cancelled open; it is cleared again below
        // if a stream keeps the source.
        source->cancel = &record.cancelOpen;
        SoundLayout* layouts = nullptr;
        int count = 0;
        bool bank = false;
        if (r == kOk)
        {
            if ((in.mode & kOpenRaw) != 0)
            {
                SoundLayout raw;
                r = exinfo != nullptr ? ShapeFromInfo(*exinfo, in.maxChannels, raw) : kErrInvalidParam;
                const uint64_t frameBytes = (uint64_t)raw.channels * (uint64_t)BytesPerSample(raw.pcmFormat);
                // The test of r comes first so that a shape that was refused never reaches the
                // division. A source smaller than one frame is a bad parameter, one with too many
                // frames a bad format.
                if (r == kOk && (source->size / frameBytes == 0 || source->size / frameBytes > 0x3FFFFFFF))
                    r = source->size / frameBytes == 0 ? kErrInvalidParam : kErrFormat;
                if (r == kOk)
                {
                    raw.frames = (uint32_t)(source->size / frameBytes);
                    raw.dataBytes = raw.frames * frameBytes;
                    raw.type = kSoundTypeRaw;
                    // Put on the heap although it is a single layout, so that the shared code
                    // below can use and free it just like the array from ParseSound.
                    void* memory = KitAllocate(sizeof(SoundLayout), kMemoryNormal, "System::createSound");
                    if (memory == nullptr)
                        r = kErrMemory;
                    else
                    {
                        layouts = new (memory) SoundLayout(raw);
                        count = 1;
                    }
                }
            }
            else
            {
                r = ParseSound(*source, exinfo != nullptr ? exinfo->suggestedsoundtype : kSoundTypeUnknown, in.maxChannels,
                               &layouts, &count, &bank);
            }
        }
        bool sourceKept = false;
        if (r == kOk)
        {
            if (bank)
            {
                r = OpenContainer(s, record, index, layouts, count, source, streamed, in);
                sourceKept = streamed;
            }
            else if (streamed)
            {
                // The stream becomes the source's owner, but only if it was created; after a
                // failure the source is closed and freed below.
                r = StreamFromLayout(s, record, index, layouts[0], source, true, in);
                sourceKept = r == kOk;
            }
            else
            {
                r = FillFromLayout(s, record, layouts[0], *source, in.mode);
            }
        }
        // Layouts are needed only while the records are being filled, whichever branch ran.
        KitFree(layouts, "System::createSound");
        if (sourceKept)
        {
            // From here the stream thread reads it: no more waiting on the opener's cancel.
            source->cancel = nullptr;
            source->policy = kNotReadyReturns;
        }
        else
        {
            CloseSource(*source);
            KitFree(source, "System::createSound");
        }
        return r;
    }

    // The open's end, stateLock held: the state the sound shows (or keeps for a held open).
    void Publish(SoundRecord& record, Result result)
    {
        const OpenState state = result == kOk ? kOpenStateReady : kOpenStateError;
        record.openResult = result;
        record.opening = false;
        // A held open goes on showing its earlier state; the real outcome waits in heldState.
        if (record.held)
            record.heldState = state;
        else
            record.openState = state;
    }

    void FreeJob(OpenJob* job)
    {
        KitFree(job->name, "System::createSound");
        KitFree(job, "System::createSound");
    }
}  // namespace

// Does nothing when the loader is already running. If the thread can't start, loaderRunning stays
// false, and createSound tests that right after the call.
void SystemImpl::StartLoaderIfNeeded()
{
    if (loaderRunning)
        return;
    loaderThread.SetName("SoundKitLoader");
    loaderRunning = loaderThread.Run(LoaderThreadMain, this);
}

void SystemImpl::StopLoader()
{
    bool running;
    {
        Mutex::AutoLock lock(stateLock);
        // Read under the lock and then acted on without it: the loader takes stateLock on every
        // pass, so waiting for its exit with the lock held would deadlock.
        running = loaderRunning;
    }
    if (running)
    {
        // Quit is signalled before the wake, so that a loader roused from its wait finds it set on
        // the next pass instead of going back to sleep.
        loaderThread.SignalQuit();
        loaderWake.Signal();
        loaderThread.WaitForExit(false);
    }
    Mutex::AutoLock lock(stateLock);
    loaderRunning = false;
    // The thread has ended by now, so jobs it never picked up have no other owner and are freed
    // here.
    while (jobs != nullptr)
    {
        OpenJob* job = jobs;
        jobs = job->next;
        FreeJob(job);
    }
    lastJob = nullptr;
}

void* SystemImpl::LoaderThreadMain(void* data)
{
    SystemImpl& s = *static_cast<SystemImpl*>(data);
    for (;;)
    {
        OpenJob* job = nullptr;
        {
            Mutex::AutoLock lock(s.stateLock);
            // Tested before a job is taken, so quitting leaves the remaining jobs in the queue for
            // StopLoader.
            if (s.loaderThread.IsQuitSignaled())
                break;
            job = s.jobs;
            if (job != nullptr)
            {
                s.jobs = job->next;
                // Emptying the queue must clear lastJob as well; createSound would otherwise
                // append to a job that has been freed.
                if (s.jobs == nullptr)
                    s.lastJob = nullptr;
            }
        }
        if (job == nullptr)
        {
            s.loaderWake.Wait();
            continue;
        }
        SoundRecord& record = *s.SoundAt(job->index);
        // Taken before the check below and held through the open, as in createSound's direct open,
        // so the two never fill the same record at once.
        record.openLock.Lock();
        bool go;
        {
            Mutex::AutoLock lock(s.stateLock);
            // The sound may have been released while the job was queued and its record reused. The
            // generation saved in the job exposes that; a stale, cancelled or closing open is
            // skipped without touching the record.
            go = record.live && record.generation.load(std::memory_order_relaxed) == job->generation &&
                 !record.cancelOpen.load(std::memory_order_acquire) && !s.closing.load(std::memory_order_acquire);
        }
        if (go)
        {
            // A missing copy means the sound has its own file callbacks or is a user sound, so the
            // caller's pointer is passed as given. exinfo points into the job, which is why the
            // job is freed only after the open.
            OpenInputs in{job->name != nullptr ? job->name : job->callerName, job->mode, &job->exinfo, job->files,
                          job->streamBufferBytes, 0, kNotReadyWaits};
            {
                Mutex::AutoLock lock(s.stateLock);
                in.maxChannels = s.maxInputChannels;
            }
            Result r = OpenSound(s, job->index, in);
            Mutex::AutoLock lock(s.stateLock);
            // The generation is compared again because the open ran without stateLock. A cancel
            // that arrived meanwhile overrides even a successful result.
            if (record.generation.load(std::memory_order_relaxed) == job->generation)
                Publish(record, record.cancelOpen.load(std::memory_order_acquire) ? kErrFileBad : r);
        }
        record.openLock.Unlock();
        FreeJob(job);
        s.openFinished.Signal();
    }
    return nullptr;
}
}  // namespace detail

using namespace detail;

Result System::createSound(const char* nameOrData, Mode mode, CreateSoundExInfo* exinfo, Sound** sound)
{
    SOUNDKIT_FAULT_POINT("System::createSound");
    if (sound == nullptr)
        return kErrInvalidParam;
    *sound = nullptr;
    const bool user = (mode & kOpenUser) != 0;
    // kOpenUser wins when both flags are set, so the name is then not treated as data.
    const bool memory = !user && (mode & kOpenMemory) != 0;
    if (exinfo != nullptr && exinfo->cbsize != (int)sizeof(CreateSoundExInfo))
        return kErrInvalidParam;
    if ((user || memory || (mode & kOpenRaw) != 0) && exinfo == nullptr)
        return kErrInvalidParam;
    if (!user && nameOrData == nullptr)
        return kErrInvalidParam;
    if (memory && exinfo->length == 0)
        return kErrInvalidParam;
    if (HasOwnFiles(exinfo) && (exinfo->useropen == nullptr || exinfo->userclose == nullptr || exinfo->userread == nullptr ||
                                exinfo->userseek == nullptr))
        return kErrInvalidParam;
    // The comparisons add up to the number of modes requested; none at all is fine and gives a
    // decoded sample.
    const int coding = ((mode & kCreateStream) != 0) + ((mode & kCreateSample) != 0) + ((mode & kCreateCompressedSample) != 0);
    if (coding > 1)
        return kErrInvalidParam;

    SystemImpl* s;
    OpenInputs in{nameOrData, mode, exinfo, {}, 0, 0, kNotReadyFails};
    uint32_t index;
    SoundRecord* record;
    // Memory data and silent user sounds are complete at once; files and callbacks take time.
    const bool async = (mode & kNonBlocking) != 0 && !memory && (!user || exinfo->pcmreadcallback != nullptr);
    OpenJob* job = nullptr;
    if (async)
    {
        job = static_cast<OpenJob*>(KitAllocate(sizeof(OpenJob), kMemoryNormal, "System::createSound"));
        if (job == nullptr)
            return kErrMemory;
        memset(job, 0, sizeof(*job));
        // The caller's struct may be gone before the loader gets to the job, so it is copied.
        // Without one, the zeroed fields give the same offset, length and user data that OpenSound
        // uses for a null exinfo.
        if (exinfo != nullptr)
            job->exinfo = *exinfo;
        else
        {
            job->exinfo.cbsize = (int)sizeof(CreateSoundExInfo);
        }
        if (HasOwnFiles(exinfo))
            job->name = nullptr;  // the sound's own callbacks get the caller's pointer as it is (it need not be text)
        else if (nameOrData != nullptr && !user)
        {
            const size_t length = strlen(nameOrData);
            job->name = static_cast<char*>(KitAllocate(length + 1, kMemoryNormal, "System::createSound"));
            if (job->name == nullptr)
            {
                FreeJob(job);
                return kErrMemory;
            }
            memcpy(job->name, nameOrData, length + 1);
        }
        job->mode = mode;
        job->callerName = nameOrData;
    }
    {
        HandleLock lock(this, kHandleSystem);
        s = lock.System();
        Result refused = s == nullptr ? kErrInvalidHandle : (!s->initialised ? kErrUninitialized : kOk);
        // Taken last, so a refusal for a bad handle or an uninitialised system has no record to
        // give back.
        if (refused == kOk && !TakeSoundRecord(*s, &index))
            refused = kErrMemory;
        if (refused != kOk)
        {
            if (job != nullptr)
                FreeJob(job);
            return refused;
        }
        in.files = s->files;
        in.streamBufferBytes = s->streamBufferBytes;
        in.maxChannels = s->maxInputChannels;
        record = s->SoundAt(index);
        record->live = true;
        record->userData = exinfo != nullptr ? exinfo->userdata : nullptr;
        record->mode = mode;
        record->openState = kOpenStateLoading;
        record->openResult = kErrNotReady;
        // Marked as loading before the handle is given out and the job queued, so neither can lead
        // to a half-prepared record.
        record->opening = true;
        record->held = (mode & kNonBlocking) != 0 && HoldsNonBlockingOpens();
        record->heldState = kOpenStateLoading;
        record->cancelOpen.store(false, std::memory_order_relaxed);
        *sound = MakeHandle<Sound>(kHandleSound, s->registrySlot, index, record->generation.load(std::memory_order_relaxed));
        if (async)
        {
            job->index = index;
            job->generation = record->generation.load(std::memory_order_relaxed);
            job->files = s->files;
            job->streamBufferBytes = s->streamBufferBytes;
            if (s->lastJob != nullptr)
                s->lastJob->next = job;
            else
                s->jobs = job;
            s->lastJob = job;
            s->StartLoaderIfNeeded();
            if (!s->loaderRunning)
            {
                // The handle is already valid, so the failure shows up as the sound's error state
                // and the call itself still succeeds.
                Publish(*record, kErrInternal);
                return kOk;
            }
        }
    }
    if (async)
    {
        s->loaderWake.Signal();
        return kOk;
    }
    Result r;
    {
        Mutex::AutoLock openLock(record->openLock);
        r = OpenSound(*s, index, in);
    }
    // A blocking call reports failure directly and takes the record back, with the handle reset to
    // null. The openLock block has ended by then, so the record is not released while its own lock
    // is held.
    if (r != kOk && (mode & kNonBlocking) == 0)
    {
        {
            Mutex::AutoLock lock(s->stateLock);
            record->live = false;
        }
        s->ReleaseSoundRecord(index);
        *sound = nullptr;
        return r;
    }
    Mutex::AutoLock lock(s->stateLock);
    // Also reached by non-blocking calls that were opened at once, such as memory sounds: their
    // failure is found in the sound's state while the call returns kOk.
    Publish(*record, r);
    return kOk;
}
}  // namespace soundkit
