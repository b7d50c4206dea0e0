// Texts the client stand-in works on: paths and parameter strings.
#pragma once

#include <string>
#include <string_view>

namespace tarsel_client {

bool SameText(std::string_view a, std::string_view b);  // regardless of case
std::string_view TrimBlanks(std::string_view s);

// The part after the last "/" (the whole path without one).
std::string FileNameOf(std::string_view path);
// Up to and including the last "/"; empty without one.
std::string FolderOf(std::string_view path);
// The name's extension with its dot (".MAX"), empty without one.
std::string ExtensionOf(std::string_view path);
// The path with its extension replaced by extension (given with or without
// its dot); an empty extension removes it.
std::string WithExtension(std::string_view path, std::string_view extension);
bool IsRegularFile(const char* path);

// The trimmed value of the first pair of that name (any case); false when
// there is none. Pairs are Name=Value parts joined by "|".
bool FindParameter(std::string_view parameters, std::string_view name, std::string& value);

// Copies text into a buffer of size bytes, always terminated. When text does
// not fit, only its leading whole "|"-separated parts that fit are kept.
void WriteReply(char* buffer, int size, std::string_view text);

}  // namespace tarsel_client
