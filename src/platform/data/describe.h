#pragma once
// What a designer looks up: every registered component with its fields and handlers, as text
// (`shiftbot --describe`, the component reference in docs/ASSETS.md) and as a JSON Schema of
// scene and prefab files (`shiftbot --schema`, assets/schema/).

#include <string>

namespace sb {

// One section a component, by name, in Markdown:
//   ### Button
//   - `interactable` (bool, default true): takes clicks
//   Handlers: `Press()`, `SetLevel(int)`
std::string DescribeComponents();

// The schema, as assets/schema/shiftbot.schema.json holds it.
std::string SchemaText();

}  // namespace sb
