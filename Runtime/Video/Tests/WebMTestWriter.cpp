/*
 * Builds small WebM files in memory from pictures and tones made by formula, so a test can know
 * what a player should show. Pictures are encoded with libvpx and sines with libvorbis, and the
 * results are wrapped by hand in nested EBML elements. WriteWebM writes the tracks first, encoding
 * the audio on the way, then encodes video while filling clusters with both, and adds the cues
 * last. It also returns the encoded packets beside the bytes, and DecodeVorbisReference turns such
 * audio packets back into samples with libvorbis for comparison.
 */
#include "Runtime/Video/Tests/WebMTestWriter.h"

#include <math.h>
#include <string.h>

#include <vorbis/codec.h>
#include <vorbis/vorbisenc.h>
#include <vpx/vp8cx.h>
#include <vpx/vpx_encoder.h>

namespace webmtest
{
namespace
{
    typedef std::vector<uint8_t> Bytes;

    // Element IDs already contain their own length marker, so the value is written as it is, high
    // byte first and without leading zero bytes: 0xA3 takes one byte, 0x2AD7B1 three and
    // 0x1A45DFA3 four.
    void PutID(Bytes& out, uint32_t id)
    {
        int bytes = id > 0xFFFFFF ? 4 : id > 0xFFFF ? 3 : id > 0xFF ? 2 : 1;
        for (int i = bytes - 1; i >= 0; --i)
            out.push_back((uint8_t)(id >> (8 * i)));
    }

    // Writes an EBML variable-length number: 7 value bits per byte, with the position of the first
    // set bit giving the length. 300 does not fit one byte and becomes 0x41 0x2C, which is the
    // marker 0x40 over the value 0x012C.
    void PutSize(Bytes& out, uint64_t size)
    {
        int length = 1;
        // A value of all ones is reserved for an unknown size, hence the - 1: 126 is the largest
        // size in one byte, and 127 is written as 0x40 0x7F.
        while (length < 8 && size >= ((uint64_t)1 << (7 * length)) - 1)
            ++length;
        for (int i = length - 1; i >= 0; --i)
        {
            uint8_t byte = (uint8_t)(size >> (8 * i));
            // The marker goes into the first byte alone: 0x80 for a length of 1, 0x40 for 2, down
            // to 0x01 for 8.
            if (i == length - 1)
                byte |= (uint8_t)(0x80 >> (length - 1));
            out.push_back(byte);
        }
    }

    // The size stands before the body, so a body has to be complete when it is wrapped. Nested
    // elements are therefore built from the inside out, by passing one result as the next body.
    Bytes Element(uint32_t id, const Bytes& body)
    {
        Bytes out;
        PutID(out, id);
        PutSize(out, body.size());
        out.insert(out.end(), body.begin(), body.end());
        return out;
    }

    // Uses the fewest bytes that hold the value, and one byte for 0. 1000000 is 0x0F4240 and takes
    // three. The limit of 8 also keeps the shift below 64 bits, where it would be undefined.
    Bytes UInt(uint32_t id, uint64_t value)
    {
        Bytes body;
        int bytes = 1;
        while (bytes < 8 && (value >> (8 * bytes)) != 0)
            ++bytes;
        for (int i = bytes - 1; i >= 0; --i)
            body.push_back((uint8_t)(value >> (8 * i)));
        return Element(id, body);
    }

    // EBML stores floats high byte first. Shifting the copied bits gives that order whatever the
    // byte order of the host.
    Bytes Float(uint32_t id, double value)
    {
        uint64_t bits;
        memcpy(&bits, &value, 8);
        Bytes body;
        for (int i = 7; i >= 0; --i)
            body.push_back((uint8_t)(bits >> (8 * i)));
        return Element(id, body);
    }

    // The text is stored without a terminating zero, as the element's size gives its length.
    Bytes Text(uint32_t id, const std::string& text)
    {
        return Element(id, Bytes(text.begin(), text.end()));
    }

    void Append(Bytes& out, const Bytes& more)
    {
        out.insert(out.end(), more.begin(), more.end());
    }

    // A picture that changes with the frame: a luma ramp plus the frame index, flat chroma.
    struct VP8Encoder
    {
        vpx_codec_ctx_t codec;
        vpx_image_t image;
        int width, height;
        bool chromaRows;

        VP8Encoder(int w, int h, double fps, int keyEvery, bool rows) : width(w), height(h), chromaRows(rows)
        {
            vpx_codec_enc_cfg_t config;
            vpx_codec_enc_config_default(vpx_codec_vp8_cx(), &config, 0);
            config.g_w = (unsigned)w;
            config.g_h = (unsigned)h;
            config.g_timebase.num = 1;
            // The time unit is one frame at the rounded rate, so Encode can pass the frame index
            // as the timestamp. 29.97 gives 30, and a rate that rounds to 0 falls back to 25.
            config.g_timebase.den = (int)(fps + 0.5) > 0 ? (int)(fps + 0.5) : 25;
            config.rc_target_bitrate = 2000;
            // Without look-ahead the encoder returns a picture's packet in the same call. With it,
            // Encode would return nothing at first and later hand back the data of an earlier
            // frame.
            config.g_lag_in_frames = 0;
            config.g_threads = 1;
            config.kf_mode = VPX_KF_AUTO;
            // Equal minimum and maximum distances keep the keyframes at a fixed spacing, in step
            // with the ones WriteWebM forces every keyFrameEvery frames.
            config.kf_max_dist = (unsigned)keyEvery;
            config.kf_min_dist = (unsigned)keyEvery;
            config.rc_end_usage = VPX_Q;
            vpx_codec_enc_init(&codec, vpx_codec_vp8_cx(), &config, 0);
            // A low level means high quality, which keeps decoded pixels close to TestLuma and
            // TestAlpha.
            vpx_codec_control(&codec, VP8E_SET_CQ_LEVEL, 4);
            vpx_img_alloc(&image, VPX_IMG_FMT_I420, (unsigned)w, (unsigned)h, 16);
        }
        ~VP8Encoder()
        {
            vpx_img_free(&image);
            vpx_codec_destroy(&codec);
        }
        // Encodes one picture and returns its data. Frames must come in order, since a frame that
        // is not a keyframe is predicted from the ones this encoder saw before it. An alpha
        // picture goes into the luma plane, with both chroma planes at the neutral 128.
        Bytes Encode(int frame, bool alpha, bool key)
        {
            // Rows are addressed by stride because the 16-byte alignment can make them longer than
            // the width.
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                    image.planes[0][y * image.stride[0] + x] = alpha ? TestAlpha(frame, x, y) : TestLuma(frame, x, y);
            // Chroma has half the size, rounded up so that odd sizes keep their last column and
            // row: a width of 5 has 3 chroma samples.
            for (int y = 0; y < (height + 1) / 2; ++y)
                for (int x = 0; x < (width + 1) / 2; ++x)
                {
                    // Rows of chroma stay near grey (where the fixed-point conversion is exact
                    // to a unit or two) and step by 4 a row.
                    const int step = chromaRows ? 4 * ((y + frame) % 12) : 0;
                    // Without rows the chroma is flat and changes with the frame, repeating after
                    // 8: frame 3 has 112 here and 138 in the other plane. With rows, step runs
                    // from 0 to 44, so the planes stay within 104 to 148 and 108 to 152.
                    image.planes[1][y * image.stride[1] + x] = alpha ? 128 : (uint8_t)(chromaRows ? 104 + step : 100 + 4 * (frame % 8));
                    image.planes[2][y * image.stride[2] + x] = alpha ? 128 : (uint8_t)(chromaRows ? 152 - step : 150 - 4 * (frame % 8));
                }
            vpx_codec_encode(&codec, &image, frame, 1, key ? VPX_EFLAG_FORCE_KF : 0, VPX_DL_GOOD_QUALITY);
            Bytes out;
            vpx_codec_iter_t iterator = nullptr;
            // The encoder can return other kinds of packet as well, so frame data is picked out
            // and joined.
            while (const vpx_codec_cx_pkt_t* packet = vpx_codec_get_cx_data(&codec, &iterator))
                if (packet->kind == VPX_CODEC_CX_FRAME_PKT)
                {
                    const uint8_t* data = (const uint8_t*)packet->data.frame.buf;
                    out.insert(out.end(), data, data + packet->data.frame.sz);
                }
            return out;
        }
    };

    // The time is in seconds. It decides which video block the packet follows in WriteWebM.
    struct TimedPacket
    {
        double time;
        Bytes data;
    };

    // Headers as Xiph-laced codec private data, and the timed audio packets of a sine.
    void EncodeVorbis(const AudioTrackSpec& spec, double seconds, Bytes& codecPrivate, std::vector<TimedPacket>& packets)
    {
        vorbis_info info;
        vorbis_info_init(&info);
        vorbis_encode_init_vbr(&info, spec.channels, spec.sampleRate, 0.3f);
        vorbis_comment comment;
        vorbis_comment_init(&comment);
        vorbis_dsp_state dsp;
        vorbis_analysis_init(&dsp, &info);
        vorbis_block block;
        vorbis_block_init(&dsp, &block);
        ogg_packet headers[3];
        vorbis_analysis_headerout(&dsp, &comment, &headers[0], &headers[1], &headers[2]);
        // Xiph lacing begins with the number of packets less one, then the sizes of all but the
        // last, whose size follows from the total. One byte per size holds up to 254.
        codecPrivate = {2, (uint8_t)headers[0].bytes, (uint8_t)headers[1].bytes};
        for (const ogg_packet& header : headers)
            codecPrivate.insert(codecPrivate.end(), header.packet, header.packet + header.bytes);

        const long total = (long)(seconds * spec.sampleRate);
        const long chunk = 1024;
        for (long done = 0; done <= total; done += chunk)
        {
            const long count = done < total ? (total - done < chunk ? total - done : chunk) : 0;
            if (count > 0)
            {
                float** buffer = vorbis_analysis_buffer(&dsp, (int)count);
                // Channel c plays 220 * (c + 1) Hz, so the first two have 220 and 440 and cannot
                // be mistaken for each other. The phase uses done + i, which lets the sine run on
                // across chunks without a jump.
                for (int c = 0; c < spec.channels; ++c)
                    for (long i = 0; i < count; ++i)
                        buffer[c][i] = 0.25f * (float)sin(2.0 * M_PI * (220.0 * (c + 1)) * (double)(done + i) / spec.sampleRate);
            }
            vorbis_analysis_wrote(&dsp, (int)count);
            // One write can complete no block or several, so blocks, and the packets of each, are
            // drained until there are none left.
            while (vorbis_analysis_blockout(&dsp, &block) == 1)
            {
                vorbis_analysis(&block, nullptr);
                vorbis_bitrate_addblock(&block);
                ogg_packet packet;
                while (vorbis_bitrate_flushpacket(&dsp, &packet) == 1)
                {
                    // The granule position counts the samples up to the end of the packet: 22050
                    // at a rate of 44100 gives 0.5 seconds. Positions of 0 or below count as time
                    // 0.
                    const double time = packet.granulepos > 0 ? (double)packet.granulepos / spec.sampleRate : 0.0;
                    packets.push_back({time, Bytes(packet.packet, packet.packet + packet.bytes)});
                }
            }
        }
        // Cleared in the reverse order of their setup: the block refers to the dsp state and that
        // to the info, which therefore goes last.
        vorbis_block_clear(&block);
        vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }

    // Lays out the content of a block: the track number in size coding, the timecode relative to
    // the cluster as a signed 16-bit number with the high byte first, the flags, the lacing sizes
    // if there are several frames, then the frames.
    Bytes BlockBody(uint64_t track, int16_t timecode, uint8_t flags, const std::vector<Bytes>& frames)
    {
        Bytes body;
        PutSize(body, track);
        body.push_back((uint8_t)((uint16_t)timecode >> 8));
        body.push_back((uint8_t)timecode);
        if (frames.size() > 1)
            flags |= 0x02;  // Xiph lacing
        body.push_back(flags);
        if (frames.size() > 1)
        {
            // The count is stored less one, and the size of the last frame is left out because the
            // end of the block gives it.
            body.push_back((uint8_t)(frames.size() - 1));
            for (size_t i = 0; i + 1 < frames.size(); ++i)
            {
                size_t size = frames[i].size();
                // A size is a run of 255s closed by a smaller byte: 600 becomes 255, 255, 90. An
                // exact 255 becomes 255, 0, since the closing byte is what ends the number.
                while (size >= 255)
                {
                    body.push_back(255);
                    size -= 255;
                }
                body.push_back((uint8_t)size);
            }
        }
        for (const Bytes& frame : frames)
            Append(body, frame);
        return body;
    }
}  // namespace

// A diagonal ramp that moves on by 9 per frame and stays within 32 to 211. Frame 2 at (10, 5)
// gives 32 + (30 + 10 + 18) = 90.
uint8_t TestLuma(int frame, int x, int y)
{
    return (uint8_t)(32 + ((x * 3 + y * 2 + frame * 9) % 180));
}

// Stripes 4 pixels wide that shift by one pixel per frame, alternating between 40 and 213 to 220.
// Frame 0 at (5, 3) lies in the second stripe and gives 220 - 3 = 217.
uint8_t TestAlpha(int frame, int x, int y)
{
    return (uint8_t)(((x + frame) / 4) % 2 == 0 ? 40 : 220 - (y % 8));
}

// The rate and keyFrameEvery are divisors and must not be 0. With video, framesPerCluster and
// lacedVideoFrames must be at least 1, or the loops below would not advance.
WebMFile WriteWebM(const WebMSpec& spec)
{
    WebMFile file;
    const double videoSeconds = spec.frames / spec.fps;
    const double audioSeconds = spec.audioSeconds > 0.0 ? spec.audioSeconds : videoSeconds;

    // Tracks.
    Bytes tracks;
    // Video is track 1 and audio track i is 2 + i, even in a file without video. The blocks and
    // cues below refer to tracks by these same numbers.
    const uint64_t videoNumber = 1;
    if (spec.videoTrack)
    {
        Bytes entry;
        Append(entry, UInt(0xD7, videoNumber));
        Append(entry, UInt(0x73C5, 1001));
        Append(entry, UInt(0x83, 1));
        Append(entry, Text(0x86, spec.codecID));
        if (spec.defaultDuration != 0)
            Append(entry, UInt(0x23E383, spec.defaultDuration));
        Bytes video;
        Append(video, UInt(0xB0, (uint64_t)spec.width));
        Append(video, UInt(0xBA, (uint64_t)spec.height));
        if (spec.alphaStream)
            Append(video, UInt(0x53C0, 1));
        if (spec.frameRateElement > 0.0)
            Append(video, Float(0x2383E3, spec.frameRateElement));
        Append(entry, Element(0xE0, video));
        Append(tracks, Element(0xAE, entry));
    }
    std::vector<std::vector<TimedPacket>> audioPackets(spec.audio.size());
    for (size_t i = 0; i < spec.audio.size(); ++i)
    {
        const AudioTrackSpec& audio = spec.audio[i];
        Bytes codecPrivate;
        // A codec other than A_VORBIS gets a short private header and no packets, so its track is
        // listed in the file but carries no sound.
        if (audio.codecID == "A_VORBIS")
            EncodeVorbis(audio, audioSeconds, codecPrivate, audioPackets[i]);
        else
            codecPrivate = {'O', 'p', 'u', 's', 'H', 'e', 'a', 'd', 1, (uint8_t)audio.channels, 0, 0};
        file.audioHeaders.push_back(codecPrivate);
        // An entry is added for each audio track, even one without packets, so the indices here
        // match those of spec.audio.
        file.audioPackets.emplace_back();
        for (const TimedPacket& packet : audioPackets[i])
            file.audioPackets.back().push_back(packet.data);
        Bytes entry;
        Append(entry, UInt(0xD7, 2 + i));
        Append(entry, UInt(0x73C5, 2001 + i));
        Append(entry, UInt(0x83, 2));
        Append(entry, Text(0x86, audio.codecID));
        Append(entry, Text(0x22B59C, audio.language));
        Append(entry, Element(0x63A2, codecPrivate));
        Bytes a;
        Append(a, Float(0xB5, audio.sampleRate));
        Append(a, UInt(0x9F, (uint64_t)audio.channels));
        Append(entry, Element(0xE1, a));
        Append(tracks, Element(0xAE, entry));
    }

    Bytes info;
    // One tick is 1000000 nanoseconds, so the timecodes in this file are milliseconds. The
    // duration is scaled by 1000 to match.
    Append(info, UInt(0x2AD7B1, 1000000));
    // A duration set in the spec replaces the computed one, so a file can state a length other
    // than that of its frames.
    if (spec.writeDuration)
        Append(info, Float(0x4489, (spec.durationSeconds > 0.0 ? spec.durationSeconds : videoSeconds) * 1000.0));
    Append(info, Text(0x4D80, "morva test writer"));
    Append(info, Text(0x5741, "morva test writer"));

    Bytes body;
    Append(body, Element(0x1549A966, info));
    Append(body, Element(0x1654AE6B, tracks));

    // Clusters: video blocks in order, each followed by the audio packets due before the next.
    struct Cue
    {
        uint64_t timeMs, clusterPosition, blockNumber;
    };
    std::vector<Cue> cues;
    VP8Encoder* colour = spec.videoTrack ? new VP8Encoder(spec.width, spec.height, spec.fps, spec.keyFrameEvery, spec.chromaRows) : nullptr;
    // Alpha is a separate VP8 stream and needs its own encoder, because its frames must be
    // predicted from earlier alpha pictures and not from colour ones.
    VP8Encoder* alpha =
        spec.videoTrack && spec.alphaStream ? new VP8Encoder(spec.width, spec.height, spec.fps, spec.keyFrameEvery, false) : nullptr;
    std::vector<size_t> nextPacket(spec.audio.size(), 0);
    const int frames = spec.videoTrack ? spec.frames : 0;
    int frame = 0;
    // The second condition lets a file with audio but no video frames through once. The break at
    // the end of the frames == 0 branch ends that pass.
    while (frame < frames || (spec.audio.size() > 0 && frame == 0 && frames == 0))
    {
        const uint64_t clusterMs = (uint64_t)llround(frame * 1000.0 / spec.fps);
        // Cue positions count from the start of the segment's content, which is what body holds,
        // so its size before the cluster is added is the cluster's position.
        const uint64_t clusterPosition = body.size();
        Bytes cluster;
        Append(cluster, UInt(0xE7, clusterMs));
        uint64_t blockNumber = 0;
        const int clusterEnd = frame + spec.framesPerCluster < frames ? frame + spec.framesPerCluster : frames;
        while (frame < clusterEnd)
        {
            const int first = frame;
            const bool key = first % spec.keyFrameEvery == 0;
            std::vector<Bytes> laced;
            Bytes alphaFrame;
            // Puts up to lacedVideoFrames frames into one block, but never past the end of the
            // cluster. The block takes the time and the keyframe state of its first frame.
            for (int i = 0; i < spec.lacedVideoFrames && frame < clusterEnd; ++i, ++frame)
            {
                laced.push_back(colour->Encode(frame, false, frame % spec.keyFrameEvery == 0));
                file.videoFrames.push_back(laced.back());
                if (alpha != nullptr)
                    alphaFrame = alpha->Encode(frame, true, frame % spec.keyFrameEvery == 0);
            }
            // videoStartMs moves the blocks but not the cluster's own time. At 25 frames a second,
            // with a cluster starting at frame 10 (400 ms) and an offset of 100, frame 12 is at
            // 580 and is stored as 180. The difference must fit in 16 bits, so a cluster can reach
            // about 32 seconds.
            const uint64_t ms = (uint64_t)llround(first * 1000.0 / spec.fps) + (uint64_t)spec.videoStartMs;
            const int16_t relative = (int16_t)(ms - clusterMs);
            ++blockNumber;
            // Alpha data travels as a block addition, which needs a block group. A simple block
            // has no place for it, but has the keyframe flag 0x80 that the other branch sets.
            if (alpha != nullptr)
            {
                Bytes group;
                Append(group, Element(0xA1, BlockBody(videoNumber, relative, 0, laced)));
                Bytes more;
                Append(more, UInt(0xEE, 1));
                Append(more, Element(0xA5, alphaFrame));
                Append(group, Element(0x75A1, Element(0xA6, more)));
                Append(cluster, Element(0xA0, group));
            }
            else
                Append(cluster, Element(0xA3, BlockBody(videoNumber, relative, key ? 0x80 : 0, laced)));
            // Block numbers start at 1 and count the audio blocks of the cluster too, which is why
            // blockNumber also goes up in the audio loop.
            if (key && spec.cues)
                cues.push_back({ms, clusterPosition, blockNumber});
            // Audio due before the next video frame follows this block: once frame 9 is written at
            // 25 frames a second, that means packets before 0.4 seconds. After the last frame the
            // huge limit lets all remaining packets through.
            const double until = frame >= frames ? 1e30 : frame / spec.fps;
            for (size_t t = 0; t < spec.audio.size(); ++t)
                while (nextPacket[t] < audioPackets[t].size() && audioPackets[t][nextPacket[t]].time < until)
                {
                    // The packet's own time decides just its place in the file. The timecode
                    // written is that of the video block before it.
                    Append(cluster, Element(0xA3, BlockBody(2 + t, relative, 0x80, {audioPackets[t][nextPacket[t]].data})));
                    ++blockNumber;
                    ++nextPacket[t];
                }
        }
        // Without video there is nothing to interleave with, so one cluster takes all the audio
        // packets at relative time 0.
        if (frames == 0)
        {
            for (size_t t = 0; t < spec.audio.size(); ++t)
                for (; nextPacket[t] < audioPackets[t].size(); ++nextPacket[t])
                    Append(cluster, Element(0xA3, BlockBody(2 + t, 0, 0x80, {audioPackets[t][nextPacket[t]].data})));
            Append(body, Element(0x1F43B675, cluster));
            break;
        }
        Append(body, Element(0x1F43B675, cluster));
    }
    delete colour;
    delete alpha;

    // The cues come after the clusters because their positions are known once those are laid out.
    if (!cues.empty())
    {
        Bytes cueBody;
        for (const Cue& cue : cues)
        {
            Bytes positions;
            Append(positions, UInt(0xF7, videoNumber));
            Append(positions, UInt(0xF1, cue.clusterPosition));
            Append(positions, UInt(0x5378, cue.blockNumber));
            Bytes point;
            Append(point, UInt(0xB3, cue.timeMs));
            Append(point, Element(0xB7, positions));
            Append(cueBody, Element(0xBB, point));
        }
        Append(body, Element(0x1C53BB6B, cueBody));
    }

    Bytes ebml;
    Append(ebml, UInt(0x4286, 1));
    Append(ebml, UInt(0x42F7, 1));
    Append(ebml, UInt(0x42F2, 4));
    Append(ebml, UInt(0x42F3, 8));
    Append(ebml, Text(0x4282, "webm"));
    Append(ebml, UInt(0x4287, 4));
    Append(ebml, UInt(0x4285, 2));
    // The EBML header has to open the file, followed by one segment that holds the rest.
    file.bytes = Element(0x1A45DFA3, ebml);
    Append(file.bytes, Element(0x18538067, body));
    return file;
}

// Decodes the packets to interleaved float samples, one value per channel for each sample time.
// The private data must have the layout EncodeVorbis writes: a count byte, two size bytes, then
// the three headers back to back.
std::vector<float> DecodeVorbisReference(const std::vector<uint8_t>& codecPrivate, const std::vector<std::vector<uint8_t>>& packets)
{
    std::vector<float> out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    // With sizes of 30 and 60 the headers start at 3, 33 and 93, and the third takes what remains.
    const size_t a = codecPrivate[1], b = codecPrivate[2];
    const uint8_t* starts[3] = {&codecPrivate[3], &codecPrivate[3 + a], &codecPrivate[3 + a + b]};
    const size_t sizes[3] = {a, b, codecPrivate.size() - 3 - a - b};
    for (int i = 0; i < 3; ++i)
    {
        ogg_packet packet;
        memset(&packet, 0, sizeof(packet));
        packet.packet = const_cast<unsigned char*>(starts[i]);
        packet.bytes = (long)sizes[i];
        // libvorbis accepts the identification header just from a packet marked as the beginning
        // of the stream.
        packet.b_o_s = i == 0;
        packet.packetno = i;
        vorbis_synthesis_headerin(&info, &comment, &packet);
    }
    vorbis_dsp_state dsp;
    vorbis_synthesis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    // The three headers were packets 0 to 2, so the audio goes on from 3.
    int64_t number = 3;
    for (const std::vector<uint8_t>& data : packets)
    {
        ogg_packet packet;
        memset(&packet, 0, sizeof(packet));
        packet.packet = const_cast<unsigned char*>(data.data());
        packet.bytes = (long)data.size();
        packet.packetno = number++;
        // A packet that does not decode adds no samples, and decoding goes on with the next one.
        if (vorbis_synthesis(&block, &packet) != 0 || vorbis_synthesis_blockin(&dsp, &block) != 0)
            continue;
        float** pcm;
        // The first audio packet gives no samples, since Vorbis output comes from overlapping each
        // block with the one before.
        const int n = vorbis_synthesis_pcmout(&dsp, &pcm);
        for (int f = 0; f < n; ++f)
            for (int c = 0; c < info.channels; ++c)
                out.push_back(pcm[c][f]);
        // Tells the decoder that the samples were taken. Without this the next
        // vorbis_synthesis_pcmout would return them again.
        vorbis_synthesis_read(&dsp, n);
    }
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}
}  // namespace webmtest
