// Build tool: encipher_text PLAIN OUT writes the text file PLAIN as the
// framework's enciphered text file OUT under the application text key (the
// branding and link file ships this way).
#include <fstream>
#include <iostream>
#include <sstream>

#include "framework7/rtl/crypto.h"
#include "framework7/rtl/encrypted_text_file.h"
#include "delphi/object.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: encipher_text PLAIN OUT\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "encipher_text: cannot read " << argv[1] << "\n";
    return 1;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    fw7::TOwned<fw7::CEncryptedTextFile> file(fw7::New<fw7::CEncryptedTextFile>());
    file->Text = text.str();
    file->SaveToFile(argv[2], fw7::CApplicationKey::Get());
  } catch (const std::exception& e) {
    std::cerr << "encipher_text: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
