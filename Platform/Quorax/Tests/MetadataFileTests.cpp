// The metadata file: the registry's full names, sizes and field offsets with a hash,
// written by the build and compared at start-up.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "Platform/Quorax/Tests/MetadataTestClasses.h"

namespace metadata_file_tests
{

using namespace quorax_test;

namespace
{
    // Gives each test a new, empty folder. The Metadata folder inside it is not made here, so the
    // first successful write has to make it.
    class MetadataFile : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp replaces the six X characters in place, so this must be a writable array and
            // not a pointer to a literal.
            char folder[] = "/tmp/morva-quorax-metadata-XXXXXX";
            ASSERT_NE(mkdtemp(folder), nullptr);
            m_Folder = folder;
            m_Path = m_Folder + "/" + kQuoraxMetadataFileName;
        }
        void TearDown() override
        {
            // rmdir removes only empty folders, so the order is file, Metadata folder, then the
            // outer one. Results are ignored because a test may not have written anything.
            unlink(m_Path.c_str());
            rmdir((m_Folder + "/Metadata").c_str());
            rmdir(m_Folder.c_str());
        }

        std::string Read() const
        {
            // Binary mode keeps the bytes as they are for exact comparison. A file that cannot be
            // opened reads as an empty string.
            std::ifstream in(m_Path, std::ios::binary);
            std::stringstream text;
            text << in.rdbuf();
            return text.str();
        }
        // The temporary stream is closed at the end of the statement, so the text is in the file
        // before a following Check. It does not make folders: the Metadata folder must already
        // exist.
        void Write(const std::string& text) const { std::ofstream(m_Path, std::ios::binary | std::ios::trunc) << text; }

        bool Check() const
        {
            LogCapture log;  // a mismatch is logged
            return QuoraxCheckMetadataFile(m_Path.c_str());
        }

        std::string m_Folder, m_Path;
    };
}

TEST_F(MetadataFile, WrittenFileMatchesTheRegistry)
{
    ASSERT_TRUE(QuoraxWriteMetadataFile(m_Path.c_str())) << "the Metadata folder is made";
    EXPECT_TRUE(QuoraxCheckMetadataFile(m_Path.c_str()));

    const std::string text = Read();
    // 18 is the length of the header line with its newline.
    EXPECT_EQ(text.compare(0, 18, "QUORAX-METADATA 1\n"), 0);
    char animal[128];
    snprintf(animal, sizeof(animal), "class QuoraxTests.dll QuoraxTests.Animal %zu 8\nfield kMaxLegs -1 System.Int32\n",
             sizeof(QuoraxTests::Animal));
    EXPECT_NE(text.find(animal), std::string::npos) << "image, full name, sizes, then the fields";
    EXPECT_NE(text.find("field m_Name 16 System.String\n"), std::string::npos);
    EXPECT_NE(text.find("class QuoraxTests.dll QuoraxTests.Box`1[System.Int32] "), std::string::npos);
    EXPECT_NE(text.find("field m_Items 16 System.Int32[]\n"), std::string::npos);
    EXPECT_NE(text.find("class QuoraxTests.dll QuoraxTests.Box`1+Lid[System.Int32] "), std::string::npos) << "nested in a generic class";
    EXPECT_NE(text.find("class QuoraxTests.dll QuoraxTests.Box`1+Lid 0 8\n"), std::string::npos) << "its definition";
    // Searches from the end. The remainder must be "hash ", 16 digits and a newline, 22
    // characters, so nothing may follow the hash.
    const size_t hash = text.rfind("hash ");
    ASSERT_NE(hash, std::string::npos);
    EXPECT_EQ(text.size() - hash, 5u + 16u + 1u) << "16 hex digits, last line";

    // Writing twice gives the same bytes.
    ASSERT_TRUE(QuoraxWriteMetadataFile(m_Path.c_str()));
    EXPECT_EQ(Read(), text);
}

TEST_F(MetadataFile, MissingOrChangedFilesFail)
{
    {
        LogCapture log;
        // Nothing has been written yet, so the file does not exist.
        EXPECT_FALSE(QuoraxCheckMetadataFile(m_Path.c_str()));
        ASSERT_EQ(log.messages.size(), 1u);
        EXPECT_NE(log.messages[0].find("missing"), std::string::npos) << log.messages[0];
        EXPECT_FALSE(QuoraxCheckMetadataFile(nullptr));
        EXPECT_FALSE(QuoraxWriteMetadataFile(nullptr));
    }

    ASSERT_TRUE(QuoraxWriteMetadataFile(m_Path.c_str()));
    const std::string good = Read();
    struct Change
    {
        const char* what;
        std::string text;
    };
    std::string offset = good;
    // The first digit of the offset is 13 characters into the match, so 16 becomes 26 while the
    // file keeps its length and its old hash.
    offset[offset.find("field m_Name 16") + 13] = '2';
    const size_t first = good.find("class ");
    // Points just past the newline before the second class, so leaving out first to second drops
    // one class together with its field lines.
    const size_t second = good.find("\nclass ", first) + 1;
    std::string hash = good;
    // The last character is the newline, so size - 2 is the last hex digit; the choice of 0 or 1
    // makes sure it really changes.
    hash[hash.size() - 2] = hash[hash.size() - 2] == '0' ? '1' : '0';
    const Change changes[] = {
        { "an offset", offset },
        { "the hash", hash },
        { "a class less", good.substr(0, first) + good.substr(second) },
        { "cut short", good.substr(0, good.size() / 2) },
        { "a line more", good + "class x\n" },
        { "empty", "" },
    };
    for (const Change& c : changes)
    {
        Write(c.text);
        EXPECT_FALSE(Check()) << c.what;
    }
    // Putting the good text back shows that the failures came from the contents and not from a
    // state left by earlier checks.
    Write(good);
    EXPECT_TRUE(Check());
}

TEST_F(MetadataFile, WriterMainWritesIntoTheDataFolder)
{
    std::string program = "metadata-writer";
    std::string folder = m_Folder + "/";  // a trailing slash is accepted
    char* usage[] = { program.data() };
    // Exit codes: 2 when the folder argument is missing, 0 on success, 1 when the file cannot be
    // written.
    EXPECT_EQ(QuoraxMetadataWriterMain(1, usage), 2);
    char* arguments[] = { program.data(), folder.data() };
    EXPECT_EQ(QuoraxMetadataWriterMain(2, arguments), 0);
    EXPECT_TRUE(QuoraxCheckMetadataFile(m_Path.c_str()));

    // Folders cannot be made under /proc, even by root, so the write fails whoever runs the test.
    std::string unwritable = "/proc/no-such-folder";
    char* bad[] = { program.data(), unwritable.data() };
    LogCapture log;
    EXPECT_EQ(QuoraxMetadataWriterMain(2, bad), 1);
}

}  // namespace metadata_file_tests
