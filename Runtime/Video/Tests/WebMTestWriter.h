#pragma once
// Test media written at test time: VP8 video (libvpx's encoder, optionally with a second
// stream in the block additions for alpha), Vorbis audio (libvorbis' encoder) and a WebM
// container of our own writer (EBML header, segment info, tracks, clusters of simple blocks
// or block groups, Xiph-laced blocks, cues). Also a reference Vorbis decoder of the packets
// written, so tests compare the media's PCM with libvorbis' own.

#include <stdint.h>

#include <string>
#include <vector>

namespace webmtest
{
    struct AudioTrackSpec
    {
        std::string codecID = "A_VORBIS";  // anything else gets made-up private data
        int channels = 2;
        int sampleRate = 48000;
        std::string language = "eng";
    };

    struct WebMSpec
    {
        int width = 64;
        int height = 48;
        int frames = 10;
        double fps = 25.0;          // timestamps follow it
        double frameRateElement = 0.0;  // the track's own rate element (0: none)
        uint64_t defaultDuration = 0;   // the track's default duration in ns (0: none)
        bool writeDuration = true;      // the segment's duration
        double durationSeconds = 0.0;   // written instead of frames / fps when above 0
        std::string codecID = "V_VP8";
        bool alphaStream = false;       // alpha mode 1, alpha frames in block additions
        bool cues = true;               // a cue point at every key frame
        int keyFrameEvery = 5;
        int framesPerCluster = 5;
        int lacedVideoFrames = 1;       // video frames per (Xiph-laced) simple block
        bool videoTrack = true;
        int videoStartMs = 0;           // every video block this much later (a muxer's audio lead)
        bool chromaRows = false;        // chroma that changes from row to row (else one value a frame)
        std::vector<AudioTrackSpec> audio;
        double audioSeconds = 0.0;      // of a sine per channel (0: as long as the video)
    };

    struct WebMFile
    {
        std::vector<uint8_t> bytes;
        std::vector<std::vector<uint8_t>> videoFrames;  // the colour stream's frames in order
        // The Vorbis packets written per audio track (headers excluded), in file order.
        std::vector<std::vector<std::vector<uint8_t>>> audioPackets;
        std::vector<std::vector<uint8_t>> audioHeaders;  // per track: the codec private data
    };

    WebMFile WriteWebM(const WebMSpec& spec);

    // The luma value frame index draws at pixel (x, y) (colour), and the alpha value.
    uint8_t TestLuma(int frame, int x, int y);
    uint8_t TestAlpha(int frame, int x, int y);

    // libvorbis' decode of packets after the three headers of codecPrivate (interleaved).
    std::vector<float> DecodeVorbisReference(const std::vector<uint8_t>& codecPrivate,
                                             const std::vector<std::vector<uint8_t>>& packets);
}  // namespace webmtest
