// Recognition of an OrCAD Layout design or library by its header record.
#pragma once

#include <string>

// The number of bytes read from the start of a file: the record header and
// the header record's 40-byte name field.
constexpr int RecognitionHeaderSize = 44;

// True when the client reports the file as existing and the text from byte
// offset 4 of its first 44 bytes, up to the first zero byte, holds "OrCAD".
// Nothing is reported when the file is missing, unreadable or short.
bool IsOrcadLayoutFile(const std::string& fileName);
