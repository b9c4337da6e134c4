// What the readers of the two layout formats share: faults placed at a byte
// of the text, the members of a JSON object read with their checks, and the
// keys read so far with where they stand.
#ifndef TASTOMAT_LAYOUT_READING_H
#define TASTOMAT_LAYOUT_READING_H

#include "layout.h"
#include "located_json.h"

#include <set>
#include <string>
#include <vector>

struct Fault {
  size_t at = 0;
  std::string what;
};

bool fail(Fault* fault, size_t at, std::string what);

// A key as read, before the checks on the whole layout: where its value
// starts, how a message names it ("key 3", "row 2, key 3") and its legend as
// written, for the list of keys without a code.
struct SourceKey {
  LayoutKey key;
  size_t at = 0;
  std::string name;
  std::string written_legend;
};

// The JSON type of a value in words ("a string", "an array", ...).
std::string json_type_name(const Json& value);

// "1.5", "-2", "1e+300": a number for a message.
std::string number_text(double value);

// The members of one JSON object, each read at most once and checked; a
// member the reader never asked for is a fault (a misspelt name).
class Members {
 public:
  // False, with the fault, when `value` is not an object; `what` names it.
  Members(const Json& value, const JsonPlace& place, const std::string& what, Fault* fault);
  bool ok() const { return ok_; }

  // The member's value and place, or null when it is absent.
  const Json* find(const std::string& name, const JsonPlace** place);

  // A number from lo to hi. Absent: `*out` is left as it is, unless the
  // member is required.
  bool number(const std::string& name, double lo, double hi, double* out, bool required = false);
  bool integer(const std::string& name, int lo, int hi, int* out);
  // A string of at most max_bytes; *given tells whether it was there.
  bool text(const std::string& name, size_t max_bytes, std::string* out, bool* given = nullptr);
  // True when every member was asked for.
  bool all_known();

 private:
  const Json& value_;
  const JsonPlace& place_;
  Fault* fault_;
  bool ok_;
  std::set<std::string> asked_;
};

// Keyboard-layout-editor raw data: the rows' keys, each with its code taken
// from its legends (0 where none fits).
bool read_kle_keys(const Json& rows, const JsonPlace& place, std::vector<SourceKey>* keys, Fault* fault);

#endif
