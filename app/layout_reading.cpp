// Checked reading of JSON object members for the layout readers.
#include "layout_reading.h"

#include <cmath>
#include <cstdio>

// Reads the members of a JSON object with checks on type, range and length, and places each fault
// at a byte of the text. The readers of Members note in asked_ each name they look up, so
// all_known must come last: it reports members nobody asked for. Failures go through fail, whose
// constant false lets a check report and return in one statement.
bool fail(Fault* fault, size_t at, std::string what) {
  fault->at = at;
  fault->what = std::move(what);
  return false;
}

std::string json_type_name(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object:
      return "an object";
    case Json::value_t::array:
      return "an array";
    case Json::value_t::string:
      return "a string";
    case Json::value_t::boolean:
      return "a boolean";
    case Json::value_t::null:
      return "null";
    default:
      return "a number";
  }
}

std::string number_text(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

// Keeps references to value and place, so both must outlive this object. Check ok() before reading
// any member.
Members::Members(const Json& value, const JsonPlace& place, const std::string& what, Fault* fault)
    : value_(value), place_(place), fault_(fault), ok_(value.is_object()) {
  if (!ok_) fail(fault, place.at, what + " must be an object, not " + json_type_name(value));
}

const Json* Members::find(const std::string& name, const JsonPlace** place) {
  asked_.insert(name);
  // Counts along with the loop, since place_.items is matched to the members by position: both
  // must list them in the same order.
  size_t i = 0;
  for (const auto& member : value_.items()) {
    if (member.key() == name) {
      *place = &place_.items[i];
      return &member.value();
    }
    ++i;
  }
  return nullptr;
}

bool Members::number(const std::string& name, double lo, double hi, double* out, bool required) {
  const JsonPlace* place = nullptr;
  const Json* value = find(name, &place);
  const std::string range = " from " + number_text(lo) + " to " + number_text(hi);
  if (value == nullptr) {
    if (!required) return true;
    return fail(fault_, place_.at, "\"" + name + "\" is missing: a number" + range);
  }
  if (!value->is_number())
    return fail(fault_, place->at, "\"" + name + "\" must be a number" + range + ", not " + json_type_name(*value));
  const double number = value->get<double>();
  // Negated so that a NaN, which fails both comparisons, is refused too.
  if (!(number >= lo && number <= hi))
    return fail(fault_, place->at, "\"" + name + "\" is " + number_text(number) + "; it must be" + range);
  *out = number;
  return true;
}

bool Members::integer(const std::string& name, int lo, int hi, int* out) {
  // Starts from the caller's value, so an absent member passes the whole-number test and writes
  // the same value back. With 2.5 in the text, floor gives 2 and the member is refused.
  double number = *out;
  if (!Members::number(name, lo, hi, &number)) return false;
  if (number != std::floor(number)) {
    const JsonPlace* place = nullptr;
    find(name, &place);
    return fail(fault_, place->at, "\"" + name + "\" must be a whole number, not " + number_text(number));
  }
  *out = static_cast<int>(number);
  return true;
}

bool Members::text(const std::string& name, size_t max_bytes, std::string* out, bool* given) {
  const JsonPlace* place = nullptr;
  const Json* value = find(name, &place);
  if (given != nullptr) *given = value != nullptr;
  if (value == nullptr) return true;
  if (!value->is_string())
    return fail(fault_, place->at, "\"" + name + "\" must be a string, not " + json_type_name(*value));
  const std::string& text = value->get_ref<const std::string&>();
  // Counts bytes, not characters: in UTF-8 an arrow such as ↑ takes three.
  if (text.size() > max_bytes)
    return fail(fault_, place->at,
                "\"" + name + "\" is " + std::to_string(text.size()) + " bytes long; at most " +
                    std::to_string(max_bytes) + " are allowed");
  *out = text;
  return true;
}

bool Members::all_known() {
  size_t i = 0;
  for (const auto& member : value_.items()) {
    if (asked_.count(member.key()) == 0)
      return fail(fault_, place_.items[i].name_at, "unknown member " + in_quotes(member.key()));
    ++i;
  }
  return true;
}
