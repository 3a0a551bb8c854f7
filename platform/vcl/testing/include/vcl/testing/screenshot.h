// Tests that show a window write it to build/screenshots/<name>.png for people
// to look at; nothing compares them.
#pragma once
#include <string>

class QImage;
class QWidget;

namespace vcl::testing {

// Lays the widget out, shows it when hidden and writes the PNG; the path.
std::string Screenshot(QWidget& widget, const std::string& name);
// A picture that is no window (a printed page as rendered, say); the path.
std::string SaveScreenshot(const QImage& picture, const std::string& name);

}  // namespace vcl::testing
