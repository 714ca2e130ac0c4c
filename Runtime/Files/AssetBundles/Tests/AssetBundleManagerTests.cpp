// The registry: names and scenes, the preload closure across bundles, the load order and
// the scene lookup the scene loader uses.
#include <gtest/gtest.h>

#include <atomic>

#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Files/AssetBundles/Tests/AssetBundleTestSupport.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Persistence/PreloadData.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedScript.h"

namespace asset_bundle_manager_tests
{

using bundletest::BundleFixture;
using bundletest::LogCapture;
using bundletest::ScopedBundle;
using bundletest::ToVector;

namespace
{
    // Positive IDs no object has: assets that are not loaded.
    const InstanceID kA = 90002, kB = 90004, kC = 90006, kD = 90008, kE = 90010;

    // Registered for the scope, unregistered after.
    class Registration
    {
    public:
        // Holds a reference, so the bundle must outlive the registration. Declaring the
        // registration after its bundle is enough, as locals are destroyed in reverse order and
        // the manager lets go of the bundle first.
        explicit Registration(AssetBundle& bundle) : m_Bundle(bundle) { GetAssetBundleManager().RegisterAssetBundle(bundle); }
        ~Registration() { GetAssetBundleManager().UnregisterAssetBundle(m_Bundle); }
        // A copy would unregister the same bundle a second time from its own destructor.
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;

    private:
        AssetBundle& m_Bundle;
    };

    // Looks a name up under the read lock and gives null if no bundle has it. The lock is gone on
    // return, so the pointer is good just as long as the caller keeps the bundle alive.
    AssetBundle* Named(const char* name)
    {
        AssetBundleManager& manager = GetAssetBundleManager();
        ReadWriteLock::AutoReadLock lock(manager.GetLock());
        return manager.FindAssetBundleByName(name);
    }

    // Returns the IDs with everything they need loaded. The manager widens the list in place, so
    // the work is done on a local copy. A null bundle means no dependencies either. It uses locals
    // alone, which lets the thread test call it from its reader.
    std::vector<InstanceID> Closure(AssetBundle* bundle, std::vector<InstanceID> ids)
    {
        dynamic_array<InstanceID> list(kMemDefault);
        for (InstanceID id : ids)
            list.push_back(id);
        GetAssetBundleManager().CollectPreloadClosure(bundle, bundle != nullptr ? &bundle->m_Dependencies : nullptr,
                                                      list, false);
        return ToVector(list);
    }
}

// [SECTION] Names and scenes
TEST(AssetBundleRegistry, TheNewestBundleTakesANameAndUnloadingTheOlderKeepsIt)
{
    ScopedBundle older, newer, other;
    older.SetName("shared");
    newer.SetName("shared");
    other.SetName("alpha");
    AssetBundleManager& manager = GetAssetBundleManager();
    // The older bundle is registered first, so the newer one has to replace an entry that exists.
    // "alpha" goes in between to show that an unrelated name is not touched.
    manager.RegisterAssetBundle(*older);
    manager.RegisterAssetBundle(*other);
    manager.RegisterAssetBundle(*newer);
    EXPECT_EQ(newer.get(), Named("shared"));
    EXPECT_EQ(other.get(), Named("alpha"));
    // The name now leads to the newer bundle, so removal must compare the bundle as well as the
    // name. Erasing by name alone would make the newer one unreachable.
    manager.UnregisterAssetBundle(*older);
    EXPECT_EQ(newer.get(), Named("shared")) << "the newer bundle's entry stays";
    manager.UnregisterAssetBundle(*newer);
    EXPECT_EQ(nullptr, Named("shared"));
    manager.UnregisterAssetBundle(*other);
    EXPECT_EQ(nullptr, Named("alpha"));
}

TEST(AssetBundleRegistry, ASceneRegisteredTwiceKeepsItsFirstBundleAndWarns)
{
    ScopedBundle first, second;
    first.SetName("scenes-a");
    second.SetName("scenes-b");
    // Set before registration, because the flag decides how a bundle is entered: by its scenes if
    // set, by its name if not.
    first->m_IsStreamedSceneAssetBundle = second->m_IsStreamedSceneAssetBundle = true;
    first.Add("Assets/Scenes/Level1.morva", kInstanceIDNone);
    second.Add("Assets/Scenes/Level1.morva", kInstanceIDNone);
    second.Add("Assets/Scenes/Level2.morva", kInstanceIDNone);
    Registration a(*first);
    // The capture starts after the first registration, so the count of 1 belongs to the second
    // one.
    LogCapture capture;
    Registration b(*second);
    EXPECT_EQ(1, capture.Count("Scene 'Assets/Scenes/Level1.morva' from AssetBundle 'scenes-b' is already registered "
                               "with another AssetBundle 'scenes-a'."));
    AssetBundleManager& manager = GetAssetBundleManager();
    EXPECT_EQ(first.get(), manager.FindBundleOfScenePath(core::string("Assets/Scenes/Level1.morva")));
    // The clash is settled scene by scene: the second bundle loses Level1 to the first but still
    // provides Level2.
    EXPECT_EQ(second.get(), manager.FindBundleOfScenePath(core::string("Assets/Scenes/Level2.morva")));
    EXPECT_EQ(nullptr, Named("scenes-b")) << "scene bundles take no name";
}

// [SECTION] Closure
TEST(AssetBundleRegistry, AClosureOverLoadedObjectsAsksNoBundle)
{
    ObjectsTestNamed* x = bundletest::NewNamed("x");
    ObjectsTestNamed* y = bundletest::NewNamed("y");
    ScopedBundle bundle;
    // Each object lists an ID that is not loaded as its preload. If the closure looked into the
    // bundle, kA and kB would turn up in the result.
    bundle.Add("assets/x", x->GetInstanceID(), {kA});
    bundle.Add("assets/y", y->GetInstanceID(), {kB});
    // The two IDs are put in order here, so the test does not depend on how IDs are given out to
    // new objects.
    const InstanceID high = std::max(x->GetInstanceID(), y->GetInstanceID());
    const InstanceID low = std::min(x->GetInstanceID(), y->GetInstanceID());
    // The input is unsorted and names one ID twice; the result is sorted and has each ID once.
    EXPECT_EQ((std::vector<InstanceID>{low, high}), Closure(bundle.get(), {high, low, high}));
    DeleteObjectInternal(x);
    DeleteObjectInternal(y);
}

TEST(AssetBundleRegistry, AClosureFollowsDependencyBundlesTransitively)
{
    ObjectsTestNamed* loaded = bundletest::NewNamed("loaded");
    ScopedBundle textures, shared, base;
    textures.SetName("textures");
    shared.SetName("shared");
    base.SetName("base");
    // Dependencies are given by bundle name and go one step each: textures to shared, shared to
    // base. Textures does not name base, so kC can be followed only through shared.
    textures.AddDependency("shared");
    shared.AddDependency("base");
    textures.Add("assets/logo.png", kA, {kB, loaded->GetInstanceID()});
    shared.Add("assets/material.mat", kB, {kC});
    base.Add("assets/shader.shader", kC, {kD});
    // A loaded object is included but not followed, even where a bundle lists it.
    base.Add("assets/loaded", loaded->GetInstanceID(), {kE});
    Registration r1(*textures), r2(*shared), r3(*base);
    const InstanceID l = loaded->GetInstanceID();
    // kA brings kB and the loaded object, kB brings kC from shared, and kC brings kD from base. No
    // bundle lists kD, so it ends the chain but stays in the result. kE is absent because it hangs
    // on the loaded object, whose ID sorts first here.
    EXPECT_EQ((std::vector<InstanceID>{l, kA, kB, kC, kD}), Closure(textures.get(), {kA}));
    DeleteObjectInternal(loaded);
}

TEST(AssetBundleRegistry, AnObjectOfAnUnregisteredDependencyIsIncludedAndBringsNothing)
{
    ScopedBundle textures, shared;
    textures.SetName("textures");
    shared.SetName("shared");
    textures.AddDependency("shared");
    textures.Add("assets/logo.png", kA, {kB});
    shared.Add("assets/material.mat", kB, {kC});
    Registration r(*textures);  // "shared" is not loaded
    // kB comes from the entry of textures itself. What kB needs is written in shared, which the
    // manager does not know, so kC is missing and no error is raised.
    EXPECT_EQ((std::vector<InstanceID>{kA, kB}), Closure(textures.get(), {kA}));
    EXPECT_EQ((std::vector<InstanceID>{kD}), Closure(nullptr, {kD})) << "an ID no bundle lists stays";
}

TEST(AssetBundleRegistry, ASceneClosureStartsFromTheNamedBundlesOnly)
{
    ScopedBundle shared;
    shared.SetName("shared");
    shared.Add("assets/material.mat", kB, {kC});
    Registration r(*shared);
    dynamic_array<InstanceID> preload(kMemDefault);
    preload.push_back(kB);
    // Here the start is a list of bundle names and not a bundle. "missing" is passed over,
    // "shared" supplies kC for kB, and the result replaces the contents of the list that was
    // passed in.
    GetAssetBundleManager().CollectPreloadDependencies({core::string("missing"), core::string("shared")}, preload);
    EXPECT_EQ((std::vector<InstanceID>{kB, kC}), ToVector(preload));
}

// [SECTION] Load order and scenes, on bundles read from files
namespace
{
    class RegistryFiles : public BundleFixture
    {
    };
}

TEST_F(RegistryFiles, LoadOrderPutsScriptsFirstThenFileThenLocalID)
{
    AssetBundleWriter writer("ordered");
    Object* a = Source("a");
    ManagedScript* script = CreateTestObject<ManagedScript>();
    m_Sources.push_back(script);
    Object* b = Source("b");
    writer.AddObject(*a);       // 2
    writer.AddObject(*script);  // 3
    writer.AddObject(*b);       // 4
    writer.AddAsset("assets/a", *a, {});
    ManagedScript* secondScript = CreateTestObject<ManagedScript>();
    m_Sources.push_back(secondScript);
    Object* c = Source("c");
    // A second serialized file in the same bundle, with its script placed after an ordinary
    // object. Neither the order of files nor that of local IDs alone would bring this script to
    // the front.
    writer.AddSceneFile("CAB-ordered-2", {c, secondScript});  // 1, 2
    ASSERT_TRUE(writer.Write(Path("ordered.bundle").c_str()));
    ASSERT_NE(kInstanceIDNone, LoadNow(Path("ordered.bundle")));

    PersistentManager& pm = *GetPersistentManager();
    // Turns a file path and local ID into the instance ID given at load. The persistent manager is
    // locked around the lookup.
    auto id = [&pm](const char* file, int64_t localID) {
        pm.Lock();
        const InstanceID result = pm.GetInstanceIDFromPathAndPathID(core::string(file), localID);
        pm.Unlock();
        return result;
    };
    const char* first = "archive:/CAB-ordered/CAB-ordered";
    const char* second = "archive:/CAB-ordered/CAB-ordered-2";
    const InstanceID file2c = id(second, 1), file2script = id(second, 2);
    const InstanceID file1a = id(first, 2), file1script = id(first, 3), file1b = id(first, 4);
    // An object that was made in memory and comes from no file, to pin down where such IDs are
    // sorted.
    ObjectsTestNamed* runtime = bundletest::NewNamed("runtime");

    dynamic_array<InstanceID> ids(kMemDefault);
    // Mixed on purpose, so that an unsorted list cannot pass by luck.
    for (InstanceID x : {file2c, file1b, file2script, file1a, runtime->GetInstanceID(), file1script})
        ids.push_back(x);
    // Copied before the first sort, since sorting works in place and the second call needs the
    // mixed order too.
    dynamic_array<InstanceID> scripts(ids);
    GetAssetBundleManager().SortByLoadOrder(ids, false);
    // Scripts lead, the one from the first file before the one from the second. Then comes the
    // object without a file, then local IDs 2 and 4 of the first file, and last the object of the
    // second file.
    EXPECT_EQ((std::vector<InstanceID>{file1script, file2script, runtime->GetInstanceID(), file1a, file1b, file2c}),
              ToVector(ids));
    // With true the list is also cut down to the scripts, in the same order; the other four IDs
    // are dropped.
    GetAssetBundleManager().SortByLoadOrder(scripts, true);
    EXPECT_EQ((std::vector<InstanceID>{file1script, file2script}), ToVector(scripts));
    DeleteObjectInternal(runtime);
}

TEST_F(RegistryFiles, ASceneIsFoundByNameOrPathAndTheSceneLoaderResolvesIt)
{
    AssetBundleWriter writer("scenes");
    writer.SetStreamedScenes(true);
    Object* root = Source("Root");
    writer.AddSceneFile("BuildPlayer-Level1", {root});
    // The container needs an object for each entry, so a small text asset stands under the scene's
    // path. The scene itself is in the "BuildPlayer-Level1" file, which is what the lookup
    // returns.
    TextAsset* placeholder = Source("Level1");
    writer.AddObject(*placeholder);
    writer.AddAsset("Assets/Scenes/Level1.morva", *placeholder, {});
    ASSERT_TRUE(writer.Write(Path("scenes.bundle").c_str()));
    ASSERT_NE(kInstanceIDNone, LoadNow(Path("scenes.bundle")));

    AssetBundleManager& manager = GetAssetBundleManager();
    // The three accepted forms: the bare scene name, the full path, and the path without "Assets/"
    // and the extension. All give the same full path and file.
    for (const char* name : {"Level1", "Assets/Scenes/Level1.morva", "Scenes/Level1"})
    {
        SCOPED_TRACE(name);
        core::string scenePath, sceneFile;
        ASSERT_TRUE(manager.FindSceneBundlePaths(core::string(name), scenePath, sceneFile));
        EXPECT_STREQ("Assets/Scenes/Level1.morva", scenePath.c_str());
        EXPECT_STREQ("archive:/CAB-scenes/BuildPlayer-Level1", sceneFile.c_str());
    }
    core::string scenePath, sceneFile;
    EXPECT_FALSE(manager.FindSceneBundlePaths(core::string("Level2"), scenePath, sceneFile));
    // Scene names are looked up as registered.
    EXPECT_FALSE(manager.FindSceneBundlePaths(core::string("level1"), scenePath, sceneFile));
    // The scene name matches but the folder does not. A given path has to match as a path and must
    // not fall back to its last part.
    EXPECT_FALSE(manager.FindSceneBundlePaths(core::string("Assets/Other/Level1.morva"), scenePath, sceneFile));

    ResolvedSceneFiles resolved;
    ASSERT_TRUE(ResolveSceneFiles(core::string("Level1"), -1, resolved));
    EXPECT_STREQ("Assets/Scenes/Level1.morva", resolved.path.c_str());
    EXPECT_STREQ("archive:/CAB-scenes/BuildPlayer-Level1", resolved.levelFilePath.c_str());
    // This bundle has no such file. The path is made by adding ".sharedAssets" to the level file's
    // path, so a resolved path is no promise that the file exists.
    EXPECT_STREQ("archive:/CAB-scenes/BuildPlayer-Level1.sharedAssets", resolved.sharedAssetsPath.c_str());
}

TEST_F(RegistryFiles, TheSceneLoaderLoadsASceneFromAStreamedSceneBundle)
{
    // The scene manager is global. It is created only if there is none, and the end of the test
    // destroys it only in that case, so a manager set up elsewhere stays as it was.
    const bool ownsSceneManager = GetSceneManagerPtr() == nullptr;
    if (ownsSceneManager)
        CreateSceneManager();
    AssetBundleWriter writer("levels");
    writer.SetStreamedScenes(true);
    GameObject* root = CreateTestObject<GameObject>();
    root->Reset();
    root->SetName("BundleRoot");
    Transform* transform = CreateTestObject<Transform>();
    transform->Reset();
    // Ties the transform to its game object before both are written. Without a transform the
    // object could not be a root of the loaded scene, since the roots are walked through
    // transforms.
    root->InsertTransformFirst(*transform);
    PreloadData* preload = CreateTestObject<PreloadData>();
    writer.AddSceneFile("BuildPlayer-Level1", {root, transform});
    writer.AddSceneFile("BuildPlayer-Level1.sharedAssets", {preload});
    TextAsset* placeholder = Source("Level1");
    writer.AddObject(*placeholder);
    writer.AddAsset("Assets/Scenes/Level1.morva", *placeholder, {});
    ASSERT_TRUE(writer.Write(Path("levels.bundle").c_str()));
    // The originals go before the load, so the "BundleRoot" found later must have been read from
    // the bundle.
    for (Object* written : {static_cast<Object*>(root), static_cast<Object*>(preload)})
        DestroyObjectImmediate(written, true);  // the game object takes its transform along
    ASSERT_NE(kInstanceIDNone, LoadNow(Path("levels.bundle")));

    ResolvedSceneFiles resolved;
    ASSERT_TRUE(ResolveSceneFiles(core::string("Level1"), -1, resolved));
    RuntimeSceneManager& scenes = GetSceneManager();
    MorvaScene* scene = scenes.LoadSceneNow(resolved, kSceneLoadAdditive);
    ASSERT_NE(nullptr, scene);
    EXPECT_EQ(kSceneLoaded, scene->GetLoadState());
    EXPECT_STREQ("Assets/Scenes/Level1.morva", scene->GetPath().c_str());
    std::vector<std::string> roots;
    // Walks the scene's linked list of root nodes and goes from each node to its transform and on
    // to the game object's name. Exactly one root is expected.
    for (TransformSceneRootNode* node = scene->GetRoots().front(); node != nullptr; node = scene->GetRoots().next(*node))
        roots.push_back(node->GetOwner()->GetGameObjectPtr()->GetName());
    EXPECT_EQ((std::vector<std::string>{"BundleRoot"}), roots);

    // The scene is emptied first, roots and then level managers, and removed from the manager
    // after that. The manager itself may go only when it no longer holds the scene.
    scene->DestroyRoots();
    scene->DestroyLevelManagers();
    scenes.RemoveScene(scene);
    if (ownsSceneManager)
        DestroySceneManager();
}

// [SECTION] Threads
TEST(AssetBundleRegistry, BundlesComeAndGoWhileAnotherThreadComputesClosures)
{
    // The reader plays the preload thread: closures across a dependency that the main
    // thread registers and unregisters; every answer is one of the two possible ones.
    ScopedBundle textures, shared;
    textures.SetName("race-textures");
    shared.SetName("race-shared");
    textures.AddDependency("race-shared");
    textures.Add("assets/logo.png", kA, {kB});
    shared.Add("assets/material.mat", kB, {kC});
    AssetBundleManager& manager = GetAssetBundleManager();
    // Textures stays registered for the whole run, so kA and kB are in every answer; kC alone
    // depends on the moment.
    manager.RegisterAssetBundle(*textures);

    std::atomic<bool> stop{false};
    std::atomic<int> wrong{0}, rounds{0};
    AssetBundle* start = textures.get();
    Thread reader;
    reader.SetName("BundleClosures");
    // Run takes a plain function and one pointer, so the lambda cannot capture and gets its data
    // through this struct. The struct lives on this stack, and the thread must therefore have
    // ended before the test returns.
    struct Context
    {
        AssetBundle* start;
        std::atomic<bool>* stop;
        std::atomic<int>* wrong;
        std::atomic<int>* rounds;
    } context{start, &stop, &wrong, &rounds};
    reader.Run(
        [](void* data) -> void* {
            Context& c = *static_cast<Context*>(data);
            while (!c.stop->load())
            {
                const std::vector<InstanceID> got = Closure(c.start, {kA});
                // {kA, kB} is right while shared is away and {kA, kB, kC} while it is registered.
                // Anything else would mean that a half-made change was seen. Wrong answers are
                // counted here and checked on the main thread.
                if (got != std::vector<InstanceID>{kA, kB} && got != std::vector<InstanceID>{kA, kB, kC})
                    c.wrong->fetch_add(1);
                c.rounds->fetch_add(1);
            }
            return nullptr;
        },
        &context);
    // Bounded: a fixed number of changes, then the reader stops.
    for (int i = 0; i < 2000; ++i)
    {
        manager.RegisterAssetBundle(*shared);
        manager.UnregisterAssetBundle(*shared);
    }
    // The 2000 changes may be over before the reader has got going. Waiting for 10 rounds makes
    // sure that closures were really computed, so zero wrong answers means something.
    while (rounds.load() < 10)
        Thread::Sleep(0.001);
    // The order matters: stop the reader, wait for it to end, and only then unregister textures,
    // because the reader starts each closure from that bundle.
    stop = true;
    reader.WaitForExit();
    manager.UnregisterAssetBundle(*textures);
    EXPECT_EQ(0, wrong.load());
}

}  // namespace asset_bundle_manager_tests
