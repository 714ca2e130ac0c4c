// The web-request tests run as the player has the system after its start: the engine core,
// the managed runtime (in the collector mode CTest asks for) with the managed API's image,
// the object model, the scripting bridge with every internal call registered and the scripting
// manager over "MorvaEngine.dll" (redirects call its WebRequestUtils), the job system
// (the steps run on its background worker), the web-request module started and the shell's
// web functions installed.
#include "Classes/ShellEngine/ShellWebRequests.h"
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Jobs/Jobs.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Network/NetworkModule.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

namespace network_test_main
{
    class NetworkTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            m_Manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
            m_Manager->AwakeAfterLoad(kManagerStartMode);
            InitializeJobSystem();
            NetworkModuleStart();
            InstallShellWebInterface();
        }
        void TearDown() override
        {
            UninstallShellWebInterface();
            NetworkModuleStop();
            ShutdownJobSystem();
            DeleteObjectInternal(m_Manager);
            SetGameManager(kManagedManagerSlot, nullptr);
        }

    private:
        static constexpr int kManagerStartMode = 3;  // as loaded with the global managers
        ManagedManager* m_Manager = nullptr;
    };
}

int main(int argc, char** argv)
{
    Thread::SetMainThreadID(Thread::GetCurrentThreadID());
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new ScriptingTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new network_test_main::NetworkTestEnvironment);
    return RunQuoraxTests(argc, argv);
}
