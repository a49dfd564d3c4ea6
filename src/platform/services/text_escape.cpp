/*
 * Escapes text byte by byte, for URLs and for log lines. The two URL functions share one loop and
 * differ only in the predicate that says which bytes stay; the log function has its own loop and a
 * length limit.
 */
#include "platform/services/text_escape.h"

namespace sb {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool Unreserved(unsigned char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_' || c == '~';
}

// Besides the unreserved ones, what an address may hold: "@" and RFC 6068's some-delims.
bool MailtoAddressChar(unsigned char c) {
  return Unreserved(c) ||
         std::string_view("@!$'()*+,;:").find(static_cast<char>(c)) != std::string_view::npos;
}

template <class Keep>
std::string Encode(std::string_view text, Keep keep) {
  std::string out;
  out.reserve(text.size());
  for (char ch : text) {
    // A plain char may be signed, and a negative value would index outside kHex. As unsigned, 0xC3
    // splits into 12 and 3 and gives "%C3".
    const auto c = static_cast<unsigned char>(ch);
    if (keep(c)) {
      out += ch;
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

std::string PercentEncode(std::string_view text) {
  return Encode(text, Unreserved);
}

std::string PercentEncodeMailtoAddress(std::string_view address) {
  return Encode(address, MailtoAddressChar);
}

std::string PrintableForLog(std::string_view text, std::size_t maxBytes) {
  std::string out;
  // The limit counts input bytes, before escaping: 200 control bytes pass uncut and give 800
  // characters.
  const bool cut = text.size() > maxBytes;
  if (cut) text = text.substr(0, maxBytes);
  for (char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c < 0x20 || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += ch;
    }
  }
  if (cut) out += "...";
  return out;
}

}  // namespace sb
