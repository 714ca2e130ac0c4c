// MatchPanel's timing: open slots, slot texts, the countdown, the open and close notices, the
// information popup and the request schedule.
#include <string>
#include "Game/Common/GameText.h"

#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/UI/LobbyState.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/DataTables.h"
#include "Game/UI/MatchPanel.h"
#include "Game/UI/MatchTexts.h"
#include "Game/UI/UiHelpers.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::Debug;
    using MorvaEngine::Object;
    using System::DateTime;
    using System::String;

    namespace
    {
        Ref<String> ScheduleNumber(int32_t value) { return System::ToString(value); }
        // Pads a single digit with a leading zero text for the countdown: 7 becomes the zero text
        // followed by 7, while 10 and above are printed as they are.
        Ref<String> TwoDigits(int32_t value) { return value < 10 ? String::Concat(Text(match_texts::kZero), ScheduleNumber(value)) : ScheduleNumber(value); }
    }

    // DayOfWeek counts from Sunday 0 to Saturday 6, so Wednesday (3) gives '4' and Saturday gives
    // '7'. IsServerDayListed numbers its days differently, so the two kinds of weekday string must
    // not be mixed.
    char16_t MatchPanel::WeekdayDigit(DateTime date) { return (char16_t)(u'1' + (int32_t)date.get_DayOfWeek()); }

    // Putting every time on one fixed date makes comparisons depend on the clock time alone,
    // whatever date a slot carries. The constructor used takes whole seconds, which is what drops
    // the milliseconds.
    DateTime MatchPanel::TimeOfDay(DateTime date)
    {
        return DateTime(2000, 1, 1, date.get_Hour(), date.get_Minute(), date.get_Second(), date.get_Kind());
    }

    namespace
    {
        // The slot's time of day on 2000-01-01, in the kind the compared time has.
        DateTime SlotTime(DateTime slotTime, DateTime like) { return MatchPanel::TimeOfDay(DateTime::SpecifyKind(slotTime, like.get_Kind())); }
    }

    // The start is inclusive and the end exclusive. With weekdays "246" and 20:00 to 21:00, a
    // Wednesday ('4') at 20:00:00 is open, 20:59:59.9 is cut to 20:59:59 and still open, and
    // 21:00:00 is closed. Both times are taken within one day, so the end has to be later in the
    // day than the start. The slot itself must not be null; missing weekdays mean closed.
    bool MatchPanel::IsSlotOpen(Ref<MatchSlot> slot, DateTime now)
    {
        if (slot->Weekdays.Get() == nullptr || slot->Weekdays->IndexOf(WeekdayDigit(now)) < 0)
            return false;
        const DateTime t = TimeOfDay(now);
        return t >= SlotTime(slot->StartTime, t) && t < SlotTime(slot->EndTime, t);
    }

    int32_t MatchPanel::OpenSlotIndex(Ref<Array<Ref<MatchSlot>>> slots)
    {
        if (slots.Get() == nullptr)
            return -1;
        // Read once, so that every slot is tested against the same instant.
        const DateTime now = DateTime::get_Now();
        // If slots overlap, the first open one in array order wins.
        for (int32_t i = 0; i < slots->get_Length(); ++i)
            if (slots->at(i).Get() != nullptr && IsSlotOpen(slots->at(i), now))
                return i;
        return -1;
    }

    // Gives the slot itself where OpenSlotIndex gives a position. Should the id occur twice, a
    // match without an open slot does not end the search. Null slots are skipped, but the entries
    // of matches must not be null.
    Ref<MatchSlot> MatchPanel::FindOpenSlot(int32_t matchId)
    {
        if (matches.Get() == nullptr)
            return nullptr;
        const DateTime now = DateTime::get_Now();
        for (const Ref<MatchInfo>& m : *matches)
        {
            if (m->MatchId != matchId || m->Slots.Get() == nullptr)
                continue;
            for (const Ref<MatchSlot>& slot : *m->Slots)
                if (slot.Get() != nullptr && IsSlotOpen(slot, now))
                    return slot;
        }
        return nullptr;
    }

    // Joins today's date with the slot's time of day: on 5 March a slot ending at 21:00 gives 5
    // March 21:00:00, whatever date the slot stores. Without an open slot the result is the
    // current time, so a caller cannot tell that case from the value alone.
    DateTime MatchPanel::TodayEndTime()
    {
        const DateTime now = DateTime::get_Now();
        Ref<MatchSlot> slot = FindOpenSlot(selectedMatchId);
        if (slot.Get() == nullptr)
        {
            Debug::Log(Text(match_texts::kLogNoOpenSlot));
            return now;
        }
        return DateTime(now.get_Year(), now.get_Month(), now.get_Day(), slot->EndTime.get_Hour(), slot->EndTime.get_Minute(),
                        slot->EndTime.get_Second(), now.get_Kind());
    }

    // '1' picks the first name and '7' the last. Any other character gives null rather than
    // reading outside the table.
    Ref<String> MatchPanel::DayName(char16_t digit)
    {
        if (digit < u'1' || digit > u'7')
            return nullptr;
        return Text(match_texts::kDayNames[digit - u'1']);
    }

    // An amount counts only when it is above zero, so (100, 0) shows the first amount alone, (0,
    // 5) the second alone, and (0, 0) the no-prize text.
    Ref<String> MatchPanel::FormatTopPrize(int32_t amountA, int32_t amountB)
    {
        if (amountA > 0 && amountB > 0)
            return String::Concat(Text(match_texts::kTopPrizeAPrefix), ScheduleNumber(amountA), Text(match_texts::kTopPrizeJoiner), ScheduleNumber(amountB));
        if (amountA > 0)
            return String::Concat(Text(match_texts::kTopPrizeAPrefix), ScheduleNumber(amountA));
        if (amountB > 0)
            return String::Concat(Text(match_texts::kTopPrizeBPrefix), ScheduleNumber(amountB));
        return Text(match_texts::kNoPrize);
    }

    // Sets all three texts. The prize and the time come first because the weekday part has early
    // returns. The weekday shown is the next one on which the slot still has time left, not the
    // whole list.
    void MatchPanel::FormatSlot(Ref<MatchSlot> slot, StringRef& weekdayText, StringRef& timeText, StringRef& prizeText)
    {
        // A slot without tiers has nothing to win: one bad slot must not stop the schedule.
        if (slot->Tiers.Get() == nullptr || slot->Tiers->get_Length() == 0 || slot->Tiers->at(0).Get() == nullptr)
        {
            LevelLog::Warning(Text(match_texts::kLogNoTiers));
            prizeText = Text(match_texts::kNoPrize);
        }
        else
        {
            // Only the first tier is shown, as the top prize.
            prizeText = FormatTopPrize(slot->Tiers->at(0)->AmountA, slot->Tiers->at(0)->AmountB);
        }
        timeText = String::Concat(slot->StartTime.ToString(Text(match_texts::kTimeFormat)), Text(match_texts::kTimeSeparator),
                                  slot->EndTime.ToString(Text(match_texts::kTimeFormat)));
        StringRef days = slot->Weekdays.Get() != nullptr ? slot->Weekdays : String::Empty();
        if (String::op_Equality(days, Text(match_texts::kEveryDayText)))
        {
            weekdayText = Text(match_texts::kEveryDayLabel);
            return;
        }
        const DateTime now = DateTime::get_Now();
        const char16_t today = WeekdayDigit(now);
        // Turns the week so that it begins today: with "246" on a Wednesday ('4') the first loop
        // collects "46" and the second adds "2", giving "462". The digits keep their given order
        // within each half, so they have to be ascending for the nearest day to come first.
        std::u16string order;
        for (int32_t i = 0; i < days->get_Length(); ++i)
            if (days->get_Chars(i) >= today)
                order += days->get_Chars(i);
        for (int32_t i = 0; i < days->get_Length(); ++i)
            if (days->get_Chars(i) < today)
                order += days->get_Chars(i);
        if (days->IndexOf(today) >= 0)
        {
            const DateTime t = TimeOfDay(now);
            const DateTime end = SlotTime(slot->EndTime, t);
            Debug::Log(Text(match_texts::kLogToday));
            Debug::Log(String::Concat(t.ToString(), QUORAX_STR(" "), end.ToString(), t < end ? QUORAX_STR(" True") : QUORAX_STR(" False")));
            // Today's slot is over, so the next listed day is named: '6' from "462". Before the
            // end, even while the slot is running, today stays the answer. With a single listed
            // day there is no second digit, and the same day is named again for next week.
            if (!(t < end) && order.size() > 1)
            {
                weekdayText = DayName(order[1]);
                return;
            }
        }
        // Null when the slot lists no days.
        weekdayText = order.empty() ? Ref<String>() : DayName(order[0]);
    }

    // Null while the room list is absent or has no such room; WatchOnce then leaves the change of
    // state for a later pass. The value serves only the log line.
    Ref<String> MatchPanel::MatchName(int32_t matchId, int32_t value)
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<RoomEntry> room = api->rooms.Get() != nullptr ? api->FindRoomById(matchId) : Ref<RoomEntry>();
        if (room.Get() == nullptr)
        {
            Debug::Log(String::Concat(Text(match_texts::kLogNoName), ScheduleNumber(matchId), QUORAX_STR(" "), ScheduleNumber(value)));
            return nullptr;
        }
        return room->Name;
    }

    // The result reads the other way round from a truth value: 0 means the player is in the list,
    // 1 means not found or no list yet.
    int32_t MatchPanel::UserInRankListB()
    {
        if (rankListB.Get() != nullptr)
        {
            const int32_t me = RequestApi::get_Instance()->get_MyPlayer()->UserId;
            for (const Ref<RankEntry>& e : *rankListB)
                if (e.Get() != nullptr && e->UserId == me)
                    return 0;
        }
        return 1;
    }

    // Holds one entry per kind. Scheduling a kind again changes its period and repeat but keeps
    // its countdown, so a wait already under way is not restarted. A new entry begins at 0 and is
    // therefore sent on the next pass.
    void MatchPanel::ScheduleRequest(int32_t kind, int32_t period, bool repeat)
    {
        for (const Ref<ScheduledRequest>& r : *requestSchedule)
        {
            if (r->Kind == kind)
            {
                r->Period = period;
                r->Repeat = repeat;
                return;
            }
        }
        requestSchedule->Add(New<ScheduledRequest>(kind, period, repeat, 0));
    }

    void MatchPanel::RegisterRequests()
    {
        // Kind 1 is left out here because RequestLastRanking sends it after a close.
        ScheduleRequest(0, 5, true);
        ScheduleRequest(2, 300, true);
        ScheduleRequest(3, 300, true);
        ScheduleRequest(4, 300, true);
    }

    // The pass that finds the countdown at 0 sends and reloads it without counting down. With
    // period 5, pass 1 sends, passes 2 to 6 count from 5 to 0, and pass 7 sends again, so sends
    // are six passes apart.
    void MatchPanel::RunSchedulerPass()
    {
        const int32_t count = requestSchedule->get_Count();
        // Entries added while a request is being sent wait for the next pass, and the second bound
        // keeps the index valid if the list shrinks meanwhile.
        for (int32_t i = 0; i < count && i < requestSchedule->get_Count(); ++i)
        {
            Ref<ScheduledRequest> r = requestSchedule->get_Item(i);
            if (r->Repeat)
            {
                if (r->Countdown <= 0)
                {
                    r->Countdown = r->Period;
                    SendRequest(r->Kind);
                }
                else
                {
                    --r->Countdown;
                }
            }
            else if (r->Countdown == 0)
            {
                SendRequest(r->Kind);
                // -1 marks a one-time request as sent; only 0 triggers it, and its period plays no
                // part.
                r->Countdown = -1;
            }
        }
    }

    // Compares each match's present state with the one remembered in openStates and acts only on a
    // difference, so a notice appears once per change and not every second. It also keeps
    // currentSlot up to date for the selected match.
    void MatchPanel::WatchOnce()
    {
        if (!serverTimeKnown || !featureEnabled || matches.Get() == nullptr)
        {
            currentSlot = nullptr;
            return;
        }
        if (selectedMatchId >= 0)
        {
            for (const Ref<MatchInfo>& m : *matches)
            {
                if (m->MatchId != selectedMatchId)
                    continue;
                // Cleared before the test, so that a slot that has just ended does not stay
                // current.
                currentSlot = nullptr;
                const int32_t k = OpenSlotIndex(m->Slots);
                if (k >= 0)
                    currentSlot = m->Slots->at(k);
                break;
            }
        }
        for (const Ref<MatchInfo>& m : *matches)
        {
            const int32_t k = OpenSlotIndex(m->Slots);
            bool open = false;
            // A match without an entry in openStates gets no notices; this method never adds the
            // first entry.
            if (!openStates->TryGetValue(m->MatchId, open))
                continue;
            if (k < 0 && open)
            {
                StringRef name = MatchName(m->MatchId, k);
                // Skipping before the state is written means the same change is found again a
                // second later, and the notice follows once the name is available.
                if (name.Get() == nullptr)
                    continue;
                NoticeService::get_Instance()->Show(String::Concat(name, Text(match_texts::kClosedSuffix)));
                // Stored before the handlers run, so they already read the new state.
                openStates->set_Item(m->MatchId, false);
                if (onOpenStateChanged.Get() != nullptr)
                    onOpenStateChanged->Invoke();
                Invoke(Text(match_texts::kAfterCloseOperation), match_texts::kAfterCloseSeconds);
                HideInfoPopup();
            }
            else if (k >= 0 && !open)
            {
                StringRef name = MatchName(m->MatchId, k);
                if (name.Get() == nullptr)
                    continue;
                NoticeService::get_Instance()->Show(String::Concat(name, Text(match_texts::kOpenedSuffix)));
                openStates->set_Item(m->MatchId, true);
                if (onOpenStateChanged.Get() != nullptr)
                    onOpenStateChanged->Invoke();
            }
        }
    }

    // Splits the remaining time into hours, minutes and seconds: 1 h 2 min 5 s fills the three
    // texts with 01, 02 and 05. Nothing is shown until rankListA has arrived.
    void MatchPanel::CountdownOnce()
    {
        if (rankListA.Get() == nullptr)
            return;
        const System::TimeSpan r = TodayEndTime() - RequestApi::get_Instance()->GetNow();
        // The parts of a time span share its sign, so all three are zero or below once the end is
        // reached, and also when less than a second is left.
        if (r.get_Hours() <= 0 && r.get_Minutes() <= 0 && r.get_Seconds() <= 0)
        {
            // Only a player on the first tab is moved; the other tabs stay as they are.
            if (IsToggleOn(0))
                SwitchTab(3);
            statusText->set_text(Text(match_texts::kEndedText));
            // The list and the player's rank in it are dropped together, so no rank outlives its
            // list.
            rankListB = nullptr;
            myRankB = -1;
        }
        countdownTexts->at(0)->set_text(TwoDigits(r.get_Hours()));
        countdownTexts->at(1)->set_text(TwoDigits(r.get_Minutes()));
        countdownTexts->at(2)->set_text(TwoDigits(r.get_Seconds()));
    }

    void MatchPanel::PopupOnce()
    {
        // OnTableBound only asks for the popup; it appears on the first pass where the ranking is
        // also there and the mode is 0. The activeSelf test keeps its items from being bound again
        // every second.
        if (infoPopupPending && LobbyState::GetMode() == 0 && !infoPopup->get_activeSelf() && rankListA.Get() != nullptr)
        {
            infoPopup->SetActive(true);
            BindItemsUnder(infoPopup);
        }
    }

    // Works before it waits, so the first check comes as soon as the routine starts.
    MatchPanel::Routine MatchPanel::WatcherRoutine()
    {
        for (;;)
        {
            WatchOnce();
            co_yield New<MorvaEngine::WaitForSeconds>(1.0f);
        }
    }

    MatchPanel::Routine MatchPanel::CountdownRoutine()
    {
        for (;;)
        {
            CountdownOnce();
            co_yield New<MorvaEngine::WaitForSeconds>(1.0f);
        }
    }

    // Waits before it works, unlike the other three, so the first requests go out a second after
    // the start.
    MatchPanel::Routine MatchPanel::SchedulerRoutine()
    {
        for (;;)
        {
            co_yield New<MorvaEngine::WaitForSeconds>(1.0f);
            RunSchedulerPass();
        }
    }

    MatchPanel::Routine MatchPanel::PopupRoutine()
    {
        for (;;)
        {
            PopupOnce();
            co_yield New<MorvaEngine::WaitForSeconds>(1.0f);
        }
    }

    // Selects the table's match and places the popup, whose position depends on the game and is
    // read from the data table by GameId. It does nothing without a current entry or in mode 1.
    void MatchPanel::OnTableBound()
    {
        Ref<RequestApi> api = RequestApi::get_Instance();
        Ref<GameEntry> game = api->currentEntry;
        if (game.Get() == nullptr || LobbyState::GetMode() == 1)
            return;
        Debug::LogWarning(String::Concat(Text(match_texts::kLogTableBound), ScheduleNumber(game->QueryValue)));
        selectedMatchId = game->QueryValue;
        const float x = DataTables::GetFloat(match_texts::kDataTable, match_texts::kPopupXColumn, game->GameId);
        const float y = DataTables::GetFloat(match_texts::kDataTable, match_texts::kPopupYColumn, game->GameId);
        infoPopup->get_transform()->set_localPosition(MorvaEngine::Vector3(x, y, 0.0f));
        infoPopupPending = true;
        // The popup has to contain this child, as the fade is started on its object directly.
        Ref<MorvaEngine::Transform> child = infoPopup->get_transform()->Find(Text(match_texts::kPopupFadeChild));
        StartCoroutine(UiTimers::FadeOutAfterHold(child->get_gameObject(), match_texts::kPopupFadeSeconds));
    }

    void MatchPanel::HideInfoPopup()
    {
        // Without clearing the flag, PopupOnce would show the popup again within a second.
        infoPopupPending = false;
        infoPopup->SetActive(false);
    }

    void MatchPanel::RequestLastRanking() { SendRequest(1); }

    int32_t MatchPanel::FindMatchIndex(int32_t matchId)
    {
        if (matches.Get() == nullptr)
            return -1;
        for (int32_t i = 0; i < matches->get_Count(); ++i)
            if (matches->get_Item(i)->MatchId == matchId)
                return i;
        return -1;
    }

    // Advances the last received server time by the seconds since it arrived: 12:00:00 received at
    // 40 s reads 12:01:00 at 100 s. It has meaning only after a server time reply.
    DateTime MatchPanel::ServerNow()
    {
        return serverTime.AddSeconds((double)(MorvaEngine::Time::get_realtimeSinceStartup() - serverTimeReceivedAt));
    }

    // Takes a comma-separated list with Monday 1 to Sunday 7, unlike the digit strings of the
    // slots. On a Sunday DayOfWeek is 0 and becomes 7, so "1,3,7" matches.
    bool MatchPanel::IsServerDayListed(StringRef weekdays)
    {
        if (weekdays.Get() == nullptr)
            return false;
        if (weekdays->Contains(Text(match_texts::kAllDaysMarker)))
            return true;
        const int32_t dayOfWeek = (int32_t)ServerNow().get_DayOfWeek();
        const Ref<String> wanted = ScheduleNumber(dayOfWeek == 0 ? 7 : dayOfWeek);  // Monday 1 .. Sunday 7
        // The filler text is removed first, because each part must equal the day number exactly.
        for (const Ref<String>& part : *weekdays->Replace(Text(match_texts::kDayListFiller), Ref<String>())->Split(u','))
            if (String::op_Equality(part, wanted))
                return true;
        return false;
    }

    // A count of zero or less, or one equal to the total, shows the total alone; (3, 8) shows
    // both, with the range separator between them.
    Ref<String> MatchPanel::FormatCount(int32_t count, int32_t total)
    {
        if (count <= 0 || count == total)
            return String::Concat(Text(match_texts::kCountPrefix), ScheduleNumber(total), Text(match_texts::kCountSuffix));
        return String::Concat(Text(match_texts::kCountPrefix), ScheduleNumber(count), String::Concat(Text(match_texts::kRangeSeparator), ScheduleNumber(total)),
                              Text(match_texts::kCountSuffix));
    }

    // Weaves the three numbers between four fixed texts, so the texts take the even places of the
    // array and the numbers the odd ones.
    Ref<String> MatchPanel::FormatTriple(int32_t a, int32_t b, int32_t c)
    {
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(7);
        parts->at(0) = Text(match_texts::kTripleTexts[0]);
        parts->at(1) = ScheduleNumber(a);
        parts->at(2) = Text(match_texts::kTripleTexts[1]);
        parts->at(3) = ScheduleNumber(b);
        parts->at(4) = Text(match_texts::kTripleTexts[2]);
        parts->at(5) = ScheduleNumber(c);
        parts->at(6) = Text(match_texts::kTripleTexts[3]);
        return String::Concat(parts);
    }
}
