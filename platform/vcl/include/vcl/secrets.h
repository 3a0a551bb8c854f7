// Passwords a dialog holds: compared without a timing that tells how much
// matched, and overwritten before their memory is given back.
#pragma once
#include <string>
#include <string_view>

namespace vcl {

bool SecretsEqual(std::string_view typed, std::string_view expected);
void WipeSecret(std::string& secret);

}  // namespace vcl
