// The process-wide map from texture id to the back end's texture object.
#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/TextureIdMap.h"

namespace texture_id_map_tests
{

namespace
{
    // Turns a number into a pointer that serves purely as a value to compare. Nothing in these
    // tests dereferences it, so it need not point at real memory.
    void* Object(intptr_t value)
    {
        return reinterpret_cast<void*>(value);
    }

    // Gives each test a fresh map and removes it afterwards, because the map is process-wide and
    // would otherwise carry entries into the next test.
    class TextureIdMapTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // A fatal failure in SetUp makes the framework skip the test body, so a map left
            // behind by something else is not mistaken for this test's own.
            ASSERT_EQ(g_TextureIdMap, nullptr) << "no device is up in these tests";
            TextureIdMap::Initialize();
        }
        void TearDown() override { TextureIdMap::Uninitialize(); }
    };
}

TEST_F(TextureIdMapTest, FindAnswersTheLatestValueUntilRemoved)
{
    EXPECT_EQ(TextureIdMap::Find(5), nullptr);
    TextureIdMap::Update(5, Object(0x100));
    EXPECT_EQ(TextureIdMap::Find(5), Object(0x100));
    TextureIdMap::Update(5, Object(0x200));
    EXPECT_EQ(TextureIdMap::Find(5), Object(0x200));
    // Updating an id that is already present replaces its value; a count of 2 would mean a
    // duplicate entry.
    EXPECT_EQ(TextureIdMap::Count(), 1);
    TextureIdMap::Remove(5);
    EXPECT_EQ(TextureIdMap::Find(5), nullptr);
    EXPECT_EQ(TextureIdMap::Count(), 0);
}

TEST_F(TextureIdMapTest, RemovingAnAbsentIdChangesNothing)
{
    TextureIdMap::Update(1, Object(0x10));
    TextureIdMap::Update(2, Object(0x20));
    TextureIdMap::Remove(3);
    // -1 and -2 are the table's own marker ids, so removing them must not disturb its bookkeeping
    // or the count.
    TextureIdMap::Remove(-1);
    TextureIdMap::Remove(-2);
    EXPECT_EQ(TextureIdMap::Count(), 2);
    EXPECT_EQ(TextureIdMap::Find(1), Object(0x10));
    EXPECT_EQ(TextureIdMap::Find(2), Object(0x20));
}

TEST_F(TextureIdMapTest, TheTablesMarkerIdsAreRefused)
{
    for (TextureID reserved : {-1, -2})
    {
        // Declared inside the loop so that each id is checked against its own single message.
        threads_test::LogCapture log;
        TextureIdMap::Update(reserved, Object(0x30));
        EXPECT_EQ(log.Messages(),
                  std::vector<std::string>{"TextureIdMap: texture id " + std::to_string(reserved) + " cannot be stored"});
        EXPECT_EQ(TextureIdMap::Find(reserved), nullptr);
    }
    EXPECT_EQ(TextureIdMap::Count(), 0);
    TextureIdMap::Update(-3, Object(0x40));
    EXPECT_EQ(TextureIdMap::Find(-3), Object(0x40)) << "other negative ids are ordinary keys";
}

TEST_F(TextureIdMapTest, ARandomSoakKeepsEveryRemainingIdFindable)
{
    // The fixed seed makes the generator produce the same numbers every run, so a failure can be
    // repeated.
    std::mt19937 random(70);
    std::uniform_int_distribution<int> ids(1, 5000);
    std::unordered_map<TextureID, intptr_t> expected;
    for (int step = 0; step < 100000; ++step)
    {
        const TextureID id = ids(random);
        // About one step in three removes. With 100000 steps over 5000 ids, an id is touched some
        // 20 times, which mixes insertion, replacement, removal and reinsertion.
        if (random() % 3 == 0)
        {
            TextureIdMap::Remove(id);
            expected.erase(id);
        }
        else
        {
            // Starts at 1 because a stored value of 0 would be a null pointer, the same answer
            // Find gives for an absent id.
            const intptr_t value = step + 1;
            TextureIdMap::Update(id, Object(value));
            expected[id] = value;
        }
    }
    EXPECT_EQ(TextureIdMap::Count(), (int)expected.size());
    // Walks the whole id range, not just the expected entries, so a removed id that is still
    // findable fails too.
    for (TextureID id = 1; id <= 5000; ++id)
    {
        auto it = expected.find(id);
        ASSERT_EQ(TextureIdMap::Find(id), it != expected.end() ? Object(it->second) : nullptr) << id;
    }
}

TEST_F(TextureIdMapTest, ReadersAndWritersShareTheMap)
{
    threads_test::Watchdog watchdog("ReadersAndWritersShareTheMap", threads_test::kStressSeconds);
    // Ids 1..100 always map to id * 16; writers churn 1000..1999 beside them.
    for (TextureID id = 1; id <= 100; ++id)
        TextureIdMap::Update(id, Object(id * 16));
    // Readers only raise this flag; the check itself runs on the main thread after the joins.
    std::atomic<bool> wrong{false};
    std::vector<std::thread> threads;
    for (int w = 0; w < 2; ++w)
    {
        threads.emplace_back([w] {
            for (int i = 0; i < 20000; ++i)
            {
                // Stays within 1000 to 1999, clear of the readers' ids. For i = 3 the first writer
                // picks 1021 and the second 1521. As 7 and 1000 share no factor, a writer covers
                // the whole range in 1000 steps.
                const TextureID id = 1000 + (i * 7 + w * 500) % 1000;
                if (i % 2 == 0)
                    TextureIdMap::Update(id, Object(id));
                else
                    TextureIdMap::Remove(id);
            }
        });
    }
    for (int r = 0; r < 2; ++r)
    {
        threads.emplace_back([&wrong] {
            for (int i = 0; i < 20000; ++i)
            {
                const TextureID id = 1 + i % 100;
                // The ids 1 to 100 are never changed once the threads start, so any other answer
                // means a writer's work on neighbouring entries leaked into a lookup.
                if (TextureIdMap::Find(id) != Object(id * 16))
                    wrong.store(true);
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_FALSE(wrong.load());
    // With all threads joined, a lock word of zero shows that every acquisition was matched by a
    // release.
    EXPECT_EQ(g_TextureIdMapLock.GetWord(), 0u);
}

TEST_F(TextureIdMapTest, TheDeviceRegistersNativeTexturesInTheMap)
{
    GfxDeviceNull device;
    device.RegisterNativeTexture(12, 0xABC0, 2);
    EXPECT_EQ(TextureIdMap::Find(12), Object(0xABC0));
    device.UnregisterNativeTexture(12);
    EXPECT_EQ(TextureIdMap::Find(12), nullptr);
}

// Uses TEST and not the fixture, since it must begin with no map and manage the map's life itself.
TEST(TextureIdMapLife, WithoutAMapNothingIsStored)
{
    ASSERT_EQ(g_TextureIdMap, nullptr);
    EXPECT_EQ(TextureIdMap::Find(1), nullptr);
    threads_test::LogCapture log;
    TextureIdMap::Update(1, Object(0x10));
    EXPECT_EQ(log.Messages().size(), 1u);
    // Both calls must be harmless while there is no map.
    TextureIdMap::Remove(1);
    TextureIdMap::Uninitialize();

    TextureIdMap::Initialize();
    // Remembers the address, so the second Initialize can be shown to keep the same map and its
    // entry, not build an empty one.
    TextureIdMapStorage* map = g_TextureIdMap;
    TextureIdMap::Update(1, Object(0x10));
    TextureIdMap::Initialize();
    EXPECT_EQ(g_TextureIdMap, map) << "a second initialisation keeps the map";
    EXPECT_EQ(TextureIdMap::Find(1), Object(0x10));
    TextureIdMap::Uninitialize();
    EXPECT_EQ(g_TextureIdMap, nullptr);
    EXPECT_EQ(TextureIdMap::Find(1), nullptr);
}

}  // namespace texture_id_map_tests
