/*
 * Tallies local notifications, remote notifications and failed push registrations in three
 * separate counters; the payloads and error text passed in are ignored, and one reset call zeroes
 * all three.
 */
#include "Classes/NotificationHandoff.h"

namespace
{
    int s_Local = 0;
    int s_Remote = 0;
    int s_Failures = 0;
}

void OnLocalNotificationReceived(const host::PropertyList&)
{
    ++s_Local;
}

void OnRemoteNotificationReceived(const host::PropertyList&)
{
    ++s_Remote;
}

void OnRemoteRegistrationFailed(const char*)
{
    ++s_Failures;
}

int GetLocalNotificationHandoffCount() { return s_Local; }
int GetRemoteNotificationHandoffCount() { return s_Remote; }
int GetRemoteRegistrationFailureCount() { return s_Failures; }

void ResetNotificationHandoffs()
{
    s_Local = s_Remote = s_Failures = 0;
}
