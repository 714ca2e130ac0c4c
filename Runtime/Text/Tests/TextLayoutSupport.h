/*
 * Builds a font in memory, with no font file or texture, so that layout tests can check positions
 * worked out by hand. The constructor writes metrics and glyph records straight into the font's
 * data, then sorts the kerning and rebuilds the lookup. The other helpers widen literals to UTF-16
 * and give the text module a clock for one scope.
 */
#pragma once
// A static font with fixed metrics for exact layout numbers: size 10, ascent 8, descent -2,
// line spacing 12; 'A', 'B', 'V' advance 6, 'W' 10, 'F' 6 (stored flipped), space 3; the
// kerning pair (A, V) = -1.

#include <string>

#include "Runtime/Core/Managers/TimeManager.h"
#include "Runtime/Objects/GameManagers/GameManager.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/Tests/TextTestSupport.h"
#include "Runtime/Text/TextRenderingModule.h"

namespace texttest
{
    class FakeFont
    {
    public:
        explicit FakeFont(bool withSpace = true)
        {
            TextRendering::FontImpl& impl = m_Font->GetImpl();
            m_Font->SetName("Fake");
            m_Font->m_FontSize = 10;
            m_Font->m_LineSpacing = 12.0f;
            impl.m_Ascent = 8.0f;
            impl.m_Descent = -2.0f;
            impl.m_AsciiStartOffset = 0;
            impl.m_Tracking = 1.0f;
            // Each rectangle is x, y, width, height with y up from the baseline: A's top is at 8
            // and its height of -8 brings the bottom to 0. B starts 1 right of the pen and ends at
            // 5, short of its advance of 6.
            Add('A', 6, Rectf(0, 8, 5, -8));
            Add('B', 6, Rectf(1, 8, 4, -8));
            Add('V', 6, Rectf(0, 8, 6, -8));
            Add('W', 10, Rectf(0, 8, 10, -8));
            Add('F', 6, Rectf(0, 8, 5, -8), true);
            if (withSpace)
                Add(' ', 3, Rectf(0, 0, 0, 0));
            impl.m_KerningValues.push_back(TextRendering::KerningPair{'A', 'V', -1.0f});
            impl.SortKerning();
            impl.RebuildLookupTable();
        }
        TextRendering::Font& font() { return *m_Font; }
        TextRendering::FontImpl& impl() { return m_Font->GetImpl(); }

    private:
        void Add(int code, float advance, const Rectf& vert, bool flipped = false)
        {
            TextRendering::CharacterInfo info;
            info.index = code;
            info.uv = Rectf(0.1f, 0.2f, 0.3f, 0.4f);
            info.vert = vert;
            info.advance = advance;
            info.flipped = flipped;
            m_Font->GetImpl().m_CharacterRects.push_back(info);
        }

        Scoped<TextRendering::Font> m_Font;
    };

    // Each byte becomes one UTF-16 unit, with no UTF-8 decoding. The cast through unsigned char
    // stops sign extension: byte 0xE9 gives 0x00E9, not 0xFFE9.
    inline std::u16string U16(const char* text)
    {
        std::u16string out;
        for (const char* p = text; *p != 0; ++p)
            out.push_back((char16_t)(unsigned char)*p);
        return out;
    }

    // A time manager of the test's own installed and the text module started; both undone
    // with the scope.
    class TextModuleScope
    {
    public:
        TextModuleScope()
        {
            m_Time = CreateTestObject<TimeManager>();
            m_Time->Reset();
            m_Time->ResetClocks(true);
            m_PreviousTime = GetGameManagerIfExists(kTimeManagerSlot);
            SetGameManager(kTimeManagerSlot, m_Time);
            TextRenderingModuleStart();
        }
        ~TextModuleScope()
        {
            // The module stops while its clock is still installed, and the slot gets the previous
            // manager back before the test's own is deleted, so it never holds a deleted object.
            TextRenderingModuleStop();
            SetGameManager(kTimeManagerSlot, m_PreviousTime);
            DeleteObjectInternal(m_Time);
        }
        TextModuleScope(const TextModuleScope&) = delete;
        TextModuleScope& operator=(const TextModuleScope&) = delete;
        TimeManager& time() { return *m_Time; }

    private:
        TimeManager* m_Time = nullptr;
        GameManager* m_PreviousTime = nullptr;
    };
}
