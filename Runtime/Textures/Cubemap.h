#pragma once
// [SECTION] Cubemap and CubemapArray: textures of six-faced images.
// A Cubemap is a Texture2D whose pixel storage holds six square images, face i being
// image i, each with its whole mip chain; it uploads them as one cube texture and is always
// clamped afterwards. A CubemapArray holds any number of cube maps in one plain buffer
// (face f of cube map c at (6c + f) x face size) and uploads it as one cube-map-array
// texture where the device has them. Main thread, but the transfers and
// AwakeAfterLoadThreaded (loading thread).
//
//   Cubemap* cube = NewCubemap(kMemTexture, 0);                 // BuiltinTextures.h
//   cube->InitTexture(64, 64, kTexFormatRGBA32, 0, 6, -1, 0);   // six 64 x 64 faces
//   ... write faces ...; cube->Apply(false, false);
//
//   CubemapArray* array = NewCubemapArray(kMemTexture, 0);
//   if (array->CreateStorage(32, 32, 4, kTexFormatRGBA32, true)) array->Apply(true);
//
// Index: [SECTION] Cubemap, CubemapArray.

#include <stdint.h>

#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/Texture3D.h"
#include "Runtime/Textures/TextureRecords.h"

// [SECTION] Cubemap
class Cubemap : public Texture2D
{
    MORVA_OBJECT_CLASS(Cubemap, Texture2D)
    MORVA_DECLARE_TRANSFERS()
public:
    Cubemap(MemLabelIdentifier label, CreationMode mode) : Texture2D(label, mode), m_SourceTextures(label) {}

    int GetDataDepth() const override { return 6; }
    int GetDimension() const override { return kTexDimCube; }
    // Faces must be square (width = height); non-power-of-two faces need the device's
    // non-power-of-two support (full support with mips). The storage always has 6 images.
    bool InitTexture(int width, int height, int format, uint32_t options, int imageCount, int mipCount,
                     intptr_t nativeTexture) override;
    void UploadTexture() override;
    void RebuildMipMap() override;
    void FillStreamedUploadRequest(void* request, int skipLevels) override;

    Texture2DReferenceList& GetSourceTextures() { return m_SourceTextures; }

protected:
    ~Cubemap() override {}

private:
    Texture2DReferenceList m_SourceTextures;
};

// [SECTION] CubemapArray: the layer count (GetDataDepth) is 6 x the cube-map count.
class CubemapArray : public VolumeTextureBase
{
    MORVA_OBJECT_CLASS(CubemapArray, VolumeTextureBase)
    MORVA_DECLARE_TRANSFERS()
public:
    CubemapArray(MemLabelIdentifier label, CreationMode mode) : VolumeTextureBase(label, mode) {}

    int GetDimension() const override { return kTexDimCubeArray; }
    void FillStreamedUploadRequest(void* request, int skipLevels) override;
    // A new buffer of count cube maps with width x width faces, every byte 0xFF. The checks
    // (support, format, width, height, count, the 2 GB total) report with the instance ID
    // and leave the texture as it was.
    bool CreateStorage(int width, int height, int cubemapCount, int format, bool withMips);
    // Uploads (only with device support, a buffer and a face size); a texture that is not
    // readable drops its buffer afterwards and keeps its face size.
    void UploadTexture() override;
    void RebuildMipMaps() override;

    int GetCubemapCount() const { return m_CubemapCount; }
    // Bytes of one face with its mip chain.
    uint32_t GetFaceSize() const { return m_FaceSize; }

protected:
    ~CubemapArray() override {}

private:
    void SetCubemapCount(int count);

    int32_t m_CubemapCount = 0;
    uint32_t m_FaceSize = 0;
};
