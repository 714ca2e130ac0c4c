#pragma once
// [SECTION] Opening URLs with the system: the headless host records each URL it is asked to
// open (tests read the record) and answers whether an application would take it.
// Main thread.

#include <stddef.h>

namespace host
{
    // A URL must have a scheme (a letter, then letters, digits, "+", "-" or ".") followed
    // by ":", and no spaces or control characters. False (nothing recorded) otherwise.
    bool IsValidURL(const char* text);

    // Records the URL and answers true, or false when a test made the system refuse.
    bool OpenURLWithSystem(const char* url);
    void SetURLOpeningRefused(bool refused);

    size_t GetOpenedURLCount();
    const char* GetOpenedURL(size_t index);  // null out of range
    void ResetOpenedURLs();
}
