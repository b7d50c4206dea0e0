// Layer map files: one JSON object whose members bind an OrCAD layer name to
// a Tarsel layer's display name ("Not Imported" too), in the file's order:
//
//   {
//     "TOP": "Top Layer",
//     "MASA": "Internal Plane 1"
//   }
//
// Texts are UTF-8; the importer's names are 8-bit, so characters up to
// U+00FF stand for the byte of that value and others are refused.
// A byte order mark before the object is skipped.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "app/dialog_script.h"
#include "host/json/json_string.h"

namespace orcad_import {

// Appends the file's pairs to choices (each marked as coming from path);
// false with a message naming the file and what is wrong in it.
bool ReadLayerMapFile(const std::string& path, std::vector<LayerChoice>& choices, std::string& error);

// The file's text for these pairs, in their order.
std::string LayerMapText(const std::vector<std::pair<std::string, std::string>>& pairs);
bool WriteLayerMapFile(const std::string& path, const std::vector<std::pair<std::string, std::string>>& pairs,
                       std::string& error);

// A JSON string literal of an 8-bit text (bytes above 127 as \u00XX), as
// the host writes every JSON string.
inline std::string JsonString(const std::string& text) { return hostjson::Quoted(text); }

}  // namespace orcad_import
