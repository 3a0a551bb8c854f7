// The pictures of the standard file and edit actions on tool buttons: the
// style's own pixmaps where it has one, small drawings for the rest.
#pragma once
#include <string>

#include <QIcon>

class QWidget;

namespace vcl {

// By the action's name without its prefix ("FileOpen", "EditCopy", ...);
// a null icon for a name without a picture.
QIcon ToolGlyph(const std::string& action, const QWidget& widget);

}  // namespace vcl
