/*
 * Plays music, effects and voice clips on the sources the scene supplies, and keeps the mute
 * switches in a small text file. A clip asked for by name is loaded first and then goes through
 * the same private helpers as a clip handed over ready. The switches and pause reasons are plain
 * fields: a setter stores its value, then each source's mute is worked out from the fields, so
 * storing has to come before applying. Awake must run before the settings are touched, because it
 * builds the file's path.
 */
#include "Game/Common/GameSound.h"

#include "Game/Common/AssetLoader.h"
#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameText.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Application/Application.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Logging/Debug.h"
#include "Platform/ClassLibrary/Iterator.h"
#include "Platform/ClassLibrary/NumberFormat.h"

namespace game
{
    using MorvaEngine::AudioClip;
    using MorvaEngine::AudioSource;
    using MorvaEngine::Object;
    using System::String;

    namespace
    {
        // True for a reference that is set and whose engine object still exists; a plain null test
        // would let a destroyed source through.
        bool IsLive(const Ref<Object>& o) { return Object::op_Implicit(o); }

        // Calls f on each live effect source. A missing array counts as empty and dead entries are
        // skipped, so callers need no checks of their own.
        template<class F>
        void ForEachEffect(const Ref<GameSound::SourceArray>& sources, F f)
        {
            const int32_t count = sources.Get() != nullptr ? sources->get_Length() : 0;
            for (int32_t i = 0; i < count; ++i)
                if (IsLive(sources->at(i)))
                    f(sources->at(i));
        }
    }

    Ref<GameSound> GameSound::get_Instance()
    {
        if (Instance.Get() == nullptr)
        {
            Ref<MorvaEngine::GameObject> holder = New<MorvaEngine::GameObject>(Text(kBareObjectName));
            Ref<GameSound> bare = holder->AddComponent<GameSound>();
            if (Instance.Get() == nullptr)  // the engine sends Awake inside AddComponent
                bare->Awake();
        }
        // Awake has stored the player in Instance by now, whichever of the two ways it was called.
        return Instance;
    }

    void GameSound::Awake()
    {
        // A player that wakes later replaces the earlier one here. The file constant begins with a
        // slash, so plain joining gives a full path.
        Instance = Ref<GameSound>(this);
        settingsPath = String::Concat(MorvaEngine::Application::get_persistentDataPath(), Text(kSettingsFile));
    }

    // [SECTION] Playing
    Ref<AudioSource> GameSound::Play(StringRef name, int32_t channel, float volume)
    {
        if (channel == kMusicChannel)
        {
            if (String::op_Equality(name, currentMusic))
                return nullptr;
            // Stored before the load, so a repeated request for the same name returns above
            // without loading again, even while the clip is missing.
            currentMusic = name;
        }
        // An asset of another type becomes null through As and is then reported like a missing
        // clip.
        Ref<AudioClip> clip = As<AudioClip>(AssetLoader::Load(name, StringRef(), kClipKind, false));
        if (!IsLive(clip))
        {
            LevelLog::Error(String::Concat(Text(kMissingClipLog), name));
            return nullptr;
        }
        if (channel == kMusicChannel)
            return PlayMusic(clip, volume);
        if (channel == kEffectsChannel)
            return PlayEffect(clip, volume);
        // Voice clips are not played by name: channel 2 ends here with null, after the load.
        // PlayClip is the way to the voice source.
        return nullptr;
    }

    // Plays a clip the caller already holds. On the music channel currentMusic is left alone, so
    // Play's name check still compares with the last name that was played by name.
    Ref<AudioSource> GameSound::PlayClip(Ref<AudioClip> clip, int32_t channel, float volume)
    {
        if (!IsLive(clip))
        {
            LevelLog::Error(Text(kNoClipLog));
            return nullptr;
        }
        switch (channel)
        {
            case kVoiceChannel:
                if (!IsLive(voiceSource))
                    return nullptr;
                voiceSource->set_clip(clip);
                voiceSource->set_volume(volume);
                voiceSource->Play();
                // Started after Play, because the routine watches get_isPlaying and would end at
                // once on a source that is still idle.
                StartCoroutine(WaitVoiceEnd(voiceSource));
                return voiceSource;
            case kEffectsChannel:
                return PlayEffect(clip, volume);
            case kMusicChannel:
                return PlayMusic(clip, volume);
            default:
                return nullptr;
        }
    }

    Ref<AudioSource> GameSound::PlayMusic(Ref<AudioClip> clip, float volume)
    {
        if (!IsLive(musicSource))
            return nullptr;
        // The volume comes before the clip comparison, so asking for the clip already in place
        // still changes its loudness. That case returns null without restarting the clip, so null
        // does not have to mean failure.
        musicSource->set_volume(volume);
        if (Object::op_Equality(musicSource->get_clip(), clip))
            return nullptr;
        musicSource->set_clip(clip);
        musicSource->Play();
        return musicSource;
    }

    // Gives the clip to the first live source that is not playing. With four sources of which 0
    // and 1 are busy, source 2 takes it; when all are busy the effect is dropped and null comes
    // back, and no running effect is cut off.
    Ref<AudioSource> GameSound::PlayEffect(Ref<AudioClip> clip, float volume)
    {
        const int32_t count = effectSources.Get() != nullptr ? effectSources->get_Length() : 0;
        for (int32_t i = 0; i < count; ++i)
        {
            SourceRef source = effectSources->at(i);
            if (!IsLive(source) || source->get_isPlaying())
                continue;
            source->set_clip(clip);
            source->set_volume(volume);
            source->Play();
            return source;
        }
        return nullptr;
    }

    // Holds the voice pause reason while the source plays. It looks every 0.1 s, so music and
    // effects may come back up to about that much after the voice ends. A second voice clip on the
    // same source keeps an earlier routine waiting too.
    Ref<System::Collections::IEnumerator> GameSound::WaitVoiceEnd(SourceRef source)
    {
        Instance->set_VoicePlaying(true);
        while (source->get_isPlaying())
            co_yield New<MorvaEngine::WaitForSeconds>(kVoicePollSeconds);
        Instance->set_VoicePlaying(false);
    }

    void GameSound::SetVolume(int32_t channel, float volume)
    {
        // Both ends are allowed: 0 and 1 pass, 1.01 is refused with a warning and changes nothing.
        // The voice channel is accepted but has no effect here.
        if (volume < 0.0f || volume > 1.0f)
        {
            MorvaEngine::Debug::LogWarning(Text(kVolumeWarning));
            return;
        }
        if (channel == kMusicChannel && IsLive(musicSource))
            musicSource->set_volume(volume);
        else if (channel == kEffectsChannel)
            ForEachEffect(effectSources, [volume](const SourceRef& s) { s->set_volume(volume); });
    }

    void GameSound::ClearClips()
    {
        ForEachEffect(effectSources, [](const SourceRef& s) { s->set_clip(nullptr); });
        if (IsLive(musicSource))
            musicSource->set_clip(nullptr);
        // Forgotten together with the clip; otherwise Play would take the next request for the
        // same name as already running and stay silent.
        currentMusic = nullptr;
    }

    // Another clip stops a source: clearing the clips stops them all.
    void GameSound::StopAll() { ClearClips(); }

    // [SECTION] Switches and pause
    void GameSound::ApplyMusicMute(bool value)
    {
        // The global switch is added here, so clearing the music switch alone cannot unmute music
        // while everything is muted.
        if (IsLive(musicSource))
            musicSource->set_mute(value || allMuted);
    }

    void GameSound::ApplyEffectsMute(bool value)
    {
        const bool mute = value || allMuted;
        ForEachEffect(effectSources, [mute](const SourceRef& s) { s->set_mute(mute); });
    }

    void GameSound::ApplyAllMuted(bool value)
    {
        // Each channel's own switch is added back. With music switched off and effects on,
        // clearing the global switch leaves music muted and unmutes the effects. The stored
        // allMuted must already hold the new value, since both helpers read it again.
        ApplyMusicMute(value || musicMuted);
        ApplyEffectsMute(value || effectsMuted);
    }

    void GameSound::set_MusicMuted(bool value)
    {
        musicMuted = value;
        ApplyMusicMute(value);
    }

    void GameSound::set_EffectsMuted(bool value)
    {
        effectsMuted = value;
        ApplyEffectsMute(value);
    }

    void GameSound::set_AllMuted(bool value)
    {
        allMuted = value;
        ApplyAllMuted(value);
    }

    // Writes one switch as text into the cached table and saves the whole table at once. The Set
    // methods come through here; the set_ methods change only the state and the sources.
    void GameSound::SaveSwitch(const char* key, bool value)
    {
        GetSettings()->SetValue(Text(key), Text(value ? kTrueText : kFalseText));
        SaveSettings();
    }

    void GameSound::SetMusicMuted(bool value)
    {
        set_MusicMuted(value);
        SaveSwitch(kMusicKey, value);
    }

    void GameSound::SetEffectsMuted(bool value)
    {
        set_EffectsMuted(value);
        SaveSwitch(kEffectsKey, value);
    }

    void GameSound::SetAllMuted(bool value)
    {
        set_AllMuted(value);
        SaveSwitch(kAllKey, value);
    }

    void GameSound::set_Recording(bool value)
    {
        recording = value;
        // The other reason is included, so the pause ends only when both are gone: if recording
        // stops while a voice message plays, the sources stay muted.
        ApplyPause(value || voicePlaying);
    }

    void GameSound::set_VoicePlaying(bool value)
    {
        voicePlaying = value;
        ApplyPause(value || recording);
    }

    void GameSound::ApplyPause(bool value)
    {
        if (value)
        {
            // Only the sources are muted; the three switches keep their values, and the end of the
            // pause restores the sources from them.
            if (IsLive(musicSource))
                musicSource->set_mute(true);
            ForEachEffect(effectSources, [](const SourceRef& s) { s->set_mute(true); });
            paused = true;
            return;
        }
        SetAllMuted(allMuted);
        paused = false;
    }

    // [SECTION] Settings file
    Ref<ConfigTable> GameSound::GetSettings()
    {
        // The table is read once and then kept, so later calls do not see changes made to the file
        // from outside.
        if (settings.Get() != nullptr)
            return settings;
        settings = New<ConfigTable>();
        const StringRef version = System::ToString(kSettingsVersion);
        if (settings->Load(settingsPath, true) && String::op_Equality(settings->GetValue(Text(kVersionKey)), version))
            return settings;
        // A fresh table, so that no line of a refused file remains. The defaults become version=1,
        // sound0=false, sound1=false and sound2=false; the loop's numbers must stay in step with
        // the three key constants.
        settings = New<ConfigTable>();
        settings->AddLine(String::Concat(Text(kVersionLinePrefix), version));
        for (int32_t i = 0; i < 3; ++i)
            settings->AddLine(String::Concat(Text(kDefaultLinePrefix), System::ToString(i), Text(kDefaultLineSuffix)));
        return settings;
    }

    void GameSound::SaveSettings() { GetSettings()->Save(settingsPath); }

    void GameSound::LoadSettings()
    {
        Ref<ConfigTable> table = GetSettings();
        Ref<GameSound> target = Instance;
        // Cleared first because the two setters below add the global switch to their result. They
        // are the set_ forms, so loading does not write the file back. A missing value, or any
        // text other than "true", means not muted.
        target->set_AllMuted(false);
        target->set_MusicMuted(String::op_Equality(table->GetValue(Text(kMusicKey)), Text(kTrueText)));
        target->set_EffectsMuted(String::op_Equality(table->GetValue(Text(kEffectsKey)), Text(kTrueText)));
    }
}

QUORAX_REGISTER(game::GameSound, game::kGameImage)
{
    // The three source fields carry no not-serialized mark, since the scene provides them; the
    // run-time state after them does.
    QUORAX_FIELD(musicSource);
    QUORAX_FIELD(effectSources);
    QUORAX_FIELD(voiceSource);
    QUORAX_FIELD(musicMuted, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(effectsMuted, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(allMuted, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(recording, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(voicePlaying, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(paused, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(currentMusic, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(settingsPath, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(settings, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(Instance);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_Instance);
    QUORAX_METHOD(Awake);
    QUORAX_METHOD(Play);
    QUORAX_METHOD(PlayClip);
    QUORAX_METHOD(SetVolume);
    QUORAX_METHOD(ClearClips);
    QUORAX_METHOD(StopAll);
    QUORAX_METHOD(get_MusicMuted);
    QUORAX_METHOD(get_EffectsMuted);
    QUORAX_METHOD(get_AllMuted);
    QUORAX_METHOD(set_MusicMuted);
    QUORAX_METHOD(set_EffectsMuted);
    QUORAX_METHOD(set_AllMuted);
    QUORAX_METHOD(SetMusicMuted);
    QUORAX_METHOD(SetEffectsMuted);
    QUORAX_METHOD(SetAllMuted);
    QUORAX_METHOD(get_Recording);
    QUORAX_METHOD(set_Recording);
    QUORAX_METHOD(get_VoicePlaying);
    QUORAX_METHOD(set_VoicePlaying);
    QUORAX_METHOD(get_Paused);
    QUORAX_METHOD(LoadSettings);
    QUORAX_METHOD(GetSettings);
    QUORAX_METHOD(SaveSettings);
    QUORAX_METHOD(get_MusicSource);
    QUORAX_METHOD(set_MusicSource);
    QUORAX_METHOD(get_EffectSources);
    QUORAX_METHOD(set_EffectSources);
    QUORAX_METHOD(get_VoiceSource);
    QUORAX_METHOD(set_VoiceSource);
    QUORAX_METHOD(ApplyMusicMute, QUORAX_PRIVATE);
    QUORAX_METHOD(ApplyEffectsMute, QUORAX_PRIVATE);
    QUORAX_METHOD(ApplyAllMuted, QUORAX_PRIVATE);
    QUORAX_METHOD(ApplyPause, QUORAX_PRIVATE);
    QUORAX_METHOD(WaitVoiceEnd, QUORAX_PRIVATE);
}
