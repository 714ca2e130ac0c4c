// Files, folders, paths, file streams and stream readers on a scratch folder of their own.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/String.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace file_tests
{

using namespace quorax;
using namespace System::IO;
using StringRef = Ref<System::String>;

namespace
{
    // The text goes in as a C string, so it ends at the first zero byte.
    StringRef S(const std::string& utf8) { return StringRef(QuoraxStringNew(utf8.c_str())); }
    using quorax_test::Utf8;
    // Reads through the standard library, not through File, so a check of written bytes doesn't
    // lean on the code under test. A file that can't be opened also comes back as an empty string.
    std::string Raw(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream closes at the end of the statement, so the bytes are in the file before
    // the next line of a test runs. Existing content is replaced.
    void WriteRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

    template<class E, class F>
    bool Raises(F body) { return quorax_test::Raised<E>(body).Get() != nullptr; }

    // gtest builds a new fixture object for each test, so every TEST_F here gets its own folder
    // and can reuse file names freely.
    class FileTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // mkdtemp overwrites the X characters in place, so this must be a writable array and
            // not a pointer to a literal.
            char pattern[] = "/tmp/morva-file-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
        }
        // The removal is recursive because tests leave nested folders behind, and forced so that a
        // file without permissions brings up no prompt. The quotes keep the path one shell word.
        void TearDown() override { system(("rm -rf '" + m_Folder + "'").c_str()); }
        // Joins text and touches no disk. The name may hold slashes, as in "a/b/c", and its
        // folders need not exist.
        std::string At(const char* name) const { return m_Folder + "/" + name; }

        std::string m_Folder;
    };

    TEST_F(FileTest, LinesRoundTripAsUtf8WithoutMarkAndEveryLineEndReads)
    {
        Ref<quorax::Array<StringRef>> lines = quorax::Array<StringRef>::New(3);
        lines->at(0) = S("a=1");
        lines->at(1) = S("");
        lines->at(2) = S("中文");
        File::WriteAllLines(S(At("lines.txt")), lines);
        // Each line, the last included, is closed by a single \n, and the empty line survives as a
        // bare one. There are no mark bytes in front.
        EXPECT_EQ("a=1\n\n中文\n", Raw(At("lines.txt")));
        Ref<quorax::Array<StringRef>> back = File::ReadAllLines(S(At("lines.txt")));
        // The final \n closes the third line and doesn't open a fourth, so three lines written are
        // three lines read.
        ASSERT_EQ(3, back->get_Length());
        EXPECT_EQ("中文", Utf8(back->at(2)));

        // The mark is dropped, \r\n counts as one line end, and a lone \r or \n ends a line too.
        // "four" has no line end and still counts, which makes four lines.
        WriteRaw(At("mixed.txt"), "\xEF\xBB\xBFone\r\ntwo\rthree\nfour");
        back = File::ReadAllLines(S(At("mixed.txt")));
        ASSERT_EQ(4, back->get_Length());
        EXPECT_EQ("one", Utf8(back->at(0)));
        EXPECT_EQ("two", Utf8(back->at(1)));
        EXPECT_EQ("three", Utf8(back->at(2)));
        EXPECT_EQ("four", Utf8(back->at(3)));
    }

    TEST_F(FileTest, BytesExistsMoveAndDelete)
    {
        Ref<quorax::Array<uint8_t>> bytes = quorax::Array<uint8_t>::New(3);
        // Zero and 0xFF would not survive handling as C strings or UTF-8 text, so they show that
        // the bytes pass through unchanged.
        bytes->at(0) = 0;
        bytes->at(1) = 0xFF;
        bytes->at(2) = 7;
        File::WriteAllBytes(S(At("b.bin")), bytes);
        EXPECT_TRUE(File::Exists(S(At("b.bin"))));
        EXPECT_FALSE(File::Exists(S(m_Folder)));  // a folder is no file
        File::Move(S(At("b.bin")), S(At("c.bin")));
        EXPECT_FALSE(File::Exists(S(At("b.bin"))));
        Ref<quorax::Array<uint8_t>> back = File::ReadAllBytes(S(At("c.bin")));
        ASSERT_EQ(3, back->get_Length());
        EXPECT_EQ(0xFF, back->at(1));
        WriteRaw(At("d.bin"), "x");
        // Moving onto an existing file raises; it doesn't replace the target.
        EXPECT_TRUE(Raises<IOException>([&] { File::Move(S(At("c.bin")), S(At("d.bin"))); }));
        File::Delete(S(At("c.bin")));
        File::Delete(S(At("c.bin")));  // a missing file is no error
        EXPECT_FALSE(File::Exists(S(At("c.bin"))));
    }

    TEST_F(FileTest, FailuresRaiseTheirOwnErrors)
    {
        // The error depends on what is missing: the file in an existing folder, or a folder on the
        // way to it.
        EXPECT_TRUE(Raises<FileNotFoundException>([&] { File::ReadAllBytes(S(At("none"))); }));
        EXPECT_TRUE(Raises<DirectoryNotFoundException>([&] { File::ReadAllLines(S(At("no/such/file"))); }));
        // Even with no lines to write the file has to be created, so the missing folder still
        // raises.
        EXPECT_TRUE(Raises<DirectoryNotFoundException>(
            [&] { File::WriteAllLines(S(At("no/file")), quorax::Array<StringRef>::New(0)); }));
        // Deleting tolerates a missing file but not a missing folder.
        EXPECT_TRUE(Raises<DirectoryNotFoundException>([&] { File::Delete(S(At("no/file"))); }));
        EXPECT_TRUE(Raises<System::ArgumentNullException>([&] { File::ReadAllText(nullptr); }));
        EXPECT_TRUE(Raises<System::ArgumentException>([&] { File::ReadAllText(S("")); }));
        // Root may read a file whatever its permission bits say, so under root the read would
        // succeed and the check would fail.
        if (geteuid() != 0)
        {
            WriteRaw(At("locked"), "x");
            chmod(At("locked").c_str(), 0);
            EXPECT_TRUE(Raises<System::UnauthorizedAccessException>([&] { File::ReadAllBytes(S(At("locked"))); }));
        }
    }

    TEST_F(FileTest, PermissionBitsAreSetAndAMissingFileRaises)
    {
        WriteRaw(At("private"), "x");
        File::SetUnixFileMode(S(At("private")), 0600);
        struct stat info;
        ASSERT_EQ(stat(At("private").c_str(), &info), 0);
        // st_mode also carries the file type. The mask leaves the permission, set-id and sticky
        // bits to compare.
        EXPECT_EQ(info.st_mode & 07777, 0600u);
        File::SetUnixFileMode(S(At("private")), 0100644);  // only the permission bits count
        ASSERT_EQ(stat(At("private").c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 07777, 0644u);
        EXPECT_TRUE(Raises<FileNotFoundException>([&] { File::SetUnixFileMode(S(At("none")), 0600); }));
    }

    TEST_F(FileTest, FoldersAreMadeWithTheirParentsListedAndRemoved)
    {
        const std::string deep = At("a/b/c");
        // One call makes a, a/b and a/b/c.
        Directory::CreateDirectory(S(deep));
        Directory::CreateDirectory(S(deep));  // again: fine
        EXPECT_TRUE(Directory::Exists(S(deep)));
        // y is written before x, so finding x first shows that the list is sorted by name and
        // doesn't follow creation order.
        WriteRaw(deep + "/y.txt", "y");
        WriteRaw(deep + "/x.txt", "x");
        Ref<quorax::Array<StringRef>> files = Directory::GetFiles(S(deep));
        ASSERT_EQ(2, files->get_Length());
        EXPECT_EQ(deep + "/x.txt", Utf8(files->at(0)));
        // The folders inside, in name order, without the files.
        Directory::CreateDirectory(S(deep + "/z"));
        Directory::CreateDirectory(S(deep + "/m"));
        Ref<quorax::Array<StringRef>> folders = Directory::GetDirectories(S(deep));
        ASSERT_EQ(2, folders->get_Length());
        EXPECT_EQ(deep + "/m", Utf8(folders->at(0)));
        EXPECT_EQ(deep + "/z", Utf8(folders->at(1)));
        EXPECT_EQ(2, Directory::GetFiles(S(deep))->get_Length());
        // Without the recursive flag a folder that still has content is refused; with it the whole
        // tree goes.
        EXPECT_TRUE(Raises<IOException>([&] { Directory::Delete(S(At("a")), false); }));
        Directory::Delete(S(At("a")), true);
        EXPECT_FALSE(Directory::Exists(S(At("a"))));
        // Listing a missing folder raises; it doesn't give an empty array.
        EXPECT_TRUE(Raises<DirectoryNotFoundException>([&] { Directory::GetFiles(S(At("a"))); }));
        EXPECT_TRUE(Raises<DirectoryNotFoundException>([&] { Directory::GetDirectories(S(At("a"))); }));
    }

    // Works on text alone, so it needs no scratch folder, and the paths need not exist.
    TEST(PathTest, PartsOfAPath)
    {
        // Combine adds a slash when the first part lacks one. A rooted second part replaces the
        // first, and an empty first part leaves the second as it is.
        EXPECT_EQ("a/b", Utf8(Path::Combine(S("a"), S("b"))));
        EXPECT_EQ("a/b", Utf8(Path::Combine(S("a/"), S("b"))));
        EXPECT_EQ("/b", Utf8(Path::Combine(S("a"), S("/b"))));
        EXPECT_EQ("b", Utf8(Path::Combine(S(""), S("b"))));
        EXPECT_EQ("c.txt", Utf8(Path::GetFileName(S("/a/b/c.txt"))));
        EXPECT_EQ("c", Utf8(Path::GetFileNameWithoutExtension(S("/a/b/c.txt"))));
        // The extension keeps its dot and is looked for in the last part of the path, so the dot
        // in "a.d" doesn't count.
        EXPECT_EQ(".txt", Utf8(Path::GetExtension(S("/a.d/c.txt"))));
        EXPECT_EQ("", Utf8(Path::GetExtension(S("/a.d/c"))));
        EXPECT_EQ("/a/b", Utf8(Path::GetDirectoryName(S("/a/b/c.txt"))));
        EXPECT_EQ("/", Utf8(Path::GetDirectoryName(S("/a"))));
        // The root has no parent and gives null, which Utf8 shows as "<null>". A bare file name
        // gives an empty string instead.
        EXPECT_EQ("<null>", Utf8(Path::GetDirectoryName(S("/"))));
        EXPECT_EQ("", Utf8(Path::GetDirectoryName(S("c.txt"))));
    }

    TEST_F(FileTest, FileStreamModes)
    {
        const StringRef path = S(At("s.bin"));
        EXPECT_TRUE(Raises<FileNotFoundException>([&] { New<FileStream>(path, FileMode::Open); }));
        EXPECT_TRUE(Raises<System::ArgumentException>([&] { New<FileStream>(path, FileMode::Create, FileAccess::Read); }));
        // CreateNew refuses an existing file, so its success also shows that the two failed
        // attempts above left nothing behind.
        Ref<FileStream> s = New<FileStream>(path, FileMode::CreateNew);
        Ref<quorax::Array<uint8_t>> bytes = System::Text::Encoding::get_UTF8()->GetBytes(S("hello"));
        s->Write(bytes, 0, 5);
        EXPECT_EQ(5, s->get_Length());
        s->set_Position(1);
        Ref<quorax::Array<uint8_t>> in = quorax::Array<uint8_t>::New(8);
        // From position 1 four of the five bytes remain, so a read of up to 8 returns 4 ("ello").
        // The next read returns 0, which marks the end.
        EXPECT_EQ(4, s->Read(in, 0, 8));
        EXPECT_EQ('e', in->at(0));
        EXPECT_EQ(0, s->Read(in, 0, 8));
        s->SetLength(2);
        s->Close();
        // Closing twice is allowed; other use after closing, such as asking for the length,
        // raises.
        s->Close();
        EXPECT_TRUE(Raises<System::ObjectDisposedException>([&] { s->get_Length(); }));
        EXPECT_EQ("he", Raw(At("s.bin")));
        EXPECT_TRUE(Raises<IOException>([&] { New<FileStream>(path, FileMode::CreateNew); }));

        Ref<FileStream> append = New<FileStream>(path, FileMode::Append);
        append->Write(bytes, 0, 1);
        // Append mode protects what was there: seeking back into the old "he" raises, and the
        // single byte written lands behind it, giving "heh".
        EXPECT_TRUE(Raises<IOException>([&] { append->Seek(0, SeekOrigin::Begin); }));
        append->Close();
        EXPECT_EQ("heh", Raw(At("s.bin")));

        Ref<FileStream> reader = New<FileStream>(path, FileMode::Open, FileAccess::Read);
        EXPECT_FALSE(reader->get_CanWrite());
        EXPECT_TRUE(Raises<System::NotSupportedException>([&] { reader->Write(bytes, 0, 1); }));
        reader->Close();
        New<FileStream>(path, FileMode::Truncate)->Close();
        EXPECT_EQ("", Raw(At("s.bin")));
    }

    TEST_F(FileTest, StreamReaderLines)
    {
        // The literal is split because a hex escape takes as many hex digits as follow, and the
        // "a" would be read as part of \xBF.
        WriteRaw(At("r.txt"), "\xEF\xBB\xBF" "a\r\n\nb");
        Ref<StreamReader> reader = New<StreamReader>(S(At("r.txt")));
        // Peek skips the mark and doesn't consume the character, so ReadLine still returns the
        // whole "a".
        EXPECT_EQ('a', reader->Peek());
        EXPECT_EQ("a", Utf8(reader->ReadLine()));
        // An empty line is an empty string, while the end of the text is null. A loop over lines
        // has to test for null.
        EXPECT_EQ("", Utf8(reader->ReadLine()));
        EXPECT_FALSE(reader->get_EndOfStream());
        EXPECT_EQ("b", Utf8(reader->ReadLine()));
        EXPECT_EQ("<null>", Utf8(reader->ReadLine()));
        EXPECT_TRUE(reader->get_EndOfStream());
        reader->Close();

        Ref<quorax::Array<uint8_t>> gbk = System::Text::Encoding::GetEncoding(936)->GetBytes(S("中\n文"));
        // The length is passed explicitly because the array's bytes are not a zero-terminated
        // string.
        WriteRaw(At("g.txt"), std::string(reinterpret_cast<const char*>(gbk->data()), (size_t)gbk->get_Length()));
        reader = New<StreamReader>(New<FileStream>(S(At("g.txt")), FileMode::Open, FileAccess::Read), System::Text::Encoding::GetEncoding(936));
        EXPECT_EQ("中", Utf8(reader->ReadLine()));
        // ReadToEnd goes on where ReadLine stopped, behind the line end.
        EXPECT_EQ("文", Utf8(reader->ReadToEnd()));
        reader->Close();
    }
}

}  // namespace file_tests
