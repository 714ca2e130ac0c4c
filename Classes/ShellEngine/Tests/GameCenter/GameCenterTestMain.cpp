// The social platform's tests run with the engine core, the managed runtime (in the
// collector mode CTest asks for), the object model, the bridge's hooks and every internal
// call registered, so that the managed GameCenterPlatform and GcLeaderboard reach the
// shell's social platform through their bindings.
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

namespace
{
    class GameCenterTestEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            RegisterAllInternalCalls();
            FillScriptingHooks();
            InitializeScriptingManager();
            // The scripting manager's start-up loads "MorvaEngine.dll" and builds the class table.
            m_Manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(::TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
            m_Manager->AwakeAfterLoad(3);
        }
        void TearDown() override
        {
            DeleteObjectInternal(m_Manager);
            SetGameManager(kManagedManagerSlot, nullptr);
            CleanupScriptingManager();
            ClearScriptingHooks();
        }

    private:
        ManagedManager* m_Manager = nullptr;
    };
}

int main(int argc, char** argv)
{
    ::testing::AddGlobalTestEnvironment(new ObjectsTestEnvironment);
    ::testing::AddGlobalTestEnvironment(new GameCenterTestEnvironment);
    return RunQuoraxTests(argc, argv);
}
