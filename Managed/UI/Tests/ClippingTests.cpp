// Rectangle intersection, the compound rectangle of nested rect masks, and the clipper
// registry's set.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Core/RectMask2D.h"

namespace clipping_tests
{

using namespace ui_test;
using MorvaEngine::Rect;
using MorvaEngine::UI::ClipperRegistry;
using MorvaEngine::UI::Clipping;
using MorvaEngine::UI::RectMask2D;

namespace
{
    ::testing::AssertionResult SameRect(Rect actual, Rect expected)
    {
        // The four numbers are compared with ==, without a tolerance. That works because the tests
        // use small whole numbers, which floating point holds exactly.
        if (actual.get_x() == expected.get_x() && actual.get_y() == expected.get_y() && actual.get_width() == expected.get_width() &&
            actual.get_height() == expected.get_height())
            return ::testing::AssertionSuccess();
        // The message carries only the actual rectangle; the expected one has to be read from the
        // failing line.
        return ::testing::AssertionFailure() << "(" << actual.get_x() << ", " << actual.get_y() << ", " << actual.get_width() << ", "
                                             << actual.get_height() << ")";
    }

    class ClippingTest : public FoundationTest
    {
    protected:
        void SetUp() override
        {
            // The base set-up comes first because the next lines already create objects in the
            // engine.
            FoundationTest::SetUp();
            canvasGo = Engine().CreateGameObject("Canvas");
            Engine().AddComponent(canvasGo, ClassOf<MorvaEngine::Canvas>());
            masks = New<Clipping::MaskList>();
        }
        // A rect mask on a new child of parent, with that rectangle.
        Ref<RectMask2D> Mask(Ref<GameObject> parent, Rect rect)
        {
            // The parent decides whether the mask has a canvas above it: canvasGo or one of its
            // descendants gives it one, a loose object does not.
            Ref<GameObject> go = Engine().CreateGameObject("Mask", parent);
            Ref<RectTransform> t = Cast<RectTransform>(Engine().AddComponent(go, ClassOf<RectTransform>()));
            SetRect(t, rect);
            Ref<RectMask2D> mask = Cast<RectMask2D>(AddScript(go, ClassOf<RectMask2D>()));
            // Each mask made here joins the list, so the compound rectangle covers all masks made
            // since the last Clear.
            masks->Add(mask);
            return mask;
        }
        Ref<GameObject> canvasGo;
        Ref<Clipping::MaskList> masks;
    };
}

TEST(ClippingRects, RectIntersect)
{
    struct Case
    {
        Rect a, b, expected;
    };
    // In the first row x runs from max(0, 5) = 5 to min(10, 15) = 10, so the width is 5. On a
    // shared edge both bounds are 10: the width is 0, but the position and the height 10 are kept,
    // unlike the all-zero result for disjoint rectangles.
    const Case cases[] = {
        { Rect(0, 0, 10, 10), Rect(5, 5, 10, 10), Rect(5, 5, 5, 5) },
        { Rect(0, 0, 10, 10), Rect(20, 20, 5, 5), Rect(0, 0, 0, 0) },     // disjoint
        { Rect(0, 0, 10, 10), Rect(10, 0, 10, 10), Rect(10, 0, 0, 10) },  // a shared edge
        { Rect(0, 0, 10, 10), Rect(2, 2, 3, 3), Rect(2, 2, 3, 3) },       // inside
    };
    for (const Case& c : cases)
    {
        EXPECT_TRUE(SameRect(Clipping::RectIntersect(c.a, c.b), c.expected));
        // The swapped call shows that the order of the arguments does not matter.
        EXPECT_TRUE(SameRect(Clipping::RectIntersect(c.b, c.a), c.expected));
    }
}

TEST_F(ClippingTest, CompoundRectangleOfTheMasks)
{
    // It starts as true so that the false below proves the call wrote it, even for an empty list.
    bool valid = true;
    EXPECT_TRUE(SameRect(Clipping::FindCullAndClipWorldRect(masks, valid), Rect()));
    EXPECT_FALSE(valid);

    Ref<RectMask2D> outer = Mask(canvasGo, Rect(0, 0, 100, 50));
    EXPECT_TRUE(SameRect(outer->get_canvasRect(), Rect(0, 0, 100, 50)));
    EXPECT_TRUE(SameRect(Clipping::FindCullAndClipWorldRect(masks, valid), Rect(0, 0, 100, 50)));
    EXPECT_TRUE(valid);

    // This mask spans 40 to 140 across and 10 to 110 up. Cut by the outer 0 to 100 and 0 to 50,
    // that leaves 40 to 100 and 10 to 50, a size of 60 by 40.
    Mask(outer->get_gameObject(), Rect(40, 10, 100, 100));
    EXPECT_TRUE(SameRect(Clipping::FindCullAndClipWorldRect(masks, valid), Rect(40, 10, 60, 40)));
    EXPECT_TRUE(valid);

    Mask(outer->get_gameObject(), Rect(200, 200, 10, 10));  // overlaps neither
    EXPECT_TRUE(SameRect(Clipping::FindCullAndClipWorldRect(masks, valid), Rect()));
    EXPECT_FALSE(valid);

    // Only the list is emptied; the earlier mask objects stay under the canvas but no longer
    // count.
    masks->Clear();
    Mask(canvasGo, Rect(5, 5, 0, 20));  // zero width
    // The previous call left this false, so it is set again to make the next false meaningful.
    valid = true;
    // An area without width counts as none: the answer is the zero rectangle, not (5, 5, 0, 20).
    EXPECT_TRUE(SameRect(Clipping::FindCullAndClipWorldRect(masks, valid), Rect()));
    EXPECT_FALSE(valid);

    // Without a canvas above, a mask's rectangle is the zero one.
    Ref<GameObject> loose = Engine().CreateGameObject("Loose");
    Ref<RectMask2D> lone = Mask(loose, Rect(1, 1, 5, 5));
    EXPECT_TRUE(SameRect(lone->get_canvasRect(), Rect()));
}

TEST_F(ClippingTest, EnabledMasksAreClippersAndEachClipperIsCalledOnce)
{
    Ref<TraceClipper> clipper = New<TraceClipper>();
    ClipperRegistry::Register(Ref<IClipper>(clipper));
    ClipperRegistry::Register(Ref<IClipper>(clipper));
    // A null registration must neither break Cull nor add a second trace entry.
    ClipperRegistry::Register(nullptr);
    ClipperRegistry::get_instance()->Cull();
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "K" }));
    ClipperRegistry::Unregister(Ref<IClipper>(clipper));
    ClipperRegistry::Unregister(Ref<IClipper>(clipper));  // absent: nothing
    // The K of the first Cull is still in the trace and would hide whether the second one called
    // anything.
    Trace().clear();
    ClipperRegistry::get_instance()->Cull();
    EXPECT_TRUE(Trace().empty());

    // A rect mask is in the set from its enable to its disable.
    Ref<RectMask2D> mask = Mask(canvasGo, Rect(0, 0, 10, 10));
    // The set is private, so it is read by reflection, afresh on each call, which lets one lambda
    // answer both before and after the disable.
    auto registered = [&] {
        Ref<System::Object> set = api_test::GetField(Ref<System::Object>(ClipperRegistry::get_instance()), TypeOf<ClipperRegistry>(), "m_Clippers");
        return Cast<MorvaEngine::UI::IndexedSet<Ref<IClipper>>>(set)->Contains(Ref<IClipper>(mask));
    };
    SendEngineMessage(mask, "OnEnable");
    EXPECT_TRUE(registered());
    SendEngineMessage(mask, "OnDisable");
    EXPECT_FALSE(registered());
}

}  // namespace clipping_tests
