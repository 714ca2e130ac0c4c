// The test engine assembly's tests run as the player runs managed code (QuoraxTestMain.h).
#include "Platform/Quorax/Tests/QuoraxTestMain.h"

int main(int argc, char** argv)
{
    return RunQuoraxTests(argc, argv);
}
