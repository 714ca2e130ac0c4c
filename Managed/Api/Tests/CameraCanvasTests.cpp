// Cameras and canvases against the fake engine: values passed by reference and results read
// from zeroed locals, the engine-facing callbacks and the will-render event, canvas groups and
// canvas renderers.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/UI/Canvas.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace camera_canvas_tests
{

using namespace api_test;
using namespace MorvaEngine;
using fake_engine::Forwarders;
using fake_engine::Recorder;

namespace
{
    template<class T> using ValueList = System::Collections::Generic::List<T>;

    class CameraCanvasTest : public ApiTest
    {
    protected:
        void SetUp() override
        {
            // The base setup comes first because the lines after it already create objects through
            // the engine it provides.
            ApiTest::SetUp();
            // All three components sit on one object, and a new fixture is built for each test, so
            // component state set in one test is not carried over through these members.
            Ref<GameObject> go = Engine().CreateGameObject("Main Camera");
            camera = Cast<Camera>(Engine().AddComponent(go, ClassOf<Camera>()));
            renderer = Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()));
            group = Cast<CanvasGroup>(Engine().AddComponent(go, ClassOf<CanvasGroup>()));
        }
        Ref<Camera> camera;
        Ref<CanvasRenderer> renderer;
        Ref<CanvasGroup> group;
    };

    // A callback target that keeps the order of its calls.
    class Counter final : public System::Object
    {
        QUORAX_CLASS(Counter, "", "Counter", System::Object)

    public:
        // Each call appends a digit, so the number spells out the call order: from 0, First gives
        // 1 and Second then gives 12, while the reverse order would give 21.
        void First() { order = order * 10 + 1; }
        void Second() { order = order * 10 + 2; }
        void Seen(Ref<Camera> c) { seen = c; }
        int32_t order;
        Ref<Camera> seen;
    };

    // A static delegate field of a class, as the engine-facing methods read it.
    template<class D>
    Ref<D>& StaticField(const QuoraxClass* klass, const char* name)
    {
        // Returns a reference to the static storage itself, so assigning to the result changes the
        // class's field and not a copy.
        return *static_cast<Ref<D>*>(QuoraxFieldGetStaticAddress(QuoraxClassGetFieldFromName(klass, name)));
    }

    using WillRender = Canvas::WillRenderCanvases;
}

QUORAX_REGISTER(Counter, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(First);
    QUORAX_METHOD(Second);
    QUORAX_METHOD(Seen);
}

TEST_F(CameraCanvasTest, ConversionsPassThePointAndReadAZeroedResult)
{
    struct Case
    {
        const char* call;
        // The lambdas in the table capture nothing, which is what lets them be stored as plain
        // function pointers. The camera is passed in for the same reason.
        Vector3 (*convert)(Ref<Camera> c, Vector3 p);
    };
    // Each wrapper is paired with the one engine call it should make, so a wrapper that forwards
    // to a neighbouring conversion is caught by its missing record.
    const Case cases[] = {
        { "MorvaEngine.Camera::INTERNAL_CALL_WorldToViewportPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
          [](Ref<Camera> c, Vector3 p) { return c->WorldToViewportPoint(p); } },
        { "MorvaEngine.Camera::INTERNAL_CALL_ScreenToWorldPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
          [](Ref<Camera> c, Vector3 p) { return c->ScreenToWorldPoint(p); } },
        { "MorvaEngine.Camera::INTERNAL_CALL_ScreenToViewportPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
          [](Ref<Camera> c, Vector3 p) { return c->ScreenToViewportPoint(p); } },
        { "MorvaEngine.Camera::INTERNAL_CALL_ViewportToScreenPoint(MorvaEngine.Camera,MorvaEngine.Vector3&,MorvaEngine.Vector3&)",
          [](Ref<Camera> c, Vector3 p) { return c->ViewportToScreenPoint(p); } },
    };
    for (const Case& c : cases)
    {
        // For 3, 4, 5 the fake answers 6, 8, 6. All three parts differ from the input, so a
        // wrapper that handed its argument back would fail.
        const Vector3 result = c.convert(camera, Vector3(3.0f, 4.0f, 5.0f));
        // Only the camera and the point are listed, although the signature has two vectors by
        // reference; the second is the slot for the result.
        EXPECT_EQ("<Camera>, 3, 4, 5", Recorder().Last(c.call)->args) << c.call;
        EXPECT_TRUE(Vector3::op_Equality(Vector3(6.0f, 8.0f, 6.0f), result)) << c.call;
    }
    const Ray ray = camera->ScreenPointToRay(Vector3(10.0f, 20.0f, 0.0f));
    EXPECT_EQ(10.0f, ray.m_Origin.x);
    EXPECT_EQ(1.0f, ray.m_Direction.z);
    EXPECT_EQ(640.0f, camera->get_pixelRect().get_width());
    EXPECT_TRUE(Forwarders().conversionResultWasZero) << "every result arrived zeroed";
}

TEST_F(CameraCanvasTest, MatricesAndRaysGoByReference)
{
    // One element on the diagonal and one off it are set and the rest stay zero, so a copy that
    // loses part of the matrix shows up after the round trip.
    Matrix4x4 projection = {};
    projection.m00 = 2.0f;
    projection.m23 = -1.0f;
    camera->set_projectionMatrix(projection);
    EXPECT_TRUE(camera->get_projectionMatrix().Equals(projection));
    EXPECT_TRUE(Forwarders().conversionResultWasZero);

    Ref<GameObject> hit = Engine().CreateGameObject("Chip");
    const char* call = "MorvaEngine.Camera::INTERNAL_CALL_RaycastTry(MorvaEngine.Camera,MorvaEngine.Ray&,System.Single,System.Int32)";
    // Sets the object this call will answer with; the wrapper then has to return that same object.
    Recorder().SetObjectResult(call, hit.GetObject());
    Ray ray = {};
    ray.m_Origin = Vector3(1.0f, 2.0f, 3.0f);
    ray.m_Direction = Vector3(0.0f, 0.0f, 1.0f);
    EXPECT_TRUE(ReferenceEquals(hit, camera->RaycastTry(ray, 100.0f, 32)));
    // The ray is recorded as its six numbers, origin first and direction second, followed by the
    // two plain arguments.
    EXPECT_EQ("<Camera>, 1, 2, 3, 0, 0, 1, 100, 32", Recorder().Last(call)->args);
}

TEST_F(CameraCanvasTest, TheCameraCallbacksInvokeTheirFieldWhenSet)
{
    Camera::FireOnPreCull(camera);
    Camera::FireOnPreRender(camera);
    Camera::FireOnPostRender(camera);  // no field is set: nothing runs
    Ref<Counter> counter = New<Counter>();
    // The handler is put straight into the static field, since that field is what the Fire methods
    // read.
    Ref<Camera::CameraCallback>& preRender = StaticField<Camera::CameraCallback>(ClassOf<Camera>(), "onPreRender");
    preRender = Camera::CameraCallback::Bind<&Counter::Seen>(counter);
    // Firing a different callback must leave the counter untouched, which shows that each method
    // reads its own field.
    Camera::FireOnPreCull(camera);
    EXPECT_TRUE(counter->seen.Get() == nullptr);
    Camera::FireOnPreRender(camera);
    EXPECT_TRUE(ReferenceEquals(camera, counter->seen));
    // The field is static and outlives the test, so a handler left in it would still be called by
    // camera callbacks fired in later tests.
    preRender = nullptr;
}

TEST_F(CameraCanvasTest, WillRenderHandlersRunInTheOrderAdded)
{
    Ref<Counter> counter = New<Counter>();
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(0, counter->order) << "no subscriber: nothing runs";
    Ref<WillRender> first = WillRender::Bind<&Counter::First>(counter);
    Ref<WillRender> second = WillRender::Bind<&Counter::Second>(counter);
    Canvas::add_willRenderCanvases(first);
    Canvas::add_willRenderCanvases(second);
    Canvas::SendWillRenderCanvases();
    EXPECT_EQ(12, counter->order);
    // Forcing an update raises the same event as the engine's own notice. The digits go on from 12
    // through 121 to 1212.
    Canvas::ForceUpdateCanvases();
    EXPECT_EQ(1212, counter->order);
    // Once both are removed the event is null again and not an empty delegate. This also matters
    // to other tests, because the subscriber list is static.
    Canvas::remove_willRenderCanvases(first);
    Canvas::remove_willRenderCanvases(second);
    EXPECT_TRUE(Canvas::GetWillRenderCanvases().Get() == nullptr);
}

TEST_F(CameraCanvasTest, AnotherDelegateTypeLeavesTheWillRenderEventAlone)
{
    // Wrapping the object does not check its type, so a delegate of the wrong kind gets as far as
    // the add, which has to refuse it.
    Ref<WillRender> other = Ref<WillRender>::FromObject(System::Action<>::Create([] {}).GetObject());
    // With no subscriber there is nothing to combine with, so it is the cast to the event's type
    // that fails. With one subscriber, further down, the combining fails first and raises a
    // different exception.
    Raised<System::InvalidCastException>([&] { Canvas::add_willRenderCanvases(other); });
    EXPECT_TRUE(Canvas::GetWillRenderCanvases().Get() == nullptr);

    Ref<Counter> counter = New<Counter>();
    Ref<WillRender> first = WillRender::Bind<&Counter::First>(counter);
    Canvas::add_willRenderCanvases(first);
    Raised<System::ArgumentException>([&] { Canvas::add_willRenderCanvases(other); });  // the delegates do not combine
    // The event still holds the very same delegate object, so the failed add has changed nothing.
    EXPECT_TRUE(ReferenceEquals(first, Canvas::GetWillRenderCanvases()));
    Canvas::remove_willRenderCanvases(first);
}

TEST_F(CameraCanvasTest, ACanvasGroupFiltersByItsRaycastBlocking)
{
    // The same group seen through its interface, so the direct call and the interface call can be
    // compared for each point.
    Ref<ICanvasRaycastFilter> filter = group;
    for (bool blocks : { true, false })
    {
        group->set_blocksRaycasts(blocks);
        // The points are the origin, one far away and an ordinary one, and the second call passes
        // no camera. The answer must follow the blocking flag alone.
        for (Vector2 point : { Vector2(0.0f, 0.0f), Vector2(-5.0f, 1e6f), Vector2(100.0f, 20.0f) })
        {
            EXPECT_EQ(blocks, group->IsRaycastLocationValid(point, camera));
            EXPECT_EQ(blocks, filter->IsRaycastLocationValid(point, nullptr));
        }
    }
}

TEST_F(CameraCanvasTest, ACanvasGroupReadsBackItsOwnAlphaOnceSet)
{
    // Alpha is read five times below, three times from group and twice from other, which is the
    // count expected at the end.
    constexpr const char* kGetAlpha = "MorvaEngine.CanvasGroup::get_alpha()";
    Ref<CanvasGroup> other = Cast<CanvasGroup>(Engine().AddComponent(Engine().CreateGameObject("Other"), ClassOf<CanvasGroup>()));
    Recorder().SetResult(kGetAlpha, 0.5f);
    EXPECT_EQ(group->get_alpha(), 0.5f);  // never set: the recorder's answer
    // Two writes in a row, so that the read has to give the latest value and not the first one
    // stored.
    group->set_alpha(0.25f);
    group->set_alpha(0.75f);
    EXPECT_EQ(group->get_alpha(), 0.75f);
    EXPECT_EQ(other->get_alpha(), 0.5f);  // each group its own
    // Zero is a value like any other: once it is set, the read must not fall back to the prepared
    // 0.5.
    other->set_alpha(0.0f);
    EXPECT_EQ(other->get_alpha(), 0.0f);
    EXPECT_EQ(group->get_alpha(), 0.75f);
    // Both calls are still recorded.
    EXPECT_EQ(Recorder().Count(kGetAlpha), 5u);
    // The last write was made to the other group, so its 0 is recorded here and not the 0.75
    // written earlier.
    EXPECT_EQ(Recorder().Last("MorvaEngine.CanvasGroup::set_alpha(System.Single)")->args, "<CanvasGroup>, 0");
}

TEST_F(CameraCanvasTest, SetMaterialKeepsTheOtherMaterials)
{
    Ref<Shader> shader = Ref<Shader>::FromObject(fake_engine::NewEngineObject(ClassOf<Shader>(), "UI/Default"));
    Ref<Material> a = New<Material>(shader), b = New<Material>(shader), c = New<Material>(shader), d = New<Material>(shader);
    Ref<Texture> texture = Ref<Texture>::FromObject(fake_engine::NewEngineObject(ClassOf<Texture>(), "atlas"));

    // The renderer starts without material slots, so this overload has to make room for one before
    // it can store the material.
    renderer->SetMaterial(d, texture);
    EXPECT_EQ(1, renderer->get_materialCount()) << "none: one";
    EXPECT_TRUE(ReferenceEquals(d, Ref<Material>::FromObject(fake_engine::CanvasMaterial(renderer.GetObject(), 0))));

    // Slots 0, 1 and 2 are filled with a, b and c. The texture overload then replaces only a in
    // slot 0, so the result is d, b, c.
    renderer->set_materialCount(3);
    renderer->SetMaterial(a, 0);
    renderer->SetMaterial(b, 1);
    renderer->SetMaterial(c, 2);
    // The second argument picks the overload: a number is a slot index, while a texture means the
    // first slot and is stored along with the material.
    renderer->SetMaterial(d, texture);
    EXPECT_EQ(3, renderer->get_materialCount());
    EXPECT_TRUE(ReferenceEquals(d, Ref<Material>::FromObject(fake_engine::CanvasMaterial(renderer.GetObject(), 0))));
    EXPECT_TRUE(ReferenceEquals(b, Ref<Material>::FromObject(fake_engine::CanvasMaterial(renderer.GetObject(), 1))));
    EXPECT_TRUE(ReferenceEquals(c, Ref<Material>::FromObject(fake_engine::CanvasMaterial(renderer.GetObject(), 2))));
    EXPECT_TRUE(ReferenceEquals(texture, Ref<Texture>::FromObject(fake_engine::CanvasTexture(renderer.GetObject()))));
}

TEST_F(CameraCanvasTest, ColoursAndClippingGoByReference)
{
    // Four different values, so that swapped channels would be noticed. Nothing is computed on the
    // way, which is why an exact comparison is enough.
    renderer->SetColor(Color(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_TRUE(renderer->GetColor().Equals(Color(0.1f, 0.2f, 0.3f, 0.4f)));
    EXPECT_TRUE(Forwarders().conversionResultWasZero);
    // The rectangle also goes by reference and is recorded as position followed by size.
    renderer->EnableRectClipping(Rect(1.0f, 2.0f, 30.0f, 40.0f));
    EXPECT_EQ("<CanvasRenderer>, 1, 2, 30, 40",
              Recorder().Last("MorvaEngine.CanvasRenderer::INTERNAL_CALL_EnableRectClipping(MorvaEngine.CanvasRenderer,MorvaEngine.Rect&)")->args);
}

TEST_F(CameraCanvasTest, TheSevenListSplitLeavesTheIndicesAlone)
{
    const char* split = "MorvaEngine.CanvasRenderer::SplitUIVertexStreamsInternal(System.Object,System.Object,System.Object,System.Object,"
                        "System.Object,System.Object,System.Object)";
    // The spelling of the method name is part of the key and has to stay exactly as it is, or the
    // recorder will find no call.
    const char* indices = "MorvaEngine.CanvasRenderer::SplitIndiciesStreamsInternal(System.Object,System.Object)";
    const char* create = "MorvaEngine.CanvasRenderer::CreateUIVertexStreamInternal(System.Object,System.Object,System.Object,System.Object,"
                         "System.Object,System.Object,System.Object,System.Object)";
    // The lists stay empty because only the calls made are of interest, not the split itself.
    Ref<ValueList<UIVertex>> verts = New<ValueList<UIVertex>>();
    Ref<ValueList<Vector3>> positions = New<ValueList<Vector3>>(), normals = New<ValueList<Vector3>>();
    Ref<ValueList<Color32>> colors = New<ValueList<Color32>>();
    Ref<ValueList<Vector2>> uv0 = New<ValueList<Vector2>>(), uv1 = New<ValueList<Vector2>>();
    Ref<ValueList<Vector4>> tangents = New<ValueList<Vector4>>();
    Ref<ValueList<int32_t>> triangles = New<ValueList<int32_t>>();

    // Without a triangle list there is nowhere to put indices, so the second engine call must not
    // be made at all.
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0, uv1, normals, tangents);
    EXPECT_EQ(1u, Recorder().Count(split));
    EXPECT_EQ(0u, Recorder().Count(indices));
    // The counts add up over the whole test: this second split brings the total to 2, and the
    // extra list brings the first index call.
    CanvasRenderer::SplitUIVertexStreams(verts, positions, colors, uv0, uv1, normals, tangents, triangles);
    EXPECT_EQ(2u, Recorder().Count(split));
    EXPECT_EQ("<List`1>, <List`1>", Recorder().Last(indices)->args);
    // Building the stream takes all eight lists in one engine call, whereas splitting with
    // triangles needs two.
    CanvasRenderer::CreateUIVertexStream(verts, positions, colors, uv0, uv1, normals, tangents, triangles);
    EXPECT_EQ(1u, Recorder().Count(create));
}

}  // namespace camera_canvas_tests
