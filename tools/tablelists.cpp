/*
 * Parses table fields that hold several items, building on the splitting and single-field checks
 * of tabletext. Costs go through the key=value split first, then each pair is checked for kind and
 * amount. The functions append to `out` and carry on after a bad item, so a false result can leave
 * the good items in it.
 */
#include "tablelists.h"

#include <iterator>

bool fieldkeyvalues(const tablerow &row, const std::string &text, const char *field, std::vector<keyvalue> &out) {
  if (text == "-") return true;
  bool ok = true;
  for (const std::string &word : splitfield(text, ' ')) {
    if (word.empty()) continue;
    // Only the first '=' splits, so "a=b=c" gives key "a" and value "b=c".
    const size_t eq = word.find('=');
    if (eq == std::string::npos) {
      rowerror(row, field, "'%s' is not key=value", word.c_str());
      ok = false;
    } else {
      out.push_back({word.substr(0, eq), word.substr(eq + 1)});
    }
  }
  return ok;
}

bool fieldcosts(const tablerow &row, const std::string &text, const char *field, int32_t most, int64_t hi,
                std::vector<costpair> &out) {
  std::vector<keyvalue> pairs;
  bool ok = fieldkeyvalues(row, text, field, pairs);
  // Only well-formed pairs count here, and too many of them leaves `out` untouched.
  if (static_cast<int32_t>(pairs.size()) > most) {
    rowerror(row, field, "%d costs; at most %d fit", static_cast<int>(pairs.size()), most);
    return false;
  }
  for (const keyvalue &p : pairs) {
    int32_t kind = 0;
    int64_t amount = 0;
    // An unknown kind skips the amount check, so a pair reports one problem at most. With "gold=5
    // iron=0", {0, 5} is kept and the 0 is reported.
    if (fieldkeyword(row, p.key, field, costkindnames, static_cast<int32_t>(std::size(costkindnames)), kind) &&
        fieldint(row, p.value, field, 1, hi, amount))
      out.push_back({kind, static_cast<int32_t>(amount)});
    else
      ok = false;
  }
  return ok;
}

bool fieldtexts(const tablerow &row, const std::string &text, const char *field, int32_t most, int32_t size,
                std::vector<std::string> &out) {
  if (text == "-") return true;
  // A trailing ';' yields an empty last piece, which counts towards `most` and which fieldname
  // then rejects.
  const std::vector<std::string> texts = splitfield(text, ';');
  if (static_cast<int32_t>(texts.size()) > most) {
    rowerror(row, field, "%d texts; at most %d fit", static_cast<int>(texts.size()), most);
    return false;
  }
  bool ok = true;
  for (const std::string &t : texts) {
    if (fieldname(row, t, field, size)) out.push_back(t);
    else ok = false;
  }
  return ok;
}
