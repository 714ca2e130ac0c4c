// Rect clipping of maskable graphics: the clip rectangle they take from their rect masks, their
// culling against it, and the clip parent they find and leave.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/MaskUtilities.h"
#include "Managed/UI/Core/RectMask2D.h"
#include "Managed/UI/Widgets/Image.h"

namespace rect_clipping_tests
{

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Rect;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::RectMask2D;

namespace
{
    constexpr const char* kRootCanvas = "MorvaEngine.Canvas::get_rootCanvas()";
    constexpr const char* kOverrideSorting = "MorvaEngine.Canvas::get_overrideSorting()";

    class RectClippingTest : public FoundationTest
    {
    protected:
        void SetUp() override
        {
            FoundationTest::SetUp();
            canvasGo = Engine().CreateGameObject("Canvas");
            Ref<MorvaEngine::Canvas> canvas = Cast<MorvaEngine::Canvas>(Engine().AddComponent(canvasGo, ClassOf<MorvaEngine::Canvas>()));
            Recorder().SetObjectResult(kRootCanvas, canvas.GetObject());
            Recorder().SetResult(kOverrideSorting, false);
            masks = New<MorvaEngine::UI::Clipping::MaskList>();
        }
        // The clipper registry outlives the test's objects: its masks leave it.
        void TearDown() override
        {
            for (int32_t i = 0; i < masks->get_Count(); ++i)
                MorvaEngine::UI::ClipperRegistry::Unregister(Ref<MorvaEngine::UI::IClipper>(masks->get_Item(i)));
            masks = nullptr;
            FoundationTest::TearDown();
        }
        Ref<GameObject> NewObject(const char* name, Ref<GameObject> parent, Rect rect)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name, parent);
            SetRect(Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>())), rect);
            return go;
        }
        Ref<RectMask2D> NewMask(Ref<GameObject> parent, Rect rect)
        {
            Ref<RectMask2D> mask = Cast<RectMask2D>(AddScript(NewObject("Mask", parent, rect), ClassOf<RectMask2D>()));
            SendEngineMessage(mask, "OnEnable");
            masks->Add(mask);
            return mask;
        }
        // An image, enabled (so it looks for its clip parent).
        Ref<Image> NewImage(Ref<GameObject> parent, Rect rect)
        {
            Ref<GameObject> go = NewObject("Image", parent, rect);
            Engine().AddComponent(go, ClassOf<CanvasRenderer>());
            Ref<Image> image = Cast<Image>(AddScript(go, ClassOf<Image>()));
            SendEngineMessage(image, "OnEnable");
            return image;
        }
        static const fake_engine::ForwarderState::CanvasRendererState& StateOf(Ref<Image> image)
        {
            return fake_engine::CanvasRendererOf(image->get_canvasRenderer().GetObject());
        }
        static ::testing::AssertionResult ClippedTo(Ref<Image> image, Rect expected)
        {
            const auto& r = StateOf(image);
            if (!r.rectClipping)
                return ::testing::AssertionFailure() << "no rect clipping";
            if (r.clipRect[0] != expected.get_x() || r.clipRect[1] != expected.get_y() || r.clipRect[2] != expected.get_width() ||
                r.clipRect[3] != expected.get_height())
                return ::testing::AssertionFailure() << "(" << r.clipRect[0] << ", " << r.clipRect[1] << ", " << r.clipRect[2] << ", "
                                                     << r.clipRect[3] << ")";
            return ::testing::AssertionSuccess();
        }
        Ref<GameObject> canvasGo;
        // Static storage, where the collector looks (a fixture lives in C++ memory): the list
        // must survive until TearDown takes its masks out of the registry.
        static inline Ref<MorvaEngine::UI::Clipping::MaskList> masks;
    };
}

TEST_F(RectClippingTest, NestedMasksClipToTheirOverlapAndDisjointOnesCullEverything)
{
    Ref<RectMask2D> outer = NewMask(canvasGo, Rect(0, 0, 100, 100));
    Ref<RectMask2D> inner = NewMask(outer->get_gameObject(), Rect(50, 50, 100, 100));
    Ref<Image> image = NewImage(inner->get_gameObject(), Rect(60, 60, 10, 10));
    Frame();
    EXPECT_TRUE(ClippedTo(image, Rect(50, 50, 50, 50)));
    EXPECT_FALSE(StateOf(image).cull);

    // A third mask moved out of the outer one: nothing is left of the rectangle.
    Ref<RectMask2D> apart = NewMask(outer->get_gameObject(), Rect(0, 0, 10, 10));
    Ref<Image> a = NewImage(apart->get_gameObject(), Rect(0, 0, 5, 5)), b = NewImage(apart->get_gameObject(), Rect(200, 200, 5, 5));
    Frame();
    ASSERT_TRUE(ClippedTo(a, Rect(0, 0, 10, 10)) && ClippedTo(b, Rect(0, 0, 10, 10)));
    ASSERT_FALSE(StateOf(a).cull);
    SetRect(apart->get_rectTransform(), Rect(200, 200, 10, 10));
    const size_t off = Recorder().Count("MorvaEngine.CanvasRenderer::DisableRectClipping()");
    Frame();
    EXPECT_EQ(Recorder().Count("MorvaEngine.CanvasRenderer::DisableRectClipping()"), off + 2);
    for (Ref<Image> target : { a, b })
    {
        EXPECT_FALSE(StateOf(target).rectClipping);
        EXPECT_TRUE(StateOf(target).cull);
    }
    EXPECT_TRUE(ClippedTo(image, Rect(50, 50, 50, 50))) << "the other mask's targets keep theirs";
}

TEST_F(RectClippingTest, ARectangleThatOnlyTouchesTheEdgeIsCulled)
{
    Ref<RectMask2D> mask = NewMask(canvasGo, Rect(0, 0, 100, 100));
    Ref<Image> touching = NewImage(mask->get_gameObject(), Rect(100, 0, 20, 20));
    Ref<Image> inside = NewImage(mask->get_gameObject(), Rect(99, 0, 20, 20));
    Frame();
    EXPECT_TRUE(StateOf(touching).cull);
    EXPECT_FALSE(StateOf(inside).cull);
}

TEST_F(RectClippingTest, OnlyAMovedGraphicIsCulledAgainUnderAnUnchangedMask)
{
    Ref<RectMask2D> mask = NewMask(canvasGo, Rect(0, 0, 100, 100));
    Ref<Image> moved = NewImage(mask->get_gameObject(), Rect(10, 10, 10, 10));
    Ref<Image> still = NewImage(mask->get_gameObject(), Rect(20, 20, 10, 10));
    Frame();
    ASSERT_FALSE(StateOf(moved).cull);
    // Both leave the rectangle; only the one whose renderer moved is looked at again.
    SetRect(moved->get_rectTransform(), Rect(300, 300, 10, 10));
    SetRect(still->get_rectTransform(), Rect(300, 300, 10, 10));
    fake_engine::SetCanvasHasMoved(moved->get_canvasRenderer().GetObject(), true);
    Frame();
    EXPECT_TRUE(StateOf(moved).cull);
    EXPECT_FALSE(StateOf(still).cull);
}

TEST_F(RectClippingTest, AGraphicThatLeavesItsMaskIsNoLongerClippedOrCulled)
{
    Ref<RectMask2D> mask = NewMask(canvasGo, Rect(0, 0, 100, 100));
    auto outside = [&] { return NewImage(mask->get_gameObject(), Rect(500, 500, 10, 10)); };
    Ref<Image> disabled = outside(), moved = outside(), orphaned = outside();
    Frame();
    for (Ref<Image> image : { disabled, moved, orphaned })
        ASSERT_TRUE(StateOf(image).cull && StateOf(image).rectClipping);

    disabled->set_enabled(false);
    SendEngineMessage(disabled, "OnDisable");
    Engine().SetParent(moved->get_gameObject(), canvasGo);
    SendEngineMessage(moved, "OnTransformParentChanged");
    for (Ref<Image> image : { disabled, moved })
        EXPECT_FALSE(StateOf(image).cull || StateOf(image).rectClipping);
    EXPECT_TRUE(StateOf(orphaned).cull);

    mask->set_enabled(false);
    SendEngineMessage(mask, "OnDisable");
    EXPECT_FALSE(StateOf(orphaned).cull || StateOf(orphaned).rectClipping);
}

TEST_F(RectClippingTest, TheClipParentSkipsItsOwnObjectAndStopsAtASortingCanvas)
{
    Ref<RectMask2D> mask = NewMask(canvasGo, Rect(0, 0, 100, 100));
    Ref<Image> own = NewImage(mask->get_gameObject(), Rect(500, 500, 10, 10));
    Ref<RectMask2D> onItself = Cast<RectMask2D>(AddScript(own->get_gameObject(), ClassOf<RectMask2D>()));
    SendEngineMessage(onItself, "OnEnable");
    masks->Add(onItself);
    EXPECT_EQ(MorvaEngine::UI::MaskUtilities::GetRectMaskForClippable(Ref<MorvaEngine::UI::IClippable>(own)).Get(), mask.Get());

    Ref<GameObject> nested = NewObject("Nested", mask->get_gameObject(), Rect(0, 0, 100, 100));
    Engine().AddComponent(nested, ClassOf<MorvaEngine::Canvas>());
    Ref<Image> below = NewImage(nested, Rect(500, 500, 10, 10));
    Recorder().SetResult(kOverrideSorting, true);
    EXPECT_EQ(MorvaEngine::UI::MaskUtilities::GetRectMaskForClippable(Ref<MorvaEngine::UI::IClippable>(below)).Get(), nullptr);
    EXPECT_EQ(MorvaEngine::UI::MaskUtilities::GetRectMaskForClippable(Ref<MorvaEngine::UI::IClippable>(own)).Get(), mask.Get()) << "the root canvas is above the mask";
}

TEST_F(RectClippingTest, AMaskWithoutACanvasAboveItClipsEverythingOff)
{
    Ref<GameObject> loose = Engine().CreateGameObject("Loose");
    Ref<RectMask2D> mask = NewMask(loose, Rect(0, 0, 100, 100));
    Ref<Image> image = NewImage(mask->get_gameObject(), Rect(10, 10, 10, 10));
    // The rectangle is the zero one from the start, so only a renderer that moved (as a new
    // one has) is culled against it.
    fake_engine::SetCanvasHasMoved(image->get_canvasRenderer().GetObject(), true);
    const size_t off = Recorder().Count("MorvaEngine.CanvasRenderer::DisableRectClipping()");
    Frame();
    EXPECT_EQ(Recorder().Count("MorvaEngine.CanvasRenderer::DisableRectClipping()"), off + 1);
    EXPECT_FALSE(StateOf(image).rectClipping);
    EXPECT_TRUE(StateOf(image).cull);
}

}  // namespace rect_clipping_tests
