#include "Runtime/Core/Math/Half.h"
#include "Runtime/Core/Startup/InitializeAndCleanup.h"

namespace half_detail
{
    // Zero until BuildFloatToHalfTables runs at engine start.
    uint16_t g_TruncateBase[256];
    uint8_t  g_TruncateShift[256];

    uint32_t g_HalfToFloat[65536];
    uint16_t g_RoundExponent[512];
}

using namespace half_detail;

void BuildFloatToHalfTables()
{
    for (int field = 0; field < 256; ++field)
    {
        const int e = field - 127;
        uint16_t base;
        uint8_t shift;
        if (e < -24)
        {
            base = 0;
            shift = 24;
        }
        else if (e < -14)
        {
            base = (uint16_t)(0x0400 >> (-e - 14));
            shift = (uint8_t)(-e - 1);
        }
        else if (e <= 15)
        {
            base = (uint16_t)((e + 15) << 10);
            shift = 13;
        }
        else if (e < 128)
        {
            base = 0x7C00;
            shift = 24;
        }
        else
        {
            base = 0x7C00;
            shift = 13;
        }
        g_TruncateBase[field] = base;
        g_TruncateShift[field] = shift;
    }
}

namespace
{
    void BuildFloatToHalfTablesEntry(void*) { BuildFloatToHalfTables(); }

    // The truncation tables are an initialise entry of the start-up registrar (order 0,
    // no clean-up): until the registrar's first walk they read zeros.
    InitializeAndCleanupRegistrar s_FloatToHalfTablesRegistrar(BuildFloatToHalfTablesEntry, nullptr, 0, nullptr);

    bool s_HalfTablesReady = false;
}

void BuildHalfTables()
{
    for (uint32_t h = 0; h < 65536; ++h)
    {
        const uint32_t sign = (h & 0x8000) << 16;
        const uint32_t exponent = (h >> 10) & 0x1F;
        uint32_t mantissa = h & 0x3FF;
        uint32_t bits;
        if (exponent == 31)
            bits = sign | 0x7F800000 | (mantissa << 13);
        else if (exponent != 0)
            bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
        else if (mantissa != 0)
        {
            uint32_t e = 113;
            while ((mantissa & 0x400) == 0)
            {
                mantissa <<= 1;
                --e;
            }
            bits = sign | (e << 23) | ((mantissa & 0x3FF) << 13);
        }
        else
            bits = sign;
        g_HalfToFloat[h] = bits;
    }

    for (int i = 0; i < 256; ++i)
    {
        const int e = i - 112;
        if (e >= 1 && e <= 29)
        {
            g_RoundExponent[i] = (uint16_t)(e << 10);
            g_RoundExponent[i + 256] = (uint16_t)((e << 10) | 0x8000);
        }
        else
        {
            g_RoundExponent[i] = 0;
            g_RoundExponent[i + 256] = 0;
        }
    }
    s_HalfTablesReady = true;
}

bool AreHalfTablesReady()
{
    return s_HalfTablesReady;
}

namespace
{
    // The texture conversions use the rounding tables from static initialisers of their
    // own, so they are built as early as the language allows.
    struct HalfTablesInitializer
    {
        HalfTablesInitializer() { BuildHalfTables(); }
    };
    __attribute__((init_priority(101))) HalfTablesInitializer s_HalfTablesInitializer;
}

uint16_t FloatToHalfRoundSlow(uint32_t f)
{
    const uint32_t s = (f >> 16) & 0x8000;
    int e = (int)((f >> 23) & 0xFF) - 112;
    uint32_t m = f & 0x7FFFFF;

    if (e <= 0)
    {
        if (e < -10)
            return 0;
        m = (m | 0x800000) >> (1 - e);
        if (m & 0x1000)
            m += 0x2000;
        return (uint16_t)(s | (m >> 13));
    }
    if (e == 143)
        return (uint16_t)(s | 0x7C00 | (m >> 13));

    if (f & 0x1000)
    {
        m += 0x2000;
        if (m & 0x800000)
        {
            m = 0;
            ++e;
        }
    }
    if (e >= 31)
    {
        // Raise the processor's overflow flag the way a float conversion would; the
        // volatile keeps the compiler from folding the squares away.
        volatile float overflow = 1e10f;
        for (int i = 0; i < 10; ++i)
            overflow = overflow * overflow;
        return (uint16_t)(s | 0x7C00);
    }
    return (uint16_t)(s | ((uint32_t)e << 10) | (m >> 13));
}
