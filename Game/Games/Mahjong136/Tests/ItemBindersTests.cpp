// The list item binders on items whose holder carries an element: each handles only its own
// record class; the tile binder's atlas choice (codes[0] -20: the special atlas with
// codes[1]), amounts and flags; the result row's seat names (seat 4: empty), gains and kind
// icon; the phrase and switch binders.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Common/ItemBinders.h"
#include "Game/Common/SeatUtil.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace item_binders_tests
{
    using namespace game_test;
    using namespace game;
    using game::UiItem;
    using MorvaEngine::Color;
    using MorvaEngine::UI::Image;
    using MorvaEngine::UI::Text;
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }
    // Kept at namespace scope so that the loader lambda and the tests share it. SetUp empties it,
    // and one test compares the whole vector, so both the number and the order of loads count.
    std::vector<std::string> s_Loads;  // "<bundle>|<asset>" as the loader was asked

    // The fixture swaps the static resource loader for one that records each request and hands
    // back a fake sprite. A binder's choice can then be checked both on the item it filled and in
    // the recorded loads.
    class ItemBindersTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Set once the base SetUp has run and put back to false in TearDown before the base
            // one, so the setting lasts for one test only.
            Engine().addScriptsAsEngine = true;
            s_Loads.clear();
            // Every sprite asked for is there.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create(
                [](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String> inner) -> Ref<MorvaEngine::Object> {
                    // The inner name may be null. It is then written as an empty part, so such a
                    // request reads "bundle|" and Utf8 is not called on null.
                    s_Loads.push_back(Utf8(name) + "|" + (inner.Get() != nullptr ? Utf8(inner) : std::string()));
                    // Each request gets a new sprite with the same name "loaded", whatever was
                    // asked for. The sprite itself therefore says nothing about the choice made;
                    // tests look at spriteName, spriteBundle or s_Loads.
                    return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "loaded"));
                });
        }
        void TearDown() override
        {
            // The loader is static, so it would stay in place for later tests and go on writing to
            // s_Loads.
            game::BundleManager::resourceLoader = nullptr;
            Engine().addScriptsAsEngine = false;
            GameTest::TearDown();
        }
        // An item named name with a label (and an image when asked; an item with an image
        // shows sprites, one without texts), its holder carrying element.
        Ref<UiItem> Item(const char* name, Ref<System::Object> element, bool withImage = false)
        {
            Ref<UiItem> item = AddScript<UiItem>(name);
            if (withImage)
                item->image = AddScriptTo<Image>(Engine().CreateGameObject("Image", item->get_gameObject()));
            item->label = AddScriptTo<Text>(Engine().CreateGameObject("Label", item->get_gameObject()));
            // A known starting text lets a test tell a binder that left the label alone from one
            // that wrote an empty string.
            item->label->set_text(S("unchanged"));
            item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
            // The element may be null: the item then has a holder with nothing in it, which is one
            // of the refusal cases below.
            item->valueHolder->value = element;
            return item;
        }
        std::string Label(Ref<UiItem> item) { return Utf8(item->label->get_text()); }
        Ref<TileRecord> Tiles(std::initializer_list<int32_t> codes)
        {
            // Only the codes vary between tests. The two amount entries are fixed and the
            // expectations lean on them: entry 0 is 12 with first set, entry 1 is -4 with second
            // set.
            Ref<TileRecord> r = New<TileRecord>();
            // The array is exactly as long as the list given, so Tiles({ 17 }) has no codes[1] at
            // all and Tiles({ -20, 33 }) has one.
            r->codes = Array<int32_t>::New((int32_t)codes.size());
            int32_t i = 0;
            for (int32_t c : codes)
                r->codes->at(i++) = c;
            // Two entries only, which makes the 7 in "record#7" an index past the end.
            r->records = Array<Ref<TileAmount>>::New(2);
            r->records->at(0) = New<TileAmount>();
            r->records->at(0)->amount = 12;
            r->records->at(0)->first = true;
            r->records->at(1) = New<TileAmount>();
            r->records->at(1)->amount = -4;
            // Only second is set here and first keeps its initial value. That is why mode 1, which
            // asks for first, hides the flag of this entry.
            r->records->at(1)->second = true;
            return r;
        }
    };

    // A list can offer an item to a binder that does not know its record, so Bind has to answer
    // false and leave the item as it was, for foreign records, plain strings and null alike.
    TEST_F(ItemBindersTest, AnElementOfAnotherRecordClassIsNotHandled)
    {
        Ref<ValueRowBinder> values = AddScript<ValueRowBinder>("Values");
        Ref<TileRecordBinder> tiles = AddScript<TileRecordBinder>("Tiles");
        Ref<ResultRowBinder> results = AddScript<ResultRowBinder>("Results");
        Ref<PhraseItemBinder> phrases = AddScript<PhraseItemBinder>("Phrases");
        Ref<SwitchItemBinder> switches = AddScript<SwitchItemBinder>("Switches");
        switches->style = New<SwitchStyle>();
        // A style that is not enabled makes Bind answer false for its own record too. Without this
        // line the refusal of a ValueRowRecord below would prove nothing.
        switches->style->enabled = true;
        Ref<NullItemBinder> none = AddScript<NullItemBinder>("None");
        // SwitchItem is foreign to the binders in the loop but is the switch binder's own record,
        // so that binder is checked separately after the loop.
        const Ref<System::Object> elements[] = { New<SwitchItem>(), QUORAX_STR("text"), nullptr };
        for (const Ref<System::Object>& element : elements)
        {
            Ref<UiItem> item = Item("label", element);
            EXPECT_FALSE(values->Bind(item));
            EXPECT_FALSE(tiles->Bind(item));
            EXPECT_FALSE(results->Bind(item));
            EXPECT_FALSE(phrases->Bind(item));
            EXPECT_FALSE(none->Bind(item));
            // Checks that a refusal comes before any writing: a binder that changed the label and
            // then answered false would fail here.
            EXPECT_EQ(Label(item), "unchanged");
        }
        EXPECT_FALSE(switches->Bind(Item("icon", New<ValueRowRecord>())));
        // This item has no image although it is named "icon". Bind still reports it as handled, so
        // the result depends on the record and the style, not on whether there was a sprite to
        // set.
        EXPECT_TRUE(switches->Bind(Item("icon", New<SwitchItem>())));
        // The same name and record that the switch binder has just accepted; this binder refuses
        // them as well.
        EXPECT_FALSE(none->Bind(Item("icon", New<SwitchItem>())));
    }

    TEST_F(ItemBindersTest, TheValueRowShowsItsLabelAndProduct)
    {
        Ref<ValueRowRecord> row = New<ValueRowRecord>();
        row->label = S("Chips");
        row->unit = 25;
        row->quantity = 4;
        Ref<ValueRowBinder> binder = AddScript<ValueRowBinder>("Values");
        // Both items carry the same record, so the item's name alone decides which value is shown.
        // The "#x" suffix is not a number and must not keep "product" from being recognised.
        Ref<UiItem> label = Item("label", row), product = Item("product#x", row);
        EXPECT_TRUE(binder->Bind(label));
        EXPECT_TRUE(binder->Bind(product));
        EXPECT_EQ(Label(label), "Chips");
        // 25 * 4 = 100, written without a plus sign, unlike the amounts of the tile binder.
        EXPECT_EQ(Label(product), "100");
    }

    TEST_F(ItemBindersTest, TheTileBinderPicksItsAtlasAndShowsAmountsAndFlags)
    {
        Ref<TileRecordBinder> binder = AddScript<TileRecordBinder>("Tiles");
        // codes[0] below -19: the special atlas with codes[1].
        Ref<UiItem> special = Item("tile", Tiles({ -20, 33 }), true);
        EXPECT_TRUE(binder->Bind(special));
        // codes[0] is -20, so the number in the sprite name comes from codes[1]: the prefix
        // followed by 33.
        EXPECT_EQ(Utf8(special->spriteName), std::string(TileRecordBinder::kTilePrefix) + "33");
        EXPECT_EQ(Utf8(special->spriteBundle), TileRecordBinder::kSpecialAtlas);
        // codes[1] is 33 here as well. Getting 17 shows that the second code is ignored while
        // codes[0] is an ordinary tile.
        Ref<UiItem> plain = Item("tile", Tiles({ 17, 33 }), true);
        binder->Bind(plain);
        EXPECT_EQ(Utf8(plain->spriteName), std::string(TileRecordBinder::kTilePrefix) + "17");
        EXPECT_EQ(Utf8(plain->spriteBundle), TileRecordBinder::kTileAtlas);
        // The full comparison also proves that each bind loaded exactly one sprite, the special
        // one first, and that atlas and asset name were paired correctly.
        EXPECT_EQ(s_Loads, (std::vector<std::string>{ std::string(TileRecordBinder::kSpecialAtlas) + "|tile_33",
                                                      std::string(TileRecordBinder::kTileAtlas) + "|tile_17" }));

        // Amounts: through the default callback, or in black for -3, -5 and -8; a missing record.
        Ref<UiItem> amount = Item("record#0", Tiles({ 17 }));
        binder->Bind(amount);
        // The number after "#" is the index into records: entry 0 holds 12 and the positive amount
        // gets a plus sign.
        EXPECT_EQ(Label(amount), "+12");
        Ref<UiItem> black = Item("record#1", Tiles({ -5 }));
        binder->Bind(black);
        EXPECT_EQ(Label(black), "-4");
        // Only the red channel is compared. The colour follows from codes[0] being -5, not from
        // the amount being negative.
        EXPECT_FLOAT_EQ(black->label->get_color().r, 0.0f);
        // Index 7 lies past the two entries, so the binder has to check the range and write its
        // placeholder instead of reading the array.
        Ref<UiItem> missing = Item("record#7", Tiles({ -5 }));
        binder->Bind(missing);
        EXPECT_EQ(Label(missing), TileRecordBinder::kMissingText);

        // Flags: m = 0 first or second, m = 1 only first, others hide.
        struct Case
        {
            const char* name;
            bool shown;
            // Null where the flag is expected to be hidden; the sprite name is then not compared.
            const char* sprite;
        };
        // The name reads "flag#entry#m". Entry 1 has only second set, so "flag#1#0" shows sprite B
        // while "flag#1#1" hides. Entry 0 has first set and shows sprite A for both modes, yet
        // "flag#0#2" hides because no such mode is known.
        const Case flags[] = { { "flag#0#0", true, TileRecordBinder::kFlagSpriteA },
                               { "flag#1#0", true, TileRecordBinder::kFlagSpriteB },
                               { "flag#1#1", false, nullptr },
                               { "flag#0#1", true, TileRecordBinder::kFlagSpriteA },
                               { "flag#0#2", false, nullptr } };
        for (const Case& c : flags)
        {
            Ref<UiItem> item = Item(c.name, Tiles({ 17 }), true);
            binder->Bind(item);
            // Hiding is done by disabling the image component, so the check reads its enabled
            // state and not the active state of the object.
            EXPECT_EQ(item->image->get_enabled(), c.shown) << c.name;
            if (c.sprite != nullptr)
                EXPECT_EQ(Utf8(item->spriteName), c.sprite) << c.name;
        }

        // The state image shows while the switch is off.
        binder->switchState = New<SwitchState>();
        Ref<UiItem> state = Item("state", Tiles({ 1 }), true);
        binder->Bind(state);
        EXPECT_TRUE(state->image->get_enabled());
        // The same state object is changed in place. The item follows when it is bound again, so
        // the binder must read the flag on each Bind and not keep an earlier value.
        binder->switchState->flag = true;
        binder->Bind(state);
        EXPECT_FALSE(state->image->get_enabled());
    }

    TEST_F(ItemBindersTest, TheResultRowShowsSeatGainsAndKind)
    {
        Ref<ResultRowBinder> binder = AddScript<ResultRowBinder>("Results");
        Ref<TileResultRow> row = New<TileResultRow>();
        Ref<UiItem> item = Item("row", row);
        // The view sits on the item's own game object. Nothing else links the two, as Bind is
        // given only the item.
        Ref<ResultRowView> view = AddScriptTo<ResultRowView>(item->get_gameObject());
        // Each text gets an object of its own that is not a child of the row, so the binder can
        // reach it only through the view's fields.
        auto text = [&](const char* name) { return AddScriptTo<Text>(Engine().CreateGameObject(name)); };
        view->seatText = text("Seat");
        view->nameText = text("Name");
        view->gainAText = text("A");
        view->gainBText = text("B");
        view->gainCText = text("C");
        view->marker = AddScript<Image>("Marker");
        view->gainAMinus = AddScript<Image>("Minus");
        view->gainASign = Engine().CreateGameObject("SignA");
        view->gainBObject = Engine().CreateGameObject("ObjectB");
        view->kindIcon = AddScript<Image>("Kind");
        // Pure red and pure green let a single channel tell loss from gain in the checks below.
        view->lossColor = Color(1.0f, 0.0f, 0.0f, 1.0f);
        view->gainColor = Color(0.0f, 1.0f, 0.0f, 1.0f);

        // The first of two binds on one row. Seat 4 has no label to show, but the row is still
        // handled and its other fields are filled.
        row->seatIndex = 4;
        row->name = S("Kim");
        row->gainA = -30;
        row->gainB = 0;
        row->gainC = 5;
        row->kind = 3;
        row->marked = true;
        EXPECT_TRUE(binder->Bind(item));
        EXPECT_EQ(Utf8(view->seatText->get_text()), "");
        EXPECT_TRUE(view->marker->get_enabled());
        EXPECT_EQ(Utf8(view->nameText->get_text()), "Kim");
        // gainA is -30: the sign object is active, the minus image is enabled and the text itself
        // carries the minus too, in the loss colour.
        EXPECT_TRUE(view->gainASign->get_activeSelf());
        EXPECT_EQ(Utf8(view->gainAText->get_text()), "-30");
        EXPECT_FLOAT_EQ(view->gainAText->get_color().r, 1.0f);
        EXPECT_TRUE(view->gainAMinus->get_enabled());
        // A gainB of 0 hides its whole object, whereas a gainA of 0, tried in the second bind,
        // still writes a text.
        EXPECT_FALSE(view->gainBObject->get_activeSelf());
        EXPECT_EQ(Utf8(view->gainCText->get_text()), "+5");
        EXPECT_FLOAT_EQ(view->gainCText->get_color().g, 1.0f);
        // Kind 3 has no icon here, so the icon's game object is switched off, not just its image
        // component.
        EXPECT_FALSE(view->kindIcon->get_gameObject()->get_activeSelf());

        // The same row and view are bound again with new values. Rows can be reused, so the binder
        // must also undo what the previous bind hid: the gainB object and the kind icon have to
        // come back.
        row->seatIndex = 0;
        row->gainA = 0;
        row->gainB = 7;
        row->kind = 1;
        binder->Bind(item);
        EXPECT_EQ(Utf8(view->seatText->get_text()), Utf8(game::SeatUtil::SeatLabel(0)));
        EXPECT_FALSE(view->gainASign->get_activeSelf());
        // Zero is written as "+0" while the sign object goes off, so the text and the sign follow
        // different rules for zero.
        EXPECT_EQ(Utf8(view->gainAText->get_text()), "+0");
        EXPECT_TRUE(view->gainBObject->get_activeSelf());
        EXPECT_EQ(Utf8(view->gainBText->get_text()), "+7");
        EXPECT_TRUE(view->kindIcon->get_gameObject()->get_activeSelf());
    }

    TEST_F(ItemBindersTest, PhrasesAndSwitches)
    {
        Ref<Array<Ref<System::String>>> phrases = Array<Ref<System::String>>::New(2);
        phrases->at(0) = S("Hurry up");
        phrases->at(1) = S("Well played");
        Ref<Array<Ref<game::SeatUtil::Texts>>> lists = Array<Ref<game::SeatUtil::Texts>>::New(1);
        lists->at(0) = phrases;
        // The lists and the index are static state shared with other code, so both are read before
        // being replaced.
        Ref<Array<Ref<game::SeatUtil::Texts>>> savedLists = game::SeatUtil::get_nameLists();
        const int32_t savedIndex = game::SeatUtil::get_nameListIndex();
        game::SeatUtil::set_nameLists(lists);
        game::SeatUtil::set_nameListIndex(0);
        Ref<PhraseItemBinder> phraseBinder = AddScript<PhraseItemBinder>("Phrases");
        // The element is a boxed index into the chosen list: list 0, entry 1, hence "Well played".
        Ref<UiItem> phrase = Item("phrase", Box<int32_t>(1));
        EXPECT_TRUE(phraseBinder->Bind(phrase));
        EXPECT_EQ(Label(phrase), "Well played");
        // Put back as soon as the phrase is checked. The checks above are EXPECTs, which let the
        // test go on after a mismatch, so these lines still run.
        game::SeatUtil::set_nameLists(savedLists);
        game::SeatUtil::set_nameListIndex(savedIndex);

        Ref<SwitchItemBinder> binder = AddScript<SwitchItemBinder>("Switches");
        binder->style = New<SwitchStyle>();
        // Two separate sprite objects, because the checks below compare identity and not names.
        binder->style->onSprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "on"));
        binder->style->offSprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "off"));
        // On and off differ in the blue channel, 1.0 against 0.5, so reading blue is enough to
        // tell which one was applied.
        binder->style->onColorB = Color(0.0f, 0.0f, 1.0f, 1.0f);
        binder->style->offColorB = Color(0.5f, 0.5f, 0.5f, 1.0f);
        Ref<SwitchItem> element = New<SwitchItem>();
        Ref<UiItem> icon = Item("icon", element, true), colour = Item("colourB", element);
        EXPECT_FALSE(binder->Bind(icon));  // a style that is not enabled handles nothing
        binder->style->enabled = true;
        element->isOn = true;
        EXPECT_TRUE(binder->Bind(icon));
        EXPECT_EQ(icon->image->get_sprite().Get(), binder->style->onSprite.Get());
        // The name "colourB" selects the B pair of the style's colours. This item has no image,
        // and the colour goes to its label.
        binder->Bind(colour);
        EXPECT_FLOAT_EQ(colour->label->get_color().b, 1.0f);
        // Both items share this element, so one change covers both, but each has to be bound again
        // before it shows it.
        element->isOn = false;
        binder->Bind(icon);
        binder->Bind(colour);
        EXPECT_EQ(icon->image->get_sprite().Get(), binder->style->offSprite.Get());
        EXPECT_FLOAT_EQ(colour->label->get_color().b, 0.5f);
    }
}
