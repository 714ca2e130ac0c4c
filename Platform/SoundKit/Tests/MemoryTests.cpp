// The memory hooks: what goes through them, with which type word, and that mixing takes
// nothing from them.
#include <stdlib.h>
#include <string.h>

#include <map>

#include "Platform/SoundKit/Tests/SoundKitTestSupport.h"

namespace soundkit
{
namespace testing
{
namespace
{
// Installs counting allocation hooks and checks which memory types reach them, that blocks come
// back, and that rendering allocates nothing. The hooks are plain functions without a user
// pointer, so they share their counts with the tests through one global. Install resets those
// counts and must run before Start, because the kit refuses new hooks once a system exists. The
// two rendering tests finish their setup, note the counts, run a hundred blocks and compare.
struct HookCounts
{
    int allocations = 0;
    int frees = 0;
    std::map<MemoryType, int> byType;
};
HookCounts s_Hooks;

void* CountingAlloc(unsigned int size, MemoryType type, const char*)
{
    ++s_Hooks.allocations;
    ++s_Hooks.byType[type];
    // aligned_alloc wants a size that is a multiple of the alignment, so the size is rounded up to
    // the next 16: 20 becomes 35 & ~15 = 32, and 32 stays 32.
    return aligned_alloc(16, (size + 15) & ~15u);
}

void CountingFree(void* pointer, MemoryType, const char*)
{
    ++s_Hooks.frees;
    free(pointer);
}

class MemoryHookTest : public KitFixture
{
protected:
    void Install(MemoryType mask)
    {
        // Starting from zero keeps an earlier test's counts out of this one and lets frees be
        // compared directly with allocations.
        s_Hooks = HookCounts();
        ASSERT_EQ(Memory_Initialize(nullptr, 0, CountingAlloc, nullptr, CountingFree, mask), kOk);
    }
    void TearDown() override
    {
        // The system has to go first: while it holds memory, Memory_Initialize would answer
        // kErrInitialized and the default allocator would not come back.
        KitFixture::TearDown();
        EXPECT_EQ(Memory_Initialize(nullptr, 0, nullptr, nullptr, nullptr, 0), kOk);
    }
};

TEST_F(MemoryHookTest, EverythingGoesThroughTheHooksWithItsTypeAndComesBack)
{
    Install(kMemoryAll);
    Start();
    Sound* ramp = MakeRamp(1000);
    Play(ramp);
    Render(2);
    EXPECT_GT(s_Hooks.byType[kMemoryNormal], 0);
    EXPECT_EQ(s_Hooks.byType[kMemorySampleData], 1) << "one sound, one block of sample data";
    EXPECT_GE(s_Hooks.byType[kMemoryDspBuffer], 2) << "mix buffer, voices and the memory sink";
    ASSERT_EQ(m_System->release(), kOk);
    // The system is gone after release, so the fixture must not find the old pointer at teardown.
    m_System = nullptr;
    EXPECT_EQ(s_Hooks.frees, s_Hooks.allocations) << "release returns every block";
    MemoryStats stats;
    Memory_GetStats(&stats);
    EXPECT_EQ(stats.currentBytes, 0u);
}

TEST_F(MemoryHookTest, TheMaskChoosesWhichTypesReachTheHooks)
{
    Install(kMemorySampleData);
    Start();
    MakeRamp(100);
    EXPECT_EQ(s_Hooks.byType[kMemorySampleData], 1);
    EXPECT_GT(s_Hooks.byType[kMemoryNormal], 0) << "normal memory always reaches the hooks";
    // count() asks without adding an entry, whereas byType[...] would insert a zero for a type
    // that never came through.
    EXPECT_EQ(s_Hooks.byType.count(kMemoryDspBuffer), 0u) << "buffers went to the default allocator";
}

TEST_F(MemoryHookTest, HooksChangeOnlyWhileTheKitHoldsNoMemory)
{
    // An allocation hook without its matching free hook is refused, and so is a fixed pool below.
    // Both calls are made before Start, so neither refusal comes from memory already in use.
    EXPECT_EQ(Memory_Initialize(nullptr, 0, CountingAlloc, nullptr, nullptr, kMemoryAll), kErrInvalidParam);
    static char pool[64];
    EXPECT_EQ(Memory_Initialize(pool, sizeof(pool), nullptr, nullptr, nullptr, 0), kErrUnsupported);
    Start();
    EXPECT_EQ(Memory_Initialize(nullptr, 0, CountingAlloc, nullptr, CountingFree, kMemoryAll), kErrInitialized);
}

TEST_F(MemoryHookTest, RenderingAHundredBlocksOfThirtyTwoVoicesAllocatesNothing)
{
    Install(kMemoryAll);
    KitOptions options;
    // One block of 1024 frames is as much as the sink is asked to hold, so each turn below reads a
    // block out before the next is rendered.
    options.sinkFrames = 1024;
    Start(options);
    // The sound must loop: a hundred blocks are 102400 output frames and the ramp has 4000, so
    // without a loop the voices would end early and the later blocks would test little.
    Sound* ramp = MakeRamp(4000, 44100, kLoopNormal);
    ChannelGroup* group = nullptr;
    ASSERT_EQ(m_System->createChannelGroup("voices", &group), kOk);
    for (int i = 0; i < 32; ++i)
    {
        Channel* channel = Play(ramp);
        ASSERT_EQ(channel->setChannelGroup(group), kOk);
        // Rates run from 30000 to 45500 Hz (i = 31), so the voices step through the ramp at
        // different speeds.
        ASSERT_EQ(channel->setFrequency(30000.0f + 500.0f * (float)i), kOk);
    }
    std::vector<float> scratch(1024 * 2);
    MemoryStats before;
    Memory_GetStats(&before);
    // Noted after all setup, so what the groups, channels and sound took does not count against
    // the loop.
    int hookAllocations = s_Hooks.allocations;
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(m_System->renderBlocks(1), kOk);
        unsigned int read = 0;
        ASSERT_EQ(m_System->readMemorySink(scratch.data(), 1024, &read), kOk);
        ASSERT_EQ(m_System->update(), kOk);
    }
    MemoryStats after;
    Memory_GetStats(&after);
    EXPECT_EQ(s_Hooks.allocations, hookAllocations);
    EXPECT_EQ(after.allocations, before.allocations);
    // scratch holds the last block read. Without this check, silent blocks would pass the
    // allocation test too.
    EXPECT_NE(scratch[0], 0.0f) << "the voices were heard";
}
// The same gain at any distance, so a channel's place does not decide how loud the rolloff makes
// it.
float HalfRolloff(Channel*, float) { return 0.5f; }

TEST_F(MemoryHookTest, RenderingTheGraphWithUnitsReverbAndPlayedUnitsAllocatesNothing)
{
    Install(kMemoryAll);
    KitOptions options;
    options.sinkFrames = 1024;
    Start(options);
    ASSERT_EQ(m_System->set3DRolloffCallback(HalfRolloff), kOk);
    Sound* ramp = MakeRamp(4000, 44100, kLoopNormal);
    // Each voice gets its own group, lowpass unit and 3D position, with x running from -16 to 15,
    // so the loop below renders 32 separate branches.
    for (int i = 0; i < 32; ++i)
    {
        ChannelGroup* group = nullptr;
        ASSERT_EQ(m_System->createChannelGroup("voice", &group), kOk);
        DSP* lowpass = nullptr;
        ASSERT_EQ(m_System->createDSPByType(kDSPTypeLowpass, &lowpass), kOk);
        ASSERT_EQ(group->addDSP(lowpass, nullptr), kOk);
        Channel* channel = Play(ramp);
        ASSERT_EQ(channel->setChannelGroup(group), kOk);
        ASSERT_EQ(channel->setMode(k3D), kOk);
        const Vector at{(float)i - 16.0f, 0.0f, 3.0f};
        ASSERT_EQ(channel->set3DAttributes(&at, nullptr), kOk);
    }
    ChannelGroup* master = nullptr;
    ASSERT_EQ(m_System->getMasterChannelGroup(&master), kOk);
    TestUnit& unit = NewUnit();
    ASSERT_EQ(master->addDSP(MakeUnit(unit), nullptr), kOk);
    DSP* echo = nullptr;
    ASSERT_EQ(m_System->createDSPByType(kDSPTypeEcho, &echo), kOk);
    ASSERT_EQ(master->addDSP(echo, nullptr), kOk);
    TestUnit& generator = NewUnit();
    generator.ramp = true;
    Channel* played = nullptr;
    ASSERT_EQ(m_System->playDSP(kChannelFree, MakeUnit(generator, "generator", 2), false, &played), kOk);
    // Setting a rate makes the played unit pass through a channel's frequency handling, as a sound
    // does.
    ASSERT_EQ(played->setFrequency(30000.0f), kOk);
    Reverb* zone = nullptr;
    ASSERT_EQ(m_System->createReverb(&zone), kOk);
    ASSERT_EQ(zone->setProperties(&kReverbPresets[kReverbPresetGeneric]), kOk);
    ASSERT_EQ(zone->set3DAttributes(nullptr, 10, 15), kOk);
    std::vector<float> scratch(1024 * 2);
    MemoryStats before;
    Memory_GetStats(&before);
    int hookAllocations = s_Hooks.allocations;
    for (int i = 0; i < 100; ++i)
    {
        ASSERT_EQ(m_System->renderBlocks(1), kOk);
        unsigned int read = 0;
        ASSERT_EQ(m_System->readMemorySink(scratch.data(), 1024, &read), kOk);
        ASSERT_EQ(m_System->update(), kOk);
    }
    MemoryStats after;
    Memory_GetStats(&after);
    EXPECT_EQ(s_Hooks.allocations, hookAllocations);
    EXPECT_EQ(after.allocations, before.allocations);
    // One read per block: nothing was rendered before the loop, so the count is exactly 100. The
    // generator plays at its own rate, so its reads are only required to have happened.
    EXPECT_EQ(unit.reads, 100);
    EXPECT_GT(generator.reads, 0);
    EXPECT_NE(scratch[0], 0.0f) << "the voices were heard";
}
}  // namespace
}  // namespace testing
}  // namespace soundkit
