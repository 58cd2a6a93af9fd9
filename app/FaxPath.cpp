/*
 * Checks names before they become part of an output path, and finds the files a print run wrote by
 * comparing two snapshots of a folder, one taken before and one after.
 */
#include "app/FaxPath.h"

#include "platform/core/CodePage.h"

namespace {

bool IsForbiddenChar(unsigned char c) {
  if (c < 0x20) return true;
  switch (c) {
    case '\\': case '/': case ':': case '*': case '?': case '"': case '<': case '>': case '|':
      return true;
    default:
      return false;
  }
}

}  // namespace

bool IsPathComponent(std::string_view text) {
  if (text == "." || text == "..") return false;
  for (std::size_t i = 0; i < text.size(); i = NextCharIndex(text, i)) {
    // Only single-byte characters are tested, since the bytes of a longer one may equal a
    // forbidden character. An empty text passes.
    if (CharLength(text, i) == 1 && IsForbiddenChar(static_cast<unsigned char>(text[i]))) return false;
  }
  return true;
}

TFolderState FolderState(const std::filesystem::path& folder) {
  TFolderState state;
  std::error_code error;
  if (folder.empty() || !std::filesystem::is_directory(folder, error)) return state;
  // Subfolders are not entered; a folder that cannot be opened gives an empty state.
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.is_regular_file(error)) state[entry.path().string()] = entry.last_write_time(error);
  return state;
}

std::vector<std::string> ChangedFiles(const std::filesystem::path& folder, const TFolderState& before) {
  std::vector<std::string> changed;
  for (const auto& [file, written] : FolderState(folder)) {
    const auto earlier = before.find(file);
    // Any difference in time counts, so a file replaced by an older one is reported too.
    if (earlier == before.end() || earlier->second != written) changed.push_back(file);
  }
  return changed;
}
