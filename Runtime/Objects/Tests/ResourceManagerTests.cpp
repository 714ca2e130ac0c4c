// The resources container: lookups by lower-cased path in file order, the stored form and
// tree, sorting on every read, reference remapping, and the two-pass preloading of
// dependencies (scripts first, cycles, a very long chain).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/ResourceManager.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace resource_manager_tests
{

using managertest::Hex;
using managertest::ScopedObject;

namespace
{
// The manager's data as a build writes it, for making test data.
struct StoredEntry
{
    // The names first and second, like the type name pair, end up in the type tree, so they have
    // to match what ResourceManager generates for its own map elements.
    core::string first;
    PPtr<Object> second;

    static const char* GetTypeString() { return "pair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(first, "first");
        // Pads the key to a four-byte boundary: "abc" takes 4 length bytes and 3 characters, then
        // one zero byte. Without this the reference after it would start one byte early.
        transfer.Align();
        transfer.Transfer(second, "second");
    }
};

// Mirrors the serialized layout of ResourceManager with plain vectors, so a test can write entries
// in an order, or with keys, that the real container would not produce itself. Field names, type
// strings and transfer order must stay in step with ResourceManager;
// GeneratedTreeMatchesTheStoredForm checks that they do.
struct StoredResources
{
    std::vector<StoredEntry> container;
    std::vector<ResourceManager_Dependency> dependents;

    // Stores the path exactly as given: no lowering, sorting or check for duplicates, which the
    // lookup tests rely on.
    void Add(const char* path, InstanceID id) { container.push_back(StoredEntry{core::string(path), PPtr<Object>::FromInstanceID(id)}); }
    // Appends one entry per call, keeping both call order and dependency order. An empty list
    // still makes an entry.
    void Depend(InstanceID object, std::initializer_list<InstanceID> dependencies)
    {
        ResourceManager_Dependency entry;
        entry.m_Object.SetInstanceID(object);
        for (InstanceID d : dependencies)
            entry.m_Dependencies.PushBack(PPtr<Object>::FromInstanceID(d));
        dependents.push_back(entry);
    }

    static const char* GetTypeString() { return "ResourceManager"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        // A vector would otherwise be named "vector" in the tree, as m_DependentAssets is; the
        // explicit "map" gives the node the name that the real container has.
        transfer.TransferWithTypeString(container, "m_Container", "map");
        transfer.Transfer(dependents, "m_DependentAssets");
    }
};

std::vector<uint8_t> BytesOf(StoredResources& stored)
{
    dynamic_array<uint8_t> bytes(kMemDefault);
    WriteValueToMemory(stored, bytes);
    return serializetest::ToVector(bytes);
}

// Walks the half-open range in container order, so the result shows the order of equal keys too. A
// lookup without matches gives an empty vector.
std::vector<InstanceID> ValuesIn(const ResourceManager::range& range)
{
    std::vector<InstanceID> ids;
    for (auto it = range.first; it != range.second; ++it)
        ids.push_back(it->second.GetInstanceID());
    return ids;
}

// Remapping function whose effect is easy to see: every test ID is negative, so a positive ID
// afterwards proves that the new value was written back.
InstanceID Negate(InstanceID id)
{
    return -id;
}

// Tree text of one reference: 4 bytes of file ID plus 8 of path ID make the 12 in the header line,
// with no padding between them. The indent is that of the header; the two children go two spaces
// deeper.
std::string ReferenceLines(const std::string& indent, const std::string& type, const std::string& name)
{
    return indent + type + " " + name + " size=12 flags=0x0\n" +
           indent + "  int m_FileID size=4 flags=0x0\n" +
           indent + "  SInt64 m_PathID size=8 flags=0x0\n";
}

// Written out by hand so that a change in the layout shows up as a text difference. Of the nodes
// here, only the string followed by Align has 0x4000, and the nodes enclosing it have 0x8000; the
// dependency half has no Align call and neither flag.
std::string ExpectedResourceManagerTree()
{
    return "ResourceManager Base size=-1 flags=0x8000\n"
           "  map m_Container size=-1 flags=0x8000\n"
           "    Array Array size=-1 array flags=0x8000\n"
           "      int size size=4 flags=0x0\n"
           "      pair data size=-1 flags=0x8000\n"
           "        string first size=-1 flags=0x4000\n"
           "          Array Array size=-1 array flags=0x1\n"
           "            int size size=4 flags=0x1\n"
           "            char data size=1 flags=0x1\n" +
           ReferenceLines("        ", "PPtr<Object>", "second") +
           "  vector m_DependentAssets size=-1 flags=0x0\n"
           "    Array Array size=-1 array flags=0x0\n"
           "      int size size=4 flags=0x0\n"
           "      ResourceManager_Dependency data size=-1 flags=0x0\n" +
           ReferenceLines("        ", "PPtr<Object>", "m_Object") +
           "        vector m_Dependencies size=-1 flags=0x0\n"
           "          Array Array size=-1 array flags=0x0\n"
           "            int size size=4 flags=0x0\n" +
           ReferenceLines("            ", "PPtr<Object>", "data");
}
}  // namespace

// [SECTION] Container and stored form
TEST(ResourceManager, PathLookupsLowerTheCaseAndKeepFileOrder)
{
    StoredResources stored;
    stored.Add("textures/hero", -20);
    stored.Add("sounds/click", -22);
    stored.Add("textures/hero", -24);
    stored.Add("textures/heroes", -26);
    stored.Add("Textures/Hero", -28);  // not lower case: never found by a lookup
    ScopedObject<ResourceManager> resources;
    ASSERT_TRUE(managertest::ReadObject(*resources, BytesOf(stored)));

    // The query is lowered to "textures/hero" and matches the first and third entries, in file
    // order. The stored "Textures/Hero" is not lowered, so -28 is missing here even though the
    // query is spelled the same way.
    EXPECT_EQ(ValuesIn(resources->GetPathRange("Textures/Hero")), (std::vector<InstanceID>{-20, -24}));
    EXPECT_EQ(ValuesIn(resources->GetPathRange("TEXTURES/HERO")), (std::vector<InstanceID>{-20, -24}));
    EXPECT_EQ(ValuesIn(resources->GetPathRange("textures/heroes")), (std::vector<InstanceID>{-26}));
    // A prefix of a stored key is not a match; only whole paths are.
    EXPECT_TRUE(ValuesIn(resources->GetPathRange("textures/her")).empty());
    EXPECT_TRUE(ValuesIn(resources->GetPathRange("")).empty());
    // Duplicates and the unreachable mixed-case key are all kept.
    EXPECT_EQ(resources->GetContainer().size(), 5u);
}

TEST(ResourceManager, StoredFormAlignsEachKey)
{
    StoredResources stored;
    stored.Add("abc", -4);
    stored.Depend(-4, {-6, -8});
    // Integers are little-endian. Each reference carries the instance ID in its four-byte file ID,
    // with an eight-byte path ID of zero: fcffffff is -4, faffffff is -6 and f8ffffff is -8.
    const std::vector<uint8_t> expected = Hex(
        "01000000"                    // one container entry
        "03000000 61626300"           // "abc", padded
        "fcffffff 00000000 00000000"  // its object
        "01000000"                    // one dependency entry
        "fcffffff 00000000 00000000"  // m_Object
        "02000000"                    // two dependencies
        "faffffff 00000000 00000000"
        "f8ffffff 00000000 00000000");

    ScopedObject<ResourceManager> resources;
    ASSERT_TRUE(managertest::ReadObject(*resources, expected));
    // With a single dependency entry, sorting cannot move anything, so the bytes must come back
    // unchanged.
    EXPECT_EQ(managertest::WriteObject(*resources), expected);
    ASSERT_EQ(resources->GetDependentAssets().size(), 1u);
    EXPECT_EQ(resources->GetDependentAssets()[0].m_Dependencies[1].GetInstanceID(), -8);
    EXPECT_EQ(ValuesIn(resources->GetPathRange("abc")), (std::vector<InstanceID>{-4}));
}

TEST(ResourceManager, GeneratedTreeMatchesTheStoredForm)
{
    ScopedObject<ResourceManager> resources;
    EXPECT_EQ(managertest::DumpTreeOf(*resources), ExpectedResourceManagerTree());
    StoredResources stored;
    TypeTree storedTree;
    // Compares the helper's tree with the real one too, since other tests use the helper's bytes
    // and tree as valid input.
    GenerateTypeTree(stored, "Base", storedTree);
    EXPECT_TRUE(IsTypeTreeEqual(storedTree, managertest::TreeOf(*resources)));
}

TEST(ResourceManager, EveryReadSortsTheDependencyEntries)
{
    StoredResources stored;
    stored.Add("a", -2);
    stored.Depend(-30, {-1});
    stored.Depend(-50, {-3});
    stored.Depend(-10, {-5});
    const std::vector<uint8_t> bytes = BytesOf(stored);
    TypeTree storedTree;
    GenerateTypeTree(stored, "Base", storedTree);

    // Three ways to read the same data, each into a fresh object: directly, byte-swapped, and
    // converting through a type tree.
    for (int kind = 0; kind < 3; ++kind)
    {
        SCOPED_TRACE(kind);
        ScopedObject<ResourceManager> resources;
        if (kind == 0)
            ASSERT_TRUE(managertest::ReadObject(*resources, bytes));
        else if (kind == 1)
        {
            // Swapping works in place, so it is done on a copy; the converting read in the next
            // round still needs the original byte order.
            std::vector<uint8_t> swapped = bytes;
            ASSERT_TRUE(SwapObjectDataByTree(storedTree, swapped.data(), swapped.size()));
            ASSERT_TRUE(managertest::ReadObject(*resources, swapped, true));
        }
        else
            managertest::ConvertingRead(*resources, storedTree, bytes);
        const ResourceManager::DependentAssets& entries = resources->GetDependentAssets();
        ASSERT_EQ(entries.size(), 3u);
        // Written as -30, -50, -10 and expected in ascending order of the object's ID.
        EXPECT_EQ(entries[0].m_Object.GetInstanceID(), -50);
        EXPECT_EQ(entries[1].m_Object.GetInstanceID(), -30);
        EXPECT_EQ(entries[2].m_Object.GetInstanceID(), -10);
        // The dependencies move along with their object: -5 was written with -10 and is still
        // there after the sort.
        EXPECT_EQ(entries[2].m_Dependencies[0].GetInstanceID(), -5);
        EXPECT_EQ(ValuesIn(resources->GetPathRange("a")), (std::vector<InstanceID>{-2}));
    }
}

TEST(ResourceManager, RemappingVisitsTheContainerThenTheDependencies)
{
    StoredResources stored;
    stored.Add("b", -2);
    stored.Add("a", -4);
    stored.Depend(-10, {-12, -14});
    stored.Depend(-20, {});
    ScopedObject<ResourceManager> resources;
    ASSERT_TRUE(managertest::ReadObject(*resources, BytesOf(stored)));
    EXPECT_TRUE(resources->SkipsReferenceCollection());

    const std::vector<InstanceID> visited = managertest::RemapObject(*resources, Negate);
    // The container comes in key order, so "a" (-4) precedes "b" (-2) despite being written later.
    // Then come the sorted entries, each object followed by its own dependencies: -20 with none,
    // then -10 with -12 and -14.
    EXPECT_EQ(visited, (std::vector<InstanceID>{-4, -2, -20, -10, -12, -14}));
    EXPECT_EQ(ValuesIn(resources->GetPathRange("a")), (std::vector<InstanceID>{4}));
    // Index 1 is still the former -10 entry, now 10 behind 20: remapping changes the IDs but
    // leaves the entries in place.
    EXPECT_EQ(resources->GetDependentAssets()[1].m_Dependencies[1].GetInstanceID(), 14);
}

// [SECTION] Preloading dependencies
class ResourceDependencies : public managertest::ManagerFileTest
{
protected:
    // ID() and IsLoaded() need m_Path, so the file is written before any test body runs. Objects 3
    // and 5 are the scripts; the others are plain assets.
    void SetUp() override
    {
        ManagerFileTest::SetUp();
        m_Path = WriteFile("resources.assets", {{1, ::TypeOf<ManagerTestAsset>()},
                                                {2, ::TypeOf<ManagerTestAsset>()},
                                                {3, ::TypeOf<ManagerTestScript>()},
                                                {4, ::TypeOf<ManagerTestAsset>()},
                                                {5, ::TypeOf<ManagerTestScript>()},
                                                {6, ::TypeOf<ManagerTestAsset>()}});
    }

    InstanceID ID(int64_t localID) { return IDOf(m_Path, localID); }
    // Looks the object up without loading it, otherwise the checks that object 1 stays unloaded
    // could not hold.
    bool IsLoaded(int64_t localID) { return Object::IDToPointer(ID(localID)) != nullptr; }

    std::string m_Path;
};

TEST_F(ResourceDependencies, ScriptsLoadInThePassBeforeEverythingElse)
{
    // 1 -> {2, 3 (script), 4}; 4 -> {5 (script), 2}.
    StoredResources stored;
    stored.Depend(ID(1), {ID(2), ID(3), ID(4)});
    stored.Depend(ID(4), {ID(5), ID(2)});
    ScopedObject<ResourceManager> resources;
    ASSERT_TRUE(managertest::ReadObject(*resources, BytesOf(stored)));

    resources->PreloadDependencies(ID(1));
    // Script 5 is reached only through 4, yet awakes before 2 and 4, so the script pass has to
    // follow the whole graph first. Object 2 is listed twice and loads once.
    EXPECT_EQ(managertest::AwakeOrder(), (std::vector<InstanceID>{ID(3), ID(5), ID(2), ID(4)}));
    EXPECT_FALSE(IsLoaded(1));  // the resource itself is the caller's to load
    EXPECT_FALSE(IsLoaded(6));
}

TEST_F(ResourceDependencies, ACycleLoadsEachOnceAndEnds)
{
    StoredResources stored;
    stored.Depend(ID(3), {ID(5)});
    stored.Depend(ID(5), {ID(3)});
    ScopedObject<ResourceManager> resources;
    ASSERT_TRUE(managertest::ReadObject(*resources, BytesOf(stored)));

    resources->PreloadDependencies(ID(3));
    // Here the starting object does load, because 5 names it as a dependency; it comes second, as
    // it is found after 5.
    EXPECT_EQ(managertest::AwakeOrder(), (std::vector<InstanceID>{ID(5), ID(3)}));
}

TEST_F(ResourceDependencies, AnObjectWithoutEntryOrAnUnloadableDependencyIsNoTrouble)
{
    StoredResources stored;
    // The one loadable object sits between bad ones, which shows that a failure neither stops the
    // walk nor hides later entries.
    stored.Depend(ID(1), {-999999, ID(2), kInstanceIDNone, ID(400)});  // 400: not in the file
    ScopedObject<ResourceManager> resources;
    ASSERT_TRUE(managertest::ReadObject(*resources, BytesOf(stored)));

    resources->PreloadDependencies(ID(6));  // no entry
    EXPECT_TRUE(managertest::AwakeOrder().empty());
    resources->PreloadDependencies(ID(1));
    EXPECT_EQ(managertest::AwakeOrder(), (std::vector<InstanceID>{ID(2)}));
}

TEST_F(ResourceDependencies, AHundredThousandLongChainCompletes)
{
    // Unsorted entries of objects that are not loaded anywhere, each depending on the next;
    // the last one depends on an object of the file.
    const int kLength = 100000;
    // IDs run from -1000000000 for link 0 down to -1000199998 for link 99999, two apart, so they
    // are distinct and fit in 32 bits.
    auto link = [](int i) { return (InstanceID)(-1000000000 - 2 * i); };
    StoredResources stored;
    stored.dependents.reserve(kLength);
    for (int i = kLength - 1; i >= 0; --i)
    {
        if (i == kLength - 1)
            stored.Depend(link(i), {ID(6)});
        else
            stored.Depend(link(i), {link(i + 1)});
    }
    ScopedObject<ResourceManager> resources;
    ASSERT_TRUE(managertest::ReadObject(*resources, BytesOf(stored)));

    // Follows all 100000 links before reaching object 6. A walk that recursed once per link would
    // risk running out of stack.
    resources->PreloadDependencies(link(0));
    EXPECT_EQ(managertest::AwakeOrder(), (std::vector<InstanceID>{ID(6)}));
}

TEST_F(ResourceDependencies, LookupsWorkAfterAConvertingReadOfUnsortedData)
{
    StoredResources stored;
    stored.Depend(-3000, {ID(2)});
    stored.Depend(-5000, {ID(4)});
    stored.Depend(-1000, {ID(6)});
    TypeTree storedTree;
    GenerateTypeTree(stored, "Base", storedTree);
    ScopedObject<ResourceManager> resources;
    managertest::ConvertingRead(*resources, storedTree, BytesOf(stored));

    // After sorting, the three calls hit the last, first and middle entry in turn. AwakeOrder
    // accumulates over the calls, so the result lists one object per call.
    resources->PreloadDependencies(-1000);
    resources->PreloadDependencies(-5000);
    resources->PreloadDependencies(-3000);
    EXPECT_EQ(managertest::AwakeOrder(), (std::vector<InstanceID>{ID(6), ID(4), ID(2)}));
}

TEST(ResourceManager, SlotAccessorsFollowSlotTwelve)
{
    // The slot is global state shared with other tests, so its content is kept and put back at the
    // end. The checks use EXPECT, which does not return early and so cannot skip the restore.
    GameManager* saved = GetGameManagerIfExists(kResourceManagerSlot);
    SetGameManager(kResourceManagerSlot, nullptr);
    EXPECT_EQ(GetResourceManagerIfExists(), nullptr);
    {
        ScopedObject<ResourceManager> resources;
        SetGameManager(kResourceManagerSlot, resources.get());
        EXPECT_EQ(&GetResourceManager(), resources.get());
    }
    // The test never clears the slot after filling it; it is empty again because the object was
    // destroyed at the end of the scope.
    EXPECT_EQ(GetResourceManagerIfExists(), nullptr);
    SetGameManager(kResourceManagerSlot, saved);
}

}  // namespace resource_manager_tests
