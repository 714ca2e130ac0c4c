/*
 * Turns the scaler's settings into two numbers, a scale factor and the reference pixels per unit,
 * and passes them to the canvas. OnEnable looks up the Canvas and runs Handle at once; Update then
 * repeats Handle, so changed settings take effect without a notification. Handle picks one branch,
 * and each branch ends in SetScaleFactor and SetReferencePixelsPerUnit, which share the remembered
 * last values. OnDisable goes through the same two setters, which keeps those values in step with
 * what was written.
 */
#include "Managed/UI/Layout/CanvasScaler.h"

#include <math.h>

#include "Managed/Api/Core/FieldAttributes.h"
#include "Managed/Api/Core/Screen.h"
#include "Managed/Api/Core/ScriptAttributes.h"
#include "Managed/Api/Core/Serialization.h"
#include "Managed/Api/Math/Mathf.h"
#include "Managed/Api/Rendering/Display.h"
#include "Managed/Api/UI/Canvas.h"

namespace MorvaEngine::UI
{
    namespace
    {
        constexpr int32_t kWorldSpace = 2;
        // Log and Pow have to use the same base for the blend to come back as a ratio. With 2, a
        // doubled size is a step of 1.
        constexpr float kLogBase = 2.0f;
        // The reference resolution is a divisor in HandleScaleWithScreenSize, so its setter keeps
        // both components at least this far from 0.
        constexpr float kNearZero = 0.00001f;
    }

    // The two remembered values start at 1 and 100, the same pair OnDisable writes back. A first
    // result equal to them therefore writes nothing to the canvas.
    CanvasScaler::CanvasScaler()
        : m_UiScaleMode(ScaleMode::ConstantPixelSize), m_ReferencePixelsPerUnit(100.0f), m_ScaleFactor(1.0f),
          m_ReferenceResolution(800.0f, 600.0f), m_ScreenMatchMode(ScreenMatchMode::MatchWidthOrHeight), m_MatchWidthOrHeight(0.0f),
          m_PhysicalUnit(Unit::Points), m_FallbackScreenDPI(96.0f), m_DefaultSpriteDPI(96.0f), m_DynamicPixelsPerUnit(1.0f),
          m_PrevScaleFactor(1.0f), m_PrevReferencePixelsPerUnit(100.0f)
    {
    }

    // 0 and -3 both become 0.01, so the UI can't be scaled to nothing or mirrored through this
    // setter.
    void CanvasScaler::set_scaleFactor(float value) { m_ScaleFactor = Mathf::Max(0.01f, value); }

    // This value is a divisor in HandleConstantPhysicalSize; the lower bound of 1 keeps 0 out of
    // it.
    void CanvasScaler::set_defaultSpriteDPI(float value) { m_DefaultSpriteDPI = Mathf::Max(1.0f, value); }

    void CanvasScaler::set_referenceResolution(Vector2 value)
    {
        m_ReferenceResolution = value;
        // Adjusts the stored copy in place: 0 becomes 0.00001, -0.000002 becomes -0.00001, and 800
        // stays as it is.
        for (float* c : { &m_ReferenceResolution.x, &m_ReferenceResolution.y })
            if (*c > -kNearZero && *c < kNearZero)
                *c = kNearZero * (*c < 0.0f ? -1.0f : 1.0f);
    }

    void CanvasScaler::OnEnable()
    {
        m_Canvas = GetComponent<Canvas>();
        // Applied at once, so the canvas has its scale without waiting for the first Update.
        Handle();
    }

    void CanvasScaler::OnDisable()
    {
        SetScaleFactor(1.0f);
        SetReferencePixelsPerUnit(100.0f);
    }

    void CanvasScaler::Handle()
    {
        // The null comparison also catches a canvas whose engine object is gone. It must stay
        // first, because the second test calls into the canvas.
        if (Object::CompareObjects(m_Canvas, nullptr) || !m_Canvas->get_isRootCanvas())
            return;
        // World space is tested before the mode, so m_UiScaleMode has no effect on such a canvas.
        if (m_Canvas->get_renderMode() == kWorldSpace)
        {
            HandleWorldCanvas();
            return;
        }
        // A mode outside the three cases writes nothing, and the canvas keeps its last values.
        switch (m_UiScaleMode)
        {
            case ScaleMode::ConstantPixelSize: HandleConstantPixelSize(); break;
            case ScaleMode::ScaleWithScreenSize: HandleScaleWithScreenSize(); break;
            case ScaleMode::ConstantPhysicalSize: HandleConstantPhysicalSize(); break;
        }
    }

    void CanvasScaler::HandleWorldCanvas()
    {
        // Here the factor doesn't follow the screen; it sets how finely dynamically created
        // bitmaps such as text are drawn.
        SetScaleFactor(m_DynamicPixelsPerUnit);
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
    }

    void CanvasScaler::HandleConstantPixelSize()
    {
        SetScaleFactor(m_ScaleFactor);
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
    }

    void CanvasScaler::HandleScaleWithScreenSize()
    {
        Vector2 screenSize((float)Screen::get_width(), (float)Screen::get_height());
        const int32_t displayIndex = m_Canvas->get_targetDisplay();
        Ref<Array<Ref<Display>>> displays = Display::Displays();
        // Index 0 keeps the main screen's size, and so does an index with no display behind it.
        // With two displays, 1 uses the second one's rendering size and 5 falls back to the main
        // screen.
        if (displayIndex > 0 && displayIndex < displays->get_Length())
        {
            Ref<Display> display = displays->at(displayIndex);
            screenSize = Vector2((float)display->get_renderingWidth(), (float)display->get_renderingHeight());
        }
        // Screen size over reference size for each axis: 1600 by 900 against 800 by 600 gives 2
        // and 1.5.
        const float rx = screenSize.x / m_ReferenceResolution.x;
        const float ry = screenSize.y / m_ReferenceResolution.y;
        float scale = 0.0f;
        switch (m_ScreenMatchMode)
        {
            case ScreenMatchMode::MatchWidthOrHeight:
            {
                // Blending logarithms lets opposite ratios cancel. Ratios 2 and 0.5 become 1 and
                // -1, which at a match of 0.5 blend to 0 and so to a scale of 1; a plain average
                // would give 1.25. A match of 0 follows the width alone, 1 the height alone.
                const float logWidth = Mathf::Log(rx, kLogBase);
                const float logHeight = Mathf::Log(ry, kLogBase);
                const float blended = Mathf::Lerp(logWidth, logHeight, m_MatchWidthOrHeight);
                scale = Mathf::Pow(kLogBase, blended);
                break;
            }
            // The smaller ratio keeps the whole reference area visible: with 2 and 1.5 the scale
            // is 1.5, and a 1600 by 900 screen spans about 1067 by 600 units.
            case ScreenMatchMode::Expand: scale = Mathf::Min(rx, ry); break;
            // The larger ratio keeps the canvas within the reference area: with 2 and 1.5 the
            // scale is 2, and the same screen spans 800 by 450 units.
            case ScreenMatchMode::Shrink: scale = Mathf::Max(rx, ry); break;
        }
        SetScaleFactor(scale);
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit);
    }

    void CanvasScaler::HandleConstantPhysicalSize()
    {
        const float currentDpi = Screen::get_dpi();
        // A density of exactly 0 stands for an unknown one and is replaced by the fallback.
        const float dpi = currentDpi == 0.0f ? m_FallbackScreenDPI : currentDpi;
        float targetDpi = 1.0f;
        // Each value is the number of the chosen units in one inch.
        switch (m_PhysicalUnit)
        {
            case Unit::Centimeters: targetDpi = 2.54f; break;
            case Unit::Millimeters: targetDpi = 25.4f; break;
            case Unit::Inches: targetDpi = 1.0f; break;
            case Unit::Points: targetDpi = 72.0f; break;
            case Unit::Picas: targetDpi = 6.0f; break;
        }
        // Pixels per inch over units per inch gives pixels per unit: at 144 dpi, points give 144 /
        // 72 = 2.
        SetScaleFactor(dpi / targetDpi);
        // With 100 reference pixels, points and a sprite density of 96 this is 100 * 72 / 96 = 75.
        // A sprite pixel at 100 pixels per unit then covers 0.75 points, so 96 of them fill 72
        // points, one inch.
        SetReferencePixelsPerUnit(m_ReferencePixelsPerUnit * targetDpi / m_DefaultSpriteDPI);
    }

    void CanvasScaler::SetScaleFactor(float scaleFactor)
    {
        // Exact comparison is enough: unchanged inputs give the same result each frame. The test
        // comes before m_Canvas is used, so an unchanged value never touches the canvas.
        if (scaleFactor == m_PrevScaleFactor)
            return;
        m_Canvas->set_scaleFactor(scaleFactor);
        m_PrevScaleFactor = scaleFactor;
    }

    void CanvasScaler::SetReferencePixelsPerUnit(float referencePixelsPerUnit)
    {
        if (referencePixelsPerUnit == m_PrevReferencePixelsPerUnit)
            return;
        m_Canvas->set_referencePixelsPerUnit(referencePixelsPerUnit);
        m_PrevReferencePixelsPerUnit = referencePixelsPerUnit;
    }
}

QUORAX_REGISTER_TYPE(MorvaEngine::UI::CanvasScaler::ScaleMode, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::CanvasScaler::ScreenMatchMode, MorvaEngine::UI::kUiImage);
QUORAX_REGISTER_TYPE(MorvaEngine::UI::CanvasScaler::Unit, MorvaEngine::UI::kUiImage);

// Shorthand for a protected, serialized field with a hint. m_MatchWidthOrHeight is written out in
// full because it carries a value range as well.
#define MORVA_SCALER_FIELD(Name, Hint) \
    QUORAX_FIELD(Name, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField), QUORAX_ATTRIBUTE(MorvaEngine::FieldHintAttribute, Hint))

QUORAX_REGISTER(MorvaEngine::UI::CanvasScaler, MorvaEngine::UI::kUiImage)
{
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::ComponentMenuAttribute, "Layout/Canvas Scaler", 101);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RunInEditModeAttribute);
    QUORAX_CLASS_ATTRIBUTE(MorvaEngine::RequiredComponentsAttribute, QUORAX_TYPEOF(MorvaEngine::Canvas));
    MORVA_SCALER_FIELD(m_UiScaleMode, "Determines how UI elements in the Canvas are scaled.");
    MORVA_SCALER_FIELD(m_ReferencePixelsPerUnit,
                       "If a sprite has this 'Pixels Per Unit' setting, then one pixel in the sprite will cover one unit in the UI.");
    MORVA_SCALER_FIELD(m_ScaleFactor, "Scales all UI elements in the Canvas by this factor.");
    MORVA_SCALER_FIELD(m_ReferenceResolution,
                       "The resolution the UI layout is designed for. If the screen resolution is larger, the UI will be scaled up, and if "
                       "it's smaller, the UI will be scaled down. This is done in accordance with the Screen Match Mode.");
    MORVA_SCALER_FIELD(m_ScreenMatchMode,
                       "A mode used to scale the canvas area if the aspect ratio of the current resolution doesn't fit the reference resolution.");
    // The range belongs to the field's attribute; set_matchWidthOrHeight stores whatever it is
    // given.
    QUORAX_FIELD(m_MatchWidthOrHeight, QUORAX_PROTECTED, QUORAX_ATTRIBUTE(MorvaEngine::SerializeField),
                 QUORAX_ATTRIBUTE(MorvaEngine::FieldHintAttribute,
                                  "Determines if the scaling is using the width or height as reference, or a mix in between."),
                 QUORAX_ATTRIBUTE(MorvaEngine::ValueRangeAttribute, 0.0f, 1.0f));
    MORVA_SCALER_FIELD(m_PhysicalUnit, "The physical unit to specify positions and sizes in.");
    MORVA_SCALER_FIELD(m_FallbackScreenDPI, "The DPI to assume if the screen DPI is not known.");
    MORVA_SCALER_FIELD(m_DefaultSpriteDPI,
                       "The pixels per inch to use for sprites that have a 'Pixels Per Unit' setting that matches the 'Reference Pixels Per "
                       "Unit' setting.");
    MORVA_SCALER_FIELD(m_DynamicPixelsPerUnit,
                       "The amount of pixels per unit to use for dynamically created bitmaps in the UI, such as Text.");
    // These three are working state: OnEnable looks the canvas up again, and the remembered values
    // start from the constructor.
    QUORAX_FIELD(m_Canvas, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_PrevScaleFactor, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_FIELD(m_PrevReferencePixelsPerUnit, QUORAX_PRIVATE, QUORAX_NOT_SERIALIZED);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(get_uiScaleMode);
    QUORAX_METHOD(set_uiScaleMode);
    QUORAX_METHOD(get_referencePixelsPerUnit);
    QUORAX_METHOD(set_referencePixelsPerUnit);
    QUORAX_METHOD(get_scaleFactor);
    QUORAX_METHOD(set_scaleFactor);
    QUORAX_METHOD(get_referenceResolution);
    QUORAX_METHOD(set_referenceResolution);
    QUORAX_METHOD(get_screenMatchMode);
    QUORAX_METHOD(set_screenMatchMode);
    QUORAX_METHOD(get_matchWidthOrHeight);
    QUORAX_METHOD(set_matchWidthOrHeight);
    QUORAX_METHOD(get_physicalUnit);
    QUORAX_METHOD(set_physicalUnit);
    QUORAX_METHOD(get_fallbackScreenDPI);
    QUORAX_METHOD(set_fallbackScreenDPI);
    QUORAX_METHOD(get_defaultSpriteDPI);
    QUORAX_METHOD(set_defaultSpriteDPI);
    QUORAX_METHOD(get_dynamicPixelsPerUnit);
    QUORAX_METHOD(set_dynamicPixelsPerUnit);
    QUORAX_METHOD(OnEnable, QUORAX_PROTECTED);
    QUORAX_METHOD(OnDisable, QUORAX_PROTECTED);
    // Update must be listed for the engine to find it by name; otherwise the scale would be
    // computed only on enabling.
    QUORAX_METHOD(Update, QUORAX_PROTECTED);
    QUORAX_METHOD(Handle, QUORAX_PROTECTED);
    QUORAX_METHOD(HandleWorldCanvas, QUORAX_PROTECTED);
    QUORAX_METHOD(HandleConstantPixelSize, QUORAX_PROTECTED);
    QUORAX_METHOD(HandleScaleWithScreenSize, QUORAX_PROTECTED);
    QUORAX_METHOD(HandleConstantPhysicalSize, QUORAX_PROTECTED);
    // These two aren't virtual in the header, so a derived scaler can call them but not override
    // the check against the last value.
    QUORAX_METHOD(SetScaleFactor, QUORAX_PROTECTED);
    QUORAX_METHOD(SetReferencePixelsPerUnit, QUORAX_PROTECTED);
}
#undef MORVA_SCALER_FIELD
