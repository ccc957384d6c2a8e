#include "nesting/collision/io/svg/SvgElement.h"

namespace quorrin::io::svg {

SvgElement::SvgElement(std::string name)
    : m_name(std::move(name))
{
}

SvgElement &SvgElement::set(const std::string &attribute, std::string value)
{
    for (auto &[name, existing] : m_attributes) {
        if (name == attribute) {
            existing = std::move(value);
            return *this;
        }
    }
    m_attributes.emplace_back(attribute, std::move(value));
    return *this;
}

const std::string *SvgElement::get(const std::string &attribute) const
{
    for (const auto &[name, value] : m_attributes) {
        if (name == attribute)
            return &value;
    }
    return nullptr;
}

SvgElement &SvgElement::add(SvgElement child)
{
    m_children.push_back(std::move(child));
    return *this;
}

SvgElement &SvgElement::set_text(std::string text)
{
    m_text = std::move(text);
    return *this;
}

std::string xml_escape(const std::string &text)
{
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
            // Control characters other than tab and line ends are not XML.
            if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n' && c != '\r')
                out += ' ';
            else
                out += c;
        }
    }
    return out;
}

void SvgElement::write(std::string &out, int indent) const
{
    out.append(std::size_t(indent) * 2, ' ');
    out += '<' + m_name;
    for (const auto &[name, value] : m_attributes)
        out += ' ' + name + "=\"" + xml_escape(value) + '"';
    if (m_children.empty() && m_text.empty()) {
        out += "/>\n";
        return;
    }
    out += '>';
    out += xml_escape(m_text);
    if (!m_children.empty()) {
        out += '\n';
        for (const SvgElement &child : m_children)
            child.write(out, indent + 1);
        out.append(std::size_t(indent) * 2, ' ');
    }
    out += "</" + m_name + ">\n";
}

std::string SvgElement::to_string() const
{
    std::string out;
    write(out, 0);
    return out;
}

std::string svg_document(const SvgElement &root)
{
    SvgElement copy = root;
    if (!copy.get("xmlns"))
        copy.set("xmlns", "http://www.w3.org/2000/svg");
    if (!copy.get("xmlns:xlink"))
        copy.set("xmlns:xlink", "http://www.w3.org/1999/xlink");
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + copy.to_string();
}

} // namespace quorrin::io::svg
