#pragma once
// [SECTION] The process's command line and the switches that concern the whole process.
// A switch is an argument equal, ignoring ASCII case, to "-" followed by its name; its
// values are the arguments after it up to the next argument that starts with "-" and has
// more characters (a lone "-" is a value). Main thread only.

#include <vector>

#include "Runtime/Core/Utilities/CoreStringFwd.h"

// Stores the arguments (entry 0 is the program path; the caller keeps them alive) and
// reads the launch switches "batchmode", "runTests"/"runEditorTests", "automated" and
// "stackTraceLogType" (None, ScriptOnly or Full, exactly so; anything else is ignored).
void SetupArgv(int argc, const char* const* argv);
int GetArgc();
const char* const* GetArgv();

bool HasCommandLineArgument(const char* name);
// The values after the first occurrence of the switch; empty when it is absent or last.
std::vector<core::string> GetValuesForCommandLineArgument(const char* name);
// The first of those values, or "".
core::string GetFirstValueForCommandLineArgument(const char* name);

bool IsBatchMode();
void SetBatchMode(bool enable);
// False when batch mode, a test run or an automated run is on.
bool IsInteractiveSession();

// The immediate-mode GUI's copy buffer, empty at start.
core::string GetSystemCopyBuffer();
void SetSystemCopyBuffer(const core::string& text);
