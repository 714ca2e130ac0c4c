#pragma once
// Writers of the sound data the kit opens: our sound bank (layout in
// Platform/SoundKit/SoundBankLayout.h), RIFF WAVE files, Ogg Vorbis (libvorbisenc) and IMA
// ADPCM blocks. For tests, fuzz seeds and the data-folder builder.
//
// Compression-format codes: the importer's choice recorded in an audio clip's
// m_CompressionFormat, and the format word of a bank entry.
//   0  PCM (PCM16 in a bank)
//   1  Vorbis
//   2  IMA ADPCM
// Code 7 (a codec whose encoder delay the sound layer skips with loop points from 2112)
// and the hardware codes 4, 5 and 8 are never produced: this system decodes in software.

#include <stdint.h>

#include <vector>

#include "Platform/SoundKit/SoundBankLayout.h"
#include "Platform/SoundKit/SoundKit.h"

namespace soundbank
{
enum CompressionFormat : int
{
    kCompressionPcm = 0,
    kCompressionVorbis = 1,
    kCompressionImaAdpcm = 2,
};

// A RIFF WAVE file of frames × channels samples. samples holds the kit's layout of the
// format: PCM8 as signed bytes (written unsigned, as the format wants), PCM16, PCM24 as
// three bytes least significant first, PCM32, or float. extensible writes the extensible
// format chunk (format tag 0xFFFE and the sub-format GUID) instead of the plain one.
std::vector<uint8_t> WriteWav(const void* samples, uint32_t frames, int channels, int rate, soundkit::SoundFormat format,
                              bool extensible = false);

// A whole Ogg Vorbis stream of interleaved float samples (-1..1) at a quality of -0.1..1.
// Empty when the encoder refuses the shape.
std::vector<uint8_t> EncodeVorbis(const float* samples, uint32_t frames, int channels, int rate, float quality = 0.4f);

// IMA ADPCM blocks of interleaved PCM16 frames (the bank's block layout).
std::vector<uint8_t> EncodeImaAdpcm(const int16_t* samples, uint32_t frames, int channels);

struct BankEntry
{
    soundkit::BankFormat format = soundkit::kBankFormatPcm16;
    uint32_t channels = 1;
    uint32_t rate = 48000;
    uint32_t frames = 0;
    uint32_t loopStart = 0;
    uint32_t loopEnd = 0;  // inclusive; 0 with loopStart 0 loops the whole sound
    std::vector<uint8_t> payload;
};
BankEntry PcmEntry(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate);
BankEntry VorbisEntry(const float* samples, uint32_t frames, uint32_t channels, uint32_t rate, float quality = 0.4f);
BankEntry AdpcmEntry(const int16_t* samples, uint32_t frames, uint32_t channels, uint32_t rate);

// The bank: header, entries, then the payloads in order.
std::vector<uint8_t> WriteBank(const std::vector<BankEntry>& entries);
}  // namespace soundbank
