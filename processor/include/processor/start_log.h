// The log of the console programs before their configuration stands: the
// product's log in the shared data folder.
#pragma once

// Points the log at "Sparlo.log" in the shared data folder (common documents
// from Windows 6.0 on, common application data before); failures leave the
// log as it is.
void SetStartLog();
