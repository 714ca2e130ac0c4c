// The render loops' sort routine on the usual hard inputs, and the forward, motion-vector
// and render-object orders on small hand-made object lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string.h>
#include <vector>

#include "Runtime/Camera/RenderLoops/RenderLoop.h"
#include "Runtime/Camera/RenderLoops/RenderSort.h"
#include "Runtime/Camera/RenderNode.h"

namespace render_sort_tests
{

namespace
{
    // kPatternCount must stay last: the tests loop from 0 up to it, and it also sizes the walk
    // through the names below.
    enum Pattern { kRandom, kSorted, kReversed, kAllEqual, kOrganPipe, kMedianOfThreeKiller, kPatternCount };
    // Indexed by Pattern when a check fails, so a new pattern needs its name at the same position
    // here.
    const char* const kPatternNames[] = {"random", "sorted", "reversed", "all equal", "organ pipe", "median-of-3 killer"};

    // Builds n integers that depend only on the arguments, so a failure can be repeated. Only
    // kRandom draws from the seeded generator, and n = 0 gives an empty vector.
    std::vector<int> MakeInput(Pattern pattern, int n, unsigned seed)
    {
        std::vector<int> v((size_t)n);
        std::mt19937 random(seed);
        for (int i = 0; i < n; ++i)
        {
            switch (pattern)
            {
                // The values stay below 1000, so the 10000-element input must contain many
                // duplicates and the sort meets equal keys in random order too.
                case kRandom: v[(size_t)i] = (int)(random() % 1000); break;
                case kSorted: v[(size_t)i] = i; break;
                case kReversed: v[(size_t)i] = n - i; break;
                case kAllEqual: v[(size_t)i] = 7; break;
                // Rises to the middle and falls again: n = 6 gives 0, 1, 2, 3, 2, 1.
                case kOrganPipe: v[(size_t)i] = i < n / 2 ? i : n - i; break;
                default: break;
            }
        }
        if (pattern == kMedianOfThreeKiller)
        {
            // Musser's sequence: every median of three picks the second smallest element.
            const int k = n / 2;
            // Fills the two halves together. With n = 8, k is 4 and the result is 1, 5, 3, 7, 2,
            // 4, 6, 8: the second half holds the even numbers, the first half alternates small and
            // large odd ones.
            for (int i = 1; i <= k; ++i)
            {
                v[(size_t)(i - 1)] = (i % 2 == 1) ? i : k + i - 1;
                v[(size_t)(k + i - 1)] = 2 * i;
            }
            // The loop above writes 2 * k elements, which leaves the last slot of an odd n
            // untouched. It gets n, larger than everything before it.
            if (n % 2 == 1)
                v[(size_t)(n - 1)] = n;
        }
        return v;
    }

    // Holds a pointer to the counter rather than the count itself, so copies of the comparator
    // made inside the sort still add to the caller's total.
    struct CountingLess
    {
        long* count;
        bool operator()(int a, int b) const
        {
            ++*count;
            return a < b;
        }
    };
}

TEST(RenderSort, HardInputsEndSortedAsPermutationsEqualToTheStandardSort)
{
    // Each size from 0 to 200 covers the empty range, a single element, odd and even lengths and
    // both sides of the step from 31 to 32 elements. 10000 adds a deep partitioning case.
    std::vector<int> sizes;
    for (int n = 0; n <= 200; ++n)
        sizes.push_back(n);
    sizes.push_back(10000);
    for (int p = 0; p < kPatternCount; ++p)
        for (int n : sizes)
        {
            const std::vector<int> input = MakeInput((Pattern)p, n, (unsigned)n);
            std::vector<int> sorted = input;
            // The third argument is the depth budget. Passing the element count gives a generous
            // one that shrinks with the input.
            RenderSort(sorted.data(), sorted.data() + sorted.size(), (intptr_t)sorted.size(),
                       [](int a, int b) { return a < b; });
            std::vector<int> expected = input;
            std::sort(expected.begin(), expected.end());
            // Equal integers are indistinguishable, so there is one ascending arrangement of the
            // input. Matching it proves both the order and that no element was lost or duplicated.
            ASSERT_EQ(sorted, expected) << kPatternNames[p] << ", " << n << " elements";
        }
}

TEST(RenderSort, TheDepthBudgetBoundsTheWork)
{
    // Without the budget's heap-sort fall-back the killer input costs quadratic comparisons.
    for (int p = 0; p < kPatternCount; ++p)
    {
        std::vector<int> v = MakeInput((Pattern)p, 10000, 3);
        long comparisons = 0;
        RenderSort(v.data(), v.data() + v.size(), (intptr_t)v.size(), CountingLess{&comparisons});
        EXPECT_TRUE(std::is_sorted(v.begin(), v.end())) << kPatternNames[p];
        // The limit is 560000 comparisons. 14 is just above log2(10000), about 13.3, and the
        // factor 4 leaves room for partitioning and heap sorting. Comparing all pairs would take
        // about 50 million.
        EXPECT_LT(comparisons, 10000L * 14 * 4) << kPatternNames[p];
    }
}

TEST(RenderSort, TheBudgetFromZeroHeapSortsAndSmallRangesInsertionSort)
{
    std::vector<int> v = MakeInput(kRandom, 500, 11);
    // 500 elements are too many for the insertion sort, and a budget of 0 permits no partitioning
    // step, so the heap sort has to order the whole range alone.
    RenderSort(v.data(), v.data() + v.size(), 0, [](int a, int b) { return a < b; });
    EXPECT_TRUE(std::is_sorted(v.begin(), v.end()));
    // 31 elements are insertion-sorted: an already sorted range costs n - 1 comparisons.
    std::vector<int> small = MakeInput(kSorted, 31, 0);
    long comparisons = 0;
    RenderSort(small.data(), small.data() + small.size(), 31, CountingLess{&comparisons});
    // In a sorted range each element after the first is compared once with its predecessor and
    // stays where it is, which gives 31 - 1 = 30.
    EXPECT_EQ(comparisons, 30);
    std::vector<int> partitioned = MakeInput(kSorted, 32, 0);
    comparisons = 0;
    RenderSort(partitioned.data(), partitioned.data() + partitioned.size(), 32, CountingLess{&comparisons});
    // Insertion sort alone would need 31 comparisons for this sorted input, so a higher count
    // shows that the range took the partitioning path.
    EXPECT_GT(comparisons, 31) << "32 elements are partitioned first";
}

// [SECTION] Orders
namespace
{
    // Objects and nodes are built in parallel, and a test then edits the single fields it is
    // about. Everything else is equal between objects, so a comparison falls through to the edited
    // fields or to the object index.
    class ForwardOrders : public ::testing::Test
    {
    protected:
        // An object of its own node; queue 2000, sorting key 0, no sorting group.
        int AddObject(float sortDistance, uint32_t batchKey = 0)
        {
            RenderNode node;
            // Zeroing the whole node leaves its static batch info at {0, 0}, which the orders
            // treat as unbatched.
            memset(&node, 0, sizeof(node));
            node.lightmapIndex = 0xFFFF;
            node.realtimeLightmapIndex = 0xFFFF;
            nodes.push_back(node);
            RenderObjectData object;
            memset(&object, 0, sizeof(object));
            // Taken after the push, so size - 1 is the index of the node just added.
            object.nodeIndex = (uint32_t)nodes.size() - 1;
            object.queue = 2000;
            object.sortDistance = sortDistance;
            object.batchKey = batchKey;
            // The upper 20 bits are all ones, which marks the object as having no group, and the
            // lower 12 bits are filled as well.
            object.sortingGroupKey = 0xFFFFF000u | 0xFFFu;
            objects.push_back(object);
            // Callers keep an index, not a pointer, because the next AddObject may reallocate the
            // vector.
            return (int)objects.size() - 1;
        }

        ForwardPassData Entry(int object, uint32_t flags = kForwardPassFirst)
        {
            return ForwardPassData{nullptr, (uint32_t)object, flags};
        }

        // The object indices in sorted order.
        template<class Less>
        std::vector<uint32_t> SortAll(bool distanceFlag)
        {
            // Rebuilt on each call: objects added since the last sort may have moved both arrays,
            // and the context holds their addresses.
            context = ForwardSortContext{objects.data(), nodes.data(), distanceFlag};
            std::vector<ForwardPassData> entries;
            for (size_t i = 0; i < objects.size(); ++i)
                entries.push_back(Entry((int)i));
            // Less refers to the context by address. It is a fixture member, so it stays valid for
            // the sort and for comparators a test builds itself.
            RenderSort(entries.data(), entries.data() + entries.size(), (intptr_t)entries.size(), Less{&context});
            std::vector<uint32_t> order;
            for (const ForwardPassData& e : entries)
                order.push_back(e.objectIndex);
            return order;
        }

        std::vector<RenderNode> nodes;
        std::vector<RenderObjectData> objects;
        ForwardSortContext context;
    };
}

TEST_F(ForwardOrders, EqualKeyTransparentObjectsDrawTheFartherFirstWhateverTheirMaterials)
{
    // The material keys are chosen against the expected result: the near object has the smaller
    // key, so sorting by material before distance would put it first.
    const int near = AddObject(-1.0f, 0x00100000u);
    const int far = AddObject(-100.0f, 0x7FF00000u);
    EXPECT_EQ(SortAll<CompareForwardTransparent>(false), (std::vector<uint32_t>{(uint32_t)far, (uint32_t)near}));
}

TEST_F(ForwardOrders, SortingKeysAndQueuesComeFirstAsUnsignedAndSigned)
{
    const int high = AddObject(-1.0f);
    const int low = AddObject(-1.0f);
    objects[(size_t)high].sortingKey = -1;  // 0xFFFFFFFF unsigned: last
    objects[(size_t)low].sortingKey = 5;
    // Added last, so the objects stand as high, low, early by index. The expected order is the
    // exact reverse, which the index tie-break could not produce.
    const int early = AddObject(-1.0f);
    objects[(size_t)early].queue = 1000;
    for (bool transparent : {false, true})
    {
        const std::vector<uint32_t> order = transparent ? SortAll<CompareForwardTransparent>(false)
                                                        : SortAll<CompareForwardOpaque>(false);
        EXPECT_EQ(order, (std::vector<uint32_t>{(uint32_t)early, (uint32_t)low, (uint32_t)high})) << transparent;
    }
}

TEST_F(ForwardOrders, OneStaticBatchDrawsByFirstSubMeshAndBeforeUnbatchedObjects)
{
    const int loose = AddObject(-1.0f);
    // The shared batch key puts these two into one batch. The loose object has the smaller key 0
    // and is nearer than the first one, yet it must still come last.
    const int second = AddObject(-1.0f, 0x00500000u);
    const int first = AddObject(-500.0f, 0x00500000u);
    // The first number is the first sub-mesh, so 1 goes before 4. It has to win over distance,
    // since the object starting at 1 is 499 units farther and the distance flag is on.
    nodes[objects[(size_t)second].nodeIndex].staticBatchInfo = {4, 2};
    nodes[objects[(size_t)first].nodeIndex].staticBatchInfo = {1, 3};
    EXPECT_EQ(SortAll<CompareForwardOpaque>(true),
              (std::vector<uint32_t>{(uint32_t)first, (uint32_t)second, (uint32_t)loose}));
}

TEST_F(ForwardOrders, WithoutTheDistanceFlagTheNearerObjectWinsOnlyThroughTheFinalKey)
{
    // The far object has the smaller material key, so key and distance disagree and the result
    // shows which was compared first. The wide gap keeps the coarse distances apart.
    const int far = AddObject(-10000.0f, 1);
    const int near = AddObject(-1.0f, 2);
    EXPECT_EQ(SortAll<CompareForwardOpaque>(false), (std::vector<uint32_t>{(uint32_t)far, (uint32_t)near}))
        << "the material key decides before the distance";
    EXPECT_EQ(SortAll<CompareForwardOpaque>(true), (std::vector<uint32_t>{(uint32_t)near, (uint32_t)far}))
        << "the coarse distance decides first with the flag";
    // With the keys now equal, the index would still favour the far object, so the near one
    // winning shows that distance is compared before the index.
    objects[(size_t)near].batchKey = 1;
    EXPECT_EQ(SortAll<CompareForwardOpaque>(false), (std::vector<uint32_t>{(uint32_t)near, (uint32_t)far}))
        << "with equal keys the larger sort distance (nearer) goes first";
}

TEST_F(ForwardOrders, TheFirstPassOfAnObjectGoesBeforeLaterPasses)
{
    const int a = AddObject(-1.0f);
    // The comparators are called directly here, without SortAll, so the context has to be filled
    // by hand.
    context = ForwardSortContext{objects.data(), nodes.data(), false};
    // Both entries name the same object, so all object and node fields tie and only the pass flags
    // can decide.
    const ForwardPassData firstPass = Entry(a, kForwardPassFirst | 0);
    const ForwardPassData secondPass = Entry(a, 1);
    for (bool transparent : {false, true})
    {
        const bool forward = transparent ? CompareForwardTransparent{&context}(firstPass, secondPass)
                                         : CompareForwardOpaque{&context}(firstPass, secondPass);
        const bool backward = transparent ? CompareForwardTransparent{&context}(secondPass, firstPass)
                                          : CompareForwardOpaque{&context}(secondPass, firstPass);
        EXPECT_TRUE(forward);
        // Checking the reverse call matters: a comparator that answered true both ways would pass
        // the first check but is no valid strict order.
        EXPECT_FALSE(backward);
    }
}

TEST_F(ForwardOrders, SortingGroupsOrderUnlessBothAreNone)
{
    const int grouped = AddObject(-1.0f);
    const int ungrouped = AddObject(-1.0f);
    // Gives 0x2000: group part 2 in the upper 20 bits and zero in the lower 12.
    objects[(size_t)grouped].sortingGroupKey = 2u << 12;
    EXPECT_EQ(SortAll<CompareForwardTransparent>(false),
              (std::vector<uint32_t>{(uint32_t)grouped, (uint32_t)ungrouped}));
    objects[(size_t)grouped].sortingGroupKey = 0xFFFFF123u;  // another "none" word
    EXPECT_EQ(SortAll<CompareForwardTransparent>(false),
              (std::vector<uint32_t>{(uint32_t)grouped, (uint32_t)ungrouped}))
        << "two none words fall through to the object index";
}

TEST_F(ForwardOrders, MotionVectorsAndRenderObjectsOrderByTheirKeys)
{
    const int a = AddObject(-1.0f);
    const int b = AddObject(-1.0f);
    objects[(size_t)a].meshSortKey = 1;
    objects[(size_t)b].meshSortKey = 2;
    // Holds the array addresses, so the key changes below are seen without rebuilding it. Adding
    // another object at this point could leave it pointing at freed memory.
    const CompareMotionVectorObjects motion{objects.data(), nodes.data()};
    EXPECT_TRUE(motion((uint32_t)b, (uint32_t)a)) << "the larger mesh key first";
    objects[(size_t)b].meshSortKey = 1;
    EXPECT_TRUE(motion((uint32_t)a, (uint32_t)b)) << "the index decides last";
    EXPECT_FALSE(motion((uint32_t)b, (uint32_t)a));

    // Unlike the motion-vector order, this one takes the objects themselves instead of indices,
    // and it needs only the node array for the batch info.
    const CompareRenderObjects render{nodes.data(), false};
    objects[(size_t)a].batchKey = 9;
    objects[(size_t)b].batchKey = 3;
    EXPECT_TRUE(render(objects[(size_t)b], objects[(size_t)a])) << "different material keys: the smaller first";
    // A batch starting at sub-mesh 0 still counts as batched because its second number is not
    // zero. That outranks the material keys, where a's 9 would lose to b's 3.
    nodes[objects[(size_t)a].nodeIndex].staticBatchInfo = {0, 1};
    EXPECT_TRUE(render(objects[(size_t)a], objects[(size_t)b])) << "the statically batched one first";
}

TEST(ForwardOrderFlags, TheDistanceKeyFollowsTheOpaqueSortMode)
{
    // Mode 1 uses the distance key even with a second argument of true, which switches it off in
    // mode 0.
    EXPECT_TRUE(UsesOpaqueDistanceKey(1, true));
    EXPECT_TRUE(UsesOpaqueDistanceKey(0, false));
    EXPECT_FALSE(UsesOpaqueDistanceKey(0, true));
    // In mode 2 the key stays off even with false, the argument that turns it on in mode 0.
    EXPECT_FALSE(UsesOpaqueDistanceKey(2, false));
}

}  // namespace render_sort_tests
