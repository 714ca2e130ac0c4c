/*
 * Wraps the string and object calls that the rules and the view repeat, so names are joined
 * through one managed array and objects are tested for life before they are switched.
 */
#pragma once
// The small helpers the AI card rules' and view's units share: joined texts, numbers, the
// separator, fixed texts, live objects.

#include <initializer_list>

#include "Game/Common/GameText.h"
#include "Game/Games/CardAiGame/AiCardTexts.h"
#include "Managed/Api/Core/Object.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game::aicard::parts
{
    using StringRef = quorax::Ref<System::String>;

    // Copies the values into a managed array sized to the list, so any number of parts is joined
    // in one call.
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
    inline bool Live(const quorax::Ref<MorvaEngine::Object>& object) { return MorvaEngine::Object::op_Implicit(object); }
    // Objects that are missing or gone are skipped, so delayed actions may call this late.
    inline void SetActiveIfLive(const quorax::Ref<MorvaEngine::GameObject>& object, bool on)
    {
        if (Live(object))
            object->SetActive(on);
    }
}
