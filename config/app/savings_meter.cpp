#include "savings_meter.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionFocusRect>
#include <QToolTip>
#include <cmath>
#include <numbers>

#include "framework7/product/pelnor_defs.h"

namespace sparlo_config {

namespace {

using fw7::pelnor::DocumentCategories;
using fw7::pelnor::TDocumentCategory;

// The needle turns about this point of the face.
constexpr QPointF kPivot(228, 194);
constexpr double kNeedleLength = 104;
// Icons are centred on their positions; Letters sits 12 pixels below the
// face's top edge, so an icon is at most 24 pixels high.
constexpr int kIconSize = 24;
constexpr int kSlideWidth = 561, kSlideHeight = 32;

// Screen direction (degrees, counter-clockwise, y up) the needle points at,
// without the wrap of its angle at 360: 184 at 0 %, 338 at 75 %.
double NeedleDirection(int position) { return 544 - position * 206.0 / (kGaugeMaximum - kGaugeMinimum); }

QRectF IconRect(const TDocumentCategory& c) {
  return QRectF(c.X - kIconSize / 2.0, c.Y - kIconSize / 2.0, kIconSize, kIconSize);
}

void DrawIcon(QPainter& p, const TDocumentCategory& c, bool active) {
  const QRectF r = IconRect(c);
  p.setPen(QPen(active ? QColor(20, 90, 160) : QColor(150, 150, 150), 2));
  p.setBrush(active ? QColor(60, 150, 230) : QColor(225, 225, 225));
  p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 6, 6);
  p.setPen(active ? Qt::white : QColor(110, 110, 110));
  QFont f = p.font();
  f.setBold(true);
  f.setPointSize(10);
  p.setFont(f);
  p.drawText(r, Qt::AlignCenter, QString(QChar(c.Name[0])));
}

}  // namespace

TMeterView::TMeterView(QSlider& gauge, QWidget* parent) : QWidget(parent), gauge_(gauge) {
  setObjectName("MeterView");
  setFixedSize(kMeterFaceWidth, kMeterFaceHeight);
  setMouseTracking(true);
}

bool TMeterView::event(QEvent* e) {
  if (e->type() != QEvent::ToolTip) return QWidget::event(e);
  auto* help = static_cast<QHelpEvent*>(e);
  const int category = CategoryAt(help->pos());
  if (category < 0) {
    QToolTip::hideText();
    e->ignore();
  } else {
    QToolTip::showText(help->globalPos(), DocumentCategories[category].Name, this,
                       IconRect(DocumentCategories[category]).toAlignedRect());
  }
  return true;
}

void TMeterView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().window());
  // The scale: a band from 0 % (left, a little below the pivot) over the top
  // to 75 % (right), pale at little savings and green at much.
  const double radius = 140;
  const QRectF arc(kPivot.x() - radius, kPivot.y() - radius, 2 * radius, 2 * radius);
  for (int level = 0; level < kGaugeMaximum; ++level) {
    const double from = NeedleDirection(level), to = NeedleDirection(level + 1);
    QColor c;
    c.setHsv(120, 40 + 200 * level / kGaugeMaximum, 220 - 60 * level / kGaugeMaximum);
    p.setPen(QPen(c, 22, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(arc, int(from * 16), int((to - from - 0.2) * 16));
  }
  p.setPen(QPen(QColor(60, 60, 60), 2));
  QFont f = p.font();
  f.setPointSize(9);
  p.setFont(f);
  for (int level : {0, 25, 50, 75}) {
    const double a = NeedleDirection(level) * std::numbers::pi / 180;
    const QPointF dir(std::cos(a), -std::sin(a));
    p.drawLine(kPivot + dir * (radius - 14), kPivot + dir * (radius + 14));
    p.drawText(QRectF(kPivot + dir * (radius - 36) - QPointF(16, 8), QSizeF(32, 16)), Qt::AlignCenter,
               QString::number(level));
  }
  for (int i = 0; i < 7; ++i) DrawIcon(p, DocumentCategories[i], i == hovered_);
  // The needle: drawn pointing left from its pivot, turned by its angle.
  p.save();
  p.translate(kPivot);
  p.rotate(-NeedleAngle(gauge_.value()));
  QPainterPath needle;
  needle.moveTo(-kNeedleLength, 0);
  needle.lineTo(0, -6);
  needle.lineTo(10, 0);
  needle.lineTo(0, 6);
  needle.closeSubpath();
  p.setPen(QPen(QColor(120, 20, 20), 1));
  p.setBrush(dragging_ ? QColor(230, 60, 40) : QColor(200, 30, 30));
  p.drawPath(needle);
  p.setBrush(QColor(40, 40, 40));
  p.drawEllipse(QPointF(0, 0), 8, 8);
  p.restore();
}

bool TMeterView::OnNeedle(QPointF pt) const {
  const QPointF d = pt - kPivot;
  const double r = std::hypot(d.x(), d.y());
  if (r < 10) return true;  // the hub
  if (r > kNeedleLength + 2) return false;
  const double a = NeedleDirection(gauge_.value()) * std::numbers::pi / 180;
  // Distance of the point from the needle's line, on the needle's side.
  const double along = d.x() * std::cos(a) - d.y() * std::sin(a);
  const double across = std::abs(d.x() * std::sin(a) + d.y() * std::cos(a));
  return along > 0 && across <= 7;
}

int TMeterView::CategoryAt(QPointF p) const {
  for (int i = 0; i < 7; ++i)
    if (IconRect(DocumentCategories[i]).contains(p)) return i;
  return -1;
}

void TMeterView::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton || !OnNeedle(e->position())) return;
  dragging_ = true;
  setCursor(Qt::PointingHandCursor);
  update();
}

void TMeterView::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) return;
  const int hovered = CategoryAt(e->position());
  if (hovered != hovered_) {
    hovered_ = hovered;
    update();
  }
}

void TMeterView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (dragging_) {
    dragging_ = false;
    unsetCursor();
    gauge_.setValue(NeedleReleasePosition(e->position().x(), e->position().y()));
    update();
    return;
  }
  const int category = CategoryAt(e->position());
  if (category >= 0) gauge_.setValue(DocumentCategories[category].Preset);
}

void TMeterView::leaveEvent(QEvent*) {
  if (hovered_ >= 0 && !dragging_) {
    hovered_ = -1;
    update();
  }
}

TSlideView::TSlideView(QSlider& gauge, QLabel& knobLabel, QWidget* parent)
    : QWidget(parent), gauge_(gauge), knobLabel_(knobLabel) {
  setObjectName("SlideView");
  setFixedSize(kSlideWidth, kSlideHeight);
  setFocusPolicy(Qt::StrongFocus);
}

SlideLimits TSlideView::Limits() const { return SlideLimitsOf(width(), kSlideWidth); }

double TSlideView::KnobX() const { return sparlo_config::KnobX(gauge_.value(), Limits()); }

void TSlideView::Follow() {
  knobLabel_.setText(QString::fromStdString(KnobLabel(gauge_.value())));
  knobLabel_.move(geometry().left() + int(KnobX()) - 15, knobLabel_.y());
  update();
}

void TSlideView::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.fillRect(rect(), palette().window());
  const SlideLimits l = Limits();
  QLinearGradient bar(l.left, 0, l.right, 0);
  bar.setColorAt(0, QColor(225, 240, 225));
  bar.setColorAt(1, QColor(40, 160, 60));
  p.setPen(QPen(QColor(120, 120, 120), 1));
  p.setBrush(bar);
  p.drawRoundedRect(QRectF(l.left - 10, 11, l.right - l.left + 20, 10), 5, 5);
  p.setPen(QColor(90, 90, 90));
  p.drawText(QRectF(0, 0, l.left - 14, height()), Qt::AlignRight | Qt::AlignVCenter, "Less");
  p.drawText(QRectF(l.right + 14, 0, width() - l.right - 14, height()), Qt::AlignLeft | Qt::AlignVCenter, "More");
  p.setPen(QPen(QColor(30, 30, 30), 1));
  p.setBrush(dragging_ ? QColor(250, 200, 60) : QColor(240, 240, 240));
  p.drawEllipse(QPointF(KnobX(), height() / 2.0), 9, 9);
  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = QRectF(l.left - 14, 2, l.right - l.left + 28, height() - 4).toAlignedRect();
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &p, this);
  }
}

void TSlideView::keyPressEvent(QKeyEvent* e) {
  const int level = gauge_.value();
  switch (e->key()) {
    case Qt::Key_Left:
    case Qt::Key_Down: gauge_.setValue(level - gauge_.singleStep()); break;
    case Qt::Key_Right:
    case Qt::Key_Up: gauge_.setValue(level + gauge_.singleStep()); break;
    case Qt::Key_PageDown: gauge_.setValue(level - gauge_.pageStep()); break;
    case Qt::Key_PageUp: gauge_.setValue(level + gauge_.pageStep()); break;
    case Qt::Key_Home: gauge_.setValue(gauge_.minimum()); break;
    case Qt::Key_End: gauge_.setValue(gauge_.maximum()); break;
    default: return QWidget::keyPressEvent(e);  // Escape, Enter and Tab go on to the form
  }
}

void TSlideView::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton && std::abs(e->position().x() - KnobX()) <= 9) {
    dragging_ = true;
    setCursor(Qt::PointingHandCursor);
  }
}

void TSlideView::mouseMoveEvent(QMouseEvent* e) {
  if (dragging_) gauge_.setValue(KnobDragPosition(e->position().x(), Limits()));
}

void TSlideView::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return;
  if (dragging_) {
    gauge_.setValue(KnobDragPosition(e->position().x(), Limits()));
    dragging_ = false;
    unsetCursor();
    update();
  } else if (auto level = BarClickPosition(e->position().x(), KnobX(), Limits())) {
    gauge_.setValue(*level);
  }
}

void TSlideView::mouseDoubleClickEvent(QMouseEvent* e) {
  if (auto level = BarDoubleClickPosition(e->position().x(), KnobX(), Limits())) gauge_.setValue(*level);
}

TSavingsMeter::TSavingsMeter(QWidget* parent)
    : TrackBarInkLevel(new QSlider(Qt::Horizontal, parent)),
      TrackBarCurrentPositionLabel(new QLabel(parent)),
      MeterView(new TMeterView(*TrackBarInkLevel, parent)),
      CurrentSavingsLabel(new QLabel(parent)) {
  SlideView = new TSlideView(*TrackBarInkLevel, *CurrentSavingsLabel, parent);
  TrackBarInkLevel->setObjectName("TrackBarInkLevel");
  TrackBarCurrentPositionLabel->setObjectName("TrackBarCurrentPositionLabel");
  CurrentSavingsLabel->setObjectName("CurrentSavingsLabel");
  // Where they sit in the main window's client area (564 x 461).
  MeterView->move(57, 20);
  SlideView->move(1, 305);
  CurrentSavingsLabel->setGeometry(0, 337, 40, 16);
  // The gauge holds the level; the meter and the slide bar are its faces, so
  // it is not shown as a third one.
  TrackBarInkLevel->setGeometry(120, 365, 300, 24);
  TrackBarInkLevel->hide();
  // The level, large, under the needle's pivot.
  TrackBarCurrentPositionLabel->setGeometry(245, 262, 80, 26);
  TrackBarCurrentPositionLabel->setAlignment(Qt::AlignCenter);
  QFont big = TrackBarCurrentPositionLabel->font();
  big.setPointSize(14);
  big.setBold(true);
  TrackBarCurrentPositionLabel->setFont(big);
  TrackBarCurrentPositionLabel->setAttribute(Qt::WA_TransparentForMouseEvents);
  TrackBarCurrentPositionLabel->raise();
  TrackBarInkLevel->setRange(kGaugeMinimum, kGaugeMaximum);
  TrackBarInkLevel->setValue(25);
  QObject::connect(TrackBarInkLevel, &QSlider::valueChanged, [this] { AdaptToLevel(); });
  AdaptToLevel();
}

void TSavingsMeter::AdaptToLevel() {
  TrackBarCurrentPositionLabel->setText(QString::fromStdString(PositionLabel(TrackBarInkLevel->value())));
  MeterView->update();
  SlideView->Follow();
}

}  // namespace sparlo_config
