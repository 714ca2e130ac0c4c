/*
 * Sets up a whole landlord table on fakes and lets a test play it by messages and frames. SetUp
 * keeps the shared player, player list and session controller and puts clean state in place;
 * MakeTable, called after it, builds the controller and its panels, queues the card clones, then
 * binds and starts the view. From there Receive sends a server text through the router, Frames
 * moves the coroutines on, and Entry, Active, Notices and s_Lines show what came of it. TearDown
 * unbinds the view first and then puts the kept state back.
 */
#pragma once
// The landlord table on the fake engine: a controller with every scene reference the view
// reads (card objects on card meshes, seat panels with bubbles, seat areas, the result and
// effect panels, the chooser with seven rows, buttons), the players of the table in the
// request API (user ids 500 + seat, avatar kind seat + 1), the view attached and bound, and
// the clones its card creation takes queued. Log lines and notices are kept.

#include <string>
#include <vector>

#include "Game/Common/CardView.h"
#include "Game/Session/GameBase.h"
#include "Game/Common/GameImage.h"
#include "Game/Common/GameSound.h"
#include "Game/Common/Panels/EffectPanel.h"
#include "Game/Common/Tests/Support/CardRig.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/debug/LevelLog.h"
#include "Game/Games/Landlord/CardImageRow.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/TableMessage.h"
#include "Game/Games/Landlord/WildCardController.h"
#include "Game/Games/Landlord/WildCardRouter.h"
#include "Game/Games/Landlord/WildCardTableView.h"
#include "Game/Games/Landlord/WildComboPanel.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Requests/RequestApi.h"
#include "Game/UI/SeatPanel.h"
#include "Game/Session/Pack/PackUtil.h"
#include "Game/Session/Room/RoomSession.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Session/SocketClient.h"
#include "Game/UI/EffectSequencer.h"
#include "Game/UI/ResultRowItem.h"
#include "Game/UI/ScrollingTextList.h"
#include "Game/UI/TablePanel.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/CoroutineDriver.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/Api/Tests/FakeEngine/SettingsFakes.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game_test
{
    // The base SetUp runs first and the base TearDown last, so whatever the card rig provides is
    // there for as long as the table is.
    class WildTableTest : public CardRigTest
    {
    protected:
        using CardView = game::CardView;
        using CardObjects = game::SeatArea::CardObjects;
        // Results queued under this text answer the instantiate calls that take a position and a
        // rotation; it has to match letter for letter.
        static constexpr const char* kCloneAt =
            "MorvaEngine.Object::INTERNAL_CALL_Internal_InstantiateSingle(MorvaEngine.Object,MorvaEngine.Vector3&,MorvaEngine.Quaternion&)";
        static constexpr int32_t kAreaCards = 20;

        void SetUp() override
        {
            CardRigTest::SetUp();
            // From here on coroutines move when Frames steps the driver and not with real time.
            fake_engine::CoroutineDriver::Install();
            fake_engine::SettingsFakes::Get().Install();  // the table release's unloading, random numbers
            // Both are static and outlive a test, so they are reset before and after each one.
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            // Has to be set before MakeTable creates its objects, so that their transforms are
            // rectangles.
            Engine().transformClass = ClassOf<MorvaEngine::RectTransform>();  // the bubbles size rectangles
            // One atlas serves all the cards that MakeCardView makes, so it must exist before the
            // first of them.
            atlas = MakeAtlas(game::CardMesh::kThirteenColumns, 13, 5);
            // The sink below captures nothing and can therefore write only to static storage. That
            // list outlives the fixture, so the lines of the previous test are dropped here.
            s_Lines.clear();
            game::LevelLog::sink = game::LevelLogSink::Create([](int32_t, Ref<System::String> text) { s_Lines.push_back(Utf8(text)); });
            game::NoticeService::get_ShownTexts()->Clear();
            game::SocketClient::get_Instance()->Close(false);
            // Static in the view, so it is emptied for each test and not carried over from the
            // table before.
            game::landlord::WildCardTableView::clickCases = nullptr;
            api = game::RequestApi::get_Instance();
            // The request API is one shared object. Its player and player list are kept before
            // MakeTable overwrites them, for TearDown to put back.
            keptPlayer = api->myPlayer;
            keptPlayers = api->players;
            keptSession = game::SessionController::Instance;
            game::SessionController::Instance = New<game::SessionController>();  // the table's release clears its seated flag
        }
        void TearDown() override
        {
            // A test that did not call MakeTable has no view to unbind.
            if (view.Get() != nullptr)
            {
                // An exception from the unbinding is reported as a test failure and goes no
                // further. If it left this method, the restoring below would be skipped and the
                // next test would start with the singletons of this one.
                try { view->OnDestroy(); } catch (const QuoraxExceptionWrapper& e) { ADD_FAILURE() << "unbind: " << Utf8(e.Exception()->ToString()); }
            }
            game::GameBase::current = nullptr;
            game::GameBase::registrationCount = 0;
            // A test that made a second table leaves the first one listening: each test its own hub.
            game::UiEventHub::Current = nullptr;
            fake_engine::CoroutineDriver::StopAll();
            fake_engine::CoroutineHooks::Reset();
            // Only MakeTable with options replaces the current room. Without them keptRoom is
            // null, and writing it back would wipe the room that was there.
            if (seated)
                game::RoomSession::get_Instance()->CurrentRoom = keptRoom;
            game::SessionController::Instance = keptSession;
            game::LevelLog::sink = nullptr;
            game::GameSound::ResetForTests();
            api->myPlayer = keptPlayer;
            api->players = keptPlayers;
            Engine().transformClass = nullptr;
            // The fixture lets go of the view and the table before the base class tears down.
            view = nullptr;
            table = nullptr;
            CardRigTest::TearDown();
        }

        // The table for count players with the user at seat mine; options as the room's option
        // text (none: an unseated table, a plain three- or four-player table).
        void MakeTable(int32_t count, int32_t mine, const char* options = nullptr)
        {
            // With options the table is a seated one: the flag is set on the controller that SetUp
            // made, and the current room is kept before a new one with the option text takes its
            // place.
            if (options != nullptr)
            {
                game::SessionController::Instance->set_IsSeated(true);
                Ref<game::RoomInfo> room = New<game::RoomInfo>();
                room->Rules = New<game::RoomRule>();
                room->Rules->OptionText = S(options);
                keptRoom = game::RoomSession::get_Instance()->CurrentRoom;
                game::RoomSession::get_Instance()->CurrentRoom = room;
                seated = true;
            }
            // True for a '1' as the third character, as in "0,1". For a text of two characters
            // index 2 is the closing zero, so the length check is enough. The result sets only the
            // number of bottom cards; the seats come from count, so the caller has to keep the two
            // in step.
            const bool four = options != nullptr && std::string(options).size() > 1 && options[2] == '1';
            api->players = New<game::RequestApi::PlayerList>();
            for (int32_t s = 0; s < count; ++s)
            {
                // The numbers follow the seat, so that a test can work them out: seat 2 has the
                // ids 502 and avatar kind 3.
                Ref<game::PlayerInfo> p = New<game::PlayerInfo>();
                p->UserId = 500 + s;
                p->PlayerId = 500 + s;
                p->Place = s;
                p->AvatarKind = s + 1;
                api->players->Add(p);
            }
            // The user is the very object in the list and not a copy; mine has to lie between 0
            // and count - 1.
            api->myPlayer = api->players->get_Item(mine);
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject("Table");
            table = AddScriptTo<game::landlord::WildCardController>(go);
            table->cardPrefab = Engine().CreateGameObject("CardPrefab");
            table->cardRoot = Engine().CreateGameObject("CardRoot");
            table->seatPanels = Array<Ref<game::SeatPanel>>::New(count);
            table->seatAreas = Array<Ref<game::SeatArea>>::New(count);
            for (int32_t i = 0; i < count; ++i)
            {
                Ref<game::SeatPanel> panel = AddScript<game::SeatPanel>("SeatPanel");
                Ref<MorvaEngine::GameObject> pgo = panel->get_gameObject();
                panel->amountLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Amount", pgo));
                panel->nameLabel = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Name", pgo));
                panel->stateMarker = Engine().CreateGameObject("State", pgo);
                panel->stateFlagMarker = Engine().CreateGameObject("StateFlag", pgo);
                panel->activeMarker = Engine().CreateGameObject("Turn", pgo);
                panel->pictureImage = AddScriptTo<game::GameImage>(Engine().CreateGameObject("Picture", pgo));
                panel->landlordMark = Engine().CreateGameObject("LandlordMark");
                // Starts hidden, so a test sees the mark only after something turned it on.
                panel->landlordMark->SetActive(false);
                panel->countLabel = AddScript<MorvaEngine::UI::Text>("Count");
                // The bubble hangs under its seat panel, the background under the bubble and the
                // label under the background.
                Ref<game::TipBubble> bubble = AddScriptTo<game::TipBubble>(Engine().CreateGameObject("Bubble", panel->get_gameObject()));
                bubble->Background = AddScriptTo<MorvaEngine::UI::Image>(Engine().CreateGameObject("Back", bubble->get_gameObject()));
                bubble->Label = AddScriptTo<MorvaEngine::UI::Text>(Engine().CreateGameObject("Label", bubble->Background->get_gameObject()));
                panel->bubble = bubble;
                table->seatPanels->at(i) = panel;
                Ref<game::SeatArea> area = New<game::SeatArea>();
                area->cards = Row(kAreaCards);
                // Height and anchor differ from seat to seat, 12, 13, 14 and x = 0, -30, -60, so a
                // test can tell whose values a card used.
                area->throwHeight = 12.0f + (float)i;
                area->anchor = Engine().CreateGameObject("Anchor")->get_transform();
                area->anchor->set_localPosition(MorvaEngine::Vector3(-30.0f * (float)i, 10.0f, 0.0f));
                table->seatAreas->at(i) = area;
            }
            table->actionButtons = Array<Ref<MorvaEngine::GameObject>>::New(6);
            for (int32_t i = 0; i < 6; ++i)
                table->actionButtons->at(i) = Engine().CreateGameObject(("Entry" + std::to_string(i)).c_str());
            table->bidButtons = Array<Ref<MorvaEngine::UI::Selectable>>::New(8);
            for (int32_t i = 0; i < 8; ++i)
                table->bidButtons->at(i) = AddScript<MorvaEngine::UI::Selectable>("Value");
            table->hintButton = AddScript<MorvaEngine::UI::Selectable>("Hint");
            table->passButton = AddScript<MorvaEngine::UI::Selectable>("Pass");
            table->playButton = AddScript<MorvaEngine::UI::Selectable>("Play");
            table->centreRow = Row(kAreaCards);
            table->spinCard = MakeCardView("Spin");
            table->tablePanel = AddScript<game::TablePanel>("TablePanel");
            table->tablePanel->panelA = Engine().CreateGameObject("ThreePlayers");
            table->tablePanel->viewFlag = false;  // the 2D view: plays fly along their path
            table->effectPanel = MakeEffects();
            table->resultPanel = MakeResultPanel();
            table->comboPanel = MakeChooser();
            table->sequencer = AddScript<game::EffectSequencer>("Sequencer");
            view = AddScriptTo<game::landlord::WildCardTableView>(go);
            // The link runs both ways: the view finds its table here, and the table finds the view
            // as its screen. Both are set before the view is bound and started.
            view->view = table;
            table->screen = view;
            // Has to come before the view starts, so that its card creation finds the clones
            // waiting: eight if the options ask for four players, otherwise three.
            QueueCards(four ? 8 : 3);  // the bottom cards
            // Binding comes before Begin, and Receive depends on it: a server text reaches the
            // view through the current router.
            view->BindRouter();
            view->Begin();
        }

        Ref<CardView> MakeCardView(const char* name = "card")
        {
            // Mesh and view share one game object, and Awake is called by hand once both are on
            // it.
            Ref<game::CardMesh> mesh = MakeCard(atlas, name);
            Ref<CardView> card = AddScriptTo<CardView>(mesh->get_gameObject());
            card->Awake();
            return card;
        }
        Ref<CardObjects> Row(int32_t n)
        {
            Ref<CardObjects> row = New<CardObjects>();
            for (int32_t i = 0; i < n; ++i)
                row->Add(MakeCardView());
            return row;
        }
        void QueueCards(int32_t n)
        {
            // Queues the game object and not the view, because that is what the clone call has to
            // return. Each entry answers one call, in the order queued.
            for (int32_t i = 0; i < n; ++i)
                fake_engine::Recorder().QueueObjectResult(kCloneAt, MakeCardView("clone")->get_gameObject().GetObject());
        }
        Ref<game::EffectPanel> MakeEffects()
        {
            Ref<game::EffectPanel> effects = AddScript<game::EffectPanel>("Effects");
            effects->effects = Array<Ref<MorvaEngine::GameObject>>::New(7);
            for (int32_t i = 0; i < 7; ++i)
                effects->effects->at(i) = Engine().CreateGameObject(("Effect" + std::to_string(i)).c_str());
            effects->sprites = Array<Ref<MorvaEngine::Sprite>>::New(8);
            for (int32_t i = 0; i < 8; ++i)
                effects->sprites->at(i) = NewSprite("call");
            effects->mainRenderer = Cast<MorvaEngine::SpriteRenderer>(Engine().AddComponent(Engine().CreateGameObject("Main"), ClassOf<MorvaEngine::SpriteRenderer>()));
            effects->subRenderer = Cast<MorvaEngine::SpriteRenderer>(Engine().AddComponent(Engine().CreateGameObject("Sub"), ClassOf<MorvaEngine::SpriteRenderer>()));
            effects->subObject = Engine().CreateGameObject("SubObject");
            effects->frameObject = Engine().CreateGameObject("Frame");
            effects->choiceImage = AddScript<MorvaEngine::UI::Image>("Banner");
            effects->choiceSpriteYes = NewSprite("lose");
            effects->choiceSpriteNo = NewSprite("win");
            return effects;
        }
        Ref<game::landlord::LandlordResultPanel> MakeResultPanel()
        {
            Ref<game::landlord::LandlordResultPanel> result = AddScript<game::landlord::LandlordResultPanel>("Result");
            // Hidden at first, so that a test can see the result being opened.
            result->get_gameObject()->SetActive(false);
            // Four rows whatever the number of seats; at a table of three the last one has no
            // player.
            result->seatRows = Array<Ref<game::ResultRowItem>>::New(4);
            for (int32_t i = 0; i < 4; ++i)
            {
                Ref<game::ResultRowItem> row = AddScript<game::ResultRowItem>("Row");
                row->Icon = AddScript<MorvaEngine::UI::Image>("Icon");
                row->AmountText = AddScript<MorvaEngine::UI::Text>("Amount");
                row->WinSprite = NewSprite("win");
                row->LoseSprite = NewSprite("lose");
                result->seatRows->at(i) = row;
            }
            result->winObject = Engine().CreateGameObject("Win");
            result->loseObject = Engine().CreateGameObject("Lose");
            result->winImage = AddScript<MorvaEngine::UI::Image>("WinImage");
            result->loseImage = AddScript<MorvaEngine::UI::Image>("LoseImage");
            // The loop runs over the addresses of the fields, so that each new label lands in the
            // panel itself. A list of copies would leave the fields empty.
            for (Ref<MorvaEngine::UI::Text>* text : { &result->amountText, &result->detailText0, &result->detailText1, &result->detailText2,
                                                       &result->detailText3, &result->detailText4 })
                *text = AddScript<MorvaEngine::UI::Text>("Detail");
            return result;
        }
        Ref<game::landlord::WildComboPanel> MakeChooser()
        {
            Ref<game::landlord::WildComboPanel> chooser = AddScript<game::landlord::WildComboPanel>("Chooser");
            chooser->panelObject = Engine().CreateGameObject("ChooserPanel");
            chooser->panelObject->SetActive(false);
            chooser->wildLabel = AddScript<MorvaEngine::UI::Text>("WildLabel");
            chooser->cardSprites = Array<Ref<MorvaEngine::Sprite>>::New(54);
            for (int32_t i = 0; i < 54; ++i)
                chooser->cardSprites->at(i) = NewSprite("face");
            // The rows are put in place by hand and the chooser's Build is not called. It would
            // take its rows and images from the same clone queue that holds the bottom cards.
            chooser->rows = Array<Ref<game::landlord::CardImageRow>>::New(game::landlord::WildComboPanel::kRows);
            for (int32_t k = 0; k < game::landlord::WildComboPanel::kRows; ++k)
            {
                Ref<game::landlord::CardImageRow> row = AddScript<game::landlord::CardImageRow>("ChooserRow");
                row->chooserItem = AddScript<game::UiItem>("combo_row");
                row->images = New<game::landlord::CardImageRow::ImageList>();
                for (int32_t i = 0; i < game::landlord::CardImageRow::kImages; ++i)
                    row->images->Add(AddScript<MorvaEngine::UI::Image>("Image"));
                chooser->rows->at(k) = row;
            }
            return chooser;
        }
        static Ref<MorvaEngine::Sprite> NewSprite(const char* name)
        {
            // The name lets a test recognise a sprite. The 54 card faces share one name and differ
            // only as objects, so they have to be compared by reference.
            return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), name));
        }
        static Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
        // A table message from its JSON text.
        static Ref<game::landlord::TableMessage> Message(const std::string& json)
        {
            // Uses EXPECT, since ASSERT works only in a function that returns nothing. If the
            // reading gives null, the test is marked as failed and the caller still gets the null.
            Ref<game::landlord::TableMessage> m = game::PackUtil::FromJson<game::landlord::TableMessage>(S(json));
            EXPECT_NE(m.Get(), nullptr) << json;
            return m;
        }
        // The routed path: what the router does with a server text.
        void Receive(const std::string& json) { game::landlord::WildCardRouter::get_Current()->Dispatch(S(json)); }
        // Looks at the object's own flag; a hidden parent does not make this false.
        bool Active(const Ref<MorvaEngine::GameObject>& o) { return o->get_activeSelf(); }
        bool Entry(int32_t i) { return Active(table->actionButtons->at(i)); }
        // Copies the texts shown since SetUp cleared the list, in list order, so that a test can
        // compare plain strings.
        std::vector<std::string> Notices()
        {
            std::vector<std::string> out;
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            for (int32_t i = 0; i < shown->get_Count(); ++i)
                out.push_back(Utf8(shown->get_Item(i)));
            return out;
        }
        void Frames(float seconds, float step = 0.05f)
        {
            // Runs whole steps: 0.1 seconds take two frames of 0.05, and 0.12 are rounded up to
            // three. The 1e-4 keeps the rounding error of the summed floats from adding a frame.
            // The step has to be above zero, or the loop would not end.
            for (float t = 0.0f; t < seconds - 1e-4f; t += step)
                fake_engine::CoroutineDriver::Frame(step);
        }

        Ref<game::MeshUVGrid> atlas;
        Ref<game::RequestApi> api;
        // State that was there before the test; a kept null is put back as null.
        Ref<game::PlayerInfo> keptPlayer;
        Ref<game::RequestApi::PlayerList> keptPlayers;
        Ref<game::landlord::WildCardController> table;
        Ref<game::landlord::WildCardTableView> view;
        Ref<game::SessionController> keptSession;
        // Filled only when MakeTable gets options; seated tells TearDown whether it was.
        Ref<game::RoomInfo> keptRoom;
        bool seated = false;
        static inline std::vector<std::string> s_Lines;
    };
}
