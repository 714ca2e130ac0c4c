#pragma once
// VideoClipMedia: a demuxer and decoder of one source that the clip playback pulls frames
// from on its decoder threads. A media is opened ('r'), then delivers frames strictly in
// order, as RGBA pixels or as Y, Cb and Cr planes, and keeps the decoded audio of each
// enabled track for the playback to take. Seeking, skipping and restarting move the position.
//
// One thread uses a media at a time (the playback's lock, or the background open); no locks.

#include <stdint.h>

#include "Runtime/Core/Utilities/DynamicArray.h"

class ImageView;
class MediaAttributes;
class Texture;
class VideoDataProvider;

// What a decode delivered: the frame's index and time.
struct VideoFrameInfo
{
    int64_t frame = 0;
    double time = 0.0;
};

class VideoMedia
{
public:
    virtual ~VideoMedia() {}
};

class VideoClipMedia : public VideoMedia
{
public:
    enum : char
    {
        kOpenForReading = 'r',
    };

    virtual MediaAttributes& GetAttributes() = 0;
    virtual void EnableAudioTrack(uint16_t track, bool enable) = 0;
    virtual bool DecodeNextFrameRGBA(ImageView* image) { return DecodeNextFrameRGBA(image, nullptr); }
    // Exchanges the track's decoded interleaved samples with samples (which comes back empty
    // on the track's side); false for a track that does not exist or a closed media.
    virtual bool ReadAudioSamples(uint16_t track, dynamic_array<float>& samples) = 0;
    virtual bool SeekToTime(double seconds) = 0;
    virtual bool SeekToFrame(int64_t frame) = 0;
    virtual bool SeekToFrameAndDecode(int64_t frame, ImageView* image) = 0;
    virtual bool SeekToTimeAndDecode(double seconds, ImageView* image) = 0;
    virtual double GetDuration() = 0;
    virtual int64_t GetFrameCount() = 0;
    virtual void GetFrameRange(int64_t& first, int64_t& last) = 0;
    virtual int64_t GetFrameForTime(double seconds) = 0;
    virtual double GetFrameTime(int64_t frame) = 0;
    virtual const char* GetPath() = 0;
    virtual bool Open(const char* path, char mode, const MediaAttributes* attributes) = 0;
    virtual bool OpenURL(const char* path, uint64_t offset, uint64_t size, char mode, const MediaAttributes* attributes) = 0;
    virtual bool OpenRange(const char* path, const char* assetPath, uint64_t offset, uint64_t size, char mode,
                           const MediaAttributes* attributes) = 0;
    virtual bool Close() = 0;
    virtual bool DecodeNextFrameRGBA(ImageView* image, VideoFrameInfo* info) = 0;
    virtual bool DecodeNextFramePlanes(ImageView* y, ImageView* cb, ImageView* cr, VideoFrameInfo* info) = 0;
    virtual bool SkipFrames(int64_t count) = 0;
    virtual bool RestartAtBeginning() = 0;
    virtual void CancelOpen() = 0;
    virtual bool IsOpenCancelled() = 0;
    // Opens over a provider the media takes (a finished download's bytes); false when the
    // media reads no other source than paths.
    virtual bool OpenProvider(VideoDataProvider* provider, const char* path, const MediaAttributes* attributes);
    virtual bool HasSeparateChromaPlanes() = 0;
    virtual bool SupportsTextureOutput() = 0;

    // [SECTION] A media that presents frames itself (SupportsTextureOutput; none here): what
    // the texture output asks of it. The defaults answer for a media without frames of its own.
    virtual bool TextureOutputNeedsFrame() { return false; }
    virtual bool IsTextureOutputReady() { return false; }
    virtual uint32_t GetTextureOutputFrameCount() { return 0; }
    // The index of the frame the media holds; false without one.
    virtual bool GetTextureOutputCurrentFrame(int64_t& frame) { (void)frame; return false; }
    virtual bool RenderTextureOutputFrame(Texture* texture) { (void)texture; return false; }
    virtual bool DecodeTextureOutputFrame() { return false; }
};
