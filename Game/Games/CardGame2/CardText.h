#pragma once
// [SECTION] CardText: the 48-byte card-text fields of card table game 2's records. Writing
// joins the decimal card codes with TableRulesBase::kSeparator, encodes them in the game's
// text encoding (BaseFun.GetTextEncoding, code page 936; the text is ASCII) and copies them
// into a fresh zeroed field. A text longer than the field is never cut: a cut list would
// name other cards, so Write reports that it does not fit and leaves the field zeroed.
// Reading decodes ASCII and drops the zero padding (TableRulesBase.TrimFixedText).

#include "Game/GameImages.h"

namespace game::cardgame2
{
    class CardText final : public System::Object
    {
        QUORAX_CLASS(CardText, "CardGame2", "CardText", System::Object)

    public:
        using Bytes = Ref<Array<uint8_t>>;
        using StringRef = Ref<System::String>;
        static constexpr int32_t kFieldBytes = 48;

        static StringRef Join(Ref<Array<int32_t>> codes);
        // A fresh zeroed field holding the codes; false (field all zero) when they do not fit.
        static bool Write(Ref<Array<int32_t>> codes, Bytes& field);
        static bool WriteText(StringRef text, Bytes& field);
        static Bytes Empty();
        static StringRef Read(Bytes field);
    };
}
