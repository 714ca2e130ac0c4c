// The scene manager without the loading thread: resolution, lookups, roots, permanence,
// unloading, merging, the world clean-up's drop, and the level-load reset.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/BaseObjects/DelayedCallManager.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/LevelManagerTestSupport.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Scenes/SceneLoadReset.h"
#include "Runtime/Objects/Scenes/SceneNotifications.h"
#include "Runtime/Objects/Scenes/UnloadSceneOperation.h"
#include "Runtime/Objects/Tests/GameObjectTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Objects/Transform/TransformSceneRoots.h"

namespace scene_manager_tests
{

namespace
{
    // Drives the scene manager on scenes built in memory, so no level file is read. Each test gets
    // a new scene manager, a build list of seven entries and a recording receiver, and the
    // clean-up puts the earlier global managers back. Tests build small hierarchies with Make,
    // carry out one operation, and compare root order, lookups by instance ID, global slots and
    // recorded calls. Handles and IDs are taken before an operation that may destroy their owner.
    const char* const kLastSceneWarning =
        "Unloading the last loaded scene %s(build index: %d), is not supported. Please use "
        "SceneManager.LoadScene()/EditorSceneManager.OpenScene() to switch to another scene.";

    struct SceneRecorder : SceneNotificationReceiver
    {
        std::vector<std::string> calls;
        void SceneLoaded(int32_t handle, int32_t mode) override
        {
            calls.push_back("loaded " + std::to_string(handle) + " " + std::to_string(mode));
        }
        void SceneUnloaded(int32_t handle) override { calls.push_back("unloaded " + std::to_string(handle)); }
        void ActiveSceneChanged(int32_t previous, int32_t current) override
        {
            // A previous handle of 0 stands for no active scene, as in "active 0 5" when the scene
            // with handle 5 is the first to become active.
            calls.push_back("active " + std::to_string(previous) + " " + std::to_string(current));
        }
    };

    // Returns the object as created, without Reset or activation, so Make and the tests carry out
    // those steps themselves.
    template<class T>
    T* NewObject()
    {
        return static_cast<T*>(Object::CreateInstanceOfType(::TypeOf<T>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
    }

    // The members are protected so that the parameterized resolution fixture, which derives from
    // this class, can read the build list.
    class SceneManagerTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_PreviousSettings = GetGameManagerIfExists(kBuildSettingsSlot);
            m_Settings = NewObject<BuildSettings>();
            // The indices run from 0 to 6, which makes 7 the first one out of range. LevelThree,
            // at index 3, is the entry inside a subfolder and serves the partial path cases.
            m_Settings->scenes = {"Assets/Intro.morva",  "Assets/Menu.morva",   "Assets/Lobby.morva",
                                  "Assets/Scenes/LevelThree.morva", "Assets/Shop.morva", "Assets/Table.morva",
                                  "Assets/Credits.morva"};
            m_Settings->AwakeAfterLoad(3);
            SetGameManager(kBuildSettingsSlot, m_Settings);
            // Activating a scene installs its own level managers in these global slots. The
            // current ones are saved at index slot minus first slot, for TearDown to restore.
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot] = GetGameManagerIfExists(slot);
            CreateSceneManager();
            SetSceneNotificationReceiver(&recorder);
        }

        void TearDown() override
        {
            // The receiver goes first, so removing the leftover scenes below is not recorded.
            SetSceneNotificationReceiver(nullptr);
            RuntimeSceneManager& manager = GetSceneManager();
            // The permanent scene is never in the scene list, so its roots need a call of their
            // own.
            manager.GetDontDestroyOnLoadScene().DestroyRoots();
            // RemoveScene shortens the list, so the loop takes index 0 until none are left.
            while (manager.GetSceneCount() > 0)
            {
                MorvaScene* scene = manager.GetSceneAt(0);
                scene->DestroyRoots();
                scene->DestroyLevelManagers();
                manager.RemoveScene(scene);
            }
            DestroySceneManager();
            // Slots that were empty before the test get null again.
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                SetGameManager(slot, m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot]);
            SetGameManager(kBuildSettingsSlot, m_PreviousSettings);
            DestroyObjectImmediate(m_Settings, true);
        }

        // A game object with a transform, a root of scene (or a child of parent).
        GameObject* Make(const char* name, MorvaScene* scene, Transform* parent = nullptr)
        {
            GameObject* go = NewObject<GameObject>();
            go->Reset();
            go->SetName(name);
            Transform* transform = NewObject<Transform>();
            transform->Reset();
            go->InsertTransformFirst(*transform);
            // A parent takes precedence over the scene argument. With neither given, the transform
            // stays wherever its creation put it.
            if (parent != nullptr)
                transform->SetParent(parent, true);
            else if (scene != nullptr && transform->GetScene() != scene)
            {
                // A new transform can already be a root of the active scene. It is taken out there
                // before it is added to the requested one, so that it is never listed in two
                // scenes. Transforms already in the right scene are left alone, which keeps the
                // creation order.
                RemoveRootFromScene(*transform);
                AddRootToScene(*scene, *transform);
            }
            // Activation comes last, when the parent or scene is already settled.
            go->Activate();
            return go;
        }

        // Returns the transforms in the order of the scene's linked list, so comparing two results
        // also checks the order of the roots.
        static std::vector<Transform*> Roots(MorvaScene& scene)
        {
            std::vector<Transform*> out;
            for (TransformSceneRootNode* node = scene.GetRoots().front(); node != nullptr; node = scene.GetRoots().next(*node))
                out.push_back(node->GetOwner());
            return out;
        }

        // The handle is read from the scene itself, so tests that unload a scene store this string
        // beforehand.
        static std::string H(MorvaScene* scene) { return std::to_string(scene->GetHandle()); }

        SceneRecorder recorder;
        BuildSettings* m_Settings = nullptr;
        GameManager* m_PreviousSettings = nullptr;
        GameManager* m_PreviousLevelManagers[kSceneLevelManagerCount] = {};
    };
}

// [SECTION] Resolution
struct ResolveCase
{
    // An empty name leaves the decision to the build index, and an index of -1 goes with the cases
    // that search by name.
    const char* name;
    int32_t buildIndex;
    bool resolved;
    // Read only when the case is expected to resolve; the failing cases put 0 here and it is not
    // used.
    int32_t expectedIndex;
};

// Deriving from the fixture runs its SetUp and TearDown around each case.
class SceneResolution : public SceneManagerTest, public ::testing::WithParamInterface<ResolveCase>
{
};

TEST_P(SceneResolution, NamesAndIndicesGiveTheBuildListFiles)
{
    const ResolveCase& c = GetParam();
    ResolvedSceneFiles files;
    // The old value proves that a failed resolution clears the result and does not just leave it
    // untouched.
    files.path = "stale";
    // This check must stop the test, since the following lines choose their expectations by
    // whether the case should resolve.
    ASSERT_EQ(ResolveSceneFiles(c.name, c.buildIndex, files), c.resolved);
    if (!c.resolved)
    {
        EXPECT_TRUE(files.path.empty());
        EXPECT_EQ(files.buildIndex, -1);
        return;
    }
    EXPECT_EQ(files.buildIndex, c.expectedIndex);
    // For index 3 this is the full "Assets/Scenes/LevelThree.morva", although the caller gave only
    // part of it. The two file names then become "level3" and "sharedassets3.assets".
    EXPECT_EQ(files.path, m_Settings->scenes[(size_t)c.expectedIndex]);
    EXPECT_EQ(std::string(files.levelFilePath.c_str()), "level" + std::to_string(c.expectedIndex));
    EXPECT_EQ(std::string(files.sharedAssetsPath.c_str()), "sharedassets" + std::to_string(c.expectedIndex) + ".assets");
}

// Names match without regard to case and also with part of their folder. Index 6 is the last valid
// one, 7 lies past the end, and an empty name with -1 or -2 leaves nothing to search for.
INSTANTIATE_TEST_SUITE_P(
    Cases, SceneResolution,
    ::testing::Values(ResolveCase{"LevelThree", -1, true, 3}, ResolveCase{"levelTHREE", -1, true, 3},
                      ResolveCase{"Scenes/LevelThree", -1, true, 3}, ResolveCase{"", 0, true, 0},
                      ResolveCase{"", 6, true, 6}, ResolveCase{"", 7, false, 0}, ResolveCase{"", -2, false, 0},
                      ResolveCase{"Nowhere", -1, false, 0}, ResolveCase{"", -1, false, 0}));

// [SECTION] Lookups
TEST_F(SceneManagerTest, LookupsByNamePathHandleAndIndex)
{
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* empty = manager.CreateEmptyScene();
    EXPECT_EQ(manager.FindSceneByHandle(empty->GetHandle()), empty);
    // The permanent scene can be found by its handle, although the lookup by name below does not
    // return it.
    EXPECT_EQ(manager.FindSceneByHandle(manager.GetDontDestroyOnLoadScene().GetHandle()),
              &manager.GetDontDestroyOnLoadScene());
    // No scene has handle 0, which leaves that value free to mean "none" in the notifications.
    EXPECT_EQ(manager.FindSceneByHandle(0), nullptr);
    // A scene made in memory has no place in the build list and carries index -1, so a search for
    // -1 finds it.
    EXPECT_EQ(manager.FindSceneByBuildIndex(-1), empty);
    EXPECT_EQ(manager.FindSceneByName("DontDestroyOnLoad"), nullptr);  // never in the list
    EXPECT_EQ(manager.GetDontDestroyOnLoadScene().GetLoadState(), kSceneLoaded);
}

// [SECTION] Level managers
TEST_F(SceneManagerTest, AnEmptySceneGetsFourNamedLevelManagersInstalledWhenActive)
{
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* scene = manager.CreateAndActivateEmptyScene();
    EXPECT_EQ(manager.GetActiveScene(), scene);
    EXPECT_EQ(scene->GetLoadState(), kSceneLoaded);
    for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
    {
        LevelGameManager* levelManager = scene->GetLevelManager(slot);
        ASSERT_NE(levelManager, nullptr) << slot;
        EXPECT_STREQ(levelManager->GetName(), GetGameManagerSlotClassName(slot));
        // The global slot and the scene must hold the same object, which shows that activation
        // installed the scene's own manager.
        EXPECT_EQ(GetGameManagerIfExists(slot), levelManager);
    }
    ASSERT_NE(scene->GetLevelManager(kRenderSettingsSlot), nullptr);
    // The name check in the loop compares only text; this one confirms the actual type.
    EXPECT_TRUE(scene->GetLevelManager(kRenderSettingsSlot)->Is<RenderSettings>());
    // One call is expected in total: creating an empty scene reports its activation but no load.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"active 0 " + H(scene)});
}

// [SECTION] Roots and permanence
TEST_F(SceneManagerTest, NewRootsJoinTheActiveSceneAndChildrenDoNot)
{
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* scene = manager.CreateAndActivateEmptyScene();
    GameObject* a = Make("a", scene);
    GameObject* b = Make("b", scene);
    // The child gets no scene argument and takes its scene from its parent, yet it must not show
    // up among the roots.
    GameObject* child = Make("child", nullptr, a->QueryTransform());
    EXPECT_EQ(Roots(*scene), (std::vector<Transform*>{a->QueryTransform(), b->QueryTransform()}));
    EXPECT_EQ(child->QueryTransform()->GetScene(), scene);
    EXPECT_EQ(manager.GetSceneForNewRoots(), scene);
}

TEST_F(SceneManagerTest, DontDestroyOnLoadRefusesChildrenAndMovesRootHierarchies)
{
    serializetest::LogCapture log;
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* scene = manager.CreateAndActivateEmptyScene();
    GameObject* root = Make("root", scene);
    GameObject* other = Make("other", scene);
    GameObject* child = Make("child", nullptr, root->QueryTransform());

    // The child is refused and the hierarchy stays as it was: the call does not move the parent in
    // its place.
    EXPECT_FALSE(manager.MakeDontDestroyOnLoad(child));
    EXPECT_EQ(log.Count("DontDestroyOnLoad only work for root GameObjects or components on root GameObjects."), 1);
    EXPECT_EQ(Roots(*scene), (std::vector<Transform*>{root->QueryTransform(), other->QueryTransform()}));

    // Neither a game object nor a component.
    EXPECT_FALSE(manager.MakeDontDestroyOnLoad(scene->GetLevelManager(kRenderSettingsSlot)));
    // Null is an accepted argument and gives false.
    EXPECT_FALSE(manager.MakeDontDestroyOnLoad(nullptr));

    // A component stands for its game object; the hierarchy goes along.
    EXPECT_TRUE(manager.MakeDontDestroyOnLoad(root->QueryTransform()));
    MorvaScene& permanent = manager.GetDontDestroyOnLoadScene();
    EXPECT_EQ(Roots(*scene), std::vector<Transform*>{other->QueryTransform()});
    EXPECT_EQ(Roots(permanent), std::vector<Transform*>{root->QueryTransform()});
    // Only the root is listed in the permanent scene, but the child reports that scene too.
    EXPECT_EQ(child->QueryTransform()->GetScene(), &permanent);
    // Appended at the end; a second call keeps a single entry.
    EXPECT_TRUE(manager.MakeDontDestroyOnLoad(other));
    EXPECT_TRUE(manager.MakeDontDestroyOnLoad(other));
    EXPECT_EQ(Roots(permanent), (std::vector<Transform*>{root->QueryTransform(), other->QueryTransform()}));
}

TEST_F(SceneManagerTest, MergeMovesTheRootsInOrderAndUnloadsTheSource)
{
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* destination = manager.CreateAndActivateEmptyScene();
    MorvaScene* source = manager.CreateEmptyScene();
    GameObject* d1 = Make("d1", destination);
    GameObject* s1 = Make("s1", source);
    GameObject* s2 = Make("s2", source);
    // The ID lets the test show afterwards that the object was moved and not replaced by a copy.
    const InstanceID s1ID = s1->GetInstanceID();
    std::vector<std::pair<MorvaScene*, MorvaScene*>> merged;
    // The callback is a lambda without captures, so it reaches the local list through this static
    // pointer.
    static std::vector<std::pair<MorvaScene*, MorvaScene*>>* s_Merged;
    s_Merged = &merged;
    auto onMerged = [](MorvaScene* a, MorvaScene* b) { s_Merged->push_back({a, b}); };
    GetEngineCallbacks().scenesMerged.Register(onMerged);
    // The merge removes the source scene, so its handle is turned into text first.
    const std::string sourceHandle = H(source);
    // Drops the activation recorded while the scenes were set up, so that only the merge's own
    // calls remain.
    recorder.calls.clear();

    manager.MergeScenes(source, destination);
    GetEngineCallbacks().scenesMerged.Unregister(onMerged);

    EXPECT_EQ(merged.size(), 1u);
    // The roots of the source follow those already in the destination and keep their order: d1,
    // then s1 and s2.
    EXPECT_EQ(Roots(*destination),
              (std::vector<Transform*>{d1->QueryTransform(), s1->QueryTransform(), s2->QueryTransform()}));
    EXPECT_EQ(s2->QueryTransform()->GetScene(), destination);
    EXPECT_EQ(manager.GetSceneCount(), 1);
    EXPECT_EQ(manager.GetSceneAt(0), destination);
    EXPECT_EQ(Object::IDToPointer(s1ID), s1);  // moved, not destroyed
    // The destination was active all along, so no change of active scene is reported.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"unloaded " + sourceHandle});
}

// [SECTION] Unloading
TEST_F(SceneManagerTest, TheLastLoadedSceneAndALoadingSceneCannotBeUnloaded)
{
    serializetest::LogCapture log;
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* only = manager.CreateAndActivateEmptyScene();
    MorvaScene* loading = manager.CreateEmptyScene();
    // The state is set by hand, without a load. This scene does not count as loaded, which makes
    // the first one the last loaded scene.
    loading->SetLoadState(kSceneLoading);

    EXPECT_EQ(manager.BeginUnloadScene(only), nullptr);
    EXPECT_FALSE(manager.UnloadSceneNow(only));
    char expected[512];
    // The empty name and index -1 of a scene made in memory turn the template into "scene (build
    // index: -1), is not supported".
    snprintf(expected, sizeof expected, kLastSceneWarning, "", -1);
    // The queued and the immediate path each log the warning once.
    EXPECT_EQ(log.Count(expected), 2);
    log.Clear();
    EXPECT_EQ(manager.BeginUnloadScene(loading), nullptr);
    EXPECT_FALSE(manager.UnloadSceneNow(loading));
    // A loading scene is refused by both paths without any message, unlike the last loaded one.
    EXPECT_TRUE(log.entries.empty());
    EXPECT_EQ(only->GetLoadState(), kSceneLoaded);
    EXPECT_EQ(manager.GetSceneCount(), 2);
    // Takes the forced state back before the clean-up removes the scene.
    loading->SetLoadState(kSceneNotLoaded);
}

TEST_F(SceneManagerTest, UnloadingTheActiveSceneActivatesTheOtherAndDestroysItsContents)
{
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* first = manager.CreateAndActivateEmptyScene();
    MorvaScene* second = manager.CreateEmptyScene();
    GameObject* root = Make("root", first);
    GameObject* child = Make("child", nullptr, root->QueryTransform());
    const InstanceID rootID = root->GetInstanceID();
    const InstanceID childID = child->GetInstanceID();
    // This call takes a position counted from 0 within the level managers, while GetLevelManager
    // takes the full slot number, hence the subtraction.
    const InstanceID lightmapsID = first->GetLevelManagerID(kLightmapSettingsSlot - kFirstLevelGameManagerSlot);
    const std::string a = H(first), b = H(second);
    recorder.calls.clear();

    EXPECT_TRUE(manager.UnloadSceneNow(first));

    EXPECT_EQ(manager.GetActiveScene(), second);
    // The other scene becomes active before the old one is reported as unloaded, so a receiver
    // never sees an unloaded scene as the active one.
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{"active " + a + " " + b, "unloaded " + a}));
    EXPECT_EQ(Object::IDToPointer(rootID), nullptr);
    EXPECT_EQ(Object::IDToPointer(childID), nullptr);
    EXPECT_EQ(Object::IDToPointer(lightmapsID), nullptr);
    EXPECT_EQ(manager.GetSceneCount(), 1);
    // The managers of the second scene took over the global slots, so none still refers to an
    // object destroyed with the first.
    EXPECT_EQ(GetGameManagerIfExists(kLightmapSettingsSlot), second->GetLevelManager(kLightmapSettingsSlot));
}

TEST_F(SceneManagerTest, AQueuedUnloadRunsAtIntegration)
{
    RuntimeSceneManager& manager = GetSceneManager();
    manager.CreateAndActivateEmptyScene();
    MorvaScene* second = manager.CreateEmptyScene();
    const int32_t handle = second->GetHandle();
    UnloadSceneOperation* operation = manager.BeginUnloadScene(second);
    ASSERT_NE(operation, nullptr);
    // The state changes as soon as the unload is requested, while the scene itself stays until the
    // operation runs.
    EXPECT_EQ(second->GetLoadState(), kSceneUnloading);
    GetPreloadManager().CompleteAll();
    EXPECT_TRUE(operation->IsDone());
    EXPECT_EQ(operation->GetProgress(), 1.0f);
    // The caller holds a reference to the returned operation, so it can still be queried after it
    // has finished and is given up here.
    operation->Release();
    EXPECT_EQ(manager.FindSceneByHandle(handle), nullptr);
    EXPECT_EQ(recorder.calls.back(), "unloaded " + std::to_string(handle));
}

TEST_F(SceneManagerTest, TheWorldCleanUpDropsLoadedScenesAndKeepsLoadingOnes)
{
    RuntimeSceneManager& manager = GetSceneManager();
    MorvaScene* loaded = manager.CreateAndActivateEmptyScene();
    MorvaScene* loading = manager.CreateEmptyScene();
    loading->SetLoadState(kSceneLoading);
    GameObject* kept = Make("kept", loaded);
    // Moving the object out of the loaded scene is what lets it be checked in the permanent scene
    // after the clean-up.
    manager.MakeDontDestroyOnLoad(kept);
    kept->SetHideFlags(kept->GetHideFlags() | 4);  // as the single load spares it
    GameObject* gone = Make("gone", loaded);
    const InstanceID goneID = gone->GetInstanceID();
    const std::string handle = H(loaded);
    recorder.calls.clear();
    serializetest::LogCapture log;

    DestroyAllSceneGameObjects();

    EXPECT_EQ(Object::IDToPointer(goneID), nullptr);
    // The active scene was among those dropped, and the one still loading is not activated in its
    // place.
    EXPECT_EQ(manager.GetActiveScene(), nullptr);
    ASSERT_EQ(manager.GetSceneCount(), 1);
    EXPECT_EQ(manager.GetSceneAt(0), loading);
    // Losing the active scene is not reported as a change; only the unload is.
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"unloaded " + handle});
    EXPECT_EQ(Roots(manager.GetDontDestroyOnLoadScene()), std::vector<Transform*>{kept->QueryTransform()});
    // Removes the bit this test added, leaving other flags as they are, so that the clean-up meets
    // an ordinary object.
    kept->SetHideFlags(kept->GetHideFlags() & ~4);
    loading->SetLoadState(kSceneNotLoaded);
}

TEST_F(SceneManagerTest, AbortLeavesNoSceneLoading)
{
    RuntimeSceneManager& manager = GetSceneManager();
    manager.CreateAndActivateEmptyScene();
    manager.AbortLoadingScenes();  // nothing loading: nothing happens
    EXPECT_EQ(manager.GetSceneCount(), 1);
    EXPECT_EQ(manager.GetLoadingSceneCount(), 0);
}

// [SECTION] The world clean-up's collection and the level-load reset
TEST_F(SceneManagerTest, CollectionSkipsPersistentAndDontSaveGameObjects)
{
    GameObject* plain = Make("plain", nullptr);
    GameObject* dontSave = Make("dontSave", nullptr);
    dontSave->SetHideFlags(4);
    dynamic_array<int32_t> ids(kMemTempAlloc);
    CollectSceneGameObjectsToDestroy(ids);
    bool hasPlain = false, hasDontSave = false;
    // The list may contain other game objects, so the test looks for its own two and does not
    // compare the whole list.
    for (int32_t id : ids)
    {
        hasPlain = hasPlain || id == plain->GetInstanceID();
        hasDontSave = hasDontSave || id == dontSave->GetInstanceID();
    }
    EXPECT_TRUE(hasPlain);
    EXPECT_FALSE(hasDontSave);
    DestroyObjectImmediate(plain, false);
    DestroyObjectImmediate(dontSave, false);
}

TEST_F(SceneManagerTest, ResetRunsItsCallbacksAndTheLevelLoadDelayedCalls)
{
    // The slot may hold a manager already. It is put back at the end, so the calls scheduled here
    // stay in a separate one.
    GameManager* previous = GetGameManagerIfExists(kDelayedCallManagerSlot);
    DelayedCallManager* delayed = NewObject<DelayedCallManager>();
    SetGameManager(kDelayedCallManagerSlot, delayed);
    static std::vector<std::string>* s_Order;
    std::vector<std::string> order;
    s_Order = &order;
    GameObject* target = Make("target", nullptr);
    // The pointer given to Schedule comes back as tag, which tells the two scheduled calls apart
    // by their text.
    auto call = [](Object*, void* tag) -> int {
        s_Order->push_back(static_cast<const char*>(tag));
        return 0;
    };
    static const char kLevel[] = "level", kFrame[] = "frame";
    // Both calls have the same target and no delay and differ only in mode, so the mode alone
    // decides which of them the reset runs.
    delayed->Schedule(call, target->GetInstanceID(), (void*)kLevel, nullptr, 0.0f, kDelayedCallAfterLevelLoad, 0.0f);
    delayed->Schedule(call, target->GetInstanceID(), (void*)kFrame, nullptr, 0.0f, kDelayedCallFrame, 0.0f);
    auto onReset = []() { s_Order->push_back("callback"); };
    GetEngineCallbacks().resetAfterSceneLoad.Register(onReset);

    ResetAfterSceneLoad();

    GetEngineCallbacks().resetAfterSceneLoad.Unregister(onReset);
    // The registered callback comes before the delayed call, and the call scheduled for a frame
    // does not run at all.
    EXPECT_EQ(order, (std::vector<std::string>{"callback", "level"}));
    // The slot is switched back before the temporary manager is destroyed, so it never refers to a
    // dead object.
    SetGameManager(kDelayedCallManagerSlot, previous);
    DestroyObjectImmediate(delayed, true);
    DestroyObjectImmediate(target, false);
}

}  // namespace scene_manager_tests
