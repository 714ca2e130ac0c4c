/*
 * Turns a mesh's own UV list into one ready-made list per atlas cell. GetCell starts the work:
 * with no cells stored it runs Build, and Build runs Init first when the base UVs are still
 * unread, because both they and cellSize go into every coordinate. The settings and their mesh
 * must be set before that, as they are read without a check.
 */
#include "Game/Common/MeshUVGrid.h"

#include "Managed/Api/Rendering/Mesh.h"
#include "Platform/ClassLibrary/Collections/List.h"

namespace game
{
    using MorvaEngine::Vector2;

    MorvaEngine::Vector2 MeshUVGrid::ComputeCellSize()
    {
        // The margin counts on both sides: a 100-pixel cell with margin 4 takes 108 pixels, a
        // tenth of a 1080-pixel texture.
        const float paddedWidth = (float)(settings->cellWidth + 2 * settings->cellMargin);
        const float paddedHeight = (float)(settings->cellHeight + 2 * settings->cellMargin);
        return Vector2(paddedWidth / (float)settings->textureWidth, -(paddedHeight / (float)settings->textureHeight));
    }

    void MeshUVGrid::Init()
    {
        cellSize = ComputeCellSize();
        baseUVs = New<UVList>();
        settings->mesh->GetUVs(0, baseUVs);
    }

    void MeshUVGrid::Build()
    {
        // A grid loaded with its scene has not read its mesh yet.
        if (baseUVs.Get() == nullptr)
            Init();
        const int32_t paddedWidth = settings->cellWidth + 2 * settings->cellMargin;
        const int32_t paddedHeight = settings->cellHeight + 2 * settings->cellMargin;
        // Only whole cells count, and a padded size of 0 gives 0 instead of a division by zero.
        columns = paddedWidth != 0 ? Div(settings->textureWidth, paddedWidth) : 0;
        rows = paddedHeight != 0 ? Div(settings->textureHeight, paddedHeight) : 0;
        cells = Array<Ref<UVList>>::New(columns * rows);
        for (int32_t i = 0; i < columns; ++i)
        {
            for (int32_t j = 0; j < rows; ++j)
            {
                Ref<UVList> list = New<UVList>();
                // GetCell must use this same index: with 4 rows, column 2, row 1 sits at 9.
                cells->at(i * rows + j) = list;
                const Vector2 offset(cellSize.x * (float)i, cellSize.y * (float)j);
                for (int32_t k = 0; k < baseUVs->get_Count(); ++k)
                {
                    const Vector2 uv = baseUVs->get_Item(k);
                    // With cellSize.y = -0.1 and row 2, v = 1 gives -0.2 and v = 0 gives -0.3.
                    if (mode == 1)
                        list->Add(Vector2(uv.x * cellSize.x + offset.x, cellSize.y * (1.0f - uv.y) + offset.y));
                    else if (mode == 0)
                        list->Add(Vector2(uv.x + offset.x, uv.y + offset.y));
                }
            }
        }
    }

    Ref<MeshUVGrid::UVList> MeshUVGrid::GetCell(int32_t column, int32_t row)
    {
        if (cells.Get() == nullptr || cells->get_Length() == 0)
            Build();
        // Checked per axis, since a row too far would land in the next column: with 4 rows, (0, 4)
        // would be index 4, which is (1, 0).
        if (column < 0 || row < 0 || column > columns - 1 || row > rows - 1)
            return cells->at(0);
        return cells->at(column * rows + row);
    }
}

QUORAX_REGISTER(game::MeshUVGridSettings, game::kGameImage)
{
    // Stored with its grid in a scene.
    QUORAX_SERIALIZABLE();
    QUORAX_FIELD(textureWidth);
    QUORAX_FIELD(textureHeight);
    QUORAX_FIELD(cellWidth);
    QUORAX_FIELD(cellHeight);
    QUORAX_FIELD(cellMargin);
    QUORAX_FIELD(mesh);
    QUORAX_CONSTRUCTOR();
}

QUORAX_REGISTER(game::MeshUVGrid, game::kGameImage)
{
    QUORAX_FIELD(mode);
    QUORAX_FIELD(baseUVs, QUORAX_PRIVATE);
    QUORAX_FIELD(cells, QUORAX_PRIVATE);
    QUORAX_FIELD(columns, QUORAX_PRIVATE);
    QUORAX_FIELD(rows, QUORAX_PRIVATE);
    QUORAX_FIELD(cellSize, QUORAX_PRIVATE);
    QUORAX_FIELD(settings);
    QUORAX_CONSTRUCTOR();
    QUORAX_METHOD(Init);
    QUORAX_METHOD(ComputeCellSize);
    QUORAX_METHOD(Build);
    QUORAX_METHOD(GetCell);
    QUORAX_METHOD(get_BaseUVs);
    QUORAX_METHOD(get_CellSize);
    QUORAX_METHOD(Start);
}
