// The graphic base against a recording canvas renderer: the dirty protocol and the rebuild
// stages, the geometry handed to the renderer on both generation paths, canvas membership,
// the hit test's filter walk, and cross-fades against vertex rebuilds.
#include "Managed/UI/Tests/FoundationTestSupport.h"

#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Core/GraphicRegistry.h"
#include "Managed/UI/Core/Modifiers.h"
#include "Managed/UI/Utility/VertexHelper.h"

using namespace ui_test;
using fake_engine::LogSink;
using fake_engine::Recorder;
using MorvaEngine::Canvas;
using MorvaEngine::CanvasGroup;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::Material;
using MorvaEngine::Rect;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::UI::CanvasUpdate;
using MorvaEngine::UI::Graphic;
using MorvaEngine::UI::GraphicRegistry;
using MorvaEngine::UI::VertexHelper;

namespace ui_test
{
    // Shifts every vertex right by 1000, on both forms.
    class ShiftModifier final : public ManagedBehaviour
    {
        QUORAX_CLASS(ShiftModifier, "", "ShiftModifier", ManagedBehaviour, MorvaEngine::UI::IMeshModifier)

    public:
        // Loads the mesh into a helper, lets the other overload edit it and writes the result
        // back. Without FillMesh the shift would stay in the helper, and it has to run before
        // Dispose ends the helper's use.
        void ModifyMesh(Ref<MorvaEngine::Mesh> mesh)
        {
            Ref<VertexHelper> vh = New<VertexHelper>(mesh);
            ModifyMesh(vh);
            vh->FillMesh(mesh);
            vh->Dispose();
        }
        void ModifyMesh(Ref<VertexHelper> vh)
        {
            // The vertex is copied out, changed and stored again, since changing the copy alone
            // would not touch the helper. An x of 10 becomes 1010.
            for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
            {
                UIVertex v{};
                vh->PopulateUIVertex(v, i);
                v.position.x += 1000.0f;
                vh->SetUIVertex(v, i);
            }
        }
    };

    // A mesh modifier that hit-tests a graphic from inside the rebuild (a walk of components
    // nested in the modifier look-up), or throws.
    class CastingModifier final : public ManagedBehaviour
    {
        QUORAX_CLASS(CastingModifier, "", "CastingModifier", ManagedBehaviour, MorvaEngine::UI::IMeshModifier)

    public:
        // Both forms ignore the geometry they are given and do the same cast, so the modifier
        // behaves alike on either generation path.
        void ModifyMesh(Ref<MorvaEngine::Mesh>) { Cast(); }
        void ModifyMesh(Ref<VertexHelper>) { Cast(); }
        void Cast()
        {
            // Thrown before anything is traced, so a failing run leaves no "hit" or "miss" behind.
            if (throws)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("modifier failed")));
            // The graphic to cast has to be set by now, because it is used without a null test.
            Trace().push_back(cast->Raycast(Vector2(0, 0), nullptr) ? "hit" : "miss");
        }
        Ref<Graphic> cast;
        bool throws;
    };

    // A raycast filter that records being asked ("F<id>" in the trace) and answers as set.
    class TestFilter final : public ManagedBehaviour
    {
        QUORAX_CLASS(TestFilter, "", "TestFilter", ManagedBehaviour, MorvaEngine::ICanvasRaycastFilter)

    public:
        bool IsRaycastLocationValid(Vector2 sp, Ref<MorvaEngine::Camera> camera)
        {
            // Recorded before the possible throw, so the trace also shows a filter that failed.
            Trace().push_back("F" + std::to_string(id));
            if (throws)
                Throw(New<System::InvalidOperationException>(QUORAX_STR("filter failed")));
            // The inner cast runs to its end first, so entries of the filters it asks come between
            // this filter's "F" entry and the inner result.
            if (alsoCast.Get() != nullptr)  // a cast of another graphic from inside this one's walk
                Trace().push_back(alsoCast->Raycast(sp, camera) ? "inner hit" : "inner miss");
            return answer;
        }
        int32_t id;
        bool answer;
        bool throws;
        Ref<Graphic> alsoCast;
    };
}

QUORAX_REGISTER_TYPE(ui_test::ShiftModifier, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::TestFilter, "Assembly-CSharp.dll");
QUORAX_REGISTER_TYPE(ui_test::CastingModifier, "Assembly-CSharp.dll");

namespace
{
    // These have to match the names the recorder stores exactly; a misspelt one would simply count
    // zero calls.
    constexpr const char* kSetMesh = "MorvaEngine.CanvasRenderer::SetMesh(MorvaEngine.Mesh)";
    constexpr const char* kSetMaterial = "MorvaEngine.CanvasRenderer::SetMaterial(MorvaEngine.Material,System.Int32)";

    struct Counts
    {
        int32_t layout = 0, vertices = 0, material = 0;
        // Lets a test rule out other notifications: one vertex call together with a sum of 1 means
        // that layout and material stayed silent.
        int32_t Sum() const { return layout + vertices + material; }
    };

    // Builds on the rect tree, so that every object made here can be given a rectangle through
    // SetRect.
    class GraphicBaseTest : public RectTreeTest
    {
    protected:
        // A plain graphic with a canvas renderer on a new object with that rect, its
        // constructor and OnEnable run; the frame's rebuild already done.
        Ref<TestGraphic> NewGraphic(const char* name, Rect rect = Rect(-50, -25, 100, 50), Ref<GameObject> parent = nullptr)
        {
            Ref<GameObject> go = Engine().CreateGameObject(name, parent);
            // Set before the script exists, so the first rebuild already draws this rectangle.
            SetRect(go->GetComponent<RectTransform>(), rect);
            // Gives the renderer a known white, opaque starting colour, which the fade test counts
            // from.
            Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
            Ref<TestGraphic> g = Cast<TestGraphic>(AddScript(go, ClassOf<TestGraphic>()));
            // The message is sent by hand and queues the first rebuild. The frame after it uses
            // that rebuild up, so each new graphic leaves one mesh call and one material call in
            // the recorder and nothing pending.
            SendEngineMessage(g, "OnEnable");
            Frame();
            return g;
        }
        // The callbacks keep a bare pointer to the counts, so these have to exist for as long as
        // the graphic may still report a change.
        static void Watch(Ref<Graphic> graphic, Counts* counts)
        {
            graphic->RegisterDirtyLayoutCallback(MorvaEngine::Events::MorvaAction<>::Create([counts] { ++counts->layout; }));
            graphic->RegisterDirtyVerticesCallback(MorvaEngine::Events::MorvaAction<>::Create([counts] { ++counts->vertices; }));
            graphic->RegisterDirtyMaterialCallback(MorvaEngine::Events::MorvaAction<>::Create([counts] { ++counts->material; }));
        }
        // A reference to the fake renderer's state, so a result kept from before a frame shows the
        // new geometry after it. Copy it to compare two frames.
        static const fake_engine::ForwarderState::CanvasRendererState& Drawn(Ref<Graphic> g)
        {
            return fake_engine::CanvasRendererOf(g->get_canvasRenderer().GetObject());
        }
        // How often the frame's pass rebuilt the graphic's geometry and material.
        static std::pair<size_t, size_t> RebuiltInFrame()
        {
            // The recorder's counts only grow during the test, so the frame's share is the
            // difference. The pair holds meshes first and materials second, summed over all
            // graphics the frame rebuilds.
            const size_t meshes = Recorder().Count(kSetMesh), materials = Recorder().Count(kSetMaterial);
            Frame();
            return std::make_pair(Recorder().Count(kSetMesh) - meshes, Recorder().Count(kSetMaterial) - materials);
        }
        static int32_t Members(Ref<Canvas> canvas)
        {
            return Ref<System::Collections::Generic::ICollection<Ref<Graphic>>>(GraphicRegistry::GetGraphicsForCanvas(canvas))->get_Count();
        }
        Ref<Canvas> AddCanvas(Ref<GameObject> go) { return Cast<Canvas>(Engine().AddComponent(go, ClassOf<Canvas>())); }
    };
}

// Each setter is tried with a value that changes something and, for colour and material, with one
// that does not; the callbacks and the next frame's rebuilds both have to agree.
TEST_F(GraphicBaseTest, OnlyRealChangesMakeTheGraphicDirtyAndQueueIt)
{
    Ref<TestGraphic> g = NewGraphic("Panel");
    Counts counts;
    Watch(g, &counts);
    // The graphic is white already, so the setter has nothing to report.
    g->set_color(Color(1, 1, 1, 1));
    EXPECT_EQ(counts.Sum(), 0);
    EXPECT_EQ(RebuiltInFrame(), std::make_pair(size_t{ 0 }, size_t{ 0 }));

    // The colour is written into the vertices, so a change of alpha sends a new mesh and leaves
    // the material alone.
    g->set_color(Color(1, 1, 1, 0.5f));
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.Sum(), 1);
    EXPECT_EQ(RebuiltInFrame(), std::make_pair(size_t{ 1 }, size_t{ 0 }));

    // Matters to hit tests and not to drawing, so no rebuild is queued.
    g->set_raycastTarget(false);
    EXPECT_EQ(RebuiltInFrame(), std::make_pair(size_t{ 0 }, size_t{ 0 }));

    Ref<Material> material = Ref<Material>::FromObject(fake_engine::NewEngineObject(ClassOf<Material>(), "Tint"));
    g->set_material(material);
    EXPECT_EQ(counts.material, 1);
    // The same material again: the count stays at 1 and the frame sends the material once.
    g->set_material(material);
    EXPECT_EQ(counts.material, 1);
    EXPECT_EQ(RebuiltInFrame(), std::make_pair(size_t{ 0 }, size_t{ 1 }));
    EXPECT_EQ(fake_engine::CanvasMaterial(g->get_canvasRenderer().GetObject(), 0), material.GetObject());
}

TEST_F(GraphicBaseTest, AnInactiveGraphicIgnoresRequestsUntilEnablingMarksAllOnce)
{
    Ref<TestGraphic> g = NewGraphic("Panel");
    Counts counts;
    Watch(g, &counts);
    // The first pass disables the component, the second deactivates its object; both have to block
    // requests in the same way.
    for (int32_t off = 0; off < 2; ++off)
    {
        if (off == 0)
            g->set_enabled(false);
        else
            g->get_gameObject()->SetActive(false);
        g->SetVerticesDirty();
        g->SetAllDirty();
        // Requests made while inactive are dropped rather than kept for later.
        EXPECT_EQ(counts.Sum(), 0);
        EXPECT_EQ(RebuiltInFrame(), std::make_pair(size_t{ 0 }, size_t{ 0 }));
        // Switching back on marks nothing by itself here, as the second pass still expects a sum
        // of 0. The OnEnable message sent after the loop does the marking.
        g->set_enabled(true);
        g->get_gameObject()->SetActive(true);
    }
    SendEngineMessage(g, "OnEnable");
    EXPECT_EQ(counts.layout, 1);
    EXPECT_EQ(counts.vertices, 1);
    EXPECT_EQ(counts.material, 1);
    EXPECT_EQ(RebuiltInFrame(), std::make_pair(size_t{ 1 }, size_t{ 1 }));
}

// Calls Rebuild directly rather than through a frame, so that each stage can be tried alone while
// both dirty flags are set.
TEST_F(GraphicBaseTest, OnlyThePreRenderStageRebuildsGeometryFirst)
{
    Ref<TestGraphic> g = NewGraphic("Panel");
    g->SetVerticesDirty();
    g->SetMaterialDirty();
    // Marks where the recording stood, so the order check below skips the calls made while the
    // graphic was set up.
    const size_t before = Recorder().All().size();
    for (CanvasUpdate stage : { CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout, CanvasUpdate::LatePreRender })
        g->Rebuild(stage);
    // One mesh and one material from the set-up make 2, so the four stages above added nothing.
    EXPECT_EQ(Recorder().Count(kSetMesh) + Recorder().Count(kSetMaterial), 2u) << "only NewGraphic's own frame";

    g->get_canvasRenderer()->set_cull(true);
    g->Rebuild(CanvasUpdate::PreRender);
    EXPECT_EQ(Recorder().Count(kSetMesh), 1u) << "culled: nothing, flags kept";
    g->get_canvasRenderer()->set_cull(false);
    // Nothing was marked dirty again, so the calls found below come from the flags that survived
    // the culled rebuild.
    g->Rebuild(CanvasUpdate::PreRender);
    std::vector<std::string> order;
    const std::vector<fake_engine::RecordedCall> all = Recorder().All();
    // Other renderer calls, such as those that switch culling, are passed over, which leaves the
    // two submissions in their order.
    for (size_t i = before; i < all.size(); ++i)
        if (all[i].name == kSetMesh || all[i].name == kSetMaterial)
            order.push_back(all[i].name == kSetMesh ? "mesh" : "material");
    EXPECT_EQ(order, (std::vector<std::string>{ "mesh", "material" }));
    g->Rebuild(CanvasUpdate::PreRender);
    // One mesh from the set-up and one from the rebuild above; the last call had nothing left to
    // send.
    EXPECT_EQ(Recorder().Count(kSetMesh), 2u) << "both flags cleared";
}

// Without a canvas renderer every stage raises, the ones that rebuild nothing included.
TEST_F(GraphicBaseTest, EveryStageOfAGraphicWithoutARendererRaises)
{
    Ref<GameObject> go = Engine().CreateGameObject("Bare");
    // Made without NewGraphic, which would add a renderer and run a frame.
    Ref<TestGraphic> g = Cast<TestGraphic>(AddScript(go, ClassOf<TestGraphic>()));
    for (CanvasUpdate stage : { CanvasUpdate::Prelayout, CanvasUpdate::Layout, CanvasUpdate::PostLayout, CanvasUpdate::PreRender,
                                CanvasUpdate::LatePreRender })
        EXPECT_TRUE(Raised<System::NullReferenceException>([&] { g->Rebuild(stage); }).Get() != nullptr) << (int32_t)stage;
}

TEST_F(GraphicBaseTest, DisablingClearsTheRenderersGeometryAndLeavesBothQueues)
{
    Ref<TestGraphic> g = NewGraphic("Panel");
    // Four vertices of three floats each. Without this check the empty result further down would
    // prove nothing.
    ASSERT_EQ(Drawn(g).positions.size(), 12u);
    // Puts a request in the queue, so that the frame at the end has something pending that must
    // not be carried out.
    g->SetAllDirty();
    g->set_enabled(false);
    SendEngineMessage(g, "OnDisable");
    EXPECT_TRUE(Drawn(g).positions.empty());
    EXPECT_EQ(RebuiltInFrame(), std::make_pair(size_t{ 0 }, size_t{ 0 }));
}

TEST_F(GraphicBaseTest, TheDefaultQuadReachesTheRenderer)
{
    Ref<TestGraphic> g = NewGraphic("Panel");
    const auto& drawn = Drawn(g);
    // The corners start at the lower left and go up, right and down: the rect (-50, -25, 100, 50)
    // reaches from x -50 to 50 and from y -25 to 25. The texture coordinates follow the same
    // order, and the two triangles share the diagonal from corner 0 to corner 2.
    EXPECT_EQ(drawn.positions, (std::vector<float>{ -50, -25, 0, -50, 25, 0, 50, 25, 0, 50, -25, 0 }));
    EXPECT_EQ(drawn.uv0, (std::vector<float>{ 0, 0, 0, 1, 1, 1, 1, 0 }));
    EXPECT_EQ(drawn.indices, (std::vector<int32_t>{ 0, 1, 2, 2, 3, 0 }));

    // Each channel clamped, times 255, truncated; NaN gives 0.
    g->set_color(Color(0.5f, 2.0f, -1.0f, NAN));
    Frame();
    // 0.5 * 255 is 127.5 and is cut to 127, 2 is clamped to 255, and -1 ends at 0. The first four
    // bytes are the colour of the first vertex.
    EXPECT_EQ(std::vector<uint8_t>(drawn.colors.begin(), drawn.colors.begin() + 4), (std::vector<uint8_t>{ 127, 255, 0, 0 }));
}

TEST_F(GraphicBaseTest, DegenerateRectsGiveAPointQuadOrNothing)
{
    struct Case
    {
        Rect rect;
        size_t floats;
    };
    // A rect of no size still gives four vertices, all on one point and so 12 floats, while a
    // negative width or height gives none. Each case runs on both generation paths.
    for (const Case& c : { Case{ Rect(7, 9, 0, 0), 12 }, Case{ Rect(0, 0, -1, 10), 0 }, Case{ Rect(0, 0, 10, -1), 0 } })
        for (bool legacy : { true, false })
        {
            Ref<TestGraphic> g = NewGraphic("Edge");
            g->set_useLegacyMeshGeneration(legacy);
            // NewGraphic has already drawn its default quad, so in the negative cases the old
            // geometry has to be removed and not merely left unreplaced.
            SetRect(g->get_rectTransform(), c.rect);
            g->SetVerticesDirty();
            Frame();
            const auto& drawn = Drawn(g);
            ASSERT_EQ(drawn.positions.size(), c.floats) << legacy;
            // Steps one vertex at a time through x, y and z. An empty mesh skips the loop, so the
            // values 7 and 9 are checked for the first case only.
            for (size_t i = 0; i < drawn.positions.size(); i += 3)
                EXPECT_TRUE(drawn.positions[i] == 7 && drawn.positions[i + 1] == 9);
        }
}

TEST_F(GraphicBaseTest, OnlyAScreenCanvasWithAScaleSnapsTheRect)
{
    struct Case
    {
        int32_t renderMode;
        float scaleFactor;
        bool pixelPerfect;
        bool snaps;
    };
    Ref<GameObject> root = Engine().CreateGameObject("Root");
    // The canvas sits on the parent, so the graphic has to find it up the hierarchy before its
    // settings can count.
    AddCanvas(root);
    Ref<TestGraphic> g = NewGraphic("Panel", Rect(-50, -25, 100, 50), root);
    // The first case meets all conditions. Each of the others changes one value, the scale to 0,
    // the mode to 2 or pixel perfect to off, and that alone has to stop the snapping.
    for (const Case& c : { Case{ 0, 1.0f, true, true }, Case{ 0, 0.0f, true, false }, Case{ 2, 1.0f, true, false }, Case{ 0, 1.0f, false, false } })
    {
        Recorder().SetResult("MorvaEngine.Canvas::get_renderMode()", c.renderMode);
        Recorder().SetResult("MorvaEngine.Canvas::get_scaleFactor()", c.scaleFactor);
        Recorder().SetResult("MorvaEngine.Canvas::get_pixelPerfect()", c.pixelPerfect);
        // Taken anew for each case because the counter is never reset. The rect comes back
        // unchanged from the fake, so the call count is what tells snapping from not snapping.
        const int32_t before = PixelAdjustRectCalls();
        g->GetPixelAdjustedRect();
        EXPECT_EQ(PixelAdjustRectCalls() - before, c.snaps ? 1 : 0) << c.renderMode << " " << c.scaleFactor;
    }
}

TEST_F(GraphicBaseTest, BothPathsAndEveryGraphicOfAPassKeepTheirOwnMesh)
{
    // The two rects share no coordinate, so a mesh handed to the wrong graphic would show at once.
    Ref<TestGraphic> a = NewGraphic("A", Rect(0, 0, 10, 10));
    Ref<TestGraphic> b = NewGraphic("B", Rect(100, 100, 20, 20));
    // Switches b alone and marks both dirty, so one frame rebuilds the two graphics in a single
    // pass.
    b->set_useLegacyMeshGeneration(false);
    a->SetVerticesDirty();
    b->SetVerticesDirty();
    Frame();
    EXPECT_EQ(Drawn(a).positions, (std::vector<float>{ 0, 0, 0, 0, 10, 0, 10, 10, 0, 10, 0, 0 }));
    EXPECT_EQ(Drawn(b).positions, (std::vector<float>{ 100, 100, 0, 100, 120, 0, 120, 120, 0, 120, 100, 0 }));

    // Copied, because the next frame overwrites the renderer's state. It holds what b drew with
    // the legacy switch off, and the same graphic is then drawn with the switch on and has to
    // match in positions, texture coordinates, colours and indices.
    const auto legacy = Drawn(b);
    b->set_useLegacyMeshGeneration(true);
    b->SetVerticesDirty();
    Frame();
    EXPECT_EQ(Drawn(b).positions, legacy.positions);
    EXPECT_EQ(Drawn(b).uv0, legacy.uv0);
    EXPECT_EQ(Drawn(b).colors, legacy.colors);
    EXPECT_EQ(Drawn(b).indices, legacy.indices);
}

TEST_F(GraphicBaseTest, MeshModifiersEditTheQuadBeforeTheRendererGetsIt)
{
    for (bool legacy : { true, false })
    {
        Ref<TestGraphic> g = NewGraphic("Shifted", Rect(0, 0, 10, 10));
        g->set_useLegacyMeshGeneration(legacy);
        Engine().AddComponent(g->get_gameObject(), ClassOf<ShiftModifier>());
        g->SetVerticesDirty();
        Frame();
        // The rect spans x from 0 to 10, so the corners land at 1000 and 1010 while y keeps its
        // values. A modifier run twice would give 2000.
        EXPECT_EQ(Drawn(g).positions, (std::vector<float>{ 1000, 0, 0, 1000, 10, 0, 1010, 10, 0, 1010, 0, 0 })) << legacy;
    }
}

// A modifier that hit-tests the graphic itself, and one that throws: the modifiers after it
// are still found, and a rebuild after the failure finds them all as before.
TEST_F(GraphicBaseTest, ModifiersThatCastOrFailLeaveTheOthersTheirLookUp)
{
    for (bool legacy : { true, false })
    {
        Ref<TestGraphic> g = NewGraphic("Shifted", Rect(0, 0, 10, 10));
        g->set_useLegacyMeshGeneration(legacy);
        // Added ahead of the ShiftModifier, so the nested cast happens while the shift is still to
        // come. If the cast disturbed the modifier look-up, the quad would stay unshifted.
        Ref<CastingModifier> caster = Cast<CastingModifier>(Engine().AddComponent(g->get_gameObject(), ClassOf<CastingModifier>()));
        caster->cast = g;
        Engine().AddComponent(g->get_gameObject(), ClassOf<ShiftModifier>());
        Trace().clear();
        g->SetVerticesDirty();
        Frame();
        // A single entry shows that the casting modifier ran once in this rebuild.
        EXPECT_EQ(Trace(), (std::vector<std::string>{ "hit" })) << legacy;
        EXPECT_EQ(Drawn(g).positions, (std::vector<float>{ 1000, 0, 0, 1000, 10, 0, 1010, 10, 0, 1010, 0, 0 })) << legacy;

        caster->throws = true;
        g->SetVerticesDirty();
        {
            // The exception does not leave Frame; it arrives as one log entry, which the sink
            // collects while it is in scope.
            LogSink sink;
            Frame();
            EXPECT_EQ(sink.entries.size(), 1u) << legacy;
        }
        caster->throws = false;
        Trace().clear();
        g->SetVerticesDirty();
        Frame();
        // The same results as before the failure. The shift is again 1000, so the quad was built
        // afresh and not taken from the failed run.
        EXPECT_EQ(Trace(), (std::vector<std::string>{ "hit" })) << legacy;
        EXPECT_EQ(Drawn(g).positions, (std::vector<float>{ 1000, 0, 0, 1000, 10, 0, 1010, 10, 0, 1010, 0, 0 })) << legacy;
    }
}

TEST_F(GraphicBaseTest, TheGraphicJoinsTheNearestLiveCanvas)
{
    Ref<GameObject> outer = Engine().CreateGameObject("B");
    // The graphic goes below A and A lies below B, so A is the nearer canvas and B the one to fall
    // back on.
    Ref<GameObject> inner = Engine().CreateGameObject("A", outer);
    Ref<Canvas> b = AddCanvas(outer), a = AddCanvas(inner);
    Ref<TestGraphic> g = NewGraphic("Panel", Rect(0, 0, 1, 1), inner);
    EXPECT_EQ(g->get_canvas().Get(), a.Get());
    EXPECT_EQ(Members(a), 1);
    EXPECT_EQ(Members(b), 0);

    a->set_enabled(false);
    // The canvas is switched off without the graphic being told, so this message is what makes it
    // look again. It then has to leave A's list as well as join B's, as the member counts show.
    SendEngineMessage(g, "OnCanvasHierarchyChanged");
    EXPECT_EQ(g->get_canvas().Get(), b.Get());
    EXPECT_EQ(Members(a), 0);
    EXPECT_EQ(Members(b), 1);
    SendEngineMessage(g, "OnDisable");
}

TEST_F(GraphicBaseTest, TheHitTestAsksTheFiltersUpTheHierarchy)
{
    // Used both to set the answer and to count how often it is asked.
    constexpr const char* kIgnoreParents = "MorvaEngine.CanvasGroup::get_ignoreParentGroups()";
    Ref<GameObject> top = Engine().CreateGameObject("Top");
    Ref<GameObject> middle = Engine().CreateGameObject("Middle", top);
    Ref<TestGraphic> g = NewGraphic("Panel", Rect(0, 0, 1, 1), middle);
    auto addFilter = [&](Ref<GameObject> go, int32_t id, bool answer) {
        Ref<TestFilter> f = Cast<TestFilter>(Engine().AddComponent(go, ClassOf<TestFilter>()));
        f->id = id;
        f->answer = answer;
    };
    // The filter sits two levels above the graphic, so its entry in the trace shows that the walk
    // climbs past objects without one.
    addFilter(top, 1, true);
    EXPECT_TRUE(g->Raycast(Vector2(0, 0), nullptr));
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "F1" }));

    // A group that blocks fails the test.
    Ref<CanvasGroup> lower = Cast<CanvasGroup>(Engine().AddComponent(middle, ClassOf<CanvasGroup>()));
    // The filter still answers true, so the group alone makes this cast fail. It is set back to
    // blocking afterwards so as not to spoil the next casts.
    lower->set_blocksRaycasts(false);
    EXPECT_FALSE(g->Raycast(Vector2(0, 0), nullptr));
    lower->set_blocksRaycasts(true);

    // A group ignoring its parents: the group above is skipped, the filter above still asked.
    Engine().AddComponent(top, ClassOf<CanvasGroup>());
    // The answer holds for both groups, so the number of questions tells them apart: the lower
    // group is asked, and the upper one is skipped before its turn.
    Recorder().SetResult(kIgnoreParents, true);
    Trace().clear();
    const size_t asked = Recorder().Count(kIgnoreParents);
    EXPECT_TRUE(g->Raycast(Vector2(0, 0), nullptr));
    EXPECT_EQ(Recorder().Count(kIgnoreParents) - asked, 1u) << "only the lower group";
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "F1" }));

    // An override-sorting canvas ends the walk after its own object.
    Recorder().SetResult(kIgnoreParents, false);
    AddCanvas(middle);
    // Ignoring is off again, so the end of the walk is due to the canvas. The filter on the
    // canvas's own object is asked and gives "F2"; the one on the object above is not reached, so
    // "F1" is missing.
    Recorder().SetResult("MorvaEngine.Canvas::get_overrideSorting()", true);
    addFilter(middle, 2, true);
    Trace().clear();
    EXPECT_TRUE(g->Raycast(Vector2(0, 0), nullptr));
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "F2" }));

    // The filters and groups are as in the passing cast just above, so the disabled graphic itself
    // is the reason for the miss.
    g->set_enabled(false);
    EXPECT_FALSE(g->Raycast(Vector2(0, 0), nullptr));
}

// The walk starts at the graphic's own object whether or not it has a rect transform to keep
// (a plain transform is asked for instead).
TEST_F(GraphicBaseTest, TheHitTestStartsAtTheGraphicsOwnObjectWithOrWithoutARectTransform)
{
    // A filter that refuses turns the cast into a miss only if it is asked, so a false result
    // proves that the walk visited this object.
    auto refusing = [&](Ref<GameObject> go, int32_t id) {
        Ref<TestFilter> f = Cast<TestFilter>(Engine().AddComponent(go, ClassOf<TestFilter>()));
        f->id = id;
        f->answer = false;
    };
    Ref<TestGraphic> kept = NewGraphic("Kept");
    ASSERT_TRUE(kept->get_rectTransform().Get() != nullptr);
    refusing(kept->get_gameObject(), 1);
    EXPECT_FALSE(kept->Raycast(Vector2(0, 0), nullptr));

    Engine().transformClass = nullptr;  // the next object gets a plain transform
    Ref<GameObject> plain = Engine().CreateGameObject("Plain");
    // Put back right after the one object that needs a plain transform.
    Engine().transformClass = ClassOf<RectTransform>();
    // The object is assembled by hand because NewGraphic sets a rectangle on a rect transform,
    // which this object does not have.
    Engine().AddComponent(plain, ClassOf<CanvasRenderer>());
    Ref<TestGraphic> loose = Cast<TestGraphic>(AddScript(plain, ClassOf<TestGraphic>()));
    SendEngineMessage(loose, "OnEnable");
    EXPECT_TRUE(loose->get_rectTransform().Get() == nullptr);
    refusing(plain, 2);
    EXPECT_FALSE(loose->Raycast(Vector2(0, 0), nullptr));
    // One entry for each cast: both graphics asked the filter on their own object once.
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "F1", "F2" }));
}

// A filter that casts another graphic, and one that throws: the outer walk still sees its
// own components, and a cast after the failure walks as before.
TEST_F(GraphicBaseTest, HitTestsNestedInAFilterOrEndedByOneKeepTheirOwnWalks)
{
    Ref<GameObject> top = Engine().CreateGameObject("Top");
    Ref<GameObject> other = Engine().CreateGameObject("Other");
    Ref<TestGraphic> g = NewGraphic("Panel", Rect(0, 0, 1, 1), top);
    Ref<TestGraphic> h = NewGraphic("Beside", Rect(0, 0, 1, 1), other);
    auto addFilter = [&](Ref<GameObject> go, int32_t id, bool answer) {
        Ref<TestFilter> f = Cast<TestFilter>(Engine().AddComponent(go, ClassOf<TestFilter>()));
        f->id = id;
        f->answer = answer;
        return f;
    };
    Ref<TestFilter> first = addFilter(top, 1, true);
    addFilter(top, 2, true);
    // Refuses, so the inner cast misses while the outer one has to succeed; mixing up the two
    // results would be noticed.
    addFilter(other, 3, false);
    first->alsoCast = h;
    EXPECT_TRUE(g->Raycast(Vector2(0, 0), nullptr));
    // The inner walk lies wholly between the outer filters: "F1" starts it, "F3" and "inner miss"
    // are its own, and "F2" shows the outer walk going on where it had stopped.
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "F1", "F3", "inner miss", "F2" }));

    first->alsoCast = nullptr;
    first->throws = true;
    Trace().clear();
    // Unlike a failing modifier in a frame, a failing filter is not caught by the cast, and the
    // exception reaches the caller.
    EXPECT_THROW(g->Raycast(Vector2(0, 0), nullptr), QuoraxExceptionWrapper);
    first->throws = false;
    EXPECT_TRUE(g->Raycast(Vector2(0, 0), nullptr));
    EXPECT_FALSE(h->Raycast(Vector2(0, 0), nullptr));
    // The first "F1" comes from the cast that threw. The next cast of g adds "F1" and "F2", and
    // the cast of h adds "F3".
    EXPECT_EQ(Trace(), (std::vector<std::string>{ "F1", "F1", "F2", "F3" }));
}

TEST_F(GraphicBaseTest, FadesPlayOnTheRendererAndSurviveVertexRebuilds)
{
    Ref<TestGraphic> g = NewGraphic("Panel");
    // With both channel switches off there is nothing to fade, so no coroutine is started.
    g->CrossFadeColor(Color(0, 0, 0, 0), 0.1f, true, false, false);
    EXPECT_EQ(CoroutineDriver::Running(), 0);

    CoroutineDriver::Frame(0.0f);
    g->CrossFadeAlpha(0.5f, 0.1f, true);
    CoroutineDriver::Frame(0.05f);
    Color mid = g->get_canvasRenderer()->GetColor();
    // An alpha fade leaves red, green and blue as they were.
    EXPECT_TRUE(mid.r == 1 && mid.g == 1 && mid.b == 1);
    // Half of the 0.1 seconds has passed, so alpha is 1 + (0.5 - 1) * 0.5 = 0.75.
    EXPECT_NEAR(mid.a, 0.75f, 1e-5f);
    // Rebuilds in the middle of the fade: the vertices take the graphic's own colour, while the
    // faded one is held by the renderer.
    g->SetVerticesDirty();
    Frame();
    EXPECT_NEAR(g->get_canvasRenderer()->GetColor().a, 0.75f, 1e-5f) << "the rebuild leaves the renderer's colour";
    // The second half of the duration, which brings alpha to its target of 0.5.
    CoroutineDriver::Frame(0.05f);
    EXPECT_NEAR(g->get_canvasRenderer()->GetColor().a, 0.5f, 1e-5f);
    // The fade changes the renderer's colour alone, so the graphic's own colour is still opaque
    // white.
    const Color own = g->get_color();
    EXPECT_TRUE(own.r == 1 && own.g == 1 && own.b == 1 && own.a == 1);
}
