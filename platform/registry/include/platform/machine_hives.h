// The machine's hives in the installation for every user: HKLM and the
// default user's hive, root's to change and every user's to read.
#pragma once

namespace platform {

// Makes both hives root's alone to open (the files and their -wal and -shm
// 0600) and gives every other user a view of each to read instead, renewed
// with every change from then on: a reader's lock on a hive, or on its
// shared-memory index, held for good would stop root's every change; no
// lock on a view stops anything. Throws std::runtime_error with the reason.
void KeepMachineHivesPrivate();

}  // namespace platform
