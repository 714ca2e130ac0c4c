// Shop list entries (defaults, copies, the cached display name) and six-value rows.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/RecordList.h"

namespace record_list_tests
{

using namespace game_test;
using game::RecordListItem;
using game::RecordListRow;

namespace
{
    // Builds entries and rows directly and reads their fields back, so no test depends on another.
    // The first get_DisplayName call stores the name it finds, and later calls return that stored
    // text even after the name changes. The copy constructor takes over the plain fields but not
    // the stored text, so a copy works out its display name from its own name.
    TEST(RecordListTest, ANewEntryHasTheCatalogueDefaults)
    {
        Ref<RecordListItem> item = New<RecordListItem>();
        EXPECT_EQ(item->kind, 111);
        EXPECT_EQ(item->id, -1);
        ASSERT_NE(item->name.Get(), nullptr);
        EXPECT_EQ(Utf8(item->name), "");
        EXPECT_EQ(item->displayName.Get(), nullptr);
        // The five numbers are added and compared once, so a failure shows their sum and not which
        // field differs.
        EXPECT_EQ(item->selected + item->linkedValue + item->value1 + item->value2 + item->value3, 0);
    }

    TEST(RecordListTest, TheDisplayNameIsTheFirstNameReadAndACopyReadsItAfresh)
    {
        Ref<RecordListItem> item = New<RecordListItem>();
        item->kind = 222;
        item->selected = 2;
        item->linkedValue = 5;
        item->value1 = 31;
        item->value2 = 4;
        item->value3 = 900;
        item->id = 17;
        item->name = Str("Hat");
        EXPECT_EQ(Utf8(item->get_DisplayName()), "Hat");
        item->name = Str("Cap");
        EXPECT_EQ(Utf8(item->get_DisplayName()), "Hat");  // cached

        // At this point name is "Cap" while the stored text is still "Hat", so the two checks
        // below can tell a copied cache from a fresh read.
        Ref<RecordListItem> copy = New<RecordListItem>(item);
        EXPECT_EQ(copy->displayName.Get(), nullptr);
        EXPECT_EQ(Utf8(copy->get_DisplayName()), "Cap");
        EXPECT_EQ(copy->kind, 222);
        EXPECT_EQ(copy->selected, 2);
        EXPECT_EQ(copy->linkedValue, 5);
        EXPECT_EQ(copy->value1, 31);
        EXPECT_EQ(copy->value2, 4);
        EXPECT_EQ(copy->value3, 900);
        EXPECT_EQ(copy->id, 17);

        // Copied as they are, not over the defaults: a null name stays null.
        Ref<RecordListItem> bare = New<RecordListItem>();
        bare->name = nullptr;
        bare->kind = 0;
        Ref<RecordListItem> bareCopy = New<RecordListItem>(bare);
        EXPECT_EQ(bareCopy->name.Get(), nullptr);
        EXPECT_EQ(bareCopy->kind, 0);
        EXPECT_EQ(bareCopy->get_DisplayName().Get(), nullptr);
        // A null source raises instead of giving an entry with the default values.
        Raised<System::NullReferenceException>([] { New<RecordListItem>(Ref<RecordListItem>()); });
    }

    TEST(RecordListTest, ARowHasSixZeroValues)
    {
        Ref<RecordListRow> row = New<RecordListRow>();
        ASSERT_NE(row->values.Get(), nullptr);
        ASSERT_EQ(row->values->get_Length(), 6);
        for (int32_t v : *row->values)
            EXPECT_EQ(v, 0);
        EXPECT_NE(New<RecordListRow>()->values.Get(), row->values.Get());  // one array per row
    }
}

}  // namespace record_list_tests
