// The data-folder builder: a folder built into a temporary bundle is read back with the
// engine's own persistent manager, loading stages and scene loader; the options spoil what
// they name and nothing else; the program parses, reports and exits as documented.

#include <gtest/gtest.h>

#include <stdint.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <math.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/BuiltinResourceNames.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ResourceManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Renderers/LightmapSettings.h"
#include "Runtime/Core/Startup/EngineVersion.h"
#include "Runtime/Files/Archive/ArchiveStorageReader.h"
#include "Runtime/Mesh/Base/VertexChannels.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshFilter.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/Mesh/Sprite.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/GameManagers/GameManagerLoading.h"
#include "Runtime/Lighting/RenderSettings.h"
#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Serialize/SerializedFile.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/ShaderAuthoring/Builtin/BuiltinShaders.h"
#include "Runtime/Shaders/PictrixRuntimeShader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Camera/GraphicsSettings.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Renderers/Renderer.h"
#include "Runtime/Textures/Texture2D.h"
#include "Tools/DataFolderBuilder/ContentJson.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Tools/DataFolderBuilder/DataFolderBuilder.h"

namespace data_folder_builder_tests
{

namespace
{
    namespace fs = std::filesystem;

    // The built-in shaders written into the global assets (all but the default resources').
    size_t AssetFileShaderCount()
    {
        // A shader without a resource name belongs in globalgamemanagers.assets; one with a name
        // is stored among the default resources instead. Tests add this count to the PreloadData
        // and the scripts to get the expected number of objects, so a new built-in shader needs no
        // change there.
        size_t count = 0;
        for (int kind = 0; kind < shaderkit::kBuiltinShaderCount; ++kind)
            count += shaderkit::GetBuiltinShaderInfo(kind).resourceName == nullptr ? 1 : 0;
        return count;
    }

    // With the files of two further scenes and the resources (builds without them write none).
    const char* const kSerializedFiles[] = {"globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets",
                                            "level0", "sharedassets1.assets", "level1", "sharedassets2.assets", "level2",
                                            "resources.assets"};
    // Every entry of a full build.
    const char* const kEntries[] = {"globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets", "level0",
                                    "Managed", "morva default resources"};

    // The managers the player needs, at the local IDs it reads them from.
    struct ExpectedManager
    {
        // The ID inside globalgamemanagers, which is the manager's slot number plus one.
        int64_t localID;
        const char* className;
    };
    // Written out by hand so that a changed slot number is noticed; the loop over all slots in the
    // first test would move along with it. The ManagedManager at 6 and the ResourceManager are
    // looked up by tests of their own.
    const ExpectedManager kExpectedManagers[] = {
        {1, "PlayerSettings"},   {2, "InputManager"},     {3, "TagManager"},       {5, "ScriptMapper"},
        {7, "GraphicsSettings"}, {8, "TimeManager"},      {9, "DelayedCallManager"},
        {11, "BuildSettings"},   {12, "QualitySettings"}, {20, "RuntimeInitializeOnLoadManager"},
    };

    // Returns the raw bytes, and an empty string if the file cannot be opened. Callers that
    // compare contents therefore see a missing file as a difference from a non-empty one.
    std::string ReadWholeFile(const fs::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    // A fresh temporary bundle and a persistent manager of its own that maps the data
    // folder's names to the files, as the player's current directory does. Everything it
    // loaded is destroyed afterwards and the process's manager and manager slots restored.
    class DataFolderTest : public ::testing::Test
    {
    public:
        void SetUp() override
        {
            // Pending loads are finished before the managers are exchanged, so none of them
            // completes against the persistent manager of this test.
            GetPreloadManager().CompleteAll();
            // Loading managers from a built folder fills these slots for the whole process. Their
            // earlier contents are remembered here and put back in TearDown.
            for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
                m_PreviousSlots[slot] = GetGameManagerIfExists(slot);
            // Installs no manager and hands back the one that was there, which this fixture keeps
            // until the end of the test.
            m_PreviousManager = SetPersistentManagerForTests(nullptr);
            // Made with the kMemSerialization label, and TearDown has to release it with the same
            // one.
            m_Manager = MORVA_NEW(PathNamePersistentManager, kMemSerialization)(2);
            // Scene files take fresh reserved IDs: each test its own range.
            static int s_TestNumber = 0;
            ++s_TestNumber;
            // The first test starts at 421000000 and the second at 422000000, so each has a
            // million IDs before it reaches the next one's. An ID left over from one test does not
            // name an object of another.
            m_Manager->GetInstanceIDMap().SetHighestID(420000000 + 1000000 * s_TestNumber);
            m_Bundle = fs::temp_directory_path() /
                       ("morva_data_builder_" + std::to_string(getpid()) + "_" + std::to_string(s_TestNumber));
            // Clears what an earlier process with the same ID may have left under this name.
            fs::remove_all(m_Bundle);
            fs::create_directories(m_Bundle);
            m_Data = m_Bundle / "Data";
            // Code under test asks for plain names such as "level0"; the remap sends them to the
            // files of this bundle. The files need not exist yet, so this is done once, before any
            // build, and also names files that many builds do not write.
            for (const char* name : kSerializedFiles)
                m_Manager->SetPathRemap(core::string(name), core::string((m_Data / name).string().c_str()));
        }

        // The order matters: loads are finished, loaded objects destroyed while the manager that
        // lists them is still there, the slots restored, and only then is the manager deleted and
        // the former one put back. The files are closed last, before their folder is removed.
        void TearDown() override
        {
            GetPreloadManager().CompleteAll();
            for (const char* name : kSerializedFiles)
            {
                // The IDs are collected into a list first, because destroying objects while
                // walking the manager's own records would change them underneath the loop.
                dynamic_array<InstanceID> loaded(kMemTempAlloc);
                m_Manager->GetLoadedInstanceIDsAtPath(core::string(name), loaded);
                for (InstanceID id : loaded)
                    DestroyObjectImmediate(Object::IDToPointer(id), true);
            }
            // Done after the objects are destroyed, so a slot that pointed at a manager of this
            // test is overwritten with its earlier value.
            for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
                SetGameManager(slot, m_PreviousSlots[slot]);
            MORVA_DELETE(m_Manager, kMemSerialization);
            SetPersistentManagerForTests(m_PreviousManager);
            // The type conversions are registered anew once the earlier manager is installed
            // again; without an earlier manager there is nothing to register for.
            if (m_PreviousManager != nullptr)
                RegisterTypeConversions();
            // The reader keeps files open between reads. They are closed by their real path, not
            // by the short name, since the remap belonged to the manager that is gone.
            for (const char* name : kSerializedFiles)
                AsyncReadManager::CloseCachedFile(core::string((m_Data / name).string().c_str()));
            std::error_code ignored;
            fs::remove_all(m_Bundle, ignored);
        }

        // Builds into this test's bundle, by default with every part. The ASSERT leaves only this
        // helper, so after a failed build the calling test goes on and its own checks report the
        // missing files. It may be called repeatedly, and a later build replaces the earlier one.
        void Build(const DataFolderOptions& options = DataFolderOptions())
        {
            core::string error;
            ASSERT_TRUE(BuildDataFolder(m_Bundle.string().c_str(), options, error)) << error.c_str();
            // A successful build must not leave a message behind either.
            EXPECT_TRUE(error.empty());
        }

        // A build whose default resources are mapped where the player finds them, their rows
        // registered; the file's path (to close it after).
        std::string BuildWithDefaultResources()
        {
            // The default resources are not among kSerializedFiles, so TearDown neither destroys
            // their objects nor closes their file. A test that calls this has to end with
            // DestroyAllResources and CloseCachedFile on the returned path, in that order.
            Build();
            const std::string file = (m_Data / "morva default resources").string();
            m_Manager->SetPathRemap(core::string("library/morva default resources"), core::string(file.c_str()));
            // A missing resource manager is passed over here; the tests ask for it again and
            // assert that it exists.
            if (BuiltinResourceManager* resources = GetBuiltinResourceManager())
                resources->InitializeResources();
            return file;
        }

        // The build's scene by name (or, without one, by build index) loaded as the first
        // scene, through the build settings the build wrote; null when it is not found.
        MorvaScene* LoadBuiltScene(const char* name, int buildIndex = -1)
        {
            // Goes the way the player does: build settings, then file names, then the scene. With
            // a name the index stays -1; with an empty name the index decides, as in
            // LoadBuiltScene("", 0). The caller must finish with DestroyScenes, since this creates
            // the process's scene manager.
            BuildSettings* build = LoadAs<BuildSettings>("globalgamemanagers", 11);
            EXPECT_NE(build, nullptr);
            if (build == nullptr)
                return nullptr;
            // ResolveSceneFiles takes no settings as an argument, so the ones just read must be in
            // their slot before it is called.
            SetGameManager(kBuildSettingsSlot, build);
            ResolvedSceneFiles files;
            EXPECT_TRUE(ResolveSceneFiles(core::string(name), buildIndex, files)) << name;
            CreateSceneManager();
            return GetSceneManager().LoadSceneNow(files, kSceneLoadFirstScene);
        }

        // The file's objects: local ID -> class.
        std::map<int64_t, const TypeRecord*> ObjectsOf(const char* name)
        {
            // The manager fills two parallel arrays, where entry i of one belongs to entry i of
            // the other. The map orders them by local ID, so begin() is the lowest ID in the file
            // and rbegin() the highest.
            dynamic_array<int64_t> localIDs(kMemTempAlloc);
            dynamic_array<const TypeRecord*> classes(kMemTempAlloc);
            m_Manager->GetLoadableObjectsOfFile(core::string(name), localIDs, classes);
            std::map<int64_t, const TypeRecord*> out;
            for (size_t i = 0; i < localIDs.size(); ++i)
                out[localIDs[i]] = classes[i];
            return out;
        }

        // The object at the local ID, loaded on demand; null when the file has none.
        Object* Load(const char* name, int64_t localID)
        {
            // Two steps: the name and local ID are turned into the instance ID of this process,
            // and that ID loads the object if it is not in memory yet. Asking twice for the same
            // pair gives the same ID.
            return LoadObjectByInstanceID(m_Manager->GetInstanceIDFromPathAndPathID(core::string(name), localID));
        }
        template<class T>
        T* LoadAs(const char* name, int64_t localID)
        {
            // The class is checked before the cast, so null means either no object at this ID or
            // one of another class. The instantiations differ only in the class they ask for.
            Object* object = Load(name, localID);
            return object != nullptr && object->Is<T>() ? static_cast<T*>(object) : nullptr;
        }

        // Header: metadata size, file size, format version, data offset, all big-endian.
        uint32_t FormatVersionOf(const char* name)
        {
            // The version is the third 32-bit value, so it stands in bytes 8 to 11: 00 00 00 11 in
            // hexadecimal gives 17. The bytes are read as unsigned, since a signed char of 0x80 or
            // more would spread its sign over the sum. A file too short to have the field gives 0,
            // which fails each comparison with 17.
            const std::string bytes = ReadWholeFile(m_Data / name);
            if (bytes.size() < 12)
                return 0;
            const uint8_t* b = reinterpret_cast<const uint8_t*>(bytes.data()) + 8;
            return (uint32_t)b[0] << 24 | (uint32_t)b[1] << 16 | (uint32_t)b[2] << 8 | (uint32_t)b[3];
        }

        bool HasTypeTrees(const char* name)
        {
            // The pointer to the serialized file is used only between Lock and Unlock; what leaves
            // the block is a plain bool.
            m_Manager->Lock();
            SerializedFile* file = m_Manager->GetSerializedFile(core::string(name));
            const bool trees = file != nullptr && file->HasTypeTrees();
            m_Manager->Unlock();
            return trees;
        }

        std::set<std::string> Entries() const
        {
            // Names directly in the Data folder, files and folders alike, so "Managed" counts as
            // one entry whatever it contains. A folder that cannot be opened gives an empty set
            // instead of an exception.
            std::set<std::string> out;
            std::error_code ignored;
            for (const fs::directory_entry& entry : fs::directory_iterator(m_Data, ignored))
                out.insert(entry.path().filename().string());
            return out;
        }

        fs::path MetadataPath() const { return m_Data / "Managed" / kQuoraxMetadataFileName; }

        // The engine's two loading stages over the folder, as the player runs them.
        std::string LoadFirstStage()
        {
            // The manager types have to be set up before anything is loaded into them. The result
            // is the loader's error text, copied into a std::string, and empty when the stage
            // succeeded.
            InitializeGameManagerTypes();
            return LoadGlobalGameManagers(core::string("globalgamemanagers")).c_str();
        }
        std::string LoadGraphicsStage()
        {
            // The second stage also takes the assets file. Like the first, it answers with an
            // empty text on success, so a test can compare the exact message.
            InitializeGameManagerTypes();
            return LoadGlobalGameManagerAssets(core::string("globalgamemanagers"),
                                               core::string("globalgamemanagers.assets"), ~0u)
                .c_str();
        }

        fs::path m_Bundle;
        fs::path m_Data;
        // Owned by the fixture and deleted in TearDown. The previous manager and the slots below
        // are only kept for putting back.
        PersistentManager* m_Manager = nullptr;
        PersistentManager* m_PreviousManager = nullptr;
        GameManager* m_PreviousSlots[kGameManagerSlotCount] = {};
    };

    // Walks the scene's linked list of roots from the front, so the names come in scene order and
    // a comparison also checks where a new root was inserted.
    std::vector<std::string> RootNames(MorvaScene& scene)
    {
        std::vector<std::string> out;
        for (TransformSceneRootNode* node = scene.GetRoots().front(); node != nullptr; node = scene.GetRoots().next(*node))
            out.push_back(node->GetOwner()->GetGameObjectPtr()->GetName());
        return out;
    }

    // Every scene and level manager the scene manager made goes with it.
    void DestroyScenes()
    {
        // Every test that creates the scene manager calls this before TearDown, while the
        // persistent manager its objects came from is still installed. Unfinished loads are
        // completed first, so none adds objects to a scene being taken down.
        GetPreloadManager().CompleteAll();
        RuntimeSceneManager& manager = GetSceneManager();
        manager.GetDontDestroyOnLoadScene().DestroyRoots();
        // Takes the scene at index 0 each time, because removing one moves the others up. The loop
        // ends since each pass removes a scene. Its root objects go before its level managers.
        while (manager.GetSceneCount() > 0)
        {
            MorvaScene* scene = manager.GetSceneAt(0);
            scene->DestroyRoots();
            scene->DestroyLevelManagers();
            manager.RemoveScene(scene);
        }
        DestroySceneManager();
        // Level managers that belonged to no scene in the loop are found by type and destroyed
        // here. The list is filled before the first one is destroyed, so the search does not run
        // over changing data.
        dynamic_array<Object*> levelManagers(kMemTempAlloc);
        Object::FindObjectsOfType(TypeOf<LevelGameManager>(), levelManagers);
        for (Object* object : levelManagers)
            DestroyObjectImmediate(object, true);
    }
}

// [SECTION] A full build
TEST_F(DataFolderTest, GlobalGameManagersHoldEveryBuiltManagerAtItsSlot)
{
    // Checked from two sides: a fixed list of managers the player needs, and then every global
    // slot against the type registry, so that neither a missing nor a surplus object goes
    // unnoticed.
    Build();
    EXPECT_EQ(FormatVersionOf("globalgamemanagers"), 17u);
    EXPECT_TRUE(HasTypeTrees("globalgamemanagers"));

    const std::map<int64_t, const TypeRecord*> objects = ObjectsOf("globalgamemanagers");
    for (const ExpectedManager& expected : kExpectedManagers)
    {
        auto found = objects.find(expected.localID);
        ASSERT_NE(found, objects.end()) << expected.className;
        EXPECT_STREQ(found->second->className, expected.className);
    }
    // Beyond those, exactly the global slots whose class the build makes, each at slot + 1.
    size_t made = 0;
    // For each slot the file must hold an object exactly when its class can be created, which
    // means that the registry knows the name and has a factory for it. Slot 10, for example, is
    // BuildSettings and is looked up at ID 11.
    for (int slot = 0; slot < kGlobalGameManagerSlotCount; ++slot)
    {
        const TypeRecord* type = GetTypeRegistry().FindTypeByName(GetGameManagerSlotClassName(slot));
        const bool buildable = type != nullptr && type->factory != nullptr;
        auto found = objects.find(slot + 1);
        EXPECT_EQ(found != objects.end(), buildable) << GetGameManagerSlotClassName(slot);
        if (buildable && found != objects.end())
        {
            EXPECT_EQ(found->second, type);
            ++made;
        }
    }
    // Every object counted above sits at its own slot's ID. If the file has no more objects than
    // that, nothing stands at an ID that belongs to no slot.
    EXPECT_EQ(objects.size(), made);
}

TEST_F(DataFolderTest, TheScriptingManagerNamesTheAssemblies)
{
    // By default every image of the registry but the class library's.
    const std::vector<core::string> defaults = DataFolderOptions::DefaultAssemblyNames();
    // Together with the next check this settles the list: one name fewer than there are images,
    // and the class library's not among them.
    for (const core::string& name : defaults)
        EXPECT_STRNE(name.c_str(), "mscorlib.dll");
    EXPECT_EQ(defaults.size(), (size_t)QuoraxImageCount() - 1);
    EXPECT_EQ(DataFolderOptions().m_AssemblyNames, defaults);

    DataFolderOptions options;
    // The empty name in the middle is deliberate. The list must come back with the same entries at
    // the same positions, so an empty one is neither dropped nor closed up.
    options.m_AssemblyNames = {core::string("MorvaEngine.dll"), core::string(""), core::string("Game.dll")};
    Build(options);
    EXPECT_STREQ(ObjectsOf("globalgamemanagers")[6]->className, "ManagedManager");
    ManagedManager* manager = LoadAs<ManagedManager>("globalgamemanagers", 6);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->GetAssemblyNames(), options.m_AssemblyNames);
    // Loading the object is enough to make it the process's scripting manager; the test does not
    // set any slot itself.
    EXPECT_EQ(GetManagedManagerIfExists(), manager);
}

TEST_F(DataFolderTest, ManagersCarryTheirSettings)
{
    Build();
    // Read by local ID, as the player does, and not searched for by class. ASSERT guards each of
    // these loads, because the pointer is used on the next line.
    PlayerSettings* player = LoadAs<PlayerSettings>("globalgamemanagers", 1);
    ASSERT_NE(player, nullptr);
    EXPECT_FALSE(player->m_SplashScreen.GetShowSplashScreen());

    BuildSettings* build = LoadAs<BuildSettings>("globalgamemanagers", 11);
    ASSERT_NE(build, nullptr);
    // A build without further scenes lists only the first one. Its place in this list is its build
    // index, from which the file name "level0" follows.
    ASSERT_EQ(build->scenes.size(), 1u);
    EXPECT_STREQ(build->scenes[0].c_str(), "Assets/Scenes/Main.morva");
    EXPECT_STREQ(build->m_Version.c_str(), kEngineReleaseString);
    EXPECT_STREQ(build->GetLevelName(0).c_str(), "level0");

    InputManager* input = LoadAs<InputManager>("globalgamemanagers", 2);
    ASSERT_NE(input, nullptr);
    // Collected in a set, so an axis that occurs more than once in the settings still counts as 1.
    std::set<std::string> axes;
    for (const InputAxis& axis : input->GetAxes())
        axes.insert(axis.GetName().c_str());
    EXPECT_EQ(axes.count("Horizontal"), 1u);
    EXPECT_EQ(axes.count("Fire1"), 1u);

    // Cameras that take the tier's path render forward (the reset's vertex-lit path draws
    // only vertex-lit passes).
    GraphicsSettings* graphics = LoadAs<GraphicsSettings>("globalgamemanagers", 7);
    ASSERT_NE(graphics, nullptr);
    // Each tier is checked, since the tier in use depends on the device and one left at another
    // value would show only there. Here 1 is the forward path.
    for (int tier = 0; tier < GraphicsSettings::kTierCount; ++tier)
        EXPECT_EQ(graphics->GetTierSettings(tier).renderingPath, 1) << tier;
}

// The counterpart of ManagersCarryTheirSettings, which finds the splash screen off in a default
// build.
TEST_F(DataFolderTest, TheSplashOptionTurnsTheSplashAndItsEngineLogoOn)
{
    DataFolderOptions options;
    options.splash = true;
    Build(options);
    PlayerSettings* player = LoadAs<PlayerSettings>("globalgamemanagers", 1);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->m_SplashScreen.GetShowSplashScreen());
    EXPECT_TRUE(player->m_SplashScreen.m_ShowMorvaSplashLogo);
}

TEST_F(DataFolderTest, TheDefaultResourcesHoldTheSplashLogoTextureAndSprite)
{
    Build();
    const char* const path = "library/morva default resources";
    const std::string file = (m_Data / "morva default resources").string();
    // Only this one path is mapped and the resource manager is not involved: objects are addressed
    // by their IDs in the file. The file is therefore outside what TearDown handles, and the test
    // cleans up after itself at the end.
    m_Manager->SetPathRemap(core::string(path), core::string(file.c_str()));
    // The class is read from the file's table before the object is loaded, so a wrong entry shows
    // up as such and not just as a null from LoadAs.
    EXPECT_EQ(ObjectsOf(path)[10403], TypeOf<Texture2D>());
    Texture2D* logo = LoadAs<Texture2D>(path, 10403);
    ASSERT_NE(logo, nullptr);
    EXPECT_STREQ(logo->GetName(), "MorvaSplash-cube.png");
    ASSERT_NE(logo->GetPixelData(), nullptr);
    EXPECT_EQ(logo->GetDataWidth(), 128);
    EXPECT_EQ(logo->GetDataHeight(), 128);
    // A cube on a clear ground: the corners are clear, the centre is drawn.
    const uint8_t* pixels = logo->GetPixelData()->GetData();
    // Four bytes make a texel and alpha is the fourth, so index 3 is the alpha of the first texel
    // in the data, a corner.
    EXPECT_EQ(pixels[3], 0);
    // The alpha of texel (64, 64) in rows of 128: 4 * (64 * 128 + 64) + 3 = 33027.
    EXPECT_EQ(pixels[4 * (64 * 128 + 64) + 3], 255);
    // Its sprite covers the whole texture.
    EXPECT_EQ(ObjectsOf(path)[10404], TypeOf<Sprite>());
    Sprite* sprite = LoadAs<Sprite>(path, 10404);
    ASSERT_NE(sprite, nullptr);
    EXPECT_STREQ(sprite->GetName(), "MorvaSplash-cube.png");
    // The same pointer, not merely an equal name: the sprite's reference has to lead to the
    // texture object already in memory.
    EXPECT_EQ(sprite->GetRenderData().GetTexture(), logo);
    EXPECT_EQ(sprite->GetRect().width, 128.0f);
    EXPECT_EQ(sprite->GetRenderData().textureRect.height, 128.0f);
    // Two triangles, which make one rectangle over the texture.
    EXPECT_EQ(sprite->GetRenderData().GetMeshData().GetIndexCount(), 6u);
    // The sprite goes first, as it refers to the texture. The file is closed only after both are
    // gone and before TearDown deletes it.
    DestroyObjectImmediate(sprite, true);
    DestroyObjectImmediate(logo, true);
    AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
}

TEST_F(DataFolderTest, TheDefaultResourcesHoldTheSoftSpotCookieWhereTheEngineLooks)
{
    const std::string file = BuildWithDefaultResources();
    BuiltinResourceManager* resources = GetBuiltinResourceManager();
    ASSERT_NE(resources, nullptr);
    // Asked for by class and name through the resource manager, not by an ID. The cast relies on
    // the class given in the request.
    auto* cookie = static_cast<Texture2D*>(resources->GetResource(TypeOf<Texture2D>(), "Soft.psd"));
    ASSERT_NE(cookie, nullptr);
    ASSERT_NE(cookie->GetPixelData(), nullptr);
    ASSERT_EQ(cookie->GetDataWidth(), 32);
    ASSERT_EQ(cookie->GetDataHeight(), 32);
    const uint8_t* pixels = cookie->GetPixelData()->GetData();
    // Alpha of one texel in rows of 32, four bytes each: (16, 16) is byte 4 * 528 + 3 = 2115.
    auto alpha = [pixels](int x, int y) { return (int)pixels[4 * (y * 32 + x) + 3]; };
    // Opaque-white centre, clear corners, a rim all but clear (its texel centres lie just
    // inside the circle), a fall that never rises outwards.
    EXPECT_GE(alpha(16, 16), 250);
    EXPECT_EQ(pixels[4 * (16 * 32 + 16)], 255);
    EXPECT_EQ(alpha(0, 0), 0);
    // The first texel of the row has its centre about 15.51 texels from the middle of the 32 x 32
    // image, just under the radius of 16. It may thus keep a trace of alpha, and up to 2 is
    // accepted instead of exactly 0.
    EXPECT_LE(alpha(0, 16), 2);
    EXPECT_LE(alpha(31, 16), 2);
    // Compares each texel of row 16 with its inner neighbour from the middle to the right edge.
    // Equal values are allowed, a rise is not.
    for (int x = 17; x < 32; ++x)
        EXPECT_LE(alpha(x, 16), alpha(x - 1, 16)) << x;
    // A texel about halfway out must be partly transparent, which tells a soft falloff from a disc
    // with a hard edge.
    EXPECT_GT(alpha(24, 16), 0);
    EXPECT_LT(alpha(24, 16), 255);
    // The resources are destroyed while their file is still available, then the file is closed
    // under its real path. TearDown does neither for the default resources.
    resources->DestroyAllResources();
    AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
}

TEST_F(DataFolderTest, BothLoadingStagesAcceptTheManagers)
{
    Build();
    // An empty text means success, so a failing stage shows its message in the comparison. The
    // first stage runs before the second, as in the player.
    EXPECT_EQ(LoadFirstStage(), "");
    EXPECT_NE(GetGameManagerIfExists(kInputManagerSlot), nullptr);
    EXPECT_NE(GetGameManagerIfExists(kRuntimeInitializeOnLoadManagerSlot), nullptr);
    // The managers of tags, time and delayed calls are looked for after this stage, once both
    // files have been read.
    EXPECT_EQ(LoadGraphicsStage(), "");
    EXPECT_NE(GetGameManagerIfExists(kTagManagerSlot), nullptr);
    EXPECT_NE(GetGameManagerIfExists(kTimeManagerSlot), nullptr);
    EXPECT_NE(GetGameManagerIfExists(kDelayedCallManagerSlot), nullptr);
}

TEST_F(DataFolderTest, EachAssetFileHoldsItsPreloadDataAndTheGlobalOneTheBuiltinShaders)
{
    Build();
    // The two asset files have the same form and differ only in the shaders, so one loop checks
    // both with the file's name in any failure.
    for (const char* name : {"globalgamemanagers.assets", "sharedassets0.assets"})
    {
        SCOPED_TRACE(name);
        EXPECT_EQ(FormatVersionOf(name), 17u);
        EXPECT_TRUE(HasTypeTrees(name));
        const std::map<int64_t, const TypeRecord*> objects = ObjectsOf(name);
        const bool global = strcmp(name, "globalgamemanagers.assets") == 0;
        // PreloadData alone in the shared assets, and PreloadData plus the shaders in the global
        // file. Later lines rely on at least one object, since they read the first entry.
        ASSERT_EQ(objects.size(), global ? 1 + AssetFileShaderCount() : 1u);
        // The map is ordered, so its first entry is the lowest local ID. PreloadData has to be
        // that object, and the loop below expects a shader at each other ID.
        EXPECT_EQ(objects.begin()->first, 1);
        for (const auto& [localID, type] : objects)
        {
            if (localID != 1)
            {
                EXPECT_EQ(type, TypeOf<Shader>()) << localID;
            }
        }
        PreloadData* preload = LoadAs<PreloadData>(name, 1);
        ASSERT_NE(preload, nullptr);
        EXPECT_TRUE(preload->m_Assets.empty());
    }
}

TEST_F(DataFolderTest, TheBuiltinShadersAreFoundWhereTheEngineLooks)
{
    Build();
    // The error and clear shaders at their rows of the default resources, by the path the
    // player maps to the file.
    const char* const path = "library/morva default resources";
    const std::string file = (m_Data / "morva default resources").string();
    m_Manager->SetPathRemap(core::string(path), core::string(file.c_str()));
    // The IDs are the rows under which the engine asks for these two shaders, so a shader at
    // another ID would not be found even though the file contains it.
    const struct { int64_t localID; const char* name; } resources[] = {{17, "Hidden/InternalErrorShader"},
                                                                      {68, "Hidden/InternalClear"}};
    for (const auto& resource : resources)
    {
        Shader* shader = LoadAs<Shader>(path, resource.localID);
        ASSERT_NE(shader, nullptr) << resource.name;
        // The test wakes the shader itself and then asks whether it is supported; the same order
        // is kept for each shader below.
        shader->AwakeAfterLoad(0);
        EXPECT_STREQ(shader->GetName(), resource.name);
        EXPECT_TRUE(shader->IsSupported()) << resource.name;
        // Objects of the default resources are not in TearDown's lists, so they are destroyed here
        // and the file is closed after the loop.
        DestroyObjectImmediate(shader, true);
    }
    AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
    // The others through the shader name registry of slot 4.
    ScriptMapper* mapper = LoadAs<ScriptMapper>("globalgamemanagers", kScriptMapperSlot + 1);
    ASSERT_NE(mapper, nullptr);
    for (const char* name : {"Hidden/BlitCopy", "Hidden/Internal-GUITexture", "Hidden/Internal-StencilWrite", "Standard",
                             "UI/Default", "UI/DefaultETC1", "Hidden/BlitCopyDepth", "Hidden/VR/BlitCopyFromTexArray",
                             "Hidden/VR/Internal-VRDistortion", "Hidden/Internal-GUITextureClip",
                             "Hidden/Internal-GUITextureClipText", "Diffuse",
                             "Hidden/TerrainEngine/Splatmap/Specular-Base", "Hidden/VideoDecode"})
    {
        // The lookup by name must give a loaded shader. A name missing from the registry gives
        // null and stops the test with that name.
        Shader* shader = mapper->FindShader(core::string(name));
        ASSERT_NE(shader, nullptr) << name;
        shader->AwakeAfterLoad(0);
        EXPECT_TRUE(shader->IsSupported()) << name;
    }
    // The terrain's first splat passes find their add and base-map passes as dependencies,
    // through the registry in its slot (as the player has it; the fixture puts the slots back).
    SetGameManager(kScriptMapperSlot, mapper);
    // Each row names a first pass and the two shaders it depends on. Standard and Diffuse share
    // "Diffuse" as their base map, while Specular has one of its own.
    const struct { const char* first; const char* addPass; const char* baseMap; } terrain[] = {
        {"Nature/Terrain/Standard", "Hidden/TerrainEngine/Splatmap/Standard-AddPass", "Diffuse"},
        {"Nature/Terrain/Diffuse", "Hidden/TerrainEngine/Splatmap/Diffuse-AddPass", "Diffuse"},
        {"Nature/Terrain/Specular", "Hidden/TerrainEngine/Splatmap/Specular-AddPass",
         "Hidden/TerrainEngine/Splatmap/Specular-Base"}};
    for (const auto& set : terrain)
    {
        Shader* first = mapper->FindShader(core::string(set.first));
        Shader* addPass = mapper->FindShader(core::string(set.addPass));
        ASSERT_NE(first, nullptr) << set.first;
        ASSERT_NE(addPass, nullptr) << set.addPass;
        // The add pass is awake before the shader that depends on it, and the registry already
        // stands in its slot. The dependencies are then compared as pointers with what the
        // registry returns for the same names.
        addPass->AwakeAfterLoad(0);
        first->AwakeAfterLoad(0);
        EXPECT_TRUE(first->IsSupported()) << set.first;
        EXPECT_TRUE(addPass->IsSupported()) << set.addPass;
        EXPECT_EQ(first->FindDependency(core::string("AddPassShader")), addPass) << set.first;
        EXPECT_EQ(first->FindDependency(core::string("BaseMapShader")), mapper->FindShader(core::string(set.baseMap)))
            << set.first;
    }
}

TEST_F(DataFolderTest, TheGraphicsSettingsDrawTheDeferredPathAndMotionVectorsWithTheBuiltinShaders)
{
    Build();
    GraphicsSettings* graphics = LoadAs<GraphicsSettings>("globalgamemanagers", kGraphicsSettingsSlot + 1);
    ASSERT_NE(graphics, nullptr);
    const struct { int kind; const char* name; } expected[] = {
        {kBuiltinShaderDeferred, "Hidden/Internal-DeferredShading"},
        {kBuiltinShaderDeferredReflections, "Hidden/Internal-DeferredReflections"},
        {kBuiltinShaderMotionVectors, "Hidden/Internal-MotionVectors"}};
    for (const auto& e : expected)
    {
        // Get() follows the stored reference from the settings in one file to the shader in
        // another. A null here means the reference leads nowhere, and the name then shows that it
        // leads to the right shader.
        Shader* shader = graphics->GetBuiltinShaderSettings(e.kind).m_Shader.Get();
        ASSERT_NE(shader, nullptr) << e.name;
        EXPECT_STREQ(shader->GetName(), e.name);
    }
    ScriptMapper* mapper = LoadAs<ScriptMapper>("globalgamemanagers", kScriptMapperSlot + 1);
    ASSERT_NE(mapper, nullptr);
    // This shader has no entry in the table above; it is only reached through its name, so the
    // registry must list it.
    EXPECT_NE(mapper->FindShader(core::string("Hidden/Internal-CombineDepthNormals")), nullptr)
        << "found by name, as the depth-normals combination looks it up";
}

TEST_F(DataFolderTest, TheErrorShaderComesFromTheBuiltinResourcesAndGivesTheDefaultRuntimeShader)
{
    const std::string file = BuildWithDefaultResources();
    BuiltinResourceManager* resources = GetBuiltinResourceManager();
    ASSERT_NE(resources, nullptr);

    Shader* error = GetErrorShader();
    // The first call has to find the shader in the default resources, which
    // BuildWithDefaultResources has mapped. The second call must give the same object.
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(GetErrorShader(), error) << "cached";
    EXPECT_STREQ(error->GetName(), "Hidden/InternalErrorShader");
    Pictrix::RuntimeShader* runtime = GetDefaultRuntimeShader();
    ASSERT_NE(runtime, nullptr);
    // Getting the error shader also settles the process-wide default: its runtime shader is the
    // one other shaders fall back to.
    EXPECT_EQ(error->GetRuntimeShader(), runtime);
    // The same shader loaded straight from the file in
    // TheBuiltinShadersAreFoundWhereTheEngineLooks counts as supported. Once its runtime shader is
    // the default one, the answer is false.
    EXPECT_FALSE(error->IsSupported()) << "the error shader is the default itself";
    Shader* clear = GetClearShader();
    ASSERT_NE(clear, nullptr);
    // The number of passes tells that the real clear shader was built and not replaced by a
    // fallback.
    EXPECT_EQ(clear->GetRuntimeShader()->GetActiveSubShader()->passCount, 8);

    // Destroyed, the error shader leaves the cache (the next call asks the resources again,
    // which do not bring a destroyed object back); the default it gave stays.
    DestroyObjectImmediate(error, true);
    // Null shows that the cached pointer was dropped with the object. The next line shows that the
    // default runtime shader does not depend on the error shader still existing.
    EXPECT_EQ(GetErrorShader(), nullptr);
    EXPECT_EQ(GetDefaultRuntimeShader(), runtime);

    // A shader drawing with the default lets go of it when the default is released.
    Shader* unbuilt = MORVA_NEW(Shader, kMemShader)(kMemShader, kCreateObjectDefault);
    // Created by hand and not read from a file, so it has no instance ID until one is assigned.
    // Nothing was ever built for it, and it therefore draws with the default.
    unbuilt->AssignNewInstanceID();
    EXPECT_EQ(unbuilt->GetRuntimeShader(), runtime);
    resources->DestroyAllResources();
    // Released while the unbuilt shader is still alive, which is the point: its pointer must
    // become null instead of referring to freed memory. Only then is the shader itself destroyed.
    ReleaseDefaultRuntimeShader();
    EXPECT_EQ(unbuilt->GetRuntimeShader(), nullptr);
    DestroyObjectImmediate(unbuilt, true);
    AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
}

TEST_F(DataFolderTest, TheBuiltinFontComesFromTheBuiltinResourcesWithItsMaterialAndTexture)
{
    const std::string file = BuildWithDefaultResources();
    BuiltinResourceManager* resources = GetBuiltinResourceManager();
    ASSERT_NE(resources, nullptr);

    // The same resource name is asked for three times with different classes and gives three
    // objects: a resource is found by class and name together. The shader has a name of its own.
    auto* font = static_cast<TextRendering::Font*>(resources->GetResource(TypeOf<TextRendering::Font>(), kBuiltinFontResourceName));
    auto* material = static_cast<Material*>(resources->GetResource(TypeOf<Material>(), kBuiltinFontResourceName));
    auto* texture = static_cast<Texture2D*>(resources->GetResource(TypeOf<Texture2D>(), kBuiltinFontResourceName));
    auto* shader = static_cast<Shader*>(resources->GetResource(TypeOf<Shader>(), "Font.shader"));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(material, nullptr);
    ASSERT_NE(texture, nullptr);
    ASSERT_NE(shader, nullptr);
    EXPECT_STREQ(shader->GetName(), "Hidden/Internal-Font");
    // The material is compared by the ID it stores, the texture and the font's material by
    // pointer. All must be the objects the resource manager handed out, not copies.
    EXPECT_EQ(material->GetShaderInstanceID(), shader->GetInstanceID());
    EXPECT_EQ(material->GetTexture(PropertyNameToIndex("_MainTex")), texture);
    EXPECT_EQ(font->m_DefaultMaterial.Get(), material);
    EXPECT_EQ(font->GetImpl().GetTexture(), texture);
    EXPECT_EQ(texture->GetTextureFormat(), kTexFormatAlpha8);

    // Dynamic, over the embedded face (whose family joins the names at awake), sized as stored.
    TextRendering::FontImpl& impl = font->GetImpl();
    // A dynamic font draws its glyphs into the texture when they are needed, so the checks of
    // glyphs below first have to request some text.
    EXPECT_TRUE(impl.IsDynamic());
    EXPECT_EQ(font->m_FontSize, 16);
    ASSERT_FALSE(impl.m_FontNames.empty());
    EXPECT_STREQ(impl.m_FontNames.back().c_str(), "Arial");
    // A lower bound only: it shows that a whole font file is embedded without fixing its exact
    // size.
    EXPECT_GT(impl.m_FontData.size(), 100000u);
    EXPECT_GT(impl.m_Ascent, 0.0f) << "metrics from the embedded face";
    const char16_t text[] = u"Ag";
    // The glyphs must be cached before FindCharacter can return one. Both calls pass 0 for size
    // and style and the scale 1, so they ask for the same variant; the 2 is the length of "Ag".
    ASSERT_TRUE(impl.CacheFontForText(text, 2, 0, 0, nullptr, 0, 1.0f));
    const TextRendering::CharacterInfo* glyph = impl.FindCharacter('A', 0, 0, 1.0f);
    ASSERT_NE(glyph, nullptr);
    EXPECT_GT(glyph->advance, 5.0f);
    EXPECT_GT(glyph->vert.width, 0.0f);
    // Checked after the caching, since it is the cache that gives the texture its size.
    EXPECT_EQ(texture->GetDataWidth(), 256) << "the cache sized the texture for 16 px";

    resources->DestroyAllResources();
    AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
}

TEST_F(DataFolderTest, TheDefaultGUISkinIsAScriptObjectOfTheSkinClassAndFontMatIsTheFontsMaterial)
{
    const std::string file = BuildWithDefaultResources();
    BuiltinResourceManager* resources = GetBuiltinResourceManager();
    ASSERT_NE(resources, nullptr);
    // The skin is a script object without a game object. No managed runtime is needed, because
    // only the stored references are examined.
    auto* skin = static_cast<ManagedBehaviour*>(resources->GetResource(TypeOf<ManagedBehaviour>(), "GameSkin/GameSkin.guiskin"));
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->GetGameObjectPtr(), nullptr) << "a script object";
    auto* script = static_cast<ManagedScript*>(resources->GetResource(TypeOf<ManagedScript>(), "GUISkin"));
    ASSERT_NE(script, nullptr);
    // The link from the skin to its class is an instance ID, which must be that of the script
    // resource found under the class's name.
    EXPECT_EQ(skin->GetScriptID(), script->GetInstanceID());
    EXPECT_EQ(script->GetClassName(), "GUISkin");
    EXPECT_EQ(script->GetNamespace(), "MorvaEngine");
    EXPECT_EQ(script->GetAssemblyName(), "MorvaEngine.dll");
    // Two names for one material: both lookups must lead to the same object.
    EXPECT_EQ(resources->GetResource(TypeOf<Material>(), "Font.mat"), resources->GetResource(TypeOf<Material>(), "Arial.ttf"));
    // As in the other tests with default resources, objects first and then the file.
    resources->DestroyAllResources();
    AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
}

TEST_F(DataFolderTest, TheLevelLoadsAsTheFirstScene)
{
    Build();
    EXPECT_EQ(FormatVersionOf("level0"), 17u);
    EXPECT_TRUE(HasTypeTrees("level0"));
    BuildSettings* build = LoadAs<BuildSettings>("globalgamemanagers", 11);
    ASSERT_NE(build, nullptr);
    // Both lookups below read the build settings from their slot, so the loaded object is placed
    // there first.
    SetGameManager(kBuildSettingsSlot, build);

    ResolvedSceneFiles byName;
    // The scene is found by its short name with the index -1, and below by index 0 with an empty
    // name. Both ways must lead to the same level.
    ASSERT_TRUE(ResolveSceneFiles(core::string("Main"), -1, byName));
    EXPECT_EQ(byName.buildIndex, 0);
    ResolvedSceneFiles files;
    ASSERT_TRUE(ResolveSceneFiles(core::string(), 0, files));
    EXPECT_STREQ(files.levelFilePath.c_str(), "level0");
    EXPECT_STREQ(files.sharedAssetsPath.c_str(), "sharedassets0.assets");

    CreateSceneManager();
    // Loading as the first scene also has to make it the active one, which is checked next.
    MorvaScene* scene = GetSceneManager().LoadSceneNow(files, kSceneLoadFirstScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadState(), kSceneLoaded);
    EXPECT_EQ(GetSceneManager().GetActiveScene(), scene);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Main", "Canvas"}));

    Transform* hand = Transform::FindFromRoots("Main/Arm/Hand");
    ASSERT_NE(hand, nullptr);
    // The type record is the exact class. A cast would not tell the two apart, because a
    // RectTransform is also a Transform; Hand must be a plain one and Panel under Canvas must not.
    EXPECT_EQ(hand->GetTypeRecord(), TypeOf<Transform>());
    EXPECT_EQ(hand->GetChildrenCount(), 0);
    ASSERT_NE(hand->GetParent(), nullptr);
    EXPECT_EQ(hand->GetParent()->GetTypeRecord(), TypeOf<Transform>());
    EXPECT_EQ(hand->GetRoot().GetTypeRecord(), TypeOf<Transform>());
    Transform* panel = Transform::FindFromRoots("Canvas/Panel");
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->GetTypeRecord(), TypeOf<UI::RectTransform>());
    EXPECT_EQ(panel->GetRoot().GetTypeRecord(), TypeOf<UI::RectTransform>());
    EXPECT_TRUE(panel->GetGameObjectPtr()->IsActiveInHierarchy());

    // The level's own RenderSettings is the scene's, not one made for a level without.
    dynamic_array<Object*> renderSettings(kMemTempAlloc);
    Object::FindObjectsOfType(TypeOf<RenderSettings>(), renderSettings);
    // Counted over all objects of the process: a second one would mean that the loader made its
    // own although the level file brought one.
    EXPECT_EQ(renderSettings.size(), 1u);
    ASSERT_NE(scene->GetLevelManager(kRenderSettingsSlot), nullptr);
    // The scene's object must also be the one in the process-wide slot, since that is where other
    // code asks for render settings.
    EXPECT_EQ(GetGameManagerIfExists(kRenderSettingsSlot), scene->GetLevelManager(kRenderSettingsSlot));

    DestroyScenes();
}

// [SECTION] Scripts (this process has no managed runtime: references only, no instances)
TEST_F(DataFolderTest, ScriptAssetsAreListedAndScriptComponentsReferToThem)
{
    DataFolderOptions options;
    // A script's position in this list is the number by which components refer to it: Mover is 0
    // and Early is 1. The last value is the execution order.
    options.m_Scripts.push_back(DataFolderScript{"Mover", "Game", "Assembly-CSharp.dll", 0});
    options.m_Scripts.push_back(DataFolderScript{"Early", "", "Assembly-CSharp.dll", -100});
    DataFolderScriptComponent onArm;
    onArm.gameObject = "Main/Arm";
    // Early, on an object that the built-in scene already has. "Scripted" below exists nowhere
    // yet, so the build has to make it.
    onArm.script = 1;
    DataFolderScriptComponent first;
    first.gameObject = "Scripted";
    // Copied from the component before it, so both are on "Scripted"; only the script and the
    // enabled state are changed.
    DataFolderScriptComponent second = first;
    second.script = 1;
    second.enabled = false;
    options.m_ScriptComponents = {onArm, first, second};
    // Switches off the game object, which is separate from the disabled state of its second
    // component. Both are checked after loading.
    options.m_InactiveGameObjects.push_back(core::string("Scripted"));
    Build(options);

    // The global assets: the PreloadData, then the scripts in their order, then the shaders.
    const std::map<int64_t, const TypeRecord*> assets = ObjectsOf("globalgamemanagers.assets");
    // The 3 stands for PreloadData and two scripts. Script i has the local ID i + 2, so Mover is
    // at 2 and Early at 3, and the shaders follow.
    ASSERT_EQ(assets.size(), 3 + AssetFileShaderCount());
    EXPECT_EQ(assets.rbegin()->second, TypeOf<Shader>());
    ManagedScript* mover = LoadAs<ManagedScript>("globalgamemanagers.assets", 2);
    ManagedScript* early = LoadAs<ManagedScript>("globalgamemanagers.assets", 3);
    ASSERT_NE(mover, nullptr);
    ASSERT_NE(early, nullptr);
    // The full name joins namespace and class with a dot. Early has no namespace, and its
    // execution order is the value that sets it apart here.
    EXPECT_EQ(mover->GetScriptFullClassName(), core::string("Game.Mover"));
    EXPECT_STREQ(mover->GetName(), "Mover");
    EXPECT_EQ(mover->GetAssemblyName(), core::string("Assembly-CSharp.dll"));
    EXPECT_EQ(early->GetExecutionOrder(), -100);

    // The scripting manager lists them.
    ManagedManager* manager = LoadAs<ManagedManager>("globalgamemanagers", 6);
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->GetScripts().size(), 2u);
    // The manager's list must follow the order of the options and refer to the very objects in the
    // assets file, hence the comparison by instance ID.
    EXPECT_EQ(manager->GetScripts()[0].GetInstanceID(), mover->GetInstanceID());
    EXPECT_EQ(manager->GetScripts()[1].GetInstanceID(), early->GetInstanceID());

    // The level: the new root after the built-in ones, every component with its script.
    MorvaScene* scene = LoadBuiltScene("", 0);
    // An empty name with index 0 selects the scene by its place in the build settings.
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Main", "Canvas", "Scripted"}));
    Transform* arm = Transform::FindFromRoots("Main/Arm");
    ASSERT_NE(arm, nullptr);
    ManagedBehaviour* armScript = arm->GetGameObjectPtr()->QueryComponent<ManagedBehaviour>();
    ASSERT_NE(armScript, nullptr);
    // The component stores the ID of its script. With no managed runtime no instance exists, so
    // this reference is all that can be checked.
    EXPECT_EQ(armScript->GetScriptID(), early->GetInstanceID());
    GameObject* scripted = nullptr;
    // The roots are walked directly, and each is compared by name whether it is active or not; the
    // one wanted here is inactive.
    for (TransformSceneRootNode* node = scene->GetRoots().front(); node != nullptr; node = scene->GetRoots().next(*node))
        if (strcmp(node->GetOwner()->GetGameObjectPtr()->GetName(), "Scripted") == 0)
            scripted = node->GetOwner()->GetGameObjectPtr();
    ASSERT_NE(scripted, nullptr);
    EXPECT_FALSE(scripted->IsSelfActive());
    // The transform is component 0, followed by the two script components in the order of the
    // options. The casts below rely on that order.
    ASSERT_EQ(scripted->GetComponentCount(), 3);
    ManagedBehaviour* scriptedFirst = static_cast<ManagedBehaviour*>(scripted->GetComponentPtrAtIndex(1));
    ManagedBehaviour* scriptedSecond = static_cast<ManagedBehaviour*>(scripted->GetComponentPtrAtIndex(2));
    EXPECT_EQ(scriptedFirst->GetScriptID(), mover->GetInstanceID());
    EXPECT_TRUE(scriptedFirst->GetEnabled());
    EXPECT_EQ(scriptedSecond->GetScriptID(), early->GetInstanceID());
    EXPECT_FALSE(scriptedSecond->GetEnabled());
    DestroyScenes();
}

TEST_F(DataFolderTest, FurtherScenesFollowTheFirstWithTheirOwnLevelAndAssetFiles)
{
    DataFolderOptions options;
    options.m_Scripts.push_back(DataFolderScript{"Mover", "Game", "Assembly-CSharp.dll", 0});
    options.m_Scripts.push_back(DataFolderScript{"Early", "", "Assembly-CSharp.dll", 0});
    DataFolderScene second;
    second.path = "Assets/Scenes/Second.morva";
    DataFolderScriptComponent mover;
    mover.gameObject = "Main";  // a new root here: the built-in objects are level0's
    DataFolderScriptComponent early = mover;
    early.script = 1;
    DataFolderScriptComponent hidden;
    hidden.gameObject = "Hidden";
    // Two components on "Main" and one on "Hidden". Neither object exists in this scene, so each
    // name becomes one new root, and the second component joins the object made for the first.
    second.m_ScriptComponents = {mover, early, hidden};
    second.m_InactiveGameObjects.push_back(core::string("Hidden"));
    DataFolderScene third;
    third.path = "Assets/Scenes/Third.morva";
    options.m_Scenes = {second, third};
    Build(options);
    // A full build plus a level file and a shared assets file for each further scene. Comparing
    // whole sets also catches an unexpected extra file.
    std::set<std::string> entries(std::begin(kEntries), std::end(kEntries));
    entries.insert({"level1", "sharedassets1.assets", "level2", "sharedassets2.assets"});
    EXPECT_EQ(Entries(), entries);
    EXPECT_EQ(ObjectsOf("sharedassets1.assets").size(), 1u);  // its PreloadData

    BuildSettings* build = LoadAs<BuildSettings>("globalgamemanagers", 11);
    ASSERT_NE(build, nullptr);
    // The first scene is always index 0, and the further ones follow in the order given, so
    // "Second" becomes index 1 with level1 and sharedassets1.assets.
    EXPECT_EQ(build->scenes, (std::vector<core::string>{core::string(kSceneMainPath), second.path, third.path}));
    SetGameManager(kBuildSettingsSlot, build);
    ResolvedSceneFiles files;
    ASSERT_TRUE(ResolveSceneFiles(core::string("Second"), -1, files));
    EXPECT_EQ(files.buildIndex, 1);
    EXPECT_STREQ(files.levelFilePath.c_str(), "level1");
    EXPECT_STREQ(files.sharedAssetsPath.c_str(), "sharedassets1.assets");
    CreateSceneManager();
    MorvaScene* scene = GetSceneManager().LoadSceneNow(files, kSceneLoadFirstScene);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Main", "Hidden"}));
    GameObject* main = scene->GetRoots().front()->GetOwner()->GetGameObjectPtr();
    ASSERT_EQ(main->GetComponentCount(), 3);  // its transform and both components
    EXPECT_EQ(main->QueryTransform()->GetChildrenCount(), 0);
    // Component 0 is the transform, 1 is Mover and 2 is Early. Early is the second script and
    // therefore stands at local ID 3 of the global assets.
    EXPECT_EQ(static_cast<ManagedBehaviour*>(main->GetComponentPtrAtIndex(2))->GetScriptID(),
              LoadAs<ManagedScript>("globalgamemanagers.assets", 3)->GetInstanceID());
    DestroyScenes();

    // Packed after the first scene's files, in scene order.
    options.archive = true;
    Build(options);
    // Created with the kMemFile label and released with it below, after the storage has been
    // closed. The test has one reference and gives it back itself.
    ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
    // Open returns 0 when the archive could be read, so 0 is the good result here.
    ASSERT_EQ(reader->Open((m_Data / "data.morva3d").string().c_str(), 0), 0);
    std::vector<std::string> packed;
    for (const ArchiveNode& node : reader->GetNodes())
        packed.push_back(node.path.c_str());
    reader->CloseStorage();
    reader->Release(kMemFile);
    // Within the archive each scene's shared assets come before its level, and the scenes keep
    // their build order.
    EXPECT_EQ(packed, (std::vector<std::string>{"globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets", "level0",
                                                "sharedassets1.assets", "level1", "sharedassets2.assets", "level2"}));

    // A build without them leaves none behind.
    Build();
    // Comparing the complete set shows that the files of the further scenes and the archive of the
    // builds before are both gone.
    EXPECT_EQ(Entries(), std::set<std::string>(std::begin(kEntries), std::end(kEntries)));
}

TEST_F(DataFolderTest, AFurtherSceneHoldsItsUiObjectsUnderTheirParentsBeforeTheScriptRoots)
{
    DataFolderOptions options;
    options.m_Scripts.push_back(DataFolderScript{"Mover", "Game", "Assembly-CSharp.dll", 0});
    DataFolderScene panel;
    panel.path = "Assets/Scenes/Panel.morva";
    // After the path come the position and the size. The parent is listed first, since a path with
    // a slash is attached to an object already made.
    panel.m_RectObjects = {DataFolderRectObject{"Panel", 0, 0, 960, 540}, DataFolderRectObject{"Panel/Ping", 200, -100, 120, 60}};
    DataFolderScriptComponent onPing;
    onPing.gameObject = "Panel/Ping";
    DataFolderScriptComponent onRoot;
    onRoot.gameObject = "Driver";
    panel.m_ScriptComponents = {onPing, onRoot};
    options.m_Scenes = {panel};
    Build(options);

    MorvaScene* scene = LoadBuiltScene("Panel");
    ASSERT_NE(scene, nullptr);
    // "Ping" is no root, because it hangs under "Panel". The script's own object "Driver" comes
    // after the UI objects.
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Panel", "Driver"}));
    Transform* root = scene->GetRoots().front()->GetOwner();
    ASSERT_EQ(root->GetChildrenCount(), 1);
    // The cast to RectTransform is a check in itself: a UI object with an ordinary transform would
    // give null.
    UI::RectTransform* ping = dynamic_cast<UI::RectTransform*>(&root->GetChild(0));
    ASSERT_NE(ping, nullptr);
    EXPECT_STREQ(ping->GetGameObject().GetName(), "Ping");
    EXPECT_EQ(ping->GetAnchoredPosition(), Vector2f(200, -100));
    EXPECT_EQ(ping->GetSizeDelta(), Vector2f(120, 60));
    // The script component went to the existing UI object. Had the build made a new object for it,
    // only the transform would be here.
    ASSERT_EQ(ping->GetGameObject().GetComponentCount(), 2);  // its transform and the script component
    DestroyScenes();

    // A child must follow its parent.
    panel.m_RectObjects = {DataFolderRectObject{"Orphan/Ping"}};
    // This scene is the first further one, so the message calls it level1. The failed build goes
    // into the same bundle, and nothing is loaded from it afterwards.
    options.m_Scenes = {panel};
    core::string error;
    EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), options, error));
    EXPECT_STREQ(error.c_str(), "the UI object 'Orphan/Ping' of 'level1' has no parent before it");
}

// The first scene's native objects: under their parents, at their local positions, with
// their components filled before writing; and every global manager passes the setter.
namespace
{
    void ClearCamera(GameObject& gameObject, void* userData)
    {
        // Runs during the build on an object that already has its components, so the camera can be
        // queried directly. It is given only to an object whose component list contains Camera.
        gameObject.QueryComponent<Camera>()->SetClearFlags(*static_cast<int*>(userData));
    }

    void CountManager(Object& manager, void* userData)
    {
        // Called once for each manager the builder passes, before it is written. It notes the
        // class name and turns the splash screen on, so the test can tell that the setter ran and
        // also that its changes reached the file.
        std::vector<std::string>& seen = *static_cast<std::vector<std::string>*>(userData);
        seen.push_back(manager.GetTypeRecord()->className);
        if (manager.Is<PlayerSettings>())
            static_cast<PlayerSettings&>(manager).m_SplashScreen.m_ShowMorvaSplashScreen = true;
    }
}

TEST_F(DataFolderTest, TheFirstSceneHoldsNativeObjectsAndManagersPassTheSetter)
{
    DataFolderOptions options;
    // The setter receives the address of this variable, so it must stay alive until Build returns.
    // The same goes for the list of managers below.
    int clearFlags = 3;
    DataFolderNativeObject holder;
    holder.path = "Holder";
    holder.x = 1.0f;
    holder.y = 2.0f;
    DataFolderNativeObject eye;
    eye.path = "Holder/Eye";
    eye.z = -4.0f;
    // Components are named by class and created by the build. The setter is called afterwards,
    // when the camera exists.
    eye.components = {"Camera"};
    eye.setFields = &ClearCamera;
    eye.userData = &clearFlags;
    options.m_NativeObjects = {holder, eye};
    std::vector<std::string> managers;
    options.setManagerFields = &CountManager;
    options.managerUserData = &managers;
    Build(options);
    // Two managers stand for the rest: the one the setter changes and another it leaves alone.
    EXPECT_NE(std::find(managers.begin(), managers.end(), "PlayerSettings"), managers.end());
    EXPECT_NE(std::find(managers.begin(), managers.end(), "TimeManager"), managers.end());
    PlayerSettings* player = LoadAs<PlayerSettings>("globalgamemanagers", 1);
    ASSERT_NE(player, nullptr);
    EXPECT_TRUE(player->m_SplashScreen.GetShowSplashScreen()) << "written as the setter left it";

    MorvaScene* scene = LoadBuiltScene("Main");
    ASSERT_NE(scene, nullptr);
    // Native objects come after the built-in roots, so Holder is last, and back() on the next line
    // finds it.
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"Main", "Canvas", "Holder"}));
    Transform* root = scene->GetRoots().back()->GetOwner();
    EXPECT_EQ(root->GetLocalPosition(), Vector3f(1.0f, 2.0f, 0.0f));
    ASSERT_EQ(root->GetChildrenCount(), 1);
    GameObject& eyeObject = root->GetChild(0).GetGameObject();
    EXPECT_STREQ(eyeObject.GetName(), "Eye");
    // The position is relative to the parent: the Eye's own z of -4, without the Holder's 1 and 2
    // added.
    EXPECT_EQ(root->GetChild(0).GetLocalPosition(), Vector3f(0.0f, 0.0f, -4.0f));
    ASSERT_EQ(eyeObject.GetComponentCount(), 2);  // its transform and the camera
    Camera* camera = dynamic_cast<Camera*>(eyeObject.GetComponentPtrAtIndex(1));
    ASSERT_NE(camera, nullptr);
    // The value went from the test's variable through the setter into the file and back.
    EXPECT_EQ(camera->GetClearFlags(), 3);
    DestroyScenes();

    // A parent must come first; a class the build lacks fails the build.
    core::string error;
    // The Eye alone names a parent that is not in the list. The build must fail with the path and
    // the level, and not attach the child elsewhere.
    options.m_NativeObjects = {eye};
    EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), options, error));
    EXPECT_STREQ(error.c_str(), "the game object 'Holder/Eye' of 'level0' has no parent before it");
    // Here the path is fine but the component's class is unknown. The message names both the class
    // and the object that wanted it.
    holder.components = {"NoSuchComponent"};
    options.m_NativeObjects = {holder};
    EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), options, error));
    EXPECT_STREQ(error.c_str(), "the build has no NoSuchComponent component for 'Holder'");
}

// The first scene's render settings pass their setter; its assets come after them, before
// the game objects, and the native objects' setters may refer to them.
namespace
{
    void FogOn(Object& settings, void*)
    {
        // The object arrives as a plain Object, and the cast relies on the builder calling this
        // only with the render settings.
        static_cast<RenderSettings&>(settings).SetFog(kFogExponential, ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f), 0.5f, 0.0f, 300.0f);
    }

    struct LevelMesh
    {
        // Carries the mesh from the callback that makes it to the one that uses it. An ID is kept
        // and not a pointer, because the build destroys the mesh when it is done.
        InstanceID mesh = kInstanceIDNone;
    };

    void MakeMesh(std::vector<Object*>& assets, void* userData)
    {
        // The builder writes the objects pushed into the list and destroys them afterwards, so
        // this function must not delete the mesh or keep it. The ID is stored before UseMesh asks
        // for it.
        Mesh* mesh = NewMesh();
        mesh->SetName("Made");
        static_cast<LevelMesh*>(userData)->mesh = mesh->GetInstanceID();
        assets.push_back(mesh);
    }

    void UseMesh(GameObject& gameObject, void* userData)
    {
        // Works only after MakeMesh has run, because until then the ID is kInstanceIDNone. The
        // builder makes the level's objects before it calls the setters of game objects.
        gameObject.QueryComponent<MeshFilter>()->SetSharedMesh(static_cast<LevelMesh*>(userData)->mesh);
    }
}

TEST_F(DataFolderTest, TheFirstScenesRenderSettingsAndAssetsPassTheirSetters)
{
    DataFolderOptions options;
    options.setRenderSettingsFields = &FogOn;
    // One struct is handed to both callbacks, as levelObjectsUserData and as the holder's
    // userData, and that is how the filter learns of the mesh.
    LevelMesh made;
    options.makeLevelObjects = &MakeMesh;
    options.levelObjectsUserData = &made;
    DataFolderNativeObject holder;
    holder.path = "Holder";
    holder.components = {"MeshFilter"};
    holder.setFields = &UseMesh;
    holder.userData = &made;
    options.m_NativeObjects = {holder};
    Build(options);
    // The old ID must lead to nothing. Otherwise the checks below might find the mesh in memory
    // instead of the one read from the file.
    EXPECT_EQ(Object::IDToPointer(made.mesh), nullptr) << "destroyed after the build";
    // Without lightmap settings the render settings are object 1 of the level and the first made
    // object is 2.
    RenderSettings* settings = LoadAs<RenderSettings>("level0", 1);
    ASSERT_NE(settings, nullptr);
    EXPECT_TRUE(settings->GetFog());
    EXPECT_EQ(settings->GetFogMode(), kFogExponential);
    EXPECT_EQ(settings->GetFogColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
    Mesh* mesh = LoadAs<Mesh>("level0", 2);
    ASSERT_NE(mesh, nullptr) << "the asset after the render settings";
    EXPECT_STREQ(mesh->GetName(), "Made");

    MorvaScene* scene = LoadBuiltScene("Main");
    ASSERT_NE(scene, nullptr);
    GameObject& root = scene->GetRoots().back()->GetOwner()->GetGameObject();
    EXPECT_STREQ(root.GetName(), "Holder");
    MeshFilter* filter = root.QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    // The filter's reference was written for an object of the build and must now lead to the
    // loaded one, which the scene has brought into memory.
    const Mesh* shared = dynamic_cast<Mesh*>(Object::IDToPointer(filter->GetSharedMeshID()));
    ASSERT_NE(shared, nullptr);
    EXPECT_STREQ(shared->GetName(), "Made") << "the scene's own mesh";
    DestroyScenes();
}

namespace
{
    void BounceTwice(Object& object, void*)
    {
        // Two values are changed, a number and a flag, so the test can tell settings filled by
        // this function from default ones.
        LightmapSettings& settings = static_cast<LightmapSettings&>(object);
        settings.GetGISettingsForEditing().m_BounceScale = 2.0f;
        settings.GetGISettingsForEditing().m_EnableBakedLightmaps = false;
    }
}

TEST_F(DataFolderTest, TheFirstSceneHoldsNoLightmapSettingsByDefault)
{
    Build();
    // Looks through all objects of the level by class, so it also holds if the order of the file
    // changes.
    for (const auto& [localID, type] : ObjectsOf("level0"))
        EXPECT_NE(type, TypeOf<LightmapSettings>()) << localID;
}

TEST_F(DataFolderTest, TheLightmapSettingsSetterAddsThemRightAfterTheRenderSettings)
{
    DataFolderOptions options;
    options.setLightmapSettingsFields = &BounceTwice;
    // A mesh is made as well, to show that the lightmap settings are placed before it and move it
    // back by one.
    LevelMesh made;
    options.makeLevelObjects = &MakeMesh;
    options.levelObjectsUserData = &made;
    Build(options);
    // The render settings keep ID 1, the lightmap settings take 2, and the mesh, which was 2
    // without them, is now 3.
    LightmapSettings* settings = LoadAs<LightmapSettings>("level0", 2);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->GetGISettings().m_BounceScale, 2.0f);
    EXPECT_FALSE(settings->GetGISettings().m_EnableBakedLightmaps);
    Mesh* mesh = LoadAs<Mesh>("level0", 3);
    ASSERT_NE(mesh, nullptr) << "the further objects after the lightmap settings";
    EXPECT_STREQ(mesh->GetName(), "Made");
}

TEST_F(DataFolderTest, FurtherFilesAreWrittenUnderTheDataFolderAndOnlyThere)
{
    DataFolderOptions options;
    // The folders in the path do not exist in the data folder, so the build has to create them.
    options.m_Files.push_back(DataFolderFile{"Assets/Scenes/GI/Main/table.bin", {1, 2, 3}});
    // A file without content must still be created; the size is checked below.
    options.m_Files.push_back(DataFolderFile{"empty", {}});
    options.archive = true;
    Build(options);
    std::ifstream in(m_Data / "Assets/Scenes/GI/Main/table.bin", std::ios::binary);
    // The extra parentheses around the first argument keep the line from being read as the
    // declaration of a function.
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, (std::vector<char>{1, 2, 3})) << "loose beside the archive";
    EXPECT_TRUE(fs::exists(m_Data / "empty"));
    EXPECT_EQ(fs::file_size(m_Data / "empty"), 0u);

    // The first three would end up outside the data folder, the third only after going into GI.
    // "GI//x" and "./x" would resolve inside it but contain an empty or a dot part, and the last
    // is no path at all. All of them get the same refusal.
    const char* outside[] = {"../escape", "/tmp/escape", "GI/../../escape", "GI//x", "./x", ""};
    for (const char* path : outside)
    {
        DataFolderOptions bad;
        bad.m_Files.push_back(DataFolderFile{path, {1}});
        core::string error;
        EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), bad, error)) << path;
        EXPECT_EQ(std::string(error.c_str()), "the further file '" + std::string(path) + "' lies outside the data folder");
    }
    // Proof on disk beside the message: "../escape" from the data folder would be this file in the
    // bundle.
    EXPECT_FALSE(fs::exists(m_Bundle / "escape"));
}

TEST_F(DataFolderTest, PrefabsGoIntoTheResourcesWhichTheResourceManagerListsByLowerCasePath)
{
    DataFolderOptions options;
    options.m_Scripts.push_back(DataFolderScript{"Mover", "Game", "Assembly-CSharp.dll", 0});
    DataFolderResource prefab;
    // Written with capitals here. The resource manager keeps it in lower case, and the lookups
    // below use both spellings.
    prefab.path = "Panels/Match";
    prefab.m_RectObjects = {DataFolderRectObject{"Match", 0, 0, 960, 540}, DataFolderRectObject{"Match/Close", 30, -20, 80, 40}};
    // A native component goes on an object of the prefab by path, and a script component is put on
    // the same one. The count of 3 below depends on both.
    prefab.m_NativeComponents = {DataFolderNativeComponent{"Match/Close", "Camera"}};
    DataFolderScriptComponent onClose;
    onClose.gameObject = "Match/Close";
    prefab.m_ScriptComponents = {onClose};
    DataFolderResource second;
    second.path = "Other";
    second.m_RectObjects = {DataFolderRectObject{"Other", 0, 0, 10, 10}};
    DataFolderScriptComponent onOther;
    onOther.gameObject = "Other";
    second.m_ScriptComponents = {onOther};  // a second prefab with scripts refers to the same script assets
    options.m_Resources = {prefab, second};
    Build(options);
    std::set<std::string> entries(std::begin(kEntries), std::end(kEntries));
    // All prefabs share the one file resources.assets, so two of them add a single entry.
    entries.insert("resources.assets");
    EXPECT_EQ(Entries(), entries);

    ResourceManager* resources = LoadAs<ResourceManager>("globalgamemanagers", kResourceManagerSlot + 1);
    ASSERT_NE(resources, nullptr);
    EXPECT_EQ(resources->GetContainer().size(), 2u);
    // A range, since several assets may share a path. Exactly one is expected here: the range is
    // not empty, and the element after the first is its end.
    ResourceManager::range found = resources->GetPathRange("Panels/Match");
    ASSERT_NE(found.first, found.second);
    EXPECT_EQ(std::next(found.first), found.second);
    // The stored reference is first turned into an object and then cast, so an entry that is no
    // game object gives null and is caught by the assertion.
    GameObject* root = dynamic_cast<GameObject*>(static_cast<Object*>(found.first->second));
    ASSERT_NE(root, nullptr);
    EXPECT_STREQ(root->GetName(), "Match");
    ASSERT_EQ(root->QueryTransform()->GetChildrenCount(), 1);
    UI::RectTransform* close = dynamic_cast<UI::RectTransform*>(&root->QueryTransform()->GetChild(0));
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->GetAnchoredPosition(), Vector2f(30, -20));
    GameObject& closeObject = close->GetGameObject();
    ASSERT_EQ(closeObject.GetComponentCount(), 3);  // its transform, the camera, the script component
    EXPECT_NE(dynamic_cast<Camera*>(closeObject.GetComponentPtrAtIndex(1)), nullptr);
    // The script's reference crosses files, from resources.assets to the global assets, where
    // Mover is the first object after PreloadData.
    EXPECT_EQ(static_cast<ManagedBehaviour*>(closeObject.GetComponentPtrAtIndex(2))->GetScriptID(),
              LoadAs<ManagedScript>("globalgamemanagers.assets", 2)->GetInstanceID());
    found = resources->GetPathRange("other");
    ASSERT_NE(found.first, found.second);
    GameObject* other = dynamic_cast<GameObject*>(static_cast<Object*>(found.first->second));
    ASSERT_NE(other, nullptr);
    EXPECT_STREQ(other->GetName(), "Other");
    ASSERT_EQ(other->GetComponentCount(), 2);
    // The same script object as in the first prefab, so the scripts were not written a second time
    // for this one.
    EXPECT_EQ(static_cast<ManagedBehaviour*>(other->GetComponentPtrAtIndex(1))->GetScriptID(),
              LoadAs<ManagedScript>("globalgamemanagers.assets", 2)->GetInstanceID());

    // A build without resources leaves none behind, and its manager lists none.
    Build();
    // The build before wrote resources.assets into the same folder, so this also shows that it is
    // removed.
    EXPECT_EQ(Entries(), std::set<std::string>(std::begin(kEntries), std::end(kEntries)));
}

// A card face on a mesh: the quad mesh, a grid atlas's material over its texture and a
// prefab whose mesh filter and renderer name them, read back through the resource manager.
namespace
{
    // A value as it stands on its line of a content file.
    std::shared_ptr<const ContentNode> ContentValue(const std::string& text, int32_t line)
    {
        auto node = std::make_shared<ContentNode>();
        std::string error;
        EXPECT_TRUE(ParseContentJson(std::string((size_t)line - 1, '\n') + text, "face.json", *node, error)) << error;
        return node;
    }

    DataFolderResource MeshPrefab(const std::string& mesh, const std::string& materials)
    {
        DataFolderResource prefab;
        prefab.path = "Cards/Face";
        DataFolderRectObject card{"Face/Card", 20, -30};
        card.plain = true;  // a mesh stands in front of its camera at its z, as large as its scale
        card.z = -2.5f;
        card.scaleX = 90, card.scaleY = 126;
        prefab.m_RectObjects = {DataFolderRectObject{"Face", 0, 0, 10, 10}, card};
        DataFolderNativeComponent filter{"Face/Card", "MeshFilter"};
        filter.fields = {DataFolderField{"mesh", ContentValue(mesh, 3), "face.json", 3}};
        DataFolderNativeComponent renderer{"Face/Card", "MeshRenderer"};
        // The value must be an array for a correct prefab; the fault cases pass a bare text here
        // to see it refused.
        renderer.fields = {DataFolderField{"materials", ContentValue(materials, 4), "face.json", 4},
                           DataFolderField{"sortingOrder", ContentValue("7", 5), "face.json", 5}};
        prefab.m_NativeComponents = {filter, renderer};
        return prefab;
    }

    // Three 8 x 8 cells, two to a row, each one solid colour.
    DataFolderAtlas FaceGrid()
    {
        // With a padding of 1 around 8 x 8 sprites each cell takes 10 pixels. Two columns put red
        // and green in the first row and blue in the second.
        DataFolderAtlas atlas;
        atlas.file = "Art/faces.json";
        atlas.description.name = "faces";
        atlas.description.padding = 1;
        atlas.description.gridColumns = 2;
        const art_builder::Rgba colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        const char* names[] = {"red", "green", "blue"};
        for (int i = 0; i < 3; ++i)
        {
            art_builder::SpriteDescription sprite;
            sprite.name = names[i];
            sprite.width = sprite.height = 8;
            art_builder::Layer layer;
            // A rectangle as large as the sprite, so each pixel of it has the fill colour and a
            // test may pick one anywhere inside.
            layer.shape.kind = art_builder::ShapeKind::kRect;
            layer.shape.width = layer.shape.height = 8;
            layer.fillPaint.color = colours[i];
            sprite.layers.push_back(layer);
            atlas.description.sprites.push_back(sprite);
        }
        return atlas;
    }
}

TEST_F(DataFolderTest, AMeshPrefabDrawsAGridAtlasCellThroughTheQuadMeshAndTheAtlasMaterial)
{
    DataFolderOptions options;
    options.m_Atlases = {FaceGrid()};
    options.m_Resources = {MeshPrefab("\"mesh:quad\"", "[\"material:faces\"]")};
    // The atlas "faces" provides both the texture and the material that the prefab names as
    // "material:faces".
    Build(options);

    ResourceManager* resources = LoadAs<ResourceManager>("globalgamemanagers", kResourceManagerSlot + 1);
    ASSERT_NE(resources, nullptr);
    ResourceManager::range found = resources->GetPathRange("cards/face");
    ASSERT_NE(found.first, found.second);
    GameObject* root = dynamic_cast<GameObject*>(static_cast<Object*>(found.first->second));
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->QueryTransform()->GetChildrenCount(), 1);
    Transform& placed = root->QueryTransform()->GetChild(0);
    EXPECT_EQ(placed.GetLocalPosition(), Vector3f(20, -30, -2.5f));
    // The prefab sets only the scale in x and y, and the depth stays 1.
    EXPECT_EQ(placed.GetLocalScale(), Vector3f(90, 126, 1));
    GameObject& card = placed.GetGameObject();

    MeshFilter* filter = card.QueryComponent<MeshFilter>();
    ASSERT_NE(filter, nullptr);
    // The filter holds an ID, and the mesh is loaded through it on demand. The same is done with
    // the renderer's material further down.
    Mesh* mesh = dynamic_cast<Mesh*>(LoadObjectByInstanceID(filter->GetSharedMeshID()));
    ASSERT_NE(mesh, nullptr);
    EXPECT_STREQ(mesh->GetName(), "quad");
    ASSERT_EQ(mesh->GetVertexCount(), 4u);
    float uvs[8] = {};
    // The channel is requested as two floats for each of the 4 vertices, so the values lie next to
    // each other and vertex i starts at i * 2. The positions below have three floats and start at
    // i * 3.
    mesh->GetChannel(kShaderChannelTexCoord0, VertexChannelFormatAndDimension{kChannelFormatFloat, 2}, uvs, 4);
    float positions[12] = {};
    mesh->GetChannel(kShaderChannelVertex, VertexChannelFormatAndDimension{kChannelFormatFloat, 3}, positions, 4);
    for (int corner = 0; corner < 4; ++corner)
    {
        // Each corner's UV is its position moved by half: the unit square over the quad.
        EXPECT_EQ(uvs[corner * 2], positions[corner * 3] + 0.5f) << corner;
        EXPECT_EQ(uvs[corner * 2 + 1], positions[corner * 3 + 1] + 0.5f) << corner;
        // With the two checks before it this allows only the corners of the quad: x = -0.5 has u =
        // 0 and x = 0.5 has u = 1, and the same for y and v. The halves are exact in floating
        // point, so no tolerance is needed.
        EXPECT_EQ(fabsf(positions[corner * 3]), 0.5f) << corner;
        EXPECT_EQ(fabsf(positions[corner * 3 + 1]), 0.5f) << corner;
    }
    dynamic_array<int32_t> triangles(kMemTempAlloc);
    mesh->GetTriangles(triangles);
    // Indices, not triangles: 6 of them make the two triangles of the quad.
    EXPECT_EQ(triangles.size(), 6u);

    Renderer* renderer = card.QueryComponent<Renderer>();
    ASSERT_NE(renderer, nullptr);
    EXPECT_EQ(renderer->GetSortingOrder(), 7);
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    Material* material = dynamic_cast<Material*>(LoadObjectByInstanceID(renderer->GetMaterialID(0)));
    ASSERT_NE(material, nullptr);
    EXPECT_STREQ(material->GetName(), "faces");
    ASSERT_NE(material->GetShader(), nullptr);
    // The atlas material uses one of the built-in shaders, which lives in the global assets and
    // not beside the material.
    EXPECT_STREQ(material->GetShader()->GetParsedName().c_str(), "UI/Default");
    Texture2D* texture = dynamic_cast<Texture2D*>(material->GetTexture(PropertyNameToIndex("_MainTex")));
    ASSERT_NE(texture, nullptr);
    EXPECT_STREQ(texture->GetName(), "faces");
    EXPECT_EQ(texture->GetWrapMode(), 0) << "repeated: the UV grid's rows run below v = 0";

    // The third cell (column 0, row 1 from the top) is blue at its middle, in 10-pixel cells.
    const int width = texture->GetDataWidth(), height = texture->GetDataHeight();
    // Asserted because the expected pixels are computed with this width.
    ASSERT_EQ(width, 64);
    const uint8_t* pixels = texture->GetPixelData()->GetData();
    // The rows are stored from the bottom up, so a row counted from the top is turned around with
    // height - 1 - rowFromTop. Each pixel has four bytes.
    auto pixelFromTop = [&](int x, int rowFromTop) { return pixels + ((size_t)(height - 1 - rowFromTop) * width + x) * 4; };
    // Pixel (5, 15) lies in column 5 / 10 = 0 and row 15 / 10 = 1, which is the third cell. (15,
    // 5) below lies in column 1 of row 0, the second.
    const uint8_t* blue = pixelFromTop(5, 15);
    EXPECT_EQ(blue[0], 0);
    EXPECT_EQ(blue[2], 255);
    EXPECT_EQ(pixelFromTop(15, 5)[1], 255) << "the second cell green";
}

// Both built meshes: the unit quad and the card quad (2 x 3.1), each corner's UV the unit
// square over its own corners.
TEST_F(DataFolderTest, TheQuadAndCardMeshesSpanTheirSizesWithTheUnitSquareOfUVs)
{
    struct Case
    {
        const char* mesh;
        const char* name;
        float halfWidth, halfHeight;
    };
    // Half of each mesh's size, since the corners lie symmetrically around the origin: 2 x 3.1
    // gives 1 and 1.55.
    const Case cases[] = {{"\"mesh:quad\"", "quad", 0.5f, 0.5f}, {"\"mesh:card\"", "card", 1.0f, 1.55f}};
    DataFolderOptions options;
    options.m_Atlases = {FaceGrid()};
    for (const Case& c : cases)
    {
        // MeshPrefab always uses the same path, so the next line gives each prefab its own.
        // Otherwise the lookup could not tell the two apart.
        options.m_Resources.push_back(MeshPrefab(c.mesh, "[\"material:faces\"]"));
        options.m_Resources.back().path = core::string("Cards/") + c.name;
    }
    Build(options);
    ResourceManager* resources = LoadAs<ResourceManager>("globalgamemanagers", kResourceManagerSlot + 1);
    ASSERT_NE(resources, nullptr);
    for (const Case& c : cases)
    {
        // Built as "Cards/quad" and "Cards/card", and looked up in the lower-case spelling.
        ResourceManager::range found = resources->GetPathRange((core::string("cards/") + c.name).c_str());
        ASSERT_NE(found.first, found.second) << c.name;
        GameObject* root = dynamic_cast<GameObject*>(static_cast<Object*>(found.first->second));
        ASSERT_NE(root, nullptr) << c.name;
        MeshFilter* filter = root->QueryTransform()->GetChild(0).GetGameObject().QueryComponent<MeshFilter>();
        ASSERT_NE(filter, nullptr) << c.name;
        Mesh* mesh = dynamic_cast<Mesh*>(LoadObjectByInstanceID(filter->GetSharedMeshID()));
        ASSERT_NE(mesh, nullptr) << c.name;
        EXPECT_STREQ(mesh->GetName(), c.name);
        ASSERT_EQ(mesh->GetVertexCount(), 4u) << c.name;
        float uvs[8] = {};
        mesh->GetChannel(kShaderChannelTexCoord0, VertexChannelFormatAndDimension{kChannelFormatFloat, 2}, uvs, 4);
        float positions[12] = {};
        mesh->GetChannel(kShaderChannelVertex, VertexChannelFormatAndDimension{kChannelFormatFloat, 3}, positions, 4);
        for (int corner = 0; corner < 4; ++corner)
        {
            const float x = positions[corner * 3], y = positions[corner * 3 + 1];
            EXPECT_EQ(fabsf(x), c.halfWidth) << c.name << " " << corner;
            EXPECT_EQ(fabsf(y), c.halfHeight) << c.name << " " << corner;
            // The sign of the position decides the expected UV: the right edge has u = 1 and the
            // left edge 0, and likewise top and bottom for v. The mesh's size has no influence, so
            // the card shows its whole texture cell without being cut.
            EXPECT_EQ(uvs[corner * 2], x > 0 ? 1.0f : 0.0f) << c.name << " " << corner;
            EXPECT_EQ(uvs[corner * 2 + 1], y > 0 ? 1.0f : 0.0f) << c.name << " " << corner;
        }
    }
}

TEST_F(DataFolderTest, AMeshFilterOrRendererNamingTheWrongAssetFailsWithItsLine)
{
    struct Case
    {
        const char* mesh;
        const char* materials;
        const char* error;
    };
    const Case cases[] = {
        {"\"material:faces\"", "[\"material:faces\"]", "face.json:3: \"mesh\" names \"mesh:...\""},
        {"\"mesh:cube\"", "[\"material:faces\"]", "face.json:3: no asset \"mesh:cube\" in this build"},
        {"\"mesh:quad\"", "\"material:faces\"", "face.json:4: \"materials\" is an array of \"material:...\""},
        {"\"mesh:quad\"", "[\"material:faces\", \"sprite:faces/red\"]", "face.json:4: \"materials\" names \"material:...\""},
        {"\"mesh:quad\"", "[\"material:other\"]", "face.json:4: no asset \"material:other\" in this build"},
    };
    for (const Case& c : cases)
    {
        DataFolderOptions options;
        options.m_Atlases = {FaceGrid()};
        options.m_Resources = {MeshPrefab(c.mesh, c.materials)};
        core::string error;
        EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), options, error)) << c.error;
        // The text may stand anywhere in the error, so words before the file name are allowed.
        EXPECT_NE(std::string(error.c_str()).find(c.error), std::string::npos) << error.c_str();
    }
}

TEST_F(DataFolderTest, APrefabHoldsOnlyItsOwnObjectsAndKnownComponentClasses)
{
    const DataFolderRectObject panel{"Panel", 0, 0, 1, 1};
    // One fault per row. A null component and a native component with an empty class name mean
    // that the row has none, and the loop below then leaves them out.
    struct Case
    {
        std::vector<DataFolderRectObject> rects;
        const char* component;
        DataFolderNativeComponent native;
        const char* error;
    } cases[] = {
        {{}, nullptr, {}, "the resource 'Panel' has no root UI object"},
        {{{"Panel/Inner", 0, 0, 1, 1}}, nullptr, {}, "the resource 'Panel' has no root UI object"},
        {{panel, {"Elsewhere", 0, 0, 1, 1}}, nullptr, {}, "the UI object 'Elsewhere' of the resource 'Panel' is not under its root"},
        {{panel}, "Driver", {}, "the script component on 'Driver' is on no UI object of the resource 'Panel'"},
        {{panel}, nullptr, {"Driver", "Camera"}, "the Camera on 'Driver' is on no UI object of the resource 'Panel'"},
        {{panel}, nullptr, {"Panel", "NoSuchComponent"}, "the build has no component class NoSuchComponent for 'Panel'"},
        {{panel}, nullptr, {"Panel", "Shader"}, "the build has no component class Shader for 'Panel'"},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.error);
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"Mover", "Game", "Assembly-CSharp.dll", 0});
        DataFolderResource prefab;
        prefab.path = "Panel";
        prefab.m_RectObjects = c.rects;
        // The script number keeps its default, which names the one script given above, so only the
        // object's path can be at fault.
        if (c.component != nullptr)
        {
            DataFolderScriptComponent component;
            component.gameObject = c.component;
            prefab.m_ScriptComponents = {component};
        }
        if (!c.native.className.empty())
            prefab.m_NativeComponents = {c.native};
        options.m_Resources = {prefab};
        core::string error;
        EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), options, error));
        // Compared in full. "Shader" is rejected with the same words as an unknown name, although
        // it is a class of the engine: it is no component.
        EXPECT_STREQ(error.c_str(), c.error);
    }
    DataFolderOptions withoutManagers;
    // The resource manager that lists the prefabs is stored in globalgamemanagers. Without that
    // file the prefab could never be found, so the build refuses the combination.
    withoutManagers.globalGameManagers = false;
    DataFolderResource lone;
    lone.path = "Panel";
    lone.m_RectObjects = {panel};
    withoutManagers.m_Resources = {lone};
    core::string error;
    EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), withoutManagers, error));
    EXPECT_STREQ(error.c_str(), "resources need 'globalgamemanagers'");
}

TEST_F(DataFolderTest, AScriptComponentMustNameAScriptAndScriptsNeedTheirFiles)
{
    DataFolderOptions options;
    DataFolderScriptComponent orphan;
    orphan.gameObject = "Main";
    // Script numbers count from 0, so with an empty list even 0 is out of range. The message gives
    // the number and the size of the list.
    orphan.script = 0;
    options.m_ScriptComponents.push_back(orphan);
    core::string error;
    EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), options, error));
    EXPECT_STREQ(error.c_str(), "the script component on 'Main' names script 0 of 0");

    DataFolderOptions withoutAssets;
    withoutAssets.m_Scripts.push_back(DataFolderScript{"Mover", "", "Assembly-CSharp.dll", 0});
    // Scripts are stored in the global assets and listed by the scripting manager in the other
    // file. Leaving out either one while scripts are given is an error, and here it is the assets.
    withoutAssets.globalAssets = false;
    EXPECT_FALSE(BuildDataFolder(m_Bundle.string().c_str(), withoutAssets, error));
    EXPECT_STREQ(error.c_str(), "scripts need 'globalgamemanagers.assets' and 'globalgamemanagers'");
}

TEST_F(DataFolderTest, TheMetadataFileMatchesThisProgramsRegistry)
{
    Build();
    ASSERT_TRUE(fs::is_regular_file(MetadataPath()));
    // The check compares the file with the registry linked into this test program, so both have to
    // be made from the same set of registering libraries.
    EXPECT_TRUE(QuoraxCheckMetadataFile(MetadataPath().string().c_str()));
    // The file must begin with this line, its format's name and number.
    EXPECT_EQ(ReadWholeFile(MetadataPath()).rfind("QUORAX-METADATA 1\n", 0), 0u);
}

TEST_F(DataFolderTest, ABuildWithoutABundleFails)
{
    core::string error;
    // The empty name is refused before anything is written, and the message is the one a caller
    // may show.
    EXPECT_FALSE(BuildDataFolder("", DataFolderOptions(), error));
    EXPECT_STREQ(error.c_str(), "no bundle folder given");
}

// [SECTION] The player data archive
TEST_F(DataFolderTest, TheArchiveOptionPacksTheSerializedFilesAndALooseBuildRemovesIt)
{
    // The loose files serve as the reference: each archived file must have the same bytes. The
    // names of further scenes are in the list as well and read as empty here, but no case below
    // packs them.
    Build();
    std::map<std::string, std::string> loose;
    for (const char* name : kSerializedFiles)
        loose[name] = ReadWholeFile(m_Data / name);

    struct Case { const char* what; bool level; std::vector<std::string> packed; };
    const Case cases[] = {
        {"every file", true, {"globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets", "level0"}},
        {"without level0", false, {"globalgamemanagers", "globalgamemanagers.assets", "sharedassets0.assets"}},
    };
    for (const Case& c : cases)
    {
        DataFolderOptions options;
        options.archive = true;
        options.level = c.level;
        Build(options);
        // The serialized files are no longer beside the archive, while the metadata folder and the
        // default resources stay loose.
        EXPECT_EQ(Entries(), (std::set<std::string>{"Managed", "data.morva3d", "morva default resources"})) << c.what;

        ArchiveStorageReader* reader = MORVA_NEW(ArchiveStorageReader, kMemFile)();
        ASSERT_EQ(reader->Open((m_Data / "data.morva3d").string().c_str(), 0), 0) << c.what;
        ASSERT_EQ(reader->GetNodes().size(), c.packed.size()) << c.what;
        // Grows by the size of each node, so the check of node.offset shows that the files follow
        // one another without gaps, starting at 0.
        uint64_t offset = 0;
        for (size_t i = 0; i < c.packed.size(); ++i)
        {
            const ArchiveNode& node = reader->GetNodes()[i];
            EXPECT_STREQ(node.path.c_str(), c.packed[i].c_str());
            EXPECT_EQ(node.flags, (uint32_t)kArchiveNodeSerializedFile);
            EXPECT_EQ(node.offset, offset);
            // The buffer gets the node's full size first, since the read writes straight into it.
            std::string bytes(node.size, '\0');
            uint64_t read = 0;
            ASSERT_TRUE(reader->Read(node.offset, node.size, bytes.data(), &read));
            // Compared to a bool, so a difference prints the file's name and not the binary data.
            EXPECT_TRUE(bytes == loose[c.packed[i]]) << c.packed[i] << " as a loose build writes it";
            offset += node.size;
        }
        for (const ArchiveBlock& block : reader->GetBlocks())
        {
            // No block unpacks to more than 128 KiB (128 * 1024 = 131072).
            EXPECT_LE(block.uncompressedSize, 131072u);
            EXPECT_FALSE(block.IsStreamed());
        }
        reader->CloseStorage();
        reader->Release(kMemFile);
    }

    Build();
    EXPECT_EQ(Entries(), std::set<std::string>(std::begin(kEntries), std::end(kEntries))) << "no stale archive";
}

// [SECTION] Options: each over a full earlier build, so a left-out entry is also removed.
namespace
{
struct OptionCase
{
    // A single argument as typed on the command line; the test's name is also formed from it.
    const char* argument;
    // An empty set means that all files remain and the change is inside one of them.
    std::set<std::string> missing;                 // entries the build leaves out
    // May be null when the missing entry is all there is to check. It receives the fixture after
    // the second build, with the changed folder in place.
    std::function<void(DataFolderTest&)> check;    // what else it changes
};

// Rows with a missing entry need no further check. The others leave all files in place and examine
// the content or what the loading stages say about it.
const OptionCase kOptionCases[] = {
    {"--without=globalgamemanagers", {"globalgamemanagers"}, nullptr},
    {"--without=globalgamemanagers.assets", {"globalgamemanagers.assets"}, nullptr},
    {"--without=sharedassets0.assets", {"sharedassets0.assets"}, nullptr},
    {"--without=level0", {"level0"}, nullptr},
    {"--without=managed", {"Managed"}, nullptr},
    {"--without=input-manager", {},
     [](DataFolderTest& t) {
         // Object 2 is gone while 1 and 11 keep their IDs: leaving out a manager makes a gap and
         // does not move the others. The loader's message counts slots from 0, so ID 2 is its
         // index 1.
         const std::map<int64_t, const TypeRecord*> objects = t.ObjectsOf("globalgamemanagers");
         EXPECT_EQ(objects.count(2), 0u);
         EXPECT_EQ(objects.count(1), 1u);
         EXPECT_EQ(objects.count(11), 1u);
         EXPECT_EQ(t.LoadFirstStage().rfind("Failed to load InputManager (internal index #1).", 0), 0u);
     }},
    {"--without=scene", {},
     [](DataFolderTest& t) {
         BuildSettings* build = t.LoadAs<BuildSettings>("globalgamemanagers", 11);
         ASSERT_NE(build, nullptr);
         // The settings are still written, with the right version but an empty list, and the first
         // stage has nothing to object to. Only loading a scene would.
         EXPECT_TRUE(build->scenes.empty());
         EXPECT_STREQ(build->m_Version.c_str(), kEngineReleaseString);
         EXPECT_EQ(t.LoadFirstStage(), "");
     }},
    {"--without=preload-data", {},
     [](DataFolderTest& t) {
         // The global assets keep only the built-in shaders, after where the PreloadData was.
         const std::map<int64_t, const TypeRecord*> global = t.ObjectsOf("globalgamemanagers.assets");
         // The shaders do not move up into the free place, so ID 1 stays empty. The shared assets
         // file, which held nothing else, is still written but has no objects.
         EXPECT_EQ(global.size(), AssetFileShaderCount());
         EXPECT_EQ(global.count(1), 0u);
         EXPECT_TRUE(t.ObjectsOf("sharedassets0.assets").empty());
         // The missing object is noticed only in the second stage, so the first must still succeed
         // here.
         EXPECT_EQ(t.LoadFirstStage(), "");
         EXPECT_EQ(t.LoadGraphicsStage(), "PreloadData is missing. It should always be there.");
     }},
    {"--old-build-settings", {},
     [](DataFolderTest& t) {
         // First the old version is found in the raw file, without loading it, since loading is
         // what ends the process.
         EXPECT_NE(ReadWholeFile(t.m_Data / "globalgamemanagers").find(kOldBuildSettingsVersion), std::string::npos);
         // Reading such build settings ends the process; the engine logs to standard output.
         GTEST_FLAG_SET(death_test_style, "threadsafe");
         // The statement runs in a child process, which must end with code 1. Only the child's
         // standard error is matched against the pattern, so its standard output is redirected
         // there before the load.
         EXPECT_EXIT(
             {
                 dup2(STDERR_FILENO, STDOUT_FILENO);
                 t.Load("globalgamemanagers", 11);
             },
             ::testing::ExitedWithCode(1), "Incompatible build settings\\.");
     }},
};

// GoogleTest finds this function by the argument's type and uses it in its messages. Without it a
// parameter would be shown as raw bytes.
void PrintTo(const OptionCase& option, std::ostream* out)
{
    *out << option.argument;
}

// Adds the parameter to the fixture, whose public members the check functions of the table use.
class DataFolderOption : public DataFolderTest, public ::testing::WithParamInterface<OptionCase>
{
};
}  // namespace

TEST_P(DataFolderOption, LeavesOutOrSpoilsOnlyWhatItNames)
{
    // Two builds into one folder: first a full one, then one with the option. An entry the option
    // leaves out must therefore be deleted, not just skipped.
    const OptionCase& option = GetParam();
    Build();
    const std::string bundle = m_Bundle.string();
    // Goes through the real argument parser, so the option's spelling is tested as well as its
    // effect. --engine-only keeps the content folder out, so the entries match kEntries.
    const char* argv[] = {"morva_build_data", "--engine-only", option.argument, bundle.c_str()};
    DataFolderOptions options;
    core::string parsedBundle;
    core::string error;
    ASSERT_TRUE(ParseDataFolderArguments(4, argv, options, parsedBundle, error)) << error.c_str();
    EXPECT_STREQ(parsedBundle.c_str(), bundle.c_str());
    Build(options);

    // Starts from a full build and removes only what the row names. Any other file that disappears
    // or is added makes the sets differ.
    std::set<std::string> expected(std::begin(kEntries), std::end(kEntries));
    for (const std::string& name : option.missing)
        expected.erase(name);
    EXPECT_EQ(Entries(), expected);
    // An empty function converts to false, and calling one would throw.
    if (option.check)
        option.check(*this);
}

INSTANTIATE_TEST_SUITE_P(EachOption, DataFolderOption, ::testing::ValuesIn(kOptionCases),
                         [](const ::testing::TestParamInfo<OptionCase>& info) {
                             // A test's name may hold only letters, digits and underscores, so
                             // "--without=level0" becomes "__without_level0". The cast is needed
                             // because isalnum is undefined for negative values, which a plain
                             // char can have.
                             std::string name;
                             for (const char* c = info.param.argument; *c != 0; ++c)
                                 name += isalnum((unsigned char)*c) ? *c : '_';
                             return name;
                         });

// [SECTION] The command line
TEST(DataFolderArguments, OptionsMayBeCombinedAndPlacedAnywhere)
{
    // The bundle stands between the options on purpose. The count passed below is 7, as it
    // includes the program's name at index 0.
    const char* argv[] = {"morva_build_data", "--without=level0", "bundle", "--without=managed",
                          "--old-build-settings", "--archive", "--splash"};
    DataFolderOptions options;
    core::string bundle;
    core::string error;
    ASSERT_TRUE(ParseDataFolderArguments(7, argv, options, bundle, error)) << error.c_str();
    EXPECT_TRUE(options.archive);
    EXPECT_TRUE(options.splash);
    EXPECT_STREQ(bundle.c_str(), "bundle");
    EXPECT_FALSE(options.level);
    EXPECT_FALSE(options.managed);
    EXPECT_TRUE(options.oldBuildSettings);
    // The switches that were not named must keep their default, which is on. An option that also
    // turned off its neighbour would show here.
    EXPECT_TRUE(options.globalGameManagers && options.globalAssets && options.sharedAssets && options.inputManager &&
                options.sceneList && options.preloadData);
}

TEST(DataFolderArguments, TheClientsContentIsReadUnlessTheEngineOnlyOrAnotherFolderIsAsked)
{
    // The expected folder is an empty text when no content is to be read.
    struct Case
    {
        std::vector<const char*> arguments;
        std::string contentFolder;
    };
    // No option gives the default folder, --content replaces it, and --engine-only clears it. The
    // last case has both, and --engine-only after --content wins.
    for (const Case& c : {Case{{"bundle"}, DefaultContentFolder()}, Case{{"--engine-only", "bundle"}, ""},
                          Case{{"bundle", "--content=/elsewhere"}, "/elsewhere"}, Case{{"--content=/elsewhere", "--engine-only", "bundle"}, ""}})
    {
        // The parser expects the program's name first, so each case's arguments are appended to
        // it.
        std::vector<const char*> argv = {"morva_build_data"};
        argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
        DataFolderOptions options;
        core::string bundle;
        core::string error;
        ASSERT_TRUE(ParseDataFolderArguments((int)argv.size(), argv.data(), options, bundle, error)) << error.c_str();
        EXPECT_EQ(std::string(options.contentFolder.c_str()), c.contentFolder) << c.arguments.size();
    }
    EXPECT_NE(std::string(DefaultContentFolder()).find("Game/Content"), std::string::npos);
}

TEST(DataFolderArguments, TheVRDevicesAreListedInOrderAndEmptyNamesSkipped)
{
    // The two commas in a row make an empty name between them, which is dropped: two devices
    // remain, in their order. "None" is a name like the others and stays.
    const char* argv[] = {"morva_build_data", "--vr-devices=cardboard,,None", "bundle"};
    DataFolderOptions options;
    core::string bundle;
    core::string error;
    ASSERT_TRUE(ParseDataFolderArguments(3, argv, options, bundle, error)) << error.c_str();
    ASSERT_EQ(options.vrDevices.size(), 2u);
    EXPECT_STREQ(options.vrDevices[0].c_str(), "cardboard");
    EXPECT_STREQ(options.vrDevices[1].c_str(), "None");
    // Without the option the list is empty.
    EXPECT_TRUE(DataFolderOptions().vrDevices.empty());
}

// [SECTION] The program
namespace
{
    struct ProgramRun
    {
        // -1 means that the program gave no exit code, because it could not be started or was
        // ended by a signal.
        int code = -1;
        std::string out;
        std::string err;
    };

    std::string Quoted(const std::string& text)
    {
        // A single quote ends the quoted part, is added escaped and opens a new one: a'b becomes
        // 'a'\''b'. An empty argument becomes '' and so still reaches the program as an argument,
        // which one of the cases of bad arguments needs.
        std::string out = "'";
        for (char c : text)
            out += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return out + "'";
    }

    // Runs the built program in a shell and returns once it has ended. Both output streams go to
    // files in the scratch folder, which must exist, and the next run overwrites them.
    ProgramRun RunProgram(const std::vector<std::string>& arguments, const fs::path& scratch)
    {
        const fs::path out = scratch / "program.out";
        const fs::path err = scratch / "program.err";
        std::string command = Quoted(MORVA_BUILD_DATA_PROGRAM);
        for (const std::string& argument : arguments)
            command += " " + Quoted(argument);
        // Input comes from an empty source, so a program that tried to read would get the end of
        // input at once instead of waiting.
        command += " >" + Quoted(out.string()) + " 2>" + Quoted(err.string()) + " </dev/null";
        ProgramRun run;
        const int status = system(command.c_str());
        // The status of system has to be unpacked: only a process that ended normally has an exit
        // code, and -1 from system itself means that no child was made.
        run.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.out = ReadWholeFile(out);
        run.err = ReadWholeFile(err);
        return run;
    }

    // Needs only a scratch folder. The engine's managers stay untouched, because the builder runs
    // in a process of its own.
    class DataFolderProgram : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            static int s_Number = 0;
            // Process ID and counter together keep parallel processes and successive tests apart.
            m_Scratch = fs::temp_directory_path() /
                        ("morva_build_data_program_" + std::to_string(getpid()) + "_" + std::to_string(++s_Number));
            fs::remove_all(m_Scratch);
            fs::create_directories(m_Scratch);
        }
        void TearDown() override
        {
            std::error_code ignored;
            // Does not throw, so a folder that stays behind does not fail the test.
            fs::remove_all(m_Scratch, ignored);
        }

        fs::path m_Scratch;
    };
}

TEST_F(DataFolderProgram, WritesTheFolderAndExitsWithZero)
{
    const fs::path bundle = m_Scratch / "Game.app";
    const ProgramRun run = RunProgram({bundle.string()}, m_Scratch);
    EXPECT_EQ(run.code, 0) << run.err;
    // A successful run prints nothing to the error stream, so scripts may treat text there as a
    // problem.
    EXPECT_EQ(run.err, "");
    // All entries of a full engine build must be there. Others may exist as well, since the
    // program reads the client's content by default.
    for (const char* name : kEntries)
        EXPECT_TRUE(fs::exists(bundle / "Data" / name)) << name;
    // Built with the registering libraries this test links, as the player is.
    EXPECT_TRUE(QuoraxCheckMetadataFile((bundle / "Data" / "Managed" / kQuoraxMetadataFileName).string().c_str()));

    // Runs over the folder of the first build, so level0 exists beforehand and must be removed
    // while the rest is written again.
    const ProgramRun again = RunProgram({"--without=level0", bundle.string()}, m_Scratch);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_FALSE(fs::exists(bundle / "Data" / "level0"));
    EXPECT_TRUE(fs::exists(bundle / "Data" / "globalgamemanagers"));
}

TEST_F(DataFolderProgram, BadArgumentsPrintTheUsageAndExitWithTwo)
{
    const std::string bundle = (m_Scratch / "Game.app").string();
    // In order: nothing at all, an option without a bundle, an unknown option, an unknown part, an
    // empty part, an option without its value, two bundles, and an empty bundle name.
    const std::vector<std::vector<std::string>> cases = {
        {},
        {"--without=level0"},
        {"--frobnicate", bundle},
        {"--without=nothing", bundle},
        {"--without=", bundle},
        {"--without", bundle},
        {bundle, bundle + "2"},
        {""},
    };
    for (const std::vector<std::string>& arguments : cases)
    {
        std::string shown;
        // The brackets make an empty argument visible as [] in the failure's trace, and
        // distinguish it from no argument.
        for (const std::string& a : arguments)
            shown += "[" + a + "]";
        SCOPED_TRACE(shown);
        const ProgramRun run = RunProgram(arguments, m_Scratch);
        // Code 2 is for a wrong command line and 1 for a build that failed, so a caller can tell
        // the two apart. The usage is printed only as part of the former.
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err.rfind("morva_build_data: ", 0), 0u) << run.err;
        EXPECT_NE(run.err.find("usage: morva_build_data"), std::string::npos) << run.err;
    }
    // The arguments are judged before anything is written, so not even the bundle folder may have
    // appeared after all the cases.
    EXPECT_FALSE(fs::exists(m_Scratch / "Game.app"));
}

TEST_F(DataFolderProgram, AFailureIsOneLineAndExitCodeOne)
{
    // A file where the bundle folder should be.
    const fs::path blocker = m_Scratch / "Game.app";
    // The temporary stream is closed at the end of the statement, so the file exists when the
    // program starts. A folder cannot be created below a regular file, which makes the build fail
    // early.
    std::ofstream(blocker) << "not a folder";
    const ProgramRun run = RunProgram({blocker.string()}, m_Scratch);
    EXPECT_EQ(run.code, 1);
    // The whole error text is compared, with its final newline, so the usage or a second message
    // would fail here.
    EXPECT_EQ(run.err, "morva_build_data: could not create the data folder '" + (blocker / "Data").string() + "'\n");
}

}  // namespace data_folder_builder_tests
