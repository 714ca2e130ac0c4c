/*
 * Checks path-string helpers and hash-to-hex helpers against literal expected results. Most path
 * cases sit in tables whose rows pair a function pointer with its input and expected text; one
 * loop calls each row and names the function and its input on failure. Helpers that take a
 * separator set, edit a buffer in place or return a pointer into their input get tests of their
 * own. The hash tests compare lower-case hex text, first for raw bytes and then for known SHA-1
 * and MD5 digests.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <string>

#include "Runtime/Core/Utilities/HashStrings.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"

namespace path_utilities_tests
{

namespace
{
    // Copies by pointer and size, so a stray zero byte inside a result makes the comparison fail
    // instead of ending the text early.
    std::string Str(const core::string& s) { return std::string(s.c_str(), s.size()); }

    typedef core::string (*OneArgument)(const core::string&);
    typedef core::string (*TwoArguments)(const core::string&, const core::string&);

    struct OneCase
    {
        const char* function;
        OneArgument call;
        const char* path;
        const char* expected;
    };

    struct TwoCase
    {
        const char* function;
        TwoArguments call;
        const char* a;
        const char* b;
        const char* expected;
    };

    // DeleteLastPathNameComponent can also be called with a separator set, so the table goes
    // through this wrapper, which has exactly the OneArgument signature.
    core::string DeleteLast(const core::string& path) { return DeleteLastPathNameComponent(path); }
}

TEST(PathNames, SingleArgumentHelpers)
{
    // An extension starts at the last dot of the last component, so "a.b/c" has none and
    // "file.tar.gz" yields "gz". Deleting the last component takes the whole run of slashes before
    // it ("a//b" gives "a") but keeps a leading root slash ("/a" gives "/"). RemoveLeadingSlash
    // strips only a single slash that has text after it, so "/" and "//x" stay as they are.
    const OneCase cases[] = {
        { "GetPathNameExtension", GetPathNameExtension, "a/file.png", "png" },
        { "GetPathNameExtension", GetPathNameExtension, "a.b/c", "" },
        { "GetPathNameExtension", GetPathNameExtension, "file.tar.gz", "gz" },
        { "GetPathNameExtension", GetPathNameExtension, "file.", "" },
        { "GetPathNameExtension", GetPathNameExtension, "noext", "" },
        { "DeletePathNameExtension", DeletePathNameExtension, "dir.v2/file", "dir.v2/file" },
        { "DeletePathNameExtension", DeletePathNameExtension, "file.tar.gz", "file.tar" },
        { "DeletePathNameExtension", DeletePathNameExtension, "a/b.c", "a/b" },
        { "DeletePathNameExtension", DeletePathNameExtension, "", "" },
        { "GetLastPathNameComponent", GetLastPathNameComponent, "a/b/c", "c" },
        { "GetLastPathNameComponent", GetLastPathNameComponent, "a/b/", "" },
        { "GetLastPathNameComponent", GetLastPathNameComponent, "abc", "abc" },
        { "DeleteLastPathNameComponent", DeleteLast, "a/b/c", "a/b" },
        { "DeleteLastPathNameComponent", DeleteLast, "a/b/", "a" },
        { "DeleteLastPathNameComponent", DeleteLast, "a//b", "a" },
        { "DeleteLastPathNameComponent", DeleteLast, "/a", "/" },
        { "DeleteLastPathNameComponent", DeleteLast, "/a/", "/" },
        { "DeleteLastPathNameComponent", DeleteLast, "a", "" },
        { "DeleteLastPathNameComponent", DeleteLast, "/", "" },
        { "DeleteLastPathNameComponent", DeleteLast, "", "" },
        { "DeleteFirstPathNameComponent", DeleteFirstPathNameComponent, "a/b/c", "b/c" },
        { "DeleteFirstPathNameComponent", DeleteFirstPathNameComponent, "/a", "a" },
        { "DeleteFirstPathNameComponent", DeleteFirstPathNameComponent, "abc", "" },
        { "RemoveLeadingSlash", RemoveLeadingSlash, "/", "/" },
        { "RemoveLeadingSlash", RemoveLeadingSlash, "//x", "//x" },
        { "RemoveLeadingSlash", RemoveLeadingSlash, "/x", "x" },
        { "RemoveLeadingSlash", RemoveLeadingSlash, "x/", "x/" },
        { "RemoveLeadingSlash", RemoveLeadingSlash, "", "" },
    };
    for (const OneCase& c : cases)
        EXPECT_EQ(Str(c.call(c.path)), c.expected) << c.function << "(\"" << c.path << "\")";
}

TEST(PathNames, TwoArgumentHelpers)
{
    // The join puts one slash between two non-empty parts and drops at most one duplicate: "a/"
    // with "/b" gives "a/b", but "a/" with "//b" still gives "a//b". An empty part adds no slash,
    // and an empty extension adds no dot.
    const TwoCase cases[] = {
        { "AppendPathName", AppendPathName, "a/", "/b", "a/b" },
        { "AppendPathName", AppendPathName, "a", "b", "a/b" },
        { "AppendPathName", AppendPathName, "a/", "b", "a/b" },
        { "AppendPathName", AppendPathName, "a", "/b", "a/b" },
        { "AppendPathName", AppendPathName, "a/", "//b", "a//b" },
        { "AppendPathName", AppendPathName, "", "b", "b" },
        { "AppendPathName", AppendPathName, "a", "", "a" },
        { "AppendPathName", AppendPathName, "", "", "" },
        { "AppendPathNameExtension", AppendPathNameExtension, "file", "png", "file.png" },
        { "AppendPathNameExtension", AppendPathNameExtension, "file", "", "file" },
    };
    for (const TwoCase& c : cases)
        EXPECT_EQ(Str(c.call(c.a, c.b)), c.expected) << c.function << "(\"" << c.a << "\", \"" << c.b << "\")";

    // The joined text has 35 + 1 + 15 = 51 characters; it must come back whole and carry the
    // kMemString label.
    const core::string longJoin = AppendPathName("a directory name longer than inline", "and a file name");
    EXPECT_EQ(Str(longJoin), "a directory name longer than inline/and a file name");
    EXPECT_EQ(longJoin.get_memory_label(), kMemString);
}

TEST(PathNames, DeleteLastComponentWithASeparatorSet)
{
    // Each character of the set separates, and only the last separator found matters, so the
    // earlier backslash stays in the result unconverted.
    EXPECT_EQ(Str(DeleteLastPathNameComponent("a\\b/c", "/\\")), "a\\b");
    // The path ends in two backslashes. They go together with b and the slash before it, just as
    // "a/b/" gives "a" with the default separator.
    EXPECT_EQ(Str(DeleteLastPathNameComponent("a/b\\\\", "/\\")), "a");
    // The root rule holds for whichever separator is in use: a leading backslash is kept.
    EXPECT_EQ(Str(DeleteLastPathNameComponent("\\a", "\\")), "\\");
}

TEST(PathNames, ConvertBackslashesToSlashesInPlace)
{
    // A writable array is needed because the conversion edits the characters in place. The text is
    // six characters long and stays so, since each backslash becomes one slash and runs are not
    // merged.
    char path[] = "a\\b\\\\c";
    char* end = ConvertBackslashesToSlashes(path);
    EXPECT_STREQ(path, "a/b//c");
    // The returned pointer marks the terminating zero, which spares callers a strlen.
    EXPECT_EQ(end, path + strlen(path));
}

TEST(PathNames, SkipPathPrefix)
{
    // A match returns a pointer into this same string, past the prefix and the run of slashes
    // after it. A mismatch returns the path pointer itself, which is why those cases compare
    // addresses and not text.
    const char* path = "/data//x";
    EXPECT_STREQ(SkipPathPrefix(path, "/data", 5, true), "x");
    EXPECT_EQ(SkipPathPrefix(path, "data", 4, true), path);
    // With the last argument false, the path's leading slash may be missing from the prefix; with
    // true, as in the call before, it has to be matched.
    EXPECT_STREQ(SkipPathPrefix(path, "data", 4, false), "x");
    EXPECT_EQ(SkipPathPrefix(path, "nope", 4, false), path);
    // Only prefixLength characters of the prefix count.
    EXPECT_STREQ(SkipPathPrefix("/dat/a", "/datXYZ", 4, true), "a");
    // A length past the end of the path does not match.
    const char* shortPath = "/da";
    // The prefix literal holds real zero bytes, so its fourth character equals the path's
    // terminator. The match has to end there and not go on to a fifth character beyond the path.
    EXPECT_EQ(SkipPathPrefix(shortPath, "/da\0\0", 5, true), shortPath);
}

TEST(PathNames, RebasePath)
{
    EXPECT_EQ(Str(RebasePath("a\\b\\c", "a", "x")), "x/b/c");
    // Five characters, "root/", are cut off and the join supplies the slash again. Backslashes in
    // the new base are converted as well.
    EXPECT_EQ(Str(RebasePath("root/sub/f", "root/", "new\\base")), "new/base/sub/f");
    // The first size(oldBase) characters go whether or not they match.
    EXPECT_EQ(Str(RebasePath("zz/f", "ab", "x")), "x/f");
    // When the old base is longer than the path nothing is left over, so the new base comes back
    // without a trailing slash.
    EXPECT_EQ(Str(RebasePath("a", "abc", "x")), "x");
}

TEST(HashStrings, Hash128ToString)
{
    const uint8_t zeros[16] = {};
    EXPECT_EQ(Str(Hash128ToString(zeros)), std::string(32, '0'));

    uint8_t bytes[16];
    // 17 is 0x11, so byte i prints as the same hex digit twice, and the largest value, 15 * 17 =
    // 255, still fits a byte. A swapped or skipped byte is therefore easy to spot.
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<uint8_t>(i * 17);
    EXPECT_EQ(Str(Hash128ToString(bytes)), "00112233445566778899aabbccddeeff");

    // Byte order is memory order: a two-word hash prints word 1's low byte first.
    const uint64_t words[2] = { 0x0807060504030201ull, 0x100F0E0D0C0B0A09ull };
    // This expectation relies on a little-endian machine, where the low byte 0x01 of the first
    // word is stored first.
    EXPECT_EQ(Str(Hash128ToString(words)), "0102030405060708090a0b0c0d0e0f10");
}

TEST(HashStrings, SHA1ToStringVectors)
{
    struct Case
    {
        std::string message;
        const char* digest;
    };
    // The second message is 56 bytes long. SHA-1 padding needs at least 9 more, and 65 bytes no
    // longer fit one 64-byte block, so that row covers the extra padding block.
    const Case cases[] = {
        { "abc", "a9993e364706816aba3e25717850c26c9cd0d89d" },
        { "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "84983e441c3bd26ebaae4aa1f95129e5e54670f1" },
        { std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f" },
        { "", "da39a3ee5e6b4b0d3255bfef95601890afd80709" },
    };
    // A failure prints the message length, because one of the messages is a million characters
    // long.
    for (const Case& c : cases)
        EXPECT_EQ(Str(SHA1ToString(c.message.data(), c.message.size())), c.digest) << c.message.size() << " bytes";
}

TEST(HashStrings, MD5ToStringVectors)
{
    EXPECT_EQ(Str(MD5ToString("", 0)), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(Str(MD5ToString("abc", 3)), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(Str(MD5ToString("00:1A:2B:3C:4D:5E", 17)), "64ef59ed159b1cfd56057da3b82a7677");
}

}  // namespace path_utilities_tests
