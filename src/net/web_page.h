// web_page.h - the browser page, as the build embedded it from web/: one
// self-contained HTML document (its style and script inside it), served
// as it is.
#pragma once

#include <string_view>

namespace paragon::net::web {

std::string_view pageDocument();

}  // namespace paragon::net::web
