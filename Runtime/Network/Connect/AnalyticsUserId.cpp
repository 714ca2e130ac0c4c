/*
 * Resolves the user id once and then answers from the cached s_UserId. The sources are tried in
 * order: the stored preference, a legacy file, a new random id. An id from either later source is
 * written back to the preference, so the next process stops at the first step.
 */
#include "Runtime/Network/Connect/AnalyticsUserId.h"

#include <string.h>

#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Files/FileOperations.h"
#include "Runtime/Network/Connect/ConnectPreferences.h"
#include "Runtime/Network/Connect/MorvaConnectService.h"

namespace MorvaEngine
{
namespace Connect
{
    namespace
    {
        core::string s_UserId(kMemCloudService);
        const char* const kUnsetUserId = "00000000000000000000000000000000";
        const char* const kUserIdMarker = "\"userid\":\"";

        core::string UserIdOfLegacyFile(const char* persistentDataPath, const char* cloudProjectId)
        {
            const char* const kFolders[2] = {"%s/Morva/%s/Analytics/values", "%s/Morva/%s/Cloud/Analytics/values"};
            for (const char* folder : kFolders)
            {
                // The first folder whose file can be read decides. A text such as "userid":"ab12"
                // leaves start at a and end at the closing quote, giving the four characters ab12;
                // a missing marker or closing quote gives an empty id.
                core::string text;
                if (!ReadStringFromFile(text, Format(folder, persistentDataPath, cloudProjectId).c_str()))
                    continue;
                const char* start = strstr(text.c_str(), kUserIdMarker);
                if (start == nullptr)
                    return core::string();
                start += strlen(kUserIdMarker);
                const char* end = strchr(start, '"');
                return end != nullptr ? core::string(start, (size_t)(end - start)) : core::string();
            }
            return core::string();
        }
    }

    const core::string& GetAnalyticsUserId(const char* persistentDataPath, const char* cloudProjectId)
    {
        if (!s_UserId.empty())
            return s_UserId;
        s_UserId = GetPreferenceText(kCloudUserIdKey);
        if (!s_UserId.empty() && !(s_UserId == kUnsetUserId))
            return s_UserId;
        s_UserId = UserIdOfLegacyFile(persistentDataPath, cloudProjectId);
        if (!s_UserId.empty())
        {
            SetPreferenceText(kCloudUserIdKey, s_UserId.c_str());
            return s_UserId;
        }
        // A random id can't be found again, so it is flushed at once.
        s_UserId = GUIDToString(CreateGUID());
        SetPreferenceText(kCloudUserIdKey, s_UserId.c_str());
        SyncPreferences();
        return s_UserId;
    }

    void ForgetAnalyticsUserId()
    {
        s_UserId.resize(0);
    }
}
}
