// Class-method routines for controls, window placement and required fields
// (unit KuVclUtils). The control routines both generations share come from
// the platform's run time.
#pragma once
#include <string>

#include "delphi/control_routines.h"
#include "framework6/rtl/properties.h"
#include "vcl/engines/rect_text.h"

class QWidget;

namespace fw6 {

class CForm;
using delphi::IControlHost;
using delphi::ITabSheetHost;
using vcl::TRect;

class CVcl : public delphi::TControlRoutines {
 public:
  // The application's title, and the dialogs' title with it.
  static void SetApplicationTitle(const std::string& title);
  // Raises the window above the others without moving or sizing it.
  static void BringToFront(QWidget* window);
  // Nested: the hourglass until the last EndWait.
  static void BeginWait();
  static void EndWait();
  static int WaitCount();
  // A memo's text, else the control's "text" property.
  static std::string GetControlText(IControlHost* control);
  // Clears strings for an empty text, else loads the lines of text.
  static void LoadStrings(TStrings& strings, const std::string& text);
  // False after focusing control and warning "Field '%s' may not be left
  // blank." (the name without "&" and "*") when text is blank; never raises.
  static bool RequireText(const std::string& text, const std::string& fieldName, ITabSheetHost* tabSheet,
                          IControlHost* control);
  static bool RequireControlText(const std::string& fieldName, IControlHost* control, ITabSheetHost* tabSheet);
};

class CVclProperties {
 public:
  // Default, then the stored "l, t, r, b" parts over it.
  static void ReadRect(IProperties& properties, const std::string& section, const std::string& key, TRect& rect,
                       const TRect& defaultRect);
  static void WriteRect(IProperties& properties, const std::string& section, const std::string& key,
                        const TRect& rect);
  // Nothing unless the section holds keyPrefix + "Flags".
  static void LoadWindowPlacement(IProperties& properties, const std::string& section, CForm& form,
                                  const std::string& keyPrefix);
  static void SaveWindowPlacement(IProperties& properties, const std::string& section, CForm& form,
                                  const std::string& keyPrefix);
  // On the application settings, the form's class name as section.
  static void LoadFormPlacement(CForm& form);
  static void SaveFormPlacement(CForm& form);
};

}  // namespace fw6
