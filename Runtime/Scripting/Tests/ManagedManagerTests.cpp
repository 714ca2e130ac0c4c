// The scripting manager: its serialized form, its start-up order with the managed API's
// unhandled-exception catcher, the common classes, the class table with its class-to-type
// map, the engine type of a managed class, and the threads attached to the runtime.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Managed/Api/Rendering/Light.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Runtime/Core/Logging/CrashReportRecord.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"

#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Objects/Serialize/TypeTree.h"
#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedExceptions.h"
#include "Runtime/Scripting/ScriptingRuntime.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

using namespace scripting_test;

// Forward declarations are enough because these engine classes appear here just as template
// arguments of ::TypeOf. The managed classes of the same names are separate types in the
// MorvaEngine namespace.
class ManagedBehaviour;
class Camera;
class Transform;

namespace
{
    // Finds an engine type by its registry name, which also covers plain types such as "int" and
    // "bool". Tests for which a missing type would hide a mistake check the result for null
    // themselves.
    const TypeRecord* EngineType(const char* name) { return GetTypeRegistry().FindTypeByName(name); }

    // The catcher's cached handler (made by its first registration), in its static slot.
    QuoraxObject*& CatcherHandlerSlot()
    {
        // The address of the static field is returned as a reference, so a test can both read the
        // cached handler and reset it. The const_cast is what makes that write possible.
        const QuoraxField* field = QuoraxClassGetFieldFromName(quorax::ClassOf<MorvaEngine::UnhandledExceptionHandler>(), "s_Handler");
        EXPECT_NE(field, nullptr);
        return *static_cast<QuoraxObject**>(const_cast<void*>(QuoraxFieldGetStaticAddress(field)));
    }
}

// [SECTION] Serialized form
TEST(ManagedManagerForm, TypeTreeOfTheScriptListAndTheAssemblyNames)
{
    ManagedManagerScope manager;
    TypeTree tree;
    GenerateTypeTree(*manager, tree);
    // A size of -1 marks data of variable length, and it spreads to every enclosing node. The
    // script pointer has a fixed size: 4 bytes of m_FileID plus 8 of m_PathID give the 12 that the
    // round-trip test counts per script.
    EXPECT_EQ("ManagedManager Base size=-1 version=2 flags=0x8000\n"
              "  set m_Scripts size=-1 flags=0x0\n"
              "    Array Array size=-1 array flags=0x0\n"
              "      int size size=4 flags=0x0\n"
              "      PPtr<ManagedScript> data size=12 flags=0x0\n"
              "        int m_FileID size=4 flags=0x0\n"
              "        SInt64 m_PathID size=8 flags=0x0\n"
              "  vector m_AssemblyNames size=-1 flags=0x8000\n"
              "    Array Array size=-1 array flags=0x8000\n"
              "      int size size=4 flags=0x0\n"
              "      string data size=-1 flags=0x4000\n"
              "        Array Array size=-1 array flags=0x1\n"
              "          int size size=4 flags=0x1\n"
              "          char data size=1 flags=0x1\n",
              std::string(DumpTypeTree(tree).c_str()));
}

// Writes one manager, destroys it, and reads the bytes into a second one, so nothing but the byte
// buffer can carry the values across.
TEST(ManagedManagerForm, BinaryRoundTripKeepsScriptsAndNamesInOrder)
{
    // Declared outside the inner block because it has to outlive the source manager, which is gone
    // before the copy is made.
    dynamic_array<uint8_t> bytes(kMemTempAlloc);
    {
        ManagedManagerScope source({"", "Game.dll", "MorvaEngine.dll"});
        // One positive and one negative ID, so that the sign is checked as well as the order.
        source->GetScripts().push_back(PPtr<ManagedScript>::FromInstanceID(42));
        source->GetScripts().push_back(PPtr<ManagedScript>::FromInstanceID(-8));
        WriteObjectToMemory(*source, bytes);
    }
    // scripts: count 2, (42, 0), (-8, 0); names: count 3, "", "Game.dll" (8), "MorvaEngine.dll" (15 + 1 padding)
    EXPECT_EQ(bytes.size(), 4u + 2 * 12 + 4 + 4 + (4 + 8) + (4 + 16));

    // Starts with an explicitly empty name list, so the three names found later must come from the
    // bytes. Those add up to 68: 28 for the scripts, then 4 for the name count and 4, 12 and 20
    // for the names.
    ManagedManagerScope copy(std::vector<const char*>{});
    ASSERT_TRUE(ReadObjectFromMemory(*copy, bytes));
    ASSERT_EQ(copy->GetScripts().size(), 2u);
    EXPECT_EQ(copy->GetScripts()[0].GetInstanceID(), 42);
    EXPECT_EQ(copy->GetScripts()[1].GetInstanceID(), -8);
    ASSERT_EQ(copy->GetAssemblyNames().size(), 3u);
    EXPECT_EQ(copy->GetAssemblyNames()[0], core::string(""));
    EXPECT_EQ(copy->GetAssemblyNames()[2], core::string("MorvaEngine.dll"));

    // An empty name reads fine and leaves a null image there.
    copy.Load();
    // The empty name keeps its place, so image indices stay equal to name indices: "Game.dll" is
    // still image 1 and "MorvaEngine.dll" image 2.
    EXPECT_EQ(copy->GetAssemblyImage(0), nullptr);
    EXPECT_NE(copy->GetAssemblyImage(1), nullptr);
    EXPECT_NE(copy->GetAssemblyImage(2), nullptr);
}

namespace
{
    class AddOne : public GenerateIDFunctor
    {
    public:
        // Gives a result that differs from its input, so a pointer that was skipped can be told
        // from one that was visited. The second argument plays no part.
        InstanceID GenerateInstanceID(InstanceID oldID, uint32_t) override { return oldID + 1; }
    };
}

TEST(ManagedManagerForm, RemappingVisitsEveryScript)
{
    ManagedManagerScope manager;
    manager->GetScripts().push_back(PPtr<ManagedScript>::FromInstanceID(10));
    manager->GetScripts().push_back(PPtr<ManagedScript>::FromInstanceID(20));
    AddOne addOne;
    // The remapper gets the functor by address, so addOne has to live until the transfer is done.
    RemapPPtrTransfer remap(kNoTransferFlags, true, &addOne);
    manager->TransferRemapPPtr(remap);
    // Each ID moves by exactly one: 10 becomes 11. A script visited twice would show 12, and one
    // left out would still show 10.
    EXPECT_EQ(manager->GetScripts()[0].GetInstanceID(), 11);
    EXPECT_EQ(manager->GetScripts()[1].GetInstanceID(), 21);
}

// [SECTION] Slot and accessors
TEST(ManagedManagerSlot, TheNewManagerTakesSlotFive)
{
    ManagedManagerScope manager;
    // The three ways to reach the manager are compared by address, which proves they give this
    // very object and not an equal one.
    EXPECT_EQ(GetGameManagerIfExists(kManagedManagerSlot), &*manager);
    EXPECT_EQ(GetManagedManagerIfExists(), &*manager);
    EXPECT_EQ(&GetManagedManager(), &*manager);
    EXPECT_STREQ(manager->GetTypeRecord()->className, "ManagedManager");
    EXPECT_EQ(manager->GetTypeRecord()->classID, 116);
}

TEST(ManagedManagerSlot, WithoutAManagerTheCommonClassesAreNull)
{
    // The slot is shared by the whole process, so its content is put back at the end. The checks
    // in between are EXPECTs because a failing ASSERT would return early and leave the slot empty
    // for later tests.
    GameManager* saved = GetGameManagerIfExists(kManagedManagerSlot);
    SetGameManager(kManagedManagerSlot, nullptr);
    EXPECT_EQ(GetManagedManagerIfExists(), nullptr);
    // The accessor still returns a usable structure when there is no manager; its members are
    // null, so callers test the member they need.
    EXPECT_EQ(GetCommonScriptingClasses().string, nullptr);
    EXPECT_FALSE(GetCommonScriptingClasses().iEnumerator_MoveNext);
    SetGameManager(kManagedManagerSlot, saved);
}

// [SECTION] Start-up
namespace
{
    // The callbacks below are plain functions without captures, so they reach the running test
    // through these two pointers. Both point at locals of that test and are valid just while it
    // runs.
    std::vector<std::string>* s_Steps;
    ManagedManager* s_Recorded;

    // Looks at the manager halfway through its start-up: the images and the catcher must be there
    // already, and the common classes must not be.
    void RecordTables()
    {
        s_Steps->push_back("tables");
        EXPECT_NE(s_Recorded->GetAssemblyImage(0), nullptr) << "the assemblies are open";
        EXPECT_NE(CatcherHandlerSlot(), nullptr) << "the catcher ran";
        EXPECT_EQ(s_Recorded->GetCommonClasses().string, nullptr) << "the common classes come after";
    }
    // Checks that the common classes, the class table and the stack trace provider are all in
    // place by the time this callback runs.
    void RecordSerialization()
    {
        s_Steps->push_back("serialization");
        EXPECT_NE(s_Recorded->GetCommonClasses().floatArray, nullptr);
        EXPECT_NE(s_Recorded->ClassForNativeType(::TypeOf<Transform>()), nullptr) << "the class table comes before";
        EXPECT_EQ(GetScriptStackTraceProvider(), &LogStackTraceProvider) << "the provider comes before";
    }
    // Adds its name and nothing more; what matters is that it comes last.
    void RecordDomain()
    {
        s_Steps->push_back("domain");
    }
}

TEST(ManagedManagerStartup, RegistersTheCatcherThenRunsItsStepsInOrder)
{
    std::vector<std::string> steps;
    s_Steps = &steps;
    ManagedManagerScope manager;
    s_Recorded = &*manager;
    EngineCallbacks& callbacks = GetEngineCallbacks();
    // The registration order here is tables, domain, serialization, which differs from the
    // expected order. The recorded sequence therefore comes from the start-up and not from the
    // order of registering.
    callbacks.afterAssembliesLoaded.Register(&RecordTables);
    callbacks.managedDomainLoaded.Register(&RecordDomain);
    callbacks.serializationTablesBuilt.Register(&RecordSerialization);
    // Cleared so that the provider seen by RecordSerialization must have been set during this
    // start-up and is not left from an earlier one.
    SetScriptStackTraceProvider(nullptr);
    // A handler kept from an earlier test would satisfy RecordTables even if the catcher had not
    // run this time.
    CatcherHandlerSlot() = nullptr;  // as before the first registration of the process

    manager.Start();

    // The callback lists outlive this test. A later start-up would otherwise call these functions
    // and write through s_Steps into a vector that no longer exists.
    callbacks.afterAssembliesLoaded.Unregister(&RecordTables);
    callbacks.managedDomainLoaded.Unregister(&RecordDomain);
    callbacks.serializationTablesBuilt.Unregister(&RecordSerialization);
    // Comparing the whole vector also catches a step that ran twice or not at all.
    EXPECT_EQ(steps, (std::vector<std::string>{"tables", "serialization", "domain"}));
}

// An exception nothing caught, as the runtime reports it: the catcher logs it with its inner
// one, outermost first, and hands it to the engine's crash report, which ends the process on
// the main thread (a fresh process, not a fork of this threaded one) and lets other threads
// go on.
namespace
{
    // Builds an InvalidOperationException around an ArgumentException, so both tests can tell the
    // outer exception from the inner one by type and by message.
    quorax::Ref<System::Exception> DealtTwice()
    {
        return quorax::New<System::InvalidOperationException>(QUORAX_STR("dealt twice"),
                                                            quorax::New<System::ArgumentException>(QUORAX_STR("seat 5")));
    }

    // Installed as the crashNow handler. It prints to stderr because the death test matches its
    // pattern against that stream, and flushes because the process is about to end. It does not
    // end the process itself.
    void ShowCrashRecord()
    {
        const CrashReportRecord& r = GetCrashReportRecord();
        fprintf(stderr, "crash record: %d; %s; %s;\n", r.managedExceptionPending ? 1 : 0, r.managedExceptionType, r.managedExceptionMessage);
        fflush(stderr);
    }
}

TEST(UnhandledManagedExceptions, OnTheMainThreadTheCrashReportGetsThemAndTheProcessEnds)
{
    // googletest restores its flags after each test, so this style does not carry over to others.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Two things must hold: the child dies of SIGABRT, and its stderr contains the record with the
    // outer exception's type and message. If the report came back to its caller, the child would
    // print "returned" and exit with 0, which fails the signal check. The pattern is searched for
    // within the output, so other log lines around it do no harm.
    EXPECT_EXIT(
        {
            ManagedManagerScope manager;
            manager.Start();
            HostShellHandlers handlers = {};
            handlers.crashNow = ShowCrashRecord;
            HostInstallShellHandlers(&handlers);
            QuoraxReportUnhandledException(DealtTwice().GetObject());
            fprintf(stderr, "returned\n");
            _exit(0);
        },
        ::testing::KilledBySignal(SIGABRT), "crash record: 1; System.InvalidOperationException; dealt twice;");
}

TEST(UnhandledManagedExceptions, OnAnotherThreadTheyAreLoggedAndTheProcessGoesOn)
{
    ManagedManagerScope manager;
    manager.Start();
    // Begins after the start-up, so that messages logged by it are not counted among the entries.
    LogCapture log;
    std::thread worker([] {
        // The worker has to be attached before it creates managed objects, and it detaches itself
        // before it ends.
        QuoraxThread* attached = QuoraxThreadAttach(QuoraxDomainGet());
        QuoraxReportUnhandledException(DealtTwice().GetObject());
        QuoraxThreadDetach(attached);
    });
    // After the join no other thread of this test writes to the log, so the entries can be read
    // without a lock.
    worker.join();
    // An exception's log entry heads with its innermost exception; the outer ones follow in
    // its stack text. Every registration of the catcher (one per start-up) reports once.
    const std::string kOuter = "Rethrow as System.InvalidOperationException: dealt twice";
    // Without this check an empty log would pass, since the loop below would not run once.
    ASSERT_FALSE(log.entries.empty());
    // The entries come in pairs, so an even count keeps i + 1 in range. Two registrations of the
    // catcher, for example, give four entries, read as (0, 1) and (2, 3).
    ASSERT_EQ(log.entries.size() % 2, 0u);
    for (size_t i = 0; i < log.entries.size(); i += 2)
    {
        // Both entries of a pair carry the same message, because each heads with the innermost
        // exception. The rethrow line in the stack text is what tells them apart.
        EXPECT_EQ(log.entries[i].message, "System.ArgumentException: seat 5");
        EXPECT_NE(log.entries[i].stackTrace.find(kOuter), std::string::npos) << "the outer exception first: " << log.entries[i].stackTrace;
        EXPECT_EQ(log.entries[i + 1].message, "System.ArgumentException: seat 5");
        EXPECT_EQ(log.entries[i + 1].stackTrace.find(kOuter), std::string::npos) << "then the inner one alone";
    }
    // The crash record stays untouched off the main thread; a pending exception here would mean
    // the fatal path had been taken.
    EXPECT_FALSE(GetCrashReportRecord().managedExceptionPending);
}

// Creates and deletes the manager by hand instead of through ManagedManagerScope, because the
// state right after the destructor is what is tested. The slot and the provider are global, so
// both are saved first and restored last.
TEST(ManagedManagerStartup, TheDestructorRemovesTheStackTraceProvider)
{
    GameManager* saved = GetGameManagerIfExists(kManagedManagerSlot);
    const ScriptStackTraceProvider savedProvider = GetScriptStackTraceProvider();
    Object* manager = Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault);
    ASSERT_NE(manager, nullptr);
    // This call alone is enough to install the provider; the manager is not started here.
    manager->AwakeAfterLoad(3);
    EXPECT_EQ(GetScriptStackTraceProvider(), &LogStackTraceProvider);
    // The pointer is dead from here on, so the checks that follow look at global state and not at
    // the manager.
    DeleteObjectInternal(manager);
    EXPECT_EQ(GetScriptStackTraceProvider(), nullptr);
    EXPECT_EQ(GetGameManagerIfExists(kManagedManagerSlot), nullptr) << "a destroyed manager leaves its slot";
    SetGameManager(kManagedManagerSlot, saved);
    SetScriptStackTraceProvider(savedProvider);
}

TEST(CommonScriptingClasses, AreTheClassLibraryClassesWithTheFloatArrayLast)
{
    ManagedManagerScope manager;
    // Begins before the start-up, since a class that cannot be found is reported while the table
    // is being filled.
    LogCapture log;
    // A reference into the manager's own table, valid as long as the manager lives.
    const CommonScriptingClasses& c = manager.Start().GetCommonClasses();
    EXPECT_EQ(log.CountStartingWith("Unable to find"), 0) << "the test assemblies hold every row";

    EXPECT_EQ(c.engineImage, ScriptingClassGetImage(ManagedClassOf<MorvaEngine::Object>()));
    // Pairs each member with its full name including the namespace, so a class of the same short
    // name from elsewhere, or two members swapped, would fail.
    const struct
    {
        ScriptingClassPtr klass;
        const char* name;
    } kClasses[] = {
        {c.systemEnum, "System.Enum"}, {c.iEnumerator, "System.Collections.IEnumerator"}, {c.systemObject, "System.Object"},
        {c.valueType, "System.ValueType"}, {c.attribute, "System.Attribute"}, {c.intPtr, "System.IntPtr"},
        {c.uInt16, "System.UInt16"}, {c.uInt32, "System.UInt32"}, {c.uInt64, "System.UInt64"}, {c.int16, "System.Int16"},
        {c.int32, "System.Int32"}, {c.int64, "System.Int64"}, {c.boolean, "System.Boolean"},
        {c.multicastDelegate, "System.MulticastDelegate"}, {c.attributeUsageAttribute, "System.AttributeUsageAttribute"},
        {c.hashtable, "System.Collections.Hashtable"}, {c.arrayList, "System.Collections.ArrayList"},
        {c.dateTime, "System.DateTime"}, {c.iDictionary, "System.Collections.IDictionary"}, {c.iList, "System.Collections.IList"},
        {c.sByte, "System.SByte"}, {c.byteClass, "System.Byte"}, {c.charClass, "System.Char"}, {c.string, "System.String"},
        {c.single, "System.Single"}, {c.floatArray, "System.Single[]"}, {c.doubleClass, "System.Double"},
    };
    for (const auto& entry : kClasses)
    {
        // Stops at a null class before its type and name are asked for.
        ASSERT_NE(entry.klass, nullptr) << entry.name;
        char* name = ScriptingTypeGetName(ScriptingClassGetType(entry.klass));
        EXPECT_STREQ(name, entry.name);
        // The name is a buffer handed over to the caller, who has to free it.
        ScriptingFree(name);
    }
    EXPECT_STREQ(ScriptingMethodGetName(c.iEnumerator_MoveNext), "MoveNext");
    EXPECT_STREQ(ScriptingMethodGetName(c.iEnumerator_get_Current), "get_Current");
    EXPECT_STREQ(ScriptingMethodGetName(c.iDisposable_Dispose), "Dispose");
    // Compares addresses: the free function gives the current manager's table itself and not a
    // copy.
    EXPECT_EQ(&GetCommonScriptingClasses(), &c);
}

// [SECTION] The class table and the class-to-type map
namespace
{
    // The expected class is held as a function and looked up when its row is compared.
    // ManagedClassOf of a class fits directly, and None serves the rows that expect no class.
    struct ClassTableCase
    {
        const char* engineType;
        ScriptingClassPtr (*expected)();
    };
    ScriptingClassPtr None() { return nullptr; }
}

TEST(ClassTable, ATypeGetsItsOwnClassOrItsNearestBasesBelowObject)
{
    ManagedManagerScope manager;
    manager.Start();
    // A type without a class of its own takes the one of its nearest base: Projector gets
    // Behaviour's, Cubemap gets Texture2D's. The search stops short of Object, so ObjectsTestNamed
    // gets null although Object itself has a class.
    const ClassTableCase kCases[] = {
        {"Object", &ManagedClassOf<MorvaEngine::Object>},
        {"Transform", &ManagedClassOf<MorvaEngine::Transform>},
        {"RectTransform", &ManagedClassOf<MorvaEngine::RectTransform>},
        {"Camera", &ManagedClassOf<MorvaEngine::Camera>},
        {"Light", &ManagedClassOf<MorvaEngine::Light>},
        {"Projector", &ManagedClassOf<MorvaEngine::Behaviour>},       // Behaviour
        {"MeshRenderer", &ManagedClassOf<MorvaEngine::MeshRenderer>},
        {"Texture2D", &ManagedClassOf<MorvaEngine::Texture2D>},
        {"Cubemap", &ManagedClassOf<MorvaEngine::Texture2D>},         // Texture2D
        {"ScriptingTestWidget", &ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>},
        {"ScriptingTestGadget", &ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>},
        {"ScriptingTestPlain", &None},  // its namesake is no MorvaEngine.Object
        {"ObjectsTestNamed", &None},    // nothing below Object has a class
        {"GameObject", &ManagedClassOf<MorvaEngine::GameObject>},
    };
    for (const ClassTableCase& c : kCases)
    {
        const TypeRecord* type = EngineType(c.engineType);
        // A misspelt type name would give a null type, and a null type maps to a null class. The
        // rows that expect None would then pass without testing anything.
        ASSERT_NE(type, nullptr) << c.engineType;
        EXPECT_EQ(manager->ClassForNativeType(type), c.expected()) << c.engineType;
    }
    EXPECT_EQ(manager->ClassForNativeType(nullptr), nullptr);
    EXPECT_EQ(manager->ClassForNativeType(EngineType("int")), nullptr) << "plain types are no engine objects";
}

TEST(ClassTable, EachClassMapsBackToTheTypeOfItsName)
{
    ManagedManagerScope manager;
    manager.Start();
    // The other direction cannot simply be the table reversed, because several types may share one
    // class: Cubemap and Texture2D both get Texture2D's. The type that bears the class's name is
    // the one returned.
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<MorvaEngine::Transform>()), ::TypeOf<Transform>());
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<MorvaEngine::Behaviour>()), ::TypeOf<Behaviour>()) << "not Light's";
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>()), ::TypeOf<ScriptingTestWidget>());
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<MorvaEngine::Object>()), ::TypeOf<Object>());
    // The message-argument pairs; a missing class (no Collision here) adds none.
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<bool>()), EngineType("bool"));
    // These pairs go one way: the managed int leads to the engine's "int", while
    // ClassForNativeType gives null for that same type.
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<int32_t>()), EngineType("int"));
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<float>()), EngineType("float"));
    EXPECT_EQ(manager->NativeTypeForClass(nullptr), nullptr);
    // Agrees with the class table, where the type of this name gets no class either.
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<ScriptingTestEngine::ScriptingTestPlain>()), nullptr);
    EXPECT_EQ(manager->NativeTypeForClass(ManagedClassOf<Game::Echo>()), nullptr);
}

TEST(NativeTypeForManagedClass, ScriptClassesMapToTheScriptComponentBothOrNeither)
{
    ManagedManagerScope manager;
    manager.Start();
    // One engine type stands behind both kinds of script class, ScriptableObject as well as
    // ManagedBehaviour.
    const TypeRecord* behaviour = ::TypeOf<ManagedBehaviour>();
    // Two rows show that ancestry decides and not the short name. Game::Transform is a script in
    // spite of its name and gives the script component, while Game::CustomTransform has a name of
    // its own and still gives Transform.
    const struct
    {
        const char* label;
        ScriptingClassPtr klass;
        const TypeRecord* expected;
    } kCases[] = {
        {"ScriptableObject", ManagedClassOf<MorvaEngine::ScriptableObject>(), behaviour},
        {"ManagedBehaviour", ManagedClassOf<MorvaEngine::ManagedBehaviour>(), behaviour},
        {"a script", ManagedClassOf<Game::Script>(), behaviour},
        {"a script named like an engine class", ManagedClassOf<Game::Transform>(), behaviour},
        {"an engine class", ManagedClassOf<MorvaEngine::Camera>(), ::TypeOf<Camera>()},
        {"a class derived from an engine class", ManagedClassOf<Game::CustomTransform>(), ::TypeOf<Transform>()},
        {"a test engine class", ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>(), ::TypeOf<ScriptingTestWidget>()},
        {"MorvaEngine.Object", ManagedClassOf<MorvaEngine::Object>(), ::TypeOf<Object>()},
        {"no engine object", ManagedClassOf<System::String>(), nullptr},
        {"no class", nullptr, nullptr},
    };
    // The label goes into the failure message because a class pointer alone would not tell which
    // row failed.
    for (const auto& c : kCases)
        EXPECT_EQ(NativeTypeForManagedClass(c.klass), c.expected) << c.label;
}

// [SECTION] Threads
TEST(ScriptingThreadAttachScope, AttachesAWorkerForGood)
{
    // Each flag starts as the opposite of what is expected, so a value the worker failed to set
    // would show up as a failure. They are read after the join.
    bool before = true, inside = false, after = false;
    std::thread worker([&] {
        before = ScriptingThreadIsAttached();
        {
            ScriptingThreadAttachScope scope;
            inside = ScriptingThreadIsAttached();
        }
        after = ScriptingThreadIsAttached();
        // The scope leaves the thread attached, so the worker detaches itself before it ends.
        ScriptingThreadDetach(ScriptingThreadCurrent());
    });
    worker.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(inside);
    EXPECT_TRUE(after) << "nothing is undone at the end of the scope";

    // For a thread that is already attached the scope changes nothing: the current thread object
    // is the same before and after.
    ScriptingThreadPtr mainThread = ScriptingThreadCurrent();
    {
        ScriptingThreadAttachScope scope;
    }
    EXPECT_EQ(ScriptingThreadCurrent(), mainThread);
}

// The loading thread reads scripts' fields into managed strings: it is known to the collector
// from its first wake on.
TEST(ScriptingThreadAttachScope, TheLoadingThreadIsAttachedWhenItWakes)
{
    // Again the starting values are the opposite of the expected ones.
    bool before = true, woken = false;
    std::thread loader([&] {
        before = ScriptingThreadIsAttached();
        // Invokes the callback directly from a plain thread, with no attach scope in sight, so the
        // attachment seen next must come from a function registered for this step.
        GetEngineCallbacks().loadingThreadStep.Invoke();
        woken = ScriptingThreadIsAttached();
        // The step leaves the thread attached, so the detach falls to the thread itself, as in the
        // test above.
        ScriptingThreadDetach(ScriptingThreadCurrent());
    });
    loader.join();
    EXPECT_FALSE(before);
    EXPECT_TRUE(woken);
}
