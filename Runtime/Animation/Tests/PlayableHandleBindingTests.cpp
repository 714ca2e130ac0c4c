// The playable handle as managed code meets it: the check every playable binding runs first,
// and PlayableHandle.IsValid through its internal call.
#include <gtest/gtest.h>

#include <string>

#include "Managed/Api/Animation/Playables.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"
#include "Runtime/Animation/ScriptBindings/PlayableHandleCheck.h"
#include "Runtime/Animation/Tests/DirectorTestSupport.h"

namespace directortest
{
using quorax_test::FullName;
using quorax_test::Raised;
using quorax_test::Utf8;
namespace Director = MorvaEngine::Experimental::Director;

namespace
{
    // Expected for version 0 whether or not the handle has a node, so the check must look at the
    // version before the node.
    const char kNeverCreated[] =
        "The playable passed as an argument is invalid. To create a valid playable, please use the appropriate Create method";
    // Expected when the node is there but has moved past the version that the handle carries.
    const char kDeleted[] = "The playable passed as an argument is invalid. It may have been deleted.";
    const char kNull[] =
        "The playable passed as an argument is null. Call IsValid() on playables to verify that they are valid before you use them.";

    // Sets the two fields directly, so a case can pair a live node with a version that the node
    // does not have.
    PlayableHandle MakeHandle(DirectorHandleNode* node, int32_t version)
    {
        PlayableHandle handle;
        handle.node = node;
        handle.version = version;
        return handle;
    }

    // Carries the node pointer and the version over unchanged and without a check, so null and
    // outdated handles reach the managed side as they are.
    Director::PlayableHandle ToManaged(const PlayableHandle& handle)
    {
        Director::PlayableHandle managed;
        managed.m_Handle = handle.node;
        managed.m_Version = handle.version;
        return managed;
    }

    // The class and text a check raised; the class alone for ArgumentNullException, whose
    // text is its parameter name.
    struct Raise
    {
        std::string className;
        std::string text;
    };
    // Runs the check with null not allowed and turns what it throws into plain strings. When
    // nothing is thrown both strings are empty, which fails the comparison with the expected class
    // name.
    Raise CheckRaise(const PlayableHandle& handle)
    {
        quorax::Ref<System::Exception> e = Raised<System::Exception>([&] { PlayableHandleCheck(handle, false); });
        if (e.Get() == nullptr)
            return {};
        const std::string name = FullName(e->QuoraxGetClass());
        // The one-string constructor of ArgumentNullException takes a parameter name, so the
        // sentence is found in ParamName; get_Message would give a different text.
        if (name == "System.ArgumentNullException")
            return {name, Utf8(quorax::Cast<System::ArgumentNullException>(e)->get_ParamName())};
        return {name, Utf8(e->get_Message())};
    }
}

TEST_F(DirectorTest, TheHandleCheckRaisesForHandlesNeverMadeDeletedOrNull)
{
    PlayableGraph* graph = NewGraph();
    Playable* live = NewPlayable(*graph);
    const PlayableHandle valid = live->GetHandle();
    Playable* gone = NewPlayable(*graph);
    const PlayableHandle kept = gone->GetHandle();
    // Destroying only marks the playable. The flush on the next line is what outdates the handle;
    // without it, kept would still be valid and its case would raise nothing.
    graph->DestroyPlayable(kept);
    graph->DestroyPendingPlayables();

    EXPECT_TRUE(PlayableHandleCheck(valid, false));
    // Passes because of the second argument: the same handle with false is the last case below and
    // raises.
    EXPECT_TRUE(PlayableHandleCheck(MakeHandle(nullptr, 1), true)) << "a null node where null is allowed";

    struct Case
    {
        const char* what;
        PlayableHandle handle;
        const char* className;
        const char* text;
    };
    const Case cases[] = {
        {"version 0 without a node", MakeHandle(nullptr, 0), "System.ArgumentException", kNeverCreated},
        {"version 0 with a node", MakeHandle(valid.node, 0), "System.ArgumentException", kNeverCreated},
        {"kept past its playable", kept, "System.InvalidOperationException", kDeleted},
        {"a null node of version 1", MakeHandle(nullptr, 1), "System.ArgumentNullException", kNull},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.what);
        const Raise raised = CheckRaise(c.handle);
        EXPECT_EQ(raised.className, c.className);
        EXPECT_EQ(raised.text, c.text);
    }
}

TEST_F(DirectorTest, IsValidIsTrueUntilTheFlushAndNeverRaises)
{
    PlayableGraph* graph = NewGraph();
    Playable* p = NewPlayable(*graph);
    // Copied once and not refreshed, so the later change of IsValid comes from the node and not
    // from the handle's own fields.
    Director::PlayableHandle managed = ToManaged(p->GetHandle());
    EXPECT_TRUE(managed.IsValid());
    graph->DestroyPlayable(p->GetHandle());
    EXPECT_TRUE(managed.IsValid()) << "valid until the flush";
    graph->DestroyPendingPlayables();
    EXPECT_FALSE(managed.IsValid());

    // All fields zero: a null node with version 0, which the handle check would raise for, while
    // IsValid answers false.
    Director::PlayableHandle never = {};
    EXPECT_FALSE(never.IsValid());
    // The native null handle has version 10, not 0, so this covers a null handle that does not
    // look like a zeroed one.
    Director::PlayableHandle null = ToManaged(PlayableHandle());
    EXPECT_FALSE(null.IsValid());
}
}  // namespace directortest
