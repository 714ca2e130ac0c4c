/*
 * Turns the window's toggles into a room's rules and back. FillRules reads the toggles into a
 * RoomRule, and ShowRoom sets the toggles from an existing room's rules; both pass the option text
 * through PaddedOptionText so that the two digits they use exist. RoundsFromToggles feeds the
 * reported cost as well as the rules, so both follow the same choice.
 */
#include "Game/UI/ChipRoomOptionsWindow.h"

#include "Game/Session/Pack/PackRecords.h"
#include "Game/UI/RoomOptionTexts.h"
#include "Game/UI/RoomOptionsShared.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using namespace room_options;
    using Builder = System::Text::StringBuilder;

    namespace
    {
        constexpr int32_t kVariantA = 0;
        constexpr int32_t kVariantB = 1;
        constexpr int32_t kPlainStakes = 0;
        constexpr int32_t kSmallStakes = 1;
        constexpr int32_t kBiddingFirst = 0;
        constexpr int32_t kFourCardsFirst = 1;

        // The one at index on, the others off (the prefab's groups would turn them off too).
        void Choose(const Toggles& toggles, int32_t index)
        {
            for (int32_t i = 0; i < toggles->get_Length(); ++i)
                toggles->at(i)->set_isOn(i == index);
        }
    }

    bool ChipRoomOptionsWindow::BankerChosen() { return On(VariantToggles->at(kVariantB)); }

    int32_t ChipRoomOptionsWindow::RoundsFromToggles() { return RoundsFrom(RoundToggles, RoundsStep()); }

    void ChipRoomOptionsWindow::RefreshCost() { ReportCost(RoundsCost(RoundsFromToggles()), CostKind::Default, System::String::Empty()); }

    void ChipRoomOptionsWindow::ShowVariantOptions() { BankerOptions->SetActive(BankerChosen()); }

    ChipRoomOptionsWindow::StringRef ChipRoomOptionsWindow::PaddedOptionText(StringRef text)
    {
        if (text.Get() == nullptr)
            text = System::String::Empty();
        return text->get_Length() >= kChipOptionLength ? text : text->PadRight(kChipOptionLength, u'0');
    }

    void ChipRoomOptionsWindow::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        if (!OpenShowRoom(this, room, inRoom))
            return;
        Ref<RoomRule> rules = room->Rules;
        const int32_t index = rules->TotalRounds / RoundsStep() - 1;
        // Choose with an index outside the array would turn every toggle off, so a round count
        // without a toggle leaves the current choice alone. With a step of 4, 8 rounds give 8 / 4
        // - 1 = 1, the second toggle, and 3 rounds give -1.
        if (index >= 0 && index < RoundToggles->get_Length())
            Choose(RoundToggles, index);
        Choose(VariantToggles, rules->GameId == kBankerEntryId ? kVariantB : kVariantA);
        StringRef text = PaddedOptionText(rules->OptionText);
        Choose(StakeToggles, CharAt(text, kStakesPosition) != u'0' ? kSmallStakes : kPlainStakes);
        Choose(OrderToggles, CharAt(text, kOrderPosition) == kFourCardOrder ? kFourCardsFirst : kBiddingFirst);
        // Sets the visibility from the variant just chosen, without relying on a toggle's change
        // event.
        ShowVariantOptions();
        CloseShowRoom(this, inRoom);
    }

    bool ChipRoomOptionsWindow::FillRules(Ref<RoomRule>& rules)
    {
        rules->Settings = NewScoreFields(Text(room_option_texts::kDefaultScore));
        rules->TotalRounds = RoundsFromToggles();
        rules->RuleValueA = kSeats;
        rules->SecondRuleValue = kSeats;
        const bool banker = BankerChosen();
        if (banker)
            rules->GameId = kBankerEntryId;
        // set_Chars replaces an existing character and cannot lengthen the text, so the padding
        // comes first: a text of three characters grows to 59, which makes positions 52 and 53
        // valid.
        Ref<Builder> text = New<Builder>(PaddedOptionText(rules->OptionText));
        // Both digits test banker as well as their toggle, so a small-stakes toggle left on under
        // variant A still writes '0'.
        text->set_Chars(kStakesPosition, Bit(banker && On(StakeToggles->at(kSmallStakes))));
        text->set_Chars(kOrderPosition, banker && On(OrderToggles->at(kFourCardsFirst)) ? kFourCardOrder : kFiveCardOrder);
        rules->OptionText = text->ToString();
        return true;
    }
}

QUORAX_REGISTER(game::ChipRoomOptionsWindow, game::kGameImage)
{
    QUORAX_FIELD(VariantToggles);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(StakeToggles);
    QUORAX_FIELD(OrderToggles);
    QUORAX_FIELD(BankerOptions);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(RoundsStep);
    QUORAX_METHOD(RefreshCost);
    QUORAX_METHOD(ShowRoom);
    QUORAX_METHOD(FillRules);
    QUORAX_METHOD(BankerChosen);
    QUORAX_METHOD(RoundsFromToggles);
    QUORAX_METHOD(ShowVariantOptions);
    QUORAX_METHOD(PaddedOptionText);
}
