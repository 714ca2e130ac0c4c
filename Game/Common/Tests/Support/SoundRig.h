#pragma once
// The sound player as the scene sets it up, over the fake engine's audio sources: a music
// source, a pool of effect sources and a voice source on one object, the player awake as
// the sound player instance. Clip assets are served from the fake bundles by name (kind 3;
// they play until stopped), and clips of samples are made as code makes them
// (AudioClip.Create). Forget puts the player, the bundles and the loader back.

#include <string>
#include <vector>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/Tests/Support/ServedAssets.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"

namespace game_test
{
    class SoundRig
    {
    public:
        using SourceRef = Ref<MorvaEngine::AudioSource>;

        explicit SoundRig(int32_t effectCount = 4)
        {
            game::GameSound::ResetForTests();
            Ref<MorvaEngine::GameObject> go = FakeEngine::Get().CreateGameObject("Sound");
            Ref<MorvaEngine::Component> c = FakeEngine::Get().AddComponent(go, ClassOf<game::GameSound>());
            sound = Cast<game::GameSound>(c);
            music = Source(go);
            voice = Source(go);
            sound->effectSources = Array<SourceRef>::New(effectCount);
            for (int32_t i = 0; i < effectCount; ++i)
                sound->effectSources->at(i) = Source(go);
            sound->musicSource = music;
            sound->voiceSource = voice;
            sound->Awake();
        }
        ~SoundRig() { Forget(); }
        static void Forget()
        {
            game::GameSound::ResetForTests();
            game::BundleManager::loadMode = 0;
            game::BundleManager::LoadedBundles()->Clear();
            game::AssetLoader::ResetForTests();
        }

        SourceRef Effect(int32_t i) { return sound->effectSources->at(i); }
        static fake_engine::AudioSourceState& State(const SourceRef& s) { return fake_engine::AudioSourceOf(s.GetObject()); }
        static bool Muted(const SourceRef& s) { return State(s).mute; }
        // The effect sources' mute switches, in order.
        std::vector<bool> EffectsMuted()
        {
            std::vector<bool> out;
            for (int32_t i = 0; i < sound->effectSources->get_Length(); ++i)
                out.push_back(Muted(Effect(i)));
            return out;
        }

        // An asset clip (no samples: it plays until stopped), served under name when given.
        static Ref<MorvaEngine::AudioClip> ServeClip(const char* name, Ref<MorvaEngine::AudioClip> clip = nullptr)
        {
            if (clip.Get() == nullptr)
                clip = Ref<MorvaEngine::AudioClip>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::AudioClip>(), name));
            game::BundleManager::loadMode = 1;  // from the bundles
            Ref<System::String> path = Ref<System::String>(QuoraxStringNew(name));
            game::AssetLoader::ResolveName(path, game::GameSound::kClipKind);
            ServeAsset(Utf8(path), clip);
            return clip;
        }
        // How many effect plays had that clip; every effect source is free again after.
        int32_t TakeEffectPlays(const Ref<MorvaEngine::AudioClip>& clip)
        {
            int32_t plays = 0;
            for (int32_t i = 0; i < sound->effectSources->get_Length(); ++i)
            {
                fake_engine::AudioSourceState& s = State(Effect(i));
                if (fake_engine::AudioSourceClip(Effect(i).GetObject()) == clip.GetObject())
                    plays += s.plays;
                s.plays = 0;
                fake_engine::StopAudioSource(Effect(i).GetObject());
            }
            return plays;
        }
        // A clip of that shape made from code, its samples zero.
        static Ref<MorvaEngine::AudioClip> MadeClip(int32_t frames, int32_t channels, int32_t rate)
        {
            return MorvaEngine::AudioClip::Create(Ref<System::String>(QuoraxStringNew("made")), frames, channels, rate, false);
        }

        Ref<game::GameSound> sound;
        SourceRef music;
        SourceRef voice;

    private:
        static SourceRef Source(const Ref<MorvaEngine::GameObject>& go)
        {
            return Cast<MorvaEngine::AudioSource>(FakeEngine::Get().AddComponent(go, ClassOf<MorvaEngine::AudioSource>()));
        }
    };
}
