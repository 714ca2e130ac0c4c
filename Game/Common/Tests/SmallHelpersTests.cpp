// The small helpers: the number row's fourth number, SetIfChanged, the card field attribute,
// and the value piece group.
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/SmallHelpers.h"
#include "Game/Common/ValuePieceGroup.h"
#include "Game/Common/baseFun/BundleManager.h"
#include "Game/Common/SpriteNumber.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace small_helpers_tests
{

using namespace game_test;

namespace
{
    class SmallHelpersTest : public GameTest
    {
    protected:
        // Every number's sprite is named by its decimal text.
        void SetUp() override
        {
            GameTest::SetUp();
            savedLoadMode = game::BundleManager::loadMode;
            savedUseLoader = game::BundleManager::useResourceLoader;
            game::BundleManager::loadMode = 0;
            game::BundleManager::useResourceLoader = true;
            game::BundleManager::resourceLoader =
                game::ResourceLoader::Create([](int32_t, Ref<System::String>, Ref<System::String>, Ref<System::String> sub) -> Ref<MorvaEngine::Object> {
                    return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), Utf8(sub).c_str()));
                });
        }
        void TearDown() override
        {
            game::BundleManager::resourceLoader = nullptr;
            game::BundleManager::useResourceLoader = savedUseLoader;
            game::BundleManager::loadMode = savedLoadMode;
            GameTest::TearDown();
        }
        int32_t savedLoadMode = 0;
        bool savedUseLoader = true;
        Ref<game::SpriteNumber> Digit()
        {
            Ref<game::SpriteNumber> digit = AddScript<game::SpriteNumber>("Digit");
            digit->images = Array<Ref<MorvaEngine::UI::Image>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
                digit->images->at(i) = AddScript<MorvaEngine::UI::Image>("Image");
            return digit;
        }
        // The number a digit shows; -1 when its images are off.
        static int32_t Shown(Ref<game::SpriteNumber> digit)
        {
            Ref<MorvaEngine::UI::Image> image = digit->images->at(game::SpriteNumber::kNumberImage);
            return image->get_enabled() ? std::stoi(Utf8(image->get_sprite()->get_name())) : -1;
        }
    };

    TEST_F(SmallHelpersTest, TheNumberRowShowsItsFourthNumberOnlyForKindFour)
    {
        Ref<game::NumberRow> row = AddScript<game::NumberRow>("Row");
        row->Digits = Array<Ref<game::SpriteNumber>>::New(4);
        for (int32_t i = 0; i < 4; ++i)
            row->Digits->at(i) = Digit();
        Ref<game::NumberRowRecord> record = New<game::NumberRowRecord>();
        record->values = Array<int32_t>::New(3);
        record->values->at(0) = 5;
        record->values->at(1) = 6;
        record->values->at(2) = 7;
        record->kind = 4;
        row->Show(record);
        EXPECT_EQ(5, Shown(row->Digits->at(0)));
        EXPECT_EQ(7, Shown(row->Digits->at(2)));
        EXPECT_EQ(5, Shown(row->Digits->at(3)));
        record->kind = 3;
        row->Show(record);
        EXPECT_EQ(-1, Shown(row->Digits->at(3)));
        EXPECT_EQ(6, Shown(row->Digits->at(1)));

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
        for (int32_t i = 0; i < 3; ++i)
            group->pieces->Add(AddScript<game::PieceView>("Piece"));
        Ref<game::PieceRecord> record = New<game::PieceRecord>();
        group->SetValues(record);
        record->values = New<System::Collections::Generic::List<int32_t>>();
        for (int32_t v : { 4, 5, 6, 7 })
            record->values->Add(v);
        group->SetPieces(record);
        EXPECT_EQ(6, group->pieces->get_Item(2)->GetValue());
        record->values->RemoveAt(3);
        record->values->RemoveAt(2);
        record->values->set_Item(0, 9);
        group->SetValues(record);
        EXPECT_EQ(9, group->pieces->get_Item(0)->GetValue());
        EXPECT_EQ(6, group->pieces->get_Item(2)->GetValue());  // past the values: as it was
        group->ClearValues();
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(-1, group->pieces->get_Item(i)->GetValue());
    }
}

}  // namespace small_helpers_tests
