// The data formats: type detection, RIFF WAVE and our bank's headers, and the decoders
// that turn a sound's stored frames into PCM in order: PCM as stored, Ogg Vorbis through
// libvorbisfile (its callbacks over a byte source), IMA ADPCM blocks, and user sounds'
// PCM read callbacks.
#include <errno.h>
#include <string.h>
#include <vorbis/vorbisfile.h>

#include <new>

#include "Platform/SoundKit/SoundBankLayout.h"
#include "Platform/SoundKit/SoundKitInternal.h"

namespace soundkit
{
// Quantiser steps for IMA ADPCM, indexed by the running step index in DecodeAdpcmBlock. The steps
// grow by roughly a tenth per entry, so moving the index by a constant scales the step by a
// constant factor.
const int16_t kAdpcmStepTable[kAdpcmStepCount] = {
    7,     8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,    28,
    31,    34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,   118,
    130,   143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,   494,
    544,   598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878,  2066,
    2272,  2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845,  8630,
    9493,  10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Index change for each 4-bit code. Bit 3 is only the sign, so both halves match: small magnitudes
// (0 to 3) shrink the step by one entry, larger ones grow it by 2 to 8 entries.
const int8_t kAdpcmIndexTable[16] = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};

namespace detail
{
namespace
{
    constexpr uint32_t kMaxFrames = 0x3FFFFFFF;  // the mixer's 32.32 positions stay inside int64
    constexpr int kMaxRate = 1000000;
    constexpr int kMaxWavChunks = 256;
    constexpr int kMaxVorbisHoles = 64;          // damaged packets skipped in one read before it gives up
    constexpr uint16_t kWavTagPcm = 1;
    constexpr uint16_t kWavTagFloat = 3;
    constexpr uint16_t kWavTagExtensible = 0xFFFE;

    // Assembles the value byte by byte, so neither the host's byte order nor the alignment of p
    // matters.
    uint16_t Le16(const uint8_t* p) { return (uint16_t)(p[0] | (p[1] << 8)); }
    uint32_t Le32(const uint8_t* p) { return (uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16) | ((uint32_t)p[3] << 24); }

    // Reads exactly bytes, or answers why not (a short header is a format error).
    Result ReadExact(ByteSource& source, uint64_t position, void* out, uint32_t bytes)
    {
        uint32_t got = 0;
        Result r = ReadAt(source, position, out, bytes, &got);
        // The byte count is tested before the result, so a read that delivers everything succeeds
        // whatever code came with it. Otherwise real failures such as kErrNotReady keep their own
        // code, and only a plain shortage becomes kErrFormat.
        if (got == bytes)
            return kOk;
        return r == kErrFileEof || r == kOk ? kErrFormat : r;
    }

    // Hands the caller a raw KitAllocate block holding count constructed layouts. The callers here
    // release it with a single KitFree and run no destructors, so SoundLayout must not come to own
    // resources.
    Result AllocateLayouts(int count, SoundLayout** layouts)
    {
        void* memory = KitAllocate(sizeof(SoundLayout) * (size_t)count, kMemoryNormal, "System::createSound");
        if (memory == nullptr)
            return kErrMemory;
        SoundLayout* l = static_cast<SoundLayout*>(memory);
        for (int i = 0; i < count; ++i)
            new (&l[i]) SoundLayout();
        *layouts = l;
        return kOk;
    }

    // [SECTION] RIFF WAVE
    Result ParseWav(ByteSource& source, int maxChannels, SoundLayout& out)
    {
        uint8_t header[12];
        Result r = ReadExact(source, 0, header, sizeof(header));
        if (r != kOk)
            return r;
        if (memcmp(header, "RIFF", 4) != 0 || memcmp(header + 8, "WAVE", 4) != 0)
            return kErrFormat;
        bool haveFormat = false, haveData = false;
        uint16_t tag = 0, channels = 0, bits = 0;
        uint32_t rate = 0;
        uint64_t dataOffset = 0, dataBytes = 0;
        uint64_t at = 12;
        // The chunk cap bounds the number of reads on a file made of endless tiny chunks. The loop
        // also ends as soon as both chunks are known, so anything behind them is never visited.
        for (int chunk = 0; chunk < kMaxWavChunks && !(haveFormat && haveData); ++chunk)
        {
            uint8_t head[8];
            r = ReadExact(source, at, head, sizeof(head));
            if (r != kOk)
                return r;
            const uint32_t size = Le32(head + 4);
            const uint64_t body = at + 8;
            if (memcmp(head, "fmt ", 4) == 0)
            {
                if (size < 16)
                    return kErrFormat;
                uint8_t fmt[40] = {};
                // Reads no more than the 40 bytes the extensible form needs. A shorter chunk
                // leaves the rest of the buffer zero, and a longer one is still skipped in full
                // through size below.
                r = ReadExact(source, body, fmt, size < sizeof(fmt) ? size : (uint32_t)sizeof(fmt));
                if (r != kOk)
                    return r;
                tag = Le16(fmt);
                channels = Le16(fmt + 2);
                rate = Le32(fmt + 4);
                bits = Le16(fmt + 14);
                if (tag == kWavTagExtensible)
                {
                    if (size < 40)
                        return kErrFormat;
                    tag = Le16(fmt + 24);  // the sub-format GUID starts with the plain tag
                }
                haveFormat = true;
            }
            else if (memcmp(head, "data", 4) == 0)
            {
                dataOffset = body;
                dataBytes = size;
                haveData = true;
            }
            // Chunks are padded to an even length and the pad byte is not counted in size: a body
            // at 20 with size 17 puts the next chunk at 20 + 17 + 1 = 38. The 64-bit sum cannot
            // wrap, even for the largest 32-bit size.
            at = body + size + (size & 1);
            if (at >= source.size && !(haveFormat && haveData))
                return kErrFormat;
        }
        if (!haveFormat || !haveData)
            return kErrFormat;
        SoundFormat format = kSoundFormatNone;
        // Integer PCM is accepted at 8, 16, 24 or 32 bits and float only at 32. Any other tag or
        // width leaves kSoundFormatNone, which is rejected just below.
        if (tag == kWavTagPcm)
            format = bits == 8 ? kSoundFormatPcm8 : bits == 16 ? kSoundFormatPcm16 : bits == 24 ? kSoundFormatPcm24
                                                                  : bits == 32 ? kSoundFormatPcm32 : kSoundFormatNone;
        else if (tag == kWavTagFloat && bits == 32)
            format = kSoundFormatPcmFloat;
        // Rejecting zero channels here also keeps the frame size from being zero in the division
        // further down.
        if (format == kSoundFormatNone || channels < 1 || channels > maxChannels || rate < 1 || rate > (uint32_t)kMaxRate)
            return kErrFormat;
        // A data chunk that claims more than the source holds plays what is there.
        if (dataOffset >= source.size)
            return kErrFormat;
        if (dataBytes > source.size - dataOffset)
            dataBytes = source.size - dataOffset;
        const uint64_t frameBytes = (uint64_t)channels * (uint64_t)BytesPerSample(format);
        // Rounds down to whole frames. Ten data bytes of 16-bit stereo make 10 / 4 = 2 frames, and
        // dataBytes is then stored as 8, dropping the two stray bytes.
        const uint64_t frames = dataBytes / frameBytes;
        if (frames == 0 || frames > kMaxFrames)
            return kErrFormat;
        out.codec = kCodecPcm;
        out.storedFormat = format;
        out.pcmFormat = format;
        // WAVE stores 8-bit samples unsigned while the other widths are signed. This flag makes
        // DecodeFrames convert them, so later stages see signed samples only.
        out.unsignedPcm8 = format == kSoundFormatPcm8;
        out.channels = channels;
        out.rate = (int)rate;
        out.frames = (uint32_t)frames;
        out.dataOffset = dataOffset;
        out.dataBytes = frames * frameBytes;
        out.type = kSoundTypeWav;
        return kOk;
    }

    // [SECTION] Our bank
    Result ParseBank(ByteSource& source, int maxChannels, SoundLayout** layouts, int* count)
    {
        uint8_t header[kBankHeaderBytes];
        Result r = ReadExact(source, 0, header, sizeof(header));
        if (r != kOk)
            return r;
        if (memcmp(header, kBankMagic, 4) != 0)
            return kErrFormat;
        const uint32_t n = Le32(header + 4);
        // The sum is widened to 64 bits before comparing. Checking that the entire table fits in
        // the source comes before the allocation, so a false count cannot request memory for
        // entries that do not exist.
        if (n == 0 || n > kBankMaxSubSounds || kBankHeaderBytes + (uint64_t)n * kBankEntryBytes > source.size)
            return kErrFormat;
        r = AllocateLayouts((int)n, layouts);
        if (r != kOk)
            return r;
        for (uint32_t i = 0; i < n; ++i)
        {
            uint8_t entry[kBankEntryBytes];
            r = ReadExact(source, kBankHeaderBytes + (uint64_t)i * kBankEntryBytes, entry, sizeof(entry));
            uint32_t w[kBankWordCount];
            for (uint32_t k = 0; k < kBankWordCount; ++k)
                w[k] = Le32(entry + 4 * k);
            SoundLayout& l = (*layouts)[i];
            const uint32_t channels = w[kBankWordChannels];
            const uint32_t frames = w[kBankWordFrames];
            const uint64_t offset = w[kBankWordDataOffset];
            const uint64_t bytes = w[kBankWordDataBytes];
            // The loop end is inclusive, so the highest valid value is frames - 1: with 100
            // frames, 99 passes and 100 fails. offset and bytes were widened from 32 bits, so
            // their sum cannot wrap.
            bool bad = r != kOk || channels < 1 || channels > (uint32_t)maxChannels || w[kBankWordRate] < 1 ||
                       w[kBankWordRate] > (uint32_t)kMaxRate || frames == 0 || frames > kMaxFrames ||
                       offset + bytes > source.size || w[kBankWordLoopEnd] >= frames ||
                       w[kBankWordLoopStart] > w[kBankWordLoopEnd];
            if (!bad)
            {
                switch (w[kBankWordFormat])
                {
                    case kBankFormatPcm16:
                        l.codec = kCodecPcm;
                        l.storedFormat = kSoundFormatPcm16;
                        bad = bytes < (uint64_t)frames * channels * 2;
                        break;
                    // There is no size check for Vorbis because its byte count does not follow
                    // from the frame count. OpenVorbis compares the stream with the entry's
                    // frames, channels and rate when a decoder is opened.
                    case kBankFormatVorbis:
                        l.codec = kCodecVorbis;
                        l.storedFormat = kSoundFormatVorbis;
                        break;
                    case kBankFormatImaAdpcm:
                        l.codec = kCodecAdpcm;
                        l.storedFormat = kSoundFormatImaAdpcm;
                        // Rounds up to whole blocks, since a partly used last block is still
                        // stored in full. If a block held 65 frames, 66 frames would need (66 +
                        // 64) / 65 = 2 blocks.
                        bad = bytes < (uint64_t)((frames + kAdpcmFramesPerBlock - 1) / kAdpcmFramesPerBlock) * AdpcmBlockBytes(channels);
                        break;
                    default: bad = true; break;
                }
            }
            if (bad)
            {
                KitFree(*layouts, "System::createSound");
                *layouts = nullptr;
                // A read failure keeps its own code so the caller can tell it from a malformed
                // bank; a rejected entry gives kErrFormat.
                return r != kOk && r != kErrFormat ? r : kErrFormat;
            }
            // All three bank codecs come out as 16-bit PCM, whatever their stored format.
            l.pcmFormat = kSoundFormatPcm16;
            l.channels = (int)channels;
            l.rate = (int)w[kBankWordRate];
            l.frames = frames;
            l.dataOffset = offset;
            l.dataBytes = bytes;
            l.loopStart = w[kBankWordLoopStart];
            l.loopEnd = w[kBankWordLoopEnd];
            l.type = kSoundTypeFsb;
        }
        *count = (int)n;
        return kOk;
    }
}  // namespace

// [SECTION] Vorbis through libvorbisfile
struct VorbisState
{
    OggVorbis_File file;
    // Set only once ov_open_callbacks has succeeded; CloseDecoder calls ov_clear on the file only
    // then.
    bool open = false;
    ByteSource* source = nullptr;
    uint64_t base = 0;
    uint64_t size = 0;
    uint64_t position = 0;
    Result readError = kOk;  // the last read's failure other than the end
    int section = -1;
};

namespace
{
    // Read callback for libvorbisfile. It clamps to the stream's own window, so the decoder cannot
    // run on into the next sound of a bank.
    size_t VorbisRead(void* out, size_t size, size_t count, void* data)
    {
        VorbisState& v = *static_cast<VorbisState*>(data);
        errno = 0;  // vorbisfile reads an error into a zero count with errno set
        const uint64_t want64 = (uint64_t)size * (uint64_t)count;
        if (v.position >= v.size || want64 == 0)
            return 0;
        uint64_t left = v.size - v.position;
        const uint32_t want = (uint32_t)(want64 < left ? want64 : left);
        uint32_t got = 0;
        Result r = ReadAt(*v.source, v.base + v.position, out, want, &got);
        v.position += got;
        // With errno cleared, libvorbisfile takes a failed read for the end of the data. The real
        // cause is kept here, and the callers consult it before trusting the library's own answer.
        if (r != kOk && r != kErrFileEof)
            v.readError = r;
        return got;
    }

    int VorbisSeek(void* data, ogg_int64_t offset, int whence)
    {
        VorbisState& v = *static_cast<VorbisState*>(data);
        int64_t target;
        switch (whence)
        {
            case SEEK_SET: target = offset; break;
            case SEEK_CUR: target = (int64_t)v.position + offset; break;
            case SEEK_END: target = (int64_t)v.size + offset; break;
            default: return -1;
        }
        // A target equal to size is allowed: libvorbisfile seeks to the end to learn the stream's
        // length.
        if (target < 0 || (uint64_t)target > v.size)
            return -1;
        // Reads are positional: the source moves when the next read needs it.
        v.position = (uint64_t)target;
        return 0;
    }

    long VorbisTell(void* data) { return (long)static_cast<VorbisState*>(data)->position; }

    // Opens the stream and fills d.layout from it. The state is attached to d before anything can
    // fail, so after an error the caller must still run CloseDecoder to release it.
    Result OpenVorbis(FrameDecoder& d)
    {
        void* memory = KitAllocate(sizeof(VorbisState), kMemoryStreamDecode, "System::createSound");
        if (memory == nullptr)
            return kErrMemory;
        VorbisState* v = new (memory) VorbisState();
        v->source = d.source;
        v->base = d.layout.dataOffset;
        v->size = d.layout.dataBytes;
        d.vorbis = v;
        // The close callback is null because the byte source is not the decoder's to close;
        // ov_clear then leaves it alone.
        ov_callbacks callbacks = {VorbisRead, VorbisSeek, nullptr, VorbisTell};
        int opened = ov_open_callbacks(v, &v->file, nullptr, 0, callbacks);
        if (opened != 0)
            return v->readError != kOk ? v->readError : kErrFormat;
        v->open = true;
        if (ov_seekable(&v->file) == 0 || ov_streams(&v->file) < 1)
            return kErrFormat;
        // Every link of a chained stream must have the first one's shape.
        const vorbis_info* first = ov_info(&v->file, 0);
        if (first == nullptr)
            return kErrFormat;
        for (long link = 1; link < ov_streams(&v->file); ++link)
        {
            const vorbis_info* info = ov_info(&v->file, (int)link);
            if (info == nullptr || info->channels != first->channels || info->rate != first->rate)
                return kErrFormat;
        }
        // Link -1 asks for the length of all links together. The library reports failure as a
        // negative number, which the range check below rejects along with an empty stream.
        const ogg_int64_t total = ov_pcm_total(&v->file, -1);
        if (total <= 0 || total > (ogg_int64_t)kMaxFrames || first->channels < 1 || first->rate < 1 || first->rate > kMaxRate)
            return kErrFormat;
        SoundLayout& l = d.layout;
        // A bank states the shape; the stream must agree with it.
        if (l.frames != 0 && (l.frames != (uint32_t)total || l.channels != first->channels || l.rate != (int)first->rate))
            return kErrFormat;
        l.frames = (uint32_t)total;
        l.channels = first->channels;
        l.rate = (int)first->rate;
        return kOk;
    }

    // Expands one complete block into interleaved 16-bit samples. Each channel has its own header
    // with a starting sample and step index, so a block decodes without the one before it, which
    // is what lets DecodeFrames jump straight to a block.
    void DecodeAdpcmBlock(const uint8_t* in, int channels, int16_t* out)
    {
        for (int c = 0; c < channels; ++c)
        {
            const uint8_t* h = in + c * kAdpcmChannelHeaderBytes;
            int predictor = (int16_t)Le16(h);
            // The index comes from file data, so it is clamped before it is used to address the
            // step table.
            int index = h[2] > kAdpcmStepCount - 1 ? kAdpcmStepCount - 1 : h[2];
            // The header's sample is itself the first frame of the block. Group g then supplies
            // frames 1 + 8g to 8 + 8g.
            out[c] = (int16_t)predictor;
            const uint8_t* groups = in + channels * kAdpcmChannelHeaderBytes;
            for (uint32_t g = 0; g < kAdpcmGroupsPerBlock; ++g)
            {
                // Groups alternate between channels: in stereo the order is left 0, right 0, left
                // 1, right 1, so group 1 of channel 0 is the third word.
                const uint8_t* word = groups + ((size_t)g * channels + c) * kAdpcmGroupBytes;
                for (int k = 0; k < 8; ++k)
                {
                    // The low half of each byte comes first: k = 0 takes bits 0 to 3 of byte 0, k
                    // = 1 bits 4 to 7, and k = 2 moves on to byte 1.
                    const uint8_t nibble = (uint8_t)((word[k >> 1] >> ((k & 1) * 4)) & 0xF);
                    const int step = kAdpcmStepTable[index];
                    // Adds up step/8 plus the shares chosen by the three magnitude bits. At index
                    // 0 the step is 7, so code 7 gives 0 + 7 + 3 + 1 = 11; the index then rises by
                    // 8 and the next step is 16. Each shift truncates separately, so folding this
                    // into one multiplication would change the output.
                    int delta = step >> 3;
                    if (nibble & 4)
                        delta += step;
                    if (nibble & 2)
                        delta += step >> 1;
                    if (nibble & 1)
                        delta += step >> 2;
                    predictor += (nibble & 8) != 0 ? -delta : delta;
                    // The clamped value feeds the next prediction as well as the output, so the
                    // clamp cannot be postponed until the sample is stored.
                    predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
                    index += kAdpcmIndexTable[nibble];
                    index = index < 0 ? 0 : (index > kAdpcmStepCount - 1 ? kAdpcmStepCount - 1 : index);
                    out[(size_t)(1 + g * 8 + k) * channels + c] = (int16_t)predictor;
                }
            }
        }
    }

    // Size of one decoded frame, not of a stored one: ADPCM and Vorbis count as 16-bit PCM, so
    // stereo gives 4.
    uint32_t FrameBytes(const SoundLayout& l) { return (uint32_t)(l.channels * BytesPerSample(l.pcmFormat)); }
}  // namespace

// Detects the type from the first bytes and produces the layouts. On success the caller owns
// *layouts and frees it with KitFree; on failure it is null and *count is 0. The suggested type is
// a constraint, not an override: a mismatch with the detected type fails.
Result ParseSound(ByteSource& source, SoundType suggested, int maxChannels, SoundLayout** layouts, int* count, bool* isBank)
{
    *layouts = nullptr;
    *count = 0;
    *isBank = false;
    switch (suggested)
    {
        case kSoundTypeUnknown:
        case kSoundTypeFsb:
        case kSoundTypeOggVorbis:
        case kSoundTypeWav: break;
        default: return kErrFormat;  // raw data needs kOpenRaw; no decoder for the rest
    }
    uint8_t magic[12] = {};
    uint32_t got = 0;
    Result r = ReadAt(source, 0, magic, sizeof(magic), &got);
    // A source shorter than 12 bytes is no error yet, because recognising the type takes only
    // four. The parsers do their own length checks.
    if (r != kOk && r != kErrFileEof)
        return r;
    if (got < 4)
        return kErrFormat;
    SoundType type = kSoundTypeUnknown;
    if (memcmp(magic, "RIFF", 4) == 0)
        type = kSoundTypeWav;
    else if (memcmp(magic, "OggS", 4) == 0)
        type = kSoundTypeOggVorbis;
    else if (memcmp(magic, kBankMagic, 4) == 0)
        type = kSoundTypeFsb;
    if (type == kSoundTypeUnknown || (suggested != kSoundTypeUnknown && suggested != type))
        return kErrFormat;
    if (type == kSoundTypeFsb)
    {
        *isBank = true;
        return ParseBank(source, maxChannels, layouts, count);
    }
    r = AllocateLayouts(1, layouts);
    if (r != kOk)
        return r;
    SoundLayout& l = **layouts;
    if (type == kSoundTypeWav)
        r = ParseWav(source, maxChannels, l);
    else
    {
        // The decoder reads the shape; a closed decoder leaves the layout filled.
        l.codec = kCodecVorbis;
        l.storedFormat = kSoundFormatVorbis;
        l.pcmFormat = kSoundFormatPcm16;
        l.dataOffset = 0;
        l.dataBytes = source.size;
        l.type = kSoundTypeOggVorbis;
        FrameDecoder probe;
        // Opening a throwaway decoder on the still empty layout makes OpenVorbis read the shape
        // from the stream. The decoder works on its own copy, so the result has to be copied back
        // before the probe is closed.
        r = OpenDecoder(probe, l, &source);
        if (r == kOk)
        {
            l = probe.layout;
            if (l.channels > maxChannels)
                r = kErrFormat;
        }
        // Runs after a failed open too, because OpenVorbis may already have attached its state.
        CloseDecoder(probe);
    }
    if (r != kOk)
    {
        KitFree(*layouts, "System::createSound");
        *layouts = nullptr;
        return r;
    }
    *count = 1;
    return kOk;
}

// Prepares d to deliver frames from the start. The layout is copied but the source is only pointed
// to, so it must outlive the decoder. PCM, user and silent sounds need no state of their own. A
// failed open can leave part of the state behind, which CloseDecoder releases.
Result OpenDecoder(FrameDecoder& d, const SoundLayout& layout, ByteSource* source)
{
    d.layout = layout;
    d.source = source;
    d.position = 0;
    // No real block has this index, so the first ADPCM decode is forced to load one.
    d.blockIndex = kPastEnd;
    d.blocked = false;
    switch (layout.codec)
    {
        case kCodecVorbis: return OpenVorbis(d);
        case kCodecAdpcm:
        {
            d.scratchBytes = AdpcmBlockBytes((uint32_t)layout.channels);
            d.scratch = static_cast<uint8_t*>(KitAllocate(d.scratchBytes, kMemoryStreamDecode, "System::createSound"));
            d.block = KitAllocateArray<int16_t>((size_t)kAdpcmFramesPerBlock * layout.channels, kMemoryStreamDecode,
                                                "System::createSound");
            return d.scratch != nullptr && d.block != nullptr ? kOk : kErrMemory;
        }
        default: return kOk;
    }
}

void CloseDecoder(FrameDecoder& d)
{
    if (d.vorbis != nullptr)
    {
        if (d.vorbis->open)
            ov_clear(&d.vorbis->file);
        d.vorbis->~VorbisState();
        KitFree(d.vorbis, "Sound::release");
        d.vorbis = nullptr;
    }
    KitFree(d.scratch, "Sound::release");
    KitFree(d.block, "Sound::release");
    d.scratch = nullptr;
    d.block = nullptr;
}

Result SeekDecoder(FrameDecoder& d, uint32_t frame)
{
    // A frame equal to the length is accepted; the next DecodeFrames then reports the end.
    if (frame > d.layout.frames)
        return kErrInvalidParam;
    d.blocked = false;
    switch (d.layout.codec)
    {
        case kCodecVorbis:
            // Cleared first so that a failure found afterwards belongs to this seek and not to an
            // earlier read.
            d.vorbis->readError = kOk;
            if (ov_pcm_seek(&d.vorbis->file, (ogg_int64_t)frame) != 0)
                return d.vorbis->readError != kOk ? d.vorbis->readError : kErrFileBad;
            break;
        case kCodecUser:
            if (d.pcmSetPos != nullptr)
                d.pcmSetPos(d.sound, 0, frame, kTimeUnitPcm);
            break;
        default: break;
    }
    // Reached only when the codec has followed, so a failed Vorbis seek leaves position unchanged.
    // ADPCM needs no work here: DecodeFrames derives the block from position, and an already
    // decoded block stays usable if its index matches.
    d.position = frame;
    return kOk;
}

// Decodes up to count frames into out and returns how many it delivered, which can be fewer even
// when *status is an error, so callers must use both. Vorbis and user sounds continue from their
// own cursor while PCM and ADPCM compute offsets from d.position; a jump must therefore go through
// SeekDecoder to keep the two in step.
uint32_t DecodeFrames(FrameDecoder& d, void* out, uint32_t count, Result* status)
{
    *status = kOk;
    d.blocked = false;
    const SoundLayout& l = d.layout;
    if (d.position >= l.frames)
    {
        *status = kErrFileEof;
        return 0;
    }
    if (count > l.frames - d.position)
        count = l.frames - d.position;
    const uint32_t frameBytes = FrameBytes(l);
    uint8_t* to = static_cast<uint8_t*>(out);
    uint32_t done = 0;
    switch (l.codec)
    {
        case kCodecPcm:
        {
            uint32_t got = 0;
            Result r = ReadAt(*d.source, l.dataOffset + (uint64_t)d.position * frameBytes, to, count * frameBytes, &got);
            // Only whole frames count. With 4-byte frames, 10 bytes read give 2 frames, and the 2
            // spare bytes are read again next time because position advances by frames.
            done = got / frameBytes;
            if (l.unsignedPcm8)
                for (uint32_t i = 0; i < done * frameBytes; ++i)
                    to[i] = (uint8_t)(to[i] ^ 0x80);
            if (r == kErrNotReady)
                d.blocked = true;
            if (r != kOk && done < count)
                *status = r;
            break;
        }
        case kCodecVorbis:
        {
            VorbisState& v = *d.vorbis;
            int holes = 0;
            const int wordBytes = 2;
            while (done < count)
            {
                int section = 0;
                v.readError = kOk;
                // Asks for little-endian, 16-bit, signed samples. One call may return far less
                // than requested, hence the loop.
                long n = ov_read(&v.file, reinterpret_cast<char*>(to + (size_t)done * frameBytes),
                                 (int)((count - done) * frameBytes), 0, wordBytes, 1, &section);
                // A hole is a gap the library can resume after, so the read is retried; the count
                // starts afresh with each DecodeFrames call.
                if (n == OV_HOLE && ++holes < kMaxVorbisHoles)
                    continue;
                if (n <= 0)
                {
                    *status = v.readError != kOk ? v.readError : (n == 0 ? kErrFileEof : kErrFileBad);
                    d.blocked = v.readError == kErrNotReady;
                    break;
                }
                done += (uint32_t)n / frameBytes;  // whole frames: vorbisfile never splits one
            }
            break;
        }
        case kCodecAdpcm:
        {
            const uint32_t blockBytes = d.scratchBytes;
            while (done < count)
            {
                const uint32_t frame = d.position + done;
                const uint32_t blockIndex = frame / kAdpcmFramesPerBlock;
                if (blockIndex != d.blockIndex)
                {
                    uint32_t got = 0;
                    Result r = ReadAt(*d.source, l.dataOffset + (uint64_t)blockIndex * blockBytes, d.scratch, blockBytes, &got);
                    // A block is decoded only when complete. After a short read, d.block and
                    // d.blockIndex still describe the previous block, and a later call reads this
                    // one again from its beginning.
                    if (got < blockBytes)
                    {
                        d.blocked = r == kErrNotReady;
                        *status = r != kOk ? r : kErrFileBad;
                        break;
                    }
                    DecodeAdpcmBlock(d.scratch, l.channels, d.block);
                    d.blockIndex = blockIndex;
                }
                // If a block held 65 frames, frame 140 would be in block 2 at offset 140 - 130 =
                // 10, leaving 55 frames to take before the next block is needed.
                const uint32_t inBlock = frame - blockIndex * kAdpcmFramesPerBlock;
                uint32_t take = kAdpcmFramesPerBlock - inBlock;
                if (take > count - done)
                    take = count - done;
                memcpy(to + (size_t)done * frameBytes, d.block + (size_t)inBlock * l.channels, (size_t)take * frameBytes);
                done += take;
            }
            break;
        }
        case kCodecUser:
        {
            // Callbacks are asked for at most readBytes at a time, rounded down so that a request
            // never splits a frame: 1000 bytes with 6-byte frames becomes 996.
            const uint32_t piece = d.readBytes / frameBytes * frameBytes;
            while (done < count && piece > 0)
            {
                uint32_t bytes = (count - done) * frameBytes;
                if (bytes > piece)
                    bytes = piece;
                Result r = d.pcmRead(d.sound, to + (size_t)done * frameBytes, bytes);
                if (r != kOk)
                {
                    d.blocked = r == kErrNotReady;
                    // Once some pieces have arrived, they are returned with kOk and the failure is
                    // not put in *status; d.blocked still shows when the callback was not ready.
                    if (done == 0)
                        *status = r;
                    break;
                }
                done += bytes / frameBytes;
            }
            break;
        }
        case kCodecSilence:
            // Zero is silence in every decoded format, 8-bit included, because samples are signed
            // by this point.
            memset(to, 0, (size_t)count * frameBytes);
            done = count;
            break;
    }
    d.position += done;
    return done;
}

// Scales samples to the range -1 to 1; count is in samples, not frames. Dividing by the negative
// full scale makes the lowest value exactly -1, while 16-bit 32767 gives just under 1. 8-bit input
// must already be signed, as DecodeFrames leaves it.
void SamplesToFloat(SoundFormat format, const uint8_t* in, size_t count, float* out)
{
    switch (format)
    {
        case kSoundFormatPcm8:
            for (size_t i = 0; i < count; ++i)
                out[i] = (float)(int8_t)in[i] * (1.0f / 128.0f);
            break;
        case kSoundFormatPcm16:
            for (size_t i = 0; i < count; ++i)
            {
                int16_t v;
                // Copied rather than read through a cast pointer, since in is a byte buffer with
                // no promised alignment.
                memcpy(&v, in + i * 2, 2);
                out[i] = (float)v * (1.0f / 32768.0f);
            }
            break;
        case kSoundFormatPcm24:
            for (size_t i = 0; i < count; ++i)
            {
                const uint8_t* b = in + i * 3;
                // Only the top byte is sign-extended, and it carries the sign for the whole value:
                // bytes 00 00 80 give -8388608, which scales to -1.
                int32_t v = (int32_t)((uint32_t)b[0] | ((uint32_t)b[1] << 8) | ((uint32_t)(int32_t)(int8_t)b[2] << 16));
                out[i] = (float)v * (1.0f / 8388608.0f);
            }
            break;
        case kSoundFormatPcm32:
            for (size_t i = 0; i < count; ++i)
            {
                int32_t v;
                memcpy(&v, in + i * 4, 4);
                out[i] = (float)v * (1.0f / 2147483648.0f);
            }
            break;
        case kSoundFormatPcmFloat: memcpy(out, in, count * sizeof(float)); break;
        // A format without a PCM conversion yields silence instead of leaving out unwritten.
        default: memset(out, 0, count * sizeof(float)); break;
    }
}
}  // namespace detail
}  // namespace soundkit
