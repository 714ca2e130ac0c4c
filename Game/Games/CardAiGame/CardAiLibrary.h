#pragma once
// [SECTION] CardAiLibrary: the card-AI game's calls of the card-AI library "aicard"
// (Platform/AiCard): "isOK" and "getrecard", each with the caller's CardAiRecord by
// reference, and the static forwarder to "getrecard"; the table view declares them as its
// own (AiCardGameView.isOK, getrecard, GetRecard). Each call:
// resolves the entry (first call only; a missing library or entry raises
// EntryPointNotFoundException "Unable to find method for p/invoke: '<entry>'" and changes
// nothing), clears a 1608-byte buffer, converts the record into it (a short array raises
// the length ArgumentException: the library is not called and the record is unchanged),
// calls the entry with the buffer's address, converts the buffer into a fresh record
// copied over the caller's (every array then at its declared length), releases the layout
// on every path and returns the entry's result unchanged. Nothing in the game calls them
// yet. Main thread only.

#include "Game/Common/Records/CardAiRecords.h"

namespace game
{
    class CardAiLibrary final : public System::Object
    {
        QUORAX_CLASS(CardAiLibrary, "", "CardAiLibrary", System::Object)

    public:
        static int32_t IsOk(CardAiRecord& record);
        static int32_t GetRecard(CardAiRecord& record);
        static int32_t ForwardGetRecard(CardAiRecord& record);  // the static forwarder
    };
}
