#pragma once
// [SECTION] The media frameworks as a stand-in: what a URL holds comes from a script (its
// tracks, whether it plays, its natural size and duration, how its key loads end), or, for
// a file or a "morvavideo" URL, from a stand-in movie of ours (WriteStandInMovie) read
// from the file or pulled through the asset's resource-loading delegate; a frame reader
// and a player-item video output give synthetic BGRA frames of the script; a player keeps
// its time on the host clock; audio taps run on a stand-in audio thread that pulls
// synthetic PCM; audio-route changes and the movie player's notifications are posted by
// tests. Asset key loads and player-item status changes wait until the pending work runs
// (RunPendingMediaWork), as the system's loading thread would deliver them later. The
// cameras are a list that tests set, enumerated through a per-device callback; capture
// does nothing unless a test makes captures available.
//
// Threads: the main queue is a list of steps that the main thread runs when it delivers
// (RunMainQueue, DeliverMedia); with automatic delivery on (the running program), a task
// on the host's main run loop delivers while anything of the media is alive. The high and
// low global queues and the audio thread are threads of their own. Timers tick on the host
// clock, which only the main thread reads: their ticks, the players' ends and the audio
// blocks are found when the main thread delivers. Assets, items, players and the objects
// of the audio mixes may be used from any thread; the movie player, the player view
// controller, the cameras and the test controls are main-thread only. Observers and
// callbacks run without any lock of the media held.
//
// Index: [SECTION] Time, Script, URLs, Queues and timers, Data, Resource loading,
// Assets and tracks, Audio mixes and taps, Player items and players, Video output,
// Frame reading, Audio session, Movie player, Player view controller, Cameras,
// Stand-in movies, Test controls.

#include <stddef.h>
#include <stdint.h>

#include <atomic>
#include <string>
#include <vector>

namespace host
{
    struct PixelBuffer;
    struct PixelBufferAttributes;
    class View;
    class ViewController;
}

namespace media
{
    // [SECTION] Time: a rational time with its flags and epoch.
    enum : uint32_t { kTimeFlagValid = 1 };
    struct Time
    {
        int64_t value;
        int32_t timescale;
        uint32_t flags;
        int64_t epoch;
    };
    Time MakeTime(int64_t value, int32_t timescale);
    // The nearest value at that timescale (2.7 s at timescale 1 is 3 s).
    Time MakeTimeWithSeconds(double seconds, int32_t timescale);
    inline constexpr Time kTimeZero = {0, 1, kTimeFlagValid, 0};
    inline constexpr Time kTimeInvalid = {0, 0, 0, 0};
    // 0 for an invalid time.
    double GetSeconds(const Time& time);
    // -1, 0 or 1 by the times' seconds (exact across timescales for these magnitudes).
    int CompareTimes(const Time& a, const Time& b);

    // [SECTION] Script: what a URL holds.
    enum KeyStatus : int32_t { kKeyUnknown = 0, kKeyLoading = 1, kKeyLoaded = 2, kKeyFailed = 3, kKeyCancelled = 4 };

    // Four-character codes of the format descriptions.
    enum : uint32_t
    {
        kMediaSubtypeH264 = 0x61766331,       // 'avc1'
        kMediaSubtypeProRes4444 = 0x61703468, // 'ap4h'
        kMediaSubtypeAAC = 0x61616320,        // 'aac '
    };

    struct AudioTrackFormat
    {
        uint32_t channels = 2;
        double sampleRate = 48000.0;
        std::string language = "und";  // empty: the track has no language code
    };

    struct MediaScript
    {
        bool exists = true;          // false: no asset can be made for the URL
        bool playable = true;
        KeyStatus tracksStatus = kKeyLoaded;
        KeyStatus playableStatus = kKeyLoaded;
        KeyStatus durationStatus = kKeyLoaded;
        // The next loads of "tracks" for this URL that fail before tracksStatus holds (each
        // load takes one; an asset made again for the URL keeps counting).
        int tracksFailures = 0;
        std::string keyError = "The operation could not be completed";
        bool hasVideo = true;
        float naturalWidth = 640;
        float naturalHeight = 360;
        double durationSeconds = 10;
        double frameInterval = 0.1;  // seconds between decoded frames
        // The video track: nominal frame rate (0: 1 / frameInterval), natural time scale,
        // the media subtype and depth of its format description (-1: no depth extension).
        float frameRate = 0.0f;
        int32_t timeScale = 600;
        uint32_t videoSubtype = kMediaSubtypeH264;
        int32_t videoDepth = 24;
        bool videoFormatDescription = true;  // false: the track has none
        // Frame i of the video output is frameColors[i % size] (0xRRGGBBAA), the lower half
        // bottomColor when that is not 0; empty: (B, G, R, A) = (i, i >> 8, 0x80, 0xFF).
        // splitAlpha: the picture's left half holds the colour (alpha 255), its right half
        // the alpha as grey.
        std::vector<uint32_t> frameColors;
        uint32_t bottomColor = 0;
        bool splitAlpha = false;
        // false: the player's clock runs on past the duration and the item never ends.
        bool endsAtDuration = true;
        std::vector<int32_t> audioTrackIds = {2};
        // The format of each audio track by index; tracks past its end have the defaults.
        std::vector<AudioTrackFormat> audioTrackFormats;
        bool itemFails = false;      // the item's status turns failed instead of ready
        std::string itemError = "Cannot Decode";
        bool itemCreationFails = false;    // PlayerItem::Create answers null
        bool playerCreationFails = false;  // Player::Create answers null
        bool readerError = false;    // the reader is made with an error (and still works)
        bool canAddOutput = true;
        bool startReadingFails = false;
        // The movie player's answers: source type (0 unknown, 1 file, 2 streaming) and media
        // types (0 none, bit 0 video, bit 1 audio).
        int32_t movieSourceType = 1;
        int32_t movieMediaTypes = 1;
    };
    void ScriptMedia(const char* url, const MediaScript& script);
    // The nominal frame rate a script gives its video track.
    float GetScriptFrameRate(const MediaScript& script);

    // An error as the frameworks give one: its description and failure reason.
    struct Error
    {
        std::string localizedDescription;
        std::string localizedFailureReason;
    };

    // [SECTION] URLs: texts; a scheme is letters, digits, "+", "-" and "." up to the first ":".
    // The scheme as written; empty when the text has none.
    std::string GetURLScheme(const char* url);
    // Percent encoding of the UTF-8 bytes other than letters, digits and "-._~/:@!$&'()*+,;=".
    std::string EscapeURLText(const char* text);
    std::string UnescapeURLText(const char* text);
    // "file://" and the escaped absolute path.
    std::string MakeFileURL(const char* absolutePath);
    // The unescaped path of a "file:" URL; empty for any other.
    std::string GetFileURLPath(const char* url);

    // [SECTION] Queues and timers
    enum Queue : int32_t
    {
        kQueueMain = 0,
        kQueueHigh = 1,  // the high-priority global queue
        kQueueLow = 2,   // the low-priority global queue
    };
    typedef void (*Step)(void* context);
    // Steps of one queue run one at a time, in order.
    void DispatchAsync(Queue queue, Step step, void* context);
    // Waits until the step has run. A main-queue step asked for on the main thread runs at
    // once.
    void DispatchSync(Queue queue, Step step, void* context);
    bool IsMainThread();

    // A timer on the host clock whose ticks run the handler on the queue; made suspended.
    // The first tick comes at the first delivery startDelay or more from when it is resumed
    // (0: the next one), the next ones every interval after it; a tick that would start
    // while the last one still runs is skipped. The leeway is kept only.
    struct TimerSource;
    TimerSource* CreateTimerSource(Queue queue, uint64_t startDelayNanoseconds, uint64_t intervalNanoseconds,
                                   uint64_t leewayNanoseconds, Step handler, void* context);
    void ResumeTimerSource(TimerSource* timer);
    // No tick starts after the cancel; one that runs goes on to its end.
    void CancelTimerSource(TimerSource* timer);
    void ReleaseTimerSource(TimerSource* timer);
    uint64_t GetTimerSourceInterval(const TimerSource* timer);
    uint64_t GetTimerSourceLeeway(const TimerSource* timer);
    size_t GetLiveTimerSourceCount();

    // [SECTION] Data: bytes with a reference count; the last release runs the deallocator
    // (on the releasing thread).
    class Data
    {
    public:
        typedef void (*Deallocator)(void* bytes, size_t length, void* context);
        // Wraps the bytes without copying them.
        static Data* CreateNoCopy(void* bytes, size_t length, Deallocator deallocator, void* context);
        static Data* CreateCopy(const void* bytes, size_t length);
        void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
        void Release();
        const uint8_t* GetBytes() const { return static_cast<const uint8_t*>(m_Bytes); }
        size_t GetLength() const { return m_Length; }

    private:
        Data(void* bytes, size_t length, Deallocator deallocator, void* context);
        void* m_Bytes;
        size_t m_Length;
        Deallocator m_Deallocator;
        void* m_Context;
        std::atomic<int> m_References{1};
    };

    // [SECTION] Resource loading: what an asset asks its delegate for. A request may be
    // answered from any thread.
    struct ContentInformationRequest
    {
        std::string contentType;
        int64_t contentLength = 0;
        bool byteRangeAccessSupported = false;
    };

    class LoadingRequest;

    class DataRequest
    {
    public:
        int64_t GetRequestedOffset() const { return m_Offset; }
        int64_t GetRequestedLength() const { return m_Length; }
        // The requested offset plus the bytes responded so far.
        int64_t GetCurrentOffset() const;
        // The bytes that follow those responded so far; the request keeps a reference.
        void RespondWithData(Data* data);

    private:
        friend class LoadingRequest;
        DataRequest(LoadingRequest& owner, int64_t offset, int64_t length) : m_Owner(owner), m_Offset(offset), m_Length(length) {}
        LoadingRequest& m_Owner;
        int64_t m_Offset;
        int64_t m_Length;
    };

    class LoadingRequest
    {
    public:
        // A request with a content-information part and/or a data part.
        static LoadingRequest* Create(const char* url, bool contentInformation, bool data, int64_t offset, int64_t length);
        void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
        void Release();

        const std::string& GetURL() const { return m_URL; }
        ContentInformationRequest* GetContentInformationRequest() { return m_HasInformation ? &m_Information : nullptr; }
        DataRequest* GetDataRequest() { return m_HasData ? &m_Data : nullptr; }
        bool IsCancelled() const;
        bool IsFinished() const;
        void FinishLoading();
        // The platform gives up on the request (its delegate hears it).
        void Cancel();

        // What was responded, in order (tests and the asset's own reading).
        size_t GetResponseCount() const;
        size_t GetResponseLength(size_t index) const;
        // A response's bytes copied out; false outside the range.
        bool CopyResponse(size_t index, std::vector<uint8_t>& out) const;
        int64_t GetRespondedBytes() const;
        // Drops the request's references to the responses.
        void ReleaseResponses();

    private:
        friend class DataRequest;
        friend class Asset;
        LoadingRequest(const char* url, bool information, bool data, int64_t offset, int64_t length);
        // The asset's wait for the delegate to finish or the platform to cancel: true when
        // finished in time.
        bool WaitFinished();
        ~LoadingRequest();
        struct Internals;
        std::string m_URL;
        ContentInformationRequest m_Information;
        DataRequest m_Data;
        bool m_HasInformation;
        bool m_HasData;
        Internals* m_Internals;
        std::atomic<int> m_References{1};
    };

    class ResourceLoader;

    class ResourceLoaderDelegate
    {
    public:
        // True when the delegate takes the request on (it finishes it now or later).
        virtual bool ShouldWaitForLoadingOfRequestedResource(ResourceLoader& loader, LoadingRequest& request) = 0;
        virtual void DidCancelLoadingRequest(ResourceLoader& loader, LoadingRequest& request) = 0;

    protected:
        ~ResourceLoaderDelegate() {}
    };

    class ResourceLoader
    {
    public:
        // The delegate is asked on that queue; null clears it. Waits for a call of the delegate
        // that runs, so that none reaches a delegate once it is cleared.
        void SetDelegate(ResourceLoaderDelegate* delegate, Queue queue);
        bool HasDelegate() const;
        Queue GetDelegateQueue() const;
        // Asks the delegate on its queue and waits for the answer; false without a delegate.
        bool Ask(LoadingRequest& request);
        void TellCancelled(LoadingRequest& request);

    private:
        friend class Asset;
        ResourceLoader() = default;
        ~ResourceLoader();
        struct Internals;
        Internals* m_Internals = nullptr;
    };

    // [SECTION] Assets and tracks
    enum MediaType : int32_t { kMediaTypeVideo = 0, kMediaTypeAudio = 1 };

    struct FormatDescription
    {
        uint32_t mediaSubtype = 0;
        int32_t depth = -1;  // the depth extension's value; -1: none
        // Audio: the richest decodable format.
        double sampleRate = 0.0;
        uint32_t channelsPerFrame = 0;
    };

    struct AudioFormat
    {
        double sampleRate;
        uint32_t channelsPerFrame;
    };
    // The richest format the platform decodes the description's audio to.
    AudioFormat GetRichestDecodableFormat(const FormatDescription& description);

    class Asset;

    class AssetTrack
    {
    public:
        int32_t GetTrackID() const { return m_TrackID; }
        MediaType GetMediaType() const { return m_Type; }
        float GetNaturalWidth() const { return m_Width; }
        float GetNaturalHeight() const { return m_Height; }
        int32_t GetNaturalTimeScale() const { return m_TimeScale; }
        Time GetTimeRangeDuration() const { return m_Duration; }
        float GetNominalFrameRate() const { return m_FrameRate; }
        const std::vector<FormatDescription>& GetFormatDescriptions() const { return m_Formats; }
        // Empty when the track has none.
        const std::string& GetLanguageCode() const { return m_Language; }
        Asset* GetAsset() const { return m_Asset; }

    private:
        friend class Asset;
        friend struct MediaInternals;
        AssetTrack() = default;
        Asset* m_Asset = nullptr;
        int32_t m_TrackID = 0;
        MediaType m_Type = kMediaTypeVideo;
        float m_Width = 0, m_Height = 0;
        int32_t m_TimeScale = 0;
        Time m_Duration = kTimeInvalid;
        float m_FrameRate = 0;
        std::vector<FormatDescription> m_Formats;
        std::string m_Language;
    };

    class Asset
    {
    public:
        // Null when the script says no asset can be made (unscripted URLs hold the defaults;
        // a file URL naming a stand-in movie holds the movie's).
        static Asset* CreateURLAsset(const char* url);
        static Asset* CreateURLAsset(const char* url, bool prefersPreciseDurationAndTiming);
        void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
        void Release();

        const std::string& GetURL() const { return m_URL; }
        bool IsFileURL() const;
        bool PrefersPreciseDurationAndTiming() const { return m_PreciseTiming; }
        ResourceLoader& GetResourceLoader() { return *m_ResourceLoader; }
        // The keys load later (RunPendingMediaWork); completion(context) runs then. A
        // "morvavideo" (or other custom-scheme) asset pulls its movie through the delegate of
        // its resource loader then: content information first, then data requests.
        void LoadValuesAsynchronously(const std::vector<std::string>& keys, void (*completion)(void*), void* context);
        // The status of a key asked for; unknown for others and before the load.
        KeyStatus GetStatusOfValue(const char* key, Error* error) const;
        bool IsPlayable() const;
        bool HasVideoTrack() const;
        float GetNaturalWidth() const;
        float GetNaturalHeight() const;
        const std::vector<int32_t>& GetAudioTrackIds() const { return m_Script.audioTrackIds; }
        // A copy of the script as it stands (a pulled movie's once it loaded).
        MediaScript GetScript() const;
        // The tracks of that type, in track order; empty before a pulled movie loaded.
        std::vector<AssetTrack*> GetTracks(MediaType type) const;
        // The bytes pulled through the delegate so far.
        int64_t GetPulledByteCount() const;

    private:
        Asset(const char* url, const MediaScript& script, bool preciseTiming);
        ~Asset();
        void MakeTracks();
        bool PullMovie(std::string& error);
        std::string m_URL;
        MediaScript m_Script;
        std::vector<AssetTrack*> m_Tracks;
        std::vector<std::string> m_Keys;
        ResourceLoader* m_ResourceLoader;
        int64_t m_Pulled = 0;
        bool m_Loaded = false;
        bool m_TracksFailed = false;
        bool m_PreciseTiming = false;
        std::string m_LoadError;
        std::atomic<int> m_References{1};
        friend void RunPendingMediaWork();
        friend class PlayerItem;
        friend class Player;
        friend class PlayerItemVideoOutput;
        friend struct MediaInternals;
    };

    // [SECTION] Audio mixes and taps
    // The processing format is 32-bit float, one buffer per channel.
    struct AudioBuffer
    {
        uint32_t numberChannels;
        uint32_t dataByteSize;
        void* data;
    };
    enum : uint32_t { kMaxAudioBuffers = 8 };
    struct AudioBufferList
    {
        uint32_t numberBuffers;
        AudioBuffer buffers[kMaxAudioBuffers];
    };

    class AudioProcessingTap;
    struct AudioTapCallbacks
    {
        void* clientInfo;
        void (*init)(AudioProcessingTap* tap, void* clientInfo, void** storageOut);
        void (*finalize)(AudioProcessingTap* tap);
        void (*prepare)(AudioProcessingTap* tap, int64_t maxFrames, const AudioFormat& processingFormat);
        void (*process)(AudioProcessingTap* tap, int64_t frames, uint32_t flags, AudioBufferList* buffers, int64_t* framesOut,
                        uint32_t* flagsOut);
    };
    enum : uint32_t
    {
        kTapCreationPreEffects = 1,
        kTapCreationPostEffects = 2,
        kTapStatusOk = 0,
        kTapStatusFailed = 0xFFFFFFFF,
    };

    // The tap: init runs in the creation, prepare before its first block, process once per
    // block on the audio thread, finalize when the last reference goes.
    class AudioProcessingTap
    {
    public:
        // A status, 0 for success; out is null on failure.
        static int32_t Create(const AudioTapCallbacks& callbacks, uint32_t flags, AudioProcessingTap** out);
        void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
        void Release();
        void* GetStorage() const { return m_Storage; }
        uint32_t GetFlags() const { return m_Flags; }
        // Inside the process callback: the source audio of the block into the buffers (the
        // callback's own list); 0, or a failure status when the test made pulls fail.
        int32_t GetSourceAudio(int64_t frames, AudioBufferList* buffers, uint32_t* flagsOut, int64_t* framesOut);

    private:
        friend struct MediaInternals;
        AudioProcessingTap() = default;
        AudioTapCallbacks m_Callbacks = {};
        uint32_t m_Flags = 0;
        void* m_Storage = nullptr;
        // The block the audio thread processes now.
        int32_t m_TrackIndex = 0;
        int64_t m_FirstFrame = 0;
        uint32_t m_Channels = 0;
        int64_t m_MaxFrames = 0;
        bool m_Prepared = false;
        std::atomic<int> m_References{1};
    };

    class AudioMixInputParameters
    {
    public:
        static AudioMixInputParameters* Create(const AssetTrack* track);
        static AudioMixInputParameters* CreateForTrackID(int32_t trackID);
        void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
        void Release();
        int32_t GetTrackID() const { return m_TrackID; }
        // The volume from that time on (only time zero is kept).
        void SetVolume(float volume, const Time& at);
        // -1 when no volume was set.
        float GetVolume() const { return m_Volume; }
        void SetAudioTapProcessor(AudioProcessingTap* tap);  // retained
        AudioProcessingTap* GetAudioTapProcessor() const { return m_Tap; }

    private:
        AudioMixInputParameters() = default;
        ~AudioMixInputParameters();
        int32_t m_TrackID = 0;
        float m_Volume = -1.0f;
        AudioProcessingTap* m_Tap = nullptr;
        std::atomic<int> m_References{1};
    };

    class AudioMix
    {
    public:
        // Retains each of the parameters.
        static AudioMix* Create(const std::vector<AudioMixInputParameters*>& parameters);
        void Retain() { m_References.fetch_add(1, std::memory_order_relaxed); }
        void Release();
        size_t GetInputParameterCount() const { return m_Parameters.size(); }
        AudioMixInputParameters* GetInputParameters(size_t index) const { return m_Parameters[index]; }
        // The parameters of that track; null when none.
        AudioMixInputParameters* FindParameters(int32_t trackID) const;

    private:
        AudioMix() = default;
        ~AudioMix();
        std::vector<AudioMixInputParameters*> m_Parameters;
        std::atomic<int> m_References{1};
    };

    // [SECTION] Player items and players
    enum ItemStatus : int32_t { kItemUnknown = 0, kItemReadyToPlay = 1, kItemFailed = 2 };

    class Player;
    class PlayerItemVideoOutput;

    class PlayerItem
    {
    public:
        explicit PlayerItem(Asset* asset);  // retains the asset
        // Null when the script says the item cannot be made.
        static PlayerItem* Create(Asset* asset);
        ~PlayerItem();
        PlayerItem(const PlayerItem&) = delete;
        PlayerItem& operator=(const PlayerItem&) = delete;

        Asset* GetAsset() const { return m_Asset; }
        ItemStatus GetStatus() const;
        Error GetError() const;
        Time GetDuration() const;
        // The time of the player that plays it, or the item's own.
        Time GetCurrentTime() const;
        // Moves the item's time (its player's, when it has one).
        void SeekToTime(const Time& time);
        // Called with the status now (the initial value) and at every change.
        void ObserveStatus(void (*observer)(void* context, PlayerItem& item), void* context);
        void RemoveStatusObserver();
        bool HasStatusObserver() const;
        // The end-of-item and playback-stalled notifications.
        void ObserveDidPlayToEnd(void (*observer)(void* context), void* context);
        void RemoveDidPlayToEndObserver();
        bool HasDidPlayToEndObserver() const;
        void ObservePlaybackStalled(void (*observer)(void* context), void* context);
        void RemovePlaybackStalledObserver();
        bool HasPlaybackStalledObserver() const;

        // The item's tracks: the asset's tracks in order, each with its enabled flag (on).
        size_t GetTrackCount() const;
        AssetTrack* GetTrackAssetTrack(size_t index) const;
        bool IsTrackEnabled(size_t index) const;
        void SetTrackEnabled(size_t index, bool enabled);

        void AddOutput(PlayerItemVideoOutput* output);  // not owned; removed before it goes
        void RemoveOutput(PlayerItemVideoOutput* output);
        bool HasOutput(const PlayerItemVideoOutput* output) const;

        // The item's mix, retained for the caller (null: none); setting retains the new one.
        AudioMix* CopyAudioMix() const;
        void SetAudioMix(AudioMix* mix);
        bool HasAudioMix() const;
        // The volume the mix sets at time zero for a track; -1 when none.
        float GetMixVolume(int32_t trackId) const;
        // A new mix with that track's volume replaced (the others kept).
        void SetAudioMixVolume(int32_t trackId, float volume);

        bool CanStepForward() const;
        // Frame steps at the nominal frame rate, within the duration.
        void StepByCount(int32_t count);
        int32_t GetStepCount() const;

    private:
        friend class Player;
        friend class PlayerItemVideoOutput;
        friend struct MediaInternals;
        friend void RunPendingMediaWork();
        friend void PlayItemToEnd(PlayerItem& item);
        friend void PostPlaybackStalled(PlayerItem& item);
        Asset* m_Asset;
        Player* m_Player = nullptr;
        ItemStatus m_Status = kItemUnknown;
        Error m_Error;
        double m_Position = 0.0;  // seconds, while no player plays the item
        void (*m_StatusObserver)(void*, PlayerItem&) = nullptr;
        void* m_StatusContext = nullptr;
        void (*m_EndObserver)(void*) = nullptr;
        void* m_EndContext = nullptr;
        void (*m_StallObserver)(void*) = nullptr;
        void* m_StallContext = nullptr;
        std::vector<uint8_t> m_TrackEnabled;
        std::vector<PlayerItemVideoOutput*> m_Outputs;
        AudioMix* m_Mix = nullptr;
        int32_t m_Steps = 0;
        bool m_EndReported = false;
        // Audio frames rendered per audio track (index), and the platform's own output.
        std::vector<int64_t> m_AudioRendered;
        std::vector<int64_t> m_AudioHeard;
        int m_AudioJobs = 0;  // blocks of the item the audio thread has yet to run
    };

    enum ActionAtItemEnd : int32_t { kActionAtItemEndAdvance = 0, kActionAtItemEndPause = 1, kActionAtItemEndNone = 2 };

    class Player
    {
    public:
        explicit Player(PlayerItem* item);
        // Null when the item's script says the player cannot be made.
        static Player* Create(PlayerItem* item);
        ~Player();
        Player(const Player&) = delete;
        Player& operator=(const Player&) = delete;

        PlayerItem* GetCurrentItem() const;
        // The observer hears the item now (the initial value) and at every replacement by
        // another item.
        void ObserveCurrentItem(void (*observer)(void* context, PlayerItem* item), void* context);
        void RemoveCurrentItemObserver();
        bool HasCurrentItemObserver() const;
        void ReplaceCurrentItem(PlayerItem* item);

        float GetRate() const;
        void SetRate(float rate);
        void Play() { SetRate(1.0f); }
        void Pause() { SetRate(0.0f); }
        // Pause (the default): the rate goes to 0 at the end; none: the clock stands at the
        // end and the rate is kept.
        void SetActionAtItemEnd(ActionAtItemEnd action);
        ActionAtItemEnd GetActionAtItemEnd() const;
        // Advances with the host clock while the rate is not 0, up to the item's duration.
        Time GetCurrentTime() const;
        void SeekToTime(const Time& time);
        // The same with tolerances; completion(context, finished) follows on the high global
        // queue: finished false when a later seek came first.
        void SeekToTime(const Time& time, const Time& toleranceBefore, const Time& toleranceAfter,
                        void (*completion)(void* context, bool finished), void* context);
        Time GetLastSeek() const;
        Time GetLastSeekToleranceBefore() const;
        Time GetLastSeekToleranceAfter() const;
        int GetSeekCount() const;
        void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
        bool GetAllowsExternalPlayback() const { return m_AllowsExternalPlayback; }

    private:
        friend class PlayerItem;
        friend struct MediaInternals;
        double PositionSeconds() const;
        PlayerItem* m_Item;
        void (*m_ItemObserver)(void*, PlayerItem*) = nullptr;
        void* m_ItemContext = nullptr;
        float m_Rate = 0.0f;
        double m_Position = 0.0;  // seconds at m_Since
        double m_Since = 0.0;     // host clock when the rate or position was last set
        Time m_LastSeek = kTimeZero;
        Time m_LastToleranceBefore = kTimeInvalid;
        Time m_LastToleranceAfter = kTimeInvalid;
        int m_Seeks = 0;
        std::vector<void*> m_PendingSeeks;  // completions not yet run
        ActionAtItemEnd m_ActionAtItemEnd = kActionAtItemEndPause;
        bool m_AllowsExternalPlayback = true;
    };

    // [SECTION] Video output: the item's frames as pixel buffers (BGRA, the picture's size).
    class PlayerItemVideoOutput
    {
    public:
        // Null when a test made output creation fail.
        static PlayerItemVideoOutput* Create(const host::PixelBufferAttributes& attributes);
        ~PlayerItemVideoOutput();
        PlayerItemVideoOutput(const PlayerItemVideoOutput&) = delete;
        PlayerItemVideoOutput& operator=(const PlayerItemVideoOutput&) = delete;

        const host::PixelBufferAttributes& GetAttributes() const { return *m_Attributes; }
        // Whether the frame for that item time is another than the last copied one; false
        // while the output is on no ready item.
        bool HasNewPixelBufferForItemTime(const Time& itemTime) const;
        // The frame for that time (the caller releases it), null while on no ready item;
        // displayTime, when given, gets the frame's own time.
        host::PixelBuffer* CopyPixelBufferForItemTime(const Time& itemTime, Time* displayTime);
        int GetCopiedCount() const { return m_Copied; }

    private:
        friend class PlayerItem;
        explicit PlayerItemVideoOutput(const host::PixelBufferAttributes& attributes);
        host::PixelBufferAttributes* m_Attributes;
        PlayerItem* m_Item = nullptr;
        int64_t m_LastFrame = -1;
        int m_Copied = 0;
    };
    // The frame index of a script at an item time, and its BGRA pixels (width x height x 4).
    int64_t GetFrameIndexAt(const MediaScript& script, double seconds);
    void FillFramePixels(const MediaScript& script, int64_t frame, uint8_t* bgra, int32_t width, int32_t height);
    // Frame i's colour, 0xRRGGBBAA.
    uint32_t GetFrameColor(const MediaScript& script, int64_t frame);

    // [SECTION] Frame reading
    // A decoded frame's image: a BGRA pixel buffer with a reference count.
    class ImageBuffer
    {
    public:
        void Retain() { ++m_References; }
        void Release();
        host::PixelBuffer* GetPixelBuffer() const { return m_Pixels; }
        int32_t GetWidth() const;
        int32_t GetHeight() const;

    private:
        friend class TrackOutput;
        explicit ImageBuffer(host::PixelBuffer* pixels) : m_Pixels(pixels) {}
        ~ImageBuffer();
        host::PixelBuffer* m_Pixels;
        int m_References = 1;
    };

    class SampleBuffer
    {
    public:
        void Release();
        Time GetPresentationTimeStamp() const { return m_Time; }
        ImageBuffer* GetImageBuffer() const { return m_Image; }
        // Which frame of the asset this is (frame i starts at i x the frame interval).
        int64_t GetFrameIndex() const { return m_Frame; }

    private:
        friend class TrackOutput;
        SampleBuffer(Time time, int64_t frame, ImageBuffer* image) : m_Time(time), m_Frame(frame), m_Image(image) {}
        ~SampleBuffer();
        Time m_Time;
        int64_t m_Frame;
        ImageBuffer* m_Image;
    };

    enum ReaderStatus : int32_t { kReaderUnknown = 0, kReaderReading = 1, kReaderCompleted = 2, kReaderFailed = 3, kReaderCancelled = 4 };

    class AssetReader;

    class TrackOutput
    {
    public:
        // The asset's first video track, decoded to pixelFormat ('BGRA' only).
        TrackOutput(Asset* asset, uint32_t pixelFormat);
        void SetAlwaysCopiesSampleData(bool copies) { m_Copies = copies; }
        bool GetAlwaysCopiesSampleData() const { return m_Copies; }
        // The next frame within the reader's time range, or null at the end (the reader
        // then reads completed) or when the reader is not reading.
        SampleBuffer* CopyNextSampleBuffer();
        int GetSamplesCopied() const { return m_Copied; }

    private:
        friend class AssetReader;
        Asset* m_Asset;
        uint32_t m_PixelFormat;
        AssetReader* m_Reader = nullptr;
        int64_t m_NextFrame = 0;
        int m_Copied = 0;
        bool m_Copies = true;
    };

    class AssetReader
    {
    public:
        // error, when not null, receives the making's error (the reader is usable anyway).
        AssetReader(Asset* asset, Error* error);
        ~AssetReader();
        AssetReader(const AssetReader&) = delete;
        AssetReader& operator=(const AssetReader&) = delete;

        void SetTimeRange(const Time& start, const Time& duration);
        bool CanAddOutput(const TrackOutput& output) const;
        void AddOutput(TrackOutput* output);  // not owned
        bool StartReading();
        void CancelReading();
        ReaderStatus GetStatus() const { return m_Status; }
        const Error& GetError() const { return m_Error; }

    private:
        friend class TrackOutput;
        Asset* m_Asset;
        TrackOutput* m_Output = nullptr;
        ReaderStatus m_Status = kReaderUnknown;
        Error m_Error;
        double m_RangeStart = 0, m_RangeEnd = 0;
    };

    // [SECTION] Audio session
    void ActivateAudioSession();
    bool IsAudioSessionActive();
    // Route-change observers, in registration order; a null observer is ignored.
    void AddAudioRouteChangeObserver(void* observer, void (*handler)(void* observer));
    void RemoveAudioRouteChangeObserver(void* observer);
    size_t GetAudioRouteChangeObserverCount();

    // [SECTION] Movie player (full-screen movies over a system controller)
    enum MovieNotification : int32_t
    {
        kMoviePlaybackDidFinish,
        kMovieDidExitFullscreen,
        kMovieSourceTypeAvailable,
        kMovieMediaTypesAvailable,
        kMovieNaturalSizeAvailable,
    };

    class MoviePlayer
    {
    public:
        // Null when no asset can be made for the URL.
        static MoviePlayer* Create(const char* url);
        ~MoviePlayer();
        MoviePlayer(const MoviePlayer&) = delete;
        MoviePlayer& operator=(const MoviePlayer&) = delete;

        host::View* GetView() const { return m_View; }
        // The background view's colour, 0xRRGGBBAA.
        void SetBackgroundColor(uint32_t rgba) { m_BackgroundColor = rgba; }
        uint32_t GetBackgroundColor() const { return m_BackgroundColor; }
        void PrepareToPlay() { m_Prepared = true; }
        bool IsPrepared() const { return m_Prepared; }
        void SetControlStyle(int32_t style) { m_ControlStyle = style; }
        int32_t GetControlStyle() const { return m_ControlStyle; }
        void SetScalingMode(int32_t mode) { m_ScalingMode = mode; }
        int32_t GetScalingMode() const { return m_ScalingMode; }
        void Play() { m_Playing = true; ++m_Plays; }
        void Pause() { m_Playing = false; }
        void Stop() { m_Playing = false; m_Stopped = true; }
        bool IsPlaying() const { return m_Playing; }
        bool IsStopped() const { return m_Stopped; }
        int GetPlayCount() const { return m_Plays; }
        int32_t GetMovieSourceType() const { return m_SourceType; }
        int32_t GetMovieMediaTypes() const { return m_MediaTypes; }
        float GetNaturalWidth() const { return m_Width; }
        float GetNaturalHeight() const { return m_Height; }

        // Observers per notification kind; one per observer object.
        void AddObserver(void* observer, void (*handler)(void* observer, MovieNotification kind));
        void RemoveObserver(void* observer);
        size_t GetObserverCount() const { return m_Observers.size(); }
        // Tests: posts the notification to the observers registered now.
        void Post(MovieNotification kind);

    private:
        MoviePlayer(const MediaScript& script);
        struct Observer
        {
            void* object;
            void (*handler)(void*, MovieNotification);
        };
        host::View* m_View;
        uint32_t m_BackgroundColor = 0;
        std::vector<Observer> m_Observers;
        int32_t m_ControlStyle = 0;
        int32_t m_ScalingMode = 0;
        int32_t m_SourceType;
        int32_t m_MediaTypes;
        float m_Width, m_Height;
        int m_Plays = 0;
        bool m_Prepared = false;
        bool m_Playing = false;
        bool m_Stopped = false;
    };

    // [SECTION] Player view controller
    // The class is looked up at run time; tests can make it absent.
    bool IsPlayerViewControllerClassPresent();
    // Null when the class is absent.
    host::ViewController* CreatePlayerViewController();
    struct PlayerViewControllerState
    {
        bool showsPlaybackControls = true;
        uint32_t backgroundColor = 0;  // the view's, 0xRRGGBBAA
        std::string videoGravity = "AVLayerVideoGravityResizeAspect";
        Player* player = nullptr;
        bool allowsPictureInPicture = true;
        bool respondsToPictureInPicture = true;
        void* transitioningDelegate = nullptr;
    };
    // The state of a controller CreatePlayerViewController made; null for any other.
    PlayerViewControllerState* GetPlayerViewControllerState(host::ViewController* controller);
    // Replaces the class's orientation mask and status-bar preference for every controller
    // (null: the class's own answers, all orientations and shown).
    void SetPlayerViewControllerMethods(uint32_t (*supportedInterfaceOrientations)(), bool (*prefersStatusBarHidden)());

    // [SECTION] Cameras
    struct CameraDevice
    {
        std::string name;
        bool flag = false;  // the one property the platform reports per camera
    };
    // Calls back once per camera in list order with its name (valid during the call) and
    // its flag (non-zero when set).
    typedef void (*CameraDeviceCallback)(void* context, const char* name, int32_t flag);
    void EnumerateCameraDevices(CameraDeviceCallback callback, void* context);
    // A webcam texture's device record (three words, zeroed when made): the platform capture
    // handle, the texture's ID, and two flags the capture sets and the texture clears: a new
    // frame arrived, and the texture's buffer holds the current frame.
    struct CameraCapture
    {
        void* handle;
        intptr_t textureID;
        bool newFrame;
        bool bufferCurrent;
    };
    static_assert(sizeof(CameraCapture) == 3 * sizeof(void*), "three words");
    CameraCapture* CreateCameraCapture();
    void DestroyCameraCapture(CameraCapture* capture);
    // The capture of a device (index in the enumeration's order) at the requested size and
    // rate into the record: none (null) unless a test made captures available. The calls
    // below do nothing for none: the size is left as it is, nothing is copied, the angle is
    // 0 and the picture not mirrored.
    void* CreateCameraSession(int32_t deviceIndex, int32_t width, int32_t height, int32_t frameRate, CameraCapture* record);
    void StartCameraSession(void* session);
    void PauseCameraSession(void* session);
    void StopAndReleaseCameraSession(void* session);
    void GetCameraFrameSize(void* session, int32_t* width, int32_t* height);
    // width x height 32-bit pixels of the current frame.
    void CopyCameraFrame(void* session, void* pixels);
    int32_t GetCameraVideoRotationAngle(void* session);
    bool IsCameraVideoVerticallyMirrored(void* session);

    // [SECTION] Stand-in movies: a file format of ours that carries a script's facts (video
    // size, duration, frame rate, time scale, format, frame colours, split alpha, audio
    // tracks, playable) and a payload of filler bytes with its checksum, so that a reader of
    // the file gets every byte or fails. Failure scripting stays with ScriptMedia.
    std::vector<uint8_t> WriteStandInMovie(const MediaScript& facts, size_t payloadBytes);
    // False for anything that is not a whole, intact stand-in movie (the facts then untouched).
    bool ReadStandInMovie(const uint8_t* bytes, size_t size, MediaScript& facts);

    // [SECTION] Delivery
    // Runs the main-queue steps queued so far, in order (main thread); how many ran.
    size_t RunMainQueue();
    size_t GetMainQueueCount();
    // Waits until the global queues and the audio thread have nothing to do.
    void WaitForMediaThreads();
    // One round of the platform's main-thread work: the pending loads and status changes,
    // the players' ends, the audio blocks up to the players' times, due timer ticks, then the
    // main-queue steps. True when anything happened.
    bool DeliverMedia();
    // Rounds (waiting for the media threads between them) until nothing happens, at most
    // maxRounds.
    void SettleMedia(int maxRounds = 64);
    // On: a task on the host's main run loop delivers every kAutomaticDeliveryInterval while
    // anything of the media lives (the running program). Main thread.
    inline constexpr double kAutomaticDeliveryInterval = 0.005;
    void SetAutomaticDelivery(bool enabled);
    bool IsAutomaticDeliveryEnabled();

    // [SECTION] Test controls
    // The cameras the platform lists from now on (none at start).
    void SetCameraDevices(const std::vector<CameraDevice>& devices);
    // Captures can be made from now on (none at start); their frames are test-made.
    void SetCameraCapturesAvailable(bool available);
    // A new frame of that size and colour (0xRRGGBBAA) on the session: the record's new-frame
    // flag is set and its buffer-current flag cleared.
    void DeliverCameraFrame(void* session, int32_t width, int32_t height, uint32_t color);
    void SetCameraOrientation(void* session, int32_t rotationAngle, bool verticallyMirrored);
    // What a session was asked: the last request and how many starts, pauses and copies.
    struct CameraSessionRecord
    {
        int32_t deviceIndex, width, height, frameRate;
        int starts, pauses, copies;
        bool released;
    };
    bool GetCameraSessionRecord(void* session, CameraSessionRecord& out);
    // Runs the asset key loads and item status changes waiting now, in the order they were
    // asked for; work they start waits for the next run.
    void RunPendingMediaWork();
    size_t GetPendingMediaWorkCount();
    // The item's player reaches the end: the end observer hears it (on the calling thread).
    void PlayItemToEnd(PlayerItem& item);
    // The item's playback stalls: the stall observer hears it (on the calling thread).
    void PostPlaybackStalled(PlayerItem& item);
    void PostAudioRouteChange();
    void SetPlayerViewControllerClassPresent(bool present);  // present at start
    // The next creations of video outputs or taps fail (until set back).
    void SetVideoOutputCreationFails(bool fails);
    void SetAudioTapCreationFails(bool fails);
    // Pulls of source audio in tap process callbacks fail (until set back).
    void SetAudioTapPullFails(bool fails);
    // The largest block a tap is prepared for (4096 at start).
    void SetAudioTapMaxFrames(int64_t frames);
    // One block of that many frames of every enabled audio track of the item, on the audio
    // thread, waited for (a tap sees it whatever its prepared size).
    void RenderAudioBlock(PlayerItem& item, int64_t frames);
    // Audio frames of the track (index) the platform played itself, and those handed to the
    // track's tap as pulled source.
    int64_t GetPlatformAudioFrames(const PlayerItem& item, size_t audioTrack);
    int64_t GetRenderedAudioFrames(const PlayerItem& item, size_t audioTrack);
    // The synthetic PCM of a track: channel c of frame f.
    float SyntheticAudioSample(size_t audioTrack, uint32_t channel, int64_t frame);
    // Scripts, pending work, route observers, cameras, failure switches and the session back
    // to the start (the media threads are waited for first); objects still alive are the
    // caller's.
    void ResetMedia();
    // Media objects alive: assets, items, players, outputs, mixes and their parameters, taps,
    // data, requests, timers, readers, images, movie players and camera records and sessions.
    int GetLiveMediaObjectCount();
}
