// Saved Korvex documents as the tests read them: parsed by a JSON library, so
// that checks see the structure and not the layout of the text.
#pragma once

#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace document_json {

// Keeps the fields in the order they are written.
using Json = nlohmann::ordered_json;

// The parsed document; a value that is_discarded() when the text is no JSON.
// Tests index it without const, so that a missing field reads as null.
inline Json Parse(const std::string& text) { return Json::parse(text, nullptr, false); }

// True when every byte is ASCII, as the saved texts escape every byte above 0x7F.
inline bool AllAscii(const std::string& text) {
  return std::none_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
}

// The "id" of every object in writing order (depth first, fields in order).
inline void CollectIds(const Json& j, std::vector<int64_t>& ids) {
  if (j.is_object()) {
    for (auto it = j.begin(); it != j.end(); ++it) {
      if (it.key() == "id" && it->is_number_integer()) ids.push_back(it->get<int64_t>());
      CollectIds(*it, ids);
    }
  } else if (j.is_array()) {
    for (const Json& e : j) CollectIds(e, ids);
  }
}
inline std::vector<int64_t> Ids(const Json& j) {
  std::vector<int64_t> ids;
  CollectIds(j, ids);
  return ids;
}

// The first element of the array whose field has the value (null when none).
template <typename V>
Json Find(const Json& array, const char* field, const V& value) {
  for (const Json& e : array)
    if (e.is_object() && e.contains(field) && e[field] == value) return e;
  return nullptr;
}

// The kind name of an object ("Track", "Component" ...), empty for anything
// else (a polygon segment's "kind" is a number).
inline std::string KindOf(const Json& j) {
  if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) return "";
  return j["kind"].get<std::string>();
}

// The elements of the array whose "kind" is the given name.
inline std::vector<Json> OfKind(const Json& array, const char* kind) {
  std::vector<Json> r;
  for (const Json& e : array)
    if (KindOf(e) == kind) r.push_back(e);
  return r;
}

}  // namespace document_json
