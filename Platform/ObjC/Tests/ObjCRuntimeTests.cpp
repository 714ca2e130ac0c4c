/*
 * Exercises the object runtime from the outside: reference counts, nested pools, strings, errors,
 * the class registry and blocks. Lifetime checks rely on a small object type that bumps a caller's
 * counter when destroyed, so a test can tell exactly when the last reference went. Tests that
 * create autoreleased objects open a pool first, and the registry test removes the class it added
 * because the table outlives the test.
 */
#include <gtest/gtest.h>

#include "Platform/ObjC/ObjCBlocks.h"
#include "Platform/ObjC/ObjCRuntime.h"

namespace obj_c_runtime_tests
{

namespace
{
    // The counter is borrowed, so it must outlive the object; the tests declare it before any pool
    // or reference that may destroy one.
    struct Tracked : objc::Object
    {
        explicit Tracked(int* deaths) : deaths(deaths) {}
        ~Tracked() override { ++*deaths; }
        int* deaths;
    };

    TEST(ObjCRuntimeTests, ReleaseAtZeroDestroysOnce)
    {
        int deaths = 0;
        Tracked* object = new Tracked(&deaths);
        objc::Retain(object);
        EXPECT_EQ(object->GetRetainCount(), 2);
        // The count goes from 2 to 1 here, so the destructor must not have run yet.
        object->Release();
        EXPECT_EQ(deaths, 0);
        object->Release();
        EXPECT_EQ(deaths, 1);
    }

    TEST(ObjCRuntimeTests, PoolReleasesItsObjectsWhenPopped)
    {
        // The live count is compared with this starting value rather than zero, so objects left
        // alive elsewhere in the process do not matter.
        const int live = objc::GetLiveObjectCount();
        int deaths = 0;
        Tracked* kept = nullptr;
        {
            objc::AutoreleasePool outer;
            Tracked* inOuter = objc::Autorelease(new Tracked(&deaths));
            {
                objc::AutoreleasePool inner;
                EXPECT_EQ(objc::GetAutoreleasePoolDepth(), 2);
                objc::Autorelease(new Tracked(&deaths));
                // The count is 2 after Retain: one reference belongs to the inner pool, one to the
                // test. Popping the pool leaves 1, so only the unnamed object above dies there.
                kept = objc::Retain(objc::Autorelease(new Tracked(&deaths)));
            }
            // The inner pool released its two; the retained one survives, the outer's waits.
            EXPECT_EQ(deaths, 1);
            EXPECT_EQ(inOuter->GetRetainCount(), 1);
        }
        // The outer pool adds the second death; the third comes from the test's own Release of the
        // kept object.
        EXPECT_EQ(deaths, 2);
        EXPECT_EQ(objc::GetAutoreleasePoolDepth(), 0);
        EXPECT_EQ(objc::GetPendingAutoreleaseCount(), 0);
        kept->Release();
        EXPECT_EQ(deaths, 3);
        EXPECT_EQ(objc::GetLiveObjectCount(), live);
    }

    TEST(ObjCRuntimeTests, StrongRefHoldsAndAdopts)
    {
        int deaths = 0;
        {
            objc::StrongRef<Tracked> ref;
            // Adopt takes over the reference the object was born with, so the count stays 1. The
            // copy raises it to 2, Reset lowers it to 1, and the copy's destructor ends the object
            // at scope exit.
            ref.Adopt(new Tracked(&deaths));
            objc::StrongRef<Tracked> copy(ref);
            EXPECT_EQ(ref->GetRetainCount(), 2);
            ref.Reset();
            EXPECT_EQ(deaths, 0);
        }
        EXPECT_EQ(deaths, 1);
    }

    TEST(ObjCRuntimeTests, StringsFromBytesAndUTF8)
    {
        objc::AutoreleasePool pool;
        // There is no terminating zero, and only 3 of the 4 bytes are passed, so the result shows
        // that the given length decides where the text ends.
        const char bytes[] = {'a', 'b', 'c', 'd'};
        objc::String* text = objc::NewStringWithBytes(bytes, 3, objc::kASCIIStringEncoding);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->UTF8String(), "abc");
        text->Release();
        // The last two bytes are one two-byte UTF-8 character. They fail the ASCII check, yet are
        // accepted as UTF-8, where the length of 3 counts bytes and not characters.
        const char high[] = {'a', (char)0xC3, (char)0xA9};
        EXPECT_EQ(objc::NewStringWithBytes(high, 3, objc::kASCIIStringEncoding), nullptr);
        objc::String* utf8 = objc::NewStringWithBytes(high, 3, objc::kUTF8StringEncoding);
        ASSERT_NE(utf8, nullptr);
        EXPECT_EQ(utf8->GetLength(), 3u);
        utf8->Release();
        // This string belongs to the pool and needs no Release, unlike the two made from bytes
        // above.
        EXPECT_STREQ(objc::StringWithUTF8String("main")->UTF8String(), "main");
        EXPECT_EQ(objc::StringWithUTF8String(nullptr), nullptr);
    }

    TEST(ObjCRuntimeTests, ErrorKeepsAbsentParts)
    {
        objc::AutoreleasePool pool;
        objc::Error* both = objc::MakeError("failed", "because");
        EXPECT_STREQ(both->GetLocalizedDescription(), "failed");
        EXPECT_STREQ(both->GetLocalizedFailureReason(), "because");
        // A null argument has to come back as null, not as an empty string.
        objc::Error* none = objc::MakeError(nullptr, nullptr);
        EXPECT_EQ(none->GetLocalizedDescription(), nullptr);
        EXPECT_EQ(none->GetLocalizedFailureReason(), nullptr);
    }

    TEST(ObjCRuntimeTests, ClassRegistryAnswersNullForUnknownAndTracksFlags)
    {
        EXPECT_EQ(objc::ClassNamed("NoSuchClass"), nullptr);
        // Slots not named in the initializer are null, which the registry reads as free; "usage"
        // later takes the second property slot.
        objc::ClassRecord record = {"TestDescriptor", {"width"}, {}};
        ASSERT_TRUE(objc::RegisterClass(record));
        const objc::ClassRecord* found = objc::ClassNamed("TestDescriptor");
        ASSERT_NE(found, nullptr);
        EXPECT_TRUE(found->HasProperty("width"));
        EXPECT_FALSE(found->HasProperty("usage"));
        EXPECT_TRUE(objc::SetClassProperty("TestDescriptor", "usage", true));
        EXPECT_TRUE(objc::SetClassSelector("TestDescriptor", "supportsThing:", true));
        EXPECT_TRUE(objc::ClassNamed("TestDescriptor")->HasProperty("usage"));
        EXPECT_TRUE(objc::ClassNamed("TestDescriptor")->RespondsToSelector("supportsThing:"));
        EXPECT_TRUE(objc::SetClassProperty("TestDescriptor", "usage", false));
        EXPECT_FALSE(objc::ClassNamed("TestDescriptor")->HasProperty("usage"));
        // Setting a flag never creates a class, so an unknown name answers false.
        EXPECT_FALSE(objc::SetClassProperty("NoSuchClass", "usage", true));
        objc::UnregisterClass("TestDescriptor");
        EXPECT_EQ(objc::ClassNamed("TestDescriptor"), nullptr);
    }

    TEST(ObjCRuntimeTests, BlockKeepsCapturedState)
    {
        int calls = 0;
        // The lambda captures calls by reference, so the block and its copy add to the same
        // variable: 2 + 3 = 5.
        objc::Block<void(int)> block = [&calls](int n) { calls += n; };
        objc::Block<void(int)> copy = block;
        copy(2);
        block(3);
        EXPECT_EQ(calls, 5);
    }
}

}  // namespace obj_c_runtime_tests
