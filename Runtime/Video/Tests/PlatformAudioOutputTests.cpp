// The platform back end's audio over a woken audio manager: a tapped track's blocks reach
// its audio source's ring interleaved (and the platform plays none of them), a block larger
// than prepared plays through the platform, direct tracks' volume and mute through the
// item's audio mix, the track queries, an asset without audio, a failed tap, and a playback
// destroyed while the audio thread still has its blocks.
#include <gtest/gtest.h>

#include "Platform/SoundKit/SoundKitTest.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VideoAudioChannel.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Video/Tests/PlatformVideoTestSupport.h"

namespace platform_audio_output_tests
{
using platformtest::ClipFacts;

// The fixture puts a live AudioManager into the manager slot before each test, so that the sources
// built by MakeSource have a sound system behind them, and clears it away again afterwards.
class PlatformAudioOutput : public platformtest::PlatformVideoTest
{
protected:
    void SetUp() override
    {
        PlatformVideoTest::SetUp();
        // Switched on before the manager exists and off only after it is deleted, so the manager
        // spends its whole life in one rendering mode.
        soundkit::Test_RenderOnCallingThread(true);
        m_Manager = static_cast<AudioManager*>(
            Object::CreateInstanceOfType(::TypeOf<AudioManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        m_Manager->Reset();
        SetGameManager(kAudioManagerSlot, m_Manager);
        m_Manager->AwakeAfterLoad(0);
        // A fatal failure in SetUp skips the test body but still runs TearDown, which therefore
        // has to cope with a manager that has no sound system.
        ASSERT_NE(m_Manager->GetFMODSystem(), nullptr);
    }
    void TearDown() override
    {
        PlatformVideoTest::TearDown();
        // The sources go while the manager is still in its slot. A game object that is already
        // gone resolves to null through its id and is skipped.
        for (InstanceID id : m_Sources)
            if (Object* object = Object::IDToPointer(id))
                DestroyObjectImmediate(object);
        // The slot is emptied before the manager is deleted, so nothing can fetch a dangling
        // manager through it in between.
        SetGameManager(kAudioManagerSlot, nullptr);
        DeleteObjectInternal(m_Manager);
        soundkit::Test_RenderOnCallingThread(false);
    }
    AudioSource* MakeSource()
    {
        GameObject* go = CreateGameObjectWithComponents("video audio", "Transform", nullptr);
        // The id recorded is the game object's, not the component's: destroying the object in
        // TearDown takes its AudioSource along.
        m_Sources.push_back(go->GetInstanceID());
        return static_cast<AudioSource*>(AddComponent(*go, ::TypeOf<AudioSource>()));
    }
    // A clip of that many audio tracks, stereo at 48 kHz ("und", the last without a language).
    static media::MediaScript AudioFacts(size_t tracks)
    {
        media::MediaScript script = ClipFacts();
        script.audioTrackIds.clear();
        for (size_t i = 0; i < tracks; ++i)
        {
            // AudioFacts(3) gives the ids 10, 11 and 12. The mix is asked by these ids, while the
            // playback's own methods take the indices 0, 1 and 2.
            script.audioTrackIds.push_back(10 + (int32_t)i);
            media::AudioTrackFormat format;
            if (i + 1 == tracks && tracks > 1)
                format.language = "";
            script.audioTrackFormats.push_back(format);
        }
        return script;
    }
    // A playback of the clip with each track's end set before readiness (a source: tapped,
    // enabled without one: direct), made ready.
    AVFoundationVideoPlayback* OpenWithTracks(const char* name, const media::MediaScript& script, const std::vector<int>& ends)
    {
        const std::string path = m_Folder + "/" + name;
        // The script is registered under the file URL of the same path before Open, since the
        // asset looks its facts up by URL.
        media::ScriptMedia(media::MakeFileURL(path.c_str()).c_str(), script);
        AVFoundationVideoPlayback* playback = Open(path.c_str());
        // {kTapped, kDisabled} becomes (0, true, new source) and (1, false, nullptr); kDirect
        // would be (true, nullptr). This has to come before SettleMedia, which carries the
        // playback to readiness.
        for (size_t i = 0; i < ends.size(); ++i)
            playback->SetAudioTrackTarget((uint16_t)i, ends[i] != kDisabled, ends[i] == kTapped ? MakeSource() : nullptr);
        media::SettleMedia();
        // EXPECT and not ASSERT: a fatal assertion returns without a value, which a function with
        // a result does not allow.
        EXPECT_TRUE(playback->IsReady());
        return playback;
    }
    enum { kDisabled, kTapped, kDirect };
    // Takes the track's id, not its index. A track for which the mix sets no volume reads -1,
    // which keeps it apart from a silenced one at 0.
    static float MixVolume(AVFoundationVideoPlayback& playback, int32_t trackID)
    {
        return playback.GetLoader()->GetPlayerItem()->GetMixVolume(trackID);
    }
    // Zero stands both for no mix at all and for a mix without parameters; tests that must tell
    // the two apart ask HasAudioMix. The copied mix carries a reference, so the count is read
    // before the release.
    static size_t MixSize(AVFoundationVideoPlayback& playback)
    {
        media::AudioMix* mix = playback.GetLoader()->GetPlayerItem()->CopyAudioMix();
        const size_t size = mix != nullptr ? mix->GetInputParameterCount() : 0;
        if (mix != nullptr)
            mix->Release();
        return size;
    }

    AudioManager* m_Manager = nullptr;
    // Ids rather than pointers, so that an object destroyed earlier can be recognised in TearDown.
    std::vector<InstanceID> m_Sources;
};

TEST_F(PlatformAudioOutput, ATappedStereoTrackHandsInterleavedBlocksToItsSourceAndThePlatformPlaysNone)
{
    AVFoundationVideoPlayback* playback = OpenWithTracks("tapped.mp4", AudioFacts(1), {kTapped});
    EXPECT_EQ(playback->GetAudioTrackCount(), 1);
    EXPECT_EQ(MixSize(*playback), 1u);
    VideoAudioChannel* channel = playback->GetAudioTrackEntry(0).stream;
    ASSERT_NE(channel, nullptr);
    EXPECT_EQ(playback->GetAudioTrackEntry(0).channelCount, 2);
    playback->Play();
    Advance(0.02);  // 960 frames
    media::PlayerItem* item = playback->GetLoader()->GetPlayerItem();
    EXPECT_EQ(media::GetRenderedAudioFrames(*item, 0), 960);
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 0), 0) << "the tap silenced the platform's output";
    // The write position counts bytes: 960 frames of 2 channels of 4-byte floats make 7680. It is
    // asserted before the read, which relies on that much being there.
    ASSERT_EQ(channel->m_Ring.GetWritePosition(), 960u * 2 * sizeof(float));
    std::vector<float> ring(960 * 2);
    // Read counts samples over all channels, not frames or bytes, so a full read returns 1920.
    ASSERT_EQ(channel->m_Ring.Read(ring.data(), (uint32_t)ring.size(), 2), ring.size());
    // A stride of 37 samples 26 frames from 0 to 925. Frame f lies at 2f for the left channel and
    // 2f + 1 for the right, so swapped or planar channels would show, and exact equality demands
    // that the samples arrive unscaled.
    for (int64_t f = 0; f < 960; f += 37)
    {
        EXPECT_EQ(ring[(size_t)f * 2], media::SyntheticAudioSample(0, 0, f)) << f;
        EXPECT_EQ(ring[(size_t)f * 2 + 1], media::SyntheticAudioSample(0, 1, f)) << f;
    }
}

TEST_F(PlatformAudioOutput, ABlockLargerThanPreparedPlaysThroughThePlatform)
{
    // Set before the playback opens, because the tap is prepared with this limit while the media
    // settles.
    media::SetAudioTapMaxFrames(256);
    AVFoundationVideoPlayback* playback = OpenWithTracks("large.mp4", AudioFacts(1), {kTapped});
    media::PlayerItem* item = playback->GetLoader()->GetPlayerItem();
    VideoAudioChannel* channel = playback->GetAudioTrackEntry(0).stream;
    ASSERT_NE(channel, nullptr);
    // 512 frames exceed the 256 prepared: the ring stays untouched and the whole block, not just
    // the excess, is left to the platform.
    media::RenderAudioBlock(*item, 512);
    EXPECT_EQ(channel->m_Ring.GetWritePosition(), 0u);
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 0), 512);
    // A block of exactly the limit still fits: 256 frames × 2 channels × 4 bytes move the ring to
    // 2048. The platform's count is a running total, so staying at 512 means it played none of
    // this block.
    media::RenderAudioBlock(*item, 256);
    EXPECT_EQ(channel->m_Ring.GetWritePosition(), 256u * 2 * sizeof(float)) << "a block of the prepared size is handed on";
    EXPECT_EQ(media::GetPlatformAudioFrames(*item, 0), 512);
}

TEST_F(PlatformAudioOutput, ADirectVolumeReplacesTheMixWithThatTrackAloneAndMuteHoldsTheVolumeBack)
{
    AVFoundationVideoPlayback* playback = OpenWithTracks("direct.mp4", AudioFacts(2), {kDirect, kDirect});
    EXPECT_EQ(MixSize(*playback), 0u) << "an empty mix while nothing is set";
    // Index 1 is the track with id 11. Only that track enters the mix; track 0 still answers 1.0
    // from the playback although the mix has no entry for it.
    playback->SetDirectAudioVolume(1, 0.5f);
    EXPECT_EQ(MixSize(*playback), 1u);
    EXPECT_EQ(MixVolume(*playback, 11), 0.5f);
    EXPECT_EQ(MixVolume(*playback, 10), -1.0f) << "track 0 at the platform's default";
    EXPECT_EQ(playback->GetDirectAudioVolume(0), 1.0f);
    EXPECT_EQ(playback->GetDirectAudioVolume(1), 0.5f);

    playback->SetDirectAudioMute(0, true);
    EXPECT_EQ(MixVolume(*playback, 10), 0.0f);
    // The volume is remembered while the mix stays at 0, so unmuting below brings back 0.3 and not
    // the 1.0 from before the mute.
    playback->SetDirectAudioVolume(0, 0.3f);
    EXPECT_EQ(MixVolume(*playback, 10), 0.0f) << "silent while muted";
    EXPECT_EQ(playback->GetDirectAudioVolume(0), 0.3f);
    playback->SetDirectAudioMute(0, false);
    EXPECT_EQ(MixVolume(*playback, 10), 0.3f);
    EXPECT_FALSE(playback->GetDirectAudioMute(0));
    // With two tracks, index 5 is out of range: the call is ignored and the query answers 0, not
    // the default of 1.
    playback->SetDirectAudioVolume(5, 0.9f);
    EXPECT_EQ(playback->GetDirectAudioVolume(5), 0.0f) << "no such track";
}

TEST_F(PlatformAudioOutput, MuteIsAnsweredPerDirectTrackAndFalseWithoutDirectTracks)
{
    AVFoundationVideoPlayback* three = OpenWithTracks("three.mp4", AudioFacts(3), {kDirect, kDirect, kDirect});
    three->SetDirectAudioMute(2, true);
    EXPECT_TRUE(three->GetDirectAudioMute(2));
    EXPECT_FALSE(three->GetDirectAudioMute(1));
    EXPECT_FALSE(three->GetDirectAudioMute(3));

    // Neither track is direct here, so the mute request for the tapped track 0 must leave no
    // trace.
    AVFoundationVideoPlayback* none = OpenWithTracks("tappedonly.mp4", AudioFacts(2), {kTapped, kDisabled});
    none->SetDirectAudioMute(0, true);
    // Covers a tapped track, a disabled one and an index past the end. All three answer alike, so
    // a volume of 0 can also mean that the track is not direct.
    for (uint16_t track = 0; track < 3; ++track)
    {
        EXPECT_FALSE(none->GetDirectAudioMute(track));
        EXPECT_EQ(none->GetDirectAudioVolume(track), 0.0f);
    }
    EXPECT_FALSE(none->GetLoader()->GetPlayerItem()->IsTrackEnabled(2)) << "the disabled track is switched off";
}

TEST_F(PlatformAudioOutput, TrackQueriesComeFromTheAsset)
{
    // Both tracks are disabled to show that the queries describe the asset and do not depend on
    // where a track is sent.
    AVFoundationVideoPlayback* playback = OpenWithTracks("queries.mp4", AudioFacts(2), {kDisabled, kDisabled});
    EXPECT_EQ(playback->GetAudioTrackCount(), 2);
    EXPECT_STREQ(playback->GetAudioLanguageCode(0).c_str(), "und");
    EXPECT_STREQ(playback->GetAudioLanguageCode(1).c_str(), "") << "no language code";
    EXPECT_STREQ(playback->GetAudioLanguageCode(2).c_str(), "");
    EXPECT_EQ(playback->GetAudioChannelCount(1), 2);
    EXPECT_EQ(playback->GetAudioChannelCount(2), 0);
}

TEST_F(PlatformAudioOutput, AnAssetWithoutAudioGetsNoMixAndAFailedTapLeavesVideoReady)
{
    AVFoundationVideoPlayback* silent = OpenWithTracks("silent.mp4", AudioFacts(0), {});
    EXPECT_FALSE(silent->GetLoader()->GetPlayerItem()->HasAudioMix());
    EXPECT_EQ(silent->GetAudioTrackCount(), 0);

    // The failure covers only this one opening. OpenWithTracks settles the media before it
    // returns, so the tap has already been attempted when the switch goes back.
    media::SetAudioTapCreationFails(true);
    AVFoundationVideoPlayback* untapped = OpenWithTracks("notap.mp4", AudioFacts(1), {kTapped});
    media::SetAudioTapCreationFails(false);
    EXPECT_TRUE(untapped->IsReady());
    EXPECT_FALSE(untapped->GetLoader()->GetPlayerItem()->HasAudioMix());
    untapped->Play();
    Advance(0.01);
    // 0.01 s at 48 kHz is 480 frames, all played by the platform because no tap took them.
    EXPECT_EQ(media::GetPlatformAudioFrames(*untapped->GetLoader()->GetPlayerItem(), 0), 480) << "the platform plays it itself";
}

TEST_F(PlatformAudioOutput, APlaybackDestroyedWhileItsBlocksAreOnTheAudioThreadHandsNothingOnAfter)
{
    // Where the destruction falls among the audio thread's blocks varies from run to run; twenty
    // rounds give it many chances to land in the middle of one.
    for (int round = 0; round < 20; ++round)
    {
        AVFoundationVideoPlayback* playback = OpenWithTracks("busy.mp4", AudioFacts(1), {kTapped});
        playback->Play();
        for (int frame = 0; frame < 3; ++frame)
        {
            HostAdvanceVirtualClock(0.05);
            media::DeliverMedia();  // blocks posted, not waited for
        }
        // Destroyed before SettleMedia, so blocks may still be in flight. There is nothing to
        // compare afterwards: the test passes if the remaining work drains without a crash or a
        // hang.
        Destroy(playback);
        media::SettleMedia();
    }
}

}  // namespace platform_audio_output_tests
