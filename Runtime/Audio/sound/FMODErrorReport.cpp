#include "Runtime/Audio/sound/FMODErrorReport.h"

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/TextUtilities.h"

// ErrorString is also the log macro: the kit's function is named in parentheses.
void FMODErrorReport(const char* file, int line, const char* call, int result)
{
    const core::string message = Format("%s(%d) : Error executing %s (%s)", file, line, call, (soundkit::ErrorString)(result));
    LogMessage(message.c_str(), 0, file, line, kLogModeError);
}
