// ScriptingInvocation: every argument kind against an echoing managed method, value-type
// targets, checked calls, typed results after a throw, copies, and what a throw logs.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/Scripting/ManagedClasses.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace scripting_invocation_tests
{

using namespace scripting_test;
using namespace quorax;

namespace
{
    // Looks the method up by name alone, with any parameter count. A name that is not found gives
    // a method that tests false, so tests assert it before relying on the call.
    ScriptingMethod EchoMethod(const char* name) { return FindMethodByName(ManagedClassOf<Game::Echo>(), name, -1, kSearchAnyMethod); }

    template<class T>
    T Unboxed(ScriptingObjectPtr box)
    {
        T value;
        memcpy(&value, ScriptingObjectUnboxAddress(box), sizeof(T));
        return value;
    }

    // What a case keeps on the test's stack while the call runs (the stack is scanned).
    struct Scratch
    {
        ScriptingObjectPtr echo;
        ScriptingObjectPtr object;
        ScriptingArrayPtr array;
        Game::Pair pair;
        // The out argument stores this address, so the slot has to outlive every call made with
        // the invocation or with a copy of it.
        int32_t outSlot;
    };

    // Kinds 3 and 11 have no Add call: a filled slot, as a copy carries it.
    void AddRawValue(ScriptingInvocation& invocation, int32_t kind, uint64_t bits)
    {
        // Takes the first free slot and counts it. Nothing checks for room here, so it suits only
        // an invocation with fewer than kMaxArguments arguments.
        const int32_t i = invocation.argumentCount++;
        invocation.argumentKinds[i] = kind;
        invocation.argumentValues[i] = bits;
        // The runtime reads a value through this pointer, which leads into the invocation itself.
        // A plain copy of the pointer would still refer to the source, so copying has to aim it at
        // the new object's slot.
        invocation.argumentPointers[i] = &invocation.argumentValues[i];
    }

    // One row of the table: add puts a single argument in, method names the managed method that
    // receives it, and check examines what came back. The two functions are plain pointers and
    // cannot capture anything, so whatever they share travels in Scratch.
    struct KindCase
    {
        const char* label;
        // Written as a number in the table, so that renumbering the kinds makes a case fail.
        int32_t kind;
        const char* method;
        void (*add)(ScriptingInvocation& invocation, Scratch& scratch);
        void (*check)(ScriptingObjectPtr result, Scratch& scratch);
    };

    // GoogleTest finds this by the argument's type and prints the label for a failing case instead
    // of the raw bytes of the struct.
    void PrintTo(const KindCase& c, std::ostream* out) { *out << c.label; }

    const KindCase kKindCases[] = {
        {"Boolean", 0, "EchoBool", [](ScriptingInvocation& i, Scratch&) { i.AddBoolean(true); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_TRUE(Unboxed<bool>(r)); }},
        {"Int", 1, "EchoInt", [](ScriptingInvocation& i, Scratch&) { i.AddInt(-5); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Unboxed<int32_t>(r), -5); }},
        {"Float", 2, "EchoFloat", [](ScriptingInvocation& i, Scratch&) { i.AddFloat(2.5f); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Unboxed<float>(r), 2.5f); }},
        {"Value64", 3, "EchoDouble",
         [](ScriptingInvocation& i, Scratch&) {
             // The slot holds 64 raw bits. The double is copied in bit by bit, since a conversion
             // to an integer would turn 1.25 into 1.
             const double value = 1.25;
             uint64_t bits;
             memcpy(&bits, &value, sizeof(bits));
             AddRawValue(i, ScriptingInvocation::kArgumentValue64, bits);
         },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Unboxed<double>(r), 1.25); }},
        {"String", 4, "EchoString", [](ScriptingInvocation& i, Scratch&) { i.AddString("h\xC3\xA9llo"); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Text(r), "h\xC3\xA9llo"); }},
        {"Object", 5, "EchoObject", [](ScriptingInvocation& i, Scratch& s) { i.AddObject(s.object); },
         [](ScriptingObjectPtr r, Scratch& s) { EXPECT_EQ(r, s.object); }},
        {"Struct", 6, "EchoStruct", [](ScriptingInvocation& i, Scratch& s) { i.AddStruct(&s.pair); },
         [](ScriptingObjectPtr r, Scratch&) {
             const Game::Pair pair = Unboxed<Game::Pair>(r);
             EXPECT_EQ(pair.a, 3);
             EXPECT_EQ(pair.b, 4);
         }},
        {"Array", 7, "EchoArray", [](ScriptingInvocation& i, Scratch& s) { i.AddArray(s.array); },
         [](ScriptingObjectPtr r, Scratch& s) { EXPECT_EQ(r, reinterpret_cast<ScriptingObjectPtr>(s.array)); }},
        {"Enum", 8, "EchoEnum", [](ScriptingInvocation& i, Scratch&) { i.AddEnum((int32_t)Game::Shade::Dark); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Unboxed<int32_t>(r), 7); }},
        {"Int64", 9, "EchoInt64", [](ScriptingInvocation& i, Scratch&) { i.AddInt64(-(1ll << 40)); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Unboxed<int64_t>(r), -(1ll << 40)); }},
        {"PointerValue", 10, "EchoPointer", [](ScriptingInvocation& i, Scratch&) { i.AddPointerValue(reinterpret_cast<void*>(0x1234)); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Unboxed<uintptr_t>(r), 0x1234u); }},
        {"OtherValue64", 11, "EchoUInt64",
         [](ScriptingInvocation& i, Scratch&) { AddRawValue(i, ScriptingInvocation::kArgumentOtherValue64, 0xFEDCBA9876543210ull); },
         [](ScriptingObjectPtr r, Scratch&) { EXPECT_EQ(Unboxed<uint64_t>(r), 0xFEDCBA9876543210ull); }},
        {"OutReference", 12, "EchoOut", [](ScriptingInvocation& i, Scratch& s) { i.AddOutReference(&s.outSlot); },
         [](ScriptingObjectPtr r, Scratch& s) {
             EXPECT_EQ(r, nullptr) << "no result";
             // The slot starts at 20, so finding 41 shows that the method wrote through the
             // caller's address.
             EXPECT_EQ(s.outSlot, 41) << "the method wrote the caller's slot";
         }},
    };

    class ArgumentKinds : public ::testing::TestWithParam<KindCase>
    {
    };
}

TEST_P(ArgumentKinds, ReachTheEchoingMethodAndCopyAlike)
{
    const KindCase& c = GetParam();
    // The braces set every pointer to null, so the stack holds no leftover references while the
    // objects below are being created.
    Scratch scratch = {};
    scratch.echo = ScriptingObjectNew(ManagedClassOf<Game::Echo>());
    scratch.object = ScriptingObjectNew(ManagedClassOf<Game::Constructed>());
    scratch.array = ScriptingArrayNew(ManagedClassOf<int32_t>(), 4, 3);
    scratch.pair = {3, 4};
    scratch.outSlot = 20;

    ScriptingInvocation invocation(scratch.echo, EchoMethod(c.method));
    // A misspelled method name in the table stops the case here, before its check would unbox a
    // null result.
    ASSERT_TRUE(invocation.method) << c.method;
    c.add(invocation, scratch);
    ASSERT_EQ(invocation.GetArgumentCount(), 1);
    EXPECT_EQ(invocation.argumentKinds[0], c.kind);
    ScriptingExceptionPtr exception = nullptr;
    // The same check runs for the first call and for the copy below, so both have to give the same
    // answer.
    c.check(invocation.Invoke(exception), scratch);
    EXPECT_EQ(exception, nullptr);

    // A copy calls the same way (kinds 3 and 11 only ever arrive so).
    scratch.outSlot = 20;
    const ScriptingInvocation copy(invocation);
    EXPECT_EQ(copy.argumentKinds[0], c.kind);
    // This is a copy of a copy, which shows that a copied invocation is itself a complete source.
    ScriptingInvocation again(copy);
    c.check(again.Invoke(exception), scratch);
}

// The label becomes part of the test's name, so labels must be unique and may contain only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Kinds, ArgumentKinds, ::testing::ValuesIn(kKindCases),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.label); });

TEST(ScriptingInvocation, AValueTypeTargetArrivesAsItsAddressLessTheHeader)
{
    Game::Pair pair = {3, 4};
    // The target is the address of a plain struct, not of a boxed object.
    ScriptingInvocation invocation(&pair, FindMethodByName(ManagedClassOf<Game::Pair>(), "Sum", 0, kSearchAnyMethod));
    ASSERT_TRUE(invocation.method);
    ScriptingExceptionPtr exception = nullptr;
    // The results fit a * 10 + b: 3 and 4 give 34. Once b is 9 the same invocation gives 39, so no
    // copy of the struct was taken when it was built.
    EXPECT_EQ(invocation.InvokeInt(exception), 34);
    pair.b = 9;
    EXPECT_EQ(invocation.InvokeInt(exception), 39) << "the method reads the caller's value itself";
}

TEST(ScriptingInvocation, TwoArgumentsAndTheConstructorsByName)
{
    ManagedManagerScope manager;
    // Loading is enough for the lookup by assembly name below; this test does not need the full
    // start.
    manager.Load();
    ScriptingObjectPtr echo = ScriptingObjectNew(ManagedClassOf<Game::Echo>());
    ScriptingExceptionPtr exception = nullptr;

    // The method is looked up in the class of the object, which also becomes the target.
    ScriptingInvocation byObject(echo, "Combine");
    byObject.AddInt(12);
    byObject.AddInt(34);
    // The result shows the order of the arguments: 12 * 1000 + 34 is 12034, while swapped ones
    // would give 34012.
    EXPECT_EQ(byObject.InvokeInt(exception), 12034);

    ScriptingInvocation byClass(ManagedClassOf<Game::Echo>(), "StaticTwice");
    byClass.AddInt(21);
    EXPECT_EQ(byClass.InvokeInt(exception), 42);

    ScriptingInvocation byName("Game.dll", "Game", "Echo", "StaticTwice");
    byName.AddInt(4);
    EXPECT_EQ(byName.InvokeInt(exception), 8);

    // A failed lookup is reported only by the method testing false. Calling it anyway gives null
    // and logs nothing, unlike the call with too few arguments in the next test, which logs an
    // entry.
    ScriptingInvocation missing("Game.dll", "Game", "Echo", "Missing");
    EXPECT_FALSE(missing.method);
    LogCapture log;
    EXPECT_EQ(missing.Invoke(exception), nullptr) << "a null method calls nothing";
    EXPECT_TRUE(log.entries.empty());
}

TEST(ScriptingInvocation, CheckedCallsNeedTheExactArgumentCount)
{
    // The typed reference stays in the test so that the object's own call counter can be read
    // after each attempt.
    Ref<Game::Echo> echo = New<Game::Echo>();
    ScriptingInvocation invocation(Obj(echo), EchoMethod("NoArguments"));
    invocation.AddInt(1);
    EXPECT_EQ(invocation.InvokeChecked(), nullptr);
    EXPECT_EQ(echo->m_Calls, 0) << "no call with one argument for none";
    // Clear removes the arguments but keeps the target and the method, so the same invocation now
    // passes the check and makes the first counted call.
    invocation.Clear();
    invocation.InvokeChecked();
    EXPECT_EQ(echo->m_Calls, 1);

    // An unchecked call with fewer arguments than parameters is refused too: the runtime
    // would read arguments nobody added.
    ScriptingInvocation tooFew(Obj(echo), EchoMethod("Combine"));
    tooFew.AddInt(1);
    LogCapture log;
    EXPECT_EQ(tooFew.Invoke(), nullptr);
    EXPECT_EQ(log.entries.size(), 1u);

    // Clamping drops what the method does not take.
    ScriptingInvocation tooMany(Obj(echo), EchoMethod("NoArguments"));
    tooMany.AddInt(1);
    tooMany.AddInt(2);
    // The return value is the count that remains: two arguments for a method without parameters
    // leave zero. The checked call below then goes through and raises the counter from 1 to 2.
    EXPECT_EQ(tooMany.ClampArgumentCount(), 0);
    EXPECT_EQ(tooMany.GetArgumentCount(), 0);
    tooMany.InvokeChecked();
    EXPECT_EQ(echo->m_Calls, 2);
}

TEST(ScriptingInvocation, TypedResultsAfterAThrowAreFalseAndZero)
{
    ManagedManagerScope manager;
    manager.Start();  // the exception texts come from the engine's helper
    ScriptingObjectPtr echo = ScriptingObjectNew(ManagedClassOf<Game::Echo>());
    LogCapture log;
    ScriptingInvocation throwsBool(echo, EchoMethod("ThrowsInsteadOfTrue"));
    ScriptingExceptionPtr exception = nullptr;
    // False and zero are also ordinary results, so a caller must look at the exception to tell a
    // throw from a real answer.
    EXPECT_FALSE(throwsBool.InvokeBoolean(exception));
    EXPECT_NE(exception, nullptr);
    ScriptingInvocation throwsInt(echo, EchoMethod("ThrowsInsteadOfSeven"));
    EXPECT_EQ(throwsInt.InvokeInt(exception), 0);
    EXPECT_NE(exception, nullptr);
    // One entry for each of the two throws.
    EXPECT_EQ(log.entries.size(), 2u);
}

TEST(ScriptingInvocation, ACopyKeepsItsValuesAndABooleanCopiesAsTrueOnlyFromOne)
{
    ScriptingObjectPtr echo = ScriptingObjectNew(ManagedClassOf<Game::Echo>());
    ScriptingInvocation original(echo, EchoMethod("EchoInt"));
    original.AddInt(5);
    ScriptingInvocation copy(original);
    EXPECT_EQ(copy.argumentPointers[0], &copy.argumentValues[0]) << "value kinds point at the copy's own slot";
    // Reusing the original overwrites its first slot with 9. Had the copy kept pointing there, it
    // would answer 9 instead of 5.
    original.Clear();
    original.AddInt(9);
    ScriptingExceptionPtr exception = nullptr;
    EXPECT_EQ(copy.InvokeInt(exception), 5);
    EXPECT_EQ(original.InvokeInt(exception), 9);

    ScriptingInvocation assigned(echo, EchoMethod("EchoBool"));
    // The left side was built for EchoBool. An answer of 9 is possible only if the method was
    // replaced along with the argument.
    assigned = original;
    EXPECT_EQ(assigned.InvokeInt(exception), 9) << "assignment copies method, target and arguments";
    assigned = assigned;  // self-assignment changes nothing
    EXPECT_EQ(assigned.InvokeInt(exception), 9);

    ScriptingInvocation flag(echo, EchoMethod("EchoBool"));
    flag.AddBoolean(true);
    // The slot is written directly, because AddBoolean takes a bool and could not store a 2.
    // Copying keeps only an exact 1 as true, so the 2 arrives as false in flagCopy and the 1 set
    // below arrives as true in trueCopy.
    flag.argumentValues[0] = 2;  // a byte that is no clean boolean
    ScriptingInvocation flagCopy(flag);
    EXPECT_FALSE(flagCopy.InvokeBoolean(exception));
    flag.argumentValues[0] = 1;
    ScriptingInvocation trueCopy(flag);
    EXPECT_TRUE(trueCopy.InvokeBoolean(exception));
}

TEST(ScriptingInvocation, AThrowLogsOneEntryUnlessLoggingIsCleared)
{
    ManagedManagerScope manager;
    manager.Start();  // the engine's helper writes the exception's text
    ScriptingObjectPtr echo = ScriptingObjectNew(ManagedClassOf<Game::Echo>());
    ScriptingExceptionPtr exception = nullptr;
    {
        // Each block has its own capture, so the entry logged here cannot count in the second
        // block, which expects none.
        LogCapture log;
        ScriptingInvocation invocation(echo, EchoMethod("ThrowsInsteadOfTrue"));
        invocation.logContext = 1234;
        EXPECT_EQ(invocation.Invoke(exception), nullptr);
        ASSERT_NE(exception, nullptr);
        EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(exception)), "InvalidOperationException");
        // Asserted, since the lines below read the first entry.
        ASSERT_EQ(log.entries.size(), 1u);
        // The logged text is the full class name with its namespace, a colon, a space and the
        // exception's message. The class name checked above has no namespace.
        EXPECT_EQ(log.entries[0].message, "System.InvalidOperationException: no true today");
        EXPECT_EQ(log.entries[0].logType, kLogTypeException);
    }
    {
        LogCapture log;
        ScriptingInvocation invocation(echo, EchoMethod("ThrowsInsteadOfTrue"));
        invocation.logExceptions = false;
        // The pointer still holds the exception of the first block. Clearing it makes the check
        // below prove that this call set it.
        exception = nullptr;
        EXPECT_EQ(invocation.Invoke(exception), nullptr);
        EXPECT_NE(exception, nullptr) << "the caller reports it itself";
        EXPECT_TRUE(log.entries.empty());
    }
}

TEST(ScriptingInvocation, AThirteenthArgumentIsDropped)
{
    // Built from a method alone, with no target. Nothing is called here, so it does not matter
    // that StaticTwice takes a single argument.
    ScriptingInvocation invocation(EchoMethod("StaticTwice"));
    for (int i = 0; i < ScriptingInvocation::kMaxArguments; ++i)
        invocation.AddInt(i);
    // Starts after the twelve accepted arguments, so the one entry belongs to the argument that
    // found no slot. The count stays at the maximum.
    LogCapture log;
    invocation.AddInt(99);
    EXPECT_EQ(invocation.GetArgumentCount(), ScriptingInvocation::kMaxArguments);
    EXPECT_EQ(log.entries.size(), 1u);
}

}  // namespace scripting_invocation_tests
