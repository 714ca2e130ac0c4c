// Marshal: the native layout of registered records, round trips through unmanaged memory,
// inline arrays and texts, field offsets, and the records it refuses.
#include <gtest/gtest.h>

#include <string.h>

#include <functional>

#include "Platform/ClassLibrary/InteropServices/Marshal.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace marshal_tests
{

using namespace quorax;
using namespace System::Runtime::InteropServices;

namespace marshal_test
{
    struct Inner
    {
        QUORAX_STRUCT(Inner, "ClassLibraryTests", "MarshalInner")
        int16_t a;
        int8_t b;
    };

    struct Record
    {
        QUORAX_STRUCT(Record, "ClassLibraryTests", "MarshalRecord")
        uint8_t tag;       // native 0
        int32_t value;     // native 4
        bool flag;         // native 8, 4 bytes
        bool small;        // native 12, 1 byte (MarshalAs U1)
        double real;       // native 16
        Inner inner;       // native 24, 4 bytes (alignment 2)
        Ref<quorax::Array<int16_t>> codes;  // native 28, 3 x 2 bytes
        int64_t wide;      // native 40
    };

    struct WithText
    {
        QUORAX_STRUCT(WithText, "ClassLibraryTests", "MarshalWithText")
        int32_t id;
        Ref<System::String> name;
    };

    struct WithLooseArray
    {
        QUORAX_STRUCT(WithLooseArray, "ClassLibraryTests", "MarshalWithLooseArray")
        Ref<quorax::Array<int32_t>> values;
    };

    // A raw entry: plain values alike in both forms, so a table of them is one block.
    struct Entry
    {
        QUORAX_STRUCT(Entry, "ClassLibraryTests", "MarshalEntry")
        int32_t a, b, c;
    };

    struct Labelled
    {
        QUORAX_STRUCT(Labelled, "ClassLibraryTests", "MarshalLabelled")
        uint8_t kind;                        // native 0
        Ref<System::String> label;           // native 1, 9 bytes
        Ref<quorax::Array<Entry>> entries;   // native 12, 2 x 12
        Ref<quorax::Array<Inner>> inners;    // native 36, 2 x 4 (alignment 2, managed 4 a piece)
        Ref<quorax::Array<bool>> flags;      // native 44, 2 x 4
    };
}

QUORAX_REGISTER(marshal_test::Inner, "ClassLibraryTests.dll")
{
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
}
QUORAX_REGISTER(marshal_test::Record, "ClassLibraryTests.dll")
{
    QUORAX_FIELD(tag);
    QUORAX_FIELD(value);
    QUORAX_FIELD(flag);
    QUORAX_FIELD(small, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::U1));
    QUORAX_FIELD(real);
    QUORAX_FIELD(inner);
    QUORAX_FIELD(codes, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, 3));
    QUORAX_FIELD(wide);
}
QUORAX_REGISTER(marshal_test::WithText, "ClassLibraryTests.dll")
{
    QUORAX_FIELD(id);
    QUORAX_FIELD(name);
}
QUORAX_REGISTER(marshal_test::WithLooseArray, "ClassLibraryTests.dll") { QUORAX_FIELD(values); }
QUORAX_REGISTER(marshal_test::Entry, "ClassLibraryTests.dll")
{
    QUORAX_FIELD(a);
    QUORAX_FIELD(b);
    QUORAX_FIELD(c);
}
QUORAX_REGISTER(marshal_test::Labelled, "ClassLibraryTests.dll")
{
    QUORAX_FIELD(kind);
    QUORAX_FIELD(label, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValTStr, 9));
    QUORAX_FIELD(entries, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, 2));
    QUORAX_FIELD(inners, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, 2));
    QUORAX_FIELD(flags, QUORAX_ATTRIBUTE(MarshalAsAttribute, UnmanagedType::ByValArray, 2));
}

namespace
{
    using marshal_test::Record;

    template<class E, class F>
    bool Raises(F body) { return quorax_test::Raised<E>(body).Get() != nullptr; }

    TEST(MarshalTest, SequentialLayoutWithNaturalAlignmentAndInlineArrays)
    {
        EXPECT_EQ(4, Marshal::SizeOf<marshal_test::Inner>());
        EXPECT_EQ(48, Marshal::SizeOf<Record>());
        EXPECT_EQ(48, Marshal::SizeOf(System::Type::FromClass(ClassOf<Record>())));

        Record record{};
        record.tag = 0xAB;
        record.value = -2;
        record.flag = true;
        record.small = true;
        record.real = 1.5;
        record.inner.a = 0x1234;
        record.inner.b = -1;
        record.codes = quorax::Array<int16_t>::New(4);  // one more than the size: cut
        record.codes->at(0) = 7;
        record.codes->at(1) = -7;
        record.codes->at(3) = 99;
        record.wide = 0x0102030405060708LL;
        uint8_t* native = static_cast<uint8_t*>(Marshal::AllocHGlobal(48));
        memset(native, 0xEE, 48);
        Marshal::StructureToPtr(record, native, false);
        int32_t value, flag;
        memcpy(&value, native + 4, 4);
        memcpy(&flag, native + 8, 4);
        EXPECT_EQ(0xAB, native[0]);
        EXPECT_EQ(-2, value);
        EXPECT_EQ(1, flag);
        EXPECT_EQ(1, native[12]);
        double real;
        memcpy(&real, native + 16, 8);
        EXPECT_EQ(1.5, real);
        int16_t codes[3];
        memcpy(codes, native + 28, 6);
        EXPECT_EQ(7, codes[0]);
        EXPECT_EQ(-7, codes[1]);
        EXPECT_EQ(0, codes[2]);
        EXPECT_EQ(0xEEEE, (uint16_t)(native[34] | native[35] << 8));  // the wide value's padding is not written
        int64_t wide;
        memcpy(&wide, native + 40, 8);
        EXPECT_EQ(record.wide, wide);

        const Record back = Marshal::PtrToStructure<Record>(native);
        EXPECT_EQ(record.value, back.value);
        EXPECT_TRUE(back.flag);
        EXPECT_TRUE(back.small);
        EXPECT_EQ(-1, back.inner.b);
        ASSERT_EQ(3, back.codes->get_Length());
        EXPECT_EQ(-7, back.codes->at(1));
        EXPECT_EQ(record.wide, back.wide);

        Ref<System::Object> boxed = Marshal::PtrToStructure(native, System::Type::FromClass(ClassOf<Record>()));
        Marshal::FreeHGlobal(native);
        uint8_t again[48] = {};
        Marshal::StructureToPtr(boxed, again, false);
        EXPECT_EQ(0xAB, again[0]);
        Marshal::FreeHGlobal(nullptr);
    }

    TEST(MarshalTest, AShortEmbeddedArrayIsRefusedAndANullOneWritesZeros)
    {
        Record record{};
        record.tag = 0x11;
        record.codes = quorax::Array<int16_t>::New(2);
        uint8_t native[48];
        memset(native, 0xEE, sizeof(native));
        Ref<System::ArgumentException> error =
            quorax_test::Raised<System::ArgumentException>([&] { Marshal::StructureToPtr(record, native, false); });
        ASSERT_TRUE(error.Get() != nullptr);
        EXPECT_EQ(quorax_test::Utf8(error->get_Message()),
                  "Type could not be marshaled because the length of an embedded array instance does not match the declared length in the layout.");
        EXPECT_EQ(0x11, native[0]);   // written before the array
        EXPECT_EQ(0xEE, native[28]);  // the array and what follows are not
        EXPECT_EQ(0xEE, native[40]);

        record.codes = nullptr;
        record.wide = 5;
        memset(native, 0xEE, sizeof(native));
        Marshal::StructureToPtr(record, native, false);
        for (int i = 28; i < 34; ++i)
            EXPECT_EQ(0, native[i]) << i;
        EXPECT_EQ(5, native[40]);
        native[30] = 0xEE;
        native[31] = 0xEE;
        const Record back = Marshal::PtrToStructure<Record>(native);
        ASSERT_EQ(3, back.codes->get_Length());  // made at its declared length
        EXPECT_EQ(-4370, back.codes->at(1));     // 0xEEEE
    }

    TEST(MarshalTest, TextsEntriesAndRecordArraysInline)
    {
        using marshal_test::Labelled;
        ASSERT_EQ(52, Marshal::SizeOf<Labelled>());
        EXPECT_EQ(1, Marshal::OffsetOf<Labelled>("label"));
        EXPECT_EQ(12, Marshal::OffsetOf<Labelled>("entries"));
        EXPECT_EQ(36, Marshal::OffsetOf<Labelled>("inners"));
        EXPECT_EQ(44, Marshal::OffsetOf<Labelled>("flags"));
        EXPECT_EQ(44, Marshal::OffsetOf(System::Type::FromClass(ClassOf<Labelled>()), Ref<System::String>(QuoraxStringNew("flags"))));
        Ref<System::ArgumentException> missing =
            quorax_test::Raised<System::ArgumentException>([] { Marshal::OffsetOf<Labelled>("nothing"); });
        ASSERT_TRUE(missing.Get() != nullptr);
        EXPECT_EQ("fieldName", quorax_test::Utf8(missing->get_ParamName()));

        Labelled record{};
        record.kind = 3;
        record.label = Ref<System::String>(QuoraxStringNew("\xe4\xb8\xad\xe6\x96\x87\xe5\xad\x97"));  // three 3-byte characters
        record.entries = quorax::Array<marshal_test::Entry>::New(3);
        record.entries->at(1) = { 0x11111111, 0x22222222, -1 };
        record.entries->at(2) = { 9, 9, 9 };  // past the declared two: not written
        record.inners = quorax::Array<marshal_test::Inner>::New(2);
        record.inners->at(1).a = 0x0102;
        record.inners->at(1).b = -3;
        record.flags = quorax::Array<bool>::New(2);
        record.flags->at(1) = true;
        uint8_t native[52];
        memset(native, 0xEE, sizeof(native));
        Marshal::StructureToPtr(record, native, false);
        EXPECT_EQ(0, memcmp(native + 1, "\xe4\xb8\xad\xe6\x96\x87\0\0\0", 9));  // the third would leave no room for the zero
        int32_t word;
        memcpy(&word, native + 12 + 12 + 4, 4);
        EXPECT_EQ(0x22222222, word);
        memcpy(&word, native + 12 + 12 + 8, 4);
        EXPECT_EQ(-1, word);
        EXPECT_EQ(0x02, native[40]);
        EXPECT_EQ(0xFD, native[42]);  // -3
        memcpy(&word, native + 48, 4);
        EXPECT_EQ(1, word);

        record.label = Ref<System::String>(QuoraxStringNew("abcdefghijklmnopqrst"));
        Marshal::StructureToPtr(record, native, false);
        EXPECT_EQ(0, memcmp(native + 1, "abcdefgh\0", 9));

        native[44] = 7;  // any byte set reads true
        const Labelled back = Marshal::PtrToStructure<Labelled>(native);
        EXPECT_EQ("abcdefgh", quorax_test::Utf8(back.label));
        ASSERT_EQ(2, back.entries->get_Length());
        EXPECT_EQ(-1, back.entries->at(1).c);
        EXPECT_EQ(-3, back.inners->at(1).b);
        EXPECT_TRUE(back.flags->at(0));
        Marshal::StructureToPtr(back, native, false);
        memcpy(&word, native + 44, 4);
        EXPECT_EQ(1, word);  // written again as 1

        memset(native, 'x', sizeof(native));  // no zero within the text: all nine bytes
        EXPECT_EQ("xxxxxxxxx", quorax_test::Utf8(Marshal::PtrToStructure<Labelled>(native).label));
        record.label = nullptr;
        record.entries = nullptr;
        Marshal::StructureToPtr(record, native, false);
        for (int i = 1; i < 36; ++i)
            if (i < 10 || i >= 12)  // padding is not written
                EXPECT_EQ(0, native[i]) << i;
    }

    TEST(MarshalTest, RefusedRecords)
    {
        EXPECT_TRUE(Raises<MarshalDirectiveException>([] { Marshal::SizeOf<marshal_test::WithText>(); }));
        EXPECT_TRUE(Raises<MarshalDirectiveException>([] { Marshal::SizeOf<marshal_test::WithLooseArray>(); }));
        EXPECT_TRUE(Raises<System::ArgumentException>([] { Marshal::SizeOf(ClassOf<System::String>()); }));
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>([] { Marshal::AllocHGlobal(-1); }));
        uint8_t native[8];
        EXPECT_TRUE(Raises<System::ArgumentOutOfRangeException>(
            [&] { Marshal::Copy(quorax::Array<uint8_t>::New(4), 1, native, 4); }));
    }
}

}  // namespace marshal_tests
