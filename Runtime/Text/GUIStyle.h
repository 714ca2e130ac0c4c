#pragma once
// [SECTION] The immediate-mode GUI's style record: how one kind of control looks in each
// of its eight states, with its offsets, font and text settings. This is the plain record
// (fields, defaults, copying, serialized form); drawing and measuring build on it.
//
// Serialized as "GUIStyle", its fields in this order (not the record's): "m_Name"; the
// states "m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover",
// "m_OnActive", "m_OnFocused" ("GUIStyleState"); "m_Border", "m_Margin", "m_Padding",
// "m_Overflow" ("RectOffset"); "m_Font" ("PPtr<Font>"); "m_FontSize", "m_FontStyle",
// "m_Alignment"; "m_WordWrap", "m_RichText"; "m_TextClipping", "m_ImagePosition";
// "m_ContentOffset"; "m_FixedWidth", "m_FixedHeight"; "m_StretchWidth", "m_StretchHeight".
// References (background textures, the font) are instance IDs; the JSON kinds write them
// as {"instanceID": id}, the others in the reference form (InstanceIDReference.h).
//
// Measuring (GUIStyleMeasurement.cpp) lives with the text library: it lays text out through
// the text rendering module, so without the module every text size is 0.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Core/Utilities/DynamicArray.h"
#include "Runtime/Objects/Serialize/InstanceIDReference.h"
#include "Runtime/Text/RectOffset.h"

struct ColorRGBA32;
struct GUIState;
namespace TextRendering
{
    class Font;
}
namespace TextRenderingPrivate
{
    class TextMeshGenerator;
}

// The native form of a GUIContent: views of its text and tooltip (the caller keeps them
// alive) and its image's instance ID (0 for none).
struct GUIContent
{
    const char16_t* text = nullptr;
    int32_t textLength = 0;
    const char16_t* tooltip = nullptr;
    int32_t tooltipLength = 0;
    InstanceID image = 0;

    bool HasText() const { return text != nullptr && textLength > 0; }
    bool HasImage() const { return image != 0; }
};

// One state's look: a background texture and the text colour.
struct GUIStyleState
{
    InstanceID m_Background = 0;                    // a Texture2D, 0 for none
    ColorRGBAf m_TextColor = ColorRGBAf(0, 0, 0, 1);

    bool operator==(const GUIStyleState& o) const { return m_Background == o.m_Background && m_TextColor == o.m_TextColor; }
    bool operator!=(const GUIStyleState& o) const { return !(*this == o); }

    static const char* GetTypeString() { return "GUIStyleState"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        TransferInstanceIDReference(transfer, m_Background, "m_Background", "PPtr<Texture2D>");
        transfer.Transfer(m_TextColor, "m_TextColor");
    }
};

struct GUIStyle
{
    enum { kStateCount = 8 };

    // An empty name, no backgrounds and black opaque text in every state, zero offsets, no
    // font, every number 0; rich text and stretch width on, word wrap and stretch height off.
    GUIStyle();
    GUIStyle(const GUIStyle& other) = default;
    GUIStyle& operator=(const GUIStyle& other) = default;

    core::string m_Name;
    GUIStyleState m_Normal;
    GUIStyleState m_Hover;
    GUIStyleState m_Active;
    GUIStyleState m_Focused;
    GUIStyleState m_OnNormal;
    GUIStyleState m_OnHover;
    GUIStyleState m_OnActive;
    GUIStyleState m_OnFocused;
    RectOffset m_Border;
    RectOffset m_Margin;
    RectOffset m_Padding;
    RectOffset m_Overflow;
    InstanceID m_Font;  // 0 for none
    int32_t m_Alignment;
    bool m_WordWrap;
    bool m_RichText;
    int32_t m_TextClipping;
    int32_t m_ImagePosition;
    Vector2f m_ContentOffset;
    float m_FixedWidth;
    float m_FixedHeight;
    int32_t m_FontSize;
    int32_t m_FontStyle;
    bool m_StretchWidth;
    bool m_StretchHeight;
    // Not serialized: shifts the content of a scrolled, clipped text field.
    Vector2f clipOffset = Vector2f(0, 0);

    // [SECTION] Font and measurement
    // m_Font when it is live, else the default font, else the built-in "Arial.ttf"; null
    // (with a message) when even that is missing.
    TextRendering::Font* GetCurrentFont() const;
    // The font's line spacing at m_FontSize (capped at 500); 0 without a font.
    float GetLineHeight() const;
    // The cached generator of the content's text laid out in rect; null without the text
    // module, and for word-wrapped image-only styles.
    TextRenderingPrivate::TextMeshGenerator* GetGenerator(const Rectf& rect, const GUIContent& content,
                                                          ColorRGBA32 color) const;
    // The same with the colour of measurement (the current GUI colours and m_Normal's text
    // colour, alpha halved while the GUI is disabled).
    TextRenderingPrivate::TextMeshGenerator* GetGenerator(const Rectf& rect, const GUIContent& content) const;
    // Limits of 0 or less are none. Padding is added unless the size is fixed.
    Vector2f CalcSizeWithConstraints(const GUIContent& content, const Vector2f& maxSize) const;
    Vector2f CalcSize(const GUIContent& content) const;
    // rect less m_Padding.
    Rectf GetPaddedRect(const Rectf& rect) const;
    float CalcHeight(const GUIContent& content, float width) const;
    void CalcMinMaxWidth(const GUIContent& content, float* minWidth, float* maxWidth) const;
    Vector2f GetCursorPixelPosition(const Rectf& rect, const GUIContent& content, int cursorIndex) const;
    int GetCursorStringIndex(const Rectf& rect, const GUIContent& content, const Vector2f& pixelPosition) const;
    int GetNumCharactersThatFitWithinWidth(const char16_t* text, int length, float width) const;

    // [SECTION] Drawing (GUIStyleDrawing.cpp), in the local coordinates of the current clip
    // The state to draw: hover, focus and active states only when they have a background;
    // the normal state (or on-normal when on) otherwise, and always with the GUI disabled.
    const GUIStyleState& SelectState(bool hover, bool active, bool on, bool focused) const;
    // Background and content; nothing when the rect lies wholly above or below the clip's
    // visible area.
    void Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
              bool hasKeyboardFocus) const;
    // Draw with hover, active and focus taken from the control's situation; records the
    // content's tooltip.
    void DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const;
    // Background, then a focused field's composition underline, cursor or selection, then
    // the content. With drawSelectionAsComposition, first..last is underlined and the
    // cursor stands at last.
    void DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive,
                               bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
                               const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
    // A one-pixel bar one line high at the cursor; nothing while the GUI is disabled.
    void DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int cursorIndex,
                    const ColorRGBAf& cursorColor) const;
    // The bars of a selection from p0 to p1 (cursor positions, p0 first) in area: one on a
    // single line, else the first line's tail, the block between and the last line's head.
    static int CalcSelectionBars(const Rectf& area, const Vector2f& p0, const Vector2f& p1, float lineHeight, Rectf bars[3]);
    // The underline bars of an input-method composition from p0 to p1, one per line.
    static void CalcCompositionBars(const Rectf& area, Vector2f p0, const Vector2f& p1, float lineHeight,
                                    dynamic_array<Rectf>& bars);
    // Lays image and text out in the content rect; rects not laid out are all zero.
    static void CalcContentRects(const Rectf& contentRect, Vector2f imageSize, Vector2f textSize, int imagePosition,
                                 int alignment, const Vector2f& contentOffset, Rectf& imageRect, Rectf& textRect);

    // The skin's font, used by styles without one of their own (null for none).
    static void SetDefaultFont(TextRendering::Font* font);
    static TextRendering::Font* GetDefaultFont();

    static const char* GetTypeString() { return "GUIStyle"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Name, "m_Name");
        transfer.Align();
        transfer.Transfer(m_Normal, "m_Normal");
        transfer.Transfer(m_Hover, "m_Hover");
        transfer.Transfer(m_Active, "m_Active");
        transfer.Transfer(m_Focused, "m_Focused");
        transfer.Transfer(m_OnNormal, "m_OnNormal");
        transfer.Transfer(m_OnHover, "m_OnHover");
        transfer.Transfer(m_OnActive, "m_OnActive");
        transfer.Transfer(m_OnFocused, "m_OnFocused");
        transfer.Transfer(m_Border, "m_Border");
        transfer.Transfer(m_Margin, "m_Margin");
        transfer.Transfer(m_Padding, "m_Padding");
        transfer.Transfer(m_Overflow, "m_Overflow");
        TransferInstanceIDReference(transfer, m_Font, "m_Font", "PPtr<Font>");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_WordWrap, "m_WordWrap");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_TextClipping, "m_TextClipping");
        transfer.Transfer(m_ImagePosition, "m_ImagePosition");
        transfer.Transfer(m_ContentOffset, "m_ContentOffset");
        transfer.Transfer(m_FixedWidth, "m_FixedWidth");
        transfer.Transfer(m_FixedHeight, "m_FixedHeight");
        transfer.Transfer(m_StretchWidth, "m_StretchWidth");
        transfer.Transfer(m_StretchHeight, "m_StretchHeight");
        transfer.Align();
    }
};
