#include "framework7/vcl/vcl_properties.h"

#include "delphi/conversions.h"
#include "delphi/format.h"
#include "delphi/text_utils.h"
#include "framework7/rtl/vcl_environment.h"
#include "framework7/vcl/forms.h"

namespace fw7 {

// Each of the first three comma-terminated parts gives Left, Top, Right (0
// when not a number); the parts stop at the first missing comma; whatever is
// left, when not empty, gives Bottom.
void CVclProperties::ReadRect(CProperties& store, const std::string& section, const std::string& key, TRect& rect,
                              const TRect& defaultRect) {
  rect = defaultRect;
  std::string rest;
  store.ReadString(section, key, rest);
  int* members[] = {&rect.Left, &rect.Top, &rect.Right};
  for (int* member : members) {
    const auto comma = rest.find(',');
    if (comma == std::string::npos) break;
    *member = StrToIntDef(Trim(rest.substr(0, comma)), 0);
    rest.erase(0, comma + 1);
  }
  rest = Trim(rest);
  if (!rest.empty()) rect.Bottom = StrToIntDef(rest, 0);
}

void CVclProperties::WriteRect(CProperties& store, const std::string& section, const std::string& key,
                               const TRect& rect) {
  store.WriteString(section, key, Format("%d, %d, %d, %d", rect.Left, rect.Top, rect.Right, rect.Bottom));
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
