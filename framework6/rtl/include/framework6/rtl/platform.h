// The names of the platform's run time (namespace delphi) that framework-6
// code uses unqualified, as a Delphi unit sees the run time's units.
#pragma once
#include "delphi/object.h"
#include "delphi/platform_classes.h"
#include "delphi/platform_exceptions.h"
#include "delphi/platform_strings.h"

namespace fw6 {

using delphi::E_NOINTERFACE;
using delphi::EAssertionFailed;
using delphi::EConvertError;
using delphi::Exception;
using delphi::Free;
using delphi::FreeDeleter;
using delphi::GuidOf;
using delphi::HRESULT;
using delphi::IInterface;
using delphi::IPtr;
using delphi::MakeOwned;
using delphi::New;
using delphi::QueryAs;
using delphi::S_OK;
using delphi::Supports;
using delphi::TClass;
using delphi::TComponent;
using delphi::TGUID;
using delphi::TInterfacedObject;
using delphi::TList;
using delphi::TObject;
using delphi::TOwned;
using delphi::TPersistent;
using delphi::TPropertyList;
using delphi::TStringList;
using delphi::TStrings;

}  // namespace fw6
