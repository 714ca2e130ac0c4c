/*
 * Declares two thin wrappers without fields of their own: Light works on an instance, Gizmos
 * through static methods alone.
 */
#pragma once
// [SECTION] MorvaEngine.Light (its colour) and MorvaEngine.Gizmos (editor drawing; nothing in
// the player).

#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Color.h"

namespace MorvaEngine
{
    class Light final : public Behaviour
    {
        QUORAX_CLASS(Light, "MorvaEngine", "Light", Behaviour)

    public:
        Color get_color();
        void set_color(Color value);
    };

    class Gizmos final : public System::Object
    {
        QUORAX_CLASS(Gizmos, "MorvaEngine", "Gizmos", System::Object)

    public:
        // Marks the type as a static class in its metadata, matching the static methods below.
        QUORAX_CLASS_FLAGS(kStaticClassFlags)
        static void DrawLine(Vector3 from, Vector3 to);
        static void set_color(Color value);
    };
}
