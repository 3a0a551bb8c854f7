// A form's window placement in a settings store, one section per form:
// "Flags", "ShowCmd" (integers), "MinMaxPosition" and "NormalPosition"
// (rectangles as "l, t, r, b"). Written once for both framework generations'
// stores (anything with SectionExists, ValueExists, ReadString(section, key,
// text), ReadInteger, WriteString and WriteInteger).
#pragma once
#include <string>

#include "vcl/form.h"
#include "vcl/placement.h"

namespace vcl {

// Default, then the stored parts over it (ReadRectText).
template <class Store>
void ReadStoredRect(Store& store, const std::string& section, const std::string& key, TRect& rect,
                    const TRect& defaultRect) {
  std::string text;
  store.ReadString(section, key, text);
  rect = ReadRectText(text, defaultRect);
}

template <class Store>
void WriteStoredRect(Store& store, const std::string& section, const std::string& key, const TRect& rect) {
  store.WriteString(section, key, RectText(rect));
}

// Nothing unless the section holds prefix + "Flags". Missing or malformed
// values keep the window's current ones; the window state follows the show
// command (1, 5, 9 normal; 2, 6, 7 minimised; 3 maximised).
template <class Store>
void LoadStoredPlacement(Store& store, const std::string& section, TForm& form, const std::string& prefix) {
  if (!store.SectionExists(section) || !store.ValueExists(section, prefix + "Flags")) return;
  TWindowPlacement p = GetWindowPlacement(form);
  p.flags = store.ReadInteger(section, prefix + "Flags", p.flags);
  p.showCmd = store.ReadInteger(section, prefix + "ShowCmd", p.showCmd);
  TRect minMax{p.minX, p.minY, p.maxX, p.maxY};
  ReadStoredRect(store, section, prefix + "MinMaxPosition", minMax, minMax);
  p.minX = minMax.Left, p.minY = minMax.Top, p.maxX = minMax.Right, p.maxY = minMax.Bottom;
  ReadStoredRect(store, section, prefix + "NormalPosition", p.normal, p.normal);
  SetWindowPlacement(form, p);
  switch (p.showCmd) {
    case 1: case 5: case 9: form.SetWindowState(TWindowState::wsNormal); break;
    case 2: case 6: case 7: form.SetWindowState(TWindowState::wsMinimized); break;
    case 3: form.SetWindowState(TWindowState::wsMaximized); break;
    default: break;
  }
}

template <class Store>
void SaveStoredPlacement(Store& store, const std::string& section, const TForm& form, const std::string& prefix) {
  const TWindowPlacement p = GetWindowPlacement(form);
  store.WriteInteger(section, prefix + "Flags", p.flags);
  store.WriteInteger(section, prefix + "ShowCmd", p.showCmd);
  WriteStoredRect(store, section, prefix + "MinMaxPosition", {p.minX, p.minY, p.maxX, p.maxY});
  WriteStoredRect(store, section, prefix + "NormalPosition", p.normal);
}

}  // namespace vcl
