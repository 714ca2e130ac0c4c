/*
 * Keeps an in-memory list of the paths it was asked to start, plus a switch that makes further
 * requests answer false.
 */
#include "Platform/Host/HostProcess.h"

#include <vector>

#include "Runtime/Core/Utilities/CoreString.h"

namespace host
{
    namespace
    {
        std::vector<core::string>& Started()
        {
            static std::vector<core::string> s_Started;
            return s_Started;
        }
        bool s_Refused = false;
    }

    bool StartProcess(const char* path)
    {
        if (path == nullptr || path[0] == 0)
            return false;
        // Recorded before the switch is consulted, so refused requests appear in the list too.
        Started().push_back(path);
        return !s_Refused;
    }

    void SetProcessStartRefused(bool refused) { s_Refused = refused; }

    size_t GetStartedProcessCount() { return Started().size(); }

    // The pointer belongs to the record; a later start or reset may invalidate it.
    const char* GetStartedProcess(size_t index) { return index < Started().size() ? Started()[index].c_str() : nullptr; }

    void ResetStartedProcesses()
    {
        Started().clear();
        s_Refused = false;
    }
}
