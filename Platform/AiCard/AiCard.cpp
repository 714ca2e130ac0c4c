/*
 * Answers the library's two C calls by unpacking the caller's buffer into a Record, asking the
 * shared move rules, and, for a move, packing the updated Record back over the same buffer.
 */
#include "Platform/AiCard/AiCard.h"

#include <string.h>

#include "Tools/LocalPlatform/Games/AiCard/AiCardMoves.h"
#include "Tools/LocalPlatform/Games/AiCard/AiCardRecord.h"

namespace
{
    constexpr int32_t kAiCardYes = 1;
    constexpr int32_t kAiCardNo = 0;
}

extern "C" __attribute__((visibility("default"))) int32_t isOK(void* record)
{
    aicardhost::Record read;
    if (!aicardhost::Read(static_cast<const uint8_t*>(record), aicardhost::kRecordBytes, &read))
        return kAiCardNo;
    return aicardhost::JudgePlay(read) != aicardhost::kNoHand ? kAiCardYes : kAiCardNo;
}

extern "C" __attribute__((visibility("default"))) int32_t getrecard(void* record)
{
    aicardhost::Record read;
    if (!aicardhost::Read(static_cast<const uint8_t*>(record), aicardhost::kRecordBytes, &read) || !aicardhost::WriteBotMove(read))
        return kAiCardNo;
    // Pack's size decides how much is copied, so the caller's buffer must hold that many bytes.
    const std::vector<uint8_t> bytes = aicardhost::Pack(read);
    memcpy(record, bytes.data(), bytes.size());
    return kAiCardYes;
}
