/*
 * Expands the pack class list twice with different macros, first to count the records and then to
 * create them, so the array's size and contents follow one list.
 */
#include "Game/Requests/MessageTypeRegistry.h"

#include "Game/Common/GrowableList.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Common/PackJson.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    void MessageTypeRegistry::StaticConstructor()
    {
        int32_t count = kFurtherObjects;
#define PACK_CLASS(Name) ++count;
#include "Game/Session/Pack/PackClassList.inc"
#undef PACK_CLASS
        s_Records = Array<Ref<System::Object>>::New(count);
        int32_t i = 0;
#define PACK_CLASS(Name) s_Records->at(i++) = New<Name>();
#include "Game/Session/Pack/PackClassList.inc"
#undef PACK_CLASS
        // kFurtherObjects has to equal the number of these lines: one more line without raising it
        // would index past the array's end.
        s_Records->at(i++) = New<PackHead>();
        s_Records->at(i++) = New<MsgHead>();
        s_Records->at(i++) = New<PlayerInfo>();
        s_Records->at(i++) = New<JsonToken>();
        s_Records->at(i++) = New<GrowableList<Ref<System::Object>>>();
        s_Records->at(i++) = New<System::Object>();
    }

    Ref<Array<Ref<System::Object>>> MessageTypeRegistry::get_Records()
    {
        // Runs the static constructor if it has not run yet; without it a first read could find
        // the array still null.
        TypeInit<MessageTypeRegistry>();
        return s_Records;
    }
}

QUORAX_REGISTER(game::MessageTypeRegistry, game::kGameImage)
{
    QUORAX_FIELD(s_Records, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Records);
}
