// Grab passes on the recording device: a named grab copied once per camera and shared by
// later passes, unnamed grabs copied at every pass with the previous texture back in the
// pool, grabs prepared into a grab map, the grab rectangle clipped to the texture, and
// everything given back at the end of a camera.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Camera/Tests/CameraTestSupport.h"
#include "Runtime/Renderers/RenderBufferManager.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/GrabPasses.h"
#include "Runtime/Shaders/PictrixPass.h"
#include "Runtime/Textures/RenderTexture.h"

namespace grab_pass_tests
{

namespace
{
    using cameratest::CameraFixture;

    // Drives grab passes through pass application with two kinds of pass ready: m_Grab under a
    // name and m_Unnamed without one. SetUp makes a camera current, because without one neither
    // kind copies anything.
    class GrabPassTest : public CameraFixture
    {
    protected:
        void SetUp() override
        {
            CameraFixture::SetUp();
            SetScreenSize(128, 32);
            // Noted before the create call below, so TearDown destroys the global shader state
            // only when none existed before this fixture.
            m_OwnGlobal = GetGlobalShaderState() == nullptr;
            CreateGlobalShaderState();
            InitializeRenderBufferManager();
            InitializeGrabPasses();
            m_Camera = MakeCamera();
            GetRenderManager().SetCurrentCamera(m_Camera);
            // A named pass stores the property index of its name, and its copy is bound under that
            // property. The value -1 marks an unnamed pass, whose copy is bound as "_GrabTexture".
            m_Grab.SetGrabTextureName(Name("_Grab1"));
            m_Unnamed.SetGrabTextureName(-1);
            // Emptied last, so that Grabs() counts from zero and nothing done during set-up shows
            // in it.
            m_Device.ClearLog();
        }
        void TearDown() override
        {
            // The grab textures are taken from the render buffer pool, so they go back before the
            // pool is cleaned up below.
            ReleaseGrabTextures();
            Pictrix::SetGrabPassHooks(nullptr);
            CleanupRenderBufferManager();
            if (m_OwnGlobal)
                DestroyGlobalShaderState();
            CameraFixture::TearDown();
        }
        static int32_t Name(const char* name) { return PropertyNameToIndex(name); }
        // Gives 0 when the context has no texture under the name, so a non-zero result shows that
        // the pass did bind one.
        static int32_t TextureIn(const ShaderPassContext& context, const char* name)
        {
            const TexturePropertyValue* value = context.properties.FindTextureValue(Name(name));
            return value != nullptr ? value->textureID : 0;
        }
        // Counts copies since the log was last cleared, not since the last pass; the expected
        // numbers in a test therefore add up.
        int Grabs() const { return m_Device.CountCalls("GrabIntoRenderTexture"); }
        // Pool textures handed out and not yet given back; 0 means that no grab still holds one.
        static int Taken() { return GetRenderBufferManagerPtr()->GetTakenCount(); }
        // Grabs through pass application, copying at once (no grab map) or as the map prepared.
        static void Apply(Pictrix::Pass& pass, ShaderPassContext& context, GrabMap* map = nullptr)
        {
            // A grab pass is expected to ask for no vertex channels, whether or not it copied.
            EXPECT_EQ(Pictrix::ApplyPass(pass, 0, nullptr, context, nullptr, 0, map, nullptr), Pictrix::kNoChannels);
        }

        Camera* m_Camera = nullptr;
        bool m_OwnGlobal = false;
        Pictrix::Pass m_Grab{Pictrix::kPassGrab};
        Pictrix::Pass m_Unnamed{Pictrix::kPassGrab};
    };

    TEST_F(GrabPassTest, ANamedGrabCopiesOncePerCameraAndLaterPassesReadThatCopy)
    {
        // Two contexts, so the texture seen in the second was put there by the second pass and is
        // not left over from the first.
        ShaderPassContext first, later;
        Apply(m_Grab, first);
        Apply(m_Grab, later);
        EXPECT_EQ(Grabs(), 1);
        EXPECT_EQ(GetNamedGrabTextureCount(), 1);
        // Stops here on a missing texture: two missing ones would both read 0 and pass the
        // equality below.
        ASSERT_NE(TextureIn(first, "_Grab1"), 0);
        EXPECT_EQ(TextureIn(later, "_Grab1"), TextureIn(first, "_Grab1"));
        EXPECT_EQ(Taken(), 1);

        // The camera has finished: the next camera copies afresh.
        ReleaseGrabTextures();
        EXPECT_EQ(Taken(), 0);
        EXPECT_EQ(GetNamedGrabTextureCount(), 0);
        ShaderPassContext next;
        Apply(m_Grab, next);
        // The log was not cleared, so this is the first camera's copy plus the fresh one.
        EXPECT_EQ(Grabs(), 2);
    }

    TEST_F(GrabPassTest, UnnamedGrabsCopyEveryPassAndGiveThePreviousTextureBack)
    {
        ShaderPassContext first, second;
        Apply(m_Unnamed, first);
        RenderTexture* firstTexture = GetUnnamedGrabTexture();
        ASSERT_NE(firstTexture, nullptr);
        EXPECT_EQ(std::string(firstTexture->GetName()), "GrabPass Temp");
        EXPECT_EQ(TextureIn(first, "_GrabTexture"), firstTexture->GetTextureID());
        // The copy has the size of the screen set in SetUp, 128 by 32.
        EXPECT_EQ(firstTexture->GetWidth(), 128);
        EXPECT_EQ(firstTexture->GetHeight(), 32);

        Apply(m_Unnamed, second);
        EXPECT_EQ(Grabs(), 2);
        // With one texture taken and one ever created, the first copy must have gone back before
        // the second was asked for. Taking first and returning afterwards would have created two.
        EXPECT_EQ(Taken(), 1) << "the first copy went back to the pool";
        EXPECT_EQ(GetRenderBufferManagerPtr()->GetCreatedCount(), 1) << "and was taken again";
        EXPECT_NE(TextureIn(second, "_GrabTexture"), 0);
    }

    TEST_F(GrabPassTest, WithoutACurrentCameraNothingIsGrabbed)
    {
        GetRenderManager().SetCurrentCamera(nullptr);
        ShaderPassContext context;
        Apply(m_Grab, context);
        Apply(m_Unnamed, context);
        EXPECT_EQ(Grabs(), 0);
        EXPECT_EQ(Taken(), 0);
        EXPECT_EQ(TextureIn(context, "_Grab1"), 0);
    }

    TEST_F(GrabPassTest, PreparedGrabsCopyWhenTheirPassIsReached)
    {
        GrabMap map(kMemTempAlloc);
        // Preparation puts an entry for the pass in the map and leaves the copying to Apply with
        // that map.
        ASSERT_TRUE(PrepareGrabPass(map, m_Grab, *m_Camera));
        ASSERT_TRUE(PrepareGrabPass(map, m_Unnamed, *m_Camera));
        EXPECT_TRUE(PrepareGrabPass(map, m_Grab, *m_Camera)) << "a second preparation finds the first";
        // Three preparations give two entries, since the repeated named grab shares its entry.
        EXPECT_EQ(map.GetCount(), 2u);
        EXPECT_EQ(Grabs(), 0) << "nothing is copied while preparing";
        // The global sheet names the textures for the passes drawn in between.
        EXPECT_NE(GetGlobalShaderState()->properties.FindTextureValue(Name("_Grab1")), nullptr);

        ShaderPassContext first, later;
        Apply(m_Grab, first, &map);
        Apply(m_Grab, later, &map);
        EXPECT_EQ(Grabs(), 1) << "a named grab is copied once";
        EXPECT_EQ(TextureIn(later, "_Grab1"), TextureIn(first, "_Grab1"));
        Apply(m_Unnamed, first, &map);
        Apply(m_Unnamed, later, &map);
        // One named copy and two unnamed ones: 1 + 2 = 3.
        EXPECT_EQ(Grabs(), 3) << "an unnamed grab is copied at every pass";
        // Position 0 means that the log's last line is the grab itself, so its rectangle can be
        // checked next: the full 128 by 32 from the origin.
        EXPECT_EQ(m_Device.GetLog().back().find("GrabIntoRenderTexture("), 0u);
        EXPECT_NE(m_Device.GetLog().back().find(", 0, 0, 128, 32)"), std::string::npos) << m_Device.GetLog().back();

        // A grab map of the same camera after GrabNow reuses the named copy without copying.
        map.Clear();
        ASSERT_TRUE(PrepareGrabPass(map, m_Grab, *m_Camera));
        Apply(m_Grab, first, &map);
        // Still the three copies from before: clearing the map did not drop the named texture,
        // which lasts until ReleaseGrabTextures.
        EXPECT_EQ(Grabs(), 3);
        map.Clear();
    }

    TEST_F(GrabPassTest, TheGrabRectangleIsClippedToTheTexture)
    {
        ShaderPassContext context;
        // Applied only to obtain a 128 by 32 grab texture; the copy it makes is cleared from the
        // log before the direct call.
        Apply(m_Unnamed, context);
        RenderTexture* texture = GetUnnamedGrabTexture();
        ASSERT_NE(texture, nullptr);
        m_Device.ClearLog();
        texture->GrabPixels(-10, 0, 100, 32);
        const std::vector<std::string> log = m_Device.GetLog();
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back().find("GrabIntoRenderTexture("), 0u);
        EXPECT_NE(log.back().find(", 0, 0, 90, 32)"), std::string::npos) << "x -10 with width 100: 90 pixels from 0, "
                                                                      << log.back();
    }
}

}  // namespace grab_pass_tests
