// The conventions every internal call follows, through small bindings of the test's own,
// registered and called from managed stubs as the engine API calls its bindings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/Quorax/QuoraxInternalCall.h"
#include "Runtime/Core/Memory/StackAllocator.h"
#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Scripting/Bindings/BindingConventions.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace binding_conventions_tests
{

using namespace scripting_test;
using namespace quorax;
using quorax_test::RaisedMessage;

namespace BindingTest
{
    // A pointer wrapper: its first field owns a native Settings.
    class Handle : public System::Object
    {
        QUORAX_CLASS(Handle, "MorvaEngine", "BindingTestHandle", System::Object)
    public:
        // The tests point this at a Settings on their own stack, or leave it null to stand for a
        // freed object. The handle never deletes it.
        void* m_Ptr;
    };
}

QUORAX_REGISTER(BindingTest::Handle, "Game.dll") { QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE); }

namespace
{
    // The flag is an int32_t and not a bool so that a test can see the exact number a binding
    // stored, for example 1 and not 2.
    struct Settings
    {
        int32_t flag;
        std::string name;
    };

    // The counting bindings raise it after their receiver has been converted, so a count of 0
    // after a failed call shows that the binding stopped before doing its work.
    int s_EngineCalls = 0;
    // The binding that sets this ends by raising and cannot return a value, so the figure measured
    // during the call is passed out through a static.
    size_t s_ScratchInCall = 0;

    // A thread without a scratch allocator counts as using 0 bytes, so readings taken before and
    // after a call can be compared either way.
    size_t ScratchUsed()
    {
        StackAllocator* scratch = TLSAllocator<StackAllocator>::GetCurrentThreadAllocator();
        return scratch != nullptr ? scratch->GetUsedBytes() : 0;
    }

    // [SECTION] The test's bindings
    int32_t Widget_GetInstanceID(ScriptingObjectPtr self)
    {
        // Raises for a null or destroyed receiver, so the counter and the use of the widget below
        // are not reached.
        ScriptingTestWidget* widget = ScriptingObjectToNative<ScriptingTestWidget>(self);
        ++s_EngineCalls;
        return widget->GetInstanceID();
    }

    // The instance ID of an optional object, -1 for none.
    int32_t Widget_AssignOptional(ScriptingObjectPtr self, ScriptingObjectPtr other)
    {
        // The result is dropped: the call is there for its check, which raises on a bad receiver
        // before the optional argument is looked at.
        ScriptingObjectToNative<ScriptingTestWidget>(self);
        // The optional conversion answers null for a null or destroyed wrapper instead of raising,
        // and the binding turns that into -1.
        ScriptingTestWidget* assigned = ScriptingOptionalObjectToNative<ScriptingTestWidget>(other);
        ++s_EngineCalls;
        return assigned != nullptr ? assigned->GetInstanceID() : -1;
    }

    void Handle_set_flag(ScriptingObjectPtr self, ScriptingBool value)
    {
        Settings* settings = ScriptingPointerWrapperToNative<Settings>(self);
        ++s_EngineCalls;
        // The conversion reduces any non-zero value to 1, so 256 is stored as 1.
        settings->flag = ScriptingBoolToNative(value);
    }

    ScriptingBool Handle_get_flag(ScriptingObjectPtr self)
    {
        return ScriptingBoolFromNative(ScriptingPointerWrapperToNative<Settings>(self)->flag != 0);
    }

    void Handle_set_name(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        // The second argument replaces the default text "GetRef" in the exception raised for a
        // null native pointer.
        Settings* settings = ScriptingPointerWrapperToNative<Settings>(self, "Handle has already been destroyed");
        ScriptingStringArgument name(value);
        ++s_EngineCalls;
        // The characters belong to the holder, which ends with this function, so they are copied
        // here. The length is passed along, so the copy does not depend on finding the terminator.
        settings->name.assign(name.c_str(), name.size());
    }

    // Converts its argument, then finds it unacceptable.
    void Widget_RenameOrRaise(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        ScriptingObjectToNative<ScriptingTestWidget>(self);
        ScriptingStringArgument name(value);
        // Measured while the holder is alive: a long text occupies temporary memory at this point
        // and must have released it once the exception has left the function.
        s_ScratchInCall = ScratchUsed();
        // "%.8s" cuts the name after 8 bytes while the size counts all of it: 600 letters z give
        // "zzzzzzzz..." and 600 bytes.
        RaiseArgumentException("The name '%.8s...' (%zu bytes) is not allowed", name.c_str(), name.size());
    }

    // Fills the list with 100, 101 and so on; a count of 3 gives 100, 101, 102. Plain values are
    // passed with their element size, whereas the references in Names_Fill are passed without one.
    void Numbers_Fill(ScriptingObjectPtr list, int32_t count)
    {
        std::vector<int32_t> values;
        for (int32_t i = 0; i < count; ++i)
            values.push_back(100 + i);
        FillResultsList(list, ManagedClassOf<int32_t>(), sizeof(int32_t), values.data(), count);
    }

    void Names_Fill(ScriptingObjectPtr list, int32_t count)
    {
        std::vector<ScriptingObjectPtr> names;
        for (int32_t i = 0; i < count; ++i)
            names.push_back(reinterpret_cast<ScriptingObjectPtr>(SStr(("name" + std::to_string(i)).c_str())));
        FillResultsList(list, ManagedClassOf<System::String>(), names.data(), count);
    }

    int32_t Numbers_FillArray(ScriptingArrayPtr array, int32_t count)
    {
        // A negative count gives an empty vector; cast directly to size_t it would ask for an
        // enormous one.
        std::vector<int32_t> values(count > 0 ? (size_t)count : 0u, 7);
        return FillCallerArray(array, sizeof(int32_t), values.data(), count, "Passed in array is to small");
    }

    // [SECTION] The managed stubs
    int32_t CallGetInstanceID(ScriptingObjectPtr self)
    {
        // The stub asks for the name with its parameter list, but the fixture registers it without
        // one, so the lookup has to match the two forms.
        return QUORAX_ICALL("MorvaEngine.BindingTest::GetInstanceID()", int32_t (*)(ScriptingObjectPtr))(self);
    }
    int32_t CallAssignOptional(ScriptingObjectPtr self, ScriptingObjectPtr other)
    {
        return QUORAX_ICALL("MorvaEngine.BindingTest::AssignOptional(MorvaEngine.Object)", int32_t (*)(ScriptingObjectPtr, ScriptingObjectPtr))(
            self, other);
    }
    void CallSetFlag(ScriptingObjectPtr self, int32_t value)
    {
        // The stub passes a full int32_t where the binding declares a ScriptingBool, so values
        // such as 2, -1 and 256 reach the binding just as the test gives them.
        QUORAX_ICALL("MorvaEngine.BindingTestHandle::set_flag(System.Boolean)", void (*)(ScriptingObjectPtr, int32_t))(self, value);
    }
    void CallSetName(ScriptingObjectPtr self, ScriptingStringPtr value)
    {
        QUORAX_ICALL("MorvaEngine.BindingTestHandle::set_name(System.String)", void (*)(ScriptingObjectPtr, ScriptingStringPtr))(self, value);
    }

    // Gives each test a running managed side and one live widget with its wrapper. The manager
    // scope is a member, so it is destroyed after TearDown, and the widget is deleted while the
    // managed side is still up.
    class BindingConventions : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            RegisterInternalCall("MorvaEngine.BindingTest::GetInstanceID", reinterpret_cast<const void*>(&Widget_GetInstanceID));
            RegisterInternalCall("MorvaEngine.BindingTest::AssignOptional", reinterpret_cast<const void*>(&Widget_AssignOptional));
            RegisterInternalCall("MorvaEngine.BindingTestHandle::set_flag", reinterpret_cast<const void*>(&Handle_set_flag));
            RegisterInternalCall("MorvaEngine.BindingTestHandle::set_name", reinterpret_cast<const void*>(&Handle_set_name));
            // The counter is a static and keeps its value from one test to the next, so it has to
            // be reset for the exact counts to hold.
            s_EngineCalls = 0;
            m_Manager.Start();
            m_Widget = CreateTestObject<ScriptingTestWidget>();
            m_Wrapper = GetOrCreateManagedWrapper(m_Widget);
        }
        void TearDown() override
        {
            // The pointer is null if SetUp did not get as far as creating the widget.
            if (m_Widget != nullptr)
                DeleteObjectInternal(m_Widget);
        }

        // A wrapper whose engine object is gone.
        ScriptingObjectPtr DestroyedWrapper()
        {
            ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
            // The wrapper has to be made while the widget is alive. Deleting the widget then
            // clears the native pointer, but the managed object stays usable as an argument.
            ScriptingObjectPtr wrapper = GetOrCreateManagedWrapper(widget);
            DeleteObjectInternal(widget);
            EXPECT_EQ(GetCachedNativePointer(wrapper), nullptr);
            return wrapper;
        }

        // The handle borrows the settings, so they must outlive its use. Passing null gives a
        // handle that looks freed.
        Ref<BindingTest::Handle> NewHandle(Settings* settings)
        {
            Ref<BindingTest::Handle> handle = New<BindingTest::Handle>();
            handle->m_Ptr = settings;
            return handle;
        }

        ManagedManagerScope m_Manager;
        ScriptingTestWidget* m_Widget = nullptr;
        ScriptingObjectPtr m_Wrapper = nullptr;
    };
}

// [SECTION] Receivers and object arguments
TEST_F(BindingConventions, ALiveReceiverReachesTheEngineObject)
{
    EXPECT_EQ(CallGetInstanceID(m_Wrapper), m_Widget->GetInstanceID());
    EXPECT_EQ(s_EngineCalls, 1);
}

TEST_F(BindingConventions, ANullOrDestroyedReceiverRaisesWithAnEmptyMessageAndCallsNothing)
{
    ScriptingObjectPtr destroyed = DestroyedWrapper();
    for (ScriptingObjectPtr receiver : { ScriptingObjectPtr(nullptr), destroyed })
    {
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CallGetInstanceID(receiver); }), "");
        // The second argument is valid here, so the exception can come only from the receiver.
        EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CallAssignOptional(receiver, m_Wrapper); }), "");
    }
    // Four calls have raised by now, and none of them got past the check of its receiver.
    EXPECT_EQ(s_EngineCalls, 0);
}

TEST_F(BindingConventions, AnOptionalArgumentThatIsNullOrDestroyedPassesNone)
{
    EXPECT_EQ(CallAssignOptional(m_Wrapper, m_Wrapper), m_Widget->GetInstanceID());
    EXPECT_EQ(CallAssignOptional(m_Wrapper, nullptr), -1);
    EXPECT_EQ(CallAssignOptional(m_Wrapper, DestroyedWrapper()), -1);
    // A missing optional argument is not an error: the two calls that answered -1 ran to the end
    // like the first one.
    EXPECT_EQ(s_EngineCalls, 3);
}

TEST_F(BindingConventions, InstanceIDArgumentsAreZeroForNullAndDestroyedObjects)
{
    // The helper is called directly and not through a stub. It answers 0 for a bad wrapper where a
    // receiver check would raise.
    EXPECT_EQ(ScriptingWrapperGetInstanceID(m_Wrapper), m_Widget->GetInstanceID());
    EXPECT_EQ(ScriptingWrapperGetInstanceID(nullptr), 0);
    EXPECT_EQ(ScriptingWrapperGetInstanceID(DestroyedWrapper()), 0);
}

TEST_F(BindingConventions, AFreedPointerWrapperRaisesGetRefOrTheClassesOwnText)
{
    Ref<BindingTest::Handle> freed = NewHandle(nullptr);
    ScriptingObjectPtr handle = Obj(freed);
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CallSetFlag(handle, 1); }), "GetRef");
    // A null handle raises the same text as a handle whose native pointer is null, so the text
    // does not tell the two apart.
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CallSetFlag(nullptr, 1); }), "GetRef");
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { CallSetName(handle, SStr("x")); }), "Handle has already been destroyed");
    EXPECT_EQ(s_EngineCalls, 0);
}

TEST_F(BindingConventions, ScriptingNullCheckRaisesNullWithItsOwnText)
{
    // A null array is refused with a text of its own and not with the "too short" message that the
    // binding supplies.
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { Numbers_FillArray(nullptr, 1); }), "(null)");
}

// [SECTION] Booleans and strings
struct BooleanCase
{
    // The number the stub sends, next to the one that must end up in Settings and come back from
    // the getter.
    int32_t managed;
    int32_t stored;
};

class BindingBooleans : public BindingConventions, public ::testing::WithParamInterface<BooleanCase> {};

TEST_P(BindingBooleans, AnyNonZeroValueIsStoredAsOne)
{
    // The flag starts at 5, a value no case expects, so a setter that did nothing would fail even
    // in the 0 case.
    Settings settings{ 5, "" };
    Ref<BindingTest::Handle> handle = NewHandle(&settings);
    CallSetFlag(Obj(handle), GetParam().managed);
    EXPECT_EQ(settings.flag, GetParam().stored);
    EXPECT_EQ(Handle_get_flag(Obj(handle)), GetParam().stored);
}

// 256 is the telling case: its lowest byte is 0, so a conversion that looked at that byte alone
// would store 0.
INSTANTIATE_TEST_SUITE_P(Values, BindingBooleans,
                         ::testing::Values(BooleanCase{ 0, 0 }, BooleanCase{ 1, 1 }, BooleanCase{ 2, 1 }, BooleanCase{ -1, 1 },
                                           BooleanCase{ 256, 1 }));

TEST_F(BindingConventions, StringArgumentsArriveAsUtf8AndNullAsEmpty)
{
    // The name starts out non-empty, so the null argument has to clear it actively and cannot pass
    // by leaving it alone.
    Settings settings{ 0, "before" };
    Ref<BindingTest::Handle> handle = NewHandle(&settings);
    CallSetName(Obj(handle), nullptr);
    EXPECT_EQ(settings.name, "");
    // Mixes ASCII with two-byte and three-byte UTF-8 sequences, so the text has to survive the way
    // into a managed string and back.
    CallSetName(Obj(handle), SStr("d\xC3\xA9j\xC3\xA0 \xE4\xB8\xAD"));
    EXPECT_EQ(settings.name, "d\xC3\xA9j\xC3\xA0 \xE4\xB8\xAD");
    // Past the holder's own buffer: the text comes from a temporary allocation.
    const std::string longText(3 * kScriptingStringStackUnits, 'q');
    CallSetName(Obj(handle), SStr(longText.c_str()));
    EXPECT_EQ(settings.name, longText);
}

TEST_F(BindingConventions, AStringHolderAtTheStackLimitNeedsNoAllocation)
{
    // The baseline is taken before the holder exists, so any allocation the holder makes would
    // show as a difference.
    const size_t before = ScratchUsed();
    // 499 units of three UTF-8 bytes each: the holder's buffer exactly.
    std::string text;
    // Each repeat adds one string unit but three bytes, so 499 units become 1497 bytes. A buffer
    // sized by units alone would be too small.
    for (int i = 0; i < kScriptingStringStackUnits; ++i)
        text += "\xE4\xB8\xAD";
    ScriptingStringArgument argument(SStr(text.c_str()));
    EXPECT_EQ(ScratchUsed(), before);
    EXPECT_EQ(std::string(argument.c_str(), argument.size()), text);
    // The terminator has to fit as well, even when the text fills the buffer to its limit.
    EXPECT_EQ(argument.c_str()[argument.size()], '\0');
}

TEST_F(BindingConventions, ALongStringArgumentIsFreedWhenTheBindingRaises)
{
    // 600 units lie above the holder's limit of 499, so the text is forced into temporary memory.
    const std::string longText(600, 'z');
    const size_t before = ScratchUsed();
    // Repeating the call shows that nothing piles up: each round must return to the same baseline,
    // not just the first.
    for (int round = 0; round < 3; ++round)
    {
        // Reset so that the figure of the previous round cannot satisfy the check if the binding
        // fails to measure.
        s_ScratchInCall = 0;
        const std::string message = RaisedMessage<System::ArgumentException>([&] { Widget_RenameOrRaise(m_Wrapper, SStr(longText.c_str())); });
        EXPECT_EQ(message, "The name 'zzzzzzzz...' (600 bytes) is not allowed");
        EXPECT_GT(s_ScratchInCall, before) << "the text sat in temporary memory during the call";
        EXPECT_EQ(ScratchUsed(), before) << "round " << round;
    }
}

// [SECTION] Results lists
namespace
{
    using IntList = System::Collections::Generic::List<int32_t>;

    // Mirrors the start of the managed list's memory to reach its backing array and version, which
    // the tests compare directly. The order and size of the fields must match the real list
    // exactly, or the checks read the wrong memory.
    struct ListLayout
    {
        void* header[2];
        QuoraxArray* items;
        int32_t count;
        int32_t version;
    };
    // Returns a view of the live object and not a copy, so calling it again after a fill shows the
    // new values. Tests that need the old ones save them first.
    const ListLayout& LayoutOf(const Ref<IntList>& list) { return *reinterpret_cast<const ListLayout*>(list.GetObject()); }
}

TEST_F(BindingConventions, ANullResultsListRaises)
{
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([] { Numbers_Fill(nullptr, 2); }), "The results list cannot be null");
}

TEST_F(BindingConventions, AShortBackingArrayIsReplacedByOneOfExactlyTheCount)
{
    Ref<IntList> list = New<IntList>();
    list->Add(1);  // capacity 4
    // Kept for comparing addresses and never dereferenced, since the list stops using this array
    // once it is replaced.
    const QuoraxArray* old = LayoutOf(list).items;
    const int32_t version = LayoutOf(list).version;
    Numbers_Fill(Obj(list), 6);
    EXPECT_NE(LayoutOf(list).items, old);
    // Six elements do not fit into four, and the new array holds exactly 6 instead of the 8 that
    // doubling would give.
    EXPECT_EQ(list->get_Capacity(), 6);
    EXPECT_EQ(list->get_Count(), 6);
    // One fill counts as one change, however many elements it writes. An enumerator opened on the
    // list before the fill can notice it by this number.
    EXPECT_EQ(LayoutOf(list).version, version + 1);
    for (int32_t i = 0; i < 6; ++i)
        EXPECT_EQ(list->get_Item(i), 100 + i);
}

TEST_F(BindingConventions, ALongBackingArrayIsKeptAndElementsPastTheCountAreUntouched)
{
    Ref<IntList> list = New<IntList>();
    // Stores -1 to -8, so a slot left alone can be told from the filled values, which start at
    // 100.
    for (int32_t i = 0; i < 8; ++i)
        list->Add(-1 - i);
    const QuoraxArray* kept = LayoutOf(list).items;
    const int32_t version = LayoutOf(list).version;
    Numbers_Fill(Obj(list), 3);
    EXPECT_EQ(LayoutOf(list).items, kept);
    EXPECT_EQ(list->get_Count(), 3);
    EXPECT_EQ(LayoutOf(list).version, version + 1);
    // The elements start 32 bytes into the array object, after its header. The raw memory is read
    // because the list itself now gives access to three elements.
    const int32_t* items = reinterpret_cast<const int32_t*>(reinterpret_cast<const char*>(kept) + 32);
    // The fill of 3 overwrites the first three slots, while slots 3 to 7 keep -4 to -8.
    EXPECT_EQ(std::vector<int32_t>(items, items + 8), (std::vector<int32_t>{ 100, 101, 102, -4, -5, -6, -7, -8 }));
    // A second fill of the same list makes no new array either.
    Numbers_Fill(Obj(list), 0);
    EXPECT_EQ(LayoutOf(list).items, kept);
    EXPECT_EQ(list->get_Count(), 0);
    // The fill with a count of 0 copies nothing but still raises the version, since the list's
    // count changed.
    EXPECT_EQ(LayoutOf(list).version, version + 2);
}

TEST_F(BindingConventions, ReferenceResultsAreStoredOneByOne)
{
    Ref<System::Collections::Generic::List<Ref<System::String>>> names = New<System::Collections::Generic::List<Ref<System::String>>>();
    Names_Fill(Obj(names), 5);
    ASSERT_EQ(names->get_Count(), 5);
    // The first and last names are compared, so a fill that repeated one reference or shifted them
    // would be noticed.
    EXPECT_EQ(Utf8(names->get_Item(0)), "name0");
    EXPECT_EQ(Utf8(names->get_Item(4)), "name4");
}

TEST_F(BindingConventions, ACallerArrayIsFilledWhenLongEnoughAndLeftAloneOtherwise)
{
    Ref<Array<int32_t>> exact = Array<int32_t>::New(3);
    EXPECT_EQ(Numbers_FillArray(reinterpret_cast<ScriptingArrayPtr>(exact.GetObject()), 3), 3);
    EXPECT_EQ(exact->at(2), 7);

    Ref<Array<int32_t>> longer = Array<int32_t>::New(4);
    // A marker just past the count: it has to survive the fill of three elements.
    longer->at(3) = 42;
    EXPECT_EQ(Numbers_FillArray(reinterpret_cast<ScriptingArrayPtr>(longer.GetObject()), 3), 3);
    EXPECT_EQ(longer->at(0), 7);
    EXPECT_EQ(longer->at(3), 42);

    Ref<Array<int32_t>> shorter = Array<int32_t>::New(2);
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { Numbers_FillArray(reinterpret_cast<ScriptingArrayPtr>(shorter.GetObject()), 3); }),
              "Passed in array is to small");
    // Still 0, as in a new array, so the length is checked before anything is written and a short
    // array is not partly filled.
    EXPECT_EQ(shorter->at(0), 0);
}

}  // namespace binding_conventions_tests
