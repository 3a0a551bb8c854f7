// One destination of the scheduler, fetched by name, with what it supports.
#pragma once
#include <cups/cups.h>

#include <memory>
#include <string>

#include "connection.h"
#include "platform/cups/destinations.h"

namespace platform::cups {

class NamedDestination {
 public:
  // Throws CupsError(ERROR_INVALID_PRINTER_NAME) when the scheduler has no
  // destination of that name, or it is the virtual printer's queue.
  NamedDestination(const Connection& connection, const std::string& name);
  ~NamedDestination();
  NamedDestination(const NamedDestination&) = delete;
  NamedDestination& operator=(const NamedDestination&) = delete;

  cups_dest_t* get() const { return dest_; }
  // What the destination supports, fetched once.
  cups_dinfo_t* Info();

 private:
  const Connection& connection_;
  cups_dest_t* dest_ = nullptr;
  cups_dinfo_t* info_ = nullptr;
};

// The destination's facts from its options; nullopt for an instance or a
// destination the scheduler does not have, and for the virtual printer's queue.
std::optional<Destination> DestinationOf(const cups_dest_t& dest);

}  // namespace platform::cups
