// The club screen on a code-built club scene, run by the fake engine's script runner on its
// virtual clock: the start and the destruction, the data wait, the 70024 poll and the action
// pump, clicks, the menu and the lists, and the item display.
#include "Game/Common/ListView.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/Services/NoticeService.h"
#include "Game/Tests/NoticeRig.h"
#include "Game/Lobby/Club/ClubController.h"
#include "Game/Lobby/Club/ClubScreen.h"
#include "Game/Session/PlayerInfo.h"
#include "Game/Lobby/Tests/Support/ClubFixture.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Lobby/Tests/Support/ClubScene.h"
#include "Game/Lobby/LobbyPanels.h"
#include "Managed/Api/Tests/FakeEngine/ScriptRunner.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Managed/UI/Widgets/Text.h"
#include "Managed/UI/Widgets/Toggle.h"

namespace club_screen_tests
{
    using namespace club_test;
    using fake_engine::ScriptRunner;
    using GameObjectRef = Ref<MorvaEngine::GameObject>;

    // Fixture for the club screen tests. A test may first call Serve, then Open to build the scene
    // and run the screen's Start; after that it moves the virtual clock with Run or single frames
    // and acts through Click, Select or the screen's own methods. The results are read from the
    // controller's objects, the model and the recorded requests.
    class ClubScreenTest : public ClubTest
    {
    protected:
        void SetUp() override
        {
            ClubTest::SetUp();
            ScriptRunner::Install();
            notices = PlaceNoticeService(3);
            // The shown texts are static and outlive a test, so they are emptied here; otherwise
            // LastNotice could return a notice from the test before.
            game::NoticeService::get_ShownTexts()->Clear();
        }
        void TearDown() override
        {
            // A test may end with its screen still current. The destruction is then called by
            // hand, as no further frame runs here. When currentView is already null the screen has
            // been taken down and must not be destroyed twice.
            if (screen.Get() != nullptr && game::ClubListModel::currentView.Get() != nullptr)
                screen->OnDestroy();
            game::NoticeService::set_Instance(nullptr);
            screen = nullptr;
            c = nullptr;
            ClubTest::TearDown();
        }

        // The scene, then the engine's first frame (the screen's Start).
        void Open()
        {
            // The scene object is a local, so the root and the controller are copied into the
            // fixture's fields. A second Open in the same test replaces them, and from then on the
            // helpers work on the newer scene.
            club_test::ClubScene scene;
            root = scene.root;
            c = scene.c;
            // Awake attaches the screen, so c->screen can be read only after this call.
            c->Awake();
            screen = Cast<game::ClubScreen>(c->screen);
            // ASSERT_NE needs a function that returns void, which is why Open hands its results
            // over in fields instead of returning the screen.
            ASSERT_NE(screen.Get(), nullptr);
            // The link to the controller is set before the frame below, so that Start already
            // finds its view.
            screen->view = c;
            // A frame of zero seconds runs Start without moving the clock, so the waits the tests
            // measure begin at the end of Open.
            ScriptRunner::Frame(0.0f);
        }
        void Run(float seconds, float step = 0.05f)
        {
            // The small tolerance absorbs the rounding error of adding up floats. Run(0.1f) with
            // the default step gives two frames, at t = 0 and 0.05; without the tolerance a sum
            // slightly below the target would add one frame too many.
            for (float t = 0.0f; t < seconds - 1e-4f; t += step)
                ScriptRunner::Frame(step);
        }
        // Builds an item as the screen receives it: the object's name selects the action or
        // display key, and the optional data travels in a ParamNode on the same object. Without
        // data the value holder is left as it is.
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
        // The action is an index into kActionNames. The click goes by the item's name, so this
        // takes the same lookup as a tapped button.
        void Click(int32_t action, Ref<System::Object> data = nullptr) { screen->OnClick(Item(club::kActionNames[action], data), nullptr); }
        Ref<game::ClubEntry> Select(int32_t clubId, int32_t role = 0)
        {
            Ref<game::ClubEntry> entry = AddClub(clubId, role);
            // The selection is a position in the model's list, not a club id, so the id is looked
            // up first. Setting it also notifies the open screen through the model's changed
            // callback.
            model->SetSelectedIndex(model->IndexOfClub(clubId));
            return entry;
        }
        int32_t Count(const std::vector<int32_t>& ids, int32_t id) { return (int32_t)std::count(ids.begin(), ids.end(), id); }
        // Returns an empty string when no notice was shown, so a search for an expected text then
        // fails instead of reading item -1 of the list.
        std::string LastNotice()
        {
            Ref<game::NoticeService::TextList> shown = game::NoticeService::get_ShownTexts();
            return shown->get_Count() > 0 ? Utf8(shown->get_Item(shown->get_Count() - 1)) : "";
        }

        GameObjectRef root;
        Ref<game::ClubController> c;
        Ref<game::ClubScreen> screen;
        Ref<game::NoticeService> notices;
    };

    // [SECTION] Life cycle and the three coroutines
    TEST_F(ClubScreenTest, TheDataWaitLooksEveryHalfSecondAndShowsTheHomeOnce)
    {
        Serve();
        Open();
        EXPECT_EQ(game::ClubListModel::currentView.Get(), screen.Get());
        EXPECT_TRUE(c->waitIndicator->get_activeSelf());
        // Hidden by hand, so that finding it active later proves that the data wait showed it.
        c->homePanel->SetActive(false);
        Run(1.5f);
        EXPECT_TRUE(c->waitIndicator->get_activeSelf());  // no list, no counts yet
        // The wait ends once the list and the counts are there. The fresh counts reply counts no
        // clubs, which is the case that leads to the home panel.
        model->clubs = New<game::ClubListModel::ClubList>();
        model->counts = New<game::ClubCountsReply>();
        // Half a second is one interval of the wait, so exactly one more look is enough to notice
        // the data.
        Run(0.5f);
        EXPECT_FALSE(c->waitIndicator->get_activeSelf());
        EXPECT_TRUE(c->homePanel->get_activeSelf());  // no clubs counted: the home
        // Once only: hidden again, the home stays hidden.
        c->homePanel->SetActive(false);
        Run(1.0f);
        EXPECT_FALSE(c->homePanel->get_activeSelf());
    }

    // Requests are expected at about 1, 2 and 3 seconds, so 3.2 seconds give three with some
    // margin. A request sent right at the start would make four.
    TEST_F(ClubScreenTest, ThePollAsksTheClubStateEachSecondUntilTheScreenGoes)
    {
        Serve();
        Open();
        Run(3.2f);
        // SentClubIds hands over the ids recorded since its last call and empties the record, so
        // the count after the destruction starts from zero.
        EXPECT_EQ(Count(SentClubIds(), club::kClubState), 3);
        MorvaEngine::Object::Destroy(screen);
        // Destroy takes effect at the end of a frame, so one frame has to pass before the screen
        // has let go of currentView.
        ScriptRunner::Frame(0.05f);
        EXPECT_EQ(game::ClubListModel::currentView.Get(), nullptr);
        Run(3.0f);
        EXPECT_EQ(Count(SentClubIds(), club::kClubState), 0);
        // The service's event no longer reaches the destroyed screen.
        Deliver(club::kTables, "{\"ClubId\":1,\"Tables\":[]}");
    }

    // Opening and closing the club scene again and again leaves no handler, selection callback,
    // live screen or running poll behind.
    TEST_F(ClubScreenTest, FiftyRoundTripsLeaveNoHandlerOrPollBehind)
    {
        Serve();
        auto handlers = [this] {
            Ref<game::ClubService::MessageHandler> all = service->messageReceived.Get();
            return all.Get() != nullptr ? all->GetInvocationList()->get_Length() : 0;
        };
        // Taken before the first Open, so it holds whatever handlers exist without a screen. Each
        // open screen must add exactly one to it.
        const int32_t baseline = handlers();
        ASSERT_EQ(model->changed.Get(), nullptr);
        for (int round = 0; round < 50; ++round)
        {
            Open();
            Run(0.1f);
            // Checked in every round, so a leftover handler fails in the round after it was left,
            // with the round's number in the message.
            ASSERT_EQ(handlers(), baseline + 1) << round;
            ASSERT_EQ(game::ClubListModel::currentView.Get(), screen.Get()) << round;
            // Destroying the root takes the controller and the screen with it, as leaving the
            // scene does.
            MorvaEngine::Object::Destroy(root);
            ScriptRunner::Frame(0.05f);
            ASSERT_EQ(handlers(), baseline) << round;
            ASSERT_EQ(model->changed.Get(), nullptr) << round;
            ASSERT_EQ(game::ClubListModel::currentView.Get(), nullptr) << round;
        }
        // Empties the record before the final wait. A round lasts about 0.15 seconds, too short
        // for a poll to ask, so a poll that outlived its screen would show up during the 2.5
        // seconds that follow.
        SentClubIds();
        Run(2.5f);
        EXPECT_EQ(Count(SentClubIds(), club::kClubState), 0);
        screen = nullptr;
    }

    // The pump takes one queue entry per frame. The null entry in the middle must neither stop it
    // nor change the order: 1 runs in the first frame, and 2 has run by the end of the third.
    TEST_F(ClubScreenTest, QueuedActionsRunOnePerPumpTickInOrder)
    {
        Open();
        std::vector<int> ran;
        screen->EnqueueAction(System::Action<>::Create([&ran] { ran.push_back(1); }));
        screen->EnqueueAction(nullptr);
        screen->EnqueueAction(System::Action<>::Create([&ran] { ran.push_back(2); }));
        ScriptRunner::Frame(0.05f);
        EXPECT_EQ(ran, std::vector<int>({ 1 }));
        ScriptRunner::Frame(0.05f);  // the null entry
        ScriptRunner::Frame(0.05f);
        EXPECT_EQ(ran, std::vector<int>({ 1, 2 }));
    }

    TEST_F(ClubScreenTest, ASecondScreenRegistersOnceAndSelectionReachesOnlyTheLiveOne)
    {
        Open();
        screen->OnDestroy();
        // Keeps the first screen's object referenced after its OnDestroy. The single callback
        // counted at the end is therefore due to the screen unregistering itself, not to the
        // object having been collected.
        Ref<game::ClubScreen> first = screen;
        Open();
        Select(4);
        EXPECT_TRUE(c->clubPanel->get_activeSelf());
        // An index of -1 means that no club is selected, which hides the club panel.
        model->SetSelectedIndex(-1);
        EXPECT_FALSE(c->clubPanel->get_activeSelf());
        EXPECT_EQ(model->changed->GetInvocationList()->get_Length(), 1);
        (void)first;
    }

    // [SECTION] Clicks
    TEST_F(ClubScreenTest, MemberPagesAndTheAmountSteps)
    {
        Serve();
        Open();
        Ref<game::ClubEntry> entry = Select(9);
        struct Case
        {
            // Action 0 goes back a page and action 1 goes forward. A request covers ten members,
            // so 25 members make three pages and 30 fill exactly three: forward from page 3 asks
            // for page 3 again in both cases.
            int32_t action, page, members;
            int32_t askedPage;  // -2: nothing asked
            // Going back from 5 asks for page 4 but leaves memberPage at 5, while going forward
            // from 2 moves it to 3 at once.
            int32_t pageAfter;
        };
        const Case cases[] = {
            { 0, 5, 0, 4, 5 }, { 0, 1, 0, -2, 1 }, { 0, 0, 0, 0, 0 },
            { 1, 3, 25, 3, 3 }, { 1, 2, 30, 3, 3 }, { 1, 3, 30, 3, 3 },
        };
        for (const Case& k : cases)
        {
            // Drops the requests of the selection and of the previous case, so that the click's
            // own request is the one counted.
            SentClubIds();
            entry->memberPage = k.page;
            entry->ValueB = k.members;
            Click(k.action);
            // Read once and kept, because a second call would return an empty list.
            std::vector<int32_t> sent = SentClubIds();
            if (k.askedPage == -2)
                EXPECT_EQ(Count(sent, club::kMembers), 0) << k.action << " " << k.page;
            else
            {
                ASSERT_EQ(Count(sent, club::kMembers), 1) << k.action << " " << k.page;
                const std::string page = k.askedPage == 0 ? "" : "\"Int2\":" + std::to_string(k.askedPage) + ",";  // 0 is not written
                EXPECT_EQ(LastBody(club::kMembers), "{\"Int1\":9," + page + "\"Int3\":10}");
            }
            EXPECT_EQ(entry->memberPage, k.pageAfter);
        }
        // Action 14 lowers the amount and action 15 raises it. Starting near the ends with a
        // balance of 4, the steps must land exactly on 0 and 1 and not beyond them.
        api->myPlayer->ValueD = 4;
        c->amountSlider->set_value(0.2f);
        Click(14);
        EXPECT_EQ(c->amountSlider->get_value(), 0.0f);
        c->amountSlider->set_value(0.8f);
        Click(15);
        EXPECT_EQ(c->amountSlider->get_value(), 1.0f);
    }

    TEST_F(ClubScreenTest, AddingATableToAFullClubShowsTheNoticeAndNoPicker)
    {
        Open();
        Ref<game::ClubEntry> entry = Select(9);
        // The tables can be blank, since the check goes by their number alone.
        for (int32_t i = 0; i < club::kTableLimit; ++i)
            entry->tables->Add(New<game::ClubTable>());
        c->gamePickerPanel->SetActive(false);
        Click(31);
        EXPECT_FALSE(c->gamePickerPanel->get_activeSelf());
        EXPECT_NE(LastNotice().find(std::to_string(club::kTableLimit)), std::string::npos);
        // One table below the limit is the highest count that still opens the picker, so both
        // sides of the boundary are covered.
        entry->tables->RemoveAt(0);
        Click(31);
        EXPECT_TRUE(c->gamePickerPanel->get_activeSelf());
    }

    TEST_F(ClubScreenTest, UnknownNamesAndTheEmptyCasesDoNothing)
    {
        Open();
        c->joinNumberInput->set_text(S(""));
        // Action 10 on an empty number leaves the field empty.
        Click(10);
        EXPECT_EQ(Utf8(c->joinNumberInput->get_text()), "");
        screen->OnClick(Item("btnDigit#7"), nullptr);
        EXPECT_EQ(Utf8(c->joinNumberInput->get_text()), "");
        // The part before the # names the action and the part after it is the digit to append. The
        // same suffix behind an unknown name, as above, does nothing.
        screen->OnClick(Item((std::string(club::kActionNames[11]) + "#7").c_str()), nullptr);
        EXPECT_EQ(Utf8(c->joinNumberInput->get_text()), "7");
    }

    // [SECTION] Menu, lists and panels
    TEST_F(ClubScreenTest, TheMenuVariantFollowsRoleAndGrade)
    {
        Open();
        struct Case
        {
            int32_t role, grade, variant;
        };
        // The grade matters for role 0 alone, where 5 gives variant 2 and 4 still gives variant 0.
        // Role 1 stays at variant 0 even with grade 9, and role 2 gets variant 1.
        const Case cases[] = { { 0, 5, 2 }, { 0, 4, 0 }, { 1, 9, 0 }, { 2, 0, 1 } };
        for (const Case& k : cases)
        {
            // Every case adds a club with the same id 3. Without the reset IndexOfClub could find
            // the entry of the case before, with the old role.
            model->Reset();
            Select(3, k.role);
            api->myPlayer->ValueE = k.grade;
            screen->ToggleMenu();
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_EQ(c->menuVariants->at(i)->get_activeSelf(), i == k.variant) << k.role << " " << k.grade;
            // The second toggle closes the menu, so no variant may stay active.
            screen->ToggleMenu();
            for (int32_t i = 0; i < 3; ++i)
                EXPECT_FALSE(c->menuVariants->at(i)->get_activeSelf());
        }
    }

    TEST_F(ClubScreenTest, TheMessageLogDropsSettledMessagesAndTheAmountPanelSplitsTheBalance)
    {
        Open();
        Ref<game::ClubEntry> entry = Select(3);
        // States 0 and -1 count as settled. ShowMessageLog removes these messages from the club's
        // own list, leaving 3 and 2 in their old order.
        for (int32_t state : { 3, 0, -1, 2 })
        {
            Ref<game::ClubMessage> m = New<game::ClubMessage>();
            m->State = state;
            entry->messages->Add(m);
        }
        c->messageListView->get_gameObject()->SetActive(true);
        screen->ShowMessageLog();
        ASSERT_EQ(entry->messages->get_Count(), 2);
        EXPECT_EQ(entry->messages->get_Item(0)->State, 3);
        EXPECT_EQ(entry->messages->get_Item(1)->State, 2);
        EXPECT_FALSE(c->messageEmptyHint->get_activeSelf());

        // The panel opens with the slider in the middle, and the amount is rounded down: half of 7
        // is 3.5, which gives 3. With a balance of 0 both start at zero.
        api->myPlayer->ValueD = 7;
        screen->ShowAmountPanel(true);
        EXPECT_EQ(c->amountSlider->get_value(), 0.5f);
        EXPECT_EQ(screen->transferAmount, 3);
        api->myPlayer->ValueD = 0;
        screen->ShowAmountPanel(true);
        EXPECT_EQ(c->amountSlider->get_value(), 0.0f);
        EXPECT_EQ(screen->transferAmount, 0);
    }

    TEST_F(ClubScreenTest, TheTableHintsAndTheAddButtonFollowRoleAndTableCount)
    {
        Open();
        struct Case
        {
            int32_t role, tables;
            bool first, second, add;
        };
        // Role 0 sees the first hint without tables, the add button with 3 tables, and neither
        // with 8. Without tables role 5 sees the second hint, and role 3 sees nothing.
        const Case cases[] = {
            { 0, 0, true, false, false }, { 0, 8, false, false, false }, { 0, 3, false, false, true },
            { 5, 0, false, true, false }, { 3, 0, false, false, false },
        };
        for (const Case& k : cases)
        {
            model->Reset();
            Ref<game::ClubEntry> entry = Select(3, k.role);
            for (int32_t i = 0; i < k.tables; ++i)
                entry->tables->Add(New<game::ClubTable>());
            screen->FillTableList();
            EXPECT_EQ(c->tableStatusIcons->first->get_activeSelf(), k.first) << k.role << " " << k.tables;
            EXPECT_EQ(c->tableStatusIcons->second->get_activeSelf(), k.second) << k.role << " " << k.tables;
            EXPECT_EQ(c->addTableButton->get_activeSelf(), k.add) << k.role << " " << k.tables;
        }
    }

    // [SECTION] Item display
    TEST_F(ClubScreenTest, AGameIconWithoutNumbersIsLoggedAndStillSet)
    {
        Open();
        Ref<game::RoomEntry> entry = New<game::RoomEntry>();
        // Static, so that the loader's lambda can use it without a capture. It is cleared on the
        // next line because its contents would survive into a repeated run of the test.
        static std::vector<std::string> asked;
        asked.clear();
        // The loader records the requested names and returns no object, so the test needs no real
        // asset.
        game::BundleManager::resourceLoader = game::ResourceLoader::Create(
            [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                asked.push_back(Utf8(name));
                return Ref<MorvaEngine::Object>();
            });
        Ref<game::UiItem> item = Item(club::kDisplayKeys[8], entry);
        item->image = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
        screen->DisplayItem(item);
        // The loader is static too. It is taken out before the checks, so that no later test loads
        // through this lambda.
        game::BundleManager::resourceLoader = nullptr;
        EXPECT_TRUE(Logged(2, "icon"));
        // The entry carries no numbers, so the icon's name is built with 0 in their place. The
        // check looks for it as a part of the asked name, since a path may surround it.
        const std::string expected = std::string(club::kGameIconPrefix) + club::kGameIconText + "0" + club::kGameIconSuffix;
        EXPECT_NE(std::find_if(asked.begin(), asked.end(), [&](const std::string& a) { return a.find(expected) != std::string::npos; }), asked.end());
    }

    TEST_F(ClubScreenTest, MemberControlsFollowTheRoleOrder)
    {
        Open();
        // A lower number is the higher role, and the controls appear for members strictly below
        // one's own. Role 0 gets them for roles 1 to 5, role 3 for roles 4 and 5, and equal roles
        // get none.
        for (int32_t myRole : { 0, 3 })
        {
            model->Reset();
            Select(3, myRole);
            for (int32_t memberRole = 0; memberRole <= 5; ++memberRole)
            {
                Ref<game::ClubMember> member = New<game::ClubMember>();
                member->role = (uint8_t)memberRole;
                for (int32_t key : { 19, 20, 21, 22 })
                {
                    Ref<game::UiItem> item = Item(club::kDisplayKeys[key], member);
                    item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
                    item->image = AddScriptTo<MorvaEngine::UI::Image>(Engine().CreateGameObject("image"));
                    // Both parts start in the opposite of the expected state, so a display call
                    // that changes nothing fails the test.
                    item->label->set_enabled(!(myRole < memberRole));
                    item->image->set_enabled(!(myRole < memberRole));
                    screen->DisplayItem(item);
                    // Keys 19 and 22 switch the item's label, keys 20 and 21 its image.
                    const bool on = key == 19 || key == 22 ? item->label->get_enabled() : item->image->get_enabled();
                    EXPECT_EQ(on, myRole < memberRole) << myRole << " " << memberRole << " " << key;
                }
            }
        }
    }

    TEST_F(ClubScreenTest, CountTextsJoinTheLabelTheCountAndTheLimit)
    {
        Open();
        Ref<game::ClubEntry> entry = Select(3);
        entry->ValueB = 12;
        // The item carries no data: the count of 12 comes from the selected club, and the limit of
        // 1000 is supplied by the screen.
        Ref<game::UiItem> item = Item(club::kDisplayKeys[17]);
        item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
        screen->DisplayItem(item);
        EXPECT_EQ(Utf8(item->label->get_text()), std::string(club::kCountOpen) + club::kCountLabel + club::kCountMiddle + "12" + club::kCountSeparator + "1000");
        // Key 5 changes nothing.
        Ref<game::UiItem> plain = Item(club::kDisplayKeys[5]);
        plain->label = AddScriptTo<MorvaEngine::UI::Text>(plain->get_gameObject());
        plain->label->set_text(S("kept"));
        screen->DisplayItem(plain);
        EXPECT_EQ(Utf8(plain->label->get_text()), "kept");
    }
    TEST_F(ClubScreenTest, ListRowsAndScreenItemsAreFilledByTheScreen)
    {
        Open();
        // Every list of the screen fills its rows through the screen's display.
        for (const Ref<game::ListView>& list : { c->clubListView, c->tableListView, c->clubTablesView, c->gamePickerView, c->memberListView, c->applyListView,
                                                 c->messageListView, c->slotListView })
            EXPECT_NE(list->itemBinder.Get(), nullptr);

        // A message row shows its text.
        Ref<game::ClubMessage> message = New<game::ClubMessage>();
        message->Id = 4;
        message->State = 1;
        message->Text1 = S("hello club");
        Ref<game::UiItem> row = Item("messageText", message);
        row->label = AddScriptTo<MorvaEngine::UI::Text>(row->get_gameObject());
        // Called through the list's binder and not through DisplayItem, which shows that the
        // binder really leads to the screen's display.
        c->messageListView->itemBinder->Invoke(row);
        EXPECT_EQ(Utf8(row->label->get_text()), "hello club");

        // An item of the screen shows the selected club after a click changed it.
        Ref<game::ClubEntry> entry = Select(7);
        entry->ValueA = 42;
        // Added under the scene's root after Open, so the refresh has to find items that did not
        // exist when the screen started.
        GameObjectRef cards = Engine().CreateGameObject("clubBalance", root);
        Ref<game::UiItem> shown = AddScriptTo<game::UiItem>(cards);
        shown->label = AddScriptTo<MorvaEngine::UI::Text>(cards);
        Click(21);  // btnCloseTab1: any click refreshes the items
        EXPECT_EQ(Utf8(shown->label->get_text()), "42");

        // A tapped item's channel-1 hook is the screen's click.
        c->createPanel->SetActive(false);
        screen->ClickHookA(Item(club::kActionNames[5]), nullptr);  // btnOpenCreate
        EXPECT_TRUE(c->createPanel->get_activeSelf());
    }
    TEST_F(ClubScreenTest, TheLeaveBoxsAnswerReachesTheScreen)
    {
        Serve();
        Open();
        Select(5, 3);  // a member, not the owner
        SentClubIds();
        Ref<game::MessageBoxArgs> box = New<game::MessageBoxArgs>();
        box->boxId = S(club::kLeaveBox);
        // The box carries the club's id first and the user's id second. Both answers below use
        // this same box, so the button number alone decides whether the leave is sent.
        box->arguments = Array<Ref<System::Object>>::New(2);
        box->arguments->at(0) = Box(5);
        box->arguments->at(1) = Box(kUser);
        screen->OnNumberedClick(1, box);  // declined: nothing sent
        EXPECT_EQ(Count(SentClubIds(), club::kLeave), 0);
        screen->OnNumberedClick(0, box);  // confirmed: the leave goes out
        EXPECT_EQ(Count(SentClubIds(), club::kLeave), 1);
    }
}
