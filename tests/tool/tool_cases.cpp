/*
 * Turns text files into tool cases, one line at a time. The loader sorts the files by path and
 * feeds their lines to a reader per file, all of which append to one vector. A title line starts a
 * case, the settings after it fill that case, and a section marker sends the lines that follow
 * into one of the case's strings until the next marker. Trimming and hex decoding wait until the
 * section is closed.
 */
#include "tool_cases.h"

#include "support/hex_text.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace {

bool starts_with(const std::string &text, const std::string &prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

// Quoted text joins what touches it: a'b c'd is the one argument ab cd. in_word tells an empty
// quoted argument, which is kept, from a run of blanks, which adds nothing.
std::vector<std::string> split_arguments(const std::string &text, const std::string &where) {
  std::vector<std::string> args;
  std::string current;
  bool in_word = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\'') {
      const std::size_t close = text.find('\'', i + 1);
      if (close == std::string::npos) throw std::runtime_error(where + ": unclosed quote in args");
      current.append(text, i + 1, close - i - 1);
      i = close;
      in_word = true;
    } else if (c == ' ') {
      if (in_word) args.push_back(current);
      current.clear();
      in_word = false;
    } else {
      current += c;
      in_word = true;
    }
  }
  if (in_word) args.push_back(current);
  return args;
}

// Anything but a letter or digit of the title becomes an underscore: stem get and title "a.b c"
// give get_a_b_c.
std::string test_name(const std::string &stem, const std::string &title) {
  std::string name = stem + "_";
  for (char c : title) name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
  return name;
}

class case_reader {
 public:
  case_reader(const std::filesystem::path &file, std::vector<tool_case> &out)
      : stem_(file.stem().string()), file_(file.filename().string()), out_(out) {}

  void line(const std::string &text, std::size_t number) {
    const std::string where = file_ + ":" + std::to_string(number);
    if (starts_with(text, "=== ")) {
      // Must come before emplace_back: section_ points into the last case, and growing the vector
      // may move that case.
      finish_section();
      out_.emplace_back();
      out_.back().title = text.substr(4);
      out_.back().name = test_name(stem_, out_.back().title);
      out_.back().source = where;
      return;
    }
    if (out_.empty() && !text.empty()) throw std::runtime_error(where + ": text before the first case");
    if (out_.empty()) return;
    tool_case &c = out_.back();
    if (starts_with(text, ">>> ") || starts_with(text, "<<< ")) {
      finish_section();
      open_section(c, text.substr(4), where);
      return;
    }
    // An open section takes the line before the settings are looked at, so "exit: 1" inside it is
    // plain text. The break that getline removed is put back.
    if (section_ != nullptr) {
      *section_ += text;
      *section_ += '\n';
      return;
    }
    if (starts_with(text, "args: "))
      c.args = split_arguments(text.substr(6), where);
    else if (starts_with(text, "exit: "))
      c.exit_code = std::stoi(text.substr(6));
    else if (starts_with(text, "env: "))
      c.env.push_back(text.substr(5));
    else if (text == "tty: stderr")
      c.stderr_tty = true;
    else if (text == "tty: stdout")
      c.stdout_tty = true;
    else if (!text.empty())
      throw std::runtime_error(where + ": unknown line '" + text + "'");
  }

  // Blank lines that separate a section from the next case are not part of it.
  void finish_section() {
    if (section_ == nullptr) return;
    // One break is left: a line followed by two blank lines ends up as that line with its own
    // break, which noeol then removes as well.
    while (section_->size() >= 2 && section_->compare(section_->size() - 2, 2, "\n\n") == 0)
      section_->pop_back();
    if (drop_last_break_ && !section_->empty()) section_->pop_back();
    if (hex_) *section_ = bytes_of_hex(*section_);
    section_ = nullptr;
  }

 private:
  void open_section(tool_case &c, const std::string &header, const std::string &where) {
    std::istringstream words(header);
    std::string kind, mode;
    words >> kind >> mode;
    // Both flags are set afresh for each section. They stay false for noeol on stdout and for hex
    // on stderr, which therefore end in the unknown mode error below.
    drop_last_break_ = kind == "stdin" && mode == "noeol";
    hex_ = mode == "hex" && kind != "stderr";
    if (kind == "stdin") {
      if (!mode.empty() && !drop_last_break_ && !hex_)
        throw std::runtime_error(where + ": unknown mode '" + mode + "'");
      section_ = &c.stdin_text;
      return;
    }
    expected_text *expected = kind == "stdout" ? &c.out : kind == "stderr" ? &c.err : nullptr;
    if (expected == nullptr) throw std::runtime_error(where + ": unknown section '" + kind + "'");
    // Set even when no text follows, so that an empty section can be told from a missing one.
    expected->given = true;
    if (mode == "contains")
      expected->match = text_match::contains;
    else if (mode == "lacks")
      expected->match = text_match::lacks;
    else if (!mode.empty() && !hex_)
      throw std::runtime_error(where + ": unknown mode '" + mode + "'");
    section_ = &expected->text;
  }

  std::string stem_;
  std::string file_;
  std::vector<tool_case> &out_;
  std::string *section_ = nullptr;
  bool drop_last_break_ = false;
  bool hex_ = false;
};

}  // namespace

std::vector<tool_case> load_tool_cases(const std::filesystem::path &dir) {
  std::vector<std::filesystem::path> files;
  for (const auto &entry : std::filesystem::directory_iterator(dir))
    if (entry.path().extension() == ".cases") files.push_back(entry.path());
  // directory_iterator promises no order, so sorting keeps the cases in the same order on each
  // run.
  std::sort(files.begin(), files.end());
  std::vector<tool_case> cases;
  for (const auto &file : files) {
    std::ifstream in(file, std::ios::binary);
    case_reader reader(file, cases);
    std::string text;
    for (std::size_t number = 1; std::getline(in, text); ++number) reader.line(text, number);
    // No marker follows a file's last section, so it is closed here.
    reader.finish_section();
  }
  return cases;
}
