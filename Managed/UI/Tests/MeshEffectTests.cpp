// The mesh effect base (its graphic found on the same object, dirtied on enable, disable and
// animation), the vertex helper's triangle-list streams the effects work on, and the shadow,
// outline and position-as-UV1 effects.
#include "Managed/UI/Tests/FoundationTestSupport.h"
#include "Managed/UI/Tests/VertexHelperProbe.h"

#include "Managed/UI/Core/BaseMeshEffect.h"
#include "Managed/UI/Core/Outline.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

using namespace ui_test;
using MorvaEngine::CanvasRenderer;
using MorvaEngine::Color;
using MorvaEngine::Color32;
using MorvaEngine::UIVertex;
using MorvaEngine::Vector2;
using MorvaEngine::Vector3;
using MorvaEngine::Vector4;
using MorvaEngine::UI::Image;
using MorvaEngine::UI::Outline;
using MorvaEngine::UI::PositionAsUV1;
using MorvaEngine::UI::Shadow;
using MorvaEngine::UI::VertexHelper;

namespace ui_test
{
    // Moves every vertex up by 1; tells which graphic it found.
    class RaiseEffect final : public MorvaEngine::UI::BaseMeshEffect
    {
        QUORAX_CLASS(RaiseEffect, "", "RaiseEffect", MorvaEngine::UI::BaseMeshEffect)

    public:
        // Each vertex is copied out, changed and written back by index; without the SetUIVertex
        // call the raise would stay in the local copy. The effect does not look at its enabled
        // state, so a direct call changes the helper at any time.
        void ModifyMesh(Ref<VertexHelper> vh) override
        {
            for (int32_t i = 0; i < vh->get_currentVertCount(); ++i)
            {
                UIVertex v;
                vh->PopulateUIVertex(v, i);
                v.position.y += 1.0f;
                vh->SetUIVertex(v, i);
            }
        }
        Ref<MorvaEngine::UI::Graphic> Found() { return get_graphic(); }
    };
}

QUORAX_REGISTER(ui_test::RaiseEffect, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    using VertexList = System::Collections::Generic::List<UIVertex>;

    class MeshEffectTest : public FoundationTest
    {
    protected:
        // The tag goes into the colour and each texture channel in a different arrangement, so
        // that a lost or swapped channel shows in Same. Tag 2 gives uv0 (2, 0), uv1 (0, 2), uv2
        // (2, 2), uv3 (-2, 2) and a tangent w of 2.
        static UIVertex Vertex(float x, float y, uint8_t tag)
        {
            UIVertex v;
            v.position = Vector3(x, y, 0);
            v.normal = Vector3(0, 0, -1);
            v.color = Color32(tag, 0, 0, 255);
            v.uv0 = Vector2(tag, 0);
            v.uv1 = Vector2(0, tag);
            v.uv2 = Vector2(tag, tag);
            // The byte is promoted to int before the minus sign applies, so tag 2 gives -2 and not
            // 254.
            v.uv3 = Vector2(-tag, tag);
            v.tangent = Vector4(1, 0, 0, tag);
            return v;
        }
        // A square of side 100 whose corners run from the origin up, across and down, tagged 1 to
        // 4. Each call builds a new array, so a caller may alter its vertices, as QuadHelper does,
        // without touching another's.
        static Ref<Array<UIVertex>> Quad()
        {
            Ref<Array<UIVertex>> quad = Array<UIVertex>::New(4);
            quad->at(0) = Vertex(0, 0, 1);
            quad->at(1) = Vertex(0, 100, 2);
            quad->at(2) = Vertex(100, 100, 3);
            quad->at(3) = Vertex(100, 0, 4);
            return quad;
        }
        // Of the colour only red and alpha are compared. Vertex sets green and blue to 0, so a
        // difference in those two would pass unseen here.
        static bool Same(const UIVertex& a, const UIVertex& b)
        {
            return a.position == b.position && a.normal == b.normal && a.color.r == b.color.r && a.color.a == b.color.a && a.uv0 == b.uv0 &&
                   a.uv1 == b.uv1 && a.uv2 == b.uv2 && a.uv3 == b.uv3 && a.tangent == b.tangent;
        }
    };

    TEST_F(MeshEffectTest, TheStreamHasOneVertexPerCornerAndComesBackWithEveryChannel)
    {
        Ref<VertexHelper> vh = New<VertexHelper>();
        vh->AddUIVertexQuad(Quad());
        Ref<VertexList> stream = New<VertexList>();
        stream->Add(Vertex(9, 9, 9));  // replaced
        vh->GetUIVertexStream(stream);
        ASSERT_EQ(stream->get_Count(), 6);
        // The quad's two triangles, 0-1-2 and 2-3-0, share corners 0 and 2, so four vertices
        // become six stream entries.
        const int32_t corners[] = { 0, 1, 2, 2, 3, 0 };
        for (int32_t i = 0; i < 6; ++i)
        {
            // The expected vertex is read back from the helper and not taken from Quad(), since
            // Same also compares uv2 and uv3, which the helper no longer holds as they were built.
            UIVertex expected;
            vh->PopulateUIVertex(expected, corners[i]);
            EXPECT_TRUE(Same(stream->get_Item(i), expected)) << i;
        }
        // Entry 1 is corner 1 with tag 2; had its uv2 been kept, it would read (2, 2).
        EXPECT_EQ(stream->get_Item(1).uv2, Vector2(0, 0));  // the quad's add drops uv2 and uv3

        Ref<VertexHelper> refilled = New<VertexHelper>();
        refilled->AddVert(Vertex(5, 5, 5));  // replaced
        Ref<VertexList> triangles = New<VertexList>();
        for (int32_t i = 0; i < 4; ++i)
            triangles->Add(Quad()->at(i < 3 ? i : 0));
        // The fourth entry, a repeat of corner 0, goes again, which leaves one whole triangle made
        // of corners 0, 1 and 2.
        triangles->RemoveAt(3);
        refilled->AddUIVertexTriangleStream(triangles);
        EXPECT_EQ(refilled->get_currentVertCount(), 3);
        // A triangle stream carries no indices, so the refilled helper numbers the entries in
        // order, and the vertex and index it held before are gone.
        EXPECT_EQ(IndicesOf(refilled), (std::vector<int32_t>{ 0, 1, 2 }));
        for (int32_t i = 0; i < 3; ++i)
        {
            UIVertex got;
            refilled->PopulateUIVertex(got, i);
            EXPECT_TRUE(Same(got, Quad()->at(i))) << i;  // uv2 and uv3 too
        }
        // A null list is accepted in both directions and changes nothing: the helper keeps the
        // three vertices of the refill before, where an empty list in its place might have cleared
        // them.
        refilled->AddUIVertexTriangleStream(nullptr);
        vh->GetUIVertexStream(nullptr);
        EXPECT_EQ(refilled->get_currentVertCount(), 3);
        vh->Dispose();
        refilled->Dispose();
    }

    TEST_F(MeshEffectTest, AnEffectWithoutAGraphicSwitchesHarmlessly)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Plain");
        // The effect is the one script on this object, so its graphic lookup finds null and each
        // of the three messages has to cope with that.
        Ref<RaiseEffect> effect = Cast<RaiseEffect>(AddScript(go, ClassOf<RaiseEffect>()));
        for (const char* message : { "OnEnable", "OnDisable", "OnDidApplyAnimationProperties" })
            SendEngineMessage(effect, message);
        EXPECT_EQ(effect->Found().Get(), nullptr);
    }

    TEST_F(MeshEffectTest, SwitchingOrAnimatingAnEffectQueuesItsGraphicForRebuild)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Label");
        Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
        Engine().AddComponent(go, ClassOf<RectTransform>());
        Ref<Image> image = Cast<Image>(AddScript(go, ClassOf<Image>()));
        Ref<RaiseEffect> effect = Cast<RaiseEffect>(AddScript(go, ClassOf<RaiseEffect>()));
        EXPECT_EQ(effect->Found().Get(), image.Get());
        for (const char* message : { "OnEnable", "OnDisable", "OnDidApplyAnimationProperties" })
        {
            // Counter and callback are new for each message, so each must cause exactly one mark
            // by itself; a sum over the three could hide a message that marks twice beside one
            // that does not mark.
            int32_t dirty = 0;
            Ref<MorvaEngine::Events::MorvaAction<>> watch = MorvaEngine::Events::MorvaAction<>::Create([&dirty] { ++dirty; });
            image->RegisterDirtyVerticesCallback(watch);
            Frame();  // empties the queue
            SendEngineMessage(effect, message);
            EXPECT_EQ(dirty, 1) << message;
            // The callback holds a reference to this pass's local counter. It has to be taken off
            // before the pass ends, or a later mark would write to a variable that is gone.
            image->UnregisterDirtyVerticesCallback(watch);
        }
        // Its own rewrite works on the helper it is given.
        Ref<VertexHelper> vh = New<VertexHelper>();
        vh->AddUIVertexQuad(Quad());
        // ModifyMesh is called directly here, without a rebuild. Corner 1 starts at y = 100 and is
        // raised to 101.
        effect->ModifyMesh(vh);
        UIVertex top;
        vh->PopulateUIVertex(top, 1);
        EXPECT_EQ(top.position.y, 101.0f);
        vh->Dispose();
    }
}

namespace
{
    // An effect on an object with an image, and a helper holding a quad whose vertices carry
    // alpha 255, 0, 128 and 255.
    class ShadowEffectTest : public MeshEffectTest
    {
    protected:
        // Puts the effect beside a new image and keeps that image in the fixture, where DirtyMarks
        // watches it. A second call replaces the image, so marks on the earlier one are no longer
        // counted.
        template<class T>
        Ref<T> EffectOnImage()
        {
            Ref<GameObject> go = Engine().CreateGameObject("Label");
            Cast<CanvasRenderer>(Engine().AddComponent(go, ClassOf<CanvasRenderer>()))->SetColor(Color::get_white());
            Engine().AddComponent(go, ClassOf<RectTransform>());
            image = Cast<Image>(AddScript(go, ClassOf<Image>()));
            return Cast<T>(AddScript(go, ClassOf<T>()));
        }
        // In stream order the corners 0, 1, 2, 2, 3, 0 carry alpha 255, 0, 128, 128, 255, 255, so
        // entry 1 is the transparent one and entry 2 the half-transparent one. The caller disposes
        // of the helper.
        static Ref<VertexHelper> QuadHelper()
        {
            Ref<VertexHelper> vh = New<VertexHelper>();
            Ref<Array<UIVertex>> quad = Quad();
            const uint8_t alphas[] = { 255, 0, 128, 255 };
            for (int32_t i = 0; i < 4; ++i)
                quad->at(i).color.a = alphas[i];
            vh->AddUIVertexQuad(quad);
            return vh;
        }
        // Copies the triangle stream into a vector of values, so a snapshot taken before
        // ModifyMesh stays as it was when the helper changes.
        static std::vector<UIVertex> Stream(Ref<VertexHelper> vh)
        {
            Ref<VertexList> stream = New<VertexList>();
            vh->GetUIVertexStream(stream);
            std::vector<UIVertex> out;
            for (int32_t i = 0; i < stream->get_Count(); ++i)
                out.push_back(stream->get_Item(i));
            return out;
        }
        // Counts the image's vertex-dirty marks while body runs.
        template<class Body>
        int32_t DirtyMarks(Body body)
        {
            // The image must have been set by EffectOnImage first. The callback is registered for
            // the length of body alone, so marks from setting up or from a Frame between two calls
            // do not count.
            int32_t dirty = 0;
            Ref<MorvaEngine::Events::MorvaAction<>> watch = MorvaEngine::Events::MorvaAction<>::Create([&dirty] { ++dirty; });
            image->RegisterDirtyVerticesCallback(watch);
            body();
            image->UnregisterDirtyVerticesCallback(watch);
            return dirty;
        }
        Ref<Image> image;
    };

    TEST_F(ShadowEffectTest, TheShadowDrawsAnOffsetCopyBehindTheGraphic)
    {
        Ref<Shadow> shadow = EffectOnImage<Shadow>();
        EXPECT_EQ(shadow->get_effectDistance(), Vector2(1, -1));
        EXPECT_TRUE(shadow->get_useGraphicAlpha());
        Ref<VertexHelper> vh = QuadHelper();
        const std::vector<UIVertex> before = Stream(vh);
        shadow->ModifyMesh(vh);
        const std::vector<UIVertex> after = Stream(vh);
        // The six shadow entries come first and the graphic's six follow unchanged. Triangles are
        // drawn in list order, so the graphic covers its shadow.
        ASSERT_EQ(after.size(), 12u);
        for (size_t i = 0; i < 6; ++i)
        {
            EXPECT_TRUE(Same(after[6 + i], before[i])) << i;
            EXPECT_EQ(after[i].position, before[i].position + Vector3(1, -1, 0)) << i;
            EXPECT_EQ(after[i].uv0, before[i].uv0) << i;
            // Default alpha 0.5 is the byte 127, times the vertex's own alpha / 255.
            EXPECT_EQ((int)after[i].color.a, 127 * before[i].color.a / 255) << i;
            // The shadow's colour replaces the vertex colour and does not tint it: the reds 1 to 4
            // of the quad's tags become 0.
            EXPECT_EQ((int)after[i].color.r, 0) << i;
        }
        // Entry 2 is corner 2 with alpha 128. The product 16256 / 255 is 63.7, and whole-number
        // division cuts it to 63.
        EXPECT_EQ((int)after[2].color.a, 63);  // 127 * 128 / 255
        shadow->set_useGraphicAlpha(false);
        Ref<VertexHelper> plain = QuadHelper();
        shadow->ModifyMesh(plain);
        EXPECT_EQ((int)Stream(plain)[1].color.a, 127);  // the alpha-0 vertex keeps the shadow's alpha

        Ref<VertexHelper> empty = New<VertexHelper>();
        // With no vertices there is nothing to copy, and the helper must come back empty.
        shadow->ModifyMesh(empty);
        EXPECT_EQ(empty->get_currentVertCount(), 0);
        for (Ref<VertexHelper> h : { vh, plain, empty })
            h->Dispose();
    }

    TEST_F(ShadowEffectTest, TheSettersClampTheDistanceAndMarkTheGraphic)
    {
        Ref<Shadow> shadow = EffectOnImage<Shadow>();
        // Each axis is limited to the range -600 to 600 by itself, so (700, -700) is stored as
        // (600, -600), with one mark for the change.
        EXPECT_EQ(DirtyMarks([&] { shadow->set_effectDistance(Vector2(700, -700)); }), 1);
        EXPECT_EQ(shadow->get_effectDistance(), Vector2(600, -600));
        Frame();
        // The stored value is already the clamped (600, -600), so setting it again changes nothing
        // and must not mark the graphic.
        EXPECT_EQ(DirtyMarks([&] { shadow->set_effectDistance(Vector2(600, -600)); }), 0);
        EXPECT_EQ(DirtyMarks([&] { shadow->set_effectColor(shadow->get_effectColor()); }), 1);  // no equality test
        Frame();
        // True is already the default, so this setter too marks the graphic without comparing old
        // and new.
        EXPECT_EQ(DirtyMarks([&] { shadow->set_useGraphicAlpha(true); }), 1);

        // Without a graphic the setters only store.
        Ref<Shadow> loose = Cast<Shadow>(AddScript(Engine().CreateGameObject("Loose"), ClassOf<Shadow>()));
        loose->set_effectColor(Color(1, 0, 0, 1));
        loose->set_effectDistance(Vector2(3, 3));
        EXPECT_EQ(loose->get_effectDistance(), Vector2(3, 3));
    }

    TEST_F(ShadowEffectTest, TheOutlineDrawsFourDiagonalShadowsAndTheGraphicLast)
    {
        Ref<Outline> outline = EffectOnImage<Outline>();
        outline->set_effectDistance(Vector2(2, 3));
        // 128 / 255 is chosen to come out as the byte 128, so a vertex of alpha 255 keeps exactly
        // that value after the multiplication.
        outline->set_effectColor(Color(0, 0, 1, 128.0f / 255.0f));
        Ref<VertexHelper> vh = QuadHelper();
        const std::vector<UIVertex> before = Stream(vh);
        outline->ModifyMesh(vh);
        const std::vector<UIVertex> after = Stream(vh);
        // Four shadow blocks of six entries, then the graphic's own six: 5 * 6 = 30, with the
        // graphic at entries 24 to 29.
        ASSERT_EQ(after.size(), 30u);
        const Vector3 offsets[] = { Vector3(2, 3, 0), Vector3(2, -3, 0), Vector3(-2, 3, 0), Vector3(-2, -3, 0) };
        for (size_t block = 0; block < 4; ++block)
            for (size_t i = 0; i < 6; ++i)
            {
                const UIVertex& v = after[block * 6 + i];
                // Every offset counts from the graphic's own position. A block made from the
                // shadow before it would add up the offsets and multiply the alpha twice.
                EXPECT_EQ(v.position, before[i].position + offsets[block]) << block << ":" << i;
                EXPECT_EQ((int)v.color.b, 255);
            }
        for (size_t i = 0; i < 6; ++i)
            EXPECT_TRUE(Same(after[24 + i], before[i])) << i;
        // Alpha byte 128: 128 on a vertex of alpha 255, 0 on one of alpha 0, in every block.
        EXPECT_EQ((int)after[0].color.a, 128);
        EXPECT_EQ((int)after[1].color.a, 0);
        // Entry 1 of the last shadow block, again the corner with alpha 0.
        EXPECT_EQ((int)after[18 + 1].color.a, 0);

        outline->set_enabled(false);
        Ref<VertexHelper> untouched = QuadHelper();
        outline->ModifyMesh(untouched);
        // A disabled outline leaves the helper alone: four vertices with shared corners. Even a
        // mere round trip through the triangle stream would have turned them into six.
        EXPECT_EQ(untouched->get_currentVertCount(), 4);
        EXPECT_EQ(IndicesOf(untouched), (std::vector<int32_t>{ 0, 1, 2, 2, 3, 0 }));
        vh->Dispose();
        untouched->Dispose();
    }

    TEST_F(ShadowEffectTest, PositionAsUV1WritesThePositionEvenWhenDisabled)
    {
        Ref<PositionAsUV1> effect = EffectOnImage<PositionAsUV1>();
        effect->set_enabled(false);
        Ref<VertexHelper> vh = QuadHelper();
        effect->ModifyMesh(vh);
        // The vertices are rewritten in place and not through a triangle stream, so the count
        // stays 4 and the corners keep their indices.
        ASSERT_EQ(vh->get_currentVertCount(), 4);
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex v;
            vh->PopulateUIVertex(v, i);
            // Corner 2, for example, was built with uv1 (0, 3) and now reads (100, 100).
            EXPECT_EQ(v.uv1, Vector2(v.position.x, v.position.y)) << i;
            EXPECT_EQ(v.uv0, Quad()->at(i).uv0) << i;
        }
        vh->Dispose();
    }
}
