#pragma once
// [SECTION] SparseTexture: the class of tiled, partially resident textures. Here it is
// loaded and reports its size and dimension; it holds no pixels and releases a GPU texture
// on destruction only when one was created. Main thread.

#include "Runtime/Textures/Texture.h"
#include "Runtime/Textures/TextureFormat.h"

class SparseTexture : public Texture
{
    MORVA_OBJECT_CLASS(SparseTexture, Texture)
    MORVA_DECLARE_TRANSFERS()
public:
    SparseTexture(MemLabelIdentifier label, CreationMode mode) : Texture(label, mode) {}

    void CleanupBeforeDestroy() override;
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return kTexDim2D; }
    void UnloadFromGPU(bool force) override;
    void ReloadToGPU() override {}
    bool ExtractImage(ImageView&, int, int) const override { return false; }

    int GetFormat() const { return m_Format; }
    bool IsCreated() const { return m_Created; }

protected:
    ~SparseTexture() override {}

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
    int32_t m_Format = kTexFormatARGB32;
    bool m_Created = false;
};
