#include "Platform/Media/Media.h"

#include <math.h>
#include <string.h>

#include <algorithm>
#include <deque>
#include <map>

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"

namespace media
{
    namespace
    {
        struct PendingWork
        {
            Asset* asset;            // a key load (retained), or
            PlayerItem* item;        // an item's status change
            void (*completion)(void*);
            void* context;
            uint64_t serial;         // the item's: an item made at a freed one's address is another
        };

        struct State
        {
            std::map<std::string, MediaScript> scripts;
            std::deque<PendingWork> pending;
            std::vector<std::pair<PlayerItem*, uint64_t>> items;  // alive, with their serials
            uint64_t nextSerial = 1;
            std::vector<std::pair<void*, void (*)(void*)>> routeObservers;
            bool sessionActive = false;
            bool viewControllerClassPresent = true;
            uint32_t (*supportedOrientations)() = nullptr;
            bool (*prefersStatusBarHidden)() = nullptr;
            std::vector<CameraDevice> cameras;
            int live = 0;
        };
        State& S()
        {
            static State* s_State = new State;
            return *s_State;
        }

        MediaScript ScriptFor(const char* url)
        {
            auto found = S().scripts.find(url != nullptr ? url : "");
            return found != S().scripts.end() ? found->second : MediaScript();
        }

        constexpr int32_t kPlayerTimescale = 600;

        // The player view controller: a plain controller whose state is kept beside it.
        class PlayerViewController final : public host::ViewController
        {
        public:
            PlayerViewController() : m_View(host::MakeRect(0, 0, 0, 0))
            {
                SetView(&m_View);
                ++S().live;
            }
            ~PlayerViewController() override
            {
                SetView(nullptr);
                --S().live;
            }
            PlayerViewControllerState state;

            uint32_t SupportedInterfaceOrientations() override
            {
                return S().supportedOrientations != nullptr ? S().supportedOrientations()
                                                            : host::ViewController::SupportedInterfaceOrientations();
            }
            bool PrefersStatusBarHidden() override
            {
                return S().prefersStatusBarHidden != nullptr ? S().prefersStatusBarHidden()
                                                             : host::ViewController::PrefersStatusBarHidden();
            }

        private:
            host::View m_View;
        };
    }

    // [SECTION] Time
    Time MakeTime(int64_t value, int32_t timescale)
    {
        return Time{value, timescale > 0 ? timescale : 1, kTimeFlagValid, 0};
    }

    Time MakeTimeWithSeconds(double seconds, int32_t timescale)
    {
        const int32_t scale = timescale > 0 ? timescale : 1;
        return MakeTime((int64_t)llround(seconds * scale), scale);
    }

    double GetSeconds(const Time& time)
    {
        if ((time.flags & kTimeFlagValid) == 0 || time.timescale <= 0)
            return 0.0;
        return (double)time.value / (double)time.timescale;
    }

    int CompareTimes(const Time& a, const Time& b)
    {
        // Cross-multiplied in 128 bits: exact for any timescales.
        const __int128 left = (__int128)a.value * (b.timescale > 0 ? b.timescale : 1);
        const __int128 right = (__int128)b.value * (a.timescale > 0 ? a.timescale : 1);
        return left < right ? -1 : left > right ? 1 : 0;
    }

    // [SECTION] Script
    void ScriptMedia(const char* url, const MediaScript& script)
    {
        S().scripts[url != nullptr ? url : ""] = script;
    }

    // [SECTION] Assets
    Asset::Asset(const char* url, const MediaScript& script) : m_URL(url), m_Script(script)
    {
        ++S().live;
    }

    Asset* Asset::CreateURLAsset(const char* url)
    {
        if (url == nullptr)
            return nullptr;
        const MediaScript script = ScriptFor(url);
        return script.exists ? new Asset(url, script) : nullptr;
    }

    void Asset::Release()
    {
        if (--m_References == 0)
        {
            --S().live;
            delete this;
        }
    }

    bool Asset::IsFileURL() const
    {
        return m_URL.rfind("file://", 0) == 0;
    }

    void Asset::LoadValuesAsynchronously(const std::vector<std::string>&, void (*completion)(void*), void* context)
    {
        Retain();
        S().pending.push_back(PendingWork{this, nullptr, completion, context, 0});
    }

    KeyStatus Asset::GetStatusOfValue(const char* key, Error* error) const
    {
        KeyStatus status = kKeyUnknown;
        if (m_Loaded && key != nullptr && strcmp(key, "tracks") == 0)
            status = m_Script.tracksStatus;
        else if (m_Loaded && key != nullptr && strcmp(key, "playable") == 0)
            status = m_Script.playableStatus;
        if (error != nullptr)
            *error = status == kKeyFailed ? Error{m_Script.keyError, "The media could not be loaded."} : Error{};
        return status;
    }

    // [SECTION] Player items
    PlayerItem::PlayerItem(Asset* asset) : m_Asset(asset)
    {
        if (m_Asset != nullptr)
            m_Asset->Retain();
        ++S().live;
        const uint64_t serial = S().nextSerial++;
        S().items.emplace_back(this, serial);
        S().pending.push_back(PendingWork{nullptr, this, nullptr, nullptr, serial});
    }

    PlayerItem::~PlayerItem()
    {
        std::deque<PendingWork>& pending = S().pending;
        pending.erase(std::remove_if(pending.begin(), pending.end(), [this](const PendingWork& w) { return w.item == this; }),
                      pending.end());
        auto& items = S().items;
        items.erase(std::remove_if(items.begin(), items.end(), [this](const auto& entry) { return entry.first == this; }), items.end());
        if (m_Asset != nullptr)
            m_Asset->Release();
        --S().live;
    }

    Time PlayerItem::GetDuration() const
    {
        if (m_Status != kItemReadyToPlay || m_Asset == nullptr)
            return Time{0, 0, 0, 0};  // indefinite until ready
        return MakeTimeWithSeconds(m_Asset->GetScript().durationSeconds, kPlayerTimescale);
    }

    void PlayerItem::ObserveStatus(void (*observer)(void*, PlayerItem&), void* context)
    {
        m_StatusObserver = observer;
        m_StatusContext = context;
        if (observer != nullptr)
            observer(context, *this);
    }

    void PlayerItem::RemoveStatusObserver()
    {
        m_StatusObserver = nullptr;
        m_StatusContext = nullptr;
    }

    void PlayerItem::ObserveDidPlayToEnd(void (*observer)(void*), void* context)
    {
        m_EndObserver = observer;
        m_EndContext = context;
    }

    void PlayerItem::RemoveDidPlayToEndObserver()
    {
        m_EndObserver = nullptr;
        m_EndContext = nullptr;
    }

    float PlayerItem::GetMixVolume(int32_t trackId) const
    {
        for (const auto& entry : m_Mix)
            if (entry.first == trackId)
                return entry.second;
        return -1.0f;
    }

    void PlayerItem::SetAudioMixVolume(int32_t trackId, float volume)
    {
        for (auto& entry : m_Mix)
            if (entry.first == trackId)
            {
                entry.second = volume;
                return;
            }
        m_Mix.emplace_back(trackId, volume);
    }

    // [SECTION] Players
    Player::Player(PlayerItem* item) : m_Item(item)
    {
        m_Since = HostGetTime();
        ++S().live;
    }

    Player::~Player()
    {
        --S().live;
    }

    void Player::ObserveCurrentItem(void (*observer)(void*, PlayerItem*), void* context)
    {
        m_ItemObserver = observer;
        m_ItemContext = context;
        if (observer != nullptr)
            observer(context, m_Item);
    }

    void Player::RemoveCurrentItemObserver()
    {
        m_ItemObserver = nullptr;
        m_ItemContext = nullptr;
    }

    void Player::ReplaceCurrentItem(PlayerItem* item)
    {
        m_Item = item;
        m_Position = 0.0;
        m_Since = HostGetTime();
        if (m_ItemObserver != nullptr)
            m_ItemObserver(m_ItemContext, item);
    }

    double Player::PositionSeconds() const
    {
        double position = m_Position + (HostGetTime() - m_Since) * m_Rate;
        const double duration = m_Item != nullptr ? GetSeconds(m_Item->GetDuration()) : 0.0;
        if (m_Item != nullptr && m_Item->GetStatus() == kItemReadyToPlay && position > duration)
            position = duration;
        return position > 0.0 ? position : 0.0;
    }

    void Player::SetRate(float rate)
    {
        m_Position = PositionSeconds();
        m_Since = HostGetTime();
        m_Rate = rate;
    }

    Time Player::GetCurrentTime() const
    {
        return MakeTimeWithSeconds(PositionSeconds(), kPlayerTimescale);
    }

    void Player::SeekToTime(const Time& time)
    {
        m_LastSeek = time;
        ++m_Seeks;
        m_Position = GetSeconds(time);
        m_Since = HostGetTime();
    }

    // [SECTION] Frame reading
    ImageBuffer::~ImageBuffer()
    {
        host::ReleasePixelBuffer(m_Pixels);
        --S().live;
    }

    void ImageBuffer::Release()
    {
        if (--m_References == 0)
            delete this;
    }

    int32_t ImageBuffer::GetWidth() const
    {
        const host::PixelBufferAttributes* attributes = host::GetPixelBufferAttributes(m_Pixels);
        return attributes != nullptr ? attributes->width : 0;
    }

    int32_t ImageBuffer::GetHeight() const
    {
        const host::PixelBufferAttributes* attributes = host::GetPixelBufferAttributes(m_Pixels);
        return attributes != nullptr ? attributes->height : 0;
    }

    SampleBuffer::~SampleBuffer()
    {
        if (m_Image != nullptr)
            m_Image->Release();
        --S().live;
    }

    void SampleBuffer::Release()
    {
        delete this;
    }

    TrackOutput::TrackOutput(Asset* asset, uint32_t pixelFormat) : m_Asset(asset), m_PixelFormat(pixelFormat)
    {
    }

    SampleBuffer* TrackOutput::CopyNextSampleBuffer()
    {
        if (m_Reader == nullptr || m_Reader->m_Status != kReaderReading || m_Asset == nullptr || !m_Asset->HasVideoTrack())
            return nullptr;
        const MediaScript& script = m_Asset->GetScript();
        const double interval = script.frameInterval > 0.0 ? script.frameInterval : 0.1;
        if (m_NextFrame == 0)
            m_NextFrame = (int64_t)ceil(m_Reader->m_RangeStart / interval - 1e-9);
        const double at = (double)m_NextFrame * interval;
        if (at >= m_Reader->m_RangeEnd - 1e-9)
        {
            m_Reader->m_Status = kReaderCompleted;
            return nullptr;
        }
        const int32_t width = (int32_t)script.naturalWidth, height = (int32_t)script.naturalHeight;
        const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, width, height, true, false, false};
        host::PixelBuffer* pixels = host::CreatePixelBuffer(width, height, m_PixelFormat, attributes);
        if (pixels == nullptr)
        {
            m_Reader->m_Status = kReaderFailed;
            m_Reader->m_Error = Error{"Cannot Decode", "The frame could not be decoded."};
            return nullptr;
        }
        // Every pixel of frame i is (B, G, R, A) = (i, i >> 8, 0x80, 0xFF): tests tell frames apart.
        uint8_t* row = host::GetPixelBufferBaseAddress(pixels);
        for (size_t i = 0, n = (size_t)width * (size_t)height; i < n; ++i, row += 4)
        {
            row[0] = (uint8_t)m_NextFrame;
            row[1] = (uint8_t)(m_NextFrame >> 8);
            row[2] = 0x80;
            row[3] = 0xFF;
        }
        ++S().live;  // the image
        ImageBuffer* image = new ImageBuffer(pixels);
        ++S().live;  // the sample
        SampleBuffer* sample = new SampleBuffer(MakeTimeWithSeconds(at, kPlayerTimescale), m_NextFrame, image);
        ++m_NextFrame;
        ++m_Copied;
        return sample;
    }

    AssetReader::AssetReader(Asset* asset, Error* error) : m_Asset(asset)
    {
        if (m_Asset != nullptr)
            m_Asset->Retain();
        ++S().live;
        const bool fails = m_Asset == nullptr || m_Asset->GetScript().readerError;
        if (error != nullptr)
            *error = fails ? Error{"Cannot Open", "The asset reader could not be made."} : Error{};
        if (m_Asset != nullptr)
            m_RangeEnd = m_Asset->GetScript().durationSeconds;
    }

    AssetReader::~AssetReader()
    {
        if (m_Output != nullptr)
            m_Output->m_Reader = nullptr;
        if (m_Asset != nullptr)
            m_Asset->Release();
        --S().live;
    }

    void AssetReader::SetTimeRange(const Time& start, const Time& duration)
    {
        m_RangeStart = GetSeconds(start);
        m_RangeEnd = m_RangeStart + GetSeconds(duration);
    }

    bool AssetReader::CanAddOutput(const TrackOutput& output) const
    {
        return m_Asset != nullptr && m_Output == nullptr && m_Status == kReaderUnknown && m_Asset->GetScript().canAddOutput &&
               output.m_Asset == m_Asset && output.m_PixelFormat == host::kPixelFormatBGRA && m_Asset->HasVideoTrack();
    }

    void AssetReader::AddOutput(TrackOutput* output)
    {
        if (output == nullptr || !CanAddOutput(*output))
            return;
        m_Output = output;
        output->m_Reader = this;
        output->m_NextFrame = 0;
    }

    bool AssetReader::StartReading()
    {
        if (m_Status != kReaderUnknown)
            return false;
        if (m_Asset == nullptr || m_Asset->GetScript().startReadingFails)
        {
            m_Status = kReaderFailed;
            m_Error = Error{"Cannot Decode", "The reading could not start."};
            return false;
        }
        m_Status = kReaderReading;
        return true;
    }

    void AssetReader::CancelReading()
    {
        if (m_Status == kReaderReading || m_Status == kReaderUnknown)
            m_Status = kReaderCancelled;
    }

    // [SECTION] Audio session
    void ActivateAudioSession()
    {
        S().sessionActive = true;
    }

    bool IsAudioSessionActive()
    {
        return S().sessionActive;
    }

    void AddAudioRouteChangeObserver(void* observer, void (*handler)(void*))
    {
        if (observer != nullptr && handler != nullptr)
            S().routeObservers.emplace_back(observer, handler);
    }

    void RemoveAudioRouteChangeObserver(void* observer)
    {
        auto& observers = S().routeObservers;
        observers.erase(std::remove_if(observers.begin(), observers.end(), [observer](const auto& o) { return o.first == observer; }),
                        observers.end());
    }

    size_t GetAudioRouteChangeObserverCount()
    {
        return S().routeObservers.size();
    }

    // [SECTION] Movie player
    MoviePlayer::MoviePlayer(const MediaScript& script)
        : m_View(new host::View(host::MakeRect(0, 0, 0, 0)))
        , m_SourceType(script.movieSourceType)
        , m_MediaTypes(script.movieMediaTypes)
        , m_Width(script.naturalWidth)
        , m_Height(script.naturalHeight)
    {
        ++S().live;
    }

    MoviePlayer* MoviePlayer::Create(const char* url)
    {
        if (url == nullptr)
            return nullptr;
        const MediaScript script = ScriptFor(url);
        return script.exists ? new MoviePlayer(script) : nullptr;
    }

    MoviePlayer::~MoviePlayer()
    {
        delete m_View;
        --S().live;
    }

    void MoviePlayer::AddObserver(void* observer, void (*handler)(void*, MovieNotification))
    {
        if (observer == nullptr || handler == nullptr)
            return;
        for (Observer& o : m_Observers)
            if (o.object == observer)
            {
                o.handler = handler;
                return;
            }
        m_Observers.push_back(Observer{observer, handler});
    }

    void MoviePlayer::RemoveObserver(void* observer)
    {
        m_Observers.erase(std::remove_if(m_Observers.begin(), m_Observers.end(), [observer](const Observer& o) { return o.object == observer; }),
                          m_Observers.end());
    }

    void MoviePlayer::Post(MovieNotification kind)
    {
        // Observers registered now; one that goes during the post (and the player with it)
        // hears no more.
        const std::vector<Observer> observers = m_Observers;
        for (const Observer& o : observers)
            o.handler(o.object, kind);
    }

    // [SECTION] Player view controller
    bool IsPlayerViewControllerClassPresent()
    {
        return S().viewControllerClassPresent;
    }

    host::ViewController* CreatePlayerViewController()
    {
        return S().viewControllerClassPresent ? new PlayerViewController() : nullptr;
    }

    PlayerViewControllerState* GetPlayerViewControllerState(host::ViewController* controller)
    {
        PlayerViewController* player = dynamic_cast<PlayerViewController*>(controller);
        return player != nullptr ? &player->state : nullptr;
    }

    void SetPlayerViewControllerMethods(uint32_t (*supportedInterfaceOrientations)(), bool (*prefersStatusBarHidden)())
    {
        S().supportedOrientations = supportedInterfaceOrientations;
        S().prefersStatusBarHidden = prefersStatusBarHidden;
    }

    // [SECTION] Test controls
    void RunPendingMediaWork()
    {
        std::deque<PendingWork> work;
        work.swap(S().pending);
        while (!work.empty())
        {
            PendingWork next = work.front();
            work.pop_front();
            if (next.asset != nullptr)
            {
                next.asset->m_Loaded = true;
                if (next.completion != nullptr)
                    next.completion(next.context);
                next.asset->Release();
                continue;
            }
            PlayerItem* item = next.item;
            // An earlier callback may have destroyed it.
            if (std::find(S().items.begin(), S().items.end(), std::make_pair(item, next.serial)) == S().items.end())
                continue;
            const MediaScript& script = item->m_Asset != nullptr ? item->m_Asset->GetScript() : MediaScript();
            item->m_Status = script.itemFails ? kItemFailed : kItemReadyToPlay;
            if (script.itemFails)
                item->m_Error = Error{script.itemError, "The media could not be played."};
            if (item->m_StatusObserver != nullptr)
                item->m_StatusObserver(item->m_StatusContext, *item);
        }
    }

    size_t GetPendingMediaWorkCount()
    {
        return S().pending.size();
    }

    void PlayItemToEnd(PlayerItem& item)
    {
        if (item.m_EndObserver != nullptr)
            item.m_EndObserver(item.m_EndContext);
    }

    void PostAudioRouteChange()
    {
        const auto observers = S().routeObservers;
        for (const auto& o : observers)
            o.second(o.first);
    }

    void SetPlayerViewControllerClassPresent(bool present)
    {
        S().viewControllerClassPresent = present;
    }

    void EnumerateCameraDevices(CameraDeviceCallback callback, void* context)
    {
        if (callback == nullptr)
            return;
        // A copy: a callback may change the list.
        const std::vector<CameraDevice> cameras = S().cameras;
        for (const CameraDevice& camera : cameras)
            callback(context, camera.name.c_str(), camera.flag ? 1 : 0);
    }

    CameraCapture* CreateCameraCapture()
    {
        ++S().live;
        return new CameraCapture{nullptr, nullptr, nullptr};
    }

    void DestroyCameraCapture(CameraCapture* capture)
    {
        if (capture == nullptr)
            return;
        --S().live;
        delete capture;
    }

    void SetCameraDevices(const std::vector<CameraDevice>& devices) { S().cameras = devices; }

    void ResetMedia()
    {
        for (const PendingWork& w : S().pending)
            if (w.asset != nullptr)
                w.asset->Release();
        S().pending.clear();
        S().scripts.clear();
        S().routeObservers.clear();
        S().sessionActive = false;
        S().viewControllerClassPresent = true;
        S().cameras.clear();
    }

    int GetLiveMediaObjectCount()
    {
        return S().live;
    }
}
