#pragma once
// [SECTION] TableSound: the sound player of a 136-tile table controller. First cut (issue 196
// completes it): effects (prefix + kEffectInfix + name + kSuffix on the effects channel at
// kEffectVolume) and music (prefix + name + kSuffix) through the game's sound player, an
// effect that plays at most once per kThrottleSeconds of real time, and the voice sequence's
// coroutine, which holds its arguments and plays nothing yet. Main thread only.

#include "Game/GameImages.h"

namespace System
{
    template<class... T> class Action;
    namespace Collections
    {
        class IEnumerator;
        namespace Generic
        {
            template<class T> class List;
        }
    }
}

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
        using NameList = System::Collections::Generic::List<Ref<System::String>>;
        Ref<System::Collections::IEnumerator> PlaySequence(int32_t action, int32_t number, Ref<NameList> names,
                                                           Ref<System::Action<Ref<System::String>>> callback);

        Ref<System::String> prefix;
        float lastThrottled;
    };
}
