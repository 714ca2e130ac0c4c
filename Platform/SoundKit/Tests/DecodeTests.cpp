// Playing decoded data: samples, coded samples and streams give the same frames, loops wrap
// without a gap, seeks land where asked; user sounds' PCM callbacks; file access through
// the system's hooks and through a sound's own callbacks.
#include <string.h>

#include <mutex>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"
#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace decodetests
{
using namespace soundkit;
using namespace soundkit::testing;

// Gives the playback tests one way to listen: Left turns a sound into a plain list of frames that
// can be compared value for value.
class DecodeTest : public KitFixture
{
protected:
    // Each test starts the kit afresh, so file hooks and buffer sizes set by one test are set on
    // that test's own start.
    void SetUp() override { Start(); }

    // The left channel of what sound plays alone for blocks, at frequency when set.
    std::vector<float> Left(Sound* sound, int blocks, float frequency = 0.0f, unsigned int position = 0)
    {
        // Left measures this sound alone, so whatever earlier plays left behind is drained before
        // the new channel starts.
        Drain();
        // Started paused so that frequency and position are in place before the first frame is
        // rendered; otherwise the first frames could come from the wrong place or at the wrong
        // pitch.
        Channel* channel = Play(sound, true);
        // An empty result stands for a failed play; callers that check the size see it as a
        // mismatch.
        if (channel == nullptr)
            return {};
        // Zero means leave the sound's own frequency alone, and likewise zero for position means
        // start where a new channel starts.
        if (frequency != 0.0f)
            EXPECT_EQ(channel->setFrequency(frequency), kOk);
        if (position != 0)
            EXPECT_EQ(channel->setPosition(position, kTimeUnitPcm), kOk);
        EXPECT_EQ(channel->setPaused(false), kOk);
        const std::vector<float> out = Render(blocks);
        channel->stop();
        // Render returns interleaved stereo, so half its values are left ones: 2 blocks of 1024
        // frames give 4096 values and 2048 left frames.
        std::vector<float> left(out.size() / 2);
        for (size_t i = 0; i < left.size(); ++i)
            left[i] = out[2 * i];
        return left;
    }
};

// One 20000-frame mono sine at 48000 Hz, held in each container the tests open, so that results
// from different codings can be held against the same length.
struct Data
{
    std::vector<uint8_t> ogg, wav, bank;
    std::vector<float> sine;
    unsigned int frames = 20000;
    Data()
    {
        sine = SineFloats(frames, 1, 48000, 330.0);
        // The WAV and the ADPCM entry are made from the PCM16 rounding, while both Vorbis
        // encodings take the floats directly.
        const std::vector<int16_t> pcm = ToPcm16(sine);
        ogg = soundbank::EncodeVorbis(sine.data(), frames, 1, 48000);
        wav = soundbank::WriteWav(pcm.data(), frames, 1, 48000, kSoundFormatPcm16);
        // The order of the entries sets the sub sound indexes used in the case tables: 0 is ADPCM,
        // 1 is Vorbis.
        bank = soundbank::WriteBank({soundbank::AdpcmEntry(pcm.data(), frames, 1, 48000), soundbank::VorbisEntry(sine.data(), frames, 1, 48000)});
    }
};

const Data& TestData()
{
    // Encoded once on first use and then shared read-only by the tests, which saves repeating the
    // Vorbis encoding.
    static const Data data;
    return data;
}

// Failure is recorded without ending the test, and null comes back. Callers release the container,
// not the sub sound.
Sound* SubSound(Sound* container, int index)
{
    Sound* sub = nullptr;
    EXPECT_EQ(container->getSubSound(index, &sub), kOk);
    return sub;
}

TEST_F(DecodeTest, SamplesCodedSamplesAndStreamsPlayTheSameFrames)
{
    const Data& d = TestData();
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        int subSound;   // -1: the sound itself
        Mode loop;
        float frequency;
    };
    const Case cases[] = {
        {"Vorbis", &d.ogg, -1, kLoopOff, 0.0f},
        {"Vorbis looping", &d.ogg, -1, kLoopNormal, 0.0f},
        {"Vorbis looping at another pitch", &d.ogg, -1, kLoopNormal, 48000.0f * 1.37f},
        {"WAV looping", &d.wav, -1, kLoopNormal, 0.0f},
        {"bank ADPCM", &d.bank, 0, kLoopNormal, 0.0f},
        {"bank Vorbis slower", &d.bank, 1, kLoopOff, 48000.0f * 0.71f},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        // 48 blocks are 49152 frames, more than twice 20000. At 0.71 of the pitch about 34898
        // source frames are still consumed, so the unlooped slow case also runs past its end; at
        // 1.37 it is about 67338, three wraps.
        const int blocks = 48;  // past two lengths of the sound
        std::vector<float> reference;
        // The fully decoded sample comes first and becomes the reference; the coded sample and the
        // stream must then match it exactly, with no tolerance, so all three ways have to decode
        // and resample identically.
        for (Mode coding : {kCreateSample, kCreateCompressedSample, kCreateStream})
        {
            Sound* sound = OpenMemory(*c.bytes, coding | c.loop);
            ASSERT_NE(sound, nullptr);
            Sound* played = c.subSound >= 0 ? SubSound(sound, c.subSound) : sound;
            const std::vector<float> left = Left(played, blocks, c.frequency);
            ASSERT_EQ(left.size(), (size_t)blocks * 1024);
            if (reference.empty())
                reference = left;
            else
                EXPECT_EQ(left, reference) << "mode " << coding;
            ASSERT_EQ(sound->release(), kOk);
        }
        // Left out for the pitched case, where output frame n no longer stands for source frame n
        // and the output need not repeat every 20000 frames.
        if (c.loop == kLoopNormal && c.frequency == 0.0f)
        {
            // Looping wraps without a gap: frame n plays frame n mod the length.
            for (size_t n = d.frames; n < 2 * (size_t)d.frames + 50; n += n < d.frames + 50 || n > 2 * (size_t)d.frames - 50 ? 1 : 101)
                ASSERT_EQ(reference[n], reference[n - d.frames]) << n;
        }
        if (c.loop == kLoopOff)
            EXPECT_EQ(reference.back(), 0.0f) << "silence after the end";
    }
}

TEST_F(DecodeTest, AStreamPlaysFromWhereItsChannelIsSet)
{
    const Data& d = TestData();
    Sound* sample = OpenMemory(d.ogg, kCreateSample);
    Sound* stream = OpenMemory(d.ogg, kCreateStream);
    // 20 blocks are 20480 frames, the whole sound and a little silence, so it covers every index
    // the comparison below needs.
    const std::vector<float> whole = Left(sample, 20);
    // 8 blocks from frame 7777 end at frame 15968, before the sound's end, so the comparison is
    // made on real signal rather than on trailing silence.
    const std::vector<float> later = Left(stream, 8, 0.0f, 7777);
    for (size_t n = 0; n < later.size(); ++n)
        ASSERT_EQ(later[n], whole[7777 + n]) << n;
    // Playing the stream again ends its first channel: a stream has one.
    Channel* first = Play(stream);
    Channel* second = Play(stream);
    bool playing = true;
    // The old handle must be refused as invalid, not merely report that it has stopped.
    EXPECT_EQ(first->isPlaying(&playing), kErrInvalidHandle);
    ASSERT_EQ(second->isPlaying(&playing), kOk);
    EXPECT_TRUE(playing);
}

// What decides is how the data is held once opened, not the file type: the same Ogg can be locked
// as a decoded sample but not as a coded sample or a stream.
TEST_F(DecodeTest, CodedDataAndStreamsRefuseSampleAccessAndPlayingBackwards)
{
    const Data& d = TestData();
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        Mode mode;
        int subSound;
        SoundFormat format;
        bool pcm;       // lock and negative frequency work
    };
    const Case cases[] = {
        {"a Vorbis sample", &d.ogg, kCreateSample, -1, kSoundFormatPcm16, true},
        {"a Vorbis coded sample", &d.ogg, kCreateCompressedSample, -1, kSoundFormatVorbis, false},
        {"an ADPCM coded sample", &d.bank, kCreateCompressedSample, 0, kSoundFormatImaAdpcm, false},
        {"a WAV coded sample stays PCM", &d.wav, kCreateCompressedSample, -1, kSoundFormatPcm16, true},
        {"a WAV stream", &d.wav, kCreateStream, -1, kSoundFormatPcm16, false},
        {"a Vorbis stream", &d.ogg, kCreateStream, -1, kSoundFormatVorbis, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sound* sound = OpenMemory(*c.bytes, c.mode);
        ASSERT_NE(sound, nullptr);
        Sound* s = c.subSound >= 0 ? SubSound(sound, c.subSound) : sound;
        SoundFormat format;
        int bits = 0;
        ASSERT_EQ(s->getFormat(nullptr, &format, nullptr, &bits), kOk);
        // The format is the one held: a decoded sample reports PCM16 even from Vorbis, while coded
        // samples and streams report the file's own coding. Bits are 16 in each case, the width
        // after decoding.
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(bits, 16);
        void *p1 = nullptr, *p2 = nullptr;
        unsigned int l1 = 0, l2 = 0;
        // 64 bytes from the start are enough to tell whether sample access is allowed. On success
        // the same pointers and lengths go back to unlock before the sound is played.
        const Result locked = s->lock(0, 64, &p1, &p2, &l1, &l2);
        EXPECT_EQ(locked, c.pcm ? kOk : kErrUnsupported);
        if (locked == kOk)
            EXPECT_EQ(s->unlock(p1, p2, l1, l2), kOk);
        unsigned int pcmBytes = 0;
        ASSERT_EQ(s->getLength(&pcmBytes, kTimeUnitPcmBytes), kOk);
        // Length in PCM bytes counts decoded data, not stored data: 20000 mono frames of 2 bytes
        // give 40000, even for the coded cases.
        EXPECT_EQ(pcmBytes, d.frames * 2) << "the decoded PCM16";
        Channel* channel = Play(s);
        // A negative frequency plays backwards, which needs frames that can be reached in any
        // order; it is therefore expected to work just where lock does.
        EXPECT_EQ(channel->setFrequency(-48000.0f), c.pcm ? kOk : kErrUnsupported);
        ASSERT_EQ(sound->release(), kOk);
    }
}

// [SECTION] User sounds
struct Reader
{
    std::mutex lock;
    std::vector<unsigned int> requests;   // bytes per read call
    std::vector<unsigned int> positions;  // what set-position heard
    uint32_t next = 0;                    // the frame the next read starts at
};

// The callbacks get only the sound, so the Reader travels as its user data, put there by UserInfo.
Reader* ReaderOf(Sound* sound)
{
    void* data = nullptr;
    EXPECT_EQ(sound->getUserData(&data), kOk);
    return static_cast<Reader*>(data);
}

// Frame n of a user sound is (n + 1) / 65536 on its one float channel.
Result RampRead(Sound* sound, void* data, unsigned int length)
{
    Reader* r = ReaderOf(sound);
    std::lock_guard<std::mutex> guard(r->lock);
    r->requests.push_back(length);
    float* out = static_cast<float*>(data);
    // length is in bytes and a frame is one 4-byte float: a request of 4000 bytes writes 1000
    // frames and moves next on by 1000.
    for (unsigned int i = 0; i < length / 4; ++i)
        out[i] = (float)(r->next + i + 1) / 65536.0f;
    r->next += length / 4;
    return kOk;
}

Result RampSetPosition(Sound* sound, int, unsigned int position, TimeUnit unit)
{
    Reader* r = ReaderOf(sound);
    std::lock_guard<std::mutex> guard(r->lock);
    EXPECT_EQ(unit, kTimeUnitPcm);
    r->positions.push_back(position);
    // Moves the ramp as well as recording the call, so the next read carries on from the new
    // frame; the position is in frames, as the unit check requires.
    r->next = position;
    return kOk;
}

CreateSoundExInfo UserInfo(Reader* reader, unsigned int frames, unsigned int decodeBytes)
{
    CreateSoundExInfo exinfo;
    // Fields not set below must read as zero, meaning not given.
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // Length is in bytes, 4 for each mono float frame: 10000 frames become 40000.
    exinfo.length = frames * 4;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    exinfo.format = kSoundFormatPcmFloat;
    exinfo.userdata = reader;
    exinfo.decodebuffersize = decodeBytes;
    exinfo.pcmreadcallback = RampRead;
    exinfo.pcmsetposcallback = RampSetPosition;
    return exinfo;
}

TEST_F(DecodeTest, AUserSampleIsFilledByItsReadCallbackInBoundedRequests)
{
    struct Case
    {
        unsigned int decodeBytes;
        unsigned int largest;
    };
    for (const Case& c : {Case{0, 16384}, Case{4000, 4000}})
    {
        SCOPED_TRACE(c.decodeBytes);
        Reader reader;
        CreateSoundExInfo exinfo = UserInfo(&reader, 10000, c.decodeBytes);
        Sound* sound = nullptr;
        ASSERT_EQ(m_System->createSound(nullptr, kOpenUser | kCreateSample, &exinfo, &sound), kOk);
        unsigned int total = 0, largest = 0;
        // The requests are counted as soon as createSound returns, so the sample has to be filled
        // completely by then.
        for (unsigned int bytes : reader.requests)
        {
            total += bytes;
            largest = bytes > largest ? bytes : largest;
        }
        // The sum shows that nothing is requested twice or past the end: 10000 frames of 4 bytes.
        // With a limit of 16384 bytes that takes at least three requests, with 4000 at least ten.
        EXPECT_EQ(total, 40000u);
        EXPECT_EQ(largest, c.largest) << "4096 floats at most by default";
        const std::vector<uint8_t> bytes = LockedBytes(sound);
        float last;
        // Copied out because the byte buffer holds raw data, not float objects. The last frame has
        // index 9999, so its value is 10000 / 65536.
        memcpy(&last, bytes.data() + bytes.size() - 4, 4);
        EXPECT_EQ(last, 10000.0f / 65536.0f);
        EXPECT_TRUE(reader.positions.empty()) << "a sample has nowhere to seek";
    }
}

TEST_F(DecodeTest, AUserStreamReadsAsItPlaysAndHearsWhereItsChannelGoes)
{
    Reader reader;
    CreateSoundExInfo exinfo = UserInfo(&reader, 100000, 0);
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(nullptr, kOpenUser | kCreateStream, &exinfo, &sound), kOk);
    const std::vector<float> start = Left(sound, 2);
    EXPECT_EQ(start[0], 1.0f / 65536.0f);
    // The last of the 2048 rendered frames, index 2047, shows that reads follow on from one
    // another with no frame lost or repeated.
    EXPECT_EQ(start[2047], 2048.0f / 65536.0f);
    const std::vector<float> later = Left(sound, 2, 0.0f, 54321);
    {
        // The stream may still be reading on another thread, so the record is looked at under its
        // lock.
        std::lock_guard<std::mutex> guard(reader.lock);
        ASSERT_FALSE(reader.positions.empty());
        // Just the latest position is checked, which leaves the kit free to send others earlier,
        // such as when the stream is played again.
        EXPECT_EQ(reader.positions.back(), 54321u) << "the frame setPosition asked for";
        for (unsigned int bytes : reader.requests)
            EXPECT_LE(bytes, 16384u);
    }
    EXPECT_EQ(later[0], 54322.0f / 65536.0f);
    // Frame 54321 + 100 has the value 54422 / 65536, so the ramp goes on from the new position.
    EXPECT_EQ(later[100], 54422.0f / 65536.0f);
}

// [SECTION] File access
struct FileLog
{
    std::mutex lock;
    std::vector<std::string> opened;
    std::vector<unsigned int> reads;
    int closes = 0;
};
// The hooks find their log here, so it has to be set before the first open that goes through them
// and stay set while files opened that way are in use.
FileLog* g_FileLog = nullptr;

Result LoggedOpen(const char* name, int unicode, unsigned int* size, void** handle, void** userdata)
{
    {
        std::lock_guard<std::mutex> guard(g_FileLog->lock);
        // Logged before the file is opened, so a failed open counts too.
        g_FileLog->opened.push_back(name);
    }
    FILE* file = fopen(name, "rb");
    if (file == nullptr)
        return kErrFileNotFound;
    // The size is found by going to the end of the file; the return to the start matters, since
    // reads begin at the current position.
    fseek(file, 0, SEEK_END);
    *size = (unsigned int)ftell(file);
    fseek(file, 0, SEEK_SET);
    *handle = file;
    (void)unicode;
    (void)userdata;
    return kOk;
}

Result LoggedClose(void* handle, void*)
{
    std::lock_guard<std::mutex> guard(g_FileLog->lock);
    ++g_FileLog->closes;
    return fclose(static_cast<FILE*>(handle)) == 0 ? kOk : kErrFileBad;
}

Result LoggedRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    {
        std::lock_guard<std::mutex> guard(g_FileLog->lock);
        // Records the size asked for, not the size received, so a short read at the end of the
        // file still shows the piece size the kit uses.
        g_FileLog->reads.push_back(size);
    }
    *read = (unsigned int)fread(buffer, 1, size, static_cast<FILE*>(handle));
    // A short read is reported as the end of the file, though the bytes that were read are still
    // delivered and counted in read.
    return *read < size ? kErrFileEof : kOk;
}

Result LoggedSeek(void* handle, unsigned int position, void*)
{
    return fseek(static_cast<FILE*>(handle), (long)position, SEEK_SET) == 0 ? kOk : kErrFileBad;
}

TEST_F(DecodeTest, SoundsOpenedByNameReadThroughTheFileSystemInStreamBufferPieces)
{
    FileLog log;
    g_FileLog = &log;
    TempFolder folder;
    folder.Write("music.ogg", TestData().ogg);
    const std::string path = folder.Path("music.ogg");
    ASSERT_EQ(m_System->setFileSystem(LoggedOpen, LoggedClose, LoggedRead, LoggedSeek, nullptr, nullptr, -1), kOk);
    // A set of hooks without a close is refused, and the set before it stays in force: the opens
    // below still reach the log.
    EXPECT_EQ(m_System->setFileSystem(LoggedOpen, nullptr, LoggedRead, LoggedSeek, nullptr, nullptr, -1), kErrInvalidParam);
    ASSERT_EQ(m_System->setStreamBufferSize(4096, kTimeUnitRawBytes), kOk);
    unsigned int size = 0;
    TimeUnit unit = 0;
    ASSERT_EQ(m_System->getStreamBufferSize(&size, &unit), kOk);
    EXPECT_EQ(size, 4096u);
    EXPECT_EQ(unit, kTimeUnitRawBytes);

    Sound* stream = nullptr;
    // The stream is opened first and left open, which is what makes the close counts below tell
    // the two sounds apart.
    ASSERT_EQ(m_System->createSound(path.c_str(), kCreateStream, nullptr, &stream), kOk);
    Sound* sample = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), kCreateSample, nullptr, &sample), kOk);
    const std::vector<float> streamed = Left(stream, 20);
    EXPECT_EQ(streamed, Left(sample, 20));
    {
        std::lock_guard<std::mutex> guard(log.lock);
        // One open per sound: neither the stream nor the sample goes back to open its file again,
        // even after playing.
        ASSERT_EQ(log.opened.size(), 2u);
        EXPECT_EQ(log.opened[0], path);
        EXPECT_EQ(log.closes, 1) << "the sample's file closes once it is read";
    }
    ASSERT_EQ(stream->release(), kOk);
    {
        std::lock_guard<std::mutex> guard(log.lock);
        // The stream holds its file open after playing to the end and gives it up on release.
        EXPECT_EQ(log.closes, 2);
    }
    // All null puts the kit's own file access back; the log staying at two opens afterwards shows
    // that the hooks are out of use.
    ASSERT_EQ(m_System->setFileSystem(nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, -1), kOk);
    Sound* own = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), kCreateSample, nullptr, &own), kOk) << "the kit's own file access";
    std::lock_guard<std::mutex> guard(log.lock);
    EXPECT_EQ(log.opened.size(), 2u);
    g_FileLog = nullptr;
}

TEST_F(DecodeTest, TheStreamsFileReadsComeInPiecesOfTheStreamBufferSize)
{
    FileLog log;
    g_FileLog = &log;
    TempFolder folder;
    folder.Write("music.wav", TestData().wav);
    ASSERT_EQ(m_System->setFileSystem(LoggedOpen, LoggedClose, LoggedRead, LoggedSeek, nullptr, nullptr, -1), kOk);
    // 6000 is not a power of two, so a size rounded by the kit would show in the log.
    ASSERT_EQ(m_System->setStreamBufferSize(6000, kTimeUnitRawBytes), kOk);
    Sound* stream = nullptr;
    ASSERT_EQ(m_System->createSound(folder.Path("music.wav").c_str(), kCreateStream, nullptr, &stream), kOk);
    // The frames are not looked at; playing 30720 of them, past the end of the sound, makes the
    // stream read its whole file.
    Left(stream, 30);
    ASSERT_EQ(stream->release(), kOk);
    std::lock_guard<std::mutex> guard(log.lock);
    unsigned int largest = 0;
    for (unsigned int bytes : log.reads)
        largest = bytes > largest ? bytes : largest;
    // Equality checks both sides: no read is larger than the buffer size, and at least one uses it
    // in full.
    EXPECT_EQ(largest, 6000u);
    g_FileLog = nullptr;
}

// A body that arrives in parts, behind a sound's own file callbacks (as downloads are).
struct Arrival
{
    std::vector<uint8_t> bytes;
    size_t available = 0;
    size_t position = 0;
    int seeksRefused = 0;
};

Result ArrivalOpen(const char* name, int, unsigned int* size, void** handle, void**)
{
    // The name is really the address of an Arrival, cast by the test. This relies on the kit
    // handing the name to useropen untouched when a sound has its own callbacks.
    Arrival* a = reinterpret_cast<Arrival*>(const_cast<char*>(name));
    // With no byte received the open itself is put off. Once there is one, the size given is that
    // of the whole body, not of the part received.
    if (a->available == 0)
        return kErrNotReady;
    *size = (unsigned int)a->bytes.size();
    *handle = a;
    return kOk;
}

// Nothing to free: the test owns the Arrival, and the handle just points at it.
Result ArrivalClose(void*, void*) { return kOk; }

Result ArrivalRead(void* handle, void* buffer, unsigned int size, unsigned int* read, void*)
{
    Arrival* a = static_cast<Arrival*>(handle);
    // Keeps the unsigned subtraction below from wrapping round to a huge count.
    if (a->available < a->position)
        return kErrNotReady;
    // Takes the smaller of what is left and what is asked: with 200 bytes left and 256 asked, 200
    // are copied and the answer is kErrFileEof.
    const size_t n = a->available - a->position < size ? a->available - a->position : size;
    memcpy(buffer, a->bytes.data() + a->position, n);
    a->position += n;
    *read = (unsigned int)n;
    return n < size ? kErrFileEof : kOk;
}

// Only where it is: the kit has to read on.
Result ArrivalSeek(void* handle, unsigned int position, void*)
{
    Arrival* a = static_cast<Arrival*>(handle);
    // A refused seek leaves position alone, so the kit can still get forward by reading from the
    // same place.
    if (position != a->position)
    {
        ++a->seeksRefused;
        return kErrFileCouldNotSeek;
    }
    return kOk;
}

CreateSoundExInfo ArrivalInfo(unsigned int offset)
{
    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    // The sound's data starts this many bytes into what the callbacks deliver. The callbacks
    // belong to this one sound and leave the system's hooks alone.
    exinfo.fileoffset = offset;
    exinfo.useropen = ArrivalOpen;
    exinfo.userclose = ArrivalClose;
    exinfo.userread = ArrivalRead;
    exinfo.userseek = ArrivalSeek;
    return exinfo;
}

TEST_F(DecodeTest, ASoundsOwnCallbacksAnswerNotReadyAtFirstAndAreReadOnWhenTheyCannotSeek)
{
    const Data& d = TestData();
    Arrival arrival;
    // 300 filler bytes put the WAV at byte 300, so a kit that ignored fileoffset would meet filler
    // where the header should be.
    arrival.bytes.assign(300, 0x11);
    arrival.bytes.insert(arrival.bytes.end(), d.wav.begin(), d.wav.end());
    CreateSoundExInfo exinfo = ArrivalInfo(300);
    Sound* sound = nullptr;
    EXPECT_EQ(m_System->createSound(reinterpret_cast<const char*>(&arrival), kCreateSample, &exinfo, &sound), kErrNotReady)
        << "nothing received yet";
    // Pins the numeric values of the two codes, which comparisons by name would not notice
    // changing.
    EXPECT_EQ(kErrNotReady, 54);
    EXPECT_EQ(kErrFileCouldNotSeek, 20);
    EXPECT_EQ(sound, nullptr);

    // The whole body arrives at once. The same Arrival can be used again because the refused open
    // read nothing and left position at 0.
    arrival.available = arrival.bytes.size();
    ASSERT_EQ(m_System->createSound(reinterpret_cast<const char*>(&arrival), kCreateSample, &exinfo, &sound), kOk);
    // From position 0 a seek to 300 is refused and counted, so the kit has to read through the 300
    // filler bytes to reach the WAV.
    EXPECT_GT(arrival.seeksRefused, 0) << "the range's start was reached by reading";
    Sound* reference = OpenMemory(d.wav, kCreateSample);
    // Equal bytes show that reading on stopped at exactly the right place; one byte off would
    // shift or break the decoded data.
    EXPECT_EQ(LockedBytes(sound), LockedBytes(reference));
}
}  // namespace decodetests
