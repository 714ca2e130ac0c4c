// The chip-betting rules' stake and action buttons, the ante, the table labels and the chips:
// an amount broken into chip kinds, the chips taken from the table's pool of 500.
#include "Game/Games/ChipGame/ChipGameRules.h"

#include "Game/Common/CardMesh.h"
#include "Game/Common/GameUtil.h"
#include "Game/Common/UiItem.h"
#include "Game/Games/ChipGame/ChipGameTexts.h"
#include "Game/Games/ChipGame/ChipSceneSteps.h"
#include "Game/Games/ChipGame/ChipTableParts.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Math/Color.h"
#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/UI/Core/Shadow.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::chipgame
{
    using MorvaEngine::Color;
    using System::String;

    namespace chip_game_stakes
    {
        using namespace scene;
        constexpr float kPickedScale = 1.3f;
        constexpr int32_t kLimitFactor = 10;
        constexpr int32_t kLimitWithOptions = 10;
        constexpr int32_t kAnteCharge = -1;
        constexpr int32_t kAnteKind = 3;

        Ref<String> StakeText(const char* text) { return Ref<String>(QuoraxStringNew(text)); }

        void SetScale(const scene::ObjectRef& object, float s)
        {
            if (Alive(object))
                object->get_transform()->set_localScale(MorvaEngine::Vector3(s, s, s));
        }

        // One action button's look and whether it takes clicks.
        void SetClicks(const ChipGameRules::ButtonRef& button, bool on)
        {
            // Changes only whether clicks are taken. The look is set apart from it by StyleButton,
            // so the two calls have to be given matching values.
            if (Alive(button))
                button->set_interactable(on);
        }

        void SetLabel(const ChipGameRules::TextMeshRef& label, int32_t value)
        {
            if (Alive(label))
                label->set_text(System::ToString(value));
        }

        // The twelve rows of the breakdown as (digits, threshold index, kind, unit); the first
        // row of a digit count whose amount is below its threshold wins, the last row of each
        // digit count has no threshold (-1).
        struct BreakdownRow
        {
            // threshold is an index into the list of thresholds given to ChipBreakdownStep, not an
            // amount. kind is the chip's face and unit the value one such chip stands for.
            int32_t digits, threshold, kind, unit;
        };
        // Order matters within a digit count: the row without a threshold accepts everything and
        // must come last. With 50 as threshold 6, an amount of 37 takes kind 8 with unit 10, while
        // 50 falls through to kind 9 with unit 50.
        constexpr BreakdownRow kBreakdown[] = {
            { 1, 1, 1, 1 },           { 1, 2, 2, 2 },           { 1, 3, 3, 3 },       { 1, 4, 4, 4 },
            { 1, -1, 5, 5 },          { 2, 6, 8, 10 },          { 2, -1, 9, 50 },     { 3, 5, 5, 50 },
            { 3, -1, 6, 500 },        { 4, 7, 7, 1000 },        { 4, -1, 8, 5000 },   { 5, 9, 9, 10000 },
            { 5, -1, 10, 50000 },     { 6, 11, 11, 100000 },    { 6, -1, 12, 500000 },
        };
        // Used for amounts with a digit count that has no row, such as seven digits.
        constexpr int32_t kLongAmountKind = 12;
        constexpr int32_t kLongAmountUnit = 500000;
    }

    using namespace chip_game_stakes;
    using namespace scene;

    // [SECTION] Stake and action buttons
    void ChipGameRules::HideStakeButtons()
    {
        for (int32_t i = 0; stakeButtons.Get() != nullptr && i < stakeButtons->get_Length(); ++i)
            SetObjectActive(stakeButtons->at(i), false);
    }

    void ChipGameRules::HideCompareTargets()
    {
        for (int32_t i = 0; compareTargetButtons.Get() != nullptr && i < compareTargetButtons->get_Length(); ++i)
            SetObjectActive(compareTargetButtons->at(i), false);
    }

    void ChipGameRules::HideActionButtons()
    {
        for (const ButtonRef& button : { compareButton, lookButton, foldButton })
            SetObjectActive(ObjectOf(button), false);
    }

    // Before the player has looked, stakes are offered only when options are loaded; otherwise the
    // method leaves the buttons as they are.
    void ChipGameRules::ShowStakeButtons(bool looked)
    {
        if (!looked && !optionsLoaded)
            return;
        for (int32_t j = 0; stakeButtons.Get() != nullptr && j < stakeButtons->get_Length(); ++j)
        {
            ObjectRef button = stakeButtons->at(j);
            if (!Alive(button))
                continue;
            // A player who has looked stakes double: the third button stands for 6 instead of 3.
            // The lowest allowed stake is doubled too, so at stake level 3 the first two buttons
            // are closed in both cases.
            const int32_t v = looked ? 2 * (j + 1) : j + 1;
            const int32_t floor = looked ? 2 * table.state.stakeLevel : table.state.stakeLevel;
            Ref<MorvaEngine::UI::Button> click = button->GetComponent<MorvaEngine::UI::Button>();
            Ref<MorvaEngine::UI::Text> text = button->GetComponentInChildren<MorvaEngine::UI::Text>(true);
            // A stake below the current level is shown as passed: not clickable, back at normal
            // size in case it had been picked, and with its number written as text. An open stake
            // has its value in the animation name instead, so its text is switched off.
            if (v < floor)
            {
                PlayAnimatorState(button, StakeText(texts::kPassedStakeAnimation), -1, 1);
                if (Alive(click))
                    click->set_enabled(false);
                SetScale(button, 1.0f);
                if (Alive(text))
                {
                    text->set_text(System::ToString(v));
                    text->set_enabled(true);
                }
            }
            else
            {
                PlayAnimatorState(button, String::Concat(StakeText(texts::kStakeAnimationPrefix), System::ToString(v)), -1, 1);
                if (Alive(click))
                    click->set_enabled(true);
                if (Alive(text))
                    text->set_enabled(false);
            }
            button->SetActive(true);
        }
    }

    // The level is the button's number from 1, not the doubled value of a player who has looked.
    // Picking one enlarges it and sets the others back to normal size. A level outside the scaled
    // buttons changes no size but is still stored and sent.
    void ChipGameRules::OnStakeButton(uint8_t level)
    {
        selectedStake = level;
        if (level >= 1 && level <= kStakeButtonsScaled)
            for (int32_t j = 0; stakeButtons.Get() != nullptr && j < kStakeButtonsScaled && j < stakeButtons->get_Length(); ++j)
                SetScale(stakeButtons->at(j), j + 1 == level ? kPickedScale : 1.0f);
        SendStake(level);
    }

    // Sets the animation and the text and shadow colours only. The disabled flag does not stop
    // clicks, so callers pair this with SetClicks where the button must not react.
    void ChipGameRules::StyleButton(ButtonRef button, StringRef animation, bool disabled)
    {
        if (!Alive(button))
            return;
        PlayAnimatorState(button->get_gameObject(), animation, -1, 1);
        Ref<MorvaEngine::UI::Text> text = button->GetComponentInChildren<MorvaEngine::UI::Text>(true);
        if (Alive(text))
            text->set_color(disabled ? Color(1.0f, 1.0f, 1.0f, 1.0f) : Color(1.0f, 0.968f, 0.713f, 1.0f));
        Ref<MorvaEngine::UI::Shadow> shadow = button->GetComponentInChildren<MorvaEngine::UI::Shadow>(true);
        if (Alive(shadow))
            shadow->set_effectColor(disabled ? Color(0.0f, 0.0f, 0.0f, 0.317f) : Color(0.219f, 0.09f, 0.031f, 0.509f));
    }

    void ChipGameRules::ShowStakeLabels()
    {
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const int32_t p = SeatToView(seat);
            // The total is tested before a label is touched, so a seat that has staked nothing
            // keeps its label hidden after ResetTable. The range of p is checked because the label
            // array may be shorter than the table.
            if (!IsSeatTaken(seat - 1) || SeatEntry(seat).total <= 0 || p < 1 || seatStakeLabels.Get() == nullptr ||
                p > seatStakeLabels->get_Length())
                continue;
            Ref<UiItem> label = seatStakeLabels->at(p - 1);
            if (!Alive(label))
                continue;
            if (Alive(label->label))
                label->label->set_text(System::ToString(SeatEntry(seat).total));
            label->get_gameObject()->SetActive(true);
        }
    }

    // Brings the buttons, labels, hands and marks in line with the table record. It first sets the
    // look for a player who is waiting, then opens more if it is the own turn, and at the end
    // takes everything back if the round is finishing.
    void ChipGameRules::ShowStakingTurn()
    {
        const int32_t own = OwnSeat();
        const StringRef normal = StakeText(texts::kNormalButtonAnimation);
        const StringRef enabled = StakeText(texts::kEnabledButtonAnimation);
        const StringRef disabled = StakeText(texts::kDisabledButtonAnimation);
        // This must come before SeatEntry, which needs a seat from 1 to kSeats.
        if (own < 1 || own > kSeats)
        {
            // Watching without a seat: no own buttons, only the table.
            HideActionButtons();
            HideStakeButtons();
            ShowStakeLabels();
            ShowHands();
            ShowSeatMarks();
            UpdateLabels();
            return;
        }
        const ChipSeatEntry& s = SeatEntry(own);
        const bool out = s.folded != 0 || s.compareResult == kCompareLost;
        if (out)
        {
            HideActionButtons();
            HideStakeButtons();
        }
        else
        {
            StyleButton(foldButton, normal, false);
            StyleButton(lookButton, s.looked == 0 ? enabled : disabled, s.looked != 0);
            // Looking is possible once: as soon as looked is set, the button loses both its
            // enabled look and its clicks.
            SetClicks(lookButton, s.looked == 0);
            // Comparing starts out closed and is opened only further down, on the own turn and
            // under its own condition.
            StyleButton(compareButton, disabled, true);
            SetClicks(compareButton, false);
            HideStakeButtons();
        }
        ShowStakeLabels();
        // While another seat has the turn, the stake buttons hidden above stay hidden and only
        // looking and folding remain open. For a player who is out, the compare button is hidden
        // once more after being styled.
        if (table.state.turnSeat != own)
        {
            StyleButton(compareButton, disabled, true);
            SetClicks(compareButton, false);
            if (out)
                SetObjectActive(ObjectOf(compareButton), false);
        }
        else
        {
            for (const ButtonRef& button : { compareButton, lookButton, foldButton })
                SetObjectActive(ObjectOf(button), true);
            // Stakes and comparing are offered only while the compare record's mode is 0; any
            // other mode closes both, even on the own turn.
            if (compareRecord.mode == 0)
            {
                ShowStakeButtons(s.looked != 0);
                // A comparison needs an earlier stake of at least 1 by this player, so with
                // lastStake 0 the button is visible but closed.
                const bool mayCompare = s.lastStake >= 1;
                StyleButton(compareButton, mayCompare ? enabled : disabled, !mayCompare);
                SetClicks(compareButton, mayCompare);
            }
            else
            {
                HideStakeButtons();
                StyleButton(compareButton, disabled, true);
                SetClicks(compareButton, false);
            }
        }
        ShowHands();
        ShowSeatMarks();
        // This has to follow the branches above, because it hides the buttons they may just have
        // shown.
        if (table.state.finishing != 0)
            HideActions();
        UpdateLabels();
    }

    // Also switches off the covers on the seats' cards, which HideActionButtons and
    // HideStakeButtons leave alone.
    void ChipGameRules::HideActions()
    {
        HideStakeButtons();
        HideActionButtons();
        for (int32_t i = 0; seatCardCovers.Get() != nullptr && i < seatCardCovers->get_Length(); ++i)
            SetObjectActive(seatCardCovers->at(i), false);
    }

    namespace chip_game_stakes
    {
        // The toggled look: animation, the value kept in the item, clicks and colours.
        void ApplyShadowLook(ChipGameRules& rules, const Ref<UiItem>& item, const Ref<String>& animation, int32_t value, Color onText,
                             Color onShadow)
        {
            if (!Alive(item))
                return;
            rules.PlayAnimatorState(item->get_gameObject(), animation, -1, 1);
            // The value is kept in the item so that the current state can be read back from it
            // later.
            item->index = value;
            // Exactly one value makes the item clickable. Any other gives the grey text and
            // shadow, whichever of the two callers set it.
            const bool clickable = value == ChipGameRules::kShadowClickable;
            if (Ref<MorvaEngine::UI::Button> click = item->GetComponent<MorvaEngine::UI::Button>(); Alive(click))
                click->set_enabled(clickable);
            Ref<MorvaEngine::UI::Text> text = item->GetComponentInChildren<MorvaEngine::UI::Text>(true);
            if (Alive(text))
                text->set_color(clickable ? onText : Color(0.18f, 0.18f, 0.18f, 1.0f));
            Ref<MorvaEngine::UI::Shadow> shadow = item->GetComponentInChildren<MorvaEngine::UI::Shadow>(true);
            if (Alive(shadow))
                shadow->set_effectColor(clickable ? onShadow : Color(0.85f, 0.85f, 0.85f, 1.0f));
        }
    }

    // Differs from SetShadowOff only in the two colours used while the item is clickable; both go
    // through ApplyShadowLook.
    void ChipGameRules::SetShadowOn(Ref<UiItem> item, StringRef animation, int32_t value)
    {
        ApplyShadowLook(*this, item, animation, value, Color(0.035f, 0.149f, 0.372f, 1.0f), Color(0.235f, 0.835f, 0.949f, 1.0f));
    }

    void ChipGameRules::SetShadowOff(Ref<UiItem> item, StringRef animation, int32_t value)
    {
        ApplyShadowLook(*this, item, animation, value, Color(0.313f, 0.098f, 0.0f, 1.0f), Color(0.992f, 0.933f, 0.411f, 1.0f));
    }

    // [SECTION] The ante and the labels
    void ChipGameRules::ShowAnte()
    {
        Ref<Array<SeatState>> states = get_SeatStates();
        for (int32_t seat = 1; seat <= kSeats; ++seat)
        {
            const int32_t p = SeatToView(seat);
            // Empty seats pay nothing, and a seat without a view position is skipped as a whole,
            // since neither its state nor its chips could be placed.
            if (GameBase::GetPlayerIdAt(seat - 1) < 0 || p < 1)
                continue;
            // Coins are charged only without loaded options, and the call's result becomes the
            // shown score. The chips below fly in both cases.
            if (!optionsLoaded)
                states->at(p - 1).score = TableRulesBase::ApplySeatScore(seat, kAnteCharge, kAnteKind, false);
            // The chips follow the table's ante amount, not the charge of -1 booked above.
            FlyChips(p, table.state.anteAmount);
        }
        ShowSeatDisplay();  // the plates' coins less the ante just charged
        PlaySound(StakeText(texts::kAnteSound));
        UpdateLabels();
        GameUtil::HideAllPanels();
    }

    void ChipGameRules::UpdateLabels()
    {
        SetLabel(stakeLabel, table.state.anteAmount);
        // Without options the limit is ten times the base score, so a base of 5 shows 50; with
        // options it is a fixed 10.
        SetLabel(limitLabel, optionsLoaded ? kLimitWithOptions : baseScore * kLimitFactor);
        SetLabel(roundLabel, table.state.round);
    }

    // [SECTION] Chips
    void ChipGameRules::FlyChips(int32_t viewPos, int32_t amount)
    {
        // Top kind and counts must come from the same amount, because the spawning searches
        // downwards from the top kind. For an amount of 0 the top kind is 0, so no chip appears,
        // though the sound is still played.
        SpawnChips(AmountToChips(amount), viewPos, TopChipKind(amount));
        PlaySound(StakeText(texts::kChipSound));
    }

    void ChipGameRules::ChipBreakdownStep(int32_t amount, Ints thresholds, int32_t& kind, int32_t& unit)
    {
        const int32_t digits = DigitCount(amount);
        // The result for long amounts is set first and stands if no row matches, so both outputs
        // are filled on every path.
        kind = kLongAmountKind;
        unit = kLongAmountUnit;
        // The first fitting row wins. The test for a negative threshold has to come before the
        // lookup, or the list would be read at -1.
        for (const BreakdownRow& row : kBreakdown)
            if (row.digits == digits && (row.threshold < 0 || amount < thresholds->at(row.threshold)))
            {
                kind = row.kind;
                unit = row.unit;
                return;
            }
    }

    // CountChips does the repeated splitting and asks this step for the chip to use at each
    // amount, with this table's own thresholds.
    ChipGameRules::Ints ChipGameRules::AmountToChips(int32_t amount)
    {
        return CountChips(amount, [this](int32_t a, int32_t& kind, int32_t& unit) { ChipBreakdownStep(a, chipThresholds, kind, unit); });
    }

    // Gives the kind at which the search for chips begins: 3 gives 3, 9 gives 5, 49 gives 8 and
    // 750 gives 6. The limits are written out here, so they must agree with the thresholds that
    // ChipBreakdownStep reads; a top kind set too low would leave the largest chips out.
    int32_t ChipGameRules::TopChipKind(int32_t amount)
    {
        if (amount <= 0)
            return 0;
        switch (DigitCount(amount))
        {
            case 1: return amount <= 4 ? amount : 5;
            case 2: return amount < 50 ? 8 : 9;
            case 3: return amount < 500 ? 5 : 6;
            case 4: return amount < 5000 ? 7 : 8;
            case 5: return amount < 50000 ? 9 : 10;
            case 6:
            case 7:
            case 8:
            // Amounts of seven to nine digits are above the limit in any case and give 12, the
            // same kind the breakdown uses for long amounts.
            case 9: return amount < 500000 ? 11 : 12;
            default: return 0;
        }
    }

    // Walks down from fromKind and returns the n-th kind that has chips. With chips of kinds 5 and
    // 2 and a start at 6, n = 1 gives 5 and n = 2 gives 2. If there are fewer than n, the last one
    // found is returned, and 0 means none at all.
    int32_t ChipGameRules::FindNthKind(Ints counts, int32_t n, int32_t fromKind)
    {
        int32_t found = 0, seen = 0;
        for (int32_t k = fromKind; k >= 1; --k)
        {
            // Kinds past the end of the list are skipped, so fromKind may be larger than the list.
            // Entry 0 is never visited because it holds no kind.
            if (k >= counts->get_Length() || counts->at(k) <= 0)
                continue;
            found = k;
            if (++seen == n)
                return k;
        }
        return found;
    }

    void ChipGameRules::SpawnChips(Ints counts, int32_t viewPos, int32_t fromKind)
    {
        SpawnPooledChips(chipPool, chipCount, chipPrefab, chipParent, counts, viewPos, fromKind, kChipScale);
    }

    // Lays out chips from the largest kind to the smallest, taking pool slots from count onwards.
    // Pool and count are references, so the caller's array is created on first use and its count
    // moves on with each chip.
    void ChipGameRules::SpawnPooledChips(ObjectArray& pool, int32_t& count, ObjectRef prefab, TransformRef parent, Ints counts,
                                         int32_t viewPos, int32_t fromKind, float scale)
    {
        if (pool.Get() == nullptr)
        {
            pool = Array<ObjectRef>::New(kChipsMax);
            count = 0;
        }
        if (count >= kChipsMax)
            return;
        // Entry 0 of the counts limits the number of passes, and each pass handles one kind. With
        // two chips of kind 5 and one of kind 2, the first pass makes two chips, the second makes
        // one, and count has grown by 3.
        for (int32_t i = 1; i <= counts->at(0); ++i)
        {
            const int32_t kind = FindNthKind(counts, 1, fromKind);
            if (kind == 0)
                return;
            for (int32_t c = 0; c < counts->at(kind); ++c)
            {
                // A reference into the pool, so the new copy made below is stored in its slot by
                // the assignment.
                ObjectRef& chip = pool->at(count);
                const bool reused = Alive(chip);
                if (!reused)
                {
                    // On this exit and the next one count has not been raised, so it still covers
                    // only chips that were fully set up.
                    if (!Alive(prefab))
                        return;
                    chip = MorvaEngine::Object::Instantiate(prefab);
                    if (!Alive(chip))
                        return;  // the engine made no copy
                }
                Ref<ChipToken> token = chip->GetComponent<ChipToken>();
                // A reused chip still carries the flag from its last use, so it is set here; a
                // fresh copy keeps the prefab's value.
                if (reused && Alive(token))
                    token->moving = true;
                if (Alive(parent))
                    chip->get_transform()->SetParent(parent);
                // Scale and rotation are local values and are written after the parent is set, so
                // that they hold under the new parent.
                chip->get_transform()->set_localScale(MorvaEngine::Vector3(scale, scale, scale));
                chip->get_transform()->set_localRotation(MorvaEngine::Quaternion::get_identity());
                if (Alive(token))
                    token->sourcePosition = viewPos;
                SetChipKind(kind, chip);
                // The slot counts as used only now. Stopping at the limit here keeps the next
                // access inside the pool.
                if (++count >= kChipsMax)
                    return;
            }
            // The next search starts below the kind just laid out; without this the same kind
            // would be found again.
            fromKind = kind - 1;
        }
    }

    // Kinds start at 1 and the mesh cells at 0, so kind 8 shows cell 7. The chip must exist, which
    // SpawnPooledChips has checked by then.
    void ChipGameRules::SetChipKind(int32_t kind, ObjectRef chip)
    {
        chip->SetActive(true);
        Ref<CardMesh> mesh = chip->GetComponent<CardMesh>();
        if (Alive(mesh))
            mesh->SetChipCell(kind - 1);
    }

    void ChipGameRules::CollectChips() { CollectPooledChips(chipPool, chipCount); }

    // Only the first count slots are in play; later ones may hold chips left switched off by an
    // earlier round. The chips are only flagged as moving here, and neither the pool nor the count
    // changes.
    void ChipGameRules::CollectPooledChips(const ObjectArray& pool, int32_t count)
    {
        for (int32_t i = 0; pool.Get() != nullptr && i < count && i < pool->get_Length(); ++i)
            if (Alive(pool->at(i)))
                if (Ref<ChipToken> token = pool->at(i)->GetComponent<ChipToken>(); Alive(token))
                    token->moving = true;
    }
}
