// The 108-card rules' table entry, seat sync and resets: the table and deal state, the rule
// digits of a seated room, the table's UI put away, and the game-base steps the table runs
// when the user sits down, the queued messages arrive or the waiting state shows.
#include "Game/Games/TwoDeck/TwoDeckRules.h"

#include <algorithm>

#include "Game/Common/CardItem.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckTableView.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SeatViewGroup.h"
#include "Platform/ClassLibrary/Convert.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::twodeck
{
    namespace
    {
        Ref<System::String> ResetText(const char* utf8) { return Ref<System::String>(QuoraxStringNew(utf8)); }

        constexpr int32_t kSeatedLogKind = 12;  // the player attribute logged when seated
        constexpr int32_t kSeatKind = 1;
        constexpr int32_t kFreshHandState = 14;
        constexpr int32_t kNoSeatWait = -1;
        constexpr int32_t kNoCurrentSeat = -1;
        constexpr int32_t kSeatViewReadyState = 1;
        constexpr int32_t kViewPositions = 4;
        constexpr int32_t kFirstRuleDigit = 1;
        constexpr int32_t kRuleDigitCount = 4;


        // Entries are used without a check, so each must be set; arrays that may have gaps, such
        // as trumpInfoObjects, are looped over with a test of their own.
        void HideObjects(const Ref<Array<TwoDeckRules::ObjectRef>>& objects)
        {
            for (int32_t i = 0; i < objects->get_Length(); ++i)
                objects->at(i)->SetActive(false);
        }
    }

    // Without a session controller the table counts as not seated.
    bool TwoDeckRules::IsSeatedTable()
    {
        const Ref<SessionController> session = SessionController::Instance;
        return session.Get() != nullptr && session->get_IsSeated();
    }

    // [SECTION] Entering the table
    void TwoDeckRules::OnTableEnter()
    {
        LevelLog::Info(ResetText(texts::kTableEnterInfo));
        ResetTable();
        ReadRuleDigits();
    }

    void TwoDeckRules::ResetTable()
    {
        myPlayerId = -1;
        mySeatCache = -1;
        // 0 stands for no known seat, which SyncSeat takes as the sign to look it up.
        mySeatValue = 0;
        LevelLog::Info(ResetText(texts::kTableResetInfo));
        record = TableRecord{};
        const Ref<System::String> second = RequestApi::get_Instance()->get_MyPlayer()->Text2;
        // A player without this text counts as unmarked and gets the first of the two flag texts.
        const bool marked = second.Get() != nullptr && second->Contains(ResetText(texts::kMarkedPlayerText));
        SetLabelMode(ResetText(texts::kFlagTexts[marked ? 1 : 0]));
    }

    // Reads the room's rule text at a seated table and takes four digits from it. When the text is
    // missing, too short or not numeric, ruleDigits keeps its former values, although roomRuleText
    // has already been replaced.
    void TwoDeckRules::ReadRuleDigits()
    {
        if (!IsSeatedTable())
            return;
        const Ref<RoomRule> rules = RoomSession::get_Instance()->CurrentRoom->Rules;
        roomRuleText = rules.Get() != nullptr ? rules->OptionText : Ref<System::String>();
        if (roomRuleText.Get() == nullptr)
            return;
        // The first character is skipped and the next four are read, so the text needs at least
        // five: "x2013" gives 2, 0, 1 and 3. The loop below stops at the first character that is
        // no digit.
        bool digits = roomRuleText->get_Length() > kFirstRuleDigit + kRuleDigitCount - 1;
        for (int32_t i = 0; digits && i < kRuleDigitCount; ++i)
        {
            const char16_t c = roomRuleText->get_Chars(kFirstRuleDigit + i);
            digits = c >= u'0' && c <= u'9';
        }
        // The server sends digits there; anything else would give wrapped values.
        if (!digits)
        {
            LevelLog::Warning(System::String::Concat(ResetText(texts::kRuleTextIgnored), roomRuleText));
            return;
        }
        auto digit = [&](int32_t i) { return (uint8_t)(roomRuleText->get_Chars(kFirstRuleDigit + i) - u'0'); };
        ruleDigits = RuleDigits{ digit(0), digit(1), digit(2), digit(3) };
    }

    void TwoDeckRules::OnSeated()
    {
        GameBase::RefreshSeatedState();
        const int32_t me = GameBase::GetMyPlayerId();
        LevelLog::Info(System::String::Concat(ResetText(texts::kSeatedInfo), System::ToString(GameBase::GetPlayerNumber(me, kSeatedLogKind))));
        // The seat cache and the player id are set before SyncSeat, which may go on to look up the
        // seat.
        mySeatCache = GameBase::GetPlayerNumber(me, kSeatKind);
        myPlayerId = me;
        SyncSeat();
    }

    // [SECTION] Seat sync and the deal reset
    void TwoDeckRules::SyncSeat()
    {
        // Looks the seat up if it is not known yet. A failed lookup is logged, but the steps after
        // it still run, so the table's UI is put away in either case.
        if (mySeatValue <= 0)
        {
            RefreshMySeat();
            if (mySeatValue <= 0)
                LevelLog::Error(ResetText(texts::kNoSeatError));
        }
        AfterSeatSync();
        ResetTableUi();
    }

    // Brings the deal's data back to its start: record, history, counters and latches. The table's
    // objects are not touched here; that is ResetTableUi's work.
    void TwoDeckRules::ResetDeal()
    {
        LevelLog::Info(ResetText(texts::kDealResetInfo));
        record = TableRecord{};
        for (int32_t i = 0; i < shownBids->get_Length(); ++i)
            shownBids->at(i) = 0;
        for (int32_t seat = 0; seat < trickHistory->get_Length(); ++seat)
        {
            const Ref<Array<Ref<CardPile>>>& tricks = trickHistory->at(seat);
            // Every trick gets a new pile, because ApplyPlay appends to the pile it finds and
            // would otherwise add to the cards of the last deal.
            for (int32_t trick = 0; trick < tricks->get_Length(); ++trick)
                tricks->at(trick) = New<CardPile>();
        }
        kittyFlag = false;
        kittyDelay = 0;
        autoPlay = false;
        handState = kFreshHandState;
        historyPage = -1;
        // The next complete trick is filed under index 0 again, which fits the emptied piles.
        trickIndex = 0;
        clearSeatMarks = false;
        savedLeadGroup = 0;
        spare696 = 0;
        pointCards = New<CardPile>();
        // One length serves all five arrays, so the others must be at least as long as
        // trumpPairsByView.
        for (int32_t i = 0; i < trumpPairsByView->get_Length(); ++i)
        {
            trumpPairsByView->at(i) = 0;
            trumpCountByView->at(i) = 0;
            bonusTotals->at(i) = 0;
            // Starts at -1 rather than 0, which keeps an unset total apart from a total of zero.
            dealTotals->at(i) = -1;
            revealCounts->at(i) = 0;
        }
        // Opened again so that the trump info waits for this deal's own count of seats without
        // trumps.
        noTrumpLatch = 0;
        bidEffectCount = 0;
        // Both point effects may show again in the new deal.
        pointEffectShown->at(0) = pointEffectShown->at(1) = 0;
        handLaidOut = false;
        compactApplied = false;
        wideApplied = false;
    }

    // [SECTION] Putting the table's UI away
    void TwoDeckRules::SetAllActive(Components items, bool active)
    {
        for (int32_t i = 0; i < items->get_Length(); ++i)
            items->at(i)->get_gameObject()->SetActive(active);
    }

    // Hides the table's panels, cards, marks and buttons and resets the values that go with them.
    // While showAllowed is false nothing happens at all, so the counters keep their values too.
    void TwoDeckRules::ResetTableUi()
    {
        if (!showAllowed)
            return;
        waitObjects->at(0)->SetActive(false);
        waitObjects->at(1)->SetActive(false);
        bidReachedShown = 0;
        bidReachedState = -1;
        pointFlag = 0;
        lastAttackerPoints = 0;
        pointsGained = 0;
        infoPanel->get_gameObject()->SetActive(false);
        SetAllActive(trickSlots[0], false);
        for (int32_t i = 0; i < 3; ++i)
            phaseObjects->at(i)->SetActive(false);
        // Bounded by the shorter of the two arrays, since the number of seats and the wait values
        // may differ.
        const int32_t seats = std::min(get_SeatData()->get_Length(), seatWaitValues->get_Length());
        for (int32_t i = 0; i < seats; ++i)
            seatWaitValues->at(i) = kNoSeatWait;
        // Passes -1 in place of a seat, so no player is marked as being on turn.
        RequestApi::get_Instance()->MarkPlayerAtSeat(kNoCurrentSeat);
        for (int32_t i = 0; i < handCardItems->get_Length(); ++i)
        {
            const Ref<CardItem>& item = handCardItems->at(i);
            // Cards that are not raised are simply hidden. A raised one keeps its object active,
            // and its selection index and flags go back to their starting values.
            if (!item->IsRaised)
            {
                item->get_gameObject()->SetActive(false);
                continue;
            }
            item->EmptyHook();
            item->SelectionIndex = 0;
            item->Moved = false;
            item->Shown = true;
        }
        HideObjects(revealFrames);
        // Starts at 1 because row 0, the user's own, was hidden further up.
        for (size_t position = 1; position < trickSlots.size(); ++position)
            SetAllActive(trickSlots[position], false);
        LevelLog::Info(ResetText(texts::kTableUiResetInfo));
        kittyPanel->get_gameObject()->SetActive(false);
        SetAllActive(kittySlots, false);
        const Ref<TwoDeckTableView> view = get_View108();
        for (int32_t position = 0; position < kViewPositions; ++position)
        {
            view->SetNoTrumpMark(position, false);
            view->seatResultObjects->at(position)->SetActive(false);
        }
        bidPanel->SetActive(false);
        trumpPanel->SetActive(false);
        buryButton->get_gameObject()->SetActive(false);
        concedeButton->get_gameObject()->SetActive(false);
        SetAllActive(pointCardItems, false);
        // Runs when the waiting panel exists and is open. The panel is closed first and the seat
        // views are set to their ready state; a user who is not seated then gets the waiting
        // display through OnWaitingShown.
        if (MorvaEngine::Object::op_Implicit(waitingPanel) && waitingPanel->get_activeSelf())
        {
            waitingPanel->SetActive(false);
            view->seatGroup->ForEachSetState(kSeatViewReadyState);
            if (!IsSeatedTable())
                OnWaitingShown();
        }
        for (const ComponentRef& button : playButtons)
            button->get_gameObject()->SetActive(false);
        trumpSuitItem->get_gameObject()->SetActive(false);
        SetAllActive(declarerMarks, false);
        // Some view positions may have no info object, so each entry is tested before use.
        for (int32_t i = 0; i < trumpInfoObjects->get_Length(); ++i)
            if (MorvaEngine::Object::op_Implicit(trumpInfoObjects->at(i)))
                trumpInfoObjects->at(i)->SetActive(false);
        SetAllActive(passMarkers, false);
        HideObjects(bidValueMarkers);
        view->ResetTableView();
        spare828 = 0;
    }

    // [SECTION] The game base's steps
    void TwoDeckRules::OnPlayersInfo()
    {
        ReplayQueuedIfPlaying();
        // Coming into a running game sets the flag that the next ApplyPlay uses to put the panel
        // in place and show the bid text; ApplyPlay clears it again.
        if (RequestApi::get_Instance()->get_MyPlayer()->State == kRunningGameState)
            panelMoveFlag = true;
    }

    void TwoDeckRules::OnWaitingState()
    {
        // The waiting display is for seated users here, whereas ResetTableUi calls it for those
        // who are not. The panels are hidden in both cases, after that call.
        if (IsSeatedTable())
            OnWaitingShown();
        GameBase::HideAllPanels();
    }
}
