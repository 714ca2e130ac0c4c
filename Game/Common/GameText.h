// Managed strings made from the game's own fixed UTF-8 texts (names, keys, messages).
#pragma once
#include "Platform/Quorax/QuoraxObject.h"

namespace game
{
    // The managed string of a fixed UTF-8 text; null gives null.
    inline quorax::Ref<QuoraxString> Text(const char* utf8) { return quorax::Ref<QuoraxString>(QuoraxStringNew(utf8)); }
}
