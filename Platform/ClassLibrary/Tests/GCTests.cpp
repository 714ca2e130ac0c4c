// System.GC: a full collection on request, none in the never-collect mode.
#include <gtest/gtest.h>

#include "Platform/ClassLibrary/GC.h"
#include "Platform/Quorax/Tests/QuoraxTestSupport.h"

namespace gc_tests
{

namespace
{
    TEST(GCTest, CollectRunsAFullCollectionUnlessTheCollectorNeverCollects)
    {
        const int32_t before = System::GC::CollectionCount();
        System::GC::Collect();
        const int32_t after = System::GC::CollectionCount();
        if (QuoraxGetGCMode() == kQuoraxGCNoCollect)
            EXPECT_EQ(after, before);
        else
            EXPECT_GE(after, before + 1);
    }
}

}  // namespace gc_tests
