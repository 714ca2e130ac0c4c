// MahjongTable: the coroutines that put the table into a known state: the stage events of a
// hand, the restart with score tracking, the clearing before a new hand and the rebuild after
// a snapshot or restart. A stage event shorter than its stage code counts as an unknown
// stage; steps whose board, panel or seat set is missing are skipped.
#include "Game/Games/Common/Mahjong/MahjongTable.h"

#include "Game/Session/GameBase.h"
#include "Game/Common/PieceGroupSet.h"
#include "Game/Common/SeatTiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Common/Mahjong/TileBoard.h"
#include "Game/Games/Common/Mahjong/SeatPlayer.h"
#include "Game/Games/Common/Mahjong/TableSupport.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Games/Common/Mahjong/TableChatMenu.h"
#include "Game/Games/Common/Mahjong/TableUiHub.h"
#include "Game/Games/Common/Mahjong/ActionPanel.h"
#include "Game/Games/Common/Mahjong/TableSound.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Games/Common/Mahjong/TileGameBase.h"
#include "Game/Games/Common/Mahjong/TileSeatBoard.h"
#include "Game/Common/MahjongRoundState.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::Collections::IEnumerator;
    using System::String;
    using namespace table_texts;

    namespace
    {
        // Only RestoreTable uses this, for the true or false text of a log line; no branch depends
        // on it.
        constexpr int32_t kPlayerStateCheck = 4;
        constexpr int32_t kSeatGroupShown = 1;  // the second group of every seat's pieces
        constexpr int32_t kBreakThrow = 2;      // the dice table's row of the wall-break throw

        Ref<ActionPanel> PanelOf(Ref<TableUiHub> hud)
        {
            // An empty result stands for a missing hub, and the hub's own panel reference may be
            // empty too, so callers test what they get before using it.
            return MorvaEngine::Object::op_Implicit(hud) ? hud->actionPanel : Ref<ActionPanel>();
        }

        void HidePanelOptions(Ref<TableUiHub> hud)
        {
            if (Ref<ActionPanel> panel = PanelOf(hud); MorvaEngine::Object::op_Implicit(panel))
                panel->HideOptions();
        }

        Ref<String> BoolText(bool value) { return TableText(value ? kTrueText : kFalseText); }
    }

    // States count from 1 while the name table counts from 0, so state 1 reads entry 0. Zero,
    // negative states and states past the table's end give the kPhaseOther text instead of reading
    // outside the array.
    Ref<String> MahjongTable::PhaseName(int32_t state)
    {
        constexpr int32_t count = (int32_t)(sizeof(kPhaseNames) / sizeof(kPhaseNames[0]));
        return TableText(state >= 1 && state <= count ? kPhaseNames[state - 1] : kPhaseOther);
    }

    Ref<IEnumerator> MahjongTable::PlayHandOpening(Ref<HandRecord> record, int32_t mode)
    {
        (void)record, (void)mode;
        // The co_return is what makes this function a coroutine: it ends without a step, yet
        // PlayHandRecord still gets an enumerator to wait on.
        co_return;
    }

    Ref<IEnumerator> MahjongTable::PlaySeatRecords(Ref<System::Object> records, bool flag)
    {
        (void)records, (void)flag;
        co_return;
    }

    // Passing no round means the table's current one. The record is built from the round's codes
    // as seen from viewSeat, and the routine ends only when PlayHandOpening has ended.
    Ref<IEnumerator> MahjongTable::PlayHandRecord(Ref<MahjongRoundState> round)
    {
        // The coroutine frame keeps only the raw this pointer; this local reference holds the
        // table while the routine is suspended between yields. The other coroutines of the table
        // begin the same way.
        Ref<MahjongTable> self(this);
        if (round.Get() == nullptr)
            round = GetRoundData();
        Ref<HandRecord> record = New<HandRecord>(round->get_Codes(), viewSeat);
        co_yield StartCoroutine(PlayHandOpening(record, kOpeningMode));
    }

    // Reads the stage from entry 1 of the round's codes and runs that stage's steps. Each yielded
    // coroutine has to finish before the next step begins, so the order within a case is the order
    // the players see.
    Ref<IEnumerator> MahjongTable::PlayStage()
    {
        Ref<MahjongTable> self(this);
        HidePanelOptions(GetHud());
        Ref<MahjongRoundState> round = GetRoundData();
        Ref<Array<int32_t>> codes = round->get_Codes();
        int32_t stage = kStageUnknown;
        // The value is set again after a failed read, so whatever TryCode leaves in it cannot pick
        // a case; the default case then runs.
        if (!TryCode(codes, 1, stage))
            stage = kStageUnknown;
        switch (stage)
        {
        case kStageDice:
        {
            Ref<TileBoard> board = GetBoard();
            // Only the first break code goes to the board, and it has to be there before the dice
            // are rolled and the wall break is revealed. Without a code the board keeps the wall
            // code it has.
            if (Ref<Array<uint8_t>> breakCodes = GetShownSpecialTiles(); board.Get() != nullptr && breakCodes.Get() != nullptr && breakCodes->get_Length() > 0)
                board->SetWallCode(round->GetTailPosition(), breakCodes->at(0));
            co_yield StartCoroutine(AwaitDiceThrow(round->get_BasePosition()));
            if (board.Get() != nullptr)
            {
                Ref<Array<int32_t>> third = round->GetDiceMatrix()->at(kBreakThrow);
                // The row is copied, so the board works on an array of its own and cannot change
                // the round's dice matrix through it.
                Ref<Array<int32_t>> values = Array<int32_t>::New(third->get_Length());
                for (int32_t i = 0; i < third->get_Length(); ++i)
                    values->at(i) = third->at(i);
                co_yield board->StartCoroutine(board->RollDice(values, round->get_BasePosition()));
            }
            co_yield StartCoroutine(RevealWallBreak());
            // Option 1 at entry 1 asks for rule 1, any other value for rule 0. StartTurn compares
            // this with GetWildRule() and returns without starting the clock if they differ.
            StartTurn(config.wildOptions->at(1) == 1 ? 1 : 0);
            // The board is looked up again because the steps above ran over several frames, so the
            // reference taken before them may no longer be the scene's board.
            if (Ref<TileBoard> board = GetScene().Get() != nullptr ? GetScene()->board : Ref<TileBoard>(); MorvaEngine::Object::op_Implicit(board))
            {
                board->RefreshAll(2);
                board->RefreshAll(0);
                board->TintWildForKind(GetGameKind(), round->get_WildTiles());
            }
            co_return;
        }
        case kStageRecord:
            // The extra wait applies only to tables whose first rule byte is 1; the others go
            // straight to the record.
            if (config.ruleBytes->at(0) == 1)
                co_yield New<MorvaEngine::WaitForSeconds>(kRecordDelay);
            co_yield StartCoroutine(PlayHandRecord(round));
            co_return;
        case kStageIndicator:
            if (Ref<TileBoard> board = GetBoard(); board.Get() != nullptr)
                co_yield board->StartCoroutine(board->RevealIndicator());
            co_yield StartCoroutine(PlayHandRecord(round));
            // The turn starts after the indicator and the record have both been played. With rule
            // 2 it passes the rule check of a table whose GetWildRule() gives 2.
            StartTurn(2);
            co_return;
        case 3:
        case 4:
        case 6:
        case 7:
        case 8:
        case 9:
            // These stages play nothing here. Their codes are parked in stageCodes, and
            // RestoreTable drops them, so a stage from before a restore does not outlive it.
            stageCodes = codes;
            co_return;
        case kStageRestart:
            // The callback gets false before the reset and true after it, ahead of the deal. It is
            // tested again the second time because it may have been removed while RestartHand was
            // running.
            if (onRestartPhase.Get() != nullptr)
                onRestartPhase->Invoke(false);
            co_yield StartCoroutine(RestartHand());
            if (onRestartPhase.Get() != nullptr)
                onRestartPhase->Invoke(true);
            co_yield StartCoroutine(PlayDeal());
            co_return;
        default:
            // An unknown stage is logged but still plays the hand record, so a short or new event
            // does not leave the table without its opening.
            LevelLog::Error(String::Concat(TableText(kUnknownStageLog), ToText(stage)));
            co_yield StartCoroutine(PlayHandRecord(round));
            co_return;
        }
    }

    // The first yield puts the whole setup one frame after the start. The areas, the board and the
    // label are set up in any case; the settings, recorded hand and restart check need a current
    // game.
    Ref<IEnumerator> MahjongTable::StartTableLate()
    {
        Ref<MahjongTable> self(this);
        co_yield nullptr;
        ShowBubbleAreas();
        WireBoard();
        LevelLog::Info(TableText(kLateStartLog));
        const bool resuming = ResumeState::get_Instance()->isPlayback;
        if (TileGameBase::get_Current().Get() != nullptr)
        {
            // Voice is wired only when there is a table value, and the chat input is switched on
            // or off by the same test.
            const bool atTable = GameBase::HasTableValue();
            if (atTable)
                WireVoice();
            LoadSettings();
            ApplyViewStyleButton();
            if (Ref<TableChatMenu> menu = GetChatMenu(); menu.Get() != nullptr)
                menu->set_InputEnabled(atTable);
            if (resuming)
                StartRecordedHand();
            CheckRoomRestart();
        }
        ShowBoardLabel();
    }

    Ref<IEnumerator> MahjongTable::RestartHand()
    {
        Ref<MahjongTable> self(this);
        // Tracking goes on before the reset, because AddSeatScore and SetSeatScores drop their
        // values while it is off.
        scoreTracking = true;
        OnScoreTrackingOn();
        co_yield StartCoroutine(ResetForNewHand());
        CycleColor();
    }

    // RestartHand and RestoreTable share this reset. The bare yields spread the work over several
    // frames, so a caller must wait for the whole routine before it builds on the cleared state.
    Ref<IEnumerator> MahjongTable::ResetForNewHand()
    {
        Ref<MahjongTable> self(this);
        Ref<TileBoard> board = GetScene().Get() != nullptr ? GetScene()->board : Ref<TileBoard>();
        const bool hasBoard = MorvaEngine::Object::op_Implicit(board);
        // A new hand has new dice: the wall positions drawn from the last ones go.
        GetRoundData()->ClearDerived();
        if (hasBoard)
            board->ClearBreakPieces();
        resultShown = false;
        LevelLog::Info(TableText(kNewHandLog));
        // The end of the hand is recorded twice, in SeatUtil and in the table's own field; both
        // have to be cleared together or the two would disagree.
        SeatUtil::set_handEnded(false);
        handEnded = false;
        discardSent = false;
        if (Ref<TableUiHub> hud = GetHud(); MorvaEngine::Object::op_Implicit(hud) && MorvaEngine::Object::op_Implicit(hud->newHandHidden))
            hud->newHandHidden->SetActive(false);
        isPlaying = true;
        if (seatPanels.Get() != nullptr && seatPanels->seats.Get() != nullptr)
            for (Ref<SeatPlayer> player : *seatPanels->seats)
                if (player.Get() != nullptr)
                    player->Refresh();
        if (hasBoard)
        {
            board->SetExtraRenderers(true);
            // The pieces are built first and the groups are switched on in a later frame, so the
            // loop below works on the finished build.
            co_yield StartCoroutine(board->BuildFlow());
        }
        co_yield nullptr;
        if (hasBoard)
            for (Ref<PieceGroupSet> set : *board->get_Seats())
                if (Ref<PieceGroup> group = set->groups->at(kSeatGroupShown); MorvaEngine::Object::op_Implicit(group))
                    group->get_gameObject()->SetActive(true);
        co_yield nullptr;
        HideActionItems();
        co_yield nullptr;
        // A set wallFlag keeps the wall segments. InitSeatPanels sets it, while the playback path
        // of RestoreTable clears it; a missing panel set counts as a cleared flag.
        if (seatPanels.Get() == nullptr || !seatPanels->wallFlag)
            ClearWallSegments();
        co_yield nullptr;
        if (seatPanels.Get() != nullptr)
            resultPlayers = seatPanels->Snapshot();
        co_yield nullptr;
        co_yield nullptr;
        if (Ref<TableSound> sound = GetSound(); sound.Get() != nullptr)
            sound->PlayMusic(kResumeMusic);
    }

    // Runs the same reset as a new hand, then puts the running hand back from the round data:
    // drawn tile, turn mark, views, melds. The state moves to kStateDealt only at the very end.
    Ref<IEnumerator> MahjongTable::RestoreTable()
    {
        Ref<MahjongTable> self(this);
        stageCodes = nullptr;
        const int32_t playerState = RequestApi::get_Instance()->get_MyPlayer()->Kind;
        LevelLog::Info(String::Concat(TableText(kRestoreStateLog), BoolText(playerState == kPlayerStateCheck)));
        LevelLog::Info(String::Concat(TableText(kRestorePhaseLog), PhaseName(tableState)));
        co_yield nullptr;

        HidePanelOptions(GetHud());
        co_yield nullptr;

        co_yield StartCoroutine(ResetForNewHand());

        Ref<TileBoard> board = GetScene().Get() != nullptr ? GetScene()->board : Ref<TileBoard>();
        const bool hasBoard = MorvaEngine::Object::op_Implicit(board);
        if (hasBoard && MorvaEngine::Object::op_Implicit(board->labelText) && GameBase::get_Current().Get() != nullptr)
            board->labelText->set_text(String::Concat(TableText(kRestoreLabel), ToText(GameBase::GetMySeatValue())));
        if (Ref<ActionPanel> panel = PanelOf(GetHud()); MorvaEngine::Object::op_Implicit(panel))
            panel->HideAll();  // no claim, option or countdown of the state before survives
        const int32_t turn = GetRoundData()->get_TurnPosition();
        // Read as a signed byte, 0 and values such as 0xFF, which becomes -1, both mean that no
        // drawn tile is recorded; the first hand tile then takes that place. A negative turn names
        // no position and is skipped before the tiles are looked up.
        if (turn >= 0 && (int8_t)PositionTiles(turn)->drawnTile <= 0)
            TakeFirstAsDrawn(turn);
        Ref<ResumeState> resume = ResumeState::get_Instance();
        if (resume.Get() != nullptr)
        {
            LevelLog::Info(String::Concat(TableText(kRestoreResumeLog), BoolText(resume->Busy)));
            // Only a live table announces its seat; playback sends nothing. The action carries the
            // seat scaled for the mode, while the log shows the unscaled viewSeat.
            if (!resume->isPlayback)
            {
                Ref<Array<int32_t>> action = Array<int32_t>::New(2);
                action->at(0) = kSeatAction;
                action->at(1) = SeatUtil::ScaleForMode(viewSeat);
                SendAction(action);
                LevelLog::Info(String::Concat(TableText(kRestoreSeatLog), ToText(viewSeat)));
            }
        }
        co_yield nullptr;

        MarkTurn(kTurnFromRound);
        co_yield nullptr;

        const bool resuming = resume.Get() != nullptr && resume->isPlayback;
        // RevealHandsAtEnd switches picking off at the end of a hand, so a restored hand has to
        // switch it on again.
        pickEnabled = true;
        RebuildViews();
        if (resuming)
        {
            // Dropping the flag keeps a later ResetForNewHand from preserving the segments. They
            // are emptied here directly, since the reset above may have kept them, and then the
            // seats outside slot 0 are laid down.
            if (seatPanels.Get() != nullptr)
                seatPanels->wallFlag = false;
            ClearWallSegments();
            LayDownSeats(true);
        }
        co_yield nullptr;

        ShiftHandForMelds();
        if (hasBoard)
        {
            if (GetGameKind() == kKindWildsB)
                board->MarkWildTiles();
            // The cast gives an empty reference when the marker is no Behaviour, and the step is
            // then skipped.
            if (Ref<MorvaEngine::Behaviour> marker = As<MorvaEngine::Behaviour>(board->breakMarker); MorvaEngine::Object::op_Implicit(marker))
                marker->set_enabled(false);
        }
        // The notice belongs to kStateSnapshot and the state right after it. The test must come
        // before the assignment below, which overwrites the state it reads.
        if (tableState == kStateSnapshot || tableState == kStateSnapshot + 1)
            NoticeService::get_Instance()->Show(TableText(kRestoredNotice));
        tableState = kStateDealt;
    }
}
