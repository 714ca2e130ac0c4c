#pragma once
// [SECTION] TextRenderingPrivate::TextMesh (class 102, "TextMesh"): a string as a mesh in the
// scene. It asks the generator cache for the laid-out text, scales and places it by character
// size, anchor, alignment and a Z offset, and copies it into a mesh of its own (hidden, not
// saved), which the game object's mesh renderer draws.
//
//   textMesh->SetText("Score 12");   // rebuilds only when the text changes
//
// Serialized form: m_Text, align; m_OffsetZ, m_CharacterSize, m_LineSpacing; m_Anchor,
// m_Alignment (SInt16); m_TabSize, m_FontSize, m_FontStyle, m_RichText, align; m_Font;
// m_Color ("ColorRGBA", field "rgba"). Main thread, but the transfers.
//
// The mesh goes to the game object's MeshRenderer on load and whenever a component is added;
// without a renderer the mesh is still built.

#include <stdint.h>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Utilities/CoreString.h"
#include "Runtime/Objects/BaseObjects/Component.h"
#include "Runtime/Objects/BaseObjects/PPtr.h"

class Mesh;

namespace TextRendering
{
    class Font;
}

namespace TextRenderingPrivate
{
    class TextMesh : public Morva::Component
    {
        MORVA_OBJECT_CLASS(TextMesh, Morva::Component)
        MORVA_DECLARE_TRANSFERS()
    public:
        enum { kClassID = 102 };
        TextMesh(MemLabelIdentifier label, CreationMode mode);

        void CleanupBeforeDestroy() override;
        void AwakeAfterLoad(int mode) override;
        void Reset() override;

        // m_Font when it resolves, else the built-in "Arial.ttf" (kept once found).
        TextRendering::Font* GetFont() const;
        // The component's own mesh, made on first call.
        Mesh* GetMesh();
        // Stores a different text and rebuilds; an equal text does nothing.
        void SetText(const core::string& text);
        const core::string& GetText() const { return m_Text; }
        void UpdateMesh();
        // Hands the game object's MeshRenderer (when active) this mesh, and the font's
        // material when the renderer's first slot holds none.
        void SetupMeshRenderer();
        // The "OnDidAddComponent" handler: a MeshRenderer added later is wired up.
        static void InitializeClass();

        core::string m_Text;
        float m_OffsetZ = 0.0f;
        float m_CharacterSize = 1.0f;
        float m_LineSpacing = 1.0f;
        int16_t m_Anchor = 0;
        int16_t m_Alignment = 0;
        float m_TabSize = 4.0f;
        int32_t m_FontSize = 0;
        int32_t m_FontStyle = 0;
        bool m_RichText = true;
        PPtr<TextRendering::Font> m_Font;
        ColorRGBA32 m_Color = ColorRGBA32(255, 255, 255, 255);

    protected:
        ~TextMesh() override;

    private:
        Mesh* m_Mesh = nullptr;
    };
}
