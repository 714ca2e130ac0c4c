#pragma once
// The scripting bridge as the player has it after its start, for test executables that run
// with the managed runtime (RunQuoraxTests): every internal call registered, the bridge's
// hooks filled and the scripting manager made; added after ObjectsTestEnvironment.

#include <gtest/gtest.h>

#include "Runtime/Scripting/ScriptingRuntime.h"

class ScriptingTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        RegisterAllInternalCalls();
        FillScriptingHooks();
        InitializeScriptingManager();
    }
    void TearDown() override
    {
        CleanupScriptingManager();
        ClearScriptingHooks();
    }
};
