// The base of every recognised object: a box in edge-map corner coordinates
// (a box's pixel extent is Right - Left by Bottom - Top), its centre, three
// flags and the recognised text.
#pragma once
#include <string>

namespace mirle {

class CharacterClassifier;

class MirleObject {
 public:
  virtual ~MirleObject() = default;

  virtual float Width() const { return float(Right - Left); }
  virtual float Height() const { return float(Bottom - Top); }
  virtual void Recognize(CharacterClassifier&) { Text.clear(); }

  int Left = 0, Top = 0, Right = 0, Bottom = 0;
  float CenterX = 0, CenterY = 0;
  bool IsOuter = true;
  bool IsValid = true;
  bool IsShaped = true;
  std::string Text;

 protected:
  void SetCenter() {
    CenterX = float(Left + Right) / 2;
    CenterY = float(Top + Bottom) / 2;
  }
};

}  // namespace mirle
