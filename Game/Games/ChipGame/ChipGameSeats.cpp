// The chip-betting rules' seats and players: the seat refresh, the seat marks, the table
// reset, the settlement and the round's end, the showcase of a shown hand, the seat cameras
// and the table texts.
#include "Game/Games/ChipGame/ChipGameRules.h"

#include <utility>

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipGameView.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/TableViewBase.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using System::String;

    namespace chip_game_seats
    {
        using namespace scene;
        constexpr int32_t kTimeDivisor = 900;
        constexpr float kCameraBack = -1.0f;
        constexpr float kCameraFront = 1.0f;
        // Each view position owns two neighbouring entries of the tags array, so position 3 uses
        // entries 4 and 5. The stride here must match the order in which the view's seat item grid
        // is filled.
        constexpr int32_t kTagItems = 2;

        Ref<String> SeatText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        // A missing controller counts as not seated; the null check has to stay on the left
        // because the right side goes through the pointer.
        bool IsSeatedAtTable()
        {
            Ref<SessionController> controller = SessionController::Instance;
            return controller.Get() != nullptr && controller->get_IsSeated();
        }

        // Part n of a text split at the separator as a number, or the fallback.
        int32_t PartNumber(const Ref<Array<Ref<String>>>& parts, int32_t n, int32_t fallback)
        {
            // Only the upper end is checked, so n must not be negative. The fallback covers a text
            // with too few parts and is also handed on to the parser.
            return n < parts->get_Length() ? GameUtil::ParseIntOr(parts->at(n), fallback) : fallback;
        }

        // Accepts only the characters 0 to 9: null, empty, "-1" and "3 " all give false.
        // TableTextLine relies on this before it puts part of a received text into a clip name.
        // Length is not limited.
        bool IsDecimal(const Ref<String>& text)
        {
            if (String::IsNullOrEmpty(text))
                return false;
            for (int32_t i = 0; i < text->get_Length(); ++i)
                if (text->get_Chars(i) < u'0' || text->get_Chars(i) > u'9')
                    return false;
            return true;
        }
    }

    using namespace chip_game_seats;
    using namespace scene;

    // Every caller may pass an object that was never set or is already gone; such a call does
    // nothing.
    void ChipGameRules::SetObjectActive(ObjectRef object, bool show)
    {
        if (Alive(object))
            object->SetActive(show);
    }

    // Takes a zero-based room seat, not a view position. The result is 0 when there is no room, no
    // finished round, no score list, or a list too short for the seat, so callers can add or store
    // it without a check.
    int32_t ChipGameRules::LastRoundScore(int32_t seatIndex)
    {
        Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
        if (room.Get() == nullptr || room->Rounds.Get() == nullptr || room->Rounds->get_Count() == 0)
            return 0;
        // The newest round is the last entry of the list; the count was checked above, so the
        // index cannot become -1.
        Ref<Array<int32_t>> scores = room->Rounds->get_Item(room->Rounds->get_Count() - 1)->Scores;
        return scores.Get() != nullptr && seatIndex < scores->get_Length() ? scores->at(seatIndex) : 0;
    }

    // [SECTION] The table reset
    void ChipGameRules::ResetTable()
    {
        // The rows are copied into a local array so that one loop can serve all five. A row may
        // still be null or shorter than a hand, hence the three checks before the card is touched.
        const MeshRow rows[kSeats] = { cardsAtPos1, cardsAtPos2, cardsAtPos3, cardsAtPos4, cardsAtPos5 };
        for (int32_t i = 0; i < kCardsPerHand; ++i)
        {
            for (const MeshRow& row : rows)
                if (row.Get() != nullptr && i < row->get_Length() && Alive(row->at(i)))
                    row->at(i)->get_gameObject()->SetActive(false);
            for (const ObjectArray* marks : { &seatReadyMarks, &stakeButtons, &lookedMarks, &lostMarks, &foldedMarks, &handTypeMarks,
                                              &seatCardCovers, &seatSettleMarks })
                ShowAt(*marks, i, false);
        }
        UpdateReadyButton();
        if (Alive(hintItem))
        {
            // The text is emptied as well as the item hidden, so the next time the hint is
            // switched on it does not start with the old words.
            if (Ref<MorvaEngine::UI::Text> hint = hintItem->GetComponentInChildren<MorvaEngine::UI::Text>(true); Alive(hint))
                hint->set_text(String::Empty());
            hintItem->SetActive(false);
        }
        HideActionButtons();
        for (const ObjectRef& object : { ObjectOf(settleBanner), settleEffect, showcasePanel, compareChoosePanel, compareScene })
            SetObjectActive(object, false);
        ShowAt(compareBanners, 0, false);
        ShowAt(compareBanners, 1, false);
        for (const TextMeshRef& label : { stakeLabel, roundLabel })
            if (Alive(label))
                label->set_text(String::Empty());
        // The null test sits in the loop condition, so an array that was never set simply gives no
        // passes. The chip loop below uses the same form.
        for (int32_t i = 0; seatStakeLabels.Get() != nullptr && i < seatStakeLabels->get_Length(); ++i)
        {
            Ref<UiItem> label = seatStakeLabels->at(i);
            if (!Alive(label))
                continue;
            if (Alive(label->label))
                label->label->set_text(String::Empty());
            label->get_gameObject()->SetActive(false);
        }
        // The chips are switched off but stay in the pool. With the count back at 0 the next
        // SpawnPooledChips starts again at the first slot and reuses these objects instead of
        // making copies. Without the reset the count would climb to kChipsMax and no further chips
        // would appear.
        chipCount = 0;
        for (int32_t i = 0; chipPool.Get() != nullptr && i < chipPool->get_Length(); ++i)
            SetObjectActive(chipPool->at(i), false);
        selectedStake = 0;
        tickCounter = 0;
    }

    // [SECTION] The seat refresh
    void ChipGameRules::RefreshSeats(int32_t reason)
    {
        Ref<Array<SeatState>> states = get_SeatStates();
        if (reason == kRefreshReasonRestart)
        {
            ResetTable();
            ShowSeatDisplay();
            // Entry 0 is view position 1; the states are indexed by view position, not by room
            // seat.
            states->at(0).timerTicks = kResetTimerTicks;
            // Clearing these flags lets the ready animation play once more for each position in
            // the new game.
            for (int32_t i = 0; i < kSeats; ++i)
                readyPlayed->at(i) = 0;
        }
        OwnSeat();
        UpdateReadyButton();
        Ref<ChipGameView> view = get_ChipView();
        // Everything RefreshSeatPlayer needs from this class travels in this bundle. The last
        // field is false during settlement: ShowSettlement has then written the last round's score
        // plus the seat's base, and a refresh would overwrite that sum with the bare score.
        const SeatRefreshParts parts = { seatPlayerPanels, seatReadyMarks, view.Get() != nullptr ? view->seatItemGrid : ObjectArray(),
                                         seatAvatarImages, readyPlayed, seatScores, optionsLoaded,
                                         table.state.phase != kPhaseSettlement };
        // Here i is the zero-based room seat and p the one-based view position. Seats that have no
        // view position are skipped and keep their last state.
        for (int32_t i = 0; i < kSeats; ++i)
            if (const int32_t p = SeatToView(i + 1); p >= 1)
                RefreshSeatPlayer(*this, i, p, parts, ownKind14Number);
        // The counter must be raised on the left of the &&, so that it moves on at each refresh
        // whatever the own play state is. ReplayQueued can run only in the refresh that brings it
        // to 1, and after the seats have been filled.
        if (++refreshCount == 1 && OwnPlayState() > kStateReady)
            ReplayQueued();
        GameUtil::HideAllPanels();
    }

    // Fills one view position from one room seat and returns whether somebody sits there. It works
    // on the rules and parts passed in rather than on members, so i picks the seat data while p -
    // 1 picks the state, panel, mark and avatar. ownNumber is written only for position 1.
    bool ChipGameRules::RefreshSeatPlayer(TableRulesBase& rules, int32_t i, int32_t p, const SeatRefreshParts& parts, int32_t& ownNumber)
    {
        SeatState& s = rules.get_SeatStates()->at(p - 1);
        Ref<game::SeatData> seat = rules.get_SeatData()->at(i);
        const auto hideTags = [&] {
            for (int32_t j = 0; j < kTagItems; ++j)
                ShowAt(parts.tags, (p - 1) * kTagItems + j, false);
        };
        const int32_t id = SeatPlayerNumberAt(rules, i, kKindPlayerId);
        // A negative player id means an empty seat. The timer, name, panel, tags and ready mark
        // are all cleared here, since nothing further down runs for this seat.
        if (id < 0)
        {
            s.timerOn = 0;
            s.timerTicks = kResetTimerTicks;
            // An empty name also makes the next named player count as changed, so the seat object
            // and tags are set up afresh even if the same player returns.
            s.nickname = String::Empty();
            ShowAt(parts.panels, p - 1, false);
            rules.SetSeatObject(seat->seatObject, false);
            TableViewBase::DestroyIfAlive(seat->seatObject);
            hideTags();
            // The reference is dropped after the destruction so that later refreshes do not work
            // on a destroyed object.
            seat->seatObject = nullptr;
            ShowAt(parts.readyMarks, p - 1, false);
            return false;
        }
        s.composedText = GameBase::GetPlayerText(id, kKindComposedText);
        s.voiceKind = GameBase::GetPlayerNumber(id, kKindVoice);
        const StringRef nickname = GameBase::GetPlayerText(id, kKindNickname);
        // The name is compared with the one from the last refresh; only a change drops the seat
        // object and looks at the tag part again. The stored name must therefore be updated after
        // this block, not before it.
        if (!String::op_Equality(nickname, s.nickname))
        {
            TableViewBase::DestroyIfAlive(seat->seatObject);
            seat->seatObject = nullptr;
            // An empty composed text becomes an array of no parts, for which PartNumber returns
            // its fallback of -1 and no tag is touched.
            Ref<Array<Ref<String>>> composed = String::IsNullOrEmpty(s.composedText) ? Array<Ref<String>>::New(0)
                                                                                    : s.composedText->Split(texts::kComposedSeparator[0]);
            const int32_t n = PartNumber(composed, texts::kComposedTagPart, -1);
            if (n >= 1 && parts.tags.Get() != nullptr)
            {
                hideTags();
                // Tag numbers start at 1 and the entries at 0: for p = 2 and n = 1 the entry is (2
                // - 1) * 2 + 1 - 1 = 2. A number above 2 has no item, so both tags of the position
                // stay hidden.
                if (n <= kTagItems)
                    ShowAt(parts.tags, (p - 1) * kTagItems + n - 1, true);
            }
        }
        s.nickname = nickname;
        s.extraText = GameBase::GetPlayerText(id, kKindExtraText);
        if (parts.updateScore)
        {
            // There are two places for a score. Without loaded options the player's coins go into
            // the seat state; with them the last round's score goes into seatScores.
            // ShowSettlement and ApplyScores make the same choice and must stay in step with this
            // one.
            if (!parts.optionsLoaded)
                s.score = GameBase::GetPlayerNumber(id, kKindCoins);
            else
                parts.seatScores->at(p - 1) = LastRoundScore(i);
        }
        // The state keeps the index of the range the level falls in, not the level itself.
        s.level = GameUtil::FindRangeIndex(GameBase::GetPlayerNumber(id, kKindLevel));
        s.state = GameBase::GetPlayerNumber(id, kKindPlayState);
        // Whole-number division drops the rest: 899 gives 0 and 2000 gives 2.
        s.timeValue = GameBase::GetPlayerNumber(id, kKindTime) / kTimeDivisor;
        if (parts.avatars.Get() != nullptr && p - 1 < parts.avatars->get_Length() && Alive(parts.avatars->at(p - 1)) &&
            SessionController::Instance.Get() != nullptr)
        {
            // The cast gives null when the session's avatar is not a sprite. In that case, or when
            // no picture is there yet, the image keeps what it shows.
            Ref<MorvaEngine::Sprite> sprite = As<MorvaEngine::Sprite>(SessionController::Instance->AvatarAtSeat(i));
            if (Alive(sprite))
                parts.avatars->at(p - 1)->set_sprite(sprite);
        }
        ShowAt(parts.panels, p - 1, true);
        if (p == 1)
            ownNumber = GameBase::GetPlayerNumber(id, kKindOwnNumber);
        rules.SetSeatObject(seat->seatObject, true);
        // Ready shows the mark and playing hides it; any other state leaves the mark as it was.
        if (s.state == kStateReady)
        {
            ShowAt(parts.readyMarks, p - 1, true);
            // The mark is set at each refresh, but the animation runs only while the flag is 0.
            // RefreshSeats clears the flag on a restart, so repeated refreshes do not start it
            // again.
            if (parts.readyPlayed->at(p - 1) == 0)
            {
                rules.ShowSeatReady(p - 1, kReadyAnimValue);
                parts.readyPlayed->at(p - 1) = 1;
            }
        }
        else if (s.state == kStatePlaying)
            ShowAt(parts.readyMarks, p - 1, false);
        return true;
    }

    // [SECTION] Seat marks
    void ChipGameRules::ShowSeatMarks()
    {
        const int32_t own = OwnSeat();
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const int32_t p = SeatToView(seat);
            if (!IsSeatTaken(seat - 1) || p < 1)
                continue;
            const ChipSeatEntry& e = SeatEntry(seat);
            const bool mine = seat == own;
            const bool folded = e.folded != 0;
            // The three results exclude each other in the order folded, lost, looked. A seat that
            // looked and then folded gets only the folded mark, and the looked mark is switched
            // off in the same pass.
            const bool lost = !folded && e.compareResult == kCompareLost;
            const bool looked = !folded && !lost && e.looked != 0;
            // The own seat never gets the looked mark; having looked shows as the hand type mark
            // below instead.
            ShowAt(lookedMarks, p - 1, looked && !mine);
            ShowAt(lostMarks, p - 1, lost);
            ShowAt(foldedMarks, p - 1, folded);
            if (!mine)
                continue;
            // Entry 0 belongs to view position 1, which is where the own seat is expected. While
            // the own hand has not been looked at, neither branch runs and the hand type mark is
            // left alone.
            if (folded || lost)
                ShowAt(handTypeMarks, 0, false);
            else if (looked)
            {
                ShowAt(handTypeMarks, 0, true);
                // The animator is picked by view position but the hand type by room seat, hence 0
                // on one side and own - 1 on the other.
                if (handTypeAnimators.Get() != nullptr && handTypeAnimators->get_Length() > 0)
                    PlayHandTypeAnim(ObjectOf(handTypeAnimators->at(0)), table.state.handTypes->at(own - 1));
            }
        }
    }

    // The animator state's name is built from a fixed prefix and the number, so each hand type in
    // use needs a state of that name. The number itself is not checked here.
    void ChipGameRules::PlayHandTypeAnim(ObjectRef object, int32_t number)
    {
        if (Alive(object))
            PlayAnimatorState(object, String::Concat(SeatText(texts::kHandTypePrefix), System::ToString(number)), -1, 1);
    }

    // [SECTION] Settlement and the round's end
    void ChipGameRules::ShowSettlement()
    {
        Ref<Array<SeatState>> states = get_SeatStates();
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const int32_t p = SeatToView(seat);
            if (!IsSeatTaken(seat - 1) || p < 1)
                continue;
            ShowAt(seatSettleMarks, p - 1, true);
            // With options the shown score is the last round's score plus the seat's base from the
            // table record: 12 and 3 show 15. Without them the coins are read again from the
            // player data.
            if (optionsLoaded)
                seatScores->at(p - 1) = LastRoundScore(seat - 1) + table.state.seatBase->at(seat - 1);
            else
                states->at(p - 1).score = GetSeatPlayerNumber(seat - 1, kKindCoins);
        }
        ShowSeatMarks();
        HideActions();
        UpdateLabels();
        // The banner, effect and sound are for the winner's own screen only. Setting the countdown
        // here starts the time they stay up, so it belongs inside this branch.
        if (OwnSeat() == table.state.winnerSeat)
        {
            SetObjectActive(ObjectOf(settleBanner), true);
            SetObjectActive(settleEffect, true);
            PlaySound(SeatText(texts::kWinSound));
            settleCountdown = kSettleTicks;
        }
        GameUtil::HideAllPanels();
    }

    void ChipGameRules::OnRoundEnd()
    {
        Ref<SessionController> session = SessionController::Instance;
        // The entry can be null; the room timer is then started with game id 0.
        Ref<GameEntry> entry = RequestApi::get_Instance()->currentEntry;
        if (Alive(session))
            SessionController::TryStartRoomTimer(session, entry.Get() != nullptr ? entry->GameId : 0);
        // Only seats whose score changed have their camera moved. SeatToView may give no valid
        // position here, which SetSeatCameraDepth ignores.
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (SeatEntry(seat).scoreChange != 0)
                SetSeatCameraDepth(SeatToView(seat), kCameraBack);
        GameUtil::HideAllPanels();
        // The flag is cleared along with the button, because hiding the button alone would not
        // tell the other code that ready is not allowed.
        readyAllowed = false;
        SetObjectActive(readyButton, false);
    }

    void ChipGameRules::ShowRoundOver()
    {
        roundOver = true;
        if (IsSeatedAtTable())
        {
            Ref<RoomInfo> room = RoomSession::get_Instance()->CurrentRoom;
            // After the last round a seated player must not get ready again. Either counter
            // reaching the total is enough: with 8 rounds in all, CurrentRound 8 or FinishedRounds
            // 8 ends it. Both are compared for equality, not for being past the total.
            if (room.Get() != nullptr && room->Rules.Get() != nullptr &&
                (room->CurrentRound == room->Rules->TotalRounds || room->FinishedRounds == room->Rules->TotalRounds))
                readyAllowed = false;
        }
        SetObjectActive(roundOverPanel, true);
        needsRestore = false;
        GameUtil::HideAllPanels();
        Ref<ChipGameView> view = get_ChipView();
        if (view.Get() != nullptr)
            view->PlayResultPulse();
        const int32_t own = OwnSeat();
        // The range test comes first because SeatEntry needs a seat from 1 to kSeats. A viewer
        // without a seat and a change of 0 both count as not won, so they get the lose sound and
        // the matching avatar animation.
        const bool won = own >= 1 && own <= kSeats && SeatEntry(own).scoreChange >= 1;
        if (view.Get() != nullptr)
            view->PlayAvatarAnim(won);
        PlaySound(SeatText(won ? texts::kWinSound : texts::kLoseSound));
    }

    // Passes each seat's change from the table record on to the shown scores. With options the
    // round list already holds the result, so it is read and not added to; without them the change
    // is booked on the player's coins.
    void ChipGameRules::ApplyScores()
    {
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const int32_t change = SeatEntry(seat).scoreChange;
            if (change == 0)
                continue;
            const int32_t p = SeatToView(seat);
            if (optionsLoaded)
            {
                if (p >= 1)
                    seatScores->at(p - 1) = LastRoundScore(seat - 1);
            }
            else
                ApplySeatScore(seat, change, 2);
        }
        GameUtil::HideAllPanels();
    }

    // Takes a one-based seat. The amount is booked first and the coins are read back afterwards,
    // so the seat state shows what the player data now holds and not a sum made here. An empty
    // seat books nothing.
    void ChipGameRules::ApplySeatScore(int32_t seat, int32_t amount, int32_t kind)
    {
        const int32_t id = GetSeatPlayerNumber(seat - 1, kKindPlayerId);
        if (id < 0)
            return;
        // The kind comes before the amount in this call, the reverse of this method's own
        // parameters. Both are whole numbers, so a mix-up would still compile.
        GameBase::ApplyScore(seat - 1, kind, amount);
        const int32_t p = SeatToView(seat);
        if (p >= 1)
            StateAtView(p).score = GameBase::GetPlayerNumber(id, kKindCoins);
    }

    // [SECTION] The showcase of a shown hand
    void ChipGameRules::OnShow()
    {
        SetObjectActive(ObjectOf(settleBanner), false);
        SetObjectActive(settleEffect, false);
        SetObjectActive(showcasePanel, true);
        const int32_t winner = table.state.winnerSeat;
        const bool known = winner >= 1 && winner <= kSeats;  // the table record's seat comes from outside
        // All hands lie one after another in a single array, so the winner's cards start after
        // winner - 1 full hands: for seat 3, two hands are skipped.
        for (int32_t j = 0; known && showcaseCards.Get() != nullptr && j < kCardsPerHand && j < showcaseCards->get_Length(); ++j)
            SetBigCardImage(table.state.cards->at((winner - 1) * kCardsPerHand + j), showcaseCards->at(j));
        // The hand type on the panel comes from the show record, while ShowShownHand takes the one
        // at the seat from the table record.
        PlayHandTypeAnim(ObjectOf(showcaseHandType), showRecord.handType);
        showcaseCountdown = kShowcaseTicks;
        if (known)
            ShowShownHand();
    }

    // The caller must have checked that the winner is from 1 to kSeats, since it indexes the hand
    // types. A winner without a view position shows nothing at the table.
    void ChipGameRules::ShowShownHand()
    {
        const int32_t winner = table.state.winnerSeat;
        const int32_t p = SeatToView(winner);
        if (p < 1)
            return;
        ShowSeatCards(winner, kCardsPerHand, 0, 0, false);
        ShowAt(handTypeMarks, p - 1, true);
        if (handTypeAnimators.Get() != nullptr && p - 1 < handTypeAnimators->get_Length())
            PlayHandTypeAnim(ObjectOf(handTypeAnimators->at(p - 1)), table.state.handTypes->at(winner - 1));
    }

    // [SECTION] Seat cameras
    void ChipGameRules::SetSeatCameraDepth(int32_t viewPosition, float depth)
    {
        Ref<ChipGameView> view = get_ChipView();
        if (view.Get() == nullptr || view->seatCameras.Get() == nullptr || viewPosition < 1 || viewPosition > view->seatCameras->get_Length())
            return;
        if (Alive(view->seatCameras->at(viewPosition - 1)))
            view->seatCameras->at(viewPosition - 1)->set_depth(depth);
    }

    // A seat that has been left still counts when its score changed in this round; otherwise a
    // camera moved back by OnRoundEnd would not be moved to the front again.
    void ChipGameRules::SetCameraDepths(float depth)
    {
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            if (IsSeatTaken(seat - 1) || SeatEntry(seat).scoreChange != 0)
                SetSeatCameraDepth(SeatToView(seat), depth);
    }

    void ChipGameRules::SetSeatCamerasBack() { SetCameraDepths(kCameraBack); }
    void ChipGameRules::SetSeatCamerasFront() { SetCameraDepths(kCameraFront); }

    // [SECTION] The seated state and the round-over panel
    void ChipGameRules::OnSeatedChanged()
    {
        // The seated state is refreshed before anything is read, so that the id and the values
        // taken below belong to the new state.
        GameBase::RefreshSeatedState();
        const int32_t me = GameBase::GetMyPlayerId();
        MorvaEngine::Debug::Log(String::Concat(SeatText(texts::kSeatedLog), System::ToString(GameBase::GetPlayerNumber(me, kKindSeatedLog))));
        myPlayerValue = GameBase::GetPlayerNumber(me, kKindUserId);
        myPlayerId = me;
        ResetToWaiting();
        if (Ref<ChipGameView> view = get_ChipView(); view.Get() != nullptr)
            view->ClearSeatGridCell();
    }

    void ChipGameRules::ShowRoundOverPanel(bool show) { SetObjectActive(roundOverPanel, show); }
    void ChipGameRules::HideRoundOverPanel() { SetObjectActive(roundOverPanel, false); }

    // [SECTION] Small item operations
    void ChipGameRules::SetItemByType(Ref<UiItem> item, int32_t type)
    {
        if (!Alive(item))
            return;
        item->get_gameObject()->SetActive(true);
        // Nine types share six visuals: 1 to 3 map to 0 to 2, 4 to 7 all map to 3, and 8 and 9 map
        // to 4 and 5. Any other type stays at -1 and gets an empty visual name, which also keeps
        // the table from being read at -1.
        int32_t visual = -1;
        if (type >= 1 && type <= 3)
            visual = type - 1;
        else if (type >= 4 && type <= 7)
            visual = 3;
        else if (type == 8 || type == 9)
            visual = type - 4;
        GameUtil::SetItemVisual(item, visual < 0 ? String::Empty() : SeatText(texts::kItemTypeVisuals[visual]), nullptr, false, nullptr);
    }

    // When hiding, the visual is left as it is; a later call with show set chooses it anew.
    void ChipGameRules::SetItemByName(Ref<UiItem> item, int32_t index, bool show)
    {
        if (!Alive(item))
            return;
        item->get_gameObject()->SetActive(show);
        if (show)
            GameUtil::SetItemVisual(item, NamedRulesBase::GetFixedName(index), nullptr, false, nullptr);
    }

    // The codes and texts are two lists of five matched by position, so an entry added or moved in
    // one must be changed in the other, and the bound here with it. An unlisted code gives an
    // empty text.
    ChipGameRules::StringRef ChipGameRules::GetCodeText(int32_t code)
    {
        for (int32_t i = 0; i < 5; ++i)
            if (texts::kCodeTextCodes[i] == code)
                return SeatText(texts::kCodeTexts[i]);
        return String::Empty();
    }

    void ChipGameRules::ShowSeatTimer40(int32_t viewPosition)
    {
        Ref<ChipGameView> view = get_ChipView();
        // The product tests that the position's whole row of digits lies inside the array, so the
        // two reads further down cannot run past its end.
        if (viewPosition < 1 || viewPosition > kSeats || view.Get() == nullptr || view->seatCountdownDigits.Get() == nullptr ||
            viewPosition * ChipGameView::kGridColumns > view->seatCountdownDigits->get_Length())
            return;
        const SeatState& s = StateAtView(viewPosition);
        // Once the long time is used up the digits are not touched, so the last ones drawn remain.
        if (s.timerTicks >= kLongTimerTicks)
            return;
        int32_t tens = 0, units = 0;
        SplitTensUnits(kLongTimerTicks - s.timerTicks, tens, units);
        const int32_t at = (viewPosition - 1) * ChipGameView::kGridColumns;
        // The units image comes first in the row and the tens image second: with 27 ticks left,
        // entry at shows 7 and entry at + 1 shows 2.
        for (const auto& [image, digit] : { std::pair{ view->seatCountdownDigits->at(at), units }, std::pair{ view->seatCountdownDigits->at(at + 1), tens } })
            if (Alive(image))
                SetImageSprite(image, SeatText(texts::kTimerDigitPrefix), digit, true);
    }

    void ChipGameRules::ResetSeatPanels()
    {
        Ref<ChipGameView> view = get_ChipView();
        if (view.Get() == nullptr)
            return;
        for (int32_t seat = 1; seat <= kSeats; ++seat)
            view->PlaySeatVariant(SeatToView(seat), kPanelResetKind, kPanelResetValue);
    }

    void ChipGameRules::ForwardToView(int32_t index)
    {
        if (Ref<ChipGameView> view = get_ChipView(); view.Get() != nullptr)
            view->OnIndexedCall(index);
    }

    // [SECTION] Table texts
    void ChipGameRules::OnTextMessage(StringRef text, int32_t kind)
    {
        if (text.Get() == nullptr)
            return;
        bool handled = false;
        // Two answers come back: handled tells whether the kind belongs to this game, and the line
        // may be null even then. So a handled text without a line adds no chat entry and does not
        // reach the base class either.
        const StringRef line = TableTextLine(*this, text, kind, handled);
        if (!handled)
        {
            TableRulesBase::OnTableText(text, kind);
            return;
        }
        Ref<ChipGameView> view = get_ChipView();
        if (line.Get() != nullptr && view.Get() != nullptr)
            view->AddChatLine(line);
    }

    // Builds the chat line for a text and, for a phrase, also starts its voice clip. Calling it
    // twice for one message would therefore play the clip twice.
    ChipGameRules::StringRef ChipGameRules::TableTextLine(TableRulesBase& rules, StringRef text, int32_t kind, bool& handled)
    {
        handled = kind == kTextChat || kind == kTextTable || kind == kTextPhrase;
        if (!handled || text.Get() == nullptr)
            return nullptr;
        const Ref<String> separator = SeatText(texts::kComposedSeparator);
        switch (kind)
        {
            case kTextChat: return text;
            case kTextTable:
            {
                // The text before the first separator and the one after it are used; a missing
                // second part becomes empty and further parts are dropped.
                Ref<Array<Ref<String>>> parts = text->Split(texts::kTableTextSeparator[0]);
                Ref<String> second = parts->get_Length() > 1 ? parts->at(1) : String::Empty();
                return String::Concat(String::Concat(parts->at(0), separator), second, SeatText(texts::kTableTextEnding));
            }
            default:
            {
                // A phrase text carries a seat number, the phrase's index and an encoded text, in
                // this order.
                Ref<Array<Ref<String>>> parts = text->Split(texts::kComposedSeparator[0]);
                const Ref<Array<StringRef>> phrases = GameUtil::get_Names();
                // A missing index gives -1, which fails the range test below, so no phrase is
                // looked up and no clip is played.
                const int32_t n = PartNumber(parts, 1, -1);
                const bool known = phrases.Get() != nullptr && n >= 0 && n < phrases->get_Length();
                // A peer's text names no asset: only a seat number and a listed phrase make a clip.
                if (known && IsDecimal(parts->at(0)))
                {
                    // The array has exactly one slot for each piece of the clip name; a new piece
                    // needs a larger size.
                    Ref<Array<Ref<String>>> clip = Array<Ref<String>>::New(7);
                    clip->at(0) = SeatText(texts::kPhraseVoicePrefix);
                    clip->at(1) = rules.get_VoiceSet();
                    clip->at(2) = separator;
                    clip->at(3) = parts->at(0);
                    clip->at(4) = SeatText(texts::kPhraseVoiceMiddle);
                    clip->at(5) = System::ToString(n);
                    clip->at(6) = SeatText(texts::kPhraseVoiceEnding);
                    PlaySound(String::Concat(clip));
                }
                // Without the third part there is no chat line, though the clip above may already
                // have been started.
                if (parts->get_Length() <= 2)
                    return nullptr;
                // An unknown phrase leaves this part empty, and the line is still built from the
                // decoded text.
                Ref<String> phrase = known ? phrases->at(n) : String::Empty();
                return String::Concat(String::Concat(rules.DecodeText(parts->at(2)), separator), phrase, SeatText(texts::kPhraseLineEnding));
            }
        }
    }
}
