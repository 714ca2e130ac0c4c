// The asynchronous upload manager: staging ring, reads, uploads on the recording device,
// waits, conversions, and the loader's and device's hooks.
#include <gtest/gtest.h>

#include <stdarg.h>
#include <stdio.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Managers/AsyncReadManager.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/FileSystem.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/Scenes/LoadOperation.h"
#include "Runtime/Objects/Scenes/SceneUploadHooks.h"
#include "Runtime/Textures/AsyncUploadManager.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture.h"

namespace async_upload_manager_tests
{

namespace
{
    const uint32_t kMiB = 1u << 20;

    // A texture whose pixels lie in a resource file.
    class StreamedTexture : public Texture
    {
    public:
        StreamedTexture() : Texture(kMemBaseObject, kCreateObjectDefault) {}
        int GetDataWidth() const override { return width; }
        int GetDataHeight() const override { return height; }
        int GetDimension() const override { return kTexDim2D; }
        void UnloadFromGPU(bool) override {}
        void ReloadToGPU() override {}
        bool ExtractImage(ImageView&, int, int) const override { return false; }
        int width = 4, height = 4;
    };

    // The recording device that also keeps the bytes of every 2D upload.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        // The base call keeps the log line; the bytes are copied here because the staging memory
        // behind data is reused or freed once the upload is over.
        void UploadTexture2D(TextureID texture, const uint8_t* data, size_t size, int width, int height, int format,
                             int mipCount, uint32_t uploadFlags, int colorSpace) override
        {
            RecordingGfxDevice::UploadTexture2D(texture, data, size, width, height, format, mipCount, uploadFlags,
                                                colorSpace);
            uploads.push_back({texture, std::vector<uint8_t>(data, data + size)});
        }
        struct Upload
        {
            TextureID texture;
            std::vector<uint8_t> bytes;
        };
        std::vector<Upload> uploads;
    };

    // Console lines printed while alive.
    class ConsoleCapture
    {
    public:
        // The hook is a plain function that finds its object through s_Current, so the pointer is
        // set before the hook goes in and cleared after it is taken out. One capture can be alive
        // at a time.
        ConsoleCapture() { s_Current = this, SetPrintfConsoleHook(Hook); }
        ~ConsoleCapture() { SetPrintfConsoleHook(nullptr), s_Current = nullptr; }
        std::vector<std::string> Lines()
        {
            std::lock_guard<std::mutex> lock(m_Mutex);
            return m_Lines;
        }
        // The upload manager's lines only (the file layer reports a missing file too).
        std::vector<std::string> UploadLines()
        {
            std::vector<std::string> mine;
            for (const std::string& line : Lines())
                if (line.rfind("async texture load:", 0) == 0)
                    mine.push_back(line);
            return mine;
        }

    private:
        static bool Hook(int, const char* format, va_list args)
        {
            char text[1024];
            vsnprintf(text, sizeof(text), format, args);
            std::lock_guard<std::mutex> lock(s_Current->m_Mutex);
            s_Current->m_Lines.push_back(text);
            return false;
        }
        std::mutex m_Mutex;
        std::vector<std::string> m_Lines;
        static inline ConsoleCapture* s_Current = nullptr;
    };

    class AsyncUploadTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            // The file system and the read manager are shared by the whole process: the first test
            // that needs them creates them and TearDown leaves them running.
            if (GetFileSystem() == nullptr)
                CreateFileSystem();
            if (!AsyncReadManager::IsRunning())
                CreateAsyncReadManager();
            // Process ID and test name keep test binaries running side by side out of each other's
            // files.
            m_Directory = std::filesystem::temp_directory_path() /
                          ("morva_asyncupload_" + std::to_string(getpid()) + "_" +
                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
            std::filesystem::create_directories(m_Directory);
            // The caps are global, and a test may switch features off; TearDown puts this copy
            // back.
            m_SavedCaps = GetGraphicsCaps();
        }
        void TearDown() override
        {
            GetGraphicsCaps() = m_SavedCaps;
            std::error_code ignored;
            std::filesystem::remove_all(m_Directory, ignored);
        }

        // A resource file of n bytes, byte i = i * 7 + seed.
        std::string WriteResource(const char* name, size_t n, uint8_t seed = 0)
        {
            const std::string path = (m_Directory / name).string();
            std::vector<char> bytes(n);
            // As 7 is odd the pattern repeats only after 256 bytes, so data read from a wrong
            // nearby offset shows up. With seed 0, byte 40 is 280, stored as 24.
            for (size_t i = 0; i < n; ++i)
                bytes[i] = (char)(uint8_t)(i * 7 + seed);
            std::ofstream(path, std::ios::binary).write(bytes.data(), (std::streamsize)n);
            return path;
        }

        // A 2D RGBA32 command of width x width pixels read from path at offset.
        AsyncUploadCommand* Queue2D(const std::string& path, int32_t textureID, int width, uint64_t offset = 0,
                                    uint32_t* generation = nullptr, const char* name = "")
        {
            AsyncUploadCommand* c = m_Manager.AcquireCommand();
            c->textureID = textureID;
            c->textureName = name;
            c->width = c->height = c->imageWidth = c->imageHeight = width;
            c->format = kTexFormatRGBA32;
            c->imageSize = (uint32_t)(width * width * 4);
            c->imageCount = 1;
            c->uploadFlags = 1;
            // One mip level, aniso 1, usage kind 0, filter 1 and wrap 0; tests that need another
            // kind overwrite the word after this returns.
            c->flags = PackAsyncUploadFlags(1, 1, kTexDim2D, 0, 1, 0, 0);
            c->filePath = path.c_str();
            c->fileOffset = offset;
            // The generation has to be read before the command is queued: once it has finished,
            // the record may be handed out again with another generation.
            if (generation != nullptr)
                *generation = c->GetGeneration();
            m_Manager.QueueCommand(c);
            return c;
        }

        // Passes of a long slice until the pair is finished.
        void RunUntilFinished(GfxDevice& device, AsyncUploadCommand* c, uint32_t generation)
        {
            // The cap of 10000 passes turns a command that does not finish into a failure instead
            // of an endless loop. A read has to end before a pass can upload it, hence the wait
            // between passes.
            for (int pass = 0; pass < 10000 && !AsyncUploadManager::IsFinished(c, generation); ++pass)
            {
                m_Manager.ProcessUploads(device, 1000, 4, 0);
                m_Manager.WaitForNextRead();
            }
            // A failed ASSERT leaves only this helper; the calling test runs on.
            ASSERT_TRUE(AsyncUploadManager::IsFinished(c, generation));
        }

        // Texture IDs of the 2D uploads, in order.
        static std::vector<int32_t> UploadedIDs(const CapturingDevice& device)
        {
            std::vector<int32_t> ids;
            for (const CapturingDevice::Upload& u : device.uploads)
                ids.push_back(u.texture);
            return ids;
        }

        std::filesystem::path m_Directory;
        GraphicsCaps m_SavedCaps;
        // Each test gets a fresh manager of its own, apart from the process-wide one that the
        // hooks test uses.
        AsyncUploadManager m_Manager;
    };
}

// [SECTION] Staging ring
TEST(StagingRingTest, CapacityIsThePowerOfTwoAtOrAboveTheSize)
{
    EXPECT_EQ(StagingRing(4 * kMiB).GetCapacity(), 4194304u);
    EXPECT_EQ(StagingRing(5000000).GetCapacity(), 8388608u);
    EXPECT_EQ(StagingRing(1).GetCapacity(), 1u);
}

// Follows one ring of 16 bytes through a wrap and back. Allocate returns a contiguous block or
// null; Release takes only a size, so blocks must be given back in the order they were taken.
TEST(StagingRingTest, AWrapToTheStartRecordsTheEndMarkAndReleasesFollowIt)
{
    StagingRing ring(16);
    uint8_t* a = ring.Allocate(8);
    uint8_t* b = ring.Allocate(4);
    ASSERT_EQ(a, ring.GetData());
    ASSERT_EQ(b, ring.GetData() + 8);
    ring.Release(8);  // a
    // 4 bytes left at the end, 8 free at the start: the next 8 wrap.
    uint8_t* c = ring.Allocate(8);
    ASSERT_EQ(c, ring.GetData());
    EXPECT_EQ(ring.GetEndMark(), 12u);
    EXPECT_EQ(ring.GetWrapCount(), 1u);
    // Read and write position are both 8 here although the ring is full up to the mark; the wrap
    // count of 1 tells this from an empty ring, where they are equal too.
    EXPECT_EQ(ring.GetWritePosition(), 8u);
    // While wrapped only the gap before the read position is free, less one byte.
    EXPECT_EQ(ring.Allocate(1), nullptr);  // read 8, write 8: no gap
    ring.Release(4);  // b: the read position reaches the end mark
    EXPECT_EQ(ring.GetReadPosition(), 12u);
    EXPECT_EQ(ring.Allocate(4), nullptr);  // 12 - 8 - 1 = 3 bytes
    EXPECT_NE(ring.Allocate(3), nullptr);
    // The read position stands on the end mark 12, so this release first goes back to 0 and then
    // moves on by 8. The 4 bytes past the mark were not handed out and need no release.
    ring.Release(8);  // c: back to the start, unwrapped
    EXPECT_EQ(ring.GetWrapCount(), 0u);
    EXPECT_EQ(ring.GetReadPosition(), 8u);
    ring.Release(3);
    EXPECT_EQ(ring.GetReadPosition(), 11u);
    EXPECT_EQ(ring.GetWritePosition(), 11u);
    // Empty at 11: the whole capacity is free again, from the start.
    EXPECT_EQ(ring.Allocate(16), ring.GetData());
}

// Free space is not joined across the end: after the release 10 of 16 bytes are free, but as 6 and
// 4, so 7 fails where 6 succeeds.
TEST(StagingRingTest, ARequestLargerThanEitherSideFails)
{
    StagingRing ring(16);
    ASSERT_NE(ring.Allocate(10), nullptr);
    ring.Release(4);                        // read 4, write 10
    EXPECT_EQ(ring.Allocate(7), nullptr);   // 6 at the end, 4 at the start
    EXPECT_NE(ring.Allocate(6), nullptr);   // the end fits exactly
}

// [SECTION] Flag word
TEST(AsyncUploadFlagsTest, EachValueLandsInItsField)
{
    // The seven fields take 8, 6, 4, 4, 3, 2 and 2 bits from the bottom up, 29 in all, which
    // leaves the top three bits clear. kTexDimCube is 4, so with its shift of 14 it adds 65536 to
    // the word.
    const uint32_t word = PackAsyncUploadFlags(11, 9, kTexDimCube, 6, 2, 1, 1);
    EXPECT_EQ(word & 0xFFu, 11u);
    EXPECT_EQ((word >> 8) & 0x3Fu, 9u);
    EXPECT_EQ((word >> 14) & 0xFu, 4u);
    EXPECT_EQ((word >> 18) & 0xFu, 6u);
    EXPECT_EQ((word >> 22) & 0x7u, 2u);
    EXPECT_EQ((word >> 25) & 0x3u, 1u);
    EXPECT_EQ((word >> 27) & 0x3u, 1u);
    EXPECT_EQ(word >> 29, 0u);
    // Values are cut to their fields and never spill into the next.
    EXPECT_EQ(PackAsyncUploadFlags(0x1FF, 0, 0, 0, 0, 0, 0), 0xFFu);
}

TEST(AsyncUploadFlagsTest, ATexturesWordCarriesItsSettings)
{
    StreamedTexture* texture = MORVA_NEW(StreamedTexture, kMemBaseObject)();
    texture->GetSettingsForLoading().m_FilterMode = 2;
    texture->GetSettingsForLoading().m_WrapMode = 1;
    texture->GetSettingsForLoading().m_Aniso = 4;
    const uint32_t word = PackAsyncUploadFlags(*texture);
    // Read from the left: one level, aniso 4, 2D, usage kind 0, filter 2, wrap 1. A texture object
    // is packed to the same word as its separate values.
    EXPECT_EQ(word, PackAsyncUploadFlags(1, 4, kTexDim2D, 0, 2, 1, 0));  // one level: no bit 31
    DeleteObjectInternal(texture);
}

// [SECTION] Ring sizing
TEST_F(AsyncUploadTest, TheRingFollowsTheBufferSizeGrowsForALargeTextureAndIsFreedWhenIdle)
{
    RecordingGfxDevice device;
    const std::string small = WriteResource("small.res", 64);
    const std::string large = WriteResource("large.res", 5000000);
    uint32_t g1, g2;
    AsyncUploadCommand* first = Queue2D(small, 11, 4, 0, &g1);
    // 5,000,000 bytes do not fit a 4 MB ring: the command waits while reads are out, then
    // the resize at the next quiet moment makes room.
    AsyncUploadCommand* big = m_Manager.AcquireCommand();
    big->textureID = 12;
    big->width = big->height = 1;
    big->format = kTexFormatAlpha8;
    big->imageSize = 5000000;
    big->imageCount = 1;
    big->flags = PackAsyncUploadFlags(1, 1, kTexDim2D, 0, 1, 0, 0);
    big->filePath = large.c_str();
    g2 = big->GetGeneration();
    m_Manager.QueueCommand(big);

    // This pass makes the 4 MiB ring and stages the small texture; the big one is taken off the
    // queue and held as the pending node, since the ring can't be replaced while it has a read
    // out.
    m_Manager.ProcessUploads(device, 1000, 4, 0);
    EXPECT_EQ(m_Manager.GetRingCapacity(), 4194304u);
    EXPECT_TRUE(m_Manager.HasPendingNode());
    EXPECT_EQ(m_Manager.GetWantedSize(), 5000004u);  // the read bytes and one pixel, raised to 4
    RunUntilFinished(device, first, g1);
    // The loop stops as soon as the held command has been staged, before a later idle pass can
    // free the ring whose new size is checked next.
    for (int pass = 0; pass < 1000 && m_Manager.HasPendingNode(); ++pass)
        m_Manager.ProcessUploads(device, 1000, 4, 0);
    EXPECT_EQ(m_Manager.GetRingCapacity(), 8388608u);
    EXPECT_EQ(m_Manager.GetPeakSize(), 5000004u);
    RunUntilFinished(device, big, g2);
    // Everything queued is done: the next pass frees the ring.
    m_Manager.ProcessUploads(device, 1000, 4, 0);
    EXPECT_EQ(m_Manager.GetRingCapacity(), 0u);
    EXPECT_EQ(m_Manager.GetRingSize(), 0u);
}

// [SECTION] Uploads
TEST_F(AsyncUploadTest, AReadTextureIsUploadedWithItsBytesSettingsAndName)
{
    CapturingDevice device;
    const std::string path = WriteResource("pixels.res", 200, 3);
    uint32_t generation;
    AsyncUploadCommand* c = Queue2D(path, 21, 4, 100, &generation, "Bricks");
    RunUntilFinished(device, c, generation);

    ASSERT_EQ(device.uploads.size(), 1u);
    EXPECT_EQ(device.uploads[0].texture, 21);
    ASSERT_EQ(device.uploads[0].bytes.size(), 64u);
    // The command starts at offset 100, so upload byte 0 is file byte 100: (100 * 7 + 3) modulo
    // 256 = 191.
    for (size_t i = 0; i < 64; ++i)
        ASSERT_EQ(device.uploads[0].bytes[i], (uint8_t)((i + 100) * 7 + 3)) << i;
    const std::vector<std::string> log = device.GetLog();
    // Looks for a whole line at any position, so the checks below say nothing about the order of
    // the calls.
    auto has = [&](const std::string& line) {
        for (const std::string& l : log)
            if (l == line)
                return true;
        return false;
    };
    EXPECT_TRUE(has("DeleteTexture(21)"));
    EXPECT_TRUE(has("SetTextureParams(21, 2, 1, 0, 1, 0, false, 0, 2)"));
    EXPECT_TRUE(has("SetTextureName(21, \"Bricks\")"));
}

TEST_F(AsyncUploadTest, AFailedReadPrintsOnceFinishesAndUploadsNothing)
{
    CapturingDevice device;
    ConsoleCapture console;
    uint32_t generation;
    AsyncUploadCommand* c = Queue2D((m_Directory / "missing.res").string(), 31, 4, 0, &generation, "Lost");
    RunUntilFinished(device, c, generation);
    // One more pass after the end: a message printed again on later passes would be caught by the
    // count below.
    m_Manager.ProcessUploads(device, 1000, 4, 0);

    EXPECT_TRUE(device.uploads.empty());
    const std::string expected =
        "async texture load: failed to load Lost from " + (m_Directory / "missing.res").string() + "\n";
    std::vector<std::string> lines = console.UploadLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], expected);
    for (const std::string& line : device.GetLog())
        EXPECT_EQ(line.find("(31"), std::string::npos) << line;  // the old GPU image stays
}

TEST_F(AsyncUploadTest, AnUnknownDimensionReportsTheFailedUpload)
{
    RecordingGfxDevice device;
    threads_test::LogCapture log;
    const std::string path = WriteResource("pixels.res", 64);
    uint32_t generation;
    AsyncUploadCommand* c = Queue2D(path, 41, 4, 0, &generation);
    // The command is queued already, but changing it is still in time: no pass runs before this
    // thread calls ProcessUploads. Several tests below rely on the same.
    c->flags = PackAsyncUploadFlags(1, 1, 7, 0, 1, 0, 0);
    // The upload fails, yet the command must still finish, or whoever waits for it would hang.
    RunUntilFinished(device, c, generation);
    EXPECT_TRUE(log.Contains("AsyncResourceUpload failed."));
}

TEST_F(AsyncUploadTest, AKindTheDeviceLacksCompletesWithoutUploadOrMessage)
{
    RecordingGfxDevice device;
    threads_test::LogCapture log;
    // TearDown restores the flag. A kind without device support is not an error, unlike the
    // unknown dimension above, so the log has to stay empty.
    GetGraphicsCaps().has3DTextures = false;
    const std::string path = WriteResource("volume.res", 64);
    uint32_t generation;
    AsyncUploadCommand* c = Queue2D(path, 42, 4, 0, &generation);
    c->flags = PackAsyncUploadFlags(1, 1, kTexDim3D, 0, 1, 0, 0);
    RunUntilFinished(device, c, generation);
    for (const std::string& line : device.GetLog())
        EXPECT_EQ(line.rfind("UploadTexture3D", 0), std::string::npos);
    EXPECT_TRUE(log.Messages().empty());
}

TEST_F(AsyncUploadTest, ACommandOfMoreThanTwoGigabytesFailsLikeABadRead)
{
    RecordingGfxDevice device;
    ConsoleCapture console;
    const std::string path = WriteResource("pixels.res", 64);
    uint32_t generation;
    AsyncUploadCommand* c = Queue2D(path, 51, 4, 0, &generation, "Huge");
    // 3 * 2^30 is 3,221,225,472, beyond the signed 32-bit maximum of 2,147,483,647, while the file
    // holds 64 bytes.
    c->imageSize = 1u << 30;
    c->imageCount = 3;  // 3 GiB: past what 32-bit sizes could hold
    m_Manager.ProcessUploads(device, 1000, 4, 0);
    // Finished after a single pass with no wait for a read: the size alone turns the command down.
    EXPECT_TRUE(AsyncUploadManager::IsFinished(c, generation));
    ASSERT_EQ(console.UploadLines().size(), 1u);
    EXPECT_EQ(console.UploadLines()[0], "async texture load: failed to load Huge from " + path + "\n");
    // Nothing was staged for it; the manager goes idle.
    m_Manager.ProcessUploads(device, 1000, 4, 0);
    EXPECT_EQ(m_Manager.GetRingCapacity(), 0u);
}

TEST_F(AsyncUploadTest, ATimeSliceOfZeroUploadsNothingButStillCollectsAndIssuesReads)
{
    CapturingDevice device;
    const std::string path = WriteResource("pixels.res", 64);
    uint32_t g1, g2;
    AsyncUploadCommand* a = Queue2D(path, 61, 4, 0, &g1);
    m_Manager.ProcessUploads(device, 0, 4, 0);  // makes the ring and issues the read
    EXPECT_EQ(m_Manager.GetRingCapacity(), 4194304u);
    EXPECT_FALSE(m_Manager.HasPendingNode());
    m_Manager.WaitForNextRead();
    AsyncUploadCommand* b = Queue2D(path, 62, 4, 0, &g2);
    m_Manager.ProcessUploads(device, 0, 4, 0);  // collects a, issues b
    m_Manager.WaitForNextRead();
    m_Manager.ProcessUploads(device, 0, 4, 0);  // collects b
    EXPECT_TRUE(device.uploads.empty());
    // Read and collected is not finished: the pair counts as finished only once a pass with time
    // has dealt with it.
    EXPECT_FALSE(AsyncUploadManager::IsFinished(a, g1));
    EXPECT_EQ(m_Manager.GetReadsInFlight(), 0);
    EXPECT_FALSE(m_Manager.HasPendingNode());
    // Both were read: one pass with time uploads both, in order.
    m_Manager.ProcessUploads(device, 1000, 4, 0);
    EXPECT_EQ(UploadedIDs(device), (std::vector<int32_t>{61, 62}));
    EXPECT_TRUE(AsyncUploadManager::IsFinished(b, g2));
}

// Queues more commands than there are read slots and checks that the limit holds on each pass and
// the order survives it. After the first pass 32 slots are taken, one command is held and 7 still
// wait in the queue.
TEST_F(AsyncUploadTest, FortyQueuedTexturesUseAtMostThirtyTwoReadSlots)
{
    CapturingDevice device;
    const std::string path = WriteResource("pixels.res", 64);
    std::vector<AsyncUploadCommand*> commands;
    std::vector<uint32_t> generations(40);
    for (int i = 0; i < 40; ++i)
        commands.push_back(Queue2D(path, 100 + i, 4, 0, &generations[i]));
    m_Manager.ProcessUploads(device, 1000, 4, 0);
    // Slots stay taken until collected, read or not: 32 issued, the 33rd waits.
    EXPECT_TRUE(m_Manager.HasPendingNode());
    EXPECT_LE(m_Manager.GetReadsInFlight(), 32);
    // Uploads go in queue order, so the last command finishing means that the other 39 have
    // finished too.
    for (int pass = 0; pass < 1000 && !AsyncUploadManager::IsFinished(commands[39], generations[39]); ++pass)
    {
        m_Manager.ProcessUploads(device, 1000, 4, 0);
        EXPECT_LE(m_Manager.GetReadsInFlight(), 32);
        m_Manager.WaitForNextRead();
    }
    std::vector<int32_t> expected;
    for (int i = 0; i < 40; ++i)
        expected.push_back(100 + i);
    EXPECT_EQ(UploadedIDs(device), expected);
}

// Only the third command is waited for. Uploads keep the queue order, so 71 and 72 go up on the
// way, and 74 must be left alone even if its data is already there.
TEST_F(AsyncUploadTest, AWaitUploadsTheEarlierTexturesFirstAndStopsAtItsOwn)
{
    CapturingDevice device;
    const std::string path = WriteResource("pixels.res", 64);
    uint32_t gt, gc;
    Queue2D(path, 71, 4);
    Queue2D(path, 72, 4);
    AsyncUploadCommand* t = Queue2D(path, 73, 4, 0, &gt);
    AsyncUploadCommand* c = Queue2D(path, 74, 4, 0, &gc);
    m_Manager.WaitForUpload(device, t, gt, 4);
    EXPECT_TRUE(AsyncUploadManager::IsFinished(t, gt));
    EXPECT_EQ(UploadedIDs(device), (std::vector<int32_t>{71, 72, 73}));
    EXPECT_FALSE(AsyncUploadManager::IsFinished(c, gc));
}

// A holder keeps a command together with the generation it had. The generation has moved on by the
// time the record is reused, so the old pair still reads as finished while the new one does not.
TEST_F(AsyncUploadTest, ARecycledCommandKeepsTheOldPairFinished)
{
    RecordingGfxDevice device;
    const std::string path = WriteResource("pixels.res", 64);
    uint32_t oldGeneration;
    AsyncUploadCommand* c = Queue2D(path, 81, 4, 0, &oldGeneration);
    RunUntilFinished(device, c, oldGeneration);
    // The free list hands the same record out again, with the moved-on generation.
    AsyncUploadCommand* again = m_Manager.AcquireCommand();
    ASSERT_EQ(again, c);
    EXPECT_NE(again->GetGeneration(), oldGeneration);
    EXPECT_TRUE(AsyncUploadManager::IsFinished(again, oldGeneration));
    EXPECT_FALSE(AsyncUploadManager::IsFinished(again, again->GetGeneration()));
    EXPECT_EQ(again->textureID, 0);  // recycled records start clear
    m_Manager.QueueCommand(again);  // an empty path fails and finishes
    RunUntilFinished(device, again, again->GetGeneration());
}

// [SECTION] Conversions
TEST_F(AsyncUploadTest, ConvertedImagesAreUploadedAfterTheirJob)
{
    CapturingDevice device;
    const std::string path = WriteResource("pixels.res", 64, 1);
    struct Case
    {
        int usage;
        bool second;
        std::vector<int32_t> ids;
    };
    // Usage 0 sends the main image to 91, and the second one to 92 only with the second-image
    // flag. Usage 6 sends just the second image, to 91.
    for (const Case& k : {Case{0, false, {91}}, Case{0, true, {91, 92}}, Case{6, false, {91}}})
    {
        device.uploads.clear();
        uint32_t generation;
        AsyncUploadCommand* c = Queue2D(path, 91, 4, 0, &generation);
        // The second ID is set in every case, so the flag and not the ID must decide whether 92 is
        // uploaded.
        c->secondTextureID = 92;
        c->flags = PackAsyncUploadFlags(1, 1, kTexDim2D, k.usage, 1, 0, 0) | kAsyncUploadConvert |
                   (k.second ? kAsyncUploadSecondImage : 0u);
        c->mainImage.size = 4 * 4 * 3;
        c->mainImage.width = c->mainImage.height = 4;
        c->mainImage.format = kTexFormatRGB24;
        c->secondImage.size = 4 * 4 * 4;
        c->secondImage.width = c->secondImage.height = 4;
        c->secondImage.format = kTexFormatRGBA32;
        RunUntilFinished(device, c, generation);

        ASSERT_EQ(UploadedIDs(device), k.ids) << k.usage;
        // Usage kind 6 sends the second image to the texture ID.
        const std::vector<uint8_t>& first = device.uploads[0].bytes;
        ASSERT_EQ(first.size(), k.usage == 6 ? 64u : 48u);
        const int stride = k.usage == 6 ? 4 : 3;
        // Each pixel keeps its colour through the conversion; alpha is not compared. Pixel 5,
        // channel 2 comes from file byte 22, value 22 * 7 + 1 = 155, and lies at byte 17 with
        // stride 3 or 22 with stride 4.
        for (int p = 0; p < 16; ++p)
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(first[p * stride + ch], (uint8_t)((p * 4 + ch) * 7 + 1)) << p << " " << ch;
        if (k.second)
        {
            EXPECT_EQ(device.uploads[1].bytes.size(), 64u);
        }
    }
}

// [SECTION] Threads
TEST_F(AsyncUploadTest, TheLoadingThreadQueuesWhileTheDeviceThreadProcesses)
{
    RecordingGfxDevice device;
    const std::string path = WriteResource("pixels.res", 256);
    const int count = 200;
    // Plain vectors shared by both threads: the loader fills an entry and then stores queued with
    // release, and the other thread reads entries only after its acquire load has seen the full
    // count.
    std::vector<AsyncUploadCommand*> commands(count);
    std::vector<uint32_t> generations(count);
    std::atomic<int> queued{0};
    std::thread loader([&] {
        for (int i = 0; i < count; ++i)
        {
            AsyncUploadCommand* c = m_Manager.AcquireCommand();
            c->textureID = 1000 + i;
            c->width = c->height = 4;
            c->format = kTexFormatRGBA32;
            c->imageSize = 64;
            c->imageCount = 1;
            c->flags = PackAsyncUploadFlags(1, 1, kTexDim2D, 0, 1, 0, 0);
            c->filePath = path.c_str();
            // Cycles through offsets 0, 64, 128 and 192, so each 64-byte read stays inside the
            // 256-byte file.
            c->fileOffset = (uint64_t)(i % 4) * 64;
            commands[i] = c;
            // Here the order matters in earnest: the device thread can finish and recycle the
            // command as soon as it is queued.
            generations[i] = c->GetGeneration();
            m_Manager.QueueCommand(c);
            queued.store(i + 1, std::memory_order_release);
        }
    });
    std::thread deviceThread([&] {
        // The bound lets a stuck upload end in failed checks below rather than in a loop without
        // end.
        for (int pass = 0; pass < 200000; ++pass)
        {
            const int seen = queued.load(std::memory_order_acquire);
            bool all = seen == count;
            for (int i = 0; all && i < count; ++i)
                all = AsyncUploadManager::IsFinished(commands[i], generations[i]);
            if (all)
                break;
            m_Manager.ProcessUploads(device, 5, 1, 0);
            m_Manager.WaitForNextRead();
        }
    });
    loader.join();
    deviceThread.join();
    for (int i = 0; i < count; ++i)
    {
        EXPECT_TRUE(AsyncUploadManager::IsFinished(commands[i], generations[i])) << i;
    }
}

// [SECTION] Hooks
TEST_F(AsyncUploadTest, TheProcessWideManagerRunsThroughTheDeviceAndTheLoader)
{
    // Drops any manager left from before, so that the hooks checked below were installed by this
    // Create call.
    DestroyAsyncUploadManager();
    CreateAsyncUploadManager();
    AsyncUploadManager& manager = *GetAsyncUploadManager();
    ASSERT_NE(GetSceneUploadHooks(), nullptr);
    ASSERT_NE(GetGfxAsyncUploadHooks(), nullptr);

    CapturingDevice device;
    // The frame step takes no device argument and works on the global one, so the test's device is
    // put there.
    SetGfxDevice(&device);
    const std::string path = WriteResource("pixels.res", 64);
    StreamedTexture* texture = MORVA_NEW(StreamedTexture, kMemBaseObject)();
    texture->AssignNewInstanceID();
    AsyncUploadCommand* c = manager.AcquireCommand();
    c->textureID = 501;
    c->width = c->height = 4;
    c->format = kTexFormatRGBA32;
    c->imageSize = 64;
    c->imageCount = 1;
    c->flags = PackAsyncUploadFlags(*texture);
    c->filePath = path.c_str();
    // The pair is stored before queueing, while the generation is surely still the one of this
    // upload.
    texture->SetPendingUpload(c, c->GetGeneration());
    manager.QueueCommand(c);

    // The loader keeps the texture back in the upload queue until its fence has passed.
    ThreadedLoadQueues queues;
    LoadOperation::QueueLoadedObject(texture, &queues);
    EXPECT_FALSE(queues.IsEmpty());
    EXPECT_FALSE(queues.IntegrateWithin(1000));
    EXPECT_FALSE(queues.IsEmpty());

    // The frame step drives the pass through the device.
    for (int pass = 0; pass < 1000 && device.uploads.empty(); ++pass)
    {
        AsyncUploadFrameStep();
        manager.WaitForNextRead();
    }
    ASSERT_EQ(UploadedIDs(device), (std::vector<int32_t>{501}));
    EXPECT_TRUE(queues.IntegrateWithin(1000));

    // A device wait for an already finished upload returns at once.
    void* holder;
    uint32_t generation;
    ASSERT_TRUE(texture->GetPendingUpload(holder, generation));
    device.SyncAsyncResourceUpload(holder, generation, 4);
    // The device is a local, so the global pointer has to be cleared before it goes.
    SetGfxDevice(nullptr);
    DeleteObjectInternal(texture);
    DestroyAsyncUploadManager();
    EXPECT_EQ(GetSceneUploadHooks(), nullptr);
    // Puts a manager back for tests that run later in this process; destroying it also removed the
    // hooks, as just checked.
    CreateAsyncUploadManager();
}

}  // namespace async_upload_manager_tests
