// The update program's query object for the updater tests, started as
// "<this> ANSWER UPDATER LOG -Embedding": IsUpdateAvailable(Url, Exe) appends
// "[Url][Exe]" as a line to LOG and answers ANSWER ("yes" or anything else);
// RumboUpdateExeName is UPDATER.
#include <fstream>
#include <string>

#include "platform/ipc/com.h"

using namespace win;

namespace {

class Query : public IDispatch {
 public:
  Query(bool answer, std::string updater, std::string log)
      : answer_(answer), updater_(std::move(updater)), log_(std::move(log)) {}
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }
  HRESULT Invoke(const std::string& member, WORD flags, const std::vector<VARIANT>& arguments, VARIANT* result,
                 EXCEPINFO*) override {
    if (member == "IsUpdateAvailable" && flags == DISPATCH_METHOD) {
      if (arguments.size() != 2) return DISP_E_BADPARAMCOUNT;
      std::ofstream(log_, std::ios::app) << "[" << std::get<std::string>(arguments[0]) << "]["
                                         << std::get<std::string>(arguments[1]) << "]\n";
      *result = answer_;
      return S_OK;
    }
    if (member == "RumboUpdateExeName" && flags == DISPATCH_PROPERTYGET) {
      *result = updater_;
      return S_OK;
    }
    return DISP_E_UNKNOWNNAME;
  }

 private:
  bool answer_;
  std::string updater_, log_;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5 || std::string(argv[4]) != "-Embedding") return 3;
  Query query(std::string(argv[1]) == "yes", argv[2], argv[3]);
  return CoServeLocalServer(&query);
}
