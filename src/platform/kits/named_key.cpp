/*
 * Converts a key to and from its name, for loading, saving and dumping.
 */
#include "platform/kits/named_key.h"

namespace sb {

// Bad input is reported and v keeps the key it had, Space in a new NamedKey.
void FieldCodec<NamedKey>::Read(const Json& j, NamedKey& v, LoadContext& ctx) {
  if (!j.is_string()) {
    ctx.Error("expected a key name, found " + JsonTypeName(j));
    return;
  }
  const std::string name = j.get<std::string>();
  if (const auto key = KeyFromName(name))
    v.key = *key;
  else
    ctx.Error("unknown key " + QuoteText(name));
}

Json FieldCodec<NamedKey>::Write(const NamedKey& v) {
  return std::string(KeyName(v.key));
}

std::string FieldCodec<NamedKey>::Dump(const NamedKey& v) {
  return QuoteText(KeyName(v.key));
}

}  // namespace sb
