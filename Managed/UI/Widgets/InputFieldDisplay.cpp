// The input field's display: the label, the shown window of characters, the caret object with
// its blinking caret and selection quads, the layout answers, enable and disable.
#include <math.h>

#include <utility>

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Core/Object.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/Time.h"
#include "Managed/Api/Rendering/Display.h"
#include "Managed/Api/Rendering/Material.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Managed/Api/Rendering/Texture.h"
#include "Managed/Api/Text/TextGenerator.h"
#include "Managed/Api/UI/Canvas.h"
#include "Managed/UI/EventSystems/InputModules.h"
#include "Managed/UI/InputFieldTexts.h"
#include "Managed/UI/Layout/LayoutElement.h"
#include "Managed/UI/Utility/VertexHelper.h"
#include "Managed/UI/Widgets/InputField.h"
#include "Managed/UI/Widgets/Text.h"

namespace MorvaEngine::UI
{
    using Events::MorvaAction;

    // Created on first use and kept. This generator is filled with the whole display text, while
    // the text component's own cached generator describes the text set on the component, which is
    // the cut window. Indices from the two therefore differ by m_DrawStart.
    Ref<TextGenerator> InputField::get_inputTextGenerator()
    {
        if (m_InputTextGenerator.Get() == nullptr)
            m_InputTextGenerator = New<TextGenerator>();
        return m_InputTextGenerator;
    }

    // [SECTION] Label
    void InputField::UpdateLabel()
    {
        if (!Object::op_Implicit(m_TextComponent) || !Object::op_Implicit(m_TextComponent->get_font()) || m_PreventFontCallback)
            return;
        // UpdateLabel is also registered as a dirty-vertices callback on the text component in
        // OnEnable. While this flag is set, a callback raised by the work below returns at the
        // check above instead of recursing.
        m_PreventFontCallback = true;

        Ref<System::String> full = m_Text;
        Ref<System::String> composition = get_compositionString();
        // Text still being composed is shown at the caret but not stored: with m_Text "abcd",
        // caret 2 and composition "xy", full becomes "abxycd".
        if (!System::String::IsNullOrEmpty(composition))
            full = System::String::Concat(m_Text->Substring(0, m_CaretPosition), composition, m_Text->Substring(m_CaretPosition));
        // The mask has one character per character of full, so indices stay the same and the
        // widths measured below are those of the characters really drawn.
        Ref<System::String> display = m_InputType == InputType::Password ? System::String::Create(m_AsteriskChar, full->get_Length()) : full;

        // Tested on full rather than m_Text, so the placeholder already disappears when a
        // composition starts in an empty field.
        const bool empty = System::String::IsNullOrEmpty(full);
        if (Object::op_Implicit(m_Placeholder))
            m_Placeholder->set_enabled(empty);
        // Without input the window goes back to the start of the text. FitDrawRange then trims the
        // end to what fits, since a caret within the text can no longer lie beyond m_DrawEnd.
        if (!m_AllowInput)
        {
            m_DrawStart = 0;
            m_DrawEnd = m_Text->get_Length();
        }
        if (!empty)
        {
            const Vector2 extents = m_TextComponent->get_rectTransform()->get_rect().get_size();
            TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(extents);
            // Characters outside the rectangle need widths and lines too, because FitDrawRange
            // decides from them which part to scroll into view.
            settings.generateOutOfBounds = true;
            get_inputTextGenerator()->PopulateWithErrors(display, settings, get_gameObject());
            FitDrawRange(get_caretSelectPositionInternal());
            // m_DrawEnd is exclusive and may be larger than the display text, so it is capped
            // before it becomes a Substring length.
            const int32_t end = m_DrawEnd < display->get_Length() ? m_DrawEnd : display->get_Length();
            display = display->Substring(m_DrawStart, end - m_DrawStart);
            // Restarting the blink on an update keeps the caret visible right after a change
            // instead of leaving it in an off phase.
            RestartCaretBlink();
        }
        m_TextComponent->set_text(display);
        MarkGeometryDirty();
        m_PreventFontCallback = false;
    }

    // [SECTION] Lines and the shown window
    int32_t InputField::LineOfCharacter(int32_t charPos, Ref<TextGenerator> generator)
    {
        Ref<TextGenerator::ListOf<UILineInfo>> lines = generator->get_lines();
        const int32_t count = generator->get_lineCount();
        for (int32_t i = 0; i < count - 1; ++i)
            if (lines->get_Item(i + 1).startCharIndex > charPos)
                return i;
        return count - 1;
    }

    // Clamps line into the valid range before reading it. The generator must hold at least one
    // line, which FitDrawRange and CharacterIndexAt check before they call this.
    int32_t InputField::LineStart(Ref<TextGenerator> generator, int32_t line)
    {
        const int32_t count = generator->get_lineCount();
        line = line < 0 ? 0 : (line > count - 1 ? count - 1 : line);
        return generator->get_lines()->get_Item(line).startCharIndex;
    }

    int32_t InputField::LineEnd(Ref<TextGenerator> generator, int32_t line)
    {
        if (line < 0)
            line = 0;
        if (line + 1 < generator->get_lineCount())
            return generator->get_lines()->get_Item(line + 1).startCharIndex - 1;
        return generator->get_characterCountVisible();
    }

    // Moves m_DrawStart and m_DrawEnd so that the caret lies in the window and the window fits the
    // rectangle. Multi-line fields scroll by whole lines, single-line fields by characters. It
    // reads the field's own generator, so UpdateLabel must populate that first; with no lines the
    // window is left as it is.
    void InputField::FitDrawRange(int32_t caretPos)
    {
        Ref<TextGenerator> g = get_inputTextGenerator();
        const int32_t lineCount = g->get_lineCount();
        if (lineCount <= 0)
            return;
        const Vector2 extents = g->get_rectExtents().get_size();
        Ref<TextGenerator::ListOf<UILineInfo>> lines = g->get_lines();
        auto top = [&](int32_t i) { return lines->get_Item(i).topY; };
        // Y falls from line to line, so the bottom is topY minus height. The last line gets its
        // leading added back, as no further line needs that space.
        auto bottomOf = [&](int32_t i) {
            const UILineInfo& line = lines->get_Item(i);
            return line.topY - (float)line.height + (i == lineCount - 1 ? line.leading : 0.0f);
        };

        if (get_multiLine())
        {
            const int32_t c = LineOfCharacter(caretPos, g);
            if (caretPos > m_DrawEnd)
            {
                m_DrawEnd = LineEnd(g, c);
                const float bottom = bottomOf(c);
                int32_t s = c;
                while (s > 0 && top(s - 1) - bottom <= extents.y)
                    --s;
                m_DrawStart = LineStart(g, s);
                return;
            }
            if (caretPos < m_DrawStart)
                m_DrawStart = LineStart(g, c);
            // The caret is not below the window here, so the top line is kept and the end is
            // worked out again downwards, which also adapts to changed text or size.
            int32_t s = LineOfCharacter(m_DrawStart, g), e = s;
            const float topY = top(s);
            float bottom = bottomOf(e);
            while (e < lineCount - 1)
            {
                bottom = bottomOf(e + 1);
                if (topY - bottom > extents.y)
                    break;
                ++e;
            }
            m_DrawEnd = LineEnd(g, e);
            // If the loop above stopped at a line that did not fit, bottom belongs to that line
            // and nothing can be added here. Lines are added above only when the text ran out
            // first, for instance after a deletion, so the free space gets filled.
            while (s > 0 && top(s - 1) - bottom <= extents.y)
                --s;
            m_DrawStart = LineStart(g, s);
            return;
        }

        Ref<TextGenerator::ListOf<UICharInfo>> characters = g->get_characters();
        const int32_t n = g->get_characterCountVisible();
        // The text may have become shorter since the last call, so the old end is capped before
        // the caret is compared with it.
        if (m_DrawEnd > n)
            m_DrawEnd = n;
        float w = 0.0f;
        // A caret exactly at the end counts as outside only when the window is already scrolled.
        // With m_DrawStart at 0 the other branch keeps the window at the start of the text.
        if (caretPos > m_DrawEnd || (caretPos == m_DrawEnd && m_DrawStart > 0))
        {
            m_DrawEnd = caretPos;
            // Walks left from the caret while characters fit. With characters 10 wide, a width of
            // 50 and the caret at 8, indices 7 down to 3 fit and index 2 stops the loop.
            for (m_DrawStart = caretPos - 1; m_DrawStart >= 0; --m_DrawStart)
            {
                const float width = characters->get_Item(m_DrawStart).charWidth;
                if (w + width > extents.x)
                    break;
                w += width;
            }
            // The loop ends one index too far left, either on the character that did not fit or at
            // -1, so this steps back to the first shown character.
            ++m_DrawStart;
        }
        else
        {
            if (caretPos < m_DrawStart)
                m_DrawStart = caretPos;
            // The end is reset to the start and w is still 0, so the loop below measures the whole
            // window again from its first character.
            m_DrawEnd = m_DrawStart;
        }
        // Fills the remaining width to the right. In the scrolled case w already holds the
        // characters left of the caret; in the other case it begins at zero.
        while (m_DrawEnd < n)
        {
            w += characters->get_Item(m_DrawEnd).charWidth;
            if (w > extents.x)
                break;
            ++m_DrawEnd;
        }
    }

    // Maps a position to a line of the generator. The result can be -1 for above the first line,
    // or the line count for below the last, and CharacterIndexAt handles both. A single-line field
    // answers 0 for any height.
    int32_t InputField::LineAt(Vector2 pos, Ref<TextGenerator> generator)
    {
        if (!get_multiLine())
            return 0;
        // Line metrics are in generator units, so the local position is scaled up by the pixels
        // per unit before comparing.
        const float y = pos.y * m_TextComponent->get_pixelsPerUnit();
        float lastBottom = 0.0f;
        Ref<TextGenerator::ListOf<UILineInfo>> lines = generator->get_lines();
        const int32_t count = generator->get_lineCount();
        for (int32_t i = 0; i < count; ++i)
        {
            const UILineInfo line = lines->get_Item(i);
            // The point lies in the gap above line i, and the nearer line wins. If the previous
            // bottom is -20 and this top is -24, the middle is -22: y = -21 goes to line i - 1, y
            // = -23 to line i.
            if (y > line.topY)
                return y > line.topY - 0.5f * (line.topY - lastBottom) ? i - 1 : i;
            const float bottom = line.topY - (float)line.height;
            if (y > bottom)
                return i;
            lastBottom = bottom;
        }
        return count;
    }

    // Returns the caret index nearest to a point in the text component's local space. It uses the
    // component's cached generator, so the index counts within the shown window, not within
    // m_Text.
    int32_t InputField::CharacterIndexAt(Vector2 pos)
    {
        Ref<TextGenerator> g = m_TextComponent->get_cachedTextGenerator();
        if (g->get_lineCount() <= 0)
            return 0;
        const int32_t line = LineAt(pos, g);
        if (line < 0)
            return 0;
        if (line >= g->get_lineCount())
            return g->get_characterCountVisible();
        const float ppu = m_TextComponent->get_pixelsPerUnit();
        Ref<TextGenerator::ListOf<UICharInfo>> characters = g->get_characters();
        const int32_t end = LineEnd(g, line), visible = g->get_characterCountVisible();
        for (int32_t i = LineStart(g, line); i < end && i < visible; ++i)
        {
            const UICharInfo info = characters->get_Item(i);
            const float cx = info.cursorPosition.x / ppu;
            // Compares the distances to the character's left and right edges. For a character from
            // 10 to 18, x = 13 gives 3 < 5 and returns i; x = 15 gives 5 < 3, which fails, so the
            // next character's left edge is tried. A point right of the line falls through to its
            // end.
            if (pos.x - cx < cx + info.charWidth / ppu - pos.x)
                return i;
        }
        return end;
    }

    // [SECTION] Caret blinking
    void InputField::StartCaretBlink()
    {
        if (!m_AllowInput)
            return;
        if (m_CaretBlinkRate > 0.0f)
        {
            if (m_BlinkCoroutine.Get() == nullptr)
            {
                m_BlinkCoroutine = CaretBlink(Ref<InputField>(this));
                StartCoroutine(m_BlinkCoroutine);
            }
        }
        else
        {
            m_CaretVisible = true;
        }
    }

    // Moves the phase origin to now, so a running coroutine starts its on half again, and starts a
    // coroutine if there is none.
    void InputField::RestartCaretBlink()
    {
        if (!m_AllowInput)
            return;
        m_CaretVisible = true;
        m_BlinkStartTime = Time::get_unscaledTime();
        StartCaretBlink();
    }

    // Runs once per frame until input stops or the rate drops to zero. The first step only shows
    // the caret and yields, so the conditions are first tested on the following step.
    Ref<System::Collections::IEnumerator> InputField::CaretBlink(Ref<InputField> field)
    {
        field->m_CaretVisible = true;
        co_yield nullptr;
        while (field->m_AllowInput && field->m_CaretBlinkRate > 0.0f)
        {
            // The rate is in blinks per second: a rate of 2 gives a period of 0.5 s, with the
            // caret on for the first 0.25 s. It is read again each pass, so a changed rate takes
            // effect without a restart. Unscaled time keeps the caret blinking while the game's
            // time scale is zero.
            const float period = 1.0f / field->m_CaretBlinkRate;
            const bool on = fmodf(Time::get_unscaledTime() - field->m_BlinkStartTime, period) < period * 0.5f;
            if (field->m_CaretVisible != on)
            {
                field->m_CaretVisible = on;
                // With a selection no caret is drawn, so a changed phase needs no new mesh.
                if (!field->get_hasSelection())
                    field->MarkGeometryDirty();
            }
            co_yield nullptr;
        }
        // Clearing the handle lets StartCaretBlink create a new coroutine the next time input
        // begins.
        field->m_BlinkCoroutine = nullptr;
    }

    // [SECTION] Caret object and mesh
    void InputField::MarkGeometryDirty() { CanvasUpdateRegistry::RegisterCanvasElementForGraphicRebuild(Ref<ICanvasElement>(Ref<InputField>(this))); }

    // Called back after MarkGeometryDirty has registered the field. Only the late pre-render stage
    // builds the mesh; other stages are ignored.
    void InputField::Rebuild(CanvasUpdate executing)
    {
        if (executing == CanvasUpdate::LatePreRender)
            UpdateGeometry();
    }

    void InputField::UpdateCaretMaterial()
    {
        if (!Object::op_Implicit(m_TextComponent) || !Object::op_Implicit(m_CaretRenderer))
            return;
        // Passing the default material through the text component gives the caret the same
        // material changes as the text, such as masking. The white texture leaves the vertex
        // colours as they are.
        m_CaretRenderer->SetMaterial(m_TextComponent->GetModifiedMaterial(Graphic::get_defaultGraphicMaterial()), Texture2D::get_whiteTexture());
    }

    // Caret and selection vertices are computed in the text component's local space, so the caret
    // object must have an identical transform to place them correctly. The values are written only
    // if at least one differs.
    void InputField::AlignCaretTransform()
    {
        if (!Object::op_Implicit(m_TextComponent) || !Object::op_Implicit(m_CaretRectTransform))
            return;
        Ref<RectTransform> text = m_TextComponent->get_rectTransform();
        Ref<RectTransform> caret = m_CaretRectTransform;
        if (caret->get_localPosition() != text->get_localPosition() ||
            Quaternion::op_Inequality(caret->get_localRotation(), text->get_localRotation()) ||
            caret->get_localScale() != text->get_localScale() || caret->get_anchorMin() != text->get_anchorMin() ||
            caret->get_anchorMax() != text->get_anchorMax() || caret->get_anchoredPosition() != text->get_anchoredPosition() ||
            caret->get_sizeDelta() != text->get_sizeDelta() || caret->get_pivot() != text->get_pivot())
        {
            caret->set_localPosition(text->get_localPosition());
            caret->set_localRotation(text->get_localRotation());
            caret->set_localScale(text->get_localScale());
            caret->set_anchorMin(text->get_anchorMin());
            caret->set_anchorMax(text->get_anchorMax());
            caret->set_anchoredPosition(text->get_anchoredPosition());
            caret->set_sizeDelta(text->get_sizeDelta());
            caret->set_pivot(text->get_pivot());
        }
    }

    // Creates the caret object on first need, then refills its mesh and hands it to the renderer.
    // If get_shouldHideMobileInput answers false, nothing is created or drawn here.
    void InputField::UpdateGeometry()
    {
        if (!get_shouldHideMobileInput())
            return;
        if (!Object::op_Implicit(m_CaretRenderer) && Object::op_Implicit(m_TextComponent))
        {
            Ref<ArrayOf<System::Type>> components = ArrayOf<System::Type>::New(2);
            components->at(0) = TypeOf<RectTransform>();
            components->at(1) = TypeOf<CanvasRenderer>();
            Ref<GameObject> go = New<GameObject>(System::String::Concat(get_gameObject()->get_name(), InputFieldTexts::CaretSuffix()), components);
            go->set_hideFlags(HideFlags::DontSave);
            // The caret object is a sibling of the text and goes first, so it is drawn before the
            // text and the selection quads appear behind the letters. Sharing the parent also lets
            // AlignCaretTransform copy local values directly.
            go->get_transform()->SetParent(m_TextComponent->get_transform()->get_parent());
            go->get_transform()->SetAsFirstSibling();
            go->set_layer(get_gameObject()->get_layer());
            m_CaretRectTransform = go->GetComponent<RectTransform>();
            m_CaretRenderer = go->GetComponent<CanvasRenderer>();
            UpdateCaretMaterial();
            // Keeps a layout group on the parent from arranging the caret object as if it were
            // content.
            go->AddComponent<LayoutElement>()->set_ignoreLayout(true);
            AlignCaretTransform();
        }
        if (!Object::op_Implicit(m_CaretRenderer))
            return;
        if (m_CaretMesh.Get() == nullptr)
            m_CaretMesh = New<Mesh>();
        FillCaretMesh(m_CaretMesh);
        m_CaretRenderer->SetMesh(m_CaretMesh);
    }

    // Draws either the caret or the selection, never both. FillMesh also runs when input is off:
    // the helper is then empty, which wipes an earlier caret or selection from the mesh.
    void InputField::FillCaretMesh(Ref<Mesh> mesh)
    {
        Ref<VertexHelper> vh = New<VertexHelper>();
        try
        {
            if (m_AllowInput)
            {
                const Vector2 offset = m_TextComponent->PixelAdjustPoint(Vector2(0.0f, 0.0f));
                if (!get_hasSelection())
                    GenerateCaret(vh, offset);
                else
                    GenerateSelection(vh, offset);
            }
            vh->FillMesh(mesh);
        }
        catch (const QuoraxExceptionWrapper&)
        {
            // The helper is disposed here before rethrowing, as the normal path's Dispose below is
            // not reached.
            vh->Dispose();
            throw;
        }
        vh->Dispose();
    }

    // These four vertices are reused for each caret quad; GenerateCaret rewrites only their colour
    // and position.
    void InputField::CreateCursorVerts()
    {
        m_CursorVerts = Array<UIVertex>::New(4);
        for (int32_t i = 0; i < 4; ++i)
        {
            m_CursorVerts->at(i) = UIVertex::GetDefaultVertex();
            m_CursorVerts->at(i).uv0 = Vector2(0.0f, 0.0f);
        }
    }

    // Adds one quad at the caret and reports its place to the input for composition. In the off
    // phase it returns at once, so neither happens.
    void InputField::GenerateCaret(Ref<VertexHelper> vh, Vector2 offset)
    {
        if (!m_CaretVisible)
            return;
        if (m_CursorVerts.Get() == nullptr)
            CreateCursorVerts();
        // The component's generator knows only the shown window, so the index is made relative to
        // it: caret 8 with m_DrawStart 3 becomes 5.
        int32_t a = get_caretPositionInternal() - m_DrawStart;
        if (a < 0)
            a = 0;
        Ref<TextGenerator> g = m_TextComponent->get_cachedTextGenerator();
        if (g.Get() == nullptr || g->get_lineCount() == 0)
            return;
        const float ppu = m_TextComponent->get_pixelsPerUnit();
        float x = 0.0f;
        // An index without a character entry leaves x at 0 rather than reading past the list.
        if (a < g->get_characters()->get_Count())
            x = g->get_characters()->get_Item(a).cursorPosition.x;
        x /= ppu;
        // Stops the caret's left edge at the right border of the text rectangle, for example after
        // trailing characters that run beyond it.
        const float right = m_TextComponent->get_rectTransform()->get_rect().get_xMax();
        if (x > right)
            x = right;
        const UILineInfo line = g->get_lines()->get_Item(LineOfCharacter(a, g));
        const float y = line.topY / ppu, h = (float)line.height / ppu;
        const Color32 color = Color32::op_Implicit(get_caretColor());
        const float width = (float)m_CaretWidth;
        // Corners run bottom left, bottom right, top right, top left. The caret extends from x to
        // the right by m_CaretWidth.
        const Vector3 corners[4] = { Vector3(x, y - h, 0.0f), Vector3(x + width, y - h, 0.0f), Vector3(x + width, y, 0.0f), Vector3(x, y, 0.0f) };
        const bool shifted = offset != Vector2(0.0f, 0.0f);
        for (int32_t i = 0; i < 4; ++i)
        {
            UIVertex& v = m_CursorVerts->at(i);
            v.color = color;
            v.position = corners[i];
            if (shifted)
            {
                v.position.x += offset.x;
                v.position.y += offset.y;
            }
        }
        vh->AddUIVertexQuad(m_CursorVerts);

        int32_t screenHeight = Screen::get_height();
        Ref<Canvas> canvas = m_TextComponent->get_canvas();
        if (Object::op_Implicit(canvas))
        {
            // A canvas on a secondary display uses that display's rendering height. Display 0 or
            // an index outside the list keeps the main screen height.
            const int32_t display = canvas->get_targetDisplay();
            Ref<Display::DisplayArray> displays = Display::Displays();
            if (display > 0 && displays.Get() != nullptr && display < displays->get_Length())
                screenHeight = displays->at(display)->get_renderingHeight();
        }
        if (Ref<EventSystems::BaseInput> input = CurrentInput(); input.Get() != nullptr)
            input->set_compositionCursorPos(Vector2(x, (float)screenHeight - y));
    }

    // Adds one quad per selected line. With s = 2, e = 6 after the adjustments below and a first
    // line ending at 4, it draws characters 2 to 4 and then 5 to 6.
    void InputField::GenerateSelection(Ref<VertexHelper> vh, Vector2 offset)
    {
        int32_t s = get_caretPositionInternal() - m_DrawStart, e = get_caretSelectPositionInternal() - m_DrawStart;
        // A selection may begin before the window, so both ends are clamped to its start. They are
        // then put in order, because the caret can stand on either side of the selection's other
        // end.
        s = s < 0 ? 0 : s;
        e = e < 0 ? 0 : e;
        if (s > e)
            std::swap(s, e);
        // Turns the exclusive end into the last selected character. If both ends are equal after
        // clamping, e is below s and the loop draws nothing.
        e -= 1;
        Ref<TextGenerator> g = m_TextComponent->get_cachedTextGenerator();
        if (g->get_lineCount() <= 0)
            return;
        const float ppu = m_TextComponent->get_pixelsPerUnit();
        const Rect rect = m_TextComponent->get_rectTransform()->get_rect();
        int32_t line = LineOfCharacter(s, g);
        int32_t lineEnd = LineEnd(g, line);
        UIVertex vertex = UIVertex::GetDefaultVertex();
        vertex.uv0 = Vector2(0.0f, 0.0f);
        vertex.color = Color32::op_Implicit(m_SelectionColor);
        Ref<TextGenerator::ListOf<UICharInfo>> characters = g->get_characters();
        Ref<TextGenerator::ListOf<UILineInfo>> lines = g->get_lines();
        const int32_t count = g->get_characterCount();
        for (int32_t c = s; c <= e && c < count; ++c)
        {
            // Only the last character of a line or of the selection closes a quad; those between
            // are covered by it.
            if (c != lineEnd && c != e)
                continue;
            const UILineInfo info = lines->get_Item(line);
            const UICharInfo first = characters->get_Item(s), last = characters->get_Item(c);
            const Vector2 start(first.cursorPosition.x / ppu, info.topY / ppu);
            Vector2 end((last.cursorPosition.x + last.charWidth) / ppu, start.y - (float)info.height / ppu);
            // A line's last character can report a position outside the rectangle, so the quad is
            // then drawn to the right edge.
            if (end.x > rect.get_xMax() || end.x < rect.get_xMin())
                end.x = rect.get_xMax();
            // The vertex count before adding is the index of this quad's first corner, so the
            // triangles refer to the right vertices when several lines are selected.
            const int32_t q = vh->get_currentVertCount();
            const Vector2 corners[4] = { Vector2(start.x, end.y), Vector2(end.x, end.y), Vector2(end.x, start.y), Vector2(start.x, start.y) };
            for (const Vector2& corner : corners)
            {
                vertex.position = Vector3(corner.x + offset.x, corner.y + offset.y, 0.0f);
                vh->AddVert(vertex);
            }
            vh->AddTriangle(q, q + 1, q + 2);
            vh->AddTriangle(q + 2, q + 3, q);
            // The next quad begins with the character after this one, on the following line.
            s = c + 1;
            ++line;
            lineEnd = LineEnd(g, line);
        }
    }

    // [SECTION] Layout answers
    float InputField::get_preferredWidth()
    {
        if (!Object::op_Implicit(m_TextComponent))
            return 0.0f;
        const TextGenerationSettings settings = m_TextComponent->GetGenerationSettings(Vector2(0.0f, 0.0f));
        return m_TextComponent->get_cachedTextGeneratorForLayout()->GetPreferredWidth(m_Text, settings) / m_TextComponent->get_pixelsPerUnit();
    }

    // Uses the rectangle's current width so that wrapped lines count; the result therefore depends
    // on the width being settled first.
    float InputField::get_preferredHeight()
    {
        if (!Object::op_Implicit(m_TextComponent))
            return 0.0f;
        const TextGenerationSettings settings =
            m_TextComponent->GetGenerationSettings(Vector2(m_TextComponent->get_rectTransform()->get_rect().get_size().x, 0.0f));
        return m_TextComponent->get_cachedTextGeneratorForLayout()->GetPreferredHeight(m_Text, settings) / m_TextComponent->get_pixelsPerUnit();
    }

    // [SECTION] Enable and disable
    void InputField::OnEnable()
    {
        Selectable::OnEnable();
        // The length is read just below and UpdateLabel takes substrings, so a null text is
        // replaced by the empty string first.
        if (m_Text.Get() == nullptr)
            m_Text = System::String::Empty();
        m_DrawStart = 0;
        m_DrawEnd = m_Text->get_Length();
        // OnDisable clears the caret renderer but keeps its object, so after enabling again the
        // material has to be set anew.
        if (Object::op_Implicit(m_CaretRenderer))
            UpdateCaretMaterial();
        if (Object::op_Implicit(m_TextComponent))
        {
            // These three registrations must match the ones removed in OnDisable. A callback left
            // behind would keep updating a disabled field.
            m_TextComponent->RegisterDirtyVerticesCallback(MorvaAction<>::Bind<&InputField::MarkGeometryDirty>(Ref<InputField>(this)));
            m_TextComponent->RegisterDirtyVerticesCallback(MorvaAction<>::Bind<&InputField::UpdateLabel>(Ref<InputField>(this)));
            m_TextComponent->RegisterDirtyMaterialCallback(MorvaAction<>::Bind<&InputField::UpdateCaretMaterial>(Ref<InputField>(this)));
            UpdateLabel();
        }
    }

    void InputField::OnDisable()
    {
        // Dropping the handle first lets the next activation start a fresh blink coroutine.
        m_BlinkCoroutine = nullptr;
        DeactivateInputField();
        if (Object::op_Implicit(m_TextComponent))
        {
            m_TextComponent->UnregisterDirtyVerticesCallback(MorvaAction<>::Bind<&InputField::MarkGeometryDirty>(Ref<InputField>(this)));
            m_TextComponent->UnregisterDirtyVerticesCallback(MorvaAction<>::Bind<&InputField::UpdateLabel>(Ref<InputField>(this)));
            m_TextComponent->UnregisterDirtyMaterialCallback(MorvaAction<>::Bind<&InputField::UpdateCaretMaterial>(Ref<InputField>(this)));
        }
        // Done after deactivation and unregistering, so a rebuild queued up to this point is
        // removed as well.
        CanvasUpdateRegistry::UnRegisterCanvasElementForRebuild(Ref<ICanvasElement>(Ref<InputField>(this)));
        if (Object::op_Implicit(m_CaretRenderer))
            m_CaretRenderer->Clear();
        if (m_CaretMesh.Get() != nullptr)
        {
            // The mesh belongs to this field and is destroyed here; the null makes UpdateGeometry
            // create a new one when needed.
            Object::DestroyImmediate(m_CaretMesh);
            m_CaretMesh = nullptr;
        }
        Selectable::OnDisable();
    }
}
