/*
 * Reads the option characters of games 3 and 1 into switches and writes them as rule lines, some
 * for both states and some only when on. Parse fills the fields that Build reads, and the test for
 * the cut-off date needs neither.
 */
#include "Game/Session/Room/RoomRuleSets.h"

#include <iterator>

#include "Game/Common/GameText.h"
#include "Game/Common/Panels/RoomRuleSetTexts.h"
#include "Game/Session/Room/LobbyScreen.h"
#include "Game/Session/SessionState.h"
#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    // Its own name: the room session's sources beside it in a batch alias "texts" to theirs.
    namespace set_texts = room_rule_set_texts;

    namespace
    {
        // Entry 0 of a pair is the text for on and entry 1 the text for off.
        Ref<System::String> Pick(const char* const (&pair)[2], bool on) { return Text(pair[on ? 0 : 1]); }
    }

    void RoomRuleSet3::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        optionA = IsWithin(0, u'1');
        // DigitCode is called only when character 1 exists: "1" gives 0 and "13" gives 3.
        optionCount = Rules->OptionText->get_Length() > 1 ? DigitCode(1) : 0;
        // The order ties fields to characters 2 to 8, so optionB is character 2 and optionH is
        // character 8; moving an entry changes which character a field reads.
        bool* const options[] = { &optionB, &optionC, &optionD, &optionE, &optionF, &optionG, &optionH };
        for (int32_t i = 0; i < (int32_t)std::size(options); ++i)
            *options[i] = IsWithin(i + 2, u'1');
    }

    // The lines follow their own order, not that of the option text. With every option off there
    // are six lines after the common ones: E, B, no G, F, C and D. A and G on make eight, as A and
    // H join in.
    void RoomRuleSet3::Build()
    {
        AddCommonLines();
        if (optionA)
            AddLine(Text(set_texts::kSet3A));
        AddLine(Pick(set_texts::kSet3E, optionE));
        AddLine(Pick(set_texts::kSet3B, optionB));
        if (optionG)
        {
            AddLine(Text(set_texts::kSet3G));
            AddLine(Pick(set_texts::kSet3H, optionH));
        }
        else
            AddLine(Text(set_texts::kSet3NoG));
        AddLine(Pick(set_texts::kSet3F, optionF));
        AddLine(Pick(set_texts::kSet3C, optionC));
        AddLine(Pick(set_texts::kSet3D, optionD));
    }

    void RoomRuleSet1::Parse(Ref<RoomInfo> data)
    {
        RoomRulesDescription::Parse(data);
        flagA = IsWithin(0, u'1');
        flagB = IsWithin(1, u'1');
        flagC = IsWithin(2, u'1');
        flagD = IsWithin(3, u'1');
    }

    // A is mentioned only when on, while B gets a line in both states.
    void RoomRuleSet1::Build()
    {
        AddCommonLines();
        if (flagA)
            AddLine(Text(set_texts::kSet1A));
        AddLine(Pick(set_texts::kSet1B, flagB));
    }

    bool RoomRuleSet1::IsPastCutOff()
    {
        // An exempt room returns before the clock and the cut-off date are read.
        if (DateTestOff)
            return false;
        return System::DateTime::Compare(SessionState::get_Instance()->GetNow(), LobbyScreen::CutOffDate) >= 0;
    }
}

QUORAX_REGISTER(game::RoomRuleSet3, game::kGameImage)
{
    QUORAX_FIELD(optionA);
    QUORAX_FIELD(optionCount);
    QUORAX_FIELD(optionB);
    QUORAX_FIELD(optionC);
    QUORAX_FIELD(optionD);
    QUORAX_FIELD(optionE);
    QUORAX_FIELD(optionF);
    QUORAX_FIELD(optionG);
    QUORAX_FIELD(optionH);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
    // Only optionA and optionCount are registered with accessors; the other options are registered
    // as fields alone.
    QUORAX_METHOD(get_OptionA);
    QUORAX_METHOD(set_OptionA);
    QUORAX_METHOD(get_OptionCount);
    QUORAX_METHOD(set_OptionCount);
}
QUORAX_REGISTER(game::RoomRuleSet1, game::kGameImage)
{
    QUORAX_FIELD(flagA);
    QUORAX_FIELD(flagB);
    QUORAX_FIELD(flagC);
    QUORAX_FIELD(flagD);
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(Ref<game::RoomInfo>, int32_t);
}
