#pragma once
// [SECTION] StereoRenderTexture: the one or two temporary render textures a camera renders
// its eyes into; they come from and go back to the temporary buffer pool. Main thread.

#include "Runtime/Textures/RenderTexture.h"

class StereoRenderTexture
{
public:
    StereoRenderTexture() = default;
    ~StereoRenderTexture();
    StereoRenderTexture(const StereoRenderTexture&) = delete;
    StereoRenderTexture& operator=(const StereoRenderTexture&) = delete;

    // VR usage 1: one texture per eye, else one for both.
    void Allocate(const RenderTextureDesc& desc);
    void Release();
    bool IsEmpty() const { return m_First == nullptr; }
    bool IsAllocated() const { return m_Allocated; }
    RenderTexture* GetEye(int index) const { return m_Second != nullptr && index == 1 ? m_Second : m_First; }

private:
    RenderTexture* m_First = nullptr;
    RenderTexture* m_Second = nullptr;
    bool m_Allocated = false;
};

// [SECTION] LowerResBlitTexture: the identity, size and sampler settings of a native
// texture the screen manager makes when the game renders below the display's resolution.
class LowerResBlitTexture : public Texture
{
    MORVA_OBJECT_CLASS(LowerResBlitTexture, Texture)
public:
    LowerResBlitTexture(MemLabelIdentifier label, CreationMode mode) : Texture(label, mode) {}

    void CleanupBeforeDestroy() override;
    void ApplySettings() override {}
    void UnloadFromGPU(bool) override {}
    void ReloadToGPU() override {}
    int GetDataWidth() const override { return m_Width; }
    int GetDataHeight() const override { return m_Height; }
    int GetDimension() const override { return kTexDim2D; }
    bool ExtractImage(ImageView&, int, int) const override { return false; }

    void SetSize(int width, int height)
    {
        m_Width = width;
        m_Height = height;
    }

protected:
    ~LowerResBlitTexture() override {}

private:
    int32_t m_Width = 0;
    int32_t m_Height = 0;
};
