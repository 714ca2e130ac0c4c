// The hooks the audio settings give the kit: memory labels by the kit's memory type, and
// file access through the engine's file layer with the kit's result codes.
#include "Runtime/Audio/Tests/AudioTestSupport.h"

#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "Runtime/Audio/AudioKitHooks.h"

namespace audio_kit_hooks_tests
{
// Checks the hooks by calling them directly, without a running kit: first the label chosen for
// each memory type and a block's way through allocate, reallocate and free, then file access. The
// file tests share a fixture that writes a 100-byte file in which each byte equals its offset, so
// a value read back tells where it came from.
TEST(AudioKitHooksTest, KitMemoryGoesToTheLabelOfItsType)
{
    struct Case
    {
        soundkit::MemoryType type;
        MemLabelIdentifier label;
    };
    // The label goes by the exact value: 3, 5, 7 and 0x10 match no named type and expect the
    // general label. In 0x10004 dropping the high half leaves 4, which expects the sample label.
    const Case cases[] = {
        {soundkit::kMemoryNormal, kMemFMOD},
        {soundkit::kMemoryStreamFile, kMemFMODStream},
        {soundkit::kMemoryStreamDecode, kMemFMODStream},
        {soundkit::kMemorySampleData, kMemFMODSample},
        {soundkit::kMemoryDspBuffer, kMemFMODExtraDSP},
        {3, kMemFMOD},
        {5, kMemFMOD},
        {7, kMemFMOD},
        {0x10, kMemFMOD},
        {0x10004, kMemFMODSample},  // only the low 16 bits count
    };
    for (const Case& c : cases)
        EXPECT_EQ(AudioKitMemoryLabel(c.type), c.label) << c.type;
    void* block = AudioKitAllocate(100, soundkit::kMemorySampleData, "test");
    ASSERT_NE(block, nullptr);
    EXPECT_EQ((uintptr_t)block % 16, 0u);
    // The block may move, so only the returned pointer is used from here on.
    block = AudioKitReallocate(block, 4000, soundkit::kMemorySampleData, "test");
    ASSERT_NE(block, nullptr);
    AudioKitFree(block, soundkit::kMemorySampleData, "test");
}

class AudioFileHooksTest : public ::testing::Test
{
protected:
    // The process id and the test name keep tests running at the same time out of each other's
    // folders, and the removal clears leftovers from a run with the same id. The stream closes at
    // the end of this method, so the bytes are written out before the test body opens the file.
    void SetUp() override
    {
        m_Folder = std::filesystem::temp_directory_path() /
                   ("morva_audio_hooks_" + std::to_string(getpid()) + "_" +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(m_Folder);
        std::filesystem::create_directories(m_Folder);
        m_Path = (m_Folder / "sound.bin").string();
        std::ofstream out(m_Path, std::ios::binary);
        for (int i = 0; i < 100; ++i)
            out.put((char)i);
    }
    void TearDown() override { std::filesystem::remove_all(m_Folder); }

    std::filesystem::path m_Folder;
    std::string m_Path;
};

// Follows one handle through the file. Reading 40 of 100 bytes leaves 60, so asking for 100
// delivers bytes 40 to 99 together with the end code, and the next read delivers none. Seeking
// back to 90 makes the handle readable again, and 4 bytes from there stay short of the end, so the
// result is kOk.
TEST_F(AudioFileHooksTest, AFileIsReadThroughTheFileLayer)
{
    unsigned int size = 0;
    void* handle = nullptr;
    void* userData = nullptr;
    ASSERT_EQ(AudioKitFileOpen(m_Path.c_str(), 0, &size, &handle, &userData), soundkit::kOk);
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(size, 100u);
    uint8_t bytes[128] = {};
    unsigned int read = 0;
    EXPECT_EQ(AudioKitFileRead(handle, bytes, 40, &read, userData), soundkit::kOk);
    EXPECT_EQ(read, 40u);
    EXPECT_EQ(bytes[39], 39);
    // Across the end: what is there, and the end reported.
    EXPECT_EQ(AudioKitFileRead(handle, bytes, 100, &read, userData), soundkit::kErrFileEof);
    EXPECT_EQ(read, 60u);
    EXPECT_EQ(bytes[0], 40);
    EXPECT_EQ(bytes[59], 99);
    EXPECT_EQ(AudioKitFileRead(handle, bytes, 10, &read, userData), soundkit::kErrFileEof);
    EXPECT_EQ(read, 0u);
    EXPECT_EQ(AudioKitFileSeek(handle, 90, userData), soundkit::kOk);
    EXPECT_EQ(AudioKitFileRead(handle, bytes, 4, &read, userData), soundkit::kOk);
    EXPECT_EQ(bytes[0], 90);
    EXPECT_EQ(AudioKitFileClose(handle, userData), soundkit::kOk);
}

// The read count starts at 5 and must still be 5 afterwards: a read without a handle leaves it
// alone. Closing without a handle answers a different code from reading or seeking.
TEST_F(AudioFileHooksTest, MissingFilesAndMissingHandlesAnswerTheirCodes)
{
    unsigned int size = 7;
    void* handle = nullptr;
    const std::string missing = (m_Folder / "missing.bin").string();
    EXPECT_EQ(AudioKitFileOpen(missing.c_str(), 0, &size, &handle, nullptr), soundkit::kErrFileNotFound);
    EXPECT_EQ(handle, nullptr);
    uint8_t bytes[4];
    unsigned int read = 5;
    EXPECT_EQ(AudioKitFileRead(nullptr, bytes, 4, &read, nullptr), soundkit::kErrInternal);
    EXPECT_EQ(read, 5u);
    EXPECT_EQ(AudioKitFileSeek(nullptr, 0, nullptr), soundkit::kErrInternal);
    EXPECT_EQ(AudioKitFileClose(nullptr, nullptr), soundkit::kErrFileBad);
}
}  // namespace audio_kit_hooks_tests
