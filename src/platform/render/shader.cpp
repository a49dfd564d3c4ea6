/*
 * Turns vertex and fragment sources into one linked GL program and looks up its uniforms by name.
 * Creation compiles both stages, fixes the attribute locations and links, and gives back either a
 * whole program or null with a message. Lookups are cached, since setting a uniform by name goes
 * through one each time.
 */
#include "platform/render/shader.h"

#include <vector>

namespace sb {
namespace {

// Returns 0 on failure, with the driver's message in log; on success the caller must delete the
// shader.
GLuint Compile(GLenum stage, const char* source, std::string& log) {
  const GLuint shader = gl::CreateShader(stage);
  gl::ShaderSource(shader, 1, &source, nullptr);
  gl::CompileShader(shader);
  GLint ok = 0;
  gl::GetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (ok) return shader;
  GLint length = 0;
  gl::GetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
  // At least one zero byte, so an empty log still reads as an empty string.
  std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
  gl::GetShaderInfoLog(shader, length, nullptr, text.data());
  log = text.data();
  gl::DeleteShader(shader);
  return 0;
}

}  // namespace

std::unique_ptr<ShaderProgram> ShaderProgram::Create(std::string_view name, const char* vertex,
                                                     const char* fragment,
                                                     std::initializer_list<const char*> attributes,
                                                     std::string& error) {
  std::string log;
  const GLuint vs = Compile(GL_VERTEX_SHADER, vertex, log);
  if (!vs) {
    error = std::string(name) + " vertex shader: " + log;
    return nullptr;
  }
  const GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, log);
  if (!fs) {
    gl::DeleteShader(vs);
    error = std::string(name) + " fragment shader: " + log;
    return nullptr;
  }
  std::unique_ptr<ShaderProgram> p(new ShaderProgram());
  p->program_ = gl::CreateProgram();
  gl::AttachShader(p->program_, vs);
  gl::AttachShader(p->program_, fs);
  GLuint location = 0;
  // Bound locations take effect only at linking, so this has to come before it.
  for (const char* a : attributes) gl::BindAttribLocation(p->program_, location++, a);
  gl::LinkProgram(p->program_);
  // Attached shaders are only marked for deletion here and go away with the program.
  gl::DeleteShader(vs);
  gl::DeleteShader(fs);
  GLint ok = 0;
  gl::GetProgramiv(p->program_, GL_LINK_STATUS, &ok);
  if (!ok) {
    GLint length = 0;
    gl::GetProgramiv(p->program_, GL_INFO_LOG_LENGTH, &length);
    std::vector<char> text(static_cast<std::size_t>(length > 1 ? length : 1));
    gl::GetProgramInfoLog(p->program_, length, nullptr, text.data());
    error = std::string(name) + " program: " + text.data();
    // p already owns the program, so its destructor deletes it.
    return nullptr;
  }
  return p;
}

ShaderProgram::~ShaderProgram() {
  if (program_ && gl::HaveContext()) gl::DeleteProgram(program_);
}

GLint ShaderProgram::Location(const char* uniform) {
  const auto it = locations_.find(uniform);
  if (it != locations_.end()) return it->second;
  // A name the program lacks gives -1, which is cached too, and GL ignores a set to it.
  const GLint location = gl::GetUniformLocation(program_, uniform);
  locations_.emplace(uniform, location);
  return location;
}

}  // namespace sb
