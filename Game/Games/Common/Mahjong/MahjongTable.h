#pragma once
// [SECTION] MahjongTable: the table controller of a 136-tile table, the view half of a
// TableController (ControllerBase.AttachView links the two), and the base of every 136-tile
// variant. It holds the view-side state; the round state the views draw from lives on the
// scene's board (GetRoundData).
//   - Fields in declaration order with their initial values (the constructor's); statics: the
//     three handler objects Awake makes and OnDestroy clears, the 136 wall-cell bytes and the
//     reference the release of the tile game clears. get_Current is the registered
//     MahjongGame (the seat board reads it).
//   - The overridable operations in slot order: GetGameKind, ShowsBubbleFrames,
//     GetSeatCountValue, GetHud, GetScene, GetViewRect and ApplyViewRect, OnPlayerCountSet and
//     OnTableStart, OnRequestKind2 and OnRequestKind0, CanDiscard, PlayEvent, OnQuickAction (the quick bar's
//     action B), OnReset,
//     SetWaiting, EnqueueEvent, DrainEvents, ApplySnapshot, SendAction; appended after them the
//     follow-ups, AddChatLine, the two menu operations, GetTileCount and GetHandSize. Awake, Start, Update
//     and OnDestroy are overridable too; a variant calls the base first.
//   - Awake: the three room events of the session controller (5029, 5041, 5042; a hall table
//     has no session controller, so none) get a
//     handler each; a log line and data tables 200 and 201 (forced); the three statics; a
//     handler combined into the application behaviour's slot kAppSlot (checked: fewer slots
//     raise IndexOutOfRangeException and Awake ends there); the session controller's exit
//     slot (OnRoomExit) and the seat utilities' handler slot (OnSeatCall);
//     ApplyViewRect(GetViewRect()).
//   - Start: a log line, the settings, the table texture's mipmap bias; during a resume the
//     session controller rebuilds its room state, otherwise the five tile-game handlers and
//     GameBase.BindTable, or with a variant's game object its raw table data handler; with a tile game: the seated handler (at a table), the start hook,
//     the bubble areas, the board's clock warning and preload, SetWaiting(true) and a log
//     line; at a table the voice button and the voice callback; the view-style button and
//     the chat panel; during a resume the recorded hand; the room restart check; the board's
//     label (shown unless seated or resuming) and the tile game's start.
//   - Update: picking while a hand is played and no resume runs; then halfSecondTick takes
//     the real time once that is more than kTickSeconds past it.
//   - OnDestroy: the first room event, the application slot and the other two room events
//     unwired; Tween.Stop() in a guarded block that drops InvalidOperationException only
//     (anything else is raised again after the remaining steps); the voice callback; the
//     statics, phase handlers and the exit slot cleared; the tile game unregistered and the
//     table released.
//   - ResetTable: from tableState 0 or below, one information line and kStateReset; the
//     board's coroutines, OnReset, the table's coroutines; the queue emptied, every
//     per-position entry of the round state null, scoreTracking false.
//   - GetController: the attaching controller when it is a TableController, cached while it
//     is a live object (another type: null, asked again each call).
//   - RestartFromRoom: the resume state's busy flag cleared and a handler added to its
//     callback, an information line, kStateRestart, ResetTable, an error line with the room
//     number, the room session's rejoin request (5021: room key, finished hands).
//   - The event pipeline, in files of its own: MahjongTableEntry.cpp (the server entry,
//     PlayEvent and EnqueueEvent, acknowledgements {20, seat, serial} through SendAction and
//     command texts through SendCommand), MahjongTableEvents.cpp (ApplyHeadEvent and its
//     conversions, the local echo, the hand order), MahjongTableReplay.cpp (the configuration
//     and the replay) and MahjongTableDrain.cpp (the drain coroutine and the follow-ups).
//     Counts an event carries are clamped to their arrays with a warning; a missing code is
//     no value; an event whose apply raises is dropped with an error line and a follow-up
//     that raises counts as ended, so no event stops the queue.
//   - The views and the hand's end, in files of their own: MahjongTableViews.cpp (the round
//     views, the seat panel set, seat scores, the room file and leaving),
//     MahjongTableLookups.cpp (the pieces an animation moves), MahjongTableResults.cpp (the
//     result's texts, figures and fee), MahjongTableWall.cpp (the wall cells and the round state's wall sides) and
//     MahjongTableTimed.cpp (the short timed coroutines of the hand end and the countdown).
//   - Live play, in files of their own: MahjongTableStages.cpp (stages, restart, restore),
//     MahjongTablePlay.cpp (deal, dice, draw, discard, claims and the tile moves),
//     MahjongTableHandEnd.cpp (the hand's end and scores), MahjongTablePicking.cpp (touch
//     picking and the discard action).
// The seat text body comes with its own part (empty here). Main thread only.

#include "Game/Common/Records/Mahjong136Records.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class AudioClip;
    namespace UI
    {
        class Graphic;
    }
    class Object;
    class Sprite;
}

namespace System
{
    template<class... T> class Action;
    template<class... T> class Func;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class Queue;
            template<class T> class List;
        }
    }
}

namespace game
{
    class BytePairRecord;
    class CentreBoard;
    class ConfigTable;
    class DoneFlag;
    class GameBase;
    class MahjongGame;
    class MahjongRoundState;
    class HandRecord;
    class MeldView;
    class NumberPair;
    class PieceGroup;
    class PieceView;
    class RecordedEntry;
    class RoomInfo;
    class ResumeState;
    class SeatInfoList;
    class TableChatMenu;
    class RoundEntry;
    class SeatTiles;
    class TableController;
    class TableScene;
    class TableSettings;
    class TableSound;
    class TableUiHub;
    class TileBoard;
    class TileSeatBoard;
    class TileTally;
    class UiItem;
    using RecordedHand = System::Collections::Generic::List<Ref<RecordedEntry>>;

    class MahjongTable : public ScreenBase
    {
        QUORAX_CLASS(MahjongTable, "", "MahjongTable", ScreenBase)

    public:
        using TableEvent = mahjong136::TableEvent;
        using TableResult = mahjong136::TableResult;
        using TableConfig = mahjong136::TableConfig;
        using PhaseHandler = System::Action<bool>;
        using EventQueue = System::Collections::Generic::Queue<TableEvent>;
        using Bytes = Ref<Array<uint8_t>>;
        using FollowUp = System::Func<Ref<System::Collections::IEnumerator>>;
        using NumberPairList = System::Collections::Generic::List<Ref<NumberPair>>;
        using RoundEntryList = System::Collections::Generic::List<Ref<RoundEntry>>;
        using HandList = System::Collections::Generic::List<int8_t>;
        using TileList = System::Collections::Generic::List<uint8_t>;
        using MeldList = System::Collections::Generic::List<Ref<MeldView>>;
        using PieceList = System::Collections::Generic::List<Ref<PieceView>>;

        // Event kinds (codes[0]) the table itself acts on.
        static constexpr int32_t kEventDraw = 3;
        static constexpr int32_t kEventDiscard = 4;
        static constexpr int32_t kEventMeldFirst = 5;
        static constexpr int32_t kEventMeldLast = 7;
        static constexpr int32_t kEventWin = 8;
        static constexpr int32_t kEventHandOver = 11;
        static constexpr int32_t kEventQuickBar = 12;
        static constexpr int32_t kEventNotice = 13;
        static constexpr int32_t kEventStage = 20;
        static constexpr int32_t kEventSeatSignal = 27;
        static constexpr int32_t kEventScores = 30;
        static constexpr int32_t kEventBanner = 31;
        static constexpr int32_t kEventUnqueuedA = 40;
        static constexpr int32_t kEventUnqueuedB = 41;
        static constexpr int32_t kEventSpeed = 44;
        static constexpr int32_t kStageRestart = -9;  // codes[1] of a stage event that rebuilds every seat
        static constexpr int32_t kNoSerial = -4444;   // intValue of an event that carries no serial
        static constexpr uint8_t kEchoTile = 123;     // actTile of a locally built echo
        static constexpr int8_t kHiddenTile = 11;
        static constexpr uint8_t kNoTile = 255;
        // Kinds of the record that precedes each table record.
        static constexpr int32_t kRecordEvent = 0;
        static constexpr int32_t kRecordResult = 1;
        static constexpr int32_t kRecordConfig = 2;
        // resultState values.
        static constexpr int32_t kResultWin = 1;
        static constexpr int32_t kResultNoWin = 2;
        static constexpr int32_t kResultWinShown = 10;
        static constexpr int32_t kResultNoWinShown = 20;
        static constexpr int32_t kStateDealt = 0;
        static constexpr int32_t kStateSnapshot = 2;
        // replayMode values; a pause turns m into m * 10 + kReplayPaused.
        static constexpr int32_t kReplayStopped = 0;
        static constexpr int32_t kReplayPlaying = 1;
        static constexpr int32_t kReplayBack = 3;
        static constexpr int32_t kReplayForward = 4;
        static constexpr int32_t kReplayWaiting = -1;
        static constexpr int32_t kReplayPaused = 2;
        static constexpr int32_t kReplayJumped = 5;
        static constexpr int32_t kReplaySpeeds = 3;
        static constexpr int32_t kAckAction = 20;
        static constexpr int32_t kExitRefused = 2;
        static constexpr int32_t kKindWilds = 0, kKindWildsB = 2, kKindWildsC = 3, kKindSetAside = 6;

        // tableState values set here (the other Parts name theirs).
        static constexpr int32_t kStateInitial = 1;
        static constexpr int32_t kStateReset = 4;
        static constexpr int32_t kStateRestart = 6;
        static constexpr int32_t kStateReplayJump = 9;
        static constexpr int32_t kAppSlot = 11;  // the application behaviour's handler slot
        static constexpr int32_t kDataTableA = 200;
        static constexpr int32_t kDataTableB = 201;
        static constexpr int32_t kVariantCount = 13;
        static constexpr int32_t kWallCellCount = 136;
        static constexpr int32_t kHandSize = 13;
        static constexpr int32_t kTextureKind = 3;
        static constexpr float kTextureMipBias = -0.4f;
        static constexpr float kTickSeconds = 0.5f;
        // ThrottledRequest: one request per requestInterval of real time; kinds 0 and 2 only.
        static constexpr int32_t kRequestKind0 = 0;
        static constexpr int32_t kRequestKind2 = 2;
        static constexpr float kTooFastSeconds = 3.0f;
        // The variant's texts in data table 201 (row: GetGameKind), and its help page.
        static constexpr int32_t kVariantNameColumn = 1;
        static constexpr int32_t kVariantHelpColumn = 13;
        static constexpr int32_t kVariantPageMode = 1;
        // Seat plate indicators (SetSeatIndicator's kinds).
        static constexpr int32_t kIndicatorB = 1;
        static constexpr int32_t kIndicatorStatus = 5;
        static constexpr int32_t kIndicatorMarkA = 6;
        static constexpr int32_t kIndicatorMarkB = 7;
        static constexpr int32_t kIndicatorMarkC = 8;
        static constexpr int32_t kStatusEffectKind = 9;
        static constexpr int32_t kTurnFromRound = -1;  // MarkTurn: the round state's turn position
        static constexpr int32_t kSeatAttribute = 1;   // the player's seat number
        // Chat lines: "content#kind/seat/name"; outgoing lines are table request kChatRequest.
        static constexpr int32_t kChatParts = 3;
        static constexpr int32_t kChatFree = 0;
        static constexpr int32_t kChatPhrase = 2;
        static constexpr int32_t kPhraseVoiceKind = 3;
        static constexpr int32_t kChatRequest = 2;

        MahjongTable();

        // [SECTION] Engine messages
        virtual void Awake();
        virtual void Start();
        virtual void Update();
        virtual void OnDestroy();

        // [SECTION] Overridable operations, in slot order
        virtual int32_t GetGameKind() { return 0; }
        virtual int32_t VariantFlag() { return 0; }
        virtual int32_t PhraseCount() { return kVariantCount; }  // the length of variantTexts
        virtual bool ShowsBubbleFrames() { return false; }
        virtual int32_t GetSeatCountValue() { return 0; }
        virtual Ref<TableUiHub> GetHud();
        virtual Ref<TableScene> GetScene();
        virtual MorvaEngine::Vector4 GetViewRect() { return MorvaEngine::Vector4(0.0f, 0.0f, 1.0f, 1.0f); }
        virtual void ApplyViewRect(MorvaEngine::Vector4 rect) { (void)rect; }
        virtual void OnPlayerCountSet() {}
        virtual void OnTableStart() {}
        virtual void OnRequestKind2(int32_t value) { (void)value; }
        virtual void OnRequestKind0(int32_t value) { (void)value; }
        virtual bool CanDiscard(int8_t tile) { (void)tile; return true; }
        virtual void PlayEvent(TableEvent& event);
        virtual void OnQuickAction() {}
        virtual void OnReset() {}
        virtual void SetWaiting(bool waiting) { (void)waiting; }
        virtual void EnqueueEvent(TableEvent& event);
        virtual Ref<System::Collections::IEnumerator> DrainEvents();
        virtual void ApplySnapshot(TableEvent& event) { (void)event; }
        virtual void SendAction(Ref<Array<int32_t>> action) { SendCommand(action); }
        // Appended after the core's slots: the command identity, the score-tracking hook, the
        // follow-up choice and the follow-up coroutines and hooks the variants replace.
        virtual int32_t GetIdentity() { return GetMyPlayerId(); }
        virtual void OnScoreTrackingOn() {}
        virtual Ref<System::Collections::IEnumerator> PrepareFollowUp();
        virtual Ref<System::Collections::IEnumerator> RestoreTable();
        virtual Ref<System::Collections::IEnumerator> PlayDraw();
        virtual Ref<System::Collections::IEnumerator> PlayDiscard();
        virtual Ref<System::Collections::IEnumerator> PlayMeld();
        virtual Ref<System::Collections::IEnumerator> PlaySeatSignal();
        virtual Ref<System::Collections::IEnumerator> PlayDeal();
        virtual Ref<System::Collections::IEnumerator> AwaitDiceThrow(int32_t position);
        virtual Ref<System::Collections::IEnumerator> RevealWallBreak();
        virtual Ref<System::Collections::IEnumerator> PlayHandOpening(Ref<HandRecord> record, int32_t mode);
        virtual Ref<System::Collections::IEnumerator> PlaySeatRecords(Ref<System::Object> records, bool flag);
        virtual Ref<System::Collections::IEnumerator> RollDiceOnce();
        virtual Ref<System::Collections::IEnumerator> RollDiceTwice();
        virtual Ref<System::Collections::IEnumerator> RunAfterReveal(int32_t value);
        virtual Ref<System::Collections::IEnumerator> PlayDiscardHand(int32_t position);
        virtual Ref<System::Collections::IEnumerator> AnimateDiscard(Ref<PieceView> drawn, int32_t leaving, Ref<PieceList> hand,
                                                                     int32_t insert, int32_t position);
        virtual Ref<System::Collections::IEnumerator> MoveTileToHand(Ref<PieceView> drawn, Ref<PieceList> hand, int32_t insert,
                                                                     int32_t second, int32_t position);
        virtual Ref<System::Collections::IEnumerator> MoveTileWithHand(Ref<PieceView> drawn, int32_t leaving, int32_t insert,
                                                                       Ref<PieceList> hand, int32_t position);
        virtual Ref<System::Collections::IEnumerator> CloseHandGap(int32_t insert, Ref<PieceList> hand, int32_t position);
        virtual Ref<System::Collections::IEnumerator> MoveAndSettleTile(int32_t a, int32_t b, int32_t position);
        virtual Ref<System::Collections::IEnumerator> RunOpeningReveal(Ref<DoneFlag> done);
        // The plain variants' opening: the result panel stays up kResultHoldSeconds, then done.
        static constexpr float kResultHoldSeconds = 4.0f;
        Ref<System::Collections::IEnumerator> HoldResultPanel(Ref<DoneFlag> done);
        virtual void OnResultItems(int32_t position, Ref<Array<int32_t>> counts) { (void)position, (void)counts; }
        virtual void OnScoresShown() {}
        // A hand's result record was read (result and resultValues hold it).
        virtual void OnResultRead() {}
        // The action panel's continue countdown is over: the variant goes on. The base counts
        // the calls in continueCount (no variant goes on by itself yet).
        virtual void Continue() { ++continueCount; }
        virtual void AddChatLine(Ref<System::String> line);  // the chat panel's log
        // The chat and menu panel's two menu operations the variants fill.
        virtual void OnMenuOperation() {}
        virtual void OnDelayedOperation() {}
        // The piece lookups the variants may replace, in this order.
        virtual int32_t FindHandSlot(int32_t code, int32_t position);
        virtual int32_t IndexOfHandPiece(Ref<PieceView> piece);
        virtual void ArrangeHandHook(int32_t value) { (void)value; }
        virtual int32_t FindSortedSlot(int32_t position, int32_t removed, int32_t code);
        // The round views' and the hand result's steps the variants give their effects.
        virtual void InitSeatPanels(bool refresh);
        // The round's wild code (-1 hides): the display shows the marker before it and it.
        virtual void ShowWildTile(int32_t code);
        virtual void OnNotPlaced() {}
        virtual int32_t GetSeatResultA(int32_t slot, int32_t& value) { (void)slot, (void)value; return 0; }
        virtual int32_t GetSeatResultB(int32_t slot) { (void)slot; return 0; }
        virtual Ref<Array<int32_t>> GetItemIds();
        virtual Ref<Array<Ref<System::String>>> GetItemObjects();
        virtual Ref<System::String> BuildItemText(int32_t position, int32_t& total);
        virtual Ref<System::String> GetItemName(int32_t value);
        virtual int32_t GetLoserSeat();
        virtual Ref<System::Collections::Generic::List<Ref<System::String>>> GetTitleParts();
        virtual Ref<System::String> GetSpriteName(int32_t kind);
        // The board's break marker is placed (true) and its reveal has ended (false).
        virtual void OnBreakMarkerPhase(bool placed) { (void)placed; }
        virtual void OnCleanUp() {}  // the hand end's clean-up hook
        virtual Ref<System::Collections::IEnumerator> ShowItemNotices();

        // [SECTION] Core operations
        void ResetTable();
        Ref<MahjongRoundState> GetRoundData();
        // The tile state the panels read is the board's round state (its names for the claim
        // offers: MahjongRoundState.h).
        Ref<MahjongRoundState> get_TileState() { return GetRoundData(); }
        void set_RoundData(Ref<MahjongRoundState> value);
        Ref<TableController> GetController();
        Ref<TableSound> GetSound();  // the controller's; null without a controller
        virtual int32_t get_VoiceIndex();  // the voice language of the table's voice lines; none here
        int32_t get_MySeat() { return mySeat; }
        void set_MySeat(int32_t value) { mySeat = value; }
        static int32_t GetMyPlayerId();
        // Seated in a private room (the room session's seat); a hall table has no room session.
        static bool RoomSeated();
        void RestartFromRoom();
        // A recorded event applied on a table made ready for it: ResetTable, then PlayEvent.
        virtual void ApplyRecord(TableEvent& record);

        // [SECTION] The settings file (MahjongTableSettings.cpp): one line of five parts
        // joined by "_": the version (settingsVersion), then firstSwitch, secondSwitch,
        // thirdSwitch and viewStyle as kTrueText or kFalseText (read exactly; any other text
        // is false). The file is persistent data path + kSettingsFile + the seat utilities'
        // table text reduced to [A-Za-z0-9_-]. No file, another version or a short line:
        // the defaults (true, false, true, 1) with an information line.
        void LoadSettings();
        Ref<TableSettings> GetSettings();
        void set_Settings(Ref<TableSettings> value) { settings = value; }
        void SaveSettings();
        static Ref<TableSettings> DefaultSettings();
        Ref<System::String> GetSettingsPath();

        // The view style (the view-style button): toggled and saved; the button shows the
        // hub's sprite of the style; the scene's camera rig follows it, and while styleLive the
        // board's layout too.
        void ToggleViewStyle();
        void ApplyViewStyle();
        void ApplyViewStyleButton();
        // The room restart check (Start, seated and not resuming): a room without hands or with
        // its first flag set reads no room file; a room file that cannot be loaded, or that
        // holds the room's hand count under the room's key, restarts the table from the room.
        // The file and key are SaveRoomProgress's.
        void CheckRoomRestart();

        // [SECTION] Picking (MahjongTablePicking.cpp): a touch on an own tile (a live PieceView on
        // kPickLayer) raises it, a second touch on the raised tile in the user's turn discards
        // it, and so does a drag released more than R/7 above its press (R the reference
        // screen length; a drag starts past R/14). One discard is sent per turn until a
        // code-20 event; the local echo only while the board's clock shows more than 1 s.
        // Without the camera, the board or the drag piece a frame picks nothing.
        static constexpr int32_t kPickLayer = 11;
        static constexpr int32_t kPickButton = 0;
        static constexpr float kDragStartFraction = 14.0f;
        static constexpr float kDragDiscardFraction = 7.0f;
        static constexpr int32_t kDiscardAction = 4;
        static constexpr int32_t kEchoClockSeconds = 1;
        void PickUpdate();
        Ref<PieceView> get_SelectedTile() { return selectedTile; }
        void SelectTile(Ref<PieceView> tile);
        bool MovedEnough(MorvaEngine::Vector3 pointer);
        bool ReleasedHighEnough(float y);
        void Discard(int32_t tile);
        void SetBoardHighlight(int32_t code);
        void OnSelectedValue(int32_t before, int32_t now);  // the selected piece's callback
        bool EchoEnabled();
        virtual bool PickHook() { return true; }  // the variants' query, true in the base
        // [SECTION] The seat texts: a changed nickname (code 9) shows on its seat's plate; a slot
        // above 3 is logged (as for the numbers); other codes change nothing.
        void OnSeatText(int32_t slot, int32_t code, Ref<System::String> text);

        // [SECTION] Round views (MahjongTableViews.cpp). Missing views, seat sets or players
        // end the operation with the runtime's null error.
        //   - StartTurn (k): nothing while a replay sits at its first event, or for a rule k
        //     (not -1) other than GetWildRule; else the turn marked, the clock restarted
        //     quietly with the round's time and the action panel refreshed.
        //   - SaveRoomProgress keeps one room per file: the key is the room number followed by
        //     the start date's yyyyMMdd, the value the hand count; a key the file lacks clears
        //     every line first. A file error is logged, never raised.
        //   - LeaveTable: in a replay scene 1; at a table a seated user of a room not begun and
        //     not expired sees box A (the owner, second flag clear) or B; a begun room that has
        //     not played every hand box C; an unseated player in a hand box D; otherwise the
        //     game leaves with exit code 2 when its table state attribute is 2, else 1.
        //   - OnSeatNumber: a slot above 3 is logged, then its view read through the checked
        //     index, which ends the call.
        static constexpr int32_t kWildRuleAny = -1;
        static constexpr int32_t kNoWildRule = 255;
        void RebuildViews();
        void StartTurn(int32_t rule);
        void RevealHandsAtEnd();
        void ClearTableViews();
        void ClearSeatReadyMarks();
        void HideActionItems();
        virtual void RefreshBoard();
        // The result's end: the saved per-seat tiles back and redrawn (when saved), every
        // coroutine of the table stopped, resultDone set.
        void FinishResult();
        // The tile tally of a code over the seated seats (TileTally.h).
        Ref<TileTally> TallyTile(int32_t tileCode, int32_t titleNumber, bool bonus);
        void ClearWallSegments();
        void LayDownSeats(bool down);
        void ShowHudNumber(int32_t index);
        void HideActionExtra();
        void ShowTextByIndex(Ref<System::String> text);
        void OnRoomStage(int32_t stage);
        void CheckPlaced(bool skip);
        void OnSeatNumber(int32_t slot, int32_t code, int32_t value);
        void RefreshSeatCoins(int32_t slot);
        int32_t ClearSeatScores();
        void AddSeatScore(bool add, int32_t slot, int32_t value);
        void SetSeatScores(bool add, Ref<Array<int32_t>> values);
        void set_ScoreTracking(bool on);
        bool get_ScoreTracking() { return scoreTracking; }
        void ShowSeatResults();
        void HideSeatResults();
        void SetPanelSwitch(bool on);
        bool get_PanelSwitch() { return panelSwitch; }
        void CycleColor();
        void SaveRoomProgress();
        Ref<System::String> GetRoomFilePath();
        static Ref<System::String> RoomProgressKey(Ref<RoomInfo> room);
        virtual void LeaveTable();
        void OnNamedNotice(Ref<MorvaEngine::Object> named);
        static Ref<System::String> SwitchText(bool on);
        void RefreshSeatInfo();

        // [SECTION] Piece lookups (MahjongTableLookups.cpp). Pieces by screen position: group
        // 0 the hand, 2 the table tiles, 4 the melds (four pieces each), 6 the drawn tile. A
        // code no piece shows is logged; a bad index raises. Win source w of the result: below
        // 0 the winner drew it, 0-9 the last table tile of seat w, from 10 a meld tile of seat
        // w - 10.
        static constexpr int32_t kWinSourceMeld = 10;
        // A hand the user cannot see gives up a random piece (BaseFun.RandomRange) and takes
        // the drawn tile at a random index, unless the seat discarded its drawn tile. A variant
        // may choose otherwise; the discard animates whatever it reports.
        virtual void ChooseLeavingPiece(Ref<System::Collections::Generic::List<Ref<PieceView>>> pieces, Ref<PieceView> drawn,
                                        int32_t position, int32_t& removed, int32_t& insert);
        void TakeFirstAsDrawn(int32_t position);
        void ShiftHandForMelds();
        int32_t ClaimEffectIndex();
        void ShiftHandPieces(int32_t a, int32_t b, int32_t position, float seconds);
        Ref<PieceView> FindWinningPiece();
        Ref<PieceView> LastTablePiece(int32_t position, int32_t unusedA, int32_t unusedB);
        Ref<PieceView> FindMeldPiece(int32_t position);
        int32_t GetWinSource();
        bool IsSelfDrawnWin();
        bool HasEntryKind(uint8_t kind);
        MorvaEngine::Vector3 ScreenPointAbove(Ref<PieceView> piece);
        // The hint markers: on, one above each own hand piece (and the extra piece) showing a
        // hint tile, placed through the camera rig's marker camera; off, or with no such
        // piece, none. They are the action panel's marker set.
        void ShowHintMarkers(bool on);

        // [SECTION] Hand results (MahjongTableResults.cpp). A seat's entry in a section of the
        // result's values is at the section start + its result slot: (viewSeat - position + 4)
        // mod 4, halved with two players. Sections A, B, C, D start at SeatUtil's tuning2-5,
        // the final scores at 90; a slot outside the values is logged and raises.
        bool IsDrawResult();
        int32_t ResultSlot(int32_t position);
        int32_t ResultValue(int32_t start, int32_t slot);
        void ShowResultPanel();
        Ref<System::String> BuildSeatTitle(int32_t position);
        static Ref<System::String> FormatAffixed(int32_t value);
        static Ref<System::String> GetResultKindText(int32_t kind);  // "" for an unknown kind
        Ref<Array<Ref<System::String>>> CollectReachedItems();
        Ref<Array<int32_t>> GetScoreDeltas();
        Ref<Array<int32_t>> GetFinalScores();
        // The game's fee rule once per amount (GameUtil.PercentOf) at the rate of the frozen
        // seat set's player.
        Ref<Array<int32_t>> ApplyFee(Ref<Array<int32_t>> amounts);
        static Ref<Array<int32_t>> ApplyFeeAt(Ref<Array<int32_t>> amounts, int32_t rate);
        Ref<MorvaEngine::Sprite> LoadNamedSprite(int32_t kind);
        Ref<TileSeatBoard> GetSeatPanels();

        // [SECTION] Small operations (MahjongTableWiring.cpp). GetShownSpecialTiles: null
        // without a round state or wild tiles; with the configuration's showPreviousTile a new
        // array of each tile's preceding code (a negative entry stays -1).
        bool ThrottledRequest(int32_t value, int32_t kind);
        Ref<System::String> GetVariantName();
        void ShowVariantHelp();  // onVariantPage hears the help text, then the page's scene loads
        virtual Ref<Array<uint8_t>> GetShownSpecialTiles();  // also the board's break codes
        void RefreshSeatPlayers();  // not while a draw is announced or a hand is played
        void UpdateSeatLabel();
        void ClearHandEndedFlag();
        void set_SeatPanels(Ref<TileSeatBoard> value) { seatPanels = value; }
        // InitViews: the hub and the scene set initialised with the table, the board's table
        // renderers given the colour of the first one's material, viewsInitialized set.
        void InitViews();
        // The five UI forwarders hand an event to the hub's hooks in the hooks' order (click,
        // toggle, value, text, number) with the hooks' arguments; an item that is not a UiItem
        // goes on as null. Each answers whether a plug-in handled it.
        bool ForwardUiEvent1(Ref<System::Object> item);
        // A click on an item of the table's own scene (its buttons belong to no panel, so their
        // clicks come through the game's event hub, which the table hears from its start to
        // its end): the action panel's command first, then the hub's plug-ins. An item outside
        // the table's object is not the table's.
        bool OnSceneClick(Ref<UiItem> item);
        void OnHubClick(Ref<UiItem> item, Ref<System::String> text);
        bool ForwardUiEvent2(Ref<System::Object> item, bool on);
        bool ForwardUiEvent3(Ref<System::Object> item, float value);
        bool ForwardUiEvent4(Ref<System::Object> item, Ref<System::String> text);
        bool ForwardUiEvent5(Ref<System::Object> item, int32_t number);
        // The stop-waiting operation: a debug line, SetWaiting(false), RefreshSeatViews.
        void StartSubFlow();
        void SetWaitingOn() { SetWaiting(true); }
        void SetWaitingOn2() { SetWaiting(true); }
        virtual int32_t GetTileCount() { return kWallCellCount; }
        virtual int32_t GetHandSize() { return kHandSize; }

        // [SECTION] The user's seat, the plates, bubbles and chat lines (MahjongTableSeats.cpp).
        // A chat line ("content#kind/seat/name") from a seat outside 0..3 or without a seated
        // model is dropped; kind 0 is free text, kind 2 a phrase index (one outside the phrase
        // list is dropped); an unparsable kind is logged. Outgoing content has "/" and "#"
        // replaced by spaces, so it cannot pose as another kind or sender.
        void DetermineMySeat();
        Ref<SeatInfoList> GetSeatViews();  // the hub's plates; null without them
        Ref<TableChatMenu> GetChatMenu();  // the chat and menu plug-in, or null
        void SetSeatIndicator(int32_t position, int32_t kind, bool on);
        void MarkTurn(int32_t position);
        void DimTurnView();
        bool SeatByteF(int32_t position);  // the round state's seatBytesF, non-zero = on
        void RefreshSeatModels();
        void RefreshAllRoomMarkers();
        void ShowSeatBubble(int32_t unused, int32_t seat, float seconds, bool show);
        void ShowChatLine(Ref<System::String> text, int32_t unused);
        void SendChatText(Ref<System::String> content);
        void SendChatPhrase(Ref<System::String> content);

        // [SECTION] Applying an event (MahjongTableEvents.cpp). Every count an event carries
        // is clamped to its array (one warning each), so a malformed event still applies.
        void ApplyHeadEvent();
        void RebuildSeats(TableEvent& event);
        void RebuildSeat(TableEvent& event, int32_t seat);
        void ArrangeAfterEvent();
        void EchoLocalDiscard(Ref<Array<int32_t>> action);
        int32_t ToPosition(int32_t serverSeat);  // a negative seat stays
        static Ref<BytePairRecord> ToPairTable(mahjong136::TablePairList& pairs);
        // A deal's pairs as its three dice throws (faces 1-6); null when it tells none or a
        // face out of range (a tampered or older server).
        static Ref<Array<Ref<Array<int32_t>>>> ToDealDice(mahjong136::TablePairList& pairs);
        static Ref<NumberPairList> ToNumberPairList(mahjong136::TableNumberPairList& pairs);
        Ref<Array<int32_t>> ToTableCounts(TableEvent& event);
        static Ref<RoundEntryList> ToEntryList(int32_t count, Ref<Array<mahjong136::TableEventEntry>> entries);
        static Ref<HandList> ToHandList(mahjong136::SeatState& seat, bool hidden);
        static Ref<TileList> ToTableTileList(mahjong136::SeatState& seat, int32_t owner);
        static Ref<MeldList> ToMeldList(mahjong136::SeatState& seat, int32_t owner);
        static Ref<MeldView> ToMeldView(mahjong136::MeldRecord& meld, int32_t owner);

        // [SECTION] Hand order
        void ArrangeHand(int32_t position);
        void ArrangeWithWilds(int32_t position);
        void ArrangeWithSetAsideSuit(int32_t position);

        // [SECTION] Configuration and replay (MahjongTableReplay.cpp)
        void StoreConfig(TableConfig record);
        bool HasNoWildTiles();
        int32_t GetWildRule();
        void LoadRecordedHand(Ref<RecordedHand> hand);
        void StartRecordedHand();
        void PlayReplayEvent();
        void StepReplay();
        void EndReplay();
        // The replay bar's controls. With exactly one recorded event back, forward, pause and
        // seek do nothing; play applies it with kReplaySingleNotice. Seek(i) moves to event i
        // (a jump, kReplayJumped, unless stepping or paused), stops the playback and applies
        // event i after a reset in kStateReplayJump, or for a step event (IsStepRecord) the
        // nearest earlier other one, or nothing when there is none; back from the start
        // changes only the mode. Forward after the replay ran out applies the event it stands
        // at. Play from the start or the end resets and starts again from event 0 (after the first
        // play also ResetReplay). Speed
        // cycles 1, 2, 3.
        int32_t get_ReplayCount();
        static bool IsStepRecord(TableEvent& record);
        void StepBack();
        void StepForward();
        void PlayReplay();
        void PauseReplay();
        void CycleSpeed();
        void SeekReplay(int32_t index);
        // ResetReplay: the centre board's marker back where it was kept, the hand end's two
        // named coroutines and the running playback stopped, the action panel's endBoxB
        // hidden and the current game reset. FinishTable: the marker back, then
        // s_TableFinished when one is registered. A table without a centre board skips it.
        void ResetReplay();
        void FinishTable();
        virtual Ref<CentreBoard> GetCentreBoard() { return nullptr; }

        // [SECTION] Server entry and commands (MahjongTableEntry.cpp)
        void ReceiveTableData(Bytes bytes, int32_t offset);
        // A variant's game object hands its table data here (its raw data handler, bound by
        // Start when the variant's game object is the current game).
        void ReceiveTableRecord(Bytes bytes) { ReceiveTableData(bytes, 0); }
        bool PrecheckEvent(TableEvent& event);
        void ShowQuickBarFor(TableEvent& event);
        void SetQuickBarVisible(bool visible);
        bool ReceiveSnapshot(Bytes bytes);
        static bool IsSnapshotKind(Ref<Array<int32_t>> codes);
        void OpenRecordAtEnd(Ref<RecordedHand> hand);
        void SendEventAck(int32_t serial);
        void SendCommand(Ref<Array<int32_t>> values);
        static void PackText(Bytes buffer, Ref<System::String> text, bool lengthPrefixed);
        static Ref<System::String> UnpackText(Bytes buffer, bool lengthPrefixed);

        // [SECTION] The drain and the follow-ups (MahjongTableDrain.cpp)
        Ref<System::Collections::IEnumerator> RunFollowUp();

        // [SECTION] The hand's end (MahjongTableHandEnd.cpp): the result awaited every
        // kResultPoll, a win lit and set aside or a drawn hand's overlay, the hands revealed,
        // the variant's reveal run on the view set and awaited, the scores applied. A reveal
        // that ends without setting its flag releases the hand end with one warning.
        static constexpr float kResultPoll = 0.5f;
        static constexpr float kOverlayTime = 2.0f;
        static constexpr float kWinStep = 0.5f;
        static constexpr float kWinLight = 1.0f;
        static constexpr float kEndScale = 1.2f;
        static constexpr float kEndPause = 1.0f;
        // A side seat's hand revealed face up stands as a column of whole faces (a face drawn
        // over the last one's showed only its suit): its pieces a face apart, the column
        // scaled down from kEndScale until it spans at most kEndColumnSpan and centred on the
        // board's middle line, the screen's. The next hand's reset brings the rest poses back.
        static constexpr float kEndColumnSpan = 540.0f;
        static constexpr float kEndColumnGap = 0.84f;  // a step in piece heights: the drawn face is shorter than its piece
        static constexpr float kEndColumnCentre = 0.0f;
        static void LayEndColumn(Ref<PieceGroup> hand);
        // A row's drawn tile (the dealer's fourteenth among them) grows with its hand row, the
        // hand's end scale about the hand's origin, so the larger hand does not cover it.
        static void LayEndDrawn(Ref<PieceGroup> hand, Ref<PieceGroup> drawn);
        static constexpr float kCountStep = 0.1f;
        static constexpr int32_t kResultLayer = 9;
        static constexpr int32_t kDiscarderEffect = 1;    // alternative effect at the discarding seat
        static constexpr int32_t kSelfDrawnEffect = 0;    // alternative effect at a self-drawn winner
        static constexpr int32_t kWinEffect = 4;          // seat effect of a winner by discard
        static constexpr int32_t kMeldWinEffect = 2;      // alternative effect of a winner by a meld tile
        static constexpr int32_t kRefreshAside = 5;
        static constexpr int32_t kScoreKind = 0;
        Ref<System::Collections::IEnumerator> PlayHandEnd();
        // The variant's reveal run on the view set with resultDone, awaited frame by frame.
        Ref<System::Collections::IEnumerator> AwaitResultReveal();
        Ref<System::Collections::IEnumerator> ApplyHandScores();
        Ref<System::Collections::IEnumerator> CountScore(int32_t start, int32_t delta, int32_t slot, float duration);

        // [SECTION] Deal, dice, draw, discard and claims (MahjongTablePlay.cpp). The deal throws
        // once (GetSeatCountValue 1, the larger die first) or twice (the second from the seat
        // the first throw points at); a seated user throws for position 0 while awaitingThrow.
        // A discard after a signalling seat waits kSignalHold (twice with codes[3] 1); the
        // user's own discard the echo has shown is not animated again. Missing HUD members
        // skip their steps.
        static constexpr float kDealBannerPause = 1.0f;
        static constexpr float kDealerPause = 0.5f;
        static constexpr float kDealSoundVolume = 1.0f;
        static constexpr int32_t kSingleThrow = 1;
        static constexpr float kSignalHold = 2.0f;
        static constexpr float kDeclaredPause = 1.0f;
        static constexpr int32_t kDeclaredCode = 3;      // codes[3] of a discard: 1 declared
        static constexpr int32_t kDeclaredEffect = 3;    // the seat effect of a declared discard
        static constexpr int32_t kSignalEffect = 3;      // the alternative seat effect of a seat signal
        static constexpr int32_t kClaimFromCodes = 2;    // a claim of kind 7 names its seat in codes[1]
        static constexpr int32_t kRefreshDiscards = 2;
        static constexpr int32_t kRefreshMelds = 4;
        Ref<TileBoard> GetBoard();  // the scene's board, or null

        // [SECTION] Tile moves of a discard (MahjongTablePlay.cpp): each tweens the pieces,
        // then puts every piece back at its saved slot and redraws the seat from the round, so
        // the end state never depends on the tween. Picking is off while the user's own hand
        // moves and on again on every way out.
        static constexpr float kGapCloseTime = 0.5f;
        static constexpr float kSlideBase = 0.01f;
        static constexpr float kSlidePerIndex = 0.001f;
        static constexpr float kSettleShiftTime = 1.0f;
        static constexpr float kSettlePause = 0.5f;

        // [SECTION] Stages, restore and a new hand (MahjongTableStages.cpp). Stage codes of a
        // kind-20 event: 0 dice and wall break, 1 the hand record (after 1.0 s when rule byte
        // 0 is 1), 2 indicator and hand record, -9 restart and deal; 3, 4 and 6-9 are kept in
        // stageCodes for the variants; any other is logged and played as a hand record.
        static constexpr int32_t kStageDice = 0;
        static constexpr int32_t kStageRecord = 1;
        static constexpr int32_t kStageIndicator = 2;
        static constexpr int32_t kStageUnknown = 5;
        static constexpr int32_t kOpeningMode = 1;
        static constexpr float kRecordDelay = 1.0f;
        static constexpr int32_t kSeatAction = 30;  // the action that tells the server the view seat
        static constexpr int32_t kResumeMusic = 1;
        Ref<System::Collections::IEnumerator> PlayStage();
        // The delayed start: one frame, then the plates' bubble areas, the board's clock
        // warning and slot preload; with a tile game the voice button (at a table), the
        // settings and the view-style button, the chat input switch, the recorded hand while
        // resuming and the room restart check; last the board's waiting label.
        Ref<System::Collections::IEnumerator> StartTableLate();
        Ref<System::Collections::IEnumerator> PlayHandRecord(Ref<MahjongRoundState> round);
        Ref<System::Collections::IEnumerator> RestartHand();
        Ref<System::Collections::IEnumerator> ResetForNewHand();
        static Ref<System::String> PhaseName(int32_t state);

        // [SECTION] Timed coroutines (MahjongTableTimed.cpp). ShowItemNotices: one notice per
        // scoring item the result counts, 1.0 s apart (an item id outside the counts or texts
        // raises). HookAfterDelay: the clean-up hook after 5.0 s. MarkSeatLater: the marker on
        // group 5's valued pieces after 0.5 s. RunCountdown: countdownSeconds down to 0 in real
        // time from countdownTick on the action panel's digits, one step when the user's
        // record has no seat.
        static constexpr float kNoticeGap = 1.0f;
        static constexpr float kHookDelay = 5.0f;
        static constexpr float kMarkDelay = 0.5f;
        static constexpr float kCountdownStep = 0.02f;
        static constexpr int32_t kWinnerGroup = 5;
        // ResetViewsLater: CleanUpHandEnd after 1.0 s. RefreshSeatViews: the seat view list's
        // entry, then every plate bound. CleanUpHandEnd: the plates' marker back at rest, the
        // hand end's two named coroutines stopped, OnCleanUp, the action panel's second
        // countdown hidden, no wild tile shown, the tile game's clean-up.
        static constexpr float kResetViewsDelay = 1.0f;
        // The coroutines the hand end starts by name (a variant's methods): after the scores,
        // when not seated; and with the scores. The hand end itself is not one of them.
        enum HandEndRoutine : int32_t { kAfterHandRoutine, kScoreCountRoutine };
        static constexpr const char* kHandEndRoutines[] = { "PlayAfterHandEnd", "PlayScoreCount" };
        Ref<System::Collections::IEnumerator> HookAfterDelay();
        Ref<System::Collections::IEnumerator> ResetViewsLater();
        Ref<System::Collections::IEnumerator> RefreshSeatViews();
        void CleanUpHandEnd();
        Ref<System::Collections::IEnumerator> MarkSeatLater(int32_t position);
        Ref<System::Collections::IEnumerator> RunCountdown();

        // [SECTION] Wall cells (MahjongTableWall.cpp): one byte per tile position of the wall,
        // shared by every table, split into equal segments, one per active wall side in seat
        // order. Bad seats, inactive sides, offsets outside the segment and indexes outside the
        // table log an error and write nothing; GetSeatCell past the table's end raises.
        static Ref<Array<uint8_t>> ResetWallCells();
        static void SetWallCell(int32_t index, uint8_t value);
        int32_t ActiveSideCount();
        int32_t SegmentLength();  // 0 with no active side
        void EnableAllSides();
        int32_t SidesBefore(int32_t seat);  // -1 for a seat above 3
        int32_t CellIndex(int32_t seat, int32_t offset);
        void SetSeatCell(int32_t seat, int32_t offset, uint8_t value);
        int32_t GetSeatCell(int32_t seat, int32_t offset);
        int32_t HandFigure();
        // The round state's four wall sides, each with a slot per tile of its side (the wall
        // tile count the configuration set): a missing side or one of another length is made
        // anew, so the rebuild's marks of the dealt tiles land on a side that exists.
        void FillWallSides();

        // [SECTION] Handlers the table binds
        void OnRoomState();
        void OnMembersChanged();
        void OnMembersUpdated();
        int32_t OnLaunchEvent(int32_t code, Ref<System::Object> a, Ref<System::Object> b);
        void OnRoomExit();
        void OnSeatCall();
        void OnSeated();
        void OnClockWarning();
        void OnVoiceMessage(Ref<MorvaEngine::AudioClip> clip, int32_t viewSeat, int32_t value, bool direct);
        void OnResumeDone();
        void OnTableText(Ref<System::String> text);
        void OnTableLeft();

        // The current game object when it is a MahjongGame (a variant registers its own).
        static Ref<MahjongGame> get_Current();

        // [SECTION] Fields, in declaration order
        bool hasConfig;
        TableConfig config;
        int32_t replayMode;
        int32_t replayIndex;
        int32_t replaySpeed;
        bool replayFirstPlay;
        bool replayEnded;
        TableResult replayResult;
        Ref<Array<TableEvent>> replayEvents;
        uint8_t wildSortOffset;
        Ref<TableController> tableController;
        Ref<PhaseHandler> onRestartPhase;
        Ref<PhaseHandler> onRestorePhase;
        Ref<PhaseHandler> onHandEndPhase;
        int32_t tableState;
        Ref<EventQueue> eventQueue;
        int32_t mySeat;
        int32_t viewSeat;
        int32_t eventSerial;
        bool viewsInitialized;
        bool drawAnnounced;
        bool promptSwitch;
        Ref<FollowUp> followUp;
        Ref<TileSeatBoard> seatPanels;
        Ref<TileSeatBoard> resultPlayers;
        bool holdBeforeDiscard;
        bool isPlaying;
        bool awaitingPlace;
        bool styleLive;
        int32_t shownTurnPosition;
        int32_t colorIndex;
        float lastRequestTime;
        float requestInterval;
        Ref<System::String> tooFastText;
        Ref<System::String> chatNamePrefix;
        Ref<System::String> chatNameSuffix;
        MorvaEngine::Ray pickRay;
        bool pickEnabled;
        Ref<PieceView> discardTile;
        Ref<PieceView> selectedTile;
        Ref<PieceView> pressedTile;
        MorvaEngine::Vector3 pressPosition;
        bool dragging;
        bool discardAllowed;
        bool discardSent;
        bool echoPending;
        int32_t settingsVersion;
        Ref<TableSettings> settings;
        Ref<Array<int32_t>> stageCodes;
        float halfSecondTick;
        float tileMoveTime;
        bool drawShown;
        Ref<System::String> extraText;
        Ref<Array<int32_t>> variantValues;
        Ref<Array<Ref<System::String>>> variantTexts;
        int32_t scoreCountsDone;
        TableResult result;
        int32_t resultState;
        bool awaitingThrow;
        int32_t countdownSeconds;
        int32_t passValue;   // element 2 of the pass action, copied from passSource when the claim buttons show
        int32_t passSource;
        Ref<ConfigTable> roomSettings;
        Ref<DoneFlag> resultDone;
        Ref<System::Object> savedSeatTiles;
        bool handEnded;
        bool resultShown;
        bool panelSwitch;
        float countdownTick;
        bool snapshotOpen;
        TableEvent snapshotEvent;
        bool scoreTracking;
        bool wallModelOn;
        Ref<Array<uint8_t>> wallSegmentsOn;
        bool eventSeen;
        Ref<System::Action<Ref<System::String>>> onVariantPage;  // hears the help text before the page's scene loads
        Ref<Array<uint8_t>> roomOptions;  // 0: the kind sweep's mode (1 log, 2 closing notice)
        Ref<Array<int16_t>> bonusValues;  // the four-copies bonus of a tally's tile (0) and its successor (1)
        uint8_t fourCopiesRule;           // 1: four copies over hand and melds earn the bonus too
        uint8_t noSeatText;               // 1: the result's seat item text is off
        Ref<Array<int32_t>> storedBlock;  // one 20-integer tally block of the result, or null
        Ref<Array<int32_t>> resultValues; // the last hand-result record's values
        int8_t declareLimit;              // declares a hand may make; below 2 none
        uint8_t declareCodeLimit;         // declare codes from this one on are refused
        bool statusFlagA;                 // set: the action panel's waiting marker stays hidden
        bool statusFlagB;                 // set: an unseated waiting player sees the panel's second state marker
        int32_t continueCount;            // times the base Continue was called

        // [SECTION] Statics
        static inline Ref<System::Action<int32_t>> s_RequestKind2Handler;
        static inline Ref<System::Action<int32_t>> s_RequestKind0Handler;
        static inline Ref<System::Action<bool>> s_WaitingHandler;
        static inline Ref<Array<uint8_t>> s_WallCells;
        static inline Ref<GameBase> s_ReleasedGame;  // cleared when the tile game is released
        static inline Ref<System::Action<>> s_TableFinished;  // heard when a finished table is left to play again
        // The style handlers a table state button hands its graphic to (TableHelpers.h).
        using StyleHandler = System::Action<Ref<MorvaEngine::UI::Graphic>>;
        static inline Ref<StyleHandler> s_StyleHandlerA;
        static inline Ref<StyleHandler> s_StyleHandlerB;
        static inline Ref<StyleHandler> s_StyleHandlerC;
        // The table class's static event; the chat and menu panel hides its hint's extra part
        // on it. No table operation raises it: the variants do.
        static inline Event<System::Action<>> TableNotice;
        static void add_TableNotice(Ref<System::Action<>> handler) { TableNotice.Add(handler); }
        static void remove_TableNotice(Ref<System::Action<>> handler) { TableNotice.Remove(handler); }

    private:
        // The start's steps that the delayed start repeats.
        void ShowBubbleAreas();  // by ShowsBubbleFrames
        void WireBoard();        // the clock warning handler and the slot preload
        void WireVoice();        // the voice button on and the voice handler added
        void ShowBoardLabel();   // only while nobody is seated and no resume runs
        int32_t ResumedSeat(Ref<ResumeState> resume);
        void SendChat(Ref<System::String> content, const char* separator);
        template<class Plugin>
        Ref<Plugin> FindPlugin();
        Ref<PieceGroup> BoardGroup(int32_t position, int32_t group);
        Ref<SeatTiles> PositionTiles(int32_t position);
    };
}
