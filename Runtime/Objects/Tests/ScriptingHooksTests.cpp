// The scripting hooks table: without entries every call answers as a process without
// scripts; with entries the calls reach them.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"

namespace scripting_hooks_tests
{

namespace
{
    // The hooks table is one shared object that tests write to directly. Every test starts from a
    // default table with no entries, and the earlier table is put back afterwards.
    class ScriptingHooksTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // Saved by value: GetScriptingHooks() returns a reference to the live table, which the
            // next line overwrites.
            m_Saved = GetScriptingHooks();
            GetScriptingHooks() = ScriptingHooks();
        }
        void TearDown() override { GetScriptingHooks() = m_Saved; }

        ScriptingHooks m_Saved;
    };

    // Stand-ins: never dereferenced.
    Object* FakeObject(int i) { return reinterpret_cast<Object*>(static_cast<uintptr_t>(0x1000 * i)); }
    ScriptingClassPtr FakeClass(int i) { return reinterpret_cast<ScriptingClassPtr>(static_cast<uintptr_t>(0x2000 * i)); }
    // Name() below divides by this 0x3000 to get the number back, so the two must change together.
    ScriptingObjectPtr FakeManaged(int i) { return reinterpret_cast<ScriptingObjectPtr>(static_cast<uintptr_t>(0x3000 * i)); }

    std::string s_Raised;
    // Returns to its caller, so a test can carry on after a raise. Only the last message is kept,
    // as a copy, since the buffer it came from need not outlive the call.
    void RecordRaise(const char* message) { s_Raised = message; }
}

TEST_F(ScriptingHooksTest, WithoutEntriesNothingIsFoundOrRun)
{
    const ScriptingHooks& hooks = GetScriptingHooks();
    Object* behaviour = FakeObject(1);
    Object* script = FakeObject(2);
    ScriptingClassPtr klass = FakeClass(1);

    EXPECT_EQ(hooks.FindScriptForClass(klass), nullptr);
    EXPECT_EQ(hooks.FindScriptByClassName("Player"), nullptr);
    EXPECT_STREQ(hooks.ScriptGetName(script), "");
    EXPECT_STREQ(hooks.ScriptGetClassName(script), "");
    EXPECT_EQ(hooks.ScriptGetClass(script), nullptr);
    EXPECT_FALSE(hooks.ScriptIsEditorScript(script));
    EXPECT_EQ(hooks.ScriptGetStateCode(script), kScriptStateReady);

    EXPECT_STREQ(hooks.ClassGetName(klass), "");
    EXPECT_STREQ(hooks.ClassGetNamespace(klass), "");
    // Without an entry the check falls back to identity: a class counts as a subclass of itself,
    // two different classes are unrelated, and a pair of nulls is refused although the two are
    // equal.
    EXPECT_TRUE(hooks.ClassIsSubclassOf(klass, klass));
    EXPECT_FALSE(hooks.ClassIsSubclassOf(klass, FakeClass(2)));
    EXPECT_FALSE(hooks.ClassIsSubclassOf(nullptr, nullptr));
    EXPECT_EQ(hooks.ClassForTypeRecord(reinterpret_cast<const TypeRecord*>(script)), nullptr);
    EXPECT_EQ(hooks.ClassToTypeRecord(klass), nullptr);
    EXPECT_EQ(hooks.TypeToClass(FakeManaged(1)), nullptr);
    EXPECT_EQ(hooks.ObjectGetClass(FakeManaged(1)), nullptr);

    EXPECT_EQ(hooks.GetParentTypeDisallowingMultipleInclusion(klass), nullptr);
    dynamic_array<ScriptingClassPtr> required;
    hooks.GetRequiredComponents(klass, required);
    EXPECT_TRUE(required.empty());

    // These calls return nothing. They are here to show that an empty entry is skipped and not
    // called through a null pointer.
    hooks.SetBehaviourScript(behaviour, 7, script, klass);
    hooks.CopyScriptFrom(behaviour, behaviour);
    EXPECT_FALSE(hooks.IsDestroyStarted(behaviour));
    EXPECT_EQ(hooks.BehaviourGetScriptClass(behaviour), nullptr);
    // Filled beforehand to show that the output string is emptied and not just left as it was; the
    // string conversion at the end is checked in the same way.
    core::string name("stale");
    hooks.BehaviourGetScriptFullClassName(behaviour, name);
    EXPECT_TRUE(name.empty());
    EXPECT_EQ(hooks.BehaviourGetInstance(behaviour), nullptr);
    hooks.ManagedBehaviourPreUnload(behaviour);

    // With no entry there is no walk, and the null state is handed on to the next calls, which
    // must accept it. A caller can thus run the whole sequence from begin to end without testing
    // the result.
    ScriptingLivenessState* walk = hooks.LivenessBegin(klass, 64, [](ScriptingObjectPtr*, int, void*) {}, nullptr);
    EXPECT_EQ(walk, nullptr);
    hooks.LivenessFromObject(walk, FakeManaged(1));
    hooks.LivenessFromStatics(walk);
    hooks.LivenessEnd(walk);
    EXPECT_EQ(hooks.WrapperInstanceID(FakeManaged(1)), 0);
    EXPECT_EQ(hooks.GCHandleGetTarget(5), nullptr);
    EXPECT_EQ(hooks.GCHandleNew(FakeManaged(1), false), kScriptingGCHandleNone);
    hooks.GCHandleFree(5);
    hooks.SetCachedNativePointer(FakeManaged(1), behaviour);

    core::string text("stale");
    hooks.StringToCore(reinterpret_cast<ScriptingStringPtr>(FakeManaged(1)), text);
    EXPECT_TRUE(text.empty());
}

TEST_F(ScriptingHooksTest, EntriesAreReached)
{
    ScriptingHooks& hooks = GetScriptingHooks();
    // The cast makes the lambda return int, as the table passes the state code as a plain number.
    hooks.scriptGetStateCode = [](Object*) { return (int)kScriptStateInterface; };
    // Answers false even for a class and itself, so the check below fails if the identity fallback
    // is still consulted once an entry is set.
    hooks.classIsSubclassOf = [](ScriptingClassPtr, ScriptingClassPtr) { return false; };
    // Adds a null on purpose: the list reaches the caller unfiltered, so whoever reads required
    // components has to expect null entries.
    hooks.getRequiredComponents = [](ScriptingClassPtr klass, dynamic_array<ScriptingClassPtr>& out) {
        out.push_back(klass);
        out.push_back(nullptr);
    };
    hooks.behaviourGetScriptFullClassName = [](Object*, core::string& out) { out = "Game.Player"; };
    hooks.gcHandleGetTarget = [](ScriptingGCHandleValue handle) { return FakeManaged((int)handle); };

    EXPECT_EQ(hooks.ScriptGetStateCode(FakeObject(1)), kScriptStateInterface);
    EXPECT_FALSE(hooks.ClassIsSubclassOf(FakeClass(1), FakeClass(1)));
    dynamic_array<ScriptingClassPtr> required;
    hooks.GetRequiredComponents(FakeClass(3), required);
    ASSERT_EQ(required.size(), 2u);
    EXPECT_EQ(required[0], FakeClass(3));
    EXPECT_EQ(required[1], nullptr);
    core::string name;
    hooks.BehaviourGetScriptFullClassName(FakeObject(1), name);
    EXPECT_STREQ(name.c_str(), "Game.Player");
    EXPECT_EQ(hooks.GCHandleGetTarget(2), FakeManaged(2));
    EXPECT_EQ(hooks.GCHandleGetTarget(kScriptingGCHandleNone), nullptr);  // the empty handle holds nothing
}

// The table formats the text itself and hands the entry a finished string, which is why one plain
// function can serve as all three kinds of raise.
TEST_F(ScriptingHooksTest, RaisesFormatAndCutTheMessage)
{
    ScriptingHooks& hooks = GetScriptingHooks();
    hooks.raiseMorvaException = &RecordRaise;
    hooks.raiseNullReferenceException = &RecordRaise;

    hooks.RaiseMorvaException("Tag: %s is not defined.", "Boss");
    EXPECT_EQ(s_Raised, "Tag: Boss is not defined.");
    // 6000 characters exceed the message buffer. The text is cut at the end, not dropped: one byte
    // goes to the terminator, which leaves the maximum less one, and the start, "Tag: ", is
    // intact.
    const std::string longName(6000, 'x');
    hooks.RaiseMorvaException("Tag: %s is not defined.", longName.c_str());
    EXPECT_EQ(s_Raised.size(), (size_t)kScriptingRaiseMessageMaxBytes - 1);
    EXPECT_EQ(s_Raised.compare(0, 5, "Tag: "), 0);
    hooks.RaiseNullReferenceException("Tag: tag name is null.");
    EXPECT_EQ(s_Raised, "Tag: tag name is null.");
    hooks.raiseInvalidOperationException = &RecordRaise;
    hooks.RaiseInvalidOperationException("%s() cannot be used anymore.", "QueueSubstance");
    EXPECT_EQ(s_Raised, "QueueSubstance() cannot be used anymore.");

    // Without the entries the message is not lost: it is logged as an error.
    GetScriptingHooks() = ScriptingHooks();
    serializetest::LogCapture log;
    GetScriptingHooks().RaiseMorvaException("Tag: %s is not defined.", "Boss");
    GetScriptingHooks().RaiseNullReferenceException("Tag: tag name is null.");
    GetScriptingHooks().RaiseInvalidOperationException("%s() cannot be used anymore.", "QueueSubstance");
    // Fatal, since the entries are read by index below.
    ASSERT_EQ(log.entries.size(), 3u);
    EXPECT_EQ(log.entries[0].message, "Tag: Boss is not defined.");
    EXPECT_EQ(log.entries[0].logType, kLogTypeError);
    EXPECT_EQ(log.entries[1].message, "Tag: tag name is null.");
    EXPECT_EQ(log.entries[2].message, "QueueSubstance() cannot be used anymore.");
    EXPECT_EQ(log.entries[2].logType, kLogTypeError);
}

// [SECTION] The managed wrapper an engine object holds
namespace
{
    // What the bridge was asked: handles made and freed, native pointers written.
    struct WrapperCalls
    {
        std::string log;
        // Handles count up from 100, so the order in which they were made can be read from the
        // log: the first wrapper gets 100, the second 101.
        ScriptingGCHandleValue next = 100;
    };
    // The entries are lambdas without captures, so they find the test's record through this
    // pointer. The record must outlive the last hook call, including those made while the object
    // is being deleted.
    WrapperCalls* s_Calls;

    // Turns a FakeManaged() address back into its number: 0x6000 / 0x3000 is "2".
    std::string Name(ScriptingObjectPtr wrapper) { return std::to_string(reinterpret_cast<uintptr_t>(wrapper) / 0x3000); }

    void InstallWrapperHooks(WrapperCalls& calls)
    {
        s_Calls = &calls;
        ScriptingHooks& hooks = GetScriptingHooks();
        hooks.gcHandleNew = [](ScriptingObjectPtr object, bool weak) {
            s_Calls->log += "new(" + Name(object) + (weak ? ",weak) " : ",strong) ");
            return s_Calls->next++;
        };
        hooks.gcHandleFree = [](ScriptingGCHandleValue handle) { s_Calls->log += "free(" + std::to_string(handle) + ") "; };
        // Answers null for every handle, so a holder that still resolves to its wrapper must be
        // using the pointer it keeps itself.
        hooks.gcHandleGetTarget = [](ScriptingGCHandleValue) -> ScriptingObjectPtr { return nullptr; };
        hooks.setCachedNativePointer = [](ScriptingObjectPtr wrapper, void* native) {
            s_Calls->log += "pointer(" + Name(wrapper) + (native != nullptr ? ",object) " : ",null) ");
        };
    }
}

TEST_F(ScriptingHooksTest, AnObjectHoldsItsWrapperStronglyAndLetsItGoWhenDestroyed)
{
    WrapperCalls calls;
    InstallWrapperHooks(calls);
    ObjectsTestNamed* object = CreateTestObject<ObjectsTestNamed>();

    object->SetManagedWrapper(FakeManaged(1));
    EXPECT_EQ(calls.log, "pointer(1,object) new(1,strong) ") << "bound before it is published";
    const ScriptingGCHandle& holder = object->GetManagedWrapper();
    EXPECT_TRUE(holder.IsHeld());
    EXPECT_EQ(holder.handle, 100u);
    EXPECT_EQ(holder.kind, ScriptingGCHandle::kStrong);
    // The target entry answers null, so this result comes from the holder's own object field: a
    // strong handle is resolved without asking the bridge.
    EXPECT_EQ(holder.Resolve(), FakeManaged(1));

    calls.log.clear();
    // The old wrapper is released completely before the new one is bound: its native pointer is
    // nulled, handle 100 is freed, and only then is wrapper 2 pointed at the object and given
    // handle 101.
    object->SetManagedWrapper(FakeManaged(2));
    EXPECT_EQ(calls.log, "pointer(1,null) free(100) pointer(2,object) new(2,strong) ") << "the earlier wrapper is let go";

    calls.log.clear();
    // Deletion uses the same release order. The native pointer is nulled while the handle still
    // holds the wrapper, so the managed side is not left pointing at a deleted object.
    DeleteObjectInternal(object);
    EXPECT_EQ(calls.log, "pointer(2,null) free(101) ");
}

// No handle can be made without the entry, so setting a wrapper leaves the object as if none had
// been given, and the later null assignment and the deletion must cope with nothing being held.
TEST_F(ScriptingHooksTest, WithoutTheBridgeNoWrapperIsHeld)
{
    ObjectsTestNamed* object = CreateTestObject<ObjectsTestNamed>();
    object->SetManagedWrapper(FakeManaged(1));
    EXPECT_FALSE(object->GetManagedWrapper().IsHeld());
    EXPECT_EQ(object->GetManagedWrapper().Resolve(), nullptr);
    object->SetManagedWrapper(nullptr);
    DeleteObjectInternal(object);

    ScriptingGCHandle holder;
    // A failed Acquire() leaves kind and object empty as well as returning the empty handle. If
    // object were kept, Resolve() could hand out a wrapper that nothing holds.
    EXPECT_EQ(holder.Acquire(FakeManaged(1), ScriptingGCHandle::kStrong), kScriptingGCHandleNone);
    EXPECT_EQ(holder.kind, ScriptingGCHandle::kNone);
    EXPECT_EQ(holder.object, nullptr);
}

}  // namespace scripting_hooks_tests
