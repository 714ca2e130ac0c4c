#pragma once
// [SECTION] Texture copy: texels from one texture to another on the GPU and, where both keep
// readable pixels (2D textures and cube maps, 2D arrays, 3D textures), in those pixels too,
// so that the CPU copy and the GPU image stay alike. Each operation checks its arguments in
// a fixed order and reports the first bad one with its "Graphics.CopyTexture" message; a
// failed check copies nothing. Elements are layers: faces of cube maps, slices of arrays
// and volumes. Main thread.
//
//   CopyTextureRegion(src, 0, 0, 16, 16, 32, 32, dst, 0, 0, 0, 0);   // 32 x 32 at (16, 16)

class Texture;

// Same type, size, layers and mip count; every image of readable pixels is copied.
bool CopyTextureWhole(Texture* source, Texture* destination);
// Every mip level of one element onto one element; the mip counts must agree.
bool CopyTextureElement(Texture* source, int sourceElement, Texture* destination, int destinationElement);
// One level of one element onto a level of the same size.
bool CopyTextureMip(Texture* source, int sourceElement, int sourceMip, Texture* destination, int destinationElement,
                    int destinationMip);
// A rectangle of one level onto a position of another. Readable pixels of block formats
// are not copied (a warning), the GPU copy still happens.
bool CopyTextureRegion(Texture* source, int sourceElement, int sourceMip, int sourceX, int sourceY, int width,
                       int height, Texture* destination, int destinationElement, int destinationMip,
                       int destinationX, int destinationY);
