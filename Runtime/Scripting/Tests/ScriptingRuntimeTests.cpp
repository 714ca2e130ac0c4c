// The runtime start: internal calls registered first, the managed folder and its metadata
// file checked before the runtime runs.
#include <gtest/gtest.h>

#include "Platform/Quorax/QuoraxApi.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Scripting/ScriptingRuntime.h"

#include <stdlib.h>
#include <unistd.h>

namespace
{
    core::string MakeTempFolder()
    {
        char pattern[] = "/tmp/morva-scripting-XXXXXX";
        const char* made = mkdtemp(pattern);
        return made != nullptr ? core::string(made) : core::string();
    }

    typedef int32_t (*OffsetFunction)();
    typedef bool (*PlayingFunction)();
}

TEST(ScriptingRuntime, RegistersTheEngineInternalCalls)
{
    RegisterAllInternalCalls();
    OffsetFunction offset = reinterpret_cast<OffsetFunction>(
        QuoraxLookupInternalCall("MorvaEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject"));
    ASSERT_NE(nullptr, offset);
    EXPECT_EQ(8, offset());
    PlayingFunction playing = reinterpret_cast<PlayingFunction>(QuoraxLookupInternalCall("MorvaEngine.Application::get_isPlaying"));
    ASSERT_NE(nullptr, playing);
    EXPECT_TRUE(playing());
}

// The order matters: a start that fails still leaves every internal call registered, and
// the runtime is not running afterwards.
TEST(ScriptingRuntime, FailsWithoutTheManagedFolderOrItsMetadata)
{
    ASSERT_FALSE(IsScriptingRuntimeReady());
    EXPECT_FALSE(StartScriptingRuntime("/nonexistent/Managed"));
    EXPECT_FALSE(IsScriptingRuntimeReady());
    EXPECT_NE(nullptr, QuoraxLookupInternalCall("MorvaEngine.Application::get_isPlaying"));

    const core::string empty = MakeTempFolder();
    ASSERT_FALSE(empty.empty());
    EXPECT_FALSE(StartScriptingRuntime(empty.c_str()));  // no metadata file
    EXPECT_FALSE(IsScriptingRuntimeReady());
    rmdir(empty.c_str());
}

TEST(ScriptingRuntime, StartsOnAWrittenMetadataFileAndShutsDown)
{
    const core::string folder = MakeTempFolder();
    ASSERT_FALSE(folder.empty());
    ASSERT_TRUE(QuoraxWriteMetadataFile(Format("%s/%s", folder.c_str(), kQuoraxMetadataFileName).c_str()));
    ASSERT_TRUE(StartScriptingRuntime(folder.c_str()));
    EXPECT_TRUE(IsScriptingRuntimeReady());
    CollectScriptingGarbage();
    ShutdownScriptingRuntime();
    EXPECT_FALSE(IsScriptingRuntimeReady());
    ShutdownScriptingRuntime();  // a second stop does nothing
}
