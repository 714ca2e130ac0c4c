// Loading a bundle's assets by name and managed type: the synchronous loads, the asset
// request through the preload manager, and what finished requests keep from the collection
// of unused assets.
#include <gtest/gtest.h>

#include <atomic>
#include <map>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Files/AssetBundles/AssetBundleAssetLoading.h"
#include "Runtime/Files/AssetBundles/Tests/AssetBundleTestSupport.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Scripting/Behaviour/ManagedBehaviour.h"

namespace asset_bundle_asset_loading_tests
{

using bundletest::BundleFixture;
using bundletest::LogCapture;

namespace
{
    // Managed classes as the scripting bridge would answer them: a chain of bases.
    struct FakeClass
    {
        FakeClass* base;
        // The handle is simply the address of the fake, which C() casts back; nothing here treats
        // it as a real managed class.
        ScriptingClassPtr Handle() { return reinterpret_cast<ScriptingClassPtr>(this); }
    };
    // The derived class leads to the named one and that to the object class, while the text class
    // leads straight to the object class. The unrelated class has no base, so it does not even fit
    // the object class.
    FakeClass g_ObjectClass{nullptr};
    FakeClass g_NamedClass{&g_ObjectClass};
    FakeClass g_DerivedClass{&g_NamedClass};
    FakeClass g_TextClass{&g_ObjectClass};
    FakeClass g_UnrelatedClass{nullptr};

    FakeClass* C(ScriptingClassPtr klass) { return reinterpret_cast<FakeClass*>(klass); }

    void InstallFakeClasses()
    {
        // The hooks are shared by the whole process and are changed in place, so a caller must
        // have saved them before this runs.
        ScriptingHooks& hooks = GetScriptingHooks();
        hooks.classForTypeRecord = [](const TypeRecord* type) -> ScriptingClassPtr {
            if (type == ::TypeOf<Object>())
                return g_ObjectClass.Handle();
            if (type == ::TypeOf<ObjectsTestNamed>())
                return g_NamedClass.Handle();
            if (type == ::TypeOf<ObjectsTestDerived>())
                return g_DerivedClass.Handle();
            if (type == ::TypeOf<TextAsset>())
                return g_TextClass.Handle();
            // Other types have no managed class here. ManagedBehaviour is one of them, which is
            // why its test installs a hook of its own for the script's class.
            return nullptr;
        };
        hooks.classIsSubclassOf = [](ScriptingClassPtr klass, ScriptingClassPtr base) {
            // The walk starts at the class itself, so a class counts as its own subclass, and a
            // null base fits nothing. Derived against object passes at the third step (derived,
            // named, object); text against named goes text, object, null and fails.
            for (FakeClass* c = C(klass); c != nullptr && base != nullptr; c = c->base)
                if (c == C(base))
                    return true;
            return false;
        };
    }

    // Holds the loading thread until opened, so that what follows it stays queued.
    class GateOperation : public PreloadManagerOperation
    {
    public:
        void Perform() override
        {
            // The flag is atomic because the test thread sets it while the loading thread polls
            // it. A gate that is queued but not opened would hold up everything behind it,
            // including the CompleteAll in TearDown.
            while (!m_Open.load())
                Thread::Sleep(0.001);
        }
        void Open() { m_Open.store(true); }

    private:
        std::atomic<bool> m_Open{false};
    };

    // Points at a vector local to one test. KeepListed reads it without a null check, so it must
    // be set before the callback is registered and stay valid until it is unregistered.
    std::vector<InstanceID>* s_Keep = nullptr;
    void KeepListed(UnreferencedAssetCollector& collector)
    {
        for (InstanceID id : *s_Keep)
            MarkInstanceID(id, collector);
    }

    bool IsLoadedNow(InstanceID id)
    {
        // Looking up the pointer needs the object table to hold still, since the loading thread
        // may be adding objects.
        ObjectTableAutoLock lock;
        return Object::IDToPointer(id) != nullptr;
    }

    std::vector<InstanceID> IDsOf(const dynamic_array<Object*>& objects)
    {
        // The order of the objects is kept, so comparisons against this list check the order of
        // results as well as their content.
        std::vector<InstanceID> ids;
        for (Object* object : objects)
            ids.push_back(object->GetInstanceID());
        return ids;
    }

    class BundleAssets : public BundleFixture
    {
    protected:
        void SetUp() override
        {
            BundleFixture::SetUp();
            // Saved before the fakes go in; the other way round, TearDown would restore the fakes
            // and leak them into later tests.
            m_SavedHooks = GetScriptingHooks();
            InstallFakeClasses();
        }
        void TearDown() override
        {
            // Queued requests finish while the bundles and the fake classes still exist. The hooks
            // are put back last, after the base fixture has cleaned up.
            GetPreloadManager().CompleteAll();
            BundleFixture::TearDown();
            GetScriptingHooks() = m_SavedHooks;
        }

        ObjectsTestNamed* Named(const char* name, bool derived = false)
        {
            // A derived object fits the derived, named and object classes; without the flag it
            // fits just the last two.
            ObjectsTestNamed* object = derived ? CreateTestObject<ObjectsTestDerived>() : CreateTestObject<ObjectsTestNamed>();
            object->SetName(name);
            m_Sources.push_back(object);
            return object;
        }

        // "assets/atlas.png": a text asset with two derived sub-objects under the same key;
        // "assets/readme.txt": a text asset that needs the named "Shared" object first;
        // "assets/plain.asset": a named object.
        InstanceID LoadSample()
        {
            AssetBundleWriter writer("sample");
            Object* atlas = Source("Atlas");
            Object* first = Named("Sprite1", true);
            Object* second = Named("Sprite2", true);
            Object* readme = Source("Readme");
            Object* shared = Named("Shared");
            Object* plain = Named("Plain");
            // "Shared" is written as an object but gets no AddAsset call below, so no asset entry
            // leads to it. It comes in through the readme's preload list, which lets the tests
            // tell preloads from assets.
            for (Object* object : {atlas, first, second, readme, shared, plain})
                writer.AddObject(*object);
            // The three entries under one key are added in the order that SampleIDs later reads as
            // index 0, 1 and 2.
            writer.AddAsset("assets/atlas.png", *atlas, {});
            writer.AddAsset("assets/atlas.png", *first, {});
            writer.AddAsset("assets/atlas.png", *second, {});
            writer.AddAsset("assets/readme.txt", *readme, {shared});
            writer.AddAsset("assets/plain.asset", *plain, {});
            const std::string path = Path("sample.bundle");
            // An ASSERT macro returns without a value and would not compile in a function that
            // returns an ID, so a failed write is recorded here and the load goes on.
            EXPECT_TRUE(writer.Write(path.c_str()));
            return LoadNow(path);
        }

        // The asset of the key's entry at index (read order).
        static InstanceID IDOfEntry(AssetBundle& bundle, const char* key, size_t index)
        {
            AssetBundle::AssetInfoList found(kMemTempAlloc);
            bundle.GetAssetsForName(key, found);
            // An index past the last entry gives kInstanceIDNone instead of reading outside the
            // list.
            return index < found.size() ? found[index]->asset.GetInstanceID() : kInstanceIDNone;
        }
        struct Sample
        {
            // IDs of the objects in the loaded bundle, not of the source objects they were written
            // from.
            InstanceID atlas, sprite1, sprite2, readme, plain;
        };
        static Sample SampleIDs(AssetBundle& bundle)
        {
            return Sample{IDOfEntry(bundle, "assets/atlas.png", 0), IDOfEntry(bundle, "assets/atlas.png", 1),
                          IDOfEntry(bundle, "assets/atlas.png", 2), IDOfEntry(bundle, "assets/readme.txt", 0),
                          IDOfEntry(bundle, "assets/plain.asset", 0)};
        }

        ScriptingHooks m_SavedHooks;
    };
}

TEST_F(BundleAssets, ASharedNameGivesTheRequestItsFirstEntryAndTheSubAssetsCallAll)
{
    const InstanceID id = LoadSample();
    ASSERT_NE(kInstanceIDNone, id);
    AssetBundle& bundle = *BundleOf(id);
    const Sample ids = SampleIDs(bundle);

    dynamic_array<Object*> all(kMemTempAlloc);
    // The short name "Atlas" finds the key "assets/atlas.png" in spite of the capital letter and
    // the missing folder and extension, and the object class lets all three entries through.
    LoadAssetWithSubAssetsFromBundle(bundle, "Atlas", g_ObjectClass.Handle(), all);
    EXPECT_EQ((std::vector<InstanceID>{ids.atlas, ids.sprite1, ids.sprite2}), IDsOf(all));

    AssetBundleLoadAssetOperation* request =
        AssetBundleLoadAssetOperation::Create(bundle, "assets/atlas.png", g_ObjectClass.Handle(), false);
    dynamic_array<Object*> first(kMemTempAlloc);
    // Nothing waits for the request beforehand, so GetResult has to finish the work itself before
    // it returns. With the last argument of Create false, one asset is the answer although three
    // entries fit.
    request->GetResult(false, first);
    EXPECT_EQ((std::vector<InstanceID>{ids.atlas}), IDsOf(first));
    request->Release();

    // The sub-objects alone fit the derived class; the first of them is the one answer.
    Object* sprite = LoadAssetFromBundle(bundle, "atlas", g_DerivedClass.Handle());
    ASSERT_NE(nullptr, sprite);
    EXPECT_EQ(ids.sprite1, sprite->GetInstanceID());
}

TEST_F(BundleAssets, TheTypeChoosesAmongEveryAssetOfAnEmptyName)
{
    const InstanceID id = LoadSample();
    ASSERT_NE(kInstanceIDNone, id);
    AssetBundle& bundle = *BundleOf(id);
    const Sample ids = SampleIDs(bundle);

    struct Case
    {
        FakeClass* klass;
        std::vector<InstanceID> ids;
    };
    // Key order: atlas.png, plain.asset, readme.txt.
    const Case cases[] = {
        {&g_ObjectClass, {ids.atlas, ids.sprite1, ids.sprite2, ids.plain, ids.readme}},
        {&g_NamedClass, {ids.sprite1, ids.sprite2, ids.plain}},
        {&g_TextClass, {ids.atlas, ids.readme}},
        {&g_UnrelatedClass, {}},
    };
    // The direct load and the request must agree on each row. For the named class the two text
    // assets drop out, and both sprites stay because derived counts as named: sprite1, sprite2,
    // plain.
    for (const Case& c : cases)
    {
        dynamic_array<Object*> loaded(kMemTempAlloc);
        LoadAssetWithSubAssetsFromBundle(bundle, "", c.klass->Handle(), loaded);
        EXPECT_EQ(c.ids, IDsOf(loaded));

        AssetBundleLoadAssetOperation* request = AssetBundleLoadAssetOperation::Create(bundle, "", c.klass->Handle(), true);
        dynamic_array<Object*> requested(kMemTempAlloc);
        request->GetResult(false, requested);
        EXPECT_EQ(c.ids, IDsOf(requested));
        request->Release();
    }
    // Three ways to get null: a name that is not there, a name whose asset is text and so does not
    // fit the named class, and no class at all.
    EXPECT_EQ(nullptr, LoadAssetFromBundle(bundle, "Missing", g_ObjectClass.Handle()));
    EXPECT_EQ(nullptr, LoadAssetFromBundle(bundle, "Readme", g_NamedClass.Handle()));
    EXPECT_EQ(nullptr, LoadAssetFromBundle(bundle, "Readme", nullptr));
}

TEST_F(BundleAssets, TheSynchronousLoadBringsInThePreloadsFirst)
{
    const InstanceID id = LoadSample();
    ASSERT_NE(kInstanceIDNone, id);
    AssetBundle& bundle = *BundleOf(id);
    dynamic_array<InstanceID> slice(kMemTempAlloc);
    ASSERT_TRUE(bundle.GetPreloadSlice(IDOfEntry(bundle, "readme", 0), slice));
    ASSERT_EQ(1u, slice.size());
    // Checked before the load, so that finding the object present afterwards proves that loading
    // the readme brought it in.
    EXPECT_FALSE(IsLoadedNow(slice[0]));

    Object* readme = LoadAssetFromBundle(bundle, "readme", g_TextClass.Handle());
    ASSERT_NE(nullptr, readme);
    EXPECT_TRUE(IsLoadedNow(slice[0]));
}

TEST_F(BundleAssets, ARequestWhoseObjectsAreLoadedIsDoneAtOnce)
{
    const InstanceID id = LoadSample();
    ASSERT_NE(kInstanceIDNone, id);
    AssetBundle& bundle = *BundleOf(id);
    // This first load brings in both the readme and its preload, so the request created next has
    // nothing left to do and needs no CompleteAll.
    ASSERT_NE(nullptr, LoadAssetFromBundle(bundle, "readme", g_TextClass.Handle()));

    AssetBundleLoadAssetOperation* request = AssetBundleLoadAssetOperation::Create(bundle, "readme", g_TextClass.Handle(), false);
    EXPECT_TRUE(request->IsDone());
    EXPECT_FLOAT_EQ(1.0f, request->GetProgress());
    // The preload is already in memory, so it is counted among the loaded ones and not the pending
    // ones.
    EXPECT_TRUE(request->GetPendingPreloads().empty());
    EXPECT_EQ(1u, request->GetLoadedPreloads().size());
    request->Release();

    // Nothing fits: done at once with no assets.
    request = AssetBundleLoadAssetOperation::Create(bundle, "nothing", g_ObjectClass.Handle(), false);
    EXPECT_TRUE(request->IsDone());
    dynamic_array<Object*> none(kMemTempAlloc);
    request->GetResult(true, none);
    EXPECT_TRUE(none.empty());
    request->Release();
}

TEST_F(BundleAssets, AFinishedUnreadRequestKeepsItsPreloadsUntilItIsDestroyed)
{
    const InstanceID id = LoadSample();
    ASSERT_NE(kInstanceIDNone, id);
    AssetBundle& bundle = *BundleOf(id);

    AssetBundleLoadAssetOperation* request = AssetBundleLoadAssetOperation::Create(bundle, "readme", g_TextClass.Handle(), false);
    // Nothing has loaded the readme yet, so its one preload is still pending, and its ID can be
    // taken from there.
    ASSERT_EQ(1u, request->GetPendingPreloads().size());
    const InstanceID shared = request->GetPendingPreloads()[0];
    GetPreloadManager().CompleteAll();
    ASSERT_TRUE(request->IsDone());
    EXPECT_TRUE(IsLoadedNow(shared));
    EXPECT_FLOAT_EQ(1.0f, request->GetProgress());

    dynamic_array<InstanceID> held(kMemTempAlloc);
    GetAssetBundleManager().GetPendingRequestObjects(held);
    // The list holds the preload alone; the readme asset itself is not part of it.
    EXPECT_EQ((std::vector<InstanceID>{shared}), bundletest::ToVector(held));

    // Everything else alive now stays; the loaded preload only while the request lives.
    std::vector<InstanceID> keep;
    {
        // Collects every ID in the table except the preload's. With all else kept by the callback,
        // the live request is the one thing left that can save the preload, so the two collections
        // below test just that.
        InstanceIDTable* table = GetInstanceIDTable();
        for (size_t p = table->Begin(); p != table->End(); p = table->SkipEmptyBuckets(p + 1))
            if (table->GetInstanceIDAt(p) != shared)
                keep.push_back(table->GetInstanceIDAt(p));
    }
    s_Keep = &keep;
    GetEngineCallbacks().collectUnreferencedAssetRoots.Register(KeepListed);
    // The request is done but its result has not been read, which is the state in which it must
    // protect what it loaded.
    UnloadUnusedAssetsImmediate(false);
    EXPECT_TRUE(IsLoadedNow(shared));

    // Dropping the reference destroys the request, which takes it out of the manager's set of live
    // requests.
    request->Release();
    // Cleared because GetPendingRequestObjects appends; the ID from the first call would otherwise
    // still be in the list.
    held.clear();
    GetAssetBundleManager().GetPendingRequestObjects(held);
    EXPECT_TRUE(held.empty());
    UnloadUnusedAssetsImmediate(false);
    EXPECT_FALSE(IsLoadedNow(shared));
    // Unregistered before the pointer is cleared and the vector goes out of scope, since a later
    // collection would still call KeepListed.
    GetEngineCallbacks().collectUnreferencedAssetRoots.Unregister(KeepListed);
    s_Keep = nullptr;
}

TEST_F(BundleAssets, ARequestStillQueuedWhenItsBundleIsUnloadedLoadsNothing)
{
    const InstanceID id = LoadSample();
    ASSERT_NE(kInstanceIDNone, id);
    AssetBundle& bundle = *BundleOf(id);

    // Queued ahead of the request, the gate keeps the loading thread busy, so the unload is sure
    // to happen before the request starts.
    GateOperation* gate = new GateOperation();
    GetPreloadManager().Enqueue(gate);
    AssetBundleLoadAssetOperation* request = AssetBundleLoadAssetOperation::Create(bundle, "readme", g_TextClass.Handle(), false);
    // Read while the bundle is still loaded, to check afterwards that this object did not come in.
    const InstanceID shared = request->GetPendingPreloads()[0];
    EXPECT_FALSE(request->IsDone());
    Unload(id, true);

    // The capture starts before the gate opens, because the message is logged once the request
    // gets its turn.
    LogCapture log;
    gate->Open();
    dynamic_array<Object*> loaded(kMemTempAlloc);
    // Returns once the request has run, so the checks below see its final state: done, but with no
    // objects.
    request->GetResult(false, loaded);
    EXPECT_TRUE(request->IsDone());
    EXPECT_TRUE(loaded.empty());
    EXPECT_FALSE(IsLoadedNow(shared));
    EXPECT_EQ(1, log.Count("Asset bundle was already unloaded."));
    request->Release();
    gate->Release();
}

namespace
{
    // The hook in the test is a lambda without captures, so the class chosen for each case reaches
    // it through this static.
    FakeClass* s_BehaviourScriptClass = nullptr;
}

TEST_F(BundleAssets, ABehaviourAssetIsTakenProvisionallyAndDroppedWhenItsScriptDoesNotFit)
{
    LogCapture log;  // the behaviour has no script to report
    AssetBundleWriter writer("behaviours");
    ManagedBehaviour* behaviour = CreateTestObject<ManagedBehaviour>();
    m_Sources.push_back(behaviour);
    Object* plain = Named("Plain");
    writer.AddObject(*behaviour);
    writer.AddObject(*plain);
    // The behaviour is entered first under the shared key, so it is entry 0 and would win if its
    // script fitted; the named object is entry 1.
    writer.AddAsset("assets/config.asset", *behaviour, {});
    writer.AddAsset("assets/config.asset", *plain, {});
    const std::string path = Path("behaviours.bundle");
    ASSERT_TRUE(writer.Write(path.c_str()));
    const InstanceID id = LoadNow(path);
    ASSERT_NE(kInstanceIDNone, id);
    AssetBundle& bundle = *BundleOf(id);
    const InstanceID behaviourID = IDOfEntry(bundle, "config", 0);
    const InstanceID plainID = IDOfEntry(bundle, "config", 1);

    GetScriptingHooks().behaviourGetScriptClass = [](Object*) -> ScriptingClassPtr {
        return s_BehaviourScriptClass != nullptr ? s_BehaviourScriptClass->Handle() : nullptr;
    };
    struct Case
    {
        FakeClass* script;
        std::vector<InstanceID> first;
    };
    // The behaviour does not end the search for the first asset: the named object after it
    // is chosen too, and the final test decides.
    const Case cases[] = {
        {&g_UnrelatedClass, {plainID}},
        {nullptr, {plainID}},
        {&g_DerivedClass, {behaviourID}},
    };
    for (const Case& c : cases)
    {
        s_BehaviourScriptClass = c.script;
        AssetBundleLoadAssetOperation* request = AssetBundleLoadAssetOperation::Create(bundle, "config", g_NamedClass.Handle(), false);
        // Both entries are chosen in all three cases, even when the script fits, because the
        // choice is made without looking at the script's class.
        EXPECT_EQ((std::vector<InstanceID>{behaviourID, plainID}),
                  std::vector<InstanceID>(request->GetAssets().begin(), request->GetAssets().end()));
        dynamic_array<Object*> result(kMemTempAlloc);
        request->GetResult(true, result);
        // The script's class is tested here. The unrelated class does not lead to the named one,
        // and a missing class fits nothing, so both give the plain object. The derived class leads
        // to the named one, so the behaviour is the single answer and the plain object is left
        // out.
        EXPECT_EQ(c.first, IDsOf(result));
        request->Release();
    }
    // Cleared so that the last case's class does not carry over into later use of the static.
    s_BehaviourScriptClass = nullptr;
}

}  // namespace asset_bundle_asset_loading_tests
