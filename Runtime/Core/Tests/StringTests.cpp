// The engine string: inline, owned and borrowed text, aliasing sources, searches and
// comparison order.
#include <gtest/gtest.h>

#include <stdint.h>
#include <string.h>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace string_tests
{

namespace
{
    // A label other than the strings' default kMemString, so a test can tell a kept label from one
    // that fell back to the default.
    const MemLabelIdentifier kOtherLabel = kMemDefault;

    // True when the characters lie within the object's own bytes. Heap and borrowed text both fall
    // outside, so false alone does not say which of the two it is. The addresses are compared as
    // integers because ordering pointers into unrelated objects is unspecified.
    bool IsInline(const core::string& s)
    {
        const uintptr_t p = reinterpret_cast<uintptr_t>(s.data());
        const uintptr_t self = reinterpret_cast<uintptr_t>(&s);
        return p >= self && p < self + sizeof(s);
    }

    bool Aligned16(const void* p) { return (reinterpret_cast<uintptr_t>(p) & 15) == 0; }

    // The block behind p comes from the allocator serving label and holds at least bytes.
    ::testing::AssertionResult HeldInLabel(const void* p, MemLabelIdentifier label, size_t bytes)
    {
        BaseAllocator* allocator = GetMemoryManager().GetAllocatorForLabel(label);
        // Ownership is settled before the size is asked for, so GetAllocationSize only sees a
        // pointer this allocator claims.
        if (allocator == nullptr || !allocator->Owns(p))
            return ::testing::AssertionFailure() << "block not owned by the allocator of label " << label;
        const size_t size = allocator->GetAllocationSize(p);
        if (size < bytes)
            return ::testing::AssertionFailure() << "block of " << size << " bytes, wanted " << bytes;
        return ::testing::AssertionSuccess();
    }

    // Lives in read-only data: writing to it through a borrowed string would crash.
    const char kLongText[] = "borrowed text of some length";
    // Twelve characters, the escaped backslash being one, so offset 6 is the 'b' of "borrow". An
    // own copy of it fits inline, while the 28 characters of kLongText need the heap.
    const char kShortText[] = "short\\borrow";
}

TEST(CoreString, DefaultIsEmptyInlineInStringLabel)
{
    core::string s;
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_TRUE(IsInline(s));
    EXPECT_EQ(s.get_memory_label(), kMemString);
}

// Capacity leaves out the terminator: 15 characters and the zero fill 16 bytes, the longest text
// that stays inside the object.
TEST(CoreString, FifteenCharactersStayInline)
{
    core::string s("0123456789abcde", kOtherLabel);
    EXPECT_TRUE(IsInline(s));
    EXPECT_EQ(s.size(), 15u);
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_STREQ(s.c_str(), "0123456789abcde");
}

// Every way of reaching 16 characters without doubling ends in a 17-byte heap buffer
// (capacity 16) aligned to 16, in the string's label.
struct SixteenthCase
{
    // Becomes the suffix of the test's name, so it must be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    // Gets an empty string in kOtherLabel and must leave it holding "0123456789abcdef". A plain
    // function pointer is enough because the lambdas capture nothing.
    void (*make)(core::string& s);
    // 16 where the way grows to exactly what is needed, 30 where it doubles the inline capacity of
    // 15.
    size_t expectedCapacity;
};

class CoreStringSixteenth : public ::testing::TestWithParam<SixteenthCase> {};

TEST_P(CoreStringSixteenth, MovesToHeap)
{
    core::string s(kOtherLabel);
    GetParam().make(s);
    EXPECT_FALSE(IsInline(s));
    EXPECT_EQ(s.size(), 16u);
    EXPECT_STREQ(s.c_str(), "0123456789abcdef");
    EXPECT_EQ(s.capacity(), GetParam().expectedCapacity);
    EXPECT_TRUE(Aligned16(s.data()));
    // One byte more than the capacity, for the terminator: 17 or 31 bytes.
    EXPECT_TRUE(HeldInLabel(s.data(), kOtherLabel, GetParam().expectedCapacity + 1));
    EXPECT_EQ(s.get_memory_label(), kOtherLabel);
}

// Static storage lets the lambdas below use it without a capture.
static const char kSixteen[] = "0123456789abcdef";

// All but the first start from a full inline string of 15. Reserve makes room for 16 beforehand,
// so its push_back finds space and does not double; the same push_back without it goes to 30.
// Resize only sets the length, so the last character is written through begin().
INSTANTIATE_TEST_SUITE_P(Ways, CoreStringSixteenth, ::testing::Values(
    SixteenthCase{"Assign", [](core::string& s) { s.assign(kSixteen, 16); }, 16},
    SixteenthCase{"AppendRange", [](core::string& s) { s.assign(kSixteen, 15); s.append(kSixteen + 15, kSixteen + 16); }, 16},
    SixteenthCase{"Resize", [](core::string& s) { s.assign(kSixteen, 15); s.resize(16); s.begin()[15] = 'f'; }, 16},
    SixteenthCase{"Reserve", [](core::string& s) { s.assign(kSixteen, 15); s.reserve(16); s.push_back('f'); }, 16},
    SixteenthCase{"AppendDoubles", [](core::string& s) { s.assign(kSixteen, 15); s.append("f", 1); }, 30},
    SixteenthCase{"PushBackDoubles", [](core::string& s) { s.assign(kSixteen, 15); s.push_back('f'); }, 30}),
    [](const ::testing::TestParamInfo<SixteenthCase>& info) { return info.param.name; });

TEST(CoreString, ConstructFromRangeAndLengthInLabel)
{
    const char text[] = "range of characters";
    core::string a(text, text + 5, kOtherLabel);
    core::string b(text, 8, kOtherLabel);
    EXPECT_EQ(a, "range");
    EXPECT_EQ(b, "range of");
    EXPECT_EQ(a.get_memory_label(), kOtherLabel);
    EXPECT_EQ(b.get_memory_label(), kOtherLabel);
}

// The source of each append lies in the string that is growing. If the old buffer were released or
// overwritten before the source was read, the added characters would be garbage.
TEST(CoreString, SelfAppendAfterBufferMoves)
{
    // Inline to heap.
    core::string s("0123456789");
    // 10 + 10 characters exceed 15, so the text leaves the object while the argument still points
    // into it.
    s.append(s.c_str(), s.size());
    EXPECT_EQ(s, "01234567890123456789");

    // Owned buffer that has to grow: the source moves with it.
    core::string t(kSixteen, 16);
    // Without a full buffer the next append would fit in place and the case would prove nothing,
    // hence ASSERT.
    ASSERT_EQ(t.capacity(), 16u);
    t += t;
    EXPECT_EQ(t, "0123456789abcdef0123456789abcdef");
    t.append(t.c_str() + 30, 2);
    EXPECT_EQ(t, "0123456789abcdef0123456789abcdefef");

    // A range of its own characters.
    core::string u(kSixteen, 16);
    // Characters 10 to 15, "abcdef", are added to the 16 already there.
    u.append(u.begin() + 10, u.end());
    EXPECT_EQ(u, "0123456789abcdefabcdef");
}

// Source and destination overlap here, so the characters must be moved in a way that allows
// overlap. The unchanged data pointer and capacity show that no new buffer was taken.
TEST(CoreString, AssignOwnSubstringShrinksInPlace)
{
    core::string owned("0123456789abcdefghij", kOtherLabel);
    const char* buffer = owned.data();
    const size_t capacity = owned.capacity();
    // Characters 5 to 14 move down to 0 to 9, so half of the source range is also destination.
    owned.assign(owned.data() + 5, 10);
    EXPECT_EQ(owned, "56789abcde");
    EXPECT_EQ(owned.data(), buffer);
    EXPECT_EQ(owned.capacity(), capacity);

    // The source is already in place: only the length drops, from 10 to 3.
    owned.assign(owned.data(), 3);
    EXPECT_EQ(owned, "567");
    EXPECT_EQ(owned.data(), buffer);

    core::string inlined("abcdef");
    inlined.assign(inlined.data() + 2, 2);
    EXPECT_EQ(inlined, "cd");
    EXPECT_TRUE(IsInline(inlined));

    // A length running past the end takes what is there.
    core::string past("abcdef");
    // Two characters remain from offset 4 of 6, so the 100 asked for is cut to 2 and nothing past
    // the text is read.
    past.assign(past.data() + 4, 100);
    EXPECT_EQ(past, "ef");
}

// A borrowed string points at the caller's characters, and copies of it point there too. That text
// must therefore outlive every string sharing it, until each has taken its own copy. Calling
// data() does not cause that copy; the non-const operator[] and begin() do.
TEST(CoreString, BorrowedCopySharesUntilMutableAccess)
{
    const size_t n = strlen(kLongText);
    core::string borrowed;
    borrowed.borrow(kLongText, n);
    EXPECT_EQ(borrowed.data(), kLongText);
    EXPECT_EQ(borrowed.size(), n);
    // No spare room is reported: the capacity is just the borrowed length.
    EXPECT_EQ(borrowed.capacity(), n);

    core::string copy(borrowed);
    EXPECT_EQ(copy.data(), kLongText);

    // Assignment drops this owned buffer and takes up the borrowed pointer, but the target keeps
    // its own label.
    core::string assigned("an owned buffer to give up", kOtherLabel);
    assigned = borrowed;
    EXPECT_EQ(assigned.data(), kLongText);
    EXPECT_EQ(assigned.get_memory_label(), kOtherLabel);

    // The write lands in a fresh copy, on the heap since 28 characters exceed 15. The literal and
    // the other string sharing it stay as they were.
    copy[0] = 'B';
    EXPECT_NE(copy.data(), kLongText);
    EXPECT_FALSE(IsInline(copy));
    EXPECT_TRUE(Aligned16(copy.data()));
    EXPECT_EQ(copy, "Borrowed text of some length");
    EXPECT_STREQ(kLongText, "borrowed text of some length");
    EXPECT_EQ(assigned.data(), kLongText);

    // Short borrowed text comes inline.
    core::string shortCopy;
    // Only the first five characters are borrowed, so the text is followed by a backslash and not
    // by a terminator; the length alone marks its end.
    shortCopy.borrow(kShortText, 5);
    *shortCopy.begin() = 'S';
    EXPECT_TRUE(IsInline(shortCopy));
    EXPECT_EQ(shortCopy, "Short");
}

TEST(CoreString, BorrowedTextIsNeverWritten)
{
    // kShortText sits in read-only memory: any write through these calls would crash.
    core::string a;
    a.borrow(kShortText, strlen(kShortText));
    // The source is the borrowed text itself: "bor" starts at offset 6, after "short" and the
    // backslash.
    a.assign(a.data() + 6, 3);
    EXPECT_EQ(a, "bor");

    core::string b;
    b.borrow(kShortText, strlen(kShortText));
    b.erase(0, 6);
    EXPECT_EQ(b, "borrow");

    core::string c;
    c.borrow(kShortText, strlen(kShortText));
    ConvertSeparatorsInString(c);
    EXPECT_EQ(c, "short/borrow");

    core::string d;
    d.borrow(kLongText, strlen(kLongText));
    // Shortening looks like a mere change of length, yet a terminator at index 3 would overwrite
    // the 'r' of the borrowed text. The string has to stop borrowing or leave that byte alone;
    // clear() below has the same problem at index 0.
    d.resize(3);
    EXPECT_EQ(d, "bor");

    core::string e;
    e.borrow(kLongText, strlen(kLongText));
    e.clear();
    EXPECT_TRUE(e.empty());
    EXPECT_STREQ(kShortText, "short\\borrow");
    EXPECT_STREQ(kLongText, "borrowed text of some length");
}

// Unlike clear(), which keeps an owned buffer and its capacity, this gives the buffer up and
// returns to the inline capacity of 15.
TEST(CoreString, DeallocateLeavesEmptyInlineInSameLabel)
{
    core::string s("a text long enough for the heap", kOtherLabel);
    s.deallocate();
    EXPECT_TRUE(s.empty());
    EXPECT_TRUE(IsInline(s));
    EXPECT_EQ(s.capacity(), 15u);
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.get_memory_label(), kOtherLabel);
}

TEST(CoreString, ResizeAndReserveGrowth)
{
    core::string s(kSixteen, 16);
    // 20 exceeds the capacity of 16 but is below its double, so the capacity becomes 32. The next
    // resize, to 70, is past 2 * 32 = 64 and gets 70.
    s.resize(20, true);
    EXPECT_EQ(s.capacity(), 32u);
    EXPECT_EQ(s.size(), 20u);
    EXPECT_EQ(s.c_str()[20], '\0');

    s.resize(70, true);  // not below twice the capacity: exactly the length
    EXPECT_EQ(s.capacity(), 70u);

    s.resize(4);
    EXPECT_EQ(s, "0123");
    EXPECT_EQ(s.capacity(), 70u);

    const char* buffer = s.data();
    // A reserve below the current capacity does nothing: it neither shrinks the buffer nor moves
    // the text.
    s.reserve(10);
    EXPECT_EQ(s.data(), buffer);
    EXPECT_EQ(s.capacity(), 70u);
    // Here reserve differs from resize: 100 is below twice 70, yet the capacity becomes exactly
    // 100 and not 140.
    s.reserve(100);
    EXPECT_EQ(s.capacity(), 100u);
    EXPECT_EQ(s, "0123");

    core::string small("abc");
    small.reserve(15);
    EXPECT_TRUE(IsInline(small));
}

// A constructed copy takes its source's label, while an assigned string keeps the label it had.
// Moving hands over the buffer only when both labels agree.
TEST(CoreString, CopyAndMoveLabels)
{
    core::string source("text in another label, long", kOtherLabel);
    core::string copy(source);
    EXPECT_EQ(copy.get_memory_label(), kOtherLabel);
    EXPECT_EQ(copy, source);
    // Owned text is duplicated, whereas copies of a borrowed string share one address.
    EXPECT_NE(copy.data(), source.data());

    core::string target("x");
    target = source;
    EXPECT_EQ(target.get_memory_label(), kMemString);
    EXPECT_EQ(target, source);

    // Releasing the target's buffer before reading the source would lose the text here, as both
    // are the same string.
    target = target;
    EXPECT_EQ(target, source);

    const char* buffer = source.data();
    core::string moved(static_cast<core::string&&>(source));
    EXPECT_EQ(moved.data(), buffer);
    EXPECT_EQ(moved.get_memory_label(), kOtherLabel);
    EXPECT_TRUE(source.empty());

    // A buffer in another label is copied, so the target's text stays in its label.
    core::string other(kMemString);
    other = static_cast<core::string&&>(moved);
    EXPECT_EQ(other.get_memory_label(), kMemString);
    EXPECT_NE(other.data(), buffer);
    EXPECT_EQ(other, "text in another label, long");

    core::string same(kOtherLabel);
    core::string from("another buffer in the other label", kOtherLabel);
    const char* fromBuffer = from.data();
    // Both strings are in kOtherLabel, so the buffer itself changes hands and its address stays
    // the same.
    same = static_cast<core::string&&>(from);
    EXPECT_EQ(same.data(), fromBuffer);
    EXPECT_TRUE(from.empty());
}

// One side is inline and has no buffer to trade, so its characters must be carried over. Labels
// travel with the text here, in contrast to assignment.
TEST(CoreString, SwapExchangesTextAndLabel)
{
    core::string a("inline");
    core::string b("a heap text in another label", kOtherLabel);
    a.swap(b);
    EXPECT_EQ(a, "a heap text in another label");
    EXPECT_EQ(a.get_memory_label(), kOtherLabel);
    EXPECT_EQ(b, "inline");
    EXPECT_TRUE(IsInline(b));
}

TEST(CoreString, SubstrAndErase)
{
    core::string s("0123456789abcdefghij", kOtherLabel);
    core::string sub = s.substr(5, 3);
    EXPECT_EQ(sub, "567");
    EXPECT_EQ(sub.get_memory_label(), kOtherLabel);
    EXPECT_EQ(s.substr(18), "ij");
    EXPECT_EQ(s.substr(18, 100), "ij");
    // A start at or past the end gives an empty string; std::string would throw for 25.
    EXPECT_TRUE(s.substr(20).empty());
    EXPECT_TRUE(s.substr(25).empty());

    s.erase(2, 0);
    EXPECT_EQ(s, "0123456789abcdefghij");
    s.erase(2, 3);
    EXPECT_EQ(s, "0156789abcdefghij");
    // The text is 17 long by now, so only the 7 characters from index 10 on are removed, not 100.
    s.erase(10, 100);
    EXPECT_EQ(s, "0156789abc");
    EXPECT_EQ(strlen(s.c_str()), 10u);
    // Index 10 equals the length and 50 is beyond it: both calls leave the text alone.
    s.erase(10, 1);
    s.erase(50, 1);
    EXPECT_EQ(s, "0156789abc");
}

// Keeping the capacity lets the string be filled again to the same length without an allocation.
TEST(CoreString, ClearKeepsOwnedBuffer)
{
    core::string s("a text long enough for the heap");
    const size_t capacity = s.capacity();
    s.clear();
    EXPECT_TRUE(s.empty());
    EXPECT_STREQ(s.c_str(), "");
    EXPECT_EQ(s.capacity(), capacity);
}

// ---------------------------------------------------------------------------------------
// Searches

enum SearchOp { kFind, kRFind, kFirstNotOf, kLastOf, kLastNotOf };

struct SearchCase
{
    const char* text;
    SearchOp op;
    const char* argument;
    // For the forward searches, the first position looked at; for the backward ones, the last
    // position where a match may begin, with npos meaning from the end.
    size_t start;
    size_t expected;
};

// Found by googletest through the argument's namespace, so a failing row prints as a readable call
// instead of raw bytes.
void PrintTo(const SearchCase& c, std::ostream* os)
{
    // Indexed by SearchOp, so the order must follow the enum.
    static const char* const kNames[] = {"find", "rfind", "find_first_not_of", "find_last_of", "find_last_not_of"};
    *os << '"' << c.text << "\"." << kNames[c.op] << "(\"" << c.argument << "\", " << c.start << ")";
}

class CoreStringSearch : public ::testing::TestWithParam<SearchCase> {};

TEST_P(CoreStringSearch, Answers)
{
    const SearchCase& c = GetParam();
    const core::string s(c.text);
    const size_t n = strlen(c.argument);
    size_t result = 0;
    switch (c.op)
    {
        // The length is passed last, after the start. It comes from strlen, so an argument in the
        // table cannot contain a zero byte.
        case kFind: result = s.find(c.argument, c.start, n); break;
        case kRFind: result = s.rfind(c.argument, c.start, n); break;
        case kFirstNotOf: result = s.find_first_not_of(c.argument, c.start, n); break;
        case kLastOf: result = s.find_last_of(c.argument, c.start, n); break;
        case kLastNotOf: result = s.find_last_not_of(c.argument, c.start, n); break;
    }
    EXPECT_EQ(result, c.expected);
}

static const size_t npos = core::string::npos;

// Each row reads text, search, argument, start, answer. Looking for "abc" backwards in "abcabc"
// gives 3 from start 5 but 0 from start 2, since the match must begin at or before the start. An
// empty argument to rfind matches at the start itself, cut to the length: 100 becomes 11.
INSTANTIATE_TEST_SUITE_P(Table, CoreStringSearch, ::testing::Values(
    // The set searches answer -1 on an empty string, even with an empty set.
    SearchCase{"", kFirstNotOf, "/", 0, npos},
    SearchCase{"", kFirstNotOf, "", 0, npos},
    SearchCase{"", kLastOf, "/", npos, npos},
    SearchCase{"", kLastNotOf, "/", npos, npos},
    SearchCase{"", kLastNotOf, "", npos, npos},

    SearchCase{"//a", kFirstNotOf, "/", 0, 2},
    SearchCase{"///", kFirstNotOf, "/", 0, npos},
    SearchCase{"abc", kFirstNotOf, "x", 3, npos},
    SearchCase{"abc", kFirstNotOf, "", 1, 1},
    SearchCase{"a/b", kFirstNotOf, "/a", 1, 2},

    SearchCase{"a/b/c", kLastOf, "/", npos, 3},
    SearchCase{"a/b/c", kLastOf, "/", 2, 1},
    SearchCase{"a/b/c", kLastOf, "/", 0, npos},
    SearchCase{"a/b/c", kLastOf, "", npos, npos},
    SearchCase{"/bc", kLastOf, "/", 0, 0},

    SearchCase{"ab//", kLastNotOf, "/", npos, 1},
    SearchCase{"ab//", kLastNotOf, "", npos, 3},
    SearchCase{"ab//", kLastNotOf, "", 1, 1},
    SearchCase{"///", kLastNotOf, "/", npos, npos},
    SearchCase{"a//", kLastNotOf, "/", 0, 0},

    SearchCase{"hello world", kFind, "o", 0, 4},
    SearchCase{"hello world", kFind, "o", 5, 7},
    SearchCase{"hello world", kFind, "world", 0, 6},
    SearchCase{"hello world", kFind, "worlds", 0, npos},
    SearchCase{"hello world", kFind, "xyz", 0, npos},
    SearchCase{"abc", kFind, "bc", 1, 1},
    SearchCase{"abc", kFind, "c", 3, npos},
    SearchCase{"ab", kFind, "abc", 0, npos},
    SearchCase{"abc", kFind, "", 2, 2},
    SearchCase{"", kFind, "a", 0, npos},

    SearchCase{"hello world", kRFind, "o", npos, 7},
    SearchCase{"hello world", kRFind, "o", 6, 4},
    SearchCase{"hello world", kRFind, "hello", npos, 0},
    SearchCase{"abcabc", kRFind, "abc", 5, 3},
    SearchCase{"abcabc", kRFind, "abc", 2, 0},
    SearchCase{"aaa", kRFind, "b", npos, npos},
    SearchCase{"ab", kRFind, "abc", npos, npos},
    SearchCase{"hello world", kRFind, "", 100, 11},
    SearchCase{"hello world", kRFind, "", 3, 3},
    SearchCase{"", kRFind, "a", npos, npos}));

TEST(CoreString, SearchConveniences)
{
    const core::string s("path/to/file.txt");
    EXPECT_EQ(s.find('/'), 4u);
    EXPECT_EQ(s.rfind('/'), 7u);
    EXPECT_EQ(s.find(core::string("file")), 8u);
    EXPECT_EQ(s.find_last_of('.'), 12u);
    // The argument is a set of characters, not a word: p, a, t and h are all skipped and the slash
    // at 4 is the first one outside the set.
    EXPECT_EQ(s.find_first_not_of("path"), 4u);
    EXPECT_EQ(s.find_last_not_of("txt"), 12u);
}

// ---------------------------------------------------------------------------------------
// Comparison and concatenation

TEST(CoreString, EqualityComparesSizeAndBytes)
{
    EXPECT_EQ(core::string("abc"), core::string("abc"));
    EXPECT_NE(core::string("abc"), core::string("abcd"));
    // The explicit length keeps the zero byte in the text. A comparison that stopped at the zero
    // would see "a" on both sides and call them equal.
    EXPECT_NE(core::string("a\0b", 3), core::string("a\0c", 3));
    EXPECT_EQ(core::string("a\0b", 3), core::string("a\0b", 3));
    EXPECT_TRUE(core::string("abc") == "abc");
    EXPECT_TRUE("abc" != core::string("ab"));
}

TEST(CoreString, LessIsUnsignedAndPrefixFirst)
{
    // As a signed char this byte is -128 and would sort before 'a'; as an unsigned one it is 128,
    // after 97.
    const core::string high("\x80");
    const core::string low("a");
    EXPECT_TRUE(low < high);
    EXPECT_FALSE(high < low);

    EXPECT_TRUE(core::string("ab") < core::string("abc"));
    EXPECT_FALSE(core::string("abc") < core::string("ab"));
    EXPECT_TRUE(core::string("") < core::string("a"));
    EXPECT_FALSE(core::string("abc") < core::string("abc"));
    EXPECT_TRUE(core::string("abc") < core::string("abd"));
    // The second characters decide, 'b' before 'c'; neither the high byte nor the greater length
    // behind them counts.
    EXPECT_TRUE(core::string("ab\xff", 3) < core::string("ac", 2));
}

// With two strings the left one decides the label; with a literal on either side, the only string
// does.
TEST(CoreString, ConcatenationTakesTheStringOperandsLabel)
{
    const core::string a("left side ", kOtherLabel);
    const core::string b("right side", kMemString);

    const core::string ab = a + b;
    EXPECT_EQ(ab, "left side right side");
    EXPECT_EQ(ab.get_memory_label(), kOtherLabel);

    const core::string ba = b + a;
    EXPECT_EQ(ba.get_memory_label(), kMemString);

    const core::string ac = a + "text";
    EXPECT_EQ(ac, "left side text");
    EXPECT_EQ(ac.get_memory_label(), kOtherLabel);

    const core::string ca = "text " + a;
    EXPECT_EQ(ca, "text left side ");
    EXPECT_EQ(ca.get_memory_label(), kOtherLabel);
}

TEST(CoreString, ConvertSeparators)
{
    core::string s("C:\\dir\\sub\\file");
    ConvertSeparatorsInString(s);
    EXPECT_EQ(s, "C:/dir/sub/file");
}

TEST(CoreString, NullCStringIsEmpty)
{
    // The cast selects the C string constructor. Taking the length of a null pointer would be
    // undefined, so null has to be caught first, here and in append.
    core::string s(static_cast<const char*>(nullptr));
    EXPECT_TRUE(s.empty());
    s = "abc";
    s.append(static_cast<const char*>(nullptr));
    EXPECT_EQ(s, "abc");
}

}  // namespace string_tests
