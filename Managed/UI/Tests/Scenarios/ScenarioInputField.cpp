// An input field on the host's screen in the headless player: a tap one pixel above it does
// nothing; a tap on it selects it, it activates
// in the late update of that frame and opens the shell's on-screen keyboard (the number pad,
// not secure, with the field's value); what the user types there is filtered into the value
// once a frame and written back ("12a3" becomes "123"), and Done ends the editing with the
// value. The keyboard is the shell's own delegate, typed into and tapped through the host.
#include <stdio.h>

#include <string>
#include <vector>

#include "Classes/UI/Keyboard.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/UI/Tests/Scenarios/TouchScenarioSupport.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/Host/HostShell.h"
#include "Platform/Host/HostTextInput.h"
#include "Runtime/Objects/Player/PlayerEntryPoints.h"

using quorax::Ref;
using MorvaEngine::UI::InputField;
using namespace touchscenario;

namespace
{
    const int32_t kFinger = 3;
    const int64_t kNumberPad = 4;
    // Screen points on the field (x 100..300, y 200..240) and one pixel above it.
    const double kTapX = 160, kTapY = 220, kAboveY = 241;

    // One frame as the shell's display link runs it: a waiting keyboard request is shown
    // first.
    void Frame()
    {
        ApplyPendingKeyboardUpdate();
        scenario::Frame();
    }

    // What the field reported ("e:123"): plain values only.
    std::vector<std::string>& Heard()
    {
        static std::vector<std::string> heard;
        return heard;
    }
}

// [SECTION] The scenario's script
class ScenarioFieldDriver : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(ScenarioFieldDriver, "", "ScenarioFieldDriver", MorvaEngine::ManagedBehaviour)
};

QUORAX_REGISTER(ScenarioFieldDriver, "ScenarioScripts.dll") { QUORAX_CONSTRUCTOR(); }

namespace
{
    DataFolderOptions ScenarioOptions() { return TouchScenarioOptions("ScenarioFieldDriver", {"GraphicRaycaster", "Image", "Text", "InputField"}); }

    void Play(const std::string& bundle, int argc, char** argv)
    {
        const int width = 320, height = 480;
        MainView view(host::MakeRect(0, 0, width, height));
        // The shell's keyboard delegate answers the engine's keyboard functions.
        KeyboardDelegate::SetMainViewOverride(&view);
        HostShellHandlers handlers = {};
        InstallKeyboardHandlers(handlers);
        HostInstallShellHandlers(&handlers);
        StartOnTouchScreen(bundle, argc, argv, view, width, height);

        // An overlay canvas; the field's image (its raycast target) lies under the tap point.
        GameObjectRef canvas = OverlayCanvas("Canvas");
        GameObjectRef fieldObject = RectObject("Code", canvas->get_transform());
        PlaceAtLowerLeft(fieldObject, 100, 200, 200, 40);
        fieldObject->AddComponent<MorvaEngine::UI::Image>();
        GameObjectRef labelObject = RectObject("Label", fieldObject->get_transform());
        PlaceAtLowerLeft(labelObject, 0, 0, 200, 40);
        Ref<MorvaEngine::UI::Text> label = labelObject->AddComponent<MorvaEngine::UI::Text>();
        label->AssignDefaultFont();
        Ref<InputField> field = fieldObject->AddComponent<InputField>();
        field->set_textComponent(label);
        field->set_contentType(InputField::ContentType::IntegerNumber);
        field->get_onEndEdit()->AddListener(MorvaEngine::Events::MorvaAction<Ref<System::String>>::Create(
            [](Ref<System::String> s) { Heard().push_back("e:" + scenario::Utf8(s)); }));
        Frame();
        CHECK(CoversScreen(canvas, width, height));
        CHECK(!field->get_isFocused());
        CHECK(!HostKeyboardExists());
        const int created = HostGetCallCount("HostKeyboardCreate");

        // Just above the field: nothing is selected, no keyboard.
        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, kTapX, height - kAboveY);
        Frame();
        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, kTapX, height - kAboveY);
        Frame();
        CHECK(MorvaEngine::EventSystems::EventSystem::get_current()->get_currentSelectedGameObject().Get() == nullptr);
        CHECK(!field->get_isFocused());
        CHECK(!HostKeyboardExists());
        CHECK(HostGetCallCount("HostKeyboardCreate") == created);

        // The tap: pressed and selected in the frame's update, activated in its late update,
        // the keyboard shown at the repaint.
        Finger(&view, kFinger, host::kTouchPhaseBegan, host::kTouchesBegan, kTapX, height - kTapY);
        Frame();
        CHECK(MorvaEngine::Object::op_Equality(MorvaEngine::EventSystems::EventSystem::get_current()->get_currentSelectedGameObject(), fieldObject));
        CHECK(field->get_isFocused());
        CHECK(HostKeyboardExists());
        Finger(&view, kFinger, host::kTouchPhaseEnded, host::kTouchesEnded, kTapX, height - kTapY);
        Frame();
        CHECK(HostGetCallCount("HostKeyboardCreate") == created + 1);  // the press and the lift open one keyboard
        KeyboardDelegate* keyboard = KeyboardDelegate::Instance();
        CHECK(keyboard->inputView() == keyboard->textField());  // single line
        CHECK(keyboard->textField()->traits.keyboardType == kNumberPad);
        CHECK(!keyboard->textField()->traits.secureTextEntry);
        CHECK(keyboard->textField()->IsFirstResponder());

        // Typed on the keyboard: the value keeps the digits, and so does the keyboard.
        CHECK(host::TypeText("12a3"));
        Frame();
        printf("  value \"%s\", keyboard \"%s\"\n", scenario::Utf8(field->get_text()).c_str(), keyboard->getText().c_str());
        CHECK(scenario::Utf8(field->get_text()) == "123");
        CHECK(keyboard->getText() == core::string("123"));
        CHECK(Heard().empty());

        // Done ends the editing with the value.
        CHECK(host::TapDone());
        Frame();
        CHECK(!field->get_isFocused());
        CHECK((Heard() == std::vector<std::string>{"e:123"}));
        if (Heard() != std::vector<std::string>{"e:123"})
            scenario::Print("heard", Heard());

        StopTouches();
        HostInstallShellHandlers(nullptr);
        KeyboardDelegate::SetMainViewOverride(nullptr);
    }

    void PlayChecked(const std::string& bundle, int argc, char** argv) { PlayReportingExceptions(&Play, bundle, argc, argv); }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_ui_input_field", &ScenarioOptions, &PlayChecked, "input field scenario passed"});
}
