// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
// Writes a picture as a PNG file: 8-bit colour, no alpha (a palette image
// when the picture has at most 256 colours).
#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "host/render/picture.h"

namespace host::render {

// Returns false, with the reason in *error when error is not null, if the
// image is malformed or the file cannot be written; no partial file is left.
bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error);

// An IndexedImage through `colours` (0x00RRGGBB for each DAC register, as in
// DacTable): decodes to the pixels RenderFrame gives as an Image.
bool WritePng(const std::filesystem::path& path, const IndexedImage& image,
              const std::array<std::uint32_t, 256>& colours, std::string* error);

// The same PNG into `bytes` (replacing what they held), for a caller that
// writes the file itself.
bool EncodePng(const IndexedImage& image, const std::array<std::uint32_t, 256>& colours,
               std::vector<std::uint8_t>& bytes, std::string* error);

}  // namespace host::render
