#pragma once
// [SECTION] GameSound: the game's sound player. First cut: the instance (made on first use);
// StopAll, which stops every effect source and the music source and forgets the current
// music name; Play and the two mute switches. Until the players' sources land, Play records
// "GameSound.Play(<clip>,<channel>,<mode>,<volume>)" and StopAll "GameSound.StopAll()"; the
// switches are kept in memory.

#include "Game/GameImages.h"

namespace game
{
    class GameSound final : public System::Object
    {
        QUORAX_CLASS(GameSound, "", "GameSound", System::Object)

    public:
        static constexpr int32_t kEffectsChannel = 1;

        static Ref<GameSound> get_Instance();
        void StopAll();
        void Play(Ref<System::String> clip, int32_t channel, int32_t mode, float volume);
        bool get_EffectsMuted() { return effectsMuted; }
        void SetEffectsMuted(bool on) { effectsMuted = on; }
        bool get_MusicMuted() { return musicMuted; }
        void SetMusicMuted(bool on) { musicMuted = on; }

        Ref<System::String> musicName;
        bool effectsMuted;
        bool musicMuted;

    private:
        static inline Ref<GameSound> s_Instance;
    };
}
