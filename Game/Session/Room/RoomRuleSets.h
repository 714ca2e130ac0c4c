#pragma once
// [SECTION] The rule sets of games 1 and 3: switches read from the option text ('1' is on;
// characters past a shorter text read as off, a missing count as 0) and their lines. Game
// 1's rule set expires at the lobby's cut-off date unless the room is exempt. The factory
// is RoomSession.CreateRules.

#include "Game/Session/Room/RoomRules.h"

namespace game
{
    class RoomRuleSet3 final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRuleSet3)
        void Parse(Ref<RoomInfo> data) override;
        bool get_OptionA() { return optionA; }
        void set_OptionA(bool value) { optionA = value; }
        int32_t get_OptionCount() { return optionCount; }
        void set_OptionCount(int32_t value) { optionCount = value; }

        bool optionA;         // character 0
        int32_t optionCount;  // character 1 as a digit; not described
        bool optionB;
        bool optionC;
        bool optionD;
        bool optionE;
        bool optionF;
        bool optionG;
        bool optionH;         // described only with optionG
    };

    class RoomRuleSet1 final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRuleSet1)
        void Parse(Ref<RoomInfo> data) override;
        bool IsPastCutOff() override;

        bool flagA;
        bool flagB;
        bool flagC;  // not described
        bool flagD;  // not described
    };
}
