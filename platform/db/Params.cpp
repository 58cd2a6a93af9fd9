/*
 * Keeps a statement's parameters and rewrites SQL so that values travel apart from its text.
 * ParseSQL turns ":name" into "?" and can rebuild the list from the names it met. The names it
 * reports go to Placeholders, which lines the parameters up with the "?" marks. The list owns its
 * parameters, so rebuilding it ends the pointers and references handed out before.
 */
#include "platform/db/Params.h"

#include "platform/core/CodePage.h"
#include "platform/core/SysUtils.h"

TParam& TParams::CreateParam(TFieldType dataType, const std::string& name) {
  return *FItems.emplace_back(std::make_unique<TParam>(name, dataType));
}

TParam* TParams::FindParam(const std::string& name) const {
  for (const auto& p : FItems)
    if (SameText(p->Name(), name)) return p.get();
  return nullptr;
}

TParam& TParams::ParamByName(const std::string& name) const {
  if (TParam* p = FindParam(name)) return *p;
  throw EDatabaseError("Parameter '" + name + "' not found");
}

std::vector<const TParam*> TParams::Placeholders(const std::vector<std::string>& names) const {
  std::vector<const TParam*> bound;
  int unnamed = 0;
  for (const auto& name : names) {
    if (!name.empty()) {
      bound.push_back(&ParamByName(name));
      continue;
    }
    // A "?" takes the next parameter without name, in order.
    const TParam* next = nullptr;
    // Counts the nameless parameters from the start: with a list of A, "", B, "" the second "?"
    // comes here with unnamed at 1, passes over the first nameless entry and takes the fourth
    // item.
    for (int seen = 0; const auto& p : FItems)
      if (p->Name().empty() && seen++ == unnamed) {
        next = p.get();
        break;
      }
    if (!next) throw EDatabaseError("No value for parameter " + std::to_string(bound.size() + 1));
    ++unnamed;
    bound.push_back(next);
  }
  return bound;
}

void TParams::Assign(const TParams& other) {
  FItems.clear();
  for (const auto& p : other.FItems) FItems.push_back(std::make_unique<TParam>(*p));
}

void TParams::AssignValues(const TParams& other) {
  for (const auto& p : FItems)
    if (const TParam* from = other.FindParam(p->Name())) *p = *from;
}

std::string TParams::ParseSQL(const std::string& sql, bool doCreate, std::vector<std::string>* placeholders) {
  auto nameChar = [](unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$';
  };
  std::vector<std::string> names;
  std::string out;
  out.reserve(sql.size());
  size_t i = 0;
  const size_t n = sql.size();
  auto copyThrough = [&](const char* end) {
    const size_t stop = sql.find(end, i);
    const size_t last = stop == std::string::npos ? n : stop + std::char_traits<char>::length(end);
    out.append(sql, i, last - i);
    i = last;
  };
  while (i < n) {
    const unsigned char c = sql[i];
    // A doubled quote needs no case of its own: in 'it''s' the literal ends at the second quote
    // and the third opens another, so a colon after it is still plain text.
    if (c == '\'' || c == '"') {
      out += sql[i++];
      copyThrough(c == '\'' ? "'" : "\"");
    } else if (c == '-' && i + 1 < n && sql[i + 1] == '-') {
      copyThrough("\n");
    } else if (c == '/' && i + 1 < n && sql[i + 1] == '*') {
      out += "/*";
      i += 2;
      copyThrough("*/");
    } else if (c == ':' && i + 1 < n && sql[i + 1] == ':') {
      out += ':';
      i += 2;
    } else if (c == ':' && i + 1 < n && nameChar(sql[i + 1])) {
      size_t end = i + 1;
      while (end < n && nameChar(sql[end])) ++end;
      names.push_back(sql.substr(i + 1, end - i - 1));
      out += '?';
      i = end;
    } else if (c == '?') {
      names.emplace_back();
      out += sql[i++];
    } else if (IsLeadByte(c)) {
      // A double-byte character: its trail byte may look like a letter.
      const size_t length = CharLength(sql, i);
      out.append(sql, i, length);
      i += length;
    } else {
      out += sql[i++];
    }
  }
  if (doCreate) {
    // The copy is needed because Clear destroys the parameters whose values are kept. From ":ID,
    // :id, ?" the new list gets ID and one nameless parameter, while names still holds three
    // entries.
    TParams old(*this);
    Clear();
    for (const auto& name : names) {
      if (!name.empty() && FindParam(name)) continue;  // one parameter serves every use of its name
      TParam& p = CreateParam(TFieldType::ftUnknown, name);
      if (const TParam* before = name.empty() ? nullptr : old.FindParam(name)) p = *before;
    }
  }
  if (placeholders) *placeholders = std::move(names);
  return out;
}
