// Play scripts: the parser's lines, the runner's steps over a driver that records what it
// is asked (frames counted by the test), and the client's driver on live objects (rect
// transforms, a window of views that records the touches it gets).
#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Classes/ShellEngine/PlayScript.h"
#include "Platform/Host/HostRunLoop.h"
#include "Platform/Host/HostTouch.h"
#include "Platform/Host/HostViews.h"
#include "Runtime/Core/Managers/ScreenManagerHeadless.h"
#include "Runtime/Core/Objects/ComponentRules.h"
#include "Runtime/Core/Objects/DestroyRules.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/Transform/RectTransform.h"

namespace play_script_tests
{
    using play::PlayStep;
    using Kind = play::PlayStep::Kind;

    // Hands back the steps of a script that must parse. The check is an EXPECT because gtest's
    // ASSERT macros return without a value and so can't stand in a function that returns one; a
    // refused script is reported with the parser's message and the test goes on.
    std::vector<PlayStep> Parse(const std::string& text)
    {
        // Filled through the pointer below, as is the error, which is shown only when the parse is
        // refused.
        std::vector<PlayStep> steps;
        std::string error;
        EXPECT_TRUE(play::ParsePlayScript(text, &steps, &error)) << error;
        return steps;
    }

    // [SECTION] Parsing
    TEST(PlayScriptParseTest, ReadsEveryKindOfStepWithItsLine)
    {
        const std::vector<PlayStep> steps = Parse(
            "# sign in\n"
            "wait Start/Panel/btnSignIn\n"
            "\n"
            "tap Start/Panel/accountInput\r\n"
            "type player 1  \n"
            "key Backspace\n"
            "tap 640,360\n"
            "wait Hall 600\n"
            "  screenshot hall-1 mask 0,0,200,40 mask 10,20,30,40\n"
            "key Return\n"
            "key Escape\n");
        // Eleven lines less the comment and the blank one leave nine steps. This is an ASSERT
        // since the checks below index up to steps[8].
        ASSERT_EQ(steps.size(), 9u);
        EXPECT_EQ(steps[0].kind, Kind::kWait);
        EXPECT_EQ(steps[0].text, "Start/Panel/btnSignIn");
        // A wait without a number of its own gets the default limit.
        EXPECT_EQ(steps[0].frames, play::kDefaultWaitFrames);
        EXPECT_EQ(steps[0].line, 2);
        EXPECT_EQ(steps[1].kind, Kind::kTapObject);
        // The line ends in \r\n, so an exact match here shows that the carriage return does not
        // stay in the path.
        EXPECT_EQ(steps[1].text, "Start/Panel/accountInput");
        EXPECT_EQ(steps[1].line, 4);
        EXPECT_EQ(steps[2].kind, Kind::kType);
        EXPECT_EQ(steps[2].text, "player 1") << "the rest of the line, inner spaces kept, trailing ones dropped";
        EXPECT_EQ(steps[3].key, play::PlayKey::kBackspace);
        EXPECT_EQ(steps[4].kind, Kind::kTapPoint);
        EXPECT_EQ(steps[4].x, 640);
        EXPECT_EQ(steps[4].y, 360);
        // The last number of "wait Hall 600" is split off as the frame limit, which leaves "Hall"
        // as the path.
        EXPECT_EQ(steps[5].frames, 600);
        EXPECT_EQ(steps[5].text, "Hall");
        EXPECT_EQ(steps[6].kind, Kind::kScreenshot);
        EXPECT_EQ(steps[6].text, "hall-1");
        // One step may carry several masks, kept in the order written. The ASSERT guards the reads
        // of masks[1] below.
        ASSERT_EQ(steps[6].masks.size(), 2u);
        EXPECT_EQ(steps[6].masks[1].x, 10);
        EXPECT_EQ(steps[6].masks[1].height, 40);
        EXPECT_EQ(steps[7].key, play::PlayKey::kReturn);
        EXPECT_EQ(steps[8].key, play::PlayKey::kEscape);
        EXPECT_EQ(steps[8].line, 11);
        // A script with no steps is valid, not an error; the runner then finishes in its first
        // frame.
        EXPECT_TRUE(Parse("").empty());
        EXPECT_TRUE(Parse("# nothing\n\n").empty());
    }

    // One bad line refuses the whole script: the parser returns false, names the line and hands
    // out no steps, not even those of good lines before it.
    TEST(PlayScriptParseTest, RefusesAScriptWithItsFirstBadLine)
    {
        struct Case
        {
            const char* text;
            const char* error;  // the start of the message
        };
        const Case cases[] = {
            {"tap\n", "line 1: tap needs"},
            {"wait A\njump B\n", "line 2: unknown step \"jump\""},
            {"type\n", "line 1: type needs a text"},
            {"type \n", "line 1: type needs a text"},
            {"key Enter\n", "line 1: key takes"},
            {"key\n", "line 1: key takes"},
            {"wait\n", "line 1: wait needs"},
            {"wait A 0\n", "line 1: wait takes 1 to"},
            {"wait A 99999999999\n", "line 1: wait takes 1 to"},
            {"wait gone\n", "line 1: wait gone needs an object's path or \"keyboard\""},
            {"wait gone keyboard 0\n", "line 1: wait takes 1 to"},
            {"pause\n", "line 1: pause takes 1 to"},
            {"pause 0\n", "line 1: pause takes 1 to"},
            {"pause 3 4\n", "line 1: pause takes 1 to"},
            {"pause x\n", "line 1: pause takes 1 to"},
            {"pause 99999999999\n", "line 1: pause takes 1 to"},
            {"screenshot\n", "line 1: screenshot needs a picture name"},
            {"screenshot ../up\n", "line 1: screenshot needs a picture name"},
            {"screenshot a/b\n", "line 1: screenshot needs a picture name"},
            {"screenshot a mask 1,2,3\n", "line 1: a screenshot's masks"},
            {"screenshot a mask 1,2,0,4\n", "line 1: a screenshot's masks"},
            {"screenshot a mask\n", "line 1: a screenshot's masks"},
            {"screenshot a blur 1,2,3,4\n", "line 1: a screenshot's masks"},
            {"platform\n", "line 1: platform takes one of"},
            {"platform explode\n", "line 1: platform takes one of"},
            {"platform refuse now\n", "line 1: platform takes one of"},
            {"platform Refuse\n", "line 1: platform takes one of"},
            {"platform sign-in-elsewhere\n", "line 1: platform takes one of"},
            {"platform second-sign-in\n", "line 1: platform takes one of"},
            {"platform second-sign-in player1\n", "line 1: platform takes one of"},
            {"platform second-sign-in player1 secret99 again\n", "line 1: platform takes one of"},
            {"platform second-sign-in ../player1 secret99\n", "line 1: platform takes one of"},
            {"platform second-sign-in player1 se;cret99\n", "line 1: platform takes one of"},
            {"platform second-sign-in --ca secret99\n", "line 1: platform takes one of"},
            {"platform second-sign-in player1 0123456789012345678901234567890123\n", "line 1: platform takes one of"},
            {"platform refuse second-sign-in\n", "line 1: platform takes one of"},
            {"wait Panel tapping 1\n", "line 1: wait's tapping takes a point X,Y"},
            {"wait Panel 40 tapping 1,2,3\n", "line 1: wait's tapping takes a point X,Y"},
            {"wait tapping 1,2\n", "line 1: wait needs an object's path or \"keyboard\""},
            {"platform join-room player2 secret77\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 12345\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 1234567\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 12a456\n", "line 1: platform takes one of"},
            {"platform join-room player2 se;cret77 123456\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 123456 0\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 123456 03\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 123456 100\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 123456 3x\n", "line 1: platform takes one of"},
            {"platform join-room player2 secret77 123456 3 4\n", "line 1: platform takes one of"},
        };
        for (const Case& c : cases)
        {
            std::vector<PlayStep> steps;
            std::string error;
            EXPECT_FALSE(play::ParsePlayScript(c.text, &steps, &error)) << c.text;
            // rfind with position 0 can match only at the start, so this is a prefix test: the
            // message must begin with the expected text, and what follows is free to change.
            EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
            // The wait before "jump B" parses, so this shows that steps already read are not left
            // in the output.
            EXPECT_TRUE(steps.empty()) << c.text;
        }
    }

    // A tap's argument is a point only when it is exactly two whole numbers without a sign.
    // Anything else is taken as an object's path rather than refused, so a mistyped point shows up
    // later, as an object that isn't found.
    TEST(PlayScriptParseTest, APointNeedsTwoWholeNumbersElseItIsAPath)
    {
        EXPECT_EQ(Parse("tap 10,20\n")[0].kind, Kind::kTapPoint);
        EXPECT_EQ(Parse("tap 10,20,30\n")[0].kind, Kind::kTapObject);
        // The minus sign makes this a path, so a negative point can't be written.
        EXPECT_EQ(Parse("tap -1,20\n")[0].kind, Kind::kTapObject);
        // A tap has no frame limit, so the number at the end stays part of the path, along with
        // the space before it.
        EXPECT_EQ(Parse("tap Panel/Item 3\n")[0].text, "Panel/Item 3");
        // A wait takes only the last number as its limit: "Panel/Item 3 7" is the path "Panel/Item
        // 3" and 7 frames. A path that itself ends in a number therefore needs a limit written
        // after it.
        EXPECT_EQ(Parse("wait Panel/Item 3 7\n")[0].text, "Panel/Item 3");
        // The tapping clause comes after the limit: 70 is still the frame count, and 1230,50 goes
        // to the step's x and y, the same fields a point tap uses.
        const PlayStep tapping = Parse("wait Panel/Item 3 70 tapping 1230,50\n")[0];
        EXPECT_TRUE(tapping.tapping && tapping.text == "Panel/Item 3" && tapping.frames == 70 && tapping.x == 1230 && tapping.y == 50);
        EXPECT_FALSE(Parse("wait Panel/Item 3 7\n")[0].tapping);
        // "gone" is read as a word of the step and not as part of the path; the path and the limit
        // after it are split as in a plain wait.
        const PlayStep gone = Parse("wait gone Panel/Item 3 7\n")[0];
        EXPECT_TRUE(gone.gone && !gone.keyboard && gone.text == "Panel/Item 3" && gone.frames == 7);
        EXPECT_TRUE(Parse("wait keyboard\n")[0].keyboard);
    }

    // A platform step keeps its word with its arguments as one text, without the spaces around it.
    // The digits stay text too: 004215 keeps its leading zeros, which a number would lose.
    TEST(PlayScriptParseTest, PlatformStepsNameTheirWord)
    {
        const std::vector<PlayStep> steps = Parse("platform drop-game\nplatform stall-web\nplatform refuse\n platform resume \n"
                                                  "platform second-sign-in player_1 s.e-cret99 \n"
                                                  "platform join-room player2 secret77 004215\n"
                                                  "platform join-room player2 secret77 004215 37\n");
        // The loop below uses the step's index for words[] as well, so the count must be exactly
        // that of the array.
        ASSERT_EQ(steps.size(), 7u);
        const char* words[] = {"drop-game", "stall-web", "refuse", "resume", "second-sign-in player_1 s.e-cret99", "join-room player2 secret77 004215",
                               "join-room player2 secret77 004215 37"};
        for (size_t i = 0; i < steps.size(); ++i)
        {
            EXPECT_EQ(steps[i].kind, Kind::kPlatform) << i;
            EXPECT_EQ(steps[i].text, words[i]) << i;
        }
    }

    // [SECTION] Running
    // Records what the runner asks, frame by frame; objects appear when the test says so.
    class RecordingDriver : public play::PlayDriver
    {
    public:
        // The fixed screen against which the runner judges a tap: 1280,10 is already off it, since
        // the last column is 1279.
        void ScreenSize(double* width, double* height) override { *width = 1280, *height = 720; }
        // An object is active from fromFrame up to but not including untilFrame, so one with
        // untilFrame 6 is last seen in frame 5. The rectangle is written only when the object is
        // found.
        bool FindActive(const std::string& path, play::PlayRect* rect) override
        {
            for (const auto& [name, r, fromFrame, untilFrame] : objects)
                if (name == path && frame >= fromFrame && frame < untilFrame)
                {
                    *rect = r;
                    return true;
                }
            return false;
        }
        // Notes the touch before answering, so a refused one is in the calls too. Only the point
        // 7,7 is refused; 7,8 is taken, which the pause test relies on.
        bool Touch(bool down, double x, double y) override
        {
            Note(std::string(down ? "down " : "up ") + Number(x) + "," + Number(y));
            return !(x == kNowhere && y == kNowhere);
        }
        // The same half-open span as for objects: with 9 and 12 the keyboard is up in frames 9, 10
        // and 11.
        bool HasKeyboard() override { return frame >= keyboardFromFrame && frame < keyboardUntilFrame; }
        void DrawNextFrame() override { Note("draw"); }
        void TypeText(const std::string& text) override { Note("type " + text); }
        // Writes the key as its enum number, so the expected lists show 0 for Return and 1 for
        // Backspace.
        void PressKey(play::PlayKey key) override { Note("key " + std::to_string((int)key)); }
        // The picture name "fails" stands for a write that goes wrong. Only the number of masks is
        // noted, not their rectangles.
        bool WritePicture(const std::string& name, const std::vector<play::PlayRect>& masks, std::string* why) override
        {
            Note("picture " + name + " " + std::to_string(masks.size()));
            if (name == "fails")
                *why = "disk full";
            return name != "fails";
        }
        bool SayToPlatform(const std::string& word, std::string* why) override
        {
            Note("platform " + word);
            if (!platformWritable)
                *why = "read-only";
            return platformWritable;
        }
        // The default of 0 means a word counts as taken at once; a test that wants the runner to
        // wait sets a later frame.
        bool PlatformTookWords() override { return frame >= platformTakesFromFrame; }
        void Finish(int code) override
        {
            Note("finish " + std::to_string(code));
            ++finishes;
        }

        // Drops the fraction, so the expected lists can hold whole numbers; the centres used in
        // these tests are whole already.
        static std::string Number(double v) { return std::to_string((int)v); }
        static constexpr double kNowhere = 7;  // a point no view of the window takes
        // Puts the current frame before each call, which lets one comparison check both the order
        // of the calls and their timing.
        void Note(const std::string& what) { calls.push_back(std::to_string(frame) + ": " + what); }

        // The tests fill this with braces by position and FindActive unpacks it by position, so
        // the order of the fields matters. Leaving out the last one keeps the object active to the
        // end.
        struct Object
        {
            std::string path;
            play::PlayRect rect;
            int fromFrame;
            // Far beyond any frame a run here reaches, so it means "does not go away".
            int untilFrame = 1 << 30;
        };
        std::vector<Object> objects;
        int keyboardFromFrame = 0;
        int keyboardUntilFrame = 1 << 30;
        // Set by RunScript before each step of the runner; the driver itself doesn't advance it.
        int frame = 0;
        int finishes = 0;
        int platformTakesFromFrame = 0;
        bool platformWritable = true;
        std::vector<std::string> calls;
    };

    // Runs the script a frame at a time until it ends (or maxFrames).
    void RunScript(const std::string& script, RecordingDriver& driver, play::PlayRunner** out = nullptr, int maxFrames = 2000)
    {
        // Keeps each runner after the return, because callers read Finished, ExitCode and Failure
        // through the pointer handed out. The vector holds pointers, so its growth doesn't move
        // the runners. The driver belongs to the calling test, so a kept runner must not get
        // another frame once that test has ended.
        static std::vector<std::unique_ptr<play::PlayRunner>> keep;
        keep.push_back(std::make_unique<play::PlayRunner>(Parse(script), driver));
        play::PlayRunner& runner = *keep.back();
        // Frames count from 1, so "5 frames" runs out in frame 5. The loop also stops at maxFrames
        // with the runner unfinished, which is why tests check Finished before they read the
        // result.
        for (driver.frame = 1; driver.frame <= maxFrames && !runner.Finished(); ++driver.frame)
            runner.OnFrame();
        // The out pointer is optional: tests that compare only the driver's calls leave it out.
        if (out != nullptr)
            *out = &runner;
    }

    // A tap takes two frames, down and then up, while typing and a key take one each. A wait that
    // is already satisfied takes none, so the step after it starts in the same frame.
    TEST(PlayRunnerTest, OneInputEventAFrameAndWaitsThatPassAtOnce)
    {
        RecordingDriver driver;
        driver.objects.push_back({"Start/btn", {100, 200, 50, 20}, 3});  // appears at frame 3
        play::PlayRunner* runner = nullptr;
        RunScript("wait Start/btn\ntap Start/btn\ntype abc\nkey Return\ntap 5,6\nscreenshot s mask 1,1,2,2\nwait Start/btn\n", driver, &runner);
        ASSERT_TRUE(runner->Finished());
        EXPECT_EQ(runner->ExitCode(), 0);
        // Frames 1 and 2 leave no entry, as the wait only looks for the object. The centre is 100
        // + 50/2 = 125 across and 200 + 20/2 = 210 down.
        const std::vector<std::string> expected = {
            "3: down 125,210",  // the centre, in the frame the object was found
            "4: up 125,210",
            "5: type abc",
            "6: key 0",
            "7: down 5,6",
            "8: up 5,6",
            "9: draw",          // the frame to picture is drawn
            "10: picture s 1",  // the frame after the step's own
            "10: finish 0",     // the last wait passes at once
        };
        EXPECT_EQ(driver.calls, expected);
        EXPECT_EQ(driver.finishes, 1);
    }

    // A pause holds the next step back by its frames, whatever is on the screen.
    TEST(PlayRunnerTest, APauseLetsItsFramesPassBeforeTheNextStep)
    {
        RecordingDriver driver;
        play::PlayRunner* runner = nullptr;
        RunScript("tap 5,6\npause 3\ntap 7,8\npause 1\n", driver, &runner);
        ASSERT_TRUE(runner->Finished());
        EXPECT_EQ(runner->ExitCode(), 0);
        // The last pause starts in frame 8 and lets that frame pass, so the run finishes in frame
        // 9: a pause at the end of a script still counts.
        const std::vector<std::string> expected = {
            "1: down 5,6", "2: up 5,6",
            "6: down 7,8",  // the pause starts at frame 3: frames 3, 4 and 5 pass
            "7: up 7,8", "9: finish 0",
        };
        EXPECT_EQ(driver.calls, expected);
    }

    // A failed step finishes the run in the frame the failure is found, with exit code 3 and a
    // message that begins with the script's line, comment lines counted.
    TEST(PlayRunnerTest, AFailingStepEndsTheRunWithThreeAndItsLine)
    {
        struct Case
        {
            std::string script;
            std::string failure;
            int lastFrame;  // when the run ended
        };
        // A wait includes its first frame in the limit, so "wait Missing 5" ends in frame 5.
        // Typing lets 30 frames go by without a keyboard and fails in frame 31. The picture is
        // drawn for in frame 1 and written in frame 2, where it fails.
        const Case cases[] = {
            {"wait Missing 5\n", "line 1: wait: \"Missing\" is not active after 5 frames", 5},
            {"# a comment\ntap Missing\n", "line 2: tap: \"Missing\" is not an active object", 1},
            {"tap Flat\n", "line 1: tap: \"Flat\" has no area on the screen", 1},
            {"tap Away\n", "line 1: tap: 1390,10 is off the screen (1280 x 720)", 1},
            {"tap 1280,10\n", "line 1: tap: 1280,10 is off the screen (1280 x 720)", 1},
            {"tap 7,7\n", "line 1: tap: 7,7 reaches no view of the window", 1},
            {"type abc\n", "line 1: type: no text input has the keyboard after 30 frames", 31},
            {"screenshot fails\n", "line 1: screenshot fails: disk full", 2},
        };
        for (const Case& c : cases)
        {
            RecordingDriver driver;
            // Later than the 30 frames that typing waits, so "type abc" runs out of time.
            driver.keyboardFromFrame = 1000;
            // Active but without a size: found by its path, yet refused for a tap.
            driver.objects.push_back({"Flat", {10, 10, 0, 0}, 0});
            // Partly beyond the right edge at best: its centre is 1380 + 20/2 = 1390 across and 0
            // + 20/2 = 10 down, and the centre is what must lie on the screen.
            driver.objects.push_back({"Away", {1380, 0, 20, 20}, 0});
            play::PlayRunner* runner = nullptr;
            RunScript(c.script, driver, &runner);
            ASSERT_TRUE(runner->Finished()) << c.script;
            EXPECT_EQ(runner->ExitCode(), play::kPlayStepFailed) << c.script;
            EXPECT_EQ(runner->Failure(), c.failure) << c.script;
            ASSERT_FALSE(driver.calls.empty());
            // Compares only the last call, since some cases leave others before it, such as the
            // refused touch at 7,7 or the draw before the picture.
            EXPECT_EQ(driver.calls.back(), std::to_string(c.lastFrame) + ": finish 3") << c.script;
            EXPECT_EQ(driver.finishes, 1) << c.script;
        }
    }

    TEST(PlayRunnerTest, KeysWaitForTheKeyboardAndAnEmptyScriptEndsAtOnce)
    {
        RecordingDriver driver;
        // Within the 30 frames a key waits for the keyboard, so the key goes out in frame 12
        // itself and the run ends one frame later.
        driver.keyboardFromFrame = 12;
        RunScript("key Backspace\n", driver);
        EXPECT_EQ(driver.calls, (std::vector<std::string>{"12: key 1", "13: finish 0"}));
        RecordingDriver empty;
        RunScript("# nothing to do\n", empty);
        EXPECT_EQ(empty.calls, (std::vector<std::string>{"1: finish 0"}));
    }

    // A tap is only as good as what is on top at that frame: "wait gone" holds it back until a
    // mask is down, "wait keyboard" until a field has the keyboard, each on the frame count.
    TEST(PlayRunnerTest, WaitsForAnObjectOrTheKeyboardToGoOrCome)
    {
        RecordingDriver driver;
        driver.objects.push_back({"Start/btn", {100, 200, 50, 20}, 0});
        driver.objects.push_back({"Start/Mask", {0, 0, 1280, 720}, 0, 6});  // down from frame 6
        driver.keyboardFromFrame = 9;
        driver.keyboardUntilFrame = 12;
        // Frame 6 is the first without the mask, so the tap goes down there and up in 7. The
        // keyboard comes in 9 and the text goes out at once. It is up until 11, so "gone keyboard"
        // passes in 12; an object that doesn't exist counts as gone, so the last tap starts in
        // that same frame.
        RunScript("wait gone Start/Mask\ntap Start/btn\nwait keyboard\ntype x\nwait gone keyboard 40\nwait gone Start/Missing\ntap 1,1\n", driver);
        const std::vector<std::string> expected = {"6: down 125,210", "7: up 125,210", "9: type x", "12: down 1,1", "13: up 1,1", "14: finish 0"};
        EXPECT_EQ(driver.calls, expected);

        struct Case
        {
            std::string script;
            std::string failure;
            int lastFrame;
        };
        // Each kind of wait has its own message, and each fails in the last frame of its limit: 4,
        // 3 and 2.
        const Case cases[] = {
            {"wait gone Start/Mask 4\n", "line 1: wait: \"Start/Mask\" is still active after 4 frames", 4},
            {"wait keyboard 3\n", "line 1: wait: the keyboard is not up after 3 frames", 3},
            {"wait gone keyboard 2\n", "line 1: wait: the keyboard is still up after 2 frames", 2},
        };
        for (const Case& c : cases)
        {
            RecordingDriver failing;
            failing.objects.push_back({"Start/Mask", {0, 0, 1280, 720}, 0});
            // Only the "gone keyboard" case needs a keyboard that is up from the start; for the
            // others it stays away beyond their limits.
            failing.keyboardFromFrame = c.script.find("gone keyboard") != std::string::npos ? 0 : 1000;
            play::PlayRunner* runner = nullptr;
            RunScript(c.script, failing, &runner);
            ASSERT_TRUE(runner->Finished()) << c.script;
            EXPECT_EQ(runner->ExitCode(), play::kPlayStepFailed) << c.script;
            EXPECT_EQ(runner->Failure(), c.failure) << c.script;
            EXPECT_EQ(failing.calls.back(), std::to_string(c.lastFrame) + ": finish 3") << c.script;
        }
    }

    // The wait looks for its object in each frame and in between taps the point, first in its 60th
    // frame. The tap has its down and up in frames of their own, and the wait ends as soon as the
    // object is there.
    TEST(PlayRunnerTest, AWaitTappingAPointTapsItEverySixtyFramesUntilTheObjectComes)
    {
        RecordingDriver driver;
        driver.objects.push_back({"Panel/Done", {0, 0, 10, 10}, 150});
        RunScript("wait Panel/Done 1000 tapping 30,40\ntap 1,1\n", driver);
        // The object comes in frame 150, between two taps, so no tap follows at 180 and the next
        // step starts in 150 itself.
        const std::vector<std::string> expected = {"60: down 30,40", "61: up 30,40", "120: down 30,40", "121: up 30,40",
                                                   "150: down 1,1",  "151: up 1,1",  "152: finish 0"};
        EXPECT_EQ(driver.calls, expected);

        struct Case
        {
            std::string script;
            // The taps don't extend the limit: with 100 frames the one at 60 goes out and the wait
            // still fails after 100. A tap that no view takes fails the step without waiting for
            // the rest of its 1000 frames.
            std::string failure;
        } const cases[] = {
            {"wait Panel/Done 100 tapping 30,40\n", "line 1: wait: \"Panel/Done\" is not active after 100 frames"},
            {"wait Panel/Done 1000 tapping 7,7\n", "line 1: wait: the tap at 7,7 reaches no view of the window"},
        };
        for (const Case& c : cases)
        {
            RecordingDriver failing;
            // Later than either limit, so the object can't end the wait before the failure.
            failing.objects.push_back({"Panel/Done", {0, 0, 10, 10}, 5000});
            play::PlayRunner* runner = nullptr;
            RunScript(c.script, failing, &runner);
            ASSERT_TRUE(runner->Finished()) << c.script;
            EXPECT_EQ(runner->ExitCode(), play::kPlayStepFailed) << c.script;
            EXPECT_EQ(runner->Failure(), c.failure) << c.script;
        }
    }

    // [SECTION] The client's driver
    TEST(PlayRunnerTest, APlatformStepWaitsUntilThePlatformHasTakenItsWord)
    {
        RecordingDriver driver;
        // The word is written once, in frame 1; frames 2 and 3 only ask whether it was taken. In
        // frame 4 it is, and the tap starts in that same frame.
        driver.platformTakesFromFrame = 4;
        RunScript("platform refuse\ntap 5,6\n", driver);
        EXPECT_EQ(driver.calls, (std::vector<std::string>{"1: platform refuse", "4: down 5,6", "5: up 5,6", "6: finish 0"}));

        struct Case
        {
            std::string script;
            bool writable;
            std::string failure;
            int lastFrame;
        };
        // A word that can't be written fails at once with the driver's reason. One that is written
        // but not taken fails after 300 frames, the frame of the writing included.
        const Case cases[] = {
            {"platform resume\n", true, "line 1: platform resume: not taken after 300 frames (is the platform running?)", 300},
            {"platform drop-game\n", false, "line 1: platform drop-game: read-only", 1},
            // A second sign-in's password stays out of the failure.
            {"platform second-sign-in player1 secret99\n", false, "line 1: platform second-sign-in player1: read-only", 1},
        };
        for (const Case& c : cases)
        {
            RecordingDriver failing;
            // Beyond the frames RunScript allows, so the word stays untaken for the whole run.
            failing.platformTakesFromFrame = 1 << 30;
            failing.platformWritable = c.writable;
            play::PlayRunner* runner = nullptr;
            RunScript(c.script, failing, &runner);
            ASSERT_TRUE(runner->Finished()) << c.script;
            EXPECT_EQ(runner->ExitCode(), play::kPlayStepFailed) << c.script;
            EXPECT_EQ(runner->Failure(), c.failure) << c.script;
            EXPECT_EQ(failing.calls.back(), std::to_string(c.lastFrame) + ": finish 3") << c.script;
        }
    }

    // Follows the control file through its life: words appended by the play side, renamed while
    // the platform does them, then removed. Taken means that neither the file nor its renamed form
    // is there.
    TEST(PlatformControlFileTest, WordsAreAppendedWholeAndTakenOnceBothFilesAreGone)
    {
        // An array and not a pointer to a literal, because mkdtemp writes the folder's real name
        // over the X's.
        char folder[] = "/tmp/morva_play_control_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        const std::string run = folder, control = run + "/control";
        std::string why;
        // With nothing written yet there is nothing to wait for, so a missing file counts as
        // taken.
        EXPECT_TRUE(play::PlatformWordsTaken(run));
        ASSERT_TRUE(play::AppendPlatformWord(run, "refuse", &why)) << why;
        // The second word must not replace the first: one may be added before the platform has
        // picked up the file.
        ASSERT_TRUE(play::AppendPlatformWord(run, "resume", &why)) << why;
        EXPECT_FALSE(play::PlatformWordsTaken(run));
        FILE* file = fopen(control.c_str(), "rb");
        ASSERT_NE(file, nullptr);
        char text[64] = {};
        // Reads one byte less than the buffer holds; the comparison uses the count returned, so it
        // sees exactly the file's bytes, line ends included.
        const size_t n = fread(text, 1, sizeof(text) - 1, file);
        fclose(file);
        EXPECT_EQ(std::string(text, n), "refuse\nresume\n");
        // The platform renames it while it does the words, then removes it.
        ASSERT_EQ(rename(control.c_str(), (control + ".taken").c_str()), 0);
        // The control file itself is gone here, but its words are still being done. Looking at
        // that name alone would let the next step start too early.
        EXPECT_FALSE(play::PlatformWordsTaken(run));
        ASSERT_EQ(unlink((control + ".taken").c_str()), 0);
        EXPECT_TRUE(play::PlatformWordsTaken(run));

        // Without a run folder there is nowhere to write, and the message must name the variable
        // that gives it.
        EXPECT_FALSE(play::AppendPlatformWord("", "refuse", &why));
        EXPECT_NE(why.find(play::kPlatformRunVariable), std::string::npos) << why;
        // A run folder that doesn't exist is an error and isn't created; the message gives the
        // full path that could not be written.
        EXPECT_FALSE(play::AppendPlatformWord(run + "/missing", "refuse", &why));
        EXPECT_NE(why.find(run + "/missing/control"), std::string::npos) << why;
        // rmdir removes only an empty folder, so this also checks that no control file or
        // subfolder was left behind.
        ASSERT_EQ(rmdir(folder), 0);
    }

    // A view that writes down where touches begin and end on it, so a test can compare what
    // arrived with what the driver sent.
    class TouchRecordingView : public host::View
    {
    public:
        using host::View::View;
        void TouchesBegan(const host::TouchSet& touches, const host::Event&) override { Record("began", touches); }
        void TouchesEnded(const host::TouchSet& touches, const host::Event&) override { Record("ended", touches); }
        // Adds one entry for each touch in the set, with the fraction of its location cut off.
        void Record(const char* what, const host::TouchSet& touches)
        {
            for (int i = 0; i < touches.count; ++i)
                seen.push_back(std::string(what) + " " + std::to_string((int)touches.touches[i]->location.x) + "," +
                               std::to_string((int)touches.touches[i]->location.y));
        }
        std::vector<std::string> seen;
    };

    // Makes an object with a rectangle ready to be measured. The parent is set before the size and
    // position, which are given relative to it, and the last call brings the local position and
    // rectangle up to date so that the test needs no layout pass.
    GameObject* MakeRectObject(const char* name, GameObject* parent, const Vector2f& position, const Vector2f& size)
    {
        GameObject* go = CreateGameObjectWithComponents(name, "RectTransform", nullptr);
        UI::RectTransform* rect = static_cast<UI::RectTransform*>(go->QueryTransform());
        if (parent != nullptr)
            rect->SetParent(parent->QueryTransform(), false);
        rect->SetSizeDelta(size);
        rect->SetAnchoredPosition(position);
        rect->UpdateLocalPositionAndRect();
        return go;
    }

    TEST(EnginePlayDriverTest, FindsActiveObjectsByPathWithTheirScreenRectangles)
    {
        // An overlay-like root over the whole 1280 x 720 screen, its children placed from its centre.
        GameObject* root = MakeRectObject("PlayRoot", nullptr, Vector2f(640, 360), Vector2f(1280, 720));
        // The root has no parent to be placed against, so its centre is put at the middle of the
        // screen directly. With a size of 1280 x 720 its lower left corner is then at 0,0.
        root->QueryTransform()->SetPosition(Vector3f(640, 360, 0));
        GameObject* button = MakeRectObject("Button", root, Vector2f(100, -200), Vector2f(200, 60));
        GameObject* hidden = MakeRectObject("Hidden", root, Vector2f(0, 0), Vector2f(10, 10));
        // Exists at a valid path but is switched off, so the driver must not report it.
        hidden->SetActive(false);
        GameObject* plain = CreateGameObjectWithComponents("PlayPlain", "Transform", nullptr);

        std::unique_ptr<play::PlayDriver> driver = play::MakeEnginePlayDriver("");
        play::PlayRect rect;
        ASSERT_TRUE(driver->FindActive("PlayRoot/Button", &rect));
        // Centre (740, 160) from the bottom left: 640..840 across, 130..190 up, so 530 down.
        EXPECT_NEAR(rect.x, 640, 0.01);
        // The engine measures up from the bottom and a play rectangle down from the top, so its y
        // is the screen's height less the button's upper edge: 720 - 190 = 530.
        EXPECT_NEAR(rect.y, 720 - 190, 0.01);
        EXPECT_NEAR(rect.width, 200, 0.01);
        EXPECT_NEAR(rect.height, 60, 0.01);
        EXPECT_FALSE(driver->FindActive("PlayRoot/Hidden", &rect));
        EXPECT_FALSE(driver->FindActive("PlayRoot/Missing", &rect));
        // The button exists, but below PlayRoot; a bare name isn't searched for deeper in the
        // scene.
        EXPECT_FALSE(driver->FindActive("Button", &rect)) << "paths start at a scene root";
        ASSERT_TRUE(driver->FindActive("PlayPlain", &rect)) << "active, though it has no rectangle";
        // A wait can pass on such an object, while a tap on it fails for want of an area.
        EXPECT_EQ(rect.width, 0);
        // Children go before the root: destroying the root takes its children along, and their
        // pointers in this list would then be dangling.
        for (GameObject* go : {button, hidden, root, plain})
            DestroyObjectImmediate(go);
    }

    // A game that lowers its resolution: the engine lays out in its own pixels, the shown
    // screen keeps its own; the rectangle is in the shown screen's.
    TEST(EnginePlayDriverTest, RectanglesOfALoweredResolutionAreInTheShownScreensPixels)
    {
        double width = 0, height = 0;
        std::unique_ptr<play::PlayDriver> driver = play::MakeEnginePlayDriver("");
        // Read before the other manager is installed: this is the size of the shown screen, to
        // which the results below are compared.
        driver->ScreenSize(&width, &height);
        ASSERT_GT(width, 0);
        // The manager is global, so the one in use is kept to be put back after the lookup.
        ScreenManager* installed = GetScreenManagerPtr();
        ScreenManagerHeadless half;
        half.UpdateOrientationAndSize(half.GetScreenOrientation(), (int)(width / 2), (int)(height / 2));
        SetScreenManager(&half);
        GameObject* root = MakeRectObject("HalfRoot", nullptr, Vector2f(0, 0), Vector2f(width / 2, height / 2));
        // A quarter of the shown size is the middle of the halved screen, so the root covers that
        // screen from corner to corner.
        root->QueryTransform()->SetPosition(Vector3f(width / 4, height / 4, 0));
        // 100 wide with its centre 50 right of the middle, so its left edge is exactly on the
        // middle of the screen.
        GameObject* button = MakeRectObject("Button", root, Vector2f(50, -40), Vector2f(100, 30));
        play::PlayRect rect;
        const bool found = driver->FindActive("HalfRoot/Button", &rect);
        // Put back before anything is asserted: a failed ASSERT leaves the test at once, and the
        // global would then point at a local object that is gone.
        SetScreenManager(installed);
        ASSERT_TRUE(found);
        // In the engine's pixels: 50 across from the centre less half the width, 40 - 15 below
        // the centre up to its top; twice that on the shown screen.
        EXPECT_NEAR(rect.x, width / 2 + 2 * (50 - 50), 0.01);
        // On a shown screen 720 high the engine has 360: the button's centre is 180 - 40 = 140 up
        // and its top 155. Doubled that is 310 up, so 720 - 310 = 410 down.
        EXPECT_NEAR(rect.y, height - 2 * (height / 4 - 40 + 15), 0.01);
        // The size is doubled along with the position: 100 x 30 in the engine's pixels is 200 x 60
        // on the shown screen.
        EXPECT_NEAR(rect.width, 200, 0.01);
        EXPECT_NEAR(rect.height, 60, 0.01);
        DestroyObjectImmediate(button);
        DestroyObjectImmediate(root);
    }

    // The driver takes pixels while views are told points, so the test multiplies by the screen's
    // scale going in and expects the plain numbers at the view.
    TEST(EnginePlayDriverTest, TouchesReachTheKeyWindowsViewInPoints)
    {
        host::Screen& screen = host::Screen::Main();
        const double scale = screen.GetScale();
        const host::Rect bounds = screen.GetBounds();
        host::Window window(bounds);
        TouchRecordingView* view = new TouchRecordingView(bounds);
        window.AddSubview(view);
        // The driver isn't given a window; it sends its touches to the key window, so this one
        // must be made key first.
        window.MakeKeyAndVisible();
        std::unique_ptr<play::PlayDriver> driver = play::MakeEnginePlayDriver("");
        EXPECT_TRUE(driver->Touch(true, 200 * scale, 100 * scale));
        // Each touch gets a turn of the run loop before the next, so the view has its began before
        // the ended is sent.
        host::RunLoop::Main().RunTurn();
        EXPECT_TRUE(driver->Touch(false, 200 * scale, 100 * scale));
        host::RunLoop::Main().RunTurn();
        EXPECT_EQ(view->seen, (std::vector<std::string>{"began 200,100", "ended 200,100"}));
        // Past the right edge by 50 points. The false returned here is what the runner turns into
        // "reaches no view of the window".
        EXPECT_FALSE(driver->Touch(true, (bounds.size.width + 50) * scale, 10)) << "beside the window: no view takes it";
        host::RunLoop::Main().RunTurn();
        // Still the two entries from before, even after another turn of the loop: the refused
        // touch didn't arrive late.
        EXPECT_EQ(view->seen.size(), 2u);
        double width = 0, height = 0;
        driver->ScreenSize(&width, &height);
        // The screen size is in pixels as well, the same unit as the points of a tap, so the
        // runner can compare the two directly.
        EXPECT_EQ(width, bounds.size.width * scale);
        EXPECT_EQ(height, bounds.size.height * scale);
        // Injected touches are state outside this test, and the last down had no matching up, so
        // they are cleared for the tests that follow.
        host::ResetInjectedTouches();
    }
}
