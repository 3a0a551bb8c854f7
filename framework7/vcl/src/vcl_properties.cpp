/*
 * Forwards rectangle and form-placement storage to the vcl placement store over a given property
 * store. The Load and Save forms use the environment's shared properties, with one section for
 * each form class.
 */
#include "framework7/vcl/vcl_properties.h"

#include "framework7/rtl/vcl_environment.h"
#include "framework7/vcl/forms.h"
#include "vcl/placement_store.h"

namespace fw7 {

void CVclProperties::ReadRect(CProperties& store, const std::string& section, const std::string& key, TRect& rect,
                              const TRect& defaultRect) {
  vcl::ReadStoredRect(store, section, key, rect, defaultRect);
}

void CVclProperties::WriteRect(CProperties& store, const std::string& section, const std::string& key,
                               const TRect& rect) {
  vcl::WriteStoredRect(store, section, key, rect);
}

void CVclProperties::ReadFormPlacement(CProperties& store, const std::string& section, CForm& form,
                                       const std::string& prefix) {
  vcl::LoadStoredPlacement(store, section, form, prefix);
}

void CVclProperties::WriteFormPlacement(CProperties& store, const std::string& section, CForm& form,
                                        const std::string& prefix) {
  vcl::SaveStoredPlacement(store, section, form, prefix);
}

void CVclProperties::LoadFormPlacement(CForm& form) {
  // The section is the class name as the vcl::TForm base reports it, so all forms of one class
  // share one stored placement.
  ReadFormPlacement(CVclEnvironment::GetProperties(), form.vcl::TForm::ClassName(), form);
}

void CVclProperties::SaveFormPlacement(CForm& form) {
  WriteFormPlacement(CVclEnvironment::GetProperties(), form.vcl::TForm::ClassName(), form);
}

}  // namespace fw7
