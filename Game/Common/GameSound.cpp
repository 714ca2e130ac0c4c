#include "Game/Common/GameSound.h"

#include "Game/Common/CallRecord.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using System::String;

    Ref<GameSound> GameSound::get_Instance()
    {
        if (s_Instance.Get() == nullptr)
            s_Instance = New<GameSound>();
        return s_Instance;
    }

    void GameSound::StopAll()
    {
        musicName = nullptr;
        CallRecord::Add(QUORAX_STR("GameSound.StopAll()"));
    }

    void GameSound::Play(Ref<String> clip, int32_t channel, int32_t mode, float volume)
    {
        Ref<Array<Ref<String>>> parts = Array<Ref<String>>::New(9);
        parts->at(0) = QUORAX_STR("GameSound.Play(");
        parts->at(1) = clip;
        parts->at(2) = QUORAX_STR(",");
        parts->at(3) = System::ToString(channel);
        parts->at(4) = QUORAX_STR(",");
        parts->at(5) = System::ToString(mode);
        parts->at(6) = QUORAX_STR(",");
        parts->at(7) = System::ToString(volume);
        parts->at(8) = QUORAX_STR(")");
        CallRecord::Add(String::Concat(parts));
    }
}

QUORAX_REGISTER(game::GameSound, game::kGameImage)
{
    QUORAX_FIELD(musicName);
    QUORAX_FIELD(effectsMuted);
    QUORAX_FIELD(musicMuted);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(StopAll);
    QUORAX_METHOD(Play);
    QUORAX_METHOD(get_EffectsMuted);
    QUORAX_METHOD(SetEffectsMuted);
    QUORAX_METHOD(get_MusicMuted);
    QUORAX_METHOD(SetMusicMuted);
}
