#pragma once
// Internal calls of MorvaEngine.CanvasRenderer: one element's settings, each stored on the
// renderer and marked for the next canvas update, and three conversions between the UI's
// vertex list and per-attribute streams, done here over the managed lists in place.
#include "Runtime/Scripting/Bindings/BindingConventions.h"

struct ColorRGBAf;
struct Rectf;

namespace CanvasRendererBindings
{
    void INTERNAL_CALL_SetColor(ScriptingObjectPtr self, const ColorRGBAf* color);
    void INTERNAL_CALL_GetColor(ScriptingObjectPtr self, ColorRGBAf* color);
    void INTERNAL_CALL_EnableRectClipping(ScriptingObjectPtr self, const Rectf* rect);
    void DisableRectClipping(ScriptingObjectPtr self);
    void set_hasPopInstruction(ScriptingObjectPtr self, ScriptingBool value);
    int32_t get_materialCount(ScriptingObjectPtr self);
    void set_materialCount(ScriptingObjectPtr self, int32_t value);
    // An index outside the slots (negative too) logs an error and changes nothing.
    void SetMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index);
    void set_popMaterialCount(ScriptingObjectPtr self, int32_t value);
    void SetPopMaterial(ScriptingObjectPtr self, ScriptingObjectPtr material, int32_t index);
    void SetTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture);
    void SetAlphaTexture(ScriptingObjectPtr self, ScriptingObjectPtr texture);
    void SetMesh(ScriptingObjectPtr self, ScriptingObjectPtr mesh);
    void Clear(ScriptingObjectPtr self);
    ScriptingBool get_cull(ScriptingObjectPtr self);
    void set_cull(ScriptingObjectPtr self, ScriptingBool value);
    // -1 while the renderer is in no canvas batch.
    int32_t get_absoluteDepth(ScriptingObjectPtr self);
    ScriptingBool get_hasMoved(ScriptingObjectPtr self);

    // The vertices' fields into positions, normals, colours, uv0, uv1 and tangents, in that
    // order, each list by the results-list procedure (a null output raises there). A null
    // vertex list counts as empty.
    void SplitUIVertexStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                      ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr normals,
                                      ScriptingObjectPtr tangents);
    // 0 .. n - 1 for the n vertices.
    void SplitIndiciesStreamsInternal(ScriptingObjectPtr verts, ScriptingObjectPtr indices);
    // One vertex per index, in index order, uv2 and uv3 zero. A null input list counts as
    // empty; an index at or beyond a stream's count (or negative) takes zeros for that
    // stream's attribute.
    void CreateUIVertexStreamInternal(ScriptingObjectPtr verts, ScriptingObjectPtr positions, ScriptingObjectPtr colors,
                                      ScriptingObjectPtr uv0s, ScriptingObjectPtr uv1s, ScriptingObjectPtr normals,
                                      ScriptingObjectPtr tangents, ScriptingObjectPtr indices);
}
