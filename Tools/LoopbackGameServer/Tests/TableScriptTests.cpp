// Table scripts: reading and writing the fixture text, its malformed lines, and checking the
// client's frames against the expected ones; a read script served to a client.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Tools/LoopbackGameServer/TableScript.h"

namespace table_script_tests
{
    using namespace loopback;

    // Checks the script reader, writer and comparison on text and hand-made frames held in memory,
    // with no server or socket. This sample feeds the round trip test: five script lines and two
    // expectations, with a comment, a blank line, a pause and empty bodies among them. Reading
    // turns it into a TableScript, writing turns that back into text, and CheckExpected compares
    // its expectations with a list of frames.
    const char* const kScriptText =
        "# a table entry\n"
        "accept 30007=\n"
        "message 30001 1 30001={\"Type\":1}\n"
        "\n"
        "message 5001 1 5005=AAEC 3={\"Type\":2}\n"
        "message 5004 2 5004=BAUG\n"
        "message 5004 3 5004=BwgJ pause=250 5004=CgsM 5004=DQ4P\n"
        "expect 5004 1 AQID\n"
        "expect 5003 1\n";

    TEST(TableScriptTest, ReadsTriggersFramesAndExpectationsAndWritesTheSameText)
    {
        TableScript script;
        std::string error;
        ASSERT_TRUE(ReadTableScript(kScriptText, &script, &error)) << error;
        // The comment and the blank line add no script, and the expect lines go to their own list.
        ASSERT_EQ(script.scripts.size(), 5u);
        EXPECT_TRUE(script.scripts[0].onAccept);
        ASSERT_EQ(script.scripts[0].steps.size(), 1u);
        EXPECT_EQ(script.scripts[0].steps[0].frames[0].msgId, 30007);
        EXPECT_EQ(script.scripts[0].steps[0].frames[0].body, "");
        EXPECT_EQ(script.scripts[2].onMessageId, 5001);
        EXPECT_EQ(script.scripts[2].occurrence, 1);
        ASSERT_EQ(script.scripts[2].steps[0].frames.size(), 2u);
        EXPECT_EQ(script.scripts[2].steps[0].frames[1].body, "{\"Type\":2}");
        EXPECT_EQ(script.scripts[3].occurrence, 2);
        // A pause splits the line's frames into two writes.
        const std::vector<Step>& paused = script.scripts[4].steps;
        // One frame, pause=250 and two frames become send, pause, send.
        ASSERT_EQ(paused.size(), 3u);
        EXPECT_EQ(paused[0].frames.size(), 1u);
        EXPECT_EQ(paused[1].kind, Step::Kind::Pause);
        EXPECT_EQ(paused[1].pauseMs, 250);
        EXPECT_EQ(paused[2].frames.size(), 2u);
        ASSERT_EQ(script.expected.size(), 2u);
        EXPECT_EQ(script.expected[0].body, "AQID");
        // The line "expect 5003 1" stops after the count, which reads as an empty body.
        EXPECT_EQ(script.expected[1].body, "");

        std::string written;
        ASSERT_TRUE(WriteTableScript(script, &written));
        TableScript again;
        ASSERT_TRUE(ReadTableScript(written, &again, &error)) << error;
        std::string rewritten;
        ASSERT_TRUE(WriteTableScript(again, &rewritten));
        // Compares the two written texts and not the sample, because a TableScript has no place
        // for comments or blank lines.
        EXPECT_EQ(written, rewritten);
    }

    TEST(TableScriptTest, AMalformedLineFailsTheReadWithItsNumber)
    {
        const char* const bad[] = {
            "accept\n",                          // no frames
            "message 5001 0 5005=AA\n",          // occurrences count from 1
            "message 5001 1\n",                  // no frames
            "message x 1 5005=AA\n",             // not a number
            "message 5001 1 5005AA\n",           // a frame without '='
            "message 99999999999 1 5005=AA\n",   // past int32
            "expect 5004 1 AA BB\n",             // a blank in a body
            "send 5004 AA\n",                    // not a step
            "message 5004 1 pause=10 5004=AA\n", // a pause before any frame
            "message 5004 1 5004=AA pause=10\n", // a pause after the last
            "message 5004 1 5004=AA pause=0 5004=BB\n",     // pauses last 1..1000 ms
            "message 5004 1 5004=AA pause=1001 5004=BB\n",
        };
        for (const char* text : bad)
        {
            TableScript script;
            std::string error;
            // The comment line in front puts the bad line at 2, which shows that comment lines
            // count in the numbering.
            EXPECT_FALSE(ReadTableScript(std::string("# first\n") + text, &script, &error)) << text;
            // Every kind of mistake gives the same message; only the line number varies.
            EXPECT_EQ(error, "table script line 2: not a step") << text;
        }
        TableScript script;
        std::string error;
        EXPECT_FALSE(ReadTableScriptFile("/nonexistent/none.tablescript", &script, &error));
        EXPECT_NE(error.find("cannot open"), std::string::npos);
    }

    TEST(TableScriptTest, WritingRefusesWhatTheTextCannotHold)
    {
        TableScript script;
        // A frame's body ends at the next blank, so "a b" could not be read back as one body.
        script.scripts.push_back(Script::OnMessage(5004, { Step::Send({ 5004, "a b" }) }).OnOccurrence(1));
        std::string text;
        EXPECT_FALSE(WriteTableScript(script, &text));
        // The text has words for frames and pauses but none for closing a connection.
        script.scripts[0] = Script::OnMessage(5004, { Step::Close() }).OnOccurrence(1);
        EXPECT_FALSE(WriteTableScript(script, &text));
        // The reader refuses a pause ahead of the first frame, so the writer must not produce one.
        script.scripts[0] = Script::OnMessage(5004, { Step::Pause(10), Step::Send({ 5004, "AA" }) }).OnOccurrence(1);
        EXPECT_FALSE(WriteTableScript(script, &text));
        // A message line always names one occurrence, so a script that runs at each of them has no
        // written form.
        script.scripts[0] = Script::OnMessage(5004, { Step::Send({ 5004, "AA" }) });  // every occurrence
        EXPECT_FALSE(WriteTableScript(script, &text));
    }

    TEST(TableScriptTest, TheClientsFramesAreComparedByIdOccurrenceAndBody)
    {
        TableScript script;
        // The error pointer may be null, here for a read that succeeds.
        ASSERT_TRUE(ReadTableScript("expect 5004 1 AQID\nexpect 5004 2 BAUG\nexpect 5003 1\n", &script, nullptr));
        std::vector<Frame> frames(3);
        frames[0].msgId = 5004;
        frames[0].body = "AQID";
        // Nothing expects this id. It is not reported and does not shift the count, so the frame
        // after it is still 5004 #2.
        frames[1].msgId = 5030;
        frames[2].msgId = 5004;
        frames[2].body = "BAUH";
        // Problems come in the order of the expect lines, and an expectation that is met adds no
        // line.
        EXPECT_EQ(CheckExpected(script, frames), (std::vector<std::string>{ "5004 #2: body differs", "5003 #1: missing" }));
        frames[2].body = "BAUG";
        // A default Frame has an empty body, which is what the bodyless 5003 line expects.
        frames.push_back(Frame());
        frames.back().msgId = 5003;
        EXPECT_TRUE(CheckExpected(script, frames).empty());
    }
}
