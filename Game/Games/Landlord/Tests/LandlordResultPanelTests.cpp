// The landlord result panel: the rows (the landlord's first with the amount times the other
// seats), the banner and picture for each side of the local player, and the detail lines
// (2 to the power of p0 and p2, modulo 32, a text that is no number as it came).
#include "Game/Tests/GameTestSupport.h"

#include <string>

#include "Game/Common/GameSound.h"
#include "Game/Games/Landlord/LandlordResultPanel.h"
#include "Game/Games/Landlord/LandlordRules.h"
#include "Game/Games/Landlord/LandlordTexts.h"
#include "Game/Session/Room/SessionController.h"
#include "Game/Common/DeploymentTexts.h"
#include "Game/UI/ResultRowItem.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/Api/Tests/FakeEngine/FakeForwarders.h"
#include "Managed/UI/Widgets/Image.h"
#include "Managed/UI/Widgets/Text.h"

namespace landlord_result_panel_tests
{
    using namespace game_test;
    using game::landlord::LandlordHand;
    using game::landlord::LandlordResultPanel;
    namespace texts = game::landlord::texts;

    // Builds a result panel by hand on the fake engine, then reads back the sprites, active flags
    // and texts that Show and SetDetails leave in it. Show is given the seat count, the local
    // player's hand, the landlord's seat, the hand that played out and the amount. The fixture
    // sets the session singleton to null for the length of a test and puts it back afterwards, so
    // the panel works without a session. One panel serves several calls within a test, each
    // overwriting what the last one showed.
    class LandlordResultPanelTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            kept = game::SessionController::Instance;
            // Cleared before the panel is created, so that neither its creation nor the calls
            // under test find a session.
            game::SessionController::Instance = nullptr;
            panel = AddScript<LandlordResultPanel>("result");
            panel->seatRows = Array<Ref<game::ResultRowItem>>::New(3);
            for (int32_t i = 0; i < 3; ++i)
            {
                Ref<game::ResultRowItem> row = AddScript<game::ResultRowItem>("row");
                row->Icon = AddScript<MorvaEngine::UI::Image>("icon");
                row->AmountText = AddScript<MorvaEngine::UI::Text>("amount");
                // Each row gets its own pair of sprites, because Row tells a win from a loss by
                // comparing object identity.
                row->WinSprite = NewSprite("win");
                row->LoseSprite = NewSprite("lose");
                panel->seatRows->at(i) = row;
            }
            panel->winObject = Engine().CreateGameObject("win");
            panel->loseObject = Engine().CreateGameObject("lose");
            panel->winImage = AddScript<MorvaEngine::UI::Image>("winImage");
            panel->loseImage = AddScript<MorvaEngine::UI::Image>("loseImage");
            panel->landlordWinSprite = NewSprite("landlordWin");
            panel->landlordLoseSprite = NewSprite("landlordLose");
            panel->farmerWinSprite = NewSprite("farmerWin");
            panel->farmerLoseSprite = NewSprite("farmerLose");
            // Looping over the addresses of the fields gives each one its own Text component, so a
            // value written to the wrong field shows up in the checks.
            for (Ref<MorvaEngine::UI::Text>* text : { &panel->amountText, &panel->detailText0, &panel->detailText1, &panel->detailText2,
                                                       &panel->detailText3, &panel->detailText4 })
                *text = AddScript<MorvaEngine::UI::Text>("detail");
        }
        // Undoes SetUp in reverse: the singleton returns first, and the fixture drops its
        // references before the base class tears down.
        void TearDown() override
        {
            game::SessionController::Instance = kept;
            game::GameSound::ResetForTests();
            kept = nullptr;
            panel = nullptr;
            GameTest::TearDown();
        }
        static Ref<MorvaEngine::Sprite> NewSprite(const char* name)
        {
            return Ref<MorvaEngine::Sprite>::FromObject(fake_engine::NewEngineObject(ClassOf<MorvaEngine::Sprite>(), name));
        }
        // Only the seat and the role are set; these tests give the hand no cards.
        static Ref<LandlordHand> Seat(int16_t seat, bool landlord)
        {
            Ref<LandlordHand> hand = New<LandlordHand>(seat);
            hand->IsLandlord = landlord;
            return hand;
        }
        static Ref<System::String> ResultText(const char* text) { return Ref<System::String>(QuoraxStringNew(text)); }
        // Condenses a row to one string, such as "won " followed by the prefix and "10". Any icon
        // other than the row's own win sprite reads as "lost ".
        std::string Row(int32_t i)
        {
            Ref<game::ResultRowItem> row = panel->seatRows->at(i);
            return (row->Icon->get_sprite().Get() == row->WinSprite.Get() ? "won " : "lost ") + Utf8(row->AmountText->get_text());
        }

        Ref<LandlordResultPanel> panel;
        // The session singleton found at SetUp, held here while Instance is null.
        Ref<game::SessionController> kept;
    };

    TEST_F(LandlordResultPanelTest, TheLandlordsRowComesFirstWithTheAmountTimesTheOtherSeats)
    {
        using namespace game::deployment;
        const std::string plus = kBadgeWinPrefix, minus = kBadgeLosePrefix;
        // The landlord (seat 2) played out: 10 for it, 5 lost by seats 0 and 1.
        panel->Show(3, Seat(0, false), 2, Seat(2, true), 5);
        // The landlord settles with each of the other two seats: 5 times 2 is 10.
        EXPECT_EQ(Row(0), "won " + plus + "10");
        EXPECT_EQ(Row(1), "lost " + minus + "5");
        EXPECT_EQ(Row(2), "lost " + minus + "5");
        // A farmer played out.
        panel->Show(3, Seat(0, false), 2, Seat(1, false), 5);
        EXPECT_EQ(Row(0), "lost " + minus + "10");
        // Seat 0 wins its 5 although seat 1 played out, since the farmers win together.
        EXPECT_EQ(Row(1), "won " + plus + "5");
        // More seats than rows: the rows there are are filled, the rest left out.
        panel->Show(4, Seat(0, false), 0, Seat(0, true), 2);
        // With four seats the landlord collects from three others, 2 times 3, although only two of
        // them have a row.
        EXPECT_EQ(Row(0), "won " + plus + "6");
        EXPECT_EQ(Row(2), "lost " + minus + "2");
    }

    TEST_F(LandlordResultPanelTest, TheBannerShowsTheLocalSidesPicture)
    {
        struct Case
        {
            // The local side wins exactly when the first two flags agree: the landlord with its
            // own finish, a farmer with a farmer's.
            bool localLandlord, landlordPlayedOut, won;
            // A pointer to member names the panel's field, so the sprite is read from the panel
            // only at the check.
            Ref<MorvaEngine::Sprite> LandlordResultPanel::*sprite;
        };
        const Case cases[] = {
            { true, true, true, &LandlordResultPanel::landlordWinSprite },
            { true, false, false, &LandlordResultPanel::landlordLoseSprite },
            { false, false, true, &LandlordResultPanel::farmerWinSprite },
            { false, true, false, &LandlordResultPanel::farmerLoseSprite },
        };
        for (const Case& c : cases)
        {
            SCOPED_TRACE(std::to_string(c.localLandlord) + std::to_string(c.landlordPlayedOut));
            // The local player sits in seat 1. The landlord is seat 1 or, when the local player is
            // a farmer, seat 2; a farmer's finish belongs to seat 0. In the third case the local
            // farmer therefore wins through a partner's finish.
            panel->Show(3, Seat(1, c.localLandlord), c.localLandlord ? 1 : 2, Seat(c.landlordPlayedOut ? (c.localLandlord ? 1 : 2) : 0, c.landlordPlayedOut), 1);
            EXPECT_EQ(panel->winObject->get_activeSelf(), c.won);
            EXPECT_EQ(panel->loseObject->get_activeSelf(), !c.won);
            Ref<MorvaEngine::UI::Image> image = c.won ? panel->winImage : panel->loseImage;
            EXPECT_EQ(image->get_sprite().Get(), ((*panel).*(c.sprite)).Get());
        }
        // No record of the local player: a farmer.
        panel->Show(3, nullptr, 2, Seat(2, true), 1);
        EXPECT_TRUE(panel->loseObject->get_activeSelf());
    }

    TEST_F(LandlordResultPanelTest, TheDetailsShowTheirPowersAndTextsAfterTheirPrefixes)
    {
        panel->SetDetails(ResultText("3"), ResultText("2"), ResultText("33"), ResultText("15"), ResultText("0"), 120);
        // The first text is an exponent, so "3" shows as 8, while the bid on the next line shows
        // unchanged.
        EXPECT_EQ(Utf8(panel->detailText0->get_text()), std::string(texts::kMultiplierPrefix) + "8");
        EXPECT_EQ(Utf8(panel->detailText1->get_text()), std::string(texts::kBidPrefix) + "2");
        EXPECT_EQ(Utf8(panel->detailText2->get_text()), std::string(texts::kBombPrefix) + "2");  // 33 mod 32
        EXPECT_EQ(Utf8(panel->detailText3->get_text()), std::string(texts::kAmountPartPrefix) + "15");
        EXPECT_EQ(Utf8(panel->detailText4->get_text()), std::string(texts::kSpringPrefix) + "0");
        EXPECT_EQ(Utf8(panel->amountText->get_text()), std::string(texts::kAmountPrefix) + "120");
        // The server's parts that are no numbers show as they came.
        panel->SetDetails(ResultText("x"), ResultText("2"), ResultText(""), ResultText("15"), ResultText("0"), 1);
        // Text that does not parse as a number follows the prefix unchanged; it is not treated as
        // exponent 0, which would show 1.
        EXPECT_EQ(Utf8(panel->detailText0->get_text()), std::string(texts::kMultiplierPrefix) + "x");
        EXPECT_EQ(Utf8(panel->detailText2->get_text()), std::string(texts::kBombPrefix));
    }
}
