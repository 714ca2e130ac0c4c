// SharedString: common names point into the common buffer, other texts are counted copies.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Runtime/Core/Memory/BaseAllocator.h"
#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Objects/BaseObjects/CommonStringTable.h"
#include "Runtime/Objects/BaseObjects/SharedString.h"

namespace shared_string_tests
{

// Checks who owns a string's text by watching the c_str() pointer, the reference count and the
// allocators' block counts. A text found in the common table is pointed to and reports a count of
// 0; another text lives in an allocated block whose count equals its holders. The tests lead a
// holder from empty through sharing, reassignment and assignment from its own text, and end with
// four threads copying one buffer. Counts are compared exactly, so a missed or doubled release
// shows up as a wrong number.
TEST(SharedString, StartsEmptyInTheCommonBuffer)
{
    SharedString name;
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_STREQ(name.c_str(), "");
    EXPECT_TRUE(name.IsCommonString());
    EXPECT_EQ(name.GetReferenceCount(), 0);
}

TEST(SharedString, CommonNamesPointIntoTheTableUncounted)
{
    const std::string text("Transform");  // a copy, not the buffer's own text
    SharedString name;
    name.AssignText(text.c_str(), kMemBaseObject);
    // Two const char pointers are compared by address here, so equal text in a private copy would
    // fail.
    EXPECT_EQ(name.c_str(), FindCommonString("Transform"));
    EXPECT_TRUE(name.IsCommonString());
    EXPECT_EQ(name.GetReferenceCount(), 0);

    SharedString copy(name);
    EXPECT_EQ(copy.c_str(), name.c_str());
    EXPECT_EQ(copy.GetReferenceCount(), 0);
}

TEST(SharedString, OtherTextsAreCountedCopiesInTheirLabel)
{
    // The copy is one block of the allocator behind its label, and of no other; the text
    // pointer lies inside that block, so it is checked by the allocators' counts.
    BaseAllocator* objects = GetMemoryManager().GetAllocatorForLabel(kMemBaseObject);
    BaseAllocator* general = GetMemoryManager().GetAllocatorForLabel(kMemDefault);
    ASSERT_NE(objects, nullptr);
    ASSERT_NE(general, nullptr);
    // With one allocator behind both labels, the checks that one count rises while the other
    // stands still could not both hold.
    ASSERT_NE(objects, general);
    // Only differences from these starting counts are checked, since other live blocks may already
    // be in the allocators.
    const int objectsBefore = objects->GetAllocationCount();
    const int generalBefore = general->GetAllocationCount();

    std::string text("Main Camera Rig");
    {
        SharedString name;
        name.AssignText(text.c_str(), kMemBaseObject);
        EXPECT_NE(name.c_str(), text.c_str());
        text[0] = 'X';  // the copy does not follow its source
        EXPECT_STREQ(name.c_str(), "Main Camera Rig");
        EXPECT_FALSE(name.IsCommonString());
        EXPECT_EQ(name.GetReferenceCount(), 1);
        EXPECT_EQ(objects->GetAllocationCount(), objectsBefore + 1);
        EXPECT_EQ(general->GetAllocationCount(), generalBefore);

        SharedString copy(name);
        EXPECT_EQ(objects->GetAllocationCount(), objectsBefore + 1) << "a copy shares the block";
        // The count falls from 2 to 1 and the block stays for copy, whose destructor frees it at
        // the closing brace.
        name.SetEmpty();
        EXPECT_EQ(objects->GetAllocationCount(), objectsBefore + 1) << "freed only with its last holder";
    }
    EXPECT_EQ(objects->GetAllocationCount(), objectsBefore);

    // Another label's copy goes to that label's allocator.
    {
        SharedString name;
        name.AssignText("Main Camera Rig", kMemDefault);
        EXPECT_EQ(general->GetAllocationCount(), generalBefore + 1);
        EXPECT_EQ(objects->GetAllocationCount(), objectsBefore);
    }
    EXPECT_EQ(general->GetAllocationCount(), generalBefore);
}

TEST(SharedString, AssignAndCopiesShareOneBuffer)
{
    SharedString first;
    first.AssignText("Player Ship", kMemBaseObject);
    {
        SharedString second;
        // Assign, the copy constructor and operator= each add one holder to the first one, which
        // makes 4.
        second.Assign(first);
        SharedString third(second);
        SharedString fourth;
        fourth = third;
        EXPECT_EQ(second.c_str(), first.c_str());
        EXPECT_EQ(third.c_str(), first.c_str());
        EXPECT_EQ(fourth.c_str(), first.c_str());
        EXPECT_EQ(first.GetReferenceCount(), 4);

        // Down from 4 to 3; third and fourth let go at the closing brace, which leaves 1.
        second.SetEmpty();
        EXPECT_TRUE(second.IsEmpty());
        EXPECT_EQ(first.GetReferenceCount(), 3);
    }
    EXPECT_EQ(first.GetReferenceCount(), 1);
    EXPECT_STREQ(first.c_str(), "Player Ship");

    // Assigning a holder to itself, directly or through a copy, keeps the count.
    first.Assign(first);
    SharedString& alias = first;
    // Both sides are the same object with a count of 1, so releasing the old text before taking
    // the new one would free it.
    first = alias;
    EXPECT_EQ(first.GetReferenceCount(), 1);
}

TEST(SharedString, ReassigningReleasesTheOldCopy)
{
    SharedString name;
    name.AssignText("Enemy Spawner", kMemBaseObject);
    // The second holder keeps the old buffer alive, so its text can still be checked after name
    // moves on.
    SharedString keeper(name);
    ASSERT_EQ(name.GetReferenceCount(), 2);

    // A shared buffer must not be overwritten in place, or keeper would change too.
    name.AssignText("Enemy Spawner 2", kMemBaseObject);
    EXPECT_EQ(keeper.GetReferenceCount(), 1);
    EXPECT_STREQ(keeper.c_str(), "Enemy Spawner");
    EXPECT_STREQ(name.c_str(), "Enemy Spawner 2");

    name.AssignText("GameObject", kMemBaseObject);
    EXPECT_TRUE(name.IsCommonString());
    // Null is accepted and acts as the empty text, which is a common string again.
    name.AssignText(nullptr, kMemBaseObject);
    EXPECT_TRUE(name.IsEmpty());
    EXPECT_TRUE(name.IsCommonString());
}

TEST(SharedString, SameTextKeepsTheBuffer)
{
    SharedString name;
    name.AssignText("Left Hand", kMemBaseObject);
    SharedString other(name);
    const char* buffer = name.c_str();

    const std::string same("Left Hand");
    // The same characters at another address: the texts have to be compared, not just the
    // pointers.
    name.AssignText(same.c_str(), kMemBaseObject);
    EXPECT_EQ(name.c_str(), buffer);
    name.AssignText(name.c_str(), kMemBaseObject);  // its own text
    EXPECT_EQ(name.c_str(), buffer);
    // Had name moved to a fresh copy, its count would be 1.
    EXPECT_EQ(name.GetReferenceCount(), 2);
}

TEST(SharedString, TextInsideItsOwnBufferIsCopiedBeforeRelease)
{
    SharedString name;
    name.AssignText("Prefix:Suffix", kMemBaseObject);
    // Skips the 7 characters of "Prefix:". The argument points into the block that this call gives
    // up, so the new copy must be made before the release.
    name.AssignText(name.c_str() + 7, kMemBaseObject);  // the only holder of that buffer
    EXPECT_STREQ(name.c_str(), "Suffix");
}

TEST(SharedString, HoldersOnManyThreadsCountCorrectly)
{
    SharedString source;
    source.AssignText("Shared Across Threads", kMemBaseObject);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&source] {
            // Each pass adds two holders and drops both, 80000 increments and as many decrements
            // over the four threads. A single lost update would leave a count other than 1.
            for (int i = 0; i < 10000; ++i)
            {
                SharedString copy(source);
                SharedString other;
                other.Assign(copy);
            }
        });
    // The threads use source by reference, so they must end before it is read or destroyed.
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(source.GetReferenceCount(), 1);
}

}  // namespace shared_string_tests
