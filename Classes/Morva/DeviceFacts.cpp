/*
 * Turns the host's device profile, info dictionary and provisioning profile into plain C answers,
 * and hands a set of them to the host as function pointers. Most texts go through a CachedText
 * static, and the pointers returned point into these statics. Numbers start at a marker value that
 * means not computed yet. Some answers build on others: the generation comes from the model,
 * density and stylus support from the generation, and the unique identifier from the system
 * version and vendor identifier. Nothing here locks, so the calls belong on one thread.
 */
#include "Classes/Morva/DeviceFacts.h"

#include <stdio.h>
#include <string.h>
#include <sys/utsname.h>

#include "Classes/Morva/SystemServices.h"
#include "Platform/Host/HostDeviceFacts.h"
#include "Platform/Host/HostDeviceProfile.h"
#include "Platform/Host/HostPropertyList.h"
#include "Runtime/Core/Threads/Thread.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/HashStrings.h"

namespace
{
    // One cached text: read once, kept for the process.
    struct CachedText
    {
        // Kept apart from the text, so that an empty answer is remembered too and not read again.
        bool read = false;
        core::string text;

        template<class Read>
        const char* Get(Read read)
        {
            if (!this->read)
            {
                this->read = true;
                text = read();
            }
            // Empty turns into null, the callers' sign that the device gives no such text. The
            // pointer stays good until the text is assigned again, which ForgetDeviceFacts does.
            return text.empty() ? nullptr : text.c_str();
        }
    };

    CachedText s_Name, s_SystemName, s_SystemVersion, s_Model, s_Vendor, s_Language, s_Unique;
    core::string s_AdvertisingIdentifier;
    // -1 marks a number not computed yet, here and for the density, where 0 is a real answer.
    int32_t s_ProcessorCount = -1;
    uint32_t s_Generation = kDeviceGenerationUnknown;
    float s_ScreenDpi = -1.0f;
    int s_DistributionKind = 0;
    core::string s_BundleIdentifier, s_Version;
    bool s_ApplicationTextsRead = false;

    const host::DeviceProfile& Profile() { return host::GetDeviceProfile(); }

    // The number at the start of the part and where the next part begins.
    long long ReadPart(const char*& text)
    {
        // With "10.3" the first call returns 10 and leaves the pointer at "3"; the second returns
        // 3 and leaves it at the end. At the end of the text the result is 0 and the pointer stays
        // put, which is what lets missing parts count as 0.
        long long value = 0;
        while (*text >= '0' && *text <= '9')
        {
            // Digits stop counting once the value reaches 10^12, so it stays below 10^13 and
            // cannot overflow; the surplus digits are still stepped over.
            if (value < 1000000000000LL)
                value = value * 10 + (*text - '0');
            ++text;
        }
        // Skips whatever follows the digits: "3b2.1" gives 3 and the next part starts at "1".
        while (*text != 0 && *text != '.')
            ++text;
        if (*text == '.')
            ++text;
        return value;
    }

    // [SECTION] Generations
    // n: the decimal number after the prefix (-1 when none follows).
    typedef uint32_t (*GenerationRule)(int n);

    // A row matches the whole model text when exact is set, else its beginning. The code then
    // comes from rule when there is one, which receives the number after the matched text, and
    // from code otherwise.
    struct GenerationRow
    {
        const char* model;
        bool exact;
        uint32_t code;         // when rule is null
        GenerationRule rule;   // 0: unrecognised
    };

    // Searched from the top, and the first match wins. The comma belongs to the prefix: it keeps
    // "iPad2," from matching a text such as "iPad20,1".
    constexpr GenerationRow kGenerationRows[] = {
        {"iPhone2,1", true, 3, nullptr},
        {"iPhone3,", false, 8, nullptr},
        {"iPhone4,", false, 11, nullptr},
        {"iPhone5,", false, 0, [](int n) -> uint32_t { return n > 2 ? 17 : 13; }},
        {"iPhone6,", false, 18, nullptr},
        {"iPhone7,2", false, 21, nullptr},
        {"iPhone7,1", false, 22, nullptr},
        {"iPhone8,1", false, 25, nullptr},
        {"iPhone8,2", false, 26, nullptr},
        {"iPhone8,4", false, 29, nullptr},
        {"iPhone9,1", false, 31, nullptr},
        {"iPhone9,3", false, 31, nullptr},
        {"iPhone9,2", false, 32, nullptr},
        {"iPhone9,4", false, 32, nullptr},
        {"iPhone10,1", false, 37, nullptr},
        {"iPhone10,4", false, 37, nullptr},
        {"iPhone10,2", false, 38, nullptr},
        {"iPhone10,6", false, 38, nullptr},
        {"iPhone10,3", false, 39, nullptr},
        {"iPhone10,5", false, 39, nullptr},
        {"iPod4,1", true, 9, nullptr},
        {"iPod5,", false, 14, nullptr},
        {"iPod7,", false, 33, nullptr},
        {"iPad2,", false, 0, [](int n) -> uint32_t { return n > 4 ? 15 : 10; }},
        {"iPad3,", false, 0, [](int n) -> uint32_t { return n > 3 ? 16 : 12; }},
        {"iPad4,", false, 0, [](int n) -> uint32_t { return n >= 7 ? 23 : n >= 4 ? 20 : 19; }},
        {"iPad5,", false, 0, [](int n) -> uint32_t { return n == 1 || n == 2 ? 28 : n >= 3 ? 24 : 0; }},
        {"iPad6,", false, 0,
         [](int n) -> uint32_t {
             // 0 stands for a number the rule does not know, and the lookup then falls back to the
             // family: "iPad6,5" ends as kDeviceGenerationUnknownIPad.
             return n == 7 || n == 8 ? 27 : n == 3 || n == 4 ? 30 : n == 11 || n == 12 ? 34 : 0;
         }},
        {"iPad7,", false, 0, [](int n) -> uint32_t { return n == 1 || n == 2 ? 35 : n == 3 || n == 4 ? 36 : 0; }},
    };

    // -1 keeps a missing number apart from a real 0. Reading stops once the value reaches 100000,
    // so it has at most six digits and cannot overflow an int.
    int NumberAfter(const char* text)
    {
        if (*text < '0' || *text > '9')
            return -1;
        int value = 0;
        while (*text >= '0' && *text <= '9' && value < 100000)
            value = value * 10 + (*text++ - '0');
        return value;
    }

    // The fallback for models the table does not settle: "iPhone11,2" matches no row but is still
    // known to be an iPhone.
    uint32_t GenerationOfFamily(const char* model)
    {
        if (strncmp(model, "iPhone", 6) == 0)
            return kDeviceGenerationUnknownIPhone;
        if (strncmp(model, "iPad", 4) == 0)
            return kDeviceGenerationUnknownIPad;
        if (strncmp(model, "iPod", 4) == 0)
            return kDeviceGenerationUnknownIPod;
        return kDeviceGenerationUnknown;
    }

    // An empty text on failure, which CachedText hands on as null.
    core::string MachineName()
    {
        struct utsname info;
        if (uname(&info) != 0)
            return core::string();
        return core::string(info.machine);
    }

    // "00:1A:2B:3C:4D:5E" (any case) to the canonical upper-case text; false when it is not six bytes.
    bool CanonicalHardwareAddress(const char* text, char (&out)[18])
    {
        unsigned int bytes[6];
        char tail = 0;
        // The last %c converts when something follows the sixth byte, which makes the count 7; too
        // few bytes make it less than 6. Single digits pass as well: "0:1a:2b:3c:4d:5e" becomes
        // "00:1A:2B:3C:4D:5E".
        if (sscanf(text, "%2x:%2x:%2x:%2x:%2x:%2x%c", &bytes[0], &bytes[1], &bytes[2], &bytes[3], &bytes[4],
                   &bytes[5], &tail) != 6)
            return false;
        // Six pairs and five colons are 17 characters, which with the terminator fill the buffer
        // exactly.
        snprintf(out, sizeof(out), "%02X:%02X:%02X:%02X:%02X:%02X", bytes[0], bytes[1], bytes[2], bytes[3],
                 bytes[4], bytes[5]);
        return true;
    }

    // Fills both application texts in one go. A key that is missing leaves its text empty, so the
    // callers return "" and not null.
    void ReadApplicationTexts()
    {
        if (s_ApplicationTextsRead)
            return;
        s_ApplicationTextsRead = true;
        const host::PropertyList& info = host::GetInfoDictionary();
        if (const host::PropertyList* identifier = info.Find("CFBundleIdentifier"))
            s_BundleIdentifier = identifier->GetString();
        const host::PropertyList* version = info.Find("CFBundleShortVersionString");
        if (version == nullptr)
            version = info.Find("CFBundleVersion");
        if (version != nullptr)
            s_Version = version->GetString();
    }
}

// [SECTION] Device facts
const char* DeviceName()
{
    return s_Name.Get([] { return Profile().name; });
}

const char* DeviceSystemName()
{
    return s_SystemName.Get([] { return Profile().systemName; });
}

const char* DeviceSystemVersion()
{
    return s_SystemVersion.Get([] { return Profile().systemVersion; });
}

const char* DeviceModel()
{
    return s_Model.Get([] { return Profile().model.empty() ? MachineName() : Profile().model; });
}

const char* DeviceVendorIdentifier()
{
    return s_Vendor.Get([] { return Profile().vendorIdentifier; });
}

const char* DevicePreferredLanguage()
{
    return s_Language.Get([] { return Profile().preferredLanguage; });
}

const char* DeviceAdvertisingIdentifier()
{
    if (!Profile().adSupportFramework)
        return nullptr;
    // Read every time: the user may reset it while the application runs.
    if (s_AdvertisingIdentifier != Profile().advertisingIdentifier)
        s_AdvertisingIdentifier = Profile().advertisingIdentifier;
    // The text is assigned just when it differs, so a pointer handed out earlier stays good while
    // the identifier is unchanged. Unlike the cached texts, an empty one comes back as "" and not
    // as null.
    return s_AdvertisingIdentifier.c_str();
}

bool DeviceAdvertisingTrackingEnabled()
{
    return Profile().adSupportFramework && Profile().advertisingTrackingEnabled;
}

const char* DeviceUniqueIdentifier()
{
    return s_Unique.Get([] {
        const char* version = DeviceSystemVersion();
        // A device that gives no version takes the hardware address path as well. When the address
        // cannot be parsed or the digest is empty, control falls through to the vendor identifier.
        if (version == nullptr || CompareVersionStrings(version, "7.0") < 0)
        {
            char address[18];
            if (CanonicalHardwareAddress(Profile().en0Address.c_str(), address))
            {
                // 17 is the length of the text without its terminator, which must stay out of the
                // digest.
                core::string digest = MD5ToString(address, 17);
                if (!digest.empty())
                    return digest;
            }
        }
        const char* vendor = DeviceVendorIdentifier();
        // Without a vendor identifier this is empty, and Get turns it into null.
        return core::string(vendor != nullptr ? vendor : "");
    });
}

int32_t DeviceProcessorCount()
{
    if (s_ProcessorCount <= 0)
    {
        const int32_t profile = Profile().processorCount;
        s_ProcessorCount = profile > 0 ? profile : GetProcessorCount();
        // Keeps the result at 1 or more, so the check above does not compute it again.
        if (s_ProcessorCount < 1)
            s_ProcessorCount = 1;
    }
    return s_ProcessorCount;
}

void ForgetDeviceFacts()
{
    // A fresh CachedText drops the flag together with the text. Pointers returned earlier must not
    // be used after this call.
    for (CachedText* text : {&s_Name, &s_SystemName, &s_SystemVersion, &s_Model, &s_Vendor, &s_Language, &s_Unique})
        *text = CachedText();
    s_AdvertisingIdentifier.clear();
    s_ProcessorCount = -1;
    s_Generation = kDeviceGenerationUnknown;
    s_ScreenDpi = -1.0f;
    s_DistributionKind = 0;
    s_ApplicationTextsRead = false;
    s_BundleIdentifier.clear();
    s_Version.clear();
}

// [SECTION] Generations and densities
uint32_t DeviceGenerationForModel(const char* model)
{
    if (model == nullptr)
        return kDeviceGenerationUnknown;
    for (const GenerationRow& row : kGenerationRows)
    {
        const size_t length = strlen(row.model);
        const bool matches = row.exact ? strcmp(model, row.model) == 0 : strncmp(model, row.model, length) == 0;
        if (!matches)
            continue;
        // For "iPad4,7" the matched text is 6 characters long, so the rule gets 7 and returns 23.
        // With nothing after the comma it gets -1.
        const uint32_t code = row.rule != nullptr ? row.rule(NumberAfter(model + length)) : row.code;
        return code != 0 ? code : GenerationOfFamily(model);
    }
    return GenerationOfFamily(model);
}

float DeviceScreenDpiForGeneration(uint32_t generation)
{
    switch (generation)
    {
        case 3: case 15:
            return 163.0f;
        case 10:
            return 132.0f;
        case 12: case 16: case 19: case 24: case 27: case 30: case 34: case 35: case 36:
        case kDeviceGenerationUnknownIPad:
            return 264.0f;
        case 22: case 26: case 32:
            return 401.0f;
        case kDeviceGenerationUnknownIPhone: case kDeviceGenerationUnknownIPod:
            return 326.0f;
        default:
            // "iPhone9,3", for example, has code 31 and gets 326 here. The unknown generation, 0,
            // gets a density of 0.
            return generation >= 8 && generation <= 36 ? 326.0f : 0.0f;
    }
}

uint32_t DeviceGeneration()
{
    // An unknown model is asked again: nothing is kept for it.
    if (s_Generation == kDeviceGenerationUnknown)
        s_Generation = DeviceGenerationForModel(DeviceModel());
    return s_Generation;
}

float DeviceScreenDpi()
{
    // While the generation is unknown the density is worked out on each call, since a later call
    // may find a model.
    if (s_ScreenDpi < 0.0f || DeviceGeneration() == kDeviceGenerationUnknown)
        s_ScreenDpi = DeviceScreenDpiForGeneration(DeviceGeneration());
    return s_ScreenDpi;
}

bool DeviceSupportsStylus()
{
    const uint32_t generation = DeviceGeneration();
    // In the table above these are iPad6,7 and 6,8 (27), iPad6,3 and 6,4 (30), iPad7,1 and 7,2
    // (35), and iPad7,3 and 7,4 (36). A new code has to be added here as well to count.
    return generation == 27 || generation == 30 || generation == 35 || generation == 36;
}

// [SECTION] Application facts
int DistributionKindForProfile(const host::PropertyList* profile)
{
    if (profile == nullptr || profile->GetType() != host::PropertyList::kDictionary)
        return kDistributionStore;
    // Asked before the device list, so a profile that covers all devices is enterprise even if it
    // also lists some.
    const host::PropertyList* allDevices = profile->Find("ProvisionsAllDevices");
    if (allDevices != nullptr && allDevices->GetBoolean())
        return kDistributionEnterprise;
    const host::PropertyList* devices = profile->Find("ProvisionedDevices");
    if (devices != nullptr && devices->GetType() == host::PropertyList::kArray && devices->GetCount() > 0)
    {
        const host::PropertyList* entitlements = profile->Find("Entitlements");
        const host::PropertyList* taskAllow = entitlements != nullptr ? entitlements->Find("get-task-allow") : nullptr;
        // A missing entitlement counts as false, so a profile with listed devices is ad hoc unless
        // it allows debugging.
        return taskAllow != nullptr && taskAllow->GetBoolean() ? kDistributionDevelopment : kDistributionAdHoc;
    }
    return kDistributionStore;
}

int GetDistributionKind()
{
    // 0 is outside the enum, whose values start at 1, so it can mean not computed yet.
    if (s_DistributionKind == 0)
    {
        host::PropertyList profile;
        s_DistributionKind = DistributionKindForProfile(GetEmbeddedProvisioningProfile(profile) ? &profile : nullptr);
    }
    return s_DistributionKind;
}

const char* ApplicationBundleIdentifier()
{
    ReadApplicationTexts();
    return s_BundleIdentifier.c_str();
}

const char* ApplicationVersion()
{
    ReadApplicationTexts();
    return s_Version.c_str();
}

const char* ApplicationInstallerName()
{
    return GetDistributionKind() == kDistributionStore ? "Apple Store" : "";
}

int DeviceRootedIndicator()
{
    return 2;
}

// [SECTION] Version texts
int CompareVersionStrings(const char* a, const char* b)
{
    const char* left = a != nullptr ? a : "";
    const char* right = b != nullptr ? b : "";
    // Runs until both texts are used up, the shorter one giving zeros: "7" against "7.0.1"
    // compares 7 with 7, 0 with 0 and 0 with 1, and returns -1. ReadPart moves at least one
    // character on in a text that has not ended, so the loop ends.
    while (*left != 0 || *right != 0)
    {
        const long long l = ReadPart(left);
        const long long r = ReadPart(right);
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool IsOSVersionAtLeast(const char* version)
{
    const char* system = DeviceSystemVersion();
    // Without a system version the answer is false, whatever version is asked for.
    return system != nullptr && CompareVersionStrings(system, version) >= 0;
}

// [SECTION] The engine's seam
void InstallDeviceFactHandlers()
{
    // Zeroed first, so a handler not set below is null.
    HostDeviceFactHandlers handlers = {};
    handlers.screenDpi = &DeviceScreenDpi;
    handlers.systemName = &DeviceSystemName;
    handlers.systemVersion = &DeviceSystemVersion;
    handlers.model = &DeviceModel;
    handlers.advertisingIdentifier = &DeviceAdvertisingIdentifier;
    handlers.advertisingTrackingEnabled = &DeviceAdvertisingTrackingEnabled;
    handlers.uniqueIdentifier = &DeviceUniqueIdentifier;
    handlers.generation = [] { return (unsigned)DeviceGeneration(); };
    HostInstallDeviceFactHandlers(&handlers);
}
