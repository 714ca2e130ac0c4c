// The text asset and the script asset: their serialized forms, the script cache they attach,
// and the look-ups of the build's scripts.
#include <thread>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Scripting/CGProgram.h"
#include "Runtime/Scripting/ManagedScript.h"
#include "Runtime/Scripting/ManagedScriptCache.h"
#include "Runtime/Scripting/TextAsset.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace script_asset_tests
{

using namespace scripting_test;
using namespace managertest;

namespace
{
    // Ties a test object to a scope: the member initialiser creates it and the destructor deletes
    // it, also when an ASSERT leaves the test early. An Owned must not be copied, and its object
    // must not be deleted by the test, or the same object would be deleted twice.
    template<class T>
    struct Owned
    {
        T* object = CreateTestObject<T>();
        ~Owned() { DeleteObjectInternal(object); }
        T* operator->() const { return object; }
        T& operator*() const { return *object; }
    };

    // Sets the seven stored fields to values a fresh script wouldn't be expected to have. The hash
    // bytes all differ, so a misplaced byte shows. The string lengths (5, 10 and 19 characters)
    // enter the byte count that RoundTripInEveryBinaryKind expects, so a change here needs a
    // change there.
    void Fill(ManagedScript& script)
    {
        script.SetName("Mover");
        script.SetExecutionOrder(-25);
        script.SetPropertiesHash(Hash128(0x0102030405060708ull, 0x1112131415161718ull));
        script.SetClassName("Mover");
        script.SetNamespace("Game.Units");
        script.SetAssemblyName("Assembly-CSharp.dll");
        script.SetIsEditorScript(true);
    }

    // Compares the same seven fields that Fill sets. A newly stored field needs a line in both, or
    // its loss in a round trip would go unnoticed.
    void ExpectSame(const ManagedScript& a, const ManagedScript& b)
    {
        EXPECT_STREQ(a.GetName(), b.GetName());
        EXPECT_EQ(a.GetExecutionOrder(), b.GetExecutionOrder());
        EXPECT_TRUE(a.GetPropertiesHash() == b.GetPropertiesHash());
        EXPECT_EQ(a.GetClassName(), b.GetClassName());
        EXPECT_EQ(a.GetNamespace(), b.GetNamespace());
        EXPECT_EQ(a.GetAssemblyName(), b.GetAssemblyName());
        EXPECT_EQ(a.IsEditorScript(), b.IsEditorScript());
    }

    // The oldest stored form of a script asset.
    struct ScriptVersion1
    {
        // Gives the current type's name, so that the old layout is presented to the converting
        // read as an earlier ManagedScript.
        static const char* GetTypeString() { return "ManagedScript"; }
        core::string m_Name;
        // The current form has m_AssemblyName in place of this field, so the value can't simply be
        // carried over and has to be translated.
        core::string m_AssemblyIdentifier;
        int32_t m_ExecutionOrder = 0;
        core::string m_ClassName;
        core::string m_Namespace;

        // The labels are part of the stored form and must stay as they are. Four of them (m_Name,
        // m_ExecutionOrder, m_ClassName, m_Namespace) are still in the current tree.
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.Transfer(m_Name, "m_Name");
            transfer.Transfer(m_AssemblyIdentifier, "m_AssemblyIdentifier");
            transfer.Transfer(m_ExecutionOrder, "m_ExecutionOrder");
            transfer.Transfer(m_ClassName, "m_ClassName");
            transfer.Transfer(m_Namespace, "m_Namespace");
        }
    };
}

TEST(TextAssets, TheTreeIsTheSerializedForm)
{
    Owned<TextAsset> text;
    // The dump is compared as one string, so a changed name, order, size or flag fails here.
    // Strings appear as a four-byte count followed by one-byte characters, the layout whose
    // offsets the next test works out.
    EXPECT_EQ("TextAsset Base size=-1 flags=0x8000\n"
              "  string m_Name size=-1 flags=0x4000\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n"
              "  string m_Script size=-1 flags=0x4004001\n"
              "    Array Array size=-1 array flags=0x4000001\n"
              "      int size size=4 flags=0x4000001\n"
              "      char data size=1 flags=0x4000001\n"
              "  string m_PathName size=-1 flags=0x4001\n"
              "    Array Array size=-1 array flags=0x1\n"
              "      int size size=4 flags=0x1\n"
              "      char data size=1 flags=0x1\n",
              DumpTreeOf(*text));
}

TEST(TextAssets, AnyBytesRoundTripWithTheirPadding)
{
    Owned<TextAsset> text;
    text->SetName("bin");
    const char raw[] = { 'a', '\xff', '\0', '\xc3', '\x28' };  // not UTF-8, with a zero byte
    // The length is passed explicitly because the data holds a zero byte: read as a C string it
    // would end after two characters. The array has no terminator, so sizeof gives exactly 5.
    text->SetScript(core::string(raw, sizeof(raw)));
    text->SetPathName("p");
    const std::vector<uint8_t> bytes = WriteObject(*text);
    // name: 4 + 3 + 1 pad; script: 4 + 5 + 3 pad; path: 4 + 1 + 3 pad.
    ASSERT_EQ(bytes.size(), 8u + 12u + 8u);
    // The name takes bytes 0 to 7, so the script's count starts at 8, its five characters fill 12
    // to 16, padding fills 17 to 19, and the path's count starts at 20. Reading a count from its
    // first byte relies on the low byte being written first.
    EXPECT_EQ(bytes[8], 5u);
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 12, bytes.begin() + 17), std::vector<uint8_t>({ 'a', 0xff, 0, 0xc3, 0x28 }));
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 17, bytes.begin() + 20), std::vector<uint8_t>({ 0, 0, 0 }));
    EXPECT_EQ(bytes[20], 1u);

    // In the swapped pass the counts change their byte order while the characters must come
    // through unchanged. Each pass reads into a fresh object, so values from the pass before can't
    // hide a failed read.
    for (bool swapped : { false, true })
    {
        Owned<TextAsset> copy;
        ASSERT_TRUE(ReadObject(*copy, swapped ? SwappedBytesOf(*text) : bytes, swapped));
        EXPECT_EQ(copy->GetScript(), text->GetScript()) << swapped;
        EXPECT_EQ(copy->GetPathName(), "p");
        EXPECT_STREQ(copy->GetName(), "bin");
        EXPECT_EQ(copy->GetScriptClassName(), "");
    }
}

TEST(TextAssets, AShaderProgramAssetLoadsAsATextAsset)
{
    const TypeRecord* type = ::TypeOf<CGProgram>();
    ASSERT_EQ(type->classID, 109);
    ASSERT_NE(type->factory, nullptr);
    EXPECT_TRUE(type->IsDerivedFrom(*::TypeOf<TextAsset>()));

    Owned<TextAsset> text;
    text->SetName("prog");
    text->SetScript("Pass {}");
    text->SetPathName("Assets/prog.cginc");
    // Made through the type record's factory, as a loader that knows only the type would do it.
    // The instance ID is therefore assigned by hand below, and the object is deleted by hand at
    // the end.
    Object* made = type->factory(kMemDefault, kCreateObjectDefault);
    ASSERT_NE(made, nullptr);
    made->AssignNewInstanceID();
    CGProgram* program = static_cast<CGProgram*>(made);
    // The first line of a dump names the type and so must differ; both dumps are cut at their
    // first line break and the remaining fields compared.
    EXPECT_EQ(DumpTreeOf(*program).substr(DumpTreeOf(*program).find('\n')), DumpTreeOf(*text).substr(DumpTreeOf(*text).find('\n')));
    // Bytes written from a plain text asset are read straight into the program, which works only
    // while the two layouts stay equal.
    ASSERT_TRUE(ReadObject(*program, WriteObject(*text)));
    EXPECT_STREQ(program->GetName(), "prog");
    EXPECT_EQ(program->GetScript(), "Pass {}");
    EXPECT_EQ(program->GetPathName(), "Assets/prog.cginc");
    // The program text is not among the stored fields, so reading leaves it empty.
    EXPECT_EQ(program->GetProgramText(), "");
    DeleteObjectInternal(program);
}

TEST(ScriptAssets, TheTreeIsTheSerializedForm)
{
    // The lines below a string node, the same for all four strings of the script asset.
    const char* kString = "    Array Array size=-1 array flags=0x1\n"
                          "      int size size=4 flags=0x1\n"
                          "      char data size=1 flags=0x1\n";
    std::string expected = std::string("ManagedScript Base size=-1 version=4 flags=0x8000\n") + "  string m_Name size=-1 flags=0x4000\n" + kString +
                           "  int m_ExecutionOrder size=4 flags=0x0\n"
                           "  Hash128 m_PropertiesHash size=16 flags=0x0\n";
    // The hash is stored as sixteen separate one-byte fields and not as an array, hence one line
    // for each index.
    for (int i = 0; i < 16; ++i)
        expected += "    UInt8 bytes[" + std::to_string(i) + "] size=1 flags=0x0\n";
    for (const char* name : { "m_ClassName", "m_Namespace", "m_AssemblyName" })
        expected += std::string("  string ") + name + " size=-1 flags=0x4000\n" + kString;
    expected += "  bool m_IsEditorScript size=1 flags=0x4000\n";
    Owned<ManagedScript> script;
    EXPECT_EQ(expected, DumpTreeOf(*script));
}

TEST(ScriptAssets, RoundTripInEveryBinaryKind)
{
    Owned<ManagedScript> script;
    Fill(*script);
    // The sizes listed below add up to 88 bytes. Each string is padded to a multiple of four, and
    // so is the single byte of the flag at the end.
    const std::vector<uint8_t> bytes = WriteObject(*script);
    // name 4+5+3, order 4, hash 16, names 4+5+3, 4+10+2, 4+19+1, flag 1+3.
    EXPECT_EQ(bytes.size(), 12u + 4u + 16u + 12u + 16u + 24u + 4u);
    for (bool swapped : { false, true })
    {
        Owned<ManagedScript> copy;
        ASSERT_TRUE(ReadObject(*copy, swapped ? SwappedBytesOf(*script) : bytes, swapped));
        ExpectSame(*script, *copy);
    }
    // The third way of reading: the bytes come with the tree that describes them. Source and
    // target trees are equal here, so the result must match the direct reads.
    Owned<ManagedScript> converted;
    ConvertingRead(*converted, TreeOf(*script), bytes);
    ExpectSame(*script, *converted);
}

// One row of the translation table: the old identifier that goes in, and the assembly name and
// namespace that must come out.
struct IdentifierCase
{
    const char* identifier;
    const char* assembly;
    const char* nameSpace;
};

class ScriptVersion1Read : public ::testing::TestWithParam<IdentifierCase> {};

TEST_P(ScriptVersion1Read, TranslatesTheAssemblyIdentifier)
{
    ScriptVersion1 stored;
    stored.m_Name = "Old";
    stored.m_AssemblyIdentifier = GetParam().identifier;
    stored.m_ExecutionOrder = 12;
    stored.m_ClassName = "Old";
    // A marker that shows whether the translation replaced the namespace. The two engine
    // identifiers overwrite it, while any other leaves it as stored.
    stored.m_Namespace = "Kept";
    Owned<ManagedScript> script;
    ConvertingReadFrom(*script, stored);
    EXPECT_EQ(script->GetAssemblyName(), GetParam().assembly);
    EXPECT_EQ(script->GetNamespace(), GetParam().nameSpace);
    EXPECT_EQ(script->GetClassName(), "Old");
    EXPECT_EQ(script->GetExecutionOrder(), 12);
}

// The first two rows are special names that settle both assembly and namespace. The third shows
// the general rule: "X" becomes "Assembly - X.dll" and the namespace stays "Kept".
INSTANTIATE_TEST_SUITE_P(Identifiers, ScriptVersion1Read,
                         ::testing::Values(IdentifierCase{ "Morva Engine Special", "MorvaEngine.dll", "MorvaEngine" },
                                           IdentifierCase{ "Morva Editor Special", "MorvaEditor.dll", "MorvaEditor" },
                                           IdentifierCase{ "X", "Assembly - X.dll", "Kept" }));

TEST(ScriptAssets, FullClassNames)
{
    Owned<ManagedScript> script;
    script->SetClassName("C");
    // With no namespace there must be no leading full stop: "C" and not ".C".
    EXPECT_EQ(script->GetScriptFullClassName(), "C");
    script->SetNamespace("A.B");
    EXPECT_EQ(script->GetScriptFullClassName(), "A.B.C");
    EXPECT_EQ(script->GetScriptClassName(), "C");
    // The script was never awakened, so no class look-up has taken place. That state differs from
    // a look-up that failed, which gives kScriptTypeClassNotFound.
    EXPECT_EQ(script->GetScriptType(), kScriptTypeNotInitialized) << "no cache yet";
}

namespace
{
    class ScriptsOfTheBuild : public ::testing::Test
    {
    protected:
        void SetUp() override { m_Manager = &m_Scope.Start(); }
        // The manager's list decides what is deleted here, so a test that deletes a listed script
        // itself clears the list first. Entries that don't resolve are skipped. This runs before
        // m_Scope is destroyed, while the manager can still take back the caches.
        void TearDown() override
        {
            for (const PPtr<ManagedScript>& entry : m_Manager->GetScripts())
                if (ManagedScript* script = entry.Get())
                    DeleteObjectInternal(script);
            m_Manager->GetScripts().clear();
        }

        // The three names must be set before AwakeAfterLoad, which finds the class by them and
        // attaches its cache. Entering the script in the list makes it visible to the look-ups and
        // leaves its deletion to TearDown.
        ManagedScript* AddScript(const char* assembly, const char* nameSpace, const char* className)
        {
            ManagedScript* script = CreateTestObject<ManagedScript>();
            script->SetAssemblyName(assembly);
            script->SetNamespace(nameSpace);
            script->SetClassName(className);
            script->AwakeAfterLoad(0);
            m_Manager->GetScripts().push_back(PPtr<ManagedScript>(script));
            return script;
        }

        ManagedManagerScope m_Scope;
        // Borrowed from m_Scope and valid from SetUp on.
        ManagedManager* m_Manager = nullptr;
    };
}

TEST_F(ScriptsOfTheBuild, AwakeAttachesTheSharedCacheAndDestructionReleasesIt)
{
    ManagedScript* a = AddScript("Game.dll", "Game", "Script");
    // The assembly is named without ".dll" here and must still lead to the same class and the same
    // cache.
    ManagedScript* b = AddScript("Game", "Game", "Script");
    ASSERT_NE(a->GetScriptCache(), nullptr);
    EXPECT_EQ(a->GetScriptCache(), b->GetScriptCache());
    EXPECT_EQ(a->GetScriptClass(), ManagedClassOf<Game::Script>());
    EXPECT_EQ(a->GetScriptType(), kScriptTypeManagedBehaviour);
    EXPECT_EQ(a->GetScriptCache()->referenceCount, 3) << "two assets and the table";

    // Kept in a local because the script it comes from is deleted before the cache is looked up
    // again.
    const ScriptingClassPtr klass = a->GetScriptClass();
    m_Manager->GetScripts().clear();
    DeleteObjectInternal(a);
    // Of the three references two are left, b's and the table's, so the cache stays. Once b goes
    // too, the table's own reference must not keep the entry alive.
    EXPECT_EQ(m_Manager->FindScriptCache(klass), b->GetScriptCache());
    DeleteObjectInternal(b);
    EXPECT_EQ(m_Manager->FindScriptCache(klass), nullptr);
}

TEST_F(ScriptsOfTheBuild, AnAssemblyThatIsNotLoadedGivesAMissingClass)
{
    ManagedScript* script = AddScript("NotLoaded.dll", "Game", "Script");
    // No class, yet the state says that the look-up was made and failed, which sets this script
    // apart from one that was never awakened.
    EXPECT_EQ(script->GetScriptClass(), nullptr);
    EXPECT_EQ(script->GetScriptType(), kScriptTypeClassNotFound);
}

TEST_F(ScriptsOfTheBuild, LookUpByClassAndByName)
{
    // Entered first on purpose. The look-up by name compares stored names and returns this script
    // although its class doesn't exist; the look-up by class has to pass over it.
    ManagedScript* missing = AddScript("NotLoaded.dll", "Game", "Script");
    ManagedScript* script = AddScript("Game.dll", "Game", "Script");
    m_Manager->GetScripts().push_back(PPtr<ManagedScript>::FromInstanceID(987654321));  // unresolvable
    EXPECT_EQ(FindScriptByClass(ManagedClassOf<Game::Script>()), script);
    // Nothing matches Echo, so this search runs through the whole list and meets the unresolvable
    // entry as well.
    EXPECT_EQ(FindScriptByClass(ManagedClassOf<Game::Echo>()), nullptr);
    EXPECT_EQ(FindScriptByClassName("Script"), missing) << "the first of that class name";
    EXPECT_EQ(FindScriptByClassName("Game.Script"), missing);
    EXPECT_EQ(FindScriptByClassName("Other.Script"), nullptr);

    ManagedScript* nested = AddScript("Game.dll", "A.B", "C");
    EXPECT_EQ(FindScriptByClassName("A.B.C"), nested) << "split at the last full stop";
    // Split at the last full stop this asks for class "C" in namespace "B". The stored namespace
    // is "A.B", and a matching tail is not enough.
    EXPECT_EQ(FindScriptByClassName("B.C"), nullptr);
}

TEST_F(ScriptsOfTheBuild, AScriptMadeForAClassIsEnteredOnce)
{
    // The names are derived from the class, the assembly with its ".dll". The script comes back
    // already entered in the list and with its cache attached, so the test neither awakens nor
    // deletes it.
    ManagedScript* made = CreateManagedScriptForClass(ManagedClassOf<Game::Script>());
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetClassName(), "Script");
    EXPECT_EQ(made->GetNamespace(), "Game");
    EXPECT_EQ(made->GetAssemblyName(), "Game.dll");
    EXPECT_EQ(made->GetScriptType(), kScriptTypeManagedBehaviour);
    ASSERT_EQ(m_Manager->GetScripts().size(), 1u);
    EXPECT_EQ(FindScriptByClass(ManagedClassOf<Game::Script>()), made) << "a second add finds it";
    // A null class gives null and no script.
    EXPECT_EQ(CreateManagedScriptForClass(nullptr), nullptr);
}

TEST_F(ScriptsOfTheBuild, TheObjectRulesSeeTheScriptsThroughTheHooks)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    ManagedScript* script = AddScript("Game.dll", "Game", "Script");
    script->SetName("Script");
    script->SetIsEditorScript(true);
    EXPECT_EQ(hooks.FindScriptForClass(ManagedClassOf<Game::Script>()), script);
    // The hooks with a small first letter are plain function pointers that can be empty, so the
    // test stops here rather than call through null.
    ASSERT_NE(hooks.findScriptByClassName, nullptr);
    EXPECT_EQ(hooks.findScriptByClassName("Game.Script"), script);
    EXPECT_STREQ(hooks.ScriptGetName(script), "Script");
    ASSERT_NE(hooks.scriptGetClassName, nullptr);
    EXPECT_STREQ(hooks.scriptGetClassName(script), "Script");
    ASSERT_NE(hooks.scriptGetClass, nullptr);
    EXPECT_EQ(hooks.scriptGetClass(script), ManagedClassOf<Game::Script>());
    EXPECT_TRUE(hooks.ScriptIsEditorScript(script));
    EXPECT_EQ(hooks.ScriptGetStateCode(script), kScriptTypeManagedBehaviour);

    ManagedScript* abstractScript = AddScript("Game.dll", "Game", "Abstract");
    abstractScript->SetName("Abstract");
    // The state code is the script type as a number; an abstract class is found but gets a state
    // of its own.
    EXPECT_EQ(hooks.ScriptGetStateCode(abstractScript), kScriptTypeAbstract);
    GameObject* go = CreateGameObjectWithComponents("go", nullptr);
    core::string error;
    // The refusal shows in two ways, a null component and a text in error, which names the class
    // without its namespace.
    EXPECT_EQ(AddComponent(*go, ::TypeOf<ManagedBehaviour>(), ManagedClassOf<Game::Abstract>(), &error), nullptr);
    EXPECT_EQ(std::string(error.c_str()), "Can't add script behaviour Abstract. The script class can't be abstract!");
    // The game object is not in the manager's list, so TearDown wouldn't remove it.
    DestroyObjectImmediate(go);
}

// Assets loaded in the background attach their caches on the loading thread while the main
// thread builds and drops caches of other classes (run under the thread sanitizer).
TEST_F(ScriptsOfTheBuild, LoadingThreadCachesBesideTheMainThreads)
{
    constexpr int kScripts = 16;
    // These scripts stay out of the manager's list; the test deletes them itself at the end.
    std::vector<ManagedScript*> loaded;
    for (int i = 0; i < kScripts; ++i)
    {
        ManagedScript* script = CreateTestObject<ManagedScript>();
        // Even indices find their class and odd ones don't, so the loading thread goes through
        // both outcomes, eight times each.
        script->SetAssemblyName(i % 2 == 0 ? "Game.dll" : "NotLoaded.dll");
        script->SetNamespace("Game");
        script->SetClassName("Script");
        script->SetExecutionOrder(3);
        loaded.push_back(script);
    }
    std::thread loader([&] {
        // A thread has to be attached to the scripting domain before it touches managed classes,
        // and detached again before it ends.
        ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingDomainGet());
        for (ManagedScript* script : loaded)
            script->AwakeAfterLoadThreaded();
        ScriptingThreadDetach(thread);
    });
    // Echo is a class the loader doesn't use, so the two threads share the table but not an entry.
    // Each round takes one reference and gives it back; the many rounds make an overlap with the
    // loader likely.
    for (int round = 0; round < 200; ++round)
    {
        ManagedScriptCache* cache = GetOrCreateManagedScriptCache(ManagedClassOf<Game::Echo>(), nullptr, 1);
        ManagedScriptCache::Retain(cache);
        EXPECT_EQ(m_Manager->FindScriptCache(ManagedClassOf<Game::Echo>()), cache);
        ManagedScriptCache::Release(cache);
    }
    // From here on the scripts and counts are read by this thread alone, so the checks need no
    // lock.
    loader.join();

    for (int i = 0; i < kScripts; ++i)
    {
        loaded[i]->AwakeAfterLoad(2);  // already attached on the loading thread
        EXPECT_EQ(loaded[i]->GetScriptType(), i % 2 == 0 ? kScriptTypeManagedBehaviour : kScriptTypeClassNotFound) << i;
    }
    EXPECT_EQ(loaded[0]->GetScriptCache(), loaded[2]->GetScriptCache());
    // Eight scripts and the table make 9. Had the second awake above taken another reference for
    // each script, the count would be 17.
    EXPECT_EQ(loaded[0]->GetScriptCache()->referenceCount, kScripts / 2 + 1);
    for (ManagedScript* script : loaded)
        DeleteObjectInternal(script);
    // With the last script gone the entry must have left the table, though its references were
    // taken on another thread.
    EXPECT_EQ(m_Manager->FindScriptCache(ManagedClassOf<Game::Script>()), nullptr);
}

}  // namespace script_asset_tests
