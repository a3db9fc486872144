/*
 * Builds the text of a self-contained page and writes it to disk. Base64 turns binary data into
 * characters that can sit inside the page's JSON, AssemblePage fills the template's markers with
 * style, script and data, and WritePageFile stores the result or reports the failure. The
 * functions share no state.
 */
#include "app/html_page.h"

#include <iostream>

#include "app/user_files.h"
#include "host/common/safe_write.h"

namespace {

void ReplaceOnce(std::string& text, std::string_view marker, std::string_view with) {
  // Replaces the first occurrence; without the marker the text stays unchanged and no error is
  // raised.
  const size_t at = text.find(marker);
  if (at != std::string::npos) text.replace(at, marker.size(), with);
}

}  // namespace

std::string Base64(const uint8_t* data, size_t size) {
  static constexpr char kDigits[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((size + 2) / 3 * 4);
  for (size_t i = 0; i < size; i += 3) {
    // Bytes missing at the end count as zero and their digits become '='. The single byte 0x4D
    // gives "TQ==".
    const uint32_t n = uint32_t(data[i]) << 16 | (i + 1 < size ? uint32_t(data[i + 1]) << 8 : 0) |
                       (i + 2 < size ? data[i + 2] : 0);
    out += kDigits[n >> 18 & 63];
    out += kDigits[n >> 12 & 63];
    out += i + 1 < size ? kDigits[n >> 6 & 63] : '=';
    out += i + 2 < size ? kDigits[n & 63] : '=';
  }
  return out;
}

std::string AssemblePage(std::string_view page, std::string_view css, std::string_view js,
                         const std::string& json) {
  // Inside a script element only "</" could end it early; JSON allows "<\/" for it.
  std::string data;
  data.reserve(json.size());
  for (size_t i = 0; i < json.size(); ++i) {
    data += json[i];
    if (json[i] == '<' && i + 1 < json.size() && json[i + 1] == '/') data += '\\';
  }
  std::string text(page);
  // The data goes in last, so that nothing inside it is taken for a marker.
  ReplaceOnce(text, "/*@style*/", css);
  ReplaceOnce(text, "/*@script*/", js);
  ReplaceOnce(text, "@data", data);
  return text;
}

bool WritePageFile(const std::string& path, const std::string& text, std::string_view command) {
  if (!WriteHostFileSafely(path, text)) {
    std::cerr << command << ": cannot write " << host::EscapeForTerminal(path) << '\n';
    return false;
  }
  return true;
}
