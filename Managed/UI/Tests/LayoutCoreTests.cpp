// The layout core: the layout element's override of the other elements' sizes, the resolver's
// priorities and sources, the root the rebuilder finds and queues, the order of the four
// passes, a group marked during the layout pass, and the vertical group's stacking.
#include "Managed/UI/Tests/LayoutTestSupport.h"

#include <algorithm>

#include "Managed/Api/Math/Geometry.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Layout/HorizontalOrVerticalLayoutGroup.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"

using namespace ui_test;
using MorvaEngine::RectOffset;
using MorvaEngine::Vector2;
using namespace MorvaEngine::UI;

namespace ui_test
{
    // A column that changes its own spacing from inside its first set pass.
    class SelfDirtyingColumn final : public VerticalLayoutGroup
    {
        QUORAX_CLASS(SelfDirtyingColumn, "", "SelfDirtyingColumn", VerticalLayoutGroup)

    public:
        void SetLayoutHorizontal() override
        {
            // The count goes up before the spacing changes, so the setter below runs in the first
            // pass and no later one. Without that guard each pass would change the spacing again
            // and ask for yet another rebuild.
            ++passes;
            if (passes == 1)
                set_spacing(get_spacing() + 1.0f);
            VerticalLayoutGroup::SetLayoutHorizontal();
        }
        // No constructor sets this. The tests count from zero, so they rely on a new object's
        // fields starting zeroed.
        int32_t passes;
    };
}

QUORAX_REGISTER_TYPE(ui_test::SelfDirtyingColumn, "Assembly-CSharp.dll");

namespace
{
    class LayoutCoreTest : public RectTreeTest
    {
    protected:
        // Minimum and preferred width are the same, so a test can ask for either and get one
        // number. Tests that read the trace pass an id, which is the digit in entries such as E3h;
        // the resolver tests leave it at 0.
        Ref<RecordingElement> Element(Ref<RectTransform> on, float width, int32_t priority = 0, int32_t id = 0)
        {
            Ref<RecordingElement> e = Add<RecordingElement>(on);
            e->minWidth = e->preferredWidth = width;
            e->priority = priority;
            e->id = id;
            return e;
        }
        Ref<RecordingGroup> Group(Ref<RectTransform> on, int32_t id)
        {
            Ref<RecordingGroup> g = Add<RecordingGroup>(on);
            g->id = id;
            return g;
        }
        // The rebuilds queued so far: each root's passes, run now.
        std::vector<std::string> RunFrame()
        {
            // Clearing on both sides keeps a frame's entries apart: nothing recorded earlier shows
            // in the result, and a test that reads Trace() directly after a forced rebuild finds
            // just that rebuild's entries.
            Trace().clear();
            Frame();
            std::vector<std::string> out = Trace();
            Trace().clear();
            return out;
        }
        // A plain function, so that its address can be handed to GetLayoutProperty as the property
        // to resolve.
        static float LayoutMinWidth(Ref<ILayoutElement> e) { return e->get_minWidth(); }
    };

    using Strings = std::vector<std::string>;
}

TEST_F(LayoutCoreTest, TheResolverTakesTheHighestPriorityThenTheLargestAndNamesItsSource)
{
    Ref<RectTransform> t = NewRect("Sized");
    Ref<RecordingElement> reporter = Element(t, 80);
    Ref<LayoutElement> element = Add<LayoutElement>(t);
    // The default priority of 1 puts a layout element above the reporter, which was added with 0.
    // That is what lets it override sizes other components report.
    EXPECT_EQ(element->get_layoutPriority(), 1);

    element->set_minWidth(50);
    Ref<ILayoutElement> source;
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(t, &LayoutMinWidth, 0.0f, source), 50);
    EXPECT_EQ(source.GetObject(), element.GetObject()) << "priority 1 beats the larger value";
    // A negative value means not set, whatever the priority. The resolver passes over this element
    // and falls back to the reporter's 80 at priority 0.
    element->set_minWidth(-1);
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(t, &LayoutMinWidth, 0.0f, source), 80);
    EXPECT_EQ(source.GetObject(), reporter.GetObject()) << "not set: the lower priority answers";

    // A disabled layout element takes no part.
    element->set_minWidth(50);
    // The 50 is set again first, so that disabling is the sole reason for the answer to go back to
    // 80.
    element->set_enabled(false);
    EXPECT_EQ(LayoutUtility::GetMinWidth(t), 80);

    // Equal priorities: the larger value, and its element is the source (the earlier on a tie).
    Ref<RectTransform> pair = NewRect("Pair");
    Element(pair, 30);
    Ref<RecordingElement> forty = Element(pair, 40);
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(pair, &LayoutMinWidth, 0.0f, source), 40);
    EXPECT_EQ(source.GetObject(), forty.GetObject());
    Ref<RectTransform> tie = NewRect("Tie");
    // Both elements report 40 at priority 0. The later one does not exceed the value already held,
    // so the source stays with the first; replacing on equality would name the second.
    Ref<RecordingElement> first = Element(tie, 40);
    Element(tie, 40);
    LayoutUtility::GetLayoutProperty(tie, &LayoutMinWidth, 0.0f, source);
    EXPECT_EQ(source.GetObject(), first.GetObject());

    // Nothing set: the default, no source; a null rect: 0, whatever the default.
    Ref<RectTransform> unset = NewRect("Unset");
    // The recording element reports -1 and a new layout element starts with -1 in its sizes, so
    // two components are asked and neither answers.
    Element(unset, -1);
    Add<LayoutElement>(unset);
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(unset, &LayoutMinWidth, 7.0f, source), 7.0f);
    // The source still held the element from the tie above before this call, so null here shows
    // that the resolver clears it when nothing answers.
    EXPECT_EQ(source.Get(), nullptr);
    // The six queries share one signature and can be called through a pointer. Each must turn the
    // unset -1 into 0, so that a negative size does not reach the layout arithmetic.
    for (float (*size)(Ref<RectTransform>) : { &LayoutUtility::GetMinWidth, &LayoutUtility::GetPreferredWidth, &LayoutUtility::GetFlexibleWidth,
                                              &LayoutUtility::GetMinHeight, &LayoutUtility::GetPreferredHeight, &LayoutUtility::GetFlexibleHeight })
    {
        EXPECT_EQ(size(unset), 0.0f);
        EXPECT_EQ(size(nullptr), 0.0f);
    }
    EXPECT_EQ(LayoutUtility::GetLayoutProperty(nullptr, &LayoutMinWidth, 7.0f, source), 0.0f);

    // The preferred size is never below the minimum.
    Ref<RectTransform> wide = NewRect("Wide");
    Ref<LayoutElement> sized = Add<LayoutElement>(wide);
    // Preferred is the larger of the two resolved values: max(100, 60) = 100. No height is set on
    // this object, so axis 1 below gives 0 and not the width's 100.
    sized->set_minWidth(100);
    sized->set_preferredWidth(60);
    EXPECT_EQ(LayoutUtility::GetPreferredWidth(wide), 100);
    EXPECT_EQ(LayoutUtility::GetPreferredSize(wide, 0), 100);
    EXPECT_EQ(LayoutUtility::GetMinSize(wide, 1), 0) << "axis 1 is the height";
}

TEST_F(LayoutCoreTest, TheMarkQueuesTheOutermostOfAnUnbrokenChainOfGroupsOnce)
{
    // Three nested groups above a leaf: the outermost is rebuilt, once, however often marked.
    Ref<RectTransform> a = NewRect("A"), b = NewRect("B", a), c = NewRect("C", b), leaf = NewRect("Leaf", c);
    Group(a, 1);
    Group(b, 2);
    Group(c, 3);
    // The search climbs from the leaf through C and B to A. All three marks end at A, and a root
    // already queued is not added again, so each group shows once per axis in the trace.
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    LayoutRebuilder::MarkLayoutForRebuild(b);
    EXPECT_EQ(RunFrame(), (Strings{ "G1h", "G2h", "G3h", "G1v", "G2v", "G3v" }));
    // The frame before emptied the queue. A rebuild stays queued for one frame and does not repeat
    // by itself.
    EXPECT_TRUE(RunFrame().empty());

    // B's group disabled: the chain from the leaf stops at C; B's own mark still climbs to A,
    // whose set pass skips B's subtree (a controller deeper down is its own root).
    b->GetComponent<RecordingGroup>()->set_enabled(false);
    // The climb goes from the leaf to C, then meets B without an enabled group and stops there,
    // although A above is enabled. C becomes the root, so neither G1 nor G2 appears.
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    EXPECT_EQ(RunFrame(), (Strings{ "G3h", "G3v" }));
    LayoutRebuilder::MarkLayoutForRebuild(b);
    EXPECT_EQ(RunFrame(), (Strings{ "G1h", "G1v" }));
    // A null mark must be harmless. The empty frame checked below also shows that it queued
    // nothing.
    LayoutRebuilder::MarkLayoutForRebuild(nullptr);

    // A lone element without a controller queues nothing.
    Ref<RectTransform> lone = NewRect("Lone");
    // The id 9 would leave E9h and E9v in the trace if the object were rebuilt, so the empty
    // frames below mean that no pass reached it.
    Element(lone, 10, 0, 9);
    LayoutRebuilder::MarkLayoutForRebuild(lone);
    EXPECT_TRUE(RunFrame().empty());
    Add<LayoutElement>(lone)->set_minWidth(5);  // marks itself: still no controller
    EXPECT_TRUE(RunFrame().empty());
}

TEST_F(LayoutCoreTest, InputsRunChildrenFirstAndSetsParentsFirstWithSelfControllersBeforeGroups)
{
    Ref<RectTransform> root = NewRect("Root"), child = NewRect("Child", root), grandchild = NewRect("Grandchild", child);
    Ref<RectTransform> bare = NewRect("Bare", root), underBare = NewRect("UnderBare", bare);
    Element(root, 1, 0, 1);
    // The trace still has S1h before G1h. The set pass therefore goes over an object's components
    // twice, self controllers first, so that the group lays out its children in a size that is
    // already final.
    Group(root, 1);  // before the self controller in component order
    Add<RecordingSelfController>(root)->id = 1;
    Element(child, 1, 0, 2);
    Group(child, 2);
    Element(grandchild, 1, 0, 3);
    // No element and no controller: the whole subtree is skipped in both passes.
    Element(underBare, 1, 0, 5);
    // UnderBare could take part by itself, but Bare above it has nothing to calculate or set. The
    // walk turns back at Bare, and no entry with a 5 appears.
    Group(underBare, 5);
    LayoutRebuilder::MarkLayoutForRebuild(root);
    // Inputs run from the grandchild up because a parent's size depends on its children's. Sets
    // run from the root down because a child is placed in the size its parent gave it. Both
    // horizontal passes end before the vertical ones begin, so heights can depend on final widths.
    EXPECT_EQ(RunFrame(), (Strings{ "E3h", "E2h", "E1h", "S1h", "G1h", "G2h", "E3v", "E2v", "E1v", "S1v", "G1v", "G2v" }));

    // A disabled element leaves the object out of the calculation, unless it carries a group:
    // then its children are still calculated.
    Ref<RectTransform> holder = NewRect("Holder"), inside = NewRect("Inside", holder);
    Ref<LayoutElement> off = Add<LayoutElement>(holder);
    off->set_enabled(false);
    Element(inside, 1, 0, 7);
    Ref<RecordingGroup> holderGroup = Group(holder, 6);
    LayoutRebuilder::MarkLayoutForRebuild(holder);
    EXPECT_EQ(RunFrame(), (Strings{ "E7h", "G6h", "E7v", "G6v" }));
    holderGroup->set_enabled(false);  // still a group on the object for the calculation
    // The rebuild takes the given rect as its root and needs no frame. The disabled group gets no
    // set pass, hence no G6 entries, while the child under it is still calculated.
    LayoutRebuilder::ForceRebuildLayoutImmediate(holder);
    EXPECT_EQ(Trace(), (Strings{ "E7h", "E7v" })) << "the forced rebuild runs at once";
}

// Changing a group while it is being laid out cannot queue a rebuild at once. The mark is put off
// through a coroutine, and the two clocks in this test, Frame() and CoroutineDriver::Frame(), are
// stepped separately to show each stage.
TEST_F(LayoutCoreTest, AGroupMarkedDuringTheLayoutPassRebuildsInTheNextFrame)
{
    Ref<RectTransform> root = NewRect("Column");
    Place(root, Vector2(0, 0), Vector2(0, 0), Vector2(100, 300));
    Ref<SelfDirtyingColumn> column = Add<SelfDirtyingColumn>(root);
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Frame();
    EXPECT_EQ(column->passes, 1);
    EXPECT_EQ(column->get_spacing(), 1.0f);
    EXPECT_EQ(CoroutineDriver::Running(), 1) << "the mark waits in a coroutine of the group";
    // This frame runs the layout pass without stepping the coroutine. The mark has not happened
    // yet, so there is nothing to rebuild and the count stays at 1.
    Frame();
    EXPECT_EQ(column->passes, 1) << "not in this frame's pass";
    // Stepping the coroutine makes the delayed mark; the next Frame() then runs the rebuild. The
    // second pass leaves the spacing alone, so no further coroutine is started and the running
    // count drops to 0.
    CoroutineDriver::Frame(0.02f);
    Frame();
    EXPECT_EQ(column->passes, 2);
    EXPECT_EQ(CoroutineDriver::Running(), 0);
}

TEST_F(LayoutCoreTest, TheWaitingMarkIsAnIteratorThatCanBeDisposedButNotReset)
{
    // Static because the hook is a lambda without captures and can reach no local of the test.
    static Ref<System::Collections::IEnumerator> s_Started;
    // The hook takes the routine instead of running it, so that the test can drive the iterator by
    // hand.
    fake_engine::CoroutineHooks::SetStart([](QuoraxObject*, QuoraxObject* routine) -> QuoraxObject* {
        s_Started = Cast<System::Collections::IEnumerator>(Ref<System::Object>::FromObject(routine));
        return nullptr;
    });
    Ref<RectTransform> root = NewRect("Column");
    Add<SelfDirtyingColumn>(root);
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Frame();
    ASSERT_TRUE(s_Started.Get() != nullptr);
    // The test keeps its own reference and clears the static one, which would otherwise hold the
    // object after the test has ended.
    Ref<System::Collections::IEnumerator> routine = s_Started;
    s_Started = nullptr;
    EXPECT_THROW(
        {
            try { routine->Reset(); }
            catch (const QuoraxExceptionWrapper& w)
            {
                // The wrapper is the C++ type of managed exceptions in general, so the managed
                // type is checked here. Throwing again lets EXPECT_THROW see the exception as
                // well.
                EXPECT_TRUE(As<System::NotSupportedException>(w.Exception()).Get() != nullptr);
                throw;
            }
        },
        QuoraxExceptionWrapper);
    Cast<System::IDisposable>(routine)->Dispose();
    EXPECT_FALSE(routine->MoveNext()) << "disposed: the mark never happens";
    EXPECT_TRUE(RunFrame().empty());
}

TEST_F(LayoutCoreTest, RebuildersAreTheirRootsHashAndGoBackToThePool)
{
    Ref<RectTransform> root = NewRect("Root");
    Group(root, 1);
    Ref<RectTransform> other = NewRect("Other");
    Group(other, 2);
    LayoutRebuilder::MarkLayoutForRebuild(root);
    LayoutRebuilder::MarkLayoutForRebuild(other);
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Strings both = RunFrame();
    // Sorted because the test makes no demand on which root goes first. The repeated mark of the
    // first root must not add a second G1h or G1v.
    std::sort(both.begin(), both.end());
    EXPECT_EQ(both, (Strings{ "G1h", "G1v", "G2h", "G2v" })) << "two roots, two rebuilds";

    // The engine asks for driven values again: the root is marked.
    MorvaEngine::RectTransform::SendReapplyDrivenProperties(root);
    EXPECT_EQ(RunFrame(), (Strings{ "G1h", "G1v" }));

    // A root destroyed while queued is dropped by the registry.
    LayoutRebuilder::MarkLayoutForRebuild(other);
    Engine().Destroy(other);  // the fake keeps a destroyed object's components alive: the root itself goes
    EXPECT_TRUE(RunFrame().empty());
}

TEST_F(LayoutCoreTest, LayoutElementSettersMarkOnlyARealChangeOfAnActiveElement)
{
    Ref<RectTransform> root = NewRect("Root"), child = NewRect("Child", root);
    Group(root, 1);
    Ref<LayoutElement> element = Add<LayoutElement>(child);
    EXPECT_FALSE(element->get_ignoreLayout());
    // The value -1 is what the resolver reads as not set, so a newly added layout element
    // overrides no size.
    for (float value : { element->get_minWidth(), element->get_minHeight(), element->get_preferredWidth(), element->get_preferredHeight(),
                         element->get_flexibleWidth(), element->get_flexibleHeight() })
        EXPECT_EQ(value, -1.0f);

    using Setter = void (LayoutElement::*)(float);
    // Each setter starts from -1. The first call with 12 is a change and queues the parent group;
    // the second finds 12 already stored and must queue nothing, or writing the same value every
    // frame would rebuild every frame.
    for (Setter set : { &LayoutElement::set_minWidth, &LayoutElement::set_minHeight, &LayoutElement::set_preferredWidth,
                        &LayoutElement::set_preferredHeight, &LayoutElement::set_flexibleWidth, &LayoutElement::set_flexibleHeight })
    {
        ((*element).*set)(12.0f);
        EXPECT_EQ(RunFrame(), (Strings{ "G1h", "G1v" }));
        ((*element).*set)(12.0f);
        EXPECT_TRUE(RunFrame().empty()) << "the same value";
    }
    element->set_ignoreLayout(true);
    EXPECT_EQ(RunFrame(), (Strings{ "G1h", "G1v" }));
    for (const char* message : { "OnEnable", "OnDisable", "OnTransformParentChanged", "OnBeforeTransformParentChanged", "OnDidApplyAnimationProperties" })
    {
        SendEngineMessage(element, message);
        EXPECT_EQ(RunFrame(), (Strings{ "G1h", "G1v" })) << message;
    }
    element->set_enabled(false);
    // The setter still stores the value while the element is disabled, as the 99 below shows. Just
    // the mark is left out, and the one frame below covers the disabling and the setter together.
    element->set_minWidth(99);
    EXPECT_TRUE(RunFrame().empty()) << "an inactive element marks nothing";
    EXPECT_EQ(element->get_minWidth(), 99);
}

TEST_F(LayoutCoreTest, TheColumnStacksFromTheTopInsideItsPadding)
{
    Ref<RectTransform> root = NewRect("Column");
    Place(root, Vector2(0, 0), Vector2(0, 0), Vector2(200, 500));
    Ref<VerticalLayoutGroup> column = Add<VerticalLayoutGroup>(root);
    EXPECT_EQ(column->get_spacing(), 0.0f);
    EXPECT_TRUE(column->get_childForceExpandWidth() && column->get_childForceExpandHeight());
    EXPECT_TRUE(column->get_childControlWidth() && column->get_childControlHeight());
    column->set_spacing(10);
    // Otherwise the rows would share the spare height: 500 - 330 = 170, about 56.7 more for each,
    // and they would not stay at 100.
    column->set_childForceExpandHeight(false);
    // The setters below write to the object the group returned, and the layout reads the new
    // insets from it without the padding being set again.
    Ref<RectOffset> padding = column->get_padding();
    padding->set_left(5);
    padding->set_right(5);
    padding->set_top(5);
    padding->set_bottom(5);
    std::vector<Ref<RectTransform>> children;
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<RectTransform> child = NewRect("Row", root);
        Place(child, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0));
        Ref<LayoutElement> sizes = Add<LayoutElement>(child);
        sizes->set_minHeight(100);
        sizes->set_preferredHeight(100);
        children.push_back(child);
    }
    LayoutRebuilder::MarkLayoutForRebuild(root);
    Frame();
    // The first row starts at the padding, 5. Each next one starts a row and a gap lower: 5 + 100
    // + 10 = 115, then 115 + 100 + 10 = 225.
    const float tops[] = { 5, 115, 225 };
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<RectTransform> child = children[(size_t)i];
        const float height = child->get_sizeDelta().y;
        // The anchored position goes up from the parent's top edge to the pivot, so it is negative
        // for a row inside. With a pivot of 0.5 the first row is at -55, and 55 - 0.5 x 100 = 5.
        const float top = -child->get_anchoredPosition().y - (1.0f - child->get_pivot().y) * height;
        EXPECT_FLOAT_EQ(top, tops[i]) << i;
        EXPECT_FLOAT_EQ(height, 100) << i;
        EXPECT_FLOAT_EQ(child->get_sizeDelta().x, 190) << "the padded width";
    }
    // Three rows of 100, two gaps of 10 and the padding of 5 + 5 make 330. There is no gap after
    // the last row.
    EXPECT_FLOAT_EQ(column->get_minHeight(), 330);
    EXPECT_FLOAT_EQ(column->get_preferredHeight(), 330);
    EXPECT_EQ(column->get_layoutPriority(), 0);
}

TEST_F(LayoutCoreTest, SteadyRebuildsAllocateNoManagedMemory)
{
    Ref<RectTransform> root = NewRect("Column");
    Place(root, Vector2(0, 0), Vector2(0, 0), Vector2(200, 2000));
    Ref<VerticalLayoutGroup> column = Add<VerticalLayoutGroup>(root);
    column->set_spacing(2);
    for (int32_t i = 0; i < 3; ++i)
    {
        Ref<RectTransform> inner = NewRect("Inner", root);
        Place(inner, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0));
        Add<VerticalLayoutGroup>(inner)->set_childForceExpandHeight(false);
        for (int32_t j = 0; j < 10; ++j)
        {
            Ref<RectTransform> leaf = NewRect("Leaf", inner);
            Place(leaf, Vector2(0, 0), Vector2(0, 0), Vector2(0, 0));
            Ref<LayoutElement> sizes = Add<LayoutElement>(leaf);
            sizes->set_minHeight(10);
            sizes->set_preferredWidth(80);
        }
    }
    // A leaf two levels down, so that the mark has to climb through the inner group to the column
    // each time. Both ways into a rebuild are measured: queued through the frame and forced at
    // once.
    Ref<RectTransform> leaf = As<RectTransform>(root->GetChild(1)->GetChild(4));
    auto rebuildTwice = [&] {
        LayoutRebuilder::MarkLayoutForRebuild(leaf);
        Frame();
        LayoutRebuilder::ForceRebuildLayoutImmediate(root);
    };
    // The first rounds may allocate while buffers and pools grow. Measuring starts after three of
    // them, and the ten rebuilds that follow must not add a byte.
    for (int32_t warm = 0; warm < 3; ++warm)
        rebuildTwice();
    const uint64_t before = QuoraxGCGetAllocatedBytes();
    for (int32_t frame = 0; frame < 5; ++frame)
        rebuildTwice();
    EXPECT_EQ(QuoraxGCGetAllocatedBytes() - before, 0u);
    // A rebuild that did nothing would also allocate nothing. The leaf's height of 10, which comes
    // from its minimum, shows that the passes really placed it.
    EXPECT_FLOAT_EQ(leaf->get_sizeDelta().y, 10.0f) << "laid out all the same";
}
