// WebM/VP8/Vorbis media as a download or a resource range hands them over: the bytes go
// through a memory provider into the VP8 media, opened plain and asking for split alpha; then
// every frame is decoded (RGBA and planes, in turns), each enabled track's PCM taken, the
// media sought by frame and by time, restarted and closed. Whatever the bytes, a picture
// never outgrows the size the media reports and nothing is read outside the input.
#include <string.h>

#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Video/Media/MediaAttributes.h"
#include "Runtime/Video/Media/VP8VideoMedia.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
// What one input may ask for before the run is only slow: pictures up to 512 x 512, 40 frames.
constexpr uint32_t kFuzzWebMMaxSide = 512;
constexpr int64_t kFuzzWebMMaxFrames = 40;

void DecodeAll(VP8VideoMedia& media, uint32_t width, uint32_t height)
{
    MediaAttributes& attributes = media.GetAttributes();
    const uint16_t tracks = attributes.GetAudioTrackCount();
    for (uint16_t track = 0; track < tracks; ++track)
        media.EnableAudioTrack(track, true);
    const bool alpha = VideoPixelFormatHasAlpha(attributes.GetPixelFormat());
    ImageBuffer rgba((int)width, (int)height, kTexFormatRGBA32);
    ImageBuffer luma((int)(alpha ? width * 2 : width), (int)height, kTexFormatAlpha8);
    ImageBuffer cb((int)(luma.GetWidth() / 2), (int)(height / 2), kTexFormatAlpha8);
    ImageBuffer cr((int)(luma.GetWidth() / 2), (int)(height / 2), kTexFormatAlpha8);
    dynamic_array<float> samples(kMemVideo);
    const int64_t frames = media.GetFrameCount() < kFuzzWebMMaxFrames ? media.GetFrameCount() : kFuzzWebMMaxFrames;
    for (int64_t i = 0; i < frames + 1; ++i)
    {
        VideoFrameInfo info;
        const bool decoded =
            (i % 2 == 0) ? media.DecodeNextFrameRGBA(&rgba, &info) : media.DecodeNextFramePlanes(&luma, &cb, &cr, &info);
        if (decoded && info.frame < 0)
            fuzz::Fail("webm media: a decoded frame with a negative index");
        for (uint16_t track = 0; track < tracks; ++track)
        {
            media.ReadAudioSamples(track, samples);
            samples.clear();
        }
    }
    if (frames > 0)
    {
        media.SeekToFrame(frames / 2);
        media.DecodeNextFrameRGBA(&rgba, nullptr);
        media.SeekToTimeAndDecode(media.GetDuration() * 0.25, &rgba);
        media.SeekToFrameAndDecode(frames - 1, &rgba);
        media.SkipFrames(2);
    }
    media.RestartAtBeginning();
    media.DecodeNextFramePlanes(&luma, &cb, &cr, nullptr);
    for (uint16_t track = 0; track < tracks; ++track)
        media.ReadAudioSamples(track, samples);
}

void OpenAndPlay(const uint8_t* data, size_t size, int pixelFormat)
{
    VP8VideoMedia media;
    SimpleMediaAttributes request;
    request.SetPixelFormat(pixelFormat);
    if (!media.OpenProvider(MORVA_NEW(VideoDataMemoryProvider, kMemVideo)(data, size), "fuzz.webm", &request))
        return;
    uint32_t width = 0, height = 0;
    media.GetAttributes().GetSize(width, height);
    if (width != 0 && height != 0 && width <= kFuzzWebMMaxSide && height <= kFuzzWebMMaxSide)
        DecodeAll(media, width, height);
    media.Close();
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartObjectModel, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (1u << 20))
        return 0;
    // A copy of exactly the input: a read past it is a read outside the allocation.
    std::vector<uint8_t> bytes(data, data + size);
    for (int pixelFormat : {kVideoPixelOpaque, kVideoPixelSplitAlpha})
        OpenAndPlay(bytes.data(), bytes.size(), pixelFormat);
    fuzz::ReleaseFreedShadow();
    return 0;
}
