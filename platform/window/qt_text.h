// qt_text.h: the front end's UTF-8 texts as Qt's strings.
#pragma once

#include <QString>
#include <string>

namespace platform::window {

inline QString qt_text(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }

}  // namespace platform::window
