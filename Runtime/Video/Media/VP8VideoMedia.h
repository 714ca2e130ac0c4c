#pragma once
// VP8VideoMedia: the engine's own decoder of media kind 4, WebM files with VP8 video (an
// optional second VP8 stream in the blocks' additions carries alpha) and any number of
// Vorbis audio tracks. The container is indexed once at open with libwebm's parser (tracks,
// every block with its frames' byte ranges and alpha addition, cue points); frames are read
// lazily through the reader, decoded with libvpx and converted on the processor or copied
// out as planes. Vorbis tracks decode with libvorbis as their blocks pass by the video
// frames; the playback takes the samples with ReadAudioSamples.
//
// Rate: the track's, else 1e9 / its default duration, else measured from up to 50 frames of
// the first second; no usable rate gives 30. Frame count: (duration + 5e8 / rate) × the
// rate's integer part / 1e9, saturating.
//
// Messages (errors, the path as an argument): "Error: Unable to read movie header for %s..."
// (three forms), "Error: No video tracks were found in %s", "Error: Unsupported video codec
// '%s' found in %s", "Error: Unsupported codec '%s' found in audio track %i of %s".
//
// One thread at a time (see VideoClipMedia).

#include <stdint.h>

#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Video/Media/MediaAttributes.h"
#include "Runtime/Video/Media/VideoClipMedia.h"

class VideoDataProvider;
struct WebMDemuxState;
struct VP8Decoders;

class VP8VideoMedia : public VideoClipMedia
{
public:
    VP8VideoMedia();
    ~VP8VideoMedia() override;

    MediaAttributes& GetAttributes() override { return m_Attributes; }
    void EnableAudioTrack(uint16_t track, bool enable) override;
    using VideoClipMedia::DecodeNextFrameRGBA;
    bool ReadAudioSamples(uint16_t track, dynamic_array<float>& samples) override;
    bool SeekToTime(double seconds) override { return SeekToFrame(GetFrameForTime(seconds)); }
    bool SeekToFrame(int64_t frame) override;
    bool SeekToFrameAndDecode(int64_t frame, ImageView* image) override;
    bool SeekToTimeAndDecode(double seconds, ImageView* image) override;
    double GetDuration() override;
    int64_t GetFrameCount() override { return m_FrameCount; }
    void GetFrameRange(int64_t& first, int64_t& last) override;
    int64_t GetFrameForTime(double seconds) override;
    double GetFrameTime(int64_t frame) override;
    const char* GetPath() override { return m_Path.c_str(); }
    bool Open(const char* path, char mode, const MediaAttributes* attributes) override;
    bool OpenURL(const char* path, uint64_t offset, uint64_t size, char mode, const MediaAttributes* attributes) override;
    bool OpenRange(const char* path, const char* assetPath, uint64_t offset, uint64_t size, char mode,
                   const MediaAttributes* attributes) override;
    bool Close() override;
    bool DecodeNextFrameRGBA(ImageView* image, VideoFrameInfo* info) override;
    bool DecodeNextFramePlanes(ImageView* y, ImageView* cb, ImageView* cr, VideoFrameInfo* info) override;
    bool SkipFrames(int64_t count) override;
    bool RestartAtBeginning() override;
    void CancelOpen() override { m_OpenCancelled = true; }
    bool IsOpenCancelled() override { return m_OpenCancelled; }
    bool HasSeparateChromaPlanes() override { return true; }
    bool SupportsTextureOutput() override { return false; }

    // Tests and the fuzz target: open over a provider the media takes (a range already).
    bool OpenProvider(VideoDataProvider* provider, const char* path, const MediaAttributes* attributes) override;
    uint32_t GetWidth() const { return m_Width; }
    uint32_t GetHeight() const { return m_Height; }
    int64_t GetCurrentFrame() const { return m_CurrentFrame; }

private:
    bool IsOpenForReading() const { return m_Open && m_Mode == kOpenForReading; }
    bool FailOpen();
    void MeasureFrameRate();
    void AdvanceFrame();
    // Decodes the frame data just read (and its alpha with an alpha decoder); false on a
    // failure or a picture of another size.
    bool DecodeReadFrame(bool withAlpha);

    bool m_OpenCancelled;
    int64_t m_CurrentFrame;
    double m_CurrentTime;
    int64_t m_FrameCount;
    uint32_t m_Width;
    uint32_t m_Height;
    VP8MediaAttributes m_Attributes;
    char m_Mode;
    bool m_Open;
    core::string m_Path;
    VP8Decoders* m_Decoders;
    int32_t m_TrackWidth;
    int32_t m_TrackHeight;
    uint32_t m_FourCC;
    double m_FrameRate;
    int32_t m_DisplayWidth;
    int32_t m_DisplayHeight;
    bool m_SplitAlpha;
    WebMDemuxState* m_Demux;
    dynamic_array<uint8_t> m_FrameData;
    dynamic_array<uint8_t> m_AlphaData;
};
