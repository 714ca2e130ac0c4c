// The type registry's algorithms on registries of the tests' own: numbering, lookups,
// conflicts, the 1024-type limit, hook passes and the placeholder records.
#include <gtest/gtest.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/NamedObject.h"
#include "Runtime/Objects/BaseObjects/TypeRegistry.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

namespace type_registry_tests
{

namespace
{
    // Every log message while alive; the console stays quiet.
    class RegistryLogCapture
    {
    public:
        RegistryLogCapture()
        {
            // The capture target is set before the callback is registered, so a message arriving
            // straight after registration already has somewhere to go.
            s_Current = this;
            SetPrintfConsoleHook(Quiet);
            GetEngineCallbacks().logCallbacks.Register(OnLog);
        }
        ~RegistryLogCapture()
        {
            // Teardown unregisters first and clears the pointer last, so no callback is left
            // registered once the target is gone.
            GetEngineCallbacks().logCallbacks.Unregister(OnLog);
            SetPrintfConsoleHook(nullptr);
            s_Current = nullptr;
        }
        std::vector<std::string> messages;

    private:
        static bool Quiet(int, const char*, va_list) { return false; }
        // The callback receives no user pointer, so it finds the capture through the static
        // s_Current. That allows one live capture at a time: a second would take over the pointer
        // and set it to null when it ends.
        static void OnLog(const core::string& message, const core::string&, int, bool)
        {
            if (s_Current != nullptr)
                s_Current->messages.push_back(message.c_str());
        }
        static inline RegistryLogCapture* s_Current = nullptr;
    };

    // A null member means the type has no hook for that pass. The defaults let a test list only
    // the leading hooks it needs.
    struct Hooks
    {
        ClassHookFunction initialize = nullptr;
        ClassHookFunction postInitialize = nullptr;
        ClassHookFunction cleanup = nullptr;
    };

    class TypeRegistryTest : public ::testing::Test
    {
    protected:
        // Builds a registration description over storage owned by the fixture and hands it to the
        // registry. The record is returned even when the registry refuses it, so a test must ask
        // the registry whether a type got in.
        TypeRecord& Add(const char* name, int32_t classID, const TypeRecord* base, bool isAbstract = false, Hooks hooks = {})
        {
            // Deques keep references to existing elements valid when they grow at the end. The
            // registered record pointers, the className pointers and the references held by the
            // tests all depend on that; a vector would move its elements.
            m_Names.emplace_back(name);
            m_Records.emplace_back();
            TypeRegistrationDesc desc;
            desc.init.base = base;
            desc.init.className = m_Names.back().c_str();
            desc.init.classID = classID;
            // The tests never read this size back; what matters is that it differs from the -1
            // that marks a placeholder.
            desc.init.size = 16;
            desc.init.isAbstract = isAbstract ? 1 : 0;
            desc.type = &m_Records.back();
            desc.initializeClass = hooks.initialize;
            desc.postInitializeClass = hooks.postInitialize;
            desc.cleanupClass = hooks.cleanup;
            registry.RegisterType(desc);
            return m_Records.back();
        }

        TypeRegistry registry;

    private:
        std::deque<std::string> m_Names;
        std::deque<TypeRecord> m_Records;
    };

    // Copies the result into a std::vector so that tests can compare content and order in one
    // EXPECT_EQ.
    std::vector<const TypeRecord*> Derived(const TypeRegistry& registry, const TypeRecord& type, bool onlyNonAbstract)
    {
        dynamic_array<const TypeRecord*> list(kMemTempAlloc);
        registry.FindAllDerivedTypes(type, list, onlyNonAbstract);
        return std::vector<const TypeRecord*>(list.begin(), list.end());
    }
}

// [SECTION] Numbering
TEST_F(TypeRegistryTest, NumbersPreOrderWithSiblingsInByteOrder)
{
    // Siblings sort by byte value: 'B' (66), 'Z' (90), 'a' (97). Beta therefore takes 1, its child
    // Gamma takes 2 before the next sibling is visited, then Zeta gets 3 and alpha 4. The second
    // root, int, follows the whole Object tree with 5.
    TypeRecord& object = Add("Object", 0, nullptr, true);
    TypeRecord& zeta = Add("Zeta", 1, &object);
    TypeRecord& alpha = Add("alpha", 2, &object);
    TypeRecord& beta = Add("Beta", 3, &object);
    TypeRecord& gamma = Add("Gamma", 4, &beta);
    TypeRecord& plain = Add("int", 100000, nullptr);

    registry.AssignRuntimeTypeIndices();
    struct Expected { const TypeRecord* type; int32_t index; int32_t count; };
    // The count includes the type itself, so index and count describe a half-open range: Beta with
    // index 1 and count 2 covers [1, 3), which is Beta and Gamma.
    const Expected expected[] = {{&object, 0, 5}, {&beta, 1, 2}, {&gamma, 2, 1}, {&zeta, 3, 1}, {&alpha, 4, 1}, {&plain, 5, 1}};
    for (const Expected& e : expected)
    {
        EXPECT_EQ(e.index, e.type->runtimeTypeIndex) << e.type->className;
        EXPECT_EQ(e.count, e.type->descendantCount) << e.type->className;
        // The index table must be the exact inverse of the numbers stored in the records.
        EXPECT_EQ(e.type, registry.GetTypeByRuntimeTypeIndex(e.index));
    }
    EXPECT_EQ(6, registry.GetRuntimeTypeCount());
    EXPECT_EQ(6, registry.GetRuntimeTypeTable().count);
}

class CaseOnlySiblings : public TypeRegistryTest, public ::testing::WithParamInterface<bool> {};

TEST_P(CaseOnlySiblings, UpperCaseSortsFirst)
{
    TypeRecord& object = Add("Object", 0, nullptr, true);
    // The parameter swaps both the registration order and the class IDs of the two names, so the
    // expected numbering can come only from comparing the names.
    const bool lowerFirst = GetParam();
    TypeRecord& first = Add(lowerFirst ? "leaf" : "Leaf", 10, &object);
    TypeRecord& second = Add(lowerFirst ? "Leaf" : "leaf", 11, &object);
    TypeRecord& upper = lowerFirst ? second : first;
    TypeRecord& lower = lowerFirst ? first : second;

    registry.AssignRuntimeTypeIndices();
    // 'L' is 76 and 'l' is 108, so the upper-case name comes first in both runs.
    EXPECT_EQ(1, upper.runtimeTypeIndex);
    EXPECT_EQ(2, lower.runtimeTypeIndex);
    EXPECT_EQ(&upper, registry.FindTypeByName("Leaf"));
    EXPECT_EQ(&lower, registry.FindTypeByName("leaf"));
}

INSTANTIATE_TEST_SUITE_P(TypeRegistryTest, CaseOnlySiblings, ::testing::Bool());

TEST_F(TypeRegistryTest, RangeTestsFollowTheTree)
{
    // Numbering gives Object 0, Base 1, Leaf 2, Sibling 3 and float 4. The ranges tested below are
    // Object [0, 4), Base [1, 3) and Leaf [2, 3).
    TypeRecord& object = Add("Object", 0, nullptr, true);
    TypeRecord& base = Add("Base", 1, &object);
    TypeRecord& leaf = Add("Leaf", 2, &base);
    TypeRecord& sibling = Add("Sibling", 3, &object);
    TypeRecord& plain = Add("float", 100002, nullptr);
    // Never handed to the registry, so it keeps its default index and count. It must fail the
    // range test both as the derived type and as the base.
    TypeRecord unregistered;
    registry.AssignRuntimeTypeIndices();

    EXPECT_EQ(1, leaf.descendantCount);
    // A type counts as derived from itself, because its own index is the first in its range.
    EXPECT_TRUE(leaf.IsDerivedFrom(leaf));
    EXPECT_TRUE(leaf.IsDerivedFrom(base));
    EXPECT_TRUE(TypeRecord::IsDerivedFrom(&leaf, &object));
    EXPECT_FALSE(base.IsDerivedFrom(leaf));
    EXPECT_FALSE(sibling.IsDerivedFrom(base));
    EXPECT_FALSE(plain.IsDerivedFrom(object));
    EXPECT_FALSE(leaf.IsDerivedFrom(unregistered));
    EXPECT_FALSE(unregistered.IsDerivedFrom(object));

    // A placeholder has a descendant count of 0, so its range is empty. None of the five indices
    // in use here may match it, nor may the extreme values, including those where signed and
    // unsigned comparison would differ.
    const TypeRecord& placeholder = *registry.GetUnregisteredType(777);
    // An object caches all ones (11 bits) until it is registered.
    for (uint32_t index : {0u, 1u, 2u, 3u, 4u, 0x7ffu, 0xffffffffu, 0x80000000u})
        EXPECT_FALSE(TypeRecord::IsTypeIndexDerivedFrom(index, placeholder)) << index;
    // 0x7ff is 2047, above the highest index that 1024 types can reach (1023), so an object still
    // holding it matches no registered base.
    EXPECT_FALSE(TypeRecord::IsTypeIndexDerivedFrom(0x7ffu, object));
    EXPECT_TRUE(TypeRecord::IsTypeIndexDerivedFrom((uint32_t)leaf.runtimeTypeIndex, base));
}

// [SECTION] Lookups
TEST_F(TypeRegistryTest, DerivedTypesOfAnAbstractBase)
{
    // The indices are Object 0, Shape 1, Circle 2, Polygon 3 and Square 4. Results come back in
    // that order and start with the queried type itself.
    TypeRecord& object = Add("Object", 0, nullptr, true);
    TypeRecord& base = Add("Shape", 1, &object, true);
    TypeRecord& circle = Add("Circle", 2, &base);
    TypeRecord& polygon = Add("Polygon", 3, &base, true);
    TypeRecord& square = Add("Square", 4, &polygon);
    registry.AssignRuntimeTypeIndices();

    EXPECT_EQ((std::vector<const TypeRecord*>{&base, &circle, &polygon, &square}), Derived(registry, base, false));
    // The filter drops the abstract records Shape and Polygon one by one but does not cut off what
    // lies below them: Square stays although its direct base is abstract.
    EXPECT_EQ((std::vector<const TypeRecord*>{&circle, &square}), Derived(registry, base, true));
    EXPECT_EQ((std::vector<const TypeRecord*>{&square}), Derived(registry, square, true));
    EXPECT_TRUE(Derived(registry, *registry.GetUnregisteredType(55), false).empty());
    TypeRecord foreign;  // not numbered by this registry
    // These values claim the range [1, 3), which Shape and Circle occupy in this registry. The
    // result must still be empty, so a plausible index and count are not enough; the record itself
    // has to belong to the registry.
    foreign.runtimeTypeIndex = 1;
    foreign.descendantCount = 2;
    EXPECT_TRUE(Derived(registry, foreign, false).empty());
}

TEST_F(TypeRegistryTest, FindTypeByName)
{
    TypeRecord& object = Add("Object", 0, nullptr, true);
    TypeRecord& tagManager = Add("TagManager", 78, &object);
    registry.AssignRuntimeTypeIndices();

    EXPECT_EQ(&tagManager, registry.FindTypeByName("TagManager"));
    // Lookup is case-sensitive unless the second argument asks otherwise.
    EXPECT_EQ(nullptr, registry.FindTypeByName("tagmanager"));
    EXPECT_EQ(&tagManager, registry.FindTypeByName("tagmanager", true));
    EXPECT_EQ(&tagManager, registry.FindTypeByName("tAGmANAGER", true));
    // Ignoring case still compares the whole name, so a prefix is no match.
    EXPECT_EQ(nullptr, registry.FindTypeByName("tagmanage", true));
    EXPECT_EQ(nullptr, registry.FindTypeByName(""));
    // Empty and null names are valid input and simply find nothing.
    EXPECT_EQ(nullptr, registry.FindTypeByName(nullptr, true));
    EXPECT_EQ(&tagManager, registry.FindTypeByClassID(78));
    EXPECT_EQ(nullptr, registry.FindTypeByClassID(79));
}

TEST_F(TypeRegistryTest, ADuplicateClassIDIsReportedAndTheLaterRecordWins)
{
    RegistryLogCapture log;
    TypeRecord& object = Add("Object", 0, nullptr, true);
    TypeRecord& first = Add("First", 5, &object);
    EXPECT_TRUE(log.messages.empty());
    TypeRecord& second = Add("Second", 5, &object);

    ASSERT_EQ(1u, log.messages.size());
    EXPECT_EQ("ClassID 5 (Second) conflicts with that of another class (First). Please resolve the conflict.", log.messages[0]);
    EXPECT_EQ(&second, registry.FindTypeByClassID(5));
    EXPECT_EQ(&first, registry.FindTypeByName("First"));
    // The count is 2 after three registrations: Second took over the slot of class ID 5, leaving
    // that and Object. First can still be found by name, so the name map may hold a record that
    // its class ID no longer leads to.
    EXPECT_EQ(2, registry.GetRegisteredTypeCount());

    // A second record of the same name replaces the first in the name map.
    TypeRecord& renamed = Add("First", 6, &object);
    EXPECT_EQ(&renamed, registry.FindTypeByName("First"));
    // Reusing a name under a new class ID is silent; the single message is still the one about
    // class ID 5.
    EXPECT_EQ(1u, log.messages.size());
}

TEST_F(TypeRegistryTest, RegistrationsBeyond1024TypesAreReportedAndIgnored)
{
    // Object plus Type1 to Type1023 fill the registry to exactly 1024 types.
    TypeRecord& object = Add("Object", 0, nullptr, true);
    for (int i = 1; i < RuntimeTypeTable::kMaxRuntimeTypes; ++i)
        Add(("Type" + std::to_string(i)).c_str(), i, &object);
    ASSERT_EQ(1024, registry.GetRegisteredTypeCount());

    RegistryLogCapture log;
    // Class ID 5000 is not in use, so this needs a new slot and does not replace an existing
    // record. The refusal must leave neither the ID map nor the name map with an entry.
    Add("Overflow", 5000, &object);
    ASSERT_EQ(1u, log.messages.size());
    EXPECT_NE(std::string::npos, log.messages[0].find("Overflow")) << log.messages[0];
    EXPECT_EQ(nullptr, registry.FindTypeByClassID(5000));
    EXPECT_EQ(nullptr, registry.FindTypeByName("Overflow"));

    registry.AssignRuntimeTypeIndices();
    EXPECT_EQ(1024, registry.GetRuntimeTypeCount());
    // Object counts itself and its 1023 children. The refused record names Object as its base but
    // adds nothing.
    EXPECT_EQ(1024, object.descendantCount);
    EXPECT_EQ(1u, log.messages.size());
}

// [SECTION] Class hooks
namespace
{
    // The hooks take no arguments, so they report through this shared list. The test clears it
    // before each pass to look at that pass alone.
    std::vector<std::string> s_HookCalls;
    void InitializeA() { s_HookCalls.push_back("init A"); }
    void InitializeB() { s_HookCalls.push_back("init B"); }
    void InitializeC() { s_HookCalls.push_back("init C"); }
    void InitializeReplaced() { s_HookCalls.push_back("init replaced"); }
    void PostInitializeB() { s_HookCalls.push_back("post B"); }
    void CleanupA() { s_HookCalls.push_back("cleanup A"); }
    void CleanupC() { s_HookCalls.push_back("cleanup C"); }
}

TEST_F(TypeRegistryTest, HookPassesRunInAscendingClassID)
{
    s_HookCalls.clear();
    RegistryLogCapture log;  // the two re-registrations report their conflicts
    TypeRecord& object = Add("Object", 0, nullptr, true);
    // Class IDs are registered in the order 1000, -3, 50, 7, 8, so running the hooks in
    // registration order would fail the checks below. The -3 also shows that IDs sort as signed
    // numbers.
    Add("C", 1000, &object, false, {&InitializeC, nullptr, &CleanupC});
    Add("A", -3, &object, false, {&InitializeA, nullptr, &CleanupA});
    Add("Old", 50, &object, false, {&InitializeReplaced});
    Add("B", 7, &object, false, {&InitializeB, &PostInitializeB, nullptr});
    Add("NoHooks", 8, &object);
    Add("New", 50, &object);  // replaces the record; its hooks stay
    // Unlike New, this re-registration brings a hook, and its set replaces the one of C as a
    // whole: the null initialize removes InitializeC, which is why "init C" is missing below.
    Add("Replacing", 1000, &object, false, {nullptr, nullptr, &CleanupC});
    // Registering only stores the hooks; nothing runs until a pass is called.
    EXPECT_TRUE(s_HookCalls.empty());
    EXPECT_EQ(2u, log.messages.size());

    registry.CallInitializeClassHooks();
    // The order is -3, 7, 50. NoHooks (8) and Replacing (1000) have no initialize hook and are
    // skipped.
    EXPECT_EQ((std::vector<std::string>{"init A", "init B", "init replaced"}), s_HookCalls);
    s_HookCalls.clear();
    registry.CallPostInitializeClassHooks();
    EXPECT_EQ((std::vector<std::string>{"post B"}), s_HookCalls);
    s_HookCalls.clear();
    registry.CallCleanupClassHooks();
    // Cleanup also runs in ascending class ID, -3 before 1000, and not in the reverse of
    // initialization.
    EXPECT_EQ((std::vector<std::string>{"cleanup A", "cleanup C"}), s_HookCalls);
    s_HookCalls.clear();
}

// [SECTION] Placeholders
TEST_F(TypeRegistryTest, UnknownClassIDsGetOnePlaceholderEach)
{
    Add("Object", 0, nullptr, true);
    registry.AssignRuntimeTypeIndices();

    const TypeRecord* placeholder = registry.GetUnregisteredType(31337);
    ASSERT_NE(nullptr, placeholder);
    // Asking again returns the same record, so callers may compare placeholders by pointer.
    EXPECT_EQ(placeholder, registry.GetUnregisteredType(31337));
    EXPECT_STREQ("[UNREGISTERED]", placeholder->className);
    EXPECT_STREQ("", placeholder->classNamespace);
    EXPECT_EQ(31337, placeholder->classID);
    EXPECT_EQ(-1, placeholder->size);
    EXPECT_EQ(nullptr, placeholder->base);
    EXPECT_EQ(nullptr, placeholder->factory);
    // The unassigned index and the count of 0 keep a placeholder out of every range test and out
    // of derived-type lists.
    EXPECT_EQ(TypeRecord::kUnassignedRuntimeTypeIndex, placeholder->runtimeTypeIndex);
    EXPECT_EQ(0, placeholder->descendantCount);
    EXPECT_EQ(0, placeholder->isAbstract);
    EXPECT_EQ(0, placeholder->isSealed);

    EXPECT_NE(placeholder, registry.GetUnregisteredType(31338));
    // Placeholders are not registered types.
    EXPECT_EQ(nullptr, registry.FindTypeByClassID(31337));
    EXPECT_EQ(nullptr, registry.FindTypeByName("[UNREGISTERED]"));
    EXPECT_EQ(1, registry.GetRegisteredTypeCount());
    // The placeholder of a registered class ID is still a placeholder.
    EXPECT_STREQ("[UNREGISTERED]", registry.GetUnregisteredType(0)->className);
}

// The maps reserve one key internally; stored data may still name it.
TEST_F(TypeRegistryTest, TheReservedClassIDIsRefusedAndStillGetsAPlaceholder)
{
    // The lowest int32_t value, -2147483648.
    const int32_t reserved = (int32_t)0x80000000;
    RegistryLogCapture log;
    Add("Reserved", reserved, nullptr);
    EXPECT_EQ(1u, log.messages.size());
    // The refusal is complete: one message, no type counted and nothing found under the ID.
    EXPECT_EQ(0, registry.GetRegisteredTypeCount());
    EXPECT_EQ(nullptr, registry.FindTypeByClassID(reserved));

    const TypeRecord* placeholder = registry.GetUnregisteredType(reserved);
    ASSERT_NE(nullptr, placeholder);
    EXPECT_EQ(reserved, placeholder->classID);
    // The one-placeholder-per-ID rule holds for the reserved value as well.
    EXPECT_EQ(placeholder, registry.GetUnregisteredType(reserved));
}

namespace
{
    struct PlaceholderRace
    {
        enum { kThreads = 8, kClassIDs = 200 };
        TypeRegistry* registry = nullptr;
        // Start gate: counts the threads that have arrived.
        std::atomic<int> ready{0};
        // Each thread writes only its own row, so the writes need no lock. The test reads the
        // table after all threads have been joined.
        const TypeRecord* results[kThreads][kClassIDs] = {};
    };

    // Per-thread argument. It is passed by pointer, so it has to stay in place until its thread
    // has ended.
    struct PlaceholderRacer
    {
        PlaceholderRace* race;
        int thread;
    };

    void* RacePlaceholders(void* data)
    {
        PlaceholderRacer& racer = *static_cast<PlaceholderRacer*>(data);
        PlaceholderRace& race = *racer.race;
        // Each thread reports in and then spins until all kThreads have done so, which makes them
        // reach the first lookup at nearly the same time. The gate opens only if exactly that many
        // threads are started.
        race.ready.fetch_add(1);
        while (race.ready.load() < PlaceholderRace::kThreads)
        {
        }
        // All threads ask for the same IDs, 900000 to 900199, in the same order, so each ID is a
        // fresh chance for several of them to try to create the same placeholder.
        for (int i = 0; i < PlaceholderRace::kClassIDs; ++i)
            race.results[racer.thread][i] = race.registry->GetUnregisteredType(900000 + i);
        return nullptr;
    }
}

TEST_F(TypeRegistryTest, ThreadsRacingOnAnUnknownClassIDShareOnePlaceholder)
{
    PlaceholderRace race;
    race.registry = &registry;
    Thread threads[PlaceholderRace::kThreads];
    PlaceholderRacer racers[PlaceholderRace::kThreads];
    for (int t = 0; t < PlaceholderRace::kThreads; ++t)
    {
        racers[t] = PlaceholderRacer{&race, t};
        threads[t].SetName("PlaceholderRace");
        ASSERT_TRUE(threads[t].Run(&RacePlaceholders, &racers[t]));
    }
    // Joining comes before any read of the results; it makes the plain pointer writes of the other
    // threads visible here.
    for (Thread& thread : threads)
        thread.WaitForExit(false);

    for (int i = 0; i < PlaceholderRace::kClassIDs; ++i)
    {
        // A lookup after the race yields the record the registry kept. All eight threads must have
        // received this very pointer, and it must be completely filled in.
        const TypeRecord* shared = registry.GetUnregisteredType(900000 + i);
        EXPECT_EQ(900000 + i, shared->classID);
        EXPECT_EQ(-1, shared->size);
        // The fatal assertion stops at the first mismatch; otherwise a broken run could print up
        // to 1600 failures.
        for (int t = 0; t < PlaceholderRace::kThreads; ++t)
            ASSERT_EQ(shared, race.results[t][i]) << "thread " << t << ", class ID " << 900000 + i;
    }
}

// [SECTION] Test rows in the process registry
// Rows appended after the class list, before the numbering (ObjectsTestEnvironment).
namespace
{
    // Counted during the process start-up pass, before any test body runs, so the tests can only
    // read the totals.
    int s_TestRowInitializeCalls = 0;
    int s_TestRowCleanupCalls = 0;
    void InitializeTestRow() { ++s_TestRowInitializeCalls; }
    void CleanupTestRow() { ++s_TestRowCleanupCalls; }
}

class TypeRowShape : public NamedObject
{
    MORVA_OBJECT_CLASS(TypeRowShape, NamedObject)
public:
    TypeRowShape(MemLabelIdentifier label, CreationMode mode) : NamedObject(label, mode) {}
};

// The generated leaves add no data members, so all of them have the same size; a test below relies
// on this when it compares each one with sizeof(TypeRowLeaf).
#define TYPE_ROW_LEAF(NAME)                                                                 \
    class NAME : public TypeRowShape                                                        \
    {                                                                                       \
        MORVA_OBJECT_CLASS(NAME, TypeRowShape)                                              \
    public:                                                                                 \
        NAME(MemLabelIdentifier label, CreationMode mode) : TypeRowShape(label, mode) {}    \
    };
TYPE_ROW_LEAF(TypeRowLeaf)
TYPE_ROW_LEAF(TypeRowleaf)
TYPE_ROW_LEAF(TypeRowCircle)

// Shape is abstract in its row although its C++ class could be made.
MORVA_ADD_CLASS_ROW(TypeRowShape, "", 900200, 130, true);
// The lower-case name has the earlier row and the smaller class ID, so the upper-case-first
// numbering checked below cannot come from either. The fourth argument names the parent by class
// ID: 900200 is the TypeRowShape row.
MORVA_ADD_CLASS_ROW(TypeRowleaf, "", 900201, 900200, false);
MORVA_ADD_CLASS_ROW(TypeRowLeaf, "", 900202, 900200, false);
// The only row with a namespace and hooks. It passes null for the post-initialize hook it does not
// have.
MORVA_ADD_CLASS_ROW_WITH_HOOKS(TypeRowCircle, "Tests", 900203, 900200, false, &InitializeTestRow, nullptr, &CleanupTestRow);

TEST(TypeRegistryTestRows, AreRegisteredAndNumberedWithTheClassList)
{
    const TypeRegistry& registry = GetTypeRegistry();
    const TypeRecord& shape = *::TypeOf<TypeRowShape>();
    ASSERT_EQ(&shape, registry.FindTypeByClassID(900200));
    // The row gave its parent as the number 130; registration must have turned that into a pointer
    // to the NamedObject record.
    EXPECT_EQ(::TypeOf<NamedObject>(), shape.base);
    EXPECT_TRUE(shape.IsDerivedFrom(::TypeOf<NamedObject>()));
    EXPECT_EQ(::TypeOf<TypeRowCircle>(), registry.FindTypeByName("TypeRowCircle"));
    EXPECT_STREQ("Tests", ::TypeOf<TypeRowCircle>()->classNamespace);
    EXPECT_EQ(&shape, registry.GetTypeByRuntimeTypeIndex(shape.runtimeTypeIndex));

    // A row marked abstract gets no factory, even though the class has a usable constructor.
    EXPECT_EQ(nullptr, shape.factory);
    // Types with classes below them are not sealed, while the leaves in the loop are. A leaf's
    // descendant count of 1 is the leaf itself.
    EXPECT_EQ(0, shape.isSealed);
    EXPECT_EQ(0, ::TypeOf<NamedObject>()->isSealed);
    for (const TypeRecord* leaf : {::TypeOf<TypeRowLeaf>(), ::TypeOf<TypeRowleaf>(), ::TypeOf<TypeRowCircle>()})
    {
        EXPECT_NE(nullptr, leaf->factory) << leaf->className;
        EXPECT_EQ((int32_t)sizeof(TypeRowLeaf), leaf->size) << leaf->className;
        EXPECT_EQ(1, leaf->isSealed) << leaf->className;
        EXPECT_EQ(1, leaf->descendantCount) << leaf->className;
    }
}

TEST(TypeRegistryTestRows, CaseOnlySiblingsSortUpperCaseFirst)
{
    const TypeRecord& shape = *::TypeOf<TypeRowShape>();
    EXPECT_EQ(4, shape.descendantCount);
    // Offsets are relative to the shape because its own index depends on the rest of the class
    // list. 'C' sorts before 'L', and 'L' before 'l', giving circle +1, Leaf +2, leaf +3.
    EXPECT_EQ(shape.runtimeTypeIndex + 1, ::TypeOf<TypeRowCircle>()->runtimeTypeIndex);
    EXPECT_EQ(shape.runtimeTypeIndex + 2, ::TypeOf<TypeRowLeaf>()->runtimeTypeIndex);
    EXPECT_EQ(shape.runtimeTypeIndex + 3, ::TypeOf<TypeRowleaf>()->runtimeTypeIndex);
}

TEST(TypeRegistryTestRows, DerivedTypesLeaveOutTheAbstractBase)
{
    const TypeRecord& shape = *::TypeOf<TypeRowShape>();
    const TypeRegistry& registry = GetTypeRegistry();
    // Same order as the numbering, with the shape itself filtered out because its row is abstract.
    EXPECT_EQ((std::vector<const TypeRecord*>{::TypeOf<TypeRowCircle>(), ::TypeOf<TypeRowLeaf>(), ::TypeOf<TypeRowleaf>()}),
              Derived(registry, shape, true));
    EXPECT_EQ((std::vector<const TypeRecord*>{&shape, ::TypeOf<TypeRowCircle>(), ::TypeOf<TypeRowLeaf>(), ::TypeOf<TypeRowleaf>()}),
              Derived(registry, shape, false));
}

TEST(TypeRegistryTestRows, NameLookupIgnoringCase)
{
    const TypeRegistry& registry = GetTypeRegistry();
    const TypeRecord* tagManager = registry.FindTypeByName("TagManager");
    ASSERT_NE(nullptr, tagManager);
    EXPECT_EQ(tagManager, registry.FindTypeByName("tagmanager", true));
    EXPECT_EQ(nullptr, registry.FindTypeByName("tagmanager"));
    // Case-only siblings: each exact name finds its own record.
    EXPECT_EQ(::TypeOf<TypeRowLeaf>(), registry.FindTypeByName("TypeRowLeaf"));
    EXPECT_EQ(::TypeOf<TypeRowleaf>(), registry.FindTypeByName("TypeRowleaf"));
}

TEST(TypeRegistryTestRows, HooksAndFactoryComeFromTheRow)
{
    // Start-up ran the initialise pass once; nothing cleaned up yet.
    EXPECT_EQ(1, s_TestRowInitializeCalls);
    // This holds only while no earlier code in the process has run the cleanup pass on the process
    // registry.
    EXPECT_EQ(0, s_TestRowCleanupCalls);

    TypeRowCircle* circle = CreateTestObject<TypeRowCircle>();
    ASSERT_NE(nullptr, circle);
    // Is follows the numbered ranges: the circle lies inside those of TypeRowShape and NamedObject
    // but outside that of its sibling TypeRowLeaf.
    EXPECT_TRUE(circle->Is<TypeRowShape>());
    EXPECT_TRUE(circle->Is<NamedObject>());
    EXPECT_FALSE(circle->Is<TypeRowLeaf>());
    EXPECT_STREQ("TypeRowCircle", circle->GetClassName());
    DeleteObjectInternal(circle);

    // The abstract row left the shape without a factory, so creation by type returns null and
    // there is nothing to delete.
    EXPECT_EQ(nullptr, Object::CreateInstanceOfType(::TypeOf<TypeRowShape>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
}

}  // namespace type_registry_tests
