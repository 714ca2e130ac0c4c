#pragma once
// [SECTION] SessionController: the private-room screen (one instance, kept across scenes).
// It holds the room and seat state, the two score boards, the room panels' references and
// five events, and dispatches the room and session messages (Dispatch).
//   - Rooms are known by a key text: game type, separator, room number, separator, user id.
//     A board is rebuilt (new array) only when its key changes; otherwise its entries are
//     refilled in place, so a member's Name survives refills for an unchanged user id. When
//     the current and queried keys are equal the two boards are one array.
//   - Indices that come from the server (seats, member indices, score and vote indices, the
//     mode's sprite) are read with checked access: an index outside raises
//     IndexOutOfRangeException, the frame's invocation logs it, and nothing after it is
//     written.
//   - The saved room file (one per game type): persistent data path + the file-name text +
//     the game type in decimal; int32 7 little-endian, then the RoomRule JSON in UTF-8.
//   - IsRoomExpired: the start time + 2 hours, truncated to the hour (the fraction of a
//     second stays); a room started in the hour after midnight, or whose State is not 0,
//     never expires.
//   - The vote prompt asks only when every member was asked (no MemberVotes entry is -1) and
//     the user's own slot has not answered; a user who is no member gets a log line.
// Sections: creation and life cycle | events | state | queries | dispatcher | boards and the
// saved room | room queries and round rows | expiry, room-end timer and vote | senders and
// shares | panel lifecycle | item binding and commands | pages | data. The room panels the
// screen shows are in RoomPanels.h.
//   - What the lobby lends the screen (lobbyHooks, set by the lobby at start-up): the
//     selected club's cards (a club room's card count) and id, the platform's location
//     record, its share and share link, and the binding of the screen to the platform's
//     events. Unset: logged, and the count and the id are 0, the location texts empty,
//     nothing written, shared or bound.

#include "Game/Common/PagedScreenBase.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Vector.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class K, class V> class Dictionary;
        }
    }
}

namespace MorvaEngine
{
    class AudioClip;
    class AudioSource;
}

namespace MorvaEngine::UI
{
    class Text;
    class InputField;
}

namespace game
{
    class MsgHead;
    class RoomInfo;
    class LocationInfo;
    class ReqG5020;
    class GameEntry;
    class ListView;
    class RoomNumberPad;
    class RowTemplates;
    class RoomStatusItem;
    class ResultPanel;
    class SeatMarker;
    class GameRoomPanelBase;
    class AutoStartControl;
    class StartHelper;
    class ItemBinder;
    class UiItem;
    class MessageBoxArgs;
    enum class CostKind : int32_t;

    // One member slot's score entry.
    class SeatScore final : public System::Object
    {
        QUORAX_CLASS(SeatScore, "", "SeatScore", System::Object)

    public:
        SeatScore() { UserId = -1; }
        // From Members[memberIndex] of room (IndexOutOfRangeException outside), the total over
        // Rounds of Scores[memberIndex]. A null slot: UserId 0, SlotState -2, Total 0.
        void Fill(Ref<RoomInfo> room, int32_t memberIndex, int32_t viewIndex, int32_t ownerId);
        bool get_IsOccupied() { return UserId > 0; }
        Ref<System::String> ToString() override;

        int32_t UserId;
        Ref<System::String> Name;
        int32_t SlotState;
        int32_t Total;
        int32_t ViewIndex;
        int32_t MemberIndex;
        bool IsOwner;
        int32_t AvatarKind;
        int32_t Filled;
        Ref<System::String> AvatarUrl;
    };

    // A score of one round in the round list, and the seat view slot it belongs to.
    class RoundCell final : public System::Object
    {
        QUORAX_CLASS(RoundCell, "", "RoundCell", System::Object)

    public:
        int32_t Score;
        int32_t ViewSlot;
    };

    // One row of the round list: one finished round.
    class RoundRow final : public System::Object
    {
        QUORAX_CLASS(RoundRow, "", "RoundRow", System::Object)

    public:
        int32_t Index;
        bool ShowAction;
        bool ActionEnabled;
        Ref<Array<Ref<RoundCell>>> Cells;
    };

    class SessionController : public PagedScreenBase
    {
        QUORAX_CLASS(SessionController, "", "SessionController", PagedScreenBase)
        QUORAX_CCTOR(SessionController)

    public:
        struct LobbyHooks
        {
            int32_t (*selectedClubCards)();   // 0 without a selected club
            int32_t (*selectedClubId)();      // the club a club room is asked for
            Ref<LocationInfo> (*location)();  // the platform's location record
            // The platform's share (scene 1): kind 2 a link, kind 1 a picture file.
            void (*share)(int32_t kind, Ref<System::String> title, Ref<System::String> description, Ref<System::String> link);
            Ref<System::String> (*shareLink)();  // the room invitation's link
            // The platform's room state, first event and table bound go to the screen; release
            // drops the room state callback and the table-bound listeners, then the screen's
            // first-event and table-bound handlers, each on its own.
            void (*bindPlatform)(Ref<SessionController> screen);
            void (*releasePlatform)(Ref<SessionController> screen);
        };
        static inline LobbyHooks lobbyHooks{};  // all null until the lobby registers
        using Callback = System::Action<>;
        using VoiceCallback = System::Action<uint8_t, uint8_t, bool>;
        using ScoreArray = Array<Ref<SeatScore>>;
        using RoomRef = Ref<RoomInfo>;
        using StringRef = Ref<System::String>;
        using NameTable = System::Collections::Generic::Dictionary<StringRef, int32_t>;
        static constexpr int32_t kQueriedPageCode = 411145;
        static constexpr int32_t kCurrentPageCode = 51212;
        static constexpr int32_t kSharingPageCode = 222;

        SessionController();

        // [SECTION] Creation and life cycle
        // Nothing while Instance is live. Otherwise loads table 204, makes the session prefab
        // under the root's UI parent (a missing root or parent raises NullReferenceException),
        // keeps its controller and wires the bridge's room-state callback, first event and
        // table-bound event and GameBase's event to it; a prefab that does not load logs an
        // error and leaves Instance null.
        static void EnsureCreated();
        // The base start, RequestedRoomView 0, then the callbacks: the round list's binder,
        // the keypad's completion, RoomSession's query result, AppMain's slot 11 (an array of
        // 11 or fewer raises), the voice manager's VoicePlayed, each seat's release and home
        // position (a sixth seat raises), VoicePlayer and the auto-start's finish.
        void Start();
        // The hub's clicks of the screen's own items (under Root or the end result panel) are
        // the screen's clicks; the pages see them first.
        void OnHubClick(Ref<UiItem> item, Ref<System::String> text) override;
        // Unwires what Start and EnsureCreated wired; an exception while leaving the bridge's
        // and GameBase's events is caught and ignored, each event on its own.
        void OnDestroy();
        void ShowWhenInRoom();
        static bool ForwardObjectClick(Ref<MorvaEngine::Component> component);
        bool OwnsItem(Ref<UiItem> item);  // under Root or the end result panel
        // RefreshItem as a list binder (each call a new delegate; equal ones remove alike).
        Ref<ItemBinder> get_ItemBinder();
        void OnRoomState();
        void OnBridgeEvent();
        void OnTableBound();
        void OnSeatedStateChanged();
        int32_t OnLaunchEvent(int32_t code, Ref<System::Object> a, Ref<System::Object> b);
        void OnVoicePlayed(Ref<MorvaEngine::AudioClip> clip, int32_t viewSeat, int32_t value, bool started);
        void OnPageVoice(uint8_t fromPage, uint8_t toPage, bool before);
        void OnAutoStartFinished();
        void OnGameRoomPanelChanged();

        // [SECTION] Events
        void add_Closed(Ref<Callback> h) { Closed.Add(h); }
        void remove_Closed(Ref<Callback> h) { Closed.Remove(h); }
        void add_Code5041Received(Ref<Callback> h) { Code5041Received.Add(h); }
        void remove_Code5041Received(Ref<Callback> h) { Code5041Received.Remove(h); }
        void add_Code5042Received(Ref<Callback> h) { Code5042Received.Add(h); }
        void remove_Code5042Received(Ref<Callback> h) { Code5042Received.Remove(h); }
        void add_Code5025Callback(Ref<Callback> h) { Code5025Callback.Add(h); }
        void remove_Code5025Callback(Ref<Callback> h) { Code5025Callback.Remove(h); }
        void add_Code5029Callback(Ref<Callback> h) { Code5029Callback.Add(h); }
        void remove_Code5029Callback(Ref<Callback> h) { Code5029Callback.Remove(h); }

        // [SECTION] State
        // The current game's id: the game record's in club mode, else the request API's
        // current entry's (0 without one).
        int32_t get_CurrentGameId() { return GetGameType(); }
        // The CostValue of the current game's entry in the request API's game list; 0 (and
        // a warning) when no entry has that id.
        int32_t get_PremiumPrice();
        int32_t get_StandardPrice() { return get_PremiumPrice(); }
        CostKind get_PremiumKind();
        CostKind get_StandardKind();
        bool get_IsSeated() { return IsSeated; }
        void set_IsSeated(bool value) { IsSeated = value; }
        int32_t get_PlayMode() { return PlayMode; }
        void set_PlayMode(int32_t value) { PlayMode = value; }
        Ref<GameEntry> get_GameRecord() { return GameRecord; }
        void set_GameRecord(Ref<GameEntry> value) { GameRecord = value; }
        int32_t get_ShownRoomView() { return ShownRoomView; }
        void set_ShownRoomView(int32_t value) { ShownRoomView = value; }
        bool get_InputLocked() { return InputLocked; }
        void set_InputLocked(bool value) { InputLocked = value; }
        int32_t get_PageState() { return PageState; }
        int32_t get_SortingOrder() { return SortingOrder; }
        bool get_PanelFlag() { return PanelFlag; }
        bool get_OpenedFromRecord() { return OpenedFromRecord; }
        StringRef get_KindText() { return KindText; }
        void SetPageState(int32_t state);
        void SetPanelFlag(bool value);
        void SetOpenedFromRecord(bool value);
        void SetKindText(StringRef text);
        void InitCanvas() override;  // the pages' canvases, then the panel's sorting order
        bool RegisterParts() override;  // false while neither the panel nor the result panel shows

        // [SECTION] Queries
        int32_t GetGameType();
        static int32_t CurrentGameType();
        static int32_t CurrentUserId();
        static bool IsUserInRoom(RoomRef room);
        static bool HasGameEntry();
        static bool IsEntryModeOne();
        static bool HasPlayer();
        int32_t CardCount();
        bool EntryHasRoundAction();
        int32_t ScoreUnit();
        int32_t ScoreUnit2() { return ScoreUnit(); }
        static StringRef GameName(int32_t type);
        StringRef CurrentGameName();
        Ref<ReqG5020> GetRoomQuery();
        static RoomRef CurrentRoomRecord();
        static StringRef CoordYText();
        static void SetCoordYText(StringRef text);
        static StringRef CoordXText();
        static void SetCoordXText(StringRef text);
        static StringRef ExtraTextC();
        static void SetExtraTextC(StringRef value);
        static StringRef ExtraTextH();
        static void SetExtraTextH(StringRef value);
        static void ShowBusyNotice();
        void JoinRoomByNumber(int32_t number);
        void ShowRoomTitle(int32_t kind, bool skip);

        // [SECTION] Dispatcher
        void Dispatch(Ref<MsgHead> header, StringRef body);

        // [SECTION] Boards and the saved room
        StringRef CurrentRoomKeyText();
        StringRef QueriedRoomKeyText();
        bool IsCurrentBoardValid();
        bool IsQueriedBoardValid();
        void BuildCurrentBoard(bool force);
        void BuildQueriedBoard();
        void FillBoard(bool queried, RoomRef room);
        Ref<System::Object> AvatarForScore(int32_t index);
        void SetParamValues(Ref<Array<Ref<System::Object>>> values);
        void OnQueryResult(bool ok);
        void FillRoundList();
        static int32_t MemberCount();
        static Ref<Array<int32_t>> EmptySeatMap();
        static Ref<Array<int32_t>> SeatMap(int32_t seats, int32_t first);
        StringRef SavedRoomPath();
        void LoadSavedRoom();
        void SaveRoom();

        // [SECTION] Room queries and round rows
        static StringRef GameVariantName(int32_t kind, int32_t gameType);
        static int32_t IndexOfMember(int32_t userId, RoomRef room);
        static int32_t FindNewMember(RoomRef previous, RoomRef current);
        static int32_t MemberSeat(int32_t index, RoomRef room);
        static StringRef MemberNameAt(int32_t index, RoomRef room);
        static StringRef MemberNameAtSeat(int32_t seat);
        static StringRef ResumeMemberName(int32_t index);
        static StringRef ResumeRoundMemberName(int32_t index);
        static int32_t TotalForSeat(int32_t seat);
        static int32_t LastRoundScore(int32_t index);
        static void RecomputeTotals(RoomRef room);
        static int32_t IndexOf(Ref<Array<int32_t>> values, int32_t value);
        void RefillSeatScores();
        Ref<System::Object> AvatarAtSeat(int32_t seat);
        Ref<Array<Ref<RoundRow>>> BuildRoundRows();

        // [SECTION] Expiry, room-end timer and vote
        static bool IsRoomExpired();
        // The room-end display: logs; the room opened from a record (OpenedFromRecord); the
        // room-end query record (kind 1, the room's game id) made when there is none; the end
        // time stamped (the request API's clock); the room as the queried one; then the room
        // panel shown with it: the start control exactly for a room of state 5, the room widget
        // and the status item hidden. The panel's parts are skipped when absent; a null room
        // is logged.
        void ShowRoomEnd(Ref<RoomInfo> room);
        static bool TryStartRoomTimer(Ref<MorvaEngine::ManagedBehaviour> owner, int32_t value);
        static void PromptRoomVote();
        void SendRoomQuery(int32_t value, int32_t kind);
        // With a player, LastStamp moves to the real time once more than 10 s have passed.
        void StampActivity();
        // Each logs one line and sends its code: 5012 and 5014 without a body, 5015 the flag.
        static void SendRoomRequest5012();
        static void SendRoomRequest5014();
        static void SendRoomFlag5015(bool flag);

        // [SECTION] Senders and shares
        // The current entry's rules, filled by the game's room panel (false: a level-2 line,
        // nothing sent); club mode sends 70003 and closes, room mode base + 5011.
        void SendCreateRoom();
        static void ShareRoomInvite();
        // 0.1 s, then the capture into the kind's file and the share of its path (kind 1: the
        // game's name made safe by SafeFileName, kind 0 the fixed file, others empty).
        Ref<System::Collections::IEnumerator> ShareScreenshot(int32_t kind);
        // '/' and '\\' become '_', and so does a leading '.', so the name stays one file of the
        // folder it is joined to. Null gives the empty text.
        static StringRef SafeFileName(StringRef name);

        // [SECTION] Panel lifecycle
        void PrepareForTable();
        // Room mode without arguments; a first argument that is no int32 raises
        // InvalidCastException after the log line.
        void Show(ObjectArray args) override;
        // The club screen's table entry: mode 1 with the ClubTableJoin as the second argument,
        // which is kept in ClubJoin; the panel then shows itself in club mode.
        void OpenWithArgs(ObjectArray args);
        void Close() override;  // the panel hides (Hide)
        void OpenRoom(RoomRef room);
        void Hide();
        void HideStartControls();
        void ClearRoom();
        void ClearRoomAndWidgets();
        void RefreshAfterTable();
        void SetRoomCodeView(int32_t count, bool showHint, StringRef code);
        bool RegisterComponentsUnder(Ref<MorvaEngine::GameObject> gameObject) override;
        void ClearShownRoomView() { ShownRoomView = 0; }
        // The room-number input's validator: digits only.
        static char16_t ValidateNumberChar(StringRef text, int32_t position, char16_t typed);

        // [SECTION] Item binding and commands
        void RefreshItem(Ref<UiItem> item) override;
        void OnClick(Ref<UiItem> item, Ref<System::Object> argument) override;
        void OnPageInput(Ref<System::Object> a, Ref<System::Object> b) override;
        void OnPanelInput(Ref<System::Object> a, Ref<System::Object> b) override;
        void OnEndEdit(Ref<UiItem> item, StringRef text);
        // Only a yes to the box under the dismiss key (its box id) sends 5012.
        void OnDialogAnswer(Ref<MessageBoxArgs> dialog, bool declined);
        void OnSeatMarkerDropped(Ref<MorvaEngine::GameObject> marker);
        static bool SamePosition(Ref<MorvaEngine::RectTransform> a, Ref<MorvaEngine::RectTransform> b);
        void PlayPanelSound(Ref<MorvaEngine::AudioClip> clip, int32_t index, bool play);
        // The key and name tables (key or name n is entry n of the texts), made on first use.
        static Ref<NameTable> ItemKeys();
        static Ref<NameTable> ClickNames();
        // The item's name parts when table holds the first one (its entry into value), else null.
        static Ref<Array<StringRef>> LookUpFirstPart(Ref<UiItem> item, Ref<NameTable> table, int32_t& value);

        // [SECTION] Pages
        // The base's selection, then the room page (2) shows its title and board (ShowRoomTitle 2).
        void SwitchPage(int32_t page, ObjectArray args);
        void SelectPage(int32_t index, ObjectArray args) override;  // the base's callers reach SwitchPage
        static void ShowRoomPage();

        // [SECTION] Data (declaration order of the screen)
        static inline int32_t PageCode;
        static inline Ref<SessionController> Instance;
        static inline Ref<Array<StringRef>> DirectionNames;
        static inline Ref<NameTable> ItemKeyTable;
        static inline Ref<NameTable> ClickNameTable;

        Ref<game::AutoStartControl> AutoStartControl;
        Ref<Array<Ref<SeatMarker>>> SeatViews;
        Ref<Array<MorvaEngine::Vector3>> SeatHomePositions;
        Ref<MorvaEngine::Component> PanelRef2;
        Ref<UiItem> RoomTitleItem;
        Ref<MorvaEngine::Component> PanelRef4;
        Ref<MorvaEngine::GameObject> StartControl;
        Ref<game::StartHelper> StartHelper;
        Ref<MorvaEngine::GameObject> RoomWidget;
        Ref<MorvaEngine::GameObject> PageThreeHidden;
        Ref<Array<MorvaEngine::Color>> ItemColours;
        Event<Callback> Closed;
        Event<Callback> Code5041Received;
        Event<Callback> Code5042Received;
        Ref<ListView> RoundList;
        Ref<MorvaEngine::UI::Text> TitleLabel;
        int32_t PlayMode;
        Ref<System::Object> ClubJoin;
        Ref<MorvaEngine::Component> PanelRef11;
        Ref<GameEntry> GameRecord;
        Ref<MorvaEngine::GameObject> PageObject;
        Ref<MorvaEngine::Canvas> PanelCanvas;
        int32_t PageState;
        float LastStamp;
        int32_t SortingOrder;
        Ref<Callback> ExitCallback;
        Ref<Callback> FlagChangedToFalse;
        Ref<Callback> FlagChangedToTrue;
        bool PanelFlag;
        int32_t PendingValue;
        bool InputLocked;
        bool OpenedFromRecord;
        bool IsSeated;
        int32_t RequestedRoomView;
        int32_t ShownRoomView;
        int32_t LoadedGameType;
        Ref<MorvaEngine::UI::Text> CodeLabel;
        Ref<MorvaEngine::UI::Text> CodeHint;
        StringRef CurrentRoomKey;
        Ref<ScoreArray> CurrentScores;
        StringRef QueriedRoomKey;
        Ref<ScoreArray> QueriedScores;
        Ref<RoomNumberPad> DigitPad;
        Ref<game::RoomStatusItem> RoomStatusItem;
        Ref<MorvaEngine::RectTransform> GameRoomPanelHost;
        Ref<Array<Ref<MorvaEngine::AudioSource>>> SoundSources;
        Ref<MorvaEngine::UI::InputField> NumberInput;
        Ref<GameRoomPanelBase> GameRoomPanel;
        int32_t GameRoomPanelType;
        // The game whose options window takes its toggles from the room record at the next
        // ShowRoom (-1: none); the windows set it back to -1.
        int32_t PrefillGameId;
        Ref<MorvaEngine::RectTransform> OptionsContainer;  // the options window's container
        Ref<ResultPanel> EndResultPanel;
        StringRef LabelTextA;
        StringRef LabelTextB;
        StringRef LabelTextA2;
        StringRef LabelTextUnset;
        StringRef LabelTextC;
        StringRef KindText;
        Event<Callback> Code5025Callback;
        Event<Callback> Code5029Callback;
        Ref<VoiceCallback> VoicePlayer;
        bool fourSeatSwitch;  // the tile table's seat board then uses 4 seats
        Ref<RowTemplates> rowTemplates;  // club table rows while no club screen lives

    private:
        Ref<SessionController> Self() { return Ref<SessionController>(this); }
        void SetVisual(Ref<UiItem> item, StringRef sprite, StringRef text);
        bool RoomInputAllowed();  // club mode, or a current entry of mode 1
        void Back();
        StringRef RoundCellText(Ref<UiItem> item, Ref<System::Object> data, bool score);
        StringRef RoomKey(RoomRef room);
        void UpdateRoom(int32_t code, Ref<MsgHead> header, StringRef body);
        void MemberLeft(Ref<MsgHead> header);
    };
}
