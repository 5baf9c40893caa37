#include "page/attribute_fragment.h"

#include <string_view>

#include <tinyxml.h>

#include "protocol/xml_escape.h"

namespace HarborKestrel {
namespace {

// Read with the parser's process-wide white-space setting as it stands, like every reply:
// changing it here would change how every other thread parses. The fragment's values
// (digests, numbers, flags, encoded tags) hold no white space to lose.
bool ParseFragment(const std::string& strFragment, TiXmlDocument& doc) {
    doc.Parse(strFragment.c_str(), nullptr, TIXML_ENCODING_UTF8);
    return !doc.Error();
}

// A listed page's fragment is one element around a plain text (an encoded tag): its text is
// taken without a parser, as the parser would give it. Nothing otherwise.
std::optional<std::string> ReadSingleElement(const std::string& strFragment,
                                             std::string_view name) {
    const std::string_view fragment(strFragment);
    const std::size_t nOpen = name.size() + 2, nClose = name.size() + 3;
    if (fragment.size() <= nOpen + nClose || fragment[0] != '<' ||
        fragment.substr(1, name.size()) != name || fragment[nOpen - 1] != '>' ||
        fragment.substr(fragment.size() - nClose, 2) != "</" ||
        fragment.substr(fragment.size() - nClose + 2, name.size()) != name ||
        fragment.back() != '>') {
        return std::nullopt;
    }
    const std::string_view text = fragment.substr(nOpen, fragment.size() - nOpen - nClose);
    for (const char c : text) {
        // Markup, entities and white space (which the parser condenses) go the long way.
        if (c <= ' ' || c > '~' || c == '<' || c == '&') return std::nullopt;
    }
    return std::string(text);
}

}  // namespace

std::optional<std::string> CAttributeFragment::Read(const std::string& strFragment,
                                                    const char* pszName) {
    if (auto text = ReadSingleElement(strFragment, pszName)) return text;
    TiXmlDocument doc;
    if (!ParseFragment(strFragment, doc)) return std::nullopt;
    const TiXmlElement* pElement = doc.FirstChildElement(pszName);
    if (!pElement || !pElement->GetText()) return std::nullopt;
    return std::string(pElement->GetText());
}

bool CAttributeFragment::Write(std::string& strFragment, const char* pszName,
                               const std::string& strValue) {
    TiXmlDocument doc;
    if (!ParseFragment(strFragment, doc)) return false;
    TiXmlElement* pElement = doc.FirstChildElement(pszName);
    if (!pElement) return false;
    pElement->Clear();
    pElement->LinkEndChild(new TiXmlText(strValue));

    TiXmlPrinter printer;
    printer.SetIndent("");
    doc.Accept(&printer);
    strFragment = printer.Str();
    return true;
}

std::string VersionElements(std::int32_t nVN, const std::string& strVD) {
    return "<VN>" + (nVN != 0 ? std::to_string(nVN) : std::string("2")) + "</VN><VD>" +
           (strVD.empty() ? std::string("1.6") : XmlEscape(strVD)) + "</VD>";
}

}  // namespace HarborKestrel
