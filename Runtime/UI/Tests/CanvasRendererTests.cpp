// The canvas renderer's state: the dirty mask after each operation, dirty registration
// with its canvas, the material index checks, the mesh's geometry and sub-mesh warning,
// and what clean-up gives back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/SharedMeshData.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasRenderer.h"
#include "Runtime/UI/Tests/UITestSupport.h"
#include "Tools/SerializedFileWriter/TypeTreeBinaryWriter.h"

namespace canvas_renderer_tests
{

namespace
{
    // The log text that the index checks count. It must follow the renderer's wording, or the
    // counts drop.
    const char* const kIndexError = "Failed setting material. Index is out of bounds.";

    // Fixture that builds renderers below canvases and meshes with known geometry. Dirty
    // registration lives in the global canvas manager, keyed by canvas, so the helpers look there
    // and not in the renderer.
    class CanvasRendererTest : public uitest::CanvasFixture
    {
    protected:
        void TearDown() override
        {
            // A renderer may still hold a mesh's geometry at this point. SetMesh took its own
            // reference to the shared data, so that data does not depend on the mesh object
            // staying alive.
            for (Mesh* mesh : m_Meshes)
                DeleteObjectInternal(mesh);
            CanvasFixture::TearDown();
        }

        UI::CanvasRenderer* AddRenderer(GameObject& go)
        {
            // The static cast relies on the type requested in the same call, so the two must be
            // changed together.
            return static_cast<UI::CanvasRenderer*>(AddComponentUnchecked(go, ::TypeOf<UI::CanvasRenderer>()));
        }

        // A renderer on a child of an overlay canvas, found by its awake, mask cleared.
        UI::CanvasRenderer* MakeRenderer(UI::Canvas*& canvas)
        {
            // The canvas comes first because the renderer looks for one above it as it is added.
            // The caller's pointer is overwritten, so a second call leaves the earlier canvas
            // reachable only through its renderer.
            canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
            GameObject* element = MakeUIObject("Element", &ObjectOf(*canvas));
            UI::CanvasRenderer* renderer = AddRenderer(*element);
            ForgetDirty(*renderer);
            return renderer;
        }

        // A mesh of subMeshCount one-triangle sub-meshes over three vertices.
        Mesh* MakeMesh(const char* name, uint32_t subMeshCount)
        {
            Mesh* mesh = NewMesh();
            // Listed before anything is filled in, so TearDown frees the mesh even if a later step
            // fails.
            m_Meshes.push_back(mesh);
            mesh->SetName(name);
            // These points fix the numbers used further down: bounds from (0, 0, 0) to (10, 20,
            // 0), and three vertices and three indices per sub-mesh.
            const Vector3f points[3] = {Vector3f(0, 0, 0), Vector3f(10, 0, 0), Vector3f(0, 20, 0)};
            mesh->SetVertices(points, 3);
            // The count has to be set before the loop, which addresses sub-meshes by index.
            mesh->SetSubMeshCount(subMeshCount, false);
            const int32_t triangle[3] = {0, 1, 2};
            // The sub-meshes share one triangle, so a mesh of nine still has three vertices in
            // all, while each sub-mesh reports three of its own.
            for (uint32_t i = 0; i < subMeshCount; ++i)
                EXPECT_TRUE(mesh->SetTriangles(triangle, 3, (int32_t)i, true));
            return mesh;
        }

        // Drops the lists of all canvases, not just this renderer's. The argument is not read and
        // the renderer's mask keeps its bits, so after this call tests ask IsDirty whether a new
        // mark was made.
        static void ForgetDirty(UI::CanvasRenderer&) { UI::GetCanvasManager().GetDirtyRenderers().clear(); }

        static bool IsDirty(UI::Canvas* canvas, UI::CanvasRenderer* renderer)
        {
            auto& dirty = UI::GetCanvasManager().GetDirtyRenderers();
            // Looks up with find rather than the index operator, so asking does not create an
            // empty list for the canvas. A canvas without a list and a list without the renderer
            // both give false.
            auto found = dirty.find(canvas);
            return found != dirty.end() && std::find(found->second.begin(), found->second.end(), renderer) != found->second.end();
        }

        // Meshes from MakeMesh, owned by the fixture until TearDown; tests must not delete them
        // themselves.
        std::vector<Mesh*> m_Meshes;
    };

    TEST_F(CanvasRendererTest, EachOperationLeavesItsMaskAndRegistersDirty)
    {
        struct Case
        {
            const char* name;
            // The lambdas in the table capture nothing, which is what lets them convert to a plain
            // function pointer.
            void (*operation)(UI::CanvasRenderer&, Mesh&);
            // The exact mask expected after one operation on a renderer whose mask was 0, not just
            // bits that must be among those set.
            uint16_t mask;
        };
        // The marking rows share the bit 0x800. Clear's mask is the union of the mesh, material
        // and colour rows plus one more bit: 0x825 | 0x808 | 0x840 | 0x400 = 0xc6d. A null mesh
        // and the current colour still mark, as those setters do not compare first.
        const Case cases[] = {
            {"SetMesh", [](UI::CanvasRenderer& r, Mesh& m) { r.SetMesh(&m); }, 0x825},
            {"SetMesh null", [](UI::CanvasRenderer& r, Mesh&) { r.SetMesh(nullptr); }, 0x825},
            {"Clear", [](UI::CanvasRenderer& r, Mesh&) { r.Clear(); }, 0xc6d},
            {"set_cull", [](UI::CanvasRenderer& r, Mesh&) { r.SetCull(true); }, 0xa00},
            {"EnableRectClipping", [](UI::CanvasRenderer& r, Mesh&) { r.EnableRectClipping(Rectf(0, 0, 5, 5)); }, 0x810},
            {"set_materialCount", [](UI::CanvasRenderer& r, Mesh&) { r.SetMaterialCount(2); }, 0x808},
            {"set_popMaterialCount", [](UI::CanvasRenderer& r, Mesh&) { r.SetPopMaterialCount(1); }, 0x808},
            {"SetColor current", [](UI::CanvasRenderer& r, Mesh&) { r.SetColor(ColorRGBAf(1, 1, 1, 1)); }, 0x840},
            // Operations that change nothing mark nothing.
            {"set_cull unchanged", [](UI::CanvasRenderer& r, Mesh&) { r.SetCull(false); }, 0},
            {"DisableRectClipping off", [](UI::CanvasRenderer& r, Mesh&) { r.DisableRectClipping(); }, 0},
            {"set_materialCount 0", [](UI::CanvasRenderer& r, Mesh&) { r.SetMaterialCount(0); }, 0},
            {"SetTexture null", [](UI::CanvasRenderer& r, Mesh&) { r.SetTexture(nullptr); }, 0},
            {"SetAlphaTexture null", [](UI::CanvasRenderer& r, Mesh&) { r.SetAlphaTexture(nullptr); }, 0},
            {"set_hasPopInstruction", [](UI::CanvasRenderer& r, Mesh&) { r.SetHasPopInstruction(true); }, 0},
        };
        Mesh* mesh = MakeMesh("Quad", 1);
        for (const Case& c : cases)
        {
            // A fresh canvas and renderer per row keep bits from one operation out of the next
            // row's mask.
            UI::Canvas* canvas = nullptr;
            UI::CanvasRenderer* renderer = MakeRenderer(canvas);
            ASSERT_EQ(renderer->GetCanvas(), canvas);
            // The exact comparison below only means something from a mask of 0, so a row with
            // another start stops the test.
            ASSERT_EQ(renderer->GetDirtyMask(), 0) << c.name;
            c.operation(*renderer, *mesh);
            EXPECT_EQ(renderer->GetDirtyMask(), c.mask) << c.name;
            // Registration must go with the mask: a row that leaves bits is listed under its
            // canvas, and a row that leaves none is not.
            EXPECT_EQ(IsDirty(canvas, renderer), c.mask != 0) << c.name;
        }
    }

    TEST_F(CanvasRendererTest, TheFormIsTheComponentsOnlyAndRoundTrips)
    {
        GameObject* go = MakeUIObject("A");
        UI::CanvasRenderer* renderer = AddRenderer(*go);
        dynamic_array<uint8_t> bytes(kMemDefault);
        // These bytes are the reference that the three ways of reading are compared against.
        WriteObjectToMemory(*renderer, bytes);
        TypeTree tree;
        GenerateTypeTree(*renderer, tree);
        std::vector<TypeTreeIterator> children;
        // Walks only the root's direct children, so the fields inside the object pointer do not
        // count towards the one expected.
        for (TypeTreeIterator child = tree.Root().FirstChild(); !child.IsNull(); child = child.NextSibling())
            children.push_back(child);
        // One child means that colour, materials, clipping and mesh are not stored. Adding a
        // stored field to the renderer breaks this check. It is an assertion because the next
        // lines index the first child.
        ASSERT_EQ(children.size(), 1u);
        EXPECT_STREQ(children[0].GetType(), "PPtr<GameObject>");
        EXPECT_STREQ(children[0].GetName(), "m_GameObject");

        // A copy with its byte order reversed, field by field as the type tree describes. If the
        // swap failed, the second read below would prove nothing.
        dynamic_array<uint8_t> swapped = bytes;
        ASSERT_TRUE(SwapObjectDataByTree(tree, swapped.data(), swapped.size()));
        // Three ways in: the plain bytes, the swapped bytes with swapping asked for, and a read
        // converted through the type tree. They must end in the same object state.
        for (int kind = 0; kind < 3; ++kind)
        {
            if (kind == 0)
                EXPECT_TRUE(ReadObjectFromMemory(*renderer, bytes, kNoTransferFlags, nullptr, false));
            else if (kind == 1)
                EXPECT_TRUE(ReadObjectFromMemory(*renderer, swapped, kNoTransferFlags, nullptr, true));
            else
                cameratest::ConvertingRead(*renderer, tree, bytes);
            // The stored reference must resolve back to the same game object, since the reads run
            // on the live component.
            EXPECT_EQ(renderer->GetGameObjectPtr(), go) << kind;
            // A new buffer per round, so bytes from an earlier write cannot hide a difference.
            dynamic_array<uint8_t> again(kMemDefault);
            WriteObjectToMemory(*renderer, again);
            EXPECT_EQ(std::vector<uint8_t>(again.begin(), again.end()), std::vector<uint8_t>(bytes.begin(), bytes.end()))
                << kind;
        }
    }

    TEST_F(CanvasRendererTest, RectClippingMarksOnlyAChange)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        renderer->EnableRectClipping(Rectf(1, 2, 3, 4));
        // Only the list is emptied here; the mask still has the bits from the first call. The list
        // is therefore what shows whether the next call marked anything.
        ForgetDirty(*renderer);
        renderer->EnableRectClipping(Rectf(1, 2, 3, 4));
        EXPECT_FALSE(IsDirty(canvas, renderer)) << "the same rectangle";
        // Only the last component differs, which must be enough to count as a change.
        renderer->EnableRectClipping(Rectf(1, 2, 3, 5));
        EXPECT_TRUE(IsDirty(canvas, renderer));
        EXPECT_EQ(renderer->GetClipRect(), Rectf(1, 2, 3, 5));
        ForgetDirty(*renderer);
        // Turning clipping off while it is on is a change. The table above has the other case,
        // where it is already off and nothing is marked.
        renderer->DisableRectClipping();
        EXPECT_FALSE(renderer->GetRectClipping());
        EXPECT_TRUE(IsDirty(canvas, renderer));
    }

    TEST_F(CanvasRendererTest, MaterialIndexOutsideTheCountLogsAndChangesNothing)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        Mesh* material = MakeMesh("StandsForAMaterial", 1);  // any object: only its instance ID is kept
        // A count of 2 makes 0 and 1 valid. The calls below try 2, one past the end, and -1, just
        // below the start.
        renderer->SetMaterialCount(2);
        threads_test::LogCapture log;
        renderer->SetMaterial(material, 2);
        renderer->SetMaterial(material, -1);
        renderer->SetPopMaterial(material, 0);  // no pop materials
        // Pop materials have a count of their own, still 0, so index 0 is refused there although
        // two main materials exist. That makes the third message.
        EXPECT_EQ(cameratest::CountMessages(log, kIndexError), 3);
        // The new slots hold 0, the value for no material, and the refused calls have not written
        // to them.
        EXPECT_EQ(renderer->GetMaterial(0), 0);
        EXPECT_EQ(renderer->GetMaterial(1), 0);

        renderer->SetMaterial(material, 1);
        EXPECT_EQ(renderer->GetMaterial(1), material->GetInstanceID());
        // Emptied so that the repeated assignment is judged alone; the successful one before it
        // has already registered the renderer.
        ForgetDirty(*renderer);
        renderer->SetMaterial(material, 1);
        EXPECT_FALSE(IsDirty(canvas, renderer)) << "the same material";
        // Null is a valid value for a slot: it stores 0, and replacing a material with it counts
        // as a change.
        renderer->SetMaterial(nullptr, 1);
        EXPECT_EQ(renderer->GetMaterial(1), 0);
        EXPECT_TRUE(IsDirty(canvas, renderer));

        // A count of 0 and then index 0 is out of range too.
        renderer->SetMaterialCount(0);
        renderer->SetMaterial(material, 0);
        // The capture runs through the whole test, so this is the earlier 3 plus the one new
        // message.
        EXPECT_EQ(cameratest::CountMessages(log, kIndexError), 4);
    }

    TEST_F(CanvasRendererTest, SetMeshHoldsTheGeometryAndWarnsPastEightSubMeshes)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        Mesh* nine = MakeMesh("Nine", 9);
        // Taken before the renderer sees the mesh, so the checks compare differences and do not
        // depend on how many references a mesh starts with.
        const int before = nine->GetSharedMeshData().GetReferenceCount();
        threads_test::LogCapture log;
        renderer->SetMesh(nine);
        EXPECT_TRUE(log.Contains("Mesh 'Nine' has more than the 8 submeshes. Extra submeshes will be ignored."));
        EXPECT_EQ(renderer->GetSubMeshes().size(), 9u) << "every descriptor is copied";
        // The geometry is shared rather than copied: the renderer points at the mesh's own data
        // and holds one more reference to it.
        EXPECT_EQ(renderer->GetGeometry(), &nine->GetSharedMeshData());
        EXPECT_EQ(nine->GetSharedMeshData().GetReferenceCount(), before + 1);
        EXPECT_EQ(renderer->GetLocalBounds(), MinMaxAABB(Vector3f(0, 0, 0), Vector3f(10, 20, 0)));

        Mesh* one = MakeMesh("One", 1);
        renderer->SetMesh(one);
        EXPECT_EQ(nine->GetSharedMeshData().GetReferenceCount(), before) << "the old geometry is given back";
        // Still the one warning from the nine sub-meshes; a mesh with one adds nothing.
        EXPECT_EQ(cameratest::CountMessages(log, "submeshes"), 1);

        renderer->Clear();
        EXPECT_EQ(renderer->GetGeometry(), nullptr);
        EXPECT_TRUE(renderer->GetSubMeshes().empty());
        // After Clear the bounds are the special empty value, not a box of zero size at the
        // origin.
        EXPECT_EQ(renderer->GetLocalBounds(), UI::EmptyMinMaxAABB());
    }

    // UI graphics refill one shared mesh for every element: what a renderer was given must
    // not follow the mesh's later contents.
    TEST_F(CanvasRendererTest, RefillingTheMeshAfterSetMeshLeavesTheRenderersGeometry)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        Mesh* shared = MakeMesh("Shared UI Mesh", 1);
        renderer->SetMesh(shared);
        // Four vertices against the triangle's three, so the vertex count tells which data the
        // renderer sees.
        const Vector3f quad[4] = {Vector3f(0, 0, 0), Vector3f(0, 5, 0), Vector3f(5, 5, 0), Vector3f(5, 0, 0)};
        // The renderer still references the mesh's data here, so the write must go to separate
        // data. Writing in place would change the triangle already handed over into the quad.
        shared->SetVertices(quad, 4);
        EXPECT_NE(renderer->GetGeometry(), &shared->GetSharedMeshData());
        EXPECT_EQ(renderer->GetGeometry()->GetVertexData().GetVertexCount(), 3u);
        EXPECT_EQ(shared->GetSharedMeshData().GetVertexData().GetVertexCount(), 4u);
    }

    TEST_F(CanvasRendererTest, ClearRestoresColourMaterialsAndTextures)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        // Colour and material count are moved off their defaults first, so Clear has something to
        // restore.
        renderer->SetColor(ColorRGBAf(0.5f, 0, 0, 1));
        renderer->SetMaterialCount(3);
        renderer->Clear();
        EXPECT_EQ(renderer->GetColor(), ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(renderer->GetMaterialCount(), 0);
        EXPECT_EQ(renderer->GetTextureID(), 0);
        EXPECT_EQ(renderer->GetAlphaTextureID(), 0);
        EXPECT_FALSE(renderer->GetAlphaOnlyTexture());
    }

    TEST_F(CanvasRendererTest, WithoutAnActiveCanvasTheBitsWaitUnregistered)
    {
        // No canvas above: marked, not registered.
        GameObject* loose = MakeUIObject("Loose");
        UI::CanvasRenderer* lonely = AddRenderer(*loose);
        EXPECT_EQ(lonely->GetCanvas(), nullptr);
        lonely->SetCull(true);
        EXPECT_EQ(lonely->GetDirtyMask(), 0xa00);
        // The whole map can be expected to be empty because this test has not made a canvas yet.
        // It must stay ahead of the MakeRenderer call below.
        EXPECT_TRUE(UI::GetCanvasManager().GetDirtyRenderers().empty());

        // A canvas whose game object is inactive does not take it either.
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        // Deactivated after the renderer has found its canvas, so it has a canvas and still must
        // not register.
        ObjectOf(*canvas).SetActive(false);
        // Removes anything the deactivation itself may have listed, so that only the cull change
        // is judged.
        ForgetDirty(*renderer);
        renderer->SetCull(true);
        EXPECT_EQ(renderer->GetDirtyMask(), 0xa00);
        EXPECT_FALSE(IsDirty(canvas, renderer));
        ObjectOf(*canvas).SetActive(true);
        // Setting the current colour marks 0x840. Joined with the waiting 0xa00 this gives 0xa40,
        // and one registration now covers the old bits as well.
        renderer->SetColor(ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(renderer->GetDirtyMask(), 0xa40) << "the waiting bits are kept";
        EXPECT_TRUE(IsDirty(canvas, renderer));
    }

    TEST_F(CanvasRendererTest, TheDirtyListHoldsEachRendererOnceAndSurvivesItsListBeingEmptied)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* first = MakeRenderer(canvas);
        UI::CanvasRenderer* second = AddRenderer(*MakeUIObject("Second", &ObjectOf(*canvas)));
        UI::CanvasRenderer* third = AddRenderer(*MakeUIObject("Third", &ObjectOf(*canvas)));
        ForgetDirty(*first);
        // Returns a copy of the list, so each call is a snapshot of that moment. Indexing also
        // creates an empty list for a canvas that has none.
        auto listed = [&] { return UI::GetCanvasManager().GetDirtyRenderers()[canvas]; };
        // Five marks on three renderers. The two repeats must neither add entries nor move first
        // from the front.
        for (UI::CanvasRenderer* r : {first, second, third, first, second})
            r->SetColor(ColorRGBAf(0.5f, 1, 1, 1));
        ASSERT_EQ(listed().size(), 3u) << "marked again: listed once";
        EXPECT_EQ(listed()[0], first);

        // Taken out of the middle: the others stay listed, and each can leave in turn.
        UI::UnregisterDirty(canvas, *second);
        EXPECT_FALSE(IsDirty(canvas, second));
        EXPECT_TRUE(IsDirty(canvas, first) && IsDirty(canvas, third));
        // Removing an entry that is no longer there must not take out another renderer in its
        // place.
        UI::UnregisterDirty(canvas, *second);  // not listed: nothing happens
        EXPECT_EQ(listed().size(), 2u);
        UI::UnregisterDirty(canvas, *third);
        UI::UnregisterDirty(canvas, *first);
        EXPECT_TRUE(listed().empty());

        // A list emptied or dropped behind the renderers' backs: marking lists them again.
        third->SetColor(ColorRGBAf(1, 1, 1, 1));
        // The renderers are not told about this, and their masks still hold bits. Neither a set
        // bit nor an earlier registration may be taken as proof of being listed.
        UI::GetCanvasManager().GetDirtyRenderers()[canvas].clear();
        first->SetColor(ColorRGBAf(0.25f, 1, 1, 1));
        // Third was at index 0 before the list was emptied, and first has that place now. Third
        // must notice that the entry there is not its own and be added again.
        third->SetColor(ColorRGBAf(0.25f, 1, 1, 1));
        EXPECT_TRUE(IsDirty(canvas, first) && IsDirty(canvas, third));
        // This time the canvas's whole entry goes from the map, not only the contents of its list.
        ForgetDirty(*first);
        third->SetColor(ColorRGBAf(0.75f, 1, 1, 1));
        EXPECT_EQ(listed().size(), 1u);
        EXPECT_TRUE(IsDirty(canvas, third));
    }

    TEST_F(CanvasRendererTest, DepthAndMovedFollowTheHandleAndTheMask)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        // A renderer whose handle is in no instruction list reports a depth of -1.
        EXPECT_EQ(renderer->GetAbsoluteDepth(), -1);
        EXPECT_FALSE(renderer->GetHasMoved());
        // Nothing actually moves: a null mesh marks 0x825, which contains the two bits named
        // below, and the answer comes from the mask.
        renderer->SetMesh(nullptr);
        EXPECT_TRUE(renderer->GetHasMoved()) << "0x001 and 0x004 wait";

        canvas->GetInstructionList().Append(renderer->GetInstructionHandle());
        // The depth is written to the handle directly, standing in for the numbering a canvas
        // rebuild would do.
        renderer->GetInstructionHandle().absoluteDepth = 4;
        EXPECT_EQ(renderer->GetAbsoluteDepth(), 4);
    }

    TEST_F(CanvasRendererTest, DestroyingTheRendererGivesBackItsInstructionsAndGeometry)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        Mesh* mesh = MakeMesh("Quad", 1);
        // The baseline before the renderer or an instruction refers to the geometry.
        const int before = mesh->GetSharedMeshData().GetReferenceCount();
        renderer->SetMesh(mesh);
        UI::UIInstructionList& list = canvas->GetInstructionList();
        UI::UIInstruction& main = list.Append(renderer->GetInstructionHandle());
        // The instruction takes a reference of its own beside the renderer's, which gives the
        // before + 2 checked below. Destruction has to release both.
        UI::UIInstructionList::SetGeometry(main, renderer->GetGeometry());
        list.Append(renderer->GetPopHandle());
        EXPECT_EQ(mesh->GetSharedMeshData().GetReferenceCount(), before + 2);
        // Cleared so that the dirty states checked at the end can only come from the destruction.
        list.flags = 0;

        DestroyObjectImmediate(&renderer->GetGameObject());
        EXPECT_EQ(mesh->GetSharedMeshData().GetReferenceCount(), before);
        // The slots stay in place and become null instead of being removed, so the list keeps its
        // length until it is rebuilt. Code that walks the slots has to expect null.
        ASSERT_EQ(list.slots.size(), 2u);
        EXPECT_EQ(list.slots[0], nullptr);
        EXPECT_EQ(list.slots[1], nullptr);
        EXPECT_TRUE(list.IsHierarchyDirty());
        EXPECT_TRUE(list.AreBatchesDirty());
        // The renderer is destroyed by now. Its pointer serves only as a value to search for and
        // must not be dereferenced.
        EXPECT_FALSE(IsDirty(canvas, renderer));
    }

    // [SECTION] Placing and syncing
    class CanvasRendererSyncTest : public CanvasRendererTest
    {
    protected:
        // A placed renderer on a child of an overlay canvas, synced once.
        UI::CanvasRenderer* MakePlaced(UI::Canvas*& canvas)
        {
            // Placing comes before syncing because a renderer without an instruction keeps its
            // bits. The sync then uses up the bits that placing set, so tests start from a mask of
            // 0.
            UI::CanvasRenderer* renderer = MakeRenderer(canvas);
            UI::CanvasRenderer::Place(*renderer, *canvas, renderer->GetInstructionHandle());
            renderer->SyncToInstructions();
            return renderer;
        }
        static UI::UIInstruction& MainOf(UI::CanvasRenderer& renderer)
        {
            // Works only for a placed renderer, since the list is reached through the handle
            // without a check.
            return renderer.GetInstructionHandle().list->GetInstruction(renderer.GetInstructionHandle());
        }
    };

    TEST_F(CanvasRendererSyncTest, PlaceMarksEveryStepAndSyncCopiesThemInOrder)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeRenderer(canvas);
        UI::UIInstructionList& list = canvas->GetInstructionList();
        list.flags = 0;
        UI::CanvasRenderer::Place(*renderer, *canvas, renderer->GetInstructionHandle());
        // Placing sets the twelve low bits except the even-inactive one: 0xfff - 0x400 = 0xbff. A
        // new instruction has no values yet, so each step has to run once.
        EXPECT_EQ(renderer->GetDirtyMask(), 0xbff);
        EXPECT_EQ(list.flags, 6);
        EXPECT_TRUE(IsDirty(canvas, renderer));

        Transform& element = TransformOf(renderer->GetGameObject());
        element.SetLocalPosition(Vector3f(7, 9, 0));
        // Both the canvas matrix and the element's position differ from identity, so leaving
        // either out of the product shows in the result.
        list.canvasMatrix.SetTranslate(Vector3f(100, 0, 0));
        renderer->SetMesh(MakeMesh("Quad", 1));
        renderer->SetColor(ColorRGBAf(0, 1, 0, 1));
        renderer->EnableRectClipping(Rectf(1, 2, 3, 4));
        renderer->SetCull(true);
        renderer->SyncToInstructions();
        EXPECT_EQ(renderer->GetDirtyMask(), 0);

        const UI::UIInstruction& instruction = MainOf(*renderer);
        // The canvas matrix goes on the left: a point is taken to world space first and then into
        // the canvas's space.
        Matrix4x4f expected = list.canvasMatrix;
        expected *= element.GetLocalToWorldMatrix();
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(instruction.matrix[i], expected[i]) << i;
        // The main instruction has index 0 among the renderer's own; the pop instruction has 1.
        EXPECT_EQ(instruction.ownIndex, 0);
        EXPECT_EQ(instruction.localBounds, renderer->GetLocalBounds());
        // The bounds step follows the matrix and local-bounds steps: it sees both new values.
        const Vector3f origin = Vector3f(100, 0, 0) + element.GetPosition();
        // The mesh's 10 by 20 box is added to the origin as it is, which holds while the canvas
        // has scale 1 and no rotation. Bounds computed before the matrix step would lack the
        // offset of 100.
        EXPECT_EQ(instruction.canvasBounds, MinMaxAABB(origin, origin + Vector3f(10, 20, 0)));
        EXPECT_EQ(instruction.geometry, renderer->GetGeometry());
        EXPECT_EQ(instruction.color, ColorRGBAf(0, 1, 0, 1));
        EXPECT_EQ(instruction.rectClipping, 1);
        EXPECT_EQ(instruction.clipRect, Rectf(1, 2, 3, 4));
        EXPECT_EQ(instruction.cull, 1);
        EXPECT_EQ(instruction.inheritedAlpha, 1.0f);
    }

    TEST_F(CanvasRendererSyncTest, CountsFollowCullPopAndTheListTotals)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakePlaced(canvas);
        Mesh* mesh = MakeMesh("Quad", 1);
        // The expected counts below are built on these two numbers, so the test stops if the mesh
        // does not provide them.
        ASSERT_EQ(mesh->GetSubMesh(0).indexCount, 3u);
        ASSERT_EQ(mesh->GetSubMesh(0).vertexCount, 3u);
        // A reference, not a copy, so the checks read the live totals after each sync.
        const UI::UIInstructionList& list = canvas->GetInstructionList();
        renderer->SetMesh(mesh);
        renderer->SyncToInstructions();
        EXPECT_EQ(renderer->GetVertexCount(), 3);
        EXPECT_EQ(renderer->GetIndexCount(), 3);
        EXPECT_EQ(list.vertexTotal, 3u);
        EXPECT_EQ(list.indexTotal, 3u);

        // Culling takes the renderer's share back out of the list: 3 - 3 = 0. Lifting it adds the
        // same share again.
        renderer->SetCull(true);
        renderer->SyncToInstructions();
        EXPECT_EQ(renderer->GetVertexCount(), 0);
        EXPECT_EQ(list.vertexTotal, 0u);
        EXPECT_EQ(list.indexTotal, 0u);
        renderer->SetCull(false);
        renderer->SyncToInstructions();
        EXPECT_EQ(list.vertexTotal, 3u);

        // A pop instruction draws the geometry a second time.
        renderer->SetHasPopInstruction(true);
        // The list already counts 3 indices. Placing sets the renderer's share to 0 without taking
        // it off the list, so the sync adds the full 3 + 3 and the total reads 3 + 6 = 9.
        UI::CanvasRenderer::Place(*renderer, *canvas, renderer->GetPopHandle());
        renderer->SyncToInstructions();
        EXPECT_EQ(renderer->GetVertexCount(), 6);
        EXPECT_EQ(renderer->GetIndexCount(), 6);
        EXPECT_EQ(list.indexTotal, 9u) << "the placement zeroed the renderer's share, not the list's totals";
    }

    TEST_F(CanvasRendererSyncTest, AnInstructionDrawsAtMostEightSubMeshesAndThePopTakesThePopMaterials)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakePlaced(canvas);
        Mesh* material = MakeMesh("StandsForAMaterial", 1);
        Mesh* popMaterial = MakeMesh("StandsForAPopMaterial", 1);
        threads_test::LogCapture quiet;  // the nine sub-meshes' warning
        renderer->SetMesh(MakeMesh("Nine", 9));
        // The renderer itself accepts nine materials, index 8 included. The limit of eight applies
        // only when an instruction is filled.
        renderer->SetMaterialCount(9);
        for (int i = 0; i < 9; ++i)
            renderer->SetMaterial(material, i);
        renderer->SetPopMaterialCount(2);
        renderer->SetPopMaterial(popMaterial, 0);
        renderer->SetHasPopInstruction(true);
        UI::CanvasRenderer::Place(*renderer, *canvas, renderer->GetPopHandle());
        renderer->SyncToInstructions();

        const UI::UIInstruction& main = MainOf(*renderer);
        EXPECT_EQ(main.subMeshCount, 8);
        for (int i = 0; i < 8; ++i)
            EXPECT_EQ(main.materials[i], material->GetInstanceID()) << i;
        // The pop instruction has its own handle and is reached the same way as the main one.
        const UI::UIInstruction& pop = renderer->GetPopHandle().list->GetInstruction(renderer->GetPopHandle());
        // Two pop materials limit this instruction to two sub-meshes, although the geometry has
        // nine. Only index 0 was set, so the second slot stays 0.
        EXPECT_EQ(pop.subMeshCount, 2);
        EXPECT_EQ(pop.materials[0], popMaterial->GetInstanceID());
        EXPECT_EQ(pop.materials[1], 0);
        EXPECT_EQ(pop.ownIndex, 1);
        // The count takes the pop pass at eight sub-meshes too, not at the two above: 2 * 8 * 3 =
        // 48.
        EXPECT_EQ(renderer->GetVertexCount(), 2 * 8 * 3) << "eight sub-meshes, drawn twice";
    }

    TEST_F(CanvasRendererSyncTest, MoveStepsRebuildBatchesOnlyWithTheRebuildBit)
    {
        struct Case
        {
            uint16_t bits;
            bool batchesDirty;
        };
        // The first two rows differ only in 0x800: the same move steps leave the batches alone
        // without it and rebuild them with it. The rows 0x040, 0x004 and 0x080 rebuild them
        // without that bit.
        const Case cases[] = {{0x013, false}, {0x813, true}, {0x001, false}, {0x040, true}, {0x004, true}, {0x080, true}};
        for (const Case& c : cases)
        {
            UI::Canvas* canvas = nullptr;
            UI::CanvasRenderer* renderer = MakePlaced(canvas);
            UI::UIInstructionList& list = canvas->GetInstructionList();
            // Placing has already set flags on the list, so they are cleared to see what this sync
            // alone does.
            list.flags = 0;
            // Marks raw bits, because the setters add 0x800 themselves and could not produce most
            // of these rows.
            renderer->MarkDirty(c.bits);
            renderer->SyncToInstructions();
            EXPECT_EQ(list.AreBatchesDirty(), c.batchesDirty) << std::hex << c.bits;
            EXPECT_EQ(renderer->GetDirtyMask(), 0);
        }
    }

    TEST_F(CanvasRendererSyncTest, AnInactiveElementSyncsOnlyWithTheEvenInactiveBit)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakePlaced(canvas);
        // Switched off only after placing and syncing, so the element has an instruction and
        // inactivity is the one reason to hold back.
        renderer->GetGameObject().SetActive(false);
        renderer->SetCull(true);
        renderer->SyncToInstructions();
        EXPECT_EQ(renderer->GetDirtyMask(), 0xa00) << "kept for later";
        EXPECT_EQ(MainOf(*renderer).cull, 0);
        // The extra bit releases everything that waits: 0xa00 | 0x400 is handled in one sync, and
        // the cull value kept from before reaches the instruction.
        renderer->MarkDirty(0x400);
        renderer->SyncToInstructions();
        EXPECT_EQ(renderer->GetDirtyMask(), 0);
        EXPECT_EQ(MainOf(*renderer).cull, 1);

        // Without an instruction nothing is synced and the bits stay.
        GameObject* loose = MakeUIObject("Loose", &ObjectOf(*canvas));
        // Active but never placed, so here the lack of an instruction is what stops the sync.
        UI::CanvasRenderer* unplaced = AddRenderer(*loose);
        unplaced->SetCull(true);
        unplaced->SyncToInstructions();
        EXPECT_EQ(unplaced->GetDirtyMask(), 0xa00);
    }

    // [SECTION] Messages
    class CanvasRendererMessageTest : public CanvasRendererSyncTest
    {
    protected:
        // A synced renderer on a child of a canvas in the mode.
        UI::CanvasRenderer* MakeSyncedUnder(UI::Canvas*& canvas, int renderMode)
        {
            // The canvas is built in the requested mode, because how a move is marked depends on
            // the kind of canvas.
            canvas = MakeCanvas("Canvas", renderMode);
            UI::CanvasRenderer* renderer = AddRenderer(*MakeUIObject("Element", &ObjectOf(*canvas)));
            UI::CanvasRenderer::Place(*renderer, *canvas, renderer->GetInstructionHandle());
            renderer->SyncToInstructions();
            // The sync has emptied the mask and this empties the lists, so whatever a test finds
            // afterwards comes from its own message.
            ForgetDirty(*renderer);
            return renderer;
        }
    };

    TEST_F(CanvasRendererMessageTest, MovingTheWholeCanvasMarksOnlyTheMoveUnlessPixelPerfect)
    {
        UI::Canvas* world = nullptr;
        UI::CanvasRenderer* renderer = MakeSyncedUnder(world, UI::kRenderModeWorld);
        TransformOf(ObjectOf(*world)).SetPosition(Vector3f(3, 0, 0));
        // When the whole canvas moves, its elements keep their places relative to each other, so
        // the bit 0x800 is left out and the batches stay valid.
        EXPECT_EQ(renderer->GetDirtyMask(), 0x013);
        EXPECT_TRUE(renderer->GetHasMoved());
        EXPECT_FALSE(renderer->GetCanvasMovedMark());
        renderer->SyncToInstructions();
        EXPECT_FALSE(renderer->GetHasMoved());

        // Moving the element itself rebuilds the batches.
        TransformOf(renderer->GetGameObject()).SetLocalPosition(Vector3f(0, 4, 0));
        // The same move bits plus the rebuild bit: 0x013 | 0x800 = 0x813. The element has shifted
        // against its neighbours.
        EXPECT_EQ(renderer->GetDirtyMask(), 0x813);

        UI::Canvas* snapping = nullptr;
        UI::CanvasRenderer* snapped = MakeSyncedUnder(snapping, UI::kRenderModeScreenOverlay);
        // Set after the sync, so the mask read below covers this change and the move together.
        snapping->SetPixelPerfect(true);
        TransformOf(ObjectOf(*snapping)).SetPosition(Vector3f(3, 0, 0));
        EXPECT_EQ(snapped->GetDirtyMask(), 0x813) << "pixel-perfect geometry must snap again";
    }

    TEST_F(CanvasRendererMessageTest, GroupChangesMarkTheGroupAlpha)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeSyncedUnder(canvas, UI::kRenderModeWorld);
        // The group sits on the element itself and arrives after the first sync, so its alpha can
        // reach the instruction only through a new mark.
        UI::CanvasGroup* group =
            static_cast<UI::CanvasGroup*>(AddComponentUnchecked(renderer->GetGameObject(), ::TypeOf<UI::CanvasGroup>()));
        group->SetAlpha(0.5f);
        // Adding the group and changing its alpha leave just the alpha step and the rebuild bit:
        // 0x080 | 0x800.
        EXPECT_EQ(renderer->GetDirtyMask(), 0x880);
        renderer->SyncToInstructions();
        EXPECT_EQ(MainOf(*renderer).inheritedAlpha, 0.5f);
    }

    TEST_F(CanvasRendererMessageTest, ReparentingToAnotherCanvasLeavesTheOldDirtySet)
    {
        UI::Canvas* first = nullptr;
        UI::CanvasRenderer* renderer = MakeSyncedUnder(first, UI::kRenderModeWorld);
        UI::Canvas* second = MakeCanvas("Second", UI::kRenderModeWorld);
        // Puts the renderer on the first canvas's dirty list, so that leaving it can be observed.
        renderer->SetCull(true);
        ASSERT_TRUE(IsDirty(first, renderer));
        // Both lists start without flags, since making and placing may have set some. The two
        // hierarchy checks below then depend on the reparenting alone.
        first->GetInstructionList().flags = 0;
        second->GetInstructionList().flags = 0;

        TransformOf(renderer->GetGameObject()).SetParent(&TransformOf(ObjectOf(*second)), false);
        EXPECT_EQ(renderer->GetCanvas(), second);
        EXPECT_FALSE(IsDirty(first, renderer));
        EXPECT_TRUE(second->GetInstructionList().IsHierarchyDirty());
        EXPECT_TRUE(first->GetInstructionList().IsHierarchyDirty()) << "the list that holds its instruction";
        EXPECT_EQ(renderer->GetDirtyMask(), 0xa00) << "no move marked: the rebuild places it again";
    }

    TEST_F(CanvasRendererMessageTest, AnInactiveElementIgnoresMovesButNotReparenting)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeSyncedUnder(canvas, UI::kRenderModeWorld);
        GameObject& element = renderer->GetGameObject();
        element.SetActive(false);
        // The handler is called directly, to show that the renderer itself turns the move down
        // while inactive.
        renderer->OnTransformChanged(kPositionChanged);
        EXPECT_EQ(renderer->GetDirtyMask(), 0);

        // Detached from every canvas: the list holding its instruction is rebuilt.
        canvas->GetInstructionList().flags = 0;
        TransformOf(element).SetParent(nullptr, false);
        EXPECT_EQ(renderer->GetCanvas(), nullptr);
        // The renderer has no canvas any more, so the list has to be found through the instruction
        // handle. Otherwise the old canvas would keep an instruction for an element that has left
        // it.
        EXPECT_TRUE(canvas->GetInstructionList().IsHierarchyDirty());
    }

    TEST_F(CanvasRendererMessageTest, ACanvasHierarchyChangeForgetsTheCanvas)
    {
        UI::Canvas* canvas = nullptr;
        UI::CanvasRenderer* renderer = MakeSyncedUnder(canvas, UI::kRenderModeWorld);
        renderer->SetCull(true);
        // The canvas still exists above the element; only the renderer's remembered pointer is
        // dropped. It must leave the dirty list in the same step, as afterwards it no longer knows
        // which canvas's list it is on.
        renderer->OnCanvasHierarchyChanged();
        EXPECT_EQ(renderer->GetCanvas(), nullptr);
        EXPECT_FALSE(IsDirty(canvas, renderer));
    }
}  // namespace

}  // namespace canvas_renderer_tests
