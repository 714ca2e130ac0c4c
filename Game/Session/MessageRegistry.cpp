/*
 * Builds an array with one instance of each listed record class by including the same class list
 * twice, first to count the entries and then to create them.
 */
#include "Game/Session/MessageRegistry.h"

#include "Game/Lobby/PlayerInfo.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"

namespace game
{
    void MessageRegistry::StaticConstructor()
    {
        int32_t count = 3;  // PackHead, MsgHead, PlayerInfo
#define PACK_CLASS(Name) ++count;
#include "Game/Session/Pack/PackClassList.inc"
#undef PACK_CLASS
        // The count must match the stores below: a list of 40 classes gives 43 slots, the headers
        // and PlayerInfo taking 40 to 42.
        s_Records = Array<Ref<System::Object>>::New(count);
        int32_t i = 0;
#define PACK_CLASS(Name) s_Records->at(i++) = New<Name>();
#include "Game/Session/Pack/PackClassList.inc"
#undef PACK_CLASS
        s_Records->at(i++) = New<PackHead>();
        s_Records->at(i++) = New<MsgHead>();
        s_Records->at(i++) = New<PlayerInfo>();
    }

    Ref<Array<Ref<System::Object>>> MessageRegistry::get_Records()
    {
        TypeInit<MessageRegistry>();
        return s_Records;
    }
}

QUORAX_REGISTER(game::MessageRegistry, game::kGameImage)
{
    QUORAX_FIELD(s_Records, QUORAX_PRIVATE);
    QUORAX_METHOD(get_Records);
}
