// The start-up splash on a test clock with sprites resolved through its hooks: the phases
// with and without logos, the minimum logo time, the clock pause, the background colour
// and zoom formulas, the animated logo, and what Draw puts on the recording device (the
// background image or the white texture with the colour).
#include <gtest/gtest.h>

#include <math.h>

#include <string>
#include <vector>

#include "Runtime/Core/Managers/PlayerSettings.h"
#include "Runtime/Core/Managers/ScreenManager.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/Tests/Support/RecordingGfxDevice.h"
#include "Runtime/Shaders/Base/ShaderPropertySheet.h"
#include "Runtime/Shaders/Tests/MaterialTestSupport.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/StartupSplash.h"
#include "Runtime/Textures/Texture2D.h"

namespace startup_splash_tests
{

namespace
{
    using MaterialTest::ID;

    // The splash reads its time from here and not from the real clock, so the tests can land
    // exactly on a phase boundary. The start of 100 also shows that phases are measured from Begin
    // and not from zero.
    double s_Now = 100.0;
    double Clock() { return s_Now; }

    // Sprite IDs the hooks know: the engine logo and one logo of the settings.
    constexpr InstanceID kEngineLogo = 900001, kLogo = 900002;
    // These are globals because the hooks are plain functions and cannot reach the fixture. SetUp
    // fills them anew for each test.
    Texture2D* s_EngineTexture = nullptr;
    Texture2D* s_LogoTexture = nullptr;
    InstanceID FindEngineLogo() { return kEngineLogo; }
    // Stands in for the sprite lookup. An unknown ID returns false and leaves out untouched.
    bool Resolve(InstanceID sprite, SplashSprite& out)
    {
        if (sprite == kEngineLogo)
        {
            out.texture = s_EngineTexture;
            out.rect = Rectf(0, 0, 128, 64);
            out.textureRect = Rectf(0, 0, 128, 64);
            return true;
        }
        if (sprite == kLogo)
        {
            out.texture = s_LogoTexture;
            out.rect = Rectf(0, 0, 32, 32);
            // The logo takes the middle of its 64 x 64 texture, from 16 to 48 on both axes, so its
            // textureRect differs from its rect. The engine logo covers its whole texture.
            out.textureRect = Rectf(16, 16, 32, 32);
            return true;
        }
        return false;
    }
    const SplashSpriteHooks kHooks = {&FindEngineLogo, &Resolve};

    // The texture each GUI quad was drawn with (the clear's passes are not quads).
    std::vector<int32_t> s_QuadTextures;
    // Installed as the pass hook, it notes which texture a GUI quad would show, in drawing order.
    // Passes of other shaders are ignored, and a quad without a _MainTex value is noted as 0, so
    // the number of entries still matches the number of quads.
    int RecordQuad(Shader& shader, int, int, uint32_t, const ShaderPropertySheet* sheet, ShaderPassContext&, int)
    {
        if (std::string(shader.GetName()) != "Hidden/Internal-GUITexture")
            return 0;
        const TexturePropertyValue* value = sheet != nullptr ? sheet->FindTextureValue(ID("_MainTex")) : nullptr;
        s_QuadTextures.push_back(value != nullptr ? value->textureID : 0);
        return 0;
    }

    class ProgramRecordingDevice : public ParsedShaderTest::ProgramDeviceOver<RecordingGfxDevice>
    {
    public:
        // The pass hook stands in for the programs.
        bool IsShaderActive(int) const override { return true; }
    };

    class StartupSplashTest : public MaterialTest::ShaderScene
    {
    protected:
        // The capabilities are saved before they are edited, and the device is in place before the
        // base scene sets itself up. The splash keeps static state, so it is reset here as well as
        // in TearDown.
        void SetUp() override
        {
            m_SavedCaps = GetGraphicsCaps();
            GetGraphicsCaps().npotSupport = 2;
            GetGraphicsCaps().maxTextureSize = 4096;
            SetGfxDevice(&m_Device);
            ShaderScene::SetUp();
            TimeManager::SetRealTimeFunction(&Clock);
            // The clock is a global that the last test moved, so it is put back to its start.
            s_Now = 100.0;
            m_SavedSettings = GetGameManagerIfExists(kPlayerSettingsSlot);
            m_Settings = Make<PlayerSettings>();
            // Brings the settings to their defaults, which the tests rely on: splash on, logo
            // style 1 and no logos listed.
            m_Settings->Reset();
            SetGameManager(kPlayerSettingsSlot, m_Settings);
            s_EngineTexture = MakeTexture(128, 64);
            s_LogoTexture = MakeTexture(64, 64);
            StartupSplash::SetSpriteHooks(&kHooks);
            StartupSplash::Reset();
            s_QuadTextures.clear();
        }
        void TearDown() override
        {
            // The hooks, clock, pass function and settings are taken out before the scene and
            // device they work with go away. The capabilities come last.
            StartupSplash::SetSpriteHooks(nullptr);
            StartupSplash::Reset();
            SetShaderPassApplyFunction(nullptr);
            TimeManager::SetRealTimeFunction(nullptr);
            SetGameManager(kPlayerSettingsSlot, m_SavedSettings);
            DestroyBuiltinTextures();
            ShaderScene::TearDown();
            SetGfxDevice(nullptr);
            GetGraphicsCaps() = m_SavedCaps;
        }
        Texture2D* MakeTexture(int w, int h)
        {
            Texture2D* t = Make<Texture2D>();
            EXPECT_TRUE(t->InitTexture(w, h, kTexFormatRGBA32, 0, 1, -1, 0));
            return t;
        }
        SplashScreenSettings& Splash() { return m_Settings->m_SplashScreen; }
        // Logos show in the order they are added. The tests add them before Begin, since the phase
        // length is read right after it.
        void AddLogo(InstanceID sprite, float duration)
        {
            SplashScreenLogo logo;
            logo.logo.SetInstanceID(sprite);
            logo.duration = duration;
            Splash().m_SplashScreenLogos.push_back(logo);
        }
        // Moves the clock on and advances the splash.
        int At(double seconds)
        {
            // The time counts from the start at 100, not from the previous call: At(2.0) followed
            // by At(2.5) moves the clock by half a second.
            s_Now = 100.0 + seconds;
            StartupSplash::Advance();
            return StartupSplash::GetState();
        }

        GraphicsCaps m_SavedCaps;
        ProgramRecordingDevice m_Device;
        PlayerSettings* m_Settings = nullptr;
        GameManager* m_SavedSettings = nullptr;
    };

    // [SECTION] Phases
    TEST_F(StartupSplashTest, WithoutLogosTheEngineLogoShowsTwoSecondsThenFadesHalfASecond)
    {
        // The default settings already enable the splash, and an enabled splash that has not begun
        // does not count as done.
        EXPECT_TRUE(StartupSplash::IsEnabled());
        EXPECT_FALSE(StartupSplash::IsDone()) << "enabled and not begun";
        StartupSplash::Begin();
        EXPECT_EQ(StartupSplash::GetState(), StartupSplash::kShowingLogos);
        EXPECT_EQ(StartupSplash::GetPhaseDuration(), 2.0);
        EXPECT_EQ(StartupSplash::GetCurrentLogoTexture(), s_EngineTexture);
        EXPECT_FALSE(StartupSplash::IsEngineLogoBelow());
        // Logo style 1 (the default) draws the engine logo in white.
        EXPECT_EQ(StartupSplash::GetCurrentLogoTint().r, 1.0f);
        // The boundary belongs to the next phase: at 1.99 the logo still shows, at exactly 2.0 the
        // fade begins. The fade then runs from 2.0 to 2.5 by the same rule.
        EXPECT_EQ(At(1.99), StartupSplash::kShowingLogos);
        EXPECT_EQ(At(2.0), StartupSplash::kFadingOut);
        EXPECT_TRUE(StartupSplash::IsFading());
        EXPECT_EQ(StartupSplash::GetPhaseDuration(), 0.5);
        EXPECT_EQ(At(2.49), StartupSplash::kFadingOut);
        EXPECT_EQ(At(2.5), StartupSplash::kDone);
        EXPECT_TRUE(StartupSplash::IsDone());
    }

    TEST_F(StartupSplashTest, AShortLogoStillShowsTwoSecondsWithTheEngineLogoBelow)
    {
        AddLogo(kLogo, 0.5f);
        StartupSplash::Begin();
        // The 0.5 seconds asked for are raised to the minimum of 2, and the total uses the raised
        // value.
        EXPECT_EQ(StartupSplash::GetPhaseDuration(), 2.0);
        EXPECT_EQ(StartupSplash::GetTotalDuration(), 2.0f);
        EXPECT_TRUE(StartupSplash::IsEngineLogoBelow());
        EXPECT_EQ(StartupSplash::GetCurrentLogoTexture(), s_LogoTexture);
        EXPECT_EQ(At(1.0), StartupSplash::kShowingLogos);
        EXPECT_EQ(At(2.0), StartupSplash::kFadingOut);
        // When the fade begins, the index has moved past the only logo, so it equals the number of
        // logos and must not be used to look one up.
        EXPECT_EQ(StartupSplash::GetLogoIndex(), 1);
    }

    TEST_F(StartupSplashTest, TheEngineLogoListedAsALogoIsNotDrawnBelowAndTakesTheDarkTintForStyleZero)
    {
        Splash().m_SplashScreenLogoStyle = 0;
        AddLogo(kLogo, 3.0f);
        AddLogo(kEngineLogo, 1.0f);
        StartupSplash::Begin();
        EXPECT_FALSE(StartupSplash::IsEngineLogoBelow());
        // The 1 second of the last logo is raised to 2, so the total is 3 + 2 = 5 and not 4.
        EXPECT_EQ(StartupSplash::GetTotalDuration(), 5.0f);
        EXPECT_EQ(StartupSplash::GetPhaseDuration(), 3.0);
        // Moving to the next logo keeps the state and starts a new phase, so the current texture
        // and phase length change while the state does not.
        EXPECT_EQ(At(3.0), StartupSplash::kShowingLogos);
        EXPECT_EQ(StartupSplash::GetCurrentLogoTexture(), s_EngineTexture);
        EXPECT_NEAR(StartupSplash::GetCurrentLogoTint().r, 34.0f / 255.0f, 1e-6f);
        EXPECT_EQ(StartupSplash::GetPhaseDuration(), 2.0);
        EXPECT_EQ(At(5.0), StartupSplash::kFadingOut);
    }

    TEST_F(StartupSplashTest, APausedClockHoldsThePhaseAndMovesItsStartByThePause)
    {
        StartupSplash::Begin();
        At(1.0);
        // The pause begins with the clock at 101, one second into the logo.
        StartupSplash::PauseTimer(true);
        EXPECT_EQ(At(10.0), StartupSplash::kShowingLogos) << "nothing advances while paused";
        StartupSplash::PauseTimer(false);
        // The clock went from 101 to 110 during the pause, so the phase start moves by 9, from 100
        // to 109. The one second already shown still counts, and the logo ends at 109 + 2 = 111,
        // which is At(11.0).
        EXPECT_DOUBLE_EQ(StartupSplash::GetPhaseStart(), 109.0);
        EXPECT_EQ(At(10.9), StartupSplash::kShowingLogos);
        EXPECT_EQ(At(11.0), StartupSplash::kFadingOut);

        // The frame code's fade: at once, for half a second.
        StartupSplash::Reset();
        StartupSplash::Begin();
        s_Now = 100.5;
        // Cuts the logo short: the fade starts at 100.5 and not at the end of the logo, so it is
        // over at 101.
        StartupSplash::BeginFadeOut();
        EXPECT_EQ(StartupSplash::GetState(), StartupSplash::kFadingOut);
        EXPECT_EQ(At(1.0), StartupSplash::kDone);
    }

    TEST_F(StartupSplashTest, AnOffSplashIsDoneBeforeItBegins)
    {
        Splash().m_ShowMorvaSplashScreen = false;
        EXPECT_FALSE(StartupSplash::IsEnabled());
        // An off splash counts as done although its state is still kNotBegun, so callers should
        // ask IsDone and not compare the state with kDone.
        EXPECT_TRUE(StartupSplash::IsDone());
        EXPECT_EQ(StartupSplash::GetState(), StartupSplash::kNotBegun);
    }

    TEST_F(StartupSplashTest, WithoutTheEngineLogoSpriteOnlyTheFadeRemains)
    {
        StartupSplash::SetSpriteHooks(nullptr);  // no sprite resolves in this build
        StartupSplash::Begin();
        // With no sprite to show, the logo phase has no length, so the first Advance goes to the
        // fade even though the clock has not moved.
        EXPECT_EQ(StartupSplash::GetPhaseDuration(), 0.0);
        EXPECT_EQ(At(0.0), StartupSplash::kFadingOut);
        EXPECT_EQ(At(0.5), StartupSplash::kDone);
    }

    // [SECTION] Pieces of the drawing
    struct ColorCase
    {
        float r, g, b;
        int style;
        float opacity;
        // The red channel expected. The cases use greys, so checking one channel is enough to
        // follow the formula.
        float expected;
    };
    // Needs neither the device nor the splash's state, because ComputeBackgroundColor works from
    // the settings passed to it.
    class SplashColorTest : public ::testing::TestWithParam<ColorCase> {};

    TEST_P(SplashColorTest, TheOverlayMovesTheColourTowardsWhiteOrBlack)
    {
        const ColorCase& c = GetParam();
        SplashScreenSettings settings;
        settings.m_SplashScreenBackgroundColor = ColorRGBAf(c.r, c.g, c.b, 1.0f);
        settings.m_SplashScreenLogoStyle = c.style;
        settings.m_SplashScreenOverlayOpacity = c.opacity;
        const ColorRGBAf color = StartupSplash::ComputeBackgroundColor(settings, false);
        EXPECT_NEAR(color.r, c.expected, 1e-6f);
        EXPECT_NEAR(color.a, 1.0f, 1e-6f);
        // Under a background image the colour is white.
        const ColorRGBAf under = StartupSplash::ComputeBackgroundColor(settings, true);
        EXPECT_EQ(under.r, 1.0f);
        EXPECT_EQ(under.a, 1.0f);
    }

    // With k = 0.375, the dark grey becomes 0.2 + 0.8 * 0.375 = 0.5 and the light one 0.8 * (1 -
    // 0.375) = 0.5. Style 0 lightens and style 1 darkens, and a colour already past the middle on
    // the right side is left alone.
    INSTANTIATE_TEST_SUITE_P(Cases, SplashColorTest, ::testing::Values(
        ColorCase{0.2f, 0.2f, 0.2f, 0, 1.0f, 0.5f},      // towards white: k = 0.375
        ColorCase{0.2f, 0.2f, 0.2f, 0, 0.0f, 0.2f},      // no overlay
        ColorCase{0.6f, 0.6f, 0.6f, 0, 1.0f, 0.6f},      // light enough already
        ColorCase{0.8f, 0.8f, 0.8f, 1, 1.0f, 0.5f},      // towards black: k = 0.375
        ColorCase{0.4f, 0.4f, 0.4f, 1, 1.0f, 0.4f}));    // dark enough already

    TEST(StartupSplashPieces, TheBackgroundZoomShrinksToOneOverOnePointOFourOverFourSeconds)
    {
        EXPECT_FLOAT_EQ(StartupSplash::BackgroundZoom(0.2f, 4.0f, 0.0f), 1.0f);
        // 1 / 1.04 is about 0.96, so the visible part of the image shrinks slightly over the four
        // seconds. A zoom of 0 keeps it at 1 throughout.
        EXPECT_FLOAT_EQ(StartupSplash::BackgroundZoom(0.2f, 4.0f, 4.0f), 1.0f / 1.04f);
        EXPECT_FLOAT_EQ(StartupSplash::BackgroundZoom(0.0f, 4.0f, 4.0f), 1.0f);
    }

    TEST(StartupSplashPieces, TheCropFillsTheScreenAroundTheCentre)
    {
        // A square image on a screen twice as wide as high: the height is halved.
        const Rectf wide = StartupSplash::CropToScreen(Rectf(0, 0, 1, 1), 1.0f, 200.0f, 100.0f);
        EXPECT_FLOAT_EQ(wide.width, 1.0f);
        EXPECT_FLOAT_EQ(wide.height, 0.5f);
        // Half the height is cut, split evenly above and below: (1 - 0.5) / 2 = 0.25.
        EXPECT_FLOAT_EQ(wide.y, 0.25f);
        const Rectf tall = StartupSplash::CropToScreen(Rectf(0, 0, 1, 1), 1.0f, 100.0f, 200.0f);
        EXPECT_FLOAT_EQ(tall.width, 0.5f);
        EXPECT_FLOAT_EQ(tall.x, 0.25f);
        EXPECT_FLOAT_EQ(tall.height, 1.0f);
    }

    TEST(StartupSplashPieces, AnAnimatedLogoFadesOverPointEightSecondsAndKeepsItsAspect)
    {
        // Starts at a value no fade can give, so a call that failed to write the alpha would show.
        float alpha = -1.0f;
        const Rectf area(0, 0, 400, 200);
        const Rectf r = StartupSplash::AnimatedLogoRect(area, 1.0f, 1.0f, false, 0.0f, 1.0, 0.0, 2.0, alpha);
        EXPECT_FLOAT_EQ(alpha, 1.0f);
        // The area is 400 x 200 and the logo is square, so the height limits it to 200 x 200.
        // Centring puts x at (400 - 200) / 2 = 100.
        EXPECT_FLOAT_EQ(r.width, 200.0f);
        EXPECT_FLOAT_EQ(r.height, 200.0f);
        EXPECT_FLOAT_EQ(r.x, 100.0f);
        // 0.4 seconds into a fade of 0.8 gives half alpha. The next call is at the end of the
        // phase, with no time left, and gives 0.
        StartupSplash::AnimatedLogoRect(area, 1.0f, 1.0f, false, 0.0f, 0.4, 0.0, 2.0, alpha);
        EXPECT_FLOAT_EQ(alpha, 0.5f);
        StartupSplash::AnimatedLogoRect(area, 1.0f, 1.0f, false, 0.0f, 2.0, 0.0, 2.0, alpha);
        EXPECT_FLOAT_EQ(alpha, 0.0f);
        // Zoom 0.6 with one second left: 1 / (1 + 0.03) of the scaled size.
        const Rectf z = StartupSplash::AnimatedLogoRect(area, 2.0f, 0.8f, true, 0.6f, 1.0, 0.0, 2.0, alpha);
        // 0.8 * 400 / 1.03 is about 310.7 wide, and the aspect of 2 makes the height about 155.3.
        EXPECT_FLOAT_EQ(z.width, 0.8f * 400.0f / 1.03f);
        EXPECT_FLOAT_EQ(z.height, z.width / 2.0f);
    }

    // [SECTION] Drawing
    // The splash drawn on a headless screen of the case's size.
    class StartupSplashDrawTest : public StartupSplashTest
    {
    protected:
        void SetUp() override
        {
            // The base goes first: it installs the device and the shader scene that the shader and
            // built-in textures below are made in.
            StartupSplashTest::SetUp();
            m_SavedScreen = GetScreenManagerPtr();
            SetScreenManager(&m_Screen);
            // The name must match the one RecordQuad looks for, or no quad would be recorded.
            MakeShader("Hidden/Internal-GUITexture");
            CreateBuiltinTextures();
            SetShaderPassApplyFunction(&RecordQuad);
        }
        void TearDown() override
        {
            // The screen is a member of this fixture, so the global pointer has to go back before
            // the fixture is destroyed. The base then clears the pass hook and destroys the
            // built-in textures.
            SetScreenManager(m_SavedScreen);
            StartupSplashTest::TearDown();
        }
        ScreenManagerHeadless m_Screen;
        ScreenManager* m_SavedScreen = nullptr;
    };

    enum Background { kWhite, kPortrait, kLandscape };
    struct BackgroundCase
    {
        int width, height;
        bool portrait, landscape;
        Background expected;
    };
    // The base fixture is already a gtest Test, so the parameters come in through
    // WithParamInterface; TestWithParam would bring in a second Test base.
    class SplashBackgroundTest : public StartupSplashDrawTest, public ::testing::WithParamInterface<BackgroundCase> {};

    TEST_P(SplashBackgroundTest, ThePortraitImageNeedsATallScreenAndALandscapeImage)
    {
        const BackgroundCase& c = GetParam();
        m_Screen.UpdateOrientationAndSize(1, c.width, c.height);
        // Both textures are made in every case, but only those the case names go into the
        // settings.
        Texture2D* portrait = MakeTexture(16, 32);
        Texture2D* landscape = MakeTexture(32, 16);
        if (c.portrait)
            Splash().m_SplashScreenBackgroundPortrait = PPtr<Texture2D>(portrait);
        if (c.landscape)
            Splash().m_SplashScreenBackgroundLandscape = PPtr<Texture2D>(landscape);
        StartupSplash::Begin();
        StartupSplash::Draw(true);
        ASSERT_FALSE(s_QuadTextures.empty());
        const Texture* expected = c.expected == kPortrait    ? portrait
                                  : c.expected == kLandscape ? landscape
                                                             : GetBuiltinWhiteTexture();
        // The background is drawn first, so it is the first quad whether or not logos follow.
        EXPECT_EQ(s_QuadTextures[0], expected->GetTextureID());
    }

    // The tall screen with only a landscape image still draws that image, so the screen's shape
    // matters just when both images are set.
    INSTANTIATE_TEST_SUITE_P(Cases, SplashBackgroundTest, ::testing::Values(
        BackgroundCase{200, 100, false, false, kWhite},
        BackgroundCase{100, 200, true, false, kWhite},       // a portrait image alone is not drawn
        BackgroundCase{200, 100, true, true, kLandscape},
        BackgroundCase{100, 200, true, true, kPortrait},
        BackgroundCase{100, 200, false, true, kLandscape}));

    TEST_F(StartupSplashDrawTest, TheLogoAndTheEngineLogoBelowAreDrawnOverTheBackgroundUntilTheFade)
    {
        m_Screen.UpdateOrientationAndSize(1, 200, 100);
        AddLogo(kLogo, 3.0f);
        StartupSplash::Begin();
        // No time has passed, so the logos have zero alpha and are skipped: the background is the
        // one quad.
        StartupSplash::Draw(true);
        EXPECT_EQ(s_QuadTextures.size(), 1u) << "both logos fade in from nothing";
        s_QuadTextures.clear();
        // One second is past the 0.8 second fade-in and well before the end at 3, so both logos
        // are visible.
        At(1.0);
        StartupSplash::Draw(true);
        const std::vector<int32_t> expected = {GetBuiltinWhiteTexture()->GetTextureID(),
                                               s_LogoTexture->GetTextureID(), s_EngineTexture->GetTextureID()};
        EXPECT_EQ(s_QuadTextures, expected);
        // The list grows with each Draw, so it is emptied to see the next one alone.
        s_QuadTextures.clear();
        At(3.0);
        ASSERT_TRUE(StartupSplash::IsFading());
        StartupSplash::Draw(false);
        EXPECT_EQ(s_QuadTextures, std::vector<int32_t>{GetBuiltinWhiteTexture()->GetTextureID()});
    }
}

}  // namespace startup_splash_tests
