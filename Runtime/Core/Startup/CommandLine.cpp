/*
 * Keeps a pointer to the process's arguments and answers each switch lookup by scanning them
 * again. SetupArgv must run first, as until then every lookup finds nothing. It stores the array
 * before reading the launch switches, because those reads go through the same lookups. The copy
 * buffer is separate state that the arguments do not affect.
 */
#include "Runtime/Core/Startup/CommandLine.h"

#include <string.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"
#include "Runtime/Core/Utilities/CoreString.h"

namespace
{
    int s_Argc = 0;
    const char* const* s_Argv = nullptr;
    bool s_BatchMode = false;
    bool s_Testing = false;
    bool s_Automated = false;

    // Made when first written, freed by the registrar's clean-up at shut-down.
    constinit RegisteredStatic<core::string> s_CopyBuffer(kMemString, 16, "SystemCopyBuffer", "Core");
    RegisteredStaticRegistrar s_CopyBufferRegistrar(s_CopyBuffer, kRegisteredStaticCreateOnFirstUse);

    // Changes only A to Z, whatever the locale; other bytes pass through as they are.
    char ToLowerASCII(char c) { return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c; }

    bool EqualsIgnoringASCIICase(const char* a, const char* b)
    {
        for (; *a != 0 && *b != 0; ++a, ++b)
        {
            if (ToLowerASCII(*a) != ToLowerASCII(*b))
                return false;
        }
        // The loop ends at the shorter text's terminator, so this is true only when both ended:
        // "batch" does not match "batchmode".
        return *a == *b;
    }

    bool IsSwitch(const char* argument, const char* name)
    {
        return argument != nullptr && name != nullptr && argument[0] == '-' && EqualsIgnoringASCIICase(argument + 1, name);
    }

    // Null counts as a switch so that collecting values stops before reading it. A negative number
    // such as "-5" counts as one too and ends the list.
    bool LooksLikeSwitch(const char* argument) { return argument == nullptr || (argument[0] == '-' && argument[1] != 0); }

    // The index of the first argument after the switch, or -1 when the switch is absent.
    int FindValuesStart(const char* name)
    {
        for (int i = 0; i < s_Argc; ++i)
        {
            if (IsSwitch(s_Argv[i], name))
                return i + 1;
        }
        return -1;
    }
}

void SetupArgv(int argc, const char* const* argv)
{
    // A null array or a negative count is stored as zero arguments, so the scans never index
    // s_Argv.
    s_Argc = argv != nullptr && argc > 0 ? argc : 0;
    s_Argv = argv;

    s_BatchMode = HasCommandLineArgument("batchmode");
    s_Testing = HasCommandLineArgument("runTests") || HasCommandLineArgument("runEditorTests");
    s_Automated = HasCommandLineArgument("automated");

    const core::string stackTraceLogType = GetFirstValueForCommandLineArgument("stackTraceLogType");
    if (stackTraceLogType == "None")
        SetAllStackTraceLogTypes(kStackTraceNone);
    else if (stackTraceLogType == "ScriptOnly")
        SetAllStackTraceLogTypes(kStackTraceScriptOnly);
    else if (stackTraceLogType == "Full")
        SetAllStackTraceLogTypes(kStackTraceFull);
}

int GetArgc()
{
    return s_Argc;
}

const char* const* GetArgv()
{
    return s_Argv;
}

bool HasCommandLineArgument(const char* name)
{
    return FindValuesStart(name) >= 0;
}

std::vector<core::string> GetValuesForCommandLineArgument(const char* name)
{
    std::vector<core::string> values;
    const int start = FindValuesStart(name);
    if (start < 0)
        return values;
    // For "app -x a - b -y", asking for "x" starts at index 2, collects "a", "-" and "b", and
    // stops at "-y".
    for (int i = start; i < s_Argc && !LooksLikeSwitch(s_Argv[i]); ++i)
        values.emplace_back(s_Argv[i]);
    return values;
}

core::string GetFirstValueForCommandLineArgument(const char* name)
{
    const int start = FindValuesStart(name);
    // A switch in last place gives a start equal to s_Argc, so the range test must come before the
    // element is read.
    if (start < 0 || start >= s_Argc || LooksLikeSwitch(s_Argv[start]))
        return core::string();
    return core::string(s_Argv[start]);
}

bool IsBatchMode()
{
    return s_BatchMode;
}

void SetBatchMode(bool enable)
{
    s_BatchMode = enable;
}

bool IsInteractiveSession()
{
    return !s_BatchMode && !s_Automated && !s_Testing;
}

core::string GetSystemCopyBuffer()
{
    // Looks without creating, so a read before the first write answers "" and leaves the buffer
    // unmade.
    const core::string* buffer = s_CopyBuffer.GetIfExists();
    return buffer != nullptr ? *buffer : core::string();
}

void SetSystemCopyBuffer(const core::string& text)
{
    *s_CopyBuffer.Get() = text;
}
