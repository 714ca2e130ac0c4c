/*
 * Carries decoded frames to a texture and their audio to the playback, and asks for a jump when
 * presentation falls too far behind. In the memory output, DecodeNextFrame fills queue frames on
 * the decoder thread; on the main thread GetFrameForTime picks one and PresentFrame copies its
 * pixels and then, during playback, releases it. A frame's audio has to be taken before that
 * release, because a decoder may then refill the same arrays. The texture output keeps no frames
 * and forwards each request to the media. Both share the lateness limits and Resync.
 */
#include "Runtime/Video/Output/VideoMediaOutput.h"

#include <math.h>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Runtime/Video/Media/MediaAttributes.h"
#include "Runtime/Video/Media/VideoClipMedia.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"
#include "Runtime/Video/Playback/VideoPlayback.h"

namespace
{
    constexpr double kVideoLateFrames = 5.0;
    constexpr double kVideoFarFrames = 20.0;
    constexpr double kVideoReferenceRate = 30.0;
    // The share of a frame's duration added to the presentation time, so that a time rounded to
    // just below a frame's start still finds that frame.
    constexpr double kVideoProbeFraction = 0.01;

    // frames frame durations, scaled by the playback's rate and frame rate.
    double VideoLateness(double frameDuration, double frames, VideoPlayback& playback)
    {
        // For a constant frame rate the duration and the rate cancel out, so the limit depends on
        // playback speed alone: 5 frames at 60 fps and double speed give 1/60 × 5 × 2 × 60 / 30 =
        // 1/3 s.
        return frameDuration * frames * playback.GetPlaybackRate() * playback.GetFrameRate() / kVideoReferenceRate;
    }

    enum { kPlaneHideFlags = 61, kPlaneAwakeMode = 0, kPointFilter = 0 };

    // A one-channel plane texture of that size, point filtered.
    Texture2D* CreatePlaneTexture(int width, int height)
    {
        Texture2D* texture = static_cast<Texture2D*>(
            Object::CreateInstanceOfType(::TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        if (texture == nullptr)
            return nullptr;
        texture->Reset();
        texture->AwakeAfterLoad(kPlaneAwakeMode);
        texture->SetHideFlags(kPlaneHideFlags);
        texture->InitTexture(width, height, kTexFormatAlpha8, 0, 1, -1, 0);
        // Point sampling keeps neighbouring samples unmixed, so colour and alpha do not bleed into
        // each other at the seam of a side-by-side picture.
        texture->SetFilterMode(kPointFilter);
        return texture;
    }

    // Takes the pointer by reference so that the owner's member ends up null; a texture that was
    // never made is accepted.
    void DestroyPlaneTexture(Texture2D*& texture)
    {
        if (texture != nullptr)
            DestroyObjectImmediate(texture);
        texture = nullptr;
    }

    // The picture into a writable view of the plane texture, then uploaded.
    void UploadPlane(Texture2D* texture, const ImageView* picture)
    {
        ImageView view;
        // If either side is missing or the texture gives no writable view, the plane keeps its
        // former contents.
        if (texture == nullptr || picture == nullptr || !texture->GetWritableImage(view, 0, 0))
            return;
        view.BlitImage(*picture, 0);
        texture->UpdateImageDataKeepMipmaps();
    }

    // The media kinds that may deliver separate planes; any other kind gets RGBA32 frames even
    // when GPU output is asked for.
    bool IsPlanarVideoKind(int kind)
    {
        return kind == kVideoMediaPlatform || kind == kVideoMediaAlpha || kind == kVideoMediaOgg || kind == kVideoMediaWebM ||
               kind == kVideoMediaOpaque;
    }
}  // namespace

bool VideoMediaOutput::Resync(VideoPlayback& playback, int64_t frameIndex, bool hasFrame, double t)
{
    // The last frame has nothing after it to jump to: with 100 frames, index 99 is refused and the
    // caller goes on showing it. Without a frame the index means nothing and is not tested.
    if (hasFrame && (uint64_t)frameIndex + 1 >= playback.GetFrameCount())
        return false;
    const double duration = playback.GetDuration();
    // Aims ahead of t, since playback goes on while the decoder seeks. At 30 fps and normal speed
    // the lead is 2/3 s: for t = 9.5 in a 10 s clip the target is about 10.17, which becomes 0.17
    // when looping and 10 otherwise.
    const double target = t + VideoLateness(m_FrameDuration, kVideoFarFrames, playback);
    double resyncTime = target < duration ? target : duration;
    if (playback.GetLoop())
        resyncTime = duration > 0.0 ? fmod(target, duration) : 0.0;
    playback.ResyncToTime(resyncTime);
    return true;
}

VideoMediaMemoryOutput::VideoMediaMemoryOutput(VideoClipMedia& media, bool gpuOutput, uint32_t framesToBuffer, int& status,
                                               double frameDuration)
    : VideoMediaOutput(media, frameDuration)
{
    MediaAttributes& attributes = media.GetAttributes();
    m_Layout.threePlanes = media.HasSeparateChromaPlanes();
    uint32_t width = 0, height = 0;
    attributes.GetSize(width, height);
    m_Layout.width = (int)width;
    m_Layout.height = (int)height;
    m_Layout.planar = gpuOutput && IsPlanarVideoKind(attributes.GetMediaKind());
    // Alpha matters to the layout only for planes, where it doubles the width; an RGBA32 picture
    // has its own alpha channel.
    m_Layout.alpha = m_Layout.planar && VideoPixelFormatHasAlpha(attributes.GetPixelFormat());
    const int64_t mediaFrames = media.GetFrameCount();
    // A 3-frame clip with 8 frames requested gets 3. An unknown or zero frame count gives an empty
    // queue, for which NeedsFrames is false and IsReady is true.
    const uint64_t count = mediaFrames < (int64_t)framesToBuffer ? (mediaFrames > 0 ? (uint64_t)mediaFrames : 0) : framesToBuffer;
    m_MediaKind = attributes.GetMediaKind();
    // Fewer frames than requested may be made; NeedsFrames and IsReady compare against the queue's
    // own count, so they still work.
    m_Queue.AllocateFrames(count, m_Layout);
    status = kVideoStatusOk;
    if (m_Layout.planar)
    {
        CreatePlaneTextures();
        if (!IsVideoDecodeMaterialAvailable())
            status = kVideoStatusMissingMaterial;
    }
}

VideoMediaMemoryOutput::~VideoMediaMemoryOutput()
{
    DestroyPlaneTexture(m_Luma);
    DestroyPlaneTexture(m_FirstChroma);
    DestroyPlaneTexture(m_SecondChroma);
    m_Queue.Clear();
}

void VideoMediaMemoryOutput::CreatePlaneTextures()
{
    const int width = m_Layout.width;
    const int height = m_Layout.height;
    // These sizes must follow VideoClipImage::Create, because UploadPlane copies the pictures
    // without comparing sizes. A single chroma plane is as wide as the luma texture, since it
    // holds both chroma components.
    m_Luma = CreatePlaneTexture(m_Layout.alpha ? width * 2 : width, height);
    if (m_Layout.threePlanes)
    {
        const int chromaWidth = m_Layout.alpha ? width : width / 2;
        m_FirstChroma = CreatePlaneTexture(chromaWidth, height / 2);
        m_SecondChroma = CreatePlaneTexture(chromaWidth, height / 2);
    }
    else
        m_FirstChroma = CreatePlaneTexture(m_Luma != nullptr ? m_Luma->GetDataWidth() : width, height / 2);
}

int VideoMediaMemoryOutput::GetConversionPass() const
{
    int pass;
    if (m_Layout.threePlanes)
        pass = !m_Layout.alpha ? kVideoDecodeYCbCrToRGB1
               : (m_MediaKind == kVideoMediaPlatform || m_MediaKind == kVideoMediaAlpha) ? kVideoDecodeYCbCrAToRGBA
                                                                                         : kVideoDecodeYCbCrAToRGBAFull;
    else
        pass = m_Layout.alpha ? kVideoDecodeFlipSemiPlanarAToRGBA : kVideoDecodeFlipSemiPlanarToRGB1;
    // Comes last because it overrides the choice above: platform media with alpha use this pass
    // for three planes and for a single chroma plane alike.
    if (m_Layout.alpha && m_MediaKind == kVideoMediaPlatform)
        pass = kVideoDecodeYCbCrAToRGBAFull;
    return pass;
}

void VideoMediaMemoryOutput::ConvertToTarget(RenderTexture* target)
{
    BlitVideoDecodePass(GetConversionPass(), m_Luma, m_FirstChroma, m_SecondChroma, target);
}

bool VideoMediaMemoryOutput::DecodeNextFrame(VideoPlayback& playback, int64_t& frameIndex)
{
    // The frame is now marked in use, so it can be written without the queue's lock. False tells
    // the caller that nothing can be decoded now: all frames are taken, or the media has ended.
    VideoClipImage* frame = m_Queue.AcquireFreeFrame();
    if (frame == nullptr)
        return false;
    VideoFrameInfo info;
    const bool decoded = m_Layout.planar
                             ? m_Media.DecodeNextFramePlanes(&frame->main, frame->firstChroma, frame->secondChroma, &info)
                             : m_Media.DecodeNextFrameRGBA(&frame->main, &info);
    if (!decoded)
    {
        // A failed decode returns the frame to the pool but still reports true, with frameIndex
        // unchanged, so the caller may try again.
        m_Queue.Free(frame);
        return true;
    }
    if (info.frame >= m_Media.GetFrameCount())
    {
        // Past the last frame the media only repeats its picture: nothing more to buffer
        // until a seek or a restart.
        m_Queue.Free(frame);
        m_EndOfMedia.store(true, std::memory_order_release);
        return false;
    }
    frameIndex = info.frame;
    frame->time = info.time;
    frame->frameIndex = (uint64_t)info.frame;
    const uint16_t tracks = playback.GetAudioTrackCount();
    // The table only grows and its arrays stay with the frame, so later cycles reuse their memory.
    // Tracks not enabled so far keep a null entry.
    while (frame->audio.size() < tracks)
        frame->audio.push_back(nullptr);
    for (uint16_t track = 0; track < tracks && track < playback.GetAudioTrackTableSize(); ++track)
    {
        if (!playback.IsAudioTrackEnabled(track))
            continue;
        if (frame->audio[track] == nullptr)
            frame->audio[track] = MORVA_NEW(dynamic_array<float>, kMemVideo)(kMemVideo);
        frame->audio[track]->clear();
        m_Media.ReadAudioSamples(track, *frame->audio[track]);
    }
    // Must stay the last write: from here on the main thread may find the frame and read its
    // pixels, time and audio.
    m_Queue.MarkReady(frame);
    return true;
}

bool VideoMediaMemoryOutput::GetFrameForTime(VideoPlayback& playback, VideoMediaOutputFrame*& out, double t)
{
    const double probe = t + m_FrameDuration * kVideoProbeFraction;
    const double duration = playback.GetDuration();
    double first, last;
    VideoClipImage* frame = m_Queue.FindFrameForTime(probe, duration, first, last);
    const double late = VideoLateness(m_FrameDuration, kVideoLateFrames, playback);
    if (frame != nullptr)
    {
        // At 30 fps and normal speed the limit is 1/6 s: a frame at 1.0 is too late for t = 1.2,
        // and the playback is sent to about 1.87. If Resync refuses because this is the last
        // frame, the frame is shown however late it is.
        if (t - frame->time > late && Resync(playback, (int64_t)frame->frameIndex, true, t))
            return false;
        out = frame;
        return true;
    }
    // Distances go the short way round the loop: in a 10 s clip a frame at 9.8 is 0.3 from t =
    // 0.1, not 9.7.
    const double dFirst = fmin(duration - fabs(first - t), fabs(t - first));
    const double dLast = fmin(duration - fabs(last - t), fabs(t - last));
    const double far = VideoLateness(m_FrameDuration, kVideoFarFrames, playback);
    // Nearer the newest ready frame, the wider limit applies; nearer the oldest, the smaller one.
    // With no ready frame, or just one, both distances are equal and neither case holds, so an
    // empty queue never triggers a jump.
    if ((dFirst > dLast && dLast > far) || (dFirst < dLast && dFirst > late))
        Resync(playback, 0, false, t);
    return false;
}

dynamic_array<float>* VideoMediaMemoryOutput::GetFrameAudio(VideoMediaOutputFrame* frame, uint16_t track, uint32_t)
{
    VideoClipImage* image = static_cast<VideoClipImage*>(frame);
    // The returned array still belongs to the frame. A null result means no frame, a track outside
    // the table, or a track never enabled while this frame was filled.
    if (image == nullptr || track >= image->audio.size())
        return nullptr;
    return image->audio[track];
}

bool VideoMediaMemoryOutput::PresentFrame(Texture* texture, VideoMediaOutputFrame* frame, VideoPlayback& playback, bool,
                                          int64_t& frameIndex)
{
    VideoClipImage* image = static_cast<VideoClipImage*>(frame);
    if (image == nullptr)
        return false;
    if (m_Layout.planar && image->main.IsValid() && image->firstChroma != nullptr)
    {
        UploadPlane(m_Luma, &image->main);
        UploadPlane(m_FirstChroma, image->firstChroma);
        if (m_Layout.threePlanes)
            UploadPlane(m_SecondChroma, image->secondChroma);
        // The planes are uploaded even without a render texture as target, so the plane textures
        // hold the current picture either way.
        if (texture != nullptr && texture->IsDerivedFrom(*::TypeOf<RenderTexture>()))
            ConvertToTarget(static_cast<RenderTexture*>(texture));
        frameIndex = (int64_t)image->frameIndex;
    }
    else if (!m_Layout.planar && image->main.IsValid() && texture != nullptr && texture->IsDerivedFrom(*::TypeOf<Texture2D>()))
    {
        Texture2D* target = static_cast<Texture2D*>(texture);
        ImageView view;
        if (target->GetWritableImage(view, 0, 0))
        {
            view.BlitImage(image->main, 0);
            target->UpdateImageDataKeepMipmaps();
            frameIndex = (int64_t)image->frameIndex;
        }
    }
    // Only after the copies above, since a released frame may be overwritten by the decoder at
    // once. While paused the frame stays ready and can be presented again; Step is what moves past
    // it.
    if (playback.IsPlaying())
        m_Queue.Release(image);
    return true;
}

bool VideoMediaMemoryOutput::GetFirstReadyFrameTime(double& t)
{
    VideoClipImage* frame = m_Queue.FirstReadyFrame();
    if (frame == nullptr)
        return false;
    t = frame->time;
    return true;
}

void VideoMediaMemoryOutput::Step(VideoPlayback& playback, double t0, double t1)
{
    double first, last;
    VideoClipImage* frame = m_Queue.FindFrameForTime(t0, playback.GetDuration(), first, last);
    // With frames at 1.00 and 1.04, a step from 1.00 to 1.04 releases the first, and any older
    // ones, and leaves the second. A frame starting at t1 or later is kept.
    if (frame != nullptr && frame->time < t1)
        m_Queue.Release(frame);
}

// [SECTION] The texture output
VideoMediaTextureOutput::VideoMediaTextureOutput(VideoClipMedia& media, double frameDuration) : VideoMediaOutput(media, frameDuration)
{
}

bool VideoMediaTextureOutput::NeedsFrames()
{
    return m_Media.TextureOutputNeedsFrame();
}

bool VideoMediaTextureOutput::IsReady()
{
    return m_Media.IsTextureOutputReady();
}

uint32_t VideoMediaTextureOutput::GetReadyFrameCount()
{
    return m_Media.GetTextureOutputFrameCount();
}

bool VideoMediaTextureOutput::GetFrameForTime(VideoPlayback& playback, VideoMediaOutputFrame*& frame, double t)
{
    // A placeholder without pixels, set before the lateness test and therefore also when the
    // result is false.
    frame = &m_Current;
    int64_t current = 0;
    // The order of the tests matters: the first fills in the index the others use, and Resync,
    // which moves the playback, runs only once the frame is known to be late.
    if (m_Media.GetTextureOutputCurrentFrame(current) &&
        m_Media.GetFrameTime(current) + VideoLateness(m_FrameDuration, kVideoLateFrames, playback) < t &&
        Resync(playback, current, true, t))
        return false;
    return true;
}

dynamic_array<float>* VideoMediaTextureOutput::GetFrameAudio(VideoMediaOutputFrame* frame, uint16_t track, uint32_t freeFrames)
{
    // Samples are handed out only for a call without a frame, the reverse of the memory output.
    if (frame != nullptr)
        return nullptr;
    // Samples are interleaved by size: 1024 free frames of a stereo track need 2048 floats. All
    // tracks share this one buffer, so the next call overwrites the result.
    m_Audio.resize_without_fill((size_t)freeFrames * m_Media.GetAttributes().GetAudioChannelCount(track));
    m_Media.ReadAudioSamples(track, m_Audio);
    return &m_Audio;
}

bool VideoMediaTextureOutput::PresentFrame(Texture* texture, VideoMediaOutputFrame*, VideoPlayback&, bool restartPending,
                                           int64_t& frameIndex)
{
    // While a restart is pending nothing is drawn, so the target and frameIndex stay as they were.
    if (restartPending)
        return false;
    if (!m_Media.RenderTextureOutputFrame(texture))
        return false;
    int64_t current = 0;
    // Without a current index the picture still counts as presented, and frameIndex keeps its old
    // value.
    if (m_Media.GetTextureOutputCurrentFrame(current))
        frameIndex = current;
    return true;
}

bool VideoMediaTextureOutput::GetFirstReadyFrameTime(double& t)
{
    int64_t current = 0;
    if (!m_Media.GetTextureOutputCurrentFrame(current))
        return false;
    t = m_Media.GetFrameTime(current);
    return true;
}

bool VideoMediaTextureOutput::DecodeNextFrame(VideoPlayback&, int64_t& frameIndex)
{
    // Decoding comes first so that the index read next belongs to the new frame; the result is
    // true whether or not a frame came out.
    m_Media.DecodeTextureOutputFrame();
    m_Media.GetTextureOutputCurrentFrame(frameIndex);
    return true;
}
