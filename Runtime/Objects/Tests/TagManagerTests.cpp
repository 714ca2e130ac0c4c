// The tag manager: the built-in names of a fresh manager, registration rules and their
// messages, reads of stored tags, layers and sorting layers over every read kind (the
// older layout with one field per layer through the converting read), the written form
// against a hand-computed image and the tree against a hand-written one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace tag_manager_tests
{

using managertest::Hex;
using managertest::ScopedObject;

namespace
{
// Checks how a tag manager maps tags, layers and sorting layers between names and numbers, and
// what it keeps when stored. Small structs with their own Transfer produce the stored data;
// ReadStored feeds it to a manager through the binary, swapped or converting read, and the
// TagManagerRead fixture repeats its tests for each kind. WrittenBack goes the other way, writing
// the manager and reading the bytes into a plain struct, so the stored lists can be seen without
// the manager's accessors. Separate tests cover registration conflicts, older layouts, the exact
// image and tree, and the global slot, which is restored afterwards.
typedef std::vector<std::string> Names;

// The stored form as a build writes it.
struct StoredTagManager
{
    std::vector<core::string> tags;
    std::vector<core::string> layers;
    std::vector<SortingLayerEntry> m_SortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // The version becomes part of the tree generated from this struct and sets this layout
        // apart from the one marked 1. The order of the calls below is the order of the bytes.
        transfer.SetVersion(2);
        transfer.Transfer(tags, "tags");
        transfer.Transfer(layers, "layers");
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
};

// The older layout: one string field per layer; only the layers listed are stored.
struct StoredVersion1TagManager
{
    std::vector<core::string> tags;
    std::vector<std::string> fieldNames;  // outlive the transfers that name them
    std::vector<core::string> layerNames;

    void AddLayer(int index, const char* name)
    {
        // The number is the slot itself and does not start again for user layers: 7 gives "Builtin
        // Layer 7" and 8 gives "User Layer 8".
        fieldNames.push_back((index < 8 ? "Builtin Layer " : "User Layer ") + std::to_string(index));
        // Both lists grow together, since Transfer pairs layerNames[i] with fieldNames[i].
        layerNames.push_back(core::string(name));
    }

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(1);
        transfer.Transfer(tags, "tags");
        // A layer that was not added is absent from the tree and the data, unlike one added with
        // an empty name, which is stored as an empty string.
        for (size_t i = 0; i < layerNames.size(); ++i)
        {
            transfer.Transfer(layerNames[i], fieldNames[i].c_str());
            // Pads each name to a 4-byte boundary, so "Sky" takes 4 + 3 + 1 = 8 bytes.
            transfer.Align();
        }
    }
};

// A layout with the sorting layers alone.
struct StoredSortingLayersOnly
{
    std::vector<SortingLayerEntry> m_SortingLayers;

    static const char* GetTypeString() { return "TagManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        // A tree made from this has no tags or layers field at all, which is not the same as
        // storing empty lists.
        transfer.Transfer(m_SortingLayers, "m_SortingLayers");
    }
};

std::vector<core::string> ToCore(const Names& names)
{
    std::vector<core::string> out;
    for (const std::string& name : names)
        out.push_back(core::string(name.c_str()));
    return out;
}

Names ToStd(const std::vector<core::string>& names)
{
    Names out;
    for (const core::string& name : names)
        out.push_back(name.c_str());
    return out;
}

SortingLayerEntry Entry(const char* name, uint32_t uniqueID)
{
    SortingLayerEntry entry;
    entry.name = name;
    entry.uniqueID = uniqueID;
    return entry;
}

// Takes a non-const reference because one non-const Transfer serves both reading and writing.
template<class T>
std::vector<uint8_t> BytesOf(T& stored)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(stored, bytes);
    return serializetest::ToVector(bytes);
}

// 32 layer names as a build stores them: the built-in ones, then the given user layers.
std::vector<core::string> StoredLayers(const Names& userLayers)
{
    // These eight fill slots 0 to 7, so the first name in userLayers lands in slot 8 and the
    // second in slot 9. The loop below pads the list to 32 entries; more than 24 user layers would
    // make it longer.
    Names layers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    layers.insert(layers.end(), userLayers.begin(), userLayers.end());
    while (layers.size() < 32)
        layers.push_back("");
    return ToCore(layers);
}

StoredTagManager WrittenBack(TagManager& manager, uint32_t flags = kNoTransferFlags)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteObjectToMemory(manager, bytes, flags);
    StoredTagManager stored;
    // EXPECT and not ASSERT, because ASSERT macros return without a value and this function has
    // one to return.
    EXPECT_TRUE(ReadValueFromMemory(stored, bytes));
    return stored;
}

Names LayerNames(const TagManager& manager)
{
    Names names;
    // Stops at the slot count, since an index past it would log an error and upset tests that
    // check the log.
    for (int i = 0; i < TagManager::kLayerCount; ++i)
        names.push_back(manager.LayerToString(i).c_str());
    return names;
}

std::vector<std::pair<std::string, uint32_t>> SortingLayers(const TagManager& manager)
{
    std::vector<std::pair<std::string, uint32_t>> layers;
    // Keeps the manager's own order, so a position in the result is the index of that sorting
    // layer.
    for (int i = 0; i < manager.GetSortingLayerCount(); ++i)
        layers.emplace_back(manager.GetSortingLayer(i).name.c_str(), manager.GetSortingLayer(i).uniqueID);
    return layers;
}

// [SECTION] Expected tree and image, written out from the stored form.
std::string StringNode(const std::string& indent, const std::string& type, const std::string& name)
{
    // Two spaces stand for one level of depth, and indent is the depth of the string node itself.
    return indent + type + " " + name + " size=-1 flags=0x4000\n" +
           indent + "  Array Array size=-1 array flags=0x1\n" +
           indent + "    int size size=4 flags=0x1\n" +
           indent + "    char data size=1 flags=0x1\n";
}

std::string StringVectorNode(const std::string& name)
{
    // The vector is a direct child of the root, its Array one level deeper, and the element sits
    // beside the size at six spaces.
    return "  vector " + name + " size=-1 flags=0x8000\n"
           "    Array Array size=-1 array flags=0x8000\n"
           "      int size size=4 flags=0x0\n" +
           StringNode("      ", "string", "data");
}

std::string ExpectedTagManagerTree()
{
    // Written by hand and not generated from StoredTagManager, so a wrong Transfer in the struct
    // cannot hide the same mistake in the manager.
    return "TagManager Base size=-1 version=2 flags=0x8000\n" + StringVectorNode("tags") + StringVectorNode("layers") +
           "  vector m_SortingLayers size=-1 flags=0x8000\n"
           "    Array Array size=-1 array flags=0x8000\n"
           "      int size size=4 flags=0x0\n"
           "      SortingLayerEntry data size=-1 flags=0x8000\n" +
           StringNode("        ", "string", "name") +
           "        unsigned int uniqueID size=4 flags=0x4\n";
}

// A fresh manager: no user tags, the 32 layer names (built-in ones padded to 4 bytes),
// the one sorting layer "Default" with ID 0.
const char kFreshImage[] =
    "00000000"                                       // tags
    "20000000"                                       // 32 layers
    "07000000 44656661 756c7400"                     // "Default"
    "0d000000 5472616e 73706172 656e7446 58000000"   // "TransparentFX"
    "0e000000 49676e6f 72652052 61796361 73740000"   // "Ignore Raycast"
    "00000000"                                       // 3
    "05000000 57617465 72000000"                     // "Water"
    "02000000 55490000"                              // "UI"
    "00000000 00000000"                              // 6, 7
    "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"  // 8..15
    "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"  // 16..23
    "00000000 00000000 00000000 00000000 00000000 00000000 00000000 00000000"  // 24..31
    "01000000 07000000 44656661 756c7400 00000000";  // sorting layers: "Default", 0

// The three read kinds over the same stored data.
enum ReadKind { kBinaryRead, kSwappedRead, kConvertingRead };
const ReadKind kReadKinds[] = {kBinaryRead, kSwappedRead, kConvertingRead};

// Returns void because the ASSERT macros need it. A failed one ends only this function, and the
// calling test runs on.
void ReadStored(TagManager& manager, StoredTagManager& stored, ReadKind kind)
{
    std::vector<uint8_t> bytes = BytesOf(stored);
    TypeTree tree;
    // The binary read ignores the tree; the other two kinds need it to find the numbers or to
    // match fields by name.
    GenerateTypeTree(stored, "Base", tree);
    switch (kind)
    {
        case kBinaryRead:
            ASSERT_TRUE(managertest::ReadObject(manager, bytes));
            break;
        case kSwappedRead:
            // Reverses the numbers in place, as data from a machine of the other byte order would
            // have them, and leaves the text alone. The read that follows is told to swap them
            // back.
            ASSERT_TRUE(SwapObjectDataByTree(tree, bytes.data(), bytes.size()));
            ASSERT_TRUE(managertest::ReadObject(manager, bytes, true));
            break;
        case kConvertingRead:
            managertest::ConvertingRead(manager, tree, bytes);
            break;
    }
}

std::string ReadKindName(const ::testing::TestParamInfo<ReadKind>& info)
{
    // Indexed by the enum value, so the order must match ReadKind. The names become part of the
    // test names, where gtest allows only letters, digits and underscores.
    const char* const names[] = {"Binary", "Swapped", "Converting"};
    return names[info.param];
}

// Gives each test a manager of its own for every read kind. Read may be called several times in
// one test, and then always works on that same manager.
class TagManagerRead : public ::testing::TestWithParam<ReadKind>
{
protected:
    void Read(StoredTagManager& stored) { ReadStored(*m_Manager, stored, GetParam()); }
    ScopedObject<TagManager> m_Manager;
};
}  // namespace

// [SECTION] A fresh manager
TEST(TagManager, AFreshManagerKnowsTheBuiltinNamesAndLogsNothing)
{
    // Created before the manager, so messages logged while it is set up are caught as well.
    serializetest::LogCapture log;
    ScopedObject<TagManager> manager;
    EXPECT_TRUE(log.entries.empty());

    // The built-in values have a gap: 4 belongs to no tag, which is checked below together with a
    // value from the user range.
    const std::pair<const char*, int> tags[] = {
        {"Untagged", 0}, {"Respawn", 1}, {"Finish", 2}, {"EditorOnly", 3},
        {"MainCamera", 5}, {"Player", 6}, {"GameController", 7},
    };
    for (const auto& [name, value] : tags)
    {
        EXPECT_EQ(manager->StringToTag(core::string(name)), value) << name;
        EXPECT_EQ(manager->TagToString(value), name) << value;
    }
    EXPECT_EQ(manager->TagToString(4), "");
    EXPECT_EQ(manager->TagToString(20000), "");
    EXPECT_EQ(manager->StringToTag(core::string("Enemy")), -1);
    // The empty name is unknown here, though it can get a value once a stored list contains it.
    EXPECT_EQ(manager->StringToTag(core::string("")), -1);
    EXPECT_EQ(manager->StringToTag(core::string("player")), -1);  // names are case-sensitive

    Names layers = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    // Fills slots 8 to 31 with empty names. Slots 3, 6 and 7 are built-in slots without a name.
    layers.resize(32);
    EXPECT_EQ(LayerNames(*manager), layers);

    // The outer parentheses keep the commas inside the type and the braces from splitting the
    // macro's arguments.
    EXPECT_EQ(SortingLayers(*manager), (std::vector<std::pair<std::string, uint32_t>>{{"Default", 0}}));
    EXPECT_EQ(manager->GetDefaultSortingLayerIndex(), 0);
    EXPECT_TRUE(manager->SkipsReferenceCollection());
}

TEST(TagManager, ResetForgetsWhatWasRegistered)
{
    ScopedObject<TagManager> manager;
    manager->RegisterTag(20000, core::string("Enemy"));
    manager->RegisterLayer(9, core::string("Ground"));
    manager->Reset();
    EXPECT_EQ(manager->StringToTag(core::string("Enemy")), -1);
    EXPECT_EQ(manager->TagToString(20000), "");
    EXPECT_EQ(manager->LayerToString(9), "");
    // Reset goes back to the built-in names and not to an empty manager.
    EXPECT_EQ(manager->StringToTag(core::string("MainCamera")), 5);
}

TEST(TagManager, LayerIndicesOutsideTheSlotsLogAnErrorAndGiveEmpty)
{
    ScopedObject<TagManager> manager;
    for (int index : {32, 1000, -1})
    {
        // A new capture on each pass, so exactly one message is expected for every bad index.
        serializetest::LogCapture log;
        EXPECT_EQ(manager->LayerToString(index), "") << index;
        ASSERT_EQ(log.entries.size(), 1u) << index;
        EXPECT_EQ(log.entries[0].message, "Layer index out of bounds");
        EXPECT_EQ(log.entries[0].logType, kLogTypeError);
    }
    serializetest::LogCapture log;
    // 31 is the last valid slot. An unnamed slot also gives an empty string, and only the missing
    // message tells it from a bad index.
    EXPECT_EQ(manager->LayerToString(31), "");
    EXPECT_TRUE(log.entries.empty());
}

// [SECTION] Registration
TEST(TagManager, ARegisteredNameOrValueKeepsItsFirstPartnerWithAPlainLogEntry)
{
    ScopedObject<TagManager> manager;
    serializetest::LogCapture log;

    // Names and values are kept in two directions that can disagree. "Player" already leads to 6
    // and stays there, while the unused value 20000 does take the name, so two values now give
    // "Player".
    manager->RegisterTag(20000, core::string("Player"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Default GameObject Tag: Player already registered");
    EXPECT_EQ(log.entries[0].logType, kLogTypeLog);
    EXPECT_EQ(manager->StringToTag(core::string("Player")), 6);
    EXPECT_EQ(manager->TagToString(20000), "Player");

    log.Clear();
    // The reverse case: value 5 is taken and keeps "MainCamera", but "Boss" is a new name and
    // leads to 5, so two names now share one value.
    manager->RegisterTag(5, core::string("Boss"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Default GameObject Tag for name: Boss already registered");
    EXPECT_EQ(log.entries[0].logType, kLogTypeLog);
    EXPECT_EQ(manager->TagToString(5), "MainCamera");
    EXPECT_EQ(manager->StringToTag(core::string("Boss")), 5);  // the name still maps to the value

    // A layer name used twice: logged, and the slot takes the name all the same.
    log.Clear();
    // "Water" is the built-in name of slot 4, while slot 8 is still free.
    manager->RegisterLayer(8, core::string("Water"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Default GameObject BitMask: Water already registered");
    EXPECT_EQ(log.entries[0].logType, kLogTypeLog);
    EXPECT_EQ(manager->LayerToString(8), "Water");

    // A slot holding a name keeps it.
    log.Clear();
    manager->RegisterLayer(2, core::string("Sky"));
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Default GameObject BitMask for name: Sky already registered");
    EXPECT_EQ(manager->LayerToString(2), "Ignore Raycast");
}

// [SECTION] Reading, on every read kind
TEST_P(TagManagerRead, UserTagsGetValuesFromTwentyThousandAndWriteBackAsTheSameList)
{
    StoredTagManager stored;
    // A user tag's value is 20000 plus its position in the list, so "B" at position 1 gets 20001.
    stored.tags = ToCore({"A", "B"});
    stored.layers = StoredLayers({});
    stored.m_SortingLayers = {Entry("Default", 0)};
    serializetest::LogCapture log;
    Read(stored);
    EXPECT_TRUE(log.entries.empty());

    EXPECT_EQ(m_Manager->StringToTag(core::string("A")), 20000);
    EXPECT_EQ(m_Manager->StringToTag(core::string("B")), 20001);
    EXPECT_EQ(m_Manager->TagToString(20001), "B");
    EXPECT_EQ(m_Manager->StringToTag(core::string("MainCamera")), 5);
    // Only the user tags are written; the built-in ones are not part of the stored list.
    EXPECT_EQ(ToStd(WrittenBack(*m_Manager).tags), (Names{"A", "B"}));
}

TEST_P(TagManagerRead, AStoredBuiltinNameKeepsItsValueAndEmptyNamesLogNothing)
{
    StoredTagManager stored;
    // Empty entries use up a value too: the list gives 20000, 20001 and 20002, and "Player" keeps
    // its place in the middle.
    stored.tags = ToCore({"", "Player", ""});
    stored.layers = StoredLayers({});
    serializetest::LogCapture log;
    Read(stored);
    // The second empty name repeats the first, yet only "Player" is reported.
    ASSERT_EQ(log.entries.size(), 1u);
    EXPECT_EQ(log.entries[0].message, "Default GameObject Tag: Player already registered");
    EXPECT_EQ(log.entries[0].logType, kLogTypeLog);

    EXPECT_EQ(m_Manager->StringToTag(core::string("Player")), 6);
    EXPECT_EQ(m_Manager->TagToString(20001), "Player");
    // Both empty names hold their values; the name itself keeps the first.
    EXPECT_EQ(m_Manager->TagToString(20000), "");
    EXPECT_EQ(m_Manager->TagToString(20002), "");
    EXPECT_EQ(m_Manager->StringToTag(core::string("")), 20000);

    // A copy in memory keeps the empty names; data for a file leaves them out.
    EXPECT_EQ(ToStd(WrittenBack(*m_Manager).tags), (Names{"", "Player", ""}));
    // Without the empty entries "Player" moves from position 1 to 0, so values that depend on the
    // position are not kept by this form.
    EXPECT_EQ(ToStd(WrittenBack(*m_Manager, kNeedsInstanceIDRemapping).tags), (Names{"Player"}));
}

TEST_P(TagManagerRead, OnlyUserLayersAreTakenAndOnlyAsManyAsWereStored)
{
    struct Case
    {
        size_t storedCount;
        int lastRegistered;  // user layers 8 .. this one
    };
    // With 5 stored names the data ends before slot 8, so 7 here means that no user layer is set.
    // With 9, only slot 8 is. Of 40, the names from index 32 on have no slot and are dropped.
    for (const Case c : {Case{5, 7}, Case{9, 8}, Case{32, 31}, Case{40, 31}})
    {
        SCOPED_TRACE(c.storedCount);
        StoredTagManager stored;
        // Each name holds its own index, so a name put into the wrong slot can be seen.
        for (size_t i = 0; i < c.storedCount; ++i)
            stored.layers.push_back(core::string(("L" + std::to_string(i)).c_str()));
        Read(stored);

        const Names names = LayerNames(*m_Manager);
        // Built-in slots keep their names whatever the data says.
        EXPECT_EQ(names[0], "Default");
        EXPECT_EQ(names[2], "Ignore Raycast");
        EXPECT_EQ(names[3], "");
        for (int i = 8; i < 32; ++i)
            EXPECT_EQ(names[(size_t)i], i <= c.lastRegistered ? "L" + std::to_string(i) : "") << i;
    }
}

TEST_P(TagManagerRead, SortingLayersAroundDefaultGetNegativeAndPositiveOrderValues)
{
    StoredTagManager stored;
    stored.layers = StoredLayers({});
    // The order value is the position minus that of "Default": 0 - 1 = -1 for "Back" and 2 - 1 = 1
    // for "Front". The unique IDs play no part in the order.
    stored.m_SortingLayers = {Entry("Back", 5), Entry("Default", 0), Entry("Front", 9)};
    Read(stored);

    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 1);
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(5), -1);
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(0), 0);
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(9), 1);
    // An unknown ID gives the same 0 as "Default"; only IsSortingLayerUniqueIDValid tells the two
    // apart.
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(77), 0);
    // The way back adds the position of "Default", so -2 leads to index -1 and 2 to index 3, both
    // outside the list of three, and the answer is ID 0. For INT32_MAX that sum does not fit into
    // an int, yet the answer must be 0 as well.
    const std::pair<int, uint32_t> byValue[] = {{-2, 0}, {-1, 5}, {0, 0}, {1, 9}, {2, 0}, {INT32_MAX, 0}, {INT32_MIN, 0}};
    for (const auto& [value, uniqueID] : byValue)
        EXPECT_EQ(m_Manager->GetSortingLayerUniqueIDFromValue(value), uniqueID) << value;
    EXPECT_TRUE(m_Manager->IsSortingLayerUniqueIDValid(0));
    EXPECT_TRUE(m_Manager->IsSortingLayerUniqueIDValid(9));
    EXPECT_FALSE(m_Manager->IsSortingLayerUniqueIDValid(77));

    const StoredTagManager back = WrittenBack(*m_Manager);
    ASSERT_EQ(back.m_SortingLayers.size(), 3u);
    EXPECT_EQ(back.m_SortingLayers[0].name, "Back");
    EXPECT_EQ(back.m_SortingLayers[2].uniqueID, 9u);
}

TEST_P(TagManagerRead, AListWithoutDefaultGetsItAtTheFront)
{
    typedef std::vector<std::pair<std::string, uint32_t>> Layers;
    StoredTagManager stored;
    stored.layers = StoredLayers({});
    // "Default" goes in front and moves "Back" from position 0 to 1, which gives it the value 1.
    // Added at the end, it would have made that -1.
    stored.m_SortingLayers = {Entry("Back", 5)};
    Read(stored);
    EXPECT_EQ(SortingLayers(*m_Manager), (Layers{{"Default", 0}, {"Back", 5}}));
    EXPECT_EQ(m_Manager->GetDefaultSortingLayerIndex(), 0);
    EXPECT_EQ(m_Manager->GetSortingLayerValueFromUniqueID(5), 1);

    // An empty list is completed in the same way, and "Back" from the read before is gone.
    stored.m_SortingLayers.clear();
    Read(stored);
    EXPECT_EQ(SortingLayers(*m_Manager), (Layers{{"Default", 0}}));
}

TEST_P(TagManagerRead, EveryReadStartsFromTheDefaults)
{
    StoredTagManager first;
    first.tags = ToCore({"A", "B"});
    first.layers = StoredLayers({"Ground", "Enemies"});
    first.m_SortingLayers = {Entry("Default", 0), Entry("Top", 3)};
    Read(first);
    // Stops the test if the first read had no effect, since the checks for forgotten names would
    // then prove nothing.
    ASSERT_EQ(m_Manager->LayerToString(9), "Enemies");

    StoredTagManager second;
    second.tags = ToCore({"C"});
    second.layers = StoredLayers({"Water2"});
    // Watches the second read only. If "A" still held 20000, the new "C" would meet it there and
    // leave a message.
    serializetest::LogCapture log;
    Read(second);
    EXPECT_TRUE(log.entries.empty());  // nothing of the first read is left to collide with
    EXPECT_EQ(m_Manager->StringToTag(core::string("A")), -1);
    EXPECT_EQ(m_Manager->StringToTag(core::string("C")), 20000);
    EXPECT_EQ(m_Manager->TagToString(20001), "");
    EXPECT_EQ(m_Manager->LayerToString(8), "Water2");
    EXPECT_EQ(m_Manager->LayerToString(9), "");
    // The second data has no sorting layers, so "Top" goes and only the added "Default" remains.
    EXPECT_EQ(m_Manager->GetSortingLayerCount(), 1);
}

// Runs every test of the fixture three times, under names such as
// AllKinds/TagManagerRead.EveryReadStartsFromTheDefaults/Swapped.
INSTANTIATE_TEST_SUITE_P(AllKinds, TagManagerRead, ::testing::ValuesIn(kReadKinds), ReadKindName);

// [SECTION] The converting read: older layouts and missing fields
TEST(TagManager, VersionOneLayerFieldsRegisterTheUserLayersThatArePresent)
{
    StoredVersion1TagManager stored;
    stored.tags = ToCore({"Enemy"});
    stored.AddLayer(0, "Default");
    stored.AddLayer(1, "Renamed");  // built-in slots are read and not used
    stored.AddLayer(8, "Ground");
    // A stored empty name ends up like a missing field: slot 9 stays empty and nothing is logged.
    stored.AddLayer(9, "");
    stored.AddLayer(12, "Sky");
    stored.AddLayer(31, "Last");

    ScopedObject<TagManager> manager;
    serializetest::LogCapture log;
    managertest::ConvertingReadFrom(*manager, stored);
    EXPECT_TRUE(log.entries.empty());

    // Slot 1 still reads "TransparentFX" although the data calls it "Renamed".
    Names expected = {"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI", "", ""};
    expected.resize(32);
    expected[8] = "Ground";
    expected[12] = "Sky";
    expected[31] = "Last";
    EXPECT_EQ(LayerNames(*manager), expected);
    EXPECT_EQ(manager->StringToTag(core::string("Enemy")), 20000);
    EXPECT_EQ(SortingLayers(*manager), (std::vector<std::pair<std::string, uint32_t>>{{"Default", 0}}));

    // Written back in the current layout.
    EXPECT_EQ(ToStd(WrittenBack(*manager).layers), expected);
}

TEST(TagManager, ConvertingReadOfOnlySortingLayersKeepsTheBuiltinNames)
{
    StoredSortingLayersOnly stored;
    stored.m_SortingLayers = {Entry("Front", 4), Entry("Default", 0)};

    ScopedObject<TagManager> manager;
    // Registered before the read, to show that a read clears old tags even when its data has no
    // tags field.
    manager->RegisterTag(20000, core::string("Stale"));
    managertest::ConvertingReadFrom(*manager, stored);
    EXPECT_EQ(manager->StringToTag(core::string("Stale")), -1);
    EXPECT_EQ(manager->StringToTag(core::string("GameController")), 7);
    EXPECT_EQ(manager->LayerToString(4), "Water");
    EXPECT_EQ(manager->GetDefaultSortingLayerIndex(), 1);
    // "Front" is at position 0 and "Default" at 1, so the value -1 leads to index 0 and its ID 4.
    EXPECT_EQ(manager->GetSortingLayerUniqueIDFromValue(-1), 4u);
}

// [SECTION] Written form and tree
TEST(TagManager, AFreshManagerWritesTheHandComputedImage)
{
    ScopedObject<TagManager> manager;
    // Both sides pass through ToHex, so the spaces that group the expected text do not matter and
    // a mismatch prints as readable hex.
    EXPECT_EQ(managertest::ToHex(managertest::WriteObject(*manager)), managertest::ToHex(Hex(kFreshImage)));
}

TEST(TagManager, GeneratedTreeMatchesTheStoredForm)
{
    ScopedObject<TagManager> manager;
    EXPECT_EQ(managertest::DumpTreeOf(*manager), ExpectedTagManagerTree());
}

// [SECTION] The slot
TEST(TagManager, TheAccessorAnswersOnlyATagManagerInSlotTwo)
{
    // The slot is global, so whatever it held is kept here and put back on the last line.
    // Otherwise it would go on pointing at a manager that is destroyed when the test ends.
    GameManager* const previous = GetGameManagerIfExists(kTagManagerSlot);
    ScopedObject<TagManager> manager;
    SetGameManager(kTagManagerSlot, manager.get());
    EXPECT_EQ(&GetTagManager(), manager.get());
    EXPECT_EQ(GetTagManagerIfExists(), manager.get());
    SetGameManager(kTagManagerSlot, nullptr);
    EXPECT_EQ(GetTagManagerIfExists(), nullptr);
    ScopedObject<TimeManager> other;
    SetGameManager(kTagManagerSlot, other.get());
    // The slot is filled, but with another kind of manager. The accessor has to check the type and
    // answer null, not hand the object out as a tag manager.
    EXPECT_EQ(GetTagManagerIfExists(), nullptr);
    SetGameManager(kTagManagerSlot, previous);
}

}  // namespace tag_manager_tests
