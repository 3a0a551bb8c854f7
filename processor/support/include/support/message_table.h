// The texts the console programs show in message boxes, one column per
// user-interface language (English, German, French, Spanish, Italian).
#pragma once

enum MessageCode {
  MSG_GHOSTSCRIPT_NOT_FOUND = 2,
  MSG_SPARLO_NOT_FOUND = 3,
  MSG_APPDATA_NOT_FOUND = 4,
  MSG_COMMON_APPDATA_NOT_FOUND = 5,
  MSG_IMAGE_FORMAT_NOT_SUPPORTED = 9,
  MSG_PRINTER_NOT_SUPPORTED = 10,
  MSG_CANNOT_OPEN_VIRTUAL_PRINTER = 11,
  MSG_CANNOT_OPEN_TARGET_PRINTER = 12,
  MSG_FILE_ALREADY_OPEN = 13,
  MSG_OPEN_PDF_FOLDER = 14,
  MSG_OPEN_IMAGE_FOLDER = 15,
};

// The language column of the current user: German 1, French 2, Spanish 3,
// Italian 4, every other language 0.
int GetLanguageIndex();
// The text of a code in the user's language column; "" for an unknown code.
const char* GetMessageText(int code);
