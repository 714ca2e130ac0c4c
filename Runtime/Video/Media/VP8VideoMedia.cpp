/*
 * Plays VP8 video with Vorbis audio from WebM files. Opening walks the container once with libwebm
 * and indexes its blocks, frame positions, clusters and cues; the frames' own bytes are read from
 * the provider later, when needed. A decode call takes the next video frame, decodes the audio
 * blocks lying before the following video frame into per-track queues, and writes the picture
 * bottom row first. Seeking and skipping move the block cursor with audio suspended, decoding the
 * frames they pass because later ones depend on them.
 */
#include "Runtime/Video/Media/VP8VideoMedia.h"

#include <float.h>
#include <math.h>
#include <string.h>
#include <strings.h>

#include <string>
#include <vector>

#include <vorbis/codec.h>
#include <vpx/vp8dx.h>
#include <vpx/vpx_decoder.h>
#include <webm/callback.h>
#include <webm/reader.h>
#include <webm/status.h>
#include <webm/webm_parser.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Video/Decode/VideoColorConversion.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"

namespace
{
    constexpr double kVP8NanosPerSecond = 1e9;
    constexpr double kVP8FallbackFrameRate = 30.0;  // as a playback without media answers
    constexpr double kVP8HighestFrameRate = 120.0;
    constexpr int kVP8RateMeasureFrames = 50;
    constexpr uint32_t kVP8FourCC = 0x30385056;  // "VP80"
    constexpr uint64_t kWebMTrackVideo = 1;
    constexpr uint64_t kWebMTrackAudio = 2;
    constexpr uint8_t kXiphThreePackets = 2;

    enum WebMReadResult
    {
        kWebMFrameRead = 0,
        kWebMEndOfStream = 1,
        kWebMReadError = -1,
    };

    bool VP8IsRemoteURL(const char* path)
    {
        // The scheme is compared without regard to case, so "FILE:" counts as local too.
        return IsVideoURL(path) && strncasecmp(path, "file:", 5) != 0;
    }

    // The codec ID without its two-character kind prefix when more follows.
    std::string VP8CodecName(const std::string& codecID, const char* prefix)
    {
        // "V_VP9" with the prefix "V_" gives "VP9"; a bare "V_" has nothing after the prefix and
        // is returned whole, so an error message still shows something.
        if (codecID.size() > 2 && codecID.compare(0, 2, prefix) == 0)
            return codecID.substr(2);
        return codecID;
    }
}  // namespace

namespace vp8_types
{
    // libwebm's reader over one provider (owned). The parser reads it sequentially; frames
    // are read later at their positions.
    class MorvaVP8Reader : public webm::Reader
    {
    public:
        explicit MorvaVP8Reader(VideoDataProvider* provider) : m_Provider(provider), m_Position(0) {}
        ~MorvaVP8Reader() override
        {
            if (m_Provider != nullptr)
                MORVA_DELETE(m_Provider, kMemVideo);
        }

        // A short read is reported as partial and a read of nothing as the end of the file, so the
        // parser can tell a truncated element from a finished stream. The position moves by what
        // was read, not by what was asked for.
        webm::Status Read(std::size_t count, std::uint8_t* buffer, std::uint64_t* actual) override
        {
            *actual = m_Provider != nullptr ? m_Provider->ReadAt(m_Position, count, buffer) : 0;
            m_Position += *actual;
            if (*actual == 0)
                return webm::Status(webm::Status::kEndOfFile);
            return webm::Status(*actual == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
        }
        webm::Status Skip(std::uint64_t count, std::uint64_t* actual) override
        {
            // Clamped to the end of the data. With 4 bytes left, a skip of 10 moves 4 and answers
            // partial; the next one moves nothing and answers end of file. That last answer is
            // what ends the skip loop in OnFrame on a truncated file.
            const uint64_t size = Length();
            const uint64_t left = m_Position < size ? size - m_Position : 0;
            *actual = count < left ? count : left;
            m_Position += *actual;
            if (*actual == 0)
                return webm::Status(webm::Status::kEndOfFile);
            return webm::Status(*actual == count ? webm::Status::kOkCompleted : webm::Status::kOkPartial);
        }
        std::uint64_t Position() const override { return m_Position; }

        // Exactly length bytes at position: 0, else -1.
        int ReadAt(int64_t position, int64_t length, void* buffer)
        {
            // Reads at an explicit position and leaves m_Position alone, so fetching frames does
            // not disturb the sequential cursor. A short read counts as a failure, since part of a
            // packet cannot be decoded as a whole one.
            if (position < 0 || length < 0 || m_Provider == nullptr)
                return -1;
            if (length == 0)
                return 0;
            return m_Provider->ReadAt((uint64_t)position, (uint64_t)length, buffer) == (uint64_t)length ? 0 : -1;
        }
        uint64_t Length() const { return m_Provider != nullptr ? m_Provider->GetSize() : 0; }

    private:
        VideoDataProvider* m_Provider;
        uint64_t m_Position;
    };
}  // namespace vp8_types

// One usable Vorbis track.
struct WebMVorbisTrack
{
    uint64_t trackNumber = 0;
    core::string language{kMemVideo};
    // The three headers take 0, 1 and 2, and audio packets count on from there. Restart leaves it
    // alone, so the numbers keep rising across seeks.
    int64_t packetCounter = 0;
    bool ready = false;
    bool enabled = true;
    // Backs the packet being decoded, which points into it, so it must not be resized until
    // libvorbis has taken the packet.
    dynamic_array<uint8_t> frameBytes{kMemVideo};
    // Interleaved samples waiting for ReadAudioSamples. They pile up until they are collected or
    // Restart drops them.
    dynamic_array<float> samples{kMemVideo};
    vorbis_info info;
    vorbis_comment comment;
    vorbis_dsp_state dsp;
    vorbis_block block;
    bool dspReady = false;
    bool blockReady = false;

    WebMVorbisTrack()
    {
        // The info and comment structures are set up unconditionally and are therefore cleared
        // unconditionally. The dsp state and the block have flags, since a bad header can end the
        // setup before either exists.
        vorbis_info_init(&info);
        vorbis_comment_init(&comment);
        memset(&dsp, 0, sizeof(dsp));
        memset(&block, 0, sizeof(block));
    }
    ~WebMVorbisTrack()
    {
        // Reverse order of setup: the block refers to the dsp state and the dsp state to the info,
        // so the info goes last.
        if (blockReady)
            vorbis_block_clear(&block);
        if (dspReady)
            vorbis_dsp_clear(&dsp);
        vorbis_comment_clear(&comment);
        vorbis_info_clear(&info);
    }
    void Restart()
    {
        // Makes the decoder forget the previous packet's overlap; otherwise the first samples
        // after a jump would be blended with sound from the old position. Samples queued before
        // the jump go too.
        if (dspReady)
            vorbis_synthesis_restart(&dsp);
        samples.clear();
    }
};

// What the container says of one track, kept as read. A zero size, display size, duration or rate
// stands for a value that was absent or zero, and the open code treats both alike.
struct WebMTrackRecord
{
    uint64_t number = 0;
    uint64_t type = 0;
    std::string codecID;
    std::vector<uint8_t> codecPrivate;
    std::string language;
    uint64_t defaultDuration = 0;
    double frameRate = 0.0;
    uint64_t width = 0, height = 0, displayWidth = 0, displayHeight = 0;
    uint64_t alphaMode = 0;
};

struct WebMFrameRange
{
    uint64_t position;
    uint64_t size;
};

// One block of the container. Its frames are the run [firstFrame, firstFrame + frameCount) of the
// shared frame list, so a laced block with three frames starting at 10 owns entries 10, 11 and 12.
// They share the block's one timestamp.
struct WebMBlockRecord
{
    uint64_t track = 0;
    int64_t timeNs = 0;
    uint32_t firstFrame = 0;
    uint32_t frameCount = 0;
    uint32_t cluster = 0;
    bool group = false;
    uint64_t additionOffset = 0;  // in the addition pool
    uint64_t additionSize = 0;
};

struct WebMClusterRecord
{
    uint64_t segmentPosition;  // relative to the segment's data, as cues name it
    // Index of the cluster's first block. The next cluster's firstBlock, or the end of the block
    // list, bounds it; an empty cluster has the same value as its successor.
    uint32_t firstBlock;
};

struct WebMCueRecord
{
    int64_t timeNs;
    uint64_t track;
    uint64_t clusterPosition;
    uint64_t blockNumber;  // 1-based inside its cluster
};

// The index of an open file together with the read cursor. It owns the reader, and through it the
// provider, as well as the audio tracks. The vectors are filled while parsing and then stay as
// they are; what moves during playback is the cursor and the audio queues.
struct WebMDemuxState
{
    vp8_types::MorvaVP8Reader* reader = nullptr;
    // One slot per audio track of the container, in file order. A track that could not be set up
    // leaves a null slot, so the indices callers use still match the file; code walking this list
    // has to check for null.
    dynamic_array<WebMVorbisTrack*> audioTracks{kMemVideo};
    std::vector<WebMTrackRecord> tracks;
    std::vector<WebMBlockRecord> blocks;
    std::vector<WebMFrameRange> frames;
    std::vector<WebMClusterRecord> clusters;
    std::vector<WebMCueRecord> cues;
    std::vector<uint8_t> additions;
    double durationNs = 0.0;
    // The cursor is this block plus blockFrameIndex, the next frame inside it. Code that sets one
    // by hand must set the other as well, or a jump would begin partway into a laced block.
    size_t currentBlock = 0;
    uint32_t blockFrameIndex = 0;
    uint64_t videoTrack = 0;
    int64_t lastTimestamp = 0;
    // Filled by SuspendAudio and consumed by RestoreAudio. The pair must not nest: a second
    // suspend before the restore would record the tracks as disabled, and they would stay so.
    dynamic_array<uint8_t> savedEnabled{kMemVideo};

    ~WebMDemuxState()
    {
        for (WebMVorbisTrack* track : audioTracks)
            if (track != nullptr)
                MORVA_DELETE(track, kMemVideo);
        if (reader != nullptr)
            MORVA_DELETE(reader, kMemVideo);
    }

    WebMVorbisTrack* FindAudioTrack(uint64_t number)
    {
        for (WebMVorbisTrack* track : audioTracks)
            if (track != nullptr && track->trackNumber == number)
                return track;
        return nullptr;
    }

    void DecodeAudioBlock(const WebMBlockRecord& block);
    int ReadNextVideoFrame(dynamic_array<uint8_t>& frame, dynamic_array<uint8_t>& alpha);
    void SuspendAudio();
    void RestoreAudio();
    void Rewind()
    {
        currentBlock = 0;
        blockFrameIndex = 0;
        lastTimestamp = 0;
    }
};

namespace
{
    // Builds the index while libwebm's parser walks the file.
    class WebMIndexer : public webm::Callback
    {
    public:
        explicit WebMIndexer(WebMDemuxState& state) : m_State(state) {}

        bool sawEbml = false;
        bool sawSegment = false;
        bool sawTracks = false;

        webm::Status OnEbml(const webm::ElementMetadata&, const webm::Ebml& ebml) override
        {
            // A document type other than these two leaves sawEbml false, so OpenProvider reports
            // it as a header that could not be read.
            const std::string& type = ebml.doc_type.value();
            if (type != "webm" && type != "matroska")
                return webm::Status(webm::Status::kInvalidElementValue);
            sawEbml = true;
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnSegmentBegin(const webm::ElementMetadata& metadata, webm::Action* action) override
        {
            if (!sawEbml)
                return webm::Status(webm::Status::kInvalidElementId);
            sawSegment = true;
            // Cues name clusters relative to the first byte after the segment's header. With the
            // segment element at 40 and a 12-byte header the base is 52, and a cluster found at
            // 552 is stored as 500.
            m_SegmentData = metadata.position + metadata.header_size;
            *action = webm::Action::kRead;
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnInfo(const webm::ElementMetadata&, const webm::Info& info) override
        {
            // The scale is the number of nanoseconds in one tick. A duration of 5000 ticks at
            // 1000000 gives 5e9 ns, or five seconds. Block and cue times use the same scale, so it
            // has to be known before they arrive.
            m_TimecodeScale = info.timecode_scale.value();
            m_State.durationNs = info.duration.is_present() ? info.duration.value() * (double)m_TimecodeScale : 0.0;
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnTrackEntry(const webm::ElementMetadata&, const webm::TrackEntry& entry) override
        {
            sawTracks = true;
            WebMTrackRecord track;
            track.number = entry.track_number.value();
            track.type = (uint64_t)entry.track_type.value();
            track.codecID = entry.codec_id.value();
            track.codecPrivate = entry.codec_private.value();
            track.language = entry.language.is_present() ? entry.language.value() : std::string();
            track.defaultDuration = entry.default_duration.value();
            if (entry.video.is_present())
            {
                const webm::Video& video = entry.video.value();
                track.frameRate = video.frame_rate.value();
                track.width = video.pixel_width.value();
                track.height = video.pixel_height.value();
                track.displayWidth = video.display_width.is_present() ? video.display_width.value() : 0;
                track.displayHeight = video.display_height.is_present() ? video.display_height.value() : 0;
                track.alphaMode = video.alpha_mode.value();
            }
            m_State.tracks.push_back(track);
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnClusterBegin(const webm::ElementMetadata& metadata, const webm::Cluster& cluster, webm::Action* action) override
        {
            // Block times are offsets from the cluster's, so this is kept for BeginBlock. The
            // cluster is recorded before its blocks, which makes the current block count the index
            // of its first one.
            m_ClusterTimecode = cluster.timecode.value();
            m_State.clusters.push_back({metadata.position - m_SegmentData, (uint32_t)m_State.blocks.size()});
            *action = webm::Action::kRead;
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnSimpleBlockBegin(const webm::ElementMetadata&, const webm::SimpleBlock& block, webm::Action* action) override
        {
            BeginBlock(block, false);
            *action = webm::Action::kRead;
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnSimpleBlockEnd(const webm::ElementMetadata&, const webm::SimpleBlock&) override
        {
            // Stored at the end rather than at the beginning, because OnFrame raises
            // m_Block.frameCount in between.
            m_State.blocks.push_back(m_Block);
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnBlockBegin(const webm::ElementMetadata&, const webm::Block& block, webm::Action* action) override
        {
            BeginBlock(block, true);
            *action = webm::Action::kRead;
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnBlockEnd(const webm::ElementMetadata&, const webm::Block&) override
        {
            m_State.blocks.push_back(m_Block);
            // The alpha additions belong to the surrounding group and are seen when the group
            // ends, after the block was stored. This remembers which record they go to; being
            // index + 1, it leaves 0 free to mean none.
            m_GroupBlock = m_State.blocks.size();
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnBlockGroupEnd(const webm::ElementMetadata&, const webm::BlockGroup& group) override
        {
            if (m_GroupBlock == 0 || !group.additions.is_present())
                return webm::Status(webm::Status::kOkCompleted);
            // The first addition that has data is taken and the others are passed over. Its bytes
            // are appended to the shared pool and the block keeps offset and size, since a pointer
            // would go stale when the pool grows.
            for (const webm::Element<webm::BlockMore>& more : group.additions.value().block_mores)
            {
                const std::vector<uint8_t>& data = more.value().data.value();
                if (data.empty())
                    continue;
                WebMBlockRecord& block = m_State.blocks[m_GroupBlock - 1];
                block.additionOffset = m_State.additions.size();
                block.additionSize = data.size();
                m_State.additions.insert(m_State.additions.end(), data.begin(), data.end());
                break;
            }
            m_GroupBlock = 0;
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnFrame(const webm::FrameMetadata& metadata, webm::Reader* reader, std::uint64_t* remaining) override
        {
            // Notes where the frame lies and steps over its bytes, so indexing does not hold the
            // media in memory. The loop is needed because a skip may be partial, and libwebm
            // expects nothing to remain when the callback answers completed.
            m_State.frames.push_back({metadata.position, metadata.size});
            ++m_Block.frameCount;
            while (*remaining > 0)
            {
                uint64_t skipped = 0;
                const webm::Status status = reader->Skip(*remaining, &skipped);
                *remaining -= skipped;
                if (status.code != webm::Status::kOkCompleted && status.code != webm::Status::kOkPartial)
                    return status;
            }
            return webm::Status(webm::Status::kOkCompleted);
        }
        webm::Status OnCuePoint(const webm::ElementMetadata&, const webm::CuePoint& point) override
        {
            const int64_t time = (int64_t)(point.time.value() * m_TimecodeScale);
            for (const webm::Element<webm::CueTrackPositions>& positions : point.cue_track_positions)
                m_State.cues.push_back({time, positions.value().track.value(), positions.value().cluster_position.value(),
                                        positions.value().block_number.value()});
            return webm::Status(webm::Status::kOkCompleted);
        }

    private:
        void BeginBlock(const webm::Block& block, bool group)
        {
            m_Block = WebMBlockRecord();
            m_Block.track = block.track_number;
            // The block's offset is signed and may be negative, hence the signed arithmetic. A
            // cluster at 2000 with a block at -7 and a scale of 1000000 gives 1993000000 ns.
            m_Block.timeNs = ((int64_t)m_ClusterTimecode + block.timecode) * (int64_t)m_TimecodeScale;
            m_Block.firstFrame = (uint32_t)m_State.frames.size();
            m_Block.cluster = m_State.clusters.empty() ? 0 : (uint32_t)(m_State.clusters.size() - 1);
            m_Block.group = group;
        }

        WebMDemuxState& m_State;
        uint64_t m_SegmentData = 0;
        uint64_t m_TimecodeScale = 1000000;
        uint64_t m_ClusterTimecode = 0;
        WebMBlockRecord m_Block;
        size_t m_GroupBlock = 0;  // index + 1 of the group's block
    };

    // Builds a decoder from the headers in the track's private data, or returns null. Null is not
    // fatal to opening: the caller stores it as an empty slot and the file plays without that
    // track. The caller owns the result.
    WebMVorbisTrack* CreateWebMVorbisTrack(const WebMTrackRecord& record, int index, const char* path)
    {
        const bool vorbis = record.codecID.compare(0, 8, "A_VORBIS") == 0;
        const std::vector<uint8_t>& data = record.codecPrivate;
        // Three Xiph-laced headers, the first two sizes in one byte each; the third must
        // have bytes of its own.
        const size_t a = data.size() > 1 ? data[1] : 0, b = data.size() > 2 ? data[2] : 0;
        if (!vorbis || data.size() < 3 || data[0] != kXiphThreePackets || a == 0 || b == 0 || data.size() <= 3 + a + b)
        {
            ErrorString(Format("Error: Unsupported codec '%s' found in audio track %i of %s",
                               VP8CodecName(record.codecID, "A_").c_str(), index, path)
                            .c_str());
            return nullptr;
        }
        WebMVorbisTrack* track = MORVA_NEW(WebMVorbisTrack, kMemVideo)();
        track->trackNumber = record.number;
        track->language = record.language.c_str();
        // Byte 0 holds the packet count less one and bytes 1 and 2 the first two sizes; the third
        // header takes the rest. Sizes of 30 and 60 put the headers at offsets 3, 33 and 93, so
        // the data must be at least 94 bytes long.
        const uint8_t* headers[3] = {data.data() + 3, data.data() + 3 + a, data.data() + 3 + a + b};
        const size_t sizes[3] = {a, b, data.size() - 3 - a - b};
        bool ok = true;
        for (int i = 0; i < 3 && ok; ++i)
        {
            ogg_packet packet;
            memset(&packet, 0, sizeof(packet));
            packet.packet = const_cast<unsigned char*>(headers[i]);
            packet.bytes = (long)sizes[i];
            // libvorbis wants the identification header flagged as the beginning of the stream,
            // and the three headers in their fixed order: identification, comment, setup.
            packet.b_o_s = i == 0;
            packet.packetno = track->packetCounter++;
            if (i == 0 && vorbis_synthesis_idheader(&packet) != 1)
                ok = false;
            else if (vorbis_synthesis_headerin(&track->info, &track->comment, &packet) != 0)
                ok = false;
        }
        if (ok && vorbis_synthesis_init(&track->dsp, &track->info) == 0)
        {
            // Each flag is set once its own step has succeeded, so deleting a half-built track
            // below clears exactly the parts that exist.
            track->dspReady = true;
            track->blockReady = vorbis_block_init(&track->dsp, &track->block) == 0;
            track->ready = track->blockReady;
        }
        if (!track->ready)
        {
            MORVA_DELETE(track, kMemVideo);
            return nullptr;
        }
        return track;
    }
}  // namespace

// Decodes one block's packets and appends the result to its track's queue. Blocks of unknown or
// disabled tracks are dropped, so a track enabled later starts from the blocks still ahead. A
// failed read or a bad packet abandons the rest of this block; the following blocks are still
// tried.
void WebMDemuxState::DecodeAudioBlock(const WebMBlockRecord& block)
{
    WebMVorbisTrack* track = FindAudioTrack(block.track);
    if (track == nullptr || !track->enabled)
        return;
    const int channels = track->info.channels;
    for (uint32_t i = 0; i < block.frameCount; ++i)
    {
        const WebMFrameRange& range = frames[block.firstFrame + i];
        track->frameBytes.resize_without_fill((size_t)range.size);
        if (reader->ReadAt((int64_t)range.position, (int64_t)range.size, track->frameBytes.data()) != 0)
            return;
        ogg_packet packet;
        memset(&packet, 0, sizeof(packet));
        packet.packet = track->frameBytes.data();
        packet.bytes = (long)range.size;
        packet.packetno = ++track->packetCounter;
        if (vorbis_synthesis(&track->block, &packet) != 0 || vorbis_synthesis_blockin(&track->dsp, &track->block) != 0)
            return;
        float** pcm = nullptr;
        const int n = vorbis_synthesis_pcmout(&track->dsp, &pcm);
        // Normal for the first packet after setup or a restart: Vorbis overlaps neighbouring
        // packets, so that one primes the decoder and yields no samples.
        if (n <= 0)
            continue;
        const size_t start = track->samples.size();
        track->samples.resize_without_fill(start + (size_t)n * channels);
        float* out = track->samples.data() + start;
        // libvorbis gives one array per channel, while the queue is interleaved. Two channels and
        // three samples become L0 R0 L1 R1 L2 R2.
        for (int frame = 0; frame < n; ++frame)
            for (int channel = 0; channel < channels; ++channel)
                *out++ = pcm[channel][frame];
        // Tells libvorbis the samples were used; without it the next call would hand them out
        // again. The copy comes first because the arrays belong to the dsp state.
        if (vorbis_synthesis_read(&track->dsp, n) != 0)
            return;
    }
}

// Fetches one video frame, then keeps walking and decoding audio until the next video frame is
// due. The sound that goes with a picture is thus queued by the time the picture is returned.
// After the last video frame it runs through the remaining blocks and still answers
// kWebMFrameRead; the call after that answers kWebMEndOfStream.
int WebMDemuxState::ReadNextVideoFrame(dynamic_array<uint8_t>& frame, dynamic_array<uint8_t>& alpha)
{
    frame.clear();
    alpha.clear();
    bool read = false;
    for (;;)
    {
        if (currentBlock >= blocks.size())
            return read ? kWebMFrameRead : kWebMEndOfStream;
        const WebMBlockRecord& block = blocks[currentBlock];
        if (block.track == videoTrack && blockFrameIndex < block.frameCount)
        {
            // The following video frame was reached. The cursor stays on it, so the next call
            // begins here.
            if (read)
                return kWebMFrameRead;
            const WebMFrameRange& range = frames[block.firstFrame + blockFrameIndex];
            // Moved on before the read, so a call after a read error continues with the frame
            // behind the unreadable one.
            ++blockFrameIndex;
            frame.resize_without_fill((size_t)range.size);
            lastTimestamp = block.timeNs;
            if (reader->ReadAt((int64_t)range.position, (int64_t)range.size, frame.data()) != 0)
                return kWebMReadError;
            if (block.group && block.additionSize != 0)
            {
                alpha.resize_without_fill((size_t)block.additionSize);
                memcpy(alpha.data(), additions.data() + block.additionOffset, (size_t)block.additionSize);
            }
            read = true;
            // Goes round again on the same block. A laced block with frames left returns at once;
            // a finished one falls through to the cursor step below.
            continue;
        }
        if (block.track != videoTrack)
            DecodeAudioBlock(block);
        blockFrameIndex = 0;
        ++currentBlock;
    }
}

// Switches the tracks off so that blocks passed during a jump or a measurement are not decoded or
// queued. Must be followed by RestoreAudio, which also overrides changes made to enabled in the
// meantime.
void WebMDemuxState::SuspendAudio()
{
    savedEnabled.resize_without_fill(audioTracks.size());
    for (size_t i = 0; i < audioTracks.size(); ++i)
    {
        savedEnabled[i] = audioTracks[i] != nullptr && audioTracks[i]->enabled;
        if (audioTracks[i] != nullptr)
            audioTracks[i]->enabled = false;
    }
}

void WebMDemuxState::RestoreAudio()
{
    for (size_t i = 0; i < audioTracks.size() && i < savedEnabled.size(); ++i)
        if (audioTracks[i] != nullptr)
        {
            audioTracks[i]->enabled = savedEnabled[i] != 0;
            // Tracks coming back on are restarted, since the cursor has probably moved and their
            // overlap and queued samples belong to the old position.
            if (audioTracks[i]->enabled)
                audioTracks[i]->Restart();
        }
}

// The colour decoder and, for files with an alpha stream, a second VP8 decoder whose luma plane
// carries the alpha. The pictures are borrowed from the decoders and hold until the next decode or
// Destroy.
struct VP8Decoders
{
    vpx_codec_ctx_t video;
    vpx_codec_ctx_t alpha;
    bool videoReady = false;
    bool alphaReady = false;
    vpx_image_t* picture = nullptr;  // the last decoded picture, owned by the decoder
    vpx_image_t* alphaPicture = nullptr;

    // May be called repeatedly and after a partial setup: the flags say which contexts exist. The
    // picture pointers are dropped as well, because their memory goes with the contexts.
    void Destroy()
    {
        if (videoReady)
            vpx_codec_destroy(&video);
        if (alphaReady)
            vpx_codec_destroy(&alpha);
        videoReady = alphaReady = false;
        picture = alphaPicture = nullptr;
    }
};

// [SECTION] Open and close
VP8VideoMedia::VP8VideoMedia()
    : m_OpenCancelled(false), m_CurrentFrame(-1), m_CurrentTime(-1.0), m_FrameCount(-1), m_Width(0), m_Height(0), m_Mode(0),
      m_Open(false), m_Path(kMemVideo), m_Decoders(MORVA_NEW(VP8Decoders, kMemVideo)()), m_TrackWidth(0), m_TrackHeight(0),
      m_FourCC(0), m_FrameRate(0.0), m_DisplayWidth(0), m_DisplayHeight(0), m_SplitAlpha(false), m_Demux(nullptr),
      m_FrameData(kMemVideo), m_AlphaData(kMemVideo)
{
}

VP8VideoMedia::~VP8VideoMedia()
{
    Close();
    if (m_Demux != nullptr)
        MORVA_DELETE(m_Demux, kMemVideo);
    MORVA_DELETE(m_Decoders, kMemVideo);
}

bool VP8VideoMedia::Open(const char* path, char mode, const MediaAttributes* attributes)
{
    return OpenURL(path, 0, 0, mode, attributes);
}

bool VP8VideoMedia::OpenRange(const char* path, const char*, uint64_t offset, uint64_t size, char mode,
                              const MediaAttributes* attributes)
{
    return OpenURL(path, offset, size, mode, attributes);
}

bool VP8VideoMedia::OpenURL(const char* path, uint64_t offset, uint64_t size, char mode, const MediaAttributes* attributes)
{
    if (mode != kOpenForReading || path == nullptr)
        return false;
    const char* stripped = strncasecmp(path, "file://", 7) == 0 ? path + 7 : path;
    VideoDataProvider* provider = VP8IsRemoteURL(stripped) ? (VideoDataProvider*)MORVA_NEW(VideoDataWebProvider, kMemVideo)()
                                                           : (VideoDataProvider*)MORVA_NEW(VideoDataFileProvider, kMemVideo)();
    // A provider that cannot open reads nothing: the header parse reports it.
    provider->Open(stripped, offset, size);
    return OpenProvider(provider, stripped, attributes);
}

// Common exit for a failed open. Close returns early unless the media is marked open, so it is
// marked so first; that way a colour decoder created before the alpha decoder failed is destroyed,
// and the fields return to their closed state.
bool VP8VideoMedia::FailOpen()
{
    if (m_Demux != nullptr)
    {
        MORVA_DELETE(m_Demux, kMemVideo);
        m_Demux = nullptr;
    }
    m_Open = true;
    m_Mode = kOpenForReading;
    Close();
    return false;
}

bool VP8VideoMedia::OpenProvider(VideoDataProvider* provider, const char* path, const MediaAttributes* attributes)
{
    // The previous media goes first, so a failed open leaves nothing of it behind. The reader
    // takes the provider over a few lines below, after which the demux state frees it.
    Close();
    if (m_Demux != nullptr)
        MORVA_DELETE(m_Demux, kMemVideo);
    m_Path = path;
    m_Demux = MORVA_NEW(WebMDemuxState, kMemVideo)();
    m_Demux->reader = MORVA_NEW(vp8_types::MorvaVP8Reader, kMemVideo)(provider);

    WebMIndexer indexer(*m_Demux);
    webm::WebmParser parser;
    const webm::Status status = parser.Feed(&indexer, m_Demux->reader);
    const char* header = "Error: Unable to read movie header for %s\n\n%s";
    if (!indexer.sawEbml)
    {
        ErrorString(Format(header, m_Path.c_str(), "mkvparser::EBMLHeader::Parse() failed").c_str());
        return FailOpen();
    }
    if (!indexer.sawSegment)
    {
        ErrorString(Format(header, m_Path.c_str(), "mkvparser::Segment::CreateInstance() failed").c_str());
        return FailOpen();
    }
    // A parse error after the tracks were seen is tolerated: a file cut off partway plays up to
    // the blocks that were indexed. Without tracks, a parse that ended normally goes on to the
    // message about missing video instead.
    if (!indexer.sawTracks && !status.completed_ok())
    {
        ErrorString(Format(header, m_Path.c_str(), "mkvparser::Segment::Load() failed").c_str());
        return FailOpen();
    }

    const WebMTrackRecord* video = nullptr;
    std::vector<const WebMTrackRecord*> audio;
    for (const WebMTrackRecord& track : m_Demux->tracks)
    {
        // The first video track wins and later ones are ignored. These pointers lead into the
        // tracks vector, which must not grow while they are in use.
        if (track.type == kWebMTrackVideo && video == nullptr)
            video = &track;
        else if (track.type == kWebMTrackAudio)
            audio.push_back(&track);
    }
    if (video == nullptr)
    {
        ErrorString(Format("Error: No video tracks were found in %s", m_Path.c_str()).c_str());
        return FailOpen();
    }
    if (video->codecID.compare(0, 5, "V_VP8") != 0)
    {
        // The message is built before FailOpen, which deletes the record that video points to.
        ErrorString(Format("Error: Unsupported video codec '%s' found in %s", VP8CodecName(video->codecID, "V_").c_str(),
                           m_Path.c_str())
                        .c_str());
        return FailOpen();
    }
    m_Demux->videoTrack = video->number;
    m_FrameRate = video->frameRate;
    // The container's rate is preferred; failing that, it comes from the duration of one frame.
    // 40000000 ns gives 25 frames per second.
    if (m_FrameRate == 0.0 && video->defaultDuration >= 1)
        m_FrameRate = kVP8NanosPerSecond / (double)video->defaultDuration;
    m_FourCC = kVP8FourCC;
    m_TrackWidth = (int32_t)video->width;
    m_TrackHeight = (int32_t)video->height;
    m_DisplayWidth = (int32_t)video->displayWidth;
    m_DisplayHeight = (int32_t)video->displayHeight;
    const bool hasAlphaStream = video->alphaMode != 0;
    for (size_t i = 0; i < audio.size(); ++i)
        m_Demux->audioTracks.push_back(CreateWebMVorbisTrack(*audio[i], (int)i, m_Path.c_str()));
    m_Demux->Rewind();

    // Written as a negated comparison so that a rate that is not a number is measured as well.
    // Measuring needs videoTrack and the rewound cursor, so it has to come after both.
    if (!(m_FrameRate > 0.0) || m_FrameRate > kVP8HighestFrameRate)
        MeasureFrameRate();

    vpx_codec_dec_cfg_t config = {1, (unsigned int)m_TrackWidth, (unsigned int)m_TrackHeight};
    if (vpx_codec_dec_init(&m_Decoders->video, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
        return FailOpen();
    m_Decoders->videoReady = true;
    if (hasAlphaStream)
    {
        if (vpx_codec_dec_init(&m_Decoders->alpha, vpx_codec_vp8_dx(), &config, 0) != VPX_CODEC_OK)
            return FailOpen();
        m_Decoders->alphaReady = true;
    }

    const int requested = attributes != nullptr ? attributes->GetPixelFormat() : kVideoPixelOpaque;
    // Split alpha applies when the caller asks for an alpha format and the file has no alpha
    // stream of its own. A 1280 wide track is then shown as 640, its two halves being colour and
    // alpha. The decoded picture keeps the full track width, which DecodeReadFrame checks against.
    m_SplitAlpha = VideoPixelFormatHasAlpha(requested) && !hasAlphaStream;
    m_Width = (uint32_t)(m_SplitAlpha ? m_TrackWidth / 2 : m_TrackWidth);
    m_Height = (uint32_t)m_TrackHeight;

    // (duration + half a frame) × the rate's integer part, saturating.
    const double durationNs = m_Demux->durationNs > 0.0 ? m_Demux->durationNs : 0.0;
    // Half a frame is added so that a duration slightly short of a whole frame does not lose it.
    // Ten seconds at 25 gives (10000000000 + 20000000) * 25 / 1000000000 = 250.5, cut to 250. The
    // product needs 128 bits, because a huge duration times the rate overflows 64. With no
    // duration the count is 0, and SeekToFrame refuses each frame.
    const uint64_t half = m_FrameRate > 0.0 ? (uint64_t)(5e8 / m_FrameRate) : 0;
    const uint64_t wholeRate = m_FrameRate > 0.0 ? (uint64_t)m_FrameRate : 0;
    const unsigned __int128 product =
        ((unsigned __int128)(durationNs < 1.8e19 ? (uint64_t)durationNs : UINT64_C(18000000000000000000)) + half) * wholeRate /
        1000000000u;
    m_FrameCount = product > (unsigned __int128)INT64_MAX ? INT64_MAX : (int64_t)product;

    m_Attributes.SetSize(m_Width, m_Height);
    m_Attributes.SetDisplayRect(0, 0, (int32_t)m_Width, (int32_t)m_Height);
    m_Attributes.SetFrameRate((float)m_FrameRate);
    // How much a pixel is stretched for display: a 960 wide picture shown at 1280 gets 1.33. A
    // missing display size means square pixels.
    const float aspectX = m_DisplayWidth != 0 && m_Width != 0 ? (float)m_DisplayWidth / (float)m_Width : 1.0f;
    const float aspectY = m_DisplayHeight != 0 && m_Height != 0 ? (float)m_DisplayHeight / (float)m_Height : 1.0f;
    m_Attributes.SetPixelAspect(aspectX, aspectY);
    m_Attributes.SetFrameCount((uint64_t)m_FrameCount);
    m_Attributes.SetPixelFormat(m_SplitAlpha ? requested : (hasAlphaStream ? kVideoPixelAlpha : kVideoPixelOpaque));
    m_Attributes.SetAudioTrackCount((uint16_t)m_Demux->audioTracks.size());
    // Empty slots are passed over, so an unsupported track reports 0 channels and rate 0 while the
    // tracks after it keep their indices.
    for (uint16_t i = 0; i < m_Demux->audioTracks.size(); ++i)
        if (const WebMVorbisTrack* track = m_Demux->audioTracks[i])
        {
            m_Attributes.SetAudioChannelCount(i, (uint16_t)track->info.channels);
            m_Attributes.SetAudioSampleRate(i, (uint32_t)track->info.rate);
            m_Attributes.SetAudioLanguage(i, track->language);
        }

    m_Mode = kOpenForReading;
    m_Open = true;
    m_CurrentFrame = 0;
    m_CurrentTime = 0.0;
    return true;
}

// Estimates the rate from timestamps, over at most 50 frames or until one second is reached, then
// rewinds so that playback still starts at the beginning. With frames at 0, 40, 80 ms and so on,
// it stops after the one at 1000 ms: 26 frames read, the first nonzero time at index 1, so (26 - 1
// - 1) / 0.96 s = 25.
void VP8VideoMedia::MeasureFrameRate()
{
    m_Demux->SuspendAudio();
    int64_t frames = 0, firstIndex = -1;
    int64_t first = 0, last = 0;
    while (frames < kVP8RateMeasureFrames && m_Demux->lastTimestamp < (int64_t)kVP8NanosPerSecond)
    {
        if (m_Demux->ReadNextVideoFrame(m_FrameData, m_AlphaData) != kWebMFrameRead)
            break;
        last = m_Demux->lastTimestamp;
        // Counting starts at the first nonzero time, so leading frames stamped 0 do not enter the
        // estimate.
        if (firstIndex < 0 && last != 0)
        {
            firstIndex = frames;
            first = last;
        }
        ++frames;
    }
    double rate = 0.0;
    if (firstIndex >= 0 && last > first)
        rate = (double)(frames - firstIndex - 1) * kVP8NanosPerSecond / (double)(last - first);
    // Fewer than two distinct timestamps, or a rate out of range again: no usable rate.
    m_FrameRate = rate > 0.0 && rate <= kVP8HighestFrameRate ? rate : kVP8FallbackFrameRate;
    m_Demux->Rewind();
    m_Demux->RestoreAudio();
}

// Does nothing on a closed media, so it can be called repeatedly. Deleting the demux state also
// frees the reader, the provider and the audio tracks with their queued samples.
bool VP8VideoMedia::Close()
{
    if (!m_Open)
        return true;
    if (m_Mode == kOpenForReading)
    {
        m_Decoders->Destroy();
        if (m_Demux != nullptr)
        {
            MORVA_DELETE(m_Demux, kMemVideo);
            m_Demux = nullptr;
        }
    }
    // A fresh object is the source, which puts every value back to its default and empties the
    // track list.
    m_Attributes.CopyFrom(VP8MediaAttributes());
    m_CurrentFrame = 0;
    m_CurrentTime = 0.0;
    m_FrameCount = -1;
    m_Open = false;
    return true;
}

// [SECTION] Time and frames
double VP8VideoMedia::GetDuration()
{
    // Follows from the frame count and the rate rather than from the container's duration, so it
    // agrees with GetFrameTime: 250 frames at 25 give 10 seconds.
    const float rate = m_Attributes.GetFrameRate();
    return rate > 0.0f ? (double)m_FrameCount / rate : 0.0;
}

void VP8VideoMedia::GetFrameRange(int64_t& first, int64_t& last)
{
    // The upper end is the frame count itself, one past the highest frame SeekToFrame accepts; it
    // is -1 while closed.
    first = 0;
    last = m_FrameCount;
}

int64_t VP8VideoMedia::GetFrameForTime(double seconds)
{
    // Rounds to the nearest frame, so a time from GetFrameTime leads back to its frame despite
    // floating-point error. At 25 frames per second 0.05 s gives frame 1 and 0.07 s gives frame 2.
    return (int64_t)(seconds * m_Attributes.GetFrameRate() + 0.5);
}

double VP8VideoMedia::GetFrameTime(int64_t frame)
{
    const float rate = m_Attributes.GetFrameRate();
    return rate > 0.0f ? (double)frame / rate : 0.0;
}

void VP8VideoMedia::AdvanceFrame()
{
    const float rate = m_Attributes.GetFrameRate();
    m_CurrentFrame += 1;
    m_CurrentTime += rate > 0.0f ? 1.0 / rate : 0.0;
}

void VP8VideoMedia::EnableAudioTrack(uint16_t track, bool enable)
{
    // Takes effect for blocks read from now on. Samples already queued stay, and blocks passed
    // while the track was off are not decoded afterwards.
    if (m_Demux != nullptr && track < m_Demux->audioTracks.size() && m_Demux->audioTracks[track] != nullptr)
        m_Demux->audioTracks[track]->enabled = enable;
}

bool VP8VideoMedia::ReadAudioSamples(uint16_t track, dynamic_array<float>& samples)
{
    if (!IsOpenForReading() || track >= m_Demux->audioTracks.size() || m_Demux->audioTracks[track] == nullptr)
        return false;
    dynamic_array<float>& decoded = m_Demux->audioTracks[track]->samples;
    // Hands the whole queue over without copying, and the caller's old buffer becomes the new
    // queue. It is cleared so its former contents are not returned as sound next time. An empty
    // queue still answers true.
    samples.swap(decoded);
    decoded.clear();
    return true;
}

// [SECTION] Decoding
bool VP8VideoMedia::DecodeReadFrame(bool withAlpha)
{
    VP8Decoders& d = *m_Decoders;
    // Reset first so that a failure below cannot leave a pointer to a picture the decoder has
    // since replaced.
    d.picture = nullptr;
    d.alphaPicture = nullptr;
    if (vpx_codec_decode(&d.video, m_FrameData.data(), (unsigned int)m_FrameData.size(), nullptr, 0) != VPX_CODEC_OK)
        return false;
    vpx_codec_iter_t iterator = nullptr;
    d.picture = vpx_codec_get_frame(&d.video, &iterator);
    // The pictures' sizes come from the bitstream; the images were made from the header's.
    if (d.picture == nullptr || (int32_t)d.picture->d_w != m_TrackWidth || (int32_t)d.picture->d_h != m_TrackHeight)
    {
        d.picture = nullptr;
        return false;
    }
    if (!withAlpha || !d.alphaReady)
        return true;
    if (vpx_codec_decode(&d.alpha, m_AlphaData.data(), (unsigned int)m_AlphaData.size(), nullptr, 0) != VPX_CODEC_OK)
        return false;
    // The iterator belongs to one decoder's list of pictures and must start from null for the
    // other.
    iterator = nullptr;
    d.alphaPicture = vpx_codec_get_frame(&d.alpha, &iterator);
    if (d.alphaPicture == nullptr || d.alphaPicture->d_w != d.picture->d_w || d.alphaPicture->d_h != d.picture->d_h)
    {
        d.alphaPicture = nullptr;
        return false;
    }
    return true;
}

namespace
{
    // A plane read bottom row first: its last row, and the stride negated. The chroma planes
    // have (height + 1) / 2 rows; libvpx's own flip takes height / 2, a row short for odd
    // heights.
    const uint8_t* LastVideoPlaneRow(const vpx_image_t* picture, int plane, int32_t& stride)
    {
        const unsigned shift = plane == VPX_PLANE_Y ? 0u : picture->y_chroma_shift;
        // Rounds up: a height of 5 with chroma halved gives (5 + 2 - 1) >> 1 = 3 rows, so reading
        // starts at row 2. For luma the shift is 0 and the result is the height.
        const unsigned rows = (picture->d_h + (1u << shift) - 1) >> shift;
        stride = -picture->stride[plane];
        return picture->planes[plane] + (intptr_t)(rows > 0 ? rows - 1 : 0) * picture->stride[plane];
    }
}  // namespace

// Decodes the next frame into image and reports its number and time. At the end of the stream the
// image is left untouched, yet the position advances and the answer is true, so true alone does
// not mean a new picture.
bool VP8VideoMedia::DecodeNextFrameRGBA(ImageView* image, VideoFrameInfo* info)
{
    if (!IsOpenForReading() || image == nullptr)
        return false;
    const int result = m_Demux->ReadNextVideoFrame(m_FrameData, m_AlphaData);
    if (result == kWebMReadError)
        return false;
    if (result == kWebMFrameRead)
    {
        // The destination must lie inside the picture: the conversion reads its size.
        if (image->GetWidth() > (int)m_Width || image->GetHeight() > (int)m_Height || image->GetRowBytes() < image->GetWidth() * 4)
            return false;
        if (!DecodeReadFrame(true))
            return false;
        const vpx_image_t* picture = m_Decoders->picture;
        YCbCrConverter converter;
        // Starting at the last row with negative strides makes the converter write the picture
        // bottom row first without a separate flip.
        converter.y = LastVideoPlaneRow(picture, VPX_PLANE_Y, converter.yStride.stride);
        converter.cb = LastVideoPlaneRow(picture, VPX_PLANE_U, converter.cbStride.stride);
        converter.cr = LastVideoPlaneRow(picture, VPX_PLANE_V, converter.crStride.stride);
        // Bottom row first, an odd height's last luma row has its chroma row to itself.
        converter.chromaRowPhase = picture->y_chroma_shift != 0 && (picture->d_h & 1) != 0 ? 1 : 0;
        converter.alphaMode = VideoPixelFormatHasAlpha(m_Attributes.GetPixelFormat()) && m_SplitAlpha ? kYCbCrSplitAlpha : kYCbCrNoAlpha;
        if (const vpx_image_t* alpha = m_Decoders->alphaPicture)
        {
            // Replaces the mode chosen above. The two cannot compete, since split alpha is set up
            // for files without an alpha stream, and alphaPicture needs one.
            converter.alpha = LastVideoPlaneRow(alpha, VPX_PLANE_Y, converter.alphaStride.stride);
            converter.alphaMode = kYCbCrSeparateAlpha;
        }
        ConvertYCbCrToRGBA(converter, *image);
    }
    if (info != nullptr)
    {
        // Filled before AdvanceFrame, so it describes the frame just decoded and not the one to
        // come.
        info->frame = m_CurrentFrame;
        info->time = m_CurrentTime;
    }
    AdvanceFrame();
    return true;
}

namespace
{
    // rows × width bytes of a plane into a one-byte image at x, bottom row first, clipped.
    void CopyVideoPlaneFlipped(const uint8_t* plane, int stride, int width, int height, const ImageView& image, int x)
    {
        // An offset beyond the row means there is no room for this plane, and it is left out. This
        // happens to the alpha plane when the luma image is no wider than the picture.
        if (image.IsEmpty() || x >= image.GetRowBytes())
            return;
        const int columns = width < image.GetRowBytes() - x ? width : image.GetRowBytes() - x;
        const int rows = height < image.GetHeight() ? height : image.GetHeight();
        // Row 0 of the image takes the plane's last row. An image of 240 rows given a 480-row
        // plane receives plane rows 479 down to 240.
        for (int row = 0; row < rows; ++row)
            memcpy(image.GetRowPtr(row) + x, plane + (intptr_t)(height - 1 - row) * stride, (size_t)columns);
    }
}  // namespace

bool VP8VideoMedia::DecodeNextFramePlanes(ImageView* y, ImageView* cb, ImageView* cr, VideoFrameInfo* info)
{
    if (!IsOpenForReading())
        return false;
    const int result = m_Demux->ReadNextVideoFrame(m_FrameData, m_AlphaData);
    if (result == kWebMReadError)
        return false;
    if (result == kWebMFrameRead)
    {
        const bool copy = y != nullptr && cb != nullptr && cr != nullptr;
        // The colour frame is decoded even when there is nowhere to copy it, because later VP8
        // frames are predicted from it.
        if (!DecodeReadFrame(copy))
            return false;
        if (copy)
        {
            const vpx_image_t* picture = m_Decoders->picture;
            const int width = (int)picture->d_w, height = (int)picture->d_h;
            CopyVideoPlaneFlipped(picture->planes[VPX_PLANE_Y], picture->stride[VPX_PLANE_Y], width, height, *y, 0);
            // The alpha goes to the right of the luma in the same image: for a picture 640 wide,
            // luma fills bytes 0 to 639 of a row and alpha begins at 640.
            if (const vpx_image_t* alpha = m_Decoders->alphaPicture)
                CopyVideoPlaneFlipped(alpha->planes[VPX_PLANE_Y], alpha->stride[VPX_PLANE_Y], width, height, *y, width);
            // Halved sizes round up, so a width of 641 has 321 chroma columns.
            const int chromaWidth = picture->x_chroma_shift != 0 ? (width + 1) >> picture->x_chroma_shift : width;
            const int chromaHeight = picture->y_chroma_shift != 0 ? (height + 1) >> picture->y_chroma_shift : height;
            CopyVideoPlaneFlipped(picture->planes[VPX_PLANE_U], picture->stride[VPX_PLANE_U], chromaWidth, chromaHeight, *cb, 0);
            CopyVideoPlaneFlipped(picture->planes[VPX_PLANE_V], picture->stride[VPX_PLANE_V], chromaWidth, chromaHeight, *cr, 0);
        }
    }
    if (info != nullptr)
    {
        info->frame = m_CurrentFrame;
        info->time = m_CurrentTime;
    }
    AdvanceFrame();
    return true;
}

// [SECTION] Moving the position
bool VP8VideoMedia::SeekToFrame(int64_t frame)
{
    if (!IsOpenForReading() || frame < 0 || frame >= m_FrameCount)
        return false;
    // Already there: the decoder state and the queued audio are kept, whereas a real seek would
    // restart the audio.
    if (frame == m_CurrentFrame)
        return true;
    WebMDemuxState& demux = *m_Demux;
    if (demux.cues.empty())
        return false;
    // Frames count from the first video block, which muxers often put a few milliseconds
    // in (after the audio's first packets): frame f is that far past it.
    size_t firstVideoBlock = 0;
    while (firstVideoBlock < demux.blocks.size() && demux.blocks[firstVideoBlock].track != demux.videoTrack)
        ++firstVideoBlock;
    if (firstVideoBlock == demux.blocks.size())
        return false;
    const int64_t firstVideoNs = demux.blocks[firstVideoBlock].timeNs;
    // With the first video block at 7 ms and 25 frames per second, frame 50 lies at 2.007 s.
    const int64_t target = firstVideoNs + (int64_t)(GetFrameTime(frame) * kVP8NanosPerSecond);
    // The last cue of the video track at or before the target; before every cue, the start
    // of the stream (a key frame: decoding begins there).
    const WebMCueRecord* cue = nullptr;
    for (const WebMCueRecord& c : demux.cues)
        if (c.track == demux.videoTrack && c.timeNs <= target && (cue == nullptr || c.timeNs >= cue->timeNs))
            cue = &c;
    size_t entry = firstVideoBlock;
    if (cue != nullptr)
    {
        size_t cluster = 0;
        // Exact match on the position relative to the segment, the form in which OnClusterBegin
        // stored it. A cue that names no indexed cluster makes the seek fail with the cursor still
        // where it was.
        while (cluster < demux.clusters.size() && demux.clusters[cluster].segmentPosition != cue->clusterPosition)
            ++cluster;
        if (cluster == demux.clusters.size() || cue->blockNumber == 0)
            return false;
        const size_t end = cluster + 1 < demux.clusters.size() ? demux.clusters[cluster + 1].firstBlock : demux.blocks.size();
        // The cue's block number counts from 1: with firstBlock 120 and number 3 the entry is
        // block 122. It has to lie before the next cluster's first block.
        entry = demux.clusters[cluster].firstBlock + (size_t)(cue->blockNumber - 1);
        if (entry >= end)
            return false;
    }
    const int64_t keyTime = demux.blocks[entry].timeNs;

    demux.SuspendAudio();
    // From here on the cursor has moved, so the checks that can refuse the seek all come earlier.
    demux.currentBlock = entry;
    demux.blockFrameIndex = 0;
    // A stream's own times say how far to skip; its end or a fault ends the skip however far
    // they said (a hostile file's times asked for billions of frames past its last block).
    const int64_t skip = GetFrameForTime((double)(target - keyTime) / kVP8NanosPerSecond);
    for (int64_t i = 0; i < skip; ++i)
    {
        if (demux.ReadNextVideoFrame(m_FrameData, m_AlphaData) != kWebMFrameRead)
            break;
        // Decoded for the decoder's reference pictures, not for display. With the key block 0.4 s
        // before the target at 25, ten frames are passed and the wanted one is next to be read. A
        // picture that fails to decode does not stop the skip.
        DecodeReadFrame(true);
    }
    m_CurrentTime = GetFrameTime(frame);
    m_CurrentFrame = frame;
    demux.RestoreAudio();
    return true;
}

bool VP8VideoMedia::SeekToFrameAndDecode(int64_t frame, ImageView* image)
{
    // On success the position is one past the requested frame, because decoding advances it.
    return SeekToFrame(frame) && DecodeNextFrameRGBA(image);
}

bool VP8VideoMedia::SeekToTimeAndDecode(double seconds, ImageView* image)
{
    return SeekToTime(seconds) && DecodeNextFrameRGBA(image);
}

bool VP8VideoMedia::SkipFrames(int64_t count)
{
    // Returns before the audio is touched, so queued samples survive a skip of nothing.
    if (count == 0)
        return true;
    if (!IsOpenForReading())
        return false;
    m_Demux->SuspendAudio();
    bool ok = true;
    for (int64_t i = 0; i < count; ++i)
    {
        const int result = m_Demux->ReadNextVideoFrame(m_FrameData, m_AlphaData);
        if (result == kWebMReadError)
        {
            ok = false;
            break;
        }
        // Skipped frames still go through the decoder, as the frame after them may refer to them.
        // Past the end of the stream nothing is decoded, but the position goes on counting.
        if (result == kWebMFrameRead)
            DecodeReadFrame(true);
        AdvanceFrame();
    }
    m_Demux->RestoreAudio();
    return ok;
}

bool VP8VideoMedia::RestartAtBeginning()
{
    if (!IsOpenForReading())
        return false;
    WebMDemuxState& demux = *m_Demux;
    size_t first = 0;
    // Goes to the first video block instead of calling Rewind, so audio blocks lying ahead of it
    // are not replayed. Unlike SeekToFrame this needs no cues.
    while (first < demux.blocks.size() && demux.blocks[first].track != demux.videoTrack)
        ++first;
    if (first == demux.blocks.size())
        return false;
    demux.currentBlock = first;
    demux.blockFrameIndex = 0;
    m_CurrentFrame = 0;
    m_CurrentTime = 0.0;
    // Disabled tracks are restarted too, so one enabled later does not begin with overlap or
    // samples from before the restart.
    for (WebMVorbisTrack* track : demux.audioTracks)
        if (track != nullptr)
            track->Restart();
    return true;
}
