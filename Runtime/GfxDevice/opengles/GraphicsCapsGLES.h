#pragma once
// [SECTION] The OpenGL ES capability detection: fills the process-wide GraphicsCaps from
// what the driver reports once the wrapper's entries are loaded (the level obtained, the
// strings, the GPU maker, limits, optional features, texture formats), then clears every
// capability whose required entry point stayed null. Runs once on the GL thread while the
// device initialises; in "force-clamped" mode optional extensions answer false.

#include <stdint.h>

class GLWrapperGLES;
struct GraphicsCaps;

// level: in the requested GLContextLevel, out the level in use.
void InitGraphicsCapsGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps, uint32_t& level);
// From caps.versionString: esVersionFromString, driverVersionString ("n/a" unless
// "OpenGL ES <version> <driver>") and fullVersionString ("OpenGL " in front when missing).
void ParseGLVersionString(GraphicsCaps& caps);
bool HasTextureRGGLES(GLWrapperGLES& wrapper, uint32_t level, bool clamped);
// A capability the driver claims but whose entry point is null is cleared and logged.
void DisableCapabilitiesWithoutEntriesGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps);
// The render-texture formats: level rules, and a 16 x 16 framebuffer per probed format.
// Needs the translation rows (runs after them in the wrapper's Init).
void InitRenderTextureFormatSupportGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps);
// Whether a framebuffer with a texture of the format as colour attachment is complete.
bool ProbeRenderTextureFormatGLES(GLWrapperGLES& wrapper, GraphicsCaps& caps, int renderTextureFormat);
