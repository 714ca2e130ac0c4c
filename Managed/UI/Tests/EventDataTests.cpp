// The event data records: the press history, hit validity and its zero and cleared forms,
// Reset touching only the used flag, and the accessors that go through the event system.
#include "Managed/UI/Tests/EventSystemTestSupport.h"

namespace event_data_tests
{

using namespace ui_test;
using MorvaEngine::EventSystems::AxisEventData;
using MorvaEngine::EventSystems::EventSystem;
using MorvaEngine::EventSystems::MoveDirection;

TEST_F(EventSystemTest, PointerPressKeepsThePreviousObjectInLastPress)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<GameObject> b = Engine().CreateGameObject("B");
    Ref<PointerEventData> data = New<PointerEventData>(nullptr);
    data->set_pointerPress(a);
    data->set_pointerPress(a);  // the same object changes nothing
    EXPECT_TRUE(data->get_lastPress().Get() == nullptr);
    data->set_pointerPress(nullptr);
    EXPECT_EQ(data->get_lastPress().Get(), a.Get());
    data->set_pointerPress(b);
    EXPECT_TRUE(data->get_lastPress().Get() == nullptr);
    EXPECT_EQ(data->get_pointerPress().Get(), b.Get());
}

TEST_F(EventSystemTest, PointerDataStartsAsAnUnpressedLeftPointer)
{
    Ref<PointerEventData> data = New<PointerEventData>(nullptr);
    EXPECT_EQ(data->get_pointerId(), -1);
    EXPECT_TRUE(data->get_useDragThreshold());
    EXPECT_EQ(data->get_button(), PointerEventData::InputButton::Left);
    ASSERT_TRUE(data->get_hovered().Get() != nullptr);
    EXPECT_EQ(data->get_hovered()->get_Count(), 0);
    EXPECT_FALSE(data->IsPointerMoving());
    EXPECT_FALSE(data->IsScrolling());
    data->set_delta(Vector2(0.0f, -1.0f));
    data->set_scrollDelta(Vector2(0.5f, 0.0f));
    EXPECT_TRUE(data->IsPointerMoving());
    EXPECT_TRUE(data->IsScrolling());
}

TEST_F(EventSystemTest, ResetClearsOnlyTheUsedFlag)
{
    Ref<GameObject> a = Engine().CreateGameObject("A");
    Ref<PointerEventData> data = New<PointerEventData>(nullptr);
    data->set_dragging(true);
    data->set_pointerPress(a);
    data->set_clickCount(2);
    data->set_position(Vector2(3.0f, 4.0f));
    data->set_pressPosition(Vector2(1.0f, 2.0f));
    data->Use();
    EXPECT_TRUE(data->get_used());
    data->Reset();
    EXPECT_FALSE(data->get_used());
    EXPECT_TRUE(data->get_dragging());
    EXPECT_EQ(data->get_pointerPress().Get(), a.Get());
    EXPECT_EQ(data->get_clickCount(), 2);
    EXPECT_EQ(data->get_position().x, 3.0f);
    EXPECT_EQ(data->get_pressPosition().y, 2.0f);
}

TEST_F(EventSystemTest, RaycastResultValidityClearAndText)
{
    RaycastResult zero{};
    EXPECT_FALSE(zero.get_isValid());
    EXPECT_EQ(zero.worldNormal.y, 0.0f);  // the default value: a zero normal
    RaycastResult cleared{};
    cleared.distance = 4.0f;
    cleared.Clear();
    EXPECT_EQ(cleared.worldNormal.x, 0.0f);
    EXPECT_EQ(cleared.worldNormal.y, 1.0f);
    EXPECT_EQ(cleared.worldNormal.z, 0.0f);
    EXPECT_EQ(cleared.distance, 0.0f);

    Ref<TestRaycaster> raycaster = AddRaycaster("Canvas");
    Ref<GameObject> target = Engine().CreateGameObject("Chip");
    RaycastResult hit{};
    hit.module = raycaster;
    hit.set_gameObject(target);
    hit.depth = 3;
    EXPECT_TRUE(hit.get_isValid());
    const std::string text = Utf8(hit.ToString());
    EXPECT_NE(text.find("depth: 3"), std::string::npos) << text;
    EXPECT_NE(text.find("Chip"), std::string::npos) << text;
    Engine().Destroy(target);
    EXPECT_FALSE(hit.get_isValid());
    EXPECT_EQ(Utf8(hit.ToString()), "");

    // The pointer's text carries both hits' texts under their labels.
    Ref<PointerEventData> data = New<PointerEventData>(nullptr);
    const std::string pointer = Utf8(data->ToString());
    EXPECT_NE(pointer.find("eligibleForClick: False"), std::string::npos) << pointer;
    EXPECT_NE(pointer.find("Current Raycast:"), std::string::npos) << pointer;
}

TEST_F(EventSystemTest, EventCamerasComeFromTheHitsRaycasters)
{
    Ref<Camera> camera = CameraAt(0.0f);
    Ref<TestRaycaster> raycaster = AddRaycaster("Canvas", camera);
    Ref<PointerEventData> data = New<PointerEventData>(nullptr);
    EXPECT_TRUE(data->get_enterEventCamera().Get() == nullptr);
    EXPECT_TRUE(data->get_pressEventCamera().Get() == nullptr);
    RaycastResult hit{};
    hit.module = raycaster;
    data->set_pointerPressRaycast(hit);
    EXPECT_EQ(data->get_pressEventCamera().Get(), camera.Get());
    EXPECT_TRUE(data->get_enterEventCamera().Get() == nullptr);
}

TEST_F(EventSystemTest, BaseEventDataReachesTheSelectionThroughItsEventSystem)
{
    Ref<GameObject> host = Engine().CreateGameObject("EventSystem");
    Ref<EventSystem> system = AddEventSystem(host);
    Ref<GameObject> chip = Engine().CreateGameObject("Chip");
    Cast<SelectProbe>(Engine().AddComponent(chip, ClassOf<SelectProbe>()));
    Ref<BaseEventData> data = New<BaseEventData>(system);
    data->set_selectedObject(chip);
    EXPECT_EQ(system->get_currentSelectedGameObject().Get(), chip.Get());
    EXPECT_EQ(data->get_selectedObject().Get(), chip.Get());
    EXPECT_EQ(EventTrace(), (std::vector<std::string>{ "select:Chip" }));
    Raised<System::NullReferenceException>([] { New<BaseEventData>(nullptr)->get_selectedObject(); });
    Raised<System::NullReferenceException>([] { New<BaseEventData>(nullptr)->get_currentInputModule(); });

    Ref<AxisEventData> axis = New<AxisEventData>(system);
    EXPECT_EQ(axis->get_moveDir(), MoveDirection::None);
}

}  // namespace event_data_tests
