// The unloading of unused assets, the asset reference storage and the destruction of the
// scene's game objects. Test classes with reference lists stand in for materials and
// scene components; objects carrying the type record of a class that is not built yet
// (textures, meshes, bundles, scripts, behaviours) stand in for those classes. A root
// provider keeps every object that existed before a test, so each pass only decides about
// the test's own objects.
#include <gtest/gtest.h>

#include <stdio.h>
#include <string.h>

#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Objects/AssetReferenceStorage.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Objects/UnloadUnusedAssets.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/InstanceIDTable.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/PersistenceTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"

// Builds small object graphs, runs the unused-asset pass over them and checks which objects are
// left. References sit in PPtr lists that the Transfer methods hand to the pass, and survival is
// looked up by instance ID because a pointer may already be stale. Fixture helpers record what
// each test makes, and the fixture's teardown restores hooks, root callbacks and manager slots and
// deletes what remains. Managed references come from a fake object world behind the scripting
// hooks. The last tests cover the reference counts on their own and the order of steps when a
// scene is destroyed.
class AssetBundle;
class ManagedBehaviour;
class ManagedScript;
class Mesh;
class Texture2D;

namespace unload_unused_assets_tests
{

// [SECTION] Test classes (class IDs 905170 to 905173)
// An asset with references: what a material is to the pass. With m_CreateOnRemap its
// remapping transfer creates an object, as a transfer that loads one would.
class UnloadTestAsset : public NamedObject
{
    MORVA_OBJECT_CLASS(UnloadTestAsset, NamedObject)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 905170 };
    UnloadTestAsset(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode), m_Refs(kMemBaseObject) {}

    dynamic_array<PPtr<Object>> m_Refs;
    bool m_CreateOnRemap = false;
    // Remembers the object made during the remapping transfer. It stops a second creation if the
    // asset is transferred again, and tells the test which object it has to hand to the teardown.
    InstanceID m_Created = kInstanceIDNone;

protected:
    ~UnloadTestAsset() override {}
};

// A scene component with references (a renderer holding its materials).
class UnloadTestComponent : public Morva::Component
{
    MORVA_OBJECT_CLASS(UnloadTestComponent, Morva::Component)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 905171 };
    UnloadTestComponent(MemLabelIdentifier label, CreationMode mode) : Component(label, mode), m_Refs(kMemBaseObject) {}

    dynamic_array<PPtr<Object>> m_Refs;

protected:
    ~UnloadTestComponent() override {}
};

// Holds references from a game manager slot. One test puts one instance in the last global slot
// and another in the first level slot to see which of them counts as a root.
class UnloadTestManager : public GlobalGameManager
{
    MORVA_OBJECT_CLASS(UnloadTestManager, GlobalGameManager)
    MORVA_DECLARE_TRANSFERS()
public:
    enum { kClassID = 905172 };
    UnloadTestManager(MemLabelIdentifier label, CreationMode mode) : GlobalGameManager(label, mode), m_Refs(kMemBaseObject) {}

    dynamic_array<PPtr<Object>> m_Refs;

protected:
    ~UnloadTestManager() override {}
};

// Its row derives from Texture2D: a class derived from an unfollowed one is followed.
class UnloadTestDerivedTexture : public UnloadTestAsset
{
    MORVA_OBJECT_CLASS(UnloadTestDerivedTexture, UnloadTestAsset)
public:
    enum { kClassID = 905173 };
    UnloadTestDerivedTexture(MemLabelIdentifier label, CreationMode mode) : UnloadTestAsset(label, mode) {}

protected:
    ~UnloadTestDerivedTexture() override {}
};

MORVA_ADD_CLASS_ROW(UnloadTestAsset, "", 905170, 130, false);
MORVA_ADD_CLASS_ROW(UnloadTestComponent, "", 905171, 2, false);
MORVA_ADD_CLASS_ROW(UnloadTestManager, "", 905172, 6, false);
// Type checks go by this row and not by the C++ base, which is UnloadTestAsset. That is what makes
// Is<Texture2D>() true for the class in the test on derived textures.
MORVA_ADD_CLASS_ROW(UnloadTestDerivedTexture, "", 905173, 28, false);

template<class TransferFunction>
void UnloadTestAsset::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    // The test is made at compile time, so other transfer kinds contain no trace of the creation
    // and creating or saving such an asset has no side effect.
    if constexpr (TransferFunction::IsRemapPPtrTransfer())
    {
        if (m_CreateOnRemap && m_Created == kInstanceIDNone)
        {
            // The new object appears while the pass is already marking, so the pass did not count
            // it among its candidates. It must be reported, but neither kept nor deleted by that
            // pass.
            Object* loaded = Object::CreateInstanceOfType(::TypeOf<UnloadTestAsset>(), kInstanceIDNone, kMemBaseObject,
                                                          kCreateObjectDefault);
            m_Created = loaded->GetInstanceID();
        }
    }
    // This one line makes the references visible: the pass finds what an asset holds by
    // transferring it.
    transfer.Transfer(m_Refs, "m_Refs");
}
MORVA_IMPLEMENT_TRANSFERS(UnloadTestAsset)

template<class TransferFunction>
void UnloadTestComponent::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Refs, "m_Refs");
}
MORVA_IMPLEMENT_TRANSFERS(UnloadTestComponent)

template<class TransferFunction>
void UnloadTestManager::Transfer(TransferFunction& transfer)
{
    Super::Transfer(transfer);
    transfer.Transfer(m_Refs, "m_Refs");
}
MORVA_IMPLEMENT_TRANSFERS(UnloadTestManager)

namespace
{
    // [SECTION] Stand-ins: objects that carry the type record of a class not built yet.
    class StandInAsset : public UnloadTestAsset
    {
    public:
        StandInAsset(MemLabelIdentifier label, CreationMode mode, const TypeRecord* type)
            : UnloadTestAsset(label, mode), m_Type(type)
        {
        }
        const TypeRecord* GetTypeRecord() const override { return m_Type; }

    private:
        const TypeRecord* m_Type;
    };

    // The component counterpart, used for managed behaviours. Its serialized m_Refs and its fake
    // managed instance are separate, so tests can tell which of the two sides the pass followed.
    class StandInComponent : public UnloadTestComponent
    {
    public:
        StandInComponent(MemLabelIdentifier label, CreationMode mode, const TypeRecord* type)
            : UnloadTestComponent(label, mode), m_Type(type)
        {
        }
        const TypeRecord* GetTypeRecord() const override { return m_Type; }

    private:
        const TypeRecord* m_Type;
    };

    // [SECTION] Fake managed world
    // Managed objects are records with fields; a wrapper names its engine object. The walk
    // reports wrappers reachable from the roots it is given, either at once or, like a
    // walk that fills whole blocks first, only when it ends.
    struct FakeManaged
    {
        // None marks a plain managed object. The walk passes through it to its fields but does not
        // report it.
        InstanceID wrapperOf = kInstanceIDNone;
        std::vector<FakeManaged*> fields;
    };

    // State of one walk, handed through the hooks as an opaque pointer. It is created by
    // livenessBegin and deleted by livenessEnd.
    struct FakeWalk
    {
        ScriptingLivenessReport report;
        void* userData;
        // Wrappers found but not reported yet. Depending on reportAtOnce they leave after each
        // root or in one block at the end.
        std::vector<ScriptingObjectPtr> pending;
        // Shared by all roots of the walk, so cycles end and an object reached from two roots is
        // reported once.
        std::set<FakeManaged*> visited;
    };

    struct FakeScripts
    {
        // A deque keeps its elements in place when more are added at the end. Tests hold pointers
        // from New and store them in fields, which a growing vector would invalidate.
        std::deque<FakeManaged> objects;
        std::vector<FakeManaged*> statics;
        std::map<InstanceID, FakeManaged*> behaviourInstances;
        std::map<InstanceID, ScriptingClassPtr> behaviourClasses;
        std::map<ScriptingClassPtr, Object*> scripts;
        std::vector<InstanceID> preUnloaded;
        bool reportAtOnce = false;
        int walksBegun = 0;
        int walksEnded = 0;
        // Stays true as long as each walk was begun with the class of Object as its filter; one
        // wrong filter clears it for good.
        bool filterWasObjectClass = true;

        FakeManaged* New(InstanceID wrapperOf = kInstanceIDNone)
        {
            objects.push_back(FakeManaged{wrapperOf, {}});
            return &objects.back();
        }
    };
    // The hooks are plain functions without captures, so they reach the current test's world
    // through this pointer. It has to be set for as long as the fake hooks are installed.
    FakeScripts* s_Scripts = nullptr;
    // A made-up address that is compared and passed around but not dereferenced here.
    ScriptingClassPtr const kObjectClass = reinterpret_cast<ScriptingClassPtr>(0x1000);

    ScriptingObjectPtr AsManaged(FakeManaged* object) { return reinterpret_cast<ScriptingObjectPtr>(object); }
    FakeManaged* FromManaged(ScriptingObjectPtr object) { return reinterpret_cast<FakeManaged*>(object); }

    // Takes the collected wrappers out of the walk before reporting them. If the report leads to
    // another root being walked on the same state, new wrappers land in a fresh list instead of
    // changing the array being read. An empty list causes no report at all.
    void Flush(FakeWalk& walk)
    {
        if (walk.pending.empty())
            return;
        std::vector<ScriptingObjectPtr> block;
        block.swap(walk.pending);
        walk.report(block.data(), (int)block.size(), walk.userData);
    }

    // Follows fields with an explicit stack instead of recursion. Null roots and fields are
    // skipped, and so is anything seen before in this walk. For a holder with fields {mesh
    // wrapper, material wrapper} the holder is not reported, and the material comes out before the
    // mesh since the last field pushed is taken first.
    void WalkFrom(FakeWalk& walk, FakeManaged* root)
    {
        std::vector<FakeManaged*> pending = {root};
        while (!pending.empty())
        {
            FakeManaged* object = pending.back();
            pending.pop_back();
            if (object == nullptr || !walk.visited.insert(object).second)
                continue;
            if (object->wrapperOf != kInstanceIDNone)
                walk.pending.push_back(AsManaged(object));
            for (FakeManaged* field : object->fields)
                pending.push_back(field);
        }
        // In the immediate mode wrappers are reported after each root, so marking can go on while
        // the walk is still open.
        if (s_Scripts->reportAtOnce)
            Flush(walk);
    }

    // Replaces the engine's scripting hooks with ones that read s_Scripts. The fixture's SetUp
    // must have run first: it saves the real hooks for restoring and sets the pointer.
    void InstallFakeScriptingHooks()
    {
        ScriptingHooks& hooks = GetScriptingHooks();
        // Object is the one class known to the fake world, and its class is the filter the walks
        // are expected to use. Other types give null.
        hooks.classForTypeRecord = [](const TypeRecord* type) {
            return type == ::TypeOf<Object>() ? kObjectClass : nullptr;
        };
        hooks.livenessBegin = [](ScriptingClassPtr filter, int, ScriptingLivenessReport report, void* userData,
                                 ScriptingWorldHook, ScriptingWorldHook) {
            ++s_Scripts->walksBegun;
            s_Scripts->filterWasObjectClass &= filter == kObjectClass;
            // The two empty braces are the pending list and the visited set. Ownership passes to
            // whoever ends the walk, so a walk begun and not ended would leak; the counters let a
            // test compare the two.
            return reinterpret_cast<ScriptingLivenessState*>(new FakeWalk{report, userData, {}, {}});
        };
        hooks.livenessFromObject = [](ScriptingLivenessState* state, ScriptingObjectPtr root) {
            WalkFrom(*reinterpret_cast<FakeWalk*>(state), FromManaged(root));
        };
        hooks.livenessFromStatics = [](ScriptingLivenessState* state) {
            for (FakeManaged* root : s_Scripts->statics)
                WalkFrom(*reinterpret_cast<FakeWalk*>(state), root);
        };
        hooks.livenessEnd = [](ScriptingLivenessState* state) {
            FakeWalk* walk = reinterpret_cast<FakeWalk*>(state);
            // In the delayed mode this is where the wrappers are first reported. It has to come
            // before the delete, because both the list and the callback live in the walk.
            Flush(*walk);
            delete walk;
            ++s_Scripts->walksEnded;
        };
        hooks.wrapperInstanceID = [](ScriptingObjectPtr wrapper) { return FromManaged(wrapper)->wrapperOf; };
        hooks.behaviourGetInstance = [](Object* behaviour) -> ScriptingObjectPtr {
            auto it = s_Scripts->behaviourInstances.find(behaviour->GetInstanceID());
            // A behaviour without an entry has no managed instance, and the hook answers null. The
            // two lookups below do the same for a missing class or script.
            return it == s_Scripts->behaviourInstances.end() ? nullptr : AsManaged(it->second);
        };
        hooks.behaviourGetScriptClass = [](Object* behaviour) -> ScriptingClassPtr {
            auto it = s_Scripts->behaviourClasses.find(behaviour->GetInstanceID());
            return it == s_Scripts->behaviourClasses.end() ? nullptr : it->second;
        };
        hooks.findScriptForClass = [](ScriptingClassPtr klass) -> Object* {
            auto it = s_Scripts->scripts.find(klass);
            return it == s_Scripts->scripts.end() ? nullptr : it->second;
        };
        hooks.managedBehaviourPreUnload = [](Object* behaviour) {
            // Keeps the ID and not the pointer, because the behaviour is about to be deleted and
            // the test looks at the list afterwards.
            s_Scripts->preUnloaded.push_back(behaviour->GetInstanceID());
        };
    }

    // [SECTION] Fixture
    std::vector<InstanceID>* s_Bystanders = nullptr;

    // Marks each object that was there before the test as in use. It is registered as a root
    // provider, a plain function, and so reads the list through s_Bystanders.
    void KeepBystanders(UnreferencedAssetCollector& collector)
    {
        for (InstanceID instanceID : *s_Bystanders)
            MarkInstanceID(instanceID, collector);
    }

    // Finds out by ID whether an object still exists, without reading the object's memory.
    bool IsAlive(InstanceID instanceID) { return Object::IDToPointer(instanceID) != nullptr; }

    class UnloadUnusedAssetsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            InstanceIDTable* table = GetInstanceIDTable();
            // The snapshot has to be taken before the test makes objects; anything created earlier
            // counts as a bystander and is kept as a root. The loop goes from one filled bucket of
            // the ID table to the next.
            for (size_t p = table->Begin(); p != table->End(); p = table->SkipEmptyBuckets(p + 1))
                m_Bystanders.push_back(table->GetInstanceIDAt(p));
            s_Bystanders = &m_Bystanders;
            GetEngineCallbacks().collectUnreferencedAssetRoots.Register(KeepBystanders);
            // Saved before any test installs its fake hooks, so that TearDown can put the real
            // ones back.
            m_SavedHooks = GetScriptingHooks();
            s_Scripts = &m_Scripts;
            // Tests may place their own managers in slots, and the pass can empty a slot by
            // deleting its manager. The whole table is therefore remembered and written back.
            for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
                m_SavedManagers[slot] = GetGameManagerIfExists(slot);
        }

        void TearDown() override
        {
            // The real hooks return before s_Scripts is cleared and before objects are destroyed.
            // Otherwise a hook called during destruction would follow a null pointer.
            GetScriptingHooks() = m_SavedHooks;
            s_Scripts = nullptr;
            GetEngineCallbacks().collectUnreferencedAssetRoots.Unregister(KeepBystanders);
            s_Bystanders = nullptr;
            // Newest first: a parent must exist before MakeGameObject can attach a child to it, so
            // children are destroyed before their parents. IDs whose object the pass has already
            // removed look up as null.
            for (auto it = m_GameObjects.rbegin(); it != m_GameObjects.rend(); ++it)
                DestroyObjectImmediate(Object::IDToPointer(*it), true);
            for (InstanceID instanceID : m_Objects)
                DeleteObjectInternal(Object::IDToPointer(instanceID));
            for (int slot = 0; slot < kGameManagerSlotCount; ++slot)
                SetGameManager(slot, m_SavedManagers[slot]);
        }

        template<class T>
        T* Track(T* object)
        {
            // Hands the object to TearDown, which deletes whatever is left of the list. Do not
            // track a component attached to a game object, as it goes with its owner.
            m_Objects.push_back(Remember(object));
            return object;
        }
        // Objects are looked up by the ID they had, never read once the pass may have freed them.
        InstanceID Remember(const Object* object)
        {
            // Overwrites an older entry for the same address. When a freed object's memory is used
            // again, the pointer then stands for the new object's ID.
            m_IDOf[object] = object->GetInstanceID();
            return object->GetInstanceID();
        }
        // The pointer serves as a key and is not followed, so it may be stale. Asking for an
        // object that was not remembered throws, which fails the test instead of giving a wrong
        // answer.
        bool Alive(const Object* object) const { return IsAlive(m_IDOf.at(object)); }
        UnloadTestAsset* Asset() { return Track(CreateTestObject<UnloadTestAsset>()); }
        UnloadTestAsset* StandIn(const TypeRecord* type)
        {
            StandInAsset* object = MORVA_NEW(StandInAsset, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault, type);
            // The ID must be assigned before Track, which records it. Objects built directly with
            // MORVA_NEW do not get one from CreateTestObject.
            object->AssignNewInstanceID();
            return Track(object);
        }
        // Makes a behaviour that belongs to no game object. As it has no owner to delete it, it is
        // tracked like an asset.
        UnloadTestComponent* StandInBehaviour()
        {
            StandInComponent* object =
                MORVA_NEW(StandInComponent, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault, ::TypeOf<ManagedBehaviour>());
            object->AssignNewInstanceID();
            return Track(object);
        }
        // A game object with a transform, under parent when given; scene objects are active.
        GameObject* MakeGameObject(const char* name, GameObject* parent = nullptr, bool persistent = false)
        {
            GameObject* go = CreateTestObject<GameObject>();
            go->Reset();
            go->SetName(name);
            Transform* transform = CreateTestObject<Transform>();
            transform->Reset();
            // The transform goes in before other components are appended and before a parent is
            // set, since the parent link is made between transforms.
            go->InsertTransformFirst(*transform);
            if (parent != nullptr)
                transform->SetParent(parent->QueryTransform(), false);
            if (persistent)
            {
                // The object and its transform are flagged together, so a prefab is persistent as
                // a whole. It is also left inactive, unlike a scene object.
                go->SetIsPersistent(true);
                transform->SetIsPersistent(true);
            }
            else
            {
                go->Activate();
            }
            // The transform is remembered for lookups but not listed for deletion: it goes with
            // its game object.
            Remember(transform);
            m_GameObjects.push_back(Remember(go));
            return go;
        }
        UnloadTestComponent* AddHolder(GameObject& go, std::initializer_list<Object*> targets = {})
        {
            UnloadTestComponent* component = CreateTestObject<UnloadTestComponent>();
            // The component takes over its owner's persistence, so holders on a prefab belong to
            // the prefab and are not treated as scene objects.
            if (go.IsPersistent())
                component->SetIsPersistent(true);
            go.AppendComponent(*component);
            for (Object* target : targets)
                component->m_Refs.push_back(PPtr<Object>(target));
            // Remembered, not tracked, because the game object owns the component from here on.
            Remember(component);
            return component;
        }
        // A component of a scene game object holding the targets.
        UnloadTestComponent* HoldInScene(std::initializer_list<Object*> targets)
        {
            return AddHolder(*MakeGameObject("Holder"), targets);
        }
        static void Link(UnloadTestAsset* from, Object* to) { from->m_Refs.push_back(PPtr<Object>(to)); }

        // Runs one pass and returns its report. Managed references are included unless a test says
        // otherwise; with the default hooks nothing fake is involved.
        UnloadUnusedAssetsReport Unload(bool includeManagedReferences = true)
        {
            UnloadUnusedAssetsReport report;
            UnloadUnusedAssetsImmediate(includeManagedReferences, &report);
            return report;
        }

        std::map<const Object*, InstanceID> m_IDOf;
        std::vector<InstanceID> m_Bystanders;
        std::vector<InstanceID> m_Objects;
        std::vector<InstanceID> m_GameObjects;
        ScriptingHooks m_SavedHooks;
        FakeScripts m_Scripts;
        GameManager* m_SavedManagers[kGameManagerSlotCount] = {};
    };

    // [SECTION] References between assets
    TEST_F(UnloadUnusedAssetsTest, MaterialAndTheTextureOnlyItHoldsGoTogether)
    {
        UnloadTestAsset* material = Asset();
        UnloadTestAsset* texture = StandIn(::TypeOf<Texture2D>());
        Link(material, texture);
        UnloadTestAsset* usedMaterial = Asset();
        UnloadTestAsset* usedTexture = StandIn(::TypeOf<Texture2D>());
        UnloadTestAsset* sharedTexture = StandIn(::TypeOf<Texture2D>());
        Link(usedMaterial, usedTexture);
        Link(usedMaterial, sharedTexture);
        // The shared texture has one unused and one used holder. Being reached from the used one
        // is enough, so it stays while its other holder goes.
        Link(material, sharedTexture);
        HoldInScene({usedMaterial});
        // IDs are copied while the objects still exist, because reading them after the pass would
        // touch freed memory.
        const InstanceID gone[] = {material->GetInstanceID(), texture->GetInstanceID()};
        const InstanceID kept[] = {usedMaterial->GetInstanceID(), usedTexture->GetInstanceID(), sharedTexture->GetInstanceID()};

        const UnloadUnusedAssetsReport report = Unload();

        for (InstanceID id : gone)
            EXPECT_FALSE(IsAlive(id));
        for (InstanceID id : kept)
            EXPECT_TRUE(IsAlive(id));
        // The material and its texture are gone, while the used material and its two textures
        // remain.
        EXPECT_EQ(report.deletedCount, 2);
        EXPECT_EQ(report.unloadedCount, 2);
    }

    // Candidates are found by ID in a table over the stretches of IDs they lie in, or through
    // a hash map once they are spread thinly over many stretches: either way the same
    // objects go.
    TEST_F(UnloadUnusedAssetsTest, CandidatesAreFoundWhetherTheirIDsLieCloseOrFarApart)
    {
        for (const bool farApart : {false, true})
        {
            SCOPED_TRACE(farApart ? "far apart" : "close");
            std::vector<UnloadTestAsset*> chain;
            for (int i = 0; i < 40; ++i)
            {
                chain.push_back(Asset());
                // Leaving out the link to number 20 cuts the chain in two: 0 to 19 hang on the
                // held head, while 20 to 39 hold one another but are reached by nothing.
                if (i > 0 && i != 20)
                    Link(chain[(size_t)i - 1], chain[(size_t)i]);  // 0..19 reached, 20..39 not
            }
            HoldInScene({chain[0]});
            std::vector<InstanceID> kept, gone;
            if (farApart)
            {
                // Explicit IDs a billion away from the handed-out ones, each alone in its
                // stretch of IDs, one of them odd; every other one is reached.
                UnloadTestAsset* previous = chain[19];
                for (int i = 0; i < 64; ++i)
                {
                    // IDs are 4096 apart, so no two share a stretch. Number 5 gets 1000020481, an
                    // odd value, and as an odd position it is among those that must go.
                    const InstanceID id = 1000000000 + 4096 * i + (i == 5 ? 1 : 0);
                    UnloadTestAsset* far = Track(static_cast<UnloadTestAsset*>(
                        Object::CreateInstanceOfType(::TypeOf<UnloadTestAsset>(), id, kMemBaseObject, kCreateObjectDefault)));
                    ASSERT_EQ(far->GetInstanceID(), id);
                    // The 32 even positions form a chain that starts at object 19; the 32 odd ones
                    // are held by nothing.
                    if (i % 2 == 0)
                    {
                        Link(previous, far);
                        previous = far;
                        kept.push_back(id);
                    }
                    else
                    {
                        gone.push_back(id);
                    }
                }
                // The chain returns to number 25 and reaches 25 to 39 from there. What must go is
                // then 20 to 24 and the 32 odd far ones, 37 objects; in the close round it is 20.
                Link(previous, chain[25]);  // and back into the unreached half
            }
            for (size_t i = 0; i < chain.size(); ++i)
            {
                // Has to match the links made above: 0 to 19 are reached in both rounds, 25 to 39
                // only by way of the far IDs.
                const bool reached = i < 20 || (farApart && i >= 25);
                (reached ? kept : gone).push_back(chain[i]->GetInstanceID());
            }

            const UnloadUnusedAssetsReport report = Unload();

            // The other candidates of the process (the fixture's bystanders) were made by this
            // process too, so without the far IDs all lie close.
            EXPECT_EQ(report.candidateTableByID, !farApart);
            for (InstanceID id : kept)
                EXPECT_TRUE(IsAlive(id)) << id;
            for (InstanceID id : gone)
                EXPECT_FALSE(IsAlive(id)) << id;
            EXPECT_EQ(report.deletedCount, (int)gone.size());
        }
    }

    // Marking runs along the ID table one slot at a time when each object holds the next one
    // made, or the one made before: long chains both ways, over several stretches of IDs,
    // each broken halfway and passing through a texture whose references are not followed.
    TEST_F(UnloadUnusedAssetsTest, ChainsRunningUpOrDownTheIDsKeepExactlyWhatTheyReach)
    {
        const int kLength = 1500;
        for (const bool towardsNewer : {true, false})
        {
            SCOPED_TRACE(towardsNewer ? "each holds the next one made" : "each holds the one made before");
            std::vector<UnloadTestAsset*> chain;
            for (int i = 0; i < kLength; ++i)
                chain.push_back(Asset());
            UnloadTestAsset* texture = StandIn(::TypeOf<Texture2D>());
            UnloadTestAsset* behindTexture = Asset();
            Link(texture, behindTexture);
            // Position k along the chain, counted from its held head.
            auto at = [&](int k) { return chain[(size_t)(towardsNewer ? k : kLength - 1 - k)]; };
            const int brokenAfter = kLength / 2;
            for (int k = 1; k < kLength; ++k)
            {
                // With 1500 objects the link from 750 to 751 is missing. Positions 0 to 750 stay,
                // and 751 to 1499 go, although each of those but 751 is still held by its
                // neighbour.
                if (k != brokenAfter + 1)
                    Link(at(k - 1), at(k));
            }
            // The texture hangs on a reached object and stays, but what it holds is not reached
            // through it. The pass thus deletes 749 chain objects and the one behind the texture,
            // 750 in all.
            Link(at(10), texture);
            HoldInScene({at(0)});
            std::vector<InstanceID> kept, gone;
            for (int k = 0; k < kLength; ++k)
                (k <= brokenAfter ? kept : gone).push_back(at(k)->GetInstanceID());
            kept.push_back(texture->GetInstanceID());
            gone.push_back(behindTexture->GetInstanceID());

            const UnloadUnusedAssetsReport report = Unload();

            EXPECT_TRUE(report.candidateTableByID);
            for (InstanceID id : kept)
                EXPECT_TRUE(IsAlive(id)) << id;
            for (InstanceID id : gone)
                EXPECT_FALSE(IsAlive(id)) << id;
            EXPECT_EQ(report.deletedCount, (int)gone.size());
        }
    }

    // Textures and meshes hold no references worth following; a class derived from one is
    // a class of its own and is followed.
    TEST_F(UnloadUnusedAssetsTest, ExactTextureAndMeshClassesAreNotFollowedButDerivedClassesAre)
    {
        UnloadTestAsset* texture = StandIn(::TypeOf<Texture2D>());
        UnloadTestAsset* mesh = StandIn(::TypeOf<Mesh>());
        UnloadTestAsset* derived = Track(CreateTestObject<UnloadTestDerivedTexture>());
        // Without this check the test could pass for the wrong reason: a class unrelated to
        // Texture2D would be followed anyway.
        ASSERT_TRUE(derived->Is<Texture2D>());
        UnloadTestAsset* behindTexture = Asset();
        UnloadTestAsset* behindMesh = Asset();
        UnloadTestAsset* behindDerived = Asset();
        Link(texture, behindTexture);
        Link(mesh, behindMesh);
        Link(derived, behindDerived);
        // All three are reached directly, so any difference between the objects behind them comes
        // from whether their own references were followed.
        HoldInScene({texture, mesh, derived});

        Unload();

        EXPECT_TRUE(Alive(texture));
        EXPECT_TRUE(Alive(mesh));
        EXPECT_TRUE(Alive(derived));
        EXPECT_FALSE(Alive(behindTexture));
        EXPECT_FALSE(Alive(behindMesh));
        EXPECT_TRUE(Alive(behindDerived));
    }

    TEST_F(UnloadUnusedAssetsTest, DontUnloadFlagKeepsTheObjectAndEverythingItReaches)
    {
        // The flag has to work alike for loaded and run-time assets, so both go through the same
        // graph.
        for (bool persistent : {false, true})
        {
            SCOPED_TRACE(persistent ? "persistent" : "run-time");
            UnloadTestAsset* kept = Asset();
            kept->SetIsPersistent(persistent);
            // Nothing holds this object; the flag alone makes it a root. The material and the
            // texture behind it carry no flag and stay because marking goes on from it.
            kept->SetHideFlags(32);
            UnloadTestAsset* material = Asset();
            UnloadTestAsset* texture = StandIn(::TypeOf<Texture2D>());
            Link(kept, material);
            Link(material, texture);
            UnloadTestAsset* other = Asset();
            other->SetHideFlags(4);  // other flags keep nothing

            Unload();

            EXPECT_TRUE(Alive(kept));
            EXPECT_TRUE(Alive(material));
            EXPECT_TRUE(Alive(texture));
            EXPECT_FALSE(Alive(other));
        }
    }

    // Neither bundle is held by anything or carries a hide flag, so both survive by their class
    // alone, loaded from a file or not.
    TEST_F(UnloadUnusedAssetsTest, AssetBundlesAreNeverUnloaded)
    {
        UnloadTestAsset* loadedBundle = StandIn(::TypeOf<AssetBundle>());
        loadedBundle->SetIsPersistent(true);
        UnloadTestAsset* runtimeBundle = StandIn(::TypeOf<AssetBundle>());

        Unload();

        EXPECT_TRUE(Alive(loadedBundle));
        EXPECT_TRUE(Alive(runtimeBundle));
    }

    // [SECTION] Roots
    TEST_F(UnloadUnusedAssetsTest, OnlyTheFirstTwentyFiveManagerSlotsAreRoots)
    {
        UnloadTestManager* global = Track(CreateTestObject<UnloadTestManager>());
        UnloadTestManager* level = Track(CreateTestObject<UnloadTestManager>());
        UnloadTestAsset* globalAsset = Asset();
        UnloadTestAsset* levelAsset = Asset();
        global->m_Refs.push_back(PPtr<Object>(globalAsset));
        level->m_Refs.push_back(PPtr<Object>(levelAsset));
        // The two slots lie on either side of the boundary: the last global one, whose manager is
        // a root, and the first level one, whose manager is a candidate like any other object.
        SetGameManager(kGlobalGameManagerSlotCount - 1, global);
        SetGameManager(kFirstLevelGameManagerSlot, level);
        const InstanceID levelID = level->GetInstanceID();

        Unload();

        EXPECT_TRUE(Alive(global));
        EXPECT_TRUE(Alive(globalAsset));
        EXPECT_FALSE(IsAlive(levelID));
        EXPECT_FALSE(Alive(levelAsset));
        // Deleting the level manager also has to empty its slot; a pointer left there would lead
        // to freed memory.
        EXPECT_EQ(GetGameManagerIfExists(kFirstLevelGameManagerSlot), nullptr);
    }

    TEST_F(UnloadUnusedAssetsTest, CountedAssetReferencesAreRoots)
    {
        UnloadTestAsset* material = Asset();
        UnloadTestAsset* texture = StandIn(::TypeOf<Texture2D>());
        Link(material, texture);
        const InstanceID materialID = material->GetInstanceID();
        {
            // The handle counts the reference for as long as it lives. The first pass runs inside
            // its scope and keeps the material and what it holds; the second runs after the count
            // is back to 0 and removes both.
            AssetReferenceHandle hold(materialID);
            EXPECT_EQ(GetAssetReferenceStorage().GetReferenceCount(materialID), 1);
            Unload();
            EXPECT_TRUE(Alive(material));
            EXPECT_TRUE(Alive(texture));
        }
        EXPECT_EQ(GetAssetReferenceStorage().GetReferenceCount(materialID), 0);
        Unload();
        EXPECT_FALSE(Alive(material));
        EXPECT_FALSE(Alive(texture));
    }

    // A prefab: a persistent game object is a candidate like any asset; reaching any of its
    // objects keeps the game object, its components and what they hold, and the transforms
    // carry the mark up and down the tree.
    TEST_F(UnloadUnusedAssetsTest, PersistentHierarchiesAreKeptWholeWhenAnyPartIsReached)
    {
        // The mark has to travel far: from the scene holder to the child's component, to the child
        // and its transform, up to the prefab's transform and object, then to the prefab's
        // component and its material.
        GameObject* prefab = MakeGameObject("Prefab", nullptr, true);
        GameObject* child = MakeGameObject("Child", prefab, true);
        UnloadTestAsset* material = Asset();
        material->SetIsPersistent(true);
        AddHolder(*prefab, {material});
        UnloadTestComponent* childHolder = AddHolder(*child);

        GameObject* unused = MakeGameObject("Unused", nullptr, true);
        UnloadTestAsset* unusedMaterial = Asset();
        UnloadTestComponent* unusedHolder = AddHolder(*unused, {unusedMaterial});
        // Gathered before the pass, since QueryTransform needs a living game object. Afterwards
        // the pointers serve only as keys for Alive.
        const Object* kept[] = {prefab, prefab->QueryTransform(), child, child->QueryTransform(), childHolder, material};
        const Object* gone[] = {unused, unused->QueryTransform(), unusedHolder, unusedMaterial};

        HoldInScene({childHolder});
        Unload();

        for (const Object* object : kept)
            EXPECT_TRUE(Alive(object));
        for (const Object* object : gone)
            EXPECT_FALSE(Alive(object));
    }

    TEST_F(UnloadUnusedAssetsTest, RootProvidersMarkWhatTheyHold)
    {
        // Static because the provider is registered as a plain function and therefore cannot
        // capture the ID.
        static InstanceID s_Held;
        UnloadTestAsset* held = Asset();
        UnloadTestAsset* behind = Asset();
        Link(held, behind);
        s_Held = held->GetInstanceID();
        auto provider = [](UnreferencedAssetCollector& collector) {
            // Providers may pass on IDs without checking them. The reserved IDs, one that this
            // test did not create and the same ID twice must all leave the marking of the held
            // asset undisturbed.
            MarkInstanceID(kInstanceIDNone, collector);
            MarkInstanceID(-1, collector);
            MarkInstanceID(123456789, collector);
            MarkInstanceID(s_Held, collector);
            MarkInstanceID(s_Held, collector);
        };
        GetEngineCallbacks().collectUnreferencedAssetRoots.Register(provider);
        Unload();
        // Removed before the checks. A provider left registered would go on marking in the passes
        // of later tests.
        GetEngineCallbacks().collectUnreferencedAssetRoots.Unregister(provider);

        EXPECT_TRUE(Alive(held));
        EXPECT_TRUE(Alive(behind));
    }

    // [SECTION] Managed references
    // Reports at once and reports held back until the walk ends must both keep what they
    // reach, and what that reaches in turn.
    class UnloadManagedReferencesTest : public UnloadUnusedAssetsTest, public ::testing::WithParamInterface<bool>
    {
    protected:
        void SetUp() override
        {
            // The base comes first because it saves the real hooks and sets s_Scripts; the fake
            // hooks replace them after that.
            UnloadUnusedAssetsTest::SetUp();
            InstallFakeScriptingHooks();
            m_Scripts.reportAtOnce = GetParam();
        }
    };

    TEST_P(UnloadManagedReferencesTest, RuntimeMeshGoesUnlessAManagedFieldHoldsIt)
    {
        UnloadTestAsset* unusedMesh = StandIn(::TypeOf<Mesh>());
        UnloadTestAsset* heldMesh = StandIn(::TypeOf<Mesh>());
        UnloadTestAsset* heldMaterial = Asset();
        UnloadTestAsset* texture = StandIn(::TypeOf<Texture2D>());
        Link(heldMaterial, texture);
        FakeManaged* holder = m_Scripts.New();
        // The holder wraps nothing itself; its fields wrap the mesh and the material. The texture
        // has no managed side and stays through the material's serialized reference, so both kinds
        // of reference have to work together.
        holder->fields = {m_Scripts.New(heldMesh->GetInstanceID()), m_Scripts.New(heldMaterial->GetInstanceID())};
        m_Scripts.statics.push_back(holder);

        Unload();

        EXPECT_FALSE(Alive(unusedMesh));
        EXPECT_TRUE(Alive(heldMesh));
        EXPECT_TRUE(Alive(heldMaterial));
        EXPECT_TRUE(Alive(texture));
        EXPECT_TRUE(m_Scripts.filterWasObjectClass);
        EXPECT_GE(m_Scripts.walksBegun, 1);
        // Each walk that was begun must also be ended, since ending it reports the held-back
        // wrappers and frees the state.
        EXPECT_EQ(m_Scripts.walksBegun, m_Scripts.walksEnded);
    }

    TEST_P(UnloadManagedReferencesTest, LoneBehaviourIsACandidateKeptOnlyWhenReached)
    {
        // Another made-up address, used as a key that links the behaviour's class to its script
        // object.
        ScriptingClassPtr scriptClass = reinterpret_cast<ScriptingClassPtr>(0x2000);
        UnloadTestAsset* script = StandIn(::TypeOf<ManagedScript>());
        m_Scripts.scripts[scriptClass] = script;

        // Reached from a scene component: its script and what its managed instance holds stay.
        UnloadTestComponent* reached = StandInBehaviour();
        UnloadTestAsset* instanceAsset = Asset();
        UnloadTestAsset* behindInstanceAsset = StandIn(::TypeOf<Texture2D>());
        Link(instanceAsset, behindInstanceAsset);
        FakeManaged* instance = m_Scripts.New();
        instance->fields = {m_Scripts.New(instanceAsset->GetInstanceID())};
        // Two paths start at this behaviour: its managed instance leads to the asset and the
        // texture behind it, and its class leads to the script. Nothing else holds any of the
        // three.
        m_Scripts.behaviourInstances[reached->GetInstanceID()] = instance;
        m_Scripts.behaviourClasses[reached->GetInstanceID()] = scriptClass;
        HoldInScene({reached});

        // Nothing reaches this one: it goes, after its pre-unload.
        UnloadTestComponent* lone = StandInBehaviour();
        const InstanceID loneID = lone->GetInstanceID();

        // One attached to a scene game object is a root of its own.
        GameObject* go = MakeGameObject("Scripted");
        // Built by hand and not with StandInBehaviour, which would track it. It belongs to the
        // game object below, and TearDown would otherwise try to delete it a second time through
        // its own list.
        StandInComponent* attached =
            MORVA_NEW(StandInComponent, kMemBaseObject)(kMemBaseObject, kCreateObjectDefault, ::TypeOf<ManagedBehaviour>());
        attached->AssignNewInstanceID();
        Remember(attached);
        go->AppendComponent(*attached);
        UnloadTestAsset* attachedAsset = Asset();
        // This asset is held by the serialized list alone, while the one below is held by the
        // managed instance. The pass is expected to keep the second and drop the first.
        attached->m_Refs.push_back(PPtr<Object>(attachedAsset));
        FakeManaged* attachedInstance = m_Scripts.New();
        UnloadTestAsset* attachedManagedAsset = Asset();
        attachedInstance->fields = {m_Scripts.New(attachedManagedAsset->GetInstanceID())};
        m_Scripts.behaviourInstances[attached->GetInstanceID()] = attachedInstance;

        Unload();

        EXPECT_TRUE(Alive(reached));
        EXPECT_TRUE(Alive(script));
        EXPECT_TRUE(Alive(instanceAsset));
        EXPECT_TRUE(Alive(behindInstanceAsset));
        EXPECT_FALSE(IsAlive(loneID));
        // Comparing the whole list shows that the pre-unload ran once, for the lone behaviour, and
        // not for the two that stay.
        EXPECT_EQ(m_Scripts.preUnloaded, std::vector<InstanceID>{loneID});
        EXPECT_TRUE(Alive(attached));
        EXPECT_TRUE(Alive(attachedManagedAsset));
        // With managed references a behaviour is followed through its managed side only.
        EXPECT_FALSE(Alive(attachedAsset));
    }

    // The parameter goes into reportAtOnce, so each managed test runs once per way of reporting;
    // the names tell the two runs apart in the test output.
    INSTANTIATE_TEST_SUITE_P(Reports, UnloadManagedReferencesTest, ::testing::Values(true, false),
                             [](const ::testing::TestParamInfo<bool>& info) {
                                 return info.param ? "AtOnce" : "WhenTheWalkEnds";
                             });

    // Without managed references nothing managed keeps an object, and behaviours are
    // followed through their serialized references like any class.
    TEST_F(UnloadUnusedAssetsTest, WithoutManagedReferencesTheManagedWorldKeepsNothing)
    {
        InstallFakeScriptingHooks();
        UnloadTestAsset* mesh = StandIn(::TypeOf<Mesh>());
        m_Scripts.statics.push_back(m_Scripts.New(mesh->GetInstanceID()));
        UnloadTestComponent* behaviour = StandInBehaviour();
        UnloadTestAsset* behaviourAsset = Asset();
        behaviour->m_Refs.push_back(PPtr<Object>(behaviourAsset));
        HoldInScene({behaviour});

        // The fake hooks are installed and a static field holds the mesh, so only the argument
        // keeps the managed side out. The check that no walk began confirms it.
        Unload(false);

        EXPECT_FALSE(Alive(mesh));
        // The opposite of the attached behaviour above: with the managed side left out, the
        // serialized list is what gets followed.
        EXPECT_TRUE(Alive(behaviourAsset));
        EXPECT_EQ(m_Scripts.walksBegun, 0);
    }

    // [SECTION] Console summary and errors
    int CountLines(const std::vector<std::string>& lines, const std::string& line)
    {
        int n = 0;
        // Counts exact matches, with line breaks included; each comparison adds 0 or 1.
        for (const std::string& l : lines)
            n += l == line;
        return n;
    }

    TEST_F(UnloadUnusedAssetsTest, SummaryReportsUnloadedAndLoadedCountsAndPhaseTimes)
    {
        persistencetest::Capture capture;
        // An idle pass first clears out whatever else could go, so that its object count can serve
        // as the base. The second pass removes just the two assets made after it and has to end at
        // the same count.
        Unload();
        const int loadedAfterIdlePass = (int)GetInstanceIDTable()->Size();
        char expected[256];
        snprintf(expected, sizeof(expected),
                 "\nUnloading 0 unused Assets to reduce memory usage. Loaded Objects now: %d.\n", loadedAfterIdlePass);
        EXPECT_EQ(CountLines(capture.ConsoleLines(), expected), 1);

        Asset();
        Asset();
        // Drops the lines of the idle pass, so the check for exactly two lines concerns the second
        // pass alone.
        capture.Clear();
        const UnloadUnusedAssetsReport report = Unload();
        snprintf(expected, sizeof(expected),
                 "\nUnloading 2 unused Assets to reduce memory usage. Loaded Objects now: %d.\n", loadedAfterIdlePass);
        const std::vector<std::string> lines = capture.ConsoleLines();
        ASSERT_EQ(lines.size(), 2u);
        EXPECT_EQ(lines[0], expected);

        double total, find, mapping, mark, remove;
        // The %7c conversion adds no terminating zero. The array is zeroed and one byte longer, so
        // the tail can be compared as a string, which also shows that nothing follows the two line
        // breaks.
        char tail[8] = {};
        ASSERT_EQ(sscanf(lines[1].c_str(),
                         "Total: %lf ms (FindLiveObjects: %lf ms CreateObjectMapping: %lf ms MarkObjects: %lf ms  "
                         "DeleteObjects: %lf ms)%7c",
                         &total, &find, &mapping, &mark, &remove, tail),
                  6);
        EXPECT_STREQ(tail, "\n\n") << lines[1];
        // White space in a scan format matches any amount of white space, so the two spaces have
        // to be checked separately.
        EXPECT_NE(lines[1].find("ms  DeleteObjects"), std::string::npos);
        // The phases are parts of the total; the 0.01 leaves room for the rounding of the printed
        // numbers.
        EXPECT_GE(total, find + mapping + mark + remove - 0.01);
        EXPECT_EQ(report.mapBucketsSized, report.mapBucketsFilled);
    }

    TEST_F(UnloadUnusedAssetsTest, TransferThatLoadsAnObjectIsReported)
    {
        persistencetest::Capture capture;
        UnloadTestAsset* loader = Asset();
        loader->m_CreateOnRemap = true;
        // The loader has to be reached, for two reasons: its transfer must run during marking, and
        // it must survive so that m_Created can be read afterwards.
        HoldInScene({loader});

        Unload();

        ASSERT_NE(loader->m_Created, kInstanceIDNone);
        // The object was made inside the transfer, unknown to the fixture. Adding its ID here has
        // TearDown delete it.
        m_Objects.push_back(loader->m_Created);
        EXPECT_EQ(capture.Count("UnloadUnusedAssets incorrect caused some assets to load. This can easily cause deadlocks or crashes."), 1);
        EXPECT_TRUE(IsAlive(loader->m_Created));  // not in the pass: neither kept nor deleted by it
    }

    // [SECTION] Asset reference storage
    TEST(AssetReferenceStorageTest, CountsReferencesAndForgetsAnIDAtZero)
    {
        AssetReferenceStorage storage;
        storage.AddReference(-40);
        storage.AddReference(-40);
        storage.AddReference(77);
        EXPECT_EQ(storage.GetReferenceCount(-40), 2);
        EXPECT_EQ(storage.GetCount(), 2u);
        storage.ReleaseReference(-40);
        EXPECT_EQ(storage.GetReferenceCount(-40), 1);
        // The second release brings the count to 0 and removes the entry, so the number of stored
        // IDs falls from 2 to 1. Negative IDs are counted like others.
        storage.ReleaseReference(-40);
        EXPECT_EQ(storage.GetReferenceCount(-40), 0);
        EXPECT_EQ(storage.GetCount(), 1u);
        storage.ReleaseReference(-40);  // nothing left to release
        storage.ReleaseReference(5);
        EXPECT_EQ(storage.GetCount(), 1u);
        storage.AddReference(-40);  // an erased ID comes back
        EXPECT_EQ(storage.GetReferenceCount(-40), 1);
    }

    TEST(AssetReferenceStorageTest, ReservedIDsAreNotStored)
    {
        persistencetest::Capture capture;
        AssetReferenceStorage storage;
        // The two reserved IDs are treated differently: none is ignored without a word, while -1
        // is refused with one message. Neither leaves an entry behind.
        storage.AddReference(kInstanceIDNone);
        EXPECT_TRUE(capture.Messages().empty());
        storage.AddReference(-1);
        EXPECT_EQ(capture.Messages().size(), 1u);
        storage.ReleaseReference(-1);
        EXPECT_EQ(storage.GetCount(), 0u);
        EXPECT_EQ(storage.GetReferenceCount(-1), 0);
        AssetReferenceHandle none(kInstanceIDNone);
        EXPECT_EQ(GetAssetReferenceStorage().GetReferenceCount(kInstanceIDNone), 0);
    }

    TEST(AssetReferenceStorageTest, EngineInstanceLivesInItsNamedHolder)
    {
        // Asking for the storage first makes sure that it exists before the table of registered
        // statics is searched for its holder.
        GetAssetReferenceStorage();
        const RegisteredStaticData* holder = GetInitializeAndCleanupTable().FindRegisteredStatic("AssetReferenceStorage");
        ASSERT_NE(holder, nullptr);
        EXPECT_EQ(holder->label, (int32_t)kMemAssetReference);
        EXPECT_EQ(holder->alignment, 16u);
        EXPECT_EQ(holder->object, &GetAssetReferenceStorage());
    }

    // [SECTION] Destroying the scene's game objects
    std::vector<int32_t> s_ScenesToDrop;
    std::vector<std::pair<int, bool>> s_UnloadedScenes;  // handle, whether the root was gone by then
    InstanceID s_WatchedRoot = kInstanceIDNone;

    // Whether the watched root still lived when the device was asked to finish its work.
    class FinishWatchingDevice : public GfxDeviceNull
    {
    public:
        void Finish() override
        {
            GfxDeviceNull::Finish();
            // Samples whether the root lives at the moment of the call. A later call would
            // overwrite the answer, so the test also checks that there was exactly one.
            rootAliveAtFinish = IsAlive(s_WatchedRoot);
        }
        bool rootAliveAtFinish = false;
    };

    TEST_F(UnloadUnusedAssetsTest, DestroyAllSceneGameObjectsSparesPersistentAndDontSaveObjects)
    {
        // Other tests' game objects are not this test's to destroy.
        std::vector<std::pair<GameObject*, int>> shielded;
        dynamic_array<Object*> existing(kMemTempAlloc);
        Object::FindObjectsOfType(::TypeOf<GameObject>(), existing);
        for (Object* object : existing)
        {
            // Objects that carry the flag already are spared anyway and need no entry. For the
            // others the old flags are stored before the bit is added, so they can be put back
            // exactly.
            if ((object->GetHideFlags() & 4) == 0)
            {
                shielded.push_back({static_cast<GameObject*>(object), object->GetHideFlags()});
                static_cast<GameObject*>(object)->SetHideFlags(object->GetHideFlags() | 4);
            }
        }

        GameObject* root = MakeGameObject("Root");
        GameObject* child = MakeGameObject("Child", root);
        GameObject* grandChild = MakeGameObject("GrandChild", child);
        GameObject* dontSave = MakeGameObject("DontSave");
        dontSave->SetHideFlags(4);
        // The flag protects one object and not its children: this child carries no flag of its own
        // and has to go, leaving its parent with no children.
        GameObject* dontSaveChild = MakeGameObject("DontSaveChild", dontSave);
        GameObject* prefab = MakeGameObject("Prefab", nullptr, true);
        const InstanceID destroyed[] = {root->GetInstanceID(), child->GetInstanceID(), grandChild->GetInstanceID(),
                                        root->QueryTransform()->GetInstanceID(), dontSaveChild->GetInstanceID()};

        s_ScenesToDrop = {3, 8};
        s_UnloadedScenes.clear();
        s_WatchedRoot = root->GetInstanceID();
        // Stands in for the scene code that hands over the scenes to drop. The two handles then
        // have to come back through the unloaded callback in the same order.
        SetDropLoadedScenesFunction([](dynamic_array<int32_t>& dropped) {
            for (int32_t handle : s_ScenesToDrop)
                dropped.push_back(handle);
        });
        // Records with each handle whether the root was already gone. The expected pairs {3, true}
        // and {8, true} show that scenes are announced after their objects are destroyed.
        auto onUnloaded = [](int handle) { s_UnloadedScenes.push_back({handle, !IsAlive(s_WatchedRoot)}); };
        GetEngineCallbacks().sceneUnloaded.Register(onUnloaded);
        persistencetest::Capture capture;
        FinishWatchingDevice device;
        SetGfxDevice(&device);

        DestroyAllSceneGameObjects();

        // The device is a local variable, so the engine must let go of it before the test returns.
        // Callbacks and flags are also undone before the first ASSERT, which could leave the
        // function early.
        SetGfxDevice(nullptr);
        EXPECT_EQ(device.GetFinishCount(), 1);
        EXPECT_TRUE(device.rootAliveAtFinish) << "the device finishes before the objects go";
        GetEngineCallbacks().sceneUnloaded.Unregister(onUnloaded);
        SetDropLoadedScenesFunction(nullptr);
        for (auto& [go, flags] : shielded)
            go->SetHideFlags(flags);

        for (InstanceID id : destroyed)
            EXPECT_FALSE(IsAlive(id));
        // An ASSERT and not an EXPECT, because the next line reads the object and would touch
        // freed memory if it were gone.
        ASSERT_TRUE(Alive(dontSave));
        EXPECT_EQ(dontSave->QueryTransform()->GetChildrenCount(), 0);
        EXPECT_TRUE(Alive(prefab));
        EXPECT_EQ(s_UnloadedScenes, (std::vector<std::pair<int, bool>>{{3, true}, {8, true}}));

        const std::vector<std::string> lines = capture.ConsoleLines();
        ASSERT_EQ(lines.size(), 1u);
        double ms = -1.0;
        char newline = 0;
        // Two conversions must succeed, the time and the character right after "ms". The next
        // check makes sure that this character is the line break.
        EXPECT_EQ(sscanf(lines[0].c_str(), "UnloadTime: %lf ms%c", &ms, &newline), 2) << lines[0];
        EXPECT_EQ(newline, '\n');
        EXPECT_GE(ms, 0.0);
        EXPECT_TRUE(capture.Messages().empty());
    }
}

}  // namespace unload_unused_assets_tests
