#pragma once
// The input field's fixture: a field with a label text on a fixed-advance font (each character
// 10 wide, lines 10 high), an event system, the fake GUI (key events, clipboard, on-screen
// keyboards) and a field subclass that opens the protected operations to the tests.

#include <string>
#include <vector>

#include "Managed/Api/Rendering/Font.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/FakeRendering.h"
#include "Managed/Api/Tests/FakeGui/FakeGui.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Tests/FoundationTestSupport.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"

namespace ui_test
{
    using MorvaEngine::UI::InputField;
    using MorvaEngine::UI::Text;

    class ProbeField final : public InputField
    {
        QUORAX_CLASS(ProbeField, "", "ProbeField", InputField)

    public:
        using InputField::Backspace;
        using InputField::ForwardSpace;
        using InputField::Insert;
        using InputField::Append;
        using InputField::SelectAll;
        using InputField::KeyPressed;
        using InputField::LateUpdate;
        using InputField::UpdateGeometry;
        using InputField::MoveLeft;
        using InputField::MoveRight;
        using InputField::MoveTextStart;
        using InputField::MoveTextEnd;
        using InputField::get_caretPositionInternal;
        using InputField::get_caretSelectPositionInternal;
        using InputField::set_caretPositionInternal;
        using InputField::set_caretSelectPositionInternal;
        int32_t DrawStart() { return m_DrawStart; }
        int32_t DrawEnd() { return m_DrawEnd; }
        bool CaretVisible() { return m_CaretVisible; }
        bool BlinkRunning() { return m_BlinkCoroutine.Get() != nullptr; }
        float BlinkStart() { return m_BlinkStartTime; }
        Ref<MorvaEngine::CanvasRenderer> CaretRenderer() { return m_CaretRenderer; }
        Ref<MorvaEngine::Mesh> CaretMesh() { return m_CaretMesh; }
        Ref<MorvaEngine::TouchScreenKeyboard> Keyboard() { return m_Keyboard; }
        void FillCaret(Ref<MorvaEngine::UI::VertexHelper> vh)
        {
            if (get_hasSelection())
                GenerateSelection(vh, MorvaEngine::Vector2(0.0f, 0.0f));
            else
                GenerateCaret(vh, MorvaEngine::Vector2(0.0f, 0.0f));
        }
    };

    class InputFieldTest : public RectTreeTest
    {
    protected:
        void SetUp() override;
        void TearDown() override;

        // A field with a label of that rect; the field is the label's parent.
        Ref<ProbeField> NewField(MorvaEngine::Rect labelRect = MorvaEngine::Rect(0, 0, 50, 20));
        // What onValueChanged and onEndEdit heard, in order ("v:123", "e:123").
        std::vector<std::string>& Heard() { return m_Heard; }
        void Listen(Ref<InputField> field);
        // The engine's late update and one frame of coroutines.
        static void Frame(Ref<ProbeField> field);
        static void SetPlatform(int32_t platform) { fake_engine::Recorder().SetResult("MorvaEngine.Application::get_platform()", platform); }
        static fake_gui::FakeGui& Gui() { return fake_gui::FakeGui::Get(); }
        // A key-down event in the GUI queue.
        static void Key(int32_t keyCode, char16_t character = 0, int32_t modifiers = 0) { Gui().QueueEvent(4, 0, 0, modifiers, keyCode, character); }
        void UpdateSelected(Ref<InputField> field);
        // Focus through the event system and the late update.
        void Focus(Ref<ProbeField> field);

        Ref<MorvaEngine::Font> font;
        Ref<MorvaEngine::EventSystems::EventSystem> system;

    private:
        std::vector<std::string> m_Heard;
    };
}
