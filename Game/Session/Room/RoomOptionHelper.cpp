/*
 * Holds the shared logic behind the room option forms: editing the option text, reading the ratio,
 * unpacking click arguments and reporting costs. Strings are immutable, so an edit passes from
 * SetRuleChar to SetOptionChar and comes back as the result, which the caller must store. A form
 * reaches its surroundings through two channels, Changed and MessageCallback, while ReadRatio
 * tells the user about bad input through NoticeService. The tables at the end register the types
 * and their members.
 */
#include "Game/Session/Room/RoomOptionHelper.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Common/SessionTexts.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/StringBuilder.h"

namespace game
{
    using System::String;

    Ref<String> RoomOptionHelper::NewOptionText()
    {
        Ref<System::Text::StringBuilder> builder = New<System::Text::StringBuilder>();
        for (int32_t i = 0; i < kOptionLength; ++i)
            builder->Append(u'0');
        return builder->ToString();
    }

    Ref<String> RoomOptionHelper::SetOptionChar(Ref<String> text, int32_t index, char16_t ch)
    {
        const int32_t length = text->get_Length();
        if (length == 0 || index >= length)
        {
            LevelLog::Error(String::Concat(session_texts::OptionIndexPast(), System::ToString(length)));
            return String::Empty();
        }
        if (text->get_Chars(index) == ch)  // a negative index raises here
            return text;
        // Rebuilds the text around the position: "0000" with index 1 and '1' gives "0" + "1" +
        // "00", so "0100". At the last index the tail is empty, which Substring allows.
        return String::Concat(text->Substring(0, index), System::ToString(ch), text->Substring(index + 1));
    }

    Ref<String> RoomOptionHelper::SetRuleChar(Ref<String> text, int32_t index, char16_t ch)
    {
        // Testing the length first avoids the error log and the empty result of SetOptionChar:
        // index 30 in a text of 20 characters returns the same text.
        return index < text->get_Length() ? SetOptionChar(text, index, ch) : text;
    }

    void RoomOptionHelper::SetAllowFlags(Ref<RoomRule> rules, int32_t on)
    {
        rules->SharedFlagA = on != 0;
        rules->SharedFlagB = on != 0;
        rules->SharedFlagC = on != 0;
    }

    void RoomOptionHelper::Refresh() { Changed.Invoke(); }

    bool RoomOptionHelper::OnItemClick(Ref<UiItem> item, Ref<System::Object> argument)
    {
        int32_t value = 0;
        if (argument.Get() != nullptr)
        {
            // The class is compared exactly, because unboxing needs the exact type. A boxed enum
            // or int64 therefore counts as 0.
            const QuoraxClass* k = QuoraxObjectGetClass(argument.GetObject());
            if (k == ClassOf<int32_t>())
                value = Unbox<int32_t>(argument);
            else if (k == ClassOf<bool>())
                value = Unbox<bool>(argument) ? 1 : 0;
        }
        return OnClick(item, value);
    }

    void RoomOptionHelper::ReportCost(int32_t cost, CostKind kind, Ref<String> note)
    {
        // The callback is null while nobody has subscribed, and the report is then dropped.
        if (MessageCallback.Get() != nullptr)
            MessageCallback->Invoke(cost, kind, note);
    }

    int32_t RoomOptionHelper::SafeDivide(int32_t a, int32_t b)
    {
        if (b == 0)
            return 0;
        // The most negative int32 divided by -1 overflows, which is undefined in C++ and traps on
        // some processors. Unsigned subtraction is defined: 7 gives -7.
        if (b == -1)
            return (int32_t)(0u - (uint32_t)a);
        // Truncates toward zero, so -7 / 2 is -3.
        return a / b;
    }

    float RoomOptionHelper::ReadRatio()
    {
        Ref<String> text = RatioInput->get_text();
        // Null and empty text both count as no entry. Unlike the two failures below, this case
        // still returns a usable ratio.
        if (text.Get() == nullptr || text->get_Length() == 0)
        {
            RatioInput->set_text(session_texts::RatioDefault());
            NoticeService::get_Instance()->Show(session_texts::RatioEmpty());
            return 1;
        }
        float value = 0;
        // NumberStyles::Any also admits signs, surrounding blanks and exponents, so "1e1" is read
        // as 10 and accepted.
        if (!System::TryParse<float>(text, System::NumberStyles::Any, value))
        {
            NoticeService::get_Instance()->Show(session_texts::RatioNotANumber());
            return -1;
        }
        // Both limits are included: 99 passes and 0.005 does not. NaN fails both comparisons and
        // so ends in the out-of-range notice.
        if (value >= 0.01f && value <= 99)
            return value;
        NoticeService::get_Instance()->Show(session_texts::RatioOutOfRange());
        return -1;
    }
}

QUORAX_REGISTER_TYPE(game::CostKind, game::kGameImage);

QUORAX_REGISTER(game::RoomFormMessage, game::kGameImage)
{
    QUORAX_METHOD(Invoke);
}

// Members are listed by the names declared in the header, so renaming one there means changing its
// entry here.
QUORAX_REGISTER(game::RoomOptionHelper, game::kGameImage)
{
    QUORAX_FIELD(OptionPanel);
    QUORAX_FIELD(Variant);
    QUORAX_FIELD(CommonOptionToggle);
    QUORAX_FIELD(SecondOptionToggle);
    QUORAX_FIELD(RatioInput);
    QUORAX_FIELD(MessageCallback);
    QUORAX_FIELD(FormGroup);
    QUORAX_FIELD(RoundsToggles);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(NewOptionText);
    QUORAX_METHOD(SetOptionChar);
    QUORAX_METHOD(DigitToChar);
    QUORAX_METHOD(CharToDigit);
    QUORAX_METHOD(DigitCode);
    QUORAX_METHOD(SafeDivide);
    QUORAX_METHOD(BaseDate);
    QUORAX_METHOD(SetRuleChar);
    QUORAX_METHOD(SetAllowFlags);
    QUORAX_METHOD(ReadRatio);
    QUORAX_METHOD(Refresh);
    QUORAX_METHOD(FreeUntil);
    QUORAX_METHOD(OnItemValue);
    QUORAX_METHOD(RoundsStep);
    QUORAX_METHOD(ApplyCommonOption);
    QUORAX_METHOD(ReadScore);
    QUORAX_METHOD(RefreshCost);
    QUORAX_METHOD(ShowRoom);
    QUORAX_METHOD(FillRules);
    QUORAX_METHOD(OnClick);
    QUORAX_METHOD(OnInput);
    QUORAX_METHOD(OnValue);
    QUORAX_METHOD(OnItemClick);
    QUORAX_METHOD(OnEndEdit);
    QUORAX_METHOD(ReportCost);
    QUORAX_METHOD(CollectRules);
    QUORAX_METHOD(CheckDependency);
    QUORAX_METHOD(NumberQuery);
    QUORAX_METHOD(FlagQuery);
    QUORAX_METHOD(get_OptionPanel);
    QUORAX_METHOD(get_OptionToggles);
    QUORAX_METHOD(get_RatioInput);
}
