// The managed UI's tests run as the runtime's do (QuoraxTestMain.h).
#include "Platform/Quorax/Tests/QuoraxTestMain.h"

int main(int argc, char** argv)
{
    return RunQuoraxTests(argc, argv);
}
