// The jobs that wait for one port take it in the order they were made (by
// their ids), whatever order they come to it in: a lock alone wakes its
// waiters in no order, and a user's backlog would print shuffled. Each job
// marks its id in the port's queue file with a lock of its own, which the
// kernel drops when its process ends (a killed waiter holds up nobody), and
// takes its turn once no smaller id is marked there. The port's lock still
// keeps two jobs apart: the turn only orders them.
#pragma once
#include <functional>
#include <string>

#include "platform/types.h"

namespace platform::spooler {

class PortTurn {
 public:
  // Waits for the turn of job `id` at the port whose queue file is `path`,
  // asking `withdrawn` now and then: a job withdrawn meanwhile stops
  // waiting (Withdrawn() then says so). A queue file that cannot be used
  // orders nothing: the turn comes at once.
  PortTurn(const std::string& path, win::DWORD id, const std::function<bool()>& withdrawn);
  // The job leaves the port's queue.
  ~PortTurn();
  PortTurn(const PortTurn&) = delete;
  PortTurn& operator=(const PortTurn&) = delete;

  bool Withdrawn() const { return withdrawn_; }

 private:
  int fd_ = -1;
  bool withdrawn_ = false;
};

}  // namespace platform::spooler
