// Prints every option of the options' table as the user writes it ("/D", "/NM"), one a line:
// for the checks of documents that cannot read the table themselves (the manual page's).
#include <iostream>

#include "settings/option_table.h"

int main() {
  for (const fmwiden::OptionLetter& option : fmwiden::OptionLetters()) {
    std::cout << option.Name() << "\n";
  }
  return 0;
}
