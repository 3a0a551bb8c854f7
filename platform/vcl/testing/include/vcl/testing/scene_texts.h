// The texts a graphics view draws (a chart's title, axis labels and legend),
// with where they stand in its scene, once the pending layout has run.
#pragma once
#include <QRectF>
#include <string>
#include <vector>

class QChartView;
class QGraphicsView;

namespace vcl::testing {

struct SceneText {
  std::string text;
  QRectF rect;
};
std::vector<SceneText> SceneTexts(QGraphicsView& view);
// The labels of a chart's left axis, the texts left of its plot that begin
// with a digit (its title apart), from the bottom up.
std::vector<std::string> LeftAxisLabels(QChartView& view);
// Whether a text was cut short ("..." or "\u2026").
bool Elided(const std::string& text);

}  // namespace vcl::testing
