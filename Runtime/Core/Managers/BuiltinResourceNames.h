#pragma once
// [SECTION] Names of built-in resources that managed code asks for by name (Resources
// GetBuiltinResource): one spelling for the resource table, the data-folder builder's
// checks and the callers.

// The default font (DejaVu Sans bytes), its material and its glyph texture.
constexpr const char kBuiltinFontResourceName[] = "Arial.ttf";
