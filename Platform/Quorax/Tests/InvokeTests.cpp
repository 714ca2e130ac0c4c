// QuoraxRuntimeInvoke: static, instance and value-type targets, argument kinds, boxed
// results, exceptions caught into the out-slot, method records.
#include <stdexcept>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace invoke_tests
{

using namespace quorax_test;

namespace
{
    struct Point
    {
        QUORAX_STRUCT(Point, "QuoraxTests", "Point")
        int32_t x;
        int32_t y;
        // Changes the value in place and returns the new x, so a test can tell a call on the
        // caller's own value from one on a copy.
        int32_t Move(int32_t by)
        {
            x += by;
            return x;
        }
    };

    class Calculator : public System::Object
    {
        QUORAX_CLASS(Calculator, "QuoraxTests", "Calculator", System::Object)

    public:
        static int32_t Add(int32_t a, int32_t b) { return a + b; }
        virtual int32_t Scale(int32_t value) { return value * m_Factor; }
        void Nothing() {}
        static void Fill(int32_t& out, Ref<QuoraxString>& text, Point where)
        {
            // Packs both fields into one number, so swapped or shifted fields show: {3, 4} gives
            // 304.
            out = where.x * 100 + where.y;
            text = QUORAX_STR("filled");
        }
        static Ref<QuoraxString> Describe(Ref<System::Object> o, bool flag, double d, const Point& p)
        {
            // Gives null as soon as one of the values arrived wrong, so a correct text vouches for
            // all four arguments at once.
            return flag && d == 0.5 && p.y == 2 ? o->ToString() : Ref<QuoraxString>();
        }
        static Point Mirror(Point p) { return Point{ p.y, p.x }; }
        static void Fails() { Throw(New<System::ArgumentException>(Str("bad argument"))); }
        // Throws a plain C++ exception, not a managed one, to exercise the conversion in the
        // invoke.
        static int32_t Native() { throw std::runtime_error("native failure"); }

        int32_t m_Factor;
    };

    class DoubleCalculator : public Calculator
    {
        QUORAX_CLASS(DoubleCalculator, "QuoraxTests", "DoubleCalculator", Calculator)

    public:
        // The qualified call runs the base version without dispatching again; an unqualified one
        // would recurse without end.
        int32_t Scale(int32_t value) override { return 2 * Calculator::Scale(value); }
    };

    class Initialised : public System::Object
    {
        QUORAX_CLASS(Initialised, "QuoraxTests", "Initialised", System::Object)
        QUORAX_CCTOR(Initialised)

    public:
        static int32_t get_Value() { return s_Value; }  // reads without TypeInit: the invoke must have run it
        // Zero until StaticConstructor runs, so an invoke that skipped it would return 0 and not
        // 1234.
        static inline int32_t s_Value;
    };
    void Initialised::StaticConstructor() { s_Value = 1234; }

    constexpr MethodInfo kAdd = MakeMethod<Calculator, &Calculator::Add>("Add");
    // Taken from the base class's member. DoubleCalculator has no record of its own, so its
    // override is reached only if the invoke dispatches on the target.
    constexpr MethodInfo kScale = MakeMethod<Calculator, &Calculator::Scale>("Scale");
    constexpr MethodInfo kNothing = MakeMethod<Calculator, &Calculator::Nothing>("Nothing");
    constexpr MethodInfo kFill = MakeMethod<Calculator, &Calculator::Fill>("Fill");
    constexpr MethodInfo kDescribe = MakeMethod<Calculator, &Calculator::Describe>("Describe");
    constexpr MethodInfo kMirror = MakeMethod<Calculator, &Calculator::Mirror>("Mirror");
    constexpr MethodInfo kFails = MakeMethod<Calculator, &Calculator::Fails>("Fails");
    constexpr MethodInfo kNative = MakeMethod<Calculator, &Calculator::Native>("Native");
    constexpr MethodInfo kMove = MakeMethod<Point, &Point::Move>("Move");
    constexpr MethodInfo kInitialisedValue = MakeMethod<Initialised, &Initialised::get_Value>("get_Value");

    // Invokes and expects no exception.
    QuoraxObject* Call(const MethodInfo& method, void* target, void** arguments)
    {
        // Starts as a non-null marker, so the check below passes only if the invoke itself writes
        // null into the slot on success. The marker is compared and not dereferenced.
        QuoraxObject* exception = reinterpret_cast<QuoraxObject*>(1);
        QuoraxObject* result = QuoraxRuntimeInvoke(&method, target, arguments, &exception);
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ(exception, nullptr);
        return result;
    }
}

TEST(QuoraxInvoke, StaticMethodResultComesBackAsABoxedInt32)
{
    int32_t a = 40, b = 2;
    // Value arguments are passed as the addresses of the values, in parameter order.
    void* arguments[] = { &a, &b };
    QuoraxObject* result = Call(kAdd, nullptr, arguments);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(FullName(QuoraxObjectGetClass(result)), "System.Int32");
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(result)), 42);
}

TEST(QuoraxInvoke, InstanceMethodsDispatchVirtually)
{
    Ref<Calculator> plain = New<Calculator>();
    plain->m_Factor = 3;
    Ref<DoubleCalculator> doubled = New<DoubleCalculator>();
    doubled->m_Factor = 3;
    int32_t value = 5;
    void* arguments[] = { &value };
    // 5 * 3 gives 15 here. The same record on the derived object below gives 2 * 5 * 3 = 30.
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(Call(kScale, plain.Get(), arguments))), 15);
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(Call(kScale, doubled.Get(), arguments))), 30);
    EXPECT_EQ(Call(kNothing, plain.Get(), nullptr), nullptr) << "void gives null";

    QuoraxObject* exception = nullptr;
    // Invoked directly and not through Call, which would fail the test on any exception.
    EXPECT_EQ(QuoraxRuntimeInvoke(&kScale, nullptr, arguments, &exception), nullptr);
    EXPECT_EQ(FullName(QuoraxObjectGetClass(exception)), "System.NullReferenceException") << "instance call without target";
}

TEST(QuoraxInvoke, ValueTypeTargetArrivesAsItsAddressLess16)
{
    Point point{ 10, 20 };
    int32_t by = 7;
    void* arguments[] = { &by };
    // The invoke expects the value 16 bytes behind the target, where a box keeps its contents. The
    // result is no real object, so it must go nowhere but into the invoke. The subtraction is done
    // on an integer because pointer arithmetic may not leave the object.
    void* target = reinterpret_cast<void*>(reinterpret_cast<uintptr_t>(&point) - 16);
    QuoraxObject* result = Call(kMove, target, arguments);
    EXPECT_EQ(point.x, 17) << "the method ran on the caller's value itself";
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(result)), 17);

    Ref<System::Object> boxed = Box(Point{ 1, 2 });
    Call(kMove, boxed.Get(), arguments);  // a box is the same shape
    // The box holds its own copy of the Point, and the method changed that copy: 1 + 7 = 8.
    EXPECT_EQ(Unbox<Point>(boxed).x, 8);
}

TEST(QuoraxInvoke, ArgumentsArriveAsValueAddressesObjectsAndOutSlots)
{
    int32_t out = 0;
    Ref<QuoraxString> text;
    Point where{ 3, 4 };
    // By-ref parameters take the address of the caller's variable. For the string that is the
    // address of the Ref itself, so Fill can replace what it refers to.
    void* fill[] = { &out, &text, &where };
    EXPECT_EQ(Call(kFill, nullptr, fill), nullptr);
    EXPECT_EQ(out, 304);
    EXPECT_EQ(Utf8(text), "filled");

    Ref<Calculator> calculator = New<Calculator>();
    bool flag = true;
    double half = 0.5;
    Point p{ 1, 2 };
    // An object argument is the object pointer itself, not the address of a Ref. Values go by
    // address, and a const& parameter is passed just like a by-value one.
    void* describe[] = { calculator.Get(), &flag, &half, &p };
    EXPECT_EQ(Utf8(reinterpret_cast<QuoraxString*>(Call(kDescribe, nullptr, describe))), "QuoraxTests.Calculator");

    void* mirror[] = { &p };
    QuoraxObject* mirrored = Call(kMirror, nullptr, mirror);
    EXPECT_EQ(FullName(QuoraxObjectGetClass(mirrored)), "QuoraxTests.Point");
    // Mirror turns {1, 2} into {2, 1} and returns it boxed.
    EXPECT_EQ(Unbox<Point>(Ref<System::Object>(mirrored)).x, 2);
}

TEST(QuoraxInvoke, ExceptionsLandInTheOutSlotAndNativeOnesBecomeSystemException)
{
    QuoraxObject* exception = nullptr;
    EXPECT_EQ(QuoraxRuntimeInvoke(&kFails, nullptr, nullptr, &exception), nullptr);
    Ref<System::ArgumentException> argument = As<System::ArgumentException>(Ref<QuoraxObject>(exception));
    ASSERT_TRUE(argument.Get() != nullptr);
    EXPECT_EQ(Utf8(argument->get_Message()), "bad argument");

    // Cleared so that the checks below cannot pass on the exception left by the previous call.
    exception = nullptr;
    EXPECT_EQ(QuoraxRuntimeInvoke(&kNative, nullptr, nullptr, &exception), nullptr);
    ASSERT_NE(exception, nullptr);
    // Compares the exact class, so a derived exception type would fail here.
    EXPECT_EQ(QuoraxObjectGetClass(exception), ClassOf<System::Exception>());
    EXPECT_EQ(Utf8(Cast<System::Exception>(Ref<QuoraxObject>(exception))->get_Message()), "native failure");
    // The constant is above the int32_t maximum, so it is written unsigned and cast to match the
    // signed, negative value that get_HResult returns.
    EXPECT_EQ(Cast<System::Exception>(Ref<QuoraxObject>(exception))->get_HResult(), (int32_t)0x80131500u);

    // Without an out-slot the exception goes to the unhandled-exception hook.
    struct Seen
    {
        static void Hook(QuoraxObject* e, void* data) { *static_cast<QuoraxObject**>(data) = e; }
    };
    // The hook is a plain function pointer and cannot capture, so it writes through its data
    // argument into this local.
    QuoraxObject* reported = nullptr;
    QuoraxSetUnhandledExceptionHook(&Seen::Hook, &reported);
    EXPECT_EQ(QuoraxRuntimeInvoke(&kFails, nullptr, nullptr, nullptr), nullptr);
    QuoraxSetUnhandledExceptionHook(nullptr, nullptr);
    EXPECT_EQ(FullName(QuoraxObjectGetClass(reported)), "System.ArgumentException");
}

TEST(QuoraxInvoke, AStaticMethodsClassIsInitialisedFirst)
{
    // Nothing else in these tests touches Initialised, so only this invoke can have run its static
    // constructor.
    EXPECT_EQ(Unbox<int32_t>(Ref<System::Object>(Call(kInitialisedValue, nullptr, nullptr))), 1234);
}

TEST(QuoraxInvoke, MethodRecordsDescribeTheirSignature)
{
    EXPECT_EQ(QuoraxMethodGetParameterCount(&kFill), 3);
    EXPECT_EQ(QuoraxMethodGetParameterClass(&kFill, 0), ClassOf<int32_t>());
    // By-ref is reported apart from the class: for int32_t& the parameter class is still that of
    // int32_t.
    EXPECT_TRUE(QuoraxMethodGetParameterIsByRef(&kFill, 0));
    EXPECT_EQ(QuoraxMethodGetParameterClass(&kFill, 1), ClassOf<QuoraxString>());
    EXPECT_TRUE(QuoraxMethodGetParameterIsByRef(&kFill, 1));
    EXPECT_EQ(QuoraxMethodGetParameterClass(&kFill, 2), ClassOf<Point>());
    EXPECT_FALSE(QuoraxMethodGetParameterIsByRef(&kFill, 2));
    EXPECT_EQ(QuoraxMethodGetParameterClass(&kFill, 3), nullptr) << "beyond the count";
    EXPECT_FALSE(QuoraxMethodGetParameterIsByRef(&kDescribe, 3)) << "const& is by value";
    // A void method has a return class, although invoking it gives a null result.
    EXPECT_EQ(FullName(QuoraxMethodGetReturnClass(&kFill)), "System.Void");
    EXPECT_EQ(QuoraxMethodGetReturnClass(&kAdd), ClassOf<int32_t>());
    EXPECT_EQ(QuoraxMethodGetParameterCount(&kNothing), 0);
    EXPECT_FALSE(QuoraxMethodIsInstance(&kAdd));
    EXPECT_TRUE(QuoraxMethodIsInstance(&kScale));
    EXPECT_EQ(QuoraxMethodGetClass(&kScale), ClassOf<Calculator>());
    EXPECT_STREQ(QuoraxMethodGetName(&kScale), "Scale");
}

}  // namespace invoke_tests
