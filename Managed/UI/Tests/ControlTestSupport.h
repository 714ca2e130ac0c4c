#pragma once
// The interactive controls' fixture: an overlay canvas and an event system in code, rect
// transforms placed by a local rectangle and an origin in canvas space (so the screen-point
// conversions land where the engine's would), pointer and move events, and the pointer-over-
// rectangle answer the test chooses.

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/Tests/EventSystemTestSupport.h"
#include "Managed/UI/Widgets/Selectable.h"

namespace ui_test
{
    class ControlTest : public EventSystemTest
    {
    protected:
        static constexpr const char* kContains =
            "MorvaEngine.RectTransformUtility::INTERNAL_CALL_RectangleContainsScreenPoint(MorvaEngine.RectTransform,MorvaEngine.Vector2&,"
            "MorvaEngine.Camera)";

        void SetUp() override
        {
            EventSystemTest::SetUp();
            Engine().transformClass = ClassOf<RectTransform>();
            fake_engine::SpatialFakes::Get().Install();
            InstallRectNatives();
            MorvaEngine::UI::Selectable::ClearAllSelectablesForTests();
            Ref<GameObject> canvasGo = Engine().CreateGameObject("Canvas");
            Engine().AddComponent(canvasGo, ClassOf<MorvaEngine::Canvas>());
            canvas = canvasGo->GetComponent<RectTransform>();
            SetRect(canvas, MorvaEngine::Rect(0, 0, 800, 600));
            m_System = AddEventSystem(Engine().CreateGameObject("EventSystem"));
            PointerOver(false);
        }
        void TearDown() override
        {
            MorvaEngine::UI::Selectable::ClearAllSelectablesForTests();
            fake_engine::SpatialFakes::Get().Reset();
            Engine().transformClass = nullptr;
            EventSystemTest::TearDown();
        }
        // A rect transform under parent (the canvas by default) whose local rectangle is local
        // and whose origin sits at origin in canvas (screen) space.
        Ref<RectTransform> NewRect(const char* name, MorvaEngine::Rect local, MorvaEngine::Vector2 origin, Ref<RectTransform> parent = nullptr)
        {
            Ref<RectTransform> under = parent.Get() != nullptr ? parent : canvas;
            Ref<RectTransform> rect = Engine().CreateGameObject(name, under->get_gameObject())->GetComponent<RectTransform>();
            SetRect(rect, local);
            SetOrigin(rect, origin);
            return rect;
        }
        // A control of T on a new object, woken and enabled.
        template<class T>
        Ref<T> Control(Ref<RectTransform> on)
        {
            Ref<T> control = Cast<T>(AddScript(on->get_gameObject(), ClassOf<T>()));
            SendEngineMessage(control, "Awake");
            SendEngineMessage(control, "OnEnable");
            return control;
        }
        Ref<PointerEventData> Pointer(MorvaEngine::Vector2 position, PointerEventData::InputButton button = PointerEventData::InputButton::Left)
        {
            Ref<PointerEventData> data = New<PointerEventData>(m_System);
            data->set_button(button);
            data->set_position(position);
            return data;
        }
        Ref<AxisEventData> Move(MorvaEngine::EventSystems::MoveDirection direction)
        {
            Ref<AxisEventData> data = New<AxisEventData>(m_System);
            data->set_moveDir(direction);
            return data;
        }
        // A standalone module on the event system reading a scripted mouse, and a raycaster
        // hitting target inside area (screen space); the module is activated by one frame.
        void UseScriptedMouse(Ref<GameObject> target, MorvaEngine::Rect area)
        {
            Ref<GameObject> host = m_System->get_gameObject();
            Ref<ScriptedInput> input = Cast<ScriptedInput>(AddScript(host, ClassOf<ScriptedInput>()));
            Ref<MorvaEngine::EventSystems::StandaloneInputModule> module = Cast<MorvaEngine::EventSystems::StandaloneInputModule>(
                AddScript(host, ClassOf<MorvaEngine::EventSystems::StandaloneInputModule>()));
            module->set_inputOverride(input);
            SendEngineMessage(module, "OnEnable");
            Ref<TestRaycaster> raycaster = AddRaycaster("Raycaster");
            Hit(raycaster, target, 0.0f, 1);
            raycaster->areas->Add(area);
            Script().mousePresent = true;
            Script().touchSupported = false;
            FrameAt(0.0f);
        }
        // One frame of the scripted mouse's left button at a position.
        void MouseFrame(float time, MorvaEngine::Vector2 at, bool down, bool held, bool up)
        {
            Script().mousePosition = at;
            Script().mouseDown[0] = down;
            Script().mouseHeld[0] = held;
            Script().mouseUp[0] = up;
            FrameAt(time);
        }
        // What the pointer-inside-rectangle test answers until set again.
        static void PointerOver(bool inside) { fake_engine::Recorder().SetResult(kContains, inside); }

        Ref<RectTransform> canvas;
    };
}
