/*
 * Gives the command menu its own look by installing a proxy style that paints normal and submenu
 * items itself, fills the menu panel with the window brush and widens items so their captions fit.
 * Every other element goes to the base style. The menu's paintEvent lets QMenu paint first through
 * that style, then paints the left side bar over it: a window-coloured strip, a logo rebuilt on
 * each paint from the application icon and the product name set upright, and a grey dividing line.
 * Item fills start at kItemLeft, to the right of the bar at kBarWidth.
 */
#include "popup_menu.h"

#include <QApplication>

#include <QPainter>
#include <QProxyStyle>
#include <QStyleOptionMenuItem>

#include "framework7/product/pelnor_defs.h"
#include "vcl/text.h"

namespace sparlo_config {

namespace {

// Draws the menu's own items; the rest is left to the platform's style.
class TOwnerDrawStyle : public QProxyStyle {
 public:
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget) const override {
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // A failed cast gives null, so any option that is not a menu item also falls through, as do
    // separators and other item types.
    if (element != CE_MenuItem || !item ||
        (item->menuItemType != QStyleOptionMenuItem::Normal && item->menuItemType != QStyleOptionMenuItem::SubMenu)) {
      QProxyStyle::drawControl(element, option, painter, widget);
      return;
    }
    MyDrawItem(*item, *painter, widget);
  }

  // The whole menu in the menu colour, so the items and the bar sit on one ground.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
    if (element != PE_PanelMenu) {
      QProxyStyle::drawPrimitive(element, option, painter, widget);
      return;
    }
    painter->fillRect(option->rect, option->palette.brush(QPalette::Window));
    painter->setPen(option->palette.color(QPalette::Mid));
    // The rect is shrunk by one pixel on the right and bottom because a pen-drawn rectangle
    // reaches one pixel past them; without this the frame's edges would be clipped.
    painter->drawRect(option->rect.adjusted(0, 0, -1, -1));
  }

  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget) const override {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option);
    // Width is the larger of kExitWidth and the caption's start, its width and a 24 px margin: a
    // 100 px caption gives 48+100+24 = 172, so 180 is used; a 150 px caption gives 222.
    if (type == CT_MenuItem && item && item->menuItemType != QStyleOptionMenuItem::Separator)
      result.setWidth(std::max(TPelnorConfigPopupMenu::kExitWidth,
                               TPelnorConfigPopupMenu::kItemLeft + item->fontMetrics.horizontalAdvance(Caption(*item)) + 24));
    return result;
  }

 private:
  // The caption without its accelerator mark and shortcut text.
  static QString Caption(const QStyleOptionMenuItem& item) {
    // Qt puts the shortcut text after a tab, so only the part before the first tab is kept; text
    // without a tab is kept whole.
    QString text = item.text.left(item.text.indexOf('\t') < 0 ? item.text.size() : item.text.indexOf('\t'));
    return text.remove('&');
  }

  void MyDrawItem(const QStyleOptionMenuItem& item, QPainter& painter, const QWidget* widget) const {
    // Highlighting needs the item to be enabled as well, so a disabled item under the mouse keeps
    // the plain ground.
    const bool selected = (item.state & State_Selected) && (item.state & State_Enabled);
    QRect area = item.rect;
    // The fill starts at kItemLeft and leaves the strip on the left to the side bar.
    area.setLeft(TPelnorConfigPopupMenu::kItemLeft);
    painter.fillRect(area, item.palette.brush(selected ? QPalette::Highlight : QPalette::Window));
    painter.setPen(item.palette.color(selected                         ? QPalette::HighlightedText
                                      : item.state & State_Enabled ? QPalette::WindowText
                                                                   : QPalette::PlaceholderText));
    painter.setFont(item.font);
    painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip, Caption(item));
    if (item.menuItemType == QStyleOptionMenuItem::SubMenu) {
      QStyleOption arrow = item;
      // The arrow is a square half the item's height, 4 px in from the right edge and centred
      // vertically: a 24 px item gives a 12 px square starting 6 px below the top.
      const int side = item.rect.height() / 2;
      arrow.rect = QRect(item.rect.right() - side - 4, item.rect.top() + side / 2, side, side);
      proxy()->drawPrimitive(PE_IndicatorArrowRight, &arrow, &painter, widget);
    }
  }
};

// The logo standing on its side: the program's icon at the bottom and the
// name above it, read bottom to top; the lettering shrinks until the logo is
// at most `longest` pixels long.
QPixmap VerticalLogo(int width, int longest) {
  const QString text = vcl::ToQt(fw7::pelnor::FullProductName);
  QFont font("Liberation Sans");
  font.setBold(true);
  // Lettering starts at half the bar's width and shrinks one pixel at a time. It stops at 8 px
  // even when the logo is still longer than `longest`. A 38 px bar starts at 19 px.
  int size = width / 2;
  font.setPixelSize(size);
  while (size > 8 && QFontMetrics(font).horizontalAdvance(text) + width > longest) font.setPixelSize(--size);
  // The length is the text's advance plus one square of `width` for the icon, which sits at the
  // bottom.
  const int length = QFontMetrics(font).horizontalAdvance(text) + width;
  QPixmap logo(width, length);
  logo.fill(Qt::transparent);
  QPainter p(&logo);
  p.setRenderHint(QPainter::Antialiasing);
  // The icon fills the bottom square, inset 3 px on each side.
  QApplication::windowIcon().paint(&p, QRect(3, length - width + 3, width - 6, width - 6));
  // Moving the origin to the bottom-left and turning by -90 makes x run upwards, so the text rect
  // starting at x = width begins just above the icon.
  p.translate(0, length);
  p.rotate(-90);
  p.setFont(font);
  p.setPen(QColor(30, 60, 40));
  p.drawText(QRect(width, 0, length - width, width), Qt::AlignLeft | Qt::AlignVCenter, text);
  return logo;
}

}  // namespace

TPelnorConfigPopupMenu::TPelnorConfigPopupMenu(QWidget* parent) : QMenu(parent) {
  auto* style = new TOwnerDrawStyle;
  // The style is parented to the menu so it is deleted with it; setStyle alone does not take
  // ownership.
  style->setParent(this);
  setStyle(style);
}

void TPelnorConfigPopupMenu::paintEvent(QPaintEvent* event) {
  // QMenu paints its items first; the bar is painted afterwards, on top of the left strip.
  QMenu::paintEvent(event);
  QPainter painter(this);
  MyDrawBar(painter);
}

// The bar spans the menu's real height.
void TPelnorConfigPopupMenu::MyDrawBar(QPainter& painter) {
  const int h = height();
  painter.fillRect(QRect(0, 0, kBarWidth, h), palette().brush(QPalette::Window));
  // The logo may be up to 24 px shorter than the menu. It is centred, then raised by 10 px: with a
  // menu 300 px high and a logo 200 px long, it is drawn at y = 40.
  const QPixmap logo = VerticalLogo(kBarWidth, h - 24);
  painter.drawPixmap(0, (h - logo.height()) / 2 - 10, logo);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  painter.drawLine(kBarWidth, 0, kBarWidth, h);
}

}  // namespace sparlo_config
