// The playable node: its values at creation, its handle, and the connection rules with their
// messages.
#include <gtest/gtest.h>

#include "Runtime/Animation/Tests/DirectorTestSupport.h"

using namespace directortest;

TEST_F(DirectorTest, ANewPlayableHasNoInputsOneFreeOutputAndItsStartValues)
{
    PlayableGraph* graph = NewGraph();
    Playable* p = NewPlayable(*graph);
    EXPECT_EQ(p->GetInputCount(), 0);
    ASSERT_EQ(p->GetOutputCount(), 1);
    EXPECT_EQ(p->GetOutput(0).weight, 0.0f);
    EXPECT_EQ(p->GetOutput(0).peer, nullptr);
    EXPECT_EQ(p->GetTime(), 0.0);
    EXPECT_EQ(p->GetDuration(), 1.7976931348623157e308);
    EXPECT_EQ(p->GetSpeed(), 1.0);
    EXPECT_EQ(p->GetPlayState(), kPlayStatePlaying);
    EXPECT_EQ(p->GetWrapMode(), kPlayableWrapNone);
    EXPECT_EQ(p->GetFlags(), kPlayableConnectionsChanged | kPlayableTraverseInputs);
    EXPECT_EQ(p->GetLastEffectivePlayState(), -1);
    EXPECT_EQ(p->GetPortStorageClass(), 0);
    EXPECT_EQ(p->GetGraph(), graph);
    EXPECT_EQ(graph->GetPlayableCount(), 1);
}
