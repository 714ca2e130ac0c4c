/*
 * Moves room rules between a form of toggles and a rule text with one character per position.
 * CollectRules reads the controls into a request and ApplyRoom does the reverse for an existing
 * room, so the two must agree on positions and offsets. ShowCost and ApplyRoom report through
 * MessageCallback when one is set. The handlers for changed controls end in Refresh.
 */
#include "Game/Requests/RoomRulesForm.h"
#include "Game/Common/GameText.h"

#include "Game/Common/UiItem.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Room/SessionController.h"
#include "Managed/Api/Animation/Animator.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::UI::Toggle;
    using System::String;

    namespace
    {
        char16_t Digit(bool on) { return on ? u'1' : u'0'; }

        // The index of the first toggle on, or -1.
        int32_t FirstOn(const RoomRulesForm::ToggleArray& group)
        {
            for (int32_t i = 0; i < group->get_Length(); ++i)
            {
                if (group->at(i)->get_isOn())
                    return i;
            }
            return -1;
        }

        // The toggle at index on, the others off; an index outside the group: all off.
        void ShowOnly(const RoomRulesForm::ToggleArray& group, int32_t index)
        {
            for (int32_t i = 0; i < group->get_Length(); ++i)
                group->at(i)->set_isOn(i == index);
        }

        // A text shorter than the rule length reads as 0 in its absent positions, so those toggles
        // come out off.
        char16_t RuleChar(Ref<String> text, int32_t index) { return index < text->get_Length() ? text->get_Chars(index) : u'0'; }
    }

    int32_t RoomRulesForm::GetRounds()
    {
        for (int32_t i = 0; i < RoundsToggles->get_Count(); ++i)
        {
            // The first toggle stands for 4 rounds and toggle i for 8 * i, so the second gives 8
            // and the third 16. ApplyRoom holds the reverse of this mapping; change both together.
            if (Cast<Toggle>(RoundsToggles->get_Item(i))->get_isOn())
                return i == 0 ? 4 : 8 * i;
        }
        return RoundsStep();
    }

    bool RoomRulesForm::CollectRules(Ref<RoomRule>& request)
    {
        const float price = ReadScore();
        // A negative value ends the method before request is touched, so the caller still has it
        // unchanged.
        if (price < 0)
            return false;
        Ref<Array<StringRef>> settings = Array<StringRef>::New(2);
        settings->at(0) = Text(kSettingsFirst);
        // The request shares this array, so the price put into slot 1 at the end reaches it too.
        request->Settings = settings;
        request->TotalRounds = GetRounds();
        request->ToggleFlag = FlagToggle->get_isOn() ? 1 : 0;
        ApplyCommonOption(request, CommonOptionToggle->get_isOn());
        request->SecondToggleOn = SecondOptionToggle->get_isOn();

        const int32_t first = FirstOn(Rule1Group);
        // The value is 3 plus the toggle's index, or 0 when none is on: the third toggle gives 5.
        // ApplyRoom subtracts the 3 again.
        const int32_t rule1 = first < 0 ? 0 : 3 + first;
        // The order here is the position in the rule text, and ApplyRoom reads the same positions.
        // For groups 4 and 5 the character is 0 only when their first toggle is on; a group with
        // none on gives 1.
        const char16_t chars[kRuleLength] = {
            Digit(Rule0Toggle->get_isOn()),
            DigitToChar(rule1),
            Digit(Rule2Toggle->get_isOn()),
            Digit(Rule3Toggle->get_isOn()),
            Digit(FirstOn(Rule4Group) != 0),
            Digit(FirstOn(Rule5Group) != 0),
            Digit(Rule6Toggle->get_isOn()),
            Digit(Rule7Toggle->get_isOn()),
            Digit(Rule8Toggle->get_isOn()),
        };
        StringRef text = request->OptionText;
        // Starts from the request's present text and replaces one position at a time.
        for (int32_t i = 0; i < kRuleLength; ++i)
            text = SetRuleChar(text, i, chars[i]);
        request->RuleValueA = rule1;
        request->SecondRuleValue = rule1;
        request->OptionText = text;
        settings->at(1) = System::ToString(price);
        return true;
    }

    void RoomRulesForm::ApplyRoom(Ref<RoomInfo> room)
    {
        const bool in = SessionController::IsUserInRoom(room);
        // A user already in the room sees the values but cannot click the controls in FormGroup.
        FormGroup->set_blocksRaycasts(!in);
        Ref<SessionController> controller = SessionController::Instance;
        // For a user outside the room the form is filled only if a prefill was asked for the
        // current game.
        if (!in && controller->PrefillGameId != controller->get_CurrentGameId())
        {
            Refresh();
            return;
        }
        // Uses up the prefill, so the next call for a user outside the room does not fill the form
        // again on its account.
        controller->PrefillGameId = -1;

        Ref<RoomRule> rules = room->Rules;
        const int32_t rounds = rules->TotalRounds;
        // 4 rounds give index 0, 8 give 1 and 16 give 2. A count between steps rounds down, so 20
        // also gives 2.
        const int32_t shown = rounds < 8 ? 0 : rounds / 8;
        // Done before the loop, so no rounds toggle has changed when it raises.
        RoundsToggles->get_Item(shown);  // a count past the toggles raises here
        for (int32_t i = 0; i < RoundsToggles->get_Count(); ++i)
            Cast<Toggle>(RoundsToggles->get_Item(i))->set_isOn(i == shown);
        CommonOptionToggle->set_isOn(rules->ToggleFlag == 1);
        StringRef text = rules->OptionText;
        // Positions 1, 4 and 5 are null because they belong to toggle groups, which ShowOnly sets
        // below.
        const ToggleRef singles[] = { Rule0Toggle, nullptr, Rule2Toggle, Rule3Toggle, nullptr, nullptr, Rule6Toggle, Rule7Toggle, Rule8Toggle };
        for (int32_t i = 0; i < kRuleLength; ++i)
        {
            if (singles[i].Get() != nullptr)
                singles[i]->set_isOn(RuleChar(text, i) == u'1');
        }
        // Character 5 selects index 2. Character 0 gives -3, which matches no toggle and turns the
        // group off, as CollectRules writes it for no choice.
        ShowOnly(Rule1Group, CharToDigit(RuleChar(text, 1)) - 3);
        ShowOnly(Rule4Group, CharToDigit(RuleChar(text, 4)));
        ShowOnly(Rule5Group, CharToDigit(RuleChar(text, 5)));
        RatioInput->set_text(rules->Settings->at(1));

        if (MessageCallback.Get() != nullptr)
            MessageCallback->Invoke(0, CostKind::Default, Text(kAppliedText));
        if (!in)
            Refresh();
    }

    void RoomRulesForm::ShowCost()
    {
        const System::DateTime deadline = FreeUntil();
        if (RequestApi::get_Instance()->GetNow() < deadline)
        {
            if (MessageCallback.Get() != nullptr)
            {
                // The deadline itself is no longer free, so the message names the day before: for
                // a deadline of 1 May it shows month 4 and day 30.
                const System::DateTime last = deadline.AddDays(-1);
                MessageCallback->Invoke(0, CostKind::Default,
                                        String::Concat(System::ToString(last.get_Month()), Text(kDeadlineJoin), System::ToString(last.get_Day()),
                                                       Text(kDeadlineEnd)));
            }
            return;
        }
        // Uses the rounds selected at this moment, so the cost has to be asked for again after the
        // selection changes.
        const int32_t cost = SafeDivide(GetRounds(), SessionController::Instance->get_PremiumPrice());
        if (MessageCallback.Get() != nullptr)
            MessageCallback->Invoke(cost, CostKind::Default, String::Empty());
    }

    bool RoomRulesForm::CheckDependency(Ref<MorvaEngine::Component> control)
    {
        Ref<UiItem> item = As<UiItem>(control);
        // A control that is no UiItem, or has no parameters, leaves name null; that equals neither
        // dependency name, so the result is false.
        StringRef name = item.Get() != nullptr && item->parameters.Get() != nullptr && item->parameters->get_Length() > 0
                             ? item->parameters->at(0)
                             : StringRef();
        const bool handled = String::op_Equality(name, Text(kDependencyA)) || String::op_Equality(name, Text(kDependencyB));
        // Rule 8 may not stay on while rule 7 is off. Turning rule 7 on leaves rule 8 as it is.
        if (handled && !Rule7Toggle->get_isOn())
            Rule8Toggle->set_isOn(false);
        // Runs for unhandled controls too, so the return value tells only whether the name
        // matched.
        Refresh();
        return handled;
    }

    void RoomRulesForm::OnToggleChanged(bool on)
    {
        (void)on;
        Refresh();
    }

    void RoomRulesForm::ResetAnimator(Ref<MorvaEngine::Animator> animator) { animator->SetIntegerString(Text(kAnimatorParameter), 0); }
}

QUORAX_REGISTER(game::RoomRulesForm, game::kGameImage)
{
    QUORAX_FIELD(Rule0Toggle);
    QUORAX_FIELD(Rule1Group);
    QUORAX_FIELD(Rule2Toggle);
    QUORAX_FIELD(Rule3Toggle);
    QUORAX_FIELD(Rule4Group);
    QUORAX_FIELD(Rule5Group);
    QUORAX_FIELD(Rule6Toggle);
    QUORAX_FIELD(Rule7Toggle);
    QUORAX_FIELD(Rule8Toggle);
    QUORAX_FIELD(FlagToggle);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(GetRounds);
    QUORAX_METHOD(CollectRules);
    QUORAX_METHOD(ApplyRoom);
    QUORAX_METHOD(ShowRoom);
    QUORAX_METHOD(ShowCost);
    QUORAX_METHOD(CheckDependency);
    QUORAX_METHOD(OnToggleChanged);
    QUORAX_METHOD(ResetAnimator);
    QUORAX_METHOD(NumberQuery);
}
