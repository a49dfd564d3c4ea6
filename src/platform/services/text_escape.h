#pragma once
// Escaping for text that crosses into a URL or onto a log line.

#include <cstddef>
#include <string>
#include <string_view>

namespace sb {

// RFC 3986 percent-encoding of UTF-8 text: unreserved characters (A-Z a-z 0-9 - . _ ~) stay,
// every other byte becomes %XX with upper-case hex, so a space is "%20" and "+" is "%2B".
std::string PercentEncode(std::string_view text);

// An address for the "to" part of a mailto URL (RFC 6068): characters an address needs ("@",
// "!", "$", "'", "(", ")", "*", "+", ",", ";", ":") stay along with the unreserved ones; "?",
// "&", "#", "%", spaces, controls and non-ASCII bytes are encoded, so they cannot start headers.
std::string PercentEncodeMailtoAddress(std::string_view address);

// Text safe to put on one log line: bytes below 0x20 and 0x7F as \xNN, cut at maxBytes.
std::string PrintableForLog(std::string_view text, std::size_t maxBytes = 200);

}  // namespace sb
