// MorvaEngine.Input against the fake engine, and end to end over the host's published
// touches.
#include "Managed/Api/Tests/ApiTestSupport.h"

#include <string.h>

#include "Managed/Api/Input/Input.h"
#include "Platform/Host/HostInputStandIn.h"

namespace input_tests
{

using namespace api_test;
using namespace MorvaEngine;

namespace
{
    class InputTest : public ApiTest
    {
    protected:
        void TearDown() override
        {
            HostStandInClearTouches();
            ApiTest::TearDown();
        }
    };

    // Gives the fields mostly different values, so that a swapped or shifted field shows up. The
    // raw position is derived: for (100, 200) it is 50 and 480 - 100 = 380.
    TouchRecord MakeTouch(int32_t finger, float x, float y)
    {
        TouchRecord t;
        // Zeroes the fields not set below and any padding too, because the records are later
        // compared byte by byte.
        memset(&t, 0, sizeof(t));
        t.fingerId = finger;
        t.position[0] = x;
        t.position[1] = y;
        t.rawPosition[0] = x * 0.5f;
        t.rawPosition[1] = 480.0f - y * 0.5f;
        t.deltaPosition[0] = 1.25f;
        t.deltaTime = 0.016f;
        t.tapCount = 2;
        t.phase = TouchRecord::kMoved;
        t.type = TouchRecord::kStylus;
        t.pressure = 0.75f;
        t.maximumPossiblePressure = 6.5f;
        t.radius = 20.0f;
        t.radiusVariance = 4.0f;
        t.altitudeAngle = 0.5f;
        t.azimuthAngle = 1.5f;
        return t;
    }
}

TEST_F(InputTest, KeysPassTheirCodeAsAnInteger)
{
    // Code 97 is only down and 98 only up, so asking the wrong set gives the wrong answer.
    Engine().keysDown.set(97);
    Engine().keysUp.set(98);
    EXPECT_TRUE(Input::GetKeyDown((KeyCode)97));
    EXPECT_FALSE(Input::GetKeyDown((KeyCode)98));
    EXPECT_TRUE(Input::GetKeyUp((KeyCode)98));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::None));
    // The four calls above passed 97, 98, 98 and 0 in that order. KeyCode::None still reaches the
    // engine as 0 and is not filtered out by the API.
    ASSERT_EQ(4u, Engine().keyCodes.size());
    EXPECT_EQ(97, Engine().keyCodes[0]);
    EXPECT_EQ(0, Engine().keyCodes[3]);
}

TEST_F(InputTest, TheEnginesArgumentErrorsReachTheCaller)
{
    // The messages are the engine's own. The API does not check the codes first, so values above
    // and below the range must both come back as the engine's exception.
    EXPECT_EQ("Invalid KeyCode enum.", RaisedMessage<System::ArgumentException>([] { Input::GetKeyDown((KeyCode)570); }));
    EXPECT_EQ("Invalid KeyCode enum.", RaisedMessage<System::ArgumentException>([] { Input::GetKeyUp((KeyCode)-1); }));
    EXPECT_EQ("Invalid mouse button index.", RaisedMessage<System::ArgumentException>([] { Input::GetMouseButton(7); }));
}

TEST_F(InputTest, MouseButtonsAreKeyCodesFrom323)
{
    // Each button is put in a different set. Button 1 is only in the down set, yet counts as held;
    // button 0 is only in the held set, so it did not go down this frame.
    Engine().keysDown.set((size_t)KeyCode::Mouse1);
    Engine().keysHeld.set((size_t)KeyCode::Mouse0);
    Engine().keysUp.set((size_t)KeyCode::Mouse2);
    // The button index is added to 323, so button 0 asks for key code 323 and button 2 for 325.
    EXPECT_TRUE(Input::GetMouseButton(0));
    EXPECT_TRUE(Input::GetMouseButton(1)) << "held counts the frame it went down";
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_TRUE(Input::GetMouseButtonUp(2));
}

TEST_F(InputTest, VectorsComeBackThroughTheirReferences)
{
    Engine().mousePosition[0] = 12.5f;
    Engine().mousePosition[1] = 40.0f;
    Engine().scrollDelta[0] = -1.0f;
    Engine().scrollDelta[1] = 3.0f;
    // The test sets just two mouse coordinates, and z has to come back as 0.
    EXPECT_TRUE(Input::get_mousePosition().Equals(Vector3(12.5f, 40.0f, 0.0f)));
    EXPECT_TRUE(Input::get_mouseScrollDelta().Equals(Vector2(-1.0f, 3.0f)));
    // Written and read back through the API, which covers a vector passed by reference in both
    // directions.
    Input::set_compositionCursorPos(Vector2(7.0f, 8.0f));
    EXPECT_TRUE(Input::get_compositionCursorPos().Equals(Vector2(7.0f, 8.0f)));
    Engine().compositionString = "ni hao";
    EXPECT_EQ("ni hao", Utf8(Input::get_compositionString()));
    Input::set_imeCompositionMode((IMECompositionMode)2);
    EXPECT_EQ((IMECompositionMode)2, Input::get_imeCompositionMode());
    // Neither value is set in this test; both are what the fake engine answers by default. They
    // differ, so mixing up the two calls would show.
    EXPECT_FALSE(Input::get_mousePresent());
    EXPECT_TRUE(Input::get_touchSupported());
}

TEST_F(InputTest, GetTouchCopiesThePublishedRecordByteForByte)
{
    const TouchRecord touches[] = { MakeTouch(3, 100.0f, 200.0f), MakeTouch(5, 10.0f, 20.0f) };
    HostStandInSetTouches(touches, 2);
    ASSERT_EQ(2, Input::get_touchCount());
    for (int i = 0; i < 2; ++i)
    {
        const Touch touch = Input::GetTouch(i);
        TouchRecord record;
        // The record is read a second time straight from the host, so the comparison covers the
        // whole path and not just the local array. It needs Touch to have the same layout as
        // TouchRecord.
        ASSERT_TRUE(GetTouchRecord(i, record));
        EXPECT_EQ(0, memcmp(&touch, &record, sizeof(record))) << i;
    }
    const Touch first = Input::GetTouch(0);
    // The byte comparison cannot tell whether the fields carry the right names. Checking the first
    // field and some near the end shows that no offset has slipped in between.
    EXPECT_EQ(3, first.m_FingerId);
    EXPECT_EQ(TouchPhase::Moved, first.m_Phase);
    EXPECT_EQ(6.5f, first.m_maximumPossiblePressure);
    EXPECT_EQ(1.5f, first.m_AzimuthAngle);
    // The getters read the record's bytes 0, 4, 8, 36 and 40.
    EXPECT_EQ(3, first.get_fingerId());
    // The getters are checked apart from the fields, as each could read the wrong one.
    EXPECT_EQ(100.0f, first.get_position().x);
    EXPECT_EQ(200.0f, first.get_position().y);
    EXPECT_EQ(TouchPhase::Moved, first.get_phase());
    EXPECT_EQ(TouchType::Stylus, first.get_type());
}

TEST_F(InputTest, GetTouchOutsideTheTouchesLetsTheErrorThrough)
{
    const TouchRecord touches[] = { MakeTouch(0, 1.0f, 1.0f) };
    HostStandInSetTouches(touches, 1);
    // With one touch published, 0 is the only valid index. One past the end and a negative index
    // must raise the same error.
    EXPECT_EQ("Index out of bounds.", RaisedMessage<System::ArgumentException>([] { Input::GetTouch(1); }));
    EXPECT_EQ("Index out of bounds.", RaisedMessage<System::ArgumentException>([] { Input::GetTouch(-1); }));
}

namespace
{
    // One case of the initialiser test. The name becomes part of the test's name, so it must be
    // unique and made of letters, digits and underscores; the call is a plain function pointer, so
    // its lambda captures nothing.
    struct InputMember
    {
        const char* name;
        void (*call)();
    };

    // GetTouch(0) raises here because no touch is published. The row expects the exception, as
    // what matters is that the class was initialised before the engine was reached.
    const InputMember kInputMembers[] = {
        { "GetKeyDown", [] { Input::GetKeyDown(KeyCode::None); } },
        { "GetKeyUp", [] { Input::GetKeyUp(KeyCode::None); } },
        { "MousePosition", [] { Input::get_mousePosition(); } },
        { "MouseScrollDelta", [] { Input::get_mouseScrollDelta(); } },
        { "GetTouch", [] { Raised<System::ArgumentException>([] { Input::GetTouch(0); }); } },
        { "GetCompositionCursorPos", [] { Input::get_compositionCursorPos(); } },
        { "SetCompositionCursorPos", [] { Input::set_compositionCursorPos(Vector2(1.0f, 2.0f)); } },
        { "TouchCount", [] { Input::get_touchCount(); } },
        { "GetAxisRaw", [] { Input::GetAxisRaw(QUORAX_STR("Horizontal")); } },
    };

    // Derives from ApiTest directly: it publishes no touches and needs no clearing of its own.
    class InputInitialiser : public ApiTest, public ::testing::WithParamInterface<InputMember>
    {
    };
}

// Each case runs in a fresh process under CTest, so the member it calls is the first use of
// the class there.
TEST_P(InputInitialiser, RunsBeforeTheMember)
{
    GetParam().call();
    // Two views of the same rule: the fake noted at each engine call whether the class was
    // initialised, and the class itself must have finished initialising by now.
    EXPECT_TRUE(Engine().inputInitializedAtEveryCall);
    EXPECT_EQ(kQuoraxTypeInitDone, ClassOf<Input>()->initState);
}

INSTANTIATE_TEST_SUITE_P(Input, InputInitialiser, ::testing::ValuesIn(kInputMembers),
                         [](const ::testing::TestParamInfo<InputMember>& info) { return std::string(info.param.name); });

}  // namespace input_tests
