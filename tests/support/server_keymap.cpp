// Keymaps through setxkbmap: -query to read the model and layout, -model and
// -layout to set them.
#include "support/server_keymap.h"

#include "support/program_run.h"

namespace server_keymap {
namespace {

// The value of "name:" in setxkbmap -query's output.
std::string query_value(const std::string& query, const std::string& name) {
  const size_t at = query.find(name + ":");
  if (at == std::string::npos) return std::string();
  const size_t start = query.find_first_not_of(' ', at + name.size() + 1);
  return start == std::string::npos ? std::string() : query.substr(start, query.find('\n', start) - start);
}

}  // namespace

bool set(const std::string& model, const std::string& layout, std::string* error) {
  const program_run::Outcome outcome = program_run::run({"setxkbmap", "-model", model, "-layout", layout});
  if (outcome.status == 0) return true;
  *error = "setxkbmap -model " + model + " -layout " + layout + " failed: " + outcome.err;
  return false;
}

Kept::Kept() {
  const program_run::Outcome query = program_run::run({"setxkbmap", "-query"});
  model_ = query_value(query.out, "model");
  layout_ = query_value(query.out, "layout");
  if (query.status != 0 || model_.empty() || layout_.empty())
    error_ = "setxkbmap -query did not give the keymap: " + query.err;
}

Kept::~Kept() {
  std::string ignored;
  if (ok()) set(model_, layout_, &ignored);
}

}  // namespace server_keymap
