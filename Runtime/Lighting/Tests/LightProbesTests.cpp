// Light probes: the asset's stored form over every read kind (record sizes, defaults, a
// long occlusion array), its change event, the probe-set lookups, the realtime
// coefficients, the hull polynomial solvers and the tetrahedral walk on a hand-built cube.
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <algorithm>

#include <string>
#include <vector>

#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Lighting/LightProbes.h"
#include "Runtime/Lighting/LightingModule.h"
#include "Runtime/Lighting/Tests/LightProbeCubeBuilder.h"
#include "Runtime/Lighting/Tests/LightingTestSupport.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace light_probes_tests
{

using lightingtest::LightingFixture;

namespace
{
    // The callback is a plain function without an argument, so the count has to live outside the
    // fixture. SetUp sets it back to zero for each test.
    int s_UpdateCount = 0;
    void CountUpdate()
    {
        ++s_UpdateCount;
    }

    // Stored sizes of one record of each kind, as the binary kinds write them.
    constexpr size_t kTetrahedronBytes = 80;
    // A hash of 16 bytes, then offset and size with 4 bytes each.
    constexpr size_t kProbeSetBytes = 24;
    // 27 floats: nine coefficients for each of three colour channels.
    constexpr size_t kSHBytes = 108;
    constexpr size_t kOcclusionBytes = 48;

    class LightProbesTest : public LightingFixture
    {
    protected:
        void SetUp() override
        {
            // The base fixture comes first, and the counter starts at zero just before the
            // callback is registered, so events raised while setting up are not counted.
            LightingFixture::SetUp();
            s_UpdateCount = 0;
            GetEngineCallbacks().lightProbesUpdated.Register(&CountUpdate);
        }
        void TearDown() override
        {
            // Unregistered before the base tears down, the reverse of SetUp. The callback list is
            // global, so an entry left behind would go on counting in later tests.
            GetEngineCallbacks().lightProbesUpdated.Unregister(&CountUpdate);
            LightingFixture::TearDown();
        }

        LightProbes* MakeProbes()
        {
            // The asset is not a component, so it has no game object; its id goes into m_Loose
            // instead.
            LightProbes* probes = static_cast<LightProbes*>(Object::CreateInstanceOfType(
                ::TypeOf<LightProbes>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Loose.push_back(probes->GetInstanceID());
            return probes;
        }

        // One of each record, every field distinct.
        LightProbes* MakeFilledProbes()
        {
            LightProbes* probes = MakeProbes();
            LightProbeData& data = probes->GetData();
            Tetrahedron cell = {};
            for (int i = 0; i < 4; ++i)
            {
                // These numbers are for the storage tests only: the asset has a single position,
                // so indices 1 to 4 point at no probe and the record must not be given to the
                // search.
                cell.indices[i] = i + 1;
                cell.neighbors[i] = -(i + 1);
            }
            for (int i = 0; i < 12; ++i)
                cell.matrix.m_Data[i] = 0.5f + (float)i;
            data.m_Tetrahedralization.m_Tetrahedra.push_back(cell);
            data.m_Tetrahedralization.m_HullRays.push_back(Vector3f(0, 1, 0));
            // Every byte of the hash is different, so a read that mixes up byte or word order
            // cannot give the same hash by chance.
            data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(0x0102030405060708ull, 0x1112131415161718ull), 3, 9});
            data.m_Positions.push_back(Vector3f(1, 2, 3));
            // The map's value is an index into m_ProbeSets, here 0 for the set added just above
            // under the same hash.
            data.m_NonTetrahedralizedProbeSetIndexMap.push_back(
                ProbeSetHashPair<int32_t>{Hash128(0x0102030405060708ull, 0x1112131415161718ull), 0});
            SphericalHarmonicsL2 sh;
            // Steps of a quarter, up to 26 * 0.25 = 6.5, are exact in a float, so the bytes
            // survive a round trip without rounding.
            for (int i = 0; i < 27; ++i)
                sh.sh[i] = (float)i * 0.25f;
            probes->GetBakedCoefficients().push_back(sh);
            probes->GetBakedLightOcclusion().push_back(
                LightProbeOcclusion{{4, 5, -1, 6}, {0.5f, 0.25f, 1.0f, 0.125f}, {0, 3, -1, 2}});
            return probes;
        }
    };

    bool SameBytes(const dynamic_array<uint8_t>& a, const dynamic_array<uint8_t>& b)
    {
        // The sizes are compared first, so memcmp never reads past the shorter array.
        return a.size() == b.size() && memcmp(a.data(), b.data(), a.size()) == 0;
    }

    void PutInt(dynamic_array<uint8_t>& bytes, size_t at, int32_t value)
    {
        // Copied byte by byte because the offset need not be aligned for an int. The four bytes
        // must already exist, as nothing is resized here.
        memcpy(bytes.data() + at, &value, 4);
    }
}

// [SECTION] Stored form
TEST_F(LightProbesTest, TheStoredFormNamesItsFieldsAndRecords)
{
    LightProbes* probes = MakeProbes();
    TypeTree tree;
    // The tree is generated from an empty asset: the field names and types do not depend on the
    // arrays having elements.
    GenerateTypeTree(*probes, tree);
    EXPECT_STREQ(tree.Root().GetName(), "Base");
    EXPECT_STREQ(tree.Root().GetType(), "LightProbes");
    // Both the names and their order are compared, since the plain binary form carries no names
    // and depends on the order alone.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"m_Name", "string"},
        {"m_Data", "LightProbeData"},
        {"m_BakedCoefficients", "vector"},
        {"m_BakedLightOcclusion", "vector"},
    };
    EXPECT_EQ(cameratest::StoredFields(*probes), expected);

    const TypeTreeIterator data = tree.Root().FindChild("m_Data");
    EXPECT_STREQ(data.FindChild("m_Tetrahedralization").GetType(), "ProbeSetTetrahedralization");
    EXPECT_STREQ(data.FindChild("m_NonTetrahedralizedProbeSetIndexMap").GetType(), "map");
    // The SH field names pad single digits with one blank.
    const TypeTreeIterator sh = tree.Root().FindChild("m_BakedCoefficients").FirstChild().FirstChild().NextSibling();
    EXPECT_STREQ(sh.GetType(), "SphericalHarmonicsL2");
    EXPECT_STREQ(sh.FirstChild().GetName(), "sh[ 0]");
    EXPECT_FALSE(sh.FindChild("sh[26]").IsNull());
    const TypeTreeIterator occlusion =
        tree.Root().FindChild("m_BakedLightOcclusion").FirstChild().FirstChild().NextSibling();
    EXPECT_STREQ(occlusion.FindChild("m_ProbeOcclusionLightIndex").GetType(), "staticvector");
    EXPECT_STREQ(occlusion.FindChild("m_OcclusionMaskChannel").GetType(), "staticvector");
}

TEST_F(LightProbesTest, RecordsHaveTheirStoredSizesAndEveryReadKindRoundTripsTheBytes)
{
    LightProbes* probes = MakeFilledProbes();
    TypeTree tree;
    GenerateTypeTree(*probes, tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*probes, bytes);
    // Empty name, then each array's count and its one element.
    const size_t expected = 4 + (4 + kTetrahedronBytes) + (4 + 12) + (4 + kProbeSetBytes) + (4 + 12) + (4 + 16 + 4) +
                            (4 + kSHBytes) + (4 + kOcclusionBytes);
    ASSERT_EQ(bytes.size(), expected);
    // Writers store the count 4 before each occlusion array.
    int32_t count = 0;
    memcpy(&count, bytes.data() + bytes.size() - kOcclusionBytes, 4);
    EXPECT_EQ(count, 4);

    // The swap works in place, so it gets a copy. The bytes in native order are still needed as
    // the source of the other reads and for the comparison at the end.
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
    {
        // A new asset for each read kind, so a value one kind failed to read cannot be left over
        // from the round before.
        LightProbes* copy = MakeProbes();
        cameratest::ReadInKind(*copy, kind, tree, bytes, swapped);
        const LightProbeOcclusion& o = copy->GetBakedLightOcclusion()[0];
        EXPECT_EQ(o.m_OcclusionMaskChannel[1], 3) << kind;
        EXPECT_EQ(o.m_Occlusion[3], 0.125f) << kind;
        EXPECT_EQ(copy->GetData().m_ProbeSets[0].m_Size, 9) << kind;
        // Writing the copy out again compares all the fields at once; the three checks above only
        // make a failure easier to place.
        dynamic_array<uint8_t> again(kMemDefault);
        WriteObjectToMemory(*copy, again);
        EXPECT_TRUE(SameBytes(again, bytes)) << kind;
    }
}

namespace
{
    // An occlusion record stored with only its light indices, two of them.
    struct ShortOcclusion
    {
        // A vector can be stored with fewer than the four elements the real record has, while the
        // field name, the array's type name and the record's type name are those of the asset, so
        // the converting read matches them.
        std::vector<int32_t> indices;
        static const char* GetTypeString() { return "LightProbeOcclusion"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.TransferWithTypeString(indices, "m_ProbeOcclusionLightIndex", "staticvector");
        }
    };
    struct StoredProbes
    {
        // The asset's type name with only two of its four fields: m_Data and m_BakedCoefficients
        // are absent from the stored form.
        SharedString name;
        std::vector<ShortOcclusion> occlusion;
        static const char* GetTypeString() { return "LightProbes"; }
        template<class T>
        void Transfer(T& transfer)
        {
            transfer.Transfer(name, "m_Name");
            transfer.Transfer(occlusion, "m_BakedLightOcclusion");
        }
    };
}

TEST_F(LightProbesTest, TheConvertingReadFillsWhatWasNotStoredWithDefaults)
{
    StoredProbes stored;
    // The second record is left with no indices at all, so the test covers a partly stored array
    // and an empty one.
    stored.occlusion.resize(2);
    stored.occlusion[0].indices.push_back(7);
    stored.occlusion[0].indices.push_back(8);
    LightProbes* probes = MakeProbes();
    cameratest::ConvertingReadFrom(*probes, stored);
    ASSERT_EQ(probes->GetBakedLightOcclusion().size(), 2u);
    const LightProbeOcclusion& first = probes->GetBakedLightOcclusion()[0];
    EXPECT_EQ(first.m_ProbeOcclusionLightIndex[0], 7);
    EXPECT_EQ(first.m_ProbeOcclusionLightIndex[1], 8);
    // Elements past the stored two keep the default -1 rather than 0, which would be a valid light
    // index.
    EXPECT_EQ(first.m_ProbeOcclusionLightIndex[2], -1);
    const LightProbeOcclusion& second = probes->GetBakedLightOcclusion()[1];
    for (int i = 0; i < 4; ++i)
    {
        // Fields that were not stored get their defaults in each record: no light (-1), full light
        // (1.0) and no mask channel (-1).
        EXPECT_EQ(second.m_ProbeOcclusionLightIndex[i], -1) << i;
        EXPECT_EQ(first.m_Occlusion[i], 1.0f) << i;
        EXPECT_EQ(second.m_OcclusionMaskChannel[i], -1) << i;
    }
    // m_Data was not stored, so the asset has no probes although it has occlusion records.
    EXPECT_EQ(probes->GetProbeCount(), 0);
}

TEST_F(LightProbesTest, AStoredOcclusionCountAboveFourKeepsFourAndTheNextFieldIntact)
{
    LightProbes* probes = MakeFilledProbes();
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*probes, bytes);
    // The light indices stored as six: two more ints after the four.
    const size_t at = bytes.size() - kOcclusionBytes;
    dynamic_array<uint8_t> longer(kMemDefault);
    for (size_t i = 0; i < bytes.size(); ++i)
    {
        if (i == at + 4 + 16)
            longer.resize(longer.size() + 8, 0x7F);
        longer.push_back(bytes[i]);
    }
    PutInt(longer, at, 6);

    LightProbes* copy = MakeProbes();
    EXPECT_TRUE(ReadObjectFromMemory(*copy, longer));
    const LightProbeOcclusion& o = copy->GetBakedLightOcclusion()[0];
    EXPECT_EQ(o.m_ProbeOcclusionLightIndex[3], 6);
    EXPECT_EQ(o.m_Occlusion[0], 0.5f);
    EXPECT_EQ(o.m_OcclusionMaskChannel[3], 2);

    // A count beyond the bytes left is corrupt data.
    PutInt(longer, at, 1 << 28);
    threads_test::LogCapture log;
    LightProbes* corrupt = MakeProbes();
    EXPECT_FALSE(ReadObjectFromMemory(*corrupt, longer));
}

TEST_F(LightProbesTest, EveryTransferKindFiresTheUpdate)
{
    LightProbes* probes = MakeFilledProbes();
    TypeTree tree;
    GenerateTypeTree(*probes, tree);
    // The event comes from the transfer itself and not from a change in the data, so merely
    // describing the type fires it. The counts from here on add up: 1 for the tree, 2 after the
    // write, 5 after three reads and 6 after the remap.
    EXPECT_EQ(s_UpdateCount, 1) << "type tree";
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*probes, bytes);
    EXPECT_EQ(s_UpdateCount, 2) << "write";
    dynamic_array<uint8_t> swapped = bytes;
    // Swapping works on the bytes alone and does not touch the asset, so it adds nothing to the
    // count.
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
        cameratest::ReadInKind(*probes, kind, tree, bytes, swapped);
    EXPECT_EQ(s_UpdateCount, 5) << "three reads";
    // The remap visits the asset's object references without any stored bytes, and still counts as
    // a transfer.
    RemapPPtrTransfer remap(kNoTransferFlags, true);
    probes->TransferRemapPPtr(remap);
    EXPECT_EQ(s_UpdateCount, 6) << "remap";
}

// [SECTION] Lookups and realtime coefficients
TEST_F(LightProbesTest, ProbeSetsAreFoundByHashAndUnknownHashesAreNot)
{
    LightProbes* probes = MakeProbes();
    LightProbeData& data = probes->GetData();
    // The three sets split 17 probes without gaps: 0 to 9, 10 to 13 and 14 to 16. They are added
    // in neither hash nor offset order, so the sorting has work to do.
    data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(5, 0), 10, 4});
    data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(1, 9), 0, 10});
    data.m_ProbeSets.push_back(ProbeSetIndex{Hash128(1, 2), 14, 3});
    data.m_NonTetrahedralizedProbeSetIndexMap.push_back(ProbeSetHashPair<int32_t>{Hash128(1, 2), 2});
    data.m_NonTetrahedralizedProbeSetIndexMap.push_back(ProbeSetHashPair<int32_t>{Hash128(5, 0), 0});

    ProbeSetIndexMap map(kMemDefault);
    // An entry left from earlier use, which the build must drop: the map holds three entries
    // afterwards and not four.
    map.push_back(ProbeSetHashPair<ProbeSetIndex>{Hash128(9, 9), ProbeSetIndex{}});
    BuildProbeSetIndexMap(data, map);
    ASSERT_EQ(map.size(), 3u);
    // Sorted by the first half of the hash and then by the second: (1, 2), (1, 9), (5, 0).
    EXPECT_TRUE(map[0].first == Hash128(1, 2) && map[1].first == Hash128(1, 9) && map[2].first == Hash128(5, 0));
    EXPECT_EQ(FindProbeSetOffset(map, Hash128(1, 9)), 0);
    EXPECT_EQ(FindProbeSetOffset(map, Hash128(5, 0)), 10);
    // The unknown hash lies between two keys, (1, 2) and (1, 9), so a lookup in sorted order ends
    // at a neighbouring entry and must still compare it before answering.
    EXPECT_EQ(FindProbeSetOffset(map, Hash128(1, 3)), -1);

    int offset = 0, size = 0;
    // The lookup takes two steps: the hash gives index 2 in the map, and set 2 gives offset 14 and
    // size 3.
    probes->FindNonTetrahedralizedProbeSet(Hash128(1, 2), offset, size);
    EXPECT_EQ(offset, 14);
    EXPECT_EQ(size, 3);
    // This hash names a real probe set, but one missing from the non-tetrahedralized map, so it
    // counts as not found. Both outputs are overwritten, and the 14 and 3 from the call before do
    // not remain.
    probes->FindNonTetrahedralizedProbeSet(Hash128(1, 9), offset, size);
    EXPECT_EQ(offset, -1);
    EXPECT_EQ(size, 0);
}

// The terrains' tree ranges are not stored: every read kind empties them.
TEST_F(LightProbesTest, TreeProbeRangesAnswerUnlistedTerrainsWithNoneAndGoAtEveryRead)
{
    LightProbes* probes = MakeFilledProbes();
    // Starting values that differ from the expected answer, so the checks show that both outputs
    // were written.
    int first = 0, count = 7;
    probes->GetTreeProbeRange(42, first, count);
    EXPECT_EQ(first, -1);
    EXPECT_EQ(count, 0);
    TypeTree tree;
    GenerateTypeTree(*probes, tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(*probes, bytes);
    dynamic_array<uint8_t> swapped = bytes;
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    for (int kind = 0; kind < 3; ++kind)
    {
        // Set again in each round because the read at the end of the round before emptied the
        // ranges. The third call uses terrain 42 a second time and replaces its range instead of
        // adding another: the first probe becomes 12.
        probes->SetTreeProbeRange(42, 10, 5);
        probes->SetTreeProbeRange(43, 0, 2);
        probes->SetTreeProbeRange(42, 12, 5);
        probes->GetTreeProbeRange(42, first, count);
        EXPECT_EQ(first, 12) << kind;
        EXPECT_EQ(count, 5) << kind;
        // Reads into the same asset. The ranges are indices into its probes, and a read replaces
        // those probes, so old ranges would point at the wrong ones.
        cameratest::ReadInKind(*probes, kind, tree, bytes, swapped);
        probes->GetTreeProbeRange(43, first, count);
        EXPECT_EQ(first, -1) << kind;
        EXPECT_EQ(count, 0) << kind;
    }
}

TEST_F(LightProbesTest, RealtimeCoefficientsAttachOnlyAtTheProbeCount)
{
    LightProbes* probes = MakeProbes();
    // Null always detaches and fires the event, even on an asset without probes.
    probes->SetRealtimeCoefficients(nullptr, 0);
    EXPECT_EQ(s_UpdateCount, 1) << "null fires without probes";
    probes->GetData().m_Positions.resize(3, Vector3f(0, 0, 0));
    SphericalHarmonicsL2 realtime[3] = {};
    // Two sets for three probes are refused without a trace: no pointer is kept and no event is
    // fired. A shorter array would otherwise be read past its end for the last probe.
    probes->SetRealtimeCoefficients(realtime, 2);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
    EXPECT_EQ(s_UpdateCount, 1) << "one short changes nothing";
    probes->SetRealtimeCoefficients(realtime, 3);
    // The asset keeps the caller's pointer and makes no copy, so the array must live until it is
    // detached. The null call below does that while the local array still exists.
    EXPECT_EQ(probes->GetRealtimeCoefficients(), realtime);
    EXPECT_EQ(s_UpdateCount, 2);
    probes->SetRealtimeCoefficients(nullptr, 0);
    EXPECT_EQ(probes->GetRealtimeCoefficients(), nullptr);
}

// [SECTION] Hull polynomials
TEST(LightProbeHullSolvers, TheCubicTakesTheSmallestNonNegativeRootElseTheLargest)
{
    // t^3 + a t^2 + b t + c from its roots.
    struct Case
    {
        double r0, r1, r2;
        float expected;
    };
    // In the second row -3 is skipped because it is negative, and 1 is taken before 2. In the
    // third row the roots are listed out of order, so the choice cannot rest on their position.
    const Case cases[] = {
        {-1, -2, -3, -1.0f},   // three real roots, none >= 0
        {1, 2, -3, 1.0f},      // three real roots
        {0.5, 4, 3, 0.5f},
    };
    for (const Case& c : cases)
    {
        // The coefficients follow from multiplying out (t - r0)(t - r1)(t - r2). For 1, 2 and -3
        // this gives a = 0, b = 2 - 3 - 6 = -7 and k = 6, so the cubic is t^3 - 7t + 6. The work
        // is done in doubles and rounded once, at the end.
        const float a = (float)-(c.r0 + c.r1 + c.r2);
        const float b = (float)(c.r0 * c.r1 + c.r0 * c.r2 + c.r1 * c.r2);
        const float k = (float)-(c.r0 * c.r1 * c.r2);
        EXPECT_NEAR(SolveHullCubic(a, b, k), c.expected, 1e-4f) << c.r0 << " " << c.r1 << " " << c.r2;
    }
    // One real root: (t - 2)(t^2 + 1) and t^3 - 8.
    EXPECT_NEAR(SolveHullCubic(-2.0f, 1.0f, -2.0f), 2.0f, 1e-5f);
    EXPECT_NEAR(SolveHullCubic(0.0f, 0.0f, -8.0f), 2.0f, 1e-5f);
    // A single real root is returned even when it is negative, as there is no other to prefer.
    EXPECT_NEAR(SolveHullCubic(0.0f, 0.0f, 8.0f), -2.0f, 1e-5f);
}

TEST(LightProbeHullSolvers, TheQuadraticFallsBackToLinearAndToZero)
{
    // With neither a quadratic nor a linear part there is no root to find, and the answer is 0.
    EXPECT_EQ(SolveHullQuadratic(0.0f, 0.0f, 3.0f), 0.0f);
    // Coefficients this small count as zero. Dividing by them would give a huge distance, such as
    // -3 / 1e-5 = -300000.
    EXPECT_EQ(SolveHullQuadratic(5e-6f, 1e-5f, 3.0f), 0.0f);
    // With a = 0 the equation is 2t - 4 = 0, so t = 2.
    EXPECT_FLOAT_EQ(SolveHullQuadratic(0.0f, 2.0f, -4.0f), 2.0f);
    EXPECT_EQ(SolveHullQuadratic(1.0f, 0.0f, 1.0f), 0.0f) << "negative discriminant";
    // The roots are 1 and 2 and the larger one is returned, unlike in the cubic, which takes the
    // smallest non-negative one.
    EXPECT_FLOAT_EQ(SolveHullQuadratic(1.0f, -3.0f, 2.0f), 2.0f);
}

// [SECTION] Search
namespace
{
    // Which of the six cells holds p: the order of its coordinates picks the path.
    int CellOf(const Vector3f& p)
    {
        // Cell 0 climbs from corner 0 along x to 1, along y to 3 and along z to 7, so it holds the
        // points with x >= y >= z. The weights there are 1 - x, x - y, y - z and z: for (0.9, 0.5,
        // 0.1) they are 0.1, 0.4, 0.4 and 0.1. A point with equal coordinates lies on a shared
        // face and goes to the first test that fits.
        if (p.x >= p.y && p.y >= p.z)
            return 0;
        if (p.x >= p.z && p.z >= p.y)
            return 1;
        if (p.y >= p.x && p.x >= p.z)
            return 2;
        if (p.y >= p.z && p.z >= p.x)
            return 3;
        if (p.z >= p.x && p.x >= p.y)
            return 4;
        return 5;
    }
}

TEST(LightProbeSearch, InsideTheCubeTheWalkFindsTheCellAndReproducesLinearLighting)
{
    LightProbeData data;
    lightingtest::BuildProbeCube(data);
    // SH of a.x + b at every probe.
    const Vector3f a(0.3f, -0.7f, 1.1f);
    const float b = 0.25f;
    // In each point the three coordinates differ, so none lies on a face between cells and the
    // expected cell is unique.
    const Vector3f points[] = {Vector3f(0.9f, 0.5f, 0.1f), Vector3f(0.2f, 0.3f, 0.8f), Vector3f(0.6f, 0.9f, 0.2f),
                               Vector3f(0.1f, 0.15f, 0.05f), Vector3f(0.45f, 0.2f, 0.7f), Vector3f(0.3f, 0.8f, 0.6f)};
    // The starts run from one below the valid range to one above it, so the result must not depend
    // on where the walk begins.
    for (int start = -1; start <= 6; ++start)
        for (const Vector3f& p : points)
        {
            int index = start;
            float w[4];
            float t = 0.0f;
            FindTetrahedronAndWeights(data, p, index, w, t);
            ASSERT_EQ(index, CellOf(p)) << "from " << start;
            float value = 0.0f, sum = 0.0f;
            for (int k = 0; k < 4; ++k)
            {
                EXPECT_GE(w[k], 0.0f);
                sum += w[k];
                // Barycentric weights reproduce a linear function exactly, so the blend at the
                // four corners must equal the function at the point. For (0.9, 0.5, 0.1) that is
                // 0.27 - 0.35 + 0.11 + 0.25 = 0.28. Weights in the wrong order would still add up
                // to 1 but would miss this value.
                value += w[k] * (Dot(a, data.m_Positions[data.m_Tetrahedralization.m_Tetrahedra[index].indices[k]]) + b);
            }
            EXPECT_NEAR(sum, 1.0f, 1e-5f);
            EXPECT_NEAR(value, Dot(a, p) + b, 1e-5f);
        }
}

TEST(LightProbeSearch, TheStartIsClampedAndACellFoundAtOnceKeepsIt)
{
    LightProbeData data;
    lightingtest::BuildProbeCube(data);
    float w[4];
    float t = 0.0f;
    int index = 4;
    int steps = 0;
    // The point has z >= x >= y and so lies in cell 4, where the walk starts: that cell is
    // examined, accepted and never left.
    FindTetrahedronAndWeights(data, Vector3f(0.45f, 0.2f, 0.7f), index, w, t, &steps);
    EXPECT_EQ(index, 4);
    EXPECT_EQ(steps, 1) << "one cell examined";

    // Out of range starts become 0, and 0 holds the point.
    for (int start : {-1, 6, 100})
    {
        index = start;
        FindTetrahedronAndWeights(data, Vector3f(0.9f, 0.5f, 0.1f), index, w, t);
        EXPECT_EQ(index, 0) << start;
    }

    // Without tetrahedra only the index is written.
    LightProbeData empty;
    index = 5;
    // A marker value: with no cells to search there are no weights to compute, and the caller's
    // array must be left as it was. The index is still reset from 5 to 0.
    w[0] = 42.0f;
    FindTetrahedronAndWeights(empty, Vector3f(0, 0, 0), index, w, t);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(w[0], 42.0f);
}

TEST(LightProbeSearch, AWalkSentBackStopsAndBadIndicesEndItWithFailure)
{
    // Cells 0 and 1 point at each other across every face: a point in cell 5 oscillates.
    LightProbeData looping;
    lightingtest::BuildProbeCube(looping);
    for (int k = 0; k < 4; ++k)
    {
        // Overwrites the links found by shared faces, so whichever face the walk leaves through,
        // cell 0 leads to 1 and cell 1 leads to 0.
        looping.m_Tetrahedralization.m_Tetrahedra[0].neighbors[k] = 1;
        looping.m_Tetrahedralization.m_Tetrahedra[1].neighbors[k] = 0;
    }
    float w[4];
    float t = 0.0f;
    int index = 0;
    int steps = 0;
    // A walk that returns to the cell it has just come from would go on forever, so it ends there.
    FindTetrahedronAndWeights(looping, Vector3f(0.1f, 0.8f, 0.9f), index, w, t, &steps);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(steps, 3) << "0, 1, then 0 again";
    // The index is a valid cell and no failure, although the point is outside it. A negative
    // weight is the sign of that: in cell 0 the second weight is x - y = 0.1 - 0.8 = -0.7.
    EXPECT_LT(std::min(std::min(w[0], w[1]), std::min(w[2], w[3])), 0.0f);

    // A neighbour or a vertex outside the arrays (corrupt data) ends with -1.
    LightProbeData corrupt;
    lightingtest::BuildProbeCube(corrupt);
    // The point is not in cell 0, so the walk has to take one of these links. Cell 99 of six does
    // not exist, and the index must be checked before the cell is read.
    for (int k = 0; k < 4; ++k)
        corrupt.m_Tetrahedralization.m_Tetrahedra[0].neighbors[k] = 99;
    index = 0;
    FindTetrahedronAndWeights(corrupt, Vector3f(0.1f, 0.8f, 0.9f), index, w, t);
    EXPECT_EQ(index, -1);
    LightProbeData badVertex;
    lightingtest::BuildProbeCube(badVertex);
    // The valid positions are 0 to 7, so 8 is the first one past the end. The point lies in cell 0
    // itself, so the failure comes from the vertex and not from a step to a neighbour.
    badVertex.m_Tetrahedralization.m_Tetrahedra[0].indices[2] = 8;
    index = 0;
    FindTetrahedronAndWeights(badVertex, Vector3f(0.9f, 0.5f, 0.1f), index, w, t);
    EXPECT_EQ(index, -1);
}

TEST(LightProbeSearch, AnOuterCellProjectsAlongItsRaysAndSendsInnerPointsBack)
{
    // One hull face (0, 0, 0), (1, 0, 0), (0, 1, 0) facing -z, rays straight out, and the
    // quadratic cell whose root is the distance from the face: a = 0, b = 1, c = z.
    LightProbeData data;
    data.m_Positions.push_back(Vector3f(0, 0, 0));
    data.m_Positions.push_back(Vector3f(1, 0, 0));
    data.m_Positions.push_back(Vector3f(0, 1, 0));
    data.m_Tetrahedralization.m_HullRays.resize(3, Vector3f(0, 0, -1));
    Tetrahedron hull = {};
    hull.indices[0] = 0;
    hull.indices[1] = 1;
    hull.indices[2] = 2;
    // A negative fourth index marks an outer cell, which has three probes and no fourth; -2
    // selects the quadratic for the distance t.
    hull.indices[3] = -2;
    // The side links lead back to the cell itself, since there is no other outer cell;
    // neighbors[3] is the way in through the face.
    hull.neighbors[0] = hull.neighbors[1] = hull.neighbors[2] = 0;
    hull.neighbors[3] = 1;
    // Row 1 gives b as the constant 1 and row 2 gives c as the point's z, so the equation is t + z
    // = 0 and t = -z.
    hull.matrix.Get(1, 3) = 1.0f;
    hull.matrix.Get(2, 2) = 1.0f;
    data.m_Tetrahedralization.m_Tetrahedra.push_back(hull);
    Tetrahedron inner = {};   // stands for the cell behind the face
    data.m_Tetrahedralization.m_Tetrahedra.push_back(inner);

    float w[4];
    float t = 0.0f;
    const Vector3f vertices[3] = {data.m_Positions[0], data.m_Positions[1], data.m_Positions[2]};
    const Vector3f rays[3] = {Vector3f(0, 0, -1), Vector3f(0, 0, -1), Vector3f(0, 0, -1)};
    // With z = -2 the distance is 2. The face moved along its rays by that much passes through the
    // point, and the weights are those of (0.25, 0.25) in the triangle: 1 - 0.25 - 0.25 = 0.5,
    // then 0.25 and 0.25. The fourth weight is 0, as no fourth probe exists.
    CalculateOuterCellWeights(hull, Vector3f(0.25f, 0.25f, -2.0f), vertices, rays, w, t);
    EXPECT_FLOAT_EQ(t, 2.0f);
    EXPECT_FLOAT_EQ(w[0], 0.5f);
    EXPECT_FLOAT_EQ(w[1], 0.25f);
    EXPECT_FLOAT_EQ(w[2], 0.25f);
    EXPECT_EQ(w[3], 0.0f);

    // With z = 0.5 the distance is -0.5, so the point is behind the face. The fourth weight of -1
    // is the lowest one and makes the walk leave through neighbors[3].
    CalculateOuterCellWeights(hull, Vector3f(0.25f, 0.25f, 0.5f), vertices, rays, w, t);
    EXPECT_EQ(w[0], 0.0f);
    EXPECT_EQ(w[3], -1.0f);
    EXPECT_FLOAT_EQ(t, -0.5f);

    // Through the walk: the cell holds the outside point, the inside one steps to
    // neighbors[3] (whose zero matrix holds anything).
    int index = 0;
    FindTetrahedronAndWeights(data, Vector3f(0.25f, 0.25f, -2.0f), index, w, t);
    EXPECT_EQ(index, 0);
    index = 0;
    FindTetrahedronAndWeights(data, Vector3f(0.25f, 0.25f, 0.5f), index, w, t);
    // A zero matrix gives three weights of 0 and a fourth of 1, so cell 1 accepts the point at
    // once and the walk ends there.
    EXPECT_EQ(index, 1);
}

TEST_F(LightProbesTest, TheLightingModuleAnswersForTheAsset)
{
    LightProbes* probes = MakeProbes();
    lightingtest::BuildProbeCube(probes->GetData());
    // Used directly and not installed as the global lighting interface, so nothing has to be
    // restored.
    LightingModule module;
    const LightProbeData* data = module.GetLightProbeData(probes->GetInstanceID());
    // The same address: the module hands out the asset's own data and not a copy, so the pointer
    // is good only as long as the asset.
    ASSERT_EQ(data, &probes->GetData());
    EXPECT_EQ(module.GetLightProbeData(kInstanceIDNone), nullptr);
    float w[4];
    // The start of -1 is clamped as in the search itself. The point has z >= y >= x, which is cell
    // 5, the path over corners 4 and 6 that is checked below.
    EXPECT_EQ(module.FindLightProbeTetrahedron(*data, Vector3f(0.2f, 0.3f, 0.8f), -1, w), 5);
    int32_t corners[4];
    ASSERT_TRUE(module.GetTetrahedronProbes(*data, 5, corners));
    EXPECT_EQ(corners[1], 4);
    EXPECT_EQ(corners[2], 6);
    // There are six cells, so 6 is the first index out of range; it is refused with false.
    EXPECT_FALSE(module.GetTetrahedronProbes(*data, 6, corners));
    LightProbeData empty;
    // Without cells the module answers -1, whereas the search function itself leaves the index at
    // 0, so callers of the module can tell that nothing was found.
    EXPECT_EQ(module.FindLightProbeTetrahedron(empty, Vector3f(0, 0, 0), 0, w), -1);
}

}  // namespace light_probes_tests
