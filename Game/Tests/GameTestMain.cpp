// The game's test executables run as the runtime's do (QuoraxTestMain.h), the thread pool's
// workers stopped before the runtime goes, as the scripting runtime's shutdown does.
#include "Platform/ClassLibrary/Threading/ThreadPool.h"
#include "Platform/Quorax/Tests/QuoraxTestMain.h"

int main(int argc, char** argv)
{
    return RunQuoraxTests(argc, argv, &System::Threading::ThreadPool::Shutdown);
}
