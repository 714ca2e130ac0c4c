// StringBuilder.
#include "Platform/ClassLibrary/Format.h"
#include "Platform/ClassLibrary/StringBuilder.h"
#include "Platform/ClassLibrary/Tests/StringTestSupport.h"

namespace string_builder_tests
{

using namespace text_test;
using System::Text::StringBuilder;

TEST(StringBuilderTest, AppendsValuesAsTheyPrint)
{
    Ref<StringBuilder> b = New<StringBuilder>();
    // The float has to print from its own precision as 0.1, not as the longer digits it has once
    // widened to double. The double 1.0 / 3 prints with fifteen significant digits.
    b->Append(S(u"n="))->Append((int32_t)-3)->Append(u' ')->Append(0.1f)->Append(u' ')->Append(1.0 / 3)->Append(u' ');
    // The null string adds nothing, so the 9 printed straight after ...775808 is the boxed short
    // and not part of the int64 minimum.
    b->Append(true)->Append((uint8_t)255)->Append((int64_t)INT64_MIN)->Append(Ref<System::String>())->Append(Box<int16_t>(9));
    // The number pairs are start and count: 1, 2 of "xyz" gives "yz", and 2, 3 of "abcdef" gives
    // "cde".
    b->Append(Ref<System::Object>())->Append(u'-', 3)->Append(Chars(u"xyz"), 1, 2)->Append(S(u"abcdef"), 2, 3);
    EXPECT_EQ(U16(b->ToString()), u"n=-3 0.1 0.333333333333333 True255-92233720368547758089---yzcde");
}

TEST(StringBuilderTest, GrowsByDoubling)
{
    Ref<StringBuilder> b = New<StringBuilder>();
    EXPECT_EQ(b->get_Capacity(), 16);
    // 17 units do not fit in 16, and one doubling to 32 is enough.
    b->Append(S(std::u16string(17, u'a')));
    EXPECT_EQ(b->get_Capacity(), 32);
    b->Append(S(std::u16string(100, u'b')));
    EXPECT_EQ(b->get_Capacity(), 117);  // doubling was not enough: what is needed
    EXPECT_EQ(b->get_Length(), 117);
    // A requested capacity below the initial text's length gives way to that length, here 3
    // instead of 2.
    EXPECT_EQ(New<StringBuilder>(S(u"abc"), 2)->get_Capacity(), 3);
    EXPECT_EQ(b->EnsureCapacity(500), 500);
    EXPECT_EQ(U16(b->ToString()), std::u16string(17, u'a') + std::u16string(100, u'b'));
}

TEST(StringBuilderTest, LengthAndCharacters)
{
    Ref<StringBuilder> b = New<StringBuilder>(S(u"hello"));
    b->set_Chars(0, u'H');
    EXPECT_EQ(b->get_Chars(4), u'o');
    // Lengthening from 5 to 7 fills the new places with NUL units. The expected string needs its
    // explicit length, since a bare literal would end at the first NUL.
    b->set_Length(7);
    EXPECT_EQ(U16(b->ToString()), std::u16string(u"Hello\0\0", 7));
    b->set_Length(2);
    EXPECT_EQ(U16(b->ToString()), u"He");
    b->Clear();
    EXPECT_EQ(b->get_Length(), 0);
    EXPECT_EQ(U16(b->ToString()), u"");
    Raised<System::ArgumentOutOfRangeException>([&] { b->get_Chars(0); });
    Raised<System::ArgumentOutOfRangeException>([&] { b->set_Length(-1); });
    Raised<System::ArgumentOutOfRangeException>([] { New<StringBuilder>(-1); });
    Ref<StringBuilder> full = New<StringBuilder>(S(u"abcd"));
    // Capacity may not drop below the four units already held.
    Raised<System::ArgumentOutOfRangeException>([&] { full->set_Capacity(3); });
}

TEST(StringBuilderTest, InsertRemoveReplace)
{
    Ref<StringBuilder> b = New<StringBuilder>(S(u"a-b-c"));
    // Each index refers to the text left by the previous insert: "<a-b-c" is 6 long, so 6 is its
    // end, and the boxed 0 then lands behind "<".
    b->Insert(0, S(u"<"))->Insert(6, u'>')->Insert(1, Box<int32_t>(0));
    EXPECT_EQ(U16(b->ToString()), u"<0a-b-c>");
    b->Remove(1, 1);
    EXPECT_EQ(U16(b->ToString()), u"<a-b-c>");
    b->Replace(S(u"-"), S(u"--"));
    EXPECT_EQ(U16(b->ToString()), u"<a--b--c>");
    // A null replacement deletes the match. The range of 4 covers "<a--", so the second "--"
    // stays.
    b->Replace(S(u"--"), Ref<System::String>(), 0, 4);  // only inside the range
    EXPECT_EQ(U16(b->ToString()), u"<ab--c>");
    // The range starts at 1, behind the "<", which therefore is not replaced.
    b->Replace(u'-', u'+')->Replace(u'<', u'[', 1, 5);
    EXPECT_EQ(U16(b->ToString()), u"<ab++c>");
    EXPECT_EQ(U16(b->ToString(1, 3)), u"ab+");
    // The text is 7 long here: inserting at 7 would append, 8 is past the end, and 5 + 3 in the
    // next two checks also reaches 8.
    Raised<System::ArgumentOutOfRangeException>([&] { b->Insert(8, S(u"x")); });
    Raised<System::ArgumentOutOfRangeException>([&] { b->Remove(5, 3); });
    Raised<System::ArgumentOutOfRangeException>([&] { b->ToString(5, 3); });
    Raised<System::ArgumentException>([&] { b->Replace(S(u""), S(u"x")); });
    Raised<System::ArgumentNullException>([&] { b->Replace(Ref<System::String>(), S(u"x")); });
}

TEST(StringBuilderTest, FormatsAndLines)
{
    Ref<StringBuilder> b = New<StringBuilder>();
    // D2 pads 5 to "05", and the width 3 right-aligns "x" behind two spaces. AppendLine ends lines
    // with a single "\n".
    b->AppendFormat(S(u"{0:D2}:{1,3}"), Box<int32_t>(5), S(u"x"))->AppendLine()->AppendLine(S(u"end"));
    EXPECT_EQ(U16(b->ToString()), u"05:  x\nend\n");
    Raised<System::FormatException>([&] { b->AppendFormat(S(u"{1}"), Box<int32_t>(5)); });
    EXPECT_EQ(U16(b->ToString()), u"05:  x\nend\n");  // a failed format appends nothing
}

}  // namespace string_builder_tests
