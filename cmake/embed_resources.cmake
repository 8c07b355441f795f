# Writes the program's resource table: one C++ source holding every file under
# RESOURCE_DIR as a byte array, named by its path relative to that folder with
# forward slashes ("png/2012.png"), in name order.
#   cmake -DRESOURCE_DIR=<folder> -DOUTPUT=<file.cpp> -P embed_resources.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${RESOURCE_DIR}" "${RESOURCE_DIR}/*")
list(SORT files)

set(arrays "")
set(entries "")
set(index 0)
foreach(name IN LISTS files)
  file(READ "${RESOURCE_DIR}/${name}" hex HEX)
  string(LENGTH "${hex}" hexLength)
  math(EXPR size "${hexLength} / 2")
  if(size EQUAL 0)
    set(bytes "0")
  else()
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1," bytes "${hex}")
    # Lines of 24 bytes keep the source readable for the compiler's messages.
    string(REGEX REPLACE "((0x[0-9a-f][0-9a-f],){24})" "\\1\n" bytes "${bytes}")
  endif()
  string(APPEND arrays "alignas(8) const unsigned char kData${index}[] = {\n${bytes}\n};\n")
  string(APPEND entries "    {\"${name}\", kData${index}, ${size}},\n")
  math(EXPR index "${index} + 1")
endforeach()

set(content "// Generated from the files under src/resources at build time; do not edit.
#include \"platform/resources.h\"

namespace velmora::platform {
namespace {
${arrays}}  // namespace

extern const ResourceEntry kResourceTable[];
extern const std::size_t kResourceCount;
const ResourceEntry kResourceTable[] = {
${entries}    {\"\", nullptr, 0},
};
const std::size_t kResourceCount = ${index};

}  // namespace velmora::platform
")

file(WRITE "${OUTPUT}" "${content}")
