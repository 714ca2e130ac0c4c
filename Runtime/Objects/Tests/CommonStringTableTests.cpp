// The common string buffer, its FNV-1a bucket table and the lookup of names in it.
#include <gtest/gtest.h>

#include <string.h>

#include <string>

#include "Runtime/Objects/BaseObjects/CommonStringTable.h"

namespace common_string_table_tests
{

TEST(CommonStringTable, NamesSitAtTheirOffsets)
{
    struct Case { const char* name; int offset; };
    // Offsets count each name's terminator: "AABB" fills bytes 0 to 3 and its zero sits at 4, so
    // the next name begins at 5.
    const Case cases[] = {
        {"AABB", 0}, {"Array", 49}, {"int", 225}, {"string", 855}, {"Type*", 1066},
    };
    const char* buffer = GetCommonStringBuffer();
    for (const Case& c : cases)
    {
        const char* found = FindCommonString(c.name);
        ASSERT_NE(found, nullptr) << c.name;
        // Comparing addresses shows that the lookup hands out the buffer's own text, not an equal
        // string elsewhere.
        EXPECT_EQ(found - buffer, c.offset) << c.name;
        EXPECT_STREQ(buffer + c.offset, c.name);
    }
}

TEST(CommonStringTable, BufferIsTheNamesThenAnEmptyName)
{
    const char* buffer = GetCommonStringBuffer();
    int names = 0;
    size_t at = 0;
    // Each step skips a name and its zero, so from "int" at 225 the walk goes to 229. A zero byte
    // found there is the empty name that ends the list.
    while (buffer[at] != 0)
    {
        ++names;
        at += strlen(buffer + at) + 1;
    }
    EXPECT_EQ(names, (int)CommonStringTable::kNameCount);
    EXPECT_EQ(at, CommonStringTable::kBufferSize - 1u);  // the empty name is the last byte
}

TEST(CommonStringTable, FNV1aHash)
{
    // With no bytes to mix in, the hash is the 32-bit FNV-1a offset basis itself.
    EXPECT_EQ(ComputeFNV1aHash(""), 0x811c9dc5u);
    EXPECT_EQ(ComputeFNV1aHash("a"), 0xe40c292cu);
    EXPECT_EQ(ComputeFNV1aHash("foobar"), 0xbf9cf968u);
    // Bytes, not a C string: a zero byte counts.
    EXPECT_NE(ComputeFNV1aHash("a\0b", 3), ComputeFNV1aHash("a"));
}

TEST(CommonStringTable, EveryNameIsInTheBucketOfItsHash)
{
    const CommonStringTable& table = GetCommonStringTable();
    const char* buffer = GetCommonStringBuffer();
    // Bucket b owns the entries of offsets from bucketStart[b] up to, but not including,
    // bucketStart[b + 1]. That takes one start more than there are buckets, the last being the
    // name count.
    EXPECT_EQ(table.bucketStart[0], 0);
    EXPECT_EQ(table.bucketStart[CommonStringTable::kBucketCount], CommonStringTable::kNameCount);
    for (uint32_t b = 0; b < CommonStringTable::kBucketCount; ++b)
    {
        // Equal starts mean an empty bucket. Starts that never fall, running from 0 to the name
        // count, make the inner loop visit each entry once.
        ASSERT_LE(table.bucketStart[b], table.bucketStart[b + 1]);
        for (uint32_t i = table.bucketStart[b]; i < table.bucketStart[b + 1]; ++i)
            EXPECT_EQ(ComputeFNV1aHash(buffer + table.offsets[i]) % CommonStringTable::kBucketCount, b)
                << buffer + table.offsets[i];
    }
}

TEST(CommonStringTable, EveryNameIsFoundFromACopy)
{
    const char* buffer = GetCommonStringBuffer();
    for (size_t at = 0; buffer[at] != 0; at += strlen(buffer + at) + 1)
    {
        // The copy lies outside the buffer, so only a comparison of the text can find it.
        const std::string copy(buffer + at);
        EXPECT_EQ(FindCommonString(copy.c_str()), buffer + at) << copy;
    }
}

TEST(CommonStringTable, OtherTextsAreNotFound)
{
    // Case, prefixes, extensions and the empty text are not names of the buffer.
    const char* const misses[] = {"aabb", "Arr", "Arrays", "Type", "int ", "", "PPtr<Mesh>", "Gradient2"};
    for (const char* text : misses)
    {
        const std::string copy(text);
        EXPECT_EQ(FindCommonString(copy.c_str()), nullptr) << '"' << text << '"';
    }
    EXPECT_EQ(FindCommonString(nullptr), nullptr);
}

TEST(CommonStringTable, PointerIntoTheBufferIsAnsweredAsItIs)
{
    const char* buffer = GetCommonStringBuffer();
    // Even a pointer into the middle of a name: it already lies in the buffer.
    EXPECT_EQ(FindCommonString(buffer + 226), buffer + 226);
    EXPECT_TRUE(IsCommonStringPointer(buffer));
    EXPECT_TRUE(IsCommonStringPointer(buffer + CommonStringTable::kBufferSize - 1));
    // The range is half open: the final zero byte belongs to it, the address after it does not.
    EXPECT_FALSE(IsCommonStringPointer(buffer + CommonStringTable::kBufferSize));
    const std::string copy("int");
    EXPECT_FALSE(IsCommonStringPointer(copy.c_str()));
}

}  // namespace common_string_table_tests
