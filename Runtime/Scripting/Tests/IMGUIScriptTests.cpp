// Scripts with OnGUI through the immediate-mode GUI module, end to end: the managed GUI
// passes over the engine's GUI core (layout, input, repaint), a click, the events the GUI
// used leaving the queue, the mouse-moved notice, exceptions, display masks from the
// GUITarget attribute and the suspension while a scene is woken. The default skin is a
// stand-in under the built-in "GameSkin/GameSkin.guiskin" row, with a font.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUILayout.h"
#include "Managed/Api/GUI/GUISkin.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Managed/Api/GUI/GUIUtility.h"
#include "Managed/Api/Input/SendMouseEvents.h"
#include "Platform/Quorax/QuoraxReflection.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Core/Startup/EngineCallbacks.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/Persistence/AwakeFromLoadQueue.h"
#include "Runtime/Objects/Tests/SerializeTestSupport.h"
#include "Runtime/Scripting/ManagedWrappers.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/Tests/ScriptComponentTestSupport.h"
#include "Runtime/Text/GUIManager.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/IMGUIModule.h"
#include "Runtime/Text/Tests/TextLayoutSupport.h"

namespace imgui_script_tests
{

using namespace scripting_test;
using namespace ScriptTest;

namespace IMGUIScriptTest
{
    using MorvaEngine::GUIContent;

    const char* TypeName(MorvaEngine::EventType type)
    {
        switch ((int)type)
        {
        case 0: return "down";
        case 1: return "up";
        case 4: return "key";
        case 7: return "repaint";
        case 8: return "layout";
        case 12: return "used";
        default: return "other";
        }
    }

    Ref<System::String> Text(const char* utf8) { return Ref<System::String>(reinterpret_cast<QuoraxString*>(ScriptingStringNew(utf8))); }

    // A button at (10, 10, 50, 20); records each event and the click.
    class ButtonScript : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ButtonScript, "IMGUIScriptTest", "ButtonScript", MorvaEngine::ManagedBehaviour)
    public:
        void Start() { Record(1, "Start"); }
        void OnGUI()
        {
            Record(1, TypeName(MorvaEngine::Event::get_current()->get_type()));
            if (MorvaEngine::GUI::Button(MorvaEngine::Rect(10, 10, 50, 20), GUIContent::TempText(Text("OK")),
                                         MorvaEngine::GUI::get_skin()->get_button()))
                Record(1, "Clicked");
        }
    };

    // A label and a button placed by the automatic layout.
    class LayoutScript : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(LayoutScript, "IMGUIScriptTest", "LayoutScript", MorvaEngine::ManagedBehaviour)
    public:
        void OnGUI()
        {
            MorvaEngine::GUIAutoLayout::Label(Text("Table 3"), nullptr);
            if (MorvaEngine::GUIAutoLayout::Button(Text("Sit"), nullptr))
                Record(2, "Clicked");
            if (MorvaEngine::Event::get_current()->get_type() == MorvaEngine::EventType::Repaint)
                s_Depth = MorvaEngine::GUIUtility::Internal_GetGUIDepth();
        }
        static inline int32_t s_Depth = 0;
    };

    // Throws from OnGUI: a plain exception, or the GUI's own exit.
    class ThrowingScript : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(ThrowingScript, "IMGUIScriptTest", "ThrowingScript", MorvaEngine::ManagedBehaviour)
    public:
        void OnGUI()
        {
            Record(3, "OnGUI");
            if (s_Exit)
                Throw(New<MorvaEngine::GUIPassExitException>());
            Throw(New<System::InvalidOperationException>(Text("broken OnGUI")));
        }
        static inline bool s_Exit = false;
    };

    // OnGUI on display 1 only.
    class SecondDisplayScript : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(SecondDisplayScript, "IMGUIScriptTest", "SecondDisplayScript", MorvaEngine::ManagedBehaviour)
    public:
        void OnGUI() { Record(4, TypeName(MorvaEngine::Event::get_current()->get_type())); }
    };
}

QUORAX_REGISTER(IMGUIScriptTest::ButtonScript, "Game.dll")
{
    QUORAX_METHOD(Start);
    QUORAX_METHOD(OnGUI);
}
QUORAX_REGISTER(IMGUIScriptTest::LayoutScript, "Game.dll") { QUORAX_METHOD(OnGUI); }
QUORAX_REGISTER(IMGUIScriptTest::ThrowingScript, "Game.dll") { QUORAX_METHOD(OnGUI); }
QUORAX_REGISTER(IMGUIScriptTest::SecondDisplayScript, "Game.dll")
{
    QUORAX_METHOD(OnGUI, QUORAX_ATTRIBUTE(MorvaEngine::GUITargetAttribute, 2));
}

namespace
{
    using namespace IMGUIScriptTest;

    class IMGUIScriptsTest : public ScriptComponentTest
    {
    protected:
        void SetUp() override
        {
            ScriptComponentTest::SetUp();
            // The layout asks the screen's size; the platform services' calls are not in this binary.
            if (QuoraxLookupInternalCall("MorvaEngine.Screen::get_width") == nullptr)
            {
                QuoraxAddInternalCall("MorvaEngine.Screen::get_width", reinterpret_cast<const void*>(+[]() -> int32_t { return 640; }));
                QuoraxAddInternalCall("MorvaEngine.Screen::get_height", reinterpret_cast<const void*>(+[]() -> int32_t { return 480; }));
            }
            GetGUIEventManager().Clear();
            IMGUIModuleStart();
            ASSERT_NE(GetIIMGUI(), nullptr);
            m_Font.Awake();
            MakeDefaultSkin();
            Trace().clear();
            ThrowingScript::s_Exit = false;
        }
        void TearDown() override
        {
            ScriptComponentTest::TearDown();  // the scripts go first
            if (Object* skin = Object::IDToPointer(m_Skin))
                DestroyObjectImmediate(skin);
            GetBuiltinResourceManager()->DestroyAllResources();
            IMGUIModuleStop();
            GetGUIEventManager().Clear();
        }

        // A GUISkin script object under the built-in skin's row, every slot a style on the
        // test font.
        void MakeDefaultSkin()
        {
            BuiltinResourceManager* resources = GetBuiltinResourceManager();
            resources->InitializeResources();
            m_Skin = resources->GetResourceInstanceID(::TypeOf<ManagedBehaviour>(), "GameSkin/GameSkin.guiskin");
            ASSERT_NE(m_Skin, kInstanceIDNone);
            ManagedBehaviour* skin = static_cast<ManagedBehaviour*>(
                Object::CreateInstanceOfType(::TypeOf<ManagedBehaviour>(), m_Skin, kMemBaseObject, kCreateObjectDefault));
            skin->SetScriptClass(Script<MorvaEngine::GUISkin>());
            skin->FinishCreation(true);
            ASSERT_EQ(Object::IDToPointer(m_Skin), skin);
            Ref<MorvaEngine::GUISkin> managed(reinterpret_cast<MorvaEngine::GUISkin*>(skin->GetInstance()));
            ASSERT_NE(managed.Get(), nullptr);
            for (int32_t slot = 1; slot <= MorvaEngine::GUISkin::kSlotCount; ++slot)
            {
                Ref<MorvaEngine::GUIStyle> style = New<MorvaEngine::GUIStyle>();
                style->set_fontSize(16);
                managed->SetSlot(slot, style);
            }
            managed->set_font(Ref<MorvaEngine::Font>(reinterpret_cast<MorvaEngine::Font*>(GetOrCreateManagedWrapper(&m_Font.font()))));
            ASSERT_EQ(IMGUI::GetDefaultSkin(), skin->GetInstance());
        }

        static void Queue(int type, float x, float y, int display = 0)
        {
            GUIEvent e;
            e.Init(display);
            e.type = type;
            e.mousePosition = Vector2f(x, y);
            GetGUIEventManager().QueueEvent(e);
        }
        static bool GuiUsedMouse()
        {
            using namespace System::Reflection;
            Ref<FieldInfo> field = quorax::TypeOf<MorvaEngine::SendMouseEvents>()->GetField(Text("s_GuiUsedMouse"),
                                                                                     BindingFlags::Static | BindingFlags::NonPublic);
            return field.Get() != nullptr && Unbox<bool>(field->GetValue(nullptr));
        }
        static void ClearGuiUsedMouse()
        {
            using namespace System::Reflection;
            Ref<FieldInfo> field = quorax::TypeOf<MorvaEngine::SendMouseEvents>()->GetField(Text("s_GuiUsedMouse"),
                                                                                     BindingFlags::Static | BindingFlags::NonPublic);
            if (field.Get() != nullptr)
                field->SetValue(nullptr, Box(false));
        }

        texttest::TextModuleScope m_Module;
        texttest::DynamicFont m_Font{texttest::kDejaVuSans, 16, "DejaVu Sans"};
        InstanceID m_Skin = kInstanceIDNone;
    };

    TEST_F(IMGUIScriptsTest, AButtonClickedByAPressAndAReleaseTakesBothEventsAndTellsTheMouseEvents)
    {
        ManagedBehaviour* behaviour = AddScript(Script<ButtonScript>());
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(GetGUIManager()->GetBehaviourCount(), 1);
        EXPECT_EQ(behaviour->GetGUITargetDisplays(), 1) << "no GUITarget attribute: display 0";
        ScriptingClassPtr styleClass = GetIIMGUI()->GetGUIStyleClass();
        ASSERT_NE(styleClass, nullptr);
        EXPECT_STREQ(ScriptingClassGetName(styleClass), "GUIStyle") << "the class script fields of which serialize as styles";
        ClearGuiUsedMouse();
        Queue(0, 20, 20);
        Queue(1, 21, 21);
        Queue(0, 200, 200);  // misses the button
        GetGUIManager()->ProcessEvents();
        EXPECT_EQ(TraceOf(1), (std::vector<std::string>{"Start", "layout", "down", "layout", "up", "Clicked", "layout", "down"}));
        EXPECT_EQ(GetGUIEventManager().GetCount(), 1) << "the used press and release leave the queue";
        EXPECT_EQ(GetGUIEventManager().GetEvent(0)->mousePosition, Vector2f(200, 200));
        EXPECT_TRUE(GuiUsedMouse()) << "the used press told the mouse events";
        // The mouse counts as used until the repaint.
        EXPECT_TRUE(GetGUIManager()->GetMouseUsedPrevious());
        GetGUIManager()->Repaint(0);
        EXPECT_FALSE(GetGUIManager()->GetMouseUsedPrevious());

        // After it, an unused press alone tells nothing.
        ClearGuiUsedMouse();
        GetGUIEventManager().Clear();
        Queue(0, 300, 300);
        GetGUIManager()->ProcessEvents();
        EXPECT_FALSE(GuiUsedMouse());
        EXPECT_EQ(GetGUIDisplayStackDepth(), 0);
    }

    TEST_F(IMGUIScriptsTest, ALayoutLabelAndButtonArePlacedByTheLayoutPassAndClickedThroughIt)
    {
        ASSERT_NE(AddScript(Script<LayoutScript>()), nullptr);
        GetGUIManager()->Repaint(0);
        EXPECT_EQ(LayoutScript::s_Depth, 1) << "inside one GUI pass";
        // The label is one line at the top; the button below it, as wide as the wider entry.
        const float lineHeight = m_Font.font().m_LineSpacing;
        ASSERT_GT(lineHeight, 0);
        const float buttonY = lineHeight + 1;
        Queue(0, 2, buttonY + 2);
        Queue(1, 3, buttonY + 3);
        GetGUIManager()->ProcessEvents();
        EXPECT_EQ(TraceOf(2), (std::vector<std::string>{"Clicked"}));
        EXPECT_EQ(GetGUIEventManager().GetCount(), 0);
    }

    TEST_F(IMGUIScriptsTest, AnExceptionInOnGUIIsLoggedAndTheNextBehaviourStillRuns)
    {
        ManagedBehaviour* thrower = AddScript(Script<ThrowingScript>(), true, "Thrower");
        ManagedBehaviour* button = AddScript(Script<ButtonScript>(), true, "Button");
        ASSERT_NE(thrower, nullptr);
        ASSERT_NE(button, nullptr);
        thrower->SetUseGUILayout(false);
        {
            serializetest::LogCapture log;
            GetGUIManager()->Repaint(0);
            EXPECT_EQ(log.Count("System.InvalidOperationException: broken OnGUI"), 1);
            EXPECT_EQ(TraceOf(3), (std::vector<std::string>{"OnGUI"}));
            EXPECT_EQ(TraceOf(1), (std::vector<std::string>{"Start", "layout", "repaint"}));
            EXPECT_EQ(GetGUIState(0).onGUIDepth, 0);
        }
        // The GUI's own exit is the normal end of the pass: nothing logged.
        ThrowingScript::s_Exit = true;
        serializetest::LogCapture log;
        GetGUIManager()->Repaint(0);
        EXPECT_EQ(log.entries.size(), 0u);
        EXPECT_EQ(GetGUIState(0).onGUIDepth, 0);
    }

    TEST_F(IMGUIScriptsTest, TheGUITargetAttributePutsOnGUIOnItsDisplays)
    {
        ManagedBehaviour* behaviour = AddScript(Script<SecondDisplayScript>());
        ASSERT_NE(behaviour, nullptr);
        EXPECT_EQ(behaviour->GetGUITargetDisplays(), 2);
        GetGUIManager()->Repaint(0);
        EXPECT_TRUE(TraceOf(4).empty());
        GetGUIManager()->Repaint(1);
        EXPECT_EQ(TraceOf(4), (std::vector<std::string>{"layout", "repaint"}));
    }

    TEST_F(IMGUIScriptsTest, WhileAScenesObjectsAreWokenNoOnGUIRunsAndEventsStay)
    {
        ASSERT_NE(AddScript(Script<ButtonScript>()), nullptr);
        AwakeFromLoadQueue queue;
        GetEngineCallbacks().beforeSceneAwake.Invoke(0, queue, 0);
        Queue(0, 20, 20);
        GetGUIManager()->ProcessEvents();
        EXPECT_EQ(TraceOf(1), (std::vector<std::string>{"Start"})) << "Start runs; the module refuses OnGUI";
        EXPECT_EQ(GetGUIEventManager().GetCount(), 1);
        GetEngineCallbacks().afterSceneAwake.Invoke(0, queue, 0);
        GetGUIManager()->ProcessEvents();
        EXPECT_EQ(GetGUIEventManager().GetCount(), 0);
    }
}

}  // namespace imgui_script_tests
