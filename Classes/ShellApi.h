#pragma once
// [SECTION] The application shell's functions that the game calls directly (C linkage,
// texts in UTF-8). The game also ends the process through HostRequestQuit
// (Platform/Host/HostShell.h). Main thread.

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

// Posts name in the default notification centre with the application delegate as sender
// and userInfo (a host::PropertyList, or null) as user information.
void HostPostAppNotification(const char* name, const void* userInfo);
// The controller's root view controller and main view (opaque; null before launch).
void* HostGetRootViewController();
void* HostGetMainView();
// The main view's content orientation: 1 portrait, 2 upside down, 3 landscape right,
// 4 landscape left, 0 none.
int32_t HostGetContentOrientation();

#ifdef __cplusplus
}
#endif
