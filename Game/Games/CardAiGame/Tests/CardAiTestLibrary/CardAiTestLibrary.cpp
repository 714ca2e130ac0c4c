// A card-AI library for the tests, built as libaicard.so in a directory of its own: each
// entry keeps a copy of the record it received and counts its calls, writes marker bytes
// (header offset 0, the text at 312, the card list's count at 524, its first entry at 528,
// the last card's last byte before its padding) and answers 7. Built without getrecard (CARD_AI_TEST_NO_GETRECARD) it is
// the library that lacks that entry.
#include <stdint.h>
#include <string.h>

namespace
{
    constexpr int32_t kCardAiTestRecordSize = 1608;
    constexpr int32_t kCardAiTestResult = 7;
    uint8_t s_Received[kCardAiTestRecordSize];
    int32_t s_Calls;

    int32_t MarkRecord(void* record)
    {
        uint8_t* bytes = static_cast<uint8_t*>(record);
        memcpy(s_Received, bytes, sizeof s_Received);
        ++s_Calls;
        const int32_t header = 0x01020304, count = 54;
        memcpy(bytes, &header, sizeof header);
        memcpy(bytes + 312, "marked", 7);
        memcpy(bytes + 524, &count, sizeof count);
        bytes[528] = 0xA5;
        bytes[kCardAiTestRecordSize - 3] = 0x5A;
        return kCardAiTestResult;
    }
}

#define CARD_AI_TEST_EXPORT extern "C" __attribute__((visibility("default")))
CARD_AI_TEST_EXPORT int32_t isOK(void* record) { return MarkRecord(record); }
#ifndef CARD_AI_TEST_NO_GETRECARD
CARD_AI_TEST_EXPORT int32_t getrecard(void* record) { return MarkRecord(record); }
#endif
CARD_AI_TEST_EXPORT int32_t CardAiTestCalls() { return s_Calls; }
CARD_AI_TEST_EXPORT const uint8_t* CardAiTestReceived() { return s_Received; }
#undef CARD_AI_TEST_EXPORT
