/*
 * Tests a hash table that remembers collision results per grid cell and main direction of
 * movement. A position is reduced to an integer cell and a direction to one of six codes; both go
 * into a 64-bit key, through which Insert and Lookup meet. The tests take these steps one by one,
 * then check replacement, misses, growth and the one reserved key.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include "Runtime/Core/Utilities/CityHash.h"
#include "Runtime/Core/Utilities/CollisionCache.h"

namespace collision_cache_tests
{

namespace
{
    struct CellCase
    {
        Vector3f position;
        float size;
        int32_t x, y, z;
    };

    const float kNaN = std::numeric_limits<float>::quiet_NaN();

    // Lookup outputs start as a marker so that an untouched output can be told apart.
    struct Outputs
    {
        Vector3f normal{-7, -7, -7};
        Vector3f point{-7, -7, -7};
        int32_t collider = -7;
        int32_t rigidbody = -7;

        bool Lookup(const CollisionCache& cache, const Vector3f& p, const Vector3f& d, float s = 1.0f)
        {
            return cache.Lookup(p, d, normal, point, collider, rigidbody, s);
        }
        bool Untouched() const
        {
            // Holds only as long as the test stores no -7 itself, since writing the marker value
            // would look like no write.
            return normal == Vector3f(-7, -7, -7) && point == Vector3f(-7, -7, -7) && collider == -7 && rigidbody == -7;
        }
    };
}

TEST(CollisionCache, CellsAreFlooredQuotientsFourTimesTallerAlongY)
{
    // The y size is 4 times the cell size: 3.9 / 4 = 0.975 floors to 0, and -0.5 / (4 * 0.5) =
    // -0.25 floors to -1. Quotients beyond int32_t saturate and NaN gives 0, cases in which a
    // plain cast would be undefined.
    const CellCase cases[] = {
        {Vector3f(-0.1f, 3.9f, 0.0f), 1.0f, -1, 0, 0},
        {Vector3f(0.0f, 4.0f, 0.0f), 1.0f, 0, 1, 0},
        {Vector3f(2.5f, -0.5f, -2.0f), 0.5f, 5, -1, -4},
        {Vector3f(kNaN, 1.0f, kNaN), 1.0f, 0, 0, 0},
        {Vector3f(1e30f, -1e30f, 3.0f), 1.0f, INT32_MAX, INT32_MIN, 3},
        {Vector3f(-1e30f, 1e30f, -3.0f), 2.0f, INT32_MIN, INT32_MAX, -2},
        {Vector3f(1.0f, 0.0f, -1.0f), 0.0f, INT32_MAX, 0, INT32_MIN},  // 0 / 0 is NaN
    };
    for (const CellCase& c : cases)
    {
        int32_t cell[3];
        CollisionCache::ComputeCell(c.position, c.size, cell);
        EXPECT_EQ(cell[0], c.x) << c.position.x << " / " << c.size;
        EXPECT_EQ(cell[1], c.y) << c.position.y << " / (4 * " << c.size << ")";
        EXPECT_EQ(cell[2], c.z) << c.position.z << " / " << c.size;
    }
}

TEST(CollisionCache, AxisCodeIsTheDominantAxisAndItsSign)
{
    // The code is twice the axis index, plus 1 unless the component is above 0. Sizes are compared
    // without sign and ties go to the earlier axis: (-2, 2, 0) picks x and gives 1, (0, 1, 1)
    // picks y and gives 2. The zero vector picks x and gives 1.
    const struct
    {
        Vector3f direction;
        uint32_t code;
    } cases[] = {
        {Vector3f(1, 1, 0), 0},  {Vector3f(1, 0.5f, 0), 0}, {Vector3f(0, 0, 0), 1},  {Vector3f(0, 1, 1), 2},
        {Vector3f(-2, 2, 0), 1}, {Vector3f(0, 0, -3), 5},   {Vector3f(0, -2, 1), 3}, {Vector3f(0, 1, 3), 4},
        {Vector3f(kNaN, 0, 0), 3},  // every comparison with NaN is false
    };
    for (const auto& c : cases)
        EXPECT_EQ(CollisionCache::ComputeAxisCode(c.direction), c.code)
            << c.direction.x << ", " << c.direction.y << ", " << c.direction.z;
}

TEST(CollisionCache, KeyIsCityHashOfTheLittleEndianCellXorTheCode)
{
    // Cell (1, -1, 258) written out by hand.
    const uint8_t bytes[12] = {1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 2, 1, 0, 0};
    // y = -0.5 is divided by 4 and floors to -1, hence four 0xff bytes; 258 is 2 + 1 * 256. The
    // direction -z has code 5, which changes only the low three bits of the hash.
    const uint64_t key = CollisionCache::ComputeKey(Vector3f(1.5f, -0.5f, 258.0f), Vector3f(0, 0, -1), 1.0f);
    EXPECT_EQ(key, CityHash64(bytes, sizeof(bytes)) ^ 5u);
}

TEST(CollisionCache, InsertReplacesTheWholeValueOfAPresentKey)
{
    CollisionCache cache;
    EXPECT_EQ(cache.GetBucketCount(), 32u);
    const Vector3f p(0.2f, 0.3f, 0.4f), d(0, -1, 0);
    EXPECT_TRUE(cache.Insert(p, d, Vector3f(0, 1, 0), Vector3f(1, 2, 3), 10, 11, 1.0f));
    // Another position in the same cell, moving the same way: the same entry.
    EXPECT_TRUE(cache.Insert(Vector3f(0.9f, 3.9f, 0.1f), Vector3f(0.1f, -5, 0), Vector3f(1, 0, 0), Vector3f(4, 5, 6), 20, 21, 1.0f));
    // Insert returned true both times, so its result doesn't tell a new entry from a replaced one;
    // the count does.
    EXPECT_EQ(cache.GetEntryCount(), 1u);

    Outputs out;
    ASSERT_TRUE(out.Lookup(cache, p, d));
    EXPECT_EQ(out.normal, Vector3f(1, 0, 0));
    EXPECT_EQ(out.point, Vector3f(4, 5, 6));
    EXPECT_EQ(out.collider, 20);
    EXPECT_EQ(out.rigidbody, 21);
}

TEST(CollisionCache, DirectionsAndCellsSeparateEntries)
{
    CollisionCache cache;
    const Vector3f p(0.5f, 0.5f, 0.5f);
    const Vector3f directions[] = {Vector3f(1, 0, 0), Vector3f(-1, 0, 0), Vector3f(0, 1, 0),
                                   Vector3f(0, -1, 0), Vector3f(0, 0, 1), Vector3f(0, 0, -1)};
    for (int i = 0; i < 6; ++i)
        cache.Insert(p, directions[i], Vector3f(0, 0, 0), Vector3f(0, 0, 0), i, i, 1.0f);
    cache.Insert(Vector3f(1.5f, 0.5f, 0.5f), directions[0], Vector3f(0, 0, 0), Vector3f(0, 0, 0), 100, 100, 1.0f);
    EXPECT_EQ(cache.GetEntryCount(), 7u);

    for (int i = 0; i < 6; ++i)
    {
        Outputs out;
        ASSERT_TRUE(out.Lookup(cache, p, directions[i]));
        EXPECT_EQ(out.collider, i);
    }
    Outputs other;
    ASSERT_TRUE(other.Lookup(cache, Vector3f(1.5f, 0.5f, 0.5f), directions[0]));
    EXPECT_EQ(other.collider, 100);
    // Only the cell counts: in a grid twice as coarse that position lies in cell (0, 0, 0).
    Outputs coarse;
    // 1.5 / 2 floors to 0, so this finds the entry stored for the first direction with size 1. The
    // size is not part of the key, so a cache that mixes sizes can return results from other
    // places.
    ASSERT_TRUE(coarse.Lookup(cache, Vector3f(1.5f, 0.5f, 0.5f), directions[0], 2.0f));
    EXPECT_EQ(coarse.collider, 0);
}

TEST(CollisionCache, AMissWritesNothing)
{
    CollisionCache cache;
    Outputs empty;
    EXPECT_FALSE(empty.Lookup(cache, Vector3f(0, 0, 0), Vector3f(1, 0, 0)));
    EXPECT_TRUE(empty.Untouched());

    cache.Insert(Vector3f(0, 0, 0), Vector3f(1, 0, 0), Vector3f(0, 1, 0), Vector3f(0, 0, 0), 1, 2, 1.0f);
    Outputs miss;
    // Same cell, opposite direction: code 1 instead of 0, so the key differs.
    EXPECT_FALSE(miss.Lookup(cache, Vector3f(0, 0, 0), Vector3f(-1, 0, 0)));
    EXPECT_TRUE(miss.Untouched());
}

TEST(CollisionCache, TheSeventeenthKeyGrowsTheTableAndEveryEntryIsKept)
{
    CollisionCache cache;
    for (int i = 0; i < 17; ++i)
    {
        // The check runs before the insert, so 16 entries still fit in 32 buckets and the 17th,
        // past half full, doubles them.
        EXPECT_EQ(cache.GetBucketCount(), 32u) << "before key " << i + 1;
        cache.Insert(Vector3f(static_cast<float>(i), 0, 0), Vector3f(1, 0, 0), Vector3f(0, 0, 1), Vector3f(i, 0, 0), i, -i, 1.0f);
    }
    EXPECT_EQ(cache.GetEntryCount(), 17u);
    EXPECT_EQ(cache.GetBucketCount(), 64u);
    for (int i = 0; i < 17; ++i)
    {
        Outputs out;
        ASSERT_TRUE(out.Lookup(cache, Vector3f(i + 0.5f, 0, 0), Vector3f(2, 0, 0))) << i;
        EXPECT_EQ(out.point, Vector3f(i, 0, 0));
        EXPECT_EQ(out.collider, i);
        EXPECT_EQ(out.rigidbody, -i);
    }
}

TEST(CollisionCache, AKeyEqualToTheEmptyKeyIsNotCached)
{
    EXPECT_EQ(CollisionCache::kDefaultEmptyKey, 0xFFFFFFFFFFFFFFFFull);
    // Such a key is too rare to find, so the cache is made with a real key as its empty key.
    const Vector3f p(3, 4, 5), d(0, 1, 0);
    CollisionCache cache(CollisionCache::ComputeKey(p, d, 1.0f));
    EXPECT_TRUE(cache.Insert(p, d, Vector3f(0, 1, 0), Vector3f(3, 4, 5), 1, 1, 1.0f));
    // Insert reports true here with nothing stored, so true is no proof that a later lookup will
    // hit.
    EXPECT_EQ(cache.GetEntryCount(), 0u);
    Outputs out;
    EXPECT_FALSE(out.Lookup(cache, p, d));
    EXPECT_TRUE(out.Untouched());

    // Other keys are unaffected.
    EXPECT_TRUE(cache.Insert(p, Vector3f(0, -1, 0), Vector3f(0, 1, 0), Vector3f(3, 4, 5), 2, 2, 1.0f));
    EXPECT_TRUE(out.Lookup(cache, p, Vector3f(0, -1, 0)));
    EXPECT_EQ(out.collider, 2);
}

}  // namespace collision_cache_tests
