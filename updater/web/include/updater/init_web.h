// The update program's web registrations (unit KuInitWeb).
#pragma once

namespace rumbo {

// Binds the HTTP transfer to its abstract class and both HTML dialogs to
// their identifiers. The object manager's registries go with the
// framework's shutdown, so this runs again in each framework session.
void InitWeb();

}  // namespace rumbo
