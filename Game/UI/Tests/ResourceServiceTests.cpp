// The resource service: its host requests over a scratch folder and the asset loader, the
// compression paths checked against zlib and the gzip program, the fixed text fields, the
// package launch over a package table built with the data-table builder, and the one-time
// set-up.
#include "Game/Tests/GameTestSupport.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/UI/BundleLoad.h"
#include "Game/UI/GameResources.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/Tests/Support/TestHost.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/UI/LobbyState.h"
#include "Game/Requests/ClientConfig.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Common/DataTables.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/PanelHost.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/ResourceService.h"
#include "Game/Common/ConfigLoader.h"
#include "Game/Common/AssetLoader.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Text/TextAsset.h"
#include "Platform/ClassLibrary/Encoding.h"
#include "Platform/ClassLibrary/IO/File.h"
#include "Platform/ClassLibrary/IO/MemoryStream.h"
#include "Platform/ClassLibrary/Net/ServicePointManager.h"
#include "Tools/DataTableBuilder/DataTableBuilder.h"

namespace resource_service_tests
{

using namespace game_test;
using game::BaseFun;
using game::FileData;
using game::LoadResult;
using game::ResourceService;
using ObjectArray = Ref<Array<Ref<System::Object>>>;

namespace
{
    using fake_engine::Recorder;
    // These strings are the keys under which the fake engine's recorder holds a canned answer. A
    // test sets the answer before it calls the service, so the key must match the engine call's
    // spelling exactly.
    constexpr const char* kGetBytes = "MorvaEngine.TextAsset::get_bytes()";
    constexpr const char* kGetText = "MorvaEngine.TextAsset::get_text()";
    constexpr const char* kIsPlaying = "MorvaEngine.Application::get_isPlaying()";
    constexpr const char* kPlatform = "MorvaEngine.Application::get_platform()";

    // The text goes through c_str(), so it ends at its first zero byte. Data with zeros inside has
    // to go through Bytes, which copies by size.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    Ref<Array<uint8_t>> Bytes(const std::string& text)
    {
        Ref<Array<uint8_t>> bytes = Array<uint8_t>::New((int32_t)text.size());
        memcpy(bytes->data(), text.data(), text.size());
        return bytes;
    }
    // The length comes from the array and not from a terminator, so zero bytes survive the
    // conversion and take part in comparisons.
    std::string Text(const Ref<Array<uint8_t>>& bytes) { return std::string(reinterpret_cast<const char*>(bytes->data()), (size_t)bytes->get_Length()); }
    // A file that cannot be opened reads as the empty string, the same as an empty file. A
    // comparison with non-empty text is therefore also the proof that the file exists.
    std::string Raw(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // next line reads them. It makes no folders: the parent must already exist.
    void WriteRaw(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    // Packs host arguments in call order. The comma fold runs left to right, so i++ gives the
    // first value index 0, and an empty call gives an array of length 0.
    template<class... A>
    ObjectArray Args(A... values)
    {
        ObjectArray out = Array<Ref<System::Object>>::New((int32_t)sizeof...(A));
        int32_t i = 0;
        ((out->at(i++) = values), ...);
        return out;
    }
    Ref<System::Object> Host(int32_t operation, ObjectArray arguments) { return ResourceService::HandleHostRequest(operation, arguments, nullptr); }
    std::string Hex(const Ref<Array<uint8_t>>& bytes)
    {
        std::string out;
        // Four characters are just enough for the longest piece: a space, two hex digits and the
        // terminator, as in " 0A". The first byte gets no leading space.
        char part[4];
        for (int32_t i = 0; i < bytes->get_Length(); ++i)
        {
            snprintf(part, sizeof(part), i == 0 ? "%02X" : " %02X", bytes->at(i));
            out += part;
        }
        return out;
    }
    // The numbers repeat every 97 rows, so the text packs well. 97 rows take 10*6 + 87*7 = 669
    // bytes, and the 4000 rows come to 27580 bytes.
    std::string Compressible()
    {
        std::string text;
        for (int i = 0; i < 4000; ++i)
            text += "row " + std::to_string(i % 97) + ";";
        return text;
    }

    // Gives each test its own scratch folder and a reset service. The service, the loader hook and
    // the log sink are static, so whatever one test leaves in them would reach the next.
    class HostTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ResourceService::ResetForTests();
            // A writable array is needed here because mkdtemp replaces the six X characters in
            // place. The folder's real name is read back from the same buffer.
            char pattern[] = "/tmp/morva-host-XXXXXX";
            ASSERT_NE(mkdtemp(pattern), nullptr);
            m_Folder = pattern;
        }
        void TearDown() override
        {
            // The hooks are dropped here because several tests install a sink that captures a
            // local vector by reference. Once the test body has returned, a log line sent to such
            // a sink would write to a dead object.
            game::BundleManager::resourceLoader = nullptr;
            game::LevelLog::sink = nullptr;
            std::string command = "rm -rf '" + m_Folder + "'";
            EXPECT_EQ(system(command.c_str()), 0);
            ResourceService::ResetForTests();
            GameTest::TearDown();
        }
        std::string Path(const char* name) const { return m_Folder + "/" + name; }
        std::string m_Folder;
    };

    // [SECTION] Files and assets
    TEST_F(HostTest, APackagedTextAssetLoadsAsBytesTextOrARewoundStream)
    {
        // Static, so that the loader lambda below can use it without capturing it. That also keeps
        // the reference alive after the test unless it is cleared, which the last line does.
        static Ref<MorvaEngine::Object> s_Asset;
        s_Asset = Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::TextAsset>(), "rules"));
        // The loader answers only to the lower-case name, while the requests ask for
        // "Tables/Rules.bytes". The test passes only if the service lower-cases the path before it
        // asks.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
            return Utf8(name) == "tables/rules.bytes" ? s_Asset : Ref<MorvaEngine::Object>();
        });
        // Playing mode is what sends the request to the loader. Without this answer the path is
        // opened as a plain file, as the next test shows.
        Recorder().SetResult(kIsPlaying, true);
        // The explicit length 4 keeps the zero byte and the "c" after it. Built from the literal
        // alone, the string would end at "ab" and the length check below would fail.
        Recorder().SetObjectResult(kGetBytes, Bytes(std::string("ab\0c", 4)).GetObject());
        Recorder().SetObjectResult(kGetText, S("ab").GetObject());
        Ref<FileData> bytes = Cast<FileData>(Host(BaseFun::kOpLoadFile, Args(S("Tables/Rules.bytes"), Box(0))));
        EXPECT_EQ(bytes->get_Bytes()->get_Length(), 4);  // zeros included
        EXPECT_EQ(bytes->get_Text().Get(), nullptr);     // only the kind asked for
        Ref<FileData> text = Cast<FileData>(Host(BaseFun::kOpLoadFile, Args(S("Tables/Rules.bytes"), Box(1))));
        EXPECT_EQ(Utf8(text->get_Text()), "ab");
        EXPECT_EQ(text->get_Bytes().Get(), nullptr);
        Ref<FileData> stream = Cast<FileData>(Host(BaseFun::kOpLoadFile, Args(S("Tables/Rules.bytes"), Box(2))));
        ASSERT_NE(stream->get_Stream().Get(), nullptr);
        // The stream has to arrive at position 0, or a caller that reads at once would miss the
        // start of the asset.
        EXPECT_EQ(stream->get_Stream()->get_Position(), 0);
        EXPECT_EQ(stream->get_Stream()->get_Length(), 4);
        // Kind 3 is none of bytes (0), text (1) or stream (2). The caller still gets a record,
        // only with nothing in it, so it can read the fields without a null check on the record
        // itself.
        EXPECT_EQ(Cast<FileData>(Host(BaseFun::kOpLoadFile, Args(S("Tables/Rules.bytes"), Box(3))))->get_Bytes().Get(), nullptr);
        Ref<FileData> missing = Cast<FileData>(Host(BaseFun::kOpLoadFile, Args(S("tables/none.bytes"), Box(0))));
        EXPECT_EQ(missing->get_Bytes().Get(), nullptr);
        // The base services read it as their load result.
        EXPECT_EQ(BaseFun::LoadFile(S("Tables/Rules.bytes"), 0).Get(), nullptr);  // no handler registered
        s_Asset = nullptr;
    }

    // The playing flag is left unset here, which selects the file path. On that path the kind
    // makes no difference: 0, 1 and 2 all fill the bytes, and no stream is opened.
    TEST_F(HostTest, OutsideThePlayerAnAssetPathIsReadAsAFile)
    {
        WriteRaw(Path("t.bytes"), "xyz");
        for (int kind : { 0, 1, 2 })
        {
            Ref<FileData> data = ResourceService::LoadFileData(S(Path("t.bytes")), kind);
            EXPECT_EQ(Text(data->get_Bytes()), "xyz") << kind;
            EXPECT_EQ(data->get_Stream().Get(), nullptr);
        }
        // A missing file is reported by null bytes in a record that does exist, not by an
        // exception.
        EXPECT_EQ(ResourceService::LoadFileData(S(Path("gone")), 0)->get_Bytes().Get(), nullptr);
    }

    TEST_F(HostTest, FilesAreWrittenReadAndFoldersMade)
    {
        // The write operations signal success by a non-null answer. The check is an ASSERT since
        // the read tests further down depend on this file.
        ASSERT_NE(Host(BaseFun::kOpWriteBytes, Args(S(Path("a.bin")), Bytes("xyz"))).Get(), nullptr);
        EXPECT_EQ(Raw(Path("a.bin")), "xyz");
        ASSERT_NE(Host(BaseFun::kOpWriteFile, Args(S(Path("b.txt")), S("h\xC3\xA9"))).Get(), nullptr);
        EXPECT_EQ(Raw(Path("b.txt")), "h\xC3\xA9");  // UTF-8, no byte-order mark
        // Writing does not create parent folders: with "no/such" absent the error of the file
        // layer passes through the host request to the caller.
        EXPECT_TRUE(Raises<System::IO::IOException>([&] { Host(BaseFun::kOpWriteFile, Args(S(Path("no/such/c.txt")), S("x"))); }));

        Ref<FileData> bytes = Cast<FileData>(Host(BaseFun::kOpReadFile, Args(S(Path("a.bin")), Box(0))));
        EXPECT_EQ(Text(bytes->get_Bytes()), "xyz");
        EXPECT_EQ(Utf8(Cast<FileData>(Host(BaseFun::kOpReadFile, Args(S(Path("b.txt")), Box(1))))->get_Text()), "h\xC3\xA9");
        WriteRaw(Path("empty.txt"), "");
        Ref<FileData> empty = ResourceService::ReadFileData(S(Path("empty.txt")), 1);
        // An empty file gives a text of length 0 and a missing one gives null. Callers can tell
        // the two apart only by this, so the empty case must not turn into null.
        ASSERT_NE(empty->get_Text().Get(), nullptr);
        EXPECT_EQ(empty->get_Text()->get_Length(), 0);
        EXPECT_EQ(ResourceService::ReadFileData(S(Path("gone")), 1)->get_Text().Get(), nullptr);
        EXPECT_EQ(ResourceService::ReadFileData(S(Path("gone")), 0)->get_Bytes().Get(), nullptr);
        EXPECT_EQ(ResourceService::ReadFileData(S(Path("a.bin")), 5)->get_Bytes().Get(), nullptr);
        Ref<FileData> stream = Cast<FileData>(Host(BaseFun::kOpReadFile, Args(S(Path("a.bin")), Box(2))));
        ASSERT_NE(stream->get_Stream().Get(), nullptr);
        EXPECT_EQ(stream->get_Stream()->get_Length(), 3);
        // Kind 2 hands over an open stream that the caller has to dispose. Until then the file in
        // the scratch folder stays open.
        stream->get_Stream()->Dispose();
        // The stream kind differs from bytes and text on a missing file: it raises, where kinds 0
        // and 1 answer with a null field.
        EXPECT_TRUE(Raises<System::IO::FileNotFoundException>([&] { Host(BaseFun::kOpReadFile, Args(S(Path("gone")), Box(2))); }));

        // Operation 4 makes the folder when it is missing and keeps one that is there.
        EXPECT_EQ(Host(BaseFun::kOpDeleteFile, Args(S(Path("dir/inner")))).Get(), nullptr);
        // Neither "dir" nor "inner" existed before, so one request makes the whole chain of
        // folders.
        EXPECT_TRUE(System::IO::Directory::Exists(S(Path("dir/inner"))));
        WriteRaw(Path("dir/inner/d.txt"), "x");
        Host(BaseFun::kOpDeleteFile, Args(S(Path("dir/inner"))));
        EXPECT_EQ(Raw(Path("dir/inner/d.txt")), "x");
    }

    // The type argument decides what the JSON is mapped to. An empty file and a missing file both
    // give null without an error, while a file cut off in the middle of its record raises.
    TEST_F(HostTest, AJsonRecordLoadsByTheExpectedTypeOnly)
    {
        Host(BaseFun::kOpWriteFile, Args(S(Path("head.json")), S(R"({"MsgId":30001})")));
        Host(BaseFun::kOpWriteFile, Args(S(Path("empty.json")), S("")));
        Ref<System::Type> type = TypeOf<game::MsgHead>();
        Ref<game::MsgHead> head = As<game::MsgHead>(Host(BaseFun::kOpLoadObject, Args(S(Path("head.json")), type)));
        ASSERT_NE(head.Get(), nullptr);
        EXPECT_EQ(head->MsgId, 30001);
        EXPECT_EQ(Host(BaseFun::kOpLoadObject, Args(S(Path("empty.json")), type)).Get(), nullptr);
        EXPECT_EQ(Host(BaseFun::kOpLoadObject, Args(S(Path("gone.json")), type)).Get(), nullptr);
        // No type: logged, null, whatever the file holds.
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        // Two ways to give no type: the argument is left out, or it is present but null. Each logs
        // one line, which makes the two lines counted below, and neither raises although the first
        // array is one item short.
        EXPECT_EQ(Host(BaseFun::kOpLoadObject, Args(S(Path("head.json")))).Get(), nullptr);
        EXPECT_EQ(Host(BaseFun::kOpLoadObject, Args(S(Path("head.json")), Ref<System::Object>())).Get(), nullptr);
        EXPECT_EQ(lines.size(), 2u);
        // A file that is no record fails with the mapping's error.
        Host(BaseFun::kOpWriteFile, Args(S(Path("broken.json")), S(R"({"MsgId":)")));
        EXPECT_TRUE(Raises<System::Exception>([&] { Host(BaseFun::kOpLoadObject, Args(S(Path("broken.json")), type)); }));
    }

    // [SECTION] Compression
    TEST_F(HostTest, TheSharedBufferComesWithTheFirstCompression)
    {
        // Asking for the buffer does not create it: after the reset the answer is null until some
        // work needs the buffer.
        EXPECT_EQ(Host(BaseFun::kOpGetSharedBuffer, Args()).Get(), nullptr);
        EXPECT_EQ(BaseFun::GetSharedBuffer()->get_Length(), BaseFun::kSharedBufferSize);  // no handler: the base services' own
        // Compressing three bytes is enough to allocate the full 4 MiB (4 * 1048576 = 4194304),
        // since the size depends on the platform and not on the input.
        ResourceService::CompressStream(New<System::IO::MemoryStream>(Bytes("abc")), New<System::IO::MemoryStream>());
        Ref<Array<uint8_t>> buffer = Cast<Array<uint8_t>>(Host(BaseFun::kOpGetSharedBuffer, Args()));
        EXPECT_EQ(buffer->get_Length(), 4194304);
        ResourceService::DecompressStream(New<System::IO::MemoryStream>(Bytes("")), New<System::IO::MemoryStream>());
        // Compared by identity: decompression reuses the array that compression made. The same
        // call also shows that an empty source is accepted without an error.
        EXPECT_EQ(Host(BaseFun::kOpGetSharedBuffer, Args()).Get(), buffer.Get());
        // The Windows player's is 16 MiB.
        ResourceService::ResetForTests();
        // The platform has to be set after the reset and before the buffer is made, because a
        // buffer that exists is kept. Here 16 * 1048576 = 16777216.
        Recorder().SetResult(kPlatform, 2);
        ResourceService::EnsureBuffer();
        EXPECT_EQ(ResourceService::SharedBuffer->get_Length(), 16777216);
    }

    TEST_F(HostTest, GzipRoundTripsWithTheGzipProgram)
    {
        const std::string text = Compressible();
        // Ours compressed, the program decompresses.
        Ref<System::IO::MemoryStream> packed = New<System::IO::MemoryStream>();
        // The host answers null even on success, since the result is in the target stream. ToArray
        // returns its whole contents wherever the position stands, so no rewind is needed before
        // the file is written.
        EXPECT_EQ(Host(BaseFun::kOpCompressStream, Args(New<System::IO::MemoryStream>(Bytes(text)), packed)).Get(), nullptr);
        WriteRaw(Path("ours.gz"), Text(packed->ToArray()));
        // The gzip program checks the CRC and the length in the trailer and exits non-zero when
        // they are wrong. Exit code 0 therefore covers more than the comparison of the text.
        ASSERT_EQ(system(("gzip -dc '" + Path("ours.gz") + "' > '" + Path("ours.txt") + "'").c_str()), 0);
        EXPECT_EQ(Raw(Path("ours.txt")), text);
        // The program compressed, ours decompresses (the target rewound).
        WriteRaw(Path("theirs.txt"), text);
        // Given a file name, gzip stores that name in the header. The service's decompression must
        // skip this optional field, a case its own output alone might never produce.
        ASSERT_EQ(system(("gzip -9c '" + Path("theirs.txt") + "' > '" + Path("theirs.gz") + "'").c_str()), 0);
        Ref<System::IO::MemoryStream> unpacked = New<System::IO::MemoryStream>();
        Host(BaseFun::kOpDecompressStream, Args(New<System::IO::MemoryStream>(Bytes(Raw(Path("theirs.gz")))), unpacked));
        EXPECT_EQ(unpacked->get_Position(), 0);
        EXPECT_EQ(Text(unpacked->ToArray()), text);
    }

    TEST_F(HostTest, TheInflaterReadsRawDeflateAndLeavesItsSourceOpen)
    {
        const std::string text = Compressible();
        z_stream z{};
        // Window bits of -15 tell zlib to write bare deflate data, with no zlib or gzip header and
        // no checksum after it. That is the form the inflater expects.
        ASSERT_EQ(deflateInit2(&z, 6, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY), Z_OK);
        // deflateBound gives the worst-case size for this stream's settings, so it has to be
        // called after the init. With that much room a single deflate call with Z_FINISH reaches
        // the end of the stream.
        std::string raw(deflateBound(&z, text.size()), '\0');
        z.next_in = (Bytef*)text.data();
        z.avail_in = (uInt)text.size();
        z.next_out = (Bytef*)raw.data();
        z.avail_out = (uInt)raw.size();
        ASSERT_EQ(deflate(&z, Z_FINISH), Z_STREAM_END);
        // Cuts the buffer from its worst-case size down to the bytes really written, so the source
        // ends where the deflate data ends.
        raw.resize(z.total_out);
        deflateEnd(&z);
        Ref<System::IO::MemoryStream> source = New<System::IO::MemoryStream>(Bytes(raw));
        Ref<System::IO::Stream> inflater = Cast<System::IO::Stream>(Host(BaseFun::kOpOpenInflater, Args(source, Box(32768))));
        Ref<System::IO::MemoryStream> out = New<System::IO::MemoryStream>();
        inflater->CopyTo(out);
        inflater->Dispose();
        EXPECT_EQ(Text(out->ToArray()), text);
        // Disposing the inflater must not close the stream it read from. The caller still owns the
        // source and may go on using it.
        EXPECT_TRUE(source->get_CanRead());
        // A gzip member is not what it reads.
        EXPECT_TRUE(Raises<System::IO::InvalidDataException>([&] {
            Ref<System::IO::MemoryStream> gz = New<System::IO::MemoryStream>();
            ResourceService::CompressStream(New<System::IO::MemoryStream>(Bytes(text)), gz);
            // After compression the position is at the end of the data. Without the rewind the
            // inflater would find no input at all, and the test would not reach the gzip header it
            // is about.
            gz->set_Position(0);
            // A gzip member starts with the byte 1F. Read as deflate, its low three bits are 111:
            // the last block, of type 3, which the format reserves. The error therefore comes from
            // the very first block.
            Cast<System::IO::Stream>(Host(BaseFun::kOpOpenInflater, Args(gz, Box(0))))->CopyTo(New<System::IO::MemoryStream>());
        }));
    }

    // [SECTION] Text fields, completion, other operations
    TEST_F(HostTest, TextFieldsInTheTextEncoding)
    {
        Ref<Array<uint8_t>> field = Array<uint8_t>::New(8);
        // The filler EE shows exactly which bytes the encoder touches. "abc" with a terminator
        // uses four of the eight, and the other four must keep their value.
        memset(field->data(), 0xEE, 8);
        ResourceService::EncodeText(field, S("abc"), false);
        EXPECT_EQ(Hex(field), "61 62 63 00 EE EE EE EE");
        EXPECT_EQ(Utf8(ResourceService::DecodeText(field, false)), "abc");
        memset(field->data(), 0xEE, 8);
        ResourceService::EncodeText(field, S("abc"), true);
        // With the flag true a length byte goes in front and no terminator follows: the byte after
        // "c" is still EE. The decoder therefore has to be given the same flag as the encoder.
        EXPECT_EQ(Hex(field), "03 61 62 63 EE EE EE EE");
        EXPECT_EQ(Utf8(ResourceService::DecodeText(field, true)), "abc");
        // Code page 936.
        ResourceService::EncodeText(field, S("\xE4\xB8\xAD"), false);
        // Eight characters of hex are three bytes (3 * 3 - 1). The character takes three bytes in
        // UTF-8 but two in the field's encoding, so room must be reckoned in encoded bytes and not
        // in UTF-8 bytes.
        EXPECT_EQ(Hex(field).substr(0, 8), "D6 D0 00");
        EXPECT_EQ(Utf8(ResourceService::DecodeText(field, false)), "\xE4\xB8\xAD");
        // A field without a zero decodes whole.
        Ref<Array<uint8_t>> full = Bytes("abcd");
        EXPECT_EQ(Utf8(ResourceService::DecodeText(full, false)), "abcd");
        // Too short (the terminator or the length byte does not fit): raises, nothing written.
        for (bool prefixed : { false, true })
        {
            // Three letters need four bytes in either form, and the field has three. The check
            // must come before the copy, or the field would be left half written.
            Ref<Array<uint8_t>> shortField = Bytes("zzz");
            EXPECT_TRUE(Raises<System::ArgumentException>([&] { ResourceService::EncodeText(shortField, S("abc"), prefixed); })) << prefixed;
            EXPECT_EQ(Text(shortField), "zzz");
        }
        // The length byte is the length mod 256: 300 bytes keep 44.
        Ref<Array<uint8_t>> wide = Array<uint8_t>::New(400);
        ResourceService::EncodeText(wide, S(std::string(300, 'x')), true);
        // 300 - 256 = 44. The text is cut to match its length byte, so it fills indexes 1 to 44
        // and index 45 still has the zero of the new array.
        EXPECT_EQ(wide->at(0), 44);
        EXPECT_EQ(wide->at(44), 'x');
        EXPECT_EQ(wide->at(45), 0);
        // A length byte beyond the field gives the empty text and a log line, not a range error.
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        // The literal is split because a hex escape takes every hex digit that follows it, and
        // "abc" would become part of the number. The prefix claims five bytes where only three are
        // left.
        Ref<Array<uint8_t>> overlong = Bytes("\x05" "abc");
        EXPECT_EQ(Utf8(ResourceService::DecodeText(overlong, true)), "");
        // A field of length 0 has no length byte to read. It is handled like the overlong one,
        // with an empty text and the second of the two log lines.
        EXPECT_EQ(Utf8(ResourceService::DecodeText(Array<uint8_t>::New(0), true)), "");
        // The boundary case: a prefix of 3 with exactly three bytes behind it is valid and logs
        // nothing, so the count below stays at two.
        Ref<Array<uint8_t>> exact = Bytes("\x03" "abc");
        EXPECT_EQ(Utf8(ResourceService::DecodeText(exact, true)), "abc");
        game::LevelLog::sink = nullptr;
        EXPECT_EQ(lines.size(), 2u);
    }

    TEST_F(HostTest, WorkIsDoneByItsOwnMeasureAndOtherOperationsAnswerNull)
    {
        Ref<game::AssetRequest> request = New<game::AssetRequest>();
        EXPECT_FALSE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(request))));
        request->done = true;
        EXPECT_TRUE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(request))));
        // A pending load at 99.9 % is not done.
        Ref<MorvaEngine::AsyncOperation> loading =
            Ref<MorvaEngine::AsyncOperation>::FromObject(fake_engine::NewOperation(ClassOf<MorvaEngine::AsyncOperation>()));
        // The request's done flag is still true from above, yet the answer turns to false. Once a
        // request has an operation, the operation's state outranks the flag.
        fake_engine::NativeOperationOf(loading.GetObject())->progress = 0.999f;
        request->operation = loading;
        EXPECT_FALSE(ResourceService::IsDone(request));
        Ref<MorvaEngine::AsyncOperation> operation =
            Ref<MorvaEngine::AsyncOperation>::FromObject(fake_engine::NewOperation(ClassOf<MorvaEngine::AsyncOperation>()));
        EXPECT_FALSE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(operation))));
        // A bare operation, with no request around it, is judged by its own isDone.
        fake_engine::NativeOperationOf(operation.GetObject())->isDone = true;
        EXPECT_TRUE(Unbox<bool>(Host(BaseFun::kOpIsDone, Args(operation))));
        // A value that is neither a request nor an operation counts as done, and so does null.
        // There is nothing to wait for, so a caller polling on it gets an end.
        EXPECT_TRUE(ResourceService::IsDone(S("other")));
        EXPECT_TRUE(ResourceService::IsDone(New<System::Object>()));
        EXPECT_TRUE(ResourceService::IsDone(nullptr));
        // These numbers have no answer, and the service returns null for them instead of raising,
        // negative and out-of-range numbers included.
        for (int32_t op : { 2, 5, 8, 13, 19, 21, 99, -1 })
            EXPECT_EQ(Host(op, Args(S("x"), S("y"))).Get(), nullptr) << op;
        EXPECT_FALSE(ResourceService::AlwaysFalse());
        // Too few arguments raise the array's index error; text arguments of another type are null.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { Host(BaseFun::kOpReadFile, Args(S(Path("a")))); }));
        // A boxed number in the path's place becomes a null path, and the read then answers like
        // one for a missing file instead of failing on the cast.
        EXPECT_EQ(Cast<FileData>(Host(BaseFun::kOpReadFile, Args(Box(5), Box(0))))->get_Bytes().Get(), nullptr);
    }

    TEST_F(HostTest, TimingLogsOnceAndProgressIsRelayed)
    {
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        // Ending a timing that was never started is allowed and logs nothing. The started one
        // below logs once and then clears its state.
        ResourceService::EndTiming(S("none"));
        EXPECT_TRUE(lines.empty());
        ResourceService::StartTiming();
        ResourceService::EndTiming(S("load"));
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("load"), std::string::npos);
        EXPECT_EQ(ResourceService::Timing.Get(), nullptr);
        // -1 lies outside the range of a share, so the 0.5 below proves that the callback ran. The
        // percent is divided by 100 on the way: 50 becomes 0.5.
        float seen = -1;
        game::LaunchCallbacks::OnProgress = game::PackageProgressCallback::Create([&seen](Ref<System::Object>, float value) { seen = value; });
        BaseFun::copyProgressPercent = 50.0f;
        EXPECT_FALSE(ResourceService::RelayProgress(nullptr));
        EXPECT_EQ(seen, 0.5f);
        // The callback writes to a local of this test and the fixture's clean-up does not reset
        // it, so it has to be dropped here. The percent is shared too and goes back to 0.
        game::LaunchCallbacks::OnProgress = nullptr;
        BaseFun::copyProgressPercent = 0.0f;
    }

    // [SECTION] Package launch
    class PackageTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            ResourceService::ResetForTests();
            using namespace data_table_builder;
            // Table 185: name -> parts ("_"), sizes, title; part p's row "p + 10000".
            DataTable packages;
            // The columns are in the order in which the row helper lists its cells: key, parts,
            // the two sizes, title and a last number. Changing one side means changing the other.
            packages.columns = { { data_table::kText, true }, { data_table::kText }, { data_table::kInt32 },
                                 { data_table::kInt32 },      { data_table::kText }, { data_table::kInt32 } };
            auto row = [](const std::string& key, const std::string& parts, int64_t a, int64_t b, const std::string& title) {
                return std::vector<Cell>{ key, parts, a, b, title, int64_t(1) };
            };
            // "abc" has parts 3 and 5, whose sizes are in rows 10003 and 10005: 4 + 6 = 10 and 16
            // + 4 = 20. "big" names a part beyond the slots, and "none" has an empty list.
            packages.rows = { row("abc", "3_5", 0, 0, "ABC"), row("42", "3", 0, 0, "Game 42"), row("big", "1000", 0, 0, "Big"), row("none", "", 0, 0, ""), row("lobby", "7", 0, 0, "Lobby"),
                              row("10003", "", 4, 16, ""), row("10005", "", 6, 4, ""),     row("10007", "", 70, 71, "") };
            // The table has to be put on the host before the load on the next line, which reads it
            // from there.
            m_Host.Put(DataTablePath("cfg", 185), BuildDataTable(packages));
            game::DataTables::Load(S("cfg"), 185, true);
            m_Root = AddScript<game::GameRoot>("Root");
            // Opening a package needs a root instance. Without one OpenPackage returns -1 before
            // it reports anything, as a later test shows.
            game::GameRoot::SetInstanceForTests(m_Root);
            // Both lists are static so that the lambdas below need no capture. They live through
            // all the tests, so each test has to start by emptying them.
            s_Checks.clear();
            s_Done.clear();
            game::LaunchCallbacks::OnPackageCheck = game::PackageCheckCallback::Create([](Ref<System::String> summary, bool needs) {
                s_Checks.push_back(Utf8(summary) + (needs ? " download" : " ready"));
            });
            game::LaunchCallbacks::OnPackageDone = game::PackageDoneCallback::Create([](Ref<System::String> name) { s_Done.push_back(Utf8(name)); });
        }
        void TearDown() override
        {
            game::LaunchCallbacks::OnPackageCheck = nullptr;
            game::LaunchCallbacks::OnPackageDone = nullptr;
            game::GameRoot::SetInstanceForTests(nullptr);
            game::LobbyState::PendingGame = -1;
            game::LevelLog::sink = nullptr;
            game::BundleManager::SharedPackageName = nullptr;
            game::BundleManager::resourceLoader = nullptr;
            ResourceService::ResetForTests();
            m_Root = nullptr;
            GameTest::TearDown();
        }
        // Puts a new loader into the slot and throws away the one that was there. Ready(5, false)
        // is thus not an empty slot but a loader that has not finished, and both count as missing.
        void Ready(int32_t part, bool ready)
        {
            ResourceService::PackageSlots->at(part) = New<game::BundleManager>();
            ResourceService::PackageSlots->at(part)->ready = ready;
        }
        TestHost m_Host;
        // A static reference would keep the script alive past the test, so TearDown clears it
        // before the base fixture shuts down.
        static inline Ref<game::GameRoot> m_Root;
        static inline std::vector<std::string> s_Checks, s_Done;
    };

    TEST_F(PackageTest, PartsSizesAndWhatIsMissing)
    {
        // With all slots empty the answer is the first missing part in list order, 3 and not 5.
        // Later, with 3 ready and 5 not, the answer is 5.
        EXPECT_EQ(ResourceService::FindMissingPart(S("abc")), 3);
        Ready(3, true);
        Ready(5, true);
        EXPECT_EQ(ResourceService::FindMissingPart(S("abc")), -1);
        Ready(5, false);
        EXPECT_EQ(ResourceService::FindMissingPart(S("abc")), 5);
        EXPECT_EQ(ResourceService::FindMissingPart(S("nothing")), -4);  // no row
        EXPECT_EQ(ResourceService::FindMissingPart(S("none")), -4);     // an empty part list
        // Part 7 is looked up as row 10007, and the second argument is the column counted from 0:
        // column 2 holds 70 and column 3 holds 71.
        EXPECT_EQ(ResourceService::GetPartSize(7, 2), 70);
        EXPECT_EQ(ResourceService::GetPartSize(7, 3), 71);
        EXPECT_EQ(ResourceService::GetPackageParts(S("none")).Get(), nullptr);
        // A part outside the slots makes the list unusable, with a log.
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        EXPECT_EQ(ResourceService::FindMissingPart(S("big")), -4);
        EXPECT_EQ(ResourceService::OpenPackage(S("big")), -4);
        // The refusal must leave no current package behind, or every later opening would be turned
        // away as busy. FindMissingPart and OpenPackage log one line each.
        EXPECT_EQ(ResourceService::CurrentPackage.Get(), nullptr);
        EXPECT_EQ(lines.size(), 2u);
    }

    TEST_F(PackageTest, AReadyPackageIsCheckedAndDone)
    {
        Ready(3, true);
        Ready(5, true);
        // -1 means that nothing has to be loaded. Both callbacks still fire within the call, the
        // check with sizes of 0, so a caller can wait for the done callback in either case.
        EXPECT_EQ(ResourceService::OpenPackage(S("abc")), -1);
        EXPECT_EQ(s_Checks, (std::vector<std::string>{ "abc^0^0 ready" }));
        EXPECT_EQ(s_Done, (std::vector<std::string>{ "abc" }));
        EXPECT_EQ(ResourceService::CurrentPackage.Get(), nullptr);
    }

    TEST_F(PackageTest, AMissingPackageIsSizedAndItsPartsLoadOneAfterTheOther)
    {
        // Loaded from the local folders (the resource loader's mode): each part's update flow
        // ends at once, the loader ready.
        game::BundleManager::SharedPackageName = S("lobby");
        game::BundleManager::loadMode = 0;
        // The runner is what starts the load routines. Without one the opening ends at once, as
        // the next test shows.
        game::BaseFun::coroutineRunner = m_Root;
        std::vector<std::string> progress;
        game::LaunchCallbacks::OnProgress = game::PackageProgressCallback::Create([&progress](Ref<System::Object> loader, float share) {
            // The loader is matched to its part by identity, so each entry shows which part
            // reported: "3:100" is part 3 at share 1. An unknown loader would show as -1.
            const int32_t part = loader.Get() == ResourceService::PackageSlots->at(3).Get() ? 3 : loader.Get() == ResourceService::PackageSlots->at(5).Get() ? 5 : -1;
            progress.push_back(std::to_string(part) + ":" + std::to_string((int)(share * 100)));
        });
        // Catches the routines instead of running them. The test steps each one by hand and can
        // look at the state between two parts.
        StartedRoutines started;
        EXPECT_EQ(ResourceService::OpenPackage(S("abc")), 3);
        // The sizes are sums over the missing parts: 4 + 6 = 10 and 16 + 4 = 20. The first sum
        // also becomes the expected size of the bundle system.
        EXPECT_EQ(s_Checks, (std::vector<std::string>{ "abc^10^20 download" }));
        EXPECT_EQ(game::BundleManager::ExpectedSizeA, 10);
        EXPECT_EQ(Utf8(ResourceService::PackageTitle), "ABC");
        ASSERT_NE(ResourceService::PackageSlots->at(3).Get(), nullptr);
        // The slots of all missing parts get a loader at once, but only part 3 has begun to load:
        // one routine is started.
        ASSERT_NE(ResourceService::PackageSlots->at(5).Get(), nullptr);
        EXPECT_EQ(ResourceService::SharedBuffer->get_Length(), 4194304);
        // Part 3's load: its bundle set is the folder "part3" under the package.
        Ref<game::BundleManager> part3 = ResourceService::PackageSlots->at(3);
        EXPECT_EQ(Utf8(part3->manifestName), "part3");
        EXPECT_FALSE(part3->ready);
        ASSERT_EQ(started.count, 1);
        // Another package while this one opens: refused, nothing changed.
        EXPECT_EQ(ResourceService::OpenPackage(S("other")), -2);
        // The refused name has no row in the table, yet the answer was -2 and not -4: the busy
        // check comes before the lookup.
        EXPECT_EQ(Utf8(ResourceService::CurrentPackage), "abc");
        EXPECT_EQ(s_Checks.size(), 1u);
        // The load completes: reported, and the package goes on with part 5.
        Ref<System::Collections::IEnumerator> load3 = started.routine;
        // The routine is kept in its own variable because finishing it starts part 5, which
        // replaces the one held by the catcher. Stepping the catcher's field directly would switch
        // routines in the middle of the loop.
        while (load3->MoveNext())
        {
        }
        EXPECT_TRUE(part3->ready);
        ASSERT_EQ(started.count, 2);
        EXPECT_EQ(Utf8(ResourceService::PackageSlots->at(5)->manifestName), "part5");
        // The package counts as done after its last part, not after each one.
        EXPECT_TRUE(s_Done.empty());
        Ref<System::Collections::IEnumerator> load5 = started.routine;
        while (load5->MoveNext())
        {
        }
        EXPECT_TRUE(ResourceService::PackageSlots->at(5)->ready);
        EXPECT_EQ(progress, (std::vector<std::string>{ "3:0", "3:100", "5:0", "5:100" }));
        EXPECT_EQ(s_Done, (std::vector<std::string>{ "abc" }));
        EXPECT_EQ(ResourceService::CurrentPackage.Get(), nullptr);
        // This has to follow the check of the done list, since opening a ready package reports
        // done again and would add a second entry.
        EXPECT_EQ(ResourceService::OpenPackage(S("abc")), -1) << "every part is ready now";
        // The fixture does not reset the progress callback or the runner. The callback captures a
        // local list, so it must be gone before the test returns.
        game::LaunchCallbacks::OnProgress = nullptr;
        game::BaseFun::coroutineRunner = nullptr;
    }

    TEST_F(PackageTest, APartLoadThatCannotStartEndsTheOpening)
    {
        StartedRoutines started;
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t, Ref<System::String> text) { lines.push_back(Utf8(text)); });
        // Compares whole log lines, so a line that merely contains the expected text does not
        // count.
        auto logged = [&lines](const char* text) { return std::find(lines.begin(), lines.end(), std::string(text)) != lines.end(); };
        game::BaseFun::coroutineRunner = nullptr;
        // The return value names the first missing part and does not promise that its load began.
        // Here it is 3 although no routine was started.
        EXPECT_EQ(ResourceService::OpenPackage(S("abc")), 3);
        EXPECT_EQ(started.count, 0);
        EXPECT_EQ(ResourceService::CurrentPackage.Get(), nullptr) << "the opening ended";
        EXPECT_TRUE(logged(game::BundleLoad::kNoRunnerLog));
        // The loader stays in its slot but is not ready, so the part still counts as missing and
        // the package can be opened again.
        EXPECT_FALSE(ResourceService::PackageSlots->at(3)->ready);
        // No loader, or no part: logged, nothing started.
        game::BaseFun::coroutineRunner = m_Root;
        game::BundleLoad::Start(nullptr, S("lobby"), S("part3"), nullptr);
        game::BundleLoad::Start(ResourceService::PackageSlots->at(3), S("lobby"), nullptr, nullptr);
        EXPECT_EQ(started.count, 0);
        EXPECT_TRUE(logged(game::BundleLoad::kNoPartLog));
        game::BaseFun::coroutineRunner = nullptr;
    }

    TEST_F(PackageTest, TheCurrentGamesPackageOpensOnlyWhenAPartIsMissing)
    {
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        // The request interface is a single shared instance, so its entry is saved here and put
        // back at the end for the tests that follow.
        Ref<game::GameEntry> savedEntry = api->currentEntry;
        StartedRoutines started;
        game::BaseFun::coroutineRunner = m_Root;
        std::vector<std::string> lines;
        game::LevelLog::sink = game::LevelLogSink::Create([&lines](int32_t level, Ref<System::String>) {
            // Only lines of level 2 and above are collected, so ordinary messages do not disturb
            // the check that a game without a package is no error.
            if (level >= 2)
                lines.push_back("error");
        });
        api->currentEntry = nullptr;
        EXPECT_EQ(game::GameResources::CheckCurrent(), -1);  // no current game
        api->currentEntry = New<game::GameEntry>();
        // The game id serves as the package key. "77" has no row, which is -4 from
        // FindMissingPart, but CheckCurrent turns that into -1.
        api->currentEntry->GameId = 77;  // a game without a package
        EXPECT_EQ(game::GameResources::CheckCurrent(), -1);
        EXPECT_TRUE(lines.empty()) << "a game without a package is no error";
        api->currentEntry->GameId = 42;
        EXPECT_EQ(game::GameResources::CheckCurrent(), 3);
        EXPECT_EQ(Utf8(ResourceService::CurrentPackage), "42");
        EXPECT_EQ(started.count, 1);
        // OpenPackage answers -2 while a package is opening. CheckCurrent gives -1 instead and
        // starts no second routine, so it can be called repeatedly.
        EXPECT_EQ(game::GameResources::CheckCurrent(), -1) << "while it opens, nothing more";
        EXPECT_EQ(started.count, 1);
        // Loaded: the package is complete, nothing to do.
        Ref<System::Collections::IEnumerator> load = started.routine;
        while (load->MoveNext())
        {
        }
        EXPECT_EQ(ResourceService::CurrentPackage.Get(), nullptr);
        EXPECT_EQ(game::GameResources::CheckCurrent(), -1);
        EXPECT_EQ(started.count, 1);
        api->currentEntry = savedEntry;
        game::BaseFun::coroutineRunner = nullptr;
    }

    TEST_F(PackageTest, TheSpecialPackageUsesSlot99)
    {
        game::LobbyState::PendingGame = 12;
        StartedRoutines started;  // the part loads are started, not run
        game::BaseFun::coroutineRunner = m_Root;
        Ref<game::BundleManager> earlier = New<game::BundleManager>();
        // A loader is already in the slot, and the opening must replace it with a new one. The
        // comparison by identity below shows that the old one is not reused.
        ResourceService::PackageSlots->at(99) = earlier;
        EXPECT_EQ(ResourceService::OpenPackage(S(game::deployment::kSpecialPackage)), 99);
        EXPECT_NE(ResourceService::PackageSlots->at(99).Get(), earlier.Get());
        // The sizes 1 and 0 are fixed: the table has no row 10099 from which they could come.
        EXPECT_EQ(s_Checks, (std::vector<std::string>{ std::string(game::deployment::kSpecialPackage) + "^1^0 download" }));
        EXPECT_EQ(Utf8(ResourceService::PackageTitle), game::deployment::kSpecialPackageTitle);
        // Its completion opens the main package.
        game::BundleLoad::OnPartLoaded(ResourceService::PackageSlots->at(99));
        ASSERT_EQ(s_Checks.size(), 2u);
        EXPECT_EQ(s_Checks[1], "lobby^70^71 download");
        EXPECT_EQ(Utf8(ResourceService::CurrentPackage), game::deployment::kMainPackage);
        // One start for part 99 and one for part 7 of the main package. The special package has to
        // release its place as the current one first, or the second opening would be refused as
        // busy.
        EXPECT_EQ(started.count, 2);
        game::BaseFun::coroutineRunner = nullptr;
    }

    TEST_F(PackageTest, NoRootNoOpening)
    {
        game::GameRoot::SetInstanceForTests(nullptr);
        // The same -1 as for a package that is ready, but without a call to the check callback.
        // The return value alone does not tell the two cases apart.
        EXPECT_EQ(ResourceService::OpenPackage(S("abc")), -1);
        EXPECT_TRUE(s_Checks.empty());
    }

    TEST_F(PackageTest, TheMainLoadStoresItsModeAndBeginsTheBundleSystem)
    {
        // Passed by reference: the load sets it to 1 to report that it began, so it starts at 0
        // here.
        int32_t started = 0;
        EXPECT_TRUE(ResourceService::StartMainLoad(true, started, nullptr));
        EXPECT_EQ(game::ClientConfig::LoadMode, 10);
        EXPECT_EQ(started, 1);
        // Mode 10: the asset folders (mode 0) through the resource loader.
        EXPECT_EQ(game::BundleManager::loadMode, 0);
        EXPECT_TRUE(game::BundleManager::useResourceLoader);
        EXPECT_EQ(game::BundleManager::logLevel, ResourceService::kMainLoadLogLevel);
        EXPECT_EQ(Utf8(game::BundleManager::SharedPackageName), game::deployment::kMainPackage);
        ResourceService::StartMainLoad(false, started, nullptr);
        EXPECT_EQ(game::ClientConfig::LoadMode, 1);
        EXPECT_EQ(game::BundleManager::loadMode, 1);  // the bundles
        EXPECT_FALSE(game::BundleManager::useResourceLoader);
        // These fields are static and the fixture does not reset them. Mode 1 left in place would
        // make later package tests load from bundles instead of the local folders.
        game::BundleManager::loadMode = 0;
        game::BundleManager::logLevel = 0;
        game::BundleManager::useResourceLoader = true;
        game::BundleManager::statusCallback = nullptr;
        game::AssetLoader::ResetForTests();
        game::ConfigLoader::ResetForTests();
    }

    // [SECTION] The set-up
    class SetupTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Setup does its work once per process, so the reset is what lets every test of this
            // fixture run it again.
            ResourceService::ResetForTests();
        }
        void TearDown() override
        {
            ResourceService::ResetForTests();
            BaseFun::hostHandler = nullptr;
            BaseFun::encodingFactory = nullptr;
            BaseFun::mainThread = nullptr;
            BaseFun::noHost = false;
            BaseFun::sharedLogLevel = 0;
            BaseFun::platformTag = nullptr;
            game::LevelLog::sink = nullptr;
            GameTest::TearDown();
        }
    };

    TEST_F(SetupTest, TheSetUpRunsOnceAndRoutesTheLevelledLogToTheEngineLog)
    {
        // A value that Setup must overwrite: 960 below proves that it ran. The same trick later
        // proves that the second call did not.
        BaseFun::designWidth = 1.0f;
        GameLogCapture log;
        Recorder().SetResult(kPlatform, 8);  // the device
        // No host object is passed, and that is what sets noHost. The platform had to be chosen
        // first, because Setup derives the height, the folder and the buffer size from it.
        ResourceService::Setup(nullptr, S("Test"));
        EXPECT_EQ(BaseFun::designWidth, 960.0f);
        EXPECT_EQ(BaseFun::designHeight, 540.0f);
        EXPECT_TRUE(BaseFun::noHost);
        EXPECT_EQ(System::Net::ServicePointManager::get_DefaultConnectionLimit(), 256);
        ASSERT_NE(BaseFun::hostHandler.Get(), nullptr);
        ASSERT_NE(BaseFun::encodingFactory.Get(), nullptr);
        EXPECT_EQ(BaseFun::encodingFactory->Invoke()->get_CodePage(), 936);
        EXPECT_EQ(Utf8(BaseFun::platformTag), game::deployment::kAppleFolder);
        EXPECT_EQ(BaseFun::platformValue, 8);
        EXPECT_EQ(ResourceService::SharedBuffer->get_Length(), 4194304);
        EXPECT_TRUE(log.Contains("ResourceService: set up for Test"));
        // The copy progress reaches the log only above log level 0.
        BaseFun::progressListeners.Invoke(S("pack"), New<game::LoadResult>());
        EXPECT_FALSE(log.Contains("copying pack"));
        // The listener reads the level at each call, so raising it after the set-up takes effect
        // at once: the same event was silent at 0 and is logged at 1.
        BaseFun::sharedLogLevel = 1;
        BaseFun::progressListeners.Invoke(S("pack"), New<game::LoadResult>());
        EXPECT_TRUE(log.Contains("copying pack"));
        // Setup adds a listener to a static list that the fixture does not clear. Left there, it
        // would still answer when the next test runs Setup and adds its own.
        BaseFun::RemoveProgressListener(BaseFun::progressListeners.Get());

        // Once: a second call changes nothing.
        BaseFun::designWidth = 1.0f;
        // Passing a host object here gives the check its force: a second run would turn noHost to
        // false, change the width and log the new name.
        ResourceService::Setup(New<System::Object>(), S("Again"));
        EXPECT_EQ(BaseFun::designWidth, 1.0f);
        EXPECT_TRUE(BaseFun::noHost);
        EXPECT_FALSE(log.Contains("Again"));
        BaseFun::designWidth = 960.0f;
    }

    TEST_F(SetupTest, DesktopsGetTheTallerScreenAndTheirFolder)
    {
        Recorder().SetResult(kPlatform, 7);  // the Windows editor
        ResourceService::Setup(New<System::Object>(), S("Desk"));
        // The width is the same on both kinds of platform and only the height changes: 540 on the
        // device, 600 on the desktop.
        EXPECT_EQ(BaseFun::designHeight, 600.0f);
        EXPECT_FALSE(BaseFun::noHost);
        EXPECT_EQ(Utf8(BaseFun::platformTag), game::deployment::kWindowsFolder);
        BaseFun::RemoveProgressListener(BaseFun::progressListeners.Get());
        BaseFun::designHeight = 600.0f;
    }
}

}  // namespace resource_service_tests
