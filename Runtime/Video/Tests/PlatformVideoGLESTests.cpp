// The platform back end's frames on Mesa through the OpenGL ES 3 back end: stand-in frames of
// known colours reach a render texture through the GL texture cache and pass 3 (upright: the
// picture's lower half at the target's bottom), a split-alpha clip stored as a file range
// goes through pass 4 (colour from the left half, alpha from the right), and the same clip
// opened as a URL never does.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "Platform/Host/HostShell.h"
#include "Platform/Media/Media.h"
#include "Runtime/Camera/Tests/CameraTestSupportGLES.h"
#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/ParticleSystem/Tests/ParticleLevelsGLESFixture.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Video/Decode/VideoDecodePasses.h"
#include "Runtime/Video/Platform/AVFoundationMediaLoader.h"
#include "Runtime/Video/Platform/AVFoundationVideoPlayback.h"
#include "Runtime/Video/Platform/MediaBufferPool.h"

namespace platform_video_gles_tests
{
using pixel_test::Image;

// The size of one decoded picture. A split-alpha clip is stored twice as wide, 64 x 16, and comes
// out at this size again.
constexpr int kClipWidth = 32;
constexpr int kClipHeight = 16;
// Allowed difference per 8-bit channel, since the colours go through shader arithmetic and a
// render target before they are read back.
constexpr int kTolerance = 2;

// Each test opens a playback with OpenRange or OpenURL, draws into a Target and samples it with
// Read and ExpectColor. Playbacks and files are noted as they are made, so TearDown releases them
// even when a test stops at an ASSERT.
class PlatformVideoGLES : public particletest::LevelDeviceGLESFixture
{
protected:
    void SetUp() override
    {
        LevelDeviceGLESFixture::SetUp();
        // A skip in the base set-up does not end this function by itself; without the return the
        // lines below would go on without a usable context.
        if (IsSkipped())
            return;
        media::ResetMedia();
        HostUseVirtualClock(true);
        ResetVideoRendererChoice();
        ScriptMapper* mapper = cameratest::InstallScriptMapper(objects, m_SavedMapper);
        ASSERT_NE(cameratest::AddBuiltinShader(*mapper, shaderkit::kBuiltinVideoDecode, objects), nullptr);
        // Comes after the shader is in the mapper and before the availability check, so that the
        // check does not answer from decode resources loaded earlier.
        UnloadVideoDecodeResources();
        ASSERT_TRUE(IsVideoDecodeMaterialAvailable());
        // mkdtemp writes the folder's final name over the X's, so this has to be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/morva_platform_gles_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        m_Folder = folder;
    }
    void TearDown() override
    {
        if (device != nullptr)
        {
            for (AVFoundationVideoPlayback* playback : m_Playbacks)
                MORVA_DELETE(playback, kMemVideo);
            // Lets work still queued after the deletions run out before the pool and the media
            // state are cleared.
            media::SettleMedia();
            MediaBufferPool::Clear();
            UnloadVideoDecodeResources();
            SetGameManager(kScriptMapperSlot, m_SavedMapper);
            ResetVideoRendererChoice();
            media::ResetMedia();
            HostUseVirtualClock(false);
            for (const std::string& path : m_Files)
                unlink(path.c_str());
            // rmdir removes only an empty folder, so the files are unlinked before it.
            rmdir(m_Folder.c_str());
        }
        LevelDeviceGLESFixture::TearDown();
    }

    // The clip's facts: frames of the colours (0xRRGGBBAA) at 10 per second, the lower half
    // in bottom (0: the same colour).
    static media::MediaScript Clip(const std::vector<uint32_t>& colors, uint32_t bottom, bool split)
    {
        media::MediaScript facts;
        // Colour and alpha lie side by side, so a split clip is 2 * 32 = 64 wide; the height does
        // not change.
        facts.naturalWidth = split ? 2 * kClipWidth : kClipWidth;
        facts.naturalHeight = kClipHeight;
        facts.durationSeconds = 1.0;
        facts.frameRate = 10.0f;
        // Has to agree with the frame rate: 1 / 10 = 0.1 s, which is also the step by which the
        // first test moves the clock.
        facts.frameInterval = 0.1;
        facts.frameColors = colors;
        facts.bottomColor = bottom;
        facts.splitAlpha = split;
        facts.audioTrackIds.clear();
        return facts;
    }
    AVFoundationVideoPlayback* OpenRange(const media::MediaScript& facts, bool split)
    {
        const std::vector<uint8_t> movie = media::WriteStandInMovie(facts, 512);
        // The movie starts at byte 40, between two runs of filler with different values. A reader
        // that ignored the offset would begin in the 0x11 bytes, and one that ignored the size
        // would run on into the 0x22 bytes.
        std::vector<uint8_t> file(40, 0x11);
        const uint64_t offset = file.size();
        file.insert(file.end(), movie.begin(), movie.end());
        file.insert(file.end(), 40, 0x22);
        const std::string path = Write("clip.resource", file);
        return Track(MORVA_NEW(AVFoundationVideoPlayback, kMemVideo)(path.c_str(), offset, movie.size(), 16, 0, split, nullptr,
                                                                     nullptr, nullptr, nullptr));
    }
    // Offset and size are both 0 here, which opens the path as a URL and not as a range. The split
    // flag is passed on as in OpenRange, so the two ways of opening can be compared with equal
    // facts.
    AVFoundationVideoPlayback* OpenURL(const media::MediaScript& facts, bool split)
    {
        const std::string path = Write("clip.mp4", media::WriteStandInMovie(facts, 512));
        return Track(MORVA_NEW(AVFoundationVideoPlayback, kMemVideo)(path.c_str(), 0, 0, 16, 0, split, nullptr, nullptr, nullptr,
                                                                     nullptr));
    }
    RenderTexture* Target(int width, int height)
    {
        RenderTexture* texture = static_cast<RenderTexture*>(
            Object::CreateInstanceOfType(::TypeOf<RenderTexture>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        texture->SetWidth(width);
        texture->SetHeight(height);
        texture->SetColorFormat(0);
        texture->SetDepthFormat(0);
        EXPECT_TRUE(texture->Create());
        objects.push_back(texture->GetInstanceID());
        return texture;
    }
    // Binds the target only for the read and unbinds it afterwards, so the next decode does not
    // start with it active. Row 0 of the image is the bottom of the target.
    Image Read(RenderTexture* target)
    {
        RenderTexture::SetActive(target);
        const Image image = cameratest::ReadActiveTarget(*device, target->GetWidth(), target->GetHeight());
        RenderTexture::SetActive(nullptr);
        return image;
    }
    static void ExpectColor(const Image& image, int x, int y, uint32_t rgba, const char* what)
    {
        const uint8_t* p = image.At(x, y);
        // Splits 0xRRGGBBAA into channels; the shift binds tighter than the mask. 0x4080C060 gives
        // 64, 128, 192 and 96.
        const int expected[4] = {(int)(rgba >> 24), (int)(rgba >> 16 & 0xFF), (int)(rgba >> 8 & 0xFF), (int)(rgba & 0xFF)};
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR((int)p[c], expected[c], kTolerance) << what << " at " << x << ", " << y << " channel " << c;
    }

    std::string m_Folder;

private:
    AVFoundationVideoPlayback* Track(AVFoundationVideoPlayback* playback)
    {
        // Noted before the readiness check, so that a playback that fails it is still deleted in
        // TearDown.
        m_Playbacks.push_back(playback);
        media::SettleMedia();
        EXPECT_TRUE(playback->IsReady());
        return playback;
    }
    std::string Write(const char* name, const std::vector<uint8_t>& bytes)
    {
        const std::string path = m_Folder + "/" + name;
        FILE* out = fopen(path.c_str(), "wb");
        if (out != nullptr)
        {
            fwrite(bytes.data(), 1, bytes.size(), out);
            fclose(out);
        }
        m_Files.push_back(path);
        return path;
    }

    GameManager* m_SavedMapper = nullptr;
    std::vector<AVFoundationVideoPlayback*> m_Playbacks;
    std::vector<std::string> m_Files;
};

TEST_P(PlatformVideoGLES, FramesOfKnownColoursReachTheTargetUprightThroughTheGLTextureCache)
{
    // Three different colours, so that a repeated or skipped frame shows in the pixels as well as
    // in the index.
    const std::vector<uint32_t> colors = {0xFF2010FF, 0x10E040FF, 0x3050F0FF};
    const uint32_t bottom = 0xE0E020FF;
    AVFoundationVideoPlayback* playback = OpenRange(Clip(colors, bottom, false), false);
    ASSERT_EQ(playback->GetWidth(), (uint32_t)kClipWidth);
    RenderTexture* target = Target(kClipWidth, kClipHeight);
    playback->Play();
    // The clock moves at the end of each round, so the frames are taken at 0, 0.1 and 0.2 s and
    // must carry the indices 0, 1 and 2.
    for (int frame = 0; frame < 3; ++frame)
    {
        SCOPED_TRACE(frame);
        int64_t index = -1;
        ASSERT_TRUE(playback->UpdateTexture(target, index));
        EXPECT_EQ(index, frame);
        const Image image = Read(target);
        // Row 14 of 16 lies near the top and row 1 near the bottom. A vertically flipped picture
        // would swap the two colours and fail both checks.
        ExpectColor(image, 3, kClipHeight - 2, colors[(size_t)frame], "the picture's upper half");
        ExpectColor(image, kClipWidth - 3, 1, bottom, "the picture's lower half");
        HostAdvanceVirtualClock(0.1);
        media::SettleMedia();
    }
}

TEST_P(PlatformVideoGLES, ASplitAlphaRangeTakesColourAndAlphaFromTheTwoHalves)
{
    // The left half of the stored picture holds 0x4080C0 and the right half the grey 0x606060.
    // Decoding joins them into one pixel, 0x4080C060.
    const uint32_t color = 0x4080C060;  // alpha 0x60
    AVFoundationVideoPlayback* playback = OpenRange(Clip({color}, 0, true), true);
    ASSERT_EQ(playback->GetWidth(), (uint32_t)kClipWidth) << "half the picture";
    ASSERT_EQ(playback->GetPixelFormat(), 1);
    RenderTexture* target = Target(kClipWidth, kClipHeight);
    int64_t index = -1;
    ASSERT_TRUE(playback->UpdateTexture(target, index));
    const Image image = Read(target);
    // Two opposite corners show that the joined colour fills the target; an undecoded picture
    // would be grey on the right.
    ExpectColor(image, 2, 2, color, "left");
    ExpectColor(image, kClipWidth - 2, kClipHeight - 2, color, "right");
}

// The clip and the split flag are those of the range test, and only the way of opening differs.
// The reported width is halved to 32, but the 64 wide picture is drawn whole, squeezed into the
// target with both halves visible.
TEST_P(PlatformVideoGLES, TheSameClipAsAURLIsNotSplitAlphaDecoded)
{
    const uint32_t color = 0x4080C060;
    AVFoundationVideoPlayback* playback = OpenURL(Clip({color}, 0, true), true);
    ASSERT_EQ(playback->GetWidth(), (uint32_t)kClipWidth) << "halved all the same";
    RenderTexture* target = Target(kClipWidth, kClipHeight);
    int64_t index = -1;
    ASSERT_TRUE(playback->UpdateTexture(target, index));
    const Image image = Read(target);
    // With 32 columns the colour half covers x 0 to 15 and the alpha half x 16 to 31, so x = 2 and
    // x = 30 each sample one half.
    ExpectColor(image, 2, 2, 0x4080C0FF, "the colour half, opaque");
    ExpectColor(image, kClipWidth - 2, 2, 0x606060FF, "the alpha half, as grey");
}

// The TEST_P bodies run only through an instantiation; this one runs each of them once, at the ES
// 3.0 context level.
INSTANTIATE_TEST_SUITE_P(ES3, PlatformVideoGLES, ::testing::Values((uint32_t)kGLContextLevelES30));

}  // namespace platform_video_gles_tests
