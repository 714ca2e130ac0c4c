/*
 * Plays one clip by steering a loader object and pulling its decoded frames on demand. The
 * constructor ties the loader to a PlayerPriv and opens a file range or a URL; transport, seeking
 * and audio calls then go straight to the loader. UpdateTexture and UpdateTextureAtTime each work
 * out an item time and meet in CopyFrameToTexture, which fetches, blits and releases one pixel
 * buffer. Teardown has a fixed order: audio output stops before the track streams and the
 * PlayerPriv go. One static factory object makes the playbacks and is registered with the playback
 * layer.
 */
#include "Runtime/Video/Platform/AVFoundationVideoPlayback.h"

#include <float.h>
#include <math.h>

#include "Platform/Graphics/TextureCache.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"
#include "Runtime/Video/Playback/VideoMediaKind.h"

// [SECTION] PlayerPriv
bool PlayerPriv::CopyFrameToTexture(Texture* target, const media::Time& time, int64_t* frameIndex)
{
    media::PlayerItemVideoOutput* output = m_Loader != nullptr ? m_Loader->GetPlayerOutput() : nullptr;
    // Asking first whether the time has a new buffer lets a repeated call for the same picture end
    // here, with target and frameIndex left as they were.
    if (output == nullptr || !output->HasNewPixelBufferForItemTime(time))
        return false;
    host::PixelBuffer* buffer = output->CopyPixelBufferForItemTime(time, nullptr);
    if (buffer == nullptr)
        return false;
    // Both sides must agree: the constructor clears m_ApplySplitAlpha for URLs, so a URL clip is
    // blitted whole even when its loader reports split alpha.
    const bool split = m_ApplySplitAlpha && m_Loader->HasSplitAlpha();
    const bool ok = m_Blitter.Blit(buffer, target, split);
    // The copy handed over a reference, so it is given back whether or not the blit worked.
    host::ReleasePixelBuffer(buffer);
    // The index is the time in frames, cut down to a whole number: 2.51 s at 30 frames per second
    // is 75.3, so frame 75. It is written after a successful blit and otherwise keeps the caller's
    // value.
    if (ok && frameIndex != nullptr)
        *frameIndex = (int64_t)(media::GetSeconds(time) * m_Loader->GetFrameRate());
    return ok;
}

// [SECTION] AVFoundationVideoPlayback
AVFoundationVideoPlayback::AVFoundationVideoPlayback(const char* source, uint64_t offset, uint64_t size, uint32_t, uint32_t,
                                                     bool splitAlpha, VideoErrorCallback errorCallback,
                                                     VideoPlaybackCallback readyCallback, VideoPlaybackCallback reachedEndCallback,
                                                     void* target)
{
    m_PlayerPriv = MORVA_NEW(PlayerPriv, kMemVideo)();
    // Set before the loader exists, because the loader's audio set-up and its taps reach the
    // playback through this pointer.
    m_PlayerPriv->m_Playback = this;
    AVFoundationMediaLoader* loader = AVFoundationMediaLoader::Create(m_PlayerPriv, splitAlpha);
    m_PlayerPriv->m_Loader = loader;
    if (!IsVideoDecodeMaterialAvailable())
        loader->SetStatus(kVideoStatusMissingMaterial);
    m_PlayerPriv->m_ApplySplitAlpha = true;
    // The callbacks are in place before either open call, so whatever the opening reports can find
    // them.
    loader->SetErrorCallback(errorCallback, target);
    loader->SetReadyCallback(readyCallback, target);
    loader->SetReachedEndCallback(reachedEndCallback, target);
    if (loader->GetStatus() != kVideoStatusOk)
        return;
    const core::string text(source != nullptr ? source : "", kMemVideo);
    // Either value being non-zero selects the file range: offset 0 with size 4096 is a file, while
    // 0 and 0 is taken as a URL even if source looks like a path.
    if (offset != 0 || size != 0)
    {
        m_PlayerPriv->m_ApplySplitAlpha = true;
        loader->OpenWithFile(text, offset, size);
    }
    else
    {
        m_PlayerPriv->m_ApplySplitAlpha = false;
        loader->OpenWithURL(text);
    }
}

AVFoundationVideoPlayback::~AVFoundationVideoPlayback()
{
    if (m_PlayerPriv == nullptr)
        return;
    AVFoundationMediaLoader* loader = m_PlayerPriv->m_Loader;
    // Returns once no tap is inside PushAudioSamples. The streams released next are what those
    // taps push into, so swapping the two calls would pull a stream away from the audio thread.
    loader->StopOutput();
    ReleaseAudioTrackStreams();
    m_PlayerPriv->m_Loader = nullptr;
    loader->Release();
    // Tap contexts may still hold this address; the stop flag set by StopOutput is what keeps them
    // from following it.
    MORVA_DELETE(m_PlayerPriv, kMemVideo);
    m_PlayerPriv = nullptr;
}

void AVFoundationVideoPlayback::Play() { GetLoader()->Play(); }
void AVFoundationVideoPlayback::Pause() { GetLoader()->Pause(); }
void AVFoundationVideoPlayback::Stop() { GetLoader()->Stop(); }
bool AVFoundationVideoPlayback::IsPlaying() { return GetLoader()->IsPlaying(); }

double AVFoundationVideoPlayback::GetTime()
{
    const AVFoundationMediaLoader* loader = GetLoader();
    const double duration = loader->GetDuration();
    // A duration of zero is answered here, since fmod by zero would give NaN.
    if (duration == 0.0)
        return 0.0;
    const double time = loader->GetCurrentTime();
    // The item time may lie beyond one pass of the clip: 23.5 s into a looping 10 s clip is
    // reported as 3.5 s.
    if (loader->GetLoop())
        return fmod(time, duration);
    return fmin(time, duration - DBL_EPSILON);
}

void AVFoundationVideoPlayback::SeekToTime(double seconds, VideoPlaybackCallback completion, void* userData)
{
    GetLoader()->SeekTo(seconds, completion, userData);
}

void AVFoundationVideoPlayback::SeekToFrame(int64_t frame, VideoPlaybackCallback completion, void* userData)
{
    // The inverse of the index made in CopyFrameToTexture: frame 45 at 30 frames per second seeks
    // to 1.5 s.
    GetLoader()->SeekTo((double)frame / GetLoader()->GetFrameRate(), completion, userData);
}

bool AVFoundationVideoPlayback::CanStep() { return GetLoader()->CanStep(); }
void AVFoundationVideoPlayback::StepForward() { GetLoader()->StepForwards(); }
bool AVFoundationVideoPlayback::GetLoop() { return GetLoader()->GetLoop(); }
void AVFoundationVideoPlayback::SetLoop(bool loop) { GetLoader()->SetLoop(loop); }
uint32_t AVFoundationVideoPlayback::GetWidth() { return GetLoader()->GetWidth(); }
uint32_t AVFoundationVideoPlayback::GetHeight() { return GetLoader()->GetHeight(); }
float AVFoundationVideoPlayback::GetFrameRate() { return (float)GetLoader()->GetFrameRate(); }
float AVFoundationVideoPlayback::GetDuration() { return (float)GetLoader()->GetDuration(); }

uint64_t AVFoundationVideoPlayback::GetFrameCount()
{
    // Computed in float and then cut off, so a partial last frame is not counted: 10 s at 29.97
    // gives 299.7, hence 299.
    const float frames = GetDuration() * GetFrameRate();
    return (uint64_t)frames;
}

int AVFoundationVideoPlayback::GetPixelFormat() { return GetLoader()->GetPixelFormat(); }
int AVFoundationVideoPlayback::GetStatus() { return GetLoader()->GetStatus(); }
bool AVFoundationVideoPlayback::IsReady() { return GetLoader()->IsReady(); }

bool AVFoundationVideoPlayback::UpdateTexture(Texture* texture, int64_t& frameIndex)
{
    if (!IsReady())
        return false;
    const AVFoundationMediaLoader* loader = GetLoader();
    // Uses the loader's present item time, so the picture follows playback; UpdateTextureAtTime
    // takes the caller's time instead.
    return m_PlayerPriv->CopyFrameToTexture(texture, loader != nullptr ? loader->GetCurrentCMTime() : media::kTimeZero, &frameIndex);
}

bool AVFoundationVideoPlayback::UpdateTextureAtTime(Texture* texture, int64_t& frameIndex, double seconds)
{
    if (!IsReady())
        return false;
    // The seconds become a count of the loader's time units: at a scale of 600, 2.5 s is 1500
    // units.
    return m_PlayerPriv->CopyFrameToTexture(texture, media::MakeTimeWithSeconds(seconds, GetLoader()->GetTimeScale()), &frameIndex);
}

float AVFoundationVideoPlayback::GetPlaybackRate() { return GetLoader()->GetPlaybackRate(); }
void AVFoundationVideoPlayback::SetPlaybackRate(float rate) { GetLoader()->SetPlaybackRate(rate); }
uint16_t AVFoundationVideoPlayback::GetAudioTrackCount() { return GetLoader()->GetNumAudioTracks(); }

core::string AVFoundationVideoPlayback::GetAudioLanguageCode(uint16_t track)
{
    const AVFoundationMediaLoader* loader = GetLoader();
    return loader != nullptr ? loader->GetAudioLanguageCode(track) : core::string(kMemVideo);
}

uint16_t AVFoundationVideoPlayback::GetAudioChannelCount(uint16_t track) { return GetLoader()->GetNumAudioChannels(track); }
float AVFoundationVideoPlayback::GetDirectAudioVolume(uint16_t track) { return GetLoader()->GetDirectAudioVolume(track); }
// The loader takes the value first and the track second. Both types convert implicitly, so swapped
// arguments would still compile.
void AVFoundationVideoPlayback::SetDirectAudioVolume(uint16_t track, float volume) { GetLoader()->SetDirectAudioVolume(volume, track); }
bool AVFoundationVideoPlayback::GetDirectAudioMute(uint16_t track) { return GetLoader()->GetDirectAudioMute(track); }
void AVFoundationVideoPlayback::SetDirectAudioMute(uint16_t track, bool mute) { GetLoader()->SetDirectAudioMute(mute, track); }

// [SECTION] The factory
bool AVFoundationPlaybackFactory::IsSupported(int kind, bool gpuOutput)
{
    // Frames leave this playback as blits into a texture, so a request without graphics output is
    // refused even for the right media kind.
    return kind == kVideoMediaPlatform && gpuOutput;
}

VideoPlayback* AVFoundationPlaybackFactory::CreatePlayback(const char* path, uint64_t offset, uint64_t size, uint32_t framesToBuffer,
                                                           bool splitAlpha, VideoErrorCallback errorCallback,
                                                           VideoPlaybackCallback readyCallback, VideoPlaybackCallback endCallback,
                                                           void* userData)
{
    // The object comes back even when its opening failed, so the caller has to look at GetStatus
    // before using it.
    return MORVA_NEW(AVFoundationVideoPlayback, kMemVideo)(path, offset, size, framesToBuffer, 0, splitAlpha, errorCallback, readyCallback,
                                                           endCallback, userData);
}

AVFoundationPlaybackFactory& GetAVFoundationPlaybackFactory()
{
    // Made at the first call and kept at one address, which UninstallAVFoundationPlaybackFactory
    // relies on when it compares pointers.
    static AVFoundationPlaybackFactory s_Factory;
    return s_Factory;
}

void InstallAVFoundationPlaybackFactory()
{
    SetVideoNativePlaybackFactory(&GetAVFoundationPlaybackFactory());
}

void UninstallAVFoundationPlaybackFactory()
{
    if (GetVideoNativePlaybackFactory() == &GetAVFoundationPlaybackFactory())
        SetVideoNativePlaybackFactory(nullptr);
}
