#pragma once
// Gives back the resident code pages of the GL driver's shader compiler.
//
// Software GL (and some hardware drivers) compile shaders with LLVM, a 100 MB library. Loading it
// runs initialisers spread over the whole library, and the kernel maps file pages in 64 KB runs
// around every touched one, so some 40-50 MB of it stay resident although only shader
// compilation ever runs it again. Those pages are clean copies of the file: unmapping them is
// what the kernel does itself under memory pressure, and the few the next compilation needs come
// back from the page cache.
//
//   ReleaseShaderCompilerPages()   unmaps the compiler's untouched code pages now; the bytes
//                                  that were resident (0 where no such library is loaded).
//                                  Reads only those mappings' pages (/proc/self/pagemap), and
//                                  all of smaps where that can't be read
//   ReleaseCodePages(prefix)       the same for the libraries whose file name starts with prefix
//   FindReleasableCode(smaps, prefix)   the ranges that qualify, from /proc/self/smaps text:
//                                  executable, private, file-backed mappings of a library whose
//                                  file name starts with prefix, holding no modified page

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string_view>
#include <vector>

namespace sb {

struct CodeRange {
  std::uintptr_t begin = 0;
  std::uintptr_t end = 0;
  std::size_t residentBytes = 0;
};

std::vector<CodeRange> FindReleasableCode(std::istream& smaps, std::string_view libraryPrefix);

std::size_t ReleaseCodePages(std::string_view libraryPrefix);
std::size_t ReleaseShaderCompilerPages();

}  // namespace sb
