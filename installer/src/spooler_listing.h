// The existence checks and their uninstall forms: one routine for every kind
// of spooler object.
#pragma once

enum class SpoolerObject { Monitor, Port, Driver, Printer };

// Lists the objects of that kind at level 1 (this machine, the current
// environment for drivers) and looks for the name without regard to case.
// With deleteWhenFound the object found is deleted. Answers "present": found
// and not deleted. An empty list answers false and records the Windows error;
// a failed deletion records its error.
bool FindSpoolerObject(SpoolerObject kind, const char* name, bool deleteWhenFound);
