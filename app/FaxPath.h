#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// Whether a text can stand as one file or folder name of the fax pool: not "."
// or "..", and no slash, backslash, colon or other character that a Windows file
// name does not allow. The text is scanned by characters of the active code page,
// so a double-byte character whose trail byte is 0x5C is no backslash.
bool IsPathComponent(std::string_view text);

// The regular files of a folder by path, with the time each was last written;
// empty for an empty path or a folder that does not exist.
using TFolderState = std::map<std::string, std::filesystem::file_time_type>;
TFolderState FolderState(const std::filesystem::path& folder);
// The files of the folder that are new or were written since the state was taken, in name order.
std::vector<std::string> ChangedFiles(const std::filesystem::path& folder, const TFolderState& before);
