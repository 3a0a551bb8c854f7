// Stopping every statement of the process at once, for a program that must
// end while one runs (its session ends during a long query): from then on
// each statement, running or new, fails with "interrupted". There is no way
// back; the program is ending.
#pragma once

namespace ado {

// Safe in a signal handler.
void InterruptAllStatements() noexcept;
bool StatementsInterrupted() noexcept;

}  // namespace ado
