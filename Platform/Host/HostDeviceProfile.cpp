#include "Platform/Host/HostDeviceProfile.h"

#include <stdio.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Utilities/TextUtilities.h"
#include "Runtime/Objects/Serialize/RapidJson.h"

namespace host
{
    namespace
    {
        DeviceProfile& Profile()
        {
            static DeviceProfile s_Profile;
            return s_Profile;
        }

        bool ReadText(const JsonValue& object, const char* key, core::string& out, core::string& error)
        {
            const auto member = object.FindMember(key);
            if (member == object.MemberEnd())
                return true;
            if (!member->value.IsString())
            {
                error = Format("\"%s\" is not a string", key);
                return false;
            }
            out.assign(member->value.GetString(), member->value.GetStringLength());
            return true;
        }

        bool ReadFlag(const JsonValue& object, const char* key, bool& out, core::string& error)
        {
            const auto member = object.FindMember(key);
            if (member == object.MemberEnd())
                return true;
            if (!member->value.IsBool())
            {
                error = Format("\"%s\" is not true or false", key);
                return false;
            }
            out = member->value.GetBool();
            return true;
        }
    }

    const DeviceProfile& GetDeviceProfile()
    {
        return Profile();
    }

    void SetDeviceProfile(const DeviceProfile& profile)
    {
        Profile() = profile;
    }

    void ResetDeviceProfile()
    {
        Profile() = DeviceProfile();
    }

    bool SetDeviceProfileFromJson(const char* json, core::string* error)
    {
        core::string reason;
        DeviceProfile profile;
        bool ok = false;
        JsonDocument document;
        if (json == nullptr || document.Parse(json).HasParseError() || !document.IsObject())
        {
            reason = "not a JSON object";
        }
        else
        {
            ok = ReadText(document, "systemName", profile.systemName, reason) &&
                 ReadText(document, "systemVersion", profile.systemVersion, reason) &&
                 ReadText(document, "model", profile.model, reason) && ReadText(document, "name", profile.name, reason) &&
                 ReadText(document, "preferredLanguage", profile.preferredLanguage, reason) &&
                 ReadText(document, "vendorIdentifier", profile.vendorIdentifier, reason) &&
                 ReadText(document, "advertisingIdentifier", profile.advertisingIdentifier, reason) &&
                 ReadText(document, "en0Address", profile.en0Address, reason) &&
                 ReadFlag(document, "metalFramework", profile.metalFramework, reason) &&
                 ReadFlag(document, "advertisingTrackingEnabled", profile.advertisingTrackingEnabled, reason) &&
                 ReadFlag(document, "adSupportFramework", profile.adSupportFramework, reason) &&
                 ReadFlag(document, "forceTouch", profile.forceTouch, reason);
            struct Count
            {
                const char* key;
                int32_t* value;
            };
            struct Measure
            {
                const char* key;
                double* value;
            };
            const Measure measures[] = {{"screenWidth", &profile.screenWidth},
                                        {"screenHeight", &profile.screenHeight},
                                        {"screenScale", &profile.screenScale}};
            for (const Measure& entry : measures)
            {
                if (!ok || !document.HasMember(entry.key))
                    continue;
                const JsonValue& measure = document[entry.key];
                // Above 0 and within what a screen can be (the pixel count stays an int).
                if (!measure.IsNumber() || !(measure.GetDouble() > 0.0) || measure.GetDouble() > 65536.0)
                {
                    reason = core::string("\"") + entry.key + "\" is not a size above 0";
                    ok = false;
                }
                else
                    *entry.value = measure.GetDouble();
            }
            const Count counts[] = {{"processorCount", &profile.processorCount}, {"memorySizeMB", &profile.memorySizeMB}};
            for (const Count& entry : counts)
            {
                if (!ok || !document.HasMember(entry.key))
                    continue;
                const JsonValue& count = document[entry.key];
                if (!count.IsInt() || count.GetInt() < 0)
                {
                    reason = core::string("\"") + entry.key + "\" is not a count";
                    ok = false;
                }
                else
                    *entry.value = count.GetInt();
            }
        }
        if (ok)
            Profile() = profile;
        if (error != nullptr)
            *error = ok ? core::string() : reason;
        return ok;
    }

    bool LoadDeviceProfileFile(const char* path, core::string* error)
    {
        FILE* file = path != nullptr ? fopen(path, "rb") : nullptr;
        if (file == nullptr)
        {
            if (error != nullptr)
                *error = "cannot open the file";
            return false;
        }
        core::string text;
        char buffer[4096];
        size_t read;
        while ((read = fread(buffer, 1, sizeof(buffer), file)) > 0)
            text.append(buffer, read);
        fclose(file);
        return SetDeviceProfileFromJson(text.c_str(), error);
    }
}
