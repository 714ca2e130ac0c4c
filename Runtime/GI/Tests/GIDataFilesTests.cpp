/*
 * Writes small GI data files into in-memory mounts, loads them back, and checks the resulting
 * objects, stream positions and log messages. The tests go from file naming and folder lookup,
 * through the cached stream, up to the readers and loaders. They share one fixed hash, so every
 * file name is known in advance. Damaged files are made by altering the description of a sound
 * file before it is written out, and each must give a failed load, a null object and a known
 * message. Objects that load are handed back to the release function of their own kind.
 */
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

#include "Runtime/GI/Enlighten/GIDataFiles.h"
#include "Runtime/GI/Enlighten/MorvaGeoStream.h"
#include "Runtime/GI/Tests/GITestSupport.h"
#include "Tools/GIDataWriter/GIDataWriter.h"

namespace gi_data_files_tests
{
    // Fills the hash through a byte pointer, so byte i holds the value i whatever the byte order
    // of the 64-bit words.
    Hash128 CountingHash()
    {
        Hash128 h;
        uint8_t* bytes = reinterpret_cast<uint8_t*>(h.u64);
        for (int i = 0; i < 16; ++i)
            bytes[i] = uint8_t(i);
        return h;
    }
    // The bytes of CountingHash as lower-case hex, two digits each. The two must change together,
    // since paths and expected messages are built from this text.
    const std::string kHashText = "000102030405060708090a0b0c0d0e0f";
    const std::string kFolder = "gidata:/Scene/GI";

    // The "00" directory is the first hash byte again, so it must follow kHashText. For extension
    // "vis" and kFolder the result is "gidata:/Scene/GI/00/000102030405060708090a0b0c0d0e0f.vis".
    std::string PathIn(const std::string& folder, const char* extension)
    {
        return folder + "/00/" + kHashText + "." + extension;
    }

    // Visibility files carry no layout suffix, while input workspaces end in the name of the
    // default layout, "neo". PathIn appends an extension unchanged, so the suffix has to come with
    // the extension constant.
    TEST(GIDataFileNames, NamesFollowTheHashBytesAndTheLayoutSuffix)
    {
        EXPECT_EQ("00/" + kHashText + ".vis", std::string(BuildGIDataFileName(CountingHash(), kGIVisibilityExtension).c_str()));
        EXPECT_EQ("00/" + kHashText + ".iws.neo", std::string(BuildGIDataFileName(CountingHash(), kGIInputWorkspaceExtension).c_str()));
        EXPECT_STREQ("neo", GetGIDataLayoutName(kGIDataLayoutPlatformDefault));
        EXPECT_STREQ("sse", GetGIDataLayoutName(1));
        EXPECT_STREQ("nil", GetGIDataLayoutName(6));
    }

    // Both mounts hold the file only under Lightmaps, and both loads ask for a folder a/b that has
    // none. The archive load must therefore find it by the fallback and stay silent in the log.
    // The other mount must fail although its Lightmaps copy exists.
    TEST(GIDataFileOpening, AnArchiveFolderIsRetriedOnceInLightmapsAndOtherFoldersAreNot)
    {
        gi_test::MountedMemoryFiles archive("archive:/");
        gi_test::MountedMemoryFiles other("gidata:/");
        const gidata::Bytes visibility = gidata::VisibilityFile({1, 2, 3});
        ASSERT_TRUE(archive.Put(PathIn("archive:/Lightmaps", kGIVisibilityExtension), visibility));
        ASSERT_TRUE(other.Put(PathIn("gidata:/Lightmaps", kGIVisibilityExtension), visibility));

        gi_test::LogCapture log;
        gikit::PrecomputedVisibilityData* loaded = nullptr;
        ASSERT_TRUE(LoadVisibilityDataFile(loaded, "archive:/a/b", CountingHash()));
        EXPECT_EQ(3, loaded->m_Length);
        ReleaseVisibilityData(loaded);
        // Without this reset, the null check after the failing load would see the address of the
        // object just released.
        loaded = nullptr;
        EXPECT_TRUE(log.Messages().empty());

        EXPECT_FALSE(LoadVisibilityDataFile(loaded, "gidata:/a/b", CountingHash()));
        EXPECT_EQ(nullptr, loaded);
        // Comparing the whole list also proves that the failure is logged once. The message names
        // the file relative to the requested folder.
        EXPECT_EQ(std::vector<std::string>{"Failed opening GI file: '00/" + kHashText + ".vis'.\n"}, log.Messages());
    }

    // [SECTION] MorvaGeoStream
    class GIStreamTest : public ::testing::Test
    {
    protected:
        // Returns void because ASSERT_TRUE leaves the function with a bare return.
        void Open(const gidata::Bytes& bytes)
        {
            ASSERT_TRUE(m_Files.Put("gidata:/stream.bin", bytes));
            ASSERT_TRUE(m_Accessor.Open("gidata:/stream.bin", kFileOpenRead));
        }
        // Neighbouring bytes differ by 7 modulo 256, so a read from a slightly wrong offset shows
        // up. Byte 4094, for example, is 28658 modulo 256, which is 242. The pattern repeats every
        // 256 bytes, so the window in use is checked through GetCacheStart instead.
        static gidata::Bytes Counting(size_t n)
        {
            gidata::Bytes b(n);
            for (size_t i = 0; i < n; ++i)
                b[i] = uint8_t(i * 7);
            return b;
        }
        // Declared before the accessor and so destroyed after it: the mount outlives the file
        // opened on it.
        gi_test::MountedMemoryFiles m_Files{"gidata:/"};
        FileAccessor m_Accessor;
    };

    TEST_F(GIStreamTest, ReadsInsideOneWindowUseTheCacheAndStraddlingReadsGoDirect)
    {
        const gidata::Bytes bytes = Counting(9000);
        Open(bytes);
        MorvaGeoStream stream(m_Accessor);
        uint8_t buffer[8];
        // Asking for 4 bytes fills a whole window, bytes 0 to 4095.
        ASSERT_EQ(1u, stream.Read(buffer, 4, 1));
        EXPECT_EQ(0u, stream.GetCacheStart());
        EXPECT_EQ(4096u, stream.GetCacheLength());
        // Two elements of 2 bytes from here cover 4094 to 4097, which crosses the window border at
        // 4096.
        stream.Seek(4094);
        ASSERT_EQ(2u, stream.Read(buffer, 2, 2));
        EXPECT_EQ(0, memcmp(buffer, &bytes[4094], 4));
        EXPECT_EQ(0u, stream.GetCacheStart()) << "the straddling read bypassed the cache";
        EXPECT_EQ(4098, stream.Tell());
        // Bytes 4098 to 4105 lie in one window, so this read refills the cache. The window starts
        // at the multiple of 4096 below the position, not at the position itself.
        ASSERT_EQ(1u, stream.Read(buffer, 8, 1));
        EXPECT_EQ(4096u, stream.GetCacheStart());
        EXPECT_EQ(0, memcmp(buffer, &bytes[4098], 8));
        EXPECT_FALSE(stream.IsEof());
        EXPECT_TRUE(stream.IsOk());
    }

    // Pins two rules for callers: asking for nothing is not an error, and IsOk covers the whole
    // life of the stream, so it can be tested once after a series of reads.
    TEST_F(GIStreamTest, ZeroElementsKeepOkAndAFailedReadClearsItForGood)
    {
        Open(Counting(100));
        MorvaGeoStream stream(m_Accessor);
        uint8_t buffer[16];
        EXPECT_EQ(0u, stream.Read(buffer, 4, 0));
        EXPECT_TRUE(stream.IsOk());
        stream.Seek(95);
        // From 95 only 5 of the 100 bytes remain, while 8 are asked for. One whole element of 4
        // fits, so the count is 1 and the stream is marked as failed.
        EXPECT_EQ(1u, stream.Read(buffer, 4, 2)) << "whole elements delivered";
        EXPECT_FALSE(stream.IsOk());
        // A short read leaves the position where it was, even though one element was delivered.
        EXPECT_EQ(95, stream.Tell());
        stream.Seek(0);
        EXPECT_EQ(1u, stream.Read(buffer, 4, 1));
        EXPECT_FALSE(stream.IsOk());
    }

    TEST_F(GIStreamTest, ReachingTheEndSetsEndOfDataSoReadAllEnds)
    {
        // More than one window of 4096 bytes, so ReadAll has to go on past the first one.
        const gidata::Bytes bytes = Counting(5000);
        Open(bytes);
        MorvaGeoStream stream(m_Accessor);
        size_t size = 0;
        void* all = stream.ReadAll(size);
        ASSERT_NE(nullptr, all);
        EXPECT_EQ(bytes.size(), size);
        EXPECT_EQ(0, memcmp(all, bytes.data(), size));
        EXPECT_TRUE(stream.IsEof());
        // The buffer from ReadAll belongs to the caller and goes back through FreeAligned.
        gikit::FreeAligned(all);
    }

    // The inner scope matters: leaving it destroys the stream, and that must pass the pending
    // bytes to the accessor. The size is checked after the scope and before Close, so it is the
    // stream's end that delivers them.
    TEST_F(GIStreamTest, PendingWriteBytesReachTheFileWhenTheStreamEnds)
    {
        ASSERT_TRUE(m_Accessor.Open("gidata:/written.bin", kFileOpenWrite));
        {
            MorvaGeoStream stream(m_Accessor);
            const uint32_t words[2] = {0x11223344u, 0x55667788u};
            EXPECT_EQ(2u, stream.Write(words, 4, 2));
            // The position already counts bytes that are still pending.
            EXPECT_EQ(8, stream.Tell());
        }
        EXPECT_EQ(8u, m_Accessor.GetSize());
        m_Accessor.Close();
        FileAccessor reader;
        ASSERT_TRUE(reader.Open("gidata:/written.bin", kFileOpenRead));
        uint32_t back[2] = {0, 0};
        uint64_t got = 0;
        ASSERT_TRUE(reader.Read(8, back, &got));
        EXPECT_EQ(0x55667788u, back[1]);
    }

    // [SECTION] Readers and loaders
    class GIReaderTest : public ::testing::Test
    {
    protected:
        // The path depends only on the extension, so in the loops below each new file has to
        // replace the one before it.
        void Put(const char* extension, const gidata::Bytes& bytes) { ASSERT_TRUE(m_Files.Put(PathIn(kFolder, extension), bytes)); }
        // The shared message that ends every failed read. Unlike the messages of the kit readers,
        // it ends in a newline, which the exact comparisons depend on.
        std::string ReadFailure(const char* extension) const
        {
            return "Failed reading from: '00/" + kHashText + "." + extension + "'.\n";
        }
        gi_test::MountedMemoryFiles m_Files{"gidata:/"};
    };

    // Loading one block by mask must still walk over the others. The unselected blocks stay null
    // with length 0, yet the stream has to end exactly at the file size.
    TEST_F(GIReaderTest, ASystemCoreWithMaskFourLoadsOnlyItsBitFourBlockAndEndsAfterTheLastBlock)
    {
        gidata::ObjectFile file = gidata::RadSystemCoreFile(64, 32, 12);
        file.blocks[0].payload.clear();  // a zero-length block
        const gidata::Bytes bytes = gidata::Write(file);
        Put(kGIRadSystemCoreExtension, bytes);

        // Opens the file by hand instead of using the loader, because the stream is needed
        // afterwards for Tell.
        FileAccessor accessor;
        ASSERT_TRUE(OpenGIDataFile(accessor, kFolder.c_str(), BuildGIDataFileName(CountingHash(), kGIRadSystemCoreExtension)));
        MorvaGeoStream stream(accessor);
        gikit::RadSystemCore* core = ReadRadSystemCore(stream, gikit::kRadSystemCoreOutputData);
        ASSERT_NE(nullptr, core);
        EXPECT_EQ(int64_t(bytes.size()), stream.Tell());
        EXPECT_EQ(64, core->m_MetaData.m_OutputWidth);
        EXPECT_EQ(32, core->m_MetaData.m_OutputHeight);
        EXPECT_EQ(0x0706050403020100ull, core->m_SystemId.a);
        EXPECT_EQ(nullptr, core->m_RadiosityPrecomp.m_DataStart);
        EXPECT_EQ(0, core->m_RadiosityPrecomp.m_Length);
        EXPECT_EQ(nullptr, core->m_ClusterData.m_DataStart);
        EXPECT_EQ(nullptr, core->m_DirectionalBasis.m_DataStart);
        ASSERT_NE(nullptr, core->m_OutputData.m_DataStart);
        EXPECT_EQ(12, core->m_OutputData.m_Length);
        EXPECT_EQ(3, core->m_OutputData.m_Type);
        EXPECT_EQ(0x30, static_cast<uint8_t*>(core->m_OutputData.m_DataStart)[11]);
        ReleaseRadSystemCore(core);
    }

    // The bytes of a small input workspace file, written out by hand.
    const uint8_t kHandInputWorkspace[] = {
        0x74, 0x51, 0x10, 0xAD, 0x10, 0x00, 0x00, 0x00,                          // magic, version 16
        0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 1, 0, 0, 0, 0, 0, 0, 0,  // system Guid
        0x02, 0x00, 0x05, 0x00, 0x04, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00,  // precomp: 3 clusters
        0x03, 0x00, 0x05, 0x00, 0x02, 0x00, 0x00, 0x00, 0xEE, 0xEF,              // projected points
        0x04, 0x00, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00,                          // cluster probes: empty
        0x05, 0x00, 0x05, 0x00, 0x01, 0x00, 0x00, 0x00, 0x99,                    // debug data
    };

    // The hand-written bytes check the reader without relying on the file writer. After an 8-byte
    // header and a 16-byte Guid, each block has an 8-byte header: two 16-bit numbers, the second
    // being the layout index 5, and a 32-bit little-endian length. The first block declares 4
    // bytes, which hold the cluster count 3.
    TEST_F(GIReaderTest, AHandWrittenInputWorkspaceLoadsWholeAndItsBuffersFollowTheClusterCount)
    {
        Put(kGIInputWorkspaceExtension, gidata::Bytes(std::begin(kHandInputWorkspace), std::end(kHandInputWorkspace)));
        gikit::InputWorkspace* workspace = nullptr;
        ASSERT_TRUE(LoadInputWorkspaceFile(workspace, kFolder.c_str(), CountingHash()));
        EXPECT_EQ(0xAAAAAAAAAAAAAAAAull, workspace->m_SystemId.a);
        EXPECT_EQ(1ull, workspace->m_SystemId.b);
        EXPECT_EQ(5, workspace->m_InputWorkspacePrecomp.m_LayoutIndex);
        EXPECT_EQ(0xEF, static_cast<uint8_t*>(workspace->m_ProjectedPointData.m_DataStart)[1]);
        // A block of length 0 is valid and gives a null pointer, not a failure.
        EXPECT_EQ(nullptr, workspace->m_ClusterProbeData.m_DataStart);
        EXPECT_EQ(1, workspace->m_DebugData.m_Length);
        // 16 fixed bytes plus 16 for each of the 3 clusters, 64 in total.
        EXPECT_EQ(16u + 3 * 16, gikit::CalcAlbedoBufferSize(workspace));
        ReleaseInputWorkspace(workspace);
    }

    using KitLoad = bool (*)(const core::string& folder);
    // Taking the loader and release function as template arguments turns each pair into a plain
    // function of type KitLoad, so different object types fit in one table. It also checks that
    // success and a non-null object go together. Release runs after a failed load too, so it must
    // accept null.
    template<class T, bool (*Load)(T*&, const core::string&, const Hash128&), void (*Release)(T*)>
    bool LoadAndRelease(const core::string& folder)
    {
        T* object = nullptr;
        const bool loaded = Load(object, folder, CountingHash());
        EXPECT_EQ(loaded, object != nullptr);
        Release(object);
        return loaded;
    }
    void DestroyTexture(gikit::RGBXTexture* t) { gikit::DestroyRGBXTexture(t); }

    // The name is the text that opens the reader's own log message, so it must match that message
    // exactly. The file function builds a new sound description on each call.
    struct KitKind
    {
        const char* name;
        const char* extension;
        gidata::ObjectFile (*file)();
        KitLoad load;
    };
    const KitKind kKitKinds[] = {
        {"ReadInputWorkspace", kGIInputWorkspaceExtension, [] { return gidata::InputWorkspaceFile(); },
         LoadAndRelease<gikit::InputWorkspace, LoadInputWorkspaceFile, ReleaseInputWorkspace>},
        {"ReadClusterAlbedoWorkspaceMaterialData", kGIMaterialDataExtension, [] { return gidata::MaterialDataFile(); },
         LoadAndRelease<gikit::ClusterAlbedoWorkspaceMaterialData, LoadMaterialDataFile, ReleaseMaterialData>},
        {"ReadRadSystemCore", kGIRadSystemCoreExtension, [] { return gidata::RadSystemCoreFile(8, 8); },
         LoadAndRelease<gikit::RadSystemCore, LoadRadSystemCoreFile, ReleaseRadSystemCore>},
        {"ReadRadProbeSetCore", kGIRadProbeSetCoreExtension, [] { return gidata::RadProbeSetCoreFile(); },
         LoadAndRelease<gikit::RadProbeSetCore, LoadRadProbeSetCoreFile, ReleaseRadProbeSetCore>},
    };

    // Crosses each kind with each variant and compares the complete log, so an extra, missing or
    // reordered message fails too.
    TEST_F(GIReaderTest, KitKindsReportWrongMagicWrongVersionAndCorruptDataAsTheirKind)
    {
        for (const KitKind& kind : kKitKinds)
        {
            struct Variant { const char* what; void (*change)(gidata::ObjectFile&); const char* kindMessage; };
            // A null message means that only the shared read failure is expected, as for a wrong
            // version. The negative length edits blocks[1], so every kind in the table needs at
            // least two blocks. The length 0x7FFFFFF0 is positive but 16 short of 2^31, so adding
            // an offset of 16 or more overflows a signed 32-bit sum; a bounds check has to compare
            // without such a sum.
            const Variant variants[] = {
                {"sound", [](gidata::ObjectFile&) {}, nullptr},
                {"wrong magic", [](gidata::ObjectFile& f) { f.magic = 0x12345678; }, "invalid data format"},
                {"wrong version", [](gidata::ObjectFile& f) { f.version += 1; }, nullptr},
                {"truncated", [](gidata::ObjectFile& f) { f.cutTo = gidata::Write(f).size() - 3; }, "corrupt data"},
                {"cut inside the header", [](gidata::ObjectFile& f) { f.cutTo = 12; }, "corrupt data"},
                {"negative block length", [](gidata::ObjectFile& f) { f.blocks[1].overrideLength = true; f.blocks[1].declaredLength = -8; }, "corrupt data"},
                {"block length past the file", [](gidata::ObjectFile& f) { f.blocks[0].overrideLength = true; f.blocks[0].declaredLength = 0x7FFFFFF0; }, "corrupt data"},
            };
            for (const Variant& v : variants)
            {
                // Built anew for each variant, so that one change does not carry over into the
                // next.
                gidata::ObjectFile file = kind.file();
                v.change(file);
                Put(kind.extension, gidata::Write(file));
                gi_test::LogCapture log;
                const bool sound = std::string(v.what) == "sound";
                EXPECT_EQ(sound, kind.load(core::string(kFolder.c_str()))) << kind.name << ": " << v.what;
                // The reader's specific message comes first and the shared one follows; a sound
                // file leaves the list empty.
                std::vector<std::string> expected;
                if (v.kindMessage)
                    expected.push_back(std::string(kind.name) + " failed : " + v.kindMessage);
                if (!sound)
                    expected.push_back(ReadFailure(kind.extension));
                EXPECT_EQ(expected, log.Messages()) << kind.name << ": " << v.what;
            }
        }
    }

    TEST_F(GIReaderTest, ASystemCoreOutputAboveTheLimitIsCorrupt)
    {
        // One size is too large and one negative, so the check needs both a lower and an upper
        // bound.
        for (int32_t size : {4097, -1})
        {
            Put(kGIRadSystemCoreExtension, gidata::Write(gidata::RadSystemCoreFile(size, 16)));
            gi_test::LogCapture log;
            // The extra parentheses keep the commas of the template arguments from splitting the
            // macro argument.
            EXPECT_FALSE((LoadAndRelease<gikit::RadSystemCore, LoadRadSystemCoreFile, ReleaseRadSystemCore>(kFolder.c_str()))) << size;
            EXPECT_TRUE(log.Contains("ReadRadSystemCore failed : corrupt data")) << size;
        }
    }

    TEST_F(GIReaderTest, SmallKindsLoadTheirContentsAndRejectWhatDoesNotFit)
    {
        struct Case { const char* what; const char* extension; gidata::Bytes bytes; bool loads; KitLoad load; };
        const KitLoad loadVisibility = LoadAndRelease<gikit::PrecomputedVisibilityData, LoadVisibilityDataFile, ReleaseVisibilityData>;
        const KitLoad loadChart = LoadAndRelease<ChartIndexMap, LoadChartIndexMapFile, ReleaseChartIndexMap>;
        const KitLoad loadPositions = LoadAndRelease<ProbeSetPositions, LoadProbeSetPositionsFile, ReleaseProbeSetPositions>;
        const KitLoad loadTexture = LoadAndRelease<gikit::RGBXTexture, LoadRGBXTextureFile, DestroyTexture>;
        // The chart sizes are chosen around the product of width and height. 65536 by 65536 is
        // 2^32, which wraps to 0 in 32 bits and would pass for an empty map. -2 by -2 gives 4,
        // just the number of texels present, so the signs must be checked separately. Width 0 with
        // height 5 is a valid empty map, whereas visibility data of length 0 is refused. The two
        // bad position counts differ: 0x00F00000 fails because the file holds only one position,
        // 0xFFFFFFFF because it is above the limit.
        const Case cases[] = {
            {"visibility", kGIVisibilityExtension, gidata::VisibilityFile({1, 2, 3, 4}), true, loadVisibility},
            {"visibility of length 0", kGIVisibilityExtension, gidata::VisibilityFile({}), false, loadVisibility},
            {"visibility shorter than its length", kGIVisibilityExtension, gidata::VisibilityFileWithLength(9, {1, 2}), false, loadVisibility},
            {"chart map", kGIChartIndexMapExtension, gidata::ChartIndexMapFile(2, 1, {7, 8}), true, loadChart},
            {"chart map of width 0", kGIChartIndexMapExtension, gidata::ChartIndexMapFile(0, 5, {}), true, loadChart},
            {"chart map past 32 bits", kGIChartIndexMapExtension, gidata::ChartIndexMapFile(65536, 65536, {1}), false, loadChart},
            {"chart map beyond the file", kGIChartIndexMapExtension, gidata::ChartIndexMapFile(64, 64, {1, 2}), false, loadChart},
            {"chart map both negative", kGIChartIndexMapExtension, gidata::ChartIndexMapFile(-2, -2, {1, 2, 3, 4}), false, loadChart},
            {"chart map cut in its header", kGIChartIndexMapExtension, gidata::Bytes{1, 0, 0}, false, loadChart},
            {"positions", kGIProbePositionsExtension, gidata::ProbePositionsFile(1, {1, 2, 3, 0}), true, loadPositions},
            {"positions beyond the file", kGIProbePositionsExtension, gidata::ProbePositionsFile(0x00F00000, {1, 2, 3, 0}), false, loadPositions},
            {"positions count above the limit", kGIProbePositionsExtension, gidata::ProbePositionsFile(0xFFFFFFFF, {}), false, loadPositions},
            {"texture", kGIRGBXTextureExtension, gidata::RGBXTextureFile(1, 1, {0x04030201}), true, loadTexture},
            {"texture of another form", kGIRGBXTextureExtension, gidata::RGBXTextureFile(1, 1, {0}, "XTEX"), false, loadTexture},
        };
        for (const Case& c : cases)
        {
            Put(c.extension, c.bytes);
            gi_test::LogCapture log;
            EXPECT_EQ(c.loads, c.load(kFolder.c_str())) << c.what;
            if (!c.loads)
            {
                // Only the shared message is required here, so a loader may log a more specific
                // one as well.
                EXPECT_TRUE(log.Contains(ReadFailure(c.extension))) << c.what;
            }
        }
    }

    TEST_F(GIReaderTest, LoadedSmallKindsHoldTheFileContents)
    {
        Put(kGIChartIndexMapExtension, gidata::ChartIndexMapFile(2, 1, {7, -8}));
        ChartIndexMap* map = nullptr;
        ASSERT_TRUE(LoadChartIndexMapFile(map, kFolder.c_str(), CountingHash()));
        EXPECT_EQ(2, map->m_Width);
        // The negative value shows that texels keep their sign.
        EXPECT_EQ(-8, map->m_Texels[1]);
        ReleaseChartIndexMap(map);

        Put(kGIChartIndexMapExtension, gidata::ChartIndexMapFile(0, 5, {}));
        ASSERT_TRUE(LoadChartIndexMapFile(map, kFolder.c_str(), CountingHash()));
        // An empty map is still an object that must be released; only its texel pointer is null.
        EXPECT_EQ(nullptr, map->m_Texels);
        ReleaseChartIndexMap(map);

        Put(kGIProbePositionsExtension, gidata::ProbePositionsFile(2, {1, 2, 3, 0, 4, 5, 6, 0}));
        ProbeSetPositions* positions = nullptr;
        ASSERT_TRUE(LoadProbeSetPositionsFile(positions, kFolder.c_str(), CountingHash()));
        ASSERT_EQ(2u, positions->m_Positions.size());
        // Each position takes four values in the file. With a stride of 4 the second z is the
        // seventh value, 6; a stride of 3 would give 5.
        EXPECT_EQ(6.0f, positions->m_Positions[1].z);
        ReleaseProbeSetPositions(positions);
    }
}
