#pragma once
// The shell's answer about the user's preferred language, as the engine's language number
// (0 Afrikaans ... 39 Vietnamese, 40 and 41 the two Chinese scripts, 42 unknown).
//
// This machine has no application shell: the running program answers 42 unless a test
// sets a number (HostLanguageStandIn.h).

enum { kHostSystemLanguageUnknown = 42 };

int HostGetSystemLanguage();
