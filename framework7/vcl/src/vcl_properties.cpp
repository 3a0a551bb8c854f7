#include "framework7/vcl/vcl_properties.h"

#include "framework7/rtl/vcl_environment.h"
#include "framework7/vcl/forms.h"

namespace fw7 {

void CVclProperties::ReadRect(CProperties& store, const std::string& section, const std::string& key, TRect& rect,
                              const TRect& defaultRect) {
  std::string text;
  store.ReadString(section, key, text);
  rect = vcl::ReadRectText(text, defaultRect);
}

void CVclProperties::WriteRect(CProperties& store, const std::string& section, const std::string& key,
                               const TRect& rect) {
  store.WriteString(section, key, vcl::RectText(rect));
}

void CVclProperties::ReadFormPlacement(CProperties& store, const std::string& section, CForm& form,
                                       const std::string& prefix) {
  if (!store.SectionExists(section) || !store.ValueExists(section, prefix + "Flags")) return;
  vcl::TWindowPlacement p = vcl::GetWindowPlacement(form);
  p.flags = store.ReadInteger(section, prefix + "Flags", p.flags);
  p.showCmd = store.ReadInteger(section, prefix + "ShowCmd", p.showCmd);
  TRect minMax{p.minX, p.minY, p.maxX, p.maxY};
  ReadRect(store, section, prefix + "MinMaxPosition", minMax, minMax);
  p.minX = minMax.Left, p.minY = minMax.Top, p.maxX = minMax.Right, p.maxY = minMax.Bottom;
  ReadRect(store, section, prefix + "NormalPosition", p.normal, p.normal);
  vcl::SetWindowPlacement(form, p);
  switch (p.showCmd) {
    case 1: case 5: case 9: form.SetWindowState(vcl::TWindowState::wsNormal); break;
    case 2: case 6: case 7: form.SetWindowState(vcl::TWindowState::wsMinimized); break;
    case 3: form.SetWindowState(vcl::TWindowState::wsMaximized); break;
    default: break;
  }
}

void CVclProperties::WriteFormPlacement(CProperties& store, const std::string& section, CForm& form,
                                        const std::string& prefix) {
  const vcl::TWindowPlacement p = vcl::GetWindowPlacement(form);
  store.WriteInteger(section, prefix + "Flags", p.flags);
  store.WriteInteger(section, prefix + "ShowCmd", p.showCmd);
  WriteRect(store, section, prefix + "MinMaxPosition", {p.minX, p.minY, p.maxX, p.maxY});
  WriteRect(store, section, prefix + "NormalPosition", p.normal);
}

void CVclProperties::LoadFormPlacement(CForm& form) {
  ReadFormPlacement(CVclEnvironment::GetProperties(), form.vcl::TForm::ClassName(), form);
}

void CVclProperties::SaveFormPlacement(CForm& form) {
  WriteFormPlacement(CVclEnvironment::GetProperties(), form.vcl::TForm::ClassName(), form);
}

}  // namespace fw7
