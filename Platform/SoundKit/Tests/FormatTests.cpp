// Opening data: RIFF WAVE formats, Ogg Vorbis decoded at open, type detection and
// suggestions, our bank's sub-sounds and loop points, byte ranges of files, raw PCM, and
// damaged headers.
#include <math.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"
#include "Tools/SoundBankWriter/SoundBankWriter.h"

namespace formattests
{
using namespace soundkit;
using namespace soundkit::testing;

class FormatTest : public KitFixture
{
protected:
    void SetUp() override { Start(); }
};

// A read position over bytes that the caller keeps alive. The position never passes the size:
// ReadMemory subtracts the two as unsigned numbers and would otherwise get a huge remainder.
struct MemoryFile
{
    const std::vector<uint8_t>* bytes;
    size_t position;
};

// Returns bytes where fread returns items. The two agree here because libvorbisfile reads with an
// item size of 1. At the end of the data it returns 0.
size_t ReadMemory(void* out, size_t size, size_t count, void* data)
{
    MemoryFile& f = *static_cast<MemoryFile*>(data);
    size_t n = size * count;
    if (n > f.bytes->size() - f.position)
        n = f.bytes->size() - f.position;
    memcpy(out, f.bytes->data() + f.position, n);
    f.position += n;
    return n;
}

// A target outside the data is refused and leaves the position alone. The exact end is allowed, as
// libvorbisfile seeks there to find the length.
int SeekMemory(void* data, ogg_int64_t offset, int whence)
{
    MemoryFile& f = *static_cast<MemoryFile*>(data);
    const int64_t base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? (int64_t)f.position : (int64_t)f.bytes->size();
    if (base + offset < 0 || base + offset > (int64_t)f.bytes->size())
        return -1;
    f.position = (size_t)(base + offset);
    return 0;
}

long TellMemory(void* data) { return (long)static_cast<MemoryFile*>(data)->position; }

// libvorbisfile's own PCM16 decode of a whole stream: the reference.
std::vector<int16_t> ReferenceDecode(const std::vector<uint8_t>& ogg)
{
    MemoryFile file{&ogg, 0};
    OggVorbis_File vf;
    // No close function, since the bytes belong to the caller. With seek and tell given, the
    // library treats the stream as seekable.
    ov_callbacks callbacks = {ReadMemory, SeekMemory, nullptr, TellMemory};
    std::vector<int16_t> out;
    if (ov_open_callbacks(&file, &vf, nullptr, 0, callbacks) != 0)
        return out;
    char buffer[8192];
    int section = 0;
    for (;;)
    {
        // Asks for little-endian, 2-byte, signed samples. One call may return far less than the
        // buffer holds, so the loop goes on until 0, the end, or a negative error, and n counts
        // bytes, hence n / 2 samples.
        long n = ov_read(&vf, buffer, sizeof(buffer), 0, 2, 1, &section);
        if (n <= 0)
            break;
        const size_t at = out.size();
        out.resize(at + (size_t)n / 2);
        memcpy(out.data() + at, buffer, (size_t)n);
    }
    ov_clear(&vf);
    return out;
}

// Indexed by the enumerator's value, so the table must keep SoundFormat's order. PCM32 and float
// both take 4 bytes.
int BytesOfFormat(SoundFormat format)
{
    static const int kBytes[] = {0, 1, 2, 3, 4, 4};
    return kBytes[format];
}

// Takes the bytes in the machine's own order, and a single byte left at the end is dropped.
std::vector<int16_t> AsPcm16(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    memcpy(out.data(), bytes.data(), out.size() * 2);
    return out;
}

// The stored bytes of a short stereo pattern in each format (PCM8 signed, as the kit keeps it).
std::vector<uint8_t> PatternBytes(SoundFormat format, unsigned int frames)
{
    // Holds frames * 2 interleaved values. The level of 0.7 stays below full scale, so no format
    // clips.
    const std::vector<float> sine = SineFloats(frames, 2, 44100, 440.0, 0.7);
    std::vector<uint8_t> out;
    for (float v : sine)
    {
        switch (format)
        {
            case kSoundFormatPcm8: out.push_back((uint8_t)(int8_t)lrintf(v * 127.0f)); break;
            case kSoundFormatPcm16:
            {
                // The low byte is stored first: 0.5 gives 16383.5, rounded to 16384 or 0x4000,
                // stored as 00 40. The wider integer formats follow the same order.
                const int16_t s = (int16_t)lrintf(v * 32767.0f);
                out.push_back((uint8_t)s);
                out.push_back((uint8_t)(s >> 8));
                break;
            }
            case kSoundFormatPcm24:
            {
                const int32_t s = (int32_t)lrintf(v * 8388607.0f);
                for (int b = 0; b < 3; ++b)
                    out.push_back((uint8_t)(s >> (8 * b)));
                break;
            }
            case kSoundFormatPcm32:
            {
                // Computed in double, because a float cannot hold 2147483647 and would round it up
                // to 2147483648.
                const int32_t s = (int32_t)lrint((double)v * 2147483647.0);
                for (int b = 0; b < 4; ++b)
                    out.push_back((uint8_t)(s >> (8 * b)));
                break;
            }
            default:
            {
                uint8_t b[4];
                memcpy(b, &v, 4);
                out.insert(out.end(), b, b + 4);
                break;
            }
        }
    }
    return out;
}

TEST_F(FormatTest, WaveFilesOpenInTheirFormatWithTheirSamples)
{
    struct Case
    {
        const char* what;
        SoundFormat format;
        bool extensible;
    };
    const Case cases[] = {
        {"PCM8", kSoundFormatPcm8, false},       {"PCM16", kSoundFormatPcm16, false},
        {"PCM24", kSoundFormatPcm24, false},     {"PCM32 (the engine reads it as compressed)", kSoundFormatPcm32, false},
        {"float", kSoundFormatPcmFloat, false},  {"extensible PCM16", kSoundFormatPcm16, true},
        {"extensible float", kSoundFormatPcmFloat, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const unsigned int frames = 1001;  // odd, so PCM8 and PCM24 data need a pad byte
        const std::vector<uint8_t> samples = PatternBytes(c.format, frames);
        const std::vector<uint8_t> wav = soundbank::WriteWav(samples.data(), frames, 2, 44100, c.format, c.extensible);
        Sound* sound = OpenMemory(wav, kCreateSample);
        ASSERT_NE(sound, nullptr);
        SoundType type;
        SoundFormat format;
        int channels = 0, bits = 0;
        ASSERT_EQ(sound->getFormat(&type, &format, &channels, &bits), kOk);
        EXPECT_EQ(type, kSoundTypeWav);
        EXPECT_EQ(format, c.format);
        EXPECT_EQ(channels, 2);
        EXPECT_EQ(bits, BytesOfFormat(c.format) * 8);
        float rate = 0;
        ASSERT_EQ(sound->getDefaults(&rate, nullptr, nullptr, nullptr), kOk);
        EXPECT_EQ(rate, 44100.0f);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, kTimeUnitPcm), kOk);
        EXPECT_EQ(length, frames);
        // The bytes given to the writer have to come back exactly, so this covers the sample data
        // as well as the header.
        EXPECT_EQ(LockedBytes(sound), samples);
        EXPECT_EQ(sound->release(), kOk);
    }
}

TEST_F(FormatTest, VorbisDecodedAtOpenEqualsLibvorbisfilesOwnDecode)
{
    const unsigned int frames = 30000;
    const std::vector<float> sine = SineFloats(frames, 2, 44100, 440.0);
    const std::vector<uint8_t> ogg = soundbank::EncodeVorbis(sine.data(), frames, 2, 44100);
    ASSERT_FALSE(ogg.empty());
    // Vorbis is lossy, so the decoded samples cannot be compared with the sine. The same stream
    // decoded directly by the library gives values that must match bit for bit.
    const std::vector<int16_t> reference = ReferenceDecode(ogg);
    ASSERT_EQ(reference.size(), (size_t)frames * 2);

    Sound* sound = OpenMemory(ogg, kCreateSample);
    ASSERT_NE(sound, nullptr);
    SoundType type;
    SoundFormat format;
    int channels = 0;
    ASSERT_EQ(sound->getFormat(&type, &format, &channels, nullptr), kOk);
    EXPECT_EQ(type, kSoundTypeOggVorbis);
    EXPECT_EQ(format, kSoundFormatPcm16);
    EXPECT_EQ(channels, 2);
    unsigned int bytes = 0, raw = 0;
    ASSERT_EQ(sound->getLength(&bytes, kTimeUnitPcmBytes), kOk);
    EXPECT_EQ(bytes, frames * 2 * 2) << "decoded on load: frames × channels × 2 bytes";
    ASSERT_EQ(sound->getLength(&raw, kTimeUnitRawBytes), kOk);
    EXPECT_EQ(raw, bytes) << "what it holds";
    EXPECT_EQ(AsPcm16(LockedBytes(sound)), reference);
}

TEST_F(FormatTest, TheTypeIsDetectedOrTakenAsSuggested)
{
    const std::vector<int16_t> pcm = ToPcm16(SineFloats(4000, 1, 48000, 300.0));
    const std::vector<float> sine = SineFloats(4000, 1, 48000, 300.0);
    const std::vector<uint8_t> wav = soundbank::WriteWav(pcm.data(), 4000, 1, 48000, kSoundFormatPcm16);
    const std::vector<uint8_t> ogg = soundbank::EncodeVorbis(sine.data(), 4000, 1, 48000);
    const std::vector<uint8_t> bank = soundbank::WriteBank({soundbank::PcmEntry(pcm.data(), 4000, 1, 48000)});
    // These two hold the start of their format followed by filler. They serve to show that such
    // types are refused, both when detected and when suggested.
    std::vector<uint8_t> mpeg = {'I', 'D', '3', 3, 0, 0, 0, 0, 0, 0, 0xFF, 0xFB, 0x90, 0x64};
    mpeg.resize(2000, 0x55);
    std::vector<uint8_t> xm(2000, 0);
    memcpy(xm.data(), "Extended Module: song", 21);
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        Mode mode;
        SoundType suggested;
        Result expected;
    };
    // With kSoundTypeUnknown the data decides. With a suggestion the data must agree: a WAV that
    // would be detected is still refused when suggested as Ogg.
    const Case cases[] = {
        {"WAV detected", &wav, kCreateSample, kSoundTypeUnknown, kOk},
        {"WAV as WAV", &wav, kCreateSample, kSoundTypeWav, kOk},
        {"WAV as Ogg", &wav, kCreateSample, kSoundTypeOggVorbis, kErrFormat},
        {"Ogg detected", &ogg, kCreateSample, kSoundTypeUnknown, kOk},
        {"Ogg as Ogg", &ogg, kCreateSample, kSoundTypeOggVorbis, kOk},
        {"a plain Ogg as a bank", &ogg, kCreateSample, kSoundTypeFsb, kErrFormat},
        {"bank detected", &bank, kCreateSample, kSoundTypeUnknown, kOk},
        {"bank as bank", &bank, kCreateSample, kSoundTypeFsb, kOk},
        {"MPEG detected", &mpeg, kCreateSample, kSoundTypeUnknown, kErrFormat},
        {"MPEG as MPEG", &mpeg, kCreateSample, kSoundTypeMpeg, kErrFormat},
        {"XM detected", &xm, kCreateSample, kSoundTypeUnknown, kErrFormat},
        {"XM as XM", &xm, kCreateSample, kSoundTypeXm, kErrFormat},
        {"a tracker suggested", &wav, kCreateSample, kSoundTypeIt, kErrFormat},
        {"raw suggested without kOpenRaw", &wav, kCreateSample, kSoundTypeRaw, kErrFormat},
        // The download modes: every type but MPEG, and MPEG's own.
        {"download mode", &ogg, kIgnoreTags | kSoftware | k3D | kLoopOff | kCreateSample, kSoundTypeOggVorbis, kOk},
        {"MPEG download mode", &wav, kMpegSearch | kSoftware | k3D | kLoopOff | kCreateSample, kSoundTypeWav, kOk},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        Sound* sound = OpenMemory(*c.bytes, c.mode, c.suggested, c.expected);
        EXPECT_EQ(sound == nullptr, c.expected != kOk);
        if (sound != nullptr)
            EXPECT_EQ(sound->release(), kOk);
    }
    // The sound layer's retry: a plain Ogg refused as a bank opens without the suggestion.
    ASSERT_EQ(kErrFormat, 25);
    Sound* retried = OpenMemory(ogg, kCreateSample, kSoundTypeUnknown);
    EXPECT_NE(retried, nullptr);
}

TEST_F(FormatTest, DamagedHeadersAreFormatErrors)
{
    const std::vector<int16_t> pcm = ToPcm16(SineFloats(2000, 1, 48000, 300.0));
    const std::vector<uint8_t> wav = soundbank::WriteWav(pcm.data(), 2000, 1, 48000, kSoundFormatPcm16);
    const std::vector<uint8_t> bank =
        soundbank::WriteBank({soundbank::PcmEntry(pcm.data(), 2000, 1, 48000), soundbank::AdpcmEntry(pcm.data(), 2000, 1, 48000)});
    struct Case
    {
        const char* what;
        const std::vector<uint8_t>* bytes;
        size_t keep;
    };
    // keep is the number of bytes left. A plain WAV has 12 bytes up to its form type, 24 of format
    // chunk and 8 of data chunk header, 44 in all; 45 therefore leaves one byte, half of a 16-bit
    // mono frame.
    const Case cases[] = {
        {"WAV magic only", &wav, 4},
        {"WAV without its form type", &wav, 10},
        {"WAV without a chunk", &wav, 12},
        {"WAV cut inside the format chunk", &wav, 24},
        {"WAV cut before the data chunk", &wav, 36},
        {"WAV with a data chunk header and no frame", &wav, 45},
        {"bank magic only", &bank, 4},
        {"bank without its entries", &bank, 8},
        {"bank cut inside an entry", &bank, 8 + 40},
        {"bank whose payload is cut", &bank, bank.size() - 100},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> cut(c.bytes->begin(), c.bytes->begin() + (ptrdiff_t)c.keep);
        CreateSoundExInfo exinfo;
        memset(&exinfo, 0, sizeof(exinfo));
        exinfo.cbsize = sizeof(exinfo);
        exinfo.length = (unsigned int)cut.size();
        Sound* sound = nullptr;
        // With kOpenMemory the name parameter carries the address of the data, and exinfo.length
        // is what tells the kit where it ends.
        const Result r = m_System->createSound(reinterpret_cast<const char*>(cut.data()), kOpenMemory, &exinfo, &sound);
        EXPECT_TRUE(r == kErrFormat || r == kErrFileBad) << r;
        EXPECT_EQ(sound, nullptr);
    }

    // Entries that point outside the bank or promise impossible shapes.
    struct Field
    {
        const char* what;
        // Which 32-bit word of an entry to overwrite. The offset below has no entry index, so it
        // is the bank's first entry, 2000 frames of PCM, that is damaged.
        uint32_t word;
        uint32_t value;
    };
    // The values lie just or far outside what the entry allows: its last frame is 1999, so a loop
    // end of 2000 is one too many. For the offset 0xFFFFFF00, adding the entry's 4000 bytes in 32
    // bits wraps to 3744, which would look like a place inside the bank.
    const Field fields[] = {
        {"unknown format", kBankWordFormat, 9},
        {"no channels", kBankWordChannels, 0},
        {"too many channels", kBankWordChannels, 9},
        {"no rate", kBankWordRate, 0},
        {"no frames", kBankWordFrames, 0},
        {"more frames than the data", kBankWordFrames, 4000},
        {"loop end past the end", kBankWordLoopEnd, 2000},
        {"data past the bank", kBankWordDataOffset, 0xFFFFFF00u},
    };
    for (const Field& f : fields)
    {
        SCOPED_TRACE(f.what);
        std::vector<uint8_t> bad = bank;
        memcpy(bad.data() + kBankHeaderBytes + 4 * f.word, &f.value, 4);
        EXPECT_EQ(OpenMemory(bad, kCreateSample, kSoundTypeFsb, kErrFormat), nullptr);
    }
}

TEST_F(FormatTest, ABanksSubSoundsEachPlayAndKeepTheirLoopPoints)
{
    const unsigned int frames = 6000;
    const std::vector<float> low = SineFloats(frames, 1, 48000, 220.0);
    const std::vector<float> high = SineFloats(frames, 1, 48000, 880.0);
    const std::vector<int16_t> lowPcm = ToPcm16(low);
    const std::vector<int16_t> highPcm = ToPcm16(high);
    soundbank::BankEntry looped = soundbank::PcmEntry(lowPcm.data(), frames, 1, 48000);
    // The loop end names the last frame played, not the one after it, hence frames - 1.
    looped.loopStart = 2112;
    looped.loopEnd = frames - 1;
    const std::vector<soundbank::BankEntry> entries = {
        soundbank::PcmEntry(highPcm.data(), frames, 1, 48000),
        soundbank::AdpcmEntry(highPcm.data(), frames, 1, 48000),
        soundbank::VorbisEntry(high.data(), frames, 1, 48000),
        looped,
    };
    const std::vector<uint8_t> bank = soundbank::WriteBank(entries);
    Sound* container = OpenMemory(bank, kCreateSample | kLoopNormal, kSoundTypeFsb);
    ASSERT_NE(container, nullptr);
    int count = 0;
    ASSERT_EQ(container->getNumSubSounds(&count), kOk);
    EXPECT_EQ(count, 4);
    Sound* none = nullptr;
    // The valid indices are 0 to 3, so 4 is the first one refused, and the output pointer stays
    // null.
    EXPECT_EQ(container->getSubSound(4, &none), kErrInvalidParam);
    EXPECT_EQ(none, nullptr);
    Channel* channel = nullptr;
    EXPECT_EQ(m_System->playSound(kChannelFree, container, false, &channel), kErrFormat) << "a bank plays its sub-sounds";

    Sound* subs[4] = {};
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(container->getSubSound(i, &subs[i]), kOk);
    // Each decodes to PCM16 at open and plays what it decoded.
    const std::vector<int16_t> vorbis = ReferenceDecode(entries[2].payload);
    // The PCM and Vorbis entries have independent references. ADPCM is compared with its own
    // decoded bytes, so the loop below checks only that it plays what it holds; how close that is
    // to the source is checked after it.
    const std::vector<int16_t> decoded[3] = {highPcm, AsPcm16(LockedBytes(subs[1])), vorbis};
    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE(i);
        SoundFormat format;
        ASSERT_EQ(subs[i]->getFormat(nullptr, &format, nullptr, nullptr), kOk);
        EXPECT_EQ(format, kSoundFormatPcm16);
        EXPECT_EQ(AsPcm16(LockedBytes(subs[i])), decoded[i]);
        ASSERT_EQ(subs[i]->setLoopPoints(0, kTimeUnitPcm, frames - 1, kTimeUnitPcm), kOk);
        // Four blocks are 4096 frames, short of the 6000 in the sound, so the loop is never
        // reached. Every 97th frame is compared, and the division by 32768 is exact in float:
        // 16384 becomes 0.5.
        const std::vector<float> out = PlayAlone(subs[i], 4);
        for (unsigned int n = 0; n < 4096; n += 97)
            ASSERT_EQ(out[2 * n], (float)decoded[i][n] / 32768.0f) << n;
    }
    // ADPCM keeps close to its source once its step has grown from the smallest.
    for (unsigned int n = 300; n < frames; ++n)
        ASSERT_NEAR(decoded[1][n], highPcm[n], 800) << n;

    // The looped entry wraps to frame 2112 after its last frame.
    const std::vector<float> out = PlayAlone(subs[3], 8);
    // The 8 blocks give 8192 frames, enough for the 6000 of the first pass and nearly 1000 after
    // it. At k = 0 frame 6000 must hold sample 2112, while frame 0 holds sample 0: the first pass
    // starts at the beginning, not at the loop start.
    for (unsigned int k = 0; k < 1000; k += 7)
    {
        ASSERT_EQ(out[2 * (frames + k)], (float)lowPcm[2112 + k] / 32768.0f) << k;
        ASSERT_EQ(out[2 * k], (float)lowPcm[k] / 32768.0f) << k;
    }

    // The container owns its sub-sounds. Releasing one alone is refused, and once the container is
    // gone their handles are recognised as stale and answered with kErrInvalidHandle.
    EXPECT_EQ(subs[0]->release(), kErrInvalidParam) << "released with its container";
    ASSERT_EQ(container->release(), kOk);
    for (Sound* sub : subs)
        EXPECT_EQ(sub->getNumSubSounds(&count), kErrInvalidHandle);
}

TEST_F(FormatTest, AByteRangeOfAFileOpensAndARangePastItsEndIsRefused)
{
    TempFolder folder;
    const std::vector<int16_t> pcm = ToPcm16(SineFloats(3000, 1, 48000, 500.0));
    const std::vector<uint8_t> wav = soundbank::WriteWav(pcm.data(), 3000, 1, 48000, kSoundFormatPcm16);
    // The WAV sits between 4096 bytes of one filler value and 1000 of another, so a range read
    // from the wrong place, or too far, would not give the expected samples.
    std::vector<uint8_t> file(4096, 0xAB);
    file.insert(file.end(), wav.begin(), wav.end());
    file.resize(file.size() + 1000, 0xCD);
    folder.Write("resource.bin", file);
    const std::string path = folder.Path("resource.bin");

    CreateSoundExInfo exinfo;
    memset(&exinfo, 0, sizeof(exinfo));
    exinfo.cbsize = sizeof(exinfo);
    exinfo.fileoffset = 4096;
    exinfo.length = (unsigned int)wav.size();
    Sound* sound = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), kCreateSample, &exinfo, &sound), kOk);
    EXPECT_EQ(AsPcm16(LockedBytes(sound)), pcm);

    // Counted from offset 4096 this is one byte more than the file has. The open has to fail with
    // kErrFileEof and not settle for a shorter range.
    exinfo.length = (unsigned int)(file.size() - 4096 + 1);
    Sound* past = nullptr;
    EXPECT_EQ(m_System->createSound(path.c_str(), kCreateSample, &exinfo, &past), kErrFileEof);
    EXPECT_EQ(past, nullptr);

    // Raw PCM from the same range.
    exinfo.fileoffset = 4096 + 44;
    // Offset 44 skips the WAV's headers, so the range is the samples alone: 3000 mono frames of 2
    // bytes. Raw data says nothing about itself, which is why format, channel count and rate are
    // filled in here.
    exinfo.length = 3000 * 2;
    exinfo.format = kSoundFormatPcm16;
    exinfo.numchannels = 1;
    exinfo.defaultfrequency = 48000;
    Sound* raw = nullptr;
    ASSERT_EQ(m_System->createSound(path.c_str(), kOpenRaw, &exinfo, &raw), kOk);
    SoundType type;
    ASSERT_EQ(raw->getFormat(&type, nullptr, nullptr, nullptr), kOk);
    EXPECT_EQ(type, kSoundTypeRaw);
    EXPECT_EQ(AsPcm16(LockedBytes(raw)), pcm);
}
}  // namespace formattests
