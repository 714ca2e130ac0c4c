// Game managers: the slot table, its expected classes, and the two start-up stages on
// writer-built "globalgamemanagers" and "globalgamemanagers.assets".
#include <gtest/gtest.h>

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/GameManagers/GameManagerLoading.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Tests/LevelManagerTestSupport.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace
{
// Writes small serialized files from live objects, destroys those objects, then loads the files
// back with LoadGlobalGameManagers and LoadGlobalGameManagerAssets and checks which slots fill,
// which object IDs they hold and which message is returned. The slot table and this list outlive a
// single test, so the fixture resets both in SetUp. The list collects instance IDs as
// GameManagerTestAsset objects wake, and the preload test compares it whole, so one wake too many
// fails it as much as a wrong order.
std::vector<InstanceID> s_AwakeOrder;
}

// A producible manager for the slots whose own classes are not built.
class GameManagerTestGlobal : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(GameManagerTestGlobal, GlobalGameManager)
public:
    GameManagerTestGlobal(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}
};

// An asset of the global assets file that notes when it wakes.
class GameManagerTestAsset : public EditorExtension
{
    MORVA_OBJECT_CLASS(GameManagerTestAsset, EditorExtension)
public:
    GameManagerTestAsset(MemLabelIdentifier label, CreationMode mode) : EditorExtension(label, mode) {}
    void AwakeAfterLoad(int) override { s_AwakeOrder.push_back(GetInstanceID()); }
};

// The graphics and quality settings are built in the rendering library, above the object
// model: these producible stand-ins take their rows here.
class GraphicsSettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(GraphicsSettings, GlobalGameManager)
public:
    GraphicsSettings(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}
};
class QualitySettings : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(QualitySettings, GlobalGameManager)
public:
    QualitySettings(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode) {}
};
MORVA_ATTACH_CLASS(GraphicsSettings, 30);
MORVA_ATTACH_CLASS(QualitySettings, 47);
MORVA_ATTACH_CLASS(OcclusionCullingSettings, 29);
MORVA_ATTACH_CLASS(LightmapSettings, 157);
MORVA_ATTACH_CLASS(RenderSettings, 104);
MORVA_ATTACH_CLASS(NavMeshSettings, 196);

MORVA_ADD_CLASS_ROW(GameManagerTestGlobal, "", 900510, 6, false);
MORVA_ADD_CLASS_ROW(GameManagerTestAsset, "", 900511, 18, false);

namespace
{
// What a file holds: local ID -> class.
typedef std::map<int64_t, const TypeRecord*> FileContent;

// This is the load order, not the numeric one: slot 10 comes before slot 6. The failure test walks
// this array and expects the slots ahead of the failed one to be filled, so the order must match
// the loader's. With slot 19 failing, 0, 1, 10, 6 and 11 are filled; with slot 0 failing, none is.
const int kFirstStageSlots[] = {0, 1, 10, 6, 11, 19};

const TypeRecord* FirstStageClass(int slot)
{
    switch (slot)
    {
        case kPlayerSettingsSlot: return ::TypeOf<PlayerSettings>();
        case kInputManagerSlot: return ::TypeOf<InputManager>();
        case kBuildSettingsSlot: return ::TypeOf<BuildSettings>();
        case kGraphicsSettingsSlot: return ::TypeOf<GraphicsSettings>();
        case kQualitySettingsSlot: return ::TypeOf<QualitySettings>();
        case kRuntimeInitializeOnLoadManagerSlot: return ::TypeOf<RuntimeInitializeOnLoadManager>();
        default: return nullptr;
    }
}

// The six first-stage managers at their local IDs.
FileContent FirstStageContent()
{
    FileContent content;
    // A manager's local ID is its slot plus one, so slot 0 is at 1 and slot 19 at 20. ManagerID
    // uses the same rule and must change together with this one.
    for (int slot : kFirstStageSlots)
        content[slot + 1] = FirstStageClass(slot);
    return content;
}

// Every global slot filled: the first-stage classes, a test manager elsewhere.
FileContent AllGlobalSlotsContent()
{
    FileContent content;
    // The cluster input slot gets an object too, although no class is registered for it. That lets
    // the graphics-stage test tell a skipped slot from one whose object is absent.
    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
        content[slot + 1] = FirstStageClass(slot) != nullptr ? FirstStageClass(slot) : ::TypeOf<GameManagerTestGlobal>();
    return content;
}

const char kInputManagerFailure[] =
    "Failed to load InputManager (internal index #1).\r\nMost likely data file is corrupted, or built with "
    "mismatching\r\neditor and platform support versions.";
}  // namespace

class GameManagerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(GetPersistentManager(), nullptr);
        InitializeGameManagerTypes();
        // Slots are global, so a manager left in one would make it look filled before the test has
        // loaded anything.
        for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
            SetGameManager(slot, nullptr);
        s_AwakeOrder.clear();
        // mkdtemp writes the chosen name over the six X characters, so this has to be a writable
        // array and not a pointer to a literal.
        char folder[] = "/tmp/morva_gamemanagers_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
        m_ManagersPath = m_Folder + "/globalgamemanagers";
        m_AssetsPath = m_Folder + "/globalgamemanagers.assets";
    }

    void TearDown() override
    {
        PersistentManager& pm = *GetPersistentManager();
        m_Paths.push_back(m_ManagersPath);
        m_Paths.push_back(m_AssetsPath);
        for (const std::string& path : m_Paths)
        {
            // The IDs are gathered before any deletion, so the loop does not walk a set that
            // deletion changes.
            dynamic_array<InstanceID> loaded(kMemTempAlloc);
            pm.GetLoadedInstanceIDsAtPath(path.c_str(), loaded);
            for (InstanceID id : loaded)
                DeleteObjectInternal(Object::IDToPointer(id));
        }
        for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
            SetGameManager(slot, nullptr);
        // One test sets a class entry of the table to null; this puts the registered classes back
        // for the tests that follow.
        InitializeGameManagerTypes();
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    // Writes live objects of the classes under their local IDs, then destroys them.
    void WriteFile(const std::string& path, const FileContent& content)
    {
        SerializedFileWriter writer;
        const int file = writer.AddFile(path.c_str());
        std::vector<Object*> made;
        for (const auto& [localID, type] : content)
        {
            Object* object = Object::CreateInstanceOfType(type, kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
            ASSERT_NE(object, nullptr) << type->className;
            // Build settings of engines before 5.0 are not readable.
            if (object->Is<BuildSettings>())
                static_cast<BuildSettings*>(object)->m_Version = kEngineReleaseString;
            made.push_back(object);
            ASSERT_TRUE(writer.AddObject(file, *object, localID));
        }
        ASSERT_TRUE(writer.WriteToDisk(file, path.c_str()));
        // The originals go once the file is written, so an object found in a slot afterwards was
        // loaded and is not one of these.
        for (Object* object : made)
            DeleteObjectInternal(object);
    }

    // The assets file: a PreloadData at local ID 1 listing the given local IDs, and test
    // assets at every local ID of assets.
    void WriteAssetsFile(const std::vector<int64_t>& assets, const std::vector<int64_t>& listed)
    {
        SerializedFileWriter writer;
        const int file = writer.AddFile(m_AssetsPath.c_str());
        std::vector<Object*> made;
        std::map<int64_t, Object*> byLocalID;
        for (int64_t localID : assets)
        {
            Object* asset = CreateTestObject<GameManagerTestAsset>();
            made.push_back(asset);
            byLocalID[localID] = asset;
            ASSERT_TRUE(writer.AddObject(file, *asset, localID));
        }
        PreloadData* preload = CreateTestObject<PreloadData>();
        made.push_back(preload);
        // Each listed ID must also be in assets: operator[] inserts a null pointer for an unknown
        // one, and the list would then hold an empty reference. For assets {2, 3, 4, 5} and listed
        // {4}, the list has one entry, the object at local ID 4.
        for (int64_t localID : listed)
            preload->m_Assets.PushBack(PPtr<Object>(byLocalID[localID]));
        // Local ID 1 is taken here, so callers number their assets from 2. With both arguments
        // empty the file still holds this object, without which the graphics stage returns an
        // error.
        ASSERT_TRUE(writer.AddObject(file, *preload, 1));
        ASSERT_TRUE(writer.WriteToDisk(file, m_AssetsPath.c_str()));
        for (Object* object : made)
            DeleteObjectInternal(object);
    }

    // An ID can be asked for before its object is loaded, and the loaded object then has that same
    // ID. Tests use this to detect what stayed on disk and to settle the order of IDs beforehand.
    InstanceID ManagerID(int slot) { return GetPersistentManager()->GetInstanceIDFromPathAndPathID(m_ManagersPath.c_str(), slot + 1); }
    InstanceID AssetID(int64_t localID) { return GetPersistentManager()->GetInstanceIDFromPathAndPathID(m_AssetsPath.c_str(), localID); }

    std::string m_Folder;
    std::vector<std::string> m_Paths;  // further paths the test used
    std::string m_ManagersPath;
    std::string m_AssetsPath;
};

// [SECTION] The table
TEST_F(GameManagerTest, EachSlotExpectsItsClassByNameAndTheClusterInputSlotNone)
{
    const GameManagerTable& table = GetGameManagerTable();
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
    {
        const char* name = GetGameManagerSlotClassName(slot);
        if (slot == kClusterInputManagerSlot)
        {
            EXPECT_STREQ(name, "ClusterInputManager");
            EXPECT_EQ(table.types[slot], nullptr);
            continue;
        }
        ASSERT_NE(table.types[slot], nullptr) << name;
        EXPECT_STREQ(table.types[slot]->className, name);
        const TypeRecord* kind = slot < kGlobalGameManagerSlotCount ? ::TypeOf<GlobalGameManager>() : ::TypeOf<LevelGameManager>();
        EXPECT_TRUE(table.types[slot]->IsDerivedFrom(kind)) << name;
    }
    EXPECT_EQ(table.types[kInputManagerSlot], ::TypeOf<InputManager>());
}

TEST_F(GameManagerTest, DestroyingAManagerEmptiesEverySlotNamingIt)
{
    GameManager* doubled = CreateTestObject<GameManagerTestGlobal>();
    GameManager* other = CreateTestObject<GameManagerTestGlobal>();
    // SetGameManager does not hold a slot to its expected class, so one test manager can stand in
    // two slots at once. Destroying it has to clear both, which a search stopping at the first
    // match would miss.
    SetGameManager(kAudioManagerSlot, doubled);
    SetGameManager(kRenderSettingsSlot, doubled);
    SetGameManager(kTagManagerSlot, other);
    EXPECT_TRUE(GameManagerExists(kAudioManagerSlot));

    DeleteObjectInternal(doubled);
    EXPECT_EQ(GetGameManagerIfExists(kAudioManagerSlot), nullptr);
    EXPECT_EQ(GetGameManagerIfExists(kRenderSettingsSlot), nullptr);
    EXPECT_EQ(GetGameManager(kTagManagerSlot), other);
    DeleteObjectInternal(other);
    EXPECT_FALSE(GameManagerExists(kTagManagerSlot));
}

// [SECTION] First stage
TEST_F(GameManagerTest, FirstStageLoadsItsSixManagersFromTheirLocalIDs)
{
    FileContent content = FirstStageContent();
    content[3] = ::TypeOf<GameManagerTestGlobal>();  // slot 2: the graphics stage's
    WriteFile(m_ManagersPath, content);

    EXPECT_EQ(LoadGlobalGameManagers(m_ManagersPath.c_str()), core::string());
    for (int slot : kFirstStageSlots)
    {
        GameManager* manager = GetGameManager(slot);
        ASSERT_NE(manager, nullptr) << slot;
        EXPECT_EQ(manager->GetInstanceID(), ManagerID(slot));
        EXPECT_EQ(manager->GetTypeRecord(), FirstStageClass(slot));
        EXPECT_TRUE(manager->IsPersistent());
    }
    EXPECT_STREQ(GetGameManager(kInputManagerSlot)->GetName(), "InputManager");
    EXPECT_EQ(GetGameManagerIfExists(kTagManagerSlot), nullptr);
    // An empty slot alone could hide an object that was loaded but not stored. A null here shows
    // that the manager's ID has no live object either.
    EXPECT_EQ(Object::IDToPointer(ManagerID(kTagManagerSlot)), nullptr);
}

// Each case spoils one entry of a complete first-stage file. localID and failedSlot describe the
// same manager, the first being the second plus one, as in 20 and 19.
struct FirstStageFailureCase
{
    const char* name;
    int64_t localID;            // changed in the file
    const TypeRecord* replacement;  // null: left out
    const char* message;
    int failedSlot;
};

class GameManagerFirstStageFailure : public GameManagerTest, public ::testing::WithParamInterface<FirstStageFailureCase>
{
};

TEST_P(GameManagerFirstStageFailure, StopsWithTheMessageNamingTheSlot)
{
    const FirstStageFailureCase& c = GetParam();
    FileContent content = FirstStageContent();
    if (c.replacement != nullptr)
        content[c.localID] = c.replacement;
    else
        content.erase(c.localID);
    WriteFile(m_ManagersPath, content);

    EXPECT_EQ(std::string(LoadGlobalGameManagers(m_ManagersPath.c_str()).c_str()), c.message);
    // Slots before the failed one keep what they loaded; it and the rest stay empty.
    bool reached = false;
    // reached turns true at the failed slot and stays true. When InputManager fails, slot 0 is
    // expected filled, and 1, 10, 6, 11 and 19 empty.
    for (int slot : kFirstStageSlots)
    {
        reached = reached || slot == c.failedSlot;
        EXPECT_EQ(GameManagerExists(slot), !reached) << slot;
    }
}

// A missing object, a manager of another class and an object that is no manager give the same form
// of message: the first stage checks the class as well as the presence. The names become part of
// the test names, so they must be unique and valid there, without spaces.
INSTANTIATE_TEST_SUITE_P(
    GameManagers, GameManagerFirstStageFailure,
    ::testing::Values(
        FirstStageFailureCase{"InputManagerMissing", 2, nullptr, kInputManagerFailure, kInputManagerSlot},
        FirstStageFailureCase{"InputManagerOfWrongClass", 2, ::TypeOf<PlayerSettings>(), kInputManagerFailure, kInputManagerSlot},
        FirstStageFailureCase{"InputManagerAnUnrelatedManager", 2, ::TypeOf<GameManagerTestGlobal>(), kInputManagerFailure,
                              kInputManagerSlot},
        FirstStageFailureCase{"PlayerSettingsMissing", 1, nullptr,
                              "Failed to load PlayerSettings (internal index #0).\r\nMost likely data file is corrupted, "
                              "or built with mismatching\r\neditor and platform support versions.",
                              kPlayerSettingsSlot},
        FirstStageFailureCase{"RuntimeInitializeOnLoadManagerNotAManager", 20, ::TypeOf<GameManagerTestAsset>(),
                              "Failed to load RuntimeInitializeOnLoadManager (internal index #19).\r\nMost likely data "
                              "file is corrupted, or built with mismatching\r\neditor and platform support versions.",
                              kRuntimeInitializeOnLoadManagerSlot}),
    [](const ::testing::TestParamInfo<FirstStageFailureCase>& info) { return std::string(info.param.name); });

TEST_F(GameManagerTest, FirstStageWithoutTheFileFailsAtTheFirstSlot)
{
    serializetest::LogCapture log;
    const core::string result = LoadGlobalGameManagers((m_Folder + "/nothing").c_str());
    // A missing file has no message of its own. It shows up as a failure of the first slot in load
    // order, PlayerSettings at 0.
    EXPECT_EQ(std::string(result.c_str()),
              "Failed to load PlayerSettings (internal index #0).\r\nMost likely data file is corrupted, or built with "
              "mismatching\r\neditor and platform support versions.");
    EXPECT_FALSE(GameManagerExists(kPlayerSettingsSlot));
}

// [SECTION] Graphics stage
TEST_F(GameManagerTest, GraphicsStageFillsEveryRegisteredGlobalSlot)
{
    WriteFile(m_ManagersPath, AllGlobalSlotsContent());
    WriteAssetsFile({}, {});
    // The first stage runs here so that the graphics stage meets slots already filled; the pointer
    // kept below shows whether it reuses that object or makes another.
    ASSERT_EQ(LoadGlobalGameManagers(m_ManagersPath.c_str()), core::string());
    GameManager* inputManager = GetGameManager(kInputManagerSlot);

    // Capture starts after the files are written and the first stage has run, so the entries come
    // from the graphics stage.
    serializetest::LogCapture log;
    EXPECT_EQ(LoadGlobalGameManagerAssets(m_ManagersPath.c_str(), m_AssetsPath.c_str(), ~0u), core::string());
    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        if (slot == kClusterInputManagerSlot)
        {
            // No such class: skipped, its object left on disk.
            EXPECT_EQ(GetGameManagerIfExists(slot), nullptr);
            EXPECT_EQ(Object::IDToPointer(ManagerID(slot)), nullptr);
            continue;
        }
        ASSERT_NE(GetGameManagerIfExists(slot), nullptr) << slot;
        EXPECT_EQ(GetGameManager(slot)->GetInstanceID(), ManagerID(slot)) << slot;
    }
    // The first-stage slots resolve to the objects already loaded.
    EXPECT_EQ(GetGameManager(kInputManagerSlot), inputManager);
    for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
        EXPECT_EQ(GetGameManagerIfExists(slot), nullptr);
    // The streamed part is evaluated only when the check fails, and then entries has a first
    // element to read.
    EXPECT_TRUE(log.entries.empty()) << log.entries[0].message;
}

TEST_F(GameManagerTest, GraphicsStageTakesOnlyMaskedSlotsOfRegisteredClasses)
{
    WriteFile(m_ManagersPath, AllGlobalSlotsContent());
    WriteAssetsFile({}, {});
    // As in a build without that class.
    GetGameManagerTable().types[kMorvaAdsManagerSlot] = nullptr;

    serializetest::LogCapture log;
    // Bit n of the mask selects slot n. Three slots are asked for and two get filled, since the
    // third has no class in the table; it is skipped without an error or a log entry, although the
    // file holds an object for it.
    const uint32_t mask = (1u << kTagManagerSlot) | (1u << kTimeManagerSlot) | (1u << kMorvaAdsManagerSlot);
    EXPECT_EQ(LoadGlobalGameManagerAssets(m_ManagersPath.c_str(), m_AssetsPath.c_str(), mask), core::string());
    for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
        EXPECT_EQ(GameManagerExists(slot), slot == kTagManagerSlot || slot == kTimeManagerSlot) << slot;
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(GameManagerTest, GraphicsStageLeavesASlotEmptyForNoObjectOrANonManager)
{
    FileContent content = AllGlobalSlotsContent();
    // One slot now has no object at its local ID, and the next has an object that is not a
    // GameManager. Both stay empty and the stage still succeeds, unlike the first stage, which
    // stops at such a slot.
    content.erase(kAudioManagerSlot + 1);
    content[kScriptMapperSlot + 1] = ::TypeOf<GameManagerTestAsset>();
    // Any manager class is taken: this stage makes no class test.
    content[kPlayerSettingsSlot + 1] = ::TypeOf<GameManagerTestGlobal>();
    WriteFile(m_ManagersPath, content);
    WriteAssetsFile({}, {});

    EXPECT_EQ(LoadGlobalGameManagerAssets(m_ManagersPath.c_str(), m_AssetsPath.c_str(), ~0u), core::string());
    EXPECT_EQ(GetGameManagerIfExists(kAudioManagerSlot), nullptr);
    EXPECT_EQ(GetGameManagerIfExists(kScriptMapperSlot), nullptr);
    ASSERT_NE(GetGameManagerIfExists(kPlayerSettingsSlot), nullptr);
    EXPECT_EQ(GetGameManager(kPlayerSettingsSlot)->GetTypeRecord(), ::TypeOf<GameManagerTestGlobal>());
    EXPECT_NE(GetGameManagerIfExists(kTagManagerSlot), nullptr);
}

TEST_F(GameManagerTest, GraphicsStageNeedsThePreloadDataAtLocalIDOne)
{
    WriteFile(m_ManagersPath, AllGlobalSlotsContent());
    const char* const kMissing = "PreloadData is missing. It should always be there.";
    struct Case
    {
        const char* name;
        FileContent assets;
        bool writeFile;
    };
    const Case cases[] = {
        {"no file", {}, false},
        {"nothing at 1", {{2, ::TypeOf<GameManagerTestAsset>()}}, true},
        {"another class at 1", {{1, ::TypeOf<GameManagerTestAsset>()}}, true},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        // A path per case keeps one case's file and loaded objects out of the next. Recording it
        // in m_Paths lets TearDown unload the objects of every case, as m_AssetsPath only
        // remembers the last.
        m_AssetsPath = m_Folder + "/" + c.name + ".assets";
        m_Paths.push_back(m_AssetsPath);
        // WriteFile is used because WriteAssetsFile would add the very PreloadData whose absence
        // is tested.
        if (c.writeFile)
            WriteFile(m_AssetsPath, c.assets);
        EXPECT_EQ(std::string(LoadGlobalGameManagerAssets(m_ManagersPath.c_str(), m_AssetsPath.c_str(), ~0u).c_str()),
                  kMissing);
    }
}

TEST_F(GameManagerTest, GraphicsStageLoadsThePreloadListBeforeTheRestOfTheAssets)
{
    WriteFile(m_ManagersPath, AllGlobalSlotsContent());
    WriteAssetsFile({2, 3, 4, 5}, {4});
    // Objects of one batch wake by ascending instance ID: give the unlisted ones the lower
    // IDs, so only loading the list first wakes 4 before them.
    const InstanceID id2 = AssetID(2);
    const InstanceID id3 = AssetID(3);
    const InstanceID id5 = AssetID(5);

    EXPECT_EQ(LoadGlobalGameManagerAssets(m_ManagersPath.c_str(), m_AssetsPath.c_str(), ~0u), core::string());
    // Asked for only after the load, since an earlier call could have given 4 a lower ID than the
    // others.
    const InstanceID id4 = AssetID(4);
    // Guards the premise. If 4 had the lowest ID, ascending order alone would wake it first and
    // the next check would prove nothing. With the IDs as set up, one single batch would give 2,
    // 3, 5, 4, while loading the list first gives 4, then 2, 3, 5.
    ASSERT_GT(id4, id5);
    EXPECT_EQ(s_AwakeOrder, (std::vector<InstanceID>{id4, id2, id3, id5}));
    for (InstanceID id : {id2, id3, id4, id5})
        EXPECT_NE(Object::IDToPointer(id), nullptr);
}
