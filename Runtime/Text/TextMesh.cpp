/*
 * Lays a component's string out through the shared generator cache and keeps a transformed copy in
 * a mesh of its own, which the game object's MeshRenderer is given to draw. Loading on an active
 * object wires the renderer and then builds the mesh; a changed string builds it again, and an
 * added component repeats only the wiring. The cached generator's mesh is only read, because other
 * requests with the same settings get the same generator. Writing a public field directly rebuilds
 * nothing, so UpdateMesh has to be called afterwards.
 */
#include "Runtime/Text/TextMesh.h"

#include "Runtime/Core/Geometry/Intersection.h"
#include "Runtime/Core/Managers/BuiltinResourceManager.h"
#include "Runtime/Core/Managers/BuiltinResourceNames.h"
#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Utilities/UTFConversion.h"
#include "Runtime/Mesh/Mesh.h"
#include "Runtime/Mesh/Renderers/MeshRenderer.h"
#include "Runtime/Objects/BaseObjects/EngineMessages.h"
#include "Runtime/Objects/BaseObjects/GameObject.h"
#include "Runtime/Objects/BaseObjects/MessageHandler.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Objects/Serialize/TransferUtility.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshGenerator.h"

MORVA_ATTACH_CLASS_WITH_HOOKS(TextRenderingPrivate::TextMesh, 102, &TextRenderingPrivate::TextMesh::InitializeClass, nullptr,
                              nullptr);

namespace TextRenderingPrivate
{
    namespace
    {
        const int kHiddenAndNotSaved = 61;

        TextRendering::Font* BuiltinFont()
        {
            static PPtr<TextRendering::Font> s_Builtin;
            if (TextRendering::Font* kept = s_Builtin.Get())
                return kept;
            BuiltinResourceManager* resources = GetBuiltinResourceManager();
            if (resources == nullptr)
                return nullptr;
            TextRendering::Font* font =
                static_cast<TextRendering::Font*>(resources->GetResource(::TypeOf<TextRendering::Font>(), kBuiltinFontResourceName));
            // A failed lookup stores null here, so the next call asks the resource manager again.
            s_Builtin = PPtr<TextRendering::Font>(font);
            return font;
        }

        // Does not look at which component arrived: SetupMeshRenderer searches for a MeshRenderer
        // itself and does nothing without one.
        void OnDidAddComponent(Object* receiver, int, MessageData&)
        {
            static_cast<TextMesh*>(receiver)->SetupMeshRenderer();
        }
    }

    void TextMesh::InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(*::TypeOf<TextMesh>(), EngineMessages::OnDidAddComponent,
                                                    &OnDidAddComponent, nullptr);
    }

    TextMesh::TextMesh(MemLabelIdentifier label, CreationMode mode) : Morva::Component(label, mode), m_Text(label) {}

    TextMesh::~TextMesh() {}

    // Restores the default settings; m_Text and m_Font are not touched here, and the mesh is not
    // rebuilt.
    void TextMesh::Reset()
    {
        Super::Reset();
        m_OffsetZ = 0.0f;
        m_CharacterSize = 1.0f;
        m_LineSpacing = 1.0f;
        m_Anchor = 0;
        m_Alignment = 0;
        m_TabSize = 4.0f;
        m_FontSize = 0;
        m_FontStyle = 0;
        m_RichText = true;
        m_Color = ColorRGBA32(255, 255, 255, 255);
    }

    void TextMesh::CleanupBeforeDestroy()
    {
        // The component owns this mesh. Clearing the pointer keeps a second cleanup from deleting
        // it again.
        if (m_Mesh != nullptr)
        {
            DeleteObjectInternal(m_Mesh);
            m_Mesh = nullptr;
        }
        Super::CleanupBeforeDestroy();
    }

    void TextMesh::AwakeAfterLoad(int mode)
    {
        Super::AwakeAfterLoad(mode);
        GameObject* go = GetGameObjectPtr();
        if (go != nullptr && go->IsActiveInHierarchy())
        {
            // The renderer may be handed a still empty mesh; UpdateMesh then fills that same
            // object, so later rebuilds need no new wiring.
            SetupMeshRenderer();
            UpdateMesh();
        }
    }

    void TextMesh::SetupMeshRenderer()
    {
        GameObject* go = GetGameObjectPtr();
        if (go == nullptr || !go->IsActiveInHierarchy())
            return;
        MeshRenderer* renderer = go->QueryComponent<MeshRenderer>();
        if (renderer == nullptr)
            return;
        Mesh* mesh = GetMesh();
        renderer->SetSharedMesh(mesh != nullptr ? mesh->GetInstanceID() : InstanceID(0));
        // A material that resolves in slot 0 is left alone. The font's default replaces only one
        // that does not resolve, and a renderer without slots gets none.
        if (renderer->GetMaterialCount() > 0 && PPtr<Material>::FromInstanceID(renderer->GetMaterialID(0)).Get() == nullptr)
        {
            TextRendering::Font* font = GetFont();
            if (font != nullptr)
                renderer->SetMaterial(font->m_DefaultMaterial.GetInstanceID(), 0);
        }
    }

    // The order, names and alignment steps are the stored layout, so changing them changes which
    // saved data can be read. Align follows the string, whose byte length varies, and the one-byte
    // m_RichText.
    template<class TransferFunction>
    void TextMesh::Transfer(TransferFunction& transfer)
    {
        Super::Transfer(transfer);
        transfer.Transfer(m_Text, "m_Text");
        transfer.Align();
        transfer.Transfer(m_OffsetZ, "m_OffsetZ");
        transfer.Transfer(m_CharacterSize, "m_CharacterSize");
        transfer.Transfer(m_LineSpacing, "m_LineSpacing");
        transfer.Transfer(m_Anchor, "m_Anchor");
        transfer.Transfer(m_Alignment, "m_Alignment");
        transfer.Transfer(m_TabSize, "m_TabSize");
        transfer.Transfer(m_FontSize, "m_FontSize");
        transfer.Transfer(m_FontStyle, "m_FontStyle");
        transfer.Transfer(m_RichText, "m_RichText");
        transfer.Align();
        transfer.Transfer(m_Font, "m_Font");
        transfer.Transfer(m_Color, "m_Color");
    }

    MORVA_IMPLEMENT_TRANSFERS(TextMesh)

    TextRendering::Font* TextMesh::GetFont() const
    {
        if (TextRendering::Font* font = m_Font.Get())
            return font;
        return BuiltinFont();
    }

    Mesh* TextMesh::GetMesh()
    {
        if (m_Mesh == nullptr)
        {
            m_Mesh = NewMesh();
            if (m_Mesh != nullptr)
                m_Mesh->SetHideFlags(kHiddenAndNotSaved);
        }
        return m_Mesh;
    }

    void TextMesh::SetText(const core::string& text)
    {
        if (text == m_Text)
            return;
        m_Text = text;
        UpdateMesh();
    }

    // Each early return comes before the mesh is written, so without a font or a generator it
    // keeps its earlier content.
    void TextMesh::UpdateMesh()
    {
        TextRendering::Font* font = GetFont();
        if (font == nullptr)
            return;
        dynamic_array<uint16_t> text(kMemTempAlloc);
        // The byte count is room enough, since no UTF-8 sequence yields more UTF-16 units than it
        // has bytes: 2 bytes give 1 unit, 4 bytes give 2.
        text.resize_without_fill(m_Text.size());
        size_t length = 0;
        if (!m_Text.empty())
            ConvertUTF8ToUTF16(m_Text.c_str(), m_Text.size(), text.data(), length);
        // The cache owns the generator and may delete it in a later collection, so the pointer is
        // used within this call and not kept.
        TextMeshGenerator* generator =
            TextMeshGenerator::Get(reinterpret_cast<const char16_t*>(text.data()), (int)length, font, m_Anchor, m_Alignment,
                                   m_RichText, false, m_Color, m_FontSize, 0.0f, m_TabSize, m_LineSpacing, 1.0f, m_FontStyle);
        if (generator == nullptr || generator->GetMesh() == nullptr)
            return;

        const float w = generator->GetTextRect().width, h = generator->GetTextRect().height;
        // Width -w and height 2h turn the anchor formulas into offsets from the origin. With w =
        // 100 and h = 20, anchor 4 gives x = -50 and y = (40 - 20) / 2 = 10; anchor 8 gives x =
        // -100 and y = 40 - 20 = 20.
        const Vector2f o = TextMeshGenerator::GetRawTextOffset(*generator, Rectf(0.0f, 0.0f, -w, 2.0f * h));
        float x = o.x;
        // Alignments 1 and 2 get half or all of the width back: anchor 4 with alignment 1 ends at
        // x = -50 + 50 = 0.
        if (m_Alignment == 1)
            x += w * 0.5f;
        else if (m_Alignment == 2)
            x += w;
        const float c = font->m_LineSpacing * m_CharacterSize;
        Matrix4x4f matrix;
        // The x and y offsets are multiplied by c to match the scaled text, while m_OffsetZ is
        // used as it is. The negative y scale flips the layout, whose later lines have larger y,
        // so that they come lower in the scene.
        matrix.SetTranslate(Vector3f(x * c, o.y * c, m_OffsetZ));
        matrix.Scale(Vector3f(c, -c, c));

        Mesh* mesh = GetMesh();
        if (mesh == nullptr)
            return;
        const Mesh& source = *generator->GetMesh();
        mesh->CopyTransformed(source, matrix);
        AABB bounds;
        TransformAABB(source.GetBounds(), matrix, bounds);
        mesh->SetBounds(bounds);
    }
}
