#pragma once
// What a designer looks up: every registered component with its fields and handlers, as text
// (`shiftbot --describe`, the component reference in docs/ASSETS.md) and as a JSON Schema of
// scene and prefab files (`shiftbot --schema`, assets/schema/).

#include <string>
#include <string_view>

namespace sb {

// One section a component, by name, in Markdown:
//   ### Button
//   - `interactable` (bool, default true): takes clicks
//   Handlers: `Press()`, `SetLevel(int)`
std::string DescribeComponents();

// The schema of the components registered, with the application's title and description
// (the game's is assets/schema/shiftbot.schema.json).
std::string SchemaText(std::string_view title, std::string_view description);

}  // namespace sb
