/*
 * Keeps the fixed table pairing each feature's name with its registration function, handed out for
 * a caller to run in order, and formats the platform's log lines for standard error.
 */
#include "Tools/LocalPlatform/Features.h"

#include <stdio.h>

namespace localplatform
{
    namespace
    {
        const Feature kFeatures[] = {
            {"configuration", &RegisterConfiguration},
            {"accounts", &RegisterAccounts},
            {"session", &RegisterSession},
            {"table host", &RegisterTableHost},
            {"hall", &RegisterHall},
            {"mall", &RegisterMall},
            {"outfits", &RegisterOutfits},
            {"clubs", &RegisterClubs},
        };
    }

    void Log(const char* format, ...)
    {
        char line[1024];
        va_list args;
        va_start(args, format);
        // Writes at most 1023 characters and a terminating zero; a longer message is cut.
        vsnprintf(line, sizeof(line), format, args);
        va_end(args);
        fprintf(stderr, "local platform: %s\n", line);
    }

    const Feature* GetFeatures(int* count)
    {
        *count = (int)(sizeof(kFeatures) / sizeof(kFeatures[0]));
        return kFeatures;
    }
}
