#pragma once
// [SECTION] GameConfig: the game's configuration object, reached through `Current` (null
// until one is made). `debugLog` writes every plain notice to the levelled log as well.

#include "Game/GameImages.h"

namespace game
{
    class GameConfig final : public System::Object
    {
        QUORAX_CLASS(GameConfig, "", "GameConfig", System::Object)

    public:
        GameConfig() {}

        bool debugLog;

        static inline Ref<GameConfig> Current;
    };
}
