#include "Managed/Api/Math/Color.h"

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Core/StringHelper.h"
#include "Managed/Api/Math/Mathf.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MorvaEngine
{
    namespace
    {
        // The UI meshes convert a colour on every rebuild: the four channels at once. Each is
        // clamped first, NaN to 0 (as the saturating conversion of a NaN product gives), so the
        // product lies in 0..255 and truncates without range checks.
        typedef float Float4 __attribute__((vector_size(16)));
        typedef int32_t Int4 __attribute__((vector_size(16)));
        inline Color32 ChannelBytes(Color c)
        {
            const Float4 zero = { 0.0f, 0.0f, 0.0f, 0.0f }, one = { 1.0f, 1.0f, 1.0f, 1.0f };
            const Float4 scale = { 255.0f, 255.0f, 255.0f, 255.0f };
            // The colour arrives as two register halves (r, g) and (b, a), joined here in
            // registers: built lane by lane, the compiler spills both halves and reloads them
            // as one vector, a load the two stores cannot forward.
            typedef float Float2 __attribute__((vector_size(8)));
            static_assert(sizeof(Color) == 2 * sizeof(Float2));
            Float2 low, high;
            __builtin_memcpy(&low, &c.r, sizeof(low));
            __builtin_memcpy(&high, &c.b, sizeof(high));
            Float4 v = __builtin_shufflevector(low, high, 0, 1, 2, 3);
            v = v > zero ? v : zero;
            v = v < one ? v : one;
            const Int4 bytes = __builtin_convertvector(v * scale, Int4);
#if defined(__SSE2__)
            // The values lie in 0..255: the saturating packs keep them and leave r, g, b, a in
            // the low word in field order, instead of a shift and or per channel.
            const __m128i words = _mm_packs_epi32((__m128i)bytes, (__m128i)bytes);
            const uint32_t packed = (uint32_t)_mm_cvtsi128_si32(_mm_packus_epi16(words, words));
            Color32 color;
            static_assert(sizeof(color) == sizeof(packed));
            __builtin_memcpy(static_cast<void*>(&color), &packed, sizeof(packed));
            return color;
#else
            return Color32((uint8_t)bytes[0], (uint8_t)bytes[1], (uint8_t)bytes[2], (uint8_t)bytes[3]);
#endif
        }

        uint8_t LerpByte(uint8_t a, uint8_t b, float t)
        {
            return (uint8_t)FloatToInt<int32_t>((float)((int32_t)b - (int32_t)a) * t + (float)a);
        }
    }

    // [SECTION] Color
    Ref<System::String> Color::ToString() const
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(4);
        args->at(0) = Box(r);
        args->at(1) = Box(g);
        args->at(2) = Box(b);
        args->at(3) = Box(a);
        return StringHelper::Format(ApiTexts::ColorFormat(), args);
    }

    bool Color::Equals(const Color& other) const
    {
        return detail::FloatEquals(r, other.r) && detail::FloatEquals(g, other.g) && detail::FloatEquals(b, other.b) &&
               detail::FloatEquals(a, other.a);
    }

    bool Color::Equals(Ref<System::Object> other) const
    {
        QuoraxObject* object = other.GetObject();
        if (object == nullptr || object->QuoraxGetClass() != ClassOf<Color>())
            return false;
        return Equals(Unbox<Color>(other));
    }

    Color Color::Lerp(Color a, Color b, float t)
    {
        t = Mathf::Clamp01(t);
        return Color(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t);
    }

    // [SECTION] Color32
    Color32 Color32::op_Implicit(Color c)
    {
        return ChannelBytes(c);
    }

    Color Color32::op_Implicit(Color32 c)
    {
        return Color((float)c.r / 255.0f, (float)c.g / 255.0f, (float)c.b / 255.0f, (float)c.a / 255.0f);
    }

    Color32 Color32::Lerp(Color32 a, Color32 b, float t)
    {
        t = Mathf::Clamp01(t);
        return Color32(LerpByte(a.r, b.r, t), LerpByte(a.g, b.g, t), LerpByte(a.b, b.b, t), LerpByte(a.a, b.a, t));
    }

    Ref<System::String> Color32::ToString() const
    {
        Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(4);
        args->at(0) = Box(r);
        args->at(1) = Box(g);
        args->at(2) = Box(b);
        args->at(3) = Box(a);
        return StringHelper::Format(ApiTexts::Color32Format(), args);
    }
}

using MorvaEngine::Color;
using MorvaEngine::Color32;

QUORAX_REGISTER(MorvaEngine::Color, MorvaEngine::kImage)
{
    QUORAX_FIELD(r);
    QUORAX_FIELD(g);
    QUORAX_FIELD(b);
    QUORAX_FIELD(a);
    QUORAX_CONSTRUCTOR(float, float, float, float);
    QUORAX_CONSTRUCTOR(float, float, float);
    QUORAX_METHOD(ToString);
    QUORAX_METHOD(GetHashCode);
    QUORAX_OVERLOAD(Equals, bool(Ref<System::Object>));
    QUORAX_METHOD(op_Multiply);
    QUORAX_METHOD(op_Equality);
    QUORAX_METHOD(Lerp);
    QUORAX_METHOD(get_red);
    QUORAX_METHOD(get_white);
    QUORAX_METHOD(get_black);
    QUORAX_METHOD(get_yellow);
    QUORAX_METHOD(get_cyan);
    QUORAX_METHOD(get_grey);
    QUORAX_METHOD(get_clear);
    QUORAX_METHOD(op_Implicit);
}

QUORAX_REGISTER(MorvaEngine::Color32, MorvaEngine::kImage)
{
    QUORAX_FIELD(r);
    QUORAX_FIELD(g);
    QUORAX_FIELD(b);
    QUORAX_FIELD(a);
    QUORAX_CONSTRUCTOR(uint8_t, uint8_t, uint8_t, uint8_t);
    QUORAX_OVERLOAD(op_Implicit, Color32(Color));
    QUORAX_OVERLOAD(op_Implicit, Color(Color32));
    QUORAX_METHOD(Lerp);
    QUORAX_METHOD(ToString);
}
