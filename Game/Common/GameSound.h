#pragma once
// [SECTION] GameSound: the game's sound player. First cut: the instance (made on first use)
// and StopAll, which stops every effect source and the music source and forgets the current
// music name; it records "GameSound.StopAll()" until the players' sources land.

#include "Game/GameImages.h"

namespace game
{
    class GameSound final : public System::Object
    {
        QUORAX_CLASS(GameSound, "", "GameSound", System::Object)

    public:
        static Ref<GameSound> get_Instance();
        void StopAll();

        Ref<System::String> musicName;

    private:
        static inline Ref<GameSound> s_Instance;
    };
}
