// The native effect host: descriptions made from definitions, units and their forwarding
// callbacks, the side-chain rule, and the plug-in effect registry, over the test plug-in.
#include <gtest/gtest.h>

#include <string.h>
#include <vector>

#include "Runtime/Audio/AudioEffect.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/Tests/AudioTestPlugin.h"
#include "Runtime/Audio/Tests/AudioTestSupport.h"

using namespace audiotest;

namespace audioeffecttests
{
class AudioEffectTest : public AudioManagerTest
{
protected:
    // Registers the plug-in but does not open the sound system. Tests call Open themselves,
    // because the one with audio disabled must run without it.
    void SetUp() override
    {
        AudioManagerTest::SetUp();
        audiotestplugin::Register();
    }
    // Units go first, while the sound system and the plug-in whose callbacks they forward to are
    // still there. The plug-in is unregistered last, mirroring SetUp.
    void TearDown() override
    {
        for (soundkit::DSP* dsp : m_Units)
            dsp->release();
        m_Units.clear();
        AudioManagerTest::TearDown();
        audiotestplugin::Unregister();
    }

    // Updates the registry and returns a copy of its handle list, so a result held by a test can
    // be compared with a later one even after the registry has reordered its own list.
    std::vector<AudioEffectHandle*> Registry()
    {
        // Starts at a value that is not a plausible answer, so a count left unwritten does not
        // pass for an empty registry.
        size_t count = 99;
        AudioEffectHandle* const* handles = UpdateAudioEffectRegistry(count);
        return handles == nullptr ? std::vector<AudioEffectHandle*>() : std::vector<AudioEffectHandle*>(handles, handles + count);
    }
    // Looks the handle up by its definition's name after a fresh update. A plug-in that is not
    // offered gives null, which the tests assert on before using it.
    AudioEffectHandle* Named(const char* name)
    {
        for (AudioEffectHandle* handle : Registry())
            if (strcmp(handle->GetDefinition().name, name) == 0)
                return handle;
        return nullptr;
    }
    // A unit made here belongs to m_Units and is released by TearDown, so a test must not release
    // it as well. A failed creation returns null and is not recorded.
    soundkit::DSP* Unit(AudioEffectHandle& handle, float* sideChain = nullptr, AudioSpatializerData** data = nullptr)
    {
        soundkit::DSP* dsp = handle.CreateDSP(System(), nullptr, sideChain, data);
        if (dsp != nullptr)
            m_Units.push_back(dsp);
        return dsp;
    }
    // One block through the unit's read callback as the mixer calls it, with the host clock at clock.
    soundkit::Result Process(soundkit::DSP* dsp, const soundkit::DSPDescription& kit, uint64_t clock, unsigned int length)
    {
        // Overwrites the clock shared by the whole host, which lets a test decide whether two
        // calls look like consecutive blocks. The callback is called directly, without the mixer;
        // both buffers are interleaved stereo, so 256 frames need 512 floats.
        GetEffectHostRecord().dspClock.store(clock);
        std::vector<float> in(length * 2u, 0.5f), out(length * 2u, 0.0f);
        soundkit::DSPState state{dsp, nullptr, 0};
        return kit.read(&state, in.data(), out.data(), length, 2, 2);
    }

    std::vector<soundkit::DSP*> m_Units;
};

TEST_F(AudioEffectTest, ADescriptionCopiesTheDefinitionsParametersAndTexts)
{
    Open();
    AudioEffectHandle* handle = Named(audiotestplugin::kSideChainName);
    ASSERT_NE(handle, nullptr);
    const soundkit::DSPDescription& kit = handle->GetKitDescription();
    EXPECT_STREQ(kit.name, audiotestplugin::kSideChainName);
    ASSERT_EQ(kit.numparameters, 3);
    struct Expected
    {
        const char* name;
        const char* label;
        float min, max, defaultval;
        const char* description;
    };
    // The last entry has an empty label and no description: an empty text must stay a text and a
    // null one must stay null.
    const Expected expected[3] = {{"Gain", "dB", -80.0f, 20.0f, 0.0f, "output gain"},
                                  {"Threshold", "dB", -60.0f, 0.0f, -20.0f, "where it ducks"},
                                  {"Ratio", "", 1.0f, 10.0f, 4.0f, nullptr}};
    for (int i = 0; i < 3; ++i)
    {
        const soundkit::DSPParameterDesc& p = kit.paramdesc[i];
        EXPECT_STREQ(p.name, expected[i].name) << i;
        EXPECT_STREQ(p.label, expected[i].label) << i;
        EXPECT_EQ(p.min, expected[i].min) << i;
        EXPECT_EQ(p.max, expected[i].max) << i;
        EXPECT_EQ(p.defaultval, expected[i].defaultval) << i;
        if (expected[i].description == nullptr)
            EXPECT_EQ(p.description, nullptr) << i;
        else
            EXPECT_STREQ(p.description, expected[i].description) << i;
        EXPECT_EQ(handle->GetDefinition().paramdefs[i].description, p.description) << "one private copy per text";
    }
    // The plug-in's own text may change or go: the description keeps its copy.
    EXPECT_NE(kit.paramdesc[0].description, audiotestplugin::FirstParameterDescription());
    // Changes the plug-in's buffer to "Xutput gain". A description that merely pointed at it would
    // now read that too, while the copy still reads "output gain".
    audiotestplugin::FirstParameterDescription()[0] = 'X';
    EXPECT_STREQ(kit.paramdesc[0].description, "output gain");

    // A unit made from it has the parameters at their defaults.
    soundkit::DSP* dsp = Unit(*handle);
    ASSERT_NE(dsp, nullptr);
    float value = 0.0f;
    // Index 1 is the threshold, chosen because its default of -20 cannot be mistaken for the 0 the
    // variable starts with.
    ASSERT_EQ(dsp->getParameter(1, &value, nullptr, 0), soundkit::kOk);
    EXPECT_EQ(value, -20.0f);
}

TEST_F(AudioEffectTest, RegistryKeepsHandlesAcrossUpdatesAndDropsWhatIsNoLongerOffered)
{
    Open();
    const std::vector<AudioEffectHandle*> first = Registry();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_STREQ(first[0]->GetDefinition().name, audiotestplugin::kSideChainName);
    EXPECT_STREQ(first[1]->GetDefinition().name, audiotestplugin::kSpatializerName);
    EXPECT_EQ(Registry(), first) << "the same plug-ins keep the same handles";
    // The handle list has its room reserved ahead, so it can grow to that many entries without
    // moving.
    EXPECT_GE(m_Manager->GetNativeEffects().capacity(), 1024u);

    // A handle the kit makes by type stays though no plug-in offers it.
    AudioEffectDefinition builtin;
    memset(&builtin, 0, sizeof(builtin));
    // Copies one byte less than the field holds; the memset before it leaves the last byte as the
    // terminator.
    strncpy(builtin.name, "Mixer Echo", sizeof(builtin.name) - 1);
    AudioEffectHandle* echo = MORVA_NEW(AudioEffectHandle, kMemAudio)(builtin);
    echo->SetFMODDSPType(soundkit::kDSPTypeEcho);
    m_Manager->GetNativeEffects().push_back(echo);

    // The list is now side chain, spatializer, echo. Removing the first entry moves the last one
    // into its place, giving echo, spatializer, so order in the registry is not kept across
    // removals.
    audiotestplugin::OfferSideChain(false);
    const std::vector<AudioEffectHandle*> after = Registry();
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0], echo) << "the last entry moves into the removed one's place";
    EXPECT_EQ(after[1], first[1]);

    // Of the two handles left, just the plug-in's spatializer qualifies; the echo made by type is
    // passed over.
    dynamic_array<AudioEffectHandle*> spatializers(kMemTempAlloc);
    CollectSpatializerEffects(spatializers);
    ASSERT_EQ(spatializers.size(), 1u);
    EXPECT_EQ(spatializers[0], first[1]);

    // The built-in handle makes the kit's own unit.
    soundkit::DSP* dsp = Unit(*echo);
    ASSERT_NE(dsp, nullptr);
    char name[32] = {};
    ASSERT_EQ(dsp->getInfo(name, nullptr, nullptr, nullptr, nullptr), soundkit::kOk);
    EXPECT_STREQ(name, "Echo") << "the kit's own unit, not one of the definition";
}

TEST_F(AudioEffectTest, RegistryIsEmptyWithAudioDisabled)
{
    // The disabled setting is read into the manager without a call to Open, so the registry is
    // asked while no sound system runs.
    StoredDisabled stored;
    managertest::ConvertingReadFrom(*m_Manager, stored);
    ASSERT_TRUE(m_Manager->IsAudioDisabled());
    size_t count = 99;
    EXPECT_EQ(UpdateAudioEffectRegistry(count), nullptr);
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(m_Manager->GetNativeEffects().empty());
}

TEST_F(AudioEffectTest, SideChainBufferIsSeenOncePerBlockAndClearedAfterASkippedBlock)
{
    Open();
    AudioEffectHandle* handle = Named(audiotestplugin::kSideChainName);
    ASSERT_NE(handle, nullptr);
    constexpr unsigned int kLength = 256;
    std::vector<float> sideChain(kLength * 2u, 0.0f);
    soundkit::DSP* dsp = Unit(*handle, sideChain.data());
    ASSERT_NE(dsp, nullptr);
    // Fills the buffer with ones, so the sum the plug-in notes equals the number of samples: 512
    // for 256 stereo frames. Any other sum than 0 or 512 would mean a partly cleared buffer.
    auto send = [&] { std::fill(sideChain.begin(), sideChain.end(), 1.0f); };
    const float full = (float)sideChain.size();

    // A block counts as consecutive when its clock is the previous one plus the block's length.
    // The clocks are 1000, 1256, 1512 and 2024; 1768 is left out, so the last block must see
    // silence although the buffer was filled just before it.
    struct Step
    {
        uint64_t clock;
        float seen;
    };
    // The first block follows none; the next two are consecutive; then one is skipped.
    const Step steps[] = {{1000, 0.0f}, {1000 + kLength, full}, {1000 + 2 * kLength, full}, {1000 + 4 * kLength, 0.0f}};
    for (const Step& step : steps)
    {
        send();
        ASSERT_EQ(Process(dsp, handle->GetKitDescription(), step.clock, kLength), soundkit::kOk);
        ASSERT_FALSE(audiotestplugin::GetNotes().sideChainSums.empty());
        EXPECT_EQ(audiotestplugin::GetNotes().sideChainSums.back(), step.seen) << step.clock;
        // Holds for blocks that saw silence too: what was sent is dropped, not kept for the next
        // block.
        for (float sample : sideChain)
            ASSERT_EQ(sample, 0.0f) << "cleared after the block at " << step.clock;
    }
    // The flag is set because the unit was given a side-chain buffer; a unit made without one has
    // it clear, as the unit state test checks.
    EXPECT_NE(audiotestplugin::GetNotes().stateFlags.back() & kAudioEffectStateFlagIsSideChainTarget, 0u);
}

TEST_F(AudioEffectTest, InTheMixConsecutiveBlocksSeeWhatWasSentAndAPauseClearsIt)
{
    Open();
    // A unit's previous clock starts at 0: past the first block, its first block follows none.
    Render(3);
    AudioEffectHandle* handle = Named(audiotestplugin::kSideChainName);
    ASSERT_NE(handle, nullptr);
    std::vector<float> sideChain(BlockLength() * 2u, 0.0f);
    soundkit::DSP* dsp = Unit(*handle, sideChain.data());
    ASSERT_NE(dsp, nullptr);
    // From here on the mixer calls the unit with the real clock, once per rendered block, instead
    // of the hand-made calls of Process.
    ASSERT_EQ(m_Manager->GetChannelGroup_FX_IgnoreVolume()->addDSP(dsp, nullptr), soundkit::kOk);
    const float full = (float)sideChain.size();
    std::vector<float>& seen = audiotestplugin::GetNotes().sideChainSums;
    for (int block = 0; block < 3; ++block)
    {
        // Refilled before each block, since the unit clears the buffer after reading it.
        std::fill(sideChain.begin(), sideChain.end(), 1.0f);
        Render(1);
    }
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], 0.0f) << "no block before the first";
    EXPECT_EQ(seen[1], full);
    EXPECT_EQ(seen[2], full);

    // A block the unit sits out makes what was sent meanwhile stale.
    ASSERT_EQ(dsp->setActive(false), soundkit::kOk);
    // The clock moves on by a block without the unit. At its next call the clock is two block
    // lengths past the one it last saw, so even ones written after the pause read as 0.
    Render(1);
    ASSERT_EQ(dsp->setActive(true), soundkit::kOk);
    std::fill(sideChain.begin(), sideChain.end(), 1.0f);
    Render(1);
    // One entry more than before, not two: the callback was not called for the block in between.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[3], 0.0f);
}

TEST_F(AudioEffectTest, AFailingProcessCallbackAnswersUnsupported)
{
    Open();
    AudioEffectHandle* handle = Named(audiotestplugin::kSideChainName);
    ASSERT_NE(handle, nullptr);
    soundkit::DSP* dsp = Unit(*handle);
    ASSERT_NE(dsp, nullptr);
    EXPECT_EQ(Process(dsp, handle->GetKitDescription(), 0, 64), soundkit::kOk);
    // The plug-in's non-zero answer is translated into the kit's own error code instead of being
    // passed on as a number.
    audiotestplugin::SetProcessAnswer(1);
    EXPECT_EQ(Process(dsp, handle->GetKitDescription(), 64, 64), soundkit::kErrUnsupported);

    // A unit whose user data is gone answers an invalid handle and calls nothing.
    void* state = nullptr;
    ASSERT_EQ(dsp->getUserData(&state), soundkit::kOk);
    // The plug-in notes one sum per process call, so an unchanged count shows that it was not
    // called.
    const size_t calls = audiotestplugin::GetNotes().sideChainSums.size();
    dsp->setUserData(nullptr);
    EXPECT_EQ(Process(dsp, handle->GetKitDescription(), 128, 64), soundkit::kErrInvalidHandle);
    EXPECT_EQ(audiotestplugin::GetNotes().sideChainSums.size(), calls);
    // Put back because TearDown still releases this unit, and the release works from the state
    // stored there.
    dsp->setUserData(state);
}

TEST_F(AudioEffectTest, UnitStateCarriesTheHostRecordAndIsFreedAtRelease)
{
    Open();
    AudioEffectHandle* handle = Named(audiotestplugin::kSpatializerName);
    ASSERT_NE(handle, nullptr);
    AudioSpatializerData* data = nullptr;
    int effectData = 7;
    // Created without the Unit helper because the test releases the unit itself; TearDown would
    // otherwise release it a second time.
    soundkit::DSP* dsp = handle->CreateDSP(System(), &effectData, nullptr, &data);
    ASSERT_NE(dsp, nullptr);
    ASSERT_NE(data, nullptr);
    void* userData = nullptr;
    ASSERT_EQ(dsp->getUserData(&userData), soundkit::kOk);
    const AudioEffectState* state = static_cast<const AudioEffectState*>(userData);
    // Literal numbers instead of sizeof and constants, so that a change to the structure plug-ins
    // are built against shows up here.
    EXPECT_EQ(state->structsize, 80u);
    EXPECT_EQ(state->hostapiversion, 0x10300u);
    EXPECT_EQ(state->hostrecord, &GetEffectHostRecord());
    EXPECT_EQ(state->effectdata, &effectData);
    EXPECT_EQ(state->samplerate, (uint32_t)GetEffectHostRecord().sampleRate.load());
    EXPECT_EQ(state->dspbufferlength, BlockLength());
    EXPECT_EQ(state->spatializerdata, data);
    EXPECT_EQ(state->dsp, dsp);
    EXPECT_EQ(state->flags & kAudioEffectStateFlagIsSideChainTarget, 0u);

    // Identity matrices at create; everything else zero.
    ASSERT_EQ(audiotestplugin::GetNotes().spatializerMatrices.size(), 1u);
    const std::vector<float>& matrices = audiotestplugin::GetNotes().spatializerMatrices[0];
    // Two 4x4 matrices in a row. Within each, elements 0, 5, 10 and 15 are the diagonal: index 21
    // is element 5 of the second matrix and must be 1, index 22 must be 0.
    for (int i = 0; i < 32; ++i)
        EXPECT_EQ(matrices[(size_t)i], (i % 16) % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(data->spatialblend, 0.0f);
    EXPECT_EQ(data->spread, 0.0f);

    ASSERT_EQ(dsp->release(), soundkit::kOk);
    EXPECT_EQ(audiotestplugin::GetNotes().releases, 1);
    // Asks through the released handle on purpose: the kit must answer with an error.
    EXPECT_NE(dsp->getUserData(&userData), soundkit::kOk);
}

TEST_F(AudioEffectTest, AFailedCreateLeavesNoUnit)
{
    Open();
    AudioEffectHandle* handle = Named(audiotestplugin::kSpatializerName);
    ASSERT_NE(handle, nullptr);
    // Makes the spatializer's create callback fail, which has to surface as a null unit and an
    // untouched data pointer.
    audiotestplugin::SetSpatializerCreateAnswer(1);
    AudioSpatializerData* data = nullptr;
    EXPECT_EQ(handle->CreateDSP(System(), nullptr, nullptr, &data), nullptr);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(audiotestplugin::GetNotes().releases, 0) << "the kit releases nothing it did not make";
}

TEST_F(AudioEffectTest, MasterUnitIsADefinitionThatCountsTheClock)
{
    Open();
    soundkit::DSP* master = m_Manager->GetMasterDSP();
    ASSERT_NE(master, nullptr);
    char name[32] = {};
    ASSERT_EQ(master->getInfo(name, nullptr, nullptr, nullptr, nullptr), soundkit::kOk);
    EXPECT_STREQ(name, "MasterDSP");
    void* userData = nullptr;
    ASSERT_EQ(master->getUserData(&userData), soundkit::kOk);
    ASSERT_NE(userData, nullptr);
    EXPECT_EQ(static_cast<AudioEffectState*>(userData)->effectdata, &GetEffectHostRecord());
    // The clock need not be 0 here, because opening may already have run blocks, so the test
    // checks the difference. The clock counts frames, not samples: a stereo block adds its length
    // once.
    const uint64_t before = GetEffectHostRecord().dspClock.load();
    Render(3);
    EXPECT_EQ(GetEffectHostRecord().dspClock.load(), before + 3u * BlockLength());
}
}  // namespace audioeffecttests
