// Binds the framework-6 dialog interfaces to the ready-made dialog classes
// (unit KuInitDialogs): every framework-6 program that shows dialogs runs it
// once at start-up, before its main block.
#pragma once
#include "framework6/rtl/object.h"

namespace fw6 {

class CInitDialogs {
 public:
  // Starts the framework, hands the application to the dialogs facade (so
  // every dialog is owned by it), then registers the table's rows in order;
  // runs once however often it is called.
  static void Initialize(TComponent* application);
  // Counts down; the rows stay.
  static void Finalize();
};

// The table for the life of a program's main, after its framework session:
// the program's application component owns the dialogs and is taken back
// from the facade before it goes.
class CDialogsSession {
 public:
  CDialogsSession();
  ~CDialogsSession();
  CDialogsSession(const CDialogsSession&) = delete;
  CDialogsSession& operator=(const CDialogsSession&) = delete;
  TComponent* Application() const { return application_; }

 private:
  TComponent* application_;
};

}  // namespace fw6
