// The managed runtime's tests run as the player runs them (QuoraxTestMain.h).
#include "Platform/Quorax/Tests/QuoraxTestMain.h"

int main(int argc, char** argv)
{
    return RunQuoraxTests(argc, argv);
}
