/*
 * Collects the visible text items of a graphics view's scene, after letting queued layout events
 * run, and with their scene rectangles. LeftAxisLabels reads the chart's plotArea only after
 * SceneTexts has let the layout settle. It keeps only texts that lie wholly left of the plot and
 * start with a digit.
 */
#include "vcl/testing/scene_texts.h"

#include <QApplication>
#include <QChartView>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>
#include <algorithm>
#include <cctype>

namespace vcl::testing {

std::vector<SceneText> SceneTexts(QGraphicsView& view) {
  // A layout may post the next (an axis scaled to the new plot): a few passes settle it.
  for (int i = 0; i < 3; ++i) QApplication::processEvents();
  std::vector<SceneText> texts;
  for (QGraphicsItem* item : view.scene()->items())
    if (auto* text = dynamic_cast<QGraphicsTextItem*>(item); text && text->isVisible())
      texts.push_back({text->toPlainText().toStdString(), text->sceneBoundingRect()});
  return texts;
}

std::vector<std::string> LeftAxisLabels(QChartView& view) {
  std::vector<SceneText> labels;
  const std::vector<SceneText> drawn = SceneTexts(view);  // the layout settles first
  const QRectF plot = view.chart()->plotArea();
  for (const SceneText& t : drawn)
    if (t.rect.right() <= plot.left() && !t.text.empty() && std::isdigit(static_cast<unsigned char>(t.text[0])))
      labels.push_back(t);
  // Scene y grows downward, so sorting by larger y first lists the labels bottom up: "0" at y 250
  // comes before "5" at y 50.
  std::sort(labels.begin(), labels.end(), [](const SceneText& a, const SceneText& b) { return a.rect.y() > b.rect.y(); });
  std::vector<std::string> texts;
  for (const SceneText& t : labels) texts.push_back(t.text);
  return texts;
}

bool Elided(const std::string& text) {
  return text.find("...") != std::string::npos || text.find("\u2026") != std::string::npos;
}

}  // namespace vcl::testing
