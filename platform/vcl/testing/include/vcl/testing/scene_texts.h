// The texts a graphics view draws (a chart's title, axis labels and legend),
// with where they stand in its scene, once the pending layout has run.
#pragma once
#include <QRectF>
#include <string>
#include <vector>

class QGraphicsView;

namespace vcl::testing {

struct SceneText {
  std::string text;
  QRectF rect;
};
std::vector<SceneText> SceneTexts(QGraphicsView& view);
// Whether a text was cut short ("..." or "\u2026").
bool Elided(const std::string& text);

}  // namespace vcl::testing
