// Window J: three variants, a price by the premium choice, a count below the rounds and
// interlocked option groups.
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/RoomOptionTexts.h"
#include "Game/UI/RoomOptionsShared.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using namespace room_options;
    using System::String;
    using Builder = System::Text::StringBuilder;

    namespace
    {
        bool Live(const Ref<MorvaEngine::Object>& o) { return MorvaEngine::Object::op_Implicit(o); }
        void Set(const ToggleRef& t, bool on)
        {
            // Lets callers pass a per-variant toggle straight in, even where the variant has none.
            if (t.Get() != nullptr)
                t->set_isOn(on);
        }
        // Group elements listed off (no group: nothing).
        void GroupOff(const Toggles& group, std::initializer_list<int32_t> elements)
        {
            if (group.Get() == nullptr)
                return;
            for (int32_t k : elements)
                group->at(k)->set_isOn(false);
        }
    }

    Ref<RoomOptionsWindowJ::NameTable> RoomOptionsWindowJ::ClickNames()
    {
        // Built once and then shared by every instance; the index of a name in the list is the
        // case number in OnClick.
        if (ClickNameTable.Get() == nullptr)
            ClickNameTable = AddNames(nullptr, room_option_texts::kClickNamesJ, 7, 0);
        return ClickNameTable;
    }

    // [SECTION] Per-variant members
    RoomOptionsWindowJ::Toggles RoomOptionsWindowJ::GroupOf(int32_t v) { return v == 0 ? OptionGroupA : v == 2 ? OptionGroupC : Toggles(); }
    // Each variant has its own count input; an index outside 0 to 2 gives null, which CountValue
    // does not check, so Variant must stay in that range.
    RoomOptionsWindowJ::InputRef RoomOptionsWindowJ::CountInputOf(int32_t v) { return v == 0 ? CountInputA : v == 1 ? CountInputB : v == 2 ? CountInputC : InputRef(); }
    // Variant 2 has no such toggles and gets null; Position32On answers for it with a fixed true.
    RoomOptionsWindowJ::Toggles RoomOptionsWindowJ::Position32TogglesOf(int32_t v) { return v == 0 ? Position32TogglesA : v == 1 ? Position32TogglesB : Toggles(); }
    RoomOptionsWindowJ::ToggleRef RoomOptionsWindowJ::Position10ToggleOf(int32_t v)
    {
        return v == 0 ? Position10ToggleA : v == 1 ? Position10ToggleB : v == 2 ? Position10ToggleC : ToggleRef();
    }
    RoomOptionsWindowJ::ToggleRef RoomOptionsWindowJ::GroupElementOf(int32_t v, int32_t k)
    {
        Toggles group = GroupOf(v);
        // Variant 1 has no group, so its elements come back as null instead of failing on the
        // array access.
        return group.Get() != nullptr ? group->at(k) : ToggleRef();
    }
    RoomOptionsWindowJ::Toggles RoomOptionsWindowJ::Position31TogglesOf(int32_t v) { return v == 0 ? Position31Toggles : Toggles(); }
    RoomOptionsWindowJ::Toggles RoomOptionsWindowJ::Position33TogglesOf(int32_t v) { return v == 0 ? Position33Toggles : Toggles(); }

    // [SECTION] Queries
    int32_t RoomOptionsWindowJ::RoundsFromToggles() { return RoundsFrom(RoundToggles, RoundsStep()); }
    // Toggle 1 stands for 1 and toggle 0 for 2, the reverse of their order; ShowRoom maps the
    // character back the same way. Neither on gives 2.
    int32_t RoomOptionsWindowJ::Position16Value() { return On(Position16Toggles->at(1)) ? 1 : 2; }

    // Text that is no number counts as 0, which PremiumSelected treats as no count at all.
    int32_t RoomOptionsWindowJ::CountValue()
    {
        int32_t n = 0;
        return System::TryParse<int32_t>(CountInputOf(Variant)->get_text(), n) ? n : 0;
    }

    // Variant 2 is answered before any toggle is read, since its toggle array is null.
    bool RoomOptionsWindowJ::Position32On() { return Variant == 2 ? true : On(Position32TogglesOf(Variant)->at(1)); }
    // Variant 1 has no group and behaves as if the first option were on and the others off, so
    // FillRules writes '0' and '1' as its first two characters.
    bool RoomOptionsWindowJ::GroupFirstOn() { return Variant == 1 ? true : On(GroupOf(Variant)->at(0)); }
    bool RoomOptionsWindowJ::GroupOn(int32_t k) { return Variant == 1 ? false : On(GroupOf(Variant)->at(k)); }
    // Elements 5 to 7 belong to variant 0's group alone; the variant test comes first so that the
    // other variants never read that array.
    bool RoomOptionsWindowJ::GroupAOn(int32_t k) { return Variant == 0 && On(OptionGroupA->at(k)); }

    int32_t RoomOptionsWindowJ::Position31Value()
    {
        // 0 means the variant has no such choice; variant 0 gives 1 to 3 when a toggle is on.
        if (Variant != 0)
            return 0;
        const int32_t first = FirstOn(Position31Toggles);
        if (first < 0)
        {
            LevelLog::Error(QUORAX_STR("Room options: no choice of position 31 is on."));
            return 0;
        }
        return first + 1;
    }

    int32_t RoomOptionsWindowJ::Position33Value() { return Variant != 0 ? 0 : On(Position33Toggles->at(0)) ? 0 : 1; }
    bool RoomOptionsWindowJ::Position10On() { return On(Position10ToggleOf(Variant)); }
    bool RoomOptionsWindowJ::Position3On() { return Variant == 1 && On(Position3Toggle); }

    // Decides the price used by RefreshCost. The second or third choice of position 31 is premium
    // and the first is not; of the group, elements 1 and 2 add nothing, while 3 and 4, and in
    // variant 0 also 5 to 7, do.
    bool RoomOptionsWindowJ::PremiumSelected()
    {
        return Position10On() || CountValue() > 0 || Position31Value() > 1 || GroupOn(3) || GroupOn(4) || GroupAOn(5) || GroupAOn(6) || GroupAOn(7);
    }

    // [SECTION] Overrides
    void RoomOptionsWindowJ::OnItemValue(int32_t n)
    {
        // An index without a tab is logged and becomes 0, so a bad value still leads to a selected
        // variant.
        if (n < 0 || n >= VariantTabs->get_Length())
        {
            LevelLog::Error(String::Concat(QUORAX_STR("Room options: no variant tab "), System::ToString(n)));
            n = 0;
        }
        // Must be set before RefreshCost, because the queries pick their toggles and inputs by it.
        Variant = (uint8_t)n;
        ShowVariantTab(VariantTabs, n);
        Ref<MorvaEngine::RectTransform> container = SessionController::Instance->OptionsContainer;
        // The length is checked again because the fallback to 0 has no tab either when the array
        // is empty.
        Ref<MorvaEngine::Component> tab = VariantTabs->get_Length() > n ? VariantTabs->at(n) : Ref<MorvaEngine::Component>();
        // Without these objects there is nothing to size, and the method ends before the refresh:
        // the variant is switched, but no cost is reported from here.
        if (!Live(VariantFrame) || !Live(tab) || !Live(container))
        {
            MorvaEngine::Debug::LogError(Join({ QUORAX_STR("Room options: cannot size the variant, frame missing "), System::ToString(!Live(VariantFrame)),
                                                QUORAX_STR(", container missing "), System::ToString(!Live(container)) }));
            return;
        }
        SizeOptionsContainer(container, VariantFrame, tab);
        RefreshCost();
    }

    void RoomOptionsWindowJ::RefreshCost()
    {
        Ref<SessionController> controller = SessionController::Instance;
        // Premium only selects which price divides the rounds. Windows using ReportFactorCost
        // multiply a price by a factor instead, so the two cost paths cannot be swapped.
        const int32_t price = PremiumSelected() ? controller->get_PremiumPrice() : controller->get_StandardPrice();
        const int32_t cost = price == 0 ? 0 : SafeDivide(RoundsFromToggles(), price);
        ReportCost(cost, CostKind::Default, String::Empty());
    }

    void RoomOptionsWindowJ::OnOptionChanged(bool value)
    {
        (void)value;
        // Toggles can change while the window is hidden; reporting then would put this window's
        // cost over that of the one on screen.
        if (get_gameObject()->get_activeInHierarchy())
            RefreshCost();
    }

    // Shows a room's rules in two stages: the variant is always selected, but the toggles are
    // filled in only if the pre-fill belongs to the current game.
    void RoomOptionsWindowJ::ShowRoom(Ref<RoomInfo> room)
    {
        const bool inRoom = LockPanel(this, room);
        Ref<RoomRule> rules = room->Rules;
        int32_t n = 0;
        // Settings[0] holds the variant number that FillRules stored. Missing rules or fields
        // leave 0, and text that does not parse is put back to 0.
        if (rules.Get() != nullptr && rules->Settings.Get() != nullptr && rules->Settings->get_Length() >= 1 &&
            !System::TryParse<int32_t>(rules->Settings->at(0), n))
            n = 0;
        if (n > 2 || n < 0)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("Room options: no variant "), System::ToString(n)));
            n = 0;
        }
        // The variant comes before everything below, since the per-variant lookups depend on it.
        OnItemValue(n);
        // Passing true stops at another game's pre-fill even for a user inside the room, who then
        // sees the variant but not the room's toggles.
        if (!UsePrefill(this, inRoom, true))
            return;
        // Four toggles stand for 1 to 4 steps here, so index 3 is kept: with a step of 8, 32
        // rounds select the fourth toggle.
        const int32_t index = RoundIndex(room, inRoom, RoundsStep(), false);
        RoundToggles->at(index)->set_isOn(true);
        ResetToggle->set_isOn(false);
        ThirdFlagToggle->set_isOn(rules->ToggleFlag == 1);
        CommonOptionToggle->set_isOn(rules->SharedFlagA || rules->ExtraFlag > 0);
        SecondOptionToggle->set_isOn(rules->SecondToggleOn);

        StringRef text = RoomSession::get_Instance()->CurrentRoom->Rules->OptionText;
        const int32_t v = Variant;
        // '1' selects toggle 1 and everything else toggle 0, matching Position16Value.
        Position16Toggles->at(CharAt(text, 16) == u'1' ? 1 : 0)->set_isOn(true);
        // '2' selects toggle 0 and anything else toggle 1, the inverse of what FillRules writes
        // from Position32On.
        if (Toggles p32 = Position32TogglesOf(v); p32.Get() != nullptr)
            p32->at(CharAt(text, 32) == u'2' ? 0 : 1)->set_isOn(true);
        if (v == 1)
            Position3Toggle->set_isOn(CharAt(text, 3) == u'1');
        // FillRules writes '4' for on and '1' for off, so a digit above 2 reads as on.
        Set(Position10ToggleOf(v), CharToDigit(CharAt(text, 10)) > 2);
        if (Toggles group = GroupOf(v); group.Get() != nullptr)
        {
            // The first option is stored the other way round from the rest: '0' means on here,
            // while '1' means on for elements 1 to 4 in characters 25 to 28.
            group->at(0)->set_isOn(CharAt(text, 0) == u'0');
            for (int32_t k = 1; k <= 4; ++k)
                group->at(k)->set_isOn(CharAt(text, 24 + k) == u'1');
        }
        if (v == 0)
        {
            // The last three elements do not follow on from character 28 in one run: 5 is at 29,
            // but 6 and 7 are at 34 and 35, because 30 to 33 lie between.
            OptionGroupA->at(5)->set_isOn(CharAt(text, 29) == u'1');
            OptionGroupA->at(6)->set_isOn(CharAt(text, 34) == u'1');
            OptionGroupA->at(7)->set_isOn(CharAt(text, 35) == u'1');
            const char16_t c31 = CharAt(text, 31);
            // '1' to '3' select toggles 0 to 2, undoing the + 1 of Position31Value; other
            // characters select the first.
            Position31Toggles->at(c31 == u'2' ? 1 : c31 == u'3' ? 2 : 0)->set_isOn(true);
            Position33Toggles->at(CharAt(text, 33) == u'1' ? 1 : 0)->set_isOn(true);
        }
        RatioInput->set_text(rules->Settings->at(1));
        // Comes last so that the refresh outside the room prices the toggles just set.
        CloseShowRoom(this, inRoom);
    }

    // Writes the form into the rules by overwriting fixed positions of the option text. False
    // means a refused score or count; after a refused count some rule fields have already changed,
    // so the caller must not use the rules.
    bool RoomOptionsWindowJ::FillRules(Ref<RoomRule>& rules)
    {
        const float score = ReadScore();
        if (score < 0)
            return false;
        rules->Settings = NewScoreFields(nullptr);
        rules->TotalRounds = RoundsFromToggles();
        rules->ToggleFlag = On(ThirdFlagToggle) ? 1 : 0;
        ApplyCommonOption(rules, On(CommonOptionToggle));
        rules->SecondToggleOn = On(SecondOptionToggle);
        // Starts from the existing text, so positions not written below survive. It must have at
        // least 36 characters, because setting a character replaces one and does not lengthen the
        // text.
        Ref<Builder> text = New<Builder>(rules->OptionText);
        // Compared with the rounds just stored: with 8 rounds, 7 is the highest count accepted and
        // 8 brings the notice.
        if (CountValue() >= rules->TotalRounds)
        {
            Notice(Text(room_option_texts::kCountNotBelowRounds));
            return false;
        }
        ToggleRef p10 = Position10ToggleOf(Variant);
        if (p10.Get() != nullptr && On(p10))
        {
            text->set_Chars(10, u'4');
            text->set_Chars(11, u'4');
        }
        else
            text->set_Chars(10, u'1');
        const bool first = GroupFirstOn();
        // Characters 0 and 1 change together: first option on gives "01", off gives "12". ShowRoom
        // needs only character 0 to restore it.
        text->set_Chars(0, first ? u'0' : u'1');
        text->set_Chars(1, first ? u'1' : u'2');
        // '1' is possible only in variant 1; variants 0 and 2 always get '3'.
        text->set_Chars(3, Position3On() ? u'1' : u'3');
        text->set_Chars(8, Variant == 1 ? u'1' : u'0');
        text->set_Chars(9, Variant == 1 ? u'1' : u'0');
        text->set_Chars(16, DigitToChar(Position16Value()));
        // Elements 1 to 4 go to characters 25 to 28; in variant 1 GroupOn is false, so all four
        // become '0'.
        for (int32_t k = 1; k <= 4; ++k)
            text->set_Chars(24 + k, Bit(GroupOn(k)));
        text->set_Chars(29, Bit(GroupAOn(5)));
        // Written in every variant: '1' to '3' for variant 0's choice and '0' for the others,
        // which clears a value left from another variant.
        text->set_Chars(31, DigitToChar(Position31Value()));
        text->set_Chars(32, Position32On() ? u'1' : u'2');
        text->set_Chars(33, DigitToChar(Position33Value()));
        text->set_Chars(34, Bit(GroupAOn(6)));
        text->set_Chars(35, Bit(GroupAOn(7)));
        // Replaces the default marker with the variant number, which ShowRoom parses to select the
        // tab again.
        rules->Settings->at(0) = System::ToString((int32_t)Variant);
        rules->Settings->at(1) = ScoreText(score);
        rules->OptionText = text->ToString();
        rules->RuleValueA = 4;
        rules->SecondRuleValue = 4;
        return true;
    }

    // Keeps options that exclude each other apart: the click that turns one on turns its rivals
    // off, then the cost is refreshed once for the final state.
    bool RoomOptionsWindowJ::OnClick(Ref<UiItem> event, int32_t value)
    {
        if (!get_gameObject()->get_activeInHierarchy())
            return false;
        Ref<Array<StringRef>> parts = Live(event) ? event->get_NameParts() : Ref<Array<StringRef>>();
        // An event without a usable name is not handled, but the cost is still brought up to date.
        if (parts.Get() == nullptr || parts->get_Length() == 0)
        {
            RefreshCost();
            return false;
        }
        if (parts->at(0).Get() == nullptr)
            return false;
        int32_t index = -1;
        if (!ClickNames()->TryGetValue(parts->at(0), index))
            return false;
        const bool on = value != 0;
        const int32_t v = Variant;
        // Variant 1 has no group: the group's reactions change nothing there.
        Toggles group = GroupOf(v);
        // Only turning an option on pushes others off; turning one off goes straight to the
        // refresh.
        if (on)
        {
            switch (index)
            {
                case 0:
                    GroupOff(group, { 0 });
                    break;
                case 1:
                {
                    if (v == 0)
                    {
                        // Choosing a position 31 option in variant 0 drops the first group option
                        // and puts position 33 back on its first toggle.
                        OptionGroupA->at(0)->set_isOn(false);
                        Position33Toggles->at(0)->set_isOn(true);
                    }
                    int32_t m = 0;
                    // The second name part says which position 31 choice was clicked. Each keeps
                    // one of elements 5 to 7 and clears the other two: 0 keeps 5, 1 keeps 6 and
                    // other numbers keep 7. Without a number, nothing is cleared.
                    if (parts->get_Length() > 1 && parts->at(1).Get() != nullptr && System::TryParse<int32_t>(parts->at(1), m))
                    {
                        if (m == 0)
                            GroupOff(OptionGroupA, { 6, 7 });
                        else if (m == 1)
                            GroupOff(OptionGroupA, { 5, 7 });
                        else
                            GroupOff(OptionGroupA, { 5, 6 });
                    }
                    break;
                }
                case 2:
                    if (group.Get() != nullptr)
                    {
                        LevelLog::Error(Join({ QUORAX_STR("Room options: only the first option of variant "), System::ToString(v), QUORAX_STR(", options "),
                                               System::ToString(group->get_Length()) }));
                        // Starts at 1 so that the first option, the one just chosen, stays on
                        // alone.
                        for (int32_t k = 1; k < group->get_Length(); ++k)
                            group->at(k)->set_isOn(false);
                    }
                    break;
                case 3:
                    // Element 2 excludes the first option and elements 3 and 4; element 1 may stay
                    // on beside it.
                    GroupOff(group, { 0, 3, 4 });
                    break;
                case 4:
                case 5:
                    if (group.Get() != nullptr)
                    {
                        // Elements 3 and 4 exclude each other, and both exclude 0 and 2: index 4
                        // clears 4 and keeps 3, index 5 clears 3 and keeps 4.
                        GroupOff(group, { 0, 2, index == 4 ? 4 : 3 });
                        if (v == 0)
                            Position33Toggles->at(0)->set_isOn(true);
                    }
                    break;
                case 6:
                    if (v == 0)
                        GroupOff(OptionGroupA, { 3, 4, 5, 6 });
                    break;
            }
        }
        // Runs after the exclusions, as PremiumSelected reads the very toggles they change.
        RefreshCost();
        return true;
    }
}

QUORAX_REGISTER(game::RoomOptionsWindowJ, game::kGameImage)
{
    QUORAX_FIELD(VariantTabs);
    QUORAX_FIELD(VariantFrame);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(ResetToggle);
    QUORAX_FIELD(ThirdFlagToggle);
    QUORAX_FIELD(Position16Toggles);
    QUORAX_FIELD(CountInputA);
    QUORAX_FIELD(Position32TogglesA);
    QUORAX_FIELD(OptionGroupA);
    QUORAX_FIELD(Position31Toggles);
    QUORAX_FIELD(Position33Toggles);
    QUORAX_FIELD(Position10ToggleA);
    QUORAX_FIELD(Position32TogglesB);
    QUORAX_FIELD(Position3Toggle);
    QUORAX_FIELD(CountInputB);
    QUORAX_FIELD(Position10ToggleB);
    QUORAX_FIELD(OptionGroupC);
    QUORAX_FIELD(CountInputC);
    QUORAX_FIELD(Position10ToggleC);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnItemValue);
    QUORAX_METHOD(RefreshCost);
    QUORAX_METHOD(ShowRoom);
    QUORAX_METHOD(FillRules);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnOptionChanged);
    QUORAX_METHOD(ClickNames);
    QUORAX_METHOD(RoundsFromToggles);
    QUORAX_METHOD(Position16Value);
    QUORAX_METHOD(CountValue);
    QUORAX_METHOD(Position32On);
    QUORAX_METHOD(GroupFirstOn);
    QUORAX_METHOD(GroupOn);
    QUORAX_METHOD(GroupAOn);
    QUORAX_METHOD(Position31Value);
    QUORAX_METHOD(Position33Value);
    QUORAX_METHOD(Position10On);
    QUORAX_METHOD(Position3On);
    QUORAX_METHOD(PremiumSelected);
    QUORAX_METHOD(GroupOf);
    QUORAX_METHOD(CountInputOf);
    QUORAX_METHOD(Position32TogglesOf);
    QUORAX_METHOD(Position10ToggleOf);
    QUORAX_METHOD(GroupElementOf);
    QUORAX_METHOD(Position31TogglesOf);
    QUORAX_METHOD(Position33TogglesOf);
}
