#pragma once

#include <string>
#include <utility>
#include <vector>

namespace quorrin::io::svg {

// A small SVG/XML element tree: a name, attributes in the order first set
// (setting one again replaces its value), children and optional text.
class SvgElement {
public:
    explicit SvgElement(std::string name);

    SvgElement &set(const std::string &attribute, std::string value);
    const std::string *get(const std::string &attribute) const;
    SvgElement &add(SvgElement child);
    SvgElement &set_text(std::string text);

    const std::string &name() const { return m_name; }
    const std::vector<std::pair<std::string, std::string>> &attributes() const
    {
        return m_attributes;
    }
    const std::vector<SvgElement> &children() const { return m_children; }

    // The element as XML; attribute values and text are escaped.
    std::string to_string() const;

private:
    void write(std::string &out, int indent) const;

    std::string m_name;
    std::vector<std::pair<std::string, std::string>> m_attributes;
    std::vector<SvgElement> m_children;
    std::string m_text;
};

// A whole document: the XML declaration and an "svg" root in the SVG namespace.
std::string svg_document(const SvgElement &root);

std::string xml_escape(const std::string &text);

} // namespace quorrin::io::svg
