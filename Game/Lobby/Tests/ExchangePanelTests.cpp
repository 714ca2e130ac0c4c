// The exchange panel: goods pages (count to pages, the page a reply fills, the cache, the
// picture base key in test mode, the pictures of an item, the periodic count), the order
// form's checks and quantity edits, order results and the balances they change, record
// pages counted from the newest, and a whole goods page and order against the HTTP test
// server's gate with its pictures served as PNG files.
#include "Game/Tests/GameTestSupport.h"

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Game/Common/ListView.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/LobbyTexts.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/UI/ImageCarousel.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Lobby/ExchangePanel.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/SavedLogin.h"
#include "Game/Requests/PageBar.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Requests/Tests/Support/LoopbackWebHost.h"
#include "Game/Session/Pack/PackHead.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Game/Common/PanelBase.h"
#include "Game/UI/ScenePanel.h"
#include "Game/UI/SmallUiComponents.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/EventSystems/EventSystem.h"
#include "Managed/UI/Widgets/Button.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace exchange_panel_tests
{
using namespace game_test;
using fake_engine::CoroutineDriver;
using game::ExchangeView;
using httptest::GateAnswer;
namespace ex = game::lobby_texts::exchange;

namespace
{
    // Builds an exchange controller by hand, with the containers, buttons, inputs and popups its
    // view reads, and lets the controller create the view. Most tests call the view's handlers
    // directly with a made-up head and text. Tests that look at what is sent call StartHost first
    // and read the gate's record through Sent or SentSorted.
    class ExchangeTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            CoroutineDriver::Install();
            // Set before the controller wakes and cleared again in TearDown, so no test runs its
            // coroutines on a runner left by the one before.
            game::BaseFun::coroutineRunner = AddScript<game::VoiceButton>("runner");
            api = game::RequestApi::get_Instance();
            // The API object is a shared instance, so its player is swapped for a fresh one here
            // and put back in TearDown. A test that changes other state on it, such as the scene
            // name or index, has to restore that itself.
            kept = api->myPlayer;
            api->myPlayer = New<game::PlayerInfo>();
            // The four balances start at different figures, so an amount booked to the wrong one
            // shows up in the comparison. The order tests calculate from these numbers, for
            // example 500 points less a price of 40 gives 460.
            api->myPlayer->Coins = 100;
            api->myPlayer->ValueA = 10;   // bank balance
            api->myPlayer->ValueB = 500;  // points
            api->myPlayer->ValueD = 3;    // card balance
            game::NoticeService::get_ShownTexts()->Clear();
            // False means normal mode, in which the picture base is asked with key 10011. With the
            // marker set, the key is 10311.
            game::SavedLogin::markerExists = false;
            controller = AddScript<game::ExchangeController>("Exchange");
            Ref<MorvaEngine::GameObject> root = controller->get_gameObject();
            controller->goodsPageContainer = Engine().CreateGameObject("goodsPages", root);
            controller->goodsList = AddScriptTo<game::ListView>(Engine().CreateGameObject("goods", root));
            controller->recordPageContainer = Engine().CreateGameObject("recordPages", root);
            controller->recordList = AddScriptTo<game::ListView>(Engine().CreateGameObject("records", root));
            controller->pageStepButtons = Array<Ref<MorvaEngine::UI::Button>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                controller->pageStepButtons->at(i) = AddScript<MorvaEngine::UI::Button>("step");
            // Tab 0 is the goods tab, 1 the order form and 2 the records. Popup 0 is the goods
            // detail, 1 the order confirmation and 2 the record detail. The tests address them by
            // these indices.
            controller->tabRoots = Array<Ref<MorvaEngine::GameObject>>::New(3);
            controller->popups = Array<Ref<MorvaEngine::GameObject>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                controller->tabRoots->at(i) = Engine().CreateGameObject("tab", root);
                controller->popups->at(i) = Engine().CreateGameObject("popup", root);
                // Popups start closed, so one found active was opened by the view or by the test
                // itself.
                controller->popups->at(i)->SetActive(false);
            }
            // The order of the inputs is not the order of the address entries: 0 is the quantity,
            // 1 entryB, 2 entryA, 3 the order text, 4 entryC and 5 entryD. Input 0 alone carries
            // the quantity name.
            controller->orderInputs = Array<Ref<MorvaEngine::UI::InputField>>::New(6);
            for (int32_t i = 0; i < 6; ++i)
                controller->orderInputs->at(i) =
                    AddScriptTo<MorvaEngine::UI::InputField>(Engine().CreateGameObject(i == 0 ? ex::kQuantityInputName : "input", root));
            // The prefabs and the prepared clone must be in place before the view runs, because
            // showing a tab builds its page bar from them.
            PrimePageBars();
            // The engine constructs the view it attaches.
            Engine().addScriptsAsEngine = true;
            // The flag is raised around this one call. Awake attaches the view and leaves it in
            // the controller's screen field, from which the cast below takes it. Scripts the tests
            // add themselves are added with the flag down.
            controller->Awake();
            Engine().addScriptsAsEngine = false;
            view = Cast<ExchangeView>(controller->screen);
        }
        // The page bars' prefabs; every clone they make is one button with its number text.
        void PrimePageBars()
        {
            fake_engine::SpatialFakes::Get().Install();
            MorvaEngine::EventSystems::EventSystem::set_current(AddScript<MorvaEngine::EventSystems::EventSystem>("EventSystem"));
            for (Ref<Array<Ref<MorvaEngine::UI::Button>>>* arrows : { &controller->goodsArrows, &controller->recordArrows })
            {
                *arrows = Array<Ref<MorvaEngine::UI::Button>>::New(2);
                for (int32_t i = 0; i < 2; ++i)
                    (*arrows)->at(i) = AddScript<MorvaEngine::UI::Button>("arrow");
            }
            controller->goodsPageButton = AddScript<MorvaEngine::UI::Button>("page");
            controller->recordPageButton = AddScript<MorvaEngine::UI::Button>("page");
            controller->goodsEllipsis = AddScript<MorvaEngine::UI::Text>("ellipsis");
            controller->recordEllipsis = Engine().CreateGameObject("ellipsis");
            // One button stands in for all clones, and the Find result below is its number text
            // whatever child is asked for. Page count and current page can therefore be tested
            // through the bar, but not the look of single page buttons.
            Ref<MorvaEngine::UI::Button> clone = AddScript<MorvaEngine::UI::Button>("clone");
            Ref<MorvaEngine::UI::Text> number = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Number", clone->get_gameObject()));
            fake_engine::Recorder().SetObjectResult(
                "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)",
                clone.GetObject());
            fake_engine::Recorder().SetObjectResult("MorvaEngine.Transform::Find(System.String)", number->get_transform().GetObject());
        }
        // The requests the gate received since the last call, "id:[args]", sorted: requests
        // sent together race each other.
        std::vector<std::string> SentSorted()
        {
            // Takes its requests through Sent and so moves the same mark: a request returned by
            // either function is not returned again by the other.
            std::vector<std::string> fresh = Sent();
            std::sort(fresh.begin(), fresh.end());
            return fresh;
        }
        void TearDown() override
        {
            MorvaEngine::EventSystems::EventSystem::set_current(nullptr);
            fake_engine::SpatialFakes::Get().Reset();
            // Coroutines stop before the host does, so none of them goes on to send to a server
            // that has gone. The static references are dropped after that, and the base fixture
            // closes last, when nothing here still holds its objects.
            CoroutineDriver::StopAll();
            if (hostStarted)
                host.Stop();
            game::BaseFun::coroutineRunner = nullptr;
            game::SavedLogin::markerExists = false;
            api->myPlayer = kept;
            api = nullptr;
            kept = nullptr;
            view = nullptr;
            controller = nullptr;
            GameTest::TearDown();
        }
        void StartHost(bool pictures = false)
        {
            // A failed start ends this helper before hostStarted is set, so TearDown does not stop
            // a host that never ran.
            ASSERT_TRUE(host.Start());
            hostStarted = true;
            if (pictures)
            {
                // The old transport is destroyed before the new one is built. Assigning directly
                // would construct the new one first and run the old one's destructor afterwards,
                // with both alive for a moment.
                host.transport.reset();
                host.transport = std::make_unique<fake_engine::WebTransport>(true);  // the pictures come through WWW
            }
            host.UseServer();
        }
        // The requests the gate received since the last call, "id:[args]".
        std::vector<std::string> Sent()
        {
            // The host returns its whole history, and seen marks how much of it was already handed
            // out. With three requests recorded and seen at 2, the third alone is returned and
            // seen becomes 3. Calling this and ignoring the result discards what was sent so far.
            std::vector<std::string> all = host.RequestArgs();
            std::vector<std::string> fresh(all.begin() + (long)seen, all.end());
            seen = all.size();
            return fresh;
        }
        // Builds the reply head whose Args the handlers read. An empty list gives an array of
        // length 0, which is a different case from passing a null head, and the goods page test
        // covers both.
        static Ref<game::PackHead> Head(std::vector<int32_t> args)
        {
            Ref<game::PackHead> head = New<game::MsgHead>(0);
            head->Args = Array<int32_t>::New((int32_t)args.size());
            for (size_t i = 0; i < args.size(); ++i)
                head->Args->at((int32_t)i) = args[i];
            return head;
        }
        // The price is fixed at 10 and the kind at 0; only id, name and picture count vary. An
        // empty list still gives a readable object with no items in it.
        static std::string GoodsJson(std::vector<std::pair<int32_t, int32_t>> items)  // (id, pictures)
        {
            std::string json = "{\"items\":[";
            for (size_t i = 0; i < items.size(); ++i)
                json += (i ? "," : "") + std::string("{\"id\":") + std::to_string(items[i].first) + ",\"kind\":0,\"price\":10,\"name\":\"goods " +
                        std::to_string(items[i].first) + "\",\"description\":\"\",\"pictureCount\":" + std::to_string(items[i].second) + "}";
            return json + "]}";
        }
        // A goods entry as the lists hold it: the item is the Owner and the texture array is
        // empty, so no picture is involved. The id is 4 whatever the kind, and a test that needs
        // the total passes its own price.
        Ref<game::TextureSpriteSet> Goods(int32_t kind, int32_t price = 10)
        {
            Ref<game::GoodsItem> item = New<game::GoodsItem>();
            item->id = 4;
            item->kind = kind;
            item->price = price;
            return New<game::TextureSpriteSet>(item, Array<Ref<MorvaEngine::Texture2D>>::New(0));
        }
        void FillInputs(std::vector<const char*> texts)
        {
            // Reads six texts without checking the length, so the caller must pass exactly one per
            // input, with an empty string for a blank field.
            for (int32_t i = 0; i < 6; ++i)
                controller->orderInputs->at(i)->set_text(Str(texts[(size_t)i]));
        }
        std::vector<std::string> Notices()
        {
            // Reading does not clear the shown texts. A test that checks several cases clears them
            // before each one, or earlier notices would be in the result.
            std::vector<std::string> out;
            for (const Ref<System::String>& t : *game::NoticeService::get_ShownTexts())
                out.push_back(Utf8(t));
            return out;
        }

        LoopbackWebHost host;
        bool hostStarted = false;
        size_t seen = 0;
        // These are static and so outlive the fixture object that gtest creates for each test.
        // TearDown has to null them, or the next test would begin with references to this one's
        // objects.
        static inline Ref<game::RequestApi> api;
        static inline Ref<game::PlayerInfo> kept;
        static inline Ref<game::ExchangeController> controller;
        static inline Ref<ExchangeView> view;
    };

    // [SECTION] Life cycle
    TEST_F(ExchangeTest, WakingAndStartingAskWhatThePanelShowsAndDestructionClosesIt)
    {
        StartHost();
        view->Awake();
        EXPECT_TRUE(ExchangeView::isOpen);
        view->Start();
        EXPECT_TRUE(controller->tabRoots->at(0)->get_activeSelf());
        EXPECT_FALSE(controller->tabRoots->at(1)->get_activeSelf());
        EXPECT_FALSE(controller->tabRoots->at(2)->get_activeSelf());
        ASSERT_NE(view->order.Get(), nullptr);
        ASSERT_NE(view->order->address.Get(), nullptr);
        EXPECT_TRUE(controller->pageStepButtons->at(1)->get_gameObject()->get_activeSelf());
        // Until each of the five requests has arrived and the goods count twice (it comes again
        // and again; its second copy races the others).
        ASSERT_TRUE(LoopbackWebHost::Pump([&] {
            // Works on a copy of the full history and leaves the seen mark alone, so SentSorted
            // further down still returns all the requests made since the start.
            std::vector<std::string> all = host.RequestArgs();
            std::sort(all.begin(), all.end());
            // Counted before unique runs, because unique overwrites elements and the number of
            // copies can't be read afterwards. Unique itself removes neighbours only, hence the
            // sort above.
            const auto counts = std::count(all.begin(), all.end(), "60015:[]");
            return counts >= 2 && std::unique(all.begin(), all.end()) - all.begin() == 5;
        }));
        CoroutineDriver::StopAll();  // the periodic count (the fake driver does not wait its 300 s)
        std::vector<std::string> sent = SentSorted();
        // At least two, not exactly two, since the periodic routine may have sent more copies
        // before it was stopped. The duplicates are then removed so that the five different
        // requests can be compared exactly.
        EXPECT_GE(std::count(sent.begin(), sent.end(), "60015:[]"), 2) << "at awake and with the goods tab";
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        EXPECT_EQ(sent, (std::vector<std::string>{ "60006:[10011]", "60009:[]", "60010:[0,8]", "60015:[]", "60016:[]" }));
        view->OnDestroy();
        EXPECT_FALSE(ExchangeView::isOpen);
    }

    // [SECTION] Goods pages and pictures
    TEST_F(ExchangeTest, TheGoodsCountGivesThePageCount)
    {
        // Showing the tab creates the goods bar that the counts are written to. The periodic count
        // it starts is stopped at once, as this test feeds the counts by hand.
        view->ShowGoodsTab();
        CoroutineDriver::StopAll();
        ASSERT_NE(view->goodsBar.Get(), nullptr);
        // Eight goods fill a page and a remainder opens another: 8 gives 1 page, 9 gives 2, 17
        // gives 3, and 0 gives none. The 17 comes last because the empty reply after the loop is
        // checked against its 3 pages.
        for (auto [count, pages] : { std::pair{ 8, 1 }, std::pair{ 9, 2 }, std::pair{ 0, 0 }, std::pair{ 17, 3 } })
        {
            view->OnGoodsCount(Head({ count }), Str("{}"));
            EXPECT_EQ(view->goodsBar->get_PageCount(), pages) << count;
        }
        view->OnGoodsCount(Head({}), Str("{}"));
        EXPECT_EQ(view->goodsBar->get_PageCount(), 3) << "an empty reply changes nothing";
    }

    TEST_F(ExchangeTest, AReplyFillsThePageOfItsOffsetAndAReplyWithoutOneIsIgnored)
    {
        GameLogCapture log;
        // The first argument is the offset of the page: 16 / 8 + 1 makes this page 3. The page is
        // stored under that number whatever page the bar is showing, so late replies still land in
        // their own place.
        view->OnGoodsPage(Head({ 16, 8 }), Str(GoodsJson({ { 1, 0 }, { 2, 0 } }).c_str()));
        Ref<ExchangeView::GoodsList> page3;
        ASSERT_TRUE(view->goodsPages->TryGetValue(3, page3));
        ASSERT_EQ(page3->get_Count(), 2);
        EXPECT_EQ(As<game::GoodsItem>(page3->get_Item(1)->Owner)->id, 2);
        EXPECT_EQ(view->goodsPages->get_Count(), 1);
        // Id 5 would show up as a second cached page if either reply were taken. A head with no
        // arguments and a missing head are treated alike: logged and dropped.
        view->OnGoodsPage(Head({}), Str(GoodsJson({ { 5, 0 } }).c_str()));
        view->OnGoodsPage(nullptr, Str(GoodsJson({ { 5, 0 } }).c_str()));
        EXPECT_EQ(view->goodsPages->get_Count(), 1);
        EXPECT_TRUE(log.Contains(ex::kLogNoOffset));
        // Here the offset is good and the text is not, which takes a different path with its own
        // log line. No empty page may be cached, or the page would count as loaded.
        view->OnGoodsPage(Head({ 0 }), Str("not json"));
        EXPECT_EQ(view->goodsPages->get_Count(), 1);
        EXPECT_TRUE(log.Contains(ex::kLogNoGoodsPage));
    }

    TEST_F(ExchangeTest, ACachedPageIsFilledWithoutARequestAndOthersAreAsked)
    {
        StartHost();
        view->ShowGoodsTab();
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(SentSorted(), (std::vector<std::string>{ "60010:[0,8]", "60015:[]" }));
        // Set by hand, so that pages 2 and 3 are within range and page 4 is the first one past the
        // end.
        view->goodsBar->set_PageCount(3);
        view->OnGoodsPage(Head({ 8 }), Str(GoodsJson({ { 1, 0 } }).c_str()));  // page 2 arrives
        CoroutineDriver::StopAll();
        // Of these four changes only page 3 sends anything, with the offset (3 - 1) * 8 = 16. Page
        // 2 is already cached, 4 lies past the count and 0 before the first page.
        view->OnGoodsPageChanged(2);
        view->OnGoodsPageChanged(3);
        view->OnGoodsPageChanged(4);  // past the page count
        view->OnGoodsPageChanged(0);
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(Sent(), (std::vector<std::string>{ "60010:[16,8]" }));
    }

    TEST_F(ExchangeTest, TheGoodsBarStartsAtTheFirstPageSoTheNextStepAsksTheSecond)
    {
        StartHost();
        view->ShowGoodsTab();
        ASSERT_TRUE(LoopbackWebHost::Settle());
        // Throws away the requests of the opening tab, so the check at the end sees those of the
        // step alone.
        Sent();
        EXPECT_EQ(view->goodsBar->get_CurrentPage(), 1);
        // Twenty goods make three pages, so there is a second one to step to. The null text shows
        // that the count is taken from the head.
        view->OnGoodsCount(Head({ 20 }), nullptr);
        view->OnGoodsPage(Head({ 0 }), Str(GoodsJson({ { 1, 0 } }).c_str()));
        CoroutineDriver::StopAll();
        view->NextGoodsPage();
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(Sent(), (std::vector<std::string>{ "60010:[8,8]" }));
        EXPECT_EQ(view->goodsBar->get_CurrentPage(), 2);
    }

    TEST_F(ExchangeTest, ThePictureBaseKeyFollowsTheTestModeAndTheCountIsAskedEvery300Seconds)
    {
        StartHost();
        // The key is chosen when the request is made: the same call sends 10011 before the marker
        // is set and 10311 after it.
        view->RequestPictureBase();
        game::SavedLogin::markerExists = true;
        view->RequestPictureBase();
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(SentSorted(), (std::vector<std::string>{ "60006:[10011]", "60006:[10311]" }));
        // The routine is stepped by hand, so the wait object can be inspected instead of waited
        // for. Two steps produce two count requests.
        Ref<System::Collections::IEnumerator> routine = view->ExchangeRefreshRoutine();
        ASSERT_TRUE(routine->MoveNext());
        Ref<MorvaEngine::WaitForSeconds> wait = As<MorvaEngine::WaitForSeconds>(routine->get_Current());
        ASSERT_NE(wait.Get(), nullptr);
        EXPECT_EQ(wait->seconds, 300.0f);
        ASSERT_TRUE(routine->MoveNext());
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(Sent(), (std::vector<std::string>{ "60015:[]", "60015:[]" }));
    }

    TEST_F(ExchangeTest, AnItemWithoutPicturesStartsNoDownloads)
    {
        view->pictureBase = Str("http://127.0.0.1:1/");
        CoroutineDriver::StopAll();
        view->OnGoodsPage(Head({ 0 }), Str(GoodsJson({ { 1, 0 } }).c_str()));
        // The number of coroutines a page without pictures starts anyway. The second reply is
        // measured against it, so the test does not depend on how many refreshes a fill needs.
        const int32_t withoutPictures = CoroutineDriver::Running();  // the list fill and the refreshes
        // Clears the first reply's coroutines, which would otherwise be counted again in the
        // second measurement.
        CoroutineDriver::StopAll();
        view->OnGoodsPage(Head({ 0 }), Str(GoodsJson({ { 1, 2 } }).c_str()));
        EXPECT_EQ(CoroutineDriver::Running(), withoutPictures + 2) << "one download per picture";
        // The prefix is the base, then goods/, the item id and an underscore. The picture number
        // and .png follow it, as in the routes of the last test, and the base must end in a slash
        // because none is added.
        EXPECT_EQ(Utf8(view->PicturePrefix(7)), "http://127.0.0.1:1/goods/7_");
    }

    // [SECTION] The order form
    TEST_F(ExchangeTest, TheFormsChecksShowTheirMessagesInOrder)
    {
        // The form writes quantity and address into this order, so it has to exist before the
        // first submit.
        view->order = view->NewOrder();
        struct Case
        {
            const char* name;
            int32_t kind;
            std::vector<const char*> inputs;
            int32_t quantity;
            const char* message;  // null: accepted
        } cases[] = {
            { "kind 5 without input 2", 5, { "1", "b", "", "note", "c", "d" }, 1, ex::kFormMessages[0] },
            { "kind 20 with one input empty", 20, { "1", "b", "a", "note", "", "d" }, 1, ex::kFormMessages[1] },
            { "no order text", 0, { "1", "", "", "", "", "" }, 1, ex::kFormMessages[2] },
            { "quantity 0", 0, { "0", "", "", "note", "", "" }, 0, ex::kFormMessages[3] },
            { "kind 20 complete", 20, { "2", "b", "a", "note", "c", "d" }, 2, nullptr },
        };
        // Each refused case is filled in far enough to reach its own check. Kind 5 needs input 2,
        // kind 20 needs all its inputs, and kind 0 gets by with blank address fields but still
        // needs the order text. The quantity is looked at after that, so the fourth case supplies
        // a text to get there.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Registry, recording host and popup are set back for each case, so that the box and
            // the popup checked below belong to this case and not to the one before.
            game::PanelRegistry::ResetForTests();
            RecordingHost::Install(RecordingHost::kNever);
            controller->popups->at(1)->SetActive(false);
            view->selectedGoods = Goods(c.kind);
            FillInputs(c.inputs);
            view->quantity = c.quantity;
            view->SubmitOrderForm();
            Ref<game::MessageBoxArgs> box = LastBox();
            if (c.message != nullptr)
            {
                ASSERT_NE(box.Get(), nullptr);
                EXPECT_EQ(Utf8(box->text), c.message);
                EXPECT_FALSE(controller->popups->at(1)->get_activeSelf());
                continue;
            }
            EXPECT_EQ(box.Get(), nullptr);
            EXPECT_TRUE(controller->popups->at(1)->get_activeSelf());
            // Only the accepted case gets this far, and its quantity is 2. The letters typed match
            // the entry names, not the input positions, so two swapped fields would be noticed.
            EXPECT_EQ(view->order->quantity, 2);
            EXPECT_EQ(Utf8(view->order->address->entryA), "a");
            EXPECT_EQ(Utf8(view->order->address->entryB), "b");
            EXPECT_EQ(Utf8(view->order->address->entryC), "c");
            EXPECT_EQ(Utf8(view->order->address->entryD), "d");
            // Compares identity: after an accepted form the saved address and the order share one
            // address object, so a change through one is seen through the other.
            EXPECT_EQ(view->savedAddress->address.Get(), view->order->address.Get());
        }
    }

    TEST_F(ExchangeTest, StepsAndEditsOfTheQuantity)
    {
        view->savedAddress = nullptr;
        view->ShowOrderTab();
        EXPECT_EQ(view->quantity, 1);
        EXPECT_EQ(Utf8(controller->orderInputs->at(0)->get_text()), "1");
        // The first step goes from 1 to 0 and the second is held at 0.
        view->ChangeQuantity(-1);
        view->ChangeQuantity(-1);
        EXPECT_EQ(view->quantity, 0) << "never below 0";
        // Brings the quantity from 0 to 3, the value that each refused entry below has to leave in
        // place.
        view->ChangeQuantity(3);
        Ref<game::UiItem> input = AddScriptTo<game::UiItem>(controller->orderInputs->at(0)->get_gameObject());
        // Zero, a word, a negative number and an empty field are all refused: the quantity stays 3
        // and the field is written back to match it. Typing 0 is refused although the minus step
        // can reach 0, so the two ways of changing the quantity have different lower limits.
        for (const char* typed : { "0", "x", "-2", "" })
        {
            controller->orderInputs->at(0)->set_text(Str(typed));
            view->OnQuantityEdited(input);
            EXPECT_EQ(view->quantity, 3) << typed;
            EXPECT_EQ(Utf8(controller->orderInputs->at(0)->get_text()), "3") << typed;
        }
        controller->orderInputs->at(0)->set_text(Str("12"));
        view->OnQuantityEdited(input);
        EXPECT_EQ(view->quantity, 12);
    }

    // [SECTION] Order results
    TEST_F(ExchangeTest, RefusedOrdersShowANoticeByCodeAndChangeNoBalance)
    {
        struct Case
        {
            int32_t code;
            const char* notice;
        } cases[] = { { -7, ex::kOrderNotices[0] }, { -5, ex::kOrderNotices[1] }, { -4, ex::kOrderNotices[2] },
                      { -3, ex::kOrderNotices[2] }, { -2, ex::kOrderNotices[3] }, { -9, ex::kOrderNotices[4] } };
        for (const Case& c : cases)
        {
            // Notices add up, so they are cleared to leave exactly one per code. Codes -4 and -3
            // share a notice, and -9, which has none of its own, gets the last one.
            game::NoticeService::get_ShownTexts()->Clear();
            // In the arguments, index 0 is the result code, 4 the price, 5 the amount and 6 the
            // kind. The refused replies still carry a price of 40 and an amount of 50, so booking
            // them by mistake would change the points and coins checked at the end.
            view->OnOrderResult(Head({ c.code, 0, 0, 0, 40, 50, 0 }), Str("{}"));
            EXPECT_EQ(Notices(), (std::vector<std::string>{ c.notice })) << c.code;
        }
        game::NoticeService::get_ShownTexts()->Clear();
        // The code says success, but with four arguments the price, amount and kind are absent.
        // The whole reply is ignored, with neither notice nor booking.
        view->OnOrderResult(Head({ 0, 0, 0, 0 }), Str("{}"));  // too short
        EXPECT_TRUE(Notices().empty());
        EXPECT_EQ(api->myPlayer->ValueB, 500);
        EXPECT_EQ(api->myPlayer->get_Coins(), 100);
    }

    TEST_F(ExchangeTest, ASuccessfulOrderChangesTheBalancesByItsKind)
    {
        struct Case
        {
            int32_t kind;
            int32_t amount;
            int64_t coins;
            int32_t bank;
            int32_t cards;
            const char* notice;
        } cases[] = {
            { 0, -50, 100, 60, 3, ex::kSuccessNotices[2] },
            { 0, 50, 150, 10, 3, ex::kSuccessNotices[2] },
            { 2, 7, 100, 10, 10, ex::kSuccessNotices[2] },
            { 5, 7, 100, 10, 3, ex::kSuccessNotices[0] },
            { 20, 7, 100, 10, 3, ex::kSuccessNotices[1] },
        };
        // The price of 40 comes off the points in all cases, 500 to 460. For kind 0 the sign picks
        // the account: 50 raises the coins to 150, while -50 raises the bank balance from 10 to
        // 60. Kind 2 adds to the cards, 3 + 7 = 10. Kinds 5 and 20 credit nothing and differ in
        // their notice.
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.kind * 1000 + c.amount);
            // Every booking changes the player, so the balances are set again for each case; the
            // expected figures are totals, not differences.
            api->myPlayer->Coins = 100;
            api->myPlayer->ValueA = 10;
            api->myPlayer->ValueB = 500;
            api->myPlayer->ValueD = 3;
            game::NoticeService::get_ShownTexts()->Clear();
            // Opened first, so the check below proves that a successful order closes the
            // confirmation.
            controller->popups->at(1)->SetActive(true);
            view->OnOrderResult(Head({ 0, 0, 0, 0, 40, c.amount, c.kind }), Str("{}"));
            EXPECT_EQ(api->myPlayer->ValueB, 460) << "the price paid";
            EXPECT_EQ(api->myPlayer->get_Coins(), c.coins);
            EXPECT_EQ(api->myPlayer->ValueA, c.bank);
            EXPECT_EQ(api->myPlayer->ValueD, c.cards);
            EXPECT_EQ(Notices(), (std::vector<std::string>{ c.notice }));
            EXPECT_FALSE(controller->popups->at(1)->get_activeSelf());
        }
    }

    // [SECTION] Records
    TEST_F(ExchangeTest, RecordPagesCountFromTheNewest)
    {
        StartHost();
        // Records are asked by their first index and the number that follow it, seven to a page
        // from the end. With 10 records, page 1 starts at 10 - 7 = 3 and sends [3,6], and page 2
        // has the remaining three, [0,2]. With 3 records, page 1 is already [0,2], which is why
        // that request is expected twice.
        view->recordTotal = 3;
        view->OnRecordPageChanged(1);
        view->recordTotal = 10;
        view->OnRecordPageChanged(1);
        view->OnRecordPageChanged(2);
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(SentSorted(), (std::vector<std::string>{ "60011:[0,2]", "60011:[0,2]", "60011:[3,6]" }));
        // The tab's first request: the newest seven, (0, 6) while fewer exist.
        view->recordTotal = 3;
        view->ShowRecordsTab();
        ASSERT_TRUE(LoopbackWebHost::Settle());
        EXPECT_EQ(SentSorted(), (std::vector<std::string>{ "60011:[0,6]", "60016:[]" }));
        // Fifteen records at seven to a page make three pages, the last holding one.
        view->OnRecordCount(Head({ 15 }), Str("{}"));
        EXPECT_EQ(view->recordBar->get_PageCount(), 3);
    }

    TEST_F(ExchangeTest, ARecordPageReplacesTheRecordsAndAnUnreadableOneKeepsThem)
    {
        CoroutineDriver::StopAll();
        // The head is null because a record page is read from its text alone.
        view->OnRecordPage(nullptr, Str("{\"records\":[{\"id\":1,\"goodsName\":\"a\",\"kind\":20,\"status\":2,\"shippingText\":\"on its way\"}]}"));
        ASSERT_EQ(view->records->get_Count(), 1);
        EXPECT_EQ(Utf8(view->records->get_Item(0)->goodsName), "a");
        // An object without a record list counts as unreadable, just like plain nonsense, and the
        // earlier record stays in both cases.
        view->OnRecordPage(nullptr, Str("{}"));
        view->OnRecordPage(nullptr, Str("nonsense"));
        EXPECT_EQ(view->records->get_Count(), 1);
        Ref<game::ExchangeOrder> r = view->records->get_Item(0);
        // Both texts depend on kind and status together. Status 2 reads differently for kind 20
        // and kind 0. The record's own shipping text appears for kind 20 with status 2; with
        // status 1 a fixed status text takes its place, and kind 0 gets the text for no shipping.
        EXPECT_EQ(Utf8(ExchangeView::StatusText(r->status, r->kind)), ex::kStatusTexts[1]);
        EXPECT_EQ(Utf8(ExchangeView::StatusText(2, 0)), ex::kStatusTexts[4]);
        EXPECT_EQ(Utf8(ExchangeView::ShippingText(20, 2, r->shippingText)), "on its way");
        EXPECT_EQ(Utf8(ExchangeView::ShippingText(20, 1, r->shippingText)), ex::kStatusTexts[3]);
        EXPECT_EQ(Utf8(ExchangeView::ShippingText(0, 2, r->shippingText)), ex::kNoShippingText);
        // The saved address: a reply that does not read leaves none.
        view->OnAddress(nullptr, Str("{\"Int1\":1,\"address\":{\"entryA\":\"x\"}}"));
        ASSERT_NE(view->savedAddress.Get(), nullptr);
        EXPECT_EQ(Utf8(view->savedAddress->address->entryA), "x");
        // Unlike the record list, which survives a bad reply, the saved address is dropped.
        view->OnAddress(nullptr, Str("nonsense"));
        EXPECT_EQ(view->savedAddress.Get(), nullptr);
    }

    // [SECTION] Clicks and display
    TEST_F(ExchangeTest, ClicksGoByTheItemsNameToTheirCase)
    {
        Ref<game::TextureSpriteSet> goods = Goods(0);
        struct Case
        {
            const char* name;
            std::function<void()> before;
            std::function<void()> check;
        } cases[] = {
            { "ex_tab_records", nullptr, [&] { EXPECT_TRUE(controller->tabRoots->at(2)->get_activeSelf()); } },
            { "ex_tab_goods", nullptr, [&] { EXPECT_TRUE(controller->tabRoots->at(0)->get_activeSelf()); } },
            { "ex_more", [&] { view->quantity = 1; }, [&] { EXPECT_EQ(view->quantity, 2); } },
            { "ex_less", [&] { view->quantity = 1; }, [&] { EXPECT_EQ(view->quantity, 0); } },
            { "ex_cancel", [&] { controller->popups->at(1)->SetActive(true); }, [&] { EXPECT_FALSE(controller->popups->at(1)->get_activeSelf()); } },
            { "ex_record_close", [&] { controller->popups->at(2)->SetActive(true); }, [&] { EXPECT_FALSE(controller->popups->at(2)->get_activeSelf()); } },
            { "ex_detail_close", [&] { controller->popups->at(0)->SetActive(true); }, [&] { EXPECT_FALSE(controller->popups->at(0)->get_activeSelf()); } },
            { "ex_goods", [&] { view->selectedGoods = nullptr; },
              [&] {
                  EXPECT_EQ(view->selectedGoods.Get(), goods.Get());
                  EXPECT_TRUE(controller->popups->at(0)->get_activeSelf());
                  EXPECT_EQ(game::ImageCarousel::pageSprites.Get(), goods->Sprites.Get());
              } },
            { "ex_goods_exchange", [&] { view->selectedGoods = nullptr; },
              [&] {
                  EXPECT_EQ(view->selectedGoods.Get(), goods.Get());
                  EXPECT_TRUE(controller->tabRoots->at(1)->get_activeSelf());
              } },
            { "unknown", [&] { view->quantity = 4; }, [&] { EXPECT_EQ(view->quantity, 4); } },
        };
        view->order = view->NewOrder();
        view->savedAddress = nullptr;
        for (const Case& c : cases)
        {
            SCOPED_TRACE(c.name);
            // Some cases need no preparation and pass null, and calling an empty std::function
            // would throw.
            if (c.before)
                c.before();
            // The name given to the item is what the click is dispatched on, so each case gets a
            // fresh item. All of them carry the goods value, though only the goods cases are
            // checked for using it.
            Ref<game::UiItem> item = AddScript<game::UiItem>(c.name);
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            item->valueHolder->value = goods;
            view->OnClick(item, nullptr);
            // A click may start fills or refreshes. They are stopped here so they don't run on
            // into the next case.
            CoroutineDriver::StopAll();
            c.check();
        }
        // A record entry without a record logs and selects nothing.
        GameLogCapture log;
        view->OnClick(AddScript<game::UiItem>("ex_record"), nullptr);
        EXPECT_EQ(view->selectedRecord.Get(), nullptr);
        EXPECT_TRUE(log.Contains(ex::kLogNoRecordValue));
        // The carousel's pages are static and would otherwise keep this test's sprites after it
        // ends.
        game::ImageCarousel::SetPages(nullptr);
    }

    TEST_F(ExchangeTest, ItemsReachTheExchangeThroughTheScreensHooksAndAnEmptyTextClearsALabel)
    {
        // A click comes through the UiItem's first channel.
        Ref<game::UiItem> tab = AddScript<game::UiItem>("ex_tab_records");
        view->ClickHookA(tab, nullptr);
        EXPECT_TRUE(controller->tabRoots->at(2)->get_activeSelf());
        CoroutineDriver::StopAll();

        // The hint of an empty record list, drawn through the item hook, then cleared once a
        // record is there.
        Ref<MorvaEngine::UI::Text> text = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("exd_no_records", controller->tabRoots->at(2)));
        Ref<game::UiItem> hint = AddScriptTo<game::UiItem>(text->get_gameObject());
        hint->label = text;
        view->records->Clear();
        view->OnItem(hint);
        EXPECT_EQ(Utf8(text->get_text()), ex::kNoRecordsHint);
        // A blank record is enough: the hint depends on whether the list holds anything, not on
        // what the record says.
        view->records->Add(New<game::ExchangeOrder>());
        view->ShowItems(controller->tabRoots->at(2));
        EXPECT_EQ(Utf8(text->get_text()), "") << "the hint goes once there are records";

        // A list's item binder runs the display rules.
        view->Start();
        CoroutineDriver::StopAll();
        ASSERT_NE(controller->goodsList->itemBinder.Get(), nullptr);
        ASSERT_NE(controller->recordList->itemBinder.Get(), nullptr);
        // The list is emptied and the label blanked again, so the hint can only have come from the
        // binder call that follows.
        view->records->Clear();
        text->set_text(Str(""));
        controller->recordList->itemBinder->Invoke(hint);
        EXPECT_EQ(Utf8(text->get_text()), ex::kNoRecordsHint);
    }

    TEST_F(ExchangeTest, BackClosesTheExchangesRecordSoTheHallThatIsScene1IsShownAgain)
    {
        // Opened over the hall as the hall's panel action opens it.
        game::PanelRegistry::ResetForTests();
        Ref<RecordingHost> recording = RecordingHost::Install(RecordingHost::kSameCall);
        // A scene panel, as the scene's root carries: the closing of every panel leaves it open.
        Ref<game::ScenePanel> panel = AddScriptTo<game::ScenePanel>(controller->get_gameObject());
        recording->Prepare(panel);
        // TearDown restores the player but not the scene, so name and index are kept here and
        // written back at the end of the test.
        const Ref<System::String> keptName = api->sceneName;
        const int32_t keptIndex = api->get_SceneIndex();
        api->sceneName = Str("Hall");
        api->set_SceneIndex(1);
        // The panel is opened by a two-part name and afterwards found under Exchange alone.
        Ref<game::PanelRecord> record = game::PanelRegistry::Open(Str("Exchange*Exchange"));
        ASSERT_NE(record.Get(), nullptr);
        ASSERT_EQ(panel->Record.Get(), record.Get()) << "the exchange's root binds the record";
        ASSERT_NE(game::PanelRegistry::Find(Str("Exchange")).Get(), nullptr);
        panel->Close();
        ASSERT_NE(game::PanelRegistry::Find(Str("Exchange")).Get(), nullptr) << "closing every panel leaves the exchange open";
        RecordingHost::Notes().clear();

        view->OnClick(AddScript<game::UiItem>("ex_back"), nullptr);
        EXPECT_EQ(game::PanelRegistry::Find(Str("Exchange")).Get(), nullptr) << "the record is closed";
        // Going back closes the record and changes no scene: index and name are still those set
        // before the exchange was opened.
        EXPECT_EQ(api->get_SceneIndex(), 1);
        EXPECT_EQ(Utf8(api->sceneName), "Hall");
        api->sceneName = keptName;
        api->set_SceneIndex(keptIndex);
        game::PanelRegistry::ResetForTests();
    }

    TEST_F(ExchangeTest, TheDisplayRulesFillTheirItemsFromThePanelsState)
    {
        // Draws one item through the display rules and returns its label. Each call makes a new
        // item and label, so no text is carried over from an earlier call. A value holder is
        // attached only when a value is given, as list entries have one and plain labels don't.
        const auto shown = [&](const std::string& name, Ref<System::Object> value = nullptr) {
            Ref<game::UiItem> item = AddScript<game::UiItem>(name.c_str());
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            if (value.Get() != nullptr)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
                item->valueHolder->value = value;
            }
            view->OnItemDisplay(item);
            return Utf8(item->label->get_text());
        };
        GameLogCapture log;
        // The part before the # picks the rule and the part after it the field. With nothing
        // selected the label stays empty and the miss is logged.
        EXPECT_EQ(shown("exd_goods#name"), "");
        EXPECT_TRUE(log.Contains(ex::kLogNoSelection));
        Ref<game::TextureSpriteSet> goods = Goods(20, 15);
        As<game::GoodsItem>(goods->Owner)->name = Str("lamp");
        As<game::GoodsItem>(goods->Owner)->description = Str("bright");
        view->selectedGoods = goods;
        EXPECT_EQ(shown("exd_goods#name"), "lamp");
        EXPECT_EQ(shown("exd_goods#description"), "bright");
        EXPECT_EQ(shown("exd_entry#price", goods), "15");
        EXPECT_EQ(shown("exd_order_name"), "lamp");
        view->order = view->NewOrder();
        view->order->quantity = 3;
        view->order->address->entryA = Str("street");
        view->savedAddress = New<game::AddressRecord>();
        view->savedAddress->address = New<game::DeliveryAddress>();
        view->savedAddress->address->entryB = Str("Ann");
        // The total is the price of the selected goods times the order's quantity, 15 * 3 = 45.
        EXPECT_EQ(shown("exd_confirm#total"), "45");
        // Entry B is set in the saved address alone and entry A in the order's alone, and both are
        // shown, so the rule draws on the two of them. Entry D is in neither and shows the
        // empty-field text.
        EXPECT_EQ(shown("exd_confirm#entry_b"), "Ann");
        EXPECT_EQ(shown("exd_confirm#entry_a"), "street");
        EXPECT_EQ(shown("exd_confirm#entry_d"), ex::kEmptyField);
        Ref<game::ExchangeOrder> record = view->NewOrder();
        record->goodsName = Str("lamp");
        record->kind = 20;
        record->status = 1;
        record->quantity = 2;
        EXPECT_EQ(shown("exd_record#status", record), ex::kStatusTexts[0]);
        EXPECT_EQ(shown("exd_record#shipping", record), ex::kStatusTexts[3]);
        view->selectedRecord = record;
        EXPECT_EQ(shown("exd_record_detail#quantity"), "2");
        // The creation time was not set on this record, and a missing value shows the empty-field
        // text, not a blank label.
        EXPECT_EQ(shown("exd_record_detail#created"), ex::kEmptyField);
        EXPECT_EQ(shown("exd_no_records"), ex::kNoRecordsHint);
        EXPECT_EQ(shown("exd_no_goods"), ex::kNoGoodsHint);
        // An empty page is enough to remove the hint: the rule asks whether a page has arrived,
        // not whether it holds goods.
        view->goodsPages->set_Item(1, New<ExchangeView::GoodsList>());
        EXPECT_EQ(shown("exd_no_goods"), ex::kEmptyField);
    }

    // [SECTION] Against the HTTP test server
    TEST_F(ExchangeTest, AGoodsPageWithTwoPicturesDownloadsBothAndAnOrderUpdatesTheBalances)
    {
        StartHost(true);
        // The server's port is known only once it runs, so the base is put together here. It ends
        // in a slash because the picture prefix is appended directly.
        const std::string base = "http://127.0.0.1:" + std::to_string(host.server.Port()) + "/pictures/";
        for (int32_t p = 0; p < 2; ++p)
        {
            httptest::Route route;
            route.path = "/pictures/goods/7_" + std::to_string(p) + ".png";
            route.headers = { { "Content-Type", "image/png" } };
            // The pictures are 4 and 5 pixels wide, so the widths checked below show that each
            // download ended up at its own index.
            route.body = httptest::MakePng(4 + p, 3);
            host.server.AddRoute(route);
        }
        host.server.ScriptGate(ex::kPictureBaseId, { GateAnswer::Reply(ex::kPictureBaseId, base) });
        view->RequestPictureBase();
        // The picture addresses are built from the base, so it must have arrived before the goods
        // page is requested.
        ASSERT_TRUE(LoopbackWebHost::Pump([&] { return view->pictureBase.Get() != nullptr; }));
        EXPECT_EQ(Utf8(view->pictureBase), base);
        // The engine's sprites for the two pictures.
        for (int32_t p = 0; p < 2; ++p)
            fake_engine::Recorder().QueueObjectResult(
                "MorvaEngine.Sprite::INTERNAL_CALL_Create(MorvaEngine.Texture2D,MorvaEngine.Rect&,MorvaEngine.Vector2&,System.Single,"
                "System.UInt32,MorvaEngine.SpriteMeshType,MorvaEngine.Vector4&)",
                fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), ("sprite" + std::to_string(p)).c_str()));
        // The first page: one goods item with two pictures.
        host.server.ScriptGate(ex::kGoodsCountId, { GateAnswer::Reply(ex::kGoodsCountId, "", ",\"Args\":[1]") });
        // The arguments repeat offset and size. Offset 0 files the reply as page 1, the key the
        // wait below looks for.
        host.server.ScriptGate(ex::kGoodsPageId, { GateAnswer::Reply(ex::kGoodsPageId, GoodsJson({ { 7, 2 } }), ",\"Args\":[0,8]") });
        view->ShowGoodsTab();
        Ref<ExchangeView::GoodsList> page;
        ASSERT_TRUE(LoopbackWebHost::Pump([&] {
            // The page is cached before its pictures are loaded, so finding it is not enough; the
            // wait goes on until both textures are there. The order of the conditions keeps an
            // absent or empty page from being indexed.
            return view->goodsPages->TryGetValue(1, page) && page->get_Count() == 1 && page->get_Item(0)->Textures->at(0).Get() != nullptr &&
                   page->get_Item(0)->Textures->at(1).Get() != nullptr;
        }));
        Ref<game::TextureSpriteSet> goods = page->get_Item(0);
        EXPECT_EQ(goods->Textures->at(0)->get_width(), 4);
        EXPECT_EQ(goods->Textures->at(1)->get_width(), 5);
        EXPECT_NE(goods->Sprites->at(0).Get(), nullptr);
        EXPECT_NE(goods->Sprites->at(1).Get(), nullptr);
        EXPECT_EQ(view->goodsBar->get_PageCount(), 1);
        // An order with the saved address: 60012 and the balances by its kind (coins here).
        view->order = view->NewOrder();
        view->selectedGoods = goods;
        FillInputs({ "2", "b", "a", "note", "c", "d" });
        view->quantity = 2;
        // Copies the form into the order, with a quantity of 2, which SendOrder then passes on as
        // the second argument of the request.
        view->SubmitOrderForm();
        // Code 0, price 20, amount 300, kind 0: the coins go from 100 to 400 and the points from
        // 500 to 480.
        host.server.ScriptGate(ex::kOrderId, { GateAnswer::Reply(ex::kOrderId, "", ",\"Args\":[0,0,0,0,20,300,0]") });
        view->SendOrder(7, view->order, Str("note"));
        ASSERT_TRUE(LoopbackWebHost::Pump([&] { return api->myPlayer->get_Coins() == 400; }));
        EXPECT_EQ(api->myPlayer->ValueB, 480);
        bool ordered = false;
        // Searches the full history, because the requests for base, count and page are in it too.
        // The arguments are the goods id 7 and the quantity 2.
        for (const std::string& r : host.RequestArgs())
            ordered = ordered || r == "60012:[7,2]";
        EXPECT_TRUE(ordered);
    }
}
}
