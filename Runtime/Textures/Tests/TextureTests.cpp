/*
 * Runs the Texture base class through a small concrete subclass on a recording device and checks
 * the logged device calls and the subclass's own counters. The fixture installs the device before
 * a texture is made, because the Texture constructor takes its ID from it, and deletes the
 * textures while the device is still there to take the IDs back. Anisotropy limits, the master
 * limit, the reload hooks and the ID registry are static state that outlives a test, so whatever a
 * test changes there has to be put back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Memory/MemoryManager.h"
#include "Runtime/Core/Tests/ThreadsTestSupport.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Textures/Image/ImageView.h"
#include "Runtime/Textures/Texture.h"

namespace texture_tests
{

namespace
{
    // A concrete texture of a given size that counts its GPU unloads and reloads. It keeps
    // the base's type record, so engine-wide walks find it as a texture.
    class CountingTexture : public Texture
    {
    public:
        CountingTexture() : Texture(kMemBaseObject, kCreateObjectDefault) {}
        int GetDataWidth() const override { return m_Width; }
        int GetDataHeight() const override { return m_Height; }
        int GetDimension() const override { return kTexDim2D; }
        bool HasUploadableData() const override { return m_Uploadable; }
        void UnloadFromGPU(bool) override { ++unloads; }
        void ReloadToGPU() override { ++reloads; }
        bool ExtractImage(ImageView&, int, int) const override { return false; }

        int m_Width = 64, m_Height = 64;
        // Answers HasUploadableData, which SetMasterTextureLimit asks before it reloads a texture;
        // ReloadAll does not ask.
        bool m_Uploadable = true;
        int unloads = 0, reloads = 0;
    };

    class TextureTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_SavedNpot = GetGraphicsCaps().npotSupport;
            SetGfxDevice(&m_Device);
            Texture::SetAnisotropicFilteringMode(1, true);
            // Has to follow the mode call: mode 1 resets the lower limit only, so the upper one
            // would keep the value an earlier test left.
            Texture::SetAnisoLimits(1, 16);
        }
        void TearDown() override
        {
            // Deleted before the device is removed, so that CleanupBeforeDestroy still finds a
            // device to free each texture ID on.
            for (CountingTexture* t : m_Textures)
                DeleteObjectInternal(t);
            Texture::SetAnisotropicFilteringMode(1, true);
            Texture::SetAnisoLimits(1, 16);
            // Passing false skips the texture walk, but a changed limit still runs the installed
            // reload hooks.
            Texture::SetMasterTextureLimit(0, false);
            SetGfxDevice(nullptr);
            GetGraphicsCaps().npotSupport = m_SavedNpot;
        }

        CountingTexture* Make()
        {
            CountingTexture* t = MORVA_NEW(CountingTexture, kMemBaseObject)();
            // The constructor has already taken the texture ID; this is the separate object ID.
            t->AssignNewInstanceID();
            m_Textures.push_back(t);
            return t;
        }

        // The last SetTextureParams line's arguments.
        std::string LastParams()
        {
            std::string last;
            for (const std::string& line : m_Device.GetLog())
                if (line.rfind("SetTextureParams(", 0) == 0)
                    last = line;
            return last;
        }
        std::string Params(int id, int filter, int wrap, int aniso)
        {
            // The fixed arguments are what CountingTexture yields: dimension 2, then bias 0, no
            // mip maps, colour space 0 and the base's sampling mode 2.
            return "SetTextureParams(" + std::to_string(id) + ", 2, " + std::to_string(filter) + ", " + std::to_string(wrap) +
                   ", " + std::to_string(aniso) + ", 0, false, 0, 2)";
        }

        RecordingGfxDevice m_Device;
        std::vector<CountingTexture*> m_Textures;
        int m_SavedNpot = 0;
    };

    TEST_F(TextureTest, ConsistencyClampsFilterAndWrap)
    {
        CountingTexture* t = Make();
        // Written through the loading accessor, which neither clamps nor applies, so the
        // out-of-range values are still there for CheckConsistency: filter 5 becomes 2 and wrap 3
        // becomes 1.
        t->GetSettingsForLoading().m_FilterMode = 5;
        t->GetSettingsForLoading().m_WrapMode = 3;
        t->CheckConsistency();
        EXPECT_EQ(t->GetFilterMode(), 2);
        EXPECT_EQ(t->GetWrapMode(), 1);
        t->GetSettingsForLoading().m_FilterMode = -1;
        t->CheckConsistency();
        EXPECT_EQ(t->GetFilterMode(), 0);
    }

    struct AnisoCase
    {
        // The filtering mode to set, the texture's own filter and level, and the level the device
        // should then receive.
        int mode, filter, aniso, sent;
    };

    class TextureAnisoTest : public TextureTest, public ::testing::WithParamInterface<AnisoCase> {};

    TEST_P(TextureAnisoTest, SendsTheClampedLevel)
    {
        const AnisoCase& c = GetParam();
        // Set before the texture exists, because a mode change applies the settings of every
        // loaded texture; the logged line then comes from ApplySettings below.
        Texture::SetAnisotropicFilteringMode(c.mode, true);
        CountingTexture* t = Make();
        t->GetSettingsForLoading().m_FilterMode = c.filter;
        t->GetSettingsForLoading().m_Aniso = c.aniso;
        t->ApplySettings();
        EXPECT_EQ(LastParams(), Params(t->GetUnscaledTextureID(), c.filter, 0, c.sent));
    }

    // Mode 1 runs with the fixture's limits 1 to 16, so 8 passes unchanged. Mode 2 sets 9 to 16,
    // which lifts 1 to 9, keeps 12 and cuts 20 to 16. Mode 0 sets 1 to 1, so 8 becomes 1.
    INSTANTIATE_TEST_SUITE_P(Modes, TextureAnisoTest, ::testing::Values(
        AnisoCase{1, 0, 8, 1},    // point filtering
        AnisoCase{1, 1, 0, 1},    // aniso 0
        AnisoCase{1, 1, 8, 8},
        AnisoCase{2, 1, 1, 9},
        AnisoCase{2, 2, 12, 12},
        AnisoCase{2, 1, 20, 16},
        AnisoCase{0, 1, 8, 1}));

    TEST_F(TextureTest, NonPowerOfTwoIsClampedOnRestrictedDevices)
    {
        CountingTexture* t = Make();
        // 60 is not a power of two while the height stays 64; one such side is enough.
        t->m_Width = 60;
        t->GetSettingsForLoading().m_WrapMode = 0;
        GetGraphicsCaps().npotSupport = 1;
        t->ApplySettings();
        EXPECT_EQ(LastParams(), Params(t->GetUnscaledTextureID(), 1, 1, 1));
        // The clamp changes only the value sent, not the stored wrap mode, so repeat comes back
        // once the caps allow it.
        GetGraphicsCaps().npotSupport = 2;
        t->ApplySettings();
        EXPECT_EQ(LastParams(), Params(t->GetUnscaledTextureID(), 1, 0, 1));
    }

    TEST_F(TextureTest, SettersApplyOnlyOnChange)
    {
        CountingTexture* t = Make();
        m_Device.ClearLog();
        // 1 and 0 are the defaults of GLTextureSettings, so both setters return before they reach
        // the device.
        t->SetFilterMode(1);
        t->SetWrapMode(0);
        EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 0);
        t->SetWrapMode(1);
        t->SetMipMapBias(0.5f);
        EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 2);
        EXPECT_EQ(t->GetMipMapBias(), 0.5f);
    }

    TEST_F(TextureTest, AnisoLimitsAreStoredEvenWhenReported)
    {
        threads_test::LogCapture log;
        // Both values lie outside 1 to 16, so each check logs its own message, and neither stops
        // the store.
        Texture::SetAnisoLimits(0, 17);
        EXPECT_TRUE(log.Contains("gUserMinAniso < 1"));
        EXPECT_TRUE(log.Contains("gUserMaxAniso > 16"));
        int lo = -1, hi = -1;
        Texture::GetAnisoLimits(lo, hi);
        EXPECT_EQ(lo, 0);
        EXPECT_EQ(hi, 17);
    }

    TEST_F(TextureTest, MasterLimitReloadsUploadableTexturesOnce)
    {
        CountingTexture* a = Make();
        CountingTexture* b = Make();
        b->m_Uploadable = false;
        int hookCalls = 0;
        // The hook is a plain function pointer, so its lambda cannot capture; it reaches the local
        // counter through this static pointer.
        static int* s_Calls;
        s_Calls = &hookCalls;
        Texture::SetSpriteStaleHook([] { ++*s_Calls; });
        Texture::SetMasterTextureLimit(2, true);
        EXPECT_EQ(Texture::GetMasterTextureLimit(), 2);
        EXPECT_EQ(a->unloads, 1);
        EXPECT_EQ(a->reloads, 1);
        EXPECT_EQ(b->reloads, 0);
        // The limit is already 2, so the call returns before the texture walk and the hooks, and
        // both counts stay at 1.
        Texture::SetMasterTextureLimit(2, true);
        EXPECT_EQ(a->reloads, 1);
        EXPECT_EQ(hookCalls, 1);
        // Unload only: the reload counts stay as they were, and b is unloaded too although it has
        // no uploadable data.
        Texture::ReloadAll(true, false, false);
        EXPECT_EQ(a->unloads, 2);
        EXPECT_EQ(a->reloads, 1);
        EXPECT_EQ(b->unloads, 1);
        EXPECT_EQ(hookCalls, 2);
        // Must be cleared before the test returns: TearDown sets the limit from 2 back to 0, which
        // runs the hook, and the counter it writes to is a local of this test.
        Texture::SetSpriteStaleHook(nullptr);
    }

    TEST_F(TextureTest, RegistryKeepsTheFirstAndForgetsDestroyedTextures)
    {
        CountingTexture* a = Make();
        CountingTexture* b = Make();
        const int32_t id = a->GetUnscaledTextureID();
        EXPECT_NE(id, 0);
        EXPECT_NE(id, b->GetUnscaledTextureID());
        // Making a texture does not enter it in the registry, so the test registers it by hand.
        // The second call finds the ID taken and leaves a in place.
        Texture::RegisterTextureID(id, a);
        Texture::RegisterTextureID(id, b);
        EXPECT_EQ(Texture::FindTextureByID(id), a);

        // With a global shader state present, the cleanup also goes through the step that clears
        // references to the texture ID.
        CreateGlobalShaderState();
        m_Device.ClearLog();
        // Taken out of the fixture's list first, or TearDown would delete the same texture a
        // second time.
        m_Textures.erase(m_Textures.begin());
        DeleteObjectInternal(a);
        EXPECT_EQ(Texture::FindTextureByID(id), nullptr);
        EXPECT_EQ(m_Device.CountCalls("FreeTextureID"), 1);
    }

    TEST_F(TextureTest, RenamesTheGpuTextureWhenTheNameChanges)
    {
        CountingTexture* t = Make();
        m_Device.ClearLog();
        t->SetName("Grass");
        // The same name again is stored but not sent, so the device sees a single rename.
        t->SetName("Grass");
        EXPECT_EQ(m_Device.CountCalls("SetTextureName"), 1);
        EXPECT_STREQ(t->GetName(), "Grass");
    }

    TEST_F(TextureTest, ReloadFromFileRefusesCpuDataAndReadableTextures)
    {
        CountingTexture* t = Make();
        const int data = 1;
        EXPECT_FALSE(t->TryReloadFromFile(&data, false));
        EXPECT_FALSE(t->TryReloadFromFile(nullptr, true));
        EXPECT_FALSE(t->CanReloadFromFile());  // not persistent
        // Stored without an apply, so the one SetTextureParams counted below comes from
        // TryReloadFromFile. It answers true although this texture has no file to load from.
        t->GetSettingsForLoading().m_Aniso = 4;
        m_Device.ClearLog();
        EXPECT_TRUE(t->TryReloadFromFile(nullptr, false));
        EXPECT_EQ(t->GetAnisoLevel(), 4);
        EXPECT_EQ(m_Device.CountCalls("SetTextureParams"), 1);
    }

    TEST_F(TextureTest, StreamUploadWithoutDataLogs)
    {
        CountingTexture* t = Make();
        EXPECT_FALSE(t->UploadFromStream());
        // The path is set without queueing an upload, which leaves the pending command null and
        // leads to the logged error. The result is still true, and the texture is registered
        // before the error is raised.
        t->GetStreamDataForLoading().path = "archive:/res";
        threads_test::LogCapture log;
        EXPECT_TRUE(t->UploadFromStream());
        EXPECT_TRUE(log.Contains("No texture data available. Please mark the texture readable or don't instantiate it."));
        EXPECT_EQ(Texture::FindTextureByID(t->GetUnscaledTextureID()), t);
    }
}

}  // namespace texture_tests
