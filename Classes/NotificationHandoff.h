#pragma once
// [SECTION] The hand-offs of local and remote notifications to the engine (first cut: they
// are counted, and the last payload kept, until the engine's notification store exists).

namespace host { class PropertyList; }

void OnLocalNotificationReceived(const host::PropertyList& notification);
void OnRemoteNotificationReceived(const host::PropertyList& payload);
void OnRemoteRegistrationFailed(const char* error);

int GetLocalNotificationHandoffCount();
int GetRemoteNotificationHandoffCount();
int GetRemoteRegistrationFailureCount();
void ResetNotificationHandoffs();
