/*
 * Supplies 16 by 16 tool bar icons for action names. ToolGlyph first maps a few names to the
 * current widget style's standard icons, so those follow the platform look. Other names fall back
 * to Drawn, which paints a simple line drawing onto a transparent pixmap. A name known to neither
 * gets a null icon.
 */
#include "vcl/tool_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QWidget>

namespace vcl {

namespace {

// 16 x 16 line drawings for the actions the style has no pixmap for.
QIcon Drawn(const std::string& action) {
  // Coordinates ending in .5 put one-pixel lines on pixel centres, so antialiased edges stay
  // sharp.
  QPixmap pixmap(16, 16);
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(40, 40, 40), 1));
  const QColor paper(255, 255, 255), body(170, 170, 170);
  if (action == "FilePrint") {
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 1.5, 7, 5));
    p.setBrush(body);
    p.drawRoundedRect(QRectF(1.5, 6.5, 13, 6), 1, 1);
    p.setBrush(paper);
    p.drawRect(QRectF(4.5, 10.5, 7, 4));
  } else if (action == "EditCopy") {
    p.setBrush(paper);
    p.drawRect(QRectF(1.5, 1.5, 8, 10));
    p.drawRect(QRectF(6.5, 4.5, 8, 10));
  } else if (action == "EditPaste") {
    p.setBrush(QColor(200, 160, 90));
    p.drawRoundedRect(QRectF(1.5, 2.5, 10, 12), 1, 1);
    p.setBrush(body);
    p.drawRect(QRectF(4.5, 1.5, 4, 3));
    p.setBrush(paper);
    p.drawRect(QRectF(7.5, 6.5, 7, 8));
  } else if (action == "EditCut") {
    p.drawLine(QPointF(4, 1), QPointF(10.5, 10));
    p.drawLine(QPointF(12, 1), QPointF(5.5, 10));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(4, 12.5), 2.5, 2.5);
    p.drawEllipse(QPointF(12, 12.5), 2.5, 2.5);
  } else if (action == "EditUndo") {
    QPainterPath arc;
    arc.moveTo(4, 6);
    arc.cubicTo(9, 2, 15, 5, 13, 11);
    p.setBrush(Qt::NoBrush);
    p.drawPath(arc);
    p.setBrush(QColor(40, 40, 40));
    p.drawPolygon(QPolygonF({QPointF(2, 6), QPointF(6.5, 3), QPointF(6.5, 9)}));
  } else {
    // Unknown names return a null icon before anything painted is used.
    return {};
  }
  return QIcon(pixmap);
}

}  // namespace

// Expects the name without prefix, e.g. "FileSave". The style is asked with the widget as
// argument, so a style set on that widget applies.
QIcon ToolGlyph(const std::string& action, const QWidget& widget) {
  static const struct {
    const char* action;
    QStyle::StandardPixmap pixmap;
  } styled[] = {{"FileNew", QStyle::SP_FileIcon},
                {"FileOpen", QStyle::SP_DialogOpenButton},
                {"FileSave", QStyle::SP_DialogSaveButton},
                {"FilePrintPreview", QStyle::SP_FileDialogContentsView},
                {"EditDelete", QStyle::SP_DialogDiscardButton}};
  for (const auto& s : styled)
    if (action == s.action) return widget.style()->standardIcon(s.pixmap, nullptr, &widget);
  return Drawn(action);
}

}  // namespace vcl
