// The rule option lists: the variant by room kind, the code text's selected options and
// what an entry's marks and labels show.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/ListView.h"
#include "Game/UI/RuleOptions.h"
#include "Game/Common/baseFun/BaseFun.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Game/Requests/RequestApi.h"
#include "Game/Common/PanelBase.h"
#include "Managed/Api/Tests/FakeEngine/SpatialFakes.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace rule_options_tests
{

using namespace game_test;
using game::RuleOptionGroup;
using game::RuleOptionGroupAlt;
using game::RuleOptionItem;
using game::RuleOptionItemAlt;

namespace
{
    // Shortens the making of managed strings. It goes through c_str, so a text with an embedded
    // zero character would be cut there.
    Ref<System::String> S(const std::string& text) { return Ref<System::String>(QuoraxStringNew(text.c_str())); }

    // A code text of the given length, all '2', with '0'/'1' where asked.
    std::string Code(int length, std::initializer_list<int> ones, bool optionZero)
    {
        // '2' marks nothing as selected. Option 0 is chosen by '0' at position 0, options 1 to 4
        // by '1' at positions 25 to 28, so the filler must be neither digit. The positions in
        // `ones` must lie below the length; they are written without a check.
        std::string text(length, '2');
        if (optionZero && length > 0)
            text[0] = '0';
        for (int i : ones)
            text[i] = '1';
        return text;
    }

    class RuleOptionsTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Installed before any object is made and reset in TearDown, since the fakes are
            // shared by all tests.
            fake_engine::SpatialFakes::Get().Install();
            game::BaseFun::coroutineRunner = nullptr;  // fills are not started
            api = game::RequestApi::get_Instance();
            s_Loaded.clear();
            s_Prefab = nullptr;
            // The lambda reads s_Prefab at each call, so a test can change what the next load
            // returns without setting up a new loader. A null s_Prefab plays a resource that was
            // not found.
            game::BundleManager::resourceLoader = game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                s_Loaded.push_back(quorax_test::Utf8(name));
                return s_Prefab;
            });
        }
        void TearDown() override
        {
            // The room kind sits on the shared request API and decides which class the Create
            // methods make, so a kind left behind would change the next test's objects.
            api->currentRoomKind = 0;
            game::BundleManager::resourceLoader = nullptr;
            s_Prefab = nullptr;
            fake_engine::SpatialFakes::Get().Reset();
            GameTest::TearDown();
        }
        // Decodes a code text through the factory and returns the three slots. An item of the base
        // class gives an empty list, which matches none of the expected rows, so a wrong kind
        // fails the comparison instead of dereferencing null.
        static std::vector<int32_t> Slots(const std::string& code)
        {
            Ref<RuleOptionItem> item = RuleOptionItem::Create(S(code), 1001, 0, 0, 0);
            Ref<RuleOptionItemAlt> alt = As<RuleOptionItemAlt>(item);
            if (alt.Get() == nullptr)
                return {};
            EXPECT_EQ(alt->slotCount, 3);
            return { alt->slots->at(0), alt->slots->at(1), alt->slots->at(2) };
        }
        // Mark and Label name the two widgets an element can carry. FillElement enables or
        // disables the first and writes the text of the second.
        static Ref<MorvaEngine::Behaviour> Mark(Ref<game::ListElementInfo> e) { return e->behaviour; }
        static Ref<MorvaEngine::UI::Text> Label(Ref<game::ListElementInfo> e) { return Cast<MorvaEngine::UI::Text>(e->textElement); }
        static Ref<Array<int32_t>> Indexes(std::initializer_list<int32_t> values)
        {
            Ref<Array<int32_t>> array = Array<int32_t>::New((int32_t)values.size());
            int32_t i = 0;
            for (int32_t v : values)
                array->at(i++) = v;
            return array;
        }

        Ref<game::RequestApi> api;
        // Static because the loader's lambda captures nothing. Both outlive a single test, so
        // SetUp empties them.
        static inline std::vector<std::string> s_Loaded;
        static inline Ref<MorvaEngine::Object> s_Prefab;
    };

    // The kind that counts is the API's current room kind. The 1001 handed to
    // RuleOptionItem::Create does not bring the Alt class while the current kind is 1002, even
    // with a code text that would select options 0 and 1.
    TEST_F(RuleOptionsTest, OutsideKind1001EverythingIsOfTheBaseKindAndNothingIsDecoded)
    {
        api->currentRoomKind = 1002;
        Ref<RuleOptionGroup> group = RuleOptionGroup::Create(S("a|b"), Indexes({ 1 }));
        EXPECT_EQ(As<RuleOptionGroupAlt>(group).Get(), nullptr);
        Ref<RuleOptionItem> item = RuleOptionItem::Create(S(Code(29, { 25 }, true)), 1001, 0, 0, 0);
        EXPECT_EQ(As<RuleOptionItemAlt>(item).Get(), nullptr);

        api->currentRoomKind = 1001;
        EXPECT_NE(As<RuleOptionGroupAlt>(RuleOptionGroup::Create(S("a"), Indexes({ 0 }))).Get(), nullptr);
    }

    // Option n from 1 to 4 is read at position 24 + n. The selected numbers fill three slots from
    // the left in rising order, -1 marks an empty slot, and further selections are dropped.
    TEST_F(RuleOptionsTest, TheCodeTextSelectsAtMostThreeOptionsInOrder)
    {
        api->currentRoomKind = 1001;
        struct Case
        {
            std::string code;
            std::vector<int32_t> slots;
        };
        // First row traced: '0' at position 0 selects option 0, and '1' at 25 and 27 selects
        // options 1 and 3, giving 0, 1, 3. With all five selected, options 3 and 4 find no slot
        // left.
        const std::vector<Case> cases = {
            { Code(29, { 25, 27 }, true), { 0, 1, 3 } },
            { Code(29, { 25, 26, 27, 28 }, false), { 1, 2, 3 } },
            { Code(29, { 25, 26, 27, 28 }, true), { 0, 1, 2 } },
            { Code(29, {}, false), { -1, -1, -1 } },
            { Code(29, { 28 }, false), { 4, -1, -1 } },
            // Too short for characters 25 to 28: those read as not selected.
            { Code(20, {}, false), { -1, -1, -1 } },
            { Code(20, {}, true), { 0, -1, -1 } },
            { Code(26, { 25 }, false), { 1, -1, -1 } },
            { "", { -1, -1, -1 } },
        };
        for (const Case& c : cases)
            EXPECT_EQ(Slots(c.code), c.slots) << c.code;
    }

    // The text is split at '|' into "zero", "", "two" and "three". The index list chooses the
    // parts and their order, so 3, 1, 0 gives "three", "" and "zero". Dropping the empty part
    // would shift every later index.
    TEST_F(RuleOptionsTest, BuildItemsTakesTheChosenPartsInDisplayOrderKeepingEmptyParts)
    {
        api->currentRoomKind = 7;
        Ref<Array<Ref<RuleOptionItem>>> items = RuleOptionGroup::BuildItems(S("zero||two|three"), Indexes({ 3, 1, 0 }), 42);
        ASSERT_EQ(items->get_Length(), 3);
        const char* texts[] = { "three", "", "zero" };
        const int32_t parts[] = { 3, 1, 0 };
        for (int32_t i = 0; i < 3; ++i)
        {
            // position is the place in the built list and partIndex the place in the text. The
            // first item here has position 0 and partIndex 3, so the two must not be exchanged.
            EXPECT_EQ(items->at(i)->position, i);
            EXPECT_EQ(items->at(i)->partIndex, parts[i]);
            EXPECT_EQ(quorax_test::Utf8(items->at(i)->text), texts[i]);
            EXPECT_EQ(items->at(i)->roomKind, 7);
            EXPECT_EQ(items->at(i)->value, 42);
        }
        // "a|b" has the parts 0 and 1, so index 2 raises instead of being skipped.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { RuleOptionGroup::BuildItems(S("a|b"), Indexes({ 2 }), 0); }));
    }

    TEST_F(RuleOptionsTest, FillSetsOrClearsTheItemPrefabAndFillsTheListWithTheItems)
    {
        Ref<game::ListView> list = AddScript<game::ListView>("List");
        list->content = Engine().CreateGameObject("Content", list->get_gameObject());
        // A template is already set, so the null found after the first Fill shows that a failed
        // load clears it and does not keep the old one.
        list->itemTemplate = Engine().CreateGameObject("Old");
        Ref<RuleOptionGroup> group = RuleOptionGroup::Create(S("a|b|c"), Indexes({ 2, 0 }));
        group->Fill(list, 5);
        EXPECT_EQ(list->itemTemplate.Get(), nullptr);  // nothing loaded: no prefab
        ASSERT_FALSE(s_Loaded.empty());
        for (const std::string& name : s_Loaded)
            EXPECT_NE(name.find(quorax_test::Utf8(RuleOptionGroup::ItemPrefabName())), std::string::npos) << name;
        // The items reach the list even though no template was loaded. Two indexes give two
        // entries, and the first holds part 2, "c".
        ASSERT_EQ(list->items->get_Count(), 2);
        Ref<RuleOptionItem> first = As<RuleOptionItem>(Cast<game::ListEntry>(list->items->get_Item(0))->data);
        ASSERT_NE(first.Get(), nullptr);
        EXPECT_EQ(quorax_test::Utf8(first->text), "c");

        Ref<MorvaEngine::GameObject> prefab = Engine().CreateGameObject("Item");
        s_Prefab = prefab;
        group->Fill(list, 5);
        EXPECT_EQ(list->itemTemplate.Get(), prefab.Get());
        // A transform is an engine object but not a game object. The load succeeds with the wrong
        // class, and the template set by the previous Fill is cleared just as for a missing
        // resource.
        s_Prefab = Engine().CreateGameObject("NotAPrefab")->get_transform();  // not a game object
        group->Fill(list, 5);
        EXPECT_EQ(list->itemTemplate.Get(), nullptr);
    }

    // An element's slot text is an index into the item's slots. A slot holding an option turns the
    // mark on and takes the label with that option's number; a slot holding -1 turns the mark off
    // and empties the label.
    TEST_F(RuleOptionsTest, FillElementShowsOrHidesMarksAndSetsOrClearsLabelsBySlot)
    {
        api->currentRoomKind = 1001;
        Ref<RuleOptionGroupAlt> group = As<RuleOptionGroupAlt>(RuleOptionGroup::Create(S("x"), Indexes({ 0 })));
        ASSERT_NE(group.Get(), nullptr);
        Ref<game::ParamNode> holder = AddScript<game::ParamNode>("Entry");
        holder->value = RuleOptionItem::Create(S(Code(29, { 26 }, true)), 1001, 0, 0, 0);  // slots (0, 2, -1)
        Ref<game::ListElementInfo> element = New<game::ListElementInfo>();
        element->holder = holder;
        element->behaviour = AddScript<MorvaEngine::UI::Text>("Mark");
        element->textElement = AddScript<MorvaEngine::UI::Text>("Label");
        // Sets the action and the slot and fills the same element again. Whatever the test put on
        // the holder or the widgets stays in place between runs.
        auto run = [&](Ref<System::String> action, const char* slot) {
            element->actionName = action;
            element->slot = S(slot);
            group->FillElement(element);
        };
        for (const char* slot : { "0", "1" })
        {
            // Turned off before each run, so the enabled state checked below must come from
            // FillElement.
            Mark(element)->set_enabled(false);
            run(RuleOptionGroupAlt::MarkAction(), slot);
            EXPECT_TRUE(Mark(element)->get_enabled()) << slot;
        }
        run(RuleOptionGroupAlt::MarkAction(), "2");
        EXPECT_FALSE(Mark(element)->get_enabled());

        run(RuleOptionGroupAlt::LabelAction(), "1");
        // Slot 1 holds option 2, so the text is labels[2]. Using the slot number itself as the
        // index would give labels[1].
        EXPECT_EQ(quorax_test::Utf8(Label(element)->get_text()), quorax_test::Utf8(group->labels->at(2)));
        run(RuleOptionGroupAlt::LabelAction(), "2");
        EXPECT_EQ(quorax_test::Utf8(Label(element)->get_text()), "");

        // Not this element's business: another action, no action, no holder, base data.
        Label(element)->set_text(S("kept"));
        Mark(element)->set_enabled(true);
        run(S("other"), "2");
        run(nullptr, "2");
        holder->value = New<RuleOptionItem>();
        run(RuleOptionGroupAlt::LabelAction(), "2");
        run(RuleOptionGroupAlt::MarkAction(), "2");
        element->holder = nullptr;
        run(RuleOptionGroupAlt::MarkAction(), "2");
        EXPECT_EQ(quorax_test::Utf8(Label(element)->get_text()), "kept");
        EXPECT_TRUE(Mark(element)->get_enabled());
    }

    // With no option selected all three slots are -1. Each slot gets a fresh element with old text
    // in its label, so a result cannot carry over from the slot before.
    TEST_F(RuleOptionsTest, NothingSelectedHidesEveryMarkAndEmptiesEveryLabel)
    {
        api->currentRoomKind = 1001;
        Ref<RuleOptionGroupAlt> group = New<RuleOptionGroupAlt>();
        Ref<game::ParamNode> holder = AddScript<game::ParamNode>("Entry");
        holder->value = RuleOptionItem::Create(S(Code(29, {}, false)), 1001, 0, 0, 0);
        for (const char* slot : { "0", "1", "2" })
        {
            Ref<game::ListElementInfo> element = New<game::ListElementInfo>();
            element->holder = holder;
            element->slot = S(slot);
            element->behaviour = AddScript<MorvaEngine::UI::Text>("Mark");
            element->textElement = AddScript<MorvaEngine::UI::Text>("Label");
            Label(element)->set_text(S("old"));
            element->actionName = RuleOptionGroupAlt::MarkAction();
            group->FillElement(element);
            element->actionName = RuleOptionGroupAlt::LabelAction();
            group->FillElement(element);
            EXPECT_FALSE(Mark(element)->get_enabled());
            EXPECT_EQ(quorax_test::Utf8(Label(element)->get_text()), "");
        }
        EXPECT_EQ(RuleOptionGroup::GetZero(), 0);
    }
}

}  // namespace rule_options_tests
