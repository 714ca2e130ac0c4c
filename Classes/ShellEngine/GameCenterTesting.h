#pragma once
// Test seams of the social platform: where the player's focus switch goes, and the shared
// view wrappers' reset.
#include <stdint.h>

// Null: the player's own (PlayerSetFocus).
void SetGameCenterFocusHandler(void (*handler)(int32_t focus));
void ResetGameCenterViewsForTests();
