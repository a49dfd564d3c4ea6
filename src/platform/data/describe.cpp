/*
 * Turns the component registry into two outputs: Markdown for people and a JSON Schema for editors
 * and validators. Both take names, kinds, meanings and handlers or field schemas from TypeInfo,
 * and defaults from the type's prototype, so a newly registered component shows up without a
 * change here. The schema is put together from named definitions that refer to each other by
 * "$ref", which lets nodes contain nodes to any depth. Its fixed parts, such as transforms,
 * instances and overrides, are written out by hand and must be kept in step with what the scene
 * loader accepts.
 */
#include "platform/data/describe.h"

#include "platform/data/canonical_json.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"

namespace sb {
namespace {

// None gives an empty string, so a handler without an argument prints as `Press()`. There is no
// default case, which lets compilers warn when a new ArgKind isn't handled.
std::string ArgName(ArgKind kind) {
  switch (kind) {
    case ArgKind::Int:
      return "int";
    case ArgKind::Float:
      return "float";
    case ArgKind::Bool:
      return "bool";
    case ArgKind::String:
      return "text";
    case ArgKind::None:
      break;
  }
  return "";
}

// The default as a file would write it; what `dump` prints when the type has no writer.
std::string DefaultText(const TypeInfo& type, const FieldInfo& f) {
  // The prototype is the type's sample instance; its field values are the defaults.
  const Component& prototype = type.Prototype();
  if (!f.write) return f.dump(prototype);
  const Json v = f.write(prototype);
  if (v.is_null()) return "none";
  // Compact output on one line. The replace handler puts a substitute character where text isn't
  // valid UTF-8; the library's default handler would throw.
  return v.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json SchemaRef(const std::string& name) {
  return {{"$ref", "#/definitions/" + name}};
}

// A layer is given by number, 0 to 31, or by name. The names can't be listed here, because a file
// may define its own in "layers".
Json LayerSchema() {
  return {{"oneOf",
           {{{"type", "integer"}, {"minimum", 0}, {"maximum", 31}},
            {{"type", "string"},
             {"description", "a built-in layer or one of the file's \"layers\""}}}}};
}

Json Vector3() {
  return FieldCodec<Vec3>::Schema();
}

}  // namespace

std::string DescribeComponents() {
  std::string out;
  for (const TypeInfo* type : ComponentRegistry::Get().All()) {
    out += "### " + type->name + "\n\n";
    if (type->fields.empty()) out += "No fields.\n";
    for (const FieldInfo& f : type->fields) {
      out += "- `" + f.name + "` (" + f.kind + ", default " + DefaultText(*type, f) + ")";
      out += f.meaning.empty() ? "\n" : ": " + f.meaning + "\n";
    }
    if (!type->handlers.empty()) {
      out += "\nHandlers:";
      bool first = true;
      for (const HandlerInfo& h : type->handlers) {
        // The first handler follows the colon after a space, later ones after a comma: "Handlers:
        // `Press()`, `SetLevel(int)`".
        out += std::string(first ? " " : ", ") + "`" + h.name + "(" + ArgName(h.arg) + ")`";
        first = false;
      }
      out += "\n";
    }
    out += "\n";
  }
  return out;
}

std::string SchemaText(std::string_view title, std::string_view description) {
  Json definitions = Json::object();
  Json names = Json::array();
  Json cases = Json::array();
  for (const TypeInfo* type : ComponentRegistry::Get().All()) {
    names.push_back(type->name);
    // These keys belong to every component and aren't fields. They must be listed all the same,
    // because additionalProperties is false below and would reject them.
    Json properties = {
        {"type", {{"const", type->name}}},
        {"enabled", {{"type", "boolean"}, {"description", "false: starts disabled"}}},
        {kComponentIndexKey,
         {{"type", "integer"},
          {"minimum", 0},
          {"description", "in overrides: which of the object's " + type->name +
                              " components, from 0 (default 0)"}}}};
    for (const FieldInfo& f : type->fields) {
      Json p = f.schema();
      // For a bool field meaning "takes clicks" with default true this gives "takes clicks (bool),
      // default true". It replaces any description the codec's schema brought along. This local
      // hides the parameter of the same name, which is used only at the end.
      std::string description = f.meaning.empty() ? f.kind : f.meaning + " (" + f.kind + ")";
      p["description"] = description + ", default " + DefaultText(*type, f);
      properties[f.name] = std::move(p);
    }
    definitions["component." + type->name] = {
        {"type", "object"}, {"properties", properties}, {"additionalProperties", false}};
    // Ties the value of "type" to that type's definition: when "type" is "Button", the object must
    // also satisfy "component.Button". The cases go into one allOf, and those for other types
    // don't apply.
    cases.push_back(Json{{"if", {{"properties", {{"type", {{"const", type->name}}}}}}},
                         {"then", SchemaRef("component." + type->name)}});
  }
  // The enum rejects unregistered type names, which would match none of the cases and so pass
  // unchecked. "required" is needed too, since a "properties" condition also holds for an object
  // without the key.
  definitions["component"] = {{"type", "object"},
                              {"properties", {{"type", {{"enum", names}}}}},
                              {"required", {"type"}},
                              {"allOf", cases}};
  const Json path = {{"type", "string"}, {"description", "/Root/Child, or ./Child in a prefab"}};
  // oneOf wants exactly one match, so an object with both "ref" and "prefab" is rejected: it fits
  // two of the shapes.
  definitions["objectRef"] = {
      {"oneOf",
       {{{"type", "null"}},
        {{"type", "object"}, {"properties", {{"ref", path}}}, {"required", {"ref"}}},
        {{"type", "object"},
         {"properties", {{"prefab", {{"type", "string"}}}}},
         {"required", {"prefab"}}}}}};
  definitions["componentRef"] = {
      {"oneOf",
       {{{"type", "null"}},
        {{"type", "object"},
         {"properties", {{"ref", path}, {"component", {{"type", "string"}}}}},
         {"required", {"ref"}}}}}};
  // Both spellings the asset codec reads are allowed, the plain name and {"asset": NAME}, besides
  // null for none.
  definitions["assetRef"] = {{"oneOf",
                              {{{"type", "null"}},
                               {{"type", "string"}},
                               {{"type", "object"},
                                {"properties", {{"asset", {{"type", "string"}}}}},
                                {"required", {"asset"}}}}}};
  definitions["layers"] = {
      {"type", "object"},
      {"additionalProperties", {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}},
      {"description", "the file's own layer names and their numbers"}};
  definitions["transform"] = {
      {"type", "object"},
      {"properties", {{"position", Vector3()}, {"euler", Vector3()}, {"scale", Vector3()}}},
      {"additionalProperties", false}};
  // Without a registered RectTransform there are no properties, and the closed object then accepts
  // only {}.
  Json rect = {{"type", "object"}, {"additionalProperties", false}};
  if (const TypeInfo* r = ComponentRegistry::Get().Find("RectTransform")) {
    Json properties = Json::object();
    for (const FieldInfo& f : r->fields) properties[f.name] = f.schema();
    rect["properties"] = properties;
  }
  definitions["rect"] = rect;
  const Json components = {{"type", "array"}, {"items", SchemaRef("component")}};
  // A name can't be empty or contain a control character. "/" is excluded because it separates the
  // names in object paths.
  const Json name = {{"type", "string"}, {"pattern", "^[^/\\u0000-\\u001f]+$"}};
  definitions["object"] = {{"type", "object"},
                           {"properties",
                            {{"name", name},
                             {"active", {{"type", "boolean"}}},
                             {"tag", {{"type", "string"}}},
                             {"layer", LayerSchema()},
                             {"layers", SchemaRef("layers")},
                             {"transform", SchemaRef("transform")},
                             {"rect", SchemaRef("rect")},
                             {"components", components},
                             {"children", {{"type", "array"}, {"items", SchemaRef("node")}}}}},
                           {"required", {"name"}},
                           {"additionalProperties", false}};
  // Like an object but with nothing required, as an override states only what differs. "name" and
  // "layers" aren't part of it.
  Json override = {{"type", "object"},
                   {"properties",
                    {{"active", {{"type", "boolean"}}},
                     {"tag", {{"type", "string"}}},
                     {"layer", LayerSchema()},
                     {"transform", SchemaRef("transform")},
                     {"rect", SchemaRef("rect")},
                     {"components", components},
                     {"children", {{"type", "array"}, {"items", SchemaRef("node")}}}}},
                   {"additionalProperties", false}};
  // Copied before the extra keys are added, so "objects" and "materials" are accepted only at the
  // top of an instance's overrides. The entries under "objects" use the plain override and can't
  // hold another "objects".
  Json topOverride = override;
  topOverride["properties"]["objects"] = {
      {"type", "object"},
      {"additionalProperties", SchemaRef("override")},
      {"description", "overrides of objects inside the instance, by path from its root"}};
  topOverride["properties"]["materials"] = {
      {"type", "object"},
      {"additionalProperties", {{"type", "string"}}},
      {"description", "materials swapped in every renderer of the copy: {\"old\": \"new\"}"}};
  definitions["override"] = override;
  definitions["instanceOverride"] = topOverride;
  definitions["instance"] = {
      {"type", "object"},
      {"properties",
       {{"prefab", {{"type", "string"}, {"description", "the prefab's name, as enemies/soldier"}}},
        {"name", name},
        {"layers", SchemaRef("layers")},
        {"transform", SchemaRef("transform")},
        {"rect", SchemaRef("rect")},
        {"overrides", SchemaRef("instanceOverride")}}},
      {"required", {"prefab"}},
      {"additionalProperties", false}};
  // The presence of "prefab" alone decides between the two shapes. A node with "prefab" is checked
  // as an instance, so "components" directly on it is rejected and belongs in "overrides".
  definitions["node"] = {{"if", {{"required", {"prefab"}}}},
                         {"then", SchemaRef("instance")},
                         {"else", SchemaRef("object")}};
  definitions["scene"] = {{"type", "object"},
                          {"properties",
                           {{"layers", SchemaRef("layers")},
                            {"objects", {{"type", "array"}, {"items", SchemaRef("node")}}}}},
                          {"required", {"objects"}},
                          {"additionalProperties", false}};
  // One schema serves both file kinds: a file with a top-level "objects" is checked as a scene,
  // any other as a single node, which is the form of a prefab's root.
  const Json schema = {{"$schema", "http://json-schema.org/draft-07/schema#"},
                       {"title", title},
                       {"description", description},
                       {"if", {{"required", {"objects"}}}},
                       {"then", SchemaRef("scene")},
                       {"else", SchemaRef("node")},
                       {"definitions", definitions}};
  return CanonicalText(schema, DataFileKind::Schema);
}

}  // namespace sb
