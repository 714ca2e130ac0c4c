/*
 * Simulates a phone's media stack: assets, players, video outputs, frame readers, a movie player
 * and cameras behave as a MediaScript or a test control tells them. An asset copies the script of
 * its URL when it is made. Loading an asset or making a player item queues work in State(), and
 * RunPendingMediaWork later settles the status and calls the observers. A player's position is
 * computed from the clock when asked for, and DeliverPlayers turns its progress into audio jobs
 * and end notifications. State().lock guards the queue and the state of items and players;
 * callbacks run after it is released, so they may call back in.
 */
#include "Platform/Media/Media.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>

#include "Platform/Graphics/TextureCache.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostViews.h"
#include "Platform/Media/MediaInternals.h"
#include "Runtime/Core/Threads/Thread.h"

namespace media
{
    namespace
    {
        // Ticks per second of the times handed out. A frame at 24, 25, 30 or 60 per second is a
        // whole number of them (25, 24, 20 or 10), so frame times come out exact.
        constexpr int32_t kPlayerTimescale = 600;
        constexpr int32_t kVideoTrackID = 1;
        constexpr double kFrameIndexSlack = 1e-9;  // a time a rounding below a frame's start is that frame

        // Objects alive now, raised and lowered through CountLive. Atomic, because a last Release
        // may come from any thread.
        std::atomic<int> s_Live{0};
        // The main thread's last reading of the clock, which other threads and
        // Player::PositionSeconds use. It is 0 until MediaClock first runs on the main thread.
        std::atomic<double> s_ClockSnapshot{0.0};

        // The caller holds State().lock, which is not recursive. A URL without a script gets a
        // default MediaScript, and the creators then look at its exists flag.
        MediaScript ScriptForLocked(const std::string& url)
        {
            auto found = State().scripts.find(url);
            return found != State().scripts.end() ? found->second : MediaScript();
        }

        // The player view controller: a plain controller whose state is kept beside it.
        class PlayerViewController final : public host::ViewController
        {
        public:
            PlayerViewController() : m_View(host::MakeRect(0, 0, 0, 0))
            {
                SetView(&m_View);
                CountLive(1);
            }
            ~PlayerViewController() override
            {
                // The base class outlives m_View during destruction, so it lets go of the view
                // before the member is destroyed.
                SetView(nullptr);
                CountLive(-1);
            }
            PlayerViewControllerState state;

            // The answer comes from the hook set by SetPlayerViewControllerMethods at the time of
            // asking, so a change of hook reaches controllers that already exist. Without a hook
            // the base class answers.
            uint32_t SupportedInterfaceOrientations() override
            {
                return State().supportedOrientations != nullptr ? State().supportedOrientations()
                                                                : host::ViewController::SupportedInterfaceOrientations();
            }
            bool PrefersStatusBarHidden() override
            {
                return State().prefersStatusBarHidden != nullptr ? State().prefersStatusBarHidden()
                                                                 : host::ViewController::PrefersStatusBarHidden();
            }

        private:
            host::View m_View;
        };

        // Changes ASCII letters alone, whatever the locale. That is enough for URL schemes, which
        // GetURLScheme limits to ASCII.
        std::string LowerCase(std::string text)
        {
            for (char& c : text)
                if (c >= 'A' && c <= 'Z')
                    c = (char)(c - 'A' + 'a');
            return text;
        }

        // The characters EscapeURLText copies unchanged. The percent sign is not among them, so a
        // literal one becomes %25 and survives the way back. strchr also matches the terminating
        // 0, so callers must not ask about it; EscapeURLText stops before it.
        bool IsURLSafe(unsigned char c)
        {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || strchr("-._~/:@!$&'()*+,;=", c) != nullptr;
        }

        // The value of a hexadecimal digit of either case, or -1 for anything else.
        // UnescapeURLText relies on the 0 that ends a text giving -1.
        int HexValue(char c)
        {
            if (c >= '0' && c <= '9')
                return c - '0';
            if (c >= 'a' && c <= 'f')
                return c - 'a' + 10;
            if (c >= 'A' && c <= 'F')
                return c - 'A' + 10;
            return -1;
        }

        // Where an asset's movie comes from: its script alone, a local file, or its delegate.
        enum AssetSource { kAssetScripted, kAssetFile, kAssetPulled };

        AssetSource SourceOf(const std::string& url)
        {
            const std::string scheme = LowerCase(GetURLScheme(url.c_str()));
            if (scheme.empty() || scheme == "http" || scheme == "https")
                return kAssetScripted;
            if (scheme == "file")
            {
                // Opened just to learn whether it can be read; the bytes are read when the asset
                // loads.
                FILE* file = fopen(GetFileURLPath(url.c_str()).c_str(), "rb");
                if (file == nullptr)
                    return kAssetScripted;
                fclose(file);
                return kAssetFile;
            }
            return kAssetPulled;
        }

        // A script may list fewer formats than audio track ids; the tracks beyond the list get the
        // default format.
        AudioTrackFormat AudioFormatOf(const MediaScript& script, size_t track)
        {
            return track < script.audioTrackFormats.size() ? script.audioTrackFormats[track] : AudioTrackFormat();
        }
    }

    MediaState& State()
    {
        // Allocated once and not destroyed, so threads and static destructors that still run at
        // exit find it intact.
        static MediaState* s_State = new MediaState;
        return *s_State;
    }

    void CountLive(int delta)
    {
        s_Live.fetch_add(delta);
    }

    // Off the main thread this gives the main thread's last reading instead of a new one. Methods
    // that use PositionSeconds call it first, because that method reads the snapshot and would
    // otherwise work with an older time.
    double MediaClock()
    {
        if (!Thread::CurrentThreadIsMainThread())
            return s_ClockSnapshot.load();
        const double now = HostGetTime();
        s_ClockSnapshot.store(now);
        return now;
    }

    // False if the file cannot be opened, with bytes untouched, or if reading breaks off, with
    // bytes holding what came before the error. An empty file is a success with no bytes.
    bool ReadWholeFile(const std::string& path, std::vector<uint8_t>& bytes)
    {
        FILE* file = fopen(path.c_str(), "rb");
        if (file == nullptr)
            return false;
        bytes.clear();
        uint8_t chunk[65536];
        size_t got;
        while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
            bytes.insert(bytes.end(), chunk, chunk + got);
        // fread returns 0 at the end of the file and on an error alike; ferror tells them apart,
        // and has to be asked before the file is closed.
        const bool ok = ferror(file) == 0;
        fclose(file);
        return ok;
    }

    // [SECTION] Time
    Time MakeTime(int64_t value, int32_t timescale)
    {
        // A timescale of 0 or less becomes 1, so a time made here can be divided by its timescale.
        return Time{value, timescale > 0 ? timescale : 1, kTimeFlagValid, 0};
    }

    // Rounds to the nearest tick: 0.12 s at 600 is tick 72, even where the product falls slightly
    // below 72 in binary.
    Time MakeTimeWithSeconds(double seconds, int32_t timescale)
    {
        const int32_t scale = timescale > 0 ? timescale : 1;
        return MakeTime((int64_t)llround(seconds * scale), scale);
    }

    // An invalid time counts as 0 seconds, so seeking to one goes to the start.
    double GetSeconds(const Time& time)
    {
        if ((time.flags & kTimeFlagValid) == 0 || time.timescale <= 0)
            return 0.0;
        return (double)time.value / (double)time.timescale;
    }

    // Gives -1, 0 or 1 without dividing. For 1/2 and 300/600 both products are 600, so they are
    // equal. The valid flag is not looked at.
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
        // Replaces the script the URL had. Assets made earlier keep their copy, except for
        // tracksFailures, which RunPendingMediaWork reads from this table at each load. A null URL
        // is stored under the empty text.
        std::lock_guard<std::mutex> lock(State().lock);
        State().scripts[url != nullptr ? url : ""] = script;
    }

    // The explicit rate wins, then the interval (0.04 s gives 25 frames per second), then 10. The
    // result is above 0, so callers may divide by it.
    float GetScriptFrameRate(const MediaScript& script)
    {
        if (script.frameRate > 0.0f)
            return script.frameRate;
        return script.frameInterval > 0.0 ? (float)(1.0 / script.frameInterval) : 10.0f;
    }

    // [SECTION] URLs
    std::string GetURLScheme(const char* url)
    {
        if (url == nullptr)
            return std::string();
        const char* colon = strchr(url, ':');
        // A text without a colon, or with nothing before it, has no scheme.
        if (colon == nullptr || colon == url)
            return std::string();
        for (const char* c = url; c < colon; ++c)
        {
            const bool letter = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z');
            const bool other = (*c >= '0' && *c <= '9') || *c == '+' || *c == '-' || *c == '.';
            // The first character must be a letter; digits, plus, minus and dot count from the
            // second on. "a+b:c" gives "a+b" and "9p:x" gives nothing. The case is kept, so
            // callers lower it before comparing.
            if (!letter && !(other && c != url))
                return std::string();
        }
        return std::string(url, colon);
    }

    std::string EscapeURLText(const char* text)
    {
        static const char kHex[] = "0123456789ABCDEF";
        std::string out;
        // Read as unsigned bytes, so that those above 127 index the digit table correctly. The
        // bytes of a UTF-8 character are escaped one by one: C3 A9 becomes %C3%A9.
        for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text != nullptr ? text : ""); *c != 0; ++c)
        {
            if (IsURLSafe(*c))
                out += (char)*c;
            else
            {
                out += '%';
                out += kHex[*c >> 4];
                out += kHex[*c & 15];
            }
        }
        return out;
    }

    // Undoes EscapeURLText: %41 is 4 × 16 + 1 = 65, the letter A. A percent sign without two
    // hexadecimal digits after it is copied as it stands.
    std::string UnescapeURLText(const char* text)
    {
        std::string out;
        for (const char* c = text != nullptr ? text : ""; *c != 0; ++c)
        {
            const int high = *c == '%' ? HexValue(c[1]) : -1;
            // The second digit is read only after the first proved to be one, so a percent sign at
            // the end of the text does not lead past its terminating 0.
            const int low = high >= 0 ? HexValue(c[2]) : -1;
            if (low >= 0)
            {
                out += (char)(high * 16 + low);
                // Skips the two digits; the loop itself steps over the percent sign.
                c += 2;
            }
            else
                out += *c;
        }
        return out;
    }

    std::string MakeFileURL(const char* absolutePath)
    {
        return "file://" + EscapeURLText(absolutePath);
    }

    std::string GetFileURLPath(const char* url)
    {
        if (url == nullptr || LowerCase(GetURLScheme(url)) != "file")
            return std::string();
        const char* rest = url + strlen("file:");
        if (strncmp(rest, "//", 2) == 0)
        {
            rest += 2;
            // An authority before the path (file://localhost/a) is dropped.
            const char* slash = strchr(rest, '/');
            rest = slash != nullptr ? slash : rest + strlen(rest);
        }
        return UnescapeURLText(rest);
    }

    // [SECTION] Assets
    Asset::Asset(const char* url, const MediaScript& script, bool preciseTiming)
        : m_URL(url), m_Script(script), m_ResourceLoader(new ResourceLoader()), m_PreciseTiming(preciseTiming)
    {
        CountLive(1);
        // A movie's tracks come with its bytes, when it loads.
        if (SourceOf(m_URL) == kAssetScripted)
            MakeTracks();
    }

    Asset::~Asset()
    {
        // The asset owns its tracks, so pointers from GetTracks or GetTrackAssetTrack die with it.
        for (AssetTrack* track : m_Tracks)
            delete track;
        delete m_ResourceLoader;
        CountLive(-1);
    }

    Asset* Asset::CreateURLAsset(const char* url)
    {
        return CreateURLAsset(url, false);
    }

    // Null for a null URL and for one whose script says it does not exist. Otherwise the caller
    // gets an asset to Release. Loading starts with LoadValuesAsynchronously, not here.
    Asset* Asset::CreateURLAsset(const char* url, bool prefersPreciseDurationAndTiming)
    {
        if (url == nullptr)
            return nullptr;
        MediaScript script;
        {
            // The lock covers just the copy of the script. The constructor runs without it, since
            // SourceOf may open a file.
            std::lock_guard<std::mutex> lock(State().lock);
            script = ScriptForLocked(url);
        }
        if (!script.exists)
            return nullptr;
        Asset* asset = new Asset(url, script, prefersPreciseDurationAndTiming);
        WantDelivery();
        return asset;
    }

    void Asset::Release()
    {
        // fetch_sub returns the count before the subtraction, so 1 means this was the last
        // reference. The acquire and release order lets the deleting thread see what the others
        // wrote before they let go.
        if (m_References.fetch_sub(1, std::memory_order_acq_rel) == 1)
            delete this;
    }

    // Builds the video track first, then the audio tracks in the order of audioTrackIds. A
    // PlayerItem's enabled flags go by position in this list, so tracks must not be reordered or
    // built twice. Runs in the constructor, or under State().lock while the list is still empty.
    void Asset::MakeTracks()
    {
        const MediaScript& script = m_Script;
        // Every track gets the duration in the script's own timescale, or in 600ths of a second
        // when the script names none.
        const Time duration = MakeTimeWithSeconds(script.durationSeconds, script.timeScale > 0 ? script.timeScale : kPlayerTimescale);
        if (script.hasVideo)
        {
            AssetTrack* track = new AssetTrack();
            // A plain pointer without a reference: the asset owns the track, and a counted one
            // would keep both alive for good.
            track->m_Asset = this;
            track->m_TrackID = kVideoTrackID;
            track->m_Type = kMediaTypeVideo;
            track->m_Width = script.naturalWidth;
            track->m_Height = script.naturalHeight;
            track->m_TimeScale = script.timeScale;
            track->m_Duration = duration;
            track->m_FrameRate = GetScriptFrameRate(script);
            // Without this flag the video track has no format description at all, while an audio
            // track gets one in each case.
            if (script.videoFormatDescription)
            {
                FormatDescription format;
                format.mediaSubtype = script.videoSubtype;
                format.depth = script.videoDepth;
                track->m_Formats.push_back(format);
            }
            m_Tracks.push_back(track);
        }
        for (size_t i = 0; i < script.audioTrackIds.size(); ++i)
        {
            const AudioTrackFormat audio = AudioFormatOf(script, i);
            AssetTrack* track = new AssetTrack();
            track->m_Asset = this;
            track->m_TrackID = script.audioTrackIds[i];
            track->m_Type = kMediaTypeAudio;
            track->m_TimeScale = (int32_t)audio.sampleRate;
            track->m_Duration = duration;
            FormatDescription format;
            format.mediaSubtype = kMediaSubtypeAAC;
            format.sampleRate = audio.sampleRate;
            format.channelsPerFrame = audio.channels;
            track->m_Formats.push_back(format);
            track->m_Language = audio.language;
            m_Tracks.push_back(track);
        }
    }

    // Looks at the scheme alone. A file URL whose file is missing still counts here, though
    // SourceOf treats it as scripted.
    bool Asset::IsFileURL() const
    {
        return LowerCase(GetURLScheme(m_URL.c_str())) == "file";
    }

    void Asset::LoadValuesAsynchronously(const std::vector<std::string>& keys, void (*completion)(void*), void* context)
    {
        // This reference belongs to the queued work. It keeps the asset alive until
        // RunPendingMediaWork has called the completion, or until ResetMedia drops the work.
        Retain();
        {
            std::lock_guard<std::mutex> lock(State().lock);
            // Keys add up over several calls, each kept once. GetStatusOfValue reports on asked
            // keys alone.
            for (const std::string& key : keys)
                if (std::find(m_Keys.begin(), m_Keys.end(), key) == m_Keys.end())
                    m_Keys.push_back(key);
            // The completion is not called from here, even if the asset has loaded before. Each
            // call queues one more load.
            State().pending.push_back(PendingWork{this, nullptr, completion, context, 0});
        }
        WantDelivery();
    }

    // A key is unknown until it has been asked for and a load has finished. Then "tracks",
    // "playable" and "duration" take the script's status, with a failed load overriding the one
    // for "tracks"; other keys count as loaded.
    KeyStatus Asset::GetStatusOfValue(const char* key, Error* error) const
    {
        KeyStatus status = kKeyUnknown;
        std::string description;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            const bool asked = key != nullptr && std::find(m_Keys.begin(), m_Keys.end(), key) != m_Keys.end();
            if (m_Loaded && asked)
            {
                if (strcmp(key, "tracks") == 0)
                    status = m_TracksFailed ? kKeyFailed : m_Script.tracksStatus;
                else if (strcmp(key, "playable") == 0)
                    status = m_Script.playableStatus;
                else if (strcmp(key, "duration") == 0)
                    status = m_Script.durationStatus;
                else
                    status = kKeyLoaded;
            }
            // The error of the load itself goes before the script's text. It is copied under the
            // lock and used after it.
            description = !m_LoadError.empty() ? m_LoadError : m_Script.keyError;
        }
        // The caller's error is written in both cases, so one left from an earlier call is cleared
        // when the key did not fail.
        if (error != nullptr)
            *error = status == kKeyFailed ? Error{description, "The media could not be loaded."} : Error{};
        return status;
    }

    bool Asset::IsPlayable() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Script.playable;
    }

    bool Asset::HasVideoTrack() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Script.hasVideo;
    }

    float Asset::GetNaturalWidth() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Script.naturalWidth;
    }

    float Asset::GetNaturalHeight() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Script.naturalHeight;
    }

    // A copy, because a load may write a movie's facts into m_Script later. Callers can use it
    // without the lock.
    MediaScript Asset::GetScript() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Script;
    }

    // The tracks of one type in the asset's order. The list is the caller's, but the tracks stay
    // the asset's. For a movie from a file or a delegate it is empty until the load.
    std::vector<AssetTrack*> Asset::GetTracks(MediaType type) const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        std::vector<AssetTrack*> tracks;
        for (AssetTrack* track : m_Tracks)
            if (track->m_Type == type)
                tracks.push_back(track);
        return tracks;
    }

    int64_t Asset::GetPulledByteCount() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Pulled;
    }

    AudioFormat GetRichestDecodableFormat(const FormatDescription& description)
    {
        return AudioFormat{description.sampleRate, description.channelsPerFrame};
    }

    // [SECTION] Player items
    PlayerItem::PlayerItem(Asset* asset) : m_Asset(asset)
    {
        // The item keeps its asset alive; the destructor gives this reference back.
        if (m_Asset != nullptr)
            m_Asset->Retain();
        CountLive(1);
        {
            std::lock_guard<std::mutex> lock(State().lock);
            // A later item may be allocated at the address of a destroyed one. The serial, stored
            // with the pointer both here and in the queued work, tells the two apart.
            const uint64_t serial = State().nextSerial++;
            State().items.emplace_back(this, serial);
            // The item does not become ready here. RunPendingMediaWork decides between ready and
            // failed, which leaves the caller time to add observers.
            State().pending.push_back(PendingWork{nullptr, this, nullptr, nullptr, serial});
            // One flag for each track known now, all enabled. An asset that has not loaded its
            // movie may have none yet; the list is resized when the item gets its status.
            if (m_Asset != nullptr)
                m_TrackEnabled.assign(m_Asset->m_Tracks.size(), 1);
        }
        WantDelivery();
    }

    // Null without an asset, or when the script asks for the creation to fail.
    PlayerItem* PlayerItem::Create(Asset* asset)
    {
        if (asset == nullptr || asset->GetScript().itemCreationFails)
            return nullptr;
        return new PlayerItem(asset);
    }

    // Takes the item out of everything that points to it: queued work, the list of items, its
    // player and its outputs. The objects themselves belong to others and stay.
    PlayerItem::~PlayerItem()
    {
        AudioMix* mix = nullptr;
        {
            std::unique_lock<std::mutex> lock(State().lock);
            // The audio thread may still run blocks of this item.
            State().audioIdle.wait(lock, [this] { return m_AudioJobs == 0; });
            std::deque<PendingWork>& pending = State().pending;
            pending.erase(std::remove_if(pending.begin(), pending.end(), [this](const PendingWork& w) { return w.item == this; }),
                          pending.end());
            auto& items = State().items;
            items.erase(std::remove_if(items.begin(), items.end(), [this](const auto& entry) { return entry.first == this; }),
                        items.end());
            // The player is cleared only if it still plays this item.
            if (m_Player != nullptr && m_Player->m_Item == this)
                m_Player->m_Item = nullptr;
            for (PlayerItemVideoOutput* output : m_Outputs)
                output->m_Item = nullptr;
            // Taken out under the lock and released after it, so that whatever the last release
            // runs does not run with the lock held.
            mix = m_Mix;
            m_Mix = nullptr;
        }
        if (mix != nullptr)
            mix->Release();
        if (m_Asset != nullptr)
            m_Asset->Release();
        CountLive(-1);
    }

    ItemStatus PlayerItem::GetStatus() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Status;
    }

    Error PlayerItem::GetError() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Error;
    }

    Time PlayerItem::GetDuration() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        if (m_Status != kItemReadyToPlay || m_Asset == nullptr)
            return kTimeInvalid;  // indefinite until ready
        return MakeTimeWithSeconds(m_Asset->m_Script.durationSeconds, kPlayerTimescale);
    }

    Time PlayerItem::GetCurrentTime() const
    {
        // Called for its effect: it refreshes the snapshot PositionSeconds reads under the lock.
        const double now = MediaClock();
        std::lock_guard<std::mutex> lock(State().lock);
        (void)now;
        const double position = m_Player != nullptr ? m_Player->PositionSeconds() : m_Position;
        return MakeTimeWithSeconds(position, kPlayerTimescale);
    }

    // While a player has the item the position lives in the player, so that one is moved. Without
    // a player the item keeps it, and Player::ReplaceCurrentItem picks it up from there.
    void PlayerItem::SeekToTime(const Time& time)
    {
        const double now = MediaClock();
        std::lock_guard<std::mutex> lock(State().lock);
        // A negative or invalid time seeks to the start.
        const double seconds = std::max(0.0, GetSeconds(time));
        if (m_Player != nullptr)
        {
            m_Player->m_Position = seconds;
            m_Player->m_Since = now;
        }
        else
            m_Position = seconds;
        // The item may reach its end again after a seek, and DeliverPlayers then reports it anew.
        m_EndReported = false;
    }

    // The observer is called at once with the status as it is, then again when RunPendingMediaWork
    // settles it. There is one place for an observer, so a second one replaces the first.
    void PlayerItem::ObserveStatus(void (*observer)(void*, PlayerItem&), void* context)
    {
        {
            std::lock_guard<std::mutex> lock(State().lock);
            m_StatusObserver = observer;
            m_StatusContext = context;
        }
        if (observer != nullptr)
            observer(context, *this);
    }

    void PlayerItem::RemoveStatusObserver()
    {
        std::lock_guard<std::mutex> lock(State().lock);
        m_StatusObserver = nullptr;
        m_StatusContext = nullptr;
    }

    bool PlayerItem::HasStatusObserver() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_StatusObserver != nullptr;
    }

    // Unlike the status observer it gets no first call. DeliverPlayers calls it when playback
    // reaches the duration, and PlayItemToEnd on demand.
    void PlayerItem::ObserveDidPlayToEnd(void (*observer)(void*), void* context)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        m_EndObserver = observer;
        m_EndContext = context;
    }

    void PlayerItem::RemoveDidPlayToEndObserver()
    {
        std::lock_guard<std::mutex> lock(State().lock);
        m_EndObserver = nullptr;
        m_EndContext = nullptr;
    }

    bool PlayerItem::HasDidPlayToEndObserver() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_EndObserver != nullptr;
    }

    // Playback here does not stall by itself; the observer hears from PostPlaybackStalled.
    void PlayerItem::ObservePlaybackStalled(void (*observer)(void*), void* context)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        m_StallObserver = observer;
        m_StallContext = context;
    }

    void PlayerItem::RemovePlaybackStalledObserver()
    {
        std::lock_guard<std::mutex> lock(State().lock);
        m_StallObserver = nullptr;
        m_StallContext = nullptr;
    }

    bool PlayerItem::HasPlaybackStalledObserver() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_StallObserver != nullptr;
    }

    size_t PlayerItem::GetTrackCount() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_TrackEnabled.size();
    }

    AssetTrack* PlayerItem::GetTrackAssetTrack(size_t index) const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        // Checked against both lists, because the asset may have gained tracks since the item's
        // flags were sized.
        return m_Asset != nullptr && index < m_TrackEnabled.size() && index < m_Asset->m_Tracks.size() ? m_Asset->m_Tracks[index]
                                                                                                        : nullptr;
    }

    bool PlayerItem::IsTrackEnabled(size_t index) const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return index < m_TrackEnabled.size() && m_TrackEnabled[index] != 0;
    }

    // An index past the end is ignored. The choice survives the item becoming ready, since the
    // resize there fills in new entries only.
    void PlayerItem::SetTrackEnabled(size_t index, bool enabled)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        if (index < m_TrackEnabled.size())
            m_TrackEnabled[index] = enabled ? 1 : 0;
    }

    // An output serves one item at a time: one that is already attached, even to this item, is
    // left as it is. It must be removed before it can move to another.
    void PlayerItem::AddOutput(PlayerItemVideoOutput* output)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        if (output == nullptr || output->m_Item != nullptr)
            return;
        output->m_Item = this;
        // No frame has index -1, so the first question after attaching finds a new frame.
        output->m_LastFrame = -1;
        m_Outputs.push_back(output);
    }

    void PlayerItem::RemoveOutput(PlayerItemVideoOutput* output)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        // The pointer is just compared until it is found in the list, so null or an output of
        // another item does nothing.
        auto found = std::find(m_Outputs.begin(), m_Outputs.end(), output);
        if (found == m_Outputs.end())
            return;
        m_Outputs.erase(found);
        output->m_Item = nullptr;
    }

    bool PlayerItem::HasOutput(const PlayerItemVideoOutput* output) const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return std::find(m_Outputs.begin(), m_Outputs.end(), output) != m_Outputs.end();
    }

    // The caller must Release what it gets, if not null. The reference is taken under the lock, so
    // a SetAudioMix on another thread cannot drop the last one in between.
    AudioMix* PlayerItem::CopyAudioMix() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        if (m_Mix != nullptr)
            m_Mix->Retain();
        return m_Mix;
    }

    void PlayerItem::SetAudioMix(AudioMix* mix)
    {
        // The new mix is retained before the old one is released. Setting the mix the item already
        // has therefore does not free it.
        if (mix != nullptr)
            mix->Retain();
        AudioMix* previous;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            previous = m_Mix;
            m_Mix = mix;
        }
        if (previous != nullptr)
            previous->Release();
    }

    bool PlayerItem::HasAudioMix() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Mix != nullptr;
    }

    // The volume the mix sets for a track, or -1 when there is no mix or it says nothing about
    // that track. A volume of 0 is thus told apart from none.
    float PlayerItem::GetMixVolume(int32_t trackId) const
    {
        AudioMix* mix = CopyAudioMix();
        const AudioMixInputParameters* parameters = mix != nullptr ? mix->FindParameters(trackId) : nullptr;
        const float volume = parameters != nullptr ? parameters->GetVolume() : -1.0f;
        if (mix != nullptr)
            mix->Release();
        return volume;
    }

    // Replaces the whole mix instead of changing the one in place, which others may hold through
    // CopyAudioMix. The other tracks keep their parameters; those of this track are left out and
    // made anew.
    void PlayerItem::SetAudioMixVolume(int32_t trackId, float volume)
    {
        AudioMix* old = CopyAudioMix();
        std::vector<AudioMixInputParameters*> kept;
        for (size_t i = 0; old != nullptr && i < old->GetInputParameterCount(); ++i)
            if (old->GetInputParameters(i)->GetTrackID() != trackId)
                kept.push_back(old->GetInputParameters(i));
        AudioMixInputParameters* parameters = AudioMixInputParameters::CreateForTrackID(trackId);
        parameters->SetVolume(volume, kTimeZero);
        kept.push_back(parameters);
        AudioMix* mix = AudioMix::Create(kept);
        parameters->Release();
        SetAudioMix(mix);
        // The item took a reference of its own in SetAudioMix, so the one from Create goes here.
        mix->Release();
        // The old mix is held until now because kept pointed at its parameters.
        if (old != nullptr)
            old->Release();
    }

    bool PlayerItem::CanStepForward() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Status == kItemReadyToPlay && m_Asset != nullptr && m_Asset->m_Script.hasVideo;
    }

    // Moves by whole frames, backwards for a negative count: 2 at 25 frames per second is 0.08 s.
    // The position stays between 0 and the duration, while m_Steps adds up the counts as asked.
    void PlayerItem::StepByCount(int32_t count)
    {
        const double now = MediaClock();
        std::lock_guard<std::mutex> lock(State().lock);
        if (m_Status != kItemReadyToPlay || m_Asset == nullptr)
            return;
        const MediaScript& script = m_Asset->m_Script;
        const double step = (double)count / GetScriptFrameRate(script);
        // The position to change is the player's while there is one, else the item's own.
        double& position = m_Player != nullptr ? m_Player->m_Position : m_Position;
        if (m_Player != nullptr)
        {
            // The time played since m_Since goes into the position before the step, and m_Since
            // moves to now. Changing just one of them would count that time twice or lose it.
            position = m_Player->PositionSeconds();
            m_Player->m_Since = now;
        }
        position = std::min(std::max(0.0, position + step), script.durationSeconds);
        m_Steps += count;
    }

    int32_t PlayerItem::GetStepCount() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Steps;
    }

    // [SECTION] Players
    namespace
    {
        // One completion on its way through the dispatch queue. The queue owns the job and
        // RunSeekCompletion frees it; a player's m_PendingSeeks merely points to it, so that a
        // later seek or the player's end can mark it unfinished.
        struct SeekCompletionJob
        {
            void (*completion)(void*, bool);
            void* context;
            Player* player;  // null once the player went or a later seek came first
            bool finished;
        };
    }

    // Calls the completion once for each job, even after the player has gone, so that its context
    // can be cleaned up.
    void MediaInternals::RunSeekCompletion(void* data)
    {
        SeekCompletionJob* job = static_cast<SeekCompletionJob*>(data);
        bool finished;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            finished = job->finished;
            if (job->player != nullptr)
            {
                std::vector<void*>& pending = job->player->m_PendingSeeks;
                // Taken off the player's list before it is deleted, or the player's next seek
                // would write to freed memory.
                pending.erase(std::remove(pending.begin(), pending.end(), job), pending.end());
            }
        }
        job->completion(job->context, finished);
        delete job;
    }

    // The item is not retained. Its destructor clears m_Item, and the player's destructor clears
    // the way back.
    Player::Player(PlayerItem* item) : m_Item(item)
    {
        m_Since = MediaClock();
        CountLive(1);
        {
            std::lock_guard<std::mutex> lock(State().lock);
            // DeliverPlayers goes through this list, so a player must be on it to advance and
            // leave it before it is freed.
            State().players.push_back(this);
            if (item != nullptr)
                item->m_Player = this;
        }
        WantDelivery();
    }

    // A player without an item is allowed; ReplaceCurrentItem can give it one.
    Player* Player::Create(PlayerItem* item)
    {
        if (item != nullptr && item->GetAsset() != nullptr && item->GetAsset()->GetScript().playerCreationFails)
            return nullptr;
        return new Player(item);
    }

    Player::~Player()
    {
        {
            std::lock_guard<std::mutex> lock(State().lock);
            auto& players = State().players;
            players.erase(std::remove(players.begin(), players.end(), this), players.end());
            // Another player may have taken the item over in the meantime, and its link must stay.
            if (m_Item != nullptr && m_Item->m_Player == this)
                m_Item->m_Player = nullptr;
            // The jobs are still in the dispatch queue and cannot be deleted here. They lose their
            // player and will report false.
            for (void* pending : m_PendingSeeks)
            {
                SeekCompletionJob* job = static_cast<SeekCompletionJob*>(pending);
                job->player = nullptr;
                job->finished = false;
            }
        }
        CountLive(-1);
    }

    PlayerItem* Player::GetCurrentItem() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Item;
    }

    // The observer hears the present item at once, null included, and then each real change made
    // by ReplaceCurrentItem.
    void Player::ObserveCurrentItem(void (*observer)(void*, PlayerItem*), void* context)
    {
        PlayerItem* item;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            m_ItemObserver = observer;
            m_ItemContext = context;
            item = m_Item;
        }
        if (observer != nullptr)
            observer(context, item);
    }

    void Player::RemoveCurrentItemObserver()
    {
        std::lock_guard<std::mutex> lock(State().lock);
        m_ItemObserver = nullptr;
        m_ItemContext = nullptr;
    }

    bool Player::HasCurrentItemObserver() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_ItemObserver != nullptr;
    }

    // Swaps the item and keeps the rate, so a running player goes on with the new one. The old
    // item takes its position along and continues there if it comes back.
    void Player::ReplaceCurrentItem(PlayerItem* item)
    {
        const double now = MediaClock();
        void (*observer)(void*, PlayerItem*);
        void* context;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            // The item it plays already: nothing changes, nobody hears of it.
            if (item == m_Item)
                return;
            if (m_Item != nullptr && m_Item->m_Player == this)
            {
                m_Item->m_Player = nullptr;
                // Asked before m_Item changes, because PositionSeconds caps the position by the
                // item it finds there.
                m_Item->m_Position = PositionSeconds();
            }
            m_Item = item;
            // An item that was sought while it had no player starts from that position, others
            // from 0.
            m_Position = item != nullptr ? item->m_Position : 0.0;
            m_Since = now;
            if (item != nullptr)
                item->m_Player = this;
            observer = m_ItemObserver;
            context = m_ItemContext;
        }
        if (observer != nullptr)
            observer(context, item);
    }

    // Lock held; the clock as MediaClock last read it.
    double Player::PositionSeconds() const
    {
        // Position = m_Position + (now - m_Since) × m_Rate. From 2 s at clock 10 with rate 1.5,
        // clock 12 gives 2 + 2 × 1.5 = 5 s. A ready item whose script ends at a duration of 4 s
        // holds it at 4, and a negative rate stops at 0.
        const double now = s_ClockSnapshot.load();
        double position = m_Position + (now - m_Since) * m_Rate;
        if (m_Item != nullptr && m_Item->m_Status == kItemReadyToPlay && m_Item->m_Asset != nullptr &&
            m_Item->m_Asset->m_Script.endsAtDuration)
            position = std::min(position, m_Item->m_Asset->m_Script.durationSeconds);
        return position > 0.0 ? position : 0.0;
    }

    float Player::GetRate() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Rate;
    }

    // The position is fixed with the old rate first, then the new rate counts from now. Done the
    // other way round, the time already played would be measured at the new rate. Rate 0 is a
    // pause.
    void Player::SetRate(float rate)
    {
        const double now = MediaClock();
        std::lock_guard<std::mutex> lock(State().lock);
        m_Position = PositionSeconds();
        m_Since = now;
        m_Rate = rate;
    }

    // Takes effect the next time DeliverPlayers finds the end; kActionAtItemEndPause is the one
    // value it acts on, by setting the rate to 0.
    void Player::SetActionAtItemEnd(ActionAtItemEnd action)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        m_ActionAtItemEnd = action;
    }

    ActionAtItemEnd Player::GetActionAtItemEnd() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_ActionAtItemEnd;
    }

    Time Player::GetCurrentTime() const
    {
        // The value is not needed, but the call brings the snapshot up to date for
        // PositionSeconds.
        MediaClock();
        std::lock_guard<std::mutex> lock(State().lock);
        return MakeTimeWithSeconds(PositionSeconds(), kPlayerTimescale);
    }

    void Player::SeekToTime(const Time& time)
    {
        SeekToTime(time, kTimeInvalid, kTimeInvalid, nullptr, nullptr);
    }

    // The position changes at once and exactly; the tolerances are merely recorded for
    // GetLastSeekToleranceBefore and GetLastSeekToleranceAfter. What comes later is the
    // completion, on the high queue, with true unless another seek or the player's end overtakes
    // it.
    void Player::SeekToTime(const Time& time, const Time& toleranceBefore, const Time& toleranceAfter,
                            void (*completion)(void*, bool), void* context)
    {
        const double now = MediaClock();
        SeekCompletionJob* job = nullptr;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            m_LastSeek = time;
            m_LastToleranceBefore = toleranceBefore;
            m_LastToleranceAfter = toleranceAfter;
            ++m_Seeks;
            m_Position = std::max(0.0, GetSeconds(time));
            m_Since = now;
            // A new seek makes the end reportable again.
            if (m_Item != nullptr)
                m_Item->m_EndReported = false;
            // An earlier seek still on its way did not finish.
            for (void* pending : m_PendingSeeks)
            {
                SeekCompletionJob* earlier = static_cast<SeekCompletionJob*>(pending);
                earlier->finished = false;
                earlier->player = nullptr;
            }
            // The overtaken jobs are still queued and will run with false; the player just forgets
            // them.
            m_PendingSeeks.clear();
            if (completion != nullptr)
            {
                job = new SeekCompletionJob{completion, context, this, true};
                m_PendingSeeks.push_back(job);
            }
        }
        // Dispatched after the lock is released, as the job takes it itself. From here on the
        // queue owns the job, which may already be deleted when the call returns.
        if (job != nullptr)
            DispatchAsync(kQueueHigh, &MediaInternals::RunSeekCompletion, job);
    }

    Time Player::GetLastSeek() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_LastSeek;
    }

    Time Player::GetLastSeekToleranceBefore() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_LastToleranceBefore;
    }

    Time Player::GetLastSeekToleranceAfter() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_LastToleranceAfter;
    }

    int Player::GetSeekCount() const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return m_Seeks;
    }

    bool DeliverPlayers()
    {
        return MediaInternals::DeliverPlayers();
    }

    // One step of playback: for each player with a ready item it collects the audio up to the
    // present position and notices an end that has been reached. Jobs and observers are gathered
    // under the lock and run after it. Returns whether there was anything to do.
    bool MediaInternals::DeliverPlayers()
    {
        const double now = MediaClock();
        std::vector<std::pair<void (*)(void*), void*>> ends;
        std::vector<void*> jobs;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            for (Player* player : State().players)
            {
                PlayerItem* item = player->m_Item;
                if (item == nullptr || item->m_Status != kItemReadyToPlay || item->m_Asset == nullptr)
                    continue;
                const MediaScript& script = item->m_Asset->m_Script;
                // Computed here without the cap at the duration that PositionSeconds applies.
                const double raw = player->m_Position + (now - player->m_Since) * player->m_Rate;
                // The end is reported once, until a seek clears m_EndReported, and not while the
                // player is paused. With rate 1 from 0 and a duration of 5 s, the first step at or
                // after 5 s reports it.
                if (script.endsAtDuration && player->m_Rate != 0.0f && raw >= script.durationSeconds && !item->m_EndReported)
                {
                    item->m_EndReported = true;
                    // The audio left up to the end is collected before the position and the rate
                    // change.
                    MediaInternals::CollectAudio(*player, script.durationSeconds, jobs);
                    // The position is set to the duration itself, so the overshoot between two
                    // steps is not kept.
                    player->m_Position = script.durationSeconds;
                    player->m_Since = now;
                    if (player->m_ActionAtItemEnd == kActionAtItemEndPause)
                        player->m_Rate = 0.0f;
                    if (item->m_EndObserver != nullptr)
                        ends.emplace_back(item->m_EndObserver, item->m_EndContext);
                    continue;
                }
                MediaInternals::CollectAudio(*player, player->PositionSeconds(), jobs);
            }
        }
        // The last audio is dispatched before the end observers are called.
        for (void* job : jobs)
            DispatchAudio(&MediaInternals::RunAudioJob, job);
        // Called from a copied list without the lock, so an observer may seek, change the item or
        // remove itself.
        for (const auto& end : ends)
            end.first(end.second);
        return !ends.empty() || !jobs.empty();
    }

    // [SECTION] Video output
    PlayerItemVideoOutput::PlayerItemVideoOutput(const host::PixelBufferAttributes& attributes)
        : m_Attributes(new host::PixelBufferAttributes(attributes))
    {
        CountLive(1);
    }

    // Null when a test asked for failure through SetVideoOutputCreationFails. The flag is read
    // under the lock, and the output is made after it.
    PlayerItemVideoOutput* PlayerItemVideoOutput::Create(const host::PixelBufferAttributes& attributes)
    {
        {
            std::lock_guard<std::mutex> lock(State().lock);
            if (State().outputCreationFails)
                return nullptr;
        }
        return new PlayerItemVideoOutput(attributes);
    }

    PlayerItemVideoOutput::~PlayerItemVideoOutput()
    {
        {
            std::lock_guard<std::mutex> lock(State().lock);
            if (m_Item != nullptr)
            {
                // An attached output leaves the item's list, or the item's destructor would write
                // to freed memory.
                auto& outputs = m_Item->m_Outputs;
                outputs.erase(std::remove(outputs.begin(), outputs.end(), this), outputs.end());
            }
        }
        delete m_Attributes;
        CountLive(-1);
    }

    // Asks whether the frame at that time differs from the last one copied. Asking changes
    // nothing, and going back to an earlier frame counts as new as well.
    bool PlayerItemVideoOutput::HasNewPixelBufferForItemTime(const Time& itemTime) const
    {
        std::lock_guard<std::mutex> lock(State().lock);
        if (m_Item == nullptr || m_Item->m_Status != kItemReadyToPlay || m_Item->m_Asset == nullptr ||
            !m_Item->m_Asset->m_Script.hasVideo)
            return false;
        return GetFrameIndexAt(m_Item->m_Asset->m_Script, GetSeconds(itemTime)) != m_LastFrame;
    }

    host::PixelBuffer* PlayerItemVideoOutput::CopyPixelBufferForItemTime(const Time& itemTime, Time* displayTime)
    {
        MediaScript script;
        int64_t frame;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            if (m_Item == nullptr || m_Item->m_Status != kItemReadyToPlay || m_Item->m_Asset == nullptr ||
                !m_Item->m_Asset->m_Script.hasVideo)
                return nullptr;
            // Copied, so the pixels can be filled without holding the lock.
            script = m_Item->m_Asset->m_Script;
            frame = GetFrameIndexAt(script, GetSeconds(itemTime));
            // Remembered so that HasNewPixelBufferForItemTime answers false until the time reaches
            // another frame.
            m_LastFrame = frame;
            ++m_Copied;
        }
        const int32_t width = (int32_t)script.naturalWidth, height = (int32_t)script.naturalHeight;
        // The attributes given at creation are kept except for the size, which follows the movie.
        host::PixelBufferAttributes attributes = *m_Attributes;
        attributes.width = width;
        attributes.height = height;
        host::PixelBuffer* pixels = host::CreatePixelBuffer(width, height, host::kPixelFormatBGRA, attributes);
        if (pixels == nullptr)
            return nullptr;
        FillFramePixels(script, frame, host::GetPixelBufferBaseAddress(pixels), width, height);
        // The start of the frame shown, not the time asked for. Asking for 0.13 s at 25 frames per
        // second gives frame 3, whose display time is 0.12 s or 72 / 600.
        if (displayTime != nullptr)
            *displayTime = MakeTimeWithSeconds((double)frame / GetScriptFrameRate(script), kPlayerTimescale);
        return pixels;
    }

    // The frame on screen at a time, held between the first and the last. At 10 frames per second
    // 2.05 s have ceil(20.5) = 21 frames, so indices run from 0 to 20. In binary 0.29 × 100 is
    // slightly below 29; the slack makes it frame 29 and not 28. Even a duration of 0 has one
    // frame.
    int64_t GetFrameIndexAt(const MediaScript& script, double seconds)
    {
        const double rate = GetScriptFrameRate(script);
        const int64_t frames = std::max<int64_t>(1, (int64_t)ceil(script.durationSeconds * rate - kFrameIndexSlack));
        const int64_t frame = (int64_t)floor(seconds * rate + kFrameIndexSlack);
        return std::min(std::max<int64_t>(frame, 0), frames - 1);
    }

    // Red, green, blue and alpha from the highest byte down. A script's colours repeat in turn.
    // Without any, the frame number goes into green (high byte) and blue (low byte), so frame 300
    // = 0x12C is 0x80012CFF and 65536 frames in a row differ.
    uint32_t GetFrameColor(const MediaScript& script, int64_t frame)
    {
        if (!script.frameColors.empty())
            return script.frameColors[(size_t)(frame % (int64_t)script.frameColors.size())];
        return 0x80000000u | (uint32_t)((frame >> 8) & 0xFF) << 16 | (uint32_t)(frame & 0xFF) << 8 | 0xFFu;
    }

    // Writes width × height × 4 bytes with no padding between rows, so the buffer must be laid out
    // that way. With splitAlpha the left half carries the colour and the right half the alpha as
    // grey, both opaque.
    void FillFramePixels(const MediaScript& script, int64_t frame, uint8_t* bgra, int32_t width, int32_t height)
    {
        const uint32_t top = GetFrameColor(script, frame);
        // A bottom colour of 0 means none, and the whole frame then has the top colour.
        const uint32_t bottom = script.bottomColor != 0 ? script.bottomColor : top;
        for (int32_t y = 0; y < height; ++y)
        {
            // Of 5 rows, 0 and 1 are the top and 2 to 4 the bottom. A single row would have an
            // empty top half, so it is given the top colour.
            const uint32_t color = y < height / 2 || height < 2 ? top : bottom;
            const uint8_t r = (uint8_t)(color >> 24), g = (uint8_t)(color >> 16), b = (uint8_t)(color >> 8), a = (uint8_t)color;
            uint8_t* row = bgra + (size_t)y * (size_t)width * 4;
            for (int32_t x = 0; x < width; ++x, row += 4)
            {
                if (script.splitAlpha && x >= width / 2)
                {
                    row[0] = row[1] = row[2] = a;
                    row[3] = 0xFF;
                }
                else
                {
                    row[0] = b;
                    row[1] = g;
                    row[2] = r;
                    row[3] = script.splitAlpha ? 0xFF : a;
                }
            }
        }
    }

    // [SECTION] Frame reading
    ImageBuffer::~ImageBuffer()
    {
        host::ReleasePixelBuffer(m_Pixels);
        CountLive(-1);
    }

    void ImageBuffer::Release()
    {
        if (--m_References == 0)
            delete this;
    }

    int32_t ImageBuffer::GetWidth() const
    {
        // A buffer without attributes has size 0.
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
        // Gives back the image's creating reference, which CopyNextSampleBuffer handed over to the
        // sample.
        if (m_Image != nullptr)
            m_Image->Release();
        CountLive(-1);
    }

    void SampleBuffer::Release()
    {
        // A sample has a single owner and no count, so the first Release ends it.
        delete this;
    }

    // The asset is not retained here; the reader holds the reference. CanAddOutput insists that
    // both name the same asset.
    TrackOutput::TrackOutput(Asset* asset, uint32_t pixelFormat) : m_Asset(asset), m_PixelFormat(pixelFormat)
    {
    }

    // Gives the frames of the reader's range one after the other, each as a sample the caller must
    // Release. Null means there is none to give: the reader's status tells whether it has
    // completed, failed, been cancelled or not started.
    SampleBuffer* TrackOutput::CopyNextSampleBuffer()
    {
        if (m_Reader == nullptr || m_Reader->m_Status != kReaderReading || m_Asset == nullptr || !m_Asset->HasVideoTrack())
            return nullptr;
        const MediaScript script = m_Asset->GetScript();
        const double interval = script.frameInterval > 0.0 ? script.frameInterval : 0.1;
        // Starts with the first frame at or after the range's start. With an interval of 0.1 s and
        // a start of 0.25 s that is ceil(2.5) = 3, the frame at 0.3 s. AddOutput sets the index to
        // 0 so that this is worked out anew.
        if (m_NextFrame == 0)
            m_NextFrame = (int64_t)ceil(m_Reader->m_RangeStart / interval - kFrameIndexSlack);
        const double at = (double)m_NextFrame * interval;
        // The end is not part of the range: one from 0 to 1 s at 0.1 s gives frames 0 to 9. The
        // slack keeps rounding from letting the tenth in.
        if (at >= m_Reader->m_RangeEnd - kFrameIndexSlack)
        {
            m_Reader->m_Status = kReaderCompleted;
            return nullptr;
        }
        const int32_t width = (int32_t)script.naturalWidth, height = (int32_t)script.naturalHeight;
        const host::PixelBufferAttributes attributes = {host::kPixelFormatBGRA, width, height, true, false, false};
        host::PixelBuffer* pixels = host::CreatePixelBuffer(width, height, m_PixelFormat, attributes);
        if (pixels == nullptr)
        {
            // A failed reader stays failed, since the status is checked on entry.
            m_Reader->m_Status = kReaderFailed;
            m_Reader->m_Error = Error{"Cannot Decode", "The frame could not be decoded."};
            return nullptr;
        }
        // Tests tell the frames apart by their colour (GetFrameColor).
        FillFramePixels(script, m_NextFrame, host::GetPixelBufferBaseAddress(pixels), width, height);
        // Counted here, next to each new, to match the decrement in each of the two destructors.
        CountLive(1);  // the image
        ImageBuffer* image = new ImageBuffer(pixels);
        CountLive(1);  // the sample
        SampleBuffer* sample = new SampleBuffer(MakeTimeWithSeconds(at, kPlayerTimescale), m_NextFrame, image);
        ++m_NextFrame;
        ++m_Copied;
        return sample;
    }

    // The reader exists even when it cannot work; the caller has to look at the error, which is
    // cleared on success.
    AssetReader::AssetReader(Asset* asset, Error* error) : m_Asset(asset)
    {
        if (m_Asset != nullptr)
            m_Asset->Retain();
        CountLive(1);
        const MediaScript script = m_Asset != nullptr ? m_Asset->GetScript() : MediaScript();
        const bool fails = m_Asset == nullptr || script.readerError;
        if (error != nullptr)
            *error = fails ? Error{"Cannot Open", "The asset reader could not be made."} : Error{};
        // The whole asset, unless SetTimeRange narrows it.
        if (m_Asset != nullptr)
            m_RangeEnd = script.durationSeconds;
    }

    AssetReader::~AssetReader()
    {
        // The output may live on; without a reader it gives no more samples.
        if (m_Output != nullptr)
            m_Output->m_Reader = nullptr;
        if (m_Asset != nullptr)
            m_Asset->Release();
        CountLive(-1);
    }

    void AssetReader::SetTimeRange(const Time& start, const Time& duration)
    {
        // Start 2 s and duration 3 s read the frames from 2 s up to, but not at, 5 s.
        m_RangeStart = GetSeconds(start);
        m_RangeEnd = m_RangeStart + GetSeconds(duration);
    }

    // A reader takes one output, before it starts, for its own asset and in BGRA, the layout
    // FillFramePixels writes.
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

    // A reader starts once. After it has completed, failed or been cancelled a new one is needed.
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
        // A reader that has completed or failed keeps that status.
        if (m_Status == kReaderReading || m_Status == kReaderUnknown)
            m_Status = kReaderCancelled;
    }

    // [SECTION] Audio session
    void ActivateAudioSession()
    {
        State().sessionActive = true;
    }

    bool IsAudioSessionActive()
    {
        return State().sessionActive;
    }

    void AddAudioRouteChangeObserver(void* observer, void (*handler)(void*))
    {
        // A pair without an observer or a handler is ignored. The same observer may be added more
        // than once and is then called as often, while one removal takes out all its entries.
        if (observer != nullptr && handler != nullptr)
            State().routeObservers.emplace_back(observer, handler);
    }

    void RemoveAudioRouteChangeObserver(void* observer)
    {
        auto& observers = State().routeObservers;
        observers.erase(std::remove_if(observers.begin(), observers.end(), [observer](const auto& o) { return o.first == observer; }),
                        observers.end());
    }

    size_t GetAudioRouteChangeObserverCount()
    {
        return State().routeObservers.size();
    }

    // [SECTION] Movie player
    MoviePlayer::MoviePlayer(const MediaScript& script)
        : m_View(new host::View(host::MakeRect(0, 0, 0, 0)))
        , m_SourceType(script.movieSourceType)
        , m_MediaTypes(script.movieMediaTypes)
        , m_Width(script.naturalWidth)
        , m_Height(script.naturalHeight)
    {
        CountLive(1);
    }

    // Takes what it needs from the script when it is made, so scripting the URL again does not
    // change a player that exists. Null for an unknown URL.
    MoviePlayer* MoviePlayer::Create(const char* url)
    {
        if (url == nullptr)
            return nullptr;
        MediaScript script;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            script = ScriptForLocked(url);
        }
        return script.exists ? new MoviePlayer(script) : nullptr;
    }

    MoviePlayer::~MoviePlayer()
    {
        delete m_View;
        CountLive(-1);
    }

    void MoviePlayer::AddObserver(void* observer, void (*handler)(void*, MovieNotification))
    {
        if (observer == nullptr || handler == nullptr)
            return;
        // An observer is registered once: adding it again replaces its handler and keeps its place
        // in the order.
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
        return State().viewControllerClassPresent;
    }

    // Null while the class is scripted as absent, so callers have to check.
    host::ViewController* CreatePlayerViewController()
    {
        return State().viewControllerClassPresent ? new PlayerViewController() : nullptr;
    }

    PlayerViewControllerState* GetPlayerViewControllerState(host::ViewController* controller)
    {
        // Any other kind of controller, and null, gives null. The state is part of the controller
        // and goes with it.
        PlayerViewController* player = dynamic_cast<PlayerViewController*>(controller);
        return player != nullptr ? &player->state : nullptr;
    }

    // One pair of hooks for all player view controllers; null brings back the base class's answer.
    void SetPlayerViewControllerMethods(uint32_t (*supportedInterfaceOrientations)(), bool (*prefersStatusBarHidden)())
    {
        State().supportedOrientations = supportedInterfaceOrientations;
        State().prefersStatusBarHidden = prefersStatusBarHidden;
    }

    // [SECTION] Cameras
    void EnumerateCameraDevices(CameraDeviceCallback callback, void* context)
    {
        if (callback == nullptr)
            return;
        // A copy: a callback may change the list.
        const std::vector<CameraDevice> cameras = State().cameras;
        for (const CameraDevice& camera : cameras)
            callback(context, camera.name.c_str(), camera.flag ? 1 : 0);
    }

    // The record that CreateCameraSession ties to a session and DeliverCameraFrame writes to. It
    // is freed by DestroyCameraCapture, not by stopping the session.
    CameraCapture* CreateCameraCapture()
    {
        CountLive(1);
        return new CameraCapture{nullptr, 0, false, false};
    }

    void DestroyCameraCapture(CameraCapture* capture)
    {
        if (capture == nullptr)
            return;
        CountLive(-1);
        delete capture;
    }

    namespace
    {
        // Turns a caller's handle into a session by comparing it with the known ones before
        // anything is read through it. A null or already released handle gives null, and the
        // camera functions then do nothing.
        CameraSession* FindCameraSession(void* session)
        {
            for (CameraSession* known : State().sessions)
                if (known == session)
                    return known;
            return nullptr;
        }
    }

    // Null when cameras are unavailable, the index is out of range or there is no record. The
    // session keeps a plain pointer to the record, so the record must outlive the last frame
    // delivered to it.
    void* CreateCameraSession(int32_t deviceIndex, int32_t width, int32_t height, int32_t frameRate, CameraCapture* record)
    {
        if (!State().camerasAvailable || record == nullptr || deviceIndex < 0 || (size_t)deviceIndex >= State().cameras.size())
            return nullptr;
        CameraSession* session = new CameraSession();
        session->record = record;
        // Keeps what was asked for, with the counters at 0, for GetCameraSessionRecord.
        session->asked = CameraSessionRecord{deviceIndex, width, height, frameRate, 0, 0, 0, false};
        State().sessions.push_back(session);
        CountLive(1);
        return session;
    }

    void StartCameraSession(void* session)
    {
        // Starting is merely counted; frames come from DeliverCameraFrame.
        if (CameraSession* known = FindCameraSession(session))
            ++known->asked.starts;
    }

    void PauseCameraSession(void* session)
    {
        if (CameraSession* known = FindCameraSession(session))
            ++known->asked.pauses;
    }

    void StopAndReleaseCameraSession(void* session)
    {
        CameraSession* known = FindCameraSession(session);
        if (known == nullptr)
            return;
        auto& sessions = State().sessions;
        // Off the list first, so the handle is unknown from here on and a second stop does
        // nothing.
        sessions.erase(std::remove(sessions.begin(), sessions.end(), known), sessions.end());
        delete known;
        CountLive(-1);
    }

    // Leaves both values untouched until a first frame has been delivered, so callers should set
    // them beforehand.
    void GetCameraFrameSize(void* session, int32_t* width, int32_t* height)
    {
        CameraSession* known = FindCameraSession(session);
        if (known == nullptr || !known->hasFrame)
            return;
        if (width != nullptr)
            *width = known->frameWidth;
        if (height != nullptr)
            *height = known->frameHeight;
    }

    // The caller's buffer needs four bytes for each pixel of the size GetCameraFrameSize reports.
    void CopyCameraFrame(void* session, void* pixels)
    {
        CameraSession* known = FindCameraSession(session);
        if (known == nullptr || !known->hasFrame || pixels == nullptr)
            return;
        // BGRA bytes, as the capture delivers them.
        const uint32_t c = known->color;
        // The colour is held as red, green, blue, alpha from the highest byte: 0x11223344 is
        // written as 33 22 11 44.
        const uint8_t bgra[4] = {(uint8_t)(c >> 8), (uint8_t)(c >> 16), (uint8_t)(c >> 24), (uint8_t)c};
        uint8_t* out = static_cast<uint8_t*>(pixels);
        for (size_t i = 0, n = (size_t)known->frameWidth * (size_t)known->frameHeight; i < n; ++i, out += 4)
            memcpy(out, bgra, 4);
        ++known->asked.copies;
    }

    int32_t GetCameraVideoRotationAngle(void* session)
    {
        CameraSession* known = FindCameraSession(session);
        return known != nullptr ? known->rotation : 0;
    }

    bool IsCameraVideoVerticallyMirrored(void* session)
    {
        CameraSession* known = FindCameraSession(session);
        return known != nullptr && known->mirrored;
    }

    // [SECTION] Test controls
    void SetCameraDevices(const std::vector<CameraDevice>& devices) { State().cameras = devices; }

    void SetCameraCapturesAvailable(bool available) { State().camerasAvailable = available; }

    // Replaces the session's frame and tells the capture record about it: a new frame is there and
    // the buffer made from the last one is out of date.
    void DeliverCameraFrame(void* session, int32_t width, int32_t height, uint32_t color)
    {
        CameraSession* known = FindCameraSession(session);
        if (known == nullptr)
            return;
        known->hasFrame = true;
        known->frameWidth = width;
        known->frameHeight = height;
        known->color = color;
        known->record->newFrame = true;
        known->record->bufferCurrent = false;
    }

    void SetCameraOrientation(void* session, int32_t rotationAngle, bool verticallyMirrored)
    {
        if (CameraSession* known = FindCameraSession(session))
        {
            known->rotation = rotationAngle;
            known->mirrored = verticallyMirrored;
        }
    }

    // False leaves out untouched. The record goes with the session, so it has to be read before
    // the stop.
    bool GetCameraSessionRecord(void* session, CameraSessionRecord& out)
    {
        CameraSession* known = FindCameraSession(session);
        if (known == nullptr)
            return false;
        out = known->asked;
        return true;
    }

    // Delivers the queued loads and item statuses in the order they were asked for.
    void RunPendingMediaWork()
    {
        std::deque<PendingWork> work;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            // The queue is taken as a whole, so work that a callback adds waits for the next call
            // instead of prolonging this one.
            work.swap(State().pending);
        }
        while (!work.empty())
        {
            PendingWork next = work.front();
            work.pop_front();
            if (next.asset != nullptr)
            {
                Asset* asset = next.asset;
                std::string error;
                MediaScript movie;
                bool pulled = true, isMovie = false;
                // Pulling from a delegate and reading a file both happen without the lock; just
                // the results are written under it.
                const AssetSource source = SourceOf(asset->m_URL);
                if (source == kAssetPulled)
                {
                    pulled = asset->PullMovie(error);
                    isMovie = pulled;
                }
                else if (source == kAssetFile)
                {
                    std::vector<uint8_t> bytes;
                    isMovie = ReadWholeFile(GetFileURLPath(asset->m_URL.c_str()), bytes) &&
                              ReadStandInMovie(bytes.data(), bytes.size(), movie);
                }
                {
                    std::lock_guard<std::mutex> lock(State().lock);
                    // The movie's facts go into the script before MakeTracks builds the tracks
                    // from it.
                    if (isMovie && source == kAssetFile)
                        ApplyMovieFacts(movie, asset->m_Script);
                    // A repeated load keeps the tracks it has, since callers may hold pointers to
                    // them.
                    if (asset->m_Tracks.empty())
                        asset->MakeTracks();
                    asset->m_Loaded = true;
                    asset->m_TracksFailed = !pulled;
                    if (!pulled)
                        asset->m_LoadError = error;
                    // The count is taken from the script table and used up there, shared by all
                    // assets of the URL. With tracksFailures at 2, the first two loads with
                    // "tracks" among the asked keys fail and the third succeeds.
                    auto scripted = State().scripts.find(asset->m_URL);
                    if (scripted != State().scripts.end() && scripted->second.tracksFailures > 0 &&
                        std::find(asset->m_Keys.begin(), asset->m_Keys.end(), "tracks") != asset->m_Keys.end())
                    {
                        --scripted->second.tracksFailures;
                        asset->m_TracksFailed = true;
                    }
                }
                // Runs without the lock and before the Release below, so the asset is still alive
                // while the completion asks for its status.
                if (next.completion != nullptr)
                    next.completion(next.context);
                // Ends the reference taken by LoadValuesAsynchronously.
                asset->Release();
                continue;
            }
            void (*observer)(void*, PlayerItem&) = nullptr;
            void* context = nullptr;
            PlayerItem* item = next.item;
            {
                std::lock_guard<std::mutex> lock(State().lock);
                // An earlier callback may have destroyed it.
                auto& items = State().items;
                // Address and serial must both match, so work for a destroyed item is not given to
                // a newer one at the same address.
                if (std::find(items.begin(), items.end(), std::make_pair(item, next.serial)) == items.end())
                    continue;
                // An item without an asset is settled by a default script, whose copy lives as
                // long as this reference.
                const MediaScript& script = item->m_Asset != nullptr ? item->m_Asset->m_Script : MediaScript();
                item->m_Status = script.itemFails ? kItemFailed : kItemReadyToPlay;
                if (script.itemFails)
                    item->m_Error = Error{script.itemError, "The media could not be played."};
                // The asset may have got its tracks after the item was made. New ones start
                // enabled, and choices already made stay.
                if (item->m_Asset != nullptr)
                    item->m_TrackEnabled.resize(item->m_Asset->m_Tracks.size(), 1);
                // One counter per audio track, all starting again at 0.
                item->m_AudioRendered.assign(script.audioTrackIds.size(), 0);
                item->m_AudioHeard.assign(script.audioTrackIds.size(), 0);
                observer = item->m_StatusObserver;
                context = item->m_StatusContext;
            }
            if (observer != nullptr)
                observer(context, *item);
        }
    }

    size_t GetPendingMediaWorkCount()
    {
        std::lock_guard<std::mutex> lock(State().lock);
        return State().pending.size();
    }

    // Calls the end observer alone. The player's position and m_EndReported do not change, so
    // DeliverPlayers may still report the real end.
    void PlayItemToEnd(PlayerItem& item)
    {
        void (*observer)(void*);
        void* context;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            observer = item.m_EndObserver;
            context = item.m_EndContext;
        }
        if (observer != nullptr)
            observer(context);
    }

    void PostPlaybackStalled(PlayerItem& item)
    {
        void (*observer)(void*);
        void* context;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            observer = item.m_StallObserver;
            context = item.m_StallContext;
        }
        if (observer != nullptr)
            observer(context);
    }

    void PostAudioRouteChange()
    {
        // Copied, because a handler may add or remove observers while the list is being walked.
        const auto observers = State().routeObservers;
        for (const auto& o : observers)
            o.second(o.first);
    }

    void SetPlayerViewControllerClassPresent(bool present)
    {
        State().viewControllerClassPresent = present;
    }

    void SetVideoOutputCreationFails(bool fails)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        State().outputCreationFails = fails;
    }

    void SetAudioTapCreationFails(bool fails)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        State().tapCreationFails = fails;
    }

    void SetAudioTapPullFails(bool fails)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        State().tapPullFails = fails;
    }

    void SetAudioTapMaxFrames(int64_t frames)
    {
        std::lock_guard<std::mutex> lock(State().lock);
        // At least one frame, so that 0 or a negative number does not leave a limit of nothing.
        State().tapMaxFrames = frames > 0 ? frames : 1;
    }

    // Waits for the media threads before returning, so a test can read the frame counters straight
    // away.
    void RenderAudioBlock(PlayerItem& item, int64_t frames)
    {
        MediaInternals::RenderBlock(item, frames);
        WaitForMediaThreads();
    }

    int64_t GetPlatformAudioFrames(const PlayerItem& item, size_t audioTrack)
    {
        return MediaInternals::Heard(item, audioTrack);
    }

    int64_t GetRenderedAudioFrames(const PlayerItem& item, size_t audioTrack)
    {
        return MediaInternals::Rendered(item, audioTrack);
    }

    // Puts scripts, queue and test controls back to their starting values. Items, players and
    // camera sessions are not touched; they belong to whoever made them.
    void ResetMedia()
    {
        // Waits first, so that audio already dispatched does not run into the changed settings.
        WaitForMediaThreads();
        std::deque<PendingWork> pending;
        {
            std::lock_guard<std::mutex> lock(State().lock);
            pending.swap(State().pending);
            State().scripts.clear();
            State().routeObservers.clear();
            State().sessionActive = false;
            State().viewControllerClassPresent = true;
            State().cameras.clear();
            State().camerasAvailable = false;
            State().outputCreationFails = false;
            State().tapCreationFails = false;
            State().tapPullFails = false;
            State().tapMaxFrames = 4096;
        }
        // The dropped work is not completed, but each load still holds a reference to its asset.
        // These are released after the lock, as the last one destroys the asset.
        for (const PendingWork& w : pending)
            if (w.asset != nullptr)
                w.asset->Release();
    }

    // Lets a test compare the count before and after to find objects that were not released.
    int GetLiveMediaObjectCount()
    {
        return s_Live.load();
    }
}
