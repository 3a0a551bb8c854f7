// A job's booking as it waits on the disk for the statistics database.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "../processor/src/booking_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (auto booking = ParseBooking(text)) {
    // What reads as a booking is written again as the same booking.
    BookingText facts = *booking;
    facts.printed = false;
    auto again = ParseBooking(FormatBooking(facts));
    if (!again || again->user != booking->user || again->printer != booking->printer ||
        again->format != booking->format || again->records.size() != booking->records.size() ||
        again->pages != booking->pages || again->time != booking->time || booking->wrote > booking->records.size())
      __builtin_trap();
  }
  return 0;
}
