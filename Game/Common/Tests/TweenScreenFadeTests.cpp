// The screen fade overlay: made once with its layout and invisible tint, re-layered and
// re-textured while it lives, recreated once destroyed, faded by the screen fades; and the
// screen-sized solid picture.
#include "Game/Common/Tests/Support/TweenFixture.h"
#include "Managed/Api/Rendering/GUIElements.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"

namespace
{
    using namespace tween_test;
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using fake_engine::Recorder;

    // A step of 0.125 in a fade of 0.5 moves it on by exactly a quarter.
    constexpr float kFadeStep = 0.125f;
    // Calls are looked up in the recorder by their full signature, parameter types included, which
    // keeps overloads apart.
    constexpr const char* kCreateTexture =
        "MorvaEngine.Texture2D::Internal_Create(MorvaEngine.Texture2D,System.Int32,System.Int32,MorvaEngine.TextureFormat,System.Boolean,"
        "System.Boolean,System.IntPtr)";
    constexpr const char* kSetPixels = "MorvaEngine.Texture2D::SetPixels(System.Int32,System.Int32,System.Int32,System.Int32,MorvaEngine.Color[],System.Int32)";
    constexpr const char* kApply = "MorvaEngine.Texture2D::Apply(System.Boolean,System.Boolean)";
    constexpr const char* kSetTexture = "MorvaEngine.GUITexture::set_texture(MorvaEngine.Texture)";

    // The tests check the overlay from two sides: its transform and tint as they stand, and the
    // engine calls that the recorder counted, which also show when nothing was done.
    class TweenScreenFadeTest : public TweenTest
    {
    protected:
        Ref<MorvaEngine::Texture> Picture(int32_t width, int32_t height)
        {
            return New<MorvaEngine::Texture2D>(width, height, MorvaEngine::TextureFormat::RGBA32, false);
        }
        static Vector3 At(const Ref<GameObject>& go) { return go->get_transform()->get_position(); }
        static Color Tint(const Ref<GameObject>& go) { return go->GetComponent<MorvaEngine::GUITexture>()->get_color(); }
    };

    TEST_F(TweenScreenFadeTest, TheFirstAddMakesTheOverlayAndASecondChangesNothing)
    {
        Ref<GameObject> overlay = Tween::ScreenFadeAdd(Picture(4, 4), 10);
        ASSERT_TRUE(MorvaEngine::Object::op_Implicit(overlay));
        // The object returned is the same one the class keeps in fadeObject, through which the
        // later calls reach it.
        EXPECT_EQ(overlay.Get(), Tween::fadeObject.Get());
        EXPECT_EQ(quorax_test::Utf8(overlay->get_name()), Tween::kFadeObjectName);
        EXPECT_TRUE(Same(At(overlay), Vector3(0.5f, 0.5f, 10)));
        EXPECT_TRUE(Same(Tint(overlay), Color(0.5f, 0.5f, 0.5f, 0))) << "invisible until faded";
        EXPECT_EQ(Recorder().Count(kSetTexture), 1u);

        // While an overlay lives, each form of the add returns null and drops its arguments: the
        // depth stays 10 and the first picture stays set.
        EXPECT_EQ(Tween::ScreenFadeAdd(Picture(8, 8), 20).Get(), nullptr);
        EXPECT_EQ(Tween::ScreenFadeAdd(Picture(8, 8)).Get(), nullptr);
        // The count is taken after the two pictures above were made, so only a texture created by
        // the add itself could change it.
        const size_t made = Recorder().Count(kCreateTexture);
        EXPECT_EQ(Tween::ScreenFadeAdd().Get(), nullptr);
        EXPECT_EQ(Recorder().Count(kCreateTexture), made) << "no picture made for an overlay that is not made";
        EXPECT_EQ(Recorder().Count(kSetTexture), 1u);
        EXPECT_TRUE(Same(At(overlay), Vector3(0.5f, 0.5f, 10)));
        EXPECT_EQ(overlay->GetComponents<MorvaEngine::GUITexture>()->get_Length(), 1);
    }

    TEST_F(TweenScreenFadeTest, WithoutAPictureTheOverlayShowsABlackScreenSizedOneAtTheDefaultDepth)
    {
        // Width and height differ, so swapped arguments would show in the recorded calls.
        Engine().screenWidth = 1334;
        Engine().screenHeight = 750;
        Ref<GameObject> overlay = Tween::ScreenFadeAdd();
        ASSERT_TRUE(MorvaEngine::Object::op_Implicit(overlay));
        EXPECT_TRUE(Same(At(overlay), Vector3(0.5f, 0.5f, 999999)));
        EXPECT_TRUE(Same(Tint(overlay), Color(0.5f, 0.5f, 0.5f, 0)));
        EXPECT_EQ(Recorder().Last(kCreateTexture)->args, "<Texture2D>, 1334, 750, 5, false, false, 0") << "format 5, no mipmaps";
        // The pixels are written in one call that starts at the corner and covers the full width
        // and height.
        EXPECT_EQ(Recorder().Last(kSetPixels)->args, "<Texture2D>, 0, 0, 1334, 750, <Color[]>, 0");
        EXPECT_EQ(Recorder().Last(kApply)->args, "<Texture2D>, true, false") << "mipmaps updated, kept readable";
        EXPECT_EQ(Recorder().Last(kSetTexture)->args, "<GUITexture>, <Texture2D>");
    }

    TEST_F(TweenScreenFadeTest, TheSolidPictureIsTheScreensSizeInOneColour)
    {
        Engine().screenWidth = 640;
        Engine().screenHeight = 480;
        const Color teal(0, 0.5f, 0.5f, 1);
        Ref<MorvaEngine::Texture2D> picture = Tween::SolidScreenTexture(teal);
        EXPECT_EQ(picture->get_width(), 640);
        EXPECT_EQ(picture->get_height(), 480);
        // Blending equal pixels gives the same colour again, so samples at two corners and two
        // inner points can be compared exactly.
        for (const auto& [u, v] : { std::pair<float, float>{ 0, 0 }, { 1, 1 }, { 0.25f, 0.75f }, { 0.999f, 0.001f } })
            EXPECT_TRUE(Same(picture->GetPixelBilinear(u, v), teal)) << u << ", " << v;
        EXPECT_TRUE(Same(Tween::SolidScreenTexture(Color::get_black())->GetPixelBilinear(0.5f, 0.5f), Color(0, 0, 0, 1)));
    }

    TEST_F(TweenScreenFadeTest, DepthAndPictureChangeOnlyALivingOverlay)
    {
        // None of the three calls may raise or touch the engine when no overlay was ever made.
        Tween::ScreenFadeDepth(5);
        Tween::ScreenFadeSwap(Picture(2, 2));
        Tween::ScreenFadeDestroy();
        EXPECT_EQ(Recorder().Count(kSetTexture), 0u) << "nothing without an overlay";

        Ref<GameObject> overlay = Tween::ScreenFadeAdd(Picture(4, 4));
        // The overlay is moved off its usual place, so a depth change that also reset x and y to
        // 0.5 would be caught.
        overlay->get_transform()->set_position(Vector3(0.25f, 0.75f, 1));
        Tween::ScreenFadeDepth(-3);
        EXPECT_TRUE(Same(At(overlay), Vector3(0.25f, 0.75f, -3))) << "x and y kept";
        Tween::ScreenFadeSwap(Picture(2, 2));
        // One picture was set by the add and one by the swap.
        EXPECT_EQ(Recorder().Count(kSetTexture), 2u);

        Tween::ScreenFadeDestroy();
        // Destruction takes effect at the end of a frame, so the overlay is examined only after
        // one.
        Frames(1, kFadeStep);
        // The reference is still not null here. Whether the overlay lives must be asked through
        // op_Implicit, since a plain null test would take the destroyed object for a living one.
        EXPECT_FALSE(MorvaEngine::Object::op_Implicit(Tween::fadeObject));
        EXPECT_EQ(Tween::fadeObject.Get(), overlay.Get()) << "the reference stays";
        // Earlier calls already set positions, so the count is kept as a base and must not grow.
        const size_t placed = Recorder().Count("MorvaEngine.Transform::INTERNAL_set_position(MorvaEngine.Vector3&)");
        Tween::ScreenFadeDepth(8);
        Tween::ScreenFadeSwap(Picture(2, 2));
        EXPECT_EQ(Recorder().Count("MorvaEngine.Transform::INTERNAL_set_position(MorvaEngine.Vector3&)"), placed);
        EXPECT_EQ(Recorder().Count(kSetTexture), 2u);

        Ref<GameObject> again = Tween::ScreenFadeAdd(Picture(4, 4), 7);
        ASSERT_TRUE(MorvaEngine::Object::op_Implicit(again)) << "a destroyed overlay is made anew";
        EXPECT_NE(again.Get(), overlay.Get());
        EXPECT_TRUE(Same(At(again), Vector3(0.5f, 0.5f, 7)));
    }

    TEST_F(TweenScreenFadeTest, AScreenFadeRaisesTheOverlaysAlpha)
    {
        Ref<GameObject> overlay = Tween::ScreenFadeAdd(Picture(4, 4));
        // The table is built from a flat array of keys and values in turn, three pairs in six
        // places. Linear easing makes the alpha follow the time directly, so halfway through it is
        // half of 0.8, that is 0.4.
        Tween::ScreenFadeTo(Tween::Hash([] {
            Ref<Array<Ref<System::Object>>> pairs = Array<Ref<System::Object>>::New(6);
            pairs->at(0) = Text(Tween::kAmount), pairs->at(1) = Box(0.8f);
            pairs->at(2) = Text(Tween::kTime), pairs->at(3) = Box(0.5f);
            pairs->at(4) = Text(Tween::kEase), pairs->at(5) = Text("linear");
            return pairs;
        }()));
        Frames(3, kFadeStep);  // steps at 0, 0.25 and 0.5
        EXPECT_TRUE(Near(Tint(overlay), Color(0.5f, 0.5f, 0.5f, 0.4f)));
        // Two more steps bring the fade to its end, and the third frame lets the run finish, which
        // writes the exact end and removes the tween.
        Frames(3, kFadeStep);
        EXPECT_TRUE(Same(Tint(overlay), Color(0.5f, 0.5f, 0.5f, 0.8f)));
        EXPECT_EQ(Tween::Count(), 0);
    }
}
