// The screenshot comparison on pictures drawn here: a sign-in-like frame (a gradient with a
// faint pattern, a panel, two input frames and a gold button with a caption), the same
// frame with the button moved, a flat frame of the empty screen's colour.
#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Tools/ImageCompare/ImageCompare.h"

namespace image_compare_tests
{
    using imagecompare::Picture;
    using imagecompare::Rect;

    constexpr int kWidth = 1280, kHeight = 720;
    constexpr int kButtonX = 520, kButtonY = 520, kButtonW = 240, kButtonH = 64;

    // Clips the rectangle to the picture, so callers may pass one that reaches over an edge. The
    // colour is written opaque.
    void Fill(Picture& p, int x0, int y0, int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        for (int y = y0 < 0 ? 0 : y0; y < y0 + h && y < p.height; ++y)
            for (int x = x0 < 0 ? 0 : x0; x < x0 + w && x < p.width; ++x)
            {
                uint8_t* px = &p.rgba[((size_t)y * p.width + x) * 4];
                px[0] = r, px[1] = g, px[2] = b, px[3] = 255;
            }
    }

    Picture Flat(uint8_t r, uint8_t g, uint8_t b)
    {
        Picture p;
        p.width = kWidth, p.height = kHeight;
        p.rgba.assign((size_t)kWidth * kHeight * 4, 255);
        Fill(p, 0, 0, kWidth, kHeight, r, g, b);
        return p;
    }

    // The sign-in-like frame with its button's left edge at buttonX.
    Picture SignInFrame(int buttonX = kButtonX)
    {
        // Painted back to front: each later Fill covers what lies under it, so the button and its
        // caption must come last.
        Picture p = Flat(0, 0, 0);
        for (int y = 0; y < kHeight; ++y)
        {
            // From #314D79 at the top to a darker night blue, with a faint diagonal pattern.
            const int pattern = ((y / 24) % 2) * 3;
            // Red falls from 49 in the top row to 28 before the pattern, since 719 * 22 / 720 is
            // 21. Rows 24 to 47 and every second band after them add 3 to red and blue, which
            // gives the frame many colours.
            Fill(p, 0, y, kWidth, 1, (uint8_t)(0x31 - y * 0x16 / kHeight + pattern), (uint8_t)(0x4D - y * 0x20 / kHeight),
                 (uint8_t)(0x79 - y * 0x30 / kHeight + pattern));
        }
        Fill(p, 400, 160, 480, 440, 0x1A, 0x20, 0x2E);  // the panel
        Fill(p, 460, 260, 360, 56, 0xC8, 0xC8, 0xD0);   // input frames
        Fill(p, 462, 262, 356, 52, 0x24, 0x2A, 0x38);
        Fill(p, 460, 350, 360, 56, 0xC8, 0xC8, 0xD0);
        Fill(p, 462, 352, 356, 52, 0x24, 0x2A, 0x38);
        for (int y = 0; y < kButtonH; ++y)  // the gold button, shaded top to bottom
            Fill(p, buttonX, kButtonY + y, kButtonW, 1, (uint8_t)(0xF0 - y), (uint8_t)(0xC0 - y), 0x40);
        for (int i = 0; i < 4; ++i)  // its caption's strokes
        {
            Fill(p, buttonX + 70 + i * 28, kButtonY + 18, 4, 28, 0x40, 0x20, 0x08);
            Fill(p, buttonX + 62 + i * 28, kButtonY + 30, 20, 4, 0x40, 0x20, 0x08);
        }
        return p;
    }

    // The noise reaches exactly the tolerance of 16, so this fails if the comparison ever turns
    // from "more than" to "at least".
    TEST(ImageCompareTest, AFrameMatchesItselfAndSmallChannelNoise)
    {
        const Picture golden = SignInFrame();
        EXPECT_FALSE(imagecompare::Compare(golden, golden, {}).Differs());
        Picture noisy = golden;
        for (size_t i = 0; i < noisy.rgba.size(); i += 4)
            for (int k = 0; k < 3; ++k)
            {
                const int v = noisy.rgba[i + k] + ((int)(i / 4 + k) % 33) - 16;  // -16 .. +16
                // Clamping only brings a value closer to the golden's, so it cannot push a pixel
                // past the tolerance.
                noisy.rgba[i + k] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
            }
        const imagecompare::Comparison c = imagecompare::Compare(golden, noisy, {});
        EXPECT_EQ(c.off, 0) << imagecompare::Describe(c);
        EXPECT_FALSE(c.Differs());
    }

    // The flat colour equals the frame's top row, so the background alone is a weak difference.
    // The panel's 480 x 440 pixels are all off, though: 211200 against a limit of 4608.
    TEST(ImageCompareTest, AFlatFrameIsNoGoldenAndDiffersFromTheSignInFrame)
    {
        const Picture flat = Flat(0x31, 0x4D, 0x79);
        EXPECT_LT(imagecompare::CountColours(flat, {}, imagecompare::kFewestGoldenColours), imagecompare::kFewestGoldenColours);
        EXPECT_GE(imagecompare::CountColours(SignInFrame(), {}, imagecompare::kFewestGoldenColours), imagecompare::kFewestGoldenColours);
        const imagecompare::Comparison c = imagecompare::Compare(SignInFrame(), flat, {});
        EXPECT_TRUE(c.Differs());
        EXPECT_TRUE(c.tooManyOff) << imagecompare::Describe(c);
    }

    TEST(ImageCompareTest, AButtonMovedFourPixelsDiffers)
    {
        // Few pixels of the whole frame change, so the share alone would pass it: the
        // change is dense along the button's edges and strokes.
        for (int dx : {4, -4})
        {
            // The block at 512,544 shows why this is dense: the button's left edge moves over 4 of
            // its 32 columns, so 128 of 1024 pixels are off, 12.5 %. Both edges and the caption's
            // strokes together stay below 1600 pixels, about 0.17 % of the frame.
            const imagecompare::Comparison c = imagecompare::Compare(SignInFrame(), SignInFrame(kButtonX + dx), {});
            EXPECT_FALSE(c.tooManyOff) << imagecompare::Describe(c);
            EXPECT_TRUE(c.denseBlock) << imagecompare::Describe(c);
            EXPECT_TRUE(c.Differs()) << dx;
        }
        // Masked, the button may move.
        const std::vector<Rect> masks = {{kButtonX - 8, kButtonY - 8, kButtonW + 16, kButtonH + 16}};
        // The mask spans x 512 to 767 and y 512 to 591, which holds the button both at 520 and at
        // 524.
        EXPECT_FALSE(imagecompare::Compare(SignInFrame(), SignInFrame(kButtonX + 4), masks).Differs());
    }

    TEST(ImageCompareTest, CountsOnlyWhatIsOutsideTheMasks)
    {
        const Picture golden = SignInFrame();
        Picture changed = golden;
        // Lies on the background, clear of the panel, where each pixel is far darker than white;
        // so the count below is exactly the rectangle's area. Its 20000 pixels are about 2.2 % of
        // the frame.
        Fill(changed, 100, 100, 200, 100, 255, 255, 255);  // a clock that changes every run
        const imagecompare::Comparison unmasked = imagecompare::Compare(golden, changed, {});
        EXPECT_EQ(unmasked.off, 200 * 100);
        EXPECT_TRUE(unmasked.Differs());
        const imagecompare::Comparison masked = imagecompare::Compare(golden, changed, {{90, 90, 220, 120}});
        EXPECT_EQ(masked.off, 0);
        // Masked pixels leave the total as well as the count of those off: 921600 - 26400 = 895200
        // remain.
        EXPECT_EQ(masked.compared, (int64_t)kWidth * kHeight - 220 * 120);
        EXPECT_FALSE(masked.Differs());
    }

    // The three cases put 2304, 3687 and 6144 pixels off, on both sides of the limit of 4608.
    TEST(ImageCompareTest, ScatteredPixelsPassUpToTheShareAndFailPastIt)
    {
        // Single pixels spread evenly: no block is dense, only the share counts.
        struct Case
        {
            int every;  // one pixel off in this many
            bool differs;
        };
        const Case cases[] = {{400, false}, {250, false}, {150, true}};  // 0.25 %, 0.4 %, 0.67 %
        for (const Case& k : cases)
        {
            const Picture golden = SignInFrame();
            Picture spotted = golden;
            for (size_t i = 0; i < (size_t)kWidth * kHeight; i += (size_t)k.every)
                spotted.rgba[i * 4] = (uint8_t)(spotted.rgba[i * 4] ^ 0x80);
            const imagecompare::Comparison c = imagecompare::Compare(golden, spotted, {});
            // The steps are wider than a block, so a block gets at most one such pixel in each of
            // its rows: 32 of 1024, about 3 %.
            EXPECT_FALSE(c.denseBlock) << k.every;
            EXPECT_EQ(c.Differs(), k.differs) << k.every << ": " << imagecompare::Describe(c);
        }
    }

    // Compare must stop at the sizes here, since walking the golden's pixels would run past the
    // end of the smaller buffer.
    TEST(ImageCompareTest, PicturesOfAnotherSizeDiffer)
    {
        Picture small;
        small.width = 640, small.height = 360;
        small.rgba.assign((size_t)640 * 360 * 4, 0);
        EXPECT_TRUE(imagecompare::Compare(SignInFrame(), small, {}).Differs());
    }

    TEST(ImageCompareTest, ParsesMasks)
    {
        struct Case
        {
            const char* text;
            bool ok;
            Rect rect;
        };
        // The refused texts each break one rule: a zero width, a missing part, a comma too many, a
        // sign, letters, nothing at all, and a space that strtol alone would have skipped.
        const Case cases[] = {
            {"10,20,30,40", true, {10, 20, 30, 40}}, {"0,0,1,1", true, {0, 0, 1, 1}}, {"10,20,0,40", false, {}},
            {"10,20,30", false, {}},                 {"10,20,30,40,", false, {}},     {"-1,0,5,5", false, {}},
            {"a,b,c,d", false, {}},                  {"", false, {}},                 {"1, 2,3,4", false, {}},
        };
        for (const Case& c : cases)
        {
            Rect r;
            EXPECT_EQ(imagecompare::ParseMask(c.text, &r), c.ok) << c.text;
            // The rectangle is checked only for accepted texts, because "10,20,30" has already
            // filled three fields when it is refused.
            if (c.ok)
                EXPECT_TRUE(r.x == c.rect.x && r.y == c.rect.y && r.width == c.rect.width && r.height == c.rect.height) << c.text;
        }
    }

    // [SECTION] The program
    int RunProgram(const std::vector<std::string>& args)
    {
        // The program's path comes from the build as a macro. Arguments are wrapped in single
        // quotes for the shell, so none may hold a single quote itself.
        std::string command = MORVA_IMAGE_COMPARE_PROGRAM;
        for (const std::string& a : args)
            command += " '" + a + "'";
        const int status = system((command + " >/dev/null 2>&1").c_str());
        // A program ended by a signal gives -1, which no exit code can equal, so a crash is never
        // read as a verdict.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    TEST(ImageCompareProgramTest, ExitsByTheVerdict)
    {
        // mkdtemp writes the folder's final name over the X's, so this must be a writable array
        // and not a pointer to a literal.
        char folder[] = "/tmp/morva_image_compare_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string dir = folder;
        std::string error;
        ASSERT_TRUE(imagecompare::WritePng(dir + "/golden.png", SignInFrame(), &error)) << error;
        ASSERT_TRUE(imagecompare::WritePng(dir + "/moved.png", SignInFrame(kButtonX + 4), &error)) << error;
        ASSERT_TRUE(imagecompare::WritePng(dir + "/flat.png", Flat(0x31, 0x4D, 0x79), &error)) << error;
        // Equal bytes after a round trip mean that the program below judges the same pixels as the
        // tests above.
        Picture back;
        ASSERT_TRUE(imagecompare::ReadPng(dir + "/golden.png", &back, &error)) << error;
        EXPECT_EQ(back.rgba, SignInFrame().rgba) << "a picture reads back as written";

        EXPECT_EQ(RunProgram({dir + "/golden.png", dir + "/golden.png"}), 0);
        EXPECT_EQ(RunProgram({dir + "/golden.png", dir + "/moved.png", "--diff", dir + "/diff.png"}), 1);
        EXPECT_EQ(access((dir + "/diff.png").c_str(), F_OK), 0);
        // The same pair as before, now with x 500 to 779 and y 500 to 599 masked, which covers the
        // button in both places.
        EXPECT_EQ(RunProgram({dir + "/golden.png", dir + "/moved.png", "--mask", "500,500,280,100"}), 0);
        EXPECT_EQ(RunProgram({dir + "/golden.png", dir + "/flat.png"}), 1);
        // The colour count comes before the comparison, so equal pictures do not help a flat
        // golden.
        EXPECT_EQ(RunProgram({dir + "/flat.png", dir + "/flat.png"}), 1) << "a flat golden is refused even against itself";
        EXPECT_EQ(RunProgram({"--check", dir + "/flat.png"}), 1);
        EXPECT_EQ(RunProgram({"--check", dir + "/golden.png"}), 0);
        // From here on the exit code is 2: the question could not be asked, as opposed to the 1 of
        // a difference.
        EXPECT_EQ(RunProgram({dir + "/golden.png"}), 2);
        EXPECT_EQ(RunProgram({dir + "/golden.png", dir + "/missing.png"}), 2);
        EXPECT_EQ(RunProgram({dir + "/golden.png", dir + "/golden.png", "--mask", "1,2,3"}), 2);
        // The checks since the files were written do not end the test when they fail, so this
        // removal is still reached.
        EXPECT_EQ(system(("rm -rf '" + dir + "'").c_str()), 0);
    }
}
