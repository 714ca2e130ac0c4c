// Windows F to L: rounds from the first rounds toggle on, cost = rounds / the premium price.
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
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using namespace room_options;
    using System::String;
    using Builder = System::Text::StringBuilder;

// The queries and the cost that windows F to L share.
#define MORVA_ROUNDS_WINDOW_QUERIES(W)                                                                       \
    int32_t W::RoundsFromToggles() { return RoundsFrom(RoundToggles, RoundsStep()); }                       \
    int32_t W::InputRounds() { return room_options::InputRounds(RoundsInput, RoundsFromToggles()); }        \
    bool W::FixedToggleOn() { return On(FixedToggle); }                                                     \
    void W::RefreshCost()                                                                                   \
    {                                                                                                       \
        if (!ReportFreePeriod(this))                                                                        \
            ReportCost(RoundsCost(RoundsFromToggles()), CostKind::Default, String::Empty());                \
    }

    namespace
    {
        void SetOn(const ToggleRef& toggle, bool on) { toggle->set_isOn(on); }
        // The at() call raises the index error when the index is off the list, so a stored value
        // without a matching toggle stops the fill rather than being skipped.
        void TurnOn(const Toggles& toggles, int32_t index) { toggles->at(index)->set_isOn(true); }

        // The rules' rounds as an index of the rounds toggles (the index error off them).
        void ShowRounds(const Toggles& toggles, int32_t rounds, int32_t step) { TurnOn(toggles, rounds / step - 1); }

        // Steps 1 and 2 of FillRules after the score: the rounds and the flags.
        void FillCommon(RoomOptionHelper* window, Ref<RoomRule>& rules, int32_t rounds, const ToggleRef& third)
        {
            // The rules are edited in place through the reference, so these writes stay even if a
            // later step of FillRules raises.
            rules->TotalRounds = rounds;
            rules->ToggleFlag = On(third) ? 1 : 0;
            // The common option goes through the window's own ApplyCommonOption, while the second
            // option is stored as a plain flag on the next line and read back by
            // ShowRoundsAndFlags.
            window->ApplyCommonOption(rules, On(window->CommonOptionToggle));
            rules->SecondToggleOn = On(window->SecondOptionToggle);
        }

        void SetPlayers(Ref<RoomRule>& rules, int32_t players)
        {
            // Both fields get the same number. Changing one alone would break the pairing that all
            // FillRules methods here rely on this helper for.
            rules->RuleValueA = players;
            rules->SecondRuleValue = players;
        }

        // Steps 1 to 4 of FillRules: the score (below 0: null, nothing written), the score
        // fields, the rounds and flags, and a builder over the incoming option text.
        Ref<Builder> StartFill(RoomOptionHelper* window, Ref<RoomRule>& rules, int32_t rounds, const ToggleRef& third, StringRef second, float& score)
        {
            // A negative score is the signal to refuse the fill. It is tested before the first
            // write, so the rules stay as they came in, and callers recognise the refusal by the
            // null builder.
            score = window->ReadScore();
            if (score < 0)
                return Ref<Builder>();
            // The score fields are replaced as a whole, so whatever the old ones held is gone.
            // EndFill later writes index 1 of this new list, and G also writes index 0.
            rules->Settings = NewScoreFields(second);
            FillCommon(window, rules, rounds, third);
            return New<Builder>(rules->OptionText);
        }

        // Steps 5 and 6: the score as text, the new option text and four players.
        bool EndFill(Ref<RoomRule>& rules, const Ref<Builder>& text, float score)
        {
            // Must follow StartFill, which created the list being written here.
            rules->Settings->at(1) = ScoreText(score);
            rules->OptionText = text->ToString();
            SetPlayers(rules, 4);
            return true;
        }

        // Rounds, the fixed toggle, the rounds input (when given), the third flag, the common
        // and second options: step 5 and the start of step 6 of ShowRoom.
        void ShowRoundsAndFlags(RoomOptionHelper* window, Ref<RoomRule> rules, int32_t step, const Toggles& rounds, const ToggleRef& fixed,
                                Ref<MorvaEngine::UI::InputField> roundsInput, const ToggleRef& third, bool thirdOn, bool commonOn)
        {
            // The step must not be 0, since ShowRounds divides by it. With a step of 4, 8 rounds
            // give 8 / 4 - 1 = index 1. The division drops the remainder, so 10 rounds also give
            // index 1, while 3 rounds give -1 and the index error.
            ShowRounds(rounds, rules->TotalRounds, step);
            SetOn(fixed, true);
            // H passes null here, so its rounds input is left as it is.
            if (roundsInput.Get() != nullptr)
                ShowInput(roundsInput, Text(room_option_texts::kRoundsInputText));
            // The third flag and the common option are decided by the caller, as the windows
            // differ: some force them on, others derive them from the rules. The second option
            // comes straight from the rules for every window.
            SetOn(third, thirdOn);
            SetOn(window->CommonOptionToggle, commonOn);
            SetOn(window->SecondOptionToggle, rules->SecondToggleOn);
        }

        StringRef CurrentOptionText() { return RoomSession::get_Instance()->CurrentRoom->Rules->OptionText; }
    }

    // [SECTION] F
    MORVA_ROUNDS_WINDOW_QUERIES(RoomOptionsWindowF)

    void RoomOptionsWindowF::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        // On false the method ends without touching the toggles and without CloseShowRoom. On
        // true, inRoom has to be carried through to the closing CloseShowRoom call.
        if (!OpenShowRoom(this, room, inRoom))
            return;
        Ref<RoomRule> rules = room->Rules;
        // The third flag is shown on whatever the rules say. The common option is on if either of
        // the two rule fields asks for it.
        ShowRoundsAndFlags(this, rules, RoundsStep(), RoundToggles, FixedToggle, RoundsInput, ThirdFlagToggle, true, rules->SharedFlagA || rules->ExtraFlag > 0);
        StringRef text = CurrentOptionText();
        // Choice i is stored at position i + 1, so positions 1 to 4 hold the four choices. The
        // first '1' wins: "0100" turns on choice 1 and stops. If none of them is '1', no choice
        // toggle is changed here.
        for (int32_t i = 0; i < 4; ++i)
        {
            if (CharAt(text, i + 1) == u'1')
            {
                TurnOn(ChoiceToggles, i);
                break;
            }
        }
        // Anything except '0' counts as on for positions 5 and 6, unlike the choices above, which
        // need an exact '1'.
        SetOn(Position5Toggle, CharAt(text, 5) != u'0');
        SetOn(Position6Toggle, CharAt(text, 6) != u'0');
        // F shows the default score text rather than the one stored in the rules, as do G and I.
        // H, K and L show index 1 of the score fields.
        ShowInput(RatioInput, Text(room_option_texts::kDefaultScore));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowF::FillRules(Ref<RoomRule>& rules)
    {
        // F sets the score fields before it reads the score.
        rules->Settings = NewScoreFields(Text(room_option_texts::kDefaultScore));
        const float score = ReadScore();
        // By this point the score fields have already been replaced, so unlike the windows that
        // use StartFill, a false return here leaves that one change in the rules.
        if (score < 0)
            return false;
        FillCommon(this, rules, RoundsFromToggles(), ThirdFlagToggle);
        // Built after FillCommon for the same reason as in StartFill. The text must have at least
        // 7 characters, as position 6 is written below.
        Ref<Builder> text = New<Builder>(rules->OptionText);
        // All four positions are written, the off ones too, so an earlier choice cannot linger in
        // the text. With choice 2 on, positions 1 to 4 become "0010".
        for (int32_t i = 0; i < 4; ++i)
            text->set_Chars(i + 1, Bit(On(ChoiceToggles->at(i))));
        text->set_Chars(5, Bit(On(Position5Toggle)));
        text->set_Chars(6, Bit(On(Position6Toggle)));
        rules->Settings->at(1) = ScoreText(score);
        rules->OptionText = text->ToString();
        // Choice 1, the one stored at position 2, makes it four players. Any other state makes it
        // three.
        SetPlayers(rules, On(ChoiceToggles->at(1)) ? 4 : 3);
        return true;
    }

    // [SECTION] G
    MORVA_ROUNDS_WINDOW_QUERIES(RoomOptionsWindowG)

    void RoomOptionsWindowG::OnItemValue(int32_t value)
    {
        // Variant is the state that FillRules later turns into option characters, so a tab change
        // has to come through here. The value is also used as an index into VariantTabs, so it
        // must be a valid tab number. ShowRoom limits it to 0 to 2 before calling.
        Variant = (uint8_t)value;
        ShowVariantTab(VariantTabs, value);
        SizeOptionsContainer(SessionController::Instance->OptionsContainer, VariantFrame, VariantTabs->at(value));
        RefreshCost();
    }

    void RoomOptionsWindowG::ShowRoom(Ref<RoomInfo> room)
    {
        // G uses LockPanel and UsePrefill in place of OpenShowRoom, because the variant tab has to
        // be set between the two, even when there is nothing to prefill.
        const bool inRoom = LockPanel(this, room);
        Ref<SessionController> controller = SessionController::Instance;
        int32_t variant = 0;
        // The stored variant is used only when the prefill belongs to the game now selected.
        // Otherwise the window opens on variant 0.
        if (controller->PrefillGameId == controller->get_CurrentGameId())
        {
            StringRef first = room->Rules->Settings->at(0);  // missing score fields: the index error
            // Text that is not a number is logged and treated as variant 0, so the window still
            // opens.
            if (!System::TryParse<int32_t>(first, variant))
            {
                LevelLog::Error(String::Concat(QUORAX_STR("Room options: the variant is not a number: "), first));
                variant = 0;
            }
        }
        // Catches numbers that parse but have no tab, such as 3 or -1, before OnItemValue uses
        // them as an index.
        if (variant > 2 || variant < 0)
        {
            LevelLog::Error(String::Concat(QUORAX_STR("Room options: no variant "), System::ToString(variant)));
            variant = 0;
        }
        // Runs before the prefill test, so the tab, the container size and the cost are set up on
        // the early return as well.
        OnItemValue(variant);
        if (!UsePrefill(this, inRoom, false))
            return;
        Ref<RoomRule> rules = room->Rules;
        // Here the third flag follows the stored ToggleFlag, the value FillCommon wrote as 1 or 0.
        // The common option is forced on.
        ShowRoundsAndFlags(this, rules, RoundsStep(), RoundToggles, FixedToggle, RoundsInput, ThirdFlagToggle, rules->ToggleFlag == 1, true);
        StringRef text = rules->OptionText;
        TurnOn(Position34Toggles, CharAt(text, 34) == u'2' ? 1 : 0);
        // Undoes the encoding in FillRules: digit 0 stands for the sixth toggle, and digits 1 to 5
        // stand for toggles 0 to 4. A stored '3' gives index 2, and a stored '0' gives index 5.
        const int32_t n = CharToDigit(CharAt(text, 31));
        TurnOn(Position31Toggles, n == 0 ? 5 : n - 1);
        // The digit is the toggle index itself, with no fallback, so a digit without a toggle
        // raises the index error.
        TurnOn(Position32Toggles, CharToDigit(CharAt(text, 32)));
        ShowInput(RatioInput, Text(room_option_texts::kDefaultScore));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowG::FillRules(Ref<RoomRule>& rules)
    {
        float score = 0;
        Ref<Builder> text = StartFill(this, rules, RoundsFromToggles(), ThirdFlagToggle, Text(room_option_texts::kDefaultScore), score);
        if (text.Get() == nullptr)
            return false;
        text->set_Chars(34, On(Position34Toggles->at(0)) ? u'1' : u'2');
        // Variant is spread over positions 25, 26, 33 and 35. Variant 0 writes '1', '2', '1', '0',
        // variant 1 writes '1', '3', '2', '1', and variant 2 writes '2', '3', '2', '2'. ShowRoom
        // does not read these back; it takes the variant from index 0 of the score fields.
        text->set_Chars(25, Variant == 2 ? u'2' : u'1');
        text->set_Chars(26, Variant == 0 ? u'2' : u'3');
        text->set_Chars(33, Variant == 0 ? u'1' : u'2');
        int32_t p31 = 0;
        // The sixth toggle keeps p31 at 0. The others are numbered from 1, to leave 0 free for it.
        if (!On(Position31Toggles->at(5)))
        {
            int32_t first = -1;
            // Stops at the first toggle that is on, since first is then no longer negative. With
            // toggle 2 on, first ends as 2 and p31 as 3. With none on, first stays -1 and p31
            // becomes 0, the same character as the sixth toggle, after the error is logged.
            for (int32_t i = 0; i < 5 && first < 0; ++i)
                first = On(Position31Toggles->at(i)) ? i : -1;
            if (first < 0)
                LevelLog::Error(QUORAX_STR("Room options: no choice of position 31 is on."));
            p31 = first + 1;
        }
        text->set_Chars(31, DigitToChar(p31));
        MorvaEngine::Debug::Log(String::Concat(QUORAX_STR("Room options: position 31 is "), System::ToString(DigitToChar(p31))));
        text->set_Chars(32, On(Position32Toggles->at(0)) ? u'0' : u'1');
        text->set_Chars(35, DigitToChar(Variant));
        // Stored as decimal text because ShowRoom parses it back with TryParse. It must come after
        // StartFill, which replaces the score fields. The cast selects the number form, so variant
        // 2 is written as "2".
        rules->Settings->at(0) = System::ToString((int32_t)Variant);
        return EndFill(rules, text, score);
    }

    // [SECTION] H
    MORVA_ROUNDS_WINDOW_QUERIES(RoomOptionsWindowH)

    void RoomOptionsWindowH::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        if (!OpenShowRoom(this, room, inRoom))
            return;
        Ref<RoomRule> rules = room->Rules;
        // The null stands for the rounds input, which H does not fill when it shows a room.
        ShowRoundsAndFlags(this, rules, RoundsStep(), RoundToggles, FixedToggle, nullptr, ThirdFlagToggle, true, true);
        StringRef text = CurrentOptionText();
        // Characters other than the tested one fall back to the first toggle, so an unexpected
        // character selects a valid choice instead of raising the index error.
        TurnOn(Position25Toggles, CharAt(text, 25) == u'1' ? 1 : 0);
        TurnOn(Position26Toggles, CharAt(text, 26) == u'2' ? 1 : 0);
        ShowInput(RatioInput, rules->Settings->at(1));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowH::FillRules(Ref<RoomRule>& rules)
    {
        float score = 0;
        Ref<Builder> text = StartFill(this, rules, RoundsFromToggles(), ThirdFlagToggle, Text(room_option_texts::kDefaultScore), score);
        if (text.Get() == nullptr)
            return false;
        const int32_t first = FirstOn(Position25Toggles);
        // The toggle index is the stored digit. FirstOn below 0 means no toggle is on, and is
        // stored as '0', which ShowRoom shows as the first toggle.
        text->set_Chars(25, DigitToChar(first < 0 ? 0 : first));
        text->set_Chars(26, On(Position26Toggles->at(0)) ? u'1' : u'2');
        return EndFill(rules, text, score);
    }

    // [SECTION] I
    MORVA_ROUNDS_WINDOW_QUERIES(RoomOptionsWindowI)

    void RoomOptionsWindowI::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        if (!OpenShowRoom(this, room, inRoom))
            return;
        Ref<RoomRule> rules = room->Rules;
        ShowRoundsAndFlags(this, rules, RoundsStep(), RoundToggles, FixedToggle, RoundsInput, ThirdFlagToggle, true, true);
        StringRef text = CurrentOptionText();
        TurnOn(Position26Toggles, CharAt(text, 26) == u'1' ? 0 : 1);
        // The Position16Toggles choice is read from position 25, not 16. FillRules writes both
        // positions from the same toggle, so the two have to be kept in step.
        TurnOn(Position16Toggles, CharAt(text, 25) == u'1' ? 0 : 1);
        const char16_t c14 = CharAt(text, 14);
        // '1' and '2' select the first two toggles, and any other character selects the third,
        // matching the '3' that FillRules writes for it.
        TurnOn(Position14Toggles, c14 == u'1' ? 0 : c14 == u'2' ? 1 : 2);
        ShowInput(RatioInput, Text(room_option_texts::kDefaultScore));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowI::FillRules(Ref<RoomRule>& rules)
    {
        float score = 0;
        Ref<Builder> text = StartFill(this, rules, RoundsFromToggles(), ThirdFlagToggle, Text(room_option_texts::kDefaultScore), score);
        if (text.Get() == nullptr)
            return false;
        // The second choice is stored as '5', not '2'. ShowRoom tests for '1' alone, so it still
        // comes back as the second toggle.
        text->set_Chars(26, On(Position26Toggles->at(0)) ? u'1' : u'5');
        // One toggle drives two positions with different codes for off: position 16 gets '1' or
        // '2', position 25 gets '1' or '0'.
        const bool first16 = On(Position16Toggles->at(0));
        text->set_Chars(16, first16 ? u'1' : u'2');
        text->set_Chars(25, first16 ? u'1' : u'0');
        text->set_Chars(14, On(Position14Toggles->at(0)) ? u'1' : On(Position14Toggles->at(1)) ? u'2' : u'3');
        return EndFill(rules, text, score);
    }

    // [SECTION] K
    MORVA_ROUNDS_WINDOW_QUERIES(RoomOptionsWindowK)

    void RoomOptionsWindowK::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        if (!OpenShowRoom(this, room, inRoom))
            return;
        Ref<RoomRule> rules = room->Rules;
        ShowRoundsAndFlags(this, rules, RoundsStep(), RoundToggles, FixedToggle, RoundsInput, ThirdFlagToggle, rules->ToggleFlag == 1, true);
        StringRef text = rules->OptionText;
        TurnOn(Position25Toggles, CharAt(text, 25) == u'1' ? 0 : 1);
        const char16_t c4 = CharAt(text, 4);
        // The characters do not follow the toggle order: toggle 0 is '2', toggle 1 is '1' and
        // toggle 2 is '3'. Any other character selects toggle 1. FillRules uses the same mapping,
        // so the two must change together.
        TurnOn(Position4Toggles, c4 == u'2' ? 0 : c4 == u'3' ? 2 : 1);
        // Position 3 is tested before position 14 because the third choice leaves position 14 as
        // it was. With '1' at 3 and an old '3' at 14, the result is still toggle 2. With '3' at
        // both, it is toggle 1.
        TurnOn(Position3Toggles, CharAt(text, 3) == u'1' ? 2 : CharAt(text, 14) == u'3' ? 1 : 0);
        TurnOn(Position26Toggles, CharAt(text, 26) == u'1' ? 0 : 1);
        ShowInput(RatioInput, rules->Settings->at(1));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowK::FillRules(Ref<RoomRule>& rules)
    {
        float score = 0;
        Ref<Builder> text = StartFill(this, rules, RoundsFromToggles(), ThirdFlagToggle, nullptr, score);
        if (text.Get() == nullptr)
            return false;
        text->set_Chars(25, On(Position25Toggles->at(0)) ? u'1' : u'2');
        text->set_Chars(4, On(Position4Toggles->at(0)) ? u'2' : On(Position4Toggles->at(1)) ? u'1' : u'3');
        // Three choices are packed into two positions: toggle 0 writes '3' and '1' to positions 3
        // and 14, toggle 1 writes '3' and '3', and the remaining case writes '1' to position 3
        // alone.
        if (On(Position3Toggles->at(0)))
        {
            text->set_Chars(3, u'3');
            text->set_Chars(14, u'1');
        }
        else if (On(Position3Toggles->at(1)))
        {
            text->set_Chars(3, u'3');
            text->set_Chars(14, u'3');
        }
        else
            text->set_Chars(3, u'1');
        text->set_Chars(26, On(Position26Toggles->at(0)) ? u'1' : u'2');
        return EndFill(rules, text, score);
    }

    // [SECTION] L
    MORVA_ROUNDS_WINDOW_QUERIES(RoomOptionsWindowL)

    void RoomOptionsWindowL::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        if (!OpenShowRoom(this, room, inRoom))
            return;
        Ref<RoomRule> rules = room->Rules;
        ShowRoundsAndFlags(this, rules, RoundsStep(), RoundToggles, FixedToggle, RoundsInput, ThirdFlagToggle, true, true);
        const char16_t c25 = CharAt(CurrentOptionText(), 25);
        // Maps '1' to '3' to the toggle of the same number. Everything else, '0' included, selects
        // toggle 0.
        TurnOn(Position25Toggles, c25 == u'3' ? 3 : c25 == u'2' ? 2 : c25 == u'1' ? 1 : 0);
        ShowInput(RatioInput, rules->Settings->at(1));
        CloseShowRoom(this, inRoom);
    }

    bool RoomOptionsWindowL::FillRules(Ref<RoomRule>& rules)
    {
        // L does not use StartFill, but keeps its order: the score is tested before the first
        // write, so a refusal leaves the rules unchanged.
        const float score = ReadScore();
        if (score < 0)
            return false;
        rules->Settings = NewScoreFields(Text(room_option_texts::kDefaultScore));
        FillCommon(this, rules, RoundsFromToggles(), ThirdFlagToggle);
        const int32_t first = FirstOn(Position25Toggles);
        rules->Settings->at(1) = ScoreText(score);
        // A single position changes, so SetOptionChar takes the place of a builder. It reads
        // OptionText after FillCommon has run. No toggle on is stored as '0'.
        rules->OptionText = SetOptionChar(rules->OptionText, 25, DigitToChar(first < 0 ? 0 : first));
        SetPlayers(rules, 4);
        return true;
    }
}

// Expands inside the registration body of each of the six windows, so a method added here is
// registered for all of them. The last entry has no semicolon because the place of use supplies
// it.
#define MORVA_ROUNDS_WINDOW_METHODS                                                                                                                  \
    QUORAX_CONSTRUCTOR();                                                                                                                            \
    QUORAX_METHOD(RefreshCost);                                                                                                                      \
    QUORAX_METHOD(ShowRoom);                                                                                                                         \
    QUORAX_METHOD(FillRules);                                                                                                                        \
    QUORAX_METHOD(RoundsFromToggles);                                                                                                                \
    QUORAX_METHOD(InputRounds);                                                                                                                      \
    QUORAX_METHOD(FixedToggleOn);                                                                                                                    \
    QUORAX_METHOD(OnOptionChanged);                                                                                                                  \
    QUORAX_METHOD(OnOptionChangedB);                                                                                                                 \
    QUORAX_METHOD(OnOptionChangedC)

QUORAX_REGISTER(game::RoomOptionsWindowF, game::kGameImage)
{
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(ThirdFlagToggle);
    // Needs at least four toggles, since ShowRoom and FillRules work through indexes 0 to 3.
    QUORAX_FIELD(ChoiceToggles);
    QUORAX_FIELD(FixedToggle);
    QUORAX_FIELD(RoundsInput);
    QUORAX_FIELD(Position6Toggle);
    QUORAX_FIELD(Position5Toggle);
    MORVA_ROUNDS_WINDOW_METHODS;
    QUORAX_METHOD(FreeUntil);
    QUORAX_METHOD(RoundsStep);
    QUORAX_METHOD(get_RoundToggles);
    QUORAX_METHOD(get_ThirdFlagToggle);
    QUORAX_METHOD(get_ChoiceToggles);
    QUORAX_METHOD(get_FixedToggle);
    QUORAX_METHOD(get_RoundsInput);
    QUORAX_METHOD(get_Position6Toggle);
    QUORAX_METHOD(get_Position5Toggle);
}

QUORAX_REGISTER(game::RoomOptionsWindowG, game::kGameImage)
{
    // Indexed by the variant, so there must be a tab for each of 0, 1 and 2.
    QUORAX_FIELD(VariantTabs);
    QUORAX_FIELD(VariantFrame);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(FixedToggle);
    QUORAX_FIELD(ThirdFlagToggle);
    QUORAX_FIELD(RoundsInput);
    // Needs at least six toggles: indexes 0 to 4 store the digits 1 to 5, and index 5 stores 0.
    QUORAX_FIELD(Position31Toggles);
    QUORAX_FIELD(Position34Toggles);
    QUORAX_FIELD(Position32Toggles);
    MORVA_ROUNDS_WINDOW_METHODS;
    QUORAX_METHOD(OnItemValue);
}

QUORAX_REGISTER(game::RoomOptionsWindowH, game::kGameImage)
{
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(FixedToggle);
    // ShowRoom leaves this input alone, but the shared InputRounds query still reads it.
    QUORAX_FIELD(RoundsInput);
    QUORAX_FIELD(Position25Toggles);
    QUORAX_FIELD(ThirdFlagToggle);
    QUORAX_FIELD(Position26Toggles);
    MORVA_ROUNDS_WINDOW_METHODS;
    QUORAX_METHOD(get_RoundToggles);
    QUORAX_METHOD(get_FixedToggle);
    QUORAX_METHOD(get_RoundsInput);
    QUORAX_METHOD(get_Position25Toggles);
    QUORAX_METHOD(get_ThirdFlagToggle);
    QUORAX_METHOD(get_Position26Toggles);
}

QUORAX_REGISTER(game::RoomOptionsWindowI, game::kGameImage)
{
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(FixedToggle);
    QUORAX_FIELD(RoundsInput);
    QUORAX_FIELD(Position26Toggles);
    QUORAX_FIELD(ThirdFlagToggle);
    // Written to positions 16 and 25, and restored from 25.
    QUORAX_FIELD(Position16Toggles);
    QUORAX_FIELD(Position14Toggles);
    MORVA_ROUNDS_WINDOW_METHODS;
}

QUORAX_REGISTER(game::RoomOptionsWindowK, game::kGameImage)
{
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(FixedToggle);
    QUORAX_FIELD(RoundsInput);
    QUORAX_FIELD(ThirdFlagToggle);
    QUORAX_FIELD(Position25Toggles);
    QUORAX_FIELD(Position4Toggles);
    // Covers positions 3 and 14 together, with three toggles.
    QUORAX_FIELD(Position3Toggles);
    QUORAX_FIELD(Position26Toggles);
    MORVA_ROUNDS_WINDOW_METHODS;
    QUORAX_METHOD(get_RoundToggles);
    QUORAX_METHOD(get_FixedToggle);
    QUORAX_METHOD(get_RoundsInput);
    QUORAX_METHOD(get_ThirdFlagToggle);
    QUORAX_METHOD(get_Position25Toggles);
    QUORAX_METHOD(get_Position4Toggles);
    QUORAX_METHOD(get_Position3Toggles);
    QUORAX_METHOD(get_Position26Toggles);
}

QUORAX_REGISTER(game::RoomOptionsWindowL, game::kGameImage)
{
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(FixedToggle);
    QUORAX_FIELD(RoundsInput);
    // Four toggles, whose indexes 0 to 3 are the digits stored at position 25.
    QUORAX_FIELD(Position25Toggles);
    QUORAX_FIELD(ThirdFlagToggle);
    MORVA_ROUNDS_WINDOW_METHODS;
    QUORAX_METHOD(get_RoundToggles);
    QUORAX_METHOD(get_FixedToggle);
    QUORAX_METHOD(get_RoundsInput);
    QUORAX_METHOD(get_Position25Toggles);
    QUORAX_METHOD(get_ThirdFlagToggle);
}
