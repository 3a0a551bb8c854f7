// A form's window placement in a settings store, one section per form:
// "Flags", "ShowCmd", "MinMaxPosition" and "NormalPosition" (unit KuVclProperties).
#pragma once
#include <string>

#include "framework7/rtl/properties.h"
#include "vcl/placement.h"

namespace fw7 {

class CForm;
using vcl::TRect;

class CVclProperties {
 public:
  // Default, then the stored "l, t, r, b" parts over it (see the .cpp).
  static void ReadRect(CProperties& store, const std::string& section, const std::string& key, TRect& rect,
                       const TRect& defaultRect);
  static void WriteRect(CProperties& store, const std::string& section, const std::string& key, const TRect& rect);
  // Nothing unless the section holds Prefix+"Flags".
  static void ReadFormPlacement(CProperties& store, const std::string& section, CForm& form,
                                const std::string& prefix = {});
  static void WriteFormPlacement(CProperties& store, const std::string& section, CForm& form,
                                 const std::string& prefix = {});
  // On the program's settings file, the form's class name as section.
  static void LoadFormPlacement(CForm& form);
  static void SaveFormPlacement(CForm& form);
};

}  // namespace fw7
