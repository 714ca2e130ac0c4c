// The internal calls of MorvaEngine.Resources, SceneManagement.SceneManager and TextAsset.
#include <vector>

#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Runtime/Core/Managers/BuildSettings.h"
#include "Runtime/Core/Managers/ResourceManager.h"
#include "Runtime/Core/Objects/AsyncOperation.h"
#include "Runtime/Core/ScriptBindings/AsyncOperationBindings.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Scenes/MorvaScene.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Objects/Scenes/RuntimeSceneManager.h"
#include "Runtime/Objects/ScriptBindings/ResourcesBindings.h"
#include "Runtime/Objects/ScriptBindings/SceneManagerBindings.h"
#include "Runtime/Objects/ScriptBindings/TextAssetBindings.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Objects/Transform/Transform.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"

namespace resource_and_scene_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace RB = ResourcesBindings;
    namespace SB = SceneManagerBindings;

    // The resource container as a build stores it.
    struct StoredEntry
    {
        // One path and the object stored under it. The field names and the type string below are
        // those of a map's pair, so the bytes read back as an entry of the manager's container.
        core::string first;
        PPtr<Object> second;

        static const char* GetTypeString() { return "pair"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(first, "first");
            // The path's length varies, so the stream is padded here before the object reference.
            // The reader expects the same padding; without it the reference would be read from the
            // wrong offset.
            transfer.Align();
            transfer.Transfer(second, "second");
        }
    };

    struct StoredResources
    {
        // A vector written under the type name of a map. Unlike a std::map it keeps equal paths
        // and their order, which the test of three entries under one path relies on.
        std::vector<StoredEntry> container;
        // Store leaves this empty, but it is still written, because the manager's data has the
        // field after the container.
        std::vector<ResourceManager_Dependency> dependents;

        static const char* GetTypeString() { return "ResourceManager"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.TransferWithTypeString(container, "m_Container", "map");
            transfer.Transfer(dependents, "m_DependentAssets");
        }
    };

    class ResourcesBindingsTest : public ScriptComponentTest
    {
    protected:
        void TearDown() override
        {
            // These are held as plain pointers and deleted here, so a test must not destroy them
            // itself. Game objects go by ID into the base fixture's list instead.
            for (Object* object : m_Others)
                DeleteObjectInternal(object);
            ScriptComponentTest::TearDown();
        }

        GameObject* MakeGameObject(const char* name)
        {
            GameObject* gameObject = CreateGameObjectWithHideFlags(name, true, 0, "Transform", nullptr);
            m_GameObjects.push_back(gameObject->GetInstanceID());
            return gameObject;
        }
        // An object that is neither a game object nor a component, for the case where a path
        // matches and the type does not.
        Object* MakeOther()
        {
            m_Others.push_back(CreateTestObject<ObjectsTestOther>());
            return m_Others.back();
        }
        // The container holds these (path, object) entries in this order.
        void Store(std::initializer_list<std::pair<const char*, Object*>> entries)
        {
            StoredResources stored;
            for (const auto& entry : entries)
                stored.container.push_back(StoredEntry{core::string(entry.first), PPtr<Object>::FromInstanceID(entry.second->GetInstanceID())});
            // The entries take the same road as a build's: written to bytes, then read by the
            // resource manager itself, so whatever it prepares while reading is in place too.
            dynamic_array<uint8_t> bytes(kMemDefault);
            WriteValueToMemory(stored, bytes);
            // An assertion in a helper leaves just the helper: after a failed read the calling
            // test goes on, with the failure recorded.
            ASSERT_TRUE(managertest::ReadObject(*m_Resources, serializetest::ToVector(bytes)));
        }
        // Load takes the type object a script gets from typeof, not the class, hence the
        // conversion.
        static ScriptingObjectPtr TypeOfTransform()
        {
            return ScriptingClassGetTypeObject(ManagedClassOf<MorvaEngine::Transform>());
        }

        // A resource manager for this test alone, in the global slot where the bindings look for
        // it.
        ScopedGlobalManager<ResourceManager> m_Resources{kResourceManagerSlot};
        std::vector<Object*> m_Others;
    };

    TEST_F(ResourcesBindingsTest, APathWithBackslashesAndCapitalsFindsTheResource)
    {
        GameObject* enemy = MakeGameObject("Enemy");
        Store({{"prefabs/enemy", enemy}});
        // The stored path is in lower case with forward slashes, and the request is brought to
        // that form: Prefabs\Enemy becomes prefabs/enemy. The stored object is a game object and
        // the wanted type is Transform, so the answer is the component on it.
        EXPECT_EQ(RB::Load(SStr("Prefabs\\Enemy"), TypeOfTransform()), GetOrCreateManagedWrapper(enemy->QueryTransform()));
        EXPECT_EQ(RB::Load(SStr("Prefabs/Enemy"), TypeOfTransform()), GetOrCreateManagedWrapper(enemy->QueryTransform()));
        // A path that is not stored gives null and does not raise.
        EXPECT_EQ(RB::Load(SStr("Prefabs/Friend"), TypeOfTransform()), nullptr);
    }

    TEST_F(ResourcesBindingsTest, TheFirstEntryThatFitsWins)
    {
        Object* other = MakeOther();
        GameObject* first = MakeGameObject("First");
        GameObject* second = MakeGameObject("Second");
        // Three entries share one path. The first is passed over for its type, the second is a
        // game object with a transform and wins, and the third would fit as well but comes too
        // late.
        Store({{"shared", other}, {"shared", first}, {"shared", second}});
        // The other object is neither a transform nor a game object holding one.
        EXPECT_EQ(RB::Load(SStr("shared"), TypeOfTransform()), GetOrCreateManagedWrapper(first->QueryTransform()));
    }

    TEST_F(ResourcesBindingsTest, RequestsWithoutATypeOrPathRaise)
    {
        using NRE = System::NullReferenceException;
        // Nothing is stored here, and a missing path alone would give null, so the raise comes
        // from the missing type.
        EXPECT_EQ(RaisedMessage<NRE>([] { RB::Load(SStr("prefabs/enemy"), nullptr); }), "(null)");
        EXPECT_EQ(RaisedMessage<NRE>([] { RB::GetBuiltinResource(nullptr, SStr("Arial.ttf")); }), "(null)");
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([] { RB::GetBuiltinResource(TypeOfTransform(), SStr("")); }),
                  "Invalid path");
    }

    TEST_F(ResourcesBindingsTest, UnloadingUnusedAssetsGivesAnOperationThatCompletes)
    {
        ScriptingObjectPtr operation = RB::UnloadUnusedAssets();
        ASSERT_NE(operation, nullptr);
        EXPECT_EQ(ScriptingObjectGetClass(operation), ManagedClassOf<MorvaEngine::AsyncOperation>());
        // Runs the queued work to its end, so the operation can be checked without waiting for
        // frames.
        GetPreloadManager().CompleteAll();
        EXPECT_EQ(AsyncOperationBindings::get_isDone(operation), 1);
        // The operation is released before the preload manager that ran it. The manager is
        // destroyed here because this fixture's TearDown, unlike the scene fixture's, does not do
        // it.
        AsyncOperationBindings::InternalDestroy(operation);
        DestroyPreloadManager();
    }

    // [SECTION] Text assets
    TEST_F(ResourcesBindingsTest, TextStopsAtTheFirstZeroAndBytesKeepEverything)
    {
        TextAsset* asset = CreateTestObject<TextAsset>();
        m_Others.push_back(asset);
        // The length is given because the text has a zero inside: taken as a plain C string it
        // would end after two characters, and the test would lose its point.
        asset->SetScript(core::string("ab\0cd", 5));
        // A plain managed object stands in as the wrapper and is tied to the asset by hand; the
        // bindings need nothing from it but the native pointer.
        ScriptingObjectPtr wrapper = Obj(quorax::New<MorvaEngine::Object>());
        SetCachedNativePointer(wrapper, asset);
        EXPECT_EQ(Text(TextAssetBindings::get_text(wrapper)), "ab");
        ScriptingArrayPtr bytes = TextAssetBindings::get_bytes(wrapper);
        ASSERT_EQ(ScriptingArrayLength(bytes), 5);
        const char* data = static_cast<const char*>(ScriptingArrayElementAddress(bytes, 1, 0));
        EXPECT_EQ(std::string(data, 5), std::string("ab\0cd", 5));
        // Cuts the tie, which leaves the wrapper as it would be after the asset's destruction, and
        // getting the text must raise.
        SetCachedNativePointer(wrapper, nullptr);
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { TextAssetBindings::get_text(wrapper); }), "");
    }

    // [SECTION] Scenes
    class SceneBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            // The build lists one scene, which is not loaded. That makes "Intro" a known name that
            // still cannot be unloaded, and 5 an index out of range.
            m_Settings->scenes = {"Assets/Intro.morva"};
            m_Settings->AwakeAfterLoad(3);
            // Scene work can change the managers in these global slots. They are kept here,
            // indexed from zero by taking off the first level slot, and put back in TearDown once
            // the scenes are gone.
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot] = GetGameManagerIfExists(slot);
            CreateSceneManager();
        }
        void TearDown() override
        {
            // The restriction is global. Clearing it first means a test that stopped while it was
            // set does not pass it on.
            SetCallbackRestrictionFlags(kCallbackRestrictionNone);
            // Pending operations may still refer to scenes, so they finish before the scenes are
            // taken apart.
            GetPreloadManager().CompleteAll();
            RuntimeSceneManager& manager = GetSceneManager();
            // Takes the first scene until none is left, since each removal shortens the list. It
            // goes around the unload calls, which refuse the last loaded scene. Roots and level
            // managers go before the scene itself.
            while (manager.GetSceneCount() > 0)
            {
                MorvaScene* scene = manager.GetSceneAt(0);
                scene->DestroyRoots();
                scene->DestroyLevelManagers();
                manager.RemoveScene(scene);
            }
            DestroySceneManager();
            DestroyPreloadManager();
            for (int slot = kFirstLevelGameManagerSlot; slot < kGameManagerSlotCount; ++slot)
                SetGameManager(slot, m_PreviousLevelManagers[slot - kFirstLevelGameManagerSlot]);
            ScriptComponentTest::TearDown();
        }

        ScopedGlobalManager<BuildSettings> m_Settings{kBuildSettingsSlot};
        GameManager* m_PreviousLevelManagers[kSceneLevelManagerCount] = {};
    };

    TEST_F(SceneBindingsTest, ALoadTheSceneManagerRefusesGivesNull)
    {
        LogCapture log;
        // A scene is asked for by name with index -1, or by index with a null name. Both refusals
        // give null and one log entry, not an exception.
        EXPECT_EQ(SB::LoadSceneAsyncNameIndexInternal(SStr("Nowhere"), -1, 1, 0), nullptr);
        EXPECT_EQ(SB::LoadSceneAsyncNameIndexInternal(nullptr, 5, 0, 0), nullptr);
        EXPECT_EQ(log.entries.size(), 2u) << "the scene manager says why";
    }

    TEST_F(SceneBindingsTest, UnloadErrors)
    {
        bool success = true;
        // The third argument picks an immediate unload (1) or an asynchronous one (0). The
        // restriction concerns the immediate kind, and this request raises for it before the
        // scene's validity is considered.
        SetCallbackRestrictionFlags(kCallbackRestrictionPhysicsAndAnimationEvents);
        EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([&] { SB::UnloadSceneNameIndexInternal(SStr("Intro"), -1, 1, &success); }),
                  "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
        SetCallbackRestrictionFlags(kCallbackRestrictionNone);
        // The plus sign turns the lambdas, whose types all differ, into plain function pointers of
        // one type, which the list needs. The cases are a name, an index and a path with no loaded
        // scene behind them.
        for (auto unload : {+[](bool* s) { SB::UnloadSceneNameIndexInternal(SStr("Intro"), -1, 1, s); },
                            +[](bool* s) { SB::UnloadSceneNameIndexInternal(nullptr, 3, 0, s); },
                            +[](bool* s) { SB::UnloadSceneNameIndexInternal(SStr("Levels/One"), -1, 0, s); }})
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { unload(&success); }), "Scene to unload is invalid");
        // It was set to true at the start, so a write of false ahead of any of the raises would
        // show.
        EXPECT_TRUE(success) << "untouched by a raise";
    }

    TEST_F(SceneBindingsTest, ImmediateAndAsynchronousUnloadsOfALoadedScene)
    {
        // Empty scenes have empty names: "" finds the first listed one. The last loaded
        // scene may not be unloaded.
        RuntimeSceneManager& manager = GetSceneManager();
        manager.CreateAndActivateEmptyScene();
        manager.CreateEmptyScene();
        bool success = false;
        // An immediate unload has no operation to give, so null is the normal result and the flag
        // carries the outcome. The count goes from 2 to 1.
        EXPECT_EQ(SB::UnloadSceneNameIndexInternal(SStr(""), -1, 1, &success), nullptr);
        EXPECT_TRUE(success);
        EXPECT_EQ(manager.GetSceneCount(), 1);
        LogCapture log;
        // Null again, this time for a refusal: the flag is what tells the two apart.
        EXPECT_EQ(SB::UnloadSceneNameIndexInternal(SStr(""), -1, 1, &success), nullptr);
        EXPECT_FALSE(success) << "the last loaded scene";
        EXPECT_EQ(manager.GetSceneCount(), 1);

        // A second scene again, or the next unload would be refused as one of the last loaded
        // scene.
        manager.CreateEmptyScene();
        ScriptingObjectPtr operation = SB::UnloadSceneNameIndexInternal(SStr(""), -1, 0, &success);
        ASSERT_NE(operation, nullptr);
        // Success here means that the unload was accepted. It is carried out later, by the
        // CompleteAll below.
        EXPECT_TRUE(success);
        EXPECT_EQ(ScriptingObjectGetClass(operation), ManagedClassOf<MorvaEngine::AsyncOperation>());
        EXPECT_EQ(SB::UnloadSceneNameIndexInternal(SStr(""), -1, 0, &success), nullptr) << "already unloading";
        EXPECT_FALSE(success);
        GetPreloadManager().CompleteAll();
        EXPECT_EQ(AsyncOperationBindings::get_isDone(operation), 1);
        AsyncOperationBindings::InternalDestroy(operation);
    }

    TEST_F(SceneBindingsTest, ANameWithASlashIsAnAssetPath)
    {
        RuntimeSceneManager& manager = GetSceneManager();
        // Keeps another scene loaded, so that the one unloaded at the end is not the last.
        manager.CreateAndActivateEmptyScene();
        ResolvedSceneFiles files;
        files.path = "Assets/Levels/One.morva";
        // The file does not exist, but the load still gives a scene that carries the path, which
        // is all this test needs. The error goes into the log capture.
        files.levelFilePath = "no such level";
        LogCapture log;  // the missing level file
        MorvaScene* scene = manager.LoadSceneNow(files, kSceneLoadAdditive);
        ASSERT_NE(scene, nullptr);
        bool success = false;
        // Shares the folder with the loaded scene and differs in the last part, so a match on the
        // folder alone would be caught.
        EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { SB::UnloadSceneNameIndexInternal(SStr("Levels/Two"), -1, 1, &success); }),
                  "Scene to unload is invalid");
        // The short form is completed at both ends: Levels/One finds Assets/Levels/One.morva,
        // without the leading folder or the extension being given.
        EXPECT_EQ(SB::UnloadSceneNameIndexInternal(SStr("Levels/One"), -1, 1, &success), nullptr);
        EXPECT_TRUE(success);
        EXPECT_EQ(manager.FindSceneByPath("Assets/Levels/One.morva"), nullptr);
    }
}

}  // namespace resource_and_scene_bindings_tests
