#pragma once
// Writes an Image as a PNG file: 8-bit RGB, no alpha.
#include <filesystem>
#include <string>

#include "host/render/picture.h"

namespace host::render {

// Returns false, with the reason in *error when error is not null, if the
// image is malformed or the file cannot be written; no partial file is left.
bool WritePng(const std::filesystem::path& path, const Image& image, std::string* error);

}  // namespace host::render
