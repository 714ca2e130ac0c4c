#pragma once
// [SECTION] GameSound: the game's sound player, one script component on the scene's sound
// object. Three channels: 0 music (one source), 1 effects (a pool of sources, the first idle
// one plays), 2 voice messages (one source, never muted here).
//   - Mute: while a pause reason holds (recording, a voice message playing) music and every
//     effect source are muted; otherwise music = music switch OR global switch, effects =
//     effects switch OR global switch. A switch set during a pause applies at once; the pause
//     is imposed again at the next pause change. Ending a pause re-applies every switch
//     through SetAllMuted, so it also writes the global line and saves the file.
//   - Play by asset name (kind 3): on channel 0 the same name twice does nothing at all (not
//     even the volume), and a name whose clip already sits on the music source only sets the
//     volume; a missing clip is logged once per call and the name stays current.
//   - Settings file: persistent data path + kSettingsFile, lines "key=value": the version
//     line, then the three switches (kTrueText / kFalseText). A missing file, an unreadable
//     one or another version gives the default table (nothing muted), saved at the next save.
//     LoadSettings always clears the global switch.
//   - Sources are scene data. Without them (the scene's player has not woken: get_Instance
//     then makes a bare one on an object of its own) calls play nothing and mute nothing.
// StopAll stops the music and every effect source (their clips cleared, as ClearClips does)
// and forgets the current music. Main thread.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"

namespace System::Collections
{
    class IEnumerator;
}

namespace MorvaEngine
{
    class AudioClip;
    class AudioSource;
}

namespace game
{
    class ConfigTable;

    class GameSound final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(GameSound, "", "GameSound", MorvaEngine::ManagedBehaviour)

    public:
        using StringRef = Ref<System::String>;
        using SourceRef = Ref<MorvaEngine::AudioSource>;
        using SourceArray = Array<SourceRef>;
        static constexpr int32_t kMusicChannel = 0;
        static constexpr int32_t kEffectsChannel = 1;
        static constexpr int32_t kVoiceChannel = 2;
        static constexpr int32_t kClipKind = 3;
        static constexpr float kVoicePollSeconds = 0.1f;
        static constexpr int32_t kSettingsVersion = 1;
        static constexpr const char* kSettingsFile = "/sound_settings.txt";
        static constexpr const char* kVersionKey = "version";
        static constexpr const char* kVersionLinePrefix = "version=";
        // The default lines are kDefaultLinePrefix + i + kDefaultLineSuffix for i = 0, 1, 2:
        // the music, effects and global keys, each off.
        static constexpr const char* kMusicKey = "sound0";
        static constexpr const char* kEffectsKey = "sound1";
        static constexpr const char* kAllKey = "sound2";
        static constexpr const char* kDefaultLinePrefix = "sound";
        static constexpr const char* kDefaultLineSuffix = "=false";
        static constexpr const char* kTrueText = "true";
        static constexpr const char* kFalseText = "false";
        static constexpr const char* kMissingClipLog = "GameSound: no sound clip named ";
        static constexpr const char* kNoClipLog = "GameSound: there is no clip to play";
        static constexpr const char* kVolumeWarning = "GameSound: a volume lies from 0 to 1";
        static constexpr const char* kBareObjectName = "GameSound";

        GameSound() {}
        // The woken player; without one a bare player on an object of its own.
        static Ref<GameSound> get_Instance();
        static void ResetForTests() { Instance = nullptr; }

        void Awake();  // engine message

        Ref<MorvaEngine::AudioSource> Play(StringRef name, int32_t channel, float volume);
        Ref<MorvaEngine::AudioSource> PlayClip(Ref<MorvaEngine::AudioClip> clip, int32_t channel, float volume);
        void SetVolume(int32_t channel, float volume);
        void ClearClips();
        void StopAll();

        bool get_MusicMuted() { return musicMuted; }
        bool get_EffectsMuted() { return effectsMuted; }
        bool get_AllMuted() { return allMuted; }
        void set_MusicMuted(bool value);
        void set_EffectsMuted(bool value);
        void set_AllMuted(bool value);
        void SetMusicMuted(bool value);
        void SetEffectsMuted(bool value);
        void SetAllMuted(bool value);
        bool get_Recording() { return recording; }
        void set_Recording(bool value);
        bool get_VoicePlaying() { return voicePlaying; }
        void set_VoicePlaying(bool value);
        bool get_Paused() { return paused; }

        void LoadSettings();
        Ref<ConfigTable> GetSettings();
        void SaveSettings();

        SourceRef get_MusicSource() { return musicSource; }
        void set_MusicSource(SourceRef value) { musicSource = value; }
        Ref<SourceArray> get_EffectSources() { return effectSources; }
        void set_EffectSources(Ref<SourceArray> value) { effectSources = value; }
        SourceRef get_VoiceSource() { return voiceSource; }
        void set_VoiceSource(SourceRef value) { voiceSource = value; }

        SourceRef musicSource;
        Ref<SourceArray> effectSources;
        SourceRef voiceSource;
        bool musicMuted;
        bool effectsMuted;
        bool allMuted;
        bool recording;
        bool voicePlaying;
        bool paused;
        StringRef currentMusic;
        StringRef settingsPath;
        Ref<ConfigTable> settings;

        static inline Ref<GameSound> Instance;

    private:
        void ApplyMusicMute(bool value);
        void ApplyEffectsMute(bool value);
        void ApplyAllMuted(bool value);
        void ApplyPause(bool value);
        void SaveSwitch(const char* key, bool value);
        SourceRef PlayEffect(Ref<MorvaEngine::AudioClip> clip, float volume);
        SourceRef PlayMusic(Ref<MorvaEngine::AudioClip> clip, float volume);
        Ref<System::Collections::IEnumerator> WaitVoiceEnd(SourceRef source);
    };
}
