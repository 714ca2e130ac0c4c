// The UI hooks: the handler runs first, then the reaction of the item or the box's key:
// scenes, web addresses (only http and https from a box), HTTP requests through the loopback
// web host, socket requests through the loopback game server, and the runtime's errors.
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Game/Common/GameRoot.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/Services/AppTexts.h"
#include "Game/Lobby/UiHooks.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/TestFiles.h"
#include "Game/Common/Tests/Support/WebSends.h"
#include "Game/Common/UiItem.h"
#include "Game/Requests/SupportFiles.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/Tests/Support/LoopbackConnection.h"
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/SceneProbe.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace ui_hooks_tests
{
using namespace game_test;

namespace
{
    using game::UiHooks;
    namespace app = game::app_texts;
    // The recorder files engine calls under their full signature, so this text has to match it
    // exactly for Opened and Last to find the calls.
    constexpr const char* kOpenUrl = "MorvaEngine.Application::OpenURL(System.String)";

    class UiHooksTest : public GameTest
    {
    protected:
        // The request API is a shared instance, so it gets a new player here and no id set by an
        // earlier test carries over. The dialog handler only counts its runs, which lets a test
        // tell the handler's part from the keyed reaction.
        void SetUp() override
        {
            GameTest::SetUp();
            hooks = New<UiHooks>();
            handled = 0;
            hooks->dialogHandler = UiHooks::DialogHandler::Create([this](Ref<game::MessageBoxArgs>, int32_t) { ++handled; });
            api = game::RequestApi::get_Instance();
            api->set_MyPlayer(New<game::PlayerInfo>());
        }
        void TearDown() override
        {
            // The API instance outlives the test, so a room list set by one test is dropped here
            // before the next one starts.
            api->rooms = nullptr;
            GameTest::TearDown();
        }
        // A null key leaves boxId null. Without arguments the box carries an array of length 0,
        // which is a different case from an array whose one element is null.
        static Ref<game::MessageBoxArgs> Dialog(const char* key, Ref<System::Object> argument = nullptr, bool withArguments = true)
        {
            Ref<game::MessageBoxArgs> box = New<game::MessageBoxArgs>();
            box->boxId = key != nullptr ? Str(key) : Ref<System::String>();
            box->title = Str("T");
            box->text = Str("X");
            box->arguments = Array<Ref<System::Object>>::New(withArguments ? 1 : 0);
            if (withArguments)
                box->arguments->at(0) = argument;
            return box;
        }
        static const char* Key(int index) { return app::kBoxKeys[index]; }
        // Counts the openings recorded so far, so a check in the middle of a test either knows the
        // running total or compares with a count taken earlier.
        static size_t Opened() { return fake_engine::Recorder().Count(kOpenUrl); }
        // Only the runtime's wrapped exceptions count as thrown. Another C++ exception would pass
        // through and fail the test by itself.
        static bool Throws(const std::function<void()>& run)
        {
            try
            {
                run();
            }
            catch (const QuoraxExceptionWrapper&)
            {
                return true;
            }
            return false;
        }

        Ref<UiHooks> hooks;
        Ref<game::RequestApi> api;
        int handled;
    };

    TEST_F(UiHooksTest, APlainKeyOrNoKeyRunsOnlyTheHandler)
    {
        SceneProbe scenes;
        const size_t boxes = ShownBoxes().size();
        // Three keys with two buttons each give the six handler runs. The argument 4 is the one
        // that makes the room key enter a scene, so nothing happening here is due to the key and
        // not to the argument.
        for (const char* key : { Key(app::kKeyPlain), static_cast<const char*>(nullptr), "no such key" })
            for (int32_t button : { 0, 1 })
                hooks->OnDialogResult(Dialog(key, quorax::Box(4)), button);
        EXPECT_EQ(handled, 6);
        EXPECT_TRUE(scenes.Entered().empty());
        EXPECT_EQ(Opened(), 0u);
        EXPECT_EQ(ShownBoxes().size(), boxes);
    }

    TEST_F(UiHooksTest, TheKeyTableHoldsTheNineteenKeysInOrder)
    {
        // KeyIndex must be the inverse of the table, which also means that two equal entries would
        // fail here, since one text can give only one index. Null and unknown texts give -1; "box"
        // is a mere beginning of a key such as box_info, so it shows that the whole text has to
        // match.
        for (int32_t i = 0; i < app::kBoxKeyCount; ++i)
            EXPECT_EQ(UiHooks::KeyIndex(Str(app::kBoxKeys[i])), i);
        EXPECT_EQ(UiHooks::KeyIndex(nullptr), -1);
        EXPECT_EQ(UiHooks::KeyIndex(Str("box")), -1);
    }

    TEST_F(UiHooksTest, TheRoomKeyTakesAnIntThatIsSceneSixOrARoom)
    {
        SceneProbe scenes;
        // From scene index 1, the argument 4 on button 0 leads into scene 6. The list of entered
        // scenes must still hold that single entry at the end of the test.
        api->set_SceneIndex(1);
        hooks->OnDialogResult(Dialog(Key(app::kKeyRoomJoin), quorax::Box(4)), 0);
        EXPECT_EQ(scenes.Entered(), std::vector<int32_t>{ 6 });

        // The list exists but is empty, so room 77 cannot be found and the player gets a message
        // box in place of a scene change.
        api->rooms = New<game::RequestApi::RoomEntryList>();
        hooks->OnDialogResult(Dialog(Key(app::kKeyRoomJoin), quorax::Box(77)), 0);
        Ref<game::MessageBoxArgs> shown = LastBox();
        ASSERT_NE(shown.Get(), nullptr);
        EXPECT_EQ(shown->countdown, -1);
        EXPECT_EQ(shown->mode, 2);
        EXPECT_EQ(Utf8(shown->text), app::kNoRoomText);

        // A string is not a boxed int, so button 0 throws even though its text reads "4". Button 1
        // with the same box returns normally, and neither call may show a box or enter a scene.
        const size_t boxes = ShownBoxes().size();
        EXPECT_TRUE(Throws([&] { hooks->OnDialogResult(Dialog(Key(app::kKeyRoomJoin), Str("4")), 0); }));
        hooks->OnDialogResult(Dialog(Key(app::kKeyRoomJoin), Str("4")), 1);  // the other button does nothing
        EXPECT_EQ(ShownBoxes().size(), boxes);
        EXPECT_EQ(scenes.Entered(), std::vector<int32_t>{ 6 });
    }

    TEST_F(UiHooksTest, TheUpdateKeyOpensOnlyWebAddressesOnItsSecondButton)
    {
        struct Case
        {
            Ref<System::Object> argument;
            int32_t button;
            bool opened;
        };
        // The address opens on button 1 only: button 2 with a good address does nothing. An
        // argument that is no string, or null, is ignored without an exception, and the scheme is
        // compared without regard to case, as the last row shows.
        const std::vector<Case> cases = {
            { quorax::Box(5), 1, false },
            { nullptr, 1, false },
            { Str("javascript:alert(1)"), 1, false },
            { Str("file:///etc/passwd"), 1, false },
            { Str("https://www.example.net/update"), 2, false },
            { Str("https://www.example.net/update"), 1, true },
            { Str("HTTP://www.example.net/update"), 1, true },
        };
        for (const Case& c : cases)
        {
            // The recorder keeps its calls from one case to the next, so each case is judged by
            // the difference, which is 0 or 1.
            const size_t before = Opened();
            hooks->OnDialogResult(Dialog(Key(app::kKeyUpdate), c.argument), c.button);
            EXPECT_EQ(Opened() - before, c.opened ? 1u : 0u) << (c.argument.Get() ? Utf8(c.argument->ToString()) : "null");
        }
        // The last case is the one recorded last, and its address reaches the engine as it was
        // given, with the scheme still in capitals.
        EXPECT_EQ(fake_engine::Recorder().Last(kOpenUrl)->args, "\"HTTP://www.example.net/update\"");
    }

    TEST_F(UiHooksTest, TheLogKeysEndAfterTheirFirstLineWithoutArguments)
    {
        GameLogCapture log;
        // The mode in the expected line is 0 because Dialog never sets it.
        hooks->OnDialogResult(Dialog(Key(app::kKeyInfo), Str("arg")), 0);
        EXPECT_TRUE(log.Contains("Box mode 0, title T, key box_info, argument arg, text X"));
        // The debug key writes its first line before it reads the argument. With an empty array
        // the read throws, yet the line is already in the log; reading first would lose it.
        EXPECT_TRUE(Throws([&] { hooks->OnDialogResult(Dialog(Key(app::kKeyDebug), nullptr, false), 0); }));
        EXPECT_TRUE(log.Contains(app::kDebugBoxLine));
    }

    TEST_F(UiHooksTest, AThrowingHandlerStopsTheKeyedAction)
    {
        SceneProbe scenes;
        // The key and argument are those that enter scene 6 in the room test. The handler runs
        // first and its exception leaves OnDialogResult, so the keyed action is never reached.
        hooks->dialogHandler = UiHooks::DialogHandler::Create([](Ref<game::MessageBoxArgs>, int32_t) {
            Throw(New<System::InvalidOperationException>());
        });
        EXPECT_TRUE(Throws([&] { hooks->OnDialogResult(Dialog(Key(app::kKeyRoomJoin), quorax::Box(4)), 0); }));
        EXPECT_TRUE(scenes.Entered().empty());
    }

    TEST_F(UiHooksTest, ClicksTextsAndValues)
    {
        // OnClick reacts to the item's name: this one opens an address after the handler has run,
        // while btnOther leaves the count at 1.
        Ref<game::UiItem> item = AddScript<game::UiItem>(app::kServiceItem);
        int clicks = 0;
        hooks->clickHandler = UiHooks::ItemHandler::Create([&](Ref<game::UiItem>, Ref<System::Object>) { ++clicks; });
        hooks->OnClick(item, nullptr);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(Opened(), 1u);
        hooks->OnClick(AddScript<game::UiItem>("btnOther"), nullptr);
        EXPECT_EQ(Opened(), 1u);

        Ref<game::UiItem> field = AddScript<game::UiItem>("Field");
        // The first parameter is a tag that decides which of the API's two texts OnText writes to.
        field->parameters = Array<Ref<System::String>>::New(1);
        field->parameters->at(0) = Str(app::kTextTagB);
        // TextA is emptied first, so finding it still null afterwards proves that the text tagged
        // B went to TextB alone.
        api->set_TextA(nullptr);
        hooks->OnText(field, Str("typed"));
        EXPECT_EQ(api->get_TextA().Get(), nullptr);
        EXPECT_EQ(Utf8(api->get_TextB()), "typed");
        field->parameters->at(0) = Str(app::kTextTagA);
        hooks->OnText(field, Str("first"));
        EXPECT_EQ(Utf8(api->get_TextA()), "first");

        float seen = 0.0f;
        // 0.25 is exact in binary, so the float can be compared with plain equality.
        hooks->valueHandler = UiHooks::ValueHandler::Create([&](Ref<game::UiItem>, float value) { seen = value; });
        hooks->OnValue(field, 0.25f);
        EXPECT_EQ(seen, 0.25f);
        // The sender is taken as a plain object and cast to an item, so a string in its place
        // throws.
        EXPECT_TRUE(Throws([&] { hooks->OnValue(Str("not an item"), 1.0f); }));
    }

    class UiHooksWebTest : public UiHooksTest
    {
    protected:
        void SetUp() override
        {
            UiHooksTest::SetUp();
            // mkdtemp writes the folder's real name over the trailing X characters, so the pattern
            // has to be a writable array and not a string literal.
            char pattern[] = "/tmp/morva-hooks-XXXXXX";
            folder = mkdtemp(pattern);
            // The engine's data path is pointed at the temporary folder, so files the code writes
            // under that path, such as the daily marker, land there and do not carry over between
            // tests.
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Application::get_persistentDataPath()", Str(folder.c_str()).Get());
            ASSERT_TRUE(sends.Start(AddScript<game::GameRoot>("Runner")));
        }
        // The sends are stopped before their folder is deleted. The error_code overload keeps a
        // failed removal from throwing out of the teardown.
        void TearDown() override
        {
            sends.Stop();
            std::error_code ignored;
            std::filesystem::remove_all(folder, ignored);
            UiHooksTest::TearDown();
        }
        WebSends sends;
        std::string folder;
    };

    TEST_F(UiHooksWebTest, TheServiceKeysSend60043OnTheOtherButton)
    {
        hooks->OnDialogResult(Dialog(Key(app::kKeyService)), 0);
        EXPECT_TRUE(sends.Sent().empty());
        // The two keys use their buttons differently: button 0 of the service key sends nothing,
        // while button 1 of the page key sends 60043 with an empty list as its body. Button 0 of
        // the page key opens its page, and the send before it must not have opened one.
        hooks->OnDialogResult(Dialog(Key(app::kKeyPageB)), 1);
        EXPECT_EQ(sends.Sent(), std::vector<std::string>{ "60043:[]" });
        EXPECT_EQ(Opened(), 0u);
        hooks->OnDialogResult(Dialog(Key(app::kKeyPageB)), 0);
        ASSERT_EQ(Opened(), 1u);
        EXPECT_EQ(fake_engine::Recorder().Last(kOpenUrl)->args, std::string("\"") + app::kPageAddressB + "\"");
    }

    TEST_F(UiHooksWebTest, TheDailyCheckKeySends60040WithThePlayersId)
    {
        // The id 55 and the text "a" are picked up again in the request's body below, which ties
        // the Int2 and Text1 fields to the player and to TextA.
        api->get_MyPlayer()->PlayerId = 55;
        api->set_TextA(Str("a"));
        api->set_TextB(Str("b"));
        hooks->OnDialogResult(Dialog(Key(app::kKeyDailyCheck)), 1);
        EXPECT_TRUE(sends.Sent().empty());
        hooks->OnDialogResult(Dialog(Key(app::kKeyDailyCheck)), 0);
        // The size is asserted first because the frame is then read by index; without the stop, a
        // missing send would surface as an out-of-range error. Sending also has to leave the
        // marker file in the test's folder.
        ASSERT_EQ(sends.Sent().size(), 1u);
        EXPECT_TRUE(FileExists(folder + game::SupportFiles::kDailyMarkerLead + "100" + game::SupportFiles::kDailyMarkerTail));
        const loopback::Frame frame = sends.web.server.GateFrames().at(0);
        EXPECT_EQ(frame.msgId, UiHooks::kDailyCheckRequest);
        EXPECT_NE(frame.body.find("\"Int2\":55"), std::string::npos) << frame.body;
        EXPECT_NE(frame.body.find("\"Text1\":\"a\""), std::string::npos) << frame.body;
    }

    class UiHooksSocketTest : public UiHooksTest
    {
    protected:
        // The root is made the global instance before the connection is built on it, and a test
        // goes no further if the loopback server cannot be reached.
        void SetUp() override
        {
            UiHooksTest::SetUp();
            root = AddScript<game::GameRoot>("Root");
            game::GameRoot::SetInstanceForTests(root);
            connection = std::make_unique<LoopbackConnection>(root);
            ASSERT_TRUE(connection->Connect());
            api->gameId = 3;
        }
        // Teardown runs in reverse: the connection goes first, while its root is still the
        // instance, and then the static is cleared so that the next test does not find this root.
        void TearDown() override
        {
            connection.reset();
            game::GameRoot::SetInstanceForTests(nullptr);
            UiHooksTest::TearDown();
        }
        Ref<game::GameRoot> root;
        std::unique_ptr<LoopbackConnection> connection;
    };

    TEST_F(UiHooksSocketTest, TheTableKeysSendTheirRequests)
    {
        hooks->OnDialogResult(Dialog(Key(app::kKeyTableReply)), 0);
        hooks->OnDialogResult(Dialog(Key(app::kKeyTableReply)), 1);
        // Both buttons send the same message, so the body tells them apart: button 0 answers true
        // and button 1 answers false, in the order of the calls.
        const std::vector<loopback::Frame> replies = connection->FramesOf(35015, 2, 3000);
        ASSERT_EQ(replies.size(), 2u);
        EXPECT_EQ(replies[0].body, "true");
        EXPECT_EQ(replies[1].body, "false");
        hooks->OnDialogResult(Dialog(Key(app::kKeyLeave)), 1);
        hooks->OnDialogResult(Dialog(Key(app::kKeyLeave)), 0);
        // Two frames are asked for though one is expected, so a request sent by both buttons would
        // show as a count of 2.
        EXPECT_EQ(connection->FramesOf(35003, 2, 500).size(), 1u);
        hooks->OnDialogResult(Dialog(Key(app::kKeyReconnect)), 0);
        EXPECT_EQ(connection->FramesOf(30003, 1, 3000).size(), 1u);
        // Button 1 closes the connection, so this step has to come last; the earlier ones need it
        // open to send their frames.
        hooks->OnDialogResult(Dialog(Key(app::kKeyReconnect)), 1);
        EXPECT_FALSE(connection->client->get_IsConnected());
    }
}

}
