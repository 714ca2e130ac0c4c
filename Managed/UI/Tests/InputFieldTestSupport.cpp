/*
 * Sets up the faked engine in which the input field tests run and gives them the means to drive a
 * field by hand. SetUp installs the fakes and the fixed text metrics before creating the font and
 * the current event system, and TearDown releases these and resets the fakes. NewField builds a
 * labelled field, and Listen sends its change and end events into one log, so their relative order
 * can be checked. The helpers make the calls that the engine's frame loop and event system would
 * otherwise make.
 */
#include "Managed/UI/Tests/InputFieldTestSupport.h"

#include "Managed/Api/Events/MorvaAction.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"

namespace ui_test
{
    using fake_engine::Recorder;

    void InputFieldTest::SetUp()
    {
        RectTreeTest::SetUp();
        // Re-parenting (the caret object) and world rotations.
        fake_engine::SpatialFakes::Get().Install();
        InstallRectNatives();
        fake_engine::SettingsFakes::Get().Install();  // the operating-system family
        Gui().Install();
        m_Heard.clear();
        SetPlatform(8);
        Recorder().SetResult("MorvaEngine.Font::get_dynamic()", true);
        Recorder().SetResult("MorvaEngine.Font::HasCharacter(System.Char)", true);
        // With a fixed advance, character n covers 10n to 10n + 10, so the tests can work out
        // caret positions and line breaks by arithmetic.
        fake_engine::TextGeneration().fixedAdvance = 10.0f;
        fake_engine::TextGeneration().lineHeight = 10;
        font = Ref<MorvaEngine::Font>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Font>(), "Fixed"));
        Ref<GameObject> go = Engine().CreateGameObject("EventSystem");
        system = Cast<MorvaEngine::EventSystems::EventSystem>(AddScript(go, ClassOf<MorvaEngine::EventSystems::EventSystem>()));
        MorvaEngine::EventSystems::EventSystem::set_current(system);
    }

    void InputFieldTest::TearDown()
    {
        MorvaEngine::EventSystems::EventSystem::set_current(nullptr);
        system = nullptr;
        font = nullptr;
        Gui().Reset();
        fake_engine::SpatialFakes::Get().Reset();
        RectTreeTest::TearDown();
    }

    Ref<ProbeField> InputFieldTest::NewField(MorvaEngine::Rect labelRect)
    {
        Ref<RectTransform> fieldRect = NewRect("Field");
        Ref<RectTransform> labelTransform = NewRect("Label", fieldRect);
        SetRect(labelTransform, labelRect);
        Engine().AddComponent(labelTransform->get_gameObject(), ClassOf<MorvaEngine::CanvasRenderer>());
        Ref<Text> label = Add<Text>(labelTransform);
        label->set_font(font);
        Ref<ProbeField> field = Add<ProbeField>(fieldRect);
        // The label is complete with its font before it is assigned, and assigned before OnEnable
        // runs.
        field->set_textComponent(label);
        // Enabled as a loaded field is: the label's callbacks registered.
        SendEngineMessage(field, "OnEnable");
        return field;
    }

    void InputFieldTest::Listen(Ref<InputField> field)
    {
        // The listeners keep a pointer to the fixture's log, so a field must not raise events
        // after its fixture is gone.
        std::vector<std::string>* heard = &m_Heard;
        using Listener = MorvaEngine::Events::MorvaAction<Ref<System::String>>;
        field->get_onValueChanged()->AddListener(Listener::Create([heard](Ref<System::String> s) { heard->push_back("v:" + Utf8(s)); }));
        field->get_onEndEdit()->AddListener(Listener::Create([heard](Ref<System::String> s) { heard->push_back("e:" + Utf8(s)); }));
    }

    void InputFieldTest::Frame(Ref<ProbeField> field)
    {
        field->LateUpdate();
        CoroutineDriver::Frame(0.0f);
    }

    void InputFieldTest::UpdateSelected(Ref<InputField> field) { field->OnUpdateSelected(system->get_baseEventDataCache()); }

    void InputFieldTest::Focus(Ref<ProbeField> field)
    {
        // Activation is only a request; the late update turns it into focus.
        field->ActivateInputField();
        field->LateUpdate();
    }
}

QUORAX_REGISTER(ui_test::ProbeField, "Assembly-CSharp.dll") { QUORAX_CONSTRUCTOR(); }
