#pragma once
// [SECTION] RoomTexts: the 31 room error texts, indexed by the error code of a failed room
// query (their wording: Common/SessionTexts.h).

#include "Game/GameImages.h"

namespace game
{
    class RoomTexts final : public System::Object
    {
        QUORAX_CLASS(RoomTexts, "", "RoomTexts", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<Array<Ref<System::String>>> get_Errors();

    private:
        static inline Ref<Array<Ref<System::String>>> s_Errors;
    };
}
