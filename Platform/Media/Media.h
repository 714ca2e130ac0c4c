#pragma once
// [SECTION] The media frameworks as a stand-in: what a URL holds comes from a script (its
// tracks, whether it plays, its natural size and duration, how its key loads end); a frame
// reader decodes synthetic BGRA frames at the script's frame interval; a player keeps its
// time on the host clock; audio-route changes and the movie player's notifications are
// posted by tests. Asset key loads and player-item status changes wait until a test runs
// the pending work (RunPendingMediaWork), as the system's loading thread would deliver
// them later. The cameras are a list that tests set, enumerated through a per-device
// callback; a capture starts as a record of three zeroed words. Main thread.
//
// Index: [SECTION] Time, Script, Assets, Player items and players, Frame reading,
// Audio session, Movie player, Player view controller, Cameras, Test controls.

#include <stdint.h>

#include <string>
#include <vector>

namespace host
{
    struct PixelBuffer;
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
    // 0 for an invalid time.
    double GetSeconds(const Time& time);
    // -1, 0 or 1 by the times' seconds (exact across timescales for these magnitudes).
    int CompareTimes(const Time& a, const Time& b);

    // [SECTION] Script: what a URL holds.
    enum KeyStatus : int32_t { kKeyUnknown = 0, kKeyLoading = 1, kKeyLoaded = 2, kKeyFailed = 3, kKeyCancelled = 4 };
    struct MediaScript
    {
        bool exists = true;          // false: no asset can be made for the URL
        bool playable = true;
        KeyStatus tracksStatus = kKeyLoaded;
        KeyStatus playableStatus = kKeyLoaded;
        std::string keyError = "The operation could not be completed";
        bool hasVideo = true;
        float naturalWidth = 640;
        float naturalHeight = 360;
        double durationSeconds = 10;
        double frameInterval = 0.1;  // seconds between decoded frames
        std::vector<int32_t> audioTrackIds = {2};
        bool itemFails = false;      // the item's status turns failed instead of ready
        std::string itemError = "Cannot Decode";
        bool readerError = false;    // the reader is made with an error (and still works)
        bool canAddOutput = true;
        bool startReadingFails = false;
        // The movie player's answers: source type (0 unknown, 1 file, 2 streaming) and media
        // types (0 none, bit 0 video, bit 1 audio).
        int32_t movieSourceType = 1;
        int32_t movieMediaTypes = 1;
    };
    void ScriptMedia(const char* url, const MediaScript& script);

    // An error as the frameworks give one: its description and failure reason.
    struct Error
    {
        std::string localizedDescription;
        std::string localizedFailureReason;
    };

    // [SECTION] Assets
    class Asset
    {
    public:
        // Null when the script says no asset can be made (unscripted URLs hold the defaults).
        static Asset* CreateURLAsset(const char* url);
        void Retain() { ++m_References; }
        void Release();

        const std::string& GetURL() const { return m_URL; }
        bool IsFileURL() const;
        // The keys load later (RunPendingMediaWork); completion(context) runs then.
        void LoadValuesAsynchronously(const std::vector<std::string>& keys, void (*completion)(void*), void* context);
        KeyStatus GetStatusOfValue(const char* key, Error* error) const;
        bool IsPlayable() const { return m_Script.playable; }
        bool HasVideoTrack() const { return m_Script.hasVideo; }
        float GetNaturalWidth() const { return m_Script.naturalWidth; }
        float GetNaturalHeight() const { return m_Script.naturalHeight; }
        const std::vector<int32_t>& GetAudioTrackIds() const { return m_Script.audioTrackIds; }
        const MediaScript& GetScript() const { return m_Script; }

    private:
        Asset(const char* url, const MediaScript& script);
        std::string m_URL;
        MediaScript m_Script;
        bool m_Loaded = false;
        int m_References = 1;
        friend void RunPendingMediaWork();
    };

    // [SECTION] Player items and players
    enum ItemStatus : int32_t { kItemUnknown = 0, kItemReadyToPlay = 1, kItemFailed = 2 };

    class PlayerItem
    {
    public:
        explicit PlayerItem(Asset* asset);  // retains the asset
        ~PlayerItem();
        PlayerItem(const PlayerItem&) = delete;
        PlayerItem& operator=(const PlayerItem&) = delete;

        Asset* GetAsset() const { return m_Asset; }
        ItemStatus GetStatus() const { return m_Status; }
        const Error& GetError() const { return m_Error; }
        Time GetDuration() const;
        // Called with the status now (the initial value) and at every change.
        void ObserveStatus(void (*observer)(void* context, PlayerItem& item), void* context);
        void RemoveStatusObserver();
        bool HasStatusObserver() const { return m_StatusObserver != nullptr; }
        void ObserveDidPlayToEnd(void (*observer)(void* context), void* context);
        void RemoveDidPlayToEndObserver();
        bool HasDidPlayToEndObserver() const { return m_EndObserver != nullptr; }
        // The volume an applied audio mix sets at time zero for a track; -1 when none.
        float GetMixVolume(int32_t trackId) const;
        void SetAudioMixVolume(int32_t trackId, float volume);

    private:
        friend void RunPendingMediaWork();
        friend void PlayItemToEnd(PlayerItem& item);
        Asset* m_Asset;
        ItemStatus m_Status = kItemUnknown;
        Error m_Error;
        void (*m_StatusObserver)(void*, PlayerItem&) = nullptr;
        void* m_StatusContext = nullptr;
        void (*m_EndObserver)(void*) = nullptr;
        void* m_EndContext = nullptr;
        std::vector<std::pair<int32_t, float>> m_Mix;
    };

    class Player
    {
    public:
        explicit Player(PlayerItem* item);
        ~Player();
        Player(const Player&) = delete;
        Player& operator=(const Player&) = delete;

        PlayerItem* GetCurrentItem() const { return m_Item; }
        // The observer hears the item now (the initial value) and at every replacement.
        void ObserveCurrentItem(void (*observer)(void* context, PlayerItem* item), void* context);
        void RemoveCurrentItemObserver();
        bool HasCurrentItemObserver() const { return m_ItemObserver != nullptr; }
        void ReplaceCurrentItem(PlayerItem* item);

        float GetRate() const { return m_Rate; }
        void SetRate(float rate);
        void Play() { SetRate(1.0f); }
        void Pause() { SetRate(0.0f); }
        // Advances with the host clock while the rate is not 0, up to the item's duration.
        Time GetCurrentTime() const;
        void SeekToTime(const Time& time);
        Time GetLastSeek() const { return m_LastSeek; }
        int GetSeekCount() const { return m_Seeks; }
        void SetAllowsExternalPlayback(bool allows) { m_AllowsExternalPlayback = allows; }
        bool GetAllowsExternalPlayback() const { return m_AllowsExternalPlayback; }

    private:
        double PositionSeconds() const;
        PlayerItem* m_Item;
        void (*m_ItemObserver)(void*, PlayerItem*) = nullptr;
        void* m_ItemContext = nullptr;
        float m_Rate = 0.0f;
        double m_Position = 0.0;  // seconds at m_Since
        double m_Since = 0.0;     // host clock when the rate or position was last set
        Time m_LastSeek = kTimeZero;
        int m_Seeks = 0;
        bool m_AllowsExternalPlayback = true;
    };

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
    // A capture's record: its session, device input and output, all null until the capture
    // is opened on a device.
    struct CameraCapture
    {
        void* session;
        void* input;
        void* output;
    };
    static_assert(sizeof(CameraCapture) == 3 * sizeof(void*), "three words");
    CameraCapture* CreateCameraCapture();
    void DestroyCameraCapture(CameraCapture* capture);

    // [SECTION] Test controls
    // The cameras the platform lists from now on (none at start).
    void SetCameraDevices(const std::vector<CameraDevice>& devices);
    // Runs the asset key loads and item status changes waiting now, in the order they were
    // asked for; work they start waits for the next run.
    void RunPendingMediaWork();
    size_t GetPendingMediaWorkCount();
    // The item's player reaches the end: the end observer hears it.
    void PlayItemToEnd(PlayerItem& item);
    void PostAudioRouteChange();
    void SetPlayerViewControllerClassPresent(bool present);  // present at start
    // Scripts, pending work, route observers and the session back to the start; objects
    // still alive are the caller's.
    void ResetMedia();
    // Assets, items, players, readers, images, movie players and camera captures alive.
    int GetLiveMediaObjectCount();
}
