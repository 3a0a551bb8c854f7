// Text crossing into Qt: the run time's 8-bit strings are UTF-8; bytes that
// are not valid UTF-8 are the console side's Windows-1252 texts.
#pragma once
#include <string>
#include <string_view>

#include <QString>

namespace vcl {

QString ToQt(std::string_view text);
std::string FromQt(const QString& text);

}  // namespace vcl
