// The data that registry_test_writer stores as value number i in endless mode:
// large enough that one write spans several pages, so a kill can land in the
// middle of it; and different for every i, so a mixed-up value shows.
#pragma once
#include <cstddef>
#include <vector>

#include "platform/types.h"

inline std::vector<win::BYTE> EndlessWriterData(unsigned long i) {
  std::vector<win::BYTE> data(6000);
  for (std::size_t j = 0; j < data.size(); ++j) data[j] = static_cast<win::BYTE>(i * 7 + j);
  return data;
}
