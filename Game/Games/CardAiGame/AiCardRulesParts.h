#pragma once
// The small text helpers the AI card rules' units share: joined texts, numbers, the
// separator, fixed texts.

#include <initializer_list>

#include "Game/Common/GameText.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::aicard::parts
{
    using StringRef = quorax::Ref<System::String>;

    inline StringRef Join(std::initializer_list<StringRef> values)
    {
        quorax::Ref<quorax::Array<StringRef>> all = quorax::Array<StringRef>::New((int32_t)values.size());
        int32_t i = 0;
        for (const StringRef& value : values)
            all->at(i++) = value;
        return System::String::Concat(all);
    }
    inline StringRef Num(int32_t value) { return System::ToString(value); }
    inline StringRef Sep() { return Text(texts::kSeparatorText); }
}
