// The sound player over fake sources: music by name (the same name, the same clip), the
// effect pool, volumes, the switches and the pauses of recording and voice playback, and the
// settings file it keeps under the persistent data path.
#include "Game/Tests/GameTestSupport.h"

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/Tests/Support/SoundRig.h"
#include "Game/Common/Tests/Support/TestFiles.h"
#include "Game/Common/debug/LevelLog.h"
#include "Managed/Api/Audio/Audio.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeAudio.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"

namespace game_sound_tests
{

using namespace game_test;
using game::GameSound;
using MorvaEngine::AudioClip;

namespace
{
    Ref<System::String> S(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }

    class GameSoundTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            fake_engine::ScriptRunner::Install();
            // Each test gets its own folder, so settings saved by one cannot be read by the next.
            char pattern[] = "/tmp/morva-sound-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
            // mkdtemp has put the real name into the pattern by now. The path is set before the
            // rig provides the player, so no settings file is looked for elsewhere.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(pattern).GetObject());
            rig = std::make_unique<SoundRig>();
            sound = rig->sound;
            // Lines written through LevelLog reach the engine log this way, where the tests' log
            // captures look for them.
            game::LevelLog::sink = game::LevelLogSink::Create(&game::LevelLog::EngineSink);  // levelled lines to the engine log
        }
        void TearDown() override
        {
            game::LevelLog::sink = nullptr;
            // The player comes from the rig, so this reference is dropped before the rig itself is
            // taken down.
            sound = nullptr;
            rig.reset();
            system(("rm -rf '" + m_Folder + "'").c_str());
            GameTest::TearDown();
        }
        std::string SettingsPath() const { return m_Folder + GameSound::kSettingsFile; }
        std::string SettingsText() const { return ReadFileText(SettingsPath()); }
        float Volume(const SoundRig::SourceRef& s) { return SoundRig::State(s).volume; }

        std::string m_Folder;
        std::unique_ptr<SoundRig> rig;
        Ref<GameSound> sound;
    };

    // [SECTION] Playing
    TEST_F(GameSoundTest, TheSameMusicNameTwiceDoesNothingTheSecondTimeNotEvenTheVolume)
    {
        Ref<AudioClip> clip = SoundRig::ServeClip("bgm_hall");
        EXPECT_EQ(sound->Play(S("bgm_hall"), GameSound::kMusicChannel, 1.0f).Get(), rig->music.Get());
        EXPECT_EQ(fake_engine::AudioSourceClip(rig->music.GetObject()), clip.GetObject());
        // The name is compared before anything else, so the new volume is ignored too: it stays at
        // 1 and the source has played once.
        EXPECT_EQ(sound->Play(S("bgm_hall"), GameSound::kMusicChannel, 0.4f).Get(), nullptr);
        EXPECT_EQ(Volume(rig->music), 1.0f);
        EXPECT_EQ(SoundRig::State(rig->music).plays, 1);
    }

    TEST_F(GameSoundTest, ANewNameWhoseClipAlreadyPlaysOnlySetsTheVolumeAndBecomesCurrent)
    {
        Ref<AudioClip> clip = SoundRig::ServeClip("bgm_hall");
        // Both names now lead to the same clip object. The second name passes the check on the
        // name and is caught by the check on the clip, so the music goes on without a restart.
        SoundRig::ServeClip("bgm_table", clip);
        sound->Play(S("bgm_hall"), GameSound::kMusicChannel, 1.0f);
        EXPECT_EQ(sound->Play(S("bgm_table"), GameSound::kMusicChannel, 0.4f).Get(), nullptr);
        EXPECT_EQ(Volume(rig->music), 0.4f);
        EXPECT_EQ(SoundRig::State(rig->music).plays, 1);  // not restarted
        EXPECT_EQ(Utf8(sound->currentMusic), "bgm_table");
        // Now the first name is new again: its clip is the one on the source.
        EXPECT_EQ(sound->Play(S("bgm_hall"), GameSound::kMusicChannel, 0.5f).Get(), nullptr);
        EXPECT_EQ(Volume(rig->music), 0.5f);
    }

    TEST_F(GameSoundTest, FourBusyEffectSourcesDropTheEffectAndAFreedFirstSourceTakesTheNext)
    {
        SoundRig::ServeClip("snd_click");
        // The effect pool has four sources, and each call takes the first that is not playing, so
        // a run of four fills them in index order.
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(sound->Play(S("snd_click"), GameSound::kEffectsChannel, 0.5f).Get(), rig->Effect(i).Get()) << i;
        EXPECT_EQ(Volume(rig->Effect(3)), 0.5f);
        GameLogCapture log;
        EXPECT_EQ(sound->Play(S("snd_click"), GameSound::kEffectsChannel, 1.0f).Get(), nullptr);
        EXPECT_TRUE(log.Messages().empty());  // dropped silently
        // Source 2 is freed before source 0, yet 0 is used first: the choice goes by index and not
        // by how long a source has been idle.
        fake_engine::StopAudioSource(rig->Effect(2).GetObject());
        fake_engine::StopAudioSource(rig->Effect(0).GetObject());
        EXPECT_EQ(sound->Play(S("snd_click"), GameSound::kEffectsChannel, 1.0f).Get(), rig->Effect(0).Get());
        EXPECT_EQ(sound->Play(S("snd_click"), GameSound::kEffectsChannel, 1.0f).Get(), rig->Effect(2).Get());
    }

    TEST_F(GameSoundTest, AMissingClipIsLoggedOnEachPlayAndTheMusicNameStaysCurrent)
    {
        GameLogCapture log;
        EXPECT_EQ(sound->Play(S("snd_gone"), GameSound::kEffectsChannel, 1.0f).Get(), nullptr);
        EXPECT_EQ(sound->Play(S("snd_gone"), GameSound::kEffectsChannel, 1.0f).Get(), nullptr);
        EXPECT_EQ(sound->Play(S("bgm_gone"), GameSound::kMusicChannel, 1.0f).Get(), nullptr);
        EXPECT_EQ(sound->Play(S("bgm_gone"), GameSound::kMusicChannel, 1.0f).Get(), nullptr);  // current: not even loaded
        int32_t lines = 0;
        for (const std::string& m : log.Messages())
            lines += m.find(GameSound::kMissingClipLog) != std::string::npos;
        // Two lines come from the effect and one from the music. The effects channel keeps no
        // current name and so tries again each time; the music name became current although its
        // clip was missing, and the second call stops there.
        EXPECT_EQ(lines, 3);
        EXPECT_EQ(Utf8(sound->currentMusic), "bgm_gone");
        // ClearClips forgets it: the name loads again.
        SoundRig::ServeClip("bgm_gone");
        // Serving the clip is not enough on its own: while the name is current, Play returns null
        // before it looks for a clip.
        sound->ClearClips();
        EXPECT_EQ(sound->Play(S("bgm_gone"), GameSound::kMusicChannel, 1.0f).Get(), rig->music.Get());
    }

    TEST_F(GameSoundTest, TheVoiceChannelPlaysOnlyGivenClipsAndOtherChannelsNothing)
    {
        Ref<AudioClip> clip = SoundRig::ServeClip("snd_voice");
        // The clip exists, so the null comes from the channel: voice takes a clip through PlayClip
        // and not a name through Play.
        EXPECT_EQ(sound->Play(S("snd_voice"), GameSound::kVoiceChannel, 1.0f).Get(), nullptr);
        EXPECT_EQ(SoundRig::State(rig->voice).plays, 0);
        // Channel 3 has no source, so even a valid clip plays nowhere and null comes back.
        EXPECT_EQ(sound->PlayClip(clip, 3, 1.0f).Get(), nullptr);
        EXPECT_EQ(sound->PlayClip(clip, GameSound::kVoiceChannel, 0.5f).Get(), rig->voice.Get());
        EXPECT_EQ(Volume(rig->voice), 0.5f);
        EXPECT_EQ(fake_engine::AudioSourceClip(rig->voice.GetObject()), clip.GetObject());
        GameLogCapture log;
        EXPECT_EQ(sound->PlayClip(nullptr, GameSound::kVoiceChannel, 1.0f).Get(), nullptr);
        EXPECT_TRUE(log.Contains(GameSound::kNoClipLog));
    }

    TEST_F(GameSoundTest, StopAllStopsMusicAndEffectsAndForgetsTheMusic)
    {
        SoundRig::ServeClip("bgm_hall");
        SoundRig::ServeClip("snd_click");
        sound->Play(S("bgm_hall"), GameSound::kMusicChannel, 1.0f);
        sound->Play(S("snd_click"), GameSound::kEffectsChannel, 1.0f);
        sound->StopAll();
        EXPECT_FALSE(fake_engine::AudioSourcePlaying(rig->music.GetObject()));
        EXPECT_FALSE(fake_engine::AudioSourcePlaying(rig->Effect(0).GetObject()));
        // The name has to go with the music. If it stayed current, playing the same music after
        // StopAll would be taken for a repeat and remain silent.
        EXPECT_EQ(sound->currentMusic.Get(), nullptr);
    }

    TEST_F(GameSoundTest, VolumesOutsideZeroToOneOnlyWarn)
    {
        // Both ends of the range are valid: 1 and 0 are set without being refused. A volume on the
        // effects channel goes to all four sources.
        sound->SetVolume(GameSound::kEffectsChannel, 1.0f);
        for (int32_t i = 0; i < 4; ++i)
            EXPECT_EQ(Volume(rig->Effect(i)), 1.0f);
        sound->SetVolume(GameSound::kMusicChannel, 0.0f);
        EXPECT_EQ(Volume(rig->music), 0.0f);
        struct Case
        {
            int32_t channel;
            float volume;
        } const cases[] = { { GameSound::kEffectsChannel, 1.0001f }, { GameSound::kMusicChannel, -0.1f } };
        for (const Case& c : cases)
        {
            // The capture is made anew for each case, so the second warning cannot be satisfied by
            // the first one's line. The volumes read after the loop are still those set before it.
            GameLogCapture log;
            sound->SetVolume(c.channel, c.volume);
            EXPECT_TRUE(log.Contains(GameSound::kVolumeWarning)) << c.volume;
        }
        EXPECT_EQ(Volume(rig->music), 0.0f);
        EXPECT_EQ(Volume(rig->Effect(0)), 1.0f);
    }

    TEST_F(GameSoundTest, WithoutAWokenPlayerABareOnePlaysNothing)
    {
        // Drops the player made by the rig. get_Instance then supplies another one and returns
        // that same object from then on.
        GameSound::ResetForTests();
        Ref<GameSound> bare = GameSound::get_Instance();
        ASSERT_NE(bare.Get(), nullptr);
        EXPECT_NE(bare.Get(), sound.Get());
        EXPECT_EQ(GameSound::get_Instance().Get(), bare.Get());
        SoundRig::ServeClip("snd_click");
        // The clip is available, so null here means that the bare player has no source to play it
        // on.
        EXPECT_EQ(bare->Play(S("snd_click"), GameSound::kEffectsChannel, 1.0f).Get(), nullptr);
        // Starting a recording mutes the sources; with none there it must still pass and set the
        // pause.
        bare->set_Recording(true);
        EXPECT_TRUE(bare->get_Paused());
    }

    // [SECTION] Switches and pauses
    TEST_F(GameSoundTest, ARecordingOutlastsAVoiceAndThenEachSourceFollowsItsSwitch)
    {
        struct Case
        {
            bool music, effects, all;
        } const cases[] = { { false, false, false }, { true, false, false }, { false, true, false }, { false, false, true } };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(testing::Message() << c.music << c.effects << c.all);
            // These setters store and apply a switch without saving it. Every case sets all three,
            // so nothing carries over from the case before.
            sound->set_MusicMuted(c.music);
            sound->set_EffectsMuted(c.effects);
            sound->set_AllMuted(c.all);
            sound->set_Recording(true);
            // During a pause the music and all four effects are muted whatever the switches say.
            // In the first case all switches are off, so only the recording can be the reason.
            EXPECT_TRUE(SoundRig::Muted(rig->music));
            EXPECT_EQ(rig->EffectsMuted(), std::vector<bool>(4, true));
            // A one-second voice message: playing, then over.
            Ref<AudioClip> clip = SoundRig::MadeClip(8000, 1, 8000);
            sound->PlayClip(clip, GameSound::kVoiceChannel, 1.0f);
            EXPECT_TRUE(sound->get_VoicePlaying());
            EXPECT_FALSE(SoundRig::Muted(rig->voice));
            // 15 frames of 0.1 seconds make 1.5 seconds, enough to get past the end of the
            // one-second clip and let the player notice it.
            for (int i = 0; i < 15; ++i)
                fake_engine::ScriptRunner::Frame(0.1f);
            EXPECT_FALSE(sound->get_VoicePlaying());
            // The pause holds while either a recording or a voice message is on, so the end of the
            // voice alone must not bring the music back.
            EXPECT_TRUE(sound->get_Paused());
            EXPECT_TRUE(SoundRig::Muted(rig->music));
            EXPECT_EQ(rig->EffectsMuted(), std::vector<bool>(4, true));
            sound->set_Recording(false);
            EXPECT_FALSE(sound->get_Paused());
            // With both reasons gone, each source is muted by its own switch or by the global one.
            EXPECT_EQ(SoundRig::Muted(rig->music), c.music || c.all);
            EXPECT_EQ(rig->EffectsMuted(), std::vector<bool>(4, c.effects || c.all));
            // The voice source follows none of the switches: it stays audible even in the last
            // case, where everything is muted.
            EXPECT_FALSE(SoundRig::Muted(rig->voice));
        }
    }

    TEST_F(GameSoundTest, ASwitchSetDuringAPauseAppliesAtOnceAndTheNextPauseChangeMutesAgain)
    {
        sound->set_Recording(true);
        // The switch goes straight to the source without asking whether a pause is on, so the
        // music is audible although Paused is still true.
        sound->SetMusicMuted(false);
        EXPECT_FALSE(SoundRig::Muted(rig->music));
        EXPECT_TRUE(sound->get_Paused());
        // The player was paused already, but a change of either reason applies the mutes again,
        // and this one silences the music.
        sound->set_VoicePlaying(true);
        EXPECT_TRUE(SoundRig::Muted(rig->music));
    }

    TEST_F(GameSoundTest, EndingAPauseWritesTheGlobalLine)
    {
        sound->set_AllMuted(true);
        sound->set_Recording(true);
        // set_AllMuted does not save and neither does the start of a recording. The file first
        // appears when the pause ends.
        EXPECT_FALSE(FileExists(SettingsPath()));
        sound->set_Recording(false);
        // A separate table reads the file, so the check sees what was written and not what the
        // player holds in memory.
        Ref<game::ConfigTable> saved = New<game::ConfigTable>();
        ASSERT_TRUE(saved->Load(S(SettingsPath().c_str()), true));
        EXPECT_EQ(Utf8(saved->GetValue(S(GameSound::kAllKey))), GameSound::kTrueText);
        EXPECT_EQ(Utf8(saved->GetValue(S(GameSound::kVersionKey))), "1");
    }

    // [SECTION] Settings file
    TEST_F(GameSoundTest, LoadingAfterTheGlobalMuteClearsItAndTheSavedSwitchesReturn)
    {
        sound->SetMusicMuted(true);
        sound->SetAllMuted(true);
        EXPECT_TRUE(SoundRig::Muted(rig->Effect(0)));
        // The player keeps its table in memory; without this LoadSettings could answer from there.
        // Loading then turns the global mute off although it was saved as on, while the music
        // switch comes back from its own line.
        sound->settings = nullptr;  // read the file again
        sound->LoadSettings();
        EXPECT_FALSE(sound->get_AllMuted());
        EXPECT_TRUE(sound->get_MusicMuted());
        EXPECT_FALSE(sound->get_EffectsMuted());
        EXPECT_TRUE(SoundRig::Muted(rig->music));
        EXPECT_EQ(rig->EffectsMuted(), std::vector<bool>(4, false));
    }

    TEST_F(GameSoundTest, AFileWithoutTheVersionLineOrWithAnotherGivesTheDefaultTable)
    {
        const std::string muted = std::string(GameSound::kMusicKey) + "=" + GameSound::kTrueText + "\n" + GameSound::kEffectsKey + "=" +
                                  GameSound::kTrueText + "\n";
        // Only a version of exactly 1 keeps the saved switches. With no version, another number or
        // a word, the whole file is set aside for the default table, in which nothing is muted.
        struct Case
        {
            std::string text;
            bool kept;
        } const cases[] = {
            { muted, false },
            { "version=2\n" + muted, false },
            { "version=one\n" + muted, false },
            { "version=1\n" + muted, true },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            // Opening the stream truncates the file, so each case replaces the text of the one
            // before.
            std::ofstream(SettingsPath(), std::ios::binary) << c.text;
            sound->settings = nullptr;
            sound->LoadSettings();
            EXPECT_EQ(sound->get_MusicMuted(), c.kept);
            EXPECT_EQ(sound->get_EffectsMuted(), c.kept);
            EXPECT_EQ(SoundRig::Muted(rig->music), c.kept);
        }
        // The default table is written at the next save.
        std::ofstream(SettingsPath(), std::ios::binary) << "version=7\n";
        sound->settings = nullptr;
        // With no table in memory the file is read first, and its version 7 brings in the
        // defaults. The last case left music and effects muted, yet false is written for both:
        // saving writes the table and does not collect the current switches.
        sound->SaveSettings();
        EXPECT_EQ(SettingsText(), "version=1\nsound0=false\nsound1=false\nsound2=false\n");
    }

    TEST_F(GameSoundTest, NoFileLoadsNothingMutedAndTheSavingSettersWriteTheirLine)
    {
        sound->LoadSettings();
        EXPECT_FALSE(sound->get_MusicMuted());
        // Loading without a file works from the defaults and must not create one; the file comes
        // with the first saving setter.
        EXPECT_FALSE(FileExists(SettingsPath()));
        sound->SetEffectsMuted(true);
        // The whole table is written and not just the changed line, so the version and the
        // untouched switches are there for the next load.
        EXPECT_EQ(SettingsText(), "version=1\nsound0=false\nsound1=true\nsound2=false\n");
        sound->set_MusicMuted(true);  // stored and applied, not saved
        EXPECT_TRUE(SoundRig::Muted(rig->music));
        EXPECT_EQ(SettingsText(), "version=1\nsound0=false\nsound1=true\nsound2=false\n");
    }
}

}  // namespace game_sound_tests
