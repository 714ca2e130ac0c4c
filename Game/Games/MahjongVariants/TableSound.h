#pragma once
// [SECTION] TableSound: the sound player of a 136-tile table controller. First cut (issue 196
// completes it): effects (prefix + kEffectInfix + name + kSuffix on the effects channel at
// kEffectVolume) and music (prefix + name + kSuffix) through the game's sound player, and an
// effect that plays at most once per kThrottleSeconds of real time. Main thread only.

#include "Game/GameImages.h"

namespace game
{
    class TableSound final : public System::Object
    {
        QUORAX_CLASS(TableSound, "", "TableSound", System::Object)

    public:
        static constexpr const char* kSuffix = "";
        static constexpr const char* kEffectInfix = "sfx_";
        static constexpr float kEffectVolume = 0.4f;
        static constexpr float kThrottleSeconds = 0.5f;
        static constexpr int32_t kMusicCount = 6;
        static constexpr int32_t kTensionTrack = 2;  // the few last tiles of the wall

        TableSound();

        void PlayEffect(Ref<System::String> name);
        void PlayEffectThrottled(Ref<System::String> name);
        void PlayMusic(int32_t index);  // 0-5; other indexes play the bare prefix

        Ref<System::String> prefix;
        float lastThrottled;
    };
}
