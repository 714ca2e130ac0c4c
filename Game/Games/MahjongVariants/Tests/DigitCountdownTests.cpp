// The two-digit countdown: the digits it shows over real time, its visibility, and the values
// outside what two digits hold.
#include "Game/Tests/GameTestSupport.h"

#include <utility>

#include "Game/Games/MahjongVariants/DigitCountdown.h"
#include "Managed/Api/Rendering/Sprite.h"
#include "Managed/UI/Widgets/Image.h"

namespace digit_countdown_tests
{
    using namespace game_test;

    // Steers the countdown with a hand-set real-time clock and reads the number back from the
    // sprites on its two images. The ten-or-so digit sprites are separate objects, so a shown
    // sprite is matched to its digit by identity. Begin takes the clock's current value as its
    // start, After moves the clock and runs one Update, and Shown joins the two digits with image
    // 0 as the tens.
    class DigitCountdownTest : public GameTest
    {
    protected:
        void SetUp() override
        {
            GameTest::SetUp();
            // A start other than zero shows that time is counted from Begin and not from the
            // clock's own zero.
            Engine().realtimeSinceStartup = 50.0f;
            countdown = AddScript<game::DigitCountdown>("Countdown");
            countdown->digitSprites = AddScript<game::DigitSprites>("Sprites");
            countdown->digitSprites->sprites = Array<Ref<MorvaEngine::Sprite>>::New(game::DigitSprites::kDigits);
            for (int32_t i = 0; i < game::DigitSprites::kDigits; ++i)
                countdown->digitSprites->sprites->at(i) = New<MorvaEngine::Sprite>();
            countdown->digitImages = Array<Ref<MorvaEngine::UI::Image>>::New(2);
            for (int32_t i = 0; i < 2; ++i)
            {
                countdown->digitImages->at(i) = AddScript<MorvaEngine::UI::Image>("Digit");
                // Hidden at first, so that a test can tell Begin turned them on.
                countdown->digitImages->at(i)->set_enabled(false);
            }
        }
        int32_t DigitOf(int32_t image)
        {
            Ref<MorvaEngine::Sprite> shown = countdown->digitImages->at(image)->get_sprite();
            for (int32_t i = 0; i < game::DigitSprites::kDigits; ++i)
                if (countdown->digitSprites->sprites->at(i).Get() == shown.Get())
                    return i;
            // No match gives -1; with neither image matched, Shown gives -11, which no expected
            // value equals.
            return -1;
        }
        int32_t Shown() { return DigitOf(0) * 10 + DigitOf(1); }
        bool Enabled() { return countdown->digitImages->at(0)->get_enabled() && countdown->digitImages->at(1)->get_enabled(); }
        void After(float seconds)
        {
            // The time is set from the fixed start, not added to the last one, so After(14.9)
            // following After(2.5) means 14.9 seconds in all.
            Engine().realtimeSinceStartup = 50.0f + seconds;
            countdown->Update();
        }

        Ref<game::DigitCountdown> countdown;
    };

    TEST_F(DigitCountdownTest, ACountdownShowsTheWholeSecondsLeftAndStaysAtZero)
    {
        countdown->Begin(15.0f);
        EXPECT_TRUE(countdown->get_Running());
        EXPECT_TRUE(Enabled());
        // The fraction is dropped: 15 - 2.5 leaves 12.5 and shows 12, and 0.1 left already shows
        // 0.
        for (const std::pair<float, int32_t>& at : { std::pair{ 0.0f, 15 }, { 2.5f, 12 }, { 14.9f, 0 }, { 15.0f, 0 }, { 40.0f, 0 } })
        {
            After(at.first);
            EXPECT_EQ(Shown(), at.second) << at.first;
        }
        EXPECT_TRUE(countdown->get_Running());  // nothing stops it at zero
        // Only the digits stop at zero; the seconds run on below it, 15 - 40 = -25.
        EXPECT_FLOAT_EQ(countdown->get_Seconds(), -25.0f);
    }

    TEST_F(DigitCountdownTest, BeginningAtZeroStopsAndHidesOnlyWhatWasRunning)
    {
        countdown->Begin(0.0f);
        EXPECT_FALSE(countdown->get_Running());
        // Turned on by hand as a probe: if Begin(-3) hid the images without checking for a running
        // countdown, this one would go dark.
        countdown->digitImages->at(0)->set_enabled(true);  // not running: left as it is
        countdown->Begin(-3.0f);
        EXPECT_TRUE(countdown->digitImages->at(0)->get_enabled());
        countdown->Begin(10.0f);
        countdown->Begin(0.0f);
        EXPECT_FALSE(countdown->get_Running());
        EXPECT_FALSE(countdown->digitImages->at(0)->get_enabled());
        EXPECT_FALSE(countdown->digitImages->at(1)->get_enabled());
        // Setting the seconds draws the digits even while nothing is running.
        countdown->SetSeconds(7.0f);
        After(5.0f);  // not running: the update leaves the digits
        EXPECT_EQ(Shown(), 7);
    }

    TEST_F(DigitCountdownTest, ValuesBeyondTwoDigitsShowTheNearestEnd)
    {
        // Values are cut, not rounded, so 9.99 shows 9 and 99.9 shows 99; 150 and -42 are held to
        // 99 and 0.
        for (const std::pair<float, int32_t>& c : { std::pair{ 150.0f, 99 }, { 99.9f, 99 }, { 100.0f, 99 }, { -0.5f, 0 }, { -42.0f, 0 }, { 9.99f, 9 } })
        {
            countdown->SetSeconds(c.first);
            EXPECT_EQ(Shown(), c.second) << c.first;
            // The limit applies to the display only, and the stored seconds keep the value given.
            EXPECT_FLOAT_EQ(countdown->get_Seconds(), c.first);
        }
    }
}
