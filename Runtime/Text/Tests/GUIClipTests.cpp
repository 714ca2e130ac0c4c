// The GUI clip stack: cutting children to their parent, the mouse in local coordinates,
// the repaint projection and clip-texture matrix, the balance messages and the mask.
#include <gtest/gtest.h>

#include <cmath>

#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Textures/Texture2D.h"

namespace gui_clip_tests
{

namespace
{
    // Each test gets a fresh clip state and passes it, with an event, to the GUIClip functions.
    // The event is both input and output: Begin, Push, Pop and End rewrite its mouse position and
    // delta in place. The log capture counts messages over the whole test, so an expected count
    // includes those from earlier steps.
    class GUIClipTest : public ::testing::Test
    {
    protected:
        // The arguments are stored after Init, so they win over whatever Init set. The display is
        // 0 for every event made here.
        GUIEvent Event(int type, float x = 0, float y = 0, float dx = 0, float dy = 0)
        {
            GUIEvent e;
            e.Init(0);
            e.type = type;
            e.mousePosition = Vector2f(x, y);
            e.delta = Vector2f(dx, dy);
            return e;
        }
        GUIClipState clip;
        serializetest::LogCapture log;
    };

    TEST_F(GUIClipTest, BeginPushesTheRootWhoseOffsetCancelsItsPosition)
    {
        GUIEvent e = Event(0, 30, 40, 2, 3);
        GUIClip::SetMatrix(clip, e, Matrix4x4f::identity);
        GUIClip::Begin(clip, e);
        ASSERT_EQ(clip.entries.size(), 1u);
        const GUIClipEntry& root = clip.entries[0];
        EXPECT_EQ(root.screenRect, Rectf(-10000, -10000, 40000, 40000));
        EXPECT_EQ(root.originalRect, Rectf(-10000, -10000, 40000, 40000));
        // Local position is absolute position minus the rectangle's position minus the scroll
        // offset: 30 - (-10000) - 10000 = 30. The two large numbers must stay exact opposites, or
        // the mouse would shift at the root.
        EXPECT_EQ(root.scrollOffset, Vector2f(10000, 10000));
        EXPECT_EQ(root.globalScrollOffset, Vector2f(0, 0));
        EXPECT_EQ(root.renderOffset, Vector2f(0, 0));
        EXPECT_EQ(root.scale, 1.0f);
        // At the root, local and absolute coordinates are the same.
        EXPECT_EQ(e.mousePosition, Vector2f(30, 40));
        EXPECT_EQ(e.delta, Vector2f(2, 3));
        EXPECT_TRUE(clip.mouseInsideClip);
    }

    TEST_F(GUIClipTest, AChildLeftOfItsParentIsCutAndTheCutMovesIntoItsScrollOffset)
    {
        GUIEvent e = Event(2, 5, 5);
        GUIClip::Begin(clip, e);
        Vector2f parentScroll(0, 0);
        GUIClip::Push(clip, e, Rectf(0, 0, 100, 100), parentScroll, Vector2f(0, 0), false);
        // Push takes the scroll offset by reference and may change it, so it must be a variable
        // and not a temporary.
        Vector2f scroll(0, 0);
        GUIClip::Push(clip, e, Rectf(-20, 10, 50, 200), scroll, Vector2f(1, 2), false);
        const GUIClipEntry& child = clip.entries.back();
        // Horizontally -20 .. 30 is cut to 0 .. 30, which leaves a width of 30. Vertically 10 ..
        // 210 is cut to 10 .. 100, which leaves a height of 90.
        EXPECT_EQ(child.screenRect, Rectf(0, 10, 30, 90));  // cut on the left and at the bottom
        EXPECT_EQ(child.originalRect, Rectf(-20, 10, 50, 200));
        // The 20 units cut off on the left become a scroll of -20. The cut at the bottom moves no
        // origin, so y stays 0.
        EXPECT_EQ(child.scrollOffset, Vector2f(-20, 0));
        EXPECT_EQ(scroll, Vector2f(-20, 0));  // written back
        // The root's scroll of 10000 is not part of this sum, since the root's own global offset
        // is 0.
        EXPECT_EQ(child.globalScrollOffset, Vector2f(-20, 0));
        EXPECT_EQ(child.renderOffset, Vector2f(1, 2));
        // Content keeps its place: absolute 5 is local 25 of the child.
        EXPECT_EQ(e.mousePosition, Vector2f(25, -5));
        // The mouse at absolute y 5 is above the child's top at 10, although its x of 5 lies
        // within 0 .. 30.
        EXPECT_FALSE(clip.mouseInsideClip);
        // The visible rectangle is in local coordinates, so it starts at the negated scroll
        // offset: the first visible column is local x 20.
        EXPECT_EQ(clip.visibleRect, Rectf(20, 0, 30, 90));
    }

    TEST_F(GUIClipTest, AChildWhollyOutsideItsParentHasNoSize)
    {
        GUIEvent e = Event(2);
        GUIClip::Begin(clip, e);
        Vector2f scroll(0, 0);
        GUIClip::Push(clip, e, Rectf(0, 0, 100, 100), scroll, Vector2f(0, 0), false);
        GUIClip::Push(clip, e, Rectf(150, 0, 40, 40), scroll, Vector2f(0, 0), false);
        // The child starts at 150, beyond the parent's right edge at 100. A plain subtraction
        // would give a width of 100 - 150 = -50, so the exact 0 shows that the cut clamps it.
        EXPECT_EQ(clip.entries.back().screenRect.width, 0.0f);
    }

    TEST_F(GUIClipTest, TheMouseIsInsideOnTheLeftAndTopEdgesOnly)
    {
        struct Case
        {
            float x, y;
            bool inside;
        };
        // The clip covers 10 <= x < 60 and 20 <= y < 60. The corner (10, 20) is inside, 59.5 is
        // still inside, and 60 is outside on either axis.
        const Case cases[] = {{10, 20, true}, {59.5f, 59.5f, true}, {60, 30, false}, {30, 60, false}, {9.9f, 30, false}};
        for (const Case& c : cases)
        {
            GUIEvent e = Event(0, c.x, c.y);
            // The previous case left its clips on the stack without Pop or End, so each round
            // depends on Begin producing a usable root again.
            GUIClip::Begin(clip, e);
            Vector2f scroll(0, 0);
            GUIClip::Push(clip, e, Rectf(10, 20, 50, 40), scroll, Vector2f(0, 0), false);
            EXPECT_EQ(clip.mouseInsideClip, c.inside) << c.x << ", " << c.y;
            // The conversion also holds outside the clip: x 9.9 becomes about -0.1, with no
            // clamping to the edge.
            EXPECT_EQ(e.mousePosition, Vector2f(c.x - 10, c.y - 20));
        }
    }

    TEST_F(GUIClipTest, ResetOffsetTakesTheScrollOffsetFromTheGUIMatrix)
    {
        GUIEvent e = Event(2);
        GUIClip::Begin(clip, e);
        Matrix4x4f m = Matrix4x4f::identity;
        // Column 3 holds the translation, so this matrix moves the GUI by (40, 10) without scaling
        // it.
        m.Get(0, 3) = 40;
        m.Get(1, 3) = 10;
        GUIClip::SetMatrix(clip, e, m);
        // The starting value differs from the matrix translation, so the checks below can tell
        // that Push replaced it and did not add to it.
        Vector2f scroll(7, 7);
        GUIClip::Push(clip, e, Rectf(0, 0, 100, 50), scroll, Vector2f(3, 4), true);
        const GUIClipEntry& child = clip.entries.back();
        EXPECT_NEAR(scroll.x, 40, 1e-3);
        EXPECT_NEAR(scroll.y, 10, 1e-3);
        EXPECT_NEAR(child.screenRect.width, 100, 1e-3);
        // The expected value is the passed render offset 3, plus the translation 40, plus the
        // clip's own x. It is read from the entry because the test makes no claim about where the
        // clip itself lands.
        EXPECT_NEAR(child.renderOffset.x, 3 + 40 + child.screenRect.x, 1e-3);
        EXPECT_NEAR(child.renderOffset.y, 4 + 10 + child.screenRect.y, 1e-3);
    }

    TEST_F(GUIClipTest, AScrollWheelEventKeepsItsDeltaThroughPushAndPop)
    {
        Matrix4x4f scale2;
        scale2.SetScale(Vector3f(2, 2, 1));
        // Type 6 is the scroll wheel and type 3 the drag. Both run the same steps, so any
        // difference in the delta comes from the event type alone.
        for (int type : {6, 3})
        {
            GUIEvent e = Event(type, 100, 100, 8, 4);
            GUIClip::Begin(clip, e);
            GUIClip::SetMatrix(clip, e, scale2);
            Vector2f scroll(0, 0);
            GUIClip::Push(clip, e, Rectf(10, 10, 50, 50), scroll, Vector2f(0, 0), false);
            // This must be copied before Pop, which converts the event back to the coordinates of
            // the enclosing clip.
            const Vector2f inside = e.delta;
            GUIClip::Pop(clip, e);
            if (type == 6)
            {
                EXPECT_EQ(inside, Vector2f(8, 4));
                EXPECT_EQ(e.delta, Vector2f(8, 4));
            }
            else
                EXPECT_EQ(inside, Vector2f(4, 2));  // a drag's delta is scaled into local units
            GUIClip::End(clip, e);
            // After End both types have the original delta and position again, so the conversion
            // into local units loses nothing for code that reads the event later.
            EXPECT_EQ(e.delta, Vector2f(8, 4));
            EXPECT_EQ(e.mousePosition, Vector2f(100, 100));
        }
    }

    TEST_F(GUIClipTest, AMatrixWithZeroZScaleIsRefusedAndTheOldOneStays)
    {
        GUIEvent e = Event(2);
        GUIClip::Begin(clip, e);
        Matrix4x4f scale2;
        scale2.SetScale(Vector3f(2, 2, 1));
        GUIClip::SetMatrix(clip, e, scale2);
        Matrix4x4f flat;
        // A zero on the z axis makes the whole matrix singular, even though x and y are unscaled
        // and a flat GUI would look unchanged.
        flat.SetScale(Vector3f(1, 1, 0));
        GUIClip::SetMatrix(clip, e, flat);
        EXPECT_EQ(log.Count("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by "
                            "0 on Z-axis?"),
                  1);
        EXPECT_EQ(clip.guiMatrix.Get(0, 0), 2.0f);
        EXPECT_EQ(clip.guiMatrix.Get(2, 2), 1.0f);
        // The matrix and its inverse must stay a pair: 2 and 0.5 both belong to the earlier
        // matrix, so the refusal touched neither.
        EXPECT_EQ(clip.guiMatrixInverse.Get(0, 0), 0.5f);
    }

    TEST_F(GUIClipTest, UnbalancedStacksAreReportedAndTheOperationSkipped)
    {
        GUIEvent e = Event(7);
        // Pushed and never popped: reported, and the next Begin starts from the root.
        GUIClip::Begin(clip, e);
        Vector2f scroll(0, 0);
        GUIClip::Push(clip, e, Rectf(0, 0, 10, 10), scroll, Vector2f(0, 0), false);
        GUIClip::End(clip, e);
        EXPECT_EQ(log.Count("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"), 1);
        GUIClip::Begin(clip, e);
        // Only the root is left, so the clip that was pushed and not popped does not leak into the
        // next cycle.
        ASSERT_EQ(clip.entries.size(), 1u);
        EXPECT_EQ(clip.entries[0].screenRect, Rectf(-10000, -10000, 40000, 40000));

        // Popping the root is refused.
        GUIClip::Pop(clip, e);
        EXPECT_EQ(log.Count("Invalid GUIClip stack popping"), 1);
        EXPECT_EQ(clip.entries.size(), 1u);

        // After End nothing is left: a second End reports, a push is refused.
        GUIClip::End(clip, e);
        // The first End removes the root and is balanced. The second one finds an empty stack and
        // logs the single message counted below.
        GUIClip::End(clip, e);
        EXPECT_EQ(log.Count("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)"), 1);
        GUIClip::Push(clip, e, Rectf(0, 0, 10, 10), scroll, Vector2f(0, 0), false);
        EXPECT_EQ(log.Count("GUIClip pushing empty stack not allowed."), 1);
        EXPECT_TRUE(clip.entries.empty());

        // Used and ignored events end without the balance check.
        for (int type : {11, 12})
        {
            GUIEvent quiet = Event(2);
            GUIClip::Begin(clip, quiet);
            GUIClip::Push(clip, quiet, Rectf(0, 0, 10, 10), scroll, Vector2f(0, 0), false);
            // The type changes after the push, as when a control takes the event halfway through
            // its GUI code and the matching Pop is skipped.
            quiet.type = type;
            GUIClip::End(clip, quiet);
            // End stays quiet about the extra clip here, and EndAll guarantees an empty stack for
            // the next round.
            GUIClip::EndAll(clip);
            EXPECT_TRUE(clip.entries.empty());
        }
        // The count is still the 1 from the start of the test, so neither quiet event added a
        // message.
        EXPECT_EQ(log.Count("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)"), 1);
    }

    TEST_F(GUIClipTest, UnclipOfAnEmptyStackIsTheOrigin)
    {
        // With no entry to convert through, the result is (0, 0) and not the point that was passed
        // in.
        EXPECT_EQ(GUIClip::Unclip(clip, Vector2f(5, 6)), Vector2f(0, 0));
    }

    TEST_F(GUIClipTest, TheClipTextureRectMapsOntoTheMasksOpaqueBand)
    {
        texttest::ScopedDevice scoped;
        GUIClip::SetClipTextureRect(Rectf(0, 0, 100, 50), Matrix4x4f::identity);
        const Matrix4x4f& t = scoped.device.GetBuiltinParamValues().matrices[14];
        // The band runs from 1/16 to 15/16 and so is 0.875 wide. Divided by the rectangle's size
        // this gives 0.875 / 100 = 0.00875 across and 0.875 / 50 = 0.0175 down, each with an
        // offset of 1/16.
        EXPECT_FLOAT_EQ(t.Get(0, 0), 0.00875f);
        EXPECT_FLOAT_EQ(t.Get(1, 1), 0.0175f);
        EXPECT_FLOAT_EQ(t.Get(0, 3), 0.0625f);
        EXPECT_FLOAT_EQ(t.Get(1, 3), 0.0625f);
        // With scale 0 and offset 1, the z result is 1 whatever z goes in.
        EXPECT_EQ(t.Get(2, 2), 0.0f);
        EXPECT_EQ(t.Get(2, 3), 1.0f);
        // The rectangle's far corner lands on 15/16.
        EXPECT_FLOAT_EQ(t.Get(0, 0) * 100 + t.Get(0, 3), 0.9375f);

        // A negative height counts as empty too: dividing by -5 would have given a finite -0.175,
        // yet the y scale below is not finite either.
        const Matrix4x4f empty = GUIClip::CalculateClipTextureMatrix(Rectf(0, 0, 0, -5), Matrix4x4f::identity);
        EXPECT_FALSE(std::isfinite(empty.Get(0, 0)));  // infinite scale: nothing maps into the band
        EXPECT_FALSE(std::isfinite(empty.Get(1, 1)));
    }

    TEST_F(GUIClipTest, ARepaintInAScrollViewMapsTheScrolledLocalTopToTheClipsTopPixel)
    {
        texttest::ScopedDevice scoped;
        ScreenManagerHeadless screen;
        screen.UpdateOrientationAndSize(1, 200, 100);
        ScreenManager* saved = GetScreenManagerPtr();
        // The global pointer now refers to a local object, so it has to be put back before the
        // test returns. The checks in between use EXPECT, which does not leave the function early.
        SetScreenManager(&screen);

        GUIEvent e = Event(7);
        GUIClip::Begin(clip, e);
        Vector2f scroll(0, -30);  // scrolled down by 30
        GUIClip::Push(clip, e, Rectf(10, 20, 50, 40), scroll, Vector2f(0, 0), false);
        EXPECT_EQ(scoped.device.GetViewport(), (RectInt{0, 0, 200, 100}));
        const Matrix4x4f p = scoped.device.GetProjectionMatrix();
        // Repeats what the GPU does with the projection: rows 0 and 1 give -1 .. 1, which is then
        // scaled to 200 by 100 pixels. The y axis is flipped because +1 is the top of the screen
        // while pixel rows count downwards.
        auto pixel = [&](float x, float y) {
            const float nx = p.Get(0, 0) * x + p.Get(0, 1) * y + p.Get(0, 3);
            const float ny = p.Get(1, 0) * x + p.Get(1, 1) * y + p.Get(1, 3);
            return Vector2f((nx + 1) * 0.5f * 200, (1 - ny) * 0.5f * 100);
        };
        // Local y 30 with scroll -30 lands on the clip's top: 20 + 30 - 30 = 20.
        const Vector2f top = pixel(0, 30);
        EXPECT_NEAR(top.x, 10, 1e-3);
        EXPECT_NEAR(top.y, 20, 1e-3);
        // The opposite corner is 50 wide and 40 high from there: x is 10 + 50 = 60 and y is 20 +
        // 70 - 30 = 60.
        const Vector2f far = pixel(50, 70);
        EXPECT_NEAR(far.x, 60, 1e-3);
        EXPECT_NEAR(far.y, 60, 1e-3);
        // The mask covers the visible area (local y 30 .. 70).
        const Matrix4x4f& t = scoped.device.GetBuiltinParamValues().matrices[14];
        // The scale is 0.875 / 40 = 0.021875 and the offset 0.0625 - 30 * 0.021875 = -0.59375, so
        // the mask follows the scrolled content and not the clip's own origin.
        EXPECT_FLOAT_EQ(t.Get(1, 1) * 30 + t.Get(1, 3), 0.0625f);
        EXPECT_FLOAT_EQ(t.Get(1, 1) * 70 + t.Get(1, 3), 0.9375f);

        SetScreenManager(saved);
    }

    TEST_F(GUIClipTest, TheMaskIsAnOpaqueSquareWithATransparentBorder)
    {
        texttest::ScopedDevice scoped;
        // An earlier user may already have made the mask. Dropping the cached one makes the next
        // call create it under this test's device.
        ForgetGUIClipResources();
        Texture2D* mask = GetGUIClipTexture();
        ASSERT_NE(mask, nullptr);
        EXPECT_EQ(GetGUIClipTexture(), mask);  // made once
        EXPECT_EQ(mask->GetDataWidth(), 16);
        EXPECT_EQ(mask->GetDataHeight(), 16);
        EXPECT_EQ(mask->GetHideFlags(), 125);
        EXPECT_EQ(mask->GetFilterMode(), 0);
        EXPECT_EQ(mask->GetWrapMode(), 1);
        EXPECT_EQ(mask->GetName(), core::string("MorvaGUIClip"));
        ASSERT_NE(mask->GetPixelData(), nullptr);
        EXPECT_EQ(mask->GetPixelData()->GetFormat(), kTexFormatAlpha8);
        const uint8_t* pixels = mask->GetPixelData()->GetImageData(0);
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x)
            {
                // Texels 1 .. 14 of 16 are opaque, which is the same 1/16 .. 15/16 band the
                // clip-texture matrix maps onto. Changing the border or the size means changing
                // that matrix as well.
                const bool inside = x >= 1 && x <= 14 && y >= 1 && y <= 14;
                ASSERT_EQ(pixels[y * 16 + x], inside ? 255 : 0) << x << ", " << y;
            }
        DeleteObjectInternal(mask);
        // The cached pointer must go together with the texture, or the next caller would get a
        // deleted object.
        ForgetGUIClipResources();
    }
}

}  // namespace gui_clip_tests
