#pragma once
// Colour over time: up to eight colour keys and, independently, up to eight alpha keys at
// times 0..1, blended linearly between neighbours or held up to each key's time. A fixed-size
// value that owns no memory. GradientSampleTable turns one into a single sorted table of
// 8-bit colours for per-particle sampling.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"

struct GradientColorKey
{
    ColorRGBAf color;  // only r, g, b are used
    float time;        // 0..1
};

struct GradientAlphaKey
{
    float alpha;
    float time;  // 0..1
};

class Gradient
{
public:
    enum { kMaxKeys = 8 };
    enum Mode
    {
        kModeBlend = 0,
        kModeFixed = 1,
    };

    // Opaque white: two colour keys and two alpha keys at 0 and 1, blend mode.
    Gradient();

    // Keeps the first eight keys, sorts them by time (equal times keep their order); fewer
    // than two keys become two holding the first key's value.
    void SetColorKeys(const GradientColorKey* keys, int count);
    void SetAlphaKeys(const GradientAlphaKey* keys, int count);
    void EnsureTwoColorKeys();
    void EnsureTwoAlphaKeys();

    // Four times (0..1) at once, one per lane, by the mode.
    void Evaluate4(const float times[4], ColorRGBAf out[4]) const;
    ColorRGBA32 EvaluateColor32(float time) const;
    // 16 bytes: red, green, blue, alpha of the first time, then of the second, and so on.
    void Evaluate4Color32(const float times[4], ColorRGBA32 out[4]) const;

    int GetNumColorKeys() const { return m_NumColorKeys; }
    int GetNumAlphaKeys() const { return m_NumAlphaKeys; }
    // Key i: r, g, b of colour key i, a of alpha key i.
    const ColorRGBAf& GetKey(int i) const { return m_Keys[i]; }
    // Times in fixed point: 0 = 0.0, 65535 = 1.0.
    uint16_t GetColorTime(int i) const { return m_ColorTimes[i]; }
    uint16_t GetAlphaTime(int i) const { return m_AlphaTimes[i]; }
    int GetMode() const { return m_Mode; }
    void SetMode(int mode) { m_Mode = mode; }

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
    static const char* GetTypeString() { return "Gradient"; }

private:
    // Reads a key stored as four bytes by the first serialized version into the float key,
    // as value / 255. Its Transfer runs only when the stored key is there, so a missing key
    // keeps its value.
    struct KeyBytesReader
    {
        ColorRGBAf* key;

        template<class TransferFunction>
        void Transfer(TransferFunction& transfer)
        {
            for (int c = 0; c < 4; ++c)
            {
                const float v = (*key)[c];
                uint8_t byte = static_cast<uint8_t>((v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f) * 255.0f + 0.5f);
                transfer.Transfer(byte, kChannelNames[c]);
                (*key)[c] = byte / 255.0f;
            }
        }
        static const char* GetTypeString() { return "ColorRGBA"; }
    };

    // A read may carry any count: at most eight keys, at least two.
    void RepairAfterRead();

    static constexpr const char* kKeyNames[kMaxKeys] = {"key0", "key1", "key2", "key3", "key4", "key5", "key6", "key7"};
    static constexpr const char* kColorTimeNames[kMaxKeys] = {"ctime0", "ctime1", "ctime2", "ctime3",
                                                              "ctime4", "ctime5", "ctime6", "ctime7"};
    static constexpr const char* kAlphaTimeNames[kMaxKeys] = {"atime0", "atime1", "atime2", "atime3",
                                                              "atime4", "atime5", "atime6", "atime7"};
    static constexpr const char* kChannelNames[4] = {"r", "g", "b", "a"};

    ColorRGBAf m_Keys[kMaxKeys];
    uint16_t m_ColorTimes[kMaxKeys];
    uint16_t m_AlphaTimes[kMaxKeys];
    uint8_t m_NumColorKeys;
    uint8_t m_NumAlphaKeys;
    int32_t m_Mode;

    friend struct GradientSampleTable;
};

template<class TransferFunction>
void Gradient::Transfer(TransferFunction& transfer)
{
    transfer.SetVersion(2);
    if (transfer.IsReading() && transfer.IsStoredVersionAtMost(1))
    {
        for (int i = 0; i < kMaxKeys; ++i)
        {
            KeyBytesReader reader{&m_Keys[i]};
            transfer.Transfer(reader, kKeyNames[i]);
        }
    }
    else
    {
        for (int i = 0; i < kMaxKeys; ++i)
            transfer.Transfer(m_Keys[i], kKeyNames[i]);
    }
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_ColorTimes[i], kColorTimeNames[i]);
    for (int i = 0; i < kMaxKeys; ++i)
        transfer.Transfer(m_AlphaTimes[i], kAlphaTimeNames[i]);
    transfer.Transfer(m_Mode, "m_Mode");
    transfer.Transfer(m_NumColorKeys, "m_NumColorKeys");
    transfer.Transfer(m_NumAlphaKeys, "m_NumAlphaKeys");
    if (transfer.IsReading())
        RepairAfterRead();
}

// A gradient's distinct key times, ascending and ending with 1.0, with its 8-bit colour at
// each: one table to interpolate instead of two key searches.
struct GradientSampleTable
{
    enum { kMaxSamples = 16 };

    ColorRGBA32 m_Colors[kMaxSamples];
    float m_Times[kMaxSamples];           // entries from m_Count on hold 1.0
    float m_InverseLengths[kMaxSamples];  // entry i >= 1: 1 / (time i - time i-1); entry 0 is 0
    int32_t m_Count;                      // 1..16

    static void Build(const Gradient& gradient, GradientSampleTable& out);
};
