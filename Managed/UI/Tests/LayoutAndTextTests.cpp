// The layout rebuilder's mark and pass, the aspect ratio and content size fitters, the canvas
// scaler, font data and the font update tracker, and the mesh effect base's finished-mesh form.
#include "Managed/UI/Tests/LayoutTestSupport.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"

#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Core/BaseMeshEffect.h"
#include "Managed/UI/Layout/CanvasScaler.h"
#include "Managed/UI/Layout/LayoutFitters.h"
#include "Managed/UI/Layout/LayoutRebuilder.h"
#include "Managed/UI/Utility/ObjectPool.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/AnimationTriggers.h"
#include "Managed/UI/Widgets/FontData.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

using namespace ui_test;
using fake_engine::Recorder;
using MorvaEngine::Canvas;
using MorvaEngine::Font;
using MorvaEngine::Mesh;
using MorvaEngine::Rect;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using namespace MorvaEngine::UI;

namespace ui_test
{
    // Doubles every vertex's x; throws when told to (after editing).
    class DoubleEffect final : public BaseMeshEffect
    {
        QUORAX_CLASS(DoubleEffect, "", "DoubleEffect", BaseMeshEffect)

    public:
        using BaseMeshEffect::ModifyMesh;
        // Declaring this overload hides the base's overload that takes a mesh; the using
        // declaration above brings it back, and the finished-mesh test calls it on this class.
        // Each vertex is read into a local copy, so the edit takes effect only through
        // SetUIVertex.
        void ModifyMesh(Ref<VertexHelper> vh) override
        {
            for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
            {
                UIVertex v{};
                vh->PopulateUIVertex(v, i);
                v.position.x *= 2;
                vh->SetUIVertex(v, i);
            }
            // Thrown after the loop, when the helper is already filled and edited, so the caller
            // has lists to give back at the moment of failure.
            if (raises)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("effect failed")));
        }
        bool raises;
    };
}

QUORAX_REGISTER_TYPE(ui_test::DoubleEffect, "Assembly-CSharp.dll");

namespace
{
    class LayoutTest : public RectTreeTest
    {
    protected:
        static Vector2 SizeDelta(Ref<RectTransform> t) { return t->get_sizeDelta(); }
    };
}

TEST_F(LayoutTest, TheMarkQueuesOneRebuilderForTheOutermostGroup)
{
    Ref<RectTransform> outer = NewRect("Outer"), inner = NewRect("Inner", outer), leaf = NewRect("Leaf", inner);
    Add<RecordingGroup>(outer)->id = 1;
    Add<RecordingGroup>(inner)->id = 2;
    Add<RecordingElement>(outer)->id = 1;
    Add<RecordingElement>(inner)->id = 2;
    Add<RecordingElement>(leaf)->id = 3;
    // Both marks lead up to the same outermost group, Outer, and the second one must not queue it
    // again. In the trace, E is an element's input and G a group's layout, followed by the id and
    // the axis. The horizontal axis is finished before the vertical one starts, so vertical sizes
    // can depend on final widths.
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    LayoutRebuilder::MarkLayoutForRebuild(inner);
    Frame();
    // One rebuild of the outer root: inputs bottom-up, then the groups top-down.
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "E3h", "E2h", "E1h", "G1h", "G2h", "E3v", "E2v", "E1v", "G1v", "G2v" }));
    Trace().clear();
    Frame();
    EXPECT_TRUE(Trace().empty()) << "once per frame";

    // A lone element without layout components queues nothing; a disabled group is no group.
    Ref<RectTransform> lone = NewRect("Lone");
    LayoutRebuilder::MarkLayoutForRebuild(lone);
    // With Outer's group disabled, the search from the leaf ends at Inner. Outer's element is
    // still enabled, but it now lies above the root, so E1 and G1 are missing from the trace.
    outer->GetComponent<RecordingGroup>()->set_enabled(false);
    LayoutRebuilder::MarkLayoutForRebuild(leaf);
    Frame();
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "E3h", "E2h", "G2h", "E3v", "E2v", "G2v" }));
}

TEST_F(LayoutTest, LayoutUtilityTakesTheHighestPriorityThenTheLargest)
{
    Ref<RectTransform> t = NewRect("Sized");
    Ref<RecordingElement> a = Add<RecordingElement>(t), b = Add<RecordingElement>(t);
    // Both components sit on one object with equal priority, so the larger preferred width wins,
    // 70 over 40. The minimum of -1 means that b reports none, which leaves a's 10.
    a->preferredWidth = 40, b->preferredWidth = 70, a->minWidth = 10, b->minWidth = -1;
    EXPECT_EQ(LayoutUtility::GetPreferredSize(t, 0), 70);
    EXPECT_EQ(LayoutUtility::GetMinSize(t, 0), 10);
    // Priority goes before size: a's 40 now beats b's 70. With a's preferred width at 5, the
    // result is the larger of the minimum 10 and 5, so 10.
    a->priority = 1;
    EXPECT_EQ(LayoutUtility::GetPreferredSize(t, 0), 40);
    a->preferredWidth = 5;  // below the min: the min wins
    EXPECT_EQ(LayoutUtility::GetPreferredSize(t, 0), 10);
    EXPECT_EQ(LayoutUtility::GetFlexibleSize(t, 1), 0) << "none reports one";
}

TEST_F(LayoutTest, TheAspectRatioFitterAppliesItsModeAtOnce)
{
    struct Case
    {
        AspectRatioFitter::AspectMode mode;
        float ratio;
        Vector2 sizeDelta;  // before
        Vector2 expected;   // after
    };
    using Mode = AspectRatioFitter::AspectMode;
    // The parent is 200 by 100. The first two modes derive one side from the other: 100 / 2 = 50
    // and 30 * 2 = 60. The parent modes stretch the anchors, so sizeDelta is the difference from
    // the parent. At ratio 1 the fit is 100 by 100, giving -100, 0; the envelope is 200 by 200,
    // giving 0, 100.
    const Case cases[] = {
        { Mode::WidthControlsHeight, 2, Vector2(100, 10), Vector2(100, 50) },
        { Mode::HeightControlsWidth, 2, Vector2(10, 30), Vector2(60, 30) },
        { Mode::FitInParent, 1, Vector2(5, 5), Vector2(-100, 0) },
        { Mode::EnvelopeParent, 1, Vector2(5, 5), Vector2(0, 100) },
    };
    for (const Case& c : cases)
    {
        Ref<RectTransform> parent = NewRect("Parent");
        SetRect(parent, Rect(-100, -50, 200, 100));
        Ref<RectTransform> t = NewRect("Fitted", parent);
        Place(t, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), c.sizeDelta);
        Ref<AspectRatioFitter> fitter = Add<AspectRatioFitter>(t);
        // The ratio is set before the mode, so the sizing that the mode's setter does at once
        // already uses it.
        fitter->set_aspectRatio(c.ratio);
        fitter->set_aspectMode(c.mode);
        EXPECT_TRUE(SizeDelta(t) == c.expected) << (int)c.mode << ": " << SizeDelta(t).x << ", " << SizeDelta(t).y;

        // The same mode again changes nothing.
        t->set_sizeDelta(Vector2(1, 1));
        // If the mode were applied again, the first case would turn 1, 1 into 1, 0.5.
        fitter->set_aspectMode(c.mode);
        EXPECT_TRUE(SizeDelta(t) == Vector2(1, 1));
    }

    // A parent that is no rect transform has size 0: the fit modes collapse.
    Engine().transformClass = nullptr;
    // While transformClass is null, new objects get a plain transform. It is set back before the
    // child is made, because the child needs a rect transform for the fitter to work on.
    Ref<GameObject> plain = Engine().CreateGameObject("Plain");
    Engine().transformClass = ClassOf<RectTransform>();
    Ref<RectTransform> t = Engine().CreateGameObject("Fitted", plain)->GetComponent<RectTransform>();
    Place(t, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(5, 5));
    Ref<AspectRatioFitter> fitter = Add<AspectRatioFitter>(t);
    fitter->set_aspectMode(Mode::FitInParent);
    EXPECT_EQ(t->get_rect().get_width(), 0);
    EXPECT_EQ(t->get_rect().get_height(), 0);
}

TEST_F(LayoutTest, TheContentSizeFitterTakesThePreferredSizeInTheFramesPass)
{
    Ref<RectTransform> t = NewRect("Label");
    Place(t, Vector2(0.5f, 0.5f), Vector2(0.5f, 0.5f), Vector2(1, 1));
    Ref<RecordingElement> content = Add<RecordingElement>(t);
    content->preferredWidth = 120, content->preferredHeight = 30;
    Ref<ContentSizeFitter> fitter = Add<ContentSizeFitter>(t);
    // The setters only mark the layout, so the size is still 1, 1 until the frame runs the pass.
    // Code that needs the fitted size straight after a setter would read the old one.
    fitter->set_verticalFit(ContentSizeFitter::FitMode::PreferredSize);
    fitter->set_horizontalFit(ContentSizeFitter::FitMode::PreferredSize);
    EXPECT_TRUE(SizeDelta(t) == Vector2(1, 1)) << "only marked";
    Frame();
    EXPECT_TRUE(SizeDelta(t) == Vector2(120, 30)) << SizeDelta(t).x << ", " << SizeDelta(t).y;

    fitter->set_horizontalFit(ContentSizeFitter::FitMode::Unconstrained);
    fitter->set_verticalFit(ContentSizeFitter::FitMode::Unconstrained);
    // A preferred width of 500 would show up in sizeDelta if either axis still followed the
    // content. Unconstrained does not restore the size from before the fit; it keeps the last one,
    // 120 by 30.
    content->preferredWidth = 500;
    Frame();
    EXPECT_TRUE(SizeDelta(t) == Vector2(120, 30)) << "unconstrained: left alone";
}

namespace
{
    class ScalerTest : public FoundationTest
    {
    protected:
        static constexpr const char* kSetScale = "MorvaEngine.Canvas::set_scaleFactor(System.Single)";
        static constexpr const char* kSetPixels = "MorvaEngine.Canvas::set_referencePixelsPerUnit(System.Single)";
        void SetUp() override
        {
            FoundationTest::SetUp();
            fake_engine::SettingsFakes::Get().Install();  // the screen's density
        }
        // The canvas goes on the object before the scaler, which works on the canvas beside it.
        // The root canvas answer is given anew on each call, so it also holds in a test that
        // resets the recorder between its cases.
        Ref<CanvasScaler> NewScaler()
        {
            Ref<GameObject> go = Engine().CreateGameObject("Canvas");
            Engine().AddComponent(go, ClassOf<Canvas>());
            Recorder().SetResult("MorvaEngine.Canvas::get_isRootCanvas()", true);
            return Cast<CanvasScaler>(AddScript(go, ClassOf<CanvasScaler>()));
        }
        // Returns the arguments of the latest recorded call as text, such as "<Canvas>, 2", or
        // "none" if the call was not made. "none" is how the tests see that a write was skipped.
        static std::string LastWrite(const char* call)
        {
            auto last = Recorder().Last(call);
            return last ? last->args : "none";
        }
    };
}

TEST_F(ScalerTest, TheScaleFollowsTheScreenAndTheMode)
{
    struct Case
    {
        int32_t width, height;
        CanvasScaler::ScreenMatchMode match;
        float matchWidthOrHeight;
        const char* scale;
    };
    using Match = CanvasScaler::ScreenMatchMode;
    // The results follow from a reference of 800 by 600. A screen of 1600 by 600 has the ratios 2
    // for width and 1 for height. Match 0 takes the width's, match 1 the height's, and 0.5 blends
    // them as powers: 2^0.5 * 1^0.5 = 1.41421, not the plain mean 1.5. Expand takes the smaller
    // ratio, Shrink the larger. At 1600 by 1200 both are 2, so the match value makes no
    // difference.
    const Case cases[] = {
        { 1600, 1200, Match::MatchWidthOrHeight, 0.0f, "<Canvas>, 2" },
        { 1600, 1200, Match::MatchWidthOrHeight, 0.7f, "<Canvas>, 2" },
        { 1600, 600, Match::MatchWidthOrHeight, 0.0f, "<Canvas>, 2" },
        { 1600, 600, Match::MatchWidthOrHeight, 1.0f, "none" },  // 1: the value already written
        { 1600, 600, Match::MatchWidthOrHeight, 0.5f, "<Canvas>, 1.41421" },
        { 1600, 600, Match::Expand, 0.0f, "none" },
        { 1600, 600, Match::Shrink, 0.0f, "<Canvas>, 2" },
    };
    for (const Case& c : cases)
    {
        // Clears the calls of the previous case; otherwise a case that expects "none" would find
        // the earlier write.
        Recorder().Reset();
        Engine().screenWidth = c.width, Engine().screenHeight = c.height;
        Ref<CanvasScaler> scaler = NewScaler();
        scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ScaleWithScreenSize);
        scaler->set_screenMatchMode(c.match);
        scaler->set_matchWidthOrHeight(c.matchWidthOrHeight);
        SendEngineMessage(scaler, "OnEnable");
        const std::string got = LastWrite(kSetScale);
        // Only the beginning is compared, so further printed digits of 1.41421 do not matter.
        EXPECT_EQ(got.substr(0, std::string(c.scale).size()), c.scale) << c.width << "x" << c.height << " " << (int)c.match;
    }
}

TEST_F(ScalerTest, PhysicalSizeUsesTheFallbackDensity)
{
    // A density of 0 means the screen does not know it. Using it as it is would give a scale of 0,
    // so the scaler turns to its fallback.
    Recorder().SetResult("MorvaEngine.Screen::get_dpi()", 0.0f);
    Ref<CanvasScaler> scaler = NewScaler();
    scaler->set_uiScaleMode(CanvasScaler::ScaleMode::ConstantPhysicalSize);
    SendEngineMessage(scaler, "OnEnable");
    // The results fit 96 dots per inch against 72 points per inch: 96 / 72 = 1.333333 for the
    // scale, and 100 * 72 / 96 = 75 for the pixels per unit. The first 18 characters keep six
    // decimals and leave out the rest of the float.
    EXPECT_EQ(LastWrite(kSetScale).substr(0, 18), "<Canvas>, 1.333333");
    EXPECT_EQ(LastWrite(kSetPixels), "<Canvas>, 75");
}

TEST_F(ScalerTest, SettersClampAndWritesHappenOnlyOnChange)
{
    Ref<CanvasScaler> scaler = NewScaler();
    scaler->set_scaleFactor(0);
    EXPECT_EQ(scaler->get_scaleFactor(), 0.01f);
    scaler->set_defaultSpriteDPI(0);
    EXPECT_EQ(scaler->get_defaultSpriteDPI(), 1.0f);
    // Each component is kept at least 0.00001 away from zero, since the screen size is divided by
    // it. The sign survives: 0 becomes 0.00001, while -0.000001 becomes -0.00001. The 600 is far
    // enough from zero and stays.
    scaler->set_referenceResolution(Vector2(0, 600));
    EXPECT_TRUE(scaler->get_referenceResolution() == Vector2(0.00001f, 600));
    scaler->set_referenceResolution(Vector2(-0.000001f, 600));
    EXPECT_EQ(scaler->get_referenceResolution().x, -0.00001f);

    // Constant pixel size 1 equals what is taken as written: nothing goes to the canvas, even
    // after other code changed it.
    scaler->set_scaleFactor(1);
    SendEngineMessage(scaler, "OnEnable");
    Ref<Canvas> canvas = scaler->GetComponent<Canvas>();
    canvas->set_scaleFactor(3);
    // Counted after the direct write of 3, which is recorded as well, so the comparison covers
    // only what Update does.
    const size_t writes = Recorder().Count(kSetScale);
    SendEngineMessage(scaler, "Update");
    EXPECT_EQ(Recorder().Count(kSetScale), writes);

    // The scaler compares with the value it last wrote itself, not with the canvas. 2 differs from
    // 1, so this one is written, and disabling then puts the canvas back to 1.
    scaler->set_scaleFactor(2);
    SendEngineMessage(scaler, "Update");
    EXPECT_EQ(LastWrite(kSetScale), "<Canvas>, 2");
    SendEngineMessage(scaler, "OnDisable");
    EXPECT_EQ(LastWrite(kSetScale), "<Canvas>, 1");
    EXPECT_EQ(Recorder().Count(kSetPixels), 0u) << "100 was never changed";

    // A nested canvas is left alone.
    Recorder().SetResult("MorvaEngine.Canvas::get_isRootCanvas()", false);
    scaler->set_scaleFactor(4);
    SendEngineMessage(scaler, "Update");
    // The last write is still the 1 from disabling; the 4 did not reach the canvas.
    EXPECT_EQ(LastWrite(kSetScale), "<Canvas>, 1");
}

TEST(FontData, DeserializationClampsTheSizeThenTheRange)
{
    struct Case
    {
        int32_t size, min, max;
        int32_t wantSize, wantMin, wantMax;
    };
    // The size is first limited to 0..300, then the minimum to 0..size and the maximum to
    // size..300. So 500 becomes 300 and pulls the maximum from 1000 to 300, while -5 becomes 0 and
    // pulls the minimum from 2 to 0. With size 14, a minimum of 20 drops to 14 and a maximum of 10
    // rises to 14. Limiting the range first would compare it with a size that may still change.
    for (const Case& c : { Case{ 500, 2, 1000, 300, 2, 300 }, Case{ -5, 2, 1000, 0, 0, 300 }, Case{ 14, 20, 40, 14, 14, 40 },
                           Case{ 14, 10, 10, 14, 10, 14 } })
    {
        Ref<FontData> data = FontData::get_defaultFontData();
        data->set_fontSize(c.size), data->set_minSize(c.min), data->set_maxSize(c.max);
        data->OnAfterDeserialize();
        EXPECT_EQ(data->get_fontSize(), c.wantSize);
        EXPECT_EQ(data->get_minSize(), c.wantMin);
        EXPECT_EQ(data->get_maxSize(), c.wantMax);
    }
    // Each call makes a new object, so the sizes set in the loop above do not show up in the
    // defaults read here.
    Ref<FontData> fresh = FontData::get_defaultFontData();
    EXPECT_EQ(fresh->get_fontSize(), 14);
    EXPECT_EQ(fresh->get_maxSize(), 40);
    EXPECT_TRUE(fresh->get_richText());
    EXPECT_EQ(fresh->get_lineSpacing(), 1.0f);
    EXPECT_NE(fresh.Get(), FontData::get_defaultFontData().Get());
}

namespace
{
    class FontTrackerTest : public FoundationTest
    {
    protected:
        // The counter is captured by pointer and must outlive the text's callbacks. The callback
        // is registered after the font is set, so whatever setting the font marks dirty is not
        // counted.
        Ref<Text> NewText(Ref<Font> font, int32_t* told)
        {
            Ref<GameObject> go = Engine().CreateGameObject("Label");
            Ref<Text> text = Cast<Text>(AddScript(go, ClassOf<Text>()));
            text->set_font(font);
            text->RegisterDirtyVerticesCallback(MorvaEngine::Events::MorvaAction<>::Create([told] { ++*told; }));
            return text;
        }
        static Ref<Font> NewFont(const char* name) { return Ref<Font>::FromObject(fake_engine::NewEngineObject(ClassOf<Font>(), name)); }
    };
}

TEST_F(FontTrackerTest, TextsOfARebuiltFontAreToldOnce)
{
    Ref<Font> font = NewFont("Sans"), other = NewFont("Serif");
    int32_t toldA = 0, toldB = 0;
    Ref<Text> a = NewText(font, &toldA), b = NewText(font, &toldB);
    // The text is already tracked since its creation. A second entry would have it told twice by
    // one rebuild, and toldA would be 2.
    FontUpdateTracker::TrackText(a);  // twice: one entry
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(toldA, 1) << "one subscription for two texts";
    EXPECT_EQ(toldB, 1);
    // No text uses this font, so the sum stays at 2.
    Font::InvokeTextureRebuilt_Internal(other);
    EXPECT_EQ(toldA + toldB, 2);

    FontUpdateTracker::UntrackText(a);
    FontUpdateTracker::UntrackText(b);
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(toldA + toldB, 2) << "the last untrack unsubscribed";
    // Only a is tracked again, so its count rises to 2. It is untracked at the end because the
    // tracker is static and would carry the entry into later tests.
    FontUpdateTracker::TrackText(a);
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(toldA, 2) << "tracking again subscribed again";
    FontUpdateTracker::UntrackText(a);
}

TEST_F(FontTrackerTest, AThrowingTextIsLoggedAndTheOthersAreStillTold)
{
    Ref<Font> font = NewFont("Sans");
    int32_t toldA = 0, toldB = 0;
    Ref<Text> a = NewText(font, &toldA), b = NewText(font, &toldB);
    // Added after the counting callback, which therefore still runs before the throw. The sum of 2
    // shows that both texts were told, in whichever order the tracker visits them.
    a->RegisterDirtyVerticesCallback(
        MorvaEngine::Events::MorvaAction<>::Create([] { Throw(New<System::InvalidOperationException>(QUORAX_STR("stale glyphs"))); }));
    // The sink has to exist before the rebuild to catch the message. The entry carries a's
    // instance id, so the log leads to the text that failed.
    fake_engine::LogSink sink;
    Font::InvokeTextureRebuilt_Internal(font);
    EXPECT_EQ(toldA + toldB, 2);
    ASSERT_EQ(sink.entries.size(), 1u);
    EXPECT_NE(sink.entries[0].message.find("stale glyphs"), std::string::npos) << sink.entries[0].message;
    EXPECT_EQ(sink.entries[0].instanceID, a->GetInstanceID());
    FontUpdateTracker::UntrackText(a);
    FontUpdateTracker::UntrackText(b);
}

TEST_F(FoundationTest, TheFinishedMeshFormLeavesWhatTheHelperFormMade)
{
    Ref<GameObject> go = Engine().CreateGameObject("Effect");
    Ref<DoubleEffect> effect = Cast<DoubleEffect>(AddScript(go, ClassOf<DoubleEffect>()));
    Ref<Mesh> mesh = Ref<Mesh>::FromObject(fake_engine::NewMesh("Quad"));
    Ref<VertexHelper> vh = New<VertexHelper>();
    vh->AddVert(Vector3(1, 2), MorvaEngine::Color32(1, 2, 3, 4), Vector2(0.5f, 0));
    vh->AddVert(Vector3(3, 4), MorvaEngine::Color32(5, 6, 7, 8), Vector2(0, 0.5f));
    vh->AddVert(Vector3(5, 6), MorvaEngine::Color32(9, 9, 9, 9), Vector2(1, 1));
    vh->AddTriangle(0, 1, 2);
    vh->FillMesh(mesh);
    // The mesh form reads the mesh into a helper of its own, runs the helper form on it and writes
    // the result back. vh is not touched and still holds the original vertices to compare with: x
    // of 1, 3 and 5 becomes 2, 6 and 10, and the rest stays as it was.
    effect->ModifyMesh(mesh);
    Ref<VertexHelper> back = New<VertexHelper>(mesh);
    ASSERT_EQ(back->get_currentVertCount(), 3);
    for (int32_t i = 0; i < 3; ++i)
    {
        UIVertex before{}, after{};
        vh->PopulateUIVertex(before, i);
        back->PopulateUIVertex(after, i);
        EXPECT_EQ(after.position.x, before.position.x * 2);
        EXPECT_EQ(after.position.y, before.position.y);
        EXPECT_EQ(after.color.r, before.color.r);
        EXPECT_TRUE(after.uv0 == before.uv0);
    }
    EXPECT_EQ(IndicesOf(back), (std::vector<int32_t>{ 0, 1, 2 }));

    // A throwing effect still returns the helper's lists to their pools.
    auto inUse = [] { return Cast<ObjectPool<System::Collections::Generic::List<Vector3>>>(
                          api_test::GetField(Ref<System::Object>(), TypeOf<ListPool<Vector3>>(), "s_ListPool"))->get_countActive(); };
    // The pool is a static field, read through reflection without an object; its active count is
    // the number of lists handed out and not yet returned. The helpers vh and back may still hold
    // lists of their own, so the test compares with this count and not with 0.
    const int32_t taken = inUse();
    effect->raises = true;
    // The exception must reach the caller and the helper's lists must still go back. If they did
    // not, each failing rebuild would leave more lists out of the pool.
    Raised<System::InvalidOperationException>([&] { effect->ModifyMesh(mesh); });
    EXPECT_EQ(inUse(), taken);
}

TEST(AnimationTriggers, DefaultNamesAndEarlierFieldNames)
{
    Ref<AnimationTriggers> triggers = New<AnimationTriggers>();
    EXPECT_EQ(Utf8(triggers->get_normalTrigger()), "Normal");
    EXPECT_EQ(Utf8(triggers->get_highlightedTrigger()), "Highlighted");
    EXPECT_EQ(Utf8(triggers->get_pressedTrigger()), "Pressed");
    EXPECT_EQ(Utf8(triggers->get_disabledTrigger()), "Disabled");
    using System::Reflection::BindingFlags;
    // The field is private, so the lookup needs the NonPublic flag together with Instance; without
    // them it finds nothing and returns null. The assertion stops the test before a null field is
    // used.
    Ref<System::Reflection::FieldInfo> field =
        TypeOf<AnimationTriggers>()->GetField(Str("m_HighlightedTrigger"), BindingFlags::Instance | BindingFlags::NonPublic);
    ASSERT_TRUE(field.Get() != nullptr);
    // Both earlier names have to stay on the field, in this order, for the comparison to hold;
    // data saved under either name depends on them.
    EXPECT_EQ(api_test::EarlierNamesOf(field), (std::vector<std::string>{ "m_SelectedTrigger", "highlightedTrigger" }));
}
