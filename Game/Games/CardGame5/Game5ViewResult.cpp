// Game5TableView's result display, the next deal, the first-player draw, the delayed steps and
// the information items by key (Game5TableView.h).
#include "Game/Common/CardMesh.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/Tween.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/CardGame5/Game5Rules.h"
#include "Game/Games/CardGame5/Game5TableView.h"
#include "Game/Games/CardGame5/Game5Texts.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/SeatView.h"
#include "Game/Session/SeatViewGroup.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Random.h"
#include "Managed/UI/Widgets/Scrollbar.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame5
{
    using System::String;
    using StringRef = Ref<String>;
    using MorvaEngine::Vector3;

    namespace game5_view_result
    {
        // Wraps a C literal in a managed string, which String::Concat, the tween table's keys and
        // the info key table all take.
        StringRef T(const char* text) { return StringRef(QuoraxStringNew(text)); }

        // Asks the engine's own conversion whether the object is usable. Plain tables and groups
        // in these methods are tested with Get() against nullptr instead.
        bool Live(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }

        // Skips an object that is not live, so callers can pass optional scene fields without
        // testing them first.
        void SetActive(const Ref<MorvaEngine::GameObject>& object, bool on)
        {
            if (Live(object))
                object->SetActive(on);
        }

        constexpr int32_t kLossItemAnim = 10;
        // With the high end left out, a lost game draws animation 5 or 6 and any other result
        // draws 7 or 8.
        constexpr int32_t kLossLow = 5, kLossHigh = 7, kWinLow = 7, kWinHigh = 9;  // high exclusive
        constexpr int32_t kVariantCount = 1, kVariantType = 3, kVariantWin = 1, kVariantLoss = 2;
        constexpr float kShowItemDelay = 2.0f;
        constexpr int32_t kSeatsState = 0, kItemsState = 1;
        constexpr float kFlickerSeconds = 0.1f, kResultSeconds = 1.0f, kFlightSeconds = 0.5f, kFlightDelay = 0.01f;
        constexpr int32_t kFlightEase = 17, kFlightLoop = 0;
        constexpr int32_t kFirstFace = 1, kFaceEnd = 54;  // end exclusive: faces 1..53 flicker
        constexpr float kCountdownDelay = 1.5f, kSendDelay = 1.0f;
        // The one cell of the seat grid that ResetForNextDeal clears itself, next to the rules'
        // own ResetRound.
        constexpr int32_t kGridRow = 4, kGridColumn = 3;
        constexpr int32_t kMyViewPosition = 1;

        // The information items' keys, in number order.
        constexpr int32_t kInfoKeyCount = 26;
        // Position is meaning here: InfoKeys stores each text with its index, and
        // OnInfoItemRefresh switches on that index as an InfoKey. "g5i_rate" is entry 10 and kRate
        // is 10. Adding or moving a key means making the same change in the enum and keeping
        // kInfoKeyCount in step, since a count larger than the list would leave null pointers at
        // the end.
        constexpr const char* kInfoKeys[kInfoKeyCount] = {
            "g5i_name_top", "g5i_room_score", "g5i_room_line", "g5i_param_text", "g5i_param_coded", "g5i_param_index", "g5i_result_icon",
            "g5i_column4",  "g5i_column3",    "g5i_column1",   "g5i_rate",       "g5i_score",       "g5i_value_b",     "g5i_last_count",
            "g5i_last_d",   "g5i_last_a",     "g5i_nickname",  "g5i_coins",      "g5i_my_total",    "g5i_unset",       "g5i_level",
            "g5i_text1",    "g5i_mode",       "g5i_players",   "g5i_value_a",    "g5i_seat_name",
        };
        // Values follow from the order alone, so a name inserted in the middle shifts all later
        // ones and must be matched in kInfoKeys.
        enum InfoKey : int32_t
        {
            kNameTop, kRoomScore, kRoomLine, kParamText, kParamCoded, kParamIndex, kResultIcon, kColumn4, kColumn3, kColumn1, kRate, kScore,
            kValueB, kLastCount, kLastD, kLastA, kNickname, kCoins, kMyTotal, kUnset, kLevel, kText1, kMode, kPlayers, kValueA, kSeatName,
        };
        // Keys whose item must carry a parameter; without one the refresh stops before the switch.
        // kNickname is listed for that presence test only: its parameter is never parsed, so it
        // need not be a number.
        constexpr bool NeedsIndex(int32_t key)
        {
            return key == kRoomScore || key == kRoomLine || key == kResultIcon || key == kColumn4 || key == kColumn3 || key == kColumn1 ||
                   key == kScore || key == kLastCount || key == kLastD || key == kLastA || key == kSeatName || key == kNickname;
        }
        constexpr int32_t kSecondTextKind = 1;

        void ShowText(const Ref<UiItem>& item, const StringRef& text) { GameUtil::SetItemVisual(item, String::Empty(), text, false, StringRef()); }
    }

    using namespace game5_view_result;

    // [SECTION] The result and the next deal
    void Game5TableView::SetFirstSeatAnim(int32_t value)
    {
        // Index 0 is the group's first view. Without a group the call does nothing.
        if (seatGroup.Get() != nullptr)
            seatGroup->SetAnimInt(0, seatAnimHash, value);
    }

    // Turns the table from play to result: clears what belongs to the round, picks win or loss
    // from the first result line, starts the matching banner, animation and sound, then opens the
    // panel. A managed exception on the way is logged and not passed on, so whatever was switched
    // before it stays switched.
    void Game5TableView::ShowGameResult()
    {
        Ref<Game5Rules> rules = Rules();
        StringRef trace = String::Empty();
        // Adds one marker per finished stage. The trace is declared outside the try so that the
        // handler can still read it: a failure in the seat flag loop logs one marker, a failure
        // while hiding the result objects logs two.
        auto step = [&trace]() { trace = String::Concat(trace, T(texts::kTraceMarker)); };
        try
        {
            RequestApi::get_Instance()->EmptyHook();
            step();
            // A seat's flag is visible only while the seat has a name. The kSeatName item hides
            // the flag by the same rule.
            for (int32_t s = 0; s < N::kSeats; ++s)
                SetActive(seatFlags->at(s), !String::IsNullOrEmpty(rules->SeatNames->at(s)));
            step();
            for (int32_t i = 0; resultHideObjects.Get() != nullptr && i < resultHideObjects->get_Length(); ++i)
                SetActive(resultHideObjects->at(i), false);
            step();
            // Seats go to state 0 and table items to state 1; ResetForNextDeal sets exactly the
            // opposite pair.
            if (seatGroup.Get() != nullptr)
                seatGroup->ForEachSetState(kSeatsState);
            if (tableItems.Get() != nullptr)
                tableItems->ForEachSetState(kItemsState);
            HideGradeEffects();
            SetActive(autoPlayOverlay, false);
            // Both banners go down first, so one left over from an earlier result cannot stand
            // beside the one chosen below.
            SetActive(winBanner, false);
            SetActive(loseBanner, false);
            SetActive(rulesObjects->at(rulesObjects->get_Length() - 1), false);
            confirmButton->get_gameObject()->SetActive(false);
            step();
            rules->GameResultShown = true;
            rules->HideAllCards();
            step();
            const bool lost = rules->ResultLines->at(0)->Score < 0;
            // Stays at -1 unless the picker writes a variant, and the test after the call relies
            // on that.
            int32_t variant = -1;
            if (lost)
            {
                SetActive(loseBanner, true);
                tableItems->SetAnimInt(0, seatAnimHash, kLossItemAnim);
                SetFirstSeatAnim(MorvaEngine::Random::Range(kLossLow, kLossHigh));
            }
            else
            {
                SetActive(winBanner, true);
                // The item appears two seconds later through RunDelayedAction, which checks the
                // phase again. If ResetForNextDeal has set it to 0 by then, the item stays as it
                // is.
                StartCoroutine(DelayedAction((int32_t)Game5Delay::ShowItem, 0, kShowItemDelay));
                SetFirstSeatAnim(MorvaEngine::Random::Range(kWinLow, kWinHigh));
            }
            GameUtil::PickRandomVariant(kVariantCount, kVariantType, variantFlag, variantCounter, variant, 0, lost ? kVariantLoss : kVariantWin);
            // Uses the same item and the same animation parameter as the loss branch, so a picked
            // variant replaces kLossItemAnim set there.
            if (variant >= 0)
                tableItems->SetAnimInt(0, seatAnimHash, variant);
            step();
            GameSound::get_Instance()->Play(String::Concat(T(texts::kResultSoundPrefix), T(lost ? texts::kLossSound : texts::kWinSound)),
                                            GameSound::kEffectsChannel, 1.0f);
            step();
            SetActive(resultPanel, true);
            RefreshInfoItems();
            // The rules receive the panel's transform, or an empty reference when the panel is not
            // live, so the transform is never asked of a dead object.
            rules->ResultPanel = Live(resultPanel) ? resultPanel->get_transform() : Ref<MorvaEngine::Transform>();
            rules->ResultLabel = resultLabel;
            step();
            GameUtil::HideAllPanels();
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // Joins phase, stage markers, exception message and stage code into one log entry. The
            // array length must match the number of parts filled in below.
            Ref<Array<StringRef>> parts = Array<StringRef>::New(7);
            parts->at(0) = T(texts::kResultFailedLog);
            parts->at(1) = System::ToString((int32_t)rules->State.Phase);
            parts->at(2) = T(texts::kResultFailedTrace);
            parts->at(3) = trace;
            parts->at(4) = T(texts::kResultFailedReason);
            parts->at(5) = w.Exception()->get_Message();
            parts->at(6) = String::Concat(T(texts::kResultFailedStage), System::ToString(stageCode));
            MorvaEngine::Debug::LogError(String::Concat(parts));
        }
    }

    // Exactly one of the two banners is requested on, the other off, whatever was showing before.
    void Game5TableView::ShowResultBanner(bool lost)
    {
        SetActive(loseBanner, lost);
        SetActive(winBanner, !lost);
    }

    // Undoes ShowGameResult: item and seat states are swapped back, the shown flag is cleared and
    // the panel and banners close.
    void Game5TableView::ResetForNextDeal()
    {
        if (seatGroup.Get() != nullptr)
            seatGroup->ForEachSetState(1);
        if (tableItems.Get() != nullptr)
            tableItems->ForEachSetState(0);
        Ref<Game5Rules> rules = Rules();
        // Phase 0 is also what makes a ShowItem step still waiting from the old result do nothing
        // when its delay ends.
        rules->State.Phase = 0;
        rules->GameResultShown = false;
        rules->ResetRound();
        get_SeatGrid()->at(kGridRow)->at(kGridColumn) = 0;
        // The result closes with it: nothing else takes the panel and the banners down, and the
        // next deal would be played under them.
        SetActive(resultPanel, false);
        SetActive(winBanner, false);
        SetActive(loseBanner, false);
    }

    // [SECTION] The first-player draw and the delayed steps
    Game5TableView::IteratorRef Game5TableView::FirstPlayerDraw(int32_t seat)
    {
        // The coroutine runs on across several waits, so it works through a reference held in its
        // own frame rather than the bare this pointer.
        Ref<Game5TableView> self(this);
        Ref<Game5Rules> rules = Game5Rules::get_Current();
        // Ends before anything is shown when no draw is pending. EndFirstPlayerDraw clears the
        // flag, so a further draw needs it set again.
        if (!Live(self->drawCard) || rules->State.DrawPending == 0)
            co_return;
        // Must be saved before the tween moves the card, because EndFirstPlayerDraw puts the card
        // back to this position.
        self->drawCardHome = self->drawCard->get_transform()->get_position();
        self->drawCard->get_gameObject()->SetActive(true);
        for (int32_t flips = 0; flips < N::kDrawFlips; ++flips)
        {
            // The range yields 1 to 53 and SetCard gets one less, so the flickering indexes run
            // from 0 to 52. These faces are only for show.
            self->drawCard->SetCard(MorvaEngine::Random::Range(kFirstFace, kFaceEnd) - 1);
            co_yield New<MorvaEngine::WaitForSeconds>(kFlickerSeconds);
        }
        // After the flicker the card settles on the face named by DealCount, and stays readable
        // for one second before it flies off.
        Game5Rules::ShowCardFace(System::ToString(rules->State.DealCount), self->drawCard);
        co_yield New<MorvaEngine::WaitForSeconds>(kResultSeconds);
        // Remains the flight's goal, the world origin, if the seat has no live view.
        Vector3 target(0.0f, 0.0f, 0.0f);
        // Seats count from 1 and views from 0, so seat 1 flies to Views[0]. The seat is checked
        // against both the table's seat count and the group's own count, since the second is what
        // bounds the index.
        if (seat > 0 && seat <= self->SeatCount() && self->seatGroup.Get() != nullptr)
            if (seat <= self->seatGroup->get_Count() && Live(self->seatGroup->Views->at(seat - 1)))
                target = self->seatGroup->Views->at(seat - 1)->get_transform()->get_position();
        // Hashtable values are objects, hence the boxing. Ease and loop are cast to their enum
        // types before boxing, so the tween finds the enum and not a bare integer.
        Ref<System::Collections::Hashtable> table = New<System::Collections::Hashtable>();
        table->set_Item(T(Tween::kPosition), quorax::Box(target));
        table->set_Item(T(Tween::kTime), quorax::Box(kFlightSeconds));
        table->set_Item(T(Tween::kDelay), quorax::Box(kFlightDelay));
        table->set_Item(T(Tween::kEase), quorax::Box((Tween::EaseKind)kFlightEase));
        table->set_Item(T(Tween::kLoop), quorax::Box((Tween::LoopKind)kFlightLoop));
        // Completion is described by a method name, an argument and a target object. As the name
        // is text, renaming the method is not caught at compile time.
        table->set_Item(T(Tween::kComplete), T(texts::kDrawDoneMethod));
        table->set_Item(T(Tween::kCompleteArgument), quorax::Box(seat));
        table->set_Item(T(Tween::kCompleteTarget), self->get_gameObject());
        Tween::MoveTo(self->drawCard->get_gameObject(), table);
    }

    void Game5TableView::StartFirstPlayerDraw(int32_t seat) { StartCoroutine(FirstPlayerDraw(seat)); }

    // Brings the table back from the draw: the card is hidden, returned to the position
    // FirstPlayerDraw saved, and the pending flag is cleared. It relies on that saved position, so
    // it belongs after a draw that really started.
    void Game5TableView::EndFirstPlayerDraw(int32_t seat)
    {
        Ref<Game5Rules> rules = Rules();
        // The action bar opens only when the drawn seat is 1 and ResultMode is 0 or 1, or lower.
        if (seat == kMyViewPosition && rules->Options.ResultMode < 2)
            SetActive(rules->ActionBar, true);
        drawCard->get_gameObject()->SetActive(false);
        drawCard->get_transform()->set_position(drawCardHome);
        rules->State.DrawPending = 0;
    }

    Game5TableView::IteratorRef Game5TableView::CountdownLater()
    {
        Ref<Game5TableView> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(kCountdownDelay);
        // The current rules are fetched after the wait, so the flag lands on the object that is
        // current then. It is set before the info item is shown.
        Game5Rules::get_Current()->Countdown = true;
        self->ShowMyInfoItem();
    }

    void Game5TableView::StartCountdownLater() { StartCoroutine(CountdownLater()); }

    // Needs no reference to the view, as nothing of the view is touched after the wait.
    Game5TableView::IteratorRef Game5TableView::SendStateLaterRoutine()
    {
        co_yield New<MorvaEngine::WaitForSeconds>(kSendDelay);
        Game5Rules::get_Current()->SendTableState(false);
    }

    void Game5TableView::SendStateLater() { StartCoroutine(SendStateLaterRoutine()); }

    // The general delayed step: kind travels as a plain integer and is cast back to Game5Delay
    // after the wait. Index matters only to the kinds that act on a seat.
    Game5TableView::IteratorRef Game5TableView::DelayedAction(int32_t kind, int32_t index, float delay)
    {
        Ref<Game5TableView> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(delay);
        self->RunDelayedAction((Game5Delay)kind, index);
    }

    // Runs after a delay in which the table may have changed, so the cases test phase, index range
    // or liveness at this point instead of trusting the moment of scheduling.
    void Game5TableView::RunDelayedAction(Game5Delay kind, int32_t index)
    {
        Ref<Game5Rules> rules = Rules();
        switch (kind)
        {
            case Game5Delay::ShowItem:
                if (rules->State.Phase != 0 && tableItems.Get() != nullptr)
                    tableItems->SetItemActive(0, true);
                break;
            case Game5Delay::LookUp: break;
            case Game5Delay::HideDelayed: SetActive(delayHideObject, false); break;
            case Game5Delay::HideGrades:
                // Here index is a seat from 0. The grade rows are addressed by grade first and
                // seat second, so the loop clears one seat's column over four rows.
                if (index >= 0 && index < N::kSeats)
                    for (int32_t g = 0; g < 4; ++g)
                        SetActive(GradeRows()->at(g)->at(index), false);
                break;
            case Game5Delay::StopMarker:
                if (index >= 0 && index < N::kSeats && Live(seatMarkerAnimators->at(index)))
                {
                    seatMarkerAnimators->at(index)->set_enabled(false);
                    seatMarkerAnimators->at(index)->SetInteger(seatMarkerHash, 0);
                }
                break;
            case Game5Delay::ResetScroll:
                if (Live(scrollBar))
                    scrollBar->set_value(0.0f);
                break;
        }
    }

    // [SECTION] Information items
    StringRef Game5TableView::FormatSigned(int32_t value)
    {
        // A negative number brings its own minus sign; zero and positive numbers get the prefix
        // text. So -5 becomes "-5", while 0 and 12 are both prefixed.
        return value < 0 ? System::ToString(value) : String::Concat(T(texts::kSignPrefix), System::ToString(value));
    }

    Ref<Game5TableView::KeyTable> Game5TableView::InfoKeys()
    {
        // Built on the first request and kept in the field, so later refreshes only look keys up.
        if (infoKeys.Get() != nullptr)
            return infoKeys;
        Ref<KeyTable> table = New<KeyTable>(kInfoKeyCount);
        for (int32_t i = 0; i < kInfoKeyCount; ++i)
            table->Add(T(kInfoKeys[i]), i);
        return infoKeys = table;
    }

    // Fills one information item. Its action name is looked up as a key, the key selects a value
    // from the rules or the local player, and most cases leave a text for the shared ShowText at
    // the end. Cases that draw the item themselves, or leave it alone, return early.
    void Game5TableView::OnInfoItemRefresh(Ref<UiItem> item)
    {
        // Happens for every item, before any test, so items with an unknown action name still get
        // their general update.
        UpdateItem(item);
        if (!Live(item) || String::IsNullOrEmpty(item->actionName))
            return;
        int32_t key = -1;
        if (!InfoKeys()->TryGetValue(item->actionName, key))
            return;
        const bool hasParameter = item->parameters.Get() != nullptr && item->parameters->get_Length() > 0;
        if (NeedsIndex(key) && !hasParameter)
            return;
        try
        {
            // Parameter "2" on a kScore item gives i = 2 and so reads ResultLines[2]. Keys without
            // an index use 0. Text that is no number raises a format exception, which the handler
            // below absorbs.
            const int32_t i = NeedsIndex(key) && key != kNickname ? System::Parse<int32_t>(item->parameters->at(0)) : 0;
            Ref<Game5Rules> rules = Rules();
            Ref<PlayerInfo> me = RequestApi::get_Instance()->get_MyPlayer();
            // The table is read only when a case calls this, so an index out of range matters only
            // to keys that use a line.
            auto line = [&](bool room) { return (room ? rules->RoomResultLines : rules->ResultLines)->at(i); };
            auto lastValue = [&](const Ref<Array<int32_t>>& values) { return String::Concat(T(texts::kSignPrefix), System::ToString(values->at(i))); };
            StringRef text;
            switch (key)
            {
                // The player's nickname appears only in view mode with a player present; otherwise
                // the fixed text is used.
                case kNameTop: text = viewMode && me.Get() != nullptr ? me->Nickname : T(texts::kNameTopText); break;
                case kRoomScore:
                    if (Ref<Game5ResultLine> l = line(true); l.Get() != nullptr)
                        GameUtil::SetLabelText(item, System::ToString(l->Score));
                    return;
                case kRoomLine:
                {
                    Ref<Game5ResultLine> l = line(true);
                    // An empty line leaves the item's present text untouched.
                    if (l.Get() == nullptr)
                        return;
                    text = String::Concat(T(texts::kLabelA), System::ToString(l->Column1), T(texts::kLabelB), System::ToString(l->Column2));
                    // A zero Column3 drops the fourth column too, even if that is not zero.
                    // Columns 3, 2, 0, 5 show only 3 and 2 with their labels; columns 3, 2, 1, 5
                    // show all four.
                    if (l->Column3 != 0)
                        text = String::Concat(text, T(texts::kLabelC), System::ToString(l->Column3), T(texts::kLabelD));
                    if (l->Column3 != 0)
                        text = String::Concat(text, System::ToString(l->Column4));
                    if (l->Marked)
                        text = String::Concat(text, T(texts::kMarkedSuffix));
                    break;
                }
                case kParamText:
                    text = Cast<String>(item->GetData());
                    // Besides the visible text, the item keeps the name's index as its state text.
                    // kParamIndex stores the same index but returns without changing the visible
                    // text.
                    item->stateText = System::ToString(GameUtil::IndexOfName(text));
                    break;
                case kParamCoded: text = GameUtil::FormatCodedText(Cast<String>(item->GetData())); break;
                case kParamIndex: item->stateText = System::ToString(GameUtil::IndexOfName(Cast<String>(item->GetData()))); return;
                case kResultIcon:
                    GameUtil::SetItemVisual(item, T(line(false)->Score < 0 ? texts::kLossSprite : texts::kWinSprite), StringRef(), false, StringRef());
                    return;
                case kColumn4: text = FormatSigned(line(false)->Column4); break;
                case kColumn3: text = String::Concat(T(texts::kColumn3Label), FormatSigned(line(false)->Column3)); break;
                case kColumn1: text = String::Concat(T(texts::kColumn1Label), FormatSigned(line(false)->Column1)); break;
                case kRate: text = String::Concat(T(texts::kRateLabel), System::ToString(rules->levelRate)); break;
                case kScore: text = FormatSigned(line(false)->Score); break;
                case kValueB: text = System::ToString(rules->State.InfoValueB); break;
                case kLastCount: text = lastValue(rules->LastCountA); break;
                case kLastD: text = lastValue(rules->LastScoreD); break;
                case kLastA: text = lastValue(rules->LastScoreA); break;
                case kNickname: text = me.Get() != nullptr ? me->Nickname : String::Empty(); break;
                // Without a local player the number falls back to 0, as the level does below; the
                // nickname falls back to an empty text.
                case kCoins: text = System::ToString(me.Get() != nullptr ? me->get_Coins() : 0); break;
                case kMyTotal: text = System::ToString(rules->MyCoins); break;
                case kUnset: text = System::ToString(0); break;
                case kLevel: text = String::Concat(T(texts::kLevelLabel), System::ToString(me.Get() != nullptr ? me->GetLevel() : 0)); break;
                case kText1: text = me.Get() != nullptr ? GameBase::GetPlayerText(me->UserId, kSecondTextKind) : String::Empty(); break;
                case kMode: text = rules->GetModeText(); break;
                case kPlayers: text = System::ToString((int32_t)rules->State.PlayerCount); break;
                case kValueA: text = System::ToString(rules->State.InfoValueA); break;
                case kSeatName:
                    if (!String::IsNullOrEmpty(rules->SeatNames->at(i)))
                    {
                        GameUtil::SetItemVisual(item, String::Empty(), String::Concat(T(texts::kSeatNamePrefix), rules->SeatNames->at(i)), false,
                                                StringRef());
                        return;
                    }
                    // An unnamed seat gets no text; its flag is hidden instead, and only if it is
                    // still active.
                    if (Live(seatFlags->at(i)) && seatFlags->at(i)->get_activeSelf())
                        seatFlags->at(i)->SetActive(false);
                    return;
                default: return;
            }
            // Reached only by the cases that break with a text; it clears the sprite argument and
            // sets the text alone.
            ShowText(item, text);
        }
        catch (const QuoraxExceptionWrapper& w)
        {
            // A bad parameter or index leaves the item as it was.
            if (As<System::FormatException>(w.Exception()).Get() == nullptr && As<System::InvalidCastException>(w.Exception()).Get() == nullptr &&
                As<System::IndexOutOfRangeException>(w.Exception()).Get() == nullptr)
                throw;
        }
    }
}
