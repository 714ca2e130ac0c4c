// The kit's few lines for the engine's log (a device that did not open or that failed). A
// file of its own outside the batches: the log header's message macros would clash with
// the kit's own ErrorString.
#include "Platform/SoundKit/SoundKitInternal.h"
#include "Runtime/Core/Logging/LogAssert.h"

namespace soundkit
{
namespace detail
{
void KitLog(const char* line, bool warning)
{
    LogMessage(line, 0, "", 0, warning ? kLogModeScriptingWarning : kLogModeLog);
}
}  // namespace detail
}  // namespace soundkit
