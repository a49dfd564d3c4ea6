/*
 * Reads whole files and turns JSON text into documents in two stages. QuickReader handles ordinary
 * text; when it declines, ParseJsonText starts again from the first byte with nlohmann's parser,
 * which either accepts the text or supplies the error. The quick stage therefore never words a
 * message, and its false doesn't mean that the text is wrong. During the second stage
 * DuplicateKeys listens to the parse events, because nlohmann alone would accept a repeated key.
 * ParseJson and ReadJsonObject are thin layers over ParseJsonText.
 */
#include "platform/data/json_file.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <vector>

#include "platform/data/field_codecs.h"

namespace sb {
namespace {

// The cast matters where char is signed: bytes of a UTF-8 sequence would be negative there, and
// would all turn into '?'.
std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  return text;
}

// Recursive descent over the text; every value is written in place into the document.
class QuickReader {
 public:
  // Keeps pointers into text, not a copy, so the text must outlive the reader.
  explicit QuickReader(std::string_view text) : p_(text.data()), end_(text.data() + text.size()) {}

  bool Read(nlohmann::json& out) {
    SkipSpace();
    if (!Value(out, 0)) return false;
    SkipSpace();
    // Anything but space after the value declines the text, as in "{} x".
    return p_ == end_;
  }

 private:
  // The outermost value has depth 0, so 256 nested containers are read and the 257th is declined.
  // Each level takes its own calls on the stack.
  static constexpr int kMaxDepth = 256;  // deeper documents go to nlohmann, which has no limit

  void SkipSpace() {
    while (p_ != end_ && (*p_ == ' ' || *p_ == '\n' || *p_ == '\r' || *p_ == '\t')) ++p_;
  }
  bool Next(char c) {
    SkipSpace();
    if (p_ == end_ || *p_ != c) return false;
    ++p_;
    return true;
  }
  // Expects leading space to be skipped already, and on success leaves p_ just past the value.
  // After a false, out may be half filled; QuickParseJson clears it.
  bool Value(nlohmann::json& out, int depth) {
    if (p_ == end_) return false;
    switch (*p_) {
      case '{':
        return Object(out, depth);
      case '[':
        return Array(out, depth);
      case '"': {
        std::string s;
        if (!String(s)) return false;
        out = std::move(s);
        return true;
      }
      case 't':
        return Literal("true", out, true);
      case 'f':
        return Literal("false", out, false);
      case 'n':
        return Literal("null", out, nullptr);
      default:
        return Number(out);
    }
  }
  template <class V>
  bool Literal(std::string_view word, nlohmann::json& out, V value) {
    // The length is compared first so that a text ending in "tru" isn't read past its end. What
    // follows the word is left to the caller: in "truex" the x is neither a separator nor the end.
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word)
      return false;
    p_ += word.size();
    out = value;
    return true;
  }
  bool Object(nlohmann::json& out, int depth) {
    if (depth >= kMaxDepth) return false;
    ++p_;
    out = nlohmann::json::object();
    // Members go straight into the document's own map, so no subtree is built apart and then
    // moved.
    auto& object = out.get_ref<nlohmann::json::object_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == '}') {
      ++p_;
      return true;
    }
    while (true) {
      SkipSpace();
      if (p_ == end_ || *p_ != '"') return false;
      std::string key;
      if (!String(key) || !Next(':')) return false;
      SkipSpace();
      // A repeated key is an error, which the full parser below reports with its place.
      const auto [slot, fresh] = object.try_emplace(std::move(key));
      // The new slot holds null until Value fills it in place.
      if (!fresh || !Value(slot->second, depth + 1)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == '}') {
        ++p_;
        return true;
      }
      // After a comma the loop insists on a quote, so a trailing comma, as in {"a":1,}, is
      // declined.
      if (*p_++ != ',') return false;
    }
  }
  bool Array(nlohmann::json& out, int depth) {
    if (depth >= kMaxDepth) return false;
    ++p_;
    out = nlohmann::json::array();
    auto& array = out.get_ref<nlohmann::json::array_t&>();
    SkipSpace();
    if (p_ != end_ && *p_ == ']') {
      ++p_;
      return true;
    }
    while (true) {
      SkipSpace();
      // The element is added as null and then filled in place. In "[1,]" the second pass adds one,
      // Value hands ']' to Number, and that declines the text.
      array.emplace_back();
      if (!Value(array.back(), depth + 1)) return false;
      SkipSpace();
      if (p_ == end_) return false;
      if (*p_ == ']') {
        ++p_;
        return true;
      }
      if (*p_++ != ',') return false;
    }
  }
  // Appends to s, which callers pass empty. Runs of plain ASCII are copied in one go; the loop
  // stops only at a quote, a backslash, a control character or a byte from 0x80 up.
  bool String(std::string& s) {
    ++p_;  // the opening quote
    while (true) {
      const char* plain = p_;
      while (p_ != end_ && *p_ != '"' && *p_ != '\\' && static_cast<unsigned char>(*p_) >= 0x20 &&
             static_cast<unsigned char>(*p_) < 0x80)
        ++p_;
      s.append(plain, p_);
      if (p_ == end_) return false;
      const auto c = static_cast<unsigned char>(*p_);
      if (c == '"') {
        ++p_;
        return true;
      }
      if (c == '\\') {
        if (++p_ == end_) return false;
        switch (*p_) {
          case '"':
            s += '"';
            break;
          case '\\':
            s += '\\';
            break;
          case '/':
            s += '/';
            break;
          case 'b':
            s += '\b';
            break;
          case 'f':
            s += '\f';
            break;
          case 'n':
            s += '\n';
            break;
          case 'r':
            s += '\r';
            break;
          case 't':
            s += '\t';
            break;
          default:
            return false;  // unicode escapes and mistakes
        }
        ++p_;
        continue;
      }
      if (c < 0x80 || !Utf8(s)) return false;  // a control character, or not UTF-8
    }
  }
  // One UTF-8 sequence (RFC 3629: no overlong forms, no surrogates, nothing past U+10FFFF).
  bool Utf8(std::string& s) {
    const auto lead = static_cast<unsigned char>(*p_);
    int more;
    // Four lead bytes narrow this range. E0 9F BF would spell U+07FF, which fits in two bytes, so
    // E0 starts at A0; ED A0 80 would be the surrogate U+D800, so ED ends at 9F. F0 and F4 are
    // limited likewise at the bottom and top of the four-byte range.
    unsigned char low = 0x80, high = 0xBF;  // the range of the second byte
    if (lead >= 0xC2 && lead <= 0xDF) {
      more = 1;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
      more = 2;
      if (lead == 0xE0) low = 0xA0;
      if (lead == 0xED) high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
      more = 3;
      if (lead == 0xF0) low = 0x90;
      if (lead == 0xF4) high = 0x8F;
    } else {
      return false;
    }
    // The sequence needs more + 1 bytes with its lead: a three-byte one with only two left gives 2
    // <= 2 and is declined.
    if (end_ - p_ <= more) return false;
    for (int i = 1; i <= more; ++i) {
      const auto b = static_cast<unsigned char>(p_[i]);
      if (b < (i == 1 ? low : 0x80) || b > (i == 1 ? high : 0xBF)) return false;
    }
    s.append(p_, p_ + more + 1);
    p_ += more + 1;
    return true;
  }
  static bool Digit(char c) { return c >= '0' && c <= '9'; }
  // Checks the JSON grammar by hand before converting, because from_chars is more lenient and
  // would take "01" or "1.". Value guarantees that there is at least one character.
  bool Number(nlohmann::json& out) {
    const char* start = p_;
    const bool negative = *p_ == '-';
    if (negative) ++p_;
    if (p_ == end_) return false;
    if (*p_ == '0') {
      // No digits may follow a leading zero: in "01" the number ends here, and the caller then
      // finds a 1 where a separator or the end must be.
      ++p_;
    } else if (*p_ >= '1' && *p_ <= '9') {
      while (p_ != end_ && Digit(*p_)) ++p_;
    } else {
      return false;
    }
    // Decided by the spelling, not the value: 2.0 and 2e0 are stored as floating point, 2 as an
    // integer. Field readers that test is_number_integer see the difference.
    bool integer = true;
    if (p_ != end_ && *p_ == '.') {
      integer = false;
      if (++p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
    }
    if (p_ != end_ && (*p_ == 'e' || *p_ == 'E')) {
      integer = false;
      if (++p_ != end_ && (*p_ == '+' || *p_ == '-')) ++p_;
      if (p_ == end_ || !Digit(*p_)) return false;
      while (p_ != end_ && Digit(*p_)) ++p_;
    }
    // Integers that don't fit become floating point, as in nlohmann's parser.
    if (integer && negative) {
      int64_t v;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec == std::errc() && r.ptr == p_) {
        out = static_cast<nlohmann::json::number_integer_t>(v);
        return true;
      }
    } else if (integer) {
      // 18446744073709551615 still fits here; one more fails the conversion and goes on to the
      // double below.
      uint64_t v;
      const auto r = std::from_chars(start, p_, v);
      if (r.ec == std::errc() && r.ptr == p_) {
        out = static_cast<nlohmann::json::number_unsigned_t>(v);
        return true;
      }
    }
    double d;
    const auto r = std::from_chars(start, p_, d);
    // 1e400 is out of range and declined, so nlohmann gets to report the overflow.
    if (r.ec != std::errc() || r.ptr != p_ || !std::isfinite(d)) return false;
    out = d;
    return true;
  }

  // The next unread byte; end_ is one past the last, and p_ is compared with it before it is read,
  // as the text need not end in a zero.
  const char* p_;
  const char* end_;
};

}  // namespace

bool QuickParseJson(std::string_view text, nlohmann::json& doc) {
  QuickReader reader(text);
  if (reader.Read(doc)) return true;
  // Drops whatever was built before the reader gave up.
  doc = nlohmann::json();
  return false;
}

bool ReadTextFile(const std::filesystem::path& path, std::string& text) {
  std::error_code ec;
  // The error_code overload returns false where the other would throw. Directories are turned away
  // here, since opening one as a stream can succeed on some systems.
  if (!std::filesystem::is_regular_file(path, ec)) return false;
  // Binary mode keeps the bytes as they are, so the size found by seeking is also the count that
  // read delivers.
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  if (size < 0) return false;
  in.seekg(0, std::ios::beg);
  text.assign(static_cast<std::size_t>(size), '\0');
  in.read(text.data(), size);
  return static_cast<bool>(in) || in.gcount() == size;
}

namespace {

// Follows nlohmann's parse events to find a key given twice in one object, which the parser
// would take silently (the last one wins): the designer meant one of the two.
class DuplicateKeys {
 public:
  bool operator()(int, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
    using E = nlohmann::json::parse_event_t;
    switch (event) {
      case E::object_start:
      case E::array_start:
        // A container starts with index 0 and no keys seen.
        frames_.push_back({event == E::array_start, 0, {}, {}});
        break;
      case E::key: {
        Frame& top = frames_.back();
        top.key = parsed.get<std::string>();
        // Only the first duplicate is kept, so the message names the earliest one in the text.
        if (!top.keys.insert(top.key).second && found_.empty()) {
          found_ = Pointer(frames_.size() - 1);
          duplicate_ = top.key;
        }
        break;
      }
      case E::object_end:
      case E::array_end:
        // The frame goes first: the finished container counts as one element of its parent, not of
        // itself.
        frames_.pop_back();
        Counted();
        break;
      case E::value:
        Counted();
        break;
    }
    // True tells the parser to keep the value; this callback only watches.
    return true;
  }
  bool found() const { return !found_.empty(); }
  // "/scenes/2: key "name" appears twice"
  std::string Message() const { return found_ + ": key " + Shown(duplicate_) + " appears twice"; }

 private:
  struct Frame {
    bool array;
    std::size_t index;
    std::set<std::string> keys;
    std::string key;
  };
  void Counted() {
    // The index counts finished elements, which makes it the position of the one being read: after
    // two scenes, the third is "/scenes/2".
    if (!frames_.empty() && frames_.back().array) ++frames_.back().index;
  }
  // The JSON pointer of the object that frames_[depth] reads.
  std::string Pointer(std::size_t depth) const {
    std::string out;
    for (std::size_t i = 0; i < depth; ++i) {
      out += '/';
      if (frames_[i].array) {
        out += std::to_string(frames_[i].index);
        continue;
      }
      // A key's own '~' and '/' are escaped as JSON pointers require: "a/b" becomes "a~1b".
      for (char c : frames_[i].key) out += c == '~' ? "~0" : c == '/' ? "~1" : std::string(1, c);
    }
    // The root would give an empty string, which found() takes to mean that there is no duplicate.
    return out.empty() ? "/" : out;
  }

  // The containers still open, outermost first.
  std::vector<Frame> frames_;
  std::string found_, duplicate_;
};

}  // namespace

bool ParseJson(const std::string& file, std::string_view text, nlohmann::json& doc,
               std::string& error) {
  if (ParseJsonText(text, doc, error)) return true;
  error = file + ": " + error;
  return false;
}

bool ReadJsonObject(const std::filesystem::path& path, nlohmann::json& doc, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    error = "can't be opened";
    return false;
  }
  if (!ParseJsonText(text, doc, error)) return false;
  // A text such as "[]" parses but fails here, and doc keeps the parsed array.
  if (!doc.is_object()) {
    error = "expected an object";
    return false;
  }
  return true;
}

bool ParseJsonText(std::string_view text, nlohmann::json& doc, std::string& error) {
  if (QuickParseJson(text, doc)) return true;
  try {
    DuplicateKeys duplicates;
    // The parser copies its callback. Without std::ref the copy would collect the duplicates and
    // the object tested below would stay empty.
    doc = nlohmann::json::parse(text.begin(), text.end(), std::ref(duplicates));
    // Looked at only after a full parse, so a syntax error later in the text is reported instead
    // of the duplicate.
    if (duplicates.found()) {
      error = duplicates.Message();
      doc = nlohmann::json();
      return false;
    }
    return true;
  } catch (const nlohmann::json::parse_error& e) {
    // "[json.exception.parse_error.101] parse error at line 3, column 7: syntax error ..."
    const std::string what = e.what();
    const std::size_t at = what.find(" at line ");
    const std::size_t close = what.find("] ");
    std::string reason = at != std::string::npos      ? what.substr(at + 1)
                         : close != std::string::npos ? what.substr(close + 2)
                                                      : what;
    error = "/: invalid JSON " +
            (at != std::string::npos ? "" : "at byte " + std::to_string(e.byte) + ": ") +
            OneLine(reason);
  } catch (const nlohmann::json::exception& e) {
    const std::string what = e.what();  // "[json.exception.out_of_range.406] number overflow ..."
    const std::size_t close = what.find("] ");
    error =
        "/: invalid JSON: " + OneLine(close != std::string::npos ? what.substr(close + 2) : what);
  }
  // The parser threw before doc was assigned, so it is still the null that QuickParseJson left.
  return false;
}

std::string DisplayRoot(const std::filesystem::path& assetsRoot) {
  std::filesystem::path shown = std::filesystem::absolute(assetsRoot).lexically_normal();
  // A path ending in a separator has an empty filename: "." inside /game/assets becomes
  // "/game/assets/", and its parent path gives "assets".
  if (shown.filename().empty()) shown = shown.parent_path();
  return shown.filename().string();
}

std::string Shown(std::string_view text) {
  constexpr std::size_t kLongest = 80;
  // Cut before quoting, so the closing quote survives: 81 bytes show as the first 80 and "..."
  // within the quotes.
  std::string cut(text.substr(0, kLongest));
  if (text.size() > kLongest) cut += "...";
  return QuoteText(OneLine(std::move(cut)));
}

}  // namespace sb
