#pragma once
// The small helpers the units of card table game 4's rules share: fixed texts, numbers, joined
// texts and live objects.

#include <initializer_list>

#include "Game/Common/GameText.h"
#include "Game/Games/CardGame4/CardGame4Texts.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/NumberFormat.h"
#include "Platform/ClassLibrary/String.h"

namespace game::cardgame4::parts
{
    using StringRef = quorax::Ref<System::String>;

    inline StringRef T(const char* text) { return Text(text); }
    inline StringRef Num(int32_t value) { return System::ToString(value); }
    inline StringRef Join(std::initializer_list<StringRef> values)
    {
        quorax::Ref<quorax::Array<StringRef>> all = quorax::Array<StringRef>::New((int32_t)values.size());
        int32_t i = 0;
        for (const StringRef& value : values)
            all->at(i++) = value;
        return System::String::Concat(all);
    }
    inline bool Live(const quorax::Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
    inline bool InSeatRange(int32_t seat) { return seat >= 1 && seat <= 5; }
}
