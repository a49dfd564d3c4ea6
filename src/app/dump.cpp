/*
 * Renders engine state as single lines of space-separated words, reading it without changing it.
 * An object gives its own line and then one for each component, whose text comes from the first
 * source that applies: the transform's pose, the registered type's own state, or its registered
 * fields.
 */
#include "app/dump.h"

#include "platform/data/field_codecs.h"
#include "platform/input/cursor.h"

namespace sb {
namespace {

std::string Flag(bool b) {
  return b ? "1" : "0";
}

std::string DescribeTransform(const Transform& t) {
  const Vec3 p = t.position();
  const Vec3 e = t.eulerAngles();
  return "position=" + FormatVector(&p[0], 3) + " euler=" + FormatVector(&e[0], 3);
}

std::string PrefValueText(const PrefValue& value) {
  // The kind picks the alternative to read; std::get with the wrong type would throw.
  switch (KindOf(value)) {
    case PrefKind::Int:
      return std::to_string(std::get<int32_t>(value));
    case PrefKind::Float:
      return FormatNumber(std::get<float>(value));
    case PrefKind::String:
      return QuoteText(std::get<std::string>(value));
  }
  return {};
}

}  // namespace

std::string DumpComponentLine(const Component& c) {
  const std::string path = c.gameObject().Path();
  // Tested before the registry lookup, so a transform prints its world pose whatever the registry
  // holds for it.
  if (const auto* t = dynamic_cast<const Transform*>(&c))
    return "component " + path + " Transform " + DescribeTransform(*t);
  const TypeInfo* info = ComponentRegistry::Get().Of(c);
  std::string line = "component " + path + " " + (info ? info->name : std::string(c.TypeName()));
  // An unregistered type still gets a line, with its path and type name but no values.
  if (!info) return line;
  // A type's own state replaces the field list entirely. When that state is empty the line ends at
  // the type name, with no trailing space.
  if (info->dumpState) {
    const std::string state = info->dumpState(c);
    return state.empty() ? line : line + " " + state;
  }
  for (const FieldInfo& f : info->fields) line += " " + f.name + "=" + f.dump(c);
  return line;
}

std::vector<std::string> DumpObjectLines(const GameObject& o) {
  std::vector<std::string> lines;
  lines.push_back("object " + o.Path() + " active=" + Flag(o.activeSelf()) +
                  " activeInHierarchy=" + Flag(o.activeInHierarchy()) + " tag=" + o.tag() +
                  " layer=" + std::to_string(o.layer()));
  for (const auto& c : o.components()) lines.push_back(DumpComponentLine(*c));
  return lines;
}

// Keys that are empty, start with # or a double quote, or contain a space, backslash or control
// character are quoted. So coins stays plain, while best score gets quotes.
std::string FormatPrefKey(std::string_view key) {
  bool plain = !key.empty() && key.front() != '#' && key.front() != '"';
  // The cast matters where char is signed: bytes of non-ASCII text would be negative there, fall
  // below 0x20 and force quotes.
  for (char c : key)
    if (c == ' ' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) plain = false;
  return plain ? std::string(key) : QuoteText(key);
}

std::vector<std::string> DumpPrefLines(const PreferenceStore& store) {
  std::vector<std::string> lines;
  for (const PrefEntry& e : store.Entries())
    lines.push_back("pref " + FormatPrefKey(e.key) + " " + std::string(PrefKindName(e.kind())) +
                    " " + PrefValueText(e.value));
  return lines;
}

std::string DumpTimeLine(const Time& t) {
  return "time timeScale=" + FormatNumber(t.timeScale()) +
         " fixedDeltaTime=" + FormatNumber(t.fixedDeltaTime()) +
         " time=" + FormatNumber(t.timeAsDouble()) +
         " unscaledTime=" + FormatNumber(t.unscaledTimeAsDouble()) +
         " frameCount=" + std::to_string(t.frameCount());
}

std::string DumpCursorLine() {
  const CursorLockMode mode = Cursor::lockState();
  // A mode other than Locked or Confined prints as None.
  const char* lock = mode == CursorLockMode::Locked     ? "Locked"
                     : mode == CursorLockMode::Confined ? "Confined"
                                                        : "None";
  return std::string("cursor lock=") + lock + " shown=" + (Cursor::shown() ? "1" : "0");
}

}  // namespace sb
