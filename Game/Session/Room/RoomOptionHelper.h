#pragma once
// [SECTION] RoomOptionHelper: the room-creation dialogs' helper: the option text (50 digit
// characters, one per option; fresh: all '0'), digit conversions, the ratio input and a
// division that never traps.
//   - SetOptionChar gives the same text object when the character is already there; an
//     empty text or a position past the end logs an error and gives the empty text.
//   - ReadRatio: an empty input is set to the default text (notice, 1); a value of 0.01 to 99
//     is returned; outside that range or not a number: a notice and -1.
//   - The room options windows (one per game) and the room-creation forms derive from it.
//     Members in order: OptionPanel, Variant (the window's current variant), the common
//     option toggle, the second option toggle, the score input (RatioInput), the cost
//     callback (MessageCallback: cost, CostKind, note), the input blocker (FormGroup, its
//     blocksRaycasts makes the panel clickable) and the rounds toggles.
//   - Its virtuals in slot order: FreeUntil (BaseDate), OnItemValue (nothing), RoundsStep
//     (MaxSlots), ApplyCommonOption (SetAllowFlags), ReadScore (ReadRatio), RefreshCost,
//     ShowRoom, FillRules, the forwarded pair (the room screen's page and panel input),
//     OnClick and OnInput (false). The room screen reaches the last three through its
//     extension slots: a value click is OnItemValue, an item click OnClick (its argument as
//     an int: a boxed int, a boxed bool as 1 or 0, else 0), an end edit OnInput.
//   - The four queries a form overrides (a control's dependency check, a number, a flag
//     and CollectRules, which FillRules calls) answer 0 and false here. Refresh raises
//     Changed so that the room screen shows the form anew.
//   - SetRuleChar leaves a text too short for the position as it is.
//
// The rules fields the windows read and write (RoomRule):
//   PlayerCount      RuleValueA       (always written with PlayerCountAlt's value)
//   PlayerCountAlt   SecondRuleValue
//   Rounds           TotalRounds
//   CommonFlag1..3   SharedFlagA..C   (set together by ApplyCommonOption)
//   ExtraFlag        ExtraFlag        (read only)
//   SecondFlag       SecondToggleOn
//   ThirdFlag        ToggleFlag
//   ScoreFields      Settings         (0: the marker or the variant, read as an integer by
//                                      the table side; 1: the score)
//   OptionText       OptionText
// and of the room record (RoomInfo): Number is RoomNumber, Rules is Rules.

#include "Game/Session/Room/RoomPanels.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/ClassLibrary/Delegate.h"

namespace MorvaEngine
{
    class CanvasGroup;
}

namespace MorvaEngine::UI
{
    class InputField;
    class Toggle;
}

namespace System::Collections::Generic
{
    template<class T> class List;
}

namespace game
{
    class RoomRule;
    class RoomInfo;
    class UiItem;

    // The kind of a reported room cost; the session controller's accessors give Default.
    enum class CostKind : int32_t
    {
        Default = 0,
    };
    QUORAX_ENUM(CostKind, "", "CostKind")

    // (cost, kind, note): what a room options window reports to its owner.
    class RoomFormMessage final : public System::MulticastDelegate,
                                  public quorax::DelegateType<RoomFormMessage, void(int32_t, CostKind, Ref<System::String>)>
    {
        QUORAX_CLASS(RoomFormMessage, "", "RoomFormMessage", System::MulticastDelegate)
    };

    class RoomOptionHelper : public GameRoomPanelBase
    {
        QUORAX_CLASS(RoomOptionHelper, "", "RoomOptionHelper", GameRoomPanelBase)

    public:
        using StringRef = Ref<System::String>;
        using ToggleList = System::Collections::Generic::List<Ref<MorvaEngine::Component>>;
        static constexpr int32_t kOptionLength = 50;
        static constexpr int32_t MaxSlots = 8;

        RoomOptionHelper() : Variant(0) {}
        static StringRef NewOptionText();
        static StringRef SetOptionChar(StringRef text, int32_t index, char16_t ch);
        static char16_t DigitToChar(int32_t d) { return (char16_t)(d + 48); }
        static int32_t CharToDigit(char16_t c) { return (int32_t)c - 48; }
        static int32_t DigitCode(char16_t c) { return c >= u'0' && c <= u'9' ? (int32_t)c : 0; }
        // b -1 negates with wrapping, so the most negative int32 gives itself.
        static int32_t SafeDivide(int32_t a, int32_t b);
        static System::DateTime BaseDate() { return System::DateTime(2000, 1, 1); }
        static StringRef SetRuleChar(StringRef text, int32_t index, char16_t ch);
        // Any non-zero on sets the three common flags.
        static void SetAllowFlags(Ref<RoomRule> rules, int32_t on);
        float ReadRatio();
        void Refresh();

        // [SECTION] The window's virtuals, in slot order
        virtual System::DateTime FreeUntil() { return BaseDate(); }
        virtual void OnItemValue(int32_t value) { (void)value; }
        virtual int32_t RoundsStep() { return MaxSlots; }
        virtual void ApplyCommonOption(Ref<RoomRule> rules, bool flag) { SetAllowFlags(rules, flag ? 1 : 0); }
        virtual float ReadScore() { return ReadRatio(); }
        virtual void RefreshCost() {}
        void ShowRoom(Ref<RoomInfo> room) override { (void)room; }
        bool FillRules(Ref<RoomRule>& rules) override { return CollectRules(rules); }
        virtual bool OnClick(Ref<UiItem> event, int32_t value)
        {
            (void)event, (void)value;
            return false;
        }
        virtual bool OnInput(Ref<UiItem> event, Ref<System::String> text)
        {
            (void)event, (void)text;
            return false;
        }
        // The room screen's extension slots.
        void OnValue(int32_t value) override { OnItemValue(value); }
        bool OnItemClick(Ref<UiItem> item, Ref<System::Object> argument) override;
        bool OnEndEdit(Ref<UiItem> item, Ref<System::String> text) override { return OnInput(item, text); }
        // The cost callback, when it has subscribers.
        void ReportCost(int32_t cost, CostKind kind, Ref<System::String> note);

        virtual bool CollectRules(Ref<RoomRule>& rules)
        {
            (void)rules;
            return false;
        }
        virtual bool CheckDependency(Ref<MorvaEngine::Component> control)
        {
            (void)control;
            return false;
        }
        virtual int32_t NumberQuery() { return 0; }
        virtual bool FlagQuery() { return false; }

        Ref<MorvaEngine::Object> get_OptionPanel() { return OptionPanel; }
        Ref<MorvaEngine::UI::Toggle> get_OptionToggles() { return CommonOptionToggle; }
        Ref<MorvaEngine::UI::InputField> get_RatioInput() { return RatioInput; }

        Ref<MorvaEngine::Object> OptionPanel;
        uint8_t Variant;
        Ref<MorvaEngine::UI::Toggle> CommonOptionToggle;
        Ref<MorvaEngine::UI::Toggle> SecondOptionToggle;
        Ref<MorvaEngine::UI::InputField> RatioInput;
        Ref<RoomFormMessage> MessageCallback;
        Ref<MorvaEngine::CanvasGroup> FormGroup;
        Ref<ToggleList> RoundsToggles;
    };
}
