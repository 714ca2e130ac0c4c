// Load-time script methods: when each list runs (fake scripting hooks stand for the
// bridge), what is skipped, the checks on indices from the file, and the stored form.
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Managers/RuntimeInitializeOnLoadManager.h"
#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"

namespace runtime_initialize_on_load_tests
{

using managertest::Hex;
using managertest::ScopedObject;
using serializetest::LogCapture;

namespace
{
// The fake bridge's classes and methods, handed out as the bridge's handles.
struct FakeClass
{
    // The three strings together are the lookup key in FindClass, so two rows may share a name as
    // long as the assembly or the namespace differs.
    const char* assembly;
    const char* nameSpace;
    const char* name;
};
struct FakeMethod
{
    // Points into s_Classes. FindMethod compares this address with the handle it is given, so a
    // method is found only under the very row that FindClass returned.
    const FakeClass* klass;
    const char* name;
};

// The addresses of these elements serve as class handles, so the array has static lifetime and a
// fixed size. "Stripped", which FillTables also lists, has no row here, and that makes its lookup
// fail.
FakeClass s_Classes[] = {
    {"MorvaEngine.dll", "MorvaEngine", "EngineBoot"},
    {"Assembly-CSharp.dll", "", "GameBoot"},
    {"Assembly-CSharp.dll", "Tables", "GameBoot"},  // same name, other namespace
};
// Positions here are not the indices that the order lists use; those count the method infos from
// FillTables. Grow, for example, is element 4 here but method info 6 there.
FakeMethod s_Methods[] = {
    {&s_Classes[0], "Init"},
    {&s_Classes[1], "Start"},
    {&s_Classes[1], "Throws"},
    {&s_Classes[2], "Start"},
    {&s_Classes[2], "Grow"},
};

// Records the calls in the order they were made, as "namespace.class.method". The namespace prefix
// is what tells the two GameBoot classes apart in the expectations.
std::vector<std::string> s_Invoked;
// The manager whose list Grow lengthens. While it is null, Grow is only recorded like the other
// methods.
RuntimeInitializeOnLoadManager* s_Growing = nullptr;

// Stands in for the bridge's class lookup. The first row that matches on all three strings gives
// the handle; a null result is how a class that is absent from the build is reported to the
// manager.
ScriptingClassPtr FindClass(const char* assembly, const char* nameSpace, const char* name)
{
    for (FakeClass& c : s_Classes)
        if (strcmp(c.assembly, assembly) == 0 && strcmp(c.nameSpace, nameSpace) == 0 && strcmp(c.name, name) == 0)
            return reinterpret_cast<ScriptingClassPtr>(&c);
    return nullptr;
}

ScriptingMethodPtr FindMethod(ScriptingClassPtr klass, const char* name, int parameterCount)
{
    // Checked on every lookup, so each test that resolves a method also pins the parameter count
    // the manager passes.
    EXPECT_EQ(parameterCount, -1);
    // The const_cast is needed because klass points to a const FakeClass, and reinterpret_cast may
    // not drop const. Comparing handles by address keeps Start of one GameBoot from matching Start
    // of the other.
    for (FakeMethod& m : s_Methods)
        if (reinterpret_cast<ScriptingClassPtr>(const_cast<FakeClass*>(m.klass)) == klass && strcmp(m.name, name) == 0)
            return reinterpret_cast<ScriptingMethodPtr>(&m);
    return nullptr;
}

// Undoes the cast made in FindMethod. The name is recorded before the special cases, so a method
// that throws still counts as invoked.
void InvokeStatic(ScriptingMethodPtr handle)
{
    const FakeMethod* method = reinterpret_cast<const FakeMethod*>(handle);
    const std::string name = std::string(method->klass->nameSpace) + "." + method->klass->name + "." + method->name;
    s_Invoked.push_back(name);
    // As the bridge's invocation does with a managed exception: report it, go no further.
    if (strcmp(method->name, "Throws") == 0)
        ErrorString("InvalidOperationException: boot failed");
    // A method that makes its own list longer while it runs.
    if (strcmp(method->name, "Grow") == 0 && s_Growing != nullptr)
        s_Growing->m_BeforeMethodExecutionOrders.PushBack(0);
}

// Method infos, in index order: 0 engine Init, 1 game Start, 2 game Throws, 3 Tables
// Start, 4 Missing (class not in the build), 5 NoSuchMethod, 6 Tables Grow.
void FillTables(RuntimeInitializeOnLoadManager& manager)
{
    // Class infos refer to these two tables by position. With two assemblies and three namespaces,
    // the valid indices are 0 to 1 and 0 to 2; the out-of-range test relies on 2 being just past
    // the assemblies.
    manager.m_AssemblyNames = {"MorvaEngine.dll", "Assembly-CSharp.dll"};
    manager.m_NamespaceNames = {"MorvaEngine", "", "Tables"};
    // Adds one class info whose position becomes the class index that addMethod uses, so the calls
    // below must keep their order. The fields not set here keep their defaults.
    auto addClass = [&](int assembly, int nameSpace, const char* name, bool engine) {
        RuntimeInitializeClassInfo info;
        info.m_AssemblyNameIndex = assembly;
        info.m_NamespaceIndex = nameSpace;
        info.m_ClassName = name;
        info.m_IsMorvaClass = engine;
        manager.m_ClassInfos.push_back(info);
    };
    addClass(0, 0, "EngineBoot", true);
    addClass(1, 1, "GameBoot", false);
    addClass(1, 2, "GameBoot", false);
    // Class 3 has valid assembly and namespace indices, yet s_Classes holds no such name. It
    // therefore passes the range checks and fails only in FindClass.
    addClass(1, 1, "Stripped", false);
    auto addMethod = [&](int klass, const char* name) {
        RuntimeInitializeMethodInfo info;
        info.m_ClassIndex = klass;
        info.m_MethodName = name;
        manager.m_ClassMethodInfos.push_back(info);
    };
    // The order of these calls fixes the method indices written in the tests' lists. New methods
    // belong at the end, and the out-of-range test, which counts on its first addition being index
    // 7, must then be adjusted.
    addMethod(0, "Init");
    addMethod(1, "Start");
    addMethod(1, "Throws");
    addMethod(2, "Start");
    addMethod(3, "Missing");
    addMethod(1, "NoSuchMethod");
    addMethod(2, "Grow");
}

// Replaces the list's content. The values are positions in m_ClassMethodInfos and are not checked
// here, so a test can store bad ones on purpose.
void SetList(RuntimeInitializeOnLoadManager::OrderList& list, std::initializer_list<int> indices)
{
    list.clear();
    for (int i : indices)
        list.PushBack(i);
}

// A scene's awake queue as the before-awake callbacks receive it (empty: they never look inside).
AwakeFromLoadQueue& SomeAwakeQueue()
{
    static AwakeFromLoadQueue queue;
    return queue;
}
}  // namespace

// Puts a filled manager into the global slot and the fake hooks into the global hook table for one
// test, then restores both. The order lists start unset, so each test names just the lists it
// needs.
class RuntimeInitializeOnLoad : public ::testing::Test
{
protected:
    void SetUp() override
    {
        s_Invoked.clear();
        // A copy by value, taken before the reference below changes the global table; TearDown
        // writes it back whole.
        m_SavedHooks = GetScriptingHooks();
        ScriptingHooks& hooks = GetScriptingHooks();
        hooks.findClass = &FindClass;
        hooks.findMethod = &FindMethod;
        hooks.invokeStaticMethod = &InvokeStatic;
        // Must be read before SetGameManager overwrites the slot, or TearDown would have nothing
        // to put back.
        m_SavedManager = GetGameManagerIfExists(kRuntimeInitializeOnLoadManagerSlot);
        m_Manager = CreateTestObject<RuntimeInitializeOnLoadManager>();
        FillTables(*m_Manager);
        SetGameManager(kRuntimeInitializeOnLoadManagerSlot, m_Manager);
    }
    void TearDown() override
    {
        DeleteObjectInternal(m_Manager);
        // Gives the slot its earlier occupant again, so that it does not go on pointing at the
        // manager just deleted.
        SetGameManager(kRuntimeInitializeOnLoadManagerSlot, m_SavedManager);
        GetScriptingHooks() = m_SavedHooks;
        // The pointer may refer to the deleted manager; clearing it keeps a later Grow from
        // writing through it.
        s_Growing = nullptr;
    }

    ScriptingHooks m_SavedHooks;
    GameManager* m_SavedManager = nullptr;
    RuntimeInitializeOnLoadManager* m_Manager = nullptr;
};

TEST_F(RuntimeInitializeOnLoad, BeforeListsRunAheadOfAwakeForLoadModesTwoAndFour)
{
    SetList(m_Manager->m_BeforeMorvaMethodExecutionOrders, {0});
    // Info 3 stands before info 1 to show that the list's order decides, not the order of the
    // method infos. The after list is filled as well, so running it by mistake would add a second
    // .GameBoot.Start.
    SetList(m_Manager->m_BeforeMethodExecutionOrders, {3, 1});
    SetList(m_Manager->m_AfterMethodExecutionOrders, {1});
    ASSERT_TRUE(GetEngineCallbacks().beforeSceneAwake.IsRegistered(&RuntimeInitializeOnLoadManager::OnSceneLoadedBeforeAwake));

    const std::vector<std::string> before = {"MorvaEngine.EngineBoot.Init", "Tables.GameBoot.Start", ".GameBoot.Start"};
    for (int mode = 0; mode <= 5; ++mode)
    {
        SCOPED_TRACE(mode);
        s_Invoked.clear();
        // Goes through the callback array rather than calling the manager directly, so
        // registration, the mode test and the slot lookup are all covered. Modes 0, 1, 3 and 5
        // must leave s_Invoked empty.
        GetEngineCallbacks().beforeSceneAwake.Invoke(0, SomeAwakeQueue(), mode);
        EXPECT_EQ(s_Invoked, mode == 2 || mode == 4 ? before : std::vector<std::string>());
    }
}

TEST_F(RuntimeInitializeOnLoad, AfterListsRunWhenTheSceneHasIntegrated)
{
    // A decoy: if the before lists ran too, EngineBoot.Init would be recorded twice instead of
    // once.
    SetList(m_Manager->m_BeforeMorvaMethodExecutionOrders, {0});
    SetList(m_Manager->m_AfterMorvaMethodExecutionOrders, {0});
    SetList(m_Manager->m_AfterMethodExecutionOrders, {3, 1});
    m_Manager->ExecuteInitializeOnLoad(false);
    EXPECT_EQ(s_Invoked, (std::vector<std::string>{"MorvaEngine.EngineBoot.Init", "Tables.GameBoot.Start", ".GameBoot.Start"}));
}

TEST_F(RuntimeInitializeOnLoad, RepeatsRunTwiceAndMissingClassesOrMethodsAreSkipped)
{
    // Entry 4 fails in FindClass and entry 5 in FindMethod. Both drop out without a message,
    // unlike out-of-range indices, so {1, 4, 5, 1, 3} leaves 1, 1, 3.
    SetList(m_Manager->m_BeforeMethodExecutionOrders, {1, 4, 5, 1, 3});
    LogCapture log;
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ(s_Invoked, (std::vector<std::string>{".GameBoot.Start", ".GameBoot.Start", "Tables.GameBoot.Start"}));
    EXPECT_TRUE(log.entries.empty());
}

TEST_F(RuntimeInitializeOnLoad, AThrowingMethodIsReportedAndTheNextRuns)
{
    // The throwing method comes first, so .GameBoot.Start shows that the loop goes on after the
    // error.
    SetList(m_Manager->m_BeforeMethodExecutionOrders, {2, 1});
    LogCapture log;
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ(s_Invoked, (std::vector<std::string>{".GameBoot.Throws", ".GameBoot.Start"}));
    EXPECT_EQ(log.Count("InvalidOperationException: boot failed"), 1);
}

TEST_F(RuntimeInitializeOnLoad, OutOfRangeIndicesAreSkippedWithOneMessagePerList)
{
    // Bad entries: an order index past the methods and below zero, then methods whose
    // class, assembly or namespace index is out of range.
    RuntimeInitializeMethodInfo badClass;
    // Only classes 0 to 5 exist once this test has added its two, so 17 is past the end.
    badClass.m_ClassIndex = 17;
    badClass.m_MethodName = "Start";
    m_Manager->m_ClassMethodInfos.push_back(badClass);  // 7
    RuntimeInitializeClassInfo badAssembly;
    badAssembly.m_AssemblyNameIndex = 2;
    badAssembly.m_ClassName = "GameBoot";
    m_Manager->m_ClassInfos.push_back(badAssembly);  // class 4
    RuntimeInitializeClassInfo badNamespace;
    badNamespace.m_AssemblyNameIndex = 1;
    badNamespace.m_NamespaceIndex = -1;
    badNamespace.m_ClassName = "GameBoot";
    m_Manager->m_ClassInfos.push_back(badNamespace);  // class 5
    RuntimeInitializeMethodInfo method;
    method.m_MethodName = "Start";
    // The same local is pushed twice. push_back stores a copy, so changing the class index
    // afterwards leaves info 8 with class 4 and gives info 9 class 5.
    method.m_ClassIndex = 4;
    m_Manager->m_ClassMethodInfos.push_back(method);  // 8
    method.m_ClassIndex = 5;
    m_Manager->m_ClassMethodInfos.push_back(method);  // 9

    // The number in the message is the zero-based position of the first bad entry, not its value.
    // Here that is 99 at position 1, and -1 adds no second message; in the next list it is 7, also
    // at position 1, so both messages read the same.
    SetList(m_Manager->m_BeforeMorvaMethodExecutionOrders, {0, 99, -1, 0});
    SetList(m_Manager->m_BeforeMethodExecutionOrders, {1, 7, 8, 9, 3});
    LogCapture log;
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ(s_Invoked, (std::vector<std::string>{"MorvaEngine.EngineBoot.Init", "MorvaEngine.EngineBoot.Init",
                                                   ".GameBoot.Start", "Tables.GameBoot.Start"}));
    ASSERT_EQ(log.entries.size(), 2u);
    EXPECT_EQ(log.entries[0].message, "Invalid load-time method entry 1 skipped.");
    EXPECT_EQ(log.entries[1].message, "Invalid load-time method entry 1 skipped.");
    EXPECT_EQ(log.entries[0].logType, kLogTypeError);
}

TEST_F(RuntimeInitializeOnLoad, TheListIsCopiedBeforeItRuns)
{
    s_Growing = m_Manager;
    // Each Grow appends index 0, so the list goes from 2 to 4 entries while the run still makes
    // two calls. A loop over the live list would go on to the new entries and record
    // EngineBoot.Init, or use storage that a reallocation had freed.
    SetList(m_Manager->m_BeforeMethodExecutionOrders, {6, 6});
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_EQ(s_Invoked, (std::vector<std::string>{"Tables.GameBoot.Grow", "Tables.GameBoot.Grow"}));
    EXPECT_EQ(m_Manager->m_BeforeMethodExecutionOrders.size(), 4u);
}

TEST_F(RuntimeInitializeOnLoad, WithoutHooksOrListsNothingRuns)
{
    SetList(m_Manager->m_BeforeMethodExecutionOrders, {1});
    // Default hooks replace the fakes although a list is filled. The manager must then stay silent
    // as well as idle, which the empty log checks.
    GetScriptingHooks() = ScriptingHooks();
    LogCapture log;
    m_Manager->ExecuteInitializeOnLoad(true);
    EXPECT_TRUE(s_Invoked.empty());
    EXPECT_TRUE(log.entries.empty());

    // An empty manager runs nothing at either moment.
    GetScriptingHooks().findClass = &FindClass;
    // The fakes return so that the empty tables are the only reason left for nothing to run.
    GetScriptingHooks().findMethod = &FindMethod;
    GetScriptingHooks().invokeStaticMethod = &InvokeStatic;
    // This manager is not put into the slot; its method is called directly, so the fixture's
    // manager with its filled list plays no part.
    ScopedObject<RuntimeInitializeOnLoadManager> empty;
    empty->ExecuteInitializeOnLoad(true);
    empty->ExecuteInitializeOnLoad(false);
    EXPECT_TRUE(s_Invoked.empty());
}

TEST_F(RuntimeInitializeOnLoad, WithoutAManagerTheCallbackDoesNothing)
{
    SetList(m_Manager->m_BeforeMethodExecutionOrders, {1});
    // The fixture's manager still exists with a runnable list, and mode 2 is one that runs it.
    // Only the empty slot can stop the call; TearDown sets the slot again.
    SetGameManager(kRuntimeInitializeOnLoadManagerSlot, nullptr);
    RuntimeInitializeOnLoadManager::OnSceneLoadedBeforeAwake(0, SomeAwakeQueue(), 2);
    EXPECT_TRUE(s_Invoked.empty());
}

TEST(RuntimeInitializeOnLoadHooks, ClassCleanupLeavesTheCallbackArray)
{
    auto& callbacks = GetEngineCallbacks().beforeSceneAwake;
    auto* callback = &RuntimeInitializeOnLoadManager::OnSceneLoadedBeforeAwake;
    ASSERT_TRUE(callbacks.IsRegistered(callback));
    RuntimeInitializeOnLoadManager::CleanupClass();
    EXPECT_FALSE(callbacks.IsRegistered(callback));
    // Registers the callback again, since the array is shared by the process and the load-mode
    // test asserts that the callback is in it.
    RuntimeInitializeOnLoadManager::InitializeClass();
    EXPECT_TRUE(callbacks.IsRegistered(callback));
}

// [SECTION] Stored form
namespace
{
// Gives the four lines of a string node. Only the first line's flags depend on the caller; the
// indent is a parameter because strings occur at several depths.
std::string StringLines(const std::string& indent, const std::string& name, const std::string& flags)
{
    return indent + "string " + name + " size=-1 flags=" + flags + "\n" +
           indent + "  Array Array size=-1 array flags=0x1\n" +
           indent + "    int size size=4 flags=0x1\n" +
           indent + "    char data size=1 flags=0x1\n";
}

std::string StringVectorLines(const std::string& name, const std::string& flags)
{
    return "  vector " + name + " size=-1 flags=" + flags + "\n" +
           "    Array Array size=-1 array flags=0x8000\n" +
           "      int size size=4 flags=0x0\n" + StringLines("      ", "data", "0x4000");
}

// Differs from the string vector in its Array flags, 0x0 against 0x8000, and in having a plain int
// as its element.
std::string IntVectorLines(const std::string& name, const std::string& flags)
{
    return "  vector " + name + " size=-1 flags=" + flags + "\n" +
           "    Array Array size=-1 array flags=0x0\n" +
           "      int size size=4 flags=0x0\n" +
           "      int data size=4 flags=0x0\n";
}

// Neighbouring literals join by themselves, but a plus sign is needed on both sides of a helper
// call. The nodes follow the order of the stored bytes, and the element types appear under their
// stored names, ClassInfo and ClassMethodInfo, not the C++ ones.
std::string ExpectedTree()
{
    return "RuntimeInitializeOnLoadManager Base size=-1 flags=0x8000\n" +
           StringVectorLines("m_AssemblyNames", "0x8000") + StringVectorLines("m_NamespaceNames", "0xc000") +
           "  vector m_ClassInfos size=-1 flags=0xc000\n"
           "    Array Array size=-1 array flags=0x8000\n"
           "      int size size=4 flags=0x0\n"
           "      ClassInfo data size=-1 flags=0x8000\n"
           "        int m_AssemblyNameIndex size=4 flags=0x0\n"
           "        int m_NamespaceIndex size=4 flags=0x4000\n" +
           StringLines("        ", "m_ClassName", "0x4000") +
           "        int m_NumOfMethods size=4 flags=0x0\n"
           "        int m_MethodIndex size=4 flags=0x4000\n"
           "        bool m_IsMorvaClass size=1 flags=0x4000\n"
           "  vector m_ClassMethodInfos size=-1 flags=0xc000\n"
           "    Array Array size=-1 array flags=0x8000\n"
           "      int size size=4 flags=0x0\n"
           "      ClassMethodInfo data size=-1 flags=0x8000\n"
           "        int m_ClassIndex size=4 flags=0x0\n" +
           StringLines("        ", "m_MethodName", "0x4000") +
           "        int m_OrderNumber size=4 flags=0x0\n" +
           IntVectorLines("m_BeforeMorvaMethodExecutionOrders", "0x0") +
           IntVectorLines("m_AfterMorvaMethodExecutionOrders", "0x0") +
           IntVectorLines("m_BeforeMethodExecutionOrders", "0x0") +
           IntVectorLines("m_AfterMethodExecutionOrders", "0x4000");
}
}  // namespace

TEST(RuntimeInitializeOnLoadStored, RoundTripsWithItsAlignPoints)
{
    ScopedObject<RuntimeInitializeOnLoadManager> manager;
    manager->m_AssemblyNames = {"Asm"};
    manager->m_NamespaceNames = {"Ns", "Tables"};
    RuntimeInitializeClassInfo info;
    // The four integers take the values 0 to 3, so two fields written in the wrong order would
    // change the bytes. The method count and start index are only stored here; they need not agree
    // with the single method info below.
    info.m_AssemblyNameIndex = 0;
    info.m_NamespaceIndex = 1;
    info.m_ClassName = "Boot";
    info.m_NumOfMethods = 2;
    info.m_MethodIndex = 3;
    info.m_IsMorvaClass = true;
    manager->m_ClassInfos.push_back(info);
    RuntimeInitializeMethodInfo method;
    method.m_ClassIndex = 0;
    method.m_MethodName = "Go";
    method.m_OrderNumber = -5;
    manager->m_ClassMethodInfos.push_back(method);
    SetList(manager->m_BeforeMorvaMethodExecutionOrders, {0});
    SetList(manager->m_AfterMethodExecutionOrders, {0, 0});

    // Integers are little-endian and each array starts with its count. Strings are padded to four
    // bytes: "Tables" takes a length of 6, six characters and two zeros. The bool is padded the
    // same way, and -5 is stored as fbffffff.
    const std::vector<uint8_t> expected = Hex(
        "01000000 03000000 41736d00"                    // m_AssemblyNames: "Asm", padded
        "02000000 02000000 4e730000 06000000 5461626c"  // m_NamespaceNames: "Ns", "Tables"
        "65730000"
        "01000000 00000000 01000000"                    // one ClassInfo: indices 0, 1
        "04000000 426f6f74"                             //   "Boot"
        "02000000 03000000"                             //   methods 2 from 3
        "01000000"                                      //   engine class, padded
        "01000000 00000000 02000000 476f0000"           // one ClassMethodInfo: class 0, "Go"
        "fbffffff"                                      //   order -5
        "01000000 00000000"                             // the four lists
        "00000000"
        "00000000"
        "02000000 00000000 00000000");
    // Both sides are turned into hex text, so a mismatch can be read in the failure message.
    EXPECT_EQ(managertest::ToHex(managertest::WriteObject(*manager)), managertest::ToHex(expected));

    ScopedObject<RuntimeInitializeOnLoadManager> read;
    ASSERT_TRUE(managertest::ReadObject(*read, expected));
    // Writing the object back compares every stored field at once; the checks below look at a few
    // members directly.
    EXPECT_EQ(managertest::WriteObject(*read), expected);
    ASSERT_EQ(read->m_ClassInfos.size(), 1u);
    EXPECT_EQ(read->m_ClassInfos[0].m_ClassName, "Boot");
    EXPECT_TRUE(read->m_ClassInfos[0].m_IsMorvaClass);
    EXPECT_EQ(read->m_ClassMethodInfos[0].m_OrderNumber, -5);
    EXPECT_EQ(read->m_AfterMethodExecutionOrders.size(), 2u);

    ScopedObject<RuntimeInitializeOnLoadManager> swapped;
    // Reads the same data in the opposite byte order. Writing it out must give the original bytes,
    // so a number left unswapped would show.
    ASSERT_TRUE(managertest::ReadObject(*swapped, managertest::SwappedBytesOf(*manager), true));
    EXPECT_EQ(managertest::WriteObject(*swapped), expected);
    ScopedObject<RuntimeInitializeOnLoadManager> converted;
    managertest::ConvertingRead(*converted, managertest::TreeOf(*manager), expected);
    EXPECT_EQ(managertest::WriteObject(*converted), expected);

    // The manager refers to its entries by plain integers, so a remap finds no instance IDs to
    // visit.
    EXPECT_TRUE(managertest::RemapObject(*manager, [](InstanceID id) { return id; }).empty());
}

TEST(RuntimeInitializeOnLoadStored, GeneratedTreeMatchesTheStoredForm)
{
    ScopedObject<RuntimeInitializeOnLoadManager> manager;
    // Compares the complete dump, so a change in a field's name, order, size or flags fails here
    // even if the round trip still passes.
    EXPECT_EQ(managertest::DumpTreeOf(*manager), ExpectedTree());
}

}  // namespace runtime_initialize_on_load_tests
