// The pointer behaviours on a UI scene (rect transforms, no camera): the drag ghost needs a
// canvas above it and goes at the drag's end; the drop target's tints and the dropped sprite
// (a drop without an image only restores the tint); the press scale behind its selectable;
// the rotation by pointer (speed 0.5, 100 pixels right: -50 degrees) and the parallax shift.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Games/Mahjong136/Ui/PointerBehaviours.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Image.h"

namespace pointer_behaviours_tests
{
    using namespace game_test;
    using namespace game::mahjong136;
    using MorvaEngine::Color;
    using MorvaEngine::GameObject;
    using MorvaEngine::RectTransform;
    using MorvaEngine::Vector2;
    using MorvaEngine::Vector3;
    using MorvaEngine::UI::Image;
    using PointerEventData = MorvaEngine::EventSystems::PointerEventData;

    // The tests call the pointer handlers and Update by hand, so no event system takes part. What
    // a behaviour sees comes from two places: the event built by At and the mouse position set by
    // SetMouse. A test of a behaviour that reads both has to keep them in step.
    class PointerBehavioursTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Set before a test creates its first object, because the behaviours here work on rect
            // transforms and the tests create their objects right after this.
            Engine().transformClass = ClassOf<RectTransform>();
            Engine().addScriptsAsEngine = true;
            // The parallax test depends on this size: it takes (400, 300) as the centre and (800,
            // 0) as a corner.
            Engine().screenWidth = 800;
            Engine().screenHeight = 600;
        }
        void TearDown() override
        {
            // These two settings live on the shared engine rather than on the fixture, so they are
            // put back by hand or they would reach the next test.
            Engine().transformClass = nullptr;
            Engine().addScriptsAsEngine = false;
            GameTest::TearDown();
        }
        // Sets just the position. A test that needs a dragged object or an entered object sets it
        // on the returned event; left as it is, the event stands for a pointer that carries
        // nothing.
        Ref<PointerEventData> At(float x, float y)
        {
            Ref<PointerEventData> e = New<PointerEventData>(nullptr);
            e->set_position(Vector2(x, y));
            return e;
        }
        Ref<MorvaEngine::Sprite> NewSprite(const char* name)
        {
            return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), name));
        }
        // An image (with a sprite when named) on a new object under parent.
        Ref<Image> ImageOn(const char* name, Ref<GameObject> parent, const char* sprite)
        {
            // With a null sprite name the image is left without a sprite, which is how the drop
            // test gets its bare slot and face.
            Ref<Image> image = AddScriptTo<Image>(Engine().CreateGameObject(name, parent));
            if (sprite != nullptr)
                image->set_sprite(NewSprite(sprite));
            return image;
        }
        // Update takes no event, so the rotation and the parallax are steered through this
        // position and not through At.
        void SetMouse(float x, float y)
        {
            Engine().mousePosition[0] = x;
            Engine().mousePosition[1] = y;
        }
    };

    TEST_F(PointerBehavioursTest, ADragWithoutACanvasMakesNoGhost)
    {
        Ref<Image> source = ImageOn("Tile", nullptr, "tile_3");
        Ref<DragGhost> drag = AddScriptTo<DragGhost>(source->get_gameObject());
        drag->OnBeginDrag(At(10.0f, 10.0f));
        drag->OnDrag(At(20.0f, 10.0f));
        EXPECT_TRUE(drag->ghost.Get() == nullptr);
        // Ending a drag that made no ghost has to pass quietly; there is no check after it because
        // reaching the end of the test is the result.
        drag->OnEndDrag(At(20.0f, 10.0f));
    }

    TEST_F(PointerBehavioursTest, TheGhostCopiesTheImageFollowsOnTheCanvasAndGoesAtTheEnd)
    {
        Ref<GameObject> canvasObject = Engine().CreateGameObject("Canvas");
        Ref<MorvaEngine::Canvas> canvas = Cast<MorvaEngine::Canvas>(Engine().AddComponent(canvasObject, ClassOf<MorvaEngine::Canvas>()));
        Ref<Image> source = ImageOn("Tile", canvasObject, "tile_3");
        Ref<DragGhost> drag = AddScriptTo<DragGhost>(source->get_gameObject());
        // Turned off so that the plane must be the canvas, whatever the pointer is over. The
        // second half of the test turns it on again.
        drag->dragOnSurfaces = false;
        drag->OnBeginDrag(At(40.0f, 30.0f));
        ASSERT_TRUE(MorvaEngine::Object::op_Implicit(drag->ghost));
        EXPECT_EQ(Utf8(drag->ghost->get_name()), DragGhost::kGhostName);
        EXPECT_EQ(drag->ghost->get_transform()->get_parent().Get(), canvas->get_transform().Get());
        Ref<Image> copy = drag->ghost->GetComponent<Image>();
        ASSERT_TRUE(copy.Get() != nullptr);
        // Compares the references: the ghost shows the very same sprite object, not another one
        // with an equal name.
        EXPECT_EQ(copy->get_sprite().Get(), source->get_sprite().Get());
        // A ghost that blocked raycasts would sit under the pointer and keep the drop target
        // beneath it from receiving the drop.
        EXPECT_FALSE(drag->ghost->GetComponent<MorvaEngine::CanvasGroup>()->get_blocksRaycasts());
        EXPECT_EQ(drag->plane.Get(), canvas->get_transform().Get());
        // Checked before the first OnDrag, so the ghost must already be placed by OnBeginDrag and
        // does not wait at the origin for a move.
        EXPECT_FLOAT_EQ(drag->ghost->get_transform()->get_position().x, 40.0f);
        drag->OnDrag(At(70.0f, 35.0f));
        EXPECT_FLOAT_EQ(drag->ghost->get_transform()->get_position().x, 70.0f);
        EXPECT_FLOAT_EQ(drag->ghost->get_transform()->get_position().y, 35.0f);

        // On surfaces, the rect under the pointer becomes the plane.
        constexpr const char* kDestroy = "MorvaEngine.Object::Destroy(MorvaEngine.Object,System.Single)";
        // The count of zero shows that neither the start nor the move destroyed anything, so the
        // single call counted after OnEndDrag belongs to the end of the drag.
        ASSERT_EQ(fake_engine::Recorder().Count(kDestroy), 0u);
        drag->OnEndDrag(At(70.0f, 35.0f));
        ASSERT_EQ(fake_engine::Recorder().Count(kDestroy), 1u);
        // The argument is the ghost's whole game object, not one of its components, and the delay
        // is 0.
        EXPECT_EQ(fake_engine::Recorder().Last(kDestroy)->args, "<GameObject>, 0");
        drag->dragOnSurfaces = true;
        Ref<GameObject> surface = Engine().CreateGameObject("Surface", canvasObject);
        Ref<PointerEventData> e = At(5.0f, 6.0f);
        // The surface is a child of the canvas, so both are possible planes here; the check below
        // proves that the entered object wins when dragOnSurfaces is set.
        e->set_pointerEnter(surface);
        drag->OnBeginDrag(e);
        EXPECT_EQ(drag->plane.Get(), surface->get_transform().Get());
    }

    TEST_F(PointerBehavioursTest, DropTargetTintsAndTakesTheDroppedSprite)
    {
        Ref<Image> container = ImageOn("Slot", nullptr, nullptr);
        Ref<Image> receiving = ImageOn("Face", nullptr, nullptr);
        const Color normal(0.2f, 0.3f, 0.4f, 1.0f);
        container->set_color(normal);
        Ref<DropTarget> target = AddScriptTo<DropTarget>(container->get_gameObject());
        target->containerImage = container;
        target->receivingImage = receiving;
        // Run by hand once the images and the slot's colour are in place, so that the colour
        // expected back later is the one from before any highlight.
        target->OnEnable();

        Ref<PointerEventData> plain = At(0.0f, 0.0f);
        plain->set_pointerDrag(Engine().CreateGameObject("NoImage"));
        target->OnPointerEnter(plain);
        EXPECT_FLOAT_EQ(container->get_color().r, normal.r);  // nothing droppable: no highlight
        EXPECT_TRUE(DropTarget::GetDropSprite(plain).Get() == nullptr);
        // A second way to have no sprite: line by line, the first event drags an object without an
        // image, while this one drags no object.
        EXPECT_TRUE(DropTarget::GetDropSprite(At(0.0f, 0.0f)).Get() == nullptr);

        Ref<PointerEventData> carrying = At(0.0f, 0.0f);
        carrying->set_pointerDrag(ImageOn("Dragged", nullptr, "tile_9")->get_gameObject());
        target->OnPointerEnter(carrying);
        // Green is a useful channel to watch, as the highlight moves it from 0.3 to about 0.92,
        // far beyond the float tolerance.
        EXPECT_FLOAT_EQ(container->get_color().g, 0.92156863f);
        // A drop without an image: only the tint goes back.
        target->OnDrop(plain);
        EXPECT_FLOAT_EQ(container->get_color().g, normal.g);
        EXPECT_TRUE(receiving->get_overrideSprite().Get() == nullptr);
        // Entering and then leaving without a drop must restore the tint as well, so the restore
        // does not depend on OnDrop.
        target->OnPointerEnter(carrying);
        target->OnPointerExit(carrying);
        EXPECT_FLOAT_EQ(container->get_color().g, normal.g);
        // The drop comes after the exit has already restored the tint. The sprite goes into the
        // face's override slot, which was still null after the imageless drop above, so this call
        // alone filled it.
        target->OnDrop(carrying);
        ASSERT_TRUE(receiving->get_overrideSprite().Get() != nullptr);
        EXPECT_EQ(Utf8(receiving->get_overrideSprite()->get_name()), "tile_9");
    }

    TEST_F(PointerBehavioursTest, PressScaleGrowsOnlyWhileItsSelectableIsEnabled)
    {
        Ref<GameObject> go = Engine().CreateGameObject("Key");
        Ref<PressScale> press = AddScriptTo<PressScale>(go);
        press->OnPointerDown(At(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().x, 1.0f);  // no selectable: no gate
        // Added after PressScale on purpose: the press below works, so the selectable cannot have
        // been looked up just once when PressScale was added.
        Ref<MorvaEngine::UI::Button> button = AddScriptTo<MorvaEngine::UI::Button>(go);
        press->OnPointerDown(At(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().y, 1.3f);
        press->OnPointerUp(At(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().y, 1.0f);
        // Disabled after the release, when the scale is back at 1. A press that ignored the
        // enabled state would raise it to 1.3 again.
        button->set_enabled(false);
        press->OnPointerDown(At(0.0f, 0.0f));
        EXPECT_FLOAT_EQ(go->get_transform()->get_localScale().z, 1.0f);
    }

    TEST_F(PointerBehavioursTest, APointerDragRightTurnsTheTargetBackAtSpeedDegreesAPixel)
    {
        Ref<GameObject> pivot = Engine().CreateGameObject("Pivot");
        // A start other than 0 shows that the turn is added to the target's own angle: 80 - 50
        // leaves 30, and DeltaAngle(80, 30) gives the signed change of -50 even if the engine
        // reports angles wrapped.
        pivot->get_transform()->set_localEulerAngles(Vector3(0.0f, 80.0f, 0.0f));
        Ref<PointerRotate> rotate = AddScript<PointerRotate>("Handle");
        rotate->set_target(pivot->get_transform());
        SetMouse(300.0f, 200.0f);
        rotate->OnPointerDown(At(300.0f, 200.0f));
        // The mouse also moves 50 pixels up, and the turn about y must still come from the 100
        // horizontal pixels alone.
        SetMouse(400.0f, 250.0f);
        rotate->Update();
        EXPECT_NEAR(MorvaEngine::Mathf::DeltaAngle(80.0f, pivot->get_transform()->get_localEulerAngles().y), -50.0f, 1e-3f);
        // Leaving the handle ends the rotation. The mouse then moves 300 pixels left, and the
        // unchanged -50 shows that Update no longer follows it.
        rotate->OnPointerExit(At(0.0f, 0.0f));
        SetMouse(100.0f, 250.0f);
        rotate->Update();
        EXPECT_NEAR(MorvaEngine::Mathf::DeltaAngle(80.0f, pivot->get_transform()->get_localEulerAngles().y), -50.0f, 1e-3f);
        // Without a target a press starts nothing.
        Ref<PointerRotate> idle = AddScript<PointerRotate>("Idle");
        idle->OnPointerDown(At(0.0f, 0.0f));
        EXPECT_FALSE(idle->rotating);
    }

    TEST_F(PointerBehavioursTest, TheParallaxShiftsByUpToItsStrength)
    {
        Ref<MouseParallax> parallax = AddScript<MouseParallax>("Backdrop");
        // Placed before Start, since the shifts are measured from where the object stands then.
        // The three different coordinates keep a mixed-up axis from passing.
        parallax->get_transform()->set_position(Vector3(1.0f, 2.0f, 3.0f));
        parallax->Start();
        SetMouse(400.0f, 300.0f);
        parallax->Update();
        EXPECT_FLOAT_EQ(parallax->get_transform()->get_position().x, 1.0f);
        EXPECT_FLOAT_EQ(parallax->get_transform()->get_position().y, 2.0f);
        // Half a screen to the right of the centre and half a screen below it: x goes from 1 to
        // 1.5 and y from 2 to 1.5, while the depth stays at 3.
        SetMouse(800.0f, 0.0f);
        parallax->Update();
        EXPECT_FLOAT_EQ(parallax->get_transform()->get_position().x, 1.5f);
        EXPECT_FLOAT_EQ(parallax->get_transform()->get_position().y, 1.5f);
        EXPECT_FLOAT_EQ(parallax->get_transform()->get_position().z, 3.0f);
    }
}
