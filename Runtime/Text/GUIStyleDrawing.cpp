// GUIStyle's drawing: state selection, background, content layout and clipping, and the
// native label, button and toggle.
#include <math.h>

#include "Runtime/Camera/GUILayer.h"
#include "Runtime/Core/Managers/GUIEventManager.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"
#include "Runtime/Shaders/Base/FastPropertyName.h"
#include "Runtime/Shaders/GlobalShaderState.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUIClip.h"
#include "Runtime/Text/GUIControls.h"
#include "Runtime/Text/GUIState.h"
#include "Runtime/Text/GUIStyle.h"
#include "Runtime/Text/TextMeshGenerator.h"
#include "Runtime/Textures/BuiltinTextures.h"
#include "Runtime/Textures/MeshDrawing.h"
#include "Runtime/Textures/Texture2D.h"

using TextRenderingPrivate::TextMeshGenerator;

namespace
{
    // A state counts as having a look only when its background ID resolves to a texture; a nonzero
    // ID that resolves to nothing is passed over like 0.
    bool Usable(const GUIStyleState& s) { return PPtr<Texture2D>::FromInstanceID(s.m_Background).Get() != nullptr; }

    // The right and bottom edges are excluded, so two controls sharing an edge never both contain
    // the mouse: x 10 with width 20 takes 10 but not 30.
    bool StyleRectContains(const Rectf& r, const Vector2f& p)
    {
        return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
    }

    ColorRGBAf Multiply(const ColorRGBAf& a, const ColorRGBAf& b) { return ColorRGBAf(a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a); }

    // The result refers into the clip stack's top entry, so it must not be kept across a change of
    // that stack.
    const Matrix4x4f& TopInverse(const GUIState& state)
    {
        return state.clip.entries.empty() ? Matrix4x4f::identity : state.clip.entries.back().inverseMatrix;
    }

    // Rects that do not meet give a size of 0 instead of a negative one: spans 0..10 and 20..30
    // yield x 20, width 0. DrawContent tests for this.
    Rectf Intersect(const Rectf& a, const Rectf& b)
    {
        const float x0 = fmaxf(a.x, b.x), y0 = fmaxf(a.y, b.y);
        const float x1 = fminf(a.x + a.width, b.x + b.width), y1 = fminf(a.y + a.height, b.y + b.height);
        return Rectf(x0, y0, fmaxf(x1 - x0, 0), fmaxf(y1 - y0, 0));
    }

    // The content's own size once the image is scaled to fit; false for an unknown position.
    bool LayOutSize(const Rectf& r, Vector2f& image, const Vector2f& text, int position, Vector2f& size)
    {
        // Skipping empty images avoids a division by zero. Text gets its room first and the image
        // shrinks into the rest, never growing: at position 0, a 40x40 image beside text 50 wide
        // in a 100x20 rect scales by min(20/40, 50/40) = 0.5 to 20x20. When the text alone fills
        // the width, the scale is held at 0.
        if (image.x > 0 && image.y > 0)
        {
            float s = 1;
            if (position == 0)
                s = fminf(fmaxf(fminf(r.height / image.y, (r.width - text.x) / image.x), 0), 1);
            else if (position == 1)
                s = fminf(fmaxf(fminf(r.width / image.x, (r.height - text.y) / image.y), 0), 1);
            else if (position == 2)
                s = fminf(fminf(r.height / image.y, r.width / image.x), 1);
            // Rounded to whole pixels; the caller's image size is overwritten, which
            // CalcContentRects relies on for its rects.
            image = Vector2f(floorf(image.x * s + 0.5f), floorf(image.y * s + 0.5f));
        }
        switch (position)
        {
            case 0: size = Vector2f(image.x + text.x, fmaxf(image.y, text.y)); return true;
            case 1: size = Vector2f(fmaxf(image.x, text.x), image.y + text.y); return true;
            case 2: size = image; return true;
            case 3: size = text; return true;
            default: return false;
        }
    }

    // The generator's vertices carry the text's colour (rich-text colours included), so the
    // material's own colour stays white.
    void DrawText(const TextMeshGenerator& generator, const Rectf& textRect, TextRendering::Font* font)
    {
        Material* material = GetGUIClipTextMaterial();
        GfxDevice* device = GetUncheckedGraphicsDevice();
        GlobalShaderState* context = GetGlobalShaderState();
        Mesh* mesh = generator.GetMesh();
        // Tested before the device or the material is changed, so an early return leaves nothing
        // to restore.
        if (material == nullptr || device == nullptr || context == nullptr || mesh == nullptr)
            return;
        material->SetColor(PropertyNameToIndex("_Color"), ColorRGBAf(1, 1, 1, 1));
        material->SetTexture(PropertyNameToIndex("_MainTex"), font != nullptr ? font->GetImpl().GetTexture() : nullptr);
        // Only the view matrix is set here, but the world matrix is saved too, so that whatever
        // the mesh draw sets does not leak into later GUI drawing.
        const Matrix4x4f savedView = device->GetViewMatrix();
        const Matrix4x4f savedWorld = device->GetWorldMatrix();
        // The text is placed by moving the view, not the vertices, so one generated mesh can serve
        // text at different positions.
        const Vector2f offset = TextMeshGenerator::GetRawTextOffset(generator, textRect);
        Matrix4x4f view;
        view.SetTranslate(Vector3f(offset.x, offset.y, 0));
        device->SetViewMatrix(view);
        Shader* shader = material->GetShader();
        const int subShader = shader != nullptr ? shader->GetActiveSubShaderIndex() : 0;
        for (int pass = 0; pass < material->GetPassCount(); ++pass)
        {
            // A negative result means the pass could not be applied; it is skipped and the others
            // still run.
            const int channels = material->ApplyPass(pass, *context, subShader, 0);
            if (channels >= 0)
                MeshDraw::DrawMeshWithMatrix((uint32_t)channels, *mesh, -1, Matrix4x4f::identity, 0);
        }
        device->SetViewMatrix(savedView);
        device->SetWorldMatrix(savedWorld);
    }
}

// Later tests override earlier ones: hover, then focus, then active, which also needs hover. The
// enabled flag comes from the current display's state, not from a parameter, so a caller drawing
// with a GUIState should have that display current for both to agree.
const GUIStyleState& GUIStyle::SelectState(bool hover, bool active, bool on, bool focused) const
{
    const bool enabled = GetCurrentGUIState().enabled;
    const GUIStyleState& h = on ? m_OnHover : m_Hover;
    const GUIStyleState& f = on ? m_OnFocused : m_Focused;
    const GUIStyleState& a = on ? m_OnActive : m_Active;
    const GUIStyleState* candidate = nullptr;
    if (hover && Usable(h))
        candidate = &h;
    // A focused control without a focus background borrows the hover look, even with the mouse
    // elsewhere.
    if (focused)
    {
        if (Usable(f))
            candidate = &f;
        else if (Usable(h))
            candidate = &h;
    }
    if (hover && active && Usable(a))
        candidate = &a;
    if (!on)
    {
        if (!enabled)
            candidate = &m_Normal;
        return candidate != nullptr && Usable(*candidate) ? *candidate : m_Normal;
    }
    // Two fallbacks follow when on: first m_OnNormal, then m_Normal if m_OnNormal has no
    // background. The text colour comes from the state finally chosen, so an m_OnNormal with a
    // text colour but no background has no effect.
    if (!enabled || candidate == nullptr || !Usable(*candidate))
        candidate = &m_OnNormal;
    return Usable(*candidate) ? *candidate : m_Normal;
}

// image and text are copies: LayOutSize scales the image in place and reports the combined size,
// which is aligned as one box before both parts are placed inside it.
void GUIStyle::CalcContentRects(const Rectf& r, Vector2f image, Vector2f text, int position, int alignment, const Vector2f& offset,
                                Rectf& imageRect, Rectf& textRect)
{
    imageRect = textRect = Rectf(0, 0, 0, 0);
    Vector2f size;
    if (!LayOutSize(r, image, text, position, size))
        return;
    // The alignment counts row by row from the top left: 5 is column 2, row 1, so the factors are
    // 1 and 0.5, right and middle. Values outside 0..8 read as top left.
    static const float kHorizontal[9] = {0, 0.5f, 1, 0, 0.5f, 1, 0, 0.5f, 1};
    static const float kVertical[9] = {0, 0, 0, 0.5f, 0.5f, 0.5f, 1, 1, 1};
    const bool known = alignment >= 0 && alignment < 9;
    const float hf = known ? kHorizontal[alignment] : 0, vf = known ? kVertical[alignment] : 0;
    // The free space is multiplied by the factor and the result rounded: x 10, width 100, content
    // 41 wide, centred, gives 10 + 29.5, rounded to 40. Content wider than the rect makes the free
    // space negative, so centred content sticks out on both sides.
    const float ex = floorf(offset.x + r.x + hf * (r.width - size.x) + 0.5f);
    const float ey = floorf(offset.y + r.y + vf * (r.height - size.y) + 0.5f);
    const float iw = image.x, ih = image.y, tw = text.x, th = text.y;
    switch (position)
    {
        case 0:
            if (iw > 0)
                imageRect = Rectf(ex, ey + (size.y - ih) * 0.5f, iw, ih);
            // One pixel separates image and text: an image 20 wide at x 40 puts the text at 61.
            // Without an image the text starts at the box's own edge.
            if (tw > 0)
                textRect = Rectf(iw > 0 ? ex + iw + 1 : ex, ey + (size.y - th) * 0.5f, tw, th);
            break;
        case 1:
            if (iw > 0)
                imageRect = Rectf(floorf(ex + (size.x - iw) * 0.5f + 0.5f), ey, iw, ih);
            // The smaller of the two is centred in the box's width. Without an image ih is 0, so
            // the text moves up to the top.
            if (tw > 0)
                textRect = Rectf(floorf(ex + (size.x - tw) * 0.5f + 0.5f), ey + ih, tw, th);
            break;
        case 2:
            if (iw > 0)
                imageRect = Rectf(floorf(ex + (size.x - iw) * 0.5f + 0.5f), ey, iw, ih);
            break;
        // Position 3 is the one value that gets here, since LayOutSize has already turned unknown
        // positions away.
        default:
            if (tw > 0)
                textRect = Rectf(ex, ey, tw, th);
            break;
    }
}

namespace
{
    void DrawBackground(const GUIStyle& style, GUIState& state, const Rectf& r, const GUIStyleState& s)
    {
        // Loaded before the texture test because DrawContent draws with this clip, also for a
        // state without a background.
        GUIClip::SetClipTextureRect(state.clip.visibleRect, TopInverse(state));
        Texture2D* background = PPtr<Texture2D>::FromInstanceID(s.m_Background).Get();
        if (background == nullptr)
            return;
        ColorRGBAf color = Multiply(state.color, state.backgroundColor);
        if (!state.enabled)
            color.a *= 0.5f;
        // Overflow enlarges the background alone; the content is still laid out in r. Left 2 and
        // right 3 turn x 10, width 100 into x 8, width 105.
        const RectOffset& o = style.m_Overflow;
        const Rectf grown(r.x - (float)o.m_Left, r.y - (float)o.m_Top, r.width + (float)(o.m_Left + o.m_Right),
                          r.height + (float)(o.m_Top + o.m_Bottom));
        const RectOffset& b = style.m_Border;
        DrawGUITexture(grown, background, b.m_Left, b.m_Right, b.m_Top, b.m_Bottom, ColorRGBA32::FromFloatColor(color),
                       GetGUIClipMaterial());
    }

    void DrawContent(const GUIStyle& style, GUIState& state, const Rectf& r, const GUIContent& content, const GUIStyleState& s)
    {
        const Rectf& visible = state.clip.visibleRect;
        const Matrix4x4f& inverse = TopInverse(state);
        ColorRGBAf c = Multiply(state.color, state.contentColor);
        // The text takes the state's text colour on top of the GUI tints, while the image takes
        // the tints alone; each alpha is halved separately when disabled.
        ColorRGBAf tc = Multiply(s.m_TextColor, c);
        if (!state.enabled)
        {
            c.a *= 0.5f;
            tc.a *= 0.5f;
        }
        // Position 2 shows the image alone, so no text is generated and the text size stays 0. The
        // colour is passed in here because it ends up in the vertices, not in the material.
        TextMeshGenerator* generator = style.m_ImagePosition != 2 && content.HasText()
                                           ? style.GetGenerator(r, content, ColorRGBA32::FromFloatColor(tc))
                                           : nullptr;
        const Vector2f textSize =
            generator != nullptr ? Vector2f(generator->GetTextRect().width, generator->GetTextRect().height) : Vector2f(0, 0);
        // Position 3 shows the text alone; the image is dropped before layout, so it takes no
        // room.
        Texture* image = style.m_ImagePosition != 3 ? PPtr<Texture>::FromInstanceID(content.image).Get() : nullptr;
        const Vector2f imageSize =
            image != nullptr ? Vector2f((float)image->GetDataWidth(), (float)image->GetDataHeight()) : Vector2f(0, 0);
        const Rectf contentRect = style.GetPaddedRect(r);
        Rectf imageRect, textRect;
        GUIStyle::CalcContentRects(contentRect, imageSize, textSize, style.m_ImagePosition, style.m_Alignment, style.m_ContentOffset,
                                   imageRect, textRect);

        bool clipped = false;
        if (style.m_TextClipping == 1)
        {
            // The size is worked out again on a copy, as CalcContentRects returns only the placed
            // rects. For an unknown position laidOut stays 0 and nothing is clipped.
            Vector2f scaledImage = imageSize, laidOut(0, 0);
            LayOutSize(contentRect, scaledImage, textSize, style.m_ImagePosition, laidOut);
            // The narrower clip is loaded only when the content does not fit: 140 wide in a 100
            // wide rect clips, 90 does not.
            if (contentRect.width < laidOut.x || contentRect.height < laidOut.y)
            {
                const Vector2f shift = style.m_ContentOffset + style.clipOffset;
                const Rectf clip =
                    Intersect(Rectf(contentRect.x + shift.x, contentRect.y + shift.y, contentRect.width, contentRect.height), visible);
                // Nothing would be visible. The clip has not been changed yet, so there is none to
                // put back.
                if (clip.width <= 0 || clip.height <= 0)
                    return;
                GUIClip::SetClipTextureRect(clip, inverse);
                clipped = true;
            }
        }
        if (generator != nullptr && textRect.width > 0)
            DrawText(*generator, textRect, style.GetCurrentFont());
        if (image != nullptr && imageRect.width > 0)
            DrawGUITexture(imageRect, image, 0, 0, 0, 0, ColorRGBA32::FromFloatColor(c), GetGUIClipMaterial());
        // Puts the wider clip back, so that the next control is not cut to this one's content
        // rect.
        if (clipped)
            GUIClip::SetClipTextureRect(visible, inverse);
    }

    // A bar is the white texture tinted with the colour and cut by the clip loaded at that moment.
    void DrawBar(const Rectf& bar, const ColorRGBAf& color)
    {
        if (Texture2D* white = GetBuiltinWhiteTexture())
            DrawGUITexture(bar, white, 0, 0, 0, 0, ColorRGBA32::FromFloatColor(color), GetGUIClipMaterial());
    }

    // The rect selection and composition bars reach across; loaded as the clip when the
    // style clips.
    Rectf SetUpTextClip(const GUIStyle& style, GUIState& state, const Rectf& r)
    {
        // The clip set here stays loaded after the return; DrawWithTextSelection resets it once
        // the bars are drawn. Without clipping the result is simply the padded rect.
        const Rectf& visible = state.clip.visibleRect;
        GUIClip::SetClipTextureRect(visible, TopInverse(state));
        Rectf area = style.GetPaddedRect(r);
        if (style.m_TextClipping == 1)
        {
            const Vector2f shift = style.m_ContentOffset + style.clipOffset;
            area = Intersect(area, visible);
            area.x += shift.x;
            area.y += shift.y;
            GUIClip::SetClipTextureRect(area, TopInverse(state));
        }
        return area;
    }
}

void GUIStyle::Draw(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
    // The edges are rounded, not the width, so neighbours keep a common edge: x 10.4 with width
    // 20.3 covers 10..31, and a control starting at 30.7 begins at 31. A fixed size of 0 means the
    // rect's own size is used.
    const float x = floorf(rect.x + 0.5f), y = floorf(rect.y + 0.5f);
    const Rectf r(x, y, floorf((m_FixedWidth != 0 ? m_FixedWidth : rect.width) + rect.x + 0.5f) - x,
                  floorf((m_FixedHeight != 0 ? m_FixedHeight : rect.height) + rect.y + 0.5f) - y);
    const Rectf& visible = state.clip.visibleRect;
    // Only the vertical direction is tested, and a rect that just touches the visible area is
    // still drawn.
    if (r.y + r.height < visible.y || r.y > visible.y + visible.height)
        return;
    // Dropping hover also drops the active look, since SelectState requires both. A state without
    // a keyboard state allows hover.
    const bool hoverAllowed = state.keyboardState == nullptr || state.keyboardState->hoverAllowed;
    const GUIStyleState& s = SelectState(isHover && hoverAllowed, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, r, s);
    DrawContent(*this, state, r, content, s);
}

int GUIStyle::CalcSelectionBars(const Rectf& area, const Vector2f& p0, const Vector2f& p1, float lineHeight, Rectf bars[3])
{
    // Positions within 0.01 of the same height count as one line. The extra pixel in the width
    // covers the end position itself.
    if (p0.y >= p1.y - 0.01f)
    {
        bars[0] = Rectf(p0.x, p0.y, p1.x - p0.x + 1, lineHeight);
        return 1;
    }
    int count = 0;
    const float right = area.x + area.width;
    // With area x 10, width 100, line height 16 and a selection from (50, 0) to (30, 48), the
    // first bar spans 50..110 at y 0, the block starts at y 16 with height 32, and the last bar
    // starts at x 10, y 48 with width 21.
    bars[count++] = Rectf(p0.x, p0.y, right - p0.x, lineHeight);
    const float between = p1.y - p0.y - lineHeight;
    // Zero when the two lines are adjacent, in which case there is no block between them.
    if (between > 0)
        bars[count++] = Rectf(area.x, p0.y + lineHeight, area.width, between);
    // A selection ending right at a line's start has nothing to mark on that line.
    if (p1.x != area.x)
        bars[count++] = Rectf(area.x, p1.y, p1.x - area.x + 1, lineHeight);
    return count;
}

void GUIStyle::CalcCompositionBars(const Rectf& area, Vector2f p0, const Vector2f& p1, float lineHeight, dynamic_array<Rectf>& bars)
{
    // The line is 3 percent of the line height but at least one pixel, with its lower edge at 95
    // percent: height 20 gives thickness 1 at 18 below the line's top. From y 0 to y 40 the bars
    // thus lie at 18, 38 and 58.
    const float thickness = fmaxf(lineHeight * 0.03f, 1.0f);
    const float below = lineHeight * 0.95f - thickness;
    const float step = ceilf(lineHeight);
    // A line height of 0 would never reach the last line.
    while (p0.y < p1.y - 0.01f && step > 0)
    {
        bars.push_back(Rectf(p0.x, p0.y + below, area.x + area.width + 1 - p0.x, thickness));
        p0.y += step;
        p0.x = area.x;
    }
    // The last or only line: p0.x is the composition's start on a single line, and the area's left
    // edge after a wrap.
    bars.push_back(Rectf(p0.x, p0.y + below, p1.x - p0.x + 1, thickness));
}

// The bars go between background and content so that the text is drawn over the selection. Without
// keyboard focus, or when disabled, first and last have no effect.
void GUIStyle::DrawWithTextSelection(GUIState& state, const Rectf& rect, const GUIContent& content, bool isHover, bool isActive,
                                     bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
    const Rectf r(floorf(rect.x + 0.5f), floorf(rect.y + 0.5f), floorf((m_FixedWidth != 0 ? m_FixedWidth : rect.width) + 0.5f),
                  floorf((m_FixedHeight != 0 ? m_FixedHeight : rect.height) + 0.5f));
    const GUIStyleState& s = SelectState(isHover, isActive, on, hasKeyboardFocus);
    DrawBackground(*this, state, r, s);
    if (hasKeyboardFocus && state.enabled)
    {
        const float lineHeight = GetLineHeight();
        if (drawSelectionAsComposition)
        {
            const Rectf area = SetUpTextClip(*this, state, r);
            // first and last may come in either order; the smaller index goes first, as the bar
            // calculations expect. Subtracting clipOffset moves the positions along with the
            // scrolled text.
            const Vector2f p0 = GetCursorPixelPosition(r, content, first < last ? first : last) - clipOffset;
            const Vector2f p1 = GetCursorPixelPosition(r, content, first < last ? last : first) - clipOffset;
            dynamic_array<Rectf> bars(kMemTempAlloc);
            CalcCompositionBars(area, p0, p1, lineHeight, bars);
            const ColorRGBAf color = Multiply(Multiply(s.m_TextColor, state.color), state.contentColor);
            for (const Rectf& bar : bars)
                DrawBar(bar, color);
            // Collapses the range so that the code below draws a cursor at its end instead of a
            // selection.
            first = last;
        }
        const Rectf area = SetUpTextClip(*this, state, r);
        if (first == last)
        {
            Vector2f p = GetCursorPixelPosition(r, content, last) - clipOffset;
            // A cursor after the last character of a full line would fall just outside the rect:
            // with x 10 and width 100, position 110 is drawn at 109.
            if (last >= content.textLength && p.x >= r.x + r.width)
                p.x -= 1;
            DrawBar(Rectf(p.x, p.y, 1, lineHeight), Multiply(cursorColor, state.color));
        }
        else
        {
            const Vector2f p0 = GetCursorPixelPosition(r, content, first < last ? first : last) - clipOffset;
            const Vector2f p1 = GetCursorPixelPosition(r, content, first < last ? last : first) - clipOffset;
            Rectf bars[3];
            const int count = CalcSelectionBars(area, p0, p1, lineHeight, bars);
            for (int k = 0; k < count; ++k)
                DrawBar(bars[k], Multiply(selectionColor, state.color));
        }
        // DrawContent loads a clip of its own only for overflowing content, so the bars' clip has
        // to be replaced first.
        GUIClip::SetClipTextureRect(state.clip.visibleRect, TopInverse(state));
    }
    DrawContent(*this, state, r, content, s);
}

void GUIStyle::DrawCursor(GUIState& state, const Rectf& rect, const GUIContent& content, int cursorIndex, const ColorRGBAf& cursorColor) const
{
    if (!state.enabled)
        return;
    // No clip is loaded here: the bar is cut by the one the previous drawing left.
    const Vector2f p = GetCursorPixelPosition(rect, content, cursorIndex) - clipOffset;
    DrawBar(Rectf(p.x, p.y, 1, GetLineHeight()), Multiply(cursorColor, state.color));
}

void GUIStyle::DrawControl(GUIState& state, const Rectf& rect, const GUIContent& content, int controlID, bool on) const
{
    const int32_t hot = state.keyboardState != nullptr ? state.keyboardState->hotControl : 0;
    const bool inside = StyleRectContains(rect, state.event->mousePosition);
    bool hovered = false;
    if (inside && state.clip.mouseInsideClip)
    {
        // Set even while another control is hot, but the hover look is withheld then, so dragging
        // from one button across others does not light them up.
        state.mouseUsed = true;
        hovered = controlID == hot || hot == 0;
    }
    const bool focused = controlID == state.keyboardControl && state.enabled && state.keyboardFocusAllowed;
    // A held button loses its active look when the mouse leaves it, matching DoButtonEvent, where
    // a release outside is no click.
    Draw(state, rect, content, hovered, controlID == hot && inside && state.enabled, on, focused);
    if (content.tooltip != nullptr && content.tooltipLength > 0)
    {
        const uint16_t* units = reinterpret_cast<const uint16_t*>(content.tooltip);
        // A hot control keeps its tooltip even after the mouse has left it. Controls drawn later
        // replace the text set by earlier ones.
        if (controlID == hot || hovered)
            state.SetMouseTooltip(units, content.tooltipLength);
        if (focused)
            state.SetKeyboardTooltip(units, content.tooltipLength);
    }
}

// [SECTION] Controls
namespace
{
    constexpr int kSpace = 32;

    // A click takes two events: the press inside makes the control hot, and the release clears
    // that and counts only if still inside. Between them GetEventTypeForControl sees the hot
    // control, so drags outside the clip still arrive here.
    bool DoButtonEvent(GUIState& state, const Rectf& rect, int controlID, bool on, const GUIContent& content, const GUIStyle& style)
    {
        GUIEvent& event = *state.event;
        GUIKeyboardState& keyboard = state.keyboardState != nullptr ? *state.keyboardState : GetGUIKeyboardState();
        const bool inside = StyleRectContains(rect, event.mousePosition);
        bool clicked = false;
        switch (GetEventTypeForControl(state, event, controlID))
        {
            case kGUIEventMouseDown:
                if (inside)
                {
                    keyboard.hotControl = controlID;
                    event.type = kGUIEventUsed;
                }
                break;
            case kGUIEventMouseUp:
                // The filter can let a release through to other controls too, so the owner is
                // checked. hotControl is cleared even for a release outside; otherwise the control
                // would go on capturing the mouse.
                if (keyboard.hotControl == controlID)
                {
                    keyboard.hotControl = 0;
                    event.type = kGUIEventUsed;
                    clicked = inside;
                }
                break;
            case kGUIEventMouseDrag:
                if (keyboard.hotControl == controlID)
                    event.type = kGUIEventUsed;
                break;
            case kGUIEventKeyDown:
                // Compares the typed character and clicks at once on key down, without passing
                // through hotControl.
                if (event.character == kSpace && controlID == state.keyboardControl)
                {
                    event.type = kGUIEventUsed;
                    clicked = true;
                }
                break;
            case kGUIEventRepaint:
                style.DrawControl(state, rect, content, controlID, on);
                break;
            default:
                break;
        }
        // Raised but never lowered here, so a later control cannot hide an earlier change;
        // BeginOnGUI resets it.
        if (clicked)
            state.changed = true;
        return clicked;
    }
}

namespace IMGUI
{
    // Takes no control ID, so adding or removing a label does not shift the IDs of the controls
    // after it.
    void DoLabel(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
    {
        if (state.event->type != kGUIEventRepaint)
            return;
        style.Draw(state, rect, content, false, false, false, false);
        const Vector2f mouse = state.event->mousePosition;
        // The visible rect is tested as well, so the part of a label that is scrolled out of view
        // shows no tooltip.
        if (content.tooltip != nullptr && content.tooltipLength > 0 && StyleRectContains(rect, mouse) && StyleRectContains(state.clip.visibleRect, mouse))
            state.SetMouseTooltip(reinterpret_cast<const uint16_t*>(content.tooltip), content.tooltipLength);
    }

    bool DoButton(GUIState& state, const Rectf& rect, const GUIContent& content, const GUIStyle& style)
    {
        // Taken for each event, before its type matters, so that the ID list is walked in the same
        // order in layout, repaint and input.
        const int controlID = GetControlID(state, kButtonHint, kFocusKeyboard, rect);
        return DoButtonEvent(state, rect, controlID, false, content, style);
    }

    // The new value is only returned, not stored: the caller has to pass it back in the next
    // event. The old value picks the on or off look during repaint.
    bool DoToggle(GUIState& state, const Rectf& rect, int controlID, bool value, const GUIContent& content, const GUIStyle& style)
    {
        return DoButtonEvent(state, rect, controlID, value, content, style) ? !value : value;
    }
}
