#pragma once
// [SECTION] MeshUVGrid: one mesh shows any cell of a texture atlas laid out as a grid of equal
// cells by swapping its UV list. Init reads the mesh's UV channel 0 (the first GetCell calls it
// when nothing has, as for a grid loaded with its scene); the first GetCell builds
// every cell's list once (kept, never rebuilt unless empty), so switching a face is one list
// assignment. Cells step (cellSize.x, cellSize.y) in UV units, y negative: they run down the
// texture. Mode 0 offsets the base UVs (which address the first cell); mode 1 scales base UVs
// over the unit square into a cell (v = 1 at the cell's top); other modes give empty cells.
// Coordinates outside the grid give cell (0, 0). The grid is kept row-minor in one array
// (index column x rows + row). The returned list is the stored one: callers must not change it.

#include "Game/GameImages.h"
#include "Managed/Api/Components/Components.h"
#include "Managed/Api/Math/Vector.h"

namespace MorvaEngine
{
    class Mesh;
}

namespace System::Collections::Generic
{
    template<class T>
    class List;
}

namespace game
{
    // The atlas, in pixels: its size, one cell's drawn area and the margin on every side of it.
    class MeshUVGridSettings final : public System::Object
    {
        QUORAX_CLASS(MeshUVGridSettings, "", "MeshUVGridSettings", System::Object)

    public:
        MeshUVGridSettings() {}

        int32_t textureWidth;
        int32_t textureHeight;
        int32_t cellWidth;
        int32_t cellHeight;
        int32_t cellMargin;
        Ref<MorvaEngine::Mesh> mesh;
    };

    class MeshUVGrid final : public MorvaEngine::ManagedBehaviour
    {
        QUORAX_CLASS(MeshUVGrid, "", "MeshUVGrid", MorvaEngine::ManagedBehaviour)

    public:
        using UVList = System::Collections::Generic::List<MorvaEngine::Vector2>;

        MeshUVGrid() {}

        void Init();
        MorvaEngine::Vector2 ComputeCellSize();
        void Build();
        Ref<UVList> GetCell(int32_t column, int32_t row);
        Ref<UVList> get_BaseUVs() { return baseUVs; }
        MorvaEngine::Vector2 get_CellSize() { return cellSize; }
        int32_t get_Columns() { return columns; }
        int32_t get_Rows() { return rows; }
        void Start() {}

        int32_t mode;

    private:
        Ref<UVList> baseUVs;
        Ref<Array<Ref<UVList>>> cells;
        int32_t columns;
        int32_t rows;
        MorvaEngine::Vector2 cellSize;

    public:
        Ref<MeshUVGridSettings> settings;
    };
}
