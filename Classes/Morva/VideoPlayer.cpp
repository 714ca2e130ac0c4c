/*
 * Plays a media asset through a player, either in a view or frame by frame into a texture.
 * loadVideo starts an asynchronous load whose completion is moved to the main queue, where
 * prepareAsset builds the item and the player. Their observers raise two flags, and when both are
 * up the delegate is told; the play calls refuse until then. For texture playback prepareReader
 * opens a separate reader, and curFrameTexture pulls samples from it to keep up with the player's
 * clock. Load callbacks carry a serial instead of a pointer, so one that arrives after the
 * player's destruction finds nothing.
 */
#include "Classes/Morva/VideoPlayer.h"

#include <math.h>
#include <stdio.h>

#include <map>

#include <GLES2/gl2.h>

#include "Classes/Morva/GlesHelper.h"
#include "Classes/MorvaAppController.h"
#include "Platform/Graphics/GLFunctions.h"
#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostRunLoop.h"

bool VideoPlayer::audioRouteChangedFlag = false;

namespace
{
    // Allocated once and never freed, so a player destroyed late in process exit can still remove
    // itself.
    std::map<uintptr_t, VideoPlayer*>& LivePlayers()
    {
        static std::map<uintptr_t, VideoPlayer*>* s_Players = new std::map<uintptr_t, VideoPlayer*>();
        return *s_Players;
    }
    // Serials are not reused, whereas a new player could get a dead one's address. Zero is never
    // given out.
    uintptr_t s_NextSerial = 1;

    VideoPlayer* FindPlayer(void* serial)
    {
        auto found = LivePlayers().find(reinterpret_cast<uintptr_t>(serial));
        return found != LivePlayers().end() ? found->second : nullptr;
    }

    // The lookup happens when the queued call runs, so a player destroyed in between is skipped.
    void PrepareOnMainQueue(void* serial)
    {
        if (VideoPlayer* player = FindPlayer(serial))
            player->prepareAsset();
    }

    // Does nothing but queue the work: the player map has no lock, so the lookup is left to the
    // main queue.
    void AssetKeysLoaded(void* serial)
    {
        host::DispatchAsyncMain(&PrepareOnMainQueue, serial);
    }

    bool IsBefore(const media::Time& a, const media::Time& b)
    {
        return media::CompareTimes(a, b) < 0;
    }
}

// [SECTION] Sampling
void InitializeVideoSampling(CMVideoSampling* sampling)
{
    *sampling = CMVideoSampling{};
    // The reset above drops old pointers without releasing them, so a sampling in use must first
    // go through ReleaseVideoSampling, as prepareReader arranges.
    sampling->cvTextureCache = CreateCVTextureCache();
}

void ReleaseVideoSampling(CMVideoSampling* sampling)
{
    if (sampling->cvImageBuffer != nullptr)
        sampling->cvImageBuffer->Release();
    sampling->cvImageBuffer = nullptr;
    // The texture goes before the cache that made it. The pointers are nulled so that a later
    // query answers 0.
    host::TextureCacheTextureRelease(sampling->cvTextureCacheTexture);
    sampling->cvTextureCacheTexture = nullptr;
    host::TextureCacheRelease(sampling->cvTextureCache);
    sampling->cvTextureCache = nullptr;
}

uintptr_t CurrentVideoSamplingTexture(CMVideoSampling* sampling)
{
    if (sampling->cvTextureCacheTexture == nullptr)
        return 0;
    return GetGLTextureFromCVTextureCache(sampling->cvTextureCacheTexture);
}

// Makes the sample's image the current frame and returns its texture, or 0 when there is no image,
// cache or texture. The sampling holds one reference to the image in place of the previous one.
uintptr_t TextureFromSampleBuffer(CMVideoSampling* sampling, media::SampleBuffer* sample, int32_t* width, int32_t* height)
{
    if (sampling->cvImageBuffer != nullptr)
        sampling->cvImageBuffer->Release();
    sampling->cvImageBuffer = sample != nullptr ? sample->GetImageBuffer() : nullptr;
    if (sampling->cvImageBuffer == nullptr)
        return 0;
    // The sample may be released while the texture still shows its pixels, so the image needs a
    // reference of its own.
    sampling->cvImageBuffer->Retain();
    const int32_t w = sampling->cvImageBuffer->GetWidth(), h = sampling->cvImageBuffer->GetHeight();
    if (width != nullptr)
        *width = w;
    if (height != nullptr)
        *height = h;

    // The previous texture is released and the cache flushed before the next is made, so old
    // frames do not pile up in the cache.
    if (sampling->cvTextureCacheTexture != nullptr)
    {
        host::TextureCacheTextureRelease(sampling->cvTextureCacheTexture);
        sampling->cvTextureCacheTexture = nullptr;
        FlushCVTextureCache(sampling->cvTextureCache);
    }
    if (sampling->cvTextureCache == nullptr)
        return 0;
    sampling->cvTextureCacheTexture =
        CreateTextureFromCVTextureCache(sampling->cvTextureCache, sampling->cvImageBuffer->GetPixelBuffer(), w, h);
    const uintptr_t texture = CurrentVideoSamplingTexture(sampling);
    const int32_t api = SelectedRenderingAPI();
    if (texture != 0 && (api == apiOpenGLES2 || api == apiOpenGLES3))
    {
        // The caller's texture binding is saved here and put back below, because this runs in the
        // middle of someone else's GL state.
        int32_t previous = 0;
        host::GL().GetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        host::GL().BindTexture(GL_TEXTURE_2D, (uint32_t)texture);
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // OpenGL ES 2 can sample a texture whose sides are not powers of two only with clamped
        // edges and no mipmap filter, and video frames often have such sizes.
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        host::GL().TexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        host::GL().BindTexture(GL_TEXTURE_2D, (uint32_t)previous);
    }
    return texture;
}

// [SECTION] VideoPlayer
VideoPlayer::VideoPlayer() : m_Serial(s_NextSerial++)
{
    LivePlayers()[m_Serial] = this;
}

VideoPlayer::~VideoPlayer()
{
    // Removed from the map first, so a preparation still waiting on the main queue no longer finds
    // this player. unloadPlayer leaves the asset alone, so it is released here.
    LivePlayers().erase(m_Serial);
    unloadPlayer();
    if (m_Asset != nullptr)
        m_Asset->Release();
}

// A duration that is not marked valid reads as 0.
double VideoPlayer::durationSeconds() const
{
    return (m_Duration.flags & media::kTimeFlagValid) != 0 ? media::GetSeconds(m_Duration) : 0.0;
}

bool VideoPlayer::CanPlayToTexture(const char* url)
{
    return url != nullptr && std::string(url).rfind("file://", 0) == 0;
}

// Compares the two shapes, allowing for rounding up. A 1024x512 video on a 2048x1024 screen has
// both ratios at 2, so 1024 and 512 come back unchanged and the answer is true. On 1024x768 the
// factor is 1.5, the width becomes 1536, and the answer is false.
bool VideoPlayer::CheckScalingModeAspectFill(float videoWidth, float videoHeight, float screenWidth, float screenHeight)
{
    const float rv = videoWidth / videoHeight;
    const float rs = screenWidth / screenHeight;
    return videoWidth == ceilf(videoWidth * rv / rs) && videoHeight == ceilf(videoHeight * rv / rs);
}

bool VideoPlayer::loadVideo(const char* url)
{
    // Created before the old asset is released, so an address that gives no asset leaves the
    // current one in place.
    media::Asset* asset = media::Asset::CreateURLAsset(url);
    if (asset == nullptr)
        return false;
    if (m_Asset != nullptr)
        m_Asset->Release();
    m_Asset = asset;
    // Returning true means only that loading began. The outcome arrives later, through
    // prepareAsset and the delegate.
    m_Asset->LoadValuesAsynchronously({"tracks", "playable"}, &AssetKeysLoaded, reinterpret_cast<void*>(m_Serial));
    return true;
}

void VideoPlayer::prepareAsset()
{
    if (m_Asset == nullptr)
        return;
    // Completion does not mean success: each key has its own status, and the first failed one is
    // reported and ends the preparation.
    for (const char* key : {"tracks", "playable"})
    {
        media::Error error;
        if (m_Asset->GetStatusOfValue(key, &error) == media::kKeyFailed)
        {
            reportError(error, "prepareAsset");
            return;
        }
    }
    if (!m_Asset->IsPlayable())
    {
        reportErrorWithString("Item cannot be played", "prepareAsset");
        return;
    }

    // The old item stops reporting before the new one exists, so its late events cannot be taken
    // for the new item's.
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->RemoveStatusObserver();
        m_PlayerItem->RemoveDidPlayToEndObserver();
    }
    // Kept alive for now because the player still refers to it until the replacement below.
    media::PlayerItem* previous = m_PlayerItem;
    m_PlayerItem = new media::PlayerItem(m_Asset);
    m_PlayerItem->ObserveStatus(&OnItemStatus, this);
    m_PlayerItem->ObserveDidPlayToEnd(&OnDidPlayToEnd, this);

    // The player is made once and reused for later items, so the audio session and the route
    // observer are also set up once.
    if (m_Player == nullptr)
    {
        m_Player = new media::Player(m_PlayerItem);
        m_Player->ObserveCurrentItem(&OnCurrentItem, this);
        m_Player->SetAllowsExternalPlayback(false);
        media::ActivateAudioSession();
        media::AddAudioRouteChangeObserver(this, &audioRouteChanged);
    }
    // A player just built already holds the item and only needs to go to the start; a reused one
    // must swap items.
    if (m_Player->GetCurrentItem() != m_PlayerItem)
        m_Player->ReplaceCurrentItem(m_PlayerItem);
    else
        m_Player->SeekToTime(media::kTimeZero);
    delete previous;  // no longer the player's item
}

// The two observers may report in either order. m_PlayerReady ensures the delegate hears of it
// once, until unloadPlayer lowers the flags again.
void VideoPlayer::becomeReadyWhenBoth()
{
    if (m_ItemReady && m_AssetReady && !m_PlayerReady)
    {
        m_PlayerReady = true;
        if (m_Delegate != nullptr)
            m_Delegate->onPlayerReady();
    }
}

void VideoPlayer::OnCurrentItem(void* context, media::PlayerItem* item)
{
    VideoPlayer* self = static_cast<VideoPlayer*>(context);
    // A null item means the player has none now, which says nothing about readiness.
    if (item == nullptr)
        return;
    self->m_ItemReady = true;
    self->becomeReadyWhenBoth();
}

void VideoPlayer::OnItemStatus(void* context, media::PlayerItem& item)
{
    VideoPlayer* self = static_cast<VideoPlayer*>(context);
    if (item.GetStatus() == media::kItemReadyToPlay)
    {
        // Size and duration are stored before the flag is raised, so the delegate can already read
        // them in onPlayerReady. An asset without a video track leaves the size unchanged.
        media::Asset* asset = item.GetAsset();
        if (asset != nullptr && asset->HasVideoTrack())
        {
            self->m_VideoWidth = asset->GetNaturalWidth();
            self->m_VideoHeight = asset->GetNaturalHeight();
        }
        self->m_Duration = item.GetDuration();
        self->m_AssetReady = true;
        self->becomeReadyWhenBoth();
    }
    else if (item.GetStatus() == media::kItemFailed)
        self->reportError(item.GetError(), "prepareAsset");
}

void VideoPlayer::OnDidPlayToEnd(void* context)
{
    static_cast<VideoPlayer*>(context)->playerItemDidReachEnd();
}

// The common path of the play calls. The block does the setup special to one target, runs only
// when the player is ready, and prevents playback by returning false.
template<class Block>
bool VideoPlayer::playWithPrepareBlock(Block block)
{
    if (!m_PlayerReady || !block())
        return false;
    m_LastFrameTimestamp = m_CurFrameTimestamp = media::kTimeZero;
    m_Player->Play();
    return true;
}

bool VideoPlayer::playToView(VideoPlayerView* view)
{
    return playWithPrepareBlock([this, view] {
        if (view != nullptr)
            view->setPlayer(m_Player);
        return true;
    });
}

bool VideoPlayer::playToTexture()
{
    // The reader must be running before the player's clock starts, and a failure there means no
    // playback at all.
    return playWithPrepareBlock([this] { return prepareReader(); });
}

bool VideoPlayer::playVideoPlayer()
{
    return playWithPrepareBlock([] { return true; });
}

bool VideoPlayer::isPlaying() const
{
    return m_PlayerReady && m_Player != nullptr && m_Player->GetRate() != 0.0f;
}

void VideoPlayer::pause()
{
    // m_Player needs no null test: m_PlayerReady rises only after the player has reported its
    // item, and unloadPlayer lowers it.
    if (m_PlayerReady && m_Player->GetRate() != 0.0f)
        m_Player->Pause();
}

void VideoPlayer::resume()
{
    if (m_PlayerReady && m_Player->GetRate() == 0.0f)
        m_Player->Play();
}

void VideoPlayer::rewind()
{
    seekToTimestamp(media::kTimeZero);
}

void VideoPlayer::seekTo(float seconds)
{
    seekToTimestamp(media::MakeTimeWithSeconds(seconds, 1));
}

// The frame stamps move with the clock, so the next comparison in curFrameTexture starts from the
// new position.
void VideoPlayer::seekToTimestamp(const media::Time& time)
{
    if (m_Player != nullptr)
        m_Player->SeekToTime(time);
    m_LastFrameTimestamp = m_CurFrameTimestamp = time;
}

uintptr_t VideoPlayer::curFrameTexture()
{
    // There is no reader before playToTexture, and so no frame.
    if (m_Reader == nullptr)
        return 0;
    uintptr_t texture = CurrentVideoSamplingTexture(&m_VideoSampling);
    const media::Time now = m_Player != nullptr ? m_Player->GetCurrentTime() : media::kTimeZero;
    if (audioRouteChangedFlag && m_Player != nullptr && m_Player->GetRate() == 0.0f)
        m_Player->SetRate(1.0f);
    // The clock has not moved since the last reading, so the current frame still stands and
    // repeated calls cost little.
    if (media::CompareTimes(now, m_CurTime) == 0)
        return texture;

    if (m_Reader->GetStatus() == media::kReaderReading)
    {
        m_CurTime = now;
        // Reads on until the held sample is later than the clock. With the held frame at 0.96 s,
        // the clock at 1.00 and further frames at 1.00 and 1.04, both are read and 1.04 is kept.
        // At 1.02 nothing is read, because 1.04 is still ahead.
        while (m_Reader->GetStatus() == media::kReaderReading && !IsBefore(m_CurTime, m_CurFrameTimestamp))
        {
            if (m_CMSampleBuffer != nullptr)
                m_CMSampleBuffer->Release();
            m_CMSampleBuffer = m_VideoOut->CopyNextSampleBuffer();
            // No sample came, so the frame resources are released and the caller gets 0.
            if (m_CMSampleBuffer == nullptr)
            {
                cleanupCVTextureCache();
                return 0;
            }
            m_CurFrameTimestamp = m_CMSampleBuffer->GetPresentationTimeStamp();
        }
    }
    // Only a frame newer than the last one shown is turned into a texture; otherwise the existing
    // texture is returned.
    if (IsBefore(m_LastFrameTimestamp, m_CurFrameTimestamp))
    {
        m_LastFrameTimestamp = m_CurFrameTimestamp;
        int32_t width = 0, height = 0;
        texture = TextureFromSampleBuffer(&m_VideoSampling, m_CMSampleBuffer, &width, &height);
        // The size now comes from the decoded frame and replaces the one the asset announced.
        m_VideoWidth = (float)width;
        m_VideoHeight = (float)height;
    }
    return texture;
}

bool VideoPlayer::setAudioVolume(float volume)
{
    if (!m_PlayerReady)
        return false;
    // The volume is set per audio track of the item. Without audio tracks the call changes nothing
    // and still returns true.
    if (m_PlayerItem != nullptr && m_Asset != nullptr)
        for (int32_t track : m_Asset->GetAudioTrackIds())
            m_PlayerItem->SetAudioMixVolume(track, volume);
    return true;
}

bool VideoPlayer::prepareReader()
{
    if (!m_PlayerReady)
        return false;
    // A reader left from an earlier playback is dropped, so each start reads from the beginning.
    cleanupAssetReader();
    if (!m_Asset->IsFileURL())
    {
        reportErrorWithString("non-file url. no video to texture.", "prepareReader");
        return false;
    }
    media::Error error;
    m_Reader = new media::AssetReader(m_Asset, &error);
    if (!error.localizedDescription.empty())
    {
        // The delegate may end the playback, and this player with it.
        const uintptr_t serial = m_Serial;
        reportError(error, "prepareReader");
        // The serial was copied to a local because m_Serial cannot be read once the player is
        // deleted. The lookup compes first so that m_Reader is touched only when this player still
        // exists.
        if (FindPlayer(reinterpret_cast<void*>(serial)) != this || m_Reader == nullptr)
            return false;
    }
    m_Reader->SetTimeRange(media::kTimeZero, m_Duration);
    m_VideoOut = new media::TrackOutput(m_Asset, host::kPixelFormatBGRA);
    m_VideoOut->SetAlwaysCopiesSampleData(false);
    if (!m_Reader->CanAddOutput(*m_VideoOut))
    {
        reportErrorWithString("canAddOutput returned false", "prepareReader");
        return false;
    }
    // The output has to be attached before reading starts.
    m_Reader->AddOutput(m_VideoOut);
    if (!m_Reader->StartReading())
    {
        reportError(m_Reader->GetError(), "prepareReader");
        return false;
    }
    // InitializeVideoSampling overwrites its pointers, so the old frame and cache must be released
    // first.
    cleanupCVTextureCache();
    InitializeVideoSampling(&m_VideoSampling);
    return true;
}

// Returns the player to its state before prepareAsset but keeps the asset. The frame resources go
// first, then the reader, then the player and its item.
void VideoPlayer::unloadPlayer()
{
    cleanupCVTextureCache();
    cleanupAssetReader();
    cleanupPlayer();
    m_VideoWidth = m_VideoHeight = 0;
    m_Duration = m_CurTime = m_CurFrameTimestamp = m_LastFrameTimestamp = media::kTimeZero;
    m_PlayerReady = m_AssetReady = m_ItemReady = false;
}

void VideoPlayer::cleanupCVTextureCache()
{
    if (m_CMSampleBuffer != nullptr)
        m_CMSampleBuffer->Release();
    m_CMSampleBuffer = nullptr;
    ReleaseVideoSampling(&m_VideoSampling);
}

void VideoPlayer::cleanupAssetReader()
{
    // Reading is stopped first, and the reader is deleted before the output it was given.
    if (m_Reader != nullptr)
        m_Reader->CancelReading();
    delete m_Reader;
    delete m_VideoOut;
    m_Reader = nullptr;
    m_VideoOut = nullptr;
}

void VideoPlayer::cleanupPlayer()
{
    if (m_Player != nullptr)
    {
        // The observers were registered with this object as their context, so they are removed
        // before anything is deleted.
        media::RemoveAudioRouteChangeObserver(this);
        if (m_PlayerItem != nullptr)
            m_PlayerItem->RemoveStatusObserver();
        m_Player->RemoveCurrentItemObserver();
        m_Player->Pause();
        // The player goes before the item it refers to.
        delete m_Player;
        m_Player = nullptr;
    }
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->RemoveDidPlayToEndObserver();
        delete m_PlayerItem;
        m_PlayerItem = nullptr;
    }
}

// The delegate is called last because it may destroy this player; no member may be touched after
// that call.
void VideoPlayer::reportError(const media::Error& error, const char* category)
{
    printf("[%s]Error: %s\n", category, error.localizedDescription.c_str());
    printf("%s\n", error.localizedFailureReason.c_str());
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(&error);
}

void VideoPlayer::reportErrorWithString(const char* text, const char* category)
{
    printf("[%s]Error: %s\n", category, text);
    // There is no media error to pass here, so the delegate must accept null.
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerError(nullptr);
}

void VideoPlayer::playerItemDidReachEnd()
{
    if (m_Delegate != nullptr)
        m_Delegate->onPlayerDidFinishPlayingVideo();
}

// The context is ignored because the flag is shared by all players.
void VideoPlayer::audioRouteChanged(void*)
{
    audioRouteChangedFlag = true;
}
