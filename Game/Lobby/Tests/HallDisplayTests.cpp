// What the hall's items show: the takers' order, the hall's own rules by the item's first
// name part, and the game list's (mode 0) and the room rows' (mode 1) binders.
#include "Game/Lobby/Tests/Support/HallFixture.h"

#include "Game/Common/HallRecords.h"
#include "Game/Requests/VariantChoice.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Common/TextLabel.h"
#include "Game/Session/Pack/PackRecords.h"
#include "Managed/UI/Core/Shadow.h"
#include "Managed/UI/Widgets/Slider.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace hall_display_tests
{
    using namespace lobby_test;
    namespace hall = game::lobby_texts::hall;

    // A sub-panel that takes every item it is asked to show.
    class TakingPanel : public game::PanelBase
    {
        QUORAX_CLASS(TakingPanel, "", "HallDisplayTakingPanel", game::PanelBase)

    public:
        TakingPanel() {}
        bool DisplayItem(Ref<game::UiItem>) override
        {
            ++asked;
            return true;
        }
        int32_t asked;
    };

    // An item display that takes nothing but counts what it was asked.
    class CountingDisplay : public game::ItemDisplaySource
    {
        QUORAX_CLASS(CountingDisplay, "", "HallDisplayCountingDisplay", game::ItemDisplaySource)

    public:
        CountingDisplay() {}
        bool DisplayItem(Ref<game::UiItem>) override
        {
            ++asked;
            // False passes the item on, so the hall's own rule still runs after this display has
            // been asked.
            return false;
        }
        int32_t asked;
    };

    class HallDisplayTest : public HallTest
    {
    protected:
        void SetUp() override
        {
            HallTest::SetUp();
            // The flag is set before Open so that it already holds while the hall starts up.
            s_ServeSprites = true;
            Open();
        }
        // An item with a text label; its text after the hall showed it.
        std::string Shown(const std::string& name, Ref<System::Object> data = nullptr)
        {
            Ref<game::UiItem> item = Item(name, data);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->label->set_text(S("unchanged"));
            screen->DisplayItem(item);
            return Utf8(item->label->get_text());
        }
        // An item with an image.
        Ref<game::UiItem> Pictured(const std::string& name, Ref<System::Object> data = nullptr)
        {
            Ref<game::UiItem> item = Item(name, data);
            item->image = AddScriptTo<MorvaEngine::UI::Image>(Child("Image", item->get_gameObject()));
            return item;
        }
        // Banner number 4 and the name "Mahjong" are the same for each entry, and the banner and
        // name tests expect exactly these. The kind is left unset; the download test fills it in
        // itself.
        Ref<game::RoomEntry> Game(int32_t id, int32_t icon, int32_t state)
        {
            Ref<game::RoomEntry> e = New<game::RoomEntry>();
            e->Id = id;
            e->iconNumber = icon;
            e->state = state;
            e->bannerNumber = 4;
            e->Name = S("Mahjong");
            return e;
        }
        static std::string Rule(int32_t rule) { return hall::kRuleNames[rule]; }
        static std::string Prefix(Ref<System::String> prefix) { return Utf8(prefix); }
    };

    TEST_F(HallDisplayTest, AnItemASubPanelTakesNeverReachesTheOthers)
    {
        Ref<TakingPanel> panel = AddScript<TakingPanel>("Taking");
        screen->panels->Add(nullptr);  // a sub-panel that did not load is passed over
        screen->panels->Add(panel);
        Ref<CountingDisplay> chooser = New<CountingDisplay>();
        screen->itemDisplay = chooser;
        // The marker survives because the taking panel returns true without writing a text. The
        // chooser's count of 0 below shows that the search ended at that panel.
        EXPECT_EQ(Shown(Rule(0)), "unchanged");
        EXPECT_EQ(panel->asked, 1);
        EXPECT_EQ(chooser->asked, 0);
        // Without it the chooser is asked, then the hall's own rule shows the count.
        screen->panels->Clear();
        EXPECT_EQ(Shown(Rule(0)), "0");
        EXPECT_EQ(chooser->asked, 1);
    }

    TEST_F(HallDisplayTest, TheNoticeCounterShowsAndItsDotFollowsIt)
    {
        // The dot is switched on first, so that finding it off at a count of 0 proves the rule
        // changed it.
        controller->unreadDot->SetActive(true);
        EXPECT_EQ(Shown(Rule(0)), "0");
        EXPECT_EQ(Shown(Rule(1)), "unchanged");
        EXPECT_FALSE(controller->unreadDot->get_activeSelf());
        game::MailBoxPanel::unreadCount = 3;
        EXPECT_EQ(Shown(Rule(0)), "3");
        // The returned text is of no interest here. The item is shown so that its rule brings the
        // dot in line with the new count of 3.
        Shown(Rule(1));
        EXPECT_TRUE(controller->unreadDot->get_activeSelf());
    }

    TEST_F(HallDisplayTest, TheRulesShowTheirTexts)
    {
        api->myPlayer->Experience = 0;
        EXPECT_EQ(Shown(Rule(4)), Utf8(game::UiShared::LevelName(0)));
        EXPECT_EQ(Shown(Rule(5)), "unchanged");
        EXPECT_EQ(Shown(Rule(9)), hall::kRuleNineText);
        // The item's data is itself a string, and this rule writes it to the label as it is.
        EXPECT_EQ(Shown(Rule(11), S("held text")), "held text");
        // The two texts are indexed the opposite way to the switch: off shows entry 1 and on shows
        // entry 0.
        EXPECT_EQ(Shown(Rule(13)), hall::kJoinSwitchTexts[1]);
        screen->switch0 = true;
        EXPECT_EQ(Shown(Rule(13)), hall::kJoinSwitchTexts[0]);
        // With nothing typed into the join form a fixed text is shown. Once "Stars" is typed, the
        // label holds the prefix followed by that name.
        EXPECT_EQ(Shown(Rule(14)), hall::kJoinNameNone);
        controller->joinForm->textInput->set_text(S("Stars"));
        EXPECT_EQ(Shown(Rule(14)), std::string(hall::kJoinNamePrefix) + "Stars");
        EXPECT_EQ(Shown("notARule"), "unchanged");
    }

    TEST_F(HallDisplayTest, TheCountdownShowsOnlyWhileItsSwitchIsSet)
    {
        screen->switch2 = true;
        screen->countdown = 42;
        EXPECT_EQ(Shown(Rule(12)), std::string("42") + hall::kCountdownUnit);
        // The countdown keeps its value of 42, so the idle text can only come from the switch.
        screen->switch2 = false;
        EXPECT_EQ(Shown(Rule(12)), hall::kCountdownIdle);
    }

    TEST_F(HallDisplayTest, AnAwardShowsTheFieldItsSubKeyNames)
    {
        Ref<game::NameAmountRecord> award = New<game::NameAmountRecord>();
        award->name = S("Gold");
        award->amount = 25000;
        award->number = 7;
        // The part of the item's name after "#" picks the field: key 0 the name, key 1 the amount
        // in its short form, key 2 the number. The rule name alone picks nothing and leaves the
        // label as it was.
        EXPECT_EQ(Shown(Rule(10) + "#" + hall::kAwardSubKeys[0], award), "Gold");
        EXPECT_EQ(Shown(Rule(10) + "#" + hall::kAwardSubKeys[1], award), Utf8(game::AmountFormat::ToShortText(25000)));
        Ref<game::UiItem> item = Item(Rule(10) + "#" + hall::kAwardSubKeys[2], award);
        // The number goes to the Tag of a TextLabel component and not to the item's own text, so
        // this item is built by hand instead of through Shown.
        Ref<game::TextLabel> label = AddScriptTo<game::TextLabel>(item->get_gameObject());
        screen->DisplayItem(item);
        EXPECT_EQ(Utf8(label->get_Tag()), "7");
        EXPECT_EQ(Shown(Rule(10), award), "unchanged");  // no sub-key
    }

    TEST_F(HallDisplayTest, TheListModeImagesFoldArrowTintAndLevelBar)
    {
        // The mode is left as the set-up made it. In that mode the image of rule 2 is on and that
        // of rule 3 is off.
        Ref<game::UiItem> a = Pictured(Rule(2));
        Ref<game::UiItem> b = Pictured(Rule(3));
        screen->DisplayItem(a);
        screen->DisplayItem(b);
        EXPECT_TRUE(a->image->get_enabled());
        EXPECT_FALSE(b->image->get_enabled());

        Ref<game::UiItem> arrow = Item(Rule(8));
        controller->foldPanel->SetActive(false);
        screen->DisplayItem(arrow);
        // A quaternion holds the half angle: for 180 degrees x is the sine of 90, which is 1, and
        // w its cosine, which is 0. The comparison is exact, so a cosine computed in floating
        // point with a tiny remainder would fail here.
        EXPECT_EQ(arrow->get_transform()->get_localRotation().x, 1.0f);  // 180 degrees about x
        EXPECT_EQ(arrow->get_transform()->get_localRotation().w, 0.0f);
        controller->foldPanel->SetActive(true);
        screen->DisplayItem(arrow);
        // With the fold panel open the arrow has no rotation, which is x 0 and w 1. The same item
        // is shown twice, so the rule must also undo the turn.
        EXPECT_EQ(arrow->get_transform()->get_localRotation().x, 0.0f);
        EXPECT_EQ(arrow->get_transform()->get_localRotation().w, 1.0f);

        Ref<game::UiItem> tint = Item(Rule(6));
        Ref<MorvaEngine::UI::Shadow> outline = AddScriptTo<MorvaEngine::UI::Shadow>(tint->get_gameObject());
        // The two amounts sit on either side of the limit: at 999 coins the shadow has
        // availableColor, at 1000 unavailableColor. Only the red part is compared, so the two
        // colours must differ in red for this to tell them apart.
        api->myPlayer->set_Coins(999);
        screen->DisplayItem(tint);
        EXPECT_EQ(outline->get_effectColor().r, game::UiShared::availableColor.r);
        api->myPlayer->set_Coins(1000);
        screen->DisplayItem(tint);
        EXPECT_EQ(outline->get_effectColor().r, game::UiShared::unavailableColor.r);

        Ref<game::UiItem> bar = Item(Rule(7));
        Ref<MorvaEngine::UI::Slider> fill = AddScriptTo<MorvaEngine::UI::Slider>(bar->get_gameObject());
        api->myPlayer->Experience = 0;
        screen->DisplayItem(bar);
        EXPECT_FLOAT_EQ(fill->get_value(), game::UiShared::LevelProgress(0));
    }

    // [SECTION] Mode 0: the game list
    TEST_F(HallDisplayTest, TheGameIconFallsBackToTheIdAndTheStateHasItsColourAndBundle)
    {
        // An icon number of 0 means that the entry has none of its own, so the id 12 goes into the
        // sprite name. The next item has the same id and icon number 5, and then the 5 is used.
        Ref<game::UiItem> icon = Pictured(hall::kMode0Names[0], Game(12, 0, 0));
        screen->DisplayItem(icon);
        EXPECT_EQ(Utf8(icon->spriteName), Prefix(game::UiShared::namePrefixA) + hall::kIconText + "12" + hall::kSpriteSuffix);
        Ref<game::UiItem> own = Pictured(hall::kMode0Names[0], Game(12, 5, 0));
        screen->DisplayItem(own);
        EXPECT_EQ(Utf8(own->spriteName), Prefix(game::UiShared::namePrefixA) + hall::kIconText + "5" + hall::kSpriteSuffix);

        struct Case
        {
            int32_t state;
            float red;
            const char* bundle;
        };
        // States 3 and -3 share a bundle and a colour, and 2 and -1 both fall back to "state_0".
        // State 5 has its own bundle but keeps the plain colour, so colour and bundle are chosen
        // separately.
        const Case cases[] = { { -3, 30.0f, "state_3" }, { 3, 30.0f, "state_3" }, { 2, 1.0f, "state_0" }, { -1, 1.0f, "state_0" }, { 5, 1.0f, "state_5" } };
        for (const Case& c : cases)
        {
            Ref<game::UiItem> item = Pictured(hall::kMode0Names[1], Game(1, 1, c.state));
            screen->DisplayItem(item);
            const MorvaEngine::Color colour = item->image->get_color();
            EXPECT_EQ(colour.r, c.red) << c.state;
            // Green and blue follow from the red value: 30 goes with 255 and 0, and 1 goes with 1
            // and 1. The larger numbers are expected in the colour as they stand, not scaled down
            // to the range 0 to 1.
            EXPECT_EQ(colour.g, c.red == 30.0f ? 255.0f : 1.0f) << c.state;
            EXPECT_EQ(colour.b, c.red == 30.0f ? 0.0f : 1.0f) << c.state;
            EXPECT_EQ(Utf8(item->spriteBundle), c.bundle) << c.state;
            EXPECT_EQ(Utf8(item->spriteName), Prefix(game::UiShared::namePrefixB) + hall::kStateText) << c.state;
        }
    }

    TEST_F(HallDisplayTest, TheBannerNameAndDownloadOfAGame)
    {
        Ref<game::UiItem> banner = Pictured(hall::kMode0Names[2], Game(1, 1, 0));
        screen->DisplayItem(banner);
        EXPECT_EQ(Utf8(banner->spriteName), Prefix(game::UiShared::namePrefixB) + hall::kBannerText + "4" + hall::kSpriteSuffix);
        EXPECT_EQ(Shown(hall::kMode0Names[3], Game(1, 1, 0)), "Mahjong");

        Ref<game::RoomEntry> entry = Game(1, 1, 0);
        // The kind is the key into the match panel's OpenStates. The first item is shown before
        // that panel has an open state for 21 and gets bundle 1. Once the state is set to true, a
        // new item for the same entry gets bundle 0.
        entry->kind = 21;
        Ref<game::UiItem> waiting = Pictured(hall::kMode0Names[4], entry);
        screen->DisplayItem(waiting);
        EXPECT_EQ(Utf8(waiting->spriteBundle), hall::kDownloadBundles[1]);
        Ref<game::MatchPanel> info = GameInfo();
        info->get_OpenStates()->set_Item(21, true);
        Ref<game::UiItem> ready = Pictured(hall::kMode0Names[4], entry);
        screen->DisplayItem(ready);
        EXPECT_EQ(Utf8(ready->spriteBundle), hall::kDownloadBundles[0]);
    }

    // The hall with its games panel served before its entry (which loads panels 1 and 8).
    class HallGameListTest : public HallDisplayTest
    {
    protected:
        void SetUp() override
        {
            // This calls HallTest's set-up and skips HallDisplayTest's, because that one opens the
            // hall at once and the panels below must be served first. The sprite flag is therefore
            // set again here.
            HallTest::SetUp();
            s_ServeSprites = true;
            ServePanel<game::PanelBase>(1);
            games = ServePanel<game::GamePanel8>(8);
            // The panel needs its list before Open, since the hall gives the list its binder while
            // it starts.
            games->listView = AddScript<game::ListView>("GamesList");
            Open();
        }
        void TearDown() override
        {
            games = nullptr;
            HallDisplayTest::TearDown();
        }
        Ref<game::GamePanel8> games;
    };

    // The main game list's and the games panel's entries are filled by the hall (their
    // names and icons), from its start until it goes.
    TEST_F(HallGameListTest, TheGameListsEntriesAreShownByTheHallUntilItGoes)
    {
        // If the hall had loaded another panel 8, the second case below would be looking at a list
        // the hall does not use.
        ASSERT_EQ(screen->PanelAt(8).Get(), games.Get());
        struct Case
        {
            const char* list;
            Ref<game::ListView> view;
        };
        const Case cases[] = { { "the main list", controller->gameListView }, { "the games panel", games->listView } };
        for (const Case& c : cases)
        {
            ASSERT_NE(c.view->itemBinder.Get(), nullptr) << c.list;
            Ref<game::UiItem> name = Item(hall::kMode0Names[3], Game(3, 0, 0));
            name->label = AddScriptTo<MorvaEngine::UI::Text>(name->get_gameObject());
            // The item goes in through the list's own binder and not through DisplayItem, which
            // shows that the binder leads to the hall's rules.
            c.view->itemBinder->Invoke(name);
            EXPECT_EQ(Utf8(name->label->get_text()), "Mahjong") << c.list;
            Ref<game::UiItem> icon = Pictured(hall::kMode0Names[0], Game(3, 0, 0));
            c.view->itemBinder->Invoke(icon);
            EXPECT_EQ(Utf8(icon->spriteName), Prefix(game::UiShared::namePrefixA) + hall::kIconText + "3" + hall::kSpriteSuffix) << c.list;
        }
        // The hall's end is played by calling OnDestroy directly. The main list outlives it in
        // this test, so its binder has to be cleared or it would still lead to a hall that is
        // gone.
        screen->OnDestroy();
        EXPECT_EQ(controller->gameListView->itemBinder.Get(), nullptr);
    }

    TEST_F(HallDisplayTest, AGameItemWithoutAGameIsTakenAndLeft)
    {
        // The suffix "#x" does not stop the name from matching the game rule, but the data is a
        // string and not a game entry. The label must then stay as it was.
        Ref<game::UiItem> item = Item(hall::kMode0Names[3] + std::string("#x"), S("no game"));
        item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
        item->label->set_text(S("unchanged"));
        screen->DisplayItem(item);
        EXPECT_EQ(Utf8(item->label->get_text()), "unchanged");
        // In mode 1 the game list's names are not taken at all.
        screen->mode = 1;
        EXPECT_EQ(Shown(hall::kMode0Names[3], Game(1, 1, 0)), "unchanged");
    }

    // [SECTION] Mode 1: the room rows
    TEST_F(HallDisplayTest, TheRoomRowsShowTheHallNameTheRowAndTheSeats)
    {
        screen->mode = 1;
        api->tableConfig = New<game::TableConfig>();
        api->tableConfig->titleParts = New<System::Collections::Generic::List<Ref<game::TitlePart>>>();
        Ref<game::TitlePart> part = New<game::TitlePart>();
        part->part = S("Gold Hall");
        api->tableConfig->titleParts->Add(part);
        EXPECT_EQ(Shown(hall::kMode1Names[0]), "Gold Hall");

        // The table number only with a current room.
        Ref<game::UiItem> table = Pictured(hall::kMode1Names[1]);
        screen->DisplayItem(table);
        // Without a current room no sprite is asked for. The same item is shown again once room 8
        // is set, and its sprite name is then built from that id.
        EXPECT_EQ(table->spriteName.Get(), nullptr);
        api->currentRoom = New<game::RoomEntry>();
        api->currentRoom->Id = 8;
        screen->DisplayItem(table);
        EXPECT_EQ(Utf8(table->spriteName), std::string("table_8") + hall::kSpriteSuffix);

        // A level row binds its row component.
        Ref<game::tiers::RoomTier> row = New<game::tiers::RoomTier>(-1);  // a placeholder row
        Ref<game::UiItem> rowItem = Item(hall::kMode1Names[2], row);
        Ref<game::tiers::RoomTierItem> view = AddScriptTo<game::tiers::RoomTierItem>(rowItem->get_gameObject());
        view->placeholder = Child("Placeholder", rowItem->get_gameObject());
        view->content = Child("Content", rowItem->get_gameObject());
        view->openSwitch = AddScriptTo<game::TextLabel>(Child("Open", rowItem->get_gameObject()));
        // The content is switched on beforehand, so that finding it off afterwards shows that the
        // row was bound as a placeholder.
        view->content->SetActive(true);
        screen->DisplayItem(rowItem);
        EXPECT_FALSE(view->content->get_activeSelf());
        EXPECT_TRUE(view->placeholder->get_activeSelf());
    }

    TEST_F(HallDisplayTest, SeatNumbersAndFlagsOfABlankRow)
    {
        screen->mode = 1;
        Ref<game::PlaceholderRow> blank = New<game::PlaceholderRow>();
        // Seat 2 is the only one set here; the flag cases below are built around it.
        blank->seats->at(2) = 1;
        // Each item gets a list entry with the given index, because the seat rules read the
        // position from there and not from the row. The image starts disabled, so an enabled one
        // was switched on by the hall.
        auto seatItem = [&](const std::string& name, int32_t index) {
            Ref<game::UiItem> item = Pictured(name, blank);
            item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
            item->listItem = AddScriptTo<game::ListItemView>(item->get_gameObject());
            item->listItem->entry = New<game::ListEntry>();
            item->listItem->entry->index = index;
            item->image->set_enabled(false);
            return item;
        };
        Ref<game::UiItem> number = seatItem(hall::kMode1Names[3], 4);
        // Index 4 is shown as seat 5, counting from one. The image is taken away to show that the
        // number needs only a label.
        number->image = nullptr;  // the text only
        screen->DisplayItem(number);
        EXPECT_EQ(Utf8(number->label->get_text()), std::string(hall::kSeatPrefix) + "5" + hall::kSeatSuffix);

        struct Case
        {
            const char* part;
            int32_t seat;
            bool enabled;
        };
        // The number after "#" is looked up in the row's seats: "#2" finds the seat that was set
        // and "#1" does not. Numbers with no such seat, such as -1, and text that is no number
        // leave the image off instead of failing. The last case repeats "#1" at list index 0,
        // where the image is on although seat 1 was not set.
        const Case cases[] = { { "#2", 3, true }, { "#1", 3, false }, { "#9", 3, false }, { "#-1", 3, false }, { "#x", 3, false }, { "#1", 0, true } };
        for (const Case& c : cases)
        {
            Ref<game::UiItem> flag = seatItem(hall::kMode1Names[4] + std::string(c.part), c.seat);
            screen->DisplayItem(flag);
            EXPECT_EQ(flag->image->get_enabled(), c.enabled) << c.part << " " << c.seat;
        }
    }
}

QUORAX_REGISTER(hall_display_tests::TakingPanel, game::kGameImage)
{
    QUORAX_FIELD(asked);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(hall_display_tests::CountingDisplay, game::kGameImage)
{
    QUORAX_FIELD(asked);
    QUORAX_CONSTRUCTOR();
}
