// The framework-6 binary object stream over any bytes: values, blocks and an
// object with every property kind are read, and only the stream's own errors
// (or the platform's list-index error for an unknown property name) come out;
// a buffer's raw form allocates no more than the data holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "../framework6/rtl/tests/every_kind_object.h"
#include "framework6/rtl/buffer.h"
#include "framework6/rtl/exceptions.h"
#include "framework6/rtl/serialization.h"
#include "framework6/rtl/string_list.h"

using namespace fw6;

namespace {

void ReadValues(CObjectInput& in, std::uint8_t plan) {
  TOwned<CStringList> lines(New<CStringList>());
  for (int step = 0; step < 8; ++step) {
    switch ((plan + step) % 9) {
      case 0: in.ReadString(); break;
      case 1: in.ReadStrings(*lines); break;
      case 2: in.ReadLine(); break;
      case 3: in.ReadExtended(); break;
      case 4: in.ReadCompactInteger(); break;
      case 5: in.BeginBlock(); break;
      case 6: in.EndBlock(); break;
      case 7: in.Skip(in.ReadSmallInt()); break;
      default: in.ReadDateTime(); break;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::vector<std::uint8_t> bytes(data + 1, data + size);
  try {
    delphi::TMemoryStream stream(bytes);
    TOwned<CObjectInput> in(New<CObjectInput>(&stream));
    ReadValues(*in, data[0]);
  } catch (const CSerializeException&) {
  }
  try {
    delphi::TMemoryStream stream(bytes);
    TOwned<CObjectInput> in(New<CObjectInput>(&stream));
    TOwned<fw6_testing::CEveryKind> obj(New<fw6_testing::CEveryKind>());
    in->ReadObject(obj.get());
  } catch (const CSerializeException&) {
  } catch (const delphi::EListError&) {
  }
  // A buffer's raw form: its stored size never allocates beyond the data.
  try {
    delphi::TMemoryStream stream(bytes);
    TOwned<CObjectInput> in(New<CObjectInput>(&stream));
    TOwned<CBuffer> buffer(New<CBuffer>());
    in->ReadObject(buffer.get());
    if (std::size_t(buffer->Size()) > bytes.size()) std::abort();
  } catch (const CSerializeException&) {
  }
  return 0;
}
