// Whether the backend may run a program of the installation as an account:
// nobody but root and that account may change it.
#pragma once
#include <sys/types.h>

#include <string>

namespace cups_road {

// The file and every folder above it belong to root or to the account
// `uid`, and nobody else may write them (a sticky folder such as /tmp keeps
// others from replacing what is not theirs); false with the reason.
bool SafeToRun(const std::string& program, uid_t uid, std::string& why);

}  // namespace cups_road
