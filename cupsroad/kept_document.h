// The document of a queue job as the backend keeps it for the job's run: the
// queue's filters write it into the backend's standard input, which only
// lives as long as the backend does, while the run may go on apart from the
// queue once the backend has let the queue go. The backend reads it whole
// into a file of its own, which no name leads to, and the run reads it from
// there.
#pragma once
#include <string>

namespace cups_road {

// A descriptor of a file that holds all of `in`, read from its start; -1 with
// the reason in `why` when it cannot be kept (no room for it, say). The file
// lies in `folder` (the scheduler's folder of temporary files), and goes
// when the last descriptor of it closes.
int KeepDocument(int in, const std::string& folder, std::string& why);

}  // namespace cups_road
