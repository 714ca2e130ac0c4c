#pragma once
// [SECTION] The game connection's fixed values, shared by the client and the loopback test
// server. Plain C++: no managed types, no engine headers.
//
// A text frame: 8 lower-case hex digits of the header JSON's length and 8 of the body's
// (both in UTF-16 units), the header JSON, the body, and the 32-digit upper-case MD5 of
// header + body (+ the salt from protocol version 2 on). On the wire it is Base64 text,
// followed by kTerminator in text mode, or the payload of a binary frame:
//
//   offset 0  version (1)        1 byte
//          1  compressed         1 byte, non-zero: the payload is gzip
//          2  encrypted          1 byte, non-zero: the payload is AES-CBC (PKCS#7, kAesIV)
//          3  payload length     4 bytes, big-endian, > 0
//          7  sequence           4 bytes, big-endian, >= 0
//         11  request flag       1 byte
//         12  reserved           4 bytes, zero
//         16  payload

#include <stdint.h>

namespace wire
{
    inline constexpr char kTerminator[] = "\r\n";
    inline constexpr int32_t kTerminatorLength = 2;

    // The header's JSON member names, in field order.
    inline constexpr char kMemberMsgId[] = "MsgId";
    inline constexpr char kMemberUserId[] = "UserId";
    inline constexpr char kMemberVersion[] = "Version";
    inline constexpr char kMemberArgs[] = "Args";
    inline constexpr char kMemberTexts[] = "Texts";
    inline constexpr char kMemberSession[] = "Session";
    inline constexpr char kMemberFlag[] = "Flag";

    inline constexpr int32_t kProtocolVersion = 9;
    inline constexpr int32_t kSaltFromVersion = 2;  // headers of this version and above salt their checksum
    inline constexpr int32_t kLengthDigits = 8;
    inline constexpr int32_t kChecksumDigits = 32;

    inline constexpr int32_t kFrameHeaderBytes = 16;
    inline constexpr int32_t kFrameVersion = 1;
    inline constexpr int32_t kCompressAbove = 1024;  // payloads longer than this are gzip-compressed
    inline constexpr uint8_t kAesIV[16] = { 0x4f, 0x72, 0x6c, 0x61, 0x76, 0x6f, 0x2d, 0x77,
                                            0x69, 0x72, 0x65, 0x2d, 0x69, 0x76, 0x30, 0x31 };

    // The salt both sides use unless configured otherwise (client: WireSettings; test
    // server: --salt). A secret: never logged.
    inline constexpr char kDefaultSalt[] = "orlavo.frame.salt.v9";

    // Caps on what the receiver accepts.
    inline constexpr int32_t kMaxFramePayload = 16 * 1024 * 1024;   // a binary frame's payload length
    inline constexpr int32_t kMaxTextFrameBytes = 16 * 1024 * 1024;  // text mode: bytes without a terminator
    inline constexpr int32_t kMaxInflatedBytes = 64 * 1024 * 1024;   // a compressed payload, inflated
    inline constexpr int32_t kConnectTimeoutMilliseconds = 10000;

    // Fixed message ids.
    inline constexpr int32_t kHeartbeatId = 30006;
    inline constexpr int32_t kSessionStartId = 30001;
    inline constexpr int32_t kSessionCheckId = 30007;
    inline constexpr int32_t kRoomEntryId = 2;
    inline constexpr int32_t kGameIdFactor = 10000;  // message id = game id * 10000 + code
    inline constexpr int32_t kEnterGameCode = 5000;
    inline constexpr int32_t kTableEntryReplyCode = 5002;

    // User ids in request bodies: the six low decimal digits, four bits each, lowest first,
    // in the low 24 bits; a tag drawn from [0, kUserIdTagCount) in the top byte; the tag's
    // mask flips bits of the packed digits. Tags 0-15 with no flipped bits until the server
    // settles the rule; the server decodes with the same two.
    inline constexpr int32_t kUserIdTagCount = 16;
    inline constexpr uint32_t UserIdTagMask(int32_t /*tag*/) { return 0; }
}
