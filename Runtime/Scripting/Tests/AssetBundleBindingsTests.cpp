// The internal calls of MorvaEngine.AssetBundle, its two request classes and
// MorvaEngine.AssetBundleManifest, on bundles written by the bundle writer.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "Managed/Api/Text/TextAsset.h"
#include "Runtime/Core/ScriptBindings/AsyncOperationBindings.h"
#include "Runtime/Files/AssetBundles/AssetBundle.h"
#include "Runtime/Files/AssetBundles/AssetBundleManager.h"
#include "Runtime/Files/AssetBundles/AssetBundleManifest.h"
#include "Runtime/Files/AssetBundles/AssetBundleUnload.h"
#include "Runtime/Files/ScriptBindings/AssetBundleBindings.h"
#include "Runtime/Files/ScriptBindings/AssetBundleCreateRequestBindings.h"
#include "Runtime/Files/ScriptBindings/AssetBundleManifestBindings.h"
#include "Runtime/Files/ScriptBindings/AssetBundleRequestBindings.h"
#include "Runtime/Objects/Scenes/PreloadManager.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Tools/AssetBundleWriter/AssetBundleWriter.h"

namespace asset_bundle_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace AB = AssetBundleBindings;
    namespace CR = AssetBundleCreateRequestBindings;
    namespace RQ = AssetBundleRequestBindings;

    // Compared as a whole string by the three refusal checks on a streamed scene bundle, so any
    // change to the wording in the bindings shows up there.
    const char* const kStreamedSceneMessage = "This method cannot be used on a streamed scene AssetBundle.";

    // Reads the engine object behind the wrapper. The cast is unchecked, so the wrapper must
    // belong to a TextAsset. A wrapper whose engine object is gone gives an empty string instead
    // of a crash.
    std::string TextOf(ScriptingObjectPtr wrapper)
    {
        TextAsset* asset = static_cast<TextAsset*>(GetCachedNativePointer(wrapper));
        return asset != nullptr ? asset->GetScript().c_str() : std::string();
    }

    // Keeps the array's order, so comparing the result with an expected vector checks the order of
    // the assets as well as their contents.
    std::vector<std::string> TextsOf(ScriptingArrayPtr array)
    {
        std::vector<std::string> texts;
        for (int32_t i = 0; i < ScriptingArrayLength(array); ++i)
            texts.push_back(TextOf(ScriptingArrayGetElement(array, i)));
        return texts;
    }

    // Tracks what a test creates so that TearDown can undo it: source objects in m_Sources, loaded
    // bundles in m_Bundles, files below m_Root. Requests are not tracked; a test destroys its own
    // with InternalDestroy.
    class AssetBundleBindingsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            // mkdtemp writes the chosen name over the X characters, so the pattern has to be a
            // writable array and not a pointer to a literal.
            char pattern[] = "/tmp/morva_bundle_bindings_XXXXXX";
            // A failure here is fatal: the test body is then skipped, so no bundle is written to
            // an unset directory.
            ASSERT_NE(nullptr, mkdtemp(pattern));
            m_Root = pattern;
        }
        void TearDown() override
        {
            // Queued operations finish first, while the bundles, source objects and files below
            // still exist.
            GetPreloadManager().CompleteAll();
            // A test may have unloaded its bundle already. The wrapper is then still in the list
            // but its native pointer is null, and it is skipped.
            for (ScriptingObjectPtr bundle : m_Bundles)
                if (GetCachedNativePointer(bundle) != nullptr)
                    AB::Unload(bundle, 1);
            for (Object* object : m_Sources)
                DeleteObjectInternal(object);
            // With an error code passed in, remove_all reports a file system error through it
            // instead of throwing, so a leftover file cannot stop the base class teardown.
            std::error_code ignored;
            std::filesystem::remove_all(m_Root, ignored);
            ScriptComponentTest::TearDown();
        }

        // The asset goes into m_Sources and is deleted in TearDown, so callers must not delete it
        // themselves.
        TextAsset* MakeText(const char* name, const char* text)
        {
            TextAsset* asset = CreateTestObject<TextAsset>();
            asset->SetName(name);
            asset->SetScript(core::string(text));
            m_Sources.push_back(asset);
            return asset;
        }

        // "assets/logo.txt" holding "logo" and a sub-asset "logo-small", and "assets/notes.txt".
        std::string WriteSample(const char* name, bool scenes = false)
        {
            // The same name goes to the writer and into the file name. The test that frees its
            // request while waiting finds its loaded bundle again by this name.
            AssetBundleWriter writer(name);
            TextAsset* logo = MakeText("Logo", "logo");
            TextAsset* small = MakeText("LogoSmall", "logo-small");
            TextAsset* notes = MakeText("Notes", "notes");
            for (Object* object : {static_cast<Object*>(logo), static_cast<Object*>(small), static_cast<Object*>(notes)})
                writer.AddObject(*object);
            writer.SetStreamedScenes(scenes);
            // Two assets share one path on purpose: the first is what a plain load of that path
            // returns, and the second appears as its sub-asset. With scenes set, the same text
            // assets are listed under scene paths instead, so the bundle differs in its entries
            // and its flag but not in its objects.
            writer.AddAsset(scenes ? "Assets/Scenes/Level1.morva" : "assets/logo.txt", *logo, {});
            writer.AddAsset(scenes ? "Assets/Scenes/Level1.morva" : "assets/logo.txt", *small, {});
            writer.AddAsset(scenes ? "Assets/Scenes/Level2.morva" : "assets/notes.txt", *notes, {});
            const std::string path = m_Root + "/" + name + ".bundle";
            // An EXPECT check, because the ASSERT macros return without a value and cannot be used
            // in a function that returns a string.
            EXPECT_TRUE(writer.Write(path.c_str()));
            return path;
        }

        // Starts a file load and asks for the bundle at once.
        ScriptingObjectPtr Load(const std::string& path)
        {
            ScriptingObjectPtr request = AB::LoadFromFileAsync(SStr(path.c_str()), 0, 0);
            EXPECT_NE(nullptr, request);
            // The getter finishes the load itself, so no frame loop or polling is needed between
            // starting the request and using the bundle.
            ScriptingObjectPtr bundle = CR::get_assetBundle(request);
            // The bundle does not depend on its request: the request goes away here while the
            // tests keep loading from the bundle.
            AsyncOperationBindings::InternalDestroy(request);
            // A failed load returns null and is not recorded, so TearDown's loop sees real
            // wrappers.
            if (bundle != nullptr)
                m_Bundles.push_back(bundle);
            return bundle;
        }

        // The three types cover the cases of the type filter: TextAsset fits the sample's assets
        // exactly, Object fits them as a base class, and Texture fits none of them.
        static ScriptingObjectPtr TypeOfText() { return ScriptingClassGetTypeObject(ManagedClassOf<MorvaEngine::TextAsset>()); }
        static ScriptingObjectPtr TypeOfObject() { return ScriptingClassGetTypeObject(ManagedClassOf<MorvaEngine::Object>()); }
        static ScriptingObjectPtr TypeOfTexture() { return ScriptingClassGetTypeObject(ManagedClassOf<MorvaEngine::Texture>()); }

        std::string m_Root;
        std::vector<Object*> m_Sources;
        std::vector<ScriptingObjectPtr> m_Bundles;
    };
}

TEST_F(AssetBundleBindingsTest, TheBundleOfAFileLoadIsThereAsSoonAsItIsAskedFor)
{
    ScriptingObjectPtr request = AB::LoadFromFileAsync(SStr(WriteSample("pack").c_str()), 0, 0);
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(ManagedClassOf<MorvaEngine::AssetBundleCreateRequest>(), ScriptingObjectGetClass(request));
    ScriptingObjectPtr bundle = CR::get_assetBundle(request);
    ASSERT_NE(nullptr, bundle);
    // Recorded right after the null check, so the bundle is unloaded in TearDown even if a later
    // check fails.
    m_Bundles.push_back(bundle);
    EXPECT_EQ(ManagedClassOf<MorvaEngine::AssetBundle>(), ScriptingObjectGetClass(bundle));
    // Nothing but the getter has run since the load was started, so a finished request here shows
    // that the getter waited for the load.
    EXPECT_EQ(1, AsyncOperationBindings::get_isDone(request));
    // Asking again gives the same wrapper, not a second one for the same bundle.
    EXPECT_EQ(bundle, CR::get_assetBundle(request));
    AsyncOperationBindings::InternalDestroy(request);

    // A missing file completes with no bundle (the load logs why).
    {
        // The block limits the capture to the load that is expected to log.
        LogCapture log;
        ScriptingObjectPtr missing = AB::LoadFromFileAsync(SStr((m_Root + "/missing.bundle").c_str()), 0, 0);
        EXPECT_EQ(nullptr, CR::get_assetBundle(missing));
        AsyncOperationBindings::InternalDestroy(missing);
    }
}

TEST_F(AssetBundleBindingsTest, AMemoryLoadTakesTheBytesAndANullArrayGivesNoRequest)
{
    // A null array is answered with a null request and not with an exception, so a caller has to
    // check the result.
    EXPECT_EQ(nullptr, AB::LoadFromMemoryAsync(nullptr, 0));

    std::ifstream file(WriteSample("memory"), std::ios::binary);
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function named bytes instead of reading the file.
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    ScriptingArrayPtr array = ScriptingArrayNew(GetManagedManager().GetCommonClasses().byteClass, 1, (int32_t)bytes.size());
    // Element size 1 and index 0 give the address of the first byte. The array was created with
    // the file's exact length, so the copy fills it completely.
    memcpy(ScriptingArrayElementAddress(array, 1, 0), bytes.data(), bytes.size());
    ScriptingObjectPtr request = AB::LoadFromMemoryAsync(array, 0);
    ASSERT_NE(nullptr, request);
    ScriptingObjectPtr bundle = CR::get_assetBundle(request);
    ASSERT_NE(nullptr, bundle);
    m_Bundles.push_back(bundle);
    AsyncOperationBindings::InternalDestroy(request);
    // Getting the original text back shows that the bytes passed through the managed array intact.
    EXPECT_EQ("notes", TextOf(AB::LoadAsset_Internal(bundle, SStr("notes"), TypeOfText())));
}

TEST_F(AssetBundleBindingsTest, AssetsLoadByNameAndType)
{
    ScriptingObjectPtr bundle = Load(WriteSample("assets"));
    ASSERT_NE(nullptr, bundle);

    // Two assets lie under the logo path. The text "logo", and not "logo-small", shows that a
    // single load picks the first one added.
    EXPECT_EQ("logo", TextOf(AB::LoadAsset_Internal(bundle, SStr("Logo"), TypeOfText())));
    // The name exists but the type does not fit, which gives null just like an unknown name does
    // on the next line.
    EXPECT_EQ(nullptr, AB::LoadAsset_Internal(bundle, SStr("Logo"), TypeOfTexture()));
    EXPECT_EQ(nullptr, AB::LoadAsset_Internal(bundle, SStr("nothing"), TypeOfObject()));

    ScriptingArrayPtr withSubAssets = AB::LoadAssetWithSubAssets_Internal(bundle, SStr("assets/logo.txt"), TypeOfText());
    // The array's element class is Object even though TextAsset was asked for, so the requested
    // type filters the contents but does not change the array's class.
    EXPECT_EQ(ScriptingArrayClassOf(ManagedClassOf<MorvaEngine::Object>(), 1),
              ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(withSubAssets)));
    // The full path brings back both assets stored under it, the main one first.
    EXPECT_EQ((std::vector<std::string>{"logo", "logo-small"}), TextsOf(withSubAssets));
    // The assets come back in the order in which WriteSample added them.
    EXPECT_EQ((std::vector<std::string>{"logo", "logo-small", "notes"}),
              TextsOf(AB::LoadAssetWithSubAssets_Internal(bundle, SStr(""), TypeOfObject())));
    EXPECT_EQ(0, ScriptingArrayLength(AB::LoadAssetWithSubAssets_Internal(bundle, SStr(""), TypeOfTexture())));

    // A missing type raises instead of counting as "any type".
    EXPECT_EQ("(null)", RaisedMessage<System::NullReferenceException>([&] { AB::LoadAsset_Internal(bundle, SStr("Logo"), nullptr); }));
}

TEST_F(AssetBundleBindingsTest, AnAssetRequestAnswersItsFirstAssetOrAllOfThem)
{
    ScriptingObjectPtr bundle = Load(WriteSample("requests"));
    ASSERT_NE(nullptr, bundle);

    ScriptingObjectPtr request = AB::LoadAssetAsync_Internal(bundle, SStr("logo"), TypeOfText());
    ASSERT_NE(nullptr, request);
    EXPECT_EQ(ManagedClassOf<MorvaEngine::AssetBundleRequest>(), ScriptingObjectGetClass(request));
    // The asset is read straight after the request is made, with no wait in the test.
    EXPECT_EQ("logo", TextOf(RQ::get_asset(request)));
    // Only the first fitting entry was chosen.
    EXPECT_EQ((std::vector<std::string>{"logo"}), TextsOf(RQ::get_allAssets(request)));
    AsyncOperationBindings::InternalDestroy(request);

    // An unknown name still gives a request object, and it is done from the start because there is
    // nothing to load.
    ScriptingObjectPtr empty = AB::LoadAssetAsync_Internal(bundle, SStr("nothing"), TypeOfText());
    EXPECT_EQ(1, AsyncOperationBindings::get_isDone(empty));
    EXPECT_EQ(nullptr, RQ::get_asset(empty));
    ScriptingArrayPtr none = RQ::get_allAssets(empty);
    // No result means an empty array here and not null, so a script can loop over it unchecked.
    // The fatal check protects the length call below.
    ASSERT_NE(nullptr, none);
    EXPECT_EQ(0, ScriptingArrayLength(none));
    AsyncOperationBindings::InternalDestroy(empty);

    // The managed request object survives InternalDestroy, but its native side is gone, so using
    // it raises.
    EXPECT_EQ("GetRef", RaisedMessage<System::NullReferenceException>([&] { RQ::get_asset(empty); }));
}

TEST_F(AssetBundleBindingsTest, AStreamedSceneBundleRefusesTheAssetLoads)
{
    ScriptingObjectPtr bundle = Load(WriteSample("scenes", true));
    ASSERT_NE(nullptr, bundle);
    using IOE = System::InvalidOperationException;
    // Level1 is the name of a scene stored in this bundle, so the exception comes from the kind of
    // bundle and not from a failed lookup.
    EXPECT_EQ(kStreamedSceneMessage, RaisedMessage<IOE>([&] { AB::LoadAsset_Internal(bundle, SStr("Level1"), TypeOfObject()); }));
    // The asynchronous load raises at the call itself. It does not hand out a request that fails
    // later.
    EXPECT_EQ(kStreamedSceneMessage, RaisedMessage<IOE>([&] { AB::LoadAssetAsync_Internal(bundle, SStr("Level1"), TypeOfObject()); }));
    EXPECT_EQ(kStreamedSceneMessage,
              RaisedMessage<IOE>([&] { AB::LoadAssetWithSubAssets_Internal(bundle, SStr(""), TypeOfObject()); }));
}

TEST_F(AssetBundleBindingsTest, UnloadingDestroysTheBundleAndAFreedRequestRaises)
{
    ScriptingObjectPtr request = AB::LoadFromFileAsync(SStr(WriteSample("unload").c_str()), 0, 0);
    // Called while the request is live and before its bundle is taken; here it must pass without
    // raising. The same call on the freed request is checked at the end.
    CR::DisableCompatibilityChecks(request);
    ScriptingObjectPtr bundle = CR::get_assetBundle(request);
    ASSERT_NE(nullptr, bundle);
    ScriptingObjectPtr logo = AB::LoadAsset_Internal(bundle, SStr("logo"), TypeOfText());
    ASSERT_NE(nullptr, logo);

    // With 1 as the second argument the assets loaded from the bundle are destroyed too, as the
    // check on the logo wrapper shows. The bundle is not put into m_Bundles because the test
    // unloads it itself.
    AB::Unload(bundle, 1);
    EXPECT_EQ(nullptr, GetCachedNativePointer(bundle));
    EXPECT_EQ(nullptr, GetCachedNativePointer(logo));
    EXPECT_EQ("", RaisedMessage<System::NullReferenceException>([&] { AB::LoadAsset_Internal(bundle, SStr("logo"), TypeOfText()); }));

    // The request outlives the bundle it produced and still has to be destroyed separately.
    AsyncOperationBindings::InternalDestroy(request);
    EXPECT_EQ("GetRef", RaisedMessage<System::NullReferenceException>([&] { CR::get_assetBundle(request); }));
    EXPECT_EQ("GetRef", RaisedMessage<System::NullReferenceException>([&] { CR::DisableCompatibilityChecks(request); }));
}

namespace
{
    // Integrated ahead of the bundle load: frees the script's request while get_assetBundle
    // waits for it. The request sits in static storage, where the collector looks.
    ScriptingObjectPtr s_RequestToFree = nullptr;
    class FreeRequestOperation final : public PreloadManagerOperation
    {
    public:
        // No work belongs in this step: the request has to be freed on the main thread, in the
        // integration step.
        void Perform() override {}
        void IntegrateOnMainThread() override
        {
            AsyncOperationBindings::InternalDestroy(s_RequestToFree);
            // Clearing the pointer lets the test see that this step has run, and stops the static
            // from holding a request that is already freed.
            s_RequestToFree = nullptr;
        }
    };
}

TEST_F(AssetBundleBindingsTest, ARequestFreedWhileItsBundleIsAwaitedRaises)
{
    const std::string path = WriteSample("freed");
    FreeRequestOperation* freeing = new FreeRequestOperation();
    // The queue position decides the test: this operation has to be integrated before the load
    // that is started after it.
    GetPreloadManager().Enqueue(freeing);
    // Gives up the creator's reference. The operation still runs afterwards, so the queue holds a
    // reference of its own.
    freeing->Release();
    ScriptingObjectPtr request = AB::LoadFromFileAsync(SStr(path.c_str()), 0, 0);
    ASSERT_NE(nullptr, request);
    // The request does not exist until the load is started, and the operation frees whatever is
    // stored here, so it must be set before the getter below starts integrating.
    s_RequestToFree = request;
    // The request is valid when the getter is entered and gone when its wait ends. The getter
    // therefore has to look the request up again after waiting, and raises the same text as for
    // one freed beforehand.
    EXPECT_EQ("GetRef", RaisedMessage<System::NullReferenceException>([&] { CR::get_assetBundle(request); }));
    EXPECT_EQ(nullptr, s_RequestToFree) << "freed by the wait's own integration step";

    // The load itself still completes; its bundle is unloaded here, as nobody holds it.
    GetPreloadManager().CompleteAll();
    // The getter raised and returned no wrapper, so the bundle can be reached only through the
    // manager, by its name.
    AssetBundle* bundle = nullptr;
    {
        // The read lock covers the lookup and is released at the end of the block, before the
        // bundle is unloaded.
        ReadWriteLock::AutoReadLock lock(GetAssetBundleManager().GetLock());
        bundle = GetAssetBundleManager().FindAssetBundleByName("freed");
    }
    ASSERT_NE(nullptr, bundle);
    // The bundle was never added to m_Bundles, so TearDown would not unload it.
    UnloadAssetBundleFiles(*bundle, true);
}

TEST_F(AssetBundleBindingsTest, ManifestNamesComeBackSortedByTheirBytes)
{
    AssetBundleManifest* manifest = CreateTestObject<AssetBundleManifest>();
    m_Sources.push_back(manifest);
    int32_t index = 0;
    // The names get the keys 0 to 3 in this order. The set mixes upper and lower case and holds a
    // duplicate, so a sort that ignores case, or one that drops repeats, would fail.
    for (const char* name : {"b", "B", "a", "b"})
    {
        SharedString text;
        text.AssignText(name, kMemBaseObject);
        manifest->AssetBundleNames.insert(std::pair<int32_t, SharedString>(index++, text));
    }
    // A plain managed object serves as the wrapper and is linked to the manifest by hand.
    ScriptingObjectPtr wrapper = Obj(quorax::New<MorvaEngine::Object>());
    SetCachedNativePointer(wrapper, manifest);
    ScriptingArrayPtr names = AssetBundleManifestBindings::GetAllAssetBundles(wrapper);
    std::vector<std::string> texts;
    for (int32_t i = 0; i < ScriptingArrayLength(names); ++i)
        texts.push_back(Text(reinterpret_cast<ScriptingStringPtr>(ScriptingArrayGetElement(names, i))));
    // "B" is byte 66, "a" is 97 and "b" is 98, so the capital comes first. Both entries named "b"
    // are kept.
    EXPECT_EQ((std::vector<std::string>{"B", "a", "b", "b"}), texts);
    // Unlinks the wrapper before TearDown deletes the manifest, and makes it look like the wrapper
    // of a destroyed object for the last check.
    SetCachedNativePointer(wrapper, nullptr);
    EXPECT_EQ("", RaisedMessage<System::NullReferenceException>([&] { AssetBundleManifestBindings::GetAllAssetBundles(wrapper); }));
}

}  // namespace asset_bundle_bindings_tests
