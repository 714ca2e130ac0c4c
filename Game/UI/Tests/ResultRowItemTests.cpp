// A landlord result row: Fill shows the row and its badge with the amount rounded after its
// sign (the seated texts are the badge's own, tested with it).
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Session/Room/SessionController.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/ResultRowItem.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace result_row_item_tests
{
    using namespace game_test;
    using game::ResultRowItem;
    namespace texts = game::deployment;

    // Checks that one result row, filled first as a win and then as a loss, shows the matching
    // sprite and a prefixed whole-number amount. SetUp builds the row with its icon, amount text
    // and two sprites. The shared session pointer is cleared for the test and put back in
    // TearDown, so the row is filled with no session present.
    class ResultRowItemTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // Instance is static and outlives the fixture, so the old value is held here. Without
            // the restore, later tests would run with a null session.
            kept = game::SessionController::Instance;
            game::SessionController::Instance = nullptr;
            row = AddScript<ResultRowItem>("row");
            // Row and icon start hidden, so the active checks after Fill can pass only if Fill
            // itself turned them on.
            row->get_gameObject()->SetActive(false);
            row->Icon = AddScript<MorvaEngine::UI::Image>("icon");
            row->Icon->get_gameObject()->SetActive(false);
            row->AmountText = AddScript<MorvaEngine::UI::Text>("amount");
            row->WinSprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "win"));
            row->LoseSprite = Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), "lose"));
        }
        void TearDown() override
        {
            game::SessionController::Instance = kept;
            kept = nullptr;
            row = nullptr;
            GameTest::TearDown();
        }
        Ref<ResultRowItem> row;
        Ref<game::SessionController> kept;
    };

    TEST_F(ResultRowItemTest, FillShowsTheRowTheIconAndTheSignedRoundedAmount)
    {
        row->Fill(2, true, 10.0f);
        EXPECT_TRUE(row->get_gameObject()->get_activeSelf());
        EXPECT_TRUE(row->Icon->get_gameObject()->get_activeSelf());
        EXPECT_EQ(row->Icon->get_sprite().Get(), row->WinSprite.Get());
        EXPECT_EQ(Utf8(row->AmountText->get_text()), std::string(texts::kBadgeWinPrefix) + "10");
        // 4.6 must come out as "5". Cutting off the fraction would give "4", which the 10.0 of the
        // first fill could not reveal.
        row->Fill(0, false, 4.6f);
        EXPECT_EQ(row->Icon->get_sprite().Get(), row->LoseSprite.Get());
        EXPECT_EQ(Utf8(row->AmountText->get_text()), std::string(texts::kBadgeLosePrefix) + "5");
    }
}
