#pragma once
// A linked GLSL program and its uniform locations.

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "platform/core/transform.h"
#include "platform/render/gl.h"

namespace sb {

class ShaderProgram {
 public:
  // Compiles and links; null with the compiler's log on failure. Attributes bound by name in
  // order: location i gets attributes[i].
  static std::unique_ptr<ShaderProgram> Create(std::string_view name, const char* vertex,
                                               const char* fragment,
                                               std::initializer_list<const char*> attributes,
                                               std::string& error);
  ~ShaderProgram();
  ShaderProgram(const ShaderProgram&) = delete;
  ShaderProgram& operator=(const ShaderProgram&) = delete;

  void Use() const { gl::UseProgram(program_); }
  GLint Location(const char* uniform);  // -1 when the program doesn't use it

  void Set(const char* uniform, int v) { gl::Uniform1i(Location(uniform), v); }
  void Set(const char* uniform, float v) { gl::Uniform1f(Location(uniform), v); }
  void Set(const char* uniform, const Vec2& v) { gl::Uniform2f(Location(uniform), v.x, v.y); }
  void Set(const char* uniform, const Vec3& v) { gl::Uniform3f(Location(uniform), v.x, v.y, v.z); }
  void Set(const char* uniform, const Vec4& v) {
    gl::Uniform4f(Location(uniform), v.x, v.y, v.z, v.w);
  }
  void Set(const char* uniform, const Mat4& m) {
    gl::UniformMatrix4fv(Location(uniform), 1, GL_FALSE, &m[0][0]);
  }

 private:
  ShaderProgram() = default;
  GLuint program_ = 0;
  std::unordered_map<const char*, GLint> locations_;  // keyed by the literal's address
};

}  // namespace sb
