/*
 * Brings the round data, seat values and room stages onto the table's views, and covers the saved
 * room progress and leaving. RebuildViews redraws from the round and passes a wild rule to
 * StartTurn, which starts the clock only if that rule fits the table. InitSeatPanels has to run
 * before the methods that use seatPanels: it creates the set and connects the callbacks through
 * which seat changes reach OnSeatNumber, OnSeatText and the hub's seat views. Hand scores go into
 * the players, and AddSeatScore lets them through only while scoreTracking is on.
 */
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Common/ConfigTable.h"
#include "Game/Requests/TableSettings.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameUi.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Common/SmallHelpers.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Common/PieceGroup.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Games/Common/Mahjong/SeatInfoView.h"
#include "Game/Games/Common/Mahjong/TableHelpers.h"
#include "Game/Games/Common/Mahjong/TablePlugins.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Material.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using namespace table_texts;
    using System::String;

    namespace
    {
        // The loops over the table run over four slots whatever the number of players, so an empty
        // slot has to be tested before its player is used.
        constexpr int32_t kSlots = 4;
        constexpr int32_t kTurnFromRound = -1;
        constexpr int32_t kReadyIndicator = 1;
        constexpr int32_t kWildOptionShown = 1;
        constexpr int32_t kWildCodeShown = 1;
        constexpr int32_t kWildCodeSecond = 2;
        constexpr int32_t kStageDealt = 2;
        constexpr int32_t kStageWaiting = 100;
        constexpr int32_t kStageRefresh = 0;
        constexpr int32_t kStateAfterStage = 3;
        constexpr int32_t kPlayerKindSeat = 0;
        constexpr int32_t kTableStateKind = 3;
        constexpr int32_t kTableStateLeaving = 2;
        constexpr int32_t kExitLeaving = 2;
        constexpr int32_t kExitPlain = 1;
        constexpr int32_t kLobbyScene = 1;
        constexpr int32_t kLeaveBoxMode = 2;
        constexpr int32_t kNoCountdown = -1;
        // The refresh arguments RefreshBoard hands to every seat, in its order, then the melds.
        constexpr int32_t kBoardRefreshOrder[] = { 2, 5, 6, 0 };
        constexpr int32_t kMeldRefresh = 4;

        // The start date as yyyymmdd.
        int32_t DateNumber(const System::DateTime& date) { return date.get_Year() * 10000 + date.get_Month() * 100 + date.get_Day(); }

        // Does not test the session or the room; both callers ask UserIsSeated first.
        Ref<RoomInfo> CurrentRoom() { return RoomSession::get_Instance()->CurrentRoom; }

        bool UserIsSeated()
        {
            Ref<SessionController> session = SessionController::Instance;
            // A missing session counts as not seated, so callers need no test of their own.
            return session.Get() != nullptr && session->get_IsSeated();
        }
    }

    // [SECTION] Rebuilding and turns

    void MahjongTable::RebuildViews()
    {
        // Redraws the table from the round data alone, so it can follow a reset. The hub, scene,
        // board and seat views must exist, while the wild options and the codes may be missing.
        Ref<TableUiHub> hud = GetHud();
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<TileBoard> board = GetScene()->board;
        hud->seatViews->MarkDealer(round->get_BasePosition());
        hud->seatViews->RefreshIndicators();
        Ref<Array<int32_t>> codes = round->get_Codes();
        const bool noOptions = config.wildOptions.Get() == nullptr;
        const bool noCodes = codes.Get() == nullptr;
        MorvaEngine::Debug::Log(String::Concat(String::Concat(TableText(kRebuildLog), ToText(config.playerCount), TableText(kRebuildOptionsLog)),
                                               SwitchText(noOptions), TableText(kRebuildCodesLog), SwitchText(noCodes)));
        int32_t second = 0;
        // hasSecond tells a missing code from a real one; the display test below depends on that
        // difference.
        const bool hasSecond = TryCode(codes, 1, second);
        const bool optionShown = !noOptions && config.wildOptions->at(1) == kWildOptionShown;
        // A table with wild tiles shows the first of them. A table without them shows it only if
        // the option is on and the second code is not 1: option on with code 2 or with no code
        // shows the tile, option on with code 1 does not.
        if (!(HasNoWildTiles() && (!optionShown || (hasSecond && second == kWildCodeShown))))
            ShowWildTile(round->get_WildTiles()->at(0));
        int32_t rule = kNoWildRule;
        // Only a stage event on a table with wild tiles chooses a rule; otherwise kNoWildRule
        // stays. Second code 2 gives rule 2, code 0 gives 1 or 0 by the option, and any other
        // code, such as 1, gives kNoWildRule.
        if (!HasNoWildTiles() && CodeIs(codes, 0, kEventStage))
        {
            if (second == kWildCodeSecond)
                rule = kWildCodeSecond;
            else if (second != 0)
                rule = kNoWildRule;
            else
                rule = optionShown ? 1 : 0;
        }
        StartTurn(rule);
        // The cast compares the value as an unsigned byte, so a stored -1 would be compared as
        // 255. Without an acting tile the pointer is cleared, since there is no last discard to
        // point at.
        if (static_cast<uint8_t>(round->get_ActTile()) == kNoTile)
            board->PointAt(nullptr);
        else
            board->PointAtLastDiscard();
        // StartTurn may return before it marks the turn, so the mark is set here whatever the rule
        // was.
        MarkTurn(kTurnFromRound);
        FillWallSides();
        round->MarkDealtSlots();
        board->ShowBreakTiles(0);
        board->BindSeats();
        RefreshSeatInfo();
    }

    // Marks the turn, starts the clock and refreshes the panel, but only if two tests let it
    // through. Callers pass the rule that their stage stands for and need not check it themselves.
    void MahjongTable::StartTurn(int32_t rule)
    {
        // A replay that is still at index 0 starts no turn.
        if (replayMode != kReplayStopped && replayIndex == 0)
            return;
        // kWildRuleAny skips the comparison; any other value must equal GetWildRule(). A dice
        // stage asking for rule 0 on a table with rule 2 therefore changes nothing.
        if (rule != kWildRuleAny && rule != GetWildRule())
            return;
        MarkTurn(kTurnFromRound);
        Ref<TileBoard> board = GetScene()->board;
        board->SetClockActive(true);
        board->StartClock(GetRoundData()->get_ShortValue(), true);
        Ref<ActionPanel> panel = GetHud()->actionPanel;
        panel->Refresh();
        panel->RefreshMarks();
        // Set before the style is applied; ClearTableViews takes it back when the table is
        // emptied.
        styleLive = true;
        ApplyViewStyle();
    }

    // The code is the round's wild tile; the display shows the marker turned and its follower,
    // so it is handed the code before the wild one (the display's second number is the wild
    // tile again). A hub without the display (the board tints the wild tiles itself) shows none.
    void MahjongTable::ShowWildTile(int32_t code)
    {
        if (Ref<WildTileDisplay> display = GetHud()->wildTile; Object::op_Implicit(display))
            display->Show(SeatUtil::PrevTileCode(code));
    }

    // [SECTION] The end of a hand and the next

    void MahjongTable::RevealHandsAtEnd()
    {
        // Picking stops before the hands are opened. It stays off until something like
        // RestoreTable enables it again.
        pickEnabled = false;
        Ref<TileBoard> board = GetScene()->board;
        board->BindSeatRecords();
        for (int32_t position = 0; position < kSlots; ++position)
        {
            Ref<PieceGroupSet> seat = board->get_Seats()->at(position);
            // The wall is blanked for every seat, tilted ones included, because this loop stands
            // before the tilt test.
            for (Ref<PieceView> piece : *seat->groups->at(TileBoard::kWall)->pieces)
                piece->SetValue(PieceView::kNone);
            // A seat that is already tilted keeps its hand as it lies; restoring and tipping apply
            // to the others only.
            if (seat->tilted)
                continue;
            // The groups are restored before they are tipped, so the tip acts on the restored
            // pieces.
            board->RestoreGroup(TileBoard::kHand, position);
            board->RestoreGroup(TileBoard::kDrawn, position);
            seat->groups->at(TileBoard::kHand)->TipAll(true);
            seat->groups->at(TileBoard::kDrawn)->TipAll(true);
        }
    }

    void MahjongTable::ClearTableViews()
    {
        // Empties the views of a finished hand without touching the round data. The hub, board and
        // seatPanels must all exist, as nothing here is tested.
        Ref<TableUiHub> hud = GetHud();
        hud->seatViews->ResetOffset();
        styleLive = false;
        // Has to stand before ClearSeats further down: it looks for players in the slots and skips
        // empty ones, so their marks could no longer be found once the seats were cleared.
        ClearSeatReadyMarks();
        promptSwitch = false;
        hud->seatNumbers->ShowAt(NumberRow::kHideAll, NumberRow::kHideAll);
        Ref<TileBoard> board = GetScene()->board;
        board->SetClockActive(false);
        board->SetExtraRenderers(false);
        board->PointAt(nullptr);
        seatPanels->ClearSeats();
        SetQuickBarVisible(false);
        hud->actionPanel->Refresh();
        board->ReleaseEffects();
    }

    void MahjongTable::ClearSeatReadyMarks()
    {
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (seatPanels->seats->at(slot).Get() != nullptr)
                SetSeatIndicator(slot, kReadyIndicator, false);
    }

    // Hides the options, every item of the panel and the seat numbers, but not the extra object,
    // which HideActionExtra handles separately. ResetForNewHand uses it while clearing the last
    // hand.
    void MahjongTable::HideActionItems()
    {
        Ref<TableUiHub> hud = GetHud();
        Ref<ActionPanel> panel = hud->actionPanel;
        panel->HideOptions();
        for (int32_t i = 0; i < panel->items->get_Length(); ++i)
            panel->items->at(i)->SetActive(false);
        hud->seatNumbers->ShowAt(NumberRow::kHideAll, NumberRow::kHideAll);
    }

    void MahjongTable::HideActionExtra() { GetHud()->actionPanel->extra->SetActive(false); }

    void MahjongTable::RefreshBoard()
    {
        Ref<TileBoard> board = GetScene()->board;
        for (int32_t argument : kBoardRefreshOrder)
            board->RefreshAll(argument);
        // The tint follows the refreshes of the other groups, and the melds are refreshed after
        // it, so moving this line changes which pieces are redrawn after being tinted.
        board->TintWild(GetRoundData()->get_WildTiles(), true);
        board->RefreshAll(kMeldRefresh);
    }

    void MahjongTable::FinishResult()
    {
        // If tiles were saved, they go back into the round first and the board is redrawn from
        // them. Without saved tiles the round stays as it is.
        if (savedSeatTiles.Get() != nullptr)
        {
            GetRoundData()->set_SeatTiles(Cast<Array<Ref<SeatTiles>>>(savedSeatTiles));
            RefreshBoard();
        }
        StopAllCoroutines();
        // The flag is set after the table's coroutines were stopped, so none of them can still
        // change the result. A routine of this table waiting for the flag would be stopped before
        // it could see it.
        resultDone->done = true;
    }

    void MahjongTable::ClearWallSegments()
    {
        // Overwrites the segments in the round data itself, not just on the board, so later
        // redraws find them empty as well.
        Ref<Array<Ref<SeatTiles>>> positions = GetRoundData()->get_SeatTiles();
        for (int32_t p = 0; p < positions->get_Length(); ++p)
        {
            Ref<Array<int8_t>> segment = positions->at(p)->wallSegment;
            // The null test sits in the loop condition, so a position without a segment is passed
            // over.
            for (int32_t i = 0; segment.Get() != nullptr && i < segment->get_Length(); ++i)
                segment->at(i) = static_cast<int8_t>(SeatTiles::kNoTile);
        }
        GetScene()->board->RefreshAll(TileBoard::kRefreshWall);
    }

    void MahjongTable::LayDownSeats(bool down)
    {
        Ref<TileBoard> board = GetScene()->board;
        for (int32_t slot = 0; slot < kSlots; ++slot)
        {
            Ref<SeatPlayer> player = seatPanels->seats->at(slot);
            // The board is given the player's own slot, not the loop index. Slot 0 is left out, so
            // its tiles keep their position for both values of down.
            if (player.Get() != nullptr && player->get_slot() != 0)
                board->SetSeatLaidDown(player->get_slot(), down);
        }
    }

    // [SECTION] The seat panel set

    void MahjongTable::InitSeatPanels(bool refresh)
    {
        // Replaces any earlier set, so references to the old seats must not be used after this
        // call.
        seatPanels = New<TileSeatBoard>();
        MorvaEngine::Debug::Log(TableText(kSeatPanelsLog));
        seatPanels->wallFlag = true;
        // A replay takes the player count from the table's config, a live table from the new set.
        // SeatUtil gets the count before the seats are built.
        const int32_t players = replayMode != kReplayStopped ? config.playerCount : seatPanels->GetPlayerCount();
        SeatUtil::set_playerCount(players);
        OnPlayerCountSet();
        Ref<MahjongTable> self(this);
        // The callbacks are connected before BuildSeats, so whatever the set reports while it
        // builds already reaches the table. Each one holds a reference to the table and keeps it
        // alive as long as the set keeps the callback.
        seatPanels->onSeatSwitch = TileSeatBoard::SwitchCallback::Create([self](int32_t slot, int32_t code, bool on) {
            self->SetSeatIndicator(slot, code, on);
        });
        seatPanels->onSeatValue = TileSeatBoard::ValueCallback::Create([self](int32_t slot, int32_t code, int32_t value) {
            self->OnSeatNumber(slot, code, value);
        });
        seatPanels->onSeatText = TileSeatBoard::TextCallback::Create([self](int32_t slot, int32_t code, Ref<String> text) {
            self->OnSeatText(slot, code, text);
        });
        seatPanels->BuildSeats(mySeat);
        bool anyPlayer = false;
        for (int32_t slot = 0; slot < seatPanels->seats->get_Length(); ++slot)
            anyPlayer = anyPlayer || seatPanels->seats->at(slot).Get() != nullptr;
        // With no player in any slot there is nothing to show: the seat info is not refreshed and
        // the wall cells are not reset.
        if (!anyPlayer)
            return;
        if (refresh)
            RefreshSeatInfo();
        ResetWallCells();
    }

    void MahjongTable::RefreshSeatInfo() { GetHud()->seatViews->BindAll(); }

    void MahjongTable::OnSeatText(int32_t slot, int32_t code, Ref<String> text)
    {
        // Slot 4 and above is logged and dropped, while a negative slot is dropped below without a
        // log line.
        if (slot > 3)
        {
            MorvaEngine::Debug::LogError(String::Concat(TableText(kSeatSlotLog), ToText(slot)));
            return;
        }
        if (code != SeatPlayer::kCodeNickname || slot < 0)
            return;
        Ref<SeatInfoList> list = GetHud()->seatViews;
        // The list can be missing, not yet filled or shorter than the slots, so each level is
        // tested before the name is set.
        if (MorvaEngine::Object::op_Implicit(list) && list->views.Get() != nullptr && slot < list->views->get_Length() &&
            MorvaEngine::Object::op_Implicit(list->views->at(slot)))
            list->views->at(slot)->SetName(text);
    }

    // Receives the number changes of the seat set and passes each code to the part of the seat
    // view that shows it; unknown codes are ignored.
    void MahjongTable::OnSeatNumber(int32_t slot, int32_t code, int32_t value)
    {
        if (slot > 3)
            MorvaEngine::Debug::LogError(String::Concat(TableText(kSeatSlotLog), ToText(slot)));
        Ref<SeatInfoList> list = GetHud()->seatViews;
        switch (code)
        {
            case SeatPlayer::kCodeSlotValue:
                list->views->at(slot)->SetSlotValue(value);
                break;
            case SeatPlayer::kCodeUserId:
                // A new user affects more than one view: the room markers of the whole list are
                // refreshed, then the slot is bound to its player again.
                list->RefreshRoomMarkers();
                list->views->at(slot)->Bind(seatPanels->seats->at(slot));
                break;
            case SeatPlayer::kCodeCoins:
                // The reported value is not used; RefreshSeatCoins reads the score from the
                // player.
                RefreshSeatCoins(slot);
                break;
            case SeatPlayer::kCodeHandScore:
                list->views->at(slot)->SetHandScore(value);
                // A changed hand score also redraws the coin text, because that text comes from
                // the player's GetScore and not from the value passed in.
                RefreshSeatCoins(slot);
                break;
            default:
                break;
        }
    }

    // The slot must hold a player and have a view; neither is tested here.
    void MahjongTable::RefreshSeatCoins(int32_t slot)
    {
        GetHud()->seatViews->views->at(slot)->SetCoinText(seatPanels->seats->at(slot)->GetScore());
    }

    // [SECTION] Seat scores

    int32_t MahjongTable::ClearSeatScores()
    {
        // A seat count value of 0 leaves the scores alone, any other sets them to 0. The value is
        // returned in both cases, so the caller can tell which happened. Unlike AddSeatScore, this
        // does not ask scoreTracking.
        const int32_t value = GetSeatCountValue();
        if (value != 0)
            for (int32_t slot = 0; slot < kSlots; ++slot)
                if (Ref<SeatPlayer> player = seatPanels->seats->at(slot))
                    player->SetHandScore(0);
        return value;
    }

    // With add set the value is a change, otherwise the new total: from a hand score of 30, -8
    // gives 22 when added and -8 when set. An empty slot is ignored, but the slot number itself
    // must be in range.
    void MahjongTable::AddSeatScore(bool add, int32_t slot, int32_t value)
    {
        if (!scoreTracking)
            return;
        Ref<SeatPlayer> player = seatPanels->seats->at(slot);
        if (player.Get() != nullptr)
            player->SetHandScore(add ? player->get_handScore() + value : value);
    }

    void MahjongTable::SetSeatScores(bool add, Ref<Array<int32_t>> values)
    {
        if (!scoreTracking)
            return;
        // Reads four entries even with fewer players, so the array needs at least four; entries of
        // empty slots are read and then ignored.
        for (int32_t slot = 0; slot < kSlots; ++slot)
            AddSeatScore(add, slot, values->at(slot));
    }

    void MahjongTable::set_ScoreTracking(bool on)
    {
        scoreTracking = on;
        // The hook runs on every call that passes true, even if tracking was already on, and never
        // when it is switched off.
        if (on)
            OnScoreTrackingOn();
    }

    void MahjongTable::ShowSeatResults()
    {
        Ref<TableEffects> effects = GetHud()->effects;
        for (int32_t slot = 0; slot < kSlots; ++slot)
        {
            if (seatPanels->seats->at(slot).Get() == nullptr)
                continue;
            // GetSeatResultA takes this variable along with the slot and can fill it, so it has to
            // be called before the label is shown. Starting at 0 for each seat keeps one seat's
            // value from leaking into the next.
            int32_t value = 0;
            const int32_t a = GetSeatResultA(slot, value);
            const int32_t b = GetSeatResultB(slot);
            effects->ShowScoreLabel(slot, a, b, value);
        }
    }

    void MahjongTable::HideSeatResults()
    {
        Ref<TableEffects> effects = GetHud()->effects;
        // Skips the same empty slots as ShowSeatResults. A player who has left the seat in between
        // is skipped too, so hide the labels before the seats are cleared.
        for (int32_t slot = 0; slot < kSlots; ++slot)
            if (seatPanels->seats->at(slot).Get() != nullptr)
                effects->HideScoreLabel(slot);
    }

    // [SECTION] Small views

    void MahjongTable::ShowHudNumber(int32_t index)
    {
        if (!GetSettings()->firstSwitch)
            return;
        // The tile goes to the display as an unsigned byte, so a stored -1 would arrive as 255 and
        // not as a negative number.
        GetHud()->seatNumbers->ShowAt(index, static_cast<uint8_t>(GetRoundData()->get_ActTile()));
    }

    // The text holds an index, not the words to show: "3" shows the fourth entry of variantTexts.
    // Text that is not a number is ignored.
    void MahjongTable::ShowTextByIndex(Ref<String> text)
    {
        int32_t index = 0;
        // The index comes from the server: one past the variant's phrases selects nothing.
        if (!System::TryParse<int32_t>(text, index) || index < 0 || index >= PhraseCount() || index >= variantTexts->get_Length())
            return;
        TableEffects::ShowNotice(variantTexts->at(index));
    }

    void MahjongTable::SetPanelSwitch(bool on)
    {
        panelSwitch = on;
        Ref<Array<Ref<MorvaEngine::GameObject>>> pair = GetHud()->panelPair;
        // Exactly one of the pair is active afterwards: entry 1 when on, entry 0 when off.
        pair->at(0)->SetActive(!on);
        pair->at(1)->SetActive(on);
    }

    void MahjongTable::CycleColor()
    {
        Ref<TableScene> scene = GetScene();
        // Steps through the scene's colours and wraps around: with three colours index 2 is
        // followed by 0. The scene needs at least one colour, as entry 0 is read after the wrap.
        colorIndex += 1;
        if (colorIndex >= scene->colors->get_Length())
            colorIndex = 0;
        scene->material->SetColor(TableText(kTableColorProperty), scene->colors->at(colorIndex));
    }

    Ref<String> MahjongTable::SwitchText(bool on) { return TableText(on ? kTrueText : kFalseText); }

    void MahjongTable::OnNamedNotice(Ref<MorvaEngine::Object> named)
    {
        // The object is recognised by its name alone, so renaming it in the scene silences the
        // notice.
        if (String::op_Equality(named->get_name(), TableText(kNamedNoticeName)))
            TableEffects::ShowNotice(TableText(kNamedNoticeText));
    }

    // [SECTION] Room stages and placing

    void MahjongTable::OnRoomStage(int32_t stage)
    {
        if (stage == kStageDealt)
        {
            LevelLog::Info(TableText(kStageDealtLog));
            // The state is set before ResetTable runs, so the reset already sees the table in its
            // new state.
            tableState = kStateAfterStage;
            ResetTable();
        }
        else if (stage == kStageWaiting)
        {
            SetWaiting(true);
            LevelLog::Info(TableText(kStageWaitingLog));
        }
        else if (stage == kStageRefresh && isPlaying)
        {
            // Reached only while a hand is being played; at other times stage 0 is ignored, like
            // the stages not named here. The set is refreshed before the views that are bound to
            // it.
            seatPanels->RefreshSeats();
            RefreshSeatInfo();
        }
    }

    // Calls OnNotPlaced when a placing is still awaited or the own player has no seat number,
    // which shows as a negative value. Nothing happens without a current game or when the caller
    // asks to skip.
    void MahjongTable::CheckPlaced(bool skip)
    {
        if (TileGameBase::get_Current().Get() == nullptr || skip)
            return;
        if (!awaitingPlace && GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kPlayerKindSeat) >= 0)
            return;
        // Cleared before the call, so one awaited placing is reported once; a later check depends
        // on the seat number alone.
        awaitingPlace = false;
        OnNotPlaced();
    }

    // [SECTION] The room file and leaving

    Ref<String> MahjongTable::GetRoomFilePath()
    {
        return String::Concat(MorvaEngine::Application::get_persistentDataPath(), TableText(kRoomFileName));
    }

    Ref<String> MahjongTable::RoomProgressKey(Ref<RoomInfo> room)
    {
        // The start date joins the number so that a room number used again on another day gets its
        // own key. Month and day take two digits each: month 4 and day 7 add 407 to the year times
        // 10000.
        return String::Concat(room->RoomNumber, ToText(DateNumber(room->StartTime)));
    }

    // Writes the finished rounds of the current room under its key. Nothing is written unless the
    // user is seated, which also has to hold before CurrentRoom is read.
    void MahjongTable::SaveRoomProgress()
    {
        if (!UserIsSeated())
            return;
        try
        {
            Ref<RoomInfo> room = CurrentRoom();
            Ref<String> key = RoomProgressKey(room);
            Ref<String> count = ToText(room->FinishedRounds);
            bool unread = false;
            // The file is read only on the first save; later saves work on the table kept in
            // roomSettings.
            if (roomSettings.Get() == nullptr)
            {
                roomSettings = New<ConfigTable>();
                unread = !roomSettings->Load(GetRoomFilePath(), true);
            }
            // If the file could not be loaded there is no old line to compare with, so the first
            // line is added directly.
            if (unread)
                roomSettings->AddLine(String::Concat(key, TableText(kRoomFileSeparator), count));
            else
            {
                // One room per file: a key the file lacks is a new room. A file read from
                // disk gets the same rule, so the new room's line replaces the last one.
                if (String::IsNullOrEmpty(roomSettings->GetValue(key)))
                    roomSettings->Clear();
                // Either replaces the count of the same room or, after the clearing above, starts
                // the new room's entry.
                roomSettings->SetValue(key, count);
            }
            roomSettings->Save(GetRoomFilePath());
            LevelLog::Info(String::Concat(TableText(kRoomSavedLog), roomSettings->GetValue(key)));
            // Set only after the file was saved; an exception on the way skips it.
            ResumeState::get_Instance()->Busy = true;
        }
        catch (const QuoraxExceptionWrapper& raised)
        {
            // A failed save is logged and goes no further, so it does not interrupt the table.
            LevelLog::Error(String::Concat(TableText(kRoomSaveFailedLog), raised.Exception()->get_Message()));
        }
    }

    // Takes the first case that fits: replay, seated in a room, hand in progress, plain exit. The
    // message box cases return without leaving by themselves.
    void MahjongTable::LeaveTable()
    {
        using namespace app_texts;
        if (replayMode != kReplayStopped)
        {
            RequestApi::get_Instance()->ChangeScene(kLobbyScene, -1);
            return;
        }
        Ref<RequestApi> api = RequestApi::get_Instance();
        if (api->get_CurrentTable().Get() != nullptr)
        {
            if (UserIsSeated())
            {
                Ref<RoomInfo> room = CurrentRoom();
                // A room that has not finished a round, has RoomValueA 0 and has not expired gets
                // its own question. The owner sees different words from the other players,
                // provided RoomValueB is 0.
                if (room->FinishedRounds == 0 && room->RoomValueA == 0 && !SessionController::IsRoomExpired())
                {
                    const bool owner = room->RoomValueB == 0 && room->OwnerId == api->get_UserId();
                    GameUi::ShowMessageBox(TableText(kBoxKeys[kKeyLeave]), TableText(owner ? kLeaveTitleA : kLeaveTitleB),
                                           TableText(owner ? kLeaveTextA : kLeaveTextB), kNoCountdown, kLeaveBoxMode, nullptr);
                    return;
                }
                // Once all rounds are finished the call ends without a box or an exit: 4 of 4
                // returns here, 2 of 4 goes on to the box below.
                if (room->FinishedRounds == room->Rules->TotalRounds)
                    return;
                // This call takes the mode before the countdown, the GameUi one the countdown
                // before the mode. Both are plain numbers, so swapping them would still compile.
                GameUtil::ShowMessageBox(TableText(kBoxKeys[kKeyTableReply]), TableText(kLeaveTitleC), TableText(kLeaveTextC), kLeaveBoxMode,
                                         kNoCountdown, nullptr);
                return;
            }
            if (isPlaying)
            {
                GameUi::ShowMessageBox(TableText(kBoxKeys[kKeyLeave]), TableText(kLeaveTitleD), TableText(kLeaveTextD), kNoCountdown, kLeaveBoxMode,
                                       nullptr);
                return;
            }
        }
        // Reached without a current table, or at one where the user is not seated and no hand is
        // running. A state of 2 gives exit code 2, every other state exit code 1.
        const int32_t state = GameBase::GetPlayerNumber(GameBase::GetMyPlayerId(), kTableStateKind);
        GameBase::HandleExitCode(state == kTableStateLeaving ? kExitLeaving : kExitPlain);
    }
}
