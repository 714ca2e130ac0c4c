// The audio tests run as the player has the system after its start: the engine core, the
// managed runtime (in the collector mode CTest asks for) with the managed API's image, the
// object model (clips are engine objects) and the scripting bridge with the scripting
// manager over "MorvaEngine.dll" (script clips call their managed readers).
#include "Platform/Quorax/Tests/QuoraxTestMain.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Objects/BaseObjects/Object.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"
#include "Runtime/Scripting/ManagedManager.h"
#include "Runtime/Scripting/Tests/ScriptingTestEnvironment.h"

namespace audio_test_main
{
    class AudioScriptingEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override
        {
            m_Manager = static_cast<ManagedManager*>(
                Object::CreateInstanceOfType(TypeOf<ManagedManager>(), kInstanceIDNone, kMemBaseObject, kCreateObjectDefault));
            m_Manager->GetAssemblyNames().push_back(core::string("MorvaEngine.dll"));
            // The script filters' test scripts.
            m_Manager->GetAssemblyNames().push_back(core::string("Game.dll"));
            m_Manager->AwakeAfterLoad(kManagerStartMode);
        }
        void TearDown() override
        {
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
    ::testing::AddGlobalTestEnvironment(new audio_test_main::AudioScriptingEnvironment);
    return RunQuoraxTests(argc, argv);
}
