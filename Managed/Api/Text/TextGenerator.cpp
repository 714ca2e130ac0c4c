/*
 * Lays out a string through the engine's text generator and remembers the outcome until the string
 * or the settings change. Populate, PopulateWithErrors and the preferred-size calls go through
 * PopulateWithError, which answers an equal request from memory and otherwise runs PopulateAlways.
 * That stores the request, marks the fetched lists as stale, validates the settings and calls the
 * engine. Vertices, characters and lines are fetched on their first read afterwards, so populate
 * before reading them. The preferred-size calls share this state: they replace the last request
 * with their own adjusted one.
 */
#include "Managed/Api/Text/TextGenerator.h"

#include <stddef.h>

#include "Managed/Api/ApiTexts.h"
#include "Managed/Api/Logging/Debug.h"
#include "Managed/Api/Math/Mathf.h"

namespace MorvaEngine
{
    using Q = QuoraxObject*;

    namespace
    {
        // Mathf.Approximately on four lanes at once, with its floor (Epsilon * 8) read once per
        // comparison of records: |b - a| < max(0.000001 * max(|a|, |b|), floor), each max
        // being "x > y ? x : y" and NaN comparing unequal, as the scalar form. The records'
        // comparison has no side effects, so every lane is evaluated.
        typedef float Lanes __attribute__((vector_size(16)));
        // A comparison of float lanes yields this type: all bits set in a lane that holds true, 0
        // in one that does not.
        typedef int32_t LaneMask __attribute__((vector_size(16)));

        // Reads 16 bytes, so four floats must lie in a row from p. Copying the bytes means p need
        // not be aligned to 16.
        inline Lanes Load(const float* p)
        {
            Lanes v;
            __builtin_memcpy(&v, p, sizeof(v));
            return v;
        }

        inline Lanes Abs(Lanes v)
        {
            LaneMask bits;
            __builtin_memcpy(&bits, &v, sizeof(bits));
            // Clears the sign bit of each lane and keeps the rest, so -2 becomes 2 and a NaN stays
            // a NaN.
            bits &= 0x7fffffff;
            __builtin_memcpy(&v, &bits, sizeof(v));
            return v;
        }

        // For 1000 and 1000.0005 the limit is about 0.001, so they count as near; 1000 and 1000.01
        // do not. Close to zero the scaled limit shrinks away and the floor decides instead.
        inline LaneMask Near(Lanes a, Lanes b, float floor)
        {
            const Lanes absA = Abs(a), absB = Abs(b);
            const Lanes larger = absA > absB ? absA : absB;
            const Lanes scaled = larger * 1e-6f;
            const Lanes floors = { floor, floor, floor, floor };
            return Abs(b - a) < (scaled > floors ? scaled : floors);
        }

        // The lanes are all ones or 0, so the combined value is nonzero only when all four pass. A
        // lane that carries no data must therefore hold equal values on both sides.
        inline bool AllNear(Lanes a, Lanes b, float floor)
        {
            const LaneMask near = Near(a, b, floor);
            return (near[0] & near[1] & near[2] & near[3]) != 0;
        }

        // The format calls of Debug take their arguments as an array; this builds one of length 1.
        Ref<Array<Ref<System::Object>>> OneArgument(Ref<System::Object> argument)
        {
            Ref<Array<Ref<System::Object>>> args = Array<Ref<System::Object>>::New(1);
            args->at(0) = argument;
            return args;
        }
    }

    // [SECTION] Settings
    bool TextGenerationSettings::Equals(const TextGenerationSettings& other) const
    {
        // The load from generationExtents.x runs on into pivot, so one comparison covers both
        // vectors. The check stops the build if a field is ever put between them.
        static_assert(__builtin_offsetof(TextGenerationSettings, pivot) == __builtin_offsetof(TextGenerationSettings, generationExtents) + 8,
                      "extents and pivot are read as four lanes");
        const float floor = Mathf::GetEpsilon() * 8.0f;
        // The 18 steps: colour; font size; scale factor; best-fit sizes; line spacing; style;
        // rich text; anchor; align by geometry; best fit; update bounds; out of bounds;
        // overflows; extents; pivot; font.
        const Lanes scalars = { scaleFactor, lineSpacing, 0.0f, 0.0f };
        // The unused lanes are zero on both sides: their difference of 0 lies below the positive
        // floor, so they pass.
        const Lanes otherScalars = { other.scaleFactor, other.lineSpacing, 0.0f, 0.0f };
        // Floats are compared with tolerance, integers, flags and enums exactly. The chain stops
        // at the first difference, so the font comparison is reached only when everything else
        // matches.
        return AllNear(Load(&color.r), Load(&other.color.r), floor) && fontSize == other.fontSize &&
               AllNear(scalars, otherScalars, floor) && resizeTextMinSize == other.resizeTextMinSize &&
               resizeTextMaxSize == other.resizeTextMaxSize && fontStyle == other.fontStyle && richText == other.richText &&
               textAnchor == other.textAnchor && alignByGeometry == other.alignByGeometry &&
               resizeTextForBestFit == other.resizeTextForBestFit && updateBounds == other.updateBounds &&
               generateOutOfBounds == other.generateOutOfBounds && horizontalOverflow == other.horizontalOverflow &&
               verticalOverflow == other.verticalOverflow && AllNear(Load(&generationExtents.x), Load(&other.generationExtents.x), floor) &&
               Object::op_Equality(font, other.font);
    }

    // [SECTION] Generator
    TextGenerator::TextGenerator() : TextGenerator(50) {}

    TextGenerator::TextGenerator(int32_t initialCapacity)
    {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Winvalid-offsetof"
        static_assert(offsetof(TextGenerator, m_Ptr) == 16, "the engine keeps its generator in the first field");
#pragma GCC diagnostic pop
        // Four vertices for each character, with room for one character more than asked: a
        // capacity of 50 gives 204 vertices and 51 characters. The line list starts at 20 whatever
        // the capacity.
        m_Verts = New<ListOf<UIVertex>>((initialCapacity + 1) * 4);
        m_Characters = New<ListOf<UICharInfo>>(initialCapacity + 1);
        m_Lines = New<ListOf<UILineInfo>>(20);
        Init();
    }

    // Works as a try/finally: the base finalizer runs whether or not Dispose throws a managed
    // exception, and the exception then goes on to the caller.
    void TextGenerator::Finalize()
    {
        try
        {
            Dispose();
        }
        catch (const QuoraxExceptionWrapper&)
        {
            System::Object::Finalize();
            throw;
        }
        System::Object::Finalize();
    }

    // Works on its own copy, so the caller's settings stay as they were. A live dynamic font
    // passes unchanged; for a static, null or destroyed font, custom size, style and best fit are
    // taken out.
    TextGenerationSettings TextGenerator::ValidatedSettings(TextGenerationSettings settings)
    {
        const bool liveFont = Object::op_Implicit(settings.font);
        if (liveFont && settings.font->get_dynamic())
            return settings;
        if (settings.fontSize != 0 || settings.fontStyle != FontStyle::Normal)
        {
            // Only a live font has a name to report, so without one the reset is silent. Size and
            // style share one warning: size 14 in bold on a static font logs once, then becomes
            // size 0 and Normal.
            if (liveFont)
                Debug::LogWarningFormat(settings.font, ApiTexts::FontSizeStyleNotDynamic(), OneArgument(settings.font->get_name()));
            settings.fontSize = 0;
            settings.fontStyle = FontStyle::Normal;
        }
        // Tested apart from size and style, so a static font with both kinds of setting logs two
        // warnings.
        if (settings.resizeTextForBestFit)
        {
            if (liveFont)
                Debug::LogWarningFormat(settings.font, ApiTexts::FontBestFitNotDynamic(), OneArgument(settings.font->get_name()));
            settings.resizeTextForBestFit = false;
        }
        return settings;
    }

    // Lets the text overflow both ways, so that the extents do not limit the measured width. The
    // settings come by value, so these changes do not reach the caller.
    float TextGenerator::GetPreferredWidth(Ref<System::String> str, TextGenerationSettings settings)
    {
        settings.horizontalOverflow = HorizontalWrapMode::Overflow;
        settings.verticalOverflow = VerticalWrapMode::Overflow;
        settings.updateBounds = true;
        // Has to come before the rectangle is read, which describes the last populate. The error
        // is not looked at here; the width is returned either way.
        PopulateWithError(str, settings);
        return get_rectExtents().get_width();
    }

    // Unlike the width, this keeps the caller's horizontal mode, so lines wrapped at the given
    // extents count towards the height.
    float TextGenerator::GetPreferredHeight(Ref<System::String> str, TextGenerationSettings settings)
    {
        settings.verticalOverflow = VerticalWrapMode::Overflow;
        settings.updateBounds = true;
        PopulateWithError(str, settings);
        return get_rectExtents().get_height();
    }

    // Returns true only for a result without errors. Size and style errors are logged against
    // context; another error gives false without a message here.
    bool TextGenerator::PopulateWithErrors(Ref<System::String> str, const TextGenerationSettings& settings, Ref<GameObject> context)
    {
        const TextGenerationError error = PopulateWithError(str, settings);
        if (error == TextGenerationError::None)
            return true;
        // The error is a set of bits, so both tests run and one call can log both messages.
        if (((int32_t)error & (int32_t)TextGenerationError::CustomSizeOnNonDynamicFont) != 0)
            Debug::LogErrorFormat(context, ApiTexts::FontSizeNotSupported(), OneArgument(settings.font));
        if (((int32_t)error & (int32_t)TextGenerationError::CustomStyleOnNonDynamicFont) != 0)
            Debug::LogErrorFormat(context, ApiTexts::FontStyleNotSupported(), OneArgument(settings.font));
        return false;
    }

    // Reduces the error to success or failure and logs nothing about it; PopulateWithErrors is the
    // variant that does.
    bool TextGenerator::Populate(Ref<System::String> str, const TextGenerationSettings& settings)
    {
        return PopulateWithError(str, settings) == TextGenerationError::None;
    }

    TextGenerationError TextGenerator::PopulateWithError(Ref<System::String> str, const TextGenerationSettings& settings)
    {
        // m_HasGenerated keeps the first call from matching the initial fields. Failures are
        // remembered as well: the same request without a font returns NoFont again and does not
        // try anew.
        if (m_HasGenerated && System::String::op_Equality(str, m_LastString) && settings.Equals(m_LastSettings))
            return m_LastValid;
        m_LastValid = PopulateAlways(str, settings);
        return m_LastValid;
    }

    // Runs the layout without looking at the remembered request; PopulateWithError is the one that
    // decides whether it is needed.
    TextGenerationError TextGenerator::PopulateAlways(Ref<System::String> str, const TextGenerationSettings& settings)
    {
        m_LastString = str;
        m_HasGenerated = true;
        // The lists still hold the previous layout, so each has to be fetched again on its next
        // read.
        m_CachedVerts = false;
        m_CachedCharacters = false;
        m_CachedLines = false;
        // Keeps the settings as asked for, not as validated. If size 14 were stored as 0 for a
        // static font, the next equal request would never match and would lay out and warn again.
        m_LastSettings = settings;
        const TextGenerationSettings s = ValidatedSettings(settings);
        TextGenerationError error = TextGenerationError::None;
        // The returned bool is dropped, since the outcome travels in error, which is written on
        // both paths of the call. The vertical mode comes before the horizontal one here.
        Populate_Internal(str, s.font, s.color, s.fontSize, s.scaleFactor, s.lineSpacing, s.fontStyle, s.richText, s.resizeTextForBestFit,
                          s.resizeTextMinSize, s.resizeTextMaxSize, s.verticalOverflow, s.horizontalOverflow, s.updateBounds, s.textAnchor,
                          s.generationExtents, s.pivot, s.generateOutOfBounds, s.alignByGeometry, error);
        m_LastValid = error;
        return error;
    }

    // The first read after a populate passes the list to the engine to be filled, and later reads
    // return it as it is. It is the same list object each time, so a caller who needs the old
    // vertices after another populate must copy them.
    Ref<TextGenerator::ListOf<UIVertex>> TextGenerator::get_verts()
    {
        if (!m_CachedVerts)
        {
            GetVerticesInternal(m_Verts);
            // Set after the fetch, so that a call that throws leaves the flag clear and the next
            // read tries again.
            m_CachedVerts = true;
        }
        return m_Verts;
    }

    // Has its own flag, so reading only the vertices does not fetch the characters.
    Ref<TextGenerator::ListOf<UICharInfo>> TextGenerator::get_characters()
    {
        if (!m_CachedCharacters)
        {
            GetCharactersInternal(m_Characters);
            m_CachedCharacters = true;
        }
        return m_Characters;
    }

    // Fetched on demand like the other two lists, and independent of whether those have been read.
    Ref<TextGenerator::ListOf<UILineInfo>> TextGenerator::get_lines()
    {
        if (!m_CachedLines)
        {
            GetLinesInternal(m_Lines);
            m_CachedLines = true;
        }
        return m_Lines;
    }

    // Not cached on this side: each call asks the engine, which writes the rectangle through the
    // reference.
    Rect TextGenerator::get_rectExtents()
    {
        Rect value;
        INTERNAL_get_rectExtents(value);
        return value;
    }

    // Checks the font, then flattens the arguments for the engine: the vectors become four floats
    // and the overflow modes plain integers.
    bool TextGenerator::Populate_Internal(Ref<System::String> str, Ref<Font> font, Color color, int32_t fontSize, float scaleFactor,
                                          float lineSpacing, FontStyle style, bool richText, bool resizeTextForBestFit,
                                          int32_t resizeTextMinSize, int32_t resizeTextMaxSize, VerticalWrapMode verticalOverFlow,
                                          HorizontalWrapMode horizontalOverflow, bool updateBounds, TextAnchor anchor, Vector2 extents,
                                          Vector2 pivot, bool generateOutOfBounds, bool alignByGeometry, TextGenerationError& error)
    {
        // A null or destroyed font ends here with NoFont, and the engine is not called.
        if (!Object::op_Implicit(font))
        {
            error = TextGenerationError::NoFont;
            return false;
        }
        uint32_t flags = 0;
        // Both overflow modes are int32_t from here on, so the compiler would not notice if they
        // were swapped; vertical goes first.
        const bool valid = INTERNAL_CALL_Populate_Internal_cpp(Ref<TextGenerator>(this), str, font, color, fontSize, scaleFactor, lineSpacing,
                                                               style, richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize,
                                                               (int32_t)verticalOverFlow, (int32_t)horizontalOverflow, updateBounds, anchor,
                                                               extents.x, extents.y, pivot.x, pivot.y, generateOutOfBounds, alignByGeometry, flags);
        // The engine reports its errors as a bit set in an unsigned integer, which becomes the
        // enum that PopulateWithErrors tests bit by bit.
        error = (TextGenerationError)flags;
        return valid;
    }

    // [SECTION] Internal calls
    void TextGenerator::Init() { QUORAX_ICALL("MorvaEngine.TextGenerator::Init()", void (*)(Q))(this); }
    void TextGenerator::Dispose_cpp() { QUORAX_ICALL("MorvaEngine.TextGenerator::Dispose_cpp()", void (*)(Q))(this); }

    // The generator is passed as an explicit first argument, self, in place of this.
    bool TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(Ref<TextGenerator> self, Ref<System::String> str, Ref<Font> font, Color& color,
                                                            int32_t fontSize, float scaleFactor, float lineSpacing, FontStyle style,
                                                            bool richText, bool resizeTextForBestFit, int32_t resizeTextMinSize,
                                                            int32_t resizeTextMaxSize, int32_t verticalOverFlow, int32_t horizontalOverflow,
                                                            bool updateBounds, TextAnchor anchor, float extentsX, float extentsY, float pivotX,
                                                            float pivotY, bool generateOutOfBounds, bool alignByGeometry, uint32_t& error)
    {
        using Populate = bool (*)(Q, Q, Q, Color*, int32_t, float, float, FontStyle, bool, bool, int32_t, int32_t, int32_t, int32_t, bool,
                                  TextAnchor, float, float, float, float, bool, bool, uint32_t*);
        // The signature text, the Populate type and the argument list name the same 23 parameters
        // in the same order, with references passed as pointers. A change to one has to be made in
        // all three.
        return QUORAX_ICALL("MorvaEngine.TextGenerator::INTERNAL_CALL_Populate_Internal_cpp(MorvaEngine.TextGenerator,System.String,"
                            "MorvaEngine.Font,MorvaEngine.Color&,System.Int32,System.Single,System.Single,MorvaEngine.FontStyle,System.Boolean,"
                            "System.Boolean,System.Int32,System.Int32,System.Int32,System.Int32,System.Boolean,MorvaEngine.TextAnchor,"
                            "System.Single,System.Single,System.Single,System.Single,System.Boolean,System.Boolean,System.UInt32&)",
                            Populate)(self.GetObject(), str.GetObject(), font.GetObject(), &color, fontSize, scaleFactor, lineSpacing, style,
                                      richText, resizeTextForBestFit, resizeTextMinSize, resizeTextMaxSize, verticalOverFlow,
                                      horizontalOverflow, updateBounds, anchor, extentsX, extentsY, pivotX, pivotY, generateOutOfBounds,
                                      alignByGeometry, &error);
    }

    void TextGenerator::INTERNAL_get_rectExtents(Rect& value)
    {
        QUORAX_ICALL("MorvaEngine.TextGenerator::INTERNAL_get_rectExtents(MorvaEngine.Rect&)", void (*)(Q, Rect*))(this, &value);
    }

    // Asks the engine each time, so it does not depend on whether the character list has been
    // fetched.
    int32_t TextGenerator::get_characterCount()
    {
        return QUORAX_ICALL("MorvaEngine.TextGenerator::get_characterCount()", int32_t (*)(Q))(this);
    }

    int32_t TextGenerator::get_lineCount() { return QUORAX_ICALL("MorvaEngine.TextGenerator::get_lineCount()", int32_t (*)(Q))(this); }

    // The list goes over as a plain object, so the compiler does not check its element type. It
    // has to be a list of UICharInfo, as get_characters passes it.
    void TextGenerator::GetCharactersInternal(Ref<System::Object> characters)
    {
        QUORAX_ICALL("MorvaEngine.TextGenerator::GetCharactersInternal(System.Object)", void (*)(Q, Q))(this, characters.GetObject());
    }

    // The same untyped hand-over, here for a list of UILineInfo.
    void TextGenerator::GetLinesInternal(Ref<System::Object> lines)
    {
        QUORAX_ICALL("MorvaEngine.TextGenerator::GetLinesInternal(System.Object)", void (*)(Q, Q))(this, lines.GetObject());
    }

    // The same again for a list of UIVertex, whose starting capacity the constructor sets.
    void TextGenerator::GetVerticesInternal(Ref<System::Object> vertices)
    {
        QUORAX_ICALL("MorvaEngine.TextGenerator::GetVerticesInternal(System.Object)", void (*)(Q, Q))(this, vertices.GetObject());
    }

    // [SECTION] Text mesh
    void TextMesh::set_text(Ref<System::String> value)
    {
        // The string goes straight to the engine; this setter keeps no managed copy.
        QUORAX_ICALL("MorvaEngine.TextMesh::set_text(System.String)", void (*)(Q, Q))(this, value.GetObject());
    }
}

// These enums are used in the signatures and fields registered below.
QUORAX_REGISTER_TYPE(MorvaEngine::TextAnchor, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::FontStyle, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::HorizontalWrapMode, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::VerticalWrapMode, MorvaEngine::kImage);
QUORAX_REGISTER_TYPE(MorvaEngine::TextGenerationError, MorvaEngine::kImage);

// These are the same 18 fields that Equals compares. A new field has to join both, or a request
// that differs only in that field would be answered with the old layout.
QUORAX_REGISTER(MorvaEngine::TextGenerationSettings, MorvaEngine::kImage)
{
    QUORAX_FIELD(font);
    QUORAX_FIELD(color);
    QUORAX_FIELD(fontSize);
    QUORAX_FIELD(lineSpacing);
    QUORAX_FIELD(richText);
    QUORAX_FIELD(scaleFactor);
    QUORAX_FIELD(fontStyle);
    QUORAX_FIELD(textAnchor);
    QUORAX_FIELD(alignByGeometry);
    QUORAX_FIELD(resizeTextForBestFit);
    QUORAX_FIELD(resizeTextMinSize);
    QUORAX_FIELD(resizeTextMaxSize);
    QUORAX_FIELD(updateBounds);
    QUORAX_FIELD(verticalOverflow);
    QUORAX_FIELD(horizontalOverflow);
    QUORAX_FIELD(generationExtents);
    QUORAX_FIELD(pivot);
    QUORAX_FIELD(generateOutOfBounds);
    QUORAX_METHOD(Equals);
}

// The element type of the list that get_characters returns.
QUORAX_REGISTER(MorvaEngine::UICharInfo, MorvaEngine::kImage)
{
    QUORAX_FIELD(cursorPosition);
    QUORAX_FIELD(charWidth);
}

// The element type of the list that get_lines returns.
QUORAX_REGISTER(MorvaEngine::UILineInfo, MorvaEngine::kImage)
{
    QUORAX_FIELD(startCharIndex);
    QUORAX_FIELD(height);
    QUORAX_FIELD(topY);
    QUORAX_FIELD(leading);
}

// Entries name members of the class directly, so a member that is renamed has to be renamed here
// too. Those that serve only the class itself carry QUORAX_PRIVATE.
QUORAX_REGISTER(MorvaEngine::TextGenerator, MorvaEngine::kImage)
{
    QUORAX_FIELD(m_Ptr, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastString, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastSettings, QUORAX_PRIVATE);
    QUORAX_FIELD(m_HasGenerated, QUORAX_PRIVATE);
    QUORAX_FIELD(m_LastValid, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Verts, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Characters, QUORAX_PRIVATE);
    QUORAX_FIELD(m_Lines, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CachedVerts, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CachedCharacters, QUORAX_PRIVATE);
    QUORAX_FIELD(m_CachedLines, QUORAX_PRIVATE);
    // The constructor without arguments forwards to the one below with a capacity of 50.
    QUORAX_CONSTRUCTOR();
    QUORAX_CONSTRUCTOR(int32_t);
    QUORAX_METHOD(Dispose);
    QUORAX_METHOD(Invalidate);
    QUORAX_METHOD(GetCharacters);
    QUORAX_METHOD(GetLines);
    QUORAX_METHOD(GetVertices);
    QUORAX_METHOD(GetPreferredWidth);
    QUORAX_METHOD(GetPreferredHeight);
    QUORAX_METHOD(PopulateWithErrors);
    QUORAX_METHOD(Populate);
    QUORAX_METHOD(PopulateWithError, QUORAX_PRIVATE);
    QUORAX_METHOD(PopulateAlways, QUORAX_PRIVATE);
    QUORAX_METHOD(get_verts);
    QUORAX_METHOD(get_characters);
    QUORAX_METHOD(get_lines);
    QUORAX_METHOD(get_rectExtents);
    QUORAX_METHOD(get_characterCount);
    QUORAX_METHOD(get_characterCountVisible);
    QUORAX_METHOD(get_lineCount);
    QUORAX_METHOD(ValidatedSettings, QUORAX_PRIVATE);
    QUORAX_METHOD(Init, QUORAX_PRIVATE);
    QUORAX_METHOD(Dispose_cpp, QUORAX_PRIVATE);
    QUORAX_METHOD(Populate_Internal, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_CALL_Populate_Internal_cpp, QUORAX_PRIVATE);
    QUORAX_METHOD(INTERNAL_get_rectExtents, QUORAX_PRIVATE);
    QUORAX_METHOD(GetCharactersInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(GetLinesInternal, QUORAX_PRIVATE);
    QUORAX_METHOD(GetVerticesInternal, QUORAX_PRIVATE);
}

QUORAX_REGISTER(MorvaEngine::TextMesh, MorvaEngine::kImage)
{
    QUORAX_METHOD(set_text);
}
