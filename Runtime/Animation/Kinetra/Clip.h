#pragma once
// [SECTION] The runtime clip: a read-only constant of three curve stores.
// Curves are numbered streamed 0 … S−1, dense S … S+D−1, constant S+D … S+D+C−1; every
// per-curve array of a clip uses that numbering. Sampling: ClipSampling.h.
//
// Streamed store: 32-bit little-endian words, a sequence of frames in non-decreasing time:
//   | time (float) | keyCount (int32) | keyCount × (curveIndex (int32), a, b, c, d) |
// A key starts a cubic segment of its curve at the frame's time: with x = t − time the value
// is ((a·x + b)·x + c)·x + d. A curve keeps its segment until a later frame has a key for it.
// Dense store: m_FrameCount frames of D samples each, m_SampleRate frames per second from
// m_BeginTime. Constant store: one value per curve.
//
// Stored forms (Clip.cpp, every transfer kind): "StreamedClip" "data" (vector of unsigned
// int: the words, each swapped as one 32-bit unit) and "curveCount"; "DenseClip"
// "m_FrameCount", "m_CurveCount", "m_SampleRate", "m_BeginTime", "m_SampleArray" (vector of
// float); "ConstantClip" "data" (vector of float); "Clip" the three, then "m_Binding"
// (OffsetPtr to ValueArrayConstant). A Clip is made zeroed: every count 0, no binding.

#include <stdint.h>

#include "Runtime/Animation/Kinetra/OffsetPtr.h"

namespace kinetra
{
    struct ValueArrayConstant;

    // Words per key, and per frame before its keys.
    enum : uint32_t
    {
        kStreamedKeyWords = 5,
        kStreamedFrameHeaderWords = 2,
    };

    struct StreamedClip
    {
        static const char* GetTypeString() { return "StreamedClip"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

        uint32_t dataSize;  // words
        OffsetPtr<uint32_t> data;
        uint32_t curveCount;

        StreamedClip() : dataSize(0), curveCount(0) {}
    };

    struct DenseClip
    {
        static const char* GetTypeString() { return "DenseClip"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

        int32_t m_FrameCount;
        uint32_t m_CurveCount;
        float m_SampleRate;
        float m_BeginTime;
        uint32_t m_SampleArraySize;
        OffsetPtr<float> m_SampleArray;  // frame after frame, m_CurveCount values each

        DenseClip() : m_FrameCount(0), m_CurveCount(0), m_SampleRate(0.0f), m_BeginTime(0.0f), m_SampleArraySize(0) {}
    };

    struct ConstantClip
    {
        static const char* GetTypeString() { return "ConstantClip"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

        uint32_t dataSize;
        OffsetPtr<float> data;

        ConstantClip() : dataSize(0) {}
    };

    struct Clip
    {
        static const char* GetTypeString() { return "Clip"; }
        static constexpr bool kMightContainPPtr = false;
        template<class TransferFunction>
        void Transfer(TransferFunction& transfer);

        StreamedClip m_StreamedClip;
        DenseClip m_DenseClip;
        ConstantClip m_ConstantClip;
        OffsetPtr<ValueArrayConstant> m_Binding;  // what each curve drives
    };
}
