/*
 * Builds the managed array of error texts from the constant table on the first request and returns
 * that same array afterwards, so its callers share one object.
 */
#include "Game/Common/RoomTexts.h"

#include "Game/Common/SessionTexts.h"

namespace game
{
    Ref<Array<Ref<System::String>>> RoomTexts::get_Errors()
    {
        if (s_Errors.Get() == nullptr)
        {
            Ref<Array<Ref<System::String>>> errors = Array<Ref<System::String>>::New(session_texts::kRoomErrorCount);
            for (int32_t i = 0; i < session_texts::kRoomErrorCount; ++i)
                errors->at(i) = Ref<System::String>(QuoraxStringNew(session_texts::kRoomErrors[i]));
            // Stored only when filled, so no caller sees a half-built array.
            s_Errors = errors;
        }
        return s_Errors;
    }
}

QUORAX_REGISTER(game::RoomTexts, game::kGameImage)
{
    QUORAX_FIELD(s_Errors, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Errors);
}
