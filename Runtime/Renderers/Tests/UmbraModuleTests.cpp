// The occlusion module over the kit, reached as the running engine reaches it.
#include <gtest/gtest.h>
#include <string.h>

#include <vector>

#include "Platform/Occlusion/OcclusionKit.h"
#include "Platform/Occlusion/OcclusionKitTest.h"
#include "Platform/Occlusion/Tests/TomeBuilder/TomeBuilder.h"
#include "Runtime/Camera/CullingParameters.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Renderers/UmbraModule/IUmbra.h"

namespace umbra_module_tests
{

namespace
{
// EXPECT_EQ compares the whole message, so this text must match the module's kDeprecatedTome
// letter for letter.
const char kDeprecated[] =
    "Loading deprecated Occlusion Culling is not supported. Please rebake the occlusion culling data.";

// A 90° camera at `position` looking down -z, near 1, far 100.
CameraCullingParameters Parameters(float x = 0, float y = 0, float z = 0)
{
    // The zeroing comes before the fields are filled, so whatever the helper does not set reaches
    // the module as zero.
    CameraCullingParameters p;
    memset(&p, 0, sizeof(p));
    float* m = p.worldToClipMatrix.m_Data;
    MakeTomeTestPerspective(m);
    // Moving the camera: clip = P · T(-position).
    m[12] = -x;
    // The clip matrix is stored by columns, so entries 12 to 15 are the translation column. With a
    // 90° view the x and y scales are 1, which leaves plain -x and -y. The depth entry is scaled
    // by m[10] and added to the projection's own offset.
    m[13] = -y;
    m[14] += m[10] * -z;
    // Clip w is the distance in front of the camera, cameraZ - worldZ. With the camera at z 30, a
    // point at z -10 gets w = 10 + 30 = 40.
    m[15] = z;
    p.position = Vector3f(x, y, z);
    p.lodPosition = p.position;
    p.cullingPlaneCount = kCullingPlaneCount;
    return p;
}

// Copies only the first `size` entries, so leftovers in the rest of the storage never take part in
// a comparison.
std::vector<int32_t> Objects(const OcclusionVisibility* v)
{
    return {v->objects->indices, v->objects->indices + v->objects->size};
}

// Loads a fresh two-room tome for each test. The byte vector is a member, so it outlives the tome,
// which TearDown unloads before the members are destroyed.
class UmbraModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Umbra = GetIUmbra();
        ASSERT_NE(m_Umbra, nullptr);
        m_Bytes = MakeTwoRoomTome().Build();
        m_Tome = m_Umbra->LoadTome(m_Bytes.data(), m_Bytes.size());
        ASSERT_NE(m_Tome, nullptr);
    }
    void TearDown() override
    {
        m_Umbra->UnloadTome(m_Tome);
        // The kit's test controls belong to no tome or visibility, so they are reset here to keep
        // a forced failure in one test from reaching the next.
        OcclusionKitResetTestControls();
    }

    IUmbra* m_Umbra = nullptr;
    std::vector<uint8_t> m_Bytes;
    OcclusionTome* m_Tome = nullptr;
};
}  // namespace

// [SECTION] Tomes
TEST_F(UmbraModuleTest, CurrentTomeLoadsWithItsObjects)
{
    EXPECT_EQ(m_Umbra->GetTomeSize(m_Tome), static_cast<int32_t>(m_Bytes.size()));
    EXPECT_EQ(m_Umbra->GetObjectCount(m_Tome), 5);
    // The first argument is the position in the tome and the answer is the index stored for it, so
    // 1 giving 101 shows that the two numberings differ. Object 4 keeps none and answers -1.
    EXPECT_EQ(m_Umbra->GetObjectUserIndex(m_Tome, 1), 101);
    EXPECT_EQ(m_Umbra->GetObjectUserIndex(m_Tome, 4), -1);
}

// One way of making a load fail. Each row departs from an accepted tome in a single respect, so a
// refusal can be traced to that respect.
struct RefusedTome
{
    const char* name;
    uint32_t version;
    size_t misalignment;
    // When set, the object count in the built bytes is overwritten with 1000, far more than the
    // data holds.
    bool countPastSize;
};

// Does not derive from UmbraModuleTest, whose SetUp requires a load that succeeds.
class UmbraRefusedTomeTest : public ::testing::TestWithParam<RefusedTome>
{
};

TEST_P(UmbraRefusedTomeTest, GivesTheDeprecatedWarningAndNull)
{
    const RefusedTome& c = GetParam();
    TomeBuilder builder = MakeTwoRoomTome();
    builder.SetVersion(c.version);
    std::vector<uint8_t> bytes = builder.Build();
    if (c.countPastSize)
        TomeBuilder::WriteWord(bytes, TomeBuilder::kWordObjectCount, 1000);
    OcclusionKitSetTomeMisalignment(c.misalignment);
    threads_test::LogCapture log;
    EXPECT_EQ(GetIUmbra()->LoadTome(bytes.data(), bytes.size()), nullptr);
    OcclusionKitResetTestControls();
    // Comparing the whole list also checks that the warning comes exactly once and that nothing
    // else is logged.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{kDeprecated});
}

// Versions 17 and 19 sit on either side of 18, which the other two rows use so that only placement
// or count can cause their refusal. The lambda turns each name into the test's suffix, so names
// must be unique and made of letters and digits.
INSTANTIATE_TEST_SUITE_P(Tomes, UmbraRefusedTomeTest,
                         ::testing::Values(RefusedTome{"Version17", 17, 0, false}, RefusedTome{"Version19", 19, 0, false},
                                           RefusedTome{"Misaligned", 18, 8, false},
                                           RefusedTome{"CountPastSize", 18, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(UmbraModuleTomes, NoBytesGiveNullQuietly)
{
    threads_test::LogCapture log;
    const uint8_t byte = 0;
    // The two calls reach the two halves of the guard separately: a null pointer with a size, then
    // a valid pointer with size zero.
    EXPECT_EQ(GetIUmbra()->LoadTome(nullptr, 64), nullptr);
    EXPECT_EQ(GetIUmbra()->LoadTome(&byte, 0), nullptr);
    EXPECT_TRUE(log.Messages().empty());
    // Unloading null must do nothing. LoadTome leans on the same behaviour when the kit hands it
    // no tome to free.
    GetIUmbra()->UnloadTome(nullptr);
}

TEST_F(UmbraModuleTest, DeadTomeReportsSizeZero)
{
    std::vector<uint8_t> bytes = MakeTwoRoomTome().Build();
    // A second tome is used because marking one dead spoils it, and the fixture's own tome must
    // stay live for TearDown.
    OcclusionTome* tome = m_Umbra->LoadTome(bytes.data(), bytes.size());
    ASSERT_NE(tome, nullptr);
    OcclusionKitMarkTomeDead(tome);
    EXPECT_EQ(m_Umbra->GetTomeSize(tome), 0);
    m_Umbra->UnloadTome(tome);
}

// [SECTION] Portal states
TEST_F(UmbraModuleTest, PortalIndexAtTheGateCountIsRefused)
{
    // One word stands in for the state buffer. Gate 0 is its lowest bit, so opening that gate
    // turns 0 into 1.
    uint32_t states = 0;
    threads_test::LogCapture log;
    m_Umbra->SetPortalState(m_Tome, &states, 1, true);  // the tome has one gate
    EXPECT_EQ(states, 0u);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{"Invalid portal index"});
    m_Umbra->SetPortalState(m_Tome, &states, 0, true);
    EXPECT_EQ(states, 1u);
    // With a null tome the call returns before it touches the states, so the close request leaves
    // the bit set.
    m_Umbra->SetPortalState(nullptr, &states, 0, false);
    EXPECT_EQ(states, 1u);
    // A new buffer starts with every gate open.
    void* created = m_Umbra->CreatePortalStates(m_Tome);
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(OcclusionIsGateOpen(created, 0));
    m_Umbra->DestroyPortalStates(created);
    EXPECT_EQ(m_Umbra->CreatePortalStates(nullptr), nullptr);
}

// [SECTION] Visibilities and queries
TEST_F(UmbraModuleTest, VisibilityHasTheTomesCapacitiesAndAnEmptyBuffer)
{
    std::vector<int32_t> storage(5);
    // Runs once with storage made by the module and once with the caller's. The cast gives both
    // list elements the same type, which the braced list needs.
    for (int32_t* given : {static_cast<int32_t*>(nullptr), storage.data()})
    {
        OcclusionVisibility* v = m_Umbra->CreateVisibility(m_Tome, given, kMemCulling);
        ASSERT_NE(v, nullptr);
        // The capacities are the tome's counts, five objects and two cells, while the size stays
        // zero until a query fills the list.
        EXPECT_EQ(v->objects->capacity, 5);
        EXPECT_EQ(v->objects->size, 0);
        EXPECT_EQ(v->cells->capacity, 2);
        if (given != nullptr)
        {
            EXPECT_EQ(v->objects->indices, given);
        }
        const uint8_t* buffer = static_cast<const uint8_t*>(m_Umbra->GetOcclusionBuffer(v));
        std::vector<uint8_t> zeros(kOcclusionBufferSize, 0);
        EXPECT_EQ(memcmp(buffer, zeros.data(), zeros.size()), 0);
        // The object storage is released only in the round where the module allocated it. In the
        // other round it belongs to the vector, which frees it itself.
        m_Umbra->DestroyVisibility(v, given == nullptr, kMemCulling);
    }
    m_Umbra->DestroyVisibility(nullptr, true, kMemCulling);
}

TEST_F(UmbraModuleTest, QueryFollowsTheGatesAndFailsOnlyOnAKitFailure)
{
    uint32_t states = 0;
    OcclusionVisibility* v = m_Umbra->CreateVisibility(m_Tome, nullptr, kMemCulling);
    // False means success here. With gate 0 closed, object 1 is missing from the result, and
    // opening the gate adds it.
    EXPECT_FALSE(m_Umbra->QueryVisibility(v, Parameters(), m_Tome, &states, 0));
    EXPECT_EQ(Objects(v), (std::vector<int32_t>{0, 2}));
    m_Umbra->SetPortalState(m_Tome, &states, 0, true);
    EXPECT_FALSE(m_Umbra->QueryVisibility(v, Parameters(), m_Tome, &states, 0));
    EXPECT_EQ(Objects(v), (std::vector<int32_t>{0, 1, 2}));
    // Closed again, so that object 1 in the next result cannot be explained by an open gate.
    m_Umbra->SetPortalState(m_Tome, &states, 0, false);
    // Behind every room, in none: all objects in the frustum stay, room 1's too.
    EXPECT_FALSE(m_Umbra->QueryVisibility(v, Parameters(0, 0, 30), m_Tome, &states, 0));
    EXPECT_EQ(Objects(v), (std::vector<int32_t>{0, 1, 2, 3}));
    // Makes the next kit query fail, which the module must report as true.
    OcclusionKitFailQueries(1);
    EXPECT_TRUE(m_Umbra->QueryVisibility(v, Parameters(), m_Tome, &states, 0));
    m_Umbra->DestroyVisibility(v, true, kMemCulling);
}

TEST_F(UmbraModuleTest, SixQueryPartsMergeToTheOnePartResult)
{
    uint32_t states = 1;
    const CameraCullingParameters parameters = Parameters(0, 0, 30);
    // The reference result: part 0 of 1 is the entire query. The six parts below use the same
    // states and camera, so any difference comes from the splitting.
    UmbraQuery* whole = m_Umbra->CreateQuery(m_Tome, &states, parameters, 0);
    ASSERT_FALSE(m_Umbra->RunQueryPart(whole, 0, 1));
    UmbraQuery* parts[6];
    for (int32_t p = 0; p < 6; ++p)
    {
        parts[p] = m_Umbra->CreateQuery(m_Tome, &states, parameters, 0);
        ASSERT_FALSE(m_Umbra->RunQueryPart(parts[p], p, 6));
    }
    // The first part is the target and the other five are merged into it. All six must have run by
    // now, because merging only joins the visibilities they filled.
    m_Umbra->MergeQueries(parts[0], parts + 1, 5);
    EXPECT_EQ(Objects(m_Umbra->GetQueryVisibility(parts[0])), Objects(m_Umbra->GetQueryVisibility(whole)));
    EXPECT_EQ(Objects(m_Umbra->GetQueryVisibility(whole)), (std::vector<int32_t>{0, 1, 2, 3}));
    OcclusionKitFailQueries(1);
    // The forced failure comes after the comparisons, so it cannot disturb the merged result.
    EXPECT_TRUE(m_Umbra->RunQueryPart(parts[3], 3, 6));
    for (UmbraQuery* q : parts)
        m_Umbra->DestroyQuery(q);
    m_Umbra->DestroyQuery(whole);
}

TEST_F(UmbraModuleTest, CombiningOneChangesOnlyTheCountAndTwoMergeWithoutDuplicates)
{
    OcclusionVisibility* a = m_Umbra->CreateVisibility(m_Tome, nullptr, kMemCulling);
    OcclusionVisibility* b = m_Umbra->CreateVisibility(m_Tome, nullptr, kMemCulling);
    OcclusionVisibility* target = m_Umbra->CreateVisibility(m_Tome, nullptr, kMemCulling);
    const int32_t aObjects[] = {0, 2}, bObjects[] = {2, 3, 0, 1};
    memcpy(a->objects->indices, aObjects, sizeof(aObjects));
    a->objects->size = 2;
    memcpy(b->objects->indices, bObjects, sizeof(bObjects));
    b->objects->size = 4;
    // Entries are planted while the size is still zero. Combining with `a` alone sets the size to
    // 2 and copies no indices, so 3 and 4 become readable instead of a's 0 and 2.
    target->objects->indices[0] = 3;
    target->objects->indices[1] = 4;
    const OcclusionVisibility* one[] = {a};
    m_Umbra->CombineVisibilities(target, m_Tome, one, 1);
    EXPECT_EQ(Objects(target), (std::vector<int32_t>{3, 4}));  // the count only
    const OcclusionVisibility* two[] = {a, b};
    // The target is also the first source, so its 0 and 2 stay in front. From `b`, 2 and 0 are
    // already held and are skipped, while 3 and 1 are appended in that order.
    m_Umbra->CombineVisibilities(a, m_Tome, two, 2);
    EXPECT_EQ(Objects(a), (std::vector<int32_t>{0, 2, 3, 1}));
    for (OcclusionVisibility* v : {a, b, target})
        m_Umbra->DestroyVisibility(v, true, kMemCulling);
}

// [SECTION] Buffer tests
class UmbraBufferTest : public UmbraModuleTest
{
protected:
    void SetUp() override
    {
        UmbraModuleTest::SetUp();
        m_Visibility = m_Umbra->CreateVisibility(m_Tome, nullptr, kMemCulling);
        m_Buffer = m_Umbra->GetOcclusionBuffer(m_Visibility);
        // The buffer gets the camera's matrix before any depths are written, because the box tests
        // project through it.
        OcclusionInitBuffer(m_Buffer, Parameters().worldToClipMatrix.m_Data);
        // A near occluder over the left half of the view.
        float* depths = OcclusionGetBufferDepths(m_Buffer);
        for (size_t y = 0; y < kOcclusionBufferHeight; ++y)
            for (size_t x = 0; x < kOcclusionBufferWidth / 2; ++x)
                depths[y * kOcclusionBufferWidth + x] = 0.5f;
    }
    void TearDown() override
    {
        // The derived part is released first. The buffer goes with the visibility, so m_Buffer
        // must not be used after this.
        m_Umbra->DestroyVisibility(m_Visibility, true, kMemCulling);
        UmbraModuleTest::TearDown();
    }
    OcclusionVisibility* m_Visibility = nullptr;
    void* m_Buffer = nullptr;
};

TEST_F(UmbraBufferTest, BoxListKeepsOnlyBoxesNotFullyBehindNearerTexels)
{
    // A 90° view puts a point at x / distance across the screen, so x -3 at distance 10 falls at
    // -0.3, in the covered left half, and x 3 at +0.3, in the open right half.
    const AABB boxes[] = {AABB(Vector3f(-3, 0, -10), Vector3f(1, 1, 1)),   // behind the occluder
                          AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)),    // across its edge
                          AABB(Vector3f(3, 0, -10), Vector3f(1, 1, 1)),    // in the open
                          AABB(Vector3f(-3, 0, -30), Vector3f(1, 1, 1))};  // behind, farther
    // The reversed list shows that input order is kept. 3 is dropped, 2 moves to slot 0, 1 moves
    // to slot 1 and 0 is dropped, so two remain.
    int32_t indices[] = {3, 2, 1, 0};
    EXPECT_EQ(m_Umbra->CullBoxList(boxes, m_Buffer, indices, 4), 2);
    EXPECT_EQ(indices[0], 2);
    EXPECT_EQ(indices[1], 1);
}

// `expected` holds the three flag bytes after the call, for one setting of `clear`.
struct SphereCase
{
    bool clear;
    uint8_t expected[3];
};

TEST_F(UmbraBufferTest, SpheresSetVisibleBitsAndClearHiddenOnesOnlyWhenAsked)
{
    // Hidden, visible, hidden but outside the range.
    const Vector4f spheres[] = {Vector4f(-3, 0, -10, 1), Vector4f(3, 0, -10, 1), Vector4f(-3, 0, -10, 1)};
    // The mask is 0x04. The visible sphere goes from 0x02 to 0x06 in both cases. The hidden one
    // keeps 0x05 without `clear` and drops to 0x01 with it. The third lies past the end index 2
    // and never changes.
    const SphereCase cases[] = {{false, {0x05, 0x06, 0x05}}, {true, {0x01, 0x06, 0x05}}};
    for (const SphereCase& c : cases)
    {
        SCOPED_TRACE(c.clear);
        // Rebuilt for each case, since the call changes the bytes in place.
        uint8_t flags[] = {0x05, 0x02, 0x05};
        m_Umbra->CullSpheres(spheres, m_Buffer, 0, 2, flags, 0x04, c.clear);
        EXPECT_EQ(std::vector<uint8_t>(flags, flags + 3), std::vector<uint8_t>(c.expected, c.expected + 3));
    }
}

TEST_F(UmbraBufferTest, ObjectRangeKeepsFlaggedVisibleObjectsInOrderAndAppendsTheUnflagged)
{
    // An empty buffer shows every object: the query's frustum and cells narrow the flagged.
    memset(m_Buffer, 0, kOcclusionBufferSize);
    SceneCullingInput input;
    memset(&input, 0, sizeof(input));
    input.parameters = Parameters();
    input.occlusionData = m_Tome;
    m_Visibility->cells->indices[0] = 0;  // the camera reaches room 0 only
    m_Visibility->cells->size = 1;
    // Indexed by object, not by position in the list: the zero belongs to object 2, which stands
    // third in `indices` only by coincidence.
    const uint8_t flags[] = {1, 1, 0, 1};
    int32_t indices[] = {3, 1, 2, 0};
    // Flagged: 3 (behind the camera, out of the frustum), 1 (room 1, unreached), 0 (kept);
    // unflagged 2 follows.
    EXPECT_EQ(m_Umbra->CullObjectRange(input, indices, 4, flags, m_Visibility), 2);
    EXPECT_EQ(indices[0], 0);
    EXPECT_EQ(indices[1], 2);
    // Without occlusion data the range stays.
    input.occlusionData = nullptr;
    int32_t untouched[] = {3, 1};
    // Returning the count unchanged means nothing was culled, which differs from an empty result.
    EXPECT_EQ(m_Umbra->CullObjectRange(input, untouched, 2, flags, m_Visibility), 2);
    EXPECT_EQ(untouched[0], 3);
}

// [SECTION] Shadow queries
TEST_F(UmbraModuleTest, ShadowCastersAreKeptWithinTheLightsPlanes)
{
    OcclusionShadowQuery* shadow = m_Umbra->CreateShadowQuery();
    ASSERT_NE(shadow, nullptr);
    // A point is inside when normal · point + distance is at least 0. Here that is -z - 20 ≥ 0, so
    // z must be -20 or less.
    const Plane planes[] = {Plane(Vector3f(0, 0, -1), -20)};  // z ≤ -20
    OcclusionVisibility* v = m_Umbra->CreateVisibility(m_Tome, nullptr, kMemCulling);
    m_Umbra->ComputeShadowQuery(shadow, v, Parameters(), planes, 1, nullptr, 0);
    int32_t visible[4];
    RendererCullingList none = {nullptr, nullptr, 0};
    // The static list is answered from the tome, so the culling list passed along can be empty.
    EXPECT_EQ(m_Umbra->CullShadowCasterRange(shadow, m_Tome, kRendererListStatic, none, 0, 4, visible), 2);
    EXPECT_EQ(visible[0], 1);
    EXPECT_EQ(visible[1], 2);
    const AABB bounds[] = {AABB(Vector3f(0, 0, -10), Vector3f(1, 1, 1)), AABB(Vector3f(0, 0, -30), Vector3f(1, 1, 1))};
    RendererCullingList dynamic = {nullptr, bounds, 2};
    // Box 0 spans z -11 to -9 and misses the plane, while box 1 around z -30 is inside. Results
    // are written from the start of `visible` again, so the static ones are overwritten.
    EXPECT_EQ(m_Umbra->CullShadowCasterRange(shadow, m_Tome, kRendererListDynamic, dynamic, 0, 2, visible), 1);
    EXPECT_EQ(visible[0], 1);
    m_Umbra->DestroyVisibility(v, true, kMemCulling);
    m_Umbra->DestroyShadowQuery(shadow);
}

}  // namespace umbra_module_tests
