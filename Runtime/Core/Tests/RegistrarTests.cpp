/*
 * Exercises the table that runs initialisers and cleanups, and the RegisteredStatic holders whose
 * objects it creates and destroys. The ordering tests use a private table and probes that log
 * their names through g_Events, then compare the log after each walk. The holder tests count live
 * objects to see when each creation mode constructs and what cleanup destroys. The remaining tests
 * look at the process-wide registrar: its capacity, in a child process, and the entries that
 * static registration and start-up left in it.
 */
#include <gtest/gtest.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <memory>
#include <string>
#include <vector>

#include "Runtime/Core/Startup/GlobalCallbacks.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace registrar_tests
{

namespace
{
    // The callbacks are plain functions that get only their user data, so they reach the running
    // test's log through this pointer. It is null outside a RegistrarTest, where RecordInit and
    // RecordCleanup must not run.
    std::vector<std::string>* g_Events = nullptr;

    // The user data of a test entry: its name, and optionally an entry to register from
    // inside its initialiser.
    struct Probe
    {
        const char* name;
        // Must be set whenever registerOnInit is, since RecordInit then registers through it
        // without a check.
        InitializeAndCleanupTable* table = nullptr;
        Probe* registerOnInit = nullptr;
        int registerOrder = 0;
    };

    // Logs its own name before registering the nested probe. The nested entry is only added, not
    // called, so its "init" line appears when the walk reaches it.
    void RecordInit(void* userData)
    {
        Probe* p = static_cast<Probe*>(userData);
        g_Events->push_back(std::string("init ") + p->name);
        if (p->registerOnInit != nullptr)
            p->table->Register(&RecordInit, nullptr, p->registerOrder, p->registerOnInit);
    }

    void RecordCleanup(void* userData)
    {
        g_Events->push_back(std::string("cleanup ") + static_cast<Probe*>(userData)->name);
    }

    class RegistrarTest : public ::testing::Test
    {
    protected:
        void SetUp() override { g_Events = &m_Events; }
        void TearDown() override { g_Events = nullptr; }

        // Swapping empties m_Events but leaves g_Events pointing at the same vector, so each call
        // returns just what was logged since the previous one.
        std::vector<std::string> TakeEvents()
        {
            std::vector<std::string> events;
            events.swap(m_Events);
            return events;
        }

        std::unique_ptr<InitializeAndCleanupTable> m_Table = std::make_unique<InitializeAndCleanupTable>();
        std::vector<std::string> m_Events;
    };

    typedef std::vector<std::string> Events;
}

TEST_F(RegistrarTest, InitializersRunInAscendingOrder)
{
    Probe c{ "c" }, a{ "a" }, b{ "b" };
    // Registered as c, a, b with orders 1, -1, 0, so neither registration order nor its reverse
    // would give the expected a, b, c.
    m_Table->Register(&RecordInit, nullptr, 1, &c);
    m_Table->Register(&RecordInit, nullptr, -1, &a);
    m_Table->Register(&RecordInit, nullptr, 0, &b);
    m_Table->ExecuteInitializations();
    EXPECT_EQ((Events{ "init a", "init b", "init c" }), TakeEvents());

    bool initialized = false;
    EXPECT_TRUE(m_Table->Find(&RecordInit, nullptr, &c, &initialized));
    EXPECT_TRUE(initialized);
    // Find compares the cleanup function as well: the same initialiser and user data with another
    // cleanup is no match.
    EXPECT_FALSE(m_Table->Find(&RecordInit, &RecordCleanup, &c));
}

TEST_F(RegistrarTest, EntryRegisteredByAnInitializerRunsInTheSameWalk)
{
    Probe late{ "late" };
    // Its initialiser registers late with order -1, lower than the 0 and 1 of the entries already
    // in the table.
    Probe first{ "first", m_Table.get(), &late, -1 };
    Probe second{ "second" };
    m_Table->Register(&RecordInit, nullptr, 0, &first);
    m_Table->Register(&RecordInit, nullptr, 1, &second);
    m_Table->ExecuteInitializations();
    // Appended during the walk: it runs at the end, whatever its order.
    EXPECT_EQ((Events{ "init first", "init second", "init late" }), TakeEvents());
    EXPECT_EQ(3, m_Table->GetCount());

    // All three entries are marked as initialised by now, so a second walk calls nothing.
    m_Table->ExecuteInitializations();
    EXPECT_TRUE(TakeEvents().empty());
}

TEST_F(RegistrarTest, LaterWalkRunsOnlyNewEntriesInOrder)
{
    Probe a{ "a" }, b{ "b" }, c{ "c" }, d{ "d" };
    m_Table->Register(&RecordInit, nullptr, 0, &a);
    m_Table->Register(&RecordInit, nullptr, 1, &b);
    m_Table->ExecuteInitializations();
    TakeEvents();

    // Sorting covers the new entries alone: c (-1) runs before d (2), while a and b, done in the
    // first walk, do not run again although c's order is below theirs.
    m_Table->Register(&RecordInit, nullptr, 2, &d);
    m_Table->Register(&RecordInit, nullptr, -1, &c);
    m_Table->ExecuteInitializations();
    EXPECT_EQ((Events{ "init c", "init d" }), TakeEvents());
}

TEST_F(RegistrarTest, CleanupsRunInReverseIncludingEntriesWhoseInitializerNeverRan)
{
    Probe a{ "a" }, noInit{ "noInit" }, b{ "b" }, noCleanup{ "noCleanup" }, late{ "late" };
    m_Table->Register(&RecordInit, &RecordCleanup, -1, &a);
    m_Table->Register(nullptr, &RecordCleanup, 0, &noInit);
    m_Table->Register(&RecordInit, &RecordCleanup, 1, &b);
    m_Table->Register(&RecordInit, nullptr, 2, &noCleanup);
    m_Table->ExecuteInitializations();
    TakeEvents();
    m_Table->Register(&RecordInit, &RecordCleanup, -5, &late);  // after the last walk

    m_Table->ExecuteCleanup();
    // The first walk left a, noInit, b, noCleanup in order, and late was appended behind them.
    // Going backwards gives late first despite its order of -5, then nothing for noCleanup, then
    // b, noInit and a.
    EXPECT_EQ((Events{ "cleanup late", "cleanup b", "cleanup noInit", "cleanup a" }), TakeEvents());

    // Count and flags stay: only the entry that never ran is still due.
    EXPECT_EQ(5, m_Table->GetCount());
    m_Table->ExecuteInitializations();
    EXPECT_EQ((Events{ "init late" }), TakeEvents());
}

// The parent sees -1 as 255 because an exit status keeps only its low eight bits. The child prints
// the count to stderr before the extra registration, and the pattern checks that text. Should that
// registration return, _exit(0) would give status 0 and the test would fail.
TEST(RegistrarDeathTest, The401stRegistrationEndsTheProcessWithStatusMinusOne)
{
    // In the child: fill the process registrar up to its capacity, then one more.
    EXPECT_EXIT(
        {
            InitializeAndCleanupTable& registrar = GetInitializeAndCleanupTable();
            while (registrar.GetCount() < InitializeAndCleanupTable::kMaxEntries)
                RegisterInitializeAndCleanup(nullptr, nullptr);
            fprintf(stderr, "%d held\n", registrar.GetCount());
            RegisterInitializeAndCleanup(nullptr, nullptr);
            _exit(0);
        },
        ::testing::ExitedWithCode(255), "400 held");
}

namespace
{
    // The counter shows how many objects exist at a given moment, and value reads 7 only if the
    // object was really constructed.
    struct Tracked
    {
        static inline int alive = 0;
        Tracked() { ++alive; }
        ~Tracked() { --alive; }
        int value = 7;
    };
}

TEST(RegisteredStatic, ModesDecideWhenTheObjectIsMadeAndCleanupAlwaysDestroysIt)
{
    auto table = std::make_unique<InitializeAndCleanupTable>();
    auto now = std::make_unique<RegisteredStatic<Tracked>>(kMemTest, 64, "now", "Tests");
    auto atInit = std::make_unique<RegisteredStatic<Tracked>>(kMemTest, 64, "atInit", "Tests");
    auto onUse = std::make_unique<RegisteredStatic<Tracked>>(kMemTest, 64, "onUse", "Tests");
    auto neverUsed = std::make_unique<RegisteredStatic<Tracked>>(kMemTest, 64, "neverUsed", "Tests");
    // Reset before the registrations, because the create-now mode constructs its object inside
    // RegisterStatic.
    Tracked::alive = 0;

    table->RegisterStatic(*now, kRegisteredStaticCreateNow);
    table->RegisterStatic(*atInit, kRegisteredStaticCreateAtInitialize);
    table->RegisterStatic(*onUse, kRegisteredStaticCreateOnFirstUse);
    table->RegisterStatic(*neverUsed, kRegisteredStaticCreateOnFirstUse);
    EXPECT_EQ(4, table->GetCount());
    EXPECT_NE(nullptr, now->GetIfExists());
    EXPECT_EQ(nullptr, atInit->GetIfExists());
    EXPECT_EQ(1, Tracked::alive);

    table->ExecuteInitializations();
    EXPECT_NE(nullptr, atInit->GetIfExists());
    EXPECT_EQ(nullptr, onUse->GetIfExists());
    // The walk added only atInit to the one made at registration; the two first-use holders are
    // still empty.
    EXPECT_EQ(2, Tracked::alive);

    // The first Get constructs the object and the second returns the same one, so the count rises
    // by one only, from 2 to 3.
    Tracked* used = onUse->Get();
    ASSERT_NE(nullptr, used);
    EXPECT_EQ(used, onUse->Get());
    EXPECT_EQ(7, used->value);
    EXPECT_EQ(0u, reinterpret_cast<uintptr_t>(used) % 64);
    EXPECT_EQ(3, Tracked::alive);

    EXPECT_EQ(onUse.get(), table->FindRegisteredStatic("onUse"));
    EXPECT_EQ(nullptr, table->FindRegisteredStatic("absent"));

    table->ExecuteCleanup();
    // Three objects are destroyed, and neverUsed, which never made one, is passed over without
    // harm.
    EXPECT_EQ(0, Tracked::alive);
    EXPECT_EQ(nullptr, now->GetIfExists());
    EXPECT_EQ(nullptr, atInit->GetIfExists());
    EXPECT_EQ(nullptr, onUse->GetIfExists());
    EXPECT_EQ(nullptr, neverUsed->GetIfExists());

    table->ExecuteCleanup();  // nothing left to destroy
    EXPECT_EQ(0, Tracked::alive);
}

TEST(RegisteredStatic, NamesAreCutTo31Characters)
{
    // Being constexpr, this also proves that a holder can be built at compile time. The
    // 40-character name is cut to "a-name-of-forty-characters-for-".
    constexpr RegisteredStatic<Tracked> holder(kMemTest, 16, "a-name-of-forty-characters-for-the-table", "");
    EXPECT_EQ(31u, strlen(holder.name));
    EXPECT_EQ(std::string("a-name-of-forty-characters-for-the-table").substr(0, 31), holder.name);
    EXPECT_EQ('\0', holder.areaName[0]);
    EXPECT_EQ(kMemTest, holder.label);
    EXPECT_EQ(16u, holder.alignment);
}

namespace
{
    bool s_RanAtStartup = false;
    void MarkStartup(void*) { s_RanAtStartup = true; }
    // Registered by a static constructor, before the tests run; the test below then needs the
    // start-up walk to have called MarkStartup.
    InitializeAndCleanupRegistrar s_StartupRegistrar(&MarkStartup, nullptr, 0, nullptr);
}

// A unit dropped by the linker, or a start-up that skipped the walk, shows as a missing or
// unrun entry here.
TEST(Registrar, StartupRanTheStaticRegistrations)
{
    const InitializeAndCleanupTable& registrar = GetInitializeAndCleanupTable();
    bool initialized = false;
    EXPECT_TRUE(registrar.Find(&MarkStartup, nullptr, nullptr, &initialized));
    EXPECT_TRUE(initialized);
    EXPECT_TRUE(s_RanAtStartup);

    struct Expected
    {
        const char* name;
        int32_t label;
        uint64_t alignment;
    };
    const Expected expected[] = {
        { "GlobalCallbacks", kMemManager, 16 },
        { "SystemCopyBuffer", kMemString, 16 },
    };
    for (const Expected& e : expected)
    {
        SCOPED_TRACE(e.name);
        const RegisteredStaticData* holder = registrar.FindRegisteredStatic(e.name);
        // Fatal, unlike the checks after it, because they dereference holder.
        ASSERT_NE(nullptr, holder);
        EXPECT_EQ(e.label, holder->label);
        EXPECT_EQ(e.alignment, holder->alignment);
        EXPECT_STREQ("Core", holder->areaName);
    }

    // Fetched before the holder's object is compared, so the object exists whichever creation mode
    // it was registered with.
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    EXPECT_EQ(&callbacks, registrar.FindRegisteredStatic("GlobalCallbacks")->object);
    EXPECT_EQ(&callbacks, &GetGlobalCallbacks());
}

}  // namespace registrar_tests
