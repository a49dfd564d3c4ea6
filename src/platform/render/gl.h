/*
 * Declares one function pointer per GL entry point in sb::gl, so that a call such as
 * gl::Clear(mask) goes through the pointer of that name. A single list of type and name pairs
 * drives the declarations, and the same list can be expanded again by other code that must visit
 * every entry point. Load has to succeed with a context current before the first call, because
 * calling through a pointer that has not been filled is undefined behaviour. HaveContext and
 * TakeError serve the code around those calls, the first when GPU objects are torn down and the
 * second when errors are checked.
 */
#pragma once
// OpenGL 3.3 core entry points, loaded through SDL_GL_GetProcAddress with the typedefs of
// <GL/glcorearb.h>. This is the one place that names them; the rest of this folder calls
// gl::Clear(...) and so on. Load once a context is current; the pointers then serve every
// context of this process (Mesa hands out the same ones).

#include <GL/glcorearb.h>

#include <string>

// Each row pairs a pointer typedef with the entry point's name less its gl prefix, so Clear stands
// for glClear. X is whatever macro the user of the list passes in, which keeps separate expansions
// in step: a new function needs one row here. The two halves of a row must belong together, since
// a call through a pointer of the wrong type is undefined behaviour. Row order has no effect on
// the declarations. Every row but the last ends in a backslash with nothing after it; a // comment
// inside the list would swallow the rows that follow.
#define SB_GL_FUNCTIONS(X)                                                     \
  X(PFNGLGETSTRINGPROC, GetString)                                             \
  X(PFNGLGETERRORPROC, GetError)                                               \
  X(PFNGLGETINTEGERVPROC, GetIntegerv)                                         \
  X(PFNGLVIEWPORTPROC, Viewport)                                               \
  X(PFNGLSCISSORPROC, Scissor)                                                 \
  X(PFNGLENABLEPROC, Enable)                                                   \
  X(PFNGLDISABLEPROC, Disable)                                                 \
  X(PFNGLCLEARCOLORPROC, ClearColor)                                           \
  X(PFNGLCLEARDEPTHPROC, ClearDepth)                                           \
  X(PFNGLCLEARPROC, Clear)                                                     \
  X(PFNGLDEPTHMASKPROC, DepthMask)                                             \
  X(PFNGLDEPTHFUNCPROC, DepthFunc)                                             \
  X(PFNGLCOLORMASKPROC, ColorMask)                                             \
  X(PFNGLBLENDFUNCSEPARATEPROC, BlendFuncSeparate)                             \
  X(PFNGLCULLFACEPROC, CullFace)                                               \
  X(PFNGLFRONTFACEPROC, FrontFace)                                             \
  X(PFNGLPIXELSTOREIPROC, PixelStorei)                                         \
  X(PFNGLREADBUFFERPROC, ReadBuffer)                                           \
  X(PFNGLREADPIXELSPROC, ReadPixels)                                           \
  X(PFNGLFINISHPROC, Finish)                                                   \
  X(PFNGLFLUSHPROC, Flush)                                                     \
  X(PFNGLGENVERTEXARRAYSPROC, GenVertexArrays)                                 \
  X(PFNGLBINDVERTEXARRAYPROC, BindVertexArray)                                 \
  X(PFNGLDELETEVERTEXARRAYSPROC, DeleteVertexArrays)                           \
  X(PFNGLGENBUFFERSPROC, GenBuffers)                                           \
  X(PFNGLBINDBUFFERPROC, BindBuffer)                                           \
  X(PFNGLBUFFERDATAPROC, BufferData)                                           \
  X(PFNGLBUFFERSUBDATAPROC, BufferSubData)                                     \
  X(PFNGLDELETEBUFFERSPROC, DeleteBuffers)                                     \
  X(PFNGLVERTEXATTRIBPOINTERPROC, VertexAttribPointer)                         \
  X(PFNGLVERTEXATTRIB4FPROC, VertexAttrib4f)                                   \
  X(PFNGLENABLEVERTEXATTRIBARRAYPROC, EnableVertexAttribArray)                 \
  X(PFNGLVERTEXATTRIBDIVISORPROC, VertexAttribDivisor)                         \
  X(PFNGLDRAWARRAYSPROC, DrawArrays)                                           \
  X(PFNGLDRAWELEMENTSBASEVERTEXPROC, DrawElementsBaseVertex)                   \
  X(PFNGLDRAWELEMENTSINSTANCEDBASEVERTEXPROC, DrawElementsInstancedBaseVertex) \
  X(PFNGLDRAWARRAYSINSTANCEDPROC, DrawArraysInstanced)                         \
  X(PFNGLCREATESHADERPROC, CreateShader)                                       \
  X(PFNGLSHADERSOURCEPROC, ShaderSource)                                       \
  X(PFNGLCOMPILESHADERPROC, CompileShader)                                     \
  X(PFNGLGETSHADERIVPROC, GetShaderiv)                                         \
  X(PFNGLGETSHADERINFOLOGPROC, GetShaderInfoLog)                               \
  X(PFNGLDELETESHADERPROC, DeleteShader)                                       \
  X(PFNGLCREATEPROGRAMPROC, CreateProgram)                                     \
  X(PFNGLATTACHSHADERPROC, AttachShader)                                       \
  X(PFNGLBINDATTRIBLOCATIONPROC, BindAttribLocation)                           \
  X(PFNGLLINKPROGRAMPROC, LinkProgram)                                         \
  X(PFNGLGETPROGRAMIVPROC, GetProgramiv)                                       \
  X(PFNGLGETPROGRAMINFOLOGPROC, GetProgramInfoLog)                             \
  X(PFNGLUSEPROGRAMPROC, UseProgram)                                           \
  X(PFNGLDELETEPROGRAMPROC, DeleteProgram)                                     \
  X(PFNGLGETUNIFORMLOCATIONPROC, GetUniformLocation)                           \
  X(PFNGLUNIFORM1IPROC, Uniform1i)                                             \
  X(PFNGLUNIFORM1FPROC, Uniform1f)                                             \
  X(PFNGLUNIFORM2FPROC, Uniform2f)                                             \
  X(PFNGLUNIFORM3FPROC, Uniform3f)                                             \
  X(PFNGLUNIFORM4FPROC, Uniform4f)                                             \
  X(PFNGLUNIFORM4FVPROC, Uniform4fv)                                           \
  X(PFNGLUNIFORMMATRIX3FVPROC, UniformMatrix3fv)                               \
  X(PFNGLUNIFORMMATRIX4FVPROC, UniformMatrix4fv)                               \
  X(PFNGLGENTEXTURESPROC, GenTextures)                                         \
  X(PFNGLBINDTEXTUREPROC, BindTexture)                                         \
  X(PFNGLTEXIMAGE2DPROC, TexImage2D)                                           \
  X(PFNGLTEXSUBIMAGE2DPROC, TexSubImage2D)                                     \
  X(PFNGLTEXPARAMETERIPROC, TexParameteri)                                     \
  X(PFNGLGENERATEMIPMAPPROC, GenerateMipmap)                                   \
  X(PFNGLACTIVETEXTUREPROC, ActiveTexture)                                     \
  X(PFNGLDELETETEXTURESPROC, DeleteTextures)                                   \
  X(PFNGLGENSAMPLERSPROC, GenSamplers)                                         \
  X(PFNGLDELETESAMPLERSPROC, DeleteSamplers)                                   \
  X(PFNGLBINDSAMPLERPROC, BindSampler)                                         \
  X(PFNGLSAMPLERPARAMETERIPROC, SamplerParameteri)                             \
  X(PFNGLGENFRAMEBUFFERSPROC, GenFramebuffers)                                 \
  X(PFNGLBINDFRAMEBUFFERPROC, BindFramebuffer)                                 \
  X(PFNGLDELETEFRAMEBUFFERSPROC, DeleteFramebuffers)                           \
  X(PFNGLCHECKFRAMEBUFFERSTATUSPROC, CheckFramebufferStatus)                   \
  X(PFNGLFRAMEBUFFERRENDERBUFFERPROC, FramebufferRenderbuffer)                 \
  X(PFNGLFRAMEBUFFERTEXTURE2DPROC, FramebufferTexture2D)                       \
  X(PFNGLGENRENDERBUFFERSPROC, GenRenderbuffers)                               \
  X(PFNGLBINDRENDERBUFFERPROC, BindRenderbuffer)                               \
  X(PFNGLDELETERENDERBUFFERSPROC, DeleteRenderbuffers)                         \
  X(PFNGLRENDERBUFFERSTORAGEPROC, RenderbufferStorage)                         \
  X(PFNGLBLITFRAMEBUFFERPROC, BlitFramebuffer)

namespace sb::gl {

// The extern matters because this header is included from several source files: without it each of
// them would define its own copy of the pointer and the link would fail on duplicates. A
// declaration reserves no storage, so each pointer also needs exactly one definition, of the same
// type, in one source file. The typedefs are already pointer types, which is why no asterisk
// appears. The semicolon belongs to the macro because the rows of the list have no separator
// between them.
#define SB_GL_DECLARE(type, name) extern type name;
// Expands here, inside sb::gl, so short names such as Enable, Finish and Clear stay scoped and
// don't clash with functions elsewhere. The first row, for example, becomes extern
// PFNGLGETSTRINGPROC GetString; and the others follow the same pattern. The line takes no
// semicolon of its own, as each row brings one. The helper macro is needed just for this expansion
// and can be undefined straight after it, while SB_GL_FUNCTIONS stays defined for whoever includes
// the header.
SB_GL_FUNCTIONS(SB_GL_DECLARE)
#undef SB_GL_DECLARE

// Fills every pointer from the current context; false with the missing names otherwise.
bool Load(std::string& error);
// Whether a GL context is current: GPU objects outlived by their context are gone with it and
// must not be deleted again.
bool HaveContext();
// The first pending GL error as text ("GL_INVALID_ENUM"), or empty; clears the flags.
std::string TakeError();

}  // namespace sb::gl
