// A board's text drop file (or the door's configuration file) read line by
// line from its bytes. Lines end at CR, CR LF or a lone LF; Ctrl-Z ends the
// file; a line past the end reads as empty. Every line is consumed in one of
// the ways below. A number that is not one does not stop the reading: it
// reads as 0 and is remembered, and the reader asks Failed() once it is done.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace door {

// The first word of a text: blanks and tabs before it passed over, ending
// at the first blank or control byte.
std::string_view FirstWord(std::string_view text);

class DropFileLines {
 public:
  // The bytes must outlive the reading.
  explicit DropFileLines(std::string_view bytes) : bytes_(bytes) {}

  // The line passed over whatever it holds.
  void Skip();

  // The line as it stands, at most 255 bytes (the rest is passed over).
  std::string RawText();

  // A caller's text: the line with its control bytes shown as "?".
  std::string Text();

  // The first word as a whole number (sign and decimal digits, or "$" and
  // hex digits); an empty word is 0. For the sysop's own file.
  int32_t WholeNumber();

  // A board's number: a whole number, or a decimal (2700.00) as its whole
  // part.
  int32_t Number();

  // A board's speed line: as Number, but a word that does not begin with a
  // digit or a sign (KB, Local) is 0.
  int32_t SpeedNumber();

  // The digit in the line's fourth character (COM2: gives 2); anything
  // else, or a shorter line, gives 0.
  int16_t PortFromText();

  // True when the whole line is the word, exactly and with case.
  bool Flag(std::string_view word);

  // A number word was not a number.
  bool Failed() const { return failed_; }

 private:
  std::string NextLine();
  int32_t ConvertWord(std::string_view word, bool decimals);

  std::string_view bytes_;
  size_t next_ = 0;
  bool ended_ = false;  // end of file or Ctrl-Z seen: every later line is empty
  bool failed_ = false;
};

// The bytes of a file's first lines that DropFileLines looks at, taken from
// the file in order: each line's first 255 bytes and its line end, up to
// Ctrl-Z. Once it holds the lines a reader takes, the rest of the file need
// not be read, so a file that never ends (a device, a pipe left open) or a
// line of any length costs no more than those lines.
class LeadingLines {
 public:
  explicit LeadingLines(int lines) : wanted_(lines), complete_(lines <= 0) {}

  void Take(char c);
  bool Complete() const { return complete_; }
  const std::string& Bytes() const { return bytes_; }

 private:
  int wanted_;
  int ended_ = 0;
  size_t lineLength_ = 0;
  bool afterCr_ = false;  // an LF right after a CR ends no other line
  bool complete_;
  std::string bytes_;
};

}  // namespace door
