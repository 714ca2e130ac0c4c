// Build settings: level names, scene lookups by name and path, the binary image and type
// tree, the version gate on every read kind, and the sorted class and script hashes.
#include <gtest/gtest.h>
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace build_settings_tests
{

using managertest::Hex;
using managertest::ScopedObject;

namespace
{
// The hash entries hold pointers to type records and not numbers, so the tests look each record up
// here and compare entries by pointer.
const TypeRecord* ClassByID(int32_t classID)
{
    return GetTypeRegistry().FindTypeByClassID(classID);
}

// A build's settings as the data builder fills them; the token stands for a real secret.
void FillBuild(BuildSettings& settings)
{
    // Both lists and strings get lengths that are not multiples of four, so the padding after them
    // is put to work as well.
    settings.scenes = {"Assets/Scenes/Menu.morva", "Assets/Scenes/Table.morva"};
    settings.preloadedPlugins = {"libchat"};
    settings.buildTags = {"release", "store"};
    // Words 1 and 2 keep their initial value; the two set words differ, so a reversed order of the
    // four would show.
    settings.buildGUID.data[0] = 0x11223344;
    settings.buildGUID.data[3] = 0xCAFEF00D;
    // This flag is on by default, as is isDebugBuild, while hasClusterRendering is off. Setting
    // each to its opposite shows that the value was read and not left over from a fresh object.
    settings.hasSoftShadows = false;
    settings.isDebugBuild = false;
    settings.hasClusterRendering = true;
    settings.m_AuthToken = "secret-token-7f3a";
    // Has to be a version that the gate accepts: the default version ends the process when it is
    // read back.
    settings.m_Version = "5.8.2f3";
    // Class 141 goes in ahead of class 4 on purpose, so that the sorting done by a read becomes
    // visible.
    settings.runtimeClassHashes.PushBack(BuildClassHash{ClassByID(141), Hash128(7, 8)});
    settings.runtimeClassHashes.PushBack(BuildClassHash{ClassByID(4), Hash128(1, 2)});
    // These keys are already in ascending order, so the script hashes come back in the order given
    // here.
    settings.scriptHashes.PushBack(BuildScriptHash{Hash128(1, 9), Hash128(10, 11)});
    settings.scriptHashes.PushBack(BuildScriptHash{Hash128(2, 0), Hash128(12, 13)});
    // The larger number comes first, so a read that sorted this list like the hashes would be
    // noticed.
    settings.m_GraphicsAPIs.PushBack(16);
    settings.m_GraphicsAPIs.PushBack(11);
}

// Every serialized field agrees.
void ExpectSameBuild(const BuildSettings& a, const BuildSettings& b)
{
    EXPECT_EQ(a.scenes, b.scenes);
    EXPECT_EQ(a.preloadedPlugins, b.preloadedPlugins);
    // FillBuild leaves this list empty, so the comparison covers an empty list between filled
    // ones.
    EXPECT_EQ(a.enabledVRDevices, b.enabledVRDevices);
    EXPECT_EQ(a.buildTags, b.buildTags);
    EXPECT_EQ(a.buildGUID, b.buildGUID);
    EXPECT_EQ(a.hasShadows, b.hasShadows);
    EXPECT_EQ(a.hasSoftShadows, b.hasSoftShadows);
    EXPECT_EQ(a.hasLocalLightShadows, b.hasLocalLightShadows);
    EXPECT_EQ(a.enableDynamicBatching, b.enableDynamicBatching);
    EXPECT_EQ(a.isDebugBuild, b.isDebugBuild);
    EXPECT_EQ(a.usesOnMouseEvents, b.usesOnMouseEvents);
    EXPECT_EQ(a.hasClusterRendering, b.hasClusterRendering);
    EXPECT_EQ(a.m_AuthToken, b.m_AuthToken);
    EXPECT_EQ(a.m_Version, b.m_Version);
    // The loops below index both arrays with one counter, so a difference in size has to stop
    // here. ASSERT leaves this helper only; the test that called it goes on.
    ASSERT_EQ(a.runtimeClassHashes.size(), b.runtimeClassHashes.size());
    for (size_t i = 0; i < a.runtimeClassHashes.size(); ++i)
    {
        EXPECT_EQ(a.runtimeClassHashes[i].type, b.runtimeClassHashes[i].type) << i;
        EXPECT_EQ(a.runtimeClassHashes[i].hash, b.runtimeClassHashes[i].hash) << i;
    }
    ASSERT_EQ(a.scriptHashes.size(), b.scriptHashes.size());
    for (size_t i = 0; i < a.scriptHashes.size(); ++i)
    {
        EXPECT_EQ(a.scriptHashes[i].key, b.scriptHashes[i].key) << i;
        EXPECT_EQ(a.scriptHashes[i].value, b.scriptHashes[i].value) << i;
    }
    ASSERT_EQ(a.m_GraphicsAPIs.size(), b.m_GraphicsAPIs.size());
    for (size_t i = 0; i < a.m_GraphicsAPIs.size(); ++i)
        EXPECT_EQ(a.m_GraphicsAPIs[i], b.m_GraphicsAPIs[i]);
}

// Build settings as an engine before the version field stored them.
struct BuildSettingsWithoutVersion
{
    // The fields carry the same names as in the real class, because a converting read pairs stored
    // and current fields by name.
    std::vector<core::string> scenes;
    core::string m_AuthToken;

    // Gives the root the type name of the real settings, so the tree describes an older form of
    // the same class.
    static const char* GetTypeString() { return "BuildSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scenes, "scenes");
        transfer.Transfer(m_AuthToken, "m_AuthToken");
        // Rounds the output up after the string, whose length can end at any byte.
        transfer.Align();
    }
};

// Only the scenes and the version stored.
struct BuildSettingsScenesAndVersion
{
    // The version comes right after the scenes here, while the real form has many fields between
    // them; it is still found, since position does not matter to a converting read.
    std::vector<core::string> scenes;
    core::string m_Version;

    static const char* GetTypeString() { return "BuildSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(scenes, "scenes");
        transfer.Transfer(m_Version, "m_Version");
        transfer.Align();
    }
};

// [SECTION] Expected tree, written out from the stored form.
std::string StringNode(const std::string& indent, const std::string& name, const std::string& flags)
{
    // The caller's flags go on the first line alone; the array, its size and its characters carry
    // 0x1 wherever the string appears.
    return indent + "string " + name + " size=-1 flags=" + flags + "\n" +
           indent + "  Array Array size=-1 array flags=0x1\n" +
           indent + "    int size size=4 flags=0x1\n" +
           indent + "    char data size=1 flags=0x1\n";
}

std::string StringVectorNode(const std::string& name)
{
    // The indents are fixed, so this fits a direct field of the root and no deeper level. The
    // element string begins six spaces in.
    return "  vector " + name + " size=-1 flags=0x8000\n"
           "    Array Array size=-1 array flags=0x8000\n"
           "      int size size=4 flags=0x0\n" +
           StringNode("      ", "data", "0x4000");
}

std::string Hash128Node(const std::string& indent, const std::string& name)
{
    // One line for the hash and one for each of its 16 bytes, since the tree lists the array
    // elements separately.
    std::string out = indent + "Hash128 " + name + " size=16 flags=0x0\n";
    for (int i = 0; i < 16; ++i)
        out += indent + "  UInt8 bytes[" + std::to_string(i) + "] size=1 flags=0x0\n";
    return out;
}

std::string ExpectedBuildSettingsTree()
{
    // The size is -1 because the object holds strings and lists, so its length depends on the
    // content.
    std::string tree = "BuildSettings Base size=-1 version=2 flags=0x8000\n";
    tree += StringVectorNode("scenes");
    tree += StringVectorNode("preloadedPlugins");
    tree += StringVectorNode("enabledVRDevices");
    tree += StringVectorNode("buildTags");
    tree += "  GUID buildGUID size=16 flags=0x0\n"
            "    unsigned int data[0] size=4 flags=0x0\n"
            "    unsigned int data[1] size=4 flags=0x0\n"
            "    unsigned int data[2] size=4 flags=0x0\n"
            "    unsigned int data[3] size=4 flags=0x0\n"
            "  bool hasShadows size=1 flags=0x0\n"
            "  bool hasSoftShadows size=1 flags=0x0\n"
            "  bool hasLocalLightShadows size=1 flags=0x0\n"
            "  bool enableDynamicBatching size=1 flags=0x0\n"
            "  bool isDebugBuild size=1 flags=0x0\n"
            "  bool usesOnMouseEvents size=1 flags=0x0\n"
            "  bool hasClusterRendering size=1 flags=0x4000\n";
    // The version stands before the token, although FillBuild sets them the other way round;
    // swapping these two lines would change the stored form.
    tree += StringNode("  ", "m_Version", "0x4000");
    tree += StringNode("  ", "m_AuthToken", "0x4000");
    // A pair takes 20 bytes: 4 for the class, stored as a number, and 16 for its hash.
    tree += "  map runtimeClassHashes size=-1 flags=0x0\n"
            "    Array Array size=-1 array flags=0x0\n"
            "      int size size=4 flags=0x0\n"
            "      pair data size=20 flags=0x0\n"
            "        Type* first size=4 flags=0x0\n" +
            Hash128Node("        ", "second");
    // Both halves of a pair are hashes here, which makes 16 + 16 = 32 bytes.
    tree += "  map scriptHashes size=-1 flags=0x0\n"
            "    Array Array size=-1 array flags=0x0\n"
            "      int size size=4 flags=0x0\n"
            "      pair data size=32 flags=0x0\n" +
            Hash128Node("        ", "first") + Hash128Node("        ", "second");
    tree += "  vector m_GraphicsAPIs size=-1 flags=0x0\n"
            "    Array Array size=-1 array flags=0x0\n"
            "      int size size=4 flags=0x0\n"
            "      int data size=4 flags=0x0\n";
    return tree;
}

// A fresh object's image: four empty lists, zero GUID, six flags on and one off (padded),
// "1.6.0" (padded), empty token, two empty hash maps and no graphics APIs.
const char kDefaultBuildSettingsImage[] =
    "00000000 00000000 00000000 00000000"  // scenes, preloadedPlugins, enabledVRDevices, buildTags
    "00000000 00000000 00000000 00000000"  // buildGUID
    "01010101 01010000"                    // the seven flags, one byte of padding
    "05000000 312e362e 30000000"           // m_Version "1.6.0", padded
    "00000000"                             // m_AuthToken
    "00000000 00000000 00000000";          // runtimeClassHashes, scriptHashes, m_GraphicsAPIs
}  // namespace

// [SECTION] Level names and scene lookups
TEST(BuildSettings, LevelNamesFollowTheScenesAndOutOfRangeGivesEmpty)
{
    ScopedObject<BuildSettings> settings;
    settings->scenes = {"Assets/A.morva", "Assets/B.morva", "Assets/C.morva"};
    // The level names are made here and not when the scenes are assigned, so a test that skips the
    // awake would find none.
    settings->AwakeAfterLoad(3);
    EXPECT_EQ(settings->GetLevelName(0), "level0");
    EXPECT_EQ(settings->GetLevelName(1), "level1");
    EXPECT_EQ(settings->GetLevelName(2), "level2");
    // Three scenes give the indices 0 to 2; 3 is the first one past the end.
    EXPECT_EQ(settings->GetLevelName(3), "");
    EXPECT_EQ(settings->GetLevelName(-1), "");

    // Fewer scenes after a reload: the names follow.
    settings->scenes.pop_back();
    // The names have to be rebuilt and not merely extended, or "level2" would survive the removal
    // of its scene.
    settings->AwakeAfterLoad(3);
    EXPECT_EQ(settings->GetLevelName(2), "");
}

TEST(BuildSettings, SceneIndexByNameReducedPathAndFullPath)
{
    ScopedObject<BuildSettings> settings;
    // Two scenes share the last component "Menu", so a query by bare name has to settle on the
    // lower index, 1, and the folder is needed to reach index 2.
    settings->scenes = {"Assets/Intro.morva", "Assets/Scenes/Menu.morva", "Assets/Other/Menu.morva"};
    struct Case
    {
        const char* query;
        int index;
    };
    const Case cases[] = {
        {"menu", 1},                        // last component, first match wins
        {"Scenes/Menu", 1},                 // the path below "Assets/" without extension
        {"Other/menu", 2},
        {"assets/scenes/menu.morva", 1},    // the full path
        {"Intro", 0},
        {"Men", -1},                        // lengths must agree
        {"Menu.morva", -1},                 // a name is compared without its extension
        {"Scenes/Menu.morva", -1},
        {"", -1},
    };
    // No awake has run on these settings, so the search has to work from the scene paths as they
    // are. Letter case is ignored in all three forms of a query.
    for (const Case& c : cases)
        EXPECT_EQ(settings->GetSceneIndex(c.query), c.index) << c.query;
}

TEST(BuildSettings, ScenePathsAndNames)
{
    // The folder and the extension are added where they are missing: "Menu" gets both.
    EXPECT_EQ(GetScenePathFromName("Menu"), "Assets/Menu.morva");
    EXPECT_EQ(GetScenePathFromName("Assets/Menu.morva"), "Assets/Menu.morva");
    // Prefix and extension are recognised in any letter case, and a path that has them comes back
    // exactly as given, without being brought to a standard spelling.
    EXPECT_EQ(GetScenePathFromName("assets/Menu.MORVA"), "assets/Menu.MORVA");
    EXPECT_EQ(GetScenePathFromName("Scenes/Menu"), "Assets/Scenes/Menu.morva");

    // The reverse direction strips the first folder and the extension, and keeps the folders
    // between them.
    EXPECT_EQ(GetSceneNameFromPath("Assets/Scenes/Menu.morva"), "Scenes/Menu");
    EXPECT_EQ(GetSceneNameFromPath("ASSETS/Menu.morva"), "Menu");
    // "Assets" only as a whole first folder.
    EXPECT_EQ(GetSceneNameFromPath("AssetsMore/Menu.morva"), "AssetsMore/Menu");
    // There is nothing to strip, so the name is returned unchanged.
    EXPECT_EQ(GetSceneNameFromPath("Menu"), "Menu");
}

// [SECTION] Binary image and tree
TEST(BuildSettings, DefaultObjectWritesTheVersionBeforeTheToken)
{
    ScopedObject<BuildSettings> settings;
    const std::vector<uint8_t> bytes = managertest::WriteObject(*settings);
    // 16 bytes for the four lists, 16 for the GUID, 8 for the flags, 12 for the version, 4 for the
    // token and 12 for the last three lists make 68.
    EXPECT_EQ(bytes.size(), 68u);
    EXPECT_EQ(managertest::ToHex(bytes), managertest::ToHex(Hex(kDefaultBuildSettingsImage)));
}

TEST(BuildSettings, GeneratedTreeMatchesTheStoredForm)
{
    ScopedObject<BuildSettings> settings;
    // Compared as one text, so a field that changes its place, size or flags fails here even if
    // reading and writing still agree with each other.
    EXPECT_EQ(managertest::DumpTreeOf(*settings), ExpectedBuildSettingsTree());
}

// [SECTION] Reading
TEST(BuildSettings, EveryReadKindGivesTheSameObject)
{
    ScopedObject<BuildSettings> written;
    FillBuild(*written);
    // Written before the expected object is reordered below, so these bytes still hold class 141
    // first and a read has to sort them.
    const std::vector<uint8_t> bytes = managertest::WriteObject(*written);
    // The stored hashes come back sorted by class: Transform (4) before BuildSettings (141).
    std::swap(written->runtimeClassHashes[0], written->runtimeClassHashes[1]);

    // Covers all three reads; the check at the end demands that none of them logged anything.
    serializetest::LogCapture log;
    {
        ScopedObject<BuildSettings> read;
        ASSERT_TRUE(managertest::ReadObject(*read, bytes));
        ExpectSameBuild(*written, *read);
    }
    {
        ScopedObject<BuildSettings> swapped;
        // These bytes are made after the reordering above, so they hold the classes in sorted
        // order already. The sort is put to work by the reads on either side, which use the
        // earlier bytes. The last argument asks for swapped reading.
        ASSERT_TRUE(managertest::ReadObject(*swapped, managertest::SwappedBytesOf(*written), true));
        ExpectSameBuild(*written, *swapped);
    }
    {
        ScopedObject<BuildSettings> converted;
        // Goes through the type tree of the written object instead of the direct path, and has to
        // end with the same sorted hashes.
        managertest::ConvertingRead(*converted, managertest::TreeOf(*written), bytes);
        ExpectSameBuild(*written, *converted);
    }
    EXPECT_TRUE(log.entries.empty());
}

TEST(BuildSettings, ClassHashesComeOutSortedAndLookupsAnswerZeroWhenAbsent)
{
    ScopedObject<BuildSettings> written;
    // Without an accepted version, the read below would end the test process.
    written->m_Version = "5.8.2f3";
    written->runtimeClassHashes.PushBack(BuildClassHash{ClassByID(141), Hash128(3, 0)});
    written->runtimeClassHashes.PushBack(BuildClassHash{ClassByID(4), Hash128(2, 0)});
    written->runtimeClassHashes.PushBack(BuildClassHash{nullptr, Hash128(9, 9)});  // stored as -1
    written->runtimeClassHashes.PushBack(BuildClassHash{ClassByID(129), Hash128(5, 0)});
    written->runtimeClassHashes.PushBack(BuildClassHash{ClassByID(4), Hash128(1, 0)});
    written->scriptHashes.PushBack(BuildScriptHash{Hash128(1, 5), Hash128(100, 0)});
    written->scriptHashes.PushBack(BuildScriptHash{Hash128(1, 7), Hash128(200, 0)});
    written->scriptHashes.PushBack(BuildScriptHash{Hash128(4, 0), Hash128(300, 0)});

    ScopedObject<BuildSettings> read;
    ASSERT_TRUE(managertest::ReadObject(*read, managertest::WriteObject(*written)));
    const dynamic_array<BuildClassHash>& hashes = read->runtimeClassHashes;
    // Equal classes are not merged: both entries of class 4 are kept, so five go in and five come
    // out.
    ASSERT_EQ(hashes.size(), 5u);
    // The entry without a type is stored as -1 and therefore sorts before every real class number.
    EXPECT_EQ(hashes[0].type, nullptr);
    // The four entries after the null one. Class 4 was added with word 2 and then with word 1 and
    // comes out as 1, 2, so entries of one class are ordered by their hash.
    const int32_t ids[] = {4, 4, 129, 141};
    const uint64_t words[] = {1, 2, 5, 3};
    for (int i = 0; i < 4; ++i)
    {
        // Stops the test before the next line would read through a null type.
        ASSERT_NE(hashes[(size_t)i + 1].type, nullptr);
        EXPECT_EQ(hashes[(size_t)i + 1].type->classID, ids[i]) << i;
        EXPECT_EQ(hashes[(size_t)i + 1].hash.u64[0], words[i]) << i;
    }

    EXPECT_EQ(read->GetRuntimeClassHash(ClassByID(129)), Hash128(5, 0));
    EXPECT_EQ(read->GetRuntimeClassHash(ClassByID(141)), Hash128(3, 0));
    EXPECT_EQ(read->GetRuntimeClassHash(ClassByID(1)), Hash128());  // GameObject: absent
    // The list does hold an entry with a null type and the hash (9, 9), yet asking for null has to
    // give the zero hash and not that one.
    EXPECT_EQ(read->GetRuntimeClassHash(nullptr), Hash128());

    // Shares its first word with the key (1, 5), so the lookup has to compare the second word as
    // well.
    EXPECT_EQ(read->GetScriptHash(Hash128(1, 7)), Hash128(200, 0));
    EXPECT_EQ(read->GetScriptHash(Hash128(4, 0)), Hash128(300, 0));
    // Falls between the stored keys (1, 5) and (1, 7): a search that stops at the nearest entry
    // must still check for equality.
    EXPECT_EQ(read->GetScriptHash(Hash128(1, 6)), Hash128());
    // Lies beyond the last key, where a search ends without an entry to compare.
    EXPECT_EQ(read->GetScriptHash(Hash128(5, 0)), Hash128());
}

TEST(BuildSettings, AFinalReleaseOfFiveSixIsAccepted)
{
    ScopedObject<BuildSettings> written;
    written->m_Version = "5.8.2f3";
    serializetest::LogCapture log;
    ScopedObject<BuildSettings> read;
    ASSERT_TRUE(managertest::ReadObject(*read, managertest::WriteObject(*written)));
    EXPECT_EQ(read->m_Version, "5.8.2f3");
    EXPECT_TRUE(log.entries.empty());
}

// Older data cannot be read: the process ends with status 1. The token in the data is not
// part of what is logged.
class BuildSettingsDeath : public ::testing::Test
{
protected:
    // In this style, the child process starts the test program anew and runs the test up to the
    // exiting statement, instead of carrying on from a fork of a process that may have other
    // threads.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }

    static ::testing::Matcher<const std::string&> IncompatibleAndTokenFree()
    {
        // Applied to what the child wrote to standard error. The second part looks for the
        // beginning that both tokens in these tests share, so it covers the filled build as well
        // as the older form.
        return ::testing::AllOf(::testing::HasSubstr("Incompatible build settings."),
                                ::testing::Not(::testing::HasSubstr("secret-token")));
    }
};

TEST_F(BuildSettingsDeath, ReadingTheDefaultVersionExits)
{
    // The matcher sees standard error and nothing else, so the log is sent there first. The
    // objects are created without a scope because the child ends inside the read. The token in
    // this image is empty, so this case speaks for the version check and not for the token.
    EXPECT_EXIT(
        {
            managertest::LogToStandardError echo;
            BuildSettings* read = CreateTestObject<BuildSettings>();
            managertest::ReadObject(*read, Hex(kDefaultBuildSettingsImage));
        },
        ::testing::ExitedWithCode(1), IncompatibleAndTokenFree());
}

TEST_F(BuildSettingsDeath, AFourSevenReleaseExitsOnEveryReadKind)
{
    // 0 is the plain read, 1 the byte-swapped one and 2 the converting one; the gate has to hold
    // on each path.
    for (int kind = 0; kind < 3; ++kind)
    {
        // Names the read kind in a failure message, since the three rounds share the same lines.
        SCOPED_TRACE(kind);
        // Each round exits in a child process of its own, so the loop in the parent goes on to the
        // next kind.
        EXPECT_EXIT(
            {
                managertest::LogToStandardError echo;
                BuildSettings* written = CreateTestObject<BuildSettings>();
                FillBuild(*written);
                written->m_Version = "4.11.0f1";
                BuildSettings* read = CreateTestObject<BuildSettings>();
                if (kind == 0)
                    managertest::ReadObject(*read, managertest::WriteObject(*written));
                else if (kind == 1)
                    managertest::ReadObject(*read, managertest::SwappedBytesOf(*written), true);
                else
                    managertest::ConvertingRead(*read, managertest::TreeOf(*written), managertest::WriteObject(*written));
            },
            ::testing::ExitedWithCode(1), IncompatibleAndTokenFree());
    }
}

TEST_F(BuildSettingsDeath, DataWithoutAVersionExits)
{
    // A field that the data lacks keeps its default, and the default version is one that the gate
    // refuses, so missing and old versions end the same way.
    EXPECT_EXIT(
        {
            managertest::LogToStandardError echo;
            BuildSettingsWithoutVersion stored;
            stored.scenes = {"Assets/Menu.morva"};
            stored.m_AuthToken = "secret-token-1";
            BuildSettings* read = CreateTestObject<BuildSettings>();
            managertest::ConvertingReadFrom(*read, stored);
        },
        ::testing::ExitedWithCode(1), IncompatibleAndTokenFree());
}

TEST(BuildSettings, ConvertingReadKeepsDefaultsOfMissingFields)
{
    BuildSettingsScenesAndVersion stored;
    stored.scenes = {"Assets/Menu.morva"};
    // As plain text, "2031" sorts before "4.11.0f1", which is refused, so the gate has to compare
    // the parts as numbers to let this one pass.
    stored.m_Version = "2031.1.0f1";

    ScopedObject<BuildSettings> read;
    managertest::ConvertingReadFrom(*read, stored);
    EXPECT_EQ(read->scenes, stored.scenes);
    EXPECT_EQ(read->m_Version, "2031.1.0f1");
    // One default that is on and one that is off, so neither a cleared nor a fully set object
    // would pass.
    EXPECT_TRUE(read->hasShadows);
    EXPECT_FALSE(read->hasClusterRendering);
    EXPECT_TRUE(read->runtimeClassHashes.empty());
}

TEST(BuildSettings, SlotAccessorsFollowSlotTen)
{
    // Empties the slot first, so the result does not depend on what ran before.
    SetGameManager(kBuildSettingsSlot, nullptr);
    EXPECT_EQ(GetBuildSettingsPtr(), nullptr);
    {
        ScopedObject<BuildSettings> settings;
        SetGameManager(kBuildSettingsSlot, settings.get());
        EXPECT_EQ(GetBuildSettingsPtr(), settings.get());
        // The accessor that returns a reference has no way to report an empty slot, so it is asked
        // while the slot is filled.
        EXPECT_EQ(&GetBuildSettings(), settings.get());
    }
    // Nothing here clears the slot again: destroying the settings at the end of the scope has to
    // do it, or the accessor would hand out a dangling pointer.
    EXPECT_EQ(GetBuildSettingsPtr(), nullptr);
}

}  // namespace build_settings_tests
