/*
 * Converts between card code lists and fixed-size byte fields, with Write going through Join and
 * WriteText, and Read turning a field back into text.
 */
#include "Game/Games/CardGame2/CardText.h"

#include "Game/Requests/TableRulesBase.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame2
{
    using System::String;

    CardText::StringRef CardText::Join(Ref<Array<int32_t>> codes)
    {
        // A null list gives no parts and so an empty text, which WriteText accepts as a valid
        // empty field.
        Ref<Array<StringRef>> parts = Array<StringRef>::New(codes.Get() != nullptr ? codes->get_Length() : 0);
        for (int32_t i = 0; i < parts->get_Length(); ++i)
            parts->at(i) = System::ToString(codes->at(i));
        return String::Join(String::Create(TableRulesBase::kSeparator, 1), parts);
    }

    bool CardText::Write(Ref<Array<int32_t>> codes, Bytes& field) { return WriteText(Join(codes), field); }

    bool CardText::WriteText(StringRef text, Bytes& field)
    {
        // The caller's field is replaced before any check, so after a failure it holds zeros and
        // not its earlier content.
        field = Empty();
        if (String::IsNullOrEmpty(text))
            return true;
        Bytes encoded = BaseFun::GetTextEncoding()->GetBytes(text);
        // Sixteen two-digit codes with separators take 47 bytes and fit; seventeen take 50 and are
        // refused. A text of exactly 48 bytes fits without a closing zero.
        if (encoded->get_Length() > kFieldBytes)
            return false;
        for (int32_t i = 0; i < encoded->get_Length(); ++i)
            field->at(i) = encoded->at(i);
        return true;
    }

    CardText::Bytes CardText::Empty() { return Array<uint8_t>::New(kFieldBytes); }

    CardText::StringRef CardText::Read(Bytes field)
    {
        if (field.Get() == nullptr)
            return String::Empty();
        return TableRulesBase::TrimFixedText(System::Text::Encoding::get_ASCII()->GetString(field));
    }
}

QUORAX_REGISTER(game::cardgame2::CardText, game::kGameImage)
{
    QUORAX_METHOD(Join);
    QUORAX_METHOD(Write);
    QUORAX_METHOD(WriteText);
    QUORAX_METHOD(Empty);
    QUORAX_METHOD(Read);
}
