#pragma once
// [SECTION] PlatformBridge: the behaviour on "G_instance", a persistent child of the root from
// scene 0 on. It is the one place that calls the shell's C functions (PlatformNatives.h) and
// the receiver of the shell's native messages, delivered by name on the main thread.
//   - Natives: WxLogin, WxIsInstalled, WxShare (kind and scene as decimal texts), ResolveHost,
//     the exit entries ("2","1","" / "1","1","" / "2","1",""), Quit (the shell's quit),
//     SecondLogin, IsAvailable.
//   - Receivers: wx_login_state (fewer than 2 sign-in parts: signInFailure -888, the box
//     comes from Update; else SavedLogin.OnSignInResult (100, text) whole), wx_share_state
//     ("tag,code": the share-reward panel's OnShareResult, then ShareResult (tag, 1 for 0,
//     the code, 0 for no number)),
//     get_hardware_info_callback (nine fields; a blank city or address changes nothing; a
//     changed record goes out as 5037 through RequestApi.SendLocation (888)), and the
//     name-addressed OnSecondLoginResult, OnIdentifierText, LogInfo, LogError,
//     OnListEntryText.
//   - Life: Awake makes it Instance (and a BridgeHelper over its object) and hands the package-done slot its login hand-over
//     (ConnectAndLogin on the main thread); Start fetches the public address, asks the
//     configuration (60006: 10002 while the mode text is the full one, 10005 always; +300 in
//     test mode) and starts the connection watch (0.1 s, then every second: the hall stamps
//     activity, joinCooldown counts down, an idle connection in scene 2 or later goes back
//     to scene 1 with the connection-lost box 3 s later).
//   - EnterGame: a text that is no game id, or an unknown one, shows a box and loads
//     nothing; a package without parts (-4) shows a box.
// Logs carry lengths and counts, never the sign-in text, the location or the identifier.
// get_Instance answers the woken bridge; before any woke, a detached one that only keeps its
// state (no engine object behind it), so callers always have the location record.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
    }
}

namespace MorvaEngine
{
    class Texture2D;
}

namespace game
{
    class PackHead;
    class LocationInfo;
    class ClubTableRecord;
    class PackageDoneCallback;

    class PlatformBridge final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(PlatformBridge, "", "PlatformBridge", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using ShareHandler = System::Action<StringRef, int32_t>;
        using CityHandler = System::Action<StringRef, StringRef>;
        using Routine = Ref<System::Collections::IEnumerator>;
        static constexpr int32_t kSignInFailure = -888;
        static constexpr double kLocationTolerance = 0.001;
        static constexpr float kFirstCheckSeconds = 0.1f;
        static constexpr float kCheckSeconds = 1.0f;
        static constexpr float kDelayedMessageSeconds = 3.0f;
        static constexpr double kAddressRefreshMilliseconds = 240000.0;
        static constexpr int32_t kFamilyIpv4 = 2;
        static constexpr int32_t kFamilyIpv6 = 23;
        // The platform host's page that answers the client's public address.
        static constexpr const char* kPublicAddressPath = "/ip";
        static constexpr int32_t kPlatformKind = 2;
        static constexpr int32_t kNoPackageParts = -4;
        static constexpr const char* kCheckMethod = "CheckConnection";

        PlatformBridge();
        static Ref<PlatformBridge> get_Instance();
        static Ref<LocationInfo> get_location() { return get_Instance()->location; }
        static StringRef get_ShareLink();

        // [SECTION] Engine messages
        void Awake();
        void Start();
        void Update();

        // [SECTION] Natives
        void WxLogin();
        void SecondLogin(bool flag);
        bool WxIsInstalled();
        bool IsAvailable();
        void WxShare(int32_t kind, StringRef title, StringRef description, StringRef link, int32_t scene, StringRef tag);
        StringRef ResolveHost(StringRef host, StringRef port);
        void GetHostAddress(StringRef host, StringRef port, StringRef& address, int32_t& family);
        int32_t GetPlatformKind() { return kPlatformKind; }
        void ExitProcess();
        void ExitProcessKind1();
        void ExitProcessKind2();
        // Ends the process at once through the shell (exit code 0); nothing without a shell.
        static void Quit();

        // [SECTION] Native messages
        void wx_login_state(StringRef text);
        void wx_share_state(StringRef text);
        void get_hardware_info_callback(StringRef text);
        void OnSecondLoginResult(StringRef text);
        void OnIdentifierText(StringRef text);
        void LogInfo(StringRef text);
        void LogError(StringRef text);
        void OnListEntryText(StringRef text);
        static bool IsBlank(StringRef text);
        bool IsSameLocation(StringRef json, Ref<LocationInfo> record);

        // [SECTION] Connection watch, marks, game entry
        void StartConnectionCheck();
        void StopConnectionCheck();
        void CheckConnection();
        void SaveMarks();
        bool IsUnmarked(int32_t id);
        void EnterGame(StringRef gameIdText, Ref<ClubTableRecord> clubTable);
        void RetryGameEntry(StringRef gameIdText);
        // Enters the room of that number (decimal text), then runs done when given.
        void JoinRoom(StringRef numberText, Ref<System::Action<>> done);
        void AbortGameEntry();
        void ConnectAndLogin(StringRef text);
        void OnVersionReply(Ref<PackHead> header, StringRef text);
        void RefreshLocation();
        void ShowDelayedMessage(StringRef text);
        void ShowNotice(StringRef text);
        void OnResultText(StringRef text);
        Routine FetchPublicAddress();
        Routine DelayedMessage(StringRef text);
        // The package loader's completion: the package name is the game id text.
        static void OnPackageDone(StringRef packageName);

        void add_ShareResult(Ref<ShareHandler> handler);
        void remove_ShareResult(Ref<ShareHandler> handler);
        void add_CityChanged(Ref<CityHandler> handler);
        void remove_CityChanged(Ref<CityHandler> handler);
        void add_FirstEvent(Ref<System::Action<>> handler);
        void remove_FirstEvent(Ref<System::Action<>> handler);
        void add_TableBound(Ref<System::Action<>> handler);
        void remove_TableBound(Ref<System::Action<>> handler);

        // [SECTION] Fields
        Ref<PackageDoneCallback> entryCallback;
        Event<ShareHandler> ShareResult;
        Ref<MorvaEngine::Behaviour> rootLink;  // set in the scene
        int32_t clientValueA;
        int32_t clientValueB;
        int32_t connectState;
        StringRef provinceName;
        StringRef cityName;
        StringRef fixedTextA;
        StringRef fixedTextB;
        StringRef bannerAddress;
        Ref<MorvaEngine::Texture2D> bannerTexture;
        int32_t joinCooldown;  // seconds: joins and the mall's sends wait while it is positive
        StringRef publicAddress;
        StringRef markedIds;
        int32_t entryResult;
        int32_t entryExtra;
        Ref<ClubTableRecord> pendingClubEntry;
        bool signInNotice;
        int32_t signInFailure;
        StringRef identifierText;
        StringRef signInJson;  // the signed-in player's location record as JSON
        Ref<LocationInfo> location;
        System::DateTime locationStamp;
        StringRef lastLocationJson;
        double locationTolerance;
        bool locationEnabled;
        Event<CityHandler> CityChanged;
        // What the session and the games set and raise around it.
        Ref<System::Action<>> RoomStateCallback;
        Ref<System::Action<>> onTableBound;
        Ref<System::Action<>> onTableReleased;
        Ref<System::Action<>> onTableClosing;
        Event<System::Action<>> FirstEvent;
        Event<System::Action<>> TableBound;
        // What the hall's pages run when they are shown (none: nothing).
        Ref<System::Action<>> mainPageHook;
        Ref<System::Action<>> hallPageHook;
        // The location the player chose (the hall copies the detected one in on request).
        StringRef selectedProvince;
        StringRef selectedCity;
        // Set when the service address may be opened.
        Ref<System::Object> serviceObject;

        static inline Ref<PlatformBridge> Instance;
        // Where the public address is asked (a setting of the build).
        static inline StringRef publicAddressUrl;

    private:
        StringRef MarksPath();
        static inline Ref<PackageDoneCallback> s_EntryCallback;
    };
}
