// The landlord table view's leave request (playback, no table, the room's three boxes), the
// share click and the second pointer's play on the fake engine.
#include "Game/Games/Landlord/Tests/WildTableRig.h"

#include <filesystem>
#include <string>
#include <vector>

#include "Game/Common/Tests/Support/FileHost.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/SnapshotRig.h"
#include "Game/Session/ResumeState.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Platform/Host/HostInput.h"
#include "Platform/Host/HostPlatformQueues.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"

namespace wild_card_table_leave_tests
{
    using namespace game_test;
    namespace texts = game::landlord::texts;

    class WildCardTableLeaveTest : public WildTableTest
    {
    protected:
        // The playback flag, the snapshot component and the recorded boxes are shared beyond this
        // fixture, so they are reset before the base class takes the table down.
        void TearDown() override
        {
            game::ResumeState::get_Instance()->isPlayback = false;
            game::ScreenSnapshot::Instance = nullptr;
            ForgetPanels();
            WildTableTest::TearDown();
        }
        // Gives an empty text both when no box was shown and when the last box has no id, so
        // comparing it with an id is possible in either case.
        static std::string LastBoxId()
        {
            Ref<game::MessageBoxArgs> box = LastBox();
            return box.Get() != nullptr && box->boxId.Get() != nullptr ? Utf8(box->boxId) : "";
        }
    };

    TEST_F(WildCardTableLeaveTest, LeavingAPlaybackGoesToTheHallAndWithoutATableAsksTheRouter)
    {
        MakeTable(3, 0);
        {
            // The capture lives only in this block, so the scene change has to be logged by this
            // one leave.
            GameLogCapture log;
            game::ResumeState::get_Instance()->isPlayback = true;
            view->OnLeave();
            EXPECT_TRUE(log.Contains("Scene change to 1"));
            EXPECT_TRUE(ShownBoxes().empty());
        }
        game::ResumeState::get_Instance()->isPlayback = false;
        // No table bound: the router's leave, refused while a player is in a running game.
        api->set_CurrentTable(nullptr);
        api->players->get_Item(1)->State = 4;
        view->OnLeave();
        EXPECT_EQ(ShownBoxes().size(), 1u);
        // Comparing against the view's own refusal id shows which side answered: this box comes
        // from the router, not from the room check in the view.
        EXPECT_NE(LastBoxId(), texts::kLeaveBox);
    }

    // A coin table (no room) with its table bound: the leave goes back from the table (the
    // leave request), or asks first while a player's game runs.
    TEST_F(WildCardTableLeaveTest, LeavingACoinTableGoesBackFromTheTable)
    {
        MakeTable(3, 0);
        // Both conditions select the path under test. With a room the view would ask with its own
        // boxes, and without a bound table it would go to the router.
        ASSERT_EQ(game::RoomSession::get_Instance()->CurrentRoom.Get(), nullptr);
        ASSERT_NE(api->get_CurrentTable().Get(), nullptr);
        {
            GameLogCapture log;
            view->OnLeave();
            EXPECT_TRUE(log.Contains("Back from state"));
            EXPECT_TRUE(ShownBoxes().empty());
        }
        api->players->get_Item(1)->State = 4;
        // A new capture starts after the earlier one has closed, so the first leave's line cannot
        // be mistaken for one of this leave.
        GameLogCapture log;
        view->OnLeave();
        EXPECT_FALSE(log.Contains("Back from state"));
    }

    TEST_F(WildCardTableLeaveTest, LeavingASeatedRoomAsksBeforeItBeginsAndIsRefusedWhileUnderWay)
    {
        // One room state and the box it must produce. The three numbers go into FinishedRounds,
        // RoomValueA and RoomValueB, in that order; a null boxId means that leaving shows no box.
        struct Case
        {
            const char* name;
            int32_t finished, valueA, valueB;
            bool owner, expired;
            const char* boxId;  // nullptr: no box
            const char* text;
        };
        // With 0 finished the room has not begun and the leave asks; an owner's room with value B
        // set asks with the member's id. With 2 finished of 2 no box appears, while 1 of 2
        // refuses. An expired room shows no box even before its start.
        const Case cases[] = {
            { "owner before the start", 0, 0, 0, true, false, texts::kLeaveOwnerData, texts::kLeaveText },
            { "owner of a room with value B", 0, 0, 1, true, false, texts::kLeaveMemberData, texts::kLeaveText },
            { "member before the start", 0, 0, 0, false, false, texts::kLeaveMemberData, texts::kLeaveText },
            { "expired before the start", 0, 0, 0, true, true, nullptr, nullptr },
            { "counts equal", 2, 2, 0, true, false, nullptr, nullptr },
            { "under way", 1, 2, 0, false, false, texts::kLeaveBox, texts::kLeaveRefusedText },
        };
        // The option text gives the table a room; the tables made without one above have
        // CurrentRoom null.
        MakeTable(3, 0, "000");
        Ref<game::RoomInfo> room = game::RoomSession::get_Instance()->CurrentRoom;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            ForgetPanels();
            room->FinishedRounds = c.finished;
            room->RoomValueA = c.valueA;
            room->RoomValueB = c.valueB;
            // An id one higher than the own one makes somebody else the owner.
            room->OwnerId = c.owner ? api->get_UserId() : api->get_UserId() + 1;
            room->State = 0;
            // A start time long past makes the room expired, while the default DateTime does not
            // count as expired.
            room->StartTime = c.expired ? System::DateTime(2020, 1, 1, 5, 0, 0) : System::DateTime();
            view->OnLeave();
            if (c.boxId == nullptr)
            {
                EXPECT_TRUE(ShownBoxes().empty());
                continue;
            }
            EXPECT_EQ(ShownBoxes(), std::vector<std::string>{ std::string("2,0,") + c.text });
            // The owner's and the member's question share the same text, so only the box id tells
            // them apart.
            EXPECT_EQ(LastBoxId(), c.boxId);
        }
        // Not seated: nothing.
        ForgetPanels();
        room->FinishedRounds = 0;
        room->RoomValueA = 0;
        // The last row left the room without expiry, owned by someone else and with value B at 0.
        // With the two counts at 0 it matches the member row that showed a box, so the seated flag
        // alone makes the difference.
        game::SessionController::Instance->set_IsSeated(false);
        view->OnLeave();
        EXPECT_TRUE(ShownBoxes().empty());
    }

    TEST_F(WildCardTableLeaveTest, TheShareClickSavesTheTablesSnapshotAndSharesItFromTheDataFolder)
    {
        MakeTable(3, 0);
        FileHost host;
        lobby_test::ShellStandIn shell;
        // The fake engine does not encode images, so the encoder's result is supplied here as a
        // two-byte array. It has to be registered before the click that saves the snapshot.
        fake_engine::Recorder().SetObjectResult("MorvaEngine.Texture2D::EncodeToJPG(System.Int32)", Array<uint8_t>::New(2).GetObject());
        view->OnClick(AddScript<game::UiItem>("share"), nullptr);  // no snapshot component: nothing
        EXPECT_TRUE(shell.Calls().empty());
        game::ScreenSnapshot::Instance = MakeSnapshotRig();
        AddSceneCamera("Table camera", 0.0f);
        view->OnClick(AddScript<game::UiItem>("share"), nullptr);
        const std::string path = host.Folder() + "/" + texts::kShareFile;
        EXPECT_TRUE(std::filesystem::exists(path));
        // The shared path is the same one whose file was just found, so the snapshot is written to
        // the data folder and that file is what the shell receives.
        EXPECT_EQ(shell.Calls(), (std::vector<lobby_test::ShellCall>{ { "wxShare", { "1", "", "", path, "1", "" } } }));
    }

    // [SECTION] The second pointer
    class WildCardSecondPointerTest : public WildTableTest
    {
    protected:
        static constexpr size_t kSecondMouseKey = 324;  // the second mouse button's key code
        static constexpr int32_t kBegan = host::kTouchPhaseBegan, kStationary = host::kTouchPhaseStationary;
        void SetUp() override
        {
            WildTableTest::SetUp();
            ResetTouchInput();
            SetTouchScreenSize(640, 1136);
            // The input layer keeps a pointer to this member view, so TearDown has to take it back
            // before the fixture is destroyed.
            SetTouchMainView(&m_Main);
        }
        void TearDown() override
        {
            SetViewTouchProcessing(&m_Main, 2);
            SetTouchMainView(nullptr);
            ShutdownInput();
            host::ResetInjectedTouches();
            Engine().keysDown.reset();
            WildTableTest::TearDown();
        }
        // The position follows from the id: finger 1 lies at (10, 10) and finger 2 at (20, 10).
        // The previous location equals the current one, so no finger moves and only the phase
        // differs.
        host::Touch Finger(uint64_t id, int32_t phase)
        {
            host::Touch t;
            t.identity = id;
            t.phase = phase;
            t.view = &m_Main;
            t.location = t.previousLocation = host::Point{ 10.0 * (double)id, 10.0 };
            return t;
        }
        // The frame's touches: the first finger held, the second one in its phase (none: one finger).
        void Touches(int32_t count, int32_t secondPhase)
        {
            std::vector<host::Touch> fingers = { Finger(1, kStationary) };
            if (count > 1)
                fingers.push_back(Finger(2, secondPhase));
            // The pointers are collected after the finger list is complete, because a push_back
            // may move its elements and leave earlier pointers dangling.
            std::vector<const host::Touch*> all;
            for (const host::Touch& t : fingers)
                all.push_back(&t);
            UpdateTouches(host::TouchSet{ all.data(), (int)all.size() }, host::TouchSet{ all.data(), (int)all.size() });
            PublishTouches();
        }
        host::View m_Main;
    };

    TEST_F(WildCardSecondPointerTest, ASecondButtonOrASecondFingerDownPlaysOnTheOwnTurnOnly)
    {
        struct Case
        {
            const char* name;
            bool mouse;
            int32_t fingers, secondPhase;
            bool ownTurn, autoPlay, plays;
        };
        const Case cases[] = {
            { "second button, own turn", true, 0, 0, true, false, true },
            { "second button, another seat's turn", true, 0, 0, false, false, false },
            { "second button, auto play", true, 0, 0, true, true, false },
            { "second finger down, own turn", false, 2, kBegan, true, false, true },
            { "second finger held", false, 2, kStationary, true, false, false },
            { "one finger", false, 1, 0, true, false, false },
        };
        MakeTable(3, 0);
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // All cases share one table, so notices, keys and touches are cleared for each; a key
            // or finger left down would otherwise carry over into the next row.
            game::NoticeService::get_ShownTexts()->Clear();
            Engine().keysDown.reset();
            ResetTouchInput();
            if (c.mouse)
                Engine().keysDown.set(kSecondMouseKey);
            else
                Touches(c.fingers, c.secondPhase);
            // For a play prompt the turn code is the bare seat number: 0 is the own turn at this
            // table and 1 is the next seat's.
            view->turnCode = c.ownTurn ? view->mySeat : view->mySeat + 1;
            table->tablePanel->statusFlag = c.autoPlay;
            // One Update stands for one frame, so the pointer state prepared above is seen exactly
            // once per case.
            view->Update();
            // Nothing is raised: a play shows the no-cards notice.
            EXPECT_EQ(Notices(), c.plays ? std::vector<std::string>{ texts::kNoCardsNotice } : std::vector<std::string>{});
        }
    }
}
