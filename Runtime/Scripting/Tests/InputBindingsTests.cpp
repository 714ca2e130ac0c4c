// The internal calls of MorvaEngine.Input.
#include "Platform/ClassLibrary/Tests/EngineAssembly/EngineAssembly.h"
#include "Platform/Host/HostInputStandIn.h"
#include "Runtime/Core/Managers/InputManager.h"
#include "Runtime/Core/Managers/KeyNames.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/ScriptBindings/InputBindings.h"
#include "Runtime/Scripting/Tests/EngineServiceTestSupport.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace input_bindings_tests
{

using namespace scripting_test;
using quorax_test::RaisedMessage;

namespace
{
    namespace IB = InputBindings;

    class InputBindingsTest : public ::testing::Test
    {
    protected:
        void SetUp() override
        {
            m_Manager.Start();
            m_Input->Reset();
        }
        void TearDown() override
        {
            HostStandInClearTouches();
            IB::SetTouchSource({nullptr, nullptr});
        }
        ManagedManagerScope m_Manager;
        ScopedGlobalManager<InputManager> m_Input{kInputManagerSlot};
    };

    TEST_F(InputBindingsTest, KeyCodesAreCheckedAndZeroIsFalse)
    {
        m_Input->RecordKey(KeyNameToCode("a"), true);
        EXPECT_EQ(IB::GetKeyDownInt(KeyNameToCode("a")), 1);
        EXPECT_EQ(IB::GetKeyUpInt(KeyNameToCode("a")), 0);
        EXPECT_EQ(IB::GetKeyDownInt(0), 0);
        EXPECT_EQ(IB::GetKeyDownInt(569), 0);
        for (int32_t code : {570, -1})
        {
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { IB::GetKeyDownInt(code); }), "Invalid KeyCode enum.") << code;
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { IB::GetKeyUpInt(code); }), "Invalid KeyCode enum.") << code;
        }
        m_Input->ClearFrameInput();
        m_Input->RecordKey(KeyNameToCode("a"), false);
        EXPECT_EQ(IB::GetKeyUpInt(KeyNameToCode("a")), 1);
    }

    TEST_F(InputBindingsTest, MouseButtons)
    {
        m_Input->RecordKey(kKeyCodeMouse0, true);
        EXPECT_EQ(IB::GetMouseButton(0), 1) << "the frame it goes down";
        EXPECT_EQ(IB::GetMouseButtonDown(0), 1);
        EXPECT_EQ(IB::GetMouseButtonUp(0), 0);
        EXPECT_EQ(IB::GetMouseButton(6), 0);
        for (int32_t button : {-1, 7})
        {
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { IB::GetMouseButton(button); }), "Invalid mouse button index.");
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { IB::GetMouseButtonDown(button); }), "Invalid mouse button index.");
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { IB::GetMouseButtonUp(button); }), "Invalid mouse button index.");
        }
    }

    TEST_F(InputBindingsTest, AxesAndButtonsByName)
    {
        LogCapture log;
        EXPECT_EQ(IB::GetAxisRaw(SStr("No Such Axis")), 0.0f);
        EXPECT_EQ(IB::GetButtonDown(SStr("No Such Button")), 0);
        EXPECT_EQ(IB::GetButtonDown(nullptr), 0);
        EXPECT_TRUE(log.entries.empty());
        m_Input->RecordKey(KeyNameToCode("left ctrl"), true);
        EXPECT_EQ(IB::GetButtonDown(SStr("Fire1")), 1);
        m_Input->AdvanceInputFrame();
        EXPECT_EQ(IB::GetAxisRaw(SStr("Fire1")), 1.0f);
    }

    TEST_F(InputBindingsTest, MouseAndComposition)
    {
        m_Input->SetMousePosition(Vector2f(12.5f, 40.0f));
        m_Input->SetMouseScrollDelta(Vector2f(0.0f, -3.0f));
        Vector3f position(9, 9, 9);
        IB::INTERNAL_get_mousePosition(&position);
        EXPECT_EQ(position, Vector3f(12.5f, 40.0f, 0.0f));
        Vector2f scroll;
        IB::INTERNAL_get_mouseScrollDelta(&scroll);
        EXPECT_EQ(scroll, Vector2f(0.0f, -3.0f));

        IB::set_imeCompositionMode(2);
        EXPECT_EQ(IB::get_imeCompositionMode(), 2);
        const Vector2f cursor(3.0f, 4.0f);
        IB::INTERNAL_set_compositionCursorPos(&cursor);
        Vector2f read;
        IB::INTERNAL_get_compositionCursorPos(&read);
        EXPECT_EQ(read, cursor);
        m_Input->SetCompositionString("k\xC3\xA4");
        EXPECT_EQ(Text(IB::get_compositionString()), "k\xC3\xA4");
        EXPECT_EQ(IB::get_touchSupported(), 1);
        EXPECT_EQ(IB::get_mousePresent(), 0);
    }

    TEST_F(InputBindingsTest, TouchesComeFromTheShell)
    {
        TouchRecord touches[2] = {};
        touches[0].fingerId = 4;
        touches[1].fingerId = 9;
        touches[1].position[0] = 120.0f;
        touches[1].phase = TouchRecord::kMoved;
        HostStandInSetTouches(touches, 2);
        EXPECT_EQ(IB::get_touchCount(), 2);
        TouchRecord out = {};
        IB::INTERNAL_CALL_GetTouch(1, &out);
        EXPECT_EQ(out.fingerId, 9);
        EXPECT_EQ(out.position[0], 120.0f);
        EXPECT_EQ(out.phase, TouchRecord::kMoved);
        for (int32_t index : {2, -1})
            EXPECT_EQ(RaisedMessage<System::ArgumentException>([&] { IB::INTERNAL_CALL_GetTouch(index, &out); }), "Index out of bounds.");
    }

    TEST_F(InputBindingsTest, AShellThatCannotCopyATouchIsAnInternalError)
    {
        IB::SetTouchSource({[] { return 1; }, [](int, TouchRecord&) { return false; }});
        TouchRecord out = {};
        out.fingerId = 77;
        EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { IB::INTERNAL_CALL_GetTouch(0, &out); }), "Internal error.");
        EXPECT_EQ(out.fingerId, 77) << "nothing copied";
    }
}

}  // namespace input_bindings_tests
