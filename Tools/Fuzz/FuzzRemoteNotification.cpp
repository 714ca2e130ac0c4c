// Remote-notification payloads as the platform hands them (an XML property list): the
// record takes the alert, badge and sound from "aps" and every other top-level key into its
// user information, none lost and "aps" not among them.
#include <string.h>

#include "Classes/Notifications.h"
#include "Platform/Host/HostPropertyList.h"
#include "Tools/Fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char*** argv)
{
    fuzz::StartEngine(fuzz::kStartCore, (*argv)[0]);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    host::PropertyList payload;
    if (!host::ParsePropertyList(reinterpret_cast<const char*>(data), size, payload))
        return 0;
    RemoteNotificationRecord record;
    ParseRemoteNotification(payload, record);
    if (payload.GetType() != host::PropertyList::kDictionary)
        return 0;
    if (record.userInfo.Find("aps") != nullptr)
        fuzz::Fail("\"aps\" went to the user information");
    for (size_t i = 0; i < payload.GetCount(); ++i)
    {
        const char* key = payload.KeyAt(i);
        if (strcmp(key, "aps") != 0 && (record.userInfo.Find(key) == nullptr || *record.userInfo.Find(key) != payload.At(i)))
            fuzz::Fail("a top-level key of the payload is not in the user information");
    }
    return 0;
}
