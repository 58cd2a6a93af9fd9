#pragma once
#include <string_view>

// Whether a text can stand as one file or folder name of the fax pool: not "."
// or "..", and no slash, backslash, colon or other character that a Windows file
// name does not allow. The text is scanned by characters of the active code page,
// so a double-byte character whose trail byte is 0x5C is no backslash.
bool IsPathComponent(std::string_view text);
