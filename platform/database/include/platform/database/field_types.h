// Field types of data sets and parameters, in the platform's order.
#pragma once
#include <string>

namespace ado {

enum class TFieldType {
  ftUnknown, ftString, ftSmallint, ftInteger, ftWord, ftBoolean, ftFloat, ftCurrency, ftBCD, ftDate, ftTime,
  ftDateTime, ftBytes, ftVarBytes, ftAutoInc, ftBlob, ftMemo, ftGraphic, ftFmtMemo, ftParadoxOle, ftDBaseOle,
  ftTypedBinary, ftCursor, ftFixedChar, ftWideString, ftLargeint, ftADT, ftArray, ftReference, ftDataSet,
  ftOraBlob, ftOraClob, ftVariant, ftInterface, ftIDispatch, ftGuid, ftTimeStamp, ftFMTBcd, ftFixedWideChar,
  ftWideMemo, ftOraTimeStamp, ftOraInterval, ftLongWord, ftShortint, ftByte, ftExtended, ftConnection, ftParams,
  ftStream, ftTimeStampOffset, ftObject, ftSingle
};

// What a column's declared type means: the Jet type names the dialect keeps as
// declared types ("VARCHAR(50)", "INTEGER", "DATETIME", ...), with the size in
// brackets. An unknown or empty name is ftUnknown.
struct TDeclaredType {
  TFieldType DataType = TFieldType::ftUnknown;
  int Size = 0;
};
TDeclaredType FieldTypeFromDeclaredType(const std::string& declared);

bool IsIntegerFieldType(TFieldType type);
bool IsFloatFieldType(TFieldType type);
bool IsTextFieldType(TFieldType type);

}  // namespace ado
