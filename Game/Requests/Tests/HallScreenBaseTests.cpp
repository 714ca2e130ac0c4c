// The hall screen's click and toggle routing, its typed view and the hall's background
// services; the own-avatar routine over the loopback HTTP server; the controllers' links.
#include "Game/Tests/GameTestSupport.h"
#include "Game/Tests/SceneProbe.h"
#include "Game/Tests/RecordingHost.h"

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameImage.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/UiItem.h"
#include "Game/Lobby/VersionedFileCache.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Lobby/Hall/HallController.h"
#include "Game/Lobby/LobbyMainScreen.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/HallScreenBase.h"
#include "Game/Lobby/LobbyRoutines.h"
#include "Game/Requests/LobbyWebService.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Lobby/ScreenControllers.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Requests/Tests/Support/PngPicture.h"
#include "Game/Session/SocketClient.h"
#include "Game/UI/ResourceService.h"
#include "Game/UI/UiFramework.h"
#include "Managed/Api/Core/AsyncOperation.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Platform/ClassLibrary/Collections/Interfaces.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_screen_base_tests
{

using namespace game_test;
using fake_engine::Recorder;
using game::HallScreenBase;
using game::HallController;

namespace
{
    // Recorder keys: each is the full engine method name with its parameter types, and calls are
    // counted and fetched by that text. A signature change in the engine binding has to be copied
    // here. A zero-count check says little by itself if a key is misspelt, so the tests that
    // expect one call also show that the key matches.
    constexpr const char* kOpenUrl = "MorvaEngine.Application::OpenURL(System.String)";
    constexpr const char* kInvokeRepeating = "MorvaEngine.ManagedBehaviour::InvokeRepeating(System.String,System.Single,System.Single)";
    constexpr const char* kCreateSprite = "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,"
                                          "System.Single,System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)";

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // Turns a panel message's payload into plain strings for comparison. A payload that is null or
    // no object array skips the loop and gives an empty list, so a table row with no arguments
    // accepts a message sent without a payload; an array holding "1" gives { "1" }.
    std::vector<std::string> Args(const Ref<System::Object>& value)
    {
        std::vector<std::string> out;
        Ref<Array<Ref<System::Object>>> args = As<Array<Ref<System::Object>>>(value);
        for (int32_t i = 0; args.Get() != nullptr && i < args->get_Length(); ++i)
            out.push_back(Utf8(As<System::String>(args->at(i))));
        return out;
    }

    // Fixture with one hall controller and the screen it attached. The two references are static,
    // so they outlive the single test object and have to be dropped in TearDown; the log capture
    // is an ordinary member and covers one test from construction on.
    class HallScreenTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            view = AddScript<HallController>("Hall");
            // AttachView adds the screen component and stores it in the controller's screen field,
            // so the field can be read only after this call. The cast narrows it to the type whose
            // commands are tested.
            view->AttachView(TypeOf<HallScreenBase>());
            screen = Cast<HallScreenBase>(view->screen);
        }
        void TearDown() override
        {
            // The static references go before the base fixture tears its world down, so that no
            // object of this test is still held when the next one starts.
            view = nullptr;
            screen = nullptr;
            ForgetPanels();
            GameTest::TearDown();
        }
        // Builds the item that a click or toggle handler receives. Clicks are matched by
        // actionName and toggles by noteText, so a test fills the one it needs; a null argument
        // leaves that field null, which is how the handlers are tested with an unnamed item.
        Ref<game::UiItem> Item(const char* action, const char* note = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("item");
            item->actionName = action != nullptr ? S(action) : nullptr;
            item->noteText = note != nullptr ? S(note) : nullptr;
            return item;
        }
        static inline Ref<HallController> view;
        static inline Ref<HallScreenBase> screen;
        GameLogCapture log;
    };

    // The link is checked from both ends, since the controller reaches the screen through its
    // screen field and the screen finds the controller through view. The rest covers two ways of
    // having no usable partner: a component that is no view, and a view of a foreign type.
    TEST_F(HallScreenTest, TheControllerAndItsScreenAreLinkedBothWays)
    {
        ASSERT_NE(screen.Get(), nullptr);
        EXPECT_EQ(screen->view.Get(), view.Get());
        EXPECT_EQ(screen->get_Controller().Get(), view.Get());
        EXPECT_EQ(screen->get_Controller().Get(), screen->hallController.Get());
        // One component means that attaching did not add the screen a second time.
        EXPECT_EQ(view->GetComponents<HallScreenBase>()->get_Length(), 1);
        // A component that is no view: the link cleared, the null-reference error, the
        // component left on the object.
        Ref<HallController> other = AddScript<HallController>("Other");
        // The link is filled beforehand so that the null found after the failed attach proves that
        // AttachView cleared it, rather than that it was never set.
        other->screen = screen;
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { other->AttachView(TypeOf<game::GameImage>()); }));
        EXPECT_EQ(other->screen.Get(), nullptr);
        EXPECT_EQ(other->GetComponents<game::GameImage>()->get_Length(), 1);
        // The first pair keeps its own link, although the second controller had pointed at the
        // same screen when its attach failed.
        EXPECT_EQ(screen->view.Get(), view.Get());
        // A screen whose view is of another type has none.
        Ref<game::LobbyMainScreenCtrl> lobbyCtrl = AddScript<game::LobbyMainScreenCtrl>("Lobby");
        // Awake is called by hand here, and the controller's screen is read straight after it.
        lobbyCtrl->Awake();
        Ref<game::LobbyMainScreen> lobby = As<game::LobbyMainScreen>(lobbyCtrl->screen);
        ASSERT_NE(lobby.Get(), nullptr);
        EXPECT_EQ(lobby->view.Get(), lobbyCtrl.Get());
        Ref<HallScreenBase> unpaired = AddScript<HallScreenBase>("Unpaired");
        // The raw view field accepts this controller, but get_Controller returns null because the
        // object is no HallController. Callers therefore have to reckon with null even when view
        // is set.
        unpaired->view = lobbyCtrl;
        EXPECT_EQ(unpaired->get_Controller().Get(), nullptr);
    }

    // Runs the commands that either send a message to the hall's panel or switch the scene. The
    // number is an index into kCommands, so reordering that array shifts the rows here; commands
    // 0, 1, 7, 8 and 9 have other effects and are covered by the tests below.
    TEST_F(HallScreenTest, CommandsActAsTabled)
    {
        RecordingHost::Install(RecordingHost::kNever);
        // The commands address the hall's panel by this name, so a record opened under it receives
        // what they send. Its Tag and Payload then hold the message of the latest click.
        Ref<game::PanelRecord> record = game::PanelRegistry::Open(S("Hall*Hall"));
        struct
        {
            int command;
            const char* openTag;          // the call sent to the hall's panel, or null
            std::vector<std::string> args;
            int scene;                    // the scene switched to (the mall), or -1
        } cases[] = {
            { 2, game::LobbyWebService::kScreenA, {}, -1 },
            { 3, HallController::kScenePage, { "1" }, -1 },
            { 4, HallController::kScenePage, { "1" }, -1 },
            { 5, HallController::kScenePage, { "0" }, -1 },
            { 6, nullptr, {}, 6 },
            { 10, game::LobbyWebService::kScreenB, {}, -1 },
        };
        for (const auto& c : cases)
        {
            // Both fields are reset for each row because the record is shared. Commands 3 and 4
            // expect the same tag and the same argument "1", so without the reset a command 4 that
            // sent nothing would still pass on what command 3 left.
            record->Tag = nullptr;
            record->Payload = nullptr;
            // A new probe for each row, so that the list of entered scenes holds this click's
            // switch and no earlier one.
            game_test::SceneProbe scenes;
            EXPECT_TRUE(screen->OnItemClick(Item(HallScreenBase::kCommands[c.command]))) << c.command;
            if (c.openTag != nullptr)
            {
                EXPECT_EQ(Utf8(record->Tag), c.openTag) << c.command;
                EXPECT_EQ(Args(record->Payload), c.args) << c.command;
            }
            else
            {
                // A scene command must send no panel message: for command 6 the tag stays null,
                // and the one scene entered is 6.
                EXPECT_EQ(record->Tag.Get(), nullptr) << c.command;
                EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ c.scene })) << c.command;
                EXPECT_EQ(Utf8(game::RequestApi::get_Instance()->GetSceneName(c.scene)), "Records") << c.command;
            }
        }
    }

    // Three commands that act outside the hall's own panel: 0 opens a web address, 1 shows a
    // message box and 8 opens the shared panel.
    TEST_F(HallScreenTest, TheWebAddressTheBoxAndTheSharedPanel)
    {
        EXPECT_TRUE(screen->OnItemClick(Item(HallScreenBase::kCommands[0])));
        ASSERT_EQ(Recorder().Count(kOpenUrl), 1u);
        // The recorder writes a string argument in double quotes, so the expected text is quoted
        // as well.
        EXPECT_EQ(Recorder().Last(kOpenUrl)->args, std::string("\"") + HallScreenBase::kWebAddress + "\"");

        EXPECT_TRUE(screen->OnItemClick(Item(HallScreenBase::kCommands[1])));
        EXPECT_EQ(ShownBoxes(), (std::vector<std::string>{ std::string("1,-1,") + HallScreenBase::kBoxText }));

        // The shared panel (an object) opens; without the framework set up there is none to open.
        const bool wasSetUp = game::ResourceService::IsSetUp;
        Ref<MorvaEngine::GameObject> shared = Engine().CreateGameObject("SharedPanel");
        // Starts inactive, so that the active state seen later can come only from the click.
        shared->SetActive(false);
        game::UiFramework::sharedPanel = shared;
        game::ResourceService::IsSetUp = false;
        // The click still returns true with the framework not set up: the command counts as
        // handled although the panel stays inactive. The return value tells whether the command is
        // known, not whether something opened.
        EXPECT_TRUE(screen->OnItemClick(Item(HallScreenBase::kCommands[8])));
        EXPECT_FALSE(shared->get_activeSelf());
        game::ResourceService::IsSetUp = true;
        EXPECT_TRUE(screen->OnItemClick(Item(HallScreenBase::kCommands[8])));
        EXPECT_TRUE(shared->get_activeSelf());
        game::ResourceService::IsSetUp = wasSetUp;
        game::UiFramework::sharedPanel = nullptr;
    }

    // Commands 7 and 9 both leave the game root in its delayed state. Ending the delayed action
    // before each click matters, as the second check would otherwise pass on the state left by the
    // first.
    TEST_F(HallScreenTest, BackAndLogoutStartTheDelayedAction)
    {
        // The root is a singleton that may already exist. It is made and awakened only when there
        // is none, and the instance is read again afterwards.
        if (game::GameRoot::get_Instance().Get() == nullptr)
            AddScript<game::GameRoot>("Root")->Awake();
        Ref<game::GameRoot> root = game::GameRoot::get_Instance();
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        Ref<game::PlayerInfo> me = New<game::PlayerInfo>();
        // A recognisable state, since the back command writes the player's state to the log: -1
        // here gives the line "Back from state -1" checked below.
        me->State = -1;
        Ref<game::PlayerInfo> before = api->myPlayer;
        api->myPlayer = me;

        root->EndDelayedAction();
        EXPECT_TRUE(screen->OnItemClick(Item(HallScreenBase::kCommands[7])));
        EXPECT_EQ(root->get_ConnectionState(), game::GameRoot::kStateDelayed);
        EXPECT_TRUE(log.Contains("Back from state -1"));
        EXPECT_TRUE(log.Contains(HallScreenBase::kBackError));

        // Logging out closes the connection as a choice, not as a loss.
        root->EndDelayedAction();
        // Set to false first, so that the same value after the logout shows that closing the
        // connection did not mark it as lost.
        game::SocketClient::get_Instance()->ConnectionLost = false;
        game_test::SceneProbe scenes;
        EXPECT_TRUE(screen->OnItemClick(Item(HallScreenBase::kCommands[9])));
        EXPECT_EQ(root->get_ConnectionState(), game::GameRoot::kStateDelayed);
        EXPECT_FALSE(game::SocketClient::get_Instance()->ConnectionLost);
        // Back to the sign-in.
        EXPECT_EQ(scenes.Entered(), (std::vector<int32_t>{ 0 }));
        EXPECT_EQ(Utf8(api->GetSceneName(0)), "Start");
        // Leaves no delayed action pending on the shared root, and the player saved above goes
        // back into the API singleton.
        root->EndDelayedAction();
        api->myPlayer = before;
    }

    // False means "not mine", so a caller can go on to handle the item itself. That covers an
    // unknown name and a null name; a sender that is no UI item is an error and throws instead.
    TEST_F(HallScreenTest, UnknownOrMissingCommandsAreLeftToTheCaller)
    {
        EXPECT_FALSE(screen->OnItemClick(Item("btnNothing")));
        EXPECT_FALSE(screen->OnItemClick(Item(nullptr)));
        EXPECT_THROW(screen->OnItemClick(screen), QuoraxExceptionWrapper);  // no UI item
    }

    // The toggle's value is the muted state itself: true mutes, false unmutes. The sequence sets
    // effects, then music, then clears effects, and looks at the other switch in between to show
    // that they are independent.
    TEST_F(HallScreenTest, TogglesSetTheMuteSwitches)
    {
        Ref<game::GameSound> sound = game::GameSound::get_Instance();
        // The sound object is a singleton, so both switches are set to a known start instead of
        // relying on what an earlier test left.
        sound->SetEffectsMuted(false);
        sound->SetMusicMuted(false);
        EXPECT_TRUE(screen->OnItemToggle(Item(nullptr, HallScreenBase::kEffectsToggle), true));
        EXPECT_TRUE(sound->get_EffectsMuted());
        EXPECT_FALSE(sound->get_MusicMuted());
        EXPECT_TRUE(screen->OnItemToggle(Item(nullptr, HallScreenBase::kMusicToggle), true));
        EXPECT_TRUE(sound->get_MusicMuted());
        EXPECT_TRUE(screen->OnItemToggle(Item(nullptr, HallScreenBase::kEffectsToggle), false));
        EXPECT_FALSE(sound->get_EffectsMuted());
        // An unknown note and a null note both return false and leave the effects switch as it
        // was.
        EXPECT_FALSE(screen->OnItemToggle(Item(nullptr, "tglOther"), true));
        EXPECT_FALSE(screen->OnItemToggle(Item(nullptr, nullptr), true));
        EXPECT_FALSE(sound->get_EffectsMuted());
        // Effects are already unmuted by the toggle above; music is still muted and has to be
        // reset by hand.
        sound->SetMusicMuted(false);
    }

    // EnsureStarted does two things with different repetition: with previous scene 0, two calls
    // start two request routines but arm a single repeating poll. With previous scene 3 it starts
    // no routine.
    TEST_F(HallScreenTest, EnsureStartedAsksForTheServiceEachTimeAndPollsOnce)
    {
        LoopbackWebHost host;
        ASSERT_TRUE(host.Start());
        host.UseServer();
        // Game coroutines are started on this static runner, so one has to exist before
        // EnsureStarted is called.
        game::BaseFun::coroutineRunner = AddScript<game::LobbyMainScreen>("Runner");
        Ref<game::VersionedFileCache> before = game::VersionedFileCache::get_Instance();
        Ref<game::VersionedFileCache> cache = AddScript<game::VersionedFileCache>("Cache");
        // The test's own cache replaces the shared instance, so that the poll is armed on a fresh
        // object; the former instance is restored at the end.
        game::VersionedFileCache::set_Instance(cache);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        const int32_t previous = api->get_PreviousScene();
        {
            // Catches the started coroutine and counts it, leaving the test to drive it. The inner
            // scope ends the capture before the server's frames are examined.
            StartedRoutines started;
            api->set_PreviousScene(0);
            for (int i = 0; i < 2; ++i)
            {
                HallScreenBase::EnsureStarted();
                ASSERT_EQ(started.count, i + 1);
                // Running the routine to its end is what carries the request to the server; the
                // count above shows only that it was started.
                ASSERT_TRUE(LoopbackWebHost::Run(started.routine));
            }
            api->set_PreviousScene(3);
            HallScreenBase::EnsureStarted();
            EXPECT_EQ(started.count, 2);
        }
        const std::vector<loopback::Frame> frames = host.server.GateFrames();
        ASSERT_EQ(frames.size(), 2u);
        EXPECT_EQ(frames[0].msgId, 60039);
        EXPECT_EQ(frames[1].msgId, 60039);
        // One poll for the two calls made with previous scene 0, and none added by the third call.
        EXPECT_EQ(Recorder().Count(kInvokeRepeating), 1u);
        api->set_PreviousScene(previous);
        game::VersionedFileCache::set_Instance(before);
        game::BaseFun::coroutineRunner = nullptr;
        host.Stop();
    }

    // A running game without a file cache: the service is still asked for, no poll is armed
    // and nothing is thrown into the hall's awake that called it.
    TEST_F(HallScreenTest, EnsureStartedWithoutAFileCacheStillAsksForTheService)
    {
        LoopbackWebHost host;
        ASSERT_TRUE(host.Start());
        host.UseServer();
        game::BaseFun::coroutineRunner = AddScript<game::LobbyMainScreen>("Runner");
        Ref<game::VersionedFileCache> before = game::VersionedFileCache::get_Instance();
        // The instance is taken away after it was saved, which is the condition under test; it has
        // to be put back, as it is shared static state.
        game::VersionedFileCache::set_Instance(nullptr);
        Ref<game::RequestApi> api = game::RequestApi::get_Instance();
        const int32_t previous = api->get_PreviousScene();
        api->set_PreviousScene(0);
        {
            StartedRoutines started;
            // This capture hides the fixture's log of the same name inside the block, so the line
            // looked for must have been written during this call.
            GameLogCapture log;
            EXPECT_FALSE(Raises<System::NullReferenceException>([] { HallScreenBase::EnsureStarted(); }));
            ASSERT_EQ(started.count, 1);
            EXPECT_TRUE(LoopbackWebHost::Run(started.routine));
            EXPECT_TRUE(log.Contains(HallScreenBase::kNoFileCache));
        }
        const std::vector<loopback::Frame> frames = host.server.GateFrames();
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].msgId, 60039);
        EXPECT_EQ(Recorder().Count(kInvokeRepeating), 0u);
        api->set_PreviousScene(previous);
        game::VersionedFileCache::set_Instance(before);
        game::BaseFun::coroutineRunner = nullptr;
        host.Stop();
    }

    // [SECTION] The own avatar
    class OwnAvatarTest : public HallScreenTest
    {
    protected:
        void SetUp() override
        {
            HallScreenTest::SetUp();
            view->avatarImage = AddScript<game::GameImage>("Avatar");
            server.AddRoute(httptest::MakeRoute("/me.png", 200, PngPicture(52, 52), { { "Content-Type", "image/png" } }));
            // Status and content type are those of a good picture and only the body is wrong, so
            // this route gets past the request checks and fails at decoding.
            server.AddRoute(httptest::MakeRoute("/bad.png", 200, "not a picture", { { "Content-Type", "image/png" } }));
            ASSERT_TRUE(server.Start());
            transport = std::make_unique<fake_engine::WebTransport>();
            Ref<game::RequestApi> api = game::RequestApi::get_Instance();
            // The player is swapped for an empty one whose avatar address RunFor can set freely;
            // the earlier player is kept in a static reference until TearDown.
            before = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
        }
        void TearDown() override
        {
            game::RequestApi::get_Instance()->myPlayer = before;
            before = nullptr;
            // The transport goes first, while the server it talks to is still running; the hall
            // fixture is torn down last, the reverse of SetUp.
            transport.reset();
            server.Stop();
            HallScreenTest::TearDown();
        }
        // The routine for that path, run to its end once its request finished.
        void RunFor(const char* path)
        {
            game::RequestApi::get_Instance()->myPlayer->AvatarUrl = S(server.BaseUrl() + path);
            Ref<System::Collections::IEnumerator> routine = game::LobbyRoutines::OwnAvatarRoutine(screen);
            // Counted before the first step, because a test may call RunFor twice on one
            // transport. On the second call one finished transfer is already listed, and without
            // this number the wait would end on that old one.
            const size_t sent = transport->Transfers().size();
            ASSERT_TRUE(routine->MoveNext());
            ASSERT_NE(As<MorvaEngine::AsyncOperation>(routine->get_Current()).Get(), nullptr);
            // A real-time limit of 20 seconds, so that a transfer that never finishes fails the
            // assertion after the loop instead of hanging the test run.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            auto finished = [&] {
                const std::vector<fake_engine::TransferRecord> transfers = transport->Transfers();
                return transfers.size() > sent && transfers.back().finished;
            };
            while (!finished() && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ASSERT_TRUE(finished());
            // False means that the coroutine has ended: it waits once, for the request, and does
            // the decoding and the assignment in the same step.
            EXPECT_FALSE(routine->MoveNext());
        }
        httptest::HttpTestServer server;
        std::unique_ptr<fake_engine::WebTransport> transport;
        static inline Ref<game::PlayerInfo> before;
    };

    TEST_F(OwnAvatarTest, AServedPictureBecomesTheAvatarSprite)
    {
        Ref<MorvaEngine::Sprite> made = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "me"));
        // The fake engine hands back this object for the sprite creation call. That lets the last
        // check compare identities and so prove that the created sprite is the one assigned.
        Recorder().SetObjectResult(kCreateSprite, made.GetObject());
        RunFor("/me.png");
        ASSERT_EQ(Recorder().Count(kCreateSprite), 1u);
        // Read against the signature in kCreateSprite: the texture, a rect of 0, 0, 52, 52
        // covering the whole served picture, the vector 0.5, 0.5, then 100, 0 and 1, and four
        // zeros for the Vector4.
        EXPECT_EQ("<Texture2D>, 0, 0, 52, 52, 0.5, 0.5, 100, 0, 1, 0, 0, 0, 0", Recorder().Last(kCreateSprite)->args);
        EXPECT_EQ(view->avatarImage->get_sprite().Get(), made.Get());
    }

    TEST_F(OwnAvatarTest, AnErrorOrAnUndecodablePictureLeavesTheImage)
    {
        // No route exists for this path, so the server answers 404 and the routine logs it. The
        // bad picture below arrives with status 200, so the two calls fail at different stages.
        RunFor("/missing.png");
        EXPECT_TRUE(log.Contains("404"));
        RunFor("/bad.png");
        EXPECT_EQ(Recorder().Count(kCreateSprite), 0u);
        // The image began without a sprite, and neither failure gave it one.
        EXPECT_EQ(view->avatarImage->get_sprite().Get(), nullptr);
    }
}

}  // namespace hall_screen_tests
