// The runtime access layer: string conversion (its buffer on the stack up to 499 units,
// in TempAlloc above), arrays, wrappers' native pointers and the null answers callers rely on.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Memory/TLSAllocator.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/UTF16String.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace scripting_api_tests
{

using namespace scripting_test;
using namespace quorax;

namespace
{
    // A managed string of count units: "a", "b", ... "z" repeating.
    Ref<QuoraxString> Letters(int count)
    {
        // The text is plain ASCII, so a string of count units is also count bytes of UTF-8.
        // Letters(n + 1) is Letters(n) plus one more letter, which the prefix comparison in the
        // length test depends on.
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (char)('a' + i % 26);
        return Str(text.c_str());
    }

    // Converts on a new engine thread, whose scratch stack nobody used yet, and reports how
    // much of that stack (TempAlloc) the conversion took at its peak.
    struct FreshThreadConversion
    {
        ScriptingStringPtr string;
        std::string text;
        size_t scratchPeak = 0;

        // Thread::Run takes a plain function and one pointer, so the entry is static and receives
        // the object itself as data.
        static void* Run(void* data)
        {
            FreshThreadConversion& self = *static_cast<FreshThreadConversion*>(data);
            StackAllocator* scratch = TLSAllocator<StackAllocator>::GetCurrentThreadAllocator();
            // The peak only grows while the thread lives, so the cost of the conversion is the
            // peak after it minus the peak before it. That is why each conversion needs its own
            // thread: on a used one, an earlier, higher peak would hide the new buffer.
            const size_t before = scratch != nullptr ? scratch->GetPeakUsedBytes() : 0;
            // The result is copied into a std::string, so the text outlives both the temporary
            // core::string and the thread that made it.
            self.text = ScriptingStringToCore(self.string).c_str();
            // Without an allocator on this thread the result is the largest size_t, which cannot
            // be mistaken for "took nothing".
            self.scratchPeak = scratch != nullptr ? scratch->GetPeakUsedBytes() - before : (size_t)-1;
            return nullptr;
        }

        void Convert(ScriptingStringPtr managed)
        {
            // The input is stored before the thread starts and the results are read after it has
            // ended, so the fields need no lock.
            string = managed;
            Thread thread;
            thread.SetName("ScriptingTest");
            // A failed assertion returns from Convert only, not from the test. The text then stays
            // empty and the caller's comparisons fail.
            ASSERT_TRUE(thread.Run(&Run, this));
            thread.WaitForExit(false);
        }
    };
}

TEST(ScriptingStringToCore, FiveHundredUnitsGiveTheSameTextAsFourHundredNinetyNineButUseTempAlloc)
{
    // Both references stay in scope until the end of the test, so the managed strings outlive the
    // threads that read them.
    Ref<QuoraxString> below = Letters(kScriptingStringStackUnits);
    Ref<QuoraxString> above = Letters(kScriptingStringStackUnits + 1);

    FreshThreadConversion onStack;
    onStack.Convert(reinterpret_cast<ScriptingStringPtr>(below.Get()));
    FreshThreadConversion onHeap;
    onHeap.Convert(reinterpret_cast<ScriptingStringPtr>(above.Get()));

    EXPECT_EQ(onStack.text, Utf8(below));
    EXPECT_EQ(onHeap.text, Utf8(above));
    // The longer text is the shorter one plus its last letter: index 499 gives 499 % 26 = 5, an
    // 'f'. Switching buffers must change nothing before it.
    EXPECT_EQ(onHeap.text.substr(0, onStack.text.size()), onStack.text);
    EXPECT_EQ(onStack.scratchPeak, 0u) << "499 units convert without TempAlloc";
    // The bound is four bytes for each unit, 4 * 500 = 2000, although these letters need only one
    // byte each. It measures the buffer taken, not the text written.
    EXPECT_GE(onHeap.scratchPeak, 4u * (kScriptingStringStackUnits + 1)) << "500 units take a TempAlloc buffer";
}

TEST(ScriptingStringToCore, NullEmptyAndSurrogatePairs)
{
    EXPECT_EQ(ScriptingStringToCore(nullptr), core::string(""));
    EXPECT_EQ(ScriptingStringToCore(nullptr).get_memory_label(), kMemString);

    // The two units make one code point: 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. Converted
    // separately, each half would take three bytes, six in all, instead of the four expected
    // below. The array has no terminator, so the length is passed explicitly.
    const char16_t pair[] = { 0xD83D, 0xDE00 };  // U+1F600
    Ref<QuoraxString> emoji(QuoraxStringNewUTF16(pair, 2));
    const core::string text = ScriptingStringToCore(reinterpret_cast<ScriptingStringPtr>(emoji.Get()));
    EXPECT_EQ(text, core::string("\xF0\x9F\x98\x80"));
    EXPECT_EQ(text.size(), 4u);

    // The filling form keeps the target's label.
    core::string target(kMemScriptManager);
    ScriptingStringToCoreString(SStr("caf\xC3\xA9"), target);
    EXPECT_EQ(target, core::string("caf\xC3\xA9"));
    EXPECT_EQ(target.get_memory_label(), kMemScriptManager);
    // A null string empties the target. The text of the previous call must not survive, or a
    // caller that reuses one string would read a stale value.
    ScriptingStringToCoreString(nullptr, target);
    EXPECT_TRUE(target.empty());
}

TEST(ScriptingStrings, NewForms)
{
    // Null gives null here, not an empty managed string, while the conversion the other way turns
    // null into an empty string.
    EXPECT_EQ(ScriptingStringNew(nullptr), nullptr);
    EXPECT_EQ(Text(ScriptingStringNewWithLength("abcdef", 3)), "abc");
    ScriptingStringPtr hello = SStr("hello");
    EXPECT_EQ(ScriptingStringGetLength(hello), 5);
    EXPECT_EQ(ScriptingStringGetChars(hello)[1], (uint16_t)'e');
    EXPECT_EQ(ScriptingStringGetLength(nullptr), 0);

    // The engine's UTF-16 holder over a managed string points at its units.
    UTF16String view(hello);
    EXPECT_FALSE(view.owns);
    EXPECT_EQ(view.length, 5);
    EXPECT_EQ(view.text, ScriptingStringGetChars(hello));
    // The typed null selects the constructor that takes a managed string.
    UTF16String none(static_cast<const ScriptingString*>(nullptr));
    EXPECT_EQ(none.text, nullptr);
    EXPECT_EQ(none.length, 0);
}

TEST(ScriptingArrays, LengthsAddressesAndElements)
{
    EXPECT_EQ(ScriptingArrayLength(nullptr), 0);

    ScriptingClassPtr int32Class = ManagedClassOf<int32_t>();
    ScriptingArrayPtr numbers = ScriptingArrayNew(int32Class, sizeof(int32_t), 4);
    ASSERT_NE(numbers, nullptr);
    EXPECT_EQ(ScriptingArrayLength(numbers), 4);
    // The elements start 32 bytes into the array object, and index 3 of four-byte elements adds
    // 12, so the address is 44 bytes from the object's start. The element size is the caller's to
    // pass and must match the array's class.
    EXPECT_EQ(static_cast<char*>(ScriptingArrayElementAddress(numbers, 4, 3)), reinterpret_cast<char*>(numbers) + 32 + 12);
    *static_cast<int32_t*>(ScriptingArrayElementAddress(numbers, 4, 2)) = 77;
    EXPECT_EQ(reinterpret_cast<quorax::Array<int32_t>*>(numbers)->at(2), 77);

    ScriptingClassPtr objectClass = ManagedClassOf<System::Object>();
    ScriptingArrayPtr objects = ScriptingArrayNew(objectClass, sizeof(void*), 2);
    ScriptingStringPtr element = SStr("element");
    // References are stored through the setter, while the integers above are written straight to
    // their address.
    ScriptingArraySetElement(objects, 1, reinterpret_cast<ScriptingObjectPtr>(element));
    EXPECT_EQ(ScriptingArrayGetElement(objects, 1), reinterpret_cast<ScriptingObjectPtr>(element));
    EXPECT_EQ(ScriptingArrayGetElement(objects, 0), nullptr);

    EXPECT_EQ(ScriptingObjectGetClass(reinterpret_cast<ScriptingObjectPtr>(numbers)), ScriptingArrayClassOf(int32Class, 1));
    EXPECT_EQ(ScriptingArrayClassOf(int32Class, 2), nullptr) << "one-dimensional arrays only";

    // The capture starts after the calls that should succeed, so the single entry counted below
    // belongs to the negative length. That length gives null and a log entry.
    LogCapture log;
    EXPECT_EQ(ScriptingArrayNew(int32Class, 4, -1), nullptr);
    EXPECT_EQ(log.entries.size(), 1u);
}

TEST(ScriptingObjects, NullAnswersOfClassesTypesAndMethods)
{
    EXPECT_EQ(ScriptingClassGetTypeObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingClassFromTypeObject(nullptr), nullptr);
    EXPECT_EQ(ScriptingObjectGetClass(nullptr), nullptr);
    ScriptingClassPtr echo = ManagedClassOf<Game::Echo>();
    EXPECT_EQ(ScriptingClassFromTypeObject(ScriptingClassGetTypeObject(echo)), echo);
    EXPECT_EQ(ScriptingClassFromType(ScriptingClassGetType(echo)), echo);

    dynamic_array<ScriptingMethod> methods(kMemTempAlloc);
    ScriptingClassGetMethods(echo, methods);
    // A default method tests false, so the assertion after the loop catches a name that was not
    // found.
    ScriptingMethod combine;
    for (ScriptingMethod method : methods)
        if (std::string(ScriptingMethodGetName(method)) == "Combine")
            combine = method;
    ASSERT_TRUE(combine);
    EXPECT_EQ(ScriptingMethodGetClass(combine), echo);
    EXPECT_TRUE(ScriptingMethodIsInstance(combine));
    // This one asserts because the lines below index the parameters: 1 is the last valid index,
    // and 2 must answer null instead of reading past the end.
    ASSERT_EQ(ScriptingMethodGetParameterCount(combine), 2);
    EXPECT_EQ(ScriptingTypeGetClassOrElementClass(ScriptingMethodGetParameterType(combine, 1)), ManagedClassOf<int32_t>());
    EXPECT_EQ(ScriptingMethodGetParameterType(combine, 2), nullptr) << "index = count";
    EXPECT_EQ(ScriptingTypeGetClassOrElementClass(ScriptingMethodGetReturnType(combine)), ManagedClassOf<int32_t>());
}

TEST(ScriptingObjects, BoxesAndValueClasses)
{
    const Game::Pair pair = { 3, 4 };
    ScriptingObjectPtr box = ScriptingValueBox(ManagedClassOf<Game::Pair>(), &pair);
    ASSERT_NE(box, nullptr);
    // The boxed value follows a header of 16 bytes. The box holds its own copy of pair.
    EXPECT_EQ(ScriptingObjectUnboxAddress(box), reinterpret_cast<char*>(box) + 16);
    EXPECT_EQ(static_cast<Game::Pair*>(ScriptingObjectUnboxAddress(box))->b, 4);
    EXPECT_TRUE(ScriptingClassIsValueType(ManagedClassOf<Game::Pair>()));
    // An array stores value types in place, so its element is as large as the struct. For a class
    // such as Echo each element is only a reference.
    EXPECT_EQ(ScriptingClassGetArrayElementSize(ManagedClassOf<Game::Pair>()), (uint32_t)sizeof(Game::Pair));
    EXPECT_EQ(ScriptingClassGetArrayElementSize(ManagedClassOf<Game::Echo>()), (uint32_t)sizeof(void*));
    EXPECT_TRUE(ScriptingClassIsEnum(ManagedClassOf<Game::Shade>()));
    EXPECT_EQ(ScriptingClassGetEnumBaseType(ManagedClassOf<Game::Shade>()), ManagedClassOf<int32_t>());
}

TEST(ScriptingWrappers, InstanceIDOfNullClearedAndBoundWrappers)
{
    // Zero is the one answer for a null wrapper, a wrapper never bound and a cleared one, so
    // callers cannot tell these apart by the ID.
    EXPECT_EQ(ScriptingWrapperGetInstanceID(nullptr), 0);
    ScriptingObjectPtr wrapper = ScriptingObjectNew(ManagedClassOf<ScriptingTestEngine::ScriptingTestWidget>());
    EXPECT_EQ(GetCachedNativePointer(wrapper), nullptr);
    EXPECT_EQ(ScriptingWrapperGetInstanceID(wrapper), 0) << "never bound";

    ScriptingTestWidget* widget = CreateTestObject<ScriptingTestWidget>();
    SetCachedNativePointer(wrapper, widget);
    EXPECT_EQ(GetCachedNativePointer(wrapper), widget);
    EXPECT_EQ(ScriptingWrapperGetInstanceID(wrapper), widget->GetInstanceID());
    // The pointer is cleared while the widget still exists, so the wrapper never refers to a
    // deleted object.
    SetCachedNativePointer(wrapper, nullptr);
    EXPECT_EQ(ScriptingWrapperGetInstanceID(wrapper), 0) << "cleared";
    DeleteObjectInternal(widget);
}

TEST(ScriptingThreads, AttachedThreads)
{
    EXPECT_TRUE(ScriptingThreadIsAttached());
    EXPECT_NE(ScriptingThreadCurrent(), nullptr);
    EXPECT_NE(ScriptingDomainGet(), nullptr);
    // Both flags start at the opposite of the expected value, so a worker that never wrote them
    // would fail the test.
    bool attachedBefore = true;
    bool attachedAfter = false;
    std::thread worker([&] {
        attachedBefore = ScriptingThreadIsAttached();
        // A thread the runtime does not know attaches to the domain first, and the pointer it gets
        // back is what it must detach with before it ends.
        ScriptingThreadPtr thread = ScriptingThreadAttach(ScriptingDomainGet());
        attachedAfter = ScriptingThreadIsAttached();
        ScriptingThreadDetach(thread);
    });
    // The join comes before the flags are read, which makes the worker's writes visible here.
    worker.join();
    EXPECT_FALSE(attachedBefore);
    EXPECT_TRUE(attachedAfter);
}

}  // namespace scripting_api_tests
