// The raisers of internal calls: which managed exception each raises, with which text.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Managers/ScriptingHooks.h"
#include "Runtime/Scripting/ScriptingRaise.h"
#include "Runtime/Scripting/Tests/ScriptingTestSupport.h"

namespace scripting_raise_tests
{

using namespace scripting_test;
using namespace quorax;
using quorax_test::Raised;
using quorax_test::RaisedMessage;

TEST(ScriptingRaise, EachRaiserRaisesItsClassWithTheFormattedMessage)
{
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { RaiseNullReferenceException("no %s", "target"); }), "no target");
    EXPECT_EQ(RaisedMessage<System::ArgumentException>([] { RaiseArgumentException("bad %d", 3); }), "bad 3");
    EXPECT_EQ(RaisedMessage<System::InvalidOperationException>([] { RaiseInvalidOperationException("not now"); }), "not now");
    // The general form names the class by namespace and name, then takes a format with its
    // arguments: "x%sy" with "-" gives "x-y".
    EXPECT_EQ(RaisedMessage<System::NotSupportedException>([] { RaiseManagedException("System", "NotSupportedException", "x%sy", "-"); }),
              "x-y");
    // This raiser takes no text, and the message is empty.
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { RaiseNullExceptionForObject(); }), "");
}

TEST(ScriptingRaise, LongMessagesAreCutTo5119Bytes)
{
    const std::string longText(6000, 'm');
    // The format itself is only "%s". The limit applies to the formatted result: of 6000 bytes the
    // first 5119 are kept and the last 881 dropped, with no mark at the cut.
    const std::string message = RaisedMessage<System::ArgumentException>([&] { RaiseArgumentException("%s", longText.c_str()); });
    EXPECT_EQ(message.size(), 5119u);
    EXPECT_EQ(message, longText.substr(0, 5119));
}

TEST(ScriptingRaise, ArgumentNullSetsOnlyTheParameterName)
{
    // Here the formatted text becomes the parameter's name. The message is the class's own
    // standard sentence.
    Ref<System::ArgumentNullException> raised = Raised<System::ArgumentNullException>([] { RaiseArgumentNullException("%s", "target"); });
    ASSERT_TRUE(raised.Get() != nullptr);
    EXPECT_EQ(Utf8(raised->get_ParamName()), "target");
    const std::string message = Utf8(raised->get_Message());
    // The first and the last place found are the same, so the name is not in the message twice.
    EXPECT_EQ(message.find("target"), message.rfind("target")) << "the name appears only as the parameter";
    EXPECT_NE(message.find("Value cannot be null."), std::string::npos) << message;
}

TEST(ScriptingRaise, NullCheckPassesObjectsAndRaisesForNull)
{
    ScriptingObjectPtr object = reinterpret_cast<ScriptingObjectPtr>(SStr("here"));
    // The checked pointer is handed back unchanged, so the call can be used inside an expression.
    EXPECT_EQ(ScriptingNullCheck(object), object);
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([] { ScriptingNullCheck(nullptr); }), "(null)");
}

TEST(ScriptingRaise, TheEngineExceptionComesFromTheEngineAssemblyWhateverTheListsFirstEntry)
{
    {
        ManagedManagerScope manager({"", "Game.dll", "MorvaEngine.dll"});
        manager.Start();
        Ref<MorvaEngine::MorvaException> raised = Raised<MorvaEngine::MorvaException>([] { RaiseMorvaException("Tag: %s is not defined.", "Boss"); });
        ASSERT_TRUE(raised.Get() != nullptr);
        EXPECT_EQ(Utf8(raised->get_Message()), "Tag: Boss is not defined.");
    }
    {
        // Before the tables exist: the engine class by name.
        ReleaseManagedClassLookups();
        ManagedManagerScope manager({"Game.dll", "MorvaEngine.dll"});
        // Load brings in the assemblies without building the tables, which is the state this case
        // needs.
        manager.Load();
        ASSERT_EQ(GetCoreManagedClassLookupIfBuilt(), nullptr);
        EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([] { RaiseMorvaException("early"); }), "early");
    }
    // No engine assembly at all: a plain System.Exception still carries the message.
    ReleaseManagedClassLookups();
    ManagedManagerScope manager({"Game.dll"});
    manager.Load();
    Ref<System::Exception> raised = Raised<System::Exception>([] { RaiseMorvaException("nowhere"); });
    ASSERT_TRUE(raised.Get() != nullptr);
    EXPECT_EQ(Utf8(raised->get_Message()), "nowhere");
    // The name shows that the object is a plain System.Exception and not a class derived from it,
    // which a reference to the base type could also hold.
    EXPECT_STREQ(ScriptingClassGetName(ScriptingObjectGetClass(Obj(raised))), "Exception");
    // Leaves no tables behind from a list that lacks the engine assembly.
    ReleaseManagedClassLookups();
}

TEST(ScriptingRaise, TheHooksRaiseThroughTheBridge)
{
    ManagedManagerScope manager;
    manager.Start();
    const ScriptingHooks& hooks = GetScriptingHooks();
    // The hook formats its arguments like the direct raiser: the class and text match those of the
    // earlier test.
    EXPECT_EQ(RaisedMessage<MorvaEngine::MorvaException>([&] { hooks.RaiseMorvaException("Tag: %s is not defined.", "Boss"); }),
              "Tag: Boss is not defined.");
    EXPECT_EQ(RaisedMessage<System::NullReferenceException>([&] { hooks.RaiseNullReferenceException("Tag: tag name is null."); }),
              "Tag: tag name is null.");
}

}  // namespace scripting_raise_tests
