#include "processor/NestingDepth.h"

#include <cstring>

namespace brennix
{
namespace
{
// The text's UTF-8 bytes: every character the parsers act on is ASCII, and no byte of a
// longer UTF-8 sequence is.
struct Bytes
{
    explicit Bytes (const juce::String& text) : data (text.toRawUTF8()), size (text.getNumBytesAsUTF8()) {}

    char operator[] (size_t i) const noexcept { return i < size ? data[i] : 0; }
    bool startsWith (size_t i, const char* what) const noexcept { return std::strncmp (data + i, what, std::strlen (what)) == 0; }

    // Index just past the next occurrence of what at or after from; 0 when there is none.
    size_t skipPast (size_t from, const char* what) const noexcept
    {
        const auto* found = std::strstr (data + from, what);
        return found == nullptr ? 0 : (size_t) (found - data) + std::strlen (what);
    }

    const char* data;
    size_t size;
};

bool isAsciiIdentifierChar (char c) noexcept
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

// Index just past a reference ("&amp;", "&#38;", "&#x26;") that starts at i; 0 when it is
// not one. The parser looks for the ";" however far away it is, which would make it step
// over tags that this reading counts.
size_t skipReference (const Bytes& text, size_t i) noexcept
{
    auto j = i + 1;
    const auto numeric = text[j] == '#';
    const auto hex = numeric && (text[j + 1] == 'x' || text[j + 1] == 'X');
    j += numeric ? (hex ? 2 : 1) : 0;

    const auto start = j;
    const size_t longest = hex ? 8 : (numeric ? 12 : 32);
    while (j - start < longest
           && (hex ? juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) text[j]) >= 0
                   : numeric ? (text[j] >= '0' && text[j] <= '9') : isAsciiIdentifierChar (text[j])))
        ++j;

    return j > start && text[j] == ';' ? j + 1 : 0;
}

// Index just past the tag that opens at i ("<name ...>" or "<name .../>"); 0 when it is
// not a tag the parser reads the same way. selfClosing tells which of the two it is.
size_t skipTag (const Bytes& text, size_t i, bool& selfClosing) noexcept
{
    const auto first = text[i + 1];
    if (! (juce::CharacterFunctions::isLetter (first) || first == '_' || first == ':' || (unsigned char) first >= 0x80))
        return 0;

    for (auto j = i + 1; j < text.size;)
    {
        const auto c = text[j];

        if (c == '<' || c == '&')
            return 0;

        if (c == '>' || (c == '/' && text[j + 1] == '>'))
        {
            selfClosing = c == '/';
            return j + (selfClosing ? 2 : 1);
        }

        if (c == '"' || c == '\'')
        {
            for (++j;; )
            {
                const auto v = text[j];
                if (v == 0 || v == '<')
                    return 0;
                if (v == c)
                    break;
                if (v == '&')
                {
                    j = skipReference (text, j);
                    if (j == 0)
                        return 0;
                    continue;
                }
                ++j;
            }
        }

        ++j;
    }

    return 0;
}
} // namespace

int xmlNestingDepth (const juce::String& text)
{
    const Bytes bytes (text);
    int depth = 0, deepest = 0;

    for (size_t i = 0; i < bytes.size;)
    {
        const auto c = bytes[i];

        if (c == '&')
        {
            i = skipReference (bytes, i);
            if (i == 0)
                return -1;
            continue;
        }

        if (c != '<')
        {
            ++i;
            continue;
        }

        auto element = false;
        if (bytes.startsWith (i, "<!--"))
            i = bytes.skipPast (i + 4, "-->");
        else if (bytes.startsWith (i, "<![CDATA["))
            i = bytes.skipPast (i + 9, "]]>");
        else if (bytes.startsWith (i, "<?"))
            i = bytes.skipPast (i + 2, "?>");
        else if (bytes[i + 1] == '!')
            return -1;
        else if (bytes[i + 1] == '/')
        {
            if (--depth < 0)
                return -1;
            i = bytes.skipPast (i + 2, ">");
            element = true;
        }
        else
        {
            bool selfClosing = false;
            i = skipTag (bytes, i, selfClosing);
            if (! selfClosing)
                deepest = juce::jmax (deepest, ++depth);
            element = true;
        }

        if (i == 0)
            return -1;

        // The parser reads the root element and nothing after it.
        if (element && depth == 0)
            break;
    }

    return deepest;
}

int jsonNestingDepth (const juce::String& text)
{
    const Bytes bytes (text);
    int depth = 0, deepest = 0;
    char quote = 0;

    for (size_t i = 0; i < bytes.size; ++i)
    {
        const auto c = bytes[i];

        if (quote != 0)
        {
            if (c == '\\')
                ++i;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
            quote = c;
        else if (c == '[' || c == '{')
            deepest = juce::jmax (deepest, ++depth);
        else if (c == ']' || c == '}')
        {
            if (--depth < 0)
                return -1;
            // The parser reads the outermost array or object and nothing after it.
            if (depth == 0)
                break;
        }
    }

    return deepest;
}

std::unique_ptr<juce::XmlElement> parseOutsideXml (const juce::String& text)
{
    const auto depth = xmlNestingDepth (text);
    if (depth < 0 || depth > maxNestingDepth)
        return nullptr;
    return juce::parseXML (text);
}

juce::var parseOutsideJson (const juce::String& text)
{
    const auto depth = jsonNestingDepth (text);
    if (depth < 0 || depth > maxNestingDepth)
        return {};
    return juce::JSON::parse (text);
}

juce::String xmlTextOfBinaryChunk (const void* data, int sizeInBytes)
{
    // copyXmlToBinary's layout: a magic number, the text's length, the UTF-8 text.
    constexpr juce::uint32 magicXmlNumber = 0x21324356;

    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magicXmlNumber)
        return {};

    const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    if (length <= 0)
        return {};

    return juce::String::fromUTF8 (static_cast<const char*> (data) + 8, juce::jmin (sizeInBytes - 8, length));
}
} // namespace brennix
