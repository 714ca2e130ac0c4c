#pragma once
// [SECTION] Pictures of the sharing bridge: JPEG and PNG files decoded (libjpeg, libpng),
// drawn into a rectangle of another size (stb_image_resize: scaled to fill, the aspect not
// kept) and encoded as JPEG.

#include <stdint.h>

#include <vector>

struct BridgePicture
{
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // 3 bytes a pixel, rows top down
};

// A JPEG or PNG file's bytes (told apart by their signature); false when neither decodes.
bool DecodeBridgePicture(const std::vector<uint8_t>& bytes, BridgePicture& out);
// quality 0..1 (0.8: libjpeg quality 80); false when the picture is empty.
bool EncodeBridgeJpeg(const BridgePicture& picture, float quality, std::vector<uint8_t>& out);
// The picture drawn into width x height.
bool ResizeBridgePicture(const BridgePicture& picture, int width, int height, BridgePicture& out);
// The share thumbnail: the picture drawn into width x height, encoded as JPEG at quality and
// decoded again, as the image the request carries; its JPEG bytes in out.
bool MakeBridgeThumbnail(const std::vector<uint8_t>& pictureBytes, int width, int height, float quality, std::vector<uint8_t>& out);
