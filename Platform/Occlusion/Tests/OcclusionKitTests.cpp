/*
 * Checks the kit through its public calls and test controls, on tomes that TomeBuilder assembles
 * in memory. The tome fixtures share a counting allocator that must have no live block at
 * teardown, so a test has to free each tome it loads. Query tests use the two-room tome, whose
 * single gate decides whether the second cell is reached. The buffer tests need no tome and write
 * depths by hand. Teardown of the tome fixtures also resets the process-wide test controls, so a
 * shift or forced failure does not leak into the next test.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Platform/Occlusion/OcclusionKitTest.h"
#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"

namespace occlusion_kit_tests
{

namespace
{
// Counts blocks and bytes so tests see what a load allocated.
struct CountingAllocator
{
    // Goes up only, so 0 at the end of a test proves that no load asked for memory; live falls
    // again with each release.
    int blocks = 0;
    // The biggest size asked for, before the rounding below.
    size_t largest = 0;
    int live = 0;

    OcclusionAllocator Get()
    {
        // The callbacks capture nothing, so they convert to plain function pointers and reach the
        // counters through user. This object must therefore stay where it is while tomes are
        // loaded.
        return {[](size_t size, size_t alignment, void* user) -> void* {
                    auto* self = static_cast<CountingAllocator*>(user);
                    ++self->blocks;
                    ++self->live;
                    self->largest = size > self->largest ? size : self->largest;
                    // C11 asks for a size that is a multiple of the alignment: 100 bytes at 16
                    // become 112.
                    return aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment);
                },
                [](void* block, void* user) {
                    --static_cast<CountingAllocator*>(user)->live;
                    free(block);
                },
                this};
    }
};

class OcclusionKitTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // Runs after a failed assertion too, so the controls do not stay set. The live count then
        // reports any tome the test did not free.
        OcclusionKitResetTestControls();
        EXPECT_EQ(m_Allocator.live, 0);
    }

    OcclusionTome* Load(const std::vector<uint8_t>& bytes)
    {
        // Each Get() makes a new allocator value, but they all point at the same counters, so Load
        // and Free balance.
        return OcclusionLoadTome(bytes.data(), bytes.size(), m_Allocator.Get());
    }
    void Free(OcclusionTome* tome) { OcclusionFreeTome(tome, m_Allocator.Get()); }

    CountingAllocator m_Allocator;
};

// A visibility over vectors, as the engine's module lays one out over its own blocks.
struct TestVisibility
{
    // The extra element keeps data() from being null for a tome without objects or cells. The list
    // capacities stay at the exact counts, the least a whole query accepts.
    explicit TestVisibility(const OcclusionTome* tome)
        : objectStorage(OcclusionGetObjectCount(tome) + 1), cellStorage(OcclusionGetCellCount(tome) + 1)
    {
        OcclusionInitIndexList(objects, objectStorage.data(), OcclusionGetObjectCount(tome));
        OcclusionInitIndexList(cells, cellStorage.data(), OcclusionGetCellCount(tome));
        buffer = static_cast<uint8_t*>(aligned_alloc(16, kOcclusionBufferSize));
        // Zeroed memory reads as an inactive buffer, so an active one afterwards shows that the
        // query set it up.
        memset(buffer, 0, kOcclusionBufferSize);
        // Points at this object's own members, so a TestVisibility must not be copied or moved.
        visibility = {&objects, buffer, &cells};
    }
    ~TestVisibility() { free(buffer); }
    std::vector<int32_t> Objects() const { return {objects.indices, objects.indices + objects.size}; }
    std::vector<int32_t> Cells() const { return {cells.indices, cells.indices + cells.size}; }

    std::vector<int32_t> objectStorage, cellStorage;
    OcclusionIndexList objects, cells;
    uint8_t* buffer;
    OcclusionVisibility visibility;
};

// Owns one aligned block for a query. The destructor frees it, so a QueryBlock must not be copied.
struct QueryBlock
{
    QueryBlock() : block(aligned_alloc(16, kOcclusionQuerySize)) {}
    ~QueryBlock() { free(block); }
    void* block;
};
}  // namespace

// [SECTION] Tomes
TEST_F(OcclusionKitTest, LoadsNativeAndSwappedTomesAlike)
{
    // Both byte orders must give the same answers, so one set of expectations serves for both.
    for (bool swapped : {false, true})
    {
        SCOPED_TRACE(swapped);
        std::vector<uint8_t> bytes = MakeTwoRoomTome().Build(swapped);
        OcclusionTome* tome = Load(bytes);
        ASSERT_NE(tome, nullptr);
        EXPECT_EQ(reinterpret_cast<uintptr_t>(tome) % 16, 0u);
        EXPECT_EQ(OcclusionGetTomeMagic(tome), 0xD600u);
        EXPECT_EQ(OcclusionGetTomeVersion(tome), 18u);
        // The builder declares exactly the bytes it returns.
        EXPECT_EQ(OcclusionGetTomeSize(tome), bytes.size());
        EXPECT_EQ(OcclusionGetObjectCount(tome), 5);
        EXPECT_EQ(OcclusionGetCellCount(tome), 2);
        EXPECT_EQ(OcclusionGetGateCount(tome), 1);
        EXPECT_EQ(OcclusionGetObjectUserIndex(tome, 1), 101);
        // Object 4 exists and carries user index -1, while 5 is past the end; the result does not
        // tell the two apart.
        EXPECT_EQ(OcclusionGetObjectUserIndex(tome, 4), -1);
        EXPECT_EQ(OcclusionGetObjectUserIndex(tome, 5), -1);
        EXPECT_EQ(OcclusionGetObjectCell(tome, 2), -1);
        EXPECT_EQ(OcclusionGetGateUserIndex(tome, 0), 7);
        float minimum[3], maximum[3];
        OcclusionGetObjectBounds(tome, 1, minimum, maximum);
        // The bounds are floats and went through the same word swap as the integers.
        EXPECT_EQ(minimum[2], -31.0f);
        EXPECT_EQ(maximum[2], -29.0f);
        Free(tome);
    }
}

TEST_F(OcclusionKitTest, OtherVersionsLoadForTheCallerToJudge)
{
    // One below and one above the 18 that the two-room tome carries by default. The load checks
    // the magic, not the version.
    for (uint32_t version : {17u, 19u})
    {
        TomeBuilder b = MakeTwoRoomTome();
        b.SetVersion(version);
        OcclusionTome* tome = Load(b.Build());
        ASSERT_NE(tome, nullptr);
        EXPECT_EQ(OcclusionGetTomeVersion(tome), version);
        Free(tome);
    }
}

TEST_F(OcclusionKitTest, MisalignmentControlPlacesTheTomeOffABoundary)
{
    // 4 is a whole word, so the tome leaves its 16-byte boundary while its 4-byte fields stay
    // aligned and readable.
    OcclusionKitSetTomeMisalignment(4);
    OcclusionTome* tome = Load(MakeTwoRoomTome().Build());
    ASSERT_NE(tome, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(tome) % 16, 4u);
    EXPECT_EQ(OcclusionGetObjectCount(tome), 5);
    // Works despite the shift because the block's address is stored directly before the tome.
    Free(tome);
}

TEST_F(OcclusionKitTest, DeadTomeReportsSizeZero)
{
    OcclusionTome* tome = Load(MakeTwoRoomTome().Build());
    ASSERT_NE(tome, nullptr);
    // Overwrites just the first word, so the size word is still there and the reported 0 comes
    // from the mark. Free then marks the tome again and releases it as usual.
    OcclusionKitMarkTomeDead(tome);
    EXPECT_EQ(OcclusionGetTomeSize(tome), 0u);
    Free(tome);
}

TEST_F(OcclusionKitTest, UnreadableBytesGiveNoTomeAndAllocateNothing)
{
    std::vector<uint8_t> good = MakeTwoRoomTome().Build();
    std::vector<uint8_t> badMagic = good;
    // The lower half, 0x0012, is still version 18, so the refusal is due to the upper half.
    // Swapped, the word reads 0x12003412, which does not match either.
    TomeBuilder::WriteWord(badMagic, TomeBuilder::kWordMagicVersion, 0x12340012);
    // The size alone would be enough for a header, so it is the null pointer that is refused.
    EXPECT_EQ(OcclusionLoadTome(nullptr, 64, m_Allocator.Get()), nullptr);
    EXPECT_EQ(Load(badMagic), nullptr);
    // One byte short of the 64-byte header, so not even the first word is read.
    EXPECT_EQ(OcclusionLoadTome(good.data(), 63, m_Allocator.Get()), nullptr);
    // Given fewer bytes than the tome declares.
    EXPECT_EQ(OcclusionLoadTome(good.data(), good.size() - 4, m_Allocator.Get()), nullptr);
    EXPECT_EQ(m_Allocator.blocks, 0);
}

struct BrokenWord
{
    // Index of the header word to change.
    uint32_t word;
    int64_t delta;  // added to the built value; values past 32 bits wrap
};

TEST_F(OcclusionKitTest, CountsAndOffsetsPastTheSizeAreRefusedBeforeAllocating)
{
    std::vector<uint8_t> good = MakeTwoRoomTome().Build();
    // Each row changes one word of a good tome. A size changed by minus itself is 0, below the
    // header's 64 bytes; an object offset moved by 2 is no longer on a word; five objects plus
    // 0x7FFFFFFF make 0x80000004, past INT32_MAX.
    const BrokenWord cases[] = {
        {TomeBuilder::kWordSize, 4},           {TomeBuilder::kWordSize, 2},
        {TomeBuilder::kWordSize, -int64_t(good.size())},
        {TomeBuilder::kWordObjectCount, 1},    {TomeBuilder::kWordObjectCount, 0x7FFFFFFF},
        {TomeBuilder::kWordObjectCount, 0x80000000ll}, {TomeBuilder::kWordObjectCount, -6},  // reads as -1
        {TomeBuilder::kWordObjectOffset, 2},   {TomeBuilder::kWordObjectOffset, 0xFFFFFFF0ll},
        {TomeBuilder::kWordCellCount, 100},    {TomeBuilder::kWordCellOffset, 0x10000},
        {TomeBuilder::kWordGateCount, 1},      {TomeBuilder::kWordGateOffset, 4},
    };
    for (const BrokenWord& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << "word " << c.word << " delta " << c.delta);
        std::vector<uint8_t> bytes = good;
        // Added in 64 bits and then cut to 32, so 5 - 6 is written as 0xFFFFFFFF.
        TomeBuilder::WriteWord(bytes, c.word, static_cast<uint32_t>(TomeBuilder::ReadWord(bytes, c.word) + c.delta));
        EXPECT_EQ(Load(bytes), nullptr);
    }
    // Counts over all the rows: not one of them got as far as the allocator.
    EXPECT_EQ(m_Allocator.blocks, 0);
}

TEST_F(OcclusionKitTest, CellReferencesOutOfRangeAreRefused)
{
    // The tome has cells 0 and 1. 2 is one past them, and -2 lies below the -1 that an object may
    // use for "in no cell".
    for (int32_t cell : {-2, 2})
    {
        TomeBuilder objectCell = MakeTwoRoomTome();
        objectCell.AddObject(MakeTomeBox(0, 0, 0, 1, 1, 1), 5, cell);
        EXPECT_EQ(Load(objectCell.Build()), nullptr);
        // A fresh builder, so that the gate holds the only bad reference and the object above
        // cannot cause the refusal.
        TomeBuilder gateCell = MakeTwoRoomTome();
        gateCell.AddGate(8, 0, cell);
        EXPECT_EQ(Load(gateCell.Build()), nullptr);
    }
}

// Every header word set to values around the tables' edges: a tome that still loads reads
// only inside its block (checked by walking all it reports, under the sanitizers too).
TEST_F(OcclusionKitTest, FuzzedHeadersLoadOnlyWithinTheirSize)
{
    std::vector<uint8_t> good = MakeTwoRoomTome().Build();
    const uint32_t size = static_cast<uint32_t>(good.size());
    // Small counts, offsets around the header's end at 64, places near the tome's end and both
    // sides of INT32_MAX. One 12-byte gate record, for instance, fits at size - 12 but not at size
    // - 4.
    const uint32_t values[] = {0, 1, 2, 3, 4, 5, 16, 60, 64, 68, 96, 160, 188, 192, 200, 208, 212,
                               size - 12, size - 4, size, size + 4, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF};
    int loaded = 0;
    for (uint32_t word = TomeBuilder::kWordSize; word <= TomeBuilder::kWordGateOffset; ++word)
    {
        for (uint32_t value : values)
        {
            std::vector<uint8_t> bytes = good;
            TomeBuilder::WriteWord(bytes, word, value);
            OcclusionTome* tome = Load(bytes);
            // Refusal is a fine outcome for a changed word; only tomes that load are examined.
            if (tome == nullptr)
                continue;
            ++loaded;
            // A tome may declare less than it was given, but not more.
            EXPECT_LE(OcclusionGetTomeSize(tome), size);
            // The 64 leaves room for what a load adds to the declared size: the prefix and the
            // alignment allowance.
            EXPECT_LE(m_Allocator.largest, size_t(size) + 64);
            float minimum[3], maximum[3];
            for (int32_t i = 0; i < OcclusionGetObjectCount(tome); ++i)
            {
                OcclusionGetObjectBounds(tome, i, minimum, maximum);
                int32_t cell = OcclusionGetObjectCell(tome, i);
                // Holds for a changed cell count too, because the load checks the references
                // against the count in the header it was given.
                EXPECT_TRUE(cell >= -1 && cell < OcclusionGetCellCount(tome));
            }
            for (int32_t i = 0; i < OcclusionGetGateCount(tome); ++i)
                OcclusionGetGateUserIndex(tome, i);
            Free(tome);
        }
    }
    EXPECT_GT(loaded, 0);  // the unchanged values among them
}

// [SECTION] Portal states
TEST_F(OcclusionKitTest, PortalStatesHoldOneBitPerGate)
{
    TomeBuilder b;
    b.AddCell(MakeTomeBox(0, 0, 0, 1, 1, 1));
    // One gate more than a 32-bit word holds, so the states take two words and gate 32 is bit 0 of
    // the second. Each gate joins the only cell to itself, which is a valid reference.
    for (int i = 0; i < 33; ++i)
        b.AddGate(i, 0, 0);
    OcclusionTome* tome = Load(b.Build());
    ASSERT_NE(tome, nullptr);
    ASSERT_EQ(OcclusionGetPortalStateSize(tome), 8u);
    uint32_t states[2] = {};
    OcclusionSetGateOpen(states, 32, true);
    OcclusionSetGateOpen(states, 3, true);
    // Closing must clear the bit again, which is why the first word ends at 0.
    OcclusionSetGateOpen(states, 3, false);
    EXPECT_EQ(states[0], 0u);
    EXPECT_EQ(states[1], 1u);
    EXPECT_TRUE(OcclusionIsGateOpen(states, 32));
    EXPECT_FALSE(OcclusionIsGateOpen(nullptr, 0));
    Free(tome);
    // A null tome has no gates but still gets the minimum of one word.
    EXPECT_EQ(OcclusionGetPortalStateSize(nullptr), 4u);
}

// [SECTION] Queries
class OcclusionQueryTest : public OcclusionKitTest
{
protected:
    void SetUp() override
    {
        m_Tome = Load(MakeTwoRoomTome().Build());
        ASSERT_NE(m_Tome, nullptr);
        MakeTomeTestPerspective(m_Matrix);
    }
    void TearDown() override
    {
        // Goes first because the base teardown expects no live block.
        Free(m_Tome);
        OcclusionKitTest::TearDown();
    }

    // Uses a camera at the origin unless given one. The query keeps the address of m_States, so
    // gates changed by a test reach it without a new query.
    OcclusionQuery* MakeQuery(QueryBlock& block, const OcclusionCamera* camera = nullptr)
    {
        OcclusionCamera plain;
        const float origin[3] = {0, 0, 0};
        OcclusionInitCamera(plain, m_Matrix, origin);
        return OcclusionInitQuery(block.block, kOcclusionQuerySize, m_Tome, &m_States, camera ? *camera : plain);
    }

    // Runs a whole portal query and returns the visible objects. The eye only picks the start
    // cell; the frustum comes from the camera, so moving the eye changes the reached cells but not
    // the planes.
    std::vector<int32_t> Visible(const float eye[3], const OcclusionCamera* camera = nullptr)
    {
        QueryBlock block;
        OcclusionQuery* query = MakeQuery(block, camera);
        TestVisibility v(m_Tome);
        EXPECT_EQ(OcclusionQueryPortalVisibility(query, kOcclusionQueryPortals, v.visibility, eye), kOcclusionOk);
        EXPECT_TRUE(OcclusionIsBufferActive(v.buffer));
        return v.Objects();
    }

    OcclusionTome* m_Tome = nullptr;
    // One word is enough, as the two-room tome has a single gate; 0 means it starts closed.
    uint32_t m_States = 0;
    float m_Matrix[16];
};

TEST_F(OcclusionQueryTest, GatesDecideWhetherTheRoomBehindIsSeen)
{
    const float inRoom[3] = {0, 0, 0};
    EXPECT_EQ(Visible(inRoom), (std::vector<int32_t>{0, 2}));  // object 2 is in no room
    OcclusionSetGateOpen(&m_States, 0, true);
    // Object 1 appears once the gate is open, so it sits in the second cell.
    EXPECT_EQ(Visible(inRoom), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(OcclusionQueryTest, CameraInNoCellKeepsEveryObjectInTheFrustum)
{
    const float outside[3] = {0, 100, 0};
    // The gate is closed, yet object 1 is seen: without a start cell the cell filter is off.
    // Objects 3 and 4 stay away with no cell filter, so it is the frustum that leaves them out.
    EXPECT_EQ(Visible(outside), (std::vector<int32_t>{0, 1, 2}));
}

TEST_F(OcclusionQueryTest, ExtraPlanesRemoveWhatLiesBehindThem)
{
    OcclusionCamera camera;
    const float origin[3] = {0, 0, 0};
    OcclusionInitCamera(camera, m_Matrix, origin);
    // A point is inside where z + 20 is not negative. Object 1 ends at z = -29, and -29 + 20 = -9
    // puts it behind the plane.
    const float nearerThan20[4] = {0, 0, 1, 20};  // z ≥ -20
    ASSERT_TRUE(OcclusionAddCameraPlane(camera, nearerThan20));
    // An eye in no cell turns the cell filter off, so only the planes decide.
    const float outside[3] = {0, 100, 0};
    EXPECT_EQ(Visible(outside, &camera), (std::vector<int32_t>{0}));
}

TEST_F(OcclusionQueryTest, CellListHoldsTheReachedCells)
{
    QueryBlock block;
    OcclusionQuery* query = MakeQuery(block);
    TestVisibility v(m_Tome);
    const float inRoom[3] = {0, 0, 0}, outside[3] = {0, 100, 0};
    ASSERT_EQ(OcclusionQueryPortalVisibility(query, kOcclusionQueryPortals, v.visibility, inRoom), kOcclusionOk);
    EXPECT_EQ(v.Cells(), (std::vector<int32_t>{0}));
    // The same query and lists are used again: each run clears the reached bits and starts both
    // lists from empty, so nothing of the first result remains.
    ASSERT_EQ(OcclusionQueryPortalVisibility(query, kOcclusionQueryPortals, v.visibility, outside), kOcclusionOk);
    EXPECT_EQ(v.Cells(), (std::vector<int32_t>{0, 1}));
}

TEST_F(OcclusionQueryTest, PartsMergeToTheWholeQuery)
{
    OcclusionSetGateOpen(&m_States, 0, true);
    const float eye[3] = {0, 0, 0};
    QueryBlock wholeBlock;
    TestVisibility whole(m_Tome);
    ASSERT_EQ(OcclusionQueryPortalVisibility(MakeQuery(wholeBlock), kOcclusionQueryPortals, whole.visibility, eye),
              kOcclusionOk);
    // Five objects in two parts split at object 2. In six parts the first range is empty (5 * 1 /
    // 6 = 0) and the others hold one object each, so empty parts are merged as well.
    for (int32_t partCount : {1, 2, 6})
    {
        SCOPED_TRACE(partCount);
        // Each part needs its own block for the walk's scratch. The vector gets its full size at
        // once, so no QueryBlock is copied.
        std::vector<QueryBlock> blocks(partCount);
        std::vector<TestVisibility*> parts;
        for (int32_t p = 0; p < partCount; ++p)
        {
            // Held by pointer because a TestVisibility points into itself and must not move when
            // the vector grows.
            parts.push_back(new TestVisibility(m_Tome));
            ASSERT_EQ(OcclusionRunQueryPart(MakeQuery(blocks[p]), kOcclusionQueryPortals, parts[p]->visibility, eye,
                                            p, partCount),
                      kOcclusionOk);
        }
        std::vector<const OcclusionVisibility*> rest;
        // Part 0 is the target and is left out here. With one part the list is empty and the merge
        // has nothing to do.
        for (int32_t p = 1; p < partCount; ++p)
            rest.push_back(&parts[p]->visibility);
        EXPECT_EQ(OcclusionMergeVisibilities(parts[0]->visibility, rest.data(), partCount - 1), kOcclusionOk);
        // Compares order as well: the parts are passed by rising range, so the appended objects
        // come out ascending like those of the whole query.
        EXPECT_EQ(parts[0]->Objects(), whole.Objects());
        EXPECT_EQ(parts[0]->Cells(), whole.Cells());
        EXPECT_TRUE(OcclusionIsBufferActive(parts[0]->buffer));
        for (TestVisibility* v : parts)
            delete v;
    }
}

TEST_F(OcclusionQueryTest, FailuresAndBadInputsAreReported)
{
    QueryBlock block;
    OcclusionQuery* query = MakeQuery(block);
    TestVisibility v(m_Tome);
    const float eye[3] = {0, 0, 0};
    // The first run takes the one forced failure, and the second succeeds with the same query and
    // lists.
    OcclusionKitFailQueries(1);
    EXPECT_EQ(OcclusionQueryPortalVisibility(query, kOcclusionQueryPortals, v.visibility, eye), kOcclusionErrorFailed);
    EXPECT_EQ(OcclusionQueryPortalVisibility(query, kOcclusionQueryPortals, v.visibility, eye), kOcclusionOk);
    // Parts count from 0, so 6 of 6 is one past the last.
    EXPECT_EQ(OcclusionRunQueryPart(query, 0, v.visibility, eye, 6, 6), kOcclusionErrorArgument);
    // A whole query asks for room for all five objects, although fewer would be visible.
    v.objects.capacity = 1;
    EXPECT_EQ(OcclusionQueryPortalVisibility(query, kOcclusionQueryPortals, v.visibility, eye),
              kOcclusionErrorCapacity);
    OcclusionCamera camera;
    OcclusionInitCamera(camera, m_Matrix, eye);
    // One byte below the required size is refused.
    EXPECT_EQ(OcclusionInitQuery(block.block, kOcclusionQuerySize - 1, m_Tome, nullptr, camera), nullptr);
}

TEST_F(OcclusionQueryTest, TooManyCellsForTheQueryBlockFail)
{
    TomeBuilder b;
    // 30000 cells need 938 words of reached bits (3752 bytes) and 120000 bytes of queue, 123752 in
    // all, more than the query block holds.
    for (int i = 0; i < 30000; ++i)
        b.AddCell(MakeTomeBox(0, 0, 0, 1, 1, 1));
    OcclusionTome* big = Load(b.Build());
    ASSERT_NE(big, nullptr);
    QueryBlock block;
    OcclusionCamera camera;
    const float eye[3] = {0, 0, 0};
    OcclusionInitCamera(camera, m_Matrix, eye);
    // Init does not look at the cell count, so the query is made and the failure shows only when
    // it runs.
    OcclusionQuery* query = OcclusionInitQuery(block.block, kOcclusionQuerySize, big, nullptr, camera);
    TestVisibility v(big);
    EXPECT_EQ(OcclusionQueryPortalVisibility(query, kOcclusionQueryPortals, v.visibility, eye), kOcclusionErrorFailed);
    Free(big);
}

TEST_F(OcclusionQueryTest, ObjectQueryKeepsListedObjectsOfListedCells)
{
    QueryBlock block;
    OcclusionQuery* query = MakeQuery(block);
    // 9 is past the last object, 4 and 3 are out of view, and 1 belongs to the cell not listed. 2
    // is in no cell and passes on the planes alone, 0 is in the listed cell, and both keep the
    // order given here.
    int32_t storage[] = {4, 3, 2, 1, 0, 9};
    OcclusionIndexList objects;
    OcclusionInitIndexList(objects, storage, 6);
    // OcclusionInitIndexList leaves the list empty, so the filled storage has to be declared by
    // setting size.
    objects.size = 6;
    int32_t cellStorage[] = {0};
    OcclusionIndexList cells;
    OcclusionInitIndexList(cells, cellStorage, 1);
    cells.size = 1;
    OcclusionQueryObjects(query, objects, cells);
    EXPECT_EQ(std::vector<int32_t>(storage, storage + objects.size), (std::vector<int32_t>{2, 0}));
}

// [SECTION] Occlusion buffers
class OcclusionBufferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        MakeTomeTestPerspective(m_Matrix);
        m_Buffer = static_cast<uint8_t*>(aligned_alloc(16, kOcclusionBufferSize));
        // Starts inactive; a test that wants depths calls OcclusionInitBuffer first.
        memset(m_Buffer, 0, kOcclusionBufferSize);
    }
    void TearDown() override { free(m_Buffer); }
    // Depth d over texel columns [x0, x1).
    void Fill(int x0, int x1, float d)
    {
        // Writes whole columns, so the occluder reaches over the full height and only x decides
        // what it covers.
        float* depths = OcclusionGetBufferDepths(m_Buffer);
        for (size_t y = 0; y < kOcclusionBufferHeight; ++y)
            for (int x = x0; x < x1; ++x)
                depths[y * kOcclusionBufferWidth + x] = d;
    }
    bool Visible(float x, float y, float z, float e)
    {
        const float centre[3] = {x, y, z}, extents[3] = {e, e, e};
        return OcclusionIsBoxVisible(m_Buffer, centre, extents);
    }

    float m_Matrix[16];
    uint8_t* m_Buffer;
};

TEST_F(OcclusionBufferTest, EmptyBufferHidesNothing)
{
    EXPECT_FALSE(OcclusionIsBufferActive(m_Buffer));
    EXPECT_TRUE(Visible(0, 0, -10, 1));
    // m_Matrix just supplies readable floats for centre and extents; without a buffer the box
    // counts as visible whatever they hold.
    EXPECT_TRUE(OcclusionIsBoxVisible(nullptr, m_Matrix, m_Matrix));
}

TEST_F(OcclusionBufferTest, OnlyBoxesWhollyBehindNearerTexelsAreHidden)
{
    OcclusionInitBuffer(m_Buffer, m_Matrix);
    EXPECT_TRUE(Visible(-3, 0, -10, 1));  // all texels at far
    Fill(0, 64, 0.5f);                    // the left half holds a near occluder
    struct Case
    {
        float x, z, e;
        bool visible;
    } cases[] = {
        {-3, -10, 1, false},  // wholly behind the occluder
        {0, -10, 1, true},    // straddles the occluder's edge
        {3, -10, 1, true},    // in the open half
        {-3, -2, 0.5f, true}, // nearer than the occluder: its depth is below 0.5 there
        {-3, -1, 1, true},    // crosses the near plane
        {-3, 5, 1, true},     // behind the camera
        {-30, -10, 1, true},  // off screen
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(::testing::Message() << c.x << ", " << c.z);
        EXPECT_EQ(Visible(c.x, 0, c.z, c.e), c.visible);
    }
    // One far texel under the box shows it.
    float* depths = OcclusionGetBufferDepths(m_Buffer);
    // Column 50 lies in the filled half. The box of the first case was hidden there, and one texel
    // back at the far depth is enough to show it.
    depths[64 * kOcclusionBufferWidth + 50] = 1.0f;
    EXPECT_TRUE(Visible(-3, 0, -10, 1));
}

TEST_F(OcclusionBufferTest, CombineKeepsTheFartherDepth)
{
    OcclusionInitBuffer(m_Buffer, m_Matrix);
    Fill(0, 128, 0.5f);
    std::vector<uint8_t> otherStorage(kOcclusionBufferSize + 16);
    // Moves up to the next 16-byte boundary within the 16 spare bytes: an address ending in 8
    // moves by 8, and the outer remainder keeps an aligned one from moving by 16.
    void* other = otherStorage.data() + (16 - reinterpret_cast<uintptr_t>(otherStorage.data()) % 16) % 16;
    OcclusionInitBuffer(other, m_Matrix);
    // The other texels stay at far. Texel 0 then joins 0.5 with 0.25 and keeps 0.5, and texel 1
    // joins 0.5 with 1.0 and keeps 1.0, so a depth hides only what both buffers hide.
    OcclusionGetBufferDepths(other)[0] = 0.25f;
    OcclusionCombineBuffers(m_Buffer, other);
    EXPECT_EQ(OcclusionGetBufferDepths(m_Buffer)[0], 0.5f);
    EXPECT_EQ(OcclusionGetBufferDepths(m_Buffer)[1], 1.0f);
    // Another view: nothing can be proven hidden for both.
    float moved[16];
    memcpy(moved, m_Matrix, sizeof(moved));
    // Element 12 is the x translation of a column-major matrix, which makes this a different view
    // from the one m_Buffer was set up with.
    moved[12] = 1.0f;
    OcclusionInitBuffer(other, moved);
    OcclusionCombineBuffers(m_Buffer, other);
    EXPECT_FALSE(OcclusionIsBufferActive(m_Buffer));
}

// [SECTION] Shadow queries
TEST_F(OcclusionKitTest, ShadowQueryKeepsCastersWithinTheLightPlanes)
{
    OcclusionTome* tome = Load(MakeTwoRoomTome().Build());
    ASSERT_NE(tome, nullptr);
    std::vector<uint8_t> storage(kOcclusionShadowQuerySize + 16);
    // OcclusionInitShadowQuery refuses a block off a 16-byte boundary, and a byte vector does not
    // promise one.
    void* block = storage.data() + (16 - reinterpret_cast<uintptr_t>(storage.data()) % 16) % 16;
    OcclusionShadowQuery* shadow = OcclusionInitShadowQuery(block, kOcclusionShadowQuerySize);
    ASSERT_NE(shadow, nullptr);
    const float planes[2][4] = {{0, 0, -1, -20}, {-1, 0, 0, 10}};  // z ≤ -20, x ≤ 10
    ASSERT_TRUE(OcclusionComputeShadowQuery(shadow, planes, 2));
    int32_t storageIndices[5];
    OcclusionIndexList casters;
    OcclusionInitIndexList(casters, storageIndices, 5);
    // Only the planes filter here, not cells or gates, so object 1 is found without opening the
    // gate.
    OcclusionQueryStaticCasters(shadow, tome, 0, 5, casters);
    EXPECT_EQ(std::vector<int32_t>(storageIndices, storageIndices + casters.size), (std::vector<int32_t>{1, 2}));
    // The query appends to the list, so it is emptied before the next call.
    casters.size = 0;
    // An end past the last object is cut to the count of 5, and starting at 2 leaves out object 1.
    OcclusionQueryStaticCasters(shadow, tome, 2, 99, casters);
    EXPECT_EQ(std::vector<int32_t>(storageIndices, storageIndices + casters.size), (std::vector<int32_t>{2}));
    const float centre[3] = {0, 0, -19}, extents[3] = {2, 2, 2};
    EXPECT_TRUE(OcclusionIsShadowCasterVisible(shadow, centre, extents));  // reaches past -20
    const float away[3] = {20, 0, -30};
    // Its x runs from 18 to 22, so the nearest corner gives 10 - 18 = -8 against the second plane,
    // although the first plane lets the box through.
    EXPECT_FALSE(OcclusionIsShadowCasterVisible(shadow, away, extents));
    // The count is refused before the planes are read, so the array of two rows is enough here.
    EXPECT_FALSE(OcclusionComputeShadowQuery(shadow, planes, kOcclusionMaxShadowPlanes + 1));
    Free(tome);
}

}  // namespace occlusion_kit_tests
