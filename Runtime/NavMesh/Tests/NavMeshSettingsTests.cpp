// The navigation settings: the project's areas and agent types with their defaults, lookups,
// stored form and the normalisation every transfer applies; the scene's settings with their
// reference to the data.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/NavMesh/Tests/NavigationTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace nav_mesh_settings_tests
{
using navigation_test::LogRecorder;
using navigation_test::NavigationFixture;

// Builds the settings objects the tests work on and turns their agent types and names into plain
// vectors, so that one EXPECT_EQ compares a whole list, its length and order included.
class NavMeshSettingsTest : public NavigationFixture
{
protected:
    // A new, reset project settings object, not installed.
    NavMeshProjectSettings* Project()
    {
        // Tests that need the default areas and the Humanoid record start here. Those that want
        // the values to come from stored bytes call Make directly and leave out Reset.
        NavMeshProjectSettings* settings = Make<NavMeshProjectSettings>();
        settings->Reset();
        return settings;
    }

    static std::vector<int32_t> AgentTypes(const NavMeshProjectSettings& settings)
    {
        std::vector<int32_t> out;
        // Goes through the index lookup, which returns null outside the range, so the loop's limit
        // is what makes the dereference valid.
        for (int i = 0; i < settings.GetSettingsCount(); ++i)
            out.push_back(settings.GetSettingsByIndex(i)->agentTypeID);
        return out;
    }

    static std::vector<std::string> Names(const NavMeshProjectSettings& settings)
    {
        std::vector<std::string> out;
        // Copied into std::string, so the result does not depend on the settings object after the
        // call.
        for (const core::string& name : settings.GetSettingNames())
            out.push_back(name.c_str());
        return out;
    }
};

TEST_F(NavMeshSettingsTest, ResetGivesTheThreeNamedAreasAndOneHumanoid)
{
    NavMeshProjectSettings* settings = Project();
    EXPECT_EQ(settings->GetArea(0).cost, 1.0f);
    EXPECT_EQ(settings->GetArea(1).cost, 1.0f);
    EXPECT_EQ(settings->GetArea(2).cost, 2.0f);
    EXPECT_STREQ(settings->GetArea(0).name.c_str(), "Walkable");
    EXPECT_STREQ(settings->GetArea(1).name.c_str(), "Not Walkable");
    EXPECT_STREQ(settings->GetArea(2).name.c_str(), "Jump");
    // Areas 3 to 31 have the plain cost of 1 and an empty name, which marks them as not yet named.
    for (int i = 3; i < NavMeshProjectSettings::kAreaCount; ++i)
    {
        EXPECT_EQ(settings->GetArea(i).cost, 1.0f) << i;
        EXPECT_TRUE(settings->GetArea(i).name.empty()) << i;
    }
    ASSERT_EQ(settings->GetSettingsCount(), 1);
    const NavMeshBuildSettings& humanoid = *settings->GetSettingsByIndex(0);
    EXPECT_EQ(humanoid.agentTypeID, 0);
    EXPECT_EQ(humanoid.agentRadius, 0.5f);
    EXPECT_EQ(humanoid.agentHeight, 2.0f);
    EXPECT_EQ(humanoid.agentSlope, 45.0f);
    EXPECT_EQ(humanoid.agentClimb, 0.75f);
    EXPECT_EQ(humanoid.minRegionArea, 2.0f);
    // An exact comparison of floats: both sides have to come from the same rounding of 1/6, whose
    // bits the byte order test spells out.
    EXPECT_EQ(humanoid.cellSize, 1.0f / 6.0f);
    EXPECT_EQ(humanoid.tileSize, 256);
    EXPECT_EQ(Names(*settings), std::vector<std::string>{"Humanoid"});
    EXPECT_EQ(settings->GetLastAgentTypeID(), -887442657);

    // Reset keeps the names of the areas past the third.
    settings->GetArea(7).name = "Water";
    settings->GetArea(7).cost = 5.0f;
    settings->Reset();
    EXPECT_STREQ(settings->GetArea(7).name.c_str(), "Water");
    // The cost does go back, from 5 to 1. Reset is therefore not the same as a fresh object: a
    // name past the third area survives it.
    EXPECT_EQ(settings->GetArea(7).cost, 1.0f);
}

TEST_F(NavMeshSettingsTest, LookupsRefuseWhatLiesOutside)
{
    NavMeshProjectSettings* settings = Project();
    // Area 31 is the last valid one. With 7.5 its result can be told from the default of 1 and
    // from the 0 given for a bad index.
    settings->GetArea(31).cost = 7.5f;
    LogRecorder log;
    // A bad index gives cost 0 and one log entry. 32 is the first index past the end, and -1 must
    // not be taken for a large valid one.
    EXPECT_EQ(settings->GetAreaCost(32), 0.0f);
    EXPECT_EQ(settings->GetAreaCost(-1), 0.0f);
    EXPECT_EQ(log.Count("Index out of bounds"), 2);
    EXPECT_EQ(settings->GetAreaCost(31), 7.5f);
    // Still the two entries from before: the valid lookup logged nothing.
    EXPECT_EQ(log.entries.size(), 2u);
    // An index equal to the count is already outside. With the one default record, index 1 gives
    // null.
    EXPECT_EQ(settings->GetSettingsByIndex(settings->GetSettingsCount()), nullptr);
    EXPECT_EQ(settings->GetSettingsByIndex(-1), nullptr);
    // An unknown agent type gives null and not the Humanoid record, so callers have to check the
    // result.
    EXPECT_EQ(settings->FindSettingsByAgentTypeID(7), nullptr);
    EXPECT_EQ(settings->FindSettingsByAgentTypeID(0), settings->GetSettingsByIndex(0));
}

TEST_F(NavMeshSettingsTest, ReadingNormalisesTheAreasNamesAndAgentTypes)
{
    struct Case
    {
        const char* name;
        const char* area0;
        std::vector<int32_t> types;
        // Names are stored in a list of their own, apart from the records. The two can differ in
        // length: types {5} with {"Fast"} end as types {0, 5} and still the one name.
        std::vector<const char*> names;
        const char* expectedArea0;
        std::vector<int32_t> expectedTypes;
        std::vector<std::string> expectedNames;
    } cases[] = {
        {"\"Default\" becomes \"Walkable\"", "Default", {0}, {"A"}, "Walkable", {0}, {"A"}},
        {"another case stays", "default", {0}, {"A"}, "default", {0}, {"A"}},
        {"a space before stays", " Default", {0}, {"A"}, " Default", {0}, {"A"}},
        {"a character after stays", "Default!", {0}, {"A"}, "Default!", {0}, {"A"}},
        {"nothing stored: one record and Humanoid", "Walkable", {}, {}, "Walkable", {0}, {"Humanoid"}},
        {"only type 5: type 0 put in front, one name", "Walkable", {5}, {"Fast"}, "Walkable", {0, 5}, {"Fast"}},
        {"an empty first name: Humanoid, nothing inserted", "Walkable", {0}, {""}, "Walkable", {0}, {"Humanoid"}},
    };
    for (const Case& c : cases)
    {
        NavMeshProjectSettings* source = Project();
        source->GetArea(0).name = c.area0;
        // Project() leaves a Humanoid record and name in place; both lists are emptied so that the
        // case alone decides what is stored.
        source->GetSettings().clear();
        for (int32_t type : c.types)
        {
            NavMeshBuildSettings s;
            // The other fields keep the defaults of NavMeshBuildSettings.
            s.agentTypeID = type;
            source->GetSettings().push_back(s);
        }
        source->GetSettingNames().clear();
        for (const char* name : c.names)
            source->GetSettingNames().push_back(core::string(name));
        // The write stores the values as set above, although it also normalises the source. The
        // bytes therefore still hold "Default" or the empty lists, and it is the read that has to
        // repair them.
        const std::vector<uint8_t> bytes = serializetest::WriteObject(*source);

        // Not reset, so the expected values cannot be left over from defaults that Reset put
        // there.
        NavMeshProjectSettings* read = Make<NavMeshProjectSettings>();
        ASSERT_TRUE(serializetest::ReadObject(*read, bytes)) << c.name;
        EXPECT_STREQ(read->GetArea(0).name.c_str(), c.expectedArea0) << c.name;
        EXPECT_EQ(AgentTypes(*read), c.expectedTypes) << c.name;
        EXPECT_EQ(Names(*read), c.expectedNames) << c.name;
        // True where a type 0 record was inserted, as for {} and {5}. It goes in at index 0,
        // before the stored ones, and must carry the full defaults rather than zeros.
        if (c.expectedTypes.size() > c.types.size())
            EXPECT_EQ(read->GetSettingsByIndex(0)->agentClimb, 0.75f) << c.name << ": the inserted record's climb";
    }
}

TEST_F(NavMeshSettingsTest, AWriteStoresTheValuesFromBeforeTheNormalisation)
{
    NavMeshProjectSettings* settings = Project();
    // Empty names make areas 1 to 31 equally long, 4 bytes of length and 4 of cost, which lets the
    // offset below be worked out by hand.
    for (int i = 1; i < NavMeshProjectSettings::kAreaCount; ++i)
        settings->GetArea(i).name = "";
    settings->GetArea(0).name = "Default";
    settings->GetSettings().clear();
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*settings);
    // 32 areas, the first named "Default" (7 characters and one zero), the others unnamed.
    ASSERT_GE(bytes.size(), 16u);
    // The low byte of the area count, as numbers are stored with the low byte first.
    EXPECT_EQ(bytes[0], 32);
    // The length of the first name. It counts the 7 characters and not the zero that fills the
    // name up to 8 bytes.
    EXPECT_EQ(bytes[4], 7);
    EXPECT_EQ(std::string(bytes.begin() + 8, bytes.begin() + 15), "Default");
    // The area count, then the first area (length, padded name, cost), 31 unnamed areas and the
    // agent type counter: 4 + 16 + 248 + 4 = 272.
    const size_t settingsCount = 4 + (4 + 8 + 4) + 31 * (4 + 4) + 4;
    ASSERT_GT(bytes.size(), settingsCount + 4);
    EXPECT_EQ(bytes[settingsCount], 0) << "no settings were written";
    // Writing is not a read-only act: the same call that stored "Default" left the live object
    // with the new name, and with a record it did not have before.
    EXPECT_STREQ(settings->GetArea(0).name.c_str(), "Walkable");
    EXPECT_EQ(AgentTypes(*settings), std::vector<int32_t>{0}) << "the live object gained the record";
}

// The stored form by hand: count areas, then the other fields with one agent type.
std::vector<uint8_t> StoredAreas(int count)
{
    std::vector<uint8_t> b;
    auto u32 = [&](uint32_t v) {
        // Low byte first on any machine, since the value is shifted and not copied.
        for (int i = 0; i < 4; ++i)
            b.push_back((uint8_t)(v >> (8 * i)));
    };
    auto f32 = [&](float f) {
        uint32_t v;
        // Copies the float's bits; a cast to uint32_t would convert the value instead.
        memcpy(&v, &f, 4);
        u32(v);
    };
    u32((uint32_t)count);
    for (int i = 0; i < count; ++i)
    {
        // Names A0, A1 and so on tie each entry to its index, so a shifted or skipped area is
        // noticed.
        const std::string name = "A" + std::to_string(i);
        u32((uint32_t)name.size());
        b.insert(b.end(), name.begin(), name.end());
        // Names are filled up to a multiple of 4 bytes: "A0" takes two zeros and "A10" takes one.
        // The buffer's size can be used for this because all that was written before is itself a
        // multiple of 4 long.
        while (b.size() % 4 != 0)
            b.push_back(0);
        // Costs start at 10, clear of the defaults 1 and 2.
        f32(10.0f + (float)i);
    }
    // The agent type counter, followed by the number of build settings.
    u32(123);
    u32(1);
    const NavMeshBuildSettings s;
    const uint8_t* raw = reinterpret_cast<const uint8_t*>(&s);
    // The record goes in as it lies in memory. This matches the stored form only while the struct
    // has the same field order and no gaps, and the machine stores the low byte first.
    b.insert(b.end(), raw, raw + sizeof(s));
    // One name of one character, "H", with three zeros to fill its 4 bytes.
    u32(1), u32(1), b.push_back('H'), b.push_back(0), b.push_back(0), b.push_back(0);
    return b;
}

TEST_F(NavMeshSettingsTest, StoredAreasFillTheTableUpTo32)
{
    NavMeshProjectSettings* forty = Make<NavMeshProjectSettings>();
    // The table holds 32 areas. The remaining 8 still have to be read and dropped, or the counter
    // and the lists after them would be taken from area data.
    ASSERT_TRUE(serializetest::ReadObject(*forty, StoredAreas(40)));
    for (int i = 0; i < NavMeshProjectSettings::kAreaCount; ++i)
    {
        EXPECT_EQ(forty->GetArea(i).cost, 10.0f + (float)i) << i;
        EXPECT_EQ(std::string(forty->GetArea(i).name.c_str()), "A" + std::to_string(i)) << i;
    }
    EXPECT_EQ(forty->GetLastAgentTypeID(), 123) << "the fields after the areas are read from their place";

    // Reset this time, so that there are default areas for the short sequence to leave alone.
    NavMeshProjectSettings* two = Project();
    ASSERT_TRUE(serializetest::ReadObject(*two, StoredAreas(2)));
    // Area 1 was in the sequence and took the stored 10 + 1.
    EXPECT_EQ(two->GetArea(1).cost, 11.0f);
    EXPECT_STREQ(two->GetArea(2).name.c_str(), "Jump") << "areas past a short sequence keep their values";
    EXPECT_EQ(two->GetArea(2).cost, 2.0f);
}

// A stored record of only the agent type counter.
struct OnlyCounter
{
    int32_t last = 77;
    // Gives the type name of the real settings, so the tree made from this struct describes an
    // older or smaller record of the same type.
    static const char* GetTypeString() { return "NavMeshProjectSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The field has to have the name the real settings use, as that is how the converting read
        // finds it.
        transfer.Transfer(last, "m_LastAgentTypeID");
    }
};

TEST_F(NavMeshSettingsTest, AConvertingReadWithoutAreasLeavesTheTable)
{
    OnlyCounter stored;
    TypeTree tree;
    // Tree and bytes come from the same struct and so agree: one int and nothing else.
    GenerateTypeTree(stored, "Base", tree);
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(stored, bytes);

    NavMeshProjectSettings* settings = Project();
    settings->GetArea(0).name = "Default";
    // Differs from the 1 that Reset gives, so a table filled anew during the read would be
    // noticed.
    settings->GetArea(5).cost = 4.0f;
    serializetest::ConvertingRead(*settings, tree, serializetest::ToVector(bytes));
    EXPECT_EQ(settings->GetLastAgentTypeID(), 77);
    EXPECT_EQ(settings->GetArea(5).cost, 4.0f);
    EXPECT_STREQ(settings->GetArea(0).name.c_str(), "Walkable") << "normalised all the same";
}

TEST_F(NavMeshSettingsTest, BuildSettingsKeepEveryBitAcrossByteOrders)
{
    NavMeshBuildSettings settings;
    settings.agentTypeID = -7;
    // Four different bytes, so a value with its bytes swapped wrongly or not at all cannot look
    // right.
    settings.tileSize = 0x01020304;
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(settings, bytes);
    // Thirteen fields of 4 bytes each, with nothing between them.
    ASSERT_EQ(bytes.size(), 52u);
    std::vector<uint8_t> swapped = serializetest::ToVector(bytes);
    TypeTree tree;
    GenerateTypeTree(settings, "Base", tree);
    // Follows the tree to learn where each field lies and how wide it is, then turns its bytes
    // around in place.
    serializetest::ByteOrderFlipper(tree, swapped).Run();
    // Nine fields of 4 bytes come before cellSize, so it starts at 36. Its bits are 0x3E2AAAAB:
    // the byte AB moves from offset 36 to 39.
    EXPECT_EQ(swapped[36 + 3], 0xAB) << "cellSize's lowest byte stored last";

    NavMeshBuildSettings read;
    // The default is already 1/6. Clearing it makes sure the value compared below was really read.
    read.cellSize = 0.0f;
    ASSERT_TRUE(ReadValueFromMemory<SwappedBinaryReadTransfer>(read, serializetest::ToDynamicArray(swapped)));
    // Compares bits and not values, so even a difference in a float's last bit fails.
    EXPECT_EQ(memcmp(&read, &settings, sizeof(settings)), 0);
    uint32_t bits;
    memcpy(&bits, &read.cellSize, 4);
    EXPECT_EQ(bits, 0x3E2AAAABu) << "the float nearest to 1/6";
}

TEST_F(NavMeshSettingsTest, TheProjectSettingsTree)
{
    NavMeshProjectSettings* settings = Project();
    const std::string tree = DumpTypeTree(serializetest::TreeOf(*settings)).c_str();
    // The whole tree is compared as text, so a change to a field's name, order, size, version or
    // flags fails here before it reaches stored data. A size of -1 stands for a length that
    // depends on the content.
    std::string expected = "NavMeshProjectSettings Base size=-1 version=2 flags=0x8000\n"
                           "  vector areas size=-1 flags=0x8000\n"
                           "    Array Array size=-1 array flags=0x8000\n"
                           "      int size size=4 flags=0x0\n"
                           "      NavMeshAreaData data size=-1 flags=0x8000\n"
                           "        string name size=-1 flags=0x4000\n"
                           "          Array Array size=-1 array flags=0x1\n"
                           "            int size size=4 flags=0x1\n"
                           "            char data size=1 flags=0x1\n"
                           "        float cost size=4 flags=0x0\n"
                           "  int m_LastAgentTypeID size=4 flags=0x0\n"
                           "  vector m_Settings size=-1 flags=0x0\n"
                           "    Array Array size=-1 array flags=0x0\n"
                           "      int size size=4 flags=0x0\n"
                           "      NavMeshBuildSettings data size=52 version=2 flags=0x0\n";
    // The fields in their stored order. Together they make up the 52 bytes given for the record
    // above.
    for (const char* field : {"int agentTypeID", "float agentRadius", "float agentHeight", "float agentSlope", "float agentClimb",
                              "float ledgeDropHeight", "float maxJumpAcrossDistance", "float minRegionArea", "int manualCellSize",
                              "float cellSize", "int manualTileSize", "int tileSize", "int accuratePlacement"})
        expected += std::string("        ") + field + " size=4 flags=0x0\n";
    expected += "  vector m_SettingNames size=-1 flags=0x8000\n"
                "    Array Array size=-1 array flags=0x8000\n"
                "      int size size=4 flags=0x0\n"
                "      string data size=-1 flags=0x4000\n"
                "        Array Array size=-1 array flags=0x1\n"
                "          int size size=4 flags=0x1\n"
                "          char data size=1 flags=0x1\n";
    EXPECT_EQ(tree, expected);
}

TEST_F(NavMeshSettingsTest, SceneSettingsNameTheirDataAndHaveContentOnlyWhenItResolves)
{
    NavMeshSettings* scene = Make<NavMeshSettings>();
    // The file ID takes 4 bytes and the path ID 8, which makes the 12 of the reference and of the
    // whole object.
    EXPECT_EQ(std::string(DumpTypeTree(serializetest::TreeOf(*scene)).c_str()),
              "NavMeshSettings Base size=12 version=2 flags=0x0\n"
              "  PPtr<NavMeshData> m_NavMeshData size=12 flags=0x0\n"
              "    int m_FileID size=4 flags=0x0\n"
              "    SInt64 m_PathID size=8 flags=0x0\n");
    EXPECT_FALSE(scene->HasContent());
    EXPECT_EQ(Manager().GetSurfaceCount(), 0) << "nothing is loaded by the settings themselves";

    NavMeshData* data = Make<NavMeshData>();
    scene->SetNavMeshData(PPtr<NavMeshData>(data));
    EXPECT_TRUE(scene->HasContent());
    const std::vector<uint8_t> bytes = serializetest::WriteObject(*scene);
    NavMeshSettings* read = Make<NavMeshSettings>();
    ASSERT_TRUE(serializetest::ReadObject(*read, bytes));
    // The read object holds the same reference as the written one, and so depends on the same live
    // data.
    EXPECT_EQ(read->GetNavMeshData().GetInstanceID(), data->GetInstanceID());
    Destroy(data);
    // The settings were not touched, yet they have no content any more: HasContent depends on
    // whether the reference still resolves, not merely on one having been set.
    EXPECT_FALSE(read->HasContent());
}
}
