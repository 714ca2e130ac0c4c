#pragma once
// [SECTION] RoomRuleSet9: the rule set of game 9. Beside the base fields it reads one count
// from the rule record and four switches from option characters 1 to 4 (character 0 is not
// used; a shorter text leaves the missing switches off), writes its lines, and expires at
// the lobby's cut-off date unless the room is exempt.

#include "Game/Session/Room/RoomRules.h"

namespace game
{
    class RoomRuleSet9 final : public RoomRulesDescription
    {
        MORVA_ROOM_RULES_CLASS(RoomRuleSet9)
        void Parse(Ref<RoomInfo> data) override;
        bool IsPastCutOff() override;

        int32_t extraCount;  // the rule record's first count
        bool switchA;        // character 1 is '1'
        bool switchB;        // character 2 is '1'
        bool switchC;        // character 3 is '1'
        bool switchD;        // character 4 is '1'
    };
}
