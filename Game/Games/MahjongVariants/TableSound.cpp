/*
 * Builds sound names from a prefix and the caller's effect name or track index, and hands them to
 * the game's shared sound player. The prefix is read at each call, so a change applies from the
 * next sound on.
 */
#include "Game/Games/MahjongVariants/TableSound.h"

#include "Game/Common/GameSound.h"
#include "Game/Common/GameText.h"
#include "Managed/Api/Core/Time.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/String.h"

namespace game
{
    using System::String;

    namespace
    {
        // Sized by kMusicCount: raising the count without adding a name leaves a null pointer that
        // PlayMusic's range test lets through.
        constexpr const char* kMusicNames[TableSound::kMusicCount] = {
            "music_lobby", "music_table", "music_tension", "music_win", "music_lose", "music_draw",
        };
    }

    TableSound::TableSound()
    {
        prefix = String::Empty();
        // Starts one interval back so that a call at time 0 passes: 0 - (-0.5) is not below 0.5.
        lastThrottled = -kThrottleSeconds;
    }

    void TableSound::PlayEffect(Ref<String> name)
    {
        GameSound::get_Instance()->Play(String::Concat(prefix, Text(kEffectInfix), name, Text(kSuffix)), GameSound::kEffectsChannel, kEffectVolume);
    }

    void TableSound::PlayEffectThrottled(Ref<String> name)
    {
        float now = MorvaEngine::Time::get_realtimeSinceStartup();
        // One time stamp serves all names, and dropped calls do not move it: of calls at 1.0, 1.3
        // and 1.6 s, the first and third play.
        if (now - lastThrottled < kThrottleSeconds)
            return;
        lastThrottled = now;
        PlayEffect(name);
    }

    void TableSound::PlayMusic(int32_t index)
    {
        Ref<String> name = index >= 0 && index < kMusicCount ? Text(kMusicNames[index]) : String::Empty();
        GameSound::get_Instance()->Play(String::Concat(prefix, name, Text(kSuffix)), GameSound::kMusicChannel, 1.0f);
    }

    Ref<System::Collections::IEnumerator> TableSound::PlaySequence(int32_t action, int32_t number, Ref<NameList> names,
                                                                   Ref<System::Action<Ref<String>>> callback)
    {
        Ref<TableSound> self(this);
        (void)action, (void)number, (void)names, (void)callback;
        co_return;
    }
}

QUORAX_REGISTER(game::TableSound, game::kGameImage)
{
    QUORAX_FIELD(prefix);
    QUORAX_FIELD(lastThrottled);
    QUORAX_CONSTRUCTOR();
}
