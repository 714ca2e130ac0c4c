/*
 * Checks a sorted set of 128-bit hashes and the functions that load GI data files into records
 * keyed by such a hash. The set tests need no fixture: they compare order, content hash and
 * difference lists with literal values. The store tests write files into an in-memory mount, call
 * the Store functions on its folder and look at which pointers of the map entry were filled.
 * Loaded data stays with its entry until it is released, so the fixture releases what is left in
 * both maps after each test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/GIDataStore.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace gi_data_store_tests
{
    // kB and kC share their first word and differ in the second, so the expected order kA, kB, kC
    // depends on both words being compared.
    const Hash128 kA(1, 9);
    const Hash128 kB(2, 0);
    const Hash128 kC(2, 5);
    const char* const kStoreFolder = "gistore:/GI";

    // Copies in iteration order, so comparing the result checks the order as well as the members.
    std::vector<Hash128> Ordered(Hash128Set& set)
    {
        return std::vector<Hash128>(set.begin(), set.end());
    }

    TEST(GIHash128Set, IsOrderedByTwoWordsWithoutDuplicates)
    {
        Hash128Set set;
        EXPECT_EQ(Hash128(), set.GetContentHash()) << "a set never changed answers zero";
        // Out of order and with kA twice: four values must come out as three.
        const Hash128 values[] = {kC, kA, kB, kA};
        set.Assign(std::begin(values), std::end(values));
        EXPECT_EQ((std::vector<Hash128>{kA, kB, kC}), Ordered(set));
        EXPECT_NE(set.end(), set.find(kB));
        EXPECT_EQ(set.end(), set.find(Hash128(7, 7)));
    }

    TEST(GIHash128Set, ErasingRemovesOneAndAnAbsentHashKeepsTheContentHash)
    {
        Hash128Set set;
        const Hash128 values[] = {kA, kB, kC};
        set.Assign(std::begin(values), std::end(values));
        set.Erase(kB);
        EXPECT_EQ((std::vector<Hash128>{kA, kC}), Ordered(set));
        // Taken once kB has already gone, so the next Erase is the case of an absent hash.
        const Hash128 before = set.GetContentHash();
        set.Erase(kB);
        EXPECT_EQ(before, set.GetContentHash());
        EXPECT_EQ((std::vector<Hash128>{kA, kC}), Ordered(set));

        // The content hash is the chain over the ordered records.
        Hash128 chain;
        // The two words go in as the seed and come out as the result, so the second call continues
        // from the first. 16 is the size of one hash in bytes.
        Hash128Spooky(&kA, 16, &chain.u64[0], &chain.u64[1]);
        Hash128Spooky(&kC, 16, &chain.u64[0], &chain.u64[1]);
        EXPECT_EQ(chain, before);
    }

    TEST(GIHash128Set, DifferenceListsWhatCameAndWent)
    {
        struct Case { std::vector<Hash128> oldSet, newSet, added, removed; };
        // In the first row kB is in both sets and so in neither list, and the count is 1 + 1 = 2.
        // The second row gives the same members in another order, which must be no difference. The
        // last two start from and end in an empty set.
        const Case cases[] = {
            {{kA, kB}, {kB, kC}, {kC}, {kA}},
            {{kA, kB, kC}, {kC, kB, kA}, {}, {}},
            {{}, {kB}, {kB}, {}},
            {{kA, kC}, {}, {}, {kA, kC}},
        };
        for (const Case& c : cases)
        {
            Hash128Set oldSet, newSet;
            oldSet.Assign(c.oldSet.data(), c.oldSet.data() + c.oldSet.size());
            // Inserted one by one, in the order given.
            for (const Hash128& h : c.newSet)
                newSet.Insert(h);
            dynamic_array<Hash128> added, removed;
            EXPECT_EQ(c.added.size() + c.removed.size(), Hash128Set::Difference(oldSet, newSet, added, removed));
            EXPECT_EQ(c.added, std::vector<Hash128>(added.begin(), added.end()));
            EXPECT_EQ(c.removed, std::vector<Hash128>(removed.begin(), removed.end()));
            // The capacity must drop to zero too: the lists give their memory back and are not
            // merely emptied.
            FreeDifferenceLists(added, removed);
            EXPECT_EQ(0u, added.capacity());
        }
    }

    class GIStoreTest : public ::testing::Test
    {
    protected:
        // ASSERT_TRUE returns from this helper alone, so a failed write marks the test as failed
        // but lets it run on to the loads.
        void Put(const Hash128& hash, const char* extension, const gidata::Bytes& bytes)
        {
            ASSERT_TRUE(m_Files.Put(std::string(kStoreFolder) + "/" + BuildGIDataFileName(hash, extension).c_str(), bytes));
        }
        void TearDown() override
        {
            // The first store test releases kA by hand and leaves the entry in the map, so
            // releasing the same record twice has to work.
            for (auto& entry : m_Systems)
                ReleaseRadiosityData(entry.second);
            for (auto& entry : m_ProbeSets)
                ReleaseProbeSetData(entry.second);
        }
        gi_test::MountedMemoryFiles m_Files{"gistore:/"};
        RadiosityDataMap m_Systems;
        ProbeSetDataMap m_ProbeSets;
    };

    TEST_F(GIStoreTest, AFirstFileCreatesTheEntryAndASecondFillsOnlyItsMember)
    {
        Put(kA, kGIVisibilityExtension, gidata::VisibilityFile({1, 2}));
        // The core file is in place before the visibility load, so a null systemCore afterwards
        // shows that each load reads its own kind of file and no other.
        Put(kA, kGIRadSystemCoreExtension, gidata::Write(gidata::RadSystemCoreFile(8, 4)));
        ASSERT_TRUE(StoreVisibilityData(kStoreFolder, kA, m_Systems));
        ASSERT_EQ(1u, m_Systems.size());
        // Held by reference across the later loads, which must fill this same entry in place.
        const RadiosityData& record = m_Systems[kA];
        EXPECT_NE(nullptr, record.visibilityData);
        EXPECT_EQ(nullptr, record.inputWorkspace);
        EXPECT_EQ(nullptr, record.systemCore);
        ASSERT_TRUE(StoreRadSystemCore(kStoreFolder, kA, m_Systems));
        EXPECT_NE(nullptr, record.visibilityData);
        EXPECT_NE(nullptr, record.systemCore);

        gi_test::LogCapture log;
        EXPECT_FALSE(StoreInputWorkspace(kStoreFolder, kB, m_Systems));
        EXPECT_EQ(1u, m_Systems.size()) << "a failed load inserts nothing";

        Put(kC, kGIProbePositionsExtension, gidata::ProbePositionsFile(1, {1, 2, 3, 0}));
        ASSERT_TRUE(StorePositions(kStoreFolder, kC, m_ProbeSets));
        EXPECT_EQ(nullptr, m_ProbeSets[kC].probeSetCore);

        ReleaseRadiosityData(m_Systems[kA]);
        EXPECT_EQ(nullptr, record.visibilityData);
        EXPECT_EQ(nullptr, record.systemCore);
    }

    TEST_F(GIStoreTest, DynamicMaterialBuffersNeedTheirInputsAndStartZeroed)
    {
        // The lookup creates an empty record, so the loads below fill an existing entry.
        RadiosityData& record = m_Systems[kA];
        EXPECT_FALSE(PrepareDynamicMaterialBuffers(record));
        EXPECT_EQ(nullptr, record.albedoBuffer);

        gidata::ObjectFile workspace = gidata::InputWorkspaceFile();
        workspace.blocks[0].payload = {2, 0, 0, 0};  // two clusters
        Put(kA, kGIInputWorkspaceExtension, gidata::Write(workspace));
        gidata::ObjectFile materials = gidata::MaterialDataFile();
        materials.blocks[1].payload.assign(32, 0x5A);  // two material Guids
        Put(kA, kGIMaterialDataExtension, gidata::Write(materials));
        Put(kA, kGIRadSystemCoreExtension, gidata::Write(gidata::RadSystemCoreFile(8, 6)));
        ASSERT_TRUE(StoreInputWorkspace(kStoreFolder, kA, m_Systems));
        ASSERT_TRUE(StoreMaterialData(kStoreFolder, kA, m_Systems));
        ASSERT_TRUE(StoreRadSystemCore(kStoreFolder, kA, m_Systems));

        ASSERT_TRUE(PrepareDynamicMaterialBuffers(record));
        EXPECT_EQ(2, gikit::GetClusterCount(record.albedoBuffer));
        EXPECT_EQ(2, gikit::GetClusterCount(record.emissiveBuffer));
        EXPECT_EQ(2, gikit::GetMaterialCount(record.dynamicMaterialWorkspace));
        // 4 x 3 x 4 = 48 elements: half of the 8 and of the 6 given to the core file, times four
        // per texel.
        for (int i = 0; i < 4 * 3 * 4; ++i)
        {
            ASSERT_EQ(0, record.albedoTextureData[i]);
            ASSERT_EQ(0, record.emissiveTextureData[i]);
        }
        // A second preparation replaces the members (the earlier ones are freed: the
        // sanitizer builds' leak check sees any that are not).
        record.albedoTextureData[0] = 9;
        // The 9 just written is a marker; reading zero after this call shows that the data starts
        // cleared again.
        ASSERT_TRUE(PrepareDynamicMaterialBuffers(record));
        EXPECT_EQ(0, record.albedoTextureData[0]);
    }
}
