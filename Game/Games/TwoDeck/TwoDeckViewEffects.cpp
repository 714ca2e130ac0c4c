// The two-deck table view's hand-outcome effects, special-play banners, seat popups and trump
// hints, the delayed actions (a wait, then the action of a kind number) and the hand-end
// sequence: the kitty to the opponents, the kitty points summary and the hand result.
#include "Game/Games/TwoDeck/TwoDeckTableView.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/GameUtil.h"
#include "Game/Session/ItemList.h"
#include "Game/Common/Tween.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/TwoDeck/TwoDeckRules.h"
#include "Game/Games/TwoDeck/TwoDeckTexts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Math/Random.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::twodeck
{
    namespace
    {
        using StringRef = TableViewBase::StringRef;
        using MorvaEngine::Vector3;

        StringRef EffectText(const char* text) { return StringRef(QuoraxStringNew(text)); }
        // Asks the engine's own object conversion instead of testing the reference for null;
        // ShowIfLive and the handlers below use it to skip objects that are gone or were not set.
        bool EffectLive(const Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
        void ShowIfLive(const TableViewBase::ObjectRef& object, bool show)
        {
            if (EffectLive(object))
                object->SetActive(show);
        }
        void PlayEffectSound(StringRef name) { GameSound::get_Instance()->Play(name, 1, 1.0f); }

        // One outcome effect: which group, the states per object (1-based S numbers) and the marker.
        struct OutcomeRow
        {
            bool groupA;
            // A zero ends the list, so a row with two states drives two objects of its group.
            // Object i of the group gets states[i], and the number minus one is the index into
            // kOutcomeStates.
            int32_t states[3];
            // Index into extraObjects of the object that is switched on along with the animations.
            int32_t marker;
        };
        constexpr int32_t kOutcomeKinds = 6;
        // [broken][kind - 1]; kind 6 is the same either way.
        constexpr OutcomeRow kOutcomeRows[2][kOutcomeKinds] = {
            { { false, { 1, 2, 0 }, 0 }, { false, { 3, 2, 0 }, 0 }, { true, { 4, 1, 2 }, 1 }, { true, { 4, 3, 2 }, 1 }, { false, { 4, 5, 0 }, 0 },
              { false, { 6, 5, 0 }, 0 } },
            { { false, { 7, 8, 0 }, 0 }, { false, { 9, 8, 0 }, 0 }, { true, { 10, 7, 8 }, 1 }, { true, { 10, 9, 8 }, 1 }, { false, { 10, 11, 0 }, 0 },
              { false, { 6, 5, 0 }, 0 } },
        };
        // Translates a result code of the rules into the two indexes of kOutcomeRows. Several
        // codes may share one pair, as kBrokenByLittle and kFixedResult both lead to broken 1,
        // kind 5.
        struct OutcomeCode
        {
            int32_t code;
            int32_t broken;
            int32_t kind;
        };
        constexpr OutcomeCode kOutcomeCodes[] = {
            { TwoDeckRules::kBrokenByLittle, 1, 5 }, { TwoDeckRules::kBrokenBy40, 1, 3 }, { TwoDeckRules::kBrokenBy80, 1, 4 },
            { TwoDeckRules::kFixedResult, 1, 5 },    { TwoDeckRules::kMadeClean, 0, 2 },  { TwoDeckRules::kMadeUnder40, 0, 1 },
            { TwoDeckRules::kMadeOver40, 0, 6 },
        };

        constexpr float kHandResultDelay = 2.0f;
        constexpr float kPhraseDelay = 2.0f;
        constexpr float kTrickPointsDelay = 1.08f;
        constexpr float kHandEndDelay = 0.5f;
        // Counted from BeginHandEnd, like kHandEndDelay. The summary opens at 0.5 s and is hidden
        // 2.1 s later, at 2.6 s, so the result at 3.5 s comes after it. Lengthening the summary
        // times means checking this value too.
        constexpr float kHandResultAfterKitty = 3.5f;
        constexpr float kEffectDelay = 2.0f;
        constexpr float kSeatPopupDelay = 3.2f;
        constexpr float kSummaryMoveDelay = 1.0f;
        // Counted from the moment the summary opens, as is the move delay. The move starts at 1.0
        // s and takes 1.0 s, so the text arrives at 2.0 s and rests for 0.1 s before the panel
        // goes.
        constexpr float kSummaryHideDelay = 2.1f;
        constexpr float kSummaryMoveTime = 1.0f;
        const Vector3 kSummaryStart(0.0f, -26.0f, 0.0f);
        const Vector3 kSummaryGoal(24.2f, 22.2f, 0.0f);
        // First of three consecutive animation numbers per result: 14 to 16 for a win, 17 to 19
        // for a loss. ShowHandResult adds 0, 1 or 2.
        constexpr int32_t kWinVariantFirst = 14, kLoseVariantFirst = 17;
        constexpr int32_t kKittyFace5 = 5, kKittyFace10 = 10, kKittyFace13 = 13;
        constexpr int32_t kHandEndState = 3;
    }

    // [SECTION] Outcome effects and special plays
    void TwoDeckTableView::ShowOutcome(int32_t code)
    {
        // A code without a row shows and plays nothing. kBrokenBy40, for example, gives broken 1
        // and kind 3, which selects the states 10, 7 and 8 on group A with marker 1.
        for (const OutcomeCode& row : kOutcomeCodes)
            if (row.code == code)
                return ShowOutcomeEffect(row.broken, row.kind);
    }

    void TwoDeckTableView::ShowOutcomeEffect(int32_t broken, int32_t kind)
    {
        LevelLog::Info(System::String::Concat(EffectText(texts::kOutcomeInfo), System::ToString(broken)));
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        // Guards the kind - 1 index into the table. The outcome line after this block is requested
        // for a kind outside the range as well.
        if (kind >= 1 && kind <= kOutcomeKinds)
        {
            const OutcomeRow& row = kOutcomeRows[broken != 0 ? 1 : 0][kind - 1];
            const ObjectArray group = row.groupA ? outcomeGroupA : outcomeGroupB;
            // The i < 3 test has to stand before the read of states[i], as a group may hold more
            // objects than a row has states. A shorter group just drops the remaining states.
            for (int32_t i = 0; i < group->get_Length() && i < 3 && row.states[i] != 0; ++i)
                rules->PlayAnimatorState(group->at(i),
                                         System::String::Concat(EffectText(texts::kOutcomeStatePrefix), EffectText(texts::kOutcomeStates[row.states[i] - 1])),
                                         -1, 1);
            ShowIfLive(extraObjects->at(row.marker), true);
        }
        rules->PlayOutcomeLine(kind);
    }

    // A pair run takes precedence: when both arguments are nonzero, the trump effect is not shown.
    void TwoDeckTableView::ShowPlayEffect(int32_t pairRun, int32_t trumpPlay)
    {
        if (pairRun != 0)
        {
            ShowIfLive(pairRunEffect, true);
            PlayEffectSound(EffectText(texts::kPairRunSound));
            StartDelayed(kHidePairRun, 0, kEffectDelay);
        }
        else if (trumpPlay != 0)
            ShowIfLive(trumpPlayEffect, true);
    }

    // position counts from 1, while the delayed action receives the array index. Position 3 shows
    // seatPopups entry 2 and passes 2 on, so the hide branch uses its argument without another
    // subtraction.
    void TwoDeckTableView::ShowSeatPopup(int32_t position)
    {
        seatPopups->at(position - 1)->SetActive(true);
        StartDelayed(kHideSeatPopup, position - 1, kSeatPopupDelay);
    }

    void TwoDeckTableView::ShowSeatHint(ObjectRef item)
    {
        if (!EffectLive(item))
            return;
        Ref<UiItem> ui = item->GetComponent<UiItem>();
        // The item's state text carries the view position, counted from 1. A text of "2" looks up
        // entry 1 of trumpCountByView, and a count of zero there leaves the hint hidden and the
        // panels untouched.
        const int32_t p = GameUtil::ParseIntOr(EffectLive(ui) ? ui->stateText : StringRef(), 0);
        if (TwoDeckRules::get_Current()->trumpCountByView->at(p - 1) == 0)
            return;
        if (Ref<MorvaEngine::Transform> hint = item->get_transform()->Find(EffectText(texts::kSeatHintChild)); EffectLive(hint))
            hint->get_gameObject()->SetActive(true);
        GameUtil::HideAllPanels();
    }

    void TwoDeckTableView::HideSeatHint(ObjectRef item)
    {
        if (!EffectLive(item))
            return;
        if (Ref<MorvaEngine::Transform> hint = item->get_transform()->Find(EffectText(texts::kSeatHintChild)); EffectLive(hint))
            hint->get_gameObject()->SetActive(false);
    }

    // Both ways end in OnHandResult. The direct one calls it at once, the other through the
    // kHandResult action that BeginHandEnd schedules, so that the kitty can be shown first.
    void TwoDeckTableView::OnHandEnd()
    {
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        if (rules->IsLastTrickTrumpedByOpponents())
            BeginHandEnd();
        else
            rules->OnHandResult();
    }

    // [SECTION] Delayed actions
    Ref<System::Collections::IEnumerator> TwoDeckTableView::DelayedAction(int32_t kind, int32_t argument, float seconds)
    {
        // This local lives in the coroutine frame and so holds a reference to the view during the
        // wait, which the bare this pointer would not do.
        Ref<TwoDeckTableView> self(this);
        co_yield New<MorvaEngine::WaitForSeconds>(seconds);
        self->RunDelayedAction(kind, argument);
    }

    // The coroutine's handle is not kept, so a started action cannot be cancelled from here. A
    // handler must therefore cope with whatever state it finds when its time comes.
    void TwoDeckTableView::StartDelayed(int32_t kind, int32_t argument, float seconds)
    {
        StartCoroutine(DelayedAction(kind, argument, seconds));
    }

    // Everything but kind and argument is read when the action fires, not when it was scheduled:
    // the score, the trump suit and the kitty values are those of that later moment. An unknown
    // kind does nothing.
    void TwoDeckTableView::RunDelayedAction(int32_t kind, int32_t argument)
    {
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        const TableRecord& record = rules->record;
        switch (kind)
        {
            case kShowOwnSeatItem:
                // Scheduled by ShowHandResult after a win. If a seat sync has become the current
                // record during the wait, the seat item is left as it is.
                if (record.recordType != TwoDeckRules::kSeatSync && argument == 0 && seatItems.Get() != nullptr)
                    seatItems->SetItemActive(0, true);
                break;
            case kHidePhrase: ShowIfLive(singleEntryObject, false); break;
            case kTrickPoints:
                PlayEffectSound(EffectText(texts::kTrickPointsSound));
                ShowIfLive(pointsPopup, false);
                // The label shows the attackers' running total, whereas the popup that has just
                // been hidden showed the gain of the trick.
                if (EffectLive(bidLabel))
                    GameUtil::SetLabelText(bidLabel->get_transform(), System::String::Concat(System::String::Empty(), System::ToString(record.attackerPoints)));
                // The bid check and the point cards are skipped when the declarer's own seat took
                // the trick.
                if (record.trickWinnerSeat != record.declarerSeat)
                {
                    rules->CheckBidReached();
                    rules->ShowPointCards();
                }
                break;
            case kHideConcede: ShowIfLive(concedePanel, false); break;
            case kHideTrickSlots: rules->ApplyToAllSeats(false); break;
            // Uses the stored kittyPoints and kittyFactor without computing them again, so
            // ComputeKittyPoints has to have run for the values to belong to this hand.
            case kKittySummary:
            {
                LevelLog::Info(System::String::Concat(EffectText(texts::kKittySummaryTexts[0]), System::ToString(kittyPoints),
                                                      EffectText(texts::kKittySummaryTexts[1]), System::ToString(rules->pointsGained)));
                StringRef sound = System::String::Empty();
                if (kittyPoints == 0)
                    sound = EffectText(texts::kNoKittyPointsSound);
                else
                {
                    // Leaves the whole switch, not just the else block: with points in the kitty
                    // but none gained there is neither a summary nor a sound.
                    if (rules->pointsGained == 0)
                        break;
                    ShowPointSummary();
                    const int32_t f = kittyFactor;
                    if (f == 4 || f == 6 || f == 8 || f == 10)
                        sound = EffectText(texts::kHighFactorSound);
                    else if (f == 1)
                        sound = EffectText(texts::kFactorOneSound);
                    else if (f == 2)
                        sound = EffectText(texts::kFactorTwoSound);
                }
                PlayEffectSound(sound);
                break;
            }
            case kHandResult: rules->OnHandResult(); break;
            case kHidePointEffects:
                // Hides the entries of both kinds, so ShowPointEffect need not pass on which one
                // it showed. The null test sits in the loop condition, which makes an unset array
                // an empty loop.
                for (int32_t i = 0; pointEffects.Get() != nullptr && i < pointEffects->get_Length(); ++i)
                    ShowIfLive(pointEffects->at(i), false);
                break;
            case kHidePairRun: ShowIfLive(pairRunEffect, false); break;
            case kHideSeatPopup:
                ShowIfLive(seatPopups->at(argument), false);
                if (EffectLive(trumpSuitItem))
                {
                    // The sprite name is put together from the prefix, the suit number and the
                    // suffix. The visual is set before the item is activated, so it does not
                    // appear with an earlier suit.
                    if (Ref<UiItem> item = trumpSuitItem->GetComponent<UiItem>(); EffectLive(item))
                        GameUtil::SetItemVisual(item,
                                                System::String::Concat(EffectText(texts::kTrumpSpritePrefix), System::ToString((int32_t)record.trumpSuit),
                                                                       EffectText(texts::kTrumpSpriteSuffix)),
                                                StringRef(), false, StringRef());
                    trumpSuitItem->get_gameObject()->SetActive(true);
                }
                break;
            case kMoveSummary:
                if (EffectLive(summaryText))
                    Tween::MoveToPosition(summaryText, kSummaryGoal, kSummaryMoveTime);
                break;
            case kHideSummary:
                ShowIfLive(summaryPanel, false);
                // The bid text is refreshed once the summary panel has been switched off.
                ShowBidText();
                break;
            default: break;
        }
    }

    // [SECTION] Points and the hand end
    void TwoDeckTableView::ShowPointEffect(bool second)
    {
        ShowIfLive(pointEffects->at(second ? 1 : 0), true);
        PlayEffectSound(EffectText(texts::kPointEffectSound));
        StartDelayed(kHidePointEffects, 0, kEffectDelay);
    }

    void TwoDeckTableView::ShowPointsPopup()
    {
        const int32_t gained = TwoDeckRules::get_Current()->pointsGained;
        // With nothing gained, the kTrickPoints action is not started either, so its label update
        // and bid check do not happen by this route.
        if (gained <= 0)
            return;
        if (EffectLive(pointsPopupText))
            GameUtil::SetLabelText(pointsPopupText->get_transform(), System::String::Concat(EffectText(texts::kPlusText), System::ToString(gained)));
        ShowIfLive(pointsPopup, true);
        StartDelayed(kTrickPoints, 0, kTrickPointsDelay);
    }

    // Refreshes the kitty at once and leaves the rest to three independent timers. The first two
    // share one delay, so neither handler may rely on the other having run.
    void TwoDeckTableView::BeginHandEnd()
    {
        TwoDeckRules::get_Current()->RefreshKitty(true);
        LevelLog::Info(EffectText(texts::kHandEndInfo));
        StartDelayed(kHideTrickSlots, 0, kHandEndDelay);
        StartDelayed(kKittySummary, 0, kHandEndDelay);
        StartDelayed(kHandResult, 0, kHandResultAfterKitty);
    }

    void TwoDeckTableView::ShowPointSummary()
    {
        ShowIfLive(summaryPanel, true);
        if (EffectLive(summaryText))
        {
            // An earlier summary's move left the text at kSummaryGoal, so it is put back to the
            // start before it is shown again.
            summaryText->get_transform()->set_localPosition(kSummaryStart);
            // Five pieces form the sum: 15 kitty points with factor 2 give 15, the times text, 2,
            // the equals text and 30.
            Ref<Array<StringRef>> parts = Array<StringRef>::New(5);
            parts->at(0) = System::ToString(kittyPoints);
            parts->at(1) = EffectText(texts::kTimesText);
            parts->at(2) = System::ToString(kittyFactor);
            parts->at(3) = EffectText(texts::kEqualsText);
            parts->at(4) = System::ToString(kittyPoints * kittyFactor);
            GameUtil::SetLabelText(summaryText->get_transform(), System::String::Concat(parts));
        }
        StartDelayed(kMoveSummary, 0, kSummaryMoveDelay);
        StartDelayed(kHideSummary, 0, kSummaryHideDelay);
    }

    // Recovers the factor from the points gained instead of receiving it. With 40 gained, 20 in
    // the kitty and 95 attacker points, the factor is 2 and basePoints is 95 - 40 = 55. If nothing
    // was gained the factor stays 0 and basePoints equals the attackers' points.
    void TwoDeckTableView::ComputeKittyPoints()
    {
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        kittyPoints = rules->KittyPoints();
        kittyFactor = 0;
        if (rules->pointsGained != 0)
        {
            // The test avoids a division by zero for a kitty without points. The division is an
            // integer one and drops any remainder.
            kittyFactor = kittyPoints != 0 ? rules->pointsGained / kittyPoints : 0;
            // With this rule digit set the factor is halved, again in integers: 4 becomes 2, and 1
            // becomes 0.
            if (rules->ruleDigits.digit4 != 0)
                kittyFactor /= 2;
        }
        basePoints = rules->record.attackerPoints - kittyPoints * kittyFactor;
    }

    // Stops automatic play and clears the hand's marks. handState changes at a seated table only.
    void TwoDeckTableView::EndHandState()
    {
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        rules->clearSeatMarks = true;
        if (TwoDeckRules::IsSeatedTable())
            rules->handState = kHandEndState;
        ToggleOwnSeatState(false);
        rules->autoPlay = false;
        ShowIfLive(autoPlayMask, false);
    }

    void TwoDeckTableView::ShowHandResult()
    {
        EndHandState();
        if (!TwoDeckRules::IsSeatedTable())
            ClearSeatStates();
        if (seatItems.Get() != nullptr)
            seatItems->ShowAll(false);
        SetSeatItemStates(true);
        // Must come before BindResultItems, so that kittyPoints, kittyFactor and basePoints
        // already hold this hand's values when the items are bound.
        ComputeKittyPoints();
        Ref<TwoDeckRules> rules = TwoDeckRules::get_Current();
        ShowIfLive(tableRoot, true);
        BindResultItems();
        // Missing seat lists are just logged; the result is shown all the same.
        if (rules->record.seatLists.Get() == nullptr)
            LevelLog::Info(EffectText(texts::kNoSeatListsInfo));
        rules->waitingPanel = tableRoot;
        ShowIfLive(fourthSeatObject, rules->playerCount != TwoDeckRules::kThreePlayers);
        // A total of exactly zero counts as a win.
        const bool won = rules->dealTotals->at(0) >= 0;
        if (won)
            StartDelayed(kShowOwnSeatItem, 0, kHandResultDelay);
        // The upper bound is exclusive, so r runs from 1 to 99. Up to 40 keeps the first variant,
        // 41 to 70 adds 1 and 71 or more adds 2: r = 55 after a win gives 14 + 1 = 15.
        const int32_t r = MorvaEngine::Random::Range(1, 100);
        int32_t variant = won ? kWinVariantFirst : kLoseVariantFirst;
        variant += (r > 40 ? 1 : 0) + (r > 70 ? 1 : 0);
        if (seatItems.Get() != nullptr)
            seatItems->SetAnimInt(0, seatAnimHash, variant);
        GameUtil::HideAllPanels();
    }

    void TwoDeckTableView::BindResultItems()
    {
        if (!MorvaEngine::Object::op_Implicit(tableRoot))
            return;
        for (const Ref<UiItem>& item : *tableRoot->GetComponentsInChildren<UiItem>(true))
            if (MorvaEngine::Object::op_Implicit(item))
                BindItem(item);
    }

    // [SECTION] The rules' queries of the hand end
    int32_t TwoDeckRules::KittyPoints()
    {
        int32_t points = 0;
        // Stops at the list's capacity even if the record's count is larger, since the count comes
        // with the record and the array does not grow with it.
        for (int32_t i = 0; i < record.kitty.count && i < CardList::kCapacity; ++i)
        {
            const int32_t face = record.kitty.cards->at(i).face;
            // A face of 5 is worth 5, a face of 10 or 13 is worth 10, and other faces nothing: a
            // kitty with the faces 5, 10, 13 and 2 gives 25.
            points += face == kKittyFace5 ? 5 : (face == kKittyFace10 || face == kKittyFace13) ? 10 : 0;
        }
        return points;
    }

    void TwoDeckRules::ApplyToAllSeats(bool active)
    {
        for (const Components& row : trickSlots)
            SetAllActive(row, active);
    }

    bool TwoDeckRules::IsLastTrickTrumpedByOpponents()
    {
        // Cards left in the hand of seat entry 0 mean that this was not the last trick. A trick
        // taken by the declarer's seat does not qualify either.
        if (record.seats->at(0).hand.count > 0 || record.trickWinnerSeat == record.declarerSeat)
            return false;
        // Protects the read of the first card below.
        if (record.trickWinnerCards.count < 1)
            return false;
        const int32_t group = record.trickWinnerCards.cards->at(0).group;
        // The first winning card decides for the whole play. It counts as trump if its group is
        // the trump suit or the separate trump group.
        return group == record.trumpSuit || group == kTrumpGroup;
    }

    bool TwoDeckRules::IsUserDeclarer() { return record.declarerSeat == mySeatValue; }

    void TwoDeckRules::Rebind() { BindTable(Ref<TwoDeckRules>(this)); }
}
