// Screenshot capture on a recording device whose read-back fills each capture with its
// number: the factor clamp, the file and its size, super-size interleaving and the camera
// offsets behind it, the sharper mips while it renders, what comes back afterwards, two captures in a row, and the two failures.
#include <gtest/gtest.h>

#include <png.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/Files/PlatformPaths.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Player/PlayerLoopSlots.h"
#include "Runtime/Objects/Player/Screenshot.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/Texture2D.h"

namespace screenshot_tests
{

namespace
{
    // Stands in for the GPU at read-back. It paints a whole capture in one number, so a pixel in
    // the written file tells which capture it came from. On each successful read it also notes the
    // camera's projection and the watched textures' mip biases, the state in force while that
    // capture was being taken.
    class CapturingDevice : public RecordingGfxDevice
    {
    public:
        bool CaptureScreenshot(int, int, int width, int height, uint8_t* rgba32) override
        {
            // Counted before the failure check, so failed attempts count too, and the first
            // capture is number 1, not 0.
            ++captures;
            if (failReads)
                return false;
            uint32_t* pixels = reinterpret_cast<uint32_t*>(rgba32);
            // Alpha is 0xFF and the number sits in the low bits. On a little-endian machine that
            // is the red byte, so capture 3 reads back as 0xFF000003. The tests mask with 0xFFFFFF
            // to drop the alpha.
            for (int i = 0; i < width * height; ++i)
                pixels[i] = 0xFF000000u | (uint32_t)captures;
            if (camera != nullptr)
                projections.push_back(camera->GetProjectionMatrix());
            for (const Texture* texture : watched)
                biases.push_back(texture->GetMipMapBias());
            return true;
        }

        int captures = 0;
        bool failReads = false;
        // Not owned. While it is null, captures record no projections.
        Camera* camera = nullptr;
        std::vector<Matrix4x4f> projections;
        // Textures whose mip bias each capture records.
        std::vector<const Texture*> watched;
        // One flat list: capture n (from 0) of watched texture i is at n * watched.size() + i.
        std::vector<float> biases;
    };

    // The PNG's pixels as RGBA, row 0 first; empty when it cannot be read.
    std::vector<uint32_t> ReadPNG(const std::string& path, int& width, int& height)
    {
        // libpng's simplified API needs a zeroed struct with its version set before the first
        // call.
        png_image image = {};
        image.version = PNG_IMAGE_VERSION;
        std::vector<uint32_t> pixels;
        if (!png_image_begin_read_from_file(&image, path.c_str()))
            return pixels;
        // Set after the header is read, this asks libpng to convert whatever the file holds to
        // four 8-bit channels, so one uint32_t holds one pixel.
        image.format = PNG_FORMAT_RGBA;
        width = (int)image.width;
        height = (int)image.height;
        pixels.resize((size_t)width * height);
        // A row stride of 0 means tightly packed rows, top row first. No background colour is
        // needed because the output keeps its alpha.
        if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr))
            pixels.clear();
        return pixels;
    }

    // Counts messages instead of asking whether one exists, so a test with several failures can
    // tell that each was reported.
    int CaptureFailures(threads_test::LogCapture& log)
    {
        int count = 0;
        for (const std::string& message : log.Messages())
            count += message.find("Failed to capture screen shot") != std::string::npos ? 1 : 0;
        return count;
    }

    // Each test gets its own device and a 100 x 50 headless screen, installed as the process-wide
    // ones. Files go to the documents folder, and those named through Path are deleted afterwards.
    class ScreenshotTest : public ::testing::Test
    {
    protected:
        static void SetUpTestSuite()
        {
            // The documents folder is looked up once per process: point it at a folder of ours
            // unless something asked before.
            char pattern[] = "/tmp/morva_screenshots_XXXXXX";
            // mkdtemp fills in the X's in place. setenv copies the string, so the local buffer may
            // go out of scope, and its last argument of 0 keeps a value that is already set.
            if (const char* made = mkdtemp(pattern))
                setenv("MORVA_DOCUMENTS_PATH", made, 0);
        }
        void SetUp() override
        {
            m_Folder = GetDocumentsFolderPath();
            ASSERT_FALSE(m_Folder.empty());
            SetGfxDevice(&m_Device);
            m_Screen.UpdateOrientationAndSize(1, 100, 50);
            SetScreenManager(&m_Screen);
        }
        void TearDown() override
        {
            // Writing can continue after a capture call returns, so wait first. Otherwise a file
            // could appear after its unlink.
            WaitForScreenshotWriter();
            // The result of unlink is ignored because some tests register names that must never
            // become files.
            for (const std::string& file : m_Files)
                unlink(file.c_str());
            if (m_CameraObject != nullptr)
                DestroyObjectImmediate(m_CameraObject);
            // Both globals point at members of this fixture, so they are cleared before it is
            // destroyed.
            SetScreenManager(nullptr);
            SetGfxDevice(nullptr);
        }
        // Gives the full path for a name passed to RequestScreenshot, and registers it for
        // deletion in TearDown. Some tests call it only for the second effect.
        std::string Path(const char* name)
        {
            m_Files.push_back(m_Folder + "/" + name);
            return m_Files.back();
        }
        // Call at most once per test: TearDown destroys only the object remembered here. From this
        // call on, the device records the camera's projection at each successful capture.
        Camera* MakeCamera()
        {
            m_CameraObject = CreateGameObjectWithComponents("Camera", "Transform", nullptr);
            Camera* camera = static_cast<Camera*>(AddComponentUnchecked(*m_CameraObject, ::TypeOf<Camera>()));
            m_Device.camera = camera;
            return camera;
        }

        CapturingDevice m_Device;
        ScreenManagerHeadless m_Screen;
        std::string m_Folder;
        std::vector<std::string> m_Files;
        GameObject* m_CameraObject = nullptr;
    };

    TEST_F(ScreenshotTest, TheFactorIsClampedAndASecondRequestReplacesTheFirst)
    {
        // Pairs of requested and expected factor. Values above 16 become 16 and negative ones 0,
        // while 0, 1 and 16 pass unchanged.
        const int cases[][2] = {{20, 16}, {40, 16}, {-3, 0}, {1, 1}, {16, 16}, {0, 0}};
        for (const auto& c : cases)
        {
            RequestScreenshot("clamp.png", c[0]);
            EXPECT_TRUE(IsScreenshotRequested());
            EXPECT_EQ(GetRequestedScreenshotSuperSize(), c[1]) << c[0];
        }
        // Only the last request is captured.
        RequestScreenshot("first.png", 1);
        RequestScreenshot("second.png", 1);
        const std::string first = Path("first.png"), second = Path("second.png");
        CaptureScreenshotIfRequested();
        WaitForScreenshotWriter();
        EXPECT_FALSE(IsScreenshotRequested());
        EXPECT_NE(access(second.c_str(), F_OK), -1);
        EXPECT_EQ(access(first.c_str(), F_OK), -1);
        CaptureScreenshotIfRequested();
        // The total for the whole test: the six clamp requests and first.png were replaced before
        // any capture ran.
        EXPECT_EQ(m_Device.captures, 1) << "nothing pending, nothing read";
    }

    TEST_F(ScreenshotTest, AFrameIsWrittenAsAPngOfTheScreenSize)
    {
        const std::string path = Path("plain.png");
        // The factor -3 is clamped to 0, which must still give an image of the plain screen size.
        RequestScreenshot("plain.png", -3);
        CaptureScreenshotIfRequested();
        WaitForScreenshotWriter();
        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = ReadPNG(path, width, height);
        ASSERT_FALSE(pixels.empty());
        EXPECT_EQ(width, 100);
        EXPECT_EQ(height, 50);
        EXPECT_EQ(pixels[0] & 0xFFFFFFu, 1u) << "the first capture's value";
    }

    TEST_F(ScreenshotTest, SuperSizeInterleavesRendersShiftedByHalfAPixel)
    {
        Camera* camera = MakeCamera();
        const Matrix4x4f before = camera->GetProjectionMatrix();
        int anisoMin = 0, anisoMax = 0;
        // Values unlike the 1 and 16 set at the end, so the check after the capture would notice
        // limits that were not put back.
        Texture::SetAnisoLimits(2, 9);
        const std::string path = Path("super.png");
        RequestScreenshot("super.png", 2);
        CaptureScreenshotIfRequested();
        WaitForScreenshotWriter();

        int width = 0, height = 0;
        const std::vector<uint32_t> pixels = ReadPNG(path, width, height);
        ASSERT_EQ(width, 200);
        ASSERT_EQ(height, 100);
        // Also keeps the loop below in range, whose largest index is 99 * 200 + 199 = 19999.
        // Worked example: the file's top left pixel has y = 0, so (99 % 2) * 2 + 0 + 1 = 3, the
        // third capture. The bottom left, y = 99, gives 1.
        ASSERT_EQ(pixels.size(), 200u * 100u);
        // Capture r * 2 + c + 1 fills (column c, row r) of every 2 x 2 block; read-back rows
        // come bottom first, the file's top first.
        for (int y : {0, 1, 40, 99})
            for (int x : {0, 1, 2, 3, 150, 199})
                EXPECT_EQ(pixels[(size_t)y * 200 + x] & 0xFFFFFFu, (uint32_t)(((99 - y) % 2) * 2 + x % 2 + 1))
                    << x << "," << y;

        // Four renders: neighbouring columns and rows half a pixel apart (a pixel is 2 / 100
        // across and 2 / 50 up in clip space).
        ASSERT_EQ(m_Device.projections.size(), 4u);
        const std::vector<Matrix4x4f>& p = m_Device.projections;
        // Elements 8 and 9 carry the sideways and upward offsets. Capture 1 is the next column,
        // 0.5 * 2 / 100 = 0.01 away, and capture 2 the next row, 0.5 * 2 / 50 = 0.02 away.
        EXPECT_NEAR(p[1][8] - p[0][8], 0.5f * 2.0f / 100.0f, 1e-6f);
        EXPECT_NEAR(p[2][9] - p[0][9], 0.5f * 2.0f / 50.0f, 1e-6f);
        // The first column starts at -0.01 from the camera's own projection, so the second, 0.01
        // further on, lands back on the unshifted value.
        EXPECT_NEAR(p[0][8] - before[8], -0.5f / 50.0f, 1e-6f);
        // Captures 2 and 3 belong to the same row, so their upward offset must match exactly.
        EXPECT_EQ(p[3][9], p[2][9]);

        // Everything as before.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(camera->GetProjectionMatrix()[i], before[i]) << i;
        Texture::GetAnisoLimits(anisoMin, anisoMax);
        EXPECT_EQ(anisoMin, 2);
        EXPECT_EQ(anisoMax, 9);
        // The limits are static and outlive this test.
        Texture::SetAnisoLimits(1, 16);
    }

    TEST_F(ScreenshotTest, SuperSizeSharpensTrilinearMipsWhileItRendersAndPutsEveryBiasBack)
    {
        struct Case
        {
            const char* what;
            bool mips;
            int filterMode;
            float biasDuringCapture;  // from a starting bias of 0.25 at factor 4: -1 - log2(4)
        };
        // Only the first case, trilinear and with a mip chain, is expected to shift: 0.25 - 1 - 2
        // = -2.75. The other two lack one condition each and must stay at 0.25.
        const Case cases[] = {
            {"trilinear with mips", true, 2, 0.25f - 3.0f},
            {"bilinear with mips", true, 1, 0.25f},
            {"trilinear without mips", false, 2, 0.25f},
        };
        std::vector<Texture2D*> textures;
        for (const Case& c : cases)
        {
            Texture2D* texture = static_cast<Texture2D*>(
                Object::CreateInstanceOfType(::TypeOf<Texture2D>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            texture->InitTexture(8, 8, kTexFormatRGBA32, c.mips ? (uint32_t)Texture2D::kMipChain : 0u, 1, -1, 0);
            texture->SetFilterMode(c.filterMode);
            texture->SetMipMapBias(0.25f);
            textures.push_back(texture);
            // Watched in the order of the cases, so index i means the same texture in both.
            m_Device.watched.push_back(texture);
        }
        MakeCamera();
        Path("sharp.png");
        RequestScreenshot("sharp.png", 4);
        CaptureScreenshotIfRequested();
        WaitForScreenshotWriter();

        ASSERT_EQ(m_Device.biases.size(), 16u * 3u) << "16 renders, three textures each";
        for (size_t i = 0; i < 3; ++i)
        {
            EXPECT_FLOAT_EQ(m_Device.biases[i], cases[i].biasDuringCapture) << cases[i].what;
            // Entries 45 to 47 belong to the last of the 16 renders. A shift applied again for
            // each render would have reached 0.25 - 16 * 3 = -47.75 by then.
            EXPECT_FLOAT_EQ(m_Device.biases[15 * 3 + i], cases[i].biasDuringCapture) << cases[i].what << ", last render";
            EXPECT_EQ(textures[i]->GetMipMapBias(), 0.25f) << cases[i].what << ": back as before";
        }
        for (Texture2D* texture : textures)
            DestroyObjectImmediate(texture);
    }

    // What each super-size render ran, in order: render hooks, camera renders ("camera").
    std::vector<std::string> s_TileSteps;
    // The slots hold plain function pointers with no user data, so the hook's number is baked in
    // as a template argument, giving a distinct function per slot.
    template<int Hook>
    void RecordTileHook()
    {
        s_TileSteps.push_back(std::to_string(Hook));
    }
    template<int Hook>
    void RecordTileDisplayHook(int display)
    {
        s_TileSteps.push_back(std::to_string(Hook) + "/" + std::to_string(display));
    }
    void RecordTileCamera(Camera&) { s_TileSteps.push_back("camera"); }

    TEST_F(ScreenshotTest, EachSuperSizeRenderRunsTheCanvasHooksAroundTheCamerasInTheFramesOrder)
    {
        // A copy, taken before the live table is changed through the reference below.
        const PlayerLoopSlots saved = GetPlayerLoopSlots();
        PlayerLoopSlots& table = GetPlayerLoopSlots();
        table.slots[111] = &RecordTileHook<111>;
        table.slots[112] = &RecordTileHook<112>;
        table.slots[113] = &RecordTileHook<113>;
        table.slots[114] = &RecordTileHook<114>;
        table.displayHooks[115] = &RecordTileDisplayHook<115>;
        table.displayHooks[116] = &RecordTileDisplayHook<116>;
        // Remembered so that the test destroys the global state only if it created it.
        const bool madeShaderState = GetGlobalShaderState() == nullptr;
        if (madeShaderState)
            CreateGlobalShaderState();
        Camera::SetRenderScriptHooks(&RecordTileCamera, nullptr);
        MakeCamera();
        // The list is shared by the whole process, so steps from an earlier run must go first.
        s_TileSteps.clear();
        Path("order.png");
        RequestScreenshot("order.png", 2);
        CaptureScreenshotIfRequested();
        WaitForScreenshotWriter();
        Camera::SetRenderScriptHooks(nullptr, nullptr);
        if (madeShaderState)
            DestroyGlobalShaderState();
        GetPlayerLoopSlots() = saved;

        // Batches are emitted before the cameras draw them; overlays before the GUI.
        const std::vector<std::string> tile = {"111", "112", "114", "113", "camera", "115/0", "116/0"};
        // Factor 2 means four renders, so the seven steps repeat four times, 28 in all. Hook 114
        // comes before 113: the order is not numeric.
        std::vector<std::string> expected;
        for (int i = 0; i < 4; ++i)
            expected.insert(expected.end(), tile.begin(), tile.end());
        EXPECT_EQ(s_TileSteps, expected);
    }

    TEST_F(ScreenshotTest, TwoCapturesInARowGiveTwoFiles)
    {
        const std::string a = Path("one.png"), b = Path("two.png");
        RequestScreenshot("one.png", 1);
        CaptureScreenshotIfRequested();
        RequestScreenshot("two.png", 1);
        CaptureScreenshotIfRequested();  // waits for the first write before starting its own
        WaitForScreenshotWriter();
        int width = 0, height = 0;
        // 100 * 50 pixels. An unreadable file would give 0.
        EXPECT_EQ(ReadPNG(a, width, height).size(), 5000u);
        const std::vector<uint32_t> second = ReadPNG(b, width, height);
        ASSERT_EQ(second.size(), 5000u);
        // A 1 here would mean the second file had received the first capture's pixels.
        EXPECT_EQ(second[0] & 0xFFFFFFu, 2u);
    }

    TEST_F(ScreenshotTest, FailuresAreReported)
    {
        threads_test::LogCapture log;
        m_Device.failReads = true;
        RequestScreenshot("never.png", 1);
        const std::string never = Path("never.png");
        CaptureScreenshotIfRequested();
        EXPECT_TRUE(log.Contains("Failed to capture screen shot"));
        EXPECT_FALSE(IsScreenshotRequested()) << "the request is dropped";
        m_Device.failReads = false;
        // The same read failure, now on the super-size path.
        RequestScreenshot("never-super.png", 3);
        m_Device.failReads = true;
        CaptureScreenshotIfRequested();
        EXPECT_FALSE(IsScreenshotRequested());
        m_Device.failReads = false;

        // A super-size image past what one allocation can hold is refused, not wrapped.
        m_Screen.UpdateOrientationAndSize(1, 40000, 30000);
        // Failed reads are counted as well, so an unchanged number proves that no read was even
        // attempted.
        const int capturesBefore = m_Device.captures;
        // 640000 x 480000 is about 307 billion pixels, over 1.2 trillion bytes at four each, far
        // beyond 32-bit arithmetic.
        RequestScreenshot("huge.png", 16);
        CaptureScreenshotIfRequested();
        EXPECT_EQ(m_Device.captures, capturesBefore) << "nothing rendered or read";
        EXPECT_FALSE(IsScreenshotRequested());
        // One message each from the plain read, the super-size read and the refused size.
        EXPECT_EQ(CaptureFailures(log), 3);
        m_Screen.UpdateOrientationAndSize(1, 100, 50);

        // Here the capture itself succeeds and only the write fails, since the folder does not
        // exist. The log is therefore checked after waiting for the writer.
        RequestScreenshot("no/such/folder/shot.png", 1);
        CaptureScreenshotIfRequested();
        WaitForScreenshotWriter();
        const std::string expected = "Failed to store screen shot (" + m_Folder + "/no/such/folder/shot.png)";
        EXPECT_TRUE(log.Contains(expected.c_str())) << expected;
        EXPECT_EQ(access(never.c_str(), F_OK), -1);
    }
}

}  // namespace screenshot_tests
