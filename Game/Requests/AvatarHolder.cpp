#include "Game/Requests/AvatarHolder.h"

#include "Managed/Api/Rendering/Sprite.h"

QUORAX_REGISTER(game::AvatarHolder, game::kGameImage)
{
    QUORAX_FIELD(sprite, QUORAX_PRIVATE);
    QUORAX_METHOD(GetSprite);
    QUORAX_METHOD(SetSprite);
}
