// The mall screen against the loopback game server: the password request and the data that
// answers it, the orders, transfers and wear requests with their bodies, the cart and try-on,
// the lists by tab and category, the cooldown and the message-box answers; its clicks, item
// display and icon names. The screen's
// controller references are made in the test; started coroutines are caught, not run.
#include "Game/Tests/GameTestSupport.h"

#include <optional>
#include <string>
#include <vector>

#include "Game/Common/AvatarRequest.h"
#include "Game/Common/GameRoot.h"
#include "Game/Common/ListView.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/RecordList.h"
#include "Game/Common/SeatData.h"
#include "Game/Common/Tests/Support/ServedAssets.h"
#include "Game/Common/Tests/Support/StartedRoutines.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Session/RecordScreen.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Tests/NoticeRig.h"
#include "Game/Lobby/LobbyServices.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/MallScreen.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Session/MessageRouter.h"
#include "Game/Session/Pack/LevelTable.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Session/SocketClient.h"
#include "Game/Session/Tests/Support/LoopbackPump.h"
#include "Game/Session/Tests/Support/LoopbackServers.h"
#include "Game/Common/PanelBase.h"
#include "Game/Requests/UiShared.h"
#include "Managed/Api/Rendering/Renderer.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Tools/LoopbackGameServer/LoopbackGameServer.h"

namespace mall_screen_tests
{

using namespace game_test;
using game::MallScreen;
using game::MallScreenCtrl;
using game::RecordListItem;

namespace
{
    // An upper limit for each wait on the server or the message pump; a wait ends as soon as its
    // condition holds.
    constexpr int kWaitMs = 5000;
    // The own user id. It appears as 321 in the expected frames and bodies, while 777 stands for
    // another player there.
    constexpr int32_t kMe = 321;

    // Kind 0 parts in every slot, one of kind 1; the worn values differ from the player
    // record's, which a revert reads.
    const char* kData = R"({"Key":7,"Player":{"Marks":[2,3,1,2],"Coins":900,"ValueA":50},"ListA":[)"
                        R"({"id":1,"style":2,"name":"Hair A","price":10,"typeCode":1},)"
                        R"({"id":2,"style":4,"name":"Hair B","price":15,"typeCode":1},)"
                        R"({"id":3,"style":1,"name":"Top","price":20,"typeCode":3},)"
                        R"({"id":4,"style":2,"name":"Ring","price":5,"typeCode":4},)"
                        R"({"id":5,"style":1,"name":"Other trousers","price":30,"typeCode":12},)"
                        R"({"id":6,"style":3,"name":"Trousers","price":8,"typeCode":2}],)"
                        R"("ListB":[{"id":3,"quantity":2},{"id":99,"quantity":1},{"id":4,"quantity":1},{"id":5,"quantity":1}]})";
    // The -1 in the fourth slot means no accessory, so reverting that slot must hide both
    // accessory objects.
    const int32_t kPlayerMarks[4] = { 5, 1, 6, -1 };

    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    std::vector<int32_t> Values(const Ref<Array<int32_t>>& a) { return std::vector<int32_t>(a->begin(), a->end()); }

    Ref<Array<Ref<MorvaEngine::GameObject>>> Objects(int32_t n)
    {
        Ref<Array<Ref<MorvaEngine::GameObject>>> out = Array<Ref<MorvaEngine::GameObject>>::New(n);
        for (int32_t i = 0; i < n; ++i)
            out->at(i) = FakeEngine::Get().CreateGameObject(("object " + std::to_string(i)).c_str());
        return out;
    }

    // Builds the controller and its screen by hand on the fake engine. Tests that check what is
    // sent call Serve for a real loopback connection; the others call Feed, which hands the mall
    // data straight to the record screen. The client, the root and the request API are singletons
    // shared by the tests, so SetUp and TearDown must bring them back to a known state.
    class MallScreenTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Made before the screen starts, so coroutines it starts are caught from the
            // beginning. Tests also read its count to see whether a figure was rebuilt.
            started.emplace();
            fake_engine::SpatialFakes::Get().Install();
            // The root is made and awakened just when none exists yet; later tests reuse it.
            if (game::GameRoot::get_Instance().Get() == nullptr)
                AddScript<game::GameRoot>("Root")->Awake();
            root = game::GameRoot::get_Instance();
            client = game::SocketClient::get_Instance();
            // The client is shared, so a connection or queued messages of an earlier test are
            // closed and drained before the message handler is added.
            client->Close(false);
            Drain();
            client->BinaryFrames = true;
            // The delegate is kept in a member because TearDown has to remove this same handler.
            // Otherwise each test would add one more and messages would be handled several times.
            router = game::SocketClient::MessageHandler::Create(&game::MessageRouter::OnMessage);
            client->add_MessageReceived(router);
            api = game::RequestApi::get_Instance();
            api->sessionText = nullptr;
            // A new player record for each test, since tests change its experience and avatar
            // kind. Its marks differ from the mall data's, so an assertion shows which of the two
            // was read.
            api->myPlayer = New<game::PlayerInfo>();
            api->myPlayer->UserId = kMe;
            api->myPlayer->AvatarKind = 0;
            for (int32_t i = 0; i < 4; ++i)
                api->myPlayer->Marks->at(i) = kPlayerMarks[i];

            notices = PlaceNoticeService(3);
            game::NoticeService::get_ShownTexts()->Clear();
            // The build holds the avatar base of kind 0: the figure is assembled.
            game::BundleManager::loadMode = 1;
            ServeAsset("avatar_base_0", FakeEngine::Get().CreateGameObject("Avatar base"));

            // Awake attaches the screen to the controller's own object. The screen is then
            // constructed again, so its view link must be set before anything asks it for the
            // controller.
            ctrl = AddScript<MallScreenCtrl>("Mall");
            ctrl->Awake();
            Construct(ctrl->screen);  // the attach cleared the link; made again below
            screen = Cast<MallScreen>(ctrl->screen);
            screen->view = ctrl;
            game::BaseFun::coroutineRunner = screen;
            // The references are filled in before Awake and Start, so the screen doesn't start on
            // a controller with empty fields.
            MakeReferences();
            screen->Awake();
            screen->Start();
        }
        void TearDown() override
        {
            // A test that destroyed the screen itself has already cleared the record screen's
            // instance. The check keeps OnDestroy from running a second time.
            if (game::RecordScreen::get_Instance().Get() != nullptr)
                screen->OnDestroy();
            // Closing and draining come before the handler is removed, so messages still queued
            // are handled while the screen and the player record exist.
            client->Close(false);
            Drain();
            client->remove_MessageReceived(router);
            // The server list points at this test's loopback port, which is gone once the server
            // stops. Clearing it keeps a later test from connecting there.
            api->servers = nullptr;
            api->currentServer = nullptr;
            api->serverIndex = -1;
            api->myPlayer = nullptr;
            game::NoticeService::set_Instance(nullptr);
            game::BaseFun::coroutineRunner = nullptr;
            // The served avatar base and the load mode are global. They go back so that a later
            // test doesn't find an asset it never served.
            game::BundleManager::LoadedBundles()->Clear();
            game::BundleManager::loadMode = 0;
            // Script references are dropped before the fake engine is taken down by the base
            // class, which must come last.
            ctrl = nullptr;
            screen = nullptr;
            notices = nullptr;
            server.reset();
            started.reset();
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }

        void MakeReferences()
        {
            auto input = [this](const char* name) { return AddScript<MorvaEngine::UI::InputField>(name); };
            auto object = [](const char* name) { return FakeEngine::Get().CreateGameObject(name); };
            ctrl->passwordInput = input("Password");
            ctrl->passwordPanel = object("PasswordPanel");
            ctrl->categoryList = AddScript<game::ListView>("Categories");
            ctrl->itemList = AddScript<game::ListView>("Items");
            ctrl->panels = object("Panels");
            ctrl->buyDialog = object("BuyDialog");
            ctrl->giftInput = input("Gift");
            ctrl->selfGroup = object("Self");
            ctrl->giftGroup = object("GiftGroup");
            ctrl->dialogList = AddScript<game::ListView>("Dialog");
            ctrl->cartBadge = object("Badge");
            ctrl->accessories = Objects(2);
            ctrl->avatarRunner = AddScript<game::LinkTextSource>("Runner");
            ctrl->avatarParent = object("AvatarParent")->get_transform();
            ctrl->panelA = object("PanelA");
            ctrl->panelB = object("PanelB");
            ctrl->panelC = object("PanelC");
            ctrl->bankAmountInput = input("Bank");
            ctrl->receiverInput = input("Receiver");
            ctrl->giftAmountInput = input("GiftAmount");
            ctrl->oldPasswordInput = input("Old");
            ctrl->newPasswordInput = input("New");
            ctrl->confirmPasswordInput = input("Confirm");
            ctrl->shopTemplate = object("ShopTemplate");
            ctrl->ownedTemplate = object("OwnedTemplate");
            ctrl->useDialog = object("UseDialog");
            ctrl->emptyHint = object("EmptyHint");
            // The link text sits on the hint object itself. Tests raise its links through this
            // member.
            link = AddScriptTo<game::LinkTextSource>(ctrl->emptyHint);
            // Index 0 is the shop's toggle and index 1 the personal tab's, the same numbers that
            // get_Tab returns.
            ctrl->tabToggles = Array<Ref<MorvaEngine::UI::Toggle>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                ctrl->tabToggles->at(i) = AddScript<MorvaEngine::UI::Toggle>("Tab");
        }

        // Starts the server and connects. It answers a password request (80001) with the mall
        // data; for the other mall requests no answer is scripted here, and they are just
        // recorded. With sessionStart it also plays the session's opening, which tests need when a
        // click makes the connection. The assertions leave this helper alone, not the calling
        // test.
        void Serve(bool sessionStart = false)
        {
            loopback::ServerOptions options;
            options.maxSeconds = 60;
            server = std::make_unique<loopback::LoopbackGameServer>(options);
            server->AddScript(loopback::Script::OnMessage(80001, { loopback::Step::Send({ 80001, kData }) }));
            if (sessionStart)
                server->AddScripts(loopback::SessionStartScripts());
            ASSERT_TRUE(server->Start());
            // The port is known once the server has started, so the server list is filled in after
            // Start and before Connect.
            UseLoopbackServers(server->Port(), 1);
            client->Connect();
            ASSERT_TRUE(client->get_IsConnected());
        }
        void Drain() { DrainRoot(root); }
        // Runs the root and the client until the condition holds or kWaitMs has passed. Answers
        // from the server have no effect on the screen until they are pumped, so tests wait with
        // this instead of sleeping.
        template<class F>
        bool Pump(F done)
        {
            return PumpUntil(root, client, kWaitMs, done);
        }
        // Waits for at least count frames since the server started, copies them and returns the
        // newest. The reference points into the member frames, so the next call makes it invalid;
        // the later frames.back() checks read the same copy.
        const loopback::Frame& LastFrame(size_t count)
        {
            EXPECT_TRUE(server->WaitForFrames(count, kWaitMs));
            frames = server->Frames();
            return frames.back();
        }
        // The data as the password's answer brings it.
        void Feed() { game::RecordScreen::get_Instance()->HandleMessage(New<game::MsgHead>(80001), S(kData)); }

        // Looks a part up by id among the shop's items of both kinds; null when no item has the
        // id.
        Ref<RecordListItem> Shop(int32_t id)
        {
            Ref<Array<Ref<RecordListItem>>> all = screen->ShopItems();
            for (int32_t i = 0; i < all->get_Length(); ++i)
                if (all->at(i)->id == id)
                    return all->at(i);
            return nullptr;
        }
        // The ids in cart order, which is also the order of the lines in a cart purchase.
        std::vector<int32_t> CartIds()
        {
            std::vector<int32_t> ids;
            for (int32_t i = 0; i < screen->cart->get_Count(); ++i)
                ids.push_back(screen->cart->get_Item(i)->id);
            return ids;
        }
        // Reads the ids from the list widget's entries rather than from the screen's own arrays,
        // so it shows what the player would see after the tab and category filters.
        std::vector<int32_t> ListedIds()
        {
            std::vector<int32_t> ids;
            Ref<game::ListViewBase::EntryList> entries = ctrl->itemList->items;
            for (int32_t i = 0; i < entries->get_Count(); ++i)
                ids.push_back(Cast<RecordListItem>(Cast<game::ListEntry>(entries->get_Item(i))->data)->id);
            return ids;
        }
        // The newest notice, or an empty text when none was shown since SetUp cleared them.
        std::string LastNotice()
        {
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "";
        }
        Ref<MorvaEngine::GameObject> Accessory(int32_t i) { return ctrl->accessories->at(i); }
        // Builds the answer of a message box. The screen reads the arguments by position and type:
        // amount and receiver for a coin gift; message head and finished request for a use; an
        // unused first place, mode, lines and receiver for an order.
        Ref<game::MessageBoxArgs> BoxOf(const char* id, std::vector<Ref<System::Object>> args)
        {
            Ref<game::MessageBoxArgs> box = New<game::MessageBoxArgs>();
            box->boxId = S(id);
            box->arguments = Array<Ref<System::Object>>::New((int32_t)args.size());
            for (size_t i = 0; i < args.size(); ++i)
                box->arguments->at((int32_t)i) = args[i];
            return box;
        }
        static Ref<MallScreen::LineList> Lines(std::vector<std::pair<int32_t, int32_t>> pairs)
        {
            Ref<MallScreen::LineList> lines = New<MallScreen::LineList>();
            for (const auto& [id, count] : pairs)
                lines->Add(New<game::IdValuePair>(id, count));
            return lines;
        }

        std::optional<StartedRoutines> started;  // after the engine's set-up
        std::unique_ptr<loopback::LoopbackGameServer> server;
        std::vector<loopback::Frame> frames;
        Ref<MallScreenCtrl> ctrl;
        Ref<MallScreen> screen;
        Ref<game::LinkTextSource> link;
        Ref<game::NoticeService> notices;
        static inline Ref<game::GameRoot> root;
        static inline Ref<game::SocketClient> client;
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::SocketClient::MessageHandler> router;
    };

    TEST_F(MallScreenTest, ThePasswordIsSentUnloggedAndItsAnswerShowsThePersonalTabWearingTheWornParts)
    {
        Serve();
        EXPECT_TRUE(ctrl->passwordPanel->get_activeSelf());
        // The capture starts before the send and is read after the answer, so it covers the
        // logging of both directions.
        GameLogCapture logs;
        ctrl->passwordInput->set_text(S("s3cret-pass"));
        screen->SendPassword();
        const loopback::Frame& sent = LastFrame(1);
        EXPECT_EQ(sent.msgId, 80001);
        EXPECT_EQ(sent.userId, kMe);
        EXPECT_EQ(sent.body, R"({"password":"s3cret-pass"})");
        EXPECT_EQ(Utf8(ctrl->passwordInput->get_text()), "");

        // The tab changes when the answer has been pumped through the message router, not when the
        // password is sent.
        ASSERT_TRUE(Pump([&] { return screen->get_Tab() == 1; }));
        EXPECT_FALSE(ctrl->passwordPanel->get_activeSelf());
        EXPECT_TRUE(ctrl->tabToggles->at(1)->get_isOn());
        // These are the marks from the mall data. The player record would have given 5, 1, 6, -1.
        EXPECT_EQ(Values(screen->tryOn), (std::vector<int32_t>{ 2, 3, 1, 2 }));
        // The figure is built from the try-on slots, at the avatar parent, for the own kind.
        EXPECT_EQ(screen->avatarParams->partId1, 2);
        EXPECT_EQ(screen->avatarParams->partId2, 3);
        EXPECT_EQ(screen->avatarParams->partId3, 1);
        EXPECT_EQ(screen->avatarParams->parent.Get(), ctrl->avatarParent.Get());
        EXPECT_EQ(screen->avatarParams->scaleY, 180.0f);
        // A style in slot 4 shows the accessory at index style - 1. Style 2 therefore shows index
        // 1 and hides index 0.
        EXPECT_FALSE(Accessory(0)->get_activeSelf());
        EXPECT_TRUE(Accessory(1)->get_activeSelf());
        for (const std::string& line : logs.Messages())
            EXPECT_EQ(line.find("s3cret"), std::string::npos) << line;
    }

    // Members at their defaults are left out of a body.
    TEST_F(MallScreenTest, OrdersTransfersAndWearCarryTheirBodies)
    {
        Serve();
        // Fed directly, the data causes no request, so the first frame the server sees is the
        // order.
        Feed();
        GameLogCapture logs;
        ctrl->buyDialog->SetActive(true);
        ctrl->giftInput->set_text(S("777"));
        // Parts 1, 6 and 1 again fill the cart just to show that it is emptied; the order's lines
        // are the ones passed to SendOrder.
        screen->AddToCart(Shop(1));
        screen->AddToCart(Shop(6));
        screen->AddToCart(Shop(1));
        // Makes the try-on differ from the worn marks. The body must carry the try-on, 4/3/1/2,
        // while the log line names the worn 2/3/1/2.
        screen->tryOn->at(0) = 4;
        // Mode 2 is the cart order. It adds fromCart and the try-on slots to the body, and sending
        // it empties the cart and the gift input and closes the buy dialog.
        screen->SendOrder(2, Lines({ { 1, 2 }, { 6, 1 } }), kMe);
        const loopback::Frame& cartOrder = LastFrame(1);
        EXPECT_EQ(cartOrder.msgId, 80004);
        EXPECT_EQ(cartOrder.body, R"({"lines":[{"Id":1,"Value":2},{"Id":6,"Value":1}],"userId":321,"fromCart":true,"tryOn":[4,3,1,2]})");
        EXPECT_EQ(screen->cart->get_Count(), 0);
        EXPECT_EQ(Utf8(ctrl->giftInput->get_text()), "");
        EXPECT_FALSE(ctrl->buyDialog->get_activeSelf());
        EXPECT_TRUE(logs.Contains("Mall cart order, worn 2/3/1/2"));

        // In mode 0 fromCart is false and there are no try-on slots, so both members are missing
        // from the body.
        screen->SendOrder(0, Lines({ { 3, 1 } }), 777);
        EXPECT_EQ(LastFrame(2).body, R"({"lines":[{"Id":3,"Value":1}],"userId":777})");

        // The amount goes out with its sign as given. The limits on amounts are checked in the
        // click handlers, not here.
        MallScreen::SendTransfer(49999, kMe);
        EXPECT_EQ(LastFrame(3).msgId, 80002);
        EXPECT_EQ(frames.back().body, R"({"amount":49999,"userId":321})");
        MallScreen::SendTransfer(-20, kMe);
        EXPECT_EQ(LastFrame(4).body, R"({"amount":-20,"userId":321})");

        Ref<Array<int32_t>> slots = Array<int32_t>::New(4);
        // A slot of -1 is sent like any other value: it takes the part off.
        slots->at(0) = -1;
        slots->at(1) = 3;
        slots->at(2) = 1;
        slots->at(3) = 2;
        MallScreen::SendWear(slots);
        EXPECT_EQ(LastFrame(5).msgId, 80006);
        EXPECT_EQ(frames.back().body, R"({"slots":[-1,3,1,2]})");
    }

    TEST_F(MallScreenTest, MessageBoxAnswersSendWhatTheBoxCarriesAndOnlyWhenConfirmed)
    {
        Serve();
        Feed();
        // The first argument tells that the box was cancelled. Neither this call nor the next,
        // which has an unknown box id, sends a request.
        screen->OnMessageBoxClosed(true, BoxOf(MallScreen::kCoinGiftBox, { Box(50), Box(777) }));
        screen->OnMessageBoxClosed(false, BoxOf("another box", { Box(50), Box(777) }));
        screen->OnMessageBoxClosed(false, BoxOf(MallScreen::kCoinGiftBox, { Box(50), Box(777) }));
        const loopback::Frame& gift = LastFrame(1);
        EXPECT_EQ(gift.msgId, 80002);
        EXPECT_EQ(gift.body, R"({"amount":50,"userId":777})");

        // The use box carries a finished head and request, which are sent as they are. Sending
        // also closes the use dialog.
        Ref<game::Req80005> use = New<game::Req80005>();
        use->lines = Lines({ { 4, 1 } });
        ctrl->useDialog->SetActive(true);
        screen->OnMessageBoxClosed(false, BoxOf(MallScreen::kUseBox, { New<game::MsgHead>(80005), use }));
        EXPECT_EQ(LastFrame(2).msgId, 80005);
        EXPECT_EQ(frames.back().body, R"({"lines":[{"Id":4,"Value":1}]})");
        EXPECT_FALSE(ctrl->useDialog->get_activeSelf());

        // The null in the first place is accepted. Mode 1 is a purchase for oneself, so the body
        // has no fromCart, and the receiver comes from the last argument.
        screen->OnMessageBoxClosed(false, BoxOf(MallScreen::kOrderBox, { nullptr, Box(1), Lines({ { 2, 3 } }), Box(kMe) }));
        EXPECT_EQ(LastFrame(3).body, R"({"lines":[{"Id":2,"Value":3}],"userId":321})");

        // The arguments are unboxed by their exact type: the text "50" is not parsed as a number
        // but raises. The same holds for a text in the place of the lines.
        EXPECT_TRUE(Raises<System::InvalidCastException>(
            [&] { screen->OnMessageBoxClosed(false, BoxOf(MallScreen::kCoinGiftBox, { S("50"), Box(777) })); }));
        EXPECT_TRUE(Raises<System::InvalidCastException>(
            [&] { screen->OnMessageBoxClosed(false, BoxOf(MallScreen::kOrderBox, { nullptr, Box(1), S("lines"), Box(kMe) })); }));
    }

    TEST_F(MallScreenTest, TheCartKeepsOnePartPerKindAndSlotAndCountsQuantities)
    {
        Feed();
        Ref<RecordListItem> hairA = Shop(1);
        screen->AddToCart(hairA);
        // Adding the same part again raises its quantity instead of making a second entry, so the
        // cart shows one id and a count of 2.
        screen->AddToCart(hairA);
        EXPECT_EQ(CartIds(), (std::vector<int32_t>{ 1 }));
        EXPECT_EQ(screen->GetCartCount(), 2);
        EXPECT_TRUE(ctrl->cartBadge->get_activeSelf());
        EXPECT_NE(screen->cart->get_Item(0).Get(), hairA.Get());  // a copy enters the cart

        screen->AddToCart(Shop(6));
        // Hair A leaves with its quantity of 2 and hair B is added at the end with 1. The order
        // becomes 6, 2 and the count is 1 + 1 = 2.
        screen->AddToCart(Shop(2));  // the same kind and slot as hair A: replaces it
        EXPECT_EQ(CartIds(), (std::vector<int32_t>{ 6, 2 }));
        EXPECT_EQ(screen->GetCartCount(), 2);
        EXPECT_EQ(screen->GetCartPrice(), 8 + 15);
        // The price is the sum of price times quantity: 8 × 1 + 15 × 3 = 53.
        screen->cart->get_Item(1)->selected = 3;
        EXPECT_EQ(screen->GetCartPrice(), 8 + 45);

        // Index 0 twice empties the cart because the second item moves up after the first removal.
        // With false the try-on is left as it is.
        screen->RemoveFromCart(screen->cart->get_Item(0), false);
        screen->RemoveFromCart(screen->cart->get_Item(0), false);
        EXPECT_EQ(screen->GetCartCount(), 0);
        EXPECT_FALSE(ctrl->cartBadge->get_activeSelf());
    }

    TEST_F(MallScreenTest, RevertingRestoresThePlayersWornStyleAndSlotFourOnlyChangesTheAccessories)
    {
        Feed();
        screen->OnDataArrived();
        Ref<RecordListItem> hair = Shop(2);
        screen->AddToCart(hair);
        screen->TryOn(hair);
        EXPECT_EQ(screen->tryOn->at(0), 4);
        // Each assembly of the figure starts one coroutine, so the difference in this count tells
        // how often it was rebuilt.
        const int rebuilt = StartedRoutines::count;
        // With true the slot is reverted. It goes back to the player record's 5, not to the 2 in
        // the mall data, and the figure is rebuilt once.
        screen->RemoveFromCart(screen->cart->get_Item(0), true);
        EXPECT_EQ(screen->tryOn->at(0), kPlayerMarks[0]);
        EXPECT_EQ(screen->avatarParams->partId1, kPlayerMarks[0]);
        EXPECT_EQ(StartedRoutines::count, rebuilt + 1);
        EXPECT_TRUE(screen->cart->get_Count() == 0);

        // Slot 4: the accessory of the style is shown; a revert to -1 hides both; no rebuild.
        Ref<RecordListItem> ring = Shop(4);
        // The ring has type 4 and style 2, so trying it on switches accessory index 1 on.
        screen->AddToCart(ring);
        const int before = StartedRoutines::count;
        screen->TryOn(ring);
        EXPECT_FALSE(Accessory(0)->get_activeSelf());
        EXPECT_TRUE(Accessory(1)->get_activeSelf());
        // The player record has -1 in this slot, so the revert leaves neither accessory shown.
        screen->RemoveFromCart(screen->cart->get_Item(0), true);
        EXPECT_EQ(screen->tryOn->at(3), -1);
        EXPECT_FALSE(Accessory(0)->get_activeSelf());
        EXPECT_FALSE(Accessory(1)->get_activeSelf());
        EXPECT_EQ(StartedRoutines::count, before);
    }

    TEST_F(MallScreenTest, WithoutTheAvatarBaseNoFigureIsAssembledAndTheAccessoriesStillFollow)
    {
        Feed();
        // Takes away the avatar base that SetUp served, so the figure has nothing to be built on.
        game::BundleManager::LoadedBundles()->Clear();
        GameLogCapture logs;
        const int before = StartedRoutines::count;
        // The slots are 1, 2, 1, 1. The last one is the accessory style, which selects index 0 and
        // doesn't depend on the avatar base.
        Ref<Array<int32_t>> slots = Array<int32_t>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            slots->at(i) = i == 1 ? 2 : 1;  // accessory style 1 in slot 4
        screen->SetTryOnSlots(slots);
        EXPECT_EQ(StartedRoutines::count, before);
        EXPECT_TRUE(Accessory(0)->get_activeSelf());
        EXPECT_FALSE(Accessory(1)->get_activeSelf());
        // The check is quiet: a build without meshes logs no missing asset.
        for (const std::string& line : logs.Messages())
            EXPECT_EQ(line.find("AssetLoader"), std::string::npos) << line;
    }

    TEST_F(MallScreenTest, EachTabOpensOnItsFirstCategory)
    {
        Feed();
        screen->ShowPersonalTab();
        // The first personal category is a panel, so the item list is hidden and the panels'
        // parent is shown.
        EXPECT_EQ(screen->category, 0);
        EXPECT_TRUE(ctrl->panels->get_activeSelf());
        EXPECT_TRUE(ctrl->panelA->get_activeSelf());
        EXPECT_FALSE(ctrl->itemList->get_gameObject()->get_activeSelf());
        // Leaves category 2 chosen, so that the 0 after the tab change proves a reset and not just
        // the starting value.
        screen->SelectCategory(2);
        screen->ShowShopTab();
        EXPECT_EQ(screen->category, 0);
        EXPECT_TRUE(ctrl->itemList->get_gameObject()->get_activeSelf());
        EXPECT_FALSE(ctrl->panels->get_activeSelf());
        // Category 0 of the shop: every part of the own kind (0), in catalogue order.
        EXPECT_EQ(ListedIds(), (std::vector<int32_t>{ 1, 2, 3, 4, 6 }));
    }

    TEST_F(MallScreenTest, ShopCategoriesMapToSlotsAndTheOwnedListSkipsUnknownIds)
    {
        Feed();
        // The shop's categories don't follow the slot numbers: category 1 lists slot 3 (tops), 2
        // lists slot 1 (hair), 3 lists slot 2 (trousers) and 4 lists slot 4. Category 5 matches no
        // slot and gives an empty list.
        struct Case
        {
            int32_t category;
            std::vector<int32_t> ids;
        };
        screen->ShowShopTab();
        // Kind 0 only: part 5 is of kind 1.
        for (const Case& c : { Case{ 0, { 1, 2, 3, 4, 6 } }, Case{ 1, { 3 } }, Case{ 2, { 1, 2 } }, Case{ 3, { 6 } }, Case{ 4, { 4 } },
                               Case{ 5, {} } })
        {
            screen->SelectCategory(c.category);
            EXPECT_EQ(ListedIds(), c.ids) << "category " << c.category;
            EXPECT_EQ(ctrl->itemList->get_SelectMode(), 0);
            EXPECT_TRUE(ctrl->itemList->get_gameObject()->get_activeSelf());
            EXPECT_FALSE(ctrl->panels->get_activeSelf());
        }

        // The mall data owns ids 3, 99, 4 and 5. Id 99 is not in the catalogue, so no item can be
        // made for it and three remain. Part 5 of the other kind is still in this array; the kind
        // filter works when the category is shown.
        Ref<Array<Ref<RecordListItem>>> owned = screen->OwnedItems();
        ASSERT_EQ(owned->get_Length(), 3);
        EXPECT_EQ(owned->at(0)->id, 3);
        EXPECT_EQ(owned->at(0)->kind, MallScreen::kOwnedKind);
        // The owned quantity from ListB, while the price below comes from the catalogue entry with
        // the same id.
        EXPECT_EQ(owned->at(0)->linkedValue, 2);
        EXPECT_EQ(owned->at(0)->value3, 20);
        EXPECT_EQ(owned->at(1)->id, 4);
        EXPECT_EQ(owned->at(2)->id, 5);
        EXPECT_EQ(screen->ShopItems()->at(0)->kind, MallScreen::kShopKind);

        screen->ShowPersonalTab();
        screen->SelectCategory(3);
        EXPECT_EQ(ListedIds(), (std::vector<int32_t>{ 3, 4 }));
        // The owned list works in select mode 1, the shop's list in mode 0.
        EXPECT_EQ(ctrl->itemList->get_SelectMode(), 1);
        EXPECT_FALSE(ctrl->emptyHint->get_activeSelf());
        // The kind is kept both in the player record and in the screen, so both are changed before
        // the category is filled again.
        api->myPlayer->AvatarKind = 1;
        screen->avatarKind = 1;
        screen->SelectCategory(3);
        EXPECT_EQ(ListedIds(), (std::vector<int32_t>{ 5 }));
        // Worn marks: kind 1's slot 2 wears style 3, part 5 has style 1.
        EXPECT_FALSE(Cast<game::ListEntry>(ctrl->itemList->items->get_Item(0))->selected);
    }

    TEST_F(MallScreenTest, WornMarksFollowTheMallDataAndTheOwnKind)
    {
        Feed();
        screen->ShowPersonalTab();
        screen->SelectCategory(3);  // parts 3 (slot 3, style 1: worn) and 4 (slot 4, style 2: worn)
        screen->RefreshWornMarks();
        // The entries are held across the notification below: the marks change in the same
        // entries, without a new list being filled.
        Ref<game::ListViewBase::EntryList> entries = ctrl->itemList->items;
        ASSERT_EQ(entries->get_Count(), 2);
        EXPECT_TRUE(Cast<game::ListEntry>(entries->get_Item(0))->selected);
        EXPECT_TRUE(Cast<game::ListEntry>(entries->get_Item(1))->selected);
        // Part 3 has style 1 in slot 3. With 5 worn there it no longer matches and loses its mark;
        // part 4 in slot 4 keeps its own.
        game::RecordScreen::get_Instance()->information->Player->Marks->at(2) = 5;
        screen->OnNotify(4);
        EXPECT_FALSE(Cast<game::ListEntry>(entries->get_Item(0))->selected);
        EXPECT_TRUE(Cast<game::ListEntry>(entries->get_Item(1))->selected);
        EXPECT_EQ(screen->tryOn->at(2), 5);  // kind 4 goes on as 1: try-on = worn
    }

    TEST_F(MallScreenTest, PersonalCategoriesShowTheirPanels)
    {
        Feed();
        screen->ShowPersonalTab();
        struct Case
        {
            int32_t category;
            // Tells which of the three panels is shown. Categories 0, 1 and 2 open A, B and C, one
            // at a time.
            bool a, b, c;
        };
        for (const Case& c : { Case{ 0, true, false, false }, Case{ 1, false, true, false }, Case{ 2, false, false, true } })
        {
            screen->SelectCategory(c.category);
            EXPECT_FALSE(ctrl->itemList->get_gameObject()->get_activeSelf());
            EXPECT_TRUE(ctrl->panels->get_activeSelf());
            EXPECT_EQ(ctrl->panelA->get_activeSelf(), c.a) << c.category;
            EXPECT_EQ(ctrl->panelB->get_activeSelf(), c.b) << c.category;
            EXPECT_EQ(ctrl->panelC->get_activeSelf(), c.c) << c.category;
        }
        // An unknown category is stored but switches no panel, so panel C stays from category 2
        // before it.
        screen->SelectCategory(7);  // nothing more than the panels shown
        EXPECT_TRUE(ctrl->panelC->get_activeSelf());
        EXPECT_EQ(screen->category, 7);

        // No owned part of the own kind: the empty hint.
        game::RecordScreen::get_Instance()->information->ListB->Clear();
        screen->SelectCategory(3);
        EXPECT_TRUE(ctrl->emptyHint->get_activeSelf());
        EXPECT_TRUE(ListedIds().empty());
    }

    TEST_F(MallScreenTest, ASecondRequestWithinTheCooldownShowsTheWaitNotice)
    {
        // The argument is the time passed since the last request. The limit is three seconds, and
        // exactly 3.0 already lets the next request through.
        EXPECT_FALSE(screen->IsCoolingDown(System::TimeSpan::FromSeconds(3.0)));
        EXPECT_FALSE(screen->IsCoolingDown(System::TimeSpan::FromSeconds(40.0)));
        EXPECT_EQ(game::NoticeService::get_ShownTexts()->get_Count(), 0);
        // The notice shows the remaining time rounded up to whole seconds: 3 - 2.5 = 0.5 gives 1,
        // and 3 - 0.2 = 2.8 gives 3.
        EXPECT_TRUE(screen->IsCoolingDown(System::TimeSpan::FromSeconds(2.5)));
        EXPECT_EQ(LastNotice(), std::string(MallScreen::kWaitPrefix) + "1" + MallScreen::kWaitSuffix);
        EXPECT_TRUE(screen->IsCoolingDown(System::TimeSpan::FromSeconds(0.2)));
        EXPECT_EQ(LastNotice(), std::string(MallScreen::kWaitPrefix) + "3" + MallScreen::kWaitSuffix);
    }

    TEST_F(MallScreenTest, TheLinkTextOpensTheShopAndDestroyUnregistersEverything)
    {
        Feed();
        screen->ShowPersonalTab();
        // A link with another name is ignored, so the personal tab stays open.
        link->Raise(S("other_1"));
        EXPECT_EQ(screen->get_Tab(), 1);
        link->Raise(S("shop_2"));
        EXPECT_EQ(screen->get_Tab(), 0);
        EXPECT_EQ(ctrl->categoryList->items->get_Count(), 5);

        // Kept in a local because OnDestroy clears the instance. The old object is needed to show
        // that its callback is gone too.
        Ref<game::RecordScreen> data = game::RecordScreen::get_Instance();
        screen->OnDestroy();
        EXPECT_EQ(game::RecordScreen::get_Instance().Get(), nullptr);
        EXPECT_EQ(data->InfoCallback.Get(), nullptr);
        // Sets tab 1 directly, so a link still listened to would show as a change to 0.
        screen->ShowPersonalTab();
        link->Raise(S("shop_2"));
        EXPECT_EQ(screen->get_Tab(), 1);
        // The last two calls have no assertion: they must run without raising although the screen
        // no longer listens.
        data->HandleMessage(New<game::MsgHead>(80006), S(R"({"code":0})"));  // no handler left
        game::UiShared::OnViewChanged(2);
    }

    TEST_F(MallScreenTest, TheViewNotificationHidesAndShowsTheFigureWhileTheScreenLives)
    {
        constexpr const char* kSetEnabled = "MorvaEngine.Renderer::set_enabled(System.Boolean)";
        // Makes an object with one renderer of the given type; the type's name then appears in the
        // recorded call and tells which figure was switched.
        auto Figure = [&](const char* name, const QuoraxClass* rendererType) {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            Engine().AddComponent(go, rendererType);
            return go;
        };
        // Sends a view code and returns the arguments of the renderer call it caused, or an empty
        // text when there was none. Comparing counts keeps an earlier call from being taken for a
        // new one.
        auto Shown = [&](int32_t code) -> std::string {
            const size_t before = fake_engine::Recorder().Count(kSetEnabled);
            game::UiShared::OnViewChanged(code);
            return fake_engine::Recorder().Count(kSetEnabled) == before ? "" : fake_engine::Recorder().Last(kSetEnabled)->args;
        };
        // Both places a figure can come from are emptied first, so the first check starts with
        // nothing to switch.
        screen->avatarParams->avatar = nullptr;
        screen->modelHolder->seatObject = nullptr;
        EXPECT_EQ(Shown(2), "");  // no figure yet
        screen->avatarParams->avatar = Figure("figure", ClassOf<MorvaEngine::SkinnedMeshRenderer>());
        // Code 2 hides and code 3 shows; the other codes tried below leave the renderer alone.
        EXPECT_EQ(Shown(2), "<SkinnedMeshRenderer>, false");
        EXPECT_EQ(Shown(3), "<SkinnedMeshRenderer>, true");
        for (int32_t other : { 0, 1, 4 })
            EXPECT_EQ(Shown(other), "") << other;
        // A model in the holder is the one shown and hidden; one without a renderer: nothing.
        screen->modelHolder->seatObject = Figure("model", ClassOf<MorvaEngine::SpriteRenderer>());
        EXPECT_EQ(Shown(2), "<SpriteRenderer>, false");
        // The avatar from above is still set, yet nothing is switched: an object in the holder
        // takes its place even when it has no renderer.
        screen->modelHolder->seatObject = Engine().CreateGameObject("bare");
        EXPECT_EQ(Shown(3), "");
        // Empties the holder so the avatar would be switched again. The missing call then shows
        // that the screen stopped listening.
        screen->modelHolder->seatObject = nullptr;
        screen->OnDestroy();
        EXPECT_EQ(Shown(2), "");  // no longer listening
    }

    TEST_F(MallScreenTest, AScreenWithoutItsControllerRaisesTheNullReferenceError)
    {
        Ref<MallScreen> lone = AddScript<MallScreen>("Lone");
        // Asking for the controller gives null without raising; the error comes when something is
        // read through it.
        EXPECT_EQ(lone->get_Ctrl().Get(), nullptr);
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { lone->get_ItemList(); }));
        EXPECT_EQ(screen->get_Ctrl().Get(), ctrl.Get());
        EXPECT_EQ(ctrl->get_gameObject()->GetComponent<MallScreen>().Get(), screen.Get());
    }
}

namespace
{
    // The test's time in ticks. It stands outside the fixture because the clock is installed as a
    // plain function, which has no object to read from.
    int64_t s_Ticks = 0;
    int64_t TestClock() { return s_Ticks; }

    // The clicks and the item display, by the item's first parameter; the clock is the test's.
    class MallClickTest : public MallScreenTest
    {
    protected:
        void SetUp() override
        {
            MallScreenTest::SetUp();
            // The time stands still unless a test calls Later, so the cooldowns don't depend on
            // how fast the test runs.
            s_Ticks = System::DateTime(2026, 3, 1, 12, 0, 0).get_Ticks();
            System::DateTime::SetClock(&TestClock);
            // The bridge is a singleton, and a countdown left by an earlier test would block the
            // first password click here.
            game::PlatformBridge::get_Instance()->joinCooldown = 0;
            // The use dialog puts the selected part into these holders. The base fixture leaves
            // the array out.
            ctrl->holders = Array<Ref<game::ParamNode>>::New(1);
            ctrl->holders->at(0) = AddScript<game::ParamNode>("Holder");
        }
        void TearDown() override
        {
            // The clock is put back first, so the rest of the tear-down and the next test run on
            // the normal one.
            System::DateTime::SetClock(nullptr);
            MallScreenTest::TearDown();
        }
        // A second is 10,000,000 ticks, so 2.9 seconds add 29,000,000. Fractions of a tick are cut
        // off.
        void Later(double seconds) { s_Ticks += (int64_t)(seconds * 10000000.0); }

        // A clicked item with its name (and argument) and the data it shows.
        Ref<game::UiItem> Item(const char* name, Ref<System::Object> data = nullptr, const char* argument = nullptr)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name);
            // The first parameter is the name by which the screen picks the action or the text.
            // The second exists just when an argument is given.
            item->parameters = Array<Ref<System::String>>::New(argument != nullptr ? 2 : 1);
            item->parameters->at(0) = S(name);
            if (argument != nullptr)
                item->parameters->at(1) = S(argument);
            // Holder and label sit on the item's own object. The holder carries the data that a
            // click or display reads, and the label receives the text.
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->SetRootValue(data);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            return item;
        }
        void Click(const char* name, Ref<System::Object> data = nullptr, const char* argument = nullptr)
        {
            screen->OnClick(Item(name, data, argument), nullptr);
        }
        // Lets the screen fill a new item and returns its label, which stays empty when the screen
        // sets nothing for that name.
        std::string Shown(const char* name, Ref<System::Object> data = nullptr)
        {
            Ref<game::UiItem> item = Item(name, data);
            screen->UpdateItem(item);
            return Utf8(item->label->get_text());
        }
        Ref<game::MessageBoxArgs> LastBox()
        {
            // Goes through the panels from the newest back and skips those whose payload is not a
            // message box; null when there is none.
            Ref<game::PanelRegistry::RecordList> panels = game::PanelRegistry::GetPanels();
            for (int32_t i = panels->get_Count() - 1; i >= 0; --i)
                if (Ref<game::MessageBoxArgs> box = As<game::MessageBoxArgs>(panels->get_Item(i)->Payload); box.Get() != nullptr)
                    return box;
            return nullptr;
        }
        size_t Notices() { return (size_t)game::NoticeService::get_ShownTexts()->get_Count(); }
    };

    TEST_F(MallClickTest, ConfirmedClicksSendTheirRequestsAndASecondWithinThreeSecondsOnlyWaits)
    {
        Serve();
        Feed();
        // The cart purchase: one line per cart item in cart order, the own id, the try-on slots.
        Click("btnPart", Shop(6));
        // The second click on part 1 raises its quantity, so the cart holds 6 once and 1 twice.
        Click("btnPart", Shop(1));
        Click("btnPart", Shop(1));
        Click("btnPart", Shop(5));  // another kind: not added
        Click("btnCart");
        EXPECT_EQ(screen->mode, 2);
        EXPECT_EQ(ctrl->dialogList->items->get_Count(), 2);
        Click("btnPay");
        EXPECT_EQ(LastFrame(1).body, R"({"lines":[{"Id":6,"Value":1},{"Id":1,"Value":2}],"userId":321,"fromCart":true,"tryOn":[2,3,1,2]})");

        // 0.1 seconds are left, which the notice rounds up to 1.
        Later(2.9);
        Click("btnBank", nullptr, "1");
        EXPECT_EQ(LastNotice(), std::string(MallScreen::kWaitPrefix) + "1" + MallScreen::kWaitSuffix);
        // Brings the time since the purchase to exactly 3 seconds. The refused click did not start
        // the wait again, or this transfer would be refused too.
        Later(0.1);
        ctrl->bankAmountInput->set_text(S("49999"));
        // Argument 2 turns the amount negative, so the typed 49999 is sent as -49999.
        Click("btnBank", nullptr, "2");
        EXPECT_EQ(LastFrame(2).body, R"({"amount":-49999,"userId":321})");

        // A gift of one part to the receiver.
        Later(3);
        // Opening the dialog doesn't start the wait, as btnSendGift below sends with no time in
        // between.
        Click("btnGift", Shop(3));
        EXPECT_EQ(screen->mode, 0);
        EXPECT_TRUE(ctrl->giftGroup->get_activeSelf());
        EXPECT_FALSE(ctrl->selfGroup->get_activeSelf());
        // Rules out a low level as a reason for the gift not being sent.
        api->myPlayer->Experience = 1000000;
        ctrl->giftInput->set_text(S("777"));
        Click("btnSendGift");
        EXPECT_EQ(LastFrame(3).body, R"({"lines":[{"Id":3,"Value":1}],"userId":777})");

        // Use: one line of the selected part; wear: the worn slot goes to -1.
        Ref<Array<Ref<RecordListItem>>> owned = screen->OwnedItems();
        // Use and wear go out right after the gift with no Later between them, so these clicks are
        // not held back by the three seconds.
        Click("btnUseOpen", owned->at(0));
        EXPECT_EQ(screen->selected.Get(), owned->at(0).Get());
        EXPECT_EQ(ctrl->holders->at(0)->GetValue().Get(), owned->at(0).Get());
        EXPECT_TRUE(ctrl->useDialog->get_activeSelf());
        Click("btnUsePlus", owned->at(0));
        Click("btnUsePlus", owned->at(0));  // owned twice: stops at 2
        EXPECT_EQ(owned->at(0)->selected, 2);
        Click("btnUse");
        EXPECT_EQ(LastFrame(4).msgId, 80005);
        EXPECT_EQ(frames.back().body, R"({"lines":[{"Id":3,"Value":2}]})");
        // Wearing a part that is already worn takes it off. The other slots are sent as the mall
        // data has them: 2, 3, 1, 2 becomes 2, 3, -1, 2.
        Click("btnWear", owned->at(0));  // slot 3 wears style 1 already
        EXPECT_EQ(LastFrame(5).body, R"({"slots":[2,3,-1,2]})");
        Click("btnWear", owned->at(2));  // part 5 is of the other kind: a box, nothing sent
        EXPECT_EQ(Utf8(LastBox()->boxId), MallScreen::kOtherKindBox);

        // The password change: old and new, the three inputs emptied.
        Later(3);
        ctrl->oldPasswordInput->set_text(S("old-pass"));
        ctrl->newPasswordInput->set_text(S("new-pass"));
        ctrl->confirmPasswordInput->set_text(S("new-pass"));
        Click("btnPassNew");
        const loopback::Frame& change = LastFrame(6);
        EXPECT_EQ(change.msgId, 80003);
        EXPECT_EQ(change.body, R"({"oldPassword":"old-pass","newPassword":"new-pass"})");
        EXPECT_EQ(Utf8(ctrl->oldPasswordInput->get_text()) + Utf8(ctrl->newPasswordInput->get_text()) +
                      Utf8(ctrl->confirmPasswordInput->get_text()),
                  "");
        // Six frames in all: the refused transfer and the part of the other kind sent nothing.
        EXPECT_EQ(server->Frames().size(), 6u);
    }

    TEST_F(MallClickTest, ThePasswordClickWaitsForTheResendCountdownAndConnectsFirst)
    {
        Serve(true);
        // Drops the connection that Serve has just made, so the password click has to connect by
        // itself.
        client->Close(false);
        Drain();
        // With an empty input the click shows a notice and starts no countdown, since the next
        // click goes through at once.
        Click("btnPassword");
        EXPECT_EQ(LastNotice(), MallScreen::kNoticeNoPassword);
        ctrl->passwordInput->set_text(S("pw"));
        Click("btnPassword");
        EXPECT_EQ(game::PlatformBridge::get_Instance()->joinCooldown, 3);
        // Sent once the new connection's session is accepted, and answered.
        ASSERT_TRUE(Pump([&] { return screen->get_Tab() == 1; }));
        // The session's opening also sends frames, so the password's are picked out by message id.
        // Exactly one is expected, although the click came before the connection was ready.
        std::vector<std::string> passwords;
        for (const loopback::Frame& frame : server->Frames())
            if (frame.msgId == 80001)
                passwords.push_back(frame.body);
        EXPECT_EQ(passwords, (std::vector<std::string>{ R"({"password":"pw"})" }));
        // Nothing has counted down yet, so the next click is refused with the full 3 seconds and
        // the number of frames stays the same.
        const size_t sent = server->Frames().size();
        ctrl->passwordInput->set_text(S("pw"));
        Click("btnPassword");
        EXPECT_EQ(LastNotice(), std::string(MallScreen::kResendPrefix) + "3" + MallScreen::kResendSuffix);
        EXPECT_EQ(server->Frames().size(), sent);
    }

    TEST_F(MallClickTest, ThePasswordMayBeSentAgainOnceTheWatchRanTheCountdownOut)
    {
        Serve(true);
        ctrl->passwordInput->set_text(S("pw"));
        Click("btnPassword");
        Ref<game::PlatformBridge> bridge = game::PlatformBridge::get_Instance();
        ASSERT_EQ(bridge->joinCooldown, 3);
        ASSERT_TRUE(Pump([&] { return screen->get_Tab() == 1; }));
        // The clicks are refused at 3, 2 and 1, each with one notice. A refused click leaves the
        // countdown alone; CheckConnection then takes one off.
        for (int32_t left = 2; left >= 0; --left)
        {
            const size_t notices = Notices();
            ctrl->passwordInput->set_text(S("pw"));
            Click("btnPassword");
            EXPECT_EQ(Notices(), notices + 1);
            bridge->CheckConnection();
            EXPECT_EQ(bridge->joinCooldown, left);
        }
        bridge->CheckConnection();
        EXPECT_EQ(bridge->joinCooldown, 0);  // never below 0
        const size_t sent = server->Frames().size();
        ctrl->passwordInput->set_text(S("pw"));
        Click("btnPassword");
        // A new countdown of 3 shows that the click was accepted and not refused again.
        EXPECT_EQ(bridge->joinCooldown, 3);
        // The connection's own frames (its session start) may come first: the password's is
        // among the new ones.
        EXPECT_TRUE(Pump([&] {
            // The search starts at the number of frames before the click, so the first password's
            // frame can't satisfy it.
            const auto frames = server->Frames();
            for (size_t i = sent; i < frames.size(); ++i)
                if (frames[i].msgId == 80001)
                    return true;
            return false;
        }));
    }

    TEST_F(MallClickTest, QuantitiesStopAt255AndTransfersAndGiftsCheckTheirInputs)
    {
        Feed();
        Ref<RecordListItem> part = Shop(1);
        // One below the limit: the first click reaches 255, the second leaves it there and shows a
        // notice instead.
        part->selected = 254;
        Click("btnPlus", part);
        EXPECT_EQ(part->selected, 255);
        const size_t before = Notices();
        Click("btnPlus", part);
        EXPECT_EQ(part->selected, 255);
        EXPECT_EQ(Notices(), before + 1);
        Click("btnMinus", part);
        EXPECT_EQ(part->selected, 254);
        // The quantity of a use stops at 1 on the way down.
        part->selected = 1;
        Click("btnUseMinus", part);
        EXPECT_EQ(part->selected, 1);

        struct Case
        {
            // The typed text and the notice it must give. 50000 is just above the 49999 that
            // another test sends, 0 is too low and "ten" is not a number.
            const char* amount;
            const char* notice;
        };
        for (const Case& c : { Case{ "50000", MallScreen::kNoticeAmountHigh }, Case{ "0", MallScreen::kNoticeAmountLow },
                               Case{ "ten", MallScreen::kNoticeBadAmount } })
        {
            // Without the pause the second case would show the wait notice instead of its own.
            Later(3);
            ctrl->bankAmountInput->set_text(S(c.amount));
            Click("btnBank", nullptr, "1");
            EXPECT_EQ(LastNotice(), c.notice) << c.amount;
        }

        // Coin gifts: below 10 the minimum box; level 5 or below a notice; else the net amount.
        ctrl->receiverInput->set_text(S("777"));
        ctrl->giftAmountInput->set_text(S("9"));
        Later(3);
        Click("btnCoinGift");
        EXPECT_EQ(Utf8(LastBox()->boxId), MallScreen::kMinimumBox);
        ctrl->giftAmountInput->set_text(S("10"));
        // No experience means a level below the one required, so the amount of 10, now high
        // enough, still opens no gift box.
        api->myPlayer->Experience = 0;
        Later(3);
        Click("btnCoinGift");
        EXPECT_EQ(LastNotice(), MallScreen::kNoticeCoinLevel);
        for (int32_t level : { 6, 14, 15 })
        {
            int32_t experience = 0;
            // Finds, in steps of ten, an experience that reaches the wanted level, so the test
            // needs no numbers from the level table.
            while (game::LevelTable::GetLevel(experience) < level)
                experience += 10;
            api->myPlayer->Experience = experience;
            Later(3);
            Click("btnCoinGift");
            Ref<game::MessageBoxArgs> box = LastBox();
            ASSERT_NE(box.Get(), nullptr);
            EXPECT_EQ(Utf8(box->boxId), MallScreen::kCoinGiftBox);
            EXPECT_EQ(box->mode, 2);
            // The text is built from the screen's own pattern: 10 is the amount given and 9 what
            // arrives, the same at levels 6, 14 and 15.
            std::string expected = MallScreen::kCoinGiftPattern;
            expected.replace(expected.find("{0}"), 3, "10");
            expected.replace(expected.find("{1}"), 3, "9");
            EXPECT_EQ(Utf8(box->text), expected) << level;
            // The box carries the full 10, not the net 9, and this is the amount sent on
            // confirmation.
            EXPECT_EQ(Unbox<int32_t>(box->arguments->at(0)), 10);
            EXPECT_EQ(Unbox<int32_t>(box->arguments->at(1)), 777);
        }
        // The level and the amount are good by now, so receiver 0 is the one thing that can be
        // refused.
        ctrl->receiverInput->set_text(S("0"));
        Later(3);
        Click("btnCoinGift");
        EXPECT_EQ(LastNotice(), MallScreen::kNoticeGiftBad);
    }

    TEST_F(MallClickTest, APasswordChangeWithOldEqualToNewIsRefusedBeforeTheConfirmation)
    {
        struct Case
        {
            // Old, new and confirmation text, then the expected notice. In a/a/b the confirmation
            // is wrong too, but the equal passwords are reported first. In a/b/a the confirmation
            // equals the old password, which gives the same notice.
            const char *oldText, *newText, *confirm, *notice;
        };
        for (const Case& c : { Case{ "a", "a", "b", MallScreen::kNoticePasswordSame }, Case{ "a", "b", "a", MallScreen::kNoticePasswordSame },
                               Case{ "a", "b", "c", MallScreen::kNoticePasswordMismatch },
                               Case{ "a", "", "b", MallScreen::kNoticePasswordEmpty } })
        {
            Later(3);
            ctrl->oldPasswordInput->set_text(S(c.oldText));
            ctrl->newPasswordInput->set_text(S(c.newText));
            ctrl->confirmPasswordInput->set_text(S(c.confirm));
            Click("btnPassNew");
            EXPECT_EQ(LastNotice(), c.notice) << c.oldText << c.newText << c.confirm;
        }
    }

    TEST_F(MallClickTest, CartDialogRemovalRevertsAndTheCategoryClickReadsAnInteger)
    {
        Feed();
        Click("btnCart");
        EXPECT_EQ(LastNotice(), MallScreen::kNoticeCartEmpty);
        // The click both adds the hair to the cart and tries it on, so the removal below has a
        // slot to revert.
        Click("btnPart", Shop(2));
        Click("btnCart");
        // Removing the last item reverts the slot to the player record's 5 and closes the dialog,
        // as the cart is empty.
        Click("btnRemove", screen->cart->get_Item(0));
        EXPECT_EQ(screen->cart->get_Count(), 0);
        EXPECT_EQ(screen->tryOn->at(0), kPlayerMarks[0]);
        EXPECT_FALSE(ctrl->buyDialog->get_activeSelf());
        Click("btnPart", Shop(2));
        // The reset empties the cart too, but sets all slots to the worn marks of the mall data,
        // 2, 3, 1, 2.
        Click("btnReset");
        EXPECT_EQ(screen->cart->get_Count(), 0);
        EXPECT_EQ(Values(screen->tryOn), (std::vector<int32_t>{ 2, 3, 1, 2 }));

        Click("btnShop");
        Click("btnCategory", Box(2));
        EXPECT_EQ(ListedIds(), (std::vector<int32_t>{ 1, 2 }));
        // The category must be a boxed integer. A text is not converted but raises.
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { Click("btnCategory", S("2")); }));
        // A name the screen doesn't know is ignored without an error, and its data is not looked
        // at.
        Click("unknown", Box(4));
        Click("btnTab");
        EXPECT_EQ(screen->get_Tab(), 1);
    }

    TEST_F(MallClickTest, DisplayFollowsQuantityModeAndCart)
    {
        Feed();
        Ref<RecordListItem> part = Shop(3);
        EXPECT_EQ(Shown("partPrice", part), "20");
        // The price shown is price times quantity, 20 × 3 = 60. A quantity of 0 is displayed as 1.
        part->selected = 3;
        EXPECT_EQ(Shown("partPrice", part), "60");
        part->selected = 0;
        EXPECT_EQ(Shown("quantity", part), "1");
        EXPECT_EQ(Shown("partName", part), "Top");

        Click("btnBuy", Shop(6));
        // In a single purchase the dialog's price follows the current part: 8 × 4 = 32.
        screen->current->selected = 4;
        EXPECT_EQ(Shown("dialogPrice"), "32");
        EXPECT_EQ(Shown("dialogTitle"), MallScreen::kDialogTitles[1]);
        Click("btnPart", Shop(6));
        Click("btnPart", Shop(6));
        Click("btnPart", Shop(3));
        Click("btnCart");
        // Opened from the cart, the same label shows the cart's total: 8 × 2 + 20 × 1 = 36. The
        // badge counts quantities, 2 + 1 = 3, not entries.
        EXPECT_EQ(Shown("dialogPrice"), "36");
        EXPECT_EQ(Shown("cartCount"), "3");
        EXPECT_TRUE(ctrl->cartBadge->get_activeSelf());
        EXPECT_EQ(Shown("coins"), "900");
        EXPECT_EQ(Shown("bankAmount"), "50");
        screen->ShowPersonalTab();
        EXPECT_EQ(Shown("categoryTitle", Box(3)), MallScreen::kPersonalTitles[3]);
        EXPECT_EQ(Shown("categoryTitle", Box(4)), "");  // nothing set
        EXPECT_EQ(Shown("ownedQuantity", screen->OwnedItems()->at(0)), std::string(MallScreen::kOwnedPrefix) + "2");
    }

    TEST_F(MallClickTest, ThePanelsClicksItemDisplaysAndBoxAnswersReachTheScreen)
    {
        Serve();
        Feed();
        screen->ShowShopTab();
        // A click through the panel's hook: the tab switch.
        screen->ClickHookA(Item("btnTab"), nullptr);
        EXPECT_EQ(screen->get_Tab(), 1);
        // An item display through the item hook: the mall data's coins and bank amount.
        Ref<game::UiItem> coins = Item("coins");
        screen->OnItem(coins);
        EXPECT_EQ(Utf8(coins->label->get_text()), "900");
        // A list's template (no data yet) shows no category and raises nothing.
        EXPECT_EQ(Shown("categoryTitle"), "");
        // A list's binder fills its items as it binds them.
        Ref<game::UiItem> price = Item("partPrice", Shop(3));
        // The screen must have set the binder by now. It is called here as the list would call it
        // for an item.
        ASSERT_NE(ctrl->itemList->itemBinder.Get(), nullptr);
        ctrl->itemList->itemBinder->Invoke(price);
        EXPECT_EQ(Utf8(price->label->get_text()), "20");
        // A box's answer: button 0 confirms and sends, another button sends nothing.
        screen->OnNumberedClick(1, BoxOf(MallScreen::kCoinGiftBox, { Box(60), Box(778) }));
        screen->OnNumberedClick(0, BoxOf(MallScreen::kCoinGiftBox, { Box(50), Box(777) }));
        const loopback::Frame& gift = LastFrame(1);
        EXPECT_EQ(gift.msgId, 80002);
        EXPECT_EQ(gift.body, R"({"amount":50,"userId":777})");
        EXPECT_EQ(server->Frames().size(), 1u);
    }

    TEST_F(MallClickTest, TheRepeatingCallShowsAPurchasesNewCoinsWhichComeWithoutACallback)
    {
        Ref<game::UiItem> coins = Item("coins");
        // The item is placed below the controller, so the repeating call finds it among the
        // screen's items.
        coins->get_transform()->SetParent(ctrl->get_transform());
        // Before the password's answer the mall data's amounts are not shown (and raise nothing).
        screen->OnRepeat();
        EXPECT_EQ(Utf8(coins->label->get_text()), "");
        Feed();
        screen->OnRepeat();
        EXPECT_EQ(Utf8(coins->label->get_text()), "900");
        // The purchase's answer brings a new player block with 880 coins. The label still shows
        // the old amount until the next repeat reads the data again.
        game::RecordScreen::get_Instance()->HandleMessage(
            New<game::MsgHead>(80004), S(R"({"Status":3,"Name":"Top","Amount":1,"Items":[],"Info":{"Player":{"Marks":[2,3,1,2],"Coins":880,"ValueA":50}}})"));
        screen->OnRepeat();
        EXPECT_EQ(Utf8(coins->label->get_text()), "880");
    }

    TEST_F(MallClickTest, IconNamesCoverEachTypesStylesAndNothingOutside)
    {
        struct Case
        {
            // The tens of the type are the avatar kind and the units the slot, so 11 is hair of
            // kind 1. Styles count from 1 and each type has its own last one: hair ends at 5 for
            // kind 0 and at 8 for kind 1.
            int32_t type, style;
            const char* name;
        };
        // Types 4 and 14 share the accessory names, which are made from the style number. An
        // unknown type, or a style past either end, gives an empty name and no error.
        for (const Case& c : { Case{ 1, 1, "hair_a_short" }, Case{ 1, 5, "hair_a_tail" }, Case{ 1, 6, "" }, Case{ 2, 3, "trousers_a_skirt" },
                               Case{ 2, 4, "" }, Case{ 3, 6, "top_a_coat" }, Case{ 3, 0, "" }, Case{ 11, 8, "hair_b_afro" },
                               Case{ 11, 9, "" }, Case{ 12, 6, "trousers_b_pleat" }, Case{ 13, 4, "top_b_tank" }, Case{ 13, 5, "" },
                               Case{ 4, 2, "accessory_2_icon" }, Case{ 14, 1, "accessory_1_icon" }, Case{ 5, 1, "" }, Case{ 21, 1, "" },
                               Case{ 0, 1, "" }, Case{ -1, 1, "" } })
            EXPECT_EQ(Utf8(screen->GetIconName(c.type, c.style)), c.name) << c.type << "/" << c.style;
    }
}

}  // namespace mall_screen_tests
