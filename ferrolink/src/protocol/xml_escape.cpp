/*
 * Escapes the five XML-special characters one byte at a time, so text can stand in element content
 * or a quoted attribute; every other byte, including UTF-8 sequence bytes, passes through
 * unchanged.
 */
#include "protocol/xml_escape.h"

namespace HarborKestrel {

std::string XmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default:
                out += c;
                break;
        }
    }
    return out;
}

}  // namespace HarborKestrel
