#pragma once
// [SECTION] The analytics user id: 32 hexadecimal digits naming the installation, kept in the
// preference "morva.cloud_userid". On first use it is taken from the preference (unless it
// is the 32 zeros of an unset id), else from a legacy analytics "values" file
// (<persistent>/Morva/<cloud project id>/Analytics, then .../Cloud/Analytics: the text after
// "\"userid\":\"" up to the next quote), else made from 16 random bytes (GUIDToString) and
// the preferences flushed. Cached for the process. Main thread.

#include "Runtime/Core/Utilities/CoreString.h"

namespace MorvaEngine
{
namespace Connect
{
    const core::string& GetAnalyticsUserId(const char* persistentDataPath, const char* cloudProjectId);
    // Forgets the cached id (tests; a preferences delete-all keeps the id through the reset hook).
    void ForgetAnalyticsUserId();
}
}
