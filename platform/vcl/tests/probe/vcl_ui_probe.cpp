// A small desktop program for the tests that drive one from outside: a form
// with a name field, a greeting button and a label.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include "vcl/application.h"
#include "vcl/form.h"
#include "vcl/text.h"

int main(int argc, char** argv) {
  if (!vcl::HasDisplay("vcl_ui_probe")) return vcl::kNoDisplayExitCode;
  QApplication qt(argc, argv);
  vcl::TApplication application;
  vcl::TForm form("TProbeForm", "Probe");
  auto* edit = new QLineEdit(&form);
  edit->setObjectName("EditName");
  edit->setGeometry(10, 10, 150, 22);
  auto* label = new QLabel(&form);
  label->setObjectName("LblGreeting");
  label->setGeometry(10, 70, 200, 20);
  auto* greet = new vcl::TButton(&form, "BtnGreet", "Greet");
  greet->setGeometry(10, 40, 75, 25);
  greet->SetClickHandler([&] { label->setText("Hello " + edit->text()); });
  form.resize(220, 100);
  form.show();
  return qt.exec();
}
