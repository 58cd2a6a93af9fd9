#pragma once
#include <string>

#include <QString>

#include "platform/core/CodePage.h"

// The runtime's texts are in the active code page; Qt's are Unicode.
inline QString QtText(const std::string& aAnsi) { return QString::fromStdString(ToUTF8(aAnsi)); }
inline std::string AnsiText(const QString& aText) { return FromUTF8(aText.toStdString()); }
