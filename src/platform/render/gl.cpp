/*
 * Defines the GL function pointers, fills them by name through SDL, and answers questions about
 * the context and its errors. Load looks up the whole list even after a failure, so the message
 * names every missing function at once.
 */
#include "platform/render/gl.h"

#include <SDL.h>

namespace sb::gl {

#define SB_GL_DEFINE(type, name) type name = nullptr;
SB_GL_FUNCTIONS(SB_GL_DEFINE)
#undef SB_GL_DEFINE

bool Load(std::string& error) {
  std::string missing;
#define SB_GL_LOAD(type, name)                                      \
  name = reinterpret_cast<type>(SDL_GL_GetProcAddress("gl" #name)); \
  if (!name) missing += (missing.empty() ? "" : ", ") + std::string("gl" #name);
  SB_GL_FUNCTIONS(SB_GL_LOAD)
#undef SB_GL_LOAD
  if (missing.empty()) return true;
  error = "OpenGL functions missing: " + missing;
  return false;
}

bool HaveContext() {
  // DeleteBuffers stands for the whole table: while it is null, Load has not filled the pointers.
  return SDL_GL_GetCurrentContext() != nullptr && DeleteBuffers != nullptr;
}

std::string TakeError() {
  std::string first;
  // GL can hold several error flags; the bound stops the loop if GetError never returns
  // GL_NO_ERROR.
  for (int i = 0; i < 16; ++i) {
    const GLenum e = GetError();
    if (e == GL_NO_ERROR) break;
    if (!first.empty()) continue;
    switch (e) {
      case GL_INVALID_ENUM:
        first = "GL_INVALID_ENUM";
        break;
      case GL_INVALID_VALUE:
        first = "GL_INVALID_VALUE";
        break;
      case GL_INVALID_OPERATION:
        first = "GL_INVALID_OPERATION";
        break;
      case GL_INVALID_FRAMEBUFFER_OPERATION:
        first = "GL_INVALID_FRAMEBUFFER_OPERATION";
        break;
      case GL_OUT_OF_MEMORY:
        first = "GL_OUT_OF_MEMORY";
        break;
      default:
        first = "GL error " + std::to_string(e);
    }
  }
  return first;
}

}  // namespace sb::gl
