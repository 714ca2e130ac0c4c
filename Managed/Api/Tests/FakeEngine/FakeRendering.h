#pragma once
// [SECTION] The fake engine behind textures, render textures, renderers, sprites, rigid bodies,
// terrain, the text generator and text assets. Every call is recorded
// (CallRecorder.h) under its full name; the few whose answers the managed side depends on
// work on small native records:
//   - a renderer keeps the materials set on it (get_materials answers a new array of them,
//     get_material the first; set_material replaces the first; the recorder's results before
//     any is set);
//   - textures and render textures keep their size (Texture2D.Internal_Create and the render
//     texture's setters write it; the width and height getters read it), and a texture given
//     texels (by a test, or by SetPixels blocks of level 0 inside it) answers
//     GetPixelBilinear from them (clamped at the edges), one marked unreadable
//     raises the engine's exception there;
//   - a text generator's native record (Init makes it, Dispose_cpp frees it) takes the
//     scripted result of each populate (error flags, counts, extents) and fills result lists
//     with that many elements; get_characterCount answers 0 after an invalid generation;
//   - the terrain limits answer the engine's constants and append to a log that is never
//     reset (they are read once per process, by TerrainData's static constructor);
//   - calls that fill a value through a reference write the result the test set for them
//     (Recorder().SetResult(name, value)).
// Dispose_cpp is recorded only on the main thread: finalisers call it from theirs whenever
// the collector decides.

#include <stdint.h>

#include <string>
#include <vector>

#include "Managed/Api/Tests/FakeEngine/CallRecorder.h"
#include "Managed/Api/Tests/FakeEngine/FakeEngine.h"

namespace fake_engine
{
    struct NativeTexture : NativeObject
    {
        int32_t width = 0, height = 0;
        // Texels (r, g, b, a, row by row from the bottom) the bilinear sample reads when set;
        // without them the sample answers the recorder's result.
        std::vector<float> pixels;
        bool unreadable = false;  // the sample raises the engine's exception
    };
    NativeTexture* NativeTextureOf(QuoraxObject* texture);  // null when it has no sized record
    // A texture wrapper of klass (Texture2D, RenderTexture, ...) with that size.
    QuoraxObject* NewTexture(const QuoraxClass* klass, const char* name, int32_t width, int32_t height);

    // What the next text generations answer.
    struct TextGenerationScript
    {
        uint32_t errorFlags = 0;
        bool valid = true;
        int32_t characterCount = 0, lineCount = 0, vertexCount = 0;
        float extentsWidth = 0.0f, extentsHeight = 0.0f;
        std::vector<float> vertexXY;  // x, y of the first vertices; the others at the origin
        void (*onPopulate)() = nullptr;  // called inside each populate (a font rebuild it causes ...)
        // Above 0: a fixed-advance font lays the string out instead of the counts above. Each
        // character is that wide, each line lineHeight high (tops 0, -h, -2h, ...); '\n' and,
        // with horizontal wrap, a character past the extents' width start a line; the
        // characters are the string's plus the end. The extents are the settings' (the
        // widest line and the lines' height when bounds are updated).
        float fixedAdvance = 0.0f;
        int32_t lineHeight = 10;
        // With the fixed advance: each character's four vertices are the corners of its cell
        // (upper left, upper right, lower right, lower left) instead of the origin.
        bool vertexQuads = false;
    };
    TextGenerationScript& TextGeneration();
    int32_t DisposedGenerators();  // process-wide: finalisers count too

    // The terrain limit calls so far, by name, in call order (process-wide, never reset).
    std::vector<std::string> TerrainLimitCalls();
}
