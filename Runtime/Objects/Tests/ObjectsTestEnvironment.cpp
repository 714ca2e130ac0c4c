#include "Runtime/Objects/Tests/ObjectsTestEnvironment.h"

#include "Runtime/Core/Memory/MemoryManagerImpl.h"
#include "Runtime/Core/Objects/CachingManager.h"
#include "Runtime/Core/Startup/CommandLine.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Objects/BaseObjects/ClassList.h"
#include "Runtime/Objects/BaseObjects/ObjectModelStartup.h"
#include "Runtime/Objects/Persistence/PersistentManager.h"

MORVA_ADD_CLASS_ROW(ObjectsTestNamed, "", 900100, 130, false);
MORVA_ADD_CLASS_ROW(ObjectsTestDerived, "", 900101, 900100, false);
MORVA_ADD_CLASS_ROW(ObjectsTestOther, "", 900102, 18, false);
static_assert(ObjectsTestNamed::kClassID == 900100 && ObjectsTestDerived::kClassID == 900101 &&
              ObjectsTestOther::kClassID == 900102);

namespace
{
    bool s_Started = false;
}

void StartEngineCoreForTests(int& argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    SetupArgv(argc, argv);
    GetMemoryManager().AttachThread(1024 * 1024);
    ExecuteInitializations();
}

void ObjectsTestEnvironment::SetUp()
{
    if (s_Started)
        return;
    s_Started = true;
    StartObjectModel();
}

void ObjectsTestEnvironment::TearDown()
{
    // The read thread must be stopped before static destruction (its lock is a static).
    if (s_Started)
        CleanupPersistentManager();
    // So must the asset cache's index reader, which a test may have started and left to
    // later tests (a run of that one test alone ends while it still reads).
    DestroyCachingManager();
}
