// GUIStyle's font choice and measurements; the record itself is GUIStyle.cpp.
#include <math.h>

#include "Runtime/Core/Logging/LogAssert.h"
#include "Runtime/Core/Startup/ModuleInterfaces.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Text/TextRenderingModule.h"
#include "Runtime/Textures/Texture.h"

using TextRendering::Font;
using TextRenderingPrivate::TextMeshGenerator;

namespace
{
    constexpr int kMaxFontSize = 500;
    constexpr float kTabSize = 16.0f;
    constexpr float kMinWrappedWidth = 32.0f;

    InstanceID s_DefaultFont = 0;

    Vector2f ImageSize(const GUIContent& content)
    {
        if (Texture* image = PPtr<Texture>::FromInstanceID(content.image).Get())
            return Vector2f((float)image->GetDataWidth(), (float)image->GetDataHeight());
        return Vector2f(0, 0);
    }

    float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }

    // The image's width when it is drawn beside text inside a w x h area.
    float FittedImageWidth(const Vector2f& image, float w, float h)
    {
        if (image.x <= 0 || image.y <= 0)
            return 0;
        return floorf(image.x * Clamp01(fminf(h / image.y, w / image.x)) + 0.5f);
    }

    Vector2f TextSize(const TextMeshGenerator* generator)
    {
        if (generator == nullptr)
            return Vector2f(0, 0);
        return Vector2f(generator->GetTextRect().width, generator->GetTextRect().height);
    }

    float TopClipScale(const GUIState& state)
    {
        return state.clip.entries.empty() ? 1.0f : state.clip.entries.back().scale;
    }
}

void GUIStyle::SetDefaultFont(Font* font) { s_DefaultFont = font != nullptr ? font->GetInstanceID() : 0; }
Font* GUIStyle::GetDefaultFont() { return PPtr<Font>::FromInstanceID(s_DefaultFont).Get(); }

Font* GUIStyle::GetCurrentFont() const
{
    if (Font* own = PPtr<Font>::FromInstanceID(m_Font).Get())
        return own;
    if (Font* fallback = GetDefaultFont())
        return fallback;
    if (Font* builtin = TextRendering::GetBuiltinDefaultFont())
        return builtin;
    LogString("Couldn't load default font or font material!");
    return nullptr;
}

float GUIStyle::GetLineHeight() const
{
    const Font* font = GetCurrentFont();
    if (font == nullptr)
        return 0;
    if (m_FontSize != 0 && font->m_FontSize != 0)
        return (float)(m_FontSize < kMaxFontSize ? m_FontSize : kMaxFontSize) * font->m_LineSpacing / (float)font->m_FontSize;
    return font->m_LineSpacing;
}

TextMeshGenerator* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content, ColorRGBA32 color) const
{
    TextRenderingModule* module = GetTextRenderingModule();
    if (module == nullptr)
        return nullptr;
    float wrapWidth = 0;
    if (m_WordWrap)
    {
        if (m_ImagePosition == 2)
            return nullptr;
        const float w = rect.width - (float)(m_Padding.m_Left + m_Padding.m_Right);
        const float h = rect.height - (float)(m_Padding.m_Top + m_Padding.m_Bottom);
        wrapWidth = w;
        if (m_ImagePosition == 0 && content.HasImage())
            wrapWidth -= FittedImageWidth(ImageSize(content), w, h);
    }
    const GUIState& state = GetCurrentGUIState();
    return module->GetGenerator(content.text, content.textLength, GetCurrentFont(), m_Alignment, m_Alignment % 3, m_RichText, true,
                                color, m_FontSize, wrapWidth, kTabSize, 1.0f, state.pixelsPerPoint * TopClipScale(state), m_FontStyle);
}

TextMeshGenerator* GUIStyle::GetGenerator(const Rectf& rect, const GUIContent& content) const
{
    const GUIState& state = GetCurrentGUIState();
    const ColorRGBAf& a = state.color;
    const ColorRGBAf& b = state.contentColor;
    const ColorRGBAf& c = m_Normal.m_TextColor;
    ColorRGBAf color(a.r * b.r * c.r, a.g * b.g * c.g, a.b * b.b * c.b, a.a * b.a * c.a);
    if (!state.enabled)
        color.a *= 0.5f;
    return GetGenerator(rect, content, ColorRGBA32::FromFloatColor(color));
}

Vector2f GUIStyle::CalcSizeWithConstraints(const GUIContent& content, const Vector2f& maxSize) const
{
    if (m_FixedWidth != 0 && m_FixedHeight != 0)
        return Vector2f(m_FixedWidth, m_FixedHeight);
    const float maxW = maxSize.x, maxH = maxSize.y;
    const Vector2f t = content.HasText() && m_ImagePosition != 2 ? TextSize(GetGenerator(Rectf(0, 0, 0, 0), content)) : Vector2f(0, 0);
    const Vector2f i = content.HasImage() && m_ImagePosition != 3 ? ImageSize(content) : Vector2f(0, 0);

    float w = 0, h = 0;
    switch (m_ImagePosition)
    {
        case 0:  // image left of the text
        {
            float iw = i.x, ih = i.y;
            if (i.x > 0 && maxH > 0 && i.y > maxH)
            {
                if (maxW > 0 && t.x + i.x > maxW && maxW / i.x <= maxH / i.y)
                {
                    iw = maxW - t.x;
                    ih = i.y * iw / i.x;
                }
                else
                {
                    iw = i.x * maxH / i.y;
                    ih = maxH;
                }
            }
            else if (i.x > 0 && maxW > 0 && t.x + i.x > maxW)
            {
                iw = maxW - t.x;
                ih = i.y * iw / i.x;
            }
            w = t.x + iw;
            h = fmaxf(t.y, ih);
            break;
        }
        case 1:  // image above the text
        {
            float iw = i.x, ih = i.y;
            if (i.y > 0 && maxH > 0 && t.y + i.y > maxH)
            {
                if (maxW > 0 && i.x > maxW && maxW / i.x <= maxH / i.y)
                {
                    iw = maxW;
                    ih = i.y * maxW / i.x;
                }
                else
                {
                    iw = i.x * (maxH - t.y) / i.y;
                    ih = maxH - t.y;
                }
            }
            else if (maxW > 0 && i.x > maxW)
            {
                iw = maxW;
                ih = i.y * maxW / i.x;
            }
            w = fmaxf(t.x, iw);
            h = t.y + ih;
            break;
        }
        case 2:
            w = i.x;
            h = i.y;
            break;
        case 3:
            w = t.x;
            h = t.y;
            break;
        default:
            break;
    }
    if (m_ImagePosition != 2 && !content.HasText() && !content.HasImage())
        h = GetLineHeight();
    return Vector2f(m_FixedWidth != 0 ? m_FixedWidth : w + (float)(m_Padding.m_Left + m_Padding.m_Right),
                    m_FixedHeight != 0 ? m_FixedHeight : h + (float)(m_Padding.m_Top + m_Padding.m_Bottom));
}

Vector2f GUIStyle::CalcSize(const GUIContent& content) const { return CalcSizeWithConstraints(content, Vector2f(0, 0)); }

float GUIStyle::CalcHeight(const GUIContent& content, float width) const
{
    if (m_FixedHeight != 0)
        return m_FixedHeight;
    const float th = content.HasText() && m_ImagePosition != 2 ? TextSize(GetGenerator(Rectf(0, 0, width, 1000), content)).y : 0;
    const float ih = content.HasImage() && m_ImagePosition != 3 ? ImageSize(content).y : 0;
    float h = 0;
    switch (m_ImagePosition)
    {
        case 0: h = fmaxf(th, ih); break;
        case 1: h = ih + th; break;
        case 2: h = ih; break;
        case 3: h = th; break;
        default: break;
    }
    return h + (float)(m_Padding.m_Top + m_Padding.m_Bottom);
}

void GUIStyle::CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const
{
    if (m_FixedWidth != 0)
    {
        *minWidth = *maxWidth = m_FixedWidth;
        return;
    }
    float maxW = 0;
    TextRenderingModule* module = GetTextRenderingModule();
    if (module != nullptr && content.HasText() && m_ImagePosition != 2)
    {
        const GUIState& state = GetCurrentGUIState();
        maxW = TextSize(module->GetGenerator(content.text, content.textLength, GetCurrentFont(), m_Alignment, m_Alignment % 3, m_RichText,
                                             true, ColorRGBA32(255, 255, 255, 255), m_FontSize, 0, kTabSize, 1.0f, state.pixelsPerPoint,
                                             m_FontStyle))
                   .x;
    }
    float minW = m_WordWrap ? fminf(maxW, kMinWrappedWidth) : maxW;
    if (content.HasImage() && m_ImagePosition != 3)
    {
        const float iw = ImageSize(content).x;
        if (m_ImagePosition == 2)
            minW = maxW = iw;
        else if (m_ImagePosition == 1)
        {
            minW = fmaxf(iw, minW);
            maxW = fmaxf(iw, maxW);
        }
        else if (m_ImagePosition == 0)
        {
            minW += iw;
            maxW += iw;
        }
    }
    const float padding = (float)(m_Padding.m_Left + m_Padding.m_Right);
    *minWidth = minW + padding;
    *maxWidth = maxW + padding;
}

Rectf GUIStyle::GetPaddedRect(const Rectf& r) const
{
    return Rectf(r.x + (float)m_Padding.m_Left, r.y + (float)m_Padding.m_Top, r.width - (float)(m_Padding.m_Left + m_Padding.m_Right),
                 r.height - (float)(m_Padding.m_Top + m_Padding.m_Bottom));
}

Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int cursorIndex) const
{
    TextMeshGenerator* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return Vector2f(0, 0);
    return GetTextRenderingModule()->GetCursorPosition(*generator, GetPaddedRect(rect), cursorIndex) + m_ContentOffset + clipOffset;
}

int GUIStyle::GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& pixelPosition) const
{
    TextMeshGenerator* generator = GetGenerator(rect, content);
    if (generator == nullptr)
        return 0;
    return GetTextRenderingModule()->GetCursorIndexAtPosition(*generator, GetPaddedRect(rect), pixelPosition - (m_ContentOffset + clipOffset));
}

int GUIStyle::GetNumCharactersThatFitWithinWidth(const char16_t* text, int length, float width) const
{
    TextRenderingModule* module = GetTextRenderingModule();
    Font* font = module != nullptr ? GetCurrentFont() : nullptr;
    if (font == nullptr)
        return 0;
    return module->GetCharacterCountThatFits(*font, text, length, m_FontSize, m_FontStyle,
                                             width - (float)(m_Padding.m_Left + m_Padding.m_Right));
}
