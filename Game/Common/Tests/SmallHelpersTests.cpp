// The small helpers: the number row's fourth number, SetIfChanged, the card field attribute,
// and the value piece group.
#include "Game/Tests/GameTestSupport.h"

#include "Game/Common/SmallHelpers.h"
#include "Game/Common/ValuePieceGroup.h"
#include "Platform/ClassLibrary/Collections/List.h"
#include "Game/Games/Mahjong136/SpriteNumber.h"

namespace small_helpers_tests
{

using namespace game_test;

namespace
{
    class SmallHelpersTest : public GameTest
    {
    };

    TEST_F(SmallHelpersTest, TheNumberRowShowsItsFourthNumberOnlyForKindFour)
    {
        Ref<game::NumberRow> row = AddScript<game::NumberRow>("Row");
        row->Digits = Array<Ref<game::SpriteNumber>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            row->Digits->at(i) = AddScript<game::SpriteNumber>("Digit");
        Ref<game::NumberRowRecord> record = New<game::NumberRowRecord>();
        record->values = Array<int32_t>::New(3);
        record->values->at(0) = 5;
        record->values->at(1) = 6;
        record->values->at(2) = 7;
        record->kind = 4;
        row->Show(record);
        EXPECT_EQ(5, row->Digits->at(0)->shown);
        EXPECT_EQ(7, row->Digits->at(2)->shown);
        EXPECT_EQ(5, row->Digits->at(3)->shown);
        record->kind = 3;
        row->Show(record);
        EXPECT_EQ(-1, row->Digits->at(3)->shown);
        EXPECT_EQ(6, row->Digits->at(1)->shown);

        record->values = Array<int32_t>::New(2);
        EXPECT_TRUE(Raises<System::IndexOutOfRangeException>([&] { row->Show(record); }));
    }

    TEST_F(SmallHelpersTest, SetIfChangedAssignsOnlyADifferentValue)
    {
        MorvaEngine::Color value(0.1f, 0.2f, 0.3f, 0.4f);
        EXPECT_FALSE(game::StructUtil::SetIfChanged(value, 0.1f, 0.2f, 0.3f, 0.4f));
        EXPECT_TRUE(game::StructUtil::SetIfChanged(value, 0.1f, 0.2f, 0.3f, 1.0f));
        EXPECT_EQ(1.0f, value.a);
        EXPECT_EQ(0.3f, value.b);
    }

    TEST_F(SmallHelpersTest, ACardFieldIsEnabledUntilSaidOtherwise)
    {
        Ref<game::CardFieldAttribute> field = New<game::CardFieldAttribute>(QUORAX_STR("column"));
        EXPECT_EQ("column", Utf8(field->get_Name()));
        EXPECT_TRUE(field->get_Enabled());
        field->set_Enabled(false);
        EXPECT_FALSE(field->get_Enabled());
    }
}

namespace
{
    class ValuePieceGroupTest : public GameTest
    {
    };

    TEST_F(ValuePieceGroupTest, PiecesShowTheValuesAsFarAsBothReach)
    {
        Ref<game::ValuePieceGroup> group = AddScript<game::ValuePieceGroup>("Group");
        group->SetValues(nullptr);  // nothing to show on: nothing
        group->Pieces = Array<Ref<game::PieceView>>::New(3);
        for (int32_t i = 0; i < 3; ++i)
            group->Pieces->at(i) = AddScript<game::PieceView>("Piece");
        Ref<game::PieceRecord> record = New<game::PieceRecord>();
        group->SetValues(record);
        record->values = New<System::Collections::Generic::List<int32_t>>();
        for (int32_t v : { 4, 5, 6, 7 })
            record->values->Add(v);
        group->SetPieces(record);
        EXPECT_EQ(6, group->Pieces->at(2)->GetValue());
        record->values->RemoveAt(3);
        record->values->RemoveAt(2);
        record->values->set_Item(0, 9);
        group->SetValues(record);
        EXPECT_EQ(9, group->Pieces->at(0)->GetValue());
        EXPECT_EQ(6, group->Pieces->at(2)->GetValue());  // past the values: as it was
        group->ClearValues();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(-1, group->Pieces->at(i)->GetValue());
    }
}

}  // namespace small_helpers_tests
