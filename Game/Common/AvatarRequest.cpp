/*
 * Registers AvatarRequest's fields, constructor and ClampBaseKind with kGameImage; a field added
 * to the class needs its own line here to be registered too.
 */
#include "Game/Common/AvatarRequest.h"

#include "Managed/Api/Animation/Animator.h"

QUORAX_REGISTER(game::AvatarRequest, game::kGameImage)
{
    QUORAX_FIELD(avatar);
    QUORAX_FIELD(parent);
    QUORAX_FIELD(animator);
    QUORAX_FIELD(name);
    QUORAX_FIELD(partId2);
    QUORAX_FIELD(partId3);
    QUORAX_FIELD(partId1);
    QUORAX_FIELD(baseKind);
    QUORAX_FIELD(scaleX);
    QUORAX_FIELD(scaleY);
    QUORAX_FIELD(scaleZ);
    QUORAX_FIELD(layer);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(ClampBaseKind);
}
