#pragma once
// [SECTION] RequestApi: the client's one view of the server session: the rooms and the room
// the user is in, the game servers and the choice among them, the table configuration of
// the login reply. The state the session's own layer reads (the user's record, the table's
// player records by server seat, the bound table object, the game entries, the scene index,
// the session text every request header carries) is its base, SessionState
// (Game/Session); the request API is that state's one instance and fills its server and
// scene calls. One instance, made when the class is first used (its constructor subscribes
// Tick to the root's tick, the class initialiser OnDisconnected to the connection's
// Disconnected event); it registers itself as the session state's maker. Main thread only.
//   - Server choice: the room's own server when one is set, else the current server (a
//     BaseFun.RandomRange draw the first time, then in turn after each failure, wrapping);
//     the binary port when the connection speaks binary frames. NextServer moves on and
//     plays a room whose server failed on the shared servers (failedRoomKind).
//   - The request builders (RequestBuilders.cpp): message id = gameId * 10000 + code for the
//     room and table requests; the account login goes over HttpApi (code 50001). The
//     password, the login body and the saved sign-in's id and key are never logged (their
//     lengths are); SaveCredentials keeps the password in the credential store (kPasswordItem,
//     the shell's protected store), never in the data folder, and the account name in a 0600 file.
//   - Display widths count UTF-16 units, 2 from 128 up; CutToWidth keeps whole units.
//   - Scenes (ChangeScene): 0 sign-in, 1 hall (entering it closes the game connection), 4 the
//     current entry's table scene (its id + 10000), 5 the club screen; the scene is loaded
//     through the root only when its name changes; every switch raises SceneChanged
//     (previous, new). The value argument is the callers' and not read here.
//   - Game entry: SelectGameEntry makes an entry current (its id the current kind, its
//     message game id the id base); FollowTableEntry moves to a sibling entry with a table
//     scene of its own (a chosen variant, the table a returning player is seated back at); SendGameLogin sends 5000 with the bridge's location in
//     list mode 0, 30012 with the entry's query value in mode 1. SendLocation sends 5037 on
//     an open connection at a table, reason 888 at most every 20 s.
//   - Sign-in (Login, Register, SendAccountCheck): the test-mode and guest account pairs are
//     settings of the build (SignInSettings); the saved password reads back from the store;
//     one still in the old file (kPasswordFile, in the cipher) is moved into the store, the file
//     deleted once the store has it; an undecipherable file reads as empty.
// Room list, game entries (GameEntry) and the table view are read by the screens.

#include "Game/GameImages.h"
#include "Game/Session/SessionState.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    class Random;
    template<class... T> class Action;
    namespace Net
    {
        class IPEndPoint;
    }
    namespace Collections::Generic
    {
        template<class T> class List;
    }
}

namespace game
{
    class PackHead;
    class ServerEntry;
    class RoomEntry;
    class PlayerInfo;
    class PlayerInfoBase;
    class ReceivedMessage;
    class TableConfig;
    class LevelRecord;
    class TableViewBase;
    class RecordListEntry;
    class RecordListGroup;
    class RoomRule;
    class GameBase;
    class MsgHead;
    class LocationInfo;

    // What a selected game entry carries into the request API: its query value (widened),
    // id and message game id.
    class GameEntryParams final : public System::Object
    {
        QUORAX_CLASS(GameEntryParams, "", "GameEntryParams", System::Object)

    public:
        GameEntryParams(int64_t value, int32_t id, int32_t messageGameId) : value(value), id(id), messageGameId(messageGameId) {}
        int64_t value;
        int32_t id;
        int32_t messageGameId;
    };

    // The sign-in's account pairs, settings of the build: the test-mode pair (empty unless the
    // build gives one: release builds do not) and the guest pair.
    class SignInSettings final : public System::Object
    {
        QUORAX_CLASS(SignInSettings, "", "SignInSettings", System::Object)
        QUORAX_CCTOR(SignInSettings)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<System::String> get_TestAccount() { TypeInit<SignInSettings>(); return testAccount; }
        static Ref<System::String> get_TestPassword() { TypeInit<SignInSettings>(); return testPassword; }
        static Ref<System::String> get_GuestAccount() { TypeInit<SignInSettings>(); return guestAccount; }
        static Ref<System::String> get_GuestPassword() { TypeInit<SignInSettings>(); return guestPassword; }

        static inline Ref<System::String> testAccount;
        static inline Ref<System::String> testPassword;
        static inline Ref<System::String> guestAccount;
        static inline Ref<System::String> guestPassword;
    };

    // A room's own game server, taken from its room entry.
    class ServerAddress final : public System::Object
    {
        QUORAX_CLASS(ServerAddress, "", "ServerAddress", System::Object)

    public:
        Ref<System::String> host;
        int32_t port;
        int32_t binaryPort;
    };

    class RequestApi final : public SessionState
    {
        QUORAX_CLASS(RequestApi, "", "RequestApi", SessionState)
        QUORAX_CCTOR(RequestApi)

    public:
        using StringRef = Ref<System::String>;
        using RoomEntryList = System::Collections::Generic::List<Ref<RoomEntry>>;
        using TextHandler = System::Action<StringRef>;
        using SceneHandler = System::Action<int32_t, int32_t>;
        static constexpr double kLocationIntervalMilliseconds = 20000.0;

        static constexpr const char* kDefaultConfigName = "client.json";
        static constexpr int32_t kNameWidth = 16;
        static constexpr int32_t kNameLength = 20;
        static constexpr int32_t kExternalIdBytes = 50;
        static constexpr int32_t kPeriodicTicks = 11;
        static constexpr const char* kNoBridgeForLocation = "RequestApi: no platform bridge in the scene; the location is not refreshed";
        static constexpr const char* kPasswordFile = "/login_key.dat";  // before the credential store
        static constexpr const char* kPasswordItem = "saved_password";
        static constexpr const char* kAccountFile = "/login_name.dat";

        RequestApi();
        // What the lobby lends the request API, set by the lobby at start-up; one left unset
        // is logged and skipped (without the hall switch, scene 1 is the room list).
        struct LobbyHooks
        {
            void (*reportError)(int32_t code);  // the sign-in service's error handler
            void (*forgetLobbyState)();         // back at the start: the pending room, the club list
            bool (*hallIsHome)();               // scene 1 is the hall (else the room list)
            bool (*refreshLocation)();          // false: no platform bridge woken to fetch it
            Ref<LocationInfo> (*location)();    // the platform's location record the logins carry
            StringRef (*testMarkerPath)();      // the saved sign-in's test-mode marker file
        };
        static inline LobbyHooks lobbyHooks{};  // all null until the lobby registers

        static Ref<RequestApi> get_Instance();

        // [SECTION] Accessors
        Ref<TableConfig> get_TableConfig() override { return tableConfig; }
        // The room table: its level records are the hall's room rows.
        Ref<TableConfig> get_RoomTable() { return tableConfig; }
        void set_TableConfig(Ref<TableConfig> value) { tableConfig = value; }
        int32_t get_LobbyStamp() { return lobbyStamp; }
        void set_LobbyStamp(int32_t value) { lobbyStamp = value; }
        void set_ExternalId(StringRef value) { externalId = value; }
        StringRef get_ExternalName() { return externalName; }
        void set_ExternalName(StringRef value) { externalName = value; }
        void set_NoticeTextA(StringRef value) { noticeTextA = value; }
        void set_NoticeTextB(StringRef value) { noticeTextB = value; }
        StringRef get_LoginName() { return loginName; }
        // The user's own code (the account name as last sent) and the client text (the
        // external identity) that the hall's requests carry.
        StringRef get_UserCode() { return loginName; }
        StringRef get_ClientText() { return externalId; }
        void set_LoginName(StringRef value) { loginName = value; }
        int32_t get_UserId() { return userId; }
        void set_UserId(int32_t value) { userId = value; }
        int32_t get_PreviousScene() { return previousScene; }
        void set_PreviousScene(int32_t value) { previousScene = value; }
        StringRef get_TextA() { return textA; }
        void set_TextA(StringRef value) { textA = value; }
        StringRef get_TextB() { return textB; }
        void set_TextB(StringRef value) { textB = value; }
        void set_IdentityText(StringRef value) { identityText = value; }
        void set_ModeText(StringRef value) { modeText = value; }
        void AddTextHandler(Ref<TextHandler> handler);
        void RemoveTextHandler(Ref<TextHandler> handler);
        void add_SceneChanged(Ref<SceneHandler> handler);
        void remove_SceneChanged(Ref<SceneHandler> handler);
        StringRef get_Account() { return accountName; }
        void set_Account(StringRef value) { accountName = value; }
        StringRef get_Password() { return password; }
        void set_Password(StringRef value) { password = value; }
        bool get_GuestLogin() { return guestLogin; }
        void set_GuestLogin(bool value) { guestLogin = value; }
        StringRef get_RegisteredAccount() { return registeredAccount; }
        StringRef get_RegisteredPassword() { return registeredPassword; }
        // The game lists' dirty mark: storing true counts a change.
        bool get_GameListDirty() { return gameListDirty; }
        void set_GameListDirty(bool value);
        int32_t get_GameListChanges() { return gameListChanges; }
        // The session's counter: 0 (not positive) until a session numbers its requests.
        int32_t get_SessionCounter() { return sessionCounter; }
        void set_SessionCounter(int32_t value) { sessionCounter = value; }
        Ref<Array<StringRef>> get_DailyRecords() { return dailyRecords; }
        void set_DailyRecords(Ref<Array<StringRef>> value) { dailyRecords = value; }

        // [SECTION] Queries
        Ref<RoomEntry> FindRoomById(int32_t id);
        Ref<RoomEntry> FindRoomEntryByKind(int32_t kind);  // null and a warning when none
        Ref<LevelRecord> GetLevelRecord(int32_t index) override;
        bool HasEntries();
        bool HasRoomList();
        StringRef GetTitle() override;
        int32_t GetRuleDigit(Ref<Array<int32_t>> code);
        StringRef GetSceneName(int32_t index);
        // Whether a name is one of the build's fixed scenes (a table scene's number is not).
        static bool IsSceneName(StringRef name);
        Ref<PlayerInfo> FindPlayerByUserId(int32_t id) override;
        Ref<PlayerInfo> FindPlayerById(int32_t playerId);
        Ref<PlayerInfo> GetPlayerAtView(int32_t position, int32_t seatCount, bool logMissing);
        // The first player of the table whose seat (Place) is that; null without a list.
        Ref<PlayerInfo> FindPlayerBySeat(int32_t seat);
        // The current room's number: its kind when not 0, else its id; 0 outside a room.
        int32_t GetCurrentTableNumber();
        bool HasPlayerAtView(int32_t position, int32_t seatCount);
        StringRef GetAttrText();
        Ref<Array<int32_t>> GetAttrArray();
        Ref<System::Net::IPEndPoint> GetServerEndPoint() override;
        int32_t GetCurrentServerId() override;
        static int32_t DisplayWidth(StringRef text);
        static StringRef CutToWidth(StringRef text, int32_t width);
        int32_t ChooseRoomLevel();
        // The region table's row of first and the position of second in it (-1 when not there).
        void LookupTable(StringRef first, StringRef second, int32_t& row, int32_t& column);
        // The positive game ids in column 2 of table 184 for the user's region row and its
        // second row, in order, duplicates kept.
        Ref<System::Collections::Generic::List<int32_t>> GetRegionGameIds();

        // [SECTION] Changes of state
        void EnterRoom(Ref<RoomEntry> room);
        void ClearRoom();
        void NextServer() override;
        void MarkPlayerAtSeat(int32_t seat);
        void SetSeatCountdown(int32_t seat, int32_t value);
        void SetPlayerValueAtView(int32_t position, int32_t value, int32_t seatCount);
        void AddScore(int32_t playerIndex, int32_t amount, int32_t kind) override;
        void ChargeFee();
        void EmptyHook() {}
        void SecondEmptyHook() {}
        void GoBack() override;
        // GoBack's flow; only GoBack starts the server choice again when it returns to the
        // first scene (the shared menu's leave keeps it).
        void LeaveScene(bool chooseServerAgain);
        void LeaveTable();
        void Disconnect();
        void CloseWithMessage();
        void OnDisconnected();
        void QuickJoin();
        void Tick();
        void ChangeScene(int32_t index, int32_t value) override;
        // The connection request over HTTP (the client's configuration document); its result
        // arrives as AppEvents.RecordListsReady.
        void Connect();
        // A null entry logs and changes nothing.
        void SelectGameEntry(Ref<GameEntry> entry);
        // The game entry of that id becomes current when it is of the current entry's message
        // game and its room is of another kind than the current entry's (another table scene:
        // game 1's two seats); an entry whose room shares the kind shares the scene and is not
        // followed. True when the current entry changed.
        bool FollowTableEntry(int32_t gameId);
        // A join (5001) was sent since the last game login: a table that follows is the one
        // asked for; without one, the table is a returning player's own.
        bool tableAsked = false;
        void ResetEntryState();
        void SaveCredentials(bool save);
        StringRef LoadSavedAccount();
        StringRef LoadSavedPassword();
        // The store's item and the old file both go.
        void ForgetSavedPassword();
        // The sign-in service's error handler hears the code (SavedLogin.resultCallback).
        void ReportError(int32_t code);
        void RaiseClientDataEvent(int32_t value);
        void ReloadClientData100() { ReloadClientData(100); }
        void ReloadClientData200() { ReloadClientData(200); }
        void ReloadClientData(int32_t code);
        // The round-end table refresh: no seat's turn is marked, and the table view (when one
        // is live) redraws every seat from the records.
        void RefreshTable();

        // [SECTION] Request builders
        static Ref<MsgHead> NewHead(int32_t id);
        void SendLogin();
        void JoinRoom(int32_t level, int32_t mode, int32_t extra);
        void SendLeave();
        void SendLeaveLogged();
        void SendTableText(StringRef text) override;
        void SendTableQuery() override;
        void SendTableRequest(Ref<System::Object> body);
        // A header-only request of msgId through HttpApi.Send (wantReply is its retry flag); the
        // handler gets the reply header (its Args the reply's integers) and the reply body, or
        // the request header and HttpApi's failure text.
        void SendWithReply(int32_t msgId, Ref<System::Action<Ref<PackHead>, StringRef>> handler, bool wantReply);
        void SendAutoPlay() override;
        void SendOption(int32_t value);
        void SendService1();
        void SendService3();
        void SendServiceInt(int32_t value, Ref<System::Object> item);
        void SendService39();
        void SendGameLogin();
        void SendLocation(int32_t reason);
        // True when the sign-in request went out.
        bool Login(bool remember);
        int32_t LoginByAccount();
        void SendAccountCheck(StringRef account);
        void Register(StringRef account, StringRef secondText, StringRef password, int32_t flag, int32_t code);

        // [SECTION] Fields
        StringRef configName;
        Ref<RoomEntryList> rooms;
        Ref<RoomEntry> currentRoom;
        Ref<Array<Ref<ServerEntry>>> servers;
        int32_t serverIndex;  // -1 until a server is chosen
        Ref<ServerEntry> currentServer;
        int32_t currentRoomKind;
        Ref<TableConfig> tableConfig;
        Ref<ServerAddress> roomServer;
        int32_t failedRoomKind;
        int32_t roomMode;
        Ref<System::Action<>> lobbyCallback;
        Event<System::Action<>> lobbyEvent;
        bool lobbyFlagA;
        int32_t lobbyStamp;
        bool lobbyFlagB;
        bool codeLogOn;  // the tile game logs the server's code 100
        StringRef accountName;
        StringRef password;
        int32_t externalKind;
        StringRef externalId;
        StringRef externalName;
        StringRef noticeTextA;
        StringRef noticeTextB;
        StringRef loginName;
        int32_t userId;
        Event<TextHandler> textEvent;
        int32_t previousScene;
        Ref<PlayerInfo> signInPlayer;  // a fresh record at each platform sign-in reply; myPlayer too when signed out
        Ref<System::Object> lobbyObject;
        StringRef textA;
        StringRef textB;
        int32_t tickCount;
        StringRef identityText;
        StringRef modeText;
        // What the screens read beside the Part's state.
        Ref<TableViewBase> tableView;
        int32_t roundSlot;  // the third of the user's Slots, copied at a round's end
        // Scenes, the game entry and the lobby's sign-in.
        StringRef sceneName;
        Event<SceneHandler> SceneChanged;
        int32_t sameEntryId;  // selecting the entry of this id resets the entry state
        Ref<GameEntryParams> entryParams;
        System::DateTime locationSentAt;
        bool guestLogin;
        StringRef registeredAccount;
        StringRef registeredPassword;
        // The hall's state: the platform code (VariantChoice.kSecondKindPlatform picks the
        // second chooser), the game lists' dirty mark and its change count, the daily records
        // (one JSON text per day).
        int32_t platformCode;
        bool gameListDirty;
        int32_t gameListChanges;
        int32_t sessionCounter;
        Ref<Array<StringRef>> dailyRecords;
        // The sign-in's record lists (AppEvents.TakeRecordLists): entries (kind 1), groups
        // (kind 2) and the notice text that came with them.
        Ref<Array<Ref<RecordListEntry>>> listEntries;
        Ref<Array<Ref<RecordListGroup>>> listGroups;
        StringRef listNotice;

    private:
        Ref<ServerEntry> ChooseServer();
        static bool TooWideInBaseEncoding(StringRef text);
        static inline Ref<RequestApi> s_Instance;
    };
}
