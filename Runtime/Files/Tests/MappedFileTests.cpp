// Mapping local files read-only: the bytes as stored, and every case that is left to the
// caller's ordinary read (other handlers, missing, empty, folders).
#include "Runtime/Files/Tests/FileOperationsTestSupport.h"

#include <string.h>

#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Files/MappedFile.h"

namespace mapped_file_tests
{

using namespace filetest;

namespace
{
    class MappedFileTest : public FileOperationsFixture {};

    // Copies by the mapped size and not up to a terminator, so zero bytes inside the file take
    // part in the comparison.
    std::string Contents(const MappedFile& mapped)
    {
        return std::string(reinterpret_cast<const char*>(mapped.GetData()), (size_t)mapped.GetSize());
    }
}

TEST_F(MappedFileTest, MapsTheStoredBytesAndUnmapsOnRemapAndDestruction)
{
    // 12305 bytes: the 17 past a multiple of 4096 show that GetSize gives the file's length and
    // not a rounded one.
    std::string big(3 * 4096 + 17, '\0');
    // 131 is odd, so 256 consecutive bytes take every value, zero included.
    for (size_t i = 0; i < big.size(); ++i)
        big[i] = (char)(i * 131 + 7);
    MakeFile("big", big);
    MakeFile("small", "abc");

    MappedFile mapped;
    EXPECT_FALSE(mapped.IsMapped());
    ASSERT_TRUE(mapped.Map("big"));  // completed against the current directory
    EXPECT_TRUE(mapped.IsMapped());
    EXPECT_EQ(mapped.GetSize(), big.size());
    EXPECT_EQ(Contents(mapped), big);

    // Mapped again without an Unmap in between: Map itself has to drop the first mapping.
    ASSERT_TRUE(mapped.Map(Path("small").c_str()));
    EXPECT_EQ(Contents(mapped), "abc");

    mapped.Unmap();
    EXPECT_FALSE(mapped.IsMapped());
    EXPECT_EQ(mapped.GetData(), nullptr);
    EXPECT_EQ(mapped.GetSize(), 0u);
    mapped.Unmap();  // twice is harmless
}

TEST_F(MappedFileTest, WhatCannotBeMappedLeavesNothingMapped)
{
    MakeFile("empty", "");
    MakeFolder("folder");
    MakeFile("kept", "kept");
    FaultInjectingHandler handler(Path("own/"));
    Mount(handler);
    MakeFile("own/file", "served by a handler of its own");
    // Held until the loop is done, because the mem:/ case needs its file to exist while Map is
    // tried.
    GetFileSystem()->AcquireMemoryFileSystem();
    {
        // The inner scope ends the File before the mapping is attempted.
        File file;
        ASSERT_TRUE(file.Open("mem:/mapped.bin", kFileOpenWrite));
        ASSERT_TRUE(file.Write("memory", 6));
    }

    const struct { const char* name; std::string path; } cases[] = {
        {"missing", Path("missing")},
        {"empty", Path("empty")},
        {"folder", Path("folder")},
        {"another handler's path", Path("own/file")},
        {"memory file", "mem:/mapped.bin"},
    };
    for (const auto& c : cases)
    {
        MappedFile mapped;
        // Starts from a successful mapping, so the checks below also prove that a failed Map
        // clears the old state instead of keeping the bytes of "kept".
        ASSERT_TRUE(mapped.Map(Path("kept").c_str()));
        EXPECT_FALSE(mapped.Map(c.path.c_str())) << c.name;
        EXPECT_FALSE(mapped.IsMapped()) << c.name << ": the earlier mapping is gone too";
        EXPECT_EQ(mapped.GetSize(), 0u) << c.name;
    }
    GetFileSystem()->ReleaseMemoryFileSystem();
}

}  // namespace mapped_file_tests
