/*
 * Reads the rules of game 9 into a count and four switches, writes them as lines, and tests the
 * room against the lobby's cut-off date. Build uses the fields that Parse stored.
 */
#include "Game/Session/Room/RoomRuleSet9.h"

#include <iterator>

#include "Game/Common/GameText.h"
#include "Game/Common/Panels/RoomRuleSetTexts.h"
#include "Game/Session/Room/LobbyScreen.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    // Its own name: the room session's sources beside it in a batch alias "texts" to theirs.
    namespace set_texts = room_rule_set_texts;

    void RoomRuleSet9::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        // The count comes from the rule record, not from the option text, so a short text does not
        // affect it.
        extraCount = data->Rules->LimitValue;
        switchA = IsWithin(1, u'1');
        switchB = IsWithin(2, u'1');
        switchC = IsWithin(3, u'1');
        switchD = IsWithin(4, u'1');
    }

    void RoomRuleSet9::Build()
    {
        AddCommonLines();
        AddLine(System::String::Concat(System::ToString(extraCount), Text(set_texts::kSet9CountUnit)));
        // Switch A adds a line either way, while B, C and D add one only when on.
        AddLine(Text(switchA ? set_texts::kSet9A[0] : set_texts::kSet9A[1]));
        // The order must match kSet9Switches, where entry 0 is the text for B.
        const bool switches[] = { switchB, switchC, switchD };
        for (size_t i = 0; i < std::size(switches); ++i)
            if (switches[i])
                AddLine(Text(set_texts::kSet9Switches[i]));
    }

    bool RoomRuleSet9::IsPastCutOff()
    {
        if (DateTestOff)
            return false;
        // Compare gives 0 for equal times, so the exact moment of the cut-off already counts as
        // past.
        return System::DateTime::Compare(SessionState::get_Instance()->GetNow(), LobbyScreen::CutOffDate) >= 0;
    }
}

QUORAX_REGISTER(game::RoomRuleSet9, game::kGameImage)
{
    QUORAX_FIELD(extraCount);
    QUORAX_FIELD(switchA);
    QUORAX_FIELD(switchB);
    QUORAX_FIELD(switchC);
    QUORAX_FIELD(switchD);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}
