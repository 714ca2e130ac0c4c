// The instance-ID table: hashing, sizing, the reserved keys and walking by position.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/Object.h"

namespace instance_id_table_tests
{

namespace
{
    // Distinct addresses the table stores and hands back; never dereferenced.
    Object* FakeObject(int n)
    {
        // Distinct for n from 0 to 4095; 4096 wraps round to the address of 0. The reserve test
        // goes past that with 5010 entries, but those beyond the first 10 are erased and later
        // expected to be absent, so shared addresses there change no result. n must not be
        // negative, as the remainder would be negative too.
        static char storage[4096];
        return reinterpret_cast<Object*>(&storage[n % 4096]);
    }
}

TEST(InstanceIDTable, JenkinsHashOfKnownKeys)
{
    // Pins exact results, so a changed mixing step shows here even where lookups would still agree
    // with insertions.
    EXPECT_EQ(0x6b4ed927u, JenkinsIntHash32(0));
    EXPECT_EQ(0xb48681b6u, JenkinsIntHash32(1));
}

// The process table is made the same way; that it starts so is checked by a scenario, as
// any earlier test's erasing lets it shrink.
TEST(InstanceIDTable, DefaultSizeIs131072Buckets)
{
    InstanceIDTable table(kMemBaseObject);
    EXPECT_EQ(131072u, table.BucketCount());
    // The second argument is not the bucket count: 131072 gives 524288 buckets, four times as
    // many, and the tests below pass 0 to start from 32.
    InstanceIDTable twice(kMemBaseObject, 131072);
    EXPECT_EQ(524288u, twice.BucketCount());
}

TEST(InstanceIDTable, GrowsBeyondHalfFullAndShrinksAfterErasing)
{
    InstanceIDTable table(kMemBaseObject, 0);
    EXPECT_EQ(32u, table.BucketCount());
    // Sixteen even keys, -12 down to -42, fill exactly half of the 32 buckets; the seventeenth
    // entry is the first to exceed half and doubles them.
    for (int i = 1; i <= 16; ++i)
        ASSERT_TRUE(table.Insert(-2 * i - 10, FakeObject(i)));
    EXPECT_EQ(32u, table.BucketCount()) << "16 of 32 is not more than half";
    ASSERT_TRUE(table.Insert(-100, FakeObject(17)));
    EXPECT_EQ(64u, table.BucketCount());

    // 17 entries in 64 buckets; down to 5, then the next insertion rebuilds smaller.
    for (int i = 1; i <= 12; ++i)
        ASSERT_TRUE(table.Erase(-2 * i - 10));
    EXPECT_EQ(64u, table.BucketCount()) << "erasing alone never rebuilds";
    ASSERT_TRUE(table.Insert(-200, FakeObject(18)));
    EXPECT_EQ(32u, table.BucketCount());
    EXPECT_EQ(6u, table.Size());
    // The survivors: -36 to -42 from i = 13 to 16, which the erasing loop did not reach, then -100
    // and -200. They have been through both rebuilds, except -200, whose insertion caused the
    // second.
    for (int id : {-36, -38, -40, -42, -100, -200})
        EXPECT_NE(nullptr, table.Lookup(id)) << id;
}

// After a reserve the insertions it made room for never rebuild the buckets, whether the
// table is new, full of erased entries (which the reserve's rebuild drops) or holding live
// ones; every entry is found afterwards.
TEST(InstanceIDTable, InsertionsAReserveMadeRoomForNeverRebuild)
{
    struct Case
    {
        const char* name;
        int liveBefore;    // entries kept
        int erasedBefore;  // entries inserted and erased first
        int reserved;
    };
    const Case cases[] = {
        {"new table", 0, 0, 1000},
        {"after erasing most", 10, 5000, 3000},
        {"live entries and erased ones", 400, 400, 2000},
        {"room already", 5, 0, 10},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        InstanceIDTable table(kMemBaseObject, 0);
        // Keys here are positive and even, while those inserted after the reserve are negative, so
        // the two groups cannot collide and each insertion must succeed.
        for (int i = 0; i < c.liveBefore + c.erasedBefore; ++i)
            ASSERT_TRUE(table.Insert(2 * i + 2, FakeObject(i)));
        for (int i = c.liveBefore; i < c.liveBefore + c.erasedBefore; ++i)
            ASSERT_TRUE(table.Erase(2 * i + 2));
        auto walk = [&] {
            size_t walked = 0;
            // Begin gives the first live bucket. The step starts at p + 1 because SkipEmptyBuckets
            // answers p itself when that bucket is live, and the loop would then stay in place.
            for (InstanceIDTable::Position p = table.Begin(); p != table.End(); p = table.SkipEmptyBuckets(p + 1))
            {
                EXPECT_NE(table.GetObjectAt(p), nullptr);
                ++walked;
            }
            return walked;
        };
        table.Reserve((size_t)c.reserved);
        EXPECT_EQ(walk(), (size_t)c.liveBefore) << "the cached buckets follow the rebuild";
        // Read after the reserve, which may rebuild; from here on the count must stay fixed.
        const size_t buckets = table.BucketCount();
        // Erased entries are left out of the sum. With 400 live and 2000 reserved it asks for at
        // least 4800 buckets; with 5 and 10 it asks for 30, which the initial 32 already meet.
        EXPECT_GE(buckets, 2u * (size_t)(c.liveBefore + c.reserved)) << "at most half full after the insertions";
        for (int i = 0; i < c.reserved; ++i)
        {
            ASSERT_TRUE(table.Insert(-2 * i - 10, FakeObject(i + 7)));
            // Compared after every insertion, so a rebuild is caught at the entry that caused it.
            ASSERT_EQ(table.BucketCount(), buckets) << "insertion " << i;
        }
        EXPECT_EQ(table.Size(), (size_t)(c.liveBefore + c.reserved));
        for (int i = 0; i < c.liveBefore; ++i)
            EXPECT_EQ(table.Lookup(2 * i + 2), FakeObject(i)) << i;
        // Samples every 97th erased key; 5000 of them take 52 lookups.
        for (int i = c.liveBefore; i < c.liveBefore + c.erasedBefore; i += 97)
            EXPECT_EQ(table.Lookup(2 * i + 2), nullptr) << i;
        for (int i = 0; i < c.reserved; ++i)
            ASSERT_EQ(table.Lookup(-2 * i - 10), FakeObject(i + 7)) << i;
        EXPECT_EQ(walk(), table.Size());
    }
}

TEST(InstanceIDTable, InsertKeepsAnExistingEntry)
{
    InstanceIDTable table(kMemBaseObject, 0);
    EXPECT_TRUE(table.Insert(-12, FakeObject(1)));
    // A second insertion under the same ID reports false and leaves the first pointer in place; it
    // does not overwrite.
    EXPECT_FALSE(table.Insert(-12, FakeObject(2)));
    EXPECT_EQ(FakeObject(1), table.Lookup(-12));
    EXPECT_EQ(1u, table.Size());
}

TEST(InstanceIDTable, ReservedKeysAreNeverEntries)
{
    InstanceIDTable table(kMemBaseObject, 0);
    EXPECT_FALSE(table.Insert(InstanceIDTable::kEmptyKey, FakeObject(1)));
    EXPECT_FALSE(table.Insert(InstanceIDTable::kDeletedKey, FakeObject(1)));
    EXPECT_EQ(0u, table.Size());
    EXPECT_EQ(nullptr, table.Lookup(InstanceIDTable::kEmptyKey));
    EXPECT_EQ(table.End(), table.Find(InstanceIDTable::kDeletedKey));
    EXPECT_FALSE(table.Erase(InstanceIDTable::kDeletedKey));
}

TEST(InstanceIDTable, FindGivesTheBucketOrTheEnd)
{
    InstanceIDTable table(kMemBaseObject, 0);
    EXPECT_EQ(table.End(), table.Find(-12)) << "empty table";
    // On an empty table Begin equals End, so a walking loop runs no step.
    EXPECT_EQ(table.End(), table.Begin());

    table.Insert(-12, FakeObject(1));
    table.Insert(8, FakeObject(2));
    InstanceIDTable::Position p = table.Find(8);
    ASSERT_NE(table.End(), p);
    EXPECT_EQ(p, table.SkipEmptyBuckets(p)) << "a hit is a live bucket";
    EXPECT_EQ(8, table.GetInstanceIDAt(p));
    EXPECT_EQ(FakeObject(2), table.GetObjectAt(p));

    EXPECT_EQ(table.End(), table.Find(-14));
    table.Erase(8);
    EXPECT_EQ(table.End(), table.Find(8)) << "an erased ID is absent";
}

TEST(InstanceIDTable, WalkVisitsEveryLiveEntryOnceInBucketOrder)
{
    InstanceIDTable table(kMemBaseObject, 0);
    std::set<int> expected;
    for (int i = 0; i < 100; ++i)
    {
        table.Insert(-12 - 2 * i, FakeObject(i));
        expected.insert(-12 - 2 * i);
    }
    // Erases i = 0, 3, ... 99, which is 34 of the 100 entries, so the walk has gaps to skip and 66
    // entries to find.
    for (int i = 0; i < 100; i += 3)
    {
        table.Erase(-12 - 2 * i);
        expected.erase(-12 - 2 * i);
    }

    std::set<int> seen;
    InstanceIDTable::Position previous = 0;
    // Position 0 may itself be a live bucket, so the first visit is exempt from the strict
    // ordering check.
    bool first = true;
    for (InstanceIDTable::Position p = table.Begin(); p != table.End(); p = table.SkipEmptyBuckets(p + 1))
    {
        EXPECT_TRUE(first || p > previous);
        // The set's insert reports false for an ID already seen, which exposes a double visit; the
        // final comparison of sets exposes missed or erased entries.
        EXPECT_TRUE(seen.insert(table.GetInstanceIDAt(p)).second);
        EXPECT_EQ(p, table.Find(table.GetInstanceIDAt(p)));
        previous = p;
        first = false;
    }
    EXPECT_EQ(expected, seen);
}

}  // namespace instance_id_table_tests
