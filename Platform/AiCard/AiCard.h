#pragma once
// [SECTION] The card-AI library "aicard" (libaicard.so). Both entries take the address of one
// packed 1608-byte AI card record and return an integer; the rules are the table host's own
// (Tools/LocalPlatform/Games/AiCard/AiCardMoves.h), built into the library from the same
// sources, so what it answers is what the host takes.
//   - isOK: 1 when the record's `play` is legal for `play.seat` against `lead` and the card
//     table, else 0; the record is left as it is.
//   - getrecard: writes the move of `turnSeat` (a bid, a choice or a play) into the record's
//     action fields and returns 1; 0, with the record unchanged, when it has no move to make
//     (a phase without one, no seat to act). A record it writes is packed again whole: its
//     padding comes back zero.
// The host opens it by name (AiCardLibrary.h); the client's runtime would too (QuoraxPInvoke.h),
// though nothing in the client calls it. It is built beside the programs.

#include <stdint.h>

extern "C"
{
    int32_t isOK(void* record);
    int32_t getrecard(void* record);
}
