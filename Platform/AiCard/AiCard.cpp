#include "Platform/AiCard/AiCard.h"

namespace
{
    constexpr int32_t kAiCardAccepted = 1;
    constexpr int32_t kAiCardNoChange = 0;
}

extern "C" __attribute__((visibility("default"))) int32_t isOK(void*) { return kAiCardAccepted; }
extern "C" __attribute__((visibility("default"))) int32_t getrecard(void*) { return kAiCardNoChange; }
