/*
 * Turns raw samples into WAV files, Ogg Vorbis streams and IMA ADPCM blocks, and packs such
 * payloads into a sound bank. Headers and tables are appended to a byte vector through small
 * little-endian helpers, while Vorbis pages come from libogg. The entry builders encode the
 * samples and record their shape; WriteBank then derives the offsets from the payload sizes. Loop
 * points keep their defaults unless the caller sets them on an entry before WriteBank. No state
 * survives a call.
 */
#include "Tools/SoundBankWriter/SoundBankWriter.h"

#include <string.h>
#include <vorbis/vorbisenc.h>

namespace soundbank
{
namespace
{
    // Writes the low 16 bits, least significant byte first, whatever the host's order: 0x1234
    // becomes 34 12. Higher bits are dropped, which Put32 and negative ADPCM predictors rely on.
    void Put16(std::vector<uint8_t>& out, uint32_t v)
    {
        out.push_back((uint8_t)v);
        out.push_back((uint8_t)(v >> 8));
    }
    void Put32(std::vector<uint8_t>& out, uint32_t v)
    {
        Put16(out, v & 0xFFFF);
        Put16(out, v >> 16);
    }
    // Copies exactly four characters without a terminator, so tag must have at least four.
    void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

    // Bytes per sample of one channel. A format not listed gives 0, which leaves WriteWav with an
    // empty data chunk.
    int BytesOf(soundkit::SoundFormat format)
    {
        switch (format)
        {
            case soundkit::kSoundFormatPcm8: return 1;
            case soundkit::kSoundFormatPcm16: return 2;
            case soundkit::kSoundFormatPcm24: return 3;
            case soundkit::kSoundFormatPcm32:
            case soundkit::kSoundFormatPcmFloat: return 4;
            default: return 0;
        }
    }

    // True once the last page went out.
    bool AppendPages(ogg_stream_state& stream, std::vector<uint8_t>& out, bool flush)
    {
        ogg_page page;
        bool last = false;
        // Without flush, libogg hands out a page only when enough data has gathered; with it,
        // part-filled pages come out too. The page points into the stream's own memory, so it is
        // copied before the next call.
        while (flush ? ogg_stream_flush(&stream, &page) != 0 : ogg_stream_pageout(&stream, &page) != 0)
        {
            out.insert(out.end(), page.header, page.header + page.header_len);
            out.insert(out.end(), page.body, page.body + page.body_len);
            last = last || ogg_page_eos(&page) != 0;
        }
        return last;
    }

    // One IMA ADPCM step: the nibble for sample and the predictor and index it leaves.
    uint8_t EncodeNibble(int sample, int& predictor, int& index)
    {
        // Worked example with a step of 16, predictor 0 and sample 20: 20 >= 16 sets bit 4 and
        // leaves 4; 4 < 8 skips bit 2; 4 >= 4 sets bit 1. The nibble is 5 and delta is 2 + 16 + 4
        // = 22, the new predictor.
        const int step = soundkit::kAdpcmStepTable[index];
        int diff = sample - predictor;
        uint8_t nibble = 0;
        if (diff < 0)
        {
            nibble = 8;
            diff = -diff;
        }
        // delta is summed from separately truncated shifts, as a decoder does. For a step of 7
        // they are 0, 7, 3 and 1; one combined formula would round differently and drift.
        int delta = step >> 3;
        if (diff >= step)
        {
            nibble |= 4;
            diff -= step;
            delta += step;
        }
        if (diff >= step >> 1)
        {
            nibble |= 2;
            diff -= step >> 1;
            delta += step >> 1;
        }
        if (diff >= step >> 2)
        {
            nibble |= 1;
            delta += step >> 2;
        }
        // The predictor moves to the decoded value, not to the sample, so the next nibble corrects
        // this one's error instead of adding to it.
        predictor += (nibble & 8) != 0 ? -delta : delta;
        predictor = predictor < -32768 ? -32768 : (predictor > 32767 ? 32767 : predictor);
        // The index table is read with the whole nibble, sign bit included. Clamping keeps the
        // next step lookup inside its table.
        index += soundkit::kAdpcmIndexTable[nibble];
        index = index < 0 ? 0 : (index > soundkit::kAdpcmStepCount - 1 ? soundkit::kAdpcmStepCount - 1 : index);
        return nibble;
    }
}  // namespace

std::vector<uint8_t> WriteWav(const void* samples, uint32_t frames, int channels, int rate, soundkit::SoundFormat format,
                              bool extensible)
{
    const int bytes = BytesOf(format);
    const bool isFloat = format == soundkit::kSoundFormatPcmFloat;
    // Computed in 32 bits like the chunk's size field, so the sample data has to stay below 4 GiB.
    const uint32_t dataBytes = frames * (uint32_t)channels * (uint32_t)bytes;
    std::vector<uint8_t> out;
    PutTag(out, "RIFF");
    Put32(out, 0);  // patched below
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    // The plain chunk has 16 bytes, float adds a two-byte extension size, and the extensible form
    // adds 22 bytes more.
    Put32(out, extensible ? 40 : (isFloat ? 18 : 16));
    Put16(out, extensible ? 0xFFFE : (isFloat ? 3 : 1));
    Put16(out, (uint32_t)channels);
    Put32(out, (uint32_t)rate);
    // Bytes per second, then bytes per frame: 48000 Hz stereo PCM16 gives 192000 and 4.
    Put32(out, (uint32_t)rate * (uint32_t)channels * (uint32_t)bytes);
    Put16(out, (uint32_t)channels * (uint32_t)bytes);
    Put16(out, (uint32_t)bytes * 8);
    if (extensible)
    {
        // The extension size: 2 bytes of valid bits, 4 of channel mask and 16 of GUID.
        Put16(out, 22);
        Put16(out, (uint32_t)bytes * 8);  // valid bits
        Put32(out, 0);                    // channel mask
        // The sub-format GUID: the format tag in its first two bytes, then the fixed tail.
        static const uint8_t kTail[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
        Put16(out, isFloat ? 3 : 1);
        out.insert(out.end(), kTail, kTail + sizeof(kTail));
    }
    else if (isFloat)
    {
        Put16(out, 0);
    }
    if (isFloat || extensible)
    {
        PutTag(out, "fact");
        Put32(out, 4);
        Put32(out, frames);
    }
    PutTag(out, "data");
    Put32(out, dataBytes);
    const size_t at = out.size();
    out.resize(at + dataBytes);
    // Samples are taken as they lie in memory, so the host must be little-endian and the buffer
    // must hold dataBytes bytes.
    memcpy(out.data() + at, samples, dataBytes);
    if (format == soundkit::kSoundFormatPcm8)
    {
        // Flipping the top bit turns signed into unsigned: -128, 0 and 127 become 0, 128 and 255.
        // This runs before padding, so the pad byte stays 0.
        for (size_t i = at; i < out.size(); ++i)
            out[i] = (uint8_t)(out[i] ^ 0x80);
    }
    if ((dataBytes & 1) != 0)
        out.push_back(0);  // chunks are padded to an even size
    // The RIFF size leaves out its own tag and size field but counts the pad byte, which the data
    // size does not. Two mono PCM16 frames make a 48-byte file and a size of 40.
    const uint32_t riff = (uint32_t)out.size() - 8;
    memcpy(out.data() + 4, &riff, 4);
    return out;
}

std::vector<uint8_t> EncodeVorbis(const float* samples, uint32_t frames, int channels, int rate, float quality)
{
    std::vector<uint8_t> out;
    vorbis_info info;
    vorbis_info_init(&info);
    // On refusal only info has been set up, so it alone is cleared and the result is empty.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0)
    {
        vorbis_info_clear(&info);
        return out;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_block block;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 0x4D534231);  // a fixed serial: the same input gives the same bytes
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    // Flushed so that the audio packets begin on a fresh page, as Ogg Vorbis requires.
    AppendPages(stream, out, true);

    constexpr uint32_t kChunk = 1024;
    uint32_t done = 0;
    bool ended = false;
    while (!ended)
    {
        // 2500 frames go in as 1024, 1024 and 452. The next round has count 0, which tells the
        // encoder that the input is over.
        const uint32_t count = frames - done < kChunk ? frames - done : kChunk;
        if (count == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, (int)count);
            for (uint32_t n = 0; n < count; ++n)
                for (int c = 0; c < channels; ++c)
                    buffer[c][n] = samples[(size_t)(done + n) * (size_t)channels + (size_t)c];
            vorbis_analysis_wrote(&dsp, (int)count);
            done += count;
        }
        // One write may yield no block or several, and a block may yield no packet yet, so both
        // loops drain what is ready before more samples go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0)
            {
                ogg_stream_packetin(&stream, &packet);
                if (AppendPages(stream, out, false))
                    ended = true;
            }
        }
        // Leaves the loop after the closing round even if the last page is still held back; the
        // flush below writes it.
        if (count == 0)
            ended = true;
    }
    AppendPages(stream, out, true);
    // Teardown runs in reverse order of setup. info goes last because the encoder state refers to
    // it.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<uint8_t> EncodeImaAdpcm(const int16_t* samples, uint32_t frames, int channels)
{
    using namespace soundkit;
    std::vector<uint8_t> out;
    // Rounds up, so a single leftover frame gets a whole block, while zero frames give none.
    const uint32_t blocks = (frames + kAdpcmFramesPerBlock - 1) / kAdpcmFramesPerBlock;
    // The predictor restarts from a real sample in every block, but the step index carries over,
    // so a new block starts with a step already adapted to the signal.
    std::vector<int> predictor((size_t)channels, 0), index((size_t)channels, 0);
    // Frames past the end read as silence, which fills the last block to full size.
    auto sampleAt = [&](uint32_t frame, int c) -> int {
        return frame < frames ? samples[(size_t)frame * (size_t)channels + (size_t)c] : 0;
    };
    for (uint32_t b = 0; b < blocks; ++b)
    {
        const uint32_t first = b * kAdpcmFramesPerBlock;
        for (int c = 0; c < channels; ++c)
        {
            // The block header stores its first sample exactly, so a block can be decoded without
            // the ones before it.
            predictor[c] = sampleAt(first, c);
            Put16(out, (uint16_t)(int16_t)predictor[c]);
            out.push_back((uint8_t)index[c]);
            out.push_back(0);
        }
        for (uint32_t g = 0; g < kAdpcmGroupsPerBlock; ++g)
        {
            for (int c = 0; c < channels; ++c)
            {
                for (int k = 0; k < 8; k += 2)
                {
                    // The added 1 skips the frame held in the header. In group 1 with k = 2, the
                    // pair is first + 11 and first + 12.
                    const uint32_t frame = first + 1 + g * 8 + (uint32_t)k;
                    // The earlier sample goes into the low nibble: 5 then 10 gives 0xA5. The two
                    // calls must keep this order, since each updates the predictor and index the
                    // next one uses.
                    const uint8_t low = EncodeNibble(sampleAt(frame, c), predictor[c], index[c]);
                    const uint8_t high = EncodeNibble(sampleAt(frame + 1, c), predictor[c], index[c]);
                    out.push_back((uint8_t)(low | (high << 4)));
                }
            }
        }
    }
    return out;
}

BankEntry PcmEntry(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate)
{
    BankEntry e;
    e.format = soundkit::kBankFormatPcm16;
    e.channels = channels;
    e.rate = rate;
    e.frames = frames;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(samples);
    // Copies the samples, so the caller's buffer is not needed later. Three stereo frames take 12
    // bytes.
    e.payload.assign(bytes, bytes + (size_t)frames * channels * 2);
    return e;
}

BankEntry VorbisEntry(const float* samples, uint32_t frames, uint32_t channels, uint32_t rate, float quality)
{
    BankEntry e;
    e.format = soundkit::kBankFormatVorbis;
    e.channels = channels;
    e.rate = rate;
    e.frames = frames;
    // If the encoder refuses the shape, the payload is empty while the entry keeps the frame count
    // given.
    e.payload = EncodeVorbis(samples, frames, (int)channels, (int)rate, quality);
    return e;
}

BankEntry AdpcmEntry(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate)
{
    BankEntry e;
    e.format = soundkit::kBankFormatImaAdpcm;
    e.channels = channels;
    e.rate = rate;
    e.frames = frames;
    // The payload is padded to whole blocks, but frames keeps the real length, so the padding can
    // be told from the sound.
    e.payload = EncodeImaAdpcm(samples, frames, (int)channels);
    return e;
}

std::vector<uint8_t> WriteBank(const std::vector<BankEntry>& entries)
{
    using namespace soundkit;
    std::vector<uint8_t> out(kBankMagic, kBankMagic + 4);
    Put32(out, (uint32_t)entries.size());
    // Offsets count from the start of the bank, so the first payload follows the header and the
    // full entry table.
    uint32_t offset = kBankHeaderBytes + kBankEntryBytes * (uint32_t)entries.size();
    for (const BankEntry& e : entries)
    {
        // Filled by named index and written in index order, so the layout header alone decides the
        // word order. Each slot needs a value before the loop writes it.
        uint32_t words[kBankWordCount];
        words[kBankWordFormat] = e.format;
        words[kBankWordChannels] = e.channels;
        words[kBankWordRate] = e.rate;
        words[kBankWordFrames] = e.frames;
        words[kBankWordLoopStart] = e.loopStart;
        words[kBankWordLoopEnd] = e.loopEnd;
        words[kBankWordDataOffset] = offset;
        words[kBankWordDataBytes] = (uint32_t)e.payload.size();
        for (uint32_t w : words)
            Put32(out, w);
        // Payloads lie back to back without padding: after one of 100 bytes, the next offset is
        // 100 higher.
        offset += (uint32_t)e.payload.size();
    }
    // Must walk the entries in the same order as the loop above, or the offsets point at the wrong
    // payloads.
    for (const BankEntry& e : entries)
        out.insert(out.end(), e.payload.begin(), e.payload.end());
    return out;
}
}  // namespace soundbank
