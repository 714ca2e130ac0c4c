#pragma once
// [SECTION] AvatarHolder: the user's own avatar sprite once the lobby loaded or downloaded it
// (the sprite the own-avatar routine made; null until then).

#include "Game/GameImages.h"

namespace MorvaEngine
{
    class Sprite;
}

namespace game
{
    class AvatarHolder final : public System::Object
    {
        QUORAX_CLASS(AvatarHolder, "", "AvatarHolder", System::Object)

    public:
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static Ref<MorvaEngine::Sprite> GetSprite() { return sprite; }
        static void SetSprite(Ref<MorvaEngine::Sprite> value) { sprite = value; }

        static inline Ref<MorvaEngine::Sprite> sprite;
    };
}
