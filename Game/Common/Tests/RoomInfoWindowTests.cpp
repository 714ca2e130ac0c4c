// The room information window: when the lobby's check opens the store (record 1000 after the
// start scene, a room kind once per change), the text it shows, and its two buttons.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/RecordingHost.h"

#include <stdlib.h>

#include <fstream>
#include <string>
#include <vector>

#include "Game/Common/ConfigTable.h"
#include "Game/UI/RoomInfoWindow.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/TextLabel.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/RoomInfoStore.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace room_info_window_tests
{

using namespace game_test;
using game::RoomInfoWindow;
using game::RoomInfoStore;

namespace
{
    // Drives the window in two ways: CheckOpen is called with the scene, room kind and room list
    // set on RequestApi, and OnClick is called on a window put together by hand. An opening is
    // recognised by a newly started routine and by the room the store then holds, a dismissal by
    // the settings file it leaves in a temporary folder. RequestApi, the store, the panel registry
    // and the window's current panel are shared, so SetUp and TearDown close the window and
    // TearDown clears the API's fields.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    class RoomInfoWindowTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            char local[] = "/tmp/morva-roomwindow-XXXXXX";
            ASSERT_NE(mkdtemp(local), nullptr);
            m_Local = local;
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", S(m_Local).GetObject());
            // Gives BaseFun a component to start routines on. The field is static, so TearDown has
            // to clear it.
            game::BaseFun::coroutineRunner = AddScript<game::TextLabel>("Runner");
            api = game::RequestApi::get_Instance();
            api->tableConfig = New<game::TableConfig>();
            api->tableConfig->roomCount = 3;
            api->rooms = New<game::RequestApi::RoomEntryList>();
            for (int32_t kind : { 3, 4, 5 })
            {
                Ref<game::RoomEntry> entry = New<game::RoomEntry>();
                entry->kind = kind;
                // Kinds 3 and 4 ask for the window and kind 5 does not; a kind such as 9 has no
                // entry at all.
                entry->showInfo = kind == 5 ? 0 : 1;
                api->rooms->Add(entry);
            }
            // A window left open earlier would otherwise still be the current one when the test
            // begins.
            RoomInfoWindow::Close();
        }
        void TearDown() override
        {
            RoomInfoWindow::Close();
            api->rooms = nullptr;
            api->tableConfig = nullptr;
            api->set_SceneIndex(0);
            api->set_PreviousScene(0);
            game::BaseFun::coroutineRunner = nullptr;
            system(("rm -rf '" + m_Local + "'").c_str());
            GameTest::TearDown();
        }
        // The room numbers the store was opened for, by each CheckOpen in turn.
        std::vector<int32_t> Check(const std::vector<int32_t>& kinds)
        {
            std::vector<int32_t> opened;
            StartedRoutines started;
            for (int32_t kind : kinds)
            {
                // The count is compared before and after each CheckOpen, so a kind that opens
                // nothing adds nothing to the result.
                const int before = started.count;
                api->currentRoomKind = kind;
                // Closed before every check, so when a repeated kind doesn't open, the reason is
                // the remembered kind and not a window that is still there.
                RoomInfoWindow::Close();
                RoomInfoWindow::CheckOpen();
                if (started.count > before)
                    opened.push_back(RoomInfoStore::get_Instance()->get_RoomId());
            }
            return opened;
        }
        // A window on an open panel whose description's first part is the text.
        Ref<RoomInfoWindow> OpenWindow(const char* text)
        {
            // A test may open several windows, and the host installed for the first one is kept
            // for the rest.
            if (game::PanelRegistry::Host.Get() == nullptr)
                RecordingHost::Install(RecordingHost::kNever);
            Ref<game::PanelBase> panel = AddScript<game::PanelBase>("RoomInfoPanel");
            // Open comes before Start, and both come before the payload is set, because
            // panel->Record must exist by then.
            game::PanelRegistry::Open(S("RoomInfoPanel*RoomInfoPanel"));
            panel->Start();
            Ref<game::TextPartsRecord> description = New<game::TextPartsRecord>();
            description->parts = Array<Ref<System::String>>::New(1);
            description->parts->at(0) = S(text);
            // Has to be in place before ShowText below, which takes the window's text from it.
            panel->Record->Payload = description;
            Ref<RoomInfoWindow> window = AddScriptTo<RoomInfoWindow>(panel->get_gameObject());
            window->panelHost = panel;
            window->dontShowToggle = AddScript<MorvaEngine::UI::Toggle>("Toggle");
            window->infoText = AddScript<MorvaEngine::UI::Text>("Info");
            window->ShowText();
            return window;
        }
        static Ref<game::TextPartsRecord> Click(const char* action)
        {
            Ref<game::TextPartsRecord> click = New<game::TextPartsRecord>();
            click->parts = Array<Ref<System::String>>::New(2);
            // A null action leaves the first part null, which lets a test send a click that names
            // no button.
            click->parts->at(0) = action != nullptr ? S(action) : Ref<System::String>();
            click->parts->at(1) = S("1");
            return click;
        }

        std::string m_Local;
        GameLogCapture m_Log;
        // Static storage, which the collector treats as a root. SetUp assigns it again before each
        // test.
        static inline Ref<game::RequestApi> api;
    };

    TEST_F(RoomInfoWindowTest, TheRoomListOpensAKindOncePerChangeWhenItsEntryAsksForIt)
    {
        api->set_SceneIndex(2);
        // Each kind differs from the one before it, so all three open; going back to 3 counts as a
        // change as well.
        EXPECT_EQ(Check({ 3, 4, 3 }), (std::vector<int32_t>{ 3, 4, 3 }));
        // The kind kept from the line above is 3, so the first 4 opens and the second doesn't.
        EXPECT_EQ(Check({ 4, 4 }), (std::vector<int32_t>{ 4 }));
        EXPECT_EQ(RoomInfoWindow::get_LastRoomKind(), 4);
        // An entry that does not ask, or no entry: nothing opens and the kind is not kept.
        EXPECT_TRUE(Check({ 5, 9 }).empty());
        // Kind 5 has an entry with showInfo 0 and kind 9 has none. Neither replaces the remembered
        // 4.
        EXPECT_EQ(RoomInfoWindow::get_LastRoomKind(), 4);
        // Without a room list nothing is looked at.
        api->tableConfig->roomCount = 0;
        // Kind 3 differs from the remembered 4 and its entry asks for the window, so only the room
        // count of 0 holds it back.
        EXPECT_TRUE(Check({ 3 }).empty());
    }

    TEST_F(RoomInfoWindowTest, TheLobbyOpensRecordThousandOnlyAfterTheStartScene)
    {
        api->set_SceneIndex(1);
        api->set_PreviousScene(0);
        // In scene 1 the store is opened for the fixed lobby record, although the current room
        // kind is 3.
        EXPECT_EQ(Check({ 3 }), (std::vector<int32_t>{ RoomInfoWindow::kLobbyRecord }));
        api->set_PreviousScene(2);
        // The same scene reached from scene 2 opens nothing.
        EXPECT_TRUE(Check({ 3 }).empty());
        api->set_SceneIndex(4);
        // Scene 4 is neither the lobby nor the room list, so the check does nothing there.
        EXPECT_TRUE(Check({ 3 }).empty());
    }

    TEST_F(RoomInfoWindowTest, ConfirmRecordsTheDismissalOnlyWithTheToggleOnAndOtherActionsLeaveItOpen)
    {
        // The selected room decides which settings file is written, hence the 4 in front of the
        // file name below.
        RoomInfoStore::get_Instance()->SelectRoom(4);
        const std::string settings = m_Local + "/4" + RoomInfoStore::kFileName;
        Ref<RoomInfoWindow> window = OpenWindow("Room rules");
        EXPECT_EQ(Utf8(window->infoText->get_text()), "Room rules");
        EXPECT_EQ(RoomInfoWindow::get_Current().Get(), window->panelHost.Get());
        // Another action, no action, no parts: still open.
        window->OnClick(Click("btnOther"));
        window->OnClick(Click(nullptr));
        window->OnClick(New<game::TextPartsRecord>());
        EXPECT_NE(RoomInfoWindow::get_Current().Get(), nullptr);
        EXPECT_EQ(game::PanelRegistry::GetPanels()->get_Count(), 1);
        // Confirm with the toggle off: closed, nothing written.
        window->OnClick(Click(RoomInfoWindow::kConfirmAction));
        EXPECT_EQ(RoomInfoWindow::get_Current().Get(), nullptr);
        EXPECT_EQ(game::PanelRegistry::GetPanels()->get_Count(), 0);
        // Has to be checked before the second confirm, which creates this file.
        EXPECT_FALSE(std::ifstream(settings).good());
        // Confirm with it on: the dismissal is saved.
        window = OpenWindow("Room rules");
        // The first confirm closed its window, so this is a new one with its own toggle.
        window->dontShowToggle->set_isOn(true);
        window->OnClick(Click(RoomInfoWindow::kConfirmAction));
        EXPECT_EQ(RoomInfoWindow::get_Current().Get(), nullptr);
        // A new table loaded from disk shows that the dismissal reached the file, and not just the
        // store's memory.
        Ref<game::ConfigTable> saved = New<game::ConfigTable>();
        ASSERT_TRUE(saved->Load(S(settings), true));
        EXPECT_EQ(Utf8(saved->GetValue(S(RoomInfoStore::kDismissedKey))), RoomInfoStore::kDismissedText);
        // Close closes; without a window it does nothing.
        OpenWindow("x")->OnClick(Click(RoomInfoWindow::kCloseAction));
        EXPECT_EQ(game::PanelRegistry::GetPanels()->get_Count(), 0);
        // Nothing is open any more, so this call passes as long as it raises nothing.
        RoomInfoWindow::Close();
    }
}

}  // namespace room_info_window_tests
