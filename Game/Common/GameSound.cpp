#include "Game/Common/GameSound.h"

#include "Game/Common/CallRecord.h"

namespace game
{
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
}

QUORAX_REGISTER(game::GameSound, game::kGameImage)
{
    QUORAX_FIELD(musicName);
    QUORAX_FIELD(s_Instance, QUORAX_PRIVATE);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(StopAll);
}
