// Stack-trace formatting: frame lines from synthetic frames (the runtime records none), the
// post-processing rules and the exception texts.

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Logging/StackTraceUtility.h"
#include "Managed/Api/Tests/ApiTestSupport.h"
#include "Platform/ClassLibrary/Diagnostics/StackTrace.h"

namespace stack_trace_utility_tests
{

using namespace api_test;
using namespace MorvaEngine;
using System::Diagnostics::StackFrame;
using System::Diagnostics::StackTrace;

namespace
{
    // Frame owners: one without a namespace, one in a namespace, one written without location (F4).
    class Loose final : public System::Object
    {
        QUORAX_CLASS(Loose, "", "Loose", System::Object)

    public:
        // The bodies stay empty because the tests only look these methods up and print them. Move
        // has parameters so that its frame line must list their types, "(Int32, String)".
        static void Tick() {}
        static void Move(int32_t, Ref<System::String>) {}
    };

    namespace Game
    {
        class Player final : public System::Object
        {
            // The text given here is what a frame line prints, not the C++ scope: the class sits
            // in namespace Game but appears as "Game.Actors.Player".
            QUORAX_CLASS(Player, "Game.Actors", "Player", System::Object)

        public:
            void Update() {}
        };
    }

    // Its registered name, "MorvaEngine.Assertions.Assert", is what makes the formatter leave the
    // location out, so the strings in the macro matter more than the class itself.
    class Assert final : public System::Object
    {
        QUORAX_CLASS(Assert, "MorvaEngine.Assertions", "Assert", System::Object)

    public:
        static void IsTrue(bool) {}
    };

    // Finds a method by name through reflection. Both Instance and Static are asked for, as Tick
    // and Move are static while Update is not.
    Ref<System::Reflection::MethodBase> MethodOf(Ref<System::Type> type, const char* name)
    {
        using System::Reflection::BindingFlags;
        return type->GetMethod(Str(name), BindingFlags::Public | BindingFlags::NonPublic | BindingFlags::Instance | BindingFlags::Static);
    }

    // A null file becomes a null string reference, not an empty text, which is how a frame without
    // a location is expressed. The method may be null as well; one test relies on that.
    Ref<StackFrame> Frame(Ref<System::Reflection::MethodBase> method, const char* file, int32_t line)
    {
        return New<StackFrame>(method, file != nullptr ? Str(file) : nullptr, line);
    }

    // Copies the frames in the order given into a managed array, builds one trace from it and
    // returns the formatted text, so expected lines follow the order of the list.
    std::string Format(std::initializer_list<Ref<StackFrame>> frames)
    {
        Ref<Array<Ref<StackFrame>>> array = Array<Ref<StackFrame>>::New((int32_t)frames.size());
        int32_t i = 0;
        for (const Ref<StackFrame>& frame : frames)
            array->at(i++) = frame;
        return Utf8(StackTraceUtility::FormatStackTrace(New<StackTrace>(array)));
    }

    // Lets a test pass null through as a null reference. Stripping is on unless a case turns it
    // off, so the bare Post(nullptr) runs with it.
    std::string Post(const char* text, bool strip = true)
    {
        return Utf8(StackTraceUtility::PostprocessStacktrace(text != nullptr ? Str(text) : nullptr, strip));
    }

    // Adds nothing to the base fixture; it gives these tests a suite name of their own.
    class StackTraceUtilityTest : public ApiTest
    {
    };
}

// MethodOf looks methods up by text, so the names registered here have to agree with the strings
// used in the tests.
QUORAX_REGISTER(Loose, "Assembly-CSharp.dll")
{
    QUORAX_METHOD(Tick);
    QUORAX_METHOD(Move);
}
QUORAX_REGISTER(Game::Player, "Assembly-CSharp.dll") { QUORAX_METHOD(Update); }
QUORAX_REGISTER(Assert, "Assembly-CSharp.dll") { QUORAX_METHOD(IsTrue); }

TEST_F(StackTraceUtilityTest, FrameLinesNameTypeMethodParametersAndLocation)
{
    const Ref<System::Type> loose = TypeOf<Loose>(), player = TypeOf<Game::Player>(), assertType = TypeOf<Assert>();
    EXPECT_EQ("Loose:Tick ()\n", Format({ Frame(MethodOf(loose, "Tick"), nullptr, 0) }));  // no namespace, no file
    // The backslash in the path comes through unchanged. Turning it into a slash belongs to the
    // post-processing, whose last table row covers it.
    EXPECT_EQ("Loose:Move (Int32, String) (at a\\b.cs:12)\n", Format({ Frame(MethodOf(loose, "Move"), "a\\b.cs", 12) }));
    EXPECT_EQ("Game.Actors.Player:Update () (at Player.cs:7)\n", Format({ Frame(MethodOf(player, "Update"), "Player.cs", 7) }));
    // A logging frame never gets a location; frames without a method are skipped.
    EXPECT_EQ("MorvaEngine.Assertions.Assert:IsTrue (Boolean)\nLoose:Tick ()\n",
              Format({ Frame(MethodOf(assertType, "IsTrue"), "Assert.cs", 3), Frame(nullptr, "x.cs", 1), Frame(MethodOf(loose, "Tick"), nullptr, 0) }));
    // The current thread's stack has no frames.
    EXPECT_EQ("", Utf8(StackTraceUtility::ExtractStackTrace()));
}

TEST_F(StackTraceUtilityTest, PostprocessingDropsShortensAndRewritesLines)
{
    struct Case
    {
        // Raw trace text; it need not end in a line break, though the expected output does.
        const char* in;
        // Matters for the wrapper rows: on the same input, true ends the text after "A ()" while
        // false keeps all three lines.
        bool strip;
        const char* out;
    };
    // The rows can be read as separate rules: lines are dropped, cut short or rewritten, and what
    // remains is joined with a line break after each line. In the last row the two blank lines
    // vanish and the path's backslashes turn into slashes, leaving one line from an input of
    // three.
    const Case cases[] = {
        { "MorvaEngine.Debug:Log (Object)\nMorvaEngine.Logger:Log (String) (at L.cs:1)\nGame:Run ()", true,
          "MorvaEngine.Logger:Log (String)\nGame:Run ()\n" },  // two marked lines: the first goes, the second is cut
        { "Game:Run ()\nMorvaEngine.Debug:Log (Object)", true, "Game:Run ()\nMorvaEngine.Debug:Log (Object)\n" },  // last line kept
        { "A ()\n(wrapper runtime-invoke) x\nB ()", true, "A ()\n" },  // stops at P2
        { "A ()\n(wrapper runtime-invoke) x\nB ()", false, "A ()\n(wrapper runtime-invoke) x\nB ()\n" },
        { "A () [0x0001b] in f.cs", false, "A () in f.cs\n" },
        { "A () [0x0001b in f.cs", false, "A () [0x0001b in f.cs\n" },  // A1 without a later B2 removes nothing
        { "A () in: x in: y.cs:3", false, "A () in: x (at y.cs:3)\n" },  // only the last L5 is rewritten
        { "at Game:Run ()", false, "Game:Run ()\n" },
        { "(wrapper managed-to-native) Game:X ()\nGame:Y ()", false, "Game:Y ()\n" },
        { "MorvaEngine.StackTraceUtility:ExtractStackTrace ()\nGame:Y ()", false, "Game:Y ()\n" },
        { "MorvaEngine.SetupCoroutine:InvokeMoveNext [x]\nGame:Y ()", true, "Game:Y ()\n" },
        { "  \n\nGame:Y (C:\\dir\\f.cs)\n", true, "Game:Y (C:/dir/f.cs)\n" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.out, Post(c.in, c.strip)) << c.in << (c.strip ? " (strip)" : "");
    // A null text gives an empty result instead of an exception.
    EXPECT_EQ("", Post(nullptr));
}

TEST_F(StackTraceUtilityTest, TheMarkedLineTestCastsItsArgumentToText)
{
    EXPECT_TRUE(StackTraceUtility::IsMarkedFrameLine(Str("MorvaEngine.Logger:Log ()")));
    EXPECT_FALSE(StackTraceUtility::IsMarkedFrameLine(Str("Game:Run ()")));
    // The parameter accepts any object, so a boxed number compiles and fails at run time, on the
    // cast.
    Raised<System::InvalidCastException>([] { StackTraceUtility::IsMarkedFrameLine(Box<int32_t>(3)); });
}

TEST_F(StackTraceUtilityTest, ExceptionTextsListTheInnermostStackFirst)
{
    // Built from the inside out, since each exception takes its cause as a constructor argument.
    // The middle message is white space on purpose: its "Rethrow as" line must then end after the
    // type name, without a colon.
    Ref<System::Exception> inner = New<System::ArgumentException>(Str("bad value"));
    Ref<System::Exception> middle = New<System::InvalidOperationException>(Str(" \t "), inner);
    Ref<System::Exception> outer = New<System::InvalidOperationException>(Str("outer"), middle);
    Ref<System::String> message, stack;
    // Both results come back through reference parameters. The message is the innermost
    // exception's, not that of the outer one passed in.
    StackTraceUtility::ExtractStringFromExceptionInternal(outer, message, stack);
    EXPECT_EQ("System.ArgumentException: bad value", Utf8(message));
    // Stacks are empty texts: the innermost, then each outer head and stack, then the current one.
    EXPECT_EQ("\nRethrow as System.InvalidOperationException\n\nRethrow as System.InvalidOperationException: outer\n\n", Utf8(stack));

    // The same two variables are reused: the new message replaces the old text and is not appended
    // to it.
    StackTraceUtility::ExtractStringFromExceptionInternal(New<System::InvalidOperationException>(Str("  ")), message, stack);
    EXPECT_EQ("System.InvalidOperationException", Utf8(message));  // a white-space message leaves the type alone

    // Null and a non-exception both raise ArgumentException, so only the message tells them apart.
    // The expected texts are fetched from ApiTexts, which keeps the test valid when the wording
    // changes.
    EXPECT_EQ(Utf8(ApiTexts::TraceNullException()), RaisedMessage<System::ArgumentException>([&] {
                  StackTraceUtility::ExtractStringFromExceptionInternal(nullptr, message, stack);
              }));
    EXPECT_EQ(Utf8(ApiTexts::TraceNotAnException()), RaisedMessage<System::ArgumentException>([&] {
                  StackTraceUtility::ExtractStringFromExceptionInternal(Str("text"), message, stack);
              }));
}

}  // namespace stack_trace_utility_tests
