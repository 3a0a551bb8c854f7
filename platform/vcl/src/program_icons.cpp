/*
 * Loads a named SVG from the application's resources and wraps it in an icon engine that draws it
 * afresh at each requested size. Clones made by clone share a single renderer through a shared
 * pointer. A missing file or one the renderer cannot parse yields a null QIcon.
 */
#include "vcl/program_icons.h"

#include <QApplication>
#include <QFile>
#include <QIconEngine>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>
#include <memory>

#include "vcl/text.h"

namespace vcl {
namespace {

// Draws the picture at each size asked for, instead of scaling one bitmap.
class TSvgIconEngine : public QIconEngine {
 public:
  explicit TSvgIconEngine(std::shared_ptr<QSvgRenderer> picture) : picture_(std::move(picture)) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    // paint goes through pixmap, so the handling of modes lives in one place.
    painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
  }

  // The state is ignored, so on and off draw the same picture.
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    picture_->render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    // The painter is ended before the image is turned into a pixmap.
    painter.end();
    QPixmap drawn = QPixmap::fromImage(image);
    // A disabled or selected icon looks as the style draws such icons.
    if (mode != QIcon::Normal && mode != QIcon::Active && QApplication::style()) {
      QStyleOption option;
      option.palette = QApplication::palette();
      drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
    }
    return drawn;
  }

  // Every requested size is reported as available, since the picture is drawn at exactly that
  // size.
  QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
  QIconEngine* clone() const override { return new TSvgIconEngine(picture_); }
  QString key() const override { return QStringLiteral("TSvgIconEngine"); }

 private:
  std::shared_ptr<QSvgRenderer> picture_;
};

}  // namespace

QIcon ProgramIcon(const std::string& name) {
  const QString file = QStringLiteral(":/icons/") + ToQt(name) + QStringLiteral(".svg");
  if (!QFile::exists(file)) return {};
  auto picture = std::make_shared<QSvgRenderer>(file);
  if (!picture->isValid()) return {};
  return QIcon(new TSvgIconEngine(std::move(picture)));
}

}  // namespace vcl
