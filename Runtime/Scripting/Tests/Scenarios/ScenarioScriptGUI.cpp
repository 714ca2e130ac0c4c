// A script with OnGUI end to end in the player: the data folder's level holds a script
// component whose OnGUI draws a button; the player started on it runs the immediate-mode
// GUI module from its own frame: the queued press and release in the GUI event slot (each
// after a layout event; the click; both events used), the repaint in the display's GUI
// hook, the default skin from the default resources.
#include <algorithm>
#include <string>
#include <vector>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/GUI/Event.h"
#include "Managed/Api/GUI/GUI.h"
#include "Managed/Api/GUI/GUIStyle.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Startup/IIMGUI.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Scripting/Tests/Scenarios/PlayerScenarioSupport.h"
#include "Runtime/Text/GUIManager.h"
#include "Runtime/Text/IMGUIModule.h"

using quorax::Ref;

using scenario::Frame;
using scenario::Lines;
using scenario::Print;

namespace
{
    // What OnGUI saw: the event types and the clicks, in order.
    Lines& Events()
    {
        static Lines events;
        return events;
    }

    const char* TypeName(MorvaEngine::EventType type)
    {
        switch ((int)type)
        {
        case 0: return "down";
        case 1: return "up";
        case 7: return "repaint";
        case 8: return "layout";
        default: return "other";
        }
    }
}

// [SECTION] The test script
class GuiProbe : public MorvaEngine::ManagedBehaviour
{
    QUORAX_CLASS(GuiProbe, "", "GuiProbe", MorvaEngine::ManagedBehaviour)

public:
    void OnGUI()
    {
        Events().push_back(TypeName(MorvaEngine::Event::get_current()->get_type()));
        if (s_Style.Get() == nullptr)
            s_Style = quorax::New<MorvaEngine::GUIStyle>();
        Ref<System::String> text = Ref<System::String>::FromObject(reinterpret_cast<QuoraxObject*>(QuoraxStringNew("OK")));
        if (MorvaEngine::GUI::Button(MorvaEngine::Rect(10, 10, 50, 20), MorvaEngine::GUIContent::TempText(text), s_Style))
            Events().push_back("Clicked");
    }

    static inline Ref<MorvaEngine::GUIStyle> s_Style;
};

QUORAX_REGISTER(GuiProbe, "TestScripts.dll")
{
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(OnGUI);
}

namespace
{
    DataFolderOptions ScenarioOptions()
    {
        DataFolderOptions options;
        options.m_Scripts.push_back(DataFolderScript{"GuiProbe", "", "TestScripts.dll", 0});
        DataFolderScriptComponent entry;
        entry.gameObject = "Gui";
        entry.script = 0;
        options.m_ScriptComponents.push_back(entry);
        return options;
    }

    void QueueMouse(int type, float x, float y)
    {
        GUIEvent event;
        event.Init(0);
        event.type = type;
        event.mousePosition = Vector2f(x, y);
        GetGUIEventManager().QueueEvent(event);
    }

    void CheckOnGUI(const std::string& bundle, int argc, char** argv)
    {
        scenario::StartPlayer(bundle, argc, argv);
        CHECK(GetIIMGUI() != nullptr);
        CHECK(GetGUIManager() != nullptr && GetGUIManager()->GetBehaviourCount() == 1);

        // A frame with a press and a release on the button.
        Events().clear();
        QueueMouse(0, 20, 20);
        QueueMouse(1, 21, 21);
        Frame();
        const Lines frame = Events();
        Print("a frame with a click", frame);
        CHECK((Lines(frame.begin(), frame.begin() + std::min<size_t>(frame.size(), 5)) ==
               Lines{"layout", "down", "layout", "up", "Clicked"}));
        // Then the display's repaint, after a layout event.
        CHECK(frame.size() >= 7 && frame[frame.size() - 2] == "layout" && frame.back() == "repaint");
        CHECK(GetGUIEventManager().GetCount() == 0);
        CHECK(IMGUI::GetDefaultSkin() != nullptr);

        // A frame without input: layout and repaint only.
        Events().clear();
        Frame();
        Print("a frame without input", Events());
        CHECK((Events() == Lines{"layout", "repaint"}));
    }
}

int main(int argc, char** argv)
{
    return scenario::Run(argc, argv, {"morva_script_gui", &ScenarioOptions, &CheckOnGUI, "script GUI scenario passed"});
}
