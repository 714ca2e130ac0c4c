/*
 * Registers the chat entry base, whose default Bind answers height 0.
 */
#include "Game/UI/ChatEntryBase.h"

#include "Game/UI/PrivateChatCenter.h"

QUORAX_REGISTER(game::ChatEntryBase, game::kGameImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Bind);
    QUORAX_METHOD(Refresh);
}
