// Scene loading with the real loading thread over writer-built level and shared-assets files.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Core/Tests/RecordingAudio.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/GameManagers/RenderSettings.h"
#include "Runtime/Objects/Persistence/InstanceIDMap.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Scenes/LoadSceneOperation.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Scenes/SceneNotifications.h"
#include "Runtime/Objects/Serialize/TypeConversions.h"
#include "Runtime/Objects/Tests/LevelManagerTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"
#include "Tools/SerializedFileWriter/SerializedFileWriter.h"

namespace scene_manager_loading_tests
{

namespace
{
    // Loads scenes from small serialized files that the tests write into a folder of their own and
    // map to the names scene resolution produces. The fixture replaces the global persistent
    // manager, build settings and scene manager, and puts the earlier ones back when a test ends.
    // Queued loads move forward when a test runs IntegrateFrame or CompleteAll, while LoadSceneNow
    // returns the finished scene directly. Outcomes are read from scene states, root names, global
    // level manager slots, captured logs and the strings stored by this receiver.
    struct LoadRecorder : SceneNotificationReceiver
    {
        std::vector<std::string> calls;
        void SceneLoaded(int32_t handle, int32_t mode) override
        {
            // The mode is stored as its number: the tests below expect 2 for the first-scene load
            // and 0 for a single load.
            calls.push_back("loaded " + std::to_string(handle) + " " + std::to_string(mode));
        }
        void SceneUnloaded(int32_t handle) override { calls.push_back("unloaded " + std::to_string(handle)); }
        void ActiveSceneChanged(int32_t previous, int32_t current) override
        {
            calls.push_back("active " + std::to_string(previous) + " " + std::to_string(current));
        }
    };

    // Creates an engine object from its runtime type, without asking for a particular instance ID.
    // The helper calls neither Reset nor any awake step, so the caller does what the type needs
    // and is responsible for destroying the object or giving it to a scene.
    template<class T>
    T* NewObject()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    class SceneLoadingTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The preload manager is shared by the whole process, so operations left from an
            // earlier test are finished before this test swaps the managers under them.
            GetPreloadManager().CompleteAll();
            // The earlier manager is kept so that TearDown can install it again.
            m_PreviousManager = SetPersistentManagerForTests(nullptr);
            m_Manager = MORVA_NEW(PathNamePersistentManager, kMemSerialization)(2);
            // Scene files take fresh reserved IDs: each test its own range.
            static int s_TestNumber = 0;
            // The counter is static and incremented before the multiplication, so the first test
            // starts from 311000000 and the second from 312000000. That leaves a million IDs for
            // each test.
            m_Manager->GetInstanceIDMap().SetHighestID(310000000 + 1000000 * ++s_TestNumber);
            // The process ID and the test name together keep parallel runs and different tests out
            // of each other's folder.
            m_Folder = std::filesystem::temp_directory_path() /
                       ("morva_scenes_" + std::to_string(getpid()) + "_" +
                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
            // A run that ended early may have left a folder of the same name, and its old level
            // files must not be picked up.
            std::filesystem::remove_all(m_Folder);
            std::filesystem::create_directories(m_Folder);

            m_PreviousSettings = GetGameManagerIfExists(kBuildSettingsSlot);
            m_Settings = NewObject<BuildSettings>();
            // The position in this list is the build index, which picks the file names: "First" is
            // 0 and reads level0, "Second" is 1 and reads level1. No test writes files for index
            // 2.
            m_Settings->scenes = {"Assets/First.morva", "Assets/Second.morva", "Assets/Missing.morva"};
            m_Settings->AwakeAfterLoad(3);
            SetGameManager(kBuildSettingsSlot, m_Settings);
            // Scenes put their own level managers into these global slots, so the current
            // occupants are saved first. Subtracting the first slot turns the slot number into an
            // array index from 0.
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot] = GetGameManagerIfExists(slot);
            CreateSceneManager();
            SetSceneNotificationReceiver(&recorder);
        }

        void TearDown() override
        {
            // Pending operations end here, while the scenes, the receiver and the persistent
            // manager they may use still exist.
            GetPreloadManager().CompleteAll();
            SetSceneNotificationReceiver(nullptr);
            RuntimeSceneManager& manager = GetSceneManager();
            // The permanent scene is not part of the scene list, so the loop below would not reach
            // its roots.
            manager.GetDontDestroyOnLoadScene().DestroyRoots();
            // Index 0 is read again on each pass because RemoveScene shortens the list. The
            // contents go first, while the scene still gives access to them.
            while (manager.GetSceneCount() > 0)
            {
                MorvaScene* scene = manager.GetSceneAt(0);
                scene->DestroyRoots();
                scene->DestroyLevelManagers();
                manager.RemoveScene(scene);
            }
            DestroySceneManager();
            // Level managers a scene file held beside the ones used.
            dynamic_array<Object*> levelManagers(kMemTempAlloc);
            // The search covers every live level manager, including those that were there before
            // the test. These must be left alone because they go back into their slots below.
            Object::FindObjectsOfType(::TypeOf<LevelGameManager>(), levelManagers);
            for (Object* object : levelManagers)
            {
                bool previous = false;
                // A slot that was empty holds null, which never equals a found object.
                for (GameManager* kept : m_PreviousLevelManagers)
                    previous = previous || kept == object;
                if (!previous)
                    DestroyObjectImmediate(object, true);
            }
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                SetGameManager(slot, m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot]);
            SetGameManager(kBuildSettingsSlot, m_PreviousSettings);
            DestroyObjectImmediate(m_Settings, true);

            // The lookup uses the mapped names, not the disk paths. It has to run before the
            // manager is deleted, since that manager knows which IDs came from which file.
            for (const std::string& path : m_Paths)
            {
                dynamic_array<InstanceID> loaded(kMemTempAlloc);
                m_Manager->GetLoadedInstanceIDsAtPath(core::string(path.c_str()), loaded);
                // Objects already destroyed with their scene give null here and are skipped, so
                // nothing is destroyed twice.
                for (InstanceID id : loaded)
                    if (Object* object = Object::IDToPointer(id))
                        DestroyObjectImmediate(object, true);
            }
            MORVA_DELETE(m_Manager, kMemSerialization);
            SetPersistentManagerForTests(m_PreviousManager);
            if (m_PreviousManager != nullptr)
                RegisterTypeConversions();
            // The read cache is addressed by disk path, so this loop uses the other list. Files
            // are closed before their folder is removed.
            for (const std::string& file : m_Files)
                AsyncReadManager::CloseCachedFile(core::string(file.c_str()));
            std::error_code ignored;
            // The overload with an error code does not throw for file system errors, so a folder
            // that cannot be removed does not fail the test.
            std::filesystem::remove_all(m_Folder, ignored);
        }

        // A level file known as name: root game objects (each with a transform) and extra
        // level managers, in local-ID order.
        void WriteLevel(const char* name, const std::vector<std::string>& roots, int lightmapSettingsCount)
        {
            // Local IDs run on across both loops. With two lightmap settings and the roots "a" and
            // "b", the settings get 1 and 2, "a" and its transform 3 and 4, and "b" and its
            // transform 5 and 6.
            const std::string file = (m_Folder / name).string();
            SerializedFileWriter writer;
            const int index = writer.AddFile(file.c_str());
            std::vector<Object*> made;
            int64_t localID = 1;
            for (int i = 0; i < lightmapSettingsCount; ++i)
            {
                LightmapSettings* settings = NewObject<LightmapSettings>();
                made.push_back(settings);
                EXPECT_TRUE(writer.AddObject(index, *settings, localID++));
            }
            for (const std::string& rootName : roots)
            {
                GameObject* go = NewObject<GameObject>();
                go->Reset();
                go->SetName(rootName.c_str());
                Transform* transform = NewObject<Transform>();
                transform->Reset();
                // The transform is attached before either object is written, so the file stores
                // them as a linked pair.
                go->InsertTransformFirst(*transform);
                EXPECT_TRUE(writer.AddObject(index, *go, localID++));
                EXPECT_TRUE(writer.AddObject(index, *transform, localID++));
                // Only the game object is listed for destruction, because its transform goes with
                // it.
                made.push_back(go);
            }
            EXPECT_TRUE(writer.WriteToDisk(index, file.c_str()));
            // The originals must be gone before a test loads the file. Otherwise searches by type
            // would count them beside the loaded copies.
            for (Object* object : made)
                DestroyObjectImmediate(object, true);
            Register(name, file);
        }

        // A shared-assets file holding only its (empty) preload list.
        void WriteSharedAssets(const char* name)
        {
            const std::string file = (m_Folder / name).string();
            SerializedFileWriter writer;
            const int index = writer.AddFile(file.c_str());
            PreloadData* preload = NewObject<PreloadData>();
            EXPECT_TRUE(writer.AddObject(index, *preload, 1));
            EXPECT_TRUE(writer.WriteToDisk(index, file.c_str()));
            DestroyObjectImmediate(preload, true);
            Register(name, file);
        }

        // Makes the persistent manager open the temporary file when a load asks for the short
        // name, such as "level1". Both strings are remembered because the clean-up needs each of
        // them.
        void Register(const char* name, const std::string& file)
        {
            m_Manager->SetPathRemap(core::string(name), core::string(file.c_str()));
            m_Files.push_back(file);
            m_Paths.push_back(name);
        }

        // Runs frames (bounded) until the loading thread performed the operation; the
        // frames start the thread.
        static bool WaitPerformed(PreloadManagerOperation& operation)
        {
            // The state is tested before each frame, so an operation that has already left the
            // queue costs no wait. The limit is 500 passes of 10 ms, about five seconds of sleep.
            for (int i = 0; i < 500 && operation.GetState() == PreloadManagerOperation::kStateQueued; ++i)
            {
                GetPreloadManager().IntegrateFrame();
                usleep(10000);
            }
            // The state is read once more, so false means the limit ran out. True says only that
            // the operation left the queued state, not that it is done.
            return operation.GetState() != PreloadManagerOperation::kStateQueued;
        }

        // Follows the scene's linked root list from the front, so the names come out in list order
        // and comparisons also check the order.
        static std::vector<std::string> RootNames(MorvaScene& scene)
        {
            std::vector<std::string> out;
            for (TransformSceneRootNode* node = scene.GetRoots().front(); node != nullptr; node = scene.GetRoots().next(*node))
                out.push_back(node->GetOwner()->GetGameObjectPtr()->GetName());
            return out;
        }

        // The empty name leaves the choice to the build index. LoadSceneNow takes these resolved
        // files instead of a name.
        static ResolvedSceneFiles Files(int buildIndex)
        {
            ResolvedSceneFiles files;
            EXPECT_TRUE(ResolveSceneFiles("", buildIndex, files));
            return files;
        }

        // SetUp registers its address as the receiver, and TearDown unregisters it before removing
        // scenes.
        LoadRecorder recorder;
        BuildSettings* m_Settings = nullptr;
        GameManager* m_PreviousSettings = nullptr;
        GameManager* m_PreviousLevelManagers[kSceneLevelManagerCount] = {};
        PersistentManager* m_PreviousManager = nullptr;
        PersistentManager* m_Manager = nullptr;
        std::filesystem::path m_Folder;
        // Register fills this list of disk paths and the next one of mapped names together, so
        // equal positions belong to the same file.
        std::vector<std::string> m_Files;
        std::vector<std::string> m_Paths;
    };
}

// The file holds two lightmap settings and no render settings, so one load shows both how a
// duplicate is handled and how a missing manager is filled in.
TEST_F(SceneLoadingTest, TheFirstSceneLoadsActiveWithItsRootsAndLevelManagers)
{
    WriteLevel("level0", {"a", "b"}, 2);
    WriteSharedAssets("sharedassets0.assets");
    serializetest::LogCapture log;
    RuntimeSceneManager& manager = GetSceneManager();
    // A lambda without captures cannot reach local variables, but it can use a static one. The
    // pointer is set anew on each run to the local list.
    static std::vector<std::string>* s_Times;
    std::vector<std::string> times;
    s_Times = &times;
    auto onTimes = [](const SceneLoadTimes* t, const char* name) {
        // The suffix appears only when the total time is not negative, so a load with a valid time
        // gives "First 0 timed".
        s_Times->push_back(std::string(name) + " " + std::to_string(t->buildIndex) + (t->totalMs >= 0.0f ? " timed" : ""));
    };
    GetSceneLoadTimeCallbacks().Register(onTimes);

    MorvaScene* scene = manager.LoadSceneNow(Files(0), kSceneLoadFirstScene);
    // Unregistering here keeps later loads from writing through the static pointer after the local
    // list is gone.
    GetSceneLoadTimeCallbacks().Unregister(onTimes);
    EXPECT_EQ(times, std::vector<std::string>{"First 0 timed"});

    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadState(), kSceneLoaded);
    EXPECT_EQ(manager.GetActiveScene(), scene);
    EXPECT_EQ(manager.GetLoadingSceneCount(), 0);
    EXPECT_EQ(RootNames(*scene), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(log.Count("Multiple managers are loaded of type: LightmapSettings"), 1);
    LevelGameManager* render = scene->GetLevelManager(kRenderSettingsSlot);
    ASSERT_NE(render, nullptr);
    // This manager did not come from the file, so the load itself supplied it and named it after
    // its class.
    EXPECT_STREQ(render->GetName(), "RenderSettings");
    EXPECT_EQ(GetGameManagerIfExists(kRenderSettingsSlot), render);
    // One of the file's own, not a new one.
    dynamic_array<Object*> allLightmaps(kMemTempAlloc);
    Object::FindObjectsOfType(::TypeOf<LightmapSettings>(), allLightmaps);
    // WriteLevel destroyed the two it wrote, so two live objects are the two loaded ones. A third
    // would mean that the load had made a default beside them.
    EXPECT_EQ(allLightmaps.size(), 2u);
    LevelGameManager* lightmaps = scene->GetLevelManager(kLightmapSettingsSlot);
    ASSERT_NE(lightmaps, nullptr);
    // The next line calls back(), which is undefined on an empty vector, so the test must stop
    // here if nothing was recorded.
    ASSERT_FALSE(recorder.calls.empty());
    EXPECT_EQ(recorder.calls.back(), "loaded " + std::to_string(scene->GetHandle()) + " 2");
}

TEST_F(SceneLoadingTest, HeldActivationStaysAtNineTenthsUntilAllowed)
{
    WriteLevel("level1", {"held"}, 0);
    WriteSharedAssets("sharedassets1.assets");
    RuntimeSceneManager& manager = GetSceneManager();
    manager.CreateAndActivateEmptyScene();

    LoadSceneOperation* operation = manager.LoadSceneByNameOrIndex("Second", -1, kSceneLoadAdditive, false);
    ASSERT_NE(operation, nullptr);
    // Activation is switched off before any frame runs, because a frame could otherwise load and
    // activate the scene in one go.
    operation->SetAllowSceneActivation(false);
    ASSERT_TRUE(WaitPerformed(*operation));
    // The extra frames show that the load really waits at its progress value and was not merely
    // caught on the way past it.
    for (int frame = 0; frame < 5; ++frame)
        GetPreloadManager().IntegrateFrame();
    EXPECT_FLOAT_EQ(operation->GetProgress(), 0.9f);
    EXPECT_EQ(operation->GetScene().GetLoadState(), kSceneLoading);
    EXPECT_FALSE(operation->IsDone());

    // The host's counter keeps running across tests, so only the difference from this reading
    // means something.
    const int keyboardHides = HostGetCallCount("HostKeyboardHide");
    operation->SetAllowSceneActivation(true);
    // With the loading work already performed, one frame is enough to activate the scene.
    GetPreloadManager().IntegrateFrame();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(HostGetCallCount("HostKeyboardHide"), keyboardHides) << "an additive load keeps the keyboard";
    EXPECT_EQ(operation->GetScene().GetLoadState(), kSceneLoaded);
    EXPECT_EQ(RootNames(operation->GetScene()), std::vector<std::string>{"held"});
    EXPECT_EQ(RootNames(*manager.GetSceneAt(0)), std::vector<std::string>{});
    EXPECT_EQ(manager.GetSceneCount(), 2);  // additive: the empty scene stays
    operation->Release();
}

TEST_F(SceneLoadingTest, ASingleLoadReplacesTheWorldButSparesDontDestroyOnLoad)
{
    WriteLevel("level1", {"next"}, 0);
    WriteSharedAssets("sharedassets1.assets");
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* old = manager.CreateAndActivateEmptyScene();
    // Builds a root in the old scene. The transform is attached and placed in the scene before
    // Activate, so activation happens with the object in its final position.
    auto makeRoot = [&](const char* name) {
        GameObject* go = NewObject<GameObject>();
        go->Reset();
        go->SetName(name);
        Transform* transform = NewObject<Transform>();
        transform->Reset();
        go->InsertTransformFirst(*transform);
        AddRootToScene(*old, *transform);
        go->Activate();
        return go;
    };
    GameObject* permanent = makeRoot("permanent");
    GameObject* alreadyHidden = makeRoot("alreadyHidden");
    // Bit 4 is the flag that spares objects during the single load. Setting it beforehand lets the
    // test tell a flag the load added from one that was already there.
    alreadyHidden->SetHideFlags(4);
    // A component of a spared root that carries the bit itself.
    Transform* hiddenTransform = permanent->QueryTransform();
    // The qualified call runs Object's own version even if a derived class has another, so the bit
    // goes on this component alone.
    hiddenTransform->Object::SetHideFlags(4);
    GameObject* doomed = makeRoot("doomed");
    // The ID is kept because the pointer must not be used once the load has destroyed the object.
    const InstanceID doomedID = doomed->GetInstanceID();
    ASSERT_TRUE(manager.MakeDontDestroyOnLoad(permanent));
    ASSERT_TRUE(manager.MakeDontDestroyOnLoad(alreadyHidden));
    const int32_t oldHandle = old->GetHandle();

    // What the collection of unused assets and the level-load reset see of the new scene.
    static std::vector<std::string>* s_Seen;
    std::vector<std::string> seen;
    s_Seen = &seen;
    auto onCollect = [](UnreferencedAssetCollector&) {
        // The dash stands for a collection that ran with no active scene or with one that was not
        // yet loaded.
        MorvaScene* active = GetSceneManager().GetActiveScene();
        s_Seen->push_back(std::string("collect ") + (active != nullptr && active->GetLoadState() == kSceneLoaded ? "loaded" : "-"));
    };
    auto onReset = []() {
        // The count is -1 when no scene is being integrated. The expected "reset 1" therefore
        // shows that the new scene and its single root were in place.
        MorvaScene* top = GetSceneManager().GetIntegratingScene();
        s_Seen->push_back("reset " + std::to_string(top != nullptr ? top->CountRoots() : -1));
    };
    GetEngineCallbacks().collectUnreferencedAssetRoots.Register(onCollect);
    GetEngineCallbacks().resetAfterSceneLoad.Register(onReset);

    const int keyboardHides = HostGetCallCount("HostKeyboardHide");
    RecordingAudio audio;
    SetIAudio(&audio);
    LoadSceneOperation* operation = manager.LoadSceneByNameOrIndex("", 1, kSceneLoadSingle, false);
    ASSERT_NE(operation, nullptr);
    EXPECT_EQ(operation->GetReferenceCount(), 2);  // the caller's and the preload manager's
    GetPreloadManager().CompleteAll();
    // The recorder is a local object, so the global pointer is cleared before it goes out of
    // scope.
    SetIAudio(nullptr);
    EXPECT_EQ(HostGetCallCount("HostKeyboardHide"), keyboardHides + 1) << "a single load hides the keyboard";
    EXPECT_EQ(audio.calls, (std::vector<std::string>{"PauseVideoTextures"})) << "the old scene's video textures pause";
    GetEngineCallbacks().collectUnreferencedAssetRoots.Unregister(onCollect);
    GetEngineCallbacks().resetAfterSceneLoad.Unregister(onReset);
    // The reset ran with the new root awake; the collection queued behind the load ran after it.
    EXPECT_EQ(seen, (std::vector<std::string>{"reset 1", "collect loaded"}));
    EXPECT_EQ(recorder.calls.back(), "loaded " + std::to_string(operation->GetScene().GetHandle()) + " 0");

    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(Object::IDToPointer(doomedID), nullptr);
    EXPECT_EQ(manager.FindSceneByHandle(oldHandle), nullptr);
    ASSERT_EQ(manager.GetSceneCount(), 1);
    EXPECT_EQ(manager.GetActiveScene(), &operation->GetScene());
    EXPECT_EQ(RootNames(manager.GetDontDestroyOnLoadScene()),
              (std::vector<std::string>{"permanent", "alreadyHidden"}));
    // The load added this bit to the permanent object for its own use and took it off again. The
    // two checks that follow show that bits set beforehand survive.
    EXPECT_EQ(permanent->GetHideFlags() & 4, 0);
    EXPECT_EQ(hiddenTransform->GetHideFlags() & 4, 4);
    hiddenTransform->Object::SetHideFlags(0);
    EXPECT_EQ(alreadyHidden->GetHideFlags() & 4, 4);
    alreadyHidden->SetHideFlags(0);
    operation->Release();
}

TEST_F(SceneLoadingTest, AMissingLevelFileLogsAndLoadsAnEmptyScene)
{
    serializetest::LogCapture log;
    RuntimeSceneManager& manager = GetSceneManager();
    manager.CreateAndActivateEmptyScene();
    // No level2 file is mapped, yet the load does not fail: it logs the message and returns a
    // loaded scene without roots.
    MorvaScene* scene = manager.LoadSceneNow(Files(2), kSceneLoadAdditive);
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->GetLoadState(), kSceneLoaded);
    EXPECT_EQ(scene->CountRoots(), 0);
    EXPECT_EQ(log.Count("The level file 'level2' does not exist."), 1);
}

TEST_F(SceneLoadingTest, UnresolvedLoadsLogAndCreateNoScene)
{
    serializetest::LogCapture log;
    RuntimeSceneManager& manager = GetSceneManager();
    // The list has three entries, so 3 is the first index past its end. The three calls reach
    // three different messages: index out of range, neither name nor index usable, and unknown
    // name.
    EXPECT_EQ(manager.LoadSceneByNameOrIndex("", 3, kSceneLoadSingle, false), nullptr);
    EXPECT_EQ(manager.LoadSceneByNameOrIndex("", -2, kSceneLoadSingle, false), nullptr);
    EXPECT_EQ(manager.LoadSceneByNameOrIndex("Nowhere", -1, kSceneLoadSingle, false), nullptr);
    EXPECT_EQ(log.Count("Scene with build index: 3 couldn't be loaded because it has not been added to the build "
                        "settings.\nTo add a scene to the build settings use the menu File->Build Settings..."),
              1);
    EXPECT_EQ(log.Count("Cannot load scene: Invalid scene name (empty string) and invalid build index -2"), 1);
    EXPECT_EQ(log.Count("Scene 'Nowhere' couldn't be loaded because it has not been added to the build settings or "
                        "the AssetBundle has not been loaded.\nTo add a scene to the build settings use the menu "
                        "File->Build Settings..."),
              1);
    EXPECT_EQ(manager.GetSceneCount(), 0);
}

TEST_F(SceneLoadingTest, AbortAtQuitLeavesNoSceneLoading)
{
    WriteLevel("level1", {"late"}, 0);
    WriteSharedAssets("sharedassets1.assets");
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* active = manager.CreateAndActivateEmptyScene();
    LoadSceneOperation* operation = manager.LoadSceneByNameOrIndex("Second", -1, kSceneLoadAdditive, false);
    ASSERT_NE(operation, nullptr);
    // The handle is copied now because the abort removes the scene that holds it.
    const int32_t handle = operation->GetScene().GetHandle();

    // No frame has run since the request, so the operation is still waiting in the preload manager
    // when its scene is taken away.
    manager.AbortLoadingScenes();
    EXPECT_EQ(manager.GetLoadingSceneCount(), 0);
    EXPECT_EQ(manager.FindSceneByHandle(handle), nullptr);
    EXPECT_EQ(manager.GetSceneCount(), 1);

    // The operation still in the preload manager finishes without bringing the scene back.
    GetPreloadManager().CompleteAll();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(manager.GetActiveScene(), active);
    EXPECT_EQ(manager.GetSceneCount(), 1);
    // Gives back the caller's reference, which is separate from the one the preload manager holds.
    operation->Release();
}

}  // namespace scene_manager_loading_tests
