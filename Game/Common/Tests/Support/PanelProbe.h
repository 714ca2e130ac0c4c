#pragma once
// The panel registry seen from the tests: the panels asked for (by name, oldest first), the
// message boxes among them as "<mode>,<countdown>,<text>", and a probe panel bound in the
// registry that tells whether the panels were closed since it was made (HideAllPanels); it
// installs a recording host when there is none. Under the UI service the probe, which has no
// prefab, is asked for as a scene of the build: the fake answers its load with an operation.

#include <string>
#include <vector>

#include "Game/Common/MessageBoxArgs.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/RecordingHost.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game_test
{
    inline std::vector<std::string> RequestedPanels()
    {
        std::vector<std::string> out;
        Ref<game::PanelRegistry::RecordList> records = game::PanelRegistry::GetPanels();
        for (int32_t i = 0; i < records->get_Count(); ++i)
            out.push_back(Utf8(records->get_Item(i)->GetPart0()));
        return out;
    }

    inline std::vector<std::string> ShownBoxes()
    {
        std::vector<std::string> out;
        Ref<game::PanelRegistry::RecordList> records = game::PanelRegistry::GetPanels();
        for (int32_t i = 0; i < records->get_Count(); ++i)
        {
            Ref<game::MessageBoxArgs> box = As<game::MessageBoxArgs>(records->get_Item(i)->Payload);
            if (box.Get() != nullptr)
                out.push_back(std::to_string(box->mode) + "," + std::to_string(box->countdown) + "," +
                              (box->text.Get() != nullptr ? Utf8(box->text) : "null"));
        }
        return out;
    }

    // The request of the last message box (null for none).
    inline Ref<game::MessageBoxArgs> LastBox()
    {
        Ref<game::PanelRegistry::RecordList> records = game::PanelRegistry::GetPanels();
        for (int32_t i = records->get_Count() - 1; i >= 0; --i)
            if (Ref<game::MessageBoxArgs> box = As<game::MessageBoxArgs>(records->get_Item(i)->Payload))
                return box;
        return nullptr;
    }

    class PanelProbe
    {
    public:
        PanelProbe()
        {
            // Without a host, one that leaves the loading to the probe.
            if (game::PanelRegistry::Host.Get() == nullptr)
                RecordingHost::Install(RecordingHost::kNever);
            Ref<MorvaEngine::GameObject> go = FakeEngine::Get().CreateGameObject("PanelProbe");
            m_Panel = Cast<game::PanelBase>(FakeEngine::Get().AddComponent(go, ClassOf<game::PanelBase>()));
            fake_engine::Recorder().SetObjectResult(kLoadScene, fake_engine::NewOperation(ClassOf<MorvaEngine::AsyncOperation>()));
            m_Record = game::PanelRegistry::Open(QUORAX_STR("PanelProbe*PanelProbe"));
            m_Panel->Start();
        }
        bool Closed() const { return !game::PanelRegistry::GetPanels()->Contains(m_Record); }
        Ref<game::PanelBase> Panel() const { return m_Panel; }

    private:
        static constexpr const char* kLoadScene =
            "MorvaEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal(System.String,System.Int32,System.Boolean,System.Boolean)";
        Ref<game::PanelBase> m_Panel;
        Ref<game::PanelRecord> m_Record;
    };
}
