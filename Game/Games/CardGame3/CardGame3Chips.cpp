/*
 * Turns bet amounts into chip objects on the table. SplitIntoChips breaks an amount into counts
 * per chip value, ChipKindOf names the kind to start with, and PlaceInto takes that many chips
 * from a pool and dresses them. `chipPool` holds my own and thrown chips, `chipPool2` the others,
 * and each counter is the next slot to use. Clearing hides the chips and sets the counters to 0,
 * so later bets can use the same objects again. When a bet no longer fits, both pools are cleared
 * and the area totals laid out instead.
 */
#include "Game/Games/CardGame3/CardGame3Rules.h"

#include "Game/UI/ChipVisual.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Physics/Physics.h"

namespace game::cardgame3
{
    namespace
    {
        // Chip values, largest first; the count of value i sits at [i + 1].
        constexpr int32_t kChipValueOf[5] = { 1000000, 100000, 10000, 1000, 100 };

        using MorvaEngine::GameObject;
        using MorvaEngine::Object;
        using MorvaEngine::Vector3;

        bool Live(Ref<Object> object) { return Object::op_Implicit(object); }

        // The objects stay in their slots, only inactive, which is what lets TakeSlot use them
        // again. A null pool ends the loop at once.
        void HidePool(Ref<Array<Ref<GameObject>>> pool)
        {
            for (int32_t i = 0; pool.Get() != nullptr && i < pool->get_Length(); ++i)
                if (Live(pool->at(i)))
                    pool->at(i)->SetActive(false);
        }
    }

    // [SECTION] Chip buttons and chip objects
    void CardGame3Rules::CreateChipButtons(bool visible)
    {
        // A live first button counts as the whole row being there. A second call changes nothing,
        // not even the visibility; ShowChipBar is for that.
        if (chipButtons.Get() != nullptr && chipButtons->get_Length() > 0 && Live(chipButtons->at(0)))
            return;
        // The new array has the full length and takes over the buttons already present, so only
        // empty places are cloned below.
        Objects buttons = Array<ObjectRef>::New(kChipButtons);
        if (chipButtons.Get() != nullptr)
            for (int32_t i = 0; i < kChipButtons && i < chipButtons->get_Length(); ++i)
                buttons->at(i) = chipButtons->at(i);
        chipButtons = buttons;
        for (int32_t i = 0; i < kChipButtons; ++i)
        {
            if (!Live(buttons->at(i)) && Live(chipPrefab))
                buttons->at(i) = Object::Instantiate<GameObject>(chipPrefab);
            ObjectRef button = buttons->at(i);
            // No prefab or a failed clone ends the work here; the buttons before this one stay
            // usable.
            if (!Live(button))
                return;
            Ref<MorvaEngine::Transform> at = button->get_transform();
            at->SetParent(chipButtonParent);
            // The row runs towards smaller x, one step for each button.
            at->set_localPosition(Vector3(kButtonX - kButtonStep * i, kButtonY, kButtonZ));
            at->set_localScale(Vector3(kButtonScale, kButtonScale, kButtonScale));
            at->set_localEulerAngles(Vector3(0.0f, 0.0f, 0.0f));
            if (Ref<BetChip> chip = button->GetComponent<BetChip>(); Live(chip))
                chip->isButton = true;
            // A kinematic body is not moved by forces, so the button stays where it is put.
            if (Ref<MorvaEngine::Rigidbody> body = button->GetComponent<MorvaEngine::Rigidbody>(); Live(body))
                body->set_isKinematic(true);
            SetChipFace(i + 1, button);
            button->set_name(chipButtonNames->at(i));
            // Must come after SetChipFace, which always turns the chip on; the other way round,
            // hidden buttons would show.
            button->SetActive(visible);
        }
    }

    void CardGame3Rules::ShowChipBar(bool visible)
    {
        if (Live(chipBar))
            chipBar->SetActive(visible);
        for (int32_t i = 0; chipButtons.Get() != nullptr && i < chipButtons->get_Length(); ++i)
            if (Live(chipButtons->at(i)))
                chipButtons->at(i)->SetActive(visible);
    }

    void CardGame3Rules::ShowBetMarks(bool visible)
    {
        for (int32_t i = 0; betAreaObjects.Get() != nullptr && i < betAreaObjects->get_Length(); ++i)
            if (Live(betAreaObjects->at(i)))
                betAreaObjects->at(i)->SetActive(visible);
        // Hiding the marks brings the first reset object back; showing them does not turn it off.
        if (!visible && resetObjectList.Get() != nullptr && resetObjectList->get_Length() > 0 && Live(resetObjectList->at(0)))
            resetObjectList->at(0)->SetActive(true);
        SeatRecord* mine = MySeatRecord();
        const bool betting = State().phase == kBettingPhase;
        // The phase chooses one pair of lists. The pair not chosen is left as it was.
        Objects slots = betting ? areaChipSlots2 : areaChipSlots;
        Objects marks = betting ? areaChipMarksA : areaChipMarksB;
        for (int32_t area = 0; area < kAreaCount; ++area)
        {
            // Slots and marks follow my own bets and not `visible`. Without a seat they all go
            // off.
            const bool flag = mine != nullptr && mine->areaBets->at(area) >= 1;
            if (slots.Get() != nullptr && area < slots->get_Length() && Live(slots->at(area)))
                slots->at(area)->SetActive(flag);
            if (marks.Get() != nullptr && area < marks->get_Length() && Live(marks->at(area)))
                marks->at(area)->SetActive(flag);
        }
    }

    void CardGame3Rules::SelectChipKind(int32_t kind)
    {
        // Stored before the range check, so a kind with no button, such as 0, is kept as the
        // selection while the buttons keep their size.
        selectedChipKind = (uint8_t)kind;
        if (kind < 1 || kind > kChipButtons || chipButtons.Get() == nullptr)
            return;
        for (int32_t i = 0; i < chipButtons->get_Length(); ++i)
            if (Live(chipButtons->at(i)))
            {
                // Every button is set, so the one selected before shrinks back. Kind 3 enlarges
                // the button at index 2.
                const float scale = i == kind - 1 ? kSelectedScale : 1.0f;
                chipButtons->at(i)->get_transform()->set_localScale(Vector3(scale, scale, scale));
            }
    }

    void CardGame3Rules::SetChipFace(int32_t kind, Ref<MorvaEngine::GameObject> chip)
    {
        if (!Live(chip))
            return;
        // Activates the chip as well as choosing its face, which brings a hidden pool chip back.
        // Faces count from 0, so kind 3 shows sprite 2.
        chip->SetActive(true);
        if (Ref<ChipVisual> visual = chip->GetComponent<ChipVisual>(); Live(visual))
            visual->ShowSprite(kind - 1);
    }

    namespace
    {
        // Slot `count` of the pool with a live chip in it: a clone of the prefab when the slot
        // is empty, else the chip there marked reused; none when the clone fails.
        Ref<GameObject> TakeSlot(Ref<Array<Ref<GameObject>>> pool, int32_t count, Ref<GameObject> prefab)
        {
            if (Live(pool->at(count)))
            {
                if (Ref<BetChip> chip = pool->at(count)->GetComponent<BetChip>(); Live(chip))
                    chip->reused = true;
                return pool->at(count);
            }
            if (!Live(prefab))
                return nullptr;
            // Stored in the pool before it is known to be live, so callers test the returned chip
            // and raise the counter only after that.
            pool->at(count) = Object::Instantiate<GameObject>(prefab);
            return pool->at(count);
        }

        // The new chip's place: parent, position for the kind (kinds outside 1..6 keep it),
        // scale and no rotation.
        void PutChip(Ref<GameObject> chip, Ref<MorvaEngine::Transform> parent, int32_t kind, float y, float scale)
        {
            Ref<MorvaEngine::Transform> at = chip->get_transform();
            // The parent is set first because the position, scale and angles below are relative to
            // it.
            at->SetParent(parent);
            if (kind >= 1 && kind <= CardGame3Rules::kChipButtons)
                at->set_localPosition(Vector3(CardGame3Rules::kChipX[kind - 1], y, CardGame3Rules::kChipZ));
            at->set_localScale(Vector3(scale, scale, scale));
            at->set_localEulerAngles(Vector3(0.0f, 0.0f, 0.0f));
        }
    }

    void CardGame3Rules::ThrowChip(int32_t value)
    {
        // A full pool drops the throw without a message.
        if (chipPool.Get() == nullptr || chipCount >= kPoolSize)
            return;
        ObjectRef chip = TakeSlot(chipPool, chipCount, chipPrefab);
        if (!Live(chip))
            return;
        PutChip(chip, chipParent, selectedChipKind, kThrownChipY, kThrownChipScale);
        if (Ref<BetChip> component = chip->GetComponent<BetChip>(); Live(component))
            component->value = value;
        SetChipFace(selectedChipKind, chip);
        // Raised only once a chip stands in the slot, so a failed clone leaves the slot for the
        // next throw.
        ++chipCount;
    }

    void CardGame3Rules::ThrowChips(Ints counts, int32_t value, int32_t kind)
    {
        // Entry 0 is read as the number of values that follow, so an empty list has to be turned
        // away here.
        if (chipPool.Get() == nullptr || counts.Get() == nullptr || counts->get_Length() == 0)
            return;
        // The pool holds 300 chips: the throw stops there, as a single throw does.
        for (int32_t i = 1; i <= counts->at(0) && i < counts->get_Length(); ++i, --kind)
            for (int32_t j = 1; j <= counts->at(i); ++j)
            {
                // Kind falls by one with each entry: counts of {2, 1, 3} with kind 6 throw one
                // chip of kind 6 and three of kind 5.
                if (chipCount >= kPoolSize || !Live(chipPrefab))
                    return;
                chipPool->at(chipCount) = Object::Instantiate<GameObject>(chipPrefab);
                ObjectRef chip = chipPool->at(chipCount);
                if (!Live(chip))
                    return;
                PutChip(chip, chipParent, kind, kThrownChipY, kThrownChipScale);
                if (Ref<BetChip> component = chip->GetComponent<BetChip>(); Live(component))
                    component->value = value;
                SetChipFace(kind, chip);
                ++chipCount;
            }
    }

    namespace
    {
        // The counter is a reference to the caller's, so every chip placed moves chipCount or
        // chipCount2 directly.
        void PlaceInto(CardGame3Rules& rules, Ref<Array<Ref<GameObject>>> pool, int32_t& count, CardGame3Rules::Ints counts, int32_t area,
                       int32_t kind)
        {
            if (pool.Get() == nullptr || counts.Get() == nullptr || count >= CardGame3Rules::kPoolSize)
                return;
            for (int32_t i = 1; i <= counts->at(0); ++i, --kind)
            {
                // Values with no chips are skipped. 1200 splits into {2, 0, 0, 0, 1, 2} and starts
                // at kind 2: the first pass finds entry 4 and places one chip of kind 2, the
                // second finds entry 5 and places two of kind 1.
                const int32_t slot = CardGame3Rules::NthPositive(counts, i, 1);
                for (int32_t j = 0; j < counts->at(slot); ++j)
                {
                    Ref<GameObject> chip = TakeSlot(pool, count, rules.chipPrefab);
                    if (!Live(chip))
                        return;
                    chip->SetActive(true);
                    PutChip(chip, rules.chipParent, kind, CardGame3Rules::kPlacedChipY, CardGame3Rules::kPlacedChipScale);
                    // A placed chip keeps the number of its area as its value, while a thrown one
                    // keeps the value its caller gave.
                    if (Ref<BetChip> component = chip->GetComponent<BetChip>(); Live(component))
                        component->value = area;
                    rules.SetChipFace(kind, chip);
                    // Counted before the test, so the chip in the last slot is still placed and
                    // the next one is not tried.
                    if (++count >= CardGame3Rules::kPoolSize)
                        return;
                }
            }
        }
    }

    void CardGame3Rules::PlaceChips(Ints counts, int32_t area, int32_t kind) { PlaceInto(*this, chipPool2, chipCount2, counts, area, kind); }

    void CardGame3Rules::PlaceMyChips(Ints counts, int32_t area, int32_t kind) { PlaceInto(*this, chipPool, chipCount, counts, area, kind); }

    // Nothing is destroyed. With the counters at 0, the next chips are taken from the first slots
    // again.
    void CardGame3Rules::ClearChipPools()
    {
        HidePool(chipPool);
        HidePool(chipPool2);
        chipCount = 0;
        chipCount2 = 0;
    }

    namespace
    {
        // Each area's positive amount as chips in the other players' pool.
        void PlaceAmounts(CardGame3Rules& rules, CardGame3Rules::Ints amounts)
        {
            // Areas count from 1 for the chips and from 0 in the list.
            for (int32_t area = 1; area <= kAreaCount; ++area)
            {
                const int32_t amount = amounts->at(area - 1);
                if (amount > 0)
                    rules.PlaceChips(CardGame3Rules::SplitIntoChips(amount), area, CardGame3Rules::ChipKindOf(amount));
            }
        }
    }

    namespace
    {
        // One bet's chips into its pool while they fit below 300; else both pools are
        // cleared and the four area totals laid out again.
        void ShowOneBet(CardGame3Rules& rules, const BetRecord& bet, bool mine)
        {
            CardGame3Rules::Ints counts = CardGame3Rules::SplitIntoChips(bet.amount);
            // The sum starts at entry 1, as entry 0 is not a chip count. With 290 chips out, 9
            // more make 299 and fit; 10 more make 300 and do not.
            if ((mine ? rules.chipCount : rules.chipCount2) + CardGame3Rules::SumFrom(counts, 1) < CardGame3Rules::kPoolSize)
            {
                if (mine)
                    rules.PlaceMyChips(counts, bet.area, CardGame3Rules::ChipKindOf(bet.amount));
                else
                    rules.PlaceChips(counts, bet.area, CardGame3Rules::ChipKindOf(bet.amount));
                return;
            }
            // The totals cover all bets, mine included, so both pools must be empty before they
            // are laid out, or the same bets would lie there twice. Everything then goes into the
            // other players' pool.
            rules.ClearChipPools();
            PlaceAmounts(rules, rules.State().areaTotals);
        }
    }

    void CardGame3Rules::ShowBetChips(const BetRecord& bet) { ShowOneBet(*this, bet, false); }

    void CardGame3Rules::ShowMyBetChips(const BetRecord& bet) { ShowOneBet(*this, bet, true); }

    void CardGame3Rules::ShowMultiBetChips(const MultiBetRecord& record)
    {
        int64_t total = 0;
        for (int32_t area = 0; area < kAreaCount; ++area)
            if (record.areaAmounts->at(area) > 0)
                total += SumFrom(SplitIntoChips(record.areaAmounts->at(area)), 1);
        Ints amounts = record.areaAmounts;
        if (total + chipCount2 >= kPoolSize)
        {
            ClearChipPools();
            // The stored totals take the place of the record's amounts. The apply step has already
            // added this bet to them, so it is not placed separately.
            amounts = State().areaTotals;
        }
        PlaceAmounts(*this, amounts);
    }

    // Entry 0 of the result is the number of different values used, entries 1 to 5 the chips of
    // each, largest first. 12345 gives {3, 0, 0, 1, 2, 3}, and the 45 left over is less than a
    // chip and is dropped.
    CardGame3Rules::Ints CardGame3Rules::SplitIntoChips(int32_t amount)
    {
        Ints counts = Array<int32_t>::New(kChipValues + 1);
        int32_t rest = amount;
        int32_t used = 0;
        while (rest >= kBetUnit)
        {
            // 3 digits take 100s ... 7 and more take 1000000s.
            const int32_t digits = CountDigits(rest);
            // The digit count finds the largest value that still fits, so at least one chip is
            // taken and the rest shrinks on each pass. 2345 has 4 digits, which is slot 3, the
            // 1000s.
            const int32_t slot = digits >= 7 ? 0 : 7 - digits;
            const int32_t chips = rest / kChipValueOf[slot];
            if (counts->at(slot + 1) == 0)
                ++used;
            counts->at(slot + 1) += chips;
            rest -= chips * kChipValueOf[slot];
        }
        counts->at(0) = used;
        return counts;
    }

    // Callers pass 1 to skip the leading count, so {3, 0, 0, 1, 2, 3} gives 6 chips. A negative
    // index starts at 0, and one past the end gives 0.
    int32_t CardGame3Rules::SumFrom(Ints list, int32_t index)
    {
        int32_t sum = 0;
        for (int32_t i = index < 0 ? 0 : index; i < list->get_Length(); ++i)
            sum += list->at(i);
        return sum;
    }

    int32_t CardGame3Rules::NthPositive(Ints list, int32_t n, int32_t start)
    {
        int32_t found = 0, last = 0;
        for (int32_t i = start < 0 ? 0 : start; i < list->get_Length(); ++i)
            if (list->at(i) > 0)
            {
                last = i;
                if (++found == n)
                    return i;
            }
        // With fewer than n positive entries the last one found is returned, and 0 when there is
        // none. In {2, 0, 0, 0, 1, 2} from index 1, n = 2 gives 5 and so does n = 3.
        return last;
    }

    int32_t CardGame3Rules::ChipKindOf(int32_t amount)
    {
        const int32_t digits = CountDigits(amount);
        // 3 digits give kind 1, 4 give 2, and so on; 7 and 8 digits share the highest value.
        // Amounts under 100 or of nine digits and more have no kind and give 0.
        if (digits < 3 || digits > 8)
            return 0;
        return digits >= 7 ? kChipValues : digits - 2;
    }
}

// Stands outside the namespace, so the class is named in full. The fields listed are the ones the
// chip code above sets on a BetChip.
QUORAX_REGISTER(game::cardgame3::BetChip, game::kGameImage)
{
    QUORAX_FIELD(value);
    QUORAX_FIELD(reused);
    QUORAX_FIELD(isButton);
    QUORAX_CONSTRUCTOR();
}
