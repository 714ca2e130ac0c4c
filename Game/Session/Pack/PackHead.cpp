/*
 * Registers PackHead with its nine fields in declaration order, and MsgHead with its two
 * constructors, as it adds no fields of its own.
 */
#include "Game/Session/Pack/PackHead.h"

QUORAX_REGISTER(game::PackHead, game::kPackImage)
{
    QUORAX_FIELD(MsgId);
    QUORAX_FIELD(UserId);
    QUORAX_FIELD(Version);
    QUORAX_FIELD(Args);
    QUORAX_FIELD(Texts);
    QUORAX_FIELD(Session);
    QUORAX_FIELD(Flag);
    QUORAX_FIELD(ClientKind);
    QUORAX_FIELD(Objects);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::MsgHead, game::kPackImage)
{
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
}
