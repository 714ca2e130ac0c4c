/*
 * Turns a URL or a byte range of a file into a playing item on the platform's media framework, and
 * carries playback control and platform events between that item and the loader's owner. Opening
 * creates an asset and starts an asynchronous key load; its completion queues a main-thread step
 * that runs Prepare, which builds the item and player and registers the observers. Once the
 * current item has been reported and the first video track read, in either order, ConfigureOutput
 * is queued, and only after it does the loader count as ready. Platform callbacks mostly go
 * through QueueMainStep, whose steps hold references and are skipped once the loader is
 * terminated. All failed opens and closes end in CloseKeepingStatus, which undoes everything in a
 * fixed order.
 */
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"

#include <string.h>

#include "Platform/Graphics/TextureCache.h"
#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Video/Media/VideoDataProvider.h"
#include "Runtime/Video/Platform/PixelBufferBlitter.h"

namespace media_loader
{
    // The platform has no handler of its own for this scheme, which is what makes it ask the
    // resource loader's delegate for the bytes.
    const char kRangeScheme[] = "morvavideo";
    const char kFilePrefix[] = "file://";
    // Prepare gives up on a key that does not load, so a key listed here is a condition for
    // opening. Streams are not held to a duration.
    const char* const kStreamKeys[] = {"tracks", "playable"};
    const char* const kFileKeys[] = {"tracks", "playable", "duration"};
    const char kTracksKey[] = "tracks";
    const char kStatusKeyPath[] = "status";
    const char kCurrentItemKeyPath[] = "currentItem";

    // Only kStepPrepare travels with an asset and only kStepError with a message; RunMainStep maps
    // each kind to its action.
    enum MainStepKind
    {
        kStepPrepare,
        kStepConfigureOutput,
        kStepError,
        kStepReachedEnd,
        kStepSeekCompleted,
    };

    // A step for the main thread; holds a reference to its loader (and to its asset).
    struct MainStep
    {
        AVFoundationMediaLoader* loader;
        int kind;
        media::Asset* asset;
        core::string message;
    };

    // A key load or an asset creation on its way; holds a reference to its loader.
    struct PendingAsset
    {
        AVFoundationMediaLoader* loader;
        media::Asset* asset;
        std::string url;
    };

    // The comparison ignores case, so "HTTPS" counts as a stream. Any other scheme makes
    // OpenWithURL treat the text as a file path.
    bool IsStreamScheme(const std::string& scheme)
    {
        return StrICmp(scheme.c_str(), "http") == 0 || StrICmp(scheme.c_str(), "https") == 0;
    }

    bool HasFilePrefix(const char* text)
    {
        return BeginsWithCaseInsensitive(text, kFilePrefix);
    }

    // "%@" replaced by the arguments in order (a missing one by nothing); the arguments are
    // never read as formats.
    core::string FillPlaceholders(const char* format, const char* first, const char* second)
    {
        // Only the format is scanned, never the text already put in. With "Error decoding %@\n%@",
        // a first argument "a%@b" comes out unchanged and the second argument still lands after
        // the line break.
        core::string out(kMemVideo);
        const char* arguments[2] = {first, second};
        int next = 0;
        for (const char* c = format; *c != 0; ++c)
        {
            if (c[0] == '%' && c[1] == '@')
            {
                if (next < 2 && arguments[next] != nullptr)
                    out += arguments[next];
                ++next;
                // Steps over the '@'; the loop's own increment then moves past the pair. Reading
                // c[1] above stays in bounds because c[0] is not the terminator.
                ++c;
            }
            else
                out += *c;
        }
        return out;
    }

    bool TrackHasAlpha(const media::AssetTrack& track)
    {
        enum { kAlphaDepth = 32 };
        const std::vector<media::FormatDescription>& formats = track.GetFormatDescriptions();
        // Looks at the first format description only. The codec alone is not enough: a ProRes 4444
        // track with a depth other than 32 counts as opaque.
        return !formats.empty() && formats[0].mediaSubtype == media::kMediaSubtypeProRes4444 && formats[0].depth == kAlphaDepth;
    }
}  // namespace media_loader

AVFoundationMediaLoader* AVFoundationMediaLoader::Create(PlayerPriv* playerPriv, bool splitAlpha)
{
    return MORVA_NEW(AVFoundationMediaLoader, kMemVideo)(playerPriv, splitAlpha);
}

AVFoundationMediaLoader::AVFoundationMediaLoader(PlayerPriv* playerPriv, bool splitAlpha) : m_HasSplitAlpha(splitAlpha)
{
    // A null m_PlayerPriv is what IsTerminated tests, so a loader made with null skips its queued
    // steps from the start.
    m_PlayerPriv.store(playerPriv);
}

AVFoundationMediaLoader::~AVFoundationMediaLoader()
{
    // Runs only when the last reference is gone, so no queued step, key load or seek completion
    // can still point here.
    Close();
}

void AVFoundationMediaLoader::Release()
{
    // fetch_sub returns the count before the decrement, so 1 means this was the last reference.
    // The acquire-release order makes other threads' writes visible before the object is deleted.
    if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
        MORVA_DELETE(this, kMemVideo);
}

// [SECTION] Opening and closing
bool AVFoundationMediaLoader::OpenWithURL(const core::string& url)
{
    bool opened = false;
    if (!url.empty())
    {
        const std::string text(url.c_str());
        const std::string scheme = media::GetURLScheme(text.c_str());
        if (!scheme.empty() && media_loader::IsStreamScheme(scheme))
            opened = Open(text);
        else
        {
            const char* path = media_loader::HasFilePrefix(text.c_str()) ? text.c_str() + strlen(media_loader::kFilePrefix) : text.c_str();
            const core::string absolute = PathToAbsolutePath(path);
            opened = !absolute.empty() && Open(media::MakeFileURL(absolute.c_str()));
        }
    }
    if (opened)
        return true;
    // Opening while an asset is already held also ends here and closes that asset too, so call
    // Close before opening again. The status survives because the close is told to keep it.
    m_Status = kVideoStatusCannotOpen;
    CloseKeepingStatus(true);
    return false;
}

bool AVFoundationMediaLoader::OpenWithFile(const core::string& path, uint64_t offset, uint64_t size)
{
    bool opened = false;
    // An existing provider means an earlier open is still in place; this call then fails and the
    // close below drops that one as well.
    if (m_DataProvider == nullptr && !path.empty())
    {
        m_DataProvider = MORVA_NEW(VideoDataFileProvider, kMemVideo)();
        if (m_DataProvider->Open(path.c_str(), offset, size))
        {
            const std::string url = std::string(media_loader::kRangeScheme) + "://" + path.c_str();
            opened = Open(media::EscapeURLText(url.c_str()));
        }
    }
    if (opened)
        return true;
    m_Status = kVideoStatusCannotOpen;
    CloseKeepingStatus(true);
    return false;
}

// Runs while Open waits in DispatchSync, so the PendingAsset may live on Open's stack. For a
// terminated loader the asset stays null and Open fails.
void AVFoundationMediaLoader::CreateAssetStep(void* data)
{
    media_loader::PendingAsset& pending = *static_cast<media_loader::PendingAsset*>(data);
    if (!pending.loader->IsTerminated())
        pending.asset = media::Asset::CreateURLAsset(pending.url.c_str(), true);
}

bool AVFoundationMediaLoader::Open(const std::string& url)
{
    if (m_Asset != nullptr)
        return false;
    // A synchronous dispatch to the main queue from the main thread would wait for itself, hence
    // the direct call.
    if (media::IsMainThread())
        m_Asset = media::Asset::CreateURLAsset(url.c_str(), true);
    else
    {
        // The asset is made on the main thread.
        Retain();
        media_loader::PendingAsset pending{this, nullptr, url};
        media::DispatchSync(media::kQueueMain, &CreateAssetStep, &pending);
        m_Asset = pending.asset;
        Release();
    }
    if (m_Asset == nullptr)
        return false;
    // Attached before the key load starts, because loading the keys already needs bytes from the
    // delegate.
    if (m_DataProvider != nullptr)
        m_Asset->GetResourceLoader().SetDelegate(this, media::kQueueHigh);
    // Clears what an earlier asset left, since Prepare comes back here to retry.
    // m_FailedLoadTracksAttempts is deliberately absent from the list: a reset here would make the
    // retries endless.
    m_PlayerReady = false;
    m_PlayerItemReady = false;
    m_AssetTracksReady.store(false);
    m_TrackWidth = m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_FrameRate = 0.0;
    m_SourceHasAlpha = false;
    m_Keys.clear();
    if (media_loader::IsStreamScheme(media::GetURLScheme(url.c_str())))
        m_Keys.assign(std::begin(media_loader::kStreamKeys), std::end(media_loader::kStreamKeys));
    else
        m_Keys.assign(std::begin(media_loader::kFileKeys), std::end(media_loader::kFileKeys));
    // These two references belong to the pending load and are dropped in OnKeysLoaded. They keep
    // loader and asset alive if Close comes before the completion.
    Retain();
    m_Asset->Retain();
    media_loader::PendingAsset* pending = MORVA_NEW(media_loader::PendingAsset, kMemVideo)(media_loader::PendingAsset{this, m_Asset, url});
    m_Asset->LoadValuesAsynchronously(m_Keys, &OnKeysLoaded, pending);
    return true;
}

void AVFoundationMediaLoader::OnKeysLoaded(void* context)
{
    media_loader::PendingAsset* pending = static_cast<media_loader::PendingAsset*>(context);
    // May be on any thread, so the key results are not examined here but in Prepare. The step
    // takes its own references before the pending ones are released below; the other order could
    // delete both objects.
    pending->loader->QueueMainStep(media_loader::kStepPrepare, pending->asset);
    pending->asset->Release();
    pending->loader->Release();
    MORVA_DELETE(pending, kMemVideo);
}

void AVFoundationMediaLoader::Prepare(media::Asset* asset, const std::vector<std::string>& keys)
{
    // A load of an asset that is no longer the loader's (closed or reopened since).
    if (asset == nullptr || asset != m_Asset)
        return;
    for (const std::string& key : keys)
    {
        if (asset->GetStatusOfValue(key.c_str(), nullptr) == media::kKeyLoaded)
            continue;
        // Only a "tracks" failure is counted and retried. Failures 1 to 4 reopen the asset, the
        // fifth falls through to the error, so there are at most five loads in a row.
        if (key == media_loader::kTracksKey && ++m_FailedLoadTracksAttempts <= kMaxTrackLoadRetries)
        {
            const std::string url = asset->GetURL();
            // The old asset can outlive this release through the step's reference, so it must lose
            // its delegate first.
            m_Asset->GetResourceLoader().SetDelegate(nullptr, media::kQueueHigh);
            m_Asset->Release();
            m_Asset = nullptr;
            // RunMainStep passes m_Keys itself as keys, and a successful Open refills that vector,
            // so the loop must be left at once. The new load will queue its own Prepare.
            if (Open(url))
                return;
        }
        m_Status = kVideoStatusCannotOpen;
        // Uses the parameter, as m_Asset is null after a failed retry; the running step still
        // holds the asset.
        ReportError("Player failed to load \"%@\"", asset->GetURL().c_str());
        return;
    }
    // Every key has loaded, so a later load starts with the full number of retries.
    m_FailedLoadTracksAttempts = 0;
    if (!asset->IsPlayable())
        WarningString("Video may not be playable.");
    m_PlayerItem = media::PlayerItem::Create(asset);
    if (m_PlayerItem == nullptr)
    {
        ReportError("Player failed to create playback item for [%@]", asset->GetURL().c_str());
        return;
    }
    // The observers are registered before the item reaches a player, so no early status change is
    // missed.
    m_PlayerItem->ObserveStatus(&OnItemStatus, this);
    m_PlayerItem->ObserveDidPlayToEnd(&OnReachedEnd, this);
    m_PlayerItem->ObservePlaybackStalled(&OnStalled, this);
    m_Player = media::Player::Create(m_PlayerItem);
    if (m_Player == nullptr)
    {
        ReportError("Player failed to initialize with [%@]", asset->GetURL().c_str());
        return;
    }
    // Observed before the item is set, so that the report of it reaches OnCurrentItem. Without one
    // m_PlayerItemReady stays false and the output is never configured.
    m_Player->ObserveCurrentItem(&OnCurrentItem, this);
    m_Player->ReplaceCurrentItem(m_PlayerItem);
}

void AVFoundationMediaLoader::Close()
{
    CloseKeepingStatus(false);
}

// Every member is tested or tolerates null, so this works after a half-finished open and when
// called twice.
void AVFoundationMediaLoader::CloseKeepingStatus(bool keepStatus)
{
    if (m_Player != nullptr)
    {
        m_Player->Pause();
        // Must come before ReplaceCurrentItem(nullptr) below, which would otherwise report a
        // change to a loader being taken down.
        m_Player->RemoveCurrentItemObserver();
    }
    if (m_PlayerItem != nullptr)
    {
        m_PlayerItem->RemoveStatusObserver();
        m_PlayerItem->RemoveDidPlayToEndObserver();
        m_PlayerItem->RemovePlaybackStalledObserver();
    }
    // No delegate call reaches the loader after this.
    if (m_Asset != nullptr)
        m_Asset->GetResourceLoader().SetDelegate(nullptr, media::kQueueHigh);
    // The item must let go of the output before the output is deleted further down.
    if (m_VideoOutput != nullptr && m_PlayerItem != nullptr)
        m_PlayerItem->RemoveOutput(m_VideoOutput);
    if (m_Player != nullptr)
        m_Player->ReplaceCurrentItem(nullptr);
    for (media::AudioProcessingTap* tap : m_AudioTaps)
        if (tap != nullptr)
            tap->Release();
    m_AudioTaps.clear();
    m_DirectAudioInfos.clear();
    delete m_VideoOutput;
    m_VideoOutput = nullptr;
    if (m_Asset != nullptr)
        m_Asset->Release();
    m_Asset = nullptr;
    delete m_PlayerItem;
    m_PlayerItem = nullptr;
    delete m_Player;
    m_Player = nullptr;
    // Deleted only after the delegate has been detached from the asset, since the delegate's
    // answers depend on it.
    MORVA_DELETE(m_DataProvider, kMemVideo);
    m_DataProvider = nullptr;
    m_TrackWidth = m_TrackHeight = 0.0;
    m_Duration = 0.0;
    m_SourceHasAlpha = false;
    m_PlayerReady = false;
    m_PlayerItemReady = false;
    m_AssetTracksReady.store(false);
    m_FailedLoadTracksAttempts = 0;
    m_ShouldStartPlaying = false;
    m_Looping = false;
    // A step queued before the close finds these null and calls nobody. Failed opens clear them
    // too, so the owner has to set its callbacks again before another attempt.
    m_ErrorCallback = nullptr;
    m_ReadyCallback = nullptr;
    m_ReachedEndCallback = nullptr;
    m_SeekCompletedCallback = nullptr;
    m_ErrorCallbackTarget = m_ReadyCallbackTarget = m_ReachedEndCallbackTarget = m_SeekCompletedCallbackTarget = nullptr;
    if (!keepStatus)
        m_Status = kVideoStatusOk;
}

// [SECTION] Queries
bool AVFoundationMediaLoader::IsPlaying() const
{
    // The wish to play is not enough: a clip that paused at its end has rate 0 and reports false,
    // although m_ShouldStartPlaying is still set.
    return IsReady() && m_Player->GetRate() != 0.0f && m_ShouldStartPlaying;
}

uint32_t AVFoundationMediaLoader::GetWidth() const
{
    const uint32_t width = m_AssetTracksReady.load(std::memory_order_relaxed) ? (uint32_t)m_TrackWidth : 0;
    // With split alpha half of each row is not picture width: a 1920 wide track reports 960, while
    // the height is unchanged. Before the tracks are read the result is 0.
    return m_HasSplitAlpha ? width >> 1 : width;
}

uint32_t AVFoundationMediaLoader::GetHeight() const
{
    return m_AssetTracksReady.load(std::memory_order_relaxed) ? (uint32_t)m_TrackHeight : 0;
}

int32_t AVFoundationMediaLoader::GetPixelFormat() const
{
    // Split alpha decides by itself, before any track is known; otherwise the format stays opaque
    // until the track has been read.
    if (m_HasSplitAlpha)
        return kVideoPlatformPixelFormatAlpha;
    if (m_AssetTracksReady.load(std::memory_order_relaxed))
        return m_SourceHasAlpha ? kVideoPlatformPixelFormatAlpha : kVideoPlatformPixelFormatOpaque;
    return kVideoPlatformPixelFormatOpaque;
}

media::Time AVFoundationMediaLoader::GetCurrentCMTime() const
{
    return IsReady() && m_PlayerItem != nullptr ? m_PlayerItem->GetCurrentTime() : media::kTimeZero;
}

// [SECTION] Control
void AVFoundationMediaLoader::Play()
{
    // Before the loader is ready only the wish is recorded; ConfigureOutput calls Play again when
    // it finds it.
    if (IsReady())
    {
        // A rate of 0 would leave the player paused, so it is replaced for good:
        // SetPlaybackRate(0) followed by Play runs at 1.
        if (m_PlaybackRate == 0.0f)
            m_PlaybackRate = 1.0f;
        m_Player->SetRate(m_PlaybackRate);
    }
    m_ShouldStartPlaying = true;
}

void AVFoundationMediaLoader::Pause()
{
    // Needs only a player, not readiness. Clearing the flag also cancels a start that was waiting
    // for the output.
    if (m_Player != nullptr)
        m_Player->Pause();
    m_ShouldStartPlaying = false;
}

void AVFoundationMediaLoader::Stop()
{
    if (IsReady())
    {
        m_Player->Pause();
        // Passing null also clears the stored seek callback, so a seek still under way will no
        // longer be reported to the owner.
        SeekTo(0.0, nullptr, nullptr);
    }
    m_ShouldStartPlaying = false;
}

void AVFoundationMediaLoader::SeekTo(double seconds, VideoPlaybackCallback callback, void* target)
{
    // There is one slot for all seeks, so a new seek replaces the callback of the previous one.
    m_SeekCompletedCallback = callback;
    m_SeekCompletedCallbackTarget = target;
    if (m_Player == nullptr)
        return;
    // The track's time scale sets the precision: 1.5 seconds at a scale of 600 becomes 900/600.
    // The zero tolerances below ask for exactly this time rather than a nearby key frame.
    const media::Time time = media::MakeTimeWithSeconds(seconds, m_TimeScale);
    Retain();  // the completion's
    m_Player->SeekToTime(time, media::kTimeZero, media::kTimeZero, &OnSeekFinished, this);
}

void AVFoundationMediaLoader::OnSeekFinished(void* context, bool finished)
{
    AVFoundationMediaLoader* loader = static_cast<AVFoundationMediaLoader*>(context);
    // An interrupted seek arrives with finished false and is not reported. The reference taken in
    // SeekTo is dropped either way.
    if (finished)
        loader->QueueMainStep(media_loader::kStepSeekCompleted);
    loader->Release();
}

bool AVFoundationMediaLoader::CanStep() const
{
    return m_PlayerItem != nullptr && m_PlayerItem->CanStepForward();
}

void AVFoundationMediaLoader::StepForwards()
{
    if (CanStep())
        m_PlayerItem->StepByCount(1);
}

void AVFoundationMediaLoader::SetPlaybackRate(float rate)
{
    m_PlaybackRate = rate;
    // Setting a non-zero rate starts the platform's player, so while paused the rate is only
    // stored for the next Play.
    if (IsReady() && m_ShouldStartPlaying)
        m_Player->SetRate(rate);
}

void AVFoundationMediaLoader::SetLoop(bool loop)
{
    // Has no effect before readiness, not even on m_Looping; the ready callback is the earliest
    // point where it works.
    if (!IsReady())
        return;
    m_Looping = loop;
    // With "none" the player keeps its rate at the end, so the seek to zero in PlayerReachedEnd is
    // enough to go on playing. With "pause" it stops there.
    m_Player->SetActionAtItemEnd(loop ? media::kActionAtItemEndNone : media::kActionAtItemEndPause);
}

void AVFoundationMediaLoader::SetErrorCallback(VideoErrorCallback callback, void* target)
{
    m_ErrorCallback = callback;
    m_ErrorCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReadyCallback(VideoPlaybackCallback callback, void* target)
{
    m_ReadyCallback = callback;
    m_ReadyCallbackTarget = target;
}

void AVFoundationMediaLoader::SetReachedEndCallback(VideoPlaybackCallback callback, void* target)
{
    m_ReachedEndCallback = callback;
    m_ReachedEndCallbackTarget = target;
}

// [SECTION] Handlers of platform events
void AVFoundationMediaLoader::OnItemStatus(void* loader, media::PlayerItem& item)
{
    // The item is also passed as the object, so a report from one that is no longer m_PlayerItem
    // is ignored.
    static_cast<AVFoundationMediaLoader*>(loader)->ObserveValueForKeyPath(media_loader::kStatusKeyPath, &item, &item,
                                                                          kItemStatusContext);
}

void AVFoundationMediaLoader::OnCurrentItem(void* loader, media::PlayerItem* item)
{
    AVFoundationMediaLoader* self = static_cast<AVFoundationMediaLoader*>(loader);
    self->ObserveValueForKeyPath(media_loader::kCurrentItemKeyPath, self->m_Player, item, kCurrentItemContext);
}

void AVFoundationMediaLoader::OnReachedEnd(void* loader)
{
    static_cast<AVFoundationMediaLoader*>(loader)->PlayerReachedEnd();
}

void AVFoundationMediaLoader::OnStalled(void* loader)
{
    static_cast<AVFoundationMediaLoader*>(loader)->HandleStallNotification();
}

void AVFoundationMediaLoader::ObserveValueForKeyPath(const char* keyPath, const void* object, const media::PlayerItem* newValue,
                                                     int context)
{
    // Taken before any change so that the output is queued only on the report that completes the
    // pair. If the item comes first, nothing happens until the tracks are read; later reports find
    // both already set.
    const bool bothBefore = m_PlayerItemReady && m_AssetTracksReady.load();
    if (context == kItemStatusContext && object == m_PlayerItem && m_PlayerItem != nullptr &&
        strcmp(keyPath, media_loader::kStatusKeyPath) == 0)
    {
        const media::ItemStatus status = m_PlayerItem->GetStatus();
        const std::string url = m_PlayerItem->GetAsset() != nullptr ? m_PlayerItem->GetAsset()->GetURL() : std::string();
        if (status == media::kItemFailed)
            ReportError("Error decoding %@\n%@", url.c_str(), m_PlayerItem->GetError().localizedDescription.c_str());
        else if (status == media::kItemReadyToPlay && !m_AssetTracksReady.load())
        {
            const std::vector<media::AssetTrack*> tracks =
                m_PlayerItem->GetAsset() != nullptr ? m_PlayerItem->GetAsset()->GetTracks(media::kMediaTypeVideo)
                                                    : std::vector<media::AssetTrack*>();
            // The tracks flag stays false here, so a clip with sound only gets an error and never
            // becomes ready.
            if (tracks.empty())
                ReportError("No video tracks found in %@", url.c_str());
            else
            {
                ReadTrackProperties(*tracks[0]);
                // Set after the values it announces, because the size, rate and duration getters
                // return defaults while it is false.
                m_AssetTracksReady.store(true);
            }
        }
    }
    else if (context == kCurrentItemContext)
    {
        // A null item does not clear the flag; only Open and closing do.
        if (newValue != nullptr)
            m_PlayerItemReady = true;
    }
    if (m_PlayerItemReady && m_AssetTracksReady.load() && !bothBefore)
        QueueMainStep(media_loader::kStepConfigureOutput);
}

void AVFoundationMediaLoader::ReadTrackProperties(const media::AssetTrack& track)
{
    m_TrackWidth = track.GetNaturalWidth();
    m_TrackHeight = track.GetNaturalHeight();
    m_TimeScale = track.GetNaturalTimeScale();
    // This is the length of the video track, so a longer audio track does not extend it.
    m_Duration = media::GetSeconds(track.GetTimeRangeDuration());
    m_FrameRate = (double)track.GetNominalFrameRate();
    m_SourceHasAlpha = media_loader::TrackHasAlpha(track);
}

void AVFoundationMediaLoader::ConfigureOutput()
{
    // Makes a repeated step harmless and covers a close that came between queueing and running.
    if (m_VideoOutput != nullptr || m_PlayerItem == nullptr)
        return;
    const bool metal = IsVideoRendererMetal();
    // The two renderer flags are opposites, so exactly one is set, following the active renderer.
    host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, 0, 0, !metal, metal, true};
    m_VideoOutput = media::PlayerItemVideoOutput::Create(attributes);
    if (m_VideoOutput == nullptr)
    {
        ReportError("Player failed to create video output.");
        return;
    }
    m_PlayerItem->AddOutput(m_VideoOutput);
    ConfigureAudioOutput();
    bool firstVideo = true;
    for (size_t i = 0; i < m_PlayerItem->GetTrackCount(); ++i)
    {
        const media::AssetTrack* track = m_PlayerItem->GetTrackAssetTrack(i);
        if (track == nullptr || track->GetMediaType() != media::kMediaTypeVideo)
            continue;
        // Leaves one video track enabled, the first. For video, audio, video the result is
        // enabled, untouched, disabled; audio tracks are skipped by the test above.
        m_PlayerItem->SetTrackEnabled(i, firstVideo);
        firstVideo = false;
    }
    // Set before the callback, so the owner can already call SetLoop, Play or Stop from inside it.
    m_PlayerReady = true;
    if (m_ReadyCallback != nullptr)
        m_ReadyCallback(m_ReadyCallbackTarget);
    // Read after the callback on purpose: a Pause or Close made there clears the flag and nothing
    // starts.
    if (m_ShouldStartPlaying)
        Play();
}

void AVFoundationMediaLoader::PlayerReachedEnd()
{
    // Seeks the item directly, which leaves the owner's seek callback alone. The end is reported
    // on each pass of a loop, not just the last.
    if (m_Looping && m_PlayerItem != nullptr)
        m_PlayerItem->SeekToTime(media::kTimeZero);
    QueueMainStep(media_loader::kStepReachedEnd);
}

void AVFoundationMediaLoader::HandleStallNotification()
{
    const media::Time now = m_PlayerItem != nullptr ? m_PlayerItem->GetCurrentTime() : media::kTimeInvalid;
    WarningString(Format("Video playback stalled at %.2fs. Forcing resume.\n\nUnable to maintain real-time playback of clip.",
                         media::GetSeconds(now))
                      .c_str());
    // Seeking to the position already reached makes the player start again from there. It has no
    // completion, so no reference is taken.
    if (m_Player != nullptr)
        m_Player->SeekToTime(now, media::kTimeZero, media::kTimeZero, nullptr, nullptr);
}

void AVFoundationMediaLoader::ReportError(const char* format, const char* first, const char* second)
{
    const core::string message = media_loader::FillPlaceholders(format, first, second);
    // The text is already filled in, so the caller's pointers need not outlive this call. On the
    // main thread the callback runs at once, inside the caller.
    if (!media::IsMainThread())
    {
        QueueMainStep(media_loader::kStepError, nullptr, message.c_str());
        return;
    }
    if (!IsTerminated() && m_ErrorCallback != nullptr)
        m_ErrorCallback(m_ErrorCallbackTarget, message);
}

// [SECTION] Main-thread steps
void AVFoundationMediaLoader::QueueMainStep(int kind, media::Asset* asset, const char* message)
{
    // Both references are taken before the dispatch, as the step may run and release them before
    // this method returns.
    Retain();
    if (asset != nullptr)
        asset->Retain();
    media_loader::MainStep* step =
        MORVA_NEW(media_loader::MainStep, kMemVideo)(media_loader::MainStep{this, kind, asset, core::string(message != nullptr ? message : "", kMemVideo)});
    media::DispatchAsync(media::kQueueMain, &RunMainStep, step);
}

void AVFoundationMediaLoader::RunMainStep(void* data)
{
    media_loader::MainStep* step = static_cast<media_loader::MainStep*>(data);
    // Copied out of the step, which is deleted before the final Release needs it.
    AVFoundationMediaLoader& loader = *step->loader;
    if (!loader.IsTerminated())
    {
        switch (step->kind)
        {
            case media_loader::kStepPrepare: loader.Prepare(step->asset, loader.m_Keys); break;
            case media_loader::kStepConfigureOutput: loader.ConfigureOutput(); break;
            case media_loader::kStepError:
                // The callbacks are looked up when the step runs, not when it was queued, so one
                // replaced or cleared meanwhile is respected.
                if (loader.m_ErrorCallback != nullptr)
                    loader.m_ErrorCallback(loader.m_ErrorCallbackTarget, step->message);
                break;
            case media_loader::kStepReachedEnd:
                if (loader.m_ReachedEndCallback != nullptr)
                    loader.m_ReachedEndCallback(loader.m_ReachedEndCallbackTarget);
                break;
            case media_loader::kStepSeekCompleted:
                if (loader.m_SeekCompletedCallback != nullptr)
                    loader.m_SeekCompletedCallback(loader.m_SeekCompletedCallbackTarget);
                break;
        }
    }
    // Outside the termination test, so a skipped step still gives back its references.
    if (step->asset != nullptr)
        step->asset->Release();
    MORVA_DELETE(step, kMemVideo);
    // Has to be last, since it may delete the loader.
    loader.Release();
}
