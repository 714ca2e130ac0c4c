/*
 * Turns the state of the window's toggles into the numbers and the option text of a room request.
 * FillRules is the entry point: it calls the Get readers, which look at the toggles afresh each
 * time, and stores the results in the request.
 */
#include "Game/Games/CardGame1/ShedRoomOptionsWindow.h"

#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/Quorax/QuoraxApi.h"

namespace game
{
    // The index must exist in the group; there is no range or null check.
    bool ShedRoomOptionsWindow::IsOn(const Toggles& toggles, int32_t index) { return toggles->at(index)->get_isOn(); }

    int32_t ShedRoomOptionsWindow::GetCount()
    {
        // With a step of 4 the three answers are 4, 8 and 16.
        const int32_t base = RoundsStep();
        if (IsOn(countToggles, 0))
            return base;
        if (IsOn(countToggles, 1))
            return base * 2;
        return base * 4;
    }

    int32_t ShedRoomOptionsWindow::GetMode()
    {
        if (IsOn(modeToggles, 0))
            return kModeFirst;
        if (IsOn(modeToggles, 1))
            return kModeSecond;
        return kModeOther;
    }

    int32_t ShedRoomOptionsWindow::GetRule() { return IsOn(ruleToggles, 1) ? 1 : 0; }

    int32_t ShedRoomOptionsWindow::GetExtra() { return IsOn(extraToggles, 0) ? 1 : 0; }

    int32_t ShedRoomOptionsWindow::GetPairRule()
    {
        // The toggles of a hidden group may still be on, so visibility is tested first.
        if (!pairGroup->get_activeSelf())
            return 0;
        return (IsOn(pairToggles, 0) ? kPairFirst : 0) | (IsOn(pairToggles, 1) ? kPairSecond : 0);
    }

    RoomOptionHelper::StringRef ShedRoomOptionsWindow::BuildOptionText()
    {
        const int32_t pair = GetPairRule();
        // The order is the format: mode 1, rule 0, second pair bit and extra give "10011".
        const char16_t digits[kOptionTextLength] = {
            DigitToChar(GetMode()),
            DigitToChar(GetRule()),
            DigitToChar((pair & kPairFirst) != 0 ? 1 : 0),
            DigitToChar((pair & kPairSecond) != 0 ? 1 : 0),
            DigitToChar(GetExtra()),
        };
        return StringRef(QuoraxStringNewUTF16(digits, kOptionTextLength));
    }

    bool ShedRoomOptionsWindow::FillRules(Ref<RoomRule>& rules)
    {
        // The reference is the caller's own, so a request created here reaches the caller.
        if (rules.Get() == nullptr)
            rules = New<RoomRule>();
        rules->OptionText = BuildOptionText();
        rules->TotalRounds = GetCount();
        const int32_t mode = GetMode();
        // Any other mode leaves both player counts as they were in the request.
        if (mode == kModeSecond || mode == kModeFirst)
        {
            const int32_t players = mode == kModeSecond ? kPlayersModeSecond : kPlayersModeFirst;
            rules->RuleValueA = players;
            rules->SecondRuleValue = players;
        }
        return true;
    }
}

QUORAX_REGISTER(game::ShedRoomOptionsWindow, game::kGameImage)
{
    QUORAX_FIELD(countToggles);
    QUORAX_FIELD(modeToggles);
    QUORAX_FIELD(ruleToggles);
    QUORAX_FIELD(extraToggles);
    QUORAX_FIELD(pairToggles);
    QUORAX_FIELD(pairGroup);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetCount);
    QUORAX_METHOD(GetMode);
    QUORAX_METHOD(GetRule);
    QUORAX_METHOD(GetExtra);
    QUORAX_METHOD(GetPairRule);
    QUORAX_METHOD(FillRules);
}
