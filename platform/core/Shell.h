#pragma once
#include <string>

// Asks the desktop to open a document with its default viewer (xdg-open), started in the
// folder, without waiting for it. False when the request could not be made; where there is no
// desktop opener nothing happens.
bool ShellOpenDocument(const std::string& aFileName, const std::string& aDirectory);
