#pragma once
// Our sound bank's byte layout and the IMA ADPCM block layout inside it, shared by the kit's
// reader and the bank writer (Tools/SoundBankWriter). Every number is little-endian.
//
//   offset  size            what
//   0       4               magic "MSB1"
//   4       4               count of sub-sounds (at most kBankMaxSubSounds)
//   8       32 × count      one entry per sub-sound, the words of BankEntryWord in order
//   ...                     payloads, where the entries' data offsets point (from the bank's start)
//
// Payloads by the entry's format (the same codes as the importer's compression format):
//   kBankFormatPcm16     interleaved signed 16-bit frames
//   kBankFormatVorbis    a whole Ogg Vorbis stream of the entry's channels and rate
//   kBankFormatImaAdpcm  IMA ADPCM blocks (below)
//
// An IMA ADPCM block holds kAdpcmFramesPerBlock frames: per channel a 4-byte header (the
// first sample as int16, the step index 0..88, a zero byte), then groups of 8 samples: per
// channel 4 bytes, low nibble first. The last block may be cut short by the frame count
// but is stored whole.

#include <stdint.h>

namespace soundkit
{
constexpr char kBankMagic[4] = {'M', 'S', 'B', '1'};
constexpr uint32_t kBankHeaderBytes = 8;
constexpr uint32_t kBankEntryBytes = 32;
constexpr uint32_t kBankMaxSubSounds = 4096;

enum BankEntryWord : uint32_t
{
    kBankWordFormat = 0,
    kBankWordChannels,
    kBankWordRate,
    kBankWordFrames,
    kBankWordLoopStart,
    kBankWordLoopEnd,     // inclusive; 0 with loop start 0: the whole sound
    kBankWordDataOffset,
    kBankWordDataBytes,
    kBankWordCount,
};
static_assert(kBankWordCount * 4 == kBankEntryBytes, "an entry is eight words");

enum BankFormat : uint32_t
{
    kBankFormatPcm16 = 0,
    kBankFormatVorbis = 1,
    kBankFormatImaAdpcm = 2,
};

constexpr uint32_t kAdpcmGroupsPerBlock = 32;
constexpr uint32_t kAdpcmFramesPerBlock = 1 + 8 * kAdpcmGroupsPerBlock;
constexpr uint32_t kAdpcmChannelHeaderBytes = 4;
constexpr uint32_t kAdpcmGroupBytes = 4;
constexpr uint32_t AdpcmBlockBytes(uint32_t channels)
{
    return channels * (kAdpcmChannelHeaderBytes + kAdpcmGroupsPerBlock * kAdpcmGroupBytes);
}
constexpr int kAdpcmStepCount = 89;
extern const int16_t kAdpcmStepTable[kAdpcmStepCount];
extern const int8_t kAdpcmIndexTable[16];
}  // namespace soundkit
