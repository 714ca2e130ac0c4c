#pragma once
// Cards on the fake engine: card atlases (mesh UV grids of 10-pixel cells), card objects with
// a mesh filter, a card mesh and a mesh of their own, and what a card's mesh shows (the atlas
// cell its UVs are, the colour of a vertex). The fake's mesh filter answers one mesh for every
// filter; here each filter keeps the mesh it was given.

#include <map>
#include <utility>

#include "Game/Common/CardMesh.h"
#include "Game/Common/MeshUVGrid.h"
#include "Game/Tests/GameTestSupport.h"
#include "Managed/Api/Rendering/Mesh.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game_test
{
    class FilterMeshes
    {
    public:
        static constexpr const char* kGetMesh = "MorvaEngine.MeshFilter::get_mesh()";
        static constexpr const char* kSetMesh = "MorvaEngine.MeshFilter::set_mesh(MorvaEngine.Mesh)";

        static void Install()
        {
            QuoraxAddInternalCall(kGetMesh, reinterpret_cast<const void*>(&Get));
            QuoraxAddInternalCall(kSetMesh, reinterpret_cast<const void*>(&Set));
        }
        static void Uninstall()
        {
            FakeEngine::Get().Reinstall(kGetMesh);
            FakeEngine::Get().Reinstall(kSetMesh);
            for (auto& entry : Meshes())
                QuoraxGCHandleFree(entry.second);
            Meshes().clear();
        }

    private:
        static std::map<const QuoraxObject*, QuoraxGCHandle>& Meshes()
        {
            static std::map<const QuoraxObject*, QuoraxGCHandle> meshes;
            return meshes;
        }
        static QuoraxObject* Get(QuoraxObject* self)
        {
            auto found = Meshes().find(self);
            return found != Meshes().end() ? QuoraxGCHandleGetTarget(found->second) : nullptr;
        }
        static void Set(QuoraxObject* self, QuoraxObject* mesh)
        {
            auto found = Meshes().find(self);
            if (found != Meshes().end())
                QuoraxGCHandleFree(found->second);
            Meshes()[self] = QuoraxGCHandleNew(mesh, false);
        }
    };

    class CardRigTest : public GameTest
    {
    protected:
        using UVList = game::MeshUVGrid::UVList;
        static constexpr int32_t kCellPixels = 10;

        void SetUp() override
        {
            GameTest::SetUp();
            FilterMeshes::Install();
        }
        void TearDown() override
        {
            FilterMeshes::Uninstall();
            GameTest::TearDown();
        }

        // A mesh of n vertices whose UVs are all (9, 9), a cell of no atlas here.
        static Ref<MorvaEngine::Mesh> MakeMesh(int32_t n)
        {
            Ref<MorvaEngine::Mesh> mesh = New<MorvaEngine::Mesh>();
            Ref<System::Collections::Generic::List<MorvaEngine::Vector3>> vertices = New<System::Collections::Generic::List<MorvaEngine::Vector3>>();
            Ref<UVList> uvs = New<UVList>();
            for (int32_t i = 0; i < n; ++i)
            {
                vertices->Add(MorvaEngine::Vector3((float)i, 0, 0));
                uvs->Add(MorvaEngine::Vector2(9, 9));
            }
            mesh->SetVertices(vertices);
            mesh->SetUVs(0, uvs);
            return mesh;
        }
        // An atlas of the layout style (the grid's mode) with columns x rows cells; its
        // template mesh's UVs are the unit square's corners.
        Ref<game::MeshUVGrid> MakeAtlas(int32_t style, int32_t columns, int32_t rows)
        {
            Ref<MorvaEngine::Mesh> mesh = New<MorvaEngine::Mesh>();
            Ref<System::Collections::Generic::List<MorvaEngine::Vector3>> vertices = New<System::Collections::Generic::List<MorvaEngine::Vector3>>();
            Ref<UVList> uvs = New<UVList>();
            const float corners[4][2] = { { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } };
            for (const auto& c : corners)
            {
                vertices->Add(MorvaEngine::Vector3(c[0], c[1], 0));
                uvs->Add(MorvaEngine::Vector2(c[0], c[1]));
            }
            mesh->SetVertices(vertices);
            mesh->SetUVs(0, uvs);
            Ref<game::MeshUVGridSettings> settings = New<game::MeshUVGridSettings>();
            settings->textureWidth = columns * kCellPixels;
            settings->textureHeight = rows * kCellPixels;
            settings->cellWidth = kCellPixels;
            settings->cellHeight = kCellPixels;
            settings->mesh = mesh;
            Ref<game::MeshUVGrid> atlas = AddScript<game::MeshUVGrid>("atlas");
            atlas->settings = settings;
            atlas->mode = style;
            atlas->Init();
            return atlas;
        }
        // A card object with a filter holding a mesh of its own.
        template<class T = game::CardMesh>
        Ref<T> MakeCard(Ref<game::MeshUVGrid> atlas, const char* name = "card", int32_t vertices = 4)
        {
            Ref<MorvaEngine::GameObject> go = Engine().CreateGameObject(name);
            Ref<MorvaEngine::MeshFilter> filter = Cast<MorvaEngine::MeshFilter>(Engine().AddComponent(go, ClassOf<MorvaEngine::MeshFilter>()));
            filter->set_mesh(MakeMesh(vertices));
            Ref<T> card = AddScriptTo<T>(go);
            card->atlas = atlas;
            return card;
        }
        static Ref<MorvaEngine::Mesh> MeshOf(Ref<game::CardMesh> card)
        {
            return card->template GetComponent<MorvaEngine::MeshFilter>()->get_mesh();
        }
        // The atlas cell (column, row) the card's UVs are; (-1, -1) when none.
        static std::pair<int32_t, int32_t> CellOf(Ref<game::CardMesh> card, Ref<game::MeshUVGrid> atlas)
        {
            Ref<UVList> uvs = New<UVList>();
            MeshOf(card)->GetUVs(0, uvs);
            atlas->GetCell(0, 0);
            for (int32_t c = 0; c < atlas->get_Columns(); ++c)
                for (int32_t r = 0; r < atlas->get_Rows(); ++r)
                {
                    Ref<UVList> cell = atlas->GetCell(c, r);
                    bool same = cell->get_Count() == uvs->get_Count();
                    for (int32_t i = 0; same && i < uvs->get_Count(); ++i)
                        same = cell->get_Item(i) == uvs->get_Item(i);
                    if (same)
                        return { c, r };
                }
            return { -1, -1 };
        }
        // The colours of a mesh's vertices (the fake keeps them as written, four floats each).
        static std::vector<MorvaEngine::Color> ColoursOf(Ref<MorvaEngine::Mesh> mesh)
        {
            Ref<Array<MorvaEngine::Color32>> raw = mesh->get_colors32();
            std::vector<MorvaEngine::Color> colours;
            if (raw.Get() == nullptr)
                return colours;
            colours.resize((size_t)raw->get_Length() / 4);
            if (!colours.empty())
                memcpy(colours.data(), raw->data(), sizeof(MorvaEngine::Color) * colours.size());
            return colours;
        }
    };
}
