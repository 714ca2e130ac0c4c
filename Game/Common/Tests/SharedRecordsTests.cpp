// The shared records: the tree node's links, the named list's text, how records start, the
// name=value filler over the record's field metadata, the share link, and the reward pair
// drawn on a UI item by key.
#include "Game/Tests/GameTestSupport.h"

#include <string>
#include <vector>

#include "Game/Common/IntPairTexts.h"
#include "Game/Common/KeyValueRecordTexts.h"
#include "Game/Common/NamedItemListTexts.h"
#include "Game/Common/ShareLinkTexts.h"
#include "Game/Common/SharedRecords.h"
#include "Game/Common/TableHelpers.h"
#include "Game/Common/UiItem.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/effect_param/ParamNode.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"
#include "Platform/ClassLibrary/Collections/Dictionary.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace shared_records_tests
{

using namespace game_test;
using game::IntPair;
using game::KeyValueRecord;

namespace
{
    // A null pointer becomes a null reference and not an empty string, so the two can be told
    // apart.
    Ref<System::String> S(const char* text) { return text != nullptr ? Ref<System::String>(QuoraxStringNew(text)) : Ref<System::String>(); }

    TEST(SharedRecordsTest, AddChildLinksBothWays)
    {
        Ref<game::TreeNode> root = New<game::TreeNode>(1, S("root"), nullptr);
        Ref<game::TreeNode> child = New<game::TreeNode>(2, nullptr, S("second"));
        EXPECT_TRUE(root->IsRoot());
        // A new node has an empty list of children and not a null one, so AddChild and callers can
        // use it at once.
        EXPECT_EQ(root->Children->get_Count(), 0);
        root->AddChild(child);
        ASSERT_EQ(root->Children->get_Count(), 1);
        EXPECT_EQ(root->Children->get_Item(0).Get(), child.Get());
        // AddChild sets the link back to the parent as well. IsRoot follows it: false for the
        // child from now on, still true for the root.
        EXPECT_EQ(child->get_Parent().Get(), root.Get());
        EXPECT_FALSE(child->IsRoot());
        EXPECT_TRUE(root->IsRoot());
        EXPECT_EQ(Utf8(Cast<System::String>(child->get_Data2())), "second");
    }

    TEST(SharedRecordsTest, NamedListTextJoinsItemsWithTheirSeparators)
    {
        namespace texts = game::named_item_list_texts;
        Ref<game::NamedItemList> list = New<game::NamedItemList>();
        list->Name = S("Prizes");
        // Without items the text is the name and the header, with no separator after them.
        EXPECT_EQ(Utf8(list->ToText()), std::string("Prizes") + texts::kHeader);

        const char* fields[2][3] = { { "a", "b", "c" }, { "d", "", "f" } };
        for (int32_t i = 0; i < 2; ++i)
        {
            Ref<game::NamedItem> item = New<game::NamedItem>();
            item->Text1 = S(fields[i][0]);
            item->Text2 = S(fields[i][1]);
            item->Text3 = S(fields[i][2]);
            // The numbers become 10 and 0 for the first item, and 11 and -1 for the second, so a
            // zero and a negative value are both covered.
            item->Value1 = 10 + i;
            item->Value2 = -i;
            list->Items->Add(item);
        }
        const std::string s = texts::kSeparator;
        // The item separator stands between the two items and not after the last. In the second
        // item the first two separators follow each other directly: a field without text keeps its
        // place, so the number of separators per item stays the same.
        EXPECT_EQ(Utf8(list->ToText()), "Prizes" + std::string(texts::kHeader) + "a" + s + "b" + s + "c" + s + "10" + s + "0" +
                                            texts::kItemSeparator + "d" + s + s + "f" + s + "11" + s + "-1");
    }

    TEST(SharedRecordsTest, RecordsStartAsTheirUsersExpect)
    {
        // The constructor without flags starts with the first flag on and the second off. The
        // record after it passes the opposite pair, which shows that the longer constructor takes
        // both flags as given.
        Ref<game::PointRecord> plain = New<game::PointRecord>(7, 1.0f, 2.0f, 3.0f);
        EXPECT_TRUE(plain->FlagOne);
        EXPECT_FALSE(plain->FlagTwo);
        EXPECT_EQ(plain->Position.z, 3.0f);
        Ref<game::PointRecord> flagged = New<game::PointRecord>(8, false, true, 0.0f, 0.0f, 0.0f);
        EXPECT_FALSE(flagged->FlagOne);
        EXPECT_TRUE(flagged->FlagTwo);

        Ref<game::TileStateRecord> state = New<game::TileStateRecord>();
        // The seat starts at its marker for none, so a new record can't be taken for one that
        // belongs to a seat.
        EXPECT_EQ(state->Seat, game::TileStateRecord::kNoSeat);
        EXPECT_EQ(state->Drawn.Get(), nullptr);
        // Counts are never negative, so the sum is 0 only if all four lists are empty. Reading
        // them also shows that the constructor has made each list.
        EXPECT_EQ(state->Hand->get_Count() + state->Discards->get_Count() + state->Melds->get_Count() + state->Claims->get_Count(), 0);
        EXPECT_NE(state->Counts.Get(), nullptr);

        EXPECT_FALSE(game::FeatureGate::IsOffered());
        namespace link = game::share_link_texts;
        // Mode 1 has a text of its own between the two parts, and mode 2 gets the one for other
        // modes. The prefix and suffix are the same for both.
        EXPECT_EQ(Utf8(game::ShareLink::Build(S("A"), 1, S("B"))), std::string(link::kPrefix) + "A" + link::kModeOne + "B" + link::kSuffix);
        EXPECT_EQ(Utf8(game::ShareLink::Build(S("A"), 2, S("B"))), std::string(link::kPrefix) + "A" + link::kOtherMode + "B" + link::kSuffix);
    }

    class KeyValueRecordTest : public GameTest
    {
    };

    TEST_F(KeyValueRecordTest, FillOneSetsTheFieldNamedBeforeTheFirstEqualsSign)
    {
        namespace texts = game::key_value_record_texts;
        // One argument and the state expected after it. Every case starts from the same record,
        // "keep", "keep" and 5, so a field that should not change is checked along with the one
        // that should.
        struct Case
        {
            const char* arg;
            const char* name;  // name afterwards
            const char* host;  // host afterwards
            int32_t id;
            const char* logged;  // a log line holding this, or none
        };
        // Names match without regard to case, while the value keeps its own: NAME=Ann gives Ann.
        // An argument without a name or without an equals sign is dropped silently, whereas a bad
        // number or an unknown name is logged. The log shows the name in lower case.
        const Case cases[] = {
            { "=x", "keep", "keep", 5, nullptr },  // no name
            { "x", "keep", "keep", 5, nullptr },   // no equals sign
            { "name=", "", "keep", 5, nullptr },   // the empty text
            { "NAME=Ann", "Ann", "keep", 5, nullptr },
            { "host=a=b", "keep", "a=b", 5, nullptr },  // the first equals sign splits
            { "id=42", "keep", "keep", 42, nullptr },
            { "id=four", "keep", "keep", 5, texts::kNotANumber },
            { "Colour=red", "keep", "keep", 5, "No setting named colour" },
        };
        for (const Case& c : cases)
        {
            GameLogCapture log;
            Ref<KeyValueRecord> r = New<KeyValueRecord>();
            r->name = S("keep");
            r->host = S("keep");
            r->id = 5;
            r->FillOne(S(c.arg));
            EXPECT_EQ(Utf8(r->get_Name()), c.name) << c.arg;
            EXPECT_EQ(Utf8(r->get_Host()), c.host) << c.arg;
            EXPECT_EQ(r->get_Id(), c.id) << c.arg;
            // A case with no expected line requires an empty log, so a message too many fails just
            // like a missing one.
            if (c.logged != nullptr)
            {
                EXPECT_TRUE(log.Contains(c.logged)) << c.arg;
            }
            else
            {
                EXPECT_TRUE(log.Messages().empty()) << c.arg;
            }
            // A value is never part of a log line.
            EXPECT_FALSE(log.Contains("four") || log.Contains("red")) << c.arg;
        }
    }

    TEST_F(KeyValueRecordTest, FillTakesEachArgumentThenLogsTheRecordAndACopyTakesAllFields)
    {
        GameLogCapture log;
        Ref<KeyValueRecord> r = New<KeyValueRecord>();
        Ref<Array<Ref<System::String>>> args = Array<Ref<System::String>>::New(3);
        args->at(0) = S("id=3");
        // The same name is given twice on purpose. The arguments are taken in order, so the later
        // value stays.
        args->at(1) = S("note=first");
        args->at(2) = S("note=second");
        r->Fill(args);
        EXPECT_EQ(r->get_Id(), 3);
        EXPECT_EQ(Utf8(r->get_Note()), "second");
        EXPECT_TRUE(log.Contains(game::key_value_record_texts::kFilled + Utf8(r->ToString())));
        EXPECT_NE(Utf8(r->ToString()).find("note=second"), std::string::npos);

        // Set after Fill, so the copy has to read the record as it is now and not the arguments it
        // was filled from.
        r->set_Device(S("phone"));
        Ref<KeyValueRecord> copy = New<KeyValueRecord>(r);
        EXPECT_EQ(Utf8(copy->ToString()), Utf8(r->ToString()));
        // Two calls give the same object, so what one user fills in is seen by the others.
        EXPECT_EQ(KeyValueRecord::get_Instance().Get(), KeyValueRecord::get_Instance().Get());
    }

    // [SECTION] The reward pair on a UI item
    std::vector<std::string> s_SpriteLoads;

    // Binds pairs to UI items with a loader that records each requested sprite name, so a test can
    // tell what was loaded and whether anything was.
    class IntPairTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // The list lives outside the fixture, where the loader's lambda reaches it without a
            // capture. Names from the test before have to be removed.
            s_SpriteLoads.clear();
            // Every name loads, as a sprite of that name.
            game::BundleManager::resourceLoader =
                game::ResourceLoader::Create([](int32_t, Ref<System::String> name, Ref<System::String>, Ref<System::String>) {
                    s_SpriteLoads.push_back(Utf8(name));
                    return Ref<MorvaEngine::Object>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), Utf8(name).c_str()));
                });
        }
        void TearDown() override
        {
            game::BundleManager::resourceLoader = nullptr;
            GameTest::TearDown();
        }
        Ref<game::UiItem> TextItem(const char* key)
        {
            Ref<game::UiItem> item = AddScript<game::UiItem>("Item");
            item->label = AddScript<MorvaEngine::UI::Text>("Label");
            // This text marks a label that has not been drawn: the tests that expect no change
            // look for it again.
            item->label->set_text(S("before"));
            item->keyText = S(key);
            return item;
        }
    };

    TEST_F(IntPairTest, NameTextIsTheKindsNameAndRejectsOtherKinds)
    {
        namespace texts = game::int_pair_texts;
        for (int32_t kind = 0; kind < 3; ++kind)
            EXPECT_EQ(Utf8(New<IntPair>(kind, 0)->NameText()), texts::kNames[kind]);
        // The kind is used as an index into three names, so 0 to 2 are valid and 3 or -1 raises.
        // There is no name to fall back on.
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { New<IntPair>(3, 0)->NameText(); }));
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([] { New<IntPair>(-1, 0)->NameText(); }));
    }

    TEST_F(IntPairTest, BindItemDrawsThePairByKey)
    {
        namespace texts = game::int_pair_texts;
        Ref<IntPair> pair = New<IntPair>(2, 750);

        Ref<game::UiItem> amount = TextItem(texts::kAmountKey);
        EXPECT_TRUE(IntPair::BindItem(amount, pair, nullptr));  // the item's own key
        EXPECT_EQ(Utf8(amount->label->get_text()), std::string(texts::kAmountPrefix) + "750");

        Ref<game::UiItem> name = TextItem("other");
        // The item's own key would match nothing here, so the name can be drawn only because the
        // given key comes first.
        EXPECT_TRUE(IntPair::BindItem(name, pair, S(texts::kNameKey)));  // a given key wins
        EXPECT_EQ(Utf8(name->label->get_text()), texts::kNames[2]);

        Ref<game::UiItem> icon = AddScript<game::UiItem>("Icon");
        icon->image = AddScript<MorvaEngine::UI::Image>("IconImage");
        EXPECT_TRUE(IntPair::BindItem(icon, pair, S(texts::kIconKey)));
        // The kind is part of the sprite name: kind 2 gives the prefix, "2" and the suffix. The
        // amount of 750 plays no part in it.
        const std::string sprite = std::string(texts::kIconPrefix) + "2" + texts::kIconSuffix;
        EXPECT_EQ(Utf8(icon->spriteName), sprite);
        // Comparing the whole list also shows that the sprite was asked for once and that the two
        // text items loaded nothing.
        EXPECT_EQ(s_SpriteLoads, std::vector<std::string>{ sprite });

        // Without a pair: the value the item's holder keeps.
        Ref<game::UiItem> held = TextItem(texts::kAmountKey);
        held->valueHolder = AddScript<game::ParamNode>("Holder");
        held->valueHolder->value = New<IntPair>(0, 30);
        // With neither a pair nor a key given, both come from the item: the pair from its value
        // holder and the key from its key text.
        EXPECT_TRUE(IntPair::BindItem(held, nullptr, nullptr));
        EXPECT_EQ(Utf8(held->label->get_text()), std::string(texts::kAmountPrefix) + "30");
    }

    TEST_F(IntPairTest, BindItemAnswersFalseAndChangesNothingWithoutAPairOrAKnownKey)
    {
        namespace texts = game::int_pair_texts;
        Ref<IntPair> pair = New<IntPair>(1, 5);
        // The item's own key is a valid one, yet it does not help: a given key that is unknown is
        // not replaced by it, and the answer is false.
        Ref<game::UiItem> unknown = TextItem(texts::kAmountKey);
        EXPECT_FALSE(IntPair::BindItem(unknown, pair, S("pairColour")));

        Ref<game::UiItem> noKey = TextItem("");
        EXPECT_FALSE(IntPair::BindItem(noKey, pair, nullptr));

        // This item has the right key but neither a given pair nor a value holder. The missing
        // holder leads to false and not to a null reference.
        Ref<game::UiItem> noValue = TextItem(texts::kAmountKey);
        EXPECT_FALSE(IntPair::BindItem(noValue, nullptr, nullptr));

        Ref<game::UiItem> otherValue = TextItem(texts::kAmountKey);
        otherValue->valueHolder = AddScript<game::ParamNode>("Holder");
        // The held value is tested for its type and not cast by force, so a string in the holder
        // answers false instead of raising.
        otherValue->valueHolder->value = S("not a pair");
        EXPECT_FALSE(IntPair::BindItem(otherValue, nullptr, nullptr));

        // All four refusals are checked together at the end: no label was touched, and no sprite
        // was requested along the way.
        for (const Ref<game::UiItem>& item : { unknown, noKey, noValue, otherValue })
            EXPECT_EQ(Utf8(item->label->get_text()), "before");
        EXPECT_TRUE(s_SpriteLoads.empty());
    }
}

}
