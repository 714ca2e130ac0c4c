// The room panel's item binding (a row per key), its clicks (a row per name), the input and
// edit hooks, the dialog answer, the seat markers' drag, the panel sounds and the two
// shares. What the server sees is tested against the loopback server (MessageRouterTests).
#include "Game/Session/Tests/Support/RoomFixture.h"
#include "Game/Tests/SceneProbe.h"

#include <functional>

#include "Game/Common/AssetLoader.h"
#include "Game/Common/ListEntryRecord.h"
#include "Game/Common/MessageBoxArgs.h"
#include "Game/Common/Tests/Support/PanelProbe.h"
#include "Game/Common/Tests/Support/SnapshotRig.h"
#include "Game/Common/AmountFormat.h"
#include "Game/Lobby/Tests/Support/ShellStandIn.h"
#include "Game/Common/AvatarCache.h"
#include "Game/Session/Room/RoomOptionHelper.h"
#include "Game/Session/Room/RoomRules.h"
#include "Managed/Api/Core/YieldInstruction.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Selectable.h"
#include "Platform/ClassLibrary/Action.h"
#include "Platform/ClassLibrary/Iterator.h"

namespace room_test
{
    // A handler of its own that takes the item when told to; it counts the fills that asked it.
    class ItemHandler final : public game::UiItemHandler
    {
        QUORAX_CLASS(ItemHandler, "", "ItemHandler", game::UiItemHandler)

    public:
        ItemHandler() {}
        bool HandleItem(Ref<game::UiItem>) override
        {
            // Counted before the answer is given, so a refused item counts too and the number
            // shows every time the handler was asked.
            ++asked;
            return takes;
        }
        bool takes = false;
        int32_t asked = 0;
    };
}

QUORAX_REGISTER(room_test::ItemHandler, "GameSessionTests.dll")
{
    QUORAX_CONSTRUCTOR();
}

namespace
{
    using namespace room_test;
    using game::ListEntryRecord;
    using game::RoundCell;
    using game::RoundRow;
    using game::SeatScore;
    using game::UiItem;
    using MorvaEngine::Color;
    using MorvaEngine::Vector3;
    namespace texts = game::session_texts;

    // An item's label before anything fills it.
    constexpr const char* kUnset = "unset";

    // The prefixes keep a label's text and a sprite's name apart once both stand in the same list
    // of effects.
    std::string Shows(const std::string& text) { return "text:" + text; }
    std::string ShowsSprite(const std::string& name) { return "sprite:" + name; }

    // What a fill did: the calls the test engine recorded, then the label's text when it changed
    // and the sprite on the image (by its name, which is also the name the item keeps).
    std::vector<std::string> Effects(Ref<UiItem> item)
    {
        std::vector<std::string> out = Calls();
        // A label that still says "unset" adds nothing, so an expected list that is empty means
        // the fill left the label alone, which an empty string could not show.
        if (item->label.Get() != nullptr && Utf8(item->label->get_text()) != kUnset)
            out.push_back(Shows(Utf8(item->label->get_text())));
        if (item->image.Get() != nullptr && item->image->get_sprite().Get() != nullptr)
        {
            const std::string shown = Utf8(item->image->get_sprite()->get_name());
            // The check sits inside the helper, so every fill that puts a sprite on an image is
            // also held to keeping that sprite's name on the item. A null name is spelled out as
            // "null" and fails readably instead of raising.
            EXPECT_EQ(item->spriteName.Get() != nullptr ? Utf8(item->spriteName) : std::string("null"), shown) << "the name the item keeps";
            out.push_back(ShowsSprite(shown));
        }
        return out;
    }

    // The avatar kind is the same 2 that the avatar case passes when it asks the cache for the
    // picture it expects; with a different kind the two lookups would not be the same request.
    Ref<SeatScore> Score(int32_t userId, const char* name, int32_t state = 0, int32_t total = 0, int32_t view = 0)
    {
        Ref<SeatScore> s = New<SeatScore>();
        s->UserId = userId;
        s->Name = Str(name);
        s->SlotState = state;
        s->Total = total;
        s->ViewIndex = view;
        s->AvatarKind = 2;
        return s;
    }

    // The position in the list is the cell's index and the second number its view slot, and the
    // two may differ: in { { 11, 1 }, { 22, 0 } } cell 0 sits in view slot 1. The rows for
    // round_score pick by cell index, so part 1 shows 22.
    Ref<RoundRow> Row(int32_t index, const std::vector<std::pair<int32_t, int32_t>>& cells)  // (score, view slot)
    {
        Ref<RoundRow> row = New<RoundRow>();
        row->Index = index;
        row->Cells = Array<Ref<RoundCell>>::New((int32_t)cells.size());
        for (size_t i = 0; i < cells.size(); ++i)
        {
            Ref<RoundCell> cell = New<RoundCell>();
            cell->Score = cells[i].first;
            cell->ViewSlot = cells[i].second;
            row->Cells->at((int32_t)i) = cell;
        }
        return row;
    }

    Ref<ListEntryRecord> Entry(const char* a, const char* b, const char* c, int32_t number, int32_t style)
    {
        Ref<ListEntryRecord> e = New<ListEntryRecord>();
        e->Text1 = Str(a);
        e->Text2 = Str(b);
        e->Text3 = Str(c);
        e->Number = number;
        e->StyleIndex = style;
        return e;
    }

    std::string Direction(int32_t n) { return Utf8(SessionController::DirectionNames->at(n)); }

    // The one box a click opened: the wide box (mode 2), its countdown the default (0), no arguments.
    void ExpectBox(Ref<System::String> boxId, Ref<System::String> title, Ref<System::String> text)
    {
        // Exactly one panel and one box may have been asked for since the records were last
        // cleared. The box is written as mode, countdown and text joined by commas, so "2,0,"
        // leads the expected text.
        EXPECT_EQ(game_test::RequestedPanels(), (std::vector<std::string>{ game::GameUi::kSecondBoxPanel }));
        EXPECT_EQ(game_test::ShownBoxes(), (std::vector<std::string>{ "2,0," + Utf8(text) }));
        Ref<game::MessageBoxArgs> box = game_test::LastBox();
        // The checks below go through the box, so a missing one ends this helper here. The
        // assertion returns from the helper alone; the calling test goes on.
        ASSERT_NE(box.Get(), nullptr);
        EXPECT_EQ(Utf8(box->boxId), Utf8(boxId));
        EXPECT_EQ(Utf8(box->title), Utf8(title));
        EXPECT_EQ(box->arguments.Get(), nullptr);
    }

    class RoomCommandTest : public RoomTest
    {
    protected:
        // An item on page 0 as the prefab has it: the seat states, avatars and round actions
        // with an image, the others with a label; each with a default text and sprite, which
        // the room screen never asks for; its data when given.
        Ref<UiItem> Item(const char* name, Ref<System::Object> data = nullptr)
        {
            // Page 0 makes the item one of the screen's own, within reach of the panel's
            // refreshes.
            Ref<UiItem> item = ScriptUnder<UiItem>(name, controller->Pages->get_Item(0));
            // The key is the part before the '#', as in seat_view for seat_view#2. A name without
            // '#' is kept whole, because the search then gives the largest length.
            const std::string key = std::string(name).substr(0, std::string(name).find('#'));
            // An item gets either an image or a label. That matters to the binding: an item with
            // an image has its label left alone, as the test with the room number shows.
            if (key == "seat_state" || key == Utf8(texts::SeatButton()) || key == "round_action")
                item->image = AddScriptTo<MorvaEngine::UI::Image>(item->get_gameObject());
            else
            {
                item->label = AddScriptTo<MorvaEngine::UI::Text>(item->get_gameObject());
                item->label->set_text(Str(kUnset));
            }
            // Both defaults carry text that no expected result contains, so a fill that fell back
            // on them would show up as an unexpected effect.
            item->defaultText = Str("default text");
            item->defaultSprite =
                Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "default sprite"));
            // Without data the item has no value holder at all, which is the state that the rows
            // called "without" and the null reference checks need.
            if (data.Get() != nullptr)
            {
                item->valueHolder = AddScriptTo<game::ParamNode>(item->get_gameObject());
                item->valueHolder->value = data;
            }
            return item;
        }
        // The card count's item, whose handler counts the panel's refreshes that reach it and
        // lets each fill it.
        Ref<UiItem> Probe()
        {
            Ref<UiItem> probe = Item("card_count");
            probe->Handler = AddScriptTo<ItemHandler>(probe->get_gameObject());
            return probe;
        }
        static int32_t Refreshes(Ref<UiItem> probe) { return Cast<ItemHandler>(probe->Handler)->asked; }
        // Puts the label back to "unset" along with the count. A later "9" in it then proves a new
        // fill and is not left over from an earlier one.
        static void ForgetRefreshes(Ref<UiItem> probe)
        {
            Cast<ItemHandler>(probe->Handler)->asked = 0;
            probe->label->set_text(Str(kUnset));
        }
        // Putting the panel into the controller's field is what makes the screen see it; tests
        // that must run without one set the field to null.
        Ref<TestRoomPanel> LivePanel()
        {
            Ref<TestRoomPanel> panel = AddScript<TestRoomPanel>("GameRoomPanel");
            controller->GameRoomPanel = panel;
            return panel;
        }
        void Click(const char* name, Ref<System::Object> data = nullptr) { controller->OnClick(Item(name, data), nullptr); }
    };

    // [SECTION] Item binding
    TEST_F(RoomCommandTest, EachKeyFillsItsItemFromTheRoomSession)
    {
        // One row per binding case. Data and setup are functions, so their objects are made while
        // the row runs, after the shared state has been reset; effects lists what the fill must
        // leave behind, and check looks at what that list cannot show, such as colours and enabled
        // flags.
        struct Case
        {
            const char* what;
            const char* name;
            std::function<Ref<System::Object>()> data;
            std::function<void()> setup;
            std::vector<std::string> effects;
            std::function<void(Ref<UiItem>)> check;
        };
        auto none = [] { return Ref<System::Object>(); };
        auto nothing = [] {};
        // The finished rounds are set by hand to 3, so that they differ from the total of 8 and a
        // mix-up of the two counts would be seen.
        auto inRoom = [this] {
            Ref<RoomInfo> room = UseRoom(FourRoom());
            room->FinishedRounds = 3;
        };
        const Case cases[] = {
            { "0 finished rounds", "finished_rounds", none, inRoom, { Shows("3") }, nullptr },
            { "1 total rounds", "total_rounds", none, inRoom, { Shows("8") }, nullptr },
            // The lookup page's refresh reaches the room page's counts while no room exists.
            { "0 outside a room", "finished_rounds", none, nothing, { Shows("-") }, nullptr },
            { "1 outside a room", "total_rounds", none, nothing, { Shows("-") }, nullptr },
            { "2 the room number", "room_number", none, inRoom, { Shows("123456") }, nullptr },
            { "2 outside the room", "room_number", none, nothing, { Shows("-") }, nullptr },
            { "3 the card count", "card_count", none, nothing, { Shows("9") }, nullptr },
            { "4 with the game's panel", "variant_name", [] { return Box(2); }, [this] { entry->GameId = 1005; LivePanel(); },
              { Shows("Quick, high stakes") }, nullptr },
            { "4 without it", "variant_name", [] { return Box(2); }, [this] { entry->GameId = 1005; }, { Shows("Twelve") }, nullptr },
            { "5 slot state 2", "seat_state", [] { return Score(700, "Ann", 2); }, nothing, { ShowsSprite("seat_state_3") },
              [](Ref<UiItem> item) { EXPECT_TRUE(item->image->get_color().Equals(Color(1.0f, 1.0f, 1.0f, 1.0f))); } },
            { "5 slot state 0", "seat_state", [] { return Score(700, "Ann", 0); }, nothing, { ShowsSprite("seat_state_3") }, nullptr },
            { "5 slot state 1", "seat_state", [] { return Score(700, "Ann", 1); }, nothing, { ShowsSprite("seat_state_2") }, nullptr },
            { "5 slot state 4", "seat_state", [] { return Score(700, "Ann", 4); }, nothing, { ShowsSprite("seat_state_1") }, nullptr },
            { "5 an empty seat", "seat_state", [] { return Score(0, "", -2); }, nothing, { ShowsSprite("seat_state_-1") }, nullptr },
            { "5 slot state -1", "seat_state", [] { return Score(700, "Ann", -1); }, nothing, { ShowsSprite("seat_state_0") }, nullptr },
            { "5 without a score", "seat_state", none, nothing, { ShowsSprite("seat_state_-1") },
              [](Ref<UiItem> item) { EXPECT_TRUE(item->image->get_color().Equals(Color(0.5f, 0.5f, 0.5f, 1.0f))); } },
            { "6 a member", "seat_name", [] { return Score(700, "Ann"); }, nothing, { Shows("Ann") }, nullptr },
            { "6 no user", "seat_name", [] { return Score(0, "Ann"); }, nothing, { Shows("-") }, nullptr },
            { "6 no name", "seat_name", [] { return Score(700, ""); }, nothing, { Shows("-") }, nullptr },
            { "6 without a score", "seat_name", none, nothing, { Shows(Utf8(texts::ItemNoSeat())) }, nullptr },
            { "7 a score's view", "seat_view", [] { return Score(700, "Ann", 0, 0, 3); }, nothing, { Shows("3") }, nullptr },
            { "7 the name's part", "seat_view#2", none, nothing, { Shows("2") }, nullptr },
            { "7 an empty part: no default text", "seat_view#", none, nothing, {}, nullptr },
            { "8 an avatar", "seat#1", [] { return Score(700, "Ann"); }, nothing, {},
              [](Ref<UiItem> item) {
                  // The picture is compared by identity with the cache's own answer for the same
                  // user, so a freshly made sprite with the same look would not pass.
                  EXPECT_TRUE(item->image->get_enabled());
                  EXPECT_EQ(game::AvatarCache::get_Instance()->GetPicture(700, nullptr, 2).Get(), item->image->get_sprite().Get());
              } },
            { "8 no user", "seat#1", [] { return Score(0, "Ann"); }, nothing, {},
              [](Ref<UiItem> item) { EXPECT_FALSE(item->image->get_enabled()); } },
            { "8 the seat button for another member", "seat", [] { return Score(700, "Ann"); }, [this] { controller->SetPageState(-2); }, {},
              [](Ref<UiItem> item) { EXPECT_TRUE(item->image->get_enabled()); } },
            { "8 the seat button outside the mode", "seat", [] { return Score(700, "Ann"); }, nothing, {},
              [](Ref<UiItem> item) { EXPECT_FALSE(item->image->get_enabled()); } },
            { "8 the seat button for the user", "seat", [] { return Score(kMe, "Me"); }, [this] { controller->SetPageState(-2); }, {},
              [](Ref<UiItem> item) { EXPECT_FALSE(item->image->get_enabled()); } },
            { "9 the handler's number", "handler", none, nothing, { Shows(Utf8(texts::HandlerPrefix()) + "5") }, nullptr },
            { "10 the total", "seat_total", [] { return Score(700, "Ann", 0, 7); }, nothing, {},
              [](Ref<UiItem> item) { EXPECT_EQ(Utf8(item->GetComponent<game::TextLabel>()->tag), "7"); } },
            { "10 without a score", "seat_total", none, nothing, {},
              [](Ref<UiItem> item) { EXPECT_EQ(Utf8(item->GetComponent<game::TextLabel>()->tag), "--"); } },
            { "11 a text", "data_text", [] { return Ref<System::Object>(Str("abc")); }, nothing, { Shows("ID abc") }, nullptr },
            { "11 a number", "data_text", [] { return Box(3); }, nothing, { Shows("ID ") }, nullptr },
            { "12 a round's number", "round_number", [] { return Row(2, {}); }, nothing, { Shows("3") }, nullptr },
            { "12 without a round", "round_number", none, nothing, {}, nullptr },
            { "13 a round's action", "round_action",
              [] {
                  Ref<RoundRow> row = Row(0, {});
                  row->ShowAction = true;
                  return row;
              },
              nothing, {},
              [](Ref<UiItem> item) {
                  // The two flags go opposite ways: a round that shows its action has the image on
                  // and the selectable off, and the next row, without an action, expects the
                  // reverse.
                  EXPECT_TRUE(item->image->get_enabled());
                  EXPECT_FALSE(item->GetComponent<MorvaEngine::UI::Selectable>()->get_interactable());
              } },
            { "13 no action", "round_action", [] { return Row(0, {}); }, nothing, {},
              [](Ref<UiItem> item) {
                  EXPECT_FALSE(item->image->get_enabled());
                  EXPECT_TRUE(item->GetComponent<MorvaEngine::UI::Selectable>()->get_interactable());
              } },
            { "14 three members, view slot 2", "round_direction#2", [] { return Row(0, { { 1, 0 }, { 2, 1 }, { 3, 2 } }); }, nothing,
              { Shows(Direction(4)) }, nullptr },
            { "14 four members, view slot 2", "round_direction#2", [] { return Row(0, { { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 3 } }); }, nothing,
              { Shows(Direction(2)) }, nullptr },
            { "14 past the cells", "round_direction#3", [] { return Row(0, { { 1, 0 } }); }, nothing, { Shows("-") }, nullptr },
            { "15 a part that is no number", "round_score#x", [] { return Row(0, { { 11, 1 }, { 22, 0 } }); }, nothing,
              { Shows("11") }, nullptr },
            { "15 cell 1", "round_score#1", [] { return Row(0, { { 11, 1 }, { 22, 0 } }); }, nothing, { Shows("22") }, nullptr },
            { "16 the first text", "entry_first", [] { return Entry("a", "b", "c", 1, 0); }, nothing, { Shows("a") }, nullptr },
            { "16 empty", "entry_first", [] { return Entry("", "b", "c", 1, 0); }, nothing, { Shows("-") }, nullptr },
            { "17 the second text", "entry_second", [] { return Entry("a", "b", "c", 1, 0); }, nothing, { Shows("b") }, nullptr },
            { "18 number -1", "entry_number", [] { return Entry("a", "b", "c", -1, 0); }, nothing, { Shows(Utf8(texts::EntryUnlimited())) }, nullptr },
            { "18 number 0", "entry_number", [] { return Entry("a", "b", "c", 0, 0); }, nothing, { Shows("Free") }, nullptr },
            { "18 another number", "entry_number", [] { return Entry("a", "b", "c", 5, 0); }, nothing, { Shows("c") }, nullptr },
            { "19 no style", "entry_style", [] { return Entry("a", "b", "c", 0, -1); }, nothing, { Shows("-") }, nullptr },
            { "19 style 1", "entry_style", [] { return Entry("a", "b", "c", 0, 1); }, nothing, { Shows("Gold") },
              [this](Ref<UiItem> item) { EXPECT_TRUE(item->ColourGraphic->get_color().Equals(controller->ItemColours->at(1))); } },
            { "19 a style past the table", "entry_style", [] { return Entry("a", "b", "c", 0, 3); }, nothing, {},
              [](Ref<UiItem>) { EXPECT_TRUE(Logged(2, "no style 3")); } },
            { "an unknown key", "no_such_key", [] { return Score(700, "Ann"); }, inRoom, {}, nullptr },
        };
        UseSeatSprites();
        for (const Case& c : cases)
        {
            // Session, game, panel and page state outlive a row, so each row starts by putting
            // them back. Setup runs after this and changes only what its own row needs; the other
            // way round its changes would be lost.
            RoomSession::get_Instance()->CurrentRoom = nullptr;
            entry->GameId = kGame;
            controller->GameRoomPanel = nullptr;
            controller->SetPageState(-1);
            c.setup();
            Ref<UiItem> item = Item(c.name, c.data());
            Ref<ItemHandler> handler = AddScriptTo<ItemHandler>(item->get_gameObject());
            // The handler's index counts from 0 and the label from 1, so index 4 has to show as 5.
            handler->Index = 4;
            // The component is added to every item but assigned here for one key alone. On the
            // others an assigned handler would be asked first and might take the item.
            if (std::string(c.name) == "handler")
                item->Handler = handler;
            // Some keys change components that sit next to the item instead of its label or image,
            // and the checks read them back from the same object. They are added for every row, so
            // that a fill of the wrong key would find them too.
            AddScriptTo<game::TextLabel>(item->get_gameObject());
            AddScriptTo<MorvaEngine::UI::Selectable>(item->get_gameObject());
            item->ColourGraphic = AddScriptTo<MorvaEngine::UI::Image>(Object("Colour"));
            // Building the item makes engine calls of its own. Clearing the log last leaves
            // nothing but the calls of the refresh in the effects.
            CallLog::Clear();
            controller->RefreshItem(item);
            EXPECT_EQ(Effects(item), c.effects) << c.what;
            if (c.check)
                c.check(item);
        }
    }

    TEST_F(RoomCommandTest, ItemBindingRaisesForMissingOrMistypedData)
    {
        // The key expects a boxed number. A string in its place is a cast error, while no data at
        // all is a null reference, so the two mistakes can be told apart.
        EXPECT_TRUE(Raises<System::InvalidCastException>([&] { controller->RefreshItem(Item("variant_name", Str("2"))); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { controller->RefreshItem(Item("variant_name")); }));
        EXPECT_TRUE(Raises<System::NullReferenceException>([&] { controller->RefreshItem(Item("data_text")); }));
        // Without a score the view number is taken from the part after '#', and this name has no
        // such part; "seat_view#" in the table above has an empty one and raises nothing.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { controller->RefreshItem(Item("seat_view")); })) << "a name of one part";
        // An item its own handler takes is left to it.
        Ref<UiItem> taken = Probe();
        Cast<ItemHandler>(taken->Handler)->takes = true;
        CallLog::Clear();
        controller->RefreshItem(taken);
        // Asked once and then left alone: with the handler answering true, the binding for the
        // card count, which would have written "9", does not run.
        EXPECT_EQ(Refreshes(taken), 1);
        EXPECT_TRUE(Effects(taken).empty());
    }

    TEST_F(RoomCommandTest, ItemsAskForKindThreeAssetsAndNeverForTheirDefaults)
    {
        // Kind 3 tries the UI bundle's form of a name that its own form misses.
        Ref<System::String> bundled = Str(SeatSpriteName(1).c_str());
        // The call rewrites the name in place, and the sprite is then registered under that form
        // alone, so the item's own name cannot find it directly.
        game::AssetLoader::ResolveName(bundled, 2);
        Ref<MorvaEngine::Sprite> sprite = prefabs->AddSprite(Utf8(bundled));
        Ref<UiItem> seat = Item("seat_state", Score(700, "Ann", 4));
        controller->RefreshItem(seat);
        EXPECT_EQ(seat->image->get_sprite().Get(), sprite.Get());
        // The item keeps the name it asked with, not the bundle's form that led to the sprite.
        EXPECT_EQ(Utf8(seat->spriteName), SeatSpriteName(1));
        // The room number's empty sprite name on an item with an image leaves the image
        // without its default sprite, and the label is not the image item's to fill.
        UseRoom(FourRoom());
        Ref<UiItem> number = Item("room_number");
        number->image = AddScriptTo<MorvaEngine::UI::Image>(number->get_gameObject());
        controller->RefreshItem(number);
        EXPECT_EQ(number->image->get_sprite().Get(), nullptr);
        EXPECT_EQ(number->spriteName.Get(), nullptr);
        EXPECT_EQ(Utf8(number->label->get_text()), kUnset);
    }

    // [SECTION] Clicks
    TEST_F(RoomCommandTest, TheHubsClicksReachTheScreenOnlyForItsOwnItems)
    {
        struct Case
        {
            const char* what;
            std::function<Ref<MorvaEngine::GameObject>()> parent;
            int32_t digits;  // the pad's digits after the click
        };
        // The rows build on one another: the pad is not cleared between them, so the expected
        // position rises from 0 to 1 to 2 as clicks get through. Changing their order would change
        // the numbers.
        const Case cases[] = {
            { "an item of another screen", [this] { return Object("Elsewhere"); }, 0 },
            { "an item of a page", [this] { return controller->Pages->get_Item(0); }, 1 },
            { "an item of the end result panel", [this] { return controller->EndResultPanel->get_gameObject(); }, 2 },
        };
        for (const Case& c : cases)
        {
            Ref<UiItem> item = ScriptUnder<UiItem>("digit#7", c.parent());
            // Goes in through the hub's entry point, where the item's place in the scene decides.
            // The other click tests call OnClick directly and pass by this filter.
            controller->OnHubClick(item, nullptr);
            EXPECT_EQ(controller->DigitPad->position, c.digits) << c.what;
        }
        EXPECT_EQ(PadText().substr(0, 2), "77");
    }

    TEST_F(RoomCommandTest, BackLeavesEachPageItsOwnWay)
    {
        // Each row gives the state before the click and the page and view after it. A queried
        // room, view 1, returns to the page it was opened from, so previous 1 leads to page 1 and
        // previous -1 falls back to page 0. Being in a room turns the view to 0 and stays on page
        // 2, and being seated closes the screen.
        struct Case
        {
            const char* what;
            int32_t page, previous, view, mode;
            bool inRoom, seated;
            int32_t toPage;  // -1: closed
            int32_t toView;
            bool toLobby;
        } const cases[] = {
            { "a queried room from the lookup, in a room", 2, 0, 1, 0, true, false, 2, 0, false },
            { "a queried room from the lookup, seated", 2, 0, 1, 0, false, true, -1, 1, false },
            { "a queried room from the lookup", 2, -1, 1, 0, false, false, 0, 1, false },
            { "a queried room from the club page", 2, 1, 1, 0, false, false, 1, 1, false },
            { "a queried room from itself", 2, 2, 1, 0, false, false, 2, 0, false },
            { "the room, not seated", 2, 0, 0, 0, true, false, 2, 0, true },
            { "the room, seated", 2, 0, 0, 0, true, true, -1, 0, false },
            { "the club page in room mode", 1, 0, 0, 0, false, false, 0, 0, false },
            { "the club page in club mode", 1, 0, 0, 1, false, false, -1, 0, false },
            { "the lookup", 0, 2, 0, 0, false, false, -1, 0, false },
        };
        for (const Case& c : cases)
        {
            RoomSession::get_Instance()->CurrentRoom = c.inRoom ? FourRoom() : nullptr;
            // A row that closes the screen leaves the root inactive, so it is switched on again
            // before the next row; otherwise a row that should stay open would fail for its
            // predecessor's sake.
            controller->Root->SetActive(true);
            controller->CurrentPage = c.page;
            controller->PreviousPage = c.previous;
            controller->ShownRoomView = c.view;
            controller->PlayMode = c.mode;
            controller->IsSeated = c.seated;
            CallLog::Clear();
            // A new probe for each row, made before the click, so that a scene change from an
            // earlier row is not counted for this one.
            game_test::SceneProbe scenes;
            Click("seat");
            if (c.toPage < 0)
            {
                EXPECT_FALSE(controller->Root->get_activeSelf()) << c.what;
            }
            else
            {
                EXPECT_TRUE(controller->Root->get_activeSelf()) << c.what;
                // Going to the lobby loads a scene and leaves the page number where it was, so
                // those rows compare with the starting page.
                EXPECT_EQ(controller->CurrentPage, c.toLobby ? c.page : c.toPage) << c.what;
            }
            EXPECT_EQ(controller->ShownRoomView, c.toView) << c.what;
            EXPECT_EQ(scenes.Count(1) == 1, c.toLobby) << c.what;
        }
        // Another page: nothing.
        controller->Root->SetActive(true);
        // Page 3 is the table view, which has no way back of its own: the click must neither close
        // the screen nor turn the page.
        controller->CurrentPage = 3;
        Click("seat");
        EXPECT_TRUE(controller->Root->get_activeSelf());
        EXPECT_EQ(controller->CurrentPage, 3);
    }

    TEST_F(RoomCommandTest, ClicksActByTheItemsName)
    {
        static lobby_test::ShellStandIn* s_shell;
        lobby_test::ShellStandIn shell;
        s_shell = &shell;
        // The probe stays on page 0 for the whole test and is asked at each refresh of the panel,
        // which turns the number of refreshes into something the rows can compare.
        Ref<UiItem> probe = Probe();
        UseRoot();
        CoroutineCatcher started;
        // The exit callback is made from a function without captures, so its count has to be
        // static; it is zeroed here because a static keeps its value when the test is run again.
        static int s_exits;
        s_exits = 0;
        controller->ExitCallback = SessionController::Callback::Create([] { ++s_exits; });
        struct Case
        {
            const char* what;
            const char* name;
            std::function<Ref<System::Object>()> data;
            std::function<void()> setup;
            std::function<void()> check;
            // How often the panel refreshes during the click. An unknown name gives 1, most known
            // names give 2, and rows that turn the page give 3 or 4, so a lost or doubled refresh
            // fails even when the action itself is right.
            int32_t refreshes;
        };
        auto none = [] { return Ref<System::Object>(); };
        auto nothing = [] {};
        const Case cases[] = {
            { "1 closes the result", "close_result", none, [this] { controller->EndResultPanel->get_gameObject()->SetActive(true); },
              [this] { EXPECT_FALSE(controller->EndResultPanel->get_gameObject()->get_activeSelf()); }, 2 },
            { "2 toggles the start helper", "start_helper", none, [this] { controller->StartHelper->get_gameObject()->SetActive(false); },
              [this] { EXPECT_TRUE(controller->StartHelper->get_gameObject()->get_activeSelf()); }, 2 },
            { "3 opens the club page", "club_page", none, nothing, [this] { EXPECT_EQ(controller->CurrentPage, 1); }, 3 },
            { "4 queries the room", "query_room", none, [this] { controller->OpenedFromRecord = true; },
              [this] {
                  EXPECT_FALSE(controller->OpenedFromRecord);
                  // Clicking does not show the room yet: it stores the wanted view and puts the
                  // connection into the delayed state.
                  EXPECT_EQ(controller->RequestedRoomView, 1);
                  EXPECT_EQ(game::GameRoot::get_Instance()->get_ConnectionState(), game::GameRoot::kStateDelayed);
              },
              2 },
            { "5 shares a screenshot", "share_shot", none, [] { CoroutineCatcher::routine = nullptr; },
              [] { EXPECT_NE(CoroutineCatcher::routine.Get(), nullptr); }, 2 },
            { "6 types a digit", "digit#4", none, [this] { controller->DigitPad->Clear(); },
              [this] { EXPECT_EQ(PadText(), "4"); }, 2 },
            { "6 -2 deletes a digit", "digit#-2", none, [this] { controller->DigitPad->Clear(), controller->DigitPad->AddDigit(1), controller->DigitPad->AddDigit(2); },
              [this] { EXPECT_EQ(PadText(), "1"); }, 2 },
            { "6 -1 clears", "digit#-1", none, [this] { controller->DigitPad->AddDigit(1); },
              [this] { EXPECT_EQ(controller->DigitPad->position, 0); EXPECT_EQ(PadText(), ""); }, 2 },
            { "6 12 does nothing", "digit#12", none, [this] { controller->DigitPad->Clear(), controller->DigitPad->AddDigit(7); },
              [this] { EXPECT_EQ(PadText(), "7"); }, 2 },
            { "6 a letter is logged", "digit#x", none, [this] { controller->DigitPad->Clear(); },
              [this] {
                  // Text that is no number is logged as an error and leaves the pad empty. The
                  // number 12 in the row before is a valid number but no digit, and is passed
                  // over.
                  EXPECT_TRUE(Logged(2, "no digit"));
                  EXPECT_EQ(controller->DigitPad->position, 0);
              },
              2 },
            { "7 without the game's panel", "create_room", none, [] { LevelLines().clear(); },
              [] { EXPECT_TRUE(Logged(2, "no game room panel")); }, 1 },
            { "8 the rules box", "rules_box", none, nothing,
              [] { ExpectBox(texts::RulesBoxData(), texts::RulesBoxTitle(), texts::RulesBoxText()); }, 2 },
            { "9 the dismiss box under the key its answer is told by", "dismiss_box", none, nothing,
              [] { ExpectBox(texts::DismissKey(), texts::DismissTitle(), texts::DismissText()); }, 2 },
            { "10 asks 5014", "request_5014", none, nothing, [] { EXPECT_TRUE(Logged(0, "Room request 5014.")); }, 2 },
            { "11 the member mode", "member_mode", none, nothing,
              [this] {
                  EXPECT_EQ(controller->PageState, -2);
                  EXPECT_EQ(Utf8(controller->TitleLabel->get_text()), Utf8(texts::MemberActionTitle()));
                  EXPECT_TRUE(controller->PageObject->get_activeSelf());
              },
              2 },
            { "12 the seat mode enables the members' markers", "seat_mode", none, [this] { UseRoom(FourRoom()); },
              [this] {
                  EXPECT_EQ(controller->PageState, -3);
                  EXPECT_EQ(Utf8(controller->TitleLabel->get_text()), Utf8(texts::RearrangeTitle()));
                  // The room has four members and the screen five markers, so the markers 0 to 3
                  // come on and marker 4 stays off.
                  for (int32_t i = 0; i < 5; ++i)
                      EXPECT_EQ(controller->SeatViews->at(i)->get_enabled(), i < 4) << i;
              },
              2 },
            { "13 cancels the mode", "cancel_mode", none, [this] { controller->SetPageState(-2); },
              [this] { EXPECT_EQ(controller->PageState, -1); }, 2 },
            { "14 with a resume round set only refreshes", "round", [] { return Row(2, {}); },
              [] { game::ResumeState::get_Instance()->dealIndex = 0; },
              [] { EXPECT_EQ(game::ResumeState::get_Instance()->dealIndex, 0); }, 2 },
            { "15 hands the value to the game's panel", "value", [] { return Box(4); }, [this] { LivePanel(); },
              [] { EXPECT_EQ(TestRoomPanel::values, std::vector<int32_t>{ 4 }); }, 2 },
            { "15 without the game's panel", "value", [] { return Box(4); }, nothing, [] { EXPECT_TRUE(TestRoomPanel::values.empty()); }, 2 },
            { "16 shows the panel and calls the exit", "show_exit", none, [] { s_exits = 0; },
              [this] {
                  EXPECT_EQ(s_exits, 1);
                  EXPECT_EQ(controller->CurrentPage, 0);
              },
              3 },
            { "17 invites", "invite", none,
              [this] {
                  // The invitation reads the rules of the current room, so this row needs a room
                  // whose option text and settings are filled in.
                  entry->GameId = 15;
                  Ref<game::RoomRule> rules = UseRoom(FourRoom())->Rules;
                  rules->OptionText = game::RoomOptionHelper::NewOptionText();
                  rules->Settings = Array<Ref<System::String>>::New(2);
              },
              [] {
                  // The next line reads the last recorded call, which has to exist; the assertion
                  // leaves the check before that.
                  ASSERT_EQ(s_shell->Count("wxShare"), 1u);
                  EXPECT_EQ(s_shell->Calls().back().texts[0], "2");
                  EXPECT_EQ(SessionController::PageCode, SessionController::kSharingPageCode);
              },
              2 },
            { "19 invites in a mode: nothing", "invite_more", none, [this] { controller->SetPageState(-2), SessionController::PageCode = 0; },
              [] { EXPECT_EQ(SessionController::PageCode, 0); }, 2 },
            { "18 a trace", "trace", none, [] { LevelLines().clear(); }, [] { EXPECT_TRUE(Logged(0, "traced click")); }, 2 },
            { "20 cancels the seats", "cancel_seats", none, [this] { controller->SetPageState(-3); },
              [this] { EXPECT_EQ(controller->PageState, -1); }, 2 },
            { "21 the table view", "table_view", none, [this] { controller->Root->SetActive(false); },
              [this] {
                  EXPECT_TRUE(controller->Root->get_activeSelf());
                  EXPECT_EQ(controller->CurrentPage, 3);
              },
              4 },
            { "22 closes", "close", none, [this] { controller->Root->SetActive(true); },
              [this] { EXPECT_FALSE(controller->Root->get_activeSelf()); }, 2 },
            { "an unknown name only refreshes", "no_such_name", none, nothing, nullptr, 1 },
        };
        for (const Case& c : cases)
        {
            entry->GameId = kGame;
            RoomSession::get_Instance()->CurrentRoom = nullptr;
            controller->GameRoomPanel = nullptr;
            controller->SetPageState(-1);
            // The markers are switched off for every row, so the seat mode's row shows that the
            // click turned them on.
            for (int32_t i = 0; i < 5; ++i)
                controller->SeatViews->at(i)->set_enabled(false);
            controller->Root->SetActive(true);
            // -1 means that no resume round is set. The "round" row changes it to 0 and expects
            // the click to leave it there.
            game::ResumeState::get_Instance()->dealIndex = -1;
            TestRoomPanel::Forget();
            game_test::ForgetPanels();
            c.setup();
            Ref<UiItem> item = Item(c.name, c.data());
            CallLog::Clear();
            // Comes after setup and after the item is made, because both can touch the panel; the
            // counts are to hold the refreshes of the click alone.
            ForgetRefreshes(probe);
            // A click that raises is reported under its row's name and the loop goes on, so that
            // one broken row does not hide the results of the rest.
            try
            {
                controller->OnClick(item, nullptr);
            }
            catch (const QuoraxExceptionWrapper& w)
            {
                ADD_FAILURE() << c.what << " raised " << Utf8(w.Exception()->ToString());
            }
            if (c.check)
                c.check();
            EXPECT_EQ(Refreshes(probe), c.refreshes) << c.what;
            EXPECT_EQ(Utf8(probe->label->get_text()), "9") << c.what << ": the refresh filled the card count";
            // The items sit on page 0, which refreshes reach. One left behind would be filled
            // again by the clicks of all later rows.
            Engine().Destroy(item->get_gameObject());
        }
    }
    TEST_F(RoomCommandTest, TheGamesPanelGetsTheClickFirstAndAnItemsOwnTargetTakesIt)
    {
        Ref<TestRoomPanel> panel = LivePanel();
        TestRoomPanel::takesClicks = true;
        controller->EndResultPanel->get_gameObject()->SetActive(true);
        Click("close_result");
        EXPECT_EQ(TestRoomPanel::clicks, 1);
        // The game's panel counted the click and kept it: the result panel, which this name would
        // have closed, is still open.
        EXPECT_TRUE(controller->EndResultPanel->get_gameObject()->get_activeSelf());
        // An inactive panel is passed by.
        panel->get_gameObject()->SetActive(false);
        Click("close_result");
        EXPECT_EQ(TestRoomPanel::clicks, 1);
        EXPECT_FALSE(controller->EndResultPanel->get_gameObject()->get_activeSelf());

        Ref<UiItem> own = Item("close_result");
        // A target on the item comes before everything else: the name's own action, the refresh
        // and the engine calls all fail to appear. The result panel is opened again first, so that
        // staying open means something.
        own->clickTarget = AddScript<SeatView>("Target");
        controller->EndResultPanel->get_gameObject()->SetActive(true);
        Ref<UiItem> probe = Probe();
        // Making the probe and opening the panel left calls in the log; without this the empty
        // list expected below could not hold.
        CallLog::Clear();
        controller->OnClick(own, nullptr);
        EXPECT_TRUE(controller->EndResultPanel->get_gameObject()->get_activeSelf());
        EXPECT_EQ(Refreshes(probe), 0) << "not even a refresh";
        EXPECT_TRUE(Calls().empty());
    }

    TEST_F(RoomCommandTest, InputHooksNeedAModeOneEntryInRoomMode)
    {
        Ref<TestRoomPanel> panel = LivePanel();
        controller->OnPageInput(nullptr, nullptr);
        controller->OnPanelInput(nullptr, nullptr);
        // The sum is zero only if both counters are, since neither goes below zero.
        EXPECT_EQ(TestRoomPanel::pageInputs + TestRoomPanel::panelInputs, 0) << "entry mode 0";
        entry->Mode = 1;
        controller->OnPageInput(nullptr, nullptr);
        controller->OnPanelInput(nullptr, nullptr);
        EXPECT_EQ(TestRoomPanel::pageInputs, 1);
        EXPECT_EQ(TestRoomPanel::panelInputs, 1);
        // Club mode asks nothing of the entry; the panel input needs the panel's object active.
        entry->Mode = 0;
        // The same entry mode that blocked both hooks at the start of the test lets the page input
        // through now, because the play mode is no longer 0.
        controller->PlayMode = 1;
        controller->OnPageInput(nullptr, nullptr);
        EXPECT_EQ(TestRoomPanel::pageInputs, 2);
        // Play mode 1 alone would let the panel input through, so a count that stays at 1 comes
        // from the inactive object.
        controller->get_gameObject()->SetActive(false);
        controller->OnPanelInput(nullptr, nullptr);
        EXPECT_EQ(TestRoomPanel::panelInputs, 1);
        (void)panel;
    }

    TEST_F(RoomCommandTest, TheRoomNumberIsJoinedOnlyWithSixCharacters)
    {
        Ref<UiItem> input = Item("room_number_input");
        controller->DigitPad->Clear();
        // The digit serves as a marker: a join empties the pad, so a 9 that is still there shows
        // that no join took place.
        controller->DigitPad->AddDigit(9);
        controller->NumberInput->set_text(Str("12345"));
        controller->OnEndEdit(input, Str("12345"));
        EXPECT_EQ(PadText(), "9");
        EXPECT_EQ(Utf8(controller->NumberInput->get_text()), "12345");
        // Six characters are enough to join: the pad and the input field are both emptied, where
        // five characters left both as they were.
        controller->OnEndEdit(input, Str("123456"));
        EXPECT_EQ(PadText(), "") << "the join clears the pad";
        EXPECT_TRUE(Logged(0, "Joining room 123456"));
        EXPECT_EQ(Utf8(controller->NumberInput->get_text()), "");
        // The game's panel may take the edit; another field is not the room number.
        controller->DigitPad->AddDigit(9);
        LivePanel();
        // The panel takes the edit, so even a number of six characters does not join. With this
        // switched off again below, the other field's name is what stops the join.
        TestRoomPanel::takesEdits = true;
        controller->OnEndEdit(input, Str("654321"));
        EXPECT_EQ(PadText(), "9");
        TestRoomPanel::takesEdits = false;
        controller->OnEndEdit(Item("other_input"), Str("654321"));
        EXPECT_EQ(PadText(), "9");
        // The panel was asked both times, also when it declined, so it comes before the check of
        // the field's name.
        EXPECT_EQ(TestRoomPanel::edits, 2);
    }

    TEST_F(RoomCommandTest, OnlyTheDismissDialogsYesAsks5012)
    {
        entry->Mode = 1;
        Click("dismiss_box");
        Ref<game::MessageBoxArgs> dialog = game_test::LastBox();
        Click("rules_box");
        Ref<game::MessageBoxArgs> rules = game_test::LastBox();
        ASSERT_NE(dialog.Get(), nullptr);
        // Two separate boxes are needed, because the answer is matched to the box it belongs to.
        // Were both the same object, the check with the rules box would say nothing.
        ASSERT_NE(rules.Get(), dialog.Get());
        // The flag is false for yes. The dismiss box answered with true and the rules box answered
        // with false are the two near misses, and neither may send the request.
        controller->OnDialogAnswer(dialog, true);
        controller->OnDialogAnswer(rules, false);
        EXPECT_FALSE(Logged(0, "Room request 5012."));
        controller->OnDialogAnswer(dialog, false);
        EXPECT_TRUE(Logged(0, "Room request 5012."));
        // The request logged a moment ago is still in the list and would fail the next check.
        LevelLines().clear();
        entry->Mode = 0;
        controller->OnDialogAnswer(dialog, false);
        EXPECT_FALSE(Logged(0, "Room request 5012.")) << "room mode without a mode-one entry";
    }

    TEST_F(RoomCommandTest, ADroppedSeatMarkerFindsTheSeatItCoversAndEveryMarkerGoesHome)
    {
        UseRoom(FourRoom());
        // Homes 200 apart lie at 0, 200, 400, 600 and 800, far enough from each other that a drop
        // covers one seat at most.
        for (int32_t i = 0; i < 5; ++i)
            controller->SeatHomePositions->at(i) = Vector3(200.0f * (float)i, 0.0f, 0.0f);
        Ref<game::SeatMarker> dropped = controller->SeatViews->at(1);
        // Half a marker's width is 50. At 610 the marker is 10 off seat 3 and covers it; at 650 it
        // is exactly 50 off, which no longer counts. At 790 it covers seat 4, which is reported as
        // the target although no member sits there.
        struct Case
        {
            Vector3 at;
            int32_t target;
        } const cases[] = {
            { Vector3(200.0f, 0.0f, 0.0f), -1 },   // its own home: its own index is skipped
            { Vector3(610.0f, -40.0f, 0.0f), 3 },  // within half a marker of seat 3
            { Vector3(650.0f, 0.0f, 0.0f), -1 },   // exactly half a width off: no longer over it
            { Vector3(790.0f, 10.0f, 0.0f), 4 },   // seat 4 is no member's
        };
        for (const Case& c : cases)
        {
            LevelLines().clear();
            dropped->get_transform()->set_localPosition(c.at);
            // Marker 3 is put on its home before each drop, so the distances in the rows are
            // measured from a known place, whatever happened before.
            controller->SeatViews->at(3)->get_transform()->set_localPosition(Vector3(600.0f, 0.0f, 0.0f));
            dropped->OnEndDrag();  // nothing bound yet
            controller->OnSeatMarkerDropped(dropped->get_gameObject());
            // The log line joins the dropped marker's index and the target's. -1 is an answer in
            // its own right and means that no seat was covered.
            EXPECT_TRUE(Logged(0, "1" + Utf8(texts::SeatSeparator()) + std::to_string(c.target))) << c.target;
            // Both sides are truth values: the error has to appear for seat 3 and stay away for
            // the other rows, the empty seat 4 included.
            EXPECT_EQ(Logged(2, "dropped on a member's seat"), c.target == 3) << c.target;
            for (int32_t j = 0; j < 5; ++j)
                EXPECT_EQ(controller->SeatViews->at(j)->get_transform()->get_localPosition().x, 200.0f * (float)j) << j;
        }
        // A marker of no seat's node: an error, nothing moved.
        Ref<game::SeatMarker> stray = AddScript<game::SeatMarker>("Stray");
        stray->Node = AddScript<game::ParamNode>("StrayNode");
        // A place away from the home at 200. Had the stray marker's drop sent the markers home,
        // this x would have changed from 1 to 200.
        dropped->get_transform()->set_localPosition(Vector3(1.0f, 2.0f, 0.0f));
        controller->OnSeatMarkerDropped(stray->get_gameObject());
        EXPECT_TRUE(Logged(2, "has no seat"));
        EXPECT_EQ(dropped->get_transform()->get_localPosition().x, 1.0f);
        // The release callback reaches the drop.
        LevelLines().clear();
        dropped->Released = game::SeatMarker::ReleaseCallback::Bind<&SessionController::OnSeatMarkerDropped>(controller);
        // Marker 1 lies over its own home once more, and its own index is skipped, so the target
        // is -1. This time the drag's end is what calls the drop.
        dropped->get_transform()->set_localPosition(Vector3(200.0f, 5.0f, 0.0f));
        dropped->OnEndDrag();
        EXPECT_TRUE(Logged(0, "1" + Utf8(texts::SeatSeparator()) + "-1"));
    }

    TEST_F(RoomCommandTest, APanelSoundPlaysOnlyOnAKnownSourceWhenAsked)
    {
        constexpr const char* kPlay = "MorvaEngine.AudioSource::Play(System.UInt64)";
        controller->PlayPanelSound(nullptr, 0, false);
        // Asked to play, but index 1 has no source behind it: the call is ignored without raising.
        controller->PlayPanelSound(nullptr, 1, true);
        EXPECT_EQ(fake_engine::Recorder().Count(kPlay), 0u);
        // The one call that is both asked for and has a source. The counts are running totals, so
        // 1 here also confirms that the earlier calls added nothing.
        controller->PlayPanelSound(nullptr, 0, true);
        EXPECT_EQ(fake_engine::Recorder().Count(kPlay), 1u);
        EXPECT_EQ(fake_engine::Recorder().Count("MorvaEngine.AudioSource::set_clip(MorvaEngine.AudioClip)"), 1u);
    }

    // [SECTION] Shares
    TEST_F(RoomCommandTest, TheInvitationShowsThePaddedNumberOrTheBegunText)
    {
        entry->GameId = 15;
        // A short number on purpose: "42" has to appear as 000042, filled up to six digits.
        Ref<RoomInfo> room = UseRoom(MakeRoom("42", { { kMe, "Me" } }));
        room->Rules->OptionText = game::RoomOptionHelper::NewOptionText();
        room->Rules->Settings = Array<Ref<System::String>>::New(2);
        // Subtitle and link are fetched from the program instead of being spelled out, so this
        // test holds the invitation's make-up and not the wording of the rules.
        const std::string subtitle = Utf8(RoomSession::CreateRules(room, -1)->GetText());
        const std::string link = Utf8(game::PlatformBridge::get_ShareLink());
        lobby_test::ShellStandIn shell;
        SessionController::ShareRoomInvite();
        EXPECT_EQ(SessionController::PageCode, SessionController::kSharingPageCode);
        const std::string begin = "Twelve" + Utf8(texts::InviteSeparator());
        using lobby_test::ShellCall;
        EXPECT_EQ(shell.Calls(), (std::vector<ShellCall>{ { "wxShare",
                                                             { "2", begin + Utf8(texts::InvitePrefix()) + "000042" + Utf8(texts::InviteSuffix()),
                                                               subtitle, link, "1", "" } } }));
        shell.Clear();
        // Once the state says that the game has begun, the number gives way to a fixed text; the
        // subtitle, the link and the other arguments have to stay the same.
        room->State = 5;
        SessionController::ShareRoomInvite();
        EXPECT_EQ(shell.Calls(), (std::vector<ShellCall>{ { "wxShare", { "2", begin + Utf8(texts::InviteBegun()), subtitle, link, "1", "" } } }));
    }

    TEST_F(RoomCommandTest, TheScreenshotIsTakenAfterATenthOfASecondIntoAFileOfTheDataFolder)
    {
        constexpr const char* kEncode = "MorvaEngine.Texture2D::EncodeToJPG(System.Int32)";
        FolderHost host;
        lobby_test::ShellStandIn shell;
        game::ScreenSnapshot::Instance = game_test::MakeSnapshotRig();
        // A camera has to be in the scene for the snapshot to have something to render from.
        game_test::AddSceneCamera("Table camera", 0.0f);
        // The test engine encodes nothing, so these three bytes are handed out as the result of
        // the encoding. Finding the same three in the file shows that the result was written
        // unchanged.
        Ref<Array<uint8_t>> jpeg = Array<uint8_t>::New(3);
        jpeg->at(0) = 0xFF;
        jpeg->at(1) = 0xD8;
        jpeg->at(2) = 0xFF;
        fake_engine::Recorder().SetObjectResult(kEncode, jpeg.GetObject());
        // Kind 1 takes the file name from the game's name, and the rows with dots and separators
        // would otherwise lead out of the folder: "../x/y" becomes "___x_y", one underscore for
        // each of the two dots and the two slashes. Kind 2 has no file name.
        struct Case
        {
            int32_t kind;
            const char* gameName;
            std::string file;
        } const cases[] = {
            { 0, "Twelve", Utf8(texts::ShotFile()) },
            { 1, "Twelve", "Twelve" + Utf8(texts::ShotResultSuffix()) },
            { 1, "../x/y", "___x_y" + Utf8(texts::ShotResultSuffix()) },
            { 1, "..\\up", "___up" + Utf8(texts::ShotResultSuffix()) },
            { 2, "Twelve", "" },
        };
        for (const Case& c : cases)
        {
            entry->Name = Str(c.gameName);
            shell.Clear();
            // The recorder's count runs on through all rows, so each row compares with the number
            // it started from.
            const size_t encoded = fake_engine::Recorder().Count(kEncode);
            Ref<System::Collections::IEnumerator> shot = controller->ShareScreenshot(c.kind);
            // The first step runs as far as the wait and hands it out. The second step does the
            // work and reports the end, so the order of the checks between the two matters.
            ASSERT_TRUE(shot->MoveNext());
            EXPECT_EQ(As<MorvaEngine::WaitForSeconds>(shot->get_Current())->seconds, 0.1f);
            EXPECT_EQ(fake_engine::Recorder().Count(kEncode), encoded) << "nothing before the wait";
            EXPECT_FALSE(shot->MoveNext());
            // A named shot is written under the data folder; an unnamed one only renders.
            EXPECT_EQ(fake_engine::Recorder().Count(kEncode), encoded + (c.file.empty() ? 0 : 1)) << c.gameName;
            if (!c.file.empty())
                EXPECT_EQ(host.Read(host.Folder() + "/" + c.file), (std::vector<uint8_t>{ 0xFF, 0xD8, 0xFF })) << c.gameName;
            // The share is sent for an unnamed shot as well; its path then ends in the folder's
            // slash with no name behind it.
            EXPECT_EQ(shell.Calls(), (std::vector<lobby_test::ShellCall>{ { "wxShare", { "1", "", "", host.Folder() + "/" + c.file, "1", "" } } }))
                << c.gameName;
            EXPECT_EQ(c.file.find('/'), std::string::npos);
            // An iterator of this kind cannot be started over; a new screenshot needs a new call.
            EXPECT_TRUE(Raises<System::NotSupportedException>([&] { shot->Reset(); }));
        }
        // The instance is static and the rig belongs to this test, so it is taken out again for
        // the tests that follow.
        game::ScreenSnapshot::Instance = nullptr;
    }

    TEST_F(RoomCommandTest, SafeFileNamesKeepOneFileOfTheFolder)
    {
        // Each separator becomes an underscore, and so does each dot at the start: ".." gives "__"
        // and ".hidden" gives "_hidden". Dots further in stay, which keeps "name.png" and "x..y"
        // as they are.
        const std::pair<const char*, const char*> cases[] = {
            { "name.png", "name.png" }, { "a/b\\c", "a_b_c" }, { "..", "__" }, { ".hidden", "_hidden" }, { "x..y", "x..y" }, { "", "" },
        };
        for (const auto& [name, safe] : cases)
            EXPECT_EQ(Utf8(SessionController::SafeFileName(Str(name))), safe) << name;
        // Null is treated as an empty name instead of raising.
        EXPECT_EQ(Utf8(SessionController::SafeFileName(nullptr)), "");
    }

    TEST_F(RoomCommandTest, NumberTextDropsTheFractionsTrailingZeros)
    {
        // 2.999 gives "3" and 1.25 stays whole, which fits rounding before the zeros are dropped.
        // The zero of 10 belongs to the whole number and has to stay.
        const std::pair<float, const char*> cases[] = { { 4.5f, "4.5" }, { 3.0f, "3" }, { 1.25f, "1.25" }, { 2.999f, "3" }, { -2.5f, "-2.5" }, { 10.0f, "10" } };
        for (const auto& [value, text] : cases)
            EXPECT_EQ(Utf8(game::AmountFormat::FormatTrimmed(value)), text) << value;
    }
}
