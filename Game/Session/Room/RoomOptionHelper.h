#pragma once
// [SECTION] RoomOptionHelper: the room-creation dialogs' helper: the option text (50 digit
// characters, one per option; fresh: all '0'), digit conversions, the ratio input and a
// division that never traps.
//   - SetOptionChar gives the same text object when the character is already there; an
//     empty text or a position past the end logs an error and gives the empty text.
//   - ReadRatio: an empty input is set to the default text (notice, 1); a value of 0.01 to 99
//     is returned; outside that range or not a number: a notice and -1.
//   - The room-creation forms derive from it: the option panel, its toggle, a second toggle
//     and the ratio input open its fields, then the form's message callback (code, object,
//     text), its canvas group and its rounds toggles in order. The four queries a form
//     overrides (collecting the rules into a room's rules record, a control's dependency
//     check, a number and a flag) answer 0 and false here.
//   - A form is the game's room panel: the room screen's rules fill is CollectRules, and
//     Refresh raises Changed so that the screen shows the form anew. The form's price is
//     the ratio input (negative: refused), its deadline BaseDate, its rounds default 8, and
//     SetRequestFlags sets the request's three shared flags from a toggle.
//   - SetRuleChar leaves a text too short for the position as it is.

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

    // (code, object, text): what a room-creation form reports to its owner.
    class RoomFormMessage final : public System::MulticastDelegate,
                                  public quorax::DelegateType<RoomFormMessage, void(int32_t, Ref<System::Object>, Ref<System::String>)>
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

        RoomOptionHelper() {}
        static StringRef NewOptionText();
        static StringRef SetOptionChar(StringRef text, int32_t index, char16_t ch);
        static char16_t DigitToChar(int32_t d) { return (char16_t)(d + 48); }
        static int32_t CharToDigit(char16_t c) { return (int32_t)c - 48; }
        static int32_t DigitCode(char16_t c) { return c >= u'0' && c <= u'9' ? (int32_t)c : 0; }
        // b -1 negates with wrapping, so the most negative int32 gives itself.
        static int32_t SafeDivide(int32_t a, int32_t b);
        static System::DateTime BaseDate() { return System::DateTime(2000, 1, 1); }
        static StringRef SetRuleChar(StringRef text, int32_t index, char16_t ch);
        float ReadRatio();
        virtual System::DateTime Deadline() { return BaseDate(); }
        virtual int32_t DefaultRounds() { return 8; }
        virtual float Price() { return ReadRatio(); }
        virtual void SetRequestFlags(Ref<RoomRule>& request, Ref<MorvaEngine::UI::Toggle> toggle);
        virtual void Refresh();
        bool FillRules(Ref<RoomRule>& rules) override { return CollectRules(rules); }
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
        Ref<MorvaEngine::Object> get_OptionToggles() { return OptionToggles; }
        Ref<MorvaEngine::UI::InputField> get_RatioInput() { return RatioInput; }

        Ref<MorvaEngine::Object> OptionPanel;
        Ref<MorvaEngine::Object> OptionToggles;
        Ref<MorvaEngine::UI::Toggle> SecondToggle;
        Ref<MorvaEngine::UI::InputField> RatioInput;
        Ref<RoomFormMessage> MessageCallback;
        Ref<MorvaEngine::CanvasGroup> FormGroup;
        Ref<ToggleList> RoundsToggles;
    };
}
