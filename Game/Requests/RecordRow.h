#pragma once
// [SECTION] RecordRow: one row of the player's record list that the table reads from the
// records JSON (an array of these): a name text, an amount and a count.

#include "Game/GameImages.h"

namespace game
{
    class RecordRow final : public System::Object
    {
        QUORAX_CLASS(RecordRow, "", "RecordRow", System::Object)

    public:
        RecordRow() : amount(0), count(0) {}

        Ref<System::String> name;
        int32_t amount;
        int32_t count;
    };
}
