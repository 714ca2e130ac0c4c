// The procedural-texture cache in a cache root of its own: folder and file names, the file
// layout, serving a material wholly from it (also in a later system), the files it refuses
// and recomputes, folders shared by hash, inputs changed at run time, backup exclusion.
#include <gtest/gtest.h>

#include <lz4.h>
#include <string.h>

#include <filesystem>
#include <map>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "Runtime/Core/Utilities/Hash128.h"
#include "Runtime/Core/Utilities/Lz4Compression.h"
#include "Runtime/Files/File.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/Textures/Procedural/SubstanceCache.h"
#include "Runtime/Textures/Tests/ProceduralTestSupport.h"
#include "Runtime/Textures/TextureFormat.h"

namespace substance_cache_tests
{

namespace
{
    using procedural_test::CachedProceduralTest;
    using procedural_test::OutputSpec;

    // A file that cannot be opened gives an empty vector rather than an error, so a test that
    // indexes into the header first asserts that at least 20 bytes came back.
    std::vector<uint8_t> ReadAll(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Truncates, so a shorter version written over a longer file leaves no tail of the old bytes
    // behind.
    void WriteAll(const std::string& path, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }
    // Copies rather than casts, since the offset need not be aligned for a 32-bit read. The value
    // is taken in the host's byte order, and the caller must have checked that offset + 4 lies
    // within the bytes.
    uint32_t U32At(const std::vector<uint8_t>& bytes, size_t offset)
    {
        uint32_t value;
        memcpy(&value, bytes.data() + offset, 4);
        return value;
    }
    // A newline at the end of the file adds no empty line, so the size is the count of real lines.
    // A missing file gives none.
    std::vector<std::string> Lines(const std::string& path)
    {
        std::ifstream in(path);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The clock hook takes a plain function pointer, which can carry no state, so the time lives
    // here. SetUp puts it back for each test, as a test may move it forward.
    int64_t s_Now = 1700000000;
    int64_t FakeNow() { return s_Now; }

    class SubstanceCacheTest : public CachedProceduralTest
    {
    protected:
        void SetUp() override
        {
            // The clock goes in before the base set-up, so whatever that creates already sees the
            // fixed time.
            s_Now = 1700000000;
            SetCachingClockForTests(&FakeNow);
            CachedProceduralTest::SetUp();
            m_Spec = BricksSpec();
            // The behavior and the hash go together: the first asks for the cache, the second
            // names the folder that FileOf and the tests look in.
            m_Spec.behavior = kProceduralLoadingCache;
            m_Spec.hash = Hash128(0x0102030405060708ull, 0x1112131415161718ull);
        }
        // The reverse of SetUp: the base is torn down while the fake clock is still in place, and
        // only then is the hook cleared.
        void TearDown() override
        {
            CachedProceduralTest::TearDown();
            SetCachingClockForTests(nullptr);
        }

        // The archive is built on the first call and reused by later ones. Restart sets it back to
        // null, so the next call builds a new one from the same spec, with the same hash and
        // therefore the same folder.
        ProceduralMaterial* MakeCached(const char* name = "Mat")
        {
            if (m_Archive == nullptr)
                m_Archive = MakeArchive(PackageOf({m_Spec}));
            return MakeMaterial(m_Archive, m_Spec, name);
        }
        std::string FileOf(uint32_t uid) { return CacheFolderOf(m_Spec.hash) + "/" + std::to_string(uid) + ".cache"; }
        // Returns a copy, so pixels taken from one system can still be compared after Restart has
        // deleted the material and its texture.
        std::vector<uint8_t> UploadOf(ProceduralMaterial* material, size_t index)
        {
            return m_Device.uploads[TextureOf(material, index)->GetTextureID()].bytes;
        }
        // A second system, as a later run has it: nothing of the first but the files.
        void Restart()
        {
            // Driven before the objects are deleted and again after, so work left over from either
            // step is handled while the old system still exists.
            ASSERT_TRUE(Drive());
            // Looked up by ID because an object in the list may be gone already; one that no
            // longer resolves is skipped.
            for (InstanceID id : m_Objects)
                if (Object* object = Object::IDToPointer(id))
                    DeleteObjectInternal(object);
            m_Objects.clear();
            m_Archive = nullptr;
            ASSERT_TRUE(Drive());
            DestroySubstanceSystem();
            CreateSubstanceSystem();
            // The old pointer dangles once its system is destroyed, so it must be fetched again
            // before anything uses it.
            m_System = GetSubstanceSystem();
            // Sets the engine's call counts back, so counts read after Restart cover the second
            // system alone.
            SubstanceKitResetTestState();
        }

        MaterialSpec m_Spec;
        SubstanceArchive* m_Archive = nullptr;
    };

    // [SECTION] Names
    TEST(SubstanceCacheNames, FolderIsTheHashBytesInDecimalAndFilesTheUID)
    {
        // Only three bytes are set, so the expected name also relies on a new hash being zero. The
        // bytes are printed without padding or separator: 1, 2 and 30 give "1230", and the
        // thirteen zero bytes after them add thirteen zeros.
        Hash128 hash;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(hash.u64);
        bytes[0] = 1;
        bytes[1] = 2;
        bytes[2] = 30;
        EXPECT_STREQ(GetSubstanceCacheFolderName(hash).c_str(), "12300000000000000");
        // The last of the sixteen bytes, so its three digits take the place of the final zero.
        bytes[15] = 255;
        EXPECT_STREQ(GetSubstanceCacheFolderName(hash).c_str(), "1230000000000000255");
        // The largest 32-bit value shows that the UID is printed unsigned; as a signed number it
        // would come out as -1.
        EXPECT_STREQ(GetSubstanceCacheFilePath("f", 4294967295u).c_str(), "f/4294967295.cache");
    }

    // [SECTION] Writing and reading
    TEST_F(SubstanceCacheTest, EachOutputIsOneFileWithHeaderAndOneLZ4Block)
    {
        ProceduralMaterial* material = MakeCached();
        ASSERT_TRUE(Drive());
        EXPECT_NE(material->GetFlags() & ProceduralMaterialData::kCacheWritten, 0u);
        for (size_t i = 0; i < 2; ++i)
        {
            // The spec's two outputs have the UIDs 21 and 22, in the order in which the material
            // lists its textures, so index i serves for both the file and the upload.
            const std::vector<uint8_t> file = ReadAll(FileOf(21 + (uint32_t)i));
            ASSERT_GE(file.size(), 20u);
            // The header takes 20 bytes: the magic at 0, the eight-byte output description at 4,
            // the compressed size at 12 and the unpacked size at 16. The block follows at 20 and
            // runs to the end of the file.
            EXPECT_EQ(std::vector<uint8_t>(file.begin(), file.begin() + 4), (std::vector<uint8_t>{0x01, 0x0D, 0x00, 0xF0}));
            uint16_t width, height;
            memcpy(&width, file.data() + 4, 2);
            memcpy(&height, file.data() + 6, 2);
            EXPECT_EQ(width, 16);
            EXPECT_EQ(height, 16);
            EXPECT_EQ(file[8], kSubstanceFormatRGBA8);
            EXPECT_EQ(file[9], 8) << "byte 5 as the engine gave it";
            EXPECT_EQ(file[10], 0) << "the full chain";
            EXPECT_EQ(file[11], 0);
            const uint32_t compressed = U32At(file, 12), size = U32At(file, 16);
            EXPECT_EQ(file.size(), compressed + 20u);
            // Five levels, 16, 8, 4, 2 and 1 pixels on a side, hold 256 + 64 + 16 + 4 + 1 = 341
            // pixels, at 4 bytes each 1364 bytes.
            EXPECT_EQ(size, GetMipChainSize(16, 16, kTexFormatRGBA32, 5));
            std::vector<uint8_t> pixels(size);
            Lz4Decompressor decompressor;
            // Both sizes go in as variables: the bytes there are to read and the room there is to
            // write. The second is compared afterwards to show that the block filled the whole
            // chain.
            size_t source = compressed, produced = size;
            ASSERT_TRUE(decompressor.Decompress(file.data() + 20, source, pixels.data(), produced));
            EXPECT_EQ(produced, size);
            EXPECT_EQ(pixels, UploadOf(material, i));
        }
        // The info file holds -1, the time from the clock, the number of files and then one path a
        // line, so two outputs make five lines. The paths are compared as a set because their
        // order is not part of the check.
        const std::vector<std::string> info = Lines(CacheFolderOf(m_Spec.hash) + "/__info");
        ASSERT_EQ(info.size(), 5u);
        EXPECT_EQ(info[0], "-1");
        EXPECT_EQ(info[1], "1700000000");
        EXPECT_EQ(info[2], "2");
        EXPECT_EQ(std::set<std::string>(info.begin() + 3, info.end()), (std::set<std::string>{FileOf(21), FileOf(22)}));

        // The set shows which paths were excluded, and the count after it that neither was
        // excluded twice. The info file is not among them.
        std::vector<std::string> excluded;
        for (size_t i = 0; i < HostStandInGetBackupExclusionCallCount(); ++i)
        {
            HostBackupExclusionCall call;
            ASSERT_TRUE(HostStandInGetBackupExclusionCall(i, call));
            EXPECT_TRUE(call.exclude);
            excluded.push_back(call.path);
        }
        EXPECT_EQ(std::set<std::string>(excluded.begin(), excluded.end()), (std::set<std::string>{FileOf(21), FileOf(22)}));
        EXPECT_EQ(excluded.size(), 2u);
    }

    // Local files are decoded straight from a mapping, other file systems' through a buffer:
    // one file read both ways gives one output, and both refuse the same damage.
    TEST_F(SubstanceCacheTest, MappedAndBufferedReadsAgree)
    {
        ProceduralMaterial* material = MakeCached();
        ASSERT_TRUE(Drive());
        const std::vector<uint8_t> good = ReadAll(FileOf(21));
        ASSERT_GE(good.size(), 20u);
        // Serves the mem:/ paths below, which stand for a file system that cannot be mapped; it
        // has to stay acquired until the last of them has been read.
        GetFileSystem()->AcquireMemoryFileSystem();
        auto store = [&](const char* path, const std::vector<uint8_t>& bytes) {
            File file;
            return file.Open(path, kFileOpenWrite) && file.Write(bytes.data(), bytes.size());
        };
        // Two kinds of damage: the cut file no longer has the length its header gives, while the
        // bad block keeps header and length intact and can be found out only by decoding it.
        std::vector<uint8_t> cut(good.begin(), good.end() - 1), badBlock = good;
        for (size_t i = 20; i < badBlock.size(); ++i)
            badBlock[i] = 0xFF;
        ASSERT_TRUE(store("mem:/good.cache", good));
        ASSERT_TRUE(store("mem:/cut.cache", cut));
        ASSERT_TRUE(store("mem:/block.cache", badBlock));
        // Written beside the good file under other names, so the good one is still whole for the
        // mapped read.
        const std::string localCut = FileOf(21) + ".cut", localBlock = FileOf(21) + ".block";
        WriteAll(localCut, cut);
        WriteAll(localBlock, badBlock);

        ProceduralOutputDesc output;
        // The ID is the key under which a successful read files its result in the map, hence the
        // lookups of 7 below.
        output.textureID = 7;
        std::map<InstanceID, SubstanceOutputData> mapped, buffered;
        ASSERT_TRUE(ReadCacheFile(*m_System, core::string(FileOf(21).c_str()), mapped, output));
        ASSERT_TRUE(ReadCacheFile(*m_System, core::string("mem:/good.cache"), buffered, output));
        const size_t size = U32At(good, 16);
        // Checked first because the comparison below reads this many bytes from the engine's
        // block.
        ASSERT_EQ(UploadOf(material, 0).size(), size);
        for (auto* outputs : {&mapped, &buffered})
        {
            const SubstanceOutputData& data = (*outputs)[7];
            ASSERT_NE(data.pixels, nullptr);
            EXPECT_EQ(std::vector<uint8_t>((const uint8_t*)data.pixels, (const uint8_t*)data.pixels + size),
                      UploadOf(material, 0));
            // The description is handed on exactly as it stands in the file, in bytes 4 to 11.
            EXPECT_EQ(memcmp(&data.description, good.data() + 4, 8), 0);
        }
        for (const char* path : {"mem:/cut.cache", "mem:/block.cache", localCut.c_str(), localBlock.c_str(),
                                 "mem:/missing.cache"})
        {
            std::map<InstanceID, SubstanceOutputData> refused;
            EXPECT_FALSE(ReadCacheFile(*m_System, core::string(path), refused, output)) << path;
            EXPECT_TRUE(refused.empty()) << path;
        }
        // After a successful read the pixels belong to the caller. Once these two blocks are given
        // back, anything still live would have to come from a read that was refused.
        for (auto* outputs : {&mapped, &buffered})
            m_System->FreeEngineMemory((*outputs)[7].pixels);
        GetFileSystem()->ReleaseMemoryFileSystem();
        EXPECT_EQ(m_System->GetLiveEngineBlocks(), 0) << "a refused read keeps no engine memory";
    }

    // The first run fills the cache; the second must show the same pixels without a single push or
    // retrieval in the engine.
    TEST_F(SubstanceCacheTest, LaterSystemServesTheMaterialWhollyFromTheCacheWithoutComputing)
    {
        ProceduralMaterial* first = MakeCached();
        ASSERT_TRUE(Drive());
        const std::vector<uint8_t> pixels = UploadOf(first, 0);
        const std::vector<uint8_t> file = ReadAll(FileOf(21));
        Restart();
        // Moves the time on between the runs, so a rewritten info file can be told from one left
        // alone: 1700000000 + 100 gives the 1700000100 expected below.
        s_Now += 100;

        ProceduralMaterial* again = MakeCached();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(TextureOf(again, 0)->GetUploadState(), ProceduralOutputDesc::kGeneratedUploaded);
        EXPECT_EQ(UploadOf(again, 0), pixels);
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallPushSetInput), 0);
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallPushOutputs), 0);
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallGetOutputs), 0);
        EXPECT_EQ(ReadAll(FileOf(21)), file) << "the files stay as they are";
        const std::vector<std::string> info = Lines(CacheFolderOf(m_Spec.hash) + "/__info");
        ASSERT_GE(info.size(), 2u);
        EXPECT_EQ(info[1], "1700000100") << "only the info is rewritten";
        // Restart does not reset this count, so the two calls are those of the first run.
        EXPECT_EQ(HostStandInGetBackupExclusionCallCount(), 2u) << "nothing written again";
    }

    // One way to spoil a good file. The function edits the bytes in place, and the name is shown
    // when the pixels differ.
    struct DamageCase
    {
        const char* name;
        std::function<void(std::vector<uint8_t>&)> damage;
    };
    // The fixture already derives from the test base class, so only the parameter interface is
    // added to it.
    class SubstanceCacheDamageTest : public SubstanceCacheTest, public ::testing::WithParamInterface<DamageCase> {};

    // Only the file of output 21 is damaged, between the two runs. The second run must end with
    // the same pixels as the first, which rules out both showing the damaged data and showing
    // none.
    TEST_P(SubstanceCacheDamageTest, FileIsDeletedAndTheOutputRecomputed)
    {
        ProceduralMaterial* first = MakeCached();
        ASSERT_TRUE(Drive());
        const std::vector<uint8_t> pixels = UploadOf(first, 0);
        const std::vector<uint8_t> good = ReadAll(FileOf(21));
        std::vector<uint8_t> damaged = good;
        GetParam().damage(damaged);
        WriteAll(FileOf(21), damaged);
        Restart();

        ProceduralMaterial* again = MakeCached();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(UploadOf(again, 0), pixels) << GetParam().name;
        // At least one, as the test leaves open whether the undamaged output is computed again
        // along with this one.
        EXPECT_GE(SubstanceKitGetCallCount(kSubstanceCallGetOutputs), 1) << "computed by the engine";
        // Byte for byte, which holds because the same pixels compress to the same block; it also
        // shows that the damaged file did not stay.
        EXPECT_EQ(ReadAll(FileOf(21)), good) << "and written afresh";
        EXPECT_EQ(m_System->GetLiveEngineBlocks(), 0);
    }

    // Most cases contradict the header in one place. For instance, a 16 x 16 chain of 1364 bytes
    // is 0x554, and adding 4 to its low byte claims 1368, which the width, height and format do
    // not give.
    INSTANTIATE_TEST_SUITE_P(
        Cases, SubstanceCacheDamageTest,
        ::testing::Values(DamageCase{"one byte too long", [](std::vector<uint8_t>& b) { b.push_back(0); }},
                          DamageCase{"cut short", [](std::vector<uint8_t>& b) { b.resize(b.size() - 1); }},
                          DamageCase{"magic", [](std::vector<uint8_t>& b) { b[3] = 0xF1; }},
                          DamageCase{"u disagrees with the description",
                                     [](std::vector<uint8_t>& b) { b[16] = (uint8_t)(b[16] + 4); }},
                          DamageCase{"width 0", [](std::vector<uint8_t>& b) { b[4] = b[5] = 0; }},
                          DamageCase{"unknown format", [](std::vector<uint8_t>& b) { b[8] = 3; }},
                          DamageCase{"block", [](std::vector<uint8_t>& b) {
                              // Starts behind the header, so all sizes still agree and the damage
                              // shows only when the block is decoded.
                              for (size_t i = 20; i < b.size(); ++i)
                                  b[i] = 0xFF;
                          }}));

    // Files made by hand and read back one by one: the pixels are the block's, for a block
    // that did not shrink and one that shrank a great deal.
    TEST_F(SubstanceCacheTest, ReadFileGivesTheBlocksPixels)
    {
        struct Case
        {
            const char* name;
            int side;
            // Turns the raw pixels into the block stored in the file, while pixel below gives the
            // value of each raw byte from its index.
            std::function<std::vector<uint8_t>(const std::vector<uint8_t>&)> encode;
            std::function<uint8_t(size_t)> pixel;
        };
        // The buffer starts at the worst-case size, which for data that does not shrink is larger
        // than the input, so the compressor cannot run out of room. It is then cut to the bytes
        // really written.
        const auto compress = [](const std::vector<uint8_t>& pixels) {
            std::vector<uint8_t> block(LZ4_compressBound((int)pixels.size()));
            block.resize(LZ4_compress_default((const char*)pixels.data(), (char*)block.data(), (int)pixels.size(),
                                              (int)block.size()));
            return block;
        };
        // The second case repeats each value for 64 bytes, or 16 pixels, and starts over after 256
        // x 64 = 16384 bytes, which leaves long matches for the compressor.
        const Case cases[] = {
            {"noise, which does not shrink", 256, compress, [](size_t i) { return (uint8_t)((i * 2654435761u) >> 13); }},
            {"gradients, shrunk to a small block", 256, compress, [](size_t i) { return (uint8_t)(i / 64); }},
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // A side of 256 has nine levels with 87381 pixels in all, so the chain is 349524
            // bytes.
            const size_t size = GetMipChainSize(c.side, c.side, kTexFormatRGBA32, CalculateMipMapCount(c.side, c.side));
            std::vector<uint8_t> pixels(size);
            for (size_t i = 0; i < size; ++i)
                pixels[i] = c.pixel(i);
            const std::vector<uint8_t> block = c.encode(pixels);
            // Decoded with the LZ4 library itself, so the expected pixels do not depend on the
            // reader under test.
            std::vector<uint8_t> expected(size);
            ASSERT_EQ(LZ4_decompress_safe((const char*)block.data(), (char*)expected.data(), (int)block.size(), (int)size),
                      (int)size);

            const SubstanceOutputDescription description = {(uint16_t)c.side, (uint16_t)c.side, kSubstanceFormatRGBA8, 8, 0, 0};
            std::vector<uint8_t> file(20);
            // The two sizes lie next to each other in the array as in the file, so one copy of
            // eight bytes below fills offsets 12 and 16.
            const uint32_t words[3] = {kSubstanceCacheMagic, (uint32_t)block.size(), (uint32_t)size};
            memcpy(file.data(), &words[0], 4);
            memcpy(file.data() + 4, &description, 8);
            memcpy(file.data() + 12, &words[1], 8);
            file.insert(file.end(), block.begin(), block.end());
            const std::string path = m_Root + "/hand.cache";
            WriteAll(path, file);

            std::map<InstanceID, SubstanceOutputData> outputs;
            ProceduralOutputDesc output;
            output.textureID = 7;
            ASSERT_TRUE(ReadCacheFile(*m_System, path.c_str(), outputs, output));
            const SubstanceOutputData& entry = outputs[7];
            ASSERT_NE(entry.pixels, nullptr);
            EXPECT_EQ(entry.description.width, c.side);
            EXPECT_TRUE(std::vector<uint8_t>((const uint8_t*)entry.pixels, (const uint8_t*)entry.pixels + size) == expected);
            m_System->FreeEngineMemory(entry.pixels);

            // Cut short by its last byte, with the length in the header to match: refused, and
            // nothing of the engine's memory kept.
            file.pop_back();
            // The unpacked size stays as it was. The lengths agree again, so it is left to the
            // decoder to notice that the block's last literal is missing.
            const uint32_t shorter = (uint32_t)block.size() - 1;
            memcpy(file.data() + 12, &shorter, 4);
            WriteAll(path, file);
            std::map<InstanceID, SubstanceOutputData> none;
            EXPECT_FALSE(ReadCacheFile(*m_System, path.c_str(), none, output));
            EXPECT_TRUE(none.empty());
        }
        EXPECT_EQ(m_System->GetLiveEngineBlocks(), 0);
    }

    // The second spec is a copy and so keeps the hash, which is what puts both materials in one
    // folder.
    TEST_F(SubstanceCacheTest, MaterialsOfOneHashShareTheFolder)
    {
        MaterialSpec other = m_Spec;
        other.prototype = "Tiles";
        other.outputs = {OutputSpec{31}};
        other.inputs[0].uid = 41;  // UIDs are the package's: unique in it
        other.inputs[1].uid = 42;
        // The copied inputs still name the outputs of the first material; they have to point at
        // 31, the only output this one has.
        other.inputs[0].altered = {31};
        other.inputs[1].altered = {31};
        m_Archive = MakeArchive(PackageOf({m_Spec, other}));
        MakeMaterial(m_Archive, m_Spec, "A");
        MakeMaterial(m_Archive, other, "B");
        ASSERT_TRUE(Drive());
        EXPECT_TRUE(std::filesystem::exists(FileOf(21)));
        EXPECT_TRUE(std::filesystem::exists(FileOf(22)));
        EXPECT_TRUE(std::filesystem::exists(FileOf(31)));
        const std::vector<std::string> info = Lines(CacheFolderOf(m_Spec.hash) + "/__info");
        // Three leading lines and three paths: the info file lists the files of both materials,
        // not just those of the last one written.
        ASSERT_EQ(info.size(), 6u);
        EXPECT_EQ(info[2], "3");
    }

    // Cached pixels belong to the inputs the material was shipped with, so after a change at run
    // time they must neither be shown nor be replaced by the new ones.
    TEST_F(SubstanceCacheTest, InputSetAtRunTimeTurnsTheCacheOff)
    {
        ProceduralMaterial* material = MakeCached();
        ASSERT_TRUE(Drive());
        const std::vector<uint8_t> file = ReadAll(FileOf(21));
        const std::vector<uint8_t> before = UploadOf(material, 0);
        // Both flags are set by the call itself, before any rebuild has been asked for.
        material->SetInput("tint", SubstanceInputValue{{0.9f, 0.1f, 0.1f, 0}, kInstanceIDNone});
        EXPECT_NE(material->GetFlags() & ProceduralMaterialData::kInputsChangedAtRuntime, 0u);
        EXPECT_NE(material->GetFlags() & ProceduralMaterialData::kRegenerateAll, 0u);
        // The first run has already retrieved outputs, so the check is on the difference.
        const int outputsBefore = SubstanceKitGetCallCount(kSubstanceCallGetOutputs);
        material->RebuildTextures();
        ASSERT_TRUE(Drive());
        EXPECT_EQ(SubstanceKitGetCallCount(kSubstanceCallGetOutputs), outputsBefore + 2) << "every output computed";
        EXPECT_NE(UploadOf(material, 0), before);
        EXPECT_EQ(ReadAll(FileOf(21)), file) << "neither read nor written";
        // Still set after the generation has finished, unlike a flag that covers one job only.
        EXPECT_NE(material->GetFlags() & ProceduralMaterialData::kInputsChangedAtRuntime, 0u);
    }

    // The .cache files stay in the folder and are intact; without the info file that lists them
    // they are not used, and both outputs are computed.
    TEST_F(SubstanceCacheTest, FolderWithoutListedFilesIsNotRead)
    {
        MakeCached();
        ASSERT_TRUE(Drive());
        std::filesystem::remove(CacheFolderOf(m_Spec.hash) + "/__info");
        Restart();
        MakeCached();
        ASSERT_TRUE(Drive());
        EXPECT_GE(SubstanceKitGetCallCount(kSubstanceCallGetOutputs), 2);
        EXPECT_EQ(Lines(CacheFolderOf(m_Spec.hash) + "/__info").size(), 5u) << "written again";
    }
}

}  // namespace substance_cache_tests
