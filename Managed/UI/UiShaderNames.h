#pragma once
// [SECTION] The shader names the UI's stencil masking sets on its material variants, shared
// with the built-in UI shaders so that both sides agree. Plain text: no managed types here.

namespace MorvaEngine::UI::UiShaderNames
{
    // The six stencil and colour-mask properties, in the order a material is checked for them.
    inline constexpr const char* kStencilRef = "_Stencil";
    inline constexpr const char* kStencilOp = "_StencilOp";
    inline constexpr const char* kStencilComp = "_StencilComp";
    inline constexpr const char* kStencilReadMask = "_StencilReadMask";
    inline constexpr const char* kStencilWriteMask = "_StencilWriteMask";
    inline constexpr const char* kColorMask = "_ColorMask";
    inline constexpr const char* kStencilProperties[] = { kStencilRef, kStencilOp, kStencilComp, kStencilReadMask, kStencilWriteMask, kColorMask };
    // The alpha-clip switch (1 or 0) and the keyword that turns the clip on in the program.
    inline constexpr const char* kAlphaClipSwitch = "_UseUIAlphaClip";
    inline constexpr const char* kAlphaClipKeyword = "MORVA_UI_ALPHACLIP";
}
