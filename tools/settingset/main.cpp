// settingset <input> <output>
// Builds a crawler settings file (a record database file) from readable
// text, so the repository keeps the shipped setting sets as text.
//
// The text: "[name]" starts a set; each field of it follows in the order
// the settings window binds its controls, as a line "<control> <class>"
// followed by the field's text, one line per line of it, each line starting
// with a tab (a field without such lines is empty). Every set lists the same
// fields in the same order. Lines starting with "#" and empty lines are
// passed over. Texts are taken byte for byte (the program's code page) and
// their lines joined with CR LF, as the window stores a memo.

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include "recorddb/engine/include/rdb.h"

namespace {

// Edits and memos are text fields of the data-bound panel.
constexpr std::uint8_t kTextType = 6;

struct Field {
  std::string control, className;
  std::vector<std::string> lines;
};

struct Set {
  std::string name;
  std::vector<Field> fields;
};

std::vector<std::string> readLines(const char *path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error(std::string("cannot read ") + path);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

std::vector<Set> parse(const std::vector<std::string> &lines) {
  std::vector<Set> sets;
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string &line = lines[n];
    const auto fail = [n](const std::string &why) {
      throw std::runtime_error("line " + std::to_string(n + 1) + ": " + why);
    };
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      if (line.size() < 3 || line.back() != ']') fail("a set's name stands between [ and ]");
      sets.push_back({line.substr(1, line.size() - 2), {}});
    } else if (line[0] == '\t') {
      if (sets.empty() || sets.back().fields.empty()) fail("a text line before any field");
      sets.back().fields.back().lines.push_back(line.substr(1));
    } else {
      const std::size_t space = line.find(' ');
      if (sets.empty()) fail("a field before any set");
      if (space == std::string::npos) fail("a field is \"<control> <class>\"");
      const std::string className = line.substr(space + 1);
      if (className != "TEdit" && className != "TMemo") fail("only TEdit and TMemo fields are known");
      sets.back().fields.push_back({line.substr(0, space), className, {}});
    }
  }
  if (sets.empty()) throw std::runtime_error("no set");
  for (const Set &set : sets) {
    if (set.fields.size() != sets.front().fields.size())
      throw std::runtime_error("set " + set.name + " has other fields than the first");
    for (std::size_t i = 0; i < set.fields.size(); ++i)
      if (set.fields[i].control != sets.front().fields[i].control ||
          set.fields[i].className != sets.front().fields[i].className)
        throw std::runtime_error("set " + set.name + " has other fields than the first");
  }
  return sets;
}

std::string joined(const std::vector<std::string> &lines) {
  std::string text;
  for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r\n" : "") + lines[i];
  return text;
}

// As the window writes a file: the field descriptions first, then the sets.
void write(const std::vector<Set> &sets, const std::string &output) {
  rdb::TRDBItem db;
  const std::vector<Field> &layout = sets.front().fields;
  for (const Field &field : layout) db.AddField(field.control, kTextType);
  std::string key;
  db.OnKey = [&key](rdb::TRDB &, rdb::TKey &k) { k = key; };
  db.SetFileName(output);
  for (std::size_t i = 0; i < layout.size(); ++i) {
    const std::string number = std::to_string(i);
    const std::string descriptorKey = "RF." + std::string(4 - std::min<std::size_t>(4, number.size()), '0') + number;
    db.WriteHiddenString(descriptorKey, std::string(1, char(kTextType)) + "." + layout[i].control + "." +
                                            layout[i].className);
  }
  for (const Set &set : sets) {
    key = set.name;
    db.Insert();
    for (std::size_t i = 0; i < set.fields.size(); ++i) {
      const std::string text = joined(set.fields[i].lines);
      // A text field holds its text and a zero byte.
      db.Field(int(i)).Info.TheData.WriteBuffer(text.c_str(), text.size() + 1);
    }
    db.Post();
  }
  db.SaveIndex();
  db.SetFileName(std::string());
}

}  // namespace

int main(int argc, char **argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: settingset <input> <output>\n");
    return 2;
  }
  try {
    const std::vector<Set> sets = parse(readLines(argv[1]));
    // A file already there would be opened and added to.
    ::unlink(argv[2]);
    write(sets, argv[2]);
  } catch (const std::exception &e) {
    std::fprintf(stderr, "settingset: %s\n", e.what());
    ::unlink(argv[2]);
    return 1;
  }
  return 0;
}
