// The table chat panel: the name-keyed click and binding dispatch, the chat checks, the send
// cool-down, the frame, the phrase list, the camera views and the switches; and over the
// loopback game server, the frame of a quick phrase as the table receives it.
#include "Game/Tests/GameTestSupport.h"

#include <memory>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/SeatUtil.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/UI/DialogTexts.h"
#include "Game/UI/TableChatPanel.h"
#include "Game/UI/Tests/Support/TextListBuilder.h"
#include "Managed/Api/Rendering/Camera.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace table_chat_panel_tests
{

using namespace game_test;
using game::TableChatPanel;
namespace texts = game::dialog_texts;

namespace
{
    using fake_engine::Recorder;
    // The recorder files engine calls under these full signatures, and Last and Count look them up
    // by the same text, so a changed signature has to be changed here too.
    constexpr const char* kSetFieldOfView = "MorvaEngine.Camera::set_fieldOfView(System.Single)";
    constexpr const char* kSetEnabled = "MorvaEngine.Renderer::set_enabled(System.Boolean)";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    Ref<MorvaEngine::Sprite> NewSprite(const char* name) { return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), name)); }

    // Builds a started panel with a fresh player for each test. The references are static and
    // outlive the test object, so SetUp assigns them anew and TearDown puts the former player
    // back.
    class TableChatPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The panel type holds state of its own, such as clickActions, that outlives a single
            // panel; it is reset both before and after each test.
            TableChatPanel::ResetForTests();
            game::NoticeService::get_ShownTexts()->Clear();
            api = game::RequestApi::get_Instance();
            // RequestApi is a shared instance, so its player is remembered here and returned in
            // TearDown; otherwise later tests would see the coins and place set by this one.
            kept = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            panel = AddScript<TableChatPanel>("chat");
            panel->inputField = AddScript<MorvaEngine::UI::InputField>("input");
            panel->phrasePanel = Engine().CreateGameObject("phrases");
            panel->settingsPanel = Engine().CreateGameObject("settings");
            panel->panelA = Engine().CreateGameObject("a");
            panel->voiceButton = AddScript<game::VoiceButton>("voice");
            panel->switchSprites = Array<Ref<MorvaEngine::Sprite>>::New(2);
            panel->viewSprites = Array<Ref<MorvaEngine::Sprite>>::New(2);
            for (int i = 0; i < 2; ++i)
            {
                // Index 0 is the look of a switch that is off and index 1 of one that is on; the
                // switch test relies on this order.
                panel->switchSprites->at(i) = NewSprite(i == 0 ? "off" : "on");
                panel->viewSprites->at(i) = NewSprite(i == 0 ? "viewA" : "viewB");
            }
            panel->viewButtonImage = AddScript<MorvaEngine::UI::Image>("viewButton");
            // Start is called by hand, after the controls it may need have been assigned.
            panel->Start();
        }
        void TearDown() override
        {
            api->myPlayer = kept;
            TableChatPanel::ResetForTests();
            panel = nullptr;
            GameTest::TearDown();
        }
        // The name is the key by which the panel picks an action or binding. Data, when given,
        // travels in a ParamNode on the same object, as the phrase key "7" does in the phrase
        // tests.
        Ref<game::UiItem> Item(const char* name, Ref<System::Object> data = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            if (data.Get() != nullptr)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
                item->valueHolder->value = data;
            }
            return item;
        }
        // Counts the log lines that report a table request, not arrivals at a server, so it also
        // works without a connection. The searched text has to match the panel's log line.
        size_t Sends()
        {
            size_t n = 0;
            for (const std::string& line : log.Messages())
                n += line.find("Table request sent.") != std::string::npos ? 1 : 0;
            return n;
        }
        std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            for (const Ref<System::String>& t : *game::NoticeService::get_ShownTexts())
                out.push_back(Utf8(t));
            return out;
        }

        GameLogCapture log;
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> kept;
        static inline Ref<TableChatPanel> panel;
    };

    TEST_F(TableChatPanelTest, ConstructionAndStartSetThePanelUp)
    {
        EXPECT_TRUE(panel->viewFlag && panel->effectsShown && panel->effectsSwitchOn && panel->secondSwitchOn);
        EXPECT_EQ(Utf8(panel->optionText), texts::kOptionTexts[0]);
        ASSERT_EQ(panel->phrases->get_Count(), 30);
        // Entries 0 and 2 carry the same text, so a phrase can't be identified by its wording; its
        // key has to be used.
        EXPECT_EQ(Utf8(panel->phrases->get_Item(0)), Utf8(panel->phrases->get_Item(2)));
        EXPECT_EQ(Utf8(panel->phrases->get_Item(29)), texts::kPhrases[29]);
        EXPECT_TRUE(panel->voiceButton->keyEnabled);
    }

    TEST_F(TableChatPanelTest, TheSixthNameAndUnknownOrMissingNamesDoNothingAndEveryClickAnswersFalse)
    {
        // The visibility is compared with its value before the clicks, so the check holds
        // whichever state the panel starts in.
        const bool phrasesShown = panel->phrasePanel->get_activeSelf();
        for (const char* name : { texts::kTableClickNames[5], "no_such_action", "" })
        {
            SCOPED_TRACE(name);
            EXPECT_FALSE(panel->OnItemClick(Item(name)));
            EXPECT_EQ(panel->phrasePanel->get_activeSelf(), phrasesShown);
            EXPECT_EQ(Sends(), 0u);
            EXPECT_TRUE(Notices().empty());
        }
        // The click does its work and still returns false, so the result says nothing about
        // whether a name was found.
        EXPECT_FALSE(panel->OnItemClick(Item(texts::kTableClickNames[1])));  // toggles panel A
        EXPECT_FALSE(panel->panelA->get_activeSelf());
        EXPECT_FALSE(panel->OnBindItem(Item("no_such_binding")));
        // The dictionaries are made once for the type and shared by every instance.
        Ref<TableChatPanel::ActionTable> table = TableChatPanel::clickActions;
        ASSERT_NE(table.Get(), nullptr);
        // The 17 names map to the numbers 0 to 16, each name's index in kTableClickNames being its
        // action number, as the last entry shows.
        EXPECT_EQ(table->get_Count(), 17);
        EXPECT_EQ(table->get_Item(S(texts::kTableClickNames[16])), 16);
        Ref<TableChatPanel> other = AddScript<TableChatPanel>("other");
        // This panel never ran Start, so it gets the one object that this action touches.
        other->panelA = Engine().CreateGameObject("a2");
        other->OnItemClick(Item(texts::kTableClickNames[1]));
        // The object itself is compared, not its contents: a dictionary built again for the second
        // panel would hold equal entries and still fail here.
        EXPECT_EQ(TableChatPanel::clickActions.Get(), table.Get());
    }

    TEST_F(TableChatPanelTest, ChatTextsWithAFrameSeparatorOrNothingAreRefusedWithTheirNotices)
    {
        // The notice number counts from 1, with 0 kept for texts that pass: notice 2 is expected
        // as kChatNotices[1].
        struct Case
        {
            std::string text;
            int notice;  // 0: passes
        } cases[] = {
            { "", 1 },
            { "hi", 0 },
            { std::string("a") + texts::kChatS1 + "b", 2 },
            { std::string("a") + texts::kChatS2, 2 },
            { std::string(texts::kChatS3) + "0" + texts::kChatS1 + "9", 2 },  // would end the frame early
            { std::string("x") + texts::kChatS4, 2 },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.text);
            // Shown texts pile up, so they are cleared for each case; the comparison below then
            // covers exactly the notices of one check.
            game::NoticeService::get_ShownTexts()->Clear();
            panel->inputField->set_text(S(c.text));
            EXPECT_EQ(panel->CheckChatText(), c.notice == 0);
            EXPECT_EQ(Notices(), c.notice == 0 ? std::vector<std::string>{} : std::vector<std::string>{ texts::kChatNotices[c.notice - 1] });
            EXPECT_EQ(Utf8(panel->inputField->get_text()), c.text);  // a refused text stays
        }
        // The send button sends only what passes.
        panel->inputField->set_text(S(std::string("bad") + texts::kChatS3));
        // Goes through the click instead of CheckChatText, to show that the send action runs the
        // check itself and stops when it fails.
        panel->OnItemClick(Item(texts::kTableClickNames[2]));
        EXPECT_EQ(Sends(), 0u);
    }

    TEST_F(TableChatPanelTest, ASecondSendInsideTheCooldownIsRefusedUntil501TicksPassed)
    {
        panel->inputField->set_text(S("first"));
        panel->OnItemClick(Item(texts::kTableClickNames[2]));
        EXPECT_EQ(Sends(), 1u);
        EXPECT_EQ(Utf8(panel->inputField->get_text()), "");
        EXPECT_TRUE(panel->cooldownActive);
        // Calling SendChat directly is refused as well, so the cool-down is enforced there and not
        // just in the click action.
        panel->SendChat(S("second"), 0);
        EXPECT_EQ(Sends(), 1u);
        ASSERT_FALSE(Notices().empty());  // (the first send found no connection, and said so)
        EXPECT_EQ(Notices().back(), texts::kChatNotices[2]);
        // After 500 calls the cool-down still holds; the 501st ends it and sets the count back to
        // 0, so the next cool-down starts from the beginning.
        for (int i = 0; i < 500; ++i)
            panel->TickCooldown();
        EXPECT_TRUE(panel->cooldownActive);
        panel->TickCooldown();
        EXPECT_FALSE(panel->cooldownActive);
        EXPECT_EQ(panel->cooldownTicks, 0.0f);
        panel->SendChat(S("third"), 0);
        EXPECT_EQ(Sends(), 2u);
    }

    TEST_F(TableChatPanelTest, AReceivedLineGoesIntoTheChatLogAsTheRecordsSecondText)
    {
        panel->ShowMessage(S("nobody listens"));  // no chat log: nothing
        // Objects made from here on get a RectTransform, which TextListBuilder asks for when it
        // sets sizes. It must be set before List creates its objects, and it is put back below
        // because the fake engine's setting would otherwise reach later tests.
        Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();
        // Passing false skips Start and sets the sizes by hand, so the engine's rectangle call,
        // which resolves once per binary, is not bound by this test.
        panel->chatLog = TextListBuilder::List(300.0f, 100.0f, 10, false);
        // The clone has to be queued before ShowMessage, because adding the line makes the list
        // instantiate its item prefab.
        TextListBuilder::NextClone(30.0f, 10.0f, false);
        panel->ShowMessage(S("hello table"));
        ASSERT_EQ(panel->chatLog->get_Count(), 1);
        EXPECT_EQ(panel->chatLog->GetRecord(0)->kind, 0);
        EXPECT_EQ(panel->chatLog->GetRecord(0)->firstText.Get(), nullptr);
        EXPECT_EQ(Utf8(panel->chatLog->GetRecord(0)->secondText), "hello table");
        Engine().transformClass = nullptr;
        fake_engine::SpatialFakes::Get().Reset();
    }

    // A text "7" with kind 2 and sender 3 becomes 7, kChatS1, 2, kChatS2, 3, kChatS3. A sender of
    // -1 is written as plain decimal text. CheckChatText refuses these separators in typed text
    // because they mark where the fields end.
    TEST_F(TableChatPanelTest, TheFrameIsTextKindAndSenderBetweenTheSeparators)
    {
        EXPECT_EQ(Utf8(TableChatPanel::BuildFrame(S("7"), 2, 3)), std::string("7") + texts::kChatS1 + "2" + texts::kChatS2 + "3" + texts::kChatS3);
        EXPECT_EQ(Utf8(TableChatPanel::BuildFrame(S("hi"), 0, -1)), std::string("hi") + texts::kChatS1 + "0" + texts::kChatS2 + "-1" + texts::kChatS3);
    }

    TEST_F(TableChatPanelTest, ThePhraseListIsFilledOnceAndAPhraseIsSentAsItsKey)
    {
        panel->phraseList = AddScript<game::ListView>("phraseList");
        // The runner is a static field and just needs some script to stand behind it; it is
        // cleared at the end so that later tests don't use this test's object.
        game::BaseFun::coroutineRunner = AddScript<game::VoiceButton>("runner");
        panel->OnItemClick(Item(texts::kTableClickNames[3]));
        ASSERT_NE(panel->phraseList->items.Get(), nullptr);
        ASSERT_EQ(panel->phraseList->items->get_Count(), 30);
        Ref<game::ListEntryBase> first = panel->phraseList->items->get_Item(0);
        panel->OnItemClick(Item(texts::kTableClickNames[3]));
        // The same entry object after a second click shows that the list was not filled again;
        // equal texts alone would not prove that.
        EXPECT_EQ(panel->phraseList->items->get_Item(0).Get(), first.Get());
        // Opened explicitly, since the two clicks before may have left it in either state; the
        // later check then shows that sending the phrase closed it.
        panel->phrasePanel->SetActive(true);
        panel->OnItemClick(Item(texts::kTableClickNames[0], S("7")));
        EXPECT_EQ(Sends(), 1u);
        EXPECT_FALSE(panel->phrasePanel->get_activeSelf());
        game::BaseFun::coroutineRunner = nullptr;
    }

    // The flag tells which view comes next: it starts true, the first click goes to view A with 50
    // and leaves it false with sprite 1, and the second goes to view B with 60 and restores true
    // with sprite 0.
    TEST_F(TableChatPanelTest, TheCameraAlternatesBetweenViewAAt50AndViewBAt60)
    {
        panel->tableCamera = AddScript<MorvaEngine::Camera>("camera");
        panel->viewA = Engine().CreateGameObject("A")->get_transform();
        panel->viewB = Engine().CreateGameObject("B")->get_transform();
        panel->OnItemClick(Item(texts::kTableClickNames[4]));
        // The recorder writes the target object first and the argument after it, so the 50 is the
        // value passed to the setter.
        EXPECT_EQ(Recorder().Last(kSetFieldOfView)->args, "<Camera>, 50");
        EXPECT_FALSE(panel->viewFlag);
        EXPECT_EQ(panel->viewButtonImage->get_sprite().Get(), panel->viewSprites->at(1).Get());
        panel->OnItemClick(Item(texts::kTableClickNames[4]));
        EXPECT_EQ(Recorder().Last(kSetFieldOfView)->args, "<Camera>, 60");
        EXPECT_TRUE(panel->viewFlag);
        EXPECT_EQ(panel->viewButtonImage->get_sprite().Get(), panel->viewSprites->at(0).Get());
    }

    TEST_F(TableChatPanelTest, TheEffectsSwitchFlipsItsSpriteAndTheMuteAndOptionsHideTheRenderers)
    {
        Ref<game::UiItem> effects = Item(texts::kTableClickNames[12]);
        // The new sprite is set on the image of the clicked item, so the same item is used for
        // both clicks.
        effects->image = AddScriptTo<MorvaEngine::UI::Image>(effects->get_gameObject());
        panel->OnItemClick(effects);
        EXPECT_FALSE(panel->effectsSwitchOn);
        EXPECT_EQ(effects->image->get_sprite().Get(), panel->switchSprites->at(0).Get());
        // Mute is the inverse of the switch: switch off means muted, switch on means audible.
        EXPECT_TRUE(game::GameSound::get_Instance()->get_EffectsMuted());
        panel->OnItemClick(effects);
        EXPECT_TRUE(panel->effectsSwitchOn);
        EXPECT_EQ(effects->image->get_sprite().Get(), panel->switchSprites->at(1).Get());
        EXPECT_FALSE(game::GameSound::get_Instance()->get_EffectsMuted());
        // The second switch flips only its look.
        Ref<game::UiItem> second = Item(texts::kTableClickNames[13]);
        second->image = AddScriptTo<MorvaEngine::UI::Image>(second->get_gameObject());
        panel->OnItemClick(second);
        EXPECT_FALSE(panel->secondSwitchOn);
        EXPECT_FALSE(game::GameSound::get_Instance()->get_EffectsMuted());
        // Options with toggle B off disable both renderers; toggle A off picks option text 2.
        panel->optionToggleA = AddScript<MorvaEngine::UI::Toggle>("toggleA");
        panel->optionToggleB = AddScript<MorvaEngine::UI::Toggle>("toggleB");
        panel->optionToggleA->set_isOn(false);
        panel->optionToggleB->set_isOn(false);
        panel->hiddenRenderers = Array<Ref<MorvaEngine::Renderer>>::New(2);
        for (int i = 0; i < 2; ++i)
            panel->hiddenRenderers->at(i) = Cast<MorvaEngine::Renderer>(Engine().AddComponent(Engine().CreateGameObject("r"), ClassOf<MorvaEngine::Renderer>()));
        // The recorder may already hold calls to this setter, so just the increase is checked: two
        // renderers give two calls.
        const size_t before = Recorder().Count(kSetEnabled);
        panel->OnItemClick(Item(texts::kTableClickNames[14]));
        EXPECT_EQ(Recorder().Count(kSetEnabled) - before, 2u);
        EXPECT_FALSE(panel->effectsShown);
        EXPECT_EQ(Utf8(panel->optionText), texts::kOptionTexts[1]);
    }

    TEST_F(TableChatPanelTest, BindingsShowTheirTextsAndTheScoreFallsBackToEmptyWhenTheSeatLookupThrows)
    {
        // The session instance is static and is swapped twice below; it is kept here and restored
        // at the end for the tests that follow.
        Ref<game::SessionController> keptSession = game::SessionController::Instance;
        api->myPlayer->Coins = 1234;
        game::SessionController::Instance = nullptr;
        Ref<game::UiItem> score = Item(texts::kTableBindNames[2]);
        score->label = AddScriptTo<MorvaEngine::UI::Text>(score->get_gameObject());
        EXPECT_FALSE(panel->OnBindItem(score));
        EXPECT_EQ(Utf8(score->label->get_text()), "1234");  // not seated: the coins
        Ref<game::SessionController> session = New<game::SessionController>();
        session->IsSeated = true;  // no score boards: the lookup throws
        game::SessionController::Instance = session;
        // Emptied so that just a line written by the seated binding can satisfy the search below.
        log.Clear();
        Ref<game::UiItem> seated = Item(texts::kTableBindNames[2]);
        seated->label = AddScriptTo<MorvaEngine::UI::Text>(seated->get_gameObject());
        seated->label->set_text(S("before"));
        EXPECT_FALSE(panel->OnBindItem(seated));
        EXPECT_NE(Utf8(seated->label->get_text()), "1234");
        bool logged = false;
        for (const std::string& line : log.Messages())
            logged = logged || line.find(texts::kLogScoreFailed) != std::string::npos;
        EXPECT_TRUE(logged);
        game::SessionController::Instance = keptSession;
    }
}

namespace
{
    // The panel's quick phrase as the loopback game server receives it.
    class TableChatLoopbackTest : public TableChatPanelTest
    {
    protected:
        // Prepares the connection in a fixed order: the client is closed and drained, the player
        // is placed in the room data, and the server is started before its port is handed to the
        // api.
        void SetUp() override
        {
            TableChatPanelTest::SetUp();
            // The root is created once and reused by later tests; Awake is called by hand on the
            // new one.
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            client = game::SocketClient::get_Instance();
            // Ends a connection left from an earlier test and works off what it queued, before the
            // fields below are set.
            client->Close(false);
            DrainRoot(root);
            client->BinaryFrames = true;
            api->sessionText = nullptr;
            api->gameId = 12;
            api->myPlayer->UserId = 321;
            api->myPlayer->Place = 3;
            api->players = New<game::RequestApi::PlayerList>();
            // The list holds the same object as myPlayer, so the place 3 set above is seen through
            // both.
            api->players->Add(api->myPlayer);
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<loopback::LoopbackGameServer>(options);
            server->AddScripts(loopback::TableEntryScripts(0, "s-5"));
            ASSERT_TRUE(server->Start());
            // The port is known once Start has succeeded, so this has to come after it.
            UseLoopbackServers(server->Port(), 1);
        }
        // The client is closed and drained while the server still exists; then the shared api
        // fields are cleared and the server is destroyed. The base TearDown comes last, since it
        // puts back the former player and drops the panel.
        void TearDown() override
        {
            client->Close(false);
            DrainRoot(root);
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->sessionText = nullptr;
            api->gameId = 0;
            api->players = New<game::RequestApi::PlayerList>();
            api->ClearRoom();
            server.reset();
            // The connection's receives ran on the pool: let them end before the process does.
            System::Threading::ThreadPool::Shutdown();
            TableChatPanelTest::TearDown();
        }
        // Keeps just the frames with the message id the chat request uses, so other frames the
        // client sends while connecting don't affect the counts.
        std::vector<loopback::Frame> TableFrames()
        {
            std::vector<loopback::Frame> out;
            for (const loopback::Frame& f : server->Frames())
                if (f.msgId == 125030)
                    out.push_back(f);
            return out;
        }

        std::unique_ptr<loopback::LoopbackGameServer> server;
        static inline Ref<game::GameRoot> root;
        static inline Ref<game::SocketClient> client;
    };

    TEST_F(TableChatLoopbackTest, QuickPhraseSevenReachesTheTableAsItsKeyWithKindTwoAndTheSecondSendInsideTheCooldownDoesNot)
    {
        client->Connect();
        ASSERT_TRUE(client->get_IsConnected());
        panel->OnItemClick(Item(texts::kTableClickNames[0], S("7")));
        // The awaited total grows by one each turn, because frames from connecting can already
        // satisfy the smaller totals. The loop ends once a chat frame is there, or after 19 waits,
        // and the size check below then reports the failure.
        for (size_t n = 1; TableFrames().empty() && n < 20; ++n)
            server->WaitForFrames(n, 500);
        std::vector<loopback::Frame> frames = TableFrames();
        ASSERT_EQ(frames.size(), 1u);
        // The body is read back into the request type: Int1 carries the kind and Ref1 the whole
        // chat frame, in which the kind appears again.
        Ref<game::ReqG5030> body = game::PackUtil::FromJson<game::ReqG5030>(S(frames[0].body));
        ASSERT_NE(body.Get(), nullptr) << frames[0].body;
        EXPECT_EQ(body->Int1, 2);
        // The sender in the frame is the player's place 3 after ScaleForMode, so the expected text
        // is computed with the same function instead of a literal 3.
        const std::string seat = std::to_string(game::SeatUtil::ScaleForMode(3));
        EXPECT_EQ(Utf8(As<System::String>(body->Ref1)), std::string("7") + texts::kChatS1 + "2" + texts::kChatS2 + seat + texts::kChatS3);
        // Inside the cool-down: refused, nothing more reaches the table.
        panel->OnItemClick(Item(texts::kTableClickNames[0], S("8")));
        // Both ways in are tried, the phrase click and the direct call. The test doesn't call
        // TickCooldown, so the cool-down from phrase 7 still holds.
        panel->SendChat(S("hello"), 0);
        // Waits for one frame more than have arrived so far; false means that the time ran out
        // without it. The count below then confirms that the single chat frame is still the only
        // one.
        EXPECT_FALSE(server->WaitForFrames(server->Frames().size() + 1, 300));
        EXPECT_EQ(TableFrames().size(), 1u);
    }
}

}  // namespace table_chat_panel_tests
