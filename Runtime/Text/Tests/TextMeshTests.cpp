// The TextMesh component: its stored form in every binary kind, placement by anchor,
// character size, rebuilds only on a changed text, the rebuild after a font change.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Shaders/Material.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"
#include "Runtime/Text/Tests/TextSerializeSupport.h"
#include "Runtime/Text/TextMesh.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace text_mesh_tests
{

using TextRenderingPrivate::TextMesh;
using TextRenderingPrivate::TextMeshGenerator;
using texttest::Scoped;

namespace
{
    // Each test runs between a start and a stop of the text rendering module, which brings the
    // hooks for font changes. Text meshes get their fields either written directly, followed by an
    // explicit UpdateMesh, or through SetText, which rebuilds by itself when the text differs.
    // Results are read from the built mesh and from the size of the shared generator cache.
    class TextMeshComponent : public ::testing::Test
    {
    protected:
        void SetUp() override { TextRenderingModuleStart(); }
        void TearDown() override { TextRenderingModuleStop(); }

        // Writing the fields does not rebuild anything, so UpdateMesh must come last, once font,
        // text, anchor and size are all in place. Fields not named here keep the values the
        // component was made with.
        void Fill(TextMesh& mesh, const char* text, int anchor = 0, float characterSize = 1.0f)
        {
            mesh.m_Font = PPtr<TextRendering::Font>(&m_Font.font());
            mesh.m_Text = text;
            mesh.m_Anchor = (int16_t)anchor;
            mesh.m_CharacterSize = characterSize;
            mesh.UpdateMesh();
        }

        // A member, so it is built before SetUp and destroyed after TearDown; the module stops
        // while the font still exists.
        texttest::FakeFont m_Font;
    };

    // Floats are compared exactly, because a stored value must come back bit for bit. Fonts are
    // compared by instance ID, which needs no loaded object. A new serialized field must be added
    // here too, or its loss in a round trip goes unnoticed.
    void ExpectSame(const TextMesh& x, const TextMesh& y)
    {
        EXPECT_EQ(x.m_Text, y.m_Text);
        EXPECT_EQ(x.m_OffsetZ, y.m_OffsetZ);
        EXPECT_EQ(x.m_CharacterSize, y.m_CharacterSize);
        EXPECT_EQ(x.m_LineSpacing, y.m_LineSpacing);
        EXPECT_EQ(x.m_Anchor, y.m_Anchor);
        EXPECT_EQ(x.m_Alignment, y.m_Alignment);
        EXPECT_EQ(x.m_TabSize, y.m_TabSize);
        EXPECT_EQ(x.m_FontSize, y.m_FontSize);
        EXPECT_EQ(x.m_FontStyle, y.m_FontStyle);
        EXPECT_EQ(x.m_RichText, y.m_RichText);
        EXPECT_EQ(x.m_Font.GetInstanceID(), y.m_Font.GetInstanceID());
        EXPECT_EQ(x.m_Color, y.m_Color);
    }
}

TEST_F(TextMeshComponent, RoundTripsInEveryBinaryKind)
{
    Scoped<TextMesh> source;
    // Many of these values differ from the defaults that Reset gives, so a field skipped on
    // reading shows up as a difference.
    source->m_Text = "Hello";
    source->m_OffsetZ = 0.5f;
    source->m_CharacterSize = 2.0f;
    source->m_LineSpacing = 1.5f;
    source->m_Anchor = 8;
    source->m_Alignment = 2;
    source->m_TabSize = 3.0f;
    source->m_FontSize = 24;
    source->m_FontStyle = 3;
    source->m_RichText = false;
    source->m_Font = PPtr<TextRendering::Font>(&m_Font.font());
    // Four different bytes, so that a wrong byte order in the colour is seen.
    source->m_Color = ColorRGBA32(1, 2, 3, 4);

    const std::vector<uint8_t> bytes = texttest::WriteObject(*source);
    Scoped<TextMesh> plain;
    ASSERT_TRUE(texttest::ReadObject(*plain, bytes));
    ExpectSame(*source, *plain);

    const TypeTree tree = texttest::TreeOf(*source);
    // Swaps a copy; the unswapped bytes are needed again for the converting read.
    std::vector<uint8_t> swapped = bytes;
    // The tree describes the colour as one 4-byte integer, so the swap turns its bytes 1, 2, 3, 4
    // into 4, 3, 2, 1, and the swapped read must turn them back as one integer.
    ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
    Scoped<TextMesh> fromSwapped;
    ASSERT_TRUE(texttest::ReadObject(*fromSwapped, swapped, true));
    ExpectSame(*source, *fromSwapped);

    Scoped<TextMesh> converted;
    texttest::ConvertingRead(*converted, tree, bytes);
    ExpectSame(*source, *converted);

    // The plain read takes the fields by position, so order and width are part of the stored form:
    // moving a field or widening an SInt16 would break data already written.
    const std::vector<std::string> expected = {
        "PPtr<GameObject> m_GameObject", "string m_Text", "float m_OffsetZ", "float m_CharacterSize",
        "float m_LineSpacing", "SInt16 m_Anchor", "SInt16 m_Alignment", "float m_TabSize", "int m_FontSize",
        "int m_FontStyle", "bool m_RichText", "PPtr<Font> m_Font", "ColorRGBA m_Color",
    };
    EXPECT_EQ(texttest::TopLevelFields(tree), expected);
    const std::string dump = DumpTypeTree(tree).c_str();
    EXPECT_NE(dump.find("unsigned int rgba"), std::string::npos) << dump;
}

TEST_F(TextMeshComponent, ResetGivesTheDefaults)
{
    Scoped<TextMesh> mesh;
    // Three fields are moved away from their defaults first, so the checks show that Reset
    // overwrites them.
    mesh->m_CharacterSize = 5.0f;
    mesh->m_RichText = false;
    mesh->m_Color = ColorRGBA32(0, 0, 0, 0);
    mesh->Reset();
    EXPECT_EQ(mesh->m_CharacterSize, 1.0f);
    EXPECT_EQ(mesh->m_LineSpacing, 1.0f);
    EXPECT_EQ(mesh->m_TabSize, 4.0f);
    EXPECT_TRUE(mesh->m_RichText);
    EXPECT_EQ(mesh->m_Color, ColorRGBA32(255, 255, 255, 255));
}

TEST_F(TextMeshComponent, AnchorLowerRightPutsTheTextLeftOfAndAboveThePivot)
{
    Scoped<TextMesh> mesh;
    Fill(*mesh, "AB", 8);
    Mesh* built = mesh->GetMesh();
    ASSERT_EQ(built->GetVertexCount(), 12u);
    std::vector<Vector3f> positions(built->GetVertexCount());
    built->GetPositions(positions.data());
    // The lower right corner of the text lies on the pivot, so no vertex may be right of x = 0 or
    // below y = 0. In the mesh y points up, while the generator's cursor positions grow downwards.
    for (const Vector3f& p : positions)
    {
        EXPECT_LE(p.x, 0.0f);
        EXPECT_GE(p.y, 0.0f);
    }
    // Upright: A's top corner is above its bottom corner.
    EXPECT_GT(positions[0].y, positions[3].y);
    const AABB& bounds = built->GetBounds();
    // The largest x is centre plus extent and the smallest y is centre minus extent; the bounds
    // must be moved by the anchor just as the vertices are.
    EXPECT_LE(bounds.m_Center.x + bounds.m_Extent.x, 0.0f);
    EXPECT_GE(bounds.m_Center.y - bounds.m_Extent.y, 0.0f);
}

TEST_F(TextMeshComponent, CharacterSizeTwoDoublesMeshAndBounds)
{
    Scoped<TextMesh> one, two;
    // Anchor 4 centres the text on the pivot. The size must scale the anchor offset together with
    // the glyphs, or the vertices would be shifted and not exactly doubled.
    Fill(*one, "AB\nA", 4, 1.0f);
    Fill(*two, "AB\nA", 4, 2.0f);
    std::vector<Vector3f> a(one->GetMesh()->GetVertexCount()), b(two->GetMesh()->GetVertexCount());
    ASSERT_EQ(a.size(), b.size());
    one->GetMesh()->GetPositions(a.data());
    two->GetMesh()->GetPositions(b.data());
    for (size_t k = 0; k < a.size(); ++k)
    {
        EXPECT_FLOAT_EQ(b[k].x, 2.0f * a[k].x);
        EXPECT_FLOAT_EQ(b[k].y, 2.0f * a[k].y);
    }
    EXPECT_FLOAT_EQ(two->GetMesh()->GetBounds().m_Extent.x, 2.0f * one->GetMesh()->GetBounds().m_Extent.x);
    EXPECT_FLOAT_EQ(two->GetMesh()->GetBounds().m_Extent.y, 2.0f * one->GetMesh()->GetBounds().m_Extent.y);
    // Guards the two checks above: with empty bounds, 0 = 2 * 0 would pass.
    EXPECT_GT(one->GetMesh()->GetBounds().m_Extent.x, 0.0f);
}

TEST_F(TextMeshComponent, TheSameTextAgainDoesNotRebuild)
{
    Scoped<TextMesh> mesh;
    // Sets the font while the text is still empty, so the first SetText below is a real change.
    Fill(*mesh, "");
    mesh->SetText("AB");
    EXPECT_EQ(mesh->GetMesh()->GetVertexCount(), 12u);
    // The emptied cache serves as a probe: a rebuild would ask for a generator and raise the size
    // from 0 to 1.
    TextMeshGenerator::Flush();
    mesh->SetText("AB");
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 0u);  // no generator asked for
    mesh->SetText("ABA");
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 1u);
    // Three characters and the text rectangle: 4 * (3 + 1) = 16 vertices.
    EXPECT_EQ(mesh->GetMesh()->GetVertexCount(), 16u);
}

TEST_F(TextMeshComponent, AFontTextureRebuildEmptiesTheCacheAndRebuildsEveryTextMesh)
{
    Scoped<TextMesh> first, second;
    Fill(*first, "A");
    Fill(*second, "AB");
    // Written past SetText, so both meshes stay out of date until the hooks rebuild them; the new
    // vertex counts can then come from nowhere else.
    first->m_Text = "AAA";
    second->m_Text = "AAAA";
    TextRendering::RunFontChangeHooks();
    EXPECT_EQ(first->GetMesh()->GetVertexCount(), 16u);
    EXPECT_EQ(second->GetMesh()->GetVertexCount(), 20u);
    // Without the flush the old "A" and "AB" would remain and the size would be 4; with the flush
    // after the rebuilds it would be 0. So the cache must be emptied first.
    EXPECT_EQ(TextMeshGenerator::GetCacheSize(), 2u);  // emptied, then asked again by both
}

TEST_F(TextMeshComponent, ARendererAddedLaterGetsTheMeshAndTheFontsMaterialInAnEmptyFirstSlot)
{
    Scoped<Material> fontMaterial, ownMaterial;
    m_Font.font().m_DefaultMaterial = PPtr<Material>(fontMaterial.get());
    GameObject* go = CreateGameObjectWithComponents("Label", "Transform", nullptr);
    // Unchecked, so that the renderer the text mesh requires is not added with it.
    TextMesh* text = static_cast<TextMesh*>(AddComponentUnchecked(*go, ::TypeOf<TextMesh>()));
    ASSERT_NE(text, nullptr);
    Fill(*text, "AB");
    // Without a renderer the mesh is built all the same.
    EXPECT_GT(text->GetMesh()->GetVertexCount(), 0u);

    core::string error;
    MeshRenderer* renderer = static_cast<MeshRenderer*>(AddComponent(*go, ::TypeOf<MeshRenderer>(), nullptr, &error));
    ASSERT_NE(renderer, nullptr) << error.c_str();
    // Nothing called SetupMeshRenderer here: adding the renderer is enough to connect it to the
    // mesh built earlier.
    EXPECT_EQ(renderer->GetSharedMeshID(), text->GetMesh()->GetInstanceID());
    ASSERT_EQ(renderer->GetMaterialCount(), 1);
    EXPECT_EQ(renderer->GetMaterialID(0), fontMaterial->GetInstanceID()) << "the empty first slot";

    renderer->SetMaterialCount(0);
    text->SetupMeshRenderer();
    EXPECT_EQ(renderer->GetMaterialCount(), 0) << "no slot, so no material is given";

    // Both new slots start empty, and the font's material goes into the first alone; slot 1 keeps
    // ID 0.
    renderer->SetMaterialCount(2);
    text->SetupMeshRenderer();
    EXPECT_EQ(renderer->GetMaterialID(0), fontMaterial->GetInstanceID());
    EXPECT_EQ(renderer->GetMaterialID(1), 0);

    renderer->SetMaterial(ownMaterial->GetInstanceID(), 0);
    text->SetupMeshRenderer();
    EXPECT_EQ(renderer->GetMaterialID(0), ownMaterial->GetInstanceID()) << "a live material is kept";

    // An inactive object's renderer is left alone.
    renderer->SetSharedMesh(0);
    go->SetActive(false);
    text->SetupMeshRenderer();
    EXPECT_EQ(renderer->GetSharedMeshID(), 0);
    // The renderer goes while both materials are still alive, as they are released at the end of
    // the scope.
    DestroyObjectImmediate(go);
}

TEST_F(TextMeshComponent, TheRendererAddedWithTheTextMeshDrawsItsMesh)
{
    GameObject* go = CreateGameObjectWithComponents("Label", "Transform", nullptr);
    // The checked AddComponent also adds what the component requires, so the renderer exists
    // without being asked for. No font or text is set, yet the component already has a mesh to
    // share.
    TextMesh* text = static_cast<TextMesh*>(AddComponent(*go, ::TypeOf<TextMesh>()));
    ASSERT_NE(text, nullptr);
    MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
    ASSERT_NE(renderer, nullptr) << "the text mesh requires a renderer";
    ASSERT_NE(text->GetMesh(), nullptr);
    EXPECT_EQ(renderer->GetSharedMeshID(), text->GetMesh()->GetInstanceID());
    DestroyObjectImmediate(go);
}

}  // namespace text_mesh_tests
