/*
 * Forwards text and number preferences to a store held as function pointers, each checked for null
 * before its call, so that without a store writes do nothing and reads give an empty text or 0.
 */
#include "Runtime/Network/Connect/ConnectPreferences.h"

#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Network/Cloud/DataBlock.h"

namespace MorvaEngine
{
namespace Connect
{
    namespace
    {
        ConnectPreferenceStore s_Store = {};
    }

    void SetConnectPreferenceStore(const ConnectPreferenceStore* store)
    {
        s_Store = store != nullptr ? *store : ConnectPreferenceStore{};
    }

    core::string GetPreferenceText(const char* key)
    {
        core::string value;
        if (s_Store.getText != nullptr)
            s_Store.getText(key, value);
        return value;
    }

    void SetPreferenceText(const char* key, const char* value)
    {
        if (s_Store.setText != nullptr)
            s_Store.setText(key, value);
    }

    uint64_t GetPreferenceUInt64(const char* key)
    {
        // The temporary text lives until the full expression ends, so its c_str() pointer stays
        // valid for the whole parse.
        return CloudWebService::ReadLeadingNumber(GetPreferenceText(key).c_str());
    }

    void SetPreferenceUInt64(const char* key, uint64_t value)
    {
        SetPreferenceText(key, Format("%llu", (unsigned long long)value).c_str());
    }

    void SyncPreferences()
    {
        if (s_Store.sync != nullptr)
            s_Store.sync();
    }
}
}
