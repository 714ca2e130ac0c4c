#pragma once
// [SECTION] TextureGLES: the GLES device's record of one texture id, kept in the
// TextureIdMap; its GL object is made by the first operation that needs one. Uploads go
// through UploadTextureGLES, which falls back to a format the GPU can store (converting or
// decompressing level by level) and uploads only what the data given actually hold.

#include <stddef.h>
#include <stdint.h>

class GLWrapperGLES;

struct TextureGLES
{
    uint32_t m_GLName = 0;  // 0 until first use, kGLInvalidName after deletion
    uint64_t m_LastWriteEpoch = 0;
    uint32_t m_Target = 0x0DE1;  // GL_TEXTURE_2D
    uint32_t m_Format = 3;       // the GL format row in use
    uint32_t m_Width = 1, m_Height = 1, m_Depth = 1, m_MipCount = 1;
    uint32_t m_ImageFormat = 0;
};

// The engine format a format is uploaded as on this GPU (the caps' support flags).
int UploadFormatGLES(int format, uint32_t level);

// Uploads faces × mipCount levels of `format` from data (size bytes, face i at
// faceStride × i). Only levels complete in every face go up; a short buffer is logged.
// Answers the bytes uploaded.
uint64_t UploadTextureGLES(GLWrapperGLES& gl, int textureId, TextureGLES& record, int format, const uint8_t* data,
                           size_t size, size_t faceStride, int faces, int width, int height, int depth, int mipCount,
                           int colorSpace);
