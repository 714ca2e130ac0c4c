#pragma once
// [SECTION] MorvaEngine.UI.CanvasScaler: beside a root canvas, computes every frame the
// canvas's scale factor and reference pixels per unit from the screen (or display) size, the
// screen density or fixed settings. It writes a canvas value only when it differs from the
// one it wrote last (each write makes the canvas re-layout and re-batch), whatever other code
// did to the canvas in between. Nested canvases are left alone. Main thread only.

#include "Managed/Api/Math/Vector.h"
#include "Managed/UI/EventSystems/UIBehaviour.h"

namespace MorvaEngine
{
    class Canvas;
}

namespace MorvaEngine::UI
{
    class CanvasScaler : public EventSystems::UIBehaviour
    {
        QUORAX_CLASS(CanvasScaler, "MorvaEngine.UI", "CanvasScaler", EventSystems::UIBehaviour)

    public:
        enum class ScaleMode : int32_t { ConstantPixelSize = 0, ScaleWithScreenSize = 1, ConstantPhysicalSize = 2 };
        friend QUORAX_ENUM(ScaleMode, "MorvaEngine.UI", "ScaleMode")
        enum class ScreenMatchMode : int32_t { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
        friend QUORAX_ENUM(ScreenMatchMode, "MorvaEngine.UI", "ScreenMatchMode")
        enum class Unit : int32_t { Centimeters = 0, Millimeters = 1, Inches = 2, Points = 3, Picas = 4 };
        friend QUORAX_ENUM(Unit, "MorvaEngine.UI", "Unit")

        CanvasScaler();

        ScaleMode get_uiScaleMode() { return m_UiScaleMode; }
        void set_uiScaleMode(ScaleMode value) { m_UiScaleMode = value; }
        float get_referencePixelsPerUnit() { return m_ReferencePixelsPerUnit; }
        void set_referencePixelsPerUnit(float value) { m_ReferencePixelsPerUnit = value; }
        float get_scaleFactor() { return m_ScaleFactor; }
        void set_scaleFactor(float value);  // at least 0.01
        Vector2 get_referenceResolution() { return m_ReferenceResolution; }
        // Components within 0.00001 of 0 are pushed out to 0.00001 with their sign (0 counts
        // as positive).
        void set_referenceResolution(Vector2 value);
        ScreenMatchMode get_screenMatchMode() { return m_ScreenMatchMode; }
        void set_screenMatchMode(ScreenMatchMode value) { m_ScreenMatchMode = value; }
        float get_matchWidthOrHeight() { return m_MatchWidthOrHeight; }
        void set_matchWidthOrHeight(float value) { m_MatchWidthOrHeight = value; }
        Unit get_physicalUnit() { return m_PhysicalUnit; }
        void set_physicalUnit(Unit value) { m_PhysicalUnit = value; }
        float get_fallbackScreenDPI() { return m_FallbackScreenDPI; }
        void set_fallbackScreenDPI(float value) { m_FallbackScreenDPI = value; }
        float get_defaultSpriteDPI() { return m_DefaultSpriteDPI; }
        void set_defaultSpriteDPI(float value);  // at least 1
        float get_dynamicPixelsPerUnit() { return m_DynamicPixelsPerUnit; }
        void set_dynamicPixelsPerUnit(float value) { m_DynamicPixelsPerUnit = value; }

    protected:
        void OnEnable() override;
        void OnDisable() override;
        virtual void Update() { Handle(); }
        virtual void Handle();
        virtual void HandleWorldCanvas();
        virtual void HandleConstantPixelSize();
        virtual void HandleScaleWithScreenSize();
        virtual void HandleConstantPhysicalSize();
        void SetScaleFactor(float scaleFactor);
        void SetReferencePixelsPerUnit(float referencePixelsPerUnit);

    private:
        ScaleMode m_UiScaleMode;
        float m_ReferencePixelsPerUnit;
        float m_ScaleFactor;
        Vector2 m_ReferenceResolution;
        ScreenMatchMode m_ScreenMatchMode;
        float m_MatchWidthOrHeight;
        Unit m_PhysicalUnit;
        float m_FallbackScreenDPI;
        float m_DefaultSpriteDPI;
        float m_DynamicPixelsPerUnit;
        Ref<Canvas> m_Canvas;
        float m_PrevScaleFactor;
        float m_PrevReferencePixelsPerUnit;
    };
}
