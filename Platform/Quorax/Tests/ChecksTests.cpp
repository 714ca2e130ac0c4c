// The managed checks: null dereference, bounds, casts and their text, unboxing, checked
// division, float conversions, the managed == rules, interface calls.
#include <atomic>
#include <limits>
#include <thread>
#include <vector>

#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace checks_tests
{

using namespace quorax_test;

namespace
{
    // An interface holds no data of its own. Greet fetches the table that the object's class
    // supplies for this interface and passes the object itself as self, so one call site reaches
    // every implementing class. QuoraxInterfaceEntry pairs such a table with its interface.
    class IGreeter
    {
        QUORAX_INTERFACE(IGreeter, "QuoraxTests", "IGreeter")

    public:
        struct Table
        {
            int32_t (*Greet)(QuoraxObject* self, int32_t times);
        };
        // One table is built per implementing class C. The lambda captures nothing, so it converts
        // to a plain function pointer and the table can be constexpr. Greet is looked up by name
        // in C, so a class needs a matching method but no C++ inheritance from IGreeter.
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self, int32_t times) { return Self<C>(self)->Greet(times); } };
        int32_t Greet(int32_t times) { return QuoraxTable().Greet(QuoraxThis(), times); }
    };

    class INamed
    {
        // IGreeter is named as a base interface, so a class that lists INamed also answers to
        // IGreeter, and a Ref<INamed> converts to a Ref<IGreeter>.
        QUORAX_INTERFACE(INamed, "QuoraxTests", "INamed", IGreeter)

    public:
        struct Table
        {
            int32_t (*Id)(QuoraxObject* self);
        };
        template<class C>
        static constexpr Table kTable = { [](QuoraxObject* self) { return Self<C>(self)->Id(); } };
        int32_t Id() { return QuoraxTable().Id(QuoraxThis()); }
    };

    class Animal : public System::Object
    {
        QUORAX_CLASS(Animal, "QuoraxTests", "Animal", System::Object, IGreeter)

    public:
        // Virtual, so a call that arrives through Animal's IGreeter table still ends in a derived
        // override. The factor of 10 in Dog tells the two apart: Greet(3) gives 3 here and 30
        // there.
        virtual int32_t Greet(int32_t times) { return times; }
        int32_t m_Legs;
    };

    class Dog : public Animal
    {
        // Only INamed is listed. IGreeter reaches Dog through its parent and through INamed's
        // base, which the interface tests rely on.
        QUORAX_CLASS(Dog, "QuoraxTests", "Dog", Animal, INamed)

    public:
        int32_t Greet(int32_t times) override { return 10 * times; }
        int32_t Id() { return 77; }
    };

    // The namespace is empty, so the expected cast message reads 'Stone' with no leading dot. It
    // implements no interface and serves as the negative case in casts and interface tests.
    class Stone : public System::Object
    {
        QUORAX_CLASS(Stone, "", "Stone", System::Object)
    };

    // Asked about only by the threads of one test, so its interface set is made under the race.
    class RacedPuppy : public Dog
    {
        // Do not use this class in another test: an earlier question would make its interface set
        // before the threads start, and the race would no longer be exercised.
        QUORAX_CLASS(RacedPuppy, "QuoraxTests", "RacedPuppy", Dog)
    };

    // A value type has no object header, so it can be called through IGreeter only once boxed. The
    // result depends on m_Value, which shows that self was resolved to the value inside the box: 6
    // * 2 = 12.
    struct Counter
    {
        QUORAX_STRUCT(Counter, "QuoraxTests", "Counter", IGreeter)
        int32_t m_Value;
        int32_t Greet(int32_t times) { return m_Value * times; }
    };

    // The underlying type is int32_t, which decides what a box of Suit may be unboxed as.
    enum class Suit : int32_t
    {
        Hearts = 1,
        Spades = 2,
    };
    QUORAX_ENUM(Suit, "QuoraxTests", "Suit")

    // Stands in for the engine-object handle: equal to null once its native object is gone.
    class StandIn : public System::Object
    {
        QUORAX_CLASS(StandIn, "QuoraxTests", "StandIn", System::Object)

    public:
        // The order of the tests matters. Once both-null is handled, a null on one side means the
        // other is a real object, so its m_CachedPtr can be read. Get() compares raw addresses;
        // comparing the Refs themselves would come back into this operator.
        static bool op_Equality(Ref<StandIn> a, Ref<StandIn> b)
        {
            if (a.Get() == nullptr && b.Get() == nullptr)
                return true;
            if (b.Get() == nullptr)
                return a->m_CachedPtr == nullptr;
            if (a.Get() == nullptr)
                return b->m_CachedPtr == nullptr;
            // With two real objects only identity counts and m_CachedPtr is not consulted, so two
            // destroyed handles are unequal while one equals itself.
            return a.Get() == b.Get();
        }
        // Truth follows op_Equality, so a handle whose m_CachedPtr is null converts to false
        // although the object exists.
        static bool op_Implicit(Ref<StandIn> o) { return !op_Equality(o, nullptr); }

        // New instances start with zeroed memory, so a fresh StandIn counts as destroyed until a
        // test stores an address here.
        void* m_CachedPtr;
    };

    class Holder : public System::Object
    {
        QUORAX_CLASS(Holder, "QuoraxTests", "Holder", System::Object)

    public:
        Ref<Animal> m_Animal;
        Ref<Array<int32_t>> m_Seats;
    };
}

TEST(QuoraxChecks, ArrowOnNullRaisesNullReferenceException)
{
    Ref<Holder> holder;
    // The store goes through a null Ref, so the exception must come before any field address is
    // written.
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { holder->m_Animal = nullptr; }),
              "Object reference not set to an instance of an object.");
    Ref<Holder> live = New<Holder>();
    // m_Animal was never assigned and is null from the zeroed memory; the second arrow is the one
    // that raises.
    Raised<System::NullReferenceException>([&] { live->m_Animal->m_Legs = 4; });
    Ref<IGreeter> none;
    // An interface call must check for null before it looks up the table, since the table is found
    // through the object.
    Raised<System::NullReferenceException>([&] { none->Greet(1); });
}

TEST(QuoraxChecks, ArrayAndStringIndexesOutsideTheBoundsRaise)
{
    Ref<Array<int32_t>> seats = Array<int32_t>::New(4);
    // The nearest index outside on each side, -1 and 4 for length 4, then the extremes of int32_t,
    // where careless index arithmetic could wrap back into range.
    for (int32_t index : { -1, 4, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max() })
        EXPECT_EQ(RaisedMessage<System::IndexOutOfRangeException>([&] { seats->at(index) = 1; }),
                  "Index was outside the bounds of the array.")
            << index;
    seats->at(0) = 1;
    seats->at(3) = 2;
    EXPECT_EQ(seats->at(3), 2);

    Ref<QuoraxString> text = Str("ab");
    EXPECT_EQ(text->get_Chars(1), u'b');
    Raised<System::IndexOutOfRangeException>([&] { text->get_Chars(2); });
    // A negative length is reported as an overflow, not as a bad index.
    Raised<System::OverflowException>([] { Array<int32_t>::New(-1); });
}

namespace
{
    // Arrays of the same size, filled and dropped: what the collector reuses is not clean.
    void LeaveDirtyArraysBehind(int32_t length)
    {
        // Each array becomes garbage when its iteration ends, and the collection then frees the
        // blocks for reuse. The non-zero fill makes an uncleared tail visible in the next array of
        // the same length.
        for (int i = 0; i < 64; ++i)
        {
            Ref<Array<int32_t>> dirty = Array<int32_t>::New(length);
            for (int32_t k = 0; k < length; ++k)
                dirty->data()[k] = 0x7F7F7F7F;
        }
        QuoraxGCCollect();
    }
}

// A copying array holds the source's first elements and defaults after them, on reused
// memory too; a count past either length raises.
TEST(QuoraxChecks, ACopyingArrayKeepsItsPrefixAndDefaultsTheRest)
{
    struct Case
    {
        int32_t sourceLength, count, length;
    };
    // The cases are a full copy with a tail, a partial copy, a count of 0, a copy with no tail and
    // an empty source. For {8, 3, 16}, elements 0 to 2 are 100, 101 and 102, and elements 3 to 15
    // are 0.
    for (const Case& c : {Case{8, 8, 16}, Case{8, 3, 16}, Case{8, 0, 5}, Case{4, 4, 4}, Case{0, 0, 7}})
    {
        // Must run before the copies are allocated, and with the length of the result, so that
        // they can land on the dirty blocks.
        LeaveDirtyArraysBehind(c.length);
        Ref<Array<int32_t>> source = Array<int32_t>::New(c.sourceLength);
        Ref<Array<Ref<System::Object>>> references = Array<Ref<System::Object>>::New(c.sourceLength);
        for (int32_t i = 0; i < c.sourceLength; ++i)
        {
            // Starting at 100 keeps every copied value different from the default 0, including the
            // one at index 0.
            source->data()[i] = 100 + i;
            references->data()[i] = Box(i);
        }
        Ref<Array<int32_t>> copy = Array<int32_t>::NewCopying(c.length, source.Get(), c.count);
        Ref<Array<Ref<System::Object>>> referenceCopy =
            Array<Ref<System::Object>>::NewCopying(c.length, references.Get(), c.count);
        ASSERT_EQ(c.length, copy->get_Length());
        ASSERT_EQ(c.length, referenceCopy->get_Length());
        for (int32_t i = 0; i < c.length; ++i)
        {
            EXPECT_EQ(i < c.count ? 100 + i : 0, copy->data()[i]) << c.count << " of " << c.length << " at " << i;
            // Compares addresses: the copy must hold the same boxes as the source, not new boxes
            // with equal values.
            EXPECT_EQ(i < c.count ? references->data()[i].Get() : nullptr, referenceCopy->data()[i].Get()) << i;
        }
    }
    Ref<Array<int32_t>> four = Array<int32_t>::New(4);
    Raised<System::IndexOutOfRangeException>([&] { Array<int32_t>::NewCopying(3, four.Get(), 4); });
    Raised<System::IndexOutOfRangeException>([&] { Array<int32_t>::NewCopying(8, four.Get(), 5); });
    Raised<System::OverflowException>([&] { Array<int32_t>::NewCopying(-1, four.Get(), 0); });
    EXPECT_EQ(0, Array<int32_t>::NewCopying(2, nullptr, 2)->data()[1]) << "no source copies nothing";
}

TEST(QuoraxChecks, FailedCastsNameBothTypesAndAsAnswersNull)
{
    Ref<System::Object> animal = New<Animal>();
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { Cast<QuoraxString>(animal); }),
              "Unable to cast object of type 'QuoraxTests.Animal' to type 'System.String'.");
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { Cast<Dog>(animal); }),
              "Unable to cast object of type 'QuoraxTests.Animal' to type 'QuoraxTests.Dog'.");
    // An interface as the target gives the same message form as a class.
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { Cast<INamed>(animal); }),
              "Unable to cast object of type 'QuoraxTests.Animal' to type 'QuoraxTests.INamed'.");
    Ref<System::Object> stone = New<Stone>();
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { Cast<Animal>(stone); }),
              "Unable to cast object of type 'Stone' to type 'QuoraxTests.Animal'.");
    // Array classes are named after their element, so the message shows 'System.Int32[]'.
    Ref<System::Object> ints = Array<int32_t>::New(1);
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { Cast<Array<float>>(ints); }),
              "Unable to cast object of type 'System.Int32[]' to type 'System.Single[]'.");

    EXPECT_EQ(As<Dog>(animal).Get(), nullptr);
    EXPECT_EQ(Cast<Dog>(Ref<System::Object>()).Get(), nullptr) << "null stays null";
    Ref<System::Object> dog = New<Dog>();
    EXPECT_EQ(Cast<Animal>(dog).GetObject(), dog.Get());
    EXPECT_EQ(Cast<IGreeter>(dog).GetObject(), dog.Get()) << "interface references hold the object's address";
    EXPECT_EQ(As<INamed>(dog).GetObject(), dog.Get());

    // Arrays of references are covariant.
    Ref<Array<Ref<Dog>>> dogs = Array<Ref<Dog>>::New(1);
    // Held as System::Object, the array loses its static element type, so the cast below has to
    // compare element classes at run time.
    Ref<System::Object> dogsObject = dogs;
    // The cast answers the same array under another static type and copies nothing; the
    // reinterpret_cast only makes the two pointers comparable.
    EXPECT_EQ(Cast<Array<Ref<Animal>>>(dogsObject).Get(), reinterpret_cast<Array<Ref<Animal>>*>(dogs.Get()));
    Ref<Array<Ref<System::Object>>> asObjects = dogs;  // the compile-time form of the same
    EXPECT_EQ(asObjects.GetObject(), dogs.GetObject());
    EXPECT_EQ(As<Array<Ref<Stone>>>(dogsObject).Get(), nullptr);
}

TEST(QuoraxChecks, ExactFormsRefuseDerivedClassesAndOtherBoxes)
{
    Ref<System::Object> dog = New<Dog>();
    Ref<System::Object> animal = New<Animal>();
    EXPECT_TRUE(IsExactly<Dog>(dog));
    EXPECT_FALSE(IsExactly<Animal>(dog)) << "a derived class is not its base";
    EXPECT_TRUE(IsExactly<Animal>(animal));
    EXPECT_FALSE(IsExactly<Animal>(Ref<System::Object>()));
    EXPECT_EQ(CastExactly<Animal>(animal).GetObject(), animal.Get());
    // An ordinary Cast to Animal accepts this same Dog. The exact form refuses it, with the usual
    // message.
    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { CastExactly<Animal>(dog); }),
              "Unable to cast object of type 'QuoraxTests.Dog' to type 'QuoraxTests.Animal'.");
    EXPECT_EQ(CastExactly<Animal>(Ref<System::Object>()).Get(), nullptr) << "null stays null";

    // Boxes: the value's own type only (an enum is not its underlying integer here).
    EXPECT_TRUE(IsExactly<float>(Box(1.0f)));
    EXPECT_FALSE(IsExactly<float>(Box<int32_t>(1)));
    EXPECT_FALSE(IsExactly<int32_t>(Box(Suit::Spades)));
    EXPECT_TRUE(IsExactly<Suit>(Box(Suit::Spades)));
}

TEST(QuoraxChecks, UnboxWantsTheClassOrAnEnumsUnderlyingType)
{
    Ref<System::Object> number = Box<int32_t>(41);
    EXPECT_EQ(Unbox<int32_t>(number), 41);
    // An int32_t box can be read as an enum over int32_t. The value is not checked against the
    // enumerators: 41 is none of them.
    EXPECT_EQ(Unbox<Suit>(number), static_cast<Suit>(41));
    Ref<System::Object> suit = Box(Suit::Spades);
    EXPECT_EQ(Unbox<Suit>(suit), Suit::Spades);
    EXPECT_EQ(Unbox<int32_t>(suit), 2);
    EXPECT_EQ(FullName(suit->QuoraxGetClass()), "QuoraxTests.Suit");
    EXPECT_EQ(suit->QuoraxGetClass()->elementClass, ClassOf<int32_t>());

    EXPECT_EQ(RaisedMessage<System::InvalidCastException>([&] { Unbox<float>(number); }), "Specified cast is not valid.");
    // Unboxing never converts. An int32_t box is refused as int64_t even though the value would
    // fit.
    Raised<System::InvalidCastException>([&] { Unbox<int64_t>(number); });
    // uint32_t has the same size as Suit's int32_t, so the class is what decides, not the width.
    Raised<System::InvalidCastException>([&] { Unbox<uint32_t>(suit); });
    Raised<System::InvalidCastException>([&] { Unbox<int32_t>(Ref<System::Object>(New<Stone>())); });
    // Unlike Cast, which passes null through, Unbox has no value to answer for null and raises.
    Raised<System::NullReferenceException>([] { Unbox<int32_t>(Ref<System::Object>()); });
}

TEST(QuoraxChecks, DivAndRemRaiseWhereTheProcessorWouldTrap)
{
    const int32_t min32 = std::numeric_limits<int32_t>::min();
    const int64_t min64 = std::numeric_limits<int64_t>::min();
    EXPECT_EQ(Div(7, 2), 3);
    // Division truncates toward zero and the remainder takes the dividend's sign: -7 = 2 * -3 +
    // -1.
    EXPECT_EQ(Div(-7, 2), -3);
    EXPECT_EQ(Rem(-7, 2), -1);
    EXPECT_EQ(Div(min32, 1), min32);
    EXPECT_EQ(Div(5, -1), -5);
    EXPECT_EQ(Rem(5, -1), 0);
    EXPECT_EQ(Div<uint32_t>(7u, 2), 3u);
    EXPECT_EQ(RaisedMessage<System::DivideByZeroException>([] { Div(1, 0); }), "Attempted to divide by zero.");
    Raised<System::DivideByZeroException>([] { Rem(1, 0); });
    Raised<System::DivideByZeroException>([] { Div<uint64_t>(1u, 0); });
    EXPECT_EQ(RaisedMessage<System::OverflowException>([&] { Div(min32, -1); }), "Arithmetic operation resulted in an overflow.");
    // The mathematical remainder is 0, but the quotient 2147483648 does not fit int32_t, so Rem
    // raises just as Div does. Rem(5, -1) above shows that a divisor of -1 alone is fine.
    Raised<System::OverflowException>([&] { Rem(min32, -1); });
    Raised<System::OverflowException>([&] { Div(min64, -1); });
    // Asked for by its base class, the exception still carries the HRESULT of the divide-by-zero
    // error.
    Ref<System::Exception> divide = Raised<System::ArithmeticException>([] { Div(1, 0); });
    EXPECT_EQ(divide->get_HResult(), (int32_t)0x80020012u);
}

TEST(QuoraxChecks, CheckedAddAndMulRaiseOnlyWhereTheResultLeavesTheType)
{
    const int32_t max32 = std::numeric_limits<int32_t>::max();
    const int32_t min32 = std::numeric_limits<int32_t>::min();
    EXPECT_EQ(CheckedAdd(max32 - 1, 1), max32);
    EXPECT_EQ(CheckedAdd(min32, max32), -1);
    // The largest product near the limit that still fits: the minimum is -2147483648. With both
    // factors at 46341 the result is 2147488281, past the maximum of 2147483647, and raises below.
    EXPECT_EQ(CheckedMul(-46341, 46340), -2147441940);
    EXPECT_EQ(CheckedMul(min32, 1), min32);
    // Fits uint32_t although it is above the int32_t maximum, so the check must use the limits of
    // the type asked for.
    EXPECT_EQ(CheckedMul<uint32_t>(65536u, 65535u), 4294901760u);
    EXPECT_EQ(RaisedMessage<System::OverflowException>([&] { CheckedAdd(max32, 1); }), "Arithmetic operation resulted in an overflow.");
    Raised<System::OverflowException>([&] { CheckedAdd(min32, -1); });
    Raised<System::OverflowException>([] { CheckedAdd<uint32_t>(4294967295u, 1u); });
    Raised<System::OverflowException>([] { CheckedMul(46341, 46341); });
    // The result would be 2147483648, one above the maximum.
    Raised<System::OverflowException>([&] { CheckedMul(min32, -1); });
    Raised<System::OverflowException>([] { CheckedMul<int64_t>(int64_t(1) << 62, 2); });
}

TEST(QuoraxChecks, FloatToIntSaturatesAndCheckedFormRaises)
{
    const int32_t max32 = std::numeric_limits<int32_t>::max();
    const int32_t min32 = std::numeric_limits<int32_t>::min();
    // NaN has no nearest integer and becomes 0; values out of range go to the nearer limit
    // instead.
    EXPECT_EQ(FloatToInt<int32_t>(std::numeric_limits<float>::quiet_NaN()), 0);
    EXPECT_EQ(FloatToInt<int32_t>(1e10), max32);
    EXPECT_EQ(FloatToInt<int32_t>(-1e10f), min32);
    EXPECT_EQ(FloatToInt<int32_t>(2147483648.0), max32);
    EXPECT_EQ(FloatToInt<int32_t>(-2147483648.0f), min32);
    EXPECT_EQ(FloatToInt<int32_t>(3.9), 3);
    EXPECT_EQ(FloatToInt<int32_t>(-3.9f), -3);
    // Truncation comes before the range matters: -0.5 becomes 0, not an out-of-range negative.
    EXPECT_EQ(FloatToInt<uint8_t>(-0.5f), 0);
    EXPECT_EQ(FloatToInt<uint8_t>(300.0f), 255);
    EXPECT_EQ(FloatToInt<int64_t>(std::numeric_limits<double>::infinity()), std::numeric_limits<int64_t>::max());

    EXPECT_EQ(CheckedFloatToInt<int32_t>(-2147483648.0f), min32);
    // Truncates toward zero to exactly the minimum, so the checked form must accept values less
    // than one below it. It is a double because a float cannot hold the .9 at this size.
    EXPECT_EQ(CheckedFloatToInt<int32_t>(-2147483648.9), min32);
    Raised<System::OverflowException>([] { CheckedFloatToInt<int32_t>(2147483648.0); });
    Raised<System::OverflowException>([] { CheckedFloatToInt<int32_t>(std::numeric_limits<float>::quiet_NaN()); });
    Raised<System::OverflowException>([] { CheckedFloatToInt<uint32_t>(-1.0); });
}

TEST(QuoraxChecks, DestroyedStandInEqualsNullWhileReferenceEqualsSaysNo)
{
    int native = 0;
    Ref<StandIn> live = New<StandIn>();
    // Any non-null address will do; it is only compared with null.
    live->m_CachedPtr = &native;
    Ref<StandIn> destroyed = New<StandIn>();
    Ref<StandIn> destroyed2 = New<StandIn>();

    EXPECT_TRUE(destroyed == nullptr);
    EXPECT_FALSE(destroyed != nullptr);
    EXPECT_TRUE(nullptr == destroyed);
    EXPECT_FALSE(static_cast<bool>(destroyed));
    // ReferenceEquals looks at the address alone and bypasses op_Equality, so a destroyed handle
    // is still an object here.
    EXPECT_FALSE(ReferenceEquals(destroyed, nullptr));
    EXPECT_FALSE(QuoraxObject::ReferenceEquals(destroyed, nullptr));
    EXPECT_FALSE(destroyed == destroyed2) << "two destroyed handles stay distinct";
    EXPECT_TRUE(destroyed == destroyed);

    EXPECT_TRUE(live != nullptr);
    EXPECT_TRUE(static_cast<bool>(live));
    EXPECT_FALSE(live == destroyed);

    // Without the class's operators, == is identity (System.Object's rule).
    Ref<System::Object> asObject = destroyed;
    // The static type of the Ref picks the operator. The same destroyed object, typed as
    // System::Object, is no longer equal to null.
    EXPECT_FALSE(asObject == nullptr);
    EXPECT_TRUE(static_cast<bool>(asObject));
}

TEST(QuoraxChecks, EqualStringsAreEqualByContentAndDistinctByIdentity)
{
    Ref<QuoraxString> a = Str("caf\xC3\xA9");
    Ref<QuoraxString> b = Str("caf\xC3\xA9");
    Ref<QuoraxString> c = Str("cafe");
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a != b);
    // Two Str calls with the same text make two objects, so == above must have compared the
    // contents.
    EXPECT_FALSE(ReferenceEquals(a, b));
    EXPECT_TRUE(a != c);
    EXPECT_TRUE(Ref<QuoraxString>() == Ref<QuoraxString>());
    EXPECT_FALSE(Str("") == Ref<QuoraxString>());
    EXPECT_TRUE(a->Equals(b));
    // Equals takes any object and answers false for another class instead of raising.
    EXPECT_FALSE(a->Equals(New<Stone>()));
    EXPECT_EQ(a->GetHashCode(), b->GetHashCode());

    // Typed as objects, == is identity; Equals stays the string's.
    Ref<System::Object> oa = a;
    Ref<System::Object> ob = b;
    EXPECT_FALSE(oa == ob);
    EXPECT_TRUE(oa->Equals(ob));
}

TEST(QuoraxChecks, InterfaceCallsDispatchThroughTheImplementingClass)
{
    Ref<IGreeter> animal = New<Animal>();
    Ref<IGreeter> dog = New<Dog>();  // inherited interface, overridden virtual
    EXPECT_EQ(animal->Greet(3), 3);
    EXPECT_EQ(dog->Greet(3), 30);
    Ref<INamed> named = Cast<INamed>(Ref<System::Object>(dog));
    EXPECT_EQ(named->Id(), 77);
    Ref<IGreeter> baseOfNamed = named;  // an interface's base interface
    EXPECT_EQ(baseOfNamed->Greet(1), 10);

    Ref<System::Object> counter = Box(Counter{ 6 });
    EXPECT_EQ(Cast<IGreeter>(counter)->Greet(2), 12) << "a value type's method runs on the boxed value";

    // The target type comes first and the class being tested second.
    EXPECT_TRUE(QuoraxClassIsAssignableFrom(ClassOf<IGreeter>(), ClassOf<INamed>()));
    EXPECT_TRUE(QuoraxClassIsAssignableFrom(ClassOf<IGreeter>(), ClassOf<Dog>()));
    EXPECT_FALSE(QuoraxClassIsAssignableFrom(ClassOf<INamed>(), ClassOf<Animal>()));
    EXPECT_TRUE(QuoraxClassIsSubclassOf(ClassOf<Dog>(), ClassOf<INamed>(), true));
    // The last argument decides whether interfaces count; with false only the chain of parent
    // classes is searched.
    EXPECT_FALSE(QuoraxClassIsSubclassOf(ClassOf<Dog>(), ClassOf<INamed>(), false));
    // A class counts as its own parent here.
    EXPECT_TRUE(QuoraxClassHasParent(ClassOf<Dog>(), ClassOf<Dog>()));
    EXPECT_FALSE(QuoraxClassHasParent(ClassOf<Animal>(), ClassOf<Dog>()));
}

TEST(QuoraxChecks, InterfaceTestsAgreeWhenThreadsAskAClassFirstTogether)
{
    constexpr int32_t kThreads = 8;
    std::atomic<int32_t> ready{ 0 }, wrong{ 0 };
    std::vector<std::thread> threads;
    for (int32_t t = 0; t < kThreads; ++t)
        threads.emplace_back([&] {
            ready.fetch_add(1);
            // Spins until all threads have arrived, so that their first questions overlap. The
            // count only grows, so no thread can miss the moment and wait forever.
            while (ready.load() < kThreads)
            {
            }
            // The first rounds may meet the set while it is being made; the later ones read it
            // once published.
            for (int32_t i = 0; i < 100; ++i)
            {
                // Its own interfaces, a parent's, a base interface's, and neither.
                const bool answers[] = { QuoraxClassIsAssignableFrom(ClassOf<INamed>(), ClassOf<RacedPuppy>()),
                                         QuoraxClassIsAssignableFrom(ClassOf<IGreeter>(), ClassOf<RacedPuppy>()),
                                         !QuoraxClassIsAssignableFrom(ClassOf<IGreeter>(), ClassOf<Stone>()),
                                         !QuoraxClassIsAssignableFrom(ClassOf<INamed>(), ClassOf<Stone>()) };
                // The two negative questions are negated above, so every entry should be true and
                // one loop counts the wrong answers.
                for (bool ok : answers)
                    if (!ok)
                        wrong.fetch_add(1);
            }
        });
    // The threads use ready and wrong by reference, so they must finish before the total is read
    // and the locals go away.
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong.load(), 0);
}

}  // namespace checks_tests
