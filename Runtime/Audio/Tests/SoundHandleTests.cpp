// Sound handles: reference counts, disposal when the last handle goes, disposed handles.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

namespace audiotest
{
namespace
{
// Adds a reader for the reference count to the shared sound-layer fixture, so that the tests below
// can check ownership directly.
class SoundHandleTest : public SoundLayerTest
{
protected:
    // Takes the handle by reference, because passing it by value would copy it and raise the very
    // count being read. The handle must hold an instance: nothing here checks for null.
    static int32_t Count(const SoundHandle& handle) { return handle.GetInstance()->GetSharedData()->GetRefCount(); }
};

// Every row starts from two fresh sounds with a count of 2, runs one operation, and compares the
// counts while scratch is alive and again after it has gone.
TEST_F(SoundHandleTest, CopiesAssignmentsAndReleasesKeepTheCountRight)
{
    struct Case
    {
        const char* what;
        // Works on (a, b), two handles of two sounds; answers through the last two.
        std::function<void(SoundHandle& a, SoundHandle& b, SoundHandle& scratch)> act;
        // The resting count of 2, plus one if scratch holds a: "copy" gives 2 + 1 = 3, "release"
        // goes 2, 3, 2.
        int32_t countA;  // after act, with a, b and scratch alive
        int32_t countB;
        bool scratchIsA;
    };
    // In the "copy" row the temporary handle is gone when the statement ends, so scratch alone
    // accounts for the third reference.
    const Case cases[] = {
        {"copy", [](SoundHandle& a, SoundHandle&, SoundHandle& scratch) { scratch = SoundHandle(a); }, 3, 2, true},
        {"assign the same", [](SoundHandle& a, SoundHandle&, SoundHandle& scratch) { scratch = a; scratch = a; }, 3, 2, true},
        {"assign another",
         [](SoundHandle& a, SoundHandle& b, SoundHandle& scratch) {
             // Taking b first makes the next assignment replace a held sound. b goes 2, 3, 2 and a
             // goes 2, 3, so a countB of 3 would mean the old reference was kept.
             scratch = b;
             scratch = a;
         },
         3, 2, true},
        {"release", [](SoundHandle& a, SoundHandle&, SoundHandle& scratch) { scratch = a; scratch.Release(); }, 2, 2, false},
        {"release an empty handle", [](SoundHandle&, SoundHandle&, SoundHandle& scratch) { scratch.Release(); }, 2, 2, false},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        SoundHandle a = MemorySound(64);
        SoundHandle b = MemorySound(64);
        ASSERT_FALSE(a.IsNull());
        // The instance's own reference and a's.
        ASSERT_EQ(Count(a), 2);
        {
            // The inner scope ends scratch's life before the counts are read again below.
            SoundHandle scratch;
            c.act(a, b, scratch);
            EXPECT_EQ(Count(a), c.countA);
            EXPECT_EQ(Count(b), c.countB);
            // An empty scratch must not count as sharing a's block, so the two release rows expect
            // false here and null on the next line.
            EXPECT_EQ(scratch.SharesBlockWith(a), c.scratchIsA);
            EXPECT_EQ(scratch.IsNull(), !c.scratchIsA);
        }
        EXPECT_EQ(Count(a), 2) << "every reference taken was given back";
        EXPECT_EQ(Count(b), 2);
        // Disposal takes effect in an update, so a reference given back once too often would show
        // here as a lost sound.
        m_Manager->Update();
        EXPECT_FALSE(a.IsNull()) << "a sound that is still held stays";
    }
}

TEST_F(SoundHandleTest, DroppingTheLastHandleOfALoadedSoundDisposesItInTheNextUpdate)
{
    SoundHandle handle = MemorySound(64);
    ASSERT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoaded);
    // Both raw pointers are taken before the release, since the emptied handle can no longer lead
    // to them.
    SoundHandle::Instance* instance = handle.GetInstance();
    soundkit::Sound* sound = KitSoundOf(handle);
    handle.Release();
    // An assertion, so that the instance is not read below if the release already destroyed the
    // sound. The flag has to be checked before the update for the same reason.
    ASSERT_TRUE(KitSoundAlive(sound)) << "destroyed by the update, not by the release";
    EXPECT_TRUE(instance->m_Disposed);
    m_Manager->Update();
    EXPECT_FALSE(KitSoundAlive(sound));
}

// The counterpart of the test above: a release during the open does not mark the sound disposed,
// and finishing the load does not do so later.
TEST_F(SoundHandleTest, DroppingTheLastHandleWhileOpeningKeepsTheSoundAfterTheLoad)
{
    SoundHandle handle = HeldSound(64);
    ASSERT_EQ(handle->GetLoadState(), SoundHandle::kLoadStateLoadingContainer);
    SoundHandle::Instance* instance = handle.GetInstance();
    soundkit::Sound* sound = KitSoundOf(handle);
    handle.Release();
    // This update runs with no handle left and the open still pending, which is the moment the
    // sound could be dropped too early.
    m_Manager->Update();
    FinishOpen(sound);
    // One update can pick up the finished open; the further ones show that no later pass disposes
    // the sound.
    for (int frame = 0; frame < 3; ++frame)
        m_Manager->Update();
    ASSERT_TRUE(KitSoundAlive(sound));
    EXPECT_EQ(instance->m_LoadState, SoundHandle::kLoadStateLoaded);
    EXPECT_FALSE(instance->m_Disposed) << "it stays in the loaded list until its clip or the manager goes";
}

TEST_F(SoundHandleTest, ADisposedHandleReadsEmptyAndPlaysNothingQuietly)
{
    SoundHandle handle = MemorySound(64);
    SoundHandle copy = handle;
    // Disposal acts on the instance and not on one handle, so the untouched copy reads null as
    // well.
    handle.GetInstance()->Dispose();
    EXPECT_TRUE(handle.IsNull());
    EXPECT_TRUE(copy.IsNull());
    // The arrow operator yields null here, so callers have to test the handle before they go
    // through it.
    EXPECT_EQ(handle.operator->(), nullptr);
    LogRecorder log;
    EXPECT_TRUE(handle.CreateChannel(false).IsNull());
    EXPECT_TRUE(log.Entries().empty());
    // Checked again after the update, because a handle may outlive the destruction of its sound.
    m_Manager->Update();
    EXPECT_TRUE(copy.IsNull());
}

TEST_F(SoundHandleTest, PlayingAnInstanceWaitingForDestructionLogsAnError)
{
    SoundHandle handle = MemorySound(64);
    // Goes straight to the manager instead of through the instance's Dispose as in the test above;
    // playing then logs an error where that one stayed quiet.
    m_Manager->DisposeSound(handle.GetInstance());
    LogRecorder log;
    EXPECT_TRUE(handle.CreateChannel(false).IsNull());
    const std::vector<LogRecorder::Entry> entries = log.Entries();
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].message, "Error: Trying to play disposed sound!\n");
    // The mode is a set of bits, so it is masked first and further bits may be set.
    EXPECT_EQ(entries[0].mode & kLogModeError, kLogModeError);
}

TEST_F(SoundHandleTest, UserDataTagsAreTheCrcOfTheirTexts)
{
    // A callback trusts user data only by its tag; the two types' tags differ.
    SoundHandle handle = MemorySound(64);
    SoundHandle::Instance* instance = handle.GetInstance();
    // The tag depends on every character of this text, the type name included, so the literal must
    // follow if the type is renamed.
    EXPECT_EQ(instance->m_UserData.m_Tag,
              SoundUserDataTag("static const char *SoundUserDataGeneric::GetUserDataString() [T = SoundHandle::Instance]"));
    // OwnerOf gives back the owner when the tag is that of its own type, and null for the other
    // type.
    EXPECT_EQ(SoundUserDataGeneric<SoundHandle::Instance>::OwnerOf(&instance->m_UserData), instance);
    EXPECT_EQ(SoundUserDataGeneric<SoundChannelInstance>::OwnerOf(&instance->m_UserData), nullptr);
    void* stored = nullptr;
    ASSERT_EQ(instance->m_Sound->getUserData(&stored), soundkit::kOk);
    EXPECT_EQ(stored, &instance->m_UserData) << "the kit sound carries it";
    // The standard CRC-32 of "123456789".
    EXPECT_EQ(SoundUserDataTag("123456789"), 0xCBF43926u);
}
}  // namespace
}  // namespace audiotest
