// The internal calls of MorvaEngine.Canvas, CanvasGroup, RectTransformUtility and
// CanvasRenderer, called as scripts call them: through the managed API's members, which reach
// the registered bindings by name, over real canvases.
#include <gtest/gtest.h>

#include <math.h>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/Api/UI/RectTransformUtility.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Objects/BaseObjects/TagManager.h"
#include "Runtime/Objects/Tests/ManagerSettingsTestSupport.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/UI/Canvas/CanvasDrawing.h"
#include "Runtime/UI/Canvas/CanvasGroup.h"
#include "Runtime/UI/Canvas/CanvasModule.h"
#include "Runtime/UI/Canvas/CanvasUpdate.h"
#include "Runtime/UI/Tests/UITestSupport.h"

namespace canvas_bindings_tests
{

using quorax::Ref;
template<class T>
using ListOf = System::Collections::Generic::List<T>;
namespace Api = MorvaEngine;
using scripting_test::ListFieldsOf;

namespace
{
    // Each test runs over the base fixture's objects with the managed side started on top. Tests
    // write through one side and read through the other (managed setter, native getter, or the
    // reverse), so a value lost in the binding shows up.
    class CanvasBindingsTest : public uitest::CanvasFixture
    {
    protected:
        void SetUp() override
        {
            CanvasFixture::SetUp();
            // Started last in set-up, so it is running before a test body asks for a wrapper or
            // makes a managed list.
            m_Manager.Start();
        }
        void TearDown() override
        {
            // Batches built by UpdateCanvas in a test are released first, while the base fixture
            // has not yet torn anything down.
            UI::ReleaseAllCanvasBatches();
            CanvasFixture::TearDown();
        }
        // The managed object of an engine object, as the API's type.
        template<class T>
        static Ref<T> Managed(Object* object)
        {
            // GetOrCreate returns the existing wrapper when there is one, so two calls for one
            // engine object give the same managed object. Tests rely on this when they compare
            // GetObject() pointers. T must be named by the caller to match the engine object's
            // type.
            return Ref<T>::FromObject(reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(object)));
        }
        UI::CanvasRenderer* AddRenderer(GameObject& go)
        {
            // A bare renderer, with no mesh, material or size given here; tests that need
            // something to draw use AddElement instead. The cast holds because the type asked for
            // is the type cast to.
            return static_cast<UI::CanvasRenderer*>(AddComponentUnchecked(go, ::TypeOf<UI::CanvasRenderer>()));
        }

        scripting_test::ManagedManagerScope m_Manager{{"MorvaEngine.dll"}};
    };

    // [SECTION] Canvas
    TEST_F(CanvasBindingsTest, TheScaleFactorBelongsToTheRootWithAFloorAndNaNChangesNothing)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeScreenOverlay, &ObjectOf(*root));
        // All writes in this test go through the nested canvas, while the checks read the root,
        // which shows where the value is kept.
        Ref<Api::Canvas> canvas = Managed<Api::Canvas>(nested);
        canvas->set_scaleFactor(0.0f);
        // Zero lies under the floor, so 1e-4 is stored. The same floor applies to the reference
        // pixels per unit below, where -3 is written.
        EXPECT_EQ(root->GetScaleFactor(), 1e-4f);
        EXPECT_EQ(canvas->get_scaleFactor(), 1e-4f);
        // A known good value goes in before the NaN. Had the NaN taken effect, the read would give
        // NaN or the floor instead of 2.5.
        canvas->set_scaleFactor(2.5f);
        canvas->set_scaleFactor(NAN);
        EXPECT_EQ(Managed<Api::Canvas>(root)->get_scaleFactor(), 2.5f);
        canvas->set_referencePixelsPerUnit(-3.0f);
        EXPECT_EQ(root->GetReferencePixelsPerUnit(), 1e-4f);
        EXPECT_FALSE(canvas->get_isRootCanvas());
        EXPECT_TRUE(Managed<Api::Canvas>(root)->get_isRootCanvas());
        // Both sides go through the wrapper lookup, so equal pointers mean the very same managed
        // canvas.
        EXPECT_EQ(canvas->get_rootCanvas().GetObject(), Managed<Api::Canvas>(root).GetObject());
    }

    TEST_F(CanvasBindingsTest, SortingIsSixteenBitsAndANestedCanvasReadsItsOwners)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeWorld);
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        Ref<Api::Canvas> top = Managed<Api::Canvas>(root), inner = Managed<Api::Canvas>(nested);
        top->set_sortingOrder(70000);
        // The order is cut to its low 16 bits: 70000 - 65536 = 4464, which is within the signed
        // range and so stays positive.
        EXPECT_EQ(top->get_sortingOrder(), 4464);
        inner->set_sortingOrder(-9);
        EXPECT_EQ(nested->GetStoredSortingOrder(), 0) << "ignored without override sorting";
        // Without override the nested canvas reports its owner's order, 4464, although its own
        // stored value is still 0.
        EXPECT_EQ(inner->get_sortingOrder(), 4464);
        top->set_overrideSorting(true);
        EXPECT_FALSE(root->GetOverrideSorting()) << "a root does not override";
        inner->set_overrideSorting(true);
        EXPECT_TRUE(inner->get_overrideSorting());
        // The same write that was ignored above now sticks, because override sorting is on. A
        // negative order survives the 16-bit storage with its sign.
        inner->set_sortingOrder(-9);
        EXPECT_EQ(inner->get_sortingOrder(), -9);
        inner->set_sortingLayerID(0x7654321);
        EXPECT_EQ(inner->get_sortingLayerID(), 0) << "no sorting layer has that ID";
    }

    // The tag manager's stored form with the sorting layers alone.
    struct StoredSortingLayers
    {
        // The one field that is transferred, so a manager read from this form gets its layers from
        // the test and nothing else.
        std::vector<SortingLayerEntry> m_SortingLayers;

        static const char* GetTypeString() { return "TagManager"; }
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            transfer.SetVersion(2);
            transfer.Transfer(m_SortingLayers, "m_SortingLayers");
        }
    };

    TEST_F(CanvasBindingsTest, ASortingLayerOfACameraRootIsStoredAndAnUnknownOneBecomesZero)
    {
        // The slot is shared by the whole program, so the present manager is kept and put back at
        // the end. The checks in between are EXPECTs, which carry on after a failure; an ASSERT
        // would return early and leave this test's manager in the slot.
        GameManager* saved = GetGameManagerIfExists(kTagManagerSlot);
        TagManager* tags = static_cast<TagManager*>(
            Object::CreateInstanceOfType(::TypeOf<TagManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
        StoredSortingLayers stored;
        // The IDs differ from the positions in the list on purpose: Front has ID 4 but position 1.
        // A mix-up of the two would fail the checks below.
        SortingLayerEntry back, front;
        back.name = "Default";
        back.uniqueID = 0;
        front.name = "Front";
        front.uniqueID = 4;
        stored.m_SortingLayers = {back, front};
        managertest::ConvertingReadFrom(*tags, stored);
        SetGameManager(kTagManagerSlot, tags);

        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenCamera);
        // The camera is needed: a camera-mode root without one reads as render mode 0, as the
        // render mode test shows, and the layer is ignored in overlay mode.
        root->SetCamera(MakeCamera());
        Ref<Api::Canvas> canvas = Managed<Api::Canvas>(root);
        canvas->set_sortingLayerID(4);
        EXPECT_EQ(canvas->get_sortingLayerID(), 4);
        // The value is the layer's position in the list, 1, while the ID read just before is 4.
        EXPECT_EQ(root->GetSortingLayerValue(), 1);
        // An unknown ID does not leave the old layer in place: both the ID and the value go from
        // Front's 4 and 1 back to 0.
        canvas->set_sortingLayerID(12345);
        EXPECT_EQ(canvas->get_sortingLayerID(), 0) << "no layer has that ID";
        EXPECT_EQ(root->GetSortingLayerValue(), 0);

        UI::Canvas* overlay = MakeCanvas("Overlay", UI::kRenderModeScreenOverlay);
        // ID 4 does exist in the list, so the 0 read back comes from the overlay mode and not from
        // a failed lookup.
        Managed<Api::Canvas>(overlay)->set_sortingLayerID(4);
        EXPECT_EQ(overlay->GetSortingLayerID(), 0) << "ignored in overlay mode";

        // The old manager goes back before the test's own is deleted, so the slot does not point
        // to a deleted object at any time.
        SetGameManager(kTagManagerSlot, saved);
        DeleteObjectInternal(tags);
    }

    TEST_F(CanvasBindingsTest, RenderModeCameraOrderAndDisplayComeFromTheRoot)
    {
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenCamera);
        // The nested canvas is given world mode while its root has camera mode, so the modes read
        // below can't be its own.
        UI::Canvas* nested = MakeCanvas("Nested", UI::kRenderModeWorld, &ObjectOf(*root));
        Ref<Api::Canvas> inner = Managed<Api::Canvas>(nested);
        EXPECT_EQ(inner->get_renderMode(), 0) << "a camera-mode root without a live camera";
        EXPECT_EQ(inner->get_worldCamera().GetObject(), nullptr);
        Camera* camera = MakeCamera();
        root->SetCamera(camera);
        // Nothing changed on the nested canvas; giving the root a camera is enough to turn the
        // reported mode from 0 to 1.
        EXPECT_EQ(inner->get_renderMode(), 1);
        EXPECT_EQ(inner->get_worldCamera().GetObject(), reinterpret_cast<QuoraxObject*>(GetOrCreateManagedWrapper(camera)));
        root->SetTargetDisplay(3);
        EXPECT_EQ(inner->get_targetDisplay(), 3);
        root->SetPixelPerfect(true);
        EXPECT_TRUE(inner->get_pixelPerfect());

        // There are now two roots. Other was made second and has order 1. The nested canvas is not
        // found among the roots, so it gets their count, 2.
        UI::Canvas* other = MakeCanvas("Other", UI::kRenderModeWorld);
        EXPECT_EQ(Managed<Api::Canvas>(other)->get_renderOrder(), 1);
        EXPECT_EQ(inner->get_renderOrder(), 2) << "not among the roots: their count";
    }

    TEST_F(CanvasBindingsTest, TheDefaultMaterialsAreMadeOnceWithTheirNames)
    {
        // Drops materials that earlier tests may have left cached, so the first getter call here
        // makes its own.
        UI::ForgetDefaultCanvasMaterials();
        Ref<Api::Material> first = Api::Canvas::GetDefaultCanvasMaterial();
        ASSERT_NE(first.GetObject(), nullptr);
        // A second call must hand back the same object, not a new material with the same name.
        EXPECT_EQ(Api::Canvas::GetDefaultCanvasMaterial().GetObject(), first.GetObject());
        // Goes from the managed object back to the engine object through the pointer kept in the
        // wrapper, to read the name natively.
        Material* material = static_cast<Material*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(first.GetObject())));
        EXPECT_STREQ(material->GetName(), "Default UI Material");
        Ref<Api::Material> etc1 = Api::Canvas::GetETC1SupportedCanvasMaterial();
        EXPECT_NE(etc1.GetObject(), first.GetObject());
        EXPECT_STREQ(static_cast<Material*>(GetCachedNativePointer(reinterpret_cast<ScriptingObjectPtr>(etc1.GetObject())))->GetName(),
                     "ETC1 Supported UI Material");
        // The IDs are taken while the getters still return these materials. Once they are
        // forgotten, the IDs are the test's way to reach the objects and delete them.
        const InstanceID ids[2] = {UI::GetDefaultCanvasMaterial()->GetInstanceID(), UI::GetETC1SupportedCanvasMaterial()->GetInstanceID()};
        UI::ForgetDefaultCanvasMaterials();
        for (InstanceID id : ids)
            DeleteObjectInternal(Object::IDToPointer(id));
    }

    // [SECTION] Canvas group
    TEST_F(CanvasBindingsTest, GroupAlphaIsClampedAndItsFlagsRead)
    {
        GameObject* go = MakeUIObject("Group");
        auto* native = static_cast<UI::CanvasGroup*>(AddComponentUnchecked(*go, ::TypeOf<UI::CanvasGroup>()));
        Ref<Api::CanvasGroup> group = Managed<Api::CanvasGroup>(native);
        // Alpha is held to the range 0 to 1: 1.7 becomes 1, -2 becomes 0, and 0.25 is kept
        // exactly.
        group->set_alpha(1.7f);
        EXPECT_EQ(group->get_alpha(), 1.0f);
        group->set_alpha(-2.0f);
        EXPECT_EQ(native->GetAlpha(), 0.0f);
        group->set_alpha(0.25f);
        EXPECT_EQ(group->get_alpha(), 0.25f);
        // Read before anything is written, so this checks the starting value of a new group; the
        // same goes for interactable below.
        EXPECT_TRUE(group->get_blocksRaycasts());
        group->set_blocksRaycasts(false);
        EXPECT_FALSE(native->GetBlocksRaycasts());
        EXPECT_TRUE(group->get_interactable());
        // The reverse direction: the engine object is written and the managed getters must see it.
        native->SetInteractable(false);
        native->SetIgnoreParentGroups(true);
        EXPECT_FALSE(group->get_interactable());
        EXPECT_TRUE(group->get_ignoreParentGroups());
    }

    TEST_F(CanvasBindingsTest, AnUnchangedAlphaDoesNotReachTheRenderersBelow)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        // The group sits on the canvas's own object, above the element, so a change in its alpha
        // concerns the renderer below.
        auto* native = static_cast<UI::CanvasGroup*>(AddComponentUnchecked(ObjectOf(*canvas), ::TypeOf<UI::CanvasGroup>()));
        UI::CanvasRenderer* renderer = AddElement("E", ObjectOf(*canvas), Rectf(0, 0, 10, 10), nullptr);
        // The update and the sync bring the renderer to a clean state. The mask is asserted to be
        // 0 because the later checks mean nothing from a dirty start.
        UI::UpdateCanvas(*canvas, true);
        UI::SyncBatchWork(*canvas);
        ASSERT_EQ(renderer->GetDirtyMask(), 0);
        Ref<Api::CanvasGroup> group = Managed<Api::CanvasGroup>(native);
        // 1 is the alpha the group already has, so the write ends without marking the renderers.
        group->set_alpha(1.0f);
        EXPECT_EQ(renderer->GetDirtyMask(), 0) << "the stored value";
        group->set_alpha(0.5f);
        // Tests the one bit, so other dirty bits set by the same change would not matter.
        EXPECT_NE(renderer->GetDirtyMask() & UI::kDirtyGroupAlpha, 0);
    }

    // [SECTION] Rect transform utilities
    TEST_F(CanvasBindingsTest, ScreenPointsAgainstRectTransformsWithAndWithoutACamera)
    {
        GameObject* go = MakeUIObject("Element");
        UI::RectTransform& rect = *go->QueryComponent<UI::RectTransform>();
        // With the pivot in the corner the rect runs from 0 to 100 and from 0 to 50. The point
        // (50, 25) is its middle and x = 101 lies just past its right edge. Without a camera, the
        // screen point is compared in these same units.
        rect.SetPivot(Vector2f(0.0f, 0.0f));
        rect.SetSizeDelta(Vector2f(100.0f, 50.0f));
        Ref<Api::RectTransform> managed = Managed<Api::RectTransform>(&rect);
        EXPECT_TRUE(Api::RectTransformUtility::RectangleContainsScreenPoint(managed, Api::Vector2(50.0f, 25.0f), nullptr));
        EXPECT_FALSE(Api::RectTransformUtility::RectangleContainsScreenPoint(managed, Api::Vector2(101.0f, 25.0f), nullptr));
        // A null rect contains no point; the call answers false and does not raise.
        EXPECT_FALSE(Api::RectTransformUtility::RectangleContainsScreenPoint(nullptr, Api::Vector2(50.0f, 25.0f), nullptr));

        Camera* camera = MakeCamera();
        GameObject* far = MakeUIObject("Far");
        UI::RectTransform& quad = *far->QueryComponent<UI::RectTransform>();
        // The quad is 2 by 2 units at a depth of 10. Taken as plain coordinates, (640, 360) would
        // be far outside it, so the hit shows that the point is cast through the camera. The point
        // (10, 10) near the corner of the screen misses.
        quad.SetSizeDelta(Vector2f(2.0f, 2.0f));
        quad.SetLocalPosition(Vector3f(0.0f, 0.0f, 10.0f));
        Ref<Api::Camera> cam = Managed<Api::Camera>(camera);
        Ref<Api::RectTransform> farRect = Managed<Api::RectTransform>(&quad);
        EXPECT_TRUE(Api::RectTransformUtility::RectangleContainsScreenPoint(farRect, Api::Vector2(640.0f, 360.0f), cam));
        EXPECT_FALSE(Api::RectTransformUtility::RectangleContainsScreenPoint(farRect, Api::Vector2(10.0f, 10.0f), cam));
    }

    TEST_F(CanvasBindingsTest, PixelsAreAdjustedOnlyOnAPixelPerfectScreenCanvas)
    {
        SetScreenSize(1136, 640);
        UI::Canvas* root = MakeCanvas("Root", UI::kRenderModeScreenOverlay);
        root->SetScaleFactor(2.0f);
        UI::RectTransform& rect = *ObjectOf(*root).QueryComponent<UI::RectTransform>();
        // The point is measured from the canvas's left edge, which lies on a pixel boundary, so
        // the fraction to be rounded is known.
        const float rx = rect.GetRect().x;
        Ref<Api::Canvas> canvas = Managed<Api::Canvas>(root);
        Ref<Api::Transform> element = Managed<Api::Transform>(&rect);
        const Api::Vector2 point(rx + 10.3f, 7.0f);
        EXPECT_EQ(Api::RectTransformUtility::PixelAdjustPoint(point, element, canvas).x, rx + 10.3f) << "not pixel perfect";
        root->SetPixelPerfect(true);
        // At scale 2, 10.3 units from the edge are 20.6 pixels. That rounds to 21 pixels, which is
        // 10.5 units. The result passes through conversions both ways, so it is compared with a
        // tolerance; the unadjusted results are compared exactly.
        EXPECT_NEAR(Api::RectTransformUtility::PixelAdjustPoint(point, element, canvas).x, rx + 10.5f, 1e-3f);
        // Without an element the point comes back as given, even though the canvas is pixel
        // perfect by now.
        EXPECT_EQ(Api::RectTransformUtility::PixelAdjustPoint(point, nullptr, canvas).x, rx + 10.3f);

        UI::Canvas* world = MakeCanvas("World", UI::kRenderModeWorld);
        // The flag is set on the world canvas too, so the unrounded width of 10.3 below is due to
        // its mode and not to a missing flag.
        world->SetPixelPerfect(true);
        UI::RectTransform& worldRect = *ObjectOf(*world).QueryComponent<UI::RectTransform>();
        worldRect.SetSizeDelta(Vector2f(10.3f, 20.7f));
        const Api::Rect r =
            Api::RectTransformUtility::PixelAdjustRect(Managed<Api::RectTransform>(&worldRect), Managed<Api::Canvas>(world));
        EXPECT_EQ(r.m_Width, 10.3f);
        // A null rect transform gives an all-zero rect, here with a canvas that would otherwise
        // adjust.
        const Api::Rect none = Api::RectTransformUtility::PixelAdjustRect(nullptr, canvas);
        EXPECT_EQ(none.m_Width, 0.0f);
        EXPECT_EQ(none.m_XMin, 0.0f);
    }

    // [SECTION] Canvas renderer
    TEST_F(CanvasBindingsTest, MaterialIndicesOutsideTheSlotsAreRefused)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        UI::CanvasRenderer* native = AddRenderer(*MakeUIObject("E", &ObjectOf(*canvas)));
        Ref<Api::CanvasRenderer> renderer = Managed<Api::CanvasRenderer>(native);
        Ref<Api::Material> material = Managed<Api::Material>(UI::GetDefaultCanvasMaterial());
        // Two material slots and one pop slot: valid indices are 0 and 1 for the first, and 0
        // alone for the second.
        renderer->set_materialCount(2);
        renderer->set_popMaterialCount(1);
        EXPECT_EQ(renderer->get_materialCount(), 2);
        // With index 2, both calls are one past their last slot (2 of two, 1 of one). With -1 they
        // use -1 and -2, both below zero.
        for (int32_t index : {2, -1})
        {
            // A new capture for each pass, so the count of 2 is one message from each of the two
            // calls.
            threads_test::LogCapture log;
            renderer->SetMaterial(material, index);
            renderer->SetPopMaterial(material, index - 1);
            EXPECT_EQ(cameratest::CountMessages(log, "Failed setting material. Index is out of bounds."), 2) << index;
        }
        // The refused calls must not have touched a valid slot; 0 is what a slot without a
        // material holds.
        EXPECT_EQ(native->GetMaterial(0), 0);
        EXPECT_EQ(native->GetMaterial(1), 0);
        EXPECT_EQ(native->GetPopMaterial(0), 0);
        // The last valid index, to show that the bound is not one too strict.
        renderer->SetMaterial(material, 1);
        EXPECT_EQ(native->GetMaterial(1), UI::GetDefaultCanvasMaterial()->GetInstanceID());
        // A null material is accepted and empties the slot, unlike a bad index, which is refused
        // with a message.
        renderer->SetMaterial(nullptr, 1);
        EXPECT_EQ(native->GetMaterial(1), 0);
        const InstanceID ids[2] = {UI::GetDefaultCanvasMaterial()->GetInstanceID(), UI::GetETC1SupportedCanvasMaterial()->GetInstanceID()};
        UI::ForgetDefaultCanvasMaterials();
        for (InstanceID id : ids)
            DeleteObjectInternal(Object::IDToPointer(id));
    }

    TEST_F(CanvasBindingsTest, SettingsReachTheRendererAndClearLeavesItWhite)
    {
        UI::Canvas* canvas = MakeCanvas("Canvas", UI::kRenderModeScreenOverlay);
        UI::CanvasRenderer* native = AddElement("E", ObjectOf(*canvas), Rectf(0, 0, 10, 10), nullptr);
        Ref<Api::CanvasRenderer> renderer = Managed<Api::CanvasRenderer>(native);
        EXPECT_EQ(renderer->get_absoluteDepth(), -1) << "in no batch yet";
        EXPECT_TRUE(renderer->get_hasMoved());
        // After one full pass the single element has a place in a batch, depth 0, and its moved
        // flag has been cleared.
        UI::UpdateCanvas(*canvas, true);
        UI::SyncBatchWork(*canvas);
        EXPECT_EQ(renderer->get_absoluteDepth(), 0);
        EXPECT_FALSE(renderer->get_hasMoved());

        renderer->SetColor(Api::Color(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_EQ(native->GetColor(), ColorRGBAf(0.25f, 0.5f, 0.75f, 1.0f));
        EXPECT_EQ(renderer->GetColor().b, 0.75f);
        // Four different numbers, so a swapped position or size would be noticed in the
        // comparison.
        renderer->EnableRectClipping(Api::Rect(1.0f, 2.0f, 3.0f, 4.0f));
        EXPECT_TRUE(native->GetRectClipping());
        EXPECT_EQ(native->GetClipRect(), Rectf(1.0f, 2.0f, 3.0f, 4.0f));
        renderer->DisableRectClipping();
        EXPECT_FALSE(native->GetRectClipping());
        renderer->set_cull(true);
        EXPECT_TRUE(renderer->get_cull());
        renderer->set_hasPopInstruction(true);
        EXPECT_TRUE(native->GetHasPopInstruction());
        renderer->SetMesh(nullptr);
        EXPECT_EQ(native->GetGeometry(), nullptr);

        // A renderer that was never configured or updated. Clear must leave it with white, not
        // with a zeroed colour, and with no geometry, materials or textures; its depth stays -1
        // since no update has run since it was added.
        UI::CanvasRenderer* fresh = AddRenderer(*MakeUIObject("Fresh", &ObjectOf(*canvas)));
        Managed<Api::CanvasRenderer>(fresh)->Clear();
        EXPECT_EQ(fresh->GetColor(), ColorRGBAf(1, 1, 1, 1));
        EXPECT_EQ(fresh->GetGeometry(), nullptr);
        EXPECT_EQ(fresh->GetMaterialCount(), 0);
        EXPECT_EQ(fresh->GetTextureID(), 0);
        EXPECT_EQ(fresh->GetAlphaTextureID(), 0);
        EXPECT_EQ(Managed<Api::CanvasRenderer>(fresh)->get_absoluteDepth(), -1);
    }

    // [SECTION] Vertex streams
    Api::UIVertex Vertex(float k)
    {
        // The fields are built from k so that a test can tell which vertex, and which field of it,
        // reached a stream. The braces zero whatever is not set below.
        Api::UIVertex v{};
        v.position = Api::Vector3(k, k + 0.5f, -k);
        v.normal = Api::Vector3(0.0f, 0.0f, k);
        // The cast limits k to 0 to 255; the largest used by these tests is 63.
        v.color = Api::Color32((uint8_t)k, 2, 3, 4);
        v.uv0 = Api::Vector2(k, 1.0f);
        v.uv1 = Api::Vector2(2.0f, k);
        v.uv2 = Api::Vector2(9.0f, 9.0f);  // not carried by the streams
        v.uv3 = Api::Vector2(9.0f, 9.0f);
        v.tangent = Api::Vector4(k, 0.0f, 0.0f, -1.0f);
        return v;
    }

    struct Streams
    {
        // The lists start empty and belong to this object. Split and Create pass them in the same
        // order, so what one writes the other can read back.
        Ref<ListOf<Api::Vector3>> positions = quorax::New<ListOf<Api::Vector3>>();
        Ref<ListOf<Api::Color32>> colors = quorax::New<ListOf<Api::Color32>>();
        Ref<ListOf<Api::Vector2>> uv0s = quorax::New<ListOf<Api::Vector2>>();
        Ref<ListOf<Api::Vector2>> uv1s = quorax::New<ListOf<Api::Vector2>>();
        Ref<ListOf<Api::Vector3>> normals = quorax::New<ListOf<Api::Vector3>>();
        Ref<ListOf<Api::Vector4>> tangents = quorax::New<ListOf<Api::Vector4>>();
        Ref<ListOf<int32_t>> indices = quorax::New<ListOf<int32_t>>();

        void Split(const Ref<ListOf<Api::UIVertex>>& vertices)
        {
            // Vertices in, streams out: the lists are overwritten with one entry for each vertex.
            Api::CanvasRenderer::SplitUIVertexStreams(vertices, positions, colors, uv0s, uv1s, normals, tangents, indices);
        }
        void Create(const Ref<ListOf<Api::UIVertex>>& vertices)
        {
            // The opposite way: the streams and indices are read, and the vertex list is what gets
            // replaced.
            Api::CanvasRenderer::CreateUIVertexStream(vertices, positions, colors, uv0s, uv1s, normals, tangents, indices);
        }
    };

    TEST_F(CanvasBindingsTest, SplittingAnEmptyListEmptiesEveryStreamAndRaisesItsVersion)
    {
        Streams s;
        // Positions and indices hold something beforehand, so their emptying can be seen. The
        // tangents are left empty to check that their version goes up all the same.
        s.positions->Add(Api::Vector3(1, 2, 3));
        s.indices->Add(7);
        const int32_t versions[2] = {ListFieldsOf(s.positions).version, ListFieldsOf(s.tangents).version};
        s.Split(quorax::New<ListOf<Api::UIVertex>>());
        EXPECT_EQ(s.positions->get_Count(), 0);
        EXPECT_EQ(s.indices->get_Count(), 0);
        // Counts can't be negative, so a sum of 0 means that all five are 0.
        EXPECT_EQ(s.colors->get_Count() + s.uv0s->get_Count() + s.uv1s->get_Count() + s.normals->get_Count() + s.tangents->get_Count(), 0);
        // Exactly one step for the whole split. A list's enumerators compare this version to
        // notice that the list has changed.
        EXPECT_EQ(ListFieldsOf(s.positions).version, versions[0] + 1);
        EXPECT_EQ(ListFieldsOf(s.tangents).version, versions[1] + 1);
    }

    TEST_F(CanvasBindingsTest, SplittingCopiesEachFieldIntoItsStream)
    {
        Ref<ListOf<Api::UIVertex>> vertices = quorax::New<ListOf<Api::UIVertex>>();
        for (int k = 0; k < 5; ++k)
            vertices->Add(Vertex((float)k));
        Streams s;
        s.Split(vertices);
        // Asserted, since the loop below reads five items from the streams.
        ASSERT_EQ(s.positions->get_Count(), 5);
        for (int32_t k = 0; k < 5; ++k)
        {
            SCOPED_TRACE(k);
            EXPECT_EQ(s.positions->get_Item(k).y, k + 0.5f);
            EXPECT_EQ(s.normals->get_Item(k).z, (float)k);
            EXPECT_EQ(s.colors->get_Item(k).r, k);
            EXPECT_EQ(s.colors->get_Item(k).a, 4);
            EXPECT_EQ(s.uv0s->get_Item(k).x, (float)k);
            EXPECT_EQ(s.uv1s->get_Item(k).y, (float)k);
            EXPECT_EQ(s.tangents->get_Item(k).w, -1.0f);
            // Splitting does not merge equal vertices: the indices simply count 0, 1, 2, 3, 4.
            EXPECT_EQ(s.indices->get_Item(k), k);
        }
        // A null output list raises the results-list error at its turn: the positions and
        // normals before it are filled, the streams after it untouched.
        Streams t;
        // The colours are the third argument and the normals the sixth, yet the normals are filled
        // before the error. The streams are therefore not handled in parameter order.
        EXPECT_EQ(quorax_test::RaisedMessage<System::ArgumentException>([&] {
                      Api::CanvasRenderer::SplitUIVertexStreams(vertices, t.positions, nullptr, t.uv0s, t.uv1s, t.normals, t.tangents);
                  }),
                  "The results list cannot be null");
        EXPECT_EQ(t.positions->get_Count(), 5);
        EXPECT_EQ(t.normals->get_Item(4).z, 4.0f);
        EXPECT_EQ(t.uv0s->get_Count(), 0);
        EXPECT_EQ(t.tangents->get_Count(), 0);
    }

    TEST_F(CanvasBindingsTest, UnIndexingGivesOneVertexPerIndexAndZerosForABadIndex)
    {
        Streams s;
        for (int k = 0; k < 4; ++k)
        {
            // Numbered from 1, not 0, so that a real vertex has no zero in the fields checked and
            // can't be taken for the zeros of a bad index.
            const Api::UIVertex v = Vertex((float)k + 1.0f);
            s.positions->Add(v.position);
            s.colors->Add(v.color);
            s.uv0s->Add(v.uv0);
            s.uv1s->Add(v.uv1);
            s.normals->Add(v.normal);
            s.tangents->Add(v.tangent);
        }
        // Two triangles that share corners 0 and 2: four stored vertices become six, with the
        // shared ones repeated.
        for (int32_t index : {0, 1, 2, 2, 3, 0})
            s.indices->Add(index);
        Ref<ListOf<Api::UIVertex>> out = quorax::New<ListOf<Api::UIVertex>>();
        s.Create(out);
        ASSERT_EQ(out->get_Count(), 6);
        const int32_t expected[6] = {0, 1, 2, 2, 3, 0};
        for (int32_t j = 0; j < 6; ++j)
        {
            SCOPED_TRACE(j);
            const Api::UIVertex v = out->get_Item(j);
            // Undoes the shift by one used when the streams were filled: index 2 must give the
            // vertex built with 3.
            const float k = (float)expected[j] + 1.0f;
            EXPECT_EQ(v.position.x, k);
            EXPECT_EQ(v.normal.z, k);
            EXPECT_EQ(v.color.r, (uint8_t)k);
            EXPECT_EQ(v.uv0.x, k);
            EXPECT_EQ(v.uv1.y, k);
            EXPECT_EQ(v.tangent.x, k);
            // Vertex sets uv2 and uv3 to 9, but no stream carries them, so they come back as zero.
            EXPECT_EQ(v.uv2.x, 0.0f);
            EXPECT_EQ(v.uv3.y, 0.0f);
        }

        // An index past a stream (the colours have two) or below zero takes zeros there.
        s.colors->RemoveRange(2, 2);
        // Only the colours of the first two vertices remain, while the other streams still have
        // four entries.
        s.indices->Clear();
        for (int32_t index : {3, -1, 1})
            s.indices->Add(index);
        // The output still holds six vertices from before; it is replaced by three, not added to.
        s.Create(out);
        ASSERT_EQ(out->get_Count(), 3);
        // The bounds are checked for each stream by itself. Index 3 finds its position, 4, but no
        // colour; -1 finds nothing in any stream; 1 is valid in all, so its red is 2.
        EXPECT_EQ(out->get_Item(0).position.x, 4.0f);
        EXPECT_EQ(out->get_Item(0).color.r, 0);
        EXPECT_EQ(out->get_Item(0).color.a, 0);
        EXPECT_EQ(out->get_Item(1).position.x, 0.0f);
        EXPECT_EQ(out->get_Item(1).tangent.w, 0.0f);
        EXPECT_EQ(out->get_Item(2).color.r, 2);

        // Null inputs count as empty.
        Api::CanvasRenderer::CreateUIVertexStream(out, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, s.indices);
        // The number of vertices follows the indices alone: three come out even with no streams to
        // read. The last one used index 1, whose x would be 2 if positions had been given.
        ASSERT_EQ(out->get_Count(), 3);
        EXPECT_EQ(out->get_Item(2).position.x, 0.0f);
        Api::CanvasRenderer::CreateUIVertexStream(out, s.positions, s.colors, s.uv0s, s.uv1s, s.normals, s.tangents, nullptr);
        // The other way round, full streams without indices give no vertices, and the three from
        // the call before are gone.
        EXPECT_EQ(out->get_Count(), 0);
    }

    TEST_F(CanvasBindingsTest, StreamsWithRoomAreFilledWithoutNewArrays)
    {
        Ref<ListOf<Api::UIVertex>> vertices = quorax::New<ListOf<Api::UIVertex>>(64);
        for (int k = 0; k < 64; ++k)
            vertices->Add(Vertex((float)k));
        Streams s;
        s.Split(vertices);
        // The addresses of the backing arrays, sized by the first split for 64 entries. An
        // unchanged address later means that no new array was made.
        const QuoraxArray* arrays[3] = {ListFieldsOf(s.positions).items, ListFieldsOf(s.tangents).items, ListFieldsOf(s.indices).items};
        // Leaves 10 of the 64 vertices, so the second split fits easily in the arrays that the
        // first one made.
        vertices->RemoveRange(10, 54);
        s.Split(vertices);
        EXPECT_EQ(ListFieldsOf(s.positions).items, arrays[0]);
        EXPECT_EQ(ListFieldsOf(s.tangents).items, arrays[1]);
        EXPECT_EQ(ListFieldsOf(s.indices).items, arrays[2]);
        EXPECT_EQ(s.positions->get_Count(), 10);
        s.Create(vertices);
        // Taken after the first Create, which is free to replace the array. The second call with
        // the same size must then reuse it.
        const QuoraxArray* unindexed = ListFieldsOf(vertices).items;
        s.Create(vertices);
        EXPECT_EQ(ListFieldsOf(vertices).items, unindexed);
    }
}

}  // namespace canvas_bindings_tests
