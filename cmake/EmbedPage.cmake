# cmake -DINPUT=web/index.html -DOUTPUT=web_page.cpp -P EmbedPage.cmake
# Writes the page as the bytes of a C++ array behind pageDocument()
# (src/net/web_page.h), so the program serves it with no file beside it.
file(READ ${INPUT} bytes HEX)
string(LENGTH "${bytes}" hexLength)
math(EXPR size "${hexLength} / 2")
string(REGEX REPLACE "([0-9a-f][0-9a-f])" "'\\\\x\\1'," body "${bytes}")
string(REGEX REPLACE "(([^,]*,){16})" "\\1\n" body "${body}")
file(WRITE ${OUTPUT}.tmp
  "// Generated from web/index.html at build time; do not edit.\n"
  "#include \"net/web_page.h\"\n\n"
  "namespace paragon::net::web {\n\n"
  "namespace {\nconstexpr char PAGE[] = {\n${body}'\\0'};\n}  // namespace\n\n"
  "std::string_view pageDocument() { return std::string_view(PAGE, ${size}); }\n\n"
  "}  // namespace paragon::net::web\n")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
