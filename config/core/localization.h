// Every message and caption of the configuration program by number, in five
// language columns (English, German, French, Spanish, Italian); each column
// holds the English texts until translations are filled in.
#pragma once
#include <string>

namespace sparlo_config {

// 1 German, 2 French, 3 Spanish, 4 Italian, 0 anything else (English).
int GetUserLanguageIndex();
int LanguageIndexOf(unsigned primaryLanguage);
// Empty for an id outside the table.
std::string GetLocalizedMessage(int id);
std::string GetLocalizedCaption(int id);

}  // namespace sparlo_config
