#include "vcl/testing/scene_texts.h"

#include <QApplication>
#include <QGraphicsScene>
#include <QGraphicsTextItem>
#include <QGraphicsView>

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

bool Elided(const std::string& text) {
  return text.find("...") != std::string::npos || text.find("\u2026") != std::string::npos;
}

}  // namespace vcl::testing
