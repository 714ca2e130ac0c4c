// Window D: the full shape of windows A to E.
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/UI/RoomOptionTexts.h"
#include "Game/UI/RoomOptionsShared.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using namespace room_options;
    using System::String;

    namespace
    {
        bool AnyOn(const Toggles& toggles) { return FirstOn(toggles) >= 0; }

        // 0, 1 or 2 for the first of three toggles on; none: none (3 for the players, 2 else).
        int32_t ChoiceOf(const Toggles& toggles, int32_t none)
        {
            // Only the first two toggles are asked here; the lowest index wins if both are on.
            for (int32_t i = 0; i < 2; ++i)
            {
                if (On(toggles->at(i)))
                    return i;
            }
            // With 2 as the fallback, the third toggle's state cannot change the answer, so it is
            // not read.
            if (none == 2)
                return 2;
            // Here "third on" and "none on" stay distinct, which lets PlayerChoice return 3 for no
            // choice at all.
            return On(toggles->at(2)) ? 2 : none;
        }

        // '0', '1' or '2' turns that toggle on; other characters leave the toggles.
        void ShowChoice(const Toggles& toggles, char16_t c)
        {
            // The '3' that FillRules writes for no player choice falls outside the range, so
            // showing such a room leaves the player toggles as they were.
            if (c >= u'0' && c <= u'2')
                toggles->at(c - u'0')->set_isOn(true);
        }
    }

    Ref<RoomOptionsWindowD::NameTable> RoomOptionsWindowD::ClickNames()
    {
        if (ClickNameTable.Get() == nullptr)
        {
            const char* own[] = { room_option_texts::kClickNameD0 };
            // The inner call puts the window's own name at 0 and the outer one appends the sixteen
            // shared names at 1 to 16. OnClick relies on the own name being index 0.
            ClickNameTable = AddNames(AddNames(nullptr, own, 1, 0), room_option_texts::kClickNamesC, 16, 1);
        }
        return ClickNameTable;
    }

    // Decides which price and kind RefreshCost reports.
    bool RoomOptionsWindowD::PremiumSelected()
    {
        if (RequestApi::get_Instance()->GetNow() < FreeUntil())
            return false;
        // The first toggle of either choice group is the standard one; the second or third, or any
        // of the nine flags, makes the room premium.
        return On(ChoiceTogglesA->at(1)) || On(ChoiceTogglesA->at(2)) || On(ChoiceTogglesB->at(1)) || On(ChoiceTogglesB->at(2)) ||
               AnyOn(FlagTogglesA) || AnyOn(FlagTogglesB) || AnyOn(FlagTogglesC);
    }

    // The three toggles stand for 1, 2 and 4 steps, not 1, 2 and 3; no toggle on counts as 4. The
    // ShowRoom path undoes this by mapping index 3 to 2.
    int32_t RoomOptionsWindowD::PriceFactorFromToggles() { return On(RoundToggles->at(0)) ? 1 : On(RoundToggles->at(1)) ? 2 : 4; }
    // With a step of 8 the toggles give 8, 16 and 32 rounds.
    int32_t RoomOptionsWindowD::RoundsFromToggles() { return RoundsStep() * PriceFactorFromToggles(); }
    int32_t RoomOptionsWindowD::PlayerChoice() { return ChoiceOf(PlayerToggles, 3); }
    int32_t RoomOptionsWindowD::ChoiceA() { return ChoiceOf(ChoiceTogglesA, 2); }
    int32_t RoomOptionsWindowD::ChoiceB() { return ChoiceOf(ChoiceTogglesB, 2); }

    Ref<MorvaEngine::UI::InputField> RoomOptionsWindowD::ExtraInput()
    {
        // Passing true also finds an input whose object is inactive. The panel must hold at least
        // one input, as the first is taken unchecked.
        Ref<Array<Ref<MorvaEngine::UI::InputField>>> inputs = ExtraPanel->GetComponentsInChildren<MorvaEngine::UI::InputField>(true);
        return inputs->at(0);
    }

    // Returns a count from 1 to 4, or -1 after a notice, which makes FillRules give up.
    int32_t RoomOptionsWindowD::ReadExtraCount()
    {
        // A hidden panel means the extra option is off, so whatever is left in its input is
        // ignored and cannot block the rules.
        if (!ExtraPanel->get_activeSelf())
            return 1;
        Ref<MorvaEngine::UI::InputField> input = ExtraInput();
        StringRef text = input->get_text();
        if (text.Get() == nullptr || text->get_Length() == 0)
        {
            // Empty input is forgiven: the default is written back so that the user sees the value
            // being used, and the count goes on as 1.
            input->set_text(Text(room_option_texts::kDefaultScore));
            Notice(Text(room_option_texts::kExtraEmptyNotice));
            return 1;
        }
        int32_t n = 0;
        if (!System::TryParse<int32_t>(text, n))
        {
            Notice(Text(room_option_texts::kExtraNotANumber));
            return -1;
        }
        // The count ends up as a single character of the option text. "4" is accepted, while "0"
        // and "5" reach the range notice below.
        if (n >= 1 && n <= 4)
            return n;
        Notice(Join({ Text(room_option_texts::kExtraRangeStart), System::ToString(1), Text(room_option_texts::kExtraRangeMiddle),
                                                        System::ToString(4), Text(room_option_texts::kExtraRangeEnd) }));
        return -1;
    }

    void RoomOptionsWindowD::RefreshCost()
    {
        // In the free period the cost of 0 with its note is already reported, so nothing further
        // may be reported over it.
        if (ReportFreePeriod(this))
            return;
        const bool premium = PremiumSelected();
        // Kept in the field because FillRules writes it, less one, into the option text.
        PriceFactor = PriceFactorFromToggles();
        ReportFactorCost(this, premium, PriceFactor);
    }

    // Turns a room's rules back into toggles and inputs, reading the option text at the same
    // positions FillRules writes.
    void RoomOptionsWindowD::ShowRoom(Ref<RoomInfo> room)
    {
        bool inRoom = false;
        // Nothing on the form may be touched when the pre-fill was meant for another game.
        if (!OpenShowRoom(this, room, inRoom))
            return;
        LevelLog::Error(String::Concat(QUORAX_STR("Room options: showing room "), room->RoomNumber));
        Ref<RoomRule> rules = room->Rules;
        // The round toggle comes from TotalRounds, not from character 1 of the text. With a step
        // of 8, 32 rounds compute to index 3, which is mapped to the third toggle.
        const int32_t index = RoundIndex(room, inRoom, RoundsStep(), true);
        RoundToggles->at(index)->set_isOn(true);
        ThirdFlagToggle->set_isOn(rules->ToggleFlag == 1);
        SecondOptionToggle->set_isOn(rules->SecondToggleOn);
        StringRef text = rules->OptionText;
        ShowChoice(PlayerToggles, CharAt(text, 0));
        ShowChoice(ChoiceTogglesA, CharAt(text, 2));
        ShowChoice(ChoiceTogglesB, CharAt(text, 3));
        const Toggles flags[] = { FlagTogglesA, FlagTogglesB, FlagTogglesC };
        for (int32_t g = 0; g < 3; ++g)
        {
            // Nine flags fill characters 4 to 12, three for each group: group C's second toggle
            // has g = 2 and i = 1, so it is read from 4 + 6 + 1 = 11.
            for (int32_t i = 0; i < 3; ++i)
                flags[g]->at(i)->set_isOn(CharAt(text, 4 + 3 * g + i) == u'1');
        }
        // Group C's third flag, just set from character 12, decides whether the extra panel is
        // shown, the same rule OnClick applies.
        if (On(FlagTogglesC->at(2)))
        {
            ExtraPanel->SetActive(true);
            const char16_t c13 = CharAt(text, 13);
            // '0' is below the range ReadExtraCount accepts, so it is shown as 1; '3' is shown as
            // 3.
            ExtraInput()->set_text(c13 == u'0' ? Text(room_option_texts::kDefaultScore) : System::ToString(c13));
        }
        else
            ExtraPanel->SetActive(false);
        // The default goes in first and stays if the rules carry no second settings field or an
        // empty one.
        RatioInput->set_text(Text(room_option_texts::kDefaultScore));
        Ref<Array<StringRef>> fields = rules->Settings;
        if (fields.Get() != nullptr && fields->get_Length() >= 2 && fields->at(1).Get() != nullptr && fields->at(1)->get_Length() > 0)
            RatioInput->set_text(fields->at(1));
        // Must come after all toggles are set, because outside the room it refreshes the cost from
        // them.
        CloseShowRoom(this, inRoom);
    }

    // Writes the form into the rules and returns false when an input is refused. Settings may have
    // been replaced by then, so a caller must not take the rules as untouched after a false.
    bool RoomOptionsWindowD::FillRules(Ref<RoomRule>& rules)
    {
        const float score = ReadScore();
        if (score < 0)
            return false;
        rules->Settings = NewScoreFields(nullptr);
        const int32_t extra = ReadExtraCount();
        if (extra < 0)
            return false;
        rules->TotalRounds = RoundsFromToggles();
        MorvaEngine::Debug::LogError(String::Concat(QUORAX_STR("Room options: rounds "), System::ToString(rules->TotalRounds)));
        rules->ToggleFlag = On(ThirdFlagToggle) ? 1 : 0;
        rules->SecondToggleOn = On(SecondOptionToggle);
        ApplyCommonOption(rules, On(CommonOptionToggle));
        LevelLog::Error(String::Concat(QUORAX_STR("Room options: option text was "), rules->OptionText));
        const int32_t player = PlayerChoice();
        // Read only after ApplyCommonOption has had the rules, so the edits below start from the
        // text as it stands then; positions not written here keep their characters.
        StringRef text = rules->OptionText;
        text = SetOptionChar(text, 0, DigitToChar(player));
        // Factors 1, 2 and 4 become '0', '1' and '3'.
        text = SetOptionChar(text, 1, DigitToChar(PriceFactor - 1));
        text = SetOptionChar(text, 2, DigitToChar(ChoiceA()));
        text = SetOptionChar(text, 3, DigitToChar(ChoiceB()));
        const Toggles flags[] = { FlagTogglesA, FlagTogglesB, FlagTogglesC };
        for (int32_t g = 0; g < 3; ++g)
        {
            for (int32_t i = 0; i < 3; ++i)
                text = SetOptionChar(text, 4 + 3 * g + i, Bit(On(flags[g]->at(i))));
        }
        // With the flag off the character is '1' whatever the input holds; with it on, a count of
        // 3 becomes '3'.
        text = SetOptionChar(text, 13, On(FlagTogglesC->at(2)) ? DigitToChar(System::Parse<int32_t>(System::ToString(extra))) : u'1');
        // Choices 0, 1 and 2 give 3, 4 and 5 in both rule values; with no choice on, the values
        // already in the rules stay.
        if (player < 3)
        {
            rules->SecondRuleValue = 3 + player;
            rules->RuleValueA = 3 + player;
        }
        rules->OptionText = text;
        LevelLog::Error(String::Concat(QUORAX_STR("Room options: option text is "), text));
        // Fills the slot left null above, so Settings ends as the marker followed by the score.
        rules->Settings->at(1) = ScoreText(score);
        return true;
    }

    bool RoomOptionsWindowD::OnClick(Ref<UiItem> event, int32_t value)
    {
        (void)value;
        RefreshCost();
        const int32_t index = LookUp(event, ClickNames());
        if (index < 0)
            return false;
        // Index 0 is the window's own name, whose click shows or hides the extra count; the
        // sixteen shared names need nothing beyond the new cost.
        if (index == 0)
            ExtraPanel->SetActive(On(FlagTogglesC->at(2)));
        RefreshCost();
        return true;
    }

    bool RoomOptionsWindowD::OnInput(Ref<UiItem> event, Ref<String> text)
    {
        (void)text;
        return ScoreInputChanged(this, event);
    }
}

QUORAX_REGISTER(game::RoomOptionsWindowD, game::kGameImage)
{
    QUORAX_FIELD(PriceFactor);
    QUORAX_FIELD(PlayerToggles);
    QUORAX_FIELD(RoundToggles);
    QUORAX_FIELD(ThirdFlagToggle);
    QUORAX_FIELD(ChoiceTogglesA);
    QUORAX_FIELD(ChoiceTogglesB);
    QUORAX_FIELD(FlagTogglesA);
    QUORAX_FIELD(FlagTogglesB);
    QUORAX_FIELD(FlagTogglesC);
    QUORAX_FIELD(ExtraPanel);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(RoundsStep);
    QUORAX_METHOD(RefreshCost);
    QUORAX_METHOD(ShowRoom);
    QUORAX_METHOD(FillRules);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnInput);
    QUORAX_METHOD(FirstQuery);
    QUORAX_METHOD(SecondQuery);
    QUORAX_METHOD(PremiumSelected);
    QUORAX_METHOD(PriceFactorFromToggles);
    QUORAX_METHOD(RoundsFromToggles);
    QUORAX_METHOD(PlayerChoice);
    QUORAX_METHOD(ChoiceA);
    QUORAX_METHOD(ChoiceB);
    QUORAX_METHOD(ReadExtraCount);
    QUORAX_METHOD(OnOptionChanged);
    QUORAX_METHOD(ClickNames);
}
