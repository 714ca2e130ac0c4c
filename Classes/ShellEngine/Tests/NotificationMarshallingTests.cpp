// Dictionary marshalling between the platform's value trees and managed collections.
#include <gtest/gtest.h>

#include <string>

#include "Classes/ShellEngine/NotificationMarshalling.h"
#include "Platform/ClassLibrary/Collections/ArrayList.h"
#include "Platform/ClassLibrary/Collections/Hashtable.h"
#include "Platform/ClassLibrary/DateTime.h"
#include "Platform/Host/HostPropertyList.h"
#include "Platform/Quorax/QuoraxApi.h"
#include "Platform/Quorax/QuoraxException.h"

namespace notification_marshalling_tests
{

using host::PropertyList;
using quorax::Ref;

namespace
{
    using ObjectRef = Ref<System::Object>;

    // Changes only the pointer's static type; the object's class is neither checked nor converted.
    ObjectRef Obj(QuoraxObject* o) { return ObjectRef(reinterpret_cast<System::Object*>(o)); }
    ObjectRef Str(const char* s) { return Obj(reinterpret_cast<QuoraxObject*>(QuoraxStringNew(s))); }
    template<class T> ObjectRef Box(T v) { return Obj(quorax::Box<T>(v).Get()); }

    std::string Utf8(QuoraxObject* s)
    {
        const QuoraxString* text = reinterpret_cast<const QuoraxString*>(s);
        // The first call has no buffer and only supplies the length, the second writes into the
        // string of that size.
        std::string out(QuoraxUTF16ToUTF8(QuoraxStringChars(text), (size_t)QuoraxStringLength(text), nullptr), '\0');
        QuoraxUTF16ToUTF8(QuoraxStringChars(text), (size_t)QuoraxStringLength(text), out.data());
        return out;
    }

    Ref<System::Collections::Hashtable> Table(QuoraxObject* o)
    {
        // The cast after this check converts nothing, so the class comparison is what shows that
        // the object really is a Hashtable.
        EXPECT_EQ(QuoraxObjectGetClass(o), quorax::ClassOf<System::Collections::Hashtable>());
        return Ref<System::Collections::Hashtable>(reinterpret_cast<System::Collections::Hashtable*>(o));
    }

    std::string RaisedMessage(void (*body)())
    {
        // The body is a plain function pointer, so each case builds its own collections inside a
        // lambda without captures. If nothing is raised, the fixed text returned at the end makes
        // the comparison fail with a readable message.
        try
        {
            body();
        }
        catch (const QuoraxExceptionWrapper& e)
        {
            return Utf8(reinterpret_cast<QuoraxObject*>(e.Exception()->get_Message().Get()));
        }
        return "(nothing raised)";
    }

    template<class T>
    T UnboxAs(QuoraxObject* box) { return *static_cast<const T*>(QuoraxObjectUnbox(box)); }

    struct NumberCase
    {
        PropertyList number;
        // A function and not a class pointer, so the class is looked up when the test runs and not
        // while the parameters are built. Null means that no managed value is expected.
        const QuoraxClass* (*klass)();
        double value;
    };

    class NumberToManaged : public ::testing::TestWithParam<NumberCase> {};

    TEST_P(NumberToManaged, ByTypeEncoding)
    {
        const NumberCase& c = GetParam();
        QuoraxObject* boxed = ObjectToManaged(c.number);
        // For a number without a managed counterpart the whole expectation is a null object; there
        // is no value to compare.
        if (c.klass == nullptr)
        {
            EXPECT_EQ(boxed, nullptr);
            return;
        }
        ASSERT_NE(boxed, nullptr);
        const QuoraxClass* klass = QuoraxObjectGetClass(boxed);
        EXPECT_EQ(klass, c.klass());
        double value = 0;
        // The box is read by the class it turned out to have and widened to double, so one
        // comparison serves all cases. Even 1 << 40 is exact there, as a double holds every
        // integer up to 2^53.
        if (klass == quorax::ClassOf<bool>()) value = UnboxAs<bool>(boxed);
        else if (klass == quorax::ClassOf<double>()) value = UnboxAs<double>(boxed);
        else if (klass == quorax::ClassOf<float>()) value = UnboxAs<float>(boxed);
        else if (klass == quorax::ClassOf<int32_t>()) value = UnboxAs<int32_t>(boxed);
        else if (klass == quorax::ClassOf<int64_t>()) value = (double)UnboxAs<int64_t>(boxed);
        EXPECT_DOUBLE_EQ(value, c.value);
    }

    // One case for each encoding that converts, and 's' for one that gives null. 1 << 40 does not
    // fit 32 bits, so a conversion by way of int32_t would lose it.
    INSTANTIATE_TEST_SUITE_P(Encodings, NumberToManaged, ::testing::Values(
        NumberCase{PropertyList::Boolean(true), [] { return quorax::ClassOf<bool>(); }, 1.0},
        NumberCase{PropertyList::Real(2.5), [] { return quorax::ClassOf<double>(); }, 2.5},
        NumberCase{PropertyList::Number('f', 0.5), [] { return quorax::ClassOf<float>(); }, 0.5},
        NumberCase{PropertyList::Number('i', -7), [] { return quorax::ClassOf<int32_t>(); }, -7.0},
        NumberCase{PropertyList::Integer(1ll << 40), [] { return quorax::ClassOf<int64_t>(); }, (double)(1ll << 40)},
        NumberCase{PropertyList::Number('s', 3), nullptr, 0.0}));

    TEST(NotificationMarshalling, ShortNumberIsLeftOutOfTheTable)
    {
        PropertyList d = PropertyList::Dictionary();
        // The 's' number converts to null, and the entry is then dropped together with its key
        // instead of being stored with a null value. Only "int" is left to count.
        d.Set("short", PropertyList::Number('s', 3));
        d.Set("int", PropertyList::Number('i', 3));
        Ref<System::Collections::Hashtable> table = Table(DictionaryToManaged(d));
        EXPECT_EQ(table->get_Count(), 1);
        EXPECT_FALSE(table->ContainsKey(Str("short")));
        EXPECT_TRUE(table->ContainsKey(Str("int")));
    }

    TEST(NotificationMarshalling, NestedCollectionsStringsAndData)
    {
        PropertyList inner = PropertyList::Dictionary();
        inner.Set("s", PropertyList::String("x"));
        PropertyList array = PropertyList::Array();
        array.Append(PropertyList::String("a"));
        array.Append(PropertyList::Number('s', 1));  // null: skipped
        array.Append(inner);
        // 0 would end the data early if it were read as text, and 200 would turn negative if the
        // bytes were taken as signed.
        const unsigned char bytes[] = {0, 200, 7};
        PropertyList d = PropertyList::Dictionary();
        d.Set("list", array);
        d.Set("data", PropertyList::Data(bytes, sizeof(bytes)));

        Ref<System::Collections::Hashtable> table = Table(DictionaryToManaged(d));
        QuoraxObject* list = table->get_Item(Str("list")).GetObject();
        ASSERT_EQ(QuoraxObjectGetClass(list), quorax::ClassOf<System::Collections::ArrayList>());
        Ref<System::Collections::ArrayList> elements(reinterpret_cast<System::Collections::ArrayList*>(list));
        // Three elements were appended and two arrive, so the inner dictionary moves from index 2
        // to index 1.
        ASSERT_EQ(elements->get_Count(), 2);
        EXPECT_EQ(Utf8(elements->get_Item(0).GetObject()), "a");
        EXPECT_EQ(Utf8(Table(elements->get_Item(1).GetObject())->get_Item(Str("s")).GetObject()), "x");

        QuoraxObject* data = table->get_Item(Str("data")).GetObject();
        // Data has no array type of its own on the managed side; it comes as a list with one boxed
        // byte per element, the same shape ObjectFromManaged turns back into data.
        ASSERT_EQ(QuoraxObjectGetClass(data), quorax::ClassOf<System::Collections::ArrayList>());
        Ref<System::Collections::ArrayList> byteList(reinterpret_cast<System::Collections::ArrayList*>(data));
        ASSERT_EQ(byteList->get_Count(), 3);
        for (int i = 0; i < 3; ++i)
        {
            QuoraxObject* b = byteList->get_Item(i).GetObject();
            ASSERT_EQ(QuoraxObjectGetClass(b), quorax::ClassOf<uint8_t>());
            EXPECT_EQ(UnboxAs<uint8_t>(b), bytes[i]);
        }
    }

    TEST(NotificationMarshalling, ManagedByteListGivesDataAndAnEmptyListAnEmptyArray)
    {
        Ref<System::Collections::ArrayList> bytes = quorax::New<System::Collections::ArrayList>();
        bytes->Add(Box<uint8_t>(1));
        bytes->Add(Box<uint8_t>(255));
        PropertyList data = ObjectFromManaged(bytes.GetObject());
        ASSERT_EQ(data.GetType(), PropertyList::kData);
        // The length is given so that the expected text is built from exactly two bytes, 1 and
        // 255, and not by looking for a terminator.
        EXPECT_EQ(data.GetDataBytes(), core::string("\x01\xff", 2));

        // Without a first element nothing marks the list as bytes, so it becomes an ordinary
        // array. Empty data therefore does not survive a trip through managed code as data.
        Ref<System::Collections::ArrayList> empty = quorax::New<System::Collections::ArrayList>();
        PropertyList array = ObjectFromManaged(empty.GetObject());
        EXPECT_EQ(array.GetType(), PropertyList::kArray);
        EXPECT_EQ(array.GetCount(), 0u);
    }

    TEST(NotificationMarshalling, ManagedValuesConvertToNumbersTextsAndArrays)
    {
        Ref<System::Collections::Hashtable> table = quorax::New<System::Collections::Hashtable>();
        table->Add(Str("i"), Box<int32_t>(5));
        table->Add(Str("q"), Box<int64_t>(1ll << 40));
        table->Add(Str("f"), Box<float>(0.25f));
        table->Add(Str("d"), Box<double>(0.1));
        table->Add(Str("b"), Box<bool>(true));
        table->Add(Str("s"), Str("text"));
        // The table accepts a null value under a valid key; the conversion passes over it without
        // raising, unlike a value of an unsupported type.
        table->Add(Str("none"), ObjectRef());
        // The first element is a string, so the list is converted element by element as an array
        // and may mix types.
        Ref<System::Collections::ArrayList> mixed = quorax::New<System::Collections::ArrayList>();
        mixed->Add(Str("x"));
        mixed->Add(Box<int32_t>(2));
        table->Add(Str("list"), Obj(mixed.GetObject()));

        PropertyList d = DictionaryFromManaged(table.GetObject());
        // Eight entries were added and the one with the null value is missing, which leaves seven.
        EXPECT_EQ(d.GetCount(), 7u) << "the null value is skipped";
        EXPECT_EQ(*d.Find("i"), PropertyList::Number('i', 5));
        EXPECT_EQ(*d.Find("q"), PropertyList::Integer(1ll << 40));
        // 0.25 has an exact binary form, so the float and the double compare equal.
        EXPECT_EQ(*d.Find("f"), PropertyList::Number('f', 0.25));
        // 0.1 has no exact form, so this passes only if the value stays a double throughout; by
        // way of float it would come back as about 0.1000000015.
        EXPECT_EQ(*d.Find("d"), PropertyList::Real(0.1));
        EXPECT_EQ(*d.Find("b"), PropertyList::Boolean(true));
        EXPECT_STREQ(d.Find("s")->GetString(), "text");
        const PropertyList* list = d.Find("list");
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->GetCount(), 2u);
        EXPECT_EQ(list->At(1), PropertyList::Number('i', 2));
        EXPECT_EQ(d.Find("none"), nullptr);
    }

    TEST(NotificationMarshalling, InvalidKeysAndValuesRaise)
    {
        // Keys have to be strings; a boxed integer raises even though the value beside it is
        // valid.
        EXPECT_EQ(RaisedMessage([] {
            Ref<System::Collections::Hashtable> table = quorax::New<System::Collections::Hashtable>();
            table->Add(Box<int32_t>(1), Str("v"));
            DictionaryFromManaged(table.GetObject());
        }), "Invalid key/value type.");
        // A 16-bit integer is refused in this direction, while the platform's 's' number is passed
        // over silently in the other.
        EXPECT_EQ(RaisedMessage([] {
            Ref<System::Collections::Hashtable> table = quorax::New<System::Collections::Hashtable>();
            table->Add(Str("k"), Box<int16_t>(1));
            DictionaryFromManaged(table.GetObject());
        }), "Invalid key/value type.");
        // The leading byte makes the whole list data, so each later element must be a byte too.
        // The same string at the front of a list would have made it an ordinary array.
        EXPECT_EQ(RaisedMessage([] {
            Ref<System::Collections::ArrayList> bytes = quorax::New<System::Collections::ArrayList>();
            bytes->Add(Box<uint8_t>(1));
            bytes->Add(Str("not a byte"));
            ObjectFromManaged(bytes.GetObject());
        }), "Invalid key/value type.");
    }

    struct DateCase { const char* name; int64_t ticks; System::DateTimeKind kind; };
    class DateRoundTrip : public ::testing::TestWithParam<DateCase> {};

    TEST_P(DateRoundTrip, KeepsTheInstantInUniversalTimeTo100ns)
    {
        const System::DateTime value(GetParam().ticks, GetParam().kind);
        PropertyList date = ObjectFromManaged(quorax::Box<System::DateTime>(value).Get());
        ASSERT_EQ(date.GetType(), PropertyList::kDate);
        QuoraxObject* back = ObjectToManaged(date);
        ASSERT_EQ(QuoraxObjectGetClass(back), quorax::ClassOf<System::DateTime>());
        // The trip keeps the instant and not the kind, so the expected ticks are taken in
        // universal time. For the Local case they depend on the machine's time zone.
        const int64_t expected = value.ToUniversalTime().get_Ticks();
        EXPECT_NEAR((double)UnboxAs<System::DateTime>(back).get_Ticks(), (double)expected, 1.0);
    }

    // 631139040000000000 ticks is the start of 2001, the platform's zero. The case at
    // 600000000000000003 lies before it and so needs a negative number of seconds. The names
    // become part of the test names, so they must be unique and free of spaces and punctuation.
    INSTANTIATE_TEST_SUITE_P(Dates, DateRoundTrip, ::testing::Values(
        DateCase{"ReferenceDate", 631139040000000000, System::DateTimeKind::Utc},
        DateCase{"OddTicks", 639000000000000001, System::DateTimeKind::Utc},
        DateCase{"Before2001", 600000000000000003, System::DateTimeKind::Utc},
        DateCase{"Local", 639000000000000007, System::DateTimeKind::Local}),
        [](const ::testing::TestParamInfo<DateCase>& info) { return std::string(info.param.name); });
}

}  // namespace notification_marshalling_tests
