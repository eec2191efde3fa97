# Writes a C++ source holding every given file as a byte array, so that no
# text needs escaping.
function(emit_files var files)
  set(body "")
  set(list "")
  set(i 0)
  foreach(f IN LISTS files)
    get_filename_component(n ${f} NAME)
    file(READ ${f} hex HEX)
    string(LENGTH "${hex}" hexlen)
    math(EXPR len "${hexlen} / 2")
    string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," bytes "${hex}")
    string(APPEND body "static const char ${var}_${i}[] = {${bytes} 0};\n")
    string(APPEND list "    {\"${n}\", std::string_view(${var}_${i}, ${len})},\n")
    math(EXPR i "${i} + 1")
  endforeach()
  set(${var}_BODY "${body}" PARENT_SCOPE)
  set(${var}_LIST "${list}" PARENT_SCOPE)
endfunction()

emit_files(str "${STRING_FILES}")
emit_files(frm "${FORM_FILES}")
emit_files(img "${IMAGE_FILES}")
file(WRITE ${OUT}.tmp "#include \"resources/embedded.h\"\n\n${str_BODY}${frm_BODY}${img_BODY}
namespace resources {
const std::vector<EmbeddedFile>& StringTableFiles() {
  static const std::vector<EmbeddedFile> files = {
${str_LIST}  };
  return files;
}
const std::vector<EmbeddedFile>& FormFiles() {
  static const std::vector<EmbeddedFile> files = {
${frm_LIST}  };
  return files;
}
const std::vector<EmbeddedFile>& ImageFiles() {
  static const std::vector<EmbeddedFile> files = {
${img_LIST}  };
  return files;
}
}
")
file(RENAME ${OUT}.tmp ${OUT})
